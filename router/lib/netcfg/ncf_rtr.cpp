// Router selection by frontends: the frontend's search for its current
// router (candidates in configuration order, or in its own random order in
// balance mode), the retry when no router accepts, the loss of the current
// router and resignation; on the router, the acceptance of a frontend, the
// frontend's router order and its resignation.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/netcfg/wire_bytes.h"

namespace {

constexpr int kSbs = env_sbs_ncf;
constexpr uint32_t kRetrySeconds = 20;

using ncf_wire::Get32;
using ncf_wire::Put32;

bool IsFe(const ncf_fdb_t* f) { return (f->fdb_attr & FDB_AT_IS_FE) != 0; }
bool IsRtr(const ncf_fdb_t* f) { return (f->fdb_attr & FDB_AT_IS_RTR) != 0; }
bool TrQuorate(const ncf_fdb_t* f) { return (f->fdb_state & FDB_SA_TR_QRT) != 0; }

void SetState(ncf_fdb_t* f, uint32_t s) {
  f->fdb_trsrch = s;
  f->fdb_cn_ncf_fe_state = s;
}

ncf_fac_t* OwnBlock(ncf_fdb_t* f) { return NCF_NDB_SELF ? ncf_find_facb(NCF_NDB_SELF, f) : nullptr; }

// The configured routers in the frontend's order.
std::vector<ncf_fac_t*> Candidates(ncf_fdb_t* f) {
  std::vector<ncf_fac_t*> out;
  for (ncf_fac_t* fac = f->fdb_nlink; fac; fac = fac->fac_nlink)
    if (fac->fac_tr & ROL_CFG) out.push_back(fac);
  if (f->fdb_attr & FDB_AT_FESHARE) {
    std::stable_sort(out.begin(), out.end(),
                     [](const ncf_fac_t* a, const ncf_fac_t* b) { return a->fac_sort_id < b->fac_sort_id; });
    f->fdb_attr |= FDB_AT_FAC_SORTED;
  }
  return out;
}

ncf_fac_t* FirstRouter(ncf_fdb_t* f) {
  std::vector<ncf_fac_t*> c = Candidates(f);
  return c.empty() ? nullptr : c.front();
}

ncf_fac_t* NextRouterAfter(ncf_fdb_t* f, ncf_fac_t* after) {
  std::vector<ncf_fac_t*> c = Candidates(f);
  auto it = std::find(c.begin(), c.end(), after);
  if (it == c.end() || ++it == c.end()) return nullptr;
  return *it;
}

void Detach(ncf_rcb_t* r) {
  if (ncf_fac_t* fac = r->rcb_facb) fac->rcbs.remove(r);
}

ncf_rcb_t* NewSearch(ncf_fdb_t* f) {
  ncf_rcb_t* r = ncf_get_rcb();
  r->rcb_reason_bits = RCB_CURRTR;
  r->rcb_event = ncf_ev_fe_rtr_gain;
  r->rcb_fdb_id = f->fdb_id;
  return r;
}

void Retry(ncf_rcb_t* r, void*, qbx_status_t);

void ChkFacinit(ncf_fdb_t* f) { ncf_chk_facinit(NCF_NDB_SELF, f); }

// No candidate left: wait for the retry timer.
void Wait(ncf_fdb_t* f, ncf_rcb_t* r) {
  r->rcb_facb = nullptr;
  r->rcb_ok_call = Retry;
  r->rcb_fail_call = nullptr;
  SetState(f, ncf_waiting);
  // (Requests may wait parked without a timer while the node's name is not
  // declared: the first one parked after them starts it.)
  if (!f->fdb_tid) {
    uint32_t id = f->fdb_id;
    tim_set_timer(kSbs, NCF_EVT_RECONNECT, &id, sizeof id, kRetrySeconds, &f->fdb_tid);
  }
  f->rcbs.push_back(r);
  ChkFacinit(f);
  if (!(f->fdb_attr & FDB_AT_NO_CURROU)) {
    f->fdb_attr |= FDB_AT_NO_CURROU;
    ncf_report_facility(ncf_ev_fe_rtr_nocur, NCF_NDB_SELF, f);
  }
}

void NextOrWait(ncf_fdb_t* f, ncf_rcb_t* r, ncf_fac_t* next) {
  if (next) {
    r->rcb_facb = next;
    ncf_get_current_rtr(f, r);
    return;
  }
  Wait(f, r);
}

// The facility of a router search's request, or null when the search ended
// meanwhile (the facility stopped or went: its partners' late answers end
// here). A request of another kind or purpose is never handed back here.
ncf_fdb_t* LiveFacility(ncf_rcb_t* r) {
  if (r->rcb_type != 96 || !(r->rcb_reason_bits & RCB_CURRTR) || r->rcb_event != ncf_ev_fe_rtr_gain)
    KNL_DIE("ncfrtr: request of another kind than a router search");
  ncf_fdb_t* f = ncf_handle_to_fdb(r->rcb_fdb_id);
  if ((r->rcb_reason_bits & RCB_MRKDEL) || !f || !(f->fdb_status & FDB_ST_STARTED)) return nullptr;
  return f;
}

// The facility update of a frontend to its candidate router. A search that
// was asked to resign meanwhile stays so when its link came up
// (`link_up`); a candidate tried anew is asked.
void Ask(ncf_fdb_t* f, ncf_rcb_t* r, bool link_up) {
  ncf_fac_t* fac = r->rcb_facb;
  r->rcb_reason_bits = (r->rcb_reason_bits & ~RCB_LINK) | RCB_FACUPD;
  fac->rcbs.push_back(r);
  if (!link_up || f->fdb_trsrch != ncf_abort) SetState(f, ncf_asking);
  ncf_snd_facility_update(r);
}

void ConnectOk(ncf_rcb_t* r, void*, qbx_status_t) {
  ncf_fdb_t* f = LiveFacility(r);
  if (!f || !r->rcb_facb) return ncf_free_rcb(r);
  f->fdb_cn_ncf_fe_rjct_sts = 0;
  Ask(f, r, true);
}

void ConnectFail(ncf_rcb_t* r, void*, qbx_status_t) {
  ncf_fdb_t* f = LiveFacility(r);
  if (!f || !IsFe(f)) return ncf_free_rcb(r);
  f->fdb_cn_ncf_fe_rjct_sts = 0;
  ERR_TRACE(kSbs, "_hdl_tr_connect_fail: facility: %s, state: %u", f->fdb_f_name, f->fdb_trsrch);
  r->rcb_reason_bits &= ~RCB_LINK;
  ncf_fac_t* failed = r->rcb_facb;
  NextOrWait(f, r, !IsRtr(f) && failed ? NextRouterAfter(f, failed) : nullptr);
}

void Accept(ncf_fdb_t* f, ncf_rcb_t* r, const ncf_fpd_t& answer) {
  ncf_fac_t* fac = r->rcb_facb;
  ncf_ndb_t* n = fac->fac_ndb;
  ERR_TRACE(kSbs, "_hdl_tr_accept: facility: %s, state: %u", f->fdb_f_name, f->fdb_trsrch);
  f->fdb_cn_ncf_fe_rjct_sts = 0;
  fac->fac_rfn = answer.fpd_f_id;
  fac->fac_attr = answer.fpd_attr;
  ncf_report_facility(ncf_ev_fe_rtr_gain, n, f);
  fac->fac_tr |= ROL_CUR;
  fac->fac_event_bits |= EV_FE_RTR_GAIN;
  fac->fac_event_bits &= ~EV_FE_RTR_LOSS;
  ncf_free_rcb(r);
  ChkFacinit(f);
  if (n == NCF_NDB_SELF) f->fdb_status |= FDB_ST_CURRTR;
  SetState(f, ncf_current);
  ncfrtr_SendTRListToTR(n, f);
}

void Reject(ncf_fdb_t* f, ncf_rcb_t* r, qbx_status_t status) {
  if (!IsFe(f)) return ncf_free_rcb(r);
  f->fdb_cn_ncf_fe_rjct_sts = 0;
  ERR_TRACE(kSbs, "_hdl_tr_reject: facility: %s, state: %u", f->fdb_f_name, f->fdb_trsrch);
  r->rcb_reason_bits &= ~RCB_FACUPD;
  ncf_fac_t* rejecting = r->rcb_facb;
  if (!(r->rcb_reason_bits & RCB_NOREP)) {
    r->rcb_reason_bits |= RCB_NOREP;
    const char* name = rejecting ? rejecting->fac_ndb->ndb_name.c_str() : "";
    err_write_operator_log(QBX_STS_RSPFAC, 2, name, f->fdb_f_name, NCF_I_STATUS_TEXT, 1, err_qbx_message_text(status),
                           NCF_I_STATUS_IS, 1, static_cast<intptr_t>(status), -1);
  }
  r->rcb_reason_bits &= ~RCB_LINK;
  ncf_fac_t* next = nullptr;
  if (f->fdb_trsrch != ncf_abort && IsRtr(f)) {
    // A router that is also a frontend asks only itself; after its own
    // refusal it waits for the retry.
    ncf_fac_t* own = OwnBlock(f);
    if (own != rejecting && TrQuorate(f)) next = own;
  } else if (rejecting) {
    next = NextRouterAfter(f, rejecting);
  }
  NextOrWait(f, r, next);
}

}  // namespace

