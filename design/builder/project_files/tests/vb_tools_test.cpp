// Visual Basic and the web tools from the running builder's main window on
// the demo dataset KIVROD: Open Visual Basic with the dictionary check
// (the Visual Basic stand-in makes the dictionary library), Make VB EXE
// File, Run VB EXE File, the web tools and the copy and split of the
// project; every start is read back from the launch record.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "design/builder/appservices/app_state.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/popup_menus.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/generation_status.h"
#include "design/builder/project_files/project_split.h"
#include "design/builder/project_files/vb_launch.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/controls.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/registry/registry.h"
#include "platform/shell/cmdline.h"
#include "platform/shell/launcher.h"
#include "platform/shell/windows.h"
#include "platform/testing/testing.h"

namespace project_files::testing {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
namespace reg = platform::registry;
using mainwindow::testing::ClickOn;
using platform::testing::ScopedEnv;
using platform::testing::TempDir;

std::string Read(const fs::path& p) { return platform::ReadFileBytes(p).value_or("<missing>"); }

forms::Form& Loaded(const std::string& name) {
  for (forms::Form* f : forms::Forms())
    if (f->name() == name) return *f;
  throw forms::ScriptFailure("no loaded window " + name);
}
template <class T>
T& On(const std::string& form, const std::string& control) {
  return dynamic_cast<T&>(Loaded(form).Ctl(control));
}

fs::path Golden(const std::string& name) {
  const char* source = std::getenv("PRAVIK_SOURCE_DIR");
  return fs::path(source && *source ? source : PRAVIK_SOURCE_DIR) / "design" / "builder" / "project_files" / "tests" /
         "golden" / name;
}

constexpr char kLibraryId[] = "{8A0B52C1-1111-2222-3333-444455556666}";

class VbToolsTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  VbToolsTest()
      : runtime_env_("XDG_RUNTIME_DIR", runtime_.path().string()),
        vb5_("PRAVIK_PROGRAM_VB5_EXE", PRAVIK_VB_STANDIN),
        vb32_("PRAVIK_PROGRAM_VB32_EXE", PRAVIK_VB_STANDIN),
        vb16_("PRAVIK_PROGRAM_VB_EXE", PRAVIK_VB_STANDIN),
        app_("PRAVIK_PROGRAM_DEMOO_EXE", "/bin/true"),
        browser_("PRAVIK_PROGRAM_IEXPLORE_EXE", "/bin/true") {}

  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    ResetPrjProgress();
    project_manager::ResetDesignTviews();
    ResetCurrentProject();
    platform::shell::ClearLaunchRecord();
    platform::shell::ClearActivationRecord();
  }
  void TearDown() override {
    for (const auto& e : platform::shell::LaunchRecord())
      if (e.started) platform::shell::WaitForExit(e.pid, std::chrono::seconds(30));
    ResetPrjProgress();
    project_manager::ResetDesignTviews();
    ResetCurrentProject();
    KivrodBuilderTest::TearDown();
  }

  static fs::path Native(const std::string& windows_path) {
    return platform::ResolvePathNoCase(platform::FromWindowsPath(windows_path));
  }
  fs::path ProjectDir() const { return Native(mainwindow::gVsProjectDirectory); }
  fs::path ExeDir() const { return Native(mainwindow::gVsProjectExeDirectory); }
  static std::string PD() { return mainwindow::gVsProjectDirectory; }
  static std::string XD() { return mainwindow::gVsProjectExeDirectory; }

  // An ODBC ClientAndServer project DEMO of Visual Basic 5, opened, whose
  // project file still refers to the template's placeholder library.
  std::function<void()> OpenDemoProject(const std::string& version = "VB5") {
    return [this, version] {
      fs::create_directories(ProjectDir());
      fs::create_directories(ExeDir());
      std::ofstream(ProjectDir() / "DEMOM.VBP", std::ios::binary)
          << "Form=DEMOM.FRM\r\n"
             "Reference=*\\G{00000000-0000-0000-0000-000000000000}#1.0#0#M:\\VBEXE\\WOLKPRJY.dll#WOLKPRJY\r\n"
             "Module=WOLK_LIB; C:\\T\\WOLK_LIB.BAS\r\nStartup=\"DEMOM\"\r\nExeName32=\"DEMOM.EXE\"\r\n";
      std::ofstream(ProjectDir() / "DEMOM.FRM", std::ios::binary) << "Const CurrMware = \"ODBC\"\r\n";
      std::ofstream(ProjectDir() / "KIVRODY.CLS", std::ios::binary) << "VERSION 1.0 CLASS\r\n";
      std::ofstream(ProjectDir() / "KIVRODY.VBP", std::ios::binary) << "Class=DictionaryField; KIVRODY.CLS\r\n";
      appservices::gVsProject = "DEMO";
      design::gVsProjectType = "ClientAndServer";
      CurrVBversion = mainwindow::gVsVbVersion = version;
      CurrMware = "ODBC";
      gVsProjectFileKind = "VBP";
      ToolTips = "Y";
      ODBCType = "ODBCdrvVNX";
      TbarMode = "1";
      SbarMode = "2";
      appservices::gVsVb5ExeDir = "C:\\VB5";
      appservices::gVsVb432ExeDir = "C:\\VB4\\32";
      appservices::gVsVb416ExeDir = "C:\\NOVB16";
      appservices::gVsVb4DefaultExe = "32";
      design::gVsServerName = "SRV1";
    };
  }
  // Registers the dictionary library's class with its type library.
  static void RegisterLibrary() {
    reg::WriteString(reg::HKEY_CLASSES_ROOT, "KIVRODY.DictionaryField\\Clsid", "", "{C1A55}");
    reg::WriteString(reg::HKEY_CLASSES_ROOT, "CLSID\\{C1A55}\\TypeLib", "", kLibraryId);
  }
  // The arguments of the n-th start, joined as a command line.
  static std::string Launched(std::size_t n) {
    const auto record = platform::shell::LaunchRecord();
    if (n >= record.size()) return "<no start " + std::to_string(n) + ">";
    return record[n].program + " | " + platform::shell::JoinArguments(record[n].arguments);
  }
  static std::string Arguments() {
    return "Y,ODBCdrvVNX,Application Login (ODBC)," + design::gVsDbUser + ",SRV1," + design::gVsDataSource +
           ",TOP,BOTTOM";
  }
  // A golden file with the modules directory for {M} and the program
  // directory for {E}.
  static std::string Expected(const std::string& golden) {
    std::string text = Read(Golden(golden));
    for (auto [mark, value] : {std::pair{std::string("{M}"), mainwindow::gVsModulesDirectory},
                               std::pair{std::string("{E}"), XD()}})
      for (auto pos = text.find(mark); pos != std::string::npos; pos = text.find(mark, pos + value.size()))
        text.replace(pos, mark.size(), value);
    return text;
  }
  static void WaitForStarts() {
    for (const auto& e : platform::shell::LaunchRecord())
      if (e.started) platform::shell::WaitForExit(e.pid, std::chrono::seconds(30));
  }

  TempDir runtime_;
  ScopedEnv runtime_env_, vb5_, vb32_, vb16_, app_, browser_;
};

