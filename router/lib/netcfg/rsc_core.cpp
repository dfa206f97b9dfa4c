// The routing core in the engine: facility data per facility, server and
// requester declarations of the node's applications, a backend's partitions
// and their states, a router's key ranges and its choice of backends, and
// the exchange of declarations, declare statuses and key information.
#include <algorithm>
#include <cctype>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "router/lib/api/api.h"
#include "router/lib/api/api_chan.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/api/brm.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_mem.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/journal/jnl.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/ncf_link_records.h"
#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/netcfg/qrm_packet.h"
#include "router/lib/netcfg/quo.h"
#include "router/lib/netcfg/rsc.h"
#include "router/lib/netcfg/rsc_engine.h"

// Whether a node's journal can be opened here (absent from programs linked
// without the journal).
#pragma weak jnl_probe_journal
// The transaction manager's side of a partition's state (absent from
// programs linked without it): state 0 local recovery, 1 shadow recovery,
// 2 active, 3 secondary, 4 primary, 5 primary alone.
extern "C" __attribute__((weak)) void crm_set_kr_state(uint32_t kr_id, ncf_fdb_t* fac, uint32_t state,
                                                       const knl_net_full_id_t* node);

namespace {

constexpr int kSbs = env_sbs_rsc;
// Own event: a recovery that the node completes at once (no journal to
// recover from on this node).
constexpr int kEvRecoveryDone = 1;
constexpr uint32_t kListSize = 512;
// The update mask reaches up to this many nodes.
constexpr uint32_t kUpdMskListSize = 2048;
constexpr uint32_t kDclSent = 1;
struct RecoveryRef {
  ncf_fdb_t* fdb;
  uint32_t krid;
};

qrm_qcr_t* g_ctx = nullptr;
bool g_started = false;
std::vector<std::unique_ptr<rsc_fad_t>> g_fads;
rsc_prc_pages_t g_pages;

const char* Name(const ncf_ndb_t* n) { return n ? n->ndb_name.c_str() : "NULL"; }

knl_net_full_id_t IdOf(ncf_ndb_t* n) {
  knl_net_full_id_t id = {};
  if (n) ncf_get_node_adr(n, &id);
  return id;
}
bool IsZero(const knl_net_full_id_t& id) { return knl_net_id_is_zero(&id) != 0; }

std::vector<ncf_ndb_t*> Nodes(ncf_fdb_t* f, int subset, uint32_t selector, bool sorted, uint32_t size = kListSize) {
  std::vector<ncf_ndb_t*> list(size + 1, nullptr);
  const qbx_status_t sts = sorted ? ncf_get_address_list_sorted(f, subset, selector, list.data(), size)
                                  : ncf_get_address_list(f, subset, selector, list.data(), size);
  std::vector<ncf_ndb_t*> out;
  if (QBX_STATUS_FAILED(sts)) return out;
  for (ncf_ndb_t* n : list) {
    if (!n) break;
    out.push_back(n);
  }
  return out;
}

}  // namespace

std::vector<ncf_ndb_t*> rsc_destination_list(ncf_fdb_t* f, uint32_t selector, uint32_t size) {
  std::vector<ncf_ndb_t*> list(size + 1, nullptr);
  const qbx_status_t sts = ncf_get_address_list(f, NCF_SUBSET_REACHABLE, selector, list.data(), size);
  std::vector<ncf_ndb_t*> out;
  if (sts == NCF_W_EMPTYLIST) return out;
  // A list that does not hold every partner would leave some of them with
  // an out-of-date view of this node.
  if (QBX_STATUS_FAILED(sts)) KNL_DIE(err_get_message_text(sts, nullptr));
  for (ncf_ndb_t* n : list) {
    if (!n) break;
    out.push_back(n);
  }
  return out;
}

namespace {

void Query(ncf_fdb_t* f, std::vector<ncf_ndb_t*> to, const std::vector<uint8_t>& msg) {
  if (to.empty()) return;
  to.push_back(nullptr);
  const qbx_status_t sts = qrm_query(g_ctx, to.data(), msg.data(), static_cast<uint32_t>(msg.size()), nullptr, f,
                                     nullptr, rsc__cnv_to_v2);
  if (QBX_STATUS_FAILED(sts)) KNL_DIE(err_get_message_text(sts, nullptr));
}

// A message to nodes: the query manager has older peers' form made by
// rsc__cnv_to_v2, once for all the older peers of a query. Every older
// peer is of one architecture whatever its byte order, so those that
// read most significant byte first get a query of their own.
void Send(ncf_fdb_t* f, const std::vector<ncf_ndb_t*>& to, const std::vector<uint8_t>& msg) {
  // Only the five routing messages travel here; anything else is the
  // caller's fault.
  uint32_t type = 0;
  if (QBX_STATUS_FAILED(rsc_msg_type(msg.data(), static_cast<uint32_t>(msg.size()), &type)) || type < RSC_K_UPDMSK ||
      type > RSC_K_DELSCL)
    KNL_DIE("rsc__cnvrt_msg(): bad switch");
  if (to.empty() || !g_ctx) return;
  std::vector<ncf_ndb_t*> queries[2];
  for (ncf_ndb_t* n : to)
    if (n) queries[n->ndb_vers < NCF_PROTOCOL_VERSION && (n->ndb_attr & NDB_AT_BENDIAN) ? 1 : 0].push_back(n);
  for (const std::vector<ncf_ndb_t*>& q : queries) Query(f, q, msg);
}

}  // namespace

