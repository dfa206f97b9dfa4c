// The Project Options and MDI form options dialogs in the running builder on
// the demo dataset KIVROD, driven by the scripted user from the Project
// menu; the project's files are compared byte for byte afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/project_dialogs.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace project_files::testing {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;

std::string Read(const fs::path& p) { return platform::ReadFileBytes(p).value_or(""); }

forms::Form& Loaded(const std::string& name) {
  for (forms::Form* f : forms::Forms())
    if (f->name() == name) return *f;
  throw forms::ScriptFailure("no loaded window " + name);
}
ProjSetup& Options() { return dynamic_cast<ProjSetup&>(Loaded("proj_setup")); }
ProjMdiOpt& Mdi() { return dynamic_cast<ProjMdiOpt&>(Loaded("projmdi_opt")); }

// The running builder on the demo dataset: with its small design database,
// or with KIVROD loaded where the design modules are read.
template <class Builder>
class ProjectOptionsOn : public Builder {
 protected:
  void SetUp() override {
    Builder::SetUp();
    if (this->HasFatalFailure()) return;
    project_manager::ResetDesignTviews();
    ResetCurrentProject();
  }
  void TearDown() override {
    project_manager::ResetDesignTviews();
    ResetCurrentProject();
    Builder::TearDown();
  }
  fs::path Dir() const {
    return platform::ResolvePathNoCase(platform::FromWindowsPath(mainwindow::gVsProjectDirectory));
  }
  std::string T() const { return mainwindow::gVsProjectTemplateDirectory; }
  std::string M() const { return mainwindow::gVsModulesDirectory; }
  // The project DEMO with its main form file and project file, open.
  std::function<void()> Project(std::string type, std::string vb, std::string mware, std::string frm, std::string vbp) {
    return [=, this] {
      const auto Dir = [this] { return this->Dir(); };
      fs::create_directories(Dir());
      std::ofstream(Dir() / "DEMOM.FRM", std::ios::binary) << frm;
      std::ofstream(Dir() / "DEMOM.VBP", std::ios::binary) << vbp;
      appservices::gVsProject = "DEMO";
      design::gVsProjectType = type;
      CurrVBversion = vb;
      CurrMware = mware;
      gVsProjectFileKind = "VBP";
    };
  }
  static std::string MainForm(const std::string& mware, const std::string& rest = "") {
    return "VERSION 5.00\r\nBegin VB.MDIForm DEMOM\r\nEnd\r\nConst CurrMware = \"" + mware +
           "\"\r\nConst CboxType = \"True/False\"\r\nConst CurrVBversion = \"VB5\"\r\nConst ProjDescr = \"Demo\"\r\n" +
           rest;
  }
};

using ProjectOptionsTest = ProjectOptionsOn<mainwindow::testing::MainWindowTest>;
using ProjectOptionsKivrodTest = ProjectOptionsOn<module_parts::testing::KivrodBuilderTest>;

