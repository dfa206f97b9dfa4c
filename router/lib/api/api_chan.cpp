// Channels of an application and the exported calls that check their
// arguments and send requests to the node's engine.
#include "router/lib/api/api_chan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

#include "router/lib/api/api.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/api/fct.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_mem.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_thr.h"
#include "router/lib/kernel/knl_user.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/utl.h"

namespace {

constexpr uint32_t kFlagClient = 0x001;
constexpr uint32_t kFlagServer = 0x002;
constexpr uint32_t kServerBits = 0x7FE;
constexpr uint32_t kCallOutBits = 0x038;
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;
constexpr uint8_t kEvtUser = 252;
constexpr uint8_t kEvtQbx = 253;
constexpr uint8_t kEvtTo = 254;
constexpr uint8_t kEvtEnd = 255;
constexpr uint32_t kOpenFixedLen = sizeof(api_msg_open_t);
constexpr uint32_t kKeysegHdrLen = sizeof(api_keyseg_hdr_t);
constexpr uint32_t QBX_F_SEN_ACCEPT_BIT = 0x01;
constexpr uint32_t QBX_F_SEN_FORGET_BIT = 0x10;
constexpr uint32_t QBX_F_REP_ACCEPT_BIT = 0x01;
constexpr uint32_t QBX_F_ACC_FORGET_BIT = 0x01;
constexpr uint32_t QBX_F_REJ_RETRY_BIT = 0x01;

struct ChanBlk {
  bool allocated = false;
  bool open = false;
  bool in_trans = false;
  uint16_t channel_seq_nr = 0;
  uint32_t open_flags = 0;
  void* usrhdl = nullptr;
  uint32_t fac_id = 0;
  bool close_in_progress = false;
  // The channel's transaction.
  qbx_tid_t tid{};
  bool need_tid = true;
  uint32_t tx_seq_nr = 0;
  uint32_t nr_messages = 0;
  bool start_msg_sent_to_acp = false;
  bool asked_to_vote = false;        // server: the prepare came
  int tx_vote_state = 0;             // server: 1 while an accept is posted
  uint32_t tx_vote_reason = 0;
  bool send_ack_pending = false;     // server: the accepted outcome is owed an acknowledgement
  qbx_tid_t ack_tid{};
  bool undelivered_3rd_party_reject = false;
  // The engine the channel was opened with (ApiChannels::engine_gen), 0
  // until its open request went. An engine started later does not know
  // the channel: every call on it fails.
  uint32_t engine_gen = 0;
  // A call on it told the program that its engine is gone: the work that
  // engine still sends it (messages, prepares) is not handed over.
  bool engine_gone_told = false;
};

constexpr int kDtDeletedTx = 1401;
constexpr int kDtRcvqEntry = 1402;

// A record of the interface's own types, with no owner: the records of one
// type form one list, in creation order, as an operator lists them.
template <typename Rec>
Rec* CreateRecord(int dtype) {
  static const bool types_defined = (api_init_ddc_data(), true);
  (void)types_defined;
  return static_cast<Rec*>(rdm_create_record(env_sbs_api, nullptr, dtype));
}

// A transaction the application rejected: its messages are dropped until
// its rejected message comes. Its record (api_deleted_tx_t) holds the
// channel and the id.
struct DeletedTx {
  uint32_t channel;
  qbx_tid_t tid;
  api_deleted_tx_t* rec;
};
static_assert(sizeof(api_deleted_tx_t::tid) == sizeof(qbx_tid_t), "a transaction id");

class DeletedTxList {
 public:
  using iterator = std::vector<DeletedTx>::iterator;
  iterator begin() { return txs_.begin(); }
  iterator end() { return txs_.end(); }
  void add(uint32_t channel, const qbx_tid_t& tid) {
    auto* rec = CreateRecord<api_deleted_tx_t>(kDtDeletedTx);
    rec->channel = channel;
    memcpy(rec->tid, &tid, sizeof rec->tid);
    txs_.push_back({channel, tid, rec});
  }
  iterator erase(iterator it) {
    rdm_delete_record(env_sbs_api, it->rec);
    return txs_.erase(it);
  }
  void erase_channel(uint32_t channel) {
    for (auto it = txs_.begin(); it != txs_.end();) it = it->channel == channel ? erase(it) : std::next(it);
  }
  void clear() {
    while (!txs_.empty()) erase(txs_.begin());
  }

 private:
  std::vector<DeletedTx> txs_;
};

// A message from the engine waiting to be received. Its record
// (api_app_rcvq_entry_t) points at the copy and holds its length.
struct RcvqEntry {
  uint32_t channel = 0;
  uint16_t seq_nr = 0;
  std::vector<uint8_t> msg;
  api_app_rcvq_entry_t* rec = nullptr;
};

// The process's receive queue, oldest first, each entry with its record.
// The records go when their entries leave the queue; the queue of a
// process that ends keeps them.
class ReceiveQueue {
 public:
  using iterator = std::deque<RcvqEntry>::iterator;
  iterator begin() { return q_.begin(); }
  iterator end() { return q_.end(); }
  void push_back(RcvqEntry entry) {
    q_.push_back(std::move(entry));
    RcvqEntry& e = q_.back();
    e.rec = CreateRecord<api_app_rcvq_entry_t>(kDtRcvqEntry);
    // The copy stays where it is while it waits: the deque moves the
    // vector, not its bytes.
    e.rec->msgptr = e.msg.data();
    e.rec->msglen = static_cast<uint32_t>(e.msg.size());
  }
  iterator erase(iterator it) {
    rdm_delete_record(env_sbs_api, it->rec);
    it->rec = nullptr;
    return q_.erase(it);
  }
  // Takes an entry out of the queue.
  RcvqEntry take(iterator it) {
    RcvqEntry e = std::move(*it);
    rdm_delete_record(env_sbs_api, e.rec);
    e.rec = nullptr;
    q_.erase(it);
    return e;
  }
  void clear() {
    while (!q_.empty()) erase(q_.begin());
  }

 private:
  std::deque<RcvqEntry> q_;
};

constexpr int32_t kMtMsg1 = 0;
constexpr int32_t kMtMsgn = 1;
constexpr int32_t kMtMsg1Uncertain = 2;
constexpr int32_t kMtPrepare = 4;
constexpr int32_t kMtAccepted = 7;
constexpr int32_t kMtRejected = 8;
constexpr int32_t kMtOpened = 9;
constexpr int32_t kMtClosed = 10;
constexpr int32_t kMtTid = 14;
constexpr int32_t kMtCredit = 15;
// Times a failed send to a living engine is tried again.
constexpr int kSendRetries = 5;

struct ApiChannels {
  ChanBlk blocks[API_MAX_CHANNELS + 1];
  int allocated = 0;
  uint16_t seq = 0;
  char acp_pid_text[64] = {};
  // Counts the engines this process has known: one more whenever the
  // shared parameters name an engine other than the last one, and when the
  // link to the engine is lost. `engine_id` names the last one.
  uint32_t engine_gen = 0;
  std::string engine_id;
  // The engine (engine_gen) the last request went to.
  uint32_t talked_gen = 0;
  ReceiveQueue rcvq;
  bool listening = false;
  // The polling thread: it runs until the engine is lost (then it is
  // forgotten, and the next request that reaches an engine starts another)
  // or the interface ends. `polling_thread_id` stays until the thread is
  // joined; `poller_thrid` names it while it runs.
  bool poller_running = false;
  unsigned long poller_thrid = 0;
  std::atomic<bool> stop_polling{false};
  uint32_t last_sent = 0;      // bytes of the last request sent
  // Transaction ids: the next to hand out and the mask of its block.
  qbx_tid_t tid_next{};
  uint32_t tid_blk_mask = 0;
  uint32_t tx_seq_nr = 0;
  int nr_channels_to_ack = 0;
  int channel4_accept_on_receive = -1;
  // Receive calls waiting for the engine now, and how many more returns
  // from a wait must check their channel list again (a channel was freed
  // meanwhile).
  uint32_t nr_receive_message_calls_waiting = 0;
  int revalidate_receive_channel_list = 0;
  DeletedTxList deleted_txs;
  int last_kind = 2;           // kind of the channel of the last message delivered
  // A request of the current call held back to go to the engine in one
  // write with the next (api_send_message): its event and body.
  bool held = false;
  uint32_t held_event = 0;
  std::vector<uint8_t> held_body;
};

ApiChannels g_chan;

}  // namespace

extern "C" {

bool g_api_bInitialised = false;
uint32_t g_api_our_ipchdl = 0;
char g_api_fe_username[21] = {};
uint32_t g_api_AcpPid = 0, g_api_AcpIpcHdl = 0, g_api_AcpIpcLock = 0;
uint32_t g_api_dead_acp_pid = 0, g_api_dead_acp_ipchdl = 0;
qbx_status_t g_acpsts = QBX_STS_OK;
bool msg_from_acp_rcvd = false;
knl_thr_thread_t* polling_thread_id = nullptr;
void (*g_api_wakeup_routine)(void) = nullptr;
bool g_api_active_in_comserver = false;
bool own_process_counters_mapped = false;
uint32_t own_process_counters_offset = 0;

}  // extern "C"

ApiCallLock::ApiCallLock() {
  knl_thr_qbx_lock();
  knl_ipc_ioblock();
}

// The wake-up is allowed again before the lock goes: the IPC layer's flag
// is router state like any other.
ApiCallLock::~ApiCallLock() {
  knl_ipc_iounblock();
  knl_thr_qbx_unlock();
}

namespace {

void detach_from_dead_acp();

bool TooLong(const char* text) { return strnlen(text, API_NAME_FIELD) >= API_NAME_FIELD; }

// Traces a call's refusal as the call's name and the status's name.
qbx_status_t Refused(const char* call, qbx_status_t sts) {
  ERR_TRACE(env_sbs_api, "%s -> QBX_STS_%s", call, err_get_code_text(sts));
  return sts;
}

// A number parameter; the pid parameter carries the process's start time
// after a blank, kept in *text for the check that the process is the same.
uint32_t ReadAcpParameter(const char* name, char (*text)[64] = nullptr) {
  char local[64] = {};
  char (&value_text)[64] = text ? *text : local;
  memset(value_text, 0, sizeof value_text);
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, name, value_text, sizeof value_text);
  char* end = nullptr;
  unsigned long value = strtoul(value_text, &end, 10);
  if (end == value_text || (*end != '\0' && *end != ' ') || value > 0xFFFFFFFFul) return 0;
  return static_cast<uint32_t>(value);
}

// The engine's process id, IPC handle and IPC lock value as its shared
// parameters publish them, each read while its cached value is 0; the
// handle and the lock value are 0 (and forgotten) while no pid is known.
uint32_t get_acp_pid() {
  if (g_api_AcpPid == 0) g_api_AcpPid = ReadAcpParameter("acp_pid", &g_chan.acp_pid_text);
  return g_api_AcpPid;
}

uint32_t get_acp_ipchdl() {
  if (get_acp_pid() == 0) return g_api_AcpIpcHdl = 0;
  if (g_api_AcpIpcHdl == 0) g_api_AcpIpcHdl = ReadAcpParameter("acp_ipchdl");
  return g_api_AcpIpcHdl;
}

uint32_t get_acp_ipclock() {
  if (get_acp_pid() == 0) return g_api_AcpIpcLock = 0;
  if (g_api_AcpIpcLock == 0) g_api_AcpIpcLock = ReadAcpParameter("acp_ipclock");
  return g_api_AcpIpcLock;
}

// --- Counters of the process's counter block -----------------------------

using Counter = uint32_t rsc_prc_cntr_t::*;
enum { kCli = 0, kSrv = 1, kOth = 2 };

void Add(Counter c, uint32_t n = 1) {
  if (c && own_process_counters_ptr) own_process_counters_ptr->*c += n;
}

// The kind of an allocated channel: client, server, or neither (an
// information channel, or channel 0).
int KindOf(uint32_t ch) {
  if (ch == 0 || ch > API_MAX_CHANNELS || !g_chan.blocks[ch].allocated) return kOth;
  const uint32_t f = g_chan.blocks[ch].open_flags;
  return (f & kFlagClient) ? kCli : (f & kFlagServer) ? kSrv : kOth;
}

// The counters of one message type from the engine; split ones per kind.
struct MtCounters {
  Counter rcvd, disc, bytes[3], dlvr[3];
};

