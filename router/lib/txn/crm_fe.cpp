// The frontend role of a transaction: the requester's start, messages,
// accept and reject; each message sent to the facility's current router and
// kept for a replay to another router; the servers' replies, returned
// messages and the outcome back to the requester; the requester's time-out
// and its going away.
#include <cstddef>
#include <cstring>

#include "router/lib/api/api_msg.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/utl.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/txn/crm.h"

namespace {

constexpr int kSbs = env_sbs_crm;
// Message types to applications.
constexpr int32_t kMtReply = 3, kMtAccepted = 7, kMtRejected = 8, kMtRettosend = 13;
// A transaction older than this whose outcome may be decided does not resend
// its messages to a new router, only its vote request.
constexpr int32_t kUncertainReplaySecs = 480;

}  // namespace

// --- Requests ---------------------------------------------------------------------

bool crm_read_fe_request(uint32_t evtcod, const void* body, size_t len, crm_fe_request* out) {
  *out = crm_fe_request{};
  out->evtcod = evtcod;
  const auto* b = static_cast<const uint8_t*>(body);
  size_t fixed = 20;
  switch (evtcod) {
    case crm_api_close_client: case crm_api_get_tid: fixed = 20; break;
    case crm_api_accept_client: case crm_api_reject_client: fixed = sizeof(api_msg_accept_t); break;
    case crm_api_start: fixed = sizeof(api_msg_start_t); break;
    case crm_api_send_first: case crm_api_send_started: case crm_api_send_next: fixed = sizeof(api_msg_send_t); break;
    default: return false;
  }
  if (!b || len < fixed) return false;
  out->pid = crm_get_u32(b);
  out->ipchdl = crm_get_u32(b + 4);
  out->channel = crm_get_u32(b + 8);
  out->seq_nr = crm_get_u32(b + 12);
  out->fac_id = crm_get_u32(b + 16);
  if (fixed == 20) return len == 20 || evtcod == crm_api_close_client;
  static_assert(sizeof out->tid.bytes == sizeof(qbx_tid_t), "a transaction id");
  memcpy(out->tid.bytes, b + offsetof(api_msg_send_t, tid), sizeof out->tid.bytes);
  out->flags = crm_get_u32(b + offsetof(api_msg_send_t, flags));
  if (evtcod == crm_api_accept_client || evtcod == crm_api_reject_client) {
    out->reason = crm_get_u32(b + offsetof(api_msg_accept_t, reason));
  } else if (evtcod == crm_api_start) {
    out->timoutms = crm_get_u32(b + offsetof(api_msg_start_t, timoutms));
    memcpy(out->fe_user, b + offsetof(api_msg_start_t, fe_username), sizeof out->fe_user);
    out->usrhdl = crm_get_u32(b + offsetof(api_msg_start_t, usrhdl));
  } else {
    memcpy(out->fe_user, b + offsetof(api_msg_send_t, fe_username), sizeof out->fe_user);
    out->usrhdl = crm_get_u32(b + offsetof(api_msg_send_t, usrhdl));
    const auto* rest = reinterpret_cast<const char*>(b + fixed);
    const void* nul = memchr(rest, 0, len - fixed);
    if (!nul) return false;  // the format must be terminated inside the request
    const size_t fmt_len = static_cast<size_t>(static_cast<const char*>(nul) - rest);
    out->fmt.assign(rest, fmt_len);
    out->data.assign(b + fixed + fmt_len + 1, b + len);
  }
  return true;
}

crm_app_hdr_t crm_app_hdr(uint32_t channel, uint32_t fac_id, int32_t msgtype, uint32_t usrhdl, const crm_qbx_tid_t& tid,
                          uint32_t len) {
  crm_app_hdr_t h{};
  const uint32_t words[] = {channel, fac_id, static_cast<uint32_t>(msgtype), usrhdl, len};
  memcpy(h.data(), words, sizeof words);
  memcpy(h.data() + 20, tid.bytes, 28);
  return h;
}

