// The start-up windows driven by the scripted user: the start aid's demo
// sign-in and the sign-in window, on the demo dataset as the utility creates
// it (its design database loaded from KIVROD.IMP).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/info_windows.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/appservices/signin.h"
#include "design/builder/appservices/start_aid.h"
#include "design/builder/appservices/tests/fixture.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/structure_file.h"
#include "design/utility/shell/demo_dataset.h"
#include "design/utility/shell/design_db_load.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/user.h"

namespace appservices {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using testing::BuilderTest;
using testing::SettingsBytes;
using testing::SettingsLines;
using testing::WriteSettings;

fs::path Templates() {
  const char* root = std::getenv("PRAVIK_SOURCE_DIR");
  return fs::path(root && *root ? root : PRAVIK_SOURCE_DIR) / "design" / "templates";
}

// A main window with the panels the start-up windows set.
class TestMain : public forms::MdiForm {
 public:
  forms::Panel3D status_bar_info{this, "status_bar_info"};
  forms::Panel3D percent_ind{this, "percent_ind"};
  TestMain() : MdiForm("MAINMENU") {}
};

class SignInWindows : public BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    forms::ResetRuntime();
    // Loading KIVROD.IMP takes long under the sanitizers: the two sign-ins
    // end to end use the real design database, the other tests a small one
    // with the operator and the design table that the checks read.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const bool real = name == "DemoSignInWithAllChecksInOrder" || name == "SignInToTheDemoDataset";
    utility::DemoDatasetResult r = utility::CreateDemoDataset(
        Templates(), tmp / "demo",
        [this, real](const fs::path& structure, const fs::path& database, const std::string& user,
                     const std::string& password) -> std::string {
          if (real) return utility::LoadDesignDatabase(structure, database, user, password);
          fs::copy_file(MakeDesignDatabase(), database, fs::copy_options::overwrite_existing);
          return "";
        });
    ASSERT_TRUE(r.ok) << r.message;
    root = tmp / "demo";
    forms::ResetRuntime();
    gVoMdiFrame = &main_window;
  }
  void TearDown() override {
    gVoMdiFrame = nullptr;
    design::SetLoginPrompt(nullptr);
    BuilderTest::TearDown();
  }
  // The help file and the five project templates of the demo tree.
  void CompleteDemoTree() {
    std::ofstream(root / "BIN" / "WOLKHELP.HLP") << "help";
    for (const char* f : {"VB432/WOLKPROJ.VBP", "VB432/WOLKPRJC.VBP", "VB432/WOLKPRJS.VBP", "VB5/WOLKPRJC.VBP",
                          "VB5/WOLKPRJS.VBP"}) {
      fs::path p = root / "KIVROD" / "TEMPLATE" / "PROJT" / f;
      fs::create_directories(p.parent_path());
      std::ofstream(p) << "x";
    }
  }
  // The global keys the sign-in remembers, at the top of the file.
  void AddSignInKeys() {
    auto lines = SettingsLines();
    lines.insert(lines.begin() + 1, {"USER=", "NODE=", "DATASET="});
    WriteSettings(lines);
  }
  bool Contains(const std::string& text) { return SettingsBytes().find(text) != std::string::npos; }

  TestMain main_window;
  fs::path root;
};

TEST_F(SignInWindows, DemoSignInWithAllChecksInOrder) {
  CompleteDemoTree();
  forms::ScriptedUser user{forms::kManualClock};
  StartMini start;
  gVsDatasetDataSource = kCheckOtherDataset;
  user.Click(start.comOK);
  user.Run([&] { start.Show(forms::vbModal); });
  EXPECT_FALSE(start.Loaded());
  EXPECT_EQ(design::gVsDataset, "KIVROD");
  EXPECT_EQ(design::gVsDbUser, "admin");
  EXPECT_EQ(design::gVsDbPassword, "");
  EXPECT_EQ(gVsSessionState, "ACTIVE");
  EXPECT_NE(gVsDatasetDataSource, kCheckOtherDataset);
  EXPECT_EQ(gVsDateLiteral, "1994/01/01");
  EXPECT_TRUE(forms::GetJournal().boxes().empty());
  EXPECT_FALSE(main_window.percent_ind.Visible());
  // The switch line was missing: inserted before "DefaultDatasetInfo=".
  auto lines = SettingsLines();
  auto at = [&](const std::string& prefix) {
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }) -
           lines.begin();
  };
  EXPECT_EQ(at("ShowKIVRODOptionForm=1") + 1, at("DefaultDatasetInfo="));
}

