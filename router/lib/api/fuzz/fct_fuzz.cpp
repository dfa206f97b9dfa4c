// Flow-control messages from peer engines and from the node's applications:
// the first byte picks the form (older order, swapped), the rest is the
// message. Nothing may read past it or end the process; what is accepted
// names a direction and builds back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "router/lib/api/fct.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool older = data[0] & 1, swap = data[0] & 2;
  std::vector<uint8_t> msg(data + 1, data + size);
  const void* p = msg.empty() ? nullptr : msg.data();
  uint32_t dir = 0;
  if (fct_get_credit_msg(p, msg.size(), older, swap, &dir)) {
    if (dir < 1 || dir > 8) __builtin_trap();
    uint8_t again[4];
    fct_put_credit_msg(dir, older, swap, again);
    if (memcmp(again, msg.data(), 4) != 0) __builtin_trap();
  }
  uint32_t ipchdl, channel, fac_id, app_dir = 0;
  if (fct_get_app_request(p, msg.size(), &ipchdl, &channel, &fac_id, &app_dir)) {
    if (app_dir != 1 && app_dir != 4 && app_dir != 5 && app_dir != 7) __builtin_trap();
    if ((channel & 0xFFFFu) == 0 || (channel & 0xFFFFu) > 256) __builtin_trap();
  }
  (void)fct_dir_name(dir);
  return 0;
}
