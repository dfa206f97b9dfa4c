// Configuration events: raising link, facility and role-loss events, node
// configuration, the operations of the command interface, the event
// counters with their operator-log messages, and the read-only queries.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_sys.h"
#include "router/lib/kernel/utl.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/ncf_msgs.h"

namespace {

constexpr int kSbs = env_sbs_ncf;

void RaiseLoss(ncf_ndb_t* n, ncf_fdb_t* f, ncf_fac_t* fac, uint32_t gain_bit, uint32_t event) {
  if (!(fac->fac_event_bits & gain_bit)) return;
  fac->fac_event_bits &= ~gain_bit;
  ncf_report_facility(event, n, f);
}

}  // namespace

extern "C" {

void ncf_report_facility(uint32_t event, ncf_ndb_t* ndb, ncf_fdb_t* fdb) {
  ncf_cbd_t cbd = {ndb, fdb};
  evt_gen(kSbs, static_cast<int32_t>(event), &cbd, sizeof cbd);
}

void ncf_report_modification(uint32_t event, ncf_ndb_t* ndb, ncf_fdb_t* fdb) { ncf_report_facility(event, ndb, fdb); }

qbx_status_t ncf_set_linkwatch_timers(const ncf_stm_t*) { return NCF_S_NORMAL; }

qbx_status_t ncf_set_inactivity_timer(uint32_t, uint32_t) { return NCF_S_NORMAL; }

void ncf_report_gain(ncf_ndb_t* ndb) { ncf_report_facility(ncf_ev_link_gain, ndb, nullptr); }

void ncf_report_loss(ncf_ndb_t* n) {
  for (ncf_fac_t* fac : std::vector<ncf_fac_t*>(n->facs)) {
    if (!fac->fac_rfn) continue;
    ncf_fdb_t* f = fac->fac_ifn;
    if (f->fdb_attr & FDB_AT_IS_RTR) {
      if (fac->fac_fe & ROL_CUR) {
        fac->fac_fe &= ~ROL_CUR;
        RaiseLoss(n, f, fac, EV_RTR_FE_GAIN, ncf_ev_rtr_fe_loss);
      }
      if (fac->fac_be & ROL_CFG) RaiseLoss(n, f, fac, EV_RTR_BE_GAIN, ncf_ev_rtr_be_loss);
    }
    if ((f->fdb_attr & FDB_AT_IS_BE) && (fac->fac_tr & ROL_CFG))
      RaiseLoss(n, f, fac, EV_BE_RTR_GAIN, ncf_ev_be_rtr_loss);
    if ((f->fdb_attr & FDB_AT_IS_FE) && (fac->fac_tr & ROL_CUR))
      RaiseLoss(n, f, fac, EV_FE_RTR_GAIN, ncf_ev_fe_rtr_loss);
    fac->fac_rfn = 0;
    fac->fac_attr = 0;
    fac->fac_reasons = 0;
  }
  if (n != NCF_NDB_SELF) ncf_report_facility(ncf_ev_link_loss, n, nullptr);
}

void ncf_report_fac_gain(ncf_fdb_t* fdb) { ncf_report_facility(ncf_ev_fac_gain, NCF_NDB_SELF, fdb); }

void ncf_report_fac_del(ncf_fdb_t* fdb) { ncf_report_facility(ncf_ev_fac_del, NCF_NDB_SELF, fdb); }

void ncf_report_link_clear(ncf_ndb_t* ndb) { ncf_report_facility(ncf_ev_link_clear, ndb, nullptr); }

void ncf_config_node(ncf_ndb_t* n, ncf_fdb_t* fdb) {
  if (n->ndb_status & NDB_CONFIGURED) {
    ++n->ndb_faccnt;
    return;
  }
  n->ndb_status |= NDB_CONFIGURED;
  n->ndb_attr &= ~NDB_AT_CLOSED;
  n->ndb_faccnt = 1;
  qrm_node_init(n);
  ncf_report_facility(ncf_ev_link_config, n, fdb);
  if (n == NCF_NDB_SELF) {
    n->ndb_adjacency = ncf_adj_self;
    ncf_connect_self(n, fdb);
  }
}

void ncf_report_link_config(ncf_fdb_t* fdb) {
  for (ncf_fac_t* fac : std::vector<ncf_fac_t*>(fdb->members)) ncf_config_node(fac->fac_ndb, fdb);
}

void ncf_unconfig_node(ncf_ndb_t* n) {
  // A node that no facility counts and that is not configured has been
  // unconfigured already (a forgotten node whose block is still waiting to
  // go is reached again by its facility's walks): nothing is left to undo.
  if (!n->ndb_faccnt && !(n->ndb_status & NDB_CONFIGURED)) return;
  if (n->ndb_faccnt) --n->ndb_faccnt;
  if (n->ndb_faccnt) return;
  qrm_hdl_nodeunconfig(n);
  ncf_report_facility(ncf_ev_link_unconfig, n, nullptr);
  // Nothing waits for the close of the link.
  if (n->ndb_status & NDB_KHNDL) knl_net_close_link(n->ndb_knlhdl, NCF_EVT_LINK_CLOSED, kSbs, nullptr);
  n->ndb_knlhdl = {};
  // Buffers still being written go with the link's transport state.
  nio_break_link(n);
  n->ndb_attr |= NDB_AT_CLOSED;
  n->ndb_status = 0;
}

void ncf_report_link_uncnfg(ncf_fdb_t* fdb) {
  for (ncf_fac_t* fac : std::vector<ncf_fac_t*>(fdb->members)) {
    if (!fac->fac_ndb) KNL_DIE("ncf_report_link_uncnfg(): linkage error");
    ncf_unconfig_node(fac->fac_ndb);
  }
}

void ncf_cfg_dispatch(ncf_ndb_t* ndb, ncf_fdb_t* fdb, ncf_msg_t* msg) {
  const uint8_t kind = msg->ncf_msg_hdr.hdr_subtyp;
  // A facility's operations need its entry, a role's also the node's.
  const bool of_facility = kind == 2 || kind == 3 || (kind >= 16 && kind <= 21);
  if (of_facility && !fdb)
    KNL_DIE(("ncf_cfg_dispatch(): operation " + std::to_string(kind) + " without a facility entry").c_str());
  if (kind >= 16 && kind <= 21 && !ndb)
    KNL_DIE(("ncf_cfg_dispatch(): operation " + std::to_string(kind) + " without a node entry").c_str());
  uint32_t id = fdb ? fdb->fdb_id : 0;
  switch (kind) {
    case 2:
      std::memcpy(msg->payload, &id, 4);
      ncf_fac_add(msg, fdb);
      break;
    case 16:
    case 17:
    case 18: {
      std::memcpy(msg->payload, &id, 4);
      std::memcpy(msg->payload + 4, &ndb->ndb_id, 4);
      if (msg->ncf_msg_hdr.hdr_subtyp == 16) ncf_add_fe(ndb, fdb);
      if (msg->ncf_msg_hdr.hdr_subtyp == 17) ncf_add_tr(ndb, fdb);
      if (msg->ncf_msg_hdr.hdr_subtyp == 18) ncf_add_be(ndb, fdb);
      break;
    }
    case 3:
      std::memcpy(msg->payload, &id, 4);
      ncf_fac_del(fdb);
      break;
    case 19:
    case 20:
    case 21:
      std::memcpy(msg->payload, &id, 4);
      std::memcpy(msg->payload + 4, &ndb->ndb_id, 4);
      if (msg->ncf_msg_hdr.hdr_subtyp == 19) ncf_delete_fe(ndb, fdb);
      if (msg->ncf_msg_hdr.hdr_subtyp == 20) ncf_delete_tr(ndb, fdb);
      if (msg->ncf_msg_hdr.hdr_subtyp == 21) ncf_delete_be(ndb, fdb);
      break;
    case 22: {
      ncf_stm_t stm;
      std::memcpy(&stm, msg->payload, sizeof stm);
      (void)ncf_set_linkwatch_timers(&stm);
      break;
    }
    case 1:
    case 23:
    case 24:
    case 29:
      break;
    default:
      if (msg->ncf_msg_hdr.hdr_subtyp >= 4 && msg->ncf_msg_hdr.hdr_subtyp <= 15) break;
      KNL_DIE("ncf_cfg_dispatch(): broken switch");
  }
}

}  // extern "C"

