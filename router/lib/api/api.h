// Application interface: its life-cycle steps and the public error-text call.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// The counter block of one process (1532 bytes), laid out as the engine's
// shared counter pages hold it; the interface and the IPC layer count into it.
typedef struct rsc_prc_cntr_t {
  char intro[16];
  uint32_t block_in_use;
  uint32_t process_id;
  char process_name[16];
  char image_name[100];
#define PRC_COUNTER(name) uint32_t name;
#include "router/lib/api/api_counters.inc"
#undef PRC_COUNTER
  uint32_t process_spare_1;
  char last_process_counter[8];
} rsc_prc_cntr_t;

// The library's first calls have run; its last calls have run (every
// interface call fails after them). The process's own id, as taken at the
// first call and with each request.
extern bool g_api_all_first_calls_called;
extern bool g_api_all_last_calls_called;
extern uint32_t g_api_our_pid;

// The block counted into: the private one, or the engine's shared slot
// while own_process_counters_mapped (the slot's index in its page is
// own_process_counters_offset).
extern rsc_prc_cntr_t* own_process_counters_ptr;
extern rsc_prc_cntr_t* api_private_parts;
extern bool own_process_counters_mapped;
extern uint32_t own_process_counters_offset;
// The process's private block, counted into while no engine's shared slot
// is attached.
rsc_prc_cntr_t* api_private_counters(void);

// The counters of a block that the engine keeps itself: its routing core's
// count of the process's declarations, by role.
#define RSC_ENGINE_PRC_COUNTERS(X)                                                                 \
  X(rsc_primary_decl) X(rsc_primary_undecl) X(rsc_standby_decl) X(rsc_standby_undecl)              \
  X(rsc_tr_call_out_decl) X(rsc_tr_call_out_undecl) X(rsc_be_call_out_decl) X(rsc_be_call_out_undecl) \
  X(rsc_requester_decl) X(rsc_requester_undecl)

// The interface's records as the type registry knows them (numbers 1401 to
// 1405): a transaction the application rejected, an entry of the receive
// queue, the head of the engine's delivery queues, one channel's delivery
// queue and a message waiting in it.
struct ncf_fdb_t;
typedef struct api_deleted_tx_t {
  uint32_t channel;
  uint32_t tid[7];
} api_deleted_tx_t;
typedef struct api_app_rcvq_entry_t {
  void* msgptr;
  uint32_t msglen;
} api_app_rcvq_entry_t;
typedef struct api_channelq_hdr_t {
  uint32_t unused;
} api_channelq_hdr_t;
typedef struct api_channelq_t {
  struct ncf_fdb_t* fac_id;
  uint32_t ipchdl;
  uint32_t channel;
  int32_t waitq_length;
  uint32_t waitq_bytes;
  uint32_t kind;
  uint32_t full_count;
} api_channelq_t;
typedef struct api_save_msg_t {
  void* msg;
  uint32_t msglen;
} api_save_msg_t;
// Registers the five record types.
void api_init_ddc_data(void);
// Registers record types with the type registry, each once.
typedef struct api_record_type_t {
  const char* name;
  int dtype;
  uint32_t size;
  const char* dsdef;
} api_record_type_t;
void api_define_record_types(const api_record_type_t* types, size_t count);

void api_first_call(void);
void api_last_call(void);
void fct_first_call(void);
void brm_first_call(void);
void brm_last_call(void);
int api_started(void);
// The last calls have run: every interface call fails.
int api_ending(void);

// Exported: the text of a status.
const char* qbx_error_text(qbx_status_t status);

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(rsc_prc_cntr_t) == 1532, "rsc_prc_cntr_t layout");
static_assert(offsetof(rsc_prc_cntr_t, ios_cn_cr_ccb) == 140, "first counter");
static_assert(offsetof(rsc_prc_cntr_t, process_spare_1) == 1520, "last counter");
#endif
