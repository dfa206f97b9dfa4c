// The backend's watch over its key ranges: a key range whose transactions
// wait for a server while, through two 3-second checks, no message went to
// any of its servers and no server was given out, starts a deadlock check.
// The check names the busy transaction with the lowest id and travels from
// backend to backend through that transaction's router, each backend
// passing it on to a transaction that holds a server where the named one
// waits; the backend that finds the originator holding a server where the
// named transaction waits has found a cycle and takes that server from the
// originator, which waits for a server again. Only the lowest transaction
// of a cycle carries a check, so a cycle is broken once; a wait for a
// key range's recovery passes a check on to a lower recovered holder.
#include <cstring>

#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/crm_prt.h"

namespace {

constexpr int kSbs = env_sbs_crm;

int Compare(const crm_qbx_tid_t& a, const crm_qbx_tid_t& b) { return std::memcmp(a.bytes, b.bytes, sizeof a.bytes); }

// A live part of a recovering key range waits outside the server queue
// until every recovered transaction there is finished, so its key range
// never starts a check for the recovered ones that hold the servers.
bool WaitsForTheRecovery(const crm_tx_kr_block* t) {
  const uint32_t ks = t->krb_ptr->kr_state;
  return t->invocation != crm_recovery && (ks == crm_krs_lcl_rec || ks == crm_krs_shd_rec);
}

}  // namespace

bool crm_backend::scan() {
  ++nr_scans_;
  retry_held_commits();
  for (auto& k : krbs_) {
    // Held-back commits go out when only one waits, else every second scan.
    if (k->cur_deferred_commits == 1 || (k->cur_deferred_commits && nr_scans_ % 2 == 0))
      send_deferred_commits(k.get());
    if (nr_scans_ % 3 == 0) check_for_hang(k.get());
  }
  ERR_TRACE(kSbs, "crmbe_scan_for_hung_krs?%u journal flush requests in the last second", flush_reqs_this_sec_);
  flush_reqs_last_sec_ = flush_reqs_this_sec_;
  flush_reqs_this_sec_ = 0;
  // Deferred flush requests go to the disk every third scan.
  if (deferred_flush_reqd_ && nr_scans_ % 3 == 0 && jnl_) {
    deferred_flushes_covered();
    count_flush_request();
    jnl_->flush_waiting();
  }
  // The only place where a blocked send queue is drained.
  send_q_event();
  return !krbs_.empty();
}

void crm_backend::check_for_hang(crm_kr_block* k) {
  if (k->get_sr_wait_q.empty()) {
    k->free_sr_wait_time = 0;
    return;
  }
  ++k->last_sr_msg_time;
  ++k->free_sr_wait_time;
  if (k->last_sr_msg_time < 2 || k->free_sr_wait_time < 2) return;
  // The busy transaction with the lowest id.
  crm_tx_kr_block* lowest = nullptr;
  for (crm_server_block* s : k->srb_active_q) {
    crm_tx_kr_block* t = s->tkb_ptr;
    if (t && (!lowest || Compare(t->betb_ptr->tb_txdx.tx_id, lowest->betb_ptr->tb_txdx.tx_id) < 0)) lowest = t;
  }
  if (!lowest) {
    // Free servers while transactions wait and none is busy: the wait
    // queue was not given its servers, a fault of this backend.
    if (!k->srb_free_q.empty()) KNL_DIE(err_qbx_message_text(QBX_STS_BUGCHECK));
    // Every server of the key range went away (or has not opened yet):
    // nothing to break; the transactions wait for the next server.
    ERR_TRACE(kSbs, "check_krb_for_hang?key range %08X waits without servers", k->kr_id);
    return;
  }
  crm_be_tx_block* b = lowest->betb_ptr;
  if (!b->tr_ndbptr) {
    ERR_TRACE(kSbs, "crm_send_pl_query?no participants for %s, TX %s", crm__GetCodeString(crm_tr_dlk_chk_from_be).c_str(),
              crm_tid_text(b->tb_txdx.tx_id).c_str());
    return;
  }
  ERR_TRACE(kSbs, "check_krb_for_hang?key range %08X hung, deadlock check for TX %s", k->kr_id,
            crm_tid_text(b->tb_txdx.tx_id).c_str());
  crm_msg_hdr_t h{};
  h.code = crm_tr_dlk_chk_from_be;
  h.txdx = b->tb_txdx;
  port_->send(b->fac_id, crm_build_dlk_chk(h, b->tb_txdx.tx_id), {b->tr_ndbptr});
}