qbx_status_t rsc__cnv_to_v2(ncf_ndb_t* p_ndb, void* q_parm, int pdtype, const void* p_msg, uint32_t len_in,
                            void* p_msgout, uint32_t* plen_out) {
  (void)q_parm;
  (void)pdtype;
  const auto* m = static_cast<const uint8_t*>(p_msg);
  uint32_t type = 0;
  const bool typed = !QBX_STATUS_FAILED(rsc_msg_type(m, len_in, &type));
  if (p_ndb) ERR_TRACE(kSbs, "rsc__cnv_to_v2: msg typ %u from node %s", type, p_ndb->ndb_name.c_str());
  if (!typed || type < RSC_K_UPDMSK || type > RSC_K_DELSCL) KNL_DIE("rsc__cnv_to_v2(): bad switch");
  if (!p_ndb || !p_msgout || !plen_out) return QBX_STS_INVMSGFMT;
  std::vector<uint8_t> v2;
  uint32_t unmapped = 0;
  const qbx_status_t sts = rsc_cnv_to_v2(m, len_in, (p_ndb->ndb_attr & NDB_AT_BENDIAN) != 0, &v2, &unmapped);
  if (sts == QBX_STS_FUNCNOTSUP) {
    // Declarations, declare statuses and server class deletions have no
    // older form: an older peer cannot take part in them.
    ERR_TRACE(kSbs, "rsc__cnv_to_v2(): message type not supported, not sent to older node %s",
              p_ndb->ndb_name.c_str());
    return sts;
  }
  if (sts != QBX_STS_OK) return QBX_STS_INVMSGFMT;
  // Types without an older code are counted as the older form is made,
  // also when it then does not fit.
  p_ndb->ndb_cn_link_cnv_v3_to_v2 += unmapped;
  if (v2.size() > *plen_out) return QBX_STS_INVMSGFMT;
  if (unmapped) ERR_TRACE(kSbs, "rsc__cnv_to_v2: %u segment type(s) unknown to older nodes sent as 4", unmapped);
  memcpy(p_msgout, v2.data(), v2.size());
  *plen_out = static_cast<uint32_t>(v2.size());
  return QBX_STS_OK;
}

// --- Facility data -----------------------------------------------------------

rsc_fad_t* rsc_get_fad_or_null(const ncf_fdb_t* f) {
  for (auto& p : g_fads)
    if (p->fad_facid == f) return p.get();
  return nullptr;
}

rsc_fad_t* rsc_get_fad(const ncf_fdb_t* f, const char* /*role*/) {
  rsc_fad_t* d = rsc_get_fad_or_null(f);
  if (!d) KNL_DIE("rsclocal.c: FAD entry not found for this facid.");
  return d;
}

const std::vector<std::unique_ptr<rsc_fad_t>>& rsc_all_fads() { return g_fads; }

rsc_ppb_t* rsc_get_ppb(rsc_fad_t* d, uint32_t krid) {
  for (auto& p : d->ppbs)
    if (p->ppb_krid == krid) return p.get();
  return nullptr;
}

// --- Process counters ------------------------------------------------------

qbx_status_t rsc_allocate_process_counters(uint32_t pid, uint32_t ipchdl, uint32_t* page, uint32_t* slot) {
  return g_pages.Allocate(pid, ipchdl, page, slot);
}

qbx_status_t rsc_get_prc_ctr_page_and_offset(const rsc_dpb_t* dpb, uint32_t* page, uint32_t* slot) {
  if (const rsc_prc_pages_t::Process* p = g_pages.Find(dpb->dpb_pid)) {
    *page = p->page;
    *slot = p->slot;
    return QBX_STS_OK;
  }
  return g_pages.Allocate(dpb->dpb_pid, dpb->dpb_mhqid, page, slot);
}

const rsc_prc_pages_t::Process* rsc_prc_pages_t::Find(uint32_t pid) const {
  for (const Process& p : processes)
    if (p.pid == pid) return &p;
  return nullptr;
}

qbx_status_t rsc_prc_pages_t::Allocate(uint32_t pid, uint32_t ipchdl, uint32_t* page, uint32_t* slot) {
  if (!cleaned) {
    // Pages of an earlier engine are removed first.
    cleaned = true;
    for (unsigned n = 0; n < 100; ++n) {
      const char* name = env_get_prc_ctr_section_name(n);
      if (void* old = knl_map_shmem_area(name, kOldPageMapSize)) {
        knl_delete_shmem_area(old, name);
        ERR_TRACE(kSbs, "old counter page %d deallocated.", static_cast<int>(n));
      }
    }
  }
  if (const Process* p = Find(pid)) {
    *page = p->page;
    *slot = p->slot;
    return QBX_STS_OK;
  }
  Page* pg = nullptr;
  for (Page& candidate : pages)
    if (candidate.use_count < 10) {
      pg = &candidate;
      break;
    }
  if (!pg) {
    const uint32_t number = static_cast<uint32_t>(pages.size()) + 1;
    void* mem = knl_create_shmem_area(2, env_get_prc_ctr_section_name(number), kPageSize);
    if (!mem) return QBX_STS_ACPINSRES;
    memset(mem, 0, kPageSize);
    pages.push_back(Page{number, static_cast<uint8_t*>(mem), 0});
    pg = &pages.back();
    ERR_TRACE(kSbs, "new process counter page allocated: %d", static_cast<int>(number));
  }
  uint32_t s = 0;
  for (; s < 10; ++s) {
    uint32_t in_use;
    memcpy(&in_use, pg->ptr + kBlockSize * s + 16, 4);
    if (in_use != 1) break;
  }
  if (s >= 10) KNL_DIE("current_page_offset < 10");
  ++pg->use_count;
  uint8_t* b = pg->ptr + kBlockSize * s;
  memset(b, 0, kBlockSize);
  memcpy(b, "PROCESS COUNTERS", 16);
  const uint32_t one = 1;
  memcpy(b + 16, &one, 4);
  memcpy(b + 20, &pid, 4);
  memcpy(b + 1524, "THE END", 8);
  processes.push_back(Process{pid, ipchdl, pg->number, s});
  *page = pg->number;
  *slot = s;
  return QBX_STS_OK;
}

void rsc_prc_pages_t::Free(uint32_t ipchdl) {
  for (auto it = processes.begin(); it != processes.end();) {
    if (it->ipchdl != ipchdl) {
      ++it;
      continue;
    }
    for (Page& pg : pages) {
      if (pg.number != it->page) continue;
      uint8_t* b = pg.ptr + kBlockSize * it->slot;
      uint32_t owner;
      memcpy(&owner, b + 20, 4);
      if (owner == it->pid) {
        memset(b, 0, kBlockSize);
        --pg.use_count;
      } else {
        // The slot belongs to another process: it is left alone, and the
        // operator's log says so.
        char line[80];
        err_write_operator_log(KNL_STS_SYSTEM, 1,
                               reinterpret_cast<intptr_t>("****** Process id not match in shared mem ******\n"), -1);
        std::snprintf(line, sizeof line, "********** PRC CNTR process_id:0x%x \n", owner);
        err_write_operator_log(KNL_STS_SYSTEM, 1, reinterpret_cast<intptr_t>(line), -1);
        std::snprintf(line, sizeof line, "********** PIDB DUMP process_id:0x%x \n", it->pid);
        err_write_operator_log(KNL_STS_SYSTEM, 1, reinterpret_cast<intptr_t>(line), -1);
      }
    }
    it = processes.erase(it);
  }
}

