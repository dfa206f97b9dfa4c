// The local workspace field form in the running builder on the demo dataset
// KIVROD, driven by the scripted user as the Project and Design Manager
// opens it for the module CUSTMAS ("NEW_TLOC" and "EDIT_TLOC").
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/tests/focus_noting_user.h"
#include "design/builder/find/finders.h"
#include "design/builder/local_fields/local_field_form.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/windir.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/runtime.h"
#include "platform/shell/help.h"

namespace local_fields {
namespace {

namespace forms = platform::forms;
using forms::vbNo;
using forms::vbOK;
using forms::vbYes;
using Strings = std::vector<std::string>;

class LocalFieldFormTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    tlcma_ms().Reset();
    find::ResetFinders();
    project_manager::ResetDesignTviews();
    appservices::GenerationCandidates().clear();
  }
  void TearDown() override {
    tlcma_ms().Reset();
    find::ResetFinders();
    project_manager::ResetDesignTviews();
    MainWindowTest::TearDown();
  }

  forms::ScriptedUser& Open(forms::ScriptedUser& user, const std::string& context) {
    return user.Do("open " + context, [context] {
      appservices::gVsCurrModule = "CUSTMAS";
      appservices::gVsCurrBuildBlock = "M_TAB";
      tlcma_ms_OpenForm(context, 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
    });
  }
  LocalFieldForm& Form(int n = 0) {
    return static_cast<LocalFieldForm&>(*tlcma_ms().mVoForms.at(static_cast<std::size_t>(n)));
  }
  const appservices::FormInstanceState& State(int n = 0) { return tlcma_ms().State(n); }
  void OtherUser(const std::string& sql) {
    module_parts::testing::OtherUser other(database.string(), "", "");
    ASSERT_TRUE(other.Exec(sql)) << sql;
  }
  // Puts the focus into a field and replaces its text.
  std::function<void()> Enter(forms::TextBox LocalFieldForm::*field) {
    return [this, field] {
      forms::TextBox& box = Form().*field;
      box.SetFocus();
      box.SetSelStart(0);
      box.SetSelLength(static_cast<int>(box.Text().size()));
    };
  }
  template <class C>
  std::function<void()> Focus(C LocalFieldForm::*field) {
    return [this, field] { (Form().*field).SetFocus(); };
  }
  Strings Field(const std::string& column, const std::string& name) {
    return Query("SELECT " + column + " FROM qvd_libdef_fields WHERE table_name = 'TLOC_CUSTMAS' AND column_name = '" +
                 name + "'");
  }
};

// A field with a domain and an enabled condition is created, saved and
// registered with its workspace table; a second one without a domain;
// both browsed; the first changed, undone and changed again; the second
// deleted.
TEST_F(LocalFieldFormTest, CreatesBrowsesChangesUndoesAndDeletesFields) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Check([&] {
        LocalFieldForm& f = Form();
        EXPECT_EQ(f.Caption, "Maintain Local Workspace[ 1] [CUSTMAS]");
        ASSERT_NE(f.Icon, nullptr);
        EXPECT_EQ(f.Icon->name, "img_min_des");
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(f.bas__column_name.Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__column_name);
        EXPECT_EQ(design::StatusBarInfo(),
                  "  Enter a Id or browse with First/Prev/Next/Last, then press TAB to edit the record");
        EXPECT_TRUE(f.Func(3).Enabled());
        EXPECT_FALSE(f.Func(1).Enabled());
      })
      .Type("wk_total")
      .Tab()
      .Check([&] {
        LocalFieldForm& f = Form();
        EXPECT_EQ(f.bas__column_name.Text(), "WK_TOTAL");
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(State().FocusArea, "FLD");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__domain_name);
        EXPECT_EQ(f.bas__data_type.Text(), "A");
        EXPECT_EQ(f.bas__char_input.Text(), "1");
        EXPECT_EQ(f.bas__storage_type.Text(), "A");
        EXPECT_EQ(f.bas__modify_code.Value(), 1);
        EXPECT_EQ(f.bas__lov_code.Text(), "N");
        EXPECT_EQ(f.bas__mod_date.Text().size(), 6u);
        EXPECT_FALSE(f.com_delete.Enabled());
        EXPECT_FALSE(f.bas__decimals.Enabled());
        EXPECT_EQ(design::StatusBarInfo(), "  Edit record attributes (Insert mode)");
      })
      // A domain that does not exist comes back empty.
      .Type("nodomain")
      .Do("comment", Focus(&LocalFieldForm::bas__comment_text))
      .Answer(vbOK, "Domain must exist in the database.")
      .Check([&] {
        EXPECT_EQ(Form().bas__domain_name.Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__domain_name);
      })
      // The domain finder hands TOGGLE back with its description and format.
      .Do("...", [&] { Form().Func(1).UserClick(); })
      .Check([&] {
        find::FindWindow& w = *find::Finder("domfi")->window;
        ASSERT_EQ(w.grd_stab.Rows(), 4);
        EXPECT_EQ(w.grd_stab.TextMatrix(3, 1), "TOGGLE");
      })
      .Do("choose TOGGLE", [&] { find::Finder("domfi")->window->grd_stab.SetRow(3); })
      .Do("OK", [&] { find::Finder("domfi")->window->com_return_value.UserClick(); })
      .Check([&] {
        LocalFieldForm& f = Form();
        EXPECT_EQ(f.bas__domain_name.Text(), "TOGGLE");
        EXPECT_EQ(f.SR01_description.Text(), "Toggle field, Y or N");
        EXPECT_EQ(f.bas__justification.Text(), "L");
        EXPECT_EQ(f.bas__upcase.Value(), 1);
      })
      // Leaving the domain protects the format it gives.
      .Do("domain", Focus(&LocalFieldForm::bas__domain_name))
      .Do("comment", Enter(&LocalFieldForm::bas__comment_text))
      .Check([&] { EXPECT_FALSE(Form().bas__data_type.Enabled()); })
      .Type("Running total")
      // The enabled condition on the second page: a wrong one is refused
      // there and comes back empty.
      .Do("page 2", [&] { Form().tab_attributes.UserSelect(2); })
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().bas__access_test); })
      .Type("cust_no=1")
      .Do("changeable", Focus(&LocalFieldForm::bas__modify_code))
      .Answer(vbOK, "Must begin with '@'.")
      .Check([&] {
        EXPECT_EQ(Form().bas__access_test.Text(), "");
        EXPECT_EQ(Form().tab_attributes.SelectedIndex(), 2);
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__access_test);
      })
      .Type("@customer.cust_no='A'")
      .Do("changeable", Focus(&LocalFieldForm::bas__modify_code))
      .Check([&] { EXPECT_EQ(Form().bas__access_test.Text(), "@CUSTOMER.CUST_NO='A'"); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Field("access_test", "WK_TOTAL"), Strings{"@CUSTOMER.CUST_NO='A'"});
        EXPECT_EQ(Field("domain_name", "WK_TOTAL"), Strings{"TOGGLE"});
        EXPECT_EQ(Field("comment_text", "WK_TOTAL"), Strings{"Running total"});
        EXPECT_EQ(Field("upcase", "WK_TOTAL"), Strings{"Y"});
        EXPECT_EQ(Field("modify_code", "WK_TOTAL"), Strings{"Y"});
        EXPECT_EQ(Field("start_pos_asc", "WK_TOTAL"), Strings{"0001"});
        EXPECT_EQ(Query("SELECT table_type FROM qvd_libdef_relations WHERE table_name = 'TLOC_CUSTMAS'"),
                  Strings{"L"});
        EXPECT_EQ(Query("SELECT target_table FROM qvd_libdef_unity WHERE table_name = 'TLOC_CUSTMAS'"),
                  Strings{"TLOC_CUSTMAS"});
        EXPECT_EQ(project_manager::design_tviews().Refreshed(), Strings{"LOCALFIELDS"});
        EXPECT_EQ(appservices::GenerationCandidates(), Strings{"CUSTMAS"});
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__column_name);
      })
      // A second field: numeric, integer storage of four bytes.
      .Do("key", Enter(&LocalFieldForm::bas__column_name))
      .Type("WK_COUNT")
      .Tab()
      .Do("data type", Focus(&LocalFieldForm::bas__data_type))
      .Do("select", [&] { Form().bas__data_type.SetSelLength(1); })
      .Type("n")
      .Do("storage", Focus(&LocalFieldForm::bas__storage_type))
      .Check([&] {
        EXPECT_TRUE(Form().bas__decimals.Enabled());
        EXPECT_FALSE(Form().bas__upcase.Enabled());
      })
      .Do("select", [&] { Form().bas__storage_type.SetSelLength(1); })
      .Type("i")
      .Do("stored", Enter(&LocalFieldForm::bas__char_stored))
      .Type("4")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Field("storage_type", "WK_COUNT"), Strings{"I"});
        EXPECT_EQ(Field("char_stored", "WK_COUNT"), Strings{"4"});
        // The new field goes behind the existing one.
        EXPECT_EQ(Field("start_pos_asc", "WK_TOTAL"), Strings{"0001"});
        EXPECT_EQ(Field("start_pos_asc", "WK_COUNT"), Strings{"0002"});
        EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_libdef_relations WHERE table_name = 'TLOC_CUSTMAS'"),
                  Strings{"1"});
      })
      // Browsing in name order.
      .Do("first", [&] { Form().com_first.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__column_name.Text(), "WK_COUNT");
        EXPECT_TRUE(Form().bas__data_type.Enabled());
      })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__column_name.Text(), "WK_TOTAL");
        EXPECT_EQ(Form().SR01_description.Text(), "Toggle field, Y or N");
        EXPECT_FALSE(Form().bas__data_type.Enabled());
      })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Answer(vbOK, "No more records.")
      .Check([&] { EXPECT_EQ(Form().bas__column_name.Text(), "WK_TOTAL"); })
      // Changed, undone from the main window's menu.
      .Enter()
      .Check([&] { EXPECT_EQ(State().FormMode, "UPDATE"); })
      .Do("comment", Enter(&LocalFieldForm::bas__comment_text))
      .Type("Changed")
      .Menu(frame->M("edit_menu"))
      .Menu(frame->M("edit_com_undo"))
      .Check([&] { EXPECT_EQ(Form().bas__comment_text.Text(), "Running total"); })
      .Do("comment", Enter(&LocalFieldForm::bas__comment_text))
      .Type("Grand total")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Field("comment_text", "WK_TOTAL"), Strings{"Grand total"});
        EXPECT_EQ(State().FormMode, "SHOW");
      })
      // Deleted in the key area; the remaining field closes the gap.
      .Do("key", Enter(&LocalFieldForm::bas__column_name))
      .Type("WK_COUNT")
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_TRUE(Field("column_name", "WK_COUNT").empty());
        EXPECT_EQ(Field("start_pos_asc", "WK_TOTAL"), Strings{"0001"});
        EXPECT_EQ(Form().bas__column_name.Text(), "WK_COUNT");
        EXPECT_EQ(Form().bas__comment_text.Text(), "");
        EXPECT_EQ(State().FormMode, "SHOW");
      })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbOK, "Record does not exist.")
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The save re-reads the stored row: another user's change since the read
// is refused and stays in the database.
TEST_F(LocalFieldFormTest, KeepsAnotherUsersChange) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Type("WK_FLAG")
      .Tab()
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] { EXPECT_EQ(Field("column_name", "WK_FLAG"), Strings{"WK_FLAG"}); })
      .Enter()
      .Check([&] { EXPECT_EQ(State().FormMode, "UPDATE"); })
      .Do("another user", [&] {
        OtherUser("UPDATE qvd_libdef_fields SET comment_text = 'Theirs' WHERE table_name = 'TLOC_CUSTMAS'");
      })
      .Do("comment", Enter(&LocalFieldForm::bas__comment_text))
      .Type("Mine")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Form().bas__comment_text.Text(), "Mine");
        EXPECT_EQ(Field("comment_text", "WK_FLAG"), Strings{"Theirs"});
      })
      // Back to the key and in again: the other user's text is read.
      .Do("key", Focus(&LocalFieldForm::bas__column_name))
      .Answer(vbYes, "Do you want to leave Attributes without saving current record?")
      .Enter()
      .Check([&] { EXPECT_EQ(Form().bas__comment_text.Text(), "Theirs"); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The format fields' checks on leaving: each entry with the message it
// gets (none for an accepted one).
TEST_F(LocalFieldFormTest, FormatChecksRefuseWrongEntries) {
  struct Case {
    const char* what;
    std::string domain, data_type, storage_type;  // set up before the field is entered
    const char* field;
    const char* entry;
    const char* message;  // "" accepted
    const char* after;    // the text after the check
  };
  const Case cases[] = {
      {"data type empty", "", "A", "A", "bas__data_type", "", "Alpha (A), Numeric (N), Date (D).", "A"},
      {"data type N", "", "A", "A", "bas__data_type", "N", "", "N"},
      {"data type D without domain", "", "A", "A", "bas__data_type", "D",
       "Data type 'D' requires Domain with date format.", "D"},
      {"data type under a domain", "TOGGLE", "", "", "bas__data_type", "N", "Field is protected from input", "A"},
      {"store T for alpha", "", "A", "A", "bas__storage_type", "T",
       "Datatype 'A' requires Store Type 'A' (Alpha) or 'V' (Varying).", "A"},
      {"store V for alpha", "", "A", "A", "bas__storage_type", "V", "", "V"},
      {"store A for numeric", "", "N", "I", "bas__storage_type", "A",
       "Datatype 'N' requires Store Type 'I' (Integer) or 'F' (Floating).", "I"},
      {"store T for a date", "SHORT_DATE", "", "", "bas__storage_type", "T", "", "T"},
      {"input chars empty", "", "A", "A", "bas__char_input", "", "Invalid numeric data", "1"},
      {"input chars 0", "", "A", "A", "bas__char_input", "0", "Enter number of input characters.", "1"},
      {"input chars 12", "", "A", "A", "bas__char_input", "12", "", "12"},
      {"input chars of ten digits", "", "A", "A", "bas__char_input", "0000000012", "", "0000000012"},
      {"input chars of ten zeros", "", "A", "A", "bas__char_input", "0000000000",
       "Enter number of input characters.", "1"},
      {"input chars under a domain", "TOGGLE", "", "", "bas__char_input", "5", "Field is protected from input",
       "1"},
      {"stored chars 0", "", "A", "A", "bas__char_stored", "0", "Enter number of storage characters.", "1"},
      {"stored chars 3 for integer", "", "N", "I", "bas__char_stored", "3",
       "Store Type 'I' requires storage characters '2' (Word), '4' (Longword) or '8' (Quadword).", "1"},
      {"stored chars 04 for integer", "", "N", "I", "bas__char_stored", "04",
       "Store Type 'I' requires storage characters '2' (Word), '4' (Longword) or '8' (Quadword).", "1"},
      {"stored chars 2 for float", "", "N", "F", "bas__char_stored", "2",
       "Store Type 'F' requires storage characters '4' (Longword) or '8' (Quadword).", "1"},
      {"stored chars 8 for float", "", "N", "F", "bas__char_stored", "8", "", "8"},
      {"stored chars 16 for alpha", "", "A", "A", "bas__char_stored", "16", "", "16"},
      {"stored chars of twelve digits for alpha", "", "A", "A", "bas__char_stored", "000000000016", "",
       "000000000016"},
      {"stored chars of ten digits for float", "", "N", "F", "bas__char_stored", "0000000008",
       "Store Type 'F' requires storage characters '4' (Longword) or '8' (Quadword).", "1"},
      {"decimals for alpha", "", "A", "A", "bas__decimals", "2", "Field is protected from input", "0"},
      {"decimals for numeric", "", "N", "I", "bas__decimals", "2", "", "2"},
      {"sign for alpha", "", "A", "A", "bas__neg_pos", "N", "Field is protected from input", "P"},
      {"sign for numeric", "", "N", "I", "bas__neg_pos", "N", "", "N"},
      {"justification R", "", "A", "A", "bas__justification", "R", "", "R"},
      {"justification under a domain", "TOGGLE", "", "", "bas__justification", "R",
       "Field is protected from input", "L"},
      {"date", "", "A", "A", "bas__mod_date", "990230", "Invalid date", ""},
      {"date with separators", "", "A", "A", "bas__mod_date", "99-1-1", "Invalid date", ""},
      {"date good", "", "A", "A", "bas__mod_date", "991231", "", "991231"},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases) {
    auto before_date = std::make_shared<std::string>();
    Open(user, std::string("DM_DETAILS/ /") + " for " + c.what).Type("WK_CHECK").Tab().Do("set up", [&, before_date] {
      LocalFieldForm& f = Form();
      if (!c.domain.empty()) f.bas__domain_name.SetText(c.domain);
      f.bas__comment_text.SetFocus();  // the domain's check reads its format
      if (c.domain.empty()) {
        f.bas__data_type.SetText(c.data_type);
        f.bas__storage_type.SetText(c.storage_type);
        f.ScreenToData();
        f.EnableFormatFields();
      }
      *before_date = f.bas__mod_date.Text();
    });
    user.Do(std::string("enter ") + c.field + " for " + c.what, [&] {
      forms::Control* control = Form().Find(c.field);
      ASSERT_NE(control, nullptr);
      // A protected field is entered as a click would reach it.
      control->SetEnabled(true);
      control->SetFocus();
      if (auto* box = dynamic_cast<forms::TextBox*>(control)) box->SetText(c.entry);
      if (auto* combo = dynamic_cast<forms::ComboBox*>(control)) combo->SetText(c.entry);
    });
    user.Do("leave", [&] {
      Form().bas__screen_label.SetFocus(); });
    if (*c.message) user.Answer(vbOK, c.message);
    user.Check([&, before_date] {
      SCOPED_TRACE(c.what);
      forms::Control* control = Form().Find(c.field);
      std::string text;
      if (auto* box = dynamic_cast<forms::TextBox*>(control)) text = box->Text();
      if (auto* combo = dynamic_cast<forms::ComboBox*>(control)) text = combo->Text();
      EXPECT_EQ(text, std::string(c.field) == "bas__mod_date" && !*c.after ? *before_date : std::string(c.after));
      const std::string column = std::string(c.field).substr(5);
      EXPECT_EQ(tlcma_ms_GetBufferValue("VALID", kFields, column, 0), *c.message ? "N" : "Y");
    });
    // The record is dropped unsaved.
    user.Do("close", [&] {
      tlcma_ms().State(0).FocusArea = "KEY";
      Form().Unload(forms::vbAppWindows);
    });
  }
  Start(user);
}

// A domain chosen through "..." protects its format: a click on Uppercase
// is refused, the box is put back, and the save stores the domain's value.
TEST_F(LocalFieldFormTest, ARefusedClickOnACheckBoxIsPutBackAndNotSaved) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Type("wk_flag")
      .Tab()
      .Check([&] { ASSERT_EQ(State().FormMode, "INSERT"); })
      .Do("...", [&] { Form().Func(1).UserClick(); })
      .Check([&] { EXPECT_EQ(find::Finder("domfi")->window->grd_stab.TextMatrix(1, 1), "DEFAULT_DATE"); })
      .Do("choose DEFAULT_DATE", [&] { find::Finder("domfi")->window->grd_stab.SetRow(1); })
      .Do("OK", [&] { find::Finder("domfi")->window->com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__domain_name.Text(), "DEFAULT_DATE");
        EXPECT_EQ(Form().bas__upcase.Value(), 0);
        EXPECT_TRUE(Form().bas__upcase.Enabled());
      })
      .Do("click Uppercase", [&] { Form().bas__upcase.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__upcase.Value(), 1);
        // Its state when it got the focus, which a refusal puts back.
        EXPECT_EQ(appservices::gVsFocusValue, "False");
      })
      .Do("comment", Focus(&LocalFieldForm::bas__comment_text))
      .Answer(vbOK, "Field is protected from input")
      .Check([&] {
        EXPECT_EQ(Form().bas__upcase.Value(), 0);
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__upcase);
        EXPECT_EQ(tlcma_ms_GetBufferValue("VALID", "qvd_libdef_fields", "upcase", 0), "N");
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Field("domain_name", "WK_FLAG"), Strings{"DEFAULT_DATE"});
        EXPECT_EQ(Field("upcase", "WK_FLAG"), Strings{"N"});
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The save's own rules across fields, each with its page and field.
TEST_F(LocalFieldFormTest, TheSaveChecksTheFieldsAgainstEachOther) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Type("WK_RULES")
      .Tab()
      .Do("numeric with alpha storage", [&] {
        Form().bas__data_type.SetText("N");
        Form().bas__storage_type.SetText("A");
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Datatype 'N' requires Store Type 'I' (Integer) or 'F' (Floating).")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__storage_type);
        EXPECT_EQ(State().FormMode, "INSERT");
      })
      .Do("integer of 3", [&] {
        Form().bas__storage_type.SetText("I");
        Form().bas__char_stored.SetText("3");
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Store Type 'I' requires storage characters '2' (Word), '4' (Longword) or '8' (Quadword).")
      .Do("combo box on a number", [&] {
        Form().bas__char_stored.SetText("4");
        Form().bas__lov_table_name.SetText("COLOURS");
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "ComboBox usage requires column datatype 'A'.")
      .Check([&] { EXPECT_EQ(Form().tab_attributes.SelectedIndex(), 3); })
      .Do("alpha with a combo box that does not exist", [&] {
        Form().bas__data_type.SetText("A");
        Form().bas__storage_type.SetText("A");
        Form().bas__lov_code.SetText("Y");
        Form().bas__validation.SetText(" ");
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Combo Box not found.")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__lov_table_name);
        EXPECT_TRUE(Field("column_name", "WK_RULES").empty());
      })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .Answer(vbYes, "Form: Maintain Local Workspace[ 1] [CUSTMAS].\n\nClose without saving your changes?");
  Start(user);
}

// The validations page keeps a list of values and a validation apart; the
// combo box finder hands its table back into the field, which then has the
// focus.
TEST_F(LocalFieldFormTest, TheValidationsPageTakesAComboBoxFromItsFinder) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("a list of values", [&] {
    OtherUser("INSERT INTO qvd_libdef_lov_table (lov_table_name, description) VALUES ('COLOURS', 'Car colours')");
  });
  Open(user, "DM_DETAILS/ /")
      .Type("WK_COLOUR")
      .Tab()
      .Do("Validations", [&] { Form().tab_attributes.UserSelect(3); })
      .Check([&] {
        LocalFieldForm& f = Form();
        EXPECT_TRUE(f.ext2_frame.Visible());
        EXPECT_FALSE(f.attr_frame.Visible());
        EXPECT_EQ(forms::ActiveControl(), &f.bas__lov_code);
        EXPECT_FALSE(f.Func(2).Enabled());
        EXPECT_TRUE(f.bas__validation.Enabled());
      })
      .Type("x")  // no code: swallowed
      .Do("select", [&] { Form().bas__lov_code.SetSelLength(1); })
      .Type("y")
      .Check([&] {
        EXPECT_EQ(Form().bas__lov_code.Text(), "Y");
        EXPECT_TRUE(Form().bas__lov_table_name.Enabled());
      })
      .Do("table name", Focus(&LocalFieldForm::bas__lov_table_name))
      .Do("...", [&] { Form().Func(2).UserClick(); })
      .Check([&] {
        find::FindWindow& w = *find::Finder("lotfi")->window;
        int row = 0;
        for (int r = 1; r < w.grd_stab.Rows(); ++r)
          if (w.grd_stab.TextMatrix(r, 1) == "COLOURS") row = r;
        ASSERT_GT(row, 0);
        w.grd_stab.SetRow(row);
        EXPECT_FALSE(Form().Enabled());
      })
      .Do("OK", [&] { find::Finder("lotfi")->window->com_return_value.UserClick(); })
      .Check([&] {
        LocalFieldForm& f = Form();
        EXPECT_TRUE(f.Enabled());
        EXPECT_EQ(f.bas__lov_table_name.Text(), "COLOURS");
        EXPECT_EQ(f.SR02_description.Text(), "Car colours");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__lov_table_name);
        EXPECT_FALSE(f.bas__validation.Enabled());
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Field("lov_code", "WK_COLOUR"), Strings{"Y"});
        EXPECT_EQ(Field("lov_table_name", "WK_COLOUR"), Strings{"COLOURS"});
        EXPECT_EQ(State().FormMode, "SHOW");
      })
      // A number has no list of values: its page clears the usage.
      .Enter()
      .Do("Attributes", [&] { Form().tab_attributes.UserSelect(1); })
      .Do("data type", Focus(&LocalFieldForm::bas__data_type))
      .Do("numeric", [&] {
        Form().bas__data_type.SetText("N");
        Form().bas__storage_type.SetText("F");
        Form().bas__char_stored.SetText("8");
      })
      .Do("comment", Focus(&LocalFieldForm::bas__comment_text))
      .Do("Validations", [&] { Form().tab_attributes.UserSelect(3); })
      .Check([&] {
        LocalFieldForm& f = Form();
        EXPECT_FALSE(f.bas__lov_code.Enabled());
        EXPECT_EQ(f.bas__lov_code.Text(), "N");
        EXPECT_EQ(f.bas__lov_table_name.Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__validation);
      })
      .Type("=1/=2")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Field("validation", "WK_COLOUR"), Strings{"=1/=2"});
        EXPECT_EQ(Field("lov_code", "WK_COLOUR"), Strings{"N"});
        EXPECT_EQ(Field("storage_type", "WK_COLOUR"), Strings{"F"});
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The enabled condition and the validation are checked as they stand: a
// leading blank is refused as the condition syntax refuses it, on the
// field's page; a text of blanks only is no condition and passes.
TEST_F(LocalFieldFormTest, AConditionIsCheckedAsItStandsAndABlankOneIsNone) {
  struct Case {
    const char* what;
    int page;           // the tab strip's index of the field's page
    const char* field;
    const char* next;   // the field of the same page that the user goes to
    const char* text;
    const char* message;  // "" passed
  };
  const Case cases[] = {
      {"enabled condition with a leading blank", 2, "bas__access_test", "bas__modify_code", " @X.Y=1",
       "Must begin with '@'."},
      {"enabled condition of blanks", 2, "bas__access_test", "bas__modify_code", "   ", ""},
      {"enabled condition", 2, "bas__access_test", "bas__modify_code", "@X.Y=1", ""},
      {"validation with a leading blank", 3, "bas__validation", "bas__error_message", " =A",
       "First character is wrong."},
      {"validation of one blank", 3, "bas__validation", "bas__error_message", " ", ""},
      {"validation", 3, "bas__validation", "bas__error_message", "=A/=B", ""},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /").Type("WK_COND").Tab().Check([&] { ASSERT_EQ(State().FormMode, "INSERT"); });
  for (const Case& c : cases) {
    auto before = std::make_shared<std::string>();
    user.Do(std::string("page of ") + c.what, [&] { Form().tab_attributes.UserSelect(c.page); })
        .Do(std::string("enter ") + c.what, [&, before] {
          auto* box = dynamic_cast<forms::TextBox*>(Form().Find(c.field));
          ASSERT_NE(box, nullptr);
          box->SetFocus();
          *before = box->Text();
          box->SetText(c.text);
        })
        .Do("leave", [&] { Form().Find(c.next)->SetFocus(); });
    if (*c.message) user.Answer(vbOK, c.message);
    user.Check([&, before] {
      SCOPED_TRACE(c.what);
      auto* box = dynamic_cast<forms::TextBox*>(Form().Find(c.field));
      const std::string column = std::string(c.field).substr(5);
      EXPECT_EQ(tlcma_ms_GetBufferValue("VALID", kFields, column, 0), *c.message ? "N" : "Y");
      EXPECT_EQ(Form().tab_attributes.SelectedIndex(), c.page);
      if (*c.message) {
        EXPECT_EQ(box->Text(), *before);
        EXPECT_EQ(forms::ActiveControl(), box);
      } else {
        EXPECT_EQ(box->Text(), c.text);
        EXPECT_EQ(forms::ActiveControl(), Form().Find(c.next));
      }
    });
  }
  user.Do("close", [&] { Form().com_close.UserClick(); })
      .Answer(vbYes, "Form: Maintain Local Workspace[ 1] [CUSTMAS].\n\nClose without saving your changes?");
  Start(user);
}

// The date is checked in the workstation's date order: with the day first,
// 31 December passes and 31 February does not.
TEST_F(LocalFieldFormTest, TheDateIsCheckedInTheWorkstationsOrder) {
  std::ofstream(platform::WindowsDirectory() / "WIN.INI") << "[intl]\r\niDate=1\r\n";
  const std::pair<const char*, const char*> cases[] = {
      {"311298", ""}, {"310298", "Invalid date"}, {"290200", ""}, {"290201", "Invalid date"}, {"31-12-", "Invalid date"}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /").Type("WK_DAY").Tab();
  auto last = std::make_shared<std::string>();
  user.Check([&, last] { *last = Form().bas__mod_date.Text(); });
  for (const auto& [text, message] : cases) {
    user.Do(std::string("date ") + text, [&, text = text] {
          Form().bas__mod_date.SetFocus();
          Form().bas__mod_date.SetText(text);
        })
        .Do("comment", Focus(&LocalFieldForm::bas__comment_text));
    if (*message) user.Answer(vbOK, message);
    user.Check([&, text = text, message = message, last] {
      SCOPED_TRACE(text);
      EXPECT_EQ(tlcma_ms_GetBufferValue("VALID", kFields, "mod_date", 0), *message ? "N" : "Y");
      if (!*message) *last = text;
      EXPECT_EQ(Form().bas__mod_date.Text(), *last);
    });
  }
  user.Do("close", [&] { Form().com_close.UserClick(); })
      .Answer(vbYes, "Form: Maintain Local Workspace[ 1] [CUSTMAS].\n\nClose without saving your changes?");
  Start(user);
}

// A new field's defaults go into DATA, each marked valid, and show; the
// date of change is today in the workstation's order (year first without
// one of the three orders), the latest update today year first; the
// columns without a default stay as they were.
TEST_F(LocalFieldFormTest, ANewFieldsDefaultsAreValidAndDatedInTheWorkstationsOrder) {
  std::tm day{};
  day.tm_year = 99, day.tm_mon = 2, day.tm_mday = 14, day.tm_hour = 12, day.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&day));
  struct Row {
    const char* ini;
    const char* mod_date;
  };
  const Row rows[] = {{"[intl]\r\niDate=1\r\n", "140399"}, {"[intl]\r\niDate=0\r\n", "031499"},
                      {"[intl]\r\niDate=2\r\n", "990314"}, {"[intl]\r\niDate=7\r\n", "990314"},
                      {"", "990314"}};
  const std::pair<const char*, const char*> defaults[] = {
      {"data_type", "A"},       {"char_input", "1"},      {"decimals", "0"},      {"neg_pos", "P"},
      {"storage_type", "A"},    {"char_stored", "1"},     {"start_pos", "999"},   {"key_part_1", "0"},
      {"key_part_9", "0"},      {"outside_casckey", "Y"}, {"key_incr", "N"},      {"cop_def_value", "N"},
      {"echo_code", "Y"},       {"upcase", "0"},          {"justification", "L"}, {"extra_test", "N"},
      {"modify_code", "-1"},    {"foreign_key_ref", "N"}, {"existing_record", "N"}, {"lov_code", "N"},
      {"view_dbkey_ind", "1"},  {"latest_update", "990314"}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /");
  for (const Row& r : rows) {
    user.Do(std::string("defaults with ") + r.mod_date, [&, r] {
          std::ofstream(platform::WindowsDirectory() / "WIN.INI") << r.ini;
          for (const auto& [column, value] : defaults) {
            tlcma_ms_SetBufferValue("DATA", kFields, column, 0, "X");
            tlcma_ms_SetBufferValue("VALID", kFields, column, 0, "N");
          }
          tlcma_ms_SetBufferValue("VALID", kFields, "mod_date", 0, "N");
          tlcma_ms_SetBufferValue("DATA", kFields, "comment_text", 0, "Kept");
          tlcma_ms_SetBufferValue("VALID", kFields, "comment_text", 0, "N");
          user.clock().Set(when);
          Form().InitNewRecord();
        })
        .Check([&, r] {
          SCOPED_TRACE(r.mod_date);
          for (const auto& [column, value] : defaults) {
            EXPECT_EQ(tlcma_ms_GetBufferValue("DATA", kFields, column, 0), value) << column;
            EXPECT_EQ(tlcma_ms_GetBufferValue("VALID", kFields, column, 0), "Y") << column;
          }
          EXPECT_EQ(tlcma_ms_GetBufferValue("DATA", kFields, "mod_date", 0), r.mod_date);
          EXPECT_EQ(tlcma_ms_GetBufferValue("VALID", kFields, "mod_date", 0), "Y");
          EXPECT_EQ(tlcma_ms_GetBufferValue("DATA", kFields, "comment_text", 0), "Kept");
          EXPECT_EQ(tlcma_ms_GetBufferValue("VALID", kFields, "comment_text", 0), "N");
          EXPECT_EQ(Form().bas__mod_date.Text(), r.mod_date);
          EXPECT_EQ(Form().bas__data_type.Text(), "A");
          EXPECT_EQ(Form().bas__comment_text.Text(), "Kept");
          EXPECT_EQ(Form().bas__modify_code.Value(), 1);
        });
  }
  user.Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// With the combo-box usage "N" the combo-box table's look-up button, which
// the error message's focus enables, opens nothing: a box without icon or
// beep says why.
TEST_F(LocalFieldFormTest, TheComboBoxLookUpIsNotAvailableWithUsageN) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::size_t beeps = 0;
  Open(user, "DM_DETAILS/ /")
      .Type("WK_NOLIST")
      .Tab()
      .Do("Validations", [&] { Form().tab_attributes.UserSelect(3); })
      .Do("error message", Focus(&LocalFieldForm::bas__error_message))
      .Check([&] {
        EXPECT_EQ(Form().bas__lov_code.Text(), "N");
        ASSERT_TRUE(Form().Func(2).Enabled());
        beeps = forms::GetJournal().Texts(forms::JournalKind::Beep).size();
      })
      .Do("...", [&] { Form().Func(2).UserClick(); })
      .Answer(vbOK, "Not available when Usage is 'N'.")
      .Check([&] {
        const auto& boxes = forms::GetJournal().boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().buttons, forms::vbOKOnly);
        EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Beep).size(), beeps);
        find::FinderModule* lists = find::Finder("lotfi");
        EXPECT_FALSE(lists->window && lists->window->Loaded());
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A refused field whose page is shown stays on it: the page's own setting
// of the combo-box fields and the validation does not run again on what
// the refused text left in the buffer.
TEST_F(LocalFieldFormTest, ARefusalOnTheShownPageLeavesThePageAsItIs) {
  struct Case {
    const char *what, *field, *text, *message;
  };
  const Case cases[] = {
      {"a wrong validation", "bas__validation", "A=", "First character is wrong."},
      {"a usage pasted in", "bas__lov_code", "YES", "Yes (Y), No (N) or Option Buttons (O)."},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /").Type("WK_PAGE").Tab();
  for (const Case& c : cases) {
    user.Do("Validations", [&] { Form().tab_attributes.UserSelect(3); })
        .Do(std::string("enter ") + c.what, [&] {
          forms::Control* field = Form().Find(c.field);
          field->SetFocus();
          if (auto* box = dynamic_cast<forms::TextBox*>(field)) box->SetText(c.text);
          if (auto* combo = dynamic_cast<forms::ComboBox*>(field)) combo->SetText(c.text);
        })
        .Do("error message", Focus(&LocalFieldForm::bas__error_message))
        .Answer(vbOK, c.message)
        .Check([&] {
          SCOPED_TRACE(c.what);
          LocalFieldForm& f = Form();
          EXPECT_EQ(f.tab_attributes.SelectedIndex(), 3);
          EXPECT_EQ(forms::ActiveControl(), f.Find(c.field));
          // Usage "N" and no validation: both stay open to input.
          EXPECT_EQ(f.bas__lov_code.Text(), "N");
          EXPECT_TRUE(f.bas__lov_code.Enabled());
          EXPECT_TRUE(f.bas__validation.Enabled());
          EXPECT_EQ(platform::Trim(f.bas__validation.Text()), "");
        })
        .Do("error message", Focus(&LocalFieldForm::bas__error_message));
  }
  user.Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A look-up button whose find window has closed runs the window's whole
// activation, cancelled or not: its design module is the current one again
// and the main window shows it.
TEST_F(LocalFieldFormTest, AFindWindowThatClosedLeavesTheWindowsModuleCurrent) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto shown_module = [&] {
    auto* panel = dynamic_cast<forms::Panel3D*>(frame->Find("curr_module"));
    return panel ? panel->Caption : std::string("(no panel)");
  };
  Open(user, "DM_DETAILS/ /")
      .Type("WK_MOD")
      .Tab()
      .Check([&] { ASSERT_EQ(forms::ActiveControl(), &Form().bas__domain_name); })
      .Do("...", [&] { Form().Func(1).UserClick(); })
      .Do("another module made current meanwhile", [&] {
        appservices::gVsCurrModule = "CUSTLST";
        appservices::WOLK_SetToolbarImages();
        ASSERT_EQ(shown_module(), " custlst");
      })
      .Escape()
      .Check([&] {
        EXPECT_EQ(appservices::gVsFindClosed, "N");
        EXPECT_EQ(appservices::gVsCurrModule, "CUSTMAS");
        EXPECT_EQ(shown_module(), " custmas");
        EXPECT_EQ(Form().bas__domain_name.Text(), "");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A reserved word as the name is a warning only; the reserved words can be
// looked at from the key field and change nothing.
TEST_F(LocalFieldFormTest, WarnsOfAReservedWordAndShowsTheReservedWords) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Do("Reserved Words", [&] { Form().Func(3).UserClick(); })
      .Check([&] {
        find::FindWindow& w = *find::Finder("rswfi")->window;
        EXPECT_EQ(w.grd_stab.TextMatrix(1, 1), "ALTER");
      })
      .Escape()
      .Check([&] {
        EXPECT_EQ(Form().bas__column_name.Text(), "");
        EXPECT_EQ(State().FormMode, "SHOW");
      })
      .Do("key", Focus(&LocalFieldForm::bas__column_name))
      .Type("alter")
      .Tab()
      .Answer(vbOK, "Avoid Reserved Word as Column Name.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(tlcma_ms_GetBufferValue("VALID", kFields, "column_name", 0), "Y");
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] { EXPECT_EQ(Field("column_name", "ALTER"), Strings{"ALTER"}); })
      // An empty name is refused and the earlier one comes back.
      .Do("key", Enter(&LocalFieldForm::bas__column_name))
      .Do("empty", [&] { Form().bas__column_name.SetText("  "); })
      .Tab()
      .Answer(vbOK, "Column Name is Mandatory.")
      .Check([&] {
        EXPECT_EQ(Form().bas__column_name.Text(), "ALTER");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__column_name);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A button press that skips the check of the field being left skips that
// one check only: the key field that the browse then focuses is checked.
TEST_F(LocalFieldFormTest, ABrowseButtonSkipsOnlyTheCheckOfTheFieldItLeaves) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Type("WK_A")
      .Tab()
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Enter()
      .Do("comment", Focus(&LocalFieldForm::bas__comment_text))
      .Do("first", [&] { Form().com_first.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__column_name);
      })
      .Do("empty the name", [&] { Form().bas__column_name.SetText(""); })
      .Tab()
      .Answer(vbOK, "Column Name is Mandatory.")
      .Check([&] {
        EXPECT_EQ(Form().bas__column_name.Text(), "WK_A");
        EXPECT_EQ(State().FormMode, "SHOW");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The main window's Attributes, Save, Undo and Delete commands follow the
// area and mode of the active instance; an instance in neither area leaves
// them as the activation set them, and without main-window menus the
// commands stay untouched while the form's own buttons still follow.
TEST_F(LocalFieldFormTest, TheMainWindowsRecordCommandsFollowTheArea) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  using Commands = std::vector<bool>;
  auto commands = [&] {
    Commands on;
    for (const char* name : {"edit_com_attributes", "file_com_save", "edit_com_undo", "file_com_delete"})
      on.push_back(frame->M(name).Enabled());
    return on;
  };
  const Commands key{true, false, false, true}, insert{false, true, true, false}, update{false, true, true, true};
  Open(user, "DM_DETAILS/ /")
      .Check([&] { EXPECT_EQ(commands(), key); })
      .Type("WK_A")
      .Tab()
      .Check([&] { EXPECT_EQ(commands(), insert); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] { EXPECT_EQ(commands(), key); })
      .Enter()
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(commands(), update);
      })
      .Do("undo and back to the key", [&] { Form().com_undo.UserClick(); })
      .Do("key", Focus(&LocalFieldForm::bas__column_name))
      .Check([&] { EXPECT_EQ(commands(), key); });
  Open(user, "DM_DETAILS/ /")
      .Type("WK_B")
      .Do("first instance in no area", [&] { tlcma_ms().State(0).FocusArea = ""; })
      .Do("activate the first", [&] { forms::ActivateForm(Form(0)); })
      .Check([&] { EXPECT_EQ(commands(), (Commands{true, true, true, true})); })
      .Do("first instance back in the key area", [&] { tlcma_ms().State(0).FocusArea = "KEY"; })
      .Do("no main-window menus", [&] { appservices::gVsMdiMenus = "N"; })
      .Do("activate the second", [&] { forms::ActivateForm(Form(1)); })
      .Check([&] { EXPECT_EQ(commands(), (Commands{false, false, false, false})); })
      .Tab()
      .Check([&] {
        EXPECT_EQ(State(1).FocusArea, "FLD");
        EXPECT_EQ(commands(), (Commands{false, false, false, false}));
      })
      .Do("first", [&] { Form(1).com_first.UserClick(); })
      .Check([&] {
        LocalFieldForm& f = Form(1);
        EXPECT_EQ(State(1).FocusArea, "KEY");
        EXPECT_TRUE(f.com_attributes.Enabled());
        EXPECT_TRUE(f.com_delete.Enabled());
        EXPECT_FALSE(f.com_save.Enabled());
        EXPECT_FALSE(f.com_undo.Enabled());
        EXPECT_EQ(commands(), (Commands{false, false, false, false}));
      })
      .Do("main-window menus", [&] { appservices::gVsMdiMenus = "Y"; })
      .Do("close", [&] { Form(1).com_close.UserClick(); })
      .Do("close", [&] { Form(0).com_close.UserClick(); });
  Start(user);
  appservices::gVsMdiMenus = "Y";
}

// Moving between the areas puts the instance's status text into the status
// bar without resetting it (a tool tip's colour stays), and the key area
// shows the extension buttons disabled.
TEST_F(LocalFieldFormTest, TheAreasSetTheStatusTextAloneAndTheKeyAreaDisablesTheExtensionButtons) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  constexpr long kTipColour = 0x80FFFF;
  auto info = [&] { return dynamic_cast<forms::Panel3D*>(frame->Find("status_bar_info")); };
  auto tinted = [&] { return static_cast<long>(info()->BackColor) == kTipColour; };
  auto tint = [&] { info()->BackColor = static_cast<forms::Color>(kTipColour); };
  auto extensions = [&](bool enabled) {
    for (int i = 1; i <= 3; ++i) {
      forms::Control* button = Form().Find("com_ext_" + std::to_string(i));
      ASSERT_NE(button, nullptr) << i;
      EXPECT_EQ(button->Enabled(), enabled) << i;
      EXPECT_TRUE(button->Visible()) << i;
    }
  };
  Open(user, "DM_DETAILS/ /")
      .Check([&] { extensions(false); })
      .Type("WK_A")
      .Do("a tool tip's colour", tint)
      .Tab()
      .Check([&] {
        EXPECT_EQ(design::StatusBarInfo(), "  Edit record attributes (Insert mode)");
        EXPECT_TRUE(tinted());
        extensions(true);
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(design::StatusBarInfo(),
                  "  Enter a Id or browse with First/Prev/Next/Last, then press TAB to edit the record");
        EXPECT_TRUE(tinted());
        extensions(false);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A browse refused at the leave question leaves the attribute area as the
// user left it: the format fields do not yet follow a data type typed but
// not left.
TEST_F(LocalFieldFormTest, ARefusedBrowseLeavesTheFormatFieldsAlone) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Type("WK_A")
      .Tab()
      .Do("data type", Focus(&LocalFieldForm::bas__data_type))
      .Do("select", [&] { Form().bas__data_type.SetSelLength(1); })
      .Type("n")
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Answer(vbNo, "Do you want to leave Attributes without saving current record?")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(Form().bas__data_type.Text(), "N");
        EXPECT_TRUE(Form().bas__upcase.Enabled());
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__data_type);
      })
      .Do("first", [&] { Form().com_first.UserClick(); })
      .Answer(vbYes, "Do you want to leave Attributes without saving current record?")
      .Answer(vbOK, "No more records.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_FALSE(Form().bas__upcase.Enabled());
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A field that a form of a design module shows may not be deleted.
TEST_F(LocalFieldFormTest, RefusesToDeleteAFieldInUse) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Type("WK_USED")
      .Tab()
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Do("used on a panel", [&] {
        OtherUser("INSERT INTO qvd_screen_fldpan (module_name, panel_name, table_name, column_name) VALUES "
                  "('CUSTLST', 'P1', 'TLOC_CUSTMAS', 'WK_USED')");
      })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Answer(vbOK, "Deletion of workspace field WK_USED is not allowed.\n\nUsed in form, module CUSTLST.")
      .Check([&] { EXPECT_EQ(Field("column_name", "WK_USED"), Strings{"WK_USED"}); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// Each opening takes the lowest free slot, growing the slots by one when
// none is free; after the last window has closed the slots start anew.
TEST_F(LocalFieldFormTest, EachOpeningTakesTheLowestFreeSlot) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto in_use = [this] {
    std::string flags;
    for (const auto& s : tlcma_ms().mVtFormState) flags += s.InUse ? "1" : "0";
    return flags;
  };
  // Each window holds a name, so that leaving its key field passes the check.
  Open(user, "DM_DETAILS/ /").Type("WK_1");
  Open(user, "DM_DETAILS/ /").Type("WK_2");
  Open(user, "DM_DETAILS/ /")
      .Type("WK_3")
      .Check([&] { EXPECT_EQ(in_use(), "111"); })
      .Do("close the first", [&] { Form(0).com_close.UserClick(); })
      .Check([&] { EXPECT_EQ(in_use(), "011"); });
  Open(user, "DM_DETAILS/ /")
      .Type("WK_4")
      .Check([&] {
        EXPECT_EQ(in_use(), "111");
        EXPECT_EQ(Form(0).Tag, "0");
        EXPECT_EQ(Form(0).Caption, "Maintain Local Workspace[ 1] [CUSTMAS]");
      });
  Open(user, "DM_DETAILS/ /")
      .Type("WK_5")
      .Check([&] { EXPECT_EQ(in_use(), "1111"); })
      .Do("close all", [&] {
        for (int n = 3; n >= 0; --n) Form(n).com_close.UserClick();
      })
      .Check([&] { EXPECT_EQ(in_use(), "0000"); });
  Open(user, "DM_DETAILS/ /")
      .Check([&] { EXPECT_EQ(in_use(), "1"); })
      .Do("close", [&] { Form(0).com_close.UserClick(); });
  Start(user);
}

// A key field empties the look-up table of the attribute field left, also
// when the user stays in the attribute area; the entry flag of an
// attribute field's focus is "N" after every entry.
TEST_F(LocalFieldFormTest, TheKeyFieldsEmptyTheLookUpTable) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Type("WK_LOOK")
      .Tab()
      .Check([&] {
        EXPECT_EQ(State().LookupTable, "qvd_libdef_gl_fields");
        EXPECT_EQ(gVsKeepAttrFocus, "N");
      })
      .Do("back to the key, nothing changed", Focus(&LocalFieldForm::bas__column_name))
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(State().LookupTable, "");
      })
      .Do("into a field of the attributes", Focus(&LocalFieldForm::bas__domain_name))
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__domain_name);
        EXPECT_EQ(gVsKeepAttrFocus, "N");
        EXPECT_EQ(State().LookupTable, "qvd_libdef_gl_fields");
      })
      .Type("TOGGLE")
      .Do("to the key with a change", Focus(&LocalFieldForm::bas__column_name))
      .Answer(vbNo, "Do you want to leave Attributes without saving current record?")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(State().LookupTable, "");
      })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .Answer(vbYes, "Form: Maintain Local Workspace[ 1] [CUSTMAS].\n\nClose without saving your changes?");
  Start(user);
}

