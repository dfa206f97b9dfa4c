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

extern rsc_prc_cntr_t* own_process_counters_ptr;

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
