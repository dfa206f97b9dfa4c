// The Primary Key window in the running builder on the demo dataset
// KIVROD, opened by the scripted user from the Dictionary menu for the
// current table: columns moved into the key and ordered, the key saved,
// the nine-column limit and the question before a close that loses changes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/keys/keys.h"
#include "design/builder/keys/pk_form.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace keys::testing {
namespace {

namespace forms = platform::forms;
using forms::vbNo;
using forms::vbOK;
using forms::vbYes;
using Rows = std::vector<std::string>;

class PkFormTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    ResetPkChooser();
    dictionary_manager::ResetDictTviews();
  }
  void TearDown() override {
    ResetPkChooser();
    dictionary_manager::ResetDictTviews();
    MainWindowTest::TearDown();
  }
  static PkChooser& Form() { return tpkma_bB(0); }
  Rows KeyParts() {
    return Query("SELECT column_name || '=' || key_part_1 FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' "
                 "AND key_part_1 <> '0' ORDER BY key_part_1");
  }
  static Rows List(forms::Grid& g) {
    Rows r;
    for (int i = 1; i < g.Rows(); ++i) r.push_back(g.TextMatrix(i, 0));
    return r;
  }
  static forms::ScriptedUser& Pick(forms::ScriptedUser& user, bool key_list, int row) {
    return user.Do("click row " + std::to_string(row), [key_list, row] {
      forms::Grid& g = key_list ? Form().grd_pkey : Form().grd_avail;
      g.UserClickCell(row, 0);
    });
  }
  // Columns moved into the key, ordered and saved; the nine-column limit;
  // the question before a close that loses changes; an empty key saved.
  void MoveSaveAndClose();
  // The Dictionary menu's Primary Key for the current table CUSTOMER.
  forms::ScriptedUser& OpenForCustomer(forms::ScriptedUser& user) { return OpenFor(user, "CUSTOMER"); }
  // The same with another current table; the details show CUSTOMER.
  forms::ScriptedUser& OpenFor(forms::ScriptedUser& user, const std::string& current) {
    return user
        .Do("table details",
            [current] {
              appservices::gVsProject = "ORDERS";
              appservices::gVsCurrTable = current;
              auto& tree = dictionary_manager::dict_tviews().tree_twdetails;
              tree.Clear();
              tree.Add("Table#CUSTOMER", "CUSTOMER");
              tree.SetSelectedItem(&tree.Item("Table#CUSTOMER"));
            })
        .Menu(frame->M("dictionary_menu"))
        .Menu(frame->M("dictpkey_m"));
  }
  static forms::CommandButton& Up() { return Form().pan_comm_1.Visible() ? Form().ComUp : Form().ComUp_alt; }
};

// The same on a PostgreSQL design database.
class PkFormPostgresTest : public PkFormTest {
 protected:
  void SetUp() override {
    PkFormTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    UsePostgres();
  }
};

