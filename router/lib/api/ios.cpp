// The older event-flag interface and the engine behind it: channel,
// transaction and request blocks, the received messages of each older
// channel, and their completion from the polling thread's wake-up.
#include "router/lib/api/ios.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "router/lib/api/api.h"
#include "router/lib/api/api_chan.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"


namespace {

constexpr int kSbs = env_sbs_ios;

enum : int32_t {
  kMtMsg1 = 0, kMtMsgn = 1, kMtMsg1Uncertain = 2, kMtReply = 3, kMtPrepare = 4, kMtQbxEvent = 5,
  kMtUserEvent = 6, kMtAccepted = 7, kMtRejected = 8, kMtOpened = 9, kMtClosed = 10, kMtRequestInfo = 11,
  kMtRettosend = 13
};

enum ChState { kChIdle = 0, kChInTx = 1, kChDeclaring = 3, kChRouterLost = 4, kChClosePending = 5 };
enum TxState { kTxActive = 0, kTxCommitInProg = 1, kTxAbortInProg = 3, kTxRejected = 5 };
enum ReqType { kReqDcl = 1, kReqCommit = 3, kReqDeq = 6 };

constexpr uint32_t kMaxBuf = 64000;
constexpr uint8_t kEvtUser = 252, kEvtQbx = 253, kEvtEnd = 255;
constexpr uint32_t kDclShutdown = 0x1, kDclRequester = 0x2, kEnqBroadcast = 0x1;

// --- Counters ----------------------------------------------------------------

// The engine's private counters; the counts go to the process's counter
// block as well.
struct IosCounters {
  char ios_tag[16] = "QBX IOS cntrs";
  uint32_t ios_cn_cr_ccb = 0, ios_cn_dl_ccb = 0, ios_cn_cr_trcb = 0, ios_cn_dl_trcb = 0, ios_cn_cr_txcb = 0,
           ios_cn_dl_txcb = 0, ios_cn_call_wakeup = 0, ios_cn_recv_msg = 0, ios_cn_cr_msg = 0, ios_cn_prc_msg = 0,
           ios_cn_dl_msg = 0, ios_cn_call_sync = 0, ios_cn_call_sync_done = 0, ios_cn_call_pm = 0,
           ios_cn_call_pm_done = 0, ios_cn_messages = 0, ios_cn_messages_max = 0;
};

IosCounters& PrivateCounters() {
  static IosCounters counters;
  return counters;
}

#define IOS_COUNT(name)                                                        \
  do {                                                                         \
    ++PrivateCounters().name;                                                  \
    if (own_process_counters_ptr) ++own_process_counters_ptr->name;            \
  } while (0)

// Counts the making and deleting of a block; a copy of a block (taken to
// complete it after its lock is let go) counts neither.
enum BlockKind { kCcbBlock, kTrcbBlock, kTxcbBlock, kMsgBlock };
template <BlockKind K>
struct BlockTally {
  static void Made() {
    if constexpr (K == kCcbBlock) IOS_COUNT(ios_cn_cr_ccb);
    if constexpr (K == kTrcbBlock) IOS_COUNT(ios_cn_cr_trcb);
    if constexpr (K == kTxcbBlock) IOS_COUNT(ios_cn_cr_txcb);
    if constexpr (K == kMsgBlock) {
      IOS_COUNT(ios_cn_cr_msg);
      IosCounters& c = PrivateCounters();
      if (++c.ios_cn_messages > c.ios_cn_messages_max) c.ios_cn_messages_max = c.ios_cn_messages;
    }
  }
  static void Deleted() {
    if constexpr (K == kCcbBlock) IOS_COUNT(ios_cn_dl_ccb);
    if constexpr (K == kTrcbBlock) IOS_COUNT(ios_cn_dl_trcb);
    if constexpr (K == kTxcbBlock) IOS_COUNT(ios_cn_dl_txcb);
    if constexpr (K == kMsgBlock) {
      IOS_COUNT(ios_cn_dl_msg);
      --PrivateCounters().ios_cn_messages;
    }
  }
  BlockTally() { Made(); }
  BlockTally(const BlockTally&) : copy(true) {}
  BlockTally& operator=(const BlockTally&) { return *this; }
  ~BlockTally() {
    if (!copy) Deleted();
  }
  bool copy = false;
};

struct Txcb {
  BlockTally<kTxcbBlock> tally;
  int tx_state = kTxActive;
  qbx_tid_t tid{};
  int32_t status = 0;
  uint32_t reason = 0;
};

struct Trcb {
  BlockTally<kTrcbBlock> tally;
  uint8_t* efn = nullptr;
  int srtp = 0;
  uint32_t astprm = 0;
  ios_ast_t astadr = nullptr;
  void* bufadr = nullptr;
  uint32_t buflen = 0;
  ios_txsb_t* txsb = nullptr;
  Txcb* txcb = nullptr;
};

struct Msg {
  BlockTally<kMsgBlock> tally;
  std::vector<uint8_t> data;
  api_msgsb_t sb{};
  bool in_prog = false;
};

struct Ccb {
  BlockTally<kCcbBlock> tally;
  int ch_state = kChDeclaring;
  uint32_t chid = 0;
  ios_evtast_t evtast = nullptr;
  // Event delivery by window message (the Basic-callable declaration).
  uint32_t evt_HWhnd = 0;
  void* evtbuffer = nullptr;
  uint32_t evtbuflen = 0;
  uint32_t chan_flags = 0;
  Txcb* cur_txn = nullptr;
  char facnam[64] = {};
  std::list<std::unique_ptr<Txcb>> txns;
  std::list<std::unique_ptr<Trcb>> reqs;
  std::list<std::unique_ptr<Msg>> msgs;
};

struct Ios {
  std::atomic<bool> declared{false};
  std::map<uint32_t, std::unique_ptr<Ccb>> ccbs;
  bool a_channel_is_close_pending = false;
  // Set while the polling thread runs the engine's wake-up.
  std::atomic<bool> inside_wakeup{false};
  std::vector<uint8_t> rcvbuf;
};

Ios g_ios;

// The engine's blocks are worked on by the older calls on application
// threads and by the wake-up on the polling thread, under the interface's
// global lock (IosGuard), which no lock of its own joins: a current call
// made inside an older one that waits for the engine lets it go, so the
// wake-up and other threads' calls go on meanwhile, and the older call
// looks for its blocks again afterwards (FindAgain).
using IosGuard = ApiCallLock;

// --- Status blocks and completions ------------------------------------------------

void ios_set_event_flag(uint8_t* efn) {
  if (efn) __atomic_store_n(efn, static_cast<uint8_t>(1), __ATOMIC_RELEASE);
}
void ios_clr_event_flag(uint8_t* efn) {
  if (efn) __atomic_store_n(efn, static_cast<uint8_t>(0), __ATOMIC_RELEASE);
}

void ZeroTxsb(ios_txsb_t* txsb) {
  if (txsb) memset(txsb, 0, sizeof *txsb);
}

void ios_write_txsb(ios_txsb_t* ptxsb, uint32_t p_status, uint32_t p_reason, uint32_t p_retlen, const qbx_tid_t* p_tid) {
  if (!ptxsb) return;
  ptxsb->overlay = p_reason != 0 ? p_reason : p_retlen;
  if (p_tid) memcpy(ptxsb->txid, reinterpret_cast<const uint8_t*>(p_tid) + 20, 8);
  __atomic_store_n(&ptxsb->status, p_status, __ATOMIC_RELEASE);
}

// Posts the callback message to a window: this platform has no window to
// post to, so the post fails, and is counted and traced.
bool PostCallbackMessage(uintptr_t window) {
  IOS_COUNT(ios_cn_call_pm);
  if (own_process_counters_ptr) ++own_process_counters_ptr->ios_cn_pmfail;
  ERR_TRACE(kSbs, "Posting Message to window failed %d", static_cast<int>(window));
  return false;
}

void ios__deliver_completion(uint8_t* efn, ios_ast_t astadr, uint32_t astprm) {
  ios_set_event_flag(efn);
  const auto where = reinterpret_cast<uintptr_t>(astadr);
  if (where > 0xFFFF) {
    astadr(astprm);
  } else if (where != 0) {
    PostCallbackMessage(where);  // a window handle
  }
}

void ios_call_ast(const Trcb& r) { ios__deliver_completion(r.efn, r.astadr, r.astprm); }

// --- Blocks -----------------------------------------------------------------------

Ccb* ios_find_ccb(uint32_t ch) {
  auto it = g_ios.ccbs.find(ch);
  return it == g_ios.ccbs.end() ? nullptr : it->second.get();
}

// A new channel block, not yet in the channel index.
std::unique_ptr<Ccb> ios_GetCcb() { return std::make_unique<Ccb>(); }

// Puts a channel block into the channel index under its channel number.
void ios_IndexInsertCcb(std::unique_ptr<Ccb> c) {
  const uint32_t chid = c->chid;
  g_ios.ccbs[chid] = std::move(c);
}

// Takes a channel block out of the index and deletes it with everything
// under it.
void ios_delete_ccb(Ccb* c) {
  const uint32_t chid = c->chid;
  g_ios.ccbs.erase(chid);
}

// A new message block queued on the channel, its type not yet known.
Msg* ios_GetMsg(Ccb* c) {
  c->msgs.push_back(std::make_unique<Msg>());
  Msg* m = c->msgs.back().get();
  m->sb.msgtype = -1;
  return m;
}

Trcb* ios_GetTrcb(Ccb* c, int srtp) {
  c->reqs.push_back(std::make_unique<Trcb>());
  Trcb* r = c->reqs.back().get();
  r->srtp = srtp;
  r->txcb = c->cur_txn;
  return r;
}

Txcb* ios_GetTxcb(Ccb* c) {
  c->txns.push_back(std::make_unique<Txcb>());
  c->cur_txn = c->txns.back().get();
  return c->cur_txn;
}

void ios_delete_trcb(Ccb* c, Trcb* r) {
  c->reqs.remove_if([r](const std::unique_ptr<Trcb>& p) { return p.get() == r; });
}

// Deleting the current transaction leaves the channel idle.
void ios_delete_txcb(Ccb* c, Txcb* t) {
  if (!t) return;
  for (auto& r : c->reqs)
    if (r->txcb == t) r->txcb = nullptr;
  if (c->cur_txn == t) {
    c->cur_txn = nullptr;
    if (c->ch_state == kChInTx) c->ch_state = kChIdle;
  }
  c->txns.remove_if([t](const std::unique_ptr<Txcb>& p) { return p.get() == t; });
}

void ios_delete_msgp(Ccb* c, Msg* m) {
  c->msgs.remove_if([m](const std::unique_ptr<Msg>& p) { return p.get() == m; });
}

Trcb* ios_find_trcb(Ccb* c, int srtp) {
  for (auto& r : c->reqs)
    if (r->srtp == srtp) return r.get();
  return nullptr;
}

Txcb* ios__find_txcb(Ccb* c, const qbx_tid_t& tid) {
  for (auto& t : c->txns)
    if (memcmp(&t->tid, &tid, sizeof tid) == 0) return t.get();
  return nullptr;
}

// The requests bound to a transaction, in their order.
std::vector<Trcb*> ios__find_trcbByTxcb(Ccb* c, const Txcb* t) {
  std::vector<Trcb*> bound;
  for (auto& r : c->reqs)
    if (r->txcb == t) bound.push_back(r.get());
  return bound;
}

bool SameTid(const qbx_tid_t& a, const qbx_tid_t& b) { return memcmp(&a, &b, sizeof a) == 0; }

// The status and reason a message carries (opened, closed, accepted,
// rejected: two words at the start of its data).
void StatusData(const Msg& m, int32_t* status, uint32_t* reason) {
  *status = QBX_STS_OK;
  *reason = 0;
  if (m.data.size() >= 4) memcpy(status, m.data.data(), 4);
  if (m.data.size() >= 8) memcpy(reason, m.data.data() + 4, 4);
}

uint32_t ios__SelectReason(int32_t status, uint32_t reason) {
  if ((status == QBX_STS_SRVABOREC || status == QBX_STS_SRVABOTX || status == QBX_STS_REQABOTX) && reason != 0)
    return reason;
  return ios_set_status(status);
}

// The outcome a message writes into a request's status block.
void ios_set_txsb_sts(Trcb* r, const Msg& m) {
  int32_t status = 0;
  uint32_t reason = 0;
  const uint32_t len = m.sb.msglen;
  uint32_t code = 0, overlay_reason = 0, retlen = 0;
  switch (m.sb.msgtype) {
    case kMtMsg1: code = IOS_CC_STARTTX; retlen = len; break;
    case kMtMsgn: case kMtReply: code = IOS_CC_NORMAL; retlen = len; break;
    case kMtMsg1Uncertain: code = IOS_CC_STATXREC; retlen = len; break;
    case kMtPrepare: code = IOS_CC_VOTETX; break;
    case kMtAccepted:
      StatusData(m, &status, &reason);
      code = IOS_CC_COMMIT;
      overlay_reason = reason;
      break;
    case kMtRejected:
      StatusData(m, &status, &reason);
      code = IOS_CC_ABORT;
      overlay_reason = ios__SelectReason(status, reason);
      break;
    default:
      StatusData(m, &status, &reason);
      code = ios_set_status(status);
      break;
  }
  if (m.sb.msgtype >= kMtMsg1 && m.sb.msgtype <= kMtReply && r->buflen < len) code = IOS_CC_TRUNCATED;
  ios_write_txsb(r->txsb, code, overlay_reason, retlen, &m.sb.tid);
}

// Fills a request's status block from the message that completes it, by
// the request's type.
void ios_create_txsb(Ccb* c, Trcb* r, const Msg* m) {
  switch (r->srtp) {
    case kReqDcl:
      if (m->sb.msgtype == kMtOpened) {
        c->ch_state = kChIdle;
      } else if (m->sb.msgtype == kMtClosed) {
        c->ch_state = kChClosePending;
        g_ios.a_channel_is_close_pending = true;
      }
      ios_set_txsb_sts(r, *m);
      break;
    case kReqCommit:
      if (m->sb.msgtype == kMtAccepted || m->sb.msgtype == kMtRejected) {
        ios_set_txsb_sts(r, *m);
      } else {
        // The channel closed under the commit: it ends, not silently.
        ios_write_txsb(r->txsb, IOS_CC_SHUTDOWN, 0, 0, r->txcb ? &r->txcb->tid : nullptr);
      }
      break;
    case kReqDeq:
      switch (m->sb.msgtype) {
        case kMtMsg1: case kMtMsgn: case kMtMsg1Uncertain: case kMtReply: {
          if (m->sb.msgtype == kMtReply && r->bufadr) {
            const uint32_t n = std::min<uint32_t>(r->buflen, static_cast<uint32_t>(m->data.size()));
            if (n) memcpy(r->bufadr, m->data.data(), n);
          }
          ios_set_txsb_sts(r, *m);
          break;
        }
        case kMtPrepare: case kMtRejected: ios_set_txsb_sts(r, *m); break;
        default:
          ERR_TRACE(kSbs, "unhandled msg for state deq_tx");
          ios_write_txsb(r->txsb, IOS_CC_SHUTDOWN, 0, 0, r->txcb ? &r->txcb->tid : nullptr);
          break;
      }
      break;
    default: break;
  }
}

// Completes a request from a message: status block, completion; the request
// and the message are deleted.
void CompleteFromMsg(Ccb* c, Trcb* r, Msg* m) {
  m->in_prog = true;
  ios_create_txsb(c, r, m);
  const Trcb copy = *r;
  ios_delete_trcb(c, r);
  ios_delete_msgp(c, m);
  ios_call_ast(copy);
}

// Deletes the channel's queued messages of a transaction, up to and
// including `pmsg_in` (all when null); whether one of them was a reply.
bool ios_FlushMessageQueue(Ccb* c, const Txcb* t, const Msg* pmsg_in) {
  bool reply = false;
  int flushed = 0;
  for (auto it = c->msgs.begin(); it != c->msgs.end();) {
    const bool last = it->get() == pmsg_in;
    if (SameTid((*it)->sb.tid, t->tid)) {
      if ((*it)->sb.msgtype == kMtReply) reply = true;
      it = c->msgs.erase(it);
      ++flushed;
    } else {
      ++it;
    }
    if (last) break;
  }
  ERR_TRACE(kSbs, "flushed %d messages", flushed);
  return reply;
}

// Completes the commit of an accepted transaction: the transaction's queued
// messages up to the accepted one go, and the commit's status block tells
// whether dequeues were completed before it in this pass or a reply was
// flushed unread.
void ios__process_accepted_call(Ccb* c, Txcb* t, Trcb* r, const Msg* m, int dequeues, uint32_t reason,
                                const qbx_tid_t& tid) {
  const bool reply = ios_FlushMessageQueue(c, t, m);
  const uint32_t code = dequeues ? IOS_CC_COMMIT_DEQ_PENDING : reply ? IOS_CC_COMMIT_REPLY_DISCARDED : IOS_CC_COMMIT;
  ios_write_txsb(r->txsb, code, code == IOS_CC_COMMIT ? reason : 0, 0, &tid);
}

void ios__process_accepted(Ccb* c, Msg* m) {
  Txcb* t = ios__find_txcb(c, m->sb.tid);
  if (!t) {
    qbx_tid_t tid;
    std::memcpy(&tid, &m->sb.tid, sizeof tid);
    char tid_text[100];
    env_tid_to_str(&tid, tid_text, sizeof tid_text);
    ERR_TRACE(kSbs, "_process_accepted - no txcb for %s", tid_text);
    return;
  }
  int dequeues = 0;
  bool flushed = false;  // the accepted message and those before it are gone
  const std::vector<Trcb*> bound = ios__find_trcbByTxcb(c, t);
  int32_t status = 0;
  uint32_t reason = 0;
  StatusData(*m, &status, &reason);
  const qbx_tid_t tid = t->tid;
  std::vector<Trcb> done;
  for (Trcb* r : bound) {
    if (r->srtp == kReqDeq) {
      ios_write_txsb(r->txsb, IOS_CC_DEQ_COMMITTED, 0, 0, &tid);
      ++dequeues;
    } else if ((r->srtp == kReqCommit || r->srtp == 9) && !flushed) {
      flushed = true;
      ios__process_accepted_call(c, t, r, m, dequeues, reason, tid);
    } else {
      ERR_TRACE(kSbs, "_process_accepted - unexpected request %d", r->srtp);
    }
    done.push_back(*r);
    ios_delete_trcb(c, r);
  }
  // The accepted message has been used (or nothing waited for it).
  if (!flushed) ios_FlushMessageQueue(c, t, m);
  ios_delete_txcb(c, t);
  for (const Trcb& r : done) ios_call_ast(r);
}

void ios__process_reject(Ccb* c, Msg* m) {
  Txcb* t = ios__find_txcb(c, m->sb.tid);
  if (!t) {
    for (auto& other : c->msgs)
      if (other.get() != m && SameTid(other->sb.tid, m->sb.tid)) {
        ERR_TRACE(kSbs, "_process_reject - match on pending message");
        return;
      }
    ERR_TRACE(kSbs, "_process_reject - no match, discarding");
    ios_delete_msgp(c, m);
    return;
  }
  int32_t status = 0;
  uint32_t reason = 0;
  StatusData(*m, &status, &reason);
  t->tx_state = kTxRejected;
  t->status = status;
  t->reason = reason;
  const qbx_tid_t tid = t->tid;
  std::vector<Trcb> done;
  for (Trcb* r : ios__find_trcbByTxcb(c, t)) {
    ios_write_txsb(r->txsb, IOS_CC_ABORT, ios__SelectReason(status, reason), 0, &tid);
    done.push_back(*r);
    ios_delete_trcb(c, r);
  }
  m->in_prog = true;
  ios_FlushMessageQueue(c, t, m);
  if (!done.empty() || c->cur_txn != t) ios_delete_txcb(c, t);
  for (const Trcb& r : done) ios_call_ast(r);
}

// Every pending request of a closed channel completes; then its blocks go.
void CleanupChannel(Ccb* c) {
  std::vector<Trcb> done;
  while (!c->reqs.empty()) {
    Trcb* r = c->reqs.front().get();
    Msg* first = c->msgs.empty() ? nullptr : c->msgs.front().get();
    if (first && r->srtp == kReqDcl) {
      ios_set_txsb_sts(r, *first);
    } else {
      ios_write_txsb(r->txsb, IOS_CC_SHUTDOWN, 0, 0, r->txcb ? &r->txcb->tid : nullptr);
    }
    done.push_back(*r);
    c->reqs.pop_front();
  }
  ios_delete_ccb(c);
  for (const Trcb& r : done) ios_call_ast(r);
}

// An event goes to a channel with an event buffer only (which only the
// Basic-callable declaration gives), by the callback message to its window;
// the event routine runs once that post succeeded, which it never does
// here. The channel keeps its own buffer: the event's data goes with the
// message. The message is dropped in every case.
void ios__process_broadcast(Ccb* c, Msg* m) {
  if (c->evtbuffer) PostCallbackMessage(c->evt_HWhnd & 0xFFFFu);
  ios_delete_msgp(c, m);
}

void ios_process_message(Ccb* c, Msg* m) {
  if (m->in_prog) return;
  IOS_COUNT(ios_cn_prc_msg);
  switch (m->sb.msgtype) {
    case kMtMsg1: case kMtMsg1Uncertain:
      if (c->ch_state == kChIdle) {
        ios_GetTxcb(c);
        c->ch_state = kChInTx;
      }
      if (Trcb* r = ios_find_trcb(c, kReqDeq)) {
        if (c->cur_txn) c->cur_txn->tid = m->sb.tid;
        CompleteFromMsg(c, r, m);
      }
      break;
    case kMtMsgn: case kMtReply: case kMtPrepare:
      if (Trcb* r = ios_find_trcb(c, kReqDeq)) CompleteFromMsg(c, r, m);
      break;
    case kMtAccepted: ios__process_accepted(c, m); break;
    case kMtRejected: ios__process_reject(c, m); break;
    case kMtOpened:
      if (Trcb* r = ios_find_trcb(c, kReqDcl)) CompleteFromMsg(c, r, m);
      break;
    case kMtClosed: CleanupChannel(c); break;
    case kMtRequestInfo: ios_delete_msgp(c, m); break;
    case kMtQbxEvent: case kMtUserEvent: case kMtRettosend: ios__process_broadcast(c, m); break;
    default:
      ERR_TRACE(kSbs, "unexpected message type %d on an older channel dropped", m->sb.msgtype);
      ios_delete_msgp(c, m);
      break;
  }
}

// Offers every queued message of the channel to its pending requests.
void OfferQueued(uint32_t chid) {
  Ccb* c = ios_find_ccb(chid);
  if (!c) return;
  std::vector<Msg*> queued;
  for (auto& m : c->msgs) queued.push_back(m.get());
  for (Msg* m : queued) {
    c = ios_find_ccb(chid);
    if (!c) return;
    bool still = false;
    for (auto& q : c->msgs) still = still || q.get() == m;
    if (still) ios_process_message(c, m);
  }
}

// The engine was lost: every pending request completes with the loss.
void ios__fertigzulose(qbx_status_t status) {
  const uint32_t code = ios_set_status(status);
  std::vector<Trcb> done;
  for (auto& [chid, c] : g_ios.ccbs) {
    for (auto& r : c->reqs) {
      ios_write_txsb(r->txsb, code, 0, 0, r->txcb ? &r->txcb->tid : nullptr);
      done.push_back(*r);
    }
    c->reqs.clear();
    c->msgs.clear();
    c->txns.clear();
    c->cur_txn = nullptr;
    c->ch_state = kChRouterLost;
  }
  for (const Trcb& r : done) ios_call_ast(r);
}

// The channel numbers of every older channel that is received from, ended
// by a 0, into `list` (whose room is reused); null when there is none. A
// channel that lost its engine is received from too: once another engine
// runs, its closed message gives it back.
const uint32_t* ios__BuildChannelList(std::vector<uint32_t>& list) {
  list.clear();
  for (auto& [chid, c] : g_ios.ccbs)
    if (c->ch_state != kChClosePending) list.push_back(chid);
  if (list.empty()) return nullptr;
  list.push_back(0);
  return list.data();
}

// Receives every waiting message of the older channels, queues each on its
// channel and offers it to the channel's pending requests; the loss of the
// router engine completes everything pending.
void ios_Receive() {
  if (g_ios.rcvbuf.empty()) g_ios.rcvbuf.resize(kMaxBuf);
  // The list of this receive's own: a wake-up nested in a receive call
  // builds its own.
  std::vector<uint32_t> channels;
  for (;;) {
    const uint32_t* list = ios__BuildChannelList(channels);
    if (!list) break;
    uint32_t channel = 0;
    api_msgsb_t sb{};
    const qbx_status_t sts =
        qbx_receive_message(&channel, 0, list, g_ios.rcvbuf.data(), kMaxBuf, 0, &sb);
    if (sts == QBX_STS_NOACP || sts == QBX_STS_ACPNOTVIA) {
      ios__fertigzulose(sts);
      break;
    }
    if (sts != QBX_STS_OK && sts != QBX_STS_TRUNCATED) break;
    IOS_COUNT(ios_cn_recv_msg);
    Ccb* c = ios_find_ccb(channel);
    if (!c) continue;
    Msg* m = ios_GetMsg(c);
    m->sb = sb;
    if (sb.msglen) m->data.assign(g_ios.rcvbuf.data(), g_ios.rcvbuf.data() + std::min<uint32_t>(sb.msglen, kMaxBuf));
    if (sb.msgtype == kMtClosed) {
      c->ch_state = kChClosePending;
      g_ios.a_channel_is_close_pending = true;
    }
    ios_process_message(c, m);
  }
}

// After a receive: the closed channels that nothing waits on any more are
// cleaned up; one with a pending request stays as it is.
void ios_post_process() {
  if (!g_ios.a_channel_is_close_pending) return;
  g_ios.a_channel_is_close_pending = false;
  std::vector<uint32_t> closing;
  for (auto& [chid, c] : g_ios.ccbs)
    if (c->ch_state == kChClosePending && c->reqs.empty()) closing.push_back(chid);
  for (uint32_t chid : closing)
    if (Ccb* c = ios_find_ccb(chid)) CleanupChannel(c);
}

// Receives and completes, on the polling thread's wake-up.
void ios__wakeup() {
  IosGuard guard;
  IOS_COUNT(ios_cn_call_wakeup);
  ios_Receive();
  ios_post_process();
}

// The routine the polling thread calls: the wake-up, with the flag that
// tells the engine's code it runs inside it.
void ios__QbxWakeup() {
  g_ios.inside_wakeup.store(true, std::memory_order_release);
  ios__wakeup();
  g_ios.inside_wakeup.store(false, std::memory_order_release);
}

// The engine's first call: its block types registered, its counters set up
// (the channel index is made with the process).
void ios_first_call() {
  ios_init_ddc_data();
  PrivateCounters();
}

void ios___initialise() {
  if (g_ios.declared) return;
  qbx_set_wakeup(ios__QbxWakeup);
  g_ios.declared = true;
  ios_first_call();
}

// The wait of the w forms: the flag and the status word both set.
void ios_synch(const uint8_t* efn, const ios_txsb_t* txsb) {
  {
    IosGuard guard;
    IOS_COUNT(ios_cn_call_sync);
  }
  for (;;) {
    const bool flag = !efn || __atomic_load_n(efn, __ATOMIC_ACQUIRE) != 0;
    const bool status = !txsb || __atomic_load_n(&txsb->status, __ATOMIC_ACQUIRE) != 0;
    if (flag && status) {
      IosGuard guard;
      IOS_COUNT(ios_cn_call_sync_done);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// After a current call that may have waited for the engine (with the lock
// let go): whether the channel's block is still there (*c, found again)
// and, when `t` is given, the transaction block under it.
bool FindAgain(uint32_t ch, Ccb** c, const Txcb* t) {
  *c = ios_find_ccb(ch);
  if (!*c) return false;
  if (!t) return true;
  for (auto& each : (*c)->txns)
    if (each.get() == t) return true;
  return false;
}

// The checks every transaction call makes on its channel; 0 to go on.
enum CallKind { kStart, kEnq, kDeq, kCommit, kAbort };
uint32_t ChannelCheck(Ccb* c, CallKind kind, bool broadcast = false) {
  if (api_ending()) return IOS_CC_INVCHANNEL;
  if (!c) return kind == kAbort ? IOS_CC_NOCHANOPEN : IOS_CC_CHANOTOPE;
  switch (c->ch_state) {
    case kChClosePending: return IOS_CC_SHUTDOWN;
    case kChDeclaring: return IOS_CC_DCLNOTTERM;
    case kChRouterLost: return IOS_CC_NOCHANOPEN;
    case kChIdle:
      if (kind == kStart || (kind == kEnq && broadcast)) return 0;
      return IOS_CC_CHNOTACTIVE;
    default: return 0;
  }
}

// A rejected transaction reported to the call that finds it.
void ios_complete_rejected(Ccb* c, uint8_t* efn, ios_txsb_t* txsb, ios_ast_t astadr, uint32_t astprm) {
  Txcb* t = c->cur_txn;
  ios_write_txsb(txsb, IOS_CC_ABORT, ios__SelectReason(t->status, t->reason), 0, &t->tid);
  ios_delete_txcb(c, t);
  c->ch_state = kChIdle;
  ios__deliver_completion(efn, astadr, astprm);
}

// The transaction checks of dequeue, commit and abort; 0 to go on.
uint32_t TxCheck(Ccb* c, uint8_t* efn, ios_txsb_t* txsb, ios_ast_t astadr, uint32_t astprm, bool enq) {
  Txcb* t = c->cur_txn;
  if (!t) return 0;
  switch (t->tx_state) {
    case kTxAbortInProg: return enq ? 0u : static_cast<uint32_t>(IOS_CC_ABORTINPROG);
    case kTxRejected:
      ios_complete_rejected(c, efn, txsb, astadr, astprm);
      return enq ? IOS_CC_ABORT : IOS_CC_ABORTPEND;
    case kTxCommitInProg: return enq ? 0u : static_cast<uint32_t>(IOS_CC_COMMITINPROG);
    default: return 0;
  }
}

uint32_t qbx_start_tx_v2(uint32_t ch, uint32_t flags, ios_txsb_t* txsb, const char* timeout) {
  (void)flags;  // not used
  IosGuard guard;
  Ccb* c = ios_find_ccb(ch);
  if (c && c->ch_state == kChRouterLost) return IOS_CC_NOCHANOPEN;  // no start is attempted
  if (uint32_t cc = ChannelCheck(c, kStart)) return cc;
  int32_t timeout_ms = -1;
  ios_translate_time(timeout, &timeout_ms);
  // A new transaction may begin while the previous one's commit is out.
  if (c->ch_state == kChInTx && c->cur_txn && c->cur_txn->tx_state != kTxCommitInProg) return IOS_CC_TXACTIVE;
  Txcb* t = ios_GetTxcb(c);
  const qbx_status_t sts = qbx_start_tx_v3(ch, 0, static_cast<uint32_t>(timeout_ms), 0xFFFFFFFFu);
  // The start may have waited for a block of ids: the channel may have
  // closed, or its transaction ended, meanwhile.
  if (!FindAgain(ch, &c, t)) {
    if (txsb) {
      ZeroTxsb(txsb);
      txsb->status = IOS_CC_SHUTDOWN;
    }
    return IOS_CC_SHUTDOWN;
  }
  if (sts == QBX_STS_OK) {
    c->ch_state = kChInTx;
    t->tx_state = kTxActive;
    qbx_get_tid(ch, 0, &t->tid);
  } else {
    ios_delete_txcb(c, t);
  }
  if (txsb) {
    ZeroTxsb(txsb);
    txsb->status = 1;
  }
  return ios_set_status(sts);
}

}  // namespace

extern "C" {

// The completion codes of the statuses that the common conversion leaves
// as they are.
uint32_t ios__set_status_old(qbx_status_t v3_status) {
  static const struct {
    qbx_status_t sts;
    uint32_t cc;
  } rows[] = {
      {QBX_STS_OK, 1},
      {QBX_STS_INVMESSAGE, 0x000B80A2},
      {QBX_STS_INSVIRMEM, 0x000BDDE2},
      {QBX_STS_TXNOTACT, 0x000B8022},
      {QBX_STS_INVMSGLEN, 0x000B80AA},
      {QBX_STS_INVKSLENGTH, 0x000BA632},
      {QBX_STS_INVKSTYPE, 0x000B99FA},
      {QBX_STS_INVNUMSEG, 0x000B809A},
      {QBX_STS_INVEVTNUM, 0x000B80B2},
      {QBX_STS_INVFLAGS, 0x000B80C2},
      {QBX_STS_INVCHANNEL, 0x000B8082},
      {QBX_STS_NODSTFND, 0x000B8672},
      {QBX_STS_INVACCESS, 0x000B808A},
  };
  for (const auto& r : rows)
    if (r.sts == v3_status) return r.cc;
  return static_cast<uint32_t>(v3_status);
}

uint32_t ios_set_status(qbx_status_t v3_status) {
  const uint32_t cc = err_v3status_to_v2cc(v3_status);
  return cc != static_cast<uint32_t>(v3_status) ? cc : ios__set_status_old(v3_status);
}

// The statuses of the completion codes that the common conversion leaves
// as they are.
qbx_status_t ios__get_status_old(uint32_t v2_status) {
  static const struct {
    uint32_t cc;
    qbx_status_t sts;
  } rows[] = {
      {1, QBX_STS_OK},
      {0x000B8022, QBX_STS_TXNOTACT},
      {0x000B8082, QBX_STS_INVCHANNEL},
      {0x000B808A, QBX_STS_INVACCESS},
      {0x000B809A, QBX_STS_INVNUMSEG},
      {0x000B80A2, QBX_STS_INVMESSAGE},
      {0x000B80AA, QBX_STS_INVMSGLEN},
      {0x000B80B2, QBX_STS_INVEVTNUM},
      {0x000B80C2, QBX_STS_INVFLAGS},
      {0x000B8672, QBX_STS_NODSTFND},
      {0x000B99FA, QBX_STS_INVKSTYPE},
      {0x000BA632, QBX_STS_INVKSLENGTH},
      {0x000BDDE2, QBX_STS_INSVIRMEM},
  };
  for (const auto& r : rows)
    if (r.cc == v2_status) return r.sts;
  return 0;
}

qbx_status_t ios_get_status(uint32_t v2_status) {
  const qbx_status_t sts = err_v2cc_to_v3status(v2_status);
  return static_cast<uint32_t>(sts) != v2_status ? sts : ios__get_status_old(v2_status);
}

void ios_set_evtnum(const ios_evtmsk_t* evtmsk, uint8_t all_events[131]) {
  memset(all_events, 0, 131);
  size_t n = 0;
  // Room is kept for the markers: at most 128 numbers go in.
  auto put = [&](uint8_t v) {
    if (n < 130) all_events[n++] = v;
  };
  put(kEvtUser);
  if (!evtmsk || evtmsk->form1.mbz == 0) {
    const uint32_t mask = evtmsk ? evtmsk->form1.mask : 1u;
    for (int b = 0; b < 32; ++b)
      if (mask & (1u << b)) put(static_cast<uint8_t>(b));
    put(kEvtQbx);
  } else {
    const auto* bytes = static_cast<const uint8_t*>(evtmsk->form2.evtadr);
    const size_t len = bytes ? std::min<size_t>(evtmsk->form2.len, 32) : 0;  // event numbers end at 255
    for (size_t i = 0; i < len; ++i) {
      for (int b = 0; b < 8; ++b)
        if (bytes[i] & (1u << b)) put(static_cast<uint8_t>(8 * i + b));
      if (i == 7) put(kEvtQbx);
    }
  }
  all_events[n < 130 ? n : 130] = kEvtEnd;
}

int ios_translate_time(const char* ptimeout_str, int32_t* ptimeout_ms) {
  *ptimeout_ms = (!ptimeout_str || !*ptimeout_str) ? -1 : 300000;
  return 1;
}

int ios_declared(void) { return g_ios.declared ? 1 : 0; }

const char* ios_error_text(uint32_t code) {
  const qbx_status_t sts = ios_get_status(code);
  if (sts == 0) return "Not an QBX error code - no text";
  return qbx_error_text_v3(sts);
}

#define QBX_EXPORT __attribute__((visibility("default")))

QBX_EXPORT uint32_t qbx_dcl_tx_prc(uint8_t* efn, uint16_t* ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                                   uint32_t astprm, const char* facnam, const ios_access_t* access,
                                   const void* datpar, ios_evtast_t evtast, const ios_evtmsk_t* evtmsk, void* resadr,
                                   const char* evtnam) {
  (void)datpar, (void)resadr;
  IosGuard guard;
  ios___initialise();
  ZeroTxsb(txsb);
  if (api_ending()) return IOS_CC_INVCHANNEL;
  if (flags & kDclShutdown) {
    Ccb* c = ch ? ios_find_ccb(*ch) : nullptr;
    if (!c) return IOS_CC_INVCHANNEL;
    const uint32_t result = ios_set_status(qbx_close_channel(c->chid, 0));
    if (result == IOS_CC_NORMAL) {
      ios_write_txsb(txsb, result, 0, 0, nullptr);
      ios__deliver_completion(efn, astadr, astprm);
      CleanupChannel(c);
    }
    if (txsb) txsb->status = result;
    return result;
  }
  if (!facnam || !*facnam) return IOS_CC_INVFACNAM;
  std::unique_ptr<Ccb> owned = ios_GetCcb();
  Ccb* c = owned.get();
  for (size_t i = 0; i < sizeof c->facnam - 1 && facnam[i]; ++i)
    c->facnam[i] = static_cast<char>(toupper(static_cast<unsigned char>(facnam[i])));
  c->evtast = evtast;
  // Only the requester flag opens a channel.
  const bool requester = (flags & kDclRequester) && !(flags & ~0x3u);
  c->chan_flags = requester ? 1u : 0u;
  c->ch_state = kChDeclaring;
  uint8_t events[131];
  const bool with_events = evtmsk != nullptr;
  if (with_events) ios_set_evtnum(evtmsk, events);
  Trcb* r = ios_GetTrcb(c, kReqDcl);
  r->efn = efn;
  r->txsb = txsb;
  r->astadr = astadr;
  r->astprm = astprm;
  ios_clr_event_flag(efn);
  uint32_t chid = 0;
  const qbx_status_t sts = qbx_open_channel(&chid, c->chan_flags, c->facnam, evtnam, with_events ? events : nullptr,
                                            access ? access->accadr : nullptr, 0, nullptr);
  const uint32_t result = ios_set_status(sts);
  if (sts != QBX_STS_OK) return result;  // the blocks go with `owned`
  c->chid = chid;
  if (ch) *ch = static_cast<uint16_t>(chid);
  ios_IndexInsertCcb(std::move(owned));
  return result;
}

QBX_EXPORT uint32_t qbx_dcl_tx_prcw(uint8_t* efn, uint16_t* ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                                    uint32_t astprm, const char* facnam, const ios_access_t* access,
                                    const void* datpar, ios_evtast_t evtast, const ios_evtmsk_t* evtmsk,
                                    void* resadr, const char* evtnam) {
  const uint32_t result =
      qbx_dcl_tx_prc(efn, ch, flags, txsb, astadr, astprm, facnam, access, datpar, evtast, evtmsk, resadr, evtnam);
  if (result == IOS_CC_NORMAL) ios_synch(efn, txsb);
  return result;
}

QBX_EXPORT qbx_status_t qbx_start_tx(uint32_t channel, uint32_t flags, ...) {
  va_list ap;
  va_start(ap, flags);
  qbx_status_t result;
  if (ios_declared()) {
    auto* txsb = va_arg(ap, ios_txsb_t*);
    const char* timeout = va_arg(ap, const char*);
    result = static_cast<qbx_status_t>(qbx_start_tx_v2(channel, flags, txsb, timeout));
  } else {
    const uint32_t timoutms = va_arg(ap, uint32_t);
    const uint32_t joinchan = va_arg(ap, uint32_t);
    result = qbx_start_tx_v3(channel, flags, timoutms, joinchan);
  }
  va_end(ap);
  return result;
}

QBX_EXPORT uint32_t qbx_enq_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                               uint32_t astprm, const void* bufadr, uint16_t buflen, const ios_evtmsk_t* evtmsk,
                               uint32_t evtsts, const char* evtnam) {
  (void)evtsts;
  IosGuard guard;
  if (!bufadr || buflen == 0) return IOS_CC_INVMESSAGE;
  if (buflen > kMaxBuf) return IOS_CC_INVBUFLEN;
  const bool broadcast = flags & kEnqBroadcast;
  Ccb* c = ios_find_ccb(ch);
  if (uint32_t cc = ChannelCheck(c, kEnq, broadcast)) return cc;
  if (!broadcast) {
    if (uint32_t cc = TxCheck(c, efn, txsb, astadr, astprm, true)) return cc;
  }
  qbx_status_t sts = QBX_STS_OK;
  if (broadcast) {
    uint8_t events[131];
    ios_set_evtnum(evtmsk, events);
    ios_clr_event_flag(efn);
    for (size_t i = 0; i < sizeof events && events[i] != kEvtEnd; ++i) {
      if (events[i] == kEvtUser || events[i] == kEvtQbx) continue;
      sts = qbx_broadcast_event(ch, 0, bufadr, buflen, events[i], evtnam, nullptr);
    }
  } else {
    sts = qbx_send_to_server(ch, 0, bufadr, buflen, nullptr);
  }
  const uint32_t result = ios_set_status(sts);
  if (txsb) {
    ZeroTxsb(txsb);
    ios_write_txsb(txsb, result, 0, 0, nullptr);
  }
  if (!QBX_STATUS_FAILED(sts)) ios__deliver_completion(efn, astadr, astprm);
  return result;
}

QBX_EXPORT uint32_t qbx_enq_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                                uint32_t astprm, const void* bufadr, uint16_t buflen, const ios_evtmsk_t* evtmsk,
                                uint32_t evtsts, const char* evtnam) {
  return qbx_enq_tx(efn, ch, flags, txsb, astadr, astprm, bufadr, buflen, evtmsk, evtsts, evtnam);
}

QBX_EXPORT uint32_t qbx_deq_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                               uint32_t astprm, void* bufadr, uint16_t buflen) {
  (void)flags;
  IosGuard guard;
  Ccb* c = ios_find_ccb(ch);
  if (uint32_t cc = ChannelCheck(c, kDeq)) return cc;
  ios_clr_event_flag(efn);
  ZeroTxsb(txsb);
  if (uint32_t cc = TxCheck(c, efn, txsb, astadr, astprm, false)) return cc;
  Trcb* r = ios_GetTrcb(c, kReqDeq);
  r->efn = efn;
  r->txsb = txsb;
  r->astadr = astadr;
  r->astprm = astprm;
  r->bufadr = bufadr;
  r->buflen = buflen;
  OfferQueued(ch);
  return IOS_CC_NORMAL;
}

QBX_EXPORT uint32_t qbx_deq_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                                uint32_t astprm, void* bufadr, uint16_t buflen) {
  const uint32_t result = qbx_deq_tx(efn, ch, flags, txsb, astadr, astprm, bufadr, buflen);
  if (result == IOS_CC_NORMAL) ios_synch(efn, txsb);
  return result;
}

