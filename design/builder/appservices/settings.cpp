#include "design/builder/appservices/settings.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <filesystem>

#include "design/builder/project_files/edit_text_file.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/windir.h"
#include "platform/forms/app.h"
#include "platform/profile/profile.h"

namespace appservices {

namespace fs = std::filesystem;

namespace {

std::string Edit(const std::string& replace, const std::string& command, const std::string& search,
                 std::string& value) {
  std::string result;
  const std::string in = SettingsFile();
  project_files::WOLK_EditTextFile(replace, in, SettingsWorkFile(), in, "ONE", command, search, "", value, result);
  return result;
}

std::optional<std::vector<std::string>> SettingsLines() {
  auto bytes = platform::ReadFileBytes(SettingsFile());
  if (!bytes) return std::nullopt;
  return platform::SplitLines(*bytes);
}

// The description (driver name) of a data source, from the driver manager.
std::string DataSourceDriver(const std::string& name) {
  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocEnv(&env))) return "";
  std::string found;
  SQLCHAR dsn[SQL_MAX_DSN_LENGTH + 1];
  SQLCHAR desc[256];
  SQLSMALLINT dsn_len = 0, desc_len = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  while (SQL_SUCCEEDED(SQLDataSources(env, direction, dsn, sizeof dsn, &dsn_len, desc, sizeof desc, &desc_len))) {
    direction = SQL_FETCH_NEXT;
    if (platform::EqualsNoCase(reinterpret_cast<char*>(dsn), name)) {
      found = reinterpret_cast<char*>(desc);
      break;
    }
  }
  SQLFreeEnv(env);
  return found;
}

}  // namespace

std::string SettingsFile() {
  return platform::ResolvePathNoCase(platform::WindowsDirectory() / kSettingsFileName).string();
}

std::string SettingsWorkFile() {
  return (fs::path(SettingsFile()).parent_path() / kSettingsWorkFileName).string();
}

std::optional<std::string> GetSetting(const std::string& label) {
  std::string value;
  if (Edit("N", "GET_INFO_EOL", label, value) != "Y") return std::nullopt;
  return value;
}

bool SearchSetting(const std::string& text) {
  std::string value;
  return Edit("N", "SEARCH_INFO", text, value) == "Y";
}

std::string ReplaceSetting(const std::string& label, const std::string& value) {
  std::string v = value;
  return Edit("Y", "REPL_ENDOF_LINE", label, v);
}

std::string InsertSettingBefore(const std::string& anchor, const std::string& line) {
  std::string v = line;
  return Edit("Y", "INSERT_BEFORE", anchor, v);
}

std::vector<std::string> DatasetNames(bool* opened) {
  std::vector<std::string> names;
  auto lines = SettingsLines();
  if (opened) *opened = lines.has_value();
  if (!lines) return names;
  for (const auto& line : *lines) {
    if (line.find("[...Datasets") != std::string::npos) break;
    std::size_t label = line.find("[...");
    std::size_t close = line.find(']');
    if (label == std::string::npos || close == std::string::npos) continue;
    // The text from the fifth character up to the first "]".
    if (close < 4) continue;
    std::string name = platform::ToUpperAscii(line.substr(4, close - 4));
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

bool DatasetExists(const std::string& name) { return SearchSetting("[" + name + "...]"); }

std::string LookUpDatasetKey(const std::string& name, const std::string& key, std::string& value) {
  auto lines = SettingsLines();
  if (!lines) return "I";
  const std::string label = name + key;
  for (const auto& line : *lines)
    if (!name.empty() && line.compare(0, label.size(), label) == 0) {
      value = line.substr(label.size());
      return "Y";
    }
  return "N";
}

std::optional<std::string> GetDatasetKey(const std::string& name, const std::string& key) {
  std::string value;
  if (LookUpDatasetKey(name, key, value) != "Y") return std::nullopt;
  return value;
}

std::string WOLK_ReadIniString(const std::string& section, const std::string& key, const std::string& file) {
  std::string value;
  if (platform::EqualsNoCase(fs::path(file).filename().string(), "ODBC.INI")) {
    if (platform::EqualsNoCase(section, "ODBC Data Sources")) {
      value = DataSourceDriver(key);
    } else {
      char buffer[255] = {0};
      int n = SQLGetPrivateProfileString(section.c_str(), key.c_str(), "", buffer, sizeof buffer, "ODBC.INI");
      if (n > 0) value.assign(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
    }
  } else {
    char buffer[255] = {0};
    auto n = platform::profile::GetPrivateProfileString(section.c_str(), key.c_str(), "", buffer, sizeof buffer,
                                                         file.c_str());
    value.assign(buffer, n);
  }
  if (value.size() > 254) value.resize(254);
  return value;
}

int WOLK_WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& file) {
  if (platform::EqualsNoCase(fs::path(file).filename().string(), "ODBC.INI"))
    return SQLWritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), "ODBC.INI") ? 1 : 0;
  return platform::profile::WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str());
}

int WOLK_GetKeyState(long virtual_key) {
  return platform::forms::GetKeyState(static_cast<int>(virtual_key)) < 0 ? 0 : -1;
}

std::string WOLK_WrapPath(const std::string& path) {
  std::string out = path;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t p = out.find('\\', start);
    if (p == std::string::npos) break;
    if (p + 1 < out.size()) out.insert(p + 1, " ");
    start = p + 1;
  }
  return out;
}

bool ShowsDatabaseName(const std::string& database) {
  return !platform::Trim(database).empty() && database.find_first_of("\\/") == std::string::npos;
}

}  // namespace appservices
