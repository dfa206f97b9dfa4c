#include "tools/build/settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/registry/registry.h"
#include "tools/codelib/protocol/netio.h"
#include "tools/codelib/settings.h"

namespace voltane {

namespace reg = platform::registry;

namespace {

std::string Section(const char* name) { return std::string(kSettingsRoot) + "\\" + name; }

bool OpenSection(const char* name) {
  reg::HKEY key = nullptr;
  if (reg::RegCreateKey(reg::HKEY_CURRENT_USER, Section(name).c_str(), &key) != 0) return false;
  reg::RegCloseKey(key);
  return true;
}

// Text values: a missing one or one of another type keeps the target
// unless a default is given.
void ReadStringValue(const char* section, const char* name, std::string* target, const char* def = nullptr) {
  auto v = reg::ReadValue(reg::HKEY_CURRENT_USER, Section(section), name);
  if (v && v->type == reg::REG_SZ) {
    std::string text = v->data;
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    *target = text;
  } else if (def != nullptr) {
    *target = def;
  }
}

void ReadNumberValue(const char* section, const char* name, unsigned* target, unsigned def) {
  auto v = reg::ReadValue(reg::HKEY_CURRENT_USER, Section(section), name);
  if (v && v->type == reg::REG_DWORD && v->data.size() == 4) {
    std::uint32_t n = 0;
    std::memcpy(&n, v->data.data(), 4);
    *target = n;
  } else {
    *target = def;
  }
}

void ReadNumberValue(const char* section, const char* name, int* target, int def) {
  unsigned n = 0;
  ReadNumberValue(section, name, &n, static_cast<unsigned>(def));
  *target = static_cast<int>(n);
}

// Up to `length` bytes into `target`; a missing value, one longer than the
// target or one that is not binary fills the whole target with `fill`.
void ReadBinaryValue(const char* section, const char* name, void* target, std::size_t length, unsigned char fill) {
  auto v = reg::ReadValue(reg::HKEY_CURRENT_USER, Section(section), name);
  if (v && v->type == reg::REG_BINARY && v->data.size() <= length) {
    std::memcpy(target, v->data.data(), v->data.size());
  } else {
    std::memset(target, fill, length);
  }
}

void WriteBinaryValue(const char* section, const char* name, const std::string& bytes) {
  reg::WriteBinary(reg::HKEY_CURRENT_USER, Section(section), name, bytes);
}

}  // namespace

void WriteStringValue(const char* section, const char* name, const std::string& value) {
  reg::WriteString(reg::HKEY_CURRENT_USER, Section(section), name, value);
}

void WriteNumberValue(const char* section, const char* name, unsigned value) {
  reg::WriteDword(reg::HKEY_CURRENT_USER, Section(section), name, value);
}

std::string MakeCheckValue(const std::string& password) {
  return password.empty() ? std::string() : codelib::MakePasswordCheck(password);
}

bool MatchesCheckValue(const std::string& typed, const std::string& check) {
  return !check.empty() && codelib::MatchesPassword(typed, check) == 1;
}

bool ParseSecurity(const std::string& value, bool* protection, std::string* check) {
  *protection = false;
  check->clear();
  if (value.empty()) return false;
  const std::string rest = value.substr(1);
  if (rest.empty() || codelib::IsPasswordCheck(rest)) {
    *protection = value[0] == 'T';
    *check = rest;
    return false;
  }
  // The earlier reversible form: every byte raised by one constant.
  std::string plain = value;
  codelib::decodePassword(plain);
  *protection = plain[0] == 'T';
  std::string password = plain.substr(1);
  *check = MakeCheckValue(password);
  codelib::WipeMemory(password.data(), password.size());
  codelib::WipeMemory(plain.data(), plain.size());
  return true;
}

std::string LoadRegistrySettings(AppSettings* s) {
  if (!OpenSection("Settings")) return "Unable to read from registry";
  s->protection = false;
  s->passwordCheck.clear();
  s->Preferences = 7;
  s->Confirmations = 384;
  std::string security;
  if (auto v = reg::ReadValue(reg::HKEY_CURRENT_USER, Section("Settings"), "Security");
      v && v->type == reg::REG_SZ) {
    security = v->data;
    if (auto nul = security.find('\0'); nul != std::string::npos) security.resize(nul);
    // A password kept in the earlier reversible form is replaced by its
    // check value at once, not left readable until the next save.
    if (ParseSecurity(security, &s->protection, &s->passwordCheck)) SaveSecurity(*s);
    codelib::WipeMemory(security.data(), security.size());
    codelib::WipeMemory(v->data.data(), v->data.size());
  }
  ReadStringValue("Settings", "AliasPath", &s->AliasPath, "");
  ReadStringValue("Settings", "StartupAlias", &s->StartupAlias, "");
  ReadStringValue("Settings", "WorkingDirectory", &s->WorkingDirectory);
  ReadNumberValue("Settings", "Preferences", &s->Preferences, 7);
  ReadNumberValue("Settings", "Confirmations", &s->Confirmations, 384);
  s->placement = WindowPlacement{};
  ReadBinaryValue("Settings", "WindowPlacement", &s->placement, sizeof(WindowPlacement), 0);
  ReadNumberValue("Settings", "MessageWndSize", &s->MessageWndSize, 40);
  ReadNumberValue("Settings", "ReadOnlyDefault", &s->ReadOnlyDefault, 1);

  if (!OpenSection("BuildSettings")) return "Unable to read BuildSettings from registry";
  BuildSettings& b = s->build;
  ReadNumberValue("BuildSettings", "BuildFlags", &b.BuildFlags, 0);
  ReadStringValue("BuildSettings", "BuildDescFile", &b.BuildDescFile, "");
  ReadStringValue("BuildSettings", "BuildTarget", &b.BuildTarget, "");
  ReadStringValue("BuildSettings", "BuildInitFile", &b.BuildInitFile, "");
  ReadStringValue("BuildSettings", "BuildDirectory", &b.BuildDirectory, "");
  ReadStringValue("BuildSettings", "BuildLogFile", &b.BuildLogFile, "");
  ReadNumberValue("BuildSettings", "InputFlags", &b.InputFlags, 6);
  ReadStringValue("BuildSettings", "ChangedSource", &b.ChangedSource);
  ReadStringValue("BuildSettings", "MacroFile", &b.MacroFile);
  ReadStringValue("BuildSettings", "RulesFile", &b.RulesFile);
  ReadStringValue("BuildSettings", "KRLClass", &b.KRLClass);
  ReadNumberValue("BuildSettings", "OutputFlags", &b.OutputFlags, 2);
  ReadStringValue("BuildSettings", "ListFile", &b.ListFile);
  ReadNumberValue("BuildSettings", "ControlFlags", &b.ControlFlags, 2);
  ReadNumberValue("BuildSettings", "SeverityLevel", &b.SeverityLevel, 0);

  if (!OpenSection("GeneratorSettings")) return "Unable to read GenerateSettings from registry";
  GeneratorSettings& g = s->generator;
  ReadNumberValue("GeneratorSettings", "GeneratorFlags", &g.GeneratorFlags, 0);
  ReadStringValue("GeneratorSettings", "DescFile", &g.DescFile, "");
  ReadStringValue("GeneratorSettings", "Sources", &g.Sources, "");
  ReadStringValue("GeneratorSettings", "CompilerSwitches", &g.CompilerSwitches, "");
  ReadStringValue("GeneratorSettings", "LinkerSwitches", &g.LinkerSwitches, "");
  ReadStringValue("GeneratorSettings", "Target", &g.Target, "");
  ReadStringValue("GeneratorSettings", "ObjectLibrary", &g.ObjectLibrary);
  ReadStringValue("GeneratorSettings", "LinkLibraries", &g.LinkLibraries);
  ReadStringValue("GeneratorSettings", "OptionsFiles", &g.OptionsFiles);
  ReadStringValue("GeneratorSettings", "QDXLibrary", &g.QDXLibrary);
  return {};
}

void SaveBuildSettings(const BuildSettings& b) {
  if (!OpenSection("BuildSettings")) std::abort();
  WriteNumberValue("BuildSettings", "BuildFlags", b.BuildFlags);
  WriteStringValue("BuildSettings", "BuildDescFile", b.BuildDescFile);
  WriteStringValue("BuildSettings", "BuildTarget", b.BuildTarget);
  WriteStringValue("BuildSettings", "BuildInitFile", b.BuildInitFile);
  WriteStringValue("BuildSettings", "BuildDirectory", b.BuildDirectory);
  WriteStringValue("BuildSettings", "BuildLogFile", b.BuildLogFile);
  WriteNumberValue("BuildSettings", "InputFlags", b.InputFlags);
  WriteStringValue("BuildSettings", "ChangedSource", b.ChangedSource);
  WriteStringValue("BuildSettings", "MacroFile", b.MacroFile);
  WriteStringValue("BuildSettings", "RulesFile", b.RulesFile);
  WriteStringValue("BuildSettings", "KRLClass", b.KRLClass);
  WriteNumberValue("BuildSettings", "OutputFlags", b.OutputFlags);
  WriteStringValue("BuildSettings", "ListFile", b.ListFile);
  WriteNumberValue("BuildSettings", "ControlFlags", b.ControlFlags);
  WriteNumberValue("BuildSettings", "SeverityLevel", static_cast<unsigned>(b.SeverityLevel));
}

void SaveGeneratorSettings(const GeneratorSettings& g) {
  if (!OpenSection("GeneratorSettings")) std::abort();
  WriteNumberValue("GeneratorSettings", "GeneratorFlags", g.GeneratorFlags);
  WriteStringValue("GeneratorSettings", "DescFile", g.DescFile);
  WriteStringValue("GeneratorSettings", "Sources", g.Sources);
  WriteStringValue("GeneratorSettings", "CompilerSwitches", g.CompilerSwitches);
  WriteStringValue("GeneratorSettings", "LinkerSwitches", g.LinkerSwitches);
  WriteStringValue("GeneratorSettings", "Target", g.Target);
  WriteStringValue("GeneratorSettings", "ObjectLibrary", g.ObjectLibrary);
  WriteStringValue("GeneratorSettings", "LinkLibraries", g.LinkLibraries);
  WriteStringValue("GeneratorSettings", "OptionsFiles", g.OptionsFiles);
  WriteStringValue("GeneratorSettings", "QDXLibrary", g.QDXLibrary);
}

void SaveSecurity(const AppSettings& s) {
  WriteStringValue("Settings", "Security", (s.protection ? "T" : "F") + s.passwordCheck);
}

void SavePreferences(const AppSettings& s) { WriteNumberValue("Settings", "Preferences", s.Preferences); }

void SaveWindowPlacement(const WindowPlacement& p) {
  WriteBinaryValue("Settings", "WindowPlacement", std::string(reinterpret_cast<const char*>(&p), sizeof p));
}

namespace {
// The bars by their window ids, as the frame's bar state names them.
constexpr unsigned kToolbarId = 59392, kStatusBarId = 59393;
constexpr const char* kProfileName = "BVT Client";
std::string BarKey(int i) { return Section((std::string(kProfileName) + "-Bar" + std::to_string(i)).c_str()); }
}  // namespace

void SaveBarState(const BarState& bars) {
  const std::pair<unsigned, bool> saved[] = {{kToolbarId, bars.toolbar}, {kStatusBarId, bars.status_bar}};
  for (int i = 0; i < 2; ++i) {
    reg::WriteDword(reg::HKEY_CURRENT_USER, BarKey(i), "BarID", saved[i].first);
    reg::WriteDword(reg::HKEY_CURRENT_USER, BarKey(i), "Visible", saved[i].second ? 1 : 0);
  }
  // Where the toolbar stands: docked at an edge or floating, and the
  // floating window's place (which may be left of or above the frame) and
  // width.
  const std::string bar = BarKey(0);
  reg::WriteDword(reg::HKEY_CURRENT_USER, bar, "Docking", static_cast<unsigned>(bars.toolbar_edge));
  reg::WriteDword(reg::HKEY_CURRENT_USER, bar, "Floating", bars.toolbar_floating ? 1 : 0);
  reg::WriteDword(reg::HKEY_CURRENT_USER, bar, "XPos", static_cast<std::uint32_t>(bars.float_x));
  reg::WriteDword(reg::HKEY_CURRENT_USER, bar, "YPos", static_cast<std::uint32_t>(bars.float_y));
  reg::WriteDword(reg::HKEY_CURRENT_USER, bar, "MRUWidth", static_cast<std::uint32_t>(bars.float_width));
  reg::WriteDword(reg::HKEY_CURRENT_USER, Section((std::string(kProfileName) + "-Summary").c_str()), "Bars", 2);
}

bool LoadBarState(BarState* bars) {
  const auto count = reg::ReadDword(reg::HKEY_CURRENT_USER, Section((std::string(kProfileName) + "-Summary").c_str()), "Bars");
  if (!count) return false;
  // At most the bars this frame has; a bar not named keeps its state.
  for (int i = 0; i < static_cast<int>(std::min<unsigned>(*count, 2)); ++i) {
    const auto id = reg::ReadDword(reg::HKEY_CURRENT_USER, BarKey(i), "BarID");
    const auto visible = reg::ReadDword(reg::HKEY_CURRENT_USER, BarKey(i), "Visible");
    if (!id || !visible) continue;
    if (*id == kToolbarId) {
      bars->toolbar = *visible != 0;
      const std::string bar = BarKey(i);
      // An edge out of range, or a place or width too far off to be one a
      // screen shows, keeps what the bar has.
      if (const auto edge = reg::ReadDword(reg::HKEY_CURRENT_USER, bar, "Docking"); edge && *edge >= 1 && *edge <= 4)
        bars->toolbar_edge = static_cast<int>(*edge);
      const auto floating = reg::ReadDword(reg::HKEY_CURRENT_USER, bar, "Floating");
      const auto x = reg::ReadDword(reg::HKEY_CURRENT_USER, bar, "XPos");
      const auto y = reg::ReadDword(reg::HKEY_CURRENT_USER, bar, "YPos");
      const auto width = reg::ReadDword(reg::HKEY_CURRENT_USER, bar, "MRUWidth");
      auto signed_of = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
      constexpr std::int32_t kFar = 100000;
      if (floating && x && y && width && std::abs(signed_of(*x)) < kFar && std::abs(signed_of(*y)) < kFar &&
          signed_of(*width) >= 0 && signed_of(*width) < kFar) {
        bars->toolbar_floating = *floating != 0;
        bars->float_x = signed_of(*x);
        bars->float_y = signed_of(*y);
        bars->float_width = signed_of(*width);
      }
    }
    if (*id == kStatusBarId) bars->status_bar = *visible != 0;
  }
  return true;
}

std::vector<std::string> LoadRecentFileList() {
  std::vector<std::string> files;
  for (std::size_t i = 1; i <= kRecentFiles; ++i) {
    const auto name = reg::ReadString(reg::HKEY_CURRENT_USER, Section("Recent File List"), "File" + std::to_string(i));
    if (name && !name->empty()) files.push_back(*name);
  }
  return files;
}

void SaveRecentFileList(const std::vector<std::string>& files) {
  reg::DeleteTree(reg::HKEY_CURRENT_USER, Section("Recent File List"));
  for (std::size_t i = 0; i < files.size() && i < kRecentFiles; ++i)
    reg::WriteString(reg::HKEY_CURRENT_USER, Section("Recent File List"), "File" + std::to_string(i + 1), files[i]);
}

long DeleteKeyTree(const std::string& subKey) {
  if (subKey.empty()) return 1010;
  if (!reg::KeyExists(reg::HKEY_CURRENT_USER, subKey)) return 0;
  return reg::DeleteTree(reg::HKEY_CURRENT_USER, subKey);
}

int GetHomeDirectory(std::string* out, const std::string& fallback) {
  *out = fallback;
  const char* drive = std::getenv("HOMEDRIVE");
  if (drive == nullptr) return 0;
  // Without HOMEPATH the drive alone is the home directory.
  const char* path = std::getenv("HOMEPATH");
  *out = std::string(drive) + (path != nullptr ? path : "");
  return 1;
}

}  // namespace voltane
