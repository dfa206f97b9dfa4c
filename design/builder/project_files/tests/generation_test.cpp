// The generation request in the running builder on the demo dataset KIVROD:
// the scripted user requests both demo modules as the Define Form window's
// Generate and the new-module wizard's finish do, the real generator runs
// on them, and the Code Generation Status window reports from the logs.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/generation_request.h"
#include "design/builder/project_files/generation_status.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "design/builder/project_files/tests/wait_for_generator.h"
#include "platform/shell/launcher.h"
#include "platform/shell/windows.h"
#include "platform/testing/testing.h"

namespace project_files::testing {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using platform::testing::ScopedEnv;
using platform::testing::TempDir;

constexpr char kPassword[] = "pw-Zq81x!";
constexpr char kStartFailed[] =
    ". Error while activating the Generator for background processing, request interrupted";

std::string Read(const fs::path& p) { return platform::ReadFileBytes(p).value_or(""); }

class GenerationTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  GenerationTest()
      : runtime_env_("XDG_RUNTIME_DIR", runtime_.path().string()),
        launch_env_("PRAVIK_LAUNCH_LOG", (runtime_.path() / "launch.log").string()) {}

  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    ResetPrjProgress();
    project_manager::ResetDesignTviews();
    ResetCurrentProject();
    platform::shell::ClearLaunchRecord();
    // The generator as the settings name it: WOLKexeDirectory\TELMIR.EXE.
    fs::create_symlink(TELMIR_PATH, root / "BIN" / "telmir");
  }
  void TearDown() override {
    WaitForGenerator();
    ResetPrjProgress();
    project_manager::ResetDesignTviews();
    ResetCurrentProject();
    design::gVsDbPassword.clear();
    KivrodBuilderTest::TearDown();
  }

  static fs::path Native(const std::string& windows_path) {
    return platform::ResolvePathNoCase(platform::FromWindowsPath(windows_path));
  }
  fs::path Modules() const { return Native(mainwindow::gVsModulesDirectory); }
  fs::path ProjectDir() const { return Native(mainwindow::gVsProjectDirectory); }
  // The modules directory as the settings name it.
  std::string ModulesWin() const { return WinPath(root / "KIVROD" / "MODULES"); }
  fs::path RequestFile() const { return Modules() / "DEMOC.GEN"; }

  // A ClientAndServer ODBC project DEMO in Visual Basic 5, opened.
  std::function<void()> OpenDemoProject() {
    return [this] {
      fs::create_directories(ProjectDir());
      fs::create_directories(Modules());
      std::ofstream(ProjectDir() / "DEMOM.VBP", std::ios::binary)
          << "Form=DEMOM.FRM\r\nModule=WOLK_LIB; C:\\T\\WOLK_LIB.BAS\r\nStartup=\"DEMOM\"\r\n";
      std::ofstream(ProjectDir() / "DEMOM.FRM", std::ios::binary)
          << "Const CurrMware = \"ODBC\"\r\nSub ApplExit ()\r\n'(* _..ZApplExitEndDBRef_ *)\r\nEnd Sub\r\n";
      appservices::gVsProject = "DEMO";
      design::gVsProjectType = "ClientAndServer";
      CurrVBversion = "VB5";
      CurrMware = "ODBC";
      gVsProjectFileKind = "VBP";
      design::gVsDbPassword = kPassword;
    };
  }
  static std::function<void()> Request(const std::string& module, const std::string& block, bool wizard) {
    return [module, block, wizard] {
      appservices::gVsCurrModule = module;
      appservices::gVsCurrBuildBlock = block;
      gVsGenConfirmed = wizard ? "Y" : "N";
      bldrRequestGeneration(nullptr);
      gVsGenConfirmed = "N";
    };
  }
  static void WaitForGenerator() { project_files::testing::WaitForGenerator(); }
  static std::vector<std::string> Jobs() {
    std::vector<std::string> out;
    for (int i = 0; i < prj_progress().included_dm.ListCount(); ++i) out.push_back(prj_progress().included_dm.List(i));
    return out;
  }
  // The password must be nowhere but in the builder's memory.
  void ExpectPasswordNowhere() {
    for (const fs::path& dir : {root, runtime_.path()})
      for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file() || e.is_symlink()) continue;
        EXPECT_EQ(Read(e.path()).find(kPassword), std::string::npos) << e.path();
      }
    for (const auto& e : platform::shell::LaunchRecord()) {
      EXPECT_TRUE(e.standard_input);
      for (const std::string& a : e.arguments) EXPECT_EQ(a.find(kPassword), std::string::npos) << a;
    }
  }

  TempDir runtime_;
  ScopedEnv runtime_env_;
  ScopedEnv launch_env_;
};

