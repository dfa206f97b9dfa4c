// Command interface: process role and life-cycle steps.
#include "router/lib/command/cif.h"

#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"

namespace {

// CIF and CDU have one message each (number 0).
const err_msg_struct_t CIF_msg_list[] = {{"NULL_CODE", "NULL_MSG", 0}};
const err_msg_struct_t CDU_msg_list[] = {{"NULL_CODE", "NULL_MSG", 0}};

bool g_stop_dispatch = false;

}  // namespace

extern "C" {

int cif_state = 0;
char g_cif_TRACE_who_am_i[256] = "";

int cif_am_i_acp(void) { return cif_state == 3 ? 1 : 0; }
int cif_am_i_csv(void) { return cif_state == 2 ? 1 : 0; }

void cif_first_call(void) {
  qbx_status_t sts = err_register_messages(env_sbs_cif, 0, 0, CIF_msg_list);
  if (QBX_STATUS_FAILED(sts)) knl_die(err_get_message_text(sts, nullptr), __FILE__, __LINE__);
}
void cif_last_call(void) {}
void cdu_first_call(void) { err_register_messages(env_sbs_cdu, 0, 0, CDU_msg_list); }
void cdu_last_call(void) {}

// The command interface keeps no state block yet, so there is nothing to set.
void set_error_code(qbx_status_t) {}

void cifcomserv_stop_dispatch(int) {
  g_stop_dispatch = true;
  evt_stop_dispatch();
}

const char* cif_GetClassName(void) { return "tkit_971215_31d_167"; }
const char* cif_GetPlatformName(void) { return "1"; }

}  // extern "C"
