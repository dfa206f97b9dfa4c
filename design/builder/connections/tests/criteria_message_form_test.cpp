// The selection criteria and message forms in the running builder on the
// demo dataset KIVROD, driven by the scripted user as the Project and
// Design Manager opens them: their field checks and the standard messages
// of a module's building block.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/find/finders.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/module_parts/message.h"
#include "design/builder/module_parts/selection_criteria.h"
#include "design/builder/connections/tests/parts_builder.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/controls.h"
#include "platform/forms/runtime.h"

namespace module_parts {
namespace {

namespace forms = platform::forms;
using forms::vbOK;
using forms::vbYes;
using Rows = std::vector<std::string>;

using PartFormsTest = connections::testing::PartsBuilderTest;

// The manager opens a new message of the master-table module CUSTMAS.
void OpenNewMessage() {
  appservices::gVsCurrModule = "CUSTMAS";
  appservices::gVsCurrBuildBlock = "M_TAB";
  msgms_ms_OpenForm("DM_DETAILS/ /", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
}

// The manager opens the criteria of the select-table module CUSTLST.
void OpenCriteria() {
  appservices::gVsCurrModule = "CUSTLST";
  appservices::gVsCurrBuildBlock = "S_TAB";
  selma_ms_OpenForm("DM_DETAILS/ /", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
}

TEST_F(PartFormsTest, CriteriaKeyRangeAndColumnFinder) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", OpenCriteria)
      .Check([&] {
        EXPECT_EQ(selma_ms().State(0).FormMode, "SHOW");
        EXPECT_EQ(Sel().bas__select_nr.ListCount(), 9);
        EXPECT_EQ(forms::ActiveControl(), &Sel().bas__select_nr);
        // The focused field names itself by its key alone.
        EXPECT_EQ(appservices::gVsCurrField, "selma_mf_bas__select_nr");
      })
      // Only one digit from 1 to 9 gets in; an empty key is refused.
      .Type("0")
      .Tab()
      .Answer(vbOK, "Valid input 1-9.")
      .Type("5")
      .Tab()
      .Check([&] {
        EXPECT_EQ(selma_ms().State(0).FormMode, "INSERT");
        EXPECT_EQ(Sel().bas__select_nr.Text(), "5");
      })
      // "Greater than" with a range; then "Less than" takes the range away.
      .Do("greater than", [&] { Sel().rb_sel5.UserClick(); })
      .Do("range", [&] { Sel().bas__range_selection.UserClick(); })
      .Do("less than", [&] { Sel().rb_sel4.UserClick(); })
      .Answer(vbOK, "Only Y when Range is not given.")
      .Check([&] {
        EXPECT_TRUE(Sel().rb_sel4.Value());
        EXPECT_EQ(Sel().bas__range_selection.Value(), 0);
      })
      // A new criterion needs its column.
      .Do("save", [&] { Sel().com_save.UserClick(); })
      .Answer(vbOK, "Check fields with database validations for valid input.")
      // The column finder lists the base table's columns.
      .Do("column", [&] { Sel().bas__column_name.UserClick(); })
      .Do("...", [&] { Sel().Func(1).UserClick(); })
      .Check([&] {
        find::FindWindow& w = *find::Finder("colfi")->window;
        EXPECT_GT(w.grd_stab.Rows(), 5);
        EXPECT_FALSE(Sel().Enabled());
      })
      .Do("OK", [&] {
        find::FindWindow& w = *find::Finder("colfi")->window;
        for (int r = 1; r < w.grd_stab.Rows(); ++r)
          for (int c = 0; c < w.grd_stab.Cols(); ++c)
            if (w.grd_stab.TextMatrix(r, c) == "CU_PHONE_NO") w.grd_stab.SetRow(r);
        w.com_return_value.UserClick();
      })
      .Check([&] {
        EXPECT_TRUE(Sel().Enabled());
        EXPECT_EQ(Sel().bas__column_name.Text(), "CU_PHONE_NO");
        EXPECT_EQ(Sel().SR01_comment_text.Text(), "Phone Number");
        EXPECT_EQ(Sel().bas__table_name.Text(), "CUSTOMER");
      })
      .Do("save", [&] { Sel().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT column_name || '|' || select_type || '|' || range_selection FROM qvd_common_select "
                        "WHERE select_nr = '05'"),
                  Rows{"CU_PHONE_NO|<|N"});
        EXPECT_EQ(Query("SELECT param_type || '|' || CAST(param_length AS VARCHAR(5)) FROM qvd_screen_subparam WHERE "
                        "module_name = 'CUSTLST' AND param_nr = '10'"),
                  Rows{"A|16"});
      })
      .Do("delete", [&] { Sel().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_EQ(Query("SELECT select_nr FROM qvd_common_select WHERE module_name = 'CUSTLST'"), Rows{"01"});
        EXPECT_EQ(Query("SELECT description FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr = "
                        "'10'"),
                  Rows{"S-PAR, selection 5"});
        EXPECT_EQ(Sel().bas__select_nr.Text(), "5");
      })
      .Do("close", [&] { Sel().com_close.UserClick(); });
  Start(user);
}

// The right button opens the record popup menu on the frame of the
// selection types as on the two areas; its function entry is the column
// finder while the focused field allows it. The Range box, left without its
// check after the press, gets back its state at the focus: a tick the check
// would refuse is not kept unchecked.
TEST_F(PartFormsTest, CriteriaPopupOnTheSelectionTypeFrame) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", OpenCriteria)
      .Type("6")
      .Tab()
      .Check([&] {
        EXPECT_EQ(selma_ms().State(0).FormMode, "INSERT");
        EXPECT_EQ(forms::ActiveControl(), &Sel().bas__column_name);
        appservices::gVoPopupForm = nullptr;
      })
      .Do("range", [&] { Sel().bas__range_selection.UserClick(); })
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Sel().bas__range_selection);
        EXPECT_EQ(Sel().bas__range_selection.Value(), 1);
      })
      .Do("right press on the types", [&] { Sel().Frame3D1.UserClick(forms::vbRightButton); })
      .DismissPopup()
      .Check([&] {
        EXPECT_EQ(appservices::gVoPopupForm, &Sel());
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
        for (const char* on : {"mtab_popup_com_save", "mtab_popup_com_undo", "mtab_popup_com_func_1"})
          EXPECT_TRUE(frame->M(on).Enabled()) << on;
        EXPECT_EQ(frame->M("mtab_popup_com_func_1").Caption, "Find Columns      ");
        EXPECT_FALSE(frame->M("mtab_popup_com_attributes").Enabled());
      })
      .Do("heading", [&] { Sel().bas__heading_text.UserClick(); })
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Sel().bas__heading_text);
        EXPECT_EQ(Sel().bas__range_selection.Value(), 0);
      })
      .Do("undo", [&] { Sel().com_undo.UserClick(); })
      .Do("close", [&] { Sel().com_close.UserClick(); });
  Start(user);
}