QBX_EXPORT uint32_t qbx_commit_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                                  uint32_t astprm) {
  (void)flags;
  IosGuard guard;
  Ccb* c = ios_find_ccb(ch);
  if (uint32_t cc = ChannelCheck(c, kCommit)) return cc;
  if (uint32_t cc = TxCheck(c, efn, txsb, astadr, astprm, false)) {
    if (cc == IOS_CC_ABORTPEND && txsb) txsb->status = IOS_CC_ABORT;
    return cc;
  }
  if (!c->cur_txn) return IOS_CC_CHNOTACTIVE;
  Txcb* t = c->cur_txn;
  Trcb* r = ios_GetTrcb(c, kReqCommit);
  r->efn = efn;
  r->txsb = txsb;
  r->astadr = astadr;
  r->astprm = astprm;
  ZeroTxsb(txsb);
  ios_clr_event_flag(efn);
  const qbx_status_t sts = qbx_accept_tx(ch, 0, 0);
  if (sts == QBX_STS_OK) {
    t->tx_state = kTxCommitInProg;
    c->ch_state = kChIdle;
    // An outcome that came already completes the commit now.
    OfferQueued(ch);
    return IOS_CC_NORMAL;
  }
  ios_delete_trcb(c, r);
  ios_delete_txcb(c, t);
  ios_set_event_flag(efn);
  return ios_set_status(sts);
}