// The generator of this build reads a module's design and then ends the
// job with an error log (its generation steps have not come yet): both demo
// modules are read, and the status window reports each failure from the log.
TEST_F(GenerationTest, BothDemoModulesGoToTheGeneratorAndTheStatusWindowReportsTheirLogs) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", OpenDemoProject())
      .Do("Define Form: Generate CUSTMAS", Request("CUSTMAS", "M_TAB", false))
      .Answer(forms::vbOK, "Generate Form and Code for Design Module CUSTMAS?")
      .Check([&] {
        const std::string m = mainwindow::gVsModulesDirectory;
        const std::string t = mainwindow::gVsProjectTemplateDirectory;
        EXPECT_EQ(Read(RequestFile()),
                  "#|#MODULE=CUSTMAS\r\n#|#DATASET=KIVROD\r\n#|#DATASOURCE=" + design::gVsDataSource +
                      "\r\n#|#DATABASE=\r\n#|#USERNAME=" + design::gVsDbUser +
                      "\r\n#|#USERLANGUAGE=ENG\r\n#|#GENMODE=NEW\r\n#|#TEMPLATEDIRECTORY=" + t +
                      "\\BBLOCK\r\n#|#SERVERSRC=" + mainwindow::gVsServerDirectory +
                      "\r\n#|#SERVERENV=\r\n#|#TEMPLATEVERSION=VB5\r\n#|#TGRPSUFFIX=T\r\n#|#PGRPSUFFIX=P\r\n"
                      "#|#PROJECTTYPE=ClientAndServer\r\n");
        EXPECT_EQ(Jobs(), std::vector<std::string>{"CUSTMAS, Client; Generator: "});
        // The client project names the module's files, the main form its end call.
        EXPECT_EQ(Read(ProjectDir() / "DEMOM.VBP"),
                  "Form=DEMOM.FRM\r\nForm=" + m + "\\CUSTMASB.FRM\r\nModule=CUSTMASC; " + m +
                      "\\CUSTMASC.BAS\r\nModule=CUSTMASO; " + m + "\\CUSTMASO.BAS\r\nClass=CUSTMASDBEntity; " + m +
                      "\\CUSTMASD.CLS\r\nModule=WOLK_LIB; C:\\T\\WOLK_LIB.BAS\r\nStartup=\"DEMOM\"\r\n");
        EXPECT_NE(Read(ProjectDir() / "DEMOM.FRM").find("    Call custmasc_EndDBRef\r\n'(* _..ZApplExitEndDBRef_"),
                  std::string::npos);
        ASSERT_EQ(platform::shell::LaunchRecord().size(), 1u);
        const auto launch = platform::shell::LaunchRecord()[0];
        EXPECT_TRUE(launch.started);
        // Located through the settings: WOLKexeDirectory\TELMIR.EXE.
        EXPECT_EQ(launch.executable, root / "BIN" / "telmir");
        EXPECT_EQ(launch.arguments, std::vector<std::string>{"DEMO,," + mainwindow::gVsModulesDirectory});
      })
      .Do("the generator ends", [] { WaitForGenerator(); })
      .Check([&] {
        // The generator names the log after the short name as the design holds it.
        EXPECT_NE(Read(Modules() / "custmasC.LOG").find("Design DB read and analyzed"), std::string::npos)
            << Read(Modules() / "custmasC.LOG");
      })
      // Both clients are generated whole.
      .Menu(frame->M("genstat_item"))
      .Answer(forms::vbOK, "Code Generation finished successfully.")
      .Check([&] {
        EXPECT_TRUE(Jobs().empty());
        EXPECT_EQ(design::StatusBarInfo(), "No Server Jobs or Background Processing in Progress");
      })
      .Click(prj_progress().com_close)
      // The wizard's finish asks nothing; a second run finds the old form.
      .Do("old client form", [&] { std::ofstream(Modules() / "CUSTLSTB.FRM") << "VERSION 5.00\r\n"; })
      .Do("wizard finish: CUSTLST", Request("CUSTLST", "S_TAB", true))
      .Check([&] {
        EXPECT_EQ(Jobs(), std::vector<std::string>{"CUSTLST, Client; Generator: "});
        EXPECT_NE(Read(RequestFile()).find("#|#MODULE=CUSTLST\r\n"), std::string::npos);
        EXPECT_NE(Read(RequestFile()).find("#|#GENMODE=OLD\r\n"), std::string::npos);
      })
      .Do("the generator ends", [] { WaitForGenerator(); })
      .Check([&] { EXPECT_NE(Read(Modules() / "custlstC.LOG").find("Design DB read and analyzed"), std::string::npos); })
      .Menu(frame->M("genstat_item"))
      .Answer(forms::vbOK, "Code Generation finished successfully.")
      .Click(prj_progress().com_close)
      .Check([&] {
        EXPECT_EQ(platform::shell::LaunchRecord().size(), 2u);
        ExpectPasswordNowhere();
      });
  Start(user);
}