TEST_F(PartFormsTest, StandardMessagesBecomeTheModulesOwnWhenSaved) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open message 06", [] {
        appservices::gVsCurrModule = "CUSTMAS";
        appservices::gVsCurrBuildBlock = "M_TAB";
        msgms_ms_OpenForm("DM_DETAILS/06/", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
      })
      .Check([&] {
        // A standard message of M_TAB shows in Update mode.
        EXPECT_EQ(msgms_ms().State(0).FormMode, "UPDATE");
        EXPECT_EQ(Msg().bas__message_text.Text(), "Record already exists.");
        EXPECT_EQ(msgms_ms_GetBufferValue("DATA", "tmp", "edit_mode", 0), "INSERT");
        EXPECT_EQ(forms::ActiveControl(), &Msg().bas__mess_type);
      })
      .Tab()
      .Do("select text", [&] { SelectAll(Msg().bas__message_text)(); })
      .Type("This customer exists.")
      .Do("save", [&] { Msg().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT message_text FROM qvd_screen_messages WHERE module_name = 'CUSTMAS' AND mess_nr = "
                        "'06'"),
                  Rows{"This customer exists."});
        EXPECT_EQ(msgms_ms().State(0).FormMode, "SHOW");
      })
      // Browsing passes own and standard messages in number order.
      .Do("first", [&] { Msg().com_first.UserClick(); })
      .Check([&] { EXPECT_EQ(Msg().bas__mess_nr.Text(), "05"); })
      .Do("next", [&] { Msg().com_next.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Msg().bas__mess_nr.Text(), "06");
        EXPECT_EQ(msgms_ms_GetBufferValue("DATA", "tmp", "edit_mode", 0), "UPDATE");
      })
      .Do("next", [&] { Msg().com_next.UserClick(); })
      .Check([&] { EXPECT_EQ(Msg().bas__message_text.Text(), "Do you want to delete the record?"); })
      // Deleting a standard message writes nothing.
      .Do("delete", [&] { Msg().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_lang_message WHERE build_block = 'M_TAB' AND mess_nr = '09'"),
                  Rows{"1"});
        EXPECT_EQ(project_manager::design_tviews().Refreshed().back(), "MESSAGES");
      })
      // The number check.
      .Do("select number", [&] { SelectAll(Msg().bas__mess_nr)(); })
      .Type("99")
      .Tab()
      .Answer(vbOK, "Valid input 01-98.")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Msg().bas__mess_nr); })
      .Do("close", [&] { Msg().com_close.UserClick(); });
  Start(user);
}

