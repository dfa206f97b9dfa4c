// The durable writes of one journal, done by a thread of its own so that the
// event loop goes on reading requests while the disk works.
//
// The loop queues copies of runs of blocks (knl_jnl_runtime_write, at most
// one I/O buffer of 32 blocks each), each with the completion record to
// report when it is on disk. The writer takes everything queued since its
// last write at once: each run goes out as a positional write of its own,
// in the order queued, and once all of them are written each file they
// went to is synced once (fdatasync), so that the runs of several buffers
// cost one wait for the disk, not one per run. Only when the syncs are back
// does it post, as events of the owner's subsystem (evt_post), the
// completion records of the runs this made durable, one event each, in the
// order the runs were queued: a run is reported done after every byte
// queued before it is on disk, never before. A write that fails stops the
// writer: what was queued after it is not written, no later run is
// reported, and a WriteFailed event carries the error.
#pragma once

#include <stdint.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "router/lib/kernel/knl_busy_poll.h"
#include "router/lib/kernel/knl_net.h"

namespace knl_jnl {

// The message of a writer's event when a write or sync failed; the event of
// a run made durable holds its completion record's address alone.
struct WriteFailed {
  uint32_t owner;   // the id the owner gave the writer
  int32_t error;    // errno of the write that failed
  uint32_t file;    // the file's tag, the run's offset and its length
  int64_t offset;
  uint32_t bytes;
};

class Writer {
 public:
  // Completions are posted as event (`sbs`, `evtcod`): the address of a
  // run's completion record, or a WriteFailed.
  Writer(int32_t sbs, int32_t evtcod, uint32_t owner);
  // Waits for what is queued, then ends the thread.
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Queues `n` bytes from `p` for descriptor `fd` at `offset`; `file` tags
  // the file in an error report. `completion` is posted once they are on
  // disk.
  void Queue(int fd, uint32_t file, int64_t offset, const void* p, uint32_t n, const void* completion);
  // Waits until everything queued was written or a write failed: the loop
  // does so before it reads, resizes or closes the files.
  void Drain();
  // The same, waiting at most `limit`: false when the writes queued are
  // still on their way then.
  bool Drain(std::chrono::milliseconds limit);
  // Durable writes made (syncs of a file after its writes) and bytes
  // written.
  uint64_t durable_writes() const { return durable_writes_.load(std::memory_order_relaxed); }
  uint64_t bytes_written() const { return bytes_written_.load(std::memory_order_relaxed); }
  uint32_t owner() const { return owner_; }

 private:
  struct Job {
    int fd;
    uint32_t file;
    int64_t offset;
    const void* completion;
    std::vector<uint8_t> bytes;
  };
  void Run();
  // Looks for work without sleeping until `until`; `lock` is let go
  // meanwhile.
  void PollForWork(std::unique_lock<std::mutex>& lock, knl_busy::BusyPoll::Clock::time_point until);
  // Writes out what `jobs` holds and reports it, with `lock` let go
  // meanwhile; false when it failed (the writer has stopped then).
  bool WriteAndReport(std::unique_lock<std::mutex>& lock, const std::vector<Job>& jobs);
  // Writes the jobs, one write each, then syncs each file written; the
  // errno of a failure and the file and run it failed in, or 0.
  int WriteOut(const std::vector<Job>& jobs, WriteFailed* failed);

  const int32_t sbs_, evtcod_;
  const uint32_t owner_;
  std::mutex mutex_;
  std::condition_variable work_, idle_;
  std::vector<Job> queued_;
  // wanted_: what is queued is to be written now.
  bool busy_ = false, stop_ = false, failed_ = false, wanted_ = false;
  // Set with wanted_ or stop_, for the writer's look without the lock.
  std::atomic<bool> called_{false};
  knl_busy::BusyPoll busy_poll_;
  std::atomic<uint64_t> durable_writes_{0}, bytes_written_{0};
  std::thread thread_;
};

// From now on the run-time writes of file object `h` (knl_jnl_runtime_write)
// go to `w`, through its descriptor `fd` of the file, tagged `file`; their
// completions come back when `w` has them on disk. Waiting for an I/O of
// `h` (knl_jnl_check_io_done) waits for `w`. DetachWriter ends this.
void AttachWriter(knl_handle_t* h, Writer* w, int fd, uint32_t file);
void DetachWriter(knl_handle_t* h);

}  // namespace knl_jnl
