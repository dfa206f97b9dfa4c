// Facility deletion and role removal: the requests that wait for a purpose
// that went are withdrawn, the partners are told, link reasons that no
// facility needs any more are given up (a link without reasons closes), and
// the entries go once the facility has stopped.
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "router/lib/command/cif.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/ncf_msgs.h"

namespace {

constexpr int kSbs = env_sbs_ncf;
constexpr uint32_t kDeleteDelay = 3;

void ncf__remove_rcbs_from_fdb_list(ncf_fdb_t* f) {
  if (f->fdb_tid) tim_cancel_timer(f->fdb_tid);
  if (f->fdb_tidld) tim_cancel_timer(f->fdb_tidld);
  f->fdb_tid = f->fdb_tidld = 0;
  for (ncf_rcb_t* r : f->rcbs) {
    ncf_close_init(f, r);
    ncf_free_rcb(r);
  }
  f->rcbs.clear();
}

// Requests out to the block's node (of that event, or all): freed when
// their answer comes. Whether there was one.
bool ncf__remove_rcbs_from_fac_list(ncf_fdb_t* f, ncf_fac_t* fac, uint32_t event = 0) {
  bool found = false;
  for (auto it = fac->rcbs.begin(); it != fac->rcbs.end();) {
    ncf_rcb_t* r = *it;
    if (event && r->rcb_event != event) {
      ++it;
      continue;
    }
    it = fac->rcbs.erase(it);
    ncf_close_init(f, r);
    r->rcb_reason_bits |= RCB_MRKDEL;
    r->rcb_facb = nullptr;
    found = true;
  }
  return found;
}

// Requests of the facility waiting for the node's link. Whether there was
// one.
bool ncf__remove_rcbs_from_ndb_list(ncf_fdb_t* f, ncf_ndb_t* n, uint32_t event) {
  bool found = false;
  for (auto it = n->rcbs.begin(); it != n->rcbs.end();) {
    ncf_rcb_t* r = *it;
    if (r->rcb_fdb_id != f->fdb_id || (event && r->rcb_event != event)) {
      ++it;
      continue;
    }
    ++it;
    ncf_rcb_leave(n, r);
    ncf_close_init(f, r);
    ncf_free_rcb(r);
    found = true;
  }
  return found;
}

}  // namespace

// The requests of a role (its gain event) that are withdrawn because the
// role goes: parked on the facility, out to a block, waiting for a node's
// link. An initial negotiation closed here may complete the facility's.
void ncf_rmv_role_rcbs_from_fdb_list(uint32_t event, ncf_fac_t* fac, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "rmv_role_rcbs_from_fdb_list: facility %s, role %u(10)", f->fdb_f_name, event);
  const uint32_t open = f->fdb_ng_cnt;
  for (ncf_rcb_t* r : std::list<ncf_rcb_t*>(f->rcbs)) {
    if (r->rcb_event != event || (fac && event != ncf_ev_fe_rtr_gain && r->rcb_facb != fac)) continue;
    f->rcbs.remove(r);
    ncf_close_init(f, r);
    ncf_free_rcb(r);
  }
  if (f->rcbs.empty() && f->fdb_tid) {
    tim_cancel_timer(f->fdb_tid);
    f->fdb_tid = 0;
  }
  if (f->fdb_ng_cnt != open) ncf_chk_facinit(NCF_NDB_SELF, f);
}

qbx_status_t ncf_rmv_role_rcbs_from_fac_list(uint32_t event, ncf_fac_t* fac, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "rmv_role_rcbs_from_fac_list: role %u(10)", event);
  const uint32_t open = f->fdb_ng_cnt;
  bool found = ncf__remove_rcbs_from_fac_list(f, fac, event);
  if (f->fdb_ng_cnt != open) ncf_chk_facinit(NCF_NDB_SELF, f);
  return found ? static_cast<qbx_status_t>(QBX_STS_OK) : static_cast<qbx_status_t>(NCF_E_NORCB);
}

