// ornave run as a process on the demo dataset, headless with a script.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

#include "design/builder/appservices/tests/fixture.h"
#include "design/utility/shell/demo_dataset.h"
#include "platform/base/text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProcessResult {
  int rc = -1;
  std::string out, err;
};

fs::path Templates() {
  const char* source = std::getenv("PRAVIK_SOURCE_DIR");
  return fs::path(source && *source ? source : PRAVIK_SOURCE_DIR) / "design" / "templates";
}

class OrnaveProcessTest : public appservices::testing::BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    utility::DemoDatasetResult r = utility::CreateDemoDataset(
        Templates(), tmp / "demo",
        [this](const fs::path&, const fs::path& database, const std::string&, const std::string&) -> std::string {
          fs::copy_file(MakeDesignDatabase(), database, fs::copy_options::overwrite_existing);
          return "";
        });
    ASSERT_TRUE(r.ok) << r.message;
  }

  // Runs ornave with the script in the folder `cwd` (the test's temporary
  // folder when empty); the environment (WINDIR, ODBC files) is the test's.
  ProcessResult Run(const std::string& script, const fs::path& cwd = {}) {
    const fs::path script_file = tmp / "steps.txt", out = tmp / "out.txt", err = tmp / "err.txt";
    std::ofstream(script_file, std::ios::binary) << script;
    const std::string journal = (tmp / "journal.txt").string();
    std::vector<std::string> args = {ORNAVE_PATH, "--script", script_file.string(), "--journal", journal};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string dir = (cwd.empty() ? tmp.path() : cwd).string();
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    pid_t pid = 0;
    ProcessResult result;
    if (posix_spawn(&pid, ORNAVE_PATH, &fa, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      result.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    result.out = platform::ReadFileBytes(out).value_or("");
    result.err = platform::ReadFileBytes(err).value_or("");
    return result;
  }
};

TEST_F(OrnaveProcessTest, StartsOnTheDemoDatasetAndEndsOnAScriptedClose) {
  const ProcessResult r =
      Run("# the builder on the demo dataset\n"
          "wait 8000\n"
          "click start_mini comOK\n"
          "answer ok\n"  // the dataset check's warnings
          "answer ok\n"
          "answer yes Do you want to proceed\n"
          "click sel_project com_cancel\n"
          "click enter_builder comOK\n"
          "menu view_menu\n"
          "menu exit_item\n"
          "answer yes Do you really want to exit PRAVIK, Builder?\n");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("window: MAINMENU.Load"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("window: start_mini.Load"), std::string::npos);
  EXPECT_NE(r.out.find("Do you really want to exit PRAVIK, Builder?"), std::string::npos);
  EXPECT_NE(r.out.find("ornave: ended"), std::string::npos);
  EXPECT_TRUE(fs::exists(tmp / "journal.txt"));
}

// Counts the occurrences of `text` in `s`.
int Count(const std::string& s, const std::string& text) {
  int n = 0;
  for (auto p = s.find(text); p != std::string::npos; p = s.find(text, p + 1)) ++n;
  return n;
}

// A dataset whose data source is empty (the demo dataset) and one whose
// design database file is mistyped: both sign-ins fail with the login
// message alone, the password goes into no file, and no database file is
// made.
TEST_F(OrnaveProcessTest, EmptyOrMistypedDataSourceIsRefusedAtTheSignIn) {
  const fs::path settings = windir->path() / "PRAVIK_31F.INI";
  std::vector<std::string> lines = platform::SplitLines(platform::ReadFileBytes(settings).value());
  const fs::path dbase = tmp / "demo" / "KIVROD" / "DBASE";
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (it->rfind("KIVRODDataSourceName=", 0) == 0) *it = "KIVRODDataSourceName=";
    if (*it == "[...Datasets]") {
      lines.insert(it, {"[ROD...]", "RODDataSourceName=" + WinPath(dbase / "KIVRDO.MDB"), "[...ROD]"});
      break;
    }
  }
  std::ofstream(settings, std::ios::binary) << platform::JoinCrlf(lines);
  const fs::path work = tmp / "work";
  fs::create_directories(work);
  const auto dbase_before = std::distance(fs::directory_iterator(dbase), fs::directory_iterator());

  const ProcessResult r = Run(
      "wait 8000\n"
      "click start_mini comOK\n"
      "answer ok Call to WOLK_SrvLogin failed\n"
      "click start_mini opt_other\n"
      "click start_mini comOK\n"
      "click Signin datasource\n"
      "type KIVROD\n"
      "click Signin Username\n"
      "type admin\n"
      "click Signin password\n"
      "type secret\n"
      "click Signin icon_ok\n"
      "answer ok Call to WOLK_SrvLogin failed\n"
      "click Signin datasource\n"
      "type ROD\n"
      "click Signin password\n"
      "type secret\n"
      "click Signin icon_ok\n"
      "answer ok Call to WOLK_SrvLogin failed\n"
      "click Signin icon_quit\n"
      "answer yes Do you really want to exit\n",
      work);
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(Count(r.out, "Call to WOLK_SrvLogin failed"), 3) << r.out;
  EXPECT_EQ(r.out.find("Error while reading operator"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("KIVRDO.MDB does not exist"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_empty(work));
  EXPECT_EQ(std::distance(fs::directory_iterator(dbase), fs::directory_iterator()), dbase_before);
  EXPECT_FALSE(fs::exists(dbase / "KIVRDO.MDB"));
}

TEST_F(OrnaveProcessTest, ScriptErrorsAreReported) {
  ProcessResult r = Run("wait 8000\nfly away\n");
  EXPECT_EQ(r.rc, 2);
  EXPECT_NE(r.err.find("line 2: unknown step fly"), std::string::npos) << r.err;
  // A box that the script does not expect stops the run.
  r = Run("wait 8000\nclick start_mini comOK\nanswer no Nothing like this\n");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("the script failed"), std::string::npos) << r.err;
}

}  // namespace
