// The toolbar buttons: pictures as their state, press and release, the
// aid toggles and the commands; the Help menu's help files.
#include "design/builder/mainwindow/toolbar_buttons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/guide/aid_windows.h"
#include "design/builder/mainwindow/customize_toolbars.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/project_manager/design_tviews.h"
#include "platform/base/nocase.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace mainwindow::testing {
namespace {

namespace forms = platform::forms;

class MainWindowButtonsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    EditSettings([](std::vector<std::string>& lines) {
      lines.insert(lines.begin() + 1, {"Toolbar1=1", "Toolbar2=1"});
    });
  }
  forms::Image& Img(const std::string& word, int row = 0) { return frame->ToolbarImage("toolbar_img_" + word, row); }
  forms::Picture Pic(const std::string& picture, const std::string& state) {
    return frame->Bitmaps().PictureOf(picture, state);
  }
  forms::ScriptedUser& Press(forms::ScriptedUser& user, forms::Image& image, int button = forms::vbLeftButton) {
    return user.MouseDown(image, button, 10, 10).MouseUp(image, button, 10, 10);
  }
};

TEST_F(MainWindowButtonsTest, DisabledButtonsIgnorePressAndRelease) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([&] {
    // After the start-up: the record buttons disabled, the project buttons
    // disabled without a project, the aids up.
    EXPECT_EQ(Img("first").Picture, Pic("first", "disabled"));
    EXPECT_EQ(Img("menu", 1).Picture, Pic("menu", "disabled"));
    EXPECT_EQ(Img("undo").Picture, Pic("undo", "up"));
    appservices::gVsSkipFieldCheck = "N";
  });
  user.MouseDown(Img("next_page"), forms::vbLeftButton, 10, 10)
      .Check([&] {
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
        EXPECT_EQ(Img("next_page").Picture, Pic("page", "disabled"));
      })
      .MouseUp(Img("next_page"), forms::vbLeftButton, 10, 10)
      .Check([&] { EXPECT_FALSE(dictionary_manager::dict_tviews().Visible()); });
  Start(user);
}

TEST_F(MainWindowButtonsTest, EnabledButtonsRunTheirCommandOnRelease) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("enable",
          [&] {
            Img("next_page", 1).Picture = Pic("page", "up");
            Img("table").Picture = Pic("table", "up");
            appservices::gVsSkipFieldCheck = "N";
          })
      .MouseDown(Img("save"), forms::vbRightButton, 10, 10)
      .Check([&] { EXPECT_EQ(appservices::gVsSkipFieldCheck, "N"); })
      .MouseDown(Img("next_page", 1), forms::vbRightButton, 10, 10)
      .Check([&] { EXPECT_EQ(Img("next_page", 1).Picture, Pic("page", "down")); })
      .MouseUp(Img("next_page", 1), forms::vbRightButton, 10, 10)
      .Check([&] {
        // Released; the Dictionary Manager it showed then set the toolbar
        // for its own context.
        EXPECT_NE(Img("next_page", 1).Picture, Pic("page", "down"));
        EXPECT_TRUE(dictionary_manager::dict_tviews().Visible());
        EXPECT_EQ(dictionary_manager::dict_tviews().tab_dict_tviews.SelectedIndex(), 1);
      })
      // The Dictionary Manager's first showing set the toolbar for its
      // context (no current table); the table button is enabled again.
      .Do("enable table", [&] { Img("table").Picture = Pic("table", "up"); });
  Press(user, Img("table")).Check([&] {
    EXPECT_EQ(dictionary_manager::dict_tviews().Actions(), std::vector<std::string>{"TWDET_PROPERTIES_TABLE"});
  });
  Start(user);
}

