// Timers and time blocks.
#include "router/lib/kernel/tim.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <ctime>

#include "platform/base/clock.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_thr.h"
#include "router/lib/kernel/rdm.h"

namespace {

constexpr double kSecondsFrom1858To1970 = 3506716800.0;

tim_hdr_t* TIM_HDR = nullptr;
tim_qhdr* TIM_TQ = nullptr;    // timers with a delay
tim_qhdr* TIM_TQ_0 = nullptr;  // timers without delay
tim_stats_t* TIM_STATS = nullptr;
uint32_t TIM_NEXT_EVENT_ID = 1;
int64_t time_last = -1;

// The clock in whole seconds; a clock that cannot be read (it gives the
// second before 1970, the C library's failure value) is a fatal error with
// the caller's text.
int64_t ClockSeconds(const char* failure) {
  const int64_t now =
      std::chrono::floor<std::chrono::seconds>(platform::Now().time_since_epoch()).count();
  if (now == static_cast<int64_t>(static_cast<time_t>(-1)) && failure) knl_die(failure, __FILE__, __LINE__);
  return now;
}

void RegisterTypes() {
  static const char* const hdr[] = {"%ULt_unused", ""};
  static const char* const qhdr[] = {"%ULth_curlen%ULth_maxlen", ""};
  static const char* const stats[] = {
      "%ULts_finds%ULts_dispatch%ULts_events%ULts_set%ULts_cancel%ULts_allocs%ULts_maxalloc%ULts_pass"
      "%ULts_time_calls%ULts_n0%ULts_n1%ULts_n2%ULts_n3%ULts_n4%ULts_n5",
      ""};
  static const char* const event[] = {
      "%ULto_tstamp%ULto_secs%SLto_gen_sbs%ULto_evtcod%C*to_msgptr%ULto_msglen%ULto_id%32C*to_data", ""};
  static const char* const timblk[] = {"%ULl1%ULl2", ""};
  ddc_define_ds("tim_hdr_t", TIM_DT_HDR, sizeof(tim_hdr_t), hdr);
  ddc_define_ds("tim_qhdr", TIM_DT_QHDR, sizeof(tim_qhdr), qhdr);
  ddc_define_ds("tim_stats_t", TIM_DT_STATS, sizeof(tim_stats_t), stats);
  ddc_define_ds("tim_event", TIM_DT_EVENT, sizeof(tim_event), event);
  ddc_define_ds("tim_timblk_t", TIM_DT_TIMBLK, sizeof(tim_timblk_t), timblk);
}

void FreeTimer(tim_qhdr* q, tim_event* t) {
  if (t->to_msgptr && t->to_msgptr != t->to_data) rdm_free(env_sbs_tim, t->to_msgptr);
  rdm_delete_record(env_sbs_tim, t);
  --q->th_curlen;
}

// One pass over a queue; true when a timer fired.
bool Pass(tim_qhdr* q, bool with_clock) {
  ++TIM_STATS->ts_dispatch;
  int64_t now = 0;
  if (with_clock) {
    now = ClockSeconds("tim_dispatch(): failed to get time()");
    ++TIM_STATS->ts_time_calls;
  }
  bool fired = false;
  uint32_t ctx = 0;
  while (auto* t = static_cast<tim_event*>(rdm_find(q, TIM_DT_EVENT, &ctx))) {
    ++TIM_STATS->ts_finds;
    if (with_clock) {
      double elapsed = static_cast<double>(now) - static_cast<double>(t->to_tstamp);
      if (static_cast<double>(t->to_secs) > elapsed + 0.5) continue;
    }
    evt_gen_knl(t->to_gen_sbs, static_cast<int32_t>(t->to_evtcod), t->to_msgptr, static_cast<int32_t>(t->to_msglen));
    ++TIM_STATS->ts_events;
    FreeTimer(q, t);
    fired = true;
  }
  return fired;
}

uint64_t BlockValue(const tim_timblk_t* b) { return (static_cast<uint64_t>(b->l2) << 32) | b->l1; }

}  // namespace

