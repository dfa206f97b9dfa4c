// The build client's settings in the per-user registry key
// "Software\Tarvent Corporation\BVT Client": the sections Settings,
// BuildSettings and GeneratorSettings, and the Security value that holds
// the protection flag and the application password's check value (a
// salted one-way digest; the password itself is never stored).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/build/command.h"

namespace voltane {

inline constexpr const char* kSettingsRoot = "Software\\Tarvent Corporation\\BVT Client";
inline constexpr const char* kOldSettingsRoot = "Software\\Tarventcorp\\BVT Client";

// Preferences bits.
inline constexpr unsigned kPrefToolbar = 1, kPrefStatusBar = 2, kPrefSaveOnExit = 4, kPrefReusePasswords = 8;
// Confirmations bits.
inline constexpr unsigned kConfirmExit = 1, kConfirmFetch = 2, kConfirmGenerate = 4, kConfirmOpen = 8,
                          kConfirmSaveSettings = 16, kConfirmStartBuild = 64, kConfirmStopBuild = 128,
                          kConfirmEndSession = 256;

// Stored as it stands in memory: 20 bytes.
struct WindowPlacement {
  std::int32_t showState = 0;  // 1 normal, 2 maximised, 3 minimised, 4 minimised restoring to maximised
  std::int32_t rect[4] = {0, 0, 0, 0};
};
static_assert(sizeof(WindowPlacement) == 20);

// The main frame's bar state, kept under the program's profile name
// ("BVT Client-Bar0" and on, one key a bar, beside "BVT Client-Summary").
struct BarState {
  bool toolbar = true, status_bar = true;
  // The toolbar's edge (1 top, 2 bottom, 3 left, 4 right; the last one it
  // had while it floats), whether it floats, and its floating window's
  // upper-left corner in the frame's client area and width, in pixels
  // (width 0: one row of every button).
  int toolbar_edge = 1;
  bool toolbar_floating = false;
  int float_x = 0, float_y = 0, float_width = 0;
};

struct AppSettings {
  bool protection = false;
  std::string passwordCheck;  // empty: no application password
  std::string AliasPath, StartupAlias, WorkingDirectory;
  unsigned Preferences = 7;
  unsigned Confirmations = 384;
  WindowPlacement placement;
  int MessageWndSize = 40;
  int ReadOnlyDefault = 1;
  BuildSettings build;
  GeneratorSettings generator;
};

// Which section could not be opened while loading; empty when all could.
// The caller shows "Unable to read ... from registry" and ends.
std::string LoadRegistrySettings(AppSettings* s);

void WriteStringValue(const char* section, const char* name, const std::string& value);
void WriteNumberValue(const char* section, const char* name, unsigned value);
void SaveBuildSettings(const BuildSettings& b);
void SaveGeneratorSettings(const GeneratorSettings& g);
void SaveSecurity(const AppSettings& s);
void SavePreferences(const AppSettings& s);
void SaveWindowPlacement(const WindowPlacement& p);
void SaveBarState(const BarState& bars);
// The bar state saved last; false (and `bars` untouched) when none was.
bool LoadBarState(BarState* bars);

// The recent-file list of the program's profile ("Recent File List",
// "File1" to "File5", the latest first).
inline constexpr std::size_t kRecentFiles = 5;
std::vector<std::string> LoadRecentFileList();
void SaveRecentFileList(const std::vector<std::string>& files);

// Deletes a key with all its sub-keys; 1010 (bad key) for an empty name.
long DeleteKeyTree(const std::string& subKey);

// The check value of a password (empty for an empty password) and the
// test of a typed text against one.
std::string MakeCheckValue(const std::string& password);
bool MatchesCheckValue(const std::string& typed, const std::string& check);
// Reads a Security value of either form into the flag and check value.
// True when the value was in the earlier reversible form (and was turned
// into a check value).
bool ParseSecurity(const std::string& value, bool* protection, std::string* check);

// HOMEDRIVE + HOMEPATH, or the fallback; 1 when HOMEDRIVE exists.
int GetHomeDirectory(std::string* out, const std::string& fallback);

}  // namespace voltane