int ncf_rtr_fpd_response(qbx_status_t status, void* q_parm, void* msg, uint32_t len, uint32_t, ncf_ndb_t* n) {
  auto* r = static_cast<ncf_rcb_t*>(q_parm);
  ncf_fdb_t* f = LiveFacility(r);
  ncf_fac_t* fac = r->rcb_facb;
  if (f) Detach(r);
  if (!f || !fac) {
    ncf_free_rcb(r);
    return 0;
  }
  if (n) ++n->ndb_cn_ncf_responses_rcvd;
  ncf_fpd_t answer;
  if (status == QRM_STS_NORMAL &&
      ncf_get_fpd(static_cast<const uint8_t*>(msg), len, &answer) != QBX_STS_OK)
    status = QBX_STS_PROTOCOL;  // not a facility update: no acceptance
  if (status != QRM_STS_NORMAL) {
    if (n) {
      n->ndb_cn_ncf_failcode = status;
      n->ndb_cn_ncf_failtext = err_qbx_message_text(status);
      ncf_decr_reasons(ncf_ev_fe_rtr_gain, n, fac);
    }
    ERR_TRACE(kSbs, "hdl_fpd_response: dispatching fail_call( , 0, %d)", status);
    Reject(f, r, status);
    return 0;
  }
  ERR_TRACE(kSbs, "hdl_fpd_response: dispatching ok_call()");
  Accept(f, r, answer);
  return 0;
}

