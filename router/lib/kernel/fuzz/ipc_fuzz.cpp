// IPC messages from a peer process: bytes that arrive on a connection to the
// IPC listener are taken apart into headers and bodies and posted as
// events. No input may end the process or reach an event that peers may not
// send.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/fuzz/fuzz_support.h"
#include "router/lib/kernel/knl_ipc.h"

namespace {

qbx_status_t OnMessage(int32_t, int32_t, void* msg, int32_t len) {
  // Touch the whole body: it must be as long as announced.
  volatile uint8_t sum = 0;
  for (int32_t i = 0; i < len; ++i) sum += static_cast<uint8_t*>(msg)[i];
  return QBX_STS_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    kernel_fuzz::Start();
    evt_listen(env_sbs_zyq, 1, OnMessage);
    ipc_allow_event(env_sbs_zyq, 1);
    ipc_first_call();
    return true;
  }();
  (void)ready;
  // The first header names the sender: the own listener, which is one of
  // this user's, so that the bytes behind it are taken apart.
  std::vector<uint8_t> bytes(data, data + size);
  const int32_t own = static_cast<int32_t>(ipc_get_handle());
  if (bytes.size() >= 8) std::memcpy(bytes.data() + 4, &own, sizeof own);
  int s = kernel_fuzz::SendAndShutdown(static_cast<uint16_t>(ipc_get_handle()), bytes.data(), bytes.size());
  kernel_fuzz::PumpUntilClosed(s);
  return 0;
}
