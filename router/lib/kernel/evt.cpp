// Events: registration of callbacks, the two event queues and dispatch.
#include "router/lib/kernel/evt.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/rdm.h"

namespace {

evt_cb_dsc_t* evt_callback_info[ENV_NUM_SUBSYSTEMS];
evt_stats_t* EVT_STATS = nullptr;
evt_qhdr* EVT_EQ = nullptr;  // router queue
evt_qhdr* EVT_KQ = nullptr;  // kernel queue

void RegisterTypes() {
  static const char* const stats[] = {
      "%ULst_maxdepth%ULst_evtlen%ULst_nlen%ULst_maxevtlen%ULst_maxevtsbs%ULst_maxevtcod%ULst_nevent%ULst_subs"
      "%ULst_dallocs%ULst_maxcb%ULst_rdm_calls%ULst_rdm_find_calls%ULst_maxevtlis%ULst_active_sbs",
      ""};
  static const char* const cb[] = {
      "%O(env_sbs_t)cb_gen_sbs%SLcb_evtcod%C*cb_msgptr%SLcb_msglen%ULcb_align%256Ccb_data", ""};
  static const char* const qhdr[] = {"%E(evt_qbx_q,evt_knl_q)h_type%ULh_count%O(evt_callback_t)*h_saved_cb", ""};
  ddc_define_ds("evt_stats_t", EVT_DT_STATS, sizeof(evt_stats_t), stats);
  ddc_define_ds("evt_callback_t", EVT_DT_CALLBACK, sizeof(evt_callback_t), cb);
  ddc_define_ds("evt_qhdr", EVT_DT_QHDR, sizeof(evt_qhdr), qhdr);
}

evt_cb_dsc_t* Pair(int32_t sbs, int32_t evtcod) {
  evt_cb_dsc_t* table = evt_callback_info[sbs];
  return table ? &table[evtcod] : nullptr;
}

void Generate(evt_qhdr* q, int32_t sbs, int32_t evtcod, const void* msgptr, int32_t msglen, bool handed_over) {
  if (evtcod >= EVT_K_MAX_EVENTS || evtcod < 0) {
    ERR_TRACE(env_sbs_evt, "_dispatch() bad event number: %d, %u", sbs, static_cast<unsigned>(evtcod));
    knl_die("bad event number", __FILE__, __LINE__);
  }
  if (sbs >= ENV_NUM_SUBSYSTEMS || sbs < 0) {
    ERR_TRACE(env_sbs_evt, "_dispatch() bad subsystem: %d, %u", sbs, static_cast<unsigned>(evtcod));
    knl_die("bad subsystem", __FILE__, __LINE__);
  }
  evt_cb_dsc_t* pair = Pair(sbs, evtcod);
  if (!pair || pair->nr_callbacks == 0 || !q) {
    if (handed_over && msgptr) rdm_free(env_sbs_evt, const_cast<void*>(msgptr));
    return;
  }
  evt_stats_t& st = *EVT_STATS;
  void* block = nullptr;
  bool has_msg = msgptr && msglen != 0;
  if (has_msg) {
    if (handed_over) {
      block = const_cast<void*>(msgptr);
    } else if (msglen > EVT_K_MSG_IN_RECORD) {
      block = rdm_malloc(env_sbs_evt, static_cast<size_t>(msglen));
      std::memcpy(block, msgptr, static_cast<size_t>(msglen));
      ++st.st_dallocs;
    }
    st.st_evtlen += static_cast<uint32_t>(msglen);
    ++st.st_nlen;
    if (static_cast<uint32_t>(msglen) > st.st_maxevtlen) {
      st.st_maxevtlen = static_cast<uint32_t>(msglen);
      st.st_maxevtcod = static_cast<uint32_t>(evtcod);
      st.st_maxevtsbs = static_cast<uint32_t>(sbs);
    }
  } else if (handed_over && msgptr) {
    rdm_free(env_sbs_evt, const_cast<void*>(msgptr));
  }
  evt_callback_t* rec = q->h_saved_cb;
  if (rec) {
    q->h_saved_cb = nullptr;
  } else {
    rec = static_cast<evt_callback_t*>(rdm_create_record(env_sbs_evt, q, EVT_DT_CALLBACK));
    ++st.st_rdm_calls;
  }
  rec->cb_gen_sbs = sbs;
  rec->cb_evtcod = evtcod;
  rec->cb_msglen = msglen;
  if (!has_msg) {
    rec->cb_msgptr = nullptr;
  } else if (block) {
    rec->cb_msgptr = block;
  } else {
    std::memcpy(rec->cb_data, msgptr, static_cast<size_t>(msglen));
    rec->cb_msgptr = rec->cb_data;
  }
  ++st.st_nevent;
  ++q->h_count;
  if (q->h_count > st.st_maxdepth) st.st_maxdepth = q->h_count;
}

// Dispatches the oldest event of a queue; false when there was none.
bool DispatchOne(evt_qhdr* q) {
  if (g_evt_dispatch_stopped || !q || q->h_count == 0) return false;
  uint32_t ctx = 0;
  ++EVT_STATS->st_rdm_find_calls;
  auto* rec = static_cast<evt_callback_t*>(rdm_find(q, EVT_DT_CALLBACK, &ctx));
  knl_assert(rec != nullptr, "p_callback", __FILE__, __LINE__);
  // The event leaves its queue before its callbacks run: a callback that
  // waits for the link runs the queues again from inside this one, and must
  // see the events after its own, not its own again.
  const int32_t sbs = rec->cb_gen_sbs;
  const int32_t evtcod = rec->cb_evtcod;
  const int32_t msglen = rec->cb_msglen;
  char in_record[EVT_K_MSG_IN_RECORD];
  void* msgptr = rec->cb_msgptr;
  void* own_block = nullptr;
  if (msgptr == rec->cb_data) {
    std::memcpy(in_record, rec->cb_data,
                std::min<size_t>(static_cast<size_t>(msglen > 0 ? msglen : 0), sizeof in_record));
    msgptr = in_record;
  } else if (msgptr) {
    own_block = msgptr;
  }
  rec->cb_msgptr = nullptr;
  --q->h_count;
  if (q->h_count > 0) {
    rdm_delete_record(env_sbs_evt, rec);
    ++EVT_STATS->st_rdm_calls;
  } else {
    knl_assert(!q->h_saved_cb, "!p_evtqhdr->h_saved_cb", __FILE__, __LINE__);
    q->h_saved_cb = rec;
  }
  evt_cb_dsc_t* pair = Pair(sbs, evtcod);
  uint32_t n = pair ? pair->nr_callbacks : 0;
  for (uint32_t i = 0; i < n; ++i) {
    pair->cb_rtn[i](sbs, evtcod, msgptr, msglen);
    ++EVT_STATS->st_subs;
  }
  if (own_block) rdm_free(env_sbs_evt, own_block);
  return true;
}

void DrainRouterQueue() {
  while (DispatchOne(EVT_EQ)) {
  }
}

// Events posted by other threads, waiting for the loop.
struct Posted {
  int32_t sbs, evtcod;
  std::vector<char> msg;
};
std::mutex g_post_mutex;
// Never destroyed: a thread may still post while the process exits.
std::vector<Posted>& g_posted = *new std::vector<Posted>;
std::atomic<bool> g_any_posted{false};
std::atomic<int> g_wake_fd{-1};
std::once_flag g_wake_once;

void MakeWakeFd() {
  std::call_once(g_wake_once, [] {
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) knl_die("eventfd for posted events failed", __FILE__, __LINE__);
    g_wake_fd.store(fd);
  });
}

