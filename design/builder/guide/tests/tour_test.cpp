// The guided tour on the demo dataset KIVROD as the installation delivers
// it: its window and options, the scan for an existing demo application,
// the diagram, and the reset of the demo environment with its limits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <map>

#include "design/builder/appservices/app_state.h"
#include "design/builder/guide/guide_windows.h"
#include "design/builder/guide/tour_window.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/generation_status.h"
#include "design/builder/project_files/tests/wait_for_generator.h"
#include "design/builder/project_files/vb_launch.h"
#include "design/builder/wizards/module_wizards.h"
#include "platform/registry/registry.h"
#include "platform/shell/launcher.h"
#include "platform/testing/testing.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/internal.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace guide {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using platform::testing::ScopedEnv;
using platform::testing::TempDir;

std::string Read(const fs::path& p) { return platform::ReadFileBytes(p).value_or(""); }

// Every file under a folder with its bytes, by relative path.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_directory()) {
      out[fs::relative(e.path(), root).string() + "/"] = "";
    } else if (e.is_regular_file()) {
      out[fs::relative(e.path(), root).string()] = Read(e.path());
    }
  }
  return out;
}

class TourTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    project_manager::ResetDesignTviews();
    project_files::ResetCurrentProject();
    ResetGuidedTour();
    // The builder starts with the tour, as ornave --tour starts it.
    InstallGuidedTour();
  }
  void TearDown() override {
    ResetGuidedTour();
    project_manager::ResetDesignTviews();
    KivrodBuilderTest::TearDown();
  }
  fs::path Dir(const char* d) const { return root / "KIVROD" / d; }
  fs::path Proj() const { return Dir("PROJ"); }
  fs::path Exe() const { return Dir("EXE"); }
  fs::path Modules() const { return Dir("MODULES"); }
  void DictionaryDll() { std::ofstream(Exe() / "KIVRODY.DLL") << "dll"; }
  // A project of the tour as the new-project window leaves it.
  void MakeProject(const std::string& name, const std::string& type, const std::string& version, bool mts) {
    std::ofstream(Proj() / (name + "M.VBP"), std::ios::binary)
        << "Type=OleDll\r\nForm=" << name << "M.FRM\r\nCondComp=\"gCCvUseMTS = " << (mts ? "1" : "0") << "\"\r\n";
    std::ofstream(Proj() / (name + "M.FRM"), std::ios::binary)
        << "Const ProjectType = \"" << type << "\"\r\nConst CurrVBversion = \"" << version << "\"\r\n";
  }
  static GuidedTour& Tour() { return guided_tour(); }
  static forms::Color Fill(const std::string& shape) { return Tour().DiagramShape(shape).FillColor; }
  // The step labels of a panel with `current` the step in progress (0 for
  // none): every name stays readable, a done step is grey with a green mark,
  // the current one yellow, a later one grey with a red mark.
  static void ExpectSteps(bool server, int current, int done) {
    const int steps = server ? 4 : 5;
    for (int n = 1; n <= steps; ++n) {
      forms::Label& info = server ? Tour().srv_info(n) : Tour().cli_info(n);
      const forms::Color mark = (server ? Tour().curr_srv(n) : Tour().curr_cli(n)).FillColor;
      SCOPED_TRACE((server ? "server step " : "client step ") + std::to_string(n));
      EXPECT_NE(info.ForeColor, info.BackColor) << info.Caption;
      if (n == current) {
        EXPECT_EQ(info.BackColor, kTourYellow);
        EXPECT_EQ(mark, kTourYellow);
      } else {
        EXPECT_EQ(info.BackColor, kTourGrey);
        EXPECT_EQ(mark, n <= done ? kTourGreen : kTourRed);
      }
    }
  }
};

// Without the dictionary object library nothing can be built: activity 1
// is disabled and the welcome pages open.
TEST_F(TourTest, AMissingDictionaryLibraryStopsTheServerActivity) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.AnswerStartingWith(forms::vbOK, "Required DLL file ")
      .Check([&] {
        EXPECT_EQ(Tour().ServerStatus(), "Red");
        EXPECT_FALSE(Tour().com_create_server.Enabled());
        EXPECT_EQ(Tour().status_cre_srv.FillColor, kTourRed);
        EXPECT_TRUE(Tour().frame_welcome.Visible());
        EXPECT_EQ(Tour().WelcomePage(), 2);
        EXPECT_EQ(Fill("w_depl_srvdictdll"), kTourGrey);
        EXPECT_EQ(RunningTour(), &Tour().state);
      })
      .Click(Tour().com_welcome_exit)
      .Click(Tour().com_exit)
      .Check([] { EXPECT_EQ(RunningTour(), nullptr); });
  Start(user);
  const auto boxes = forms::GetJournal().Texts(forms::JournalKind::Box);
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.front().find("KIVRODY.DLL\r\nfor the Dictionary object not found."), std::string::npos);
}