qbx_status_t ncf_rmv_role_rcbs_from_ndb_list(uint32_t event, ncf_ndb_t* n, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "rmv_role_rcbs_from_ndb_list: node %s, role %u(10)", n->ndb_name.c_str(), event);
  const uint32_t open = f->fdb_ng_cnt;
  bool found = ncf__remove_rcbs_from_ndb_list(f, n, event);
  if (f->fdb_ng_cnt != open) ncf_chk_facinit(NCF_NDB_SELF, f);
  return found ? static_cast<qbx_status_t>(QBX_STS_OK) : static_cast<qbx_status_t>(NCF_E_NORCB);
}

namespace {

// The losses of a facility link whose node stays connected for others.
void ReportFacLinkLoss(ncf_ndb_t* n, ncf_fdb_t* f, ncf_fac_t* fac) {
  if (fac->fac_fe & ROL_CUR) ncf_report_fac_feloss(n, f, fac);
  ncf_report_fac_beloss(n, f, fac);
  ncf_report_fac_trloss_on_be(n, f, fac);
  ncf_report_fac_trloss(n, f, fac);
}

// A facility's deletion goes out through its own context, the resignations
// through theirs.
void SendKind(ncf_fdb_t* f, const std::vector<ncf_ndb_t*>& to, uint8_t kind) {
  qrm_qcr_t* ctx = kind == NCF_K_FAC_DEL ? NCF_FACDELQXT : NCF_FACTRMQXT;
  if (to.empty() || !ctx) return;
  ncf_msg_t msg = {};
  msg.ncf_msg_hdr.hdr_typ = NCF_HDR_TYP;
  msg.ncf_msg_hdr.hdr_subtyp = kind;
  std::vector<ncf_ndb_t*> list(to);
  list.push_back(nullptr);
  if (QBX_STATUS_FAILED(qrm_query(ctx, list.data(), &msg, sizeof msg, nullptr, f)))
    KNL_DIE("ncf: role or facility message not queued");
}

void ncf__send_role_resignation_message(ncf_fdb_t* f, uint8_t kind, const std::vector<ncf_ndb_t*>& to) {
  ERR_TRACE(kSbs, "_send_role_resignation_message: role %u", static_cast<unsigned>(kind));
  SendKind(f, to, kind);
}

// Gives up this node's reasons of a role towards every partner and tells
// those that stay connected.
void ncf__do_role_resignation(ncf_fdb_t* f, uint32_t reasons, uint32_t event, uint8_t kind) {
  ERR_TRACE(kSbs, "_do_role_resignation: facility: %s, role: %u", f->fdb_f_name, event);
  std::vector<ncf_ndb_t*> list;
  ncf_rmv_role_rcbs_from_fdb_list(event, nullptr, f);
  for (ncf_fac_t* fac : std::vector<ncf_fac_t*>(f->members)) {
    ncf_ndb_t* n = fac->fac_ndb;
    ncf_rmv_role_rcbs_from_fac_list(event, fac, f);
    if (!(fac->fac_reasons & reasons)) {
      ncf_rmv_role_rcbs_from_ndb_list(event, n, f);
      continue;
    }
    list.push_back(n);
    ncf_gen_role_loss_evt(n, f, fac, reasons);
    for (uint32_t e : {ncf_ev_fe_rtr_gain, ncf_ev_rtr_fe_gain, ncf_ev_rtr_be_gain, ncf_ev_be_rtr_gain}) {
      uint32_t bit = e == ncf_ev_fe_rtr_gain   ? FAC_FETRLNK
                     : e == ncf_ev_rtr_fe_gain ? FAC_TRFELNK
                     : e == ncf_ev_rtr_be_gain ? FAC_TRBELNK
                                               : FAC_BETRLNK;
      if (reasons & bit) ncf_decr_reasons(e, n, fac);
    }
  }
  // Nodes whose link closed with the last reason are not told.
  std::vector<ncf_ndb_t*> live;
  for (ncf_ndb_t* n : list)
    if (n->ndb_reasons) live.push_back(n);
  ncf__send_role_resignation_message(f, kind, live);
}

qbx_status_t ncf_generate_down_event(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  ncf_cbd_t c;
  if (!ncf_event_cbd(msgptr, msglen, &c)) return QBX_STS_OK;
  uint32_t next = evtcod == ncf_ev_fac_del ? ncf_ev_fac_loss : evtcod + 20;
  ncf_report_facility(next, c.p_ndb, c.p_fdb);
  return QBX_STS_OK;
}

qbx_status_t ncf_delete_facility(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ncf_cbd_t c;
  if (!ncf_event_cbd(msgptr, msglen, &c)) return QBX_STS_OK;
  ncf_fdb_t* f = c.p_fdb;
  if (f->fdb_type != 91) KNL_DIE("ncf_delete_facility(): not a facility entry");
  if (!(f->fdb_state & FDB_SA_DELPEND)) return QBX_STS_OK;
  ncf_report_link_uncnfg(f);
  ncf__remove_rcbs_from_fdb_list(f);
  for (ncf_fac_t* fac : f->members) {
    ncf__remove_rcbs_from_fac_list(f, fac);
    fac->fac_rfn = fac->fac_attr = 0;
  }
  f->fdb_status = (f->fdb_status & ~FDB_ST_STARTED) | FDB_ST_MARKDEL;
  uint32_t id = f->fdb_id;
  tim_set_timer(kSbs, NCF_EVT_SCHEDULE_DELETE, &id, sizeof id, kDeleteDelay, nullptr);
  return QBX_STS_OK;
}

qbx_status_t ncf_schedule_delete(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ncf_fdb_t* f = ncf_timer_fdb(msgptr, msglen);
  if (!f || !(f->fdb_status & FDB_ST_MARKDEL)) return QBX_STS_OK;
  // The blocks go with the entry; a node left in no facility goes too.
  ncf_delete_fdb(f);
  // The command that deleted it is answered now; the entry is only
  // compared, never read.
  if (cif_facility_gone) cif_facility_gone(f);
  return QBX_STS_OK;
}

// Role bookkeeping after a role was removed (events 52, 53, 54).
void Forget(ncf_fdb_t* f, ncf_fac_t* fac) {
  if ((fac->fac_fe | fac->fac_tr | fac->fac_be) & ROL_CFG) return;
  ncf_ndb_t* n = fac->fac_ndb;
  if (n == NCF_NDB_SELF) return;
  ncf_decr_all_reasons(n, fac);
  ncf_unconfig_node(n);
  // The events just raised (the link's losses with its last reason, the
  // unconfiguration) carry the entry: when this block is its last, the
  // entry goes with it after them.
  if (n->facs.size() == 1) {
    ncf_forget_node_later(n, f);
  } else {
    ncf_remove_node_from_facility(f, n);
  }
}

// The bookkeeping of one role (its event 52, 53 or 54) for node N; the
// caller has traced it. For the own node the other blocks lose the roles
// that depended on the lost one first; then N's own block, the own node's
// too, loses the role (the own node stays in the facility).
qbx_status_t DelNodeRole(int32_t evtcod, ncf_ndb_t* n, ncf_fdb_t* f) {
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (!fac) {
    ncf_unconfig_node(n);
    return QBX_STS_OK;
  }
  if (n == NCF_NDB_SELF) {
    std::vector<ncf_fac_t*> others;
    for (ncf_fac_t* o : f->members)
      if (o != fac) others.push_back(o);
    if (evtcod == ncf_ev_del_fe_role) {
      f->fdb_cn_ncf_fe_state = f->fdb_cn_ncf_fe_in_prog = f->fdb_cn_ncf_fe_rjct_sts = f->fdb_cn_ncf_fe_searches =
          f->fdb_cn_ncf_fe_quo_loss = f->fdb_cn_ncf_fe_balance = 0;
      f->fdb_trsrch = ncf_unused;
      f->fdb_status &= ~FDB_ST_CURRTR;
      if (!(f->fdb_attr & FDB_AT_IS_BE))
        for (ncf_fac_t* o : others)
          if (o->fac_tr & ROL_CFG) {
            o->fac_tr &= ~ROL_CFG;
            Forget(f, o);
          }
    } else if (evtcod == ncf_ev_del_tr_role) {
      for (ncf_fac_t* o : others) {
        o->fac_fe &= ~ROL_CFG;
        o->fac_be &= ~(ROL_CFG | ROL_QUORUM | ROL_QMASTER);
        Forget(f, o);
      }
    } else {
      if (!(f->fdb_attr & FDB_AT_IS_FE))
        for (ncf_fac_t* o : others)
          if (o->fac_tr & ROL_CFG) {
            o->fac_tr &= ~ROL_CFG;
            Forget(f, o);
          }
    }
  }
  uint32_t* role = evtcod == ncf_ev_del_fe_role ? &fac->fac_fe : evtcod == ncf_ev_del_tr_role ? &fac->fac_tr : &fac->fac_be;
  *role &= ~ROL_CFG;
  if (evtcod == ncf_ev_del_fe_role) fac->fac_fe &= ~ROL_CUR;
  if (!((fac->fac_fe | fac->fac_tr | fac->fac_be) & ROL_CFG)) {
    Forget(f, fac);
    return QBX_STS_OK;
  }
  if (evtcod == ncf_ev_del_tr_role) {
    fac->fac_tr &= ~(ROL_QUORUM | ROL_QMASTER | ROL_CUR);
    fac->fac_be &= ~(ROL_QUORUM | ROL_QMASTER);
  } else if (evtcod == ncf_ev_del_be_role) {
    fac->fac_be &= ~(ROL_QUORUM | ROL_QMASTER);
    fac->fac_tr &= ~(ROL_QUORUM | ROL_QMASTER);
  }
  *role |= ROL_MAYDEL;
  if (f->fdb_qmbe == fac && !(fac->fac_be & ROL_QUORUM)) ncf_check_for_new_fqm(f);
  if (f->fdb_qmtr == fac && !(fac->fac_tr & ROL_QUORUM)) ncf_check_for_new_fqm(f);
  return QBX_STS_OK;
}

// Each role's bookkeeping is traced by its own line.
qbx_status_t ncf_del_node_fe_role(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  ncf_cbd_t c;
  if (!ncf_event_cbd(msgptr, msglen, &c) || !c.p_ndb) return QBX_STS_OK;
  ERR_TRACE(kSbs, "ncf_del_node_fe_role: %s %s", c.p_fdb->fdb_f_name, c.p_ndb->ndb_name.c_str());
  return DelNodeRole(evtcod, c.p_ndb, c.p_fdb);
}
qbx_status_t ncf_del_node_tr_role(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  ncf_cbd_t c;
  if (!ncf_event_cbd(msgptr, msglen, &c) || !c.p_ndb) return QBX_STS_OK;
  ERR_TRACE(kSbs, "ncf_del_node_tr_role: %s %s", c.p_fdb->fdb_f_name, c.p_ndb->ndb_name.c_str());
  return DelNodeRole(evtcod, c.p_ndb, c.p_fdb);
}
qbx_status_t ncf_del_node_be_role(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  ncf_cbd_t c;
  if (!ncf_event_cbd(msgptr, msglen, &c) || !c.p_ndb) return QBX_STS_OK;
  ERR_TRACE(kSbs, "ncf_del_node_be_role: %s %s", c.p_fdb->fdb_f_name, c.p_ndb->ndb_name.c_str());
  return DelNodeRole(evtcod, c.p_ndb, c.p_fdb);
}

// A partner lost a role; what this node does about it in its own role.
// The frontend: its router went.
void ncf__del_tr_on_fe(ncf_ndb_t* n, ncf_fdb_t* f, ncf_fac_t* fac) {
  // The frontend's search was connecting to the removed router or asking
  // it: that request is withdrawn and the search starts over, else the
  // frontend would wait for an answer that never comes.
  bool withdrawn = false;
  const uint32_t state = f->fdb_trsrch;
  if ((fac->fac_reasons & FAC_FETRLNK) && state == ncf_current) {
    ncf_send_fe_resignation(n, f);
  } else if (state == ncf_cncting || state == ncf_asking || state == ncf_abort) {
    if (state != ncf_asking) withdrawn = ncf_rmv_role_rcbs_from_ndb_list(ncf_ev_fe_rtr_gain, n, f) == QBX_STS_OK;
    if (state != ncf_cncting && (fac->fac_reasons & FAC_FETRLNK))
      withdrawn = ncf_rmv_role_rcbs_from_fac_list(ncf_ev_fe_rtr_gain, fac, f) == QBX_STS_OK || withdrawn;
  }
  if (withdrawn) {
    ERR_TRACE(kSbs, "_del_tr_on_fe: facility %s, search withdrawn from %s", f->fdb_f_name, n->ndb_name.c_str());
    f->fdb_cn_ncf_fe_state = ncf_waiting;
    ncf_restart_rtrsearch(f);
  }
}

// The backend: one of its routers went.
void ncf__del_tr_on_be(ncf_ndb_t* n, ncf_fdb_t* f, ncf_fac_t* fac) {
  ERR_TRACE(kSbs, "_del_tr_on_be: facility %s", f->fdb_f_name);
  if (fac->fac_reasons & FAC_BETRLNK) {
    ncf_rmv_role_rcbs_from_fac_list(ncf_ev_be_rtr_gain, fac, f);
    ncf_report_fac_trloss_on_be(n, f, fac);
    ncf_decr_reasons(ncf_ev_be_rtr_gain, n, fac);
    if (n->ndb_reasons) SendKind(f, {n}, NCF_K_BE_RSN);
  } else {
    ncf_rmv_role_rcbs_from_fdb_list(ncf_ev_be_rtr_gain, fac, f);
  }
}

// The router: one of its backends went.
void ncf__del_be_on_tr(ncf_ndb_t* n, ncf_fdb_t* f, ncf_fac_t* fac) {
  ERR_TRACE(kSbs, "_del_be_on_tr: facility %s", f->fdb_f_name);
  if (!(fac->fac_reasons & FAC_TRBELNK)) {
    ncf_rmv_role_rcbs_from_fdb_list(ncf_ev_rtr_be_gain, fac, f);
    return;
  }
  ncf_rmv_role_rcbs_from_fac_list(ncf_ev_rtr_be_gain, fac, f);
  ncf_report_fac_beloss(n, f, fac);
  ncf_decr_reasons(ncf_ev_rtr_be_gain, n, fac);
  if (n->ndb_reasons) SendKind(f, {n}, NCF_K_TR_RSN);
}

// The router: one of its frontends went.
void ncf__del_fe_on_tr(ncf_ndb_t* n, ncf_fdb_t* f, ncf_fac_t* fac) {
  ERR_TRACE(kSbs, "_del_fe_on_tr: facility %s", f->fdb_f_name);
  if (!(fac->fac_reasons & FAC_TRFELNK)) return;
  if (fac->fac_fe & ROL_CUR) ncf_report_fac_feloss(n, f, fac);
  ncf_decr_reasons(ncf_ev_rtr_fe_gain, n, fac);
  if (n->ndb_reasons) SendKind(f, {n}, NCF_K_TR_NOQUO);
}

// A request to take from the own node a role it does not hold leaves the
// facility as it is: marking the role and raising its removal would clear
// the partners' roles in the bookkeeping that follows.
bool OwnRoleNotHeld(ncf_ndb_t* n, ncf_fdb_t* f, uint32_t attr, const char* routine) {
  if (n != NCF_NDB_SELF || (f->fdb_attr & attr)) return false;
  ERR_TRACE(kSbs, "%s: own node does not hold the role in facility %s", routine, f->fdb_f_name);
  return true;
}

}  // namespace