// While the generator's window is open a request is refused and the
// earlier request stays; once it has closed, the next request removes the
// earlier one before it asks, so Cancel at the question leaves none.
TEST_F(GenerationTest, ASecondRequestWhileTheGeneratorRunsIsRefused) {
  std::optional<platform::shell::WindowLock> running;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", OpenDemoProject())
      .Do("an earlier request", [&] { std::ofstream(RequestFile(), std::ios::binary) << "#|#MODULE=EARLIER\r\n"; })
      .Do("the generator runs",
          [&] { running = platform::shell::WindowLock::Acquire(platform::shell::kGeneratorWindowTitle); })
      .Do("Generate CUSTMAS", Request("CUSTMAS", "M_TAB", false))
      .Answer(forms::vbOK, "Generator already activated.")
      .Check([&] {
        EXPECT_EQ(Read(RequestFile()), "#|#MODULE=EARLIER\r\n");
        EXPECT_TRUE(Jobs().empty());
        EXPECT_TRUE(platform::shell::LaunchRecord().empty());
      })
      .Do("the generator ends", [&] { running.reset(); })
      .Do("Generate CUSTMAS", Request("CUSTMAS", "M_TAB", false))
      .Answer(forms::vbCancel, "Generate Form and Code for Design Module CUSTMAS?")
      .Check([&] {
        EXPECT_FALSE(fs::exists(RequestFile()));
        EXPECT_TRUE(Jobs().empty());
        EXPECT_TRUE(platform::shell::LaunchRecord().empty());
      });
  Start(user);
}

// A generator that cannot be started: the message, the request deleted, the
// job kept; the old log, which the generator writes in lower case, is gone
// before the start, so the job is reported as failed and not as the stale
// success.
TEST_F(GenerationTest, AGeneratorThatCannotStartLeavesAFailedJob) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", OpenDemoProject())
      .Do("no generator", [&] { fs::remove(root / "BIN" / "telmir"); })
      .Do("a stale log", [&] { std::ofstream(Modules() / "custmasC.LOG") << "Code Generation ok.\r\n"; })
      .Do("Generate CUSTMAS", Request("CUSTMAS", "M_TAB", false))
      .Answer(forms::vbOK, "Generate Form and Code for Design Module CUSTMAS?")
      .Answer(forms::vbOK, std::string("Error 53, ") + std::strerror(ENOENT) + kStartFailed)
      .Check([&] {
        EXPECT_FALSE(fs::exists(Modules() / "custmasC.LOG"));
        EXPECT_FALSE(fs::exists(RequestFile()));
        EXPECT_EQ(Jobs(), std::vector<std::string>{"CUSTMAS, Client; Generator: "});
      })
      .Menu(frame->M("genstat_item"))
      .Answer(forms::vbOK, "Errors during Code Generation of Design Module custmas.\r\nUnable to open log file " +
                               ModulesWin() + "\\custmasC.LOG")
      .Click(prj_progress().com_close);
  Start(user);
}

