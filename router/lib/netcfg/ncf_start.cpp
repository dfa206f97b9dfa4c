// Start-up of the network configuration in the engine, its dialogue with
// other engines, facility start and role addition, and the facility
// connections that a router opens to its backends and a backend to its
// routers.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/command/cif.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/kernel/utl.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/rsc.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/ncf_link_records.h"
#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/netcfg/quo.h"
#include "router/lib/netcfg/wire_bytes.h"

namespace {

constexpr int kSbs = env_sbs_ncf;
constexpr uint8_t kFacUpd = 1;
// Seconds before a facility connection is tried again: after the loss of
// the partner, while the partner's own connection is in progress, after any
// other failure. A random part of 0 to 4 seconds keeps two nodes that
// connect to each other from colliding again and again.
constexpr uint32_t kAfterLoss = 1, kWhileInProgress = 5, kAfterFailure = 30;
bool g_started = false;

// The facility update's query context, declared once: at the engine's
// start-up, or by the first request of a process that sends one earlier.
qrm_qcr_t* FacUpdContext() { return ncf_query_context(&NCF_FACUPDQXT); }

using ncf_wire::Get32;
using ncf_wire::Put32;

// What a facility connection waits for, kept by numbers: the facility and
// the node may go meanwhile. `init` while it is one of the facility's
// initial negotiations, not yet closed.
struct FacConn {
  uint32_t fdb_id;
  uint32_t ndb_seq;
  uint32_t event;
  bool init = false;  // one of the facility's initial negotiations
  bool connecting = false;  // failed while the link was being made
  ncf_rcb_t* rcb = nullptr;  // a frontend's router search: its answer goes there
  // A router-backend negotiation's request, attached to the partner's block
  // while its answer is awaited; marked when its purpose went meanwhile.
  ncf_rcb_t* neg = nullptr;
};

ncf_fac_t* Membership(const FacConn& c, ncf_fdb_t** fdb, ncf_ndb_t** ndb) {
  *fdb = ncf_handle_to_fdb(c.fdb_id);
  *ndb = ncf_handle_to_ndb(c.ndb_seq);
  if (!*fdb || !*ndb || !((*fdb)->fdb_status & FDB_ST_STARTED)) return nullptr;
  return ncf_find_facb(*ndb, *fdb);
}

void FillFpd(ncf_fdb_t* f, ncf_fpd_t* fpd) {
  *fpd = ncf_fpd_t{};
  fpd->fpd_role = static_cast<uint8_t>(f->fdb_attr & 7u);
  fpd->fpd_n_siz = static_cast<uint8_t>(std::strlen(f->fdb_f_name));
  std::snprintf(fpd->fpd_f_name, sizeof fpd->fpd_f_name, "%s", f->fdb_f_name);
  fpd->fpd_f_id = f->fdb_id;
  fpd->fpd_attr = f->fdb_attr;
}

// A role configured and not on its way out.
bool Standing(uint32_t role) { return (role & ROL_CFG) && !(role & ROL_MRKDEL); }

// One of the facility's initial negotiations has had its outcome.
void CloseInitial(ncf_fdb_t* f, FacConn* c) {
  if (!c->init) return;
  c->init = false;
  if (f->fdb_ng_cnt) --f->fdb_ng_cnt;
  ncf_chk_facinit(NCF_NDB_SELF, f);
}

// The purpose of a facility connection went: the partner's role in it is
// being removed.
bool RoleBeingDeleted(const ncf_fdb_t* f, const ncf_fac_t* fac, uint32_t event) {
  const uint32_t both = ROL_CFG | ROL_MRKDEL;
  if (event == ncf_ev_rtr_be_gain) return (f->fdb_attr & FDB_AT_IS_RTR) && (fac->fac_be & both) == both;
  return (f->fdb_attr & FDB_AT_IS_BE) && (fac->fac_tr & both) == both;
}

void TryReconnection(ncf_rcb_t* r, void*, qbx_status_t);

}  // namespace

void ncfrcn__ScheduleRetry(ncf_fdb_t* f, ncf_rcb_t* r, uint32_t period) {
  if (!f->fdb_tid) {
    period += ncf_GetNewSortId() % 5;
    ERR_TRACE(kSbs, "scheduling reconnect timer, period %lus", static_cast<unsigned long>(period));
    uint32_t id = f->fdb_id;
    tim_set_timer(kSbs, NCF_EVT_RECONNECT, &id, sizeof id, period, &f->fdb_tid);
  }
  f->rcbs.push_back(r);
}

