// The transaction manager inside the router engine: its start-up, the
// sending of transaction messages to nodes (through the query/response
// manager, or handed over at once when the node is this one), and the
// dispatcher of received messages. A received message is read with every
// length checked; one that does not read closes the link it came on, one
// of an unknown code is dropped, and one whose sender does not hold the
// role its code belongs to is dropped.
#include <algorithm>
#include <cstring>

#include "router/lib/journal/jam.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/kernel/utl.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_link_records.h"
#include "router/lib/netcfg/rsc_engine.h"
#include "router/lib/txn/crm_engine.h"

// Flow control, where the engine is linked with it.
extern "C" void fct_decr_link_credits(ncf_fdb_t* fdbptr, ncf_ndb_t* const* prt_lst, uint32_t msg_dir,
                                      uint32_t msg_len) __attribute__((weak));

namespace {

constexpr int kSbs = env_sbs_crm;
constexpr int32_t kMtTid = 14;
constexpr int32_t kApiCloseServer = 12;
// Every request of an application names its own IPC handle here.
constexpr uint32_t kRequestIpchdlOffset = 4;
// A partner sent a message that does not read: its link goes.
constexpr int kEvBadPeerMsg = 8;
// A requester's transaction time-out (data: the transaction id).
constexpr int kEvFeTimeout = 3;
// The backend's 1-second scan.
constexpr int kEvBeScan = 1;
bool g_be_scan_running = false;
uint32_t g_first_scan_timer = 0;  // the scan's first round, due from the event loop
constexpr int kEvForgetScan = 4;  // the router's forget scan, once a second
constexpr uint32_t kLinkTestAnswerSecs = 30;

// Every message but the test query: no answer.
qrm_qcr_t* crm_qrm_nr_query_ctxt = nullptr;
// The test query, the router's link test. A node of this version answers
// it itself, once its journals hold on disk what was written before it (an
// answer the query manager sent as soon as the flush began could let the
// router forget an outcome a backend has not yet written, and a crash of
// that backend then leaves its part in doubt with nobody who knows the
// outcome): crm_qrm_flushed_test_ctxt. An older peer's engine answers a
// test query only through its query manager, with the status its handler
// returns, and never answers one that waits for its handler's answer: it
// is asked through crm_qrm_be_query_ctxt, whose answers its query manager
// sends. A node that does not answer within kLinkTestAnswerSecs counts as
// failed, so that a held commit or a hung disk there cannot stop the
// router's scans.
qrm_qcr_t* crm_qrm_be_query_ctxt = nullptr;
qrm_qcr_t* crm_qrm_flushed_test_ctxt = nullptr;
// Answers still awaited from the nodes of the link test, whichever context
// asked them: the test is over when none is.
uint32_t g_link_test_awaited = 0;
crm_tid_base_t g_tid_base;

std::vector<ncf_ndb_t*> Nodes(ncf_fdb_t* f, uint32_t selector) {
  std::vector<ncf_ndb_t*> list(1001, nullptr);
  if (QBX_STATUS_FAILED(ncf_get_address_list(f, NCF_SUBSET_REACHABLE, selector, list.data(), 1000)))
    return {};
  list.resize(static_cast<size_t>(std::find(list.begin(), list.end(), nullptr) - list.begin()));
  return list;
}

}  // namespace

// The older form of a message for a peer of version 19940400 or lower, in
// its byte order (a message that has none is not sent to it).
qbx_status_t crm_user_rtn(ncf_ndb_t* n, void*, int, const void* msg, uint32_t len, void* out, uint32_t* outlen) {
  std::vector<uint8_t> v2;
  qbx_status_t sts = crm_cnv_to_v2(msg, len, (n->ndb_attr & NDB_AT_BENDIAN) != 0, &v2);
  if (!QBX_STATUS_FAILED(sts) && v2.size() > *outlen) sts = QBX_STS_INVTXBUFLEN;
  if (QBX_STATUS_FAILED(sts)) {
    ERR_TRACE(kSbs, "crm_cnv_to_v2?%s has no older form (%s), not sent to older node %s",
              crm__GetCodeString(static_cast<const uint8_t*>(msg)[0]).c_str(), err_qbx_message_text(sts),
              n->ndb_name.c_str());
    return sts;
  }
  std::memcpy(out, v2.data(), v2.size());
  *outlen = static_cast<uint32_t>(v2.size());
  return QBX_STS_OK;
}

// An older peer's message in its current form. One that does not read
// takes the link it came on down.
qbx_status_t crm_cnv_from_v2(ncf_ndb_t* n, const void* msg, uint32_t len, void* out, uint32_t* outlen, void*) {
  knl_net_full_id_t me{};
  knl_net_get_my_full_id(&me);
  uint8_t uniq[20];
  knl_net_get_uniq_id(&me, uniq);
  std::vector<uint8_t> current;
  qbx_status_t sts = crm_cnv_from_v2(msg, len, (n->ndb_attr & NDB_AT_BENDIAN) != 0, uniq, &current);
  if (!QBX_STATUS_FAILED(sts) && current.size() > *outlen) sts = QBX_STS_PROTOCOL;
  if (QBX_STATUS_FAILED(sts)) {
    ERR_TRACE(kSbs, "crm_cnv_from_v2?bad message of %u bytes from older node %s", len, n->ndb_name.c_str());
    evt_gen(kSbs, kEvBadPeerMsg, &n->ndb_sequence, sizeof n->ndb_sequence);
    return sts;
  }
  if (!current.empty()) std::memcpy(out, current.data(), current.size());
  *outlen = static_cast<uint32_t>(current.size());
  return QBX_STS_OK;
}

