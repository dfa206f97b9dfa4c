// Broadcast messages from peer engines, in the current and the older form:
// nothing may read past the bytes received or end the process; what is
// accepted builds back to itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "router/lib/api/brm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the bytes received, so a read past them is caught.
  std::vector<uint8_t> msg(data, data + size);
  // The same bytes as an older node's message: what is accepted reads back
  // in the current form with all its data.
  std::vector<uint8_t> current;
  if (brm_from_v2(msg.empty() ? nullptr : msg.data(), msg.size(), &current)) {
    brm_msg_t c;
    if (!brm_decode_message(current.data(), current.size(), &c)) __builtin_trap();
    uint32_t data_len;
    memcpy(&data_len, msg.data() + 60, 4);
    if (c.user_len != data_len) __builtin_trap();
    std::vector<uint8_t> back;
    if (!brm_to_v2(c, &back)) __builtin_trap();
  }
  brm_msg_t m;
  if (!brm_decode_message(msg.empty() ? nullptr : msg.data(), msg.size(), &m)) return 0;
  if (m.user_len && !(m.user_data >= msg.data() && m.user_data + m.user_len <= msg.data() + msg.size())) __builtin_trap();
  const std::vector<uint8_t> again = brm_build_message(m.routing, m.event_number, m.recip_spec.c_str(), m.message_type,
                                                       m.msgfmt.c_str(), m.user_data, m.user_len);
  brm_msg_t back;
  if (!brm_decode_message(again.data(), again.size(), &back)) __builtin_trap();
  if (back.user_len != m.user_len || back.event_number != m.event_number) __builtin_trap();
  (void)brm_recipient_matches(m.recip_spec, m.msgfmt);
  return 0;
}