TEST_F(SignInWindows, DemoSignInWarningsDeclinedThenOtherDataset) {
  forms::ScriptedUser user{forms::kManualClock};
  StartMini start;
  gVsDatasetDataSource = kCheckOtherDataset;
  user.Click(start.comOK)
      // The demo dataset has its project templates: the help file is the one
      // warning.
      .AnswerStartingWith(forms::vbOK, "File WOLKHELP.HLP not found on directory '")
      .Answer(forms::vbNo, "Do you want to proceed with login despite given warnings ?")
      .Check([&] {
        // The window stays open; the marker stands again, the session is closed.
        EXPECT_TRUE(start.Visible());
        EXPECT_EQ(gVsDatasetDataSource, kCheckOtherDataset);
        EXPECT_EQ(gVsSessionState, "INACTIVE");
        EXPECT_EQ(design::gVsDbUser, "");
      })
      .Click(start.chk_show)
      .Click(start.opt_other)
      .Click(start.comOK);
  user.Run([&] { start.Show(forms::vbModal); });
  EXPECT_EQ(gVsDatasetDataSource, kCheckOtherDataset);
  // Cleared box: the missing line is inserted with "1", then rewritten.
  EXPECT_TRUE(Contains("ShowKIVRODOptionForm=0\r\n"));
  EXPECT_FALSE(Contains("ShowKIVRODOptionForm=1"));
}

TEST_F(SignInWindows, DemoLoginComesFromTheSettings) {
  CompleteDemoTree();
  auto lines = SettingsLines();
  for (auto& l : lines)
    if (l == "DemoUserName=admin") l = "DemoUserName=guest";
  WriteSettings(lines);
  forms::ScriptedUser user{forms::kManualClock};
  StartMini start;
  user.Click(start.comOK).Answer(forms::vbOK, "The specified user is not defined as operator in the dataset.")
      .Click(start.comQuit);
  user.Run([&] { start.Show(forms::vbModal); });
  // Quit writes nothing.
  EXPECT_FALSE(Contains("ShowKIVRODOptionForm="));
  EXPECT_EQ(gVsDatasetDataSource, kCheckOtherDataset);
}

TEST_F(SignInWindows, SignInToTheDemoDataset) {
  CompleteDemoTree();
  AddSignInKeys();
  forms::ScriptedUser user{forms::kManualClock};
  Signin signin;
  user.Check([&] {
        // The list holds the registered datasets.
        ASSERT_EQ(signin.datasource.ListCount(), 1);
        EXPECT_EQ(signin.datasource.List(0), "KIVROD");
        EXPECT_EQ(signin.datasource.Text(), "");
      })
      .Do("dataset", [&] { signin.datasource.SetText("kivrod "); })
      .Click(signin.Username)
      .Check([&] {
        // Leaving the dataset box found its data source.
        EXPECT_NE(signin.datasource_name.Caption.find("KIVROD.MDB"), std::string::npos);
      })
      .Type("admin")
      .Tab()
      .Type("secret")
      .Click(signin.icon_ok);
  user.Run([&] { signin.Show(forms::vbModal); });
  EXPECT_FALSE(signin.Loaded());
  EXPECT_EQ(design::gVsDataset, "KIVROD");
  EXPECT_EQ(design::gVsDbUser, "admin");
  EXPECT_EQ(design::gVsDbPassword, "secret");
  EXPECT_EQ(gVsSessionState, "ACTIVE");
  EXPECT_EQ(main_window.status_bar_info.Caption, "Completed");
  EXPECT_EQ(GetSetting("USER="), "admin");
  EXPECT_EQ(GetSetting("DATASET="), "kivrod ");
  EXPECT_FALSE(Contains("secret"));
}