TEST_F(ProjectOptionsTest, MdiFormOptionsAreReadAndWrittenBack) {
  const std::string frm = MainForm("ODBC", "Const TbarMode = 2\r\nConst SbarMode = 0\r\nConst ToolTips = \"N\"\r\n");
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", Project("ClientAndServer", "VB5", "ODBC", frm, "Module=WOLK_LIB; X\\WOLK_LIB.BAS\r\n"))
      .Menu(frame->M("prjup_m_item"))
      .Do("MDIform Options", [] { Options().com_mdi_options.UserClick(); })
      .Check([] {
        EXPECT_TRUE(Mdi().opt_tbar_bottom.Value());
        EXPECT_TRUE(Mdi().opt_sbar_off.Value());
        EXPECT_EQ(Mdi().chk_tips.Value(), forms::vbUnchecked);
      })
      .Do("status bar at the top", [] { Mdi().opt_sbar_top.UserClick(); })
      .Do("tool tips", [] { Mdi().chk_tips.UserClick(); })
      .Do("OK", [] { Mdi().com_ok.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Read(Dir() / "DEMOM.FRM"),
                  MainForm("ODBC", "Const TbarMode = 2\r\nConst SbarMode = 1\r\nConst ToolTips = \"Y\"\r\n"));
        EXPECT_EQ(TbarMode, "2");
        EXPECT_EQ(SbarMode, "1");
        EXPECT_EQ(ToolTips, "Y");
        EXPECT_EQ(design::StatusBarInfo(), "Completed");
      })
      // A file without the status bar line: the toolbar is written, then the error.
      .Do("no SbarMode line",
          [&] {
            std::ofstream(Dir() / "DEMOM.FRM", std::ios::binary)
                << MainForm("ODBC", "Const TbarMode = 0\r\nConst ToolTips = \"N\"\r\n");
          })
      .Do("MDIform Options", [] { Options().com_mdi_options.UserClick(); })
      .Do("toolbar at the top", [] { Mdi().opt_tbar_top.UserClick(); })
      .Do("OK", [] { Mdi().com_ok.UserClick(); })
      .Answer(forms::vbOK, "Error while editing file " + WinPath(tmp / "demo" / "KIVROD" / "PROJ") + "\\DEMOM.FRM")
      .Check([&] {
        EXPECT_EQ(Read(Dir() / "DEMOM.FRM"), MainForm("ODBC", "Const TbarMode = 1\r\nConst ToolTips = \"N\"\r\n"));
        EXPECT_EQ(TbarMode, "1");
        EXPECT_EQ(SbarMode, "1");
        EXPECT_EQ(ToolTips, "Y");
      })
      // Cancel writes nothing.
      .Do("MDIform Options", [] { Options().com_mdi_options.UserClick(); })
      .Do("toolbar off", [] { Mdi().opt_tbar_off.UserClick(); })
      .Do("Cancel", [] { Mdi().com_cancel.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Read(Dir() / "DEMOM.FRM"), MainForm("ODBC", "Const TbarMode = 1\r\nConst ToolTips = \"N\"\r\n"));
        EXPECT_EQ(design::StatusBarInfo(), "");
      })
      .Do("Cancel", [] { Options().com_cancel.UserClick(); });
  Start(user);
}

// A ClientAndServer project in Visual Basic 5 goes from ODBC to a PELXxp
// environment: the TP library lines come in, the ODBC lines go, and the
// design module's middleware code module is renamed.
TEST_F(ProjectOptionsKivrodTest, SwitchingToATpMonitorRewritesTheLibraryLines) {
  const std::string env = "WindowsNT/PELXxp/C/SQLServer";
  std::string vbp;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("the dataset uses TP",
          [&] {
            gVsTpEnvironment = env;
          })
      .Do("settings", [&] {
        EditSettings([](std::vector<std::string>& lines) { lines.insert(lines.begin() + 1, "KIVRODEnableTp=Y"); });
      })
      .Do("open DEMO", [&] {
        vbp = "Form=DEMOM.FRM\r\nForm=" + M() + "\\CUSTMASB.FRM\r\nModule=CUSTMASC; " + M() +
              "\\CUSTMASC.BAS\r\nModule=CUSTMASO; " + M() + "\\CUSTMASO.BAS\r\nClass=DBMware; " + T() +
              "\\ODBC\\VB5\\ODBC_LIB.CLS\r\nModule=ODBCOR_G; " + T() + "\\ODBC\\VB5\\ODBCOR_G.BAS\r\nModule=ODBCOR_M; " +
              T() + "\\ODBC\\VB5\\ODBCOR_M.BAS\r\nModule=ODBEXT_G; " + T() +
              "\\ODBC\\VB5\\ODBEXT_G.BAS\r\nModule=ODBEXT_M; " + T() + "\\ODBC\\VB5\\ODBEXT_M.BAS\r\nModule=LGIOODBC; " +
              T() + "\\ODBC\\VB5\\LGIOODBC.BAS\r\nClass=DBStmtHandle; " + T() +
              "\\ODBC\\VB5\\DB_STMTS.CLS\r\nModule=PELX_LIB; old\\PELX_LIB.BAS\r\nModule=WOLK_LIB; " + T() +
              "\\WOLK_LIB.BAS\r\nStartup=\"DEMOM\"\r\n";
        Project("ClientAndServer", "VB5", "ODBC", MainForm("ODBC"), vbp)();
      })
      .Menu(frame->M("prjup_m_item"))
      .Check([&] {
        EXPECT_TRUE(Options().opt_mware_odbc.Value());
        EXPECT_TRUE(Options().opt_mware_pelx.Enabled());
        EXPECT_FALSE(Options().tp_env.Enabled());
        EXPECT_EQ(Options().tp_env.ListIndex(), 3);
        EXPECT_EQ(Options().t_tpinfo.Caption,
                  "Environment:      WindowsNT\r\nMonitor:              PELXxp, Composable Tasks\r\n3GL Language:  "
                  "C\r\nDatabase:          SQLServer");
        EXPECT_EQ(Options().proj_description.Text(), "Demo");
        EXPECT_TRUE(Options().opt_vb5.Value());
        EXPECT_FALSE(Options().chk_useMTS.Enabled());
      })
      .Do("Other TP Monitors", [] { Options().opt_mware_pelx.UserClick(); })
      .Do("OK", [] { Options().com_ok.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Read(Dir() / "DEMOM.FRM"), MainForm(env));
        EXPECT_EQ(CurrMware, env);
        const std::string d = mainwindow::gVsProjectDirectory;
        EXPECT_EQ(Read(Dir() / "DEMOM.VBP"),
                  "Form=DEMOM.FRM\r\nForm=" + M() + "\\CUSTMASB.FRM\r\nModule=CUSTMASC; " + M() +
                      "\\CUSTMASC.BAS\r\nModule=CUSTMAST; " + M() + "\\CUSTMAST.BAS\r\nModule=LGIOTPXP; " + T() +
                      "\\PELXXP\\VB5\\LGIOTPXP.BAS\r\nModule=TPXP_LIB; " + d + "\\DEMOD.BAS\r\nClass=DBMware; " + T() +
                      "\\PELXXP\\VB5\\TPXP_LIB.CLS\r\nModule=WOLK_LIB; " + T() + "\\WOLK_LIB.BAS\r\nStartup=\"DEMOM\"\r\n");
        EXPECT_EQ(design::StatusBarInfo(), "Completed");
        EXPECT_EQ(gVsEditedFileWord, "MAK/VBP");
      });
  Start(user);
}

