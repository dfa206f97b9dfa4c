// The backend role of a transaction: each message from the router is kept
// for its key range and handed to a server channel of that key range, one
// transaction per server at a time in arrival order; the server's replies
// go back to the router; on the router's vote request the server is asked
// to prepare, its vote completes the backend's vote, and the outcome is
// carried out on the server. When the node keeps a journal, each message is
// journalled as it arrives, a vote is sent only once the vote record is on
// disk, and a server is told of a commit decided here only once the commit
// record is on disk (of its router's commit at once: the router keeps the
// outcome until the journal is on disk); a transaction whose message or
// vote cannot be journalled is aborted, and one whose commit record cannot
// be written is held (its server waits) until the journal has room for it.
// Without a journal the messages are kept in memory only. A transaction
// that lies wholly in unshadowed partitions of this backend commits as soon
// as every part voted. Finished transactions are deleted at the end of each
// event.
#include <algorithm>
#include <cstring>

#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/utl.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/rsc_engine.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/crm_prt.h"
#include "router/lib/txn/crm_rcvy.h"

namespace {

constexpr int kSbs = env_sbs_crm;
constexpr int32_t kMtMsg1 = 0, kMtMsgn = 1, kMtMsg1Uncertain = 2, kMtPrepare = 4, kMtAccepted = 7, kMtRejected = 8;

// A journal state's name as traces show it, without its padding.
std::string TkjName(int32_t state) {
  const std::string n = crm_tkj_name(state);
  return n.substr(0, n.find(' '));
}

// Sets a key-range transaction's server state, counted in its partition.
void SetSrState(crm_tx_kr_block* t, uint32_t state) {
  if (t->krb_ptr) crm_prt_move(t->krb_ptr->kr_id, t->sr_state, state);
  t->sr_state = state;
}

// Whether a server block is one of a dead process's, taken from its key
// range while the process's end is handled.
bool OnDeadSrbQ(const std::vector<crm_server_block*>& dead_srb_q, const crm_server_block* s) {
  return std::find(dead_srb_q.begin(), dead_srb_q.end(), s) != dead_srb_q.end();
}

// Whether a server works for the key-range transaction now.
bool HoldsServer(const crm_tx_kr_block* t) { return t->srb_ptr && t->srb_ptr->tkb_ptr == t; }

bool SendsReplies(uint32_t kr_state) {
  return kr_state == crm_krs_active || kr_state == crm_krs_pri_act || kr_state == crm_krs_pri_lone;
}

// A message of the transaction that has no node to go to, as the engine's
// send traces it.
void NoParticipants(uint8_t code, const crm_tx_dx_t& txdx) {
  ERR_TRACE(kSbs, "crm_send_pl_query?no participants for %s, TX %s", crm__GetCodeString(code).c_str(),
            crm_tid_text(txdx.tx_id).c_str());
}

// Whether anything of the transaction is left on this backend: a
// key-range transaction not about to be deleted, or a recovery block.
bool HasParts(const crm_be_tx_block* b) {
  if (!b->trbs.empty()) return true;
  for (auto& t : b->tkbs)
    if (!t->doomed) return true;
  return false;
}

// A part of the transaction has not voted yet, or its vote record is not
// on disk yet (a shadow secondary's part, which votes with its primary's
// number, counts as voted), nor that of a recovery block (a part whose
// server died while its vote record was on its way to disk).
bool VoteIncomplete(const crm_be_tx_block* b) {
  for (auto& t : b->tkbs)
    if (!t->doomed &&
        ((t->jnl_state == crm_tkj_enq && t->kr_state != crm_krs_sec_act) || t->flush_for == crm_tkj_voted))
      return true;
  for (const crm_tr_block* r : b->trbs)
    if (r->state == crm_tkj_voted && r->flush_pending) return true;
  return false;
}

// A part's commit record waits for the disk, or for room in the journal.
bool CommitRecordWaits(const crm_be_tx_block* b) {
  for (auto& t : b->tkbs)
    if (!t->doomed && (t->flush_for == crm_tkj_commit || t->commit_held)) return true;
  return false;
}

// A part's abort record is on its way to the disk: a restart before it is
// there would find the transaction undecided (or its vote), so the router
// does not hear of the abort yet.
bool AbortRecordWaits(const crm_be_tx_block* b) {
  for (auto& t : b->tkbs)
    if (!t->doomed && (t->abort_unsynced || t->flush_for == crm_tkj_abort)) return true;
  return false;
}

}  // namespace

bool crm_read_sr_request(uint32_t evtcod, const void* body, size_t len, crm_sr_request* out) {
  *out = crm_sr_request{};
  size_t fixed = 0;
  switch (evtcod) {
    case crm_api_reply: fixed = 52; break;
    case crm_api_accept_server: case crm_api_reject_server: fixed = 56; break;
    case crm_api_acktx: fixed = 48; break;
    default: return false;
  }
  const auto* b = static_cast<const uint8_t*>(body);
  if (!b || len < fixed) return false;
  out->ipchdl = crm_get_u32(b + 4);
  out->channel = crm_get_u32(b + 8);
  memcpy(out->tid.bytes, b + 20, 28);
  if (evtcod == crm_api_acktx) return len == fixed;
  out->flags = crm_get_u32(b + 48);
  if (evtcod != crm_api_reply) {
    out->reason = crm_get_u32(b + 52);
    return len == fixed;
  }
  const auto* rest = reinterpret_cast<const char*>(b + fixed);
  const void* nul = memchr(rest, 0, len - fixed);
  if (!nul) return false;
  const size_t fmt_len = static_cast<size_t>(static_cast<const char*>(nul) - rest);
  out->fmt.assign(rest, fmt_len);
  out->data.assign(b + fixed + fmt_len + 1, b + len);
  return true;
}

crm_be_counters_t crm_backend::counters(ncf_fdb_t* f) {
  return {f->fdb_cn_crmbe_tx_rq_starts, f->fdb_cn_crmbe_tx_rq_enqs,     f->fdb_cn_crmbe_tx_rq_commits,
          f->fdb_cn_crmbe_tx_rq_aborts, f->fdb_cn_crmbe_tx_rtr_forgets, f->fdb_cn_crmbe_tx_accepts,
          f->fdb_cn_crmbe_tx_rejects,   f->fdb_cn_crmbe_crps_requested, f->fdb_cn_crm_ncf_events_rcvd};
}

// --- Key ranges and servers ---------------------------------------------------------

bool crm_backend::live_kr(uint32_t jnl_kr_id, tim_timblk_t* start) {
  for (auto& k : krbs_)
    if (k->crm_krid == jnl_kr_id || k->kr_id == jnl_kr_id) {
      if (start) *start = k->kr_start_time;
      return true;
    }
  return false;
}

crm_kr_block* crm_backend::krb_for(ncf_fdb_t* fac, uint32_t kr_id) {
  if (crm_kr_block* k = find_krb(kr_id)) return k;
  krbs_.push_back(std::make_unique<crm_kr_block>());
  crm_kr_block* k = krbs_.back().get();
  k->kr_id = kr_id;
  k->crm_krid = crm_jnl_krid(kr_id);
  k->kr_start_time = port_->now();
  k->fac_id = fac;
  if (auto gone = last_csn_of_gone_krbs_.find({fac, kr_id}); gone != last_csn_of_gone_krbs_.end()) {
    k->commit_seq_nr = gone->second;
    last_csn_of_gone_krbs_.erase(gone);
  }
  // The 1-second scan runs while a key range block exists.
  port_->kr_block_made();
  return k;
}

crm_kr_block* crm_backend::find_krb(uint32_t kr_id) {
  for (auto& k : krbs_)
    if (k->kr_id == kr_id) return k.get();
  return nullptr;
}

// The servers a key range put in the shadow-secondary queue stay known as a
// secondary's until the key range becomes primary or in service again.
bool crm_backend::server_is_shadow_secondary(uint32_t ipchdl, uint32_t channel) {
  for (const crm_server_block* s : shd_sec_q_)
    if (s->mh_q_id == ipchdl && s->ch_id == channel) return true;
  return false;
}

void crm_backend::add_server(ncf_fdb_t* fac, uint32_t kr_id, uint32_t ipchdl, uint32_t channel, uint32_t pid,
                             uint32_t flags, bool opened) {
  crm_kr_block* k = krb_for(fac, kr_id);
  k->servers.push_back(std::make_unique<crm_server_block>());
  crm_server_block* s = k->servers.back().get();
  s->krb_ptr = k;
  s->mh_q_id = ipchdl;
  s->ch_id = channel;
  s->pid = pid;
  s->sflags = flags;
  if (k->kr_state == crm_krs_shd_rec || k->kr_state == crm_krs_sec_act) shd_sec_q_.push_back(s);
  // A server is given work once it has heard that its channel is open.
  s->opened = opened;
  if (!opened) return;
  k->srb_free_q.push_back(s);
  schedule(k);
}

void crm_backend::server_opened(uint32_t ipchdl, uint32_t channel) {
  for (auto& k : krbs_)
    for (auto& s : k->servers)
      if (!s->opened && s->mh_q_id == ipchdl && s->ch_id == channel) {
        s->opened = true;
        k->srb_free_q.push_back(s.get());
        schedule(k.get());
        return;
      }
}

void crm_backend::remove_server(uint32_t ipchdl, uint32_t channel) {
  for (auto kp = krbs_.begin(); kp != krbs_.end();) {
    crm_kr_block* k = (kp++)->get();
    const std::vector<crm_server_block*> dead_srb_q = remove_dead_srbs(k, ipchdl, channel);
    if (dead_srb_q.empty()) continue;
    std::vector<crm_qbx_tid_t> touched;
    for (crm_tx_kr_block* t : tkbs_of(k)) touched.push_back(t->betb_ptr->tb_txdx.tx_id);
    recover_krb_txs(k, dead_srb_q);
    for (crm_server_block* s : dead_srb_q) {
      // A commit it held back goes with it.
      if (!s->deferred_cmt_msg.empty() && k->cur_deferred_commits) --k->cur_deferred_commits;
      k->servers.remove_if([s](const std::unique_ptr<crm_server_block>& p) { return p.get() == s; });
    }
    for (const crm_qbx_tid_t& tid : touched) tidy(tid);
    delete_krb_if_unused(k);
  }
}

// The key range's server blocks of the dead process (of its one channel,
// when one is given) leave its free and active queues; they are the dead
// servers while their work is recovered.
std::vector<crm_server_block*> crm_backend::remove_dead_srbs(crm_kr_block* k, uint32_t ipchdl, uint32_t channel) {
  std::vector<crm_server_block*> dead_srb_q;
  for (auto& s : k->servers)
    if (s->mh_q_id == ipchdl && (channel == 0 || s->ch_id == channel)) dead_srb_q.push_back(s.get());
  for (crm_server_block* s : dead_srb_q) {
    k->srb_free_q.remove(s);
    k->srb_active_q.remove(s);
    shd_sec_q_.remove(s);
  }
  return dead_srb_q;
}

// A key range left without servers goes, unless it still holds work (a
// transaction waiting for a server, a commit held back), a state the
// partition manager set (a shadow or recovery state), or a recovery under
// way: a new block, made with its next server, would lose those. Its last
// commit sequence number is kept, so that a new block of the key range
// numbers on from it.
void crm_backend::delete_krb_if_unused(crm_kr_block* k) {
  if (!k->servers.empty() || !k->get_sr_wait_q.empty() || !tkbs_of(k).empty() || k->cur_deferred_commits ||
      k->kr_state != crm_krs_active || k->rec_next_tx_state != 2 || k->next_sec_guess_tkb_ptr)
    return;
  ERR_TRACE(kSbs, "crm_s_shutdown?key range %08X has no server left, its block deleted", k->kr_id);
  last_csn_of_gone_krbs_[{k->fac_id, k->kr_id}] = k->commit_seq_nr;
  krbs_.remove_if([k](const std::unique_ptr<crm_kr_block>& p) { return p.get() == k; });
}

// Whether a dead server held a voted transaction of the key range, with
// the highest number among them: work numbered at or above it must run
// again after them.
bool crm_backend::find_dead_voted_txs(crm_kr_block* k, const std::vector<crm_server_block*>& dead,
                                      uint32_t* high_csn) {
  bool dead_voted = false;
  for (crm_tx_kr_block* t : tkbs_of(k)) {
    if (!t->srb_ptr || !OnDeadSrbQ(dead, t->srb_ptr) || crm_tkb_jnl_state(t) == crm_tkj_enq) continue;
    ERR_TRACE(kSbs, "find_dead_voted_txs?voted TX found on dead server");
    if (!dead_voted || crm_csn_below(*high_csn, t->commit_seq_nr)) *high_csn = t->commit_seq_nr;
    dead_voted = true;
  }
  return dead_voted;
}

