// The router's side of the routing core (key ranges, the choice of the
// primary and secondary backend, declare statuses, the destination of a
// transaction), the declarations of the node's applications, the
// frontend's key information, and the events that drive them.
#include <algorithm>
#include <ctime>
#include <cstring>

#include "router/lib/api/api_chan.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/ncf_link_records.h"
#include "router/lib/netcfg/rsc.h"
#include "router/lib/netcfg/rsc_dump.h"
#include "router/lib/netcfg/rsc_engine.h"
#include "router/lib/netcfg/wire_bytes.h"

void rsc_core_startup(void);
// The transaction manager's pool of servers of a key range (absent from
// programs linked without it).
extern "C" __attribute__((weak)) void crm_add_server(ncf_fdb_t* fac, uint32_t kr_id, uint32_t ipchdl,
                                                     uint32_t channel, uint32_t pid, uint32_t flags);
// The server of a channel registered with crm_add_server was told its
// channel is open: from now on the transaction manager gives it work.
extern "C" __attribute__((weak)) void crm_server_opened(uint32_t ipchdl, uint32_t channel);
// The end of a server channel in the transaction manager (its close record:
// process id, IPC handle, channel, 0, facility, 0).
extern "C" __attribute__((weak)) qbx_status_t crm_s_shutdown(int32_t sbs, int32_t evtcod, void* data, int32_t len);
void rsc_forget_fad(ncf_fdb_t* f);
// The broadcast of a router event to the facility's subscribers (absent
// from programs linked without it).
// The journal access manager: the node entry of a journal of that node it
// knows, and the declaration of a journal event handler (both absent from
// programs linked without it).
extern "C" __attribute__((weak)) ncf_ndb_t* jam_get_jnl_ndbptr(ncf_fdb_t* fac, const knl_net_full_id_t* node);
extern "C" __attribute__((weak)) qbx_status_t jam_declare(uint32_t dsp_code, rsc_jam_evt_rtn_t handler,
                                                           void* query_handler, void* response_handler);
// The broadcast manager's event of a facility from a source role to a target
// role (absent from programs linked without the application interface).
__attribute__((weak)) void brm_create_event(ncf_fdb_t* f, int source, int target, uint32_t event_number,
                                            const char* recip_spec, const char* msgfmt, const void* data,
                                            uint32_t len, uint16_t message_type);

namespace {

constexpr int kSbs = env_sbs_rsc;
constexpr uint32_t kDclSent = 1;

knl_net_full_id_t IdOf(ncf_ndb_t* n) {
  knl_net_full_id_t id = {};
  if (n) ncf_get_node_adr(n, &id);
  return id;
}
int CompareIds(const knl_net_full_id_t& a, const knl_net_full_id_t& b) {
  return knl_net_compare_ids(const_cast<knl_net_full_id_t*>(&a), const_cast<knl_net_full_id_t*>(&b));
}
bool IsZero(const knl_net_full_id_t& id) { return knl_net_id_is_zero(&id) != 0; }

std::vector<ncf_ndb_t*> Nodes(ncf_fdb_t* f, int subset, uint32_t selector) {
  std::vector<ncf_ndb_t*> list(1025, nullptr);
  std::vector<ncf_ndb_t*> out;
  if (QBX_STATUS_FAILED(ncf_get_address_list_sorted(f, subset, selector, list.data(), 1024))) return out;
  for (ncf_ndb_t* n : list) {
    if (!n) break;
    out.push_back(n);
  }
  return out;
}

bool Shadow(const rsc_krb_t* k) { return (k->krb_dclflg & RSC_DCL_SHADOW) != 0; }
bool DifferentSites(const rsc_krb_t* k, const rsc_bpsb_t* a, const rsc_bpsb_t* b) {
  return (k->krb_dclflg & RSC_DCL_NO_STANDBY) || memcmp(&a->bpsb_cluid, &b->bpsb_cluid, sizeof a->bpsb_cluid) != 0;
}
bool ActiveOrAbout(uint32_t s) {
  return s == rsc_ps_pri_act || s == rsc_ps_remember || s == rsc_ps_shd_rec_icpl || s == rsc_ps_shd_rec_cpl;
}

constexpr uint32_t kEvtKeyRangeGain = QBX_EVTNUM_KEYRANGEGAIN, kEvtKeyRangeLoss = QBX_EVTNUM_KEYRANGELOSS;

// The key-range gain or loss event of a range, to the facility's
// subscribers, carrying the range's key-range message.
void RaiseKeyRangeEvent(ncf_fdb_t* f, uint32_t evtnum, const rsc_krb_t* k) {
  const rsc_fad_t* d = rsc_get_fad_or_null(f);
  if (!d) return;
  ERR_TRACE(kSbs, "key range %s in facility %s", evtnum == kEvtKeyRangeGain ? "gained" : "lost", rsc_facnam(f));
  const std::vector<uint8_t> m = rsc_generate_key_msg(d->tree.ksd, k->krb_low_bound.data(), k->krb_high_bound.data());
  if (brm_create_event)
    brm_create_event(f, 1, 0, evtnum, nullptr, nullptr, m.data(), static_cast<uint32_t>(m.size()), 5);
}

}  // namespace

// --- Choice of backends ----------------------------------------------------

int bpsb1_later_than_bpsb2(const rsc_bpsb_t* b1, const rsc_bpsb_t* b2) {
  const rsc_krb_t* k = b1->bpsb_krbptr;
  bool lag1 = false, lag2 = false;
  if (Shadow(k) && DifferentSites(k, b1, b2)) {
    lag1 = ActiveOrAbout(b2->bpsb_pst) && b1->bpsb_pst == rsc_ps_shd_rec;
    lag2 = ActiveOrAbout(b1->bpsb_pst) && b2->bpsb_pst == rsc_ps_shd_rec;
    if (lag1)
      ERR_TRACE(kSbs, "    bpsb1_lagging: %s in state %s is lagging %s in state %s", b1->bpsb_ndbptr->ndb_name.c_str(),
                rsc_state_text(b1->bpsb_pst), b2->bpsb_ndbptr->ndb_name.c_str(), rsc_state_text(b2->bpsb_pst));
    if (lag2)
      ERR_TRACE(kSbs, "    bpsb2_lagging: %s in state %s is lagging %s in state %s", b2->bpsb_ndbptr->ndb_name.c_str(),
                rsc_state_text(b2->bpsb_pst), b1->bpsb_ndbptr->ndb_name.c_str(), rsc_state_text(b1->bpsb_pst));
  }
  if (lag1) return 1;
  if (lag2) return 0;
  if (b1->bpsb_seq_nr != b2->bpsb_seq_nr) return b1->bpsb_seq_nr > b2->bpsb_seq_nr;
  return CompareIds(IdOf(b1->bpsb_ndbptr), IdOf(b2->bpsb_ndbptr)) == 2;
}

static bool be_still_exists(ncf_fdb_t* f, const knl_net_full_id_t& id) {
  for (ncf_ndb_t* n : Nodes(f, NCF_SUBSET_CONFIGURED, NCF_LD_ABR))
    if (CompareIds(IdOf(n), id) == 0) return true;
  return false;
}

static bool jnl_visible(ncf_fdb_t* f, const knl_net_full_id_t& id) {
  return jam_get_jnl_ndbptr && jam_get_jnl_ndbptr(f, &id) != nullptr;
}

static bool select_be_to_recover_from_now(rsc_bpsb_t* b, ncf_ndb_t* prev) {
  const knl_net_full_id_t old = b->bpsb_rvy_be;
  if (prev) {
    b->bpsb_rvy_be = IdOf(prev);
    return IsZero(old) || CompareIds(b->bpsb_rvy_be, old) != 0;
  }
  for (ncf_ndb_t* n : Nodes(b->bpsb_krbptr->krb_fdbptr, NCF_SUBSET_CONFIGURED, NCF_LD_ABR)) {
    b->bpsb_rvy_be = IdOf(n);
    if (IsZero(old) || CompareIds(b->bpsb_rvy_be, old) == 2) return true;
  }
  return false;
}

void rsc_send_bpsb_dclsts(rsc_bpsb_t* b) {
  rsc_send_dclsts(b->bpsb_krbptr->krb_fdbptr, b->bpsb_ndbptr, b->bpsb_krid,
                     b->bpsb_pst == rsc_ps_standby ? QBX_STS_SRVDCLSBY : QBX_STS_OK, b->bpsb_pst, &b->bpsb_rvy_be,
                     static_cast<int32_t>(b->bpsb_seq_nr));
}