// A request file whose first line cannot be written: the message, and
// nothing of the request is left: no job in the status window, the old log
// and the candidate entry stay, the generator is not started.
TEST_F(GenerationTest, ARequestFileThatCannotBeWrittenRegistersNoJob) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", OpenDemoProject())
      .Do("an old log and a candidate",
          [&] {
            std::ofstream(Modules() / "CUSTMASC.LOG") << "Code Generation ok.\r\n";
            prj_progress().dm_cand.AddItem("CUSTMAS");
          })
      .Do("Generate CUSTMAS with files of five bytes at most",
          [&] {
            struct rlimit old_limit {};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
            struct rlimit small = old_limit;
            small.rlim_cur = 5;
            auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
            Request("CUSTMAS", "M_TAB", true)();
            ::setrlimit(RLIMIT_FSIZE, &old_limit);
            std::signal(SIGXFSZ, old_handler);
          })
      .Answer(forms::vbOK, "Error during write in file " + ModulesWin() + "\\DEMOC.GEN, request interrupted")
      .Check([&] {
        EXPECT_FALSE(fs::exists(RequestFile()));
        EXPECT_TRUE(Jobs().empty());
        EXPECT_EQ(Read(Modules() / "CUSTMASC.LOG"), "Code Generation ok.\r\n");
        ASSERT_EQ(prj_progress().dm_cand.ListCount(), 1);
        EXPECT_EQ(prj_progress().dm_cand.List(0), "CUSTMAS");
        EXPECT_TRUE(platform::shell::LaunchRecord().empty());
      });
  Start(user);
}

// A generator that is found but is no program: the error number and the
// system's text of that failure.
TEST_F(GenerationTest, AGeneratorThatIsNoProgramIsToldWithItsOwnError) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", OpenDemoProject())
      .Do("a generator that is no program",
          [&] {
            fs::remove(root / "BIN" / "telmir");
            std::ofstream(root / "BIN" / "telmir") << "not a program\n";
            fs::permissions(root / "BIN" / "telmir", fs::perms::owner_all);
          })
      .Do("Generate CUSTMAS", Request("CUSTMAS", "M_TAB", true))
      .Answer(forms::vbOK, std::string("Error 75, ") + std::strerror(ENOEXEC) + kStartFailed)
      .Check([&] {
        EXPECT_FALSE(fs::exists(RequestFile()));
        EXPECT_EQ(Jobs(), std::vector<std::string>{"CUSTMAS, Client; Generator: "});
      });
  Start(user);
}

