// Settings files of the Windows kind ("WIN.INI"): [section] lines followed
// by key=value lines. Sections and keys are found without regard to case;
// a file name without a folder is the Windows directory's file, found
// without regard to the case of its name. Reads take any line ends; writes
// keep every other line (comments included), end lines with CR LF and
// replace the file in one step under a lock beside it.
//
// ODBC.INI is unixODBC's own file and is reached through its calls, not
// these.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::profile {

// The value of `key` in `section`; `default_value` when the file, section
// or key is missing (null counts as "", trailing blanks are dropped). With
// `key` null: the key names of the section; with `section` null: the
// section names; each name ends with a NUL and the list with one more. At
// most size - 1 characters and the NUL are copied (a cut list ends with two
// NULs); the answer is the number of characters copied without the last
// NUL (size - 2 for a cut list).
std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* default_value, char* out,
                                      std::uint32_t size, const char* file_name);

// The value as a number (leading digits, with an optional sign; 0 when
// there are none); `default_value` when the key is missing.
unsigned GetPrivateProfileInt(const char* section, const char* key, int default_value, const char* file_name);

// Sets key=value in the section, adding the section (at the end) or the key
// (after the section's last line) when missing. `value` null deletes the
// key; `key` null deletes the section with all its lines. Non-zero on
// success. A section, key or value with a line break, a key with "=" or a
// section with "]" is refused (0), since it would change other lines.
int WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file_name);

// The same on WIN.INI.
std::uint32_t GetProfileString(const char* section, const char* key, const char* default_value, char* out,
                               std::uint32_t size);
unsigned GetProfileInt(const char* section, const char* key, int default_value);
int WriteProfileString(const char* section, const char* key, const char* value);

// --- The same for C++ callers ----------------------------------------------

// Where a profile file name points: a name without a folder lies in the
// Windows directory; Windows-style paths are turned native; an existing
// file is found without regard to case.
std::filesystem::path ProfilePath(std::string_view file_name);

// The value, quotes around it removed; nullopt when missing. Section and
// key names are compared without the blanks around them, in the file and
// in the call alike.
std::optional<std::string> ReadProfileString(std::string_view file_name, std::string_view section,
                                             std::string_view key);
// The value as the file has it (blanks around it removed, quotes kept), for
// values that are command lines with quoted parts of their own.
std::optional<std::string> ReadProfileText(std::string_view file_name, std::string_view section,
                                           std::string_view key);
std::vector<std::string> ProfileSectionNames(std::string_view file_name);
std::vector<std::string> ProfileKeyNames(std::string_view file_name, std::string_view section);

// Writes key=value; nullopt as value deletes the key. Section and key names
// are written without the blanks around them.
bool WriteProfileValue(std::string_view file_name, std::string_view section, std::string_view key,
                       std::optional<std::string_view> value);
bool DeleteProfileSection(std::string_view file_name, std::string_view section);

}  // namespace platform::profile
