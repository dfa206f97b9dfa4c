// What this process wrote to a node whose link is taken as coming up (so
// that what is sent to it waits in its write buffer), for the tests of the
// network configuration.
#pragma once

#include <cstdint>
#include <vector>

#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/nio_msg.h"

namespace netcfg_testing {

// The packets waiting on a node's link (its link taken as coming up, so
// that what is sent to it waits in its write buffer), each as the node
// reads it (a big-endian older node reads its prefixes most significant
// byte first).
inline std::vector<std::vector<uint8_t>> LinkPackets(ncf_ndb_t* n) {
  std::vector<std::vector<uint8_t>> out;
  if (!n->ndb_xbuf) return out;
  const int older = n->ndb_vers < NCF_PROTOCOL_VERSION;
  const int big = (n->ndb_attr & NDB_AT_BENDIAN) != 0;
  nio_nwb_t* b = &n->ndb_xbuf->nwb;
  const uint32_t len = nio_msg_seal(b, older, 1, 0, 0);
  std::vector<uint8_t> msg(b->bytes, b->bytes + len);
  nio_in_msg_t in;
  nio_rx_note_t note{};
  if (nio_msg_check(msg.data(), len, older, big, 0, &in, &note) != QBX_STS_OK) return out;
  nio_walk_message(
      &in,
      [](void* p, const uint8_t* pkt, uint32_t l) {
        static_cast<std::vector<std::vector<uint8_t>>*>(p)->emplace_back(pkt, pkt + l);
      },
      &out);
  return out;
}

}  // namespace netcfg_testing
