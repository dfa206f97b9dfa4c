// A backend's recovery of a key range from the journal of the node that
// served it before: the key-range states the partition manager sets, one
// question at a time to the node holding that journal ("the next unfinished
// transaction of my key range", "its next message", "write this journal
// state"), the recovered transactions rebuilt from the answers and run by
// this backend's servers, and one report of the outcome to the partition
// manager once every transaction recovered from that node is finished.
#include <algorithm>
#include <cstring>

#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/crm_prt.h"
#include "router/lib/txn/crm_rcvy.h"

namespace {

constexpr int kSbs = env_sbs_crm;
// At most this many recovered transactions wait for a server at a time.
constexpr size_t kMaxRecWaiting = 9;

bool IsZero(const knl_net_full_id_t& id) {
  static const knl_net_full_id_t kZero{};
  return memcmp(&id, &kZero, sizeof id) == 0;
}
bool Same(const knl_net_full_id_t& a, const knl_net_full_id_t& b) {
  if (IsZero(a) || IsZero(b)) return IsZero(a) && IsZero(b);
  return knl_net_compare_ids(&a, &b) == 0;
}
bool IsRecovery(uint32_t kr_state) { return kr_state == crm_krs_lcl_rec || kr_state == crm_krs_shd_rec; }
bool IsFinal(int32_t s) {
  return s == crm_tkj_abort || s == crm_tkj_done || s == crm_tkj_pri_done || s == crm_tkj_sec_done;
}
bool TimeIsZero(const tim_timblk_t& t) { return t.l1 == 0 && t.l2 == 0; }
bool SameTime(const tim_timblk_t& a, const tim_timblk_t& b) { return a.l1 == b.l1 && a.l2 == b.l2; }
bool Earlier(const tim_timblk_t& a, const tim_timblk_t& b) { return a.l2 != b.l2 ? a.l2 < b.l2 : a.l1 < b.l1; }

}  // namespace

bool crm_backend::remote_jnl(const crm_tx_kr_block* t) {
  return t->invocation == crm_recovery && !IsZero(t->jnl_node_id);
}

bool crm_backend::own_jnl(const crm_tx_kr_block* t) const {
  return remote_jnl(t) && answerer_ && answerer_->own_set && Same(t->jnl_node_id, answerer_->own_id);
}

// What a recovered part that is done asks of the journal it came from: a
// shadow secondary catching up marks the primary's entry done by the
// secondary, so that a primary that still has the part in hand (taken up
// from its journal after a restart) keeps it for its own end. A part this
// node ran as the shadow primary alone, taken up from its own journal,
// is marked done by the primary: its entry stays for the secondary's
// catch-up, unless this node is the secondary by now (nobody asks its
// journal for it any more).
int32_t crm_backend::rec_done_state(const crm_tx_kr_block* t) const {
  if (t->jnl_state == crm_tkj_abort) return crm_tkj_done;
  if (t->kr_state == crm_krs_shd_rec) return crm_tkj_sec_done;
  const uint32_t now = t->krb_ptr->kr_state;
  if (t->kr_state == crm_krs_pri_lone && own_jnl(t) && now != crm_krs_sec_act && now != crm_krs_shd_rec)
    return crm_tkj_pri_done;
  return crm_tkj_done;
}

// --- Key-range states -------------------------------------------------------------