void PkFormTest::MoveSaveAndClose() {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenForCustomer(user)
      .Check([&] {
        PkChooser& f = Form();
        EXPECT_EQ(f.Caption, "Primary Key[ 1] [CUSTOMER]");
        EXPECT_EQ(List(f.grd_pkey), Rows{"CUSTOMER_ID"});
        ASSERT_EQ(List(f.grd_avail).size(), 10u);
        EXPECT_EQ(List(f.grd_avail)[0], "CU_FIRST_NAME");
        EXPECT_FALSE(f.com_save.Enabled());
      });
  Pick(user, false, 2)
      .Do("double click", [] { Form().grd_avail.UserDblClick(); })
      .Check([&] {
        EXPECT_EQ(List(Form().grd_pkey), (Rows{"CUSTOMER_ID", "CU_LAST_NAME"}));
        EXPECT_EQ(List(Form().grd_avail).size(), 9u);
        EXPECT_TRUE(Form().com_save.Enabled());
      });
  Pick(user, true, 2)
      .Check([&] {
        EXPECT_EQ(design::StatusBarInfo(), "  Click EditAttributes to edit the selected record");
        EXPECT_EQ(appservices::gVsHelpLabel, "List of Primary Key Columns");
        EXPECT_FALSE(frame->M("edit_com_attributes").Enabled());
      })
      .Do("up", [] { Up().UserClick(); })
      .Check([&] {
        EXPECT_EQ(List(Form().grd_pkey), (Rows{"CU_LAST_NAME", "CUSTOMER_ID"}));
        EXPECT_TRUE(frame->M("file_com_save").Enabled());
      })
      // The main window's Save Record saves the key.
      .Menu(frame->M("file_com_save"))
      .Check([&] {
        EXPECT_EQ(KeyParts(), (Rows{"CU_LAST_NAME=1", "CUSTOMER_ID=2"}));
        EXPECT_FALSE(Form().com_save.Enabled());
        EXPECT_FALSE(frame->M("file_com_save").Enabled());
        EXPECT_FALSE(Form().Changed());
      });
  // F1 on a list opens the help search, on the Help button the topic.
  Pick(user, true, 1)
      .Key(forms::vbKeyF1)
      .Check([&] {
        const auto help = forms::GetJournal().Texts(forms::JournalKind::Help);
        ASSERT_FALSE(help.empty());
        EXPECT_NE(help.back().find("WOLKHELP.HLP"), std::string::npos) << help.back();
      })
      .Do("focus on Help", [] { Form().com_helpF1.SetFocus(); })
      .Key(forms::vbKeyF1)
      .Check([&] { EXPECT_EQ(forms::ActiveForm()->HelpContextID, 3114); });
  // Seven more make nine; the tenth is refused.
  for (int i = 0; i < 7; ++i) Pick(user, false, 1).Do("move", [] { Form().ComMove1.UserClick(); });
  Pick(user, false, 1)
      .Do("move", [] { Form().ComMove1.UserClick(); })
      .Answer(vbOK, kMaxKeyMessage)
      .Check([&] {
        EXPECT_EQ(List(Form().grd_pkey).size(), 9u);
        EXPECT_EQ(List(Form().grd_avail).size(), 2u);
      })
      .Do("close", [] { Form().com_close.UserClick(); })
      .AnswerStartingWith(vbNo, "Form: Primary Key[ 1] [CUSTOMER].")
      // The Close button refused: the focus stays where the click left it.
      .Check([&] {
        EXPECT_TRUE(Form().Loaded());
        EXPECT_EQ(forms::ActiveControl(), &Form().com_close);
      });
  // Every key column back: the key is saved empty.
  for (int i = 0; i < 9; ++i) Pick(user, true, 1).Do("back", [] { Form().ComMove2.UserClick(); });
  user.Check([&] {
        EXPECT_EQ(List(Form().grd_pkey), Rows{""});
        EXPECT_FALSE(Up().Enabled());
        EXPECT_TRUE(Form().com_save.Enabled());
      })
      // The popup's Save saves it.
      .Do("right click", [] { Form().grd_pkey.UserClick(forms::vbRightButton); })
      .ChoosePopup(frame->M("btab_popup_com_save"))
      .Check([&] { EXPECT_EQ(KeyParts(), Rows{}); })
      .Escape()
      .Check([&] { EXPECT_FALSE(Form().Loaded()); });
  Start(user);
}

TEST_F(PkFormTest, ColumnsAreMovedIntoTheKeyOrderedAndSaved) { MoveSaveAndClose(); }