// The next transaction to run again: one of the dead servers', or, when a
// dead server held a voted one, one that another server holds unvoted or
// VOTED at or above the highest dead number. An unvoted one is taken at
// once unless a voted one came before it; else the voted one with the
// lowest number.
crm_tx_kr_block* crm_backend::find_first_sr_tx(crm_kr_block* k, const std::vector<crm_server_block*>& dead,
                                               bool dead_voted, uint32_t high_csn) {
  crm_tx_kr_block* voted = nullptr;
  for (crm_tx_kr_block* t : tkbs_of(k)) {
    crm_server_block* s = t->srb_ptr;
    if (!s) continue;
    // (A vote whose record is on its way to disk is a vote.)
    const int32_t jnl_state = crm_tkb_jnl_state(t);
    const bool unvoted = jnl_state == crm_tkj_enq;
    const bool candidate =
        OnDeadSrbQ(dead, s) ||
        (s->tkb_ptr == t && dead_voted &&
         (unvoted || (jnl_state == crm_tkj_voted && !crm_csn_below(t->commit_seq_nr, high_csn))));
    if (!candidate) continue;
    if (unvoted) {
      if (!voted) return t;
    } else if (!voted || crm_csn_below(t->commit_seq_nr, voted->commit_seq_nr)) {
      voted = t;
    }
  }
  return voted;
}

void crm_backend::recover_krb_txs(crm_kr_block* k, const std::vector<crm_server_block*>& dead) {
  if (k->srb_free_q.empty() && k->srb_active_q.empty()) {
    for (crm_tx_kr_block* t : tkbs_of(k)) req_replay_or_recovery(t);
    return;
  }
  uint32_t high_csn = 0;
  const bool dead_voted = find_dead_voted_txs(k, dead, &high_csn);
  std::list<crm_tx_kr_block*> retry_q;
  bool retried = false, freed = false;
  while (crm_tx_kr_block* pick = find_first_sr_tx(k, dead, dead_voted, high_csn)) {
    if (crm_tkb_jnl_state(pick) == crm_tkj_enq && ++pick->nr_servers_killed > 2) {
      crm_be_tx_block* b = pick->betb_ptr;
      ERR_TRACE(kSbs, "recover_krb_txs?TX %s lost its third server, aborted", crm_tid_text(b->tb_txdx.tx_id).c_str());
      port_->report_tx_error(QBX_STS_SRVDIED, b->tb_txdx);
      // One taken from a server that lives on leaves that server free for
      // the others (the server told its work is gone), as a retried one.
      if (!OnDeadSrbQ(dead, pick->srb_ptr)) {
        leave_concurrent_server(pick);
        freed = true;
      }
      if (pick->srb_ptr && pick->srb_ptr->tkb_ptr == pick) pick->srb_ptr->tkb_ptr = nullptr;
      pick->srb_ptr = nullptr;
      pick->enqs_to_sr = 0;
      abort_tx(b, QBX_STS_SRVDIED, 0);
      continue;
    }
    queue_tkb_for_retry(pick, dead, &retry_q);
    retried = true;
  }
  // The retried ones go before those that already waited.
  for (crm_tx_kr_block* t : k->get_sr_wait_q) retry_q.push_back(t);
  k->get_sr_wait_q.swap(retry_q);
  if (retried || freed) schedule(k);
}

void crm_backend::queue_tkb_for_retry(crm_tx_kr_block* t, const std::vector<crm_server_block*>& dead,
                                      std::list<crm_tx_kr_block*>* retry_q) {
  crm_kr_block* k = t->krb_ptr;
  const std::string tid = crm_tid_text(t->betb_ptr->tb_txdx.tx_id);
  ++crm_prt(k->kr_id).crm_prt_txns_requeued;
  crm_prt_move(k->kr_id, t->sr_state, crm_srs_wait);
  crm_server_block* s = t->srb_ptr;
  if (!OnDeadSrbQ(dead, s)) {
    leave_concurrent_server(t);
  } else {
    ERR_TRACE(kSbs, "queue_tkb_for_retry?TX %s retried after its server died", tid.c_str());
    if (t->sr_state == crm_srs_commit) t->srv_died_cmt = true;
  }
  t->srb_ptr = nullptr;
  t->sr_state = crm_srs_wait;
  if (t->in_wait_q) k->get_sr_wait_q.remove(t);
  drop_server_work(t);
  t->in_wait_q = true;
  retry_q->push_back(t);
}

// A transaction taken from a server that lives on, for a dead server's
// work: the server, when it already got messages, is told they are
// rejected (DLKTXRES), and goes back to the pool, given out again with the
// wait queue.
void crm_backend::leave_concurrent_server(crm_tx_kr_block* t) {
  crm_kr_block* k = t->krb_ptr;
  crm_server_block* s = t->srb_ptr;
  ERR_TRACE(kSbs, "queue_tkb_for_retry?TX %s leaves its server for the dead server's work",
            crm_tid_text(t->betb_ptr->tb_txdx.tx_id).c_str());
  if (t->enqs_to_sr) {
    k->csn_changed = true;
    msg_to_server(t, kMtRejected, QBX_STS_DLKTXRES, nullptr, 0);
    ++crm_prt(k->kr_id).crm_prt_dlktxres_aborts;
  }
  s->tkb_ptr = nullptr;
  k->srb_active_q.remove(s);
  k->srb_free_q.push_back(s);
}

void crm_backend::drop_server_work(crm_tx_kr_block* t) {
  if (t->in_send_q) {
    send_q_.remove(t);
    t->in_send_q = false;
  }
  t->replies.clear();
  // A recovered part starts over from its first message, fetched again.
  if (remote_jnl(t) && t->enqs_to_sr) t->msgs.clear();
  t->enqs_to_sr = 0;
  t->nr_replys = 0;
}

void crm_backend::req_replay_or_recovery(crm_tx_kr_block* t) {
  crm_be_tx_block* b = t->betb_ptr;
  crm_kr_block* k = t->krb_ptr;
  const std::string tid = crm_tid_text(b->tb_txdx.tx_id);
  if (t->srb_ptr && t->srb_ptr->tkb_ptr == t) t->srb_ptr->tkb_ptr = nullptr;
  t->srb_ptr = nullptr;
  if (t->sr_state == crm_srs_abort || t->sr_state == crm_srs_done) return;
  // (A vote whose record is on its way to disk is a vote: its server may
  // hold the work prepared, so it is not run afresh elsewhere.)
  const int32_t jnl_state = crm_tkb_jnl_state(t);
  if (jnl_state == crm_tkj_enq) {
    if (crm_kr_kind(k->kr_id) == crm_kind_be_callout) {
      ERR_TRACE(kSbs, "req_replay_or_recovery?all KR (BE callout) servers died, unvoted, aborting");
      abort_tx(b, QBX_STS_REQCALLUN, 0);
    } else {
      ERR_TRACE(kSbs, "req_replay_or_recovery?all KR servers died, unvoted, request replay");
      request_tkb_replay(t);
    }
    t->doomed = true;
    return;
  }
  // Voted: a part of the own journal becomes a recovery block of it, which
  // a recovery of the key range from this node hands to the next server
  // (its first message marked uncertain).
  ERR_TRACE(kSbs, "req_replay_or_recovery?all KR servers died, TX %s %s", tid.c_str(), crm_tkj_name(jnl_state));
  if (create_trb_if_necessary(t)) return;
  // Without the own journal open here it waits for the next server as it is.
  t->invocation = crm_recovery;
  if (t->sr_state == crm_srs_commit) t->srv_died_cmt = true;
  crm_prt_move(k->kr_id, t->sr_state, crm_srs_wait);
  t->sr_state = crm_srs_wait;
  drop_server_work(t);
  if (!t->in_wait_q) {
    t->in_wait_q = true;
    k->get_sr_wait_q.push_back(t);
  }
}

// Gives free servers to waiting key-range transactions in arrival order; a
// transaction that must let a lower number vote first holds up those
// behind it.
void crm_backend::schedule(crm_kr_block* k) {
  while (!k->get_sr_wait_q.empty() && !k->srb_free_q.empty()) {
    crm_tx_kr_block* t = k->get_sr_wait_q.front();
    if (t->sr_state == crm_srs_wait && lower_csn_unvoted(t)) break;
    k->get_sr_wait_q.pop_front();
    t->in_wait_q = false;
    if (t->sr_state != crm_srs_wait) continue;
    crm_server_block* s = k->srb_free_q.front();
    k->srb_free_q.pop_front();
    k->srb_active_q.push_back(s);
    s->tkb_ptr = t;
    t->srb_ptr = s;
    k->free_sr_wait_time = 0;
    k->cur_sr_unvoted_csn = t->commit_seq_nr;
    set_sr_state(t, crm_srs_deq);
  }
  // A recovering key range asks for more as servers free up.
  if (k->rec_next_tx_state == 0) req_next_rec_tx(k);
}

void crm_backend::queue_for_server(crm_tx_kr_block* t) {
  crm_prt_move(t->krb_ptr->kr_id, t->sr_state, crm_srs_wait);
  t->sr_state = crm_srs_wait;
  crm_kr_block* k = t->krb_ptr;
  const uint32_t ks = k->kr_state;
  const bool served = t->invocation == crm_recovery || ks == crm_krs_active || ks == crm_krs_pri_act ||
                      ks == crm_krs_pri_lone || (ks == crm_krs_sec_act && t->commit_seq_nr != 0);
  if (!served) {
    ERR_TRACE(kSbs, "crmbe_insert_tkb_in_wait_q?TX %s waits in key range %08X (%s) for its number",
              crm_tid_text(t->betb_ptr->tb_txdx.tx_id).c_str(), k->kr_id, crm_krs_name(ks));
    return;
  }
  if (t->in_wait_q) return;
  t->in_wait_q = true;
  k->get_sr_wait_q.push_back(t);
  schedule(k);
}

// The server goes back to its key range's pool; `srb_ptr` stays so that the
// server's acknowledgement still finds the block.
void crm_backend::release_server(crm_tx_kr_block* t) {
  crm_server_block* s = t->srb_ptr;
  if (!s || s->tkb_ptr != t) return;
  s->tkb_ptr = nullptr;
  s->krb_ptr->srb_active_q.remove(s);
  s->krb_ptr->srb_free_q.push_back(s);
  schedule(s->krb_ptr);
}

void crm_backend::insert_in_send_q(crm_tx_kr_block* t) {
  if (t->in_send_q) return;
  if (send_q_.empty() && nested_enq_sends_ <= 10) {
    process_send_q_tkb(t);
    return;
  }
  t->in_send_q = true;
  send_q_.push_back(t);
}

void crm_backend::process_send_q_tkb(crm_tx_kr_block* t) {
  if (t->sr_state != crm_srs_deq && t->sr_state != crm_srs_wait) return;
  if (!send_enq_to_sr(t)) return;
  ++consecutive_enq_sends_;
  ++nested_enq_sends_;
  set_sr_state(t, crm_srs_deq);  // the next message, through the queue
  --nested_enq_sends_;
}

void crm_backend::send_q_event() {
  consecutive_enq_sends_ = 0;
  while (!send_q_.empty() && nested_enq_sends_ <= 10 && consecutive_enq_sends_ <= 100) {
    crm_tx_kr_block* t = send_q_.front();
    send_q_.pop_front();
    t->in_send_q = false;
    process_send_q_tkb(t);
  }
}

bool crm_backend::read_back_msg(crm_tx_kr_block* t, uint32_t nr, std::vector<uint8_t>* data, qbx_status_t* sts) {
  std::vector<uint8_t> rec;
  uint32_t cls = 0;
  crm_tx_dx_t dx{};
  std::string fac;
  // The abort that follows a failed read carries the journal's status.
  *sts = JNL_STS_RNF;
  if (!jnl_ || nr > 0xFFFF || !jnl_->read_record(t->jnl_entry, static_cast<uint16_t>(nr), &rec, sts)) return false;
  if (!crm_jnl_read_hdr(rec.data(), rec.size(), &cls, &dx, &fac)) {
    *sts = JNL_STS_RNF;
    return false;
  }
  if (cls != crm_jnl_enq) knl_die("crmbe_send_enq_to_sr?journal record is not a message record", __FILE__, __LINE__);
  crm_jnl_msg m;
  if (!crm_jnl_parse_enq(rec.data() + CRM_JNL_HDR_LEN, rec.size() - CRM_JNL_HDR_LEN, &m)) {
    *sts = JNL_STS_RNF;
    return false;
  }
  *data = std::move(m.data);
  return true;
}

