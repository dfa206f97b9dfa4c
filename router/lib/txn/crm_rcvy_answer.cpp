// The answering side of backend recovery: recovery blocks of the journals
// open here, answers to recovery queries from them, and the throttle that
// holds answers back one second in four.
#include <algorithm>
#include <cstring>

#include "router/lib/kernel/err.h"
#include "router/lib/txn/crm_rcvy.h"

namespace {

constexpr int kSbs = env_sbs_crm;
// A shadow query that examined more votes than this takes any key range.
constexpr uint32_t kShadowAnyAfter = 50;

bool Same(const knl_net_full_id_t& a, const knl_net_full_id_t& b) {
  static const knl_net_full_id_t kZero{};
  const bool za = memcmp(&a, &kZero, sizeof a) == 0, zb = memcmp(&b, &kZero, sizeof b) == 0;
  if (za || zb) return za && zb;
  return knl_net_compare_ids(&a, &b) == 0;
}
bool Earlier(const tim_timblk_t& a, const tim_timblk_t& b) { return a.l2 != b.l2 ? a.l2 < b.l2 : a.l1 < b.l1; }

// The first message number an entry gives its key-range transaction: a
// router call-out's numbers are not the key range's, so it has none.
uint32_t FirstEnqOf(uint32_t kr_id, uint32_t first) { return crm_kr_kind(kr_id) == crm_kind_tr_callout ? 0 : first; }

// A recovery block takes what the entry's latest vote says of it.
void TakeVote(crm_tr_block* t, const crm_vote_msg_data_t& v) {
  t->kr_id = v.kr_id;
  t->first_enq_nr = FirstEnqOf(v.kr_id, v.first_kr_enq);
  t->nr_enqs = v.nr_kr_enqs;
  t->commit_seq_nr = v.commit_seq_nr;
  t->nr_tx_enqs = v.nr_tx_enqs;
  t->kr_state = v.kr_state;
}

// The state an entry's records give it: its done records count once its
// vote or commit is there.
int32_t GetJnlTxState(const crm_jnl_tx& tx) {
  return tx.state == crm_tkj_abort    ? crm_tkj_abort
         : tx.pri_done && tx.sec_done ? crm_tkj_done
         : tx.sec_done                ? crm_tkj_sec_done
         : tx.pri_done                ? crm_tkj_pri_done
                                      : tx.state;
}

}  // namespace

// --- Journals and recovery blocks ---------------------------------------------------------

crm_fr_block* crm_rec_answerer::find_frb(const knl_net_full_id_t& node, ncf_fdb_t* fac) {
  for (auto& f : frbs_)
    if (f->fac_id == fac && Same(f->node_id, node)) return f.get();
  return nullptr;
}

crm_fr_block* crm_rec_answerer::begin_jnl(const knl_net_full_id_t& node, ncf_fdb_t* fac, crm_be_jnl_port_t* jnl) {
  if (find_frb(node, fac)) close_jnl(node, fac);
  frbs_.push_back(std::make_unique<crm_fr_block>());
  crm_fr_block* f = frbs_.back().get();
  f->node_id = node;
  f->fac_id = fac;
  f->jnl = jnl;
  return f;
}

