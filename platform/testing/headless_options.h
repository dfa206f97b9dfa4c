// The command-line files of a headless program: a script that is no regular
// file, or too large, cannot be read as a missing one cannot; a journal that
// cannot be written, or that would replace what is no regular file or the
// script itself, is an error told before the run.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/files.h"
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
  // A journal is a regular file or a new one, and never the script: a pipe,
  // a device, a link (to a file that is kept) and the script under its own
  // name or a hard link are refused with the reason, and left as they were.
  const std::filesystem::path fifo = dir / "fifo", device = dir / "null", link = dir / "link.txt",
                              linked = dir / "linked.txt", hard = dir / "hard.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const bool have_device = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  std::ofstream(linked) << "kept\n";
  std::filesystem::create_symlink(linked, link);
  std::filesystem::create_hard_link(script, hard);
  const std::pair<std::filesystem::path, std::string> refused[] = {
      {dir / "no-folder" / "journal.txt", "No such file or directory"},
      {dir / "folder", "it is a folder"},
      {fifo, "it is not a regular file"},
      {device, "it is not a regular file"},
      {link, "it is a link"},
      {script, "it is the script"},
      {hard, "it is the script"},
  };
  for (const auto& [bad, why] : refused) {
    if (bad == device && !have_device) continue;
    struct stat before {};
    const bool existed = ::lstat(bad.c_str(), &before) == 0;
    const ProgramResult r = RunProgram({program, "--script", script.string(), "--journal", bad.string()}, dir.path(),
                                       dir.path());
    EXPECT_EQ(r.rc, 2) << bad << "\n" << r.err;
    EXPECT_NE(r.err.find(name + ": cannot write " + bad.string() + ": " + why + "\n"), std::string::npos)
        << bad << "\n" << r.err;
    struct stat after {};
    if (existed) {
      ASSERT_EQ(::lstat(bad.c_str(), &after), 0) << bad;
      EXPECT_EQ(after.st_ino, before.st_ino) << bad;
      EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << bad;
    }
  }
  for (const auto& kept : {script, linked}) {
    std::string text;
    EXPECT_EQ(ReadRegularFile(kept, 1 << 20, &text), ReadFileStatus::kOk);
    EXPECT_EQ(text, kept == script ? "# nothing to do\n" : "kept\n") << kept;
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".part") << e.path();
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
