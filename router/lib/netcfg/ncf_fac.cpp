// Facility links, masters and quorum as the quorum records decide them, and
// the frontend load sharing between the routers of a facility: routers
// report their frontend counts to the facility master backend, which hands
// each quorate router a credit; a router that loses quorum or credit sends
// frontends away.
#include <cstring>
#include <string>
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
// Seconds a router's new quorum waits before frontends hear of it; seconds
// the master waits for the rest of a round of credit updates.
constexpr uint32_t kNewTrDelay = 15;
constexpr uint32_t kRoundDelay = 30;


using ncf_wire::Get32;
using ncf_wire::GetNet32;
using ncf_wire::Put32;
using ncf_wire::PutNet32;
using ncf_wire::Swap32;

ncf_fac_t* Block(ncf_fdb_t* f, ncf_ndb_t* n) {
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (!fac) KNL_DIE("ncffac: no facility block for a node the quorum logic names");
  return fac;
}

// The links, masters and quorum of a facility are asked only of facility
// entries: anything else is an internal error.
void CheckFacility(const ncf_fdb_t* f, const char* who) {
  if (!f || f->fdb_type != 91) KNL_DIE((std::string(who) + "(): not a facility entry").c_str());
}

ncf_fac_t* OwnBlock(ncf_fdb_t* f) { return NCF_NDB_SELF ? ncf_find_facb(NCF_NDB_SELF, f) : nullptr; }

void Send(ncf_fdb_t* f, const std::vector<ncf_ndb_t*>& to, const uint8_t* msg, uint32_t len, qrm_qcr_t* ctx,
          void* parm) {
  if (to.empty() || !ctx) return;
  std::vector<ncf_ndb_t*> list(to);
  list.push_back(nullptr);
  if (QBX_STATUS_FAILED(qrm_query(ctx, list.data(), msg, len, parm, f))) KNL_DIE("ncffac: message not queued");
}

void SendCount(ncf_fdb_t* f, const std::vector<ncf_ndb_t*>& to, uint8_t subtype, uint32_t value) {
  uint8_t msg[NCF_COUNT_MSG_LEN] = {NCF_HDR_TYP, subtype, 0, 0};
  Put32(msg + 4, value);
  Send(f, to, msg, sizeof msg, NCF_FELOAD, nullptr);
}

void SendHeader(ncf_fdb_t* f, const std::vector<ncf_ndb_t*>& to, uint8_t subtype) {
  const uint8_t msg[NCF_HDR_LEN] = {NCF_HDR_TYP, subtype};  // the header alone
  Send(f, to, msg, sizeof msg, NCF_FESHEDQXT, nullptr);
}

bool Started(const ncf_fdb_t* f) { return (f->fdb_status & FDB_ST_STARTED) != 0; }

// Sends a router's own frontend count to the facility master.
void SendLoadshare(ncf_fdb_t* f, uint8_t subtype) {
  if (!f->fdb_qmbe) return;
  SendCount(f, {f->fdb_qmbe->fac_ndb}, subtype, f->fdb_fecnt);
}

// Gives up the router-to-frontend reason of a frontend attached here; the
// node is listed when its link stays up.
bool DropFrontend(ncf_fdb_t* f, ncf_fac_t* fac, std::vector<ncf_ndb_t*>* list) {
  ncf_ndb_t* n = fac->fac_ndb;
  ncf_decr_reasons(ncf_ev_rtr_fe_gain, n, fac);
  if (!n->ndb_reasons) return false;
  list->push_back(n);
  ++n->ndb_cn_ncf_queries_sent;
  if (fac->fac_event_bits & EV_RTR_FE_GAIN) ncf_report_fac_feloss(n, f, fac);
  return true;
}