crm_tr_block* crm_rec_answerer::take_tx(crm_fr_block* f, crm_jnl_tx tx) {
  // (The own journal may hold live work of this engine already.)
  if (is_own(f) && be && be->live_entry(tx.txdx.tx_id, tx.entry)) return nullptr;
  if (tx.state == crm_tkj_enq) {
    // Never voted: its router replays it.
    ERR_TRACE(kSbs, "crmbe_find_tx_to_recover_now?incomplete key-range transaction TX %s deleted",
              crm_tid_text(tx.txdx.tx_id).c_str());
    f->jnl->remove(&tx.entry);
    request_flush(f, tx.txdx.tx_id, 0, 0);
    return nullptr;
  }
  if (tx.forget) {
    // Done by a shadow primary alone and forgotten there: kept for its
    // secondary, nothing to recover.
    ERR_TRACE(kSbs, "crmbe_find_tx_to_recover_now?TX %s forgotten by its primary, skipped",
              crm_tid_text(tx.txdx.tx_id).c_str());
    return nullptr;
  }
  crm_tr_block t;
  t.seq = f->next_seq++;
  t.state = GetJnlTxState(tx);
  if (tx.voted) {
    TakeVote(&t, tx.vote);
  } else if (!tx.msgs.empty()) {
    t.kr_id = tx.msgs.front().enq.kr_id;
    t.first_enq_nr = FirstEnqOf(t.kr_id, tx.msgs.front().enq.first_kr_enq);
    t.nr_enqs = static_cast<uint32_t>(tx.msgs.size());
  }
  t.tx = std::move(tx);
  t.tx.msgs.clear();  // read from the journal when a query asks for them
  t.frb_ptr = f;
  f->trbs.push_back(std::move(t));
  crm_tr_block* b = &f->trbs.back();
  // A transaction whose outcome is known here takes it (when it joins its
  // transaction); otherwise a vote of a primary with its secondary present
  // is written again as the primary's alone.
  const crm_be_tx_block* known = be ? be->blocks().find(b->tx.txdx.tx_id) : nullptr;
  if (known && (known->state == crm_bts_abort || known->state == crm_bts_commit)) return b;
  if (b->state == crm_tkj_voted && b->kr_state == crm_krs_pri_act) {
    // The secondary has to catch up with what the primary holds alone.
    b->kr_state = crm_krs_pri_lone;
    b->state = crm_tkj_enq;
    set_trb_state(f, b, crm_tkj_voted);
  }
  return b;
}

crm_fr_block* crm_rec_answerer::open_jnl(const knl_net_full_id_t& node, ncf_fdb_t* fac, crm_be_jnl_port_t* jnl,
                                         std::vector<crm_jnl_tx> txs) {
  crm_fr_block* f = begin_jnl(node, fac, jnl);
  std::vector<crm_tr_block*> found;
  for (crm_jnl_tx& tx : txs)
    if (crm_tr_block* t = take_tx(f, std::move(tx))) found.push_back(t);
  // The unfinished parts join their transactions here, which ask the
  // routers for the outcome.
  if (be)
    for (crm_tr_block* t : found) be->adopt_trb(fac, t);
  ERR_TRACE(kSbs, "crmbe_find_tx_to_recover_now?journal search completed. %zu recoverable transactions found",
            f->trbs.size());
  return f;
}

bool crm_rec_answerer::scan_step(crm_fr_block* f) {
  jnl_je_id_t entry{};
  uint16_t nr = 0;
  std::vector<uint8_t> rec;
  uint32_t cls = 0;
  crm_tx_dx_t dx{};
  std::string fac;
  // A record of another facility, or one that does not read, is passed over.
  do {
    if (!f->jnl->read_next(&f->read_ctxt, crm_jnl_enq | crm_jnl_vote | crm_jnl_abort, &entry, &nr, &rec))
      return false;
  } while (!crm_jnl_read_hdr(rec.data(), rec.size(), &cls, &dx, &fac) || (fac_name && fac != fac_name(f->fac_id)));
  // An entry is looked at from its first message, its votes and its abort.
  if (cls == crm_jnl_enq && nr != 1) return true;
  crm_jnl_tx tx;
  if (!f->jnl->read_entry(entry, &tx)) {
    ERR_TRACE(kSbs, "crmbe_find_tx_to_recover_now?entry of TX %s does not read, left", crm_tid_text(dx.tx_id).c_str());
    return true;
  }
  tx.entry = entry;
  if (tx.state != crm_tkj_enq) {
    if (cls == crm_jnl_enq || find_trb(f, tx.txdx, tx.entry)) return true;
    if (cls == crm_jnl_vote) {
      // Only its latest vote makes the block.
      crm_vote_msg_data_t v{};
      if (rec.size() != CRM_JNL_HDR_LEN + sizeof v) return true;
      memcpy(&v, rec.data() + CRM_JNL_HDR_LEN, sizeof v);
      if (v.commit_seq_nr != tx.vote.commit_seq_nr) return true;
    }
  }
  crm_tr_block* t = take_tx(f, std::move(tx));
  if (t && be) be->adopt_trb(f->fac_id, t);
  return true;
}

