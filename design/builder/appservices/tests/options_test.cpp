// The options dialog against a main window with its bars, driven by the
// scripted user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/options_dialog.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/appservices/tests/fixture.h"
#include "design/builder/project_files/layout_options.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/user.h"
#include "platform/shell/help.h"

namespace appservices {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using testing::BuilderTest;
using testing::SettingsBytes;
using testing::WriteSettings;

class BarsMain : public forms::MdiForm {
 public:
  forms::PictureBox status_bar{this, "status_bar"};
  forms::ControlArray<forms::PictureBox> tool_bar{this, "tool_bar"};
  forms::MenuItem dict_new_submenu{this, "dict_new_submenu"};
  forms::MenuItem dictionary_sep_0{this, "dictionary_sep_0"};
  forms::Panel3D status_bar_info{this, "status_bar_info"};
  forms::Panel3D percent_ind{this, "percent_ind"};
  BarsMain() : MdiForm("MAINMENU") {
    tool_bar.Load(0).Align = 1;
    tool_bar.Load(1).Align = 1;
    status_bar.Align = 2;
  }
};

class OptionsTest : public BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    forms::ResetRuntime();
    gVoMdiFrame = &main;
    gVsOptionsTab.clear();
    design::gVsDataset = "DEMO";
    gVsBatchQueue = "SYS$BATCH";
    gVsPrintQueue = "SYS$PRINT";
    gVsVb5ExeDir.clear();
    gVsVb432ExeDir.clear();
    gVsVb416ExeDir = "c:\\vb16 ";
    gVsVb4DefaultExe = "16";
    gVsNewInDictMenu = "N";
    gVsCommandButtonsStab = "Y";
    project_files::bldrReadLayoutOptions("");
  }
  void TearDown() override {
    gVoMdiFrame = nullptr;
    BuilderTest::TearDown();
  }
  std::vector<std::string> Settings(bool with_statusbar) {
    std::vector<std::string> lines = {"[PRAVIK]", "Toolbar1=1", "Toolbar2=1", "ShowTooltips=1", "NewInDictMenu=0",
                                      "NewInDesMenu=1", "RecordBrowseMtab=1", "CommandButtonsMtab=1",
                                      "CommandButtonsStab=1", "BATCHQUEUE=SYS$BATCH", "PRINTQUEUE=SYS$PRINT",
                                      "VBexeDirectory=", "VB416exeDirectory=", "VB432exeDirectory=", "VB4DefaultExe=16",
                                      "VB5exeDirectory=", "DEMOProjectTemplate=C:\\DEMO\\TEMPLATE"};
    if (with_statusbar) lines.insert(lines.begin() + 1, "Statusbar=2");
    for (const char* c : {"CurrTableBackColor1=", "CurrTableForeColor1=", "CurrTableBackColor2=",
                          "CurrTableForeColor2=", "CurrModBackColor1=", "CurrModForeColor1=", "CurrModBackColor2=",
                          "CurrModForeColor2="})
      lines.push_back(std::string(c) + "0");
    return lines;
  }
  bool Contains(const std::string& text) { return SettingsBytes().find(text) != std::string::npos; }
  BarsMain main;
};

TEST_F(OptionsTest, ToolbarMovesAtOnceCancelPutsItBackOkWritesIt) {
  WriteSettings(Settings(true));
  const std::string before = SettingsBytes();
  forms::ScriptedUser user{forms::kManualClock};
  {
    WolkOptions options;
    user.Check([&] {
          EXPECT_TRUE(options.opt_tbar1_top.Value());
          EXPECT_TRUE(options.opt_sbar_bottom.Value());
          EXPECT_EQ(options.loc_proj_templ.Caption, "C:\\DEMO\\TEMPLATE");
          EXPECT_EQ(options.PanelMain[0].Caption, "3195");
          EXPECT_EQ(options.PanelSel[6].Caption, "120");
        })
        .Click(options.opt_tbar1_bottom)
        .Check([&] { EXPECT_EQ(main.tool_bar[0].Align, 2); })
        .Click(options.com_view_cancel);
    user.Run([&] { options.Show(forms::vbModal); });
  }
  EXPECT_EQ(main.tool_bar[0].Align, 1);
  EXPECT_EQ(SettingsBytes(), before);
  {
    WolkOptions options;
    user.Click(options.opt_tbar1_bottom).Click(options.com_view_ok);
    user.Run([&] { options.Show(forms::vbModal); });
  }
  EXPECT_TRUE(Contains("Toolbar1=2\r\n"));
  EXPECT_TRUE(Contains("Statusbar=2\r\n"));
  // The hidden settings are written back as they were; the directory and
  // the queues trimmed and in upper case.
  EXPECT_TRUE(Contains("CommandButtonsStab=1\r\n"));
  EXPECT_TRUE(Contains("NewInDictMenu=0\r\n"));
  EXPECT_TRUE(Contains("VB416exeDirectory=C:\\VB16\r\n"));
  EXPECT_TRUE(Contains("VB4DefaultExe=16\r\n"));
  EXPECT_TRUE(Contains("BATCHQUEUE=SYS$BATCH\r\n"));
  EXPECT_FALSE(main.dict_new_submenu.Visible());
  EXPECT_EQ(main.status_bar_info.Caption, "Completed");
}