namespace {

}  // namespace

void ncf_get_current_rtr(ncf_fdb_t* f, ncf_rcb_t* r) {
  ncf_fac_t* fac = r->rcb_facb ? r->rcb_facb : FirstRouter(f);
  if (!fac) {
    ERR_TRACE(kSbs, "get_current_rtr: for %s, no router configured", f->fdb_f_name);
    ncf_free_rcb(r);
    return;
  }
  r->rcb_facb = fac;
  f->fdb_cn_ncf_fe_in_prog = 1;
  ++f->fdb_cn_ncf_fe_searches;
  ncf_ndb_t* n = fac->fac_ndb;
  if (n->ndb_status & NDB_CONNECTED) {
    ERR_TRACE(kSbs, "get_current_rtr: for %s, trying connected %s", f->fdb_f_name, n->ndb_name.c_str());
    Ask(f, r, false);
    return;
  }
  ERR_TRACE(kSbs, "get_current_rtr: for %s, trying unconnected %s", f->fdb_f_name, n->ndb_name.c_str());
  r->rcb_reason_bits |= RCB_LINK;
  r->rcb_ndb_seq = n->ndb_sequence;
  r->rcb_ok_call = ConnectOk;
  r->rcb_fail_call = ConnectFail;
  ncf_rcb_wait_on(n, r);
  SetState(f, ncf_cncting);
  if (!(n->ndb_status & NDB_CONNECTING)) ncf_initiate_asynch(n);
}

