// Files, directories and buffered log files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "platform/testing/testing.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempDir;
using router_test::ReadFile;

namespace {

// Ends the log buffer block a test wrote to while its file can still be
// opened: the next block is for a file that outlives every test.
void RetireIntoALastingFile() {
  knl_write_to_log_file((router_test::SectionDir() / "zz-retired.log").c_str(), "x");
}

// A timer service that the test drives by hand.
struct FakeTimers {
  static inline std::map<uint32_t, std::pair<uint32_t, knl_log_buffer_block_t*>> pending;
  static inline uint32_t next_id = 1;
  static uint32_t Set(uint32_t seconds, knl_log_buffer_block_t* block) {
    pending[next_id] = {seconds, block};
    return next_id++;
  }
  static void Cancel(uint32_t id) { pending.erase(id); }
  // Fires every pending timer once.
  static void FireAll() {
    auto due = pending;
    pending.clear();
    for (auto& [id, t] : due) {
      knl_log_buffer_block_t* b = t.second;
      knl_cb_flush_log_buffers(16, 40, &b, sizeof b);
    }
  }
};

class LogBuffers : public ::testing::Test {
 protected:
  void SetUp() override {
    router_test::StartKernel();
    FakeTimers::pending.clear();
    knl_set_log_flush_timer(FakeTimers::Set, FakeTimers::Cancel);
  }
  void TearDown() override {
    // Retire the test's block so that the next test starts afresh, with a
    // file that outlives the test, and let retries of a file that cannot be
    // opened run out.
    RetireIntoALastingFile();
    for (int i = 0; i < 10 && !FakeTimers::pending.empty(); ++i) FakeTimers::FireAll();
    knl_set_log_flush_timer(nullptr, nullptr);
  }
  std::string Path(const char* name) { return (dir_.path() / name).string(); }
  TempDir dir_;
};

TEST_F(LogBuffers, BurstIsWrittenOnceAfterTheInterval) {
  std::string log = Path("a.log");
  platform::ManualClock clock(std::chrono::system_clock::now());
  platform::ScopedClock use(&clock);
  for (const char* m : {"one\n", "two\n", "three\n"}) knl_write_to_log_file(log.c_str(), m);
  ASSERT_EQ(FakeTimers::pending.size(), 1u);
  EXPECT_EQ(FakeTimers::pending.begin()->second.first, 3u);
  EXPECT_FALSE(fs::exists(log));
  clock.Advance(std::chrono::seconds(3));
  FakeTimers::FireAll();
  EXPECT_EQ(ReadFile(log), "one\ntwo\nthree\n");
  knl_log_buffer_block_t* b = knl_current_log_buffer_block();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->msgs_written_last_flush, 3u);
  EXPECT_EQ(b->bytes_written_last_flush, 14u);
  EXPECT_EQ(b->nr_flushes_since_log_start, 1u);
  EXPECT_EQ(b->seconds_carryover, 3u);
  EXPECT_EQ(b->log_buffer_used, 0u);
}

TEST_F(LogBuffers, MessageThatFillsTheBufferFlushesFirst) {
  ScopedEnv size("QBX_LOG_BUFFER_SIZE", "16");
  std::string log = Path("b.log");
  knl_write_to_log_file(log.c_str(), "0123456789");
  knl_write_to_log_file(log.c_str(), "abcdef");  // 10 + 6 = 16: full
  knl_log_buffer_block_t* b = knl_current_log_buffer_block();
  EXPECT_EQ(b->log_buffer_overflows, 1u);
  EXPECT_EQ(ReadFile(log), "0123456789");
  EXPECT_EQ(b->log_buffer_used, 6u);
  // Longer than the whole buffer: written without overrunning it.
  knl_write_to_log_file(log.c_str(), "a message longer than sixteen\n");
  EXPECT_EQ(ReadFile(log), "0123456789abcdefa message longer than sixteen\n");
}

