// A design module's lines in the client project file and its end call in
// the main form file: taken out (without the design database) and added
// (on the demo dataset KIVROD).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/tests/fixture.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/builder/project_files/client_project.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/runtime.h"

namespace project_files::testing {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;

std::string Read(const fs::path& p) { return platform::ReadFileBytes(p).value_or(""); }

class RemoveModuleTest : public appservices::testing::BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    ResetCurrentProject();
    fs::create_directories(tmp.path() / "P");
    gBuilderDirectories = [this] { return BuilderDirectories{WinPath(tmp.path() / "P"), "M:\\SRC", "", "", "N"}; };
    appservices::gVsProject = "DEMO";
    design::gVsProjectType = "ClientAndServer";
    CurrVBversion = "VB5";
    gVvProgressStep = 8;
    gVvProgressPercent = 0;
  }
  void TearDown() override {
    gBuilderDirectories = nullptr;
    ResetCurrentProject();
    design::gVsProjectType.clear();
    appservices::gVsProject.clear();
    BuilderTest::TearDown();
  }
  fs::path Vbp() const { return tmp.path() / "P" / "DEMOM.VBP"; }
  fs::path Frm() const { return tmp.path() / "P" / "DEMOM.FRM"; }
};

const std::string kOrd =
    "Form=M:\\SRC\\ORDB.FRM\r\nModule=ORDC; M:\\SRC\\ORDC.BAS\r\nModule=ORDO; M:\\SRC\\ORDO.BAS\r\n"
    "Class=ORDDBEntity; M:\\SRC\\ORDD.CLS\r\nModule=ORDX; M:\\SRC\\ORDX.BAS\r\n";

// A module whose short name ends in another's (ORD in CUSTORD): only its own
// lines go. In mode ADD its X module and its end call stay.
TEST_F(RemoveModuleTest, OnlyTheModulesOwnLinesGo) {
  const std::string custord =
      "Form=M:\\SRC\\CUSTORDB.FRM\r\nModule=CUSTORDC; M:\\SRC\\CUSTORDC.BAS\r\nModule=CUSTORDO; "
      "M:\\SRC\\CUSTORDO.BAS\r\n";
  std::ofstream(Vbp(), std::ios::binary) << "Form=DEMOM.FRM\r\n" << custord << kOrd << "Module=WOLK_LIB; W\r\n";
  const std::string frm = "Sub x\r\n    Call custordc_EndDBRef\r\n    Call ordc_EndDBRef\r\n'(* _..ZApplExitEndDBRef_ *)\r\n";
  std::ofstream(Frm(), std::ios::binary) << frm;
  int status = 9;
  std::string message;
  bldrRemoveModuleFromProject("ord", "ADD", status, message);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Read(Vbp()), "Form=DEMOM.FRM\r\n" + custord + "Module=ORDX; M:\\SRC\\ORDX.BAS\r\nModule=WOLK_LIB; W\r\n");
  EXPECT_EQ(Read(Frm()), frm);
  // Twelve progress steps of 8.
  EXPECT_EQ(gVvProgressPercent, 96);
  EXPECT_EQ(gVsEditedFileWord, "MAK/VBP");

  bldrRemoveModuleFromProject("ORD", "REM", status, message);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Read(Vbp()), "Form=DEMOM.FRM\r\n" + custord + "Module=WOLK_LIB; W\r\n");
  EXPECT_EQ(Read(Frm()), "Sub x\r\n    Call custordc_EndDBRef\r\n'(* _..ZApplExitEndDBRef_ *)\r\n");
}

// No project file: every search answers "I", nothing fails. A failed
// deletion is reported with the file's path.
TEST_F(RemoveModuleTest, AMissingFileIsNoFailureAFailedEditIs) {
  int status = 9;
  std::string message;
  bldrRemoveModuleFromProject("ORD", "REM", status, message);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(Vbp()));

  std::ofstream(Vbp(), std::ios::binary) << kOrd;
  // The work file cannot be made: a folder stands at its name.
  fs::create_directories(tmp.path() / "P" / "DEMOM.TMP");
  gVsEditedFileWord.clear();
  bldrRemoveModuleFromProject("ORD", "ADD", status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Error while editing file " + WinPath(tmp.path() / "P") + "\\DEMOM.VBP");
  EXPECT_EQ(Read(Vbp()), kOrd);
  EXPECT_EQ(gVsEditedFileWord, "");
}

class AddModuleTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  // Project DEMO open, its select-table module CUSTLST naming CUSTMAS.
  void OpenDemoWithASelectTableModule() {
    module_parts::testing::OtherUser other(database.string(), "", "");
    ASSERT_TRUE(other.Exec("UPDATE qvd_screen_general SET select_column = 'custmas' WHERE module_name = 'CUSTLST'"));
    appservices::gVsProject = "DEMO";
    gVsProjectFileKind = "VBP";
  }
  // The project directory, made.
  fs::path ProjectDir() {
    const fs::path dir = platform::ResolvePathNoCase(platform::FromWindowsPath(mainwindow::gVsProjectDirectory));
    fs::create_directories(dir);
    return dir;
  }
  void TearDown() override {
    ResetCurrentProject();
    KivrodBuilderTest::TearDown();
  }
};