static void update_active_bpsb_state(rsc_bpsb_t* b, ncf_ndb_t* prev) {
  rsc_krb_t* k = b->bpsb_krbptr;
  ncf_fdb_t* f = k->krb_fdbptr;
  const uint32_t entry = b->bpsb_pst;
  uint32_t s = entry;
  ERR_TRACE(kSbs, "Updating active bpsb state for be %s, krid %d, old state %s", b->bpsb_ndbptr->ndb_name.c_str(),
            b->bpsb_krid, rsc_state_text(s));
  // A failed recovery tries the next node once its node has gone, again
  // once its node's journal is visible, and otherwise waits.
  if (s == rsc_ps_lcl_rec_fail) {
    if (!be_still_exists(f, b->bpsb_rvy_be))
      s = rsc_ps_lcl_rec_icpl;
    else if (jnl_visible(f, b->bpsb_rvy_be))
      s = rsc_ps_lcl_rec;
  }
  if (s == rsc_ps_wt_tr_ok || s == rsc_ps_standby || s == rsc_ps_lcl_rec_icpl)
    s = select_be_to_recover_from_now(b, prev) ? rsc_ps_lcl_rec : rsc_ps_lcl_rec_cpl;
  if (s == rsc_ps_lcl_rec_cpl) {
    if (Shadow(k)) {
      s = rsc_ps_shd_rec_icpl;
      b->bpsb_rvy_be = {};
    } else {
      s = rsc_ps_active;
    }
  }
  if (s == rsc_ps_shd_rec_fail) {
    if (!be_still_exists(f, b->bpsb_rvy_be))
      s = rsc_ps_shd_rec_icpl;
    else if (jnl_visible(f, b->bpsb_rvy_be))
      s = rsc_ps_shd_rec;
  }
  if (s == rsc_ps_shd_rec_icpl) s = select_be_to_recover_from_now(b, k->krb_prv_sec_ndbptr) ? rsc_ps_shd_rec : rsc_ps_shd_rec_cpl;
  if (s == rsc_ps_shd_rec_cpl) s = b == k->krb_pri_act_bpsbptr ? rsc_ps_pri_act : rsc_ps_catchup;
  rsc_bpsb_t* sec = k->krb_sec_act_bpsbptr;
  if (s == rsc_ps_pri_act || s == rsc_ps_remember || s == rsc_ps_sec_act) {
    if (!sec) {
      s = rsc_ps_remember;
    } else if (b == k->krb_pri_act_bpsbptr) {
      if (sec->bpsb_pst == rsc_ps_remember) {
        b->bpsb_rvy_be = IdOf(sec->bpsb_ndbptr);
        s = rsc_ps_shd_rec;
        sec->bpsb_pst = rsc_ps_shd_rec_cpl;
      } else if (sec->bpsb_pst == rsc_ps_catchup || sec->bpsb_pst == rsc_ps_sec_act) {
        if (s == rsc_ps_remember && sec->bpsb_pst == rsc_ps_sec_act) sec->bpsb_pst = rsc_ps_shd_rec_cpl;
        s = rsc_ps_pri_act;
      } else {
        s = rsc_ps_remember;
      }
    } else if (s != rsc_ps_sec_act) {
      s = rsc_ps_catchup;
    }
  }
  if (s == rsc_ps_catchup && k->krb_pri_act_bpsbptr) b->bpsb_rvy_be = IdOf(k->krb_pri_act_bpsbptr->bpsb_ndbptr);
  b->bpsb_pst = s;
  ERR_TRACE(kSbs, "Updating active bpsb state for be %s, krid %d, new state %s", b->bpsb_ndbptr->ndb_name.c_str(),
            b->bpsb_krid, rsc_state_text(s));
  if (s != entry || s == rsc_ps_active || s == rsc_ps_pri_act || s == rsc_ps_remember || s == rsc_ps_sec_act) {
    rsc_bpsb_t* pri = k->krb_pri_act_bpsbptr;
    if (s == rsc_ps_catchup && pri && pri != b && pri->bpsb_pst == rsc_ps_remember) {
      pri->bpsb_pst = rsc_ps_pri_act;
      rsc_send_bpsb_dclsts(pri);
    }
    rsc_send_bpsb_dclsts(b);
  }
}

void rsc_set_krb_from_bpsbs(rsc_krb_t* k) {
  ncf_fdb_t* f = k->krb_fdbptr;
  k->krb_pri_act_bpsbptr = k->krb_sec_act_bpsbptr = nullptr;
  for (auto& b : k->bpsbs)
    if (!k->krb_pri_act_bpsbptr || bpsb1_later_than_bpsb2(k->krb_pri_act_bpsbptr, b.get()))
      k->krb_pri_act_bpsbptr = b.get();
  rsc_bpsb_t* pri = k->krb_pri_act_bpsbptr;
  if (!pri) return;
  if (Shadow(k))
    for (auto& b : k->bpsbs)
      if (b.get() != pri && DifferentSites(k, pri, b.get()) &&
          (!k->krb_sec_act_bpsbptr || bpsb1_later_than_bpsb2(k->krb_sec_act_bpsbptr, b.get())))
        k->krb_sec_act_bpsbptr = b.get();
  rsc_bpsb_t* sec = k->krb_sec_act_bpsbptr;
  for (auto& b : k->bpsbs) {
    if (b.get() == pri || b.get() == sec || b->bpsb_pst == rsc_ps_standby) continue;
    b->bpsb_pst = rsc_ps_standby;
    rsc_send_bpsb_dclsts(b.get());
  }
  update_active_bpsb_state(pri, k->krb_prv_pri_ndbptr);
  if (sec)
    update_active_bpsb_state(sec, k->krb_prv_sec_ndbptr);
  else {
    k->krb_prv_sec_ndbptr = nullptr;
    ERR_TRACE(kSbs, "    set_krb_from_bpsbs : KRB_PRV_SEC_NDBPTR set to zero");
  }
  const uint32_t ps = pri->bpsb_pst;
  if (ps == rsc_ps_active || ps == rsc_ps_remember || ps == rsc_ps_pri_act) {
    k->krb_prv_pri_ndbptr = pri->bpsb_ndbptr;
    if (sec && sec->bpsb_pst != rsc_ps_sec_act && sec->bpsb_pst != rsc_ps_catchup) {
      k->krb_sts = 3;
    } else {
      k->krb_sts = 2;
      if (sec) k->krb_prv_sec_ndbptr = sec->bpsb_ndbptr;
    }
    rsc_send_keyinf(f, Nodes(f, NCF_SUBSET_REACHABLE, NCF_LD_AFR));
    if (!(k->krb_flags & 1u)) {
      k->krb_flags |= 1u;
      RaiseKeyRangeEvent(f, kEvtKeyRangeGain, k);
    }
  } else {
    k->krb_sts = 1;
  }
  ERR_TRACE(kSbs, "set_krb_from_bpsbs: new primary in krb is %s.", pri->bpsb_ndbptr->ndb_name.c_str());
  ERR_TRACE(kSbs, "set_krb_from_bpsbs: new secondary in krb is %s.", sec ? sec->bpsb_ndbptr->ndb_name.c_str() : "NULL");
}

void rsc_insert_tree(ncf_fdb_t* f, rsc_fad_t* d, rsc_krb_t* krb) {
  rsc_lib_insert_tree(&d->tree, krb);
  ++f->fdb_cn_rsc_tr_server_classes;
}

// --- Declarations on a router ------------------------------------------------

// A declared key definition against the facility's: the number of
// segments, then segment by segment the type, the offset (only where both
// come from one architecture) and the length.
static qbx_status_t rsc_compare_keysegs(const std::vector<rsc_ksd_t>& declared, const std::vector<rsc_ksd_t>& known,
                                        bool offsets) {
  if (declared.size() != known.size()) return QBX_STS_NRSEGSDIF;
  for (size_t i = 0; i < declared.size(); ++i) {
    const rsc_ksd_t &a = declared[i], &b = known[i];
    if (a.ksd_dtyp != b.ksd_dtyp) return QBX_STS_DATTYPDIF;
    if (offsets && a.ksd_offset != b.ksd_offset) return QBX_STS_KEYOFFDIF;
    if (a.ksd_length != b.ksd_length) return QBX_STS_KEYLENDIF;
  }
  return QBX_STS_OK;
}

qbx_status_t rsc_check_declare(rsc_fad_t* d, const rsc_dclsrv_t& m, ncf_ndb_t* from, rsc_krb_t** found) {
  *found = nullptr;
  if (!d->tree.root) return QBX_STS_OK;
  if (m.access != d->fad_tr_access) return QBX_STS_NOACCESS;
  const bool same_arch = from && static_cast<int32_t>(from->ndb_arch) == d->fad_key_arch;
  const qbx_status_t keys = rsc_compare_keysegs(m.krd.ksd, d->tree.ksd, same_arch);
  if (QBX_STATUS_FAILED(keys)) return keys;
  const int32_t own_arch = NCF_NDB_SELF ? static_cast<int32_t>(NCF_NDB_SELF->ndb_arch) : int32_t{ncf_arch_unknown};
  if (d->fad_key_arch != own_arch && from && static_cast<int32_t>(from->ndb_arch) == own_arch) {
    d->tree.ksd = m.krd.ksd;
    d->fad_key_arch = own_arch;
  }
  rsc_krb_t *below_low = nullptr, *below_high = nullptr;
  rsc_krb_t* lo = rsc_search_krb(&d->tree, m.krd.low.data(), &below_low);
  rsc_krb_t* hi = rsc_search_krb(&d->tree, m.krd.high.data(), &below_high);
  if (lo != hi || (!lo && below_low != below_high)) return QBX_STS_KEYRANOVE;
  if (!lo) return QBX_STS_OK;
  if (lo->krb_low_bound != m.krd.low || lo->krb_high_bound != m.krd.high) return QBX_STS_KEYRANOVE;
  *found = lo;
  if (rsc_find_bpsb(lo, from)) {
    ERR_TRACE(kSbs, "requester's bpsb already created, just return!");
    return QBX_STS_OK;
  }
  if ((m.dclflg ^ lo->krb_dclflg) & RSC_DCL_NO_STANDBY) return QBX_STS_ALLSRVSTA;
  if ((m.dclflg ^ lo->krb_dclflg) & RSC_DCL_SHADOW) return QBX_STS_ALLSRVSHA;
  const bool shadow = (m.dclflg & RSC_DCL_SHADOW) != 0;
  if ((m.dclflg & RSC_DCL_NO_STANDBY) && !shadow && lo->krb_pri_act_bpsbptr &&
      lo->krb_pri_act_bpsbptr->bpsb_ndbptr != from)
    return QBX_STS_NOTSAMNOD;
  if (!shadow || !lo->krb_pri_act_bpsbptr || !lo->krb_sec_act_bpsbptr) return QBX_STS_OK;
  if (m.dclflg & RSC_DCL_NO_STANDBY) return QBX_STS_TOOMANSHA;
  if (memcmp(&m.cluid, &lo->krb_pri_act_bpsbptr->bpsb_cluid, sizeof m.cluid) == 0 ||
      memcmp(&m.cluid, &lo->krb_sec_act_bpsbptr->bpsb_cluid, sizeof m.cluid) == 0)
    return QBX_STS_OK;
  return QBX_STS_TOOMANSHA;
}