namespace {

void Retry(ncf_rcb_t* r, void*, qbx_status_t) {
  ncf_fdb_t* f = LiveFacility(r);
  if (!f || !IsFe(f)) return ncf_free_rcb(r);
  r->rcb_reason_bits |= RCB_NOREP;
  // A router asks itself, with or without its router quorum: its own
  // refusal parks the search for the next retry.
  r->rcb_facb = IsRtr(f) ? OwnBlock(f) : FirstRouter(f);
  ncf_get_current_rtr(f, r);
}

}  // namespace

qbx_status_t ncf_hdl_reconnect_timeout(int32_t, int32_t, void* msgptr, int32_t msglen) {
  // (The reconnection timer of a facility block has a longer message.)
  ncf_fdb_t* f = ncf_timer_fdb(msgptr, msglen);
  if (!f || !(f->fdb_status & FDB_ST_STARTED)) return QBX_STS_OK;
  ERR_TRACE(kSbs, "ncf_hdl_reconnect_timeout()");
  f->fdb_tid = 0;
  if (!NCF_NAMEDECLARED) {
    // No partner can reach this node before its name is declared again;
    // the requests for other nodes wait for that (the network's restart
    // resumes them).
    ncf_try_own_node(f);
    return QBX_STS_OK;
  }
  std::list<ncf_rcb_t*> parked;
  parked.swap(f->rcbs);
  for (ncf_rcb_t* r : parked) {
    if (r->rcb_ok_call)
      r->rcb_ok_call(r, nullptr, QBX_STS_OK);
    else
      ncf_free_rcb(r);
  }
  return QBX_STS_OK;
}

void ncf_try_own_node(ncf_fdb_t* f) {
  std::list<ncf_rcb_t*> parked;
  parked.swap(f->rcbs);
  for (ncf_rcb_t* r : parked) {
    if (!r->rcb_facb || r->rcb_facb->fac_ndb != NCF_NDB_SELF) {
      f->rcbs.push_back(r);
      continue;
    }
    if (r->rcb_ok_call)
      r->rcb_ok_call(r, nullptr, QBX_STS_OK);
    else
      ncf_free_rcb(r);
  }
}

namespace {

qbx_status_t OnRouterLoss(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ncf_cbd_t c;
  if (!ncf_event_cbd(msgptr, msglen, &c) || !(c.p_fdb->fdb_status & FDB_ST_STARTED)) return QBX_STS_OK;
  ncf_fdb_t* f = c.p_fdb;
  ERR_TRACE(kSbs, "hdl_router_loss: facility: %s", f->fdb_f_name);
  if (ncf_fac_t* fac = c.p_ndb ? ncf_find_facb(c.p_ndb, f) : nullptr) fac->fac_tr &= ~ROL_CUR;
  f->fdb_attr &= ~FDB_AT_NO_CURROU;
  if (!IsFe(f)) return QBX_STS_OK;
  SetState(f, ncf_waiting);
  if (f->fdb_state & FDB_SA_DELPEND) return QBX_STS_OK;
  if (IsRtr(f)) {
    f->fdb_status &= ~FDB_ST_CURRTR;
    if (!TrQuorate(f)) {
      ncf_report_facility(ncf_ev_fe_rtr_nocur, NCF_NDB_SELF, f);
      return QBX_STS_OK;
    }
  }
  ncf_rcb_t* r = NewSearch(f);
  r->rcb_ok_call = Retry;
  f->rcbs.push_back(r);
  if (f->fdb_tid) tim_cancel_timer(f->fdb_tid);
  uint32_t id = f->fdb_id;
  tim_set_timer(kSbs, NCF_EVT_RECONNECT, &id, sizeof id, 0, &f->fdb_tid);
  return QBX_STS_OK;
}

}  // namespace