extern "C" {

void ncf_fac_del(ncf_fdb_t* f) {
  f->fdb_state |= FDB_SA_DELPEND;
  ncf_report_fac_del(f);
  ncf__remove_rcbs_from_fdb_list(f);
  std::vector<ncf_ndb_t*> told;
  for (ncf_fac_t* fac : std::vector<ncf_fac_t*>(f->members)) {
    ncf_ndb_t* n = fac->fac_ndb;
    ncf__remove_rcbs_from_fac_list(f, fac);
    bool known = fac->fac_rfn != 0;
    ncf_decr_all_reasons(n, fac);
    if (n != NCF_NDB_SELF && n->ndb_reasons && known && (n->ndb_status & NDB_CONNECTED)) {
      told.push_back(n);
      ++n->ndb_cn_ncf_queries_sent;
      ncf_report_fac_linkloss(n, f, fac);
    } else {
      ncf__remove_rcbs_from_ndb_list(f, n, 0);
    }
  }
  // The negotiations withdrawn may have been the last open ones.
  ncf_chk_facinit(NCF_NDB_SELF, f);
  SendKind(f, told, NCF_K_FAC_DEL);
}

void ncf_report_fac_linkloss(ncf_ndb_t* n, ncf_fdb_t* f, ncf_fac_t* fac) { ReportFacLinkLoss(n, f, fac); }

qbx_status_t ncf_respond_facility_delete(ncf_ndb_t* n, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "respond_facility_delete");
  ncf_fac_t* fac = ncf_find_facb(n, f);
  // From a node without a block in the facility: nothing changes.
  if (!fac) return NCF_W_BADPARAM;
  ncf_decr_all_reasons(n, fac);
  if (n->ndb_reasons) ReportFacLinkLoss(n, f, fac);
  fac->fac_rfn = fac->fac_attr = 0;
  if (n->ndb_status & NDB_FROMTEMPLATE) {
    // The losses just raised carry the entry: it goes after them.
    ncf_drop_template_entry(n, f);
  } else {
    fac->fac_event_bits |= EV_DELETE_LOSS;
  }
  return NCF_S_NORMAL;
}

