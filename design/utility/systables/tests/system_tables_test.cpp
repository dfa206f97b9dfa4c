// The operator and reserved word forms and their data modules on the demo
// dataset KIVROD, on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <array>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/session_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/find/finder_traits.h"
#include "design/utility/systables/base_language.h"
#include "design/utility/systables/find_forms.h"
#include "design/utility/systables/messages.h"
#include "design/utility/systables/system_tables.h"
#include "platform/base/text.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/form.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"

namespace systables {
namespace {

namespace forms = platform::forms;
using design::testing::Dbms;

constexpr const char* kWords = "qvd_system_res_words";
constexpr const char* kOps = "qvd_system_operator";

class SystemTables : public module_parts::testing::KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    design::gVsAppTitle = "PRAVIK, Utility";
    resma_ms().Reset();
    oprma_ms().Reset();
    mesma_ms().Reset();
    mesma_ms().PrepareSlot(1, 0, "MAINMENUM", 0);
    resma_ms().PrepareSlot(1, 0, "MAINMENUM", 0);
    oprma_ms().PrepareSlot(1, 0, "MAINMENUM", 0);
    find::ResetFinders();
    // A find window opened by a case without its form leaves its return
    // behind for the next form to read.
    appservices::gVsFindReturned = "N";
  }
  void TearDown() override {
    find::ResetFinders();
    resma_ms().Reset();
    oprma_ms().Reset();
    mesma_ms().Reset();
    KivrodDb::TearDown();
  }
  // The stored base language of each qvd_system_lang row.
  std::vector<std::string> BaseLanguageRows() { return Column("SELECT base_language FROM qvd_system_lang"); }
  static std::string Word(const std::string& buffer = "DATA") {
    return resma_ms().GetBufferValue(buffer, kWords, "reserved_word", 0);
  }
  // Reads the reserved words with `mode` from `from`; returns the status.
  static std::string ReadWord(const std::string& mode, const std::string& from) {
    resma_ms().SetBufferValue("DATA", kWords, "reserved_word", 0, from);
    EXPECT_EQ(resma_mc_GetRecord(mode, 0, ""), 0) << design::gVsOdbcErrorText;
    return design::gVsIoStatus;
  }
  static void SetOp(const std::string& column, const std::string& value, const std::string& buffer = "DATA") {
    oprma_ms().SetBufferValue(buffer, kOps, column, 0, value);
  }
  static std::string Op(const std::string& column, const std::string& buffer = "DATA") {
    return oprma_ms().GetBufferValue(buffer, kOps, column, 0);
  }
  // A control of a loaded window, looked up when the step runs.
  static forms::Control& Ctl(const std::string& form, const std::string& control) {
    for (forms::Form* f : forms::Forms())
      if (f->name() == form) return f->Ctl(control);
    throw forms::RuntimeError(forms::kErrObjectRequired, "no window " + form);
  }
  static forms::ScriptedUser& ClickOn(forms::ScriptedUser& user, const std::string& form, const std::string& control) {
    return user.Do("click " + form + " " + control, [form, control] { Ctl(form, control).UserClick(forms::vbLeftButton); });
  }
};

