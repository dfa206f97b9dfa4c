// Threads and locks.
#include "router/lib/kernel/knl_thr.h"
#include "router/lib/kernel/knl_net.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"

namespace {

struct RecursiveLock {
  std::mutex m;
  std::condition_variable cv;
  unsigned long owner = 0;
  int depth = 0;
};

struct Event {
  std::mutex m;
  std::condition_variable cv;
  bool set = false;
};

std::atomic<int> lock_counter{-1};
knl_thr_reg_t* reg_tab = nullptr;
unsigned reg_tab_first_unused = 0;
bool thr_dbg = false, err_dbg = false, poll_dbg = false;

// A line of this layer's debug trace (QBX_THR_DBG) to the trace file.
#define THR_DBG(...)                        \
  do {                                      \
    if (thr_dbg) knl_dbg_printf(__VA_ARGS__); \
  } while (0)

unsigned long Id(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

// The system clock's seconds, as the waiting traces show them.
unsigned long ClockSeconds() { return static_cast<unsigned long>(std::time(nullptr)); }

RecursiveLock* Impl(knl_thr_lock_t* l) {
  if (!l->impl) l->impl = new RecursiveLock;
  return static_cast<RecursiveLock*>(l->impl);
}

// Finds the caller's entry or takes a free one; `found` tells which.
knl_thr_reg_t* FindOrTake(unsigned long id, bool* found) {
  knl_assert(reg_tab != nullptr, "reg_tab", __FILE__, __LINE__);
  knl_thr_reg_t* free_entry = nullptr;
  for (unsigned i = 0; i < reg_tab_first_unused; ++i) {
    if (reg_tab[i].state != 0 && reg_tab[i].thrid == id) {
      *found = true;
      return &reg_tab[i];
    }
    if (reg_tab[i].state == 0 && !free_entry) free_entry = &reg_tab[i];
  }
  *found = false;
  if (free_entry) return free_entry;
  if (reg_tab_first_unused >= KNL_THR_MAX_THREADS)
    knl_die("Maximum threads (KNL_THR_MAX_THREADS) exceeded", __FILE__, __LINE__);
  return &reg_tab[reg_tab_first_unused++];
}

// What a new thread is started with; freed by its creator once the thread
// has named itself in its record.
struct ThreadStart {
  void* (*fn)(void*);
  void* arg;
  knl_thr_thread_t* rec;
  std::atomic<bool> ready{false};
};

void* StartThread(void* p) {
  auto* s = static_cast<ThreadStart*>(p);
  s->rec->thr_id = knl_thr_my_thrid();
  void* (*fn)(void*) = s->fn;
  void* arg = s->arg;
  s->ready.store(true, std::memory_order_release);
  return fn(arg);
}

void FreeEntry(knl_thr_reg_t* e) {
  std::memset(e, 0, sizeof *e);
  if (reg_tab_first_unused > 0 && e == &reg_tab[reg_tab_first_unused - 1]) --reg_tab_first_unused;
}

}  // namespace

extern "C" {

knl_thr_lock_t glo_qbx_lock = {nullptr};
int g_knl_thr_init_flag = 0;

void knl_thr_first_call(void) {
  if (g_knl_thr_init_flag) return;
  if (lock_counter.fetch_add(1) + 1 > 0) {
    while (!__atomic_load_n(&g_knl_thr_init_flag, __ATOMIC_ACQUIRE))
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return;
  }
  if (!reg_tab) reg_tab = static_cast<knl_thr_reg_t*>(std::calloc(KNL_THR_MAX_THREADS, sizeof(knl_thr_reg_t)));
  thr_dbg = std::getenv("QBX_THR_DBG") != nullptr;
  err_dbg = std::getenv("QBX_ERR_DBG") != nullptr;
  poll_dbg = std::getenv("QBX_POLL_DBG") != nullptr;
  if (thr_dbg || err_dbg) knl_open_trace();
  THR_DBG("knl_thr_first_call by thread %lu\n", knl_thr_my_thrid());
  knl_thr_create_lock(&glo_qbx_lock);
  THR_DBG("glo_qbx_lock %lu\n", Id(&glo_qbx_lock));
  // A child forked while another thread looks at the lock would find its
  // guard taken for ever: no fork happens in the middle of such a look.
  pthread_atfork([] { Impl(&glo_qbx_lock)->m.lock(); }, [] { Impl(&glo_qbx_lock)->m.unlock(); },
                 [] { Impl(&glo_qbx_lock)->m.unlock(); });
  __atomic_store_n(&g_knl_thr_init_flag, 1, __ATOMIC_RELEASE);
}

qbx_status_t knl_thr_last_call(void) { return QBX_STS_OK; }

int knl_thr_qbx_lock(void) {
  if (!__atomic_load_n(&g_knl_thr_init_flag, __ATOMIC_ACQUIRE)) knl_thr_first_call();
  return knl_thr_lock(&glo_qbx_lock);
}

int knl_thr_qbx_unlock(void) { return knl_thr_unlock(&glo_qbx_lock); }

int knl_thr_create_lock(knl_thr_lock_t* lock) {
  THR_DBG("knl_thr_create_lock\n");
  if (!lock->impl) lock->impl = new (std::nothrow) RecursiveLock;
  if (!lock->impl) {
    knl_thr_err_sys("knl_thr_create_lock", -1, __FILE__, __LINE__);
    knl_die("Create thread lock failed", __FILE__, __LINE__);
  }
  return 0;
}

int knl_thr_lock(knl_thr_lock_t* lock) {
  unsigned long me = knl_thr_my_thrid();
  THR_DBG("knl_thr_lock %lu by thread %lu\n", Id(lock), me);
  if (!lock) {
    knl_thr_err_sys("knl_thr_lock", -1, __FILE__, __LINE__);
    return -1;
  }
  RecursiveLock* l = Impl(lock);
  try {
    std::unique_lock<std::mutex> g(l->m);
    if (l->depth > 0 && l->owner == me) {
      ++l->depth;
    } else {
      l->cv.wait(g, [&] { return l->depth == 0; });
      l->owner = me;
      l->depth = 1;
    }
  } catch (const std::system_error& e) {
    knl_thr_err_sys("knl_thr_lock", e.code().value(), __FILE__, __LINE__);
    return -1;
  }
  THR_DBG("GOT the lock %lu by thread %lu\n", Id(lock), me);
  return 0;
}

int knl_thr_unlock(knl_thr_lock_t* lock) {
  RecursiveLock* l = Impl(lock);
  THR_DBG("knl_thr_unlock %lu by thread %lu\n", Id(lock), knl_thr_my_thrid());
  std::unique_lock<std::mutex> g(l->m);
  if (l->depth == 0 || l->owner != knl_thr_my_thrid()) return -1;
  if (--l->depth == 0) {
    l->owner = 0;
    g.unlock();
    l->cv.notify_one();
  }
  return 0;
}

int knl_thr_lock_held(knl_thr_lock_t* lock) {
  RecursiveLock* l = Impl(lock);
  std::lock_guard<std::mutex> g(l->m);
  return l->depth > 0 && l->owner == knl_thr_my_thrid();
}

int knl_thr_unlock_all(knl_thr_lock_t* lock) {
  RecursiveLock* l = Impl(lock);
  THR_DBG("knl_thr_unlock %lu by thread %lu\n", Id(lock), knl_thr_my_thrid());
  std::unique_lock<std::mutex> g(l->m);
  if (l->depth == 0 || l->owner != knl_thr_my_thrid()) return 0;
  const int depth = l->depth;
  l->depth = 0;
  l->owner = 0;
  g.unlock();
  l->cv.notify_one();
  return depth;
}

int knl_thr_relock(knl_thr_lock_t* lock, int depth) {
  if (depth <= 0) return 0;
  if (knl_thr_lock(lock) != 0) return -1;
  RecursiveLock* l = Impl(lock);
  std::lock_guard<std::mutex> g(l->m);
  l->depth += depth - 1;
  return 0;
}

knl_thr_thread_t* knl_thr_create_thread(void* (*start)(void*), void* param) {
  THR_DBG("knl_thr_create_thread\n");
  auto* t = static_cast<knl_thr_thread_t*>(std::calloc(1, sizeof(knl_thr_thread_t)));
  auto* s = t ? new (std::nothrow) ThreadStart{start, param, t} : nullptr;
  pthread_t th;
  if (!s || pthread_create(&th, nullptr, StartThread, s) != 0) {
    delete s;
    std::free(t);
    THR_DBG("Failed to create new thread,res=%d \n", -1);
    return nullptr;
  }
  t->thr_h = static_cast<uintptr_t>(th);
  // The record names the thread once it runs.
  while (!s->ready.load(std::memory_order_acquire)) std::this_thread::yield();
  delete s;
  THR_DBG("New thread %lu \n", t->thr_id);
  return t;
}

int knl_thr_join(knl_thr_thread_t* thread) {
  if (!thread) return -1;
  const int rc = pthread_join(static_cast<pthread_t>(thread->thr_h), nullptr);
  if (rc != 0) knl_thr_err_sys("knl_thr_join", rc, __FILE__, __LINE__);
  return rc == 0 ? 0 : -1;
}

int knl_thr_detach(knl_thr_thread_t* thread) {
  if (!thread) return -1;
  const int rc = pthread_detach(static_cast<pthread_t>(thread->thr_h));
  if (rc != 0) knl_thr_err_sys("knl_thr_detach", rc, __FILE__, __LINE__);
  return rc == 0 ? 0 : -1;
}

void knl_thr_terminate(knl_thr_thread_t* thread) {
  if (!thread) return;
  THR_DBG("knl_thr_terminate %lu\n", thread->thr_id);
  int rc = pthread_cancel(static_cast<pthread_t>(thread->thr_h));
  if (rc != 0) knl_thr_err_sys("knl_thr_terminate", rc, __FILE__, __LINE__);
}

unsigned long knl_thr_my_thrid(void) {
  // Asked at every lock and unlock, and in each round of a busy poll: the
  // system is asked once per thread. The child of a fork is a thread of
  // its own and asks again.
  static thread_local unsigned long t_thrid = 0;
  static const int kForgetInChild = pthread_atfork(nullptr, nullptr, [] { t_thrid = 0; });
  (void)kForgetInChild;
  if (t_thrid == 0) t_thrid = static_cast<unsigned long>(syscall(SYS_gettid));
  return t_thrid;
}

void knl_thr_current_id(knl_thr_thread_t* thread) { thread->thr_id = knl_thr_my_thrid(); }
unsigned long knl_thr_thrid(const knl_thr_thread_t* thread) { return thread->thr_id; }
uintptr_t knl_thr_hanid(const knl_thr_thread_t* thread) { return thread->thr_h; }

int knl_thr_equal(const knl_thr_thread_t* a, const knl_thr_thread_t* b) {
  return (a ? a->thr_id : 0) == (b ? b->thr_id : 0);
}

void knl_thr_yield(void) { std::this_thread::yield(); }

int knl_thr_create_event(knl_thr_event_t* event) {
  THR_DBG("knl_thr_create_event\n");
  event->impl = new (std::nothrow) Event;
  return event->impl ? 0 : -1;
}

void knl_thr_destroy_event(knl_thr_event_t* event) {
  delete static_cast<Event*>(event->impl);
  event->impl = nullptr;
}

int knl_thr_signal_event(knl_thr_reg_t* entry) {
  THR_DBG("knl_thr_signal_event %lu by thread %lu\n", Id(entry->event.impl), knl_thr_my_thrid());
  auto* e = static_cast<Event*>(entry->event.impl);
  if (!e) return -1;
  {
    std::lock_guard<std::mutex> g(e->m);
    e->set = true;
  }
  e->cv.notify_all();
  return 0;
}

int knl_thr_wait_for_event(knl_thr_reg_t* entry, uint32_t msecs) {
  auto* e = static_cast<Event*>(entry->event.impl);
  if (!e) return -1;
  const unsigned long me = knl_thr_my_thrid();
  THR_DBG("knl_thr_wait_for_event %lu / flag %d / time %lu / timeout_ms %lu / by thread %lu \n", Id(e),
          knl_thr_reg_get_event_flag(entry), ClockSeconds(), static_cast<unsigned long>(msecs), me);
  // The lock goes however often the caller took it: a wait inside a nested
  // call must not keep it from the thread that is to wake this one.
  const int depth = entry->lock_p ? knl_thr_unlock_all(entry->lock_p) : 0;
  if (entry->lock_p && depth == 0) knl_die("Thread unlock failed", __FILE__, __LINE__);
  bool woken;
  {
    std::unique_lock<std::mutex> g(e->m);
    woken = e->cv.wait_for(g, std::chrono::milliseconds(msecs), [&] { return e->set; });
    if (woken) e->set = false;
  }
  if (entry->lock_p && knl_thr_relock(entry->lock_p, depth) != 0) knl_die("Thread lock failed", __FILE__, __LINE__);
  if (woken)
    THR_DBG("   GOT the event %lu - time %lu - timeout_ms %lu - by thread %lu \n", Id(e), ClockSeconds(),
            static_cast<unsigned long>(msecs), me);
  else
    THR_DBG("   TIMEOUT event %lu - time %lu - timeout_ms %lu - by thread %lu \n", Id(e), ClockSeconds(),
            static_cast<unsigned long>(msecs), me);
  return woken ? 0 : 1;
}

qbx_status_t knl_thr_io_wait(int32_t tmo) {
  if (!reg_tab) knl_thr_first_call();
  THR_DBG("\nknl_thr_io_wait tmo %lu\n", static_cast<unsigned long>(tmo));
  unsigned long me = knl_thr_my_thrid();
  bool found = false;
  knl_thr_reg_t* e = FindOrTake(me, &found);
  if (found) {
    knl_thr_err_sys("knl_thr_io_wait", 0, __FILE__, __LINE__);
    knl_die("Data Inconsistency in thread registry", __FILE__, __LINE__);
  }
  std::memset(e, 0, sizeof *e);
  e->state = 1;
  e->tmo = tmo;
  e->thrid = me;
  THR_DBG("knl_thr_io_wait thread %lu  before call to knl_thr_create_event(), ix=%d\n", me,
          static_cast<int>(e - reg_tab));
  if (knl_thr_create_event(&e->event) != 0) {
    knl_thr_err_sys("knl_thr_create_event", -1, __FILE__, __LINE__);
    FreeEntry(e);
    return QBX_STS_TIMOUT;
  }
  THR_DBG("knl_thr_io_wait thread %lu, after call to knl_thr_create_event(), return QBX_FALSE\n", me);
  e->lock_p = &glo_qbx_lock;
  int r = knl_thr_wait_for_event(e, tmo < 0 ? 0 : static_cast<uint32_t>(tmo));
  knl_thr_destroy_event(&e->event);
  FreeEntry(e);
  return r == 0 ? QBX_STS_OK : QBX_STS_TIMOUT;
}

void knl_thr_bro_event(void) {
  if (!reg_tab) return;
  unsigned long me = knl_thr_my_thrid();
  THR_DBG("knl_thr_bro_event by thread %lu\n", me);
  for (unsigned i = 0; i < reg_tab_first_unused; ++i) {
    knl_thr_reg_t* e = &reg_tab[i];
    if (e->state != 0 && e->thrid != me && knl_thr_signal_event(e) != 0)
      knl_thr_err_sys("knl_thr_bro_event", -1, __FILE__, __LINE__);
  }
}

void knl_thr_unregister(void) {
  if (!reg_tab) return;
  unsigned long me = knl_thr_my_thrid();
  THR_DBG("knl_thr_unregister by thread %lu\n", me);
  for (unsigned i = 0; i < reg_tab_first_unused; ++i) {
    if (reg_tab[i].state != 0 && reg_tab[i].thrid == me) {
      knl_thr_destroy_event(&reg_tab[i].event);
      FreeEntry(&reg_tab[i]);
      return;
    }
  }
}

void knl_thr_err_sys(const char* msg, int code, const char* file, unsigned line) {
  char text[512];
  std::snprintf(text, sizeof text, "Thread %p %d %s %s %s %u", reinterpret_cast<void*>(knl_thr_my_thrid()), code,
                msg, std::strerror(errno), file, line);
  if (err_global_trace_id) err_write_operator_log(KNL_STS_SYSTEM, 1, reinterpret_cast<intptr_t>(text), -1);
  if (err_dbg || thr_dbg) knl_dbg_printf("%s\n", text);
}

int knl_thr_reg_get_event_flag(const knl_thr_reg_t* entry) { return entry->state == 2; }

unsigned knl_thr_registered(void) {
  unsigned n = 0;
  for (unsigned i = 0; reg_tab && i < reg_tab_first_unused; ++i)
    if (reg_tab[i].state != 0) ++n;
  return n;
}

char* knl_asctime_r(const struct tm* tm, char* buf) { return asctime_r(tm, buf); }
char* knl_ctime_r(const time_t* t, char* buf) { return ctime_r(t, buf); }
struct tm* knl_localtime_r(const time_t* t, struct tm* result) { return localtime_r(t, result); }
struct tm* knl_gmtime_r(const time_t* t, struct tm* result) { return gmtime_r(t, result); }

char* knl_strtok_r(char* str, const char* delim, char** save) {
  char* token = std::strtok(*save ? nullptr : str, delim);
  *save = token;
  return token;
}

}  // extern "C"