qbx_status_t OnFqmEnable(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ncf_cbd_t c;
  if (!ncf_event_cbd(msgptr, msglen, &c)) return QBX_STS_OK;
  ncf_fdb_t* f = c.p_fdb;
  f->fdb_fetot = 0;
  std::vector<ncf_ndb_t*> list;
  for (ncf_fac_t* fac : f->members) {
    if (!(fac->fac_tr & ROL_CFG) || !fac->fac_rfn) continue;
    ++fac->fac_ndb->ndb_cn_ncf_queries_sent;
    fac->fac_fecnt = 0;
    list.push_back(fac->fac_ndb);
  }
  if (list.empty()) return NCF_S_NORMAL;
  const uint8_t msg[NCF_HDR_LEN] = {NCF_HDR_TYP, NCF_K_LOAD_UPD};  // the header alone
  Send(f, list, msg, sizeof msg, NCF_LOADBALUPD, reinterpret_cast<void*>(static_cast<uintptr_t>(f->fdb_id)));
  ERR_TRACE(kSbs, "Sent load update request for %s", f->fdb_f_name);
  return NCF_S_NORMAL;
}

}  // namespace

int ncf_hdl_load_update_response(qbx_status_t status, void* q_parm, void* msg, uint32_t len, uint32_t left,
                                 ncf_ndb_t* n) {
  ncf_fdb_t* f = ncf_handle_to_fdb(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(q_parm)));
  ncf_load_update_response(f, n, status, static_cast<const uint8_t*>(msg), len, left);
  return 0;
}

namespace {

qbx_status_t OnFeGain(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ncf_cbd_t c;
  if (!ncf_event_cbd(msgptr, msglen, &c)) return QBX_STS_OK;
  ncf_fdb_t* f = c.p_fdb;
  if ((f->fdb_attr & FDB_AT_FESHARE) || f->fdb_fecdt >= f->fdb_fecnt) {
    SendLoadshare(f, NCF_K_FE_ADD);
    ERR_TRACE(kSbs, "Sent FE addition msg, count %d", f->fdb_fecnt);
  }
  return QBX_STS_OK;
}

qbx_status_t OnFeLoss(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ncf_cbd_t c;
  if (!ncf_event_cbd(msgptr, msglen, &c) || !Started(c.p_fdb)) return QBX_STS_OK;
  ncf_fdb_t* f = c.p_fdb;
  if (ncf_fac_t* fac = c.p_ndb ? ncf_find_facb(c.p_ndb, f) : nullptr) {
    if (!fac->fac_reasons) fac->fac_rfn = fac->fac_attr = 0;
  }
  if (f->fdb_fecnt) --f->fdb_fecnt;
  if (f->fdb_state & FDB_SA_TR_QRT) {
    SendLoadshare(f, NCF_K_FE_DEL);
    ERR_TRACE(kSbs, "Sent FE deletion msg, count %d", f->fdb_fecnt);
  }
  return QBX_STS_OK;
}

qbx_status_t OnRoundTimer(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ncf_fdb_t* f = ncf_timer_fdb(msgptr, msglen);
  if (!f) return QBX_STS_OK;
  f->fdb_tidld = 0;
  if (f->fdb_status & FDB_ST_QM_BE) ncf_reevaluate_fe_load(f);
  return QBX_STS_OK;
}

qbx_status_t OnTrQuorumLoss(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ncf_cbd_t c;
  if (ncf_event_cbd(msgptr, msglen, &c)) ncf_tr_quorum_loss(c.p_fdb);
  return QBX_STS_OK;
}

}  // namespace