void rsc_handle_dclsrv(const rsc_dclsrv_t& m, ncf_ndb_t* from, ncf_fdb_t* f) {
  rsc_fad_t* d = rsc_get_fad(f, "tr");
  if (!(d->fad_flags & RSC_FAD_TR)) return;
  ERR_TRACE(kSbs, "RSC_HANDLE_DCLSRV called, fac %s krid %d from %s, prt_ps %s, seq_nr %d", rsc_facnam(f), m.krid,
            from->ndb_name.c_str(), rsc_state_text(m.pst), m.seq_nr);
  rsc_krb_t* k = nullptr;
  const qbx_status_t sts = rsc_check_declare(d, m, from, &k);
  if (QBX_STATUS_FAILED(sts)) {
    ERR_TRACE(kSbs, "check_declare_parameters failed with sts=%d", sts);
    rsc_send_dclsts(f, from, m.krid, sts, 0, nullptr, 0);
    return;
  }
  rsc_dump_tree("before updating tree", d);
  if (!d->tree.root) {
    ERR_TRACE(kSbs, "First server for %s", rsc_facnam(f));
    d->tree.ksd = m.krd.ksd;
    d->fad_minmsglen = rsc_get_min_msglen(m.krd.ksd);
    d->fad_tr_access = m.access;
    d->fad_key_arch = static_cast<int32_t>(from->ndb_arch);
  }
  if (!k) {
    ERR_TRACE(kSbs, "Creating KRB");
    auto nk = std::make_unique<rsc_krb_t>();
    nk->krb_low_bound = m.krd.low;
    nk->krb_high_bound = m.krd.high;
    nk->krb_fdbptr = f;
    k = nk.get();
    d->krbs.push_back(std::move(nk));
    rsc_insert_tree(f, d, k);
  }
  ERR_TRACE(kSbs, "Updating KRB");
  k->krb_dclflg |= m.dclflg;
  rsc_bpsb_t* b = rsc_find_bpsb(k, from);
  if (!b) {
    ERR_TRACE(kSbs, "Creating a new bpsb");
    auto nb = std::make_unique<rsc_bpsb_t>();
    nb->bpsb_cluid = m.cluid;
    nb->bpsb_ndbptr = from;
    nb->bpsb_krid = m.krid;
    uint32_t seq = static_cast<uint32_t>(m.seq_nr);
    if (seq == 0)
      for (auto& x : k->bpsbs) seq = std::max(seq, x->bpsb_seq_nr);
    nb->bpsb_seq_nr = m.seq_nr ? seq : seq + 1;
    nb->bpsb_krbptr = k;
    b = nb.get();
    k->bpsbs.push_back(std::move(nb));
  }
  b->bpsb_pst = m.pst;
  b->bpsb_rvy_be = m.rvy_be;
  rsc_set_krb_from_bpsbs(k);
  rsc_dump_tree("after updating tree", d);
}

void rsc_delete_tree(ncf_fdb_t* f, ncf_ndb_t* node, uint32_t krid) {
  rsc_fad_t* d = rsc_get_fad_or_null(f);
  if (!d) return;
  ERR_TRACE(kSbs, "RSC_DELETE_TREE called, facility %s", rsc_facnam(f));
  const bool had = d->tree.root != nullptr;
  rsc_dump_tree("before cleaning tree", d);
  // The ranges that stay are counted again as they go back in.
  f->fdb_cn_rsc_tr_server_classes = 0;
  for (rsc_krb_t* k : rsc_tree_detach(&d->tree)) {
    bool keep = true;
    if (node) {
      auto it = std::find_if(k->bpsbs.begin(), k->bpsbs.end(), [&](auto& b) {
        return b->bpsb_ndbptr == node && (krid == 0 || b->bpsb_krid == krid);
      });
      if (it != k->bpsbs.end()) {
        const rsc_tr_prt_evt_data_t e{f, node, krid};
        evt_gen(kSbs, RSC_EVT_TR_PRT, &e, sizeof e);
        ERR_TRACE(kSbs, "deleting bpsb for node %s", node->ndb_name.c_str());
        // Only the loss of the range's primary or secondary makes the
        // routers choose again; a standby goes without a word.
        const bool active = k->krb_pri_act_bpsbptr == it->get() || k->krb_sec_act_bpsbptr == it->get();
        if (k->krb_pri_act_bpsbptr == it->get()) k->krb_pri_act_bpsbptr = nullptr;
        if (k->krb_sec_act_bpsbptr == it->get()) k->krb_sec_act_bpsbptr = nullptr;
        k->bpsbs.erase(it);
        if (k->bpsbs.empty())
          keep = false;
        else if (active)
          rsc_set_krb_from_bpsbs(k);
      }
    } else {
      keep = false;
    }
    if (keep) {
      rsc_insert_tree(f, d, k);
    } else {
      RaiseKeyRangeEvent(f, kEvtKeyRangeLoss, k);
      d->krbs.erase(std::remove_if(d->krbs.begin(), d->krbs.end(), [k](auto& x) { return x.get() == k; }),
                    d->krbs.end());
    }
  }
  rsc_dump_tree("after cleaning tree", d);
  if (had && !d->tree.root) {
    ERR_TRACE(kSbs, "No more servers for facility %s", rsc_facnam(f));
    d->tree.ksd.clear();
    d->fad_minmsglen = 0;
    d->fad_tr_access = 0;
    d->fad_key_arch = ncf_arch_unknown;
    rsc_send_keyinf(f, Nodes(f, NCF_SUBSET_REACHABLE, NCF_LD_AFR));
  }
}

// Backends that wait to retry a failed recovery start it again: those
// whose recovery node is `node`, or every one when `node` is null.
// The backend blocks of the facility whose recovery failed (states 3 and
// 7), those that recover from `node` only when it is given, each moved to
// its retry state (2 or 6).
static std::vector<rsc_bpsb_t*> RetryFailedRecoveries(ncf_fdb_t* f, const knl_net_full_id_t* node) {
  struct Walk {
    const knl_net_full_id_t* node;
    std::vector<rsc_bpsb_t*> found;
  } walk{node, {}};
  rsc_fad_t* d = rsc_get_fad_or_null(f);
  if (!d) return {};
  rsc_traverse_tree(f, [](rsc_node_header_t* n, void* param) {
    auto* w = static_cast<Walk*>(param);
    for (auto& b : rsc_node_krb(n)->bpsbs) {
      if (b->bpsb_pst != rsc_ps_lcl_rec_fail && b->bpsb_pst != rsc_ps_shd_rec_fail) continue;
      if (w->node && CompareIds(b->bpsb_rvy_be, *w->node) != 0) continue;
      b->bpsb_pst = b->bpsb_pst == rsc_ps_lcl_rec_fail ? rsc_ps_lcl_rec : rsc_ps_shd_rec;
      w->found.push_back(b.get());
    }
    return 1;
  }, &walk);
  return walk.found;
}

qbx_status_t rsc_hdl_jam_event(int32_t code, const knl_net_full_id_t* node, ncf_fdb_t* f) {
  const rsc_fad_t* d = f ? rsc_get_fad_or_null(f) : nullptr;
  if (code != 0 || !node || !d || !(d->fad_flags & RSC_FAD_TR)) return QBX_STS_OK;
  ERR_TRACE(kSbs, "RSC_HDL_JAM_EVENT called, facility %s, node %s", rsc_facnam(f), rsc_adr_to_nodnam(node));
  for (rsc_bpsb_t* b : RetryFailedRecoveries(f, node)) {
    ERR_TRACE(kSbs, "be %s krid %x was waiting to recover from node %s", b->bpsb_ndbptr->ndb_name.c_str(), b->bpsb_krid,
              rsc_adr_to_nodnam(node));
    rsc_send_bpsb_dclsts(b);
  }
  return QBX_STS_OK;
}

