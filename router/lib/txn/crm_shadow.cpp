// Shadowed key ranges on a backend. A shadowed key range is served by two
// backends, a primary and a secondary; both get every message of every
// transaction of the key range and run them through their servers, but the
// secondary must commit in the primary's order. The primary numbers its
// votes with commit sequence numbers: every key-range transaction that
// votes between two releases of commits to the servers shares one number,
// and the primary holds commits back so that more of them do. The router
// passes each primary vote with its number to the secondary, which hands a
// key-range transaction to a server only once it knows its number and no
// lower number still runs unvoted on another server; equal numbers run side
// by side. To keep its servers busy the secondary guesses the number of the
// next transaction and votes it ahead. The secondary's servers' replies are
// kept, and sent when the key range becomes primary.
#include <algorithm>

#include "router/lib/kernel/err.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/crm_prt.h"

namespace {

constexpr int kSbs = env_sbs_crm;
constexpr int32_t kMtAccepted = 7;

std::string Tid(const crm_tx_kr_block* t) { return crm_tid_text(t->betb_ptr->tb_txdx.tx_id); }

}  // namespace

std::vector<crm_tx_kr_block*> crm_backend::tkbs_of(crm_kr_block* k) {
  std::vector<crm_tx_kr_block*> out;
  blocks_.for_each([&](crm_be_tx_block* b) {
    for (auto& t : b->tkbs)
      if (t->krb_ptr == k && !t->doomed) out.push_back(t.get());
  });
  // A transaction's part made in the key range after another
  // transaction's comes after it, though its transaction came first.
  std::stable_sort(out.begin(), out.end(),
                   [](const crm_tx_kr_block* a, const crm_tx_kr_block* b) { return a->kr_q_nr < b->kr_q_nr; });
  return out;
}

crm_tx_kr_block* crm_backend::new_tkb(crm_be_tx_block* b, crm_kr_block* k) {
  b->tkbs.push_back(std::make_unique<crm_tx_kr_block>());
  crm_tx_kr_block* t = b->tkbs.back().get();
  t->betb_ptr = b;
  t->krb_ptr = k;
  t->kr_q_nr = ++tkbs_made_;
  return t;
}

// --- Numbers on a primary or unshadowed key range -------------------------------------

void crm_backend::give_csn(crm_tx_kr_block* t) {
  crm_kr_block* k = t->krb_ptr;
  if (k->csn_changed) {
    k->csn_changed = false;
    ++k->commit_seq_nr;
  }
  if (k->commit_seq_nr == 0) k->commit_seq_nr = 1;
  t->commit_seq_nr = k->commit_seq_nr;
  ERR_TRACE(kSbs, "crmbe_set_tkb_jnl_state?TX %s votes with CSN %u in key range %08X", Tid(t).c_str(),
            t->commit_seq_nr, k->kr_id);
}

void crm_backend::count_csn_group(crm_tx_kr_block* t) {
  if (!t->commit_seq_nr) return;
  rsc_prt_counter_t& c = crm_prt(t->krb_ptr->kr_id);
  if (c.crm_prt_active_csn < t->commit_seq_nr) {
    c.crm_prt_csn_group = c.crm_prt_txns_per_csn;
    c.crm_prt_txns_per_csn = 0;
    ++c.crm_prt_csn_count;
  }
  ++c.crm_prt_txns_per_csn;
  c.crm_prt_active_csn = t->commit_seq_nr;
  ERR_TRACE(kSbs, "crmbe_set_tkb_sr_state?CSN %u groups %u TX(s) in key range %08X", t->commit_seq_nr,
            c.crm_prt_txns_per_csn, t->krb_ptr->kr_id);
}

void crm_backend::send_deferred_commits(crm_kr_block* k) {
  std::vector<crm_server_block*> order(k->srb_free_q.begin(), k->srb_free_q.end());
  order.insert(order.end(), k->srb_active_q.begin(), k->srb_active_q.end());
  for (crm_server_block* s : order) {
    if (s->deferred_cmt_msg.empty()) continue;
    std::vector<uint8_t> msg = std::move(s->deferred_cmt_msg);
    s->deferred_cmt_msg.clear();
    crm_prt_to_server(k->kr_id, kMtAccepted, 8);
    port_->to_app(nullptr, s->mh_q_id, s->ch_id, msg);
    // A message to a server: the key range is not hung.
    k->last_sr_msg_time = 0;
    k->csn_changed = true;
  }
  k->cur_deferred_commits = 0;
}

