// The operator's channel calls as typed (their arguments, the typed message
// fields) and the messages a receive prints (status block and contents as
// the engine sent them). The first byte chooses: even, a command line after
// one of the call verbs; odd, a status block and message to print. No input
// may end the process.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_api.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_table.h"
#include "router/lib/kernel/env.h"

namespace {

void Quiet(const char*) {}

const char* const kVerbs[] = {
    "CALL ",          "QBX_OPEN_CHANNEL ",  "QBX_REQUEST_INFO ",   "QBX_CLOSE_CHANNEL ",   "QBX_SET_USER_HANDLE ",
    "QBX_GET_TID ",   "QBX_ERROR_TEXT ",    "QBX_START_TX ",       "QBX_SEND_TO_SERVER ",  "QBX_REPLY_TO_CLIENT ",
    "QBX_BROADCAST_EVENT ", "QBX_ACCEPT_TX ", "QBX_REJECT_TX ",    "QBX_RECEIVE_MESSAGE ", "SHOW CHANNEL ",
};

void RunCommand(const uint8_t* data, size_t size) {
  if (size == 0) return;
  std::string line = kVerbs[data[0] % (sizeof kVerbs / sizeof kVerbs[0])];
  line.append(reinterpret_cast<const char*>(data + 1), size - 1);
  line = line.c_str();
  if (line.size() > 1000) line.resize(1000);
  static cif_cmd_req_t req{};
  req.header.term_id = 77;
  req.header.rq_ipchdl = 0;
  cur_req_ptr = &req;
  set_error_code(QBX_STS_OK);
  cifapi_last_call();
  cifapi__create_channel("F", 3, "F", 77, client_chnl);
  cifapi__create_channel("G", 4, nullptr, 0, server_chnl);
  std::vector<char> buf(line.begin(), line.end());
  buf.push_back('\0');
  cdu_parse_and_dispatch(buf.data(), nullptr, "QBX> ", nullptr, Quiet, *cif_init_cdu_table());
  cifapi_forget_request(&req);
  cur_req_ptr = nullptr;
}

void PrintMessage(const uint8_t* data, size_t size) {
  api_msgsb_t sb{};
  const size_t head = sizeof sb < size ? sizeof sb : size;
  std::memcpy(&sb, data, head);
  sb.usrhdl = nullptr;
  std::vector<uint8_t> buffer(CIFAPI_MAX_MSG, 0);
  std::memcpy(buffer.data(), data + head, size - head < buffer.size() ? size - head : buffer.size());
  // The interface never returns more than the buffer holds.
  if (sb.msglen > CIFAPI_MAX_MSG) sb.msglen = CIFAPI_MAX_MSG;
  cifapi__print_received_msg("F", &sb, buffer.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool inited = (env_all_first_calls(), cif_set_line_sink(Quiet), cif_state = CIF_SERVER, true);
  (void)inited;
  if (size == 0) return 0;
  if (data[0] % 2 == 0) RunCommand(data + 1, size - 1);
  else PrintMessage(data + 1, size - 1);
  return 0;
}