// A new message: the number is taken with two digits, the type and the
// text are checked on leaving their fields, and the save refuses a text
// that never passed its check.
TEST_F(PartFormsTest, NewMessageFieldsAreCheckedOnLeaving) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", OpenNewMessage)
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Msg().bas__mess_nr);
        EXPECT_EQ(appservices::gVsCurrField, "msgms_mf_bas__mess_nr 0");
      })
      // A letter does not get into the number.
      .Type("4x")
      .Tab()
      .Check([&] {
        EXPECT_EQ(msgms_ms().State(0).FormMode, "INSERT");
        EXPECT_EQ(Msg().bas__mess_nr.Text(), "04");
        EXPECT_EQ(Msg().bas__mess_type.Text(), "W");
        EXPECT_EQ(forms::ActiveControl(), &Msg().bas__mess_type);
      })
      // A type outside the six is refused and the type at focus comes back.
      .Do("select type", [&] { SelectAll(Msg().bas__mess_type)(); })
      .Type("x")
      .Check([&] { EXPECT_EQ(Msg().bas__mess_type.Text(), "X"); })
      .Tab()
      .Answer(vbOK, "Valid input W, A, Q, F, T or H.")
      .Check([&] {
        EXPECT_EQ(Msg().bas__mess_type.Text(), "W");
        EXPECT_EQ(forms::ActiveControl(), &Msg().bas__mess_type);
        EXPECT_EQ(msgms_ms_GetBufferValue("VALID", "qvd_screen_messages", "mess_type", 0), "N");
      })
      .Do("select type", [&] { SelectAll(Msg().bas__mess_type)(); })
      .Type("q")
      // A field left for a button ends its check with the checks skipped.
      .Do("focus on save", [&] { Msg().com_save.SetFocus(); })
      .Check([&] {
        EXPECT_EQ(msgms_ms_GetBufferValue("VALID", "qvd_screen_messages", "mess_type", 0), "Y");
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
      })
      // The text has not passed its check yet: the save refuses.
      .Do("save", [&] { Msg().com_save.UserClick(); })
      .Answer(vbOK, "Check all fields for valid input")
      .Check([&] {
        EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_screen_messages WHERE module_name = 'CUSTMAS' AND mess_nr = '04'"),
                  Rows{"0"});
      })
      .Do("text", [&] { Msg().bas__message_text.UserClick(); })
      // A text of blanks is refused.
      .Type("   ")
      .Tab()
      .Answer(vbOK, "Give Message Text.")
      .Check([&] {
        EXPECT_EQ(Msg().bas__message_text.Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &Msg().bas__message_text);
      })
      .Type("Print the list?")
      .Tab()
      .Do("save", [&] { Msg().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT mess_type || '|' || message_text FROM qvd_screen_messages WHERE module_name = "
                        "'CUSTMAS' AND mess_nr = '04'"),
                  Rows{"Q|Print the list?"});
        EXPECT_EQ(msgms_ms().State(0).FormMode, "SHOW");
      })
      .Do("close", [&] { Msg().com_close.UserClick(); });
  Start(user);
}

