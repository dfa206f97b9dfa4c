// The writer thread of a journal: one write per run queued, its one sync per
// file after the writes, the order and moment of its completions, and a
// failed write or sync.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_jnl_writer.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/tim.h"

using platform::testing::TempDir;

namespace {

constexpr int32_t kSbs = env_sbs_crm;
constexpr int32_t kEvt = 31;

// The kernel's positional writes and data syncs, recorded in their order;
// the disk can be held (a write waits in the call until it is let go) or
// made to fail.
struct Disk {
  struct Write {
    int64_t offset;
    size_t bytes;
  };
  std::mutex m;
  std::condition_variable cv;
  bool held = false;
  int in_call = 0;   // writes inside the call now
  int fail_with = 0;  // errno the next writes fail with
  int fail_sync_with = 0;  // errno the next syncs fail with
  std::vector<Write> writes;
  std::string calls;  // "w" for each write, "s" for each sync, in order
  bool synced = false;  // a sync has returned
};
Disk* g_disk = nullptr;

long RecordedPwritev(int fd, const struct iovec* iov, int n, int64_t offset) {
  Disk& d = *g_disk;
  std::unique_lock<std::mutex> lock(d.m);
  ++d.in_call;
  d.cv.notify_all();
  d.cv.wait(lock, [&] { return !d.held; });
  --d.in_call;
  size_t bytes = 0;
  for (int i = 0; i < n; ++i) bytes += iov[i].iov_len;
  d.writes.push_back({offset, bytes});
  d.calls += 'w';
  long rc;
  if (d.fail_with != 0) {
    errno = d.fail_with;
    rc = -1;
  } else {
    rc = knl_fs_system.pwritev_fs(fd, iov, n, offset);
  }
  return rc;
}

int RecordedFdatasync(int fd) {
  Disk& d = *g_disk;
  std::lock_guard<std::mutex> lock(d.m);
  d.calls += 's';
  if (d.fail_sync_with != 0) {
    errno = d.fail_sync_with;
    return -1;
  }
  const int rc = knl_fs_system.fdatasync_fs(fd);
  d.synced = true;
  return rc;
}

// The completion records reported durable, in order, and the failures.
std::vector<const void*> g_done;
std::vector<knl_jnl::WriteFailed> g_failed;
// Whether a sync had returned when each completion arrived.
std::vector<bool> g_done_after_sync;
// Completion records of the tests: their addresses tell them apart.
const char g_rec[8] = {};
const void* Rec(int i) { return &g_rec[i]; }

qbx_status_t OnDone(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen == static_cast<int32_t>(sizeof(knl_jnl::WriteFailed))) {
    knl_jnl::WriteFailed f;
    std::memcpy(&f, msgptr, sizeof f);
    g_failed.push_back(f);
    return QBX_STS_OK;
  }
  if (msglen != static_cast<int32_t>(sizeof(const void*))) return QBX_STS_OK;
  const void* d;
  std::memcpy(&d, msgptr, sizeof d);
  g_done.push_back(d);
  std::lock_guard<std::mutex> lock(g_disk->m);
  g_done_after_sync.push_back(g_disk->synced);
  return QBX_STS_OK;
}

class JournalWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    router_test::StartKernel();
    evt_listen(kSbs, kEvt, OnDone);
    g_done.clear();
    g_failed.clear();
    g_done_after_sync.clear();
    g_disk = &disk_;
    saved_ = knl_fs;
    knl_fs.pwritev_fs = RecordedPwritev;
    knl_fs.fdatasync_fs = RecordedFdatasync;
    path_ = (tmp_.path() / "file").string();
    // As a journal's writer has it: not written through.
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    Let();
    if (fd_ >= 0) close(fd_);
    knl_fs = saved_;
    g_disk = nullptr;
  }
  void Hold() {
    std::lock_guard<std::mutex> lock(disk_.m);
    disk_.held = true;
  }
  void Let() {
    std::lock_guard<std::mutex> lock(disk_.m);
    disk_.held = false;
    disk_.cv.notify_all();
  }
  // Waits until a write sits in the held call.
  bool WriteInCall() {
    std::unique_lock<std::mutex> lock(disk_.m);
    return disk_.cv.wait_for(lock, std::chrono::seconds(10), [&] { return disk_.in_call > 0; });
  }
  // Runs the loop as the engine's does until `ready` holds or the limit passed.
  static bool RunLoopUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ready() && std::chrono::steady_clock::now() < end) {
      evt_dispatch();
      if (!tim_dispatch()) knl_io_poll(20);
    }
    return ready();
  }
  std::string Contents() {
    std::string s(static_cast<size_t>(lseek(fd_, 0, SEEK_END)), '\0');
    EXPECT_EQ(pread(fd_, s.data(), s.size(), 0), static_cast<ssize_t>(s.size()));
    return s;
  }

  TempDir tmp_;
  Disk disk_;
  knl_fs_table_t saved_;
  std::string path_;
  int fd_ = -1;
};

