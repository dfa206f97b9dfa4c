// The engine's side of the application exchange: requests from the
// applications of the node, each checked before it is acted on, and the
// messages to them, queued per application while its link cannot take more.
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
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

namespace {

constexpr int32_t kMtRequestInfo = 11;
// Messages kept for one application whose link is full; a request that
// would queue more ends with a failure.
constexpr size_t kMaxQueued = 128;

struct Pending {
  uint32_t ipchdl = 0;
  std::vector<uint8_t> msg;  // without the unused end of an information answer
  uint32_t full_len = 0;     // the length it travels with
};

std::map<uint32_t, std::deque<Pending>>& Queues() {
  static std::map<uint32_t, std::deque<Pending>> queues;
  return queues;
}

// Sends one message; false when the link cannot take it now.
bool SendNow(const Pending& p) {
  std::vector<uint8_t> body(p.full_len, 0);
  memcpy(body.data(), p.msg.data(), p.msg.size() < p.full_len ? p.msg.size() : p.full_len);
  const qbx_status_t sts = ipc_send(env_sbs_api, API_EVT_ACP2APP_MSG, body.data(), p.full_len, 1, p.ipchdl, 0);
  if (sts == IPC_STS_EAGAIN) return false;
  if (QBX_STATUS_FAILED(sts)) ERR_TRACE(env_sbs_api, "message to application %u not sent", p.ipchdl);
  return true;
}

// Queues or sends a message to an application, keeping their order.
// `force` queues it even beyond the limit (the last message of a channel).
qbx_status_t Deliver(Pending p, bool force) {
  auto& q = Queues()[p.ipchdl];
  if (q.empty() && SendNow(p)) {
    Queues().erase(p.ipchdl);
    return QBX_STS_OK;
  }
  if (q.size() >= kMaxQueued && !force) return QBX_STS_INSVIRMEM;
  q.push_back(std::move(p));
  return QBX_STS_OK;
}

void Flush() {
  for (auto it = Queues().begin(); it != Queues().end();) {
    auto& q = it->second;
    while (!q.empty() && SendNow(q.front())) q.pop_front();
    it = q.empty() ? Queues().erase(it) : std::next(it);
  }
}

qbx_status_t OnDrained(int32_t, int32_t, void*, int32_t) {
  Flush();
  return QBX_STS_OK;
}

qbx_status_t OnLost(int32_t, int32_t, void* data, int32_t len) {
  if (len == sizeof(int32_t)) {
    int32_t peer;
    memcpy(&peer, data, sizeof peer);
    Queues().erase(static_cast<uint32_t>(peer));
  }
  return QBX_STS_OK;
}

// Ends the requester's channel with `status`. The message goes out without
// blocking, so an application that stops reading cannot stall the engine.
void AnswerClosed(const ApiRequest& req, qbx_status_t status) {
  Pending p;
  p.ipchdl = req.hdr.ipchdl;
  p.msg.resize(68);
  api_build_closed_msg(req.hdr.channel, status, p.msg.data());
  p.full_len = 68;
  Deliver(std::move(p), true);
}

qbx_status_t SendInfo(const ApiRequest& req, const std::string& data) {
  Pending p;
  p.ipchdl = req.hdr.ipchdl;
  p.msg.assign(API_ACP2APP_HDR_LEN + data.size(), 0);
  const uint32_t words[] = {req.hdr.channel, 0, static_cast<uint32_t>(kMtRequestInfo), 0,
                            static_cast<uint32_t>(data.size())};
  memcpy(p.msg.data(), words, sizeof words);
  memcpy(p.msg.data() + API_ACP2APP_HDR_LEN, data.data(), data.size());
  p.full_len = API_ACP2APP_HDR_LEN + API_INFO_DATA_LEN;
  return Deliver(std::move(p), false);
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
      // Facilities take channels once the routing core declares them.
      AnswerClosed(req, QBX_STS_FUNCNOTSUP);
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
    default:  // a close needs no answer
      break;
  }
  return QBX_STS_OK;
}

}  // namespace

extern "C" void api_acp_startup(void) {
  for (uint32_t code : {API_EVT_APP2ACP_OPEN_CLIENT, API_EVT_APP2ACP_CLOSE_CLIENT, API_EVT_APP2ACP_OPEN_SERVER,
                        API_EVT_APP2ACP_CLOSE_SERVER, API_EVT_APP2ACP_GET, API_EVT_APP2ACP_SET}) {
    evt_listen(env_sbs_api, static_cast<int32_t>(code), OnRequest);
    ipc_allow_event(env_sbs_api, code);
  }
  evt_listen(env_sbs_ipc, IPC_EVT_DRAINED, OnDrained);
  evt_listen(env_sbs_ipc, IPC_EVT_LOST, OnLost);
}
