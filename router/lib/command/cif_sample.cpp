// The command server's answer to a monitor sample request: the router
// engine's objects of the class asked for, through the same information
// request as SHOW, each sent back as the class name and the object's values
// (its name first, then the requested items, all as texts).
#include <cstring>
#include <string>

#include "router/lib/api/api_chan.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_show.h"
#include "router/lib/kernel/err.h"

extern "C" {

void cifsample_get_sample(cif_cmd_req_t* reqp) {
  const std::string text(reqp->command, strnlen(reqp->command, CIF_CMD_MAX));
  const size_t c1 = text.find(',');
  const size_t c2 = c1 == std::string::npos ? std::string::npos : text.find(',', c1 + 1);
  if (c2 == std::string::npos) return;
  const std::string cls = text.substr(0, c1);
  std::string selval = text.substr(c1 + 1, c2 - c1 - 1);
  if (selval.empty()) selval = "*";
  std::string items = text.substr(c2 + 1);
  if (!items.empty() && items.back() == ',') items.pop_back();
  uint32_t channel = 0;
  qbx_status_t sts = qbx_request_info(&channel, 0, cls.c_str(), "$name", selval.c_str(), items.c_str());
  if (QBX_STATUS_FAILED(sts)) {
    cif_error_message(sts, -1);
    return;
  }
  const std::string prefix = cls + '\0';
  bool gone = false;
  sts = cifshow__receive_stream(
      channel,
      [&](const uint8_t* data, uint32_t len) {
        std::string reply = prefix;
        reply.append(reinterpret_cast<const char*>(data), len);
        cifcomserv_send_sample_reply(reqp, reply.data(), reply.size());
      },
      &gone, true);
  if (gone) return;
  if (QBX_STATUS_FAILED(sts)) {
    ERR_TRACE(env_sbs_cif, "receive_message %s", err_qbx_message_text(sts));
    cif_error_message(sts, -1);
  }
}

}  // extern "C"