// A fresh demo: no question, the options open; the option rules; entering
// the tour with a web client switches captions and the diagram.
TEST_F(TourTest, OptionsOnAFreshDemoAndEnteringTheTour) {
  DictionaryDll();
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([&] {
        EXPECT_TRUE(project_manager::design_tviews().Visible());
        GuidedTour& t = Tour();
        EXPECT_EQ(t.Caption, "PRAVIK, Guided Workflow Tour, Application Development -> Deployment");
        EXPECT_EQ(t.ServerStatus(), "Yellow");
        EXPECT_EQ(t.ClientStatus(), "Red");
        EXPECT_TRUE(t.opt_vb_client.Value());
        EXPECT_TRUE(t.opt_vb_web.Enabled());
        EXPECT_FALSE(t.chk_use_adc.Enabled());
        EXPECT_EQ(t.http_path.Text(), kDefaultWebServerUrl);
        EXPECT_EQ(Fill("w_depl_srvdictdll"), kTourGreen);
        EXPECT_EQ(Fill("w_depl_db1"), kTourGreen);
        EXPECT_EQ(Fill("w_builder"), kTourGrey);
        EXPECT_EQ(t.Ctl("hand_gen").MousePointer, 14);
      })
      // Web without MTS: no ADC.
      .Click(Tour().opt_vb_web)
      .Check([] {
        EXPECT_EQ(Tour().state.ClientType, "WEB");
        EXPECT_FALSE(Tour().chk_use_adc.Enabled());
      })
      .Click(Tour().chk_use_mts)
      .Check([] {
        EXPECT_TRUE(Tour().state.UseMTS);
        EXPECT_TRUE(Tour().chk_use_adc.Enabled());
        EXPECT_FALSE(Tour().http_path.Enabled());
      })
      .Click(Tour().chk_use_adc)
      .Check([] { EXPECT_TRUE(Tour().http_path.Enabled()); })
      // Clearing MTS clears ADC.
      .Click(Tour().chk_use_mts)
      .Check([] {
        EXPECT_EQ(Tour().chk_use_adc.Value(), forms::vbUnchecked);
        EXPECT_FALSE(Tour().chk_use_adc.Enabled());
        EXPECT_FALSE(Tour().http_path.Enabled());
      })
      .Click(Tour().com_next)
      .Check([] {
        EXPECT_EQ(Tour().WelcomePage(), 1);
        EXPECT_TRUE(Tour().com_continue.Enabled());
        EXPECT_FALSE(Tour().com_next.Enabled());
      })
      .Click(Tour().com_continue)
      .Check([] {
        GuidedTour& t = Tour();
        EXPECT_TRUE(t.frame_first.Visible());
        EXPECT_EQ(t.frame_first.Caption, " Available Activities (Web Client)");
        EXPECT_EQ(t.com_create_client.Caption, "Cr&eate Web Client");
        EXPECT_EQ(t.frame_client.Caption, "Creation of a Web Client");
        // Step 5 of the client panel is hidden whole: its number, its
        // line, its caption and its mark; step 4 stays.
        for (const char* n : {"t_cli_step5", "line_cli_step5", "cli_info5", "curr_cli5"})
          EXPECT_FALSE(t.Ctl(n).Visible()) << n;
        EXPECT_EQ(dynamic_cast<forms::Label&>(t.Ctl("t_cli_step5")).Caption, "5:");
        for (const char* n : {"t_cli_step4", "line_cli_step4", "cli_info4", "curr_cli4"})
          EXPECT_TRUE(t.Ctl(n).Visible()) << n;
        // A web client without MTS has a server EXE.
        EXPECT_EQ(t.srv_info(4).Caption, "Make a Server EXE file");
        EXPECT_EQ(t.DiagramLabel("lbl_dep_srv").Caption, "Server EXE");
        EXPECT_EQ(t.DiagramLabel("lbl_vb").Caption, "Visual Basic / Visual InterDev");
        EXPECT_FALSE(t.Ctl("hand_dev_cliexe").Visible());
        EXPECT_TRUE(t.Ctl("lbl_iis").Visible());
        EXPECT_FALSE(t.opt_vb_client.Enabled());
      })
      // The options stay closed on the welcome pages.
      .Click(Tour().com_welcome)
      .Check([] {
        EXPECT_FALSE(Tour().chk_use_mts.Enabled());
        EXPECT_EQ(Tour().WelcomePage(), 2);
      })
      .Click(Tour().com_welcome_exit)
      .Click(Tour().com_exit);
  Start(user);
}

// The diagram's help topics follow the client kind; the server boxes of a
// web client with MTS open the DLL topic.
TEST_F(TourTest, DiagramObjectsOpenTheirTopics) {
  DictionaryDll();
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  struct Case {
    const char* hand;
    bool web, mts;
    const char* topic;
  };
  const Case cases[] = {{"hand_vb", false, false, "VB"},          {"hand_vb", true, false, "VB_WEB"},
                        {"hand_dep_srvdll", true, false, "SERVERDLL_WEB"},
                        {"hand_dep_srvdll", true, true, "SERVERDLL"}, {"hand_ext", true, false, "EXT_DB"},
                        {"hand_dep_mts2", false, false, "MTS2"}};
  for (const Case& c : cases) {
    user.Do(std::string("options for ") + c.hand, [c] {
          Tour().state.ClientType = c.web ? "WEB" : "VB";
          Tour().state.UseMTS = c.mts;
        })
        .Click(Tour().Ctl(c.hand))
        .Check([c] { EXPECT_EQ(wflow_topic_info().TopicId, c.topic) << c.hand; })
        .Click(wflow_topic_info().com_close);
  }
  user.Do("development highlights", [] {
        GuidedTour& t = Tour();
        t.HighlightServerBuild();
        EXPECT_EQ(Fill("w_vb"), kTourYellow);
        EXPECT_EQ(Fill("w_builder"), kTourGrey);
        t.ResetDevelopment();
        EXPECT_EQ(Fill("w_vb"), kTourGrey);
        // The deployment reset keeps a green dictionary DLL and greys a yellow one.
        t.DiagramShape("w_depl_clidictdll").FillColor = kTourYellow;
        t.ResetDeployment();
        EXPECT_EQ(Fill("w_depl_clidictdll"), kTourGrey);
        EXPECT_EQ(Fill("w_depl_srvdictdll"), kTourGreen);
      })
      .Click(Tour().com_welcome_exit)
      .Click(Tour().com_exit);
  Start(user);
}

// An earlier tour left a web client and an MTS server: the scan finds both,
// asks, and the reset removes them, the generated sources and the modules
// of the design database, and nothing else changes.
TEST_F(TourTest, AnExistingDemoIsFoundAndReset) {
  DictionaryDll();
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  const fs::path outside = tmp / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "KEEP.BAS") << "kept";
  // The tree of the delivered demo, before the earlier tour's files.
  std::map<std::string, std::string> before = Tree(root);
  MakeProject("MYSERVERPROJ1", "ServerOnly", "VB5", true);
  MakeProject("MYCLIENTPROJ1", "ClientOnly", "VBS20", false);
  std::ofstream(Exe() / "MYSERVERPROJ1M.DLL") << "dll";
  std::ofstream(Exe() / "MYSERVERPROJ1M.EXP") << "exp";
  std::ofstream(Modules() / "CUST1D.CLS") << "cls";
  std::ofstream(Modules() / "CUST2.HTM") << "htm";
  std::ofstream(Modules() / "MTABMAIN.ALX") << "alx";
  std::ofstream(Modules() / "CUST2L.ALX", std::ios::binary)
      << "Const gCbUseADC = True\r\nConst gCsHttpPath = \"http://web.example/app\"\r\n";
  // A design module made since the delivery.
  ASSERT_TRUE(AnotherUser().Exec("INSERT INTO qvd_screen_general (module_name, first_panel) VALUES ('CUST1', 'SO')"));
  user.Answer(forms::vbYes,
              "An existing Demo application has been found, set up with the options:\r\n\r\n- Web Client\r\n"
              "- MTS is used\r\n- ADC is used\r\n\r\nThese options can not be altered unless you initialize "
              "(reset) the Demo environment.\r\n\r\nDo you want the Demo environment to be initialized now?")
      .Answer(forms::vbYes,
              "The following actions will be performed:\r\n\r\n- Delete the project files and DLL file for Server "
              "project MYSERVERPROJ1.\r\n- Delete the project files for Client project MYCLIENTPROJ1.\r\n"
              "- Delete all generated source code files for created Design Modules.\r\n- Reset the Design "
              "Database to its original state (removal of the Design Modules).\r\n\r\nContinue?")
      // The manager's delete of each project, with its own questions.
      .Answer(forms::vbYes, "Delete the ServerOnly Project MYSERVERPROJ1 ?")
      .AnswerStartingWith(forms::vbYes, "")
      .Answer(forms::vbYes, "Delete the ClientOnly Project MYCLIENTPROJ1 ?")
      .AnswerStartingWith(forms::vbYes, "")
      .Answer(forms::vbOK, "Initialization done.")
      .Check([&] {
        GuidedTour& t = Tour();
        EXPECT_TRUE(t.state.ServerProject.empty());
        EXPECT_TRUE(t.state.ClientProject.empty());
        EXPECT_EQ(t.ServerStatus(), "Yellow");
        EXPECT_TRUE(t.opt_vb_web.Enabled());
        EXPECT_TRUE(t.frame_welcome.Visible());
        // The options found stay chosen; ADC is open for a web client with MTS.
        EXPECT_TRUE(t.opt_vb_web.Value());
        EXPECT_TRUE(t.chk_use_adc.Enabled());
        EXPECT_EQ(t.http_path.Text(), "http://web.example/app");
        EXPECT_EQ(appservices::gVsSessionState, "ACTIVE");
        EXPECT_TRUE(Query("SELECT module_name FROM qvd_screen_general WHERE module_name = 'CUST1'").empty());
        std::map<std::string, std::string> after = Tree(root);
        // The settings' recent projects and the design database are the
        // reset's to change; compare the rest.
        for (auto* m : {&before, &after})
          for (auto it = m->begin(); it != m->end();)
            it = it->first.find("/DBASE/") != std::string::npos ? m->erase(it) : std::next(it);
        for (const auto& [name, bytes] : before)
          EXPECT_TRUE(after.count(name) && after[name] == bytes) << "changed or gone: " << name;
        for (const auto& [name, bytes] : after) EXPECT_TRUE(before.count(name)) << "left behind: " << name;
        EXPECT_EQ(Read(outside / "KEEP.BAS"), "kept");
        EXPECT_EQ(Read(Dir("DBASE") / "KIVROD.MDB"), Read(Dir("DBASE") / "NEWORIG.MDB"));
      })
      .Click(Tour().com_welcome_exit)
      .Click(Tour().com_exit);
  Start(user);
}