void crm_backend::set_kr_state(uint32_t kr_id, ncf_fdb_t* fac, uint32_t state, const knl_net_full_id_t* node) {
  if (state == crm_krs_catchup_sec) state = crm_krs_shd_rec;
  if (state > crm_krs_pri_lone) {
    ERR_TRACE(kSbs, "crm_set_kr_state?unknown state %u for key range %08X ignored", state, kr_id);
    return;
  }
  // A partition's state may come before its first server: the recovered
  // work then waits for one.
  crm_kr_block* k = krb_for(fac, kr_id);
  if (k->rec_next_tx_state != 2) {
    ERR_TRACE(kSbs, "crm_set_kr_state?recovery in progress for key range %08X, %s -> %s refused", kr_id,
              crm_krs_name(k->kr_state), crm_krs_name(state));
    return;
  }
  const uint32_t old = k->kr_state;
  ERR_TRACE(kSbs, "crm_set_kr_state?key range %08X %s -> %s", kr_id, crm_krs_name(old), crm_krs_name(state));
  k->kr_state = state;
  // A guess of the next number is a secondary's alone.
  const crm_tx_kr_block* guess = k->next_sec_guess_tkb_ptr;
  if (state != crm_krs_sec_act) k->next_sec_guess_tkb_ptr = nullptr;
  const bool with_node = node && !IsZero(*node);
  if (state == crm_krs_lcl_rec && !with_node) {
    // Waits for the partition manager to name a node; the live work leaves
    // its servers, and what waits for a server and never voted is replayed
    // by the router instead.
    reschedule_active_txs(k);
    k->rec_be = knl_net_full_id_t{};
    ERR_TRACE(kSbs, "crm_set_kr_state?key range %08X waits for a recovery node", kr_id);
    std::vector<crm_qbx_tid_t> touched;
    for (crm_tx_kr_block* t : tkbs_of(k)) {
      // (A recovered one has no router to replay it: it keeps waiting.)
      if (t->jnl_state != crm_tkj_enq || t->sr_state != crm_srs_wait || t->invocation == crm_recovery) continue;
      touched.push_back(t->betb_ptr->tb_txdx.tx_id);
      request_tkb_replay(t);
    }
    for (const crm_qbx_tid_t& tid : touched) tidy(tid);
    return;
  }
  if (IsRecovery(state)) {
    if (state == crm_krs_shd_rec) put_kr_srs_in_shd_sec_q(k);
    if (!with_node) {
      ERR_TRACE(kSbs, "crm_set_kr_state?recovery of key range %08X without a node", kr_id);
      return;
    }
    start_recovery(k, *node, old);
    return;
  }
  // In service.
  if (state == crm_krs_sec_act) {
    // Recovered or number-ordered work goes first.
    if (!k->active_txs_rescheduled) reschedule_active_txs(k);
    put_kr_srs_in_shd_sec_q(k);
    // The secondary now: what the own journal kept of the key range for a
    // secondary's catch-up, as the primary alone, is asked for by nobody
    // (the primary this node follows serves the key range without it).
    if (answerer_) answerer_->release_pri_done(fac, k->crm_krid);
  } else {
    // Primary or no longer shadowed: the replies the secondary's servers
    // kept go to the routers now.
    remove_kr_srs_from_shd_sec_q(k);
  }
  k->active_txs_rescheduled = false;
  // The key range's transactions take the new state.
  std::vector<crm_qbx_tid_t> touched;
  std::vector<crm_be_tx_block*> resend;
  for (crm_tx_kr_block* t : tkbs_of(k)) {
    crm_be_tx_block* b = t->betb_ptr;
    touched.push_back(b->tb_txdx.tx_id);
    // A vote whose record is on its way to disk is cast: the part keeps the
    // state its record holds (a shadow secondary's vote on the primary's
    // number stays a secondary's, which the primary recovers from its own
    // journal; a one-write commit stays one), bar a guess, whose record is
    // written again.
    const bool vote_on_way = t->jnl_state == crm_tkj_enq && t->flush_for == crm_tkj_voted;
    const bool voted = crm_tkb_jnl_state(t) == crm_tkj_voted;
    if (crm_tkb_jnl_state(t) == crm_tkj_enq ||
        (voted && state != crm_krs_sec_act &&
         (t == guess ||
          (!vote_on_way && t->kr_state != crm_krs_pri_lone && t->kr_state != crm_krs_sec_act)))) {
      t->kr_state = state;
      if (state == crm_krs_sec_act && t->jnl_state == crm_tkj_enq && t->commit_seq_nr && t->all_enqs_rcvd) {
        set_jnl_state(t, crm_tkj_voted);
      } else if (voted && !remote_jnl(t)) {
        // (A recovered one's vote is in the journal it came from.)
        if (QBX_STATUS_FAILED(write_vote_to_jnl(t)))
          ERR_TRACE(kSbs, "crm_set_kr_state?vote record of TX %s not written again",
                    crm_tid_text(b->tb_txdx.tx_id).c_str());
      }
    }
    if (t->sr_state == crm_srs_wait && state != crm_krs_sec_act) queue_for_server(t);
    if ((state == crm_krs_pri_lone || state == crm_krs_sec_act) &&
        std::find(resend.begin(), resend.end(), b) == resend.end())
      resend.push_back(b);
  }
  for (crm_be_tx_block* b : resend)
    if (blocks_.find(b->tb_txdx.tx_id) == b) send_tx_state_once_written(b);
  if (state == crm_krs_sec_act) q_tkbs_for_sr_in_csn_order(k);
  schedule(k);
  for (const crm_qbx_tid_t& tid : touched) tidy(tid);
}