namespace {

// A request to connect to the node of a block again for its purpose, parked.
void ParkReconnection(ncf_fdb_t* f, ncf_fac_t* fac, uint32_t event, uint32_t period, bool norep) {
  ncf_rcb_t* r = ncf_get_rcb();
  r->rcb_event = event;
  r->rcb_reason_bits |= RCB_BE_RTR;
  r->rcb_reason_bits &= ~(RCB_LINK | RCB_NOREP);
  if (norep) r->rcb_reason_bits |= RCB_NOREP;
  r->rcb_facb = fac;
  r->rcb_fdb_id = f->fdb_id;
  r->rcb_ndb_seq = fac->fac_ndb->ndb_sequence;
  r->rcb_ok_call = TryReconnection;
  r->rcb_fail_call = nullptr;
  ncfrcn__ScheduleRetry(f, r, period);
}

// After a lost link: a router connects again to a backend, a backend to a
// router, while the partner is configured in that role and not going.
void ScheduleReconnection(ncf_fdb_t* f, ncf_fac_t* fac, uint32_t event, uint32_t period) {
  ERR_TRACE(kSbs, "ncf_schedule_reconnection()");
  const uint32_t role = event == ncf_ev_rtr_be_gain ? fac->fac_be : fac->fac_tr;
  const uint32_t own = event == ncf_ev_rtr_be_gain ? FDB_AT_IS_RTR : FDB_AT_IS_BE;
  if (!(f->fdb_attr & own) || !(role & ROL_CFG) || (role & ROL_MRKDEL)) return;
  ERR_TRACE(kSbs, "ncf_schedule_reconnection() - scheduling");
  ParkReconnection(f, fac, event, period, false);
}

// A negotiation that failed: given up after an answer that no retry can
// change, else tried again after `period` seconds unless its purpose went.
void RetryOrGiveUp(ncf_fdb_t* f, ncf_fac_t* fac, FacConn* c, bool give_up, uint32_t period) {
  CloseInitial(f, c);
  if (give_up) {
    // (A refused connect gives up with its own line.)
    ERR_TRACE(kSbs, c->connecting ? "ncf_hdl_fac_connect_fail(): giving up retries \ndue to nature of previous reject"
                                  : "ncf__hdl_facility_update_fail(): Giving up negotiations");
    return;
  }
  if (RoleBeingDeleted(f, fac, c->event)) return;
  ERR_TRACE(kSbs, c->connecting ? "ncf_hdl_fac_connect_fail(): scheduling a retry"
                                : "ncf__hdl_facility_update_fail(): trying another negotiation");
  ParkReconnection(f, fac, c->event, period, true);
}

// The partner accepted the negotiation: its facility number and attributes
// are kept and the gain reported (the link reason was taken when the
// request was sent); the initial negotiation is closed.
void ncf__hdl_facility_update_ok(ncf_fdb_t* f, ncf_ndb_t* n, ncf_fac_t* fac, const ncf_fpd_t& peer, FacConn* c) {
  ERR_TRACE(kSbs, "ncf__hdl_facility_update_ok(): negotiation OK for %s", f->fdb_f_name);
  const uint32_t event = c->event;
  if (event != ncf_ev_rtr_be_gain && event != ncf_ev_be_rtr_gain)
    KNL_DIE(("ncf__hdl_facility_update_ok(): event " + std::to_string(event) + " is no negotiation's").c_str());
  fac->fac_rfn = peer.fpd_f_id;
  fac->fac_attr = peer.fpd_attr;
  // The partner's role being removed meanwhile: its acceptance gains nothing.
  if (event == ncf_ev_rtr_be_gain && (f->fdb_attr & FDB_AT_IS_RTR) && Standing(fac->fac_be) &&
      (peer.fpd_attr & FDB_AT_IS_BE) && !(fac->fac_event_bits & EV_RTR_BE_GAIN)) {
    fac->fac_event_bits |= EV_RTR_BE_GAIN;
    fac->fac_event_bits &= ~EV_RTR_BE_LOSS;
    ncf_report_facility(ncf_ev_rtr_be_gain, n, f);
  }
  if (event == ncf_ev_be_rtr_gain && (f->fdb_attr & FDB_AT_IS_BE) && Standing(fac->fac_tr) &&
      (peer.fpd_attr & FDB_AT_IS_RTR) && !(fac->fac_event_bits & EV_BE_RTR_GAIN)) {
    fac->fac_event_bits |= EV_BE_RTR_GAIN;
    fac->fac_event_bits &= ~EV_BE_RTR_LOSS;
    ncf_report_facility(ncf_ev_be_rtr_gain, n, f);
  }
  CloseInitial(f, c);
}

// The partner refused the negotiation: given up or tried again by the
// status.
void ncf__hdl_facility_update_fail(ncf_fdb_t* f, ncf_fac_t* fac, FacConn* c, qbx_status_t status) {
  ERR_TRACE(kSbs, "ncf__hdl_facility_update_fail(): Negotiation fail for facility %s, reason %d", f->fdb_f_name,
            status);
  const uint32_t period = ncf_negotiation_retry_secs(status, false);
  RetryOrGiveUp(f, fac, c, period == 0, period);
}

}  // namespace

int ncf_hdl_fpd_response(qbx_status_t status, void* q_parm, void* msg, uint32_t len, uint32_t left, ncf_ndb_t* from) {
  auto* c = static_cast<FacConn*>(q_parm);
  if (c->rcb) {
    ncf_rcb_t* r = c->rcb;
    delete c;
    return ncf_rtr_fpd_response(status, r, msg, len, left, from);
  }
  if (ncf_rcb_t* r = c->neg) {
    // The purpose went while the answer was awaited: the request is freed
    // and nothing else happens.
    if (r->rcb_reason_bits & RCB_MRKDEL) {
      ncf_free_rcb(r);
      delete c;
      return 0;
    }
    if (r->rcb_facb) r->rcb_facb->rcbs.remove(r);
    c->init = (r->rcb_reason_bits & RCB_INIT) != 0;
    ncf_free_rcb(r);
    c->neg = nullptr;
  }
  ncf_fdb_t* f;
  ncf_ndb_t* n;
  ncf_fac_t* fac = Membership(*c, &f, &n);
  ncf_fpd_t peer;
  if (fac) ++n->ndb_cn_ncf_responses_rcvd;
  if (fac && status == QRM_STS_NORMAL && ncf_get_fpd(static_cast<const uint8_t*>(msg), len, &peer) == QBX_STS_OK &&
      utl_strcase_cmp(peer.fpd_f_name, f->fdb_f_name)) {
    ERR_TRACE(kSbs, "hdl_fpd_response: dispatching ok_call()");
    ncf__hdl_facility_update_ok(f, n, fac, peer, c);
  } else if (fac) {
    if (status == QRM_STS_NORMAL) status = QBX_STS_PROTOCOL;  // no facility update: no acceptance
    n->ndb_cn_ncf_failcode = status;
    n->ndb_cn_ncf_failtext = err_qbx_message_text(status);
    // The link reason taken for the request goes back.
    ncf_decr_reasons(c->event, n, fac);
    ERR_TRACE(kSbs, "hdl_fpd_response: dispatching fail_call( , 0, %d)", status);
    ncf__hdl_facility_update_fail(f, fac, c, status);
  } else if (ncf_fdb_t* live = ncf_handle_to_fdb(c->fdb_id)) {
    CloseInitial(live, c);
  }
  delete c;
  return 0;
}