// The reset refuses to touch directories that are not the demo's.
TEST_F(TourTest, TheResetRefusesAModulesDirectoryOutsideTheDemo) {
  DictionaryDll();
  const fs::path elsewhere = tmp / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "PRECIOUS.BAS") << "mine";
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("modules elsewhere", [&] { mainwindow::gVsModulesDirectory = WinPath(elsewhere); })
      .Click(Tour().com_welcome_init)
      .AnswerStartingWith(forms::vbOK, "The Demo environment can not be initialized: the modules or EXE directory")
      .Check([&] {
        EXPECT_EQ(Read(elsewhere / "PRECIOUS.BAS"), "mine");
        EXPECT_EQ(appservices::gVsSessionState, "ACTIVE");
      })
      .Click(Tour().com_welcome_exit)
      .Click(Tour().com_exit);
  Start(user);
}

// An original design database that cannot be copied (here one larger than
// any file the builder reads) fails the reset after the design database
// was taken away: it comes back from its copy, whole.
TEST_F(TourTest, AFailedCopyOfTheOriginalDatabasePutsTheDesignDatabaseBack) {
  DictionaryDll();
  const fs::path mdb = Dir("DBASE") / "KIVROD.MDB", orig = Dir("DBASE") / "NEWORIG.MDB";
  const std::string before = Read(mdb);
  ASSERT_FALSE(before.empty());
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("an original that cannot be read", [&] { fs::resize_file(orig, (std::uintmax_t{1} << 30) + 1); })
      .Click(Tour().com_welcome_init)
      .AnswerStartingWith(forms::vbYes, "The following actions will be performed:")
      .AnswerStartingWith(forms::vbOK, "Error ")
      .AnswerStartingWith(forms::vbOK, "Initialization of created Demo application has failed.")
      .Check([&] {
        const auto& boxes = forms::GetJournal().boxes();
        ASSERT_GE(boxes.size(), 2u);
        const std::string& error = boxes[boxes.size() - 2].prompt;
        EXPECT_NE(error.find("NEWORIG.MDB to "), std::string::npos) << error;
        EXPECT_TRUE(error.ends_with("KIVROD.MDB.")) << error;
        const std::string now = Read(mdb);
        EXPECT_TRUE(now == before) << "the design database has " << now.size() << " bytes of " << before.size();
        EXPECT_FALSE(fs::exists(Dir("DBASE") / "KIVROD.TMP"));
      })
      .Click(Tour().com_exit);
  Start(user);
}

