// The command button form in the running builder on the demo dataset
// KIVROD, driven by the scripted user as the Project and Design Manager
// opens it for the module CUSTMAS.
#include <gtest/gtest.h>

#include <filesystem>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/find/finders.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/module_parts/command_button.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "design/utility/shell/design_db_load.h"
#include "platform/base/text.h"
#include "platform/forms/runtime.h"
#include "platform/shell/help.h"

namespace module_parts::testing {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using forms::vbNo;
using forms::vbOK;
using forms::vbYes;

class CommandButtonFormTest : public KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    ResetFormsOf(cmdma_ms());
  }
  void TearDown() override {
    ResetFormsOf(cmdma_ms());
    MainWindowTest::TearDown();
  }

  // Opens the form as the manager's detail command does for CUSTMAS.
  forms::ScriptedUser& Open(forms::ScriptedUser& user, const std::string& context) {
    return user.Do("open " + context, [context] {
      appservices::gVsCurrModule = "CUSTMAS";
      appservices::gVsCurrBuildBlock = "M_TAB";
      cmdma_ms_OpenForm(context, 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
    });
  }
  CommandButtonForm& Form(int n = 0) {
    return static_cast<CommandButtonForm&>(*cmdma_ms().mVoForms.at(static_cast<std::size_t>(n)));
  }
  // Runs a statement as another user of the design database.
  void OtherUser(const std::string& sql) {
    testing::OtherUser other(database.string(), "", "");
    ASSERT_TRUE(other.Exec(sql)) << sql;
  }
  const appservices::FormInstanceState& State(int n = 0) { return cmdma_ms().State(n); }
};

// Opened for button 1, changed, saved; changed again while another user
// changed the row; undone; closed.
TEST_F(CommandButtonFormTest, EditsAButtonAndRefusesToOverwriteAnotherUsersChange) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/1/").Check([&] {
    CommandButtonForm& f = Form();
    EXPECT_EQ(f.Caption, "Maintain Command Button[ 1] [CUSTMAS] ");
    EXPECT_EQ(State().FormMode, "UPDATE");
    EXPECT_EQ(State().FocusArea, "FLD");
    EXPECT_EQ(f.bas__prog_func_nr.Text(), "1");
    EXPECT_EQ(f.bas__function_text.Text(), "Find Customer");
    EXPECT_EQ(f.bas__module_or_panel.Text(), "CUSTLST");
    EXPECT_EQ(f.SR02_comment_text.Text(), "Find a customer");
    EXPECT_TRUE(f.OptionAlways.Value());
    EXPECT_EQ(f.bas__validation_code.Value(), 0);
    EXPECT_EQ(forms::ActiveControl(), &f.bas__function_text);
    // The focused field names itself by its key alone.
    EXPECT_EQ(appservices::gVsCurrField, "cmdma_mf_bas__function_text");
    EXPECT_EQ(design::StatusBarInfo(), "  Edit record attributes (Update mode)");
    EXPECT_TRUE(frame->M("file_com_save").Enabled());
    EXPECT_FALSE(frame->M("edit_com_attributes").Enabled());
  });
  user.Do("select label", [&] { SelectAll(Form().bas__function_text)(); })
      .Type("Customers")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT function_text FROM qvd_screen_functions WHERE module_name = 'CUSTMAS'"),
                  std::vector<std::string>{"Customers"});
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__prog_func_nr);
        EXPECT_EQ(project_manager::design_tviews().Refreshed(), std::vector<std::string>{"BUTTONS"});
        EXPECT_EQ(design::StatusBarInfo(),
                  "  Enter a Id or browse with First/Prev/Next/Last, then press TAB to edit the record");
      })
      // Enter in the key area opens the attributes again.
      .Enter()
      .Check([&] { EXPECT_EQ(State().FormMode, "UPDATE"); })
      .Do("another user", [&] {
        OtherUser("UPDATE qvd_screen_functions SET description = 'Theirs' WHERE module_name = 'CUSTMAS'");
      })
      .Do("select label", [&] { SelectAll(Form().bas__function_text)(); })
      .Type("Mine")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Form().bas__function_text.Text(), "Mine");
        EXPECT_EQ(Query("SELECT description FROM qvd_screen_functions WHERE module_name = 'CUSTMAS'"),
                  std::vector<std::string>{"Theirs"});
      })
      .Menu(frame->M("edit_menu"))
      .Menu(frame->M("edit_com_undo"))
      .Check([&] { EXPECT_EQ(Form().bas__function_text.Text(), "Customers"); })
      .Do("select label", [&] { SelectAll(Form().bas__function_text)(); })
      .Type("Changed")
      .Escape()
      .Answer(vbNo, "Form: Maintain Command Button[ 1] [CUSTMAS] .\n\nClose without saving your changes?")
      .Check([&] { EXPECT_TRUE(Form().Loaded()); })
      .Escape()
      .Answer(vbYes, "Form: Maintain Command Button[ 1] [CUSTMAS] .\n\nClose without saving your changes?")
      .Check([&] {
        EXPECT_FALSE(Form().Loaded());
        EXPECT_FALSE(State().InUse);
      });
  Start(user);
}