TEST_F(LogBuffers, AlternatingFilesEachGetTheirText) {
  std::string a = Path("alt-a.log"), b = Path("alt-b.log");
  knl_write_to_log_file(a.c_str(), "a1 ");
  FakeTimers::FireAll();
  knl_write_to_log_file(b.c_str(), "b1 ");
  knl_write_to_log_file(a.c_str(), "a2 ");
  knl_write_to_log_file(b.c_str(), "b2 ");
  FakeTimers::FireAll();
  FakeTimers::FireAll();
  EXPECT_EQ(ReadFile(a), "a1 a2 ");
  EXPECT_EQ(ReadFile(b), "b1 b2 ");
}

// A process that never runs its timers (an application writing a trace to
// two files) neither gathers retired blocks nor keeps their text back: each
// file's earlier text is written when the file gets its next block.
TEST_F(LogBuffers, AlternatingFilesWithoutTimersKeepAtMostTwoBlocks) {
  std::string a = Path("norun-a.log"), b = Path("norun-b.log");
  std::string want_a, want_b;
  constexpr int kRounds = 50;
  for (int i = 0; i < kRounds; ++i) {
    std::string la = "a" + std::to_string(i) + "\n", lb = "b" + std::to_string(i) + "\n";
    knl_write_to_log_file(a.c_str(), la.c_str());
    knl_write_to_log_file(b.c_str(), lb.c_str());
    ASSERT_LE(FakeTimers::pending.size(), 2u) << i;
    if (i + 1 < kRounds) want_a += la;
    if (i + 1 < kRounds) want_b += lb;
  }
  // The last line of each is still buffered: the retired block of a and the
  // current block of b.
  EXPECT_EQ(ReadFile(a), want_a);
  EXPECT_EQ(ReadFile(b), want_b);
  FakeTimers::FireAll();
  EXPECT_EQ(ReadFile(a), want_a + "a" + std::to_string(kRounds - 1) + "\n");
  EXPECT_EQ(ReadFile(b), want_b + "b" + std::to_string(kRounds - 1) + "\n");
}

TEST_F(LogBuffers, SettingsThatAreZeroOrNotNumbersGiveTheDefault) {
  for (const char* v : {"0", "word", "12x"}) {
    ScopedEnv size("QBX_LOG_BUFFER_SIZE", v);
    std::string log = Path((std::string("s-") + v + ".log").c_str());
    knl_write_to_log_file(log.c_str(), "m");
    EXPECT_EQ(knl_current_log_buffer_block()->log_buffer_size, 8192u) << v;
  }
}

// A buffer of a size that cannot be allocated (more than the memory pools
// give) ends the process on the log buffering's fatal error.
TEST_F(LogBuffers, ABufferThatCannotBeAllocatedEndsTheProcess) {
  for (const char* v : {"4294967281", "4294967295", "99999999999"}) {
    ScopedEnv size("QBX_LOG_BUFFER_SIZE", v);
    const std::string log = Path((std::string("big-") + v + ".log").c_str());
    EXPECT_DEATH(
        {
          knl_set_fatal_handler(nullptr);
          knl_write_to_log_file(log.c_str(), "a line of the operator log\n");
        },
        "QBX exception: Failed to allocate error log buffer\n")
        << v;
  }
}

TEST_F(LogBuffers, UnopenableFileIsRetriedThenGivenUp) {
  fs::path missing = dir_.path() / "later";
  std::string log = (missing / "c.log").string();
  const char* msgs[] = {"first-", "second-", "third-", "fourth-"};
  for (const char* m : msgs) {
    knl_write_to_log_file(log.c_str(), m);
    FakeTimers::FireAll();
  }
  knl_log_buffer_block_t* b = knl_current_log_buffer_block();
  EXPECT_EQ(b->nr_open_errors, 4u);
  EXPECT_EQ(b->bytes_dropped, 6u);  // "first-" gave up after three more attempts
  EXPECT_EQ(b->nr_flush_retry_blocks, 3u);
  fs::create_directories(missing);
  knl_write_to_log_file(log.c_str(), "fifth");
  FakeTimers::FireAll();
  EXPECT_EQ(ReadFile(log), "second-third-fourth-fifth");
  EXPECT_EQ(b->nr_flush_retry_blocks, 0u);
}

