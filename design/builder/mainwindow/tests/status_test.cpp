// The status bar's windows: Current Settings, Current DB View and the
// Colour Options of the Options window.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/options_dialog.h"
#include "design/builder/mainwindow/status_windows.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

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

}  // namespace
}  // namespace mainwindow::testing