TEST_F(SignInWindows, FailedLoginCancelledPromptAndPromptedLogin) {
  CompleteDemoTree();
  AddSignInKeys();
  // A second dataset whose data source cannot be opened: the login fails.
  auto lines = SettingsLines();
  auto end = std::find(lines.begin(), lines.end(), "[...Datasets]");
  lines.insert(end, {"[BROKEN...]", "BROKENDataSourceName=" + (tmp / "nothing" / "x.mdb").string(), "[...BROKEN]"});
  WriteSettings(lines);

  int prompts = 0;
  bool cancel = true;
  design::SetLoginPrompt([&](const std::string& cs) -> std::optional<std::string> {
    ++prompts;
    if (cancel) return std::nullopt;
    // The driver manager's dialog: the user picks the demo database.
    auto db = platform::FromWindowsPath(GetDatasetKey("KIVROD", "DataSourceName=").value_or(""));
    return platform::testing::OdbcTestEnv::SqliteConnectionString(db) + ";UID=promptuser;PWD=promptpw";
  });

  forms::ScriptedUser user{forms::kManualClock};
  Signin signin;
  user.Do("dataset", [&] { signin.datasource.SetText("BROKEN"); })
      .Click(signin.Username)
      .Type("admin")
      .Click(signin.password)
      .Type("wrong")
      .Click(signin.icon_ok)
      .AnswerStartingWith(forms::vbOK, "Call to WOLK_SrvLogin failed\r\n\n\n")
      .Check([&] {
        EXPECT_TRUE(signin.Visible());
        EXPECT_EQ(signin.password.Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &signin.Username);
      })
      // The prompted login, cancelled: a failed login like any other, the
      // window stays for another attempt.
      .Do("dataset", [&] { signin.datasource.SetText("KIVROD"); })
      .Click(signin.chk_sel_dbase)
      .Click(signin.password)
      .Type("wrong")
      .Click(signin.icon_ok)
      .AnswerStartingWith(forms::vbOK, "Call to WOLK_SrvLogin failed\r\n")
      .Check([&] {
        EXPECT_EQ(signin.password.Text(), "");
        EXPECT_TRUE(signin.Visible());
        EXPECT_EQ(forms::ActiveControl(), &signin.Username);
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(gVsSessionState, "INACTIVE");
        EXPECT_EQ(design::gVsConnectResult, "QUIT");
        cancel = false;
      })
      // Prompted again, answered: the driver manager's login is kept, for
      // the connections that follow.
      .Click(signin.password)
      .Type("typed")
      .Click(signin.icon_ok);
  user.Run([&] { signin.Show(forms::vbModal); });
  EXPECT_EQ(prompts, 2);
  EXPECT_EQ(gVsSessionState, "ACTIVE");
  EXPECT_EQ(design::gVsDataset, "KIVROD");
  EXPECT_FALSE(design::gVsDbUser.empty());
  EXPECT_EQ(design::gVsDbPassword, "promptpw");
  EXPECT_FALSE(Contains("typed"));
  EXPECT_FALSE(Contains("promptpw"));
}