bool crm_backend::keep_msgs(crm_tx_kr_block* t) {
  if (!t->msgs_in_jnl) return true;
  std::vector<std::vector<uint8_t>> kept;
  for (uint32_t nr = 1; nr <= t->enqs_from_tr; ++nr) {
    qbx_status_t sts = QBX_STS_OK;
    if (!read_back_msg(t, nr, &kept.emplace_back(), &sts)) {
      ++counters(t->betb_ptr->fac_id).tx_rejects;
      abort_tx(t->betb_ptr, sts, 0);
      return false;
    }
  }
  t->msgs = std::move(kept);
  t->msgs_in_jnl = false;
  return true;
}

bool crm_backend::send_enq_to_sr(crm_tx_kr_block* t) {
  if (!t->srb_ptr || t->enqs_to_sr >= t->enqs_from_tr || t->enqs_to_sr >= msgs_at_hand(t)) return false;
  std::vector<uint8_t> read;
  if (t->msgs_in_jnl) {
    // Read back from the journal, which holds it: nothing else keeps it.
    qbx_status_t sts = QBX_STS_OK;
    if (!read_back_msg(t, t->enqs_to_sr + 1, &read, &sts)) {
      ERR_TRACE(kSbs, "crmbe_send_enq_to_sr?message %u of TX %s not read back, sts %d", t->enqs_to_sr + 1,
                crm_tid_text(t->betb_ptr->tb_txdx.tx_id).c_str(), sts);
      ++counters(t->betb_ptr->fac_id).tx_rejects;
      abort_tx(t->betb_ptr, sts, 0);
      return false;
    }
  }
  const bool in_hand = remote_jnl(t);
  const std::vector<uint8_t>& msg = t->msgs_in_jnl ? read : in_hand ? t->msgs.front() : t->msgs[t->enqs_to_sr];
  // A server starting over what another may have applied hears it as
  // uncertain. From the tenth transaction a shadow recovery brings on, it
  // brings what the primary ran alone, which no server here has seen. (The
  // count is the one at its recovery, which hands it over at once: one that
  // waits for a server keeps it.)
  const bool rebuilt =
      t->invocation == crm_recovery && (t->krb_ptr->kr_state != crm_krs_shd_rec || t->rec_tx_nr < 10);
  const int32_t type = t->enqs_to_sr                    ? kMtMsgn
                       : rebuilt || t->srv_died_cmt ? kMtMsg1Uncertain
                                                        : kMtMsg1;
  ++t->enqs_to_sr;
  msg_to_server(t, type, 0, msg.data(), static_cast<uint32_t>(msg.size()));
  // The recovered message in hand is handed over; the next is fetched.
  if (in_hand) t->msgs.clear();
  return true;
}

void crm_backend::msg_to_server(crm_tx_kr_block* t, int32_t msgtype, int32_t status, const void* data, uint32_t len) {
  crm_server_block* s = t->srb_ptr;
  if (!s) return;
  crm_kr_block* k = t->krb_ptr;
  k->last_sr_msg_time = 0;
  // A server hears of the commits it was held back from before anything else.
  if (!s->deferred_cmt_msg.empty()) send_deferred_commits(k);
  uint32_t words[2] = {static_cast<uint32_t>(status), 0};
  if (msgtype == kMtAccepted || msgtype == kMtRejected) {
    words[1] = msgtype == kMtAccepted ? t->betb_ptr->rsnsts : t->rsnsts;
    data = words;
    len = sizeof words;
  }
  const bool commit = msgtype == kMtAccepted && !t->read_only;
  if (commit && (k->kr_state == crm_krs_pri_act || k->kr_state == crm_krs_pri_lone)) {
    // A shadow primary holds the commit back, so that more transactions
    // vote under the same number.
    ERR_TRACE(kSbs, "crmbe_msg_to_server?commit of TX %s held back in key range %08X",
              crm_tid_text(t->betb_ptr->tb_txdx.tx_id).c_str(), k->kr_id);
    s->deferred_cmt_msg = crm_app_msg(s->ch_id, 0, msgtype, 0, t->betb_ptr->tb_txdx.tx_id, data, len);
    ++k->cur_deferred_commits;
    return;
  }
  if (commit) k->csn_changed = true;
  crm_prt_to_server(k->kr_id, msgtype, len);
  // The message's data goes from where it lies (a server's next message
  // from the transaction's own copy).
  port_->to_app_pieces(nullptr, s->mh_q_id, s->ch_id, crm_app_hdr(s->ch_id, 0, msgtype, 0, t->betb_ptr->tb_txdx.tx_id, len),
                       data, len);
}

// --- Key-range transactions -------------------------------------------------------

namespace {
bool IsCallout(uint32_t kr_id) {
  const uint32_t kind = crm_kr_kind(kr_id);
  return kind == crm_kind_tr_callout || kind == crm_kind_be_callout;
}
}  // namespace

crm_kr_block* crm_backend::find_krb_for_kr(uint32_t kr_id, ncf_fdb_t* fac) {
  if (!IsCallout(kr_id)) return find_krb(kr_id);
  for (auto& k : krbs_)
    if (k->fac_id == fac && crm_kr_kind(k->kr_id) == crm_kr_kind(kr_id)) return k.get();
  return nullptr;
}

crm_tx_kr_block* crm_backend::find_tkb_for_kr(crm_be_tx_block* b, uint32_t kr_id, uint32_t enq_1) {
  // A call-out key range holds every message of the transaction in one block.
  const bool callout = IsCallout(kr_id);
  for (auto& t : b->tkbs) {
    if (t->doomed) continue;
    // A recovered one that is finished here takes no more messages of its
    // key range: a later group of it is a block of its own.
    const bool finished = t->invocation == crm_recovery && !t->rec_done_write_in_prg &&
                          (t->jnl_state == crm_tkj_abort || t->jnl_state == crm_tkj_done);
    if (callout ? crm_kr_kind(t->krb_ptr->kr_id) == crm_kr_kind(kr_id)
                : !IsCallout(t->krb_ptr->kr_id) &&
                      (t->first_enq_nr == enq_1 || (t->krb_ptr->kr_id == kr_id && !finished)))
      return t.get();
  }
  return nullptr;
}

crm_tx_kr_block* crm_backend::find_tkb_for_sr(const crm_sr_request& rq) {
  crm_be_tx_block* b = blocks_.find(rq.tid);
  if (!b) return nullptr;
  for (auto& t : b->tkbs)
    if (t->srb_ptr && t->srb_ptr->mh_q_id == rq.ipchdl && t->srb_ptr->ch_id == rq.channel) return t.get();
  return nullptr;
}

crm_tx_kr_block* crm_backend::create_tkb(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from) {
  bool created = false;
  crm_be_tx_block* b = blocks_.create(fac, m.hdr.txdx, &created);
  if (created) {
    b->tr_ndbptr = from;
  } else if (m.hdr.invocation != crm_original && from) {
    // A router replaying the transaction, a new one perhaps, hears the
    // replies given so far again: the old router may never have passed
    // them on.
    if (b->tr_ndbptr != from) {
      if (b->tr_ndbptr) b->crp_in_prg = 1;
      b->tr_ndbptr = from;
    }
    // A transaction whose replies are no longer whole was aborted: this
    // message has nothing left to join.
    if (!replay_replies(b)) return nullptr;
  }
  crm_kr_block* k = find_krb_for_kr(m.enq.kr_id, fac);
  if (!k && IsCallout(m.enq.kr_id)) {
    ERR_TRACE(kSbs, "crmbe_create_tkb?no call-out server for key range %08X of TX %s", m.enq.kr_id,
              crm_tid_text(m.hdr.txdx.tx_id).c_str());
    abort_tx(b, QBX_STS_REQCALLUN, 0);
    return nullptr;
  }
  if (!k) {
    ERR_TRACE(kSbs, "crmbe_create_tkb?no key range %08X for TX %s, asking for a replay", m.enq.kr_id,
              crm_tid_text(m.hdr.txdx.tx_id).c_str());
    request_replay(b, m.enq.kr_id);
    return nullptr;
  }
  // The same group again (a router repeating it) is the block that exists;
  // a call-out key range has one block for all the transaction's messages.
  for (auto& t : b->tkbs)
    if (!t->doomed && t->krb_ptr == k && (t->first_enq_nr == m.enq.first_kr_enq || IsCallout(k->kr_id))) {
      ERR_TRACE(kSbs, "crmbe_create_tkb?TKB already exists for TX %s KR %08X first message %u",
                crm_tid_text(m.hdr.txdx.tx_id).c_str(), k->kr_id, t->first_enq_nr);
      return t.get();
    }
  crm_tx_kr_block* t = new_tkb(b, k);
  t->invocation = m.hdr.invocation;
  t->first_enq_nr = m.enq.first_kr_enq;
  t->kr_state = k->kr_state;
  if (b->state == crm_bts_abort) {
    t->jnl_state = crm_tkj_abort;
    SetSrState(t, crm_srs_abort);
  } else {
    queue_for_server(t);
  }
  return t;
}

void crm_backend::set_sr_state(crm_tx_kr_block* t, uint32_t state) {
  switch (state) {
    case crm_srs_deq:
      // A server is taken up, or its next message handed over, only before
      // it has been asked to vote.
      if (t->sr_state != crm_srs_wait && t->sr_state != crm_srs_deq)
        knl_die("crmbe_set_tkb_sr_state?DEQ requested in a server state other than WAIT or DEQ", __FILE__, __LINE__);
      SetSrState(t, crm_srs_deq);
      if (t->abort_to_tell) {
        // The server it waited for hears of it and of its abort.
        t->abort_to_tell = false;
        set_sr_state(t, crm_srs_abort);
        break;
      }
      // Messages in hand go to the server through the send queue; one
      // recovered from another node's journal is fetched when the server is
      // ready for it.
      if (t->enqs_to_sr < t->enqs_from_tr && t->enqs_to_sr < msgs_at_hand(t)) {
        insert_in_send_q(t);
      } else if (t->enqs_to_sr < t->enqs_from_tr) {
        if (remote_jnl(t)) req_next_rec_enq(t);
      } else if (t->all_enqs_rcvd) {
        set_sr_state(t, crm_srs_vreq);
      }
      break;
    case crm_srs_vreq:
      SetSrState(t, crm_srs_vreq);
      msg_to_server(t, kMtPrepare, 0, nullptr, 0);
      break;
    case crm_srs_voted:
      SetSrState(t, crm_srs_voted);
      t->server_voted = true;
      // Transactions held back behind this one's number may now get a server.
      if (t->krb_ptr->cur_sr_unvoted_csn) schedule(t->krb_ptr);
      if (t->jnl_state == crm_tkj_commit || t->jnl_state == crm_tkj_pri_done || t->jnl_state == crm_tkj_sec_done)
        commit_reached(t);
      else
        set_jnl_state(t, crm_tkj_voted);
      count_csn_group(t);
      break;
    case crm_srs_commit:
      SetSrState(t, crm_srs_commit);
      msg_to_server(t, kMtAccepted, QBX_STS_OK, nullptr, 0);
      release_server(t);
      if (t->read_only) set_sr_state(t, crm_srs_done);
      break;
    case crm_srs_abort:
      if (t->sr_state == crm_srs_commit || t->sr_state == crm_srs_abort || t->sr_state == crm_srs_done) break;
      if (t->jnl_state == crm_tkj_abort && t->server_voted && t->enqs_to_sr == 0 && !t->msgs.empty()) {
        // Aborted after a server voted on it, and no server of this life
        // has heard of it: one hears its first message, marked uncertain
        // (it may hold the transaction prepared), and then the abort.
        const bool held = HoldsServer(t);
        if (!held && (t->in_wait_q || t->invocation == crm_recovery)) {
          t->abort_to_tell = true;
          if (!t->in_wait_q) queue_for_server(t);
          break;
        }
        if (held) {
          ++t->enqs_to_sr;
          msg_to_server(t, kMtMsg1Uncertain, 0, t->msgs.front().data(),
                        static_cast<uint32_t>(t->msgs.front().size()));
        }
      }
      t->abort_to_tell = false;
      SetSrState(t, crm_srs_abort);
      if (t->enqs_to_sr) {
        msg_to_server(t, kMtRejected, t->betb_ptr->status, nullptr, 0);
        // A server heard of the abort: the journal it was recovered from,
        // which kept it for that, lets it go.
        if (t->jnl_state == crm_tkj_abort && t->server_voted && remote_jnl(t)) forget_records(t);
      }
      if (t->in_wait_q) {
        auto& q = t->krb_ptr->get_sr_wait_q;
        q.erase(std::remove(q.begin(), q.end(), t), q.end());
        t->in_wait_q = false;
      }
      drop_server_work(t);
      release_server(t);
      t->srb_ptr = nullptr;
      break;
    case crm_srs_done:
      // An outcome acknowledged, a read-only part's commit, which expects
      // no acknowledgement, or a server that takes no part in the outcome;
      // counted once (a part done before its commit comes here again with
      // it), and not for a shadow secondary's read-only parts.
      if (t->sr_state != crm_srs_done && !(t->read_only && t->krb_ptr->kr_state == crm_krs_sec_act))
        ++crm_prt(t->krb_ptr->kr_id).crm_prt_acks_received;
      release_server(t);
      t->srb_ptr = nullptr;
      SetSrState(t, crm_srs_done);
      // (A vote record on its way to disk is the journal's VOTED: the
      // commit comes first.)
      if (t->jnl_state != crm_tkj_voted && t->flush_for != crm_tkj_voted) set_jnl_state(t, crm_tkj_done);
      break;
    default:
      break;
  }
}

