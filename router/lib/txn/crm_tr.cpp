// The router role of a transaction: routing each client message by key to
// the backends of its key range, relaying replies, aborts, replay requests
// and deadlock checks, and the two-phase commit over the backends' votes.
// The router keeps no journal; a transaction it does not know is rebuilt
// from vote requests.
#include <algorithm>
#include <cstring>

#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/utl.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/txn/crm.h"

namespace {

constexpr int kSbs = env_sbs_crm;

std::string TidText(const crm_tx_dx_t& dx) {
  char buf[96];
  qbx_tid_t t;
  memcpy(&t, dx.tx_id.bytes, sizeof t);
  utl_tx_id_to_str(&t, buf);
  return buf;
}

bool IsPaired(uint32_t kr_state) { return kr_state == crm_krs_pri_act || kr_state == crm_krs_sec_act; }

// The same key range, a kind-5 id taken as its kind-1 partition.
uint32_t PartitionForm(uint32_t kr_id) {
  return crm_kr_kind(kr_id) == crm_kind_be_partition ? (kr_id & 0xFFFFFFu) | (crm_kind_partition << 24) : kr_id;
}

void AddOnce(std::vector<ncf_ndb_t*>* to, ncf_ndb_t* n) {
  if (to->size() < 999 && std::find(to->begin(), to->end(), n) == to->end()) to->push_back(n);
}

}  // namespace

crm_tr_counters_t crm_router::counters(ncf_fdb_t* f) {
  return {f->fdb_cn_crmrt_tx_rq_starts, f->fdb_cn_crmrt_tx_rq_enqs,   f->fdb_cn_crmrt_tx_rq_commits,
          f->fdb_cn_crmrt_tx_accepts,   f->fdb_cn_crmrt_tx_rejects, f->fdb_cn_crm_ncf_events_rcvd};
}

// --- Backend list entries ------------------------------------------------------

crm_be_list_entry* crm_router::create_ble(crm_tr_tx_block* t, ncf_ndb_t* be, uint32_t kr_id, uint32_t first_enq_nr) {
  crm_be_list_entry e;
  e.be_ndbptr = be;
  e.kr_id = kr_id;
  e.first_enq_nr = crm_kr_kind(kr_id) == crm_kind_tr_callout ? 0 : first_enq_nr;
  t->bles.push_back(e);
  return &t->bles.back();
}

crm_be_list_entry* crm_router::find_ble_for_kr(crm_tr_tx_block* t, uint32_t kr_id, ncf_ndb_t* be) {
  const uint32_t kind = crm_kr_kind(kr_id);
  for (crm_be_list_entry& e : t->bles) {
    if (e.be_ndbptr != be) continue;
    if (e.kr_id == kr_id) return &e;
    if ((kind == crm_kind_tr_callout || kind == crm_kind_be_callout) && crm_kr_kind(e.kr_id) == kind) return &e;
  }
  return nullptr;
}

crm_be_list_entry* crm_router::find_dead_ble(crm_tr_tx_block* t, uint32_t first_enq_nr, uint32_t kr_id) {
  for (crm_be_list_entry& e : t->bles)
    if (!e.be_ndbptr && e.first_enq_nr == first_enq_nr && PartitionForm(e.kr_id) == PartitionForm(kr_id)) return &e;
  return nullptr;
}

crm_be_list_entry* crm_router::find_ble_for_enq(crm_tr_tx_block* t, uint32_t first_enq_nr, ncf_ndb_t* be) {
  for (crm_be_list_entry& e : t->bles)
    if (e.first_enq_nr == first_enq_nr && (!be || e.be_ndbptr == be)) return &e;
  return nullptr;
}

crm_be_list_entry* crm_router::find_ble_in_kr_state(crm_tr_tx_block* t, uint32_t kr_state, uint32_t first_enq_nr) {
  for (crm_be_list_entry& e : t->bles)
    if (e.first_enq_nr == first_enq_nr && e.kr_state == kr_state) return &e;
  return nullptr;
}

bool crm_router::pri_lone_also_present(crm_tr_tx_block* t, const crm_be_list_entry& e) {
  return find_ble_in_kr_state(t, crm_krs_pri_lone, e.first_enq_nr) != nullptr;
}

void crm_router::set_all_bles_for_this_be(crm_tr_tx_block* t, int32_t new_be_state, ncf_ndb_t* be) {
  for (crm_be_list_entry& e : t->bles)
    if (e.be_ndbptr == be && (e.be_state == crm_tkj_enq || e.be_state == crm_tkj_voted)) e.be_state = new_be_state;
}

bool crm_router::enq_already_voted(crm_tr_tx_block* t, uint32_t first_enq_nr) {
  const crm_be_list_entry* e = find_ble_for_enq(t, first_enq_nr, nullptr);
  return e && e->be_state == crm_tkj_voted && (e->kr_state == crm_krs_active || e->kr_state == crm_krs_pri_lone);
}