// Open Visual Basic on a project that has never been in Visual Basic: the
// dictionary library is made by Visual Basic in batch mode, the project
// opens with the generated application's arguments; once the library is
// registered the project file gets its reference; a Visual Basic that has
// the project loaded is brought forward with the reload warning.
TEST_F(VbToolsTest, OpenVisualBasicMakesTheDictionaryLibraryAndOpensTheProject) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::optional<platform::shell::WindowLock> vb_window;
  user.Do("open DEMO", OpenDemoProject())
      .Do("library generated, not made", [&] {
        std::ofstream(ProjectDir() / "KIVRODY.GEN", std::ios::binary) << "DictionaryObjectGenerated\r\n";
      })
      .Menu(frame->M("openvb_m_item"))
      .Answer(forms::vbYes, "You have not made a new Dictionary OLE Server DLL File since last code generation of the "
                            "Dictionary Object. Do you still want to open Visual Basic ?")
      .AnswerStartingWith(forms::vbOK, "The necessary Dictionary OLE Server DLL file does not exist on your system.")
      .AnswerStartingWith(forms::vbOK, "Creation of the Dictionary OLE Server DLL file has finished.")
      .Answer(forms::vbOK,
              "Unable to retrieve the Dictionary reference from the registry.\r\n"
              "This will probably result in a missing reference when you open Visual Basic.")
      .Check([&] {
        EXPECT_EQ(Launched(0), "C:\\VB5\\VB5.EXE | /MAKEDLL " + PD() + "\\KIVRODY.VBP " + XD() + "\\KIVRODY.DLL");
        EXPECT_EQ(Launched(1), "C:\\VB5\\VB5.EXE | " + PD() + "\\DEMOM.VBP /CMD " + Arguments());
        EXPECT_NE(Read(ExeDir() / "KIVRODY.DLL").find("library made by pravik-vb-standin"), std::string::npos);
        EXPECT_FALSE(fs::exists(ProjectDir() / "KIVRODY.GEN"));
        EXPECT_EQ(gVsEditedFileWord, "");
      })
      // Registered: the placeholder becomes the library, the identifier the
      // registered one; nothing is asked.
      .Do("register", [] { RegisterLibrary(); })
      .Menu(frame->M("openvb_m_item"))
      .Check([&] {
        EXPECT_NE(Read(ProjectDir() / "DEMOM.VBP")
                      .find("\r\nReference=*\\G" + std::string(kLibraryId) + "#1.0#0#" + XD() +
                            "\\KIVRODY.DLL#KIVRODY\r\n"),
                  std::string::npos)
            << Read(ProjectDir() / "DEMOM.VBP");
        EXPECT_EQ(platform::shell::LaunchRecord().size(), 3u);
        EXPECT_EQ(Launched(2), Launched(1));
      })
      // Visual Basic has the project loaded: no second start; after an edit
      // of the main form file the warning comes first.
      .Do("VB has DEMO", [&] { vb_window = platform::shell::WindowLock::Acquire("DEMOM - Microsoft Visual Basic"); })
      .Menu(frame->M("openvb_m_item"))
      .Check([&] {
        EXPECT_EQ(platform::shell::LaunchRecord().size(), 3u);
        EXPECT_EQ(platform::shell::ActivationRecord(), std::vector<std::string>{"DEMOM - Microsoft Visual Basic"});
        gVsEditedFileWord = "MDIform";
      })
      .Menu(frame->M("openvb_m_item"))
      .AnswerStartingWith(forms::vbOK,
                          "The project MDIform file has been modified by the Builder, while the project was loaded in "
                          "Visual Basic.")
      .Check([&] {
        EXPECT_EQ(platform::shell::LaunchRecord().size(), 3u);
        EXPECT_EQ(platform::shell::ActivationRecord().size(), 3u);
        EXPECT_EQ(gVsEditedFileWord, "MDIform");
        vb_window.reset();
      });
  Start(user);
}