TEST_F(MainWindowButtonsTest, AidTogglesFollowTheViewMenu) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Press(user, Img("new_record", 1)).Check([&] {
    EXPECT_TRUE(frame->M("dictaid_item").Checked);
    EXPECT_TRUE(guide::AidWindowNamed("dict_aid").Visible());
    // Only the pressed row is repainted.
    EXPECT_EQ(Img("new_record", 1).Picture, Pic("insrec", "down"));
    EXPECT_EQ(Img("new_record", 0).Picture, Pic("insrec", "up"));
  });
  // The View menu item hides it again and repaints both rows.
  user.Menu(frame->M("dictaid_item")).Check([&] {
    EXPECT_FALSE(frame->M("dictaid_item").Checked);
    EXPECT_FALSE(guide::AidWindowNamed("dict_aid").Visible());
    EXPECT_EQ(Img("new_record", 1).Picture, Pic("insrec", "up"));
  });
  // The design aid by project type; its close box hides it.
  user.Do("server project", [] { design::gVsProjectType = "ServerOnly"; })
      .Menu(frame->M("desaid_item"))
      .Check([&] {
        EXPECT_TRUE(guide::AidWindowNamed("srv_des_aid").Visible());
        EXPECT_EQ(Img("attributes", 0).Picture, Pic("attr", "down"));
        EXPECT_EQ(Img("attributes", 1).Picture, Pic("attr", "down"));
      })
      .CloseBox(guide::AidWindowNamed("srv_des_aid"))
      .Check([&] {
        EXPECT_FALSE(frame->M("desaid_item").Checked);
        EXPECT_TRUE(guide::AidWindowNamed("srv_des_aid").Loaded());
        EXPECT_EQ(Img("attributes", 1).Picture, Pic("attr", "up"));
      });
  Start(user);
}

TEST_F(MainWindowButtonsTest, CustomizingTurnsPressesIntoDrags) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Menu(frame->M("modtbar_item")).MouseDown(Img("first"), forms::vbLeftButton, 120, 10).Check([&] {
    EXPECT_EQ(gVfDragOffsetX, 120);
    EXPECT_EQ(forms::DragSource(), &Img("first"));
    EXPECT_EQ(Img("first").Picture, Pic("first", "disabled"));
    Img("first").Drag(0);
  });
  Start(user);
}

TEST_F(MainWindowButtonsTest, HelpMenuOpensTheHelpFiles) {
  std::ofstream(root / "BIN" / "FENOLT.HLP") << "tutorial";
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Menu(frame->M("tutor_item"))
      .Check([&] {
        EXPECT_EQ(forms::App().HelpFile, appservices::gVsWolkExeDir + "\\FENOLT.HLP");
        EXPECT_EQ(frame->HelpContextID, 11001);
      })
      .Menu(frame->M("index_item"))
      .Check([&] { EXPECT_EQ(frame->HelpContextID, 10); })
      .Menu(frame->M("mts_item"))
      .AnswerStartingWith(forms::vbOK, "The application code generated by PRAVIK, supports the use of MTS");
  Start(user);
  const auto help = forms::GetJournal().Texts(forms::JournalKind::Help);
  ASSERT_EQ(help.size(), 2u);
  EXPECT_NE(help[0].find("11001"), std::string::npos) << help[0];
  const auto& boxes = forms::GetJournal().boxes();
  EXPECT_EQ(boxes.back().title, "MTS and Remote OLE Server Support");
}

// Each help item whose help file is not there opens the viewer all the
// same, which tells of the missing file; the builder says nothing itself.
TEST_F(MainWindowButtonsTest, HelpItemsLeaveAMissingHelpFileToTheViewer) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("the help file goes", [this] { std::filesystem::remove(root / "BIN" / "WOLKHELP.HLP"); });
  for (const char* item : {"contents_item", "search_item", "index_item", "getstart_item", "tutor_item", "jobaids_item"})
    user.Menu(frame->M(item));
  Start(user);
  EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Help).size(), 6u);
  for (const auto& box : forms::GetJournal().boxes())
    EXPECT_NE(box.prompt, "Unable to access the online help files.");
}

}  // namespace
}  // namespace mainwindow::testing