void retry_wait_jnl_partitions(ncf_fdb_t* f) {
  for (rsc_bpsb_t* b : RetryFailedRecoveries(f, nullptr)) {
    ERR_TRACE(kSbs, "be %s krid %x was waiting to recover: restart after trim", b->bpsb_ndbptr->ndb_name.c_str(),
              b->bpsb_krid);
    rsc_send_bpsb_dclsts(b);
  }
}

qbx_status_t rsc_gettxdst_in(rsc_fad_t* d, const uint8_t* msg, uint32_t len, ncf_ndb_t** pri, uint32_t* pri_krid,
                             ncf_ndb_t** sec, uint32_t* sec_krid, const char* msgfmt) {
  *pri = *sec = nullptr;
  *pri_krid = *sec_krid = 0;
  ncf_fdb_t* f = d->fad_facid;
  ++f->fdb_cn_rsc_gettxdst_calls;
  if (len < d->fad_minmsglen) return QBX_STS_INVTXBUFLEN;
  const int32_t own_arch = NCF_NDB_SELF ? static_cast<int32_t>(NCF_NDB_SELF->ndb_arch) : int32_t{ncf_arch_unknown};
  if (d->fad_key_arch == ncf_arch_unknown) {
    ++f->fdb_cn_rsc_gettxdst_unknown_arch;
    ERR_TRACE(kSbs, "gettxdst called for unknown architecture: key segs %d KSD %p KRBroot %p",
              static_cast<int>(d->tree.ksd.size()), static_cast<void*>(d->tree.ksd.data()),
              static_cast<void*>(d->tree.root));
  } else if (d->fad_key_arch != own_arch) {
    // The key definition's offsets are another architecture's: translated
    // once through the first message that describes its format. A failure
    // leaves them, so the next described message tries again.
    ddc_marshal_operation_t op;
    if (msgfmt && *msgfmt && ddc_marshal_action(own_arch, 0, d->fad_key_arch, &op) && op.mop_flags) {
      const qbx_status_t sts = rsc_translate_key_offsets(&d->tree.ksd, msgfmt, op.mop_flags);
      if (QBX_STATUS_FAILED(sts)) {
        ++f->fdb_cn_rsc_gettxdst_key_failure;
        return sts;
      }
      d->fad_minmsglen = rsc_get_min_msglen(d->tree.ksd);
      if (len < d->fad_minmsglen) return QBX_STS_INVTXBUFLEN;
    }
    d->fad_key_arch = own_arch;
  }
  rsc_krb_t* k = d->tree.root ? rsc_search_krb_offset(&d->tree, msg) : nullptr;
  if (!k || !k->krb_pri_act_bpsbptr) return QBX_STS_NODSTFND;
  *pri = k->krb_pri_act_bpsbptr->bpsb_ndbptr;
  *pri_krid = k->krb_pri_act_bpsbptr->bpsb_krid;
  if (k->krb_sec_act_bpsbptr) {
    *sec = k->krb_sec_act_bpsbptr->bpsb_ndbptr;
    *sec_krid = k->krb_sec_act_bpsbptr->bpsb_krid;
  }
  ++f->fdb_cn_rsc_gettxdst_success;
  ERR_TRACE(kSbs, "gettxdst: Primary NDBE %p, Shadow NDBE %p, State %d", static_cast<void*>(*pri),
            static_cast<void*>(k->krb_sec_act_bpsbptr ? *sec : nullptr), static_cast<int>(k->krb_sts));
  switch (k->krb_sts) {
    case 2: return QBX_STS_OK;
    case 1:
    case 5: return QBX_STS_KRRVYINPRG;
    case 4: return QBX_STS_KRTAKEOVR;
    case 3: return QBX_STS_KRCATCHUP;
    default: return QBX_STS_NODSTFND;
  }
}

qbx_status_t rsc_gettxdst(ncf_fdb_t* f, const uint8_t* msg, uint32_t len, ncf_ndb_t** pri, uint32_t* pri_krid,
                          ncf_ndb_t** sec, uint32_t* sec_krid, const char* msgfmt) {
  return rsc_gettxdst_in(rsc_get_fad(f, "tr"), msg, len, pri, pri_krid, sec, sec_krid, msgfmt);
}

// --- Declare statuses on a backend -------------------------------------------

static void rsc_deallocate_dpb(rsc_fad_t* d, rsc_dpb_t* dp);

// A server declaration confirmed: its application hears that its channel is
// open, and the transaction manager takes the server into its pool.
static void ConfirmServer(rsc_dpb_t* dp, ncf_fdb_t* f, qbx_status_t sts) {
  dp->dpb_flags |= kDclSent;
  rsc_return_declare_status(dp->dpb_mhqid, dp->dpb_chan, f, sts, dp, true);
  if (crm_add_server) crm_add_server(f, dp->dpb_krid, dp->dpb_mhqid, dp->dpb_chan, dp->dpb_pid, dp->dpb_dclflg);
  if (crm_server_opened) crm_server_opened(dp->dpb_mhqid, dp->dpb_chan);
}

void rsc_handle_dclsts(const rsc_dclsts_t& m, ncf_ndb_t* from, ncf_fdb_t* f) {
  rsc_fad_t* d = rsc_get_fad(f, "be");
  rsc_ppb_t* p = rsc_get_ppb(d, m.krid);
  if (!p) {
    ERR_TRACE(kSbs, "dcl sts msg for krid %d which no longer exists on BE", m.krid);
    return;
  }
  if (p->ppb_seq_nr == 0) p->ppb_seq_nr = m.seq_nr;
  rsc_counters_call(p, QBX_STATUS_FAILED(m.status) ? rsc_handle_dclsts_error : rsc_handle_dclsts_ok, m.pst, m.seq_nr,
                    from->ndb_name.c_str());
  if (QBX_STATUS_FAILED(m.status)) {
    ERR_TRACE(kSbs, "dcl sts returned error %d for krid %d, closing all channels", m.status, m.krid);
    std::vector<rsc_dpb_t*> gone;
    for (auto& dp : d->dpbs)
      if (dp->ppb == p) gone.push_back(dp.get());
    for (rsc_dpb_t* dp : gone) {
      rsc_return_declare_status(dp->dpb_mhqid, dp->dpb_chan, f, m.status, dp, true);
      if (dp->dpb_flags & kDclSent) {
        // A server already at work ends as if its application had closed
        // the channel: its transactions are recovered.
        ERR_TRACE(kSbs, "declare failed after succeeding!, telling CRM to kill servers for krid %d", m.krid);
        uint32_t close[6] = {dp->dpb_pid, dp->dpb_mhqid, dp->dpb_chan, 0, f->fdb_id, 0};
        if (crm_s_shutdown) crm_s_shutdown(env_sbs_api, API_EVT_APP2ACP_CLOSE_SERVER, close, sizeof close);
      }
      rsc_deallocate_dpb(d, dp);
    }
    return;
  }
  std::vector<rsc_dpb_t*> waiting;
  for (auto& dp : d->dpbs)
    if (dp->ppb == p && !(dp->dpb_flags & kDclSent)) waiting.push_back(dp.get());
  for (rsc_dpb_t* dp : waiting) ConfirmServer(dp, f, m.status);
  rsc_tpsb_t* t = rsc_find_tpsb(p, from);
  if (!t) {
    ERR_TRACE(kSbs, "rsc_send_dclsts: no tpsb for krid %d", m.krid);
    return;
  }
  t->tpsb_pst = m.pst;
  t->tpsb_rvy_be = m.rvy_be;
  rsc_set_ppb_from_tpsbs(p);
}

// --- Key information and event masks ---------------------------------------

static void rsc_complete_req_decl(rsc_fad_t* d, rsc_dpb_t* dp) {
  ncf_fdb_t* f = d->fad_facid;
  qbx_status_t sts = QBX_STS_OK;
  if (d->fe_ksd.empty())
    sts = QBX_STS_NOSRVAVL;
  else if (dp->dpb_req_access != d->fad_fe_access)
    sts = QBX_STS_INVACCESS;
  rsc_return_declare_status(dp->dpb_mhqid, dp->dpb_chan, f, sts, dp, false);
  if (QBX_STATUS_FAILED(sts)) {
    ERR_TRACE(kSbs, "after unsuccesful requester declare");
    rsc_deallocate_dpb(d, dp);
    return;
  }
  dp->dpb_flags |= kDclSent;
  dp->dpb_req_sts = rsc_rs_declared;
  rsc_count_declaration(dp, rsc_cnt_requester_decl);
  ++f->fdb_cn_rsc_requester_chans;
  rsc_send_updmsk(f, 1);
}

void rsc_handle_keyinf(const rsc_keyinf_t& m, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "RSC$HANDLE_KEYINF called, facility %s", rsc_facnam(f));
  rsc_fad_t* d = rsc_get_fad(f, "fe");
  if (!(d->fad_flags & RSC_FAD_FE)) return;
  d->fe_ksd = m.ksd;
  d->fad_fe_access = m.access;
  if (d->fe_ksd.empty()) return;
  std::vector<rsc_dpb_t*> waiting;
  for (auto& dp : d->dpbs)
    if (dp->dpb_req_sts == rsc_rs_wait_keyinf) waiting.push_back(dp.get());
  for (rsc_dpb_t* dp : waiting) rsc_complete_req_decl(d, dp);
}