void crm_rec_answerer::close_jnl(const knl_net_full_id_t& node, ncf_fdb_t* fac) {
  for (auto it = frbs_.begin(); it != frbs_.end(); ++it)
    if ((*it)->fac_id == fac && Same((*it)->node_id, node)) {
      // A block whose state record waits for its flush first has its
      // transaction follow that state, as at any deletion of a block.
      for (crm_tr_block& t : (*it)->trbs) complete_flush(&t);
      // The blocks leave their transactions; the journal keeps their records.
      std::unique_ptr<crm_fr_block> f = std::move(*it);
      frbs_.erase(it);
      std::vector<crm_qbx_tid_t> touched;
      for (crm_tr_block& t : f->trbs)
        if (t.betb_ptr && be) {
          touched.push_back(t.tx.txdx.tx_id);
          be->unlink_trb(&t);
        }
      f.reset();
      for (const crm_qbx_tid_t& tid : touched) be->tidy_tx(tid);
      return;
    }
}

crm_tr_block* crm_rec_answerer::create_trb(crm_fr_block* f, const crm_jnl_tx& tx, int32_t state, uint32_t kr_id,
                                           uint32_t first_enq_nr, uint32_t nr_enqs, uint32_t commit_seq_nr,
                                           uint32_t kr_state, uint32_t nr_tx_enqs) {
  if (find_trb(f, tx.txdx, tx.entry)) return nullptr;
  crm_tr_block t;
  t.frb_ptr = f;
  t.seq = f->next_seq++;
  t.state = state;
  t.kr_id = kr_id;
  t.first_enq_nr = first_enq_nr;
  t.nr_enqs = nr_enqs;
  t.commit_seq_nr = commit_seq_nr;
  t.kr_state = kr_state;
  t.nr_tx_enqs = nr_tx_enqs;
  t.tx = tx;
  f->trbs.push_back(std::move(t));
  return &f->trbs.back();
}

void crm_rec_answerer::delete_trb(crm_tr_block* t, bool delete_entry) {
  crm_fr_block* f = t->frb_ptr;
  complete_flush(t);
  if (delete_entry && !jnl_je_id_is_zero(&t->tx.entry)) {
    f->jnl->remove(&t->tx.entry);
    request_flush(f, t->tx.txdx.tx_id, t->kr_id, t->first_enq_nr);
  }
  f->trbs.remove_if([t](const crm_tr_block& b) { return &b == t; });
}

bool crm_rec_answerer::is_own(const crm_fr_block* f) const { return own_set && Same(f->node_id, own_id); }

crm_tr_block* crm_rec_answerer::find_trb(crm_fr_block* f, const crm_tx_dx_t& txdx, const jnl_je_id_t& entry) {
  return find_in(f->trbs, txdx, entry);
}

crm_tr_block* crm_rec_answerer::find_in(std::list<crm_tr_block>& list, const crm_tx_dx_t& txdx,
                                        const jnl_je_id_t& entry) {
  for (crm_tr_block& t : list)
    if (t.tx.txdx.tx_id == txdx.tx_id && jnl_same_je_id(&t.tx.entry, &entry)) return &t;
  return nullptr;
}

