// Transaction-manager records as a journal hands them back at start-up:
// a run of records, each with a byte giving its entry and a 2-byte length.
// Gathering them by entry checks every length against its record; nothing
// may read past a record or end the process, and what is gathered must
// hold together (messages of a transaction lie within their records; only
// a transaction that was done, whose vote outlived its messages, or one
// aborted before its vote, whose abort record alone is left, has none).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "router/lib/txn/crm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  auto next = [&](jnl_je_id_t* id, std::vector<uint8_t>* rec) {
    if (at + 3 > size) return false;
    *id = jnl_je_id_t{data[at] % 4u + 1u, 14};
    size_t len = data[at + 1] | (data[at + 2] << 8);
    at += 3;
    if (len > size - at) len = size - at;
    rec->assign(data + at, data + at + len);
    at += len;
    return true;
  };
  uint32_t bad = 0;
  std::vector<crm_jnl_tx> txs = crm_jnl_gather(next, &bad);
  for (const crm_jnl_tx& t : txs) {
    if (t.msgs.empty() && t.state != crm_tkj_done && t.state != crm_tkj_abort) abort();
    for (const crm_jnl_msg& m : t.msgs)
      if (m.data.size() != m.enq.buflen) abort();
    if (t.state == crm_tkj_commit && !t.voted) abort();
  }
  return 0;
}