// A ClientAndServer ODBC project in the 32-bit Visual Basic 4 form, the
// middleware kept: each ODBC library line is replaced by its VB432 line,
// the SQLQUERY.FRM line is left alone (no class versions: no such step),
// the statement class is inserted before the WOLK_LIB.BAS line, and no
// line is removed.
TEST_F(ProjectOptionsTest, AVisualBasic4OdbcProjectGetsTheClassVersionsOfItsLibraryLines) {
  std::string frm = MainForm("ODBC");
  frm.replace(frm.find("\"VB5\""), 5, "\"VB432\"");
  const std::string vbp_before = "Form=DEMOM.FRM\r\nForm=old\\SQLQUERY.FRM\r\nClass=DBMware; old\\ODBC_LIB.CLS\r\n"
                                 "Module=ODBCOR_G; old\\ODBCOR_G.BAS\r\nModule=ODBCOR_M; old\\ODBCOR_M.BAS\r\n"
                                 "Module=ODBEXT_G; old\\ODBEXT_G.BAS\r\nModule=ODBEXT_M; old\\ODBEXT_M.BAS\r\n"
                                 "Module=LGIOODBC; old\\LGIOODBC.BAS\r\nModule=PELX_LIB; old\\PELX_LIB.BAS\r\n"
                                 "Module=WOLK_LIB; old\\WOLK_LIB.BAS\r\nStartup=\"DEMOM\"\r\n";
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", [&] { Project("ClientAndServer", "VB432", "ODBC", frm, vbp_before)(); })
      .Menu(frame->M("prjup_m_item"))
      .Check([] { EXPECT_TRUE(Options().opt_vb432.Value()); })
      .Do("OK", [] { Options().com_ok.UserClick(); })
      .Check([&] {
        const std::string odbc = T() + "\\ODBC\\VB432\\";
        EXPECT_EQ(Read(Dir() / "DEMOM.VBP"),
                  "Form=DEMOM.FRM\r\nForm=old\\SQLQUERY.FRM\r\nClass=DBMware; " + odbc +
                      "ODBC_LIB.CLS\r\nModule=ODBCOR_G; " + odbc + "ODBCOR_G.BAS\r\nModule=ODBCOR_M; " + odbc +
                      "ODBCOR_M.BAS\r\nModule=ODBEXT_G; " + odbc + "ODBEXT_G.BAS\r\nModule=ODBEXT_M; " + odbc +
                      "ODBEXT_M.BAS\r\nModule=LGIOODBC; " + odbc +
                      "LGIOODBC.BAS\r\nModule=PELX_LIB; old\\PELX_LIB.BAS\r\nClass=DBStmtHandle; " + odbc +
                      "DB_STMTS.CLS\r\nModule=WOLK_LIB; old\\WOLK_LIB.BAS\r\nStartup=\"DEMOM\"\r\n");
        EXPECT_EQ(design::StatusBarInfo(), "Completed");
      });
  Start(user);
}