// A flush that cannot open the file hands the block's buffer to a retry
// block also when it holds no text.
TEST_F(LogBuffers, AnEmptyBufferThatCannotBeWrittenIsHandedOverToo) {
  std::string log = (dir_.path() / "nowhere" / "e.log").string();
  knl_write_to_log_file(log.c_str(), "first-");
  FakeTimers::FireAll();
  knl_log_buffer_block_t* b = knl_current_log_buffer_block();
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->nr_flush_retry_blocks, 1u);
  ASSERT_EQ(b->log_buffer_used, 0u);
  char* const empty = b->p_log_buffer;
  ASSERT_NE(empty, nullptr);
  knl_cb_flush_log_buffers(16, 40, &b, sizeof b);
  EXPECT_EQ(b->nr_open_errors, 2u);
  EXPECT_EQ(b->nr_flush_retry_blocks, 2u);
  EXPECT_NE(b->p_log_buffer, nullptr) << "the block goes on with another buffer";
  EXPECT_NE(b->p_log_buffer, empty);
  fs::create_directories(dir_.path() / "nowhere");
  knl_write_to_log_file(log.c_str(), "second");
  FakeTimers::FireAll();
  EXPECT_EQ(ReadFile(log), "first-second");
  EXPECT_EQ(b->nr_flush_retry_blocks, 0u);
  EXPECT_EQ(b->bytes_dropped, 0u);
}

// The blocks of the log buffering are records of the kernel's record types,
// which the command program's LIST shows: each block a record of its own
// with no owner, each retry block a record under its block, oldest first.
std::vector<knl_log_buffer_block_t*> Blocks() {
  std::vector<knl_log_buffer_block_t*> all;
  uint32_t ctx = 0;
  while (void* r = rdm_find(nullptr, 1612, &ctx)) all.push_back(static_cast<knl_log_buffer_block_t*>(r));
  return all;
}
std::vector<knl_log_buffer_flush_retry_block_t*> RetryBlocks(knl_log_buffer_block_t* b) {
  std::vector<knl_log_buffer_flush_retry_block_t*> all;
  uint32_t ctx = 0;
  while (void* r = rdm_find(b, 1613, &ctx)) all.push_back(static_cast<knl_log_buffer_flush_retry_block_t*>(r));
  return all;
}

TEST_F(LogBuffers, BlocksAndRetryBlocksAreRecordsOfTheirTypes) {
  EXPECT_EQ(ddc_dtype_to_size(1612), sizeof(knl_log_buffer_block_t));
  EXPECT_EQ(ddc_dtype_to_size(1613), sizeof(knl_log_buffer_flush_retry_block_t));
  std::string log = (dir_.path() / "rec" / "r.log").string();
  knl_write_to_log_file(log.c_str(), "first-");
  knl_log_buffer_block_t* b = knl_current_log_buffer_block();
  ASSERT_NE(b, nullptr);
  std::vector<knl_log_buffer_block_t*> blocks = Blocks();
  ASSERT_EQ(std::count(blocks.begin(), blocks.end(), b), 1);
  EXPECT_EQ(std::string(b->log_filename), log);
  EXPECT_TRUE(RetryBlocks(b).empty());

  // The folder is missing: each flush leaves one more retry block.
  FakeTimers::FireAll();
  knl_write_to_log_file(log.c_str(), "second--");
  FakeTimers::FireAll();
  std::vector<knl_log_buffer_flush_retry_block_t*> retries = RetryBlocks(b);
  ASSERT_EQ(retries.size(), 2u);
  EXPECT_EQ(std::string(retries[0]->p_log_buffer, retries[0]->log_buffer_used), "first-");
  EXPECT_EQ(std::string(retries[1]->p_log_buffer, retries[1]->log_buffer_used), "second--");
  EXPECT_EQ(retries[0]->nr_flush_retries_outstanding, 2u);
  EXPECT_EQ(retries[1]->nr_flush_retries_outstanding, 3u);
  EXPECT_EQ(rdm_parent(retries[0]), b);

  fs::create_directories(dir_.path() / "rec");
  knl_write_to_log_file(log.c_str(), "third");
  FakeTimers::FireAll();
  EXPECT_EQ(ReadFile(log), "first-second--third");
  EXPECT_TRUE(RetryBlocks(b).empty());

  // Retired and flushed with nothing pending: the record goes.
  RetireIntoALastingFile();
  FakeTimers::FireAll();
  for (knl_log_buffer_block_t* r : Blocks()) EXPECT_NE(std::string(r->log_filename), log);
}