namespace mainwindow::testing {
namespace {

TEST_F(MainWindowButtonsTest, TipsFollowThePointer) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto& label = frame->TipLabel();
  user.MouseMove(Img("menu"), 0, 100, 200)
      .Check([&] {
        EXPECT_EQ(frame->status_bar_info.Caption, " Edit project options");
        EXPECT_FALSE(label.Loaded());
      })
      .Wait(1199)
      .Check([&] { EXPECT_FALSE(label.Loaded()); })
      .Wait(1)
      .Check([&] {
        EXPECT_TRUE(label.Loaded());
        // Shown as it is loaded.
        EXPECT_TRUE(label.Visible());
        EXPECT_EQ(appservices::gVsToolTipShown, "Y");
        EXPECT_EQ(label.t_com_label.Caption, " Project Options");
        EXPECT_EQ(label.Width, 1440);
        EXPECT_EQ(label.Left, Img("menu").Left + 100);
        EXPECT_EQ(label.Top, 100);
      })
      // Straight onto another button of the row: the next tip within 50 ms.
      .MouseMove(Img("lov"), 0, 10, 20)
      .Check([&] { EXPECT_FALSE(label.Loaded()); })
      .Wait(50)
      .Check([&] {
        EXPECT_EQ(label.t_com_label.Caption, " Code Generation Status");
        EXPECT_EQ(label.Top, 0);
      })
      // The bare toolbar clears everything; the row's next tip takes 300 ms.
      .MouseMove(frame->tool_bar[0], 0, 10, 10)
      .Check([&] {
        EXPECT_FALSE(label.Loaded());
        EXPECT_EQ(frame->status_bar_info.Caption, "");
      })
      .MouseMove(Img("lov"), 0, 10, 20)
      .Wait(300)
      .Check([&] { EXPECT_TRUE(label.Loaded()); })
      // Tips off: the status text only.
      .Do("tips off", [] { appservices::gVsShowTooltips = "N"; })
      .MouseMove(Img("menu", 1), 0, 10, 20)
      .Wait(1200)
      .Check([&] {
        EXPECT_FALSE(label.Loaded());
        EXPECT_EQ(frame->status_bar_info.Caption, " Edit project options");
        EXPECT_FALSE(frame->toolbar_timer[1].Enabled());
        EXPECT_EQ(frame->toolbar_timer[1].Interval(), 50);
      });
  Start(user);
}

}  // namespace
}  // namespace mainwindow::testing

#include "design/builder/project_files/project_windows.h"

namespace mainwindow::testing {
namespace {

TEST_F(MainWindowButtonsTest, WizardAndProjectOptionsWindows) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("enable", [&] {
    Img("connections").Picture = Pic("conn", "up");
    gVsGenFromWizard = "Y";
  });
  Press(user, Img("connections"))
      // The small design database has empty table lists and no column
      // dictionary: the wizard's column lists say so.
      .AnswerStartingWith(forms::vbOK, "Error while retrieving list of columns\r\n")
      .AnswerStartingWith(forms::vbOK, "Error while retrieving related tables\r\n")
      .Check([&] {
        // The wizard is open; the wizard's own value still stands.
        EXPECT_EQ(forms::ActiveForm()->name(), "newmod_wizard");
        EXPECT_EQ(gVsGenFromWizard, "Y");
        project_files::gVsProjOptionsLaunch = "x";
      })
      .Do("Cancel", ClickOn("newmod_wizard", "com_cancel_prop"))
      .Check([&] { EXPECT_EQ(gVsGenFromWizard, "N"); })
      .Do("project",
          [] {
            appservices::gVsProject = "ORDERS";
            const auto dir = platform::ResolvePathNoCase(platform::FromWindowsPath(gVsProjectDirectory));
            std::filesystem::create_directories(dir);
            std::ofstream(dir / "ORDERSM.FRM", std::ios::binary) << "Const CurrMware = \"ODBC\"\r\n";
          })
      .Menu(frame->M("project_menu"))
      .Menu(frame->M("prjup_m_item"))
      .Check([&] { EXPECT_EQ(project_files::gVsProjOptionsLaunch, "00"); })
      .Do("Cancel", ClickOn("proj_setup", "com_cancel"));
  Start(user);
  EXPECT_EQ(project_files::gVsProjOptionsLaunch, "00");
}

}  // namespace
}  // namespace mainwindow::testing

