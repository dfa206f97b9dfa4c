// Monitor samples as they arrive from a command server: each input is cut
// into replies at 0xFF bytes, kept as samples of this node, the values of
// a display entry of every kind are built from them and drawn. No input
// may end the process.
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
  static bool inited = [] {
    env_all_first_calls();
    cif_set_line_sink(Quiet);
    const char* formulas[] = {"qbx:knlipc_connects*2+lnk:a", "prc:b+{x}", "fac:c/qbx:knlipc_received",
                              "srv:d", "cli:e-1", "rpt:f"};
    const int kinds[] = {CIFMON_NUMERIC, CIFMON_STRING, CIFMON_BAR, CIFMON_SYMBOLIC, CIFMON_TEXT, CIFMON_NUMERIC};
    for (int i = 0; i < 6; ++i) {
      auto* e = new cifmon_entry_t();
      e->calculation = cifcalc_compiled_calculation(formulas[i]);
      for (int c = 0; c < CIFMON_NR_CLASSES; ++c) e->aggregate[c] = (c + i) % 3;
      e->value_display = kinds[i];
      e->x = 1 + i * 40;
      e->y = 1 + i * 20;
      e->rows = 1 + i * 3;
      e->rate = i % 2;
      e->damping = i;
      e->value_processing = i % 4;
      e->sorted_group = i % 2 == 0;
      e->width = 12;
      e->decimals = 2;
      e->justification = i % 3;
      e->symbols = {"low", "mid", "high"};
      e->sym_width = 4;
      e->title = "$NODE_NAME:8 $PROCESS_NAME:3 $IMAGE_NAME $PARTITION_NAME:0 $TIME $DATE ";
      cifmon_list().push_back(e);
    }
    return true;
  }();  (void)inited;
  cifremexe_clear_saved_samples();
  const char* p = reinterpret_cast<const char*>(data);
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i)
    if (i == size || data[i] == 0xFF) {
      cifsample_save(g_our_node_name, p + start, i - start);
      start = i + 1;
    }
  for (cifmon_entry_t* e : cifmon_list()) cifgetmonval_build_values(e);
  cifupdate_update_screen("fuzz");
  return 0;
}
