// The statuses as the library itself numbers them, for the test that holds
// the public header to them.
#include <cstdint>
#include <map>
#include <string>

#include "router/lib/kernel/qbx_status.h"

std::map<std::string, int32_t> LibraryStatuses() {
  return {
#define QBX_MSG(num, code, sev, text, args) {#code, QBX_STS_##code},
#include "router/lib/kernel/qbx_msgs.inc"
#undef QBX_MSG
  };
}
