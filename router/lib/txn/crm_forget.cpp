// The router's forget scan: once a second every transaction block is
// visited. A finished transaction is forgotten (the backends are told, the
// block goes) only after a link test of its remote nodes was answered by
// every one of them, each answering once its journal is flushed, and while
// its links are good; unfinished transactions whose participants stay
// unreachable are aborted after a time-out; replays other handlers deferred
// are asked for. A finished transaction with a backend that voted yes, has
// not learnt the outcome and has not answered is kept, however long, so
// that the backend learns the outcome when it comes back; any other goes
// after the long wait.
#include <algorithm>
#include <cstring>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/txn/crm.h"

namespace {

constexpr int kSbs = env_sbs_crm;
constexpr uint32_t kAbortScans = 120, kAbortScansUnconnected = 60, kReplayEvery = 5, kForgetAnywayScans = 600;

bool PairedOrRecovering(uint32_t kr_state) {
  return kr_state == crm_krs_pri_act || kr_state == crm_krs_sec_act || kr_state == crm_krs_shd_rec;
}

}  // namespace

uint32_t crm_router::ble_connected_enqs(crm_tr_tx_block* t) {
  auto takes_part = [t](const crm_be_list_entry& e) {
    const bool reachable = e.be_ndbptr || (t->state == crm_rts_voting && e.be_state == crm_tkj_voted);
    return reachable && crm_kr_kind(e.kr_id) != crm_kind_tr_callout && e.nr_enqs != 0;
  };
  uint32_t total = 0;
  for (crm_be_list_entry& e : t->bles) {
    if (!takes_part(e)) continue;
    const bool paired = PairedOrRecovering(e.kr_state) ||
                        (t->uncertain && t->state == crm_rts_commit && e.kr_state == crm_krs_pri_lone);
    const crm_be_list_entry* lead = find_ble_for_enq(t, e.first_enq_nr, nullptr);
    const bool other_lead = lead && lead != &e;
    if (other_lead && t->state == crm_rts_commit &&
        ((lead->kr_state == crm_krs_pri_lone && e.kr_state == crm_krs_sec_act) ||
         (lead->kr_state == crm_krs_sec_act && e.kr_state == crm_krs_pri_lone)))
      total = 0;
    const bool dup_connected = other_lead && takes_part(*lead);
    if (dup_connected == paired || (t->state == crm_rts_voting && PairedOrRecovering(e.kr_state))) total += e.nr_enqs;
  }
  return total;
}

bool crm_router::tx_links_ok(crm_tr_tx_block* t) {
  const uint32_t connected = ble_connected_enqs(t);
  bool ok = false;
  switch (t->state) {
    case crm_rts_enqing: ok = t->fe_ndbptr && !t->deferred_replay_reqd; break;
    case crm_rts_voting:
      ok = !t->replay_reqd && !t->deferred_replay_reqd && (!t->uncertain || connected >= t->nr_tx_enqs);
      break;
    case crm_rts_commit: ok = t->fe_ndbptr && connected >= t->nr_tx_enqs; break;
    case crm_rts_abort:
      ok = t->fe_ndbptr && (connected == t->nr_tx_enqs || (!t->uncertain && !t->crp_in_prg));
      break;
    default: break;
  }
  // A finished transaction also needs every node of it to have answered
  // the link test.
  if (ok && (t->state == crm_rts_commit || t->state == crm_rts_abort)) {
    if (unanswered_.count(t->fe_ndbptr)) ok = false;
    for (const crm_be_list_entry& e : t->bles)
      if (unanswered_.count(e.be_ndbptr)) ok = false;
  }
  if (!ok)
    ERR_TRACE(kSbs, "crmtr_forgetdonetxs?tx_links bad, TX %s state %s ENQS=%d CON=%d FE=%s CRP=%c REP=%c DFD=%c",
              crm_tid_text(t->tb_txdx.tx_id).c_str(), crm_rts_name(t->state), t->nr_tx_enqs, connected,
              t->fe_ndbptr ? port_->node_name(t->fe_ndbptr).c_str() : "<not connected>", t->crp_in_prg ? 'T' : 'F', t->replay_reqd ? 'T' : 'F',
              t->deferred_replay_reqd ? 'T' : 'F');
  return ok;
}

void crm_router::link_answer(ncf_ndb_t* node, bool answered) {
  if (answered) unanswered_.erase(node);
  else unanswered_.insert(node);
}