// Each attribute field, as it gets the focus, makes itself the current
// field with its label, help, function flags and look-up table, marks the
// fields checked on leaving and drops a waiting command.
TEST_F(LocalFieldFormTest, EachAttributeFieldPublishesItsRowOfTheFocusTable) {
  struct Row {
    std::function<forms::Control&()> field;
    int page;
    const char* label;
    const char* line1;
    const char* flags;
    const char* lookup;
    bool checked;
    const char* chosen_after = nullptr;  // a value chosen in the field afterwards
  };
  auto at = [this](auto LocalFieldForm::*member) {
    return std::function<forms::Control&()>([this, member]() -> forms::Control& { return Form().*member; });
  };
  const Row rows[] = {
      {at(&LocalFieldForm::bas__domain_name), 1, "Domain",
       "Domain name of a connected domain. Domain is not required.", "YNYNNNNN", "qvd_libdef_gl_fields", true},
      {at(&LocalFieldForm::bas__comment_text), 1, "Comment", "Brief description.", "YNYNNNNN", "", false},
      {at(&LocalFieldForm::bas__mod_date), 1, "Date", "Latest date when the workspace field definition was modified.",
       "YNYNNNNN", "", true},
      {at(&LocalFieldForm::bas__screen_label), 1, "Default Screen Label",
       "Default screen label. Used when creating forms.", "YNYNNNNN", "", false},
      {at(&LocalFieldForm::bas__char_input), 1, "Data Input/Output, Char", "Number of characters on forms.",
       "YNYNNNNN", "", true},
      {at(&LocalFieldForm::bas__justification), 1, "Data Input/Output, Justification",
       "Justification. L = left, R = right.", "YNYNNNNN", "", true},
      {at(&LocalFieldForm::bas__data_type), 1, "Data Input/Output, Datatype",
       "Data Type. A = alphanumeric, N = numeric, D = date.", "YNYNNNNN", "", true},
      {at(&LocalFieldForm::bas__upcase), 1, "Data Input/Output, Uppercase",
       "Checked = the field value will be uppercased.", "YNYNNNNN", "", true},
      {at(&LocalFieldForm::bas__char_stored), 1, "Data Storage, Char", "Number of characters to be stored.",
       "YNYNNNNN", "", true},
      {at(&LocalFieldForm::bas__storage_type), 1, "Data Storage, Store Type",
       "Storage type. A = Alpha, I = Integer, F = Floating,", "YNYNNNNN", "", true},
      // Checked on leaving, so commands wait for it.
      {at(&LocalFieldForm::bas__access_test), 2, "Enabled condition",
       "Condition to reach inputfield (space = no restrictions).", "NNNNNNNN", "", true},
      {at(&LocalFieldForm::bas__modify_code), 2, "Changeable",
       "Whether the column is modifiable during update operation.", "NNNNNNNN", "", false},
      {at(&LocalFieldForm::bas__validation), 3, "Validation",
       "Whether validation should be done after entering a value to", "NNNNNNNN", "", true},
      // The combo box table's name takes input once the usage is "Y".
      {at(&LocalFieldForm::bas__lov_code), 3, "ComboBox Usage", "N = no, ComboBox not used.", "NNNNNNNN", "", true,
       "Y"},
      {at(&LocalFieldForm::bas__error_message), 3, "Error Message",
       "Error message to be displayed, if input value not correct.", "NYNNNNNN", "", false},
      {at(&LocalFieldForm::bas__lov_table_name), 3, "Combo Box Name", "Name of the Combo Box.", "NYNNNNNN",
       "qvd_libdef_lov_table", true},
      {at(&LocalFieldForm::bas__handbook_text_1), 4, "Field Level Help, Line 1", "Online help text, line 1.",
       "NNNNNNNN", "", false},
      {at(&LocalFieldForm::bas__handbook_text_7), 4, "Field Level Help, Line 7", "Online help text, line 7.",
       "NNNNNNNN", "", false},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /").Type("WK_ROWS").Tab();
  for (const Row& row : rows) {
    user.Do("a command waits", [] { appservices::gVsPendingCommand = "com_save"; })
        .Do("page", [this, &row] { Form().tab_attributes.UserSelect(row.page); })
        .Do("focus", [&row] { row.field().SetFocus(); })
        .Check([this, &row] {
          forms::Control& field = row.field();
          SCOPED_TRACE(field.name());
          EXPECT_EQ(forms::ActiveControl(), &field);
          EXPECT_EQ(appservices::gVsCurrField, "tlcma_mf_" + field.name() + " 0");
          EXPECT_EQ(appservices::gVsHelpLabel, row.label);
          EXPECT_EQ(appservices::gVsHelpText1, row.line1);
          std::string flags;
          for (int i = 1; i <= 8; ++i) flags += appservices::FuncEnabled(i);
          EXPECT_EQ(flags, row.flags);
          for (int i = 1; i <= 3; ++i) EXPECT_EQ(Form().Func(i).Enabled(), row.flags[i - 1] == 'Y') << i;
          EXPECT_EQ(State().LookupTable, row.lookup);
          EXPECT_EQ(appservices::gVsFieldCheck, row.checked ? "Y" : "N");
          EXPECT_EQ(appservices::gVsPendingCommand, "");
          EXPECT_EQ(appservices::gVoFocusField, &field);
          EXPECT_EQ(State().FormMode, "INSERT");
        });
    if (row.chosen_after)
      user.Do("choose", [this, &row] { Form().bas__lov_code.SetText(row.chosen_after); });
  }
  user.Do("close", [this] { Form().com_close.UserClick(); })
      .Answer(vbYes, "Form: Maintain Local Workspace[ 1] [CUSTMAS].\n\nClose without saving your changes?");
  Start(user);
}

// A where-used check that the middleware answers without running it (the
// status still the read's success) does not allow the delete.
TEST_F(LocalFieldFormTest, ACheckThatDidNotRunAllowsNoDelete) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Type("WK_KEPT")
      .Tab()
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Do("back into the name", Enter(&LocalFieldForm::bas__column_name))
      .Type("WK_KEPT")
      .Tab()
      .Check([&] { EXPECT_EQ(State().FormMode, "UPDATE"); })
      .Do("delete through a middleware that runs nothing", [&] {
        appservices::gVsMiddleware = "OTHER";
        Form().com_delete.UserClick();
      })
      .Answer(vbYes, "Delete record?")
      .Answer(vbOK, "Deletion of workspace field WK_KEPT is not allowed.\n\n")
      .Check([&] {
        appservices::gVsMiddleware = "ODBC";
        EXPECT_EQ(Field("column_name", "WK_KEPT"), Strings{"WK_KEPT"});
        EXPECT_EQ(State().FormMode, "UPDATE");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

// "EDIT_TLOC" opens the chosen field in its attributes; the date shows in
// the workstation's order and is stored year first.
TEST_F(LocalFieldFormTest, OpensAChosenFieldWithItsDateInTheWorkstationsOrder) {
  std::ofstream(platform::WindowsDirectory() / "WIN.INI") << "[intl]\r\niDate=1\r\n";
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("a stored field", [&] {
    OtherUser(
        "INSERT INTO qvd_libdef_fields (table_name, column_name, comment_text, mod_date, data_type, char_input, "
        "decimals, neg_pos, storage_type, char_stored, upcase, modify_code, lov_code, justification, validation, "
        "latest_update) VALUES ('TLOC_CUSTMAS', 'WK_DAY', 'Day', '991231', 'A', 2, 0, 'P', 'A', 2, 'N', 'N', '', "
        "'L', ' ', '1997-03-15 10:20:30')");
  });
  Open(user, "DM_DETAILS/wk_day/")
      .Check([&] {
        LocalFieldForm& f = Form();
        EXPECT_EQ(f.bas__column_name.Text(), "WK_DAY");
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(f.bas__mod_date.Text(), "311299");
        EXPECT_EQ(f.bas__lov_code.Text(), "N");
        EXPECT_EQ(tlcma_ms_GetBufferValue("SAVE", kFields, "lov_code", 0), "N");
        EXPECT_EQ(tlcma_ms_GetBufferValue("DATA", kFields, "latest_update", 0), "1997-03-15");
        EXPECT_EQ(f.bas__modify_code.Value(), 0);
      })
      .Do("date", Enter(&LocalFieldForm::bas__mod_date))
      .Type("010200")
      .Do("comment", Focus(&LocalFieldForm::bas__comment_text))
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Field("mod_date", "WK_DAY"), Strings{"000201"});
        EXPECT_EQ(Field("modify_code", "WK_DAY"), Strings{"N"});
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// Each attribute field sets the instance's look-up table, the fields
// without one empty it; the enabled condition, though checked when it is
// left, does not make menu commands wait for its check.
TEST_F(LocalFieldFormTest, EachFieldSetsItsLookUpTableAndOnlyTheMarkedFieldsMakeCommandsWait) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Type("WK_A")
      .Tab()
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__domain_name);
        EXPECT_EQ(State().LookupTable, "qvd_libdef_gl_fields");
        EXPECT_EQ(appservices::gVsFieldCheck, "Y");
      })
      .Do("comment", Focus(&LocalFieldForm::bas__comment_text))
      .Check([&] {
        EXPECT_EQ(State().LookupTable, "");
        EXPECT_EQ(appservices::gVsFieldCheck, "N");
      })
      // The enabled condition is checked on leaving, so commands wait for
      // it (a save would else store a condition that the check refuses).
      .Do("page 2", [&] { Form().tab_attributes.UserSelect(2); })
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__access_test);
        EXPECT_EQ(appservices::gVsFieldCheck, "Y");
      })
      // A command waits only for the fields that are checked on leaving.
      .Do("changeable", Focus(&LocalFieldForm::bas__modify_code))
      .Check([&] {
        EXPECT_EQ(State().LookupTable, "");
        EXPECT_EQ(appservices::gVsFieldCheck, "N");
      })
      .Do("page 3", [&] { Form().tab_attributes.UserSelect(3); })
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__lov_code);
        EXPECT_EQ(appservices::gVsFieldCheck, "Y");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// An attribute field entered from the key area keeps the focus, in a new
