// Subsystem life cycle, the shared parameter area, subsystem names and the
// counter record of the process.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ENV_PARAM_NAME_LEN 80
#define ENV_PARAM_VALUE_LEN 80
#define ENV_PARAM_ENTRIES 1000
#define ENV_PARAM_SPACE_SIZE 160000

// Parameter classes.
#define ENV_PRM_CLASS_USER 0
#define ENV_PRM_CLASS_GROUP 1

typedef struct env_param_entry_t {
  char param_name[ENV_PARAM_NAME_LEN];
  char param_value[ENV_PARAM_VALUE_LEN];
} env_param_entry_t;

typedef enum env_ipc_protocol_t { env_ipc_inet, env_ipc_unix, env_ipc_vnxnet, env_ipc_mailbox } env_ipc_protocol_t;

// The counter record of a process. Text-pointer slots (knlws_ds, knlws_ssts,
// knlnet_hostname, knlnet_nodename) are kept 32 bits wide so that the record
// keeps its size of 2344 bytes; they hold no address in this runtime.
typedef struct env_node_counters_t {
  uint32_t acp_wakeups;
  uint32_t acp_wake_reqs;
  uint32_t cm_bytes_present;
  uint32_t cm_bytes_in_use;
  uint32_t cm_freechcpckt;
  uint32_t crm_qrm_queries_sent;
  uint32_t crm_qrm_queries_rcvd;
  uint32_t tim_timer_sets;
  uint32_t tim_timer_cancels;
  uint32_t tim_timer_delivers;
  uint32_t tm_qrm_queries_sent;
  uint32_t ncf_facility_up;
  uint32_t ncf_facility_down;
  uint32_t ncf_rejecter;
  uint32_t ncf_isolated;
  uint32_t ncf_isol_ebld;
  uint32_t ncf_lw_inact;
  uint32_t ncf_connect_abandoned;
  uint32_t ncf_accept_abandoned;
  uint32_t qrm_qcxts;
  uint32_t qrm_qirs;
  uint32_t qrm_raes;
  uint32_t qrm_maxquota;
  uint32_t qrm_curquota;
  uint32_t qrm_rdes;
  uint32_t qrm_qars;
  uint32_t qrm_queries_sent;
  uint32_t qrm_queries_rcvd;
  uint32_t qrm_respons_sent;
  uint32_t qrm_respons_rcvd;
  uint32_t qrm_retries;
  uint32_t qrm_timeouts;
  uint32_t qrm_bytes_alloc;
  uint32_t nio_bytes_alloc;
  uint32_t rsc_alloc_mem;
  uint32_t jnl_lcl_nr_segments;
  uint32_t jnl_lcl_nr_free_segments;
  uint32_t jnl_lcl_entries_cre;
  uint32_t jnl_lcl_entries_del;
  uint32_t jnl_lcl_records_cre;
  uint32_t jnl_lcl_records_del;
  uint32_t jnl_lcl_segments_got;
  uint32_t jnl_lcl_top_segments_used;
  uint32_t jnl_lcl_segments_freed;
  uint32_t jnl_lcl_mem_bytes_got;
  uint32_t jnl_lcl_mem_bytes_freed;
  uint32_t jnl_lcl_disk_reads;
  uint32_t jnl_lcl_blocks_read;
  uint32_t jnl_lcl_disk_writes;
  uint32_t jnl_lcl_blocks_written;
  uint32_t jnl_lcl_records_read;
  uint32_t jnl_lcl_rec_bytes_read;
  uint32_t jnl_lcl_open_journals;
  uint32_t jnl_lcl_extends;
  uint32_t jnl_lcl_extend_blocks;
  uint32_t jnl_lcl_truncates;
  uint32_t jnl_lcl_truncate_blocks;
  uint32_t jnl_lcl_segments_max;
  uint32_t jnl_lcl_stsucc_open;
  uint32_t jnl_lcl_stfail_open;
  uint32_t jnl_lcl_stsucc_close;
  uint32_t jnl_lcl_stfail_close;
  uint32_t jnl_lcl_stsucc_write;
  uint32_t jnl_lcl_stfail_write;
  uint32_t jnl_lcl_stsucc_read;
  uint32_t jnl_lcl_stfail_read;
  uint32_t jnl_lcl_stsucc_readnext;
  uint32_t jnl_lcl_stfail_readnext;
  uint32_t jnl_lcl_stsucc_delete;
  uint32_t jnl_lcl_stfail_delete;
  uint32_t jnl_lcl_stsucc_probe;
  uint32_t jnl_lcl_stfail_probe;
  uint32_t jnl_lcl_stsucc_getuse;
  uint32_t jnl_lcl_stfail_getuse;
  uint32_t jnl_lcl_stsucc_flush;
  uint32_t jnl_lcl_stfail_flush;
  uint32_t jnl_rmt_nr_segments;
  uint32_t jnl_rmt_nr_free_segments;
  uint32_t jnl_rmt_entries_cre;
  uint32_t jnl_rmt_entries_del;
  uint32_t jnl_rmt_records_cre;
  uint32_t jnl_rmt_records_del;
  uint32_t jnl_rmt_segments_got;
  uint32_t jnl_rmt_top_segments_used;
  uint32_t jnl_rmt_segments_freed;
  uint32_t jnl_rmt_mem_bytes_got;
  uint32_t jnl_rmt_mem_bytes_freed;
  uint32_t jnl_rmt_disk_reads;
  uint32_t jnl_rmt_blocks_read;
  uint32_t jnl_rmt_disk_writes;
  uint32_t jnl_rmt_blocks_written;
  uint32_t jnl_rmt_records_read;
  uint32_t jnl_rmt_rec_bytes_read;
  uint32_t jnl_rmt_extends;
  uint32_t jnl_rmt_extend_blocks;
  uint32_t jnl_rmt_truncates;
  uint32_t jnl_rmt_truncate_blocks;
  uint32_t jnl_rmt_segments_max;
  uint32_t jnl_rmt_stsucc_open;
  uint32_t jnl_rmt_stfail_open;
  uint32_t jnl_rmt_stsucc_close;
  uint32_t jnl_rmt_stfail_close;
  uint32_t jnl_rmt_stsucc_write;
  uint32_t jnl_rmt_stfail_write;
  uint32_t jnl_rmt_stsucc_read;
  uint32_t jnl_rmt_stfail_read;
  uint32_t jnl_rmt_stsucc_readnext;
  uint32_t jnl_rmt_stfail_readnext;
  uint32_t jnl_rmt_stsucc_delete;
  uint32_t jnl_rmt_stfail_delete;
  uint32_t jnl_rmt_stsucc_probe;
  uint32_t jnl_rmt_stfail_probe;
  uint32_t jnl_rmt_stsucc_getuse;
  uint32_t jnl_rmt_stfail_getuse;
  uint32_t jnl_rmt_stsucc_flush;
  uint32_t jnl_rmt_stfail_flush;
  uint32_t acp_wakeup_flags;
  uint32_t acp_input_queue_id;
  uint32_t acp_100_ms_since_start;
  uint32_t fct_enq_quota;
  uint32_t fct_txs_voting;
  uint32_t fct_bad_facid;
  uint32_t rdm_malloc_os;
  uint32_t rdm_malloc_os_bytes;
  uint32_t rdm_free_os;
  uint32_t rdm_free_os_bytes;
  uint32_t rdm_malloc_env;
  uint32_t rdm_malloc_env_bytes;
  uint32_t rdm_free_env;
  uint32_t rdm_free_env_bytes;
  uint32_t rdm_malloc_ddc;
  uint32_t rdm_malloc_ddc_bytes;
  uint32_t rdm_free_ddc;
  uint32_t rdm_free_ddc_bytes;
  uint32_t rdm_malloc_rdm;
  uint32_t rdm_malloc_rdm_bytes;
  uint32_t rdm_free_rdm;
  uint32_t rdm_free_rdm_bytes;
  uint32_t rdm_malloc_evt;
  uint32_t rdm_malloc_evt_bytes;
  uint32_t rdm_free_evt;
  uint32_t rdm_free_evt_bytes;
  uint32_t rdm_malloc_ncf;
  uint32_t rdm_malloc_ncf_bytes;
  uint32_t rdm_free_ncf;
  uint32_t rdm_free_ncf_bytes;
  uint32_t rdm_malloc_nio;
  uint32_t rdm_malloc_nio_bytes;
  uint32_t rdm_free_nio;
  uint32_t rdm_free_nio_bytes;
  uint32_t rdm_malloc_jnl;
  uint32_t rdm_malloc_jnl_bytes;
  uint32_t rdm_free_jnl;
  uint32_t rdm_free_jnl_bytes;
  uint32_t rdm_malloc_tio;
  uint32_t rdm_malloc_tio_bytes;
  uint32_t rdm_free_tio;
  uint32_t rdm_free_tio_bytes;
  uint32_t rdm_malloc_err;
  uint32_t rdm_malloc_err_bytes;
  uint32_t rdm_free_err;
  uint32_t rdm_free_err_bytes;
  uint32_t rdm_malloc_cdu;
  uint32_t rdm_malloc_cdu_bytes;
  uint32_t rdm_free_cdu;
  uint32_t rdm_free_cdu_bytes;
  uint32_t rdm_malloc_bld;
  uint32_t rdm_malloc_bld_bytes;
  uint32_t rdm_free_bld;
  uint32_t rdm_free_bld_bytes;
  uint32_t rdm_malloc_qrm;
  uint32_t rdm_malloc_qrm_bytes;
  uint32_t rdm_free_qrm;
  uint32_t rdm_free_qrm_bytes;
  uint32_t rdm_malloc_rsc;
  uint32_t rdm_malloc_rsc_bytes;
  uint32_t rdm_free_rsc;
  uint32_t rdm_free_rsc_bytes;
  uint32_t rdm_malloc_api;
  uint32_t rdm_malloc_api_bytes;
  uint32_t rdm_free_api;
  uint32_t rdm_free_api_bytes;
  uint32_t rdm_malloc_crm;
  uint32_t rdm_malloc_crm_bytes;
  uint32_t rdm_free_crm;
  uint32_t rdm_free_crm_bytes;
  uint32_t rdm_malloc_knl;
  uint32_t rdm_malloc_knl_bytes;
  uint32_t rdm_free_knl;
  uint32_t rdm_free_knl_bytes;
  uint32_t rdm_malloc_fct;
  uint32_t rdm_malloc_fct_bytes;
  uint32_t rdm_free_fct;
  uint32_t rdm_free_fct_bytes;
  uint32_t rdm_malloc_quo;
  uint32_t rdm_malloc_quo_bytes;
  uint32_t rdm_free_quo;
  uint32_t rdm_free_quo_bytes;
  uint32_t rdm_malloc_jam;
  uint32_t rdm_malloc_jam_bytes;
  uint32_t rdm_free_jam;
  uint32_t rdm_free_jam_bytes;
  uint32_t rdm_malloc_brm;
  uint32_t rdm_malloc_brm_bytes;
  uint32_t rdm_free_brm;
  uint32_t rdm_free_brm_bytes;
  uint32_t rdm_malloc_cif;
  uint32_t rdm_malloc_cif_bytes;
  uint32_t rdm_free_cif;
  uint32_t rdm_free_cif_bytes;
  uint32_t rdm_malloc_tim;
  uint32_t rdm_malloc_tim_bytes;
  uint32_t rdm_free_tim;
  uint32_t rdm_free_tim_bytes;
  uint32_t rdm_malloc_utl;
  uint32_t rdm_malloc_utl_bytes;
  uint32_t rdm_free_utl;
  uint32_t rdm_free_utl_bytes;
  uint32_t rdm_malloc_ipc;
  uint32_t rdm_malloc_ipc_bytes;
  uint32_t rdm_free_ipc;
  uint32_t rdm_free_ipc_bytes;
  uint32_t rdm_malloc_qbx;
  uint32_t rdm_malloc_qbx_bytes;
  uint32_t rdm_free_qbx;
  uint32_t rdm_free_qbx_bytes;
  uint32_t rdm_malloc_ios;
  uint32_t rdm_malloc_ios_bytes;
  uint32_t rdm_free_ios;
  uint32_t rdm_free_ios_bytes;
  uint32_t rdm_malloc_zzz;
  uint32_t rdm_malloc_zzz_bytes;
  uint32_t rdm_free_zzz;
  uint32_t rdm_free_zzz_bytes;
  uint32_t rdm_malloc_all;
  uint32_t rdm_malloc_all_bytes;
  uint32_t rdm_free_all;
  uint32_t rdm_free_all_bytes;
  uint32_t rdm_free_freelists;
  uint16_t knlws_versionrequested;
  uint16_t knlws_wversion;
  uint16_t knlws_whighversion;
  uint32_t knlws_ds;
  uint32_t knlws_ssts;
  uint16_t knlws_imaxsockets;
  uint16_t knlws_using_ws2_events;
  uint32_t knlipc_disconnects;
  uint32_t knlipc_asyncdone;
  uint32_t knlipc_received;
  uint32_t knlipc_confirms;
  uint32_t knlipc_connects;
  uint32_t knlipc_nothandled;
  uint32_t knlipc_activity;
  uint32_t knlipc_wakeupcalls;
  uint32_t knlipc_send_call;
  uint32_t knlipc_send_rjct;
  uint32_t knlipc_send_syncdone;
  uint32_t knlipc_send_fail;
  int32_t knlipc_protocol;
  uint32_t knlnet_vnp_enabled;
  uint32_t knlnet_tcp_enabled;
  int16_t knlnet_active_sockets;
  uint32_t knlnet_hostname;
  uint32_t knlnet_nodename;
  uint32_t knlnet_tepget;
  uint32_t knlnet_tepfree;
  uint32_t knlnet_init_tcp_inet;
  uint32_t knlnet_init_tcp_unix;
  uint32_t knlnet_init_vnp;
  uint32_t knlnet_connect_tcp_inet;
  uint32_t knlnet_connect_vnp;
  uint32_t knlnet_connect_ind;
  uint32_t knlnet_connect_data;
  uint32_t knlnet_reject_data;
  uint32_t knlnet_server_port;
  uint32_t knlnet_connect_server;
  uint32_t knlnet_connect_res;
  uint32_t knlnet_connect_vnp_check;
  uint32_t knlnet_connect_tcp_check;
  uint32_t knlnet_connect_tcp_win_check;
  uint32_t knlnet_tcp1_crdy;
  uint32_t knlnet_tcp2_crdy;
  uint32_t knlnet_vnp_crdy;
  uint32_t knlnet_vnp_crdy_confirm;
  uint32_t knlnet_child_exithandler;
  uint32_t knlnet_erdy;
  uint32_t knlnet_rrdy;
  uint32_t knlnet_wrdy;
  uint32_t knlnet_create_handle;
  uint32_t knlnet_free_tep;
  uint32_t knlnet_create_object;
  uint32_t knlnet_accept_req;
  uint32_t knlnet_reject_req;
  uint32_t knlnet_name_to_id;
  uint32_t knlnet_xti_crdy;
  uint32_t knlnet_connect;
  uint32_t knlnet_read;
  uint32_t knlnet_write;
  uint32_t knlnet_close_link;
  uint32_t knlnet_drop_link;
  uint32_t knlnet_delete_object;
  uint32_t knlnet_id_to_name;
  uint32_t knlnet_err_handle_list;
  int32_t knlsys_cluster_type;
  char knlsys_cluster_id[80];
  uint32_t knlylz_read_complete;
  uint32_t knlylz_write_complete;
  uint32_t knlylz_excpt_complete;
  uint32_t knlylz_connect_complete;
  uint32_t knlylz_find_iodone;
  uint32_t knlylz_done_io_found;
  uint32_t knlylz_io_ready_count;
  uint32_t knlylz_register;
  uint32_t knlylz_unregister;
  uint32_t knlylz_select;
  uint32_t knlylz_socket;
  uint32_t knlylz_socket_ok;
  uint32_t knlylz_listen_check_msg;
  uint32_t knlylz_listen_check_connect;
  uint32_t knlylz_mbx_connect_check;
  uint32_t knlylz_mbx_connect_confirm;
  uint32_t knlylz_mbx_connect_reject;
  uint32_t knlylz_bind;
  uint32_t knlylz_bind_success;
  uint32_t knlylz_listen;
  uint32_t knlylz_listen_success;
  uint32_t knlylz_connect;
  uint32_t knlylz_connect_initiated;
  uint32_t knlylz_accept;
  uint32_t knlylz_accept_failure;
  uint32_t knlylz_accept_defer;
  uint32_t knlylz_accept_success;
  uint32_t knlylz_invncb;
  uint32_t knlylz_send;
  uint32_t knlylz_send_success;
  uint32_t knlylz_send_failure;
  uint32_t knlylz_send_fail_status;
  uint32_t knlylz_sendmsg;
  uint32_t knlylz_sendmsg_success;
  uint32_t knlylz_sendmsg_failure;
  uint32_t knlylz_sendmsg_fail_status;
  uint32_t knlylz_init_rcv;
  uint32_t knlylz_recv;
  uint32_t knlylz_recv_success;
  uint32_t knlylz_recv_failure;
  uint32_t knlylz_recv_fail_status;
  uint32_t knlylz_spawn;
  uint32_t knlylz_open;
  uint32_t knlylz_lseek;
  uint32_t knlylz_write;
  uint32_t knlylz_user_ast;
  uint32_t knlylz_user_ast_wakeup;
  uint32_t knlylz_closesocket;
  uint32_t knlylz_block_wait;
  uint32_t knlylz_wait;
  uint32_t knlylz_getsockopt;
  uint32_t knlylz_setsockopt;
  uint32_t knlylz_fcntl;
  uint32_t knlylz_fcntl_block;
  uint32_t knlylz_fcntl_nonblock;
  uint32_t knlylz_vnxnet_info;
  uint32_t nio_checksum_tcp_state;
  uint32_t nio_checksum_vnp_state;
  uint32_t ncf_acceptfailnext;
  char ncf_acceptfaillink0[40];
  char ncf_acceptfaillink1[40];
  char ncf_acceptfaillink2[40];
  char ncf_acceptfaillink3[40];
  char ncf_acceptfaillink4[40];
  char ncf_acceptfaillink5[40];
  char ncf_acceptfaillink6[40];
  char ncf_acceptfaillink7[40];
  char ncf_acceptfaillink8[40];
  char ncf_acceptfaillink9[40];
  char ncf_acceptfailrsn0[40];
  char ncf_acceptfailrsn1[40];
  char ncf_acceptfailrsn2[40];
  char ncf_acceptfailrsn3[40];
  char ncf_acceptfailrsn4[40];
  char ncf_acceptfailrsn5[40];
  char ncf_acceptfailrsn6[40];
  char ncf_acceptfailrsn7[40];
  char ncf_acceptfailrsn8[40];
  char ncf_acceptfailrsn9[40];
  uint32_t ncf_template_ndb_created;
  uint32_t ncf_template_ndb_deleted;
  uint32_t ncf_template_fac_created;
  uint32_t ncf_template_fac_deleted;
  uint32_t err_trace_log_enabled;
} env_node_counters_t;