// A group of entries that start at the same message counts once: a lone
// backend's when it voted, a primary/secondary pair's when both voted.
uint32_t crm_router::ble_voted_enqs(crm_tr_tx_block* t) {
  uint32_t total = 0;
  for (crm_be_list_entry& e : t->bles) {
    if (total >= t->nr_tx_enqs) break;
    if (e.be_state != crm_tkj_voted || crm_kr_kind(e.kr_id) == crm_kind_tr_callout) continue;
    const bool paired = IsPaired(e.kr_state);
    const crm_be_list_entry* lead = find_ble_for_enq(t, e.first_enq_nr, nullptr);
    if (!lead) KNL_DIE("crmtr_ble_voted_enqs: no group leader");
    const bool dup_voted = lead != &e && lead->be_state == crm_tkj_voted &&
                           crm_kr_kind(lead->kr_id) != crm_kind_tr_callout && IsPaired(lead->kr_state) == paired &&
                           (!IsPaired(lead->kr_state) || lead->kr_state != e.kr_state);
    if (dup_voted == paired) {
      ERR_TRACE(kSbs, "crmtr_ble_voted_enqs?counting %d valid votes for BLE %s/%s", e.nr_enqs,
                crm_tkj_name(e.be_state), crm_krs_name(e.kr_state));
      total += e.nr_enqs;
    } else {
      ERR_TRACE(kSbs, "crmtr_ble_voted_enqs?ignoring invalid %d votes for BLE %s/%s", e.nr_enqs,
                crm_tkj_name(e.be_state), crm_krs_name(e.kr_state));
    }
  }
  return total;
}

// --- Messages the router builds ------------------------------------------------

void crm_router::fill_hdr(const crm_tr_tx_block* t, uint8_t code, std::vector<uint8_t>* msg, bool own_buffer) {
  if (own_buffer) {
    msg->assign(crm_fixed_len(crm_layout_of(code)), 0);
  }
  crm_msg_hdr_t* h = crm_hdr_of(*msg);
  h->code = code;
  h->txdx = t->tb_txdx;
  h->rsnsts = t->rsnsts;
  h->status = t->status;
  h->uncertain = static_cast<uint8_t>(t->uncertain);
}

void crm_router::send(crm_tr_tx_block* t, const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>& to) {
  if (to.size() == 1 && !to[0]) {
    ERR_TRACE(kSbs, "crm_send_pl_query?no participants for %s, TX %s", crm__GetCodeString(msg[0]).c_str(),
              TidText(t->tb_txdx).c_str());
    return;
  }
  if (!to.empty()) port_->send(t->fac_id, msg, to);
}

void crm_router::msg_to_fe(crm_tr_tx_block* t, uint8_t code) {
  std::vector<uint8_t> msg;
  fill_hdr(t, code, &msg, true);
  if ((code == crm_fe_commit_from_tr || code == crm_fe_abort_from_tr) && t->fe_ndbptr && t->fe_notified != 2)
    t->fe_notified = 1;
  send(t, msg, {t->fe_ndbptr});
}

void crm_router::msg_to_be(crm_tr_tx_block* t, const crm_be_list_entry& e, uint8_t code, std::vector<uint8_t>* data) {
  std::vector<uint8_t> own;
  std::vector<uint8_t>* msg = data ? data : &own;
  fill_hdr(t, code, msg, data == nullptr);
  send(t, *msg, {e.be_ndbptr});
}

void crm_router::msg_to_bes(crm_tr_tx_block* t, uint8_t code, std::vector<uint8_t>* data) {
  std::vector<ncf_ndb_t*> to;
  if (t->crp_in_prg && code == crm_be_vreq_from_tr) {
    for (ncf_ndb_t* n : port_->backends(t->fac_id)) AddOnce(&to, n);
  } else {
    for (const crm_be_list_entry& e : t->bles) {
      if (!e.be_ndbptr) continue;
      if (code == crm_be_vreq_from_tr && e.be_state != crm_tkj_enq) continue;
      if (code != crm_be_forget_from_tr && code != crm_be_vreq_from_tr && e.be_state != crm_tkj_enq &&
          e.be_state != crm_tkj_voted)
        continue;
      if (code == crm_be_commit_from_tr && IsPaired(e.kr_state) && pri_lone_also_present(t, e)) {
        ERR_TRACE(kSbs, "crmtr_msg_to_bes?suppressing commit to PRI_ACT/PRI_LONE");
        continue;
      }
      AddOnce(&to, e.be_ndbptr);
    }
  }
  if (to.empty()) return;
  std::vector<uint8_t> own;
  std::vector<uint8_t>* msg = data ? data : &own;
  fill_hdr(t, code, msg, data == nullptr);
  send(t, *msg, to);
}