// field as in a stored one; the other ways into the attributes open them on
// their first page with the focus on the domain. The current field names
// the instance after a blank.
TEST_F(LocalFieldFormTest, AnAttributeFieldEnteredFromTheKeyAreaKeepsTheFocus) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  struct Entered {
    std::string mode;
    int page;
    forms::Control* focus;
    std::string current;
  };
  auto entered = [&]() -> Entered {
    return {State().FormMode, Form().tab_attributes.SelectedIndex(), forms::ActiveControl(),
            appservices::gVsCurrField};
  };
  auto expect = [&](const std::string& mode, int page, forms::Control& focus, const std::string& current) {
    const Entered now = entered();
    EXPECT_EQ(now.mode, mode);
    EXPECT_EQ(now.page, page);
    EXPECT_EQ(now.focus, &focus) << (now.focus ? now.focus->name() : "none");
    EXPECT_EQ(now.current, current);
  };
  Open(user, "DM_DETAILS/ /")
      .Check([&] { EXPECT_EQ(appservices::gVsCurrField, "tlcma_mf_bas__column_name 0"); })
      .Type("WK_A")
      .Do("comment of a new field", Focus(&LocalFieldForm::bas__comment_text))
      .Check([&] { expect("INSERT", 1, Form().bas__comment_text, "tlcma_mf_bas__comment_text 0"); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Do("help lines page in the key area", [&] { Form().tab_attributes.UserSelect(4); })
      .Do("attributes by the default button", [&] { Form().com_default.UserClick(); })
      .Check([&] {
        expect("UPDATE", 1, Form().bas__domain_name, "tlcma_mf_bas__domain_name 0");
        EXPECT_TRUE(Form().attr_frame.Visible());
        EXPECT_FALSE(Form().ext3_frame.Visible());
      })
      .Do("key", Focus(&LocalFieldForm::bas__column_name))
      .Do("help lines page in the key area", [&] { Form().tab_attributes.UserSelect(4); })
      .Do("help line 5 of the stored field", Focus(&LocalFieldForm::bas__handbook_text_5))
      .Check([&] {
        expect("UPDATE", 4, Form().bas__handbook_text_5, "tlcma_mf_bas__handbook_text_5 0");
        EXPECT_EQ(appservices::gVsHelpLabel, "Field Level Help, Line 5");
      });
  Open(user, "DM_DETAILS/ /")
      .Check([&] {
        EXPECT_EQ(appservices::gVsCurrField, "tlcma_mf_bas__column_name 1");
        // The first window stands where the layout puts it, the second one
        // title bar and border further down and to the right.
        LocalFieldForm& first = Form(0);
        LocalFieldForm& second = Form(1);
        EXPECT_EQ(first.Left, 60);
        EXPECT_EQ(first.Top, 300);
        EXPECT_EQ(second.Caption, "Maintain Local Workspace[ 2] [CUSTMAS]");
        const auto step = static_cast<forms::Twips>(std::lround(
            static_cast<double>(second.Height - second.ScaleHeight()) - (second.Width - second.ScaleWidth()) / 2.0));
        EXPECT_GT(step, 0);
        EXPECT_EQ(second.Left, 60 + step);
        EXPECT_EQ(second.Top, 300 + step);
      })
      .Do("close", [&] { Form(1).com_close.UserClick(); })
      .Do("close", [&] { Form(0).com_close.UserClick(); });
  Start(user);
}

// Every field check leaves the skip flag set unless a field took the focus
// meanwhile: a field left before another field got the focus is not checked;
// so does a later activation of the window.
TEST_F(LocalFieldFormTest, FieldChecksLeaveTheSkipFlagSet) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto skip = [](const std::string& expected) {
    return [expected] { EXPECT_EQ(appservices::gVsSkipFieldCheck, expected); };
  };
  Open(user, "DM_DETAILS/ /")
      .Type("WK_A")
      .Tab()
      .Check(skip("N"))
      .Do("domain left for its look-up button", [&] { Form().Func(1).SetFocus(); })
      .Check(skip("Y"))
      .Do("comment", Focus(&LocalFieldForm::bas__comment_text))
      .Check(skip("N"))
      // A later activation skips the check of the field that kept the focus.
      .Do("activated again", [&] { Form().Activate.Invoke(); })
      .Check(skip("Y"))
      .Do("input characters", Enter(&LocalFieldForm::bas__char_input))
      .Type("0")
      .Do("left for the look-up button", [&] { Form().Func(1).SetFocus(); })
      .Answer(vbOK, "Enter number of input characters.")
      .Check([&] {
        // The refused field has the focus back and is checked again.
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__char_input);
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "N");
      });
  user.Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A saved field marks its design module for generation: a candidate, and a