// Moves what other threads posted to the kernel queue, in the order posted.
void TakePosted() {
  if (!g_any_posted.load(std::memory_order_acquire)) return;
  std::vector<Posted> taken;
  {
    std::lock_guard<std::mutex> lock(g_post_mutex);
    taken.swap(g_posted);
    g_any_posted.store(false, std::memory_order_relaxed);
  }
  for (const Posted& p : taken)
    Generate(EVT_KQ, p.sbs, p.evtcod, p.msg.empty() ? nullptr : p.msg.data(), static_cast<int32_t>(p.msg.size()),
             false);
}

void AddPosted(int32_t sbs, int32_t evtcod, const void* msgptr, int32_t msglen) {
  const size_t n = msgptr && msglen > 0 ? std::min<size_t>(static_cast<size_t>(msglen), EVT_K_MSG_IN_RECORD) : 0;
  std::lock_guard<std::mutex> lock(g_post_mutex);
  g_posted.push_back(
      {sbs, evtcod, std::vector<char>(static_cast<const char*>(msgptr), static_cast<const char*>(msgptr) + n)});
  g_any_posted.store(true, std::memory_order_release);
}

}  // namespace

extern "C" {

int g_evt_dispatch_stopped = 0;

void evt_first_call(void) {
  if (EVT_STATS) return;
  RegisterTypes();
  EVT_STATS = static_cast<evt_stats_t*>(rdm_create_record(env_sbs_evt, nullptr, EVT_DT_STATS));
  std::memset(EVT_STATS, 0, sizeof *EVT_STATS);
  EVT_EQ = static_cast<evt_qhdr*>(rdm_create_record(env_sbs_evt, EVT_STATS, EVT_DT_QHDR));
  std::memset(EVT_EQ, 0, sizeof *EVT_EQ);
  EVT_EQ->h_type = evt_qbx_q;
  EVT_KQ = static_cast<evt_qhdr*>(rdm_create_record(env_sbs_evt, EVT_STATS, EVT_DT_QHDR));
  std::memset(EVT_KQ, 0, sizeof *EVT_KQ);
  EVT_KQ->h_type = evt_knl_q;
}

void evt_last_call(void) {
  if (!EVT_STATS) return;
  // Messages in blocks of their own go with their events.
  for (evt_qhdr* q : {EVT_EQ, EVT_KQ}) {
    uint32_t ctx = 0;
    while (auto* rec = static_cast<evt_callback_t*>(rdm_find(q, EVT_DT_CALLBACK, &ctx))) {
      if (rec->cb_msgptr && rec->cb_msgptr != rec->cb_data) rdm_free(env_sbs_evt, rec->cb_msgptr);
      rec->cb_msgptr = nullptr;
    }
  }
  rdm_delete_record(env_sbs_evt, EVT_STATS);
  EVT_STATS = nullptr;
  EVT_EQ = EVT_KQ = nullptr;
}

void evt_listen(int32_t p_sbs, int32_t p_evtcod, evt_rtn_t routine) {
  if (p_evtcod >= EVT_K_MAX_EVENTS || p_evtcod < 0) knl_die("Big event nr", __FILE__, __LINE__);
  if (p_sbs >= ENV_NUM_SUBSYSTEMS || p_sbs < 0) knl_die("Big sbs nr", __FILE__, __LINE__);
  ERR_TRACE(env_sbs_evt, "evt_listen called for subsystem %4d, evtcod %4d, callback %p", p_sbs, p_evtcod,
            reinterpret_cast<void*>(routine));
  if (!evt_callback_info[p_sbs]) {
    evt_callback_info[p_sbs] =
        static_cast<evt_cb_dsc_t*>(rdm_calloc(env_sbs_evt, sizeof(evt_cb_dsc_t) * EVT_K_MAX_EVENTS));
    if (EVT_STATS) ++EVT_STATS->st_active_sbs;
  }
  evt_cb_dsc_t* pair = &evt_callback_info[p_sbs][p_evtcod];
  for (uint32_t i = 0; i < pair->nr_callbacks; ++i)
    if (pair->cb_rtn[i] == routine) return;
  if (pair->nr_callbacks >= EVT_K_MAX_CB_PER_EVENT)
    knl_die("Increase size of EVT_K_MAX_CB_PER_EVENT", __FILE__, __LINE__);
  pair->cb_rtn[pair->nr_callbacks++] = routine;
  if (EVT_STATS) {
    if (pair->nr_callbacks > EVT_STATS->st_maxcb) EVT_STATS->st_maxcb = pair->nr_callbacks;
    if (static_cast<uint32_t>(p_evtcod) > EVT_STATS->st_maxevtlis)
      EVT_STATS->st_maxevtlis = static_cast<uint32_t>(p_evtcod);
  }
}

void evt_gen(int32_t sbs, int32_t evtcod, const void* msgptr, int32_t msglen) {
  Generate(EVT_EQ, sbs, evtcod, msgptr, msglen, false);
}

void evt_gen_knl(int32_t sbs, int32_t evtcod, const void* msgptr, int32_t msglen) {
  Generate(EVT_KQ, sbs, evtcod, msgptr, msglen, false);
}

void evt_gen_then_free_block(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen) {
  Generate(EVT_EQ, sbs, evtcod, msgptr, msglen, true);
}

void evt_post_prepare(void) { MakeWakeFd(); }

void evt_post(int32_t sbs, int32_t evtcod, const void* msgptr, int32_t msglen) {
  MakeWakeFd();
  AddPosted(sbs, evtcod, msgptr, msglen);
  evt_wake_loop();
}

void evt_wake_loop(void) {
  MakeWakeFd();
  const uint64_t one = 1;
  if (write(g_wake_fd.load(), &one, sizeof one) < 0) {
    // A counter that cannot take more is readable already: the wake is not lost.
  }
}

int evt_post_pending(void) { return g_any_posted.load(std::memory_order_acquire) ? 1 : 0; }

int evt_post_wake_fd(void) { return g_wake_fd.load(); }

void evt_post_wake_clear(void) {
  int fd = g_wake_fd.load();
  uint64_t count;
  if (fd >= 0 && read(fd, &count, sizeof count) < 0) {
    // Nothing was waiting (EAGAIN): the descriptor is not readable.
  }
}

qbx_status_t evt_dispatch(void) {
  // What other threads post while the queues are run (a journal write's
  // completion) is run in the same dispatch: a few rounds at most, so that
  // a thread that posts without end does not keep the loop from its timers
  // and descriptors.
  constexpr int kRounds = 4;
  for (int round = 0; round < kRounds && !g_evt_dispatch_stopped; ++round) {
    TakePosted();
    DrainRouterQueue();
    while (DispatchOne(EVT_KQ)) DrainRouterQueue();
    if (!g_any_posted.load(std::memory_order_acquire)) break;
  }
  if (g_evt_dispatch_stopped) {
    g_evt_dispatch_stopped = 0;
    return QBX_STS_NFW;
  }
  return QBX_STS_OK;
}

void evt_io_dispatch(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen) {
  evt_cb_dsc_t* pair = (sbs >= 0 && sbs < ENV_NUM_SUBSYSTEMS && evtcod >= 0 && evtcod < EVT_K_MAX_EVENTS)
                           ? Pair(sbs, evtcod)
                           : nullptr;
  // Without a listener the completion is dropped, as a queued event would be.
  if (!pair || pair->nr_callbacks == 0) return;
  if (pair->nr_callbacks > 1) knl_die("More than one callback from I/O completion", __FILE__, __LINE__);
  pair->cb_rtn[0](sbs, evtcod, msgptr, msglen);
  if (EVT_STATS) ++EVT_STATS->st_subs;
}

void evt_stop_dispatch(void) { g_evt_dispatch_stopped = 1; }

const evt_stats_t* evt_get_stats(void) { return EVT_STATS; }

uint32_t evt_queue_depth(int queue) {
  evt_qhdr* q = queue == 0 ? EVT_EQ : EVT_KQ;
  return q ? q->h_count : 0;
}

}  // extern "C"