void rsc_prc_pages_t::DeleteAll() {
  for (Page& pg : pages) {
    knl_delete_shmem_area(pg.ptr, env_get_prc_ctr_section_name(pg.number));
    ERR_TRACE(kSbs, "process counter page %d deallocated.", static_cast<int>(pg.number));
  }
  pages.clear();
  processes.clear();
}

// --- Answers to the applications -------------------------------------------

void rsc_return_declare_status(uint32_t ipchdl, uint32_t channel, const ncf_fdb_t* f, qbx_status_t sts,
                               const rsc_dpb_t* dpb, bool server) {
  if (QBX_STATUS_FAILED(sts)) {
    api_send_close_channel_2_app(channel, server, ipchdl, f ? f->fdb_id : 0, sts);
    return;
  }
  // Without a block (none could be made) the page is 0, and the
  // application counts in a block of its own.
  uint32_t page = 0, slot = 0;
  if (dpb) rsc_get_prc_ctr_page_and_offset(dpb, &page, &slot);
  api_send_open_channel_2_app(channel, server, ipchdl, f ? f->fdb_id : 0, page, slot, sts);
}

// --- Messages ----------------------------------------------------------------

void rsc_send_dclsts(ncf_fdb_t* f, ncf_ndb_t* to, uint32_t krid, qbx_status_t sts, uint32_t pst,
                     const knl_net_full_id_t* rvy, int32_t seq) {
  rsc_dclsts_t m;
  m.krid = krid;
  m.seq_nr = seq;
  m.status = sts;
  m.pst = pst;
  if (rvy) m.rvy_be = *rvy;
  ERR_TRACE(kSbs, "RSC_SEND_DCLSTS() called, fac %s, to %s krid %d, sts %d, prt_ps %s, seq_nr %d", rsc_facnam(f),
            Name(to), krid, sts, rsc_state_text(pst), seq);
  ERR_TRACE(kSbs, "RSC_SEND_DCLSTS() recovery be %s", rsc_adr_to_nodnam(&m.rvy_be));
  Send(f, {to}, rsc_put_dclsts(m));
}

void rsc_send_dclsrv(rsc_tpsb_t* t) {
  rsc_ppb_t* p = t->tpsb_ppbptr;
  rsc_counters_call(p, t == p->ppb_master_tpsb ? rsc_send_dclsrv_master : rsc_send_dclsrv_other, p->ppb_pst,
                    p->ppb_seq_nr, Name(t->tpsb_ndbptr));
  rsc_dclsrv_t m;
  // The site of the partition: the node's cluster (a node of no cluster
  // is a site of its own), whose members a shadow partner must be outside.
  static_assert(sizeof m.cluid == sizeof env_node_counters.knlsys_cluster_id, "cluster id of 80 bytes");
  memcpy(&m.cluid, env_node_counters.knlsys_cluster_id, sizeof m.cluid);
  m.access = p->ppb_access;
  m.pst = p->ppb_pst == rsc_ps_catchup ? rsc_ps_sec_act : p->ppb_pst;
  m.rvy_be = t->tpsb_rvy_be;
  m.krid = p->ppb_krid;
  m.seq_nr = p->ppb_seq_nr;
  m.dclflg = p->ppb_dclflg;
  m.krd = p->ppb_krd;
  ERR_TRACE(kSbs, "RSC_SEND_DCLSRV - for krid %d prt_ps %s to node %s seq_nr %d", p->ppb_krid,
            rsc_state_text(p->ppb_pst), Name(t->tpsb_ndbptr), p->ppb_seq_nr);
  Send(p->ppb_fdbptr, {t->tpsb_ndbptr}, rsc_put_dclsrv(m));
}

void rsc_send_updmsk(ncf_fdb_t* f, uint32_t kind) {
  ERR_TRACE(kSbs, "RSC_SEND_UPDMSK called");
  // Every caller holds the facility's routing data: they go only with the
  // facility, after which no event or message of it reaches here.
  rsc_fad_t* d = rsc_get_fad(f, kind == 1 ? "fe" : "be");
  rsc_updmsk_t m;
  m.node = kind;
  std::set<std::string> names;
  for (auto& dp : d->dpbs) {
    const bool req = (dp->dpb_dclflg & RSC_DCL_CLIENT) != 0;
    if (kind == 1 ? !(req && dp->dpb_req_sts == rsc_rs_declared) : req) continue;
    if (kind == 2) {
      const uint32_t s = dp->ppb ? dp->ppb->ppb_pst : rsc_ps_wt_tr_ok;
      if (s != rsc_ps_catchup && s < rsc_ps_active) continue;
    }
    for (int i = 0; i < 255; ++i) {
      m.qbx_evtnum[i] |= dp->dpb_qbx_evtnum[i];
      m.user_evtnum[i] |= dp->dpb_user_evtnum[i];
    }
    // A router sends a node an event when any of its names matches, so a
    // name already in the table adds nothing; the nameless declarations
    // together give one empty name.
    if (names.insert(dp->dpb_evtnam).second) {
      ++m.nr_evtnams;
      m.evtnamtab.push_back(static_cast<uint8_t>(dp->dpb_evtnam.size()));
      m.evtnamtab.insert(m.evtnamtab.end(), dp->dpb_evtnam.begin(), dp->dpb_evtnam.end());
    }
  }
  Send(f, rsc_destination_list(f, kind == 1 ? NCF_LD_CRTR : NCF_LD_ARB, kUpdMskListSize), rsc_put_updmsk(m));
}

bool rsc_updmsk_takes_name(const rsc_fad_t* d, bool requester, const std::string& name) {
  std::set<std::string> names{name};
  size_t len = RSC_UPDMSK_FIXED + 1 + name.size();
  for (const auto& dp : d->dpbs)
    if (((dp->dpb_dclflg & RSC_DCL_CLIENT) != 0) == requester && names.insert(dp->dpb_evtnam).second)
      len += 1 + dp->dpb_evtnam.size();
  return len <= QRM_MAX_MSG;
}

qbx_status_t rsc_traverse_tree(const ncf_fdb_t* f, rsc_tree_act_t action, void* param) {
  const rsc_fad_t* d = f ? rsc_get_fad_or_null(f) : nullptr;
  if (!d) return QBX_STS_UNKNOFAC;
  rsc_lib_traverse_tree(&d->tree, action, param);
  return QBX_STS_OK;
}