namespace mainwindow::testing {
namespace {

// The only tip over a toolbar button is the tip window of the row's timer:
// the button carries no tip for the view to draw, and the tip window shows
// with tips switched on, not with "ShowTooltips=0" nor while the Customize
// Toolbars dialog is open.
struct DrawnTipCase {
  const char* setting;
  bool customizing;
  const char* tip;
};

class DrawnTipsTest : public MainWindowButtonsTest, public ::testing::WithParamInterface<DrawnTipCase> {};

TEST_P(DrawnTipsTest, KeepToTheTipsSwitch) {
  const DrawnTipCase& c = GetParam();
  EditSettings([&](std::vector<std::string>& lines) {
    std::erase_if(lines, [](const std::string& l) { return l.rfind("ShowTooltips=", 0) == 0; });
    lines.insert(lines.begin() + 1, c.setting);
  });
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  if (c.customizing) user.Menu(frame->M("modtbar_item"));
  user.MouseMove(Img("menu"), 0, 100, 200).Wait(1200).Check([&] {
    EXPECT_EQ(Img("menu").ToolTipText, "");
    EXPECT_EQ(frame->TipLabel().Visible(), std::string_view(c.tip) != "");
  });
  if (c.customizing) user.Click(frame->CustomizeToolbars().com_close);
  Start(user);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawnTipsTest,
                         ::testing::Values(DrawnTipCase{"ShowTooltips=1", false, "Project Options"},
                                           DrawnTipCase{"ShowTooltips=0", false, ""},
                                           DrawnTipCase{"ShowTooltips=1", true, ""}));

// The buttons that go to the explorers: the tab each shows, or the word each
// gives to its explorer's dispatcher, from either row.
TEST_F(MainWindowButtonsTest, ExplorerButtonsShowTheirTabOrGiveTheirWord) {
  struct Case {
    const char* word;
    const char* picture;
    int row;
    bool dictionary;  // the Dictionary Manager, else the Project and Design Manager
    int tab;          // the tab shown, or 0
    const char* action;
    const char* window = nullptr;  // the modal window the word opens, closed again
  };
  const Case cases[] = {
      {"save", "save", 0, false, 3, nullptr},
      {"exesrv", "exesrv", 1, false, 2, nullptr},
      {"vbrun", "vbrun", 0, true, 2, nullptr},
      {"next_page", "page", 1, true, 1, nullptr},
      {"lov", "lov", 0, false, 0, "STATUS_GEN", "prj_progress"},
      {"prop", "prop", 1, false, 0, "DMDET_PROPERTIES"},
      {"form", "form", 0, false, 0, "DMDET_DEFINE_FORM"},
      {"view", "view", 1, true, 0, "TWDET_PROPERTIES_VIEW"},
      {"domain", "domain", 0, true, 0, "TWDET_PKEY"},
      {"mess", "mess", 1, true, 0, "TWDET_VCOLS"},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto& design_win = project_manager::design_tviews();
  auto& dict = dictionary_manager::dict_tviews();
  std::size_t before = 0;
  for (const Case& c : cases) {
    user.Do(std::string("enable ") + c.word, [&, c] {
      Img(c.word, c.row).Picture = Pic(c.picture, "up");
      before = c.dictionary ? dict.Actions().size() : design_win.Actions().size();
      if (c.tab) {
        // Another tab first, and the explorer hidden.
        (c.dictionary ? dict.tab_dict_tviews : design_win.tab_design_tviews).Select(c.tab == 1 ? 2 : 1);
        (c.dictionary ? static_cast<forms::Form&>(dict) : static_cast<forms::Form&>(design_win)).Hide();
      }
    });
    Press(user, Img(c.word, c.row)).Check([&, c] {
      SCOPED_TRACE(c.word);
      forms::Form& explorer = c.dictionary ? static_cast<forms::Form&>(dict) : static_cast<forms::Form&>(design_win);
      const std::vector<std::string>& actions = c.dictionary ? dict.Actions() : design_win.Actions();
      if (c.tab) {
        EXPECT_TRUE(explorer.Visible());
        EXPECT_EQ((c.dictionary ? dict.tab_dict_tviews : design_win.tab_design_tviews).SelectedIndex(), c.tab);
        EXPECT_EQ(actions.size(), before);
      } else {
        ASSERT_EQ(actions.size(), before + 1);
        EXPECT_EQ(actions.back(), c.action);
      }
    });
    if (c.window) user.Do("Close", ClickOn(c.window, "com_close"));
  }
  Start(user);
}

}  // namespace
}  // namespace mainwindow::testing