// Runs queued while a write is on its way go out in the next batch, each
// run a write of its own in the order queued (a later run over the same
// block lands after the earlier one); the runs of a batch cost one sync of
// the file, after all their writes; every completion is reported once, in
// order, each after the sync that holds it has returned, and none while the
// disk still holds it.
TEST_F(JournalWriter, WhatArrivesDuringAWriteGoesInTheNextBatchAndCompletionsFollowTheDisk) {
  knl_jnl::Writer w(kSbs, kEvt, 7);
  Hold();
  w.Queue(fd_, 1, 0, std::string(512, 'a').data(), 512, Rec(1));
  ASSERT_TRUE(WriteInCall());
  // While the first write is held: the block being filled written again
  // with more in it, the blocks after it, and a run that does not touch
  // them.
  w.Queue(fd_, 1, 0, (std::string(512, 'b')).data(), 512, Rec(2));
  w.Queue(fd_, 1, 512, (std::string(1024, 'c')).data(), 1024, Rec(3));
  w.Queue(fd_, 1, 4096, (std::string(512, 'd')).data(), 512, Rec(4));
  EXPECT_FALSE(RunLoopUntil([] { return !g_done.empty(); }, std::chrono::milliseconds(200)))
      << "a write was reported before the disk had it";
  Let();
  ASSERT_TRUE(RunLoopUntil([] { return g_done.size() == 4; }, std::chrono::seconds(10)));
  w.Drain();
  {
    std::lock_guard<std::mutex> lock(disk_.m);
    ASSERT_EQ(disk_.writes.size(), 4u);  // one for each run, none gathered
    EXPECT_EQ(disk_.writes[1].offset, 0);
    EXPECT_EQ(disk_.writes[1].bytes, 512u);
    EXPECT_EQ(disk_.writes[2].offset, 512);
    EXPECT_EQ(disk_.writes[2].bytes, 1024u);
    EXPECT_EQ(disk_.writes[3].offset, 4096);
    EXPECT_EQ(disk_.calls, "wswwws");
  }
  EXPECT_EQ(w.durable_writes(), 2u);
  EXPECT_EQ(w.bytes_written(), 512u + 512 + 1024 + 512);
  EXPECT_EQ(g_done, (std::vector<const void*>{Rec(1), Rec(2), Rec(3), Rec(4)}));
  EXPECT_TRUE(g_failed.empty());
  for (bool after : g_done_after_sync) EXPECT_TRUE(after);
  const std::string on_disk = Contents();
  ASSERT_EQ(on_disk.size(), 4608u);
  EXPECT_EQ(on_disk.substr(0, 512), std::string(512, 'b'));
  EXPECT_EQ(on_disk.substr(512, 1024), std::string(1024, 'c'));
  EXPECT_EQ(on_disk.substr(4096), std::string(512, 'd'));
}

