// The code library client's settings files, kept in the directory that was
// current when the program started: krlclint.cfg (bars, options,
// confirmations, the password lock's check value, the start-up library, the
// window and the local directory) and aliases.cfg (the known libraries), and
// the check value that stands for the application password.
#pragma once

#include <optional>
#include <string>

#include "tools/codelib/protocol/items.h"

namespace codelib {

inline constexpr unsigned kDefaultConfirmations = 748;  // 0x2EC
inline constexpr unsigned kConfirmExit = 1u << 9;
inline constexpr const char* kSettingsEnd = "[EOF KRL Client.CFG]";
inline constexpr const char* kAliasesEnd = "[EOF ALIASES.CFG]";

// What krlclint.cfg holds.
struct ClientSettings {
  bool showToolbar = true;
  bool showStatusBar = true;
  bool saveOnExit = true;
  bool passwordEnabled = false;
  unsigned confirmations = kDefaultConfirmations;
  std::optional<std::string> password;  // the check value, never the password
  std::optional<std::string> startupAlias;
  int window[4] = {0, 0, 0, 0};         // left, top, width, height
  int windowState = 0;                  // 0 normal, 1 minimized, 2 maximized
  int drive = 3;
  std::string directory;
};

enum class FileRead { kOk, kMissing, kCorrupt };

// Writes the file anew; false when it cannot be written.
bool WriteSettingsFile(const std::string& path, const ClientSettings& s);
// Reads the file into `s`. kCorrupt when a line is missing or malformed or
// the end marker is not where it belongs; `s` is then partly filled.
FileRead ReadSettingsFile(const std::string& path, ClientSettings* s);
// The same on the file's bytes.
FileRead ParseSettings(const std::string& bytes, ClientSettings* s);

// Aliases: a CItemList of kind 6 (AliasEntry: network 0 VNXnet, 1 TCP/IP;
// in the file 1 VNXnet, 2 TCP/IP).
bool WriteAliasFile(const std::string& path, const CItemList& aliases);
FileRead ReadAliasFile(const std::string& path, CItemList* aliases);
FileRead ParseAliases(const std::string& bytes, CItemList* aliases);

// The password lock. The check value is a random salt and a one-way digest
// of salt and password in the system's crypt form ("$6$salt$digest");
// an empty text when the digest cannot be made.
std::string MakePasswordCheck(const std::string& password);
// 1 when `typed` gives the digest of `check` with its salt, else 0.
int MatchesPassword(const std::string& typed, const std::string& check);
// Whether a password line holds a check value (else it is a password of
// the earlier reversible form).
bool IsPasswordCheck(const std::string& line);
// Turns a password line of the earlier reversible form back into the
// password, in place (every byte less the form's constant, 0x80).
void decodePassword(std::string& text);
// The reversible form of a password (for reading old files in tests).
std::string EncodeOldPassword(const std::string& password);

}  // namespace codelib