void ncf_snd_facility_update(ncf_rcb_t* r) {
  ncf_fdb_t* f = ncf_handle_to_fdb(r->rcb_fdb_id);
  ncf_fac_t* fac = r->rcb_facb;
  if (!f || !fac || !fac->fac_ndb) KNL_DIE("snd_facility_update: request without its facility and partner");
  ncf_ndb_t* n = fac->fac_ndb;
  const uint32_t event = r->rcb_event;
  ERR_TRACE(kSbs, "snd_facility_update: for %s, to %s, event %d", f->fdb_f_name, n->ndb_name.c_str(),
            static_cast<int>(event));
  // The role the partner is asked to hold, and this node's own in the
  // negotiation: a frontend asks a router to be its current router, a
  // backend asks a router, a router a backend.
  ncf_fpd_t fpd;
  FillFpd(f, &fpd);
  const bool from_frontend = event == ncf_ev_fe_rtr_gain;
  const bool to_router = from_frontend || event == ncf_ev_be_rtr_gain;
  fpd.fpd_role = static_cast<uint8_t>(to_router ? FDB_AT_IS_RTR : FDB_AT_IS_BE);
  fpd.fpd_status = static_cast<uint8_t>(from_frontend ? FDB_AT_IS_FE : to_router ? FDB_AT_IS_BE : FDB_AT_IS_RTR);
  uint8_t msg[NCF_FPD_LEN];
  ncf_put_fpd(&fpd, kFacUpd, msg);
  // The link is needed for the purpose from now on; a failed answer gives
  // the reason back.
  ncf_incr_reasons(event, n, fac);
  ncf_ndb_t* list[2] = {n, nullptr};
  FacConn* c = new FacConn{f->fdb_id, n->ndb_sequence, event, (r->rcb_reason_bits & RCB_INIT) != 0};
  // A router search's answer goes back to the search; a negotiation's
  // request is freed when its answer comes.
  if (from_frontend) {
    c->fdb_id = 0;
    c->rcb = r;
  } else {
    c->neg = r;
  }
  if (QBX_STATUS_FAILED(qrm_query(FacUpdContext(), list, msg, sizeof msg, c, nullptr)))
    KNL_DIE("snd_facility_update: message not queued");
  ++n->ndb_cn_ncf_queries_sent;
}

namespace {

// The completion routines of a facility connection: the link is up (at
// once or when its connect completed), or its connect failed.
void ncf_hdl_fac_connect_fail(ncf_rcb_t* r, void*, qbx_status_t status);

void ncf_hdl_fac_connect_ok(ncf_rcb_t* r, void*, qbx_status_t) {
  FacConn c = {r->rcb_fdb_id, r->rcb_ndb_seq, r->rcb_event, (r->rcb_reason_bits & RCB_INIT) != 0};
  ncf_fdb_t* f;
  ncf_ndb_t* n;
  ncf_fac_t* fac = Membership(c, &f, &n);
  if (!fac) {
    ncf_free_rcb(r);
    if ((f = ncf_handle_to_fdb(c.fdb_id))) CloseInitial(f, &c);
    return;
  }
  // The request waits for its answer on the partner's block, where the
  // removal of the partner's role marks it.
  r->rcb_reason_bits = (r->rcb_reason_bits & ~RCB_LINK) | RCB_FACUPD;
  r->rcb_ok_call = nullptr;
  r->rcb_fail_call = nullptr;
  r->rcb_facb = fac;
  fac->rcbs.push_back(r);
  ncf_snd_facility_update(r);
  ERR_TRACE(kSbs, "ncf_hdl_fac_connect_ok(): negotiation init for %s", f->fdb_f_name);
}

void ncf_hdl_fac_connect_fail(ncf_rcb_t* r, void*, qbx_status_t status) {
  FacConn c = {r->rcb_fdb_id, r->rcb_ndb_seq, r->rcb_event, (r->rcb_reason_bits & RCB_INIT) != 0};
  const uint32_t reasons = r->rcb_reason_bits;
  ncf_free_rcb(r);
  ncf_fdb_t* f;
  ncf_ndb_t* n;
  ncf_fac_t* fac = Membership(c, &f, &n);
  c.connecting = true;
  ERR_TRACE(kSbs, "_fac_connect_fail(): facility %s, node %s, status %d, reasons 0x%lx, event %lu",
            f ? f->fdb_f_name : "?", n ? n->ndb_name.c_str() : "?", status, static_cast<unsigned long>(reasons),
            static_cast<unsigned long>(c.event));
  if (!fac) {
    if (f) CloseInitial(f, &c);
    return;
  }
  const uint32_t period = ncf_negotiation_retry_secs(status, true);
  RetryOrGiveUp(f, fac, &c, period == 0, period);
}

// One facility connection to the node of a membership. A retry keeps the
// `norep` of the request it resumes; a new negotiation starts without it.
void OpenFacilityConnection(ncf_fdb_t* f, ncf_fac_t* fac, uint32_t event, bool init, bool norep = false) {
  ncf_ndb_t* n = fac->fac_ndb;
  ncf_rcb_t* r = ncf_get_rcb();
  if (init) {
    r->rcb_reason_bits |= RCB_INIT;
    ++f->fdb_ng_cnt;
  }
  r->rcb_event = event;
  r->rcb_reason_bits &= ~RCB_NOREP;
  if (norep) r->rcb_reason_bits |= RCB_NOREP;
  r->rcb_reason_bits |= RCB_BE_RTR;
  r->rcb_facb = fac;
  r->rcb_fdb_id = f->fdb_id;
  r->rcb_ndb_seq = n->ndb_sequence;
  if (n->ndb_status & NDB_CONNECTED) {
    ncf_hdl_fac_connect_ok(r, nullptr, QBX_STS_OK);
    return;
  }
  r->rcb_ok_call = ncf_hdl_fac_connect_ok;
  r->rcb_fail_call = ncf_hdl_fac_connect_fail;
  ncf_rcb_wait_on(n, r);
  if (!(n->ndb_status & NDB_CONNECTING)) {
    r->rcb_reason_bits |= RCB_LINK;
    ncf_initiate_asynch(n);
  }
}

// The retry timer resumed a parked reconnection.
void TryReconnection(ncf_rcb_t* r, void*, qbx_status_t) {
  FacConn c = {r->rcb_fdb_id, r->rcb_ndb_seq, r->rcb_event};
  const bool norep = (r->rcb_reason_bits & RCB_NOREP) != 0;
  ncf_free_rcb(r);
  ncf_fdb_t* f;
  ncf_ndb_t* n;
  ncf_fac_t* fac = Membership(c, &f, &n);
  if (!fac) return;
  ERR_TRACE(kSbs, "ncf_try_reconnection(): node %s, facility %s, evt %d", n->ndb_name.c_str(), f->fdb_f_name,
            static_cast<int>(c.event));
  OpenFacilityConnection(f, fac, c.event, false, norep);
}

// A router that lost a backend, or a backend that lost a router, connects
// again.
}  // namespace

