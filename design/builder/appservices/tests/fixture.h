// What the tests of the start-up services share: a Windows directory and
// ODBC files of their own, a settings file written line by line, and a
// SQLite design database.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/testing.h"

namespace appservices::testing {

// Writes the settings file PRAVIK_31F.INI (CR LF) into the Windows directory.
void WriteSettings(const std::vector<std::string>& lines);
std::vector<std::string> SettingsLines();
std::string SettingsBytes();

// Resets the builder's globals to those of a fresh start-up ("ODBC",
// "PRAVIK, Builder", a line feed).
void ResetGlobals();

class BuilderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A SQLite database file with the operator table (operator ADMIN with its
  // queues) and the version 2.1 table, or without the latter.
  std::filesystem::path MakeDesignDatabase(bool with_version_table = true);
  // A dataset tree under the temporary folder, registered as NAME with all
  // its directory keys and the data source; the templates and the help file
  // are there unless told otherwise. Returns the settings lines.
  std::vector<std::string> DatasetSettings(const std::string& name, const std::filesystem::path& database,
                                           bool templates = true, bool help_file = true);
  std::string WinPath(const std::filesystem::path& p) const;

  std::unique_ptr<platform::testing::ScopedWindowsDir> windir;
  // The test program's one ODBC folder (unixODBC keeps the first it reads).
  platform::testing::OdbcTestEnv* odbc = nullptr;
  platform::testing::TempDir tmp;
};

}  // namespace appservices::testing