namespace {

// Sends a message to every node of a null-terminated list, with the type
// of its code: the query/response manager converts it for nodes of another
// architecture, and gives older peers its older form.
void Query(qrm_qcr_t* ctx, ncf_fdb_t* fac, const void* msg, uint32_t len, ncf_ndb_t* const* participants) {
  if (!*participants || !msg || len == 0) return;
  const int dtype = static_cast<int>(crm_data_type_of(static_cast<const uint8_t*>(msg)[0]));
  qrm_query(ctx, participants, msg, len, nullptr, fac, &dtype, crm_user_rtn);
}

bool IsPartner(ncf_fdb_t* f, ncf_ndb_t* n, uint32_t selector) {
  if (n == NCF_NDB_SELF) return true;
  // Asked for every message: one list for all of them (the engine's loop
  // is one thread), which the call ends with a null.
  static thread_local std::vector<ncf_ndb_t*> list(1001, nullptr);
  if (QBX_STATUS_FAILED(ncf_get_address_list(f, NCF_SUBSET_CONFIGURED, selector, list.data(), 1000))) return false;
  for (ncf_ndb_t* x : list) {
    if (!x) break;
    if (x == n) return true;
  }
  return false;
}

class EnginePort : public crm_fe_port_t {
 public:
  ncf_ndb_t* self() override { return NCF_NDB_SELF; }
  void send(ncf_fdb_t* fac, const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>& to) override {
    if (to.size() == 1) {
      crm_send_query(fac, msg.data(), static_cast<uint32_t>(msg.size()), to[0]);
      return;
    }
    std::vector<ncf_ndb_t*> list = to;
    list.push_back(nullptr);
    crm_send_pl_query(fac, msg.data(), static_cast<uint32_t>(msg.size()), list.data());
  }
  qbx_status_t gettxdst(ncf_fdb_t* fac, const uint8_t* data, uint32_t len, const char* fmt, ncf_ndb_t** pri,
                        uint32_t* pri_krid, ncf_ndb_t** shd, uint32_t* shd_krid) override {
    if (!rsc_get_fad_or_null(fac)) {
      *pri = *shd = nullptr;
      *pri_krid = *shd_krid = 0;
      return QBX_STS_NODSTFND;
    }
    return rsc_gettxdst(fac, data, len, pri, pri_krid, shd, shd_krid, fmt);
  }
  std::vector<ncf_ndb_t*> backends(ncf_fdb_t* fac) override { return WithCalloutSelf(fac, Nodes(fac, NCF_LD_ABR)); }
  bool backend_recovered(ncf_fdb_t* fac, ncf_ndb_t* be) override {
    const std::vector<ncf_ndb_t*> linked = Nodes(fac, NCF_LD_ABR);
    const rsc_fad_t* d = rsc_get_fad_or_null(fac);
    if (!d || std::find(linked.begin(), linked.end(), be) == linked.end()) return false;
    bool serves = false;
    for (const auto& k : d->krbs)
      for (const auto& b : k->bpsbs) {
        if (b->bpsb_ndbptr != be) continue;
        switch (b->bpsb_pst) {
          case rsc_ps_wt_tr_ok: case rsc_ps_wt_quorum: case rsc_ps_lcl_rec: case rsc_ps_lcl_rec_fail:
          case rsc_ps_lcl_rec_icpl:
            return false;
          default:
            serves = true;
        }
      }
    return serves;
  }
  ncf_fdb_t* facility(uint32_t fac_id) override { return fac_id ? ncf_handle_to_fdb(fac_id) : nullptr; }
  bool current_router(ncf_fdb_t* fac, ncf_ndb_t** tr) override {
    ncf_ndb_t* list[3] = {nullptr, nullptr, nullptr};
    if (QBX_STATUS_FAILED(ncf_get_address_list(fac, NCF_SUBSET_REACHABLE, NCF_LD_CRTR, list, 2))) list[0] = nullptr;
    *tr = list[0];
    return list[0] || !(fac->fdb_attr & FDB_AT_NO_CURROU);
  }
  void to_app(ncf_fdb_t* fac, uint32_t ipchdl, uint32_t channel, const std::vector<uint8_t>& msg) override {
    api_send_acp_msg_of_fac_to_app(ipchdl, channel, fac ? fac->fdb_id : 0, msg.data(), msg.size());
  }
  void to_app_pieces(ncf_fdb_t* fac, uint32_t ipchdl, uint32_t channel, const crm_app_hdr_t& hdr, const void* data,
                     uint32_t len) override {
    // As api_send_acp_msg_of_fac_to_app: the facility goes in the header's
    // second word.
    const uint32_t fac_id = fac ? fac->fdb_id : 0;
    const ipc_msg_array_t pieces[] = {{hdr.data(), 4},
                                      {&fac_id, 4},
                                      {hdr.data() + 8, static_cast<uint32_t>(hdr.size() - 8)},
                                      {len ? data : nullptr, len},
                                      {nullptr, 0}};
    api_send_acp_msg_pieces_to_app(ipchdl, channel, pieces);
  }
  uint32_t set_timer(uint32_t secs, const crm_qbx_tid_t& tid) override {
    uint32_t id = 0;
    tim_set_timer(kSbs, kEvFeTimeout, tid.bytes, sizeof tid.bytes, secs, &id);
    return id;
  }
  void cancel_timer(uint32_t id) override { tim_cancel_timer(id); }
  // The backend's scan starts with its first key range block, from the
  // event loop.
  void kr_block_made() override {
    if (g_be_scan_running) return;
    g_be_scan_running = true;
    tim_set_timer(kSbs, kEvBeScan, nullptr, 0, 0, &g_first_scan_timer);
  }
  tim_timblk_t now() override {
    tim_timblk_t t;
    tim_get_current_time(&t);
    return t;
  }
  int32_t secs_since(const tim_timblk_t& t) override { return -tim_timblk_to_secs(&t); }
  void report_tx_error(qbx_status_t sts, const crm_tx_dx_t& dx) override { crm_report_tx_error(sts, dx); }
  void voting(int delta) override { env_node_counters.fct_txs_voting += static_cast<uint32_t>(delta); }
  std::vector<ncf_ndb_t*> routers(ncf_fdb_t* fac) override { return WithCalloutSelf(fac, Nodes(fac, NCF_LD_ARB)); }
  bool callout_wanted(ncf_fdb_t* fac, uint32_t co_kind) override { return crm_callout_wanted(fac, co_kind); }
  bool callout_server_present(ncf_fdb_t* fac, uint32_t co_kind) override;
  bool router_quorate(ncf_fdb_t* fac) override { return crm_router_quorate(fac); }
  void link_test_query(const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>& to) override;
  bool is_router(ncf_fdb_t* fac) override { return (fac->fdb_attr & FDB_AT_IS_RTR) != 0; }
  std::string node_name(const ncf_ndb_t* n) override { return n ? n->ndb_name : "NULL"; }