qbx_status_t ncf_hdl_tr_resignation(ncf_ndb_t* n, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "hdl_tr_resignation: facility %s", f->fdb_f_name);
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (!fac) return QBX_STS_OK;
  if (fac->fac_reasons & FAC_FETRLNK) {
    ncf_decr_reasons(ncf_ev_fe_rtr_gain, n, fac);
    if (!n->ndb_reasons) return QBX_STS_OK;
    if (f->fdb_trsrch == ncf_current)
      ncf_report_fac_trloss(n, f, fac);
    else
      f->fdb_trsrch = f->fdb_cn_ncf_fe_state = ncf_abort;
  }
  if (fac->fac_reasons & FAC_BETRLNK) {
    ncf_decr_reasons(ncf_ev_be_rtr_gain, n, fac);
    if (!n->ndb_reasons) return QBX_STS_OK;
    ncf_report_fac_trloss_on_be(n, f, fac);
  }
  if (!fac->fac_reasons) fac->fac_rfn = fac->fac_attr = 0;
  return QBX_STS_OK;
}

qbx_status_t ncf_hdl_be_resignation(ncf_ndb_t* n, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "hdl_be_resignation: facility %s", f->fdb_f_name);
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (!fac || !(fac->fac_reasons & FAC_TRBELNK)) return QBX_STS_OK;
  ncf_decr_reasons(ncf_ev_rtr_be_gain, n, fac);
  if (n->ndb_reasons)
    ncf_report_fac_beloss(n, f, fac);
  else
    fac->fac_rfn = fac->fac_attr = 0;
  return QBX_STS_OK;
}