// The whole tour on a fresh demo with the real generator and the Visual
// Basic stand-in: the builder starts with the tour, the server and the
// client are created, generated and built, the client is test run, and a
// second run of the builder finds the demo application and resets it.
class TourRunTest : public TourTest {
 protected:
  TourRunTest()
      : runtime_env_("XDG_RUNTIME_DIR", runtime_.path().string()),
        vb5_("PRAVIK_PROGRAM_VB5_EXE", PRAVIK_VB_STANDIN),
        client_("PRAVIK_PROGRAM_MYCLIENTPROJ1M_EXE", "/bin/true") {}
  void SetUp() override {
    TourTest::SetUp();
    if (HasFatalFailure()) return;
    platform::shell::ClearLaunchRecord();
    fs::create_symlink(TELMIR_PATH, root / "BIN" / "telmir");
    // Visual Basic 5 where the settings say; the stand-in takes its place.
    RemoveSetting("VB5exeDirectory=");
    EditSettings([](std::vector<std::string>& lines) { lines.insert(lines.begin() + 1, "VB5exeDirectory=C:\\VB5"); });
    DictionaryDll();
    InstallGuidedTour();
  }
  void TearDown() override {
    project_files::testing::WaitForGenerator();
    project_files::ResetPrjProgress();
    TourTest::TearDown();
  }
  // A new run of the builder on the same demo, as the program starts it.
  void Restart() {
    project_files::testing::WaitForGenerator();
    ResetGuidedTour();
    project_manager::ResetDesignTviews();
    project_files::ResetPrjProgress();
    project_files::ResetCurrentProject();
    frame.reset();
    appservices::testing::ResetGlobals();
    mainwindow::ResetMainWindowGlobals();
    forms::ResetRuntime();
    frame = std::make_unique<mainwindow::MainMenu>();
    InstallGuidedTour();
  }
  static void PickCombo(forms::ComboBox& combo, const std::string& part) {
    for (int i = 0; i < combo.ListCount(); ++i)
      if (combo.List(i).find(part) != std::string::npos) return combo.UserChoose(i);
    throw std::runtime_error(combo.name() + " holds no " + part);
  }
  static forms::Form& Active() { return *forms::ActiveForm(); }
  template <class T>
  static T& As() {
    auto* w = dynamic_cast<T*>(forms::ActiveForm());
    if (!w) throw forms::ScriptFailure("the active window is " + forms::ActiveForm()->name());
    return *w;
  }
  // One step panel's steps 1 and 2 through the builder's windows: the
  // project and its module, up to step 3.
  void ProjectAndModule(forms::ScriptedUser& user, bool server) {
    forms::CommandButton& perf = server ? Tour().com_srv_perf : Tour().com_cli_perf;
    user.Click(perf)
        .Check([] { EXPECT_EQ(Active().name(), "new_project"); })
        .Do("save the project", [] { dynamic_cast<forms::CommandButton&>(Active().Ctl("com_ok")).UserClick(); })
        .Check([server] {
          EXPECT_EQ(server ? Tour().state.ServerProject : Tour().state.ClientProject,
                    server ? "MYSERVERPROJ1" : "MYCLIENTPROJ1");
          EXPECT_EQ(server ? Tour().ServerStep() : Tour().ClientStep(), 2);
          ExpectSteps(server, 2, 1);
        })
        .Click(perf)
        .Check([] { EXPECT_EQ(Active().name(), "newmod_wizard"); })
        .Do("customer", [] { PickCombo(As<wizards::NewModWizard>().base_table, "customer"); });
    if (!server)
      user.Do("its server", [] { PickCombo(As<wizards::NewModWizard>().base_server, "SRVMODULE1"); });
    user.Do("next", [] { As<wizards::NewModWizard>().com_next_prop.UserClick(); })
        .Do("next", [] { As<wizards::NewModWizard>().com_next_define_form.UserClick(); })
        .Check([server] {
          EXPECT_EQ(As<wizards::NewModWizard>().module_name.Text(), server ? "SRVMODULE1" : "CLIMODULE1");
        })
        .Do("finish", [] { As<wizards::NewModWizard>().com_finish.UserClick(); })
        .Check([server] {
          EXPECT_EQ(server ? Tour().state.ServerModule : Tour().state.ClientModule,
                    server ? "SRVMODULE1" : "CLIMODULE1");
          EXPECT_EQ(server ? Tour().ServerStep() : Tour().ClientStep(), 3);
          ExpectSteps(server, 3, 2);
        });
  }
  // One step panel's steps 1 to 3 through the builder's windows.
  void ProjectModuleAndCode(forms::ScriptedUser& user, bool server) {
    forms::CommandButton& perf = server ? Tour().com_srv_perf : Tour().com_cli_perf;
    ProjectAndModule(user, server);
    user.Click(perf)
        // The status window checks the jobs as it opens: a generator that
        // ended by then shows the box before this step begins.
        .DoAwaiting("the generator ends", "Code Generation finished successfully.",
                    [&user] {
                      project_files::testing::WaitForGenerator();
                      forms::internal::WaitClock(&user.clock(), 3000);
                    })
        .Answer(forms::vbOK, "Code Generation finished successfully.")
        .Check([this, server] {
          EXPECT_EQ(Tour().state.CodeGeneration, "Success");
          ExpectSteps(server, 0, 3);
          // The request names the one module first, then the keys.
          const std::string request = Read(Modules() / (server ? "MYSERVERPROJ1C.GEN" : "MYCLIENTPROJ1C.GEN"));
          EXPECT_EQ(request.rfind(std::string("#|#MODULE=") + (server ? "SRVMODULE1" : "CLIMODULE1") +
                                      "\r\n#|#DATASET=KIVROD\r\n#|#DATASOURCE=",
                                  0),
                    0u)
              << request;
          for (const std::string& line :
               {std::string("#|#DATABASE=\r\n"), std::string("#|#GENMODE=") +
                    (project_manager::design_tviews().opt_sourcecode.Value() ? "OLD" : "NEW") + "\r\n",
                std::string("#|#SERVERENV=\r\n"),
                std::string("#|#TEMPLATEVERSION=") +
                    (!server && Tour().state.ClientType == "WEB" ? "VBS20" : "VB5") + "\r\n",
                std::string("#|#TGRPSUFFIX=T\r\n#|#PGRPSUFFIX=P\r\n#|#PROJECTTYPE=") +
                    (server ? "ServerOnly" : "ClientOnly") + "\r\n"})
            EXPECT_NE(request.find(line), std::string::npos) << line << request;
        })
        .Click(server ? Tour().hand_srv_goto4 : Tour().hand_cli_goto4);
  }

  // Activities 1 and 2 through to the built client, back on the activity
  // panel.
  void ServerAndClient(forms::ScriptedUser& user) {
    ProjectModuleAndCode(user, true);
    user.Click(Tour().com_srv_perf)
        .Check([&] {
          EXPECT_EQ(Tour().ServerStatus(), "Yellow");
          EXPECT_TRUE(fs::exists(Exe() / "MYSERVERPROJ1M.DLL"));
          // Visual Basic 5 made the DLL from the project file.
          const auto launches = platform::shell::LaunchRecord();
          ASSERT_FALSE(launches.empty());
          const auto& vb = launches.back();
          EXPECT_EQ(vb.program, "C:\\VB5\\VB5.EXE");
          ASSERT_EQ(vb.arguments.size(), 3u);
          EXPECT_EQ(vb.arguments[0], "/MAKEDLL");
          EXPECT_EQ(vb.arguments[1], mainwindow::gVsProjectDirectory + "\\MYSERVERPROJ1M.VBP");
          EXPECT_EQ(vb.arguments[2], mainwindow::gVsProjectExeDirectory + "\\MYSERVERPROJ1M.DLL");
          EXPECT_EQ(Fill("w_depl_srvdll"), kTourGreen);
          ExpectSteps(true, 0, 4);
        })
        .Click(Tour().com_srv_back)
        .Check([] {
          EXPECT_EQ(Tour().ServerStatus(), "Green");
          EXPECT_EQ(Tour().ClientStatus(), "Yellow");
        })
        .Click(Tour().com_create_client);
    ProjectModuleAndCode(user, false);
    user.Click(Tour().com_cli_perf)
        .AnswerStartingWith(forms::vbOK, "The Server COM objects referenced from your Client modules")
        .Do("confirm the package", [] { dynamic_cast<forms::CommandButton&>(Active().Ctl("com_ok")).UserClick(); })
        .Check([] {
          EXPECT_EQ(Tour().ClientStep(), 5);
          ExpectSteps(false, 5, 4);
          for (const char* n : {"t_cli_step5", "line_cli_step5"}) EXPECT_TRUE(Tour().Ctl(n).Visible()) << n;
        })
        .Click(Tour().com_cli_perf)
        .Check([&] {
          EXPECT_TRUE(fs::exists(Exe() / "MYCLIENTPROJ1M.EXE"));
          ExpectSteps(false, 0, 5);
        })
        .Click(Tour().com_cli_back)
        .Check([] {
          EXPECT_EQ(Tour().ClientStatus(), "Green");
          EXPECT_TRUE(Tour().com_test_run.Enabled());
        });
  }
  // The start of the built client: its program and its argument text.
  static std::string ClientStart() {
    for (const auto& e : platform::shell::LaunchRecord())
      if (e.program.find("MYCLIENTPROJ1M.EXE") != std::string::npos) {
        std::string text = e.program;
        for (const std::string& a : e.arguments) text += " " + a;
        return text;
      }
    return "";
  }

  TempDir runtime_;
  ScopedEnv runtime_env_, vb5_, client_;
};