void crm_backend::start_recovery(crm_kr_block* k, const knl_net_full_id_t& node, uint32_t old_state) {
  const bool same = Same(node, k->rec_be);
  if (old_state != crm_krs_shd_rec || !same) {
    k->rvy_krid = 0;
    k->bad_rvy_krids.clear();
  }
  // A shadow recovery that moves on to the previous node keeps its count.
  if (old_state != crm_krs_shd_rec || same) k->shd_rec_txs_done = 0;
  k->rec_be = node;
  char name[256] = "";
  knl_net_id_to_name(&node, name, sizeof name);
  ERR_TRACE(kSbs, "crm_start_recovery?key range %08X recovers from node %s", k->kr_id, name);
  k->rec_txdx = crm_tx_dx_t{};
  k->rec_next_ctxt = 0;
  k->rec_be_txs = 0;
  k->rec_last_tx_state = 0;
  k->rec_next_tx_state = 0;
  rsc_prt_counter_t& c = crm_prt(k->kr_id);
  (k->kr_state == crm_krs_shd_rec ? c.crm_shd_rvy_txns_recovered : c.crm_lcl_rvy_txns_recovered) = 0;
  req_next_rec_tx(k);
}

// --- Queries --------------------------------------------------------------------------

void crm_backend::req_next_rec_tx(crm_kr_block* k) {
  if (k->rec_next_tx_state != 0 || k->get_sr_wait_q.size() > kMaxRecWaiting) return;
  k->rec_next_tx_state = 1;
  send_rec_query(crm_rqm_get_next_tx, k, nullptr);
}

void crm_backend::req_next_rec_enq(crm_tx_kr_block* t) {
  if (t->rec_read_in_prg || !t->msgs.empty() || t->enqs_to_sr >= t->enqs_from_tr) return;
  t->rec_read_in_prg = true;
  send_rec_query(crm_rqm_read_jnl, t->krb_ptr, t);
}

void crm_backend::req_rec_jnl_write(crm_tx_kr_block* t, int32_t state) {
  send_rec_query(crm_rqm_write_jnl, t->krb_ptr, t, state);
}

void crm_backend::send_rec_query(uint32_t code, crm_kr_block* k, crm_tx_kr_block* t, int32_t state) {
  crm_rec_qry_msg_t q{};
  q.code = code;
  q.kr_id = k->kr_id;
  q.status = QBX_STS_OK;
  std::vector<uint32_t> bad;
  if (!t) {
    q.kr_state = k->kr_state;
    q.rvy_krid = k->rvy_krid;
    q.txdx = k->rec_txdx;
    q.rsp_be = k->rec_be;
    q.next_ctxt = k->rec_next_ctxt;
    bad = k->bad_rvy_krids;
  } else {
    q.kr_state = t->kr_state;
    q.txdx = t->betb_ptr->tb_txdx;
    q.rsnsts = t->rsnsts;
    q.rsp_be = t->jnl_node_id;
    q.jnl_entry = t->jnl_entry;
    // Messages already handed to the server; the answer brings the one
    // after them.
    q.record_nr = static_cast<uint16_t>(t->enqs_to_sr);
    q.state = code == crm_rqm_write_jnl ? state : t->jnl_state;
  }
  if (!rec_) {
    ERR_TRACE(kSbs, "send_rec_query?no journal access, %s for key range %08X not sent", crm_rqm_name(code), k->kr_id);
    return;
  }
  rec_->query(k->fac_id, q.rsp_be, crm_build_rec_qry(q, bad));
}

// --- Answers ----------------------------------------------------------------------------