QBX_EXPORT uint32_t qbx_commit_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                                   uint32_t astprm) {
  const uint32_t result = qbx_commit_tx(efn, ch, flags, txsb, astadr, astprm);
  if (result == IOS_CC_NORMAL) ios_synch(efn, txsb);
  return result;
}

QBX_EXPORT uint32_t qbx_abort_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                                 uint32_t astprm, uint32_t rsnsts) {
  (void)flags;
  IosGuard guard;
  Ccb* c = ios_find_ccb(ch);
  if (uint32_t cc = ChannelCheck(c, kAbort)) return cc;
  if (uint32_t cc = TxCheck(c, efn, txsb, astadr, astprm, false)) return cc;
  if (!c->cur_txn) return IOS_CC_CHNOTACTIVE;
  Txcb* t = c->cur_txn;
  ZeroTxsb(txsb);
  ios_clr_event_flag(efn);
  t->tx_state = kTxAbortInProg;
  const qbx_status_t sts = qbx_reject_tx(ch, 0, rsnsts);
  ios_FlushMessageQueue(c, t, nullptr);
  uint32_t result = ios_set_status(sts);
  if (!QBX_STATUS_FAILED(sts)) {
    ios_write_txsb(txsb, result == IOS_CC_ABORTPEND ? IOS_CC_ABORT : result, 0, 0, &t->tid);
    ios_delete_txcb(c, t);
    c->ch_state = kChIdle;
    ios__deliver_completion(efn, astadr, astprm);
  } else {
    ios_delete_txcb(c, t);
  }
  return result;
}

