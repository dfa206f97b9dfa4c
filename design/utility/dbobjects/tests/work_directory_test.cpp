// Where the database-object windows put their files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "design/utility/dbobjects/create_db.h"
#include "design/utility/dbobjects/dialog_support.h"
#include "design/utility/dbobjects/script_form.h"
#include "platform/testing/testing.h"

namespace {

using namespace dbobjects;

class WorkDirectories : public ::testing::Test {
 protected:
  void Settings(const std::string& project_directory) {
    std::ofstream(windir.path() / "PRAVIK_31F.INI", std::ios::binary)
        << "[ONE...]\r\nONEProjectDirectory=" << project_directory << "\r\n[...ONE]\r\n";
  }
  void SetUp() override {
    for (const char* v : {"TEMP", "temp"})
      if (const char* old = std::getenv(v)) saved_.emplace_back(v, old);
    unsetenv("TEMP");
    unsetenv("temp");
  }
  void TearDown() override {
    unsetenv("TEMP");
    unsetenv("temp");
    for (const auto& [k, v] : saved_) setenv(k.c_str(), v.c_str(), 1);
  }
  platform::testing::ScopedWindowsDir windir;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(WorkDirectories, TempThenTheDatasetBaseThenTheWindowsDirectory) {
  Settings("C:\\SETS\\ONE\\proj");
  EXPECT_EQ(CreateDb::ExecutionFile("ONE"), "C:\\SETS\\ONE\\ODBCEXEC.SQL");
  // The script file prefers the dataset's base directory to TEMP.
  setenv("TEMP", "/var/tmp/x", 1);
  EXPECT_EQ(CreateDb::ExecutionFile("ONE"), "/var/tmp/x/ODBCEXEC.SQL");
  EXPECT_EQ(CreSqlScript::DefaultFileName("ONE"), "C:\\SETS\\ONE\\DBSCRIPT");
  unsetenv("TEMP");
  // "\PROJ" at the very start, or no key: the Windows directory.
  Settings("\\PROJ\\ONE");
  EXPECT_EQ(CreateDb::ExecutionFile("ONE"), JoinDir(WindowsDir(), "ODBCEXEC.SQL"));
  EXPECT_EQ(CreateDb::ExecutionFile("TWO"), JoinDir(WindowsDir(), "ODBCEXEC.SQL"));
  setenv("TEMP", "/var/tmp/x", 1);
  EXPECT_EQ(CreSqlScript::DefaultFileName("TWO"), "/var/tmp/x/DBSCRIPT");
}

}  // namespace