void crm_backend::rec_answer(ncf_fdb_t* fac, qbx_status_t sts, const crm_rec_rsp_view_t& v) {
  const crm_rec_qry_msg_t& q = v.rsp.qry;
  crm_kr_block* k = find_krb(q.kr_id);
  if (!k || k->fac_id != fac) {
    ERR_TRACE(kSbs, "crm_jam_response_dispatch?no key range %08X, %s answer dropped", q.kr_id, crm_rqm_name(q.code));
    return;
  }
  const bool failed = QBX_STATUS_FAILED(sts);
  if (failed && rec_) rec_->report_rec_error(k->kr_state, q.rsp_be, sts);
  if (!IsRecovery(k->kr_state))
    ERR_TRACE(kSbs, "crm_jam_response_dispatch?%s answer for key range %08X in state %s", crm_rqm_name(q.code),
              q.kr_id, crm_krs_name(k->kr_state));
  switch (q.code) {
    case crm_rqm_get_next_tx: handle_next_tx_rsp(k, sts, v); break;
    case crm_rqm_read_jnl: handle_read_rsp(k, sts, v); break;
    case crm_rqm_write_jnl: handle_write_rsp(k, sts, v); break;
    default:
      ERR_TRACE(kSbs, "crm_jam_response_dispatch?answer with unknown code %u dropped", q.code);
      return;
  }
  if (k->rec_next_tx_state == 3) report_node_rec_done(k, failed);
}

void crm_backend::handle_next_tx_rsp(crm_kr_block* k, qbx_status_t sts, const crm_rec_rsp_view_t& v) {
  if (k->rec_next_tx_state != 1) {
    ERR_TRACE(kSbs, "handle_next_tx_rsp?key range %08X asked nothing, answer dropped", k->kr_id);
    return;
  }
  const crm_rec_rsp_msg_t& r = v.rsp;
  if (QBX_STATUS_FAILED(sts) || r.qry.next_ctxt == 0) {
    k->rec_next_tx_state = 3;
    return;
  }
  if (k->kr_state == crm_krs_shd_rec && !IsZero(r.prv_rec_be) &&
      !SameTime(r.qry.txdx.tx_start_time, k->first_prv_be_time) && v.data && rec_ &&
      rec_->in_key_range(k->fac_id, k->kr_id, v.data, r.enqlen)) {
    // Work the previous backend did alone: recovered from that node next.
    if (TimeIsZero(k->first_prv_be_time) || Earlier(r.qry.txdx.tx_start_time, k->first_prv_be_time))
      k->first_prv_be_time = r.qry.txdx.tx_start_time;
    k->prv_rec_be = r.prv_rec_be;
    ERR_TRACE(kSbs, "handle_next_tx_rsp?key range %08X continues from a previous backend", k->kr_id);
    k->rec_next_tx_state = 3;
    return;
  }
  k->first_prv_be_time = tim_timblk_t{};
  k->rec_next_tx_state = 0;
  k->rec_txdx = r.qry.txdx;
  k->rec_next_ctxt = r.qry.next_ctxt;
  process_next_tx(k, v);
  if (k->rec_next_tx_state == 0) req_next_rec_tx(k);
}

crm_tx_kr_block* crm_backend::find_rec_tkb(const crm_tx_dx_t& txdx, crm_kr_block* k, uint32_t first_enq) {
  crm_be_tx_block* b = blocks_.find(txdx.tx_id);
  if (!b) return nullptr;
  for (auto& t : b->tkbs)
    if (!t->doomed && t->krb_ptr == k && t->first_enq_nr == first_enq) return t.get();
  return nullptr;
}

crm_tx_kr_block* crm_backend::find_answered_tkb(crm_kr_block* k, const crm_rec_rsp_msg_t& r) {
  const crm_rec_qry_msg_t& q = r.qry;
  crm_be_tx_block* b = blocks_.find(q.txdx.tx_id);
  if (!b) return nullptr;
  // The part of the entry asked about; one replaced by the same part of
  // another entry stays only for the DONE asked of its own, which this is.
  const bool with_entry = !jnl_je_id_is_zero(&q.jnl_entry);
  crm_tx_kr_block* replaced = nullptr;
  for (auto& t : b->tkbs)
    if (with_entry && t->krb_ptr == k && remote_jnl(t.get()) && Same(t->jnl_node_id, q.rsp_be) &&
        jnl_same_je_id(&t->jnl_entry, &q.jnl_entry)) {
      if (!t->doomed) return t.get();
      if (!replaced) replaced = t.get();
    }
  if (replaced) return replaced;
  // Otherwise by its first message number (an entry the journal's node no
  // longer holds is answered without it), unless it is another entry's.
  crm_tx_kr_block* t = find_rec_tkb(q.txdx, k, r.first_kr_enq);
  if (t && with_entry && !jnl_je_id_is_zero(&t->jnl_entry) && !jnl_same_je_id(&t->jnl_entry, &q.jnl_entry))
    return nullptr;
  return t;
}

