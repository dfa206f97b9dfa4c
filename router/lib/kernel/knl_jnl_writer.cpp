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

namespace {

// A stretch of one file that one positional write covers.
struct Stretch {
  int fd;
  uint32_t file;
  int64_t start;
  std::vector<uint8_t> bytes;
  int64_t end() const { return start + static_cast<int64_t>(bytes.size()); }
};

// Puts `n` bytes at `offset` into the run (they touch or overlap it), over
// what it held there.
void Merge(Stretch* r, int64_t offset, const uint8_t* p, size_t n) {
  const int64_t start = std::min(r->start, offset);
  const int64_t end = std::max(r->end(), offset + static_cast<int64_t>(n));
  if (start < r->start) r->bytes.insert(r->bytes.begin(), static_cast<size_t>(r->start - start), 0);
  r->start = start;
  r->bytes.resize(static_cast<size_t>(end - start));
  std::memcpy(r->bytes.data() + (offset - start), p, n);
}

}  // namespace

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

void Writer::Queue(int fd, uint32_t file, int64_t offset, const void* p, uint32_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_) return;  // nothing more is written
    queued_.push_back(Job{fd, file, offset, 0, std::vector<uint8_t>(b, b + n)});
  }
  // The writer is woken by the end of the flush: the blocks of one flush
  // go out together, and the loop never waits for the lock on a writer
  // that took the first of them.
}

void Writer::EndFlush(int32_t ticket) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_) return;
    queued_.push_back(Job{-1, 0, 0, ticket, {}});
    wanted_ = true;
    called_.store(true, std::memory_order_release);
  }
  work_.notify_one();
}

void Writer::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!queued_.empty() && !wanted_) {
    wanted_ = true;
    called_.store(true, std::memory_order_release);
    work_.notify_one();
  }
  idle_.wait(lock, [this] { return failed_ || (queued_.empty() && !busy_); });
}

int Writer::WriteOut(const std::vector<Job>& jobs, WriteDone* done) {
  std::vector<Stretch> runs;
  for (const Job& j : jobs) {
    if (j.fd < 0) {
      if (done->tickets++ == 0) done->first_ticket = j.ticket;
      done->last_ticket = j.ticket;
      continue;
    }
    if (j.bytes.empty()) continue;
    // Only the last run may take it: the bytes of a job go out after those
    // of every job queued before it.
    Stretch* last = runs.empty() ? nullptr : &runs.back();
    if (last && last->fd == j.fd && j.offset <= last->end() &&
        j.offset + static_cast<int64_t>(j.bytes.size()) >= last->start)
      Merge(last, j.offset, j.bytes.data(), j.bytes.size());
    else
      runs.push_back(Stretch{j.fd, j.file, j.offset, j.bytes});
  }
  auto failed = [done](const Stretch& r) {
    done->error = errno;
    done->file = r.file;
    done->offset = r.start;
    done->bytes = static_cast<uint32_t>(r.bytes.size());
    return done->error;
  };
  for (const Stretch& r : runs) {
    size_t done_bytes = 0;
    while (done_bytes < r.bytes.size()) {
      struct iovec iov = {const_cast<uint8_t*>(r.bytes.data()) + done_bytes, r.bytes.size() - done_bytes};
      long n = knl_fs.pwritev_fs(r.fd, &iov, 1, r.start + static_cast<int64_t>(done_bytes));
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) errno = ENOSPC;  // nothing written and no reason given: the disk took nothing
      if (n <= 0) return failed(r);
      bytes_written_.fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);
      done_bytes += static_cast<size_t>(n);
    }
  }
  // Each file once, after all its runs; a failed sync leaves the data of
  // every run of that file in doubt, and is reported with its first run.
  // (A journal has at most 16 files.)
  std::vector<int> synced;
  for (const Stretch& r : runs) {
    if (std::find(synced.begin(), synced.end(), r.fd) != synced.end()) continue;
    int rc;
    do rc = knl_fs.fdatasync_fs(r.fd);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) return failed(r);
    synced.push_back(r.fd);
    durable_writes_.fetch_add(1, std::memory_order_relaxed);
  }
  return 0;
}

void Writer::PollForWork(std::unique_lock<std::mutex>& lock, knl_busy::BusyPoll::Clock::time_point until) {
  if (knl_busy::BusyPoll::Clock::now() >= until) return;
  lock.unlock();
  while (!called_.load(std::memory_order_acquire) && knl_busy::BusyPoll::Clock::now() < until) sched_yield();
  lock.lock();
}

bool Writer::WriteAndReport(std::unique_lock<std::mutex>& lock, const std::vector<Job>& jobs) {
  busy_ = true;
  lock.unlock();
  WriteDone done = {};
  done.owner = owner_;
  const int error = WriteOut(jobs, &done);
  if (error != 0) {
    // Nothing after the failed write is reported durable.
    done.tickets = 0;
    done.first_ticket = done.last_ticket = 0;
  }
  if (error != 0 || done.tickets > 0) evt_post(sbs_, evtcod_, &done, sizeof done);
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
