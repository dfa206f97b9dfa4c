// Test support: one command line parsed and run as the command loop runs
// it, in the role the process has; parse errors go to `parse_error`.
#pragma once

#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_monitor.h"
#include "router/lib/command/cif_outp.h"
#include "router/lib/command/cif_table.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/txn/txn.h"

namespace cif_test {

inline void RunCommandLine(const std::string& line, void (*parse_error)(const char*)) {
  set_error_code(QBX_STS_OK);
  std::vector<char> buf(line.begin(), line.end());
  buf.push_back('\0');
  cdu_parse_and_dispatch(buf.data(), nullptr, "QBX> ", nullptr, parse_error, *cif_init_cdu_table());
}

// The information classes of the router's objects, as the command program
// registers them at its start (once per process).
inline void RegisterInformationClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  ncf_first_call();
  rsc_first_call();
  crm_first_call();
}

// A counter name without a class is looked up starting with the class that
// knew the last such name, as the monitor remembers it between lookups. This
// completes a counter that only the node class knows, so that the next
// lookup starts with the node class whatever lookups ran before; it returns
// the completed name.
inline std::string StartCounterLookupsWithTheNodeClass() {
  char field[256] = "";
  return cifutil_expand_variable("acp_wakeups", field, sizeof field) == QBX_STS_OK ? field : "";
}

}  // namespace cif_test
