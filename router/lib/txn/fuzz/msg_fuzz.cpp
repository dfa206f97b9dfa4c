// Transaction messages as partner engines send them and requests of the
// node's applications: a run of inputs, each with a 2-byte length and a
// byte naming the sending node (or, with its top bit, the request code of a
// client; with only the next bit, a server's request; with 001 in its top
// bits, an older peer's message in its older form, little- or, with the
// next bit, big-endian), read with every length checked and, when they
// read, handled by a router, a frontend and a backend. Nothing may read past
// an input or end the process; a message that reads must build back to the
// same bytes, and an older peer's message taken on must go back to an older
// form that comes back the same; with 0001 in its top bits, a current
// peer's message in the packed architecture's form, read into this node's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/txn.h"

namespace {

struct Node {};
Node g_nodes[4];
ncf_ndb_t* N(int i) { return reinterpret_cast<ncf_ndb_t*>(&g_nodes[i]); }
// The facility is a real entry: its counters count in it.
ncf_fdb_t g_facility;
ncf_fdb_t* const kFac = &g_facility;
const uint8_t kUniq[20] = {0x51, 0x52, 0x53};

class Port : public crm_fe_port_t {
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
  ncf_fdb_t* facility(uint32_t fac_id) override { return fac_id == 1 ? kFac : nullptr; }
  bool current_router(ncf_fdb_t*, ncf_ndb_t** tr) override {
    *tr = N(1);
    return true;
  }
  void to_app(ncf_fdb_t*, uint32_t, uint32_t, const std::vector<uint8_t>& m) override {
    uint32_t len;
    memcpy(&len, m.data() + 16, 4);
    if (m.size() != 60u + len) abort();
  }
  uint32_t set_timer(uint32_t, const crm_qbx_tid_t&) override { return ++timers; }
  void cancel_timer(uint32_t) override {}
  tim_timblk_t now() override { return tim_timblk_t{0, 0}; }
  int32_t secs_since(const tim_timblk_t&) override { return 500; }
  void report_tx_error(qbx_status_t, const crm_tx_dx_t&) override {}
  std::vector<ncf_ndb_t*> routers(ncf_fdb_t*) override { return {}; }
  void voting(int delta) override { voting_count += delta; }
  uint32_t timers = 0;
  int voting_count = 0;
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
  crm_frontend fe(&port);
  crm_backend be(&port);
  be.add_server(kFac, 0x01000001, 7, 1, 1, 0);
  be.add_server(kFac, 0x01000002, 7, 2, 1, 0);
  // The input's length picks the key ranges' roles: unshadowed, or a
  // shadow primary and secondary either way round.
  static const uint32_t kRoles[3][2] = {{crm_krs_active, crm_krs_active},
                                         {crm_krs_pri_act, crm_krs_sec_act},
                                         {crm_krs_sec_act, crm_krs_pri_lone}};
  for (int i = 0; i < 2; ++i) {
    crm_kr_block* k = be.find_krb(0x01000001 + i);
    k->kr_state = kRoles[size % 3][i];
    if (k->kr_state == crm_krs_sec_act) be.put_kr_srs_in_shd_sec_q(k);
  }
  size_t at = 0;
  while (at + 3 <= size) {
    const size_t len = std::min<size_t>(data[at] | (data[at + 1] << 8), size - at - 3);
    const uint8_t who = data[at + 2];
    ncf_ndb_t* from = N(who % 3);
    // An exact-size copy, so that any over-read is caught.
    std::vector<uint8_t> msg(data + at + 3, data + at + 3 + len);
    at += 3 + len;
    if ((who & 0xC0) == 0x40) {
      crm_sr_request rq;
      const uint32_t code = 13 + (who & 3) + ((who & 3) >= 2 ? 1 : 0);  // 13, 14, 16, 17
      if (!crm_read_sr_request(code, msg.empty() ? nullptr : msg.data(), msg.size(), &rq)) continue;
      switch (code) {
        case crm_api_reply: be.reply_from_server(rq); break;
        case crm_api_accept_server: be.accept_from_server(rq); break;
        case crm_api_reject_server: be.reject_from_server(rq); break;
        default: be.ack_from_server(rq); break;
      }
      continue;
    }
    if (who & 0x80) {
      crm_fe_request rq;
      if (!crm_read_fe_request(who & 0x1F, msg.empty() ? nullptr : msg.data(), msg.size(), &rq)) continue;
      switch (rq.evtcod) {
        case crm_api_start: fe.start(rq); break;
        case crm_api_send_first: case crm_api_send_started: case crm_api_send_next: fe.send_from_client(rq); break;
        case crm_api_accept_client: fe.accept_from_client(rq); break;
        case crm_api_reject_client: fe.reject_from_client(rq); break;
        case crm_api_close_client: fe.requester_shutdown(rq.ipchdl, rq.channel); break;
        default: fe.ncf_event(who & 0x40 ? 15 : 13, kFac, N(2)); break;
      }
      continue;
    }
    if ((who & 0xF0) == 0x10) {
      // A current peer's message in the packed architecture's form.
      static const bool types = [] {
        rdm_first_call();
        ddc_first_call();
        tim_first_call();
        knl_net_define_types();
        crm_init_ddc_data();
        return true;
      }();
      (void)types;
      ddc_marshal_operation_t get;
      ddc_marshal_action(DDC_ARCH_V2_YLZ, 1, DDC_ARCH_I386, &get);
      std::vector<uint8_t> host;
      if (crm_msg_from_peer_form(msg.empty() ? nullptr : msg.data(), msg.size(), get, &host) != QBX_STS_OK) continue;
      msg = std::move(host);
    }
    if ((who & 0xE0) == 0x20) {
      const bool big = (who & 0x10) != 0;
      std::vector<uint8_t> current, older, again;
      if (crm_cnv_from_v2(msg.empty() ? nullptr : msg.data(), msg.size(), big, kUniq, &current) != QBX_STS_OK)
        continue;
      if (crm_cnv_to_v2(current.data(), current.size(), big, &older) != QBX_STS_OK) abort();
      if (crm_cnv_from_v2(older.data(), older.size(), big, kUniq, &again) != QBX_STS_OK) abort();
      // Code, invocation, id, start time, uncertainty and the data part
      // survive; the user and the status word may be normalised.
      if (again.size() != current.size() || memcmp(again.data(), current.data(), 32) != 0 ||
          memcmp(again.data() + 32, current.data() + 32, 8) != 0 || again[64] != current[64] ||
          memcmp(again.data() + 68, current.data() + 68, current.size() - 68) != 0)
        abort();
      msg = std::move(current);
    }
    crm_msg_view_t v;
    if (!crm_read_msg(msg.empty() ? nullptr : msg.data(), msg.size(), &v, nullptr)) continue;
    if (Rebuild(v) != msg) abort();
    const uint8_t* raw = msg.data();
    const size_t len_now = msg.size();
    switch (v.hdr.code) {
      case crm_tr_enq_from_fe: router.enq_from_fe(kFac, v, raw, len_now, from); break;
      case crm_tr_enq_from_be: router.enq_from_be(kFac, v, raw, len_now, from); break;
      case crm_tr_vreq_from_fe: router.vreq_from_fe(kFac, v, from); break;
      case crm_tr_vote_from_be: router.vote_from_be(kFac, v, from); break;
      case crm_tr_abort_from_fe: router.abort_from_fe(kFac, v, from); break;
      case crm_tr_vreq_from_be: router.vreq_from_be(kFac, v, from); break;
      case crm_tr_dlk_chk_from_be: router.dlk_chk_from_be(kFac, v, raw, len_now, from); break;
      case crm_tr_rep_req_from_be: router.rep_req_from_be(kFac, v, from); break;
      case crm_fe_enq_from_tr: fe.enq_from_tr(v); break;
      case crm_fe_abort_from_tr: fe.abort_from_tr(v); break;
      case crm_fe_commit_from_tr: fe.commit_from_tr(v); break;
      case crm_fe_rep_req_from_tr: fe.rep_req_from_tr(v); break;
      case crm_fe_nodstfnd_from_tr: fe.nodstfnd_from_tr(v); break;
      case crm_be_enq_from_tr: be.enq_from_tr(kFac, v, from); break;
      case crm_be_vreq_from_tr: be.vreq_from_tr(kFac, v, from); break;
      case crm_be_commit_from_tr: be.commit_from_tr(kFac, v, from); break;
      case crm_be_abort_from_tr: be.abort_from_tr(kFac, v, from); break;
      case crm_be_forget_from_tr: be.forget_from_tr(kFac, v, from); break;
      case crm_be_pri_vote_from_tr: be.pri_vote_from_tr(kFac, v, from); break;
      case crm_be_dlk_chk_from_tr:
        be.dlk_chk_from_tr(kFac, v, from);
        for (int i = 0; i < 6; ++i) be.scan();
        break;
      default: break;
    }
  }
  fe.blocks().for_each([&](crm_fe_tx_block* f) {
    if (f->state == crm_fts_voting) --port.voting_count;
  });
  if (port.voting_count != 0) abort();  // the count of voting transactions stays true
  return 0;
}