qbx_status_t crm_rec_answerer::write_record(crm_fr_block* f, crm_tr_block* t, uint32_t cls) {
  std::vector<uint8_t> data;
  if (cls == crm_jnl_vote) {
    crm_vote_msg_data_t v;
    memset(&v, 0, sizeof v);
    v.kr_id = t->kr_id;
    v.first_kr_enq = t->first_enq_nr;
    v.nr_kr_enqs = t->nr_enqs;
    v.state = static_cast<int8_t>(t->state);
    v.commit_seq_nr = t->commit_seq_nr;
    v.nr_tx_enqs = t->nr_tx_enqs;
    v.kr_state = static_cast<uint8_t>(t->kr_state);
    data.resize(sizeof v);
    memcpy(data.data(), &v, sizeof v);
  }
  const qbx_status_t sts = f->jnl->write(&t->tx.entry, t->tx.txdx, f->fac_id, cls, data);
  if (QBX_STATUS_FAILED(sts)) {
    ERR_TRACE(kSbs, "crmbe_set_trb_state?record class %u of TX %s not written, sts %d", cls,
              crm_tid_text(t->tx.txdx.tx_id).c_str(), sts);
    return sts;
  }
  request_flush(f, t->tx.txdx.tx_id, t->kr_id, t->first_enq_nr);
  follow_flush(f, t);
  return QBX_STS_OK;
}

void crm_rec_answerer::request_flush(crm_fr_block* f, const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) {
  if (be) {
    be->count_flush_request();
    // A flush of another node's journal leaves the own journal's deferred
    // requests waiting.
    if (is_own(f)) be->deferred_flushes_covered();
  }
  f->jnl->start_flush(tid, kr_id, first_enq);
}

void crm_rec_answerer::follow_flush(crm_fr_block* f, crm_tr_block* t) {
  t->flush_pending = true;
  const uint64_t id = t->follow_id = next_follow_id_++;
  // The block may be gone by then (its journal closed): it is looked for.
  f->jnl->flush_then([this, id] {
    for (const auto& frb : frbs_)
      for (crm_tr_block& b : frb->trbs)
        if (b.follow_id == id && b.flush_pending) {
          trb_flush_done(&b);
          return;
        }
  });
}

void crm_rec_answerer::complete_flush(crm_tr_block* t) {
  if (t->flush_pending) trb_flush_done(t);
}

void crm_rec_answerer::trb_flush_done(crm_tr_block* t) {
  t->flush_pending = false;
  t->follow_id = 0;
  if (be && t->betb_ptr) be->trb_flush_done(t);
}

qbx_status_t crm_rec_answerer::set_trb_state(crm_fr_block* f, crm_tr_block* t, int32_t state) {
  const int32_t cur = t->state;
  auto from = [cur](std::initializer_list<int32_t> l) { return std::find(l.begin(), l.end(), cur) != l.end(); };
  // Writes the record of the new state; without it the block stays as it was.
  auto move = [&](uint32_t cls) {
    t->state = state;
    const qbx_status_t sts = write_record(f, t, cls);
    if (QBX_STATUS_FAILED(sts)) t->state = cur;
    return sts;
  };
  bool done = false;
  switch (state) {
    case crm_tkj_voted:
      if (!from({crm_tkj_enq, crm_tkj_voted})) break;
      return move(crm_jnl_vote);
    case crm_tkj_commit:
      if (!from({crm_tkj_voted})) break;
      return move(crm_jnl_commit);
    case crm_tkj_abort: {
      if (!from({crm_tkj_enq, crm_tkj_voted})) break;
      const qbx_status_t sts = move(crm_jnl_abort);
      // Its messages go, unless a server may hold it prepared and is yet to
      // hear of it through its first message.
      if (!QBX_STATUS_FAILED(sts) && !crm_trb_owed_to_server(*t)) {
        f->jnl->remove_classes(t->tx.entry, crm_jnl_enq);
        request_flush(f, t->tx.txdx.tx_id, t->kr_id, t->first_enq_nr);
      }
      return sts;
    }
    case crm_tkj_done:
      done = from({crm_tkj_voted, crm_tkj_commit, crm_tkj_abort, crm_tkj_pri_done, crm_tkj_sec_done});
      break;
    case crm_tkj_pri_done:
    case crm_tkj_sec_done: {
      const int32_t other = state == crm_tkj_pri_done ? crm_tkj_sec_done : crm_tkj_pri_done;
      if (cur == other) {
        done = true;
        break;
      }
      if (!from({crm_tkj_voted, crm_tkj_commit})) break;
      return move(state == crm_tkj_pri_done ? crm_jnl_pri_done : crm_jnl_sec_done);
    }
    default:
      break;
  }
  if (done) {
    // Finished: its messages leave the journal; the rest of the entry goes
    // with the block, at the transaction's forget.
    t->state = crm_tkj_done;
    f->jnl->remove_classes(t->tx.entry, crm_jnl_enq);
    request_flush(f, t->tx.txdx.tx_id, t->kr_id, t->first_enq_nr);
    t->tx.msgs.clear();
    return QBX_STS_OK;
  }
  ERR_TRACE(kSbs, "crmbe_set_trb_state?TX %s %s -> %s not allowed, ignored", crm_tid_text(t->tx.txdx.tx_id).c_str(),
            crm_tkj_name(cur), crm_tkj_name(state));
  return QBX_STS_OK;
}