// --- Routing -----------------------------------------------------------------------

void crm_router::enq_from_fe(ncf_fdb_t* fac, const crm_msg_view_t& m, const uint8_t* raw, size_t len,
                             ncf_ndb_t* from) {
  crm_tr_counters_t cn = counters(fac);
  crm_tr_tx_block* t = nullptr;
  if (m.enq.enq_nr == 1) {
    ++cn.tx_rq_starts;
    t = blocks_.create(fac, m.hdr.txdx, nullptr);
    t->fe_ndbptr = from;
    t->nodstfnds_ignored = 0;
    t->replay_reqd = 0;
    if (m.hdr.uncertain) t->uncertain = 1;
  } else if (!(t = blocks_.find(m.hdr.txdx.tx_id))) {
    ERR_TRACE(kSbs, "crmtr_enq_from_fe %s? no TRTB - TX %s must have been forgotten",
              crm__GetCodeString(m.hdr.code).c_str(), TidText(m.hdr.txdx).c_str());
    return;
  }
  if (m.hdr.invocation == crm_replay && !t->fe_ndbptr) {
    t->fe_ndbptr = from;
    t->forget_wait_secs = 0;
    if (t->state == crm_rts_commit) msg_to_fe(t, crm_fe_commit_from_tr);
    else if (t->state == crm_rts_abort) msg_to_fe(t, crm_fe_abort_from_tr);
    else if (m.hdr.uncertain) t->uncertain = 1;
  }
  if (t->state == crm_rts_commit || t->state == crm_rts_abort) {
    ERR_TRACE(kSbs, "crmtr_enq_from_fe %s?FE ENQ ignored for TX %s in state %s", crm__GetCodeString(m.hdr.code).c_str(),
              TidText(t->tb_txdx).c_str(), crm_rts_name(t->state));
    return;
  }
  ++cn.tx_rq_enqs;
  ncf_ndb_t *pri = nullptr, *shd = nullptr;
  uint32_t pri_krid = 0, shd_krid = 0;
  qbx_status_t sts = port_->gettxdst(fac, m.data, m.enq.buflen, m.fmt, &pri, &pri_krid, &shd, &shd_krid);
  const bool routing_error = sts == QBX_STS_NODSTFND || sts == QBX_STS_INVTXBUFLEN || sts == QBX_STS_MSGFMTTOOSHORT ||
                             sts == QBX_STS_INCONSTMSGFMT || sts == QBX_STS_BADKSDORDERING ||
                             sts == QBX_STS_UNRECOGMSGFMT || (sts == QBX_STS_KRTAKEOVR && shd);
  if (routing_error) {
    if (sts == QBX_STS_KRTAKEOVR || (sts == QBX_STS_NODSTFND && m.hdr.invocation == crm_replay && t->uncertain)) {
      if (sts == QBX_STS_NODSTFND) ERR_TRACE(kSbs, "crmtr_enq_from_fe?NODSTFND on replay - carry on regardless");
      t->crp_in_prg = 1;
      if (sts == QBX_STS_NODSTFND && enq_already_voted(t, m.enq.enq_nr))
        ERR_TRACE(kSbs, "crmtr_enq_from_fe?ignore NODSTFND on replay - already voted");
      else
        t->deferred_replay_reqd = 1;
      return;
    }
    ERR_TRACE(kSbs, "crmtr_enq_from_fe %s?gettxdst error for TX %s: %s", crm__GetCodeString(m.hdr.code).c_str(),
              TidText(t->tb_txdx).c_str(), err_qbx_message_text(sts));
    const uint32_t flags = m.hdr.rsnsts;
    if (sts == QBX_STS_NODSTFND && (flags & CRM_F_RETURN_TO_SENDER)) {
      std::vector<uint8_t> back(raw, raw + len);
      crm_hdr_of(back)->code = crm_fe_nodstfnd_from_tr;
      send(t, back, {t->fe_ndbptr});
    }
    if (sts == QBX_STS_NODSTFND && (flags & CRM_F_EXPENDABLE)) {
      ++t->nodstfnds_ignored;
    } else {
      abort_tx(t, sts, false);
    }
    return;
  }
  if (sts == QBX_STS_KRCATCHUP) shd = nullptr;
  if (t->replay_reqd || t->deferred_replay_reqd) return;
  int r = send_enq_to_be(pri_krid, pri, raw, len, t, 1, shd, sts);
  if (shd && blocks_.find(m.hdr.txdx.tx_id) == t && t->state != crm_rts_abort)
    r = send_enq_to_be(shd_krid, shd, raw, len, t, r, shd, sts);
  // Every message of a facility with a router call-out also goes to the
  // call-out server on this node.
  if (!port_->callout_wanted(fac, crm_kind_tr_callout) || blocks_.find(m.hdr.txdx.tx_id) != t ||
      t->state == crm_rts_abort)
    return;
  if (!port_->callout_server_present(fac, crm_kind_tr_callout)) {
    ERR_TRACE(kSbs, "crmtr_enq_from_fe %s?no TR callout server present for TX %s", crm__GetCodeString(m.hdr.code).c_str(),
              TidText(t->tb_txdx).c_str());
    abort_tx(t, QBX_STS_REQCALLUN, false);
    return;
  }
  send_enq_to_be(crm_kind_tr_callout << 24, port_->self(), raw, len, t, r, shd, sts);
}