// The request by project kind: the server environment code// The request by project kind: the server environment code, the template
// version, the group suffixes, and the generation mode decided from the file
// that each kind of project gets from the generator.
TEST_F(GenerationTest, TheRequestFollowsTheProjectKind) {
  struct Case {
    const char* type;
    const char* client_kind;
    const char* vb;
    const char* mware;
    const char* tp_environment;
    const char* tp_long;
    const char* earlier_file;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"ServerOnly", "VB", "VB5", "ODBC", "WindowsNT/PELXxp(NC)/C/SQLServer", "N", "CUSTMASO.BAS",
       {"#|#GENMODE=OLD", "#|#SERVERENV=NTX12B", "#|#TEMPLATEVERSION=VB5", "#|#TGRPSUFFIX=T", "#|#PGRPSUFFIX=P",
        "#|#PROJECTTYPE=ServerOnly"}},
      {"ClientOnly", "VBS20", "VB5", "ODBC", "TarventUnix/PELXxp/VNX Cobol/Oracle", "Y", "CUSTMASL.ALX",
       {"#|#GENMODE=OLD", "#|#SERVERENV=", "#|#TEMPLATEVERSION=VBS20", "#|#TGRPSUFFIX=_TASK_GRP",
        "#|#PGRPSUFFIX=_PROC_GRP", "#|#PROJECTTYPE=ClientOnly"}},
      {"ClientAndServer", "VB", "VB432", "OpenYLZ/PELX/VNX Cobol/Rdb", "OpenYLZ/PELX/VNX Cobol/Rdb", "N",
       "CUSTMASO.BAS",
       {"#|#GENMODE=NEW", "#|#SERVERENV=QYP01", "#|#TEMPLATEVERSION=VB432", "#|#PROJECTTYPE=ClientAndServer"}},
      {"ClientAndServer", "VBS20", "VB5", "ODBC", "Some/Other", "N", "CUSTMASB.FRM",
       {"#|#GENMODE=OLD", "#|#SERVERENV=", "#|#TEMPLATEVERSION=VB5"}},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", OpenDemoProject());
  for (const Case& c : cases) {
    user.Do(std::string("a ") + c.type + " project",
              [&, c] {
                for (const auto& e : fs::directory_iterator(Modules())) fs::remove(e.path());
                std::ofstream(Modules() / c.earlier_file) << "x";
                std::ofstream(ProjectDir() / "DEMOM.VBP", std::ios::binary)
                    << "Module=WOLK_LIB; C:\\T\\WOLK_LIB.BAS\r\nModule=SERV_LIB; C:\\T\\SERV_LIB.BAS\r\n";
                design::gVsProjectType = c.type;
                gVsClientKind = c.client_kind;
                CurrVBversion = c.vb;
                CurrMware = c.mware;
                gVsTpEnvironment = c.tp_environment;
                mainwindow::gVsTpLongNames = c.tp_long;
                // The PELX project's build files with their regions empty.
                if (std::string(c.tp_environment) == "OpenYLZ/PELX/VNX Cobol/Rdb") {
                  std::string com, tdf;
                  for (const char* w : {"COMPILE_TASK", "COMPILE_WKSP", "COMPILE_3GL", "LINK_READ", "LINK_WRITE"})
                    com += std::string("$! (* _Z") + w + ".._ *)\r\n$! (* _..Z" + w + "_ *)\r\n";
                  for (const char* w : {"TASKS", "RPROC", "WPROC"})
                    tdf += std::string("! (* _Z") + w + ".._ *)\r\n! (* _..Z" + w + "_ *)\r\n";
                  std::ofstream(ProjectDir() / "DEMOB.COM", std::ios::binary) << com;
                  fs::create_directories(Native(mainwindow::gVsServerDirectory));
                  std::ofstream(Native(mainwindow::gVsServerDirectory) / "DEMOT.TDF", std::ios::binary) << tdf;
                }
              })
        .Do("wizard finish: CUSTMAS", Request("CUSTMAS", "M_TAB", true));
    // The server build files of the environment get the module: the NTX12
    // project has none, which the request reports.
    if (std::string(c.tp_environment) == "WindowsNT/PELXxp(NC)/C/SQLServer")
      user.AnswerStartingWith(forms::vbOK, "Error while editing file ");
    user.Check([&, c] {
          if (std::string(c.tp_environment) == "OpenYLZ/PELX/VNX Cobol/Rdb") {
            EXPECT_NE(Read(ProjectDir() / "DEMOB.COM").find("$ ybk @src:CUSTMASt.TDF\r\n"), std::string::npos);
            EXPECT_NE(Read(Native(mainwindow::gVsServerDirectory) / "DEMOT.TDF")
                          .find("      CUSTMAST: TASK IS QVG_ZRN.CUSTMAST;\r\n"),
                      std::string::npos);
          }
          const std::string request = Read(RequestFile());
          for (const std::string& line : c.lines) EXPECT_NE(request.find(line + "\r\n"), std::string::npos) << line;
          EXPECT_EQ(Jobs(), std::vector<std::string>{"CUSTMAS, Client; Generator: "}) << c.type;
        })
        .Do("the generator ends", [] { WaitForGenerator(); })
        .Do("forget the job", [] { prj_progress().included_dm.Clear(); });
  }
  Start(user);
}

// The design checks: a select-table module without selection criteria, a
// module that does not exist and one without a short name are refused with
// their messages; nothing is requested.
TEST_F(GenerationTest, TheDesignChecksRefuseAModuleThatCannotBeGenerated) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", OpenDemoProject())
      .Do("no selection criteria", [&] {
        module_parts::testing::OtherUser other(database.string(), "", "");
        ASSERT_TRUE(other.Exec("DELETE FROM qvd_common_select WHERE module_name = 'CUSTLST'"));
        ASSERT_TRUE(other.Exec("UPDATE qvd_screen_general SET pc_shortname = ' ' WHERE module_name = 'CUSTMAS'"));
      })
      .Do("Generate custlst", Request("custlst  ", "S_TAB", true))
      .Answer(forms::vbOK,
              "Form and Code Creation is not possible.\n\nThere are no Selection Criterias defined for the current "
              "module (custlst).\nDefine Selection Criterias using the Design part of the Builder.")
      .Do("Generate NOSUCH", Request("nosuch", "M_TAB", true))
      .Answer(forms::vbOK,
              "Design Module NOSUCH.\n\nThe module does not exist in the database.\nCheck the Design part of the "
              "Builder.")
      .Do("Generate CUSTMAS", Request("CUSTMAS", "M_TAB", true))
      .Answer(forms::vbOK,
              "Design Module CUSTMAS.\n\nThe module does not have a Short Name.\nCheck the Design part of the "
              "Builder.")
      .Check([&] {
        EXPECT_FALSE(fs::exists(RequestFile()));
        EXPECT_TRUE(Jobs().empty());
        EXPECT_TRUE(platform::shell::LaunchRecord().empty());
      });
  Start(user);
}