void crm_router::crmtr_forget_done_txs() {
  if (link_test_pending_) {
    ++link_test_wait_secs_;
    ERR_TRACE(kSbs, "crmtr_forgetdonetxs?waited %u for response to link-test query", link_test_wait_secs_);
    return;
  }
  periodic_forget_check();
  link_test_wait_secs_ = 0;
}

void crm_router::periodic_forget_check() {
  std::vector<ncf_ndb_t*> link_test_participants = scan_done_txs();
  if (!link_test_participants.empty()) send_link_test_query(std::move(link_test_participants));
}

void crm_router::send_link_test_query(std::vector<ncf_ndb_t*> participants) {
  link_test_pending_ = 1;
  ++env_node_counters.crm_qrm_queries_sent;
  std::vector<uint8_t> msg(CRM_HDR_LEN, 0);
  msg[0] = crm_test_query;
  port_->link_test_query(msg, participants);
}

qbx_status_t crm_router::crm_response_dispatch(qbx_status_t rsp_sts, ncf_ndb_t* node, uint32_t rsp_outst) {
  if (QBX_STATUS_FAILED(rsp_sts))
    ERR_TRACE(kSbs, "crmtr_forgetdonetxs?crm_response_dispatch error from %s, %u response(s) outstanding\n%s",
              node ? port_->node_name(node).c_str() : "NULL", rsp_outst, err_qbx_message_text(rsp_sts));
  if (node) link_answer(node, !QBX_STATUS_FAILED(rsp_sts));
  if (rsp_outst == 0 && link_test_pending_) {
    link_test_pending_ = 0;
    ++env_node_counters.crm_qrm_queries_rcvd;
  }
  return QBX_STS_OK;
}

std::vector<ncf_ndb_t*> crm_router::scan_done_txs() {
  std::vector<ncf_ndb_t*> link_test_participants;
  // (At most 999 nodes, each once: the list's null ends it.)
  auto add_node = [&](ncf_ndb_t* n) {
    if (!n || n == port_->self()) return false;
    if (link_test_participants.size() < 999 &&
        std::find(link_test_participants.begin(), link_test_participants.end(), n) == link_test_participants.end())
      link_test_participants.push_back(n);
    return true;
  };
  auto add_tx_nodes_to_link_test = [&](crm_tr_tx_block* t) {
    bool remote = add_node(t->fe_ndbptr);
    for (const crm_be_list_entry& e : t->bles) remote = add_node(e.be_ndbptr) || remote;
    return remote;
  };
  ++nr_forget_scans_;
  blocks_.for_each([&](crm_tr_tx_block* t) {
    if (t->state == crm_rts_enqing || t->state == crm_rts_voting) {
      if (t->timed_out && nr_forget_scans_ % kReplayEvery == 0) {
        ERR_TRACE(kSbs, "crmtr_forgetdonetxs?TX %s timed out while voting, its backends are told again",
                  crm_tid_text(t->tb_txdx.tx_id).c_str());
        delegate_abort(t);
      }
      if (tx_links_ok(t) || (t->state == crm_rts_voting && router_inquorate(t->fac_id))) {
        t->forget_wait_secs = 0;
        return;
      }
      if (t->forget_wait_secs >= kAbortScans ||
          (t->forget_wait_secs >= kAbortScansUnconnected &&
           (t->nr_tx_enqs == 0 || ble_connected_enqs(t) < t->nr_tx_enqs))) {
        ERR_TRACE(kSbs, "crmtr_forgetdonetxs?abort t/o expired, aborting TX %s in state %s",
                  crm_tid_text(t->tb_txdx.tx_id).c_str(), crm_rts_name(t->state));
        if (t->uncertain) {
          abort_tx(t, QBX_STS_COMSTAUNO, false);
        } else if (t->fe_ndbptr) {
          abort_tx(t, QBX_STS_NODSTFND, false);
        } else {
          const bool no_count = t->nr_tx_enqs == 0;
          abort_tx(t, QBX_STS_FELINLOS, false);
          if (no_count) blocks_.erase(t);
        }
        return;
      }
      if (t->deferred_replay_reqd && t->forget_wait_secs % kReplayEvery == 0) {
        ERR_TRACE(kSbs, "crmtr_forgetdonetxs?scan_done_tx requesting replay for TX %s",
                  crm_tid_text(t->tb_txdx.tx_id).c_str());
        request_replay(t);
      }
      ++t->forget_wait_secs;
      return;
    }
    if (t->state != crm_rts_commit && t->state != crm_rts_abort) return;
    if (t->fe_notified == 1 && t->forget_wait_secs != 0) t->fe_notified = 2;
    // A committed transaction rebuilt from the backends' votes hears of a
    // part's end only when its backend answers: one that had not finished
    // the commit when it answered is asked again until it has. A part left
    // VOTED would keep the block for ever once its backend is gone.
    if (t->state == crm_rts_commit && t->crp_in_prg && nr_forget_scans_ % kReplayEvery == 0) {
      std::vector<ncf_ndb_t*> unfinished;
      for (const crm_be_list_entry& e : t->bles)
        if (e.be_ndbptr && (e.be_state == crm_tkj_voted || e.be_state == crm_tkj_commit) &&
            std::find(unfinished.begin(), unfinished.end(), e.be_ndbptr) == unfinished.end())
          unfinished.push_back(e.be_ndbptr);
      for (ncf_ndb_t* be : unfinished) ask_for_votes(t, be);
    }
    settle_parts_of_returned_backends(t, add_node);
    // Its nodes are tested on its first scan, and again while one of them
    // has not answered, until the long wait is over; past it only a
    // backend that voted yes and has not answered (backend_silent) keeps
    // the block.
    const bool long_wait_over = t->forget_wait_secs >= kForgetAnywayScans && !backend_silent(t);
    bool waits_for_answer = false;
    for (const crm_be_list_entry& e : t->bles)
      if (unanswered_.count(e.be_ndbptr)) waits_for_answer = true;
    if (unanswered_.count(t->fe_ndbptr)) waits_for_answer = true;
    if ((t->forget_wait_secs == 0 || (waits_for_answer && !long_wait_over)) && add_tx_nodes_to_link_test(t)) {
      ++t->forget_wait_secs;
      return;
    }
    if (long_wait_over || tx_links_ok(t)) {
      forget(t);
      return;
    }
    ++t->forget_wait_secs;
  });
  return link_test_participants;
}