// request in the manager's generation tree named by the module's short name.
TEST_F(LocalFieldFormTest, ASaveRequestsTheModulesGenerationByItsShortName) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::string short_name;
  user.Do("the module's short name", [&] {
    const Strings names = Query("SELECT pc_shortname FROM qvd_screen_general WHERE module_name = 'CUSTMAS'");
    ASSERT_EQ(names.size(), 1u);
    short_name = platform::ToUpperAscii(platform::Trim(names[0]));
    ASSERT_FALSE(short_name.empty());
    project_manager::design_tviews().tree_generate.Add("Code Generation Request", "Code Generation");
  });
  Open(user, "DM_DETAILS/ /")
      .Type("WK_GEN")
      .Tab()
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(appservices::GenerationCandidates(), Strings{"CUSTMAS"});
        forms::TreeView& tree = project_manager::design_tviews().tree_generate;
        forms::Node* request = tree.Find(short_name);
        ASSERT_NE(request, nullptr) << short_name;
        ASSERT_NE(request->Parent(), nullptr);
        EXPECT_EQ(request->Parent()->Key(), "Code Generation Request");
        EXPECT_EQ(request->Text, short_name);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The record popup of the form: in the key area Attributes but neither Save
// nor Undo; in the attributes of a new field Save and Undo but not Delete,
// the extension entries ready under their captions yet never shown, and the
// look-up entries of the focused field's enabled buttons.
TEST_F(LocalFieldFormTest, ThePopupMenuFollowsTheAreaAndTheFocusedField) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto on = [&](const char* name) { return frame->M(name).Enabled(); };
  auto shown = [&](const char* name) { return frame->M(name).Visible(); };
  Open(user, "DM_DETAILS/ /")
      .Type("WK_POP")
      .Do("right press on the key frame", [&] { Form().key_frame.MouseDown.Invoke(forms::vbRightButton, 0, 0, 0); })
      .ChoosePopup("nothing in the key area",
                   [&](forms::MenuItem&) -> forms::MenuItem* {
                     EXPECT_TRUE(on("mtab_popup_com_attributes"));
                     EXPECT_FALSE(on("mtab_popup_com_save"));
                     EXPECT_FALSE(on("mtab_popup_com_undo"));
                     EXPECT_TRUE(on("mtab_popup_com_delete"));
                     EXPECT_TRUE(shown("mtab_popup_com_func_3"));
                     EXPECT_EQ(frame->M("mtab_popup_com_func_3").Caption, "Find Res.Words");
                     EXPECT_FALSE(shown("mtab_popup_com_func_1"));
                     return nullptr;
                   })
      .Do("key", Focus(&LocalFieldForm::bas__column_name))
      .Tab()
      .Do("right press on the data frame", [&] { Form().frameData.MouseDown.Invoke(forms::vbRightButton, 0, 0, 0); })
      .ChoosePopup("nothing in a new field",
                   [&](forms::MenuItem&) -> forms::MenuItem* {
                     EXPECT_EQ(State().FormMode, "INSERT");
                     EXPECT_FALSE(on("mtab_popup_com_attributes"));
                     EXPECT_TRUE(on("mtab_popup_com_save"));
                     EXPECT_TRUE(on("mtab_popup_com_undo"));
                     EXPECT_FALSE(on("mtab_popup_com_delete"));
                     const std::pair<const char*, const char*> extensions[] = {
                         {"mtab_popup_com_ext_1", "Input Conditions..."},
                         {"mtab_popup_com_ext_2", "Validations..."},
                         {"mtab_popup_com_ext_3", "Documentation..."}};
                     for (const auto& [name, caption] : extensions) {
                       EXPECT_TRUE(on(name)) << name;
                       EXPECT_FALSE(shown(name)) << name;
                       EXPECT_EQ(frame->M(name).Caption, caption) << name;
                     }
                     EXPECT_TRUE(shown("mtab_popup_com_func_1"));
                     EXPECT_EQ(frame->M("mtab_popup_com_func_1").Caption, "Find Domain");
                     EXPECT_TRUE(shown("mtab_popup_sep_5"));
                     return nullptr;
                   })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// Enter enters the attributes from the key area and saves from the
