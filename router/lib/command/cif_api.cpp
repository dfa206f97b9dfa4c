// The operator's calls of the channel interface, made by the command server
// for the window that typed them: channel descriptors, CALL, the channel,
// transaction and message calls, the receive and the printing of what it
// gets, and the calls that are parked until the engine lets them complete.
#include "router/lib/command/cif_api.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_table.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/kernel/utl.h"

namespace {

// Values of the interface's flags, event list bytes and key types.
constexpr uint32_t QBX_F_OPE_CLIENT = 0x001, QBX_F_OPE_SERVER = 0x002, QBX_F_OPE_ACCEPT_EXPLICIT = 0x004,
                   QBX_F_OPE_TR_CALL_OUT = 0x010, QBX_F_OPE_BE_CALL_OUT = 0x020, QBX_F_OPE_SHADOW = 0x040,
                   QBX_F_OPE_NOSTANDBY = 0x080, QBX_F_OPE_NOCONCURRENT = 0x100, QBX_F_OPE_PREPARE_EXPLICIT = 0x200;
constexpr uint32_t QBX_F_SEN_ACCEPT = 0x01, QBX_F_SEN_EXPENDABLE = 0x02, QBX_F_SEN_READONLY = 0x04,
                   QBX_F_SEN_RETURN_TO_SENDER = 0x08, QBX_F_REP_ACCEPT = 0x01;
constexpr uint8_t QBX_EVTNUM_USER = 252, QBX_EVTNUM_QBX = 253, QBX_EVTNUM_TO = 254, QBX_EVTNUM_ENDLIST = 255;
constexpr int QBX_KS_SIGNED = 0, QBX_KS_UNSIGNED = 1, QBX_KS_STRING = 2;

constexpr uint32_t kAllOnes = 0xFFFFFFFFu;
constexpr uint32_t kForever = 2147483647u;
constexpr uint32_t kMaxEventList = 1023;
constexpr size_t kMaxCallLine = 1023;
constexpr uint32_t kWindowCheckSecs = 60;

// A call that could not complete now, with the operator's request it holds.
struct Waiter {
  uint64_t serial = 0;
  std::vector<uint32_t> channel_list;  // receive: the ids, then 0
  uint32_t term_id = 0;
  uint32_t timer_id = 0;
  cif_routine_t routine = cifapiarn_receive_message;
  std::vector<uint8_t> pmsg;  // send, reply, broadcast
  bool has_fmt = false;
  std::string msgfmt;
  uint32_t aflags = 0;
  uint32_t channel_id = 0;
  uint32_t timoutms = 0;
  uint32_t join_channel_id = kAllOnes;
  bool has_recipients = false;
  std::string recipients;
  uint32_t event_nr = 0;
  cif_cmd_req_t* req = nullptr;
};

std::list<cif_channel_dsc_t> g_channels;
std::list<std::unique_ptr<Waiter>> g_waiters;
uint64_t g_next_serial = 1;
int g_getting_tids_from_acp = 0;
uint32_t g_window_timer_id = 0;

// Engine messages are handled between two passes of the main loop, never
// inside an event's callback: the interface dispatches queued events inside
// a receive, which a callback must not do. One noticed while a call of this
// module runs is handled once the outermost call has returned; the main
// loop is then asked for a pass, since the interface's dispatch may have
// taken a stop meant for it (a new request).
int g_busy = 0;
bool g_msg_pending = false;
void HandleAcpMsg();

struct Busy {
  Busy() { ++g_busy; }
  ~Busy() {
    if (--g_busy != 0) return;
    if (g_msg_pending) HandleAcpMsg();
    evt_stop_dispatch();
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
};

// --- The current request ---------------------------------------------------

uint32_t CurTermId() { return cur_req_ptr ? cur_req_ptr->header.term_id : 0; }
uint32_t CurIpchdl() { return cur_req_ptr ? cur_req_ptr->header.rq_ipchdl : 0; }

bool Visible(const cif_channel_dsc_t& d) { return d.term_id == 0 || d.term_id == CurTermId(); }

std::string UpperOf(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

void Report(qbx_status_t sts) { cif_error_message(sts, -1); }

// The next value of an entity; the parser's status.
qbx_status_t Value(const char* entity, std::string* out) {
  char v[CDU_VALBUF_SIZE] = "";
  const qbx_status_t sts = cdu_get_value(entity, v);
  *out = v;
  return sts;
}

bool Negated(const char* entity) { return cdu_present(entity) == QBX_STS_CLINEGATED; }

// --- Channel names ---------------------------------------------------------

std::string ChannelName() {
  std::string v;
  Value("CHANNEL_NAME", &v);
  return v.empty() ? CIFAPI_DEFAULT_CHANNEL_NAME : v;
}

// The channel name (upper-cased), the name as typed, and the id of the first
// visible channel it matches; INVCHANNEL when none.
qbx_status_t ChannelNameAndId(std::string* name, std::string* typed, uint32_t* id) {
  *typed = ChannelName();
  *name = UpperOf(*typed);
  *id = 0;
  const cif_channel_dsc_t* d = chndscptr_from_channel_name(name->c_str());
  if (!d) return QBX_STS_INVCHANNEL;
  *id = d->channel_id;
  return QBX_STS_OK;
}

// The channel of a command by its CHANNEL_NAME; 0 after INVCHANNEL.
uint32_t CommandChannel() {
  std::string name, typed;
  uint32_t id = 0;
  if (ChannelNameAndId(&name, &typed, &id) != QBX_STS_OK) {
    Report(QBX_STS_INVCHANNEL);
    return 0;
  }
  return id;
}

// Step one of an open: the name must not be open in this window and must
// be legal. False after the message.
bool NewChannelName(std::string* name, std::string* typed) {
  uint32_t id = 0;
  if (ChannelNameAndId(name, typed, &id) == QBX_STS_OK) {
    cif_error_message(QBX_STS_CHAALROPE, name->c_str(), -1);
    return false;
  }
  if (!cifapi__legal_channel_name(name->c_str())) {
    Report(QBX_STS_INVCHANAM);
    return false;
  }
  return true;
}

// --- Pending calls -----------------------------------------------------------

Waiter* RememberWaiter(cif_routine_t routine) {
  auto w = std::make_unique<Waiter>();
  w->serial = g_next_serial++;
  w->routine = routine;
  w->term_id = CurTermId();
  w->req = cur_req_ptr;
  cifcomserv_save_cmd_for_later();
  ERR_TRACE(env_sbs_cif, "creating receiver 0x%" PRIxPTR, reinterpret_cast<uintptr_t>(w.get()));
  g_waiters.push_back(std::move(w));
  return g_waiters.back().get();
}

Waiter* FindWaiter(uint64_t serial) {
  for (auto& w : g_waiters)
    if (w->serial == serial) return w.get();
  return nullptr;
}

cif_cmd_req_t* SetEnvironment(Waiter* w) { return cifcomserv_restore_saved_cmd(w->req); }

void ForgetWaiter(Waiter* w) {
  ERR_TRACE(env_sbs_cif, "destroying receiver 0x%" PRIxPTR, reinterpret_cast<uintptr_t>(w));
  if (w->timer_id != 0) tim_cancel_timer(w->timer_id);
  w->timer_id = 0;
  g_waiters.remove_if([w](const std::unique_ptr<Waiter>& p) { return p.get() == w; });
}

// Ends a call that completed: its status to its window, the final reply,
// the record freed. The call's request is current.
void Complete(Waiter* w, qbx_status_t sts) {
  if (!cifcomserv_get_current_req()) knl_die("cifcomserv_get_current_req()", "cif_api.c", __LINE__);
  Report(sts);
  cifcomserv_send_final_reply("");
  ForgetWaiter(w);
}

void TrashAReceiver(Waiter* w, qbx_status_t sts) {
  cif_cmd_req_t* prev = SetEnvironment(w);
  ERR_TRACE(env_sbs_cif, "cifapi__trash_a_receiver() - status: %ld", static_cast<long>(sts));
  Complete(w, sts);
  cifcomserv_restore_saved_cmd(prev);
}

// Whether a transaction start must first wait for a block of ids. A failure
// to ask is left to the call, which reports the interface's status.
bool NeedsAcpTids() {
  if (g_getting_tids_from_acp) return true;
  int need = 0;
  const qbx_status_t sts = api_prepare_for_tid_creation(&need);
  if (QBX_STATUS_FAILED(sts)) {
    ERR_TRACE(env_sbs_cif, "api_prepare_for_tid_creation: %s", qbx_error_text_v3(sts));
    return false;
  }
  if (need) g_getting_tids_from_acp = 1;
  return need != 0;
}

// --- Receive -------------------------------------------------------------------

std::vector<uint32_t> OpenChannelList(uint32_t term_id) {
  std::vector<uint32_t> ids;
  for (const cif_channel_dsc_t& d : g_channels)
    if (d.term_id == 0 || d.term_id == term_id) ids.push_back(d.channel_id);
  ids.push_back(0);
  return ids;
}

void SatisfyReceive();

// A receive's time-out ends it as every given-up call ends, in its own
// window.
qbx_status_t TimeoutExpired(Waiter* w) {
  w->timer_id = 0;  // it has fired
  ERR_TRACE(env_sbs_cif, "cifapi__cb_timout_expired() - issuing timeout error message!");
  TrashAReceiver(w, QBX_STS_TIMOUT);
  return QBX_STS_OK;
}

qbx_status_t CbTimeoutExpired(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen != static_cast<int32_t>(sizeof(uint64_t))) return QBX_STS_OK;
  uint64_t serial = 0;
  std::memcpy(&serial, msgptr, sizeof serial);
  Waiter* w = FindWaiter(serial);
  if (!w || w->timer_id == 0) return QBX_STS_OK;  // completed meanwhile
  return TimeoutExpired(w);
}

void PseudoTimerFire(Waiter* w) {
  ERR_TRACE(env_sbs_cif, "cifapi__pseudo_timer_fire() calling cifapi__cb_timout_expired()");
  TimeoutExpired(w);
}

void SatisfyReceive() {
  Busy busy;
  ERR_TRACE(env_sbs_cif, "cifapi__satisfy_receive()");
  std::vector<uint8_t> buffer;
  std::vector<uint64_t> serials;
  for (auto& w : g_waiters)
    if (w->routine == cifapiarn_receive_message) serials.push_back(w->serial);
  for (uint64_t serial : serials) {
    Waiter* w = FindWaiter(serial);
    if (!w) continue;
    if (buffer.empty()) buffer.assign(CIFAPI_MAX_MSG, 0);
    uint32_t channel = 0;
    api_msgsb_t msgsb{};
    ERR_TRACE(env_sbs_cif, "about to retry qbx_receive_message");
    const qbx_status_t sts =
        qbx_receive_message(&channel, 0, w->channel_list.data(), buffer.data(), CIFAPI_MAX_MSG, 0, &msgsb);
    ERR_TRACE(env_sbs_cif, "qbx_receive_message (re)tried and completed: sts = %d", static_cast<int>(sts));
    if (FindWaiter(serial) != w) continue;
    if (sts == QBX_STS_TIMOUT) {
      if (w->timoutms == kAllOnes || w->timer_id != 0) continue;
      ERR_TRACE(env_sbs_cif, "cifapi__satisfy_receive() - timeout=0");
      PseudoTimerFire(w);
      continue;
    }
    cif_channel_dsc_t* d = channel ? cifapi__chndscptr_from_chan_id(channel) : nullptr;
    cif_cmd_req_t* prev = SetEnvironment(w);
    ERR_TRACE(env_sbs_cif, "Pending rec->termid = %lu ; request: %lx:%lx", static_cast<unsigned long>(w->term_id),
              static_cast<unsigned long>(w->req->header.request_id[1]),
              static_cast<unsigned long>(w->req->header.request_id[0]));
    if (w->timer_id != 0) tim_cancel_timer(w->timer_id);
    w->timer_id = 0;
    Report(sts);
    if (d) {
      cifapi__print_received_msg(d->channel_name, &msgsb, buffer.data());
      if (msgsb.msgtype == 10) cifapi__delete_channel_desc(d);
    }
    cifcomserv_send_final_reply("");
    cifcomserv_restore_saved_cmd(prev);
    ForgetWaiter(w);
  }
}

// --- Held calls ----------------------------------------------------------------

const char* Fmt(const Waiter& w) { return w.has_fmt ? w.msgfmt.c_str() : nullptr; }
const void* Msg(const Waiter& w) { return w.pmsg.empty() ? nullptr : w.pmsg.data(); }
uint32_t MsgLen(const Waiter& w) { return static_cast<uint32_t>(w.pmsg.size()); }

void FreeHeldCalls() {
  Busy busy;
  std::vector<uint64_t> serials;
  for (auto& w : g_waiters) serials.push_back(w->serial);
  for (uint64_t serial : serials) {
    Waiter* w = FindWaiter(serial);
    if (!w) continue;
    if (w->routine == cifapiarn_receive_message) continue;
    if ((w->routine == cifapiarn_send_to_server || w->routine == cifapiarn_start_tx) && NeedsAcpTids()) continue;
    cif_cmd_req_t* prev = SetEnvironment(w);
    qbx_status_t sts = QBX_STS_OK;
    bool may_stay = true;
    switch (w->routine) {
      case cifapiarn_broadcast_event:
        sts = qbx_broadcast_event(w->channel_id, w->aflags, Msg(*w), MsgLen(*w), static_cast<uint8_t>(w->event_nr),
                                  w->has_recipients ? w->recipients.c_str() : nullptr, Fmt(*w));
        break;
      case cifapiarn_reply_to_client:
        sts = qbx_reply_to_client(w->channel_id, w->aflags, Msg(*w), MsgLen(*w), Fmt(*w));
        break;
      case cifapiarn_send_to_server:
        sts = qbx_send_to_server(w->channel_id, w->aflags, Msg(*w), MsgLen(*w), Fmt(*w));
        break;
      case cifapiarn_start_tx:
        sts = qbx_start_tx_v3(w->channel_id, w->aflags, w->timoutms, w->join_channel_id);
        may_stay = false;
        break;
      default:
        ERR_TRACE(env_sbs_cif, "ANOMALY default %d: 0x%" PRIxPTR, static_cast<int>(w->routine),
                  reinterpret_cast<uintptr_t>(w));
        cifcomserv_restore_saved_cmd(prev);
        continue;
    }
    if (!(may_stay && sts == QBX_STS_TIMOUT)) Complete(w, sts);
    cifcomserv_restore_saved_cmd(prev);
  }
}

void HandleAcpMsg() {
  Busy busy;
  g_msg_pending = false;
  if (g_getting_tids_from_acp && api_get_tid_allocation_message(0, 0) == QBX_STS_OK) {
    ERR_TRACE(env_sbs_cif, "got tids from acp");
    g_getting_tids_from_acp = 0;
  }
  FreeHeldCalls();
  SatisfyReceive();
}

qbx_status_t cifapi__cb_ACP2CSV_msg_arrived(int32_t, int32_t, void*, int32_t) {
  ERR_TRACE(env_sbs_cif, "acp message event");
  g_msg_pending = true;
  evt_stop_dispatch();
  return QBX_STS_OK;
}

qbx_status_t CbCheckWindowExists(int32_t, int32_t, void*, int32_t) {
  g_window_timer_id = 0;
  for (auto it = g_channels.begin(); it != g_channels.end();) {
    if (it->term_id != 0 && !knl_pid_exists(it->term_id)) {
      ERR_TRACE(env_sbs_cif, "cifapi__cb_check_window_exists - closing channel %lu (lost term_id %lu)",
                static_cast<unsigned long>(it->channel_id), static_cast<unsigned long>(it->term_id));
      qbx_close_channel(it->channel_id, 0);
      it = g_channels.erase(it);
    } else {
      ++it;
    }
  }
  ERR_TRACE(env_sbs_cif, "cifapi__cb_check_window_exists - Setting timer");
  tim_set_timer(env_sbs_cif, CIF_EVT_API_WINDOW_CHECK, nullptr, 0, kWindowCheckSecs, &g_window_timer_id);
  return QBX_STS_OK;
}

void DropWaiter(uint32_t ipchdl) {
  std::vector<uint64_t> serials;
  for (auto& w : g_waiters) serials.push_back(w->serial);
  for (uint64_t serial : serials) {
    Waiter* w = FindWaiter(serial);
    if (!w) continue;
    if (ipchdl == 0 || w->req->header.rq_ipchdl == ipchdl) {
      if (w->timer_id != 0) tim_cancel_timer(w->timer_id);
      w->timer_id = 0;
      TrashAReceiver(w, QBX_STS_NOACP);
    }
  }
}

// --- Messages --------------------------------------------------------------

// 0 signed, 1 unsigned, 2 string, by the second letter of the type's name.
int DataType(const std::string& text) {
  const std::string u = UpperOf(text);
  if (u.size() > 1 && u[1] == 'I') return 0;
  if (u.size() > 1 && u[1] == 'N') return 1;
  return 2;
}

enum class FormatChoice { kNone, kText, kBuild };

FormatChoice ChooseFormat(std::string* text) {
  const qbx_status_t sts = Value("FORMAT", text);
  if (sts == QBX_STS_CLINEGATED) return FormatChoice::kNone;
  // Present by default, the qualifier brings no value of its own.
  if (sts == QBX_STS_CLIABSENT || sts == QBX_STS_CLIDEFAULTED) return FormatChoice::kBuild;
  return text->empty() ? FormatChoice::kNone : FormatChoice::kText;
}

// The MESSAGE values as typed fields, their format text built when one is
// asked for: 1 when the whole message was built, 0 after a reported error.
int cifapi__build_callers_message(uint32_t* size, uint8_t* buffer, std::string* format) {
  *size = 0;
  if (format) format->clear();
  for (;;) {
    std::string value;
    if (Value("MESSAGE", &value) == QBX_STS_CLIABSENT) return 1;
    std::string type_text;
    if (Value("TYPE_OF_FIELD", &type_text) == QBX_STS_CLIABSENT || type_text.empty()) type_text = "STRING";
    const int type = DataType(type_text);
    const uint32_t dflt = type == 2 ? static_cast<uint32_t>(value.size() + 1) : 4u;
    std::string len_text;
    Value("LENGTH_OF_FIELD", &len_text);
    uint32_t length = dflt;
    if (!len_text.empty()) {
      length = cifcli_uinteger(nullptr, 1, kAllOnes, dflt, len_text.c_str(), 4);
      if (was_there_an_error()) return 0;
    }
    if (static_cast<uint64_t>(*size) + length > CIFAPI_MAX_MSG) {
      cif_error_message(QBX_STS_MSGTOOBIG, static_cast<int>(CIFAPI_MAX_MSG), -1);
      return 0;
    }
    char item[32] = "";
    if (!cifapi__add_next_msg_part(buffer + *size, type, length, value.c_str(), format ? item : nullptr, sizeof item))
      return 0;
    if (format) *format += item;
    *size += length;
  }
}

// The message of a command, built in the command's own buffer (each field
// fills every byte of its length), and its format; false after an error.
using CommandBuffer = uint8_t[CIFAPI_MAX_MSG];
bool CommandMessage(CommandBuffer& buffer, uint32_t* size, bool* has_fmt, std::string* fmt) {
  std::string text;
  const FormatChoice choice = ChooseFormat(&text);
  if (!cifapi__build_callers_message(size, buffer, choice == FormatChoice::kBuild ? fmt : nullptr)) return false;
  *has_fmt = choice != FormatChoice::kNone;
  if (choice == FormatChoice::kText) *fmt = text;
  return true;
}

// A parked call keeps copies of its own.
void ParkMessage(cif_routine_t routine, uint32_t channel, uint32_t flags, const uint8_t* buffer, uint32_t size,
                 bool has_fmt, const std::string& fmt, Waiter** out = nullptr) {
  Waiter* w = RememberWaiter(routine);
  w->channel_id = channel;
  w->aflags = flags;
  w->pmsg.assign(buffer, buffer + size);
  w->has_fmt = has_fmt;
  if (has_fmt) w->msgfmt = fmt;
  if (out) *out = w;
}

// --- Open: event list and key segment --------------------------------------

// False after a reported error; *has_list false when no list is handed over.
bool EventList(std::vector<uint8_t>* list, bool* has_list) {
  list->clear();
  *has_list = false;
  const qbx_status_t presence = cdu_present("EVENTS");
  if (presence == QBX_STS_CLIABSENT || presence == QBX_STS_CLINEGATED) return true;
  *has_list = true;
  std::string v;
  bool any = false;
  while (Value("EVENTS", &v) != QBX_STS_CLIABSENT) {
    any = true;
    if (list->size() >= kMaxEventList) {
      Report(QBX_STS_INVEVTRAN);
      return false;
    }
    const std::string u = UpperOf(v);
    if (u == "USER") {
      list->push_back(QBX_EVTNUM_USER);
    } else if (u == "QBX") {
      list->push_back(QBX_EVTNUM_QBX);
    } else if (u == "TO") {
      list->push_back(QBX_EVTNUM_TO);
    } else {
      const uint32_t n = cifcli_uinteger(nullptr, 0, 255, 0, u.c_str(), 4);
      if (was_there_an_error()) return false;
      list->push_back(static_cast<uint8_t>(n));
    }
  }
  if (!any)
    *list = {QBX_EVTNUM_USER, 0, QBX_EVTNUM_TO, 250, QBX_EVTNUM_QBX, QBX_EVTNUM_FACREADY, QBX_EVTNUM_TO,
             QBX_EVTNUM_SRRECOVERCMPL};
  if (list->size() == 1 && (*list)[0] == QBX_EVTNUM_QBX)
    *list = {QBX_EVTNUM_QBX, QBX_EVTNUM_FACREADY, QBX_EVTNUM_TO, QBX_EVTNUM_SRRECOVERCMPL};
  if (list->size() == 1 && (*list)[0] == QBX_EVTNUM_USER) *list = {QBX_EVTNUM_USER, 0, QBX_EVTNUM_TO, 250};
  list->push_back(QBX_EVTNUM_ENDLIST);
  return true;
}

struct KeySegment {
  api_keyseg_t seg{};
  std::vector<uint8_t> area;  // the two bounds
};

template <typename T>
void Store(std::vector<uint8_t>* area, size_t at, T v, uint32_t len) {
  std::memcpy(area->data() + at, &v, len);
}

// One integer bound of `len` bytes into `area` at `at`; false after an error.
bool IntegerBound(const char* entity, bool is_signed, uint32_t len, bool high, std::vector<uint8_t>* area,
                  size_t at) {
  if (is_signed) {
    int64_t lo = 0, hi = 0;
    switch (len) {
      case 1: lo = -128; hi = 127; break;
      case 2: lo = -32768; hi = 32767; break;
      case 4: lo = INT32_MIN; hi = INT32_MAX; break;
      default: lo = INT64_MIN; hi = INT64_MAX; break;
    }
    // An 8-byte signed key's low bound defaults to 0.
    const int64_t dflt = high ? hi : (len == 8 ? 0 : lo);
    int64_t v = 0;
    if (len == 8) v = cifcli_squadword(entity, lo, hi, dflt, nullptr, 8);
    else v = cifcli_integer(entity, static_cast<int>(lo), static_cast<int>(hi), static_cast<int>(dflt), nullptr, len);
    if (was_there_an_error()) return false;
    Store(area, at, v, len);
  } else {
    const uint64_t hi = len == 8 ? UINT64_MAX : (uint64_t{1} << (8 * len)) - 1;
    const uint64_t dflt = high ? hi : 0;
    uint64_t v = 0;
    if (len == 8) v = cifcli_uquadword(entity, 0, hi, dflt, nullptr, 8);
    else v = cifcli_uinteger(entity, 0, static_cast<uint32_t>(hi), static_cast<uint32_t>(dflt), nullptr, len);
    if (was_there_an_error()) return false;
    Store(area, at, v, len);
  }
  return true;
}

bool BuildKeySegment(KeySegment* k) {
  int type = QBX_KS_UNSIGNED;
  if (cdu_present("TYPE_OF_KEY") == QBX_STS_CLIPRESENT) {
    std::string t;
    Value("TYPE_OF_KEY", &t);
    type = DataType(t);
  }
  const uint32_t length = cifcli_uinteger("LENGTH_OF_KEY", 0, kAllOnes, 4, nullptr, 4);
  if (was_there_an_error()) return false;
  const uint32_t offset = cifcli_uinteger("OFFSET_OF_KEY", 0, kAllOnes, 0, nullptr, 4);
  if (was_there_an_error()) return false;
  k->seg.ks_type = type;
  k->seg.ks_length = length;
  k->seg.ks_offset = offset;
  if (type != QBX_KS_STRING) {
    if (length != 1 && length != 2 && length != 4 && length != 8) {
      Report(QBX_STS_INVKEYFMT);
      return false;
    }
    k->area.assign(2u * length, 0);
    if (!IntegerBound("LOW_BOUND", type == QBX_KS_SIGNED, length, false, &k->area, 0)) return false;
    if (!IntegerBound("HIGH_BOUND", type == QBX_KS_SIGNED, length, true, &k->area, length)) return false;
    k->seg.ks_lo_bound = k->area.data();
    k->seg.ks_hi_bound = k->area.data() + length;
    return true;
  }
  // A string key longer than any message can hold is refused before its
  // bounds are made.
  if (length > CIFAPI_MAX_MSG) {
    Report(QBX_STS_INVKSLENGTH);
    return false;
  }
  k->area.assign(2u * length + 2, 0);
  std::string lo, hi;
  Value("LOW_BOUND", &lo);
  std::memcpy(k->area.data(), lo.data(), std::min<size_t>(lo.size(), length));
  if (cdu_present("HIGH_BOUND") == QBX_STS_CLIPRESENT) {
    Value("HIGH_BOUND", &hi);
    std::memcpy(k->area.data() + length + 1, hi.data(), std::min<size_t>(hi.size(), length));
  } else {
    std::memset(k->area.data() + length + 1, 0xFF, length);
  }
  k->seg.ks_lo_bound = k->area.data();
  k->seg.ks_hi_bound = k->area.data() + length + 1;
  return true;
}

// --- Printing --------------------------------------------------------------

struct Named {
  const char* symbol;
  const char* comment;
};

// The first 15 message types, as the interface library names them (the
// credit type is never printed here).
const api_qbx_mt_text_t* const g_cif_qbx_mt_message_texts = api_qbx_mt_texts;

const Named g_cif_qbx_event_texts[18] = {
    {"QBX_EVTNUM_FACREADY", "the facility has become operational"},
    {"QBX_EVTNUM_FACDEAD", "the facility is no longer operational"},
    {"QBX_EVTNUM_FERTRGAIN", "frontend link to current router established"},
    {"QBX_EVTNUM_FERTRLOSS", "frontend link to current router lost"},
    {"QBX_EVTNUM_RTRBEGAIN", "current router established link to a backend"},
    {"QBX_EVTNUM_RTRBELOSS", "current router lost link to a backend"},
    {"QBX_EVTNUM_KEYRANGEGAIN", "server(s) for new routing key range available"},
    {"QBX_EVTNUM_KEYRANGELOSS", "no more servers for a particular key range"},
    {"QBX_EVTNUM_BERTRGAIN", "backend established link to a router"},
    {"QBX_EVTNUM_BERTRLOSS", "backend lost link to a router"},
    {"QBX_EVTNUM_RTRFEGAIN", "router established link to a frontend"},
    {"QBX_EVTNUM_RTRFELOSS", "router lost link to a frontend"},
    {"QBX_EVTNUM_SRPRIMARY", "server is in primary mode"},
    {"QBX_EVTNUM_SRSTANDBY", "server is in standby mode"},
    {"QBX_EVTNUM_SRSECONDARY", "server is in secondary mode"},
    {"QBX_EVTNUM_SRSHADOWLOST", "server lost shadow partner"},
    {"QBX_EVTNUM_SRSHADOWGAIN", "server gained shadow partner"},
    {"QBX_EVTNUM_SRRECOVERCMPL", "server completed recovery"},
};

std::string TidText(const qbx_tid_t& tid) {
  char text[128] = "";
  env_tid_to_str(&tid, text, sizeof text);
  return text;
}

std::string Bound(const uint8_t* p, uint32_t h) {
  char text[64] = "";
  if (h == 1 || h == 2 || h == 4) {
    uint32_t v = 0;
    std::memcpy(&v, p, h);
    std::snprintf(text, sizeof text, "0x%0*x", static_cast<int>(2 * h), v);
  } else if (h == 8) {
    cif__hex64(text, [&] {
      uint64_t v = 0;
      std::memcpy(&v, p, 8);
      return v;
    }());
  } else {
    std::string out;
    for (uint32_t i = 0; i < h && i < 20; ++i) {
      char b[3];
      std::snprintf(b, sizeof b, "%02x", p[i]);
      out += b;
    }
    return out;
  }
  return text;
}

}  // namespace

extern "C" {

const cif_api_routine_dsc_t g_cif_api_routine_dsc[] = {
    {"QBX_ACCEPT_TX", cifapi_accept_tx},
    {"QBX_BROADCAST_EVENT", cifapi_broadcast_event},
    {"QBX_CLOSE_CHANNEL", cifapi_close_channel},
    {"QBX_ERROR_TEXT", cifapi_error_text},
    {"QBX_GET_TID", cifapi_get_tid},
    {"QBX_OPEN_CHANNEL", cifapi_open_channel},
    {"QBX_RECEIVE_MESSAGE", cifapi_receive_message},
    {"QBX_REJECT_TX", cifapi_reject_tx},
    {"QBX_REPLY_TO_CLIENT", cifapi_reply_to_client},
    {"QBX_REQUEST_INFO", cifapi_request_info},
    {"QBX_SEND_TO_SERVER", cifapi_send_to_server},
    {"QBX_SET_INFO", nullptr},
    {"QBX_SET_USER_HANDLE", cifapi_set_user_handle},
    {"QBX_SET_WAKEUP", nullptr},
    {"QBX_START_TX", cifapi_start_tx},
    {"", nullptr},
};

// --- Labelled lines ----------------------------------------------------------

void cifapi_write_label_str_str(const char* label, const char* value, const char* note) {
  std::string line = " ";
  char field[64];
  std::snprintf(field, sizeof field, "%-14s", label ? label : "");
  line += field;
  line += ' ';
  line += value ? value : "";
  if (note && *note) line += std::string("\t(") + note + ")";
  line += '\n';
  cif_write(line.c_str());
}

void cifapi_write_label_str(const char* label, const char* value) { cifapi_write_label_str_str(label, value, ""); }
void cifapi_write_label(const char* label) { cifapi_write_label_str_str(label, "", ""); }

void cifapi_write_label_int(const char* label, long number) {
  cifapi_write_label_str_str(label, std::to_string(number).c_str(), "");
}

void cifapi_write_label_str_int(const char* label, const char* value, long number) {
  cifapi_write_label_str_str(label, value, std::to_string(number).c_str());
}

void cifapi_write_label_int_str(const char* label, long number, const char* note) {
  cifapi_write_label_str_str(label, std::to_string(number).c_str(), note);
}

// --- Descriptors ---------------------------------------------------------------

int cifapi__legal_channel_name(const char* name) {
  const size_t n = std::strlen(name);
  if (n < 1 || n > 31) return 0;
  for (const char* p = name; *p; ++p)
    if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_' && *p != '$') return 0;
  return 1;
}

cif_channel_dsc_t* cifapi__create_channel(const char* name, uint32_t channel_id, const char* recipient,
                                          uint32_t term_id, cif_channel_type_t type) {
  cif_channel_dsc_t d{};
  d.channel_id = channel_id;
  d.term_id = term_id;
  d.ipchdl = CurIpchdl();
  std::snprintf(d.qbx_chanam, sizeof d.qbx_chanam, "%s", recipient ? recipient : "");
  std::snprintf(d.channel_name, sizeof d.channel_name, "%s", name);
  d.channel_type = type;
  g_channels.push_back(d);
  return &g_channels.back();
}

cif_channel_dsc_t* chndscptr_from_channel_name(const char* pattern) {
  for (cif_channel_dsc_t& d : g_channels)
    if (Visible(d) && utl_str_match_wild(d.channel_name, pattern)) return &d;
  return nullptr;
}

cif_channel_dsc_t* cifapi__chndscptr_from_chan_id(uint32_t channel_id) {
  for (cif_channel_dsc_t& d : g_channels)
    if (d.channel_id == channel_id) return &d;
  return nullptr;
}

uint32_t cifapi__id_from_channel_name(const char* name) {
  const cif_channel_dsc_t* d = chndscptr_from_channel_name(name);
  return d ? d->channel_id : 0;
}

void cifapi__delete_channel_desc(cif_channel_dsc_t* dsc) {
  g_channels.remove_if([dsc](const cif_channel_dsc_t& d) { return &d == dsc; });
}

int cifapi_has_open_channels(void) { return g_channels.empty() ? 0 : 1; }

int cifapi_pending_calls(void) { return static_cast<int>(g_waiters.size()); }

// --- CALL and PAUSE --------------------------------------------------------------

int cifapi__match_routine(const char* word) {
  const std::string pattern = "*" + UpperOf(word) + "*";
  int found = -1;
  for (int i = 0; g_cif_api_routine_dsc[i].routine_name[0]; ++i) {
    if (!utl_str_match_wild(g_cif_api_routine_dsc[i].routine_name, pattern.c_str())) continue;
    if (found != -1) return -2;
    found = i;
  }
  return found;
}

static void CallErrorOutput(const char* text) {
  cif_write(text);
  write_new_line();
}

qbx_status_t cifapi_call_api_routine(void) {
  std::string line;
  if (QBX_STATUS_FAILED(Value("COMMAND_LINE", &line))) knl_die("COMMAND_LINE", "cif_api.c", __LINE__);
  const size_t end = line.find_first_of(" /");
  const std::string word = line.substr(0, end);
  const int found = cifapi__match_routine(word.c_str());
  if (found == -1) {
    Report(QBX_STS_UNRROUNAM);
    return QBX_STS_OK;
  }
  if (found == -2) {
    Report(QBX_STS_AMBROUNAM);
    return QBX_STS_OK;
  }
  // A routine of the interface that has no command of its own: parsed as
  // a verb, its name would be taken for another routine's abbreviation.
  if (!g_cif_api_routine_dsc[found].action_routine) {
    Report(QBX_STS_FUNCNOTSUP);
    return QBX_STS_OK;
  }
  std::string rebuilt = g_cif_api_routine_dsc[found].routine_name;
  if (end != std::string::npos) rebuilt += line.substr(end);
  if (rebuilt.size() > kMaxCallLine) {
    Report(QBX_STS_CMDTOOLON);
    return QBX_STS_OK;
  }
  std::vector<char> buf(rebuilt.begin(), rebuilt.end());
  buf.push_back('\0');
  cdu_parse_and_dispatch(buf.data(), nullptr, "QBX> ", nullptr, CallErrorOutput, *cif_init_cdu_table());
  return QBX_STS_OK;
}

qbx_status_t cifapi_pause(void) {
  const int secs = cifcli_integer("P1", INT_MIN, INT_MAX, 0, nullptr, 4);
  if (!was_there_an_error() && secs > 0) knl_sleep(static_cast<uint32_t>(secs));
  return QBX_STS_OK;
}

// --- Channel commands ---------------------------------------------------------

qbx_status_t cifapi_open_channel(void) {
  Busy busy;
  std::string name, typed;
  if (!NewChannelName(&name, &typed)) return QBX_STS_OK;
  bool has_recipient = !Negated("RECIPIENT_NAME");
  std::string recipient;
  if (has_recipient) {
    Value("RECIPIENT_NAME", &recipient);
    if (recipient.empty()) recipient = typed;
  }
  struct FlagOf {
    const char* qualifier;
    uint32_t bit;
    bool when_present;
  };
  static const FlagOf kFlags[] = {
      {"CLIENT", QBX_F_OPE_CLIENT, true},          {"SERVER", QBX_F_OPE_SERVER, true},
      {"ACCEPT_EXPLICIT", QBX_F_OPE_ACCEPT_EXPLICIT, true}, {"TR_CALL_OUT", QBX_F_OPE_TR_CALL_OUT, true},
      {"BE_CALL_OUT", QBX_F_OPE_BE_CALL_OUT, true}, {"SHADOW", QBX_F_OPE_SHADOW, true},
      {"STANDBY", QBX_F_OPE_NOSTANDBY, false},      {"CONCURRENT", QBX_F_OPE_NOCONCURRENT, false},
      {"PREPARE_EXPLICIT", QBX_F_OPE_PREPARE_EXPLICIT, true},
  };
  uint32_t flags = 0;
  for (const FlagOf& f : kFlags)
    if ((cli_present(f.qualifier) != 0) == f.when_present) flags |= f.bit;
  std::string facility;
  Value("FACILITY", &facility);
  facility = UpperOf(facility);
  std::vector<uint8_t> events;
  bool has_events = false;
  if (!EventList(&events, &has_events)) return QBX_STS_OK;
  std::string access;
  Value("ACCESS", &access);
  KeySegment key;
  if (!BuildKeySegment(&key)) return QBX_STS_OK;
  const bool with_segment = (flags & 0x31u) == 0;
  uint32_t channel = 0;
  const qbx_status_t sts =
      qbx_open_channel(&channel, flags, facility.c_str(), has_recipient ? recipient.c_str() : nullptr,
                       has_events ? events.data() : nullptr, access.c_str(), with_segment ? 1 : 0,
                       with_segment ? &key.seg : nullptr);
  if (QBX_STATUS_FAILED(sts)) {
    Report(sts);
    return QBX_STS_OK;
  }
  cifapi__create_channel(name.c_str(), channel, has_recipient ? recipient.c_str() : nullptr,
                         cli_present("GLOBAL_NAME") ? 0 : CurTermId(),
                         (flags & QBX_F_OPE_SERVER) ? server_chnl : client_chnl);
  Report(sts);
  return QBX_STS_OK;
}

qbx_status_t cifapi_request_info(void) {
  Busy busy;
  std::string name, typed;
  if (!NewChannelName(&name, &typed)) return QBX_STS_OK;
  std::string infcla, selitm, selval, getitms;
  Value("INFCLA", &infcla);
  Value("SELITM", &selitm);
  Value("SELVAL", &selval);
  Value("GETITMS", &getitms);
  uint32_t channel = 0;
  const qbx_status_t sts =
      qbx_request_info(&channel, 0, infcla.c_str(), selitm.c_str(), selval.c_str(), getitms.c_str());
  if (!QBX_STATUS_FAILED(sts)) cifapi__create_channel(name.c_str(), channel, nullptr, CurTermId(), client_chnl);
  Report(sts);
  return QBX_STS_OK;
}

qbx_status_t cifapi_close_channel(void) {
  Busy busy;
  const uint32_t channel = CommandChannel();
  if (channel == 0) return QBX_STS_OK;
  const qbx_status_t sts = qbx_close_channel(channel, 0);
  if (cif_channel_dsc_t* d = cifapi__chndscptr_from_chan_id(channel)) cifapi__delete_channel_desc(d);
  Report(sts);
  // A receive parked on the channel learns of its close now.
  SatisfyReceive();
  return QBX_STS_OK;
}

qbx_status_t cifapi_set_user_handle(void) {
  Busy busy;
  const uint32_t channel = CommandChannel();
  if (channel == 0) return QBX_STS_OK;
  const int handle = cifcli_integer("HANDLE", INT_MIN, INT_MAX, 0, nullptr, 4);
  const qbx_status_t sts = qbx_set_user_handle(channel, reinterpret_cast<void*>(static_cast<intptr_t>(handle)));
  Report(sts);
  return QBX_STS_OK;
}

qbx_status_t cifapi_get_tid(void) {
  Busy busy;
  const uint32_t channel = CommandChannel();
  if (channel == 0) return QBX_STS_OK;
  qbx_tid_t tid{};
  const qbx_status_t sts = qbx_get_tid(channel, 0, &tid);
  Report(sts);
  if (!QBX_STATUS_FAILED(sts)) cifapi_write_label_str("tid:", TidText(tid).c_str());
  return QBX_STS_OK;
}

qbx_status_t cifapi_error_text(void) {
  const int status = cifcli_integer("STATUS", INT_MIN, INT_MAX, 1, nullptr, 4);
  if (!was_there_an_error()) cifapi_write_label_str("error text", qbx_error_text_v3(status));
  return QBX_STS_OK;
}

qbx_status_t cifapi_show_channel(void) {
  std::string pattern;
  Value("CHANNEL_NAME", &pattern);
  pattern = pattern.empty() ? "*" : UpperOf(pattern);
  const bool all = cli_present("ALL_WINDOWS") != 0;
  cif_write("Channels:\n\n");
  char header[40];
  std::snprintf(header, sizeof header, "%-31s", "Channel name");
  cifapi_write_label_str_str("Channel type", header, "Owner pid");
  for (const cif_channel_dsc_t& d : g_channels) {
    if (!utl_str_match_wild(d.channel_name, pattern.c_str()) || !(all || Visible(d))) continue;
    char value[40];
    std::snprintf(value, sizeof value, "%-32s", d.channel_name);
    cifapi_write_label_str_int(d.channel_type == client_chnl ? "client" : "server", value, static_cast<long>(d.term_id));
  }
  cif_write("\n");
  cif_write("\n");
  return QBX_STS_OK;
}

// --- Transaction and message commands ------------------------------------------------

int cifapi__add_next_msg_part(uint8_t* dest, int data_type, uint32_t length, const char* value, char* format,
                              size_t format_size) {
  const char* item = nullptr;
  if (data_type == 2) {
    std::memset(dest, 0, length);
    std::memcpy(dest, value, std::min<size_t>(std::strlen(value), length));
    if (format) std::snprintf(format, format_size, "%%%luC", static_cast<unsigned long>(length));
    return 1;
  }
  const bool is_signed = data_type == 0;
  if (length != 1 && length != 2 && length != 4 && length != 8) {
    Report(QBX_STS_INVMSGSIZE);
    return 0;
  }
  if (is_signed) {
    int64_t v = 0;
    switch (length) {
      case 1: v = cifcli_integer(nullptr, -128, 127, 0, value, 1); item = "%SB"; break;
      case 2: v = cifcli_integer(nullptr, -32768, 32767, 0, value, 2); item = "%SW"; break;
      case 4: v = cifcli_integer(nullptr, INT_MIN, INT_MAX, 0, value, 4); item = "%SL"; break;
      default: v = cifcli_squadword(nullptr, INT64_MIN, INT64_MAX, 0, value, 8); item = "%SQ"; break;
    }
    if (was_there_an_error()) return 0;
    std::memcpy(dest, &v, length);
  } else {
    uint64_t v = 0;
    switch (length) {
      case 1: v = cifcli_uinteger(nullptr, 0, 255, 0, value, 1); item = "%UB"; break;
      case 2: v = cifcli_uinteger(nullptr, 0, 65535, 0, value, 2); item = "%UW"; break;
      case 4: v = cifcli_uinteger(nullptr, 0, kAllOnes, 0, value, 4); item = "%UL"; break;
      default: v = cifcli_uquadword(nullptr, 0, UINT64_MAX, 0, value, 8); item = "%UQ"; break;
    }
    if (was_there_an_error()) return 0;
    std::memcpy(dest, &v, length);
  }
  if (format) std::snprintf(format, format_size, "%s", item);
  return 1;
}

qbx_status_t cifapi_start_tx(void) {
  Busy busy;
  const uint32_t channel = CommandChannel();
  if (channel == 0) return QBX_STS_OK;
  uint32_t join = kAllOnes;
  if (cdu_present("JOIN_CHANNEL") == QBX_STS_CLIPRESENT) {
    std::string v;
    const cif_channel_dsc_t* d = nullptr;
    if (!QBX_STATUS_FAILED(Value("JOIN_CHANNEL", &v))) d = chndscptr_from_channel_name(UpperOf(v).c_str());
    if (!d) {
      Report(QBX_STS_INVJOINCHAN);
      return QBX_STS_OK;
    }
    join = d->channel_id;
  }
  uint32_t timeout = kForever;
  if (cdu_present("TIME_OUT_MS") == QBX_STS_CLIPRESENT) {
    timeout = static_cast<uint32_t>(cifcli_integer("TIME_OUT_MS", INT_MIN, INT_MAX, 0, nullptr, 4));
    if (was_there_an_error()) return QBX_STS_OK;
  }
  if (NeedsAcpTids()) {
    Waiter* w = RememberWaiter(cifapiarn_start_tx);
    w->channel_id = channel;
    w->aflags = 0;
    w->timoutms = timeout;
    w->join_channel_id = join;
    return QBX_STS_OK;
  }
  Report(qbx_start_tx_v3(channel, 0, timeout, join));
  return QBX_STS_OK;
}

qbx_status_t cifapi_send_to_server(void) {
  Busy busy;
  const uint32_t channel = CommandChannel();
  if (channel == 0) return QBX_STS_OK;
  uint32_t flags = 0;
  if (cli_present("ACCEPT")) flags |= QBX_F_SEN_ACCEPT;
  if (cli_present("EXPENDABLE")) flags |= QBX_F_SEN_EXPENDABLE;
  if (cli_present("READONLY")) flags |= QBX_F_SEN_READONLY;
  if (cli_present("RETURN_TO_SENDER")) flags |= QBX_F_SEN_RETURN_TO_SENDER;
  CommandBuffer buffer;
  uint32_t size = 0;
  bool has_fmt = false;
  std::string fmt;
  if (!CommandMessage(buffer, &size, &has_fmt, &fmt)) return QBX_STS_OK;
  if (!NeedsAcpTids()) {
    const qbx_status_t sts = qbx_send_to_server(channel, flags, size ? buffer : nullptr, size,
                                                has_fmt ? fmt.c_str() : nullptr);
    if (sts != QBX_STS_TIMOUT) {
      Report(sts);
      return QBX_STS_OK;
    }
  }
  ParkMessage(cifapiarn_send_to_server, channel, flags, buffer, size, has_fmt, fmt);
  return QBX_STS_OK;
}

qbx_status_t cifapi_reply_to_client(void) {
  Busy busy;
  const uint32_t channel = CommandChannel();
  if (channel == 0) return QBX_STS_OK;
  const uint32_t flags = cli_present("ACCEPT") ? QBX_F_REP_ACCEPT : 0;
  CommandBuffer buffer;
  uint32_t size = 0;
  bool has_fmt = false;
  std::string fmt;
  if (!CommandMessage(buffer, &size, &has_fmt, &fmt)) return QBX_STS_OK;
  const qbx_status_t sts =
      qbx_reply_to_client(channel, flags, size ? buffer : nullptr, size, has_fmt ? fmt.c_str() : nullptr);
  if (sts == QBX_STS_TIMOUT) ParkMessage(cifapiarn_reply_to_client, channel, flags, buffer, size, has_fmt, fmt);
  else Report(sts);
  return QBX_STS_OK;
}

qbx_status_t cifapi_broadcast_event(void) {
  Busy busy;
  const uint32_t channel = CommandChannel();
  if (channel == 0) return QBX_STS_OK;
  const int number = cifcli_integer("EVENT_NUMBER", INT_MIN, INT_MAX, 0, nullptr, 4);
  if (was_there_an_error()) return QBX_STS_OK;
  const uint8_t event = static_cast<uint8_t>(number & 0xFF);
  if (event > 250) {
    cif_error_message(QBX_STS_EVTNAMILL, std::to_string(event).c_str(), -1);
    return QBX_STS_OK;
  }
  std::string recipients;
  Value("RECIPIENT_SPEC", &recipients);
  const bool has_recipients = !recipients.empty();
  CommandBuffer buffer;
  uint32_t size = 0;
  bool has_fmt = false;
  std::string fmt;
  if (!CommandMessage(buffer, &size, &has_fmt, &fmt)) return QBX_STS_OK;
  const qbx_status_t sts = qbx_broadcast_event(channel, 0, size ? buffer : nullptr, size, event,
                                               has_recipients ? recipients.c_str() : nullptr,
                                               has_fmt ? fmt.c_str() : nullptr);
  if (sts != QBX_STS_TIMOUT) {
    Report(sts);
    return QBX_STS_OK;
  }
  Waiter* w = nullptr;
  ParkMessage(cifapiarn_broadcast_event, channel, 0, buffer, size, has_fmt, fmt, &w);
  w->event_nr = event;
  w->has_recipients = has_recipients;
  w->recipients = recipients;
  return QBX_STS_OK;
}

static qbx_status_t Vote(bool accept) {
  Busy busy;
  const uint32_t channel = CommandChannel();
  if (channel == 0) return QBX_STS_OK;
  const uint32_t flags = cli_present(accept ? "FORGET" : "RETRY") ? 1u : 0u;
  const int reason = cifcli_integer("REASON", INT_MIN, INT_MAX, 0, nullptr, 4);
  const qbx_status_t sts = accept ? qbx_accept_tx(channel, flags, static_cast<uint32_t>(reason))
                                  : qbx_reject_tx(channel, flags, static_cast<uint32_t>(reason));
  Report(sts);
  return QBX_STS_OK;
}

qbx_status_t cifapi_accept_tx(void) { return Vote(true); }
qbx_status_t cifapi_reject_tx(void) { return Vote(false); }

// --- Receive -------------------------------------------------------------------

qbx_status_t cifapi_receive_message(void) {
  Busy busy;
  std::vector<uint32_t> list;
  bool first = true;
  for (;;) {
    std::string v;
    const qbx_status_t sts = Value("CHANNEL_NAME", &v);
    if (sts == QBX_STS_CLIABSENT) {
      if (first) list = OpenChannelList(CurTermId());
      break;
    }
    first = false;
    v = UpperOf(v);
    if (v == "*") {
      list = OpenChannelList(CurTermId());
      break;
    }
    if (v.empty()) continue;
    const cif_channel_dsc_t* d = chndscptr_from_channel_name(v.c_str());
    if (!d) {
      cif_error_message(QBX_STS_NOSUCHCHN, v.c_str(), -1);
      return QBX_STS_OK;
    }
    if (list.size() >= CIFAPI_MAX_RCV_CHANNELS) {
      Report(QBX_STS_TOOMANCHA);
      return QBX_STS_OK;
    }
    list.push_back(d->channel_id);
  }
  if (list.empty() || list.back() != 0) list.push_back(0);
  uint32_t timeout = kAllOnes;
  const qbx_status_t presence = cdu_present("TIME_OUT_MS");
  if (presence == QBX_STS_CLINEGATED) {
    timeout = kForever;
  } else if (presence == QBX_STS_CLIPRESENT) {
    timeout = static_cast<uint32_t>(cifcli_integer("TIME_OUT_MS", INT_MIN, INT_MAX, 0, nullptr, 4));
    if (was_there_an_error()) return QBX_STS_OK;
  }
  ERR_TRACE(env_sbs_cif, "Calling cifapi__receive() in background");
  Waiter* w = RememberWaiter(cifapiarn_receive_message);
  w->channel_list = std::move(list);
  w->timoutms = timeout;
  if (timeout != kAllOnes && timeout / 1000 >= 1)
    tim_set_timer(env_sbs_cif, CIF_EVT_API_TIMEOUT, &w->serial, sizeof w->serial, timeout / 1000, &w->timer_id);
  SatisfyReceive();
  return QBX_STS_OK;
}

// --- Printing ------------------------------------------------------------------

void cif__hex64(char* out, uint64_t value) {
  std::snprintf(out, 19, "0x%08x%08x", static_cast<unsigned>(value >> 32), static_cast<unsigned>(value & 0xFFFFFFFFu));
}

void cif_make_dump_line(uint32_t* offset, const uint8_t** byte, uint32_t* left, uint32_t per_line, char* line,
                        size_t line_size) {
  std::string out;
  char b[16];
  std::snprintf(b, sizeof b, " %06lX ", static_cast<unsigned long>(*offset));
  out += b;
  for (uint32_t i = 0; i < per_line; ++i) {
    if (i < *left) {
      std::snprintf(b, sizeof b, " %02X", (*byte)[i]);
      out += b;
    } else {
      out += "   ";
    }
  }
  out += "  ";
  for (uint32_t i = 0; i < per_line; ++i) {
    if (i < *left) {
      const uint8_t c = (*byte)[i];
      out += (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : '.';
    } else {
      out += ' ';
    }
  }
  out += '\n';
  std::snprintf(line, line_size, "%s", out.c_str());
  const uint32_t used = *left < per_line ? *left : per_line;
  *offset += per_line;
  *byte += used;
  *left -= used;
}

void cifapi__print_msgsb(const api_msgsb_t* msgsb) {
  cifapi_write_label("msgsb");
  const int32_t type = msgsb->msgtype;
  if (type < 0 || type > 14) {
    cifapi_write_label_int("  msgtype:", type);
    cifapi_write_label_int("  msglen:", static_cast<long>(msgsb->msglen));
    return;
  }
  cifapi_write_label_str("  msgtype:", g_cif_qbx_mt_message_texts[type].symbol);
  cifapi_write_label_int("  msglen:", static_cast<long>(msgsb->msglen));
  switch (type) {
    case 0: case 1: case 2: case 3: case 4: case 7: case 8: case 13: {
      char handle[32];
      std::snprintf(handle, sizeof handle, "%#lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(msgsb->usrhdl)));
      cifapi_write_label_str("  usrhdl:", handle);
      cifapi_write_label_str("  tid:", TidText(msgsb->tid).c_str());
      break;
    }
    case 5: {
      const unsigned n = msgsb->evtnum;
      const bool router_event = n >= QBX_EVTNUM_FACREADY && n <= QBX_EVTNUM_SRRECOVERCMPL;
      cifapi_write_label_int_str("  evtnum:", n,
                                 router_event ? g_cif_qbx_event_texts[n - QBX_EVTNUM_FACREADY].symbol
                                              : "Unrecognised qbx event number");
      break;
    }
    case 6:
      cifapi_write_label_int("  evtnum:", msgsb->evtnum);
      break;
    default:
      break;
  }
}

void cifapi__print_received_msg(const char* channel_name, const api_msgsb_t* msgsb, const void* msg) {
  cifapi_write_label_str("channel name:", channel_name);
  cifapi__print_msgsb(msgsb);
  const uint32_t len = msgsb->msglen < CIFAPI_MAX_MSG ? msgsb->msglen : CIFAPI_MAX_MSG;
  if (len == 0 || !msg) return;
  const auto* bytes = static_cast<const uint8_t*>(msg);
  const int32_t type = msgsb->msgtype;
  if (type >= 7 && type <= 10 && len >= 8) {
    int32_t status = 0;
    uint32_t reason = 0;
    std::memcpy(&status, bytes, 4);
    std::memcpy(&reason, bytes + 4, 4);
    cifapi_write_label("message");
    cifapi_write_label_str("  status:", qbx_error_text_v3(status));
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*x", 8, reason);
    cifapi_write_label_str("  reason:", text);
    return;
  }
  if (type == 5 && (msgsb->evtnum == 102 || msgsb->evtnum == 103)) {
    const uint32_t h = len / 2;
    cifapi_write_label("message");
    cifapi_write_label_str("  ks_lo_bound:", Bound(bytes, h).c_str());
    cifapi_write_label_str("  ks_hi_bound:", Bound(bytes + h, h).c_str());
    return;
  }
  cifapi_write_label("message");
  cif_write("   offset  bytes                                            text\n");
  uint32_t offset = 0, left = len;
  const uint8_t* p = bytes;
  while (left > 0) {
    char line[160];
    cif_make_dump_line(&offset, &p, &left, 16, line, sizeof line);
    cif_write((std::string("  ") + line).c_str());
  }
}

// --- Start, end and clean-up ---------------------------------------------------------

void cifapi_first_call(void) {
  ERR_TRACE(env_sbs_cif, "In cifapi_first_call");
  api_set_active_in_comserver();
  evt_listen(env_sbs_cif, CIF_EVT_API_TIMEOUT, CbTimeoutExpired);
  evt_listen(env_sbs_cif, CIF_EVT_API_WINDOW_CHECK, CbCheckWindowExists);
  evt_listen(env_sbs_api, API_EVT_ACP2CSV_MSG, cifapi__cb_ACP2CSV_msg_arrived);
  CbCheckWindowExists(env_sbs_cif, CIF_EVT_API_WINDOW_CHECK, nullptr, 0);
  ERR_TRACE(env_sbs_cif, "Out cifapi_first_call");
}

void cifapi_last_call(void) {
  ERR_TRACE(env_sbs_cif, "In cifapi_last_call");
  g_channels.clear();
  if (g_window_timer_id) tim_cancel_timer(g_window_timer_id);
  g_window_timer_id = 0;
  ERR_TRACE(env_sbs_cif, "Out cifapi_last_call");
}

void cifapi_main_loop_pass(void) {
  if (g_msg_pending && g_busy == 0) HandleAcpMsg();
}

void cifapi_cleanup_after_prc_death(uint32_t lost_ipchdl) {
  ERR_TRACE(env_sbs_cif, "cifapi_cleanup_after_prc_death");
  DropWaiter(lost_ipchdl);
}

void cifapi_cleanup_after_acp_death(void) {
  ERR_TRACE(env_sbs_cif, "cifapi_cleanup_after_acp_death");
  DropWaiter(0);
  g_channels.clear();
  g_getting_tids_from_acp = 0;
  api_shutdown();
}

void cifapi_forget_request(const cif_cmd_req_t* req) {
  std::vector<Waiter*> gone;
  for (auto& w : g_waiters)
    if (w->req == req) gone.push_back(w.get());
  for (Waiter* w : gone) ForgetWaiter(w);
}

}  // extern "C"