TEST_F(TourRunTest, TheWholeTourAndASecondRunThatResetsIt) {
  const auto before = Tree(tmp.path());
  // The settings, but for the start-up windows' own "Show...=" switches.
  auto settings_now = [] {
    std::vector<std::string> lines;
    for (const std::string& line : appservices::testing::SettingsLines())
      if (line.rfind("Show", 0) != 0) lines.push_back(line);
    return lines;
  };
  const auto settings = settings_now();
  {
    forms::ScriptedUser user{forms::kManualClock};
    StartSteps(user);
    user.Check([] {
          EXPECT_EQ(Active().name(), "guided_tour");
          EXPECT_TRUE(project_manager::design_tviews().Visible());
        })
        .Click(Tour().com_next)
        .Click(Tour().com_continue)
        .Click(Tour().com_create_server);
    ServerAndClient(user);
    // Where the generated code lies: the directories this builder works
    // with, even when the dataset's keys in the settings file change while
    // it runs.
    const auto lines = appservices::testing::SettingsLines();
    user.Do("the dataset moves in the settings file",
            [&lines] {
              std::vector<std::string> moved;
              for (const std::string& line : lines)
                if (line.rfind("KIVRODProjectDirectory=", 0) == 0 || line.rfind("KIVRODModulesDirectory=", 0) == 0)
                  moved.push_back(line.substr(0, line.find('=') + 1) + "C:\\ELSEWHERE");
                else
                  moved.push_back(line);
              appservices::testing::WriteSettings(moved);
            })
        .Click(Tour().com_code_info)
        .Check([] {
          WflowTopicInfo& w = wflow_topic_info();
          EXPECT_EQ(w.Caption, "Guided Tour (Accessing Projects and Code)");
          EXPECT_EQ(w.t_info.Caption,
                    "The code generated by PRAVIK can manually be modified and enhanced. These code changes are "
                    "preserved when you regenerate after a design change.\r\n\r\nIf you are interested in exploring "
                    "the generated components, you can manually open VB with:\r\n\r\n1. The Server Project "
                    "MYSERVERPROJ1M.VBP\r\n2. The Client Project MYCLIENTPROJ1M.VBP\r\n3. The Dictionary Project "
                    "KIVRODY.VBP\r\n\r\nAll these project files are found in directory " +
                        mainwindow::gVsProjectDirectory +
                        "\r\n\r\nSource code files (FRM/BAS/CLS) for the Design Modules are found in directory " +
                        mainwindow::gVsModulesDirectory);
          EXPECT_NE(mainwindow::gVsProjectDirectory.find("PROJ"), std::string::npos);
        })
        .Click(wflow_topic_info().com_close)
        .Do("the settings file as it was", [&lines] { appservices::testing::WriteSettings(lines); })
        .Click(Tour().com_test_run)
        .Answer(forms::vbOK,
                "The Client EXE will now be started.\r\n\r\nPlease wait until you have entered the Client application.")
        .Check([] {
          EXPECT_TRUE(platform::shell::LaunchRecord().back().started);
          // The generated application's arguments, with the signed-in user.
          EXPECT_NE(ClientStart().find(",Application Login (ODBC)," + design::gVsDbUser + "," +
                                       design::gVsServerName + "," + design::gVsDataSource),
                    std::string::npos)
              << ClientStart();
        })
        .Click(Tour().com_first_close)
        .Click(Tour().com_exit);
    Start(user);
  }
  EXPECT_TRUE(forms::Ended());
  EXPECT_EQ(appservices::gVsSessionState, "INACTIVE");

  // The second run finds the demo application and resets it.
  Restart();
  {
    forms::ScriptedUser user{forms::kManualClock};
    StartSteps(user);
    user.Answer(forms::vbYes,
                "An existing Demo application has been found, set up with the options:\r\n\r\n- VB Client\r\n"
                "- MTS is not used\r\n\r\nThese options can not be altered unless you initialize (reset) the "
                "Demo environment.\r\n\r\nDo you want the Demo environment to be initialized now?")
        .Answer(forms::vbYes,
                "The following actions will be performed:\r\n\r\n- Delete the project files and DLL file for "
                "Server project MYSERVERPROJ1.\r\n- Delete the project files and EXE file for Client project "
                "MYCLIENTPROJ1.\r\n- Delete all generated source code files for created Design Modules.\r\n- "
                "Reset the Design Database to its original state (removal of the Design Modules).\r\n\r\n"
                "Continue?")
        .Answer(forms::vbYes, "Delete the ServerOnly Project MYSERVERPROJ1 ?")
        .AnswerStartingWith(forms::vbYes, "")
        .Answer(forms::vbYes, "Delete the ClientOnly Project MYCLIENTPROJ1 ?")
        .AnswerStartingWith(forms::vbYes, "")
        .Answer(forms::vbOK, "Initialization done.")
        .Check([&] {
          EXPECT_EQ(Tour().ServerStatus(), "Yellow");
          EXPECT_EQ(Tour().ClientStatus(), "Red");
          EXPECT_TRUE(Query("SELECT module_name FROM qvd_screen_general WHERE module_name LIKE '%MODULE1'").empty());
          EXPECT_FALSE(fs::exists(Exe() / "MYSERVERPROJ1M.DLL"));
          EXPECT_FALSE(fs::exists(Exe() / "MYCLIENTPROJ1M.EXE"));
          EXPECT_FALSE(fs::exists(Proj() / "MYSERVERPROJ1M.VBP"));
          EXPECT_FALSE(fs::exists(Proj() / "MYCLIENTPROJ1M.VBP"));
          EXPECT_EQ(Read(Dir("DBASE") / "KIVROD.MDB"), Read(Dir("DBASE") / "NEWORIG.MDB"));
        })
        .Click(Tour().com_welcome_exit)
        .Click(Tour().com_exit);
    Start(user);
  }
  EXPECT_TRUE(forms::Ended());
  // Nothing outside the demo dataset's folder changed.
  auto after = Tree(tmp.path());
  for (const auto& [name, bytes] : before)
    if (name.rfind("demo/KIVROD/", 0) != 0) {
      EXPECT_TRUE(after.count(name) && after[name] == bytes) << "changed or gone: " << name;
    }
  for (const auto& [name, bytes] : after)
    if (name.rfind("demo/KIVROD/", 0) != 0) {
      EXPECT_TRUE(before.count(name)) << "left behind: " << name;
    }
  EXPECT_EQ(settings_now(), settings);
}