// attribute area; in any other area it does nothing.
TEST_F(LocalFieldFormTest, EnterActsInTheKeyAndTheAttributeAreaOnly) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Type("WK_ENTER")
      .Do("enter in the key area", [&] { Form().com_default.UserClick(); })
      .Check([&] { EXPECT_EQ(State().FormMode, "INSERT"); })
      .Do("comment", Focus(&LocalFieldForm::bas__comment_text))
      .Do("in no area", [&] { tlcma_ms().State(0).FocusArea = ""; })
      .Do("enter", [&] { Form().com_default.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_TRUE(Field("column_name", "WK_ENTER").empty());
      })
      .Do("back in the attributes", [&] { tlcma_ms().State(0).FocusArea = "FLD"; })
      .Do("enter", [&] { Form().com_default.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Field("column_name", "WK_ENTER"), Strings{"WK_ENTER"});
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A save asked for while the enabled condition has the focus, by Enter or by
// the main window's save command, waits for the condition's check: a
// condition that the check refuses is not stored and the field stays new
// on its page; a right one is stored.
TEST_F(LocalFieldFormTest, ASaveFromTheEnabledConditionWaitsForItsCheck) {
  struct Case {
    const char* way;
    const char* name;
  };
  const Case cases[] = {{"Enter", "WK_COND_E"}, {"the save command", "WK_COND_M"}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases) {
    // Enter is the key pressed in the field (the form's default button);
    // the command is the main window's.
    const bool enter = std::string(c.way) == "Enter";
    auto save = [&, enter](forms::ScriptedUser& u) -> forms::ScriptedUser& {
      if (enter) return u.Enter();
      return u.Do("save command", [&] { frame->M("file_com_save").UserClick(); });
    };
    Open(user, "DM_DETAILS/ /")
        .Type(c.name)
        .Tab()
        .Do("page of the enabled condition", [&] { Form().tab_attributes.UserSelect(2); })
        .Do("a wrong condition",
            [&] {
              ASSERT_EQ(forms::ActiveControl(), &Form().bas__access_test);
              Form().bas__access_test.SetText(" @X.Y=1");
            })
;
    save(user)
        .Answer(vbOK, "Must begin with '@'.")
        .Check([&, c] {
          SCOPED_TRACE(c.way);
          EXPECT_TRUE(Field("column_name", c.name).empty());
          EXPECT_EQ(State().FormMode, "INSERT");
          EXPECT_EQ(Form().tab_attributes.SelectedIndex(), 2);
          EXPECT_EQ(forms::ActiveControl(), &Form().bas__access_test);
          EXPECT_EQ(Form().bas__access_test.Text(), "");
          EXPECT_EQ(tlcma_ms_GetBufferValue("VALID", kFields, "access_test", 0), "N");
          EXPECT_EQ(appservices::gVsPendingCommand, "");
        })
        .Do("a right condition", [&] { Form().bas__access_test.SetText("@X.Y=1"); });
    save(user)
        .Check([&, c] {
          SCOPED_TRACE(c.way);
          EXPECT_EQ(Field("access_test", c.name), Strings{"@X.Y=1"});
          EXPECT_EQ(State().FormMode, "SHOW");
        })
        .Do("close", [&] { Form().com_close.UserClick(); });
  }
  Start(user);
}

// TakeScreen takes the fields of a window into its DATA buffer and nothing
// else.
TEST_F(LocalFieldFormTest, TakeScreenFillsTheBuffer) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Type("wk_take")
      .Tab()
      .Check([&] { ASSERT_EQ(State().FormMode, "INSERT"); })
      .Do("comment", Enter(&LocalFieldForm::bas__comment_text))
      .Type("taken")
      .Check([&] { EXPECT_NE(tlcma_ms_GetBufferValue("DATA", kFields, "comment_text", 0), "taken"); })
      .Do("take the screen", [&] { tlcma_ms_TakeScreen(0); })
      .Check([&] {
        EXPECT_EQ(tlcma_ms_GetBufferValue("DATA", kFields, "comment_text", 0), "taken");
        EXPECT_EQ(State().FormMode, "INSERT");
      })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .Answer(vbYes, "Form: Maintain Local Workspace[ 1] [CUSTMAS].\n\nClose without saving your changes?");
  Start(user);
}