qbx_status_t ncf_hdl_del_message(const uint8_t* m, uint32_t len, ncf_ndb_t* n, ncf_fdb_t* f) {
  if (!f || !n || len < 2) return NCF_W_BADPARAM;
  switch (m[1]) {
    case NCF_K_FAC_DEL: return ncf_respond_facility_delete(n, f);
    case NCF_K_TR_RSN: return ncf_hdl_tr_resignation(n, f);
    case NCF_K_BE_RSN: return ncf_hdl_be_resignation(n, f);
    default: return QBX_STS_OK;
  }
}

void ncf_delete_fe(ncf_ndb_t* n, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "delete_fe: node %s, facility %s", n->ndb_name.c_str(), f->fdb_f_name);
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (!fac || OwnRoleNotHeld(n, f, FDB_AT_IS_FE, "delete_fe")) return;
  fac->fac_fe |= ROL_MRKDEL;
  ncf_report_modification(ncf_ev_fe_removed, n, f);
  if (n == NCF_NDB_SELF) {
    f->fdb_attr &= ~FDB_AT_IS_FE;
    if (f->fdb_trsrch == ncf_current) {
      ncf_fac_t* current = nullptr;
      for (ncf_fac_t* o : f->members)
        if (o->fac_tr & ROL_CUR) {
          current = o;
          break;
        }
      if (!current)
        KNL_DIE(("ncf_delete_fe(): facility " + std::string(f->fdb_f_name) + " has no current router").c_str());
      ncf_send_fe_resignation(current->fac_ndb, f);
    } else if (f->fdb_trsrch != ncf_asking) {
      ncf__do_role_resignation(f, 0, ncf_ev_fe_rtr_gain, 0);
    }
    return;
  }
  if (f->fdb_attr & FDB_AT_IS_RTR) ncf__del_fe_on_tr(n, f, fac);
}