void rsc_handle_updmsk(const rsc_updmsk_t& m, ncf_ndb_t* from, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "RSC_HANDLE_UPDMSK called");
  rsc_fad_t* d = rsc_get_fad(f, "tr");
  if (!(d->fad_flags & RSC_FAD_TR)) return;
  rsc_dump_ems("before update", d->ems, m.node);
  rsc_ems_t* e = nullptr;
  for (auto& x : d->ems)
    if (x->ems_ndbe == from && x->kind == m.node) e = x.get();
  if (!e) {
    ++(m.node == 1 ? f->fdb_cn_rsc_fe_nodes : f->fdb_cn_rsc_be_nodes);
    e = rsc_allocate_ems(d);
    e->ems_ndbe = from;
    e->kind = m.node;
  }
  memcpy(e->ems_qbx_evtnum, m.qbx_evtnum, 255);
  memcpy(e->ems_user_evtnum, m.user_evtnum, 255);
  e->ems_nr_evtnams = m.nr_evtnams;
  e->ems_evtnamtab = m.evtnamtab;
  rsc_dump_ems("after update", d->ems, m.node);
}

// Removes event-mask blocks; the facility's node counts follow the blocks.
template <typename Pred>
static void DropEmsIf(rsc_fad_t* d, Pred gone) {
  ncf_fdb_t* f = d->fad_facid;
  std::vector<rsc_ems_t*> going;
  for (auto& e : d->ems)
    if (gone(*e)) going.push_back(e.get());
  for (rsc_ems_t* e : going) {
    uint32_t& count = e->kind == 1 ? f->fdb_cn_rsc_fe_nodes : f->fdb_cn_rsc_be_nodes;
    if (count) --count;
    rsc_deallocate_ems(e);
  }
}

// Removes a node's frontend (0) or backend (1) event-mask block.
static void update_ems_list(rsc_fad_t* d, ncf_ndb_t* n, uint32_t be) {
  const uint32_t kind = be ? 2 : 1;
  rsc_dump_ems("before node loss update", d->ems, kind);
  DropEmsIf(d, [&](const rsc_ems_t& e) { return e.ems_ndbe == n && e.kind == kind; });
  rsc_dump_ems("after node loss update", d->ems, kind);
}

// The sender holds the role in the facility that its message belongs to.
static bool FromPartner(ncf_fdb_t* f, ncf_ndb_t* n, uint32_t selector) {
  for (ncf_ndb_t* x : Nodes(f, NCF_SUBSET_CONFIGURED, selector))
    if (x == n) return true;
  return false;
}

qbx_status_t rsc__cnv_from_v2(ncf_ndb_t* p_ndb, const void* p_msg, uint32_t len_in, void* p_msgout, uint32_t* plen_out,
                              void*) {
  // An older peer's message in its older form and byte order, given to the
  // dispatcher in the current form; one that is not of a kind older nodes
  // send, or does not hold together, reaches no handler.
  const auto* m = static_cast<const uint8_t*>(p_msg);
  if (!p_ndb || !m || !p_msgout || !plen_out) return QBX_STS_INVMSGFMT;
  const bool big = (p_ndb->ndb_attr & NDB_AT_BENDIAN) != 0;
  // The whole type word in the peer's byte order, so that a word of no
  // older type is not traced as the type of one of its bytes.
  const uint32_t type = len_in < 4 ? 0u : big ? ncf_wire::GetNet32(m) : ncf_wire::Get32(m);
  ERR_TRACE(kSbs, "rsc__cnv_from_v2: msg typ %u from node %s", type, p_ndb->ndb_name.c_str());
  std::vector<uint8_t> current;
  uint32_t unmapped = 0;
  qbx_status_t sts = rsc_cnv_from_v2(m, len_in, big, &current, &unmapped);
  if (sts == QBX_STS_OK && current.size() > *plen_out) sts = QBX_STS_INVMSGFMT;
  // Codes without a current one are counted as they are converted, also
  // in a message that is then dropped.
  if (unmapped) ERR_TRACE(kSbs, "rsc__cnv_from_v2: %u segment type(s) unknown, taken as 0", unmapped);
  p_ndb->ndb_cn_link_cnv_v2_to_v3 += unmapped;
  if (sts != QBX_STS_OK) {
    ERR_TRACE(kSbs, "rsc__cnv_from_v2: %s msg from older node %s dropped",
              sts == QBX_STS_FUNCNOTSUP ? "message type not supported," : "malformed", p_ndb->ndb_name.c_str());
    return sts == QBX_STS_FUNCNOTSUP ? sts : QBX_STS_INVMSGFMT;
  }
  memcpy(p_msgout, current.data(), current.size());
  *plen_out = static_cast<uint32_t>(current.size());
  return QBX_STS_OK;
}

qbx_status_t rsc__qrm_dispatcher(qrm_rsp_id_t*, void* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fdb, uintptr_t) {
  // What an older peer sent arrives here converted by rsc__cnv_from_v2, the
  // conversion routine of this dispatch code.
  const auto* m = static_cast<const uint8_t*>(msg);
  uint32_t type = 0;
  if (!ndb || !fdb) return QBX_STS_OK;
  if (QBX_STATUS_FAILED(rsc_msg_type(m, len, &type))) return QBX_STS_OK;
  static const char* const kNames[] = {"null marker",     "QRMMSG_K_UPDMSK", "QRMMSG_K_DCLSRV",
                                       "QRMMSG_K_DCLSTS", "QRMMSG_K_KEYINF", "QRMMSG_K_DELSCL"};
  // Type 0 is named too, though no node sends it; a type past the table
  // has no name and is traced as unsupported below.
  if (type < sizeof kNames / sizeof kNames[0])
    ERR_TRACE(kSbs, "RSCQRM: msg typ %s from node %s for fac %s", kNames[type], ndb->ndb_name.c_str(), rsc_facnam(fdb));
  // Declarations, server class deletions and backend masks come from the
  // facility's backends, frontend masks from its frontends, declare
  // statuses and key information from its routers; anything else is
  // dropped.
  uint32_t role = NCF_LD_ABR;
  if (type == RSC_K_DCLSTS || type == RSC_K_KEYINF) role = NCF_LD_ARF | NCF_LD_ARB;
  if (type == RSC_K_UPDMSK && len >= 12 && m[11] == 1) role = NCF_LD_AFR;
  if (type >= 1 && type <= 5 && !FromPartner(fdb, ndb, role)) {
    ERR_TRACE(kSbs, "RSCQRM: msg typ %u from node %s, not a partner in fac %s, dropped", type, ndb->ndb_name.c_str(),
              rsc_facnam(fdb));
    return QBX_STS_OK;
  }
  // A facility whose routing data went with its loss may still be heard
  // from: a partner's message must not stop the engine.
  if (type >= 1 && type <= 5 && !rsc_get_fad_or_null(fdb)) {
    ERR_TRACE(kSbs, "RSCQRM: msg typ %u from node %s for fac %s, which has no routing data, dropped", type,
              ndb->ndb_name.c_str(), rsc_facnam(fdb));
    return QBX_STS_OK;
  }
  qbx_status_t sts = QBX_STS_OK;
  switch (type) {
    case RSC_K_UPDMSK: {
      rsc_updmsk_t u;
      if ((sts = rsc_get_updmsk(m, len, &u)) == QBX_STS_OK) rsc_handle_updmsk(u, ndb, fdb);
      break;
    }
    case RSC_K_DCLSRV: {
      rsc_dclsrv_t u;
      if ((sts = rsc_get_dclsrv(m, len, &u)) == QBX_STS_OK) rsc_handle_dclsrv(u, ndb, fdb);
      break;
    }
    case RSC_K_DCLSTS: {
      rsc_dclsts_t u;
      if ((sts = rsc_get_dclsts(m, len, &u)) == QBX_STS_OK) rsc_handle_dclsts(u, ndb, fdb);
      break;
    }
    case RSC_K_KEYINF: {
      rsc_keyinf_t u;
      if ((sts = rsc_get_keyinf(m, len, &u)) == QBX_STS_OK) rsc_handle_keyinf(u, fdb);
      break;
    }
    case RSC_K_DELSCL: {
      uint32_t krid = 0;
      if ((sts = rsc_get_delscl(m, len, &krid)) == QBX_STS_OK) rsc_handle_delscl(krid, ndb, fdb);
      break;
    }
    default:
      ERR_TRACE(kSbs, "RSCQRM: Unsupported msg typ %u from node %s for fac %s", type, ndb->ndb_name.c_str(),
                rsc_facnam(fdb));
      break;
  }
  if (sts != QBX_STS_OK) ERR_TRACE(kSbs, "RSCQRM: malformed msg typ %u from node %s dropped", type, ndb->ndb_name.c_str());
  return QBX_STS_OK;
}

// --- Declarations of the node's applications -----------------------------

void rsc_send_delscl(ncf_fdb_t* f, uint32_t krid) {
  ERR_TRACE(kSbs, "RSC_SEND_DELSCL() called, facility %s, krid %d", rsc_facnam(f), krid);
  std::vector<ncf_ndb_t*> trs = rsc_destination_list(f, NCF_LD_ARB, 512);
  if (!trs.empty()) rsc_send_qrmmsg(trs, rsc_put_delscl(krid), f);
}