// A window loaded other than through the support module opens a regular
// window in the first free slot and goes; it takes no slot itself and
// leaves the regular window's alone.
TEST_F(LocalFieldFormTest, AWindowLoadedWithoutTheSupportModuleOpensARegularOne) {
  std::unique_ptr<LocalFieldForm> stray;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("load a stray window", [&] {
        appservices::gVsCurrModule = "CUSTMAS";
        appservices::gVsCurrBuildBlock = "M_TAB";
        ASSERT_EQ(appservices::gVsOpeningForm, "N");
        stray = std::make_unique<LocalFieldForm>();
        stray->Show();
      })
      .Check([&] {
        EXPECT_FALSE(stray->Loaded());
        EXPECT_TRUE(stray->Tag.empty());
        ASSERT_EQ(tlcma_ms().mVoForms.size(), 1u);
        EXPECT_TRUE(State().InUse);
        EXPECT_EQ(State().CallerName, "");
        EXPECT_EQ(Form().Caption, "Maintain Local Workspace[ 1] [CUSTMAS]");
        EXPECT_TRUE(Form().Loaded());
        EXPECT_EQ(Form().Left, 60);
        EXPECT_EQ(Form().Top, 300);
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__column_name);
      })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .Check([&] { EXPECT_FALSE(State().InUse); });
  Start(user);
}

// No window stays maximised; a window opened from the manager may be
// minimised and is marked so until it is restored, one opened from another
// window may not. Closing from the key area never asks; from the attribute
// area after a change it asks, and No keeps the window: after the Close
// button with the focus back in its field, when the main window closes with
// the refusing window in front.
TEST_F(LocalFieldFormTest, TheWindowSizeRulesAndTheCloseQuestion) {
  const std::string question = "Form: Maintain Local Workspace[ 1] [CUSTMAS].\n\nClose without saving your changes?";
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Do("maximise", [&] { Form().SetWindowState(forms::vbMaximized); })
      .Check([&] { EXPECT_EQ(Form().WindowState(), forms::vbNormal); })
      .Do("minimise", [&] { Form().SetWindowState(forms::vbMinimized); })
      .Check([&] {
        EXPECT_EQ(Form().WindowState(), forms::vbMinimized);
        EXPECT_EQ(State().Minimised, 1);
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
      })
      .Do("restore", [&] { Form().SetWindowState(forms::vbNormal); })
      .Check([&] { EXPECT_EQ(State().Minimised, 0); })
      .Do("open from another window", [&] {
        tlcma_ms_OpenForm("msgms_mB", 0, "Maintain Messages[ 1] [CUSTMAS]", &Form());
      })
      .Check([&] { EXPECT_EQ(Form(1).Caption, "Maintain Messages[ 1] [CUSTMAS], (Maintain)"); })
      .Do("minimise the called window", [&] { Form(1).SetWindowState(forms::vbMinimized); })
      .Answer(vbOK, "Minimizing is only supported when the window is activated from the menu or a navigator.")
      .Check([&] {
        EXPECT_EQ(Form(1).WindowState(), forms::vbNormal);
        EXPECT_EQ(State(1).Minimised, 0);
      })
      .Do("close the called window from its key area", [&] { Form(1).com_close.UserClick(); })
      .Check([&] { EXPECT_FALSE(State(1).InUse); })
      .Type("wk_close")
      .Tab()
      .Do("comment", Enter(&LocalFieldForm::bas__comment_text))
      .Type("changed")
      .Do("close", [&] { Form().com_close.UserClick(); })
      .Answer(vbNo, question)
      .Check([&] {
        EXPECT_TRUE(State().InUse);
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__comment_text);
      })
      .Do("another window in front", [&] {
        tlcma_ms_OpenForm("DM_DETAILS/ /", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
      })
      .Check([&] { EXPECT_EQ(forms::ActiveForm(), &Form(1)); })
      .Type("wk_other")
      .Do("the main window closes", [&] { Form().Unload(forms::vbFormMDIForm); })
      .Answer(vbNo, question)
      .Check([&] {
        EXPECT_TRUE(State().InUse);
        EXPECT_EQ(forms::ActiveForm(), &Form());
      })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .Answer(vbYes, question)
      .Check([&] { EXPECT_FALSE(State().InUse); })
      .Do("close the other", [&] { Form(1).com_close.UserClick(); });
  Start(user);
}

// F1 in a field opens the help file's keyword search ("mnt_wkspf_hlpxxx"
// has no topic); the Help button sends F1 from itself, which opens the
// window's topic 2043, and gives the field its focus back. Alt+G shows the
// guide of the kind of project, Ctrl+G nothing.
// A user who notes each window drawn at once, with the key field's text
// as it then stands.
class DrawNotingUser : public forms::ScriptedUser {
 public:
  DrawNotingUser() : ScriptedUser(forms::kManualClock) {}
  void DrawFormNow(const forms::Form& form) override {
    const forms::Control* key = form.Find("bas__column_name");
    drawn.push_back(form.name() + ": " + (key ? static_cast<const forms::TextBox*>(key)->Text() : ""));
  }
  Strings drawn;
};

