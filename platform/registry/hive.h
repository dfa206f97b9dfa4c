// The registry's storage: one text file per hive in the Windows directory.
//
// File layout (LF line ends; the file is the registry's own and is never
// edited by the system's other programs):
//
//   PRAVIK REGISTRY HIVE 1
//   [SOFTWARE\Tarventcorp\QBX\ROOT]
//   <TAB>@<TAB>REG_SZ<TAB>text<TAB>C:\QBX\%00
//   [Software\Tarvent Corporation\BVT Client\Settings]
//   <TAB>Preferences<TAB>REG_DWORD<TAB>dword<TAB>7
//   <TAB>WindowPlacement<TAB>REG_BINARY<TAB>hex<TAB>0100000000000000...
//   END
//
// A key line names the full path of a key below the hive's root ("[]" is the
// root itself); the value lines after it belong to that key. A value line
// holds the value's name ("@" for the default value), its type, the encoding
// of its data (text, dword or hex) and the data. In names and text, "%",
// control characters and DEL are written as %XX; a value named "@" is
// written %40. The END line tells a complete file from a cut one.
//
// Every change runs under an exclusive lock on "<hive file>.lock": the hive
// is read again under the lock, changed in memory and written to a
// temporary file that is renamed over the hive. A file that cannot be
// parsed is reported as damaged and never written over.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

enum class HiveId { kClassesRoot, kCurrentUser, kLocalMachine };

struct RegValue {
  std::string name;  // "" for the default value
  std::uint32_t type = 0;
  std::string data;  // the bytes as stored

  bool operator==(const RegValue&) const = default;
};

struct RegKey {
  std::string name;  // case as created
  std::vector<RegValue> values;  // in the order they were first set
  std::vector<RegKey> subkeys;  // sorted by name without regard to case

  RegKey* FindSubkey(std::string_view n);
  const RegKey* FindSubkey(std::string_view n) const;
  // The subkey of that name, created (in sorted place) when missing.
  RegKey& SubkeyOrAdd(std::string_view n, bool* created = nullptr);
  bool RemoveSubkey(std::string_view n);
  RegValue* FindValue(std::string_view n);
  const RegValue* FindValue(std::string_view n) const;
  bool RemoveValue(std::string_view n);

  // The same names (case included), values and subkeys, in the same order.
  bool operator==(const RegKey&) const = default;
};

// "HKEY_LOCAL_MACHINE" and so on.
const char* HiveName(HiveId hive);

// The hive's file in the Windows directory in force now.
std::filesystem::path HiveFile(HiveId hive);

// The text of a hive, and back. ParseHive answers false with "line N: why"
// in `why` when the text is not a whole, well-formed hive.
std::string SerializeHive(const RegKey& root);
bool ParseHive(std::string_view text, RegKey* root, std::string* why);

// Reads the hive; a missing file is an empty hive. Answers a Win32 error
// code (0, 1009 for a damaged file, 1012 when it cannot be read) and, on
// failure, a sentence for the user in `detail`.
long ReadHive(HiveId hive, RegKey* root, std::string* detail);

// Changes the hive under its lock: reads it again, runs `change`, and writes
// it back when `change` answered 0 and set `changed`. Answers the code of
// `change` or of the storage (1009 damaged, 1012 unreadable, 1013 not
// written, 1016 lock failed).
long ChangeHive(HiveId hive, const std::function<long(RegKey& root, bool& changed)>& change,
                std::string* detail);

}  // namespace platform::registry