void rsc_handle_delscl(uint32_t krid, ncf_ndb_t* sender, ncf_fdb_t* f) {
  ERR_TRACE(kSbs, "RSC_HANDLE_DELSCL() called, facility %s, from %s, krid %X", rsc_facnam(f), sender->ndb_name.c_str(),
            krid);
  rsc_delete_tree(f, sender, krid);
}

static void rsc_deallocate_dpb(rsc_fad_t* d, rsc_dpb_t* dp) {
  rsc_ppb_t* p = dp->ppb;
  ncf_fdb_t* f = d->fad_facid;
  const uint32_t last_pid = dp->dpb_pid;
  // A declared requester leaves the facility's count of them, however it goes.
  if (dp->dpb_req_sts == rsc_rs_declared && f->fdb_cn_rsc_requester_chans) --f->fdb_cn_rsc_requester_chans;
  d->dpbs.erase(std::remove_if(d->dpbs.begin(), d->dpbs.end(), [dp](auto& x) { return x.get() == dp; }),
                d->dpbs.end());
  if (!p) return;
  --p->servers;
  --rsc_counters(p->ppb_krid)->rsc_servers;
  --f->fdb_cn_rsc_server_chans;
  if (p->servers) return;
  char pid[16];
  knl_format_pid(pid, sizeof pid, &last_pid);
  err_write_operator_log(QBX_STS_PRTEND, 2, static_cast<intptr_t>(p->ppb_krid), reinterpret_cast<intptr_t>(pid), -1);
  rsc_deallocate_ppb(d, p);
}

// A partition whose last server went.
void rsc_deallocate_ppb(rsc_fad_t* d, rsc_ppb_t* p) {
  ncf_fdb_t* f = d->fad_facid;
  ERR_TRACE(kSbs, "deallocating PPB for KRID %d", p->ppb_krid);
  const bool no_declaration_left =
      std::none_of(d->dpbs.begin(), d->dpbs.end(), [p](const auto& dp) { return dp->ppb == p; });
  KNL_ASSERT(no_declaration_left);
  --f->fdb_cn_rsc_be_server_classes;
  rsc_counters(p->ppb_krid)->fac_indx = nullptr;
  rsc_counters(p->ppb_krid)->partition_id = 0;
  // The routers forget the partition's server class, a call-out one's too.
  rsc_send_delscl(f, p->ppb_krid);
  rsc_free_krid(p->ppb_krid);
  d->ppbs.erase(std::remove_if(d->ppbs.begin(), d->ppbs.end(), [p](auto& x) { return x.get() == p; }),
                d->ppbs.end());
}

namespace {

// The open message as the routing core reads it (its lengths were checked
// by the interface's decoder).
struct OpenMsg {
  ApiRequest req;
  uint8_t qbx_evtnum[255], user_evtnum[255];
  std::vector<rsc_open_seg_t> segs;
  std::vector<uint8_t> low, high;
};

bool ReadOpen(int32_t evtcod, const void* data, int32_t len, OpenMsg* m) {
  if (len < 0 || !api_decode_request(static_cast<uint32_t>(evtcod), data, static_cast<size_t>(len), &m->req))
    return false;
  const auto* p = static_cast<const uint8_t*>(data);
  memcpy(m->qbx_evtnum, p + offsetof(api_msg_open_t, qbx_evtnum), sizeof m->qbx_evtnum);
  memcpy(m->user_evtnum, p + offsetof(api_msg_open_t, user_evtnum), sizeof m->user_evtnum);
  uint32_t keylen = 0;
  for (uint32_t i = 0; i < m->req.numseg; ++i) {
    rsc_open_seg_t s;
    memcpy(&s, p + API_OPEN_FIXED_LEN + 12 * i, 12);
    keylen += s.ks_length;
    m->segs.push_back(s);
  }
  const uint8_t* b = p + API_OPEN_FIXED_LEN + 12 * m->req.numseg;
  m->low.assign(b, b + keylen);
  m->high.assign(b + keylen, b + 2 * keylen);
  return true;
}

rsc_dpb_t* rsc_allocate_dpb(rsc_fad_t* d, const OpenMsg& m) {
  auto dp = std::make_unique<rsc_dpb_t>();
  dp->fdb = d->fad_facid;
  dp->dpb_mhqid = m.req.hdr.ipchdl;
  dp->dpb_chan = m.req.hdr.channel;
  dp->dpb_pid = m.req.hdr.pid;
  dp->dpb_dclflg = m.req.flags;
  memcpy(dp->dpb_qbx_evtnum, m.qbx_evtnum, 255);
  memcpy(dp->dpb_user_evtnum, m.user_evtnum, 255);
  dp->dpb_evtnam = m.req.chanam;
  dp->dpb_req_access = rsc_hash_access_str(m.req.access.data(), m.req.access.size());
  ERR_TRACE(kSbs, "rsc_allocate_dpb: access=%s hashval=0x%x\n", m.req.access.c_str(), dp->dpb_req_access);
  uint32_t page, slot;
  if (QBX_STATUS_FAILED(rsc_allocate_process_counters(dp->dpb_pid, dp->dpb_mhqid, &page, &slot))) return nullptr;
  d->dpbs.push_back(std::move(dp));
  return d->dpbs.back().get();
}

// The partition a server declaration joins: for a call-out server the
// first call-out partition of its kind, otherwise the first key-range
// partition of the same segments and bounds.
rsc_ppb_t* rsc_find_ppb(rsc_fad_t* d, uint32_t flags, const rsc_krd_t& krd) {
  const bool callout = (flags & (RSC_DCL_TR_CALL_OUT | RSC_DCL_BE_CALL_OUT)) != 0;
  const uint32_t want = (flags & RSC_DCL_TR_CALL_OUT) ? rsc_krid_tr_call_out : rsc_krid_be_call_out;
  for (auto& x : d->ppbs) {
    const uint32_t kind = rsc_krid_kind(x->ppb_krid);
    if (callout ? kind == want : (kind == rsc_krid_range && x->ppb_krd == krd)) return x.get();
  }
  return nullptr;
}

// The key-range descriptor of an open message whose key definition was
// verified: its segments, then its low and high bounds.
rsc_krd_t rsc_fill_krd(const OpenMsg& m) {
  rsc_krd_t krd;
  for (const rsc_open_seg_t& s : m.segs) {
    rsc_ksd_t k;
    rsc_ksd_type(s, &k.ksd_dtyp);
    k.ksd_length = s.ks_length;
    k.ksd_offset = s.ks_offset;
    krd.ksd.push_back(k);
  }
  krd.low = m.low;
  krd.high = m.high;
  return krd;
}

void Refuse(const OpenMsg& m, const ncf_fdb_t* f, qbx_status_t sts) {
  rsc_return_declare_status(m.req.hdr.ipchdl, m.req.hdr.channel, f, sts, nullptr,
                            (m.req.flags & RSC_DCL_SERVER) != 0);
}

}  // namespace

rsc_ppb_t* rsc_allocate_ppb(rsc_fad_t* d, uint32_t flags, const rsc_krd_t& krd, uint32_t pid) {
  if (rsc_find_ppb(d, flags, krd)) KNL_DIE("rscdclut.c: attempted to allocate a ppb when one already exits");
  const bool tr_co = (flags & RSC_DCL_TR_CALL_OUT) != 0, be_co = (flags & RSC_DCL_BE_CALL_OUT) != 0;
  uint32_t krid = 0;
  if (QBX_STATUS_FAILED(
          rsc_get_next_krid(tr_co ? rsc_krid_tr_call_out : be_co ? rsc_krid_be_call_out : rsc_krid_range, &krid)))
    return nullptr;
  auto np = std::make_unique<rsc_ppb_t>();
  np->ppb_krid = krid;
  np->ppb_fdbptr = d->fad_facid;
  if (!tr_co && !be_co) np->ppb_krd = krd;
  rsc_ppb_t* p = np.get();
  d->ppbs.push_back(std::move(np));
  ++d->fad_facid->fdb_cn_rsc_be_server_classes;
  rsc_counters_start(p, pid, time(nullptr));
  return p;
}

