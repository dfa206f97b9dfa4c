// Processes: own ids, detached processes, children whose output arrives as
// events, commands run and waited for, and published process ids with
// their creation time.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/knl_net.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct knl_proc_msg_t {
  uint32_t pid;
  uint32_t len;
  char data[81];
  char pad[3];
} knl_proc_msg_t;

typedef struct knl_proc_exit_t {
  int32_t typ;
  uint32_t pid;
  uint32_t status;
} knl_proc_exit_t;

typedef struct _knl_process_quotas_t {
  int32_t process_type;
  int32_t priority;
  uint32_t links;
  uint32_t virtual_size;
  uint32_t physical_size;
  uint32_t limits[5];  // further limits of the server system, zero here
} _knl_process_quotas_t;

void knl_proc_first_call(void);
uint32_t knl_get_my_pid(void);
uint32_t knl_get_my_parent_pid(void);
uint32_t knl_exec(const char* cmd, const _knl_process_quotas_t* process_quotas);
// Starts a detached process from an argument vector (null-terminated):
// its pid, or 0 with the system error in `error` when it could not start.
uint32_t knl_exec_argv(const char* const* argv, int* error);
// Ends the process because the detached process of command line `cmd`
// could not be started (system error `error`).
void knl_exec_failed(const char* cmd, int error) __attribute__((noreturn));
// The longest command line that a child of kind 4 (run by the command
// interpreter) takes: the interpreter's name and its "-c" stand before it
// in a line of 255 characters. A longer line is not cut but refused, as a
// child that could not be started.
#define KNL_EXEC_SHELL_LINE_MAX (255 - 11)
uint32_t knl_exec_child(int typ, const char* cmdparam, int pipe_flg, uint32_t input_pid);
uint32_t knl_remote_exec(const char* node_name, const char* cmd, const char* group, const char* username);
qbx_status_t knl_spawn_sub_process(const char* pszImageName, const char* pszOutFile);
// The same with the child's output and errors on `output` and its input
// from `input` (-1: the caller's own).
qbx_status_t knl_spawn_sub_process_with(const char* command, int output, int input);
// The operator-log entries of a command that could not be run through the
// command interpreter: the system's error of the process creation, then
// the command line.
void knl_spawn_failed(const char* command, int error);
int knl_pid_exists(uint32_t pid);
const char* knl__getpid_creationtime(uint32_t pid);
void knl_store_pid_in_shmem(const char* p_parameter_name, int parameter_class, uint32_t pid);
int knl_shmem_pid_exist(uint32_t pid, const char* par_txt);
void knl_kill_process(uint32_t pid);
void knl_sleep(uint32_t interval_secs);
void knl_set_symbol(const char* symnam, const char* symval);
uint32_t knl_get_session_id(void);
uint32_t knl_get_my_term_id(void);
int knl_in_same_session(uint32_t pid);
int knl_session_exists(uint32_t session_id);
void knl_format_pid(char* outbuf, size_t outbuflen, const uint32_t* p_pid);
void knl_get_full_image_name(const char* argv0, char* r_image_name, size_t len);
int knl_get_process_image_name(const uint32_t* p_pid, char* p_outbuf, size_t outbuflen);
qbx_status_t knl_get_process_name(char* p_nambuf, size_t plen);
void knl_set_process_name(const char* prcnam);
void knl_get_command_device(char* devbuf, size_t buflen);
void knlproc_debug(void) __attribute__((noreturn));
int knl_conv_megabytes_to_pages(uint32_t megabytes, uint32_t* pPages);
void knl_allow_large_heap(void);
void knl_proc_startup_acp(void);
void han_sigchld(void);
void knl_proc_free(knl_handle_t* io_han);
// Child readiness on the event loop: output readable (KNL 25), ended (26).
qbx_status_t knl_proc_child_data(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t knl_proc_child_exit(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t knl_proc_child_wrdy(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
// Splits a command line at blanks (double quotes group) into arguments.
int knl_proc_split_args(const char* cmd, char*** argv_out);

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(knl_proc_msg_t) == 92, "child output piece is 92 bytes");
static_assert(sizeof(knl_proc_exit_t) == 12, "child end is 12 bytes");
#endif
