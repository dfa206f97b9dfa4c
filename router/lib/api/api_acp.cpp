// The engine's side of the application exchange: requests from the
// applications of the node, each checked before it is acted on, and the
// messages to them, queued per application while its link cannot take more.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <algorithm>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "router/lib/api/api.h"
#include "router/lib/api/api_info.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/api/api_waitq.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_user.h"

// The broadcast manager, where the engine is linked with it.
void brm_evt_dispatch(bool client, uint32_t fac_id, uint32_t ipchdl, uint32_t channel, uint8_t evtnum,
                      const std::string& rcpnam, const std::string& fmt, const std::vector<uint8_t>& data)
    __attribute__((weak));

namespace {

constexpr int32_t kMtRequestInfo = 11;
constexpr int32_t kMtOpenedMsg = 9;
constexpr int32_t kMtClosedMsg = 10;


// Writes a message given in pieces without blocking; false when the link
// cannot take it now.
bool WritePieces(uint32_t ipchdl, const ipc_msg_array_t* pieces) {
  const qbx_status_t sts = ipc_send_n(env_sbs_api, API_EVT_ACP2APP_MSG, pieces, 1, ipchdl, 0);
  if (sts == IPC_STS_EAGAIN) return false;
  if (QBX_STATUS_FAILED(sts)) ERR_TRACE(env_sbs_api, "message to application %u not sent", ipchdl);
  return true;
}

api_waitq_t& WaitQueues() {
  // Never destroyed: its records stay with the record manager to the end.
  static api_waitq_t& queues = *new api_waitq_t(api_waitq_t::ports_t{
      WritePieces, [](int32_t evtcod, const api_msg_close_t& close) {
        evt_gen(env_sbs_api, evtcod, &close, static_cast<int32_t>(sizeof close));
      }});
  return queues;
}

// The kind of each open channel of the node's applications (1 a client, 0
// a server), as their opens said, for the queues of their messages.
std::map<std::pair<uint32_t, uint32_t>, uint32_t>& ChannelKinds() {
  static std::map<std::pair<uint32_t, uint32_t>, uint32_t> kinds;
  return kinds;
}

uint32_t KindOf(uint32_t ipchdl, uint32_t channel) {
  auto it = ChannelKinds().find({ipchdl, channel});
  return it == ChannelKinds().end() ? 0 : it->second;
}

// The facility in bytes 4 to 7 of a message given in pieces.
uint32_t FacilityOf(const ipc_msg_array_t* pieces) {
  uint8_t head[8] = {};
  size_t have = 0;
  for (const ipc_msg_array_t* a = pieces; a->msgptr_p && have < sizeof head; ++a) {
    const size_t n = std::min<size_t>(a->msglen, sizeof head - have);
    memcpy(head + have, a->msgptr_p, n);
    have += n;
  }
  uint32_t fac_id = 0;
  if (have == sizeof head) memcpy(&fac_id, head + 4, 4);
  return fac_id;
}

void Deliver(uint32_t kind, uint32_t ipchdl, uint32_t channel, const std::vector<uint8_t>& msg) {
  const ipc_msg_array_t pieces[2] = {{msg.data(), static_cast<uint32_t>(msg.size())}, {nullptr, 0}};
  api_send_acp_msg_to_app(FacilityOf(pieces), kind, ipchdl, channel, pieces);
}

std::vector<uint8_t> ClosedMsg(uint32_t channel, qbx_status_t status) {
  std::vector<uint8_t> m(68);
  api_build_closed_msg(channel, status, m.data());
  return m;
}

}  // namespace

// The IPC layer's can-send event: the waiting messages go, one per channel
// in turn, while links take them.
qbx_status_t api_cb_acp_ipc_can_send(int32_t, int32_t, void*, int32_t) {
  WaitQueues().can_send();
  return QBX_STS_OK;
}

// A link to an application is lost: every queue of it goes.
qbx_status_t api_cb_acp_app_has_died(int32_t, int32_t, void* data, int32_t len) {
  if (len != sizeof(int32_t)) return QBX_STS_OK;
  int32_t peer;
  memcpy(&peer, data, sizeof peer);
  const uint32_t ipchdl = static_cast<uint32_t>(peer);
  for (auto it = ChannelKinds().begin(); it != ChannelKinds().end();)
    it = it->first.first == ipchdl ? ChannelKinds().erase(it) : std::next(it);
  WaitQueues().app_has_died(ipchdl);
  return QBX_STS_OK;
}

// An application closed a channel, or the engine closed it by force.
qbx_status_t api_cb_app2acp_close_channel(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  ApiRequest req;
  if (msglen < 0 || !api_decode_request(static_cast<uint32_t>(evtcod), msgptr, static_cast<size_t>(msglen), &req))
    return QBX_STS_OK;
  ChannelKinds().erase({req.hdr.ipchdl, req.hdr.channel});
  api_msg_close_t close{};
  memcpy(&close, &req.hdr, sizeof req.hdr);
  close.flags = req.flags;
  WaitQueues().close_channel(close);
  return QBX_STS_OK;
}

