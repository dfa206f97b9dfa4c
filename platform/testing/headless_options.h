// The command-line files of a headless program: a script that is no regular
// file, or too large, cannot be read as a missing one cannot; a journal that
// cannot be written is an error told before the run.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace platform::testing {

// A script whose steps cannot be read is refused before the run (exit code
// 2), the faulty line shown on standard error with its control characters
// escaped: ESC, BEL and CSI (as a byte of its own and in UTF-8) do not reach
// the terminal raw.
inline void ExpectScriptSyntaxErrorsEscaped(const std::string& program, const std::string& name) {
  TempDir dir;
  std::filesystem::create_directory(dir / "windows");
  ScopedEnv windir("WINDIR", (dir / "windows").string());
  const std::filesystem::path script = dir / "steps.txt";
  const std::string hostile = "\x1b]0;owned\x07\xc2\x9b" "2J\x9b" "3J";
  for (const std::string& line : {hostile + "step", "key " + hostile, "answer " + hostile, "menu " + hostile}) {
    std::ofstream(script, std::ios::binary | std::ios::trunc) << "# a faulty line\n" << line << "\n";
    const ProgramResult r = RunProgram({program, "--script", script.string()}, dir.path(), dir.path());
    EXPECT_EQ(r.rc, 2) << line << "\n" << r.err;
    EXPECT_EQ(r.err.rfind(name + ": line 2: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\\x1b]0;owned\\x07\\u009b"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find_first_of("\x1b\x07\x9b"), std::string::npos) << r.err;
  }
  // A step that reads well but fails when it runs names its window escaped
  // too.
  std::ofstream(script, std::ios::binary | std::ios::trunc) << "close " << hostile << "\n";
  const ProgramResult r = RunProgram({program, "--script", script.string()}, dir.path(), dir.path());
  EXPECT_EQ(r.rc, 1) << r.err;
  EXPECT_NE(r.err.find(name + ": the script failed: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\\x1b]0;owned\\x07\\u009b"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find_first_of("\x1b\x07\x9b"), std::string::npos) << r.err;
}

// Runs `program` (named `name` in its messages) with each bad script and
// each bad journal.
inline void ExpectBadScriptsAndJournalsRefused(const std::string& program, const std::string& name) {
  TempDir dir;
  std::filesystem::create_directory(dir / "windows");
  ScopedEnv windir("WINDIR", (dir / "windows").string());
  const std::filesystem::path script = dir / "steps.txt", missing = dir / "missing.txt";
  std::ofstream(script) << "# nothing to do\n";
  std::filesystem::create_directory(dir / "folder");
  for (const std::string& bad : {missing.string(), (dir / "folder").string(), std::string("/dev/zero")}) {
    const ProgramResult r = RunProgram({program, "--script", bad}, dir.path(), dir.path());
    EXPECT_EQ(r.rc, 2) << bad << "\n" << r.err;
    EXPECT_NE(r.err.find(name + ": cannot read " + bad + "\n"), std::string::npos) << bad << "\n" << r.err;
  }
  for (const std::string& bad : {(dir / "no-folder" / "journal.txt").string(), (dir / "folder").string()}) {
    const ProgramResult r = RunProgram({program, "--script", script.string(), "--journal", bad}, dir.path(),
                                       dir.path());
    EXPECT_EQ(r.rc, 2) << bad << "\n" << r.err;
    EXPECT_NE(r.err.find(name + ": cannot write " + bad + "\n"), std::string::npos) << bad << "\n" << r.err;
  }
  // A journal in a folder that takes files is written, and nothing is left
  // beside it.
  const std::filesystem::path journal = dir / "journal.txt";
  const ProgramResult ok = RunProgram({program, "--script", script.string(), "--journal", journal.string()},
                                      dir.path(), dir.path());
  EXPECT_TRUE(std::filesystem::is_regular_file(journal)) << ok.err;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".part") << e.path();
}

}  // namespace platform::testing