namespace {

struct RoleMasks {
  uint32_t incl[3] = {0, 0, 0};  // frontend, router, backend role sets
  uint32_t excl[3] = {0, 0, 0};
  uint32_t events = 0;
};

enum { FE = 0, TR = 1, BE = 2 };

RoleMasks GenRoleMask(const ncf_fdb_t* f, int subset, uint32_t sel) {
  RoleMasks m;
  if (f->fdb_attr & FDB_AT_IS_FE) {
    if (sel & NCF_LD_ARF) {
      if (subset == NCF_SUBSET_REACHABLE) {
        m.incl[TR] |= ROL_CUR;
        m.excl[TR] |= ROL_MRKDEL;
        m.events |= EV_FE_RTR_GAIN;
      } else {
        m.incl[TR] |= ROL_CFG;
      }
    }
    if (sel & NCF_LD_CRTR) {
      m.incl[TR] |= ROL_CUR;
      m.excl[TR] |= ROL_MRKDEL;
      m.events |= EV_FE_RTR_GAIN;
    }
  }
  if (f->fdb_attr & FDB_AT_IS_RTR) {
    if (sel & NCF_LD_AFR) {
      if (subset == NCF_SUBSET_REACHABLE) {
        m.incl[FE] |= ROL_CUR;
        m.excl[FE] |= ROL_MRKDEL;
        m.events |= EV_RTR_FE_GAIN;
      } else {
        m.incl[FE] |= ROL_CFG;
      }
    }
    if (sel & NCF_LD_ABR) {
      m.incl[BE] |= subset == NCF_SUBSET_QUORATE ? ROL_QUORUM : ROL_CFG;
      m.excl[BE] |= ROL_MRKDEL;
      m.events |= EV_RTR_BE_GAIN;
    }
    if (sel & NCF_LD_FQM) m.incl[BE] |= ROL_QMASTER;
  }
  if (f->fdb_attr & FDB_AT_IS_BE) {
    if (sel & NCF_LD_ARB) {
      m.incl[TR] |= subset == NCF_SUBSET_QUORATE ? ROL_QUORUM : ROL_CFG;
      m.excl[TR] |= ROL_MRKDEL;
      m.events |= EV_BE_RTR_GAIN;
    }
    if (sel & NCF_LD_FQM) m.incl[TR] |= ROL_QMASTER;
  }
  return m;
}

// Calls `take` with every selected node; a negative status ends the walk.
template <class Fn>
qbx_status_t ScanAddressList(ncf_fdb_t* f, int subset, uint32_t sel, Fn take) {
  RoleMasks m = GenRoleMask(f, subset, sel);
  for (ncf_fac_t* fac : f->members) {
    bool pick;
    if (fac->fac_ndb == NCF_NDB_SELF && (sel & NCF_LD_SELF)) {
      pick = true;
    } else {
      const uint32_t roles[3] = {fac->fac_fe & 0xFFu, fac->fac_tr & 0xFFu, fac->fac_be & 0xFFu};
      bool in = false, out = false;
      for (int r = 0; r < 3; ++r) {
        in = in || (roles[r] & m.incl[r]);
        out = out || (roles[r] & m.excl[r]);
      }
      pick = in && !out && (subset != NCF_SUBSET_REACHABLE || (fac->fac_event_bits & m.events));
    }
    if (!pick) continue;
    qbx_status_t sts = take(fac->fac_ndb);
    if (QBX_STATUS_FAILED(sts)) return sts;
  }
  return QBX_STS_OK;
}

}  // namespace

