// What the modules of the command interface call of each other.
#pragma once

#include <stdint.h>

#include "router/lib/command/cif.h"
#include "router/lib/command/cif_outp.h"
#include "router/lib/command/cif_req.h"
#include "router/lib/kernel/knl_proc.h"

#ifdef __cplusplus
extern "C" {
#endif

// Roles (cif_state).
enum { CIF_APPLICATION = 0, CIF_CLIENT = 1, CIF_SERVER = 2, CIF_ACP = 3, CIF_DAEMON = 4 };

extern char g_cifkws_initial_command[1024];
extern int g_its_a_one_liner;
extern char command_line[1024];
extern char g_qbx_inFileName[80];
extern char g_qbx_outFileName[80];

int cif_am_i_qbx(void);

// Dispatcher of the action routines.
qbx_status_t perform_in(int desired_state, qbx_status_t (*action_sub)(void), int lock);
qbx_status_t cifprotect_execute_protected(qbx_status_t (*protected_procedure)(void), int exclusive);

// Command loop, own commands.
qbx_status_t cifcommand_execute_qbx_cmds(unsigned command_table, const char* prompt_string,
                                         const char* initialization_lognam, const char* initial_command);
qbx_status_t cifcommand_process_one_command(const char* raw_command);
char* substitute_symbols(char* r_substitute_symbols, const char* line);
int translate_logical(char* r_translate_logical, const char* log_name, const char* tab_name);
qbx_status_t cifcommand_exit(void);
qbx_status_t cifcommand_help(void);
qbx_status_t cifcommand_spawn(void);
qbx_status_t cifcommand_attach(void);
qbx_status_t cifcommand_wait(void);
qbx_status_t cifcommand_debug(void);
qbx_status_t cifcommand_define_key(void);
qbx_status_t cifcommand_show_key(void);
qbx_status_t cifcommand_recall(void);
qbx_status_t cifcommand_execute(void);
// Terminal text of the command program (honours /OUTPUT redirection).
void cif_terminal_write(const char* text);
// Redirects the command program's output to a file (null: back to the terminal).
int cif_set_output_file(const char* path);

// Remote execution (command program side).
qbx_status_t cifremexe_execute_remote_cmd(int desired_state);
qbx_status_t cifremexe_disconnect_server(void);

// Command server and engine.
qbx_status_t cifcomserv_become_comserv(void);
qbx_status_t cifcomserv_become_acp(void);
qbx_status_t cifstartqbx_start_qbx(void);
qbx_status_t cifstopqbx_stop_qbx(void);
void cifcomserv_send_text_reply(const char* str);
void cifcomserv_send_final_reply(const char* receive_data);
int have_qbx_operator_privilege(void);
const char* cif_GetStateText(const int* p_state);

// Utilities and process bookkeeping.
uint32_t cifutil_get_csv_pid(void);
uint32_t cifutil_get_acp_pid(void);
void cifutil_set_csv_pid(uint32_t pid);
void cifutil_set_acp_pid(uint32_t pid);
uint32_t cifutil_get_csv_ipchdl(void);
uint32_t cifutil_get_acp_ipchdl(void);
void cifutil_set_csv_ipchdl(uint32_t hdl);
void cifutil_set_acp_ipchdl(uint32_t hdl);
uint32_t cifutil_get_csv_ipclock(void);
uint32_t cifutil_get_acp_ipclock(void);
void cifutil_set_csv_ipclock(uint32_t lock);
void cifutil_set_acp_ipclock(uint32_t lock);
void cifutil_create_qbx_prc_if_reqd(const _knl_process_quotas_t* process_quotas);
qbx_status_t cifutil_check_if_printable(const char* str);
int cifutil_developer(void);
const char* cifutil_get_my_group(void);
const char* cifutil_dsp_group_or_not(const char* group_name);
const char* cifutil_our_node_name(void);

// Facility definition, link and node commands.
qbx_status_t cifaddfac_create_facility(void);
qbx_status_t cifaddfac_add_facility(void);
qbx_status_t cifaddfac_extend_facility(void);
qbx_status_t cifsetfac_set_facility(void);
qbx_status_t cifdisc_disconnect_link(void);
qbx_status_t ciflink_set_link(void);
qbx_status_t ciflink_set_node(void);

#ifdef __cplusplus
}  // extern "C"
#endif