extern env_node_counters_t env_node_counters;
extern const char env_param_space_name[];
extern unsigned ENV__ARGC;
extern char** ENV__ARGV;

void env_all_first_calls(void);
void env_all_last_calls(void);
void env_first_call(void);
void env_last_call(void);
void qbx_first_call(void);
void qbx_last_call(void);
void env_register_args(unsigned argc, char** argv);
// The event loop of a router process: dispatch the queued events; unless
// dispatching was stopped, run the due timers and, when none was due, wait
// for I/O (1000 ms unless knl_set_poll_tmo said otherwise). Returns when
// evt_stop_dispatch was called.
void env_main_loop(void);

// Life-cycle steps of the kernel's modules that the chains run.
void evt_first_call(void);
void evt_last_call(void);
void tim_first_call(void);
void tim_last_call(void);
void ddc_first_call(void);
void ipc_first_call(void);
void ipc_last_call(void);

// Tests: a routine told the name of every step the chains run, in order.
typedef void (*env_step_observer_t)(const char* step);
void env_set_step_observer(env_step_observer_t observer);

// Shared parameters. Names and values are texts; a value of 80 characters or
// more, an empty or too long name and a null buffer end the process.
// The area is mapped (or made) at its first use; an area that can be neither
// (a user outside the group of its backing file, a full disk) is written to
// the operator log and ends the process, and a folder of its backing file
// that does not exist ends it in the mapping.
void env_prm_get_parameter(int cls, const char* name, char* buffer, size_t buffer_length);
void env__prm_get_parameter(int cls, const char* group_prefix, const char* name, char* buffer, size_t buffer_length);
void env_prm_get_parameter_for_group(const char* group, const char* name, char* buffer, size_t buffer_length);
// These return QBX_STS_OK; a new parameter in an area without a free entry
// ends the process.
qbx_status_t env_prm_set_parameter(int cls, const char* name, const char* value);
qbx_status_t env__prm_set_parameter(int cls, const char* group_prefix, const char* name, const char* value);
qbx_status_t env_prm_set_parameter_for_group(const char* group, const char* name, const char* value);
volatile char* env_prm_get_paramval_addr(int cls, const char* name);
qbx_status_t env_prm_set_group(const char* group);
void env_prm_get_group(char* buffer, size_t buffer_length);
const env_param_entry_t* env_get_next_shmem_prm(unsigned* position);
// The entries of the area that hold no value: a new parameter takes one.
unsigned env_prm_free_entries(void);

int env_subsystem_from_name(const char* text);
const char* env_name_from_subsystem(int number);
const char* env_subsystem_string(int number);
const char* env_get_prc_ctr_section_name(unsigned section);
void env_tid_to_str(const qbx_tid_t* tid, char* buffer, size_t buffer_size);
const char* env_get_copyright_string(void);

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(env_param_entry_t) == 160, "env_param_entry_t layout");
static_assert(sizeof(env_node_counters_t) == 2344, "env_node_counters_t layout");
static_assert(sizeof(env_ipc_protocol_t) == 4, "env_ipc_protocol_t layout");
#endif
