// The writer thread of a journal.
#include "router/lib/kernel/knl_jnl_writer.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_file.h"

namespace knl_jnl {

Writer::Writer(int32_t sbs, int32_t evtcod, uint32_t owner) : sbs_(sbs), evtcod_(evtcod), owner_(owner) {
  // The loop's waits watch for completions before the first one is posted.
  evt_post_prepare();
  // Signals stay with the process's other threads.
  sigset_t all, was;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &was);
  thread_ = std::thread([this] { Run(); });
  pthread_sigmask(SIG_SETMASK, &was, nullptr);
}

Writer::~Writer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    called_.store(true, std::memory_order_release);
  }
  work_.notify_one();
  thread_.join();
}

void Writer::Queue(int fd, uint32_t file, int64_t offset, const void* p, uint32_t n, const void* completion) {
  const auto* b = static_cast<const uint8_t*>(p);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_) return;  // nothing more is written
    queued_.push_back(Job{fd, file, offset, completion, std::vector<uint8_t>(b, b + n)});
    wanted_ = true;
    called_.store(true, std::memory_order_release);
  }
  work_.notify_one();
}

void Writer::Drain() { Drain(std::chrono::milliseconds::max()); }

bool Writer::Drain(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!queued_.empty() && !wanted_) {
    wanted_ = true;
    called_.store(true, std::memory_order_release);
    work_.notify_one();
  }
  const auto drained = [this] { return failed_ || (queued_.empty() && !busy_); };
  if (limit == std::chrono::milliseconds::max()) {
    idle_.wait(lock, drained);
    return true;
  }
  return idle_.wait_for(lock, limit, drained);
}

int Writer::WriteOut(const std::vector<Job>& jobs, WriteFailed* failed) {
  auto fail = [failed](const Job& j) {
    failed->error = errno;
    failed->file = j.file;
    failed->offset = j.offset;
    failed->bytes = static_cast<uint32_t>(j.bytes.size());
    return failed->error;
  };
  // Each run as it was queued, in that order: a later run over the same
  // blocks lands after the earlier one.
  for (const Job& j : jobs) {
    size_t done_bytes = 0;
    while (done_bytes < j.bytes.size()) {
      struct iovec iov = {const_cast<uint8_t*>(j.bytes.data()) + done_bytes, j.bytes.size() - done_bytes};
      long n = knl_fs.pwritev_fs(j.fd, &iov, 1, j.offset + static_cast<int64_t>(done_bytes));
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) errno = ENOSPC;  // nothing written and no reason given: the disk took nothing
      if (n <= 0) return fail(j);
      bytes_written_.fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);
      done_bytes += static_cast<size_t>(n);
    }
  }
  // Each file once, after all its runs; a failed sync leaves the data of
  // every run of that file in doubt, and is reported with its first run.
  // (A journal has at most 16 files.)
  std::vector<int> synced;
  for (const Job& j : jobs) {
    if (std::find(synced.begin(), synced.end(), j.fd) != synced.end()) continue;
    int rc;
    do rc = knl_fs.fdatasync_fs(j.fd);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) return fail(j);
    synced.push_back(j.fd);
    durable_writes_.fetch_add(1, std::memory_order_relaxed);
  }
  return 0;
}

void Writer::PollForWork(std::unique_lock<std::mutex>& lock, knl_busy::BusyPoll::Clock::time_point until) {
  if (knl_busy::BusyPoll::Clock::now() >= until) return;
  lock.unlock();
  // (Given up once another thread had to wait for the processor.)
  while (!called_.load(std::memory_order_acquire) && knl_busy::BusyPoll::Clock::now() < until &&
         !knl_busy::YieldGaveProcessorAway()) {
  }
  lock.lock();
}

bool Writer::WriteAndReport(std::unique_lock<std::mutex>& lock, const std::vector<Job>& jobs) {
  busy_ = true;
  lock.unlock();
  WriteFailed failed = {};
  failed.owner = owner_;
  const int error = WriteOut(jobs, &failed);
  if (error != 0) {
    // Nothing of this batch is reported durable.
    evt_post(sbs_, evtcod_, &failed, sizeof failed);
  } else {
    for (const Job& j : jobs) evt_post(sbs_, evtcod_, &j.completion, sizeof j.completion);
  }
  lock.lock();
  busy_ = false;
  if (error != 0) {
    failed_ = true;
    queued_.clear();
    idle_.notify_all();
    return false;
  }
  if (queued_.empty()) idle_.notify_all();
  return true;
}

void Writer::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    const auto until = busy_poll_.Start();
    if (!stop_ && !wanted_) PollForWork(lock, until);
    work_.wait(lock, [this] { return stop_ || (wanted_ && !queued_.empty()); });
    busy_poll_.End();
    if (queued_.empty()) break;  // stopped, and nothing left
    std::vector<Job> jobs;
    jobs.swap(queued_);
    wanted_ = false;
    called_.store(stop_, std::memory_order_relaxed);
    if (!WriteAndReport(lock, jobs)) {
      // Later writes are not made: they would follow a hole.
      work_.wait(lock, [this] { return stop_; });
      break;
    }
  }
}

}  // namespace knl_jnl