QBX_EXPORT uint32_t qbx_abort_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                                  uint32_t astprm, uint32_t rsnsts) {
  const uint32_t result = qbx_abort_tx(efn, ch, flags, txsb, astadr, astprm, rsnsts);
  if (result == IOS_CC_NORMAL) ios_synch(efn, txsb);
  return result;
}

QBX_EXPORT uint32_t qbx_get_txi(void) { return 0; }
QBX_EXPORT uint32_t qbx_set_txi(void) { return 0; }

QBX_EXPORT const char* qbx_error_text(qbx_status_t status) {
  if (ios_declared()) return ios_error_text(static_cast<uint32_t>(status));
  return qbx_error_text_v3(status);
}

// --- Basic-callable forms ----------------------------------------------------------
// As the calls above, with the access as a text, the event mask as four
// 32-bit words (user events 0-31 and 32-63, router events 0-31 and 32-63,
// passed on as a form-2 mask of 16 bytes) and 32-bit buffer lengths.

namespace {

ios_evtmsk_t VbMask(const qbxvb_evtmsk_type* vb) {
  ios_evtmsk_t m{};
  m.form2.len = sizeof *vb;
  m.form2.evtadr = vb;
  return m;
}

}  // namespace

// The forms for Basic callers stay inside the library: they are not
// exported.
uint32_t qbxvb_dcl_tx_prc(uint8_t* efn, uint16_t* ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                          uint32_t astprm, const char* facility_name, const char* access,
                          uint32_t evt_HWhnd, void* evtbuffer, uint32_t evtbuflen,
                          const qbxvb_evtmsk_type* vb_evtmsk, const char* event_name) {
  IosGuard guard;
  const ios_access_t acc = {static_cast<uint16_t>(access ? strnlen(access, 0xFFFF) : 0), 0, access};
  const ios_evtmsk_t mask = vb_evtmsk ? VbMask(vb_evtmsk) : ios_evtmsk_t{};
  const uint32_t result = qbx_dcl_tx_prc(efn, ch, flags, txsb, astadr, astprm, facility_name, access ? &acc : nullptr,
                                         nullptr, nullptr, vb_evtmsk ? &mask : nullptr, nullptr, event_name);
  if (result == IOS_CC_NORMAL && ch && !(flags & kDclShutdown)) {
    if (Ccb* c = ios_find_ccb(*ch)) {
      c->evt_HWhnd = evt_HWhnd & 0xFFFFu;
      c->evtbuffer = evtbuffer;
      c->evtbuflen = evtbuflen;
    }
  }
  return result;
}