// After the login the data source panel names the database after the DBMS
// only when the driver's database name is more than blanks and holds no
// path separator, whether or not the connection went through a data source
// name.
TEST_F(SignInWindows, ThePanelNamesTheDatabaseUnlessItIsAPath) {
  CompleteDemoTree();
  AddSignInKeys();
  const std::string stored = GetDatasetKey("KIVROD", "DataSourceName=").value_or("");
  const fs::path file = platform::FromWindowsPath(stored);
  ASSERT_TRUE(fs::is_regular_file(file)) << file;
  // Data sources and a prompted connection that name the database relative
  // to the working folder, without a path, as a server's database is named.
  const fs::path dir = file.parent_path();
  const std::string name = file.filename().string();
  fs::copy_file(file, dir / "C:\\K.MDB");
  odbc->AddSqliteDataSource("KIVDSN", file);
  odbc->AddSqliteDataSource("KIVREL", name);
  odbc->AddSqliteDataSource("KIVBS", "C:\\K.MDB");
  struct Case {
    std::string data_source;  // the dataset's, in the settings
    std::string prompted;     // the prompt's connection string, or none
    std::string panel;
  };
  const std::string shown = WOLK_WrapPath(stored);
  const Case cases[] = {
      {stored, "", shown + ", SQLite"},
      {"KIVDSN", "", "KIVDSN, SQLite"},
      {"KIVREL", "", "KIVREL, SQLite, " + name},
      {"KIVBS", "", "KIVBS, SQLite"},
      {stored, "Driver=SQLite3;Database=" + name + ";", shown + ", SQLite, " + name},
  };
  const fs::path was = fs::current_path();
  fs::current_path(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data_source + " " + c.prompted);
    auto lines = SettingsLines();
    for (std::string& l : lines)
      if (l.rfind("KIVRODDataSourceName=", 0) == 0) l = "KIVRODDataSourceName=" + c.data_source;
    WriteSettings(lines);
    design::SetLoginPrompt([&](const std::string&) -> std::optional<std::string> { return c.prompted; });
    forms::ScriptedUser user{forms::kManualClock};
    Signin signin;
    user.Do("dataset", [&] { signin.datasource.SetText("KIVROD"); }).Click(signin.Username).Type("admin");
    if (!c.prompted.empty()) user.Click(signin.chk_sel_dbase);
    user.Click(signin.icon_ok);
    user.Run([&] { signin.Show(forms::vbModal); });
    EXPECT_EQ(gVsSessionState, "ACTIVE");
    EXPECT_EQ(signin.datasource_name.Caption, c.panel);
  }
  fs::current_path(was);
}

TEST_F(SignInWindows, WarningsDeclinedThenAcceptedLogsOutFirst) {
  AddSignInKeys();
  forms::ScriptedUser user{forms::kManualClock};
  Signin signin;
  auto warnings = [&](int answer) {
    user.AnswerStartingWith(forms::vbOK, "File WOLKHELP.HLP not found")
        .Answer(answer, "Do you want to proceed with login despite given warnings ?");
  };
  user.Do("dataset", [&] { signin.datasource.SetText("KIVROD"); }).Click(signin.Username).Type("admin");
  user.Click(signin.icon_ok);
  warnings(forms::vbNo);
  user.Check([&] {
    EXPECT_TRUE(signin.Visible());
    EXPECT_EQ(design::gVsDbUser, "");
    EXPECT_EQ(design::gVsDataset, "KIVROD");
    EXPECT_EQ(gVsSessionState, "ACTIVE");
    EXPECT_EQ(GetSetting("USER="), "");
  });
  user.Click(signin.icon_ok);
  warnings(forms::vbYes);
  user.Run([&] { signin.Show(forms::vbModal); });
  EXPECT_EQ(gVsSessionState, "ACTIVE");
  EXPECT_EQ(GetSetting("USER="), "admin");
}