// --- Order on a secondary -------------------------------------------------------------

bool crm_backend::lower_csn_unvoted(crm_tx_kr_block* t) {
  crm_kr_block* k = t->krb_ptr;
  if (k->cur_sr_unvoted_csn == 0 || k->cur_sr_unvoted_csn == t->commit_seq_nr) return false;
  for (crm_server_block* s : k->srb_active_q) {
    const crm_tx_kr_block* busy = s->tkb_ptr;
    if (!busy) continue;
    if (busy->commit_seq_nr == 0) return false;
    const bool unvoted = busy->sr_state == crm_srs_deq || busy->sr_state == crm_srs_vreq;
    if (unvoted && (t->commit_seq_nr == 0 || crm_csn_below(busy->commit_seq_nr, t->commit_seq_nr))) return true;
  }
  return false;
}

void crm_backend::q_sec_tkb_for_server(crm_tx_kr_block* t) {
  if (t->sr_state != crm_srs_wait) {
    ERR_TRACE(kSbs, "crmbe_pri_vote_from_tr?duplicate primary vote for TX %s", Tid(t).c_str());
    return;
  }
  // A read-only transaction does not run on the secondary.
  if (t->read_only) set_sr_state(t, crm_srs_done);
  else queue_for_server(t);
}

void crm_backend::pri_vote_from_tr(ncf_fdb_t*, const crm_msg_view_t& m, ncf_ndb_t*) {
  const crm_qbx_tid_t& tid = m.hdr.txdx.tx_id;
  crm_be_tx_block* b = blocks_.find(tid);
  crm_tx_kr_block* t = b ? find_tkb_for_kr(b, m.vote.kr_id, m.vote.first_kr_enq) : nullptr;
  if (!t) {
    ERR_TRACE(kSbs, "crmbe_pri_vote_from_tr?no key-range transaction for TX %s, ignored", crm_tid_text(tid).c_str());
    return;
  }
  if (t->kr_state == crm_krs_lcl_rec || t->kr_state == crm_krs_shd_rec) t->kr_state = crm_krs_sec_act;
  t->commit_seq_nr = m.vote.commit_seq_nr;
  ERR_TRACE(kSbs, "crmbe_pri_vote_from_tr?TX %s takes the primary's CSN %u", Tid(t).c_str(), t->commit_seq_nr);
  if (t->krb_ptr->kr_state != crm_krs_sec_act) {
    ERR_TRACE(kSbs, "crmbe_pri_vote_from_tr?key range %08X not yet SEC_ACT, TX %s waits", t->krb_ptr->kr_id,
              Tid(t).c_str());
  } else if (t->all_enqs_rcvd) {
    set_jnl_state(t, crm_tkj_voted);  // one already voted on a guess keeps its record
    guess_next_sec_tx(t);
  } else {
    ERR_TRACE(kSbs, "crmbe_pri_vote_from_tr?primary vote for TX %s before its messages, it votes at the vote request",
              Tid(t).c_str());
  }
  q_sec_tkb_for_server(t);
  tidy(tid);
}

crm_tx_kr_block* crm_backend::select_next_guess(crm_kr_block* k) {
  // (One whose vote record is on its way to disk has its number already.)
  for (crm_tx_kr_block* t : tkbs_of(k))
    if (t->all_enqs_rcvd && crm_tkb_jnl_state(t) == crm_tkj_enq) return t;
  return nullptr;
}

void crm_backend::guess_next_sec_tx(crm_tx_kr_block* p) {
  crm_kr_block* k = p->krb_ptr;
  crm_tx_kr_block* g = k->next_sec_guess_tkb_ptr;
  if (g == p || !g || g->jnl_state != crm_tkj_voted) {
    g = select_next_guess(k);
  } else if (crm_csn_below(g->commit_seq_nr, p->commit_seq_nr)) {
    // The primary committed past the guess: it runs with what it has.
    ERR_TRACE(kSbs, "guess_next_sec_tx?guess TX %s delayed, queued for a server", Tid(g).c_str());
    k->next_sec_guess_tkb_ptr = nullptr;
    q_sec_tkb_for_server(g);
    return;
  }
  k->next_sec_guess_tkb_ptr = g;
  if (!g) return;
  g->commit_seq_nr = p->commit_seq_nr + 1;
  ERR_TRACE(kSbs, "guess_next_sec_tx?TX %s guessed CSN %u", Tid(g).c_str(), g->commit_seq_nr);
  if (g->jnl_state != crm_tkj_enq) {
    if (QBX_STATUS_FAILED(write_vote_to_jnl(g)))
      ERR_TRACE(kSbs, "guess_next_sec_tx?vote record of TX %s not written again", Tid(g).c_str());
  } else {
    set_jnl_state(g, crm_tkj_voted);
  }
}

