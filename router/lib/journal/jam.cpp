// The journal access manager (see jam.h): declarations of its users, the
// access block of every facility and journal node, the lock block of every
// journal node, the dead-backend scan of every facility on routers, user
// queries and the messages between engines (dispatch code 23).
//
// Blocks refer to nodes and facilities by their sequence and facility
// numbers, never by pointer, so that a node or facility that goes away
// leaves nothing dangling; timers and events carry the same numbers.
#include "router/lib/journal/jam.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "router/lib/journal/jam_internal.h"
#include "router/lib/journal/jnl.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_msgs.h"

namespace {

constexpr int kSbs = env_sbs_jam;
constexpr uint32_t kMaxParticipants = 500;
constexpr uint32_t kUqbFront = 100;  // room in front of a user query for the message header
constexpr uint32_t kScanQuickMaster = 5, kScanQuickOther = 30, kScanSlowFactor = 3;
constexpr uint32_t kUserQueryRetrySecs = 5, kUserQueryRetries = 2;
constexpr uint32_t kOpenRetrySecs = 15, kStandbyGiveUpSecs = 10, kRefusedCandidateSecs = 1;
// The recovery response of the transaction manager, the only user response.
constexpr uint32_t kDtRecoveryResponse = 1534;

// Role tests of this node in a facility.
enum Role { kFe = 0, kRtr = 1, kBe = 2, kTrCallOutOnly = 3, kRtrAndBe = 4 };

bool WeAreA(const ncf_fdb_t* f, Role r) {
  const uint32_t a = f->fdb_attr;
  switch (r) {
    case kFe: return a & FDB_AT_IS_FE;
    case kRtr: return a & FDB_AT_IS_RTR;
    case kBe: return (a & FDB_AT_TR_CALL_OUT) || (a & FDB_AT_IS_BE);
    case kTrCallOutOnly: return (a & FDB_AT_TR_CALL_OUT) && !(a & FDB_AT_IS_BE);
    case kRtrAndBe: return (a & FDB_AT_IS_RTR) && (a & FDB_AT_IS_BE);
  }
  return false;
}

// --- Node ids ----------------------------------------------------------------

bool IsZero(const knl_net_full_id_t& id) {
  static const knl_net_full_id_t zero{};
  return std::memcmp(&id, &zero, sizeof id) == 0;
}
bool SameId(const knl_net_full_id_t& a, const knl_net_full_id_t& b) {
  if (IsZero(a) || IsZero(b)) return IsZero(a) && IsZero(b);
  return knl_net_compare_ids(&a, &b) == 0;
}
knl_net_full_id_t OwnId() {
  knl_net_full_id_t id{};
  if (NCF_NDB_SELF) id = *NCF_NDB_SELF->ndb_idp;
  else knl_net_get_my_full_id(&id);
  return id;
}
bool IsOwn(const knl_net_full_id_t& id) { return !IsZero(id) && ncf_my_own_node_adr(&id); }
knl_net_full_id_t IdOf(ncf_ndb_t* n) {
  knl_net_full_id_t id{};
  if (n) ncf_get_node_adr(n, &id);
  return id;
}
std::string NameOf(const knl_net_full_id_t& id) {
  if (IsZero(id)) return "NONE";
  ncf_ndb_t* n = nullptr;
  if (!QBX_STATUS_FAILED(ncf_get_ndbe_ptr(&id, &n)) && n) return n->ndb_name;
  char names[256] = "";
  knl_net_id_to_name(&id, names, sizeof names);
  return names;
}
const char* NameOf(const ncf_ndb_t* n) { return n ? n->ndb_name.c_str() : "NONE"; }
const char* FacName(const ncf_fdb_t* f) { return f ? f->fdb_f_name : "NOFAC"; }

uint32_t SeqOf(const ncf_ndb_t* n) { return n ? n->ndb_sequence : 0; }
ncf_ndb_t* Ndb(uint32_t seq) { return seq ? ncf_handle_to_ndb(seq) : nullptr; }

// --- Blocks ------------------------------------------------------------------

struct Dpb {
  uint32_t dsp_code;
  jam_evt_rtn_t evt_rtn;
  jam_qry_rtn_t qry_rtn;
  jam_rsp_rtn_t rsp_rtn;
};

struct Jab {
  knl_net_full_id_t opener_node_id{};
  knl_net_full_id_t jnl_node_id{};
  uint32_t nr_hops = 0;
  uint32_t fdb_id = 0;
  uint32_t ndb_seq = 0;  // the neighbour towards the holder; that of the own node when it holds it
  bool open_in_prg = false;
};

struct Jlb {
  bool sby_lock_enqed = false;
  bool jnl_opened = false;
  knl_net_full_id_t jnl_node_id{};
  knl_lksb_t owner_lksb{};
  knl_lksb_t standby_lksb{};
  bool prv_open_failed = false;
  uint32_t open_to_id = 0;
  bool own = false;
  std::vector<qrm_rsp_id_t> waiting;  // standby open requests to answer
};

struct Dbb {
  uint32_t scan_to_id = 0;
  uint32_t fdb_id = 0;
  uint32_t dead_be = 0;   // node sequence, 0 for none
  uint32_t cur_sby = 0;   // node sequence of the candidate asked now
  uint32_t first_sby = 0; // the first candidate for the dead backend
  uint32_t first_sby_idx = 0;
  bool force_open = false;
};

struct Uqb {
  uint32_t id = 0;
  const Dpb* p_dpb = nullptr;
  std::vector<uint8_t> buf;  // kUqbFront bytes, then the query
  uint32_t msg_len = 0;
  knl_net_full_id_t node_id{};
  uint32_t fdb_id = 0;
  uint32_t retry_count = 0;
  uint32_t retry_to_id = 0;
};

struct RspCtx {
  uint8_t code;
  uint32_t uqb_id;  // own user query, 0 for none
  uint32_t dbb_fdb_id;  // standby open request of that facility's scan
  bool forwarded;
  qrm_rsp_id_t nxt_rsp;
};

// Event data of the own events (journal node and facility by number).
struct JamEvt {
  int32_t event;
  knl_net_full_id_t jnl_node_id;
  uint32_t fdb_id;
};

std::vector<std::unique_ptr<Dpb>> g_dpbs;
std::list<Jab> g_jabs;
std::list<Jlb> g_jlbs;  // never erased: their locks' callbacks point at them
std::map<uint32_t, Dbb> g_dbbs;
std::map<uint32_t, std::unique_ptr<Uqb>> g_uqbs;
uint32_t g_next_uqb = 0;
qrm_qcr_t* g_nr_ctx = nullptr;
qrm_qcr_t* g_be_ctx = nullptr;
bool g_started = false;
jam_transport_t g_transport = nullptr;
jam_responder_t g_responder = nullptr;

// The configured backends of one facility.
struct BeCache {
  uint32_t fdb_id = 0;
  bool stale = true;
  std::vector<uint32_t> seqs;
} g_be_cache;

Dpb* FindDpb(uint32_t dsp_code) {
  for (auto& d : g_dpbs)
    if (d->dsp_code == dsp_code) return d.get();
  return nullptr;
}

Jab* FindJab(const ncf_fdb_t* f, const knl_net_full_id_t& jnl, bool create) {
  for (Jab& j : g_jabs)
    if (j.fdb_id == f->fdb_id && SameId(j.jnl_node_id, jnl)) return &j;
  if (!create) return nullptr;
  g_jabs.emplace_back();
  Jab& j = g_jabs.back();
  j.jnl_node_id = jnl;
  j.fdb_id = f->fdb_id;
  return &j;
}

Jlb* FindJlb(const knl_net_full_id_t& jnl, bool create) {
  for (Jlb& l : g_jlbs)
    if (SameId(l.jnl_node_id, jnl)) return &l;
  if (!create) return nullptr;
  g_jlbs.emplace_back();
  Jlb& l = g_jlbs.back();
  l.jnl_node_id = jnl;
  l.own = IsOwn(jnl);
  jam_init_jnl_lock(&l.owner_lksb, 'o', l.own ? nullptr : &jnl);
  jam_init_jnl_lock(&l.standby_lksb, 's', l.own ? nullptr : &jnl);
  l.owner_lksb.type = 1;
  l.standby_lksb.type = 2;
  l.owner_lksb.pcallbackparam = &l;
  l.standby_lksb.pcallbackparam = &l;
  return &l;
}

Jlb* JlbOfLock(const knl_lksb_t* lk) {
  for (Jlb& l : g_jlbs)
    if (&l.owner_lksb == lk || &l.standby_lksb == lk) return &l;
  return nullptr;
}

Dbb* FindDbb(const ncf_fdb_t* f, bool create) {
  auto it = g_dbbs.find(f->fdb_id);
  if (it != g_dbbs.end()) return &it->second;
  if (!create) return nullptr;
  Dbb& d = g_dbbs[f->fdb_id];
  d.fdb_id = f->fdb_id;
  return &d;
}

// Journals are those of the facility's configured backends: reports and
// requests naming any other node are dropped, so that a peer cannot make
// this engine keep blocks for made-up nodes.
bool ConfiguredBackend(ncf_fdb_t* f, const knl_net_full_id_t& id) {
  if (!f || IsZero(id)) return false;
  ncf_ndb_t* n = nullptr;
  if (QBX_STATUS_FAILED(ncf_get_ndbe_ptr(&id, &n)) || !n) return false;
  ncf_fac_t* m = ncf_find_facb(n, f);
  return m && (m->fac_be & ROL_CFG);
}

// A journal node that a partner names is one of the facility's backends.
// Only routers have the facility's backends configured; a node that is no
// router of it knows just its routers, and takes the word of one of them.
bool NamedBackend(ncf_fdb_t* f, const knl_net_full_id_t& id, ncf_ndb_t* sender) {
  if (ConfiguredBackend(f, id)) return true;
  if (!f || IsZero(id) || WeAreA(f, kRtr) || !sender || sender == NCF_NDB_SELF) return false;
  ncf_fac_t* m = ncf_find_facb(sender, f);
  return m && (m->fac_tr & ROL_CFG);
}

bool HeldHere(const Jab& j) { return NCF_NDB_SELF && j.ndb_seq == NCF_NDB_SELF->ndb_sequence; }

// --- Sending -----------------------------------------------------------------

// The query/response manager converts the message by its type for the
// nodes of another architecture.
qbx_status_t Transport(qrm_qcr_t* ctx, ncf_ndb_t* const* party_lst, const void* msg, uint32_t len, void* q_parm,
                       ncf_fdb_t* f) {
  const int dtype = msg && len ? jam_msg_dtype(static_cast<const uint8_t*>(msg)[0]) : 0;
  const int* pdtype = dtype ? &dtype : nullptr;
  if (g_transport) return g_transport(ctx, party_lst, msg, len, q_parm, f, pdtype);
  return qrm_query(ctx, party_lst, msg, len, q_parm, f, pdtype);
}

// A query with a response to one node; the context comes back to the
// response handler (at once when it cannot be sent).
void SendMsg(ncf_ndb_t* to, ncf_fdb_t* f, const void* msg, uint32_t len, RspCtx* ctx) {
  ncf_ndb_t* party[] = {to, nullptr};
  Transport(g_be_ctx, party, msg, len, ctx, f);
}

// The nodes of an address list; with both routers of backends and
// backends of routers asked for, a router call-out node that is no backend
// counts itself in.
std::vector<ncf_ndb_t*> Participants(ncf_fdb_t* f, int subset, uint32_t selector) {
  std::vector<ncf_ndb_t*> list(kMaxParticipants + 1, nullptr);
  std::vector<ncf_ndb_t*> out;
  if (!QBX_STATUS_FAILED(ncf_get_address_list(f, subset, selector, list.data(), kMaxParticipants + 1)))
    for (ncf_ndb_t* n : list) {
      if (!n) break;
      out.push_back(n);
    }
  if ((selector & NCF_LD_ARB) && (selector & NCF_LD_ABR) && WeAreA(f, kTrCallOutOnly) && NCF_NDB_SELF &&
      std::find(out.begin(), out.end(), NCF_NDB_SELF) == out.end())
    out.push_back(NCF_NDB_SELF);
  return out;
}

// A report to the facility's routers of backends and backends of routers,
// the own node left out.
void SendPlQuery(ncf_fdb_t* f, const void* msg, uint32_t len) {
  std::vector<ncf_ndb_t*> to;
  for (ncf_ndb_t* n : Participants(f, NCF_SUBSET_CONFIGURED, NCF_LD_ARB | NCF_LD_ABR))
    if (n != NCF_NDB_SELF) to.push_back(n);
  if (to.empty()) {
    ERR_TRACE(kSbs, "jam_send_pl_query?no participants for query");
    return;
  }
  to.push_back(nullptr);
  Transport(g_nr_ctx, to.data(), msg, len, nullptr, f);
}

// Answers the standby open requests waiting on the block.
void AnswerWaiting(Jlb* l, qbx_status_t sts) {
  std::vector<qrm_rsp_id_t> waiting;
  waiting.swap(l->waiting);
  const uint32_t net = knl_htonl(static_cast<uint32_t>(sts));
  for (const qrm_rsp_id_t& r : waiting) jam_respond(&r, &net, sizeof net, 0);
}

// --- Events to users -----------------------------------------------------------

void RaiseUserEvent(int32_t event, const knl_net_full_id_t& jnl, const ncf_fdb_t* f) {
  JamEvt e{event, jnl, f->fdb_id};
  evt_gen(kSbs, JAM_EV_DISPATCH_JAM_EVENT, &e, sizeof e);
}

// --- Reports of opens and closes ----------------------------------------------

const char* CodeName(uint8_t code) { return code == QMC_JNL_UP ? "JNL_UP" : "JNL_DOWN"; }

void BroadcastJnlEvent(uint8_t code, const Jab& j, ncf_fdb_t* f, uint32_t hops, ncf_ndb_t* target) {
  if (hops >= 2) {
    ERR_TRACE(kSbs, "jam_broadcast_jnl_event?suppressing %s broadcast for %s, %s; too many hops", CodeName(code),
              NameOf(j.jnl_node_id).c_str(), FacName(f));
    return;
  }
  jam_qmc_jnl_up_msg_t m{};
  m.hdr.code = code;
  m.hdr.jnl_node_id = j.jnl_node_id;
  m.opener_node_id = j.opener_node_id;
  m.nr_hops = static_cast<uint8_t>(hops + 1);
  m.suppress_brd = WeAreA(f, kRtrAndBe) ? 1 : 0;
  if (target) {
    ncf_ndb_t* party[] = {target, nullptr};
    qbx_status_t sts = Transport(g_nr_ctx, party, &m, sizeof m, nullptr, f);
    if (QBX_STATUS_FAILED(sts)) KNL_DIE(err_qbx_message_text(sts));
    return;
  }
  SendPlQuery(f, &m, sizeof m);
}

void ReportJnlOpen(const knl_net_full_id_t& opener, const knl_net_full_id_t& jnl, uint32_t hops, ncf_fdb_t* f,
                   ncf_ndb_t* neighbour, bool suppress) {
  if (SameId(opener, jnl))
    if (Jlb* l = FindJlb(jnl, false)) l->prv_open_failed = false;
  if (IsOwn(opener) && hops != 0) return;  // the echo of the own report
  if (neighbour != NCF_NDB_SELF && !NamedBackend(f, jnl, neighbour)) {
    ERR_TRACE(kSbs, "jam_report_jnl_open?%s is no backend of %s, report dropped", NameOf(jnl).c_str(), FacName(f));
    return;
  }
  Jab* j = FindJab(f, jnl, true);
  if (!SameId(j->opener_node_id, opener) || hops < j->nr_hops) {
    if (HeldHere(*j)) {
      ERR_TRACE(kSbs, "jam_report_jnl_open?jnl already opened by own node, %s, %s", NameOf(jnl).c_str(), FacName(f));
    } else {
      const bool had_holder = j->ndb_seq != 0;
      j->opener_node_id = opener;
      j->nr_hops = hops;
      j->open_in_prg = false;
      j->ndb_seq = SeqOf(neighbour);
      if (!had_holder) RaiseUserEvent(JAM_EVT_JNL_UP, jnl, f);
      if (suppress)
        ERR_TRACE(kSbs, "jam_report_jnl_open?suppressing echoed jnl open report, sender was TR+BE");
      else
        BroadcastJnlEvent(QMC_JNL_UP, *j, f, j->nr_hops, nullptr);
    }
  }
  if (Jlb* l = FindJlb(jnl, false); l && l->open_to_id) {
    tim_cancel_timer(l->open_to_id);
    l->open_to_id = 0;
    AnswerWaiting(l, QBX_STS_OK);
  }
}

void StartDeadBeScan(ncf_fdb_t* f, bool quickly);

void ReportJnlClose(const knl_net_full_id_t& jnl, ncf_fdb_t* f, ncf_ndb_t* reporter, bool suppress) {
  Jab* j = FindJab(f, jnl, false);
  if (!j) return;  // never known here
  if (j->ndb_seq && reporter && j->ndb_seq == reporter->ndb_sequence) {
    j->ndb_seq = 0;
    RaiseUserEvent(JAM_EVT_JNL_DOWN, jnl, f);
    if (!suppress) BroadcastJnlEvent(QMC_JNL_DOWN, *j, f, j->nr_hops % 2, nullptr);
    j->opener_node_id = knl_net_full_id_t{};
    j->nr_hops = 0;
    if (WeAreA(f, kRtr)) StartDeadBeScan(f, true);
  } else if (j->ndb_seq) {
    // A stale report: the journal is still held through another neighbour.
    if (!suppress) BroadcastJnlEvent(QMC_JNL_UP, *j, f, j->nr_hops, nullptr);
  }
}

void CloseJab(Jab* j) {
  ncf_fdb_t* f = ncf_handle_to_fdb(j->fdb_id);
  if (!f) return;
  if (HeldHere(*j) || (IsOwn(j->opener_node_id) && j->ndb_seq) || j->open_in_prg) {
    j->open_in_prg = false;
    RaiseUserEvent(JAM_EVT_CLOSE_JNL, j->jnl_node_id, f);
    ReportJnlClose(j->jnl_node_id, f, NCF_NDB_SELF, false);
  }
}

// --- Opening and closing journals -----------------------------------------------

void ReleaseLocks(Jlb* l) {
  if (l->own) {
    jam_free_own_jnl_lock(&l->owner_lksb);
  } else {
    knl_free_node_lock(&l->owner_lksb);
    knl_free_node_lock(&l->standby_lksb);
  }
}

void OpenJnlForFacs(Jlb* l) {
  if (l->owner_lksb.ui32lockid == KNL_LOCK_NONE) {
    ERR_TRACE(kSbs, "jam__open_jnl_for_facs?open for node %s ignored, not locked", NameOf(l->jnl_node_id).c_str());
  } else {
    l->jnl_opened = true;
    ncf_fdb_t* f = nullptr;
    uint32_t ctx = 0;
    while (ncf_get_next_fac_id(&f, &ctx) == NCF_S_NORMAL && f) {
      if (!WeAreA(f, kBe)) continue;
      Jab* j = FindJab(f, l->jnl_node_id, true);
      if (HeldHere(*j) || j->open_in_prg) continue;
      j->open_in_prg = true;
      RaiseUserEvent(JAM_EVT_OPEN_JNL, l->jnl_node_id, f);
    }
  }
  AnswerWaiting(l, QBX_STS_OK);
}

void CloseJlb(Jlb* l) {
  if (l->jnl_opened) {
    l->jnl_opened = false;
    std::vector<Jab*> mine;
    for (Jab& j : g_jabs)
      if (SameId(j.jnl_node_id, l->jnl_node_id)) mine.push_back(&j);
    for (Jab* j : mine) CloseJab(j);
    ReleaseLocks(l);
  } else if (l->sby_lock_enqed) {
    ReleaseLocks(l);
  }
  l->sby_lock_enqed = false;
  l->prv_open_failed = true;
  AnswerWaiting(l, QBX_STS_OK);
}

void LockAndOpenJnl(const knl_net_full_id_t& jnl) {
  Jlb* l = FindJlb(jnl, true);
  l->prv_open_failed = false;
  if (l->jnl_opened) {
    OpenJnlForFacs(l);
    return;
  }
  if (l->own) {
    qbx_status_t sts = jam_lock_own_jnl(&l->owner_lksb);
    if (sts != QBX_STS_OK) KNL_DIE(err_qbx_message_text(sts));
    OpenJnlForFacs(l);
    return;
  }
  if (l->sby_lock_enqed) {
    // The outstanding standby request opens it.
    l->prv_open_failed = true;
    AnswerWaiting(l, QBX_STS_OK);
    return;
  }
  // Granted only while the owner's engine does not hold it: the node is down.
  jam_init_jnl_lock(&l->owner_lksb, 'o', &l->jnl_node_id);
  l->owner_lksb.type = 1;
  l->owner_lksb.pcallbackparam = l;
  if (knl_get_cluster_lock(&l->owner_lksb, 0, 0, 1, 0) != QBX_STS_OK) {
    // The node is alive: its own engine holds the journal. Whoever waits is
    // told so rather than left waiting.
    ERR_TRACE(kSbs, "jam__lock_and_open_jnl?owner lock of %s refused, its engine holds it",
              NameOf(l->jnl_node_id).c_str());
    l->prv_open_failed = true;
    AnswerWaiting(l, JAM_STS_JOUNOTAVA);
    return;
  }
  l->sby_lock_enqed = true;
  jam_init_jnl_lock(&l->standby_lksb, 's', &l->jnl_node_id);
  l->standby_lksb.type = 2;
  l->standby_lksb.pcallbackparam = l;
  qbx_status_t sts = knl_get_cluster_lock(&l->standby_lksb, 1, 1, 1, 1);
  if (sts != QBX_STS_OK) KNL_DIE(err_qbx_message_text(sts));
}

void OpenJnlIfVisible(Jlb* l) {
  l->open_to_id = 0;
  jnl_all_disks_description_t d;
  if (jnl_get_journal_defn(l->own ? nullptr : &l->jnl_node_id, &d) != QBX_STS_OK) {
    l->prv_open_failed = true;
    AnswerWaiting(l, JAM_STS_JOUNOTAVA);
    return;
  }
  LockAndOpenJnl(l->jnl_node_id);
}

// Journal nodes open here and used by no facility any more are closed.
bool JnlOpenedAndInUse(const Jlb& l) {
  for (const Jab& j : g_jabs)
    if (SameId(j.jnl_node_id, l.jnl_node_id) && (HeldHere(j) || j.open_in_prg)) return true;
  return false;
}

// --- Dead-backend scan --------------------------------------------------------

std::vector<uint32_t>& ConfiguredBackends(ncf_fdb_t* f) {
  if (g_be_cache.stale || g_be_cache.fdb_id != f->fdb_id) {
    g_be_cache.seqs.clear();
    for (ncf_ndb_t* n : Participants(f, NCF_SUBSET_CONFIGURED, NCF_LD_ABR)) g_be_cache.seqs.push_back(n->ndb_sequence);
    g_be_cache.fdb_id = f->fdb_id;
    g_be_cache.stale = false;
  }
  return g_be_cache.seqs;
}

// The configured backend after `after` (0: the first), wrapping round; 0
// only when the facility has none.
uint32_t NextConfiguredBe(ncf_fdb_t* f, uint32_t after) {
  const std::vector<uint32_t>& list = ConfiguredBackends(f);
  if (list.empty()) {
    ERR_TRACE(kSbs, "jam_get_next_cnfg_be?no configured BEs available for %s", FacName(f));
    return 0;
  }
  auto it = std::find(list.begin(), list.end(), after);
  if (after == 0 || it == list.end() || ++it == list.end()) return list.front();
  return *it;
}

void StartDeadBeScan(ncf_fdb_t* f, bool quickly) {
  Dbb* d = FindDbb(f, true);
  if (d->scan_to_id || d->dead_be) {
    ERR_TRACE(kSbs, "jam_start_dead_be_scan?scan already started for %s", FacName(f));
    return;
  }
  uint32_t secs = (f->fdb_status & FDB_ST_QM_TR) ? kScanQuickMaster : kScanQuickOther;
  if (!quickly) secs *= kScanSlowFactor;
  tim_set_timer(kSbs, JAM_EV_SCAN_DEAD_BE, &f->fdb_id, sizeof f->fdb_id, secs, &d->scan_to_id);
}

void StopDeadBeScan(ncf_fdb_t* f) {
  Dbb* d = FindDbb(f, false);
  if (!d) return;
  if (d->scan_to_id) tim_cancel_timer(d->scan_to_id);
  d->scan_to_id = 0;
  d->dead_be = d->cur_sby = d->first_sby = 0;
}

bool ClusterMember(ncf_ndb_t* n) { return ncf_is_cluster_member(n) != 0; }

uint32_t FirstStandbyBe(Dbb* d, ncf_fdb_t* f) {
  uint32_t cand = d->dead_be;
  for (uint32_t i = 0; i < d->first_sby_idx; ++i) {
    cand = NextConfiguredBe(f, cand);
    if (cand == d->dead_be || cand == 0) break;
  }
  if (cand == d->dead_be || cand == 0) {
    d->first_sby_idx = 0;
    cand = d->dead_be;
  }
  return cand;
}

void SendSbyOpenReq(Dbb* d, ncf_fdb_t* f) {
  ncf_ndb_t* cand = Ndb(d->cur_sby);
  ncf_ndb_t* dead = Ndb(d->dead_be);
  const char* refusal = nullptr;
  if (!cand || !dead) {
    refusal = "node gone";
  } else if (cand != dead) {
    const bool jc = ClusterMember(dead), sc = ClusterMember(cand);
    if (jc && !sc) refusal = "jnl_clustered/sby_not";
    else if (sc && !jc) refusal = "sby_clustered/jnl_not";
    else if (!jc && !sc && !(f->fdb_status & FDB_ST_QM_TR)) refusal = "not_in_cluster/not_master_TR";
  }
  if (refusal) {
    ERR_TRACE(kSbs, "jam__send_sby_open_req?to node %s for %s JNL ignored (%s), %s", NameOf(cand), NameOf(dead), refusal,
              FacName(f));
    tim_set_timer(kSbs, JAM_EV_POLL_NEXT_STANDBY_BE, &f->fdb_id, sizeof f->fdb_id, kRefusedCandidateSecs, nullptr);
    return;
  }
  ERR_TRACE(kSbs, "jam__send_sby_open_req?(%sforced) for %s JNL to %s, %s", d->force_open ? "" : "un", NameOf(dead),
            NameOf(cand), FacName(f));
  jam_qmc_sby_open_req_msg_t m{};
  m.hdr.code = QMC_SBY_OPEN_REQ;
  m.hdr.jnl_node_id = IdOf(dead);
  m.force_open = d->force_open ? 1 : 0;
  SendMsg(cand, f, &m, sizeof m, new RspCtx{QMC_SBY_OPEN_REQ, 0, f->fdb_id, false, {}});
}

void PollNextDeadBe(Dbb* d, ncf_fdb_t* f) {
  d->force_open = false;
  const uint32_t first = NextConfiguredBe(f, 0);
  if (!first) {
    d->dead_be = 0;
    return;
  }
  uint32_t start = first;
  if (d->dead_be) {
    start = NextConfiguredBe(f, d->dead_be);
    if (start == first) {
      ++d->first_sby_idx;
      d->dead_be = 0;
      StartDeadBeScan(f, false);
      return;
    }
  }
  uint32_t cur = start;
  bool found = false;
  do {
    ncf_ndb_t* n = Ndb(cur);
    knl_net_full_id_t id = IdOf(n);
    if (n && !jam_get_jnl_ndbptr(f, &id)) {
      found = true;
      break;
    }
    cur = NextConfiguredBe(f, cur);
  } while (cur != first && cur != 0);
  if (found) {
    d->dead_be = cur;
    ERR_TRACE(kSbs, "jam_poll_next_dead_be?next dead BE is %s for %s", NameOf(Ndb(cur)), FacName(f));
    d->cur_sby = d->first_sby = FirstStandbyBe(d, f);
    SendSbyOpenReq(d, f);
    return;
  }
  if (start != first) {
    ++d->first_sby_idx;
    d->dead_be = 0;
    StartDeadBeScan(f, false);
  } else {
    ERR_TRACE(kSbs, "jam_poll_next_dead_be?all BE journals available for %s", FacName(f));
    d->dead_be = 0;
  }
}

// --- User queries -------------------------------------------------------------

// A query was answered by its handler (any other status is that of a
// failure: the link, a time-out, the facility or the handler).
bool Answered(qbx_status_t rsp_sts) { return rsp_sts == QRM_STS_NORMAL || rsp_sts == QBX_STS_OK; }

void FinishUserQuery(Uqb* u, qbx_status_t sts, void* rsp, uint32_t len, ncf_ndb_t* node) {
  ncf_fdb_t* f = ncf_handle_to_fdb(u->fdb_id);
  std::unique_ptr<Uqb> hold = std::move(g_uqbs[u->id]);
  g_uqbs.erase(u->id);
  if (!u->p_dpb->rsp_rtn) return;
  if (QBX_STATUS_FAILED(sts))
    u->p_dpb->rsp_rtn(sts, u->buf.data() + kUqbFront, u->msg_len, node, f);
  else
    u->p_dpb->rsp_rtn(sts, rsp, len, node, f);
}

// Answers to queries delivered here carry this in place of a dispatch code
// (the query's id in `usecnt`).
constexpr uint16_t kLocalRsp = 0xFFFF;

void SendUserQuery(Uqb* u) {
  u->retry_to_id = 0;
  ncf_fdb_t* f = ncf_handle_to_fdb(u->fdb_id);
  if (Jab* j = f ? FindJab(f, u->node_id, false) : nullptr) {
    if (HeldHere(*j)) {
      // Held here: the user answers it here, from the event loop.
      evt_gen(kSbs, JAM_EV_LOCAL_USER_QUERY, &u->id, sizeof u->id);
      return;
    }
    if (j->open_in_prg && IsOwn(u->node_id)) {
      // The own journal is being opened here: asked again shortly.
      tim_set_timer(kSbs, JAM_EV_SEND_USER_QUERY, &u->id, sizeof u->id, 1, &u->retry_to_id);
      return;
    }
  }
  ncf_ndb_t* target = f ? jam_get_jnl_ndbptr(f, &u->node_id) : nullptr;
  if (f && !target && !WeAreA(f, kRtr)) {
    std::vector<ncf_ndb_t*> rtrs = Participants(f, NCF_SUBSET_REACHABLE, NCF_LD_ARB);
    if (!rtrs.empty()) target = rtrs.front();
  }
  if (!target) {
    FinishUserQuery(u, JAM_STS_NOROUTERAVA, nullptr, 0, nullptr);
    return;
  }
  jam_qmc_usr_qry_hdr_t h{};
  h.hdr.code = QMC_USR_QRY;
  h.hdr.jnl_node_id = u->node_id;
  h.usr_qry_len = u->msg_len;
  h.h_len = sizeof h;
  h.dsp_code = static_cast<uint8_t>(u->p_dpb->dsp_code);
  uint8_t* at = u->buf.data() + kUqbFront - sizeof h;
  std::memcpy(at, &h, sizeof h);
  SendMsg(target, f, at, static_cast<uint32_t>(sizeof h + u->msg_len), new RspCtx{QMC_USR_QRY, u->id, 0, false, {}});
}

void UserQueryAnswered(Uqb* u, qbx_status_t sts, void* msg, uint32_t len, ncf_ndb_t* node) {
  if (Answered(sts) && len > 0) {
    FinishUserQuery(u, JAM_STS_SUCCESS, msg, len, node);
    return;
  }
  ncf_fdb_t* f = ncf_handle_to_fdb(u->fdb_id);
  const bool holder_known = f && jam_get_jnl_ndbptr(f, &u->node_id) != nullptr;
  if (f && (holder_known || u->retry_count < kUserQueryRetries)) {
    if (!holder_known) ++u->retry_count;
    tim_set_timer(kSbs, JAM_EV_SEND_USER_QUERY, &u->id, sizeof u->id, kUserQueryRetrySecs, &u->retry_to_id);
    return;
  }
  FinishUserQuery(u, JAM_STS_JNLNODEUNREACH, nullptr, 0, node);
}

// A user query arrived: answered by the holder's user, forwarded towards
// the holder, or answered empty.
void UserQueryReceived(qrm_rsp_id_t* rsp_id, const jam_msg_view_t& v, const uint8_t* raw, uint32_t raw_len,
                       ncf_ndb_t* sender, ncf_fdb_t* f) {
  Dpb* d = FindDpb(v.dsp_code);
  Jab* j = f ? FindJab(f, v.jnl_node_id, false) : nullptr;
  if (!d || !j) {
    if (!d)
      ERR_TRACE(kSbs, "jam_qrm_query_handler?user query for undeclared code %u from %s", v.dsp_code, NameOf(sender));
    jam_respond(rsp_id, nullptr, 0, 0);
    return;
  }
  if (HeldHere(*j)) {
    if (!d->qry_rtn) {
      jam_respond(rsp_id, nullptr, 0, 0);
      return;
    }
    d->qry_rtn(rsp_id, sender, f, const_cast<uint8_t*>(v.usr_qry), v.usr_qry_len);
    return;
  }
  ncf_ndb_t* next = Ndb(j->ndb_seq);
  if (next && next != sender) {
    SendMsg(next, f, raw, raw_len, new RspCtx{QMC_USR_QRY, 0, 0, true, *rsp_id});
    return;
  }
  // No holder known here, or the way back to the sender: an empty answer
  // lets the querier ask again.
  jam_respond(rsp_id, nullptr, 0, 0);
}

void SbyOpenReqReceived(qrm_rsp_id_t* rsp_id, const jam_msg_view_t& v, ncf_ndb_t* sender, ncf_fdb_t* f) {
  if (!NamedBackend(f, v.jnl_node_id, sender)) {
    const uint32_t net = knl_htonl(static_cast<uint32_t>(JAM_STS_JOUNOTAVA));
    jam_respond(rsp_id, &net, sizeof net, 0);
    return;
  }
  Jlb* l = FindJlb(v.jnl_node_id, true);
  if (l->open_to_id && !v.force_open) {
    const uint32_t net = knl_htonl(static_cast<uint32_t>(QBX_STS_OK));
    jam_respond(rsp_id, &net, sizeof net, 0);
    return;
  }
  if (v.force_open || l->jnl_opened || l->open_to_id || l->sby_lock_enqed || !l->prv_open_failed) {
    l->waiting.push_back(*rsp_id);
    if (l->open_to_id || l->sby_lock_enqed) {
      ERR_TRACE(kSbs, "jam_qrm_query_handler?jnl open pending, sby open req queued, node %s",
                NameOf(l->jnl_node_id).c_str());
    } else if (l->prv_open_failed) {
      tim_set_timer(kSbs, JAM_EV_OPEN_JNL_IF_VISIBLE, &l->jnl_node_id, sizeof l->jnl_node_id, kOpenRetrySecs,
                    &l->open_to_id);
    } else {
      OpenJnlIfVisible(l);
    }
    return;
  }
  const uint32_t net = knl_htonl(static_cast<uint32_t>(JAM_STS_JOUNOTAVA));
  jam_respond(rsp_id, &net, sizeof net, 0);
}

bool ReadId(const void* msgptr, int32_t len, knl_net_full_id_t* id) {
  if (len != static_cast<int32_t>(sizeof *id)) return false;
  std::memcpy(id, msgptr, sizeof *id);
  return true;
}
bool ReadU32(const void* msgptr, int32_t len, uint32_t* v) {
  if (len != 4) return false;
  std::memcpy(v, msgptr, 4);
  return true;
}

// --- Record types ---------------------------------------------------------------

const ddc_type_def_t kTypes[] = {
    {JAM_DT_HDR, "jam_hdr_t", 0, "%UL*flink%UL*blink"},
    {JAM_DT_DBB_HDR, "jam_dbb_hdr_t", 0, "%UL*flink%UL*blink"},
    {JAM_DT_DPB_HDR, "jam_dpb_hdr_t", 0, "%UL*flink%UL*blink"},
    {JAM_DT_JAB_HDR, "jam_jab_hdr_t", 0, "%UL*flink%UL*blink"},
    {JAM_DT_JLB_HDR, "jam_jlb_hdr_t", 0, "%UL*flink%UL*blink"},
    {JAM_DT_EVT_HDR, "jam_evt_hdr_t", 0, "%UL*flink%UL*blink"},
    {JAM_DT_DEC_PAR_BLK, "jam_dec_par_blk_t", 0, "%ULdsp_code%UB*event_rtn%UB*query_rtn%UB*response_rtn"},
    {JAM_DT_USR_QRY_BLK, "jam_usr_qry_blk_t", 0,
     "%O(jam_dec_par_blk_t)*p_dpb%UB*p_msg%ULmsg_len%O(knl_net_full_id_t)node_id%UB*p_fdb%ULretry_count"},
    {JAM_DT_DEAD_BE_BLK, "jam_dead_be_blk_t", 0,
     "%ULscan_to_id%UB*p_fdb%UB*dead_be_ndbptr%UB*cur_sby_ndbptr%ULfirst_sby_idx%Bforce_open"},
    {JAM_DT_CODE, "jam_code_t", 0, "%E(QMC_USR_QRY,QMC_JNL_UP,QMC_JNL_DOWN,QMC_SBY_OPEN_REQ)code"},
    {JAM_DT_RSP_CTX_BLK, "jam_rsp_ctx_blk_t", 0,
     "%O(jam_code_t)code%O(jam_usr_qry_blk_t)*p_uqb%O(jam_dead_be_blk_t)*p_dbb%UB*nxt_rsp"},
    {JAM_DT_JNL_LOCK_BLK, "jam_jnl_lock_blk_t", 0,
     "%Bsby_lock_enqed%Bjnl_opened%O(knl_net_full_id_t)jnl_node_id%O(knl_lksb_t)owner_lksb"
     "%O(knl_lksb_t)standby_lksb%Bprv_open_failed%ULopen_to_id"},
    {JAM_DT_JNL_ACS_BLK, "jam_jnl_acs_blk_t", 0,
     "%O(knl_net_full_id_t)opener_node_id%O(knl_net_full_id_t)jnl_node_id%ULnr_hops%UB*p_fdb%UB*ndbptr"
     "%ULopen_in_prg"},
    {JAM_DT_QRM_MSG_HDR, "jam_qrm_msg_hdr_t", sizeof(jam_qrm_msg_hdr_t),
     "%UCcode%UCpadding%O(knl_net_full_id_t)jnl_node_id"},
    {JAM_DT_USR_QRY_HDR, "jam_qmc_usr_qry_hdr_t", sizeof(jam_qmc_usr_qry_hdr_t),
     "%O(jam_qrm_msg_hdr_t)hdr%2UCpadding%ULusr_qry_len%UCh_len%UCdsp_code%2UCpadding_next_bnd"},
    {JAM_DT_JNL_UP_MSG, "jam_qmc_jnl_up_msg_t", sizeof(jam_qmc_jnl_up_msg_t),
     "%O(jam_qrm_msg_hdr_t)hdr%O(knl_net_full_id_t)opener_node_id%UCnr_hops%UCpadding%ULsuppress_brd"},
    {JAM_DT_SBY_OPEN_REQ_MSG, "jam_qmc_sby_open_req_msg_t", sizeof(jam_qmc_sby_open_req_msg_t),
     "%O(jam_qrm_msg_hdr_t)hdr%2UCpadding%ULforce_open"},
};

void DefineTypes() {
  ddc_define_types(kTypes, sizeof kTypes / sizeof kTypes[0]);
}

}  // namespace