TEST(LogBuffersWriteThrough, DisabledOrNoTimerService) {
  router_test::StartKernel();
  TempDir dir;
  std::string log = (dir.path() / "d.log").string();
  knl_set_log_flush_timer(nullptr, nullptr);
  knl_write_to_log_file(log.c_str(), "at once\n");
  EXPECT_EQ(ReadFile(log), "at once\n");
  struct Arg {
    std::string log;
  } arg{log};
  int rc = router_test::RunInChild(
      [](void* p) -> int {
        const std::string& log = static_cast<Arg*>(p)->log;
        ScopedEnv disable("QBX_LOG_BUFFER_DISABLE", "1");
        knl_set_log_flush_timer(FakeTimers::Set, FakeTimers::Cancel);
        knl_write_to_log_file((log + ".other").c_str(), "x");
        knl_write_to_log_file(log.c_str(), "disabled\n");
        return ReadFile(log) == "at once\ndisabled\n" ? 0 : 1;
      },
      &arg);
  EXPECT_EQ(rc, 0);
  RetireIntoALastingFile();
}

TEST(Files, OpenCreateAndDirectories) {
  router_test::StartKernel();
  TempDir dir;
  std::string name = (dir.path() / "x%PID%.log").string();
  FILE* f = nullptr;
  ASSERT_EQ(knl_open_file(name.c_str(), &f, 0, 1), QBX_STS_OK);
  knl_write_file(f, "hello");
  knl_close_file(f);
  fs::path expected = dir.path() / ("x" + std::to_string(getpid()) + ".log");
  EXPECT_EQ(ReadFile(expected), "hello");
  EXPECT_EQ(knl_get_file_size(expected.c_str()), 5u);
  EXPECT_GT(knl_get_file_modified(expected.c_str()), 0);
  EXPECT_EQ(knl_get_file_size((dir.path() / "none").c_str()), 0u);
  EXPECT_EQ(knl_create_log_file(expected.c_str()), QBX_STS_OK);  // never truncates
  EXPECT_EQ(ReadFile(expected), "hello");
  EXPECT_EQ(knl_open_file((dir.path() / "no" / "x").c_str(), nullptr, 0, 0), KNL_STS_FILEOPEN);

  EXPECT_EQ(knl_does_directory_exist(expected.c_str()), 0);
  EXPECT_EQ(knl_does_directory_exist(dir.path().c_str()), 1);
  std::string parent = dir.path().string() + "/";
  EXPECT_EQ(knl_create_sub_directory("sub", parent.c_str()), QBX_STS_OK);
  EXPECT_EQ(knl_create_sub_directory("sub", parent.c_str()), QBX_STS_OK);  // exists: fine
  {
    // An existing directory is traced as such, and only so.
    const std::string there = parent + "there";
    fs::create_directory(there);
    router_test::TraceLog trace;
    EXPECT_EQ(knl_create_directory(there.c_str()), QBX_STS_OK);
    EXPECT_TRUE(trace.Has("Directory (" + there + ") already exists"));
    EXPECT_FALSE(trace.Has("Directory found (" + there + ")"));
    // A plain file of the name is no directory.
    std::ofstream(parent + "plain") << "x";
    EXPECT_EQ(knl_create_directory((parent + "plain").c_str()), QBX_STS_CNTCRJOU);
  }
  EXPECT_EQ(knl_create_directory((dir.path() / "a" / "b").c_str()), QBX_STS_CNTCRJOU);
  EXPECT_EQ(knl_create_sub_directory(std::string(300, 's').c_str(), parent.c_str()), QBX_STS_NFW);

  char cwd[1024];
  ASSERT_EQ(knl_get_current_directory(cwd, sizeof cwd), QBX_STS_OK);
  EXPECT_EQ(cwd[std::strlen(cwd) - 1], '/');
  char tiny[2];
  EXPECT_EQ(knl_get_current_directory(tiny, sizeof tiny), QBX_STS_NFW);

  fs::create_hard_link(expected, dir.path() / "link");
  EXPECT_EQ(knl_same_physical_file(expected.c_str(), (dir.path() / "link").c_str()), 1);
  EXPECT_EQ(knl_same_physical_file(expected.c_str(), (dir.path() / "sub").c_str()), 0);
  EXPECT_EQ(knl_same_physical_file((dir.path() / "none").c_str(), expected.c_str()), 0);
}

