// The durable writes of one journal, done by a thread of its own so that the
// event loop goes on reading requests while the disk works.
//
// The loop queues copies of runs of blocks and marks the end of each flush
// with its ticket. The writer takes everything queued since its last write
// at once: runs that touch or overlap on one file go out as one positional
// write, later bytes over earlier ones, and once all of them are written
// each file they went to is synced once (fdatasync), so that a flush whose
// blocks lie in several places of a file costs one wait for the disk, not
// one per place. Only when the syncs are back does it post,
// as an event of the owner's subsystem (evt_post), the tickets that this
// made durable: a flush is reported done after every byte queued before it
// is on disk, never before, and tickets are reported in the order they were
// marked. A write that fails stops the writer: what was queued after it is
// not written, no later ticket is reported, and the completion carries the
// error.
#pragma once

#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "router/lib/kernel/knl_busy_poll.h"

namespace knl_jnl {

// The message of a writer's completion event.
struct WriteDone {
  uint32_t owner;        // the id the owner gave the writer
  int32_t first_ticket;  // flush tickets made durable, first to last;
  int32_t last_ticket;   // none when `tickets` is 0
  uint32_t tickets;
  int32_t error;         // errno of the write that failed, or 0
  uint32_t file;         // for a failed write: the file's tag, its
  int64_t offset;        // offset and its length
  uint32_t bytes;
};

class Writer {
 public:
  // Completions are posted as event (`sbs`, `evtcod`) with a WriteDone.
  Writer(int32_t sbs, int32_t evtcod, uint32_t owner);
  // Waits for what is queued, then ends the thread.
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Queues `n` bytes from `p` for descriptor `fd` at `offset`; `file` tags
  // the file in an error report. They are written with the next flush's end
  // (or a drain), together with everything else queued by then.
  void Queue(int fd, uint32_t file, int64_t offset, const void* p, uint32_t n);
  // Everything queued so far makes flush `ticket` durable.
  void EndFlush(int32_t ticket);
  // Waits until everything queued was written or a write failed: the loop
  // does so before it reads, resizes or closes the files.
  void Drain();
  // Durable writes made (syncs of a file after its writes) and bytes
  // written.
  uint64_t durable_writes() const { return durable_writes_.load(std::memory_order_relaxed); }
  uint64_t bytes_written() const { return bytes_written_.load(std::memory_order_relaxed); }

 private:
  struct Job {
    int fd;  // -1: the end of a flush
    uint32_t file;
    int64_t offset;
    int32_t ticket;
    std::vector<uint8_t> bytes;
  };
  void Run();
  // Looks for work without sleeping until `until`; `lock` is let go
  // meanwhile.
  void PollForWork(std::unique_lock<std::mutex>& lock, knl_busy::BusyPoll::Clock::time_point until);
  // Writes out what `jobs` holds and reports it, with `lock` let go
  // meanwhile; false when it failed (the writer has stopped then).
  bool WriteAndReport(std::unique_lock<std::mutex>& lock, const std::vector<Job>& jobs);
  // Writes the jobs, as few writes as they allow, then syncs each file
  // written; the errno of a failure and the file and run it failed in, or
  // 0.
  int WriteOut(const std::vector<Job>& jobs, WriteDone* done);

  const int32_t sbs_, evtcod_;
  const uint32_t owner_;
  std::mutex mutex_;
  std::condition_variable work_, idle_;
  std::vector<Job> queued_;
  // wanted_: what is queued is to be written now (a flush ended, or the
  // loop waits in Drain).
  bool busy_ = false, stop_ = false, failed_ = false, wanted_ = false;
  // Set with wanted_ or stop_, for the writer's look without the lock.
  std::atomic<bool> called_{false};
  knl_busy::BusyPoll busy_poll_;
  std::atomic<uint64_t> durable_writes_{0}, bytes_written_{0};
  std::thread thread_;
};

}  // namespace knl_jnl