int crm_router::send_enq_to_be(uint32_t kr_id, ncf_ndb_t* be, const uint8_t* raw, size_t len, crm_tr_tx_block* t,
                               int may_create_ble, ncf_ndb_t* shd, qbx_status_t rsc_sts) {
  crm_msg_view_t m;
  crm_read_msg(raw, len, &m, nullptr);  // checked by the dispatcher
  const uint32_t enq_nr = m.enq.enq_nr;
  crm_be_list_entry* e = find_ble_for_kr(t, kr_id, be);
  if (!e && m.hdr.invocation == crm_replay) e = find_dead_ble(t, enq_nr, kr_id);
  if (!e) {
    if (may_create_ble) {
      const bool takeover = rsc_sts == QBX_STS_KRTAKEOVR && enq_nr != 1;
      if (!takeover || m.hdr.invocation != crm_original) {
        crm_be_list_entry* n = create_ble(t, be, kr_id, enq_nr);
        n->kr_state = !shd || crm_kr_kind(kr_id) == crm_kind_tr_callout ? crm_krs_active
                      : be == shd                                          ? crm_krs_sec_act
                                                                           : crm_krs_pri_act;
        if (!takeover) e = n;
      }
    }
  } else {
    if (!e->be_ndbptr) {
      e->be_ndbptr = be;
      e->be_state = crm_tkj_enq;
      e->gone_from = nullptr;
      e->asked_at_scan = 0;
    }
    if (shd && e->kr_state == crm_krs_active) {
      ERR_TRACE(kSbs, "crmtr__send_enq_to_be?fixing erroneous krs_active BLE");
      e->kr_state = be == shd ? crm_krs_sec_act : crm_krs_pri_act;
    }
    may_create_ble = e->first_enq_nr == enq_nr ? 1 : 0;
    if (enq_nr < e->first_enq_nr) {
      abort_tx(t, QBX_STS_NODSTFND, false);
      return may_create_ble;
    }
    if (IsPaired(e->kr_state) && e->be_state == crm_tkj_voted && !shd) t->deferred_replay_reqd = 1;
  }
  if (!e) {
    request_replay(t);
    return may_create_ble;
  }
  std::vector<uint8_t> msg(raw, raw + len);
  crm_hdr_of(msg)->code = crm_be_enq_from_tr;
  crm_enq_msg_data_t d = m.enq;
  d.kr_id = kr_id;
  d.first_kr_enq = e->first_enq_nr;
  memcpy(msg.data() + CRM_HDR_LEN, &d, sizeof d);
  const uint32_t first_enq_nr = e->first_enq_nr;
  const uint32_t kr_state = e->kr_state;
  const uint32_t entry_kr_id = e->kr_id;  // a revived entry may hold the backend's alias
  send(t, msg, {be});
  if (m.hdr.invocation == crm_replay && kr_state == crm_krs_sec_act) {
    crm_be_list_entry* p = find_ble_in_kr_state(t, crm_krs_pri_act, first_enq_nr);
    if (!p) {
      ERR_TRACE(kSbs, "crmtr__send_enq_to_be?no PRI_ACT BLE found for replay sent to SEC_ACT");
    } else if (p->be_state == crm_tkj_voted) {
      crm_vote_msg_data_t v{};
      v.kr_id = entry_kr_id;
      v.first_kr_enq = first_enq_nr;
      v.commit_seq_nr = p->commit_seq_nr;
      std::vector<uint8_t> pv;
      fill_hdr(t, crm_be_pri_vote_from_tr, &pv, true);
      memcpy(pv.data() + CRM_HDR_LEN, &v, sizeof v);
      send(t, pv, {be});
    }
  }
  return may_create_ble;
}

