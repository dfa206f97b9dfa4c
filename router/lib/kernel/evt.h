// Events: callbacks per (subsystem, event code), the router queue and the
// kernel queue, and their dispatch.
#pragma once

#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define EVT_K_MAX_EVENTS 60
#define EVT_K_MAX_CB_PER_EVENT 10
#define EVT_K_MSG_IN_RECORD 256

// Data type numbers.
#define EVT_DT_STATS 301
#define EVT_DT_CALLBACK 302
#define EVT_DT_QHDR 303

// A callback routine: (subsystem id, event code, message, message length).
// The message is valid only during the call; the result is not looked at.
typedef qbx_status_t (*evt_rtn_t)(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);

typedef struct evt_cb_dsc_t {
  uint32_t nr_callbacks;
  evt_rtn_t cb_rtn[EVT_K_MAX_CB_PER_EVENT];
} evt_cb_dsc_t;

typedef struct evt_callback_t {
  int32_t cb_gen_sbs;
  int32_t cb_evtcod;
  void* cb_msgptr;
  int32_t cb_msglen;
  uint32_t cb_align;
  char cb_data[EVT_K_MSG_IN_RECORD];
} evt_callback_t;

typedef enum evt_qtype_t { evt_qbx_q = 0, evt_knl_q = 1 } evt_qtype_t;

typedef struct evt_qhdr {
  int32_t h_type;
  uint32_t h_count;
  evt_callback_t* h_saved_cb;
} evt_qhdr;

typedef struct evt_stats_t {
  uint32_t st_maxdepth;
  uint32_t st_evtlen;
  uint32_t st_nlen;
  uint32_t st_maxevtlen;
  uint32_t st_maxevtsbs;
  uint32_t st_maxevtcod;
  uint32_t st_nevent;
  uint32_t st_subs;
  uint32_t st_dallocs;
  uint32_t st_maxcb;
  uint32_t st_rdm_calls;
  uint32_t st_rdm_find_calls;
  uint32_t st_maxevtlis;
  uint32_t st_active_sbs;
} evt_stats_t;

extern int g_evt_dispatch_stopped;

void evt_first_call(void);
void evt_last_call(void);
void evt_listen(int32_t p_sbs, int32_t p_evtcod, evt_rtn_t routine);
void evt_gen(int32_t sbs, int32_t evtcod, const void* msgptr, int32_t msglen);
void evt_gen_knl(int32_t sbs, int32_t evtcod, const void* msgptr, int32_t msglen);
// `msgptr` is a block of the memory pools; the event layer frees it.
void evt_gen_then_free_block(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
// Runs queued events until both queues are empty or a stop was requested:
// QBX_STS_OK, or QBX_STS_NFW (negative) once after a stop.
qbx_status_t evt_dispatch(void);
void evt_io_dispatch(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
void evt_stop_dispatch(void);
// The statistics record (null before the first call).
const evt_stats_t* evt_get_stats(void);
// Events waiting in the router queue (0) or the kernel queue (1).
uint32_t evt_queue_depth(int queue);

// An event handed in by another thread of the process (a completion of work
// done off the event loop): safe to call from any thread. It joins the
// kernel queue, in the order posted, at the loop's next evt_dispatch; the
// loop's wait for I/O ends when one is posted. The message (at most
// EVT_K_MSG_IN_RECORD bytes, longer ones are cut) is copied.
void evt_post(int32_t sbs, int32_t evtcod, const void* msgptr, int32_t msglen);
// The descriptor that is readable while posted events wait (the loop's wait
// watches it), -1 before the first post was prepared; and the reset of its
// readiness once the wait saw it.
int evt_post_wake_fd(void);
void evt_post_wake_clear(void);
// Ends the loop's wait for I/O without posting an event: another thread
// left work for the loop's next pass (an IPC write). Safe from any thread.
void evt_wake_loop(void);
// Whether posted events wait to join the queues (a look without a system
// call, for a loop that polls before it sleeps).
int evt_post_pending(void);
// Makes the wake descriptor before a thread that posts is started, so that
// the loop's waits watch it from the start.
void evt_post_prepare(void);

#ifdef __cplusplus
}  // extern "C"
#endif