void crm_backend::set_jnl_state(crm_tx_kr_block* t, int32_t state) {
  const int32_t cur = t->jnl_state;
  crm_be_tx_block* b = t->betb_ptr;
  // A state the current one does not lead to is ignored (a vote request
  // silently on a shadow secondary, which is asked again and again). The
  // state traced is the journal's (a vote record on its way to disk is
  // VOTED).
  auto refused = [&] {
    if (state == crm_tkj_voted && t->krb_ptr->kr_state == crm_krs_sec_act) return;
    ERR_TRACE(kSbs, "crmbe_set_tkb_jnl_state?%s requested in %s, ignored, TX %s KR %08X", TkjName(state).c_str(),
              TkjName(crm_tkb_jnl_state(t)).c_str(), crm_tid_text(b->tb_txdx.tx_id).c_str(), t->krb_ptr->kr_id);
  };
  switch (state) {
    case crm_tkj_voted: {
      if (crm_tkb_jnl_state(t) != crm_tkj_enq) return refused();
      if (remote_jnl(t)) {
        t->jnl_state = crm_tkj_voted;
        req_rec_jnl_write(t, crm_tkj_voted);
        return;
      }
      if (t->invocation != crm_recovery) {
        const uint32_t ks = t->krb_ptr->kr_state;
        if (ks == crm_krs_active || ks == crm_krs_pri_act || ks == crm_krs_pri_lone) {
          give_csn(t);
        } else if (!t->commit_seq_nr && !t->read_only) {
          // Elsewhere only the primary's number lets it vote: it waits for it.
          ERR_TRACE(kSbs, "crmbe_set_tkb_jnl_state?TX %s cannot vote without a number in %s, rescheduled",
                    crm_tid_text(b->tb_txdx.tx_id).c_str(), crm_krs_name(ks));
          reschedule(t);
          return;
        }
      }
      if (journaled()) {
        // A read-only part that holds the whole transaction has nothing a
        // restart would need: it writes neither vote nor commit.
        if (t->read_only && b->nr_tx_enqs != 0 && t->enqs_from_tr == b->nr_tx_enqs) {
          t->vote_is_commit = true;
        } else {
          const qbx_status_t sts = write_vote_to_jnl(t);
          if (QBX_STATUS_FAILED(sts)) {
            // A vote that could be lost in a crash is no vote.
            ++counters(b->fac_id).tx_rejects;
            abort_tx(b, sts, 0);
            return;
          }
        }
        // The vote of a part that changes anything counts once its record
        // is on disk; a read-only one goes on at once.
        if (!t->read_only) {
          t->flush_for = crm_tkj_voted;
          request_flush(t);
          return;
        }
      }
      t->jnl_state = crm_tkj_voted;
      // (A part voting as the commit is carried out is told with it.)
      if (committing_ != b) check_vote_complete(b);
      break;
    }
    case crm_tkj_commit:
      if (cur != crm_tkj_voted && cur != crm_tkj_commit) return refused();
      if (cur != crm_tkj_commit) {
        t->rsnsts = b->rsnsts;
        t->jnl_state = crm_tkj_commit;
        if (remote_jnl(t)) {
          // Written in the journal it was recovered from; the answer is
          // its flush.
          t->flush_for = crm_tkj_commit;
          req_rec_jnl_write(t, crm_tkj_commit);
          return;
        }
        // The vote on disk already is the commit: nothing more to write
        // or to wait for.
        if (journaled() && !t->vote_is_commit) {
          if (QBX_STATUS_FAILED(journal(t, crm_jnl_commit, {}))) {
            // Its vote is on disk; the commit is not: the server is not
            // told, and the transaction is held until the backend's scan
            // finds room for the commit record.
            port_->report_tx_error(QBX_STS_JOUOVERFL, b->tb_txdx);
            ERR_TRACE(kSbs, "crmbe_set_jnl_state?commit of TX %s held until the journal has room",
                      crm_tid_text(b->tb_txdx.tx_id).c_str());
            t->commit_held = true;
            ++nr_held_;
            return;
          }
          if (!b->commit_from_router) {
            t->flush_for = crm_tkj_commit;
            request_flush(t);
            return;
          }
        }
      }
      commit_reached(t);
      break;
    case crm_tkj_abort:
      if (cur != crm_tkj_enq && cur != crm_tkj_voted && cur != crm_tkj_abort) return refused();
      if (cur != crm_tkj_abort) {
        t->rsnsts |= b->rsnsts;
        // (A vote record written, on disk or on its way there.)
        const bool voted = cur == crm_tkj_voted || t->flush_for == crm_tkj_voted;
        t->jnl_state = crm_tkj_abort;
        if (remote_jnl(t)) {
          req_rec_jnl_write(t, crm_tkj_abort);
        } else if (journaled() && !jnl_je_id_is_zero(&t->jnl_entry)) {
          // (A record that cannot be written takes the entry with it.)
          const qbx_status_t sts = journal(t, crm_jnl_abort, {});
          if (!voted && !QBX_STATUS_FAILED(sts)) {
            // Never voted: no server holds it prepared, so its messages go
            // and the abort record alone stays until the forget.
            jnl_->remove_classes(t->jnl_entry, crm_jnl_enq);
            // The router hears of it once the record is on disk; the
            // server, which holds nothing prepared, at once.
            t->flush_for = crm_tkj_abort;
            request_flush(t);
          } else if (voted) {
            // (A journal that has it on disk at once answers within the call.)
            t->abort_unsynced = true;
            auto within = std::make_shared<bool>(true);
            request_flush_then(
                t, [this, within, t, tid = b->tb_txdx.tx_id, kr_id = t->krb_ptr->kr_id, first = t->first_enq_nr] {
                  if (*within) t->abort_unsynced = false;
                  else abort_synced(tid, kr_id, first);
                });
            *within = false;
            if (t->abort_unsynced) return;
          }
        }
      }
      if (!t->abort_unsynced) set_sr_state(t, crm_srs_abort);
      break;
    case crm_tkj_done:
      // Finished already: nothing is written or deleted again.
      if (cur == crm_tkj_done) return refused();
      if (cur == crm_tkj_voted) set_jnl_state(t, crm_tkj_commit);
      if (t->jnl_state != crm_tkj_commit && t->jnl_state != crm_tkj_done && t->jnl_state != crm_tkj_pri_done &&
          t->jnl_state != crm_tkj_sec_done)
        return refused();
      if (t->flush_for == crm_tkj_commit || t->commit_held) return;
      // (Kept for the secondary until it has caught up.)
      if (t->jnl_state == crm_tkj_pri_done && !remote_jnl(t) && !t->sec_done_seen) return;
      if (t->jnl_state == crm_tkj_commit && t->kr_state == crm_krs_pri_lone &&
          !(t->read_only && t->enqs_from_tr == b->nr_tx_enqs) && !t->sec_done_seen && !remote_jnl(t) && journaled()) {
        // Run by a shadow primary alone: its entry stays for the secondary
        // to catch up on (without the record, its vote and commit there
        // still tell the secondary to run it). A read-only part that holds
        // the whole transaction left nothing to catch up on.
        if (QBX_STATUS_FAILED(journal(t, crm_jnl_pri_done, {})))
          ERR_TRACE(kSbs, "crmbe_set_jnl_state?primary-done record of TX %s not written, entry kept",
                    crm_tid_text(b->tb_txdx.tx_id).c_str());
        // Nothing waits for it: it goes with the next flush.
        t->jnl_state = crm_tkj_pri_done;
        t->msgs.clear();
        break;
      }
      if (t->jnl_state == crm_tkj_commit && t->kr_state == crm_krs_shd_rec &&
          !(t->read_only && t->enqs_from_tr == b->nr_tx_enqs) && !remote_jnl(t) && journaled()) {
        // Finished here while the key range catches up as the secondary:
        // done by the secondary; the entry goes at the forget.
        if (QBX_STATUS_FAILED(journal(t, crm_jnl_sec_done, {})))
          ERR_TRACE(kSbs, "crmbe_set_jnl_state?secondary-done record of TX %s not written",
                    crm_tid_text(b->tb_txdx.tx_id).c_str());
        t->jnl_state = crm_tkj_sec_done;
        t->msgs.clear();
        break;
      }
      t->jnl_state = crm_tkj_done;
      t->msgs.clear();
      if (!jnl_ || b->forget_in_prg || remote_jnl(t) || (t->read_only && t->enqs_from_tr == b->nr_tx_enqs)) {
        forget_records(t);
        break;
      }
      // The messages go; the vote record stays until the router's forget,
      // so that a restart meanwhile finds the transaction done and tells
      // its routers so.
      jnl_->remove_classes(t->jnl_entry, crm_jnl_enq);
      if (!t->read_only) request_deferred_flush();
      break;
    default:
      break;
  }
}

qbx_status_t crm_backend::write_vote_to_jnl(crm_tx_kr_block* t) {
  if (!journaled()) return QBX_STS_OK;
  crm_vote_msg_data_t v{};
  v.kr_id = t->krb_ptr->crm_krid;
  v.first_kr_enq = t->first_enq_nr;
  v.nr_kr_enqs = t->enqs_from_tr;
  v.state = static_cast<int8_t>(crm_tkj_voted);
  v.commit_seq_nr = t->commit_seq_nr;
  v.nr_tx_enqs = t->betb_ptr->nr_tx_enqs;
  v.kr_state = static_cast<uint8_t>(t->kr_state);
  const auto* raw = reinterpret_cast<const uint8_t*>(&v);
  const qbx_status_t sts = journal(t, crm_jnl_vote, std::vector<uint8_t>(raw, raw + sizeof v));
  t->vote_is_commit = sts == QBX_STS_OK && crm_vote_implies_commit(v);
  return sts;
}

// The commit of a key-range transaction is final (and on disk when the node
// keeps a journal): its server learns of it.
void crm_backend::commit_reached(crm_tx_kr_block* t) {
  if (t->flush_for == crm_tkj_commit || t->commit_held) return;
  if (t->sr_state == crm_srs_voted) set_sr_state(t, crm_srs_commit);
  else if (t->sr_state == crm_srs_done) set_sr_state(t, crm_srs_done);
}

qbx_status_t crm_backend::journal(crm_tx_kr_block* t, uint32_t cls, const std::vector<uint8_t>& data) {
  const crm_bytes_t piece{data.data(), data.size()};
  return journal(t, cls, &piece, 1);
}

qbx_status_t crm_backend::journal(crm_tx_kr_block* t, uint32_t cls, const crm_bytes_t* pieces, size_t n) {
  if (!journaled()) return QBX_STS_OK;
  crm_be_tx_block* b = t->betb_ptr;
  // (A message or distributed-transaction record may start the entry.)
  if (cls != crm_jnl_enq && cls != crm_jnl_dtx && jnl_je_id_is_zero(&t->jnl_entry)) {
    // Its first message could not be written. A read-only part, which goes
    // on without it, goes on without its other records too; the operator
    // hears of each but an abort. Any other part's record that cannot be
    // written is a failure: what it records would be lost.
    if (!t->read_only) return QBX_STS_JOUOVERFL;
    if (cls != crm_jnl_abort) port_->report_tx_error(QBX_STS_JOUOVERFL, b->tb_txdx);
    return QBX_STS_OK;
  }
  const qbx_status_t sts = jnl_->write_pieces(&t->jnl_entry, b->tb_txdx, b->fac_id, cls, pieces, n);
  if (QBX_STATUS_FAILED(sts)) {
    ERR_TRACE(kSbs, "crmbe_journal?record class %u of TX %s not written, sts %d", cls,
              crm_tid_text(b->tb_txdx.tx_id).c_str(), sts);
    // No half-written transaction stays in the journal.
    if (cls == crm_jnl_enq || cls == crm_jnl_vote || cls == crm_jnl_abort) forget_records(t);
  }
  return sts;
}