// Undo in a new message puts its type and text back and keeps its number,
// so the save stores the message under that number; a message whose number
// is blank is refused and nothing is stored under a blank key.
TEST_F(PartFormsTest, UndoKeepsTheNumberOfANewMessageAndABlankNumberIsRefused) {
  auto stored = [&](const std::string& number) {
    return Query("SELECT COUNT(*) FROM qvd_screen_messages WHERE module_name = 'CUSTMAS' AND mess_nr = '" + number +
                 "'");
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", OpenNewMessage)
      .Type("7")
      .Tab()
      .Check([&] { ASSERT_EQ(msgms_ms().State(0).FormMode, "INSERT"); })
      .Do("select type", [&] { SelectAll(Msg().bas__mess_type)(); })
      .Type("q")
      .Tab()
      .Type("Gone?")
      .Do("undo", [&] { Msg().com_undo.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Msg().bas__mess_nr.Text(), "07");
        EXPECT_EQ(Msg().bas__mess_type.Text(), "W");
        EXPECT_EQ(Msg().bas__message_text.Text(), "");
      })
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Msg().bas__message_text); })
      .Type("Kept?")
      .Tab()
      .Do("save", [&] { Msg().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT mess_type || '|' || message_text FROM qvd_screen_messages WHERE module_name = "
                        "'CUSTMAS' AND mess_nr = '07'"),
                  Rows{"W|Kept?"});
        EXPECT_EQ(stored(" "), Rows{"0"});
        EXPECT_EQ(msgms_ms().State(0).FormMode, "SHOW");
      })
      // A new message whose number field has been emptied.
      .Do("number", [&] { SelectAll(Msg().bas__mess_nr)(); })
      .Type("8")
      .Tab()
      .Tab()
      .Type("No number")
      .Tab()
      .Do("empty the number", [&] { Msg().bas__mess_nr.SetText(""); })
      .Do("save", [&] { Msg().com_save.UserClick(); })
      .Answer(vbOK, "Check all fields for valid input")
      .Check([&] {
        EXPECT_EQ(stored(" "), Rows{"0"});
        EXPECT_EQ(stored(""), Rows{"0"});
        EXPECT_EQ(msgms_ms().State(0).FormMode, "INSERT");
      })
      .Do("undo", [&] { Msg().com_undo.UserClick(); })
      .Do("close", [&] { Msg().com_close.UserClick(); });
  Start(user);
}

// The message window's activation makes its module current without
// touching the main window's toolbar panels; a save that comes back with the
// status of an unexpected error says so without a full stop after "error".
TEST_F(PartFormsTest, TheMessageWindowLeavesTheToolbarAndNamesAnUnexpectedError) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  forms::Panel3D* module = nullptr;
  user.Do("panel", [&] {
        module = dynamic_cast<forms::Panel3D*>(frame->Find("curr_module"));
        ASSERT_NE(module, nullptr);
        module->Caption = " before";
      })
      .Do("open", OpenNewMessage)
      .Check([&] {
        EXPECT_EQ(appservices::gVsCurrModule, "CUSTMAS");
        EXPECT_EQ(module->Caption, " before");
      })
      .Type("41")
      .Tab()
      .Check([&] { EXPECT_EQ(msgms_ms().State(0).FormMode, "INSERT"); })
      .Do("text", [&] { Msg().bas__message_text.UserClick(); })
      .Type("Print it?")
      .Tab()
      .Do("status left over", [] {
        appservices::gVsMiddleware = "OTHER";
        design::gVsIoStatus = "UNEXP_ERROR";
      })
      .Do("save", [&] { Msg().com_save.UserClick(); })
      .Answer(vbOK, "Unexpected error: UNEXP_ERROR")
      .AnswerStartingWith(vbOK, "Update operation failed.\r\n")
      .Check([&] { EXPECT_EQ(msgms_ms().State(0).FormMode, "SHOW"); })
      .Do("close", [&] {
        appservices::gVsMiddleware = "ODBC";
        Msg().com_close.UserClick();
      });
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