void crm_backend::dlk_chk_from_tr(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from) {
  crm_be_tx_block* b = blocks_.find(m.hdr.txdx.tx_id);
  if (!b) {
    ERR_TRACE(kSbs, "crmbe_dlk_chk_from_tr?no BETB for TX %s", crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  const crm_qbx_tid_t origin = m.originating_txid;
  bool lower = false, next = false;
  crm_tx_dx_t next_txdx{};
  std::vector<crm_tx_kr_block*> cycle;
  for (auto& tp : b->tkbs) {
    crm_tx_kr_block* t = tp.get();
    if (t->doomed || t->sr_state != crm_srs_wait || !t->krb_ptr || t->krb_ptr->kr_state == crm_krs_sec_act) continue;
    for (auto& s : t->krb_ptr->servers) {
      crm_tx_kr_block* busy = s->tkb_ptr;
      if (!busy) continue;
      const crm_qbx_tid_t& id = busy->betb_ptr->tb_txdx.tx_id;
      const int order = Compare(id, origin);
      if (order == 0) {
        cycle.push_back(busy);
      } else {
        // A check can only get round such a cycle through the recovered
        // holder, lower though it may be.
        if (order < 0 && !WaitsForTheRecovery(t)) lower = true;
        next = true;
        next_txdx = busy->betb_ptr->tb_txdx;
      }
    }
  }
  for (crm_tx_kr_block* t : cycle) {
    ERR_TRACE(kSbs, "crmbe_dlk_chk_from_tr?deadlock: TX %s waits behind TX %s, which is rescheduled",
              crm_tid_text(m.hdr.txdx.tx_id).c_str(), crm_tid_text(origin).c_str());
    reschedule(t);
  }
  // A broken cycle does not end the check: the named transaction may also
  // wait behind another one, through which the originator may wait again.
  if (next && !lower) {
    crm_msg_hdr_t h = m.hdr;
    h.code = crm_tr_dlk_chk_from_be;
    h.txdx = next_txdx;
    port_->send(fac, crm_build_dlk_chk(h, origin), {from});
  } else {
    ERR_TRACE(kSbs, "crmbe_dlk_chk_from_tr?check of TX %s stops at TX %s, %s", crm_tid_text(origin).c_str(),
              crm_tid_text(m.hdr.txdx.tx_id).c_str(),
              next ? "which waits behind a lower transaction" : "which waits behind none");
  }
  tidy(m.hdr.txdx.tx_id);
}

void crm_backend::reschedule(crm_tx_kr_block* t) {
  // (An abort on its way to the disk is told to the server once there.)
  if ((t->sr_state != crm_srs_deq && t->sr_state != crm_srs_vreq && t->sr_state != crm_srs_voted) ||
      t->abort_unsynced) {
    ERR_TRACE(kSbs, "crmbe_reschedule_tkb?TX %s not rescheduled in server state %s",
              crm_tid_text(t->betb_ptr->tb_txdx.tx_id).c_str(), crm_srs_name(t->sr_state));
    return;
  }
  crm_be_tx_block* b = t->betb_ptr;
  const int32_t status = b->status;
  b->status = QBX_STS_DLKTXRES;
  set_sr_state(t, crm_srs_abort);  // the server is told and released
  b->status = status;
  crm_prt_move(t->krb_ptr->kr_id, t->sr_state, crm_srs_wait);
  t->sr_state = crm_srs_wait;
  ++crm_prt(t->krb_ptr->kr_id).crm_prt_dlktxres_aborts;
  queue_for_server(t);
}