// Generation jobs still listed: the main window shows open_vb instead, and
// its Open VB starts the same command; a Visual Basic that cannot be started
// is named in the message.
TEST_F(VbToolsTest, OpenVbWindowWhileJobsRunAndAMissingVisualBasic) {
  // The 16-bit Visual Basic 4 is not installed.
  ScopedEnv no_vb16("PRAVIK_PROGRAM_VB_EXE", "/nonexistent/vb16");
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", OpenDemoProject())
      .Do("registered library", [&] {
        RegisterLibrary();
        std::ofstream(ExeDir() / "KIVRODY.DLL") << "made";
        prj_progress().included_dm.AddItem("CUSTMAS, Client; Generator: ");
      })
      .Menu(frame->M("openvb_m_item"))
      .Check([&] {
        EXPECT_EQ(VbOpenTarget, "VB532C:\\VB5\\VB5.EXE");
        EXPECT_EQ(On<forms::TextBox>("open_vb", "t_info").Text().rfind(
                      "\r\n Code Creation is in progress. This can have an impact on the Design Modules in your "
                      "project.\r\n\r\n",
                      0),
                  0u);
        EXPECT_TRUE(platform::shell::LaunchRecord().empty());
      })
      .Do("Open VB", ClickOn("open_vb", "com_open"))
      .Check([&] { EXPECT_EQ(Launched(0), "C:\\VB5\\VB5.EXE | " + PD() + "\\DEMOM.VBP /CMD " + Arguments()); })
      .Do("Close", ClickOn("open_vb", "com_close"))
      .Do("jobs done; a VB4 project opening in the 16-bit Visual Basic 4", [] {
        prj_progress().included_dm.Clear();
        CurrVBversion = mainwindow::gVsVbVersion = "VB4";
        appservices::gVsVb4DefaultExe = "16";
      })
      .Menu(frame->M("openvb_m_item"))
      .Answer(forms::vbOK, "Unable to start Visual Basic, EXE file 'C:\\NOVB16\\VB.EXE'")
      .Check([&] {
        ASSERT_EQ(platform::shell::LaunchRecord().size(), 2u);
        // The 16-bit Visual Basic gets the project file unquoted.
        EXPECT_EQ(platform::shell::LaunchRecord()[1].program, "C:\\NOVB16\\VB.EXE");
        EXPECT_FALSE(platform::shell::LaunchRecord()[1].started);
      });
  Start(user);
}