// Enter on a focused button presses that button and saves nothing; Enter on
// a list saves through the window's default button.
TEST_F(PkFormTest, EnterOnAFocusedButtonPressesItAndOnlyTheDefaultButtonSaves) {
  const Rows stored = {"CUSTOMER_ID=1"};
  const Rows two = {"CUSTOMER_ID", "CU_LAST_NAME"}, swapped = {"CU_LAST_NAME", "CUSTOMER_ID"};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenForCustomer(user);
  Pick(user, false, 2).Do("double click", [] { Form().grd_avail.UserDblClick(); });
  Pick(user, true, 2).Check([&] { ASSERT_EQ(List(Form().grd_pkey), two); });
  struct Case {
    const char* button;
    std::function<forms::CommandButton&()> control;
    Rows after;  // the key list after the press
  };
  const std::vector<Case> cases = {
      {"Up", []() -> forms::CommandButton& { return Up(); }, swapped},
      {"Dn", []() -> forms::CommandButton& { return Form().pan_comm_1.Visible() ? Form().ComDown : Form().ComDown_alt; },
       two},
      {"Help", []() -> forms::CommandButton& { return Form().com_helpF1; }, two},
  };
  for (const Case& c : cases) {
    user.Do(std::string("focus on ") + c.button, [&c] { c.control().SetFocus(); })
        .Enter()
        .Check([&] {
          SCOPED_TRACE(c.button);
          EXPECT_EQ(KeyParts(), stored);
          EXPECT_TRUE(Form().Changed());
          EXPECT_TRUE(Form().com_save.Enabled());
          EXPECT_EQ(List(Form().grd_pkey), c.after);
        });
    // Dn after Up puts the rows back in their first order.
    if (std::string(c.button) == "Up") Pick(user, true, 1);
  }
  user.Do("focus on Close", [] { Form().com_close.SetFocus(); })
      .Enter()
      .AnswerStartingWith(vbNo, "Form: Primary Key[ 1] [CUSTOMER].")
      .Check([&] {
        EXPECT_TRUE(Form().Loaded());
        EXPECT_EQ(KeyParts(), stored);
      });
  Pick(user, true, 1)
      .Enter()
      .Check([&] {
        EXPECT_EQ(KeyParts(), (Rows{"CUSTOMER_ID=1", "CU_LAST_NAME=2"}));
        EXPECT_FALSE(Form().Changed());
      })
      .Escape()
      .Check([&] { EXPECT_FALSE(Form().Loaded()); });
  Start(user);
}
TEST_F(PkFormPostgresTest, ColumnsAreMovedIntoTheKeyOrderedAndSaved) { MoveSaveAndClose(); }

// The pointer journal from `from` on.
static std::vector<std::string> Pointers(std::size_t from) {
  std::vector<std::string> pointers;
  const auto& entries = forms::GetJournal().entries();
  for (std::size_t i = from; i < entries.size(); ++i)
    if (entries[i].text.rfind("Screen.MousePointer ", 0) == 0) pointers.push_back(entries[i].text);
  return pointers;
}

// The lists are read and the key saved under the hourglass; the filled list
// takes the focus; a released key selects the whole row as a click does; the
// window's icon and column widths; minimising, maximising and restoring.
TEST_F(PkFormTest, TheListsAreReadUnderTheHourglassAndTheFilledListTakesTheFocus) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::size_t from = 0;
  user.Do("mark", [&] { from = forms::GetJournal().entries().size(); });
  OpenForCustomer(user).Check([&] {
    PkChooser& f = Form();
    EXPECT_EQ(Pointers(from), (std::vector<std::string>{"Screen.MousePointer 11", "Screen.MousePointer 0",
                                                         "Screen.MousePointer 11", "Screen.MousePointer 0"}));
    EXPECT_EQ(forms::ActiveForm(), &f);
    EXPECT_EQ(f.ActiveControl(), &f.grd_pkey);
    const int a = f.TextWidth("A");
    ASSERT_NE(a, 120);
    const int widths[] = {15, 4, 4, 25};
    for (forms::Grid* g : {&f.grd_avail, &f.grd_pkey})
      for (int c = 0; c < 4; ++c) EXPECT_EQ(g->ColWidth(c), widths[c] * a) << c;
    ASSERT_TRUE(f.Icon);
    EXPECT_EQ(f.Icon->name, "img_min_dict");
  });
  for (bool key_list : {false, true}) {
    Pick(user, key_list, 1)
        .Do("key down and up", [key_list] {
          forms::Grid& g = key_list ? Form().grd_pkey : Form().grd_avail;
          g.SetFocus();
        })
        .Key(key_list ? forms::vbKeyUp : forms::vbKeyDown)
        .Check([key_list] {
          SCOPED_TRACE(key_list ? "key list" : "available list");
          forms::Grid& g = key_list ? Form().grd_pkey : Form().grd_avail;
          EXPECT_EQ(g.SelStartRow(), key_list ? 1 : 2);
          EXPECT_EQ(g.SelEndRow(), key_list ? 1 : 2);
          EXPECT_EQ(g.SelStartCol(), 0);
          EXPECT_EQ(g.SelEndCol(), 3);
        });
  }
  Pick(user, false, 1)
      .Do("move", [] { Form().ComMove1.UserClick(); })
      .Do("mark", [&] { from = forms::GetJournal().entries().size(); })
      .Menu(frame->M("file_com_save"))
      .Check([&] {
        EXPECT_EQ(KeyParts().size(), 2u);
        EXPECT_EQ(Pointers(from), (std::vector<std::string>{"Screen.MousePointer 11", "Screen.MousePointer 0"}));
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
      })
      .Do("minimise", [] {
        appservices::gVsSkipFieldCheck = "N";
        Form().SetWindowState(forms::vbMinimized);
      })
      .Check([] {
        EXPECT_EQ(tpkma_bs().State(0).Minimised, 1);
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
      })
      .Do("restore", [] { Form().SetWindowState(forms::vbNormal); })
      .Check([] { EXPECT_EQ(tpkma_bs().State(0).Minimised, 0); })
      .Do("maximise", [] { Form().SetWindowState(forms::vbMaximized); })
      .Check([] { EXPECT_EQ(Form().WindowState(), forms::vbNormal); })
      .Escape();
  Start(user);
}

