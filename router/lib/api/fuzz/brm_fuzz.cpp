// Broadcast messages from peer engines, in the current and the older form,
// and sent on to nodes of another architecture: nothing may read past the
// bytes received or end the process; what is accepted builds back to itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "router/lib/api/api.h"
#include "router/lib/api/brm.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/fuzz/fuzz_support.h"
#include "router/lib/netcfg/ncf.h"

namespace {

// The conversions for a node of the other byte order.
ddc_marshal_operation_t Swap(bool to_host) {
  ddc_marshal_operation_t op{};
  op.mop_flags = DDC_MOP_SWAP | (to_host ? DDC_MOP_NET_TO_HOST : 0);
  return op;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    kernel_fuzz::Start();
    brm_first_call();  // the older header's type, for marshalling
    return true;
  }();
  (void)registered;
  // A copy of exactly the bytes received, so a read past them is caught.
  std::vector<uint8_t> msg(data, data + size);
  // The same bytes from an older node of the other byte order.
  {
    std::vector<uint8_t> swapped;
    const ddc_marshal_operation_t in = Swap(true);
    if (brm__cnvrt_from_v2(msg.empty() ? nullptr : msg.data(), msg.size(), &swapped, &in)) {
      brm_msg_t c;
      if (!brm_decode_message(swapped.data(), swapped.size(), &c)) __builtin_trap();
    }
  }
  // The same bytes as an older node's message: what is accepted reads back
  // in the current form with all its data.
  std::vector<uint8_t> current;
  if (brm__cnvrt_from_v2(msg.empty() ? nullptr : msg.data(), msg.size(), &current)) {
    brm_msg_t c;
    if (!brm_decode_message(current.data(), current.size(), &c)) __builtin_trap();
    uint32_t data_len;
    memcpy(&data_len, msg.data() + 60, 4);
    if (c.user_len != data_len) __builtin_trap();
    std::vector<uint8_t> back;
    if (!brm__cnvrt_to_v2(c, &back)) __builtin_trap();
  }
  // The same bytes as a current-form message of a node of the other byte
  // order: its header read in this node's form first.
  {
    std::vector<uint8_t> host;
    const ddc_marshal_operation_t in = Swap(true);
    if (brm_marshal_header(msg.empty() ? nullptr : msg.data(), msg.size(), in, &host)) {
      if (host.size() != msg.size()) __builtin_trap();
      brm_msg_t h;
      (void)brm_decode_message(host.data(), host.size(), &h);
    }
  }
  // The same bytes sent on in the current form to a node of another
  // architecture: the query/response manager converts them by their type,
  // the peer's format text driving the conversion of the data; refused or
  // converted, never read past nor grown beyond its limit.
  {
    static ncf_ndb_t other;
    other.ndb_arch = DDC_ARCH_SPARC;
    other.ndb_vers = NCF_PROTOCOL_VERSION;
    static const int type = BRM_DT_V3_MESSAGE;
    std::vector<uint8_t> net;
    const uint32_t len = static_cast<uint32_t>(msg.size());
    if (qrm_marshal_output_msg(&other, msg.empty() ? nullptr : msg.data(), len, &type, nullptr, nullptr, &net) == 1 &&
        net.size() > len + len / 5 + 100)
      __builtin_trap();
  }
  brm_msg_t m;
  if (!brm_decode_message(msg.empty() ? nullptr : msg.data(), msg.size(), &m)) return 0;
  if (m.user_len && !(m.user_data >= msg.data() && m.user_data + m.user_len <= msg.data() + msg.size())) __builtin_trap();
  const std::vector<uint8_t> again = brm_build_message(m.routing, m.event_number, m.recip_spec.c_str(), m.message_type,
                                                       m.msgfmt.c_str(), m.user_data, m.user_len);
  brm_msg_t back;
  if (!brm_decode_message(again.data(), again.size(), &back)) __builtin_trap();
  // Sent on to an older node of the other byte order, the peer's format
  // text drives the marshalling of its data: it may be refused, never end
  // the process nor read past the data.
  std::vector<uint8_t> older;
  const ddc_marshal_operation_t out = Swap(false);
  (void)brm__cnvrt_to_v2(m, &older, &out);
  if (back.user_len != m.user_len || back.event_number != m.event_number) __builtin_trap();
  (void)brm_recipient_matches(m.recip_spec, m.msgfmt);
  return 0;
}