// A drain with a limit returns false while the disk holds a write past it,
// and true once the write and its sync are done.
TEST_F(JournalWriter, ADrainWithALimitEndsThenWhileTheDiskHoldsAWrite) {
  knl_jnl::Writer w(kSbs, kEvt, 7);
  Hold();
  w.Queue(fd_, 1, 0, std::string(512, 'a').data(), 512, Rec(1));
  ASSERT_TRUE(WriteInCall());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(w.Drain(std::chrono::milliseconds(100)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  Let();
  EXPECT_TRUE(w.Drain(std::chrono::seconds(10)));
  ASSERT_TRUE(RunLoopUntil([] { return g_done.size() == 1; }, std::chrono::seconds(10)));
  std::lock_guard<std::mutex> lock(disk_.m);
  EXPECT_EQ(disk_.calls, "ws");
}

// A write that fails is reported with its cause; no run of its batch or
// queued after it is reported done, nothing after it is written, and a
// drain does not wait for what will never be written.
TEST_F(JournalWriter, AFailedWriteReportsNoLaterCompletion) {
  knl_jnl::Writer w(kSbs, kEvt, 9);
  w.Queue(fd_, 3, 0, std::string(512, 'a').data(), 512, Rec(1));
  ASSERT_TRUE(RunLoopUntil([] { return g_done.size() == 1; }, std::chrono::seconds(10)));
  Hold();
  w.Queue(fd_, 3, 512, std::string(512, 'b').data(), 512, Rec(2));
  ASSERT_TRUE(WriteInCall());
  w.Queue(fd_, 3, 1024, std::string(512, 'c').data(), 512, Rec(3));
  {
    std::lock_guard<std::mutex> lock(disk_.m);
    disk_.fail_with = EIO;
  }
  Let();
  ASSERT_TRUE(RunLoopUntil([] { return g_failed.size() == 1; }, std::chrono::seconds(10)));
  EXPECT_EQ(g_failed[0].error, EIO);
  EXPECT_EQ(g_failed[0].file, 3u);
  EXPECT_EQ(g_failed[0].owner, 9u);
  EXPECT_EQ(g_failed[0].offset, 512);
  w.Queue(fd_, 3, 1536, std::string(512, 'e').data(), 512, Rec(4));
  w.Drain();
  EXPECT_FALSE(RunLoopUntil([] { return g_done.size() > 1 || g_failed.size() > 1; }, std::chrono::milliseconds(200)));
  std::lock_guard<std::mutex> lock(disk_.m);
  EXPECT_EQ(disk_.writes.size(), 2u);
  EXPECT_EQ(w.durable_writes(), 1u);
}

// A sync that fails leaves its batch in doubt: the error is reported with
// the file, no run of the batch is reported done, and nothing queued later
// is written.
TEST_F(JournalWriter, AFailedSyncReportsNoCompletion) {
  knl_jnl::Writer w(kSbs, kEvt, 2);
  Hold();
  w.Queue(fd_, 6, 0, std::string(512, 'a').data(), 512, Rec(1));
  ASSERT_TRUE(WriteInCall());
  w.Queue(fd_, 6, 8192, std::string(512, 'b').data(), 512, Rec(2));
  {
    std::lock_guard<std::mutex> lock(disk_.m);
    disk_.fail_sync_with = EIO;
  }
  Let();
  ASSERT_TRUE(RunLoopUntil([] { return !g_failed.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(g_failed[0].error, EIO);
  EXPECT_EQ(g_failed[0].file, 6u);
  w.Queue(fd_, 6, 512, std::string(512, 'c').data(), 512, Rec(3));
  w.Drain();
  EXPECT_FALSE(RunLoopUntil([] { return !g_done.empty() || g_failed.size() > 1; }, std::chrono::milliseconds(200)));
  std::lock_guard<std::mutex> lock(disk_.m);
  EXPECT_EQ(disk_.calls, "ws");
  EXPECT_EQ(w.durable_writes(), 0u);
}

// After a write the writer looks for the next flush without sleeping, for
// the busy-poll time at most: a flush that comes meanwhile is written and
// reported as any other, and a writer with nothing to do sleeps, so that
// the process burns no processor time while nothing comes.
TEST_F(JournalWriter, AnIdleWriterSleepsOnceTheBusyPollTimeIsOver) {
  knl_jnl::Writer w(kSbs, kEvt, 4);
  // Flushes one after the other, each soon after the last: the writer's
  // waits are short, and it comes to poll for the next flush.
  constexpr int32_t kFlushes = 30;
  std::string expected;
  for (int32_t ticket = 1; ticket <= kFlushes; ++ticket) {
    const std::string block(512, static_cast<char>('A' + ticket));
    w.Queue(fd_, 1, 512 * (ticket - 1), block.data(), 512, Rec(ticket % 8));
    expected += block;
    ASSERT_TRUE(RunLoopUntil([&] { return g_done.size() == static_cast<size_t>(ticket); }, std::chrono::seconds(10)));
    EXPECT_EQ(g_done.back(), Rec(ticket % 8));
  }
  EXPECT_EQ(Contents(), expected);
  EXPECT_EQ(w.durable_writes(), static_cast<uint64_t>(kFlushes));
  const auto process_cpu_ms = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (static_cast<double>(u.ru_utime.tv_sec) + static_cast<double>(u.ru_stime.tv_sec)) * 1e3 +
           (static_cast<double>(u.ru_utime.tv_usec) + static_cast<double>(u.ru_stime.tv_usec)) / 1e3;
  };
  const double busy_ms = knl_busy_poll_usecs() / 1000.0;
  // The idle time measured: nothing in the process works meanwhile but the
  // writer, if it polls.
  const double before = process_cpu_ms();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double after = process_cpu_ms();
  EXPECT_LT(after - before, busy_ms + 60) << "the idle writer polled past its busy-poll time";
}

}  // namespace