// The first activation makes the window's number field the one that gets
// the focus back, also when its first area cannot give the focus to a field:
// it never stays a field of another window.
TEST_F(PartFormsTest, TheFirstActivationMakesTheNumberTheFieldThatGetsTheFocusBack) {
  auto window = [](std::size_t n) -> MessageForm& {
    return static_cast<MessageForm&>(*msgms_ms().mVoForms.at(n));
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open two", [] {
        OpenNewMessage();
        OpenNewMessage();
      })
      .Check([&] { ASSERT_EQ(msgms_ms().mVoForms.size(), 2u); })
      .Do("close the second", [&] { window(1).com_close.UserClick(); })
      .Do("the type cannot take the focus", [&] {
        MessageForm& again = window(1);
        again.LoadEvent += [&again] { again.bas__mess_type.SetEnabled(false); };
        // The field of the other window that had the focus last.
        appservices::gVoFocusField = &window(0).bas__mess_nr;
      })
      .Do("open message 07 in the freed slot", [] {
        appservices::gVsCurrModule = "CUSTMAS";
        appservices::gVsCurrBuildBlock = "M_TAB";
        msgms_ms_OpenForm("DM_DETAILS/07/", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
      })
      // The window's first focus lands on the number, which asks before
      // it leaves the new message; staying gives the focus back.
      .Answer(forms::vbNo, "Do you want to leave Attributes without saving current record?")
      .Check([&] {
        EXPECT_EQ(msgms_ms().State(1).FocusArea, "FLD");
        EXPECT_EQ(appservices::gVoFocusField, &window(1).bas__mess_nr);
        EXPECT_EQ(forms::ActiveControl(), &window(1).bas__mess_nr);
      })
      .Do("close", [&] {
        window(1).bas__mess_type.SetEnabled(true);
        window(1).com_close.UserClick();
      })
      .Answer(vbYes, "Form: Maintain Message[ 2].\n\nClose without saving your changes?")
      .Do("close the first", [&] { window(0).com_close.UserClick(); });
  Start(user);
}

