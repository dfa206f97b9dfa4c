// Command interface: process role, build stamp and the first and last calls
// of each role.
#include "router/lib/command/cif.h"

#include <cstdio>
#include <cstring>

#include "router/lib/command/cif_api.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/quo.h"
#include "router/lib/netcfg/rsc.h"
#include "router/lib/kernel/knl_sys.h"

// The engine's handlers of application requests (absent from programs
// linked without the application interface).
extern "C" __attribute__((weak)) void api_acp_startup(void);
extern "C" __attribute__((weak)) void crm_startup(void);
extern "C" __attribute__((weak)) void jnl_startup(void);
extern "C" __attribute__((weak)) void jam_startup(void);
extern "C" __attribute__((weak)) void fct_startup(void);
extern "C" __attribute__((weak)) void brm_startup(void);
// The command interface's record and message types (cif_types.cpp).
extern "C" void cif_init_ddc_data(void);

namespace {

// CIF and CDU have one message each (number 0).
const err_msg_struct_t CIF_msg_list[] = {{"NULL_CODE", "NULL_MSG", 0}};
const err_msg_struct_t CDU_msg_list[] = {{"NULL_CODE", "NULL_MSG", 0}};

void RoleTags(const char* who, const char* trace_who) {
  std::snprintf(g_cif_who_am_i, sizeof g_cif_who_am_i, "%s", who);
  std::snprintf(g_cif_TRACE_who_am_i, sizeof g_cif_TRACE_who_am_i, "%s", trace_who);
}

}  // namespace

extern "C" {

int cif_state = 0;
char g_our_node_name[256] = "";
char g_my_image_date_time[256] = "";
char g_our_user[256] = "";
uint32_t our_ipc_lock = 0;
uint32_t g_our_pid = 0;
char g_our_process_name[256] = "";
char g_cif_who_am_i[256] = "";
char g_cif_TRACE_who_am_i[256] = "";

int cif_am_i_qbx(void) { return cif_state == 1 ? 1 : 0; }
int cif_am_i_acp(void) { return cif_state == 3 ? 1 : 0; }
int cif_am_i_csv(void) { return cif_state == 2 ? 1 : 0; }

void cif_first_call(void) {
  cif_init_ddc_data();
  qbx_status_t sts = err_register_messages(env_sbs_cif, 0, 0, CIF_msg_list);
  if (QBX_STATUS_FAILED(sts)) knl_die(err_get_message_text(sts, nullptr), __FILE__, __LINE__);
  std::snprintf(g_my_image_date_time, sizeof g_my_image_date_time, "%s %s", __DATE__, __TIME__);
  if (QBX_STATUS_FAILED(knl_get_system_name(g_our_node_name, sizeof g_our_node_name))) g_our_node_name[0] = '\0';
}
void cif_last_call(void) {}

// A command server or engine of another build than the last command
// program of the node does not run.
qbx_status_t check_image(const char* who_is_asking) {
  char stored[256] = "";
  env_prm_get_parameter(1, "qbx_image_date_time", stored, sizeof stored);
  if (std::strcmp(stored, g_my_image_date_time) != 0) {
    knl_printf("(%s) A wrong image was fired up ! QBX is : %s  and I am : %s\n\r", who_is_asking, stored,
               g_my_image_date_time);
    knl_exit(99, "check_image");
  }
  return QBX_STS_OK;
}
void cdu_first_call(void) { err_register_messages(env_sbs_cdu, 0, 0, CDU_msg_list); }
void cdu_last_call(void) {}

void cif_first_call_as_qbx(void) {
  char stored[256] = "";
  env_prm_get_parameter(1, "qbx_image_date_time", stored, sizeof stored);
  if (std::strcmp(stored, g_my_image_date_time) != 0)
    env_prm_set_parameter(1, "qbx_image_date_time", g_my_image_date_time);
  RoleTags(" (cli) ", " (r  ) ");
  knl_sys_first_call();
  ERR_TRACE(env_sbs_cif, "cli is alive now .. my pid is : %u(0x%x),I am member of group : %s", knl_get_my_pid(),
            knl_get_my_pid(), cifutil_get_my_group());
}

void cif_first_call_as_csv(void) {
  check_image("CSV");
  RoleTags(" (csv) ", " ( c ) ");
  ipc_first_call();
  knl_sys_first_call();
  if (jnl_startup) jnl_startup();
  ERR_TRACE(env_sbs_cif, "csv is alive now ... my pid is : %u(0x%x), I am member of group : %s", knl_get_my_pid(),
            knl_get_my_pid(), cifutil_get_my_group());
  cifapi_first_call();
}

void cif_first_call_as_acp(void) {
  check_image("ACP");
  RoleTags(" (acp) ", " (  a) ");
  ipc_first_call();
  knl_sys_first_call();
  knl_proc_startup_acp();
  // Each layer starts after the ones it declares itself to; handlers of one
  // event run in the order they listen.
  qrm_startup();
  ncf_startup();
  nio_startup();
  quo_startup();
  if (jnl_startup) jnl_startup();
  if (jam_startup) jam_startup();
  rsc_startup();
  if (crm_startup) crm_startup();
  if (fct_startup) fct_startup();
  if (brm_startup) brm_startup();
  // The application interface's own requests come to the engine last.
  if (api_acp_startup) api_acp_startup();
  ERR_TRACE(env_sbs_cif, "acp is alive now .. my pid is : %u(0x%x),I am member of group : %s", knl_get_my_pid(),
            knl_get_my_pid(), cifutil_get_my_group());
}

void cif_last_call_as_qbx(void) {
  ERR_TRACE(env_sbs_cif, "cli dies now ... my pid was : %u(0x%x), my group was :%s", knl_get_my_pid(),
            knl_get_my_pid(), cifutil_get_my_group());
}

void cif_last_call_as_csv(void) {
  ERR_TRACE(env_sbs_cif, "reset csv_pid and csv_ipchdl in cif_last_call_as_csv");
  cifutil_set_csv_pid(0);
  cifutil_set_csv_ipchdl(0);
  cifapi_last_call();
  ERR_TRACE(env_sbs_cif, "csv dies now ... my pid was : %u(0x%x), my group was : %s", knl_get_my_pid(),
            knl_get_my_pid(), cifutil_get_my_group());
}

void cif_last_call_as_acp(void) {
  // The engine's id is taken back before the last calls remove its process
  // counter pages, so that an application that looks finds no engine, not
  // one whose pages are gone. An engine published since keeps its id.
  if (cifutil_get_acp_pid() == knl_get_my_pid()) {
    cifutil_set_acp_pid(0);
    cifutil_set_acp_ipchdl(0);
  }
  ERR_TRACE(env_sbs_cif, "acp dies now ... my pid was : %u(0x%x), my group was : %s", knl_get_my_pid(),
            knl_get_my_pid(), cifutil_get_my_group());
}

const char* cif_GetClassName(void) { return "tkit_971215_31d_167"; }
const char* cif_GetPlatformName(void) { return "1"; }

}  // extern "C"

const knl_net_full_id_t& our_node_id = knl_net_my_full_id;