// --- Outside the engine's users ----------------------------------------------------

int jam_msg_dtype(uint8_t code) {
  switch (code) {
    case QMC_USR_QRY: return JAM_DT_USR_QRY_HDR;
    case QMC_JNL_UP:
    case QMC_JNL_DOWN: return JAM_DT_JNL_UP_MSG;
    case QMC_SBY_OPEN_REQ: return JAM_DT_SBY_OPEN_REQ_MSG;
    default: return 0;
  }
}

bool jam_convert_msg(const void* msg, uint32_t len, ddc_marshal_operation_t* op, std::vector<uint8_t>* out) {
  const auto* b = static_cast<const uint8_t*>(msg);
  if (!b || len == 0) return false;
  const int dtype = jam_msg_dtype(b[0]);
  if (!dtype) return false;
  // Room for the host form: 1.2 times the length, at least the type's size.
  const uint32_t size = ddc_dtype_to_size(dtype);
  out->assign(std::max<size_t>(size, len + len / 5), 0);
  std::vector<uint8_t> in(b, b + len);
  uint32_t rlen = len;
  op->mop_flags |= DDC_MOP_NET_TO_HOST;
  if (ddc_marshal_msg(out->data(), dtype, in.data(), op, &rlen, nullptr) != QBX_STS_OK || rlen > len) return false;
  if (dtype == JAM_DT_USR_QRY_HDR) {
    // The query itself, where the converted header says it starts.
    jam_qmc_usr_qry_hdr_t h;
    std::memcpy(&h, out->data(), sizeof h);
    if (h.h_len < rlen || h.h_len > len) return false;
    const uint32_t tail = len - h.h_len;
    if (h.h_len + static_cast<size_t>(tail) > out->size()) out->resize(h.h_len + static_cast<size_t>(tail));
    std::memcpy(out->data() + h.h_len, b + h.h_len, tail);
    out->resize(h.h_len + static_cast<size_t>(tail));
  } else {
    out->resize(size);
  }
  return true;
}