bool crm_backend::should_defer_flush(const crm_tx_kr_block* t) {
  const crm_kr_block* k = t->krb_ptr;
  if (k->kr_state != crm_krs_sec_act) return false;
  return static_cast<uint32_t>(k->cur_sr_unvoted_csn + 50u) < t->commit_seq_nr;
}

bool crm_backend::defer_flush_request(crm_tx_kr_block* t) {
  count_flush_request();
  if (should_defer_flush(t)) {
    ++cur_deferred_flushes_;
    deferred_flush_reqd_ = true;
    return true;
  }
  deferred_flushes_covered();
  return false;
}

void crm_backend::request_flush(crm_tx_kr_block* t) {
  if (defer_flush_request(t)) jnl_->queue_flush(t->betb_ptr->tb_txdx.tx_id, t->krb_ptr->kr_id, t->first_enq_nr);
  else jnl_->start_flush(t->betb_ptr->tb_txdx.tx_id, t->krb_ptr->kr_id, t->first_enq_nr);
}

void crm_backend::request_flush_then(crm_tx_kr_block* t, std::function<void()> then) {
  if (defer_flush_request(t)) jnl_->queue_flush_then(std::move(then));
  else jnl_->flush_then(std::move(then));
}

void crm_backend::request_deferred_flush() {
  deferred_flush_reqd_ = true;
  jnl_->defer_flush();
}

void crm_backend::when_no_commit_held(std::function<void()> then) {
  if (nr_held_ == 0) then();
  else after_held_.push_back(std::move(then));
}

void crm_backend::retry_held_commits() {
  if (nr_held_ == 0 && !after_held_.empty()) {
    std::vector<std::function<void()>> run;
    run.swap(after_held_);
    for (auto& f : run) f();
  }
  if (nr_held_ == 0 || !journaled()) return;
  blocks_.for_each([&](crm_be_tx_block* b) {
    for (auto& tp : b->tkbs) {
      crm_tx_kr_block* t = tp.get();
      // (A commit record never begins an entry of its own.)
      if (!t->commit_held || t->doomed || jnl_je_id_is_zero(&t->jnl_entry)) continue;
      if (remote_jnl(t)) {
        // Asked again of the journal it came from; held until it answers.
        if (t->flush_for != crm_tkj_commit) {
          t->flush_for = crm_tkj_commit;
          req_rec_jnl_write(t, crm_tkj_commit);
        }
        continue;
      }
      if (QBX_STATUS_FAILED(jnl_->write(&t->jnl_entry, b->tb_txdx, b->fac_id, crm_jnl_commit, {}))) return;
      ERR_TRACE(kSbs, "crmbe_retry_held_commits?commit of TX %s written", crm_tid_text(b->tb_txdx.tx_id).c_str());
      t->commit_held = false;
      --nr_held_;
      // The server hears of a commit decided here once the record is on
      // disk, of its router's at once.
      if (b->commit_from_router) {
        commit_reached(t);
        send_votes_after_commit_written(b);
        continue;
      }
      t->flush_for = crm_tkj_commit;
      request_flush(t);
    }
  });
  if (nr_held_ == 0) retry_held_commits();  // what waited for them
}

void crm_backend::forget_records(crm_tx_kr_block* t) {
  if (remote_jnl(t)) {
    // The journal it was recovered from learns that it is done (an abort
    // that a server may hold prepared: that journal keeps it for the
    // servers until then).
    const int32_t s = t->jnl_state;
    if ((s == crm_tkj_commit || s == crm_tkj_done || s == crm_tkj_pri_done || s == crm_tkj_sec_done ||
         (s == crm_tkj_abort && t->server_voted)) &&
        !t->rec_done_write_in_prg && !jnl_je_id_is_zero(&t->jnl_entry)) {
      t->rec_done_write_in_prg = true;
      req_rec_jnl_write(t, rec_done_state(t));
    }
    return;
  }
  if (jnl_ && !jnl_je_id_is_zero(&t->jnl_entry) && t->jnl_state == crm_tkj_pri_done && !t->sec_done_seen) {
    // Forgotten here; the entry stays until the secondary has caught up.
    // Nothing waits for it either: it goes with the next flush.
    jnl_->write(&t->jnl_entry, t->betb_ptr->tb_txdx, t->betb_ptr->fac_id, crm_jnl_pri_forget, {});
    if (!t->read_only) request_deferred_flush();
  } else if (jnl_ && !jnl_je_id_is_zero(&t->jnl_entry)) {
    jnl_->remove(&t->jnl_entry);
    // Until the deletion is on disk a restart would take the transaction up
    // again (a committed one is offered to its server once more, marked
    // uncertain); nothing waits for it, so it goes with the next flush. A
    // read-only part asks for none: run again, it changes nothing.
    if (!t->read_only) request_deferred_flush();
  }
  jnl_set_je_id_to_zero(&t->jnl_entry);
}

bool crm_backend::shadow_done(const crm_qbx_tid_t& tid, const jnl_je_id_t& entry) {
  crm_be_tx_block* b = blocks_.find(tid);
  if (!b) return false;
  for (auto& t : b->tkbs) {
    if (t->doomed || remote_jnl(t.get()) || !jnl_same_je_id(&t->jnl_entry, &entry)) continue;
    t->sec_done_seen = true;
    if (t->jnl_state == crm_tkj_pri_done) {
      // Both sides are done.
      t->jnl_state = crm_tkj_done;
      forget_records(t.get());
    }
    return true;
  }
  return false;
}

void crm_backend::flush_done(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) {
  crm_be_tx_block* b = blocks_.find(tid);
  if (!b) return;
  crm_tx_kr_block* t = nullptr;
  for (auto& tp : b->tkbs)
    if (tp->krb_ptr->kr_id == kr_id && tp->first_enq_nr == first_enq && tp->flush_for >= 0) t = tp.get();
  if (!t) {
    // The part went meanwhile (to a recovery block of this journal, with
    // its records): votes that waited for its commit or abort record go
    // now, and a vote record it had on its way to disk is there: the
    // transaction's vote may be complete.
    if (b->state == crm_bts_deq && !b->trbs.empty()) check_vote_complete(b);
    send_votes_after_commit_written(b);
    send_votes_after_abort_written(b);
    return;
  }
  const int32_t what = t->flush_for;
  t->flush_for = -1;
  if (what == crm_tkj_voted) {
    // The vote is on disk: the transaction's vote may be complete, and a
    // part already decided (a router's commit that reached it while its
    // vote was on its way) tells the router its state again.
    if (t->jnl_state == crm_tkj_enq) t->jnl_state = crm_tkj_voted;
    if (t->jnl_state >= crm_tkj_voted && t->jnl_state <= crm_tkj_sec_done && t->jnl_state != crm_tkj_abort)
      check_vote_complete(b);
  } else if (what == crm_tkj_commit) {
    commit_reached(t);
    send_votes_after_commit_written(b);
  } else if (what == crm_tkj_abort) {
    send_votes_after_abort_written(b);
  }
  tidy(tid);
}

// The abort of a key-range transaction that had voted is on disk: its
// server and, once no part of the transaction waits so, its router hear of
// it.
void crm_backend::abort_synced(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) {
  crm_be_tx_block* b = blocks_.find(tid);
  if (!b) return;
  bool told = false;
  for (auto& tp : b->tkbs) {
    crm_tx_kr_block* t = tp.get();
    if (!told && t->abort_unsynced && t->krb_ptr->kr_id == kr_id && t->first_enq_nr == first_enq) {
      t->abort_unsynced = false;
      told = true;
      set_sr_state(t, crm_srs_abort);
    }
  }
  if (told) {
    b->vote_after_abort_flush = true;
    send_votes_after_abort_written(b);
  }
  tidy(tid);
}

bool crm_backend::live_entry(const crm_qbx_tid_t& tid, const jnl_je_id_t& entry) {
  crm_be_tx_block* b = blocks_.find(tid);
  if (!b) return false;
  for (auto& t : b->tkbs)
    if (!remote_jnl(t.get()) && jnl_same_je_id(&t->jnl_entry, &entry)) return true;
  return false;
}

void crm_backend::trb_flush_done(crm_tr_block* trb) {
  crm_be_tx_block* b = trb->betb_ptr;
  if (!b) return;
  switch (trb->state) {
    case crm_tkj_voted:
      check_vote_complete(b);
      break;
    case crm_tkj_commit:
      if (b->state != crm_bts_commit) commit_tx(b);
      break;
    case crm_tkj_abort:
      if (b->state != crm_bts_abort) abort_tx(b, QBX_STS_ABORT, trb->rsnsts);
      break;
    default:
      break;
  }
}

void crm_backend::unlink_trb(crm_tr_block* trb) {
  crm_be_tx_block* b = trb->betb_ptr;
  trb->betb_ptr = nullptr;
  if (b) b->trbs.erase(std::remove(b->trbs.begin(), b->trbs.end(), trb), b->trbs.end());
}

void crm_backend::adopt_trb(ncf_fdb_t* fac, crm_tr_block* trb) {
  crm_be_tx_block* b = blocks_.create(fac, trb->tx.txdx, nullptr);
  const crm_qbx_tid_t tid = b->tb_txdx.tx_id;
  trb->betb_ptr = b;
  b->trbs.push_back(trb);
  if (trb->nr_tx_enqs) b->nr_tx_enqs = trb->nr_tx_enqs;
  // The outcome the transaction has here already.
  if (b->state == crm_bts_abort) answerer_->set_trb_state(trb->frb_ptr, trb, crm_tkj_abort);
  else if (b->state == crm_bts_commit) answerer_->set_trb_state(trb->frb_ptr, trb, crm_tkj_commit);
  const bool no_router = !b->tr_ndbptr;
  if (no_router) b->crp_in_prg = 1;
  switch (trb->state) {
    case crm_tkj_voted:
      // In doubt: the routers are asked; one that no longer holds the
      // transaction rebuilds it from the votes.
      crmbe_set_betb_state(b, crm_bts_vote);
      check_vote_complete(b);
      if (no_router && blocks_.find(tid) == b) request_vote(b);
      break;
    case crm_tkj_enq:
      break;
    case crm_tkj_abort:
      // Nothing of it can have committed; no router will say forget.
      if (no_router) b->forget_in_prg = 1;
      abort_tx(b, QBX_STS_SRVABOTX, trb->rsnsts);
      break;
    default:
      // Its commit is on disk; it waits for a server to carry it out, and
      // no router will say forget.
      if (no_router) b->forget_in_prg = 1;
      commit_tx(b);
      // (A shadow secondary's part decided is its primary's to tell.)
      if (no_router && !(trb->kr_state == crm_krs_sec_act &&
                         (trb->state == crm_tkj_commit || trb->state == crm_tkj_done)))
        send_tx_state(b);
      break;
  }
  tidy(tid);
}

bool crm_backend::create_trb_if_necessary(crm_tx_kr_block* t) {
  crm_be_tx_block* b = t->betb_ptr;
  crm_kr_block* k = t->krb_ptr;
  if (t->invocation == crm_recovery || !answerer_ || !jnl_ || remote_jnl(t) || t->commit_held ||
      jnl_je_id_is_zero(&t->jnl_entry))
    return false;
  crm_fr_block* f = answerer_->own_frb(b->fac_id);
  if (!f) return false;
  crm_jnl_tx tx;
  if (!jnl_->read_entry(t->jnl_entry, &tx)) {
    ERR_TRACE(kSbs, "create_trb_if_necessary?entry of TX %s cannot be read", crm_tid_text(b->tb_txdx.tx_id).c_str());
    return false;
  }
  tx.txdx = b->tb_txdx;
  tx.entry = t->jnl_entry;
  t->invocation = crm_recovery;
  crm_tr_block* r = answerer_->create_trb(f, tx, crm_tkb_jnl_state(t), k->crm_krid, t->first_enq_nr, t->enqs_from_tr,
                                          t->commit_seq_nr, t->kr_state, b->nr_tx_enqs);
  if (!r) knl_die("recovery block of a key-range transaction exists", __FILE__, __LINE__);
  r->betb_ptr = b;
  b->trbs.push_back(r);
  // A vote record on its way to disk: the block's vote counts once a flush
  // begun after it is done (one already under way may not hold it). The
  // router never had that vote.
  if (t->flush_for == crm_tkj_voted) {
    answerer_->follow_flush(f, r);
    b->ask_outcome_with_vote = true;
  }
  // The entry is the recovery block's now.
  jnl_set_je_id_to_zero(&t->jnl_entry);
  t->flush_for = -1;
  t->doomed = true;
  return true;
}