qbx_status_t rsc_s_declare(int32_t sbs, int32_t evtcod, void* data, int32_t len) {
  KNL_ASSERT(sbs == env_sbs_api);
  OpenMsg m;
  if (!ReadOpen(evtcod, data, len, &m)) return QBX_STS_OK;
  m.req.flags |= RSC_DCL_SERVER;
  ncf_fdb_t* f = nullptr;
  qbx_status_t sts = ncf_get_fac_id(m.req.facnam.c_str(), &f);
  if (QBX_STATUS_FAILED(sts) || !f) return Refuse(m, nullptr, QBX_STATUS_FAILED(sts) ? sts : QBX_STS_UNKNOFAC), QBX_STS_OK;
  rsc_fad_t* d = rsc_get_fad_or_null(f);
  const uint32_t fl = m.req.flags;
  const bool tr_co = (fl & RSC_DCL_TR_CALL_OUT) != 0, be_co = (fl & RSC_DCL_BE_CALL_OUT) != 0;
  if (!d || !((f->fdb_attr & FDB_AT_IS_BE) || ((f->fdb_attr & FDB_AT_TR_CALL_OUT) && tr_co)))
    return Refuse(m, f, QBX_STS_NODNOTBAC), QBX_STS_OK;
  if ((tr_co && !(f->fdb_attr & FDB_AT_TR_CALL_OUT)) || (be_co && !(f->fdb_attr & FDB_AT_BE_CALL_OUT)))
    return Refuse(m, f, QBX_STS_NOCALLOUT), QBX_STS_OK;
  // A name that the update mask has no room for is refused rather than
  // lost from what the routers are told.
  if (!rsc_updmsk_takes_name(d, false, m.req.chanam)) return Refuse(m, f, QBX_STS_ACPINSRES), QBX_STS_OK;
  if (!rsc_verify_keydef(m.segs)) return Refuse(m, f, QBX_STS_INVKEYFMT), QBX_STS_OK;
  rsc_dpb_t* dp = rsc_allocate_dpb(d, m);
  if (!dp) return Refuse(m, nullptr, QBX_STS_ACPINSRES), QBX_STS_OK;
  ++f->fdb_cn_rsc_server_chans;
  const bool callout = tr_co || be_co;
  const rsc_krd_t krd = callout ? rsc_krd_t{} : rsc_fill_krd(m);
  rsc_ppb_t* p = rsc_find_ppb(d, fl, krd);
  const uint32_t access = dp->dpb_req_access;
  if (p) {
    ++p->servers;
    ++rsc_counters(p->ppb_krid)->rsc_servers;
    dp->ppb = p;
    dp->dpb_krid = p->ppb_krid;
    sts = QBX_STS_OK;
    if (!(fl & RSC_DCL_NOT_CONCURRENT) && (p->ppb_dclflg & RSC_DCL_NOT_CONCURRENT))
      sts = QBX_STS_EXINOTCON;
    else if (fl & RSC_DCL_NOT_CONCURRENT)
      sts = QBX_STS_CONNOTSET;
    else if ((fl ^ p->ppb_dclflg) & RSC_DCL_NO_STANDBY)
      sts = QBX_STS_ALLSRVSTA;
    else if ((fl ^ p->ppb_dclflg) & RSC_DCL_SHADOW)
      sts = QBX_STS_ALLSRVSHA;
    else if (access != p->ppb_access || m.req.access != p->ppb_access_str)
      // Both strings are known here: a string whose code collides with the
      // partition's is refused as well.
      sts = QBX_STS_NOACCESS;
    if (QBX_STATUS_FAILED(sts)) {
      rsc_deallocate_dpb(d, dp);
      return Refuse(m, f, sts), QBX_STS_OK;
    }
    if (!tr_co) rsc_send_updmsk(f, 2);
    // In states 0 and 1 the next declare status from a router answers it.
    if (p->ppb_pst > rsc_ps_wt_quorum) {
      ConfirmServer(dp, f, QBX_STS_OK);
      rsc_tell_joined(dp, p);
    }
    return QBX_STS_OK;
  }
  p = rsc_allocate_ppb(d, fl, krd, m.req.hdr.pid);
  if (!p) {
    rsc_deallocate_dpb(d, dp);
    --f->fdb_cn_rsc_server_chans;
    return Refuse(m, f, QBX_STS_NOMOREPRT), QBX_STS_OK;
  }
  const uint32_t krid = p->ppb_krid;
  p->ppb_dclflg = fl;
  p->ppb_access = access;
  p->ppb_access_str = m.req.access;
  p->servers = 1;
  dp->ppb = p;
  dp->dpb_krid = krid;
  ++rsc_counters(krid)->rsc_servers;
  if (callout) {
    rsc_count_declaration(dp, tr_co ? rsc_cnt_tr_call_out_decl : rsc_cnt_be_call_out_decl);
    if (be_co) rsc_send_updmsk(f, 2);
    ConfirmServer(dp, f, QBX_STS_OK);
    ERR_TRACE(kSbs, "Starting callout server rcvry for krid %d", krid);
    knl_net_full_id_t own = IdOf(NCF_NDB_SELF);
    rsc_update_ppb_state(p, rsc_ps_lcl_rec, &own);
    return QBX_STS_OK;
  }
  update_declare_counters(p);
  char pid[16];
  const uint32_t server_pid = m.req.hdr.pid;
  knl_format_pid(pid, sizeof pid, &server_pid);
  char image[64] = "";
  knl_get_process_image_name(&server_pid, image, sizeof image);
  err_write_operator_log(QBX_STS_PRTBEGIN, 3, static_cast<intptr_t>(krid), reinterpret_cast<intptr_t>(pid),
                         reinterpret_cast<intptr_t>(image), -1);
  for (ncf_ndb_t* tr : rsc_destination_list(f, NCF_LD_ARB, 512)) rsc_create_tpsb(p, tr);
  rsc_set_ppb_from_tpsbs(p);
  return QBX_STS_OK;
}

qbx_status_t rsc_r_declare(int32_t sbs, int32_t evtcod, void* data, int32_t len) {
  KNL_ASSERT(sbs == env_sbs_api);
  OpenMsg m;
  if (!ReadOpen(evtcod, data, len, &m)) return QBX_STS_OK;
  m.req.flags |= RSC_DCL_CLIENT;
  ncf_fdb_t* f = nullptr;
  qbx_status_t sts = ncf_get_fac_id(m.req.facnam.c_str(), &f);
  if (QBX_STATUS_FAILED(sts) || !f) return Refuse(m, nullptr, QBX_STATUS_FAILED(sts) ? sts : QBX_STS_UNKNOFAC), QBX_STS_OK;
  rsc_fad_t* d = rsc_get_fad_or_null(f);
  if (!d || !(f->fdb_attr & FDB_AT_IS_FE)) return Refuse(m, f, QBX_STS_ROLESMISMATCH), QBX_STS_OK;
  if (!rsc_updmsk_takes_name(d, true, m.req.chanam)) return Refuse(m, f, QBX_STS_ACPINSRES), QBX_STS_OK;
  rsc_dpb_t* dp = rsc_allocate_dpb(d, m);
  if (!dp) return Refuse(m, nullptr, QBX_STS_ACPINSRES), QBX_STS_OK;
  ERR_TRACE(kSbs, "rsc_r_declare: access=%s hashval=0x%x\n", m.req.access.c_str(), dp->dpb_req_access);
  // Without key information the requester waits for it.
  if (!d->fe_ksd.empty())
    rsc_complete_req_decl(d, dp);
  else
    dp->dpb_req_sts = rsc_rs_wait_keyinf;
  return QBX_STS_OK;
}

namespace {

void rsc_undeclare(uint32_t ipchdl, uint32_t chan) {
  ERR_TRACE(kSbs, "RSC_UNDECLARE called, ipchdl = %d, chan = %d", ipchdl, chan);
  for (auto& d : rsc_all_fads()) {
    ncf_fdb_t* f = d->fad_facid;
    // The requesters first, then the servers, each part between its dumps
    // and followed by its update mask.
    auto part = [&](bool requesters) {
      rsc_dump_dpb("before undeclare", d->dpbs, requesters);
      std::vector<rsc_dpb_t*> gone;
      for (auto& dp : d->dpbs)
        if (((dp->dpb_dclflg & RSC_DCL_CLIENT) != 0) == requesters && dp->dpb_mhqid == ipchdl &&
            (chan == 0 || (dp->dpb_chan & 0xFFFFu) == (chan & 0xFFFFu)))
          gone.push_back(dp.get());
      for (rsc_dpb_t* dp : gone) {
        // The process counts what the channel stops being.
        if (dp->dpb_req_sts == rsc_rs_declared) {
          rsc_count_declaration(dp, rsc_cnt_requester_undecl);
        } else if (dp->ppb && (dp->dpb_flags & kDclSent)) {
          const uint32_t kind = rsc_krid_kind(dp->ppb->ppb_krid);
          rsc_count_declaration(dp, dp->ppb->ppb_pst == rsc_ps_standby ? rsc_cnt_standby_undecl
                                    : kind == rsc_krid_tr_call_out     ? rsc_cnt_tr_call_out_undecl
                                    : kind == rsc_krid_be_call_out     ? rsc_cnt_be_call_out_undecl
                                                                       : rsc_cnt_primary_undecl);
        }
        rsc_deallocate_dpb(d.get(), dp);
      }
      rsc_dump_dpb("after undeclare", d->dpbs, requesters);
    };
    if (d->fad_flags & RSC_FAD_FE) {
      ERR_TRACE(kSbs, "Undeclaring requesters for facility %s", rsc_facnam(f));
      part(true);
      rsc_send_updmsk(f, 1);
    }
    if (d->fad_flags & (RSC_FAD_TR | RSC_FAD_BE)) {
      ERR_TRACE(kSbs, "Undeclaring servers for facility %s", rsc_facnam(f));
      part(false);
      if (d->fad_flags & RSC_FAD_BE) rsc_send_updmsk(f, 2);
    }
  }
}

qbx_status_t rsc_undeclare(int32_t, int32_t evtcod, void* data, int32_t len) {
  ApiRequest req;
  if (len < 0 || !api_decode_request(static_cast<uint32_t>(evtcod), data, static_cast<size_t>(len), &req))
    return QBX_STS_OK;
  rsc_undeclare(req.hdr.ipchdl, req.hdr.channel);
  return QBX_STS_OK;
}

qbx_status_t rsc_rs_rundown(int32_t, int32_t, void* data, int32_t len) {
  int32_t peer;
  if (len != sizeof peer) return QBX_STS_OK;
  memcpy(&peer, data, sizeof peer);
  rsc_undeclare(static_cast<uint32_t>(peer), 0);
  rsc_deallocate_process_counters(static_cast<uint32_t>(peer));
  return QBX_STS_OK;
}

void abort_declares(rsc_fad_t* d, bool requesters) {
  ERR_TRACE(kSbs, "Shutting down channels");
  std::vector<rsc_dpb_t*> gone;
  for (auto& dp : d->dpbs)
    if (((dp->dpb_dclflg & RSC_DCL_CLIENT) != 0) == requesters) gone.push_back(dp.get());
  for (rsc_dpb_t* dp : gone) {
    rsc_return_declare_status(dp->dpb_mhqid, dp->dpb_chan, d->fad_facid, QBX_STS_UNKNOFAC, dp,
                              (dp->dpb_dclflg & RSC_DCL_SERVER) != 0);
    rsc_deallocate_dpb(d, dp);
  }
}

// This node gives up a role in the facility.
void rsc_delete_fe(rsc_fad_t* d) {
  ERR_TRACE(kSbs, "Deleting FE role %s", rsc_facnam(d->fad_facid));
  abort_declares(d, true);
  d->fe_ksd.clear();
  d->fad_flags &= ~RSC_FAD_FE;
}

void rsc_delete_tr(rsc_fad_t* d) {
  ERR_TRACE(kSbs, "Deleting TR role %s", rsc_facnam(d->fad_facid));
  if (d->fad_flags & RSC_FAD_TR) {
    rsc_delete_tree(d->fad_facid, nullptr, 0);
    ERR_TRACE(kSbs, "Deallocating EMS");
    DropEmsIf(d, [](const rsc_ems_t&) { return true; });
    d->tree.ksd.clear();
  }
  d->fad_flags &= ~RSC_FAD_TR;
}

void rsc_delete_be(rsc_fad_t* d) {
  ERR_TRACE(kSbs, "Deleting BE role %s", rsc_facnam(d->fad_facid));
  abort_declares(d, false);
  d->fad_flags &= ~RSC_FAD_BE;
}

}  // namespace