void crm_backend::process_next_tx(crm_kr_block* k, const crm_rec_rsp_view_t& v) {
  const crm_rec_rsp_msg_t& r = v.rsp;
  const crm_rec_qry_msg_t& q = r.qry;
  const crm_qbx_tid_t tid = q.txdx.tx_id;
  // 1. A message outside the key range: the journal's key range id is wrong.
  if (v.data && rec_ && !rec_->in_key_range(k->fac_id, k->kr_id, v.data, r.enqlen)) {
    if (k->kr_state == crm_krs_shd_rec && q.rvy_krid != 0 &&
        std::find(k->bad_rvy_krids.begin(), k->bad_rvy_krids.end(), q.rvy_krid) == k->bad_rvy_krids.end() &&
        k->bad_rvy_krids.size() < CRM_MAX_BAD_RVY_KRIDS) {
      ERR_TRACE(kSbs, "process_next_tx?key range %08X: journal key range %08X is not this one", k->kr_id, q.rvy_krid);
      k->bad_rvy_krids.push_back(q.rvy_krid);
    }
    return;
  }
  // 2. A block of the same part: a recovered one of the same entry is taken
  // again; any other gives way to the recovered version.
  int32_t kept_state = -1;
  crm_tx_kr_block* t = find_rec_tkb(q.txdx, k, r.first_kr_enq);
  if (t) {
    const bool same_entry = remote_jnl(t) && Same(t->jnl_node_id, q.rsp_be) && jnl_same_je_id(&t->jnl_entry, &q.jnl_entry);
    if (remote_jnl(t) && IsFinal(t->jnl_state))
      req_rec_jnl_write(t, t->jnl_state == crm_tkj_done ? rec_done_state(t) : t->jnl_state);
    if (t->first_enq_nr == 0xFFFFFFFFu && !(same_entry && IsFinal(t->jnl_state))) {
      // A part whose first message number its journal did not know: nothing
      // ties it to this one, which replaces it. (One of the same entry that
      // is finished here is that entry's part: the final state it sent
      // again ends the entry there, and nothing of it runs again.) A server
      // that runs it hears of it as of a deadlock, and is free for the new one.
      if (t->srb_ptr && t->srb_ptr->tkb_ptr == t) {
        crm_be_tx_block* old = t->betb_ptr;
        const int32_t status = old->status;
        old->status = QBX_STS_DLKTXRES;
        set_sr_state(t, crm_srs_abort);
        old->status = status;
      }
      t->doomed = true;
      tidy(tid);
      t = nullptr;
    } else if (!same_entry) {
      if (t->invocation == crm_recovery) kept_state = t->jnl_state;
      t->betb_ptr->status = QBX_STS_DLKTXRES;
      t->rsnsts = static_cast<uint32_t>(QBX_STS_DLKTXRES);
      set_sr_state(t, crm_srs_abort);
      t->doomed = true;
      tidy(tid);
      t = nullptr;
    }
  }
  // 3. The recovered key-range transaction.
  bool created = false;
  crm_be_tx_block* b = blocks_.create(k->fac_id, q.txdx, &created);
  const bool made = !t;
  if (!t) {
    t = new_tkb(b, k);
    t->invocation = crm_recovery;
    t->first_enq_nr = r.first_kr_enq;
    t->kr_state = k->kr_state;
    t->in_wait_q = true;
    k->get_sr_wait_q.push_back(t);
  } else if (!jnl_je_id_is_zero(&t->jnl_entry) && !jnl_same_je_id(&t->jnl_entry, &q.jnl_entry)) {
    knl_die("recovered key-range transaction of another journal entry", __FILE__, __LINE__);
  }
  if (k->kr_state != crm_krs_shd_rec) t->kr_state = q.kr_state;
  b->nr_tx_enqs = r.nr_tx_enqs;
  if (r.forget) b->forget_in_prg = 1;
  t->enqs_from_tr = r.nr_kr_enqs;
  t->last_enq_nr = r.first_kr_enq + r.nr_kr_enqs - 1;
  t->all_enqs_rcvd = true;
  t->jnl_node_id = q.rsp_be;
  t->jnl_entry = q.jnl_entry;
  t->rsnsts |= q.rsnsts;
  t->commit_seq_nr = r.commit_seq_nr;
  if (made && t->commit_seq_nr)
    ERR_TRACE(kSbs, "crmbe_create_tkb?commit sequence number %u assigned to TX %s KR %08X", t->commit_seq_nr,
              crm_tid_text(tid).c_str(), k->kr_id);
  if (kept_state >= 0) t->jnl_state = kept_state;
  const int32_t js = q.state;
  // A part that voted may be held prepared by a server: one is told even
  // its abort, with its first message (which an abort keeps in hand).
  if (v.data && js != crm_tkj_enq) t->server_voted = true;
  if (v.data && t->msgs.empty() && (js == crm_tkj_abort || b->state == crm_bts_abort))
    t->msgs.emplace_back(v.data, v.data + r.enqlen);
  // 4. The journal's state.
  if (t->jnl_state == crm_tkj_abort || t->jnl_state == crm_tkj_done) {
    ERR_TRACE(kSbs, "process_next_tx?TX %s already %s", crm_tid_text(tid).c_str(), crm_tkj_name(t->jnl_state));
  } else if (js == crm_tkj_voted && t->jnl_state > crm_tkj_voted) {
    ERR_TRACE(kSbs, "process_next_tx?TX %s already past VOTED", crm_tid_text(tid).c_str());
  } else {
    t->jnl_state = js;
    if (js == crm_tkj_abort) {
      // An abort found in a journal carries no failure of its own.
      abort_tx(b, QBX_STATUS_FAILED(q.status) ? q.status : QBX_STS_ABORT, q.rsnsts);
    } else if (js == crm_tkj_voted) {
      if (b->state == crm_bts_deq || b->state == crm_bts_vote) {
        crmbe_set_betb_state(b, crm_bts_vote);
        check_vote_complete(b);
      } else {
        // Decided here before this part was recovered (this backend had a
        // part of its own): the recovered part takes the outcome, which
        // nobody will send again.
        set_jnl_state(t, b->state == crm_bts_commit ? crm_tkj_commit : crm_tkj_abort);
      }
    } else if (js == crm_tkj_enq) {
      // Never voted: no outcome yet, the routers decide once it has voted.
      ERR_TRACE(kSbs, "process_next_tx?TX %s never voted, its outcome is left to the routers",
                crm_tid_text(tid).c_str());
    } else {
      commit_tx(b);
    }
  }
  if (!blocks_.find(tid)) knl_die("backend transaction block lost during recovery", __FILE__, __LINE__);
  // 5. Nobody routes it: the routers are asked for its outcome.
  if (!b->tr_ndbptr && !b->forget_in_prg) request_vote(b);
  // 6. Counted.
  if (v.data) {
    k->rvy_krid = q.rvy_krid;
    k->rec_last_tx_state = t->jnl_state;
    t->rec_tx_nr = ++k->rec_be_txs;
    rsc_prt_counter_t& c = crm_prt(k->kr_id);
    (k->kr_state == crm_krs_shd_rec ? c.crm_shd_rvy_txns_recovered : c.crm_lcl_rvy_txns_recovered) = k->rec_be_txs;
  }
  // 7. Nothing for a server to do, or its first message.
  if (!v.data || (k->kr_state != crm_krs_shd_rec && t->jnl_state == crm_tkj_pri_done)) {
    // (One that never voted has no outcome: the routers give it, as above.)
    if (t->jnl_state != crm_tkj_voted && t->jnl_state != crm_tkj_abort && t->jnl_state != crm_tkj_enq)
      crmbe_set_betb_state(b, crm_bts_commit);
    set_sr_state(t, crm_srs_abort);
    crm_prt_move(k->kr_id, t->sr_state, crm_srs_done);
    t->sr_state = crm_srs_done;
  } else if (t->jnl_state != crm_tkj_abort) {
    crm_rec_rsp_view_t first = v;
    first.rsp.qry.record_nr = 1;
    first.rsp.qry.state = t->jnl_state;
    t->rec_read_in_prg = true;
    handle_read_rsp(k, QBX_STS_OK, first);
  }
  schedule(k);
  tidy(tid);
}

