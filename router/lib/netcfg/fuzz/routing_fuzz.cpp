// The routing messages a partner engine sends (update mask, declare server,
// declare status, key information, delete server class), and the older
// forms an older partner sends. Nothing may read
// past the input or end the process, and what a reader takes must write
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "router/lib/netcfg/rsc.h"

namespace {

void Same(const std::vector<uint8_t>& out, const std::vector<uint8_t>& in) {
  if (out != in) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that any over-read is caught.
  std::vector<uint8_t> in(data, data + size);
  const uint8_t* p = in.empty() ? nullptr : in.data();
  const uint32_t n = static_cast<uint32_t>(in.size());
  // The same bytes as an older peer's message, in either byte order: what
  // reads must read again after a trip through the older form.
  for (bool big : {false, true}) {
    std::vector<uint8_t> current, older, again;
    uint32_t unmapped = 0;
    if (rsc_cnv_from_v2(p, n, big, &current, &unmapped) != QBX_STS_OK) continue;
    if (rsc_cnv_to_v2(current.data(), static_cast<uint32_t>(current.size()), big, &older, &unmapped) != QBX_STS_OK)
      abort();
    if (rsc_cnv_from_v2(older.data(), static_cast<uint32_t>(older.size()), big, &again, &unmapped) != QBX_STS_OK)
      abort();
    Same(again, current);
  }
  uint32_t type = 0;
  if (rsc_msg_type(p, n, &type) != QBX_STS_OK) return 0;
  // The header's second word is not read.
  if (n >= 8) memset(in.data() + 4, 0, 4);
  switch (type) {
    case RSC_K_UPDMSK: {
      rsc_updmsk_t m;
      if (rsc_get_updmsk(p, n, &m) == QBX_STS_OK) {
        std::vector<uint8_t> out = rsc_put_updmsk(m);
        // The alignment filler does not travel back.
        memcpy(out.data() + 522, in.data() + 522, 2);
        Same(out, in);
      }
      break;
    }
    case RSC_K_DCLSRV: {
      rsc_dclsrv_t m;
      if (rsc_get_dclsrv(p, n, &m) == QBX_STS_OK) Same(rsc_put_dclsrv(m), in);
      break;
    }
    case RSC_K_DCLSTS: {
      rsc_dclsts_t m;
      if (rsc_get_dclsts(p, n, &m) == QBX_STS_OK) Same(rsc_put_dclsts(m), in);
      break;
    }
    case RSC_K_KEYINF: {
      rsc_keyinf_t m;
      if (rsc_get_keyinf(p, n, &m) == QBX_STS_OK) {
        std::vector<uint8_t> out = rsc_put_keyinf(m);
        memcpy(out.data() + n - 4, in.data() + n - 4, 4);  // the closing zero word is not read
        Same(out, in);
      }
      break;
    }
    case RSC_K_DELSCL: {
      uint32_t krid = 0;
      if (rsc_get_delscl(p, n, &krid) == QBX_STS_OK) Same(rsc_put_delscl(krid), in);
      break;
    }
    default:
      break;
  }
  return 0;
}