void crm_rec_answerer::release_pri_done(ncf_fdb_t* fac, uint32_t kr_id) {
  crm_fr_block* f = own_frb(fac);
  if (!f) return;
  std::vector<crm_qbx_tid_t> touched;
  std::vector<jnl_je_id_t> gone;
  // Recovery blocks done here: finished, their records leave the journal
  // and the blocks go, as at a write of DONE.
  std::vector<crm_tr_block*> done;
  for (crm_tr_block& t : f->trbs)
    if (t.state == crm_tkj_pri_done && t.kr_id == kr_id) done.push_back(&t);
  for (crm_tr_block* t : done) {
    ERR_TRACE(kSbs, "crmbe_release_pri_done?TX %s no longer kept for a secondary",
              crm_tid_text(t->tx.txdx.tx_id).c_str());
    gone.push_back(t->tx.entry);
    set_trb_state(f, t, crm_tkj_done);
    complete_flush(t);
    if (t->betb_ptr && be) {
      touched.push_back(t->tx.txdx.tx_id);
      be->unlink_trb(t);
    }
    delete_trb(t, true);
  }
  // Entries whose blocks are gone, or held by key-range transactions here.
  if (f->live) {
    for (crm_jnl_tx& tx : f->live()) {
      if (!tx.voted || !tx.pri_done || tx.sec_done || tx.state == crm_tkj_abort || tx.vote.kr_id != kr_id) continue;
      if (std::any_of(gone.begin(), gone.end(), [&](const jnl_je_id_t& e) { return jnl_same_je_id(&e, &tx.entry); }) ||
          find_trb(f, tx.txdx, tx.entry))
        continue;
      ERR_TRACE(kSbs, "crmbe_release_pri_done?TX %s no longer kept for a secondary",
                crm_tid_text(tx.txdx.tx_id).c_str());
      if (shadow_done && shadow_done(tx.txdx.tx_id, tx.entry)) continue;
      f->jnl->remove(&tx.entry);
      request_flush(f, tx.txdx.tx_id, kr_id, 0);
    }
  }
  if (be)
    for (const crm_qbx_tid_t& tid : touched) be->tidy_tx(tid);
}

// --- Answers ----------------------------------------------------------------------------------

void crm_rec_answerer::fill_from_trb(crm_rec_rsp_msg_t* r, const crm_tr_block& t) {
  r->first_kr_enq = t.first_enq_nr;
  r->nr_kr_enqs = t.nr_enqs;
  // A block that joined its transaction here answers for the transaction:
  // its message count, and whether no router will say forget for it.
  r->nr_tx_enqs = t.betb_ptr ? t.betb_ptr->nr_tx_enqs : t.nr_tx_enqs;
  r->commit_seq_nr = t.commit_seq_nr;
  r->forget = (t.betb_ptr ? t.betb_ptr->forget_in_prg != 0 : t.forget) ? 1 : 0;
  r->qry.kr_state = t.kr_state;
  r->qry.state = t.state;
  r->qry.rsnsts = t.rsnsts;
}