// The rename of the design modules' middleware code modules: in the plain
// form (a Visual Basic 3 project file) only the file names change, in the
// other form the "Module=" names too; a module without a letter for the
// new middleware keeps its name.
TEST_F(ProjectOptionsKivrodTest, TheModuleRenameChangesOnlyFileNamesInThePlainForm) {
  const struct {
    bool plain;
    const char* to_mware;
    const char* after;
  } cases[] = {
      {true, "WindowsNT/PELXxp/C/SQLServer", "Form=C:\\M\\CUSTMASB.FRM\r\nModule=CUSTMASO; C:\\M\\CUSTMAST.BAS\r\n"},
      {false, "WindowsNT/PELXxp/C/SQLServer", "Form=C:\\M\\CUSTMASB.FRM\r\nModule=CUSTMAST; C:\\M\\CUSTMAST.BAS\r\n"},
      {false, "", "Form=C:\\M\\CUSTMASB.FRM\r\nModule=CUSTMASO; C:\\M\\CUSTMASO.BAS\r\n"},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("rename", [&] {
    design::gVsProjectType = "ClientAndServer";
    fs::create_directories(Dir());
    const fs::path file = Dir() / "DEMOM.MAK";
    const std::string name = mainwindow::gVsProjectDirectory + "\\DEMOM.MAK";
    for (const auto& c : cases) {
      std::ofstream(file, std::ios::binary) << "Form=C:\\M\\CUSTMASB.FRM\r\nModule=CUSTMASO; C:\\M\\CUSTMASO.BAS\r\n";
      std::string result = "N";
      int progress = 55;
      design::StatementDescriptor stmt;
      bldrRenameModuleMwareFiles(name, mainwindow::gVsProjectDirectory + "\\DEMOM.TMP", "ODBC", c.to_mware, result,
                                 stmt, c.plain, progress);
      EXPECT_EQ(result, "Y") << c.plain << c.to_mware;
      EXPECT_EQ(Read(file), c.after) << c.plain << c.to_mware;
    }
  });
  Start(user);
}

// A ServerOnly project: the MTS compile constant and the type library
// reference follow the check box; the server DLL is marked to be made again.
TEST_F(ProjectOptionsTest, MtsSettingOfAServerOnlyProject) {
  const std::string ref =
      "Reference=*\\G{74C08640-CEDB-11CF-8B49-00AA00B8A790}#1.0#0#MTXAS.DLL#Microsoft Transaction Server 1.0 Type "
      "Library\r\n";
  std::string vbp;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO",
          [&] {
            vbp = ref + "Class=DBMware; " + T() + "\\ODBC\\VB5\\ODBC_LIB.CLS\r\nModule=ODBCOR_G; " + T() +
                  "\\ODBC\\VB5\\ODBCOR_G.BAS\r\nModule=ODBCOR_M; " + T() + "\\ODBC\\VB5\\ODBCOR_M.BAS\r\nModule=ODBEXT_G; " +
                  T() + "\\ODBC\\VB5\\ODBEXT_G.BAS\r\nModule=ODBEXT_M; " + T() +
                  "\\ODBC\\VB5\\ODBEXT_M.BAS\r\nClass=DBStmtHandle; " + T() +
                  "\\ODBC\\VB5\\DB_STMTS.CLS\r\nModule=SERV_LIB; " + T() +
                  "\\SERV_LIB.BAS\r\nCondComp=\"gCCvUseMTS = 0\"\r\nStartup=\"Sub Main\"\r\n";
            Project("ServerOnly", "VB5", "ODBC", MainForm("ODBC"), vbp)();
            project_manager::design_tviews().tree_design.Add("DM Modules#MakeDLL", "Make Server DLL File").Image =
                "MAKE_DLL";
          })
      .Menu(frame->M("prjup_m_item"))
      .Check([] {
        EXPECT_TRUE(Options().chk_useMTS.Enabled());
        EXPECT_FALSE(Options().com_mts.Enabled());
        EXPECT_FALSE(Options().com_mdi_options.Enabled());
        EXPECT_FALSE(Options().opt_mware_pelx.Enabled());
      })
      .Do("use MTS", [] { Options().chk_useMTS.UserClick(); })
      .Check([] { EXPECT_TRUE(Options().com_mts.Enabled()); })
      .Do("OK", [] { Options().com_ok.UserClick(); })
      .Check([&] {
        // LGIOODBC.BAS was missing: it comes before the SERV_LIB.BAS line.
        EXPECT_EQ(Read(Dir() / "DEMOM.VBP"),
                  "Class=DBMware; " + T() + "\\ODBC\\VB5\\ODBC_LIB.CLS\r\nModule=ODBCOR_G; " + T() +
                      "\\ODBC\\VB5\\ODBCOR_G.BAS\r\nModule=ODBCOR_M; " + T() + "\\ODBC\\VB5\\ODBCOR_M.BAS\r\nModule=ODBEXT_G; " +
                      T() + "\\ODBC\\VB5\\ODBEXT_G.BAS\r\nModule=ODBEXT_M; " + T() +
                      "\\ODBC\\VB5\\ODBEXT_M.BAS\r\nClass=DBStmtHandle; " + T() +
                      "\\ODBC\\VB5\\DB_STMTS.CLS\r\nModule=LGIOODBC; " + T() +
                      "\\ODBC\\VB5\\LGIOODBC.BAS\r\nModule=SERV_LIB; " + T() +
                      "\\SERV_LIB.BAS\r\nCondComp=\"gCCvUseMTS = 1\"\r\n" + ref + "Startup=\"Sub Main\"\r\n");
        EXPECT_EQ(project_manager::design_tviews().tree_design.Item("DM Modules#MakeDLL").Image, "MAKE_DLL_ALERT");
      })
      .Menu(frame->M("prjup_m_item"))
      .Check([] { EXPECT_EQ(Options().chk_useMTS.Value(), forms::vbChecked); })
      .Do("no MTS", [] { Options().chk_useMTS.UserClick(); })
      .Do("OK", [] { Options().com_ok.UserClick(); })
      .Check([&] {
        const std::string now = Read(Dir() / "DEMOM.VBP");
        EXPECT_EQ(now.find("MTXAS.DLL"), std::string::npos) << now;
        EXPECT_NE(now.find("CondComp=\"gCCvUseMTS = 0\"\r\nStartup="), std::string::npos) << now;
      });
  Start(user);
}

