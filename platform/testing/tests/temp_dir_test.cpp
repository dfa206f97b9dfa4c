// Temporary folders: what a killed test program left behind goes when the
// next program makes its first folder there, and nothing else does.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempDir;

// A process id that no program has any longer: a child that has ended.
pid_t EndedProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

void MakeOld(const fs::path& p) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - 3600;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

TEST(TempDir, TheFirstFolderRemovesOnlyWhatEndedProgramsLeftLongAgo) {
  TempDir base;
  const std::string ended = std::to_string(EndedProcess());
  const std::string mine = std::to_string(::getpid());
  TempDir elsewhere;
  fs::create_directory(elsewhere / "kept");

  struct Case {
    std::string name;
    bool old;
    bool link;
    bool removed;
  };
  const std::vector<Case> cases = {
      {"pravik-test-" + ended + "-1", true, false, true},     // a killed program's folder
      {"pravik-test-" + ended + "-2", false, false, false},   // changed just now
      {"pravik-test-" + mine + "-3", true, false, false},     // this program's own
      {"pravik-test-" + ended + "-4", true, true, false},     // a link, never followed
      {"pravik-test-" + ended + "x-5", true, false, false},   // not a test folder's name
      {"pravik-test--6", true, false, false},
      {"other-" + ended + "-7", true, false, false},
  };
  for (const auto& c : cases) {
    const fs::path p = base / c.name;
    if (c.link) {
      fs::create_directory_symlink(elsewhere.path(), p);
    } else {
      fs::create_directory(p);
      std::ofstream(p / "QBXENVPS") << "left";
      fs::create_directory(p / "sub");
    }
    if (c.old) MakeOld(p);
  }

  {
    ScopedEnv tmpdir("TMPDIR", base.path().string());
    TempDir first;
    EXPECT_EQ(first.path().parent_path(), base.path());
    EXPECT_TRUE(fs::is_directory(first.path()));
  }
  for (const auto& c : cases) {
    std::error_code ec;
    EXPECT_EQ(!fs::exists(fs::symlink_status(base / c.name, ec)), c.removed) << c.name;
  }
  EXPECT_TRUE(fs::is_directory(elsewhere / "kept"));
}

TEST(TempDir, AFolderLeftAfterTheFirstIsLeftToTheNextProgram) {
  TempDir base;
  ScopedEnv tmpdir("TMPDIR", base.path().string());
  TempDir first;
  const fs::path left = base / ("pravik-test-" + std::to_string(EndedProcess()) + "-1");
  fs::create_directory(left);
  MakeOld(left);
  TempDir second;
  EXPECT_TRUE(fs::is_directory(left));
  platform::testing::RemoveFoldersOfEndedTests(base.path(), std::chrono::minutes(10));
  EXPECT_FALSE(fs::exists(left));
}

// A child forked by the program that ends through exit() runs the
// destructors of the folders it inherited; they stay the program's.
TEST(TempDir, AChildThatEndsLeavesTheFoldersOfItsParent) {
  auto* dir = new TempDir;
  const fs::path path = dir->path();
  std::ofstream(path / "file") << "kept";
  pid_t child = ::fork();
  if (child == 0) {
    delete dir;
    ::_exit(fs::exists(path / "file") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::exists(path / "file"));
  delete dir;
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace

// A test program that was given no Windows directory writes its settings
// files to one of its own, never to the user's configuration folder.
TEST(TestProgramWindowsDir, IsOwnAndNotTheUsers) {
  const char* windir = std::getenv("WINDIR");
  ASSERT_NE(windir, nullptr);
  const fs::path dir = windir;
  if (dir.filename().string().rfind("pravik-test-", 0) != 0) GTEST_SKIP() << "WINDIR was named for this run: " << dir;
  EXPECT_TRUE(fs::is_directory(dir));
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    EXPECT_NE(fs::weakly_canonical(dir), fs::weakly_canonical(fs::path(home) / ".config" / "pravik" / "windows"));
  // Its name says whose it is, so that a killed program's folder is swept.
  EXPECT_NE(dir.filename().string().find("pravik-test-" + std::to_string(::getpid()) + "-windows-"),
            std::string::npos)
      << dir;
}