void crm_backend::handle_read_rsp(crm_kr_block* k, qbx_status_t sts, const crm_rec_rsp_view_t& v) {
  const crm_rec_rsp_msg_t& r = v.rsp;
  const crm_rec_qry_msg_t& q = r.qry;
  crm_tx_kr_block* t = find_answered_tkb(k, r);
  if (!t) {
    ERR_TRACE(kSbs, "handle_read_rsp?no key-range transaction for TX %s", crm_tid_text(q.txdx.tx_id).c_str());
    return;
  }
  t->rec_read_in_prg = false;
  const crm_qbx_tid_t tid = q.txdx.tx_id;
  if (QBX_STATUS_FAILED(sts)) {
    // The journal's node cannot give the message: the part is given up.
    t->betb_ptr->status = QBX_STS_BELINLOS;
    set_sr_state(t, crm_srs_abort);
    t->doomed = true;
    tidy(tid);
    return;
  }
  if (q.state == crm_tkj_abort) {
    ERR_TRACE(kSbs, "handle_read_rsp?TX %s aborted in the journal: %s", crm_tid_text(tid).c_str(),
              err_qbx_message_text(q.status));
    if (t->jnl_state == crm_tkj_enq || t->jnl_state == crm_tkj_voted) abort_tx(t->betb_ptr, q.status, q.rsnsts);
    tidy(tid);
    return;
  }
  if (t->jnl_state == crm_tkj_abort || t->sr_state > crm_srs_deq) {
    ERR_TRACE(kSbs, "handle_read_rsp?TX %s no longer takes messages, answer ignored", crm_tid_text(tid).c_str());
    return;
  }
  const uint32_t want = t->enqs_to_sr + 1;
  if (q.record_nr != want || !v.data || !t->msgs.empty()) {
    ERR_TRACE(kSbs, "handle_read_rsp?TX %s message %u answered, %u wanted, ignored", crm_tid_text(tid).c_str(),
              q.record_nr, want);
    return;
  }
  if (!k->active_txs_rescheduled) {
    // The first recovered message: the live work makes way for it.
    k->active_txs_rescheduled = true;
    reschedule_active_txs(k);
  }
  rsc_prt_counter_t& c = crm_prt(k->kr_id);
  if (want == 1) ++c.crm_prt_starts_received;
  ++c.crm_prt_enqs_received;
  if (want == t->enqs_from_tr) ++c.crm_prt_vote_req_received;
  // The one message in hand, freed once the server has it.
  t->msgs.assign(1, std::vector<uint8_t>(v.data, v.data + r.enqlen));
  if (t->sr_state == crm_srs_deq) set_sr_state(t, crm_srs_deq);
  tidy(tid);
}