TEST_F(OptionsTest, NoStatusBarLineColoursAndQueues) {
  WriteSettings(Settings(false));
  CurrTableBackColor1 = 0x80FFFF;
  main.status_bar.SetVisible(false);
  // The queue boxes are never shown: what they hold is written back.
  gVsBatchQueue = " my$batch ";
  forms::ScriptedUser user{forms::kManualClock};
  WolkOptions options;
  user.Check([&] {
        EXPECT_FALSE(options.opt_sbar_top.Value() || options.opt_sbar_bottom.Value() || options.opt_sbar_off.Value());
      })
      .Click(options.pan_env_title)
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &options.com_env_ok); })
      .Click(options.com_env_ok);
  user.Run([&] { options.Show(forms::vbModal); });
  EXPECT_FALSE(Contains("Statusbar="));
  EXPECT_FALSE(main.status_bar.Visible());
  EXPECT_TRUE(Contains("CurrTableBackColor1=8454143\r\n"));
  EXPECT_TRUE(Contains("BATCHQUEUE=MY$BATCH\r\n"));
  EXPECT_EQ(gVsBatchQueue, "MY$BATCH");
  EXPECT_EQ(gVsOptionsTab, "ENV");
  // Opened again, the dialog shows the tab chosen last.
  WolkOptions again;
  user.Check([&] {
        EXPECT_TRUE(again.pan_env.Visible());
        EXPECT_FALSE(again.pan_view.Visible());
      })
      .Click(again.com_env_cancel);
  user.Run([&] { again.Show(forms::vbModal); });
}

TEST_F(OptionsTest, VisualBasicDirectoryWithoutItsProgram) {
  WriteSettings(Settings(true));
  fs::create_directories(tmp / "vb5");
  const std::string dir = WinPath(tmp / "vb5");
  forms::ScriptedUser user{forms::kManualClock};
  WolkOptions options;
  user.Click(options.pan_env_title)
      .Do("vb5", [&] { options.loc_vb_exe_txt.SetText(dir); })
      .Click(options.com_env_ok)
      .AnswerStartingWith(forms::vbOK, "File '")
      .Check([&] {
        // Nothing saved, the dialog stays, the field has the focus.
        EXPECT_TRUE(options.Visible());
        EXPECT_EQ(forms::ActiveControl(), &options.loc_vb_exe_txt);
        EXPECT_TRUE(Contains("VB5exeDirectory=\r\n"));
      })
      .Click(options.pan_view_title)
      .Click(options.chk_tooltips)
      .Click(options.com_view_ok)
      .AnswerStartingWith(forms::vbOK, "File '");
  user.Run([&] { options.Show(forms::vbModal); });
  // The View page is saved and the dialog closes; the Environment is not.
  EXPECT_FALSE(options.Loaded());
  EXPECT_TRUE(Contains("ShowTooltips=0\r\n"));
  EXPECT_EQ(gVsShowTooltips, "N");
  EXPECT_TRUE(Contains("VB5exeDirectory=\r\n"));
  // With the program there, OK saves it.
  std::ofstream(tmp / "vb5" / "VB5.EXE") << "x";
  WolkOptions second;
  user.Do("vb5", [&] { second.loc_vb_exe_txt.SetText(dir); }).Click(second.com_view_ok);
  user.Run([&] { second.Show(forms::vbModal); });
  std::string upper = dir;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(Contains("VB5exeDirectory=" + upper + "\r\n"));
  EXPECT_TRUE(Contains("VBexeDirectory=" + upper + "\r\n"));
  EXPECT_EQ(gVsVb5ExeDir, upper);
}