// A web client without MTS: the server project gets the ADO reference once,
// and Visual Basic 5 makes a server EXE
// from a copy of the project file of the executable kind.
TEST_F(TourRunTest, AWebServerWithoutMtsIsAServerExe) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Click(Tour().opt_vb_web)
      .Click(Tour().com_next)
      .Click(Tour().com_continue)
      .Check([] { EXPECT_EQ(Tour().srv_info(4).Caption, "Make a Server EXE file"); })
      .Click(Tour().com_create_server);
  ProjectModuleAndCode(user, true);
  user.Check([this] {
        const std::string vbp = Read(Proj() / "MYSERVERPROJ1M.VBP");
        const std::string ado = "Reference=*\\G{00000200-0000-0010-8000-00AA006D2EA4}#1.0#0#msado10.dll#Microsoft "
                                "OLE DB ActiveX Data Objects 1.0 Library\r\n";
        const auto at = vbp.find(ado);
        ASSERT_NE(at, std::string::npos) << vbp;
        EXPECT_EQ(vbp.find(ado, at + 1), std::string::npos);
        // Right after the first line of the Ole kind.
        const auto type = vbp.find("Type=Ole");
        ASSERT_NE(type, std::string::npos);
        EXPECT_EQ(vbp.find("\r\n", type) + 2, at);
      })
      .Click(Tour().com_srv_perf)
      .Check([this] {
        EXPECT_TRUE(fs::exists(Exe() / "MYSERVERPROJ1M.EXE"));
        const std::string copy = Read(Proj() / "MYSERVERPROJ1N.VBP");
        EXPECT_NE(copy.find("Type=OleExe\r\n"), std::string::npos) << copy;
        EXPECT_EQ(copy.find("Type=OleDll"), std::string::npos);
        const auto vb = platform::shell::LaunchRecord().back();
        ASSERT_EQ(vb.arguments.size(), 3u);
        EXPECT_EQ(vb.arguments[0], "/MAKE");
        EXPECT_EQ(vb.arguments[1], mainwindow::gVsProjectDirectory + "\\MYSERVERPROJ1N.VBP");
        EXPECT_EQ(vb.arguments[2], mainwindow::gVsProjectExeDirectory + "\\MYSERVERPROJ1M.EXE");
        EXPECT_EQ(Fill("w_depl_srvdll"), kTourGreen);
      })
      .Click(Tour().com_srv_back)
      .Click(Tour().com_first_close)
      .Click(Tour().com_exit);
  Start(user);
}

// A cancelled new-project window, going back at step 2, the existing server
// project opened again, and a module taken back at step 3 (No keeps it,
// Yes deletes it from the design database).
TEST_F(TourRunTest, ServerStepsThatFailOrAreTakenBack) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Click(Tour().com_next)
      .Click(Tour().com_continue)
      .Click(Tour().com_create_server)
      .Click(Tour().com_srv_perf)
      .Do("cancel", [] { dynamic_cast<forms::CommandButton&>(Active().Ctl("com_cancel")).UserClick(); })
      .Answer(forms::vbOK,
              "No Server Project is defined.\r\n\r\nAction for the current step is not successfully performed.")
      .Check([] {
        EXPECT_EQ(Tour().state.ServerProject, "");
        EXPECT_EQ(Tour().ServerStep(), 1);
      })
      .Click(Tour().hand_cre_srv)
      .Do("save the project", [] { dynamic_cast<forms::CommandButton&>(Active().Ctl("com_ok")).UserClick(); })
      .Check([] {
        EXPECT_EQ(Tour().ServerStep(), 2);
        EXPECT_EQ(Tour().com_srv_back.Caption, "< &Back (cancel current step)");
        EXPECT_EQ(Tour().com_srv_back.Width, 2310);
      })
      .Click(Tour().com_srv_back)
      .Check([] { EXPECT_TRUE(Tour().frame_first.Visible()); })
      .Click(Tour().com_create_server)
      .Answer(forms::vbOK, "Existing project MYSERVERPROJ1 is found and will be opened.")
      .Check([] { EXPECT_EQ(Tour().ServerStep(), 2); })
      .Click(Tour().com_srv_perf)
      .Do("customer", [] { PickCombo(As<wizards::NewModWizard>().base_table, "customer"); })
      .Do("next", [] { As<wizards::NewModWizard>().com_next_prop.UserClick(); })
      .Do("next", [] { As<wizards::NewModWizard>().com_next_define_form.UserClick(); })
      .Do("finish", [] { As<wizards::NewModWizard>().com_finish.UserClick(); })
      .Check([this] {
        EXPECT_EQ(Tour().ServerStep(), 3);
        EXPECT_EQ(Query("SELECT module_name FROM qvd_screen_general WHERE module_name = 'SRVMODULE1'").size(), 1u);
      })
      .Click(Tour().com_srv_back)
      .Answer(forms::vbNo,
              "Note that the latest created Server module SRVMODULE1 will be deleted from the Design "
              "Database.\r\n\r\nContinue?")
      .Check([this] {
        EXPECT_TRUE(Tour().frame_server.Visible());
        EXPECT_EQ(Query("SELECT module_name FROM qvd_screen_general WHERE module_name = 'SRVMODULE1'").size(), 1u);
      })
      .Do("a generated file of the module", [this] { std::ofstream(Modules() / "SRVMODULE1D.CLS") << "cls"; })
      .Click(Tour().com_srv_back)
      .Answer(forms::vbYes,
              "Note that the latest created Server module SRVMODULE1 will be deleted from the Design "
              "Database.\r\n\r\nContinue?")
      .Check([this] {
        EXPECT_TRUE(Tour().frame_first.Visible());
        EXPECT_TRUE(Query("SELECT module_name FROM qvd_screen_general WHERE module_name = 'SRVMODULE1'").empty());
        EXPECT_FALSE(fs::exists(Modules() / "SRVMODULE1D.CLS"));
        EXPECT_EQ(Tour().ServerStatus(), "Yellow");
      })
      .Click(Tour().com_first_close)
      .Click(Tour().com_exit);
  Start(user);
}

// A generated file of the module taken back that cannot be deleted (made
// immutable): the warning with the error number, and no beep.
TEST_F(TourRunTest, AGeneratedFileThatCannotBeDeletedIsToldWithoutABeep) {
  const fs::path kept = Modules() / "SRVMODULE1C.BAS";
  std::size_t beeps = 0;
  auto set_immutable_at = [](const fs::path& file, bool on) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  };
  auto set_immutable = [&](bool on) { return set_immutable_at(kept, on); };
  {
    const fs::path probe = Modules() / "probe";
    fs::create_directories(Modules());
    std::ofstream(probe) << "x";
    const bool can = set_immutable_at(probe, true);
    set_immutable_at(probe, false);
    fs::remove(probe);
    if (!can) GTEST_SKIP() << "files cannot be made immutable here";
  }
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Click(Tour().com_next).Click(Tour().com_continue).Click(Tour().com_create_server);
  ProjectAndModule(user, true);
  user.Do("a generated file that cannot be deleted", [&] {
        std::ofstream(kept) << "bas";
        ASSERT_TRUE(set_immutable(true));
        beeps = forms::GetJournal().Texts(forms::JournalKind::Beep).size();
      })
      .Click(Tour().com_srv_back)
      .Answer(forms::vbYes,
              "Note that the latest created Server module SRVMODULE1 will be deleted from the Design "
              "Database.\r\n\r\nContinue?")
      .AnswerStartingWith(forms::vbOK, "Error " + std::to_string(EPERM) +
                                           " during delete of generated source code files in directory \r\n")
      .Check([&] {
        ASSERT_FALSE(forms::GetJournal().boxes().empty());
        const std::string& prompt = forms::GetJournal().boxes().back().prompt;
        EXPECT_TRUE(prompt.ends_with("\r\n" + mainwindow::gVsModulesDirectory + ".")) << prompt;
        EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Beep).size(), beeps);
        EXPECT_TRUE(fs::exists(kept));
      })
      .Do("deletable again", [&] { set_immutable(false); })
      .Click(Tour().com_first_close)
      .Click(Tour().com_exit);
  try {
    Start(user);
  } catch (...) {
    set_immutable(false);
    throw;
  }
  set_immutable(false);
}

