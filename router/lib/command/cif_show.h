// SHOW commands: display tables and the layouts of information records.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "router/lib/kernel/qbx_status.h"

// One row of a display table.
struct field_desc_t {
  const char* field_label;      // empty for a filler cell
  const char* field_name;       // item asked for; empty for a filler cell
  int brief_field_width;        // 0: not a column of the brief layout
  int full_field_width;
  const char* postfield_separator;
  int use_real_value;           // 0: the cell shows "*tbs*"
  int individual;               // one element per repetition of its group
  int special_display_routine;  // conversion kind
  uint32_t display_set;         // groups of the full layout
  const char* title;            // group heading, or empty
  int SelectAlso;               // 1 facility pattern, 2 identification pattern
};

#define CIF_ALL_SETS 0xFFFFFFFFu

extern const std::vector<field_desc_t> ciftab_show_facility;
extern const std::vector<field_desc_t> ciftab_show_link;
extern const std::vector<field_desc_t> ciftab_show_server;
extern const std::vector<field_desc_t> ciftab_show_client;
extern const std::vector<field_desc_t> ciftab_show_prt_router;
extern const std::vector<field_desc_t> ciftab_show_prt_backend;
extern const std::vector<field_desc_t> ciftab_show_process;
extern const std::vector<field_desc_t> ciftab_show_segment;
extern const std::vector<field_desc_t> ciftab_show_tx_frontend;
extern const std::vector<field_desc_t> ciftab_show_tx_router;
extern const std::vector<field_desc_t> ciftab_show_tx_backend;

// The layout of a table-based display, apart from the information stream.
struct CifShowLayout {
  bool brief = true;
  uint32_t mask = 1;
  bool print_names = false;
  std::string facility_pattern = "*";
  std::string id_pattern = "*";
};

// The item list a table asks for in a layout.
std::string cifshow__item_list(const std::vector<field_desc_t>& table, const CifShowLayout& layout);
// The column headings of the brief layout (without a line end).
std::string cifshow__headings(const std::vector<field_desc_t>& table);
// The values of one answer of an information stream: its NUL-separated
// texts (the last may lack its NUL).
std::vector<std::string> cifshow__split_values(const uint8_t* data, uint32_t len);
// One record (its values in item-list order) in the layout; false when the
// record fails the further selection and is not shown.
bool cifshow__format_record(const std::vector<field_desc_t>& table, const CifShowLayout& layout,
                            const std::vector<std::string>& values, std::string* out);
// One record of the item-list (counters) display.
std::string cifshow__format_items(const std::vector<std::string>& names, const std::vector<std::string>& values);
// A conversion of a raw value; kind 0 copies.
std::string cifshow__special_display(int kind, const std::string& in);
std::string cifshow__make_printable(const std::string& in);
// Receives the answers of an information request's channel until it is
// closed: each answer's bytes go to `record`; the stream's final status
// comes back. `gone` is set when the command server's current request went
// away meanwhile. With `clear_current` no request is current while a
// receive waits; afterwards the request is looked up again and is current
// only while it is still there.
qbx_status_t cifshow__receive_stream(uint32_t channel, const std::function<void(const uint8_t*, uint32_t)>& record,
                                     bool* gone, bool clear_current = false);
// The counter names of a class that match a pattern, within the list limit.
std::vector<std::string> cifshow__counter_names(const std::string& clanam, const std::string& pattern);
