// Monitor samples as they arrive from a command server: each input is cut
// into replies at 0xFF bytes, kept as samples of this node, and the values
// of a few display entries are built from them. No input may end the
// process.
#include <cstddef>
#include <cstdint>
#include <string>

#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_monlist.h"
#include "router/lib/kernel/env.h"

namespace {
void Quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static cifmon_entry_t* entries[3];
  static bool inited = [] {
    env_all_first_calls();
    cif_set_line_sink(Quiet);
    const char* formulas[3] = {"qbx:knlipc_connects*2+lnk:a", "prc:b+{x}", "fac:c/qbx:knlipc_received"};
    for (int i = 0; i < 3; ++i) {
      entries[i] = new cifmon_entry_t();
      entries[i]->calculation = cifcalc_compiled_calculation(formulas[i]);
      for (int c = 0; c < CIFMON_NR_CLASSES; ++c) entries[i]->aggregate[c] = (c + i) % 3;
    }
    entries[1]->value_display = CIFMON_STRING;
    return true;
  }();
  (void)inited;
  cifsample_clear_saved();
  const char* p = reinterpret_cast<const char*>(data);
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i)
    if (i == size || data[i] == 0xFF) {
      cifsample_save(cifutil_our_node_name(), p + start, i - start);
      start = i + 1;
    }
  for (cifmon_entry_t* e : entries) cifgetmonval_build_values(e);
  return 0;
}