// An own message opened from the manager enters Update mode on its type;
// a save after another user changed the stored text is refused and keeps
// what was typed. A number preset from the manager that has no message
// opens Insert mode, and the save refuses until the number has passed its
// check in the key area. Two windows save into their own modules.
TEST_F(PartFormsTest, MessagesChangedElsewhereOrNeverCheckedAreNotSaved) {
  auto window = [](std::size_t n) -> MessageForm& {
    return static_cast<MessageForm&>(*msgms_ms().mVoForms.at(n));
  };
  auto open = [](const std::string& module, const std::string& block, const std::string& caller) {
    return [=] {
      appservices::gVsCurrModule = module;
      appservices::gVsCurrBuildBlock = block;
      msgms_ms_OpenForm(caller, 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
    };
  };
  const std::string own05 = "SELECT message_text FROM qvd_screen_messages WHERE module_name = 'CUSTMAS' AND mess_nr = '05'";
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open message 05", open("CUSTMAS", "M_TAB", "DM_DETAILS/05/"))
      .Check([&] {
        EXPECT_EQ(msgms_ms().State(0).FormMode, "UPDATE");
        EXPECT_EQ(msgms_ms_GetBufferValue("DATA", "tmp", "edit_mode", 0), "UPDATE");
        EXPECT_EQ(forms::ActiveControl(), &Msg().bas__mess_type);
      })
      .Do("another user", [&] {
        Query("UPDATE qvd_screen_messages SET message_text = 'Changed elsewhere' WHERE module_name = 'CUSTMAS' AND "
              "mess_nr = '05'");
      })
      .Tab()
      .Do("select text", [&] { SelectAll(Msg().bas__message_text)(); })
      .Type("Mine")
      .Tab()
      .Do("save", [&] { Msg().com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user")
      .Check([&] {
        EXPECT_EQ(Query(own05), Rows{"Changed elsewhere"});
        EXPECT_EQ(Msg().bas__message_text.Text(), "Mine");
        EXPECT_EQ(msgms_ms().State(0).FormMode, "UPDATE");
      })
      .Do("close", [&] { Msg().com_close.UserClick(); })
      .Answer(vbYes, "Form: Maintain Message[ 1].\n\nClose without saving your changes?")
      // A preset number without a message: Insert mode with that number.
      .Do("open message 42", open("CUSTMAS", "M_TAB", "DM_DETAILS/42/"))
      .Check([&] {
        EXPECT_EQ(msgms_ms().State(0).FormMode, "INSERT");
        EXPECT_EQ(Msg().bas__mess_nr.Text(), "42");
        EXPECT_EQ(Msg().bas__mess_type.Text(), "W");
      })
      .Tab()
      .Type("Preset")
      .Tab()
      .Do("save", [&] { Msg().com_save.UserClick(); })
      .Answer(vbOK, "Check all fields for valid input")
      .Check([&] {
        EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_screen_messages WHERE mess_nr = '42'"), Rows{"0"});
        EXPECT_EQ(msgms_ms().State(0).FormMode, "INSERT");
      })
      // The number entered again in the key area passes its check.
      .Do("number", [&] { Msg().bas__mess_nr.UserClick(); })
      .Answer(vbYes, "Do you want to leave Attributes without saving current record?")
      .Tab()
      .Check([&] {
        EXPECT_EQ(msgms_ms_GetBufferValue("VALID", "qvd_screen_messages", "mess_nr", 0), "Y");
        EXPECT_EQ(msgms_ms().State(0).FormMode, "INSERT");
      })
      .Tab()
      .Type("Preset")
      .Tab()
      .Do("save", [&] { Msg().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT module_name || '|' || message_text FROM qvd_screen_messages WHERE mess_nr = '42'"),
                  Rows{"CUSTMAS|Preset"});
      })
      // A second window of another module beside the first: each saves
      // into its own module.
      .Do("open CUSTLST's", open("CUSTLST", "S_TAB", "DM_DETAILS/ /"))
      .Check([&] { ASSERT_EQ(msgms_ms().mVoForms.size(), 2u); })
      .Type("43")
      .Tab()
      .Tab()
      .Type("Of the list")
      .Tab()
      .Do("save", [&] { window(1).com_save.UserClick(); })
      .Do("activate the first", [&] { forms::ActivateForm(window(0)); })
      .Check([&] { EXPECT_EQ(appservices::gVsCurrModule, "CUSTMAS"); })
      .Do("number", [&] { SelectAll(window(0).bas__mess_nr)(); })
      .Type("43")
      .Tab()
      .Tab()
      .Type("Of the customer")
      .Tab()
      .Do("save", [&] { window(0).com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT module_name || '|' || message_text FROM qvd_screen_messages WHERE mess_nr = '43' "
                        "ORDER BY module_name"),
                  (Rows{"CUSTLST|Of the list", "CUSTMAS|Of the customer"}));
      })
      .Do("close both", [&] {
        window(1).com_close.UserClick();
        window(0).com_close.UserClick();
      });
  Start(user);
}

}  // namespace
}  // namespace module_parts