uint32_t qbxvb_dcl_tx_prcw(uint8_t* efn, uint16_t* ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                           uint32_t astprm, const char* facility_name, const char* access,
                           uint32_t evt_HWhnd, void* evtbuffer, uint32_t evtbuflen,
                           const qbxvb_evtmsk_type* vb_evtmsk, const char* event_name) {
  const uint32_t result = qbxvb_dcl_tx_prc(efn, ch, flags, txsb, astadr, astprm, facility_name, access, evt_HWhnd,
                                           evtbuffer, evtbuflen, vb_evtmsk, event_name);
  if (result == IOS_CC_NORMAL) ios_synch(efn, txsb);
  return result;
}

uint32_t qbxvb_enq_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                      uint32_t astprm, const void* bufadr, uint32_t buflen,
                      const qbxvb_evtmsk_type* vb_evtmsk, uint32_t evtsts, const char* evtnam) {
  // Checked before it narrows to the older call's 16 bits.
  if (bufadr && buflen > kMaxBuf) return IOS_CC_INVBUFLEN;
  const ios_evtmsk_t mask = vb_evtmsk ? VbMask(vb_evtmsk) : ios_evtmsk_t{};
  return qbx_enq_tx(efn, ch, flags, txsb, astadr, astprm, bufadr, static_cast<uint16_t>(buflen),
                    vb_evtmsk ? &mask : nullptr, evtsts, evtnam);
}

