// Converts a message received from a node of another architecture into host
// records of a few registered types, as the links and the interface will:
// one record, an array of records, or a list of records of several types.
// The received bytes and the host area are heap blocks of exactly their
// size, so any access past either is caught.
//
// Input: mode (0 one record, 1 an array, 2 a list), conversion bits, three
// type indexes (an index past the table ends a list), an element count,
// then the received message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/rdm.h"

namespace {

struct Type {
  const char* name;
  int dtype;
  uint32_t size;
  const char* def;
};

// Types of subsystem ZYQ, registered contiguously from 2801.
const Type kTypes[] = {
    {"zyq_pair", 2801, 8, "%UWa%ULb"},
    {"zyq_wide", 2802, 16, "%UBa%SQb"},
    {"zyq_tail", 2803, 8, "%ULa%UBb"},
    {"zyq_five", 2804, 5, "%5Cs"},
    {"zyq_kinds", 2805, 12, "%E(idle,busy,gone)m%3FL(a,b,c)f%SWs"},
    {"zyq_nest", 2806, 12, "%O(zyq_pair)p%UBz"},
    {"zyq_bits", 2807, 16, "%40FL(x)w%2UWh%UCc"},
    {"zyq_quad", 2808, 24, "%UQa%3SBb%SQc"},
    {"zyq_time", 2809, 8, "%Tt%Bb"},
};
constexpr unsigned kCount = sizeof kTypes / sizeof kTypes[0];

bool Register() {
  rdm_first_call();
  ddc_first_call();
  for (const Type& t : kTypes) {
    const char* pieces[] = {t.def, ""};
    ddc_define_ds(t.name, t.dtype, t.size, pieces);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = Register();
  (void)registered;
  constexpr size_t kHeader = 6;
  if (size < kHeader) return 0;
  unsigned mode = data[0] % 3;
  uint32_t bits = data[1] & (DDC_MOP_SWAP | DDC_MOP_PACKED | DDC_MOP_INVERT_SWAP | DDC_MOP_REVERSE_BITSET |
                             DDC_MOP_MIRROR_BITS);
  int list[4] = {0, 0, 0, 0};
  uint32_t host_size = 0;
  for (int i = 0; i < 3; ++i) {
    unsigned t = data[2 + i] % (kCount + 1);
    if (t == kCount) break;
    list[i] = kTypes[t].dtype;
    host_size += kTypes[t].size;
  }
  if (list[0] == 0) return 0;
  uint32_t elements = data[5] % 8;
  if (mode == 0) host_size = ddc_dtype_to_size(list[0]);
  if (mode == 1) host_size = elements * ddc_dtype_to_size(list[0]);

  uint32_t have = static_cast<uint32_t>(size - kHeader);
  std::unique_ptr<uint8_t[]> net(new uint8_t[have ? have : 1]);
  if (have) std::memcpy(net.get(), data + kHeader, have);
  std::unique_ptr<uint8_t[]> host(new uint8_t[host_size ? host_size : 1]);

  ddc_marshal_operation_t op = {};
  op.mop_arch_sendr = DDC_ARCH_SPARC;
  op.mop_arch_rcvr = DDC_ARCH_I386;
  op.mop_flags = bits | DDC_MOP_NET_TO_HOST;
  uint32_t len = have;
  qbx_status_t sts;
  switch (mode) {
    case 0: sts = ddc_marshal_msg(host.get(), list[0], net.get(), &op, &len, nullptr); break;
    case 1: sts = ddc_MoveTranslatedArrays(host.get(), net.get(), &op, elements, list[0], &len); break;
    default: sts = ddc_marshal_message_list(host.get(), list, net.get(), &op, &len); break;
  }
  // What a conversion says it took lies within what was received.
  if (sts == QBX_STS_OK && mode != 1 && len > have) std::abort();
  if (sts == QBX_STS_OK && op.mop_item_next > net.get() + have) std::abort();
  return 0;
}
