// An ODBC folder of its own with the driver "ODBC Over QBX" registered the
// way the install step registers it, and helpers to read odbc.ini back.
#pragma once

#include <odbcinst.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/profile/profile.h"
#include "platform/testing/testing.h"
#include "setup/driver_install.h"

namespace setup::kelstrup::fixture {

// "k=v\0k=v\0\0" from the pairs.
inline std::string Attributes(std::initializer_list<std::string> pairs) {
  std::string out;
  for (const auto& p : pairs) out += p + '\0';
  out += '\0';
  return out;
}

inline std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// unixODBC keeps the folder of its files and what it has read of them for
// the life of the process: the tests of one program share one folder, and
// each test empties it through unixODBC's own calls.
class KelstrupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"odbc.ini", "odbcinst.ini"}) {
      std::vector<char> names(8192, '\0');
      SQLGetPrivateProfileString(nullptr, nullptr, "", names.data(), static_cast<int>(names.size()) - 1, file);
      std::vector<std::string> sections;
      for (const char* n = names.data(); *n; n += std::strlen(n) + 1) sections.emplace_back(n);
      for (const auto& section : sections)
        if (std::string(file) == "odbc.ini" || section == "ODBC Over QBX")
          SQLWritePrivateProfileString(section.c_str(), nullptr, nullptr, file);
    }
    ASSERT_TRUE(RegisterDriver(KELSTRUP_LIBRARY));
  }
  // Stores a key of the driver's section as another program would.
  static void SetDriverKey(const char* key, const char* value) {
    ASSERT_TRUE(SQLWritePrivateProfileString("ODBC Over QBX", key, value, "odbcinst.ini"));
  }

  std::string OdbcIni() const { return env_.odbc_ini().string(); }
  std::string OdbcInstIni() const { return env_.odbcinst_ini().string(); }
  std::optional<std::string> Key(const std::string& dsn, const std::string& key) const {
    return platform::profile::ReadProfileString(OdbcIni(), dsn, key);
  }
  std::vector<std::string> Keys(const std::string& dsn) const {
    return platform::profile::ProfileKeyNames(OdbcIni(), dsn);
  }
  std::optional<std::string> DriverKey(const std::string& key) const {
    return platform::profile::ReadProfileString(OdbcInstIni(), "ODBC Over QBX", key);
  }
  // The installer's entry point, as the ODBC administrator calls it.
  static bool Config(void* window, int request, const std::string& attributes) {
    return SQLConfigDataSource(static_cast<HWND>(window), static_cast<WORD>(request), "ODBC Over QBX",
                               attributes.c_str());
  }

  static platform::testing::OdbcTestEnv& Env() {
    static platform::testing::OdbcTestEnv env;
    return env;
  }
  platform::testing::OdbcTestEnv& env_ = Env();
};

}  // namespace setup::kelstrup::fixture
