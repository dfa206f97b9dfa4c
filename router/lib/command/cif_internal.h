// What the modules of the command interface call of each other.
#pragma once

#include <stdint.h>

#include "router/lib/command/cif.h"
#include "router/lib/command/cif_outp.h"
#include "router/lib/command/cif_req.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_sys.h"

#ifdef __cplusplus
extern "C" {
#endif

// Roles (cif_state).
enum { CIF_APPLICATION = 0, CIF_CLIENT = 1, CIF_SERVER = 2, CIF_ACP = 3, CIF_DAEMON = 4 };

extern char g_cifkws_initial_command[1024];
// Set while the command given by the program's arguments runs (only then
// may BECOME turn the program into a server).
extern int g_running_initial_command;
extern int g_its_a_one_liner;
extern char command_line[1024];
extern char g_qbx_inFileName[80];
extern char g_qbx_outFileName[80];

// The program's feeding words: `extract_filename` takes the word
// `search_str` (upper case, found in any case) and the file name after it
// out of the line, the name into `file_name` (as large as the feeding names
// above; a longer name leaves it empty); 1 when the word was there.
// `check_for_feeding` takes "QBX_INP=" and "QBX_OUT=" into the feeding names;
// 1 only when both were there.
int extract_filename(char* command_line, const char* search_str, char* file_name);
int check_for_feeding(char* command_line);

int cif_am_i_qbx(void);

// Dispatcher of the action routines.
qbx_status_t perform_in(int desired_state, qbx_status_t (*action_sub)(void), int lock);
qbx_status_t cifprotect_execute_protected(qbx_status_t (*protected_procedure)(void), int exclusive);
// Commands whose work this system does not do: each answers "command not
// implemented" in the process its command runs in.
qbx_status_t knl_enter_debugger(void);
qbx_status_t cifcounter_set_counter(void);
qbx_status_t cifstaclihan_start_client_hdlr(void);
qbx_status_t cifstaclihan_stop_client_hdlr(void);

// Command loop, own commands.
qbx_status_t cifcommand_execute_qbx_cmds(unsigned command_table, const char* prompt_string,
                                         const char* initialization_lognam, const char* initial_command);
qbx_status_t cifcommand_process_one_command(const char* raw_command);
// `fits` (when given) is set false when the substituted line is longer than
// the result holds; the result then keeps only what fits.
char* substitute_symbols(char* r_substitute_symbols, const char* line, bool* fits = nullptr);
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
// Runs a command file whose every line goes to `filter` instead of the
// command parser (nested command files included).
typedef qbx_status_t (*cif_line_filter_t)(const char* raw_command);
qbx_status_t cifcommand_process_filtered_file(const char* filespec, const char* prompt, int verify,
                                             cif_line_filter_t filter);
// 1 while the monitor compiles a picture from its definition file.
extern int g_cifmoni_compile_mode;
// Terminal text of the command program (honours /OUTPUT redirection).
void cif_terminal_write(const char* text);
// Redirects the command program's output to a file (null: back to the terminal).
int cif_set_output_file(const char* path);

// Remote execution (command program side).
qbx_status_t cifremexe_execute_remote_cmd(int desired_state);
qbx_status_t cifremexe_disconnect_server(void);
// Sends a request of the given code with the command text to the own
// node's command server and shows or keeps its replies.
qbx_status_t cifremexe_contact_servers(int request_code, const char* command);
// Builds the environment list (`list_kind` 0) or the list of nodes a
// command runs on (1) from the command's node selection: the number of
// nodes, 0 after an error (reported).
size_t cifremexe_build_server_list(int list_kind);
// The name of the node at position `context` (from 0) of the command's node
// list, or null past its end.
const char* cifremexe_find_cmd_node(uint32_t context);
// Deletes every saved sample of the nodes of the command's node list.
void cifremexe_clear_saved_samples(void);

// Monitor.
qbx_status_t cifmonitor_monitor(void);
qbx_status_t cifmonitor_scroll(void);
qbx_status_t cifmonitor_print(void);
// Leaves the monitor's picture for the command window (nothing when the
// monitor is not showing one).
void cifmonitor_enter_command_mode(void);
// The terminal's keyboard and window-size notifications: a key while a
// picture is shown returns to the command window; a new size (rows,
// columns) bounds where SCROLL may move the window.
void input_ast(void);
void win_resiz_ast(int rows, int cols);
// The command server's answer to a sample request.
void cifsample_get_sample(cif_cmd_req_t* reqp);

// Command server and engine.
qbx_status_t cifcomserv_become_comserv(void);
qbx_status_t cifcomserv_become_acp(void);
qbx_status_t cifstartqbx_start_qbx(void);
qbx_status_t cifstopqbx_stop_qbx(void);
void cifcomserv_send_text_reply(const char* str);
void cifcomserv_send_final_reply(const char* receive_data);
// The current request is kept for later: it gets no final reply when its
// command returns (the request current before is returned, and none is
// current then). restore makes `req` current and returns the one before.
cif_cmd_req_t* cifcomserv_save_cmd_for_later(void);
cif_cmd_req_t* cifcomserv_restore_saved_cmd(cif_cmd_req_t* req);
cif_cmd_req_t* cifcomserv_get_current_req(void);
int have_qbx_operator_privilege(void);
const char* cif_GetStateText(const int* p_state);

// Child command processes (DO) and their replies.
extern uint32_t cif_subprocess_count;
extern uint32_t cif_subprocess_quota;
qbx_status_t cifdo_do_command(void);
// The first word of a DO command line that is a qualifier of DO_COMMAND
// itself, which belongs before the command; null when none is.
const char* cifdo_misplaced_qualifier(const char* line);
qbx_status_t handle_evt_child_data(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t handle_evt_child_exit(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
// Saves the current request for later, waiting for its child `pid`.
void cif_save_for_child(uint32_t pid);
// The request that waits for the child `pid`, or null.
cif_cmd_req_t* find_child_cmd(uint32_t pid);
void cifcomserv_send_text_reply_r(cif_cmd_req_t* reqp, const char* text, size_t len);
void cifcomserv_send_final_reply_r(cif_cmd_req_t* reqp, const char* text);
// The command server's records in its trace.
void ERR_TRACE_cif_cmd_hdr_t(const cif_cmd_hdr_t* h);
void ERR_TRACE_cif_cmd_req_t(const cif_cmd_req_t* r);
void ERR_TRACE_cif_cmd_rsp_t(const cif_cmd_rsp_t* rsp, const char* data);
void ERR_TRACE_strings(const char* data, uint32_t len);
// Every request of the list.
void ERR_TRACE_cif_cmd_requests(void);
void cifcomserv_send_sample_reply(cif_cmd_req_t* reqp, const char* data, size_t len);

// Requests of the command server (the same list serves every module).
cif_cmd_req_t* cifcomserv_find_matching_req(const cif_cmd_hdr_t* header);
// One response of 200 bytes and `datlen` bytes of data for the request.
void cifcomserv_send_reply_r(cif_cmd_req_t* reqp, const cif_cmd_rsp_t* repptr, const void* datptr, uint32_t datlen);
// Makes the request current; the one current before is returned.
cif_cmd_req_t* cifcomserv_set_current_req(cif_cmd_req_t* new_req_ptr);
// The request when the list holds exactly one, else null.
cif_cmd_req_t* cifcomserv_find_the_only_req(void);
// `reqp` while it is in the list and its header equals `header` in its
// ids, handle, node names, terminal and pid; else null.
cif_cmd_req_t* cifcomserv_find_this_req(const cif_cmd_hdr_t* header, const cif_cmd_req_t* reqp);
void cifcomserv_delete_cmd_req(cif_cmd_req_t* cmdptr);
// Queues a request that arrived on a link from another node's command
// server (`link`); its replies go back over that link.
void cifcomserv_queue_link_request(const cif_cmd_req_t* req, void* link);

// Links between the command servers of two nodes.
enum { cif_no_connection = 0, cif_pre_connecting = 1, cif_connecting = 2, cif_connected = 3, cif_closing = 4 };
void cif_rmon_register(void);
void cif_rmon_deregister(void);
// 0 when the name is this node, else 1 (also for a name that can't be resolved).
int cif_remote_node(const char* node_name);
qbx_status_t do_remote_command(cif_cmd_req_t* cmdptr);
qbx_status_t cif_do_connect_command(const char* node_name, const char* node_user);
void cif_remote_send_reply(void* link, const cif_cmd_rsp_t* rsp, const void* data, uint32_t len);
void cif_remote_forget_request(cif_cmd_req_t* r);
// A connect-back child's output and exit: 1 when the child was one.
int cif_remote_child_data(uint32_t pid, const char* text, size_t len);
int cif_remote_child_exit(uint32_t pid);
// Starts the connect-backs that wait for a free child slot.
void cif_remote_start_waiting(void);
qbx_status_t cifconnect(void);
qbx_status_t cifremexe_set_environment(void);
qbx_status_t cifremexe_show_environment(void);

// Inspection and developer commands.
qbx_status_t ciflist_list(void);
qbx_status_t cifshow_write_program(void);
qbx_status_t ciftest_ConnectSoak(void);
qbx_status_t ciftest_format_time(void);

// Trace, log and mode commands (command server).
qbx_status_t ciftrace_set_trace(void);
qbx_status_t ciftrace_suspend_trace(void);
qbx_status_t ciftrace_resume_trace(void);
qbx_status_t ciftrace_show_trace(void);
qbx_status_t cifsetlog_set_log(void);
// Journal commands.
qbx_status_t cifjournal_create_journal(void);
qbx_status_t cifjournal_delete_journal(void);
qbx_status_t cifjournal_modify_journal(void);
qbx_status_t cifshowjourn_show_journal(void);
qbx_status_t cifjournal_dump_journal(void);
qbx_status_t cifjournal_log(void);
// Prints the executing node's journal; mask bit 0 every record, bit 4 the
// user pattern, bit 8 the facility pattern, bit 12 the tid pattern.
qbx_status_t dumpjnl_dump_journal(const char* facility_pattern, const char* user_pattern, const char* tid_pattern,
                                  uint32_t mask);
qbx_status_t cifsetmode_set_mode(void);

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
// Prepares `lksb` for the node lock `lock_name` and takes it, exclusive or
// shared, waiting while another process holds it, CIFUTIL_LOCK_WAIT_SECONDS
// at most; 0 with LOCKFAIL reported when it was not granted.
#define CIFUTIL_LOCK_WAIT_SECONDS 120
int cifutil_wait_for_node_lock(knl_lksb_t* lksb, const char* lock_name, int exclusive);
qbx_status_t cifutil_check_if_printable(const char* str);
int cifutil_developer(void);
const char* cifutil_get_my_group(void);
const char* cifutil_dsp_group_or_not(const char* group_name);
// This node's name, read once at the command interface's first call (before
// any other thread runs) and only read from then on; empty when the system
// could not tell it.
extern char g_our_node_name[256];
// The build stamp of this program (its compile date and time), made at the
// same first call; the node's processes compare it with the one the last
// command program left in the group's parameters.
extern char g_my_image_date_time[256];
// The server's own data, set once by the BECOME initialisation before its
// main loop and only read from then on: the user the process runs for, its
// IPC lock and process id, and the process name it took.
extern char g_our_user[256];
extern uint32_t our_ipc_lock;
extern uint32_t g_our_pid;
extern char g_our_process_name[256];
// File names: a name completed from a default, split into its parts and
// put together again. Each part is char[256]; a name is at most
// CIF_FILENAME_SIZE - 1 bytes. A name or part that does not fit is not cut:
// the results are then empty.
#define CIF_FILENAME_SIZE 1024
char* cif_expand_filename(char* new_filename, const char* passed_filename, const char* default_filename,
                          char* ret_drive, char* ret_pathname, char* ret_filename, char* ret_extension);
void split_filename(const char* tmpstr, char* drive, char* pathname, char* filename, char* extension);
char* just_drive(const char* pathname, char* sret);
char* just_pathname(const char* pathname, char* sret);
char* just_name(const char* pathname, char* sret);
char* cifutil_construct_filename(char* file_name, const char* cur_drive, const char* cur_pathname,
                                 const char* cur_filename, const char* cur_extension);
// 1 when the logical name (an environment variable) has a value.
int logical_exists(const char* log_name, const char* tab_name);
// A node's id: all zero for a template name; 0 after NODNOTKNO when the
// name is not known.
int cifutil_get_node_id(const char* node_name, knl_net_full_id_t* nodeid);
// After "Node not known": why, when the name resolves to loopback addresses
// only (said once a run).
void cifutil_say_why_node_is_not_known(const char* node_name);
// After a failed request to the node's own command server: why, when the
// host name resolves to an address this machine does not have (said once a
// run). 1 when it does.
int cifutil_say_why_node_is_not_reached(const char* node_name);
int cifutil_same_node_id(const knl_net_full_id_t* nodeid_1, const knl_net_full_id_t* nodeid_2);
// 1 when the facility name is good, else 0 after its message.
int cifutil_good_facility_name(const char* facility_name);
// 1 when `id` is a process id pattern: "*..." or hexadecimal digits alone.
int cifutil_valid_pid_string(const char* id);
// Makes the process's dump directory ("QBX$DUMP_DIRECTORY", else
// "QBX_DUMP_DIRECTORY", when set) the current directory.
void cifutil_goto_dump_directory(void);

// SHOW commands.
qbx_status_t cifshowqbx_show_qbx(void);
qbx_status_t cifshowfac_show_facility(void);
qbx_status_t cifshowlink_show_link(void);
qbx_status_t cifshowsrv_show_server(void);
qbx_status_t cifshowproc_show_process(void);
qbx_status_t cifshowksg_show_segment(void);
qbx_status_t cifshowtx_show_transaction(void);
qbx_status_t cifshowreq_show_requester(void);
qbx_status_t cifshowprt_show_partition(void);
qbx_status_t cifshowlog_show_log(void);
qbx_status_t cifshownode_show_node(void);
qbx_status_t cifshowmode_show_mode(void);
// Developer commands (unsupported mode only).
qbx_status_t cifshow_knl_get_privilege(void);
qbx_status_t cifshow_rdm_free_freelists(void);
qbx_status_t cifraise_requester(void);
qbx_status_t cifraise_server(void);
qbx_status_t cifraise_acp(void);

// Facility definition, link and node commands.
qbx_status_t cifaddfac_create_facility(void);
qbx_status_t cifaddfac_add_facility(void);
qbx_status_t cifaddfac_extend_facility(void);
qbx_status_t cifaddfac_trim_facility(void);
qbx_status_t cifsetfac_set_facility(void);
qbx_status_t cifmodfac_delete_facility(void);
qbx_status_t cifdisc_disconnect_link(void);
qbx_status_t ciflink_set_link(void);
// Applies a SET LINK to the links whose names match `pattern`: the
// inactivity timer (when `timer`), then enable, disable, suspect on and off.
void ciflink__set_ndb_entry(const char* pattern, int log, int timer, int enable, int disable, int suspect_on,
                            int suspect_off, uint32_t seconds);
qbx_status_t ciflink_set_node(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#ifdef __cplusplus
#include <functional>
#include <string>
// Each node name of a node list value: names separated by commas, and
// "@file" for the names of a node list file (default "nodes.lst", type
// ".lst"; its lines may hold lists of their own, 255 files deep at most).
// A file named again adds nothing. False when `fn` refuses a name or a file
// can't be read or lies deeper (reported).
bool cifutil_each_listed_node(const std::string& value, const std::function<bool(const std::string&)>& fn);
// One name of a command's value, as it stands (no comma list), or "@file"
// for the names of a node list file, whose lines are comma lists in which
// every part before a comma, empty or not, is a name. A file named again
// gives again the names it has given so far, those of the files it names
// too, without being read again. That stays linear in the files' lines only
// because `fn` refuses a repeated name at its first (the facility commands
// refuse a duplicate node name), so that each repetition ends at once; a
// caller that accepted repeats would be given them over and over.
bool cifutil_each_named_node(const std::string& name, const std::function<bool(const std::string&)>& fn);
// This node's id: the kernel's one record of it, made when the network
// layer starts.
extern const knl_net_full_id_t& our_node_id;
// The request whose header matches, among those `among` takes: a response
// that may answer only some of the list's requests.
cif_cmd_req_t* cifcomserv_find_matching_req(const cif_cmd_hdr_t* header,
                                            const std::function<bool(const cif_cmd_req_t*)>& among);
#endif
