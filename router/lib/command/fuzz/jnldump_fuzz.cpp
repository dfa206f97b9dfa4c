// Records of a journal as the dump reads them: the input is cut into
// records (a two-byte length before each), every record is dumped in full
// with every selection. No record may end the process or be read beyond.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "router/lib/command/cif_journal.h"
#include "router/lib/kernel/env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool inited = (env_all_first_calls(), true);
  (void)inited;
  size_t at = 0;
  auto next = [&](std::vector<uint8_t>* rec) -> qbx_status_t {
    if (at + 2 > size) return JNL_STS_RNF;
    size_t n = data[at] | (size_t{data[at + 1]} << 8);
    at += 2;
    if (n > size - at) n = size - at;
    rec->assign(data + at, data + at + n);
    at += n;
    return QBX_STS_OK;
  };
  size_t total = 0;
  auto sink = [&](const std::string& piece) { total += piece.size(); };
  cifjournal__dump(next, "*A*", "*", "*", 0x1111, sink);
  at = 0;
  cifjournal__dump(next, "", "", "", 0x1, sink);
  return 0;
}