extern "C" {

qbx_status_t ncf_get_address_list(ncf_fdb_t* f, int subset, uint32_t sel, ncf_ndb_t** list, uint32_t size) {
  ncf_gal_cntx_t ctx = {list, 0, size};
  qbx_status_t sts = ScanAddressList(f, subset, sel, [&ctx](ncf_ndb_t* n) -> qbx_status_t {
    if (ctx.gal_cur_list_size + 1 >= ctx.gal_max_list_size) {
      if (ctx.gal_max_list_size) ctx.gal_ndb_list[ctx.gal_cur_list_size] = nullptr;
      return NCF_W_LISTOOSML;
    }
    ctx.gal_ndb_list[ctx.gal_cur_list_size++] = n;
    return QBX_STS_OK;
  });
  if (sts == NCF_W_LISTOOSML) return sts;
  ctx.gal_ndb_list[ctx.gal_cur_list_size] = nullptr;
  return ctx.gal_cur_list_size ? NCF_S_NORMAL : NCF_W_EMPTYLIST;
}

qbx_status_t ncf_get_address_list_size(ncf_fdb_t* f, int subset, uint32_t sel, uint32_t* count) {
  *count = 0;
  ScanAddressList(f, subset, sel, [&](ncf_ndb_t*) -> qbx_status_t {
    ++*count;
    return QBX_STS_OK;
  });
  return *count ? NCF_S_NORMAL : NCF_W_EMPTYLIST;
}

qbx_status_t ncf_get_address_list_sorted(ncf_fdb_t* f, int subset, uint32_t sel, ncf_ndb_t** list, uint32_t size) {
  qbx_status_t sts = ncf_get_address_list(f, subset, sel, list, size);
  if (sts != NCF_S_NORMAL) return sts;
  uint32_t n = 0;
  while (list[n]) ++n;
  // Ids that cannot be ordered keep their database order among themselves.
  std::stable_sort(list, list + n, [](ncf_ndb_t* a, ncf_ndb_t* b) {
    int c = knl_net_compare_ids(a->ndb_idp, b->ndb_idp);
    if (c > 2)
      ERR_TRACE(env_sbs_ncf, "ndb_compare: ids of %s and %s not comparable", a->ndb_name.c_str(), b->ndb_name.c_str());
    return c == 1;
  });
  return sts;
}

qbx_status_t ncf_get_next_fac_id(ncf_fdb_t** fdb, uint32_t* context) {
  for (; *context < g_ncf_fdbs.size(); ++*context) {
    ncf_fdb_t* f = g_ncf_fdbs[*context];
    if (f->fdb_status & FDB_ST_STARTED) {
      ++*context;
      *fdb = f;
      return NCF_S_NORMAL;
    }
  }
  *fdb = nullptr;
  return QBX_STS_NOSUCHFAC;
}

qbx_status_t ncf_get_fac_name(char* name, uint32_t* length, ncf_fdb_t* fdb) {
  std::snprintf(name, sizeof fdb->fdb_f_name, "%s", fdb->fdb_f_name);
  *length = static_cast<uint32_t>(std::strlen(name));
  return NCF_S_NORMAL;
}

qbx_status_t ncf_get_node_info(ncf_fdb_t* fdb, knl_net_full_id_t* id, const char** name, uint32_t* roles,
                               uint32_t* credit) {
  if (NCF_NDB_SELF) {
    if (id) *id = *NCF_NDB_SELF->ndb_idp;
    if (name) *name = NCF_NDB_SELF->ndb_name.c_str();
    if (credit) *credit = NCF_NDB_SELF->ndb_credit;
  }
  if (roles && fdb) *roles = fdb->fdb_attr;
  return NCF_S_NORMAL;
}

qbx_status_t ncf_get_node_adr(ncf_ndb_t* ndb, knl_net_full_id_t* id) {
  *id = *ndb->ndb_idp;
  return NCF_S_NORMAL;
}

ncf_ndb_t* ncf_get_any_next_ndb(uint32_t* context) {
  return *context < g_ncf_ndbs.size() ? g_ncf_ndbs[(*context)++] : nullptr;
}

// Role losses without a link loss: each event once, while its gain stands.
namespace {
void LossIfGained(ncf_ndb_t* n, ncf_fdb_t* f, ncf_fac_t* fac, uint32_t gain_bit, uint32_t event) {
  if (!(fac->fac_event_bits & gain_bit)) return;
  fac->fac_event_bits &= ~gain_bit;
  ncf_report_facility(event, n, f);
}
}  // namespace

void ncf_report_fac_trloss(ncf_ndb_t* n, ncf_fdb_t* f, ncf_fac_t* fac) {
  LossIfGained(n, f, fac, EV_FE_RTR_GAIN, ncf_ev_fe_rtr_loss);
}

void ncf_report_fac_feloss(ncf_ndb_t* n, ncf_fdb_t* f, ncf_fac_t* fac) {
  fac->fac_fe &= ~ROL_CUR;
  LossIfGained(n, f, fac, EV_RTR_FE_GAIN, ncf_ev_rtr_fe_loss);
}

void ncf_report_fac_beloss(ncf_ndb_t* n, ncf_fdb_t* f, ncf_fac_t* fac) {
  LossIfGained(n, f, fac, EV_RTR_BE_GAIN, ncf_ev_rtr_be_loss);
}

void ncf_report_fac_trloss_on_be(ncf_ndb_t* n, ncf_fdb_t* f, ncf_fac_t* fac) {
  LossIfGained(n, f, fac, EV_BE_RTR_GAIN, ncf_ev_be_rtr_loss);
}

void ncf_gen_role_loss_evt(ncf_ndb_t* n, ncf_fdb_t* f, ncf_fac_t* fac, uint32_t reasons) {
  const uint32_t held = reasons & fac->fac_reasons;
  if (held & FAC_FETRLNK) ncf_report_fac_trloss(n, f, fac);
  if (held & FAC_TRFELNK) ncf_report_fac_feloss(n, f, fac);
  if (held & FAC_TRBELNK) ncf_report_fac_beloss(n, f, fac);
  if (held & FAC_BETRLNK) ncf_report_fac_trloss_on_be(n, f, fac);
}

int ncf_is_cluster_member(ncf_ndb_t* n) {
  if (!n) return 0;
  if (n == NCF_NDB_SELF) return 1;
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string name = upper(n->ndb_realname.empty() ? n->ndb_name : n->ndb_realname);
  uint32_t ctx = 0;
  char member[256];
  while (knl_get_cluster_node_name(&ctx, member, sizeof member))
    if (upper(member) == name) return 1;
  return 0;
}

qbx_status_t ncf_get_fac_id(const char* name, ncf_fdb_t** fdb) {
  for (ncf_fdb_t* f : g_ncf_fdbs) {
    if ((f->fdb_status & FDB_ST_STARTED) && utl_strcase_cmp(f->fdb_f_name, name)) {
      *fdb = f;
      return NCF_S_NORMAL;
    }
  }
  *fdb = nullptr;
  return QBX_STS_NOSUCHFAC;
}

qbx_status_t ncf_trnslt_remote_fac_id(uint32_t number, ncf_ndb_t* ndb, ncf_fdb_t** fdb) {
  *fdb = nullptr;
  if (ndb == NCF_NDB_SELF) {
    ncf_fdb_t* f = ncf_handle_to_fdb(number);
    if (f && (f->fdb_status & FDB_ST_STARTED)) *fdb = f;
  } else if (ndb) {
    for (ncf_fac_t* fac : ndb->facs)
      if (fac->fac_rfn == number && (fac->fac_ifn->fdb_status & FDB_ST_STARTED)) *fdb = fac->fac_ifn;
  }
  return *fdb ? static_cast<qbx_status_t>(NCF_S_NORMAL) : static_cast<qbx_status_t>(QBX_STS_NOSUCHFAC);
}

qbx_status_t ncf_check_facility_link(ncf_fdb_t* fdb, ncf_ndb_t* ndb, uint32_t* number) {
  if (!number) KNL_DIE("ncf_check_facility_link(): no output");
  *number = 0;
  if (!fdb || !(fdb->fdb_status & FDB_ST_STARTED)) return QBX_STS_NOSUCHFAC;
  ncf_fac_t* fac = ncf_find_facb(ndb, fdb);
  if (!fac) return NCF_E_NOSUCHNOD;
  *number = ndb == NCF_NDB_SELF ? fdb->fdb_id : fac->fac_rfn;
  return NCF_S_NORMAL;
}

qbx_status_t ncf_get_ndbe_ptr(const knl_net_full_id_t* id, ncf_ndb_t** ndb) {
  for (ncf_ndb_t* n : g_ncf_ndbs) {
    if (knl_net_compare_ids(n->ndb_idp, id) == 0) {
      *ndb = n;
      return NCF_S_NORMAL;
    }
  }
  *ndb = nullptr;
  return NCF_E_NOSUCHNOD;
}

qbx_status_t ncf_get_ndbe_ptrEx(const char* name, const knl_net_full_id_t* id, ncf_ndb_t** ndb) {
  if (!ncf_IsTemplateName(name)) return ncf_get_ndbe_ptr(id, ndb);
  for (ncf_ndb_t* n : g_ncf_ndbs) {
    if (n->ndb_name == name) {
      *ndb = n;
      return NCF_S_NORMAL;
    }
  }
  *ndb = nullptr;
  return NCF_E_NOSUCHNOD;
}

ncf_ndb_t* ncf_get_next_ndb(ncf_fdb_t* fdb, ncf_ndb_t* ndb, uint32_t* roles) {
  static size_t at = 0;
  if (!ndb) at = 0;
  if (at >= fdb->members.size()) return nullptr;
  ncf_fac_t* fac = fdb->members[at++];
  *roles =
      ((fac->fac_fe & ROL_CFG) ? 1u : 0u) | ((fac->fac_tr & ROL_CFG) ? 2u : 0u) | ((fac->fac_be & ROL_CFG) ? 4u : 0u);
  return fac->fac_ndb;
}

int ncf_my_own_node_adr(const knl_net_full_id_t* id) {
  if (NCF_NDB_SELF) return knl_net_compare_ids(NCF_NDB_SELF->ndb_idp, id) == 0;
  knl_net_full_id_t mine;
  knl_net_get_my_full_id(&mine);
  return knl_net_compare_ids(&mine, id) == 0;
}

int ncf_marshal_action(ncf_ndb_t* ndb, int direction, void* operation) {
  auto* op = static_cast<ddc_marshal_operation_t*>(operation);
  int own = NCF_NDB_SELF ? static_cast<int>(NCF_NDB_SELF->ndb_arch) : ncf_arch_i386;
  int peer = static_cast<int>(ndb->ndb_arch);
  if (direction == 1) return ddc_marshal_action(peer, 1, own, op);
  if (peer == ncf_arch_unknown) return 0;
  return ddc_marshal_action(own, 0, peer, op);
}

qbx_status_t ncf_add_fac_evt_counters(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  if (msglen < static_cast<int32_t>(sizeof(ncf_cbd_t))) return QBX_STS_OK;
  auto* cbd = static_cast<ncf_cbd_t*>(msgptr);
  ncf_ndb_t* n = cbd->p_ndb;
  ncf_fdb_t* f = cbd->p_fdb;
  // A facility being deleted counts nothing of what its deletion causes,
  // except its own stop: that comes only from a deletion.
  if (f && (f->fdb_state & FDB_SA_DELPEND) && evtcod != ncf_ev_fac_loss) return QBX_STS_OK;
  const char* fname = f ? f->fdb_f_name : "";
  const char* nname = n ? n->ndb_name.c_str() : "";
  auto log2 = [&](qbx_status_t sts) { err_write_operator_log(sts, 2, fname, nname, -1); };
  auto log1 = [&](qbx_status_t sts) { err_write_operator_log(sts, 1, fname, -1); };
  switch (evtcod) {
    case ncf_ev_link_loss:
      if (n) ++n->ndb_cn_ncf_link_loss;
      break;
    case ncf_ev_link_gain:
      if (n) ++n->ndb_cn_ncf_link_gain;
      break;
    case ncf_ev_fac_gain:
      ++env_node_counters.ncf_facility_up;
      break;
    case ncf_ev_fac_loss:
      ++env_node_counters.ncf_facility_down;
      log2(QBX_STS_FACSTOP);
      break;
    default:
      break;
  }
  if (!f) return QBX_STS_OK;
  switch (evtcod) {
    case ncf_ev_rtr_fe_loss:
      ++f->fdb_cn_ncf_tr_fe_loss;
      log2(QBX_STS_FACLOSTFE);
      break;
    case ncf_ev_rtr_be_loss:
      ++f->fdb_cn_ncf_tr_be_loss;
      log2(QBX_STS_FACLOSTBE);
      break;
    case ncf_ev_rtr_fe_gain:
      ++f->fdb_cn_ncf_tr_fe_gain;
      log2(QBX_STS_FACSTARTFE);
      break;
    case ncf_ev_rtr_be_gain:
      ++f->fdb_cn_ncf_tr_be_gain;
      log2(QBX_STS_FACSTARTBE);
      break;
    case ncf_ev_rtr_fqm_loss:
      ++f->fdb_cn_ncf_tr_fqm_loss;
      break;
    case ncf_ev_fe_rtr_loss:
      ++f->fdb_cn_ncf_fe_tr_loss;
      log1(QBX_STS_CURRTRLOSS);
      break;
    case 14:
      ++f->fdb_cn_ncf_fe_tr_nocur;
      log1(QBX_STS_NOCURRTR);
      break;
    case ncf_ev_fe_rtr_gain:
      ++f->fdb_cn_ncf_fe_tr_gain;
      err_write_operator_log(QBX_STS_CURRTR, 2, nname, fname, -1);
      break;
    case ncf_ev_be_rtr_loss:
      ++f->fdb_cn_ncf_be_tr_loss;
      log2(QBX_STS_FACLOSTTR);
      break;
    case ncf_ev_be_rtr_gain:
      ++f->fdb_cn_ncf_be_tr_gain;
      log2(QBX_STS_FACSTARTTR);
      break;
    case 19:
      ++f->fdb_cn_ncf_fqm_tr_loss;
      break;
    case 25:
      log1(QBX_STS_TRINQUO);
      break;
    case 26:
      log1(QBX_STS_TRNOQUO);
      break;
    case 27:
      log1(QBX_STS_BEINQUO);
      break;
    case 28:
      log1(QBX_STS_BENOQUO);
      break;
    case ncf_ev_fe_added:
      log2(QBX_STS_FACEXTNFE);
      break;
    case ncf_ev_tr_added:
      log2(QBX_STS_FACEXTNTR);
      break;
    case ncf_ev_be_added:
      log2(QBX_STS_FACEXTNBE);
      break;
    case 32:
      log2(QBX_STS_FACTRMFE);
      break;
    case 33:
      log2(QBX_STS_FACTRMTR);
      break;
    case 34:
      log2(QBX_STS_FACTRMBE);
      break;
    default:
      break;
  }
  return QBX_STS_OK;
}

}  // extern "C"