ncf_rcb_t* ncf__find_currtr_rcb(ncf_fdb_t* f) {
  for (ncf_rcb_t* p : f->rcbs)
    if (p->rcb_reason_bits & RCB_CURRTR) {
      ERR_TRACE(kSbs, "_find_currtr_rcb: RCB located for facility: %s", f->fdb_f_name);
      return p;
    }
  return nullptr;
}

namespace {

qbx_status_t OnRouterQuorumGain(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ncf_cbd_t c;
  if (!ncf_event_cbd(msgptr, msglen, &c)) return QBX_STS_OK;
  ncf_fdb_t* f = c.p_fdb;
  if (!IsFe(f) || f->fdb_trsrch != ncf_waiting) return QBX_STS_OK;
  ERR_TRACE(kSbs, "hdl_rou_quo_gain: facility: %s, state %u", f->fdb_f_name, f->fdb_trsrch);
  ncf_rcb_t* r = ncf__find_currtr_rcb(f);
  if (r) {
    f->rcbs.remove(r);
    if (f->rcbs.empty() && f->fdb_tid) {
      tim_cancel_timer(f->fdb_tid);
      f->fdb_tid = 0;
    }
  } else {
    r = NewSearch(f);
  }
  r->rcb_facb = OwnBlock(f);
  if (!r->rcb_facb) return ncf_free_rcb(r), QBX_STS_OK;
  ncf_get_current_rtr(f, r);
  return QBX_STS_OK;
}

void SendGeneric(ncf_fdb_t* f, ncf_ndb_t* n, uint8_t kind) {
  ncf_msg_t msg = {};
  msg.ncf_msg_hdr.hdr_typ = NCF_HDR_TYP;
  msg.ncf_msg_hdr.hdr_subtyp = kind;
  ncf_ndb_t* list[2] = {n, nullptr};
  if (NCF_FESHEDQXT && QBX_STATUS_FAILED(qrm_query(NCF_FESHEDQXT, list, &msg, sizeof msg, nullptr, f)))
    KNL_DIE("ncfrtr: message not queued");
}

}  // namespace

extern "C" {

void ncf_chk_facinit(ncf_ndb_t* n, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "chk_facinit");
  if ((f->fdb_status & FDB_ST_STARTED) && f->fdb_ng_cnt == 0 && !(f->fdb_status & FDB_ST_INITIAL)) {
    f->fdb_status |= FDB_ST_INITIAL;
    ncf_report_facility(ncf_ev_fac_init, n ? n : NCF_NDB_SELF, f);
  }
}

void ncf_restart_rtrsearch(ncf_fdb_t* f) {
  for (ncf_rcb_t* r : std::list<ncf_rcb_t*>(f->rcbs))
    if (r->rcb_event == ncf_ev_fe_rtr_gain) {
      f->rcbs.remove(r);
      ncf_free_rcb(r);
    }
  if (f->rcbs.empty() && f->fdb_tid) {
    tim_cancel_timer(f->fdb_tid);
    f->fdb_tid = 0;
  }
  ncf_rcb_t* r = NewSearch(f);
  // (A router whose role is being removed is no candidate.)
  for (ncf_fac_t* fac : Candidates(f))
    if (!(fac->fac_tr & ROL_MRKDEL)) {
      r->rcb_facb = fac;
      break;
    }
  if (!r->rcb_facb) {
    ERR_TRACE(kSbs, "get_current_rtr: for %s, no router configured", f->fdb_f_name);
    ncf_free_rcb(r);
    return;
  }
  ncf_get_current_rtr(f, r);
}

qbx_status_t ncf_first_rtrsearch(ncf_fdb_t* f) {
  if (f->fdb_trsrch != ncf_waiting) return QBX_STS_OK;
  ncf_rcb_t* r = NewSearch(f);
  if (IsRtr(f)) {
    if (!TrQuorate(f)) {
      ncf_free_rcb(r);
      return QBX_STS_OK;
    }
    r->rcb_facb = OwnBlock(f);
  } else {
    r->rcb_facb = FirstRouter(f);
  }
  ncf_get_current_rtr(f, r);
  return QBX_STS_OK;
}

