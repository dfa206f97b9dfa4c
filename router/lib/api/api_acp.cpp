// The engine's side of the application exchange: requests from the
// applications of the node, each checked before it is acted on, and the
// messages to them, queued per application while its link cannot take more.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "router/lib/api/api.h"
#include "router/lib/api/api_info.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_user.h"

// The broadcast manager, where the engine is linked with it.
void brm_evt_dispatch(bool client, uint32_t fac_id, uint32_t ipchdl, uint32_t channel, uint8_t evtnum,
                      const std::string& rcpnam, const std::string& fmt, const std::vector<uint8_t>& data)
    __attribute__((weak));
extern "C" void brm_startup(void) __attribute__((weak));
// Flow control, where the engine is linked with it.
extern "C" void fct_startup(void) __attribute__((weak));

namespace {

constexpr int32_t kMtRequestInfo = 11;
// Bytes kept for one channel whose application does not read; beyond them
// the channel is closed by force.
constexpr size_t kMaxQueuedBytes = 16u << 20;
// A queue holding this many bytes is full: flow control grants its
// facility's senders no more credit towards it meanwhile.
constexpr size_t kFullQueueBytes = 100000;

struct Pending {
  std::vector<uint8_t> msg;
};

// The messages of one channel that wait for its application's link.
struct ChannelQueue {
  uint32_t ipchdl = 0;
  uint32_t channel = 0;
  uint32_t fac_id = 0;  // of the messages queued
  std::deque<Pending> msgs;
  size_t bytes = 0;
  bool overflowed = false;  // only the final closed message is left
};

std::list<ChannelQueue>& Queues() {
  static std::list<ChannelQueue> queues;
  return queues;
}

// Sends one message given in pieces (ending with a null piece); false when
// the link cannot take it now.
bool SendPieces(uint32_t ipchdl, const ipc_msg_array_t* pieces) {
  const qbx_status_t sts = ipc_send_n(env_sbs_api, API_EVT_ACP2APP_MSG, pieces, 1, ipchdl, 0);
  if (sts == IPC_STS_EAGAIN) return false;
  if (QBX_STATUS_FAILED(sts)) ERR_TRACE(env_sbs_api, "message to application %u not sent", ipchdl);
  return true;
}

bool SendNow(uint32_t ipchdl, const Pending& p) {
  const ipc_msg_array_t pieces[2] = {{p.msg.data(), static_cast<uint32_t>(p.msg.size())}, {nullptr, 0}};
  return SendPieces(ipchdl, pieces);
}

Pending ClosedMsg(uint32_t channel, qbx_status_t status) {
  Pending p;
  p.msg.resize(68);
  api_build_closed_msg(channel, status, p.msg.data());
  return p;
}

// Sends a message to an application's channel, or queues it behind the
// channel's waiting ones. A failure means the channel has been closed by
// force and the message was dropped.
std::list<ChannelQueue>::iterator QueueOf(uint32_t ipchdl, uint32_t channel) {
  return std::find_if(Queues().begin(), Queues().end(),
                      [&](const ChannelQueue& c) { return c.ipchdl == ipchdl && c.channel == channel; });
}

qbx_status_t Enqueue(std::list<ChannelQueue>::iterator q, uint32_t ipchdl, uint32_t channel, Pending p);

qbx_status_t Deliver(uint32_t ipchdl, uint32_t channel, Pending p) {
  auto q = QueueOf(ipchdl, channel);
  if (q == Queues().end() && SendNow(ipchdl, p)) return QBX_STS_OK;
  return Enqueue(q, ipchdl, channel, std::move(p));
}

// Queues a message behind the channel's waiting ones (`q`), making the
// channel's queue when it has none; a failure as for Deliver.
qbx_status_t Enqueue(std::list<ChannelQueue>::iterator q, uint32_t ipchdl, uint32_t channel, Pending p) {
  if (q == Queues().end()) {
    ERR_TRACE(env_sbs_api, "msg wait Q created on CH %u IPCHDL %u", channel & 0xFFFFu, ipchdl);
    Queues().push_back(ChannelQueue{ipchdl, channel, 0, {}, 0, false});
    q = std::prev(Queues().end());
  }
  if (q->overflowed) return QBX_STS_CACHEXHAU;
  uint32_t fac_id = 0;
  if (p.msg.size() >= 8) memcpy(&fac_id, p.msg.data() + 4, 4);
  if (fac_id) q->fac_id = fac_id;
  q->bytes += p.msg.size();
  q->msgs.push_back(std::move(p));
  if (q->bytes <= kMaxQueuedBytes) return QBX_STS_OK;
  ERR_TRACE(env_sbs_api, "channel overflow, discarding wait Q IPCHDL %u CH %u", ipchdl, channel & 0xFFFFu);
  q->msgs.clear();
  q->msgs.push_back(ClosedMsg(channel, QBX_STS_CACHEXHAU));
  q->bytes = 68;
  q->overflowed = true;
  return QBX_STS_CACHEXHAU;
}

// Sends the waiting messages, one per channel in turn, while links take them.
qbx_status_t OnDrained(int32_t, int32_t, void*, int32_t) {
  for (bool sent = true; sent;) {
    sent = false;
    for (auto q = Queues().begin(); q != Queues().end();) {
      if (!q->msgs.empty() && SendNow(q->ipchdl, q->msgs.front())) {
        q->bytes -= q->msgs.front().msg.size();
        q->msgs.pop_front();
        sent = true;
      }
      q = q->msgs.empty() ? Queues().erase(q) : std::next(q);
    }
  }
  return QBX_STS_OK;
}

// An application closed a channel (0: all of them, it has died): its waiting
// messages go, except the closed message of a channel closed by force.
void DropQueues(uint32_t ipchdl, uint32_t channel) {
  for (auto q = Queues().begin(); q != Queues().end();) {
    const bool match = q->ipchdl == ipchdl && (channel == 0 || q->channel == channel);
    q = match && !(q->overflowed && channel != 0) ? Queues().erase(q) : std::next(q);
  }
}

qbx_status_t OnLost(int32_t, int32_t, void* data, int32_t len) {
  if (len == sizeof(int32_t)) {
    int32_t peer;
    memcpy(&peer, data, sizeof peer);
    DropQueues(static_cast<uint32_t>(peer), 0);
  }
  return QBX_STS_OK;
}

// Ends the requester's channel with `status`. The message goes out without
// blocking, so an application that stops reading cannot stall the engine.
void AnswerClosed(const ApiRequest& req, qbx_status_t status) {
  Deliver(req.hdr.ipchdl, req.hdr.channel, ClosedMsg(req.hdr.channel, status));
}

qbx_status_t SendInfo(const ApiRequest& req, const std::string& data) {
  // The answer travels with the bytes its data area uses.
  Pending p;
  p.msg.assign(API_ACP2APP_HDR_LEN + data.size(), 0);
  const uint32_t words[] = {req.hdr.channel, 0, static_cast<uint32_t>(kMtRequestInfo), 0,
                            static_cast<uint32_t>(data.size())};
  memcpy(p.msg.data(), words, sizeof words);
  memcpy(p.msg.data() + API_ACP2APP_HDR_LEN, data.data(), data.size());
  return Deliver(req.hdr.ipchdl, req.hdr.channel, std::move(p));
}

qbx_status_t OnRequest(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  ApiRequest req;
  if (msglen < 0 || !api_decode_request(static_cast<uint32_t>(evtcod), msgptr, static_cast<size_t>(msglen), &req)) {
    ERR_TRACE(env_sbs_api, "malformed request %d of %d bytes dropped", evtcod, msglen);
    return QBX_STS_OK;
  }
  switch (evtcod) {
    case API_EVT_APP2ACP_OPEN_CLIENT:
    case API_EVT_APP2ACP_OPEN_SERVER:
      // The routing core declares the channel and answers it.
      break;
    case API_EVT_APP2ACP_GET: {
      // The application checks its own privilege; the engine checks it
      // again for the user the link belongs to.
      uint32_t uid = 0;
      const bool known = ipc_sender_uid(msgptr, &uid) != 0;
      const int privilege = known ? knl_get_privilege_of_uid(uid) : 0;
      if (privilege != 1 && privilege != 2) {
        AnswerClosed(req, QBX_STS_INSUFPRIV);
        break;
      }
      const qbx_status_t sts = api_info::Answer(req.infcla, req.selitm, req.selval, req.items,
                                                [&](const std::string& data) { return SendInfo(req, data); });
      AnswerClosed(req, sts);
      break;
    }
    case API_EVT_APP2ACP_SET:
      AnswerClosed(req, QBX_STS_NFW);
      break;
    case API_EVT_APP2ACP_BROADCAST_CLIENT:
    case API_EVT_APP2ACP_BROADCAST_SERVER:
      // Broadcasts are routed by the broadcast manager; an engine without
      // one takes the request (so the application's link stays up) and
      // drops it.
      if (brm_evt_dispatch) {
        brm_evt_dispatch(evtcod == API_EVT_APP2ACP_BROADCAST_CLIENT, req.hdr.fac_id, req.hdr.ipchdl, req.hdr.channel,
                         req.evtnum, req.rcpnam, req.fmt, req.data);
        break;
      }
      ERR_TRACE(env_sbs_api, "broadcast of event %u from IPCHDL %u CH %u dropped: no broadcast manager",
                static_cast<unsigned>(req.evtnum), req.hdr.ipchdl, req.hdr.channel & 0xFFFFu);
      break;
    default:  // a close needs no answer; its waiting messages go
      DropQueues(req.hdr.ipchdl, req.hdr.channel);
      break;
  }
  return QBX_STS_OK;
}

}  // namespace