// Make VB EXE File of a Visual Basic 5 project: refused while the project
// has not been in Visual Basic; Cancel on the question makes nothing; then
// the copy in the program directory names the main form by its path and
// Visual Basic makes DEMOO.EXE, which Run VB EXE File starts with the
// generated application's arguments.
TEST_F(VbToolsTest, MakeAndRunTheClientProgram) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto last_prompt = [] { return forms::GetJournal().boxes().back().prompt; };
  user.Do("open DEMO", OpenDemoProject())
      .Menu(frame->M("prjmk_m_item"))
      .Answer(forms::vbOK,
              "You have not yet entered Visual Basic with the current project.\r\n\r\n"
              "Please confirm the functionality of your application in Visual Basic before making an EXE.")
      .Do("been in VB", [&] {
        RegisterLibrary();
        std::ofstream(ExeDir() / "KIVRODY.DLL") << "made";
        std::ofstream(ProjectDir() / "DEMOM.VBP", std::ios::binary)
            << "Form=DEMOM.FRM\r\nReference=*\\G" << kLibraryId << "#1.0#0#" << XD()
            << "\\KIVRODY.DLL#KIVRODY\r\nExeName32=\"DEMOM.EXE\"\r\n";
      })
      .Menu(frame->M("prjmk_m_item"))
      .AnswerStartingWith(forms::vbCancel, "Create VB EXE file ")
      .Check([&] {
        EXPECT_EQ(last_prompt(), "Create VB EXE file " + XD() + "\\DEMOO.EXE ?");
        EXPECT_TRUE(platform::shell::LaunchRecord().empty());
        EXPECT_FALSE(fs::exists(ExeDir() / "DEMOO.VBP"));
      })
      .Menu(frame->M("prjmk_m_item"))
      .AnswerStartingWith(forms::vbOK, "Create VB EXE file ")
      .Check([&] {
        EXPECT_EQ(Launched(0), "C:\\VB5\\VB5.EXE | /MAKE " + XD() + "\\DEMOO.VBP " + XD() + "\\DEMOO.EXE");
        WaitForStarts();
        EXPECT_EQ(Read(ExeDir() / "DEMOO.VBP").rfind("Form=" + PD() + "\\DEMOM.FRM\r\nReference=", 0), 0u);
        EXPECT_NE(Read(ExeDir() / "DEMOO.EXE").find("program made by pravik-vb-standin"), std::string::npos);
      })
      .Menu(frame->M("prjrn_m_item"))
      .Check([&] {
        EXPECT_EQ(On<forms::Panel3D>("runvbexe", "choosen_exe").Caption, XD() + "\\DEMOO.EXE");
        EXPECT_TRUE(On<forms::CommandButton>("runvbexe", "com_ok").Enabled());
      })
      .Do("OK", ClickOn("runvbexe", "com_ok"))
      .Check([&] {
        EXPECT_EQ(Launched(1), XD() + "\\DEMOO.EXE | " + Arguments());
        EXPECT_TRUE(platform::shell::LaunchRecord()[1].started);
        fs::remove(ExeDir() / "DEMOO.EXE");
      })
      // Nothing to run.
      .Menu(frame->M("prjrn_m_item"))
      .Check([&] {
        EXPECT_EQ(On<forms::Panel3D>("runvbexe", "choosen_exe").Caption, "No EXE Files found");
        EXPECT_FALSE(On<forms::CommandButton>("runvbexe", "com_ok").Enabled());
      })
      .Do("Cancel", ClickOn("runvbexe", "com_cancel"));
  Start(user);
}

// The web tools: the browser and the ActiveX Control Pad from the
// registry's LocalServer32 commands, with the chosen page quoted; Visual
// InterDev gets the layout file first; a tool without a registration is
// named in the message.
TEST_F(VbToolsTest, WebToolsStartTheRegisteredProgramsOnTheChosenPage) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  const std::string page = "C:\\WEB\\CUSTMASH.HTM";
  user.Do("open DEMO", OpenDemoProject())
      .Do("browser registered", [] {
        reg::WriteString(reg::HKEY_CLASSES_ROOT, "InternetExplorer.Application\\Clsid", "", "{1E}");
        reg::WriteString(reg::HKEY_CLASSES_ROOT, "CLSID\\{1E}\\LocalServer32", "", "C:\\IE\\IEXPLORE.EXE -nohome");
      })
      .Do("Run Web Client", [&] { frame->OpenRunHtmFile("Run"); });
  user.ChooseFile(page, "Select HTM File to Run in Internet Explorer")
      .Check([&] { EXPECT_EQ(Launched(0), "C:\\IE\\IEXPLORE.EXE | -nohome " + page); })
      .Do("ActiveX Control Pad", [&] { frame->OpenRunHtmFile("OpenActivexControlPad"); });
  user.ChooseFile(page, "Select HTM File to Open in ActiveX Control Pad")
      .Answer(forms::vbOK, "Unable to locate the path for the ActiveX Control Pad executable.")
      .Do("InterDev registered", [] {
        reg::WriteString(reg::HKEY_CLASSES_ROOT, "MSDEV.APPLICATION\\Clsid", "", "{DE}");
        reg::WriteString(reg::HKEY_CLASSES_ROOT, "CLSID\\{DE}\\LocalServer32", "", "C:\\IE\\IEXPLORE.EXE");
      })
      // The Project Manager's popup item runs the same command.
      .Do("Visual InterDev from the Project Manager's popup",
          [] { mainwindow::popup_menu_form().M("projman_popup_openinterdev").Click.Invoke(); });
  user.ChooseFile(page, "Select HTM File to Open in Visual InterDev")
      .Check([&] { EXPECT_EQ(Launched(1), "C:\\IE\\IEXPLORE.EXE | C:\\WEB\\CUSTMASl.alx " + page); })
      // Cancel ends the command silently.
      .Do("Run again", [&] { frame->OpenRunHtmFile("Run"); });
  user.CancelFileDialog().Check([] { EXPECT_EQ(platform::shell::LaunchRecord().size(), 2u); });
  Start(user);
}

// The keys of the Copy and Split window: F1 opens the help on the window's
// keyword, Alt+G its Guide Me.
TEST_F(VbToolsTest, CopyAndSplitKeysOpenHelpAndGuide) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", OpenDemoProject())
      .Do("a project file", [&] {
        std::ofstream(ProjectDir() / "DEMOM.VBP", std::ios::binary) << Expected("split_DEMOM.VBP");
        project_manager::design_tviews().RefreshNavigator();
      })
      .Menu(frame->M("prjsplit_item"));
  mainwindow::testing::HelpKeySteps(user, "proj_split");
  mainwindow::testing::GuideKeySteps(user, "proj_split", "PROJ_SPLIT");
  user.Do("Cancel", ClickOn("proj_split", "com_cancel"));
  Start(user);
}