qbx_status_t ncf_hdl_be_rtr_loss(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  if (msglen < static_cast<int32_t>(sizeof(ncf_cbd_t))) return QBX_STS_OK;
  auto* cbd = static_cast<ncf_cbd_t*>(msgptr);
  ERR_TRACE(kSbs, "ncf_hdl_be_rtr_loss(): node %s, facility %s, Evt %d", cbd->p_ndb ? cbd->p_ndb->ndb_name.c_str() : "",
            cbd->p_fdb ? cbd->p_fdb->fdb_f_name : "", evtcod);
  if (!cbd->p_ndb || !cbd->p_fdb || !(cbd->p_fdb->fdb_status & FDB_ST_STARTED)) return QBX_STS_OK;
  ncf_fac_t* fac = ncf_find_facb(cbd->p_ndb, cbd->p_fdb);
  ncf_fdb_t* f = cbd->p_fdb;
  // The facility master no longer counts that router's frontends.
  if (fac && evtcod == ncf_ev_be_rtr_loss && (f->fdb_status & FDB_ST_QM_BE)) {
    f->fdb_fetot = static_cast<uint16_t>(f->fdb_fetot >= fac->fac_fecnt ? f->fdb_fetot - fac->fac_fecnt : 0);
    fac->fac_fecnt = 0;
  }
  if (!fac) return QBX_STS_OK;
  fac->fac_attr = 0;
  // Connect again unless the facility is going.
  if (f->fdb_state & FDB_SA_DELPEND) return QBX_STS_OK;
  ScheduleReconnection(f, fac, evtcod == ncf_ev_rtr_be_loss ? ncf_ev_rtr_be_gain : ncf_ev_be_rtr_gain, kAfterLoss);
  return QBX_STS_OK;
}

namespace {

// A node that the facility admits through a template gets a block of its
// own, with the template's roles, attributes and counts.
ncf_fac_t* ncf__TemplateCreateFac(ncf_fdb_t* f, ncf_ndb_t* n) {
  for (ncf_fac_t* t : f->members) {
    ncf_ndb_t* tn = t->fac_ndb;
    if (!(tn->ndb_status & NDB_TEMPLATE) || !ncf_MatchNames(tn->ndb_name.c_str(), n->ndb_name.c_str())) continue;
    ERR_TRACE(kSbs, "creating fac for %s/%s from %s", f->fdb_f_name, n->ndb_name.c_str(), tn->ndb_name.c_str());
    ncf_fac_t* fac = ncf_add_membership(f, n, 0);
    ++env_node_counters.ncf_template_fac_created;
    fac->fac_fe = t->fac_fe;
    fac->fac_tr = t->fac_tr;
    fac->fac_be = t->fac_be;
    fac->fac_attr = t->fac_attr;
    fac->fac_fecnt = t->fac_fecnt;
    fac->fac_fecdt = t->fac_fecdt;
    fac->fac_status_bits = t->fac_status_bits;
    return fac;
  }
  return nullptr;
}

qbx_status_t RespondFacilityUpdateTo(qrm_rsp_id_t* rsp_id, ncf_fdb_t* f, ncf_fac_t* fac, ncf_ndb_t* n,
                                     ncf_fpd_t& peer);

// The link watch's inactivity probe: a facility update that no facility
// answers.
bool IsInactivityProbe(const ncf_fpd_t& peer) {
  return std::strncmp(peer.fpd_f_name, "$$NCF_INACTIVE_LINK_CHECK_QUERY", sizeof peer.fpd_f_name) == 0;
}

// The checks and bookkeeping of an answer; `p_prov_fac` is set to a block
// made from a template for this request.
qbx_status_t ncf__respond_facility_update(qrm_rsp_id_t* rsp_id, ncf_fpd_t& peer, ncf_ndb_t* n, ncf_fdb_t** made_in,
                                          ncf_fac_t** p_prov_fac) {
  ERR_TRACE(kSbs, "respond_facility_update: %s, role: %x, status: %x", peer.fpd_f_name, peer.fpd_role,
            peer.fpd_status);
  // The name is what its size says, never more than its field holds.
  if (peer.fpd_n_siz > 31) return QBX_STS_FACNOTDEC;
  peer.fpd_f_name[peer.fpd_n_siz] = '\0';
  ncf_fdb_t* f = nullptr;
  if (ncf_get_fac_id(peer.fpd_f_name, &f) != NCF_S_NORMAL) return QBX_STS_FACNOTDEC;
  ncf_fac_t* fac = n ? ncf_find_facb(n, f) : nullptr;
  if (!fac && n && (fac = ncf__TemplateCreateFac(f, n)) != nullptr) {
    *made_in = f;
    *p_prov_fac = fac;
  }
  if (!fac) return QBX_STS_NODENOTCNFG;
  return RespondFacilityUpdateTo(rsp_id, f, fac, n, peer);
}

qbx_status_t ncf_respond_facility_update(qrm_rsp_id_t* rsp_id, const uint8_t* msg, uint32_t len, ncf_ndb_t* n) {
  ncf_fpd_t peer;
  if (ncf_get_fpd(msg, len, &peer) != QBX_STS_OK) return NCF_W_BADPARAM;
  // A facility update is always answered: one sent as a query that waits for
  // no answer (the query manager holds no arrival for it) is the partner's
  // breach of the protocol and changes nothing here.
  if (!rsp_id || !qrm_arrival_held(rsp_id)) return NCF_W_BADPARAM;
  const bool probe = IsInactivityProbe(peer);
  ncf_fdb_t* made_in = nullptr;
  ncf_fac_t* made = nullptr;
  const qbx_status_t sts = ncf__respond_facility_update(rsp_id, peer, n, &made_in, &made);
  if (sts == QBX_STS_OK) return sts;
  // Refused: written to the failure ring (the link watch's probe tells the
  // watch instead); a block made for this request goes again.
  if (probe) {
    if (n) ncf_LinkWatchUpdate(n);
  } else {
    ncf_LogFailLink(n ? n->ndb_name.c_str() : "", sts);
  }
  if (made) {
    ncf_delete_fac(made);
    ++env_node_counters.ncf_template_fac_deleted;
  }
  return sts;
}

// The roles of a block as role bits: 1 frontend, 2 router, 4 backend.
uint32_t ConfiguredRoles(const ncf_fac_t* fac) {
  return ((fac->fac_fe & ROL_CFG) ? FDB_AT_IS_FE : 0u) | ((fac->fac_tr & ROL_CFG) ? FDB_AT_IS_RTR : 0u) |
         ((fac->fac_be & ROL_CFG) ? FDB_AT_IS_BE : 0u);
}

qbx_status_t RespondFacilityUpdateTo(qrm_rsp_id_t* rsp_id, ncf_fdb_t* f, ncf_fac_t* fac, ncf_ndb_t* n,
                                     ncf_fpd_t& peer) {
  if (f->fdb_state & FDB_SA_DELPEND) return QBX_STS_FACNOTDEC;
  const uint32_t asked = peer.fpd_role & 7u, as = peer.fpd_status & 7u;
  // This node holds none of the roles asked, or the requester is configured
  // in none of the roles it speaks for.
  if (!(asked & f->fdb_attr & 7u) || !(as & ConfiguredRoles(fac))) return QBX_STS_ROLESMISMATCH;
  uint32_t event = 0;
  if (asked & FDB_AT_IS_RTR) {
    if (as & FDB_AT_IS_FE) {
      // A frontend asks this node to become its current router.
      qbx_status_t sts = ncf_accept_frontend(f, n, &peer);
      if (sts != QBX_STS_OK) return sts;
      if (!(fac->fac_event_bits & EV_RTR_FE_GAIN)) {
        fac->fac_event_bits |= EV_RTR_FE_GAIN;
        fac->fac_event_bits &= ~EV_RTR_FE_LOSS;
        ++f->fdb_fecnt;
        fac->fac_fe |= ROL_CUR;
        event = ncf_ev_rtr_fe_gain;
      }
    } else if ((as & FDB_AT_IS_BE) && !(fac->fac_event_bits & EV_RTR_BE_GAIN)) {
      fac->fac_event_bits |= EV_RTR_BE_GAIN;
      fac->fac_event_bits &= ~EV_RTR_BE_LOSS;
      event = ncf_ev_rtr_be_gain;
    }
  }
  if ((asked & FDB_AT_IS_BE) && !(fac->fac_event_bits & EV_BE_RTR_GAIN)) {
    fac->fac_event_bits |= EV_BE_RTR_GAIN;
    fac->fac_event_bits &= ~EV_BE_RTR_LOSS;
    event = ncf_ev_be_rtr_gain;
  }
  fac->fac_rfn = peer.fpd_f_id;
  fac->fac_attr = peer.fpd_attr;
  if (n) n->ndb_reservation |= NDB_RV_RPTLOSS;
  // The request turned into the answer: the name, its size and the CPU
  // type as received; this node's roles for the requester, its facility
  // handle and attributes.
  ncf_fpd_t mine = peer;
  mine.fpd_role = static_cast<uint8_t>(ConfiguredRoles(fac));
  mine.fpd_status = static_cast<uint8_t>(as);
  mine.fpd_f_id = f->fdb_id;
  mine.fpd_attr = f->fdb_attr;
  uint8_t out[NCF_FPD_LEN];
  ncf_put_fpd(&mine, kFacUpd, out);
  // The arrival was found held before anything was done for it: an answer
  // that cannot go now is this engine's own fault.
  if (QBX_STATUS_FAILED(qrm_respond(rsp_id, out, sizeof out)))
    KNL_DIE("respond_facility_update: answer not sent");
  if (event && n) {
    ++n->ndb_cn_ncf_responses_sent;
    ncf_report_facility(event, n, f);
    ncf_incr_reasons(event, n, fac);
    // This node's own requests for the same purpose are answered by this.
    ncf_rmv_role_rcbs_from_fdb_list(event, fac, f);
    ncf_rmv_role_rcbs_from_fac_list(event, fac, f);
    ncf_rmv_role_rcbs_from_ndb_list(event, n, f);
  }
  return QBX_STS_OK;
}

}  // namespace