// Log file names come from the shared area, which every member of its group
// may write: a name is followed to a regular file only, never through a
// symbolic link or into a device; any directory may hold it.
TEST(Files, LogFilesAreRegularFilesReachedWithoutALink) {
  router_test::StartKernel();
  TempDir dir, elsewhere;
  fs::path target = dir.path() / "target";
  std::string before = "do not touch\n";
  {
    FILE* f = std::fopen(target.c_str(), "w");
    std::fputs(before.c_str(), f);
    std::fclose(f);
  }
  fs::path link = dir.path() / "qbx.log";
  fs::create_symlink(target, link);
  EXPECT_EQ(knl_create_log_file(link.c_str()), KNL_STS_FILEOPEN);
  FILE* f = nullptr;
  EXPECT_EQ(knl_open_file(link.c_str(), &f, 0, 1), KNL_STS_FILEOPEN);
  knl_set_log_flush_timer(nullptr, nullptr);  // written through at once
  knl_write_to_log_file(link.c_str(), "appended through the link\n");
  knl_write_to_log_file(link.c_str(), std::string(20000, 'x').c_str());  // longer than the buffer
  knl_log_buffer_block_t* refused = knl_current_log_buffer_block();
  EXPECT_EQ(ReadFile(target), before);
  EXPECT_TRUE(fs::is_symlink(link));
  // A device is not a log file.
  EXPECT_EQ(knl_create_log_file("/dev/null"), KNL_STS_FILEOPEN);
  // Any directory: a regular file is created, appended to, or written anew.
  fs::path log = elsewhere.path() / "op.log";
  EXPECT_EQ(knl_create_log_file(log.c_str()), QBX_STS_OK);
  knl_write_to_log_file(log.c_str(), "one\n");
  knl_write_to_log_file(log.c_str(), "two\n");
  EXPECT_EQ(ReadFile(log), "one\ntwo\n");
  ASSERT_EQ(knl_open_file(log.c_str(), &f, 0, 1), QBX_STS_OK);
  knl_write_file(f, "new\n");
  knl_close_file(f);
  EXPECT_EQ(ReadFile(log), "new\n");
  // Without a timer nothing retries the link's block: its retries are run
  // out here, which deletes it.
  for (int i = 0; i < 10; ++i) knl_cb_flush_log_buffers(16, 40, &refused, sizeof refused);
  EXPECT_EQ(ReadFile(target), before);
  RetireIntoALastingFile();
}

// Router files live in /qbx: made for the test when it is missing (and
// removed again), skipped when it cannot be written.
TEST(Files, RouterFilesAreOpenedInTheRouterFolder) {
  router_test::StartKernel();
  bool made = false;
  if (access("/qbx", F_OK) != 0) made = mkdir("/qbx", 0755) == 0;
  if (access("/qbx", W_OK) != 0) GTEST_SKIP() << "needs the writable folder /qbx";
  const std::string name = "knl_file_test_" + std::to_string(getpid());
  const fs::path path = fs::path("/qbx") / name;
  const fs::path link = fs::path("/qbx") / (name + ".lnk");
  struct Case {
    const char* mode;
    const char* write;  // text written through the stream, or null
    bool opens;
    const char* after;  // the file's contents afterwards
  } cases[] = {
      {"r", nullptr, false, nullptr},  // missing
      {"w", "one", true, "one"},
      {"a", "+two", true, "one+two"},
      {"r", nullptr, true, "one+two"},
      {"w", "new", true, "new"},  // written anew
      {"x", nullptr, false, "new"},  // no mode of fopen
  };
  for (const Case& c : cases) {
    std::FILE* f = knl_open_qbx_file(name.c_str(), c.mode);
    EXPECT_EQ(f != nullptr, c.opens) << c.mode;
    if (f) {
      if (c.write) std::fputs(c.write, f);
      if (!c.write) {
        char buf[32] = "";
        EXPECT_STREQ(std::fgets(buf, sizeof buf, f), c.after) << c.mode;
      }
      std::fclose(f);
    }
    if (c.after) EXPECT_EQ(ReadFile(path), c.after) << c.mode;
  }
  // A link at the name is not followed, for reading or writing.
  fs::create_symlink(path, link);
  for (const char* mode : {"r", "a", "w"})
    EXPECT_EQ(knl_open_qbx_file((name + ".lnk").c_str(), mode), nullptr) << mode;
  EXPECT_EQ(ReadFile(path), "new");
  fs::remove(link);
  fs::remove(path);
  if (made) rmdir("/qbx");
}

