// A new dataset created next to the demo dataset KIVROD: its block in the
// settings file, its folders and its design database from NEW_DSET.IMP; and
// every refusal, which leaves the settings and the folders as they were.
#include <gtest/gtest.h>

#include "design/utility/shell/tests/shell_test_support.h"

#include <cstdlib>

#include "design/dbaccess/odbc_lib.h"
#include "design/utility/shell/demo_dataset.h"
#include "design/utility/shell/design_db_load.h"
#include "design/utility/shell/new_dataset.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace utility {
namespace {

namespace fs = std::filesystem;
using testing::Load;
using testing::Templates;

// The first value of a query on a design database.
std::string Value(const fs::path& db, const std::string& statement) {
  design::ConnectionRecord record;
  std::string user, password, value = "<none>";
  if (design::ODBC_connect(record, db.string(), user, password) != 0) return "<no connect>";
  design::StatementDescriptor d;
  design::ResultArray r;
  std::string sql = statement;
  if (design::ODBC_execSQL(d, sql, r) == 0 && !r.IsSingleEmptyCell() && r.UpperRow() >= 1) value = r.Str(1, 1);
  design::ODBC_rollback();
  design::ODBC_disconnect(record);
  return platform::Trim(value);
}

TEST(NewDatasetName, LettersDigitsAndUnderscoreUpToEight) {
  const std::pair<const char*, bool> cases[] = {
      {"PROJX", true},     {"ab_12", true},    {" ROD ", true},   {"A2345678", true}, {"", false},
      {"A23456789", false}, {"1ABC", false},   {"_ABC", false},   {"A.B", false},     {"A\\B", false},
      {"A]B", false},       {"A=B", false},    {"A B", false},    {"..", false},      {"\xc4" "BC", false}};
  for (const auto& [name, valid] : cases) EXPECT_EQ(ValidDatasetName(name), valid) << name;
}

class NewDataset : public ::testing::Test {
 protected:
  void SetUp() override {
    DemoDatasetResult r = CreateDemoDataset(Templates(), root.path(), Load);
    ASSERT_TRUE(r.ok) << r.message;
    settings = r.settings_file;
    before = platform::ReadFileBytes(settings).value_or("");
  }
  NewDatasetResult Create(const std::string& name, const StructureLoader& load = Load) {
    return CreateDataset(settings, name, "admin", "", load);
  }
  platform::testing::OdbcTestEnv odbc;
  platform::testing::ScopedWindowsDir windir;
  platform::testing::TempDir root;
  fs::path settings;
  std::string before;
};

// The block goes before "[...Datasets", after KIVROD's; the paths lie in
// the dataset's own folder; the design database holds the rows that
// NEW_DSET.IMP gives a new dataset.
TEST_F(NewDataset, IsRegisteredWithItsFoldersAndDesignDatabase) {
  const NewDatasetResult r = Create("projx");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.name, "PROJX");
  const std::string base = platform::ToWindowsPath(fs::absolute(root.path()).lexically_normal());
  std::string base_text = base;
  while (!base_text.empty() && base_text.back() == '\\') base_text.pop_back();
  const std::string at = base_text + "\\PROJX";
  const std::vector<std::string> block = {"[PROJX...]",
                                          "PROJXDataSourceName=" + at + "\\DBASE\\PROJX.MDB",
                                          "PROJXProjectTemplate=" + at + "\\TEMPLATE",
                                          "PROJXProjectDirectory=" + at + "\\PROJ",
                                          "PROJXModulesDirectory=" + at + "\\MODULES",
                                          "PROJXProjectExeDirectory=" + at + "\\EXE",
                                          "PROJXServerDirectory=" + at + "\\SERVER",
                                          "PROJXEnableTp=N",
                                          "PROJXPROJ1=",
                                          "PROJXPROJ2=",
                                          "PROJXPROJ3=",
                                          "PROJXPROJ4=",
                                          "PROJXPROJ5=",
                                          "[...PROJX]"};
  EXPECT_EQ(r.block, block);
  const std::string after = platform::ReadFileBytes(settings).value_or("");
  std::vector<std::string> expected = platform::SplitLines(before);
  const auto datasets = std::find(expected.begin(), expected.end(), "[...Datasets]");
  ASSERT_NE(datasets, expected.end());
  expected.insert(datasets, block.begin(), block.end());
  EXPECT_EQ(after, platform::JoinCrlf(expected));
  for (const char* folder : {"DBASE", "TEMPLATE", "PROJ", "MODULES", "EXE", "SERVER"})
    EXPECT_TRUE(fs::is_directory(root.path() / "PROJX" / folder)) << folder;
  EXPECT_EQ(r.design_database, platform::FromWindowsPath(at + "\\DBASE\\PROJX.MDB"));
  EXPECT_EQ(Value(r.design_database, "SELECT base_language FROM qvd_system_lang"), "ENG");
  EXPECT_EQ(Value(r.design_database, "SELECT op_username FROM qvd_system_operator"), "ADMIN");
  // A new dataset has no dictionary of its own.
  EXPECT_EQ(Value(r.design_database, "SELECT COUNT(*) FROM qvd_libdef_relations"), "0");
}