 private:
  // A router call-out node that is no backend of the facility is a backend
  // to itself, and its own router.
  static std::vector<ncf_ndb_t*> WithCalloutSelf(ncf_fdb_t* fac, std::vector<ncf_ndb_t*> list) {
    const uint32_t a = fac->fdb_attr;
    if ((a & FDB_AT_TR_CALL_OUT) && !(a & FDB_AT_IS_BE) && list.size() < 1000 &&
        std::find(list.begin(), list.end(), NCF_NDB_SELF) == list.end())
      list.push_back(NCF_NDB_SELF);
    return list;
  }
};

EnginePort g_port;
crm_router g_router(&g_port);
crm_frontend g_frontend(&g_port);
crm_backend g_backend(&g_port);

// The link test goes as every transaction message does, with no facility,
// each node answering it itself.
void EnginePort::link_test_query(const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>& to) {
  std::vector<ncf_ndb_t*> list = to;
  list.push_back(nullptr);
  crm_send_pl_query(nullptr, msg.data(), static_cast<uint32_t>(msg.size()), list.data());
}

// A call-out key range whose servers are all gone counts as absent.
bool EnginePort::callout_server_present(ncf_fdb_t* fac, uint32_t co_kind) {
  const crm_kr_block* k = g_backend.find_krb_for_kr(co_kind << 24, fac);
  return k && !k->servers.empty();
}

// Codes handed over at once when they go to this node.
bool ShortCut(uint8_t code) {
  switch (code) {
    case 0: case 2: case 4: case 6: case 8: case 12: case 13: case 14: case 15: case 16: case 17: case 19: case 20:
      return true;
    default:
      return false;
  }
}

qbx_status_t OnBadPeerMsg(int32_t, int32_t, void* data, int32_t len) {
  uint32_t seq = 0;
  if (len != sizeof seq) return QBX_STS_OK;
  memcpy(&seq, data, sizeof seq);
  ncf_ndb_t* n = ncf_handle_to_ndb(seq);
  if (n && n != NCF_NDB_SELF && (n->ndb_status & NDB_CONNECTED)) {
    ERR_TRACE(kSbs, "crm_query_dispatch?link to %s taken down after a bad message", n->ndb_name.c_str());
    ncf_remove_link(n, QBX_STS_PROTOCOL);
  }
  return QBX_STS_OK;
}

// Requests of the node's applications to the frontend.
qbx_status_t OnAppRequest(int32_t, int32_t evtcod, void* msg, int32_t len) {
  crm_fe_request rq;
  if (len < 0 || !crm_read_fe_request(static_cast<uint32_t>(evtcod), msg, static_cast<size_t>(len), &rq)) {
    ERR_TRACE(kSbs, "crmfe?malformed request %d of %d bytes dropped", evtcod, len);
    return QBX_STS_OK;
  }
  switch (evtcod) {
    case crm_api_start: g_frontend.start(rq); break;
    case crm_api_send_first: case crm_api_send_started: case crm_api_send_next: g_frontend.send_from_client(rq); break;
    case crm_api_accept_client: g_frontend.accept_from_client(rq); break;
    case crm_api_reject_client: g_frontend.reject_from_client(rq); break;
    case crm_api_close_client: g_frontend.requester_shutdown(rq.ipchdl, rq.channel); break;
    case crm_api_get_tid: {
      const crm_qbx_tid_t base = crm_next_tid_block();
      const uint32_t mask = CRM_TID_BLOCK_MASK;
      std::vector<uint8_t> m = crm_app_msg(0, rq.fac_id, kMtTid, 0, base, &mask, sizeof mask);
      const ipc_msg_array_t pieces[2] = {{m.data(), static_cast<uint32_t>(m.size())}, {nullptr, 0}};
      api_send_acp_msg_to_app(rq.fac_id, 1, rq.ipchdl, rq.channel, pieces);
      break;
    }
    default: break;
  }
  return QBX_STS_OK;
}

// Requests of the node's servers to the backend.
qbx_status_t OnServerRequest(int32_t, int32_t evtcod, void* msg, int32_t len) {
  crm_sr_request rq;
  if (len < 0 || !crm_read_sr_request(static_cast<uint32_t>(evtcod), msg, static_cast<size_t>(len), &rq)) {
    ERR_TRACE(kSbs, "crmbe?malformed server request %d of %d bytes dropped", evtcod, len);
    return QBX_STS_OK;
  }
  switch (evtcod) {
    case crm_api_reply: g_backend.reply_from_server(rq); break;
    case crm_api_accept_server: g_backend.accept_from_server(rq); break;
    case crm_api_reject_server: g_backend.reject_from_server(rq); break;
    default: g_backend.ack_from_server(rq); break;
  }
  return QBX_STS_OK;
}

// An application process ended: its transactions end as when it closes.
qbx_status_t OnAppLost(int32_t, int32_t, void* data, int32_t len) {
  int32_t peer = 0;
  if (len != sizeof peer) return QBX_STS_OK;
  memcpy(&peer, data, sizeof peer);
  crm_rs_rundown(static_cast<uint32_t>(peer));
  return QBX_STS_OK;
}

void StartBeScan() {
  uint32_t id = 0;
  g_be_scan_running = true;
  tim_set_timer(kSbs, kEvBeScan, nullptr, 0, 1, &id);
}

qbx_status_t OnBeScan(int32_t, int32_t, void*, int32_t) {
  if (g_backend.scan()) StartBeScan();
  else g_be_scan_running = false;
  return QBX_STS_OK;
}

// The router's timer step: one scan of its transactions, unless a link
// test is still outstanding; then the next step in a second (the timer's id
// is not kept: the scan is never stopped).
qbx_status_t crmtr_forget_done_txs(int32_t, int32_t, void*, int32_t) {
  g_router.crmtr_forget_done_txs();
  tim_set_timer(kSbs, kEvForgetScan, nullptr, 0, 1, nullptr);
  return QBX_STS_OK;
}

// An answer to the link test, or a node's failure to answer, with the
// answers still awaited from all its nodes (older peers are asked apart).
int crm_response_dispatch(qbx_status_t rsp_sts, void*, void*, uint32_t, uint32_t, ncf_ndb_t* rsp_ndbe) {
  if (g_link_test_awaited) --g_link_test_awaited;
  g_router.crm_response_dispatch(rsp_sts, rsp_ndbe, g_link_test_awaited);
  return 0;
}

qbx_status_t OnFeTimeout(int32_t, int32_t, void* data, int32_t len) {
  crm_qbx_tid_t tid;
  if (len != sizeof tid.bytes) return QBX_STS_OK;
  memcpy(tid.bytes, data, sizeof tid.bytes);
  g_frontend.tx_timeout(tid);
  return QBX_STS_OK;
}

qbx_status_t OnNcfFe(int32_t, int32_t evtcod, void* data, int32_t len) {
  ncf_cbd_t cbd;
  if (len != sizeof cbd) return QBX_STS_OK;
  memcpy(&cbd, data, sizeof cbd);
  if (cbd.p_fdb) g_frontend.ncf_event(evtcod, cbd.p_fdb, cbd.p_ndb);
  return QBX_STS_OK;
}

// Configuration events of a facility for the router role: the facility
// stopped here (3) or this node is no longer one of its routers (33), and
// the router's blocks of it go; the first facility gained here (2), or the
// own addition as a router (30), that makes this node a router starts the
// forget scan, once (it then runs once a second for the life of the
// engine); a frontend or backend lost or gained (7 to 10).
qbx_status_t crm_ncf_evt_tr_processing(int32_t, int32_t evtcod, void* data, int32_t len) {
  ncf_cbd_t cbd;
  if (len != sizeof cbd) return QBX_STS_OK;
  memcpy(&cbd, data, sizeof cbd);
  if (!cbd.p_fdb) return QBX_STS_OK;
  // Every event of a facility is counted, one without its node too (a
  // node that is not there is not this node, and has no blocks).
  if (evtcod == ncf_ev_fac_loss || evtcod == ncf_ev_tr_removed) {
    g_router.facility_gone(evtcod, cbd.p_fdb, cbd.p_ndb);
  } else if (evtcod == ncf_ev_fac_gain || evtcod == ncf_ev_tr_added) {
    if (g_router.facility_or_router_gained(evtcod, cbd.p_fdb, cbd.p_ndb)) crmtr_forget_done_txs(kSbs, kEvForgetScan, nullptr, 0);
  } else if (!cbd.p_ndb) {
    ++crm_router::counters(cbd.p_fdb).ncf_events_rcvd;
  } else {
    g_router.ncf_event(evtcod, cbd.p_fdb, cbd.p_ndb);
  }
  return QBX_STS_OK;
}

// The routing core removed a backend's partition from a key range.
qbx_status_t crm_rsc_evt_tr_processing(int32_t, int32_t, void* data, int32_t len) {
  rsc_tr_prt_evt_data_t e;
  if (len != sizeof e) return QBX_STS_OK;
  memcpy(&e, data, sizeof e);
  if (e.tpe_fdbptr && e.tpe_ndbptr) g_router.partition_lost(e.tpe_fdbptr, e.tpe_ndbptr, e.tpe_krid);
  return QBX_STS_OK;
}

// Configuration events of a facility for the backend role: the facility
// stopped (3) or this backend was deleted (34); a router lost (16) or
// gained (17).
qbx_status_t crm_ncf_evt_be_processing(int32_t, int32_t evtcod, void* data, int32_t len) {
  ncf_cbd_t cbd;
  if (len != sizeof cbd) return QBX_STS_OK;
  memcpy(&cbd, data, sizeof cbd);
  if (!cbd.p_fdb) return QBX_STS_OK;
  // Every event of a facility is counted; a router lost or gained is
  // acted on only with its node.
  if (cbd.p_ndb || evtcod == ncf_ev_fac_loss || evtcod == ncf_ev_be_removed)
    g_backend.ncf_event(evtcod, cbd.p_fdb, cbd.p_ndb);
  else
    ++crm_backend::counters(cbd.p_fdb).ncf_events_rcvd;
  return QBX_STS_OK;
}

}  // namespace