// Copy and Split: the project file's lines go to the client and server
// project files as reviewed in the golden files; with Make Server checked
// Visual Basic makes the server EXE from the server project.
TEST_F(VbToolsTest, CopyAndSplitMakesTheClientAndServerProjects) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", OpenDemoProject())
      .Do("a project file with every kind of line", [&] {
        std::ofstream(ProjectDir() / "DEMOM.VBP", std::ios::binary) << Expected("split_DEMOM.VBP");
        project_manager::design_tviews().RefreshNavigator();
      })
      .Menu(frame->M("prjsplit_item"))
      .Check([] {
        EXPECT_EQ(On<forms::Label>("proj_split", "ServerExe").Caption, "DEMOS.EXE");
        EXPECT_FALSE(On<forms::CommandButton>("proj_split", "com_mts").Enabled());
        On<forms::CheckBox>("proj_split", "chk_make_srvexe").SetValue(forms::vbChecked);
      })
      .Do("OK", ClickOn("proj_split", "com_ok"))
      .AnswerStartingWith(forms::vbOK,
                          "The project has been split into Client project 'DEMOC.VBP' and Server project "
                          "'DEMOS.VBP'.\r\nVisual Basic will now be activated in batch mode to create the Server EXE "
                          "file.")
      .Check([&] {
        EXPECT_EQ(Read(ProjectDir() / "DEMOC.VBP"), Expected("split_DEMOC.VBP"));
        EXPECT_EQ(Read(ProjectDir() / "DEMOS.VBP"), Expected("split_DEMOS.VBP"));
        EXPECT_EQ(Launched(0), "C:\\VB5\\VB5.EXE | /MAKE " + PD() + "\\DEMOS.VBP " + XD() + "\\DEMOS.EXE");
        WaitForStarts();
        EXPECT_TRUE(fs::exists(ExeDir() / "DEMOS.EXE"));
      })
      // With MTS: the server gets the type library reference, both files
      // the compile constant 1, and the client is made after the server DLL.
      .Menu(frame->M("prjsplit_item"))
      .Do("Use MTS", ClickOn("proj_split", "chk_useMTS"))
      .Check([] {
        EXPECT_EQ(On<forms::Label>("proj_split", "ServerExe").Caption, "DEMOS.DLL");
        EXPECT_EQ(On<forms::CheckBox>("proj_split", "chk_make_cliexe").Value(), forms::vbChecked);
        EXPECT_FALSE(On<forms::CheckBox>("proj_split", "ClientSrvRef").Visible());
      })
      .Do("OK", ClickOn("proj_split", "com_ok"))
      .Answer(forms::vbOK, "The project has been split into Client project 'DEMOC.VBP' and Server project "
                           "'DEMOS.VBP'.\r\nVisual Basic will now be activated in batch mode to create the Client "
                           "EXE file.")
      .Check([&] {
        const std::string server = Read(ProjectDir() / "DEMOS.VBP"), client = Read(ProjectDir() / "DEMOC.VBP");
        EXPECT_NE(server.find("#KIVRODY DictionaryField\r\nReference=*\\G{74C08640-CEDB-11CF-8B49-00AA00B8A790}#1.0#0#"
                              "MTXAS.DLL#Microsoft Transaction Server 1.0 Type Library\r\n"),
                  std::string::npos)
            << server;
        EXPECT_EQ(client.find("DEMOS Server"), std::string::npos);
        EXPECT_NE(client.find("CondComp=\"gCCvUseMTS = 1\"\r\n"), std::string::npos);
        EXPECT_EQ(Launched(1), "C:\\VB5\\VB5.EXE | /MAKE " + PD() + "\\DEMOC.VBP " + XD() + "\\DEMOC.EXE");
      });
  Start(user);
}