std::vector<uint8_t> crm_app_msg(uint32_t channel, uint32_t fac_id, int32_t msgtype, uint32_t usrhdl,
                                 const crm_qbx_tid_t& tid, const void* data, uint32_t len) {
  const crm_app_hdr_t h = crm_app_hdr(channel, fac_id, msgtype, usrhdl, tid, len);
  std::vector<uint8_t> m(h.size() + len);
  memcpy(m.data(), h.data(), h.size());
  if (len) memcpy(m.data() + h.size(), data, len);
  return m;
}

crm_fe_counters_t crm_frontend::counters(ncf_fdb_t* f) {
  return {f->fdb_cn_crmfe_tx_rq_enqs,  f->fdb_cn_crmfe_tx_rq_commits, f->fdb_cn_crmfe_tx_rq_aborts,
          f->fdb_cn_crmfe_tx_accepts,  f->fdb_cn_crmfe_tx_rejects,    f->fdb_cn_crmfe_tx_replays,
          f->fdb_cn_crm_ncf_events_rcvd};
}

// --- Blocks -------------------------------------------------------------------------

crm_fe_tx_block* crm_frontend::create(ncf_fdb_t* fac, const crm_fe_request& rq, const char* user, uint32_t usrhdl) {
  crm_tx_dx_t dx{};
  dx.tx_id = rq.tid;
  dx.tx_start_time = port_->now();
  memcpy(dx.fe_user, user, sizeof dx.fe_user);
  bool created = false;
  crm_fe_tx_block* f = blocks_.create(fac, dx, &created);
  if (!created) {
    // An id already in use (by this or another requester) starts nothing.
    ERR_TRACE(kSbs, "crmfe_create_fetb?TX %s already exists, request of IPCHDL %u ignored", crm_tid_text(rq.tid).c_str(),
              rq.ipchdl);
    return nullptr;
  }
  f->ch_id = rq.channel;
  f->ipchdl = rq.ipchdl;
  f->rq_tx_seq_nr = rq.seq_nr;
  f->usrhdl = usrhdl;
  return f;
}

crm_fe_tx_block* crm_frontend::find_for_rq(uint32_t ipchdl, uint32_t seq_nr) {
  crm_fe_tx_block* found = nullptr;
  blocks_.for_each([&](crm_fe_tx_block* f) {
    if (!found && f->ipchdl == ipchdl && f->rq_tx_seq_nr == seq_nr) found = f;
  });
  return found;
}

// The block of the request's transaction id, when it belongs to the
// requester that sends the request.
crm_fe_tx_block* crm_frontend::find_own(const crm_fe_request& rq) {
  crm_fe_tx_block* f = blocks_.find(rq.tid);
  if (f && (f->ipchdl != rq.ipchdl || f->ch_id != rq.channel)) {
    ERR_TRACE(kSbs, "crmfe?TX %s is not a transaction of IPCHDL %u, CH %u", crm_tid_text(rq.tid).c_str(), rq.ipchdl,
              rq.channel & 0xFFFFu);
    return nullptr;
  }
  return f;
}

void crm_frontend::delete_fetb(crm_fe_tx_block* f) {
  if (f->state == crm_fts_voting) port_->voting(-1);
  if (f->tx_to_id) port_->cancel_timer(f->tx_to_id);
  blocks_.erase(f);
}

// --- Messages --------------------------------------------------------------------------

crm_msg_hdr_t crm_frontend::hdr(const crm_fe_tx_block* f, uint8_t code, int32_t status) const {
  crm_msg_hdr_t h{};
  h.code = code;
  h.invocation = f->replayed ? crm_replay : crm_original;
  h.txdx = f->tb_txdx;
  h.rsnsts = f->rsnsts;
  h.status = status;
  h.uncertain = static_cast<uint8_t>(f->uncertain);
  return h;
}