extern "C" {

qbx_status_t ncf_check_for_new_fqm(ncf_fdb_t* f) {
  CheckFacility(f, "ncf_check_for_new_fqm");
  if (f->fdb_attr & FDB_AT_IS_RTR) {
    if (f->fdb_qmbe) f->fdb_qmbe->fac_be &= ~ROL_QMASTER;
    f->fdb_qmbe = nullptr;
    for (ncf_fac_t* fac = f->fdb_nlink; fac; fac = fac->fac_nlink)
      if ((fac->fac_be & ROL_CFG) && (fac->fac_be & ROL_QUORUM)) {
        fac->fac_be |= ROL_QMASTER;
        f->fdb_qmbe = fac;
        break;
      }
    ERR_TRACE(kSbs, "ncf_chk_for_new_fqm: Master BE: %s", f->fdb_qmbe ? f->fdb_qmbe->fac_ndb->ndb_name.c_str() : "");
  }
  if (f->fdb_attr & FDB_AT_IS_BE) {
    if (f->fdb_qmtr) f->fdb_qmtr->fac_tr &= ~ROL_QMASTER;
    f->fdb_qmtr = nullptr;
    for (ncf_fac_t* fac = f->fdb_nlink; fac; fac = fac->fac_nlink)
      if ((fac->fac_tr & ROL_CFG) && (fac->fac_tr & ROL_QUORUM)) {
        fac->fac_tr |= ROL_QMASTER;
        f->fdb_qmtr = fac;
        break;
      }
    ERR_TRACE(kSbs, "ncf_chk_for_new_fqm: Master TR: %s", f->fdb_qmtr ? f->fdb_qmtr->fac_ndb->ndb_name.c_str() : "");
  }
  return QBX_STS_OK;
}

qbx_status_t ncf_enable_backend_link(ncf_fdb_t* f, ncf_ndb_t* n) {
  CheckFacility(f, "ncf_enable_backend_link");
  ncf_fac_t* fac = Block(f, n);
  if (fac->fac_be & ROL_QUORUM) return QBX_STS_OK;
  fac->fac_be |= ROL_QUORUM;
  ncf_fac_t* old = f->fdb_qmbe;
  ncf_check_for_new_fqm(f);
  if (f->fdb_qmbe != old) ncf_report_facility(ncf_ev_rtr_fqm_gain, n, f);
  return QBX_STS_OK;
}

qbx_status_t ncf_disable_backend_link(ncf_fdb_t* f, ncf_ndb_t* n) {
  CheckFacility(f, "ncf_disable_backend_link");
  if (!Started(f)) return QBX_STS_OK;
  ncf_fac_t* fac = Block(f, n);
  if (!(fac->fac_be & ROL_QUORUM)) return QBX_STS_OK;
  fac->fac_be &= ~ROL_QUORUM;
  if (!f->fdb_qmbe) return QBX_STS_OK;
  ncf_fac_t* old = f->fdb_qmbe;
  if (old == fac) ncf_report_facility(ncf_ev_fqm_rtr_loss, n, f);
  ncf_check_for_new_fqm(f);
  if (f->fdb_qmbe != old && f->fdb_qmbe) ncf_report_facility(ncf_ev_rtr_fqm_gain, f->fdb_qmbe->fac_ndb, f);
  return QBX_STS_OK;
}

qbx_status_t ncf_enable_router_link(ncf_fdb_t* f, ncf_ndb_t* n) {
  CheckFacility(f, "ncf_enable_router_link");
  ncf_fac_t* fac = Block(f, n);
  if (fac->fac_tr & ROL_QUORUM) return QBX_STS_OK;
  ERR_TRACE(kSbs, "TR quorate: facility %s, link %s", f->fdb_f_name, n->ndb_name.c_str());
  fac->fac_tr |= ROL_QUORUM;
  fac->fac_fecdt = 1;
  fac->fac_fecnt = 0;
  ++f->fdb_trtot;
  ncf_fac_t* old = f->fdb_qmtr;
  ncf_check_for_new_fqm(f);
  if (f->fdb_qmtr != old) ncf_report_facility(ncf_ev_be_fqm_gain, n, f);
  return QBX_STS_OK;
}

qbx_status_t ncf_disable_router_link(ncf_fdb_t* f, ncf_ndb_t* n) {
  CheckFacility(f, "ncf_disable_router_link");
  if (!Started(f)) return QBX_STS_OK;
  ncf_fac_t* fac = Block(f, n);
  if (!(fac->fac_tr & ROL_QUORUM)) return QBX_STS_OK;
  fac->fac_tr &= ~ROL_QUORUM;
  if (f->fdb_trtot) --f->fdb_trtot;
  if (f->fdb_status & FDB_ST_QM_BE) {
    f->fdb_fetot = f->fdb_fetot >= fac->fac_fecnt ? f->fdb_fetot - fac->fac_fecnt : 0;
    fac->fac_fecnt = fac->fac_fecdt = 0;
    if (f->fdb_trtot == 0) ncf_reevaluate_fe_load(f);
  }
  if (f->fdb_qmtr && f->fdb_qmtr == fac) {
    ncf_check_for_new_fqm(f);
    if (f->fdb_qmtr && f->fdb_qmtr != fac) ncf_report_facility(ncf_ev_be_fqm_gain, f->fdb_qmtr->fac_ndb, f);
  }
  return QBX_STS_OK;
}

qbx_status_t ncf_enable_facility_master_be(ncf_fdb_t* f) {
  CheckFacility(f, "ncf_enable_facility_master_be");
  if (!(f->fdb_attr & FDB_AT_IS_BE)) KNL_DIE("BUGCHECK - from routine ncf_enable_facility_master_be ");
  if (f->fdb_status & FDB_ST_QM_BE) return QBX_STS_OK;
  f->fdb_status |= FDB_ST_QM_BE;
  ERR_TRACE(kSbs, "NCF_ENABLE_FACILITY_MASTER_BE - Node now BE qmaster");
  ncf_report_facility(ncf_ev_fqm_enable, NCF_NDB_SELF, f);
  return QBX_STS_OK;
}

qbx_status_t ncf_disable_facility_master_be(ncf_fdb_t* f) {
  CheckFacility(f, "ncf_disable_facility_master_be");
  if (!(f->fdb_attr & FDB_AT_IS_BE) || !(f->fdb_status & FDB_ST_QM_BE)) return QBX_STS_OK;
  f->fdb_status &= ~FDB_ST_QM_BE;
  ERR_TRACE(kSbs, "NCF_DISABLE_FACILITY_MASTER_BE - Node no longer BE qmaster ");
  ncf_report_facility(ncf_ev_fqm_disable, NCF_NDB_SELF, f);
  f->fdb_fetot = f->fdb_trupd = 0;
  for (ncf_fac_t* fac : f->members) fac->fac_fecnt = fac->fac_fecdt = 0;
  return QBX_STS_OK;
}

qbx_status_t ncf_enable_facility_master_tr(ncf_fdb_t* f) {
  CheckFacility(f, "ncf_enable_facility_master_tr");
  if (!(f->fdb_attr & FDB_AT_IS_RTR)) KNL_DIE("BUGCHECK - from routine ncf_facility_master_tr");
  if (!(f->fdb_status & FDB_ST_QM_TR)) {
    f->fdb_status |= FDB_ST_QM_TR;
    ERR_TRACE(kSbs, "NCF_ENABLE_FACILITY_MASTER_TR - node now facility master router");
  }
  return QBX_STS_OK;
}

qbx_status_t ncf_disable_facility_master_tr(ncf_fdb_t* f) {
  CheckFacility(f, "ncf_disable_facility_master_tr");
  if ((f->fdb_attr & FDB_AT_IS_RTR) && (f->fdb_status & FDB_ST_QM_TR)) {
    f->fdb_status &= ~FDB_ST_QM_TR;
    ERR_TRACE(kSbs, "NCF_DISABLE_FACILITY_MASTER_TR - Node no longer facility master router");
  }
  return QBX_STS_OK;
}

// NCF_S_NORMAL, whether the routers were quorate already or not.
qbx_status_t ncf_enable_tr_quorum(ncf_fdb_t* f) {
  CheckFacility(f, "ncf_enable_tr_quorum");
  if (f->fdb_state & FDB_SA_TR_QRT) return NCF_S_NORMAL;
  f->fdb_state |= FDB_SA_TR_QRT;
  ncf_report_facility(ncf_ev_tr_quorum_gain, NCF_NDB_SELF, f);
  f->fdb_fecdt = 1;
  f->fdb_fecnt = 0;
  ncf_fac_t* own = OwnBlock(f);
  if (!own) return NCF_S_NORMAL;
  if (own->fac_newtr_tmrid) tim_cancel_timer(own->fac_newtr_tmrid);
  own->fac_newtr_tmrid = 0;
  // The timer service writes the timer's id into the context before it
  // copies it: the event tells whether it is still the block's timer.
  ncf_cbd2_t ctx = {f->fdb_id, NCF_NDB_SELF->ndb_sequence, 0};
  tim_set_timer(kSbs, NCF_EVT_NEW_TR, &ctx, sizeof ctx, kNewTrDelay, &ctx.cbd_ulTimerId);
  own->fac_newtr_tmrid = ctx.cbd_ulTimerId;
  ++f->fdb_cn_rfb_tr_timerset;
  return NCF_S_NORMAL;
}

qbx_status_t ncf_disable_tr_quorum(ncf_fdb_t* f) {
  CheckFacility(f, "ncf_disable_tr_quorum");
  if (!(f->fdb_state & FDB_SA_TR_QRT)) return QBX_STS_OK;
  f->fdb_state &= ~FDB_SA_TR_QRT;
  for (ncf_fac_t* fac : f->members) fac->fac_be &= ~ROL_QUORUM;
  ncf_report_facility(ncf_ev_tr_quorum_loss, NCF_NDB_SELF, f);
  f->fdb_fecdt = 0;
  return QBX_STS_OK;
}

qbx_status_t ncf_enable_be_quorum(ncf_fdb_t* f) {
  CheckFacility(f, "ncf_enable_be_quorum");
  if (f->fdb_state & FDB_SA_BE_QRT) return QBX_STS_OK;
  f->fdb_state |= FDB_SA_BE_QRT;
  ncf_report_facility(ncf_ev_be_quorum_gain, NCF_NDB_SELF, f);
  return QBX_STS_OK;
}

qbx_status_t ncf_disable_be_quorum(ncf_fdb_t* f) {
  CheckFacility(f, "ncf_disable_be_quorum");
  if (!(f->fdb_state & FDB_SA_BE_QRT)) return QBX_STS_OK;
  f->fdb_state &= ~FDB_SA_BE_QRT;
  f->fdb_status &= ~FDB_ST_QM_BE;
  f->fdb_fetot = f->fdb_trtot = f->fdb_trupd = 0;
  for (ncf_fac_t* fac : f->members) {
    fac->fac_tr &= ~ROL_QUORUM;
    fac->fac_fecnt = fac->fac_fecdt = 0;
  }
  ncf_report_facility(ncf_ev_be_quorum_loss, NCF_NDB_SELF, f);
  return QBX_STS_OK;
}

void ncf_reevaluate_fe_load(ncf_fdb_t* f) {
  CheckFacility(f, "ncf_reevaluate_fe_load");
  uint32_t credit = f->fdb_trtot ? f->fdb_fetot / f->fdb_trtot + 1u : 1u;
  ERR_TRACE(kSbs, "Tot FEs: %u Tot TRs: %u Prps cdt: %u Cur cdt %u", f->fdb_fetot, f->fdb_trtot, credit,
            f->fdb_curcdt);
  f->fdb_curcdt = static_cast<uint16_t>(credit);
  std::vector<ncf_ndb_t*> list;
  for (ncf_fac_t* fac : f->members) {
    if (!(fac->fac_tr & ROL_CFG) || !(fac->fac_tr & ROL_QUORUM) || fac->fac_fecdt == credit) continue;
    fac->fac_fecdt = static_cast<uint16_t>(credit);
    list.push_back(fac->fac_ndb);
  }
  SendCount(f, list, NCF_K_FE_ENB, credit);
}

void ncf_load_update_response(ncf_fdb_t* f, ncf_ndb_t* n, qbx_status_t status, const uint8_t* msg, uint32_t len,
                              uint32_t left) {
  ncf_fac_t* fac = f && n ? ncf_find_facb(n, f) : nullptr;
  if (!fac) {
    ERR_TRACE(kSbs, "load update answer from %s: no block in the facility, ignored", n ? n->ndb_name.c_str() : "?");
    return;
  }
  bool ok = !QBX_STATUS_FAILED(status) && status != QBX_STS_FACSTOPPED;
  if (ok && (!msg || len != 4)) {
    ERR_TRACE(kSbs, "load update answer from %s: %u bytes, ignored", n->ndb_name.c_str(), len);
    return;
  }
  f->fdb_fetot = f->fdb_fetot >= fac->fac_fecnt ? f->fdb_fetot - fac->fac_fecnt : 0;
  fac->fac_fecnt = 0;
  if (ok) {
    bool swap = n->ndb_vers < NCF_PROTOCOL_VERSION &&
                ((n->ndb_attr & NDB_AT_BENDIAN) != 0) != (NCF_NDB_SELF && (NCF_NDB_SELF->ndb_attr & NDB_AT_BENDIAN));
    uint32_t v = swap ? Swap32(Get32(msg)) : GetNet32(msg);
    fac->fac_fecnt = static_cast<uint16_t>(v);
    f->fdb_fetot = static_cast<uint16_t>(f->fdb_fetot + fac->fac_fecnt);
  }
  ERR_TRACE(kSbs, "Got FE update msg from %s,FE cnt:%u", n->ndb_name.c_str(), fac->fac_fecnt);
  if (left == 0) ncf_reevaluate_fe_load(f);
}

// A router answers the master's load update request with its frontend count.
qbx_status_t ncf_hdl_load_update_request(qrm_rsp_id_t* rsp_id, const uint8_t*, uint32_t, ncf_ndb_t* n,
                                         ncf_fdb_t* f) {
  if (!f || !n) return NCF_W_BADPARAM;
  if (!f->fdb_qmbe || !Started(f)) return QBX_STS_FACNOTDEC;
  ERR_TRACE(kSbs, "Sending load upd for %s", f->fdb_f_name);
  ncf_ndb_t* master = f->fdb_qmbe->fac_ndb;
  bool swap = master->ndb_vers < NCF_PROTOCOL_VERSION &&
              ((master->ndb_attr & NDB_AT_BENDIAN) != 0) != (NCF_NDB_SELF && (NCF_NDB_SELF->ndb_attr & NDB_AT_BENDIAN));
  uint8_t out[4];
  if (swap)
    Put32(out, Swap32(f->fdb_fecnt));
  else
    PutNet32(out, f->fdb_fecnt);
  qbx_status_t sts = qrm_respond(rsp_id, out, sizeof out);
  if (QBX_STATUS_FAILED(sts)) return sts;
  ++master->ndb_cn_ncf_responses_sent;
  return NCF_S_NORMAL;
}

namespace {
// The count of a count message (exactly 8 bytes) of a node of the facility.
bool Count(const uint8_t* m, uint32_t len, ncf_ndb_t* n, ncf_fdb_t* f, uint32_t* count) {
  if (!f || !n || len != NCF_COUNT_MSG_LEN) return false;
  *count = Get32(m + 4);
  return true;
}

// The block and count of a router's report to the master; null with the
// status to answer otherwise (a report of a node that is not a router of
// the facility is traced and taken without effect).
ncf_fac_t* RouterReport(const uint8_t* m, uint32_t len, ncf_ndb_t* n, ncf_fdb_t* f, uint32_t* count,
                        qbx_status_t* sts) {
  *sts = NCF_W_BADPARAM;
  if (!Count(m, len, n, f, count)) return nullptr;
  *sts = QBX_STS_OK;
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (!fac || !(fac->fac_tr & ROL_CFG)) {
    ERR_TRACE(kSbs, "frontend count report from %s: not a router of %s, ignored", n->ndb_name.c_str(), f->fdb_f_name);
    return nullptr;
  }
  return fac;
}
}  // namespace

// The master's credit for this router.
qbx_status_t ncf_hdl_fe_credit_enable(const uint8_t* m, uint32_t len, ncf_ndb_t* n, ncf_fdb_t* f) {
  uint32_t count;
  if (!Count(m, len, n, f, &count)) return NCF_W_BADPARAM;
  ERR_TRACE(kSbs, "NEW credit: %u, OLD credit: %u, count: %u", count, f->fdb_fecdt, f->fdb_fecnt);
  f->fdb_fecdt = static_cast<uint16_t>(count);
  if (f->fdb_fecdt >= f->fdb_fecnt) return QBX_STS_OK;
  if (f->fdb_attr & FDB_AT_FESHARE) {
    ncf_fe_credit_loss(f);
  } else {
    SendLoadshare(f, NCF_K_FE_ADD);
    ERR_TRACE(kSbs, "Sent fake FE addition msg, count %u", f->fdb_fecnt);
  }
  return QBX_STS_OK;
}

// A router took a frontend.
qbx_status_t ncf_hdl_fe_addition(const uint8_t* m, uint32_t len, ncf_ndb_t* n, ncf_fdb_t* f) {
  uint32_t count;
  qbx_status_t sts;
  ncf_fac_t* fac = RouterReport(m, len, n, f, &count, &sts);
  if (!fac) return sts;
  ++f->fdb_fetot;
  ++fac->fac_fecnt;
  if (fac->fac_fecnt == count)
    ncf_reevaluate_fe_load(f);
  else
    ERR_TRACE(kSbs, "Expected FE count %u, reported %u", fac->fac_fecnt, count);
  return QBX_STS_OK;
}

// A router lost a frontend.
qbx_status_t ncf_hdl_fe_deletion(const uint8_t* m, uint32_t len, ncf_ndb_t* n, ncf_fdb_t* f) {
  uint32_t count;
  qbx_status_t sts;
  ncf_fac_t* fac = RouterReport(m, len, n, f, &count, &sts);
  if (!fac) return sts;
  if (f->fdb_fetot) --f->fdb_fetot;
  if (fac->fac_fecnt) --fac->fac_fecnt;
  if (fac->fac_fecnt == count)
    ncf_reevaluate_fe_load(f);
  else
    ERR_TRACE(kSbs, "Expected FE count link %s %u, reported %u", n->ndb_name.c_str(), fac->fac_fecnt, count);
  return QBX_STS_OK;
}

// A router's answer in a round of credit updates.
qbx_status_t ncf_hdl_fe_credit_update(const uint8_t* m, uint32_t len, ncf_ndb_t* n, ncf_fdb_t* f) {
  uint32_t count;
  qbx_status_t sts;
  ncf_fac_t* fac = RouterReport(m, len, n, f, &count, &sts);
  if (!fac) return sts;
  if (f->fdb_tidld) tim_cancel_timer(f->fdb_tidld);
  f->fdb_tidld = 0;
  if (!(f->fdb_status & FDB_ST_QM_BE)) return QBX_STS_OK;
  f->fdb_fetot = static_cast<uint16_t>((f->fdb_fetot >= fac->fac_fecnt ? f->fdb_fetot - fac->fac_fecnt : 0) +
                                       static_cast<uint16_t>(count));
  fac->fac_fecnt = static_cast<uint16_t>(count);
  ++f->fdb_trupd;
  ERR_TRACE(kSbs, "Got FE update msg from %s,msg cnt %d FE cnt:%d", n->ndb_name.c_str(), count, fac->fac_fecnt);
  if (f->fdb_trupd == f->fdb_trtot) {
    ncf_reevaluate_fe_load(f);
    f->fdb_trupd = 0;
  } else {
    uint32_t id = f->fdb_id;
    tim_set_timer(kSbs, NCF_EVT_REEVALUATE, &id, sizeof id, kRoundDelay, &f->fdb_tidld);
  }
  return QBX_STS_OK;
}

void ncf_fe_credit_loss(ncf_fdb_t* f) {
  int excess = static_cast<int>(f->fdb_fecnt) - static_cast<int>(f->fdb_fecdt);
  ERR_TRACE(kSbs, "Attempting to disconnect %u FEs", excess);
  std::vector<ncf_ndb_t*> list;
  for (ncf_fac_t* fac = f->fdb_nlink; fac && excess > 0; fac = fac->fac_nlink) {
    if (!fac->fac_rfn || !(fac->fac_fe & ROL_CUR) || !(fac->fac_attr & FDB_AT_FESHARE) ||
        fac->fac_ndb == NCF_NDB_SELF)
      continue;
    --excess;
    DropFrontend(f, fac, &list);
  }
  SendHeader(f, list, NCF_K_FE_SHED);
}

void ncf_tr_quorum_loss(ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "Disconnecting all %u FEs due to quorum loss", f->fdb_fecnt);
  std::vector<ncf_ndb_t*> list;
  for (ncf_fac_t* fac = f->fdb_nlink; fac; fac = fac->fac_nlink) {
    if (!fac->fac_rfn || !(fac->fac_fe & ROL_CUR)) continue;
    DropFrontend(f, fac, &list);
  }
  ERR_TRACE(kSbs, ". . . %u participants", static_cast<unsigned>(list.size()));
  SendHeader(f, list, NCF_K_TR_NOQUO);
}

