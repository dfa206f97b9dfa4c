// Command interface: what the rest of the runtime needs of it (the process
// role, the role markers of log and trace lines, its first and last calls).
#pragma once

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// Process role: 0 application, 1 command program, 2 command server,
// 3 router engine, 4 network daemon.
extern int cif_state;
extern char g_cif_who_am_i[256];
extern char g_cif_TRACE_who_am_i[256];

int cif_am_i_acp(void);
int cif_am_i_csv(void);
void cif_first_call(void);
void cif_last_call(void);
void cdu_first_call(void);
void cdu_last_call(void);
// OK when the node's last command program is of this build; otherwise the
// process is ended with 99 after a message naming `who_is_asking`.
qbx_status_t check_image(const char* who_is_asking);
void cif_first_call_as_qbx(void);
void cif_first_call_as_csv(void);
void cif_first_call_as_acp(void);
void cif_last_call_as_qbx(void);
void cif_last_call_as_csv(void);
void cif_last_call_as_acp(void);
void set_error_code(qbx_status_t status);
void cifcomserv_stop_dispatch(int signal_number);
// Ends the main loop of a server role for the reason given.
void cifcomserv_set_exit_reason(qbx_status_t sts);
const char* cif_GetClassName(void);
const char* cif_GetPlatformName(void);

#ifdef __cplusplus
}  // extern "C"
#endif
