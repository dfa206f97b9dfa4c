#include "platform/shell/locator.h"

#include <cctype>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/windir.h"
#include "platform/base/winpath.h"
#include "platform/profile/profile.h"
#include "platform/shell/cmdline.h"

namespace platform::shell {

namespace fs = std::filesystem;

namespace {

bool IsExecutableFile(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// The last component of a Windows or native path.
std::string_view LastComponent(std::string_view name) {
  size_t pos = name.find_last_of("\\/");
  return pos == std::string_view::npos ? name : name.substr(pos + 1);
}

std::string_view WithoutExtension(std::string_view file) {
  size_t dot = file.rfind('.');
  return (dot == std::string_view::npos || dot == 0) ? file : file.substr(0, dot);
}

std::optional<ProgramCommand> FromCommandText(std::string_view text) {
  std::vector<std::string> parts = SplitArguments(text);
  if (parts.empty()) return std::nullopt;
  auto exe = FindExecutable(parts.front());
  if (!exe) return std::nullopt;
  ProgramCommand cmd;
  cmd.executable = *exe;
  cmd.arguments.assign(parts.begin() + 1, parts.end());
  return cmd;
}

}  // namespace

fs::path ProgramMapFile() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return {};
  return self.parent_path() / "PROGRAMS.INI";
}

fs::path ShellSettingsFile() { return profile::ProfilePath("SHELL.INI"); }

std::optional<std::string> ShellSetting(std::string_view section, std::string_view key) {
  // Quotes stay: a value is a command line, which may quote its parts.
  return profile::ReadProfileText("SHELL.INI", section, key);
}

std::string ProgramOverrideVariable(std::string_view name) {
  std::string var = "PRAVIK_PROGRAM_";
  for (char c : LastComponent(name)) {
    unsigned char u = static_cast<unsigned char>(c);
    var += std::isalnum(u) ? static_cast<char>(std::toupper(u)) : '_';
  }
  return var;
}

std::optional<fs::path> FindExecutable(std::string_view program) {
  if (program.empty()) return std::nullopt;
  if (program.find('/') != std::string_view::npos) {
    fs::path p{std::string(program)};
    if (IsExecutableFile(p)) return p;
    return std::nullopt;
  }
  const char* path_var = std::getenv("PATH");
  std::string path_list = path_var ? path_var : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= path_list.size()) {
    size_t end = path_list.find(':', start);
    if (end == std::string::npos) end = path_list.size();
    // An empty entry of PATH stands for the current folder.
    std::string dir = end > start ? path_list.substr(start, end - start) : std::string(".");
    fs::path candidate = fs::path(dir) / std::string(program);
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<ProgramCommand> LocateProgram(std::string_view name) {
  std::string trimmed = Trim(name);
  if (trimmed.empty()) return std::nullopt;

  if (const char* v = std::getenv(ProgramOverrideVariable(trimmed).c_str()); v != nullptr && *v != '\0')
    return FromCommandText(v);

  std::string_view last = LastComponent(trimmed);
  for (std::string_view key : {std::string_view(trimmed), last, WithoutExtension(last)}) {
    if (key.empty()) continue;
    if (auto value = ShellSetting("Programs", key); value && !value->empty()) return FromCommandText(*value);
  }

  bool is_path = trimmed.find_first_of("\\/") != std::string::npos || IsWindowsStylePath(trimmed);
  if (!is_path) {
    if (auto exe = FindExecutable(trimmed)) return ProgramCommand{*exe, {}};
  } else {
    fs::path native = FromWindowsPath(trimmed);
    if (auto found = FindPathNoCase(native); found && IsExecutableFile(*found)) return ProgramCommand{*found, {}};
    fs::path stem = native.parent_path() / std::string(WithoutExtension(native.filename().string()));
    if (stem != native) {
      if (auto found = FindPathNoCase(stem); found && IsExecutableFile(*found)) return ProgramCommand{*found, {}};
    }
  }

  // The installation's program map: only a regular file is read.
  const fs::path map = ProgramMapFile();
  std::error_code ec;
  if (map.empty() || !fs::is_regular_file(map, ec)) return std::nullopt;
  for (std::string_view key : {std::string_view(trimmed), last, WithoutExtension(last)}) {
    if (key.empty()) continue;
    if (auto value = profile::ReadProfileText(map.string(), "Programs", key); value && !value->empty())
      return FromCommandText(*value);
  }
  return std::nullopt;
}

}  // namespace platform::shell
