// Subsystem life cycle, shared parameters and subsystem names.
#include "router/lib/kernel/env.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "router/lib/api/api.h"
#include "router/lib/command/cif.h"
#include "router/lib/journal/jam.h"
#include "router/lib/journal/jnl.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_mem.h"
#include "router/lib/kernel/knl_user.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/txn/txn.h"

namespace {

const char* const env_subsystem_strings[ENV_NUM_SUBSYSTEMS] = {
    "ENV", "DDC", "RDM", "EVT", "NCF", "NIO", "JNL", "CMD", "TIO", "ERR", "CDU", "BLD", "QRM", "RSC", "API",
    "CRM", "KNL", "FCT", "QUO", "JAM", "MEM", "BRM", "CIF", "TIM", "UTL", "IPC", "QBX", "IOS", "ZYQ"};
const char* const g_all_subsystem_strings[ENV_NUM_SUBSYSTEMS] = {
    "env", "ddc", "rdm", "evt", "ncf", "nio", "jnl", "cmd", "tio", "err", "cdu", "bld", "qrm", "rsc", "api",
    "crm", "knl", "fct", "quo", "jam", "mem", "brm", "cif", "tim", "utl", "ipc", "qbx", "ios", "zyq"};

int all_first_calls_called = 0;
int all_last_calls_called = 0;
env_step_observer_t g_observer = nullptr;

char g_user_par_prefix[ENV_PARAM_NAME_LEN] = "u..";
char g_group_par_prefix[ENV_PARAM_NAME_LEN] = "g..";
char full_par_name[ENV_PARAM_NAME_LEN];
char section_name[16];

env_param_entry_t* env_param_space_p = nullptr;

struct Step {
  const char* name;
  void (*fn)();
};

void Run(const Step& s) {
  if (g_observer) g_observer(s.name);
  s.fn();
}

#define STEP(f) Step{#f, f}

// "<scope>.<name>." cut to the width of a name.
void BuildPrefix(char* out, char scope, const char* name) {
  std::string text = std::string(1, scope) + "." + name + ".";
  std::snprintf(out, ENV_PARAM_NAME_LEN, "%.79s", text.c_str());
}

// Maps the area, creating it when it is missing (a new backing file reads
// as zeros; an area another process made in the meantime keeps its
// entries). A folder of the backing file that does not exist ends the
// process in the mapping itself. An area that can be neither mapped nor
// made (its user outside the group of the backing file, a full disk) is
// written to the operator log and ends the process: no parameter can be
// read or kept without it.
void MapParameterArea() {
  if (env_param_space_p) return;
  void* p = knl_map_shmem_area(env_param_space_name, ENV_PARAM_SPACE_SIZE);
  if (!p) p = knl_create_shmem_area(knl_np_read, env_param_space_name, ENV_PARAM_SPACE_SIZE);
  if (!p) {
    // The reason is in the section's trace line. The area is first mapped
    // in this subsystem's first call, ahead of the error services': there
    // is no operator log to write to before they start.
    if (err_global_trace_id)
      err_write_operator_log(KNL_STS_SYSTEM, 1,
                             reinterpret_cast<intptr_t>("cannot create shared memory segment for qbx parameters"), -1);
    knl_assert(0, "env_param_space_p", __FILE__, __LINE__);
  }
  env_param_space_p = static_cast<env_param_entry_t*>(p);
}

bool Empty(const char* field) { return field[0] == '\0'; }

// Finds the entry of the parameter, or a free slot; null when the area is
// full. Every field read from the area is bounded by its width.
env_param_entry_t* find_parameter_in_shared_memory(int cls, const char* group_prefix, const char* name) {
  if (name == nullptr || name[0] == '\0') knl_die("par_name empty in call to env_prm_get/set_parameter().", __FILE__, __LINE__);
  const char* prefix = cls == ENV_PRM_CLASS_GROUP ? group_prefix : g_user_par_prefix;
  if (std::strlen(prefix) + std::strlen(name) >= ENV_PARAM_NAME_LEN)
    knl_die("par_name too long in call to env_prm_get/set_parameter().", __FILE__, __LINE__);
  size_t lp = std::strlen(prefix), ln = std::strlen(name);
  std::memcpy(full_par_name, prefix, lp);
  std::memcpy(full_par_name + lp, name, ln + 1);
  MapParameterArea();
  env_param_entry_t* free_slot = nullptr;
  for (int i = 0; i < ENV_PARAM_ENTRIES; ++i) {
    env_param_entry_t* e = &env_param_space_p[i];
    if (Empty(e->param_name) && Empty(e->param_value)) break;
    if (std::strncmp(e->param_name, full_par_name, ENV_PARAM_NAME_LEN) == 0) return e;
  }
  for (int i = 0; i < ENV_PARAM_ENTRIES; ++i) {
    env_param_entry_t* e = &env_param_space_p[i];
    if (Empty(e->param_value)) {
      free_slot = e;
      break;
    }
  }
  return free_slot;
}

void GetParameter(int cls, const char* group_prefix, const char* name, char* buffer, size_t buffer_length) {
  if (buffer == nullptr) knl_die("valbufp null in call to env_prm_get_parameter().", __FILE__, __LINE__);
  if (buffer_length > 0) buffer[0] = '\0';
  env_param_entry_t* e = find_parameter_in_shared_memory(cls, group_prefix, name);
  if (!e || buffer_length == 0) return;
  if (buffer_length > ENV_PARAM_VALUE_LEN) buffer_length = ENV_PARAM_VALUE_LEN;
  size_t n = strnlen(e->param_value, ENV_PARAM_VALUE_LEN);
  if (n > buffer_length - 1) n = buffer_length - 1;
  std::memcpy(buffer, e->param_value, n);
  buffer[n] = '\0';
}

// Writers of the area serialise on a lock of its backing file, so that two
// processes never take the same free entry; readers take no lock.
class AreaWriteLock {
 public:
  AreaWriteLock() {
    char path[512];
    if (knl_shmem_file_name(env_param_space_name, path, sizeof path)) {
      fd_ = open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
      if (fd_ >= 0) {
        // A record lock on the first byte; it is independent of the whole-file
        // locks by which mappers mark their use of the section.
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 1;
        while (fcntl(fd_, F_OFD_SETLKW, &fl) != 0 && errno == EINTR) {
        }
      }
    }
  }
  ~AreaWriteLock() {
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_ = -1;
};

qbx_status_t SetParameter(int cls, const char* group_prefix, const char* name, const char* value) {
  if (value == nullptr) value = "";
  if (std::strlen(value) >= ENV_PARAM_VALUE_LEN)
    knl_die("par_value too long in call to env_prm_set_parameter().", __FILE__, __LINE__);
  MapParameterArea();
  AreaWriteLock lock;
  env_param_entry_t* e = find_parameter_in_shared_memory(cls, group_prefix, name);
  // Every entry holds a value: a new parameter has no place, and its
  // setter cannot go on as if it were stored.
  if (!e) knl_die("couldn't get ENV parameter space", __FILE__, __LINE__);
  // The name first, then the value: a reader never sees a value under a
  // name it does not belong to for longer than the two copies take.
  std::strncpy(e->param_name, full_par_name, ENV_PARAM_NAME_LEN);
  std::strncpy(e->param_value, value, ENV_PARAM_VALUE_LEN);
  return QBX_STS_OK;
}

void RebuildGroupPrefix() {
  char group[ENV_PARAM_VALUE_LEN];
  GetParameter(ENV_PRM_CLASS_USER, nullptr, "group", group, sizeof group);
  BuildPrefix(g_group_par_prefix, 'g', group);
}

}  // namespace

extern "C" {

env_node_counters_t env_node_counters;
const char env_param_space_name[] = "QBXENVPS";
unsigned ENV__ARGC = 0;
char** ENV__ARGV = nullptr;

void env_set_step_observer(env_step_observer_t observer) { g_observer = observer; }

void env_all_first_calls(void) {
  if (all_first_calls_called) return;
  all_first_calls_called = 1;
  static const Step kSteps[] = {
      STEP(rdm_first_call), STEP(ddc_first_call), STEP(env_first_call), STEP(err_first_call),
      STEP(evt_first_call), STEP(tim_first_call), STEP(knl_first_call), STEP(api_first_call),
      STEP(jnl_first_call), STEP(cdu_first_call), STEP(fct_first_call), STEP(cif_first_call),
      STEP(qbx_first_call)};
  static const Step kRouterSteps[] = {
      STEP(qrm_first_call), STEP(ncf_first_call), STEP(nio_first_call), STEP(quo_first_call),
      STEP(jnl_first_call), STEP(jam_first_call), STEP(rsc_first_call), STEP(crm_first_call),
      STEP(brm_first_call)};
  for (const Step& s : kSteps) Run(s);
  if (cif_state != 0) {
    for (const Step& s : kRouterSteps) Run(s);
  }
  std::atexit(env_all_last_calls);
}

void env_all_last_calls(void) {
  int acp = cif_am_i_acp();
  if (!all_first_calls_called || all_last_calls_called) return;
  all_last_calls_called = 1;
  Run(STEP(nio_last_call));
  Run(STEP(cdu_last_call));
  if (acp) Run(STEP(rsc_last_call));
  static const Step kSteps[] = {
      STEP(api_last_call), STEP(crm_last_call), STEP(brm_last_call), STEP(cif_last_call),
      STEP(qbx_last_call), STEP(ipc_last_call), STEP(tim_last_call), STEP(evt_last_call),
      STEP(rdm_last_call), STEP(env_last_call), STEP(err_last_call), STEP(knl_last_call)};
  for (const Step& s : kSteps) Run(s);
}

// Bytes of free heap kept at its top before it is given back to the
// system. The engine takes and frees a block of a whole message (up to
// 64 KB) several times for each message it passes on; with the C
// library's default (128 KB) each of them moved the heap's end up and down
// again, a system call apiece.
constexpr int kHeapTrimBytes = 8 << 20;

void env_main_loop(void) {
  // Only the processes that run the event loop (the engine, the command
  // server) keep their heap so; an application's is its own.
  static const bool kept = mallopt(M_TRIM_THRESHOLD, kHeapTrimBytes) == 1;
  (void)kept;
  for (;;) {
    if (QBX_STATUS_FAILED(evt_dispatch())) return;
    if (!tim_dispatch()) knl_io_poll(knl_get_poll_tmo());
  }
}

void env_register_args(unsigned argc, char** argv) {
  ENV__ARGC = argc;
  ENV__ARGV = argv;
}

void env_first_call(void) {
  knl_io_init();
  static const char* const protocol_def[] = {"%E(env_ipc_inet,env_ipc_unix,env_ipc_vnxnet,env_ipc_mailbox)protocol", ""};
  ddc_define_ds("env_ipc_protocol_t", 1, sizeof(env_ipc_protocol_t), protocol_def);
  static const char* const counters_def[] = {
      "%ULacp_wakeups%ULacp_wake_reqs%ULcm_bytes_present%ULcm_bytes_in_use%ULcm_freechcpckt"
      "%ULcrm_qrm_queries_sent%ULcrm_qrm_queries_rcvd%ULtim_timer_sets%ULtim_timer_cancels"
      "%ULtim_timer_delivers%ULtm_qrm_queries_sent%ULncf_facility_up%ULncf_facility_down%ULncf_rejecter"
      "%ULncf_isolated%ULncf_isol_ebld%ULncf_lw_inact%ULncf_connect_abandoned%ULncf_accept_abandoned"
      "%ULqrm_qcxts%ULqrm_qirs%ULqrm_raes%ULqrm_maxquota%ULqrm_curquota%ULqrm_rdes%ULqrm_qars"
      "%ULqrm_queries_sent%ULqrm_queries_rcvd%ULqrm_respons_sent%ULqrm_respons_rcvd%ULqrm_retries"
      "%ULqrm_timeouts%ULqrm_bytes_alloc%ULnio_bytes_alloc%ULrsc_alloc_mem%ULjnl_lcl_nr_segments"
      "%ULjnl_lcl_nr_free_segments%ULjnl_lcl_entries_cre%ULjnl_lcl_entries_del%ULjnl_lcl_records_cre"
      "%ULjnl_lcl_records_del%ULjnl_lcl_segments_got%ULjnl_lcl_top_segments_used%ULjnl_lcl_segments_freed"
      "%ULjnl_lcl_mem_bytes_got%ULjnl_lcl_mem_bytes_freed%ULjnl_lcl_disk_reads%ULjnl_lcl_blocks_read"
      "%ULjnl_lcl_disk_writes%ULjnl_lcl_blocks_written%ULjnl_lcl_records_read%ULjnl_lcl_rec_bytes_read"
      "%ULjnl_lcl_open_journals%ULjnl_lcl_extends%ULjnl_lcl_extend_blocks%ULjnl_lcl_truncates"
      "%ULjnl_lcl_truncate_blocks%ULjnl_lcl_segments_max%ULjnl_lcl_stsucc_open%ULjnl_lcl_stfail_open"
      "%ULjnl_lcl_stsucc_close%ULjnl_lcl_stfail_close%ULjnl_lcl_stsucc_write%ULjnl_lcl_stfail_write"
      "%ULjnl_lcl_stsucc_read%ULjnl_lcl_stfail_read%ULjnl_lcl_stsucc_readnext%ULjnl_lcl_stfail_readnext"
      "%ULjnl_lcl_stsucc_delete%ULjnl_lcl_stfail_delete%ULjnl_lcl_stsucc_probe%ULjnl_lcl_stfail_probe"
      "%ULjnl_lcl_stsucc_getuse%ULjnl_lcl_stfail_getuse%ULjnl_lcl_stsucc_flush%ULjnl_lcl_stfail_flush"
      "%ULjnl_rmt_nr_segments%ULjnl_rmt_nr_free_segments%ULjnl_rmt_entries_cre%ULjnl_rmt_entries_del"
      "%ULjnl_rmt_records_cre%ULjnl_rmt_records_del%ULjnl_rmt_segments_got%ULjnl_rmt_top_segments_used"
      "%ULjnl_rmt_segments_freed%ULjnl_rmt_mem_bytes_got%ULjnl_rmt_mem_bytes_freed%ULjnl_rmt_disk_reads"
      "%ULjnl_rmt_blocks_read%ULjnl_rmt_disk_writes%ULjnl_rmt_blocks_written%ULjnl_rmt_records_read"
      "%ULjnl_rmt_rec_bytes_read%ULjnl_rmt_extends%ULjnl_rmt_extend_blocks%ULjnl_rmt_truncates"
      "%ULjnl_rmt_truncate_blocks%ULjnl_rmt_segments_max%ULjnl_rmt_stsucc_open%ULjnl_rmt_stfail_open"
      "%ULjnl_rmt_stsucc_close%ULjnl_rmt_stfail_close%ULjnl_rmt_stsucc_write%ULjnl_rmt_stfail_write"
      "%ULjnl_rmt_stsucc_read%ULjnl_rmt_stfail_read%ULjnl_rmt_stsucc_readnext%ULjnl_rmt_stfail_readnext"
      "%ULjnl_rmt_stsucc_delete%ULjnl_rmt_stfail_delete%ULjnl_rmt_stsucc_probe%ULjnl_rmt_stfail_probe"
      "%ULjnl_rmt_stsucc_getuse%ULjnl_rmt_stfail_getuse%ULjnl_rmt_stsucc_flush%ULjnl_rmt_stfail_flush"
      "%ULacp_wakeup_flags%ULacp_input_queue_id%ULacp_100_ms_since_start%ULfct_enq_quota%ULfct_txs_voting"
      "%ULfct_bad_facid%ULrdm_malloc_os%ULrdm_malloc_os_bytes%ULrdm_free_os%ULrdm_free_os_bytes"
      "%ULrdm_malloc_env%ULrdm_malloc_env_bytes%ULrdm_free_env%ULrdm_free_env_bytes%ULrdm_malloc_ddc"
      "%ULrdm_malloc_ddc_bytes%ULrdm_free_ddc%ULrdm_free_ddc_bytes%ULrdm_malloc_rdm%ULrdm_malloc_rdm_bytes"
      "%ULrdm_free_rdm%ULrdm_free_rdm_bytes%ULrdm_malloc_evt%ULrdm_malloc_evt_bytes%ULrdm_free_evt"
      "%ULrdm_free_evt_bytes%ULrdm_malloc_ncf%ULrdm_malloc_ncf_bytes%ULrdm_free_ncf%ULrdm_free_ncf_bytes"
      "%ULrdm_malloc_nio%ULrdm_malloc_nio_bytes%ULrdm_free_nio%ULrdm_free_nio_bytes%ULrdm_malloc_jnl"
      "%ULrdm_malloc_jnl_bytes%ULrdm_free_jnl%ULrdm_free_jnl_bytes%ULrdm_malloc_tio%ULrdm_malloc_tio_bytes"
      "%ULrdm_free_tio%ULrdm_free_tio_bytes%ULrdm_malloc_err%ULrdm_malloc_err_bytes%ULrdm_free_err"
      "%ULrdm_free_err_bytes%ULrdm_malloc_cdu%ULrdm_malloc_cdu_bytes%ULrdm_free_cdu%ULrdm_free_cdu_bytes"
      "%ULrdm_malloc_bld%ULrdm_malloc_bld_bytes%ULrdm_free_bld%ULrdm_free_bld_bytes%ULrdm_malloc_qrm"
      "%ULrdm_malloc_qrm_bytes%ULrdm_free_qrm%ULrdm_free_qrm_bytes%ULrdm_malloc_rsc%ULrdm_malloc_rsc_bytes"
      "%ULrdm_free_rsc%ULrdm_free_rsc_bytes%ULrdm_malloc_api%ULrdm_malloc_api_bytes%ULrdm_free_api"
      "%ULrdm_free_api_bytes%ULrdm_malloc_crm%ULrdm_malloc_crm_bytes%ULrdm_free_crm%ULrdm_free_crm_bytes"
      "%ULrdm_malloc_knl%ULrdm_malloc_knl_bytes%ULrdm_free_knl%ULrdm_free_knl_bytes%ULrdm_malloc_fct"
      "%ULrdm_malloc_fct_bytes%ULrdm_free_fct%ULrdm_free_fct_bytes%ULrdm_malloc_quo%ULrdm_malloc_quo_bytes"
      "%ULrdm_free_quo%ULrdm_free_quo_bytes%ULrdm_malloc_jam%ULrdm_malloc_jam_bytes%ULrdm_free_jam"
      "%ULrdm_free_jam_bytes%ULrdm_malloc_brm%ULrdm_malloc_brm_bytes%ULrdm_free_brm%ULrdm_free_brm_bytes"
      "%ULrdm_malloc_cif%ULrdm_malloc_cif_bytes%ULrdm_free_cif%ULrdm_free_cif_bytes%ULrdm_malloc_tim"
      "%ULrdm_malloc_tim_bytes%ULrdm_free_tim%ULrdm_free_tim_bytes%ULrdm_malloc_utl%ULrdm_malloc_utl_bytes"
      "%ULrdm_free_utl%ULrdm_free_utl_bytes%ULrdm_malloc_ipc%ULrdm_malloc_ipc_bytes%ULrdm_free_ipc"
      "%ULrdm_free_ipc_bytes%ULrdm_malloc_qbx%ULrdm_malloc_qbx_bytes%ULrdm_free_qbx%ULrdm_free_qbx_bytes"
      "%ULrdm_malloc_ios%ULrdm_malloc_ios_bytes%ULrdm_free_ios%ULrdm_free_ios_bytes%ULrdm_malloc_zzz"
      "%ULrdm_malloc_zzz_bytes%ULrdm_free_zzz%ULrdm_free_zzz_bytes%ULrdm_malloc_all%ULrdm_malloc_all_bytes"
      "%ULrdm_free_all%ULrdm_free_all_bytes%ULrdm_free_freelists%UWknlws_versionrequested%UWknlws_wversion"
      "%UWknlws_whighversion%ULknlws_ds%ULknlws_ssts%UWknlws_imaxsockets%UWknlws_using_ws2_events"
      "%ULknlipc_disconnects%ULknlipc_asyncdone%ULknlipc_received%ULknlipc_confirms%ULknlipc_connects"
      "%ULknlipc_nothandled%ULknlipc_activity%ULknlipc_wakeupcalls%ULknlipc_send_call%ULknlipc_send_rjct"
      "%ULknlipc_send_syncdone%ULknlipc_send_fail%SLknlipc_protocol%ULknlnet_vnp_enabled"
      "%ULknlnet_tcp_enabled%SWknlnet_active_sockets%ULknlnet_hostname%ULknlnet_nodename%ULknlnet_tepget"
      "%ULknlnet_tepfree%ULknlnet_init_tcp_inet%ULknlnet_init_tcp_unix%ULknlnet_init_vnp"
      "%ULknlnet_connect_tcp_inet%ULknlnet_connect_vnp%ULknlnet_connect_ind%ULknlnet_connect_data"
      "%ULknlnet_reject_data%ULknlnet_server_port%ULknlnet_connect_server%ULknlnet_connect_res"
      "%ULknlnet_connect_vnp_check%ULknlnet_connect_tcp_check%ULknlnet_connect_tcp_win_check"
      "%ULknlnet_tcp1_crdy%ULknlnet_tcp2_crdy%ULknlnet_vnp_crdy%ULknlnet_vnp_crdy_confirm"
      "%ULknlnet_child_exithandler%ULknlnet_erdy%ULknlnet_rrdy%ULknlnet_wrdy%ULknlnet_create_handle"
      "%ULknlnet_free_tep%ULknlnet_create_object%ULknlnet_accept_req%ULknlnet_reject_req"
      "%ULknlnet_name_to_id%ULknlnet_xti_crdy%ULknlnet_connect%ULknlnet_read%ULknlnet_write"
      "%ULknlnet_close_link%ULknlnet_drop_link%ULknlnet_delete_object%ULknlnet_id_to_name"
      "%ULknlnet_err_handle_list%SLknlsys_cluster_type%80Cknlsys_cluster_id%ULknlylz_read_complete"
      "%ULknlylz_write_complete%ULknlylz_excpt_complete%ULknlylz_connect_complete%ULknlylz_find_iodone"
      "%ULknlylz_done_io_found%ULknlylz_io_ready_count%ULknlylz_register%ULknlylz_unregister"
      "%ULknlylz_select%ULknlylz_socket%ULknlylz_socket_ok%ULknlylz_listen_check_msg"
      "%ULknlylz_listen_check_connect%ULknlylz_mbx_connect_check%ULknlylz_mbx_connect_confirm"
      "%ULknlylz_mbx_connect_reject%ULknlylz_bind%ULknlylz_bind_success%ULknlylz_listen"
      "%ULknlylz_listen_success%ULknlylz_connect%ULknlylz_connect_initiated%ULknlylz_accept"
      "%ULknlylz_accept_failure%ULknlylz_accept_defer%ULknlylz_accept_success%ULknlylz_invncb%ULknlylz_send"
      "%ULknlylz_send_success%ULknlylz_send_failure%ULknlylz_send_fail_status%ULknlylz_sendmsg"
      "%ULknlylz_sendmsg_success%ULknlylz_sendmsg_failure%ULknlylz_sendmsg_fail_status%ULknlylz_init_rcv"
      "%ULknlylz_recv%ULknlylz_recv_success%ULknlylz_recv_failure%ULknlylz_recv_fail_status%ULknlylz_spawn"
      "%ULknlylz_open%ULknlylz_lseek%ULknlylz_write%ULknlylz_user_ast%ULknlylz_user_ast_wakeup"
      "%ULknlylz_closesocket%ULknlylz_block_wait%ULknlylz_wait%ULknlylz_getsockopt%ULknlylz_setsockopt"
      "%ULknlylz_fcntl%ULknlylz_fcntl_block%ULknlylz_fcntl_nonblock%ULknlylz_vnxnet_info"
      "%ULnio_checksum_tcp_state%ULnio_checksum_vnp_state%ULncf_acceptfailnext%40Cncf_acceptfaillink0"
      "%40Cncf_acceptfaillink1%40Cncf_acceptfaillink2%40Cncf_acceptfaillink3%40Cncf_acceptfaillink4"
      "%40Cncf_acceptfaillink5%40Cncf_acceptfaillink6%40Cncf_acceptfaillink7%40Cncf_acceptfaillink8"
      "%40Cncf_acceptfaillink9%40Cncf_acceptfailrsn0%40Cncf_acceptfailrsn1%40Cncf_acceptfailrsn2"
      "%40Cncf_acceptfailrsn3%40Cncf_acceptfailrsn4%40Cncf_acceptfailrsn5%40Cncf_acceptfailrsn6"
      "%40Cncf_acceptfailrsn7%40Cncf_acceptfailrsn8%40Cncf_acceptfailrsn9%ULncf_template_ndb_created"
      "%ULncf_template_ndb_deleted%ULncf_template_fac_created%ULncf_template_fac_deleted"
      "%ULerr_trace_log_enabled",
      ""};
  ddc_define_ds("env_node_counters_t", 2, sizeof(env_node_counters_t), counters_def);
  char user[81];
  knl_get_my_username(user, sizeof user);
  BuildPrefix(g_user_par_prefix, 'u', user);
  RebuildGroupPrefix();
}

void env_last_call(void) {
  if (env_param_space_p) {
    knl_unmap_shmem_area(env_param_space_p);
    env_param_space_p = nullptr;
  }
}

void env_prm_get_parameter(int cls, const char* name, char* buffer, size_t buffer_length) {
  GetParameter(cls, g_group_par_prefix, name, buffer, buffer_length);
}

void env__prm_get_parameter(int cls, const char* group_prefix, const char* name, char* buffer, size_t buffer_length) {
  GetParameter(cls, group_prefix, name, buffer, buffer_length);
}

void env_prm_get_parameter_for_group(const char* group, const char* name, char* buffer, size_t buffer_length) {
  char prefix[ENV_PARAM_NAME_LEN];
  BuildPrefix(prefix, 'g', group);
  GetParameter(ENV_PRM_CLASS_GROUP, prefix, name, buffer, buffer_length);
}

qbx_status_t env_prm_set_parameter(int cls, const char* name, const char* value) {
  return SetParameter(cls, g_group_par_prefix, name, value);
}

qbx_status_t env__prm_set_parameter(int cls, const char* group_prefix, const char* name, const char* value) {
  return SetParameter(cls, group_prefix, name, value);
}

qbx_status_t env_prm_set_parameter_for_group(const char* group, const char* name, const char* value) {
  char prefix[ENV_PARAM_NAME_LEN];
  BuildPrefix(prefix, 'g', group);
  return SetParameter(ENV_PRM_CLASS_GROUP, prefix, name, value);
}

volatile char* env_prm_get_paramval_addr(int, const char* name) {
  env_param_entry_t* e = find_parameter_in_shared_memory(ENV_PRM_CLASS_GROUP, g_group_par_prefix, name);
  return e ? e->param_value : nullptr;
}

qbx_status_t env_prm_set_group(const char* group) {
  char cut[41];
  std::snprintf(cut, sizeof cut, "%s", group ? group : "");
  qbx_status_t sts = SetParameter(ENV_PRM_CLASS_USER, nullptr, "group", cut);
  RebuildGroupPrefix();
  return sts;
}

void env_prm_get_group(char* buffer, size_t buffer_length) {
  GetParameter(ENV_PRM_CLASS_USER, nullptr, "group", buffer, buffer_length);
}

unsigned env_prm_free_entries(void) {
  MapParameterArea();
  unsigned n = 0;
  for (int i = 0; i < ENV_PARAM_ENTRIES; ++i)
    if (Empty(env_param_space_p[i].param_value)) ++n;
  return n;
}

const env_param_entry_t* env_get_next_shmem_prm(unsigned* position) {
  if (!env_param_space_p) {
    env_param_space_p = static_cast<env_param_entry_t*>(knl_map_shmem_area(env_param_space_name, ENV_PARAM_SPACE_SIZE));
    if (!env_param_space_p) return nullptr;
  }
  for (unsigned i = *position; i < ENV_PARAM_ENTRIES; ++i) {
    if (!Empty(env_param_space_p[i].param_name)) {
      *position = i + 1;
      return &env_param_space_p[i];
    }
  }
  return nullptr;
}

int env_subsystem_from_name(const char* text) {
  for (int i = 0; i < ENV_NUM_SUBSYSTEMS; ++i) {
    if (std::strncmp(g_all_subsystem_strings[i], text, 3) == 0) return i;
  }
  return ENV_NUM_SUBSYSTEMS;
}

const char* env_name_from_subsystem(int number) {
  return number >= 0 && number < ENV_NUM_SUBSYSTEMS ? g_all_subsystem_strings[number] : "xxx";
}

const char* env_subsystem_string(int number) {
  return number >= 0 && number < ENV_NUM_SUBSYSTEMS ? env_subsystem_strings[number] : "???";
}

const char* env_get_prc_ctr_section_name(unsigned section) {
  char group[ENV_PARAM_VALUE_LEN];
  env_prm_get_group(group, sizeof group);
  std::snprintf(section_name, sizeof section_name, "%.8s.%03u", group[0] ? group : "SYSTEM", section);
  return section_name;
}

void env_tid_to_str(const qbx_tid_t* tid, char* buffer, size_t buffer_size) {
  const uint32_t* w = tid->words;
  int n = std::snprintf(buffer, buffer_size, "%x,%x,%x,%x,%x,%x,%x", w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
  if (n < 0 || static_cast<size_t>(n) >= buffer_size) {
    if (buffer_size == 0) return;
    std::memset(buffer, '<', buffer_size - 1);
    buffer[buffer_size - 1] = '\0';
  }
}

const char* env_get_copyright_string(void) { return "QBX transaction router - Copyright (c) Tarventcorp"; }

}  // extern "C"