TEST(Files, HelpLibrary) {
  router_test::StartKernel();
  char name[512];
  {
    ScopedEnv help("QBXHELP", "/somewhere/my.hlb");
    EXPECT_EQ(knl_get_help_file_name(name, sizeof name), 1);
    EXPECT_STREQ(name, "/somewhere/my.hlb");
  }
  ScopedEnv help("QBXHELP", std::nullopt);
  if (!fs::exists("qbx.hlb")) {
    EXPECT_EQ(knl_get_help_file_name(name, sizeof name), 0);
    EXPECT_STREQ(name, "qbx.hlb");
  }
}

// The router's folder is searched for the help library only when the
// current folder can be read: from a folder that is gone, a library in the
// router's folder is not found. (Each case runs in a child, which may set
// ROOT and leave its folder.)
TEST(Files, TheHelpLibraryOfTheRoutersFolderOnlyWhenTheCurrentFolderCanBeRead) {
  router_test::StartKernel();
  ScopedEnv help("QBXHELP", std::nullopt);
  struct Case {
    const char* what;
    bool cwd_gone;
    int found;
    bool in_root;  // the name found is the router folder's library
  };
  static const Case kCases[] = {
      {"the current folder can be read", false, 1, true},
      {"the current folder is gone", true, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir root, here;
    std::ofstream(root.path() / "qbx.hlb") << "CNV_HELP V1.01";
    struct Arg {
      const Case* c;
      std::string root, here;
    } arg{&c, root.path().string() + "/", (here.path() / "cwd").string()};
    fs::create_directory(arg.here);
    const int code = router_test::RunInChild(
        [](void* p) -> int {
          const Arg& a = *static_cast<Arg*>(p);
          if (!router_test::SetQbxEntry("ROOT", a.root)) return 10;
          if (chdir(a.here.c_str()) != 0) return 11;
          if (a.c->cwd_gone && rmdir(a.here.c_str()) != 0) return 12;
          char name[1024];
          const int found = knl_get_help_file_name(name, sizeof name);
          if (found != a.c->found) return 20 + found;
          const std::string want = a.c->in_root ? a.root + "qbx.hlb" : "qbx.hlb";
          return want == name ? 0 : 30;
        },
        &arg);
    EXPECT_EQ(code, 0);
  }
}

// A current folder as long as the system allows is told whole, with its
// closing slash, and nothing is written past the work area.
int LongestCurrentFolderCheck(void* arg) {
  if (chdir(static_cast<const char*>(arg)) != 0) return 2;
  char here[8192];
  if (!getcwd(here, sizeof here)) return 3;
  size_t len = std::strlen(here);
  while (len < 4095) {
    size_t step = 4095 - len < 201 ? 4095 - len : 201;
    if (4095 - len - step == 1) --step;
    const std::string name(step - 1, 'd');
    if (mkdir(name.c_str(), 0700) != 0 || chdir(name.c_str()) != 0) return 4;
    len += step;
  }
  if (!getcwd(here, sizeof here) || std::strlen(here) != 4095) return 5;
  char told[5000];
  if (knl_get_current_directory(told, sizeof told) != QBX_STS_OK) return 6;
  if (std::strlen(told) != 4096 || told[4095] != '/' || std::strncmp(told, here, 4095) != 0) return 7;
  return 0;
}

TEST(Directories, TheLongestCurrentFolderIsToldWhole) {
  router_test::StartKernel();
  TempDir dir;
  const std::string top = dir.path().string();
  EXPECT_EQ(router_test::RunInChild(LongestCurrentFolderCheck, const_cast<char*>(top.c_str())), 0);
}

}  // namespace