// A field that gets the focus sets all its help lines and its label: the
// message type explains its six codes, the reserved word what it is for.
// An attribute field clicked from the key area keeps the focus, also for a
// key without a record (a new one).
TEST_P(SystemTables, AFieldClickedSetsEveryHelpLineAndKeepsTheFocus) {
  struct Case {
    void (*open)(const std::string&, int, const std::string&, platform::forms::Form*);
    const char* form;
    const char* field;
    std::array<std::string, 7> lines;
    const char* label;
    const char* identity = "";  // typed first into the first key field
    const char* mode = "SHOW";
  } cases[] = {
      {mesma_ms_OpenForm, "mesma_mB", "bas__mess_type",
       {"Message Type:", " W = Warning", " A = Acknowledgement", " Q = Question", " F = Functionkey Label",
        " T = Text String", " H = Dynamic part in Screen Heading"},
       "Message Type", "S_TAB", "INSERT"},
      {mesma_ms_OpenForm, "mesma_mB", "bas__mess_nr", {"Message number."}, "Message Number", "S_TAB"},
      {resma_ms_OpenForm, "resma_mB", "bas__reserved_word",
       {"Reserved word.", "Word which should not be used as Table or Column Name."}, "Reserved word"},
  };
  for (const Case& c : cases) {
    mesma_ms().Reset();
    resma_ms().Reset();
    forms::ScriptedUser user{forms::kManualClock};
    user.Do("open", [&c] { c.open("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
    user.Type(c.identity);
    ClickOn(user, c.form, c.field);
    user.Check([&c] {
      using namespace appservices;
      const std::array<std::string, 7> shown = {gVsHelpText1, gVsHelpText2, gVsHelpText3, gVsHelpText4,
                                                gVsHelpText5, gVsHelpText6, gVsHelpText7};
      EXPECT_EQ(shown, c.lines) << c.field;
      EXPECT_EQ(gVsHelpLabel, c.label) << c.field;
      EXPECT_EQ(forms::ActiveControl(), &Ctl(c.form, c.field)) << c.field;
      auto& ms = std::string(c.form) == "mesma_mB" ? mesma_ms() : resma_ms();
      EXPECT_EQ(ms.State(0).FormMode, c.mode) << c.field;
    });
    ClickOn(user, c.form, "com_close");
    user.Run();
  }
}

// Each window has its own size, and every control shown lies whole inside
// the window's client area and inside its frame or panel, none over another.
TEST_P(SystemTables, EachWindowHasItsSizeAndHoldsItsControlsWhole) {
  struct Case {
    appservices::MaintenanceSupport* support;
    void (*open)(const std::string&, int, const std::string&, platform::forms::Form*);
    forms::Twips width, height;
  } cases[] = {
      {&mesma_ms(), mesma_ms_OpenForm, 7995, 3285},
      {&oprma_ms(), oprma_ms_OpenForm, 7440, 2670},
      {&resma_ms(), resma_ms_OpenForm, 7980, 2355},
  };
  for (const Case& c : cases) {
    c.support->Reset();
    forms::ScriptedUser user{forms::kManualClock};
    user.Do("open", [&c] { c.open("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
    user.Check([&c] {
      forms::Form& f = *c.support->mVoForms.at(0);
      EXPECT_EQ(f.Width, c.width) << f.name();
      EXPECT_EQ(f.Height, c.height) << f.name();
      std::vector<const forms::Control*> top_level;
      for (const forms::Control* ctl : f.Controls()) {
        if (!ctl->Visible() || dynamic_cast<const forms::LineControl*>(ctl)) continue;
        const forms::Control* in = ctl->container();
        if (in == &f.Ctl("picture_hide_buttons") || ctl == &f.Ctl("picture_hide_buttons")) continue;
        const forms::Twips right = in ? in->Width : f.ScaleWidth(), bottom = in ? in->Height : f.ScaleHeight();
        EXPECT_GE(ctl->Left, 0) << f.name() << "." << ctl->DisplayName();
        EXPECT_GE(ctl->Top, 0) << f.name() << "." << ctl->DisplayName();
        EXPECT_LE(ctl->Left + ctl->Width, right) << f.name() << "." << ctl->DisplayName();
        EXPECT_LE(ctl->Top + ctl->Height, bottom) << f.name() << "." << ctl->DisplayName();
        if (!in) top_level.push_back(ctl);
      }
      for (const forms::Control* a : top_level)
        for (const forms::Control* b : top_level)
          if (a < b)
            EXPECT_TRUE(a->Left + a->Width <= b->Left || b->Left + b->Width <= a->Left ||
                        a->Top + a->Height <= b->Top || b->Top + b->Height <= a->Top)
                << f.name() << ": " << a->DisplayName() << " over " << b->DisplayName();
      static_cast<forms::CommandButton&>(f.Ctl("com_close")).UserClick(forms::vbLeftButton);
    });
    user.Run();
  }
}

// Each window's status text stands in the main window's status panel from
// the first activation, and a mouse move over the window or its frames puts
// it back after another window changed it.
TEST_P(SystemTables, EachWindowPutsItsStatusTextInTheMainWindowsPanel) {
  struct MainWindow : forms::MdiForm {
    MainWindow() : forms::MdiForm("UTILITY") {}
    forms::Panel3D status_bar_info{this, "status_bar_info"};
  } main;
  main.Show();
  forms::MdiForm* const before = appservices::gVoMdiFrame;
  appservices::gVoMdiFrame = &main;
  struct Restore {
    forms::MdiForm* frame;
    ~Restore() { appservices::gVoMdiFrame = frame; }
  } restore{before};
  struct Case {
    appservices::MaintenanceSupport* support;
    void (*open)(const std::string&, int, const std::string&, platform::forms::Form*);
  } cases[] = {
      {&mesma_ms(), mesma_ms_OpenForm},
      {&oprma_ms(), oprma_ms_OpenForm},
      {&resma_ms(), resma_ms_OpenForm},
  };
  const std::string key_area = "  Enter a Id or browse with First/Prev/Next/Last, then press TAB to edit the record";
  for (const Case& c : cases) {
    c.support->Reset();
    forms::ScriptedUser user{forms::kManualClock};
    user.Do("open", [&c] { c.open("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
    user.Check([&] {
      forms::Form& f = *c.support->mVoForms.at(0);
      EXPECT_EQ(main.status_bar_info.Caption, key_area) << f.name();
      for (const char* over : {"", "key_frame", "attr_frame"}) {
        main.status_bar_info.Caption = "Completed";
        if (*over) f.Ctl(over).MouseMove.Invoke(0, 0, 100.0, 100.0);
        else f.MouseMove.Invoke(0, 0, 100.0, 100.0);
        EXPECT_EQ(main.status_bar_info.Caption, key_area) << f.name() << " " << over;
      }
      static_cast<forms::CommandButton&>(f.Ctl("com_close")).UserClick(forms::vbLeftButton);
    });
    user.Run();
  }
}

// "Undo Record" stands in the button row where the mouse reaches it; a
// press on it leaves an emptied description unchecked and the record is
// shown as it was read.
// The three windows are grey, their own font bold, their controls' fonts
// regular.
TEST_P(SystemTables, TheWindowsAreGreyWithABoldFont) {
  for (appservices::MaintenanceSupport* s : {&oprma_ms(), &resma_ms(), &mesma_ms()}) {
    s->Reset();
    forms::ScriptedUser user{forms::kManualClock};
    user.Do("open", [s] {
      if (s == &oprma_ms()) oprma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr);
      else if (s == &resma_ms()) resma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr);
      else mesma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr);
    });
    user.Check([s] {
      forms::Form& f = *s->mVoForms.at(0);
      EXPECT_EQ(f.BackColor, 0x00C0C0C0u) << f.name();
      EXPECT_TRUE(f.Font.bold) << f.name();
      EXPECT_EQ(f.Font.name, "MS Sans Serif");
      EXPECT_FALSE(f.Ctl("com_close").Font.bold) << f.name();
      // Close, Save, Delete, Undo Record and Help stand in the row pan_comm_2.
      for (const char* button : {"com_close", "com_save", "com_delete", "com_undo", "com_helpF1"})
        EXPECT_EQ(f.Ctl(button).container(), f.Find("pan_comm_2")) << f.name() << "." << button;
      EXPECT_NE(f.Find("pan_comm_2"), nullptr) << f.name();
      for (int i = 1; i <= 8; ++i) {
        const std::string ext = "com_ext_" + std::to_string(i);
        EXPECT_EQ(static_cast<forms::CommandButton&>(f.Ctl(ext)).Caption, "EF" + std::to_string(i)) << f.name();
        EXPECT_FALSE(f.Ctl(ext).Visible()) << f.name() << "." << ext;
      }
      EXPECT_EQ(static_cast<forms::CommandButton&>(f.Ctl("com_escape")).Caption, "ESC");
      EXPECT_EQ(static_cast<forms::CommandButton&>(f.Ctl("com_default")).Caption, "DEF");
      EXPECT_EQ(static_cast<forms::CommandButton&>(f.Ctl("com_show_calling_form")).Caption, "CF");
      // The frames and panels that cover the window are of its grey too.
      int surfaces = 0;
      for (const forms::Control* c : f.Controls()) {
        if (!dynamic_cast<const forms::Frame*>(c) && !dynamic_cast<const forms::Panel3D*>(c)) continue;
        ++surfaces;
        EXPECT_EQ(c->BackColor, 0x00C0C0C0u) << f.name() << "." << c->DisplayName();
      }
      EXPECT_GT(surfaces, 2) << f.name();
      // "Guide Me" with its first letter underlined by the line Line6.
      const auto* line = dynamic_cast<const forms::LineControl*>(f.Find("Line6"));
      ASSERT_NE(line, nullptr) << f.name();
      const forms::Control& guide = f.Ctl("com_guide");
      EXPECT_EQ(line->container(), &guide) << f.name();
      EXPECT_EQ(line->Y1, line->Y2);
      EXPECT_GT(line->Y1, guide.Height / 2);
      EXPECT_LT(line->Y1, guide.Height);
      EXPECT_GT(line->X1, 0);
      EXPECT_LT(line->X2, guide.Width / 2);  // under the first letter only
      EXPECT_GT(line->X2, line->X1);
      static_cast<forms::CommandButton&>(f.Ctl("com_close")).UserClick(forms::vbLeftButton);
    });
    user.Run();
  }
}

TEST_P(SystemTables, UndoRecordIsInTheButtonRowAndSkipsTheFieldCheck) {
  resma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { resma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  user.Check([] {
    forms::Form& f = *resma_ms().mVoForms.at(0);
    auto& undo = static_cast<forms::CommandButton&>(f.Ctl("com_undo"));
    auto& close = static_cast<forms::CommandButton&>(f.Ctl("com_close"));
    EXPECT_EQ(undo.Caption, "&Undo Record");
    EXPECT_TRUE(undo.Visible());
    EXPECT_EQ(undo.container(), close.container());
    EXPECT_GE(undo.FormLeft(), 0);
    EXPECT_LE(undo.FormLeft() + undo.Width, f.ScaleWidth());
    EXPECT_LE(undo.FormTop() + undo.Height, f.ScaleHeight());
    EXPECT_TRUE(undo.TabStop);
  });
  user.Type("select").Tab();
  user.Check([] { EXPECT_EQ(resma_ms().State(0).FormMode, "UPDATE"); });
  user.Do("empty", [] { static_cast<forms::TextBox&>(Ctl("resma_mB", "bas__description")).SetText(""); });
  user.Do("undo", [] { Ctl("resma_mB", "com_undo").UserClick(forms::vbLeftButton); });
  user.Check([] {
    EXPECT_EQ(static_cast<forms::TextBox&>(Ctl("resma_mB", "bas__description")).Text(), "SQL reserved word");
  });
  ClickOn(user, "resma_mB", "com_close");
  user.Run();
}

// The focus entering an attribute field opens the attribute area through
// gVsEditFromField and leaves the focus in that field; the flag is down
// again afterwards and gVoLastField holds the field, so that Undo Record
// gives it the focus back.
TEST_P(SystemTables, AnAttributeFieldEntersTheAttributeAreaAndIsTheLastField) {
  resma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { resma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  user.Type("select").Tab();
  user.Check([] {
    forms::Control& description = Ctl("resma_mB", "bas__description");
    EXPECT_EQ(resma_ms().State(0).FormMode, "UPDATE");
    EXPECT_EQ(appservices::gVsEditFromField, "N");
    EXPECT_EQ(resma_ms().gVoLastField.at(0), &description);
    EXPECT_EQ(forms::ActiveControl(), &description);
  });
  user.Do("undo", [] { Ctl("resma_mB", "com_undo").UserClick(forms::vbLeftButton); });
  user.Check([] { EXPECT_EQ(forms::ActiveControl(), &Ctl("resma_mB", "bas__description")); });
  ClickOn(user, "resma_mB", "com_close");
  user.Run();
}

// A deleted operator leaves its key in the key field and the attributes of
// DATA cleared as an operator is cleared: the two numbers "0", the base
// date, the rest empty.
TEST_P(SystemTables, ADeletedOperatorLeavesTheClearedValues) {
  ASSERT_TRUE(Other().Exec("INSERT INTO qvd_system_operator (op_username, op_name, op_code, op_code_conv, "
                           "op_time_out, op_print_type) VALUES ('CLEO', 'Cleo', 'C1', 7, 30, 'P')"));
  oprma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { oprma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  user.Type("CLEO").Tab();
  user.Check([] {
    EXPECT_EQ(oprma_ms().State(0).FormMode, "UPDATE");
    EXPECT_EQ(Op("op_code_conv"), "7");
  });
  ClickOn(user, "oprma_mB", "com_delete");
  user.Answer(forms::vbYes, "Delete record?");
  user.Check([] {
    EXPECT_EQ(oprma_ms().State(0).FormMode, "SHOW");
    const std::vector<std::pair<const char*, const char*>> cleared = {
        {"op_name", ""},      {"op_code", ""},     {"op_code_conv", "0"},  {"op_batch_que", ""},
        {"op_print_que", ""}, {"op_time_out", "0"}, {"op_print_type", ""}, {"latest_update", "1858-11-17"}};
    for (const auto& [column, value] : cleared) EXPECT_EQ(Op(column), value) << column;
    EXPECT_EQ(static_cast<forms::TextBox&>(Ctl("oprma_mB", "bas__op_username")).Text(), "CLEO");
  });
  ClickOn(user, "oprma_mB", "com_close");
  user.Run();
}

// A key that is not stored starts a new record on each form: the typed key
// stays, the attributes are cleared, latest_update holds the form's cleared
// value (today as six digits on the reserved word form) with its VALID flag
// "Y", and the form's reset columns are unchecked again.
TEST_P(SystemTables, ANewKeyStartsARecordWithTheFormsClearedValuesAndDefaults) {
  const struct {
    appservices::MaintenanceSupport& (*ms)();
    void (*open)(const std::string&, int, const std::string&, forms::Form*);
    const char *form, *table, *key_field;
    std::vector<std::string> keys;
    const char *first_attr, *latest_update;
    std::vector<std::pair<std::string, std::string>> data;
    std::vector<std::string> unchecked;
  } cases[] = {
      {mesma_ms, mesma_ms_OpenForm, "mesma_mB", "qvd_lang_message", "bas__build_block", {"cmes1", "Q8", "ENG"}, "bas__message_text",
       "1858-11-17 00:00:00", {{"message_text", ""}, {"mess_type", ""}}, {"mess_type"}},
      {oprma_ms, oprma_ms_OpenForm, "oprma_mB", kOps, "bas__op_username", {"NEWOP"}, "bas__op_name", "1858-11-17",
       {{"op_name", ""}, {"op_code_conv", "0"}, {"op_time_out", "0"}, {"op_print_type", ""}}, {}},
      {resma_ms, resma_ms_OpenForm, "resma_mB", kWords, "bas__reserved_word", {"NEWWORD"}, "bas__description", nullptr,
       {{"description", ""}}, {"description"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    c.ms().Reset();
    forms::ScriptedUser user{forms::kManualClock};
    user.Do("open", [&] { c.open("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
    for (const std::string& part : c.keys) user.Type(part).Tab();
    user.Check([&] {
      appservices::MaintenanceSupport& ms = c.ms();
      EXPECT_EQ(ms.State(0).FormMode, "INSERT");
      EXPECT_EQ(forms::ActiveControl(), &Ctl(c.form, c.first_attr));
      EXPECT_EQ(static_cast<forms::TextBox&>(Ctl(c.form, c.key_field)).Text(), platform::ToUpperAscii(c.keys.front()));
      EXPECT_EQ(ms.GetBufferValue("DATA", c.table, "latest_update", 0),
                c.latest_update ? std::string(c.latest_update) : appservices::TodayYymmdd());
      EXPECT_EQ(ms.GetBufferValue("VALID", c.table, "latest_update", 0), "Y");
      for (const auto& [column, value] : c.data) EXPECT_EQ(ms.GetBufferValue("DATA", c.table, column, 0), value) << column;
      for (const std::string& column : c.unchecked) EXPECT_EQ(ms.GetBufferValue("VALID", c.table, column, 0), "N") << column;
    });
    ClickOn(user, c.form, "com_close");
    user.Run();
    EXPECT_FALSE(c.ms().State(0).InUse);
  }
}

// A new operator whose key left the key area without its check (the help
// window's return skips the next check) is refused until the key has been
// checked: a new record sets no VALID flag of its key.
TEST_P(SystemTables, ANewOperatorWithAnUncheckedKeyIsRefusedUntilItIsChecked) {
  oprma_ms().Reset();
  auto stored = [this] { return Column("SELECT op_name FROM qvd_system_operator WHERE op_username = 'NORA'"); };
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { oprma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  user.Type("nora");
  user.Do("the next leave unchecked", [] { appservices::gVsSkipFieldCheck = "Y"; });
  user.Enter();
  user.Check([] {
    EXPECT_EQ(oprma_ms().State(0).FormMode, "INSERT");
    EXPECT_NE(Op("op_username", "VALID"), "Y");
  });
  user.Type("Nora").Enter();
  user.Answer(forms::vbOK, "Check all fields for valid input");
  user.Check([&] {
    EXPECT_EQ(oprma_ms().State(0).FormMode, "INSERT");
    EXPECT_EQ(stored(), std::vector<std::string>{});
  });
  // Checked on leaving, the key lets the new record be saved.
  user.Do("the key", [] { Ctl("oprma_mB", "bas__op_username").SetFocus(); });
  user.Answer(forms::vbYes, "Do you want to leave Attributes without saving current record?");
  user.Tab();
  user.Check([] {
    EXPECT_EQ(oprma_ms().State(0).FormMode, "INSERT");
    EXPECT_EQ(Op("op_username", "VALID"), "Y");
  });
  user.Type("Nora").Enter();
  user.Check([&] {
    EXPECT_EQ(oprma_ms().State(0).FormMode, "SHOW");
    EXPECT_EQ(stored(), std::vector<std::string>{"Nora"});
  });
  ClickOn(user, "oprma_mB", "com_close");
  user.Run();
}

// The key fields of the default message form: the message number and the
// user language are typed in upper case, and a focus on the identity leaves
// the field-check flag as it is.
TEST_P(SystemTables, DefaultMessageKeysAreUpperCaseAndMarkNoCheck) {
  mesma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { mesma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  user.Type("s_tab").Tab();
  user.Do("flag off", [] { appservices::gVsFieldCheck = "N"; });
  ClickOn(user, "mesma_mB", "bas__build_block");
  user.Check([] {
    EXPECT_EQ(forms::ActiveControl(), &Ctl("mesma_mB", "bas__build_block"));
    EXPECT_EQ(appservices::gVsFieldCheck, "N");
  });
  user.Tab();
  user.Type("ab").Tab();
  user.Type("xyz");
  user.Check([] {
    auto text = [](const char* c) { return static_cast<forms::TextBox&>(Ctl("mesma_mB", c)).Text(); };
    EXPECT_EQ(text("bas__build_block"), "S_TAB");
    EXPECT_EQ(text("bas__mess_nr"), "AB");
    EXPECT_EQ(text("bas__user_language"), "XYZ");
  });
  ClickOn(user, "mesma_mB", "com_close");
  user.Run();
}

// The focus state of the system table forms: gVsCurrField holds the field
// key with the instance number right behind it, gVsFieldEntryValue the
// text the field held when it got the focus, every field's focus empties
// the look-up table, and a checked field left with a value that passes
// ends with gVsSkipFieldCheck "Y"; one refused gets the focus back armed
// ("N").
TEST_P(SystemTables, TheFocusStateIsKeptUnderTheUtilitysNames) {
  resma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { resma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  user.Check([] {
    EXPECT_EQ(appservices::gVsCurrField, "resma_mf_bas__reserved_word0");
    resma_ms().State(0).LookupTable = "qvd_system_res_words";
  });
  user.Type("select").Tab();
  user.Check([] {
    EXPECT_EQ(resma_ms().State(0).FormMode, "UPDATE");
    EXPECT_EQ(appservices::gVsCurrField, "resma_mf_bas__description0");
    EXPECT_EQ(resma_ms().State(0).LookupTable, "");
    EXPECT_EQ(&appservices::gVsFieldEntryValue, &appservices::gVsFieldValueAtFocus);
  });
  // Left with a description that passes, to the button row.
  user.Tab();
  user.Check([] {
    EXPECT_NE(forms::ActiveControl(), &Ctl("resma_mB", "bas__description"));
    EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
  });
  ClickOn(user, "resma_mB", "bas__description");
  user.Check([] {
    EXPECT_EQ(appservices::gVsSkipFieldCheck, "N");
    EXPECT_EQ(appservices::gVsFieldEntryValue, "SQL reserved word");
    static_cast<forms::TextBox&>(Ctl("resma_mB", "bas__description")).SetText("  ");
  });
  user.Tab();
  user.Answer(forms::vbOK, "Give Description.");
  user.Check([] {
    EXPECT_EQ(forms::ActiveControl(), &Ctl("resma_mB", "bas__description"));
    EXPECT_EQ(static_cast<forms::TextBox&>(Ctl("resma_mB", "bas__description")).Text(), "SQL reserved word");
    EXPECT_EQ(appservices::gVsSkipFieldCheck, "N");
  });
  ClickOn(user, "resma_mB", "com_close");
  user.Run();
}

// A value the reserved word form refuses on leaving is told in a box titled
// with the form's caption.
TEST_P(SystemTables, ReservedWordChecksAreTitledWithTheForm) {
  resma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { resma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  user.Type("ZZNEW").Tab();
  user.Check([] { EXPECT_EQ(resma_ms().State(0).FormMode, "INSERT"); });
  user.Do("clear", [] { forms::GetJournal().Clear(); });
  user.Tab();
  user.Answer(forms::vbOK, "Give Description.");
  user.Check([] {
    const auto& boxes = forms::GetJournal().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Form: Reserved Word Maintenance");
  });
  ClickOn(user, "resma_mB", "com_close");
  user.Run();
}

// A save whose data procedure answers 0 with the status UNEXP_ERROR says
// "Unexpected error: " and the status.
TEST_P(SystemTables, AnUnexpectedSaveStatusIsToldWithTheStatus) {
  resma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { resma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  user.Type("ZZNEW").Tab();
  user.Check([] { EXPECT_EQ(resma_ms().State(0).FormMode, "INSERT"); });
  user.Type("a new word").Tab();
  user.Do("status left over", [] {
    appservices::gVsMiddleware = "OTHER";
    design::gVsIoStatus = "UNEXP_ERROR";
  });
  ClickOn(user, "resma_mB", "com_save");
  user.Answer(forms::vbOK, "Unexpected error: UNEXP_ERROR");
  user.AnswerStartingWith(forms::vbOK, "Update operation failed.\r\n");
  user.Do("back", [] { appservices::gVsMiddleware = "ODBC"; });
  ClickOn(user, "resma_mB", "com_close");
  user.Run();
}

// Guide Me (Alt+G) shows the form's topic with the field checks off; when
// it closes they are on again, except on the message form.
TEST_P(SystemTables, GuideMeTurnsTheFieldChecksBackOnExceptOnTheMessageForm) {
  struct Case {
    void (*open)(const std::string&, int, const std::string&, platform::forms::Form*);
    const char* form;
    const char* topic;
    const char* after;
  } cases[] = {{oprma_ms_OpenForm, "oprma_mB", "OPERATOR", "N"},
               {resma_ms_OpenForm, "resma_mB", "RES_WORDS", "N"},
               {mesma_ms_OpenForm, "mesma_mB", "DEFAULT_MESS", "Y"}};
  const auto before = appservices::gShowGuideModal;
  for (const Case& c : cases) {
    mesma_ms().Reset();
    oprma_ms().Reset();
    resma_ms().Reset();
    std::vector<std::string> shown;
    appservices::gShowGuideModal = [&shown](const std::string& id) {
      shown.push_back(id + " " + appservices::gVsSkipFieldCheck);
    };
    forms::ScriptedUser user{forms::kManualClock};
    user.Do("open", [&c] { c.open("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
    user.Key('G', forms::vbAltMask);
    user.Check([&] {
      EXPECT_EQ(shown, std::vector<std::string>{std::string(c.topic) + " Y"}) << c.form;
      EXPECT_EQ(appservices::gVsSkipFieldCheck, c.after) << c.form;
    });
    ClickOn(user, c.form, "com_close");
    user.Run();
  }
  appservices::gShowGuideModal = before;
}

// Reserved words in key order: first, next, previous, last, the ends and a
// key that is not stored; a related read reads nothing.
TEST_P(SystemTables, ReservedWordsAreBrowsedInKeyOrder) {
  const std::vector<std::string> stored = Column("SELECT reserved_word FROM qvd_system_res_words ORDER BY reserved_word");
  ASSERT_GE(stored.size(), 3u);
  const struct {
    const char* mode;
    std::string from, status, word;
  } cases[] = {
      {"READ_FIRST", "", appservices::kIoSuccess, stored.front()},
      {"READ_NEXT", stored[0], appservices::kIoSuccess, stored[1]},
      {"READ_PREV", stored[1], appservices::kIoSuccess, stored[0]},
      {"READ_LAST", "", appservices::kIoSuccess, stored.back()},
      {"READ_NEXT", stored.back(), appservices::kIoEndOfFile, stored.back()},
      {"READ_PREV", stored.front(), appservices::kIoEndOfFile, stored.front()},
      {"READ_MATCH", "NOSUCHWORD", appservices::kIoNotFound, "NOSUCHWORD"},
      {"READ_MATCH", "SELECT", appservices::kIoSuccess, "SELECT"},
      {"READ_RELATED", "X'Y", appservices::kIoSuccess, "X'Y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadWord(c.mode, c.from), c.status) << c.mode << " " << c.from;
    EXPECT_EQ(Word(), c.word) << c.mode << " " << c.from;
  }
  ReadWord("READ_MATCH", "SELECT");
  EXPECT_EQ(resma_ms().GetBufferValue("DATA", kWords, "description", 0), "SQL reserved word");
}

// An operator is inserted with its numbers and queues, updated and
// deleted; a name with a quote is stored as typed.
TEST_P(SystemTables, OperatorInsertUpdateDelete) {
  SetOp("op_username", "JOE");
  SetOp("op_name", "Joe O'Brien");
  SetOp("op_code_conv", "0");
  SetOp("op_time_out", "");
  SetOp("op_batch_que", "SYS$BATCH");
  ASSERT_EQ(oprma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoSuccess);
  EXPECT_EQ(Column("SELECT op_name FROM qvd_system_operator WHERE op_username = 'JOE'"),
            std::vector<std::string>{"Joe O'Brien"});
  EXPECT_EQ(Column("SELECT op_time_out FROM qvd_system_operator WHERE op_username = 'JOE'"),
            std::vector<std::string>{"0"});
  EXPECT_FALSE(Column("SELECT latest_update FROM qvd_system_operator WHERE op_username = 'JOE'").front().empty());

  SetOp("op_name", "");
  ASSERT_EQ(oprma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(Op("op_name"), "Joe O'Brien");
  EXPECT_EQ(Op("op_batch_que"), "SYS$BATCH");
  for (const char* c : {"op_username", "op_name", "op_code", "op_code_conv", "op_batch_que", "op_print_que",
                        "op_time_out", "op_print_type"})
    SetOp(c, Op(c), "SAVE");
  SetOp("op_name", "Joseph");
  SetOp("op_time_out", "30");
  ASSERT_EQ(oprma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoSuccess);
  EXPECT_EQ(Column("SELECT op_name FROM qvd_system_operator WHERE op_username = 'JOE'"),
            std::vector<std::string>{"Joseph"});
  EXPECT_EQ(Column("SELECT op_time_out FROM qvd_system_operator WHERE op_username = 'JOE'"),
            std::vector<std::string>{"30"});

  ASSERT_EQ(oprma_mc_DeleteRecord(0), 0) << design::gVsOdbcErrorText;
  EXPECT_TRUE(Column("SELECT op_name FROM qvd_system_operator WHERE op_username = 'JOE'").empty());
  // The administrator of the dataset is still there.
  EXPECT_EQ(Column("SELECT op_username FROM qvd_system_operator WHERE op_username = 'ADMIN'").size(), 1u);
}

// The child-record check of each form's delete: these tables have none, so
// it commits and answers "not found", and the delete goes on.
TEST_P(SystemTables, ChildRecordChecksFindNoChildren) {
  const std::pair<const char*, int (*)(int)> checks[] = {
      {"oprma", oprma_mc_ChkChilds}, {"resma", resma_mc_ChkChilds}, {"mesma", mesma_mc_ChkChilds}};
  for (auto [name, check] : checks) {
    SCOPED_TRACE(name);
    design::gVsIoStatus = appservices::kIoSuccess;
    EXPECT_EQ(check(0), 0) << design::gVsOdbcErrorText;
    EXPECT_EQ(design::gVsIoStatus, appservices::kIoNotFound);
  }
}

// A change that another user made after the record was read is never
// overwritten: the update reports the changed record and writes nothing.
TEST_P(SystemTables, AnUpdateNeverOverwritesAnotherUsersChange) {
  ASSERT_EQ(ReadWord("READ_MATCH", "SELECT"), appservices::kIoSuccess);
  for (const char* c : {"reserved_word", "description"})
    resma_ms().SetBufferValue("SAVE", kWords, c, 0, resma_ms().GetBufferValue("DATA", kWords, c, 0));
  ASSERT_TRUE(Other().Exec("UPDATE qvd_system_res_words SET description = 'changed by another' WHERE reserved_word = 'SELECT'"));
  resma_ms().SetBufferValue("DATA", kWords, "description", 0, "mine");
  ASSERT_EQ(resma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoChanged);
  EXPECT_EQ(Column("SELECT description FROM qvd_system_res_words WHERE reserved_word = 'SELECT'"),
            std::vector<std::string>{"changed by another"});
}

// The time of the last change takes no part in that comparison: another
// user's write of latest_update alone leaves the update to go through.
TEST_P(SystemTables, AnotherUsersLatestUpdateAloneLeavesTheUpdateToGoThrough) {
  ASSERT_EQ(ReadWord("READ_MATCH", "SELECT"), appservices::kIoSuccess);
  for (const char* c : {"reserved_word", "description"})
    resma_ms().SetBufferValue("SAVE", kWords, c, 0, resma_ms().GetBufferValue("DATA", kWords, c, 0));
  ASSERT_TRUE(Other().Exec("UPDATE qvd_system_res_words SET latest_update = '2026-12-31 23:59:59' "
                           "WHERE reserved_word = 'SELECT'"));
  resma_ms().SetBufferValue("DATA", kWords, "description", 0, "mine");
  ASSERT_EQ(resma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoSuccess);
  EXPECT_EQ(Column("SELECT description FROM qvd_system_res_words WHERE reserved_word = 'SELECT'"),
            std::vector<std::string>{"mine"});
}

// The Reserved Word form as the utility's menu opens it: a new word is
// typed in lower case, entered and saved; the stored word is changed while
// another user changed it (refused, nothing lost), then deleted; a new word
// without a description is refused.
TEST_P(SystemTables, ReservedWordFormInsertsUpdatesAndDeletes) {
  resma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { resma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  user.Check([] {
    forms::Form& f = *resma_ms().mVoForms.at(0);
    EXPECT_EQ(f.Caption, "Reserved Word Maintenance");
    EXPECT_EQ(resma_ms().State(0).FocusArea, "KEY");
    EXPECT_EQ(forms::ActiveControl(), &f.Ctl("bas__reserved_word"));
  });
  user.Type("zebra").Tab();
  user.Check([] {
    EXPECT_EQ(static_cast<forms::TextBox&>(Ctl("resma_mB", "bas__reserved_word")).Text(), "ZEBRA");
    EXPECT_EQ(resma_ms().State(0).FormMode, "INSERT");
  });
  user.Type("An animal").Enter();
  user.Check([this] {
    EXPECT_EQ(resma_ms().State(0).FormMode, "SHOW");
    EXPECT_EQ(Column("SELECT description FROM qvd_system_res_words WHERE reserved_word = 'ZEBRA'"),
              std::vector<std::string>{"An animal"});
  });
  // The stored word again: update mode; another user changes it meanwhile.
  user.Tab();
  user.Check([this] {
    EXPECT_EQ(resma_ms().State(0).FormMode, "UPDATE");
    EXPECT_EQ(static_cast<forms::TextBox&>(Ctl("resma_mB", "bas__description")).Text(), "An animal");
    ASSERT_TRUE(Other().Exec("UPDATE qvd_system_res_words SET description = 'A horse' WHERE reserved_word = 'ZEBRA'"));
  });
  user.Type(" with stripes").Enter();
  user.Answer(forms::vbOK, "This record has been updated by another user");
  user.Check([this] {
    EXPECT_EQ(Column("SELECT description FROM qvd_system_res_words WHERE reserved_word = 'ZEBRA'"),
              std::vector<std::string>{"A horse"});
  });
  ClickOn(user, "resma_mB", "com_undo");
  ClickOn(user, "resma_mB", "com_delete");
  user.Answer(forms::vbYes, "Delete record?");
  user.Check([this] {
    EXPECT_TRUE(Column("SELECT description FROM qvd_system_res_words WHERE reserved_word = 'ZEBRA'").empty());
  });
  ClickOn(user, "resma_mB", "com_close");
  user.Run();
  EXPECT_FALSE(resma_ms().State(0).InUse);
}

constexpr const char* kMes = "qvd_lang_message";

void SetMessage(const std::string& block, const std::string& number, const std::string& language) {
  mesma_ms().SetBufferValue("DATA", kMes, "build_block", 0, block);
  mesma_ms().SetBufferValue("DATA", kMes, "mess_nr", 0, number);
  mesma_ms().SetBufferValue("DATA", kMes, "user_language", 0, language);
}
std::string Mes(const std::string& column) { return mesma_ms().GetBufferValue("DATA", kMes, column, 0); }

// A common message of 100 characters is kept as three rows of 40, 40 and
// 20 characters and read back joined; shortened to 41 characters its
// continuation rows hold one character and nothing; deleted with them.
// Another building block keeps 40 characters.
TEST_P(SystemTables, CommonMessagesAreSpreadOverThreeRows) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('a' + i % 26);
  SetMessage("CMES1", "Q7", "ENG");
  mesma_ms().SetBufferValue("DATA", kMes, "message_text", 0, text);
  mesma_ms().SetBufferValue("DATA", kMes, "mess_type", 0, "");
  ASSERT_EQ(mesma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  const std::string rows = "SELECT message_text FROM qvd_lang_message WHERE mess_nr = 'Q7' ORDER BY build_block";
  EXPECT_EQ(Column(rows), (std::vector<std::string>{text.substr(0, 40), text.substr(40, 40), text.substr(80)}));
  EXPECT_EQ(Column("SELECT mess_type FROM qvd_lang_message WHERE mess_nr = 'Q7' AND build_block = 'CMES3'"),
            std::vector<std::string>{""});
  mesma_ms().SetBufferValue("DATA", kMes, "message_text", 0, "");
  ASSERT_EQ(mesma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(Mes("message_text"), text);

  mesma_ms().SetBufferValue("DATA", kMes, "message_text", 0, text.substr(0, 41));
  ASSERT_EQ(mesma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column(rows), (std::vector<std::string>{text.substr(0, 40), text.substr(40, 1), ""}));

  // A continuation row read by its own key is not joined.
  SetMessage("CMES2", "Q7", "ENG");
  ASSERT_EQ(mesma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(Mes("message_text"), text.substr(40, 1));

  SetMessage("CMES1", "Q7", "ENG");
  ASSERT_EQ(mesma_mc_DeleteRecord(0), 0) << design::gVsOdbcErrorText;
  EXPECT_TRUE(Column(rows).empty());

  SetMessage("S_TAB", "Q7", "ENG");
  mesma_ms().SetBufferValue("DATA", kMes, "message_text", 0, text.substr(0, 60));
  ASSERT_EQ(mesma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column(rows), std::vector<std::string>{text.substr(0, 40)});
}

// Browsing shows the building blocks S_TAB, M_TAB and CMES1 only, in key
// order, to both ends.
TEST_P(SystemTables, BrowsingMessagesSkipsContinuationRows) {
  const std::vector<std::string> blocks = Column(
      "SELECT build_block FROM qvd_lang_message WHERE build_block IN ('S_TAB', 'M_TAB', 'CMES1') ORDER BY "
      "build_block, mess_nr, user_language");
  ASSERT_FALSE(blocks.empty());
  SetMessage("", "", "");
  ASSERT_EQ(mesma_mc_GetRecord("READ_FIRST", 0, ""), 0);
  std::vector<std::string> seen;
  while (design::gVsIoStatus == appservices::kIoSuccess && seen.size() <= blocks.size()) {
    seen.push_back(Mes("build_block"));
    ASSERT_EQ(mesma_mc_GetRecord("READ_NEXT", 0, ""), 0) << design::gVsOdbcErrorText;
  }
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoEndOfFile);
  EXPECT_EQ(seen, blocks);
  ASSERT_EQ(mesma_mc_GetRecord("READ_LAST", 0, ""), 0);
  EXPECT_EQ(Mes("build_block"), blocks.back());
}

// The base language of the dataset, "ENG" without the system row.
TEST_P(SystemTables, BaseLanguageIsReadIntoTheMessageBuffers) {
  std::string language;
  ASSERT_TRUE(Other().Exec("UPDATE qvd_system_lang SET base_language = 'FRA'"));
  ASSERT_EQ(mesma_mc_ReadBaseLanguage(0, language), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(language, "FRA");
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoSuccess);
  EXPECT_EQ(mesma_ms().GetBufferValue("SAVE", kMes, "user_language", 0), "FRA");
  ASSERT_TRUE(Other().Exec("DELETE FROM qvd_system_lang"));
  ASSERT_EQ(mesma_mc_ReadBaseLanguage(0, language), 0);
  EXPECT_EQ(language, "ENG");
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoNotFound);
}

// Twenty more operators: the Find Operator query reads them 14 a page in
// the order of the user name, the next pages continuing after the last one
// shown; a selection with a quote or matching nothing finds nothing.
TEST_P(SystemTables, FindOperatorReadsFourteenOperatorsAPage) {
  for (int i = 1; i <= 20; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "OP%02d", 21 - i);
    ASSERT_TRUE(Other().Exec(std::string("INSERT INTO qvd_system_operator (op_username, op_name, op_code_conv, "
                                         "op_time_out) VALUES ('") + name + "', 'Operator " + name + "', 0, 0)"));
  }
  find::TextArray users, names;
  auto page = [&](const std::string& mode, const std::string& selection) {
    users = names = find::TextArray(1);
    EXPECT_EQ(oprfi_sd_GetPage(0, mode, 14, selection, users, names), 0) << design::gVsOdbcErrorText;
    return design::gVsIoStatus;
  };
  auto expected = [](int from, int to) {
    std::vector<std::string> v{""};
    for (int i = from; i <= to; ++i) v.push_back((i < 10 ? "OP0" : "OP") + std::to_string(i));
    return v;
  };
  EXPECT_EQ(page("FPAGE", "OP"), appservices::kIoSuccess);
  EXPECT_EQ(users, expected(1, 14));
  EXPECT_EQ(names[3], "Operator OP03");
  EXPECT_EQ(page("NPAGE", "OP"), appservices::kIoSuccess);
  EXPECT_EQ(users, expected(15, 20));
  // Past the last page: no rows, no failure.
  EXPECT_EQ(page("NPAGE", "OP"), appservices::kIoSuccess);
  EXPECT_EQ(users, expected(1, 0));
  // Without a selection the administrator comes first.
  EXPECT_EQ(page("FPAGE", ""), appservices::kIoSuccess);
  ASSERT_EQ(users.size(), 15u);
  EXPECT_EQ(users[1], "ADMIN");
  EXPECT_EQ(page("FPAGE", "O'P"), appservices::kIoNotFound);
  EXPECT_EQ(page("FPAGE", "ZZ"), appservices::kIoNotFound);
  EXPECT_EQ(oprfi_sd_GetPage(0, "LPAGE", 14, "", users, names), -1);
}

// The Reserved Word form's "..." opens Find Reserved Word on all words; a
// selection lists SELECT, a double click hands it back and the form shows
// its description; Cancel hands nothing back.
TEST_P(SystemTables, ReservedWordFormFindsAWord) {
  resma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { resma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  ClickOn(user, "resma_mB", "com_func_1");
  user.Check([this] {
    find::FindWindow& w = *SystemFinder("resfi").window;
    EXPECT_EQ(w.Caption, "Find Reserved Word");
    EXPECT_FALSE(resma_ms().mVoForms.at(0)->Enabled());
    EXPECT_EQ(w.grd_stab.TextMatrix(0, 1), "Reserved Word");
    const auto words = Column("SELECT reserved_word FROM qvd_system_res_words ORDER BY reserved_word");
    EXPECT_EQ(w.grd_stab.Rows(), static_cast<int>(words.size()) + 1);
    EXPECT_EQ(w.grd_stab.TextMatrix(1, 1), words.front());
    EXPECT_FALSE(w.com_print.Visible());
    for (const forms::CommandButton* b : {&w.com_return_value, &w.com_skip_value, &w.com_next_page, &w.com_help}) {
      EXPECT_EQ(b->Width, 1140) << b->name();
      EXPECT_EQ(b->Height, 375) << b->name();
    }    // The selection frame across the top, its box behind its label on one
    // line, Search Where and the grid's panel in their places.
    EXPECT_EQ(w.sel_frame.Left, 45);
    EXPECT_EQ(w.sel_frame.Width, w.ScaleWidth() - 120);
    EXPECT_EQ(w.frame_search_where.Top, 150);
    EXPECT_EQ(w.Panel_grd_stab.Left, 45);
    EXPECT_EQ(w.Pan_tsel.Top, 630);
    EXPECT_LT(std::abs(w.t_tsel.Top + w.t_tsel.Height / 2 - (w.Pan_tsel.Top + w.Pan_tsel.Height / 2)), 60);
    EXPECT_LE(w.t_tsel.Left + w.t_tsel.Width, w.Pan_tsel.Left);
    EXPECT_LE(w.Pan_tsel.Left + w.Pan_tsel.Width, w.com_first_page.Left);
    EXPECT_EQ(w.tsel.BorderStyle, 0);  // its panel frames it
  });
  user.Do("fill", [] { SystemFinder("resfi").window->tsel.SetFocus(); });
  user.Type("sel").Enter();
  user.Check([] {
    find::FindWindow& w = *SystemFinder("resfi").window;
    EXPECT_EQ(w.tsel.Text(), "SEL");
    EXPECT_EQ(w.grd_stab.Rows(), 2);
    EXPECT_EQ(w.grd_stab.TextMatrix(1, 1), "SELECT");
    EXPECT_EQ(w.grd_stab.TextMatrix(1, 2), "SQL reserved word");
  });
  user.Do("double click", [] { SystemFinder("resfi").window->grd_stab.UserDblClick(); });
  user.Check([] {
    EXPECT_FALSE(SystemFinder("resfi").window->Loaded());
    forms::Form& f = *resma_ms().mVoForms.at(0);
    EXPECT_TRUE(f.Enabled());
    EXPECT_EQ(static_cast<forms::TextBox&>(f.Ctl("bas__reserved_word")).Text(), "SELECT");
    EXPECT_EQ(static_cast<forms::TextBox&>(f.Ctl("bas__description")).Text(), "SQL reserved word");
    // The returned key was read; the find button then leaves the focus on
    // the first key field, in the key area, with the record kept in SAVE.
    EXPECT_EQ(resma_ms().State(0).FormMode, "SHOW");
    EXPECT_EQ(resma_ms().State(0).FocusArea, "KEY");
    EXPECT_EQ(forms::ActiveControl(), &f.Ctl("bas__reserved_word"));
    EXPECT_EQ(resma_ms().GetBufferValue("SAVE", kWords, "description", 0), "SQL reserved word");
  });
  // Back in the key: Cancel leaves the word as it is.
  ClickOn(user, "resma_mB", "bas__reserved_word");
  ClickOn(user, "resma_mB", "com_func_1");
  user.Do("cancel", [] { SystemFinder("resfi").window->com_skip_value.UserClick(forms::vbLeftButton); });
  user.Check([] {
    forms::Form& f = *resma_ms().mVoForms.at(0);
    EXPECT_TRUE(f.Enabled());
    EXPECT_EQ(static_cast<forms::TextBox&>(f.Ctl("bas__reserved_word")).Text(), "SELECT");
  });
  ClickOn(user, "resma_mB", "com_close");
  user.Run();
}

// A page read that fails is told without a beep, the grid as it was.
TEST_P(SystemTables, AFailedPageReadIsToldWithoutABeep) {
  resma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { resma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  ClickOn(user, "resma_mB", "com_func_1");
  user.Do("a middleware the window cannot read through", [] {
    appservices::gVsMiddleware = "NONE";
    forms::GetJournal().Clear();
    SystemFinder("resfi").window->com_first_page.UserClick(forms::vbLeftButton);
  });
  user.AnswerStartingWith(forms::vbOK, "Call to GetPage failed");
  user.Do("cancel", [] {
    appservices::gVsMiddleware = "ODBC";
    const auto& entries = forms::GetJournal().entries();
    auto box = std::find_if(entries.begin(), entries.end(),
                            [](const forms::JournalEntry& e) { return e.kind == forms::JournalKind::Box; });
    ASSERT_NE(box, entries.end());
    EXPECT_EQ(std::count_if(entries.begin(), box,
                            [](const forms::JournalEntry& e) { return e.kind == forms::JournalKind::Beep; }),
              0);
    EXPECT_EQ(design::gVsIoStatus, "UNEXP_ERROR");
    SystemFinder("resfi").window->com_skip_value.UserClick(forms::vbLeftButton);
  });
  ClickOn(user, "resma_mB", "com_close");
  user.Run();
}

// Find Operator: 14 rows a page with Next Page, a selection without
// operators says so, and OK hands the chosen operator to the form.
TEST_P(SystemTables, OperatorFormFindsAnOperator) {
  for (int i = 1; i <= 15; ++i)
    ASSERT_TRUE(Other().Exec("INSERT INTO qvd_system_operator (op_username, op_name, op_code_conv, op_time_out) "
                             "VALUES ('U" + std::to_string(100 + i) + "', 'User " + std::to_string(i) + "', 0, 0)"));
  oprma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { oprma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  ClickOn(user, "oprma_mB", "com_func_1");
  user.Check([] {
    find::FindWindow& w = *SystemFinder("oprfi").window;
    EXPECT_EQ(w.Caption, "Find Operator");
    EXPECT_EQ(w.grd_stab.Rows(), 15);
    EXPECT_EQ(w.grd_stab.TextMatrix(1, 1), "ADMIN");
    EXPECT_TRUE(w.com_next_page.Enabled());
  });
  user.Do("next page", [] { SystemFinder("oprfi").window->com_next_page.UserClick(forms::vbLeftButton); });
  user.Check([] {
    find::FindWindow& w = *SystemFinder("oprfi").window;
    EXPECT_EQ(w.grd_stab.Rows(), 17);
    EXPECT_EQ(w.grd_stab.TextMatrix(16, 0), "16");
    EXPECT_EQ(w.grd_stab.TextMatrix(16, 1), "U115");
    EXPECT_FALSE(w.com_next_page.Enabled());
  });
  user.Do("selection", [] { SystemFinder("oprfi").window->tsel.SetFocus(); });
  user.Type("nobody").Enter();
  user.Answer(forms::vbOK, "No records found.");
  // The cells are emptied, the rows stay.
  user.Check([] {
    find::FindWindow& w = *SystemFinder("oprfi").window;
    EXPECT_FALSE(w.com_next_page.Enabled());
    EXPECT_EQ(w.grd_stab.Rows(), 17);
    EXPECT_EQ(w.grd_stab.TextMatrix(1, 1), "");
    EXPECT_EQ(w.grd_stab.TextMatrix(16, 0), "");
    EXPECT_EQ(w.grd_stab.Row(), 1);
  });
  user.Do("selection", [] { SystemFinder("oprfi").window->tsel.SetText(""); });
  user.Do("option", [] { SystemFinder("oprfi").window->option_anywhere.UserClick(forms::vbLeftButton); });
  user.Do("selection", [] { SystemFinder("oprfi").window->tsel.SetFocus(); });
  user.Type("107").Enter();
  user.Do("ok", [] { SystemFinder("oprfi").window->com_return_value.UserClick(forms::vbLeftButton); });
  user.Check([] {
    forms::Form& f = *oprma_ms().mVoForms.at(0);
    EXPECT_EQ(static_cast<forms::TextBox&>(f.Ctl("bas__op_username")).Text(), "U107");
    EXPECT_EQ(static_cast<forms::TextBox&>(f.Ctl("bas__op_name")).Text(), "User 7");
  });
  ClickOn(user, "oprma_mB", "com_close");
  user.Run();
}

// The Operator form as the utility's menu opens it: an empty operator is
// refused on leaving the key; a new operator is typed and saved with the
// form's defaults; the four browse buttons walk the operators in key order
// to both ends; "..." finds the new one again; its update is refused while
// another user changed a column the form does not show (nothing of theirs
// lost), then read afresh and saved; it is deleted and a second delete finds
// nothing.
TEST_P(SystemTables, OperatorFormInsertsBrowsesFindsUpdatesAndDeletes) {
  for (const char* values : {"'BRUNO', 'Bruno Brun', 0, 0", "'ZOE', 'Zoe Zeller', 0, 0"})
    ASSERT_TRUE(Other().Exec(std::string("INSERT INTO qvd_system_operator (op_username, op_name, op_code_conv, "
                                         "op_time_out) VALUES (") + values + ")"));
  auto box = [](const char* control) -> forms::TextBox& {
    return static_cast<forms::TextBox&>(Ctl("oprma_mB", control));
  };
  auto stored = [this](const char* column) {
    return Column(std::string("SELECT ") + column + " FROM qvd_system_operator WHERE op_username = 'JOE'");
  };
  std::vector<std::string> users;
  oprma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { oprma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  user.Check([&] {
    forms::Form& f = *oprma_ms().mVoForms.at(0);
    EXPECT_EQ(f.Caption, "Operator Maintenance");
    EXPECT_EQ(oprma_ms().State(0).FormMode, "SHOW");
    EXPECT_EQ(forms::ActiveControl(), &f.Ctl("bas__op_username"));
    EXPECT_FALSE(f.Ctl("bas__op_batch_que").Visible());
  });
  // Blanks are no operator.
  user.Type("  ").Tab();
  user.Answer(forms::vbOK, "Operator is mandatory.");
  user.Check([] {
    EXPECT_EQ(forms::ActiveControl(), &Ctl("oprma_mB", "bas__op_username"));
    EXPECT_EQ(oprma_ms().GetBufferValue("VALID", kOps, "op_username", 0), "N");
    EXPECT_EQ(oprma_ms().State(0).FormMode, "SHOW");
  });
  user.Do("key", [&] { box("bas__op_username").SetText(""); });
  user.Type("JOE").Tab();
  user.Check([&] {
    EXPECT_EQ(oprma_ms().State(0).FormMode, "INSERT");
    EXPECT_EQ(forms::ActiveControl(), &Ctl("oprma_mB", "bas__op_name"));
    EXPECT_EQ(box("bas__op_name").Text(), "");
  });
  user.Type("Joe O'Brien").Enter();
  user.Check([&] {
    EXPECT_EQ(oprma_ms().State(0).FormMode, "SHOW");
    EXPECT_EQ(stored("op_name"), std::vector<std::string>{"Joe O'Brien"});
    EXPECT_EQ(stored("op_code_conv"), std::vector<std::string>{"0"});
    EXPECT_EQ(stored("op_time_out"), std::vector<std::string>{"0"});
    users = Column("SELECT op_username FROM qvd_system_operator ORDER BY op_username");
    ASSERT_GE(users.size(), 4u);
  });
  // Browsing, from the key area.
  const struct {
    const char* button;
    int index;  // into users; -1 the last, -2 the one before
  } steps[] = {{"com_first", 0}, {"com_next", 1}, {"com_last", -1}, {"com_prev", -2}, {"com_next", -1}};
  for (const auto& step : steps) {
    ClickOn(user, "oprma_mB", step.button);
    user.Check([&, step] {
      const std::size_t at = step.index >= 0 ? static_cast<std::size_t>(step.index)
                                             : users.size() - static_cast<std::size_t>(-step.index);
      EXPECT_EQ(box("bas__op_username").Text(), users.at(at)) << step.button;
      EXPECT_EQ(box("bas__op_name").Text(),
                Column("SELECT op_name FROM qvd_system_operator WHERE op_username = '" + users.at(at) + "'").at(0))
          << step.button;
      EXPECT_EQ(oprma_ms().State(0).FormMode, "SHOW") << step.button;
    });
  }
  ClickOn(user, "oprma_mB", "com_next");
  user.Answer(forms::vbOK, "No more records.");
  user.Check([&] { EXPECT_EQ(box("bas__op_username").Text(), users.back()); });
  // Found through "...".
  ClickOn(user, "oprma_mB", "com_func_1");
  user.Do("selection", [] { SystemFinder("oprfi").window->tsel.SetFocus(); });
  user.Type("JOE").Enter();
  user.Check([] {
    find::FindWindow& w = *SystemFinder("oprfi").window;
    ASSERT_EQ(w.grd_stab.Rows(), 2);
    EXPECT_EQ(w.grd_stab.TextMatrix(1, 1), "JOE");
  });
  user.Do("ok", [] { SystemFinder("oprfi").window->com_return_value.UserClick(forms::vbLeftButton); });
  user.Check([&] {
    EXPECT_FALSE(SystemFinder("oprfi").window->Loaded());
    EXPECT_EQ(box("bas__op_username").Text(), "JOE");
    EXPECT_EQ(box("bas__op_name").Text(), "Joe O'Brien");
  });
  // Into the record; another user changes a column the form does not show.
  user.Do("key", [] { Ctl("oprma_mB", "bas__op_username").SetFocus(); });
  user.Enter();
  user.Check([&] {
    EXPECT_EQ(oprma_ms().State(0).FormMode, "UPDATE");
    EXPECT_EQ(forms::ActiveControl(), &Ctl("oprma_mB", "bas__op_name"));
    ASSERT_TRUE(Other().Exec("UPDATE qvd_system_operator SET op_code_conv = 7 WHERE op_username = 'JOE'"));
  });
  user.Do("name", [&] { box("bas__op_name").SetText("Joseph"); });
  user.Enter();
  user.Answer(forms::vbOK, "This record has been updated by another user");
  user.Check([&] {
    EXPECT_EQ(oprma_ms().State(0).FormMode, "UPDATE");
    EXPECT_EQ(box("bas__op_name").Text(), "Joseph");
    EXPECT_EQ(stored("op_name"), std::vector<std::string>{"Joe O'Brien"});
    EXPECT_EQ(stored("op_code_conv"), std::vector<std::string>{"7"});
  });
  // Read afresh, the change goes through and keeps theirs.
  ClickOn(user, "oprma_mB", "com_undo");
  user.Do("key", [] { Ctl("oprma_mB", "bas__op_username").SetFocus(); });
  user.Check([] { EXPECT_EQ(oprma_ms().State(0).FormMode, "SHOW"); });
  user.Enter();
  user.Do("name", [&] { box("bas__op_name").SetText("Joseph"); });
  user.Enter();
  user.Check([&] {
    EXPECT_EQ(oprma_ms().State(0).FormMode, "SHOW");
    EXPECT_EQ(stored("op_name"), std::vector<std::string>{"Joseph"});
    EXPECT_EQ(stored("op_code_conv"), std::vector<std::string>{"7"});
  });
  ClickOn(user, "oprma_mB", "com_delete");
  user.Answer(forms::vbYes, "Delete record?");
  user.Check([&] {
    EXPECT_TRUE(stored("op_name").empty());
    EXPECT_EQ(box("bas__op_username").Text(), "JOE");
    EXPECT_EQ(box("bas__op_name").Text(), "");
    EXPECT_EQ(oprma_ms().State(0).FormMode, "SHOW");
    EXPECT_EQ(Column("SELECT op_username FROM qvd_system_operator ORDER BY op_username").size(), users.size() - 1);
  });
  ClickOn(user, "oprma_mB", "com_delete");
  user.Answer(forms::vbOK, "Record does not exist.");
  ClickOn(user, "oprma_mB", "com_close");
  user.Run();
  EXPECT_FALSE(oprma_ms().State(0).InUse);
}

// Find Default Message's query: the messages of S_TAB, M_TAB and CMES1 by
// their three-column key, read two a page to the end; the continuation rows
// of a common message are never listed; each selection narrows its column.
TEST_P(SystemTables, FindDefaultMessagePagesByTheWholeKey) {
  SetMessage("CMES1", "Q7", "ENG");
  mesma_ms().SetBufferValue("DATA", kMes, "message_text", 0, std::string(100, 'x'));
  ASSERT_EQ(mesma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  const std::vector<std::string> all = Column(
      "SELECT build_block || '/' || mess_nr || '/' || user_language FROM qvd_lang_message WHERE build_block IN "
      "('S_TAB', 'M_TAB', 'CMES1') ORDER BY build_block, mess_nr, user_language");
  ASSERT_GE(all.size(), 3u);
  find::TextArray blocks, numbers, languages, texts, types;
  auto page = [&](const std::string& mode, int rows, const std::string& block, const std::string& number,
                  const std::string& language) {
    blocks = numbers = languages = texts = types = find::TextArray(1);
    EXPECT_EQ(mesfi_sd_GetPage(0, mode, rows, block, number, language, blocks, numbers, languages, texts, types), 0)
        << design::gVsOdbcErrorText;
    std::vector<std::string> keys;
    for (std::size_t i = 1; i < blocks.size(); ++i) keys.push_back(blocks[i] + "/" + numbers[i] + "/" + languages[i]);
    return keys;
  };
  std::vector<std::string> seen = page("FPAGE", 2, "", "", "");
  for (int i = 0; i < 100 && design::gVsIoStatus == appservices::kIoSuccess; ++i) {
    const auto more = page("NPAGE", 2, "", "", "");
    if (more.empty()) break;
    seen.insert(seen.end(), more.begin(), more.end());
  }
  EXPECT_EQ(seen, all);
  EXPECT_EQ(page("FPAGE", 50, "CMES", "Q", "EN"), std::vector<std::string>{"CMES1/Q7/ENG"});
  EXPECT_EQ(texts.at(1), std::string(40, 'x'));
  EXPECT_TRUE(page("FPAGE", 50, "CMES1", "Q7", "FRA").empty());
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoNotFound);
}

// Find Default Message has a selection box for the identity, the language
// and the number; each narrows the list, and OK leaves the chosen row's key
// in the window's CURR buffer.
TEST_P(SystemTables, FindDefaultMessageSelectsOnEachKeyColumn) {
  SetMessage("CMES1", "Q7", "ENG");
  mesma_ms().SetBufferValue("DATA", kMes, "message_text", 0, "Quite so");
  ASSERT_EQ(mesma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { mesfi_ss_OpenForm("mesma_mB", 0, "", nullptr); });
  user.Check([this] {
    find::FindWindow& w = *SystemFinder("mesfi").window;
    EXPECT_EQ(w.Caption, "Find Default Message");
    ASSERT_EQ(w.more_tsel.size(), 2u);
    EXPECT_EQ(w.more_tsel[0]->name(), "tsel_user_language");
    EXPECT_EQ(w.grd_stab.TextMatrix(0, 4), "Text");
    // The three boxes' panels at 270, 1620 and 3240, at 630, each below its
    // label.
    EXPECT_EQ(w.sel_frame.Width, 8520);
    EXPECT_EQ(w.Pan_tsel.Left, 270);
    EXPECT_EQ(w.Pan_tsel.Top, 630);
    EXPECT_EQ(w.more_panels.at(0)->Left, 1620);
    EXPECT_EQ(w.more_panels.at(1)->Left, 3240);
    EXPECT_EQ(w.more_panels.at(1)->Top, 630);
    EXPECT_LT(w.t_tsel.Top, w.Pan_tsel.Top);
    EXPECT_EQ(w.frame_search_where.Left, 5070);
    EXPECT_EQ(w.frame_search_where.Top, 150);
    // Borderless boxes, 795 x 210 for the identity, their panels framing them.
    EXPECT_EQ(w.tsel.Width, 795);
    EXPECT_EQ(w.tsel.Height, 210);
    for (const forms::TextBox* box : {&w.tsel, w.more_tsel[0].get(), w.more_tsel[1].get()})
      EXPECT_EQ(box->BorderStyle, 0) << box->name();
    for (const forms::Panel3D* panel : {&w.Pan_tsel, w.more_panels[0].get(), w.more_panels[1].get()})
      EXPECT_EQ(panel->BevelOuter, 1) << panel->name();
    const auto listed = Column("SELECT mess_nr FROM qvd_lang_message WHERE build_block IN ('S_TAB', 'M_TAB', 'CMES1')");
    EXPECT_EQ(w.grd_stab.Rows(), std::min<int>(static_cast<int>(listed.size()), 50) + 1);
  });
  user.Do("block", [] { SystemFinder("mesfi").window->tsel.SetFocus(); });
  user.Type("cmes");
  user.Do("language", [] { SystemFinder("mesfi").window->more_tsel[0]->SetFocus(); });
  user.Check([] {
    EXPECT_EQ(appservices::gVsCurrField, "mesfi_sf_tsel_user_language");
    EXPECT_EQ(appservices::gVsHelpLabel, "User Language");
  });
  user.Type("en");
  user.Do("number", [] { SystemFinder("mesfi").window->more_tsel[1]->SetFocus(); });
  user.Type("q").Enter();
  user.Check([] {
    find::FindWindow& w = *SystemFinder("mesfi").window;
    EXPECT_EQ(w.tsel.Text(), "CMES");
    EXPECT_EQ(w.more_tsel[0]->Text(), "EN");
    ASSERT_EQ(w.grd_stab.Rows(), 2);
    EXPECT_EQ(w.grd_stab.TextMatrix(1, 4), "Quite so");
  });
  user.Do("ok", [] { SystemFinder("mesfi").window->com_return_value.UserClick(forms::vbLeftButton); });
  user.Check([] {
    find::FinderModule& m = SystemFinder("mesfi");
    EXPECT_EQ(m.GetBufferValue("CURR", kMes, "build_block", 0), "CMES1");
    EXPECT_EQ(m.GetBufferValue("CURR", kMes, "mess_nr", 0), "Q7");
    EXPECT_EQ(m.GetBufferValue("CURR", kMes, "user_language", 0), "ENG");
    EXPECT_EQ(m.GetBufferValue("DATA", "tsel", "user_language", 0), "EN");
  });
  user.Run();
}

// The Default Message form as the utility's menu opens it: the identity
// is checked on leaving it, a common message of another language than the
// base language is typed and saved, found again through "..." and changed.
// Coming back from the find window must not make the record look changed by
// another user, and the base language stays beside the key.
TEST_P(SystemTables, DefaultMessageFormSavesAMessageFoundInAnotherLanguage) {
  const auto rows = Column("SELECT base_language FROM qvd_system_lang WHERE system_key = 'SYSTEM'");
  const std::string base = rows.empty() ? "ENG" : platform::Trim(rows.front());
  const std::string other = base == "FRA" ? "DEU" : "FRA";
  auto stored = [this, other](const char* column) {
    return Column(std::string("SELECT ") + column +
                  " FROM qvd_lang_message WHERE build_block = 'CMES1' AND mess_nr = 'Q7' AND user_language = '" +
                  other + "'");
  };
  auto box = [](const char* control) -> forms::TextBox& {
    return static_cast<forms::TextBox&>(Ctl("mesma_mB", control));
  };
  mesma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { mesma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  user.Check([&] {
    forms::Form& f = *mesma_ms().mVoForms.at(0);
    EXPECT_EQ(f.Caption, "Default Message Maintenance");
    EXPECT_EQ(mesma_ms().State(0).FocusArea, "KEY");
    EXPECT_EQ(forms::ActiveControl(), &f.Ctl("bas__build_block"));
    EXPECT_EQ(box("Loc_lang").Text(), base);
    EXPECT_FALSE(box("Loc_lang").Enabled());
    EXPECT_TRUE(f.Ctl("com_func_2").Visible());
  });
  // A continuation block is not a message of its own.
  user.Type("cmes2").Tab();
  user.Answer(forms::vbOK, "Valid input S_TAB, M_TAB, CMES1.");
  user.Check([&] {
    EXPECT_EQ(box("bas__build_block").Text(), "");
    EXPECT_EQ(forms::ActiveControl(), &Ctl("mesma_mB", "bas__build_block"));
  });
  user.Type("cmes1").Tab().Type("Q7").Tab().Type(other).Tab();
  user.Check([] { EXPECT_EQ(mesma_ms().State(0).FormMode, "INSERT"); });
  // A new message needs a valid type.
  user.Type(std::string(45, 'a') + "b").Enter();
  user.Answer(forms::vbOK, "Check all fields for valid input");
  user.Tab().Type("x").Tab();
  user.Answer(forms::vbOK, "Valid input W, A, Q, F, T or H.");
  user.Type("q").Enter();
  user.Check([&] {
    EXPECT_EQ(mesma_ms().State(0).FormMode, "SHOW");
    EXPECT_EQ(stored("message_text"), std::vector<std::string>{std::string(40, 'a')});
    EXPECT_EQ(stored("mess_type"), std::vector<std::string>{"Q"});
    EXPECT_EQ(Column("SELECT message_text FROM qvd_lang_message WHERE build_block = 'CMES2' AND mess_nr = 'Q7'"),
              std::vector<std::string>{"aaaaab"});
  });
  // Found again: the chosen key is read and shown, the focus back on the
  // first key field; the message text then enters the record.
  ClickOn(user, "mesma_mB", "com_func_1");
  user.Do("block", [] { SystemFinder("mesfi").window->tsel.SetFocus(); });
  user.Type("CMES1");
  user.Do("language", [] { SystemFinder("mesfi").window->more_tsel[0]->SetFocus(); });
  user.Type(other).Enter();
  user.Do("ok", [] { SystemFinder("mesfi").window->com_return_value.UserClick(forms::vbLeftButton); });
  user.Check([&] {
    EXPECT_FALSE(SystemFinder("mesfi").window->Loaded());
    EXPECT_EQ(mesma_ms().State(0).FormMode, "SHOW");
    EXPECT_EQ(forms::ActiveControl(), &box("bas__build_block"));
    EXPECT_EQ(box("bas__user_language").Text(), other);
    EXPECT_EQ(box("bas__message_text").Text(), std::string(45, 'a') + "b");
    EXPECT_EQ(mesma_ms().GetBufferValue("SAVE", kMes, "user_language", 0), other);
    EXPECT_EQ(box("Loc_lang").Text(), base);
  });
  ClickOn(user, "mesma_mB", "bas__message_text");
  user.Check([] { EXPECT_EQ(mesma_ms().State(0).FormMode, "UPDATE"); });
  user.Do("text", [&] { box("bas__message_text").SetText("Changed after the find"); });
  ClickOn(user, "mesma_mB", "com_save");
  user.Check([&] {
    EXPECT_EQ(mesma_ms().State(0).FormMode, "SHOW");
    EXPECT_EQ(stored("message_text"), std::vector<std::string>{"Changed after the find"});
  });
  // A change by another user is still refused, and nothing of it is lost.
  user.Tab().Tab().Tab();
  user.Check([&] {
    EXPECT_EQ(mesma_ms().State(0).FormMode, "UPDATE");
    ASSERT_TRUE(Other().Exec("UPDATE qvd_lang_message SET message_text = 'theirs' WHERE build_block = 'CMES1' AND "
                             "mess_nr = 'Q7' AND user_language = '" + other + "'"));
  });
  user.Do("text", [&] { box("bas__message_text").SetText("mine"); });
  ClickOn(user, "mesma_mB", "com_save");
  user.Answer(forms::vbOK, "This record has been updated by another user");
  user.Check([&] { EXPECT_EQ(stored("message_text"), std::vector<std::string>{"theirs"}); });
  ClickOn(user, "mesma_mB", "com_undo");
  ClickOn(user, "mesma_mB", "com_delete");
  user.Answer(forms::vbYes, "Delete record?");
  user.Check([&] {
    EXPECT_TRUE(stored("message_text").empty());
    EXPECT_TRUE(Column("SELECT message_text FROM qvd_lang_message WHERE build_block = 'CMES2' AND mess_nr = 'Q7'")
                    .empty());
  });
  ClickOn(user, "mesma_mB", "com_close");
  user.Run();
  EXPECT_FALSE(mesma_ms().State(0).InUse);
}

constexpr const char* kLang = "qvd_system_lang";

// The base language window's data module: the system row is read into DATA
// (or CURR while the read goes there), a new value with an apostrophe is
// stored as typed, and without the row nothing is found and the update
// inserts nothing and fails.
TEST_P(SystemTables, BaseLanguageDataModuleReadsAndUpdatesTheSystemRow) {
  melan_us_PrepareBuffers();
  ASSERT_EQ(melan_uc_GetRecord("READ_MATCH", 0, ""), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoSuccess);
  EXPECT_EQ(platform::Trim(melan_us_GetBufferValue("DATA", kLang, "base_language", 0)), BaseLanguageRows().at(0));
  EXPECT_EQ(melan_us_GetBufferValue("DATA", kLang, "system_key", 0).substr(0, 6), "SYSTEM");
  // Instance 1 does not exist; nor does another key.
  EXPECT_EQ(melan_us_GetBufferValue("DATA", kLang, "base_language", 1), appservices::kBufferAbsent);
  EXPECT_EQ(melan_us_SetBufferValue("DATA", kLang, "base_language", 1, "X"), "N");
  EXPECT_EQ(melan_us_SetBufferValue("DATA", kLang, "no_column", 0, "X"), "N");
  EXPECT_EQ(melan_us_SetBufferValue("DATA", kLang, "base_language", 0, appservices::kBufferAbsent), "N");

  ASSERT_EQ(melan_us_SetBufferValue("CURR", kLang, "base_language", 0, "D'E"), "Y");
  ASSERT_EQ(melan_uc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(BaseLanguageRows(), std::vector<std::string>{"D'E"});
  // Read into CURR: DATA keeps what it held.
  melan_us_SetBufferValue("DATA", kLang, "base_language", 0, "OLD");
  appservices::gVsReadIntoCurr = "Y";
  const int rc = melan_uc_GetRecord("READ_FIRST", 0, "");
  appservices::gVsReadIntoCurr = "N";
  ASSERT_EQ(rc, 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(platform::Trim(melan_us_GetBufferValue("CURR", kLang, "base_language", 0)), "D'E");
  EXPECT_EQ(melan_us_GetBufferValue("DATA", kLang, "base_language", 0), "OLD");

  ASSERT_TRUE(Other().Exec("DELETE FROM qvd_system_lang"));
  const struct {
    const char* mode;
    const char* status;
  } cases[] = {{"READ_MATCH", appservices::kIoNotFound},
               {"READ_NEXT", appservices::kIoEndOfFile},
               {"READ_RELATED", appservices::kIoSuccess}};
  for (const auto& c : cases) {
    EXPECT_EQ(melan_uc_GetRecord(c.mode, 0, ""), 0) << c.mode << design::gVsOdbcErrorText;
    EXPECT_EQ(design::gVsIoStatus, c.status) << c.mode;
  }
  // The update that finds no row stores nothing: a failure.
  EXPECT_EQ(melan_uc_SaveRecord("UPDATE", 0), -1);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  EXPECT_TRUE(BaseLanguageRows().empty());
}

// Selects the whole text of the base language box, to be typed over.
forms::ScriptedUser& SelectLocLang(forms::ScriptedUser& user) {
  return user.Do("select", [] {
    forms::TextBox& t = melan_ub()->txtLocLang;
    t.SetSelStart(0);
    t.SetSelLength(static_cast<int>(t.Text().size()));
  });
}

// "L&ocal Language" of the Default Message form opens the base language
// window over it: it shows the stored language, upper-cases what is typed
// and takes three characters; coming back to the box reads the row again;
// blanks are refused; OK stores the value and the form shows it; Cancel
// stores nothing. In the attribute area the button is disabled.
TEST_P(SystemTables, LocalLanguageButtonChangesTheBaseLanguage) {
  const std::string base = BaseLanguageRows().at(0);
  const std::string other = base == "FRA" ? "DEU" : "FRA";
  auto box = [](const char* control) -> forms::TextBox& {
    return static_cast<forms::TextBox&>(Ctl("mesma_mB", control));
  };
  mesma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { mesma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  user.Check([] { EXPECT_TRUE(Ctl("mesma_mB", "com_func_2").Enabled()); });
  ClickOn(user, "mesma_mB", "com_func_2");
  user.Check([&] {
    BaseLanguageForm* w = melan_ub();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption, "Local Language");
    EXPECT_EQ(forms::ActiveControl(), &w->txtLocLang);
    EXPECT_EQ(platform::Trim(w->txtLocLang.Text()), base);
    EXPECT_TRUE(w->cmdOK.Default);
    EXPECT_TRUE(w->cmdQuit.Cancel);
    // The box lies without a border in its panel.
    EXPECT_EQ(w->txtLocLang.BorderStyle, 0);
    EXPECT_EQ(w->txtLocLang.container(), &w->pan_local_language);
  });
  SelectLocLang(user).Type(platform::ToLowerAscii(other) + "x");
  user.Check([&] { EXPECT_EQ(melan_ub()->txtLocLang.Text(), other); });
  // To OK and back: the stored value replaces the typed one.
  user.Tab().BackTab();
  user.Check([&] { EXPECT_EQ(platform::Trim(melan_ub()->txtLocLang.Text()), base); });
  SelectLocLang(user).Type("  ").Enter();
  user.Answer(forms::vbOK, "Must enter Local Language.");
  user.Check([&] {
    ASSERT_NE(melan_ub(), nullptr);
    EXPECT_EQ(platform::Trim(melan_ub()->txtLocLang.Text()), base);
  });
  SelectLocLang(user).Type(platform::ToLowerAscii(other));
  user.Do("ok", [] { melan_ub()->cmdOK.UserClick(forms::vbLeftButton); });
  user.Check([&] {
    EXPECT_EQ(melan_ub(), nullptr);
    EXPECT_EQ(BaseLanguageRows(), std::vector<std::string>{other});
    EXPECT_EQ(box("Loc_lang").Text(), other);
    EXPECT_EQ(forms::ActiveControl(), &Ctl("mesma_mB", "bas__build_block"));
  });
  // Cancel (Esc) stores nothing.
  ClickOn(user, "mesma_mB", "com_func_2");
  SelectLocLang(user).Type("xyz").Escape();
  user.Check([&] {
    EXPECT_EQ(melan_ub(), nullptr);
    EXPECT_EQ(BaseLanguageRows(), std::vector<std::string>{other});
  });
  // In the attribute area the button serves no field.
  user.Do("key", [] { Ctl("mesma_mB", "bas__build_block").SetFocus(); });
  user.Type("S_TAB").Tab().Type("01").Tab().Type(other).Tab();
  user.Check([] {
    EXPECT_EQ(mesma_ms().State(0).FocusArea, "FLD");
    EXPECT_FALSE(Ctl("mesma_mB", "com_func_2").Enabled());
  });
  ClickOn(user, "mesma_mB", "com_undo");
  ClickOn(user, "mesma_mB", "com_close");
  user.Run();
}

// Without the system row the window opens empty, OK stores nothing (the
// row is never inserted) and says so, and the form keeps showing the
// default "ENG"; a database failure of the read and of the save is
// reported with the failed call and the window still closes.
TEST_P(SystemTables, BaseLanguageWindowWithoutTheSystemRowAndOnFailures) {
  ASSERT_TRUE(Other().Exec("DELETE FROM qvd_system_lang"));
  mesma_ms().Reset();
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("open", [] { mesma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  ClickOn(user, "mesma_mB", "com_func_2");
  user.Check([] { EXPECT_EQ(melan_ub()->txtLocLang.Text(), ""); });
  user.Type("abc").Enter();
  user.AnswerStartingWith(forms::vbOK, "Call to SaveRecord failed\r\n");
  user.Check([this] {
    EXPECT_EQ(forms::GetJournal().boxes().back().prompt,
              "Call to SaveRecord failed\r\n" + design::gVsNewLine + design::gVsNewLine +
                  "The design database has no row of qvd_system_lang for the base language.");
    EXPECT_EQ(melan_ub(), nullptr);
    EXPECT_TRUE(BaseLanguageRows().empty());
    EXPECT_EQ(static_cast<forms::TextBox&>(Ctl("mesma_mB", "Loc_lang")).Text(), "ENG");
  });
  user.Check([this] { ASSERT_TRUE(Other().Exec("DROP TABLE qvd_system_lang")); });
  ClickOn(user, "mesma_mB", "com_func_2");
  user.AnswerStartingWith(forms::vbOK, "Call to melan_uc_GetRecord failed\r\n");
  user.Check([] {
    ASSERT_NE(melan_ub(), nullptr);
    EXPECT_EQ(design::gVsIoStatus, "UNEXP_ERROR");
  });
  user.Type("abc");
  user.Do("ok", [] { melan_ub()->cmdOK.UserClick(forms::vbLeftButton); });
  user.AnswerStartingWith(forms::vbOK, "Call to SaveRecord failed\r\n");
  user.Check([] { EXPECT_EQ(melan_ub(), nullptr); });
  ClickOn(user, "mesma_mB", "com_close");
  user.Run();
}

// The help topics of the utility's windows; a keyword ending in "xxx" has
// none (the help file's search).
TEST(SystemTableHelp, TheUtilitysKeywordsHaveTheirTopics) {
  const std::pair<const char*, int> topics[] = {
      {"mnt_opr", 1536},    {"fnd_opr", 1539},    {"mnt_def_mes", 1541}, {"fnd_mes", 1544},
      {"mnt_rsw", 1545},    {"fnd_rsw", 1546},    {"imp_seltab", 1547},  {"imp_status", 1547},
      {"imp_modtab", 1547}, {"imp_table", 1547},  {"create_db", 1549},   {"cre_script", 1550},
      {"copy_db", 1552}};
  for (const auto& [keyword, topic] : topics) EXPECT_EQ(appservices::HelpContextOf(keyword), topic) << keyword;
  EXPECT_EQ(appservices::HelpContextOf("fnd_rswxxx"), std::nullopt);
  EXPECT_EQ(find::TraitsOf("rswfi").help_keyword, "find_res_hlp");
  SystemFinder("resfi");
  EXPECT_EQ(find::TraitsOf("resfi").help_keyword, "fnd_rsw");
  EXPECT_EQ(find::TraitsOf("oprfi").help_keyword, "fnd_opr");
}

INSTANTIATE_TEST_SUITE_P(Dbms, SystemTables, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
}  // namespace systables