void crm_backend::request_vote(crm_be_tx_block* b) {
  ++counters(b->fac_id).crps_requested;
  b->crp_in_prg = 1;
  const std::vector<ncf_ndb_t*> trs = port_->routers(b->fac_id);
  if (trs.empty()) {
    ERR_TRACE(kSbs, "crmbe_request_vote?no router to ask for the outcome of TX %s",
              crm_tid_text(b->tb_txdx.tx_id).c_str());
    return;
  }
  b->tr_ndbptr = trs.front();
  request_vote_of_router(b);
}

void crm_backend::request_vote_of_router(crm_be_tx_block* b) {
  if (!b->tr_ndbptr) {
    request_vote(b);
    return;
  }
  crm_msg_hdr_t h{};
  h.code = crm_tr_vreq_from_be;
  h.txdx = b->tb_txdx;
  h.uncertain = b->state == crm_bts_vote ? 1 : 0;
  port_->send(b->fac_id, crm_build_vreq(h, b->nr_tx_enqs), {b->tr_ndbptr});
}

void crm_backend::ncf_event(int32_t event, ncf_fdb_t* fac, ncf_ndb_t* node) {
  ++counters(fac).ncf_events_rcvd;
  if (event == ncf_ev_fac_loss || event == ncf_ev_be_removed) {
    if (event == ncf_ev_fac_loss || node == port_->self()) facility_gone(fac);
    // The counters are the facility entry's, which goes after event 3.
    return;
  }
  std::vector<crm_qbx_tid_t> seen;
  blocks_.for_each([&](crm_be_tx_block* b) {
    if (b->fac_id != fac) return;
    seen.push_back(b->tb_txdx.tx_id);
    if (event == 16) {
      if (b->tr_ndbptr != node) return;
      b->tr_ndbptr = nullptr;
      if (b->state != crm_bts_abort) {
        for (auto& t : b->tkbs) {
          if (t->doomed || t->all_enqs_rcvd) continue;
          if (t->sr_state != crm_srs_wait || t->invocation == crm_recovery) t->tr_link_lost = true;
          else abort_tkb(t.get(), static_cast<uint32_t>(QBX_STS_FELINLOS));
        }
      }
      if (HasParts(b)) request_vote(b);
    } else if (event == 17) {
      if (b->tr_ndbptr || b->forget_in_prg) {
        if (b->crp_in_prg) send_tx_state_once_written(b, node);
      } else if (!b->tkbs.empty()) {
        request_vote(b);
      } else {
        b->crp_in_prg = 1;
        send_tx_state_once_written(b, node);
      }
    }
  });
  for (const crm_qbx_tid_t& tid : seen) tidy(tid);
}

void crm_backend::facility_gone(ncf_fdb_t* fac) {
  bool held_dropped = false;
  blocks_.for_each([&](crm_be_tx_block* b) {
    if (b->fac_id != fac) return;
    ERR_TRACE(kSbs, "crm_ncf_evt_be_processing?facility gone, TX %s deleted in state %s",
              crm_tid_text(b->tb_txdx.tx_id).c_str(), crm_bts_name(b->state));
    for (auto& tp : b->tkbs) {
      crm_tx_kr_block* t = tp.get();
      // Taken as recovery: its records stay in the journal, for whoever
      // recovers the key range later.
      t->invocation = crm_recovery;
      if (t->srb_ptr && t->srb_ptr->tkb_ptr == t) t->srb_ptr->tkb_ptr = nullptr;
      t->srb_ptr = nullptr;
      if (t->in_send_q) send_q_.remove(t);
      t->krb_ptr->get_sr_wait_q.remove(t);
      crm_prt_move(t->krb_ptr->kr_id, t->sr_state, crm_srs_wait);
      if (t->commit_held) {
        --nr_held_;
        held_dropped = true;
      }
      jnl_set_je_id_to_zero(&t->jnl_entry);
    }
    b->tkbs.clear();
    // A recovery block that never voted, or whose outcome is carried out,
    // goes with its entry; one that holds a vote, a commit not yet done, a
    // primary's done kept for its secondary or an abort a server may hold
    // prepared stays the journal's, with its entry, until the journal
    // closes: its records are what a later recovery of the key range needs.
    std::vector<crm_tr_block*> trbs = b->trbs;
    for (crm_tr_block* r : trbs) {
      const bool carried_out = r->state == crm_tkj_enq || r->state == crm_tkj_done ||
                               (r->state == crm_tkj_abort && !crm_trb_owed_to_server(*r));
      unlink_trb(r);
      if (carried_out && answerer_) answerer_->delete_trb(r, true);
    }
    if (b->replay_to_id) port_->cancel_timer(b->replay_to_id);
    blocks_.erase(b);
  });
  for (auto it = krbs_.begin(); it != krbs_.end();) {
    crm_kr_block* k = it->get();
    if (k->fac_id != fac) {
      ++it;
      continue;
    }
    for (auto& s : k->servers) shd_sec_q_.remove(s.get());
    k->srb_free_q.clear();
    k->srb_active_q.clear();
    // Its transactions went above: a key range block still holding one is
    // a fault of this backend.
    if (!k->get_sr_wait_q.empty() || !tkbs_of(k).empty())
      KNL_DIE("crmbe_delete_krb?key range block deleted with its queues not empty");
    it = krbs_.erase(it);
  }
  for (auto it = last_csn_of_gone_krbs_.begin(); it != last_csn_of_gone_krbs_.end();)
    it = it->first.first == fac ? last_csn_of_gone_krbs_.erase(it) : std::next(it);
  if (held_dropped && nr_held_ == 0) retry_held_commits();
}

// --- The whole transaction on this backend ------------------------------------------

void crm_backend::check_vote_complete(crm_be_tx_block* b) {
  // An aborted transaction has no vote left to complete (a vote's answer
  // from a journal that comes after the abort): its abort was told.
  if (b->state == crm_bts_abort) {
    ERR_TRACE(kSbs, "crmbe_check_vote_complete?TX %s aborted, nothing to complete",
              crm_tid_text(b->tb_txdx.tx_id).c_str());
    return;
  }
  if (VoteIncomplete(b)) return;
  // Nor does the transaction's vote go while a commit record waits for the
  // disk (or for room in the journal): a vote showing the commit could
  // otherwise reach the router before the commit is durable here. The
  // votes go when the last such record is written.
  if (CommitRecordWaits(b)) {
    b->vote_after_flush = true;
    return;
  }
  uint32_t reason = 0, count = 0;
  bool alone = true;
  for (auto& t : b->tkbs) {
    if (t->doomed) continue;
    reason |= t->rsnsts;
    const uint32_t ks = t->kr_state;
    if (ks == crm_krs_sec_act || ks == crm_krs_shd_rec ||
        ((ks == crm_krs_pri_act || ks == crm_krs_pri_lone) && !t->read_only))
      alone = false;
    if (crm_kr_kind(t->krb_ptr->kr_id) == crm_kind_partition) count += t->enqs_from_tr;
  }
  b->rsnsts = reason;
  if (b->state == crm_bts_commit) {
    // Decided already: the check only tells the router the parts' states
    // (a commit carried out again would abort the parts that have not
    // voted, and tell their servers twice).
    ERR_TRACE(kSbs, "crmbe_check_vote_complete?TX %s committed already, votes sent", crm_tid_text(b->tb_txdx.tx_id).c_str());
  } else if (b->nr_tx_enqs && count == b->nr_tx_enqs && alone) {
    ERR_TRACE(kSbs, "crmbe_check_vote_complete?committing autonomously TX %s", crm_tid_text(b->tb_txdx.tx_id).c_str());
    commit_tx(b);
    // The router hears of a commit decided here once it is on disk (a
    // held one once its record is written and flushed).
    if (CommitRecordWaits(b)) {
      b->vote_after_flush = true;
      return;
    }
  } else {
    crmbe_set_betb_state(b, crm_bts_vote);
  }
  b->vote_after_flush = false;
  send_tx_state(b);
  if (b->ask_outcome_with_vote) {
    b->ask_outcome_with_vote = false;
    ERR_TRACE(kSbs, "crmbe_check_vote_complete?TX %s lost a voted part's partition before its vote, outcome asked for",
              crm_tid_text(b->tb_txdx.tx_id).c_str());
    // (Without a router of its own the request goes to the facility's
    // routers, counted as that request.)
    if (b->tr_ndbptr) ++counters(b->fac_id).crps_requested;
    request_vote_of_router(b);
  }
}

void crm_backend::send_votes_after_commit_written(crm_be_tx_block* b) {
  // (A part that came meanwhile and has not voted sends them with its vote.)
  if (!b->vote_after_flush || CommitRecordWaits(b) || VoteIncomplete(b)) return;
  b->vote_after_flush = false;
  send_tx_state(b);
}

void crm_backend::send_votes_after_abort_written(crm_be_tx_block* b) {
  if (!b->vote_after_abort_flush || AbortRecordWaits(b) || b->state != crm_bts_abort) return;
  b->vote_after_abort_flush = false;
  send_tx_state(b);
}

void crm_backend::send_tx_state_once_written(crm_be_tx_block* b, ncf_ndb_t* dest) {
  // A vote showing a commit decided here whose record is not on disk could
  // let a router end the transaction that a crash now would leave in
  // doubt: the votes go, to every router asking, when the record is
  // written. (A router's commit the routers hold already.)
  if (!b->commit_from_router && CommitRecordWaits(b)) {
    ERR_TRACE(kSbs, "crmbe_send_tx_state?votes of TX %s held until its commit record is on disk",
              crm_tid_text(b->tb_txdx.tx_id).c_str());
    b->vote_after_flush = true;
    return;
  }
  send_tx_state(b, dest);
}

void crm_backend::send_tx_state(crm_be_tx_block* b, ncf_ndb_t* dest) {
  std::vector<ncf_ndb_t*> to;
  if (dest) to.push_back(dest);
  else if (b->crp_in_prg) to = port_->routers(b->fac_id);
  else if (b->tr_ndbptr) to.push_back(b->tr_ndbptr);
  crm_msg_hdr_t h{};
  h.code = crm_tr_vote_from_be;
  h.txdx = b->tb_txdx;
  h.rsnsts = b->rsnsts;
  h.status = b->status;
  auto send_vote = [&](const crm_vote_msg_data_t& v) {
    if (to.empty()) NoParticipants(h.code, b->tb_txdx);
    else port_->send(b->fac_id, crm_build_vote(h, v), to);
  };
  for (auto& t : b->tkbs) {
    if (t->doomed) continue;
    if (crm_kr_kind(t->krb_ptr->kr_id) == crm_kind_be_callout) {
      ERR_TRACE(kSbs, "crmbe_send_tx_state?no vote for the BE callout KR %08X of TX %s", t->krb_ptr->kr_id,
                crm_tid_text(b->tb_txdx.tx_id).c_str());
      continue;
    }
    // An abort is told once it is on disk (abort_synced or flush_done
    // sends it then).
    if (t->abort_unsynced || t->flush_for == crm_tkj_abort) continue;
    crm_vote_msg_data_t v{};
    v.kr_id = t->krb_ptr->kr_id;
    v.first_kr_enq = t->first_enq_nr;
    v.nr_kr_enqs = t->all_enqs_rcvd || t->jnl_state != crm_tkj_enq ? t->enqs_from_tr : 0;
    v.state = static_cast<int8_t>(t->jnl_state == crm_tkj_voted && b->state == crm_bts_deq ? crm_tkj_enq
                                                                                          : t->jnl_state);
    v.commit_seq_nr = t->commit_seq_nr;
    v.kr_state = static_cast<uint8_t>(t->kr_state);
    send_vote(v);
  }
  // The parts found in a journal vote with their own values.
  for (crm_tr_block* r : b->trbs) {
    if (crm_kr_kind(r->kr_id) == crm_kind_be_callout) {
      ERR_TRACE(kSbs, "crmbe_send_tx_state?no vote for the BE callout KR %08X of TX %s", r->kr_id,
                crm_tid_text(b->tb_txdx.tx_id).c_str());
      continue;
    }
    crm_vote_msg_data_t v{};
    v.kr_id = r->kr_id;
    v.first_kr_enq = r->first_enq_nr;
    v.nr_kr_enqs = r->nr_enqs;
    v.state = static_cast<int8_t>(r->state == crm_tkj_voted && b->state == crm_bts_deq ? crm_tkj_enq : r->state);
    v.commit_seq_nr = r->commit_seq_nr;
    v.kr_state = static_cast<uint8_t>(r->kr_state);
    send_vote(v);
  }
}