ncf_fac_t* ncfrtr_GetNextTrFac(ncf_fdb_t* f, uint32_t* context) {
  std::vector<ncf_fac_t*> c = Candidates(f);
  if (*context >= c.size()) return nullptr;
  return c[(*context)++];
}

void ncfrtr_SortFacs(ncf_fdb_t* f) {
  f->fdb_attr &= ~FDB_AT_FAC_SORTED;
  Candidates(f);
}

void ncfrtr_SendTRListToTR(ncf_ndb_t* n, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "__SendTRListToTR, facility %s, link %s", f->fdb_f_name, n->ndb_name.c_str());
  if (n == NCF_NDB_SELF) {
    ERR_TRACE(kSbs, "_SendTRListToTR - FE and TR for facility %s - no action taken", f->fdb_f_name);
    return;
  }
  if (n->ndb_vers < NCF_PROTOCOL_VERSION) return;
  std::vector<ncf_ndb_t*> ids;
  for (ncf_fac_t* fac : Candidates(f))
    if (fac->fac_ndb != NCF_NDB_SELF) ids.push_back(fac->fac_ndb);
  if (ids.empty()) return;
  std::vector<knl_net_full_id_t> adr;
  for (ncf_ndb_t* r : ids) adr.push_back(*r->ndb_idp);
  std::vector<uint8_t> msg = ncf_put_trlist(adr);
  ncf_ndb_t* list[2] = {n, nullptr};
  if (NCF_FETRLST) qrm_query(NCF_FETRLST, list, msg.data(), static_cast<uint32_t>(msg.size()), nullptr, f);
}

namespace {

// The two words of every id after the first travel in network order (the
// query layer converts only the first id for a peer of another
// representation). Ids are written least significant byte first, so the
// words are swapped on the way out and back on the way in.
void ncfrtr__Translate(uint8_t* msg, uint32_t count) {
  for (uint32_t i = 1; i < count; ++i) {
    uint8_t* id = msg + NCF_TRLST_HDR_LEN + NCF_TRLST_ID_LEN * i;
    std::swap(id[0], id[1]);
    std::swap(id[2], id[3]);
  }
}

}  // namespace

std::vector<uint8_t> ncf_put_trlist(const std::vector<knl_net_full_id_t>& ids) {
  std::vector<uint8_t> msg(NCF_TRLST_HDR_LEN + NCF_TRLST_ID_LEN * ids.size());
  msg[0] = NCF_HDR_TYP;
  msg[1] = NCF_K_TR_LIST;
  Put32(msg.data() + 4, static_cast<uint32_t>(ids.size()));
  for (size_t i = 0; i < ids.size(); ++i) ncf_wire::PutId(msg.data() + NCF_TRLST_HDR_LEN + NCF_TRLST_ID_LEN * i, ids[i]);
  ncfrtr__Translate(msg.data(), static_cast<uint32_t>(ids.size()));
  return msg;
}

qbx_status_t ncf_get_trlist(const uint8_t* msg, uint32_t len, std::vector<knl_net_full_id_t>* ids) {
  ids->clear();
  if (!msg || len < NCF_TRLST_HDR_LEN) return NCF_W_BADPARAM;
  uint32_t count = Get32(msg + 4);
  if (count > (len - NCF_TRLST_HDR_LEN) / NCF_TRLST_ID_LEN || len != NCF_TRLST_HDR_LEN + NCF_TRLST_ID_LEN * count)
    return NCF_W_BADPARAM;
  std::vector<uint8_t> host(msg, msg + len);
  ncfrtr__Translate(host.data(), count);
  for (uint32_t i = 0; i < count; ++i) ids->push_back(ncf_wire::GetId(host.data() + NCF_TRLST_HDR_LEN + NCF_TRLST_ID_LEN * i));
  return QBX_STS_OK;
}