bool jam_read_msg(const void* msg, uint32_t len, jam_msg_view_t* out) {
  *out = jam_msg_view_t{};
  const auto* b = static_cast<const uint8_t*>(msg);
  if (!b || len < sizeof(jam_qrm_msg_hdr_t)) return false;
  jam_qrm_msg_hdr_t h;
  std::memcpy(&h, b, sizeof h);
  out->code = h.code;
  out->jnl_node_id = h.jnl_node_id;
  switch (h.code) {
    case QMC_USR_QRY: {
      if (len < sizeof(jam_qmc_usr_qry_hdr_t)) return false;
      jam_qmc_usr_qry_hdr_t u;
      std::memcpy(&u, b, sizeof u);
      if (u.h_len < sizeof u || u.h_len > len) return false;
      if (u.usr_qry_len > len - u.h_len) return false;
      out->dsp_code = u.dsp_code;
      out->usr_qry = b + u.h_len;
      out->usr_qry_len = u.usr_qry_len;
      return true;
    }
    case QMC_JNL_UP:
    case QMC_JNL_DOWN: {
      if (len < sizeof(jam_qmc_jnl_up_msg_t)) return false;
      jam_qmc_jnl_up_msg_t m;
      std::memcpy(&m, b, sizeof m);
      out->opener_node_id = m.opener_node_id;
      out->nr_hops = m.nr_hops;
      out->suppress_brd = m.suppress_brd != 0;
      return true;
    }
    case QMC_SBY_OPEN_REQ: {
      if (len < sizeof(jam_qmc_sby_open_req_msg_t)) return false;
      jam_qmc_sby_open_req_msg_t m;
      std::memcpy(&m, b, sizeof m);
      out->force_open = m.force_open != 0;
      return true;
    }
    default:
      return false;
  }
}

