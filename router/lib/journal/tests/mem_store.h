// A journal store in memory: the segments of one to sixteen disks, formatted
// as new journal files are. A write can be cut after a chosen number of
// bytes, as a crash in the middle of a write leaves a file: the whole blocks
// before the cut are written (a disk writes a block whole or not at all),
// the rest of that write and every later one are lost.
#pragma once

#include <cstdint>
#include <vector>

#include "router/lib/journal/jnl_core.h"

namespace jnl_test {

class MemStore : public jnlcore::Store {
 public:
  explicit MemStore(const std::vector<uint32_t>& segments);
  qbx_status_t ReadSegment(uint32_t disk, uint32_t segment, uint8_t* image) override;
  qbx_status_t WriteBlocks(uint32_t disk, uint32_t segment, uint32_t lo, uint32_t hi, const uint8_t* blocks) override;

  std::vector<uint32_t> segments() const;
  uint8_t* Segment(uint32_t disk, uint32_t segment) { return disks_[disk - 1].data() + (segment - 1) * jnlcore::kSegBytes; }
  // Bytes written so far by WriteBlocks.
  uint64_t bytes_written() const { return bytes_written_; }
  // From now on, only `n` more bytes reach the store; the rest of every write is lost.
  void CutAfter(uint64_t n) {
    cut_ = true;
    budget_ = n;
  }
  int writes() const { return writes_; }
  // Segment numbers read so far, in the order read.
  const std::vector<uint32_t>& reads() const { return reads_; }

 private:
  std::vector<std::vector<uint8_t>> disks_;
  uint64_t bytes_written_ = 0;
  bool cut_ = false;
  uint64_t budget_ = 0;
  int writes_ = 0;
  std::vector<uint32_t> reads_;
};

}  // namespace jnl_test