// Refusals change nothing: an invalid name, a registered name (in any
// case), a folder that is already there, a failed load (its folder removed
// again), settings without the dataset list or the information directory.
TEST_F(NewDataset, RefusalsLeaveEverythingAsItWas) {
  fs::create_directories(root.path() / "TAKEN" / "PROJ");
  const StructureLoader failing = [](const fs::path&, const fs::path&, const std::string&, const std::string&) {
    return std::string("Loading failed");
  };
  const struct {
    const char* name;
    bool fail_load;
    const char* message;
  } cases[] = {
      {"../X", false, "A dataset name is 1 to 8 letters, digits or '_', beginning with a letter."},
      {"kivrod", false, "Dataset 'KIVROD' already exists."},
      {"TAKEN", false, "The folder "},
      {"NEWONE", true, "Loading failed"},
  };
  for (const auto& c : cases) {
    const NewDatasetResult r = c.fail_load ? Create(c.name, failing) : Create(c.name);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << c.name << ": " << r.message;
    EXPECT_EQ(platform::ReadFileBytes(settings).value_or(""), before) << c.name;
  }
  EXPECT_FALSE(fs::exists(root.path() / "NEWONE"));
  EXPECT_TRUE(fs::is_directory(root.path() / "TAKEN" / "PROJ"));

  for (const char* line : {"[...Datasets]", "DefaultDatasetInfo="}) {
    std::vector<std::string> lines = platform::SplitLines(before);
    std::erase_if(lines, [line](const std::string& l) { return l.rfind(line, 0) == 0; });
    const std::string changed = platform::JoinCrlf(lines);
    ASSERT_TRUE(platform::WriteFileAtomically(settings, changed));
    const NewDatasetResult r = Create("OTHER");
    EXPECT_FALSE(r.ok) << line;
    EXPECT_NE(r.message.find(std::string(line).substr(0, 12)), std::string::npos) << r.message;
    EXPECT_EQ(platform::ReadFileBytes(settings).value_or(""), changed);
    EXPECT_FALSE(fs::exists(root.path() / "OTHER"));
  }
}

// Eight New Dataset runs at once, each in a process of its own: every
// dataset is registered, each has its folder, and a run whose
// registration failed leaves none.
TEST_F(NewDataset, RunsAtOnceAllRegisterTheirDatasets) {
  constexpr int kRuns = 8;
  const StructureLoader quick = [](const fs::path&, const fs::path& db, const std::string&, const std::string&) {
    return fs::exists(db) ? std::string() : std::string("no database file");
  };
  const int failed = platform::testing::RunInChildProcesses(kRuns, [&](int i) {
    return Create("RUN" + std::to_string(i), quick).ok;
  });
  EXPECT_EQ(failed, 0);
  const std::string text = platform::ReadFileBytes(settings).value_or("");
  for (int i = 0; i < kRuns; ++i) {
    const std::string name = "RUN" + std::to_string(i);
    EXPECT_NE(text.find("[" + name + "...]\r\n"), std::string::npos) << name;
    EXPECT_TRUE(fs::is_directory(root.path() / name / "DBASE")) << name;
  }
  EXPECT_NE(text.find("[KIVROD...]"), std::string::npos);
}

}  // namespace
}  // namespace utility
