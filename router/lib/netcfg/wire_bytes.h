// Numbers in the records that travel between engines: least significant
// byte first, or in network byte order.
#pragma once

#include <stdint.h>
#include <string.h>

#include "router/lib/kernel/knl_netid.h"

namespace ncf_wire {

inline void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutNet32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline uint32_t GetNet32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline uint16_t Swap16(uint32_t v) { return static_cast<uint16_t>(((v << 8) | ((v >> 8) & 0xFFu)) & 0xFFFFu); }
inline uint32_t Swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

// A node id as it travels in configuration and quorum messages: its two
// words least significant byte first, then its 76 bytes (80 in all).
constexpr uint32_t kIdLen = 80;
inline void PutId(uint8_t* p, const knl_net_full_id_t& id) {
  Put16(p, id.size);
  Put16(p + 2, id.cpl_flg);
  memcpy(p + 4, id.ids, sizeof id.ids);
}
inline knl_net_full_id_t GetId(const uint8_t* p) {
  knl_net_full_id_t id;
  id.size = Get16(p);
  id.cpl_flg = Get16(p + 2);
  memcpy(id.ids, p + 4, sizeof id.ids);
  return id;
}

}  // namespace ncf_wire
