#include "design/utility/shell/demo_dataset.h"

#include <gtest/gtest.h>

#include "design/utility/shell/tests/shell_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/testing/testing.h"

namespace utility {
namespace {

namespace fs = std::filesystem;
using testing::Templates;
using platform::testing::ScopedWindowsDir;
using platform::testing::TempDir;

// Stands in for the table-structure loader: writes a marker database and
// remembers what it was given.
struct FakeLoader {
  std::vector<std::pair<fs::path, fs::path>> calls;
  std::string user = "#unset#", password = "#unset#";
  std::string failure;
  StructureLoader Fn() {
    return [this](const fs::path& structure, const fs::path& database, const std::string& u,
                  const std::string& p) {
      calls.emplace_back(structure, database);
      user = u;
      password = p;
      if (!failure.empty()) return failure;
      std::ofstream(database, std::ios::binary) << "loaded from " << structure.string();
      return std::string();
    };
  }
};

std::vector<std::string> Lines(const fs::path& p) {
  return platform::SplitLines(platform::ReadFileBytes(p).value_or(""));
}

TEST(DemoDataset, CreatesSettingsTreeAndDatabase) {
  ScopedWindowsDir windir;
  TempDir root;
  FakeLoader loader;
  DemoDatasetResult r = CreateDemoDataset(Templates(), root.path(), loader.Fn());
  ASSERT_TRUE(r.ok) << r.message;

  // The settings file: global keys, then the dataset's block before the end
  // of the registry, every path in the demo folder and in Windows form.
  EXPECT_EQ(r.settings_file, windir.path() / "PRAVIK_31F.INI");
  auto lines = Lines(r.settings_file);
  auto at = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  ASSERT_LT(at("[KIVROD...]"), at("[...KIVROD]"));
  EXPECT_EQ(at("[...KIVROD]") + 1, at("[...Datasets]"));
  std::string root_text = platform::ToWindowsPath(fs::absolute(root.path()).lexically_normal());
  EXPECT_EQ(SettingValue(lines, "DefaultDatasetInfo="), root_text);
  for (const char* key : {"DataSourceName=", "ProjectTemplate=", "ProjectDirectory=",
                          "ModulesDirectory=", "ProjectExeDirectory=", "ServerDirectory="}) {
    auto value = SettingValue(lines, std::string("KIVROD") + key);
    ASSERT_TRUE(value) << key;
    EXPECT_EQ(value->rfind(root_text + "\\", 0), 0u) << *value;
    size_t line = at("KIVROD" + std::string(key) + *value);
    EXPECT_GT(line, at("[KIVROD...]"));
    EXPECT_LT(line, at("[...KIVROD]"));
  }
  for (const auto& line : lines) EXPECT_EQ(line.find("{ROOT}"), std::string::npos) << line;
  // The demo login is a pair of settings: user admin, empty password.
  EXPECT_EQ(SettingValue(lines, "DemoUserName="), "admin");
  EXPECT_EQ(SettingValue(lines, "DemoPassword="), "");

  for (const auto& dir : r.directories) EXPECT_TRUE(fs::is_directory(dir)) << dir;
  EXPECT_TRUE(fs::is_directory(root.path() / "KIVROD" / "DBASE"));
  EXPECT_EQ(platform::ReadFileBytes(root.path() / "DSETINFO" / "KIVROD.IMP"),
            platform::ReadFileBytes(Templates() / "DSETINFO" / "KIVROD.IMP"));

  ASSERT_EQ(loader.calls.size(), 1u);
  EXPECT_EQ(loader.user, "admin");
  EXPECT_EQ(loader.password, "");
  EXPECT_EQ(loader.calls[0].first, root.path() / "DSETINFO" / "KIVROD");
  EXPECT_EQ(r.design_database, root.path() / "KIVROD" / "DBASE" / "KIVROD.MDB");
  EXPECT_EQ(platform::ReadFileBytes(r.design_database),
            platform::ReadFileBytes(root.path() / "KIVROD" / "DBASE" / "NEWORIG.MDB"));
}

TEST(DemoDataset, SecondRunResetsToTheSameState) {
  ScopedWindowsDir windir;
  TempDir root;
  FakeLoader loader;
  ASSERT_TRUE(CreateDemoDataset(Templates(), root.path(), loader.Fn()).ok);
  auto settings = platform::ReadFileBytes(windir.path() / "PRAVIK_31F.INI");
  std::ofstream(root.path() / "KIVROD" / "MODULES" / "CUSTMAS.FRM") << "generated";
  std::ofstream(root.path() / "KIVROD" / "DBASE" / "KIVROD.MDB") << "changed";
  std::ofstream(windir.path() / "PRAVIK_31F.INI", std::ios::app) << "ShowKIVRODOptionForm=0\r\n";

  DemoDatasetResult r = CreateDemoDataset(Templates(), root.path(), loader.Fn());
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_FALSE(fs::exists(root.path() / "KIVROD" / "MODULES" / "CUSTMAS.FRM"));
  EXPECT_EQ(platform::ReadFileBytes(r.design_database),
            platform::ReadFileBytes(root.path() / "KIVROD" / "DBASE" / "NEWORIG.MDB"));
  EXPECT_EQ(platform::ReadFileBytes(r.design_database).value_or("").rfind("loaded from", 0), 0u);
  EXPECT_EQ(platform::ReadFileBytes(windir.path() / "PRAVIK_31F.INI"), settings);
}

TEST(DemoDataset, FailedLoadWritesNoSettings) {
  ScopedWindowsDir windir;
  TempDir root;
  FakeLoader loader;
  loader.failure = "CREATE TABLE failed";
  DemoDatasetResult r = CreateDemoDataset(Templates(), root.path(), loader.Fn());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "CREATE TABLE failed");
  EXPECT_FALSE(fs::exists(windir.path() / "PRAVIK_31F.INI"));
}

TEST(DemoDataset, SettingsThatLeaveTheDemoFolderAreRefused) {
  ScopedWindowsDir windir;
  TempDir root, templates, elsewhere;
  fs::create_directories(templates.path() / "WINDOWS");
  fs::create_directories(templates.path() / "DSETINFO");
  std::ofstream(elsewhere.path() / "keep.txt") << "keep";
  std::string outside = platform::ToWindowsPath(elsewhere.path());
  std::ofstream(templates.path() / "WINDOWS" / "PRAVIK_31F.INI", std::ios::binary)
      << "DefaultDatasetInfo={ROOT}\r\nWOLKexeDirectory={ROOT}\\BIN\r\n"
      << "VBexeDirectory={ROOT}\\VB\r\n[KIVROD...]\r\n"
      << "KIVRODDataSourceName={ROOT}\\KIVROD\\DBASE\\KIVROD.MDB\r\n"
      << "KIVRODProjectTemplate=" << outside << "\r\n"
      << "KIVRODProjectDirectory={ROOT}\\KIVROD\\PROJ\r\n"
      << "KIVRODModulesDirectory={ROOT}\\KIVROD\\MODULES\r\n"
      << "KIVRODProjectExeDirectory={ROOT}\\KIVROD\\EXE\r\n"
      << "KIVRODServerDirectory={ROOT}\\KIVROD\\SERVER\r\n[...KIVROD]\r\n[...Datasets]\r\n";
  FakeLoader loader;
  DemoDatasetResult r = CreateDemoDataset(templates.path(), root.path(), loader.Fn());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("KIVRODProjectTemplate="), std::string::npos) << r.message;
  EXPECT_TRUE(fs::exists(elsewhere.path() / "keep.txt"));
  EXPECT_TRUE(loader.calls.empty());
}

TEST(DemoDataset, DatabaseDirectoryFollowsTheProjectDirectory) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\DEMO\\PROJ", "C:\\DEMO\\DBASE"},
      {"C:\\DEMO\\KIVROD\\PROJ", "C:\\DEMO\\KIVROD\\DBASE"},
      {"C:\\A\\PROJECTS\\PROJ", "C:\\A\\DBASE"},
      {"C:\\A\\proj", ""},
  };
  for (const auto& [project, db] : cases) EXPECT_EQ(DatabaseDirectory(project), db) << project;
}

}  // namespace
}  // namespace utility
