#include "platform/shell/windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell_fixture.h"

namespace platform::shell {
namespace {

using testing::ShellTest;
namespace fs = std::filesystem;

class ShellWindowsTest : public ShellTest {};

TEST_F(ShellWindowsTest, HeldTitleIsOpenAndSingle) {
  EXPECT_EQ(kGeneratorWindowTitle, "PRAVIK Generator");
  EXPECT_FALSE(IsWindowOpen(kGeneratorWindowTitle));
  {
    auto lock = WindowLock::Acquire(kGeneratorWindowTitle);
    ASSERT_TRUE(lock);
    EXPECT_TRUE(IsWindowOpen(kGeneratorWindowTitle));
    std::string why;
    EXPECT_FALSE(WindowLock::Acquire(kGeneratorWindowTitle, &why));
    EXPECT_FALSE(why.empty());
    // Moving the lock keeps it held.
    WindowLock moved = std::move(*lock);
    lock.reset();
    EXPECT_TRUE(IsWindowOpen(kGeneratorWindowTitle));
  }
  EXPECT_FALSE(IsWindowOpen(kGeneratorWindowTitle));
  auto again = WindowLock::Acquire(kGeneratorWindowTitle);
  ASSERT_TRUE(again);
  again->Release();
  EXPECT_FALSE(IsWindowOpen(kGeneratorWindowTitle));
}

TEST_F(ShellWindowsTest, TitleFoundByItsBeginningWithoutRegardToCase) {
  auto vb = WindowLock::Acquire("DEMOM - Microsoft Visual Basic [design]");
  ASSERT_TRUE(vb);
  WindowSearch s = FindOpenWindow("DEMOM");
  ASSERT_TRUE(s.found());
  EXPECT_EQ(s.title, "DEMOM - Microsoft Visual Basic [design]");
  EXPECT_TRUE(IsWindowOpen("demom"));
  EXPECT_FALSE(IsWindowOpen("DEMOMX"));
  EXPECT_EQ(FindOpenWindow("OTHERM").status, WindowSearch::Status::kNotFound);

  // An exact title wins over longer ones.
  auto exact = WindowLock::Acquire("DEMOM");
  ASSERT_TRUE(exact);
  EXPECT_EQ(FindOpenWindow("DEMOM").title, "DEMOM");
}

TEST_F(ShellWindowsTest, TitlesWithAnyCharacters) {
  const std::string title = "../a/b%41 c:\\d*?\"<>|\t.";
  auto lock = WindowLock::Acquire(title);
  ASSERT_TRUE(lock);
  EXPECT_EQ(WindowLockFile(title).parent_path(), WindowLockDirectory());
  EXPECT_EQ(FindOpenWindow(title).title, title);
  EXPECT_FALSE(IsWindowOpen("../a/bA"));
}

TEST_F(ShellWindowsTest, LockIsFreedWhenTheHolderDies) {
  int ready[2], hold[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(hold), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(hold[1]);
    auto lock = WindowLock::Acquire(kGeneratorWindowTitle);
    char ok = lock ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
    char c;
    while (::read(hold[0], &c, 1) < 0) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(hold[0]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  EXPECT_TRUE(IsWindowOpen(kGeneratorWindowTitle));
  EXPECT_FALSE(WindowLock::Acquire(kGeneratorWindowTitle));

  ::kill(child, SIGKILL);
  int st = 0;
  ASSERT_EQ(::waitpid(child, &st, 0), child);
  ::close(ready[0]);
  ::close(hold[1]);

  // The holder never released it, yet the window counts as closed.
  EXPECT_FALSE(IsWindowOpen(kGeneratorWindowTitle));
  EXPECT_TRUE(WindowLock::Acquire(kGeneratorWindowTitle));
}

// Another program looking whether the window is open holds the lock file
// for an instant; a program taking the window meanwhile still gets it. The
// file left by a holder that died is there to be looked at all the time.
TEST_F(ShellWindowsTest, ALookAtTheWindowDoesNotKeepItsProgramFromTakingIt) {
  const fs::path file = WindowLockFile(kGeneratorWindowTitle);
  ASSERT_FALSE(file.empty());
  auto leave_stale_file = [&] {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  };
  leave_stale_file();
  std::atomic<bool> done{false};
  std::atomic<int> looks{0};
  std::thread looker([&] {
    while (!done) {
      (void)IsWindowOpen(kGeneratorWindowTitle);
      ++looks;
    }
  });
  int refused = 0;
  for (int i = 0; i < 200; ++i) {
    auto lock = WindowLock::Acquire(kGeneratorWindowTitle);
    if (!lock) ++refused;
    else lock->Release();
    leave_stale_file();
  }
  done = true;
  looker.join();
  EXPECT_GT(looks.load(), 0);
  EXPECT_EQ(refused, 0) << "of 200 takings while another program looked";
  std::error_code ec;
  fs::remove(file, ec);
}

TEST_F(ShellWindowsTest, StartedProgramsDoNotKeepTheLock) {
  auto lock = WindowLock::Acquire(kGeneratorWindowTitle);
  ASSERT_TRUE(lock);
  LaunchResult r = StartProgram("sleep", {"60"});
  ASSERT_TRUE(r.started) << r.error;
  lock->Release();
  EXPECT_FALSE(IsWindowOpen(kGeneratorWindowTitle));
  ::kill(r.pid, SIGKILL);
  EXPECT_TRUE(WaitForExit(r.pid, std::chrono::seconds(60)));
}

TEST_F(ShellWindowsTest, ActivationFindsAndRecordsTheWindow) {
  EXPECT_FALSE(ActivateWindow("DEMOM"));
  auto vb = WindowLock::Acquire("DEMOM - Microsoft Visual Basic");
  ASSERT_TRUE(vb);
  EXPECT_TRUE(ActivateWindow("DEMOM"));
  EXPECT_EQ(ActivationRecord(), std::vector<std::string>{"DEMOM - Microsoft Visual Basic"});
}

TEST_F(ShellWindowsTest, ALinkPlantedAtTheLockFileIsNeverFollowed) {
  std::filesystem::path victim = work_.path() / "precious.txt";
  std::ofstream(victim) << "precious";
  std::filesystem::create_symlink(victim, WindowLockFile(kGeneratorWindowTitle));
  std::string why;
  EXPECT_FALSE(WindowLock::Acquire(kGeneratorWindowTitle, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(platform::ReadFileBytes(victim).value_or(""), "precious");
  EXPECT_FALSE(IsWindowOpen(kGeneratorWindowTitle));
}

TEST_F(ShellWindowsTest, AnotherUsersLockFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's folder needs root";
  platform::testing::TempDir tmp;
  platform::testing::ScopedEnv r("PRAVIK_RUNTIME_DIR", std::nullopt);
  platform::testing::ScopedEnv x("XDG_RUNTIME_DIR", std::nullopt);
  platform::testing::ScopedEnv t("TMPDIR", tmp.path().string());
  // Another user made the folder first and holds the generator's lock in it.
  std::filesystem::path planted = tmp / ("pravik-run-" + std::to_string(::getuid()));
  std::filesystem::create_directories(planted / "windows");
  std::ofstream(planted / "windows" / "PRAVIK Generator.lock") << "";
  for (const auto& p : {planted, planted / "windows", planted / "windows" / "PRAVIK Generator.lock"}) {
    std::filesystem::permissions(p, std::filesystem::perms::all);
    ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
  }
  int fd = ::open((planted / "windows" / "PRAVIK Generator.lock").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);

  std::string why;
  EXPECT_FALSE(WindowLock::Acquire(kGeneratorWindowTitle, &why));
  EXPECT_NE(why.find("another user"), std::string::npos) << why;
  WindowSearch s = FindOpenWindow(kGeneratorWindowTitle);
  EXPECT_EQ(s.status, WindowSearch::Status::kError);
  EXPECT_NE(s.error.find("another user"), std::string::npos) << s.error;
  ::close(fd);
}

}  // namespace
}  // namespace platform::shell
