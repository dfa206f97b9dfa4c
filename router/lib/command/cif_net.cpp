// Network forms of requests, responses and node ids between command servers.
#include "router/lib/command/cif_net.h"

#include <cstring>

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutBytes(std::vector<uint8_t>& out, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

// Reads the fields in order; every read checks the bytes that are left.
struct Reader {
  const uint8_t* p;
  size_t left;
  bool ok = true;
  uint32_t U32() {
    if (left < 4) return ok = false, 0;
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                 static_cast<uint32_t>(p[3]) << 24;
    p += 4;
    left -= 4;
    return v;
  }
  void Bytes(void* dst, size_t n) {
    if (left < n) {
      ok = false;
      return;
    }
    std::memcpy(dst, p, n);
    p += n;
    left -= n;
  }
};

void PutHeader(std::vector<uint8_t>& out, const cif_cmd_hdr_t& h) {
  Put32(out, h.version);
  Put32(out, h.request_id[0]);
  Put32(out, h.request_id[1]);
  PutBytes(out, h.rq_node_name, sizeof h.rq_node_name);
  Put32(out, h.rq_ipchdl);
  PutBytes(out, h.sr_node_name, sizeof h.sr_node_name);
  Put32(out, h.term_id);
  Put32(out, h.rq_pid);
}

void GetHeader(Reader& r, cif_cmd_hdr_t* h) {
  h->version = r.U32();
  h->request_id[0] = r.U32();
  h->request_id[1] = r.U32();
  r.Bytes(h->rq_node_name, sizeof h->rq_node_name);
  h->rq_ipchdl = r.U32();
  r.Bytes(h->sr_node_name, sizeof h->sr_node_name);
  h->term_id = r.U32();
  h->rq_pid = r.U32();
  h->rq_node_name[sizeof h->rq_node_name - 1] = '\0';
  h->sr_node_name[sizeof h->sr_node_name - 1] = '\0';
}

}  // namespace

bool cif_request_code_known(int32_t code) { return code >= cif_req_aurevoir && code <= cif_req_acp_cmd; }
bool cif_reply_code_known(int32_t code) { return code >= cif_rsp_aurevoir && code <= cif_rsp_final; }

std::vector<uint8_t> cif_net_encode_request(const cif_cmd_req_t& req) {
  size_t cmdlen = strnlen(req.command, CIF_CMD_MAX - 1);
  size_t room = cmdlen + 1 <= CIF_NET_SHORT_COMMAND ? CIF_NET_SHORT_COMMAND : CIF_CMD_MAX;
  std::vector<uint8_t> out;
  out.reserve(CIF_CMD_FIXED_PART + room);
  PutHeader(out, req.header);
  PutBytes(out, req.cmd_dev, sizeof req.cmd_dev);
  Put32(out, req.output_width);
  PutBytes(out, req.default_dir, sizeof req.default_dir);
  Put32(out, static_cast<uint32_t>(req.request_code));
  Put32(out, static_cast<uint32_t>(req.latest_error_code));
  PutBytes(out, req.command, cmdlen);
  out.resize(CIF_CMD_FIXED_PART + room, 0);  // the NUL and the unused rest
  return out;
}

bool cif_net_decode_request(const void* buf, size_t len, cif_cmd_req_t* out) {
  if (!buf || len < CIF_CMD_FIXED_PART + 1) return false;
  *out = cif_cmd_req_t{};
  Reader r{static_cast<const uint8_t*>(buf), len};
  GetHeader(r, &out->header);
  r.Bytes(out->cmd_dev, sizeof out->cmd_dev);
  out->output_width = r.U32();
  r.Bytes(out->default_dir, sizeof out->default_dir);
  out->request_code = static_cast<int32_t>(r.U32());
  out->latest_error_code = static_cast<int32_t>(r.U32());
  if (!r.ok || !cif_request_code_known(out->request_code)) return false;
  size_t n = r.left < CIF_CMD_MAX ? r.left : CIF_CMD_MAX;
  const void* end = std::memchr(r.p, '\0', n);
  if (!end) return false;  // the command ends within what arrived
  std::memcpy(out->command, r.p, static_cast<size_t>(static_cast<const uint8_t*>(end) - r.p));
  out->cmd_dev[sizeof out->cmd_dev - 1] = '\0';
  out->default_dir[sizeof out->default_dir - 1] = '\0';
  out->command[CIF_CMD_MAX - 1] = '\0';
  return true;
}

std::vector<uint8_t> cif_net_encode_response(const cif_cmd_rsp_t& rsp, const void* data, uint32_t len) {
  std::vector<uint8_t> out;
  out.reserve(CIF_RSP_SIZE + len);
  Put32(out, CIF_NET_RSP_VERSION);
  PutHeader(out, rsp.header);
  Put32(out, static_cast<uint32_t>(rsp.rsp_sts));
  Put32(out, static_cast<uint32_t>(rsp.reply_code));
  Put32(out, len);
  if (len) PutBytes(out, data, len);
  return out;
}

bool cif_net_decode_response(const void* buf, size_t len, cif_cmd_rsp_t* rsp, std::string* data) {
  if (!buf || len < CIF_RSP_SIZE) return false;
  Reader r{static_cast<const uint8_t*>(buf), len};
  if (r.U32() != CIF_NET_RSP_VERSION) return false;
  *rsp = cif_cmd_rsp_t{};
  GetHeader(r, &rsp->header);
  rsp->rsp_sts = static_cast<int32_t>(r.U32());
  rsp->reply_code = static_cast<int32_t>(r.U32());
  uint32_t n = r.U32();
  // A command program stops on a reply of no known kind, and a reply too
  // long for one local message cannot be passed on: such a reply from
  // another node goes no further than this.
  if (!r.ok || n != r.left || n > CIF_NET_RSP_MAX_DATA || !cif_reply_code_known(rsp->reply_code)) return false;
  rsp->data_len = n;
  data->assign(reinterpret_cast<const char*>(r.p), n);
  return true;
}

void cif_net_encode_id(const knl_net_full_id_t& id, uint8_t out[CIF_NET_ID_LEN]) {
  out[0] = static_cast<uint8_t>(id.size);
  out[1] = static_cast<uint8_t>(id.size >> 8);
  out[2] = static_cast<uint8_t>(id.cpl_flg);
  out[3] = static_cast<uint8_t>(id.cpl_flg >> 8);
  std::memcpy(out + 4, id.ids, sizeof id.ids);
}

bool cif_net_decode_id(const void* buf, size_t len, knl_net_full_id_t* id) {
  if (!buf || len != CIF_NET_ID_LEN) return false;
  const auto* p = static_cast<const uint8_t*>(buf);
  id->size = static_cast<uint16_t>(p[0] | p[1] << 8);
  id->cpl_flg = static_cast<uint16_t>(p[2] | p[3] << 8);
  std::memcpy(id->ids, p + 4, sizeof id->ids);
  return id->size == sizeof id->ids + 2;
}
