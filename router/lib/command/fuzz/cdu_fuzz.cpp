// Command lines from the operator, command files and symbols: each input is
// parsed against the operator command table, once as it is and once with its
// symbols substituted, and then read as a command file through the line
// editor's key decoding, each line parsed; and looked through as the line of
// a DO command. No input may end the process; the
// actions are replaced by one that reads every entity of the line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_table.h"
#include "router/lib/command/tio_edit.h"
#include "router/lib/kernel/env.h"

namespace {

std::vector<cdu_vs_dsc_t> g_vs;
cdu_table_t g_table;

qbx_status_t Probe() {
  char value[CDU_VALBUF_SIZE];
  cdu_get_value("$VERB", value);
  for (uint32_t i = 0; i < g_table.nr_pqt_entries; ++i) {
    const char* name = g_table.pqt[i].label;
    cdu_present(name);
    for (int k = 0; k < 3; ++k) cdu_get_value(name, value);
  }
  return QBX_STS_OK;
}

void Quiet(const char*) {}

void Parse(const std::string& line) {
  std::vector<char> buf(line.begin(), line.end());
  buf.push_back('\0');
  cdu_parse_and_dispatch(buf.data(), nullptr, "QBX> ", nullptr, Quiet, g_table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    setenv("X", "FACILITY", 1);
    setenv("LONG", std::string(300, 'L').c_str(), 1);
    env_all_first_calls();
    g_table = *cif_init_cdu_table();
    g_vs.assign(g_table.vs, g_table.vs + g_table.nr_vs_entries);
    for (cdu_vs_dsc_t& v : g_vs)
      if (v.action_routine_p) v.action_routine_p = Probe;
    g_table.vs = g_vs.data();
    return true;
  }();
  (void)ready;
  std::string line(reinterpret_cast<const char*>(data), size);
  line = line.c_str();  // a command line ends at its NUL
  Parse(line);
  // As a DO_COMMAND line, looked through for qualifiers of its own.
  cifdo_misplaced_qualifier(line.substr(0, 255).c_str());
  char substituted[1024];
  Parse(substitute_symbols(substituted, line.substr(0, 1023).c_str()));
  // The whole input as a command file.
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!file) return 0;
  char read[1024];
  for (int n = 0; n < 64 && tio_edit_read_line(read, sizeof read, "QBX> ", file, 1) != -1; ++n) Parse(read);
  std::fclose(file);
  return 0;
}