void ncf_delete_tr(ncf_ndb_t* n, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "delete_tr: node %s, facility %s", n->ndb_name.c_str(), f->fdb_f_name);
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (!fac || OwnRoleNotHeld(n, f, FDB_AT_IS_RTR, "delete_tr")) return;
  fac->fac_tr |= ROL_MRKDEL;
  ncf_report_modification(ncf_ev_tr_removed, n, f);
  if (n == NCF_NDB_SELF) {
    f->fdb_attr &= ~FDB_AT_IS_RTR;
    f->fdb_status &= ~(FDB_ST_QM_TR | FDB_ST_CURRTR);
    ncf__do_role_resignation(f, FAC_TRFELNK | FAC_TRBELNK, ncf_ev_rtr_be_gain, NCF_K_TR_RSN);
    // A frontend that was waiting for itself looks for another router.
    if ((f->fdb_attr & FDB_AT_IS_FE) && f->fdb_trsrch == ncf_waiting) ncf_restart_rtrsearch(f);
  }
  // Then the frontend and the backend of this node lose the router, the own
  // node too when it was its own router.
  if (f->fdb_attr & FDB_AT_IS_FE) ncf__del_tr_on_fe(n, f, fac);
  if (f->fdb_attr & FDB_AT_IS_BE) ncf__del_tr_on_be(n, f, fac);
}