void crm_report_tx_error(qbx_status_t sts, const crm_tx_dx_t& dx) {
  if (!err_global_trace_id) return;
  char user[17] = {};
  memcpy(user, dx.fe_user, 16);
  char when[64] = "";
  tim_timblk_to_string(&dx.tx_start_time, when, sizeof when);
  char tid[96];
  qbx_tid_t t;
  memcpy(&t, dx.tx_id.bytes, sizeof t);
  utl_tx_id_to_str(&t, tid);
  err_write_operator_log(sts, QBX_STS_RQEQUALS, 2, reinterpret_cast<intptr_t>(user),
                         reinterpret_cast<intptr_t>("~non-reversible node encryption~"), QBX_STS_TIMEEQUALS, 1,
                         reinterpret_cast<intptr_t>(when), QBX_STS_TXIDEQUALS, 1, reinterpret_cast<intptr_t>(tid), -1);
}

crm_frontend& crm_the_frontend() { return g_frontend; }

bool crm_router_quorate(const ncf_fdb_t* fac) {
  if (fac->fdb_state & FDB_SA_TR_QRT) return true;
  ERR_TRACE(kSbs, "crmtr_forgetdonetxs?found TR inquorate for FAC %.32s", fac->fdb_f_name);
  return false;
}

bool crm_callout_wanted(const ncf_fdb_t* fac, uint32_t co_kind) {
  switch (co_kind) {
    case crm_kind_fe_callout: return (fac->fdb_attr & FDB_AT_FE_CALL_OUT) != 0;
    case crm_kind_tr_callout: return (fac->fdb_attr & FDB_AT_TR_CALL_OUT) != 0;
    case crm_kind_be_callout: return (fac->fdb_attr & FDB_AT_BE_CALL_OUT) != 0;
    default: KNL_DIE("crm_callout_wanted: unknown call-out kind");
  }
}
crm_backend& crm_the_backend() { return g_backend; }

