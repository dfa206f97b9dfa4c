// ornave run as a process on the demo dataset, headless with a script.
#include <gtest/gtest.h>

#include <fstream>

#include "design/builder/appservices/tests/fixture.h"
#include "design/utility/shell/demo_dataset.h"
#include "platform/base/text.h"
#include "platform/testing/processes.h"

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

  // Runs ornave with the script; the environment (WINDIR, ODBC files) is
  // the test's.
  ProcessResult Run(const std::string& script) {
    const fs::path script_file = tmp / "steps.txt";
    std::ofstream(script_file, std::ios::binary) << script;
    const std::string journal = (tmp / "journal.txt").string();
    const auto r = platform::testing::RunProgram({ORNAVE_PATH, "--script", script_file.string(), "--journal", journal},
                                                 tmp.path());
    return {r.rc, r.out, r.err};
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
