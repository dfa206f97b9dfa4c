// Broadcast messages between engines: building and checked decoding.
#include <cctype>
#include <cstring>

#include "router/lib/api/brm.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/utl.h"

namespace {

constexpr size_t kRecipField = 32;

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { memcpy(b.data() + at, &v, 4); }

}  // namespace

std::vector<uint8_t> brm_build_message(uint32_t routing, uint32_t event_number, const char* recip_spec,
                                       uint16_t message_type, const char* msgfmt, const void* data, uint32_t len) {
  const std::string fmt = msgfmt ? msgfmt : "";
  // An application's event always carries its format text, an empty one
  // too (four zero bytes); a router event has none and no data.
  const bool with_data = len != 0 || msgfmt != nullptr;
  const size_t fmt_len = with_data ? ((fmt.size() + 1 + 3) & ~size_t{3}) : 0;
  std::vector<uint8_t> m(BRM_HDR_LEN + fmt_len + len, 0);
  Put32(m, 0, routing);
  Put32(m, 4, event_number);
  if (recip_spec) memcpy(m.data() + 8, recip_spec, strnlen(recip_spec, kRecipField - 1));
  memcpy(m.data() + 40, &message_type, 2);
  if (with_data) memcpy(m.data() + BRM_HDR_LEN, fmt.data(), fmt.size());
  if (len) memcpy(m.data() + BRM_HDR_LEN + fmt_len, data, len);
  return m;
}

bool brm_credit_charge(const void* msg, size_t len, uint32_t* dir, uint32_t* charge) {
  *dir = *charge = 0;
  if (!msg || len < BRM_HDR_LEN) return false;
  uint32_t routing;
  memcpy(&routing, msg, 4);
  switch (routing) {
    case brm_frontend_to_router: *dir = 5; break;
    case brm_router_to_all_backends:
    case brm_backend_to_backend: *dir = 6; break;
    case brm_backend_to_all_routers: *dir = 7; break;
    case brm_router_to_all_frontends:
    case brm_frontend_to_frontend: *dir = 8; break;
    default: return false;
  }
  *charge = static_cast<uint32_t>((len - BRM_HDR_LEN) % 65536);
  return true;
}

bool brm_decode_message(const void* msg, size_t len, brm_msg_t* out) {
  *out = brm_msg_t{};
  const auto* p = static_cast<const uint8_t*>(msg);
  if (!p || len < BRM_HDR_LEN) return false;
  memcpy(&out->routing, p, 4);
  if (out->routing == 0 || (out->routing & (out->routing - 1)) != 0 || out->routing > brm_frontend_to_frontend)
    return false;
  memcpy(&out->event_number, p + 4, 4);
  if (out->event_number > 255) return false;
  const void* nul = memchr(p + 8, 0, kRecipField);
  if (!nul) return false;
  out->recip_spec.assign(reinterpret_cast<const char*>(p + 8), static_cast<const uint8_t*>(nul) - (p + 8));
  memcpy(&out->message_type, p + 40, 2);
  if (out->message_type != 5 && out->message_type != 6) return false;
  const size_t rest = len - BRM_HDR_LEN;
  if (rest == 0) return true;
  const uint8_t* data = p + BRM_HDR_LEN;
  const void* end = memchr(data, 0, rest);
  if (!end) return false;
  const size_t text = static_cast<const uint8_t*>(end) - data;
  const size_t padded = (text + 1 + 3) & ~size_t{3};
  if (padded > rest) return false;
  out->msgfmt.assign(reinterpret_cast<const char*>(data), text);
  out->user_data = data + padded;
  out->user_len = static_cast<uint32_t>(rest - padded);
  return true;
}

bool brm_recipient_matches(const std::string& pattern, const std::string& name) {
  return utl_str_match_wild(name.c_str(), pattern.c_str()) != 0;
}

namespace {

constexpr size_t kV2NameField = 32;

uint8_t V2Type(uint32_t routing) {
  switch (routing) {
    case brm_backend_to_backend:
    case brm_backend_to_all_routers: return 1;
    case brm_router_to_all_backends: return 3;
    case brm_router_to_all_frontends: return 2;
    default: return 0;  // from a frontend
  }
}

}  // namespace

