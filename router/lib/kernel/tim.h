// Timers that raise events after whole seconds, and the router's 64-bit
// time block (100 ns units since 17 November 1858, low 16 bits cleared).
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TIM_DT_HDR 2301
#define TIM_DT_QHDR 2302
#define TIM_DT_STATS 2303
#define TIM_DT_EVENT 2304
#define TIM_DT_TIMBLK 2305
#define TIM_K_MSG_IN_RECORD 128

typedef struct tim_timblk_t {
  uint32_t l1;  // low half
  uint32_t l2;  // high half
} tim_timblk_t;

typedef struct tim_event {
  uint32_t to_tstamp;  // clock second when set; 0 without delay
  uint32_t to_secs;
  int32_t to_gen_sbs;
  uint32_t to_evtcod;
  void* to_msgptr;
  uint32_t to_msglen;
  uint32_t to_id;
  char to_data[TIM_K_MSG_IN_RECORD];
} tim_event;

typedef struct tim_qhdr {
  uint32_t th_curlen;
  uint32_t th_maxlen;
} tim_qhdr;

typedef struct tim_stats_t {
  uint32_t ts_finds;
  uint32_t ts_dispatch;
  uint32_t ts_events;
  uint32_t ts_set;
  uint32_t ts_cancel;
  uint32_t ts_allocs;
  uint32_t ts_maxalloc;
  uint32_t ts_pass;
  uint32_t ts_time_calls;
  uint32_t ts_n0, ts_n1, ts_n2, ts_n3, ts_n4, ts_n5;
} tim_stats_t;

typedef struct tim_hdr_t {
  uint32_t t_unused;
} tim_hdr_t;

void tim_first_call(void);
void tim_last_call(void);
void tim_set_timer(int32_t p_sbs, uint32_t p_evtcod, const void* p_msgptr, uint32_t p_msglen, uint32_t p_to_secs,
                   uint32_t* p_to_id);
void tim_cancel_timer(uint32_t to_id);
int tim_dispatch(void);
void tim_get_current_time(tim_timblk_t* timblk);
int32_t tim_timblk_to_secs(const tim_timblk_t* timblk);
void tim_timblk_to_string(const tim_timblk_t* timblk, char* strbuf, size_t buflen);
void tim_string_to_timblk(const char* str, tim_timblk_t* timblk);
// The time block of a clock second, and the second of a block.
void tim_secs_to_timblk(int64_t seconds, tim_timblk_t* timblk);
int32_t tim_timblk_to_clock_secs(const tim_timblk_t* timblk);
const tim_stats_t* tim_get_stats(void);
// Timers pending with a delay (0) or without (1).
uint32_t tim_pending(int queue);

#ifdef __cplusplus
}  // extern "C"
#endif