extern "C" {

void tim_first_call(void) {
  if (TIM_HDR) return;
  RegisterTypes();
  TIM_HDR = static_cast<tim_hdr_t*>(rdm_create_record(env_sbs_tim, nullptr, TIM_DT_HDR));
  TIM_HDR->t_unused = 0;
  TIM_TQ = static_cast<tim_qhdr*>(rdm_create_record(env_sbs_tim, TIM_HDR, TIM_DT_QHDR));
  std::memset(TIM_TQ, 0, sizeof *TIM_TQ);
  TIM_TQ_0 = static_cast<tim_qhdr*>(rdm_create_record(env_sbs_tim, TIM_HDR, TIM_DT_QHDR));
  std::memset(TIM_TQ_0, 0, sizeof *TIM_TQ_0);
  TIM_STATS = static_cast<tim_stats_t*>(rdm_create_record(env_sbs_tim, TIM_HDR, TIM_DT_STATS));
  std::memset(TIM_STATS, 0, sizeof *TIM_STATS);
}

void tim_last_call(void) {}

void tim_set_timer(int32_t p_sbs, uint32_t p_evtcod, const void* p_msgptr, uint32_t p_msglen, uint32_t p_to_secs,
                   uint32_t* p_to_id) {
  if (!TIM_HDR) tim_first_call();
  uint32_t id = TIM_NEXT_EVENT_ID++;
  ++TIM_STATS->ts_set;
  if (p_to_id) *p_to_id = id;
  uint32_t stamp = 0;
  if (p_to_secs) {
    stamp = static_cast<uint32_t>(ClockSeconds("tim_set_timer(): failed to get time()"));
    ++TIM_STATS->ts_time_calls;
  }
  tim_qhdr* q = p_to_secs ? TIM_TQ : TIM_TQ_0;
  auto* t = static_cast<tim_event*>(rdm_create_record(env_sbs_tim, q, TIM_DT_EVENT));
  t->to_tstamp = stamp;
  t->to_secs = p_to_secs;
  t->to_gen_sbs = p_sbs;
  t->to_evtcod = p_evtcod;
  t->to_id = id;
  std::memset(t->to_data, 0, 4);
  t->to_msglen = p_msglen;
  t->to_msgptr = nullptr;
  if (p_msgptr && p_msglen) {
    if (p_msglen >= TIM_K_MSG_IN_RECORD) {
      t->to_msgptr = rdm_malloc(env_sbs_tim, p_msglen);
      ++TIM_STATS->ts_allocs;
      if (p_msglen > TIM_STATS->ts_maxalloc) TIM_STATS->ts_maxalloc = p_msglen;
    } else {
      t->to_msgptr = t->to_data;
    }
    std::memcpy(t->to_msgptr, p_msgptr, p_msglen);
  }
  ++q->th_curlen;
  if (q->th_curlen > q->th_maxlen) q->th_maxlen = q->th_curlen;
  uint32_t* counters[] = {&TIM_STATS->ts_n0, &TIM_STATS->ts_n1, &TIM_STATS->ts_n2,
                          &TIM_STATS->ts_n3, &TIM_STATS->ts_n4, &TIM_STATS->ts_n5};
  ++*counters[p_to_secs < 5 ? p_to_secs : 5];
}

void tim_cancel_timer(uint32_t to_id) {
  if (!TIM_HDR) return;
  ++TIM_STATS->ts_cancel;
  for (tim_qhdr* q : {TIM_TQ, TIM_TQ_0}) {
    uint32_t ctx = 0;
    auto* t = static_cast<tim_event*>(
        rdm_find_match(q, TIM_DT_EVENT, &ctx, offsetof(tim_event, to_id), sizeof to_id, &to_id));
    if (t) {
      FreeTimer(q, t);
      return;
    }
  }
}

int tim_dispatch(void) {
  if (!TIM_HDR) return 0;
  ++TIM_STATS->ts_dispatch;
  bool fired = false;
  if (TIM_TQ_0->th_curlen) fired = Pass(TIM_TQ_0, false);
  if (TIM_TQ->th_curlen == 0) return fired ? 1 : 0;
  int64_t now = ClockSeconds("tim_dispatch(): failed to get time()");
  ++TIM_STATS->ts_time_calls;
  if (now == time_last) return fired ? 1 : 0;
  time_last = now;
  ++TIM_STATS->ts_pass;
  if (Pass(TIM_TQ, true)) fired = true;
  return fired ? 1 : 0;
}

void tim_secs_to_timblk(int64_t seconds, tim_timblk_t* timblk) {
  double v = std::floor((static_cast<double>(seconds) + kSecondsFrom1858To1970) * 1e7 / 65536.0);
  uint64_t value = static_cast<uint64_t>(v) << 16;
  timblk->l1 = static_cast<uint32_t>(value);
  timblk->l2 = static_cast<uint32_t>(value >> 32);
}

void tim_get_current_time(tim_timblk_t* timblk) { tim_secs_to_timblk(ClockSeconds(nullptr), timblk); }

int32_t tim_timblk_to_clock_secs(const tim_timblk_t* timblk) {
  double units = static_cast<double>(BlockValue(timblk) >> 16);
  double s = units / 1000.0 * 6.5536 - kSecondsFrom1858To1970 + 0.5;
  return static_cast<int32_t>(static_cast<int64_t>(s));
}

int32_t tim_timblk_to_secs(const tim_timblk_t* timblk) {
  double d = static_cast<double>(tim_timblk_to_clock_secs(timblk)) - static_cast<double>(ClockSeconds(nullptr));
  if (d > 2147483647.0) return 2147483647;
  if (d < -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(d);
}

void tim_timblk_to_string(const tim_timblk_t* timblk, char* strbuf, size_t buflen) {
  if (!strbuf || buflen == 0) return;
  time_t t = tim_timblk_to_clock_secs(timblk);
  struct tm tmv;
  char text[64] = "";
  if (knl_localtime_r(&t, &tmv)) knl_asctime_r(&tmv, text);
  std::strncpy(strbuf, text, buflen);
  strbuf[buflen - 1] = '\0';
  if (char* nl = std::strchr(strbuf, '\n')) *nl = '\0';
}

void tim_string_to_timblk(const char*, tim_timblk_t*) {}

const tim_stats_t* tim_get_stats(void) { return TIM_STATS; }

uint32_t tim_pending(int queue) {
  tim_qhdr* q = queue == 0 ? TIM_TQ : TIM_TQ_0;
  return q ? q->th_curlen : 0;
}

}  // extern "C"