void crm_backend::handle_write_rsp(crm_kr_block* k, qbx_status_t sts, const crm_rec_rsp_view_t& v) {
  const crm_rec_qry_msg_t& q = v.rsp.qry;
  crm_tx_kr_block* t = find_answered_tkb(k, v.rsp);
  if (!t) {
    ERR_TRACE(kSbs, "handle_write_rsp?no key-range transaction for TX %s", crm_tid_text(q.txdx.tx_id).c_str());
    return;
  }
  const crm_qbx_tid_t tid = q.txdx.tx_id;
  crm_be_tx_block* b = t->betb_ptr;
  switch (q.state) {
    case crm_tkj_voted:
      check_vote_complete(b);
      break;
    case crm_tkj_commit:
      if (QBX_STATUS_FAILED(sts) || QBX_STATUS_FAILED(q.status)) {
        // Not written: the server is not told; the write goes again when
        // the journal is back, or has room (the backend's scan).
        if (!t->commit_held) {
          if (QBX_STATUS_FAILED(q.status)) port_->report_tx_error(QBX_STS_JOUOVERFL, b->tb_txdx);
          t->commit_held = true;
          ++nr_held_;
        }
        t->flush_for = -1;
        break;
      }
      if (t->commit_held) {
        t->commit_held = false;
        --nr_held_;
        retry_held_commits();  // what waited for no commit to be held
      }
      if (t->flush_for == crm_tkj_commit) t->flush_for = -1;
      commit_reached(t);
      send_votes_after_commit_written(b);
      break;
    case crm_tkj_abort:
      if (t->jnl_state == crm_tkj_enq || t->jnl_state == crm_tkj_voted) {
        abort_tx(b, q.status, t->rsnsts);
      } else if (t->jnl_state == crm_tkj_commit && (t->flush_for == crm_tkj_commit || t->commit_held) &&
                 !QBX_STATUS_FAILED(sts)) {
        // Its commit answered as aborted: the journal no longer holds the
        // entry, and the router's commit stands. The server hears of it;
        // nothing more is written of it there.
        ERR_TRACE(kSbs, "handle_write_rsp?commit of TX %s not known to the journal (%s), passed on",
                  crm_tid_text(tid).c_str(), err_qbx_message_text(q.status));
        jnl_set_je_id_to_zero(&t->jnl_entry);
        t->flush_for = -1;
        if (t->commit_held) {
          t->commit_held = false;
          --nr_held_;
          retry_held_commits();
        }
        commit_reached(t);
        send_votes_after_commit_written(b);
      } else if (t->rec_done_write_in_prg && !QBX_STATUS_FAILED(sts)) {
        // Its DONE answered as aborted: the journal keeps it so, nothing
        // more is written of it.
        t->rec_done_write_in_prg = false;
        jnl_set_je_id_to_zero(&t->jnl_entry);
      }
      break;
    case crm_tkj_done:
    case crm_tkj_pri_done:
    case crm_tkj_sec_done:
      if (QBX_STATUS_FAILED(sts)) {
        ERR_TRACE(kSbs, "handle_write_rsp?DONE of TX %s not written, kept for the journal's return",
                  crm_tid_text(tid).c_str());
        break;
      }
      t->rec_done_write_in_prg = false;
      // Its records are gone there: nothing more is written of it.
      jnl_set_je_id_to_zero(&t->jnl_entry);
      break;
    default:
      break;
  }
  tidy(tid);
}

