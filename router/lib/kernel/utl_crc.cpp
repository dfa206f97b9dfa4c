// Table-driven cyclic redundancy check, half a byte at a time.
#include "router/lib/kernel/utl.h"

extern "C" {

void utl_crc_table(uint32_t coefficient_mask, uint32_t crc_table[16]) {
  for (uint32_t i = 0; i < 16; ++i) {
    uint32_t v = i;
    for (int k = 0; k < 4; ++k) v = (v & 1) ? (v >> 1) ^ coefficient_mask : v >> 1;
    crc_table[i] = v;
  }
}

uint32_t utl_crc(const uint32_t crc_table[16], uint32_t initial_crc, const void* data, unsigned datalen) {
  uint32_t c = initial_crc;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (unsigned i = 0; i < datalen; ++i) {
    c ^= p[i];
    c = (c >> 4) ^ crc_table[c & 15];
    c = (c >> 4) ^ crc_table[c & 15];
  }
  return c;
}

}  // extern "C"