void crm_backend::abort_tkb(crm_tx_kr_block* t, uint32_t reason) {
  t->rsnsts = reason;
  set_sr_state(t, crm_srs_abort);
  t->doomed = true;
}

void crm_backend::commit_tx(crm_be_tx_block* b) {
  crmbe_set_betb_state(b, crm_bts_commit);
  // (Its parts that vote on the way are told with the others, below.)
  crm_be_tx_block* const outer = committing_;
  committing_ = b;
  struct Restore {
    crm_be_tx_block*& at;
    crm_be_tx_block* was;
    ~Restore() { at = was; }
  } restore{committing_, outer};
  if (answerer_)
    for (crm_tr_block* r : std::vector<crm_tr_block*>(b->trbs)) answerer_->set_trb_state(r->frb_ptr, r, crm_tkj_commit);
  bool committed_unserved = false;
  for (auto& tp : b->tkbs) {
    crm_tx_kr_block* t = tp.get();
    if (t->doomed) continue;
    if (t->tr_link_lost) {
      abort_tkb(t, static_cast<uint32_t>(QBX_STS_FELINLOS));
    } else if (t->jnl_state == crm_tkj_enq && t->read_only && !t->enqs_to_sr && !HoldsServer(t)) {
      // A read-only part that never got a server (a shadow secondary's,
      // which does not run it) commits without one.
      set_jnl_state(t, crm_tkj_voted);
      set_jnl_state(t, crm_tkj_commit);
      set_sr_state(t, crm_srs_done);
      committed_unserved = true;
    } else if (t->jnl_state != crm_tkj_enq || t->flush_for == crm_tkj_voted) {
      // A vote record on its way to disk is a vote (a shadow secondary's,
      // written on the primary's number): its commit record follows it.
      if (t->jnl_state == crm_tkj_enq) t->jnl_state = crm_tkj_voted;
      set_jnl_state(t, crm_tkj_commit);
    } else {
      abort_tkb(t, static_cast<uint32_t>(QBX_STS_COMMIT));
    }
  }
  // The router, which never had this backend's vote for such a part, hears
  // what became of it and can forget the transaction.
  if (committed_unserved) send_tx_state_once_written(b);
}

void crm_backend::abort_tx(crm_be_tx_block* b, int32_t status, uint32_t reason) {
  // A committed transaction can still be asked to abort: a router's late or
  // repeated message makes a new part under it, whose servers may die or
  // whose vote may not be written, and servers and recovery answers come
  // from outside too. None of them may end the engine, so the commit stands.
  if (b->state == crm_bts_commit) {
    ERR_TRACE(kSbs, "crmbe_abort_tx?TX %s is committed, abort ignored", crm_tid_text(b->tb_txdx.tx_id).c_str());
    return;
  }
  b->rsnsts |= reason;
  b->status = status;
  crmbe_set_betb_state(b, crm_bts_abort);
  for (auto& t : b->tkbs)
    if (!t->doomed) set_jnl_state(t.get(), crm_tkj_abort);
  if (answerer_)
    for (crm_tr_block* r : std::vector<crm_tr_block*>(b->trbs)) answerer_->set_trb_state(r->frb_ptr, r, crm_tkj_abort);
  // The router hears of the abort once every part's abort record is on
  // disk (a part without a journal, or whose record could not be written,
  // waits for nothing).
  b->vote_after_abort_flush = true;
  send_votes_after_abort_written(b);
}

void crm_backend::request_replay(crm_be_tx_block* b, uint32_t kr_id) {
  crm_msg_hdr_t h{};
  h.code = crm_tr_rep_req_from_be;
  h.txdx = b->tb_txdx;
  if (!b->tr_ndbptr) return NoParticipants(h.code, b->tb_txdx);
  port_->send(b->fac_id, crm_build_rep_req(h, kr_id), {b->tr_ndbptr});
}

void crm_backend::request_tkb_replay(crm_tx_kr_block* t) {
  if (t->srb_ptr && t->srb_ptr->tkb_ptr == t)
    knl_die("crmbe_request_tkb_replay: the key-range transaction holds a server", __FILE__, __LINE__);
  if (t->jnl_state != crm_tkj_enq)
    knl_die("crmbe_request_tkb_replay: the key-range transaction has voted", __FILE__, __LINE__);
  crm_be_tx_block* b = t->betb_ptr;
  set_sr_state(t, crm_srs_abort);
  t->doomed = true;
  request_replay(b, t->krb_ptr->kr_id);
  if (HasParts(b) && b->state == crm_bts_deq) check_vote_complete(b);
}

bool crm_backend::replay_tkb_replies(crm_tx_kr_block* t, crm_be_tx_block* b) {
  if (t->replies.size() != t->nr_replys)
    knl_die("crmbe_replay_tkb_replies: the replay queue does not hold every reply", __FILE__, __LINE__);
  for (const crm_replay_q_entry& e : t->replies) {
    if (e.msg.empty()) {
      ERR_TRACE(kSbs, "crmbe_replay_tkb_replies?reply deleted, cannot replay TX %s",
                crm_tid_text(b->tb_txdx.tx_id).c_str());
      return false;
    }
    // (Without a router, its link lost, each reply goes to nobody, as traced.)
    if (b->tr_ndbptr) port_->send(b->fac_id, e.msg, {b->tr_ndbptr});
    else NoParticipants(crm_tr_enq_from_be, b->tb_txdx);
  }
  return true;
}

bool crm_backend::replay_replies(crm_be_tx_block* b) {
  bool whole = true;
  for (auto& t : b->tkbs) {
    if (t->doomed || !SendsReplies(t->kr_state)) continue;
    if (!(whole = replay_tkb_replies(t.get(), b))) break;
  }
  if (!whole && b->state == crm_bts_deq) {
    ERR_TRACE(kSbs, "replay_replies?replies of TX %s lost, aborted", crm_tid_text(b->tb_txdx.tx_id).c_str());
    abort_tx(b, QBX_STS_BEREPLAYQDELETED, 0);
    return false;
  }
  return true;
}

void crm_backend::tidy(const crm_qbx_tid_t& tid) {
  crm_be_tx_block* b = blocks_.find(tid);
  if (!b) return;
  std::vector<crm_kr_block*> recovering;
  for (auto& t : b->tkbs)
    if (remote_jnl(t.get())) recovering.push_back(t->krb_ptr);
  bool abort_left = false;
  for (auto it = b->tkbs.begin(); it != b->tkbs.end();) {
    crm_tx_kr_block* t = it->get();
    const bool finished = t->sr_state == crm_srs_abort || t->sr_state == crm_srs_done ||
                          (t->sr_state == crm_srs_commit && t->read_only);
    if (t->doomed || (b->forget_in_prg && finished)) {
      // Every road to its end takes the server from it first.
      if (HoldsServer(t)) knl_die("crmbe_delete_tkb?the key-range transaction is held by a server", __FILE__, __LINE__);
      if (t->krb_ptr->next_sec_guess_tkb_ptr == t) t->krb_ptr->next_sec_guess_tkb_ptr = nullptr;
      forget_records(t);
      if (t->rec_done_write_in_prg) {
        // Stays until the journal it came from has its DONE.
        ++it;
        continue;
      }
      if (t->in_wait_q) {
        auto& q = t->krb_ptr->get_sr_wait_q;
        q.erase(std::remove(q.begin(), q.end(), t), q.end());
      }
      if (t->in_send_q) send_q_.remove(t);
      crm_prt_move(t->krb_ptr->kr_id, t->sr_state, crm_srs_wait);
      if (t->commit_held) --nr_held_;
      // Gone from the flush queue: what waited for its abort record is
      // done with waiting.
      if (t->flush_for == crm_tkj_abort) abort_left = true;
      it = b->tkbs.erase(it);
    } else {
      ++it;
    }
  }
  if (abort_left) send_votes_after_abort_written(b);
  if (b->forget_in_prg && answerer_) {
    // Recovery blocks whose outcome is carried out go (a primary's done
    // entry stays for its secondary).
    std::vector<crm_tr_block*> gone;
    for (crm_tr_block* r : b->trbs)
      if ((r->state == crm_tkj_abort && !crm_trb_owed_to_server(*r)) || r->state == crm_tkj_done ||
          r->state == crm_tkj_pri_done)
        gone.push_back(r);
    for (crm_tr_block* r : gone) {
      const bool keep_entry = r->state == crm_tkj_pri_done;
      unlink_trb(r);
      answerer_->delete_trb(r, !keep_entry);
    }
  }
  if (b->tkbs.empty() && b->trbs.empty()) {
    if (b->replay_to_id) port_->cancel_timer(b->replay_to_id);
    blocks_.erase(b);
  }
  // A recovery whose journal has nothing more ends once its work is done.
  std::sort(recovering.begin(), recovering.end());
  recovering.erase(std::unique(recovering.begin(), recovering.end()), recovering.end());
  for (crm_kr_block* k : recovering)
    if (k->rec_next_tx_state == 3) report_node_rec_done(k, false);
}

// --- Messages of the router ---------------------------------------------------------

void crm_backend::enq_from_tr(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from) {
  crm_be_counters_t c = counters(fac);
  if (m.enq.enq_nr == m.enq.first_kr_enq) ++c.tx_rq_starts;
  ++c.tx_rq_enqs;
  queue_enq(fac, m, from);
  // Every message of a facility with a backend call-out also goes to it.
  if (crm_kr_kind(m.enq.kr_id) != crm_kind_tr_callout && port_->callout_wanted(fac, crm_kind_be_callout)) {
    crm_msg_view_t co = m;
    co.enq.kr_id = (m.enq.kr_id & 0xFFFFFFu) | (crm_kind_be_callout << 24);
    queue_enq(fac, co, from);
  }
  tidy(m.hdr.txdx.tx_id);
}