qbx_status_t jam_v2cnvrt_query(ncf_ndb_t* ndb, const void* msg, uint32_t len, void* out, uint32_t* outlen, void*) {
  ddc_marshal_operation_t op;
  std::vector<uint8_t> host;
  if (ndb && msg && len > 0 && ncf_marshal_action(ndb, 1, &op)) {
    if (!jam_convert_msg(msg, len, &op, &host)) {
      ERR_TRACE(kSbs, "jam_qrm_query_handler?message (%u bytes, code %u) from %s cannot be converted, dropped", len,
                static_cast<const uint8_t*>(msg)[0], NameOf(ndb));
      return QBX_STS_PROTOCOL;
    }
  } else if (msg && len > 0) {
    host.assign(static_cast<const uint8_t*>(msg), static_cast<const uint8_t*>(msg) + len);
  }
  if (host.size() > *outlen) return QBX_STS_PROTOCOL;
  if (!host.empty()) std::memcpy(out, host.data(), host.size());
  *outlen = static_cast<uint32_t>(host.size());
  return QBX_STS_OK;
}

void jam_set_transport(jam_transport_t transport) { g_transport = transport; }
void jam_set_responder(jam_responder_t responder) { g_responder = responder; }
qrm_qcr_t* jam_nr_query_ctxt() { return g_nr_ctx; }
qrm_qcr_t* jam_be_query_ctxt() { return g_be_ctx; }

