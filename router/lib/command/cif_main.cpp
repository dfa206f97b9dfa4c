// The entry of the command program and the network daemon.
#include <cstdio>
#include <cstring>

#include "router/lib/command/cif.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_sys.h"
#include "router/lib/kernel/knl_w31.h"

extern "C" __attribute__((visibility("default"))) int qbx_main(int argc, char** argv) {
  knl_w31_install_exception_handlers();
  env_register_args(static_cast<unsigned>(argc), argv);
  const char* first = argc > 1 && argv[1] ? argv[1] : "";
  if (std::strstr(first, "qbxd") || std::strstr(first, "QBXD")) {
    cif_state = 4;
    env_all_first_calls();
    knl_net_deliver_name(first);
    return 1;
  }
  cif_state = 1;
  std::snprintf(g_cif_TRACE_who_am_i, sizeof g_cif_TRACE_who_am_i, "%s", " (r  ) ");
  env_all_first_calls();
  knl_sys_first_call();
  // The command language runs here once the command interface has it.
  return 0;
}