void crm_router::enq_from_be(ncf_fdb_t*, const crm_msg_view_t& m, const uint8_t* raw, size_t len, ncf_ndb_t*) {
  crm_tr_tx_block* t = blocks_.find(m.hdr.txdx.tx_id);
  if (!t) {
    ERR_TRACE(kSbs, "crmtr_enq_from_be %s? no TRTB - TX %s has probably been aborted",
              crm__GetCodeString(m.hdr.code).c_str(), TidText(m.hdr.txdx).c_str());
    return;
  }
  std::vector<uint8_t> msg(raw, raw + len);
  crm_hdr_of(msg)->code = crm_fe_enq_from_tr;
  send(t, msg, {t->fe_ndbptr});
}

void crm_router::abort_tx(crm_tr_tx_block* t, int32_t status, bool fe_abo) {
  ++counters(t->fac_id).tx_rejects;
  if (t->state == crm_rts_commit) KNL_DIE("crmtr_abort_tx: a committed transaction is never aborted");
  t->state = crm_rts_abort;
  t->forget_wait_secs = 0;
  t->status = status;
  if (!fe_abo) msg_to_fe(t, crm_fe_abort_from_tr);
  msg_to_bes(t, crm_be_abort_from_tr, nullptr);
}

void crm_router::abort_from_fe(ncf_fdb_t*, const crm_msg_view_t& m, ncf_ndb_t*) {
  crm_tr_tx_block* t = blocks_.find(m.hdr.txdx.tx_id);
  const std::string tid = TidText(m.hdr.txdx);
  if (!t) {
    ERR_TRACE(kSbs, "crmtr_abort_from_fe?no TRTB - TX %s presumably forgotten", tid.c_str());
    return;
  }
  if (t->state == crm_rts_abort) {
    ERR_TRACE(kSbs, "crmtr_abort_from_fe?got abort for already aborted TX %s", tid.c_str());
    return;
  }
  const int32_t s = m.hdr.status;
  // A time-out or a reply mismatch is left to the backends whenever the
  // outcome may be on its way: a backend whose parts have all voted keeps
  // its vote, and one with a part that has not voted aborts it, which no
  // commit anywhere can have preceded. Remembered, it reaches parts that a
  // backend starts later too, so that a transaction that cannot finish its
  // vote (a part waiting for a server that a voted transaction holds) ends.
  const bool backends_decide = s == QBX_STS_REPLYDIFF || s == QBX_STS_TXTIMOUT;
  if (t->state == crm_rts_commit || (t->uncertain && s == QBX_STS_FELINLOS)) {
    ERR_TRACE(kSbs, "crmtr_abort_from_fe?abort came too late for TX %s", tid.c_str());
    return;
  }
  if (t->state == crm_rts_voting || (t->uncertain && backends_decide)) {
    ERR_TRACE(kSbs, "crmtr_abort_from_fe?abort attempt while voting, delegate to BE");
    const uint32_t rsnsts = t->timed_out_rsnsts;
    const int32_t status = t->timed_out;
    t->timed_out_rsnsts = m.hdr.rsnsts;
    t->timed_out = s;
    delegate_abort(t);
    if (!backends_decide) {
      t->timed_out_rsnsts = rsnsts;
      t->timed_out = status;
    }
    return;
  }
  t->rsnsts |= m.hdr.rsnsts;
  abort_tx(t, s, true);
}

void crm_router::delegate_abort(crm_tr_tx_block* t) {
  const uint32_t rsnsts = t->rsnsts;
  const int32_t status = t->status;
  t->rsnsts = t->timed_out_rsnsts;
  t->status = t->timed_out;
  msg_to_bes(t, crm_be_abort_from_tr, nullptr);
  t->rsnsts = rsnsts;
  t->status = status;
}

void crm_router::request_replay(crm_tr_tx_block* t) {
  if (t->state == crm_rts_commit || t->state == crm_rts_abort) {
    ERR_TRACE(kSbs, "crmtr_request_replay?replay request ignored for TX %s in state %s", TidText(t->tb_txdx).c_str(),
              crm_rts_name(t->state));
  } else if (!t->fe_ndbptr) {
    ERR_TRACE(kSbs, "crmtr_request_replay?replay request but no fe present");
  } else if (!t->replay_reqd) {
    msg_to_fe(t, crm_fe_rep_req_from_tr);
  }
  t->deferred_replay_reqd = 0;
  t->replay_reqd = 1;
}

void crm_router::rep_req_from_be(ncf_fdb_t*, const crm_msg_view_t& m, ncf_ndb_t*) {
  if (crm_tr_tx_block* t = blocks_.find(m.hdr.txdx.tx_id)) request_replay(t);
  else ERR_TRACE(kSbs, "crmtr_rep_req_from_be?no TRTB, TX %s must have been forgotten", TidText(m.hdr.txdx).c_str());
}

