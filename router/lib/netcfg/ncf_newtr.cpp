// The new quorate router announcement: a router that gained quorum asks one
// quorate backend to announce it to the other routers; each of those, one
// frontend per tick, tells the frontends attached to it that put the new
// router first in their order, and those decide whether to move.
#include <cstring>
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

bool SameId(const knl_net_full_id_t& a, const knl_net_full_id_t& b) { return knl_net_compare_ids(&a, &b) == 0; }

std::vector<ncf_ndb_t*> QuorateList(ncf_fdb_t* f, uint32_t selector) {
  ncf_ndb_t* list[100] = {};
  std::vector<ncf_ndb_t*> out;
  if (ncf_get_address_list(f, NCF_SUBSET_QUORATE, selector, list, 100) != NCF_S_NORMAL) return out;
  for (int i = 0; i < 100 && list[i]; ++i) out.push_back(list[i]);
  return out;
}

bool Send(ncf_fdb_t* f, const std::vector<ncf_ndb_t*>& to, const uint8_t* msg, uint32_t len,
          qrm_qcr_t* ctx, void* parm = nullptr) {
  if (to.empty() || !ctx) return false;
  std::vector<ncf_ndb_t*> list(to);
  list.push_back(nullptr);
  return !QBX_STATUS_FAILED(qrm_query(ctx, list.data(), msg, len, parm, f));
}

// A message of a kind and one node id at offset 2, sent as 88 bytes.
void PutIdMessage(uint8_t kind, const knl_net_full_id_t& id, uint8_t* out) {
  std::memset(out, 0, NCF_GENERIC_MSG_LEN);
  out[0] = NCF_HDR_TYP;
  out[1] = kind;
  ncf_wire::PutId(out + 2, id);
}

}  // namespace

extern "C" {

// Tells the facility's first quorate backend that this router is new
// (subtype 28), the event's context riding along for the answer.
static qbx_status_t ncf__NotifyNewTrToBE(ncf_ndb_t* n, ncf_fdb_t* f, const ncf_cbd2_t* p_cbd) {
  ERR_TRACE(kSbs, "_NotifyNewTrToBE, facility %s, link %s", f->fdb_f_name, n->ndb_name.c_str());
  ++f->fdb_cn_rfb_tr_qevents;
  std::vector<ncf_ndb_t*> bes = QuorateList(f, NCF_LD_ABR);
  if (bes.empty()) {
    ++f->fdb_cn_rfb_tr_nobe;
    return QBX_STS_OK;
  }
  const uint8_t msg[NCF_HDR_LEN] = {NCF_HDR_TYP, NCF_K_NEW_TR_REQ};  // the header alone
  auto* saved = new ncf_cbd2_t(*p_cbd);
  if (Send(f, {bes.front()}, msg, sizeof msg, NCF_NEWTRINTR, saved)) {
    ++f->fdb_cn_rfb_tr_be_qry;
  } else {
    ++f->fdb_cn_rfb_tr_be_qryfail;
    delete saved;
  }
  return QBX_STS_OK;
}

qbx_status_t ncfrtr_NewTREvent(int32_t, int32_t, void* p_cbd, int32_t p_len) {
  if (p_len != static_cast<int32_t>(sizeof(ncf_cbd2_t))) return QBX_STS_OK;
  ncf_cbd2_t ctx;
  std::memcpy(&ctx, p_cbd, sizeof ctx);
  ncf_ndb_t* n = ncf_handle_to_ndb(ctx.cbd_ulNdbHandle);
  if (!n) {
    ERR_TRACE(kSbs, "_NewTrEvent - link no longer defined");
    return QBX_STS_OK;
  }
  ncf_fdb_t* f = ncf_handle_to_fdb(ctx.cbd_ulFdbHandle);
  ncf_fac_t* fac = f ? ncf_find_facb(n, f) : nullptr;
  if (!fac || !(fac->fac_tr & ROL_CFG) || !(f->fdb_state & FDB_SA_TR_QRT)) {
    ERR_TRACE(kSbs, "_NewTrEvent - %s no longer a quorate TR in facility %s", n->ndb_name.c_str(),
              f ? f->fdb_f_name : "");
    return QBX_STS_OK;
  }
  // A later quorum gain replaced the timer, or the event ran already.
  if (!fac->fac_newtr_tmrid || ctx.cbd_ulTimerId != fac->fac_newtr_tmrid) {
    ERR_TRACE(kSbs, "_NewTrEvent - event superceded for %s in facility %s", n->ndb_name.c_str(), f->fdb_f_name);
    return QBX_STS_OK;
  }
  fac->fac_newtr_tmrid = 0;
  ncf__NotifyNewTrToBE(n, f, &ctx);
  return QBX_STS_OK;
}

// The backend did not take the request: the event runs again with its
// context (and ends there, the timer having been used).
int ncfrtr_NewTRResponse(qbx_status_t status, void* q_parm, void*, uint32_t, uint32_t, ncf_ndb_t*) {
  auto* saved = static_cast<ncf_cbd2_t*>(q_parm);
  if (QBX_STATUS_FAILED(status)) ncfrtr_NewTREvent(env_sbs_ncf, NCF_EVT_NEW_TR, saved, sizeof *saved);
  delete saved;
  return QBX_STS_OK;
}

}  // extern "C"