void rsc_send_keyinf(ncf_fdb_t* f, const std::vector<ncf_ndb_t*>& to) {
  ERR_TRACE(kSbs, "RSC_SEND_KEYINF called, facility %s", rsc_facnam(f));
  rsc_fad_t* d = rsc_get_fad(f, "tr");
  if (to.empty()) return;
  if (!d->tree.ksd.empty()) {
    // Sent once a range can be routed to.
    bool routable = false;
    rsc_traverse_tree(
        f,
        [](rsc_node_header_t* n, void* p) {
          const rsc_krb_t* k = rsc_node_krb(n);
          *static_cast<bool*>(p) = k->krb_sts >= 2 && k->krb_sts <= 4;
          return *static_cast<bool*>(p) ? 0 : 1;
        },
        &routable);
    if (!routable) return;
  }
  rsc_keyinf_t m;
  m.access = d->fad_tr_access;
  m.ksd = d->tree.ksd;
  Send(f, to, rsc_put_keyinf(m));
}

// --- Backend: partition states ---------------------------------------------

static rsc_tpsb_t* MasterTpsb(rsc_ppb_t* p) {
  std::vector<ncf_ndb_t*> trs = Nodes(p->ppb_fdbptr, NCF_SUBSET_REACHABLE, NCF_LD_ARB, true);
  return trs.empty() ? nullptr : rsc_find_tpsb(p, trs.front());
}

static void RaiseChannelEvent(rsc_dpb_t* d, uint32_t evtnum) {
  if (!(d->dpb_flags & kDclSent)) return;
  if (!(d->dpb_qbx_evtnum[evtnum / 8] & (1u << (evtnum % 8)))) return;
  brm_create_channel_event(d->fdb, d->dpb_chan, d->dpb_mhqid, evtnum, (d->dpb_dclflg & RSC_DCL_CLIENT) ? 1u : 0u,
                           nullptr, 0, 5);
}

static void TellChannels(rsc_fad_t* fd, rsc_ppb_t* p, uint32_t old_s, uint32_t new_s) {
  for (auto& d : fd->dpbs) {
    if (d->ppb != p) continue;
    if (new_s == rsc_ps_standby && old_s != rsc_ps_standby) {
      rsc_count_declaration(d.get(), rsc_cnt_standby_decl);
      RaiseChannelEvent(d.get(), QBX_EVTNUM_SRSTANDBY);
    }
    if (new_s >= rsc_ps_active) {
      rsc_count_declaration(d.get(), rsc_cnt_primary_decl);
      if (new_s == rsc_ps_sec_act) {
        RaiseChannelEvent(d.get(), QBX_EVTNUM_SRSECONDARY);
      } else {
        if (old_s != rsc_ps_remember && old_s != rsc_ps_pri_act) RaiseChannelEvent(d.get(), QBX_EVTNUM_SRPRIMARY);
        if (new_s == rsc_ps_remember && old_s == rsc_ps_pri_act) RaiseChannelEvent(d.get(), QBX_EVTNUM_SRSHADOWLOST);
        if (new_s == rsc_ps_pri_act && old_s == rsc_ps_remember) RaiseChannelEvent(d.get(), QBX_EVTNUM_SRSHADOWGAIN);
      }
      const bool quiet = old_s == rsc_ps_active || old_s == rsc_ps_pri_act || old_s == rsc_ps_remember ||
                         (old_s == rsc_ps_sec_act && new_s != rsc_ps_remember);
      if (!quiet) RaiseChannelEvent(d.get(), QBX_EVTNUM_SRRECOVERCMPL);
    }
  }
}

static void ReportToMaster(rsc_ppb_t* p) {
  if (rsc_tpsb_t* m = p->ppb_master_tpsb) {
    m->tpsb_pst = p->ppb_pst;
    rsc_send_dclsrv(m);
  } else {
    p->ppb_pst = rsc_ps_wt_quorum;
  }
}

static void Broadcast(rsc_ppb_t* p) {
  // A router whose block already holds the partition's state is not told it
  // again. The router that asked for a catch-up has its block set to the
  // secondary's state first, so it is told (rsc_send_dclsrv words a
  // catch-up as the secondary's state) and stops seeing a catch-up of its own.
  for (auto& t : p->tpsbs) {
    const bool agreed = p->ppb_remember_pending && p->ppb_pst == rsc_ps_sec_act && t->tpsb_pst == rsc_ps_remember;
    if (t->tpsb_pst != p->ppb_pst && !agreed) rsc_send_dclsrv(t.get());
    if (t->tpsb_pst == rsc_ps_wt_quorum) t->tpsb_pst = rsc_ps_wt_tr_ok;
  }
}