// Forgotten regardless after a long wait, unless a backend that voted yes
// and has not acknowledged the outcome (its part still VOTED) is gone or
// has not answered: it may still have to learn the outcome. A part that
// holds the outcome on its own journal (committed there, done, aborted),
// or never voted, holds nothing back.
bool crm_router::backend_silent(const crm_tr_tx_block* t) const {
  for (const crm_be_list_entry& e : t->bles)
    if (e.be_state == crm_tkj_voted && (!e.be_ndbptr || unanswered_.count(e.be_ndbptr))) return true;
  return false;
}

// A part that had voted when its backend's link was lost waits for that
// backend to come back and tell its state (its answer gives the entry its
// node again). A backend that finished the part alone after its restart
// and forgot it (its journal told it the outcome) holds nothing and does
// not answer a vote request: once its key ranges are out of local
// recovery, where every part in its journal has been found, it is asked;
// and when it has answered the link tests of the following scans
// (anything it said to the question came before) and stayed silent for
// five scans, the part has ended there.
void crm_router::settle_parts_of_returned_backends(crm_tr_tx_block* t, const std::function<bool(ncf_ndb_t*)>& test) {
  std::vector<ncf_ndb_t*> asked;
  for (crm_be_list_entry& e : t->bles) {
    if (e.be_ndbptr || e.be_state != crm_tkj_voted || !e.gone_from) continue;
    if (!silent_since_recovered(t, e.gone_from, &e.asked_at_scan, test, &asked)) continue;
    ERR_TRACE(kSbs, "crmtr_forgetdonetxs?TX %s: the backend back holds nothing of its part %u any more, part ended",
              crm_tid_text(t->tb_txdx.tx_id).c_str(), e.first_enq_nr);
    e.be_state = t->state == crm_rts_commit ? crm_tkj_done : crm_tkj_abort;
    e.gone_from = nullptr;
    e.asked_at_scan = 0;
  }
}

bool crm_router::silent_since_recovered(crm_tr_tx_block* t, ncf_ndb_t* be, uint32_t* asked_at,
                                        const std::function<bool(ncf_ndb_t*)>& test,
                                        std::vector<ncf_ndb_t*>* asked) {
  if (!port_->backend_recovered(t->fac_id, be)) {
    *asked_at = 0;
    return false;
  }
  if (*asked_at == 0 || unanswered_.count(be)) {
    if (std::find(asked->begin(), asked->end(), be) == asked->end()) {
      ask_for_votes(t, be);
      asked->push_back(be);
    }
    *asked_at = nr_forget_scans_;
    test(be);
    return false;
  }
  if (nr_forget_scans_ < *asked_at + kReplayEvery) {
    test(be);
    return false;
  }
  return true;
}