extern "C" void crm_add_server(ncf_fdb_t* fac, uint32_t kr_id, uint32_t ipchdl, uint32_t channel, uint32_t pid,
                               uint32_t flags) {
  // A new key range block starts the backend's scan; with a server its
  // first round runs at once, the next ones every second.
  const bool running = g_be_scan_running;
  g_backend.add_server(fac, kr_id, ipchdl, channel, pid, flags, false);
  if (!running && g_be_scan_running) {
    tim_cancel_timer(g_first_scan_timer);
    OnBeScan(kSbs, kEvBeScan, nullptr, 0);
  }
}

extern "C" void crm_server_opened(uint32_t ipchdl, uint32_t channel) { g_backend.server_opened(ipchdl, channel); }

extern "C" void crm_remove_server(uint32_t ipchdl, uint32_t channel) {
  if (channel != 0) g_backend.remove_server(ipchdl, channel);
}

// A server channel closed (API event 12; the close record: process id,
// IPC handle, channel, 0, facility, 0). Channel 0: every channel of the
// process.
extern "C" qbx_status_t crm_s_shutdown(int32_t, int32_t, void* data, int32_t len) {
  if (!data || len < 20) return QBX_STS_OK;
  uint32_t ipchdl, channel;
  memcpy(&ipchdl, static_cast<const uint8_t*>(data) + 4, 4);
  memcpy(&channel, static_cast<const uint8_t*>(data) + 8, 4);
  g_backend.remove_server(ipchdl, channel);
  return QBX_STS_OK;
}