void jam_reset(void) {
  for (Jlb& l : g_jlbs) {
    if (l.open_to_id) tim_cancel_timer(l.open_to_id);
    if (l.jnl_opened || l.sby_lock_enqed) ReleaseLocks(&l);
    l.jnl_node_id = knl_net_full_id_t{};
    l.jnl_opened = l.sby_lock_enqed = l.prv_open_failed = l.own = false;
    l.open_to_id = 0;
    l.waiting.clear();
  }
  for (auto& [id, d] : g_dbbs)
    if (d.scan_to_id) tim_cancel_timer(d.scan_to_id);
  for (auto& [id, u] : g_uqbs)
    if (u->retry_to_id) tim_cancel_timer(u->retry_to_id);
  g_dpbs.clear();
  g_jabs.clear();
  g_dbbs.clear();
  g_uqbs.clear();
  g_be_cache = BeCache{};
}

extern "C" {

void jam_first_call(void) {
  static const err_msg_struct_t kList[] = {
#define JAM_STS_ENTRY(num, code, sev, text, args) {#code, text, args},
      JAM_MSGS(JAM_STS_ENTRY)
#undef JAM_STS_ENTRY
  };
  static bool done = false;
  if (done) return;
  done = true;
  err_register_messages(env_sbs_jam, -3, 0, kList);
  DefineTypes();
}

void jam_startup(void) {
  if (g_started) return;
  g_started = true;
  evt_listen(kSbs, JAM_EV_SCAN_DEAD_BE, jam_cb_scan_dead_be);
  evt_listen(kSbs, JAM_EV_OPEN_JNL_IF_VISIBLE, jam_cb_open_jnl_if_visible);
  evt_listen(kSbs, JAM_EV_CLOSE_JNL, jam_cb_close_jnl);
  evt_listen(kSbs, JAM_EV_SEND_USER_QUERY, jam__send_user_query);
  evt_listen(kSbs, JAM_EV_LOCAL_USER_QUERY, jam_cb_local_user_query);
  evt_listen(kSbs, JAM_EV_LOCAL_USER_ANSWER, jam_cb_local_user_answer);
  evt_listen(kSbs, JAM_EV_POLL_NEXT_STANDBY_BE, jam_cb_poll_next_standby_be);
  evt_listen(kSbs, JAM_EV_DISPATCH_JAM_EVENT, jam_cb_dispatch_jam_event);
  evt_listen(env_sbs_knl, KNL_EVT_LOCK_GRANTED, jam_cb_lock_granted);
  evt_listen(env_sbs_knl, KNL_EVT_LOCK_BLOCKING, jam_cb_lock_blocking);
  for (int e : std::initializer_list<int>{ncf_ev_fac_gain, ncf_ev_fac_loss, ncf_ev_be_added, ncf_ev_be_removed, ncf_ev_rtr_be_gain,
                ncf_ev_rtr_be_loss, ncf_ev_be_rtr_gain, ncf_ev_be_rtr_loss, ncf_ev_rtr_fqm_loss, ncf_ev_rtr_fqm_gain,
                ncf_ev_be_fqm_gain, ncf_ev_fqm_rtr_loss})
    evt_listen(env_sbs_ncf, e, jam_cb_handle_ncf_event);
  qrm_declare_query_handler(JAM_DSP_CODE, jam_qrm_query_handler, jam_v2cnvrt_query);
  qrm_dcl_query_context(&g_nr_ctx, 2, JAM_DSP_CODE, nullptr, 0, 1, 0);
  qrm_dcl_query_context(&g_be_ctx, 0, JAM_DSP_CODE, jam_qrm_response_handler, 0, 1, 0);
}

qbx_status_t jam_declare(uint32_t dsp_code, jam_evt_rtn_t evt_rtn, jam_qry_rtn_t qry_rtn, jam_rsp_rtn_t rsp_rtn) {
  if (dsp_code > 254) KNL_DIE("jam_declare?dispatch code above 254");
  if (FindDpb(dsp_code)) KNL_DIE("jam_declare?dispatch code declared twice");
  g_dpbs.push_back(std::make_unique<Dpb>(Dpb{dsp_code, evt_rtn, qry_rtn, rsp_rtn}));
  return QBX_STS_OK;
}

qbx_status_t jam_query(uint32_t dsp_code, const knl_net_full_id_t* jnl_node_id, ncf_fdb_t* fac, const void* query,
                       uint32_t len) {
  const Dpb* d = FindDpb(dsp_code);
  if (!d) KNL_DIE("jam_query?dispatch code not declared");
  auto u = std::make_unique<Uqb>();
  if (++g_next_uqb == 0) ++g_next_uqb;
  u->id = g_next_uqb;
  u->p_dpb = d;
  u->buf.assign(kUqbFront + len, 0);
  if (len) std::memcpy(u->buf.data() + kUqbFront, query, len);
  u->msg_len = len;
  u->node_id = *jnl_node_id;
  u->fdb_id = fac ? fac->fdb_id : 0;
  Uqb* raw = u.get();
  g_uqbs[u->id] = std::move(u);
  SendUserQuery(raw);
  return QBX_STS_OK;
}

qbx_status_t jam_respond(const qrm_rsp_id_t* rsp_id, const void* response, uint32_t len, uint32_t dtype) {
  if (rsp_id && rsp_id->dsp_code == kLocalRsp) {
    // The answer to a query delivered here goes back from the event loop.
    std::vector<uint8_t> ev(sizeof rsp_id->usecnt + len);
    std::memcpy(ev.data(), &rsp_id->usecnt, sizeof rsp_id->usecnt);
    if (len) std::memcpy(ev.data() + sizeof rsp_id->usecnt, response, len);
    evt_gen(kSbs, JAM_EV_LOCAL_USER_ANSWER, ev.data(), static_cast<int32_t>(ev.size()));
    return QBX_STS_OK;
  }
  // The answer goes with its type, by which the query/response manager
  // converts it for a node of another architecture.
  const int type = static_cast<int>(dtype);
  const int* pdtype = type ? &type : nullptr;
  qbx_status_t sts =
      g_responder ? g_responder(rsp_id, response, len, pdtype) : qrm_respond(rsp_id, response, len, pdtype);
  if (QBX_STATUS_FAILED(sts)) ERR_TRACE(kSbs, "jam_respond?QRM_RESPOND error, link presumably died");
  return QBX_STS_OK;
}

ncf_ndb_t* jam_get_jnl_ndbptr(ncf_fdb_t* fac, const knl_net_full_id_t* jnl_node_id) {
  if (!fac || !jnl_node_id) return nullptr;
  Jab* j = FindJab(fac, *jnl_node_id, false);
  if (!j) return nullptr;
  ncf_ndb_t* n = Ndb(j->ndb_seq);
  if (!n) j->ndb_seq = 0;
  return n;
}

void jam_report_jnl_opened(const knl_net_full_id_t* jnl_node_id, ncf_fdb_t* fac) {
  if (!jnl_node_id || !fac) return;
  ReportJnlOpen(OwnId(), *jnl_node_id, 0, fac, NCF_NDB_SELF, false);
}

qbx_status_t jam_qrm_query_handler(qrm_rsp_id_t* rsp_id, void* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fdb,
                                   uintptr_t) {
  // The message is in this node's form: the sender's query/response
  // manager converted it by its type, an older peer's was converted by
  // jam_v2cnvrt_query on arrival.
  jam_msg_view_t v;
  if (!jam_read_msg(msg, len, &v)) {
    ERR_TRACE(kSbs, "jam_qrm_query_handler?bad or unknown message (%u bytes, code %u) from %s dropped", len,
              len ? static_cast<const uint8_t*>(msg)[0] : 0u, NameOf(ndb));
    return QBX_STS_PROTOCOL;
  }
  switch (v.code) {
    case QMC_USR_QRY:
      UserQueryReceived(rsp_id, v, static_cast<const uint8_t*>(msg), len, ndb, fdb);
      break;
    case QMC_JNL_UP:
      if (fdb) ReportJnlOpen(v.opener_node_id, v.jnl_node_id, v.nr_hops, fdb, ndb, v.suppress_brd);
      break;
    case QMC_JNL_DOWN:
      if (fdb) ReportJnlClose(v.jnl_node_id, fdb, ndb, v.suppress_brd);
      break;
    case QMC_SBY_OPEN_REQ:
      SbyOpenReqReceived(rsp_id, v, ndb, fdb);
      break;
  }
  return QBX_STS_OK;
}

int jam_qrm_response_handler(qbx_status_t rsp_sts, void* q_parm, void* msg, uint32_t len, uint32_t, ncf_ndb_t* ndb) {
  std::unique_ptr<RspCtx> ctx(static_cast<RspCtx*>(q_parm));
  if (!ctx) return 1;
  switch (ctx->code) {
    case QMC_USR_QRY:
      if (ctx->forwarded) {
        if (Answered(rsp_sts))
          jam_respond(&ctx->nxt_rsp, msg, len, kDtRecoveryResponse);
        else if (rsp_sts != QBX_STS_FACSTOPPED)
          jam_respond(&ctx->nxt_rsp, nullptr, 0, 0);
      } else if (auto it = g_uqbs.find(ctx->uqb_id); it != g_uqbs.end()) {
        UserQueryAnswered(it->second.get(), rsp_sts, msg, len, ndb);
      }
      break;
    case QMC_SBY_OPEN_REQ: {
      auto it = g_dbbs.find(ctx->dbb_fdb_id);
      ncf_fdb_t* f = ncf_handle_to_fdb(ctx->dbb_fdb_id);
      if (it == g_dbbs.end() || !f) break;
      int32_t status = -1;
      if (Answered(rsp_sts) && msg && len > 0) {
        uint8_t b[4] = {0, 0, 0, 0};
        std::memcpy(b, msg, len < 4 ? len : 4);
        uint32_t net;
        std::memcpy(&net, b, 4);
        status = static_cast<int32_t>(knl_htonl(net));
      }
      if (!Answered(rsp_sts) || len == 0 || status < 0)
        evt_gen(kSbs, JAM_EV_POLL_NEXT_STANDBY_BE, &ctx->dbb_fdb_id, sizeof ctx->dbb_fdb_id);
      else
        PollNextDeadBe(&it->second, f);
      break;
    }
    default:
      KNL_DIE("jam_qrm_response_handler?response context of an unknown code");
  }
  return 1;
}

qbx_status_t jam_cb_handle_ncf_event(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  g_be_cache.stale = true;
  if (msglen < static_cast<int32_t>(sizeof(ncf_cbd_t))) return QBX_STS_OK;
  ncf_cbd_t cbd;
  std::memcpy(&cbd, msgptr, sizeof cbd);
  ncf_fdb_t* f = cbd.p_fdb;
  ncf_ndb_t* n = cbd.p_ndb;
  if (!f) return QBX_STS_OK;
  switch (evtcod) {
    case ncf_ev_fac_gain:
      if (WeAreA(f, kBe)) LockAndOpenJnl(OwnId());
      break;
    case ncf_ev_be_added:
      if (n && n == NCF_NDB_SELF) LockAndOpenJnl(OwnId());
      break;
    case ncf_ev_be_removed:
      if (n && n == NCF_NDB_SELF)
        if (Jab* j = FindJab(f, OwnId(), false)) CloseJab(j);
      break;
    case ncf_ev_fac_loss: {
      std::vector<Jab*> held;
      for (Jab& j : g_jabs)
        if (j.fdb_id == f->fdb_id && (j.ndb_seq || j.open_in_prg)) held.push_back(&j);
      for (Jab* j : held) {
        if (HeldHere(*j) || j->open_in_prg) CloseJab(j);
        else ReportJnlClose(j->jnl_node_id, f, Ndb(j->ndb_seq), false);
      }
      StopDeadBeScan(f);
      for (Jlb& l : g_jlbs)
        if (l.jnl_opened && !JnlOpenedAndInUse(l)) CloseJlb(&l);
      g_jabs.remove_if([&](const Jab& j) { return j.fdb_id == f->fdb_id; });
      g_dbbs.erase(f->fdb_id);
      break;
    }
    case ncf_ev_rtr_be_loss:
    case ncf_ev_be_rtr_loss: {
      if (!n) break;
      std::vector<knl_net_full_id_t> lost;
      for (Jab& j : g_jabs)
        if (j.fdb_id == f->fdb_id && j.ndb_seq == n->ndb_sequence) lost.push_back(j.jnl_node_id);
      for (const knl_net_full_id_t& id : lost) ReportJnlClose(id, f, n, false);
      if (evtcod == ncf_ev_be_rtr_loss && env_node_counters.knlsys_cluster_type == 5 && ClusterMember(n)) {
        Jlb* own = FindJlb(OwnId(), false);
        if (!own) {
          ERR_TRACE(kSbs, "jam_cb_handle_ncf_event?cluster member JNL closed, failed to find JLB for own JNL");
        } else {
          CloseJlb(own);
          LockAndOpenJnl(OwnId());
        }
      }
      break;
    }
    case ncf_ev_rtr_be_gain:
    case ncf_ev_be_rtr_gain: {
      if (!n) break;
      std::vector<Jab*> held;
      for (Jab& j : g_jabs)
        if (j.fdb_id == f->fdb_id && j.ndb_seq) held.push_back(&j);
      for (Jab* j : held) BroadcastJnlEvent(QMC_JNL_UP, *j, f, j->nr_hops, n);
      if (evtcod == ncf_ev_rtr_be_gain) StartDeadBeScan(f, false);
      break;
    }
    default:
      break;
  }
  return QBX_STS_OK;
}

qbx_status_t jam_cb_scan_dead_be(int32_t, int32_t, void* msgptr, int32_t msglen) {
  uint32_t fdb_id;
  if (!ReadU32(msgptr, msglen, &fdb_id)) return QBX_STS_OK;
  ncf_fdb_t* f = ncf_handle_to_fdb(fdb_id);
  auto it = g_dbbs.find(fdb_id);
  if (!f || it == g_dbbs.end()) return QBX_STS_OK;
  it->second.scan_to_id = 0;
  PollNextDeadBe(&it->second, f);
  return QBX_STS_OK;
}

qbx_status_t jam_cb_open_jnl_if_visible(int32_t, int32_t, void* msgptr, int32_t msglen) {
  knl_net_full_id_t id;
  if (!ReadId(msgptr, msglen, &id)) return QBX_STS_OK;
  if (Jlb* l = FindJlb(id, false)) OpenJnlIfVisible(l);
  return QBX_STS_OK;
}

qbx_status_t jam_cb_close_jnl(int32_t, int32_t, void* msgptr, int32_t msglen) {
  knl_net_full_id_t id;
  if (!ReadId(msgptr, msglen, &id)) return QBX_STS_OK;
  if (Jlb* l = FindJlb(id, false)) CloseJlb(l);
  return QBX_STS_OK;
}

qbx_status_t jam_cb_local_user_query(int32_t, int32_t, void* msgptr, int32_t msglen) {
  uint32_t id;
  if (!ReadU32(msgptr, msglen, &id)) return QBX_STS_OK;
  auto it = g_uqbs.find(id);
  if (it == g_uqbs.end()) return QBX_STS_OK;
  Uqb* u = it->second.get();
  ncf_fdb_t* f = ncf_handle_to_fdb(u->fdb_id);
  Jab* j = f ? FindJab(f, u->node_id, false) : nullptr;
  if (!j || !HeldHere(*j)) {
    // No longer here: on its way as any other.
    SendUserQuery(u);
    return QBX_STS_OK;
  }
  if (!u->p_dpb->qry_rtn) {
    UserQueryAnswered(u, QBX_STS_OK, nullptr, 0, NCF_NDB_SELF);
    return QBX_STS_OK;
  }
  qrm_rsp_id_t rid{u->id, kLocalRsp};
  std::vector<uint8_t> q(u->buf.begin() + kUqbFront, u->buf.begin() + kUqbFront + u->msg_len);
  u->p_dpb->qry_rtn(&rid, NCF_NDB_SELF, f, q.data(), u->msg_len);
  return QBX_STS_OK;
}

qbx_status_t jam_cb_local_user_answer(int32_t, int32_t, void* msgptr, int32_t msglen) {
  uint32_t id;
  if (msglen < static_cast<int32_t>(sizeof id)) return QBX_STS_OK;
  std::memcpy(&id, msgptr, sizeof id);
  auto it = g_uqbs.find(id);
  if (it == g_uqbs.end()) return QBX_STS_OK;
  auto* p = static_cast<uint8_t*>(msgptr) + sizeof id;
  UserQueryAnswered(it->second.get(), QBX_STS_OK, p, static_cast<uint32_t>(msglen) - sizeof id, NCF_NDB_SELF);
  return QBX_STS_OK;
}

qbx_status_t jam__send_user_query(int32_t, int32_t, void* msgptr, int32_t msglen) {
  uint32_t id;
  if (!ReadU32(msgptr, msglen, &id)) return QBX_STS_OK;
  auto it = g_uqbs.find(id);
  if (it != g_uqbs.end()) SendUserQuery(it->second.get());
  return QBX_STS_OK;
}

qbx_status_t jam_cb_poll_next_standby_be(int32_t, int32_t, void* msgptr, int32_t msglen) {
  uint32_t fdb_id;
  if (!ReadU32(msgptr, msglen, &fdb_id)) return QBX_STS_OK;
  ncf_fdb_t* f = ncf_handle_to_fdb(fdb_id);
  auto it = g_dbbs.find(fdb_id);
  if (!f || it == g_dbbs.end()) return QBX_STS_OK;
  Dbb* d = &it->second;
  const uint32_t next = d->dead_be ? NextConfiguredBe(f, d->cur_sby) : 0;
  if (!next) {
    d->dead_be = 0;
    ERR_TRACE(kSbs, "jam_cb_poll_next_standby_be?no dead BE defined for %s", FacName(f));
    return QBX_STS_OK;
  }
  d->cur_sby = next;
  ncf_ndb_t* dead = Ndb(d->dead_be);
  knl_net_full_id_t dead_id = IdOf(dead);
  const bool no_holder = dead && !jam_get_jnl_ndbptr(f, &dead_id);
  const bool back_at_first = d->cur_sby == d->first_sby;
  if (no_holder && !(back_at_first && d->force_open)) {
    if (back_at_first) d->force_open = true;
    ERR_TRACE(kSbs, "jam_cb_poll_next_standby_be?poll %s for dead BE %s%s, %s", NameOf(Ndb(d->cur_sby)), NameOf(dead),
              d->force_open ? " (2nd pass)" : "", FacName(f));
    SendSbyOpenReq(d, f);
    return QBX_STS_OK;
  }
  PollNextDeadBe(d, f);
  return QBX_STS_OK;
}

qbx_status_t jam_cb_dispatch_jam_event(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen != static_cast<int32_t>(sizeof(JamEvt))) return QBX_STS_OK;
  JamEvt e;
  std::memcpy(&e, msgptr, sizeof e);
  ncf_fdb_t* f = ncf_handle_to_fdb(e.fdb_id);
  if (!f) return QBX_STS_OK;
  std::vector<jam_evt_rtn_t> rtns;
  for (auto& d : g_dpbs)
    if (d->evt_rtn) rtns.push_back(d->evt_rtn);
  for (jam_evt_rtn_t r : rtns) r(e.event, &e.jnl_node_id, f);
  return QBX_STS_OK;
}