void rsc_update_ppb_state(rsc_ppb_t* p, uint32_t new_s, const knl_net_full_id_t* rvy) {
  const uint32_t old_s = p->ppb_pst;
  if (new_s == old_s && new_s != rsc_ps_standby && !rvy) {
    ERR_TRACE(kSbs, "update_ppb_state: ignoring update - krid %d state unchanged", p->ppb_krid);
    return;
  }
  p->ppb_pst = new_s;
  if (rvy) p->ppb_rvy_be = *rvy;
  rsc_prt_counter_t* c = rsc_counters(p->ppb_krid);
  // A shadow partition recovers locally only from its own site's journal
  // (with no standby: its own), and from its partner only outside it;
  // asked otherwise, the recovery is incomplete and the next node is tried.
  const bool no_standby = (p->ppb_dclflg & RSC_DCL_NO_STANDBY) != 0;
  const bool own = IsZero(p->ppb_rvy_be) || my_own_node(&p->ppb_rvy_be);
  const bool here = no_standby ? own : own || rsc_node_in_cluster(&p->ppb_rvy_be);
  bool skip_tell = false;
  if ((new_s == rsc_ps_lcl_rec && (p->ppb_dclflg & RSC_DCL_SHADOW) && !here) ||
      (new_s == rsc_ps_shd_rec && here)) {
    p->ppb_pst = new_s == rsc_ps_lcl_rec ? rsc_ps_lcl_rec_icpl : rsc_ps_shd_rec_icpl;
    ERR_TRACE(kSbs, "update_ppb_state: krid %d cannot recover from node %s in state %s", p->ppb_krid,
              rsc_adr_to_nodnam(&p->ppb_rvy_be), rsc_state_text(new_s));
    new_s = p->ppb_pst;
    skip_tell = true;
  }
  if (new_s == rsc_ps_lcl_rec || new_s == rsc_ps_shd_rec) {
    // The field holds a name of its whole width with no terminator.
    const char* name = IsZero(p->ppb_rvy_be) ? "" : node_id_to_name(&p->ppb_rvy_be);
    memset(c->rsc_rvy_be, 0, sizeof c->rsc_rvy_be);
    for (size_t i = 0; i < sizeof c->rsc_rvy_be && name[i]; ++i)
      c->rsc_rvy_be[i] = static_cast<char>(toupper(static_cast<unsigned char>(name[i])));
    ++(new_s == rsc_ps_lcl_rec ? c->rsc_lcl_rvy_scanned : c->rsc_shd_rvy_scanned);
  }
  // What the transaction manager is told of the new state.
  auto tell_crm = [&](uint32_t state, const knl_net_full_id_t* node) {
    if (crm_set_kr_state) crm_set_kr_state(p->ppb_krid, p->ppb_fdbptr, state, node);
  };
  switch (new_s) {
    case rsc_ps_wt_quorum: break;
    case rsc_ps_lcl_rec:
      // The transaction manager recovers the key range from the journal of
      // the node named (none: the own node's) and reports the outcome.
      {
        const knl_net_full_id_t me = IdOf(NCF_NDB_SELF);
        p->ppb_last_lcl_rvy_be = own ? me : p->ppb_rvy_be;
        if (crm_set_kr_state) {
          tell_crm(0, own ? &me : &p->ppb_rvy_be);
          break;
        }
      }
      [[fallthrough]];
    case rsc_ps_shd_rec:
    case rsc_ps_catchup:
      if (new_s == rsc_ps_catchup) Broadcast(p);
      // Shadow recovery and catch-up run in the transaction manager, from
      // the partner's journal; its report moves the partition on.
      if (new_s != rsc_ps_lcl_rec && crm_set_kr_state) {
        tell_crm(1, &p->ppb_rvy_be);
        break;
      }
      // Without a transaction manager there is nothing to recover: done at
      // once, through the event loop.
      {
        const RecoveryRef r{p->ppb_fdbptr, p->ppb_krid};
        evt_gen(kSbs, kEvRecoveryDone, &r, sizeof r);
      }
      break;
    case rsc_ps_standby:
    case rsc_ps_active:
    case rsc_ps_pri_act:
    case rsc_ps_sec_act:
    case rsc_ps_remember:
      Broadcast(p);
      tell_crm(new_s == rsc_ps_standby  ? 0u
               : new_s == rsc_ps_active ? 2u
               : new_s == rsc_ps_sec_act ? 3u
               : new_s == rsc_ps_pri_act ? 4u
                                         : 5u,
               nullptr);
      break;
    default: ReportToMaster(p); break;
  }
  if (!skip_tell) {
    rsc_send_updmsk(p->ppb_fdbptr, 2);
    if (rsc_fad_t* fd = rsc_get_fad_or_null(p->ppb_fdbptr)) TellChannels(fd, p, old_s, p->ppb_pst);
  }
  c->rsc_be_state = p->ppb_pst;
  c->bpt_state_hist.Add(p->ppb_pst);
}

void rsc_set_ppb_from_tpsbs(rsc_ppb_t* p) { rsc_set_ppb_from_tpsbs(p, false); }

void rsc_set_ppb_from_tpsbs(rsc_ppb_t* p, bool master_dropped) {
  rsc_tpsb_t* old_master = p->ppb_master_tpsb;
  p->ppb_master_tpsb = MasterTpsb(p);
  rsc_tpsb_t* m = p->ppb_master_tpsb;
  const bool master_changed = master_dropped || m != old_master;
  const uint32_t s = p->ppb_pst;
  if (s == rsc_ps_lcl_rec || s == rsc_ps_shd_rec || s == rsc_ps_catchup) {
    ERR_TRACE(kSbs, "Ignoring partition %d state change while in rvy state %s", p->ppb_krid, rsc_state_text(s));
    return;
  }
  if (s < rsc_ps_catchup) {
    ERR_TRACE(kSbs, "Using master tpsb's view when krid %d in rvy state %s", p->ppb_krid, rsc_state_text(s));
    if (master_changed && m) {
      if (s == rsc_ps_wt_quorum) {
        m->tpsb_pst = rsc_ps_wt_tr_ok;
        rsc_update_ppb_state(p, rsc_ps_wt_tr_ok, nullptr);
      } else {
        m->tpsb_pst = s;
        rsc_send_dclsrv(m);
      }
      return;
    }
    if (master_changed) {
      if (s == rsc_ps_wt_tr_ok) {
        ERR_TRACE(kSbs, "No master tpsb for krid %d in rvy state %s", p->ppb_krid, rsc_state_text(s));
        rsc_update_ppb_state(p, rsc_ps_wt_quorum, nullptr);
      }
      return;
    }
    if (!m) return;
    const uint32_t ms = m->tpsb_pst;
    if (ms == rsc_ps_wt_quorum) {
      m->tpsb_pst = rsc_ps_wt_tr_ok;
      rsc_update_ppb_state(p, rsc_ps_wt_tr_ok, &m->tpsb_rvy_be);
    } else if (ms == rsc_ps_lcl_rec || ms == rsc_ps_shd_rec || ms >= rsc_ps_catchup) {
      if (ms == rsc_ps_remember) {
        p->ppb_pst = rsc_ps_sec_act;
        p->ppb_remember_pending = 1;
        Broadcast(p);
        return;
      }
      // The master router that asks for a catch-up is told of the secondary,
      // as every router is when they decide together.
      if (ms == rsc_ps_catchup) m->tpsb_pst = rsc_ps_sec_act;
      rsc_update_ppb_state(p, ms, &m->tpsb_rvy_be);
    } else {
      rsc_update_ppb_state(p, s, nullptr);
    }
    return;
  }
  if (s > rsc_ps_remember) {
    ERR_TRACE(kSbs, "set_ppb_from_tpsb's doesn't cope with ppb state  %s !!!!", rsc_state_text(s));
    rsc_update_ppb_state(p, s, nullptr);
    return;
  }
  ERR_TRACE(kSbs, "Using all tpsb's to get new state for krid %d in state %s", p->ppb_krid, rsc_state_text(s));
  uint32_t c = rsc_ps_wt_quorum;
  knl_net_full_id_t rvy = {};
  bool have_rvy = false;
  auto in = [&c](std::initializer_list<uint32_t> l) { return std::find(l.begin(), l.end(), c) != l.end(); };
  // A recovery that the routers decide on starts its counting afresh.
  auto restart_count = [p](bool local) {
    if (rsc_prt_counter_t* pc = rsc_counters(p->ppb_krid)) {
      (local ? pc->rsc_lcl_rvy_scanned : pc->rsc_shd_rvy_scanned) = 0;
      pc->rsc_rvy_be[0] = '\0';
    }
  };
  for (auto& t : p->tpsbs) {
    uint32_t b = t->tpsb_pst;
    if (b == rsc_ps_wt_quorum) {
      t->tpsb_pst = rsc_ps_wt_tr_ok;
      rsc_send_dclsrv(t.get());
      b = rsc_ps_wt_tr_ok;
    }
    switch (b) {
      case 0: if (!in({2, 6, 10, 11, 14, 13})) c = 0; break;
      case 2:
        c = 2;
        restart_count(true);
        if (!IsZero(t->tpsb_rvy_be)) rvy = t->tpsb_rvy_be, have_rvy = true;
        break;
      case 6:
        if (c != 2) c = 6, rvy = t->tpsb_rvy_be, have_rvy = true, restart_count(false);
        break;
      case 10:
        if (c != 2 && c != 6) c = 10, rvy = t->tpsb_rvy_be, have_rvy = true, t->tpsb_pst = rsc_ps_sec_act;
        break;
      case 11: if (!in({2, 6, 10})) c = 11; break;
      case 12: if (c != 2) c = 12; break;
      case 13: if (!in({2, 6, 10, 11, 14})) c = 13; break;
      case 14: if (!in({2, 6, 10, 11})) c = 14; break;
      case 15: if (!in({2, 6, 10, 11, 14, 13, 0})) c = 15; break;
      default:
        ERR_TRACE(kSbs, "set_ppb_from_tpsb's ignores tpsb state  %s !!!!", rsc_state_text(b));
        if (c == 1) c = s;
        break;
    }
  }
  if (c == 0) {
    ERR_TRACE(kSbs, "Waiting for TR ok before going remember - krid %d in state %s", p->ppb_krid, rsc_state_text(s));
    return;
  }
  if (c == rsc_ps_remember) {
    const uint32_t q = quo_get_backend_quorum_state(p->ppb_fdbptr);
    if (q == quo_uncertain) {
      ERR_TRACE(kSbs, "Waiting for quorum certainty before going remember - krid %d in state %s", p->ppb_krid,
                rsc_state_text(s));
      return;
    }
    if (q != quo_quorate) {
      if (p->ppb_remember_pending) {
        ERR_TRACE(kSbs, "Cold-start: Can go remember even though inquorate - krid %d in state %s", p->ppb_krid,
                  rsc_state_text(s));
      } else {
        // A minority backend may not serve alone: the transaction manager
        // stops the key range and reschedules its transactions.
        ERR_TRACE(kSbs, "Can't go remember 'cos we are inquorate - krid %d in state %s", p->ppb_krid,
                  rsc_state_text(s));
        if (crm_set_kr_state) crm_set_kr_state(p->ppb_krid, p->ppb_fdbptr, 0, nullptr);
        c = rsc_ps_lcl_rec_cpl;
      }
    }
  }
  p->ppb_remember_pending = 0;
  rsc_update_ppb_state(p, c, have_rvy ? &rvy : nullptr);
}