// The job check on logs as the generator leaves them.
TEST_F(GenerationTest, TheJobCheckReadsEachLog) {
  std::optional<platform::shell::WindowLock> running;
  auto jobs = [](std::vector<std::string> entries) {
    return [entries] {
      for (const auto& e : entries) prj_progress().included_dm.AddItem(e);
    };
  };
  auto log = [&](const std::string& name, const std::string& text) {
    return [this, name, text] { std::ofstream(Modules() / name, std::ios::binary) << text; };
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open DEMO", OpenDemoProject())
      // A good job and one still in progress: success for this check.
      .Do("the generator runs",
          [&] { running = platform::shell::WindowLock::Acquire(platform::shell::kGeneratorWindowTitle); })
      .Do("jobs", jobs({"CUSTMAS, Client; Generator: ", "CUSTLST, Client; Generator: ", "no job entry"}))
      .Do("a good log", log("custmasC.LOG", "Code Generation ok.\r\nmore\r\n"))
      .Menu(frame->M("genstat_item"))
      .Answer(forms::vbOK, "Code Generation finished successfully.")
      .Check([&] {
        EXPECT_EQ(Jobs(), (std::vector<std::string>{"CUSTLST, Client; Generator: ", "no job entry"}));
        EXPECT_TRUE(prj_progress().timer_check.Enabled());
      })
      // Refresh with the job still running: nothing to say.
      .Click(prj_progress().com_refresh)
      .Click(prj_progress().com_close)
      .Check([&] { EXPECT_TRUE(prj_progress().Loaded()); })
      // An empty log fails; with one good job besides, no success is shown.
      .Do("the generator ends", [&] { running.reset(); })
      .Do("jobs", jobs({"CUSTMAS, Client; Generator: "}))
      .Do("an empty log", log("CUSTLSTC.LOG", ""))
      .Menu(frame->M("genstat_item"))
      .Answer(forms::vbOK, "Errors during Code Generation of Design Module custlst.\r\nError when trying to read log file " +
                               ModulesWin() + "\\custlstC.LOG")
      .Check([&] { EXPECT_EQ(Jobs(), std::vector<std::string>{"no job entry"}); })
      .Click(prj_progress().com_close)
      // The dictionary object's job: its log is the project's own.
      .Do("the generator runs",
          [&] { running = platform::shell::WindowLock::Acquire(platform::shell::kGeneratorWindowTitle); })
      .Do("jobs", jobs({"Dictionary OLE Server"}))
      .Menu(frame->M("genstat_item"))
      .Check([&] { EXPECT_EQ(Jobs(), (std::vector<std::string>{"no job entry", "Dictionary OLE Server"})); })
      // While the window is shown, its timer checks again.
      .Do("the dictionary log", [&] {
        std::ofstream(ProjectDir() / "DEMOC.LOG", std::ios::binary) << "Code Generation ok.\r\n";
      })
      .Wait(2000)
      .AnswerStartingWith(forms::vbOK, "You have now code generated the Dictionary OLE Server object.\r\n\r\n")
      .Answer(forms::vbOK, "Code Generation finished successfully.")
      .Check([&] {
        EXPECT_EQ(dictionary_manager::dict_tviews().DictGenState(), "DictionaryObjectGenerated");
        EXPECT_EQ(Jobs(), std::vector<std::string>{"no job entry"});
      })
      .Click(prj_progress().com_close);
  Start(user);
}

}  // namespace
}  // namespace project_files::testing