TEST_F(SignInWindows, DatasetChecksOfTheSignIn) {
  AddSignInKeys();
  forms::ScriptedUser user{forms::kManualClock};
  Signin signin;
  const std::string path = SettingsFile();
  // Leaving a blank box with the mouse checks nothing; with Tab the
  // not-defined message names an empty dataset.
  user.Click(signin.datasource)
      .Click(signin.Username)
      .Click(signin.datasource)
      .Tab()
      .Answer(forms::vbOK, "Dataset \"\" not defined as a Dataset in file " + path)
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &signin.datasource); })
      .Type("NOPE")
      // The mouse on Help skips the check; F1 there asks for "login".
      .Click(signin.com_helpF1)
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &signin.datasource); })
      .Click(signin.Username)
      .Answer(forms::vbOK, "Dataset \"NOPE\" not defined as a Dataset in file " + path)
      .Do("dataset", [&] { signin.datasource.SetText("KIVROD"); })
      .Click(signin.Username)
      .Click(signin.icon_ok)
      .Answer(forms::vbOK, "Username Required - Please Enter Username")
      // The window has a fixed border and no control menu, minimise or
      // maximise buttons; a close from its control menu would not close it.
      .Check([&] {
        EXPECT_EQ(signin.BorderStyle, 3);
        EXPECT_FALSE(signin.ControlBox);
        EXPECT_FALSE(signin.MinButton);
        EXPECT_FALSE(signin.MaxButton);
      })
      .Do("close from the control menu", [&] { signin.Close(); })
      .Check([&] { EXPECT_TRUE(signin.Visible()); })
      .Click(signin.icon_quit);
  user.Run([&] { signin.Show(forms::vbModal); });
  EXPECT_TRUE(forms::Ended());
  // Help opened the sign-in's topic; the lone Ctrl the button sends after
  // F1 emptied the application's help file name again.
  const auto help = forms::GetJournal().Texts(forms::JournalKind::Help);
  ASSERT_FALSE(help.empty());
  EXPECT_NE(help.back().find("WOLKHELP.HLP 1557"), std::string::npos) << help.back();
  EXPECT_EQ(forms::App().HelpFile, "");
}

// Esc, Alt+G and the aid buttons open the guided workflow's windows, which
// the main window installs: the builder's start-up test drives them.
TEST_F(SignInWindows, KeysOfTheSignIn) {
  AddSignInKeys();
  forms::ScriptedUser user{forms::kManualClock};
  Signin signin;
  // Enter presses OK; F1 outside the Help button asks for the keyword search.
  user.Do("dataset", [&] { signin.datasource.SetText("KIVROD"); })
      .Enter()
      .Answer(forms::vbOK, "Username Required - Please Enter Username")
      .Key(forms::vbKeyF1)
      .Click(signin.icon_quit);
  user.Run([&] { signin.Show(forms::vbModal); });
  EXPECT_EQ(gVsSessionState, "");
}

TEST_F(SignInWindows, CancelClosesTheMainWindowWhichMayRefuse) {
  AddSignInKeys();
  forms::MdiForm frame("MAINMENU");
  const std::string question = "Do you really want to exit PRAVIK, Builder?";
  int asked = 0;
  // The main window's exit question.
  frame.QueryUnload += [&](bool& cancel, int) {
    ++asked;
    cancel = forms::MsgBox(question, forms::vbYesNo | forms::vbQuestion) != forms::vbYes;
  };
  frame.Show();
  forms::MdiForm* saved = gVoMdiFrame;
  gVoMdiFrame = &frame;
  forms::ScriptedUser user{forms::kManualClock};
  Signin signin;
  const std::string unknown = "Dataset \"NOPE\" not defined as a Dataset in file " + SettingsFile();
  // The exit question answered No: the builder goes on and the sign-in
  // stays open; answered Yes: the builder ends.
  user.Click(signin.Username)
      .Click(signin.icon_quit)
      .Answer(forms::vbNo, question)
      .Check([&] {
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(forms::Ended());
        EXPECT_TRUE(signin.Visible());
      })
      // Pressed while the user name box had the focus, Cancel leaves the
      // dataset box's next check to run.
      .Click(signin.datasource)
      .Type("NOPE")
      .Click(signin.Username)
      .Answer(forms::vbOK, unknown)
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &signin.datasource); })
      // Pressed while the dataset box has the focus, Cancel skips the check
      // of that box's leaving: no message follows the No.
      .Click(signin.icon_quit)
      .Answer(forms::vbNo, question)
      .Check([&] { EXPECT_EQ(asked, 2); })
      .Click(signin.datasource)
      .Click(signin.Username)
      .Answer(forms::vbOK, unknown)
      .Click(signin.icon_quit)
      .Answer(forms::vbYes, question);
  user.Run([&] { signin.Show(forms::vbModal); });
  gVoMdiFrame = saved;
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(forms::Ended());
}

