// The statuses and the router's event numbers as the library itself
// numbers them, for the tests that hold the public header to them.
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

std::map<std::string, int32_t> LibraryEventNumbers() {
  return {
#define EVENT(name) {#name, QBX_EVTNUM_##name},
      EVENT(FACREADY)
      EVENT(FACDEAD)
      EVENT(FERTRGAIN)
      EVENT(FERTRLOSS)
      EVENT(RTRBEGAIN)
      EVENT(RTRBELOSS)
      EVENT(KEYRANGEGAIN)
      EVENT(KEYRANGELOSS)
      EVENT(BERTRGAIN)
      EVENT(BERTRLOSS)
      EVENT(RTRFEGAIN)
      EVENT(RTRFELOSS)
      EVENT(SRPRIMARY)
      EVENT(SRSTANDBY)
      EVENT(SRSECONDARY)
      EVENT(SRSHADOWLOST)
      EVENT(SRSHADOWGAIN)
      EVENT(SRRECOVERCMPL)
#undef EVENT
  };
}
