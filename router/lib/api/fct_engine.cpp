// Flow-control credit in the engine process: the credit requests of the
// node's applications, requests and grants between engines (queries of
// dispatch code 6), the one-second check, and the loss of a facility.
#include <cstddef>
#include <cstring>
#include <vector>

#include "router/lib/api/api_msg.h"
#include "router/lib/api/fct.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"

// The free space of the node's journal, where the engine is linked with the
// transaction manager.
uint32_t crm_available_jnl_bytes(void) __attribute__((weak));
bool crm_jnl_kept(void) __attribute__((weak));

namespace {

constexpr int kSbs = env_sbs_fct;
constexpr uint32_t kEvFlowCheck = 1;
constexpr int32_t kMtCredit = 15;

qrm_qcr_t* g_ctx = nullptr;
fct_engine_t* g_engine = nullptr;
bool g_check_running = false;

bool Older(ncf_ndb_t* n) { return n && n != NCF_NDB_SELF && n->ndb_vers < FCT_OLDER_PROTOCOL; }
bool Swap(ncf_ndb_t* n) {
  return n && n != NCF_NDB_SELF && NCF_NDB_SELF &&
         ((n->ndb_attr ^ NCF_NDB_SELF->ndb_attr) & NDB_AT_BENDIAN) != 0;
}

std::vector<ncf_ndb_t*> Partners(ncf_fdb_t* f, uint32_t msg_dir) {
  uint32_t selector = 0;
  switch (msg_dir) {
    case fct_fctl_fe_to_tr: case fct_fctl_brd_fe_to_tr: selector = NCF_LD_CRTR; break;
    case fct_fctl_tr_to_fe: case fct_fctl_brd_tr_to_fe: selector = NCF_LD_AFR; break;
    case fct_fctl_tr_to_be: case fct_fctl_brd_tr_to_be: selector = NCF_LD_ABR; break;
    default: selector = NCF_LD_ARB; break;
  }
  // Asked for every message charged: one list for all of them (the engine's
  // loop is one thread), which the call ends with a null.
  static thread_local std::vector<ncf_ndb_t*> list(FCT_MAX_PARTNERS + 1, nullptr);
  std::vector<ncf_ndb_t*> out;
  if (!QBX_STATUS_FAILED(ncf_get_address_list(f, NCF_SUBSET_REACHABLE, selector, list.data(), FCT_MAX_PARTNERS)))
    for (ncf_ndb_t* n : list) {
      if (!n) break;
      out.push_back(n);
    }
  const bool call_out_dir = msg_dir == fct_fctl_tr_to_be || msg_dir == fct_fctl_be_to_tr ||
                            msg_dir == fct_fctl_brd_tr_to_be || msg_dir == fct_fctl_brd_be_to_tr;
  if (call_out_dir && (f->fdb_attr & FDB_AT_TR_CALL_OUT) && !(f->fdb_attr & FDB_AT_IS_BE) &&
      out.size() < FCT_MAX_PARTNERS && NCF_NDB_SELF)
    out.push_back(NCF_NDB_SELF);
  return out;
}

qbx_status_t Request(ncf_fdb_t* f, ncf_ndb_t* n, uint32_t msg_dir) {
  uint8_t msg[4];
  fct_put_credit_msg(msg_dir, Older(n), Swap(n), msg);
  ncf_ndb_t* list[] = {n, nullptr};
  return qrm_query(g_ctx, list, msg, sizeof msg, reinterpret_cast<void*>(static_cast<uintptr_t>(f->fdb_id)), f);
}

qbx_status_t Grant(const qrm_rsp_id_t& rsp, ncf_ndb_t* n, uint32_t msg_dir) {
  uint8_t msg[4];
  fct_put_credit_msg(msg_dir, Older(n), Swap(n), msg);
  return qrm_respond(&rsp, msg, sizeof msg);
}

void GrantApp(uint32_t ipchdl, uint32_t channel, ncf_fdb_t* f, uint32_t msg_dir) {
  std::vector<uint8_t> out(API_ACP2APP_HDR_LEN + 4, 0);
  const uint32_t words[] = {channel, f->fdb_id, static_cast<uint32_t>(kMtCredit), 0, 4};
  memcpy(out.data(), words, sizeof words);
  memcpy(out.data() + API_ACP2APP_HDR_LEN, &msg_dir, 4);
  // Credit to send (directions 1 and 5) goes to a client channel, credit to
  // answer (4 and 7) to a server channel.
  const uint32_t kind = msg_dir == fct_fctl_fe_to_tr || msg_dir == fct_fctl_brd_fe_to_tr ? 1u : 0u;
  const ipc_msg_array_t pieces[] = {{out.data(), static_cast<uint32_t>(out.size())}, {nullptr, 0}};
  api_send_acp_msg_to_app(f->fdb_id, kind, ipchdl, channel, pieces);
}

}  // namespace