#define MT_PLAIN(t) \
  { &rsc_prc_cntr_t::t##_rcvd, &rsc_prc_cntr_t::t##_disc, {&rsc_prc_cntr_t::t##_bytes, &rsc_prc_cntr_t::t##_bytes, \
    &rsc_prc_cntr_t::t##_bytes}, {&rsc_prc_cntr_t::t##_dlvr, &rsc_prc_cntr_t::t##_dlvr, &rsc_prc_cntr_t::t##_dlvr} }
#define MT_SPLIT(t) \
  { &rsc_prc_cntr_t::t##_rcvd, &rsc_prc_cntr_t::t##_disc, \
    {&rsc_prc_cntr_t::t##_cli_bytes, &rsc_prc_cntr_t::t##_srv_bytes, nullptr}, \
    {&rsc_prc_cntr_t::t##_cli_dlvr, &rsc_prc_cntr_t::t##_srv_dlvr, nullptr} }
#define MT_SPLIT3(t) \
  { &rsc_prc_cntr_t::t##_rcvd, &rsc_prc_cntr_t::t##_disc, \
    {&rsc_prc_cntr_t::t##_cli_bytes, &rsc_prc_cntr_t::t##_srv_bytes, &rsc_prc_cntr_t::t##_oth_bytes}, \
    {&rsc_prc_cntr_t::t##_cli_dlvr, &rsc_prc_cntr_t::t##_srv_dlvr, &rsc_prc_cntr_t::t##_oth_dlvr} }

const MtCounters kMtCounters[] = {
    MT_PLAIN(qbx_mt_msg1),        MT_PLAIN(qbx_mt_msgn),        MT_PLAIN(qbx_mt_msg1_uncertain),
    MT_PLAIN(qbx_mt_reply),       MT_PLAIN(qbx_mt_prepare),     MT_SPLIT(qbx_mt_qbx_event),
    MT_SPLIT(qbx_mt_user_event),  MT_SPLIT(qbx_mt_accepted),    MT_SPLIT(qbx_mt_rejected),
    MT_SPLIT3(qbx_mt_opened),     MT_SPLIT3(qbx_mt_closed),     MT_PLAIN(qbx_mt_request_info),
    MT_PLAIN(qbx_mt_set_info),    MT_PLAIN(qbx_mt_rettosend),   MT_PLAIN(qbx_mt_tid),
    MT_PLAIN(qbx_mt_credit),
};
#undef MT_PLAIN
#undef MT_SPLIT
#undef MT_SPLIT3

const MtCounters* CountersOf(int32_t msgtype) {
  if (msgtype < 0 || static_cast<size_t>(msgtype) >= sizeof kMtCounters / sizeof kMtCounters[0]) return nullptr;
  return &kMtCounters[msgtype];
}

qbx_status_t AcceptTx(uint32_t ch, uint32_t flags, uint32_t reason);
qbx_status_t SendAnyPendingTxAcks(const uint32_t* prcvchan);
qbx_status_t SendTxAckIfReqd(uint32_t ch);
bool WaitForEngine(int ms);

bool SameTid(const qbx_tid_t& a, const qbx_tid_t& b) { return memcmp(&a, &b, sizeof a) == 0; }

// The channel belongs to an engine that is gone (or whose link was lost):
// the engine now running never saw it.
bool ChannelLost(const ChanBlk& blk) { return blk.engine_gen != 0 && blk.engine_gen != g_chan.engine_gen; }

DeletedTxList::iterator FindDeletedTx(uint32_t ch, const qbx_tid_t& tid) {
  return std::find_if(g_chan.deleted_txs.begin(), g_chan.deleted_txs.end(),
                      [&](const DeletedTx& d) { return d.channel == ch && SameTid(d.tid, tid); });
}

// The transaction `tid` of a channel ends here; with `drop` its queued
// messages go as well. A channel already in a newer transaction keeps it.
void TxAfterburn(uint32_t ch, const qbx_tid_t& tid, bool drop) {
  ChanBlk& blk = g_chan.blocks[ch];
  if (drop) {
    for (auto it = g_chan.rcvq.begin(); it != g_chan.rcvq.end();) {
      ApiEngineMsg m;
      if (it->channel == ch && it->seq_nr == blk.channel_seq_nr &&
          api_decode_engine_msg(it->msg.data(), it->msg.size(), &m) && SameTid(m.tid, tid)) {
        if (const MtCounters* mc = CountersOf(m.msgtype)) Add(mc->disc);
        it = g_chan.rcvq.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (!SameTid(blk.tid, tid)) return;
  blk.in_trans = false;
  blk.nr_messages = 0;
  blk.need_tid = true;
  blk.asked_to_vote = false;
  blk.tx_vote_state = 0;
  blk.start_msg_sent_to_acp = false;
  if (g_chan.channel4_accept_on_receive == static_cast<int>(ch)) g_chan.channel4_accept_on_receive = -1;
}

// A message asking a server to work on a transaction, or to vote on it.
bool IsTxWork(int32_t msgtype) {
  return msgtype == kMtMsg1 || msgtype == kMtMsgn || msgtype == kMtMsg1Uncertain || msgtype == kMtPrepare;
}

// A call on the channel failed because the engine it was opened with is
// gone, and the program is told so: the work that engine queued for the
// channel is of a transaction no engine holds now (the engine that takes
// over offers what was voted for again), so it is dropped, now and as it
// still comes; outcomes stay. The status is returned.
qbx_status_t EngineGone(uint32_t ch, qbx_status_t sts) {
  if ((sts != QBX_STS_ACPNOTVIA && sts != QBX_STS_NOACP) || ch == 0 || ch > API_MAX_CHANNELS) return sts;
  ChanBlk& blk = g_chan.blocks[ch];
  if (!blk.allocated) return sts;
  blk.engine_gone_told = true;
  for (auto it = g_chan.rcvq.begin(); it != g_chan.rcvq.end();) {
    ApiEngineMsg m;
    if (it->channel == ch && it->seq_nr == blk.channel_seq_nr &&
        api_decode_engine_msg(it->msg.data(), it->msg.size(), &m) && IsTxWork(m.msgtype)) {
      if (const MtCounters* mc = CountersOf(m.msgtype)) Add(mc->disc);
      it = g_chan.rcvq.erase(it);
    } else {
      ++it;
    }
  }
  return sts;
}

// Starts the interface in the process: the library's first calls once,
// the link, and then, until the interface is shut down again, the
// engine's status and the frontend user name; the own handle each time
// (and again with each request's header).
void api__startup() {
  if (!api_started()) env_all_first_calls();
  if (!g_chan.listening) {
    g_chan.listening = true;
    // The callbacks are listed at the first call (api_first_call).
    ipc_first_call();
    ipc_allow_event(env_sbs_api, API_EVT_ACP2APP_MSG);
  }
  if (!g_api_bInitialised) {
    g_api_bInitialised = true;
    // An engine found gone here, before the loss of its link came in, is
    // forgotten by the refresh, so that loss will not be taken for it: the
    // process leaves the engine here, as a request that finds it gone does,
    // and the next engine's opened message moves the counters into its
    // slot.
    if (QBX_STATUS_FAILED(api__refresh_acp_status())) detach_from_dead_acp();
    knl_get_my_fe_username(g_api_fe_username, sizeof g_api_fe_username - 1);
  }
  g_api_our_ipchdl = ipc_get_handle();
}

// The beginning every exported call shares: false after the last calls,
// and for the calls that need a started interface, before it is started.
bool Begin(bool must_be_started) {
  if (must_be_started && !api_started()) {
    ERR_TRACE(env_sbs_api, "invalid first QBX call");
    return false;
  }
  if (api_ending()) {
    ERR_TRACE(env_sbs_api, "last calls already done");
    return false;
  }
  if (must_be_started && !g_api_bInitialised) {
    ERR_TRACE(env_sbs_api, "invalid first QBX call");
    return false;
  }
  api__startup();
  return true;
}

uint32_t AllocateChannel(uint32_t flags) {
  for (uint32_t ch = 1; ch <= API_MAX_CHANNELS; ++ch) {
    ChanBlk& blk = g_chan.blocks[ch];
    if (blk.allocated) continue;
    blk = ChanBlk{};
    blk.allocated = true;
    blk.open_flags = flags;
    blk.channel_seq_nr = g_chan.seq++;
    ++g_chan.allocated;
    return ch;
  }
  ERR_TRACE(env_sbs_api, "not enough channels");
  return 0;
}

void FreeChannel(uint32_t ch) {
  ChanBlk& blk = g_chan.blocks[ch];
  if (!blk.allocated) return;
  for (auto it = g_chan.rcvq.begin(); it != g_chan.rcvq.end();) {
    ApiEngineMsg m;
    const bool decoded = api_decode_engine_msg(it->msg.data(), it->msg.size(), &m);
    const bool closed = decoded && m.msgtype == kMtClosed;
    if (it->channel == ch && it->seq_nr == blk.channel_seq_nr && !closed) {
      if (const MtCounters* mc = decoded ? CountersOf(m.msgtype) : nullptr) Add(mc->disc);
      it = g_chan.rcvq.erase(it);
    } else {
      ++it;
    }
  }
  if (blk.send_ack_pending) --g_chan.nr_channels_to_ack;
  if (g_chan.channel4_accept_on_receive == static_cast<int>(ch)) g_chan.channel4_accept_on_receive = -1;
  g_chan.deleted_txs.erase_channel(ch);
  blk.send_ack_pending = false;
  blk.allocated = false;
  blk.open = false;
  // Every receive waiting now looks at its channel list again.
  g_chan.revalidate_receive_channel_list = static_cast<int>(2 * g_chan.nr_receive_message_calls_waiting);
  // The last channel given back: the interface is not started any more,
  // and the process's credit records go with it.
  if (--g_chan.allocated == 0) {
    g_api_bInitialised = false;
    fct_app_shutdown();
  }
}

// Whether the engine the process knows still publishes itself, read afresh
// rather than from what the process keeps of it.
bool EngineStillPublished() {
  char text[64];
  const uint32_t pid = ReadAcpParameter("acp_pid", &text);
  return pid != 0 && pid == g_api_AcpPid && strcmp(text, g_chan.acp_pid_text) == 0 &&
         ReadAcpParameter("acp_ipchdl") == g_api_AcpIpcHdl;
}

// The engine that named a counter slot is ending or gone: the process
// forgets it and looks for the one published now, and goes on counting in
// its private block.
void LeaveEngineThatEnds(uint32_t page, uint32_t offset) {
  detach_from_dead_acp();
  api__refresh_acp_status();
  ERR_TRACE(env_sbs_api, "counter slot %u of page %u named by an engine that is gone", offset, page);
}

// Moves the process's counters into the shared slot the engine named in an
// opened message, once. The engine made the slot for this process: a page
// that cannot be mapped, or a slot of another process, is an inconsistency
// that stops the process. Only the engine's own messages are taken so (the
// link to it, `from_engine`), while the engine lives; a descriptor that does
// not name a slot (page 0, or past the page's ten) leaves the private block
// in use.
void map_process_counters(const uint8_t* msg, size_t len, bool from_engine) {
  if (own_process_counters_mapped || len < 76) return;
  uint32_t page, offset;
  memcpy(&page, msg + 68, 4);
  memcpy(&offset, msg + 72, 4);
  if (page == 0 || offset >= 10) return;
  if (!from_engine) {
    ERR_TRACE(env_sbs_api, "counter slot %u of page %u named by another process than the engine", offset, page);
    return;
  }
  // The message may have waited in the link while the engine ended, before
  // anything of the process learnt of the end: the engine's page may be
  // gone by now, or made again for other processes. The engine is looked at
  // once more, and the process leaves it if it is gone.
  if (QBX_STATUS_FAILED(api__refresh_acp_status())) {
    detach_from_dead_acp();
    ERR_TRACE(env_sbs_api, "counter slot %u of page %u named by an engine that is gone", offset, page);
    return;
  }
  // An engine that ends takes back its published id before it removes its
  // pages, and may still run a while after: a page that is not there, or
  // not this process's, is only an inconsistency while the engine the
  // process knows is still the one published.
  auto* base = static_cast<uint8_t*>(knl_map_shmem_area(env_get_prc_ctr_section_name(page), 15320));
  if (!base && !EngineStillPublished()) {
    LeaveEngineThatEnds(page, offset);
    return;
  }
  knl_assert(base != nullptr, "own_process_counters_ptr != ((void *)0)", __FILE__, __LINE__);
  auto* slot = reinterpret_cast<rsc_prc_cntr_t*>(base + 1532u * offset);
  g_api_our_pid = knl_get_my_pid();
  if (slot->process_id != g_api_our_pid && !EngineStillPublished()) {
    knl_unmap_shmem_area(base);
    LeaveEngineThatEnds(page, offset);
    return;
  }
  knl_assert(slot->process_id == g_api_our_pid, "own_process_counters_ptr->process_id == g_api_our_pid", __FILE__,
             __LINE__);
  // The engine's framing of the block stays; the counts so far move in.
  rsc_prc_cntr_t copy = own_process_counters_ptr ? *own_process_counters_ptr : rsc_prc_cntr_t{};
  memcpy(copy.intro, slot->intro, sizeof copy.intro);
  memcpy(copy.last_process_counter, slot->last_process_counter, sizeof copy.last_process_counter);
  copy.block_in_use = 1;
  // The declarations the engine has counted in the slot stay.
#define KEEP_ENGINE_COUNTER(name) copy.name = slot->name;
  RSC_ENGINE_PRC_COUNTERS(KEEP_ENGINE_COUNTER)
#undef KEEP_ENGINE_COUNTER
  char name[sizeof copy.process_name + 1] = {};
  knl_get_process_name(name, sizeof name);
  memcpy(copy.process_name, name, sizeof copy.process_name);
  char image[sizeof copy.image_name + 1] = {};
  knl_get_process_image_name(nullptr, image, sizeof image);
  memcpy(copy.image_name, image, sizeof copy.image_name);
  *slot = copy;
  own_process_counters_ptr = slot;
  own_process_counters_mapped = true;
  own_process_counters_offset = offset;
}

}  // namespace

// Every message of the engine to the process, run by the event loop: a
// message for a channel that is not the one it was sent to is dropped, the
// others are queued for the receive calls.
extern "C" qbx_status_t api_cb_acp2app_app_message(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ApiEngineMsg m;
  if (msglen < 0 || !api_decode_engine_msg(msgptr, static_cast<size_t>(msglen), &m)) return QBX_STS_OK;
  const uint32_t ch = m.channel & 0xFFFFu;
  const auto seq = static_cast<uint16_t>(m.channel >> 16);
  const MtCounters* mc = CountersOf(m.msgtype);
  if (mc) {
    Add(mc->rcvd);
    Add(mc->bytes[KindOf(ch)], static_cast<uint32_t>(msglen));
  }
  // A credit grant belongs to the facility and direction, whatever became of
  // the channel that waited: the credit is there for every sender of the
  // process at once.
  if (m.msgtype == kMtCredit) {
    uint32_t dir = 0;
    if (m.msglen == 4) memcpy(&dir, m.data, 4);
    if (m.msglen != 4) {
      // Not a grant as the engine makes them: the senders that wait ask
      // again rather than wait for ever for one.
      ERR_TRACE(env_sbs_api, "api__wait_for_fct_credit: fatal error %d", static_cast<int>(QBX_STS_TRUNCATED));
      fct_acp2app_credit_unreadable(m.fac_id);
      msg_from_acp_rcvd = true;
      if (mc) Add(mc->disc);
      if (g_api_active_in_comserver) evt_gen(env_sbs_api, API_EVT_ACP2CSV_MSG, nullptr, 0);
      return QBX_STS_OK;
    }
    if (fct_app_req_pending(m.fac_id, dir)) {
      fct_acp2app_rcv_credit(m.fac_id, dir);
      // Taken as a queued message is: the poll ends and the senders go on.
      msg_from_acp_rcvd = true;
      Add(&rsc_prc_cntr_t::qbx_mt_credit_dlvr);
      // The command server makes the calls it holds for credit again.
      if (g_api_active_in_comserver) evt_gen(env_sbs_api, API_EVT_ACP2CSV_MSG, nullptr, 0);
    } else if (mc) {
      Add(mc->disc);
    }
    return QBX_STS_OK;
  }
  if (ch != 0) {
    const bool valid = ch <= API_MAX_CHANNELS && g_chan.blocks[ch].allocated &&
                       g_chan.blocks[ch].channel_seq_nr == seq && !g_chan.blocks[ch].close_in_progress;
    if (!valid) {
      if (mc) Add(mc->disc);
      ERR_TRACE(env_sbs_api, "%s %d api_cb_acp2app_app_message - discarding message (seq %d cf. %d)",
                api_qbx_mt_xxxx_symbol(m.msgtype), static_cast<int>(ch), static_cast<int>(seq),
                ch <= API_MAX_CHANNELS ? static_cast<int>(g_chan.blocks[ch].channel_seq_nr) : 0);
      return QBX_STS_OK;
    }
    // A transaction the application rejected: its messages are dropped,
    // up to and including its rejected message.
    if (auto del = FindDeletedTx(ch, m.tid); del != g_chan.deleted_txs.end()) {
      if (mc) Add(mc->disc);
      if (m.msgtype == kMtRejected) g_chan.deleted_txs.erase(del);
      return QBX_STS_OK;
    }
    ChanBlk& blk = g_chan.blocks[ch];
    if (m.msgtype == kMtRejected && (blk.open_flags & kFlagClient) && SameTid(m.tid, blk.tid))
      blk.undelivered_3rd_party_reject = true;
    if (m.msgtype == kMtClosed) g_chan.blocks[ch].close_in_progress = true;
    // The opened message of a channel of an engine that is gone, told only
    // after the engine now running took over its handle, names a slot of the
    // old engine's page: the counters stay where they are.
    if (m.msgtype == kMtOpened && !ChannelLost(blk)) {
      uint32_t sender = 0;
      const bool from_engine = ipc_sender_handle(msgptr, &sender) && g_api_AcpIpcHdl != 0 &&
                               sender == g_api_AcpIpcHdl;
      map_process_counters(static_cast<const uint8_t*>(msgptr), static_cast<size_t>(msglen), from_engine);
    }
  }
  RcvqEntry entry;
  entry.channel = ch;
  entry.seq_nr = seq;
  // The whole message, also what its data length leaves out (the counter
  // slot's descriptor of an opened message).
  entry.msg.assign(static_cast<const uint8_t*>(msgptr), static_cast<const uint8_t*>(msgptr) + msglen);
  const uint32_t number = ch;
  memcpy(entry.msg.data(), &number, 4);
  g_chan.rcvq.push_back(std::move(entry));
  // Queued: a poll ends (a message dropped above does not end one).
  msg_from_acp_rcvd = true;
  // The command server learns that something came (it polls its parked calls then).
  if (g_api_active_in_comserver) evt_gen(env_sbs_api, API_EVT_ACP2CSV_MSG, nullptr, 0);
  return QBX_STS_OK;
}

namespace {

bool Listed(const uint32_t* prcvchan, uint32_t ch) {
  if (prcvchan == reinterpret_cast<const uint32_t*>(static_cast<intptr_t>(-1))) return true;
  for (size_t i = 0; i < API_MAX_CHANNELS && prcvchan[i] != 0; ++i)
    if (prcvchan[i] == ch) return true;
  return false;
}

// What a transaction message does to its channel as it is delivered; false
// when the library consumes it (a prepare it answers itself).
bool TakeTxMessage(uint32_t ch, const ApiEngineMsg& m) {
  ChanBlk& blk = g_chan.blocks[ch];
  const bool server = !(blk.open_flags & kFlagClient);
  switch (m.msgtype) {
    case kMtMsg1:
    case kMtMsg1Uncertain:
      api__process_dtx_start(ch, &m.tid);
      blk.in_trans = true;
      blk.need_tid = false;
      blk.tid = m.tid;
      blk.asked_to_vote = false;
      blk.tx_vote_state = 0;
      Add(&rsc_prc_cntr_t::api_app_started_tx);
      return true;
    case kMtPrepare: {
      if (!server || !blk.in_trans || !SameTid(m.tid, blk.tid)) return true;
      blk.asked_to_vote = true;
      const uint32_t explicit_prepare = 0x200, explicit_accept = 0x004;
      if (blk.tx_vote_state == 1) {
        ERR_TRACE(env_sbs_api, "performing posted accept");
        Add(&rsc_prc_cntr_t::qbx_accept_tx_srv_unpost);
        AcceptTx(ch, 0, blk.tx_vote_reason);
        return false;
      }
      if (blk.open_flags & explicit_prepare) {
        if (!(blk.open_flags & explicit_accept)) g_chan.channel4_accept_on_receive = static_cast<int>(ch);
        return true;
      }
      if (!(blk.open_flags & explicit_accept)) {
        ERR_TRACE(env_sbs_api, "performing non-aborted implied accept");
        Add(&rsc_prc_cntr_t::qbx_accept_tx_srv_imac_impr);
        AcceptTx(ch, 0, 0);
      }
      return false;
    }
    case kMtAccepted:
      if (server) api__process_dtx_commit(ch, &m.tid);
      if (server && !blk.send_ack_pending) {
        blk.send_ack_pending = true;
        blk.ack_tid = m.tid;
        ++g_chan.nr_channels_to_ack;
      }
      Add(&rsc_prc_cntr_t::api_app_completed_tx);
      return true;
    case kMtRejected:
      api__process_dtx_rollback(ch, &m.tid);
      TxAfterburn(ch, m.tid, false);
      if (auto del = FindDeletedTx(ch, m.tid); del != g_chan.deleted_txs.end()) {
        ERR_TRACE(env_sbs_api, "%s %d api__cb_message_from_acp - losing tx from deleted tx list",
                  api_qbx_mt_xxxx_symbol(m.msgtype), static_cast<int>(ch));
        g_chan.deleted_txs.erase(del);
        Add(&rsc_prc_cntr_t::api_app_reject_tx_end);
      }
      blk.undelivered_3rd_party_reject = false;
      Add(&rsc_prc_cntr_t::api_app_completed_tx);
      return true;
    default:
      return true;
  }
}

// Hands the first queued message of a listed channel to the caller; false
// when there is none.
bool Deliver(const uint32_t* prcvchan, uint32_t* pchannel, void* pmsg, uint32_t maxlen, api_msgsb_t* pmsgsb,
             qbx_status_t* sts) {
  for (auto it = g_chan.rcvq.begin(); it != g_chan.rcvq.end();) {
    ApiEngineMsg m;
    // A prepare that completes a posted accept is taken whatever the list.
    const bool decoded = api_decode_engine_msg(it->msg.data(), it->msg.size(), &m);
    const bool posted = decoded && m.msgtype == kMtPrepare && it->channel != 0 &&
                        g_chan.blocks[it->channel].allocated &&
                        g_chan.blocks[it->channel].channel_seq_nr == it->seq_nr &&
                        g_chan.blocks[it->channel].tx_vote_state == 1;
    if (!decoded || m.msgtype == kMtTid || m.msgtype == kMtCredit || (!Listed(prcvchan, it->channel) && !posted)) {
      ++it;
      continue;
    }
    ChanBlk* blk = it->channel ? &g_chan.blocks[it->channel] : nullptr;
    // A message for a block freed (or given to a new channel) since it came
    // was meant for the block's earlier user: it is dropped, and its block
    // is not freed a second time. So is work of an engine the program was
    // told is gone (EngineGone).
    if (blk &&
        (!(blk->allocated && blk->channel_seq_nr == it->seq_nr) || (blk->engine_gone_told && IsTxWork(m.msgtype)))) {
      if (const MtCounters* mc = CountersOf(m.msgtype)) Add(mc->disc);
      it = g_chan.rcvq.erase(it);
      continue;
    }
    const RcvqEntry entry = g_chan.rcvq.take(it);
    const bool current = blk != nullptr;
    const int kind = KindOf(entry.channel);
    if (const MtCounters* mc = CountersOf(m.msgtype)) Add(mc->dlvr[kind]);
    if ((current && !TakeTxMessage(entry.channel, m)) || !Listed(prcvchan, entry.channel)) {
      it = g_chan.rcvq.begin();  // the queue may have changed
      continue;
    }
    g_chan.last_kind = kind;
    *pchannel = entry.channel;
    memset(pmsgsb, 0, sizeof *pmsgsb);
    pmsgsb->msgtype = m.msgtype;
    pmsgsb->usrhdl = current ? blk->usrhdl : nullptr;
    pmsgsb->tid = m.tid;
    pmsgsb->evtnum = m.evtnum;
    const uint32_t n = m.msglen < maxlen ? m.msglen : maxlen;
    if (n) memcpy(pmsg, entry.msg.data() + API_ACP2APP_HDR_LEN, n);
    pmsgsb->msglen = n;
    *sts = n < m.msglen ? QBX_STS_TRUNCATED : QBX_STS_OK;
    if (current && m.msgtype == kMtOpened) {
      api__process_dtx_open(entry.channel);
      blk->open = true;
      blk->fac_id = m.fac_id;
      Add(&rsc_prc_cntr_t::process_spare_1);
    } else if (current && m.msgtype == kMtClosed) {
      FreeChannel(entry.channel);
    }
    return true;
  }
  return false;
}

// Once another engine runs, a listed channel of the engine that went ends
// with its closed message (status QBX_STS_ACPNOTVIA), after whatever that
// engine had sent it; the channel is free then. False when there is none.
bool DeliverLostClose(const uint32_t* prcvchan, uint32_t* pchannel, void* pmsg, uint32_t maxlen, api_msgsb_t* pmsgsb,
                      qbx_status_t* sts) {
  for (uint32_t ch = 1; ch <= API_MAX_CHANNELS; ++ch) {
    const ChanBlk& blk = g_chan.blocks[ch];
    if (!blk.allocated || !ChannelLost(blk) || !Listed(prcvchan, ch)) continue;
    const int kind = KindOf(ch);
    if (const MtCounters* mc = CountersOf(kMtClosed)) Add(mc->dlvr[kind]);
    g_chan.last_kind = kind;
    *pchannel = ch;
    memset(pmsgsb, 0, sizeof *pmsgsb);
    pmsgsb->msgtype = kMtClosed;
    pmsgsb->usrhdl = blk.usrhdl;
    const uint32_t data[2] = {static_cast<uint32_t>(QBX_STS_ACPNOTVIA), 0};
    const uint32_t n = maxlen < sizeof data ? maxlen : static_cast<uint32_t>(sizeof data);
    if (n) memcpy(pmsg, data, n);
    pmsgsb->msglen = n;
    *sts = n < sizeof data ? QBX_STS_TRUNCATED : QBX_STS_OK;
    FreeChannel(ch);
    return true;
  }
  return false;
}

void api_fill_message_header(api_app2acp_msg_hdr_t* hdr, uint32_t ch) {
  // Taken afresh: a child forked after the start sends as itself.
  hdr->pid = g_api_our_pid = knl_get_my_pid();
  hdr->ipchdl = g_api_our_ipchdl = ipc_get_handle();
  hdr->channel = ch == 0 ? 0 : (ch | (static_cast<uint32_t>(g_chan.blocks[ch].channel_seq_nr) << 16));
  hdr->seq_nr = ch == 0 ? 0 : g_chan.blocks[ch].tx_seq_nr;
  hdr->fac_id = ch == 0 ? 0 : g_chan.blocks[ch].fac_id;
}

// Dispatches the queued events and waits up to `ms` for the link (the
// lock let go only while the poll waits), until a message of the engine is
// queued or nothing more comes.
qbx_status_t api_poll_for_msgs(int ms) {
  for (;;) {
    if (QBX_STATUS_FAILED(evt_dispatch()) || msg_from_acp_rcvd) {
      msg_from_acp_rcvd = false;
      return QBX_STS_OK;
    }
    if (knl_io_poll(ms) <= 0) return ms != 0 ? QBX_STS_OK : QBX_STS_TIMOUT;
  }
}

// Takes the engine's messages off the link, wakes the calls that wait for
// them after every poll, and calls the application's wake-up routine
// (without the lock, so that it may call the interface): at least every
// 100 ms while the engine lives. Once the engine is lost it wakes the
// waiting calls a last time and ends, forgotten, so that the next request
// that reaches an engine starts a new one.
void* api_polling_thread(void*) {
  knl_thr_qbx_lock();
  while (!g_chan.stop_polling && !api_ending() && !QBX_STATUS_FAILED(g_acpsts)) {
    api_poll_for_msgs(100);
    knl_thr_bro_event();
    if (void (*wakeup)(void) = g_api_wakeup_routine) {
      const int depth = knl_thr_unlock_all(&glo_qbx_lock);
      wakeup();
      knl_thr_yield();
      if (knl_thr_relock(&glo_qbx_lock, depth) != 0) knl_die("Thread lock failed", __FILE__, __LINE__);
    }
  }
  knl_thr_bro_event();
  g_chan.poller_running = false;
  knl_thr_qbx_unlock();
  return nullptr;
}

// Forgets the engine, so that the next look reads the shared parameters,
// and takes the counters out of its shared page: the process counts into
// its private block again, from where the slot stood.
void detach_from_dead_acp() {
  g_api_AcpPid = g_api_AcpIpcHdl = g_api_AcpIpcLock = 0;
  if (!own_process_counters_mapped) return;
  rsc_prc_cntr_t* slot = own_process_counters_ptr;
  if (rsc_prc_cntr_t* own = api_private_counters()) *own = *slot;
  if (own_process_counters_ptr == slot) own_process_counters_ptr = api_private_counters();
  own_process_counters_mapped = false;
  knl_unmap_shmem_area(reinterpret_cast<uint8_t*>(slot) - 1532u * own_process_counters_offset);
}

void StartPollingThread() {
  if (g_chan.poller_running || g_chan.stop_polling) return;
  // A thread that ended with its engine has let the lock go for the last
  // time: it is done with.
  if (knl_thr_thread_t* ended = polling_thread_id) {
    polling_thread_id = nullptr;
    knl_thr_join(ended);
    std::free(ended);
  }
  polling_thread_id = knl_thr_create_thread(api_polling_thread, nullptr);
  knl_assert(polling_thread_id != nullptr, "polling_thread_id != ((void *)0)", __FILE__, __LINE__);
  g_chan.poller_thrid = knl_thr_thrid(polling_thread_id);
  g_chan.poller_running = true;
  // At exit the thread ends before what it uses is destroyed: the statics
  // made before the first thread started are destroyed after this runs.
  static const bool stopped_at_exit = std::atexit(api_stop_polling) == 0;
  (void)stopped_at_exit;
}

// Sends a request to the engine, blocking, gathered from `pieces` (ended
// by a piece without a pointer; the first holds the request's header).
// With `hold` the request is kept back instead, to go with the next
// request of the same call in one write, which the engine then takes in
// one pass (a message and its accept); the call sends a request still
// held at its end (SendHeldMessage).
qbx_status_t SendMessageOnce(uint32_t event, const ipc_msg_array_t* pieces, bool hold) {
  size_t len = 0;
  for (const ipc_msg_array_t* p = pieces; p->msgptr_p; ++p) len += p->msglen;
  if (len > IPC_MAX_BODY) return QBX_STS_INVBUFLEN;
  if (hold) {
    // The engine is looked for when the request that takes this one
    // along is sent.
    g_chan.held_body.clear();
    g_chan.held_body.reserve(len);
    for (const ipc_msg_array_t* p = pieces; p->msgptr_p; ++p) {
      const auto* bytes = static_cast<const uint8_t*>(p->msgptr_p);
      g_chan.held_body.insert(g_chan.held_body.end(), bytes, bytes + p->msglen);
    }
    g_chan.held_event = event;
    g_chan.held = true;
    g_chan.last_sent = static_cast<uint32_t>(len);
    return QBX_STS_OK;
  }
  qbx_status_t sts = api__refresh_acp_status();
  if (QBX_STATUS_FAILED(sts)) {
    // The engine was found gone before the loss of its link came in; the
    // refresh forgot it, so that loss will not be taken for it. The process
    // leaves the engine here, and the request goes to an engine published
    // since, if there is one.
    detach_from_dead_acp();
    sts = api__refresh_acp_status();
  }
  if (QBX_STATUS_FAILED(sts)) {
    g_chan.held = false;
    return sts;
  }
  // A request of a channel goes only to the engine the channel was opened
  // with; its open request binds it to the engine it goes to.
  ChanBlk* blk = nullptr;
  if (pieces[0].msgptr_p && pieces[0].msglen >= sizeof(api_app2acp_msg_hdr_t)) {
    uint32_t value;
    memcpy(&value, static_cast<const uint8_t*>(pieces[0].msgptr_p) + offsetof(api_app2acp_msg_hdr_t, channel), 4);
    const uint32_t ch = value & 0xFFFFu;
    if (ch >= 1 && ch <= API_MAX_CHANNELS && g_chan.blocks[ch].allocated &&
        g_chan.blocks[ch].channel_seq_nr == static_cast<uint16_t>(value >> 16))
      blk = &g_chan.blocks[ch];
  }
  bool held = g_chan.held;
  g_chan.held = false;
  const std::vector<uint8_t> held_body = held ? std::move(g_chan.held_body) : std::vector<uint8_t>{};
  // A send that fails while the engine lives is tried again after 1, 2, 3,
  // 4 and 5 seconds; an engine that lives and still takes nothing ends the
  // process. Once the engine is gone the request goes to the engine that
  // took over, if one has been published.
  for (int retries = 0;;) {
    if (blk) {
      if (ChannelLost(*blk)) return QBX_STS_ACPNOTVIA;
      if (blk->engine_gen == 0) blk->engine_gen = g_chan.engine_gen;
    }
    sts = QBX_STS_OK;
    if (held) {
      // Queued on the link without a write of its own: the blocking send
      // below writes it with the request. Without room for it there (bytes
      // of an earlier failed send still wait) it goes at once.
      ipc_msg_array_t first[2] = {{held_body.data(), static_cast<uint32_t>(held_body.size())}, {nullptr, 0}};
      sts = ipc_send_n(env_sbs_api, g_chan.held_event, first, 1, g_api_AcpIpcHdl, g_api_AcpIpcLock);
      if (sts == IPC_STS_EAGAIN)
        sts = ipc_send_n(env_sbs_api, g_chan.held_event, first, 0, g_api_AcpIpcHdl, g_api_AcpIpcLock);
      if (!QBX_STATUS_FAILED(sts)) held = false;
    }
    if (!QBX_STATUS_FAILED(sts)) sts = ipc_send_n(env_sbs_api, event, pieces, 0, g_api_AcpIpcHdl, g_api_AcpIpcLock);
    if (!QBX_STATUS_FAILED(sts)) break;
    if (sts == IPC_STS_SIZE) return QBX_STS_INVBUFLEN;
    const qbx_status_t acp = api__refresh_acp_status();
    if (!QBX_STATUS_FAILED(acp) && retries < kSendRetries) {
      ++retries;
      std::this_thread::sleep_for(std::chrono::seconds(retries));
      continue;
    }
    if (!QBX_STATUS_FAILED(acp)) knl_die(err_qbx_message_text(sts), __FILE__, __LINE__);
    detach_from_dead_acp();
    const qbx_status_t now = api__refresh_acp_status();
    if (QBX_STATUS_FAILED(now)) return now;
  }
  // The request is queued on the link; the poll loop writes it (the
  // polling thread's wait ends for it).
  if (!api_in_command_process()) StartPollingThread();
  g_chan.last_sent = static_cast<uint32_t>(len);
  g_chan.talked_gen = g_chan.engine_gen;
  return QBX_STS_OK;
}

qbx_status_t api_send_n_message(uint32_t event, const ipc_msg_array_t* msgarray, bool hold = false) {
  const qbx_status_t sts = SendMessageOnce(event, msgarray, hold);
  if (QBX_STATUS_FAILED(sts)) ERR_TRACE(env_sbs_api, "ipc_send error");
  return sts;
}

qbx_status_t api_send_message(uint32_t event, const void* body, size_t len, bool hold = false) {
  const ipc_msg_array_t pieces[2] = {{body, static_cast<uint32_t>(len)}, {nullptr, 0}};
  return api_send_n_message(event, pieces, hold);
}

// A request with a message: its fixed part, the format with its NUL (a
// lone NUL when there is none) and the data, as the pieces it goes in.
struct MessagePieces {
  ipc_msg_array_t list[4];
  size_t len;
};

MessagePieces Pieces(const std::vector<uint8_t>& fixed, const char* msgfmt, const void* data, uint32_t msglen) {
  // The format was checked shorter than API_MAX_MSGFMT: its NUL is there.
  const uint32_t fmt_len = msgfmt ? static_cast<uint32_t>(strnlen(msgfmt, API_MAX_MSGFMT - 1)) : 0;
  MessagePieces m{{{fixed.data(), static_cast<uint32_t>(fixed.size())},
                   {fmt_len ? msgfmt : "", fmt_len + 1},
                   {msglen ? data : nullptr, msglen},
                   {nullptr, 0}},
                  fixed.size() + fmt_len + 1 + msglen};
  return m;
}

// Sends the request held back by this call, if the request that was to
// take it along did not go.
qbx_status_t SendHeldMessage() {
  if (!g_chan.held) return QBX_STS_OK;
  g_chan.held = false;
  const std::vector<uint8_t> body = std::move(g_chan.held_body);
  const uint32_t sent = g_chan.last_sent;
  const qbx_status_t sts = api_send_message(g_chan.held_event, body.data(), body.size());
  g_chan.last_sent = sent;
  return sts;
}

void Put32(uint8_t* buf, size_t at, uint32_t value) { memcpy(buf + at, &value, 4); }

void PutText(uint8_t* buf, size_t at, const char* text) {
  if (text) memcpy(buf + at, text, strnlen(text, API_NAME_FIELD - 1));
}

// A piece of the interface's memory, given back when it goes out of scope.
struct ApiPiece {
  explicit ApiPiece(size_t size) : data(static_cast<uint8_t*>(rdm_calloc(env_sbs_api, size))), size(size) {}
  ~ApiPiece() {
    if (data) rdm_free(env_sbs_api, data);
  }
  ApiPiece(const ApiPiece&) = delete;
  ApiPiece& operator=(const ApiPiece&) = delete;
  uint8_t* const data;
  const size_t size;
};

int CompareIntegers(const void* lo, const void* hi, uint32_t len, bool is_signed) {
  uint64_t a = 0, b = 0;
  memcpy(&a, lo, len);
  memcpy(&b, hi, len);
  if (is_signed && len < 8) {
    const unsigned shift = 64 - 8 * len;
    a = static_cast<uint64_t>(static_cast<int64_t>(a << shift) >> shift);
    b = static_cast<uint64_t>(static_cast<int64_t>(b << shift) >> shift);
  }
  if (is_signed) return static_cast<int64_t>(a) < static_cast<int64_t>(b) ? -1 : (a == b ? 0 : 1);
  return a < b ? -1 : (a == b ? 0 : 1);
}

}  // namespace

extern "C" {

qbx_status_t api_check_open_flags(uint32_t flags) {
  if (flags & kFlagClient) return flags == kFlagClient ? QBX_STS_OK : QBX_STS_INVFLAGS;
  if (!(flags & kFlagServer)) return QBX_STS_INVFLAGS;
  if (flags & ~kServerBits) return QBX_STS_INVFLAGS;
  const uint32_t callout = flags & kCallOutBits;
  if (callout != 0 && callout != 0x010 && callout != 0x020) return QBX_STS_INVFLAGS;
  return QBX_STS_OK;
}

qbx_status_t api__check_evtnumlist(const uint8_t* pevtnum) {
  if (!pevtnum) return QBX_STS_OK;
  bool range = false;
  int last = -1;
  // A list has at most one entry per byte value and marker; anything longer
  // than that without its end is refused rather than read further.
  for (size_t i = 0; i < 4096; ++i) {
    const uint8_t v = pevtnum[i];
    if (v == kEvtEnd) return range ? QBX_STS_INVEVTRAN : QBX_STS_OK;
    if (v == kEvtUser || v == kEvtQbx) {
      range = false;
      continue;
    }
    if (v == kEvtTo) {
      if (range || last < 0) return QBX_STS_INVEVTRAN;
      range = true;
      continue;
    }
    if (range && (v < last || v > 250)) return QBX_STS_INVEVTRAN;
    range = false;
    last = v;
  }
  return QBX_STS_INVEVTRAN;
}

void api__add_evtnums_to_bitset(const uint8_t* pevtnum, uint8_t* qbx_bitset, uint8_t* user_bitset) {
  if (!pevtnum) return;
  uint8_t* target = qbx_bitset;
  bool range = false;
  int last = -1;
  for (size_t i = 0; i < 4096 && pevtnum[i] != kEvtEnd; ++i) {
    const uint8_t v = pevtnum[i];
    if (v == kEvtUser || v == kEvtQbx) {
      target = v == kEvtUser ? user_bitset : qbx_bitset;
      range = false;
    } else if (v == kEvtTo) {
      range = true;
    } else {
      const int from = range && last >= 0 && last < v ? last : v;
      for (int n = from; n <= v; ++n) target[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
      range = false;
      last = v;
    }
  }
}

qbx_status_t api_check_keysegs(uint32_t flags, uint32_t* numseg, const api_keyseg_t* pkeyseg, uint32_t* total_len) {
  *total_len = 0;
  if (flags & kFlagClient) return *numseg != 0 ? QBX_STS_INVNUMSEG : QBX_STS_OK;
  if (flags & (0x010 | 0x020)) {
    *numseg = 0;
    return QBX_STS_OK;
  }
  if (*numseg == 0 || *numseg > API_MAX_KEYSEGS) return QBX_STS_INVNUMSEG;
  if (!pkeyseg) return QBX_STS_INVPKEYSEG;
  uint64_t sum = 0;
  for (uint32_t i = 0; i < *numseg; ++i) {
    const api_keyseg_t& ks = pkeyseg[i];
    if (ks.ks_type == 0 || ks.ks_type == 1) {
      if (ks.ks_length != 1 && ks.ks_length != 2 && ks.ks_length != 4 && ks.ks_length != 8) return QBX_STS_INVKSLENGTH;
      if (!ks.ks_lo_bound || !ks.ks_hi_bound) return QBX_STS_INVARGPTR;
      if (CompareIntegers(ks.ks_lo_bound, ks.ks_hi_bound, ks.ks_length, ks.ks_type == 0) > 0) return QBX_STS_UPPLESLOW;
    } else if (ks.ks_type == 2) {
      if (ks.ks_length == 0 || ks.ks_length > API_MAX_KEYLEN) return QBX_STS_INVKSLENGTH;
      if (!ks.ks_lo_bound || !ks.ks_hi_bound) return QBX_STS_INVARGPTR;
      if (strncmp(static_cast<const char*>(ks.ks_lo_bound), static_cast<const char*>(ks.ks_hi_bound), ks.ks_length) > 0)
        return QBX_STS_UPPLESLOW;
    } else {
      return QBX_STS_INVKSTYPE;
    }
    sum += ks.ks_length;
  }
  if (sum > API_MAX_KEYLEN) return QBX_STS_INVKSLENGTH;
  *total_len = static_cast<uint32_t>(sum);
  return QBX_STS_OK;
}

qbx_status_t api__process_dtx_start(uint32_t, const qbx_tid_t*) { return QBX_STS_OK; }
qbx_status_t api__process_dtx_open(uint32_t) { return QBX_STS_OK; }
qbx_status_t api__process_dtx_commit(uint32_t, const qbx_tid_t*) { return QBX_STS_OK; }
qbx_status_t api__process_dtx_rollback(uint32_t, const qbx_tid_t*) { return QBX_STS_OK; }

qbx_status_t api__channel_open(uint32_t channel) {
  if (channel == 0 || channel > API_MAX_CHANNELS) return QBX_STS_INVCHANNEL;
  const ChanBlk& blk = g_chan.blocks[channel];
  if (!blk.allocated || !blk.open) return QBX_STS_CHANOTOPE;
  return ChannelLost(blk) ? QBX_STS_ACPNOTVIA : QBX_STS_OK;
}

uint32_t api_receive_calls_waiting(void) {
  ApiCallLock guard;
  return g_chan.nr_receive_message_calls_waiting;
}

void api_stop_polling(void) {
  g_chan.stop_polling = true;
  knl_thr_thread_t* poller = polling_thread_id;
  if (!poller) return;
  polling_thread_id = nullptr;
  if (knl_thr_thrid(poller) != knl_thr_my_thrid()) {
    // The thread ends at its next look at the flag, which it makes with
    // the lock: a caller inside a call lets it go meanwhile.
    const int depth = knl_thr_unlock_all(&glo_qbx_lock);
    knl_thr_join(poller);
    if (knl_thr_relock(&glo_qbx_lock, depth) != 0) knl_die("Thread lock failed", __FILE__, __LINE__);
  } else {
    knl_thr_detach(poller);  // the process ends from its wake-up routine
  }
  std::free(poller);
}

qbx_status_t api__cb_ipc_lost(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen < 4 || g_api_AcpIpcHdl == 0) return QBX_STS_OK;
  uint32_t lost;
  memcpy(&lost, msgptr, 4);
  if (lost != g_api_AcpIpcHdl) return QBX_STS_OK;
  // No request went to the engine known now: the link lost was an earlier
  // engine's, whose handle the new one took over (its loss was found out
  // when the new one was).
  if (g_chan.talked_gen != g_chan.engine_gen) return QBX_STS_OK;
  // A link to the engine's handle is still open: the one lost was an
  // earlier engine's, found ended only once the engine known now had taken
  // over its listening port.
  if (knl_ipc_connected(lost)) return QBX_STS_OK;
  // Every later call fails until the shared parameters name another engine.
  g_api_dead_acp_pid = g_api_AcpPid;
  g_api_dead_acp_ipchdl = g_api_AcpIpcHdl;
  detach_from_dead_acp();
  g_acpsts = QBX_STS_ACPNOTVIA;
  // The engine ran down this process's channels with the link: none of
  // them is known to an engine any more.
  ++g_chan.engine_gen;
  g_chan.engine_id.clear();
  msg_from_acp_rcvd = true;
  return QBX_STS_OK;
}

const api_qbx_mt_text_t api_qbx_mt_texts[16] = {
    {"qbx_mt_msg1", "first message of a transaction"},
    {"qbx_mt_msgn", "nth message (i.e. not the first) of a tx"},
    {"qbx_mt_msg1_uncertain", "first message - might have been received"},
    {"qbx_mt_reply", "message sent by a server to a client"},
    {"qbx_mt_prepare", "expects server to accept or reject"},
    {"qbx_mt_qbx_event", "received message is an QBX event"},
    {"qbx_mt_user_event", "received message is a user event"},
    {"qbx_mt_accepted", "tx has been accepted by all participants"},
    {"qbx_mt_rejected", "specified tx was rejected by a participant"},
    {"qbx_mt_opened", "channel opened"},
    {"qbx_mt_closed", "channel closed by QBX"},
    {"qbx_mt_request_info", "message from qbx_request_info"},
    {"qbx_mt_set_info", "message from qbx_set_info"},
    {"qbx_mt_rettosend", "message has been returned to sender"},
    {"qbx_mt_tid", "reserved to Tarvent"},
    {"qbx_mt_credit", "reserved to Tarvent"},
};

const char* api_qbx_mt_xxxx_symbol(int32_t mt) {
  if (mt >= 0 && mt < 16) return api_qbx_mt_texts[mt].symbol;
  thread_local char invalid[32];
  snprintf(invalid, sizeof invalid, "Invalid mt (%d)", static_cast<int>(mt));
  return invalid;
}

qbx_status_t api__get_acp_status(void) {
  return QBX_STATUS_FAILED(g_acpsts) ? api__refresh_acp_status() : g_acpsts;
}

qbx_status_t api__refresh_acp_status(void) {
  get_acp_pid();
  get_acp_ipchdl();
  get_acp_ipclock();
  qbx_status_t sts = QBX_STS_OK;
  if (g_api_AcpPid == 0) {
    sts = QBX_STS_NOACP;
  } else if (!knl_shmem_pid_exist(g_api_AcpPid, g_chan.acp_pid_text) ||
             (g_api_AcpPid == g_api_dead_acp_pid && g_api_AcpIpcHdl == g_api_dead_acp_ipchdl)) {
    sts = QBX_STS_ACPNOTVIA;
  } else {
    g_api_dead_acp_pid = g_api_dead_acp_ipchdl = 0;
    // The pid parameter carries the engine's start time: a new engine,
    // even one under the same number, names itself differently.
    const std::string id = std::string(g_chan.acp_pid_text) + "/" + std::to_string(g_api_AcpIpcHdl);
    if (id != g_chan.engine_id) {
      g_chan.engine_id = id;
      ++g_chan.engine_gen;
    }
  }
  if (QBX_STATUS_FAILED(sts)) g_api_AcpPid = g_api_AcpIpcHdl = g_api_AcpIpcLock = 0;
  g_acpsts = sts;
  return sts;
}

#define QBX_EXPORT __attribute__((visibility("default")))

static qbx_status_t qbx_open_channel_impl(uint32_t* pchannel, uint32_t flags, const char* facnam, const char* chanam,
                                         const uint8_t* pevtnum, const char* access, uint32_t numseg,
                                         const api_keyseg_t* pkeyseg) {
  ApiCallLock guard;
  if (!Begin(false)) return QBX_STS_INVCHANNEL;
  constexpr const char* kCall = "qbx_open_channel";
  if (!pchannel) return Refused(kCall, QBX_STS_INVARGPTR);
  qbx_status_t sts = api_check_open_flags(flags);
  if (QBX_STATUS_FAILED(sts)) return Refused(kCall, sts);
  if (!facnam || TooLong(facnam)) return Refused(kCall, QBX_STS_INVFACNAM);
  if (chanam && TooLong(chanam)) return Refused(kCall, QBX_STS_INVRCPNAM);
  sts = api__check_evtnumlist(pevtnum);
  if (QBX_STATUS_FAILED(sts)) {
    // A bad range is named as a bad event number.
    ERR_TRACE(env_sbs_api, "qbx_open_channel -> QBX_STS_INVEVTNUM");
    return sts;
  }
  if (access && TooLong(access)) return Refused(kCall, QBX_STS_INVACCESS);
  uint32_t total = 0;
  sts = api_check_keysegs(flags, &numseg, pkeyseg, &total);
  if (QBX_STATUS_FAILED(sts)) return Refused(kCall, sts);

  // The request is built in the interface's memory, which ends the process
  // when the heap is exhausted: a null piece is only a size it cannot give.
  ApiPiece piece(kOpenFixedLen + kKeysegHdrLen * numseg + 2ull * total);
  if (!piece.data) return Refused(kCall, QBX_STS_INSVIRMEM);
  uint8_t* const req = piece.data;
  const uint32_t ch = AllocateChannel(flags);
  *pchannel = ch;
  if (ch == 0) {
    ERR_TRACE(env_sbs_api, "qbx_open_channel -> api_allocate_new_channel");
    return QBX_STS_TOOMANCHA;
  }
  api_app2acp_msg_hdr_t hdr;
  api_fill_message_header(&hdr, ch);
  memcpy(req, &hdr, sizeof hdr);
  Put32(req, offsetof(api_msg_open_t, flags), flags);
  PutText(req, offsetof(api_msg_open_t, facnam), facnam);
  PutText(req, offsetof(api_msg_open_t, chanam), chanam);
  api__add_evtnums_to_bitset(pevtnum, req + offsetof(api_msg_open_t, qbx_evtnum),
                             req + offsetof(api_msg_open_t, user_evtnum));
  PutText(req, offsetof(api_msg_open_t, access), access);
  Put32(req, offsetof(api_msg_open_t, numseg), numseg);
  size_t at = kOpenFixedLen;
  size_t lo_at = at + kKeysegHdrLen * numseg, hi_at = lo_at + total;
  for (uint32_t i = 0; i < numseg; ++i, at += kKeysegHdrLen) {
    const api_keyseg_hdr_t seg{static_cast<uint32_t>(pkeyseg[i].ks_type), pkeyseg[i].ks_length, pkeyseg[i].ks_offset};
    memcpy(req + at, &seg, sizeof seg);
    memcpy(req + lo_at, pkeyseg[i].ks_lo_bound, pkeyseg[i].ks_length);
    memcpy(req + hi_at, pkeyseg[i].ks_hi_bound, pkeyseg[i].ks_length);
    lo_at += pkeyseg[i].ks_length;
    hi_at += pkeyseg[i].ks_length;
  }
  sts = api_send_message((flags & kFlagClient) ? API_EVT_APP2ACP_OPEN_CLIENT : API_EVT_APP2ACP_OPEN_SERVER, req,
                  piece.size);
  if (QBX_STATUS_FAILED(sts)) {
    // No number was handed out for the block, so it is given back.
    FreeChannel(ch);
    *pchannel = 0;
    return sts;
  }
  return QBX_STS_OK;
}

static qbx_status_t qbx_close_channel_impl(uint32_t channel, uint32_t flags) {
  ApiCallLock guard;
  if (!Begin(false)) return QBX_STS_INVCHANNEL;
  if (channel == 0 || channel > API_MAX_CHANNELS) return QBX_STS_INVCHANNEL;
  if (!g_chan.blocks[channel].allocated) return QBX_STS_CHANOTOPE;
  if (flags != 0) {
    ERR_TRACE(env_sbs_api, "invalid flags");
    return QBX_STS_INVFLAGS;
  }
  // A channel of an engine that is gone is given back here: nothing of it
  // is left to tell an engine.
  if (ChannelLost(g_chan.blocks[channel])) {
    FreeChannel(channel);
    return QBX_STS_ACPNOTVIA;
  }
  // An accepted outcome still owed its acknowledgement gets it first.
  if (qbx_status_t sts = SendTxAckIfReqd(channel); QBX_STATUS_FAILED(sts)) return sts;
  uint8_t req[24] = {};
  api_app2acp_msg_hdr_t hdr;
  api_fill_message_header(&hdr, channel);
  memcpy(req, &hdr, sizeof hdr);
  const bool client = g_chan.blocks[channel].open_flags & kFlagClient;
  qbx_status_t sts = api_send_message(client ? API_EVT_APP2ACP_CLOSE_CLIENT : API_EVT_APP2ACP_CLOSE_SERVER, req, sizeof req);
  if (QBX_STATUS_FAILED(sts)) return sts;
  FreeChannel(channel);
  return QBX_STS_OK;
}

static qbx_status_t qbx_set_user_handle_impl(uint32_t channel, void* usrhdl) {
  ApiCallLock guard;
  if (!Begin(true)) return QBX_STS_INVCHANNEL;
  qbx_status_t sts = api__channel_open(channel);
  if (QBX_STATUS_FAILED(sts)) return sts;
  if (g_chan.blocks[channel].in_trans) return QBX_STS_TXACTIVE;
  g_chan.blocks[channel].usrhdl = usrhdl;
  return QBX_STS_OK;
}

static qbx_status_t qbx_receive_message_impl(uint32_t* pchannel, uint32_t flags, const uint32_t* prcvchan, void* pmsg,
                                            uint32_t maxlen, uint32_t timoutms, api_msgsb_t* pmsgsb) {
  ApiCallLock guard;
  if (!Begin(false)) return QBX_STS_INVCHANNEL;
  if (!pchannel || !pmsgsb || (maxlen != 0 && !pmsg) || !prcvchan) return QBX_STS_INVARGPTR;
  if (prcvchan == reinterpret_cast<const uint32_t*>(static_cast<intptr_t>(-1))) {
    if (g_chan.allocated == 0 && timoutms == 0xFFFFFFFFu) return QBX_STS_CHANOTOPE;
  } else {
    size_t i = 0;
    do {
      if (prcvchan[i] == 0 || prcvchan[i] > API_MAX_CHANNELS) return QBX_STS_INVCHANNEL;
      if (!g_chan.blocks[prcvchan[i]].allocated) return QBX_STS_CHANOTOPE;
    } while (prcvchan[++i] != 0 && i < API_MAX_CHANNELS);
    if (prcvchan[i] != 0) return QBX_STS_INVCHANNEL;
  }
  if (flags != 0) return Refused("qbx_receive_message", QBX_STS_INVFLAGS);
  if (g_chan.channel4_accept_on_receive != -1) {
    // The prepare was returned to the application: its receive accepts.
    const auto ch = static_cast<uint32_t>(g_chan.channel4_accept_on_receive);
    g_chan.channel4_accept_on_receive = -1;
    ERR_TRACE(env_sbs_api, "qbx_receive_message -> performing implied accept");
    Add(&rsc_prc_cntr_t::qbx_accept_tx_srv_imac_expr);
    AcceptTx(ch, 0, 0);
  }
  if (qbx_status_t sts = SendAnyPendingTxAcks(prcvchan); QBX_STATUS_FAILED(sts)) {
    ERR_TRACE(env_sbs_api, "qbx_receive_message -> api__send_any_pending_tx_acks");
    return sts;
  }
  // A time-out runs on whole-second clock readings, from the first scan
  // that found nothing.
  const bool forever = timoutms == 0xFFFFFFFFu;
  bool timing = false;
  time_t remembered = 0;
  for (;;) {
    evt_dispatch();
    qbx_status_t sts = QBX_STS_OK;
    if (Deliver(prcvchan, pchannel, pmsg, maxlen, pmsgsb, &sts)) return sts;
    sts = api__get_acp_status();
    if (QBX_STATUS_FAILED(sts)) return sts;
    if (DeliverLostClose(prcvchan, pchannel, pmsg, maxlen, pmsgsb, &sts)) return sts;
    if (timoutms == 0 && g_api_active_in_comserver) {
      ERR_TRACE(env_sbs_api, "LEAVE api_receive_selected_message with TIMEOUT");
      return QBX_STS_TIMOUT;
    }
    int64_t left = 0;
    if (!forever && timoutms != 0) {
      int64_t elapsed = 0;
      if (!timing) {
        timing = true;
        remembered = time(nullptr);
      } else {
        elapsed = (static_cast<int64_t>(time(nullptr)) - remembered) * 1000;
      }
      if (elapsed >= timoutms) return QBX_STS_TIMOUT;
      left = timoutms - elapsed;
    }
    if (!forever && timoutms == 0) return QBX_STS_TIMOUT;
    // The wait lets the other threads of the application call meanwhile.
    const int wait_ms = forever || left > 100 ? 100 : static_cast<int>(left);
    ++g_chan.nr_receive_message_calls_waiting;
    const bool went_on = WaitForEngine(wait_ms);
    --g_chan.nr_receive_message_calls_waiting;
    if (!went_on) return QBX_STS_INVCHANNEL;
    // A channel freed meanwhile (closed by another thread, or its closed
    // message taken by another receive) is not waited for.
    if (g_chan.revalidate_receive_channel_list > 0) {
      --g_chan.revalidate_receive_channel_list;
      if (prcvchan == reinterpret_cast<const uint32_t*>(static_cast<intptr_t>(-1))) {
        if (g_chan.allocated == 0 && forever) return QBX_STS_CHANOTOPE;
      } else {
        for (size_t i = 0; i < API_MAX_CHANNELS && prcvchan[i] != 0; ++i)
          if (!g_chan.blocks[prcvchan[i]].allocated) return QBX_STS_CHANOTOPE;
      }
    }
  }
}


}  // extern "C"

namespace {

// Waits up to `ms` for the engine with the lock let go, so that the other
// threads of the application may call meanwhile. While the polling thread
// runs, the caller starts the writing of what it queued and waits until
// the thread has polled (knl_thr_io_wait); else (no polling thread, or the
// caller is that thread, waiting from inside the wake-up routine) it polls
// itself and wakes the other waiting calls afterwards. What the caller's
// call has sent and delivered so far stays its own, whatever the calls of
// other threads did meanwhile. False when the interface ended meanwhile.
bool WaitForEngine(int ms) {
  const uint32_t sent = g_chan.last_sent;
  const int kind = g_chan.last_kind;
  if (g_chan.poller_running && g_chan.poller_thrid != knl_thr_my_thrid()) {
    knl_ipc_start_nb_socket_write();
    knl_thr_io_wait(ms);
  } else {
    api_poll_for_msgs(ms);
    knl_thr_bro_event();
  }
  g_chan.last_sent = sent;
  g_chan.last_kind = kind;
  return g_chan.listening && !api_ending();
}

// A server's acknowledgement of an accepted outcome, when one is owed.
qbx_status_t SendTxAckIfReqd(uint32_t ch) {
  ChanBlk& blk = g_chan.blocks[ch];
  if (!blk.allocated || !blk.open || (blk.open_flags & kFlagClient) || !blk.send_ack_pending) return QBX_STS_OK;
  ERR_TRACE(env_sbs_api, "%s %d api__send_tx_ack_if_reqd -> fire off tx acknowledge", api_qbx_mt_xxxx_symbol(kMtAccepted),
            static_cast<int>(ch));
  api_app2acp_msg_hdr_t hdr;
  api_fill_message_header(&hdr, ch);
  const std::vector<uint8_t> body = api_build_acktx_request(hdr, blk.ack_tid);
  const qbx_status_t sts = api_send_message(API_EVT_APP2ACP_ACKTX, body.data(), body.size());
  if (QBX_STATUS_FAILED(sts)) return sts;
  Add(&rsc_prc_cntr_t::api_app2acp_acctx_succ);
  Add(&rsc_prc_cntr_t::api_app2acp_acctx_bytes, API_ACKTX_LEN);
  blk.send_ack_pending = false;
  --g_chan.nr_channels_to_ack;
  return QBX_STS_OK;
}

qbx_status_t SendAnyPendingTxAcks(const uint32_t* prcvchan) {
  for (uint32_t ch = 1; ch <= API_MAX_CHANNELS && g_chan.nr_channels_to_ack > 0; ++ch) {
    if (!Listed(prcvchan, ch)) continue;
    const qbx_status_t sts = SendTxAckIfReqd(ch);
    if (QBX_STATUS_FAILED(sts)) return sts;
  }
  return QBX_STS_OK;
}

// Takes a queued block of transaction ids; false when none is queued.
bool TakeTidBlock() {
  for (auto it = g_chan.rcvq.begin(); it != g_chan.rcvq.end(); ++it) {
    ApiEngineMsg m;
    if (it->channel != 0 || !api_decode_engine_msg(it->msg.data(), it->msg.size(), &m) || m.msgtype != kMtTid)
      continue;
    if (m.msglen < 4) {  // no mask: not a block
      Add(&rsc_prc_cntr_t::qbx_mt_tid_disc);
      g_chan.rcvq.erase(it);
      return false;
    }
    g_chan.tid_next = m.tid;
    ++g_chan.tid_next.words[6];
    memcpy(&g_chan.tid_blk_mask, m.data, 4);
    char base[96];
    ERR_TRACE(env_sbs_api, " api__create_txid?allocated TID block BASE: %s SIZE: 0x%x", utl_tx_id_to_str(&m.tid, base),
              g_chan.tid_blk_mask);
    Add(&rsc_prc_cntr_t::qbx_mt_tid_dlvr);
    g_chan.rcvq.erase(it);
    return true;
  }
  return false;
}

// Starts a transaction on a client channel with a new id, fetching a block
// of ids from the engine when the current one is used up. *closed is set
// when the channel's close came meanwhile: nothing is started then.
qbx_status_t TxForeplay(uint32_t ch, bool* closed) {
  *closed = false;
  const uint16_t seq = g_chan.blocks[ch].channel_seq_nr;
  if (g_chan.tid_blk_mask == 0 || (g_chan.tid_next.words[6] & g_chan.tid_blk_mask) == 0) {
    api_app2acp_msg_hdr_t hdr;
    api_fill_message_header(&hdr, 0);
    qbx_status_t sts = api_send_message(API_EVT_APP2ACP_GET_TID, &hdr, sizeof hdr);
    if (QBX_STATUS_FAILED(sts)) return sts;
    Add(&rsc_prc_cntr_t::api_app2acp_tid_succ);
    Add(&rsc_prc_cntr_t::api_app2acp_tid_bytes, sizeof hdr);
    for (;;) {
      evt_dispatch();
      if (TakeTidBlock()) break;
      const ChanBlk& blk = g_chan.blocks[ch];
      if (!blk.allocated || blk.channel_seq_nr != seq) return QBX_STS_CHANOTOPE;
      if (blk.close_in_progress) {
        ERR_TRACE(env_sbs_api, "close received for channel %d", static_cast<int>(ch));
        *closed = true;
        return QBX_STS_OK;
      }
      sts = api__get_acp_status();
      if (!QBX_STATUS_FAILED(sts) && !WaitForEngine(100)) sts = QBX_STS_INVCHANNEL;
      if (QBX_STATUS_FAILED(sts)) {
        ERR_TRACE(env_sbs_api, " api_get_tid_allocation_message: api_receive_selected_message fatal error %d",
                  static_cast<int>(sts));
        return sts;
      }
    }
  }
  ChanBlk& blk = g_chan.blocks[ch];
  if (!blk.allocated || blk.channel_seq_nr != seq) return QBX_STS_CHANOTOPE;
  blk.tid = g_chan.tid_next;
  ++g_chan.tid_next.words[6];
  blk.tx_seq_nr = ++g_chan.tx_seq_nr;
  blk.in_trans = true;
  blk.need_tid = false;
  blk.start_msg_sent_to_acp = false;
  return QBX_STS_OK;
}

uint32_t Low32(void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Waits, with the lock let go, until the facility's credit in `msg_dir`
// lets a message of `len` bytes go from channel `ch`, which is charged.
// *closed is set when the channel's close came meanwhile: nothing is sent
// then. The other channels of the process go on meanwhile. The command
// server never waits: it gets QBX_STS_TIMOUT once the credit is asked for,
// holds the call, and makes it again when the credit has come (event
// API_EVT_ACP2CSV_MSG).
qbx_status_t WaitForCredit(uint32_t ch, uint32_t msg_dir, size_t len, bool* closed) {
  *closed = false;
  const uint16_t seq = g_chan.blocks[ch].channel_seq_nr;
  bool waiting = false;
  for (;;) {
    const ChanBlk& blk = g_chan.blocks[ch];
    if (!blk.allocated || blk.channel_seq_nr != seq) return QBX_STS_CHANOTOPE;
    if (blk.close_in_progress) {
      ERR_TRACE(env_sbs_api, "close received for channel %d", static_cast<int>(ch));
      *closed = true;
      return QBX_STS_OK;
    }
    qbx_status_t sts = QBX_STS_OK;
    if (fct_app_may_send(blk.fac_id, ch, msg_dir, static_cast<uint32_t>(len), &sts)) return QBX_STS_OK;
    if (QBX_STATUS_FAILED(sts)) return sts;
    if (!waiting) {
      waiting = true;
      ERR_TRACE(env_sbs_api, " api__wait_for_fct_credit?waiting for fac %p msg_dir %d",
                reinterpret_cast<void*>(static_cast<uintptr_t>(blk.fac_id)), static_cast<int>(msg_dir));
    }
    if (g_api_active_in_comserver) return QBX_STS_TIMOUT;
    sts = api__get_acp_status();
    if (QBX_STATUS_FAILED(sts)) return sts;
    if (!WaitForEngine(100)) return QBX_STS_INVCHANNEL;
    evt_dispatch();
  }
}

qbx_status_t AcceptTxChecked(uint32_t ch, uint32_t flags, uint32_t reason) {
  if (!Begin(false)) return QBX_STS_INVCHANNEL;
  qbx_status_t sts = api__channel_open(ch);
  if (QBX_STATUS_FAILED(sts)) return sts;
  ChanBlk& blk = g_chan.blocks[ch];
  if (!blk.in_trans) return QBX_STS_TXNOTACT;
  if (flags & ~QBX_F_ACC_FORGET_BIT) return Refused("qbx_accept_tx", QBX_STS_INVFLAGS);
  const bool client = blk.open_flags & kFlagClient;
  if (!client && !blk.asked_to_vote) {
    // Before the prepare the accept waits for it.
    if (blk.tx_vote_state != 0) return QBX_STS_TXALRACC;
    blk.tx_vote_state = 1;
    blk.tx_vote_reason = reason;
    Add(&rsc_prc_cntr_t::qbx_accept_tx_srv_post);
    return QBX_STS_OK;
  }
  api_app2acp_msg_hdr_t hdr;
  api_fill_message_header(&hdr, ch);
  const std::vector<uint8_t> body = api_build_vote_request(hdr, blk.tid, flags, reason);
  sts = api_send_message(client ? API_EVT_APP2ACP_ACCEPT_CLIENT : API_EVT_APP2ACP_ACCEPT_SERVER, body.data(), body.size());
  if (QBX_STATUS_FAILED(sts)) return sts;
  Add(client ? &rsc_prc_cntr_t::qbx_accept_tx_cli_bytes : &rsc_prc_cntr_t::qbx_accept_tx_srv_bytes, API_VOTE_LEN);
  TxAfterburn(ch, blk.tid, false);
  Add(client ? &rsc_prc_cntr_t::qbx_accept_tx_cli_succ : &rsc_prc_cntr_t::qbx_accept_tx_srv_succ);
  return QBX_STS_OK;
}

// The accept of the call, of the accept flags of send and reply, and the
// implied and posted accepts of servers; it counts its own outcome.
qbx_status_t AcceptTx(uint32_t ch, uint32_t flags, uint32_t reason) {
  const qbx_status_t sts = AcceptTxChecked(ch, flags, reason);
  if (QBX_STATUS_FAILED(sts)) Add(&rsc_prc_cntr_t::qbx_accept_tx_fail);
  return sts;
}

}  // namespace

extern "C" {

static qbx_status_t qbx_send_to_server_impl(uint32_t channel, uint32_t flags, const void* pmsg, uint32_t msglen,
                                           const char* msgfmt) {
  ApiCallLock guard;
  g_chan.last_sent = 0;
  if (!Begin(false)) return QBX_STS_INVCHANNEL;
  qbx_status_t sts = api__channel_open(channel);
  if (QBX_STATUS_FAILED(sts)) return sts;
  if (!(g_chan.blocks[channel].open_flags & kFlagClient)) return QBX_STS_INVOP4SRV;
  if ((flags & ~0x1Fu) || ((flags & QBX_F_SEN_FORGET_BIT) && !(flags & QBX_F_SEN_ACCEPT_BIT))) return QBX_STS_INVFLAGS;
  if (msglen > API_MAX_MSGLEN) return QBX_STS_INVMSGLEN;
  if (msglen != 0 && !pmsg) return QBX_STS_INVARGPTR;
  sts = api_check_msgfmt(msgfmt, msglen, api_msgfmt_send);
  if (QBX_STATUS_FAILED(sts)) return sts;
  // A rejection by another participant not yet received, or a close
  // pending: the message has nowhere to go.
  if (g_chan.blocks[channel].undelivered_3rd_party_reject) {
    ERR_TRACE(env_sbs_api, "qbx_send_to_server -> no-op (tx rejected by 3rd. party)");
    return QBX_STS_OK;
  }
  if (g_chan.blocks[channel].close_in_progress) {
    ERR_TRACE(env_sbs_api, "qbx_send_to_server -> no-op (channel close pending)");
    return QBX_STS_OK;
  }
  // The first message of a transaction that has no id yet goes as code 8
  // once its id is made.
  const bool first = g_chan.blocks[channel].nr_messages == 0;
  const uint32_t code = !first ? API_EVT_APP2ACP_SEND_NEXT
                        : g_chan.blocks[channel].start_msg_sent_to_acp && !g_chan.blocks[channel].need_tid
                            ? API_EVT_APP2ACP_SEND_STARTED
                            : API_EVT_APP2ACP_SEND_FIRST;
  const char* user = code == API_EVT_APP2ACP_SEND_FIRST ? g_api_fe_username : "";
  api_app2acp_msg_hdr_t hdr;
  const auto build = [&] {
    const ChanBlk& b = g_chan.blocks[channel];
    api_fill_message_header(&hdr, channel);
    return api_build_send_fixed(hdr, b.tid, flags, user, code == API_EVT_APP2ACP_SEND_NEXT ? 0 : Low32(b.usrhdl));
  };
  // The credit first: a send that cannot get it starts no transaction and
  // leaves the channel as it was (a send held for credit goes out later as
  // the same message).
  bool closed = false;
  sts = WaitForCredit(channel, fct_fctl_fe_to_tr, Pieces(build(), msgfmt, pmsg, msglen).len, &closed);
  if (QBX_STATUS_FAILED(sts) && sts != QBX_STS_TIMOUT) ERR_TRACE(env_sbs_api, "getting fct credit");
  if (closed) ERR_TRACE(env_sbs_api, "qbx_send_to_server -> no-op (channel close pending)");
  if (QBX_STATUS_FAILED(sts) || closed) return sts;
  // What marks the transaction as started, kept to be put back when the
  // message does not go: the next send is then the transaction's first again.
  const ChanBlk before = g_chan.blocks[channel];
  if (first && g_chan.blocks[channel].need_tid) {
    sts = TxForeplay(channel, &closed);
    if (QBX_STATUS_FAILED(sts) || closed) return sts;
  }
  ChanBlk& blk = g_chan.blocks[channel];
  ++blk.nr_messages;
  const std::vector<uint8_t> fixed = build();
  // A message with its accept: both go in one write.
  sts = api_send_n_message(code, Pieces(fixed, msgfmt, pmsg, msglen).list, (flags & QBX_F_SEN_ACCEPT_BIT) != 0);
  if (QBX_STATUS_FAILED(sts)) {
    ChanBlk& now = g_chan.blocks[channel];
    if (now.allocated && now.channel_seq_nr == before.channel_seq_nr) {
      now.nr_messages = before.nr_messages;
      now.tid = before.tid;
      now.in_trans = before.in_trans;
      now.need_tid = before.need_tid;
      now.start_msg_sent_to_acp = before.start_msg_sent_to_acp;
    }
    return sts;
  }
  if (code == API_EVT_APP2ACP_SEND_FIRST) Add(&rsc_prc_cntr_t::api_app_started_tx);
  if (!(flags & QBX_F_SEN_ACCEPT_BIT)) return QBX_STS_OK;
  const uint32_t sent = g_chan.last_sent;
  sts = AcceptTx(channel, (flags & QBX_F_SEN_FORGET_BIT) ? QBX_F_ACC_FORGET_BIT : 0, 0);
  const qbx_status_t held = SendHeldMessage();
  g_chan.last_sent = sent;
  return QBX_STATUS_FAILED(held) ? held : sts;
}

static qbx_status_t qbx_reply_to_client_impl(uint32_t channel, uint32_t flags, const void* pmsg, uint32_t msglen,
                                            const char* msgfmt) {
  ApiCallLock guard;
  g_chan.last_sent = 0;
  if (!Begin(false)) return QBX_STS_INVCHANNEL;
  qbx_status_t sts = api__channel_open(channel);
  if (QBX_STATUS_FAILED(sts)) return sts;
  ChanBlk& blk = g_chan.blocks[channel];
  if (blk.open_flags & kFlagClient) return QBX_STS_INVOP4CLI;
  if (flags & ~QBX_F_REP_ACCEPT_BIT) return QBX_STS_INVFLAGS;
  if (!blk.in_trans) return QBX_STS_TXNOTACT;
  if (msglen > API_MAX_MSGLEN) return QBX_STS_INVMSGLEN;
  if (msglen != 0 && !pmsg) return QBX_STS_INVARGPTR;
  sts = api_check_msgfmt(msgfmt, msglen, api_msgfmt_reply);
  if (QBX_STATUS_FAILED(sts)) return sts;
  if (blk.undelivered_3rd_party_reject || blk.close_in_progress) return QBX_STS_OK;
  api_app2acp_msg_hdr_t hdr;
  api_fill_message_header(&hdr, channel);
  const std::vector<uint8_t> fixed = api_build_reply_fixed(hdr, blk.tid, flags);
  const MessagePieces body = Pieces(fixed, msgfmt, pmsg, msglen);
  bool closed = false;
  sts = WaitForCredit(channel, fct_fctl_be_to_tr, body.len, &closed);
  if (QBX_STATUS_FAILED(sts) || closed) return sts;
  // A reply with its accept: both go in one write.
  sts = api_send_n_message(API_EVT_APP2ACP_REPLY, body.list, (flags & QBX_F_REP_ACCEPT_BIT) != 0);
  if (QBX_STATUS_FAILED(sts) || !(flags & QBX_F_REP_ACCEPT_BIT)) return sts;
  const uint32_t sent = g_chan.last_sent;
  sts = AcceptTx(channel, 0, 0);
  const qbx_status_t held = SendHeldMessage();
  g_chan.last_sent = sent;
  return QBX_STATUS_FAILED(held) ? held : sts;
}

static qbx_status_t qbx_reject_tx_impl(uint32_t channel, uint32_t flags, uint32_t reason) {
  if (!Begin(false)) return QBX_STS_INVCHANNEL;
  qbx_status_t sts = api__channel_open(channel);
  if (QBX_STATUS_FAILED(sts)) return sts;
  ChanBlk& blk = g_chan.blocks[channel];
  if (!blk.in_trans) return QBX_STS_TXNOTACT;
  if (flags & ~QBX_F_REJ_RETRY_BIT) return QBX_STS_INVFLAGS;
  const bool client = blk.open_flags & kFlagClient;
  api_app2acp_msg_hdr_t hdr;
  api_fill_message_header(&hdr, channel);
  const std::vector<uint8_t> body = api_build_vote_request(hdr, blk.tid, flags, reason);
  sts = api_send_message(client ? API_EVT_APP2ACP_REJECT_CLIENT : API_EVT_APP2ACP_REJECT_SERVER, body.data(), body.size());
  if (QBX_STATUS_FAILED(sts)) return sts;
  Add(&rsc_prc_cntr_t::api_app_reject_tx_begin);
  g_chan.deleted_txs.add(channel, blk.tid);
  TxAfterburn(channel, blk.tid, true);
  return QBX_STS_OK;
}

static qbx_status_t qbx_broadcast_event_impl(uint32_t channel, uint32_t flags, const void* pmsg, uint32_t msglen,
                                            uint8_t evtnum, const char* rcpnam, const char* msgfmt) {
  ApiCallLock guard;
  if (!Begin(false)) return QBX_STS_INVCHANNEL;
  qbx_status_t sts = api__channel_open(channel);
  if (QBX_STATUS_FAILED(sts)) return sts;
  if (flags != 0) {
    ERR_TRACE(env_sbs_api, "invalid flags");
    return QBX_STS_INVFLAGS;
  }
  if (msglen > API_MAX_MSGLEN) {
    ERR_TRACE(env_sbs_api, "invalid msglen");
    return QBX_STS_INVMSGLEN;
  }
  if (msglen != 0 && !pmsg) return QBX_STS_INVARGPTR;
  if (evtnum > 250) return QBX_STS_INVEVTNUM;
  if (rcpnam && strnlen(rcpnam, 31) > 30) {
    ERR_TRACE(env_sbs_api, "invalid rcpnam");
    return QBX_STS_INVRCPNAM;
  }
  sts = api_check_msgfmt(msgfmt, msglen, api_msgfmt_broadcast);
  if (QBX_STATUS_FAILED(sts)) return sts;
  ChanBlk& blk = g_chan.blocks[channel];
  if (blk.close_in_progress) {
    ERR_TRACE(env_sbs_api, "qbx_broadcast_event-> no-op (channel close pending)");
    return QBX_STS_CLOSEPEND;
  }
  const bool client = blk.open_flags & kFlagClient;
  api_app2acp_msg_hdr_t hdr;
  api_fill_message_header(&hdr, channel);
  const std::vector<uint8_t> fixed = api_build_broadcast_fixed(hdr, evtnum, rcpnam);
  const MessagePieces body = Pieces(fixed, msgfmt, pmsg, msglen);
  bool closed = false;
  sts = WaitForCredit(channel, client ? fct_fctl_brd_fe_to_tr : fct_fctl_brd_be_to_tr, body.len, &closed);
  if (QBX_STATUS_FAILED(sts)) return sts;
  if (closed) {
    ERR_TRACE(env_sbs_api, "qbx_broadcast_event-> no-op (channel close pending)");
    return QBX_STS_CLOSEPEND;
  }
  return api_send_n_message(client ? API_EVT_APP2ACP_BROADCAST_CLIENT : API_EVT_APP2ACP_BROADCAST_SERVER, body.list);
}

// Starts a transaction on a client channel. With a time limit the engine
// is told at once (code 7); without one it learns of the transaction from
// its first message.
static qbx_status_t qbx_start_tx_v3_impl(uint32_t channel, uint32_t flags, uint32_t timoutms, uint32_t joinchan) {
  g_chan.last_sent = 0;
  if (!Begin(false)) return QBX_STS_INVCHANNEL;
  qbx_status_t sts = api__channel_open(channel);
  if (QBX_STATUS_FAILED(sts)) return sts;
  if (flags != 0) return QBX_STS_INVFLAGS;
  if (!(g_chan.blocks[channel].open_flags & kFlagClient)) return QBX_STS_INVOP4SRV;
  if (g_chan.blocks[channel].in_trans) return QBX_STS_TRAALRSTA;
  if (joinchan != kAllOnes) {
    sts = api__channel_open(joinchan);
    if (QBX_STATUS_FAILED(sts)) {
      ERR_TRACE(env_sbs_api, "bad joinchan");
      return sts == QBX_STS_INVCHANNEL ? QBX_STS_INVJOINCHAN : sts;
    }
  }
  bool closed = false;
  sts = TxForeplay(channel, &closed);
  if (QBX_STATUS_FAILED(sts) || closed) return sts;
  // The bytes of the start are those of its start message: a block of ids
  // fetched on the way is counted by itself.
  g_chan.last_sent = 0;
  ChanBlk& blk = g_chan.blocks[channel];
  if (timoutms != kAllOnes) {
    blk.start_msg_sent_to_acp = true;
    api_app2acp_msg_hdr_t hdr;
    api_fill_message_header(&hdr, channel);
    api_msg_start_t start{};
    start.hdr = hdr;
    start.tid = blk.tid;
    start.timoutms = timoutms;
    start.joinchan = joinchan;
    memcpy(start.fe_username, g_api_fe_username, strnlen(g_api_fe_username, sizeof start.fe_username - 1));
    start.usrhdl = Low32(blk.usrhdl);
    sts = api_send_message(API_EVT_APP2ACP_START, &start, sizeof start);
    if (QBX_STATUS_FAILED(sts)) return sts;
  }
  Add(&rsc_prc_cntr_t::api_app_started_tx);
  return QBX_STS_OK;
}

// The id of the channel's current or last transaction (zeros before its
// first).
static qbx_status_t qbx_get_tid_impl(uint32_t channel, uint32_t flags, qbx_tid_t* ptid) {
  ApiCallLock guard;
  (void)flags;
  if (!Begin(true)) return QBX_STS_INVCHANNEL;
  qbx_status_t sts = api__channel_open(channel);
  if (QBX_STATUS_FAILED(sts)) return sts;
  if (!ptid) return QBX_STS_INVARGPTR;
  *ptid = g_chan.blocks[channel].tid;
  return QBX_STS_OK;
}

static qbx_status_t qbx_set_wakeup_impl(void (*wu_rou)(void)) {
  ApiCallLock guard;
  if (!Begin(false)) return QBX_STS_INVCHANNEL;
  g_api_wakeup_routine = wu_rou;
  // IPC allows the wake-up between the interface's calls only while a
  // routine is registered with it.
  knl_ipc_wakeup(wu_rou);
  return QBX_STS_OK;
}

// Information requests need the information or the operator privilege;
// this is known before the lock is taken, so a process without it waits
// for nothing.
static bool MayRequestInfo() {
  const int privilege = knl_get_privilege();
  if (privilege == 1 || privilege == 2) return true;
  ERR_TRACE(env_sbs_api, "qbx_request_info failed: insufficient privilege");
  return false;
}

static qbx_status_t qbx_request_info_impl(uint32_t* pchannel, uint32_t flags, const char* infcla, const char* selitm,
                                         const char* selval, const char* getitms) {
  ApiCallLock guard;
  if (!Begin(false)) return QBX_STS_INVCHANNEL;
  if (flags != 0) {
    ERR_TRACE(env_sbs_api, "invalid flags");
    return QBX_STS_INVFLAGS;
  }
  if (!pchannel || !infcla || !selitm || !selval || !getitms) return QBX_STS_INVARGPTR;
  std::vector<uint8_t> req(24, 0);
  for (const char* text : {infcla, selitm, selval, getitms}) {
    const size_t len = strnlen(text, IPC_MAX_BODY + 1);
    if (req.size() + len + 1 > IPC_MAX_BODY) {
      // Refused as the send refuses it, before a channel is taken.
      *pchannel = 0;
      ERR_TRACE(env_sbs_api, "ipc_send error");
      return QBX_STS_INVBUFLEN;
    }
    req.insert(req.end(), text, text + len + 1);
  }
  const uint32_t ch = AllocateChannel(0);
  *pchannel = ch;
  if (ch == 0) return QBX_STS_TOOMANCHA;
  api_app2acp_msg_hdr_t hdr;
  api_fill_message_header(&hdr, ch);
  hdr.fac_id = 0;
  memcpy(req.data(), &hdr, sizeof hdr);
  qbx_status_t sts = api_send_message(API_EVT_APP2ACP_GET, req.data(), req.size());
  if (QBX_STATUS_FAILED(sts)) {
    FreeChannel(ch);
    *pchannel = 0;
    return sts;
  }
  return QBX_STS_OK;
}

static qbx_status_t qbx_set_info_impl(uint32_t* pchannel, uint32_t flags, const char* infcla, const char* selitm,
                                     const char* selval, const char* setitm, const char* setval) {
  ApiCallLock guard;
  (void)pchannel, (void)flags, (void)infcla, (void)selitm, (void)selval, (void)setitm, (void)setval;
  return QBX_STS_FUNCNOTSUP;
}

// --- The exported calls: each counts its outcome ---------------------------

#define C(name) &rsc_prc_cntr_t::name
#define KIND3(name) (kind == kCli ? C(name##_cli_succ) : kind == kSrv ? C(name##_srv_succ) : C(name##_oth_succ))
#define KIND3_BYTES(name) (kind == kCli ? C(name##_cli_bytes) : kind == kSrv ? C(name##_srv_bytes) : C(name##_oth_bytes))
#define KIND2(name) (kind == kCli ? C(name##_cli_succ) : C(name##_srv_succ))
#define KIND2_BYTES(name) (kind == kCli ? C(name##_cli_bytes) : C(name##_srv_bytes))

namespace {

// The counters of one call: its failure, or its success and the bytes sent.
// A call the command server holds for credit (QBX_STS_TIMOUT) counts when
// it is made again.
qbx_status_t Counted(qbx_status_t sts, Counter fail, Counter succ, Counter bytes = nullptr) {
  if (sts == QBX_STS_TIMOUT && g_api_active_in_comserver) return sts;
  if (QBX_STATUS_FAILED(sts)) {
    Add(fail);
  } else {
    Add(succ);
    Add(bytes, g_chan.last_sent);
  }
  return sts;
}

}  // namespace

QBX_EXPORT qbx_status_t qbx_open_channel(uint32_t* pchannel, uint32_t flags, const char* facnam, const char* chanam,
                                         const uint8_t* pevtnum, const char* access, uint32_t numseg,
                                         const api_keyseg_t* pkeyseg) {
  ApiCallLock guard;
  g_chan.last_sent = 0;
  const qbx_status_t sts = qbx_open_channel_impl(pchannel, flags, facnam, chanam, pevtnum, access, numseg, pkeyseg);
  const int kind = (flags & kFlagClient) ? kCli : kSrv;
  return Counted(sts, C(qbx_open_channel_fail), KIND3(qbx_open_channel), KIND3_BYTES(qbx_open_channel));
}

QBX_EXPORT qbx_status_t qbx_close_channel(uint32_t channel, uint32_t flags) {
  ApiCallLock guard;
  g_chan.last_sent = 0;
  const int kind = KindOf(channel);
  return Counted(qbx_close_channel_impl(channel, flags), C(qbx_close_channel_fail), KIND3(qbx_close_channel),
                 KIND3_BYTES(qbx_close_channel));
}

QBX_EXPORT qbx_status_t qbx_set_user_handle(uint32_t channel, void* usrhdl) {
  ApiCallLock guard;
  const int kind = KindOf(channel);
  return Counted(qbx_set_user_handle_impl(channel, usrhdl), C(qbx_set_user_handle_fail), KIND2(qbx_set_user_handle));
}

// Each call holds the lock from its start to its end; a wait inside it
// lets the lock go however often it was taken, and gives it back as often.
QBX_EXPORT qbx_status_t qbx_receive_message(uint32_t* pchannel, uint32_t flags, const uint32_t* prcvchan, void* pmsg,
                                            uint32_t maxlen, uint32_t timoutms, api_msgsb_t* pmsgsb) {
  ApiCallLock guard;
  // A call after the last calls is only a failure; any other is counted
  // as started.
  if (!api_ending()) Add(C(qbx_receive_message_started));
  const qbx_status_t sts = qbx_receive_message_impl(pchannel, flags, prcvchan, pmsg, maxlen, timoutms, pmsgsb);
  // A time-out is counted as such, and as a failure.
  if (sts == QBX_STS_TIMOUT) {
    Add(C(qbx_receive_message_timout));
    Add(C(qbx_receive_message_fail));
    return sts;
  }
  const int kind = g_chan.last_kind;
  return Counted(sts, C(qbx_receive_message_fail), KIND3(qbx_receive_message));
}

QBX_EXPORT qbx_status_t qbx_send_to_server(uint32_t channel, uint32_t flags, const void* pmsg, uint32_t msglen,
                                           const char* msgfmt) {
  ApiCallLock guard;
  const qbx_status_t sts = qbx_send_to_server_impl(channel, flags, pmsg, msglen, msgfmt);
  if (QBX_STATUS_FAILED(sts) && sts != QBX_STS_TIMOUT) Refused("qbx_send_to_server", sts);
  return Counted(EngineGone(channel, sts), C(qbx_send_to_server_fail), C(qbx_send_to_server_succ),
                 C(qbx_send_to_server_bytes));
}

QBX_EXPORT qbx_status_t qbx_reply_to_client(uint32_t channel, uint32_t flags, const void* pmsg, uint32_t msglen,
                                            const char* msgfmt) {
  ApiCallLock guard;
  const qbx_status_t sts = qbx_reply_to_client_impl(channel, flags, pmsg, msglen, msgfmt);
  return Counted(EngineGone(channel, sts), C(qbx_reply_to_client_fail), C(qbx_reply_to_client_succ),
                 C(qbx_reply_to_client_bytes));
}

// The accept counts its own outcome (it also runs for send, reply and the
// server's implied accepts).
QBX_EXPORT qbx_status_t qbx_accept_tx(uint32_t channel, uint32_t flags, uint32_t reason) {
  ApiCallLock guard;
  return EngineGone(channel, AcceptTx(channel, flags, reason));
}

QBX_EXPORT qbx_status_t qbx_reject_tx(uint32_t channel, uint32_t flags, uint32_t reason) {
  ApiCallLock guard;
  g_chan.last_sent = 0;
  const int kind = KindOf(channel);
  return Counted(EngineGone(channel, qbx_reject_tx_impl(channel, flags, reason)), C(qbx_reject_tx_fail),
                 KIND2(qbx_reject_tx), KIND2_BYTES(qbx_reject_tx));
}

QBX_EXPORT qbx_status_t qbx_broadcast_event(uint32_t channel, uint32_t flags, const void* pmsg, uint32_t msglen,
                                            uint8_t evtnum, const char* rcpnam, const char* msgfmt) {
  ApiCallLock guard;
  g_chan.last_sent = 0;
  const int kind = KindOf(channel);
  return Counted(EngineGone(channel, qbx_broadcast_event_impl(channel, flags, pmsg, msglen, evtnum, rcpnam, msgfmt)),
                 C(qbx_broadcast_event_fail), KIND2(qbx_broadcast_event), KIND2_BYTES(qbx_broadcast_event));
}

qbx_status_t qbx_start_tx_v3(uint32_t channel, uint32_t flags, uint32_t timoutms, uint32_t joinchan) {
  ApiCallLock guard;
  const qbx_status_t sts = qbx_start_tx_v3_impl(channel, flags, timoutms, joinchan);
  // A transaction already started is only informational, but the start did
  // not happen: it counts as a failure.
  if (sts == QBX_STS_TRAALRSTA) {
    Add(C(qbx_start_tx_fail));
    return sts;
  }
  return Counted(EngineGone(channel, sts), C(qbx_start_tx_fail), C(qbx_start_tx_succ), C(qbx_start_tx_bytes));
}

QBX_EXPORT qbx_status_t qbx_get_tid(uint32_t channel, uint32_t flags, qbx_tid_t* ptid) {
  ApiCallLock guard;
  const int kind = KindOf(channel);
  return Counted(qbx_get_tid_impl(channel, flags, ptid), C(qbx_get_tid_fail), KIND2(qbx_get_tid));
}

QBX_EXPORT qbx_status_t qbx_set_wakeup(void (*wu_rou)(void)) {
  ApiCallLock guard;
  return Counted(qbx_set_wakeup_impl(wu_rou), C(qbx_set_wakeup_fail), C(qbx_set_wakeup_succ));
}

QBX_EXPORT qbx_status_t qbx_request_info(uint32_t* pchannel, uint32_t flags, const char* infcla, const char* selitm,
                                         const char* selval, const char* getitms) {
  if (!MayRequestInfo()) return QBX_STS_INSUFPRIV;
  ApiCallLock guard;
  const qbx_status_t sts = qbx_request_info_impl(pchannel, flags, infcla, selitm, selval, getitms);
  return Counted(sts, C(qbx_request_info_fail), C(qbx_request_info_succ), C(qbx_request_info_bytes));
}

QBX_EXPORT qbx_status_t qbx_set_info(uint32_t* pchannel, uint32_t flags, const char* infcla, const char* selitm,
                                     const char* selval, const char* setitm, const char* setval) {
  ApiCallLock guard;
  return Counted(qbx_set_info_impl(pchannel, flags, infcla, selitm, selval, setitm, setval), C(qbx_set_info_fail),
                 C(qbx_set_info_succ), C(qbx_set_info_bytes));
}

#undef C
#undef KIND3
#undef KIND3_BYTES
#undef KIND2
#undef KIND2_BYTES

}  // extern "C"

extern "C" qbx_status_t api__send_credit_request(uint32_t fac_id, uint32_t channel, uint32_t msg_dir) {
  uint8_t body[FCT_APP_REQUEST_LEN];
  api_app2acp_msg_hdr_t hdr;
  api_fill_message_header(&hdr, channel);
  hdr.fac_id = fac_id;
  memcpy(body, &hdr, sizeof hdr);
  memcpy(body + sizeof hdr, &msg_dir, 4);
  return api_send_message(API_EVT_APP2ACP_GET_CREDIT, body, sizeof body);
}
// --- The command server's non-waiting use of the interface --------------

extern "C" {

void api_set_active_in_comserver(void) {
  ApiCallLock guard;
  g_api_active_in_comserver = true;
}

qbx_status_t api_prepare_for_tid_creation(int* need_acp) {
  ApiCallLock guard;
  *need_acp = 0;
  if (!Begin(false)) return QBX_STS_INVCHANNEL;
  if (g_chan.tid_blk_mask != 0 && (g_chan.tid_next.words[6] & g_chan.tid_blk_mask) != 0) return QBX_STS_OK;
  if (TakeTidBlock()) return QBX_STS_OK;
  api_app2acp_msg_hdr_t hdr;
  api_fill_message_header(&hdr, 0);
  const qbx_status_t sts = api_send_message(API_EVT_APP2ACP_GET_TID, &hdr, sizeof hdr);
  if (QBX_STATUS_FAILED(sts)) return sts;
  Add(&rsc_prc_cntr_t::api_app2acp_tid_succ);
  Add(&rsc_prc_cntr_t::api_app2acp_tid_bytes, sizeof hdr);
  *need_acp = 1;
  return QBX_STS_OK;
}

qbx_status_t api_get_tid_allocation_message(uint32_t, uint32_t) {
  ApiCallLock guard;
  return TakeTidBlock() ? QBX_STS_OK : QBX_STS_TIMOUT;
}

void api_shutdown(void) {
  ApiCallLock guard;
  for (uint32_t ch = 1; ch <= API_MAX_CHANNELS; ++ch) FreeChannel(ch);
  g_chan.rcvq.clear();
  g_chan.deleted_txs.clear();
  g_chan.tid_blk_mask = 0;
  g_chan.nr_channels_to_ack = 0;
  g_chan.channel4_accept_on_receive = -1;
  // The engine may still be ending, its loss not told yet: that loss finds
  // no engine known, so the counters leave its page here.
  detach_from_dead_acp();
  g_api_bInitialised = false;
}

}  // extern "C"