// The refusals of the dataset check and of OK: each keeps the window open,
// signs nobody in and puts the focus where the user must mend.
TEST_F(SignInWindows, RefusedDatasetsAndLogins) {
  AddSignInKeys();
  const std::vector<std::string> original = SettingsLines();
  const std::string path = SettingsFile();
  const std::string stored = GetDatasetKey("KIVROD", "DataSourceName=").value_or("");
  auto replace = [](const std::string& prefix, const std::string& line) {
    auto lines = SettingsLines();
    for (std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) l = line;
    WriteSettings(lines);
  };
  struct Case {
    std::string label;
    std::function<void()> prepare;
    std::string dataset;
    bool ok;  // pressed OK; else left the dataset box by a click
    std::string message;
    std::function<void(Signin&)> check;
  };
  auto focus_in_dataset = [](Signin& s) {
    EXPECT_EQ(forms::ActiveControl(), &s.datasource);
    EXPECT_EQ(s.datasource_name.Caption, "");
  };
  const Case cases[] = {
      {"no dataset on OK", [] {}, "", true, "Dataset Required - Please Enter Dataset.", focus_in_dataset},
      {"an unknown dataset on OK", [] {}, "NOPE", true, "Dataset not found.",
       [](Signin& s) { EXPECT_EQ(forms::ActiveControl(), &s.datasource); }},
      {"a dataset block without its data source",
       [] {
         auto lines = SettingsLines();
         lines.insert(std::find(lines.begin(), lines.end(), "[...Datasets]"), {"[NOKEY...]", "[...NOKEY]"});
         WriteSettings(lines);
       },
       "nokey", false, "Label 'NOKEYDataSourceName=' in file " + path + " not found.", focus_in_dataset},
      {"the data source's server name",
       [&] {
         odbc->AddDataSource("KIVDSN", "SQLite3",
                             {{"Database", platform::FromWindowsPath(stored).string()}, {"ServerName", "NODE7"}});
         replace("KIVRODDataSourceName=", "KIVRODDataSourceName=KIVDSN");
       },
       "KIVROD", false, "",
       [](Signin& s) {
         EXPECT_EQ(s.datasource_name.Caption, "KIVDSN");
         EXPECT_EQ(s.Nodename.Text(), "NODE7");
         EXPECT_EQ(s.panNodename.Caption, "NODE7");
         EXPECT_FALSE(s.panNodename.Visible());
       }},
      {"no node name outside ODBC", [] { gVsMiddleware = "NET"; }, "KIVROD", true,
       "Nodename Required - Please Enter Nodename", [](Signin&) {}},
      {"a failing logout of the earlier session",
       [&] {
         gVsMiddleware = "NET";
         design::gVsDataset = "KIVROD";
         replace("NODE=", "NODE=N1");
       },
       "KIVROD", true, "Call to WOLK_SrvLogout Failed\r\nUNKNOWN MIDDLEWARE: NET",
       [](Signin&) { EXPECT_EQ(design::gVsDataset, "KIVROD"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteSettings(original);
    gVsMiddleware = "ODBC";
    design::gVsDataset.clear();
    gVsSessionState.clear();
    c.prepare();
    forms::ScriptedUser user{forms::kManualClock};
    Signin signin;
    user.Click(signin.Username).Type("admin");
    if (c.ok) {
      user.Do("dataset", [&] { signin.datasource.SetText(c.dataset); }).Click(signin.icon_ok);
    } else {
      user.Click(signin.datasource).Type(c.dataset).Click(signin.Username);
    }
    if (!c.message.empty()) user.Answer(forms::vbOK, c.message);
    user.Check([&] {
          c.check(signin);
          EXPECT_TRUE(signin.Visible());
          EXPECT_EQ(gVsSessionState, "");
        })
        .Do("close", [&] { signin.Unload(); });
    user.Run([&] { signin.Show(forms::vbModal); });
    EXPECT_FALSE(signin.Loaded());
  }
  gVsMiddleware = "ODBC";
}

TEST_F(SignInWindows, EmptyRegistry) {
  WriteSettings({"[PRAVIK]", "USER=", "[...Datasets]"});
  forms::ScriptedUser user{forms::kManualClock};
  Signin signin;
  user.Check([&] { EXPECT_EQ(signin.datasource.Text(), kNoDatasets); })
      // Leaving the box that shows the entry tells how to make a dataset.
      // and keeps the focus there, so OK is never reached: nobody signs in.
      .Click(signin.Username)
      .Answer(forms::vbOK, NoDatasetsMessage())
      .Click(signin.icon_ok)
      .Answer(forms::vbOK, NoDatasetsMessage())
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &signin.datasource); })
      // Cancel acts on the mouse press, before the box loses the focus.
      .Click(signin.icon_quit);
  user.Run([&] { signin.Show(forms::vbModal); });
  EXPECT_EQ(gVsSessionState, "");
}