void fct_log_congestion(ncf_ndb_t* n, ncf_fdb_t* f) {
  const char* node = n && n != NCF_NDB_SELF ? n->ndb_name.c_str() : "(self)";
  err_write_operator_log(QBX_STS_MESFLOCON, 2, reinterpret_cast<intptr_t>(node),
                         reinterpret_cast<intptr_t>(f->fdb_f_name), -1);
}

namespace {

fct_ports_t Ports() {
  fct_ports_t p;
  p.partners = Partners;
  p.request = Request;
  p.grant = Grant;
  p.grant_app = GrantApp;
  p.close_app = [](uint32_t ipchdl, uint32_t channel, uint32_t fac_id, qbx_status_t sts) {
    api_send_close_channel_2_app(channel, false, ipchdl, fac_id, sts);
  };
  p.journal_free = [] { return crm_available_jnl_bytes ? crm_available_jnl_bytes() : 0u; };
  p.journal_kept = [] { return crm_jnl_kept && crm_jnl_kept(); };
  p.waitq_full = [](ncf_fdb_t* f, int kind) { return api_fac_send_waitq_full(f->fdb_id, kind); };
  p.facility = [](uint32_t fac_id) -> ncf_fdb_t* {
    ncf_fdb_t* f = nullptr;
    uint32_t ctx = 0;
    while (!QBX_STATUS_FAILED(ncf_get_next_fac_id(&f, &ctx)) && f)
      if (f->fdb_id == fac_id) return f;
    return nullptr;
  };
  p.facilities = [] {
    std::vector<ncf_fdb_t*> out;
    ncf_fdb_t* f = nullptr;
    uint32_t ctx = 0;
    while (!QBX_STATUS_FAILED(ncf_get_next_fac_id(&f, &ctx)) && f) out.push_back(f);
    return out;
  };
  p.congestion = fct_log_congestion;
  return p;
}

fct_engine_t& Engine() {
  if (!g_engine) g_engine = new fct_engine_t(Ports());
  return *g_engine;
}

// The check runs as one chain of one-second timers.
void StartCheck() {
  if (g_check_running) return;
  g_check_running = true;
  tim_set_timer(kSbs, kEvFlowCheck, nullptr, 0, 1, nullptr);
}

qbx_status_t fac_cb_flow_check(int32_t, int32_t, void*, int32_t) {
  g_check_running = false;
  StartCheck();
  Engine().FlowCheck();
  return QBX_STS_OK;
}

qbx_status_t fac_cb_app2acp_get_credit(int32_t, int32_t, void* msg, int32_t len) {
  uint32_t ipchdl = 0, channel = 0, fac_id = 0, dir = 0;
  if (len < 0 || !fct_get_app_request(msg, static_cast<size_t>(len), &ipchdl, &channel, &fac_id, &dir)) {
    ERR_TRACE(kSbs, "?malformed credit request of %d bytes dropped", len);
    return QBX_STS_OK;
  }
  StartCheck();
  Engine().AppRequest(ipchdl, channel, fac_id, dir);
  return QBX_STS_OK;
}

qbx_status_t fct_query_dispatch(qrm_rsp_id_t* rsp, void* msg, uint32_t len, ncf_ndb_t* from, ncf_fdb_t* f, uintptr_t) {
  uint32_t dir = 0;
  if (!rsp || !f || !from || !fct_get_credit_msg(msg, len, Older(from), Swap(from), &dir)) {
    ERR_TRACE(kSbs, "?malformed credit request of %u bytes from %s dropped", len,
              from && from != NCF_NDB_SELF ? from->ndb_name.c_str() : "-");
    return QBX_STS_OK;
  }
  StartCheck();
  Engine().ProcessCreditRequestMsg(f, from, dir, *rsp);
  return QBX_STS_OK;
}

int fct_response_dispatch(qbx_status_t sts, void* q_parm, void* msg, uint32_t len, uint32_t, ncf_ndb_t* from) {
  ncf_fdb_t* f = ncf_handle_to_fdb(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(q_parm)));
  if (!f) return 1;
  Engine().ProcessCreditGrantMsg(f, from, sts, msg, len, Older(from), Swap(from));
  return 1;
}