bool crm_rec_answerer::next_msg(crm_fr_block* f, const crm_jnl_tx& tx, crm_rec_rsp_msg_t* r,
                                const crm_jnl_msg** msg) {
  const uint32_t nr = r->qry.record_nr + 1u;
  std::vector<uint8_t> rec;
  uint32_t cls = 0;
  crm_tx_dx_t dx{};
  std::string fac;
  const bool read = nr <= 0xFFFF && f->jnl->read_record(tx.entry, static_cast<uint16_t>(nr), &rec, nullptr) &&
                    crm_jnl_read_hdr(rec.data(), rec.size(), &cls, &dx, &fac) && cls == crm_jnl_enq &&
                    dx.tx_id == tx.txdx.tx_id &&
                    crm_jnl_parse_enq(rec.data() + CRM_JNL_HDR_LEN, rec.size() - CRM_JNL_HDR_LEN, &msg_);
  if (!read) {
    ERR_TRACE(kSbs, "crmbe_read_next_msg?TX %s has no message %u", crm_tid_text(tx.txdx.tx_id).c_str(), nr);
    r->qry.state = crm_tkj_abort;
    r->qry.status = QBX_STS_COMSTAUNO;
    return false;
  }
  r->qry.record_nr = static_cast<uint16_t>(nr);
  *msg = &msg_;
  return true;
}

void crm_rec_answerer::local_read(crm_fr_block* f, crm_rec_rsp_msg_t* r, const crm_jnl_msg** msg) {
  crm_tr_block* t = find_trb(f, r->qry.txdx, r->qry.jnl_entry);
  if (!t) {
    ERR_TRACE(kSbs, "crmbe_rec_read?no recovery block for TX %s", crm_tid_text(r->qry.txdx.tx_id).c_str());
    r->qry.state = crm_tkj_abort;
    r->qry.status = QBX_STS_COMSTAUNO;
    return;
  }
  fill_from_trb(r, *t);
  if (t->state != crm_tkj_abort && t->state != crm_tkj_done) {
    next_msg(f, t->tx, r, msg);
  } else if (crm_trb_owed_to_server(*t) && r->qry.record_nr == 0) {
    // Its first message, for the server that is to hear of the abort
    // (without it the abort stands as it is).
    const int32_t status = r->qry.status;
    if (!next_msg(f, t->tx, r, msg)) r->qry.status = status;
  }
}

void crm_rec_answerer::local_next(crm_fr_block* f, crm_rec_rsp_msg_t* r, const crm_jnl_msg** msg) {
  const uint32_t want = crm_kr_kind(r->qry.kr_id);
  for (crm_tr_block& t : f->trbs) {
    if (t.seq <= r->qry.next_ctxt) continue;
    const uint32_t kind = crm_kr_kind(t.kr_id);
    if (kind != want && !(want == crm_kind_partition && kind == crm_kind_be_partition) && t.state != crm_tkj_abort)
      continue;
    r->qry.next_ctxt = t.seq;
    r->qry.txdx = t.tx.txdx;
    r->qry.jnl_entry = t.tx.entry;
    r->qry.record_nr = 0;
    local_read(f, r, msg);
    return;
  }
  r->qry.next_ctxt = 0;
}