void crm_frontend::send(crm_fe_tx_block* f, const std::vector<uint8_t>& msg) {
  if (!f->tr_ndbptr) {
    ERR_TRACE(kSbs, "crm_send_pl_query?no participants for %s, TX %s", crm__GetCodeString(msg[0]).c_str(),
              crm_tid_text(f->tb_txdx.tx_id).c_str());
    return;
  }
  port_->send(f->fac_id, msg, {f->tr_ndbptr});
}

void crm_frontend::msg_to_tr(crm_fe_tx_block* f, uint8_t code, int32_t status) {
  const crm_msg_hdr_t h = hdr(f, code, status);
  send(f, code == crm_tr_vreq_from_fe ? crm_build_vreq(h, f->enqs_from_rq) : crm_build_hdr_msg(h));
}

void crm_frontend::msg_to_requester(crm_fe_tx_block* f, int32_t msgtype, int32_t status, const void* data,
                                    uint32_t len) {
  if (msgtype != kMtReply && msgtype != kMtRettosend && msgtype != kMtAccepted && msgtype != kMtRejected)
    KNL_DIE("crmfe_msg_to_requester: invalid crm_fe_tx_block.code");
  uint32_t words[2] = {static_cast<uint32_t>(status), f->rsnsts};
  if (msgtype == kMtAccepted || msgtype == kMtRejected) {
    data = words;
    len = sizeof words;
  }
  if (!f->ipchdl) {
    const qbx_status_t report = msgtype == kMtAccepted ? QBX_STS_COMDEAREQ
                                : msgtype == kMtRejected ? QBX_STS_ABODEAREQ
                                                         : QBX_STS_ENQDEAREQ;
    port_->report_tx_error(report, f->tb_txdx);
    return;
  }
  // The header names the facility the requester named.
  const uint32_t fac_ref = f->fac_id ? f->fac_id->fdb_id : 0;
  port_->to_app_pieces(f->fac_id, f->ipchdl, f->ch_id,
                       crm_app_hdr(f->ch_id, fac_ref, msgtype, f->usrhdl, f->tb_txdx.tx_id, len), data, len);
}

void crm_frontend::abort_tx(crm_fe_tx_block* f, int32_t status, bool rq_knows, bool tr_knows) {
  if (!rq_knows) msg_to_requester(f, kMtRejected, status, nullptr, 0);
  if (!tr_knows) msg_to_tr(f, crm_tr_abort_from_fe, status == QBX_STS_NOCURROU ? QBX_STS_FELINLOS : status);
  delete_fetb(f);
}

// --- Requests of the requester ------------------------------------------------------

void crm_frontend::start(const crm_fe_request& rq) {
  ncf_fdb_t* fac = port_->facility(rq.fac_id);
  if (!fac) return;
  crm_fe_tx_block* f = create(fac, rq, rq.fe_user, rq.usrhdl);
  if (!f) return;
  if (rq.timoutms == 0xFFFFFFFFu) return;
  f->timoutms = rq.timoutms;
  f->tx_to_id = port_->set_timer(rq.timoutms / 1000, rq.tid);
}