namespace {

rsc_ppb_t* RecoveringPartition(ncf_fdb_t* f, uint32_t krid, const char* what) {
  rsc_fad_t* fd = f ? rsc_get_fad_or_null(f) : nullptr;
  rsc_ppb_t* p = fd ? rsc_get_ppb(fd, krid) : nullptr;
  if (!p) ERR_TRACE(kSbs, "CRM %s for krid %u which no longer exists on BE", what, krid);
  return p;
}
bool CallOut(const rsc_ppb_t* p) { return (p->ppb_dclflg & (RSC_DCL_TR_CALL_OUT | RSC_DCL_BE_CALL_OUT)) != 0; }

// A catch-up has ended: the secondary stands by until its routers say more.
void CatchUpEnded(rsc_ppb_t* p) {
  p->ppb_pst = rsc_ps_standby;
  rsc_set_ppb_from_tpsbs(p);
}

}  // namespace

qbx_status_t rsc_rcvrycmpl(ncf_fdb_t* f, uint32_t krid) {
  rsc_ppb_t* p = RecoveringPartition(f, krid, "completed recovery");
  if (!p) return QBX_STS_OK;
  switch (p->ppb_pst) {
    case rsc_ps_lcl_rec: rsc_update_ppb_state(p, CallOut(p) ? rsc_ps_active : rsc_ps_lcl_rec_cpl, nullptr); break;
    case rsc_ps_shd_rec: rsc_update_ppb_state(p, rsc_ps_shd_rec_cpl, nullptr); break;
    case rsc_ps_catchup: CatchUpEnded(p); break;
    default:
      ERR_TRACE(kSbs, "CRM recovery complete for krid %u in non-recovery state %d", krid, static_cast<int>(p->ppb_pst));
      break;
  }
  return QBX_STS_OK;
}

qbx_status_t rsc_rcvryincmpl(ncf_fdb_t* f, uint32_t krid, knl_net_full_id_t next, uint32_t done) {
  rsc_ppb_t* p = RecoveringPartition(f, krid, "incomplete recovery");
  if (!p) return QBX_STS_OK;
  ERR_TRACE(kSbs, "CRM recovery incomplete for krid %u after %u transactions", krid, done);
  if (!IsZero(next)) {
    // The recovery goes on from that node: the state's action runs again.
    ERR_TRACE(kSbs, "CRM has requested recovery from node %s next for krid %d", rsc_adr_to_nodnam(&next), krid);
    rsc_update_ppb_state(p, p->ppb_pst, &next);
    return QBX_STS_OK;
  }
  switch (p->ppb_pst) {
    case rsc_ps_lcl_rec: rsc_update_ppb_state(p, CallOut(p) ? rsc_ps_active : rsc_ps_lcl_rec_icpl, nullptr); break;
    case rsc_ps_shd_rec: rsc_update_ppb_state(p, rsc_ps_shd_rec_icpl, nullptr); break;
    case rsc_ps_catchup: CatchUpEnded(p); break;
    default:
      ERR_TRACE(kSbs, "CRM recovery incomplete for krid %u in non-recovery state %d", krid,
                static_cast<int>(p->ppb_pst));
      break;
  }
  return QBX_STS_OK;
}