bool brm_marshal_header(const void* msg, size_t len, const ddc_marshal_operation_t& op, std::vector<uint8_t>* out) {
  const auto* in = static_cast<const uint8_t*>(msg);
  if (!in || len < BRM_HDR_LEN) return false;
  out->assign(in, in + len);
  std::vector<uint8_t> from(in, in + BRM_HDR_LEN);
  ddc_marshal_operation_t conv = op;
  uint32_t rlen = BRM_HDR_LEN;
  const bool to_host = (op.mop_flags & DDC_MOP_NET_TO_HOST) != 0;
  // The registered type is the host form; the network form is the other.
  const qbx_status_t sts = to_host ? ddc_marshal_msg(out->data(), BRM_DT_V3_MESSAGE, from.data(), &conv, &rlen, nullptr)
                                   : ddc_marshal_msg(from.data(), BRM_DT_V3_MESSAGE, out->data(), &conv, &rlen, nullptr);
  return sts == QBX_STS_OK && rlen == BRM_HDR_LEN;
}

bool brm__cnvrt_to_v2(const brm_msg_t& m, std::vector<uint8_t>* out, const ddc_marshal_operation_t* op) {
  // The user data as the node reads it: marshalled by its format text for a
  // node of another architecture, else copied.
  std::vector<uint8_t> data(m.user_data, m.user_data + m.user_len);
  if (op && !m.msgfmt.empty() && m.user_len &&
      !ddc_marshal_described(m.msgfmt.c_str(), m.user_data, m.user_len, *op, &data))
    return false;
  brm_v2_message_t h{};
  h.v2_type = V2Type(m.routing);
  if (m.event_number < 128) h.v2_evt_mask[m.event_number / 8] = static_cast<uint8_t>(1u << (m.event_number % 8));
  h.v2_evt_sts = 1;
  const std::string name = m.recip_spec == "*" ? std::string() : m.recip_spec.substr(0, kV2NameField);
  h.v2_evtnam_len = static_cast<uint32_t>(name.size());
  memcpy(h.v2_evtnam, name.data(), name.size());
  h.v2_data_len = static_cast<uint32_t>(data.size());
  out->assign(BRM_V2_HDR_LEN + data.size(), 0);
  if (op) {
    // The header field by field, as its registered type says.
    ddc_marshal_operation_t put = *op;
    uint32_t rlen = BRM_V2_HDR_LEN;
    if (ddc_marshal_msg(&h, BRM_DT_V2_MESSAGE, out->data(), &put, &rlen, nullptr) != QBX_STS_OK ||
        rlen != BRM_V2_HDR_LEN)
      return false;
  } else {
    memcpy(out->data(), &h, BRM_V2_HDR_LEN);
  }
  if (!data.empty()) memcpy(out->data() + BRM_V2_HDR_LEN, data.data(), data.size());
  return true;
}

bool brm__cnvrt_from_v2(const void* msg, size_t len, std::vector<uint8_t>* out, const ddc_marshal_operation_t* op) {
  const auto* in = static_cast<const uint8_t*>(msg);
  if (!in || len < BRM_V2_HDR_LEN) return false;
  // The header of a node of another architecture is read field by field.
  uint8_t hdr[BRM_V2_HDR_LEN];
  if (op) {
    std::vector<uint8_t> net(in, in + BRM_V2_HDR_LEN);
    ddc_marshal_operation_t get = *op;
    get.mop_flags |= DDC_MOP_NET_TO_HOST;
    uint32_t rlen = BRM_V2_HDR_LEN;
    if (ddc_marshal_msg(hdr, BRM_DT_V2_MESSAGE, net.data(), &get, &rlen, nullptr) != QBX_STS_OK) return false;
  } else {
    memcpy(hdr, in, BRM_V2_HDR_LEN);
  }
  const uint8_t* p = hdr;
  static const uint32_t kRouting[] = {brm_frontend_to_router, brm_backend_to_all_routers, brm_router_to_all_backends,
                                      brm_router_to_all_frontends};
  if (p[0] > 3) return false;
  int event = -1;
  for (int i = 0; i < 128 && event < 0; ++i)
    if (p[1 + i / 8] & (1u << (i % 8))) event = i;
  if (event < 0) return false;
  uint32_t name_len, data_len;
  memcpy(&name_len, p + 24, 4);
  memcpy(&data_len, p + 60, 4);
  if (name_len > kV2NameField - 1 || data_len > len - BRM_V2_HDR_LEN) return false;
  std::string name(reinterpret_cast<const char*>(p + 28), name_len);
  if (name.find('\0') != std::string::npos) return false;
  if (name.empty()) name = "*";
  const uint16_t type = event >= QBX_EVTNUM_FACREADY && event <= QBX_EVTNUM_SRRECOVERCMPL ? 5 : 6;
  // No format text travels in the older form: the data gets an empty one.
  *out = brm_build_message(kRouting[p[0]], static_cast<uint32_t>(event), name.c_str(), type, "",
                           in + BRM_V2_HDR_LEN, data_len);
  return true;
}