// The menu opens the key of the current table, which a table window has
// made current, not of the table that the details tree still shows.
TEST_F(PkFormTest, TheKeyOfTheCurrentTableOpensWhateverTheDetailsShow) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenFor(user, "RESERVATION")
      .Check([&] {
        EXPECT_EQ(Form().Caption, "Primary Key[ 1] [RESERVATION]");
        EXPECT_EQ(appservices::gVsCurrTable, "RESERVATION");
      })
      .Escape();
  Start(user);
}

// A table without key columns: the empty key list has its first cell
// alone selected and the focus stays in the available list.
TEST_F(PkFormTest, AnEmptyKeyListHasItsFirstCellSelected) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenForCustomer(user);
  Pick(user, true, 1)
      .Do("back", [] { Form().ComMove2.UserClick(); })
      .Menu(frame->M("file_com_save"))
      .Check([&] { ASSERT_EQ(KeyParts(), Rows{}); })
      .Escape();
  OpenForCustomer(user)
      .Check([&] {
        PkChooser& f = Form();
        EXPECT_EQ(List(f.grd_pkey), Rows{""});
        EXPECT_EQ(f.grd_pkey.SelStartRow(), 1);
        EXPECT_EQ(f.grd_pkey.SelEndRow(), 1);
        EXPECT_EQ(f.grd_pkey.SelStartCol(), 0);
        EXPECT_EQ(f.grd_pkey.SelEndCol(), 0);
        EXPECT_EQ(f.ActiveControl(), &f.grd_avail);
      })
      .Escape();
  Start(user);
}