extern "C" void crm_rs_rundown(uint32_t ipchdl) {
  ERR_TRACE(kSbs, "crm_rs_rundown?application rundown IPCHDL %d", static_cast<int32_t>(ipchdl));
  g_frontend.requester_shutdown(ipchdl, 0);
  g_backend.remove_server(ipchdl, 0);
}

extern "C" int crm_sr_is_shd_sec(uint32_t ipchdl, uint32_t channel) {
  return g_backend.server_is_shadow_secondary(ipchdl, channel) ? 1 : 0;
}

crm_router& crm_the_router() { return g_router; }

uint32_t crm_sender_role(uint8_t code) {
  switch (code) {
    case crm_fe_enq_from_tr: case crm_fe_abort_from_tr: case crm_fe_commit_from_tr: case crm_fe_rep_req_from_tr:
    case crm_fe_nodstfnd_from_tr:
      return NCF_LD_ARF;  // a router of this frontend
    case crm_tr_enq_from_fe: case crm_tr_vreq_from_fe: case crm_tr_abort_from_fe:
      return NCF_LD_AFR;  // a frontend of this router
    case crm_tr_enq_from_be: case crm_tr_vote_from_be: case crm_tr_vreq_from_be: case crm_tr_dlk_chk_from_be:
    case crm_tr_rep_req_from_be:
      return NCF_LD_ABR;  // a backend of this router
    case crm_test_query:
      return NCF_LD_ARF | NCF_LD_ARB | NCF_LD_AFR | NCF_LD_ABR;
    default:
      return NCF_LD_ARB;  // a router of this backend
  }
}

uint32_t crm_flow_direction(uint8_t code) {
  switch (code) {
    case crm_tr_enq_from_fe: return 1;  // frontend to router
    case crm_fe_enq_from_tr: return 2;  // router to frontend
    case crm_be_enq_from_tr: return 3;  // router to backend
    case crm_tr_enq_from_be: return 4;  // backend to router
    default: return 0;
  }
}

void crm_send_pl_query(ncf_fdb_t* fac, const void* msg, uint32_t msglen, ncf_ndb_t* const* participants) {
  const auto* h = static_cast<const crm_msg_hdr_t*>(msg);
  if (!participants || !participants[0]) {
    ERR_TRACE(kSbs, "crm_send_pl_query?no participants for %s, TX %s", crm__GetCodeString(h->code).c_str(),
              crm_tid_text(h->txdx.tx_id).c_str());
    return;
  }
  // A client message or a reply is charged to the flow-control credit of
  // its links, the own node's among them.
  const uint32_t dir = crm_flow_direction(h->code);
  if (fct_decr_link_credits && dir) fct_decr_link_credits(fac, participants, dir, msglen);
  if (participants[0] == NCF_NDB_SELF && !participants[1] && ShortCut(h->code)) {
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(msg), static_cast<const uint8_t*>(msg) + msglen);
    crm_query_dispatch(nullptr, copy.data(), msglen, NCF_NDB_SELF, fac, 0);
    return;
  }
  if (h->code != crm_test_query) {
    Query(crm_qrm_nr_query_ctxt, fac, msg, msglen, participants);
    return;
  }
  // The link test: older peers apart. Every answer awaited is counted
  // before the first query goes (a failed send is reported at once).
  std::vector<ncf_ndb_t*> current, older;
  for (ncf_ndb_t* const* p = participants; *p; ++p)
    (*p != NCF_NDB_SELF && (*p)->ndb_vers <= NCF_V2_LAST_VERSION ? older : current).push_back(*p);
  g_link_test_awaited = static_cast<uint32_t>(current.size() + older.size());
  for (auto* list : {&current, &older}) {
    if (list->empty()) continue;
    list->push_back(nullptr);
    Query(list == &older ? crm_qrm_be_query_ctxt : crm_qrm_flushed_test_ctxt, fac, msg, msglen, list->data());
  }
}

void crm_send_query(ncf_fdb_t* fac, const void* msg, uint32_t msglen, ncf_ndb_t* ndbptr) {
  ncf_ndb_t* const list[] = {ndbptr, nullptr};
  crm_send_pl_query(fac, msg, msglen, list);
}