void crm_backend::queue_enq(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from) {
  const uint32_t enq_nr = m.enq.enq_nr;
  crm_tx_kr_block* t = nullptr;
  if (enq_nr == m.enq.first_kr_enq || enq_nr == 1) {
    t = create_tkb(fac, m, from);
  } else if (crm_be_tx_block* b = blocks_.find(m.hdr.txdx.tx_id)) {
    t = find_tkb_for_kr(b, m.enq.kr_id, m.enq.first_kr_enq);
  }
  if (!t) {
    ERR_TRACE(kSbs, "crmbe_enq_from_tr?no key-range transaction for message %u of TX %s", enq_nr,
              crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  // Every message that finds its part counts as received, a repeat too
  // (it is journalled once).
  rsc_prt_counter_t& prt = crm_prt(t->krb_ptr->kr_id);
  if (enq_nr == t->first_enq_nr) ++prt.crm_prt_starts_received;
  ++prt.crm_prt_enqs_received;
  const bool first = enq_nr == m.enq.first_kr_enq || enq_nr == 1;
  if (!(m.hdr.rsnsts & CRM_F_READONLY)) t->read_only = false;
  else if (first) t->read_only = true;
  // (Only a part still taking messages journals one: a part whose vote
  // record is on its way to disk has voted.)
  const int32_t jnl_state = crm_tkb_jnl_state(t);
  if (jnl_state != crm_tkj_enq) {
    ERR_TRACE(kSbs, "crmbe_set_tkb_jnl_state?ENQ requested in %s, ignored, TX %s KR %08X", TkjName(jnl_state).c_str(),
              crm_tid_text(m.hdr.txdx.tx_id).c_str(), t->krb_ptr->kr_id);
    return;
  }
  t->tr_link_lost = false;
  if (enq_nr <= t->last_enq_nr) {
    ERR_TRACE(kSbs, "crmbe_enq_from_tr?message %u of TX %s dropped as a duplicate", enq_nr,
              crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  // A part recovered from a journal has its messages there, fetched from
  // that journal's node: a router's message beyond them (one its old
  // backend never had, sent again after a replay) is not one it can take.
  if (t->invocation == crm_recovery) {
    ERR_TRACE(kSbs, "crmbe_enq_from_tr?message %u of TX %s dropped, its part was recovered from a journal", enq_nr,
              crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  journal_enq(t, m);
}

void crm_backend::journal_enq(crm_tx_kr_block* t, const crm_msg_view_t& m) {
  // Only a part that takes its messages from its router journals them.
  if (t->invocation == crm_recovery)
    knl_die("crmbe_set_tkb_jnl_state?a recovered key-range transaction cannot journal a message", __FILE__, __LINE__);
  const uint32_t enq_nr = m.enq.enq_nr;
  if (journaled()) {
    // The record is the message's header, its data and its format with the
    // NUL, written from where they lie.
    const char* fmt = m.fmt ? m.fmt : "";
    const crm_bytes_t rec[] = {{&m.enq, sizeof m.enq}, {m.data, m.enq.buflen}, {fmt, strlen(fmt) + 1}};
    // A shadow secondary's read-only part goes on without its records when
    // they cannot be written: it keeps its messages here.
    const bool may_go_without = t->read_only && t->krb_ptr->kr_state == crm_krs_sec_act;
    if (may_go_without && !keep_msgs(t)) return;
    const qbx_status_t sts = journal(t, crm_jnl_enq, rec, 3);
    if (sts == QBX_STS_OK && t->enqs_from_tr == 0 && !may_go_without)
      t->msgs_in_jnl = true;
    if (QBX_STATUS_FAILED(sts) && may_go_without) {
      // A shadow secondary's read-only part changes nothing: it goes on
      // without its record.
      ERR_TRACE(kSbs, "crmbe_enq_from_tr?message %u of read-only TX %s not journalled (%s), ignored", enq_nr,
                crm_tid_text(m.hdr.txdx.tx_id).c_str(), err_qbx_message_text(sts));
    } else if (QBX_STATUS_FAILED(sts)) {
      // A message that a crash could lose: the transaction cannot commit.
      ++counters(t->betb_ptr->fac_id).tx_rejects;
      abort_tx(t->betb_ptr, sts, 0);
      return;
    }
  }
  t->last_enq_nr = enq_nr;
  ++t->enqs_from_tr;
  if (!t->msgs_in_jnl) t->msgs.emplace_back(m.data, m.data + m.enq.buflen);
  crm_prt(t->krb_ptr->kr_id).crm_prt_bytes_received += m.enq.buflen;
  if (t->sr_state == crm_srs_deq) set_sr_state(t, crm_srs_deq);
}

void crm_backend::vreq_from_tr(ncf_fdb_t*, const crm_msg_view_t& m, ncf_ndb_t* from) {
  crm_be_tx_block* b = blocks_.find(m.hdr.txdx.tx_id);
  if (!b) {
    ERR_TRACE(kSbs, "crmbe_vreq_from_tr?no BETB for TX %s", crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  if (from == b->tr_ndbptr && m.nr_tx_enqs) {
    b->nr_tx_enqs = m.nr_tx_enqs;
    std::vector<crm_tx_kr_block*> parts;
    for (auto& tp : b->tkbs) parts.push_back(tp.get());
    for (crm_tx_kr_block* t : parts) {
      if (t->doomed) continue;
      if (t->tr_link_lost && t->jnl_state == crm_tkj_enq) {
        // Its router went before it had every message: what its server
        // has may not be all of it. The router replays the key range.
        ERR_TRACE(kSbs, "crmbe_vreq_from_tr?router link of TX %s lost before the vote, asking for a replay",
                  crm_tid_text(b->tb_txdx.tx_id).c_str());
        t->rsnsts = static_cast<uint32_t>(QBX_STS_FELINLOS);
        set_sr_state(t, crm_srs_abort);
        request_tkb_replay(t);
        continue;
      }
      // (A repeated request is counted once; the rest it asks again.)
      if (!t->all_enqs_rcvd) {
        t->all_enqs_rcvd = true;
        ++crm_prt(t->krb_ptr->kr_id).crm_prt_vote_req_received;
      }
      if (t->sr_state == crm_srs_deq && t->enqs_to_sr == t->enqs_from_tr) set_sr_state(t, crm_srs_vreq);
      // A shadow secondary whose primary has voted votes with its number now.
      if (t->commit_seq_nr && t->jnl_state == crm_tkj_enq && t->krb_ptr->kr_state == crm_krs_sec_act)
        set_jnl_state(t, crm_tkj_voted);
    }
  } else {
    b->crp_in_prg = 1;
  }
  // Nothing is left of the transaction here once its last part went to be
  // replayed: it has no vote to send.
  if (HasParts(b) && (b->crp_in_prg || m.hdr.uncertain)) send_tx_state_once_written(b);
  tidy(m.hdr.txdx.tx_id);
}

void crm_backend::commit_from_tr(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t*) {
  ++counters(fac).tx_rq_commits;
  crm_be_tx_block* b = blocks_.find(m.hdr.txdx.tx_id);
  if (!b) {
    ERR_TRACE(kSbs, "crmbe_commit_from_tr?no BETB for TX %s, taken as forgotten, commit ignored",
              crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  if (b->state == crm_bts_abort) {
    ERR_TRACE(kSbs, "crmbe_commit_from_tr?commit ignored, aborted (reason %08X, status %08X) TX %s", b->rsnsts,
              static_cast<uint32_t>(b->status), crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  b->rsnsts = m.hdr.rsnsts;
  b->commit_from_router = true;
  commit_tx(b);
  tidy(m.hdr.txdx.tx_id);
}

void crm_backend::abort_from_tr(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from) {
  ++counters(fac).tx_rq_aborts;
  crm_be_tx_block* b = blocks_.find(m.hdr.txdx.tx_id);
  const int32_t s = m.hdr.status;
  if (!b || b->state == crm_bts_commit || ((s == QBX_STS_COMSTAUNO || s == QBX_STS_FELINLOS) && from != b->tr_ndbptr) ||
      ((s == QBX_STS_REPLYDIFF || s == QBX_STS_TXTIMOUT) && b->state == crm_bts_vote)) {
    ERR_TRACE(kSbs, "crmbe_abort_from_tr?abort of TX %s ignored", crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  if (s == QBX_STS_FELINLOS) {
    b->crp_in_prg = 0;
    if (b->nr_tx_enqs == 0) b->forget_in_prg = 1;
  }
  abort_tx(b, s, m.hdr.rsnsts);
  tidy(m.hdr.txdx.tx_id);
}

void crm_backend::forget_from_tr(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t*) {
  ++counters(fac).tx_rtr_forgets;
  crm_be_tx_block* b = blocks_.find(m.hdr.txdx.tx_id);
  if (!b) {
    ERR_TRACE(kSbs, "crmbe_forget_from_tr?no BETB for TX %s", crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  if (b->state == crm_bts_deq || b->state == crm_bts_vote)
    ERR_TRACE(kSbs, "crmbe_forget_from_tr?forget before any commit or abort obeyed, %s TX %s",
              crm_bts_name(b->state), crm_tid_text(m.hdr.txdx.tx_id).c_str());
  b->forget_in_prg = 1;
  tidy(m.hdr.txdx.tx_id);
}

// --- Requests of the servers ---------------------------------------------------------

void crm_backend::reply_from_server(const crm_sr_request& rq) {
  crm_tx_kr_block* t = find_tkb_for_sr(rq);
  if (!t || t->srb_ptr->tkb_ptr != t) {
    ERR_TRACE(kSbs, "crmbe_cb_reply_from_server?no key-range transaction, TX %s taken as aborted",
              crm_tid_text(rq.tid).c_str());
    return;
  }
  crm_be_tx_block* b = t->betb_ptr;
  ++t->nr_replys;
  ++crm_prt(t->krb_ptr->kr_id).crm_prt_replies_issued;
  crm_prt(t->krb_ptr->kr_id).crm_prt_replies_bytes += static_cast<uint32_t>(rq.data.size());
  crm_msg_hdr_t h{};
  h.code = crm_tr_enq_from_be;
  h.txdx = b->tb_txdx;
  h.rsnsts = b->rsnsts;
  const uint32_t kind = crm_kr_kind(t->krb_ptr->kr_id);
  const bool callout = kind == crm_kind_tr_callout || kind == crm_kind_be_callout;
  crm_replay_q_entry e;
  e.msg = crm_build_enq(h, crm_enq_msg_data_t{0, callout ? 0 : t->first_enq_nr, t->nr_replys,
                                              static_cast<uint32_t>(rq.data.size())},
                        rq.data.data(), rq.fmt.c_str());
  if (SendsReplies(t->kr_state)) {
    const int32_t jnl_state = crm_tkb_jnl_state(t);
    if (jnl_state != crm_tkj_enq)
      ERR_TRACE(kSbs, "crmbe_cb_reply_from_server?reply %u of TX %s sent in journal state %s", t->nr_replys,
                crm_tid_text(b->tb_txdx.tx_id).c_str(), TkjName(jnl_state).c_str());
    // (Without a router, its link lost, it goes to nobody, as traced; a
    // router that replays the transaction gets it from the replay queue.)
    if (b->tr_ndbptr) port_->send(b->fac_id, e.msg, {b->tr_ndbptr});
    else NoParticipants(h.code, b->tb_txdx);
  }
  t->replies.push_back(std::move(e));
}

void crm_backend::accept_from_server(const crm_sr_request& rq) {
  crm_tx_kr_block* t = find_tkb_for_sr(rq);
  if (!t) {
    ERR_TRACE(kSbs, "crmbe_cb_accept_from_server?no key-range transaction for TX %s", crm_tid_text(rq.tid).c_str());
    return;
  }
  // A server that voted while its part was taken from it (rescheduled)
  // casts no vote.
  if (t->sr_state != crm_srs_vreq) {
    ERR_TRACE(kSbs, "crmbe_cb_accept_from_server?TX %s rescheduled (%s), accept ignored",
              crm_tid_text(rq.tid).c_str(), crm_srs_name(t->sr_state));
    return;
  }
  ++counters(t->betb_ptr->fac_id).tx_accepts;
  ++crm_prt(t->krb_ptr->kr_id).crm_prt_votes_issued;
  // A server's reasons count only while its key range is in service (not
  // in a recovery or as a shadow secondary, whatever state the part runs
  // under): a part recovered from a journal keeps the reasons it gave.
  if (SendsReplies(t->krb_ptr->kr_state)) t->rsnsts = rq.reason;
  if (rq.flags & 1) {
    // The server takes no part in the outcome.
    set_jnl_state(t, crm_tkj_voted);
    set_sr_state(t, crm_srs_done);
  } else {
    set_sr_state(t, crm_srs_voted);
  }
  tidy(rq.tid);
}

void crm_backend::reject_from_server(const crm_sr_request& rq) {
  crm_tx_kr_block* t = find_tkb_for_sr(rq);
  // A server released at the commit (it may serve the next transaction
  // already) still rejects this one by its id: reported below, and the
  // part finishes as done, as its acknowledgement would have finished it.
  if (!t || (!HoldsServer(t) && t->sr_state != crm_srs_commit)) {
    ERR_TRACE(kSbs, "crmbe_cb_reject_from_server?no key-range transaction for TX %s", crm_tid_text(rq.tid).c_str());
    return;
  }
  crm_be_tx_block* b = t->betb_ptr;
  ++counters(b->fac_id).tx_rejects;
  ++crm_prt(t->krb_ptr->kr_id).crm_prt_votes_issued;
  ++crm_prt(t->krb_ptr->kr_id).crm_prt_aborts_issued;
  if (SendsReplies(t->krb_ptr->kr_state)) t->rsnsts |= rq.reason;  // (as an accept's)
  msg_to_server(t, kMtRejected, QBX_STS_OK, nullptr, 0);
  release_server(t);
  t->srb_ptr = nullptr;
  SetSrState(t, crm_srs_abort);
  if (t->jnl_state != crm_tkj_enq || b->state == crm_bts_commit) {
    port_->report_tx_error(QBX_STS_SRVABOREC, b->tb_txdx);
    set_sr_state(t, crm_srs_done);
  } else {
    abort_tx(b, QBX_STS_SRVABOTX, rq.reason);
  }
  tidy(rq.tid);
}

void crm_backend::ack_from_server(const crm_sr_request& rq) {
  crm_tx_kr_block* t = find_tkb_for_sr(rq);
  if (!t) {
    ERR_TRACE(kSbs, "crmbe_cb_ack_from_sr?no key-range transaction for TX %s", crm_tid_text(rq.tid).c_str());
    return;
  }
  // Only an outcome is acknowledged.
  if (t->sr_state == crm_srs_commit || t->sr_state == crm_srs_abort) set_sr_state(t, crm_srs_done);
  tidy(rq.tid);
}