void rsc_delete_facility(ncf_fdb_t* f) {
  rsc_fad_t* d = rsc_get_fad_or_null(f);
  if (!d) return;
  ERR_TRACE(kSbs, "Deleting facility %s", rsc_facnam(f));
  if (d->fad_flags & RSC_FAD_FE) rsc_delete_fe(d);
  if (d->fad_flags & RSC_FAD_TR) rsc_delete_tr(d);
  if (d->fad_flags & RSC_FAD_BE) rsc_delete_be(d);
  rsc_forget_fad(f);
}

namespace {

// The partitions are scanned before the event's own action: the flags, the
// router blocks of the key-range partitions, and a partition waiting for
// quorum looks again once the backend is quorate.
void scan_servers(rsc_fad_t* d, int32_t code, ncf_ndb_t* n) {
  if (code == ncf_ev_fac_init) d->fad_flags |= RSC_FAD_INITED;
  if (code == ncf_ev_be_quorum_gain) d->fad_flags |= RSC_FAD_QUORATE;
  if (code == ncf_ev_be_quorum_loss) d->fad_flags &= ~RSC_FAD_QUORATE;
  for (size_t i = 0; i < d->ppbs.size(); ++i) {
    rsc_ppb_t* p = d->ppbs[i].get();
    if (rsc_krid_kind(p->ppb_krid) != rsc_krid_range) continue;
    ERR_TRACE(kSbs, " - Krid %X", p->ppb_krid);
    if (code == ncf_ev_be_rtr_loss) {
      const bool master = p->ppb_master_tpsb && p->ppb_master_tpsb->tpsb_ndbptr == n;
      if (master) p->ppb_master_tpsb = nullptr;
      p->tpsbs.erase(std::remove_if(p->tpsbs.begin(), p->tpsbs.end(), [n](auto& t) { return t->tpsb_ndbptr == n; }),
                     p->tpsbs.end());
      rsc_set_ppb_from_tpsbs(p, master);
    } else if (code == ncf_ev_be_rtr_gain) {
      rsc_create_tpsb(p, n);
      rsc_set_ppb_from_tpsbs(p);
    }
    if ((d->fad_flags & RSC_FAD_QUORATE) && p->ppb_pst == rsc_ps_wt_quorum) rsc_set_ppb_from_tpsbs(p);
  }
}

// Network configuration events.
qbx_status_t rsc_ncf_event(int32_t, int32_t code, void* data, int32_t len) {
  ncf_cbd_t a;
  if (!ncf_event_cbd(data, len, &a) || !a.p_fdb) return QBX_STS_OK;
  ncf_fdb_t* f = a.p_fdb;
  ncf_ndb_t* n = a.p_ndb;
  if (code == ncf_ev_fac_gain) {
    rsc_facility_up(f);
    return QBX_STS_OK;
  }
  rsc_fad_t* d = rsc_get_fad_or_null(f);
  if (!d) {
    ERR_TRACE(kSbs, "rsc_ncf_event: drop ncf evtcod %d - no fad found", code);
    return QBX_STS_OK;
  }
  const bool own = n == NCF_NDB_SELF;
  if (code == ncf_ev_fac_loss) {
    rsc_delete_facility(f);
    return QBX_STS_OK;
  }
  scan_servers(d, code, n);
  switch (code) {
    // Only a router keeps the event masks and the key ranges of its
    // frontends and backends.
    case ncf_ev_rtr_fe_loss:
      if (d->fad_flags & RSC_FAD_TR) update_ems_list(d, n, 0);
      break;
    case ncf_ev_rtr_be_loss:
      if (d->fad_flags & RSC_FAD_TR) {
        update_ems_list(d, n, 1);
        rsc_delete_tree(f, n, 0);
      }
      break;
    case ncf_ev_rtr_fe_gain:
      // A router with no server declared yet (just started, its backends
      // not heard from) has no keys to tell: the frontend keeps what it
      // knows, so that its clients' channels open and their transactions
      // are routed, or refused, rather than wait for key information.
      if (n && !d->tree.ksd.empty()) rsc_send_keyinf(f, {n});
      break;
    case ncf_ev_fe_rtr_gain: rsc_send_updmsk(f, 1); break;
    case ncf_ev_be_rtr_gain: rsc_send_updmsk(f, 2); break;
    case ncf_ev_fe_added: if (own) d->fad_flags |= RSC_FAD_FE; break;
    case ncf_ev_tr_added: if (own) d->fad_flags |= RSC_FAD_TR; break;
    case ncf_ev_be_added: if (own) d->fad_flags |= RSC_FAD_BE; break;
    case ncf_ev_fe_removed:
      if (own) {
        rsc_delete_fe(d);
      } else {
        update_ems_list(d, n, 0);
      }
      break;
    case ncf_ev_tr_removed:
      if (own) rsc_delete_tr(d);
      break;
    case ncf_ev_be_removed:
      if (own) {
        rsc_delete_be(d);
      } else {
        retry_wait_jnl_partitions(f);
        update_ems_list(d, n, 1);
      }
      break;
    default: break;
  }
  return QBX_STS_OK;
}

qbx_status_t rsc_ppb_quo_check(int32_t, int32_t, void* data, int32_t len) {
  ncf_fdb_t* f = nullptr;
  if (len != sizeof f) return QBX_STS_OK;
  memcpy(&f, data, sizeof f);
  rsc_fad_t* d = rsc_get_fad_or_null(f);
  if (!d) return QBX_STS_OK;
  ERR_TRACE(kSbs, "rsc_ppb_quo_check: quorum state change event for facility %s", rsc_facnam(f));
  for (auto& p : d->ppbs)
    if (rsc_krid_kind(p->ppb_krid) == rsc_krid_range) rsc_set_ppb_from_tpsbs(p.get());
  return QBX_STS_OK;
}

bool g_listening = false;

}  // namespace

qbx_status_t rsc_startup(void) {
  if (g_listening) return QBX_STS_OK;
  g_listening = true;
  rsc_reset_krids();
  rsc_core_startup();
  for (int e : {2, 3, 4, 7, 8, 9, 15, 16, 17, 27, 28, 29, 30, 31, 32, 33, 34}) evt_listen(env_sbs_ncf, e, rsc_ncf_event);
  evt_listen(env_sbs_api, API_EVT_APP2ACP_OPEN_CLIENT, rsc_r_declare);
  evt_listen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, rsc_s_declare);
  evt_listen(env_sbs_api, API_EVT_APP2ACP_CLOSE_CLIENT, rsc_undeclare);
  evt_listen(env_sbs_api, API_EVT_APP2ACP_CLOSE_SERVER, rsc_undeclare);
  evt_listen(env_sbs_ipc, IPC_EVT_LOST, rsc_rs_rundown);
  evt_listen(env_sbs_quo, 0, rsc_ppb_quo_check);
  return jam_declare ? jam_declare(13, rsc_hdl_jam_event, nullptr, nullptr) : QBX_STS_OK;
}