qbx_status_t crm_query_dispatch(qrm_rsp_id_t* rsp, void* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fac,
                                uintptr_t) {
  // An older peer's message arrives in its current form (through
  // crm_cnv_from_v2, the conversion of this dispatch code). A current
  // peer's comes in its architecture's form when this node is the one that
  // converts between the two: read into this node's form first, the copy
  // freed after dispatch.
  std::vector<uint8_t> host;
  ddc_marshal_operation_t op;
  if (ndb && ndb != NCF_NDB_SELF && ndb->ndb_vers > NCF_V2_LAST_VERSION && msg && len &&
      ncf_marshal_action(ndb, 1, &op)) {
    const qbx_status_t sts = crm_msg_from_peer_form(msg, len, op, &host);
    if (sts == QBX_STS_INVMSGFMT) {
      ERR_TRACE(kSbs, "crm_query_dispatch?%s from %s: its data does not read as its format says, dropped",
                crm__GetCodeString(static_cast<const uint8_t*>(msg)[0]).c_str(), ndb->ndb_name.c_str());
      return QBX_STS_OK;
    }
    if (QBX_STATUS_FAILED(sts)) {
      ERR_TRACE(kSbs, "crm_query_dispatch?bad message of %u bytes from %s: not of its layout's type", len,
                ndb->ndb_name.c_str());
      evt_gen(kSbs, kEvBadPeerMsg, &ndb->ndb_sequence, sizeof ndb->ndb_sequence);
      return QBX_STS_OK;
    }
    msg = host.data();
    len = static_cast<uint32_t>(host.size());
  }
  // A test query: every journal open here goes to disk. A router's link
  // test is answered once this node's journal, and every other node's
  // journal open here for recovery, holds on disk everything written
  // before it (an outcome it was told included, a commit held for want of
  // space once it is written).
  if (ndb && len == CRM_HDR_LEN && static_cast<const uint8_t*>(msg)[0] == crm_test_query) {
    ERR_TRACE(kSbs, "crm_query_dispatch?test_query from %s", ndb->ndb_name.c_str());
    g_backend.count_flush_request();
    if (!rsp) {
      crm_jnl_flush_then([] {});
      crm_other_journals_flush_then([] {});
      return QBX_STS_OK;
    }
    // The own journal's flush and every other journal's start at once; the
    // answer goes when both are done.
    const qrm_rsp_id_t id = *rsp;
    g_backend.when_no_commit_held([id] {
      auto left = std::make_shared<int>(2);
      const std::function<void()> one_done = [id, left] {
        if (--*left != 0) return;
        const uint32_t ok = 0;
        qrm_respond(&id, &ok, sizeof ok);
      };
      crm_jnl_flush_then(one_done);
      crm_other_journals_flush_then(one_done);
    });
    return QBX_STS_OK;
  }
  if (!ndb || !fac) {
    ERR_TRACE(kSbs, "crm_query_dispatch?message without node or facility dropped");
    return QBX_STS_OK;
  }
  // A code this node does not know (a newer peer's) is dropped; the link
  // stays.
  if (len >= 1 && static_cast<const uint8_t*>(msg)[0] > crm_code_last) {
    ERR_TRACE(kSbs, "crm_query_dispatch?unknown query %d rcvd from %s", static_cast<const uint8_t*>(msg)[0],
              ndb->ndb_name.c_str());
    return QBX_STS_OK;
  }
  crm_msg_view_t m;
  const char* why = "";
  if (!crm_read_msg(msg, len, &m, &why)) {
    ERR_TRACE(kSbs, "crm_query_dispatch?bad message of %u bytes from %s: %s", len, ndb->ndb_name.c_str(), why);
    // The link is taken down once this packet's walk is over.
    if (ndb != NCF_NDB_SELF) evt_gen(kSbs, kEvBadPeerMsg, &ndb->ndb_sequence, sizeof ndb->ndb_sequence);
    return QBX_STS_OK;
  }
  if (!IsPartner(fac, ndb, crm_sender_role(m.hdr.code))) {
    ERR_TRACE(kSbs, "crm_query_dispatch?%s from %s, not a partner in facility %s, dropped",
              crm__GetCodeString(m.hdr.code).c_str(), ndb->ndb_name.c_str(), fac->fdb_f_name);
    return QBX_STS_OK;
  }
  const auto* raw = static_cast<const uint8_t*>(msg);
  crm_router& r = g_router;
  switch (m.hdr.code) {
    case crm_tr_enq_from_fe: r.enq_from_fe(fac, m, raw, len, ndb); break;
    case crm_tr_enq_from_be: r.enq_from_be(fac, m, raw, len, ndb); break;
    case crm_tr_vreq_from_fe: r.vreq_from_fe(fac, m, ndb); break;
    case crm_tr_vote_from_be: r.vote_from_be(fac, m, ndb); break;
    case crm_tr_abort_from_fe: r.abort_from_fe(fac, m, ndb); break;
    case crm_tr_vreq_from_be: r.vreq_from_be(fac, m, ndb); break;
    case crm_tr_dlk_chk_from_be: r.dlk_chk_from_be(fac, m, raw, len, ndb); break;
    case crm_tr_rep_req_from_be: r.rep_req_from_be(fac, m, ndb); break;
    case crm_fe_enq_from_tr: g_frontend.enq_from_tr(m); break;
    case crm_fe_abort_from_tr: g_frontend.abort_from_tr(m); break;
    case crm_fe_commit_from_tr: g_frontend.commit_from_tr(m); break;
    case crm_fe_rep_req_from_tr: g_frontend.rep_req_from_tr(m); break;
    case crm_fe_nodstfnd_from_tr: g_frontend.nodstfnd_from_tr(m); break;
    case crm_be_enq_from_tr: g_backend.enq_from_tr(fac, m, ndb); break;
    case crm_be_vreq_from_tr: g_backend.vreq_from_tr(fac, m, ndb); break;
    case crm_be_commit_from_tr: g_backend.commit_from_tr(fac, m, ndb); break;
    case crm_be_abort_from_tr: g_backend.abort_from_tr(fac, m, ndb); break;
    case crm_be_forget_from_tr: g_backend.forget_from_tr(fac, m, ndb); break;
    case crm_be_dlk_chk_from_tr: g_backend.dlk_chk_from_tr(fac, m, ndb); break;
    case crm_be_pri_vote_from_tr: g_backend.pri_vote_from_tr(fac, m, ndb); break;
    default:
      ERR_TRACE(kSbs, "crm_query_dispatch?%s from %s not handled on this node", crm__GetCodeString(m.hdr.code).c_str(),
                ndb->ndb_name.c_str());
      break;
  }
  return QBX_STS_OK;
}