// A new button: the key checked key by key, the module checked against the
// connections, picked with the connection finder, saved; then browsed and
// deleted.
TEST_F(CommandButtonFormTest, InsertsBrowsesAndDeletesButtons) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Form().bas__prog_func_nr.Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__prog_func_nr);
        EXPECT_FALSE(Form().Func(1).Enabled());
      })
      .Type("9x3")  // 9 and x are dropped with a beep
      .Check([&] { EXPECT_EQ(Form().bas__prog_func_nr.Text(), "3"); })
      .Tab()
      .Check([&] {
        CommandButtonForm& f = Form();
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__function_text);
        EXPECT_TRUE(f.OptionAlways.Value());
        EXPECT_EQ(f.bas__validation_code.Value(), 0);
        EXPECT_TRUE(f.Func(1).Enabled());
        EXPECT_EQ(cmdma_ms_GetBufferValue("DATA", "qvd_screen_functions", "latest_update", 0).size(), 6u);
      })
      // Save with nothing typed: leaving the label refuses it, then the
      // save's own tests run and the last failing one wins.
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Button Label is Mandatory.")
      .Answer(vbOK, "Module to Activate is Mandatory.")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().bas__module_or_panel); })
      .Type("nosuch")
      .Check([&] { EXPECT_EQ(Form().bas__module_or_panel.Text(), "NOSUCH"); })
      .Tab()
      .Answer(vbOK, "Module not connected.")
      .Check([&] {
        EXPECT_EQ(Form().bas__module_or_panel.Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__module_or_panel);
      })
      // The connection finder from function button 1.
      .Do("...", [&] { Form().Func(1).UserClick(); })
      .Check([&] {
        find::FindWindow& w = *find::Finder("confi")->window;
        EXPECT_EQ(w.Caption, "Find Module Connections");
        EXPECT_EQ(w.grd_stab.Rows(), 2);
        EXPECT_EQ(w.grd_stab.TextMatrix(1, 1), "CUSTLST");
        EXPECT_EQ(w.grd_stab.TextMatrix(1, 2), "Find a customer");
        EXPECT_FALSE(Form().Enabled());
      })
      .Do("OK", [&] { find::Finder("confi")->window->com_return_value.UserClick(); })
      .Check([&] {
        CommandButtonForm& f = Form();
        EXPECT_TRUE(f.Enabled());
        EXPECT_EQ(f.bas__module_or_panel.Text(), "CUSTLST");
        EXPECT_EQ(f.SR02_comment_text.Text(), "Find a customer");
        EXPECT_EQ(f.bas__description.Text(), "Find a customer");
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Button Label is Mandatory.")
      .Type("Rent")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Query("SELECT function_text FROM qvd_screen_functions WHERE prog_func_nr = '3'"),
                  std::vector<std::string>{"Rent"});
        EXPECT_EQ(Query("SELECT description FROM qvd_screen_functions WHERE prog_func_nr = '3'"),
                  std::vector<std::string>{"Find a customer"});
        EXPECT_EQ(Query("SELECT DISTINCT prog_func_3 FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS'"),
                  std::vector<std::string>{"Y"});
      })
      .Do("first", [&] { Form().com_first.UserClick(); })
      .Check([&] { EXPECT_EQ(Form().bas__function_text.Text(), "Find Customer"); })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Check([&] { EXPECT_EQ(Form().bas__prog_func_nr.Text(), "3"); })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Answer(vbOK, "No more records.")
      .Check([&] {
        EXPECT_EQ(Form().bas__prog_func_nr.Text(), "3");
        EXPECT_EQ(State().FocusArea, "KEY");
      })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_TRUE(Query("SELECT function_text FROM qvd_screen_functions WHERE prog_func_nr = '3'").empty());
        EXPECT_EQ(Form().bas__prog_func_nr.Text(), "3");
        EXPECT_EQ(Form().bas__function_text.Text(), "");
        EXPECT_EQ(Query("SELECT DISTINCT prog_func_3 FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS'"),
                  std::vector<std::string>{"N"});
      })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbOK, "Record does not exist.")
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A module with 120 connections: the finder reads them 50 at a time and
// hands the chosen one back into the form.
TEST_F(CommandButtonFormTest, TheConnectionFinderPagesAndReturnsTheChosenConnection) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("connections", [&] {
    testing::OtherUser other(database.string(), "", "");
    for (int i = 1; i <= 120; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "M%03d", i);
      ASSERT_TRUE(other.Exec(std::string("INSERT INTO qvd_screen_general (module_name, build_block, description) "
                                         "VALUES ('") + name + "', 'M_TAB', 'x')"));
      ASSERT_TRUE(other.Exec(std::string("INSERT INTO qvd_screen_extsub (module_name, module_to_call, "
                                         "comment_text) VALUES ('CUSTMAS', '") + name + "', 'Calls " + name + "')"));
    }
  });
  auto window = [] { return find::Finder("confi")->window.get(); };
  Open(user, "DM_DETAILS/ /")
      .Type("4")
      .Tab()
      .Type("Go")
      .Tab()
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().bas__module_or_panel); })
      .Do("...", [&] { Form().Func(1).UserClick(); })
      .Check([&] {
        find::FindWindow& w = *window();
        EXPECT_EQ(w.grd_stab.Rows(), 51);
        EXPECT_EQ(w.grd_stab.TextMatrix(1, 1), "CUSTLST");
        EXPECT_EQ(w.grd_stab.TextMatrix(50, 0), "50");
        EXPECT_TRUE(w.com_next_page.Enabled());
        EXPECT_EQ(forms::ActiveControl(), &w.grd_stab);
      })
      .Do("next page", [&] { window()->com_next_page.UserClick(); })
      .Do("next page", [&] { window()->com_next_page.UserClick(); })
      .Check([&] {
        find::FindWindow& w = *window();
        EXPECT_EQ(w.grd_stab.Rows(), 122);
        EXPECT_EQ(w.grd_stab.TextMatrix(121, 0), "121");
        EXPECT_EQ(w.grd_stab.TextMatrix(121, 1), "M120");
        EXPECT_FALSE(w.com_next_page.Enabled());
        EXPECT_EQ(w.grd_stab.Row(), 101);
        EXPECT_EQ(w.grd_stab.TopRow(), 72);
      })
      .Do("choose row 101", [&] { window()->grd_stab.SetRow(101); })
      .Do("OK", [&] { window()->com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__module_or_panel.Text(), "M100");
        EXPECT_EQ(Form().SR02_comment_text.Text(), "Calls M100");
        EXPECT_EQ(Form().bas__description.Text(), "Calls M100");
        EXPECT_EQ(appservices::gVsFindClosed, "N");
      })
      // Cancel hands nothing back.
      .Do("...", [&] { Form().Func(1).UserClick(); })
      .Escape()
      .Check([&] { EXPECT_EQ(Form().bas__module_or_panel.Text(), "M100"); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT module_or_panel FROM qvd_screen_functions WHERE prog_func_nr = '4'"),
                  std::vector<std::string>{"M100"});
      });
  Start(user);
}