qbx_status_t ncfrtr_FEUpdateTRList(ncf_ndb_t* n, ncf_fdb_t* f, const uint8_t* msg, uint32_t len) {
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (!fac) return QBX_STS_OK;
  std::vector<knl_net_full_id_t> ids;
  qbx_status_t sts = ncf_get_trlist(msg, len, &ids);
  if (sts != QBX_STS_OK) return sts;
  fac->fac_fecfg = std::move(ids);
  return QBX_STS_OK;
}

qbx_status_t ncf_send_fe_resignation(ncf_ndb_t* n, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "send_fe_resignation: facility: %s", f->fdb_f_name);
  if (f->fdb_trsrch == ncf_waiting) return QBX_STS_OK;
  if (f->fdb_trsrch != ncf_current) {
    SetState(f, ncf_abort);
    return QBX_STS_OK;
  }
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (!fac) return QBX_STS_OK;
  ncf_decr_reasons(ncf_ev_fe_rtr_gain, n, fac);
  if (n->ndb_reasons) {
    ++n->ndb_cn_ncf_queries_sent;
    SendGeneric(f, n, NCF_K_FE_FER);
    ERR_TRACE(kSbs, "send_fe_resignation: msg sent");
  } else {
    fac->fac_rfn = fac->fac_attr = 0;
  }
  ncf_report_fac_trloss(n, f, fac);
  return QBX_STS_OK;
}

qbx_status_t ncf_scan_prefer_tr_list_resign(ncf_ndb_t* n, ncf_fdb_t* f, const knl_net_full_id_t* adr) {
  ERR_TRACE(kSbs, "scan_prefer_tr_list_resign: facility: %s", f->fdb_f_name);
  if (IsRtr(f) && (f->fdb_status & FDB_ST_CURRTR)) return QBX_STS_OK;
  if (ncf_my_own_node_adr(adr)) return ncf_send_fe_resignation(n, f);
  for (ncf_fac_t* fac : Candidates(f)) {
    if (fac->fac_ndb == n) return QBX_STS_OK;
    if (knl_net_compare_ids(fac->fac_ndb->ndb_idp, adr) == 0) {
      ERR_TRACE(kSbs, "scan_prefer_tr_list_resign: in favour of TR %s", fac->fac_ndb->ndb_name.c_str());
      return ncf_send_fe_resignation(n, f);
    }
  }
  return QBX_STS_OK;
}

// In balance mode a frontend leaves its current router for `tr` (or, with
// none named, the first router of its order) when that comes earlier in
// its order.
static void ncffac__FELoadBalance(ncf_fdb_t* f, ncf_ndb_t* tr) {
  ncfrtr_SortFacs(f);
  for (ncf_fac_t* fac : Candidates(f)) {
    if (!tr) tr = fac->fac_ndb;
    if (!(fac->fac_tr & ROL_CUR)) continue;
    ncf_scan_prefer_tr_list_resign(fac->fac_ndb, f, tr->ndb_idp);
    break;
  }
}

// The current router learns the frontend's router order again.
static void ncffac__ResendTRList(ncf_fdb_t* f) {
  if (f->fdb_trsrch != ncf_current) {
    ERR_TRACE(kSbs, "_TRConfigEvent() - no current TR in facility %s", f->fdb_f_name);
    return;
  }
  for (ncf_fac_t* fac : Candidates(f))
    if (fac->fac_tr & ROL_CUR) {
      ncfrtr_SendTRListToTR(fac->fac_ndb, f);
      break;
    }
}

// A frontend's reaction to a change of the facility's routers (a router
// added or removed, balance mode switched on).
static void ncf__NewTRConfig(ncf_fdb_t* f, ncf_ndb_t* tr, int32_t) {
  if (!IsFe(f) || IsRtr(f)) return;
  if (f->fdb_attr & FDB_AT_FESHARE) ncffac__FELoadBalance(f, tr);
  ncffac__ResendTRList(f);
}