void crm_rec_answerer::local_write(crm_fr_block* f, crm_rec_rsp_msg_t* r) {
  crm_tr_block* t = find_trb(f, r->qry.txdx, r->qry.jnl_entry);
  if (!t) {
    ERR_TRACE(kSbs, "crmbe_rec_write?no recovery block for TX %s", crm_tid_text(r->qry.txdx.tx_id).c_str());
    r->qry.state = crm_tkj_abort;
    r->qry.status = QBX_STS_COMSTAUNO;
    return;
  }
  r->first_kr_enq = t->first_enq_nr;
  // (An abort takes only the DONE of a recovering side whose server heard of it.)
  if (t->state != crm_tkj_abort || r->qry.state == crm_tkj_done) {
    t->rsnsts |= r->qry.rsnsts;
    // A vote is written with the key-range state the recovering side has.
    if (r->qry.state == crm_tkj_voted) t->kr_state = r->qry.kr_state;
    const qbx_status_t sts = set_trb_state(f, t, r->qry.state);
    if (QBX_STATUS_FAILED(sts)) {
      // Not written (journal full): the state asked for comes back failed.
      r->qry.status = sts;
      r->qry.rsnsts = t->rsnsts;
      return;
    }
  }
  r->qry.state = t->state;
  r->qry.rsnsts = t->rsnsts;
  // Its transaction is tidied once the answer is out: what of it is done
  // with goes.
  if (t->betb_ptr && be) {
    tidy_after_ = t->tx.txdx.tx_id;
    tidy_pending_ = true;
  }
  // Finished here: the block goes, and its entry with it. It does not wait
  // for the transaction's forget: a router that forgot the transaction while
  // this part was recovered sends none, and the block would stay for ever.
  if (t->state == crm_tkj_done) {
    if (t->betb_ptr && be) be->unlink_trb(t);
    delete_trb(t, true);
  }
}

void crm_rec_answerer::shadow_next(crm_fr_block* f, crm_rec_rsp_msg_t* r, const std::vector<uint32_t>& bad,
                                   const crm_jnl_msg** msg) {
  tim_timblk_t start{};
  if (r->qry.rvy_krid && !(live_kr && live_kr(r->qry.rvy_krid, &start))) {
    ERR_TRACE(kSbs, "crmbe_shadow_next?key range %08X has gone away", r->qry.rvy_krid);
    r->qry.rvy_krid = 0;
  }
  // The vote records of the facility from the query's cursor on: each
  // query reads on from where the last answer left the journal.
  uint32_t ctxt = r->qry.next_ctxt, examined = 0;
  jnl_je_id_t entry{};
  uint16_t nr = 0;
  std::vector<uint8_t> rec;
  while (f->jnl->read_next(&ctxt, crm_jnl_vote, &entry, &nr, &rec)) {
    uint32_t cls = 0;
    crm_tx_dx_t dx{};
    std::string fac;
    crm_vote_msg_data_t v{};
    if (!crm_jnl_read_hdr(rec.data(), rec.size(), &cls, &dx, &fac) || cls != crm_jnl_vote ||
        (fac_name && fac != fac_name(f->fac_id)) || rec.size() != CRM_JNL_HDR_LEN + sizeof v)
      continue;
    memcpy(&v, rec.data() + CRM_JNL_HDR_LEN, sizeof v);
    ++examined;
    if (v.kr_state != crm_krs_pri_lone) continue;
    bool accepted;
    if (r->qry.rvy_krid) {
      accepted = v.kr_id == r->qry.rvy_krid;
    } else {
      tim_timblk_t kr_start{};
      const bool live = live_kr && live_kr(v.kr_id, &kr_start);
      accepted = !live || !(Earlier(kr_start, dx.tx_start_time) &&
                            std::find(bad.begin(), bad.end(), v.kr_id) != bad.end());
    }
    if (!accepted && examined <= kShadowAnyAfter) continue;
    crm_jnl_tx tx;
    if (!f->jnl->read_entry(entry, &tx)) continue;
    tx.entry = entry;
    crm_tr_block t;
    t.state = GetJnlTxState(tx);
    t.forget = tx.forget;
    if (tx.voted) TakeVote(&t, tx.vote);
    fill_from_trb(r, t);
    if (t.kr_state != crm_krs_pri_lone || t.state == crm_tkj_abort || t.state == crm_tkj_done ||
        t.state == crm_tkj_sec_done)
      continue;
    r->qry.next_ctxt = ctxt;
    r->qry.txdx = tx.txdx;
    r->qry.jnl_entry = tx.entry;
    r->qry.rvy_krid = v.kr_id;
    r->qry.record_nr = 0;
    next_msg(f, tx, r, msg);
    return;
  }
  r->qry.next_ctxt = 0;
}

