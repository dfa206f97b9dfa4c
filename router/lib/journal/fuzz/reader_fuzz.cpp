// Journal segments as a crash or a damaged disk leaves them: the start-up
// scan rebuilds the index from them, every record found is read back (by
// write order and by entry), entries are deleted, and a new record written
// and flushed must be found again by the next open. Nothing read from the
// segments may be taken as a length or location unchecked, end the process
// or read outside a segment.
//
// Input: a byte of disks (1 to 3) and a byte of segments per disk (1 to 16),
// then chunks laid over the formatted segments: segment index, block (0 to
// 31), a 16-bit length (at most 512) and that many bytes at the block's start.
//
// Segment ids are ordered by their signed difference, so the order holds
// only among ids less than 2^31 apart; a real journal's ids span far less.
// The check that a new record survives is made for inputs whose segment ids
// and earliest ids span less than 2^30; every input must leave the process
// running.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "router/lib/journal/jnl_core.h"
#include "router/lib/journal/tests/mem_store.h"

namespace {

void ReadEverything(jnlcore::Journal& j) {
  uint8_t small[7], big[70000];
  jnl_buffer_descriptor_t two[] = {{sizeof small, small}, {sizeof big, big}, {0, nullptr}};
  uint32_t ctx = 0;
  jnl_je_id_t id;
  uint16_t nr;
  uint32_t len, cls;
  std::vector<jnl_je_id_t> ids;
  while (j.ReadNext(&ctx, &id, &nr, 0, two, &len, &cls) == QBX_STS_OK) {
    if (nr == 1) ids.push_back(id);
    if (ids.size() > 100000) abort();
  }
  for (const jnl_je_id_t& e : ids) {
    nr = 0;
    cls = jnlcore::kAllClasses;
    j.Read(&e, &nr, two, &len, &cls);
  }
  for (size_t i = 0; i < ids.size(); i += 2) j.Delete(&ids[i], i % 4 == 0 ? jnlcore::kAllClasses : 1);
}

// True when the ids that block 1 of the written segments carry lie within
// 2^30 of each other.
bool IdsClose(jnl_test::MemStore& store, uint32_t disks, uint32_t per_disk) {
  std::vector<uint32_t> ids;
  for (uint32_t d = 1; d <= disks; ++d) {
    for (uint32_t s = 1; s <= per_disk; ++s) {
      jnlcore::BlockHeader b = jnlcore::ReadBlockHeader(store.Segment(d, s));
      if (b.first_record_block_offset == jnlcore::kNeverWritten) continue;
      ids.push_back(b.segment_id);
      ids.push_back(b.current_earliest_segment_id);
    }
  }
  for (uint32_t a : ids)
    for (uint32_t b : ids)
      if (a - b >= (1u << 30) && b - a >= (1u << 30)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint32_t disks = data[0] % 3 + 1;
  uint32_t per_disk = data[1] % 16 + 1;
  std::vector<uint32_t> segments(disks, per_disk);
  jnl_test::MemStore store(segments);
  size_t at = 2;
  while (at + 4 <= size) {
    uint32_t seg = data[at] % (disks * per_disk);
    uint32_t blk = data[at + 1] % 32;
    uint32_t len = (data[at + 2] | (data[at + 3] << 8)) % 513;
    at += 4;
    if (len > size - at) len = static_cast<uint32_t>(size - at);
    std::memcpy(store.Segment(seg / per_disk + 1, seg % per_disk + 1) + blk * jnlcore::kBlockBytes, data + at, len);
    at += len;
  }
  bool sane = IdsClose(store, disks, per_disk);
  {
    jnlcore::Journal j(&store, store.segments(), disks * per_disk);
    j.Scan();
    ReadEverything(j);
    uint8_t payload[300];
    std::memset(payload, 0x5A, sizeof payload);
    jnl_buffer_descriptor_t one[] = {{sizeof payload, payload}, {0, nullptr}};
    jnl_je_id_t id = {0, 0};
    if (j.Write(&id, 4, one) != QBX_STS_OK || !sane) return 0;
    int32_t ticket;
    bool start;
    if (j.RequestFlush(&ticket, &start) != QBX_STS_OK || !start) abort();
    if (j.StartFlush() != ticket) abort();
    // A record flushed is found by the next open.
    jnlcore::Journal again(&store, store.segments(), disks * per_disk);
    again.Scan();
    uint8_t back[300];
    jnl_buffer_descriptor_t in[] = {{sizeof back, back}, {0, nullptr}};
    uint16_t nr = 1;
    uint32_t len, cls;
    if (again.Read(&id, &nr, in, &len, &cls) != QBX_STS_OK || len != sizeof payload ||
        std::memcmp(back, payload, sizeof back) != 0)
      abort();
    ReadEverything(again);
  }
  return 0;
}
