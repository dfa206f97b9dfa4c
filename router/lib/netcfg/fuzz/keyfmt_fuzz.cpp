// The message format description that comes with a frontend's transaction
// message, walked to translate a key definition's offsets: the first
// twelve bytes give three segments' offsets, the thirteenth the
// conversion's flags, the rest is the description. Nothing may end the
// process; a failed walk leaves the definition alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/netcfg/rsc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 13) return 0;
  uint32_t off[3];
  memcpy(off, data, 12);
  std::vector<rsc_ksd_t> ksd = {{RSC_KSD_TAG, rsc_dt_uw, 2, off[0]},
                                {RSC_KSD_TAG, rsc_dt_c, 3, off[1]},
                                {RSC_KSD_TAG, rsc_dt_ul, 4, off[2]}};
  const std::vector<rsc_ksd_t> before = ksd;
  const std::string fmt(reinterpret_cast<const char*>(data + 13), size - 13);
  if (rsc_translate_key_offsets(&ksd, fmt.c_str(), data[12]) != QBX_STS_OK && ksd != before) abort();
  return 0;
}