// Refusals: a description with a double quote; a ClientOnly project whose
// project file lacks the CondComp line names it in the message.
TEST_F(ProjectOptionsTest, ADescriptionWithAQuoteAndAMissingCondCompLine) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", Project("ClientOnly", "VB5", "ODBC", MainForm("ODBC"), "Module=WOLK_LIB; X\\WOLK_LIB.BAS\r\n"))
      .Menu(frame->M("prjup_m_item"))
      .Do("description", [] { Options().proj_description.SetText("The \"best\""); })
      .Do("OK", [] { Options().com_ok.UserClick(); })
      .Answer(forms::vbOK, "Description may not contain \".")
      .Check([&] {
        EXPECT_EQ(Read(Dir() / "DEMOM.FRM"), MainForm("ODBC"));
        EXPECT_EQ(forms::ActiveControl(), &Options().proj_description);
      })
      .Do("description", [] { Options().proj_description.SetText("Best"); })
      .Do("OK", [] { Options().com_ok.UserClick(); })
      .Answer(forms::vbOK, "Error while editing file " + WinPath(tmp / "demo" / "KIVROD" / "PROJ") +
                               "\\DEMOM.VBP.\r\nString 'CondComp=\"gCCvUseMTS' not found.")
      .Check([&] {
        // The main form file was written before the failure.
        EXPECT_NE(Read(Dir() / "DEMOM.FRM").find("Const ProjDescr = \"Best\"\r\n"), std::string::npos);
        EXPECT_EQ(Read(Dir() / "DEMOM.VBP"), "Module=WOLK_LIB; X\\WOLK_LIB.BAS\r\n");
      });
  Start(user);
}

}  // namespace
}  // namespace project_files::testing
