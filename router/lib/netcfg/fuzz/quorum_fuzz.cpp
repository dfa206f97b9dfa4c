// What a partner engine sends in the facility dialogue: the first byte
// picks the reader (a quorum query, a frontend's router list, a facility
// update), the rest is its input. Nothing may read past the input or end
// the process, and what a reader takes must write back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/quo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t which = data[0];
  // An exact-size copy, so that any over-read is caught.
  std::vector<uint8_t> in(data + 1, data + size);
  const uint8_t* p = in.empty() ? nullptr : in.data();
  uint32_t n = static_cast<uint32_t>(in.size());
  switch (which % 3) {
    case 0: {
      quo_qry_hdr_t h;
      std::vector<quo_node_info_t> infos;
      if (quo_get_query(p, n, &h, &infos) != QBX_STS_OK) break;
      if (infos.size() != h.partners.nr_configured) abort();
      std::vector<uint8_t> out(n);
      if (quo_put_query(h, infos.data(), out.data(), out.size()) != n) abort();
      // Only the high half of the sender's state is not kept.
      if (std::memcmp(out.data(), p, 30) != 0 || std::memcmp(out.data() + 32, p + 32, n - 32) != 0) abort();
      break;
    }
    case 1: {
      std::vector<knl_net_full_id_t> ids;
      if (ncf_get_trlist(p, n, &ids) == QBX_STS_OK && 8u + 80u * ids.size() != n) abort();
      break;
    }
    default: {
      ncf_fpd_t f;
      if (ncf_get_fpd(p, n, &f) == QBX_STS_OK && f.fpd_f_name[31] != '\0') abort();
      break;
    }
  }
  return 0;
}