namespace {

void StartPacing(ncf_fdb_t* f, ncf_fac_t* own, uint32_t seconds) {
  ncf_newtr_cntx_t ctx = {NCF_NDB_SELF->ndb_sequence, f->fdb_id};
  tim_set_timer(kSbs, NCF_EVT_NEXT_FE, &ctx, sizeof ctx, seconds, &own->fac_newtr_run_timer_id);
}

}  // namespace

extern "C" {

qbx_status_t ncrrtr_NotifyNextFETEvent(int32_t, int32_t, void* p_in, int32_t plen) {
  if (plen != static_cast<int32_t>(sizeof(ncf_newtr_cntx_t))) return QBX_STS_OK;
  ncf_newtr_cntx_t ctx;
  std::memcpy(&ctx, p_in, sizeof ctx);
  ncf_fdb_t* f = ncf_handle_to_fdb(ctx.ulNewtrFdbId);
  ncf_ndb_t* n = ncf_handle_to_ndb(ctx.ulNewtrNdbId);
  if (!f || !n) {
    ERR_TRACE(kSbs, "NotifyNextFETEvent: facility %d no longer valid", ctx.ulNewtrFdbId);
    return static_cast<qbx_status_t>(-1);
  }
  ncf_fac_t* own = ncf_find_facb(n, f);
  if (!own) {
    ERR_TRACE(kSbs, "NotifyNextFETEvent: no longer member of facility %s", f->fdb_f_name);
    return static_cast<qbx_status_t>(-1);
  }
  if (!(own->fac_tr & ROL_CFG) || !own->fac_newtr_run_timer_id) {
    if (!(own->fac_tr & ROL_CFG)) {
      ERR_TRACE(kSbs, "NotifyNextFETEvent: no longer TR in facility %s", f->fdb_f_name);
    } else {
      ERR_TRACE(kSbs, "NotifyNextFETEvent: timer cancelled");
    }
    own->fac_newtr_run_timer_id = 0;
    return static_cast<qbx_status_t>(-1);
  }
  ERR_TRACE(kSbs, "NotifyNextFETEvent: facility: %s", f->fdb_f_name);
  own->fac_newtr_run_timer_id = 0;
  std::vector<ncf_fac_t*> blocks;
  for (ncf_fac_t* fac = f->fdb_nlink; fac; fac = fac->fac_nlink) blocks.push_back(fac);
  ncf_fac_t* fe = nullptr;
  const knl_net_full_id_t* preferred = nullptr;
  for (uint32_t i = f->fdb_newtr_srchcntxt; i < blocks.size(); ++i) {
    ncf_fac_t* fac = blocks[i];
    f->fdb_newtr_srchcntxt = i + 1;
    if (!fac->fac_rfn || !(fac->fac_fe & ROL_CUR) || fac == own) continue;
    preferred = ncfrtr__FEPreferredTR(f, fac, own);
    if (preferred) {
      fe = fac;
      ++fac->fac_ndb->ndb_cn_ncf_queries_sent;
      break;
    }
    ERR_TRACE(kSbs, "_add_quorate_router: %s not interested", fac->fac_ndb->ndb_name.c_str());
    f->fdb_cn_rfb_trs_msgopt += f->fdb_newtr_count;
  }
  if (!fe) {
    while (!own->fac_newtr.empty()) ncf_delete_newtr(own->fac_newtr.front());
    f->fdb_newtr_count = 0;
    return QBX_STS_OK;
  }
  uint8_t msg[NCF_GENERIC_MSG_LEN];
  PutIdMessage(NCF_K_TR_QTR, *preferred, msg);
  if (NCF_FESHEDQXT && !Send(f, {fe->fac_ndb}, msg, sizeof msg, NCF_FESHEDQXT)) KNL_DIE("NotifyNextFETEvent: message not queued");
  ++f->fdb_cn_rfb_trs_fe_msgs;
  ++f->fdb_cn_rfb_trs_fe_qry;
  uint32_t delay = f->fdb_cn_quo_tr_trs_qrt / 2;
  StartPacing(f, own, delay ? delay : 1);
  return QBX_STS_OK;
}

const knl_net_full_id_t* ncfrtr__FEPreferredTR(ncf_fdb_t* f, ncf_fac_t* fe, ncf_fac_t* self) {
  if (fe->fac_fecfg.empty()) return self->fac_newtr.empty() ? nullptr : &self->fac_newtr.front()->newtr_id;
  for (const knl_net_full_id_t& id : fe->fac_fecfg) {
    if (SameId(id, *self->fac_ndb->ndb_idp)) return nullptr;
    for (const ncf_newtr_t* n : self->fac_newtr)
      if (SameId(id, n->newtr_id)) return &n->newtr_id;
  }
  ERR_TRACE(kSbs, "_FEPreferredTR() ?? local node not TR of FE %s in fac %s", fe->fac_ndb->ndb_name.c_str(),
            f->fdb_f_name);
  return nullptr;
}

qbx_status_t ncf_add_quorate_router(ncf_fdb_t* f, const knl_net_full_id_t* adr) {
  ++f->fdb_cn_rfb_trs_qryin;
  ERR_TRACE(kSbs, "add_quorate_router: facility: %s", f->fdb_f_name);
  ncf_fac_t* own = NCF_NDB_SELF ? ncf_find_facb(NCF_NDB_SELF, f) : nullptr;
  if (ncf_my_own_node_adr(adr) || !own) return QBX_STS_OK;
  bool known = false;
  for (const ncf_newtr_t* n : own->fac_newtr) known = known || SameId(n->newtr_id, *adr);
  if (!known) {
    ncf_add_newtr(own, adr);
    ++f->fdb_newtr_count;
    if (f->fdb_cn_rfb_trs_maxdepth < f->fdb_newtr_count) f->fdb_cn_rfb_trs_maxdepth = f->fdb_newtr_count;
  }
  f->fdb_newtr_srchcntxt = 0;
  if (!own->fac_newtr_run_timer_id) StartPacing(f, own, 1);
  return QBX_STS_OK;
}

// Announces the new router `n` to the facility's other quorate routers
// (subtype 26 with its node id).
static qbx_status_t ncf__BroadcastNewTr(ncf_ndb_t* n, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "__BroadcastNewTr, facility %s, link %s", f->fdb_f_name, n->ndb_name.c_str());
  ++f->fdb_cn_rfb_be_qevents;
  std::vector<ncf_ndb_t*> trs;
  for (ncf_ndb_t* t : QuorateList(f, NCF_LD_ARB))
    if (t != n) trs.push_back(t);
  if (trs.empty()) {
    ++f->fdb_cn_rfb_be_notr;
    return QBX_STS_OK;
  }
  uint8_t msg[NCF_GENERIC_MSG_LEN];
  PutIdMessage(NCF_K_NEW_QTR, *n->ndb_idp, msg);
  if (Send(f, trs, msg, 2 + ncf_wire::kIdLen, NCF_NEWTRINBE))
    ++f->fdb_cn_rfb_be_tr_qry;
  else
    ++f->fdb_cn_rfb_be_tr_qryfail;
  return QBX_STS_OK;
}