// Make VB EXE File of a Visual Basic 4 TP project goes through makevbexe:
// refused before the project has been in Visual Basic, then the edition
// chosen (16 bits preselected by the setting) makes <project>T.EXE with the
// project file unquoted; an empty 32-bit location is refused.
TEST_F(VbToolsTest, MakeVbExeWindowOfAVisualBasic4Project) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", OpenDemoProject("VB4"))
      .Do("TP, 16 bits", [] {
        CurrMware = "OpenYLZ/PELXxp/VNX Cobol/Rdb";
        appservices::gVsVb4DefaultExe = "16";
        appservices::gVsVb416ExeDir = "C:\\VB4\\16";
        appservices::gVsVb432ExeDir = "";
      })
      .Menu(frame->M("prjmk_m_item"))
      .Answer(forms::vbOK,
              "You have not yet entered Visual Basic with the current project.\r\n\r\n"
              "Please confirm the functionality of your application in Visual Basic before making an EXE.")
      .Check([&] {
        for (forms::Form* f : forms::Forms()) EXPECT_NE(f->name(), "makevbexe");
        std::ofstream(ProjectDir() / "DEMOM.VBP", std::ios::binary)
            << "Form=DEMOM.FRM\r\nExeName=\"DEMOM.EXE\"\r\n";
      })
      .Menu(frame->M("prjmk_m_item"))
      .Check([] { EXPECT_TRUE(On<forms::OptionButton>("makevbexe", "opt_vb416").Value()); })
      .Do("OK", ClickOn("makevbexe", "com_ok"))
      .AnswerStartingWith(forms::vbOK, "Create VB EXE file ")
      .Check([&] {
        EXPECT_EQ(forms::GetJournal().boxes().back().prompt, "Create VB EXE file " + XD() + "\\DEMOT.EXE ?");
        EXPECT_EQ(Launched(0), "C:\\VB4\\16\\VB.EXE | /MAKE " + XD() + "\\DEMOT.VBP");
        WaitForStarts();
        EXPECT_EQ(Read(ExeDir() / "DEMOT.VBP"), "Form=" + PD() + "\\DEMOM.FRM\r\nExeName=\"DEMOM.EXE\"\r\n");
      })
      .Do("32 bits", ClickOn("makevbexe", "opt_vb432"))
      .Do("OK", ClickOn("makevbexe", "com_ok"))
      .AnswerStartingWith(forms::vbOK, "Create VB EXE file ")
      .Answer(forms::vbOK,
              "The specified location for the VB4 32 bits EXE file is empty. Please enter a correct location in the "
              "'Options (Environment)' screen available from the View menu.")
      .Do("Cancel", ClickOn("makevbexe", "com_cancel"))
      .Check([] { EXPECT_EQ(platform::shell::LaunchRecord().size(), 1u); });
  Start(user);
}

// The dictionary reference of the project file: every reference line of
// the dataset's library gets the registered identifier; a line without its
// braces leaves the file as it was; the start arguments leave out a
// placement that is not 0, 1 or 2 with its comma.
TEST_F(VbToolsTest, DictionaryReferenceLinesAndStartArguments) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", OpenDemoProject()).Check([&] {
    const std::string two = "Reference=*\\G{1}#1.0#0#A\\KIVRODY.DLL#KIVRODY\r\nObject={X}#1.0#0; X.OCX\r\n"
                            "Reference=*\\G{2}#1.0#0#B\\kivrody.dll#kivrody\r\nReference=*\\G{3}#1.0#0#OTHER\r\n";
    std::ofstream(ProjectDir() / "DEMOM.VBP", std::ios::binary) << two;
    std::string id, result;
    bldrReadDictReference("#KIVRODY", id);
    EXPECT_EQ(id, "{1}");
    bldrReplaceDictReference("#KIVRODY", "{NEW}", result);
    EXPECT_EQ(result, "Y");
    EXPECT_EQ(Read(ProjectDir() / "DEMOM.VBP"),
              "Reference=*\\G{NEW}#1.0#0#A\\KIVRODY.DLL#KIVRODY\r\nObject={X}#1.0#0; X.OCX\r\n"
              "Reference=*\\G{NEW}#1.0#0#B\\kivrody.dll#kivrody\r\nReference=*\\G{3}#1.0#0#OTHER\r\n");
    const std::string broken = "Reference=*\\G{1#1.0#0#A\\KIVRODY.DLL#KIVRODY\r\n";
    std::ofstream(ProjectDir() / "DEMOM.VBP", std::ios::binary) << broken;
    bldrReadDictReference("#KIVRODY", id);
    EXPECT_EQ(id, "");
    bldrReplaceDictReference("#KIVRODY", "{NEW}", result);
    EXPECT_EQ(result, "E");
    EXPECT_EQ(Read(ProjectDir() / "DEMOM.VBP"), broken);

    TbarMode = "7";
    SbarMode = "0";
    EXPECT_EQ(GeneratedAppArguments(), "Y,ODBCdrvVNX,Application Login (ODBC)," + design::gVsDbUser + ",SRV1," +
                                           design::gVsDataSource + ",OFF");
    CurrMware = "WindowsNT/PELXxp/C/SQLServer";
    TbarMode = "2";
    SbarMode = "";
    EXPECT_EQ(GeneratedAppArguments(), "Y,ODBCdrvVNX,Application Login (TP)," + design::gVsDbUser + ",SRV1," +
                                           design::gVsDataSource + ",BOTTOM");
  });
  Start(user);
}