void ncf_delete_be(ncf_ndb_t* n, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "delete_be: node %s, facility %s", n->ndb_name.c_str(), f->fdb_f_name);
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (!fac || OwnRoleNotHeld(n, f, FDB_AT_IS_BE, "delete_be")) return;
  fac->fac_be |= ROL_MRKDEL;
  ncf_report_modification(ncf_ev_be_removed, n, f);
  if (n == NCF_NDB_SELF) {
    f->fdb_attr &= ~FDB_AT_IS_BE;
    f->fdb_status &= ~FDB_ST_QM_BE;
    ncf__do_role_resignation(f, FAC_BETRLNK, ncf_ev_be_rtr_gain, NCF_K_BE_RSN);
    return;
  }
  if (f->fdb_attr & FDB_AT_IS_RTR) ncf__del_be_on_tr(n, f, fac);
}

void ncf_del_startup(void) {
  for (qrm_qcr_t** ctx : {&NCF_FACDELQXT, &NCF_FACTRMQXT}) ncf_query_context(ctx);
  for (int e : {ncf_ev_fac_del, ncf_ev_fe_removed, ncf_ev_tr_removed, ncf_ev_be_removed}) evt_listen(kSbs, e, ncf_generate_down_event);
  evt_listen(kSbs, ncf_ev_fac_loss, ncf_delete_facility);
  evt_listen(kSbs, NCF_EVT_SCHEDULE_DELETE, ncf_schedule_delete);
  evt_listen(kSbs, ncf_ev_del_fe_role, ncf_del_node_fe_role);
  evt_listen(kSbs, ncf_ev_del_tr_role, ncf_del_node_tr_role);
  evt_listen(kSbs, ncf_ev_del_be_role, ncf_del_node_be_role);
  ncf_listen_entry_drops();
}

}  // extern "C"
