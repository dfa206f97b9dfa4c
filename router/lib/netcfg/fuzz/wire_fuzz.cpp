// What a partner node sends: the first byte picks the reader (connect,
// accept or reject data, either identity block, a link message of either
// format, a query/response packet, one with its header in the form of a
// node of another architecture, a facility update), the rest is its input.
// Nothing may read past the input or end the process.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_link_records.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/netcfg/nio_msg.h"
#include "router/lib/netcfg/qrm_packet.h"

namespace {

void Packet(void* param, const uint8_t* pkt, uint32_t len) {
  // Every packet of a checked message is read whole, as the dispatcher does.
  auto* sum = static_cast<unsigned*>(param);
  for (uint32_t i = 0; i < len; ++i) *sum += pkt[i];
  qrm_msg_hdr_t h;
  const uint8_t* msg;
  uint32_t n;
  if (qrm_get_packet(pkt, len, 0, 0, &h, &msg, &n) == QBX_STS_OK)
    for (uint32_t i = 0; i < n; ++i) *sum += msg[i];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t which = data[0];
  // An exact-size copy, so that any over-read is caught.
  std::vector<uint8_t> in(data + 1, data + size);
  uint8_t* p = in.empty() ? nullptr : in.data();
  size_t n = in.size();
  knl_net_full_id_t me, peer, got;
  knl_net_vnet4_to_id(0x0401, &me);
  knl_net_vnet4_to_id(0x0402, &peer);
  switch (which % 10) {
    case 0: {
      ncf_cimsg_t m;
      ncf_get_cimsg(p, n, &m);
      break;
    }
    case 1: {
      ncf_ccmsg_t m;
      int v3;
      ncf_get_ccmsg(p, n, &m, &v3);
      break;
    }
    case 2: {
      ncf_crmsg_t m;
      ncf_get_crmsg(p, n, &m);
      break;
    }
    case 3: {
      ncf_cimsg2_t m;
      ncf_check_initiator_block(p, n, &me, &peer, which & 0x10, &m, &got);
      break;
    }
    case 4:
      ncf_check_acceptor_block(p, n, &me, &peer, which & 0x10, &got);
      break;
    case 5:
    case 6: {
      int older = which % 10 == 6;
      nio_in_msg_t msg;
      nio_rx_note_t note;
      if (nio_msg_check(p, static_cast<uint32_t>(n), older, which & 0x10, 0, &msg, &note) == QBX_STS_OK) {
        unsigned sum = 0;
        nio_walk_message(&msg, Packet, &sum);
      }
      break;
    }
    case 9: {
      ncf_fpd_t f;
      if (ncf_get_fpd(p, static_cast<uint32_t>(n), &f) == QBX_STS_OK) {
        volatile size_t l = std::strlen(f.fpd_f_name);
        (void)l;
      }
      break;
    }
    default: {
      const int older = which % 10 == 8;
      std::vector<uint8_t> host;
      if (which & 0x20) {
        // The header in the form of a node of another architecture: the
        // packed form of the oldest nodes, or the other byte order.
        static const bool types = [] {
          ddc_first_call();
          qrm_init_ddc_data();
          return true;
        }();
        (void)types;
        ddc_marshal_operation_t op{};
        op.mop_flags = older ? DDC_MOP_PACKED : DDC_MOP_SWAP | DDC_MOP_MIRROR_BITS;
        if (qrm_unmarshal_header(p, static_cast<uint32_t>(n), older, op, &host) != QBX_STS_OK) break;
        if (host.size() != n) __builtin_trap();
        p = host.data();
      }
      qrm_msg_hdr_t h;
      const uint8_t* msg;
      uint32_t len;
      if (qrm_get_packet(p, static_cast<uint32_t>(n), older, which & 0x10, &h, &msg, &len) == QBX_STS_OK && len >= 4)
        (void)qrm_get_status(msg, 0);
      break;
    }
  }
  return 0;
}
