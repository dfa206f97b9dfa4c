// The status bar's windows: Current Settings, Current DB View and the
// Colour Options of the Options window.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/options_dialog.h"
#include "design/builder/mainwindow/customize_toolbars.h"
#include "design/builder/mainwindow/status_windows.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/shell/help.h"

namespace mainwindow::testing {
namespace {

namespace forms = platform::forms;
using MainWindowStatusTest = MainWindowTest;

TEST_F(MainWindowStatusTest, CurrentSettingsShowTheCurrentValuesInLowerCase) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("current",
          [] {
            appservices::gVsCurrTable = "CUSTOMER";
            appservices::gVsCurrModule = "CUSTMA";
            appservices::gVsSkipFieldCheck = "N";
          })
      .Do("hover",
          [&] {
            frame->com_show_curr_tables.MouseMove.Invoke(0, 0, 0, 0);
            EXPECT_EQ(frame->status_bar_info.Caption, " Show current settings");
          })
      .Menu(frame->M("currtab_item"))
      .Check([&] {
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
        auto& window = dynamic_cast<CurrTables&>(*forms::ActiveForm());
        EXPECT_EQ(window.curr_dset.Caption, "kivrod");
        EXPECT_EQ(window.curr_table.Caption, "customer");
        EXPECT_EQ(window.curr_mod.Caption, "custma");
        EXPECT_EQ(window.curr_proj.Caption, "");
      })
      .Do("OK", ClickOn("curr_tables", "com_ok"));
  Start(user);
}

TEST_F(MainWindowStatusTest, CurrentDbViewFollowsItsMenuItem) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("view", [] { appservices::gVsCurrView = "Cust_View"; })
      .Menu(frame->M("curr_db_view_item"))
      .Check([&] {
        EXPECT_TRUE(frame->M("curr_db_view_item").Checked);
        EXPECT_EQ(frame->CurrDbViewWindow().curr_view.Caption, "Cust_View");
        appservices::WOLK_ShowCurrTable();
        EXPECT_EQ(frame->CurrDbViewWindow().curr_view.Caption, " cust_view");
        frame->CurrDbViewWindow().Move(700, 800);
      })
      .CloseBox(frame->CurrDbViewWindow())
      .Check([&] { EXPECT_FALSE(frame->M("curr_db_view_item").Checked); })
      .Menu(frame->M("curr_db_view_item"))
      .Check([&] {
        EXPECT_EQ(frame->CurrDbViewWindow().Left, 700);
        EXPECT_EQ(frame->CurrDbViewWindow().Top, 800);
      })
      .Menu(frame->M("curr_db_view_item"))
      .Check([&] { EXPECT_FALSE(frame->CurrDbViewWindow().Loaded()); });
  Start(user);
}

TEST_F(MainWindowStatusTest, ColourOptionsChangeTheGlobalsOnlyOnClose) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("colours", [] { appservices::gShowColorOptions(); })
      .Do("table back 1", ClickOn("color_options", "com_tab_bcol_1"))
      .ChooseColor(255)
      .Do("module fore 2", ClickOn("color_options", "com_mod_fcol_2"))
      .CancelColorDialog()
      .Do("Cancel", ClickOn("color_options", "com_cancel"))
      .Check([] { EXPECT_EQ(appservices::CurrTableBackColor1, 8454143); })
      .Do("colours again", [] { appservices::gShowColorOptions(); })
      .Do("table back 1", ClickOn("color_options", "com_tab_bcol_1"))
      .ChooseColor(255)
      .Do("Close", ClickOn("color_options", "com_close"));
  Start(user);
  EXPECT_EQ(appservices::CurrTableBackColor1, 255);
  EXPECT_EQ(appservices::CurrModForeColor2, 0);
}