qbx_status_t fac_cb_handle_fac_down(int32_t, int32_t, void* data, int32_t len) {
  ncf_cbd_t cbd;
  if (len != static_cast<int32_t>(sizeof cbd) || !data) return QBX_STS_OK;
  memcpy(&cbd, data, sizeof cbd);
  if (cbd.p_fdb) Engine().FacilityDown(cbd.p_fdb);
  return QBX_STS_OK;
}

}  // namespace

extern "C" {

void fct_startup(void) {
  evt_listen(env_sbs_ncf, ncf_ev_fac_loss, fac_cb_handle_fac_down);
  evt_listen(kSbs, kEvFlowCheck, fac_cb_flow_check);
  evt_listen(env_sbs_api, API_EVT_APP2ACP_GET_CREDIT, fac_cb_app2acp_get_credit);
  ipc_allow_event_naming_sender(env_sbs_api, API_EVT_APP2ACP_GET_CREDIT, offsetof(api_app2acp_msg_hdr_t, ipchdl));
  qbx_status_t sts = qrm_declare_query_handler(FCT_DSP_CODE, fct_query_dispatch);
  if (QBX_STATUS_FAILED(sts)) KNL_DIE(err_qbx_message_text(sts));
  sts = qrm_dcl_query_context(&g_ctx, 0, FCT_DSP_CODE, fct_response_dispatch, 0, 1, 1000000);
  if (QBX_STATUS_FAILED(sts)) KNL_DIE(err_qbx_message_text(sts));
  fac_cb_flow_check(kSbs, kEvFlowCheck, nullptr, 0);
}

void fct_last_call(void) {}

void fct_decr_link_credits(ncf_fdb_t* fdbptr, ncf_ndb_t* const* prt_lst, uint32_t msg_dir, uint32_t msg_len) {
  // A facility being deleted keeps no credit: what is sent while it goes
  // (its last router events among them) is not charged.
  if (fdbptr && (fdbptr->fdb_state & FDB_SA_DELPEND)) return;
  if (g_engine) g_engine->DecrLinkCredits(fdbptr, prt_lst, msg_dir, msg_len);
}

void fct_facility_deleted(ncf_fdb_t* fdbptr) {
  if (!fdbptr) return;
  if (g_engine) g_engine->FacilityDown(fdbptr);
  fct_engine_t::FacilityGone(fdbptr);
}

// The node entry goes: the link blocks and requests it holds go with it,
// and their facilities stop counting them.
void fct_node_deleted(ncf_ndb_t* ndbptr) {
  if (ndbptr) fct_engine_t::NodeGone(ndbptr);
}

}  // extern "C"