TEST_F(SignInWindows, WorkflowInformationSwitch) {
  design::gVsDataset = "KIVROD";
  forms::ScriptedUser user{forms::kManualClock};
  {
    EnterBuilder info;
    user.Check([&] {
          EXPECT_TRUE(info.notes.Visible());
          const std::string& text = info.builder_info.Caption;
          size_t first = text.find(" (is predefined in this KIVROD dataset)");
          ASSERT_NE(first, std::string::npos);
          EXPECT_NE(text.find(" (is predefined in this KIVROD dataset)", first + 1), std::string::npos);
        })
        .Click(info.chk_show)
        .Click(info.comOK);
    user.Run([&] { info.Show(forms::vbModal); });
  }
  EXPECT_TRUE(Contains("ShowEnterBuilderForm=0\r\n"));
  {
    EnterBuilder info;
    gVsProject = "VB5_CLI";
    user.Check([&] {
          EXPECT_EQ(info.chk_show.Value(), forms::vbUnchecked);
          EXPECT_FALSE(info.notes.Visible());
        })
        .Click(info.chk_show)
        .Click(info.comOK);
    user.Run([&] { info.Show(forms::vbModal); });
  }
  EXPECT_TRUE(Contains("ShowEnterBuilderForm=1\r\n"));
  EXPECT_EQ(WorkflowInformation("OTHER").find("KIVROD"), std::string::npos);
}

TEST_F(SignInWindows, StartAidSwitchNeedsItsAnchor) {
  // Without "DefaultDatasetInfo=" the missing switch line cannot be added.
  auto lines = SettingsLines();
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.rfind("DefaultDatasetInfo=", 0) == 0; }),
              lines.end());
  WriteSettings(lines);
  const std::string before = SettingsBytes();
  forms::ScriptedUser user{forms::kManualClock};
  StartMini start;
  user.Click(start.chk_show).Click(start.opt_other).Click(start.comOK);
  user.Run([&] { start.Show(forms::vbModal); });
  EXPECT_EQ(SettingsBytes(), before);
}

TEST_F(SignInWindows, AboutAndHelpList) {
  forms::ScriptedUser user{forms::kManualClock};
  HlpAbout about;
  AvailHelp help;
  user.Check([&] { EXPECT_EQ(about.pan_product.Caption, "PRAVIK, Version 3.1-12"); }).Click(about.com_ok);
  user.Run([&] { about.Show(forms::vbModal); });
  user.Check([&] {
        const std::string& text = help.t_expl.Caption;
        EXPECT_EQ(text.rfind("- StartAid button (Alt+A).", 0), 0u);
        EXPECT_NE(text.find("\r\n\r\n- Guide Me button (Alt+G).\r\n"), std::string::npos);
      })
      .Click(help.com_close);
  user.Run([&] { help.Show(forms::vbModal); });
  EXPECT_FALSE(help.Loaded());
}

TEST_F(SignInWindows, SplashClosesOnItsTimer) {
  forms::ScriptedUser user{forms::kManualClock};
  StartForm splash;
  splash.title_timer.SetInterval(8000);
  user.Run([&] { splash.Show(forms::vbModal); });
  EXPECT_FALSE(splash.Loaded());
  EXPECT_EQ(user.clock().TickMs(), 8000u);
  EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
}

}  // namespace
}  // namespace appservices