bool crm_router::waits_for_a_gone_backend(const crm_tr_tx_block* t) const {
  if (t->state != crm_rts_commit && t->state != crm_rts_abort) return false;
  for (const crm_be_list_entry& e : t->bles)
    if (!e.be_ndbptr && e.be_state == crm_tkj_voted) return true;
  return false;
}

bool crm_router::outcome_given_up(const crm_tr_tx_block* t) const {
  return t->state == crm_rts_abort && t->status == QBX_STS_COMSTAUNO;
}

void crm_router::forget(crm_tr_tx_block* t) {
  if (t->forget_wait_secs > 1)
    ERR_TRACE(kSbs, "crmtr_forgetdonetxs?sending forget for TX %s in state %s after %u forget_secs",
              crm_tid_text(t->tb_txdx.tx_id).c_str(), crm_rts_name(t->state), t->forget_wait_secs);
  msg_to_bes(t, crm_be_forget_from_tr, nullptr);
  blocks_.erase(t);
}

void crm_router::ask_for_votes(crm_tr_tx_block* t, ncf_ndb_t* be) {
  std::vector<uint8_t> vreq;
  fill_hdr(t, crm_be_vreq_from_tr, &vreq, true);
  crm_msg_hdr_t* h = crm_hdr_of(vreq);
  h->invocation = crm_recovery;
  h->status = 0;
  memcpy(vreq.data() + CRM_HDR_LEN, &t->nr_tx_enqs, 4);
  send(t, vreq, {be});
}

void crm_router::ncf_event(int32_t event, ncf_fdb_t* fac, ncf_ndb_t* node) {
  ++counters(fac).ncf_events_rcvd;
  blocks_.for_each([&](crm_tr_tx_block* t) {
    if (t->fac_id != fac) return;
    if (event == 7) {
      // Lost a frontend: an outcome it already holds stays delivered.
      if (t->fe_ndbptr != node || t->fe_notified == 2 || (node == port_->self() && t->fe_notified == 1)) return;
      t->fe_ndbptr = nullptr;
      if (t->fe_notified == 1) t->fe_notified = 0;
      if (t->replay_reqd) t->crp_in_prg = 1;
    } else if (event == 8) {
      // Lost a backend: what it had not voted is replayed; a vote it gave
      // leaves the transaction uncertain.
      bool deleted = false;
      for (auto it = t->bles.begin(); it != t->bles.end();) {
        if (it->be_ndbptr != node) {
          ++it;
          continue;
        }
        it->be_ndbptr = nullptr;
        if (t->nr_tx_enqs) t->uncertain = 1;
        if (it->be_state == crm_tkj_enq) {
          it = t->bles.erase(it);
          deleted = true;
        } else {
          t->uncertain = 1;
          it->gone_from = node;
          it->asked_at_scan = 0;
          ++it;
        }
      }
      if (deleted) {
        ERR_TRACE(kSbs, "crmtr_ncf_evt?BE loss, request replay");
        request_replay(t);
      }
    } else if (event == 10 && (t->crp_in_prg || outcome_given_up(t) || waits_for_a_gone_backend(t))) {
      // Gained a backend: one that may hold a part of a transaction being
      // rebuilt, of one given up as of unknown outcome (it may have decided
      // alone while out of reach), or of a finished one whose part has not
      // acknowledged the outcome, is asked for its votes.
      ask_for_votes(t, node);
    }
  });
}

bool crm_router::facility_or_router_gained(int32_t event, ncf_fdb_t* fac, ncf_ndb_t* node) {
  ++counters(fac).ncf_events_rcvd;
  if (forget_started_ || (event != 2 && event != 30) || node != port_->self() || !port_->is_router(fac)) return false;
  forget_started_ = true;
  return true;
}

void crm_router::partition_lost(ncf_fdb_t* fac, ncf_ndb_t* be, uint32_t kr_id) {
  blocks_.for_each([&](crm_tr_tx_block* t) {
    if (t->fac_id != fac) return;
    const size_t before = t->bles.size();
    t->bles.remove_if([&](const crm_be_list_entry& e) {
      return e.be_ndbptr == be && (kr_id == 0 || e.kr_id == kr_id) && e.be_state == crm_tkj_enq;
    });
    if (t->bles.size() == before) return;
    ERR_TRACE(kSbs, "crmtr_rsc_evt?BE partition loss, request replay");
    request_replay(t);
  });
}