uint32_t qbxvb_enq_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                       uint32_t astprm, const void* bufadr, uint32_t buflen,
                       const qbxvb_evtmsk_type* vb_evtmsk, uint32_t evtsts, const char* evtnam) {
  return qbxvb_enq_tx(efn, ch, flags, txsb, astadr, astprm, bufadr, buflen, vb_evtmsk, evtsts, evtnam);
}

uint32_t qbxvb_deq_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                      uint32_t astprm, void* bufadr, uint32_t buflen) {
  // A buffer beyond 16 bits is used up to the largest message.
  return qbx_deq_tx(efn, ch, flags, txsb, astadr, astprm, bufadr,
                    static_cast<uint16_t>(std::min<uint32_t>(buflen, kMaxBuf)));
}

uint32_t qbxvb_deq_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                       uint32_t astprm, void* bufadr, uint32_t buflen) {
  const uint32_t result = qbxvb_deq_tx(efn, ch, flags, txsb, astadr, astprm, bufadr, buflen);
  if (result == IOS_CC_NORMAL) ios_synch(efn, txsb);
  return result;
}

uint32_t qbxvb_commit_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                         uint32_t astprm) {
  return qbx_commit_tx(efn, ch, flags, txsb, astadr, astprm);
}

uint32_t qbxvb_commit_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                          uint32_t astprm) {
  return qbx_commit_txw(efn, ch, flags, txsb, astadr, astprm);
}