size_t ncf_put_fpd(const ncf_fpd_t* f, uint8_t kind, uint8_t* out) {
  std::memset(out, 0, NCF_FPD_LEN);
  out[0] = NCF_HDR_TYP;
  out[1] = kind;
  out[2] = f->fpd_role;
  out[3] = f->fpd_status;
  out[4] = f->fpd_n_siz;
  std::memcpy(out + 5, f->fpd_f_name, 31);
  Put32(out + 36, f->fpd_f_id);
  out[40] = static_cast<uint8_t>(f->fpd_cputyp);
  out[41] = static_cast<uint8_t>(f->fpd_cputyp >> 8);
  Put32(out + 42, f->fpd_attr);
  return NCF_FPD_LEN;
}

qbx_status_t ncf_get_fpd(const uint8_t* msg, uint32_t len, ncf_fpd_t* f) {
  *f = ncf_fpd_t{};
  if (!msg || len < NCF_FPD_PACKED_LEN || msg[0] != NCF_HDR_TYP || msg[1] != kFacUpd) return NCF_W_BADPARAM;
  f->fpd_role = msg[2];
  f->fpd_status = msg[3];
  f->fpd_n_siz = msg[4];
  std::memcpy(f->fpd_f_name, msg + 5, 31);
  f->fpd_f_name[31] = '\0';
  f->fpd_f_id = Get32(msg + 36);
  f->fpd_cputyp = static_cast<uint16_t>(msg[40] | (msg[41] << 8));
  f->fpd_attr = Get32(msg + 42);
  return QBX_STS_OK;
}