void crm_rec_answerer::shadow_read(crm_fr_block* f, crm_rec_rsp_msg_t* r, const crm_jnl_msg** msg) {
  // Straight from the entry: no recovery block stands for it.
  crm_jnl_tx tx;
  tx.txdx = r->qry.txdx;
  tx.entry = r->qry.jnl_entry;
  next_msg(f, tx, r, msg);
}

bool crm_rec_answerer::query(const qrm_rsp_id_t& id, ncf_fdb_t* fac, const crm_rec_qry_msg_t& q,
                             const std::vector<uint32_t>& bad) {
  crm_fr_block* f = find_frb(q.rsp_be, fac);
  if (!f) return false;
  wrote_ = false;
  crm_rec_rsp_msg_t r{};
  r.qry = q;
  r.qry.nr_bad_rvy_krids = 0;
  const crm_jnl_msg* msg = nullptr;
  const bool shadow = q.kr_state == crm_krs_shd_rec;
  switch (q.code) {
    case crm_rqm_get_next_tx:
      if (shadow) shadow_next(f, &r, bad, &msg);
      else local_next(f, &r, &msg);
      break;
    case crm_rqm_read_jnl:
      if (shadow) shadow_read(f, &r, &msg);
      else local_read(f, &r, &msg);
      break;
    case crm_rqm_write_jnl:
      // Answered once what the journal holds of it is on disk (a commit
      // written here by the transaction's outcome included).
      wrote_ = true;
      if (!shadow) {
        local_write(f, &r);
      } else if (q.state == crm_tkj_sec_done || q.state == crm_tkj_done) {
        if (find_trb(f, q.txdx, q.jnl_entry)) {
          local_write(f, &r);
        } else if (f->live) {
          // The own journal: a key-range transaction that still holds the
          // entry lets it go when done; otherwise it goes now.
          if (!(shadow_done && shadow_done(q.txdx.tx_id, q.jnl_entry))) {
            jnl_je_id_t entry = q.jnl_entry;
            f->jnl->remove(&entry);
            request_flush(f, q.txdx.tx_id, q.kr_id, 0);
          }
          r.qry.state = crm_tkj_done;
        } else {
          jnl_je_id_t entry = q.jnl_entry;
          f->jnl->remove(&entry);
          request_flush(f, q.txdx.tx_id, q.kr_id, 0);
          r.qry.state = crm_tkj_done;
        }
      }
      break;
    default:
      ERR_TRACE(kSbs, "crm_jam_query_dispatch?unknown recovery query code %u", q.code);
      r.qry.state = crm_tkj_abort;
      r.qry.status = QBX_STS_COMSTAUNO;
      break;
  }
  std::vector<uint8_t> rsp = msg ? crm_build_rec_rsp(r, msg->data.data(), static_cast<uint32_t>(msg->data.size()),
                                                    msg->fmt.c_str())
                                : crm_build_rec_rsp(r, nullptr, 0, nullptr);
  if (wrote_) {
    // The recovering side tells its server of a commit only once it is on
    // disk here.
    wrote_ = false;
    if (be) be->count_flush_request();
    f->jnl->flush_then([this, id, rsp = std::move(rsp)]() mutable { send_rec_response(id, std::move(rsp)); });
  } else {
    send_rec_response(id, std::move(rsp));
  }
  if (tidy_pending_) {
    tidy_pending_ = false;
    be->tidy_tx(tidy_after_);
  }
  return true;
}

// --- The throttle ------------------------------------------------------------------------------

void crm_rec_answerer::send_rec_response(const qrm_rsp_id_t& id, std::vector<uint8_t> rsp) {
  if (!timer_running_) tick();
  if (!defer_responses_) {
    send_(id, rsp);
    return;
  }
  deferred_.push_back({id, std::move(rsp)});
}

void crm_rec_answerer::tick() {
  std::list<Deferred> due;
  due.swap(deferred_);
  for (const Deferred& d : due) send_(d.id, d.rsp);
  const uint32_t before = nr_timeouts_++;
  defer_responses_ = before % 4 == 3;
  timer_running_ = true;
  if (timer_) timer_();
}