// A Client Only project whose server COM object has no server package yet:
// Visual Basic and the ActiveX Control Pad are refused, the explorer's
// server COM objects shown; nothing is started.
TEST_F(VbToolsTest, AnUndefinedServerPackageStopsTheTools) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open a Client Only DEMO", OpenDemoProject())
      .Do("server COM object without package", [&] {
        // CUSTMAS uses the server CUST_SRV, for which the main form file
        // names no server package.
        design::gVsProjectType = "ClientOnly";
        RegisterLibrary();
        Query("UPDATE qvd_screen_general SET print_form = 'CUST_SRV' WHERE module_name = 'CUSTMAS'");
        std::ofstream(ProjectDir() / "DEMOM.VBP", std::ios::app | std::ios::binary) << "Form=..\\SRC\\CUSTMASB.FRM\r\n";
        std::ofstream(ProjectDir() / "DEMOM.FRM", std::ios::binary)
            << "Const CurrMware = \"ODBC\"\r\nSub SetServerProjects ()\r\n'(* _ZServerProject_SET.._ *)\r\n"
               "'(* _..ZServerProject_SET_ *)\r\nEnd Sub\r\n";
        project_manager::design_tviews().RefreshNavigator();
        ASSERT_EQ(project_manager::design_tviews().ComObjects().size(), 1u);
        EXPECT_EQ(project_manager::design_tviews().ComObjects()[0].package, "<undef>");
      })
      .Menu(frame->M("openvb_m_item"))
      .Answer(forms::vbOK,
              "Undefined Server Package reference is found for at least one Server COM object.\r\n\r\n"
              "Please set up valid Server Package references for all Server COM objects before opening Visual "
              "Basic.\r\nDoubleclick the Server COM objects marked with <undef> in the Project Manager.")
      .Check([] {
        forms::Node* selected = project_manager::design_tviews().tree_design.SelectedItem();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->Key(), "ServerCOMObjects");
      })
      .Do("ActiveX Control Pad", [&] { frame->OpenRunHtmFile("OpenActivexControlPad"); })
      .Answer(forms::vbOK,
              "Undefined Server Package reference is found for at least one Server COM object.\r\n\r\n"
              "Please set up valid Server Package references for all Server COM objects before opening ActiveX "
              "Control Pad.\r\nDoubleclick the Server COM objects marked with <undef> in the Project Manager.")
      .Check([] { EXPECT_TRUE(platform::shell::LaunchRecord().empty()); });
  Start(user);
}

// Visual Basic 3 is started first, with its project file <project>M.MAK
// unquoted whatever the project file kind; when it cannot start, a running
// Visual Basic 3 is brought forward instead.
TEST_F(VbToolsTest, VisualBasic3IsStartedFirstAndFoundByItsTitleOtherwise) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::optional<platform::shell::WindowLock> vb3;
  user.Do("open a VB3 DEMO", OpenDemoProject("VB3"))
      .Do("VB3", [] {
        gVsProjectFileKind = "VBP";
        appservices::gVsVbExeDir = "C:\\VB3";
        gVsEditedFileWord = "MAK/VBP";
      })
      .Menu(frame->M("openvb_m_item"))
      .Check([&] {
        EXPECT_EQ(Launched(0), "C:\\VB3\\VB.EXE | " + PD() + "\\DEMOM.MAK /CMD " + Arguments());
        EXPECT_EQ(gVsEditedFileWord, "");
        appservices::gVsVbExeDir = "C:\\NOVB3";
        gVsEditedFileWord = "MAK/VBP";
      })
      .Do("no VB3 here", [] { platform::shell::ClearLaunchRecord(); });
  user.Do("the program is missing", [&] {
        static std::optional<ScopedEnv> missing;
        missing.emplace("PRAVIK_PROGRAM_VB_EXE", "/nonexistent/vb3");
        frame->prjvb_m_item_Click();
        missing.reset();
      })
      .AnswerStartingWith(forms::vbOK, "The project VBP file has been modified by the Builder")
      .Answer(forms::vbOK, "Unable to start Visual Basic, EXE file 'C:\\NOVB3\\VB.EXE'")
      .Do("a running VB3", [&] { vb3 = platform::shell::WindowLock::Acquire("Microsoft Visual Basic [design]"); })
      .Do("again", [&] {
        ScopedEnv missing("PRAVIK_PROGRAM_VB_EXE", "/nonexistent/vb3");
        frame->prjvb_m_item_Click();
      })
      .AnswerStartingWith(forms::vbOK, "The project VBP file has been modified by the Builder")
      .Check([&] {
        EXPECT_EQ(platform::shell::ActivationRecord(), std::vector<std::string>{"Microsoft Visual Basic [design]"});
        vb3.reset();
      });
  Start(user);
}