// The data source panel names the database after the DBMS only when the
// driver's database name holds no path, through a data source name or not.
TEST_F(OptionsTest, TheDataSourcePanelNamesTheDatabaseUnlessItIsAPath) {
  WriteSettings(Settings(true));
  const fs::path file = MakeDesignDatabase();
  odbc->AddSqliteDataSource("OPTDSN", file);
  for (const auto& [source, panel] : {std::pair<std::string, std::string>{"OPTDSN", "OPTDSN, SQLite"},
                                      {WinPath(file), WOLK_WrapPath(WinPath(file)) + ", SQLite"}}) {
    SCOPED_TRACE(source);
    design::gVsDataSource = gVsDatasetDataSource = source;
    std::string user, password;
    ASSERT_EQ(WOLK_SrvLogin("", user, password), 0);
    forms::ScriptedUser user_agent{forms::kManualClock};
    WolkOptions options;
    user_agent.Check([&] { EXPECT_EQ(options.datasource_name.Caption, panel); }).Click(options.com_view_cancel);
    user_agent.Run([&] { options.Show(forms::vbModal); });
    EXPECT_EQ(WOLK_SrvLogout(), 0);
  }
}

// The dialog's help: its Help buttons open the options topic, F1 on any
// other control the keyword search of the help file, on every page.
TEST_F(OptionsTest, HelpButtonsOpenTheTopicF1ElsewhereTheSearch) {
  WriteSettings(Settings(true));
  gVsWolkExeDir = "C:\\PRAVIK\\BIN";
  platform::shell::ClearHelpRecord();
  forms::ScriptedUser user{forms::kManualClock};
  WolkOptions options;
  struct Case {
    const char* page;
    forms::Panel3D* title;
    forms::CommandButton* help;
    forms::Control* other;    // a control of the page that is no Help button
    forms::Control* back_to;  // where the Help button leaves the focus
  };
  const Case cases[] = {
      {"VIEW", &options.pan_view_title, &options.com_helpF1a, &options.chk_tooltips, &options.com_view_cancel},
      {"ENV", &options.pan_env_title, &options.com_helpF1b, &options.loc_vb_exe_txt, &options.com_env_cancel},
      {"CODE", &options.pan_code_title, &options.com_helpF1c, nullptr, &options.com_code_close},
  };
  for (const Case& c : cases) {
    user.Click(*c.title).Do(std::string("reset ") + c.page, [&] {
      options.HelpContextID = 0;
      forms::App().HelpFile.clear();
      platform::shell::ClearHelpRecord();
    });
    if (c.other) {
      user.Do(std::string("focus ") + c.page, [&c] { c.other->SetFocus(); })
          .Key(forms::vbKeyF1)
          .Check([&options, &c] {
            SCOPED_TRACE(c.page);
            EXPECT_EQ(options.HelpContextID, 0);
            auto record = platform::shell::HelpRecord();
            ASSERT_EQ(record.size(), 1u);
            EXPECT_EQ(record[0].file, "C:\\PRAVIK\\BIN\\WOLKHELP.HLP");
            EXPECT_EQ(record[0].command, platform::shell::HelpCommand::kPartialKey);
            EXPECT_EQ(record[0].key, "");
          })
          .Do(std::string("clear ") + c.page, [] { platform::shell::ClearHelpRecord(); });
    }
    user.Click(*c.help).Check([&options, &c] {
      SCOPED_TRACE(c.page);
      EXPECT_EQ(options.HelpContextID, 1596);
      // The topic opened; the lone Ctrl after it emptied the help file name.
      const auto help = forms::GetJournal().Texts(forms::JournalKind::Help);
      ASSERT_FALSE(help.empty());
      EXPECT_EQ(help.back(), "C:\\PRAVIK\\BIN\\WOLKHELP.HLP 1596");
      EXPECT_EQ(forms::App().HelpFile, "");
      EXPECT_EQ(forms::ActiveControl(), c.back_to);
    });
  }
  user.Click(options.com_code_close);
  user.Run([&] { options.Show(forms::vbModal); });
  EXPECT_FALSE(options.Loaded());
}

TEST_F(OptionsTest, BrowseKeepsTheFolderOfTheChosenFile) {
  WriteSettings(Settings(true));
  forms::ScriptedUser user{forms::kManualClock};
  WolkOptions options;
  user.Click(options.pan_env_title)
      .Click(options.com_browse_vb5)
      .ChooseFile("C:\\VB5.EXE\\DEV\\VB5.EXE")
      .Check([&] { EXPECT_EQ(options.loc_vb_exe_txt.Text(), "C:"); })
      .Click(options.com_browse_vb432)
      .CancelFileDialog()
      .Check([&] { EXPECT_EQ(options.loc_vb32_exe_txt.Text(), ""); })
      .Click(options.com_env_cancel);
  user.Run([&] { options.Show(forms::vbModal); });
}

}  // namespace
}  // namespace appservices