crm_qbx_tid_t crm_next_tid_block() { return crm_tb_next_block(&g_tid_base); }

uint32_t crm_crc_table[16] = {};

extern "C" void crm_startup(void) {
  static bool started = false;
  if (started) return;
  started = true;
  utl_crc_table(0xA001, crm_crc_table);
  evt_listen(kSbs, kEvBadPeerMsg, OnBadPeerMsg);
  evt_listen(kSbs, kEvFeTimeout, OnFeTimeout);
  evt_listen(kSbs, kEvBeScan, OnBeScan);
  evt_listen(kSbs, kEvForgetScan, crmtr_forget_done_txs);
  for (uint32_t code : {crm_api_close_client, crm_api_accept_client, crm_api_reject_client, crm_api_start,
                        crm_api_send_first, crm_api_send_started, crm_api_send_next, crm_api_get_tid}) {
    evt_listen(env_sbs_api, static_cast<int32_t>(code), OnAppRequest);
    ipc_allow_event_naming_sender(env_sbs_api, code, kRequestIpchdlOffset);
  }
  evt_listen(env_sbs_ipc, IPC_EVT_LOST, OnAppLost);
  evt_listen(env_sbs_api, kApiCloseServer, crm_s_shutdown);
  for (uint32_t code : {crm_api_accept_server, crm_api_reject_server, crm_api_reply, crm_api_acktx}) {
    evt_listen(env_sbs_api, static_cast<int32_t>(code), OnServerRequest);
    ipc_allow_event_naming_sender(env_sbs_api, code, kRequestIpchdlOffset);
  }
  for (int e : {3, 13, 14, 15, 32}) evt_listen(env_sbs_ncf, e, OnNcfFe);
  for (int e : {int{ncf_ev_fac_loss}, int{ncf_ev_be_rtr_loss}, int{ncf_ev_be_rtr_gain}, int{ncf_ev_be_removed}})
    evt_listen(env_sbs_ncf, e, crm_ncf_evt_be_processing);
  for (int e : {int{ncf_ev_rtr_fe_loss}, int{ncf_ev_rtr_be_loss}, int{ncf_ev_rtr_be_gain},
                int{ncf_ev_fac_loss}, int{ncf_ev_tr_removed}, int{ncf_ev_fac_gain}, int{ncf_ev_tr_added}})
    evt_listen(env_sbs_ncf, e, crm_ncf_evt_tr_processing);
  evt_listen(env_sbs_rsc, RSC_EVT_TR_PRT, crm_rsc_evt_tr_processing);
  qrm_declare_query_handler(20, crm_query_dispatch, crm_cnv_from_v2);
  qrm_dcl_query_context(&crm_qrm_nr_query_ctxt, 2, 20, nullptr, 0, 1, 0xFFFFFFFFu, crm_cnv_from_v2);
  qrm_dcl_query_context(&crm_qrm_be_query_ctxt, 1, 20, crm_response_dispatch, kLinkTestAnswerSecs, 1, 0xFFFFFFFFu,
                        crm_cnv_from_v2);
  // (This node's answer is a status in no message's form: nothing to
  // convert.)
  qrm_dcl_query_context(&crm_qrm_flushed_test_ctxt, 0, 20, crm_response_dispatch, kLinkTestAnswerSecs, 1,
                        0xFFFFFFFFu);
  jam_declare(JAM_USR_CRM, crm_jam_event_handler, crm_jam_query_dispatch, crm_jam_response_dispatch);
  crm_rcvy_startup();
  knl_net_full_id_t me{};
  knl_net_get_my_full_id(&me);
  uint8_t uniq[20];
  knl_net_get_uniq_id(&me, uniq);
  uint16_t vnet4 = 0;
  knl_net_get_my_vnet4_id(&vnet4);
  tim_timblk_t now;
  tim_get_current_time(&now);
  crm_tb_init(&g_tid_base, uniq, vnet4, now);
  crm_jnl_startup();
}