void crm_frontend::send_from_client(const crm_fe_request& rq) {
  crm_fe_tx_block* f = nullptr;
  if (rq.evtcod == crm_api_send_first) {
    if (ncf_fdb_t* fac = port_->facility(rq.fac_id)) f = create(fac, rq, rq.fe_user, rq.usrhdl);
  } else if (rq.evtcod == crm_api_send_started) {
    f = find_for_rq(rq.ipchdl, rq.seq_nr);
    if (f && !(f->tb_txdx.tx_id == rq.tid)) f = nullptr;
  } else {
    f = find_own(rq);
  }
  if (!f) {
    ERR_TRACE(kSbs, "tmfe_enq_from_rq?no FETB - TX must have been aborted, ipchdl=%d, ch=%d", rq.ipchdl,
              rq.channel & 0xFFFFu);
    return;
  }
  if (rq.evtcod != crm_api_send_next && !port_->current_router(f->fac_id, &f->tr_ndbptr)) {
    ERR_TRACE(kSbs, "tmfe_enq_from_rq?no current TR, TX aborted, IPCHDL %d, CH %d", rq.ipchdl, rq.channel & 0xFFFFu);
    abort_tx(f, QBX_STS_NOCURROU, false, false);
    return;
  }
  if (f->state != crm_fts_sending_enqs) {
    ERR_TRACE(kSbs, "tmfe_enq_from_rq?message after the accept dropped for TX %s", crm_tid_text(f->tb_txdx.tx_id).c_str());
    return;
  }
  ++counters(f->fac_id).tx_rq_enqs;
  const uint32_t enq_nr = ++f->enqs_from_rq;
  crm_msg_hdr_t h = hdr(f, crm_tr_enq_from_fe, QBX_STS_OK);
  h.rsnsts = rq.flags;
  crm_replay_q_entry e;
  e.msg = crm_build_enq(h, crm_enq_msg_data_t{0, 0, enq_nr, static_cast<uint32_t>(rq.data.size())}, rq.data.data(),
                        rq.fmt.c_str());
  f->replay_q.push_back(std::move(e));
  if (f->enqs_from_rq == f->enqs_to_tr + 1) {
    ++f->enqs_to_tr;
    send(f, f->replay_q.back().msg);
  } else {
    ERR_TRACE(kSbs, "tmfe_enq_from_rq?ENQ from RQ during replay, wait for it to finish");
  }
}

void crm_frontend::accept_from_client(const crm_fe_request& rq) {
  crm_fe_tx_block* f = find_for_rq(rq.ipchdl, rq.seq_nr);
  if (!f || f->state != crm_fts_sending_enqs) {
    ERR_TRACE(kSbs, "crmfe_commit_from_rq?no FETB - TX must have been aborted, ipchdl=%d, ch=%d", rq.ipchdl,
              rq.channel & 0xFFFFu);
    return;
  }
  ++counters(f->fac_id).tx_rq_commits;
  port_->voting(1);
  f->state = crm_fts_voting;
  if (f->enqs_from_rq == 0) {
    ++counters(f->fac_id).tx_accepts;
    msg_to_requester(f, kMtAccepted, QBX_STS_SYNCHCOMM, nullptr, 0);
    delete_fetb(f);
  } else if (f->enqs_from_rq == f->enqs_to_tr) {
    msg_to_tr(f, crm_tr_vreq_from_fe, QBX_STS_OK);
  }
}

void crm_frontend::reject_from_client(const crm_fe_request& rq) {
  crm_fe_tx_block* f = find_for_rq(rq.ipchdl, rq.seq_nr);
  if (!f) {
    ERR_TRACE(kSbs, "crmfe_abort_from_rq?no FETB - TX must have been aborted, ipchdl=%d, ch=%d", rq.ipchdl,
              rq.channel & 0xFFFFu);
    return;
  }
  ++counters(f->fac_id).tx_rq_aborts;
  f->rsnsts |= rq.reason;
  abort_tx(f, QBX_STS_REQABOTX, false, false);
}

void crm_frontend::tx_timeout(const crm_qbx_tid_t& tid) {
  crm_fe_tx_block* f = blocks_.find(tid);
  if (!f) return;
  f->tx_to_id = 0;
  if (f->state == crm_fts_sending_enqs) abort_tx(f, QBX_STS_TXTIMOUT, false, false);
  else msg_to_tr(f, crm_tr_abort_from_fe, QBX_STS_TXTIMOUT);
}