// The help of the windows reached from the status bar and the View menu:
// F1 on any control but the window's Help button opens the keyword search of
// the builder's help file; the Help button opens the window's own topic and
// leaves the focus on the button that closes the window.
TEST_F(MainWindowStatusTest, HelpOfTheSettingsColourAndToolbarWindows) {
  struct Case {
    const char* form;
    std::function<void(forms::ScriptedUser&)> open;
    const char* other;  // a control that is no Help button
    int topic;
    const char* back_to;
    std::function<void(forms::ScriptedUser&)> close;
  };
  const Case cases[] = {
      {"curr_tables", [this](forms::ScriptedUser& u) { u.Menu(frame->M("currtab_item")); }, "com_ok", 1592, "com_ok",
       [](forms::ScriptedUser& u) { u.Do("OK", ClickOn("curr_tables", "com_ok")); }},
      {"color_options",
       [this](forms::ScriptedUser& u) {
         u.Menu(frame->M("options_item")).Do("colours", ClickOn("wolk_options", "com_color"));
       },
       "com_cancel", 1605, "com_close",
       [](forms::ScriptedUser& u) {
         u.Do("Cancel", ClickOn("color_options", "com_cancel")).Do("Cancel", ClickOn("wolk_options", "com_view_cancel"));
       }},
      {"tbar_button_drag", [this](forms::ScriptedUser& u) { u.Menu(frame->M("modtbar_item")); }, "com_close", 1595,
       "com_close", [](forms::ScriptedUser& u) { u.Do("Close", ClickOn("tbar_button_drag", "com_close")); }},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases) {
    c.open(user);
    user.Do(std::string("F1 on ") + c.other,
            [&c] {
              forms::ActiveForm()->Ctl(c.other).SetFocus();
              forms::ActiveForm()->HelpContextID = 0;
              platform::shell::ClearHelpRecord();
            })
        .Key(forms::vbKeyF1)
        .Check([&c] {
          SCOPED_TRACE(c.form);
          EXPECT_EQ(forms::ActiveForm()->name(), c.form);
          EXPECT_EQ(forms::ActiveForm()->HelpContextID, 0);
          auto record = platform::shell::HelpRecord();
          ASSERT_EQ(record.size(), 1u);
          EXPECT_EQ(record[0].file, appservices::gVsWolkExeDir + "\\WOLKHELP.HLP");
          EXPECT_EQ(record[0].command, platform::shell::HelpCommand::kPartialKey);
          EXPECT_EQ(record[0].key, "");
        })
        .Do("Help", ClickOn(c.form, "com_helpF1"))
        .Check([&c] {
          SCOPED_TRACE(c.form);
          EXPECT_EQ(forms::ActiveForm()->HelpContextID, c.topic);
          // The topic opened; the lone Ctrl after it emptied the
          // application's help file name.
          const auto help = forms::GetJournal().Texts(forms::JournalKind::Help);
          ASSERT_FALSE(help.empty());
          EXPECT_EQ(help.back(), appservices::gVsWolkExeDir + "\\WOLKHELP.HLP " + std::to_string(c.topic));
          EXPECT_EQ(forms::App().HelpFile, "");
          ASSERT_NE(forms::ActiveControl(), nullptr);
          EXPECT_EQ(forms::ActiveControl()->name(), c.back_to);
        });
    c.close(user);
  }
  // Customize Toolbars cannot be maximised: it returns to its normal size.
  user.Menu(frame->M("modtbar_item"))
      .Do("maximise", [this] { frame->CustomizeToolbars().SetWindowState(forms::vbMaximized); })
      .Check([this] { EXPECT_EQ(frame->CustomizeToolbars().WindowState(), forms::vbNormal); })
      .Do("Close", ClickOn("tbar_button_drag", "com_close"));
  Start(user);
}

// The Help button of a window on the maintenance frame (Maintain View), and
// F1 with the focus on the button, open the builder's help file at the
// window's topic; F1 in a field opens its keyword search. (The find
// windows' Help is walked in the windows, walk_test.cpp.)
TEST_F(MainWindowStatusTest, HelpOfAMaintenanceWindowOpensItsTopic) {
  // The last help page opened: the builder's help file and the topic.
  auto opened = [](const std::string& topic) {
    return [topic] {
      const auto help = forms::GetJournal().Texts(forms::JournalKind::Help);
      ASSERT_FALSE(help.empty()) << topic;
      EXPECT_EQ(help.back(), appservices::gVsWolkExeDir + "\\WOLKHELP.HLP " + topic);
    };
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("a project", [] { appservices::gVsProject = "ORDERS"; })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("dict_new_submenu"))
      .Menu(frame->M("vwtma_m_item"))
      .Do("Help", ClickOn("vwtma_mB", "com_helpF1"))
      .Check(opened("3154"))
      .Check([] { EXPECT_EQ(forms::ActiveControl()->name(), "bas__view_name"); })
      .Do("F1 in the key field", [] { forms::GetJournal().Clear(); })
      .Key(forms::vbKeyF1)
      .Check(opened("keyword "))
      // The button's mouse press skips the field's check, as a person's
      // press on it would.
      .Do("focus on Help", [] {
        forms::GetJournal().Clear();
        appservices::gVsSkipFieldCheck = "Y";
        forms::ActiveForm()->Ctl("com_helpF1").SetFocus();
      })
      .Key(forms::vbKeyF1)
      .Check(opened("3154"))
      .Do("Close", ClickOn("vwtma_mB", "com_close"));
  Start(user);
}

}  // namespace
}  // namespace mainwindow::testing