void crm_router::facility_gone(int32_t event, ncf_fdb_t* fac, ncf_ndb_t* node) {
  ++counters(fac).ncf_events_rcvd;
  // Another node no longer a router of the facility leaves this one's work.
  if (event == ncf_ev_tr_removed && node != port_->self()) return;
  blocks_.for_each([&](crm_tr_tx_block* t) {
    if (t->fac_id != fac) return;
    ERR_TRACE(kSbs, "crm_ncf_evt_tr_processing?facility gone, TX %s deleted in state %s", TidText(t->tb_txdx).c_str(),
              crm_rts_name(t->state));
    blocks_.erase(t);
  });
}

void crm_router::dlk_chk_from_be(ncf_fdb_t*, const crm_msg_view_t& m, const uint8_t* raw, size_t len, ncf_ndb_t*) {
  crm_tr_tx_block* t = blocks_.find(m.hdr.txdx.tx_id);
  if (!t) {
    ERR_TRACE(kSbs, "crmtr_dlk_chk_from_be?no TRTB for TX %s, ignore deadlock check", TidText(m.hdr.txdx).c_str());
    return;
  }
  std::vector<uint8_t> msg(raw, raw + len);
  msg_to_bes(t, crm_be_dlk_chk_from_tr, &msg);
}

// --- Vote and commit ---------------------------------------------------------------

void crm_router::vreq_from_fe(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from) {
  ++counters(fac).tx_rq_commits;
  crm_tr_tx_block* t = blocks_.find(m.hdr.txdx.tx_id);
  if (!t) {
    ERR_TRACE(kSbs, "crmtr_vreq_from_fe %s?no TRTB for TX %s - we need to start a vote",
              crm__GetCodeString(m.hdr.code).c_str(), TidText(m.hdr.txdx).c_str());
    request_vote(fac, m, from);
    return;
  }
  t->fe_ndbptr = from;
  const uint32_t reduced = m.nr_tx_enqs > t->nodstfnds_ignored ? m.nr_tx_enqs - t->nodstfnds_ignored : 0;
  t->nr_tx_enqs = reduced;
  const uint32_t sent_count = t->replay_reqd ? 0 : reduced;
  if (t->state == crm_rts_commit) {
    ERR_TRACE(kSbs, "crmtr_vreq_from_fe?TX was committed, inform FE");
    msg_to_fe(t, crm_fe_commit_from_tr);
    return;
  }
  if (t->state == crm_rts_abort) {
    ERR_TRACE(kSbs, "crmtr_vreq_from_fe?TX was aborted, inform FE");
    msg_to_fe(t, crm_fe_abort_from_tr);
    return;
  }
  t->state = crm_rts_voting;
  std::vector<uint8_t> vreq;
  fill_hdr(t, crm_be_vreq_from_tr, &vreq, true);
  crm_hdr_of(vreq)->invocation = m.hdr.invocation;
  memcpy(vreq.data() + CRM_HDR_LEN, &sent_count, 4);
  if (crm_be_list_entry* co = find_ble_for_kr(t, crm_kind_tr_callout << 24, port_->self());
      co && co->be_state == crm_tkj_enq) {
    msg_to_be(t, *co, crm_be_vreq_from_tr, &vreq);
  } else if (t->nodstfnds_ignored == 0 || t->nr_tx_enqs != 0) {
    msg_to_bes(t, crm_be_vreq_from_tr, &vreq);
  } else {
    ERR_TRACE(kSbs, "crmtr_vreq_from_fe?all TX ENQs NODSTFND-ignored");
    ++counters(fac).tx_accepts;  // a commit decision, as send_commit's
    t->state = crm_rts_commit;
    msg_to_fe(t, crm_fe_commit_from_tr);
  }
}

void crm_router::request_vote(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* fe) {
  bool created = false;
  crm_tr_tx_block* t = blocks_.create(fac, m.hdr.txdx, &created);
  if (!created) KNL_DIE("crmtr_request_vote: TRTB already exists");
  if (m.nr_tx_enqs) t->state = crm_rts_voting;
  else ERR_TRACE(kSbs, "crmtr_request_vote?nr_tx_enqs = 0 on vreq");
  t->nr_tx_enqs = m.nr_tx_enqs;
  if (m.hdr.uncertain) t->uncertain = 1;
  t->crp_in_prg = 1;
  t->fe_ndbptr = fe;
  if (!fe) t->replay_reqd = 1;
  std::vector<uint8_t> vreq = crm_build_vreq(m.hdr, m.nr_tx_enqs);
  msg_to_bes(t, crm_be_vreq_from_tr, &vreq);
}

