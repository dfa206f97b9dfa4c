// What another node's command server sends on a link: requests, responses
// and the node id of the connect and accept data. The first byte picks the
// reader; a record that decodes must decode the same again from its own
// network form, a request that decodes carries a code the server's
// dispatch runs, and a response a reply code the command program knows
// and no more data than one local message to it carries.
// No input may end the process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "router/lib/command/cif_net.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* p = data + 1;
  size_t n = size - 1;
  switch (data[0] % 3) {
    case 0: {
      auto* req = new cif_cmd_req_t;
      if (cif_net_decode_request(p, n, req)) {
        if (!cif_request_code_known(req->request_code)) abort();
        std::vector<uint8_t> again = cif_net_encode_request(*req);
        auto* back = new cif_cmd_req_t;
        if (!cif_net_decode_request(again.data(), again.size(), back)) abort();
        if (std::memcmp(req, back, sizeof *req) != 0) abort();
        delete back;
      }
      delete req;
      break;
    }
    case 1: {
      cif_cmd_rsp_t rsp;
      std::string text;
      if (cif_net_decode_response(p, n, &rsp, &text)) {
        if (text.size() != rsp.data_len || rsp.data_len + CIF_RSP_SIZE != n) abort();
        if (!cif_reply_code_known(rsp.reply_code) || rsp.data_len > CIF_NET_RSP_MAX_DATA) abort();
        std::vector<uint8_t> again = cif_net_encode_response(rsp, text.data(), rsp.data_len);
        cif_cmd_rsp_t back;
        std::string back_text;
        if (again.size() != n || !cif_net_decode_response(again.data(), again.size(), &back, &back_text)) abort();
        if (std::memcmp(&back, &rsp, sizeof rsp) != 0 || back_text != text) abort();
      }
      break;
    }
    default: {
      knl_net_full_id_t id;
      if (cif_net_decode_id(p, n, &id)) {
        uint8_t again[CIF_NET_ID_LEN];
        cif_net_encode_id(id, again);
        if (std::memcmp(again, p, n) != 0) abort();
      }
      break;
    }
  }
  return 0;
}
