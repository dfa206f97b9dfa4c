// Answers of an information stream as SHOW lays them out: each input is a
// layout byte, then answers cut at 0xFF bytes; every answer is split into
// its values and laid out by every SHOW table in the brief and the full
// layout, as an item-list record, and through every conversion. No input
// may end the process or cost more than its length times the tables.
//
// Layout byte: bit 0 the full layout, bit 1 the item names instead of the
// values, bits 2-3 the further selection patterns (3: the first answer's
// first two values are the operator's facility and identification
// patterns), bits 4-7 the groups of the full layout.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "router/lib/command/cif_show.h"
#include "router/lib/kernel/env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    env_all_first_calls();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const uint8_t options = data[0];
  CifShowLayout layout;
  layout.brief = (options & 1) == 0;
  layout.print_names = (options & 2) != 0;
  const char* patterns[] = {"*", "A*", "*%?*"};
  bool patterns_given = ((options >> 2) & 3) == 3;
  if (!patterns_given) {
    layout.facility_pattern = patterns[(options >> 2) & 3];
    layout.id_pattern = patterns[2 - ((options >> 2) & 3)];
  }
  layout.mask = (options >> 4) ? static_cast<uint32_t>(options >> 4) : CIF_ALL_SETS;
  const std::vector<const std::vector<field_desc_t>*> tables = {
      &ciftab_show_facility,   &ciftab_show_link,       &ciftab_show_server,        &ciftab_show_client,
      &ciftab_show_prt_router, &ciftab_show_prt_backend, &ciftab_show_process,      &ciftab_show_segment,
      &ciftab_show_tx_frontend, &ciftab_show_tx_router, &ciftab_show_tx_backend};
  const std::vector<std::string> names = {"knlipc_connects", "knlipc_received", "$name"};
  size_t start = 1;
  for (size_t i = 1; i <= size; ++i) {
    if (i < size && data[i] != 0xFF) continue;
    const std::vector<std::string> values =
        cifshow__split_values(data + start, static_cast<uint32_t>(i - start));
    start = i + 1;
    if (patterns_given) {
      layout.facility_pattern = values.size() > 0 ? values[0] : "";
      layout.id_pattern = values.size() > 1 ? values[1] : "";
      patterns_given = false;
      continue;
    }
    std::string out;
    for (const auto* table : tables) {
      out.clear();
      cifshow__format_record(*table, layout, values, &out);
    }
    out = cifshow__format_items(names, values);
    for (const std::string& v : values)
      for (int kind = 0; kind <= 14; ++kind) cifshow__special_display(kind, v);
  }
  return 0;
}