void crm_router::vreq_from_be(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from) {
  crm_tr_tx_block* t = blocks_.find(m.hdr.txdx.tx_id);
  if (!t) {
    request_vote(fac, m, nullptr);
    return;
  }
  t->crp_in_prg = 1;
  if (m.nr_tx_enqs) {
    t->nr_tx_enqs = m.nr_tx_enqs;
    if (t->state == crm_rts_enqing) t->state = crm_rts_voting;
  } else {
    ERR_TRACE(kSbs, "crmtr_vreq_from_be?TX ENQ cnt 0 on BE VREQ");
  }
  ERR_TRACE(kSbs, "crmtr_vreq_from_be?trtb for TX %s already exists in state %s, send VREQ",
            TidText(t->tb_txdx).c_str(), crm_rts_name(t->state));
  std::vector<uint8_t> vreq = crm_build_vreq(m.hdr, m.nr_tx_enqs);
  fill_hdr(t, crm_be_vreq_from_tr, &vreq, false);
  send(t, vreq, {from});
}

crm_be_list_entry* crm_router::set_up_ble(crm_tr_tx_block* t, crm_msg_view_t& v, ncf_ndb_t* from) {
  crm_vote_msg_data_t& d = v.vote;
  crm_be_list_entry* e = find_ble_for_enq(t, d.first_kr_enq, from);
  if (!e) {
    crm_be_list_entry* dead = find_dead_ble(t, d.first_kr_enq, d.kr_id);
    if (!dead || (d.state == crm_tkj_enq && dead->be_state != crm_tkj_enq)) {
      e = create_ble(t, from, d.kr_id, d.first_kr_enq);
    } else {
      e = dead;
      e->be_ndbptr = from;
      e->gone_from = nullptr;
      e->asked_at_scan = 0;
    }
  }
  // The backend has not got every message of the key range: the frontend
  // is to replay them, found or made the entry.
  if (d.state == crm_tkj_enq && d.nr_kr_enqs == 0 && t->state != crm_rts_abort) {
    ERR_TRACE(kSbs, "crmtr_vote_from_be?TKJ_ENQ incomplete vote received from node %s, request replay for TX %s",
              port_->node_name(from).c_str(), TidText(t->tb_txdx).c_str());
    t->deferred_replay_reqd = 1;
  }
  const int32_t old_be_state = e->be_state;
  const uint32_t old_kr_state = e->kr_state;
  if (d.state != crm_tkj_enq || e->be_state == crm_tkj_enq) {
    e->be_state = d.state;
    e->nr_enqs = d.nr_kr_enqs;
    e->commit_seq_nr = d.commit_seq_nr;
    e->kr_state = d.kr_state;
  } else {
    ERR_TRACE(kSbs, "crmtr_vote_from_be?rcvd vote %s from node %s when BLE in state %s ignoring vote",
              crm_tkj_name(d.state), port_->node_name(from).c_str(), crm_tkj_name(e->be_state));
  }
  if (crm_kr_kind(d.kr_id) == crm_kind_tr_callout && t->state != crm_rts_abort && old_be_state == crm_tkj_enq &&
      d.state != crm_tkj_enq) {
    std::vector<uint8_t> vreq = crm_build_vreq(v.hdr, t->nr_tx_enqs);
    msg_to_bes(t, crm_be_vreq_from_tr, &vreq);
  } else if (IsPaired(e->kr_state) && e->kr_state != old_kr_state &&
             (t->state == crm_rts_enqing || t->state == crm_rts_voting)) {
    ERR_TRACE(kSbs, "crmtr_vote_from_be?received vote from BE but ... requesting replay");
    t->deferred_replay_reqd = 1;
  }
  return e;
}

void crm_router::vote_from_be(ncf_fdb_t*, const crm_msg_view_t& m, ncf_ndb_t* from) {
  crm_tr_tx_block* t = blocks_.find(m.hdr.txdx.tx_id);
  if (!t) {
    ERR_TRACE(kSbs, "crmtr_vote_from_be?no TRTB - TX presumably forgotten");
    return;
  }
  crm_msg_view_t v = m;
  if (v.vote.state == crm_tkj_abort && (v.hdr.status == QBX_STS_TXTIMOUT || v.hdr.status == QBX_STS_REPLYDIFF))
    v.hdr.status = QBX_STS_SRVABOTX;
  set_up_ble(t, v, from);
  switch (t->state) {
    case crm_rts_enqing:
    case crm_rts_voting:
      process_vote(t, v, from);
      break;
    case crm_rts_commit:
      msg_to_bes(t, crm_be_commit_from_tr, nullptr);
      if (v.vote.state != crm_tkj_commit && v.vote.state != crm_tkj_done && v.vote.state != crm_tkj_pri_done &&
          v.vote.state != crm_tkj_sec_done)
        t->forget_wait_secs = 0;
      break;
    case crm_rts_abort:
      if (t->status == QBX_STS_COMSTAUNO &&
          (v.vote.state == crm_tkj_commit || v.vote.state == crm_tkj_done || v.vote.state == crm_tkj_pri_done ||
           v.vote.state == crm_tkj_sec_done)) {
        // Given up as of unknown outcome, which this router never decided:
        // a backend that decided alone (its one-write commit) holds it, and
        // the router takes it, so that every router shows what the backend
        // did.
        ERR_TRACE(kSbs, "crmtr_vote_from_be?TX %s of unknown outcome committed by node's backend",
                  TidText(t->tb_txdx).c_str());
        t->status = 0;
        send_commit(t);
        break;
      }
      msg_to_bes(t, crm_be_abort_from_tr, nullptr);
      break;
    default:
      KNL_DIE(err_qbx_message_text(QBX_STS_NFW));
  }
  // A one-backend transaction of this node's own frontend is forgotten at once.
  if (blocks_.find(m.hdr.txdx.tx_id) == t && v.vote.state == crm_tkj_commit && t->fe_ndbptr == port_->self() &&
      t->state == crm_rts_commit && t->nr_tx_enqs == 1 && t->bles.size() == 1) {
    msg_to_bes(t, crm_be_forget_from_tr, nullptr);
    blocks_.erase(t);
  }
}