qbx_status_t ncf_hdl_tr_quorum_loss_msg(ncf_ndb_t* n, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "NCF_HDL_TR_QUORUM_LOSS_MSG called for fac %.31s", f->fdb_f_name);
  ncf_fac_t* fac = ncf_find_facb(n, f);
  if (!fac || !(f->fdb_attr & FDB_AT_IS_FE)) return NCF_S_NORMAL;
  // A frontend holds the frontend-to-router reason for its router: that is
  // the one the router's message makes it give up.
  ncf_decr_reasons(ncf_ev_fe_rtr_gain, n, fac);
  if (!n->ndb_reasons) return NCF_S_NORMAL;
  if (f->fdb_trsrch == ncf_cncting || f->fdb_trsrch == ncf_asking) {
    f->fdb_trsrch = ncf_abort;
    f->fdb_cn_ncf_fe_state = ncf_abort;
    return NCF_S_NORMAL;
  }
  ++f->fdb_cn_ncf_fe_quo_loss;
  ncf_report_fac_trloss(n, f, fac);
  if (!fac->fac_reasons) fac->fac_rfn = fac->fac_attr = 0;
  return NCF_S_NORMAL;
}

void ncf_fac_startup(void) {
  for (qrm_qcr_t** ctx : {&NCF_FESHEDQXT, &NCF_FELOAD, &NCF_LOADBALUPD}) ncf_query_context(ctx);
  evt_listen(kSbs, ncf_ev_fqm_enable, OnFqmEnable);
  evt_listen(kSbs, ncf_ev_rtr_fe_gain, OnFeGain);
  evt_listen(kSbs, ncf_ev_rtr_fe_loss, OnFeLoss);
  evt_listen(kSbs, ncf_ev_tr_quorum_loss, OnTrQuorumLoss);
  evt_listen(kSbs, NCF_EVT_REEVALUATE, OnRoundTimer);
}

}  // extern "C"
