// Transaction messages as partner engines send them: a run of messages,
// each with a 2-byte length and a byte naming the sending node, read with
// every length checked and, when they read, handled by a router. Nothing may
// read past a message or end the process; a message that reads must build
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "router/lib/txn/crm.h"

namespace {

struct Node {};
Node g_nodes[4];
ncf_ndb_t* N(int i) { return reinterpret_cast<ncf_ndb_t*>(&g_nodes[i]); }
ncf_fdb_t* const kFac = reinterpret_cast<ncf_fdb_t*>(&g_nodes[3]);

class Port : public crm_port_t {
 public:
  ncf_ndb_t* self() override { return N(0); }
  void send(ncf_fdb_t*, const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>&) override {
    crm_msg_view_t v;
    if (!crm_read_msg(msg.data(), msg.size(), &v, nullptr)) abort();  // the router sends only what reads
  }
  qbx_status_t gettxdst(ncf_fdb_t*, const uint8_t* data, uint32_t len, const char*, ncf_ndb_t** pri,
                        uint32_t* pri_krid, ncf_ndb_t** shd, uint32_t* shd_krid) override {
    *pri = *shd = nullptr;
    *pri_krid = *shd_krid = 0;
    if (len == 0) return QBX_STS_INVTXBUFLEN;
    switch (data[0] % 5) {
      case 0: return QBX_STS_NODSTFND;
      case 1: *pri = N(1); *pri_krid = 0x01000001; return QBX_STS_OK;
      case 2: *pri = N(1); *pri_krid = 0x01000001; *shd = N(2); *shd_krid = 0x01000002; return QBX_STS_OK;
      case 3: *pri = N(1); *pri_krid = 0x01000001; *shd = N(2); *shd_krid = 0x01000002; return QBX_STS_KRTAKEOVR;
      default: *pri = N(2); *pri_krid = 0x01000002; *shd = N(1); *shd_krid = 0x01000001; return QBX_STS_KRCATCHUP;
    }
  }
  std::vector<ncf_ndb_t*> backends(ncf_fdb_t*) override { return {N(1), N(2)}; }
};

std::vector<uint8_t> Rebuild(const crm_msg_view_t& v) {
  switch (v.layout) {
    case crm_lay_enq: return crm_build_enq(v.hdr, v.enq, v.data, v.fmt);
    case crm_lay_vreq: return crm_build_vreq(v.hdr, v.nr_tx_enqs);
    case crm_lay_vote: return crm_build_vote(v.hdr, v.vote);
    case crm_lay_dlk_chk: return crm_build_dlk_chk(v.hdr, v.originating_txid);
    case crm_lay_rep_req: return crm_build_rep_req(v.hdr, v.kr_id);
    default: return crm_build_hdr_msg(v.hdr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Port port;
  crm_router router(&port);
  size_t at = 0;
  while (at + 3 <= size) {
    const size_t len = std::min<size_t>(data[at] | (data[at + 1] << 8), size - at - 3);
    ncf_ndb_t* from = N(data[at + 2] % 3);
    // An exact-size copy, so that any over-read is caught.
    std::vector<uint8_t> msg(data + at + 3, data + at + 3 + len);
    at += 3 + len;
    crm_msg_view_t v;
    if (!crm_read_msg(msg.empty() ? nullptr : msg.data(), msg.size(), &v, nullptr)) continue;
    if (Rebuild(v) != msg) abort();
    const uint8_t* raw = msg.data();
    switch (v.hdr.code) {
      case crm_tr_enq_from_fe: router.enq_from_fe(kFac, v, raw, len, from); break;
      case crm_tr_enq_from_be: router.enq_from_be(kFac, v, raw, len, from); break;
      case crm_tr_vreq_from_fe: router.vreq_from_fe(kFac, v, from); break;
      case crm_tr_vote_from_be: router.vote_from_be(kFac, v, from); break;
      case crm_tr_abort_from_fe: router.abort_from_fe(kFac, v, from); break;
      case crm_tr_vreq_from_be: router.vreq_from_be(kFac, v, from); break;
      case crm_tr_dlk_chk_from_be: router.dlk_chk_from_be(kFac, v, raw, len, from); break;
      case crm_tr_rep_req_from_be: router.rep_req_from_be(kFac, v, from); break;
      default: break;
    }
  }
  return 0;
}