void api_send_close_channel_2_app(uint32_t channel, bool, uint32_t ipchdl, uint32_t fac_id, qbx_status_t status) {
  Pending p = ClosedMsg(channel, status);
  memcpy(p.msg.data() + 4, &fac_id, 4);
  Deliver(ipchdl, channel, std::move(p));
}

void api_send_open_channel_2_app(uint32_t channel, bool, uint32_t ipchdl, uint32_t fac_id, uint32_t page_number,
                                 uint32_t page_offset, qbx_status_t status) {
  Pending p;
  p.msg.assign(76, 0);
  const uint32_t words[] = {channel, fac_id, 9 /* opened */, 0, 8};
  memcpy(p.msg.data(), words, sizeof words);
  memcpy(p.msg.data() + 60, &status, 4);
  memcpy(p.msg.data() + 68, &page_number, 4);
  memcpy(p.msg.data() + 72, &page_offset, 4);
  Deliver(ipchdl, channel, std::move(p));
}

void api_send_event_2_app(uint32_t channel, uint32_t ipchdl, uint32_t evtnum) {
  Pending p;
  p.msg.assign(API_ACP2APP_HDR_LEN, 0);
  const uint32_t words[] = {channel, 0, 5 /* router event */, 0, 0};
  memcpy(p.msg.data(), words, sizeof words);
  p.msg[48] = static_cast<uint8_t>(evtnum);
  Deliver(ipchdl, channel, std::move(p));
}