qbx_status_t ncffac_NewTRMsg(ncf_ndb_t* p_ndb, ncf_fdb_t* p_fdb) {
  // A router asks this backend to announce it.
  ++p_fdb->fdb_cn_rfb_be_qryin;
  ncf_fac_t* fac = ncf_find_facb(p_ndb, p_fdb);
  if (fac && (fac->fac_tr & ROL_QUORUM))
    ncf__BroadcastNewTr(p_ndb, p_fdb);
  else
    ERR_TRACE(kSbs, "_NewTrEvent - TR link no longer quorate %s", p_ndb->ndb_name.c_str());
  return QBX_STS_OK;
}

qbx_status_t ncf_hdl_newtr_message(const uint8_t* m, uint32_t len, ncf_ndb_t* n, ncf_fdb_t* f) {
  if (!f || !n || len < 2) return NCF_W_BADPARAM;
  if (m[1] == NCF_K_NEW_TR_REQ) return ncffac_NewTRMsg(n, f);
  if (m[1] != NCF_K_NEW_QTR || len < 2 + ncf_wire::kIdLen) return NCF_W_BADPARAM;
  knl_net_full_id_t id = ncf_wire::GetId(m + 2);
  ncf_add_quorate_router(f, &id);
  return QBX_STS_OK;
}

void ncf_newtr_startup(void) {
  for (qrm_qcr_t** ctx : {&NCF_FESHEDQXT, &NCF_NEWTRINTR, &NCF_NEWTRINBE}) ncf_query_context(ctx);
  evt_listen(kSbs, NCF_EVT_NEW_TR, ncfrtr_NewTREvent);
  evt_listen(kSbs, NCF_EVT_NEXT_FE, ncrrtr_NotifyNextFETEvent);
}

}  // extern "C"