uint32_t crm_backend::find_lowest_waiting_csn(crm_kr_block* k, uint32_t prev) {
  uint32_t lowest = 0;
  for (crm_tx_kr_block* t : tkbs_of(k))
    if (t->sr_state == crm_srs_wait && t->commit_seq_nr > prev && (lowest == 0 || t->commit_seq_nr < lowest))
      lowest = t->commit_seq_nr;
  return lowest;
}

void crm_backend::q_tkbs_for_sr_in_csn_order(crm_kr_block* k) {
  for (uint32_t csn = find_lowest_waiting_csn(k, 0); csn; csn = find_lowest_waiting_csn(k, csn)) {
    for (crm_tx_kr_block* t : tkbs_of(k)) {
      if (t->sr_state != crm_srs_wait || t->commit_seq_nr != csn) continue;
      ERR_TRACE(kSbs, "q_tkbs_for_sr_in_csn_order?TX %s queued with CSN %u", Tid(t).c_str(), csn);
      queue_for_server(t);
    }
  }
}

// --- Changes of a key range's role ------------------------------------------------------

void crm_backend::put_kr_srs_in_shd_sec_q(crm_kr_block* k) {
  std::vector<crm_server_block*> all(k->srb_active_q.begin(), k->srb_active_q.end());
  all.insert(all.end(), k->srb_free_q.begin(), k->srb_free_q.end());
  for (crm_server_block* s : all)
    if (std::find(shd_sec_q_.begin(), shd_sec_q_.end(), s) == shd_sec_q_.end()) shd_sec_q_.push_back(s);
}

void crm_backend::remove_kr_srs_from_shd_sec_q(crm_kr_block* k) {
  std::vector<crm_qbx_tid_t> touched;
  for (auto it = shd_sec_q_.begin(); it != shd_sec_q_.end();) {
    crm_server_block* s = *it;
    if (s->krb_ptr != k) {
      ++it;
      continue;
    }
    it = shd_sec_q_.erase(it);
    crm_tx_kr_block* t = s->tkb_ptr;
    if (!t || t->replies.empty()) continue;
    // The replies its server gave while secondary go to the router now, in order.
    crm_be_tx_block* b = t->betb_ptr;
    if (!replay_tkb_replies(t, b) && b->state == crm_bts_deq) {
      ERR_TRACE(kSbs, "remove_kr_srs_from_shd_sec_q?replies of TX %s lost, aborted", Tid(t).c_str());
      abort_tx(b, QBX_STS_BEREPLAYQDELETED, 0);
    }
    touched.push_back(b->tb_txdx.tx_id);
  }
  for (const crm_qbx_tid_t& tid : touched) tidy(tid);
}

void crm_backend::reschedule_active_txs(crm_kr_block* k) {
  std::vector<crm_tx_kr_block*> waiting(k->get_sr_wait_q.begin(), k->get_sr_wait_q.end());
  for (crm_tx_kr_block* t : waiting) {
    if (t->invocation == crm_recovery || t->kr_state == crm_krs_sec_act) continue;
    k->get_sr_wait_q.remove(t);
    t->in_wait_q = false;  // it stays WAIT
  }
  std::vector<crm_server_block*> busy(k->srb_active_q.begin(), k->srb_active_q.end());
  for (crm_server_block* s : busy) {
    crm_tx_kr_block* t = s->tkb_ptr;
    if (!t) continue;
    const bool running = t->sr_state == crm_srs_deq || t->sr_state == crm_srs_vreq || t->sr_state == crm_srs_voted;
    const bool redo = t->jnl_state == crm_tkj_enq ||
                      (t->jnl_state == crm_tkj_voted && t->kr_state != crm_krs_pri_lone && t->kr_state != crm_krs_sec_act);
    if (!running || t->invocation == crm_recovery || !redo) {
      ERR_TRACE(kSbs, "reschedule_active_txs?TX %s left alone", Tid(t).c_str());
      continue;
    }
    t->commit_seq_nr = 0;
    reschedule(t);
  }
}
