// Application interface: its life-cycle steps and the public error-text call.
#pragma once

#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// Per-process counters record (1532 bytes); the IPC layer counts into it.
typedef struct rsc_prc_cntr_t {
  uint32_t knlipc_connects;
  uint32_t knlipc_confirms;
  uint8_t rest[1532 - 8];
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
#endif