// A ClientOnly select-table module names the code module of its master-table
// module once; a VB3 project has bare paths; a ServerOnly project goes
// before SERV_LIB.BAS; a project file without the anchor is an error.
TEST_F(AddModuleTest, TheLinesOfEachProjectKind) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("project files", [&] { OpenDemoWithASelectTableModule(); })
      .Check([&] {
        const fs::path dir = ProjectDir();
        const std::string m = mainwindow::gVsModulesDirectory;
        const fs::path vbp = dir / "DEMOM.VBP";
        int status = 9;
        std::string message;
        auto write = [&](const std::string& text) { std::ofstream(vbp, std::ios::binary) << text; };

        design::gVsProjectType = "ClientOnly";
        CurrVBversion = "VB5";
        write("Module=WOLK_LIB; W\\WOLK_LIB.BAS\r\n");
        std::ofstream(dir / "DEMOM.FRM", std::ios::binary) << "'(* _..ZApplExitEndDBRef_ *)\r\n";
        bldrAddModuleToProject("custlst", status, message);
        bldrAddModuleToProject("custlst", status, message);
        EXPECT_EQ(status, 0) << message << design::ODBC_getErrorText();
        const std::string lst = "Form=" + m + "\\CUSTLSTB.FRM\r\nModule=CUSTLSTC; " + m + "\\CUSTLSTC.BAS\r\n";
        EXPECT_EQ(Read(vbp), lst + "Module=CUSTMASC; " + m + "\\CUSTMASC.BAS\r\n" + lst + "Module=WOLK_LIB; W\\WOLK_LIB.BAS\r\n");
        EXPECT_EQ(Read(dir / "DEMOM.FRM"), "    Call custlstc_EndDBRef\r\n'(* _..ZApplExitEndDBRef_ *)\r\n");

        design::gVsProjectType = "ClientAndServer";
        CurrVBversion = "VB3";
        CurrMware = "OpenYLZ/PELX/VNX Cobol/Rdb";
        write("WOLK_LIB.BAS\r\n");
        bldrAddModuleToProject("CUSTMAS", status, message);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Read(vbp), m + "\\CUSTMASB.FRM\r\n" + m + "\\CUSTMASC.BAS\r\n" + m + "\\CUSTMAST.BAS\r\n" + m +
                                 "\\CUSTMAS1.FRM\r\nWOLK_LIB.BAS\r\n");

        design::gVsProjectType = "ServerOnly";
        CurrVBversion = "VB5";
        CurrMware = "ODBC";
        write("Module=WOLK_LIB; W\\WOLK_LIB.BAS\r\nModule=SERV_LIB; S\\SERV_LIB.BAS\r\n");
        bldrAddModuleToProject("CUSTMAS", status, message);
        EXPECT_EQ(status, 0) << message;
        EXPECT_EQ(Read(vbp), "Module=WOLK_LIB; W\\WOLK_LIB.BAS\r\nModule=CUSTMASO; " + m + "\\CUSTMASO.BAS\r\nClass=CUSTMASDBEntity; " +
                                 m + "\\CUSTMASD.CLS\r\nModule=SERV_LIB; S\\SERV_LIB.BAS\r\n");

        write("Module=WOLK_LIB; W\\WOLK_LIB.BAS\r\n");
        bldrAddModuleToProject("CUSTMAS", status, message);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(message, "Error while editing file " + mainwindow::gVsProjectDirectory + "\\DEMOM.VBP");
        bldrAddModuleToProject("NOSUCH", status, message);
        EXPECT_EQ(message, "Design definition not found, Design Module not added");
        design::gVsProjectType.clear();
      });
  Start(user);
}

// Removing a ClientOnly select-table module removes the code module of its
// master-table module too, unless the master-table module is itself one of
// the project's modules.
TEST_F(AddModuleTest, ASelectTableModuleTakesItsMasterTablesCodeModuleAlong) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("project files",
          [&] {
            OpenDemoWithASelectTableModule();
            design::gVsProjectType = "ClientOnly";
            CurrVBversion = "VB5";
          })
      .Check([&] {
        const fs::path vbp = ProjectDir() / "DEMOM.VBP";
        const std::string m = mainwindow::gVsModulesDirectory;
        const std::string lst = "Form=" + m + "\\CUSTLSTB.FRM\r\nModule=CUSTLSTC; " + m + "\\CUSTLSTC.BAS\r\n";
        const std::string master = "Module=CUSTMASC; " + m + "\\CUSTMASC.BAS\r\n";
        const std::string lib = "Module=WOLK_LIB; W\\WOLK_LIB.BAS\r\n";
        auto& manager = project_manager::design_tviews();
        manager.IncludeNewModule("CUSTLST", "STAB", "N", "N", "CUSTOMER", "N", "List", "");
        struct Case {
          bool master_in_project;
          std::string left;
        } cases[] = {{false, lib}, {true, master + lib}};
        for (const Case& c : cases) {
          if (c.master_in_project) manager.IncludeNewModule("CUSTMAS", "MTAB", "N", "N", "CUSTOMER", "N", "Master", "");
          std::ofstream(vbp, std::ios::binary) << lst + master + lib;
          int status = 9;
          std::string message;
          bldrRemoveModuleFromProject("custlst", "REM", status, message);
          EXPECT_EQ(status, 0) << message;
          EXPECT_EQ(Read(vbp), c.left) << c.master_in_project;
        }
        design::gVsProjectType.clear();
      });
  Start(user);
}

}  // namespace
}  // namespace project_files::testing