void api_send_acp_msg_to_app(uint32_t ipchdl, uint32_t channel, const void* msg, size_t len) {
  const ipc_msg_array_t pieces[2] = {{msg, static_cast<uint32_t>(len)}, {nullptr, 0}};
  api_send_acp_msg_pieces_to_app(ipchdl, channel, pieces);
}

void api_send_acp_msg_of_fac_to_app(uint32_t ipchdl, uint32_t channel, uint32_t fac_id, const void* msg, size_t len) {
  const auto* bytes = static_cast<const uint8_t*>(msg);
  if (len < 8) {
    // No room for the facility: the message goes as it is.
    api_send_acp_msg_to_app(ipchdl, channel, msg, len);
    return;
  }
  const ipc_msg_array_t pieces[4] = {
      {bytes, 4}, {&fac_id, 4}, {bytes + 8, static_cast<uint32_t>(len - 8)}, {nullptr, 0}};
  api_send_acp_msg_pieces_to_app(ipchdl, channel, pieces);
}

void api_send_acp_msg_pieces_to_app(uint32_t ipchdl, uint32_t channel, const ipc_msg_array_t* pieces) {
  auto q = QueueOf(ipchdl, channel);
  // Straight from the caller's bytes while nothing of the channel waits;
  // a message that must wait is copied whole.
  if (q == Queues().end() && SendPieces(ipchdl, pieces)) return;
  Pending p;
  size_t len = 0;
  for (const ipc_msg_array_t* a = pieces; a->msgptr_p; ++a) len += a->msglen;
  p.msg.reserve(len);
  for (const ipc_msg_array_t* a = pieces; a->msgptr_p; ++a) {
    const auto* from = static_cast<const uint8_t*>(a->msgptr_p);
    p.msg.insert(p.msg.end(), from, from + a->msglen);
  }
  Enqueue(q, ipchdl, channel, std::move(p));
}

bool api_fac_send_waitq_full(uint32_t fac_id, int) {
  // The fullest queue of the facility decides.
  size_t most = 0;
  for (const ChannelQueue& q : Queues())
    if (q.fac_id == fac_id && !q.overflowed) most = std::max(most, q.bytes);
  return most >= kFullQueueBytes;
}

extern "C" void api_acp_startup(void) {
  if (brm_startup) brm_startup();
  if (fct_startup) fct_startup();
  for (uint32_t code : {API_EVT_APP2ACP_OPEN_CLIENT, API_EVT_APP2ACP_CLOSE_CLIENT, API_EVT_APP2ACP_OPEN_SERVER,
                        API_EVT_APP2ACP_CLOSE_SERVER, API_EVT_APP2ACP_GET, API_EVT_APP2ACP_SET,
                        API_EVT_APP2ACP_BROADCAST_CLIENT, API_EVT_APP2ACP_BROADCAST_SERVER}) {
    evt_listen(env_sbs_api, static_cast<int32_t>(code), OnRequest);
    ipc_allow_event_naming_sender(env_sbs_api, code, offsetof(api_app2acp_msg_hdr_t, ipchdl));
  }
  evt_listen(env_sbs_ipc, IPC_EVT_DRAINED, OnDrained);
  evt_listen(env_sbs_ipc, IPC_EVT_LOST, OnLost);
}
