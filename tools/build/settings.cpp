#include "tools/build/settings.h"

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
  if (auto v = reg::ReadValue(reg::HKEY_CURRENT_USER, Section("Settings"), "WindowPlacement");
      v && v->type == reg::REG_BINARY && v->data.size() <= sizeof(WindowPlacement)) {
    std::memcpy(&s->placement, v->data.data(), v->data.size());
  }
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
