// The engine's side of the application exchange: requests from the
// applications of the node, each checked before it is acted on.
#include <cstdint>

#include "router/lib/api/api.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_user.h"

namespace {

// Ends the requester's channel with `status`. The message goes out without
// blocking, so an application that stops reading cannot stall the engine.
void AnswerClosed(const ApiRequest& req, qbx_status_t status) {
  uint8_t msg[68];
  api_build_closed_msg(req.hdr.channel, status, msg);
  const qbx_status_t sts = ipc_send(env_sbs_api, API_EVT_ACP2APP_MSG, msg, sizeof msg, 1, req.hdr.ipchdl, 0);
  if (QBX_STATUS_FAILED(sts)) ERR_TRACE(env_sbs_api, "answer to channel %u not sent", req.hdr.channel & 0xFFFFu);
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
      // No information class is registered with the engine yet.
      AnswerClosed(req, QBX_STS_CLSNFND);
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
}