void crm_frontend::requester_shutdown(uint32_t ipchdl, uint32_t channel) {
  ERR_TRACE(kSbs, "crm_rsrundown?channel shutdown for requestor. IPCHDL %d, CH %d", ipchdl, channel & 0xFFFFu);
  blocks_.for_each([&](crm_fe_tx_block* f) {
    if (f->ipchdl != ipchdl || (channel != 0 && f->ch_id != channel)) return;
    f->ipchdl = 0;
    f->ch_id = 0;
    if (f->state == crm_fts_voting) {
      ERR_TRACE(kSbs, "crm_rsrundown?TX COMMIT sent - wait for 2PC result");
      port_->report_tx_error(QBX_STS_REQDIEDVOT, f->tb_txdx);
    } else {
      ERR_TRACE(kSbs, "crm_rsrundown?tx had not sent COMMIT - kill it");
      port_->report_tx_error(QBX_STS_REQDIED, f->tb_txdx);
      abort_tx(f, QBX_STS_REQABOTX, true, false);
    }
  });
}

void crm_frontend::replay_tx(crm_fe_tx_block* f) {
  f->replayed = 1;
  ++counters(f->fac_id).tx_replays;
  ERR_TRACE(kSbs, "crmfe_replay_tx? replaying tx %s", crm_tid_text(f->tb_txdx.tx_id).c_str());
  f->enqs_to_tr = 0;
  bool discarded = false;
  for (crm_replay_q_entry& e : f->replay_q) {
    if (f->enqs_to_tr >= f->enqs_from_rq) break;
    if (e.msg.empty()) {
      ERR_TRACE(kSbs, "crmfe_replay_tx?replay queue deleted, cannot replay TX %s", crm_tid_text(f->tb_txdx.tx_id).c_str());
      discarded = true;
      break;
    }
    ++f->enqs_to_tr;
    crm_msg_hdr_t* h = crm_hdr_of(e.msg);
    h->code = crm_tr_enq_from_fe;
    h->uncertain = static_cast<uint8_t>(f->uncertain);
    h->invocation = crm_replay;
    send(f, e.msg);
  }
  if (discarded && !f->uncertain) abort_tx(f, QBX_STS_ROUTERUNAVAILTMO, false, false);
  else if (f->state == crm_fts_voting) msg_to_tr(f, crm_tr_vreq_from_fe, QBX_STS_OK);
}

void crm_frontend::ncf_event(int32_t event, ncf_fdb_t* fac, ncf_ndb_t* node) {
  ++counters(fac).ncf_events_rcvd;
  if (event == 32 && node != port_->self()) return;
  blocks_.for_each([&](crm_fe_tx_block* f) {
    if (f->fac_id != fac) return;
    if (event == 15) {
      if (f->uncertain && port_->secs_since(f->tb_txdx.tx_start_time) > kUncertainReplaySecs)
        crm_delete_replay_q_messages(&f->replay_q);
      f->tr_ndbptr = node;
      replay_tx(f);
    } else if (event == 3 || event == 32 || (event == 14 && f->state == crm_fts_sending_enqs)) {
      abort_tx(f, QBX_STS_NOCURROU, false, false);
    } else if (event == 13 || event == 14) {
      f->tr_ndbptr = nullptr;
      if (f->state == crm_fts_voting) f->uncertain = 1;
    }
  });
  // The counters are the facility entry's, which goes after event 3.
}

// --- Messages of the router --------------------------------------------------------