// A web client: no client EXE step; the generated layout gets the ADC
// choice and the web server typed on the options page; the test run opens a
// chosen page of the web client in the registered browser.
TEST_F(TourRunTest, AWebClientIsTestRunInTheBrowser) {
  ScopedEnv browser("PRAVIK_PROGRAM_IEXPLORE_EXE", "/bin/true");
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  const std::string page = WinPath(Modules() / "CLIMODULE1H.HTM");
  user.Do("browser registered", [] {
        platform::registry::WriteString(platform::registry::HKEY_CLASSES_ROOT, "InternetExplorer.Application\\Clsid",
                                        "", "{1E}");
        platform::registry::WriteString(platform::registry::HKEY_CLASSES_ROOT, "CLSID\\{1E}\\LocalServer32", "",
                                        "C:\\IE\\IEXPLORE.EXE -nohome");
      })
      .Click(Tour().opt_vb_web)
      .Click(Tour().chk_use_mts)
      .Click(Tour().chk_use_adc)
      .Do("the web server typed", [] { Tour().http_path.SetText("http://web.example/app"); })
      .Click(Tour().com_next)
      .Click(Tour().com_continue)
      .Click(Tour().com_create_server);
  ProjectModuleAndCode(user, true);
  user.Click(Tour().com_srv_perf).Click(Tour().com_srv_back).Click(Tour().com_create_client);
  ProjectModuleAndCode(user, false);
  user.Check([this] {
        // The layout as generated, then edited for ADC: its two lines carry
        // the choice and the address.
        const std::string alx = Read(platform::ResolvePathNoCase(Modules() / "CLIMODULE1L.ALX"));
        for (const char* line :
             {"\tConst gCbUseADC = True\t' Use ADC with the HTTP protocol (True/False)\r\n",
              "\tConst gCsHttpPath = \"http://web.example/app\"\t' Web (IIS) server\r\n"})
          EXPECT_NE(alx.find(line), std::string::npos) << line << alx.substr(0, 1200);
        EXPECT_EQ(alx.find(std::string("Const gCsHttpPath = \"") + kDefaultWebServerUrl), std::string::npos);
        EXPECT_FALSE(fs::exists(platform::ResolvePathNoCase(Modules() / "CLIMODULE1L.TMP")));
      })
      .Click(Tour().com_cli_perf)
      .AnswerStartingWith(forms::vbOK, "The Server COM objects referenced from your Client modules")
      .Do("confirm the package", [] { dynamic_cast<forms::CommandButton&>(Active().Ctl("com_ok")).UserClick(); })
      .Check([] {
        EXPECT_FALSE(Tour().com_cli_perf.Enabled());
        EXPECT_EQ(Fill("w_depl_cliexe"), kTourGreen);
      })
      // The edits of the generated class leave no work file.
      .Check([this] { EXPECT_FALSE(fs::exists(platform::ResolvePathNoCase(Modules() / "SRVMODULE1D.TMP"))); })
      .Click(Tour().com_cli_back)
      .Click(Tour().com_test_run)
      .AnswerStartingWith(forms::vbYes, "You have requested MTS usage");
  user.ChooseFile(page, "Select Web Client to Test Run")
      .Answer(forms::vbOK, "Internet Explorer will now be started with the file " + page +
                               ".\r\n\r\nPlease wait until you have entered Internet Explorer.")
      .Check([page] {
        // The notice is read with the normal pointer, not the hourglass of
        // the test run around it.
        const auto& boxes = forms::GetJournal().boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().prompt.rfind("Internet Explorer will now be started", 0), 0u);
        EXPECT_EQ(boxes.back().mouse_pointer, forms::vbDefault);
        const auto e = platform::shell::LaunchRecord().back();
        EXPECT_EQ(e.program, "C:\\IE\\IEXPLORE.EXE");
        EXPECT_EQ(e.arguments, (std::vector<std::string>{"-nohome", page}));
        EXPECT_TRUE(e.started);
      })
      .Click(Tour().com_first_close)
      .Click(Tour().com_exit);
  Start(user);
}

// Visual Basic runs but writes no server: an output left by an earlier
// build is removed first and does not count, and after the 50 looks the
// step fails and stays current.
TEST_F(TourRunTest, ABuildThatWritesNothingFails) {
  ScopedEnv no_output("PRAVIK_PROGRAM_VB5_EXE", "/bin/true");
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Click(Tour().com_next).Click(Tour().com_continue).Click(Tour().com_create_server);
  ProjectModuleAndCode(user, true);
  user.Do("an earlier build's server", [this] { std::ofstream(Exe() / "MYSERVERPROJ1M.DLL") << "old"; })
      .Click(Tour().com_srv_perf)
      .Answer(forms::vbOK,
              "Creation of the Server DLL file failed (50 seconds have elapsed).\r\n\r\nAction for the current "
              "step is not successfully performed.")
      .Check([this] {
        EXPECT_FALSE(fs::exists(Exe() / "MYSERVERPROJ1M.DLL"));
        EXPECT_EQ(Tour().ServerStep(), 4);
        EXPECT_EQ(Tour().hand_cre_srv.Left, Tour().srv_info(4).Left);
        EXPECT_EQ(Tour().hand_cre_srv.Top, Tour().srv_info(4).Top);
        EXPECT_TRUE(Tour().com_srv_back.Enabled());
        EXPECT_EQ(Tour().t_stepinfo_srv.Caption.rfind("The current action step is marked with yellow.", 0), 0u);
      })
      .Click(Tour().com_srv_back)
      .Answer(forms::vbNo, "Skip making the Server DLL file, are you sure?")
      .Check([] { EXPECT_TRUE(Tour().frame_server.Visible()); })
      .Click(Tour().com_srv_back)
      .Answer(forms::vbYes, "Skip making the Server DLL file, are you sure?")
      .Check([] {
        EXPECT_TRUE(Tour().frame_first.Visible());
        EXPECT_EQ(Tour().ServerStatus(), "Yellow");
        EXPECT_EQ(Fill("w_depl_srvdll"), kTourGrey);
      })
      .Click(Tour().com_first_close)
      .Click(Tour().com_exit);
  Start(user);
}