// A window loaded other than through the support module opens the regular
// window on the current table in its place; the window it leaves holds no
// slot, and the slot of the window opened stays in use until that closes.
TEST_F(PkFormTest, AWindowLoadedByItselfOpensOneOnTheCurrentTable) {
  std::unique_ptr<PkChooser> stray;
  // A window made and shown directly, on `table` as the current table.
  auto load_stray = [&](const std::string& table) {
    return [&stray, table] {
      appservices::gVsCurrTable = table;
      ASSERT_EQ(appservices::gVsOpeningForm, "N");
      stray = std::make_unique<PkChooser>(0);
      stray->Show();
    };
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("load a stray window", load_stray("RESERVATION"))
      .Check([&] {
        EXPECT_FALSE(stray->Loaded());
        ASSERT_EQ(tpkma_bs().mVtFormState.size(), 1u);
        EXPECT_TRUE(tpkma_bs().State(0).InUse);
        EXPECT_EQ(tpkma_bs().State(0).CallerName, "");
        ASSERT_TRUE(Form().Loaded());
        EXPECT_EQ(Form().Caption, "Primary Key[ 1] [RESERVATION]");
        EXPECT_EQ(Form().Table(), "RESERVATION");
        EXPECT_EQ(forms::ActiveForm(), &Form());
        EXPECT_FALSE(List(Form().grd_pkey).empty());
        EXPECT_EQ(appservices::gVsOpeningForm, "N");
      })
      // Another while the first is open: the second slot.
      .Do("load another stray window", load_stray("CUSTOMER"))
      .Check([&] {
        EXPECT_FALSE(stray->Loaded());
        ASSERT_EQ(tpkma_bs().mVtFormState.size(), 2u);
        EXPECT_TRUE(tpkma_bs().State(0).InUse);
        EXPECT_TRUE(tpkma_bs().State(1).InUse);
        EXPECT_EQ(tpkma_bB(1).Caption, "Primary Key[ 2] [CUSTOMER]");
        EXPECT_TRUE(Form().Loaded());
      })
      .Do("close the second", [] { tpkma_bB(1).com_close.UserClick(); })
      .Check([] {
        EXPECT_TRUE(tpkma_bs().State(0).InUse);
        EXPECT_FALSE(tpkma_bs().State(1).InUse);
      })
      .Escape()
      .Check([] {
        EXPECT_FALSE(Form().Loaded());
        EXPECT_FALSE(tpkma_bs().State(0).InUse);
      });
  Start(user);
}

// The right press shows the main window's B_TAB popup with only the
// window's own commands, Save, Close Window and Field Level Help, each group
// between its rule lines; the browse windows' commands and the rule after
// them are hidden.
TEST_F(PkFormTest, TheRightPressShowsSaveCloseAndHelpBetweenRuleLines) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenForCustomer(user)
      .Do("right click", [] { Form().grd_pkey.UserClick(forms::vbRightButton); })
      .ChoosePopup("the B_TAB popup",
                   [&](forms::MenuItem& menu) -> forms::MenuItem* {
                     EXPECT_EQ(menu.name(), "btab_popup_menu");
                     Rows shown;
                     for (const forms::MenuItem* m : menu.Items())
                       if (m->Visible()) shown.push_back(m->Caption);
                     EXPECT_EQ(shown, (Rows{"Save", "-", "Close Window", "-", "Field Level Help"}));
                     EXPECT_FALSE(frame->M("btab_popup_sep_1").Visible());
                     return nullptr;
                   })
      .Escape();
  Start(user);
}

// Two windows: the hidden CF button brings the first to the front; the
// main window's close that the first refuses gives it the focus; the last
// close leaves no pending command and no field check.
TEST_F(PkFormTest, TheWindowComesToTheFrontAndKeepsTheFocusWhenItRefusesAClose) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenForCustomer(user);
  Pick(user, false, 1).Do("move", [] { Form().ComMove1.UserClick(); });
  OpenForCustomer(user)
      .Check([] { ASSERT_EQ(forms::ActiveForm(), &tpkma_bB(1)); })
      .Do("CF", [] { Form().com_show_calling_form.Press(); })
      .Check([] { EXPECT_EQ(forms::ActiveForm(), &Form()); })
      .Do("second to the front", [] { tpkma_bB(1).com_show_calling_form.Press(); })
      .Check([] { ASSERT_EQ(forms::ActiveForm(), &tpkma_bB(1)); })
      .Do("close the main window", [&] { frame->Close(); })
      .Answer(vbYes, "Do you really want to exit PRAVIK, Builder?")
      .AnswerStartingWith(vbNo, "Form: Primary Key[ 1] [CUSTOMER].")
      .Check([] {
        EXPECT_TRUE(Form().Loaded());
        EXPECT_EQ(forms::ActiveForm(), &Form());
      })
      .Do("close the second", [] { tpkma_bB(1).com_close.UserClick(); })
      .Do("close the first", [] {
        appservices::gVsPendingCommand = "COM_SAVE";
        appservices::gVsFieldCheck = "Y";
        appservices::gVsSkipFieldCheck = "Y";
        Form().com_close.UserClick();
      })
      .AnswerStartingWith(vbYes, "Form: Primary Key[ 1] [CUSTOMER].")
      .Check([] {
        EXPECT_FALSE(Form().Loaded());
        EXPECT_EQ(appservices::gVsPendingCommand, "");
        EXPECT_EQ(appservices::gVsFieldCheck, "N");
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "N");
      });
  Start(user);
}

}  // namespace
}  // namespace keys::testing