// The focus protocol: Enter waits for the focused field's check and saves
// only when it passes; the key field asks before the attributes are left;
// the popup offers what the area allows.
TEST_F(CommandButtonFormTest, EnterWaitsForTheFieldCheckAndTheKeyFieldAsksBeforeLeaving) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Type("6")
      .Tab()
      .Check([&] { EXPECT_EQ(State().FormMode, "INSERT"); })
      .Type("Six")
      .Tab()
      .BackTab()
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__function_text);
        EXPECT_EQ(appservices::gVsFieldCheck, "Y");
      })
      .Do("empty the label", [&] { Form().bas__function_text.SetText(""); })
      .Enter()
      .Answer(vbOK, "Button Label is Mandatory.")
      .Check([&] {
        EXPECT_EQ(appservices::gVsPendingCommand, "com_save_menu");
        EXPECT_EQ(Form().bas__function_text.Text(), "Six");
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_TRUE(Query("SELECT prog_func_nr FROM qvd_screen_functions WHERE prog_func_nr = '6'").empty());
      })
      // The refused label stays marked invalid until it passes its check.
      .Do("label", [&] { Form().bas__function_text.SetFocus(); })
      .Tab()
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().bas__module_or_panel); })
      .Type("CUSTLST")
      .Do("key field", [&] { Form().bas__prog_func_nr.SetFocus(); })
      .Answer(vbNo, "Do you want to leave Attributes without saving current record?")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(Form().bas__function_text.Text(), "Six");
      })
      .Do("module", [&] { Form().bas__module_or_panel.SetFocus(); })
      .Enter()
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Query("SELECT function_text FROM qvd_screen_functions WHERE prog_func_nr = '6'"),
                  std::vector<std::string>{"Six"});
      })
      // The popup of the key area.
      .Do("right click", [&] { Form().key_frame.UserClick(forms::vbRightButton); })
      .DismissPopup()
      .Check([&] {
        for (const char* on : {"mtab_popup_com_attributes", "mtab_popup_com_delete", "mtab_popup_com_first",
                               "mtab_popup_com_last", "mtab_popup_com_close", "mtab_popup_com_help"})
          EXPECT_TRUE(frame->M(on).Enabled()) << on;
        for (const char* off : {"mtab_popup_com_save", "mtab_popup_com_undo", "mtab_popup_com_func_1"})
          EXPECT_FALSE(frame->M(off).Enabled()) << off;
        EXPECT_EQ(appservices::gVoPopupForm, &Form());
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A window opened from another form carries that form's caption and cannot
// be minimised; no window can be maximised.
TEST_F(CommandButtonFormTest, WindowsOfAnotherFormAreNeitherMinimisedNorMaximised) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open from a form", [&] {
        appservices::gVsCurrModule = "CUSTMAS";
        cmdma_ms_OpenForm("conma_mB", 0, "Maintain Connection[ 1] [CUSTMAS] ", &project_manager::design_tviews());
      })
      .Check([&] { EXPECT_EQ(Form().Caption, "Maintain Connection[ 1] [CUSTMAS] , (Maintain)"); })
      .Do("minimise", [&] { Form().SetWindowState(forms::vbMinimized); })
      .Answer(vbOK, "Minimizing is only supported when the window is activated from the menu or a navigator.")
      .Check([&] {
        EXPECT_EQ(Form().WindowState(), forms::vbNormal);
        EXPECT_EQ(State().Minimised, 0);
      })
      .Do("maximise", [&] { Form().SetWindowState(forms::vbMaximized); })
      .Check([&] { EXPECT_EQ(Form().WindowState(), forms::vbNormal); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Open(user, "DM_DETAILS/ /")
      .Do("minimise", [&] { Form().SetWindowState(forms::vbMinimized); })
      .Check([&] {
        EXPECT_EQ(Form().WindowState(), forms::vbMinimized);
        EXPECT_EQ(State().Minimised, 1);
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
      });
  Start(user);
}

// The Help button opens the form's topic and gives the field its focus
// back; Alt+G and the Guide Me panel show the command button guide. A new
// button whose key was never checked (Enter after a right press, which
// skips the check) is refused at the save; a write that the
// middleware cannot make shows the call's and the operation's messages and
// the key area keeps what was typed.
TEST_F(CommandButtonFormTest, HelpGuideAndRefusedOrFailedSaves) {
  std::vector<std::string> guides;
  const auto shown_before = appservices::gShowGuideModal;
  const std::string middleware_before = appservices::gVsMiddleware;
  appservices::gShowGuideModal = [&guides](const std::string& id) { guides.push_back(id); };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user, "DM_DETAILS/ /")
      .Type("5")
      // The right press skips the key's check as Enter leaves it for the
      // attributes.
      .Do("right click", [&] { Form().key_frame.UserClick(forms::vbRightButton); })
      .DismissPopup()
      .Enter()
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_NE(cmdma_ms_GetBufferValue("VALID", "qvd_screen_functions", "prog_func_nr", 0), "Y");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__function_text);
      })
      .Do("Help", [&] { Form().com_helpF1.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().HelpContextID, appservices::HelpContextOf("mnt_cmd_btn").value_or(-1));
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__function_text);
      })
      .Type("Five")
      .Tab()
      .Type("CUSTLST")
      .Tab()
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Check all fields for valid input.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_TRUE(Query("SELECT function_text FROM qvd_screen_functions WHERE prog_func_nr = '5'").empty());
      })
      // Back to the key, checked this time, and the same button again.
      .Do("key field", [&] { Form().bas__prog_func_nr.SetFocus(); })
      .Answer(vbYes, "Do you want to leave Attributes without saving current record?")
      .Tab()
      .Check([&] { EXPECT_EQ(State().FormMode, "INSERT"); })
      .Type("Five")
      .Tab()
      .Type("CUSTLST")
      .Tab()
      // No write: the middleware takes no call.
      .Do("no middleware", [&] { appservices::gVsMiddleware = "NONE"; })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .AnswerStartingWith(vbOK, "Call to SaveRecord failed\r\n")
      .AnswerStartingWith(vbOK, "Update operation failed.\r\n")
      .Check([&] {
        appservices::gVsMiddleware = middleware_before;
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__prog_func_nr);
        EXPECT_EQ(Form().bas__function_text.Text(), "Five");
        EXPECT_EQ(Form().bas__module_or_panel.Text(), "CUSTLST");
        EXPECT_TRUE(Query("SELECT function_text FROM qvd_screen_functions WHERE prog_func_nr = '5'").empty());
      })
      .Key('G', forms::vbAltMask)
      .Do("Guide Me panel", [&] { Form().com_guide.UserClick(); })
      .Check([&] { EXPECT_EQ(guides, (std::vector<std::string>{"COM_BUTTON", "COM_BUTTON"})); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
  appservices::gShowGuideModal = shown_before;
  appservices::gVsMiddleware = middleware_before;
}

// A window loaded on its own opens a regular instance instead.
TEST_F(CommandButtonFormTest, AWindowLoadedDirectlyOpensARegularInstance) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::unique_ptr<CommandButtonForm> direct;
  user.Do("load directly", [&] {
        appservices::gVsCurrModule = "CUSTMAS";
        direct = std::make_unique<CommandButtonForm>();
        direct->Show();
      })
      .Check([&] {
        EXPECT_FALSE(direct->Loaded());
        ASSERT_EQ(cmdma_ms().OpenWindows().size(), 1u);
        EXPECT_EQ(Form().Caption, "Maintain Command Button[ 1] [CUSTMAS] ");
        EXPECT_EQ(State().CallerName, "");
        Form().com_close.UserClick();
      });
  Start(user);
}