qbx_status_t ncffac_TRConfigEvent(int32_t, int32_t pevtcod, void* p_cbd, int32_t p_len) {
  ncf_cbd_t c;
  if (ncf_event_cbd(p_cbd, p_len, &c)) ncf__NewTRConfig(c.p_fdb, c.p_ndb, pevtcod);
  return QBX_STS_OK;
}

void ncf_SetFeBalanceMode(ncf_fdb_t* f, uint32_t mode) {
  bool was = (f->fdb_attr & FDB_AT_FESHARE) != 0;
  if (mode & 1u)
    f->fdb_attr |= FDB_AT_FESHARE;
  else
    f->fdb_attr &= ~FDB_AT_FESHARE;
  if ((mode & 1u) && !was) ncf__NewTRConfig(f, nullptr, 0);
}

qbx_status_t ncf_accept_frontend(ncf_fdb_t* f, ncf_ndb_t* n, const ncf_fpd_t* req) {
  if (!TrQuorate(f)) return QBX_STS_TRNOQUO;
  if ((req->fpd_attr & FDB_AT_FESHARE) && (f->fdb_attr & FDB_AT_FESHARE)) {
    if ((IsFe(f) && !(f->fdb_status & FDB_ST_CURRTR) && n != NCF_NDB_SELF) || f->fdb_fecnt >= f->fdb_fecdt)
      return QBX_STS_NOFECREDIT;
  }
  return QBX_STS_OK;
}

qbx_status_t ncf_hdl_fe_resignation(ncf_ndb_t* n, ncf_fdb_t* f) {
  // A frontend left this router.
  ERR_TRACE(kSbs, "hdl_fe_resignation: from node %s, for facility %s", n->ndb_name.c_str(), f->fdb_f_name);
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (!fac || !(fac->fac_reasons & FAC_TRFELNK)) return QBX_STS_OK;
  ncf_decr_reasons(ncf_ev_rtr_fe_gain, n, fac);
  if (n->ndb_reasons) ncf_report_fac_feloss(n, f, fac);
  return QBX_STS_OK;
}

qbx_status_t ncf_hdl_new_quorate_tr_msg(ncf_ndb_t* n, ncf_fdb_t* f, const uint8_t* m, uint32_t len) {
  // A router of the facility gained quorum: leave the current router when
  // the new one comes earlier in this frontend's order.
  if (len < NCF_QTR_MSG_LEN || !IsFe(f)) return QBX_STS_OK;
  knl_net_full_id_t id = ncf_wire::GetId(m + 2);
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (fac && (fac->fac_tr & ROL_CUR)) ncf_scan_prefer_tr_list_resign(n, f, &id);
  return QBX_STS_OK;
}

qbx_status_t ncf_hdl_rtr_message(qrm_rsp_id_t*, const uint8_t* m, uint32_t len, ncf_ndb_t* n, ncf_fdb_t* f) {
  if (!f || !n || len < 2) return NCF_W_BADPARAM;
  switch (m[1]) {
    case NCF_K_TR_LIST: return ncfrtr_FEUpdateTRList(n, f, m, len);
    case NCF_K_FE_FER: return ncf_hdl_fe_resignation(n, f);
    case NCF_K_TR_QTR: return ncf_hdl_new_quorate_tr_msg(n, f, m, len);
    default: return QBX_STS_OK;
  }
}

void ncf_rtr_startup(void) {
  for (qrm_qcr_t** ctx : {&NCF_FESHEDQXT, &NCF_FETRLST}) ncf_query_context(ctx);
  evt_listen(kSbs, NCF_EVT_RECONNECT, ncf_hdl_reconnect_timeout);
  evt_listen(kSbs, ncf_ev_fe_rtr_loss, OnRouterLoss);
  evt_listen(kSbs, ncf_ev_tr_quorum_gain, OnRouterQuorumGain);
  evt_listen(kSbs, ncf_ev_tr_added, ncffac_TRConfigEvent);
  evt_listen(kSbs, ncf_ev_tr_removed, ncffac_TRConfigEvent);
}

}  // extern "C"