// The load ends with the window drawn, the preset key in its field.
TEST_F(LocalFieldFormTest, TheLoadEndsWithTheWindowDrawn) {
  DrawNotingUser user;
  StartSteps(user);
  Open(user, "DM_DETAILS/cust_no/")
      .Check([&] { EXPECT_EQ(user.drawn, Strings{"tlcma_mB: CUST_NO"}); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A window knows when it closes with the application (the session ends,
// the task list closes the program, the main window closes) and when by
// itself; a refused close is none of them.
TEST_F(LocalFieldFormTest, AWindowKnowsWhenItClosesWithTheApplication) {
  const std::string question = "Form: Maintain Local Workspace[ 1] [CUSTMAS].\n\nClose without saving your changes?";
  struct Case {
    int mode;
    const char* closing;
  };
  const Case cases[] = {{forms::vbFormControlMenu, "N"}, {forms::vbFormCode, "N"}, {forms::vbAppWindows, "Y"},
                        {forms::vbAppTaskManager, "Y"}, {forms::vbFormMDIForm, "Y"}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases) {
    const std::string mode = std::to_string(c.mode);
    Open(user, "DM_DETAILS/ /")
        .Check([&] { Form().mVsAppClosing = c.mode == forms::vbFormCode ? "Y" : "N"; })
        .Do("close from the key area, mode " + mode, [&] { Form().Unload(c.mode); })
        .Check([&] {
          EXPECT_FALSE(State().InUse) << mode;
          EXPECT_EQ(Form().mVsAppClosing, c.closing) << mode;
        });
  }
  Open(user, "DM_DETAILS/ /")
      .Type("wk_close")
      .Tab()
      .Do("comment", Enter(&LocalFieldForm::bas__comment_text))
      .Type("changed")
      .Check([&] { Form().mVsAppClosing = "Y"; })
      .Do("the main window closes", [&] { Form().Unload(forms::vbFormMDIForm); })
      .Answer(vbNo, question)
      .Check([&] {
        EXPECT_TRUE(State().InUse);
        EXPECT_EQ(Form().mVsAppClosing, "N");
      })
      .Do("the session ends", [&] { Form().Unload(forms::vbAppWindows); })
      .Answer(vbYes, question)
      .Check([&] {
        EXPECT_FALSE(State().InUse);
        EXPECT_EQ(Form().mVsAppClosing, "Y");
      });
  Start(user);
}

TEST_F(LocalFieldFormTest, TheHelpKeysAndTheGuideFollowTheFocusAndTheProject) {
  std::vector<std::string> guides;
  const auto shown_before = appservices::gShowGuideModal;
  const std::string project_before = design::gVsProjectType;
  appservices::gShowGuideModal = [&guides](const std::string& id) { guides.push_back(id); };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Do("F1 in the key field", [&] {
        Form().HelpContextID = 0;
        platform::shell::ClearHelpRecord();
      })
      .Key(forms::vbKeyF1)
      .Check([&] {
        EXPECT_EQ(Form().HelpContextID, 0);
        const auto record = platform::shell::HelpRecord();
        ASSERT_EQ(record.size(), 1u);
        EXPECT_EQ(record[0].command, platform::shell::HelpCommand::kPartialKey);
        EXPECT_EQ(record[0].key, "");
      })
      .Do("Help", [&] { Form().com_helpF1.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().HelpContextID, 2043);
        const auto help = forms::GetJournal().Texts(forms::JournalKind::Help);
        ASSERT_FALSE(help.empty());
        EXPECT_EQ(help.back(), appservices::gVsWolkExeDir + "\\WOLKHELP.HLP 2043");
        EXPECT_EQ(forms::App().HelpFile, "");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__column_name);
      });
  const std::pair<const char*, std::vector<std::string>> kinds[] = {
      {"ClientOnly", {"LOCAL_WKSP"}},
      {"ClientAndServer", {"LOCAL_WKSP"}},
      {"ServerOnly", {"LOCAL_WKSP_SERVERONLY"}}};
  for (const auto& [kind, expected] : kinds) {
    user.Do(std::string("project ") + kind, [&guides, kind = kind] {
          design::gVsProjectType = kind;
          guides.clear();
        })
        .Key('G', forms::vbCtrlMask)
        .Check([&guides] { EXPECT_EQ(guides, Strings{}); })
        .Key('G', forms::vbAltMask)
        .Check([&guides, kind = kind, expected = expected] { EXPECT_EQ(guides, expected) << kind; });
  }
  user.Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
  appservices::gShowGuideModal = shown_before;
  design::gVsProjectType = project_before;
}

// The cascade step of a window opened beside others is the title bar and
// one border, rounded to a whole twip with halves to the even one: with a
// frame 45 twips wider than the inner area the step of 382.5 is 382.
TEST_F(LocalFieldFormTest, ACascadeStepOfHalfATwipGoesToTheEvenTwip) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /");
  Open(user, "DM_DETAILS/ /")
      .Do("close the second", [&] { Form(1).com_close.UserClick(); })
      .Check([&] { ASSERT_FALSE(State(1).InUse); })
      // The slot's window is taken again, here with a narrower frame.
      .Do("narrow frame", [&] { Form(1).BorderWidth = 45; });
  Open(user, "DM_DETAILS/ /")
      .Check([&] {
        LocalFieldForm& f = Form(1);
        ASSERT_TRUE(State(1).InUse);
        ASSERT_EQ(f.Width - f.ScaleWidth(), 45);
        ASSERT_EQ(f.Height - f.ScaleHeight(), 405);
        EXPECT_EQ(f.Caption, "Maintain Local Workspace[ 2] [CUSTMAS]");
        EXPECT_EQ(f.Left, 60 + 382);
        EXPECT_EQ(f.Top, 300 + 382);
      });
  for (int n = 1; n >= 0; --n) user.Do("close", [this, n] { Form(n).com_close.UserClick(); });
  Start(user);
}

// At the first activation the key field is the field that gets the focus
// back, already while the record of the manager's preset key is read: a
// failed read's message returns the focus to the key field, not to a field
// of the window that was used before.
TEST_F(LocalFieldFormTest, TheKeyFieldTakesTheFocusBackFromTheFirstActivation) {
  appservices::testing::FocusNotingUser user;
  StartSteps(user);
  user.Do("focus elsewhere", [&] { appservices::gVoFocusField = frame->Find("status_bar_info"); })
      .Do("unknown middleware", [] { appservices::gVsMiddleware = "BOGUS"; })
      .DoAwaiting("EDIT_TLOC", "Call to tlcma_mc_GetRecord failed", [&] {
        appservices::gVsCurrModule = "CUSTMAS";
        appservices::gVsCurrBuildBlock = "M_TAB";
        tlcma_ms_OpenForm("DM_DETAILS/wk_total/", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
      })
      .AnswerStartingWith(vbOK, "Call to tlcma_mc_GetRecord failed")
      .Check([&] {
        ASSERT_FALSE(user.at_box.empty());
        EXPECT_EQ(user.at_box.front(), &Form().bas__column_name);
      })
      .Do("close", [&] {
        appservices::gVsMiddleware = "ODBC";
        Form().com_close.UserClick();
      });
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

// The beeps and message boxes of the journal from entry `from` on, in
// their order: "beep", or the box's prompt.
Strings Alerts(std::size_t from) {
  Strings out;
  const auto& entries = forms::GetJournal().entries();
  std::size_t box = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const bool is_box = entries[i].kind == forms::JournalKind::Box;
    if (i >= from && entries[i].kind == forms::JournalKind::Beep) out.push_back("beep");
    if (i >= from && is_box) out.push_back(forms::GetJournal().boxes().at(box).prompt);
    if (is_box) ++box;
  }
  return out;
}

// The save's rules across fields, in their order, each refusing with its
// message on its page with its field; they run in every mode, the key
// area's too, and only "INSERT" and "UPDATE" go on to store the field.
TEST_F(LocalFieldFormTest, EachSaveRuleRefusesOnItsPageWithItsFieldInEveryMode) {
  struct Case {
    const char* what;
    const char* mode;  // nullptr: "INSERT", as the new field was entered
    int start_page;    // the tab shown when Save is pressed
    const char *type, *domain, *store, *stored, *usage, *list, *validation;
    const char* message;  // "" passes every rule
    int page;             // the tab shown after a refusal
    const char* focus;    // the field that then has the focus
    bool saved;           // the field was stored
  };
  const char* const rule1 = "Data type 'D' requires Domain with date format.";
  const char* const rule7 = "ComboBox usage requires column datatype 'A'.";
  const Case cases[] = {
      {"a date with a domain of blanks", nullptr, 3, "D", "   ", "A", "8", "N", "", " ", rule1, 1,
       "bas__domain_name", false},
      {"alpha stored as integer", nullptr, 1, "A", "", "I", "4", "N", "", " ",
       "Datatype 'A' requires Store Type 'A' (Alpha) or 'V' (Varying).", 1, "bas__storage_type", false},
      {"numeric stored as alpha", nullptr, 1, "N", "", "A", "4", "N", "", " ",
       "Datatype 'N' requires Store Type 'I' (Integer) or 'F' (Floating).", 1, "bas__storage_type", false},
      {"an integer of three", nullptr, 1, "N", "", "I", "3", "N", "", " ",
       "Store Type 'I' requires storage characters '2' (Word), '4' (Longword) or '8' (Quadword).", 1,
       "bas__char_stored", false},
      {"a float of two", nullptr, 3, "N", "", "F", "2", "N", "", " ",
       "Store Type 'F' requires storage characters '4' (Longword) or '8' (Quadword).", 1, "bas__char_stored",
       false},
      {"a domain decides the format", nullptr, 1, "N", "TOGGLE", "A", "3", "N", "", " ", "", 0, nullptr, true},
      {"alpha varying with a validation", nullptr, 1, "A", "", "V", "10", "N", "", "=A/=B", "", 0, nullptr, true},
      {"a validation with a combo box", nullptr, 1, "A", "", "A", "1", "Y", "COLOURS", "=A",
       "Validation string must be empty when ComboBox usage is activated.", 3, "bas__lov_code", false},
      {"a number with a combo box name", nullptr, 1, "N", "", "I", "4", "N", "COLOURS", " ", rule7, 3,
       "bas__validation", false},
      {"a number with combo box usage", nullptr, 1, "N", "", "I", "4", "O", "", " ", rule7, 3, "bas__validation",
       false},
      {"a combo box that does not exist", nullptr, 1, "A", "", "A", "1", "Y", "NOLIST", " ",
       "Combo Box not found.", 3, "bas__lov_table_name", false},
      {"a combo box that exists", nullptr, 1, "A", "", "A", "1", "Y", "COLOURS", " ", "", 0, nullptr, true},
      {"the key area, a rule failing", "SHOW", 1, "D", "", "A", "8", "N", "", " ", rule1, 1, "bas__domain_name",
       false},
      {"the key area, every rule passing", "SHOW", 1, "A", "", "A", "1", "N", "", " ", "", 0, nullptr, false},
      {"no mode, every rule passing", "", 1, "A", "", "A", "1", "N", "", " ", "", 0, nullptr, false},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("a list of values", [&] {
    OtherUser("INSERT INTO qvd_libdef_lov_table (lov_table_name, description) VALUES ('COLOURS', 'Car colours')");
  });
  auto refreshed = std::make_shared<std::size_t>(0);
  auto journal = std::make_shared<std::size_t>(0);
  int row = 0;
  for (const Case& c : cases) {
    const std::string name = "WK_RULE_" + std::to_string(++row);
    Open(user, std::string("DM_DETAILS/ /") + " for " + c.what).Type(name).Tab().Do(
        std::string("set up ") + c.what, [&, refreshed, journal] {
          LocalFieldForm& f = Form();
          if (c.start_page != 1) f.tab_attributes.UserSelect(c.start_page);
          f.bas__data_type.SetText(c.type);
          f.bas__domain_name.SetText(c.domain);
          f.bas__storage_type.SetText(c.store);
          f.bas__char_stored.SetText(c.stored);
          f.bas__lov_code.SetText(c.usage);
          f.bas__lov_table_name.SetText(c.list);
          f.bas__validation.SetText(c.validation);
          if (c.mode) tlcma_ms().State(0).FormMode = c.mode;
          *refreshed = project_manager::design_tviews().Refreshed().size();
          *journal = forms::GetJournal().entries().size();
        });
    // Pressed as the main window's Save Record presses it: the focus stays.
    user.Do(std::string("save ") + c.what, [&] { forms::PressButton(Form(), "com_save"); });
    if (*c.message) user.Answer(vbOK, c.message);
    user.Check([&, name, refreshed, journal] {
      SCOPED_TRACE(c.what);
      LocalFieldForm& f = Form();
      EXPECT_EQ(Alerts(*journal), *c.message ? Strings({"beep", c.message}) : Strings{});
      if (*c.message) {
        const forms::BoxRecord& box = forms::GetJournal().boxes().back();
        EXPECT_EQ(box.buttons, forms::vbExclamation);
        EXPECT_EQ(box.title, design::gVsAppTitle);
      }
      if (c.focus) {
        EXPECT_EQ(f.tab_attributes.SelectedIndex(), c.page);
        ASSERT_NE(forms::ActiveControl(), nullptr);
        EXPECT_EQ(forms::ActiveControl()->name(), c.focus);
      }
      EXPECT_EQ(Field("column_name", name).size(), c.saved ? 1u : 0u);
      EXPECT_EQ(project_manager::design_tviews().Refreshed().size(), *refreshed + (c.saved ? 1u : 0u));
      EXPECT_EQ(State().FormMode, c.saved ? "SHOW" : c.mode ? c.mode : "INSERT");
    });
    user.Do("close", [&] {
      tlcma_ms().State(0).FocusArea = "KEY";
      Form().Unload(forms::vbAppWindows);
    });
  }
  Start(user);
}

// A store that fails (also in the renumbering of the start positions
// after it) is told twice, first by the save call and then by
// the save, the first without a beep; the field is not stored and the
// window returns to its key area.
TEST_F(LocalFieldFormTest, AFailedStoreIsToldTwiceAndEndsInTheKeyArea) {
  const std::string call_failed = "Call to SaveRecord failed\r\n";
  const std::string save_failed = "Update operation failed.\r\n";
  struct Case {
    const char* what;
    std::function<void()> before;  // just before Save is pressed
    Strings alerts;                // beeps and the beginnings of the boxes, in their order
    bool theirs;                   // another user's field of the name stays
    const char* error = "";        // in the error text both messages tell
  };
  const std::vector<Case> cases = {
      {"a middleware that is neither ODBC nor OTHER", [] { appservices::gVsMiddleware = "RPC"; },
       {call_failed, "beep", save_failed}, false},
      {"a field of the same name that another user stored meanwhile",
       [this] {
         OtherUser("INSERT INTO qvd_libdef_fields (table_name, column_name, comment_text) "
                   "VALUES ('TLOC_CUSTMAS', 'WK_FAIL_2', 'Theirs')");
       },
       {call_failed, "beep", save_failed}, true},
      {"a call that came back while the status tells an unexpected error",
       [] {
         appservices::gVsMiddleware = "OTHER";
         design::gVsIoStatus = "UNEXP_ERROR";
       },
       {"beep", "Unexpected error: UNEXP_ERROR", "beep", save_failed}, false},
      {"a renumbering of the start positions that the database refuses",
       [this] {
         OtherUser("CREATE TRIGGER no_renumbering BEFORE UPDATE OF start_pos_asc ON qvd_libdef_fields BEGIN SELECT "
                   "RAISE(ABORT, 'no renumbering'); END");
       },
       {call_failed, "beep", save_failed}, false, "no renumbering"},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto journal = std::make_shared<std::size_t>(0);
  auto refreshed = std::make_shared<std::size_t>(0);
  int row = 0;
  for (const Case& c : cases) {
    const std::string name = "WK_FAIL_" + std::to_string(++row);
    Open(user, std::string("DM_DETAILS/ /") + " for " + c.what)
        .Type(name)
        .Tab()
        .Do(std::string("set up ") + c.what, [&, journal, refreshed] {
          c.before();
          *journal = forms::GetJournal().entries().size();
          *refreshed = project_manager::design_tviews().Refreshed().size();
        })
        .Do("save", [&] { Form().com_save.UserClick(); });
    for (const std::string& a : c.alerts)
      if (a != "beep") user.AnswerStartingWith(vbOK, a);
    user.Check([&, name, journal, refreshed] {
      SCOPED_TRACE(c.what);
      appservices::gVsMiddleware = "ODBC";
      const Strings alerts = Alerts(*journal);
      ASSERT_EQ(alerts.size(), c.alerts.size());
      std::vector<std::string> texts;  // the error texts after the two messages
      for (std::size_t i = 0; i < alerts.size(); ++i) {
        EXPECT_EQ(alerts[i].rfind(c.alerts[i], 0), 0u) << alerts[i];
        if (c.alerts[i] == call_failed || c.alerts[i] == save_failed)
          texts.push_back(alerts[i].substr(c.alerts[i].size()));
      }
      // Both tell the same text of the server.
      if (texts.size() == 2) {
        EXPECT_EQ(texts[0], texts[1]);
      }
      if (c.theirs) {
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_FALSE(texts[0].empty());
      }
      if (*c.error) {
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_NE(texts[0].find(c.error), std::string::npos) << texts[0];
      }
      EXPECT_EQ(Field("comment_text", name), c.theirs ? Strings{"Theirs"} : Strings{});
      for (const forms::BoxRecord& box : forms::GetJournal().boxes()) {
        if (box.prompt.rfind(call_failed, 0) != 0 && box.prompt.rfind(save_failed, 0) != 0) continue;
        EXPECT_EQ(box.buttons, forms::vbExclamation);
        EXPECT_EQ(box.title, design::gVsAppTitle);
        EXPECT_EQ(box.mouse_pointer, forms::vbDefault);
      }
      EXPECT_EQ(project_manager::design_tviews().Refreshed().size(), *refreshed);
      EXPECT_EQ(State().FormMode, "SHOW");
      EXPECT_EQ(State().FocusArea, "KEY");
      EXPECT_EQ(forms::ActiveControl(), &Form().bas__column_name);
      EXPECT_EQ(Form().bas__column_name.Text(), name);
    });
    user.Do("close", [&] { Form().Unload(forms::vbAppWindows); });
  }
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

// A delete that the database refuses, the delete itself or the renumbering
// of the remaining fields after it, is told twice, first by the delete
// call and then by the delete, with the same error text; the field stays
// in the database and on the screen, the window in its area and mode with
// the focus in the field that had it, and the manager is not refreshed.
TEST_F(LocalFieldFormTest, AFailedDeleteIsToldTwiceAndKeepsTheField) {
  const std::string call_failed = "Call to DeleteRecord failed\r\n";
  const std::string delete_failed = "Delete operation failed.\r\n";
  struct Case {
    const char* what;
    const char* trigger;  // the database's refusal
    const char* error;    // in its error text
  };
  const Case cases[] = {
      {"the delete", "CREATE TRIGGER no_delete BEFORE DELETE ON qvd_libdef_fields BEGIN SELECT RAISE(ABORT, "
                     "'no delete'); END",
       "no delete"},
      {"the renumbering after it",
       "CREATE TRIGGER no_renumbering BEFORE UPDATE OF start_pos_asc ON qvd_libdef_fields BEGIN SELECT "
       "RAISE(ABORT, 'no renumbering'); END",
       "no renumbering"},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /");
  for (const char* name : {"WK_DEL_A", "WK_DEL_B"}) {
    user.Do(std::string("back into the name for ") + name, Enter(&LocalFieldForm::bas__column_name))
        .Type(name)
        .Tab()
        .Do("save", [&] { Form().com_save.UserClick(); });
  }
  auto journal = std::make_shared<std::size_t>(0);
  auto refreshed = std::make_shared<std::size_t>(0);
  for (const Case& c : cases) {
    user.Do(std::string("back into the name, refusing ") + c.what, Enter(&LocalFieldForm::bas__column_name))
        .Type("WK_DEL_A")
        .Tab()
        .Do("refuse", [&, journal, refreshed] {
          OtherUser("DROP TRIGGER IF EXISTS no_delete");
          OtherUser(c.trigger);
          *journal = forms::GetJournal().entries().size();
          *refreshed = project_manager::design_tviews().Refreshed().size();
        })
        .Do("delete", [&] { Form().com_delete.UserClick(); })
        .Answer(vbYes, "Delete record?")
        .AnswerStartingWith(vbOK, call_failed)
        .AnswerStartingWith(vbOK, delete_failed)
        .Check([&, journal, refreshed] {
          SCOPED_TRACE(c.what);
          const Strings alerts = Alerts(*journal);
          ASSERT_EQ(alerts.size(), 4u);
          EXPECT_EQ(alerts[0], "Delete record?");
          EXPECT_EQ(alerts[1].rfind(call_failed, 0), 0u) << alerts[1];
          EXPECT_EQ(alerts[2], "beep");
          EXPECT_EQ(alerts[3].rfind(delete_failed, 0), 0u) << alerts[3];
          const std::string told = alerts[1].substr(call_failed.size());
          EXPECT_NE(told.find(c.error), std::string::npos) << told;
          EXPECT_EQ(alerts[3].substr(delete_failed.size()), told);
          EXPECT_EQ(Field("column_name", "WK_DEL_A"), Strings{"WK_DEL_A"});
          EXPECT_EQ(Field("start_pos_asc", "WK_DEL_B"), Strings{"0002"});
          EXPECT_EQ(project_manager::design_tviews().Refreshed().size(), *refreshed);
          EXPECT_EQ(State().FormMode, "UPDATE");
          EXPECT_EQ(State().FocusArea, "FLD");
          EXPECT_EQ(Form().bas__column_name.Text(), "WK_DEL_A");
          EXPECT_EQ(forms::ActiveControl(), &Form().bas__domain_name);
        });
  }
  user.Do("close", [&] { Form().Unload(forms::vbAppWindows); });
  Start(user);
}

// In UPDATE mode the save re-reads the field and refuses when any column
// differs from the row read on entering the attributes, one that the
// window does not show included, or when the row is gone; in INSERT mode
// it refuses a field whose check did not pass. Nothing is stored and the
// mode stays. Check boxes cleared are stored as "N".
TEST_F(LocalFieldFormTest, ASaveRefusesAChangedOrDeletedRowAndAFieldThatDidNotPass) {
  const char* const changed = "This record has been updated by another user";
  const char* const where = " WHERE table_name = 'TLOC_CUSTMAS' AND column_name = 'WK_OTHER'";
  const Strings others = {"UPDATE qvd_libdef_fields SET key_part_9 = 3",
                          "UPDATE qvd_libdef_fields SET latest_update = '2027-01-02 03:04:05'",
                          "DELETE FROM qvd_libdef_fields"};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Type("WK_OTHER")
      .Tab()
      .Do("clear both check boxes", [&] {
        Form().bas__upcase.SetValue(forms::vbUnchecked);
        Form().bas__modify_code.SetValue(forms::vbUnchecked);
      })
      .Do("a field not yet checked", [&] { tlcma_ms_SetBufferValue("VALID", kFields, "char_stored", 0, "N"); })
      .Do("save", [&] { forms::PressButton(Form(), "com_save"); })
      .Answer(vbOK, "Check all fields for valid input")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_TRUE(Field("column_name", "WK_OTHER").empty());
        EXPECT_EQ(forms::ActiveControl(), appservices::gVoFocusField);
      })
      .Do("checked", [&] { tlcma_ms_SetBufferValue("VALID", kFields, "char_stored", 0, "Y"); })
      .Do("save", [&] { forms::PressButton(Form(), "com_save"); })
      .Check([&] {
        EXPECT_EQ(Field("upcase", "WK_OTHER"), Strings{"N"});
        EXPECT_EQ(Field("modify_code", "WK_OTHER"), Strings{"N"});
        EXPECT_EQ(Field("existing_record", "WK_OTHER"), Strings{"N"});
      });
  for (const std::string& sql : others) {
    user.Enter()
        .Check([&] { EXPECT_EQ(State().FormMode, "UPDATE"); })
        .Do(sql, [&, sql] { OtherUser(sql + where); })
        .Do("comment", Enter(&LocalFieldForm::bas__comment_text))
        .Type("Mine")
        .Do("save", [&] { Form().com_save.UserClick(); })
        .Answer(vbOK, changed)
        .Check([&, sql] {
          SCOPED_TRACE(sql);
          EXPECT_EQ(State().FormMode, "UPDATE");
          EXPECT_EQ(Form().bas__comment_text.Text(), "Mine");
          EXPECT_EQ(tlcma_ms_GetBufferValue("DATA", kFields, "comment_text", 0), "Mine");
          EXPECT_EQ(appservices::gVsReadIntoCurr, "N");
          EXPECT_NE(Field("comment_text", "WK_OTHER"), Strings{"Mine"});
        })
        .Do("key", Focus(&LocalFieldForm::bas__column_name))
        .Answer(vbYes, "Do you want to leave Attributes without saving current record?");
  }
  user.Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The browse buttons step through the module's fields in name order, from
// the name typed in the key field too; at either end, and in a module
// without fields, the read tells "No more records." with a beep and the
// field shown stays. Every browse ends in the key area with the format
// fields following the field shown.
TEST_F(LocalFieldFormTest, TheBrowseButtonsStepThroughTheFieldsInNameOrder) {
  const char* const none = "No more records.";
  using Enabled = std::vector<bool>;
  // The eight format controls: data type, input length, decimals, sign,
  // storage type, stored length, upper case, justification.
  const Enabled alpha{true, true, false, false, true, true, true, true},
      numeric{true, true, true, true, true, true, false, true}, domain(8, false), any;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto formats = [&] {
    LocalFieldForm& f = Form();
    Enabled on;
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &f.bas__data_type, &f.bas__char_input, &f.bas__decimals, &f.bas__neg_pos, &f.bas__storage_type,
             &f.bas__char_stored, &f.bas__upcase, &f.bas__justification})
      on.push_back(c->Enabled());
    return on;
  };
  using Button = forms::CommandButton LocalFieldForm::*;
  // A browse: the button, the name then shown, the format controls then
  // enabled (any: not looked at) and whether the read found nothing.
  auto browse = [&](const char* what, Button button, std::string name, Enabled format, bool end) {
    user.Do(what, [this, button] { (Form().*button).UserClick(); });
    if (end) user.Answer(vbOK, none);
    user.Check([=, this, &formats] {
      SCOPED_TRACE(std::string(what) + " to " + name);
      EXPECT_EQ(Form().bas__column_name.Text(), name);
      EXPECT_EQ(State().FocusArea, "KEY");
      EXPECT_EQ(State().FormMode, "SHOW");
      EXPECT_EQ(forms::ActiveControl(), &Form().bas__column_name);
      if (!format.empty()) {
        EXPECT_EQ(formats(), format);
      }
    });
  };
  auto typed = [&](const std::string& name) { user.Do("key", Enter(&LocalFieldForm::bas__column_name)).Type(name); };
  auto journal = std::make_shared<std::size_t>(0);
  auto mark = [journal] { *journal = forms::GetJournal().entries().size(); };
  Open(user, "DM_DETAILS/ /").Do("mark", mark);
  browse("first", &LocalFieldForm::com_first, "", any, true);
  browse("last", &LocalFieldForm::com_last, "", any, true);
  user.Check([&] { EXPECT_EQ(Alerts(*journal), (Strings{"beep", none, "beep", none})); })
      .Do("three fields", [&] {
        for (const char* row : {"'WK_B', 'N', ' ', 'I'", "'WK_D', 'A', 'TOGGLE', 'A'", "'WK_F', 'A', ' ', 'A'"})
          OtherUser("INSERT INTO qvd_libdef_fields (table_name, column_name, data_type, domain_name, storage_type) "
                    "VALUES ('TLOC_CUSTMAS', " +
                    std::string(row) + ")");
      });
  browse("last", &LocalFieldForm::com_last, "WK_F", alpha, false);
  browse("next", &LocalFieldForm::com_next, "WK_F", alpha, true);
  typed("WK_E");
  browse("previous", &LocalFieldForm::com_prev, "WK_D", domain, false);
  typed("WK_A");
  browse("next", &LocalFieldForm::com_next, "WK_B", numeric, false);
  browse("previous", &LocalFieldForm::com_prev, "WK_B", numeric, true);
  // A name typed that is no field is kept when nothing is found.
  typed("WK_Z");
  browse("next", &LocalFieldForm::com_next, "WK_Z", any, true);
  browse("first", &LocalFieldForm::com_first, "WK_B", numeric, false);
  // A press of a browse button skips the check of the field it leaves: an
  // input length of 0 is not refused.
  user.Enter().Do("input length", Enter(&LocalFieldForm::bas__char_input)).Type("0").Do("mark", mark);
  user.Do("next", [&] { Form().com_next.UserClick(); })
      .Answer(vbYes, "Do you want to leave Attributes without saving current record?")
      .Check([&] {
        EXPECT_EQ(Alerts(*journal), Strings{"Do you want to leave Attributes without saving current record?"});
        EXPECT_EQ(Form().bas__column_name.Text(), "WK_D");
        EXPECT_EQ(State().FormMode, "SHOW");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The window takes its size and place from its markers, with and without
// the setting of the command buttons: 7980 twips wide, 3870 high or 15
// more with it, 60 from the left and 300 from the top of the main window's
// client area either way; the row of buttons lies inside the area either
// way, and only with the setting does Tab reach Close, Save and Delete.
struct MarkerCase {
  const char* buttons;  // gVsCommandButtonsMtab
  const char* browse;   // gVsRecordBrowseMtab
  int client_height;
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << "row " << c.buttons << ", browse " << c.browse; }

class LocalFieldMarkerTest : public LocalFieldFormTest, public ::testing::WithParamInterface<MarkerCase> {
 protected:
  void TearDown() override {
    appservices::gVsCommandButtonsMtab = "Y";
    appservices::gVsRecordBrowseMtab = "Y";
    LocalFieldFormTest::TearDown();
  }
  // Opens a window for a new field with the case's settings.
  forms::ScriptedUser& OpenWithSettings(forms::ScriptedUser& user) {
    const MarkerCase& c = GetParam();
    StartSteps(user);
    user.Check([&c] {
      appservices::gVsCommandButtonsMtab = c.buttons;
      appservices::gVsRecordBrowseMtab = c.browse;
    });
    return Open(user, "DM_DETAILS/ /");
  }
};

TEST_P(LocalFieldMarkerTest, SizesAndPlacesTheWindowByItsMarkers) {
  const MarkerCase& c = GetParam();
  const bool row = std::string(c.buttons) == "Y";
  forms::ScriptedUser user{forms::kManualClock};
  OpenWithSettings(user)
      .Check([&] {
        LocalFieldForm& f = Form();
        EXPECT_EQ(f.ScaleWidth(), 7980);
        EXPECT_EQ(f.ScaleHeight(), c.client_height);
        EXPECT_EQ(f.Left, 60);
        EXPECT_EQ(f.Top, 300);
        EXPECT_LE(f.pan_comm.Top + f.pan_comm.Height, f.ScaleHeight());
        EXPECT_LE(f.pan_browse.Top + f.pan_browse.Height, f.ScaleHeight());
        EXPECT_GE(f.picture_hide_buttons.Left, f.ScaleWidth());
        for (forms::CommandButton* b : {&f.com_close, &f.com_save, &f.com_delete}) {
          EXPECT_TRUE(b->Visible()) << b->name();
          EXPECT_EQ(b->TabStop, row) << b->name();
        }
        // The browse buttons are seen and reached by Tab with the setting.
        const bool browse = std::string(c.browse) == "Y";
        EXPECT_EQ(f.pan_browse.Visible(), browse);
        for (forms::CommandButton* b : {&f.com_first, &f.com_prev, &f.com_next, &f.com_last})
          EXPECT_EQ(b->TabStop, browse) << b->name();
        // Reserved Words stands in the row, after Help, inside the window.
        forms::CommandButton& words = f.Func(3);
        EXPECT_EQ(words.container(), &f.pan_comm);
        EXPECT_GE(words.Width, 1500);
        EXPECT_EQ(words.Height, f.com_helpF1.Height);
        EXPECT_GE(words.Left, f.com_helpF1.Left + f.com_helpF1.Width);
        EXPECT_LE(words.Left + words.Width, f.pan_comm.Width);
        EXPECT_LE(f.pan_comm.Left + f.pan_comm.Width, f.ScaleWidth());
      })
      .Key(forms::vbKeyEscape);
  Start(user);
}

// Where a control stands in the window's client area.
struct Place {
  forms::Twips left, top, right, bottom;
};
Place PlaceOf(const forms::Control& c) {
  Place p{c.Left, c.Top, c.Left + c.Width, c.Top + c.Height};
  for (const forms::Control* in = c.container(); in; in = in->container()) {
    p.left += in->Left, p.right += in->Left;
    p.top += in->Top, p.bottom += in->Top;
  }
  return p;
}

// The Attributes page within the window: the page ends above the row of
// buttons, every control of it lies inside its frame with room to spare,
// no two overlap, and the domain's description stands beside the domain
// and its "..." button.
TEST_P(LocalFieldMarkerTest, TheAttributesPageFitsTheWindowAndShowsTheDescriptionBesideTheDomain) {
  forms::ScriptedUser user{forms::kManualClock};
  OpenWithSettings(user)
      .Type("WK_PAGE")
      .Tab()
      .Check([&] {
        LocalFieldForm& f = Form();
        ASSERT_TRUE(f.attr_frame.Visible());
        const Place page = PlaceOf(f.attr_frame);
        EXPECT_LE(page.right, f.ScaleWidth() - 60);
        EXPECT_GE(page.right, f.ScaleWidth() - 180) << "the page takes the window's width";
        for (forms::Control* row : {static_cast<forms::Control*>(&f.pan_comm), static_cast<forms::Control*>(&f.pan_browse)})
          EXPECT_LE(page.bottom + 60, PlaceOf(*row).top) << row->name();
        // The page's controls, by the frame that holds them.
        std::map<const forms::Control*, std::vector<const forms::Control*>> held;
        for (const forms::Control* k : f.Controls()) {
          bool on_page = false;
          for (const forms::Control* in = k->container(); in; in = in->container()) on_page |= in == &f.attr_frame;
          if (on_page && k->Visible()) held[k->container()].push_back(k);
        }
        ASSERT_GE(held[&f.attr_frame].size(), 10u);
        // A right press in the middle of the storage frame reaches the
        // frame, which shows the popup menu.
        {
          const forms::Twips x = f.frameStore.Width / 2, y = f.frameStore.Height / 2;
          for (const forms::Control* k : held[&f.frameStore])
            EXPECT_FALSE(x >= k->Left && x < k->Left + k->Width && y >= k->Top && y < k->Top + k->Height)
                << k->name() << " covers the middle of frameStore";
        }
        for (const auto& [frame, controls] : held) {
          for (std::size_t i = 0; i < controls.size(); ++i) {
            const forms::Control& k = *controls[i];
            EXPECT_GE(k.Left, 60) << k.name();
            EXPECT_GE(k.Top, 60) << k.name();
            EXPECT_LE(k.Left + k.Width, frame->Width - 60) << k.name() << " in " << frame->name();
            EXPECT_LE(k.Top + k.Height, frame->Height - 60) << k.name() << " in " << frame->name();
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
              const forms::Control& o = *controls[j];
              const bool apart = k.Left + k.Width <= o.Left || o.Left + o.Width <= k.Left ||
                                 k.Top + k.Height <= o.Top || o.Top + o.Height <= k.Top;
              EXPECT_TRUE(apart) << k.name() << " and " << o.name();
            }
          }
        }
        const Place domain = PlaceOf(f.bas__domain_name), find = PlaceOf(f.Func(1)),
                    description = PlaceOf(f.SR01_description);
        EXPECT_EQ(find.top, domain.top);
        EXPECT_EQ(description.top, domain.top);
        EXPECT_GE(find.left, domain.right);
        EXPECT_GE(description.left, find.right);
        // Room for a domain's name and its description (15 and 25
        // characters).
        EXPECT_GE(domain.right - domain.left, 1600);
        EXPECT_GE(description.right - description.left, 2500);
      })
      .Key(forms::vbKeyEscape);
  Start(user);
}

INSTANTIATE_TEST_SUITE_P(Rows, LocalFieldMarkerTest,
                         ::testing::Values(MarkerCase{"N", "N", 3870}, MarkerCase{"Y", "Y", 3885},
                                           MarkerCase{"Y", "N", 3885}));

}  // namespace
}  // namespace local_fields