uint32_t qbxvb_abort_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                        uint32_t astprm, uint32_t rsnsts) {
  return qbx_abort_tx(efn, ch, flags, txsb, astadr, astprm, rsnsts);
}

uint32_t qbxvb_abort_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                         uint32_t astprm, uint32_t rsnsts) {
  return qbx_abort_txw(efn, ch, flags, txsb, astadr, astprm, rsnsts);
}

uint32_t qbxvb_start_tx(uint32_t channel, uint32_t flags, ios_txsb_t* txsb, const char* timeout) {
  return qbx_start_tx_v2(channel, flags, txsb, timeout);
}

uint32_t qbxvb_error_text(uint32_t err_sts, char* astr) {
  if (!astr) return 1;
  const char* text = ios_error_text(err_sts);
  const size_t n = strnlen(text, QBXVB_TEXT_LEN - 1);
  memcpy(astr, text, n);
  astr[n] = '\0';
  return 1;
}

}  // extern "C"

extern "C" void ios_init_ddc_data(void) {
  static const api_record_type_t types[] = {
      {"ios_txcb_t", 2701, sizeof(ios_txcb_t), "%SLtx_state%7ULtid%SLtx_sts_data_status%ULtx_sts_data_reason"},
      {"ios_trcb_t", 2702, sizeof(ios_trcb_t),
       "%O(void)*efn%ULsrtp%ULastprm%ULrsnsts%ULnumseg%O(void)*access%O(void)*bufadr%ULbuflen%O(void)*dtxid"
       "%ULdcl_flags%O(void)*p_keyseg%O(void)*astadr%O(void)*evtast%O(void)*evtmsk%O(void)*txsb%ULwhnd"
       "%ULenq_flags%O(ios_txcb_t)*txcb"},
      {"ios_ccb_t", 2703, sizeof(ios_ccb_t),
       "%ULrel_chid%SLch_state%ULchid%O(void)*p_keyseg%O(void)*p_access%O(void)*evtmsk%O(void)*evtast"
       "%ULevt_hwhnd%O(void)*evtbuffer%ULevtbuflen%ULchan_flags%O(ios_txcb_t)*cur_txn%64Cfacnam"},
      {"ios_msg_t", 2704, sizeof(ios_msg_t), "%O(void)*pmsg%11ULmsgsb%ULmsg_flag"},
  };
  api_define_record_types(types, sizeof types / sizeof types[0]);
}

extern "C" void ios_get_private_counters(ios_prv_cntr_t* out) {
  IosGuard guard;
  static_assert(sizeof(IosCounters) == sizeof(ios_prv_cntr_t), "counter layout");
  memcpy(out, &PrivateCounters(), sizeof *out);
}

extern "C" int ios_inside_wakeup(void) { return g_ios.inside_wakeup.load(std::memory_order_acquire) ? 1 : 0; }