qbx_status_t jam_cb_lock_granted(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen != static_cast<int32_t>(sizeof(knl_lksb_t*))) return QBX_STS_OK;
  knl_lksb_t* lk;
  std::memcpy(&lk, msgptr, sizeof lk);
  Jlb* l = JlbOfLock(lk);
  if (!l || lk != &l->standby_lksb || !l->sby_lock_enqed) return QBX_STS_OK;
  l->sby_lock_enqed = false;
  jnl_all_disks_description_t d;
  if (jnl_get_journal_defn(&l->jnl_node_id, &d) == QBX_STS_OK) {
    // The standby lock makes this engine the journal's holder; the owner
    // lock is held shared meanwhile.
    OpenJnlForFacs(l);
  } else {
    l->sby_lock_enqed = true;  // release what was taken
    CloseJlb(l);
  }
  return QBX_STS_OK;
}

qbx_status_t jam_cb_lock_blocking(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen != static_cast<int32_t>(sizeof(knl_lksb_t*))) return QBX_STS_OK;
  knl_lksb_t* lk;
  std::memcpy(&lk, msgptr, sizeof lk);
  Jlb* l = JlbOfLock(lk);
  if (!l) return QBX_STS_OK;
  if (lk->ui32doorbelltimerid) {
    tim_cancel_timer(lk->ui32doorbelltimerid);
    lk->ui32doorbelltimerid = 0;
  }
  if (lk == &l->standby_lksb)
    tim_set_timer(kSbs, JAM_EV_CLOSE_JNL, &l->jnl_node_id, sizeof l->jnl_node_id, kStandbyGiveUpSecs, nullptr);
  else
    evt_gen(kSbs, JAM_EV_CLOSE_JNL, &l->jnl_node_id, sizeof l->jnl_node_id);
  return QBX_STS_OK;
}

}  // extern "C"