void crm_router::process_vote(crm_tr_tx_block* t, crm_msg_view_t& v, ncf_ndb_t* from) {
  t->rsnsts |= v.hdr.rsnsts;
  crm_vote_msg_data_t& d = v.vote;
  switch (d.state) {
    case crm_tkj_enq:
      if (d.kr_state == crm_krs_sec_act) {
        crm_be_list_entry* p = find_ble_in_kr_state(t, crm_krs_pri_act, d.first_kr_enq);
        if (p && p->be_state == crm_tkj_voted) {
          d.commit_seq_nr = p->commit_seq_nr;
          send_vote_to_secondary(t, v);
        } else if (!p) {
          ERR_TRACE(kSbs, "crmtr_vote_from_be?rcvd SEC/ENQ vote, but no primary present: request replay");
          t->deferred_replay_reqd = 1;
        }
      } else {
        ERR_TRACE(kSbs, "crmtr_vote_from_be?rcvd ENQ vote from node %s postpone vote count", port_->node_name(from).c_str());
      }
      break;
    case crm_tkj_voted:
      if (d.kr_state == crm_krs_pri_act) send_vote_to_secondary(t, v);
      if (t->nr_tx_enqs == 0) {
        ERR_TRACE(kSbs, "crmtr_vote_from_be?rcvd VOTED response from node %s when nr_tx_enqs = 0", port_->node_name(from).c_str());
        break;
      }
      t->nr_votes_rcvd += d.nr_kr_enqs;
      if (t->nr_votes_rcvd >= t->nr_tx_enqs) {
        t->nr_votes_rcvd = ble_voted_enqs(t);
        if (t->nr_votes_rcvd >= t->nr_tx_enqs) send_commit(t);
      }
      break;
    case crm_tkj_abort:
      set_all_bles_for_this_be(t, crm_tkj_abort, from);
      abort_tx(t, v.hdr.status, false);
      break;
    case crm_tkj_commit:
    case crm_tkj_done:
    case crm_tkj_pri_done:
    case crm_tkj_sec_done:
      set_all_bles_for_this_be(t, d.state, from);
      send_commit(t);
      break;
    default:
      ERR_TRACE(kSbs, "crmtr_vote_from_be?vote state %d ignored for TX %s", d.state, TidText(t->tb_txdx).c_str());
      break;
  }
}

void crm_router::send_vote_to_secondary(crm_tr_tx_block* t, crm_msg_view_t& v) {
  crm_be_list_entry* s = find_ble_in_kr_state(t, crm_krs_sec_act, v.vote.first_kr_enq);
  if (!s) {
    ERR_TRACE(kSbs, "crmtr_vote_from_be?votefrombe requesting replay for tx %s", TidText(t->tb_txdx).c_str());
    t->deferred_replay_reqd = 1;
    return;
  }
  crm_vote_msg_data_t d = v.vote;
  d.kr_id = s->kr_id;
  ERR_TRACE(kSbs, "crmtr_vote_from_be?sending vote CSN %u to secondary for TX %s", d.commit_seq_nr,
            TidText(t->tb_txdx).c_str());
  std::vector<uint8_t> msg = crm_build_vote(v.hdr, d);
  crm_hdr_of(msg)->code = crm_be_pri_vote_from_tr;
  send(t, msg, {s->be_ndbptr});
}

void crm_router::send_commit(crm_tr_tx_block* t) {
  ++counters(t->fac_id).tx_accepts;
  // Committed before the sends: a backend on this node that reports its
  // commit inside the send finds the decision taken.
  t->state = crm_rts_commit;
  t->forget_wait_secs = 0;
  msg_to_fe(t, crm_fe_commit_from_tr);
  msg_to_bes(t, crm_be_commit_from_tr, nullptr);
}