// Buttons whose module to activate is no usable design module are shown but
// not opened for editing.
TEST_F(CommandButtonFormTest, RefusesToEditButtonsOfOtherBuildingBlocks) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("buttons", [&] {
    OtherUser("INSERT INTO qvd_screen_functions (module_name, prog_func_nr, function_text, activate_code, "
              "validation_code, module_or_panel, description, function_type, latest_update) VALUES ('CUSTMAS', "
              "'5', 'Panel', ' ', 'N', 'PANELX', 'p', 'P', '2000-01-01 00:00:00')");
  });
  Open(user, "DM_DETAILS/5/")
      .Answer(vbOK, "Panel PANELX.\n\nThis is a panel and is only used in the VT version of PRAVIK.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Form().bas__function_text.Text(), "Panel");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__prog_func_nr);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A second and third window from the main menu are numbered and cascaded;
// a closed slot is used again.
TEST_F(CommandButtonFormTest, InstancesAreNumberedCascadedAndReused) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  // Each window keeps a valid key in its key field: leaving an empty one for
  // another window is refused.
  Open(user, "DM_DETAILS/ /").Type("7");
  Open(user, "DM_DETAILS/ /").Type("7");
  Open(user, "DM_DETAILS/ /").Type("7").Check([&] {
    ASSERT_EQ(cmdma_ms().mVoForms.size(), 3u);
    EXPECT_EQ(Form(1).Caption, "Maintain Command Button[ 2] [CUSTMAS] ");
    EXPECT_EQ(Form(2).Caption, "Maintain Command Button[ 3] [CUSTMAS] ");
    const int step = Form(1).Left - Form(0).Left;
    EXPECT_GT(step, 0);
    EXPECT_EQ(Form(1).Top - Form(0).Top, step);
    EXPECT_EQ(Form(2).Left - Form(0).Left, 2 * step);
  });
  // Closed without being activated: leaving the empty key field of the
  // active window would be refused.
  user.Do("close 1 from outside", [&] { Form(1).Unload(forms::vbAppWindows); }).Check([&] {
    EXPECT_FALSE(State(1).InUse);
  });
  Open(user, "DM_DETAILS/1/").Check([&] {
    EXPECT_EQ(cmdma_ms().mVoForms.size(), 3u);
    EXPECT_EQ(Form(1).bas__prog_func_nr.Text(), "1");
    EXPECT_TRUE(State(1).InUse);
    EXPECT_EQ(Form(1).Caption, "Maintain Command Button[ 2] [CUSTMAS] ");
    EXPECT_EQ(State(1).FormMode, "UPDATE");
  });
  user.Do("close all from outside", [&] {
    for (int i = 2; i >= 0; --i) Form(i).Unload(forms::vbAppWindows);
  });
  Open(user, "DM_DETAILS/ /").Check([&] {
    EXPECT_EQ(cmdma_ms().mVoForms.size(), 1u);
    EXPECT_EQ(Form(0).Caption, "Maintain Command Button[ 1] [CUSTMAS] ");
  });
  Start(user);
}

}  // namespace
}  // namespace module_parts::testing