namespace {

// Ends the requester's channel with `status`. The message goes out without
// blocking, so an application that stops reading cannot stall the engine.
// An information channel is a client channel: its answers and its closed
// message wait in a client-kind queue.
void AnswerClosed(const ApiRequest& req, qbx_status_t status) {
  Deliver(1, req.hdr.ipchdl, req.hdr.channel, ClosedMsg(req.hdr.channel, status));
}

qbx_status_t SendInfo(const ApiRequest& req, const std::string& data) {
  // The answer travels with the bytes its data area uses.
  std::vector<uint8_t> m(API_ACP2APP_HDR_LEN + data.size(), 0);
  const uint32_t words[] = {req.hdr.channel, 0, static_cast<uint32_t>(kMtRequestInfo), 0,
                            static_cast<uint32_t>(data.size())};
  memcpy(m.data(), words, sizeof words);
  memcpy(m.data() + API_ACP2APP_HDR_LEN, data.data(), data.size());
  Deliver(1, req.hdr.ipchdl, req.hdr.channel, m);
  return QBX_STS_OK;
}

// Takes a request's message, or traces and drops one that is malformed.
bool Decoded(int32_t evtcod, void* msgptr, int32_t msglen, ApiRequest* req) {
  if (msglen >= 0 && api_decode_request(static_cast<uint32_t>(evtcod), msgptr, static_cast<size_t>(msglen), req))
    return true;
  ERR_TRACE(env_sbs_api, "malformed request %d of %d bytes dropped", evtcod, msglen);
  return false;
}

}  // namespace

// An information request: every object of the class that the selection
// takes gets one answer, then the channel's closed message tells the
// request's status.
qbx_status_t api_cb_app2acp_request_info(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen) {
  knl_assert(sbs == env_sbs_api && evtcod == API_EVT_APP2ACP_GET,
             "(sbs == env_sbs_api) && (evtcod == API_EVT_APP2ACP_GET)", __FILE__, __LINE__);
  ApiRequest req;
  if (!Decoded(evtcod, msgptr, msglen, &req)) return QBX_STS_OK;
  // The application checks its own privilege; the engine checks it again
  // for the user the link belongs to.
  uint32_t uid = 0;
  const bool known = ipc_sender_uid(msgptr, &uid) != 0;
  const int privilege = known ? knl_get_privilege_of_uid(uid) : 0;
  if (privilege != 1 && privilege != 2) {
    AnswerClosed(req, QBX_STS_INSUFPRIV);
    return QBX_STS_OK;
  }
  const qbx_status_t sts = api_info::Answer(req.infcla, req.selitm, req.selval, req.items,
                                            [&](const std::string& data) { return SendInfo(req, data); });
  AnswerClosed(req, sts);
  return QBX_STS_OK;
}

// Setting information is not done: every such request is answered with a
// closed message of QBX_STS_NFW.
qbx_status_t api_cb_app2acp_set_info(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen) {
  knl_assert(sbs == env_sbs_api && evtcod == API_EVT_APP2ACP_SET,
             "(sbs == env_sbs_api) && (evtcod == API_EVT_APP2ACP_SET)", __FILE__, __LINE__);
  ApiRequest req;
  if (Decoded(evtcod, msgptr, msglen, &req)) AnswerClosed(req, QBX_STS_NFW);
  return QBX_STS_OK;
}

namespace {

qbx_status_t OnRequest(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen) {
  (void)sbs;
  ApiRequest req;
  if (!Decoded(evtcod, msgptr, msglen, &req)) return QBX_STS_OK;
  switch (evtcod) {
    case API_EVT_APP2ACP_OPEN_CLIENT:
    case API_EVT_APP2ACP_OPEN_SERVER:
      // The routing core declares the channel and answers it.
      ChannelKinds()[{req.hdr.ipchdl, req.hdr.channel}] = evtcod == API_EVT_APP2ACP_OPEN_CLIENT ? 1 : 0;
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
    default:  // a close needs no answer (api_cb_app2acp_close_channel)
      break;
  }
  return QBX_STS_OK;
}

}  // namespace

void api_send_status_data_2_app(uint32_t channel, bool server_chan, uint32_t ipchdl, uint32_t fac_id, int32_t msgtype,
                                qbx_status_t status, uint32_t reason) {
  std::vector<uint8_t> m(68);
  api_build_status_data_msg(channel, fac_id, msgtype, status, reason, m.data());
  Deliver(server_chan ? 0 : 1, ipchdl, channel, m);
}