// The wait for the build's output, watched once a second by a probe: a dot
// is added to the wait text and the server object changes colour after
// every look that finds nothing; an output first seen at the third look
// has two dots and succeeds, one that never comes gets 49 dots in 50 looks.
struct WaitCase {
  int output_at_dots;  // -1: never
  std::size_t dots;
  bool made;
};
class TourWaitTest : public TourRunTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(TourWaitTest, TheWaitForTheOutputCountsItsLooksInDots) {
  ScopedEnv no_output("PRAVIK_PROGRAM_VB5_EXE", "/bin/true");
  const WaitCase c = GetParam();
  {
    forms::ScriptedUser user{forms::kManualClock};
    StartSteps(user);
    user.Click(Tour().com_next).Click(Tour().com_continue).Click(Tour().com_create_server);
    ProjectModuleAndCode(user, true);
    std::unique_ptr<forms::Timer> probe;
    std::size_t most_dots = 0;
    std::vector<forms::Color> colours;
    const std::string wait_text = "Making Server DLL File...";
    user.Do("the probe", [&, this] {
      probe = std::make_unique<forms::Timer>(&Tour(), "probe_timer");
      probe->TimerEvent += [&, this] {
        const std::string& text = Tour().t_stepinfo_srv.Caption;
        if (text.rfind(wait_text, 0) != 0) return;
        const std::size_t dots = text.size() - wait_text.size();
        if (std::count(text.begin() + static_cast<std::ptrdiff_t>(wait_text.size()), text.end(), '.') !=
            static_cast<std::ptrdiff_t>(dots))
          return;
        most_dots = std::max(most_dots, dots);
        colours.push_back(Fill("w_dev_srvdll"));
        if (static_cast<int>(dots) == c.output_at_dots) std::ofstream(Exe() / "MYSERVERPROJ1M.DLL") << "dll";
      };
      probe->SetInterval(1000);
    });
    if (c.made) {
      user.Click(Tour().com_srv_perf).Check([this] {
        EXPECT_TRUE(fs::exists(Exe() / "MYSERVERPROJ1M.DLL"));
        EXPECT_EQ(Tour().t_stepinfo_srv.Caption.rfind("Server component successfully built.", 0), 0u);
      });
    } else {
      user.Click(Tour().com_srv_perf)
          .Answer(forms::vbOK,
                  "Creation of the Server DLL file failed (50 seconds have elapsed).\r\n\r\nAction for the current "
                  "step is not successfully performed.");
    }
    user.Do("the probe off", [&] { probe.reset(); })
        .Check([&] {
          EXPECT_EQ(most_dots, c.dots);
          // Yellow and green in turn, from the first dot on.
          ASSERT_FALSE(colours.empty());
          for (std::size_t i = 1; i < colours.size(); ++i)
            EXPECT_EQ(colours[i], colours[i - 1] == kTourYellow ? kTourGreen : kTourYellow) << i;
          EXPECT_TRUE(colours.back() == kTourYellow || colours.back() == kTourGreen);
        })
        .Click(Tour().com_srv_back);
    if (!c.made) user.Answer(forms::vbYes, "Skip making the Server DLL file, are you sure?");
    user.Click(Tour().com_first_close).Click(Tour().com_exit);
    Start(user);
  }
}
INSTANTIATE_TEST_SUITE_P(Looks, TourWaitTest,
                         ::testing::Values(WaitCase{2, 2, true}, WaitCase{-1, 49, false}));

// The server's project file still names the template's placeholder for the
// dictionary library and the opening check refuses (no dictionary source):
// Visual Basic is not started and the step fails with its message.
TEST_F(TourRunTest, APlaceholderReferenceThatTheOpeningCheckRefusesStartsNothing) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Click(Tour().com_next).Click(Tour().com_continue).Click(Tour().com_create_server);
  ProjectModuleAndCode(user, true);
  std::size_t launches = 0;
  user.Do("the placeholder, no dictionary source",
          [this, &launches] {
            const fs::path vbp = Proj() / "MYSERVERPROJ1M.VBP";
            std::string text = Read(vbp);
            if (text.find(project_files::kTemplateDictReference) == std::string::npos)
              text.insert(0, std::string("Reference=*\\G{00000000-0000-0000-0000-000000000000}#1.0#0#") +
                                 project_files::kTemplateDictReference + "\r\n");
            std::ofstream(vbp, std::ios::binary) << text;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(Proj(), ec))
              if (platform::ToUpperAscii(e.path().filename().string()) == "KIVRODY.CLS") fs::remove(e.path(), ec);
            launches = platform::shell::LaunchRecord().size();
          })
      .Click(Tour().com_srv_perf)
      .AnswerStartingWith(forms::vbOK, "No source code is found for the Dictionary object")
      .Answer(forms::vbOK, "No Server DLL file is created.\r\n\r\nAction for the current step is not successfully "
                           "performed.")
      .Check([this, &launches] {
        EXPECT_EQ(platform::shell::LaunchRecord().size(), launches);
        EXPECT_FALSE(fs::exists(Exe() / "MYSERVERPROJ1M.DLL"));
        EXPECT_EQ(Tour().ServerStep(), 4);
        EXPECT_TRUE(Tour().com_srv_back.Enabled());
        EXPECT_EQ(Fill("w_depl_srvdll"), kTourYellow);
      })
      .Click(Tour().com_srv_back)
      .Answer(forms::vbYes, "Skip making the Server DLL file, are you sure?")
      .Click(Tour().com_first_close)
      .Click(Tour().com_exit);
  Start(user);
}

// With MTS the server project is compiled for it, the client's server COM
// object gets the demo package login, the test run first lists the MTS
// steps and the client starts under the package's user "sa".
TEST_F(TourRunTest, AnMtsClientRunsUnderTheDemoPackageLogin) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Click(Tour().chk_use_mts)
      .Click(Tour().com_next)
      .Click(Tour().com_continue)
      .Click(Tour().com_create_server);
  ServerAndClient(user);
  user.Check([this] {
        EXPECT_NE(Read(Proj() / "MYSERVERPROJ1M.VBP").find("CondComp=\"gCCvUseMTS = 1\""), std::string::npos);
        EXPECT_EQ(Fill("w_depl_mts"), kTourGreen);
        const auto& objects = project_manager::design_tviews().ComObjects();
        ASSERT_FALSE(objects.empty());
        EXPECT_EQ(objects[0].datasource, "PRAVIK_DEMO");
        EXPECT_EQ(objects[0].username, "sa");
      })
      .Click(Tour().com_test_run)
      .AnswerStartingWith(forms::vbNo, "You have requested MTS usage")  // the MTS steps: not now
      .Check([] { EXPECT_EQ(ClientStart(), ""); })
      .Click(Tour().com_test_run)
      .AnswerStartingWith(forms::vbYes,
                          "You have requested MTS usage in your Server and therefore need to create a Server "
                          "Package in MTS.\r\nBefore you test run your Client:\r\n\r\n1. Enter the Transaction "
                          "Server Explorer.")
      .AnswerStartingWith(forms::vbOK, "The Client EXE will now be started.")
      .Check([] {
        const std::string start = ClientStart();
        EXPECT_NE(start.find(",Application Login (ODBC),sa," + design::gVsServerName + "," + design::gVsDataSource),
                  std::string::npos)
            << start;
      })
      .Click(Tour().com_first_close)
      .Click(Tour().com_exit);
  Start(user);
}

}  // namespace
}  // namespace guide
