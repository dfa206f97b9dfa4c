#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/nocase.h"
#include "platform/base/regional.h"
#include "platform/base/text.h"
#include "platform/base/windir.h"
#include "platform/base/winpath.h"
#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempDir;

TEST(WindowsDirectory, FollowsWindirAndFallsBackToTheUsersConfigFolder) {
  TempDir t;
  {
    ScopedEnv w("WINDIR", (t / "win").string());
    EXPECT_EQ(platform::WindowsDirectory(), t / "win");
    EXPECT_TRUE(fs::is_directory(t / "win"));
  }
  {
    ScopedEnv w("WINDIR", std::nullopt);
    ScopedEnv x("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv h("HOME", (t / "home").string());
    EXPECT_EQ(platform::WindowsDirectory(), t / "home" / ".config" / "pravik" / "windows");
  }
}

TEST(RuntimeDirectory, IsPrivateToTheUserAndRefusesAFolderPlantedByAnother) {
  TempDir t;
  ScopedEnv r("PRAVIK_RUNTIME_DIR", std::nullopt);
  ScopedEnv x("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv tmp("TMPDIR", t.path().string());
  fs::path expected = t / ("pravik-run-" + std::to_string(getuid()));
  const fs::perms kPrivate = fs::perms::owner_all;

  // Made 0700 when missing.
  EXPECT_EQ(platform::RuntimeDirectory(), expected);
  EXPECT_EQ(fs::status(expected).permissions() & fs::perms::all, kPrivate);
  // One of ours that others could enter is closed to them.
  fs::permissions(expected, fs::perms::all);
  EXPECT_EQ(platform::RuntimeDirectory(), expected);
  EXPECT_EQ(fs::status(expected).permissions() & fs::perms::all, kPrivate);

  // A link planted at the name is refused, even one to a folder of ours.
  fs::remove(expected);
  fs::create_directory(t / "elsewhere");
  fs::create_symlink(t / "elsewhere", expected);
  std::string why;
  EXPECT_EQ(platform::RuntimeDirectory(&why), fs::path());
  EXPECT_NE(why.find("not a folder"), std::string::npos) << why;
  fs::remove(expected);

  // A folder of another user is refused and left as it is.
  if (geteuid() != 0) GTEST_SKIP() << "making another user's folder needs root";
  fs::create_directory(expected);
  fs::permissions(expected, fs::perms::all);
  ASSERT_EQ(::chown(expected.c_str(), 65534, 65534), 0);
  why.clear();
  EXPECT_EQ(platform::RuntimeDirectory(&why), fs::path());
  EXPECT_NE(why.find("another user"), std::string::npos) << why;
  EXPECT_EQ(fs::status(expected).permissions() & fs::perms::all, fs::perms::all);
}

struct PathCase {
  const char* windows;
  const char* native;
};

TEST(WindowsPaths, ConvertAtTheBoundary) {
  ScopedEnv c("PRAVIK_DRIVE_C", "/srv/cdrive");
  ScopedEnv d("PRAVIK_DRIVE_D", std::nullopt);
  const PathCase cases[] = {
      {"C:\\PRAVIK\\KIVROD\\DATA", "/srv/cdrive/PRAVIK/KIVROD/DATA"},
      {"c:\\", "/srv/cdrive"},
      {"C:PRAVIK\\X", "/srv/cdrive/PRAVIK/X"},
      {"D:\\TEMP\\A.TXT", "/TEMP/A.TXT"},
      {"..\\TEMPLATE\\BBLOCK", "../TEMPLATE/BBLOCK"},
      {"plain.txt", "plain.txt"},
      {"C:\\A\\..\\B", "/srv/cdrive/B"},
  };
  for (const auto& pc : cases) EXPECT_EQ(platform::FromWindowsPath(pc.windows), fs::path(pc.native)) << pc.windows;

  EXPECT_EQ(platform::ToWindowsPath("/srv/cdrive/PRAVIK/KIVROD"), "C:\\PRAVIK\\KIVROD");
  EXPECT_EQ(platform::ToWindowsPath("/srv/cdrive"), "C:\\");
  EXPECT_EQ(platform::ToWindowsPath("/srv/cdriveX/a"), "\\srv\\cdriveX\\a");
  EXPECT_EQ(platform::ToWindowsPath("rel/dir/f.bas"), "rel\\dir\\f.bas");
  EXPECT_EQ(platform::FromWindowsPath(platform::ToWindowsPath("/srv/cdrive/x/y")), fs::path("/srv/cdrive/x/y"));

  EXPECT_TRUE(platform::IsWindowsStylePath("C:\\X"));
  EXPECT_TRUE(platform::IsWindowsStylePath("a\\b"));
  EXPECT_FALSE(platform::IsWindowsStylePath("/a/b"));
}

TEST(WindowsPaths, UncPathsMapUnderTheUncRoot) {
  ScopedEnv u("PRAVIK_UNC_ROOT", "/net");
  EXPECT_EQ(platform::FromWindowsPath("\\\\HOST\\SHARE\\F.TXT"), fs::path("/net/HOST/SHARE/F.TXT"));
}

TEST(NoCaseLookup, FindsExistingFilesAndFoldersWhateverTheirCase) {
  TempDir t;
  fs::create_directories(t / "Templates" / "BBlock");
  std::ofstream(t / "Templates" / "BBlock" / "New_Dset.imp") << "x";

  auto f = platform::FindPathNoCase(t / "TEMPLATES" / "bblock" / "NEW_DSET.IMP");
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(*f, t / "Templates" / "BBlock" / "New_Dset.imp");

  EXPECT_FALSE(platform::FindPathNoCase(t / "templates" / "missing.imp").has_value());
  EXPECT_FALSE(platform::FindPathNoCase(t / "nofolder" / "x").has_value());

  // A file to be created keeps its own name in the resolved folder.
  EXPECT_EQ(platform::ResolvePathNoCase(t / "TEMPLATES" / "NEW.TXT"), t / "Templates" / "NEW.TXT");
  // An exact match wins over a differently cased sibling.
  std::ofstream(t / "a.txt") << "1";
  std::ofstream(t / "A.TXT") << "2";
  EXPECT_EQ(*platform::FindPathNoCase(t / "A.TXT"), t / "A.TXT");
  EXPECT_EQ(*platform::FindPathNoCase(t / "a.txt"), t / "a.txt");
  EXPECT_EQ(*platform::FindPathNoCase(t / "A.txt"), t / "A.TXT");
}

TEST(CrlfText, SplitsAnyLineEndAndWritesCrlf) {
  using V = std::vector<std::string>;
  EXPECT_EQ(platform::SplitLines("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(platform::SplitLines("a\r\n"), (V{"a"}));
  EXPECT_EQ(platform::SplitLines("a\r\n\r\n"), (V{"a", ""}));
  EXPECT_EQ(platform::SplitLines(""), V{});
  EXPECT_EQ(platform::JoinCrlf({"x", "", "y"}), "x\r\n\r\ny\r\n");
  EXPECT_EQ(platform::ToCrlf("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
}

TEST(CrlfText, AtomicWriteKeepsBytesExactly) {
  TempDir t;
  std::string bytes = "Attribute VB_Name = \"X\"\r\n\0tail\r\n";
  bytes.push_back('\0');
  ASSERT_TRUE(platform::WriteFileAtomically(t / "f.bas", bytes));
  EXPECT_EQ(platform::ReadFileBytes(t / "f.bas").value(), bytes);
  EXPECT_FALSE(platform::WriteFileAtomically(t / "no" / "such" / "dir.txt", "x"));
  EXPECT_FALSE(platform::ReadFileBytes(t / "missing").has_value());
}

// The id of a process that has ended and been reaped.
pid_t DeadProcessId() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

TEST(CrlfText, AtomicWriteNeverWritesThroughAPlantedFile) {
  TempDir t;
  fs::path target = t / "HKEY_CURRENT_USER.reg";
  fs::path victim = t / "victim";
  { std::ofstream(victim) << "keep me"; }
  // Links at every name a temporary file of this process could take first.
  std::string stem = target.string() + ".tmp." + std::to_string(getpid());
  fs::create_symlink(victim, stem);
  for (int n = 0; n < 20; ++n) fs::create_symlink(victim, stem + "." + std::to_string(n));
  ASSERT_TRUE(platform::WriteFileAtomically(target, "new"));
  EXPECT_EQ(platform::ReadFileBytes(target).value(), "new");
  EXPECT_EQ(platform::ReadFileBytes(victim).value(), "keep me");
  EXPECT_TRUE(fs::is_symlink(stem));
}

TEST(CrlfText, AtomicWriteKeepsTheModeOfTheFileItReplaces) {
  TempDir t;
  for (fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::group_write}) {
    fs::path target = t / "WIN.INI";
    { std::ofstream(target) << "old"; }
    fs::permissions(target, mode);
    ASSERT_TRUE(platform::WriteFileAtomically(target, "new"));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, mode);
    EXPECT_EQ(platform::ReadFileBytes(target).value(), "new");
  }
}

TEST(CrlfText, AtomicWriteRemovesTheTemporariesOfDeadWritersOnly) {
  TempDir t;
  fs::path target = t / "HKEY_LOCAL_MACHINE.reg";
  std::string dead = std::to_string(DeadProcessId());
  std::string live = std::to_string(getppid());
  std::vector<fs::path> stale = {target.string() + ".tmp." + dead, target.string() + ".tmp." + dead + ".7"};
  std::vector<fs::path> kept = {target.string() + ".tmp." + live,          // a writer still at work
                                t / ("OTHER.reg.tmp." + dead),               // another file's
                                target.string() + ".tmp." + dead + ".x",     // not a temporary's name
                                target.string() + ".tmp.x" + dead};
  for (const auto& f : stale) std::ofstream(f) << "cut";
  for (const auto& f : kept) std::ofstream(f) << "other";
  ASSERT_TRUE(platform::WriteFileAtomically(target, "whole"));
  for (const auto& f : stale) EXPECT_FALSE(fs::exists(f)) << f;
  for (const auto& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_EQ(platform::ReadFileBytes(target).value(), "whole");
  // Nothing of this write is left behind.
  std::string mine = "HKEY_LOCAL_MACHINE.reg.tmp." + std::to_string(getpid());
  for (const auto& e : fs::directory_iterator(t.path()))
    EXPECT_NE(e.path().filename().string().rfind(mine, 0), 0u) << e.path();
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StagedFiles, ALinkPlantedAtTheTemporaryNameIsReplacedNeverFollowed) {
  TempDir t;
  fs::create_directories(t / "outside");
  std::ofstream(t / "outside" / "victim") << "keep me";
  fs::create_directories(t / "out");
  fs::create_symlink(t / "outside" / "victim", t / "out" / "work.TMP");
  ASSERT_TRUE(platform::WriteViaTemporary((t / "out" / "work.TMP").string(), (t / "out" / "work.FRM").string(),
                                          "new bytes\r\n"));
  EXPECT_EQ(Slurp(t / "outside" / "victim"), "keep me");
  EXPECT_EQ(Slurp(t / "out" / "work.FRM"), "new bytes\r\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(t / "out" / "work.TMP")));
  // A link at the final name is replaced by the rename, not written through.
  fs::create_symlink(t / "outside" / "victim", t / "out" / "second.FRM");
  platform::StagedFile f;
  ASSERT_TRUE(f.CreateBeside((t / "out" / "second.FRM").string()));
  ASSERT_TRUE(f.Write(std::string("second")));
  ASSERT_TRUE(f.Commit((t / "out" / "second.FRM").string()));
  EXPECT_EQ(Slurp(t / "outside" / "victim"), "keep me");
  EXPECT_FALSE(fs::is_symlink(t / "out" / "second.FRM"));
  EXPECT_EQ(Slurp(t / "out" / "second.FRM"), "second");
}

TEST(StagedFiles, AFixedNameHoldingADeviceFolderOrPipeIsLeftAlone) {
  TempDir t;
  ASSERT_EQ(::mkfifo((t / "pipe.TMP").c_str(), 0600), 0);
  fs::create_directories(t / "folder.TMP");
  for (const char* name : {"pipe.TMP", "folder.TMP"}) {
    platform::StagedFile f;
    EXPECT_FALSE(f.Create((t / name).string())) << name;
    EXPECT_TRUE(fs::exists(fs::symlink_status(t / name))) << name;
  }
  EXPECT_TRUE(fs::is_fifo(t / "pipe.TMP"));
  EXPECT_TRUE(fs::is_directory(t / "folder.TMP"));
  // A file an earlier run left under the name is replaced.
  std::ofstream(t / "left.TMP") << "old";
  platform::StagedFile left;
  ASSERT_TRUE(left.Create((t / "left.TMP").string()));
}

// A finished file takes the place of a regular file (and of a link, unless
// links are refused), never of a pipe, a device or a folder, which stay as
// they were with nothing of the writer left beside them; WriteFileAtomically
// writes by the same rule.
TEST(StagedFiles, ACommitReplacesOnlyARegularFileOrALink) {
  TempDir t;
  std::ofstream(t / "victim") << "keep me";
  std::ofstream(t / "regular") << "old";
  ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0600), 0);
  fs::create_directories(t / "folder");
  fs::create_symlink(t / "victim", t / "link");
  const bool have_device = ::mknod((t / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  struct Case {
    const char* name;
    platform::StagedFile::Links links;
    int error;  // 0: replaced
  };
  const Case cases[] = {
      {"regular", platform::StagedFile::Links::kRefused, 0},  {"new", platform::StagedFile::Links::kRefused, 0},
      {"pipe", platform::StagedFile::Links::kReplaced, EINVAL}, {"null", platform::StagedFile::Links::kReplaced, EINVAL},
      {"folder", platform::StagedFile::Links::kReplaced, EISDIR}, {"link", platform::StagedFile::Links::kRefused, ELOOP},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "null" && !have_device) continue;
    const std::string target = (t / c.name).string();
    EXPECT_EQ(platform::ReplaceableByFile(target, c.links == platform::StagedFile::Links::kReplaced), c.error == 0)
        << c.name;
    platform::StagedFile f;
    ASSERT_TRUE(f.CreateBeside(target, 0666, ".IMP")) << c.name;
    EXPECT_EQ(f.temp_path().substr(f.temp_path().size() - 4), ".IMP");
    ASSERT_TRUE(f.Write(std::string("new")));
    errno = 0;
    EXPECT_EQ(f.Commit(target, c.links), c.error == 0) << c.name;
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error) << c.name;
      if (c.error == EINVAL) {
        EXPECT_FALSE(platform::WriteFileAtomically(target, "new")) << c.name;
      }
    } else {
      EXPECT_EQ(Slurp(t / c.name), "new") << c.name;
    }
  }
  EXPECT_TRUE(fs::is_fifo(t / "pipe"));
  EXPECT_TRUE(fs::is_directory(t / "folder"));
  EXPECT_TRUE(fs::is_symlink(t / "link"));
  EXPECT_TRUE(!have_device || fs::is_character_file(t / "null"));
  EXPECT_EQ(Slurp(t / "victim"), "keep me");
  for (const auto& e : fs::directory_iterator(t.path()))
    EXPECT_EQ(e.path().filename().string().find('.'), std::string::npos) << e.path();
  // One file under two names is the same file; two files are not.
  fs::create_hard_link(t / "victim", t / "again");
  EXPECT_TRUE(platform::SameFile((t / "victim").string(), (t / "again").string()));
  EXPECT_TRUE(platform::SameFile((t / "victim").string(), (t / "link").string()));
  EXPECT_FALSE(platform::SameFile((t / "victim").string(), (t / "regular").string()));
  EXPECT_FALSE(platform::SameFile((t / "victim").string(), (t / "missing").string()));
}

TEST(StagedFiles, AFailedCommitLeavesNoTemporaryBehind) {
  TempDir t;
  platform::StagedFile f;
  ASSERT_TRUE(f.Create((t / "a.TMP").string()));
  ASSERT_TRUE(f.Write(std::string("x")));
  EXPECT_FALSE(f.Commit((t / "no-such-folder" / "a.FRM").string()));
  EXPECT_FALSE(fs::exists(t / "a.TMP"));
  EXPECT_FALSE(platform::WriteViaTemporary((t / "no-such-folder" / "b.TMP").string(), (t / "b.FRM").string(), "x"));
}

TEST(InPlaceWrites, OnlyRegularFilesAreOpenedAndNoLinkIsFollowed) {
  TempDir t;
  std::ofstream(t / "victim") << "keep me";
  std::ofstream(t / "log") << "old\n";
  fs::create_symlink(t / "victim", t / "link");
  fs::create_symlink(t / "nowhere", t / "dangling");
  fs::create_directories(t / "folder");
  ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    int flags;
    int error;          // 0: opened
    const char* after;  // the file's bytes after "new\n" was written, when opened
  } cases[] = {
      {"log", O_WRONLY | O_APPEND | O_CREAT, 0, "old\nnew\n"},
      {"log", O_WRONLY | O_TRUNC | O_CREAT, 0, "new\n"},
      {"log", O_WRONLY | O_CREAT | O_EXCL, EEXIST, nullptr},
      {"fresh", O_WRONLY | O_APPEND | O_CREAT, 0, "new\n"},
      {"absent", O_WRONLY | O_APPEND, ENOENT, nullptr},
      {"link", O_WRONLY | O_TRUNC | O_CREAT, ELOOP, nullptr},
      {"link", O_RDWR, ELOOP, nullptr},
      {"dangling", O_WRONLY | O_CREAT, ELOOP, nullptr},
      {"folder", O_WRONLY | O_CREAT, EISDIR, nullptr},
      {"fifo", O_WRONLY | O_TRUNC | O_CREAT, ENXIO, nullptr},  // no reader: refused without waiting
  };
  for (const Case& c : cases) {
    errno = 0;
    int fd = platform::OpenRegularForWriting((t / c.name).c_str(), c.flags, 0600);
    if (c.error != 0) {
      EXPECT_EQ(fd, -1) << c.name;
      EXPECT_EQ(errno, c.error) << c.name << ": " << std::strerror(errno);
      if (fd >= 0) ::close(fd);
      continue;
    }
    ASSERT_GE(fd, 0) << c.name << ": " << std::strerror(errno);
    EXPECT_EQ(::write(fd, "new\n", 4), 4);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(fd);
    EXPECT_EQ(Slurp(t / c.name), c.after) << c.name;
  }
  EXPECT_EQ(Slurp(t / "victim"), "keep me");
  EXPECT_FALSE(fs::exists(t / "nowhere"));
  EXPECT_EQ(fs::status(t / "fresh").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // A FIFO with a reader opens, and is refused as not a regular file.
  int reader = ::open((t / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  errno = 0;
  EXPECT_EQ(platform::OpenRegularForWriting((t / "fifo").c_str(), O_WRONLY | O_APPEND), -1);
  EXPECT_EQ(errno, EINVAL);
  ::close(reader);
  EXPECT_EQ(platform::OpenRegularForWriting("/dev/null", O_WRONLY | O_APPEND), -1);
  EXPECT_EQ(errno, EINVAL);
}

// A regular file "small" holding `text`, a link "link" to it, a folder and a FIFO.
void MakeReadFixture(const TempDir& t, const std::string& text) {
  std::ofstream(t / "small") << text;
  fs::create_directories(t / "folder");
  ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0600), 0);
  fs::create_symlink(t / "small", t / "link");
}

TEST(BoundedReads, OnlyRegularFilesWithinTheBoundAreRead) {
  TempDir t;
  MakeReadFixture(t, "abc");
  using platform::FinalLink;
  struct Case {
    fs::path path;
    std::size_t bound;
    platform::ReadFileStatus want;
    FinalLink link = FinalLink::kFollow;
  } cases[] = {
      {t / "small", 3, platform::ReadFileStatus::kOk},
      {t / "link", 3, platform::ReadFileStatus::kOk},
      {t / "small", 3, platform::ReadFileStatus::kOk, FinalLink::kRefuse},
      {t / "link", 3, platform::ReadFileStatus::kNotRegular, FinalLink::kRefuse},
      {t / "small", 2, platform::ReadFileStatus::kTooLarge},
      {t / "folder", 100, platform::ReadFileStatus::kNotRegular},
      {t / "fifo", 100, platform::ReadFileStatus::kNotRegular},
      {t / "fifo", 100, platform::ReadFileStatus::kNotRegular, FinalLink::kRefuse},
      {"/dev/zero", 100, platform::ReadFileStatus::kNotRegular},
      {t / "missing", 100, platform::ReadFileStatus::kNotFound},
      {t / "missing", 100, platform::ReadFileStatus::kNotFound, FinalLink::kRefuse},
  };
  for (const auto& c : cases) {
    std::string out = "junk";
    EXPECT_EQ(platform::ReadRegularFile(c.path, c.bound, &out, c.link), c.want) << c.path;
    EXPECT_EQ(out, c.want == platform::ReadFileStatus::kOk ? "abc" : "") << c.path;
  }
  EXPECT_FALSE(platform::ReadFileBytes(t / "folder").has_value());
  EXPECT_FALSE(platform::ReadFileBytes("/dev/zero").has_value());
  EXPECT_EQ(platform::ReadFileBytes(t / "small").value_or(""), "abc");
}

TEST(BoundedReads, OnlyRegularFilesWithinTheBoundOpenForReading) {
  TempDir t;
  MakeReadFixture(t, "ab\nc");
  using platform::FinalLink;
  struct Case {
    fs::path path;
    std::size_t bound;
    int error;  // 0: opens
    FinalLink link = FinalLink::kFollow;
  } cases[] = {
      {t / "small", 4, 0},          {t / "link", 4, 0},         {t / "small", 3, EFBIG},
      {t / "folder", 100, EISDIR},  {t / "fifo", 100, EINVAL},  {"/dev/zero", 100, EINVAL},
      {t / "missing", 100, ENOENT}, {t / "small", 4, 0, FinalLink::kRefuse},
      {t / "link", 4, ELOOP, FinalLink::kRefuse},                {t / "folder", 100, EISDIR, FinalLink::kRefuse},
  };
  for (const auto& c : cases) {
    errno = 0;
    std::FILE* f = platform::OpenRegularForReading(c.path.c_str(), c.bound, c.link);
    if (c.error != 0) {
      EXPECT_EQ(f, nullptr) << c.path;
      EXPECT_EQ(errno, c.error) << c.path;
      continue;
    }
    ASSERT_NE(f, nullptr) << c.path;
    char line[16];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "ab\n");
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "c");
    EXPECT_EQ(std::fgetc(f), EOF);
    EXPECT_FALSE(std::ferror(f)) << c.path;
    std::rewind(f);
    EXPECT_EQ(std::fgetc(f), 'a');
    std::fclose(f);
  }
}

TEST(BoundedReads, AFileThatGrowsPastTheBoundWhileReadFailsAtTheBound) {
  TempDir t;
  std::ofstream(t / "growing") << "abcd";
  std::FILE* f = platform::OpenRegularForReading((t / "growing").c_str(), 6);
  ASSERT_NE(f, nullptr);
  std::ofstream(t / "growing", std::ios::app) << "efghij";
  std::string read;
  for (int c; (c = std::fgetc(f)) != EOF;) read += static_cast<char>(c);
  EXPECT_EQ(read, "abcdef");
  EXPECT_TRUE(std::ferror(f));
  EXPECT_EQ(errno, EFBIG);
  std::fclose(f);
}

TEST(InjectableClock, ManualClockDrivesNowAndTicks) {
  platform::ManualClock mc(std::chrono::system_clock::from_time_t(1000000));
  {
    platform::ScopedClock sc(&mc);
    EXPECT_EQ(platform::Now(), std::chrono::system_clock::from_time_t(1000000));
    auto t0 = platform::TickMs();
    mc.Advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(platform::TickMs() - t0, 1500u);
    EXPECT_EQ(platform::Now(), std::chrono::system_clock::from_time_t(1000001) + std::chrono::milliseconds(500));
  }
  // The system clock is back.
  EXPECT_GT(platform::Now(), std::chrono::system_clock::from_time_t(1600000000));
}

TEST(RegionalDates, NamedFormatsWriteTheEnglishUnitedStatesForms) {
  using platform::DateTime;
  const DateTime afternoon{1998, 5, 17, 14, 3, 9}, midnight{2001, 1, 5, 0, 0, 0}, noon{2030, 12, 1, 12, 0, 7},
      day_zero{1899, 12, 30, 9, 5, 0};
  const struct {
    DateTime value;
    const char* format;
    const char* text;
  } cases[] = {
      {afternoon, "General Date", "5/17/1998 2:03:09 PM"},
      {afternoon, "Short Date", "5/17/1998"},
      {afternoon, "Medium Date", "17-May-98"},
      {afternoon, "Short Time", "14:03"},
      {afternoon, "Medium Time", "02:03 PM"},
      {afternoon, "Long Time", "2:03:09 PM"},
      // Midnight leaves the time out of the general form, the day zero the
      // date; midnight and noon are 12 on the 12-hour clock.
      {midnight, "General Date", "1/5/2001"},
      {midnight, "Medium Time", "12:00 AM"},
      {midnight, "Short Time", "00:00"},
      {midnight, "Medium Date", "05-Jan-01"},
      {noon, "Long Time", "12:00:07 PM"},
      {noon, "General Date", "12/1/2030 12:00:07 PM"},
      {day_zero, "General Date", "9:05:00 AM"},
      {day_zero, "Short Date", "12/30/1899"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FormatNamedDate(c.value, c.format), c.text) << c.format;
  // The names are compared with regard to case; "Long Date" is none of them.
  for (const char* other : {"short date", "SHORT DATE", "Long Date", "", "Short Date "}) {
    EXPECT_FALSE(platform::IsNamedDateFormat(other)) << other;
    EXPECT_EQ(platform::FormatNamedDate(afternoon, other), std::nullopt) << other;
  }
  EXPECT_EQ(platform::MonthAbbreviation(1), "Jan");
  EXPECT_EQ(platform::MonthAbbreviation(12), "Dec");
  EXPECT_EQ(platform::MonthAbbreviation(0), "");
  EXPECT_EQ(platform::MonthAbbreviation(13), "");
}

TEST(RegionalDates, ReadsDatesAndTimesAndRefusesTheRest) {
  using platform::DateTime;
  const struct {
    const char* text;
    std::optional<DateTime> value;
  } cases[] = {
      {"May-17-1998 14.03.09", DateTime{1998, 5, 17, 14, 3, 9}},
      {"may-17-1998", DateTime{1998, 5, 17, 0, 0, 0}},
      {"5/17/1998 2:03:09 PM", DateTime{1998, 5, 17, 14, 3, 9}},
      {"  5/17/1998   2:03 pm ", DateTime{1998, 5, 17, 14, 3, 0}},
      {"12/1/2030 12:00:07 AM", DateTime{2030, 12, 1, 0, 0, 7}},
      {"17-May-98", DateTime{1998, 5, 17, 0, 0, 0}},
      {"17-September-29", DateTime{2029, 9, 17, 0, 0, 0}},
      {"1/2/30", DateTime{1930, 1, 2, 0, 0, 0}},
      {"1998-05-17 14:03", DateTime{1998, 5, 17, 14, 3, 0}},
      {"2/29/2000", DateTime{2000, 2, 29, 0, 0, 0}},
      {"14:03", DateTime{1899, 12, 30, 14, 3, 0}},
      {"9:05:00 AM", DateTime{1899, 12, 30, 9, 5, 0}},
      // Not dates.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"2/29/1900", std::nullopt},
      {"Feb-30-1998 10.00.00", std::nullopt},
      {"13/1/1998", std::nullopt},
      {"0/1/1998", std::nullopt},
      {"1/2/99999", std::nullopt},
      {"1/2/0099", std::nullopt},
      {"5-17/1998", std::nullopt},
      {"5/17", std::nullopt},
      {"Mai-17-1998", std::nullopt},
      {"5/17/1998 24:00", std::nullopt},
      {"5/17/1998 13:00 PM", std::nullopt},
      {"5/17/1998 0:30 AM", std::nullopt},
      {"5/17/1998 10:60", std::nullopt},
      {"5/17/1998 10:30 XM", std::nullopt},
      {"5/17/1998 10:30 PM x", std::nullopt},
      {"10:30:15:01", std::nullopt},
      {"10:3a", std::nullopt},
      {"PM", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ReadDateText(c.text), c.value) << '"' << c.text << '"';
}

TEST(RegionalDates, WhatTheNamedFormatsWriteReadsBack) {
  using platform::DateTime;
  for (const DateTime& v : {DateTime{1998, 5, 17, 14, 3, 9}, DateTime{2001, 1, 5, 0, 0, 0},
                            DateTime{1899, 12, 30, 23, 59, 59}, DateTime{2024, 2, 29, 12, 30, 0}}) {
    EXPECT_EQ(platform::ReadDateText(*platform::FormatNamedDate(v, "General Date")), v);
    const auto date_only = platform::ReadDateText(*platform::FormatNamedDate(v, "Short Date"));
    ASSERT_TRUE(date_only);
    EXPECT_EQ(*date_only, (DateTime{v.year, v.month, v.day, 0, 0, 0}));
    const auto time_only = platform::ReadDateText(*platform::FormatNamedDate(v, "Long Time"));
    ASSERT_TRUE(time_only);
    EXPECT_EQ(*time_only, (DateTime{1899, 12, 30, v.hour, v.minute, v.second}));
  }
}

}  // namespace
