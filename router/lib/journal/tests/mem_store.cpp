#include "router/lib/journal/tests/mem_store.h"

#include <algorithm>
#include <cstring>

namespace jnl_test {

MemStore::MemStore(const std::vector<uint32_t>& segments) {
  for (uint32_t n : segments) {
    disks_.emplace_back(size_t{n} * jnlcore::kSegBytes);
    for (uint32_t s = 0; s < n; ++s) jnlcore::FormatSegmentImage(disks_.back().data() + size_t{s} * jnlcore::kSegBytes);
  }
}

std::vector<uint32_t> MemStore::segments() const {
  std::vector<uint32_t> out;
  for (const auto& d : disks_) out.push_back(static_cast<uint32_t>(d.size() / jnlcore::kSegBytes));
  return out;
}

qbx_status_t MemStore::ReadSegment(uint32_t disk, uint32_t segment, uint8_t* image) {
  if (disk < 1 || disk > disks_.size() || segment < 1 || size_t{segment} * jnlcore::kSegBytes > disks_[disk - 1].size())
    return JNL_STS_RNF;
  std::memcpy(image, Segment(disk, segment), jnlcore::kSegBytes);
  reads_.push_back(segment);
  return QBX_STS_OK;
}

qbx_status_t MemStore::WriteBlocks(uint32_t disk, uint32_t segment, uint32_t lo, uint32_t hi, const uint8_t* blocks) {
  if (disk < 1 || disk > disks_.size() || segment < 1 || size_t{segment} * jnlcore::kSegBytes > disks_[disk - 1].size() ||
      lo < 1 || hi > jnlcore::kSegBlocks || lo > hi)
    return QBX_STS_JOUFILFUL;
  uint64_t n = uint64_t{hi - lo + 1} * jnlcore::kBlockBytes;
  if (cut_) {
    // A disk writes a block whole or not at all.
    n = std::min(n, budget_ / jnlcore::kBlockBytes * jnlcore::kBlockBytes);
    budget_ = n < uint64_t{hi - lo + 1} * jnlcore::kBlockBytes ? 0 : budget_ - n;
  }
  std::memcpy(Segment(disk, segment) + (lo - 1) * jnlcore::kBlockBytes, blocks, n);
  bytes_written_ += n;
  ++writes_;
  return QBX_STS_OK;
}

}  // namespace jnl_test
