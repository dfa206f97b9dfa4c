// Fixture of the shell tests: a Windows directory, a runtime folder and a
// work folder of their own, empty records, and helpers for the echo program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/shell/help.h"
#include "platform/shell/launcher.h"
#include "platform/shell/windows.h"
#include "platform/testing/testing.h"

namespace platform::shell::testing {

// What the echo program wrote.
struct Echo {
  std::string cwd;
  std::string line;
  std::vector<std::string> args;
  std::string standard_input;
};

inline std::optional<Echo> ReadEcho(const std::filesystem::path& file) {
  auto bytes = platform::ReadFileBytes(file);
  if (!bytes) return std::nullopt;
  Echo e;
  size_t start = 0;
  while (start < bytes->size()) {
    size_t end = bytes->find('\n', start);
    if (end == std::string::npos) end = bytes->size();
    std::string line = bytes->substr(start, end - start);
    start = end + 1;
    if (line.rfind("cwd=", 0) == 0) e.cwd = line.substr(4);
    else if (line.rfind("line=", 0) == 0) e.line = line.substr(5);
    else if (line.rfind("arg=", 0) == 0) e.args.push_back(line.substr(4));
    else if (line.rfind("stdin=", 0) == 0) e.standard_input = line.substr(6);
  }
  return e;
}

class ShellTest : public ::testing::Test {
 protected:
  ShellTest()
      : runtime_env_("PRAVIK_RUNTIME_DIR", runtime_.path().string()),
        log_env_("PRAVIK_LAUNCH_LOG", std::nullopt),
        viewer_env_("PRAVIK_HELP_VIEWER", std::nullopt),
        echo_out_env_("PRAVIK_ECHO_OUT", (work_.path() / "echo.out").string()),
        echo_exit_env_("PRAVIK_ECHO_EXIT", std::nullopt) {
    ClearLaunchRecord();
    ClearHelpRecord();
    ClearActivationRecord();
  }

  void WriteShellIni(const std::string& text) {
    std::ofstream(windir_.path() / "SHELL.INI", std::ios::binary) << text;
  }

  std::filesystem::path EchoOut() const { return work_.path() / "echo.out"; }
  static std::string EchoProgram() { return PRAVIK_SHELL_ECHO; }

  // Copies the echo program to `path` (folders made as needed).
  static void InstallEcho(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::copy_file(EchoProgram(), path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  platform::testing::ScopedWindowsDir windir_;
  platform::testing::TempDir runtime_;
  platform::testing::TempDir work_;
  platform::testing::ScopedEnv runtime_env_;
  platform::testing::ScopedEnv log_env_;
  platform::testing::ScopedEnv viewer_env_;
  platform::testing::ScopedEnv echo_out_env_;
  platform::testing::ScopedEnv echo_exit_env_;
};

}  // namespace platform::shell::testing