void api_send_close_channel_2_app(uint32_t channel, bool server_chan, uint32_t ipchdl, uint32_t fac_id,
                                  qbx_status_t status) {
  api_send_status_data_2_app(channel, server_chan, ipchdl, fac_id, kMtClosedMsg, status, 0);
}

void api_send_open_channel_2_app(uint32_t channel, bool server_chan, uint32_t ipchdl, uint32_t fac_id,
                                 uint32_t page_number, uint32_t page_offset, qbx_status_t status) {
  std::vector<uint8_t> m(sizeof(api_acp2app_open_channel_msg_t), 0);
  api_build_status_data_msg(channel, fac_id, kMtOpenedMsg, status, 0, m.data());
  const api_process_counter_dsc_t dsc{page_number, page_offset};
  memcpy(m.data() + offsetof(api_acp2app_open_channel_msg_t, process_counter), &dsc, sizeof dsc);
  Deliver(server_chan ? 0 : 1, ipchdl, channel, m);
}

void api_send_acp_msg_to_app(uint32_t fac_id, uint32_t flags, uint32_t ipchdl, uint32_t channel,
                             const ipc_msg_array_t* msgarray_ptr) {
  WaitQueues().send(fac_id, flags, ipchdl, channel, msgarray_ptr);
}

void api_send_acp_bytes_to_app(uint32_t ipchdl, uint32_t channel, const void* msg, size_t len) {
  const ipc_msg_array_t pieces[2] = {{msg, static_cast<uint32_t>(len)}, {nullptr, 0}};
  api_send_acp_msg_pieces_to_app(ipchdl, channel, pieces);
}

void api_send_acp_msg_of_fac_to_app(uint32_t ipchdl, uint32_t channel, uint32_t fac_id, const void* msg, size_t len) {
  const auto* bytes = static_cast<const uint8_t*>(msg);
  if (len < 8) {
    // No room for the facility: the message goes as it is.
    api_send_acp_bytes_to_app(ipchdl, channel, msg, len);
    return;
  }
  const ipc_msg_array_t pieces[4] = {
      {bytes, 4}, {&fac_id, 4}, {bytes + 8, static_cast<uint32_t>(len - 8)}, {nullptr, 0}};
  api_send_acp_msg_pieces_to_app(ipchdl, channel, pieces);
}

void api_send_acp_msg_pieces_to_app(uint32_t ipchdl, uint32_t channel, const ipc_msg_array_t* pieces) {
  // Straight from the caller's bytes while nothing of the channel waits; a
  // message that must wait is copied whole.
  api_send_acp_msg_to_app(FacilityOf(pieces), KindOf(ipchdl, channel), ipchdl, channel, pieces);
}

bool api_fac_send_waitq_full(uint32_t fac_id, int kind) {
  return WaitQueues().fac_full(fac_id, static_cast<uint32_t>(kind));
}

void api_facility_deleted(ncf_fdb_t* fdb) { WaitQueues().facility_gone(fdb); }

void api_init_send_msg_waitq(void) {
  WaitQueues();
  evt_listen(env_sbs_api, API_EVT_APP2ACP_CLOSE_CLIENT, api_cb_app2acp_close_channel);
  evt_listen(env_sbs_api, API_EVT_APP2ACP_CLOSE_SERVER, api_cb_app2acp_close_channel);
  evt_listen(env_sbs_ipc, IPC_EVT_DRAINED, api_cb_acp_ipc_can_send);
  evt_listen(env_sbs_ipc, IPC_EVT_LOST, api_cb_acp_app_has_died);
}

extern "C" void api_acp_startup(void) {
  for (uint32_t code : {API_EVT_APP2ACP_OPEN_CLIENT, API_EVT_APP2ACP_CLOSE_CLIENT, API_EVT_APP2ACP_OPEN_SERVER,
                        API_EVT_APP2ACP_CLOSE_SERVER, API_EVT_APP2ACP_GET, API_EVT_APP2ACP_SET,
                        API_EVT_APP2ACP_BROADCAST_CLIENT, API_EVT_APP2ACP_BROADCAST_SERVER}) {
    if (code == API_EVT_APP2ACP_GET)
      evt_listen(env_sbs_api, static_cast<int32_t>(code), api_cb_app2acp_request_info);
    else if (code == API_EVT_APP2ACP_SET)
      evt_listen(env_sbs_api, static_cast<int32_t>(code), api_cb_app2acp_set_info);
    else if (code != API_EVT_APP2ACP_CLOSE_CLIENT && code != API_EVT_APP2ACP_CLOSE_SERVER)
      evt_listen(env_sbs_api, static_cast<int32_t>(code), OnRequest);
    ipc_allow_event_naming_sender(env_sbs_api, code, offsetof(api_app2acp_msg_hdr_t, ipchdl));
  }
}