qbx_status_t rsc_rcvryfail(ncf_fdb_t* f, uint32_t krid) {
  rsc_ppb_t* p = RecoveringPartition(f, krid, "failed recovery");
  if (!p) return QBX_STS_OK;
  switch (p->ppb_pst) {
    case rsc_ps_lcl_rec: {
      // Retried later when the journal is this cluster's or the quorum is
      // not sure; otherwise the next node is tried.
      const bool retry = rsc_node_in_cluster(&p->ppb_rvy_be) || quo_get_backend_quorum_state(f) != quo_quorate;
      rsc_update_ppb_state(p, retry ? rsc_ps_lcl_rec_fail : rsc_ps_lcl_rec_icpl, nullptr);
      break;
    }
    case rsc_ps_shd_rec:
    case rsc_ps_catchup: rsc_update_ppb_state(p, rsc_ps_shd_rec_fail, nullptr); break;
    default:
      ERR_TRACE(kSbs, "CRM recovery failed for krid %u in non-recovery state %d", krid, static_cast<int>(p->ppb_pst));
      break;
  }
  return QBX_STS_OK;
}

qbx_status_t rsc_enq_in_key_range(ncf_fdb_t* f, uint32_t krid, const uint8_t* msg, uint32_t len) {
  ERR_TRACE(kSbs, "rsc_enq_in_key_range called, krid %d", krid);
  // A call-out id holds every message, its partition there or not.
  const uint32_t kind = rsc_krid_kind(krid);
  if (kind == 2 || kind == rsc_krid_tr_call_out || kind == rsc_krid_be_call_out) return QBX_STS_OK;
  rsc_fad_t* d = f ? rsc_get_fad_or_null(f) : nullptr;
  rsc_ppb_t* p = d ? rsc_get_ppb(d, krid) : nullptr;
  if (!p) return QBX_STS_NODSTFND;
  const rsc_krd_t& k = p->ppb_krd;
  const uint32_t key_len = rsc_get_key_length(k.ksd);
  if (k.ksd.empty() || !msg || len < rsc_get_min_msglen(k.ksd)) return QBX_STS_OK;
  if (k.low.size() < key_len || k.high.size() < key_len) return QBX_STS_OK;
  if (rsc_compare_key_func(k.ksd, msg, k.low.data(), false) < 0 ||
      rsc_compare_key_func(k.ksd, msg, k.high.data(), false) > 0)
    return QBX_STS_NODSTFND;
  return QBX_STS_OK;
}

bool rsc_node_in_cluster(const knl_net_full_id_t* id) {
  if (ncf_my_own_node_adr(id)) return true;
  return jnl_probe_journal && jnl_probe_journal(id) >= 0;
}

bool my_own_node(const knl_net_full_id_t* id) {
  if (!NCF_NDB_SELF) return false;
  knl_net_full_id_t own = {};
  ncf_get_node_adr(NCF_NDB_SELF, &own);
  return knl_net_compare_ids(&own, const_cast<knl_net_full_id_t*>(id)) == 0;
}

// A recovery of this node has ended, complete.
static qbx_status_t RecoveryDone(int32_t, int32_t, void* data, int32_t len) {
  RecoveryRef r;
  if (len != sizeof r) return QBX_STS_OK;
  memcpy(&r, data, sizeof r);
  return rsc_rcvrycmpl(r.fdb, r.krid);
}

// A declaration of process `pid` on an IPC connection other than `ipchdl`,
// or null when there is none.
static const rsc_dpb_t* DeclarationElsewhere(uint32_t pid, uint32_t ipchdl) {
  for (auto& d : g_fads)
    for (auto& dp : d->dpbs)
      if (dp->dpb_pid == pid && dp->dpb_mhqid != ipchdl) return dp.get();
  return nullptr;
}

void rsc_deallocate_process_counters(uint32_t ipchdl) {
  // A process id can have declarations on two IPC connections. While the
  // other one still has a declaration the process keeps its block, and the
  // block now ends with that connection.
  for (rsc_prc_pages_t::Process& p : g_pages.processes)
    if (p.ipchdl == ipchdl)
      if (const rsc_dpb_t* other = DeclarationElsewhere(p.pid, ipchdl)) p.ipchdl = other->dpb_mhqid;
  g_pages.Free(ipchdl);
}

rsc_prc_cntr_t* rsc_get_process_counters(uint32_t pid) {
  if (const rsc_prc_pages_t::Process* p = g_pages.Find(pid))
    for (const rsc_prc_pages_t::Page& pg : g_pages.pages)
      if (pg.number == p->page) return reinterpret_cast<rsc_prc_cntr_t*>(pg.ptr + rsc_prc_pages_t::kBlockSize * p->slot);
  return nullptr;
}

void rsc_count_declaration(const rsc_dpb_t* d, rsc_decl_count_t what) {
  rsc_prc_cntr_t* c = rsc_get_process_counters(d->dpb_pid);
  if (!c) return;
  // In the order of rsc_decl_count_t.
#define RSC_ENGINE_COUNTER_FIELD(name) &rsc_prc_cntr_t::name,
  uint32_t rsc_prc_cntr_t::*const fields[] = {RSC_ENGINE_PRC_COUNTERS(RSC_ENGINE_COUNTER_FIELD)};
#undef RSC_ENGINE_COUNTER_FIELD
  ++(c->*fields[what]);
}

rsc_prc_cntr_t* rsc_get_next_prc(uint32_t* context) {
  while (*context < g_pages.processes.size()) {
    const rsc_prc_pages_t::Process& p = g_pages.processes[(*context)++];
    for (const rsc_prc_pages_t::Page& pg : g_pages.pages)
      if (pg.number == p.page) return reinterpret_cast<rsc_prc_cntr_t*>(pg.ptr + rsc_prc_pages_t::kBlockSize * p.slot);
  }
  return nullptr;
}

rsc_fad_t* rsc_facility_up(ncf_fdb_t* f) {
  if (rsc_get_fad_or_null(f)) KNL_DIE("rscncfev.c: FAD already exisits for this FACID");
  auto d = std::make_unique<rsc_fad_t>();
  d->fad_facid = f;
  if (f->fdb_attr & FDB_AT_IS_FE) d->fad_flags |= RSC_FAD_FE;
  if (f->fdb_attr & FDB_AT_IS_RTR) d->fad_flags |= RSC_FAD_TR;
  if (f->fdb_attr & FDB_AT_IS_BE) d->fad_flags |= RSC_FAD_BE;
  ERR_TRACE(kSbs, "Initializing FAD");
  g_fads.push_back(std::move(d));
  return g_fads.back().get();
}

