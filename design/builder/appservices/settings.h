// The builder's settings file PRAVIK_31F.INI in the Windows directory, read
// and rewritten one key line at a time through the text-file edit engine
// with the work file PRAVIK_31F.TMP beside it; the dataset registry that the
// utility writes into it; and the small services around the Windows profile
// files (ODBC.INI, WIN.INI), the key state and path wrapping.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace appservices {

inline constexpr const char* kSettingsFileName = "PRAVIK_31F.INI";
inline constexpr const char* kSettingsWorkFileName = "PRAVIK_31F.TMP";

// Full paths of the settings file and its work file (native; an existing
// file is found without regard to case).
std::string SettingsFile();
std::string SettingsWorkFile();

// A global key ("USER=") is the first line that contains its label; its
// value is the rest of that line ("GET_INFO_EOL"). nullopt: no such line or
// no settings file.
std::optional<std::string> GetSetting(const std::string& label);
// Whether some line contains the text ("SEARCH_INFO").
bool SearchSetting(const std::string& text);
// Replaces the rest of the first line holding the label ("REPL_ENDOF_LINE",
// in place); the edit engine's result letter. A missing line is not added.
std::string ReplaceSetting(const std::string& label, const std::string& value);
// Inserts `line` before the first line holding `anchor` ("INSERT_BEFORE").
std::string InsertSettingBefore(const std::string& anchor, const std::string& line);

// ---- the dataset registry -------------------------------------------------
// Dataset names from the end labels "[...NAME]" of the blocks, from the top
// of the file down to the "[...Datasets" line, in upper case. `opened`
// tells whether the settings file could be read.
std::vector<std::string> DatasetNames(bool* opened = nullptr);
// Whether the block's begin label "[" + NAME + "...]" is in the file.
bool DatasetExists(const std::string& name);
// The value of the DatasetKey NAME + key ("DataSourceName="): the first line
// that begins with NAME + key. A key is matched at the start of its line so
// that a dataset named ROD never reads KIVROD's entries; every reader of a
// dataset's keys uses this look-up. The result letter: "Y" found (value
// set), "N" no such line, "I" the settings file cannot be read.
std::string LookUpDatasetKey(const std::string& name, const std::string& key, std::string& value);
std::optional<std::string> GetDatasetKey(const std::string& name, const std::string& key);

// ---- Windows profile files and small window services ----------------------
// The value of `key` in `section` of `file` (at most 254 characters; empty
// when missing). ODBC.INI is the driver manager's: its section "ODBC Data
// Sources" lists the data sources with their drivers' names; WIN.INI and
// other names are files of the Windows directory.
std::string WOLK_ReadIniString(const std::string& section, const std::string& key, const std::string& file);
// Non-zero on success.
int WOLK_WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& file);
// True (-1) while the key is up, False (0) while it is held down.
int WOLK_GetKeyState(long virtual_key);
// The path with a blank behind every backslash that is not its last
// character, so that a narrow panel wraps it there.
std::string WOLK_WrapPath(const std::string& path);
// True when a data source panel names the driver's database name after the
// DBMS: the name holds more than blanks and no path separator (a backslash
// or a slash). A database file's path is no name to show there: the
// panel's data source names the file.
bool ShowsDatabaseName(const std::string& database);

}  // namespace appservices