// A split whose server file cannot be written: the message says so; with a
// server file that fails part-way the copy stops at that line; no make is
// started.
TEST_F(VbToolsTest, ASplitThatCannotWriteTheServerFileSaysSo) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto prompt = [] { return forms::GetJournal().boxes().back().prompt; };
  // The disk takes files of 100 bytes at most while the split runs: the
  // client's two short lines fit, the server's first and long line does not.
  const std::string long_path = "C:\\T\\" + std::string(120, 'S') + "\\SERV_LIB.BAS";
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  auto limit_files = [&] {
    struct rlimit small = old_limit;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  };
  auto lift_limit = [&] { ::setrlimit(RLIMIT_FSIZE, &old_limit); };
  // A step that fails leaves the disk as it was for the cases after it.
  struct Lift {
    std::function<void()> lift;
    ~Lift() { lift(); }
  } lift_at_end{lift_limit};
  user.Do("open DEMO", OpenDemoProject())
      .Do("project file with a long server line", [&] {
        std::ofstream(ProjectDir() / "DEMOM.VBP", std::ios::binary)
            << "Type=Exe\r\nModule=WOLK_LIB; C:\\T\\WOLK_LIB.BAS\r\nModule=SERV_LIB; " << long_path
            << "\r\nStartup=\"DEMOM\"\r\n";
      })
      .Menu(frame->M("prjsplit_item"))
      .Do("Make Server", [] { On<forms::CheckBox>("proj_split", "chk_make_srvexe").SetValue(forms::vbChecked); })
      .Do("a disk that is nearly full", limit_files)
      .Do("OK", ClickOn("proj_split", "com_ok"))
      .Answer(forms::vbOK, "Error during write of the Server VBP file.")
      .Check([&] {
        lift_limit();
        EXPECT_EQ(prompt(), "Error during write of the Server VBP file.");
        EXPECT_EQ(Read(ProjectDir() / "DEMOC.VBP"), "Type=Exe\r\nModule=WOLK_LIB; C:\\T\\WOLK_LIB.BAS\r\n");
        fs::remove(ProjectDir() / "DEMOS.VBP");
        fs::create_directories(ProjectDir() / "DEMOS.VBP");
      })
      // A folder in the server file's place: the copy is made, the server
      // file cannot take its name, the folder stays and the client file is
      // written whole.
      .Menu(frame->M("prjsplit_item"))
      .Do("OK", ClickOn("proj_split", "com_ok"))
      .Answer(forms::vbOK, "Error during write of the Server VBP file.")
      .Check([&] {
        EXPECT_EQ(prompt(), "Error during write of the Server VBP file.");
        EXPECT_TRUE(fs::is_directory(ProjectDir() / "DEMOS.VBP"));
        EXPECT_EQ(Read(ProjectDir() / "DEMOC.VBP"),
                  "Type=Exe\r\nModule=WOLK_LIB; C:\\T\\WOLK_LIB.BAS\r\nModule=SERV_LIB; " + long_path +
                      "\r\nStartup=\"DEMOM\"\r\nCondComp=\"gCCvUseMTS = 0\"\r\n");
        EXPECT_TRUE(platform::shell::LaunchRecord().empty());
      });
  Start(user);
  lift_limit();
  std::signal(SIGXFSZ, old_handler);
}

// A project file that cannot be read (gone, or a folder in its place): the
// split says so and writes nothing; the earlier client and server files stay
// as they were, and no make is started.
TEST_F(VbToolsTest, ASplitOfAProjectFileThatCannotBeReadLeavesTheEarlierFiles) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  const std::string earlier_client = "Type=Exe\r\nName=\"EARLIER CLIENT\"\r\n";
  const std::string earlier_server = "Type=OleExe\r\nName=\"EARLIER SERVER\"\r\n";
  const std::function<void()> unreadable[] = {
      [this] { fs::remove(ProjectDir() / "DEMOM.VBP"); },
      [this] {
        fs::remove(ProjectDir() / "DEMOM.VBP");
        fs::create_directories(ProjectDir() / "DEMOM.VBP");
      },
  };
  user.Do("open DEMO", OpenDemoProject());
  for (const auto& make_unreadable : unreadable) {
    user.Do("a project file that has been in Visual Basic and earlier split files", [&] {
          fs::remove_all(ProjectDir() / "DEMOM.VBP");
          std::ofstream(ProjectDir() / "DEMOM.VBP", std::ios::binary) << "Type=Exe\r\nStartup=\"DEMOM\"\r\n";
          std::ofstream(ProjectDir() / "DEMOC.VBP", std::ios::binary) << earlier_client;
          std::ofstream(ProjectDir() / "DEMOS.VBP", std::ios::binary) << earlier_server;
        })
        .Menu(frame->M("prjsplit_item"))
        .Do("Make Server", [] { On<forms::CheckBox>("proj_split", "chk_make_srvexe").SetValue(forms::vbChecked); })
        .Do("a project file that cannot be read", make_unreadable)
        .Do("OK", ClickOn("proj_split", "com_ok"))
        .Answer(forms::vbOK, "Unable to read the project file 'DEMOM.VBP'.")
        .Check([&] {
          for (forms::Form* f : forms::Forms()) EXPECT_NE(f->name(), "proj_split");
          EXPECT_EQ(Read(ProjectDir() / "DEMOC.VBP"), earlier_client);
          EXPECT_EQ(Read(ProjectDir() / "DEMOS.VBP"), earlier_server);
          std::vector<std::string> left;
          for (const auto& e : fs::directory_iterator(ProjectDir()))
            if (e.path().filename().string().find(".part") != std::string::npos) left.push_back(e.path().string());
          EXPECT_EQ(left, std::vector<std::string>{});
          EXPECT_TRUE(platform::shell::LaunchRecord().empty());
        });
  }
  Start(user);
}

}  // namespace
}  // namespace project_files::testing