void rsc_forget_fad(ncf_fdb_t* f) {
  g_fads.erase(std::remove_if(g_fads.begin(), g_fads.end(), [f](auto& d) { return d->fad_facid == f; }),
               g_fads.end());
}

void rsc_core_startup(void) {
  if (g_started) return;
  g_started = true;
  rsc_qrm_initialize();
  evt_listen(kSbs, kEvRecoveryDone, RecoveryDone);
}

void rsc_qrm_initialize(void) {
  // What older peers send is converted on arrival by rsc__cnv_from_v2, for
  // queries and (none are asked for) answers alike.
  qbx_status_t sts = qrm_declare_query_handler(RSC_DSP_CODE, rsc__qrm_dispatcher, rsc__cnv_from_v2);
  if (!QBX_STATUS_FAILED(sts)) sts = qrm_dcl_query_context(&g_ctx, 2, RSC_DSP_CODE, nullptr, 0, 1, 4096, rsc__cnv_from_v2);
  if (QBX_STATUS_FAILED(sts)) KNL_DIE(err_qbx_message_text(sts));
}

void rsc_core_last_call(void) { g_pages.DeleteAll(); }

void rsc_send_qrmmsg(const std::vector<ncf_ndb_t*>& to, const std::vector<uint8_t>& msg, ncf_fdb_t* f) {
  Send(f, to, msg);
}

void rsc_tell_joined(rsc_dpb_t* d, const rsc_ppb_t* p) {
  const uint32_t s = p->ppb_pst;
  if (s == rsc_ps_standby) {
    rsc_count_declaration(d, rsc_cnt_standby_decl);
    RaiseChannelEvent(d, QBX_EVTNUM_SRSTANDBY);
  }
  if (rsc_krid_kind(p->ppb_krid) == rsc_krid_tr_call_out) rsc_count_declaration(d, rsc_cnt_tr_call_out_decl);
  if (rsc_krid_kind(p->ppb_krid) == rsc_krid_be_call_out) rsc_count_declaration(d, rsc_cnt_be_call_out_decl);
  if (s == rsc_ps_active || s == rsc_ps_pri_act || s == rsc_ps_remember ||
      (s == rsc_ps_sec_act && !p->ppb_remember_pending)) {
    rsc_count_declaration(d, rsc_cnt_primary_decl);
    RaiseChannelEvent(d, s == rsc_ps_sec_act ? QBX_EVTNUM_SRSECONDARY : QBX_EVTNUM_SRPRIMARY);
    RaiseChannelEvent(d, QBX_EVTNUM_SRRECOVERCMPL);
  }
}

// --- Partition counters ----------------------------------------------------

void rsc_hist_nodename_t::Add(const char* name) {
  // The entry holds a name of its whole width with no terminator.
  memset(hist[next], 0, sizeof hist[next]);
  if (name) memcpy(hist[next], name, strnlen(name, sizeof hist[next]));
  next = (next + 1) % 32;
}

rsc_prt_counter_t rsc_ga_counters[RSC_MAX_KRIDS + 1];

rsc_prt_counter_t* rsc_counters(uint32_t krid) {
  return &rsc_ga_counters[std::min(rsc_krid_slot(krid), RSC_MAX_KRIDS)];
}

std::string rsc_format_start(time_t t) {
  struct tm tmv;
  localtime_r(&t, &tmv);
  static const char* const kDay[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  static const char* const kMon[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d %04d", kDay[tmv.tm_wday % 7], kMon[tmv.tm_mon % 12],
                tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec, tmv.tm_year + 1900);
  return buf;
}

void update_declare_counters(const rsc_ppb_t* p) {
  rsc_prt_counter_t* c = rsc_counters(p->ppb_krid);
  c->rsc_kr_segments = static_cast<uint32_t>(p->ppb_krd.ksd.size());
  auto first4 = [](const std::vector<uint8_t>& b) {
    uint8_t v[4] = {0, 0, 0, 0};
    if (!b.empty()) memcpy(v, b.data(), std::min<size_t>(4, b.size()));
    uint32_t out;
    memcpy(&out, v, 4);
    return out;
  };
  c->rsc_kr_lobound = first4(p->ppb_krd.low);
  c->rsc_kr_hibound = first4(p->ppb_krd.high);
}

void rsc_counters_start(rsc_ppb_t* p, uint32_t pid, time_t now) {
  rsc_prt_counter_t* c = rsc_counters(p->ppb_krid);
  *c = rsc_prt_counter_t{};
  c->fac_indx = p->ppb_fdbptr;
  c->partition_id = p->ppb_krid;
  std::snprintf(c->partition_start, sizeof c->partition_start, "%s", rsc_format_start(now).c_str());
  c->partition_epoch = static_cast<uint32_t>(now);
  std::snprintf(c->image_name, sizeof c->image_name, "XXX.XXX");
  // Only a key-range server names its image; a call-out partition keeps
  // the placeholder.
  char image[65] = "";
  if (pid && rsc_krid_kind(p->ppb_krid) == rsc_krid_range &&
      (knl_get_process_image_name(&pid, image, sizeof image), image[0])) {
    for (char* q = image; *q; ++q) *q = static_cast<char>(toupper(static_cast<unsigned char>(*q)));
    std::snprintf(c->image_name, sizeof c->image_name, "%.63s", image);
  }
}

void rsc_counters_call(rsc_ppb_t* p, uint32_t kind, uint32_t state, int32_t seq, const char* node) {
  rsc_prt_counter_t* c = rsc_counters(p->ppb_krid);
  c->bpt_call_hist.Add(kind);
  c->bpt_call_timestamp.Add(static_cast<uint32_t>(time(nullptr)));
  c->bpt_call_state_hist.Add(state);
  c->bpt_call_seqnr_hist.Add(static_cast<uint32_t>(seq));
  c->bpt_call_node_hist.Add(node);
}

const char* rsc_adr_to_nodnam(const knl_net_full_id_t* id) {
  static char name[256];
  name[0] = 0;
  if (id) knl_net_id_to_name(id, name, sizeof name);
  name[strcspn(name, " ")] = 0;
  return name;
}

const char* node_id_to_name(const knl_net_full_id_t* id) {
  static char name[256];
  name[0] = 0;
  if (id) knl_net_id_to_name(id, name, sizeof name);
  return name;
}

const char* rsc_facnam(const ncf_fdb_t* f) {
  static char name[sizeof f->fdb_f_name + 1];
  name[0] = 0;
  uint32_t length = 0;
  if (f) ncf_get_fac_name(name, &length, const_cast<ncf_fdb_t*>(f));
  return name;
}