void crm_frontend::enq_from_tr(const crm_msg_view_t& m) {
  crm_fe_tx_block* f = blocks_.find(m.hdr.txdx.tx_id);
  if (!f) {
    ERR_TRACE(kSbs, "crmfe_enq_from_tr %s?no FETB - TX %s must have been aborted",
              crm__GetCodeString(m.hdr.code).c_str(), crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  if (m.enq.first_kr_enq != 0) {
    // Replies of one message are delivered once each, in order.
    if (m.enq.first_kr_enq > f->replay_q.size()) return;
    crm_replay_q_entry& e = f->replay_q[m.enq.first_kr_enq - 1];
    if (m.enq.enq_nr != e.last_reply_nr + 1) {
      ERR_TRACE(kSbs, "crmfe_enq_from_tr?ignoring reply %d last reply was %d for TX %s", m.enq.enq_nr,
                e.last_reply_nr, crm_tid_text(f->tb_txdx.tx_id).c_str());
      return;
    }
    ++e.last_reply_nr;
  }
  ++f->replys_rcvd;
  msg_to_requester(f, kMtReply, QBX_STS_OK, m.data, m.enq.buflen);
}

void crm_frontend::nodstfnd_from_tr(const crm_msg_view_t& m) {
  const std::string code = crm__GetCodeString(m.hdr.code);
  crm_fe_tx_block* f = blocks_.find(m.hdr.txdx.tx_id);
  if (!f) {
    ERR_TRACE(kSbs, "crmfe_nodstfnd_from_tr %s?no FETB - TX %s must have been aborted", code.c_str(),
              crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  if (m.enq.enq_nr == 0 || m.enq.enq_nr > f->replay_q.size()) {
    // A faulty router's message naming no message of this transaction.
    ERR_TRACE(kSbs, "crmfe_nodstfnd_from_tr %s?no ENQ %d of TX %s", code.c_str(), m.enq.enq_nr,
              crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  crm_replay_q_entry& e = f->replay_q[m.enq.enq_nr - 1];
  if (e.nodstfnd_evented) {
    ERR_TRACE(kSbs, "crmfe_nodstfnd_from_tr %s?ignoring dup NODSTFND message for ENQ %d of TX %s", code.c_str(),
              m.enq.enq_nr, crm_tid_text(f->tb_txdx.tx_id).c_str());
    return;
  }
  e.nodstfnd_evented = true;
  msg_to_requester(f, kMtRettosend, QBX_STS_OK, m.data, m.enq.buflen);
}

void crm_frontend::commit_from_tr(const crm_msg_view_t& m) {
  crm_fe_tx_block* f = blocks_.find(m.hdr.txdx.tx_id);
  if (!f) {
    ERR_TRACE(kSbs, "crmfe_commit_from_tr %s?no FETB - TX %s must have been committed",
              crm__GetCodeString(m.hdr.code).c_str(), crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  if (f->state != crm_fts_voting) {
    // A commit before the requester accepted cannot be from a sound router.
    ERR_TRACE(kSbs, "crmfe_commit_from_tr?commit before the accept dropped for TX %s",
              crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  ++counters(f->fac_id).tx_accepts;
  f->rsnsts = m.hdr.rsnsts;
  msg_to_requester(f, kMtAccepted, QBX_STS_OK, nullptr, 0);
  delete_fetb(f);
}

void crm_frontend::abort_from_tr(const crm_msg_view_t& m) {
  crm_fe_tx_block* f = blocks_.find(m.hdr.txdx.tx_id);
  if (!f) {
    ERR_TRACE(kSbs, "crmfe_abort_from_tr %s?no FETB - TX %s must have been aborted",
              crm__GetCodeString(m.hdr.code).c_str(), crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  ++counters(f->fac_id).tx_rejects;
  const auto keep = static_cast<uint32_t>(QBX_STS_REPLYDIFF), timeout = static_cast<uint32_t>(QBX_STS_TXTIMOUT);
  if (m.hdr.rsnsts == static_cast<uint32_t>(QBX_STS_SRVABOTX) && (f->rsnsts == keep || f->rsnsts == timeout)) {
    // The requester learns why its own side ended the transaction.
  } else {
    f->rsnsts |= m.hdr.rsnsts;
  }
  abort_tx(f, m.hdr.status, false, true);
}

void crm_frontend::rep_req_from_tr(const crm_msg_view_t& m) {
  crm_fe_tx_block* f = blocks_.find(m.hdr.txdx.tx_id);
  if (!f) {
    ERR_TRACE(kSbs, "crmfe_rep_req_from_tr %s?no FETB - TX %s must have been aborted",
              crm__GetCodeString(m.hdr.code).c_str(), crm_tid_text(m.hdr.txdx.tx_id).c_str());
    return;
  }
  if (m.hdr.uncertain) f->uncertain = 1;
  replay_tx(f);
}
