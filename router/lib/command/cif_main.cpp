// The entry of the command program and the network daemon.
#include <cstdio>
#include <cstring>

#include "router/lib/command/cif.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_sys.h"
#include "router/lib/kernel/knl_w31.h"

// A user outside the group of the shared parameter area cannot run a router
// program: said with the status's text, and the program ends (exit 2).
static bool ParameterAreaDenied() {
  const char* path = nullptr;
  qbx_status_t sts = env_param_area_status(&path);
  if (sts == QBX_STS_OK) return false;
  char text[640];
  std::snprintf(text, sizeof text, err_get_message_text(sts, nullptr), path);
  knl_message_box("qbx", text);
  return true;
}

extern "C" __attribute__((visibility("default"))) int qbx_main(int argc, char** argv) {
  knl_w31_install_exception_handlers();
  env_register_args(static_cast<unsigned>(argc), argv);
  const char* first = argc > 1 && argv[1] ? argv[1] : "";
  if (std::strstr(first, "qbxd") || std::strstr(first, "QBXD")) {
    cif_state = 4;
    env_all_first_calls();
    if (ParameterAreaDenied()) return 2;
    knl_net_deliver_name(first);
    return 1;
  }
  cif_state = 1;
  std::snprintf(g_cif_TRACE_who_am_i, sizeof g_cif_TRACE_who_am_i, "%s", " (r  ) ");
  env_all_first_calls();
  if (ParameterAreaDenied()) return 2;
  knl_sys_first_call();
  // The command language runs here once the command interface has it.
  return 0;
}