extern "C" {

uint32_t ncf_negotiation_retry_secs(qbx_status_t status, int connecting) {
  if (connecting) {
    // Refused by the partner's own software: no retry changes that.
    if (status == KNL_STS_REJECTED) return 0;
    return status == NCF_E_ALRINPRGS ? kWhileInProgress : kAfterFailure;
  }
  // The partner does not know the facility or this node in it, the roles do
  // not fit, or its facility stopped: it answers the same again.
  if (status == QBX_STS_FACSTOPPED || status == QBX_STS_ROLESMISMATCH || status == QBX_STS_NODENOTCNFG ||
      status == QBX_STS_FACNOTDEC)
    return 0;
  return kAfterFailure;
}

ncf_int_t* NCF_CDTMSG = nullptr;
qrm_qcr_t *NCF_FACUPDQXT = nullptr, *NCF_INACTIVQXT = nullptr, *NCF_FACDELQXT = nullptr, *NCF_FACTRMQXT = nullptr,
          *NCF_FESHEDQXT = nullptr, *NCF_FELOAD = nullptr, *NCF_LOADBALUPD = nullptr, *NCF_NEWTRINTR = nullptr,
          *NCF_NEWTRINBE = nullptr, *NCF_FETRLST = nullptr;

namespace {
struct ContextRow {
  qrm_qcr_t** ctx;
  uint16_t e_class;
  qrm_rsp_rtn_t answer;
  uint32_t retry_tmo, ignblk, quota;
  qrm_v2cnvrt_rtn_t convert;
};
const ContextRow kContexts[] = {
    {&NCF_FACUPDQXT, 0, ncf_hdl_fpd_response, 0, 1, 65536, ncf__convert_v2_fpd_response},
    {&NCF_INACTIVQXT, 0, ncf__hdl_inactv_response, 30, 0, 0, nullptr},
    {&NCF_FACDELQXT, 2, nullptr, 0, 1, 0, nullptr},
    {&NCF_FACTRMQXT, 2, nullptr, 0, 1, 0, nullptr},
    {&NCF_FESHEDQXT, 2, nullptr, 0, 1, 0, nullptr},
    {&NCF_FELOAD, 2, nullptr, 0, 1, 0, nullptr},
    {&NCF_LOADBALUPD, 0, ncf_hdl_load_update_response, 0, 1, 0, nullptr},
    {&NCF_NEWTRINTR, 1, ncfrtr_NewTRResponse, 0, 1, 0, nullptr},
    {&NCF_NEWTRINBE, 2, nullptr, 0, 1, 0, nullptr},
    {&NCF_FETRLST, 2, nullptr, 0, 1, 0, nullptr},
};
}  // namespace

qrm_qcr_t* ncf_query_context(qrm_qcr_t** ctx) {
  for (const ContextRow& r : kContexts) {
    if (r.ctx != ctx) continue;
    if (!*ctx) qrm_dcl_query_context(ctx, r.e_class, 9, r.answer, r.retry_tmo, r.ignblk, r.quota, r.convert);
    return *ctx;
  }
  KNL_DIE("ncf_query_context(): not a context of the dialogue");
}

void ncf_declare_query_contexts(void) {
  for (const ContextRow& r : kContexts) ncf_query_context(r.ctx);
}

void ncf_startup(void) {
  // Only the router engine keeps a network configuration.
  if (g_started || !cif_am_i_acp()) return;
  g_started = true;
  NCF_CDTMSG = new ncf_int_t{12, ncf_cdtreq, 0};
  ncf_declare_query_contexts();
  qrm_declare_query_handler(9, ncf_hdl_dialogue, ncf__convert_v2_query);
  for (int e : {0, 1, 2, 3, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 19, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34})
    evt_listen(kSbs, e, ncf_add_fac_evt_counters);
  // Handlers of one event run in the order they listen: a role's removal
  // raises its own step before the router configuration reacts to it.
  ncf_del_startup();
  ncf_fac_startup();
  evt_listen(kSbs, ncf_ev_rtr_be_loss, ncf_hdl_be_rtr_loss);
  evt_listen(kSbs, ncf_ev_be_rtr_loss, ncf_hdl_be_rtr_loss);
  ncf_rtr_startup();
  ncf_newtr_startup();
  ncf_make_heads();
  ncf_netinit();
  ncf_set_link_inactivity_timer(nullptr, 60);
}

qbx_status_t ncf__convert_v2_query(ncf_ndb_t* ndb, const void* msg, uint32_t in_len, void* out, uint32_t* out_len,
                                   void*) {
  const auto* m = static_cast<const uint8_t*>(msg);
  if (!ndb || !m || !out || !out_len || in_len < 2 || m[0] != NCF_HDR_TYP) return NCF_W_BADPARAM;
  int dtype = 0;
  switch (m[1]) {
    case 1: dtype = 432; break;
    case 2: dtype = 434; break;
    case 3: dtype = 436; break;
    case 5: dtype = 438; break;
    case 6: dtype = 442; break;
    case 7: dtype = 440; break;
    case 8: dtype = 444; break;
    case 9: dtype = 446; break;
    case 10: dtype = 448; break;
    case 11: dtype = 450; break;
    case 12: dtype = 454; break;
    case 13: dtype = 456; break;
    case 22: dtype = 459; break;
    default:
      err_write_operator_log(NCF_I_STATUS_IS, 1, static_cast<intptr_t>(m[1]), -1);
      return NCF_W_BADPARAM;
  }
  // Only with the descriptions registered (every process of the router
  // registers them at its first call).
  if (!ddc_dtype_to_dsdef(dtype) || !ddc_dtype_to_dsdef(453)) return QBX_STS_NFW;
  // The partner's form into this node's memory form, every field checked
  // against what was received ...
  std::vector<uint8_t> host(ddc_dtype_to_size(dtype), 0);
  ddc_marshal_operation_t op = {};
  ncf_marshal_action(ndb, 1, &op);
  op.mop_flags |= DDC_MOP_NET_TO_HOST;
  uint32_t len = in_len;
  std::vector<uint8_t> in(m, m + in_len);
  qbx_status_t sts = ddc_marshal_msg(host.data(), dtype, in.data(), &op, &len, nullptr);
  if (sts != QBX_STS_OK) return sts;
  // ... a router's phase IV address widened to a node id ...
  if (dtype == 454) {
    uint16_t addr;
    std::memcpy(&addr, host.data() + 2, sizeof addr);
    knl_net_full_id_t id;
    knl_net_vnet4_to_id(addr, &id);
    std::vector<uint8_t> wide(ddc_dtype_to_size(453), 0);
    std::memcpy(wide.data(), host.data(), 2);
    std::memcpy(wide.data() + 2, &id, sizeof id);
    host.swap(wide);
    dtype = 453;
  }
  // ... and then into the packed form that the handlers read.
  std::vector<uint8_t> packed(host.size() + 8, 0);
  ddc_marshal_operation_t put = {};
  put.mop_flags = DDC_MOP_PACKED;
  len = static_cast<uint32_t>(host.size());
  sts = ddc_marshal_msg(host.data(), dtype, packed.data(), &put, &len, nullptr);
  if (sts != QBX_STS_OK) return sts;
  if (len > *out_len) return NCF_W_LISTOOSML;
  std::memcpy(out, packed.data(), len);
  *out_len = len;
  return QBX_STS_OK;
}

qbx_status_t ncf__convert_v2_fpd_response(ncf_ndb_t* ndb, const void* msg, uint32_t in_len, void* out,
                                          uint32_t* out_len, void*) {
  // Only a facility update answers here, into a buffer that holds one.
  const auto* m = static_cast<const uint8_t*>(msg);
  if (!out_len || *out_len < NCF_FPD_LEN) return NCF_W_LISTOOSML;
  if (!m || in_len < 2 || m[1] != kFacUpd) return NCF_W_BADPARAM;
  return ncf__convert_v2_query(ndb, msg, in_len, out, out_len, 0);
}

qbx_status_t ncf_hdl_dialogue(qrm_rsp_id_t* rsp_id, void* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fdb,
                              uintptr_t) {
  if (fdb && fdb->fdb_type != 91) KNL_DIE("ncf_hdl_dialogue(): not a facility entry");
  const auto* m = static_cast<const uint8_t*>(msg);
  // (An older partner's message comes here already converted by the
  // dispatch entry's conversion routine.)
  if (!m || len < 2 || m[0] != NCF_HDR_TYP) return NCF_W_BADPARAM;
  if (ndb) ++ndb->ndb_cn_ncf_queries_rcvd;
  switch (m[1]) {
    case kFacUpd: return ncf_respond_facility_update(rsp_id, m, len, ndb);
    case NCF_K_FAC_DEL:
    case NCF_K_TR_RSN:
    case NCF_K_BE_RSN: return ncf_hdl_del_message(m, len, ndb, fdb);
    case NCF_K_FE_ADD: return ncf_hdl_fe_addition(m, len, ndb, fdb);
    case NCF_K_FE_DEL: return ncf_hdl_fe_deletion(m, len, ndb, fdb);
    case NCF_K_FE_CDT_UPD: return ncf_hdl_fe_credit_update(m, len, ndb, fdb);
    case NCF_K_FE_ENB: return ncf_hdl_fe_credit_enable(m, len, ndb, fdb);
    case NCF_K_TR_NOQUO:
    case NCF_K_FE_SHED: return ndb && fdb ? ncf_hdl_tr_quorum_loss_msg(ndb, fdb) : NCF_W_BADPARAM;
    case NCF_K_LOAD_UPD: return ncf_hdl_load_update_request(rsp_id, m, len, ndb, fdb);
    case NCF_K_TR_QTR:
    case NCF_K_FE_FER: return ncf_hdl_rtr_message(rsp_id, m, len, ndb, fdb);
    // A router list, a router announced or asked to be announced: the
    // dialogue answers these as taken, whatever their handlers make of them.
    case NCF_K_TR_LIST:
      ncf_hdl_rtr_message(rsp_id, m, len, ndb, fdb);
      return QBX_STS_OK;
    case NCF_K_NEW_QTR:
    case NCF_K_NEW_TR_REQ:
      ncf_hdl_newtr_message(m, len, ndb, fdb);
      return QBX_STS_OK;
    default: return QBX_STS_OK;
  }
}

void ncf_fac_add(ncf_msg_t*, ncf_fdb_t* f) {
  if (f->fdb_type != 91) KNL_DIE("ncf_fac_add(): not a facility entry");
  if (!ncf_name_declared()) ncf_dclnam();
  ncf_report_link_config(f);
  f->fdb_trupd = 0;
  f->fdb_tid = 0;
  ncf_init_facb_rcbqhead(f);
  f->fdb_status |= FDB_ST_STARTED;
  ncf_report_fac_gain(f);
  // The quorum records exist before the first facility connection: one to
  // the own node completes at once.
  quo_hdl_fac_gain(f);
  f->fdb_ng_cnt = 0;
  if (f->fdb_attr & FDB_AT_IS_RTR) ncf_get_all_nodes(ncf_ev_rtr_be_gain, 4, f);
  if (f->fdb_attr & FDB_AT_IS_BE) ncf_get_all_nodes(ncf_ev_be_rtr_gain, 2, f);
  f->fdb_trsrch = ncf_unused;
  f->fdb_cn_ncf_fe_state = f->fdb_cn_ncf_fe_in_prog = f->fdb_cn_ncf_fe_rjct_sts = f->fdb_cn_ncf_fe_searches =
      f->fdb_cn_ncf_fe_quo_loss = f->fdb_cn_ncf_fe_balance = 0;
  if (f->fdb_attr & FDB_AT_IS_FE) {
    f->fdb_trsrch = ncf_waiting;
    f->fdb_cn_ncf_fe_state = ncf_waiting;
    ncf_first_rtrsearch(f);
  }
}

qbx_status_t ncf_get_all_nodes(uint32_t event_code, uint32_t role_mask, ncf_fdb_t* f) {
  // The own node counts too: a node that is router and backend of the
  // facility links to itself over its pseudo-link, and so reaches its own
  // backend (or router) like any other.
  for (ncf_fac_t* fac : std::vector<ncf_fac_t*>(f->members)) {
    bool has = ((role_mask & 1u) && (fac->fac_fe & ROL_CFG)) || ((role_mask & 2u) && (fac->fac_tr & ROL_CFG)) ||
               ((role_mask & 4u) && (fac->fac_be & ROL_CFG));
    if (!has) continue;
    fac->fac_event_bits &= ~(event_code == ncf_ev_be_rtr_gain ? EV_BE_RTR_GAIN : EV_RTR_BE_GAIN);
    OpenFacilityConnection(f, fac, event_code, true);
  }
  return QBX_STS_OK;
}

void ncf_reconnect_facilities(void) {
  // A reconnection that the retry timer left parked while the name was not
  // declared is taken up below; the block gets no second one.
  auto parked = [](const ncf_fdb_t* f, const ncf_fac_t* fac, uint32_t event) {
    for (const ncf_rcb_t* p : f->rcbs)
      if (p->rcb_facb == fac && p->rcb_event == event && p->rcb_ok_call == TryReconnection) return true;
    return false;
  };
  for (ncf_fdb_t* f : g_ncf_fdbs) {
    if (!(f->fdb_status & FDB_ST_STARTED)) continue;
    for (ncf_fac_t* fac : std::vector<ncf_fac_t*>(f->members)) {
      if (fac->fac_ndb == NCF_NDB_SELF) continue;
      if ((f->fdb_attr & FDB_AT_IS_RTR) && (fac->fac_be & ROL_CFG) && !(fac->fac_event_bits & EV_RTR_BE_GAIN) &&
          !parked(f, fac, ncf_ev_rtr_be_gain))
        ScheduleReconnection(f, fac, ncf_ev_rtr_be_gain, kAfterLoss);
      if ((f->fdb_attr & FDB_AT_IS_BE) && (fac->fac_tr & ROL_CFG) && !(fac->fac_event_bits & EV_BE_RTR_GAIN) &&
          !parked(f, fac, ncf_ev_be_rtr_gain))
        ScheduleReconnection(f, fac, ncf_ev_be_rtr_gain, kAfterLoss);
    }
  }
  // Requests that the retry timer left parked while the node's name was
  // not declared go on now, through the timer.
  for (ncf_fdb_t* f : g_ncf_fdbs)
    if ((f->fdb_status & FDB_ST_STARTED) && !f->rcbs.empty() && !f->fdb_tid) {
      uint32_t id = f->fdb_id;
      tim_set_timer(kSbs, NCF_EVT_RECONNECT, &id, sizeof id, 0, &f->fdb_tid);
    }
  // Connects asked for while the node was isolated (a frontend's router
  // search among them) were held back; start them now.
  for (ncf_ndb_t* n : std::vector<ncf_ndb_t*>(g_ncf_ndbs))
    if ((n->ndb_status & NDB_CONFIGURED) && n->ndb_adjacency != ncf_adj_self && !n->rcbs.empty() &&
        !(n->ndb_status & (NDB_CONNECTED | NDB_CONNECTING)))
      ncf_initiate_asynch(n);
}

qbx_status_t ncf_init_one_facb_rcbqhead(ncf_fac_t* fac) {
  if (!(fac->fac_status_bits & 1u)) {
    fac->fac_status_bits |= 1u;
    fac->fac_reasons = 0;
  }
  return QBX_STS_OK;
}

qbx_status_t ncf_init_facb_rcbqhead(ncf_fdb_t* f) {
  for (ncf_fac_t* fac : f->members) ncf_init_one_facb_rcbqhead(fac);
  return QBX_STS_OK;
}

// Only the node given a role is configured, and the facility counts it once:
// a member that the facility already counts (its block initialised, the
// node configured) only gains a role; the other members are left alone.
// A facility being deleted configures nothing once it has stopped: its
// members were unconfigured then, and its entries go without being
// unconfigured. Until it stops it counts its members as any facility does,
// since its stop unconfigures every one of them.
qbx_status_t ncf_init_node_in_mod_fac(ncf_ndb_t* n, ncf_fdb_t* f) {
  if ((f->fdb_state & FDB_SA_DELPEND) && !(f->fdb_status & FDB_ST_STARTED)) return QBX_STS_OK;
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (!fac) return QBX_STS_OK;
  const bool counted = (fac->fac_status_bits & 1u) && (n->ndb_status & NDB_CONFIGURED);
  ncf_init_one_facb_rcbqhead(fac);
  if (!counted) ncf_config_node(n, f);
  return QBX_STS_OK;
}

// What the own node does in one role about a node added in another: a
// router about a new frontend (nothing), a frontend about a new router, a
// backend about a new router, a router about a new backend.
qbx_status_t ncf_add_fe_on_tr(ncf_ndb_t*, ncf_fdb_t*) { return QBX_STS_OK; }

qbx_status_t ncf_add_tr_on_fe(ncf_ndb_t* n, ncf_fdb_t* f) {
  if (f->fdb_trsrch == ncf_current) {
    // The frontend leaves its router for the new one when it prefers
    // that; in balance mode the reaction to the added router does so.
    if (!(f->fdb_attr & FDB_AT_FESHARE))
      for (ncf_fac_t* cur : f->members)
        if (cur->fac_tr & ROL_CUR) {
          ncf_scan_prefer_tr_list_resign(cur->fac_ndb, f, n->ndb_idp);
          break;
        }
  } else if (f->fdb_trsrch != ncf_waiting) {
    f->fdb_trsrch = ncf_abort;
    f->fdb_cn_ncf_fe_state = 4;
  }
  return QBX_STS_OK;
}

qbx_status_t ncf_add_tr_on_be(ncf_ndb_t* n, ncf_fdb_t* f) {
  if (ncf_fac_t* fac = ncf_find_facb(n, f)) OpenFacilityConnection(f, fac, ncf_ev_be_rtr_gain, false);
  return QBX_STS_OK;
}

qbx_status_t ncf_add_be_on_tr(ncf_ndb_t* n, ncf_fdb_t* f) {
  if (ncf_fac_t* fac = ncf_find_facb(n, f)) OpenFacilityConnection(f, fac, ncf_ev_rtr_be_gain, false);
  return QBX_STS_OK;
}

qbx_status_t ncf_add_fe(ncf_ndb_t* n, ncf_fdb_t* f) {
  ncf_init_node_in_mod_fac(n, f);
  if (ncf_fac_t* fac = ncf_find_facb(n, f)) fac->fac_fe = (fac->fac_fe & ~(ROL_MAYDEL | ROL_MRKDEL)) | ROL_CFG;
  if (n == NCF_NDB_SELF) f->fdb_attr |= FDB_AT_IS_FE;
  ncf_report_modification(ncf_ev_fe_added, n, f);
  if (n == NCF_NDB_SELF && f->fdb_trsrch == ncf_unused) {
    f->fdb_trsrch = ncf_waiting;
    f->fdb_cn_ncf_fe_state = ncf_waiting;
    if (f->fdb_status & FDB_ST_STARTED) ncf_first_rtrsearch(f);
  }
  if (f->fdb_attr & FDB_AT_IS_RTR) ncf_add_fe_on_tr(n, f);
  return QBX_STS_OK;
}

qbx_status_t ncf_add_tr(ncf_ndb_t* n, ncf_fdb_t* f) {
  ncf_init_node_in_mod_fac(n, f);
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (fac) fac->fac_tr = (fac->fac_tr & ~(ROL_MAYDEL | ROL_MRKDEL)) | ROL_CFG;
  if (n == NCF_NDB_SELF) f->fdb_attr |= FDB_AT_IS_RTR;
  ncf_report_modification(ncf_ev_tr_added, n, f);
  if (n == NCF_NDB_SELF) ncf_get_all_nodes(ncf_ev_rtr_be_gain, 4, f);
  if (!fac) return QBX_STS_OK;
  // A frontend or a backend learns of the new router, the own node too:
  // above, the own node as router asked its backends; here its backend
  // asks it.
  if (f->fdb_attr & FDB_AT_IS_FE) ncf_add_tr_on_fe(n, f);
  if (f->fdb_attr & FDB_AT_IS_BE) ncf_add_tr_on_be(n, f);
  return QBX_STS_OK;
}

qbx_status_t ncf_add_be(ncf_ndb_t* n, ncf_fdb_t* f) {
  ncf_init_node_in_mod_fac(n, f);
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (fac) fac->fac_be = (fac->fac_be & ~(ROL_MAYDEL | ROL_MRKDEL)) | ROL_CFG;
  if (n == NCF_NDB_SELF) f->fdb_attr |= FDB_AT_IS_BE;
  ncf_report_modification(ncf_ev_be_added, n, f);
  if (n == NCF_NDB_SELF) ncf_get_all_nodes(ncf_ev_be_rtr_gain, 2, f);
  // A router learns of the new backend, the own node too.
  if (f->fdb_attr & FDB_AT_IS_RTR) ncf_add_be_on_tr(n, f);
  return QBX_STS_OK;
}

}  // extern "C"