void crm_backend::rec_jnl_up(ncf_fdb_t* fac, const knl_net_full_id_t& node) {
  std::vector<crm_qbx_tid_t> touched;
  blocks_.for_each([&](crm_be_tx_block* b) {
    if (b->fac_id != fac) return;
    for (auto& t : b->tkbs) {
      if (t->doomed || !remote_jnl(t.get()) || !Same(t->jnl_node_id, node)) continue;
      if (t->rec_done_write_in_prg) {
        req_rec_jnl_write(t.get(), rec_done_state(t.get()));
      } else if (t->commit_held && t->jnl_state == crm_tkj_commit && t->flush_for != crm_tkj_commit) {
        t->flush_for = crm_tkj_commit;
        req_rec_jnl_write(t.get(), crm_tkj_commit);
      } else {
        ERR_TRACE(kSbs, "crmbe_rec_jnl_up?TX %s KR %08X has no write outstanding, ignored",
                  crm_tid_text(b->tb_txdx.tx_id).c_str(), t->krb_ptr->kr_id);
      }
    }
  });
}

// --- The end of a recovery from one node ----------------------------------------------------

void crm_backend::report_node_rec_done(crm_kr_block* k, bool failed) {
  bool active = false;
  blocks_.for_each([&](crm_be_tx_block* b) {
    for (auto& t : b->tkbs) {
      if (t->doomed || t->krb_ptr != k || !remote_jnl(t.get()) || !Same(t->jnl_node_id, k->rec_be)) continue;
      if (t->sr_state == crm_srs_abort || t->sr_state == crm_srs_done) continue;
      if (t->jnl_state == crm_tkj_voted && (t->kr_state == crm_krs_pri_act || t->kr_state == crm_krs_sec_act))
        continue;
      active = true;
    }
  });
  if (active) {
    ERR_TRACE(kSbs, "report_node_rec_done?key range %08X still runs recovered transactions", k->kr_id);
    return;
  }
  k->rec_next_tx_state = 2;
  if (failed && (k->shd_rec_txs_done == 0 || k->rec_be_txs != 0)) {
    k->rvy_krid = 0;
    k->bad_rvy_krids.clear();
    ERR_TRACE(kSbs, "report_node_rec_done?recovery of key range %08X failed", k->kr_id);
    if (rec_) rec_->rcvry_fail(k->fac_id, k->kr_id);
  } else if (k->rec_be_txs != 0 && !(k->kr_state == crm_krs_shd_rec && k->rvy_krid == 0)) {
    ERR_TRACE(kSbs, "report_node_rec_done?key range %08X recovered %u transactions", k->kr_id, k->rec_be_txs);
    if (rec_) rec_->rcvry_cmpl(k->fac_id, k->kr_id);
  } else {
    k->shd_rec_txs_done += k->rec_be_txs;
    ERR_TRACE(kSbs, "report_node_rec_done?recovery of key range %08X incomplete after %u transactions", k->kr_id,
              k->shd_rec_txs_done);
    const knl_net_full_id_t prv = k->prv_rec_be;
    k->prv_rec_be = knl_net_full_id_t{};
    if (rec_) rec_->rcvry_incmpl(k->fac_id, k->kr_id, prv, k->shd_rec_txs_done);
  }
}
