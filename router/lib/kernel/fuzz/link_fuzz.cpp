// Frames from a link partner: a connection to an object's TCP listener
// carries its connect data, then messages, each behind a 4-byte big-endian
// length. Every link request is accepted and every message read until the
// link is lost. No input may end the process.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/fuzz/fuzz_support.h"
#include "router/lib/kernel/knl_net.h"

namespace {

constexpr int kSbs = env_sbs_nio;
enum { kRequest = 1, kAccepted, kRead };

qbx_status_t OnEvent(int32_t, int32_t evt, void* msg, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msg);
  switch (evt) {
    case kRequest:
      if (e->status == QBX_STS_OK) knl_net_accept_req(e->knlhdl, nullptr, 0, kAccepted, kSbs, nullptr);
      break;
    case kAccepted:
    case kRead:
      if (e->status == QBX_STS_OK) knl_net_read(e->knlhdl, kRead, kSbs, nullptr);
      break;
    default:
      break;
  }
  return QBX_STS_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint16_t port = [] {
    kernel_fuzz::Start();
    knlnet_set_connect_data_timeout(1);
    for (int evt = kRequest; evt <= kRead; ++evt) evt_listen(kSbs, evt, OnEvent);
    knl_net_create_object("FUZZ", kRequest, kSbs, nullptr);
    char value[80] = "";
    env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "FUZZ", value, sizeof value);
    return static_cast<uint16_t>(std::atoi(value));
  }();
  int s = kernel_fuzz::SendAndShutdown(port, data, size);
  kernel_fuzz::PumpUntilClosed(s);
  return 0;
}
