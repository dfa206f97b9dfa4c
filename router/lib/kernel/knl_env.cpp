// I/O polling and handle registration.
#include "router/lib/kernel/knl_env.h"

#include <poll.h>
#include <sched.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "router/lib/command/cif.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_busy_poll.h"
#include "router/lib/kernel/knl_thr.h"
#include "router/lib/kernel/rdm.h"

namespace {

const char* const kOperName[6] = {"READ   ", "WRITE  ", "EXC|OOB", "ACCEPT ", "CONNECT", "CLOSE  "};

struct FdSet {
  int fd_count = 0;
  int fd_array[KNL_IO_MAX_SOCKETS];
};

FdSet readfds_save, writefds_save, excptfds_save;
FdSet readfds, writefds, excptfds;
FdSet* const saved_sets[3] = {&readfds_save, &writefds_save, &excptfds_save};
FdSet* const fds[3] = {&readfds, &writefds, &excptfds};

knl_handle_t* io_han_table[KNL_IO_MAX_HANDLES];
int max_io_han_entry = 0;

struct WaitEvents {
  int evt_count = 0;
  knl_handle_t* evt_io_han[KNL_IO_MAX_WAIT_EVENTS];
} wait_events;

int g_epoll_fd = -1;
// The posted-event descriptor in the epoll set (-1: not yet), and whether
// the last wait found it readable.
int g_epoll_wake_fd = -1;
char g_wake_tag;
bool g_woken = false;
bool env_dbg = false;
bool g_event_mode = false;
int g_poll_tmo = 1000;
void (*g_before_poll)(void) = nullptr;

// This thread's busy polls.
thread_local knl_busy::BusyPoll t_busy;

// In an application the global interface lock goes only around the wait
// itself (the system call), however often the waiting thread took it, so
// that the application's other threads can call the router meanwhile;
// everything a poll reads or changes of the router's state (the saved
// sets, the handles, the output buffers, the queues) stays under the lock.
// The router's own processes are single-threaded and keep it.
class LockLetGo {
 public:
  explicit LockLetGo(bool yield = false) {
    if (cif_state != 0 || !__atomic_load_n(&g_knl_thr_init_flag, __ATOMIC_ACQUIRE)) return;
    depth_ = knl_thr_unlock_all(&glo_qbx_lock);
    if (depth_ > 0 && yield) knl_thr_yield();
  }
  ~LockLetGo() {
    if (knl_thr_relock(&glo_qbx_lock, depth_) != 0) knl_die("Thread lock failed", __FILE__, __LINE__);
  }
  // Other threads may have run the router meanwhile.
  bool let_go() const { return depth_ > 0; }
  LockLetGo(const LockLetGo&) = delete;
  LockLetGo& operator=(const LockLetGo&) = delete;

 private:
  int depth_ = 0;
};

// The wait of a poll: without blocking until the busy poll is over, then
// as asked. Events posted meanwhile end it.
int SelectWithBusyPoll(int i_msecs) {
  if (evt_post_pending()) i_msecs = 0;
  if (i_msecs == 0) return knl_select(0);
  const auto until = t_busy.Start();
  int n = 0;
  bool found = false;
  while (!found && knl_busy::BusyPoll::Clock::now() < until) {
    n = knl_select(0);
    found = n != 0 || g_woken || evt_post_pending();
    // Another thread that can run on this processor goes first; once one
    // has, this wait sleeps.
    if (!found) {
      LockLetGo let_go;
      if (knl_busy::YieldGaveProcessorAway()) break;
    }
  }
  if (!found) n = knl_select(i_msecs);
  t_busy.End();
  return n;
}

const char* OperName(int oper) { return oper >= 0 && oper < 6 ? kOperName[oper] : "ALL    "; }

bool InSet(const FdSet& s, int fd) {
  for (int i = 0; i < s.fd_count; ++i)
    if (s.fd_array[i] == fd) return true;
  return false;
}

void AddToSet(FdSet& s, int fd) {
  if (InSet(s, fd) || s.fd_count >= KNL_IO_MAX_SOCKETS) return;
  s.fd_array[s.fd_count++] = fd;
}

void RemoveFromSet(FdSet& s, int fd) {
  for (int i = 0; i < s.fd_count; ++i) {
    if (s.fd_array[i] == fd) {
      std::memmove(&s.fd_array[i], &s.fd_array[i + 1], sizeof(int) * static_cast<size_t>(s.fd_count - i - 1));
      --s.fd_count;
      return;
    }
  }
}

void Disarm(io_element* e) {
  e->comp_handle = nullptr;
  e->sbs = KNL_IO_NOT_ARMED_SBS;
  e->evtcod = 0;
}

io_element* Element(knl_handle_t* h, int oper) {
  v_socket* v = h->vsocket;
  if (!v || oper < 0 || oper >= v->ioe_count) return nullptr;
  return v->ioe[oper];
}

// The armed value as the message of the kernel event.
void QueueReady(io_element* e) { evt_gen_knl(e->sbs, static_cast<int32_t>(e->evtcod), &e->comp_handle, sizeof(void*)); }

uint32_t EpollEvents(uint32_t mask) {
  uint32_t ev = 0;
  if (mask & ((1u << KNL_IO_READ) | (1u << KNL_IO_ACCEPT))) ev |= EPOLLIN;
  if (mask & ((1u << KNL_IO_WRITE) | (1u << KNL_IO_CONNECT))) ev |= EPOLLOUT;
  if (mask & (1u << KNL_IO_EXC)) ev |= EPOLLPRI;
  if (mask & (1u << KNL_IO_CLOSE)) ev |= EPOLLRDHUP;
  return ev;
}

void EnsureEpoll() {
  if (g_epoll_fd < 0) {
    g_epoll_fd = epoll_create1(EPOLL_CLOEXEC);
    if (g_epoll_fd < 0) knl_die("epoll_create1 failed", __FILE__, __LINE__);
  }
  int wake = evt_post_wake_fd();
  if (wake >= 0 && g_epoll_wake_fd != wake) {
    struct epoll_event ev = {};
    ev.events = EPOLLIN;
    ev.data.ptr = &g_wake_tag;
    if (epoll_ctl(g_epoll_fd, EPOLL_CTL_ADD, wake, &ev) != 0 && errno != EEXIST)
      knl_die("epoll_ctl of the posted-event descriptor failed", __FILE__, __LINE__);
    g_epoll_wake_fd = wake;
  }
}

// Selects the handle's mask on its socket: registers, changes or removes
// its epoll entry.
bool SelectMask(knl_handle_t* h) {
  EnsureEpoll();
  struct epoll_event ev = {};
  ev.events = EpollEvents(h->net_event_mask);
  ev.data.ptr = h;
  if (h->net_event_mask == 0) {
    epoll_ctl(g_epoll_fd, EPOLL_CTL_DEL, h->sd, nullptr);
    return true;
  }
  if (epoll_ctl(g_epoll_fd, EPOLL_CTL_MOD, h->sd, &ev) == 0) return true;
  return errno == ENOENT && epoll_ctl(g_epoll_fd, EPOLL_CTL_ADD, h->sd, &ev) == 0;
}

void TakeOutOfWaitSet(knl_handle_t* h) {
  int i = h->event_index;
  if (i >= 0 && i < wait_events.evt_count && wait_events.evt_io_han[i] == h) {
    for (int j = i; j + 1 < wait_events.evt_count; ++j) {
      wait_events.evt_io_han[j] = wait_events.evt_io_han[j + 1];
      wait_events.evt_io_han[j]->event_index = j;
    }
    --wait_events.evt_count;
  }
  h->net_event_mask = 0;
  h->event_index = -1;
}

template <typename Fn>
void ForEachHandle(Fn fn) {
  if (io_han_queue.flink == 0) return;
  knl_queue_t* q = knl_queue_next(&io_han_queue);
  while (q != &io_han_queue) {
    if (q->flink == 0) knl_die("io_han_queue has been bashed", __FILE__, __LINE__);
    knl_queue_t* next = knl_queue_next(q);
    fn(reinterpret_cast<knl_handle_t*>(q));
    q = next;
  }
}

// The handle is still one of the process's (a wait's result may name one
// that another thread closed and released meanwhile).
bool KnownHandle(const knl_handle_t* h) {
  bool known = false;
  ForEachHandle([&](knl_handle_t* each) { known = known || each == h; });
  return known;
}

}  // namespace

extern "C" {

knl_select_t knl_select = knl_soc_select;
knl_find_ready_fds_t knl_find_ready_fds = knl_find_ready_fds_ss;
knl_io_register_handle_t knl_io_register_handle = knl_io_register_handle_ss;
knl_io_unregister_handle_t knl_io_unregister_handle = knl_io_unregister_handle_ss;

void knl_io_init(void) {
  env_dbg = std::getenv("ENV_DBG") != nullptr;
  if (env_dbg) knl_open_trace();  // the kernel layers' debug trace file
  for (FdSet* s : saved_sets) s->fd_count = 0;
  std::memset(io_han_table, 0, sizeof io_han_table);
  max_io_han_entry = 0;
}

void knl_io_use_event_mode(int event_mode) {
  g_event_mode = event_mode != 0;
  knl_select = g_event_mode ? knl_event_select : knl_soc_select;
  knl_find_ready_fds = g_event_mode ? knl_find_ready_fds_ow : knl_find_ready_fds_ss;
  knl_io_register_handle = g_event_mode ? knl_io_register_handle_ow : knl_io_register_handle_ss;
  knl_io_unregister_handle = g_event_mode ? knl_io_unregister_handle_ow : knl_io_unregister_handle_ss;
}

int knl_io_event_mode(void) { return g_event_mode ? 1 : 0; }

void knl_io_set_before_poll(void (*routine)(void)) { g_before_poll = routine; }

uint32_t knl_number_setting(const char* name, uint32_t fallback, uint32_t most, int zero_allowed) {
  const char* v = std::getenv(name);
  if (!v || !*v || !std::isdigit(static_cast<unsigned char>(*v))) return fallback;
  char* end = nullptr;
  errno = 0;
  const unsigned long long n = std::strtoull(v, &end, 10);
  if (*end != '\0' || errno != 0 || (n == 0 && !zero_allowed)) return fallback;
  return n < most ? static_cast<uint32_t>(n) : most;
}

uint32_t knl_busy_poll_usecs(void) {
  static const uint32_t usecs = knl_number_setting("QBX_BUSY_POLL_USECS", 1000, 100000, 1);
  return usecs;
}

int knl_io_poll(int i_msecs) {
  if (g_before_poll) g_before_poll();
  // Events the before-poll step raised on this thread (the can-send event
  // of an IPC write) are run by the loop's next dispatch: the wait must
  // not hold them back for its time-out.
  if (evt_queue_depth(0) != 0 || evt_queue_depth(1) != 0) i_msecs = 0;
  g_woken = false;
  int n = SelectWithBusyPoll(i_msecs);
  // Events posted by other threads join the queues at the next dispatch.
  int posted = 0;
  if (g_woken) {
    evt_post_wake_clear();
    posted = 1;
  }
  if (n > 0) return knl_find_ready_fds() + posted;
  return posted > 0 ? posted : n;
}

int knl_soc_select(int i_msecs) {
  std::vector<struct pollfd> pfds;
  auto slot = [&](int fd) -> struct pollfd& {
    for (auto& p : pfds)
      if (p.fd == fd) return p;
    pfds.push_back({fd, 0, 0});
    return pfds.back();
  };
  for (int i = 0; i < readfds_save.fd_count; ++i) slot(readfds_save.fd_array[i]).events |= POLLIN;
  for (int i = 0; i < writefds_save.fd_count; ++i) slot(writefds_save.fd_array[i]).events |= POLLOUT;
  for (int i = 0; i < excptfds_save.fd_count; ++i) slot(excptfds_save.fd_array[i]).events |= POLLPRI;
  const int wake = evt_post_wake_fd();
  if (wake >= 0) slot(wake).events |= POLLIN;
  int rc, wait_errno;
  {
    LockLetGo let_go(i_msecs != 0);
    rc = poll(pfds.data(), pfds.size(), i_msecs < 0 ? -1 : i_msecs);
    wait_errno = errno;
  }
  // The working sets hold what this wait found, and only that: another
  // thread's poll may have filled them while this one waited.
  for (FdSet* s : fds) s->fd_count = 0;
  if (rc < 0) {
    errno = wait_errno;
    if (errno == EINTR) return 0;
    if (env_dbg) knl_dbg_printf("ENV:select error %d ", errno);
    char text[64];
    std::snprintf(text, sizeof text, "ENV:select error %d", errno);
    knl_die(text, __FILE__, __LINE__);
  }
  int ready = 0;
  for (const auto& p : pfds) {
    if (!p.revents) continue;
    if (p.fd == wake) {
      g_woken = true;
      continue;
    }
    bool failed = (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    bool any = false;
    if ((p.events & POLLIN) && ((p.revents & POLLIN) || failed)) AddToSet(readfds, p.fd), any = true;
    if ((p.events & POLLOUT) && ((p.revents & POLLOUT) || failed)) AddToSet(writefds, p.fd), any = true;
    if ((p.events & POLLPRI) && (p.revents & POLLPRI)) AddToSet(excptfds, p.fd), any = true;
    if (any) ++ready;
  }
  return ready;
}

int knl_event_select(int i_msecs) {
  if (wait_events.evt_count == 0 && evt_post_wake_fd() < 0) return 0;
  EnsureEpoll();
  struct epoll_event evs[KNL_IO_MAX_WAIT_EVENTS];
  int rc, wait_errno;
  bool others_ran;
  {
    LockLetGo let_go(i_msecs != 0);
    rc = epoll_wait(g_epoll_fd, evs, KNL_IO_MAX_WAIT_EVENTS, i_msecs < 0 ? -1 : i_msecs);
    wait_errno = errno;
    others_ran = let_go.let_go();
  }
  if (rc < 0) {
    errno = wait_errno;
    if (errno == EINTR) return 0;
    char text[64];
    std::snprintf(text, sizeof text, "WSAWaitForMultipleObjects error %d", errno);
    knl_die(text, __FILE__, __LINE__);
  }
  int taken = 0;
  for (int i = 0; i < rc; ++i) {
    if (evs[i].data.ptr == &g_wake_tag) {
      g_woken = true;
      continue;
    }
    auto* h = static_cast<knl_handle_t*>(evs[i].data.ptr);
    // Another thread may have closed and released the handle while this
    // one waited.
    if ((others_ran && !KnownHandle(h)) || h->event_index < 0) continue;
    uint32_t e = evs[i].events, m = h->net_event_mask, bits = 0;
    bool hup = (e & (EPOLLHUP | EPOLLRDHUP | EPOLLERR)) != 0;
    if (e & (EPOLLIN)) bits |= (1u << KNL_IO_READ) | (1u << KNL_IO_ACCEPT);
    if (e & EPOLLOUT) bits |= (1u << KNL_IO_WRITE) | (1u << KNL_IO_CONNECT);
    if (e & EPOLLPRI) bits |= 1u << KNL_IO_EXC;
    if (hup) bits |= (1u << KNL_IO_CLOSE) | (1u << KNL_IO_READ);
    h->net_events.lNetworkEvents |= bits & m;
    if (bits & m) ++taken;
  }
  return taken;
}

int knl_find_ready_fds_ss(void) {
  int handles = 0;
  ForEachHandle([&](knl_handle_t* h) {
    if (h->sd == -1 || !h->vsocket) return;
    bool queued = false;
    v_socket* v = h->vsocket;
    for (int i = 0; i < v->ioe_count; ++i) {
      io_element* e = v->ioe[i];
      bool armed = e->comp_handle != nullptr;
      bool in_set = i < 3 && InSet(*fds[i], h->sd);
      bool ready = armed && (in_set || e->iosb.status != 0);
      e->io_pending = armed && !ready ? 1 : 0;
      if (!ready) continue;
      ERR_TRACE(env_sbs_env, "ENV: %d find_ready_fds %s SBS %d EVT %d", h->sd, kOperName[i], e->sbs, e->evtcod);
      QueueReady(e);
      queued = true;
    }
    if (queued) ++handles;
  });
  return handles;
}

int knl_find_ready_fds_ow(void) {
  int handles = 0;
  ForEachHandle([&](knl_handle_t* h) {
    if (h->sd == -1 || !h->vsocket) return;
    bool queued = false;
    v_socket* v = h->vsocket;
    for (int i = 0; i < v->ioe_count; ++i) {
      io_element* e = v->ioe[i];
      bool armed = e->comp_handle != nullptr;
      bool ready;
      if (h->event) ready = armed && (h->net_events.lNetworkEvents & (1u << i)) != 0;
      else ready = armed && e->iosb.status != 0;
      e->io_pending = armed && !ready ? 1 : 0;
      if (!ready) continue;
      if (h->event)
        ERR_TRACE(env_sbs_env, "ENV: %d find_ready_fds_ow %s err %d SBS %d EVT %d", h->sd, kOperName[i],
                  h->net_events.iErrorCode[i], e->sbs, e->evtcod);
      else
        ERR_TRACE(env_sbs_env, "ENV: %d find_ready_fds_ow %s SBS %d EVT %d", h->sd, kOperName[i], e->sbs, e->evtcod);
      QueueReady(e);
      queued = true;
      if (h->event) {
        h->net_events.lNetworkEvents &= ~(1u << i);
        if (i == KNL_IO_CLOSE) {
          TakeOutOfWaitSet(h);
          SelectMask(h);
        }
      }
    }
    if (queued) ++handles;
  });
  return handles;
}

void knl_io_register_handle_ss(knl_handle_t* io_han, void* pntr, int32_t sbs, uint32_t evtcod, int oper) {
  if (env_dbg)
    knl_dbg_printf("%d knl_io_register_handle %s sbs %d evtcod %d", io_han->sd, OperName(oper), sbs,
                   static_cast<int>(evtcod));
  ERR_TRACE(env_sbs_env, "ENV: %d knl_io_register_handle %s sbs %d evtcod %d", io_han->sd, OperName(oper), sbs,
            evtcod);
  if (oper == KNL_IO_ACCEPT) oper = KNL_IO_READ;
  else if (oper == KNL_IO_CONNECT) oper = KNL_IO_WRITE;
  if (oper == KNL_IO_CLOSE) return;
  io_element* e = Element(io_han, oper);
  if (!e) return;
  if (e->comp_handle) {
    ERR_TRACE(env_sbs_env, "ENV: knl_io_register_handle duplicate call");
    return;
  }
  e->comp_handle = pntr;
  e->sbs = sbs;
  e->evtcod = evtcod;
  if (oper <= KNL_IO_EXC && io_han->sd != 0 && io_han->sd != -1) AddToSet(*saved_sets[oper], io_han->sd);
  if (env_dbg) trace_desc("REGISTERED");
}

void knl_io_register_handle_ow(knl_handle_t* io_han, void* pntr, int32_t sbs, uint32_t evtcod, int oper) {
  if (env_dbg)
    knl_dbg_printf("%d knl_io_register_handle_ow %s sbs %d evtcod %d\r\n", io_han->sd, OperName(oper), sbs,
                   static_cast<int>(evtcod));
  ERR_TRACE(env_sbs_env, "ENV: %d knl_io_register_handle_ow %s sbs %d evtcod %d", io_han->sd, OperName(oper), sbs,
            evtcod);
  knl_assert(io_han->vsocket != nullptr, "io_han->vsocket", __FILE__, __LINE__);
  io_element* e = Element(io_han, oper);
  if (!e) return;
  if (e->comp_handle) {
    ERR_TRACE(env_sbs_env, "ENV: knl_io_register_handle duplicate call");
    return;
  }
  e->comp_handle = pntr;
  e->sbs = sbs;
  e->evtcod = evtcod;
  if (!io_han->event) return;
  if (io_han->net_event_mask != 0) {
    io_han->net_event_mask |= 1u << oper;
  } else {
    io_han->net_event_mask = 1u << oper;
    if (wait_events.evt_count < KNL_IO_MAX_WAIT_EVENTS) {
      io_han->event_index = wait_events.evt_count;
      wait_events.evt_io_han[wait_events.evt_count++] = io_han;
    }
  }
  if (io_han->event_index >= 0 && !SelectMask(io_han)) {
    char text[128];
    std::snprintf(text, sizeof text, "WSAEventSelect %d socket %d RegMask 0x%x ActiveMask 0x%x", errno, io_han->sd,
                  io_han->net_event_mask, io_han->net_events.lNetworkEvents);
    knl_die(text, __FILE__, __LINE__);
  }
}

void knl_io_unregister_handle_ss(knl_handle_t* io_han, int oper) {
  if (env_dbg) knl_dbg_printf("%d knl_io_unregister_handle %s\n\r", io_han->sd, OperName(oper));
  ERR_TRACE(env_sbs_env, "ENV: %d knl_io_unregister_handle %s", io_han->sd, OperName(oper));
  if (oper == KNL_IO_ACCEPT) oper = KNL_IO_READ;
  else if (oper == KNL_IO_CONNECT) oper = KNL_IO_WRITE;
  else if (oper == KNL_IO_CLOSING) oper = KNL_IO_ALL;
  if (oper == KNL_IO_CLOSE) return;
  knl_assert(io_han->sd != -1, "io_sd != -1", __FILE__, __LINE__);
  v_socket* v = io_han->vsocket;
  if (oper == KNL_IO_ALL) {
    for (int i = 0; v && i < v->ioe_count; ++i) Disarm(v->ioe[i]);
    if (io_han->sd != 0)
      for (FdSet* s : saved_sets) RemoveFromSet(*s, io_han->sd);
  } else {
    if (io_element* e = Element(io_han, oper)) Disarm(e);
    if (oper <= KNL_IO_EXC && io_han->sd != 0) RemoveFromSet(*saved_sets[oper], io_han->sd);
  }
  if (env_dbg) trace_desc("UNREGISTERED");
}

void knl_io_unregister_handle_ow(knl_handle_t* io_han, int oper) {
  if (env_dbg) knl_dbg_printf("%d knl_io_unregister_handle_ow %s\n\r", io_han->sd, OperName(oper));
  ERR_TRACE(env_sbs_env, "ENV: %d knl_io_unregister_handle_ow %s", io_han->sd, OperName(oper));
  v_socket* v = io_han->vsocket;
  bool all = oper == KNL_IO_ALL || oper == KNL_IO_CLOSING;
  if (all) {
    for (int i = 0; v && i < v->ioe_count; ++i) Disarm(v->ioe[i]);
  } else if (io_element* e = Element(io_han, oper)) {
    Disarm(e);
  }
  if (!io_han->event || io_han->net_event_mask == 0) return;
  if (all) io_han->net_event_mask = 0;
  else io_han->net_event_mask &= ~(1u << oper);
  // The epoll entry goes even for a socket being closed: a stale entry could
  // otherwise report a later descriptor of the same number.
  if (!SelectMask(io_han) && oper != KNL_IO_CLOSING && errno != EINTR) {
    char text[160];
    std::snprintf(text, sizeof text, "%s\nWSAEventSelect %d socket %d RegMask 0x%x ActiveMask 0x%x %s %d",
                  std::strerror(errno), errno, io_han->sd, io_han->net_event_mask, io_han->net_events.lNetworkEvents,
                  __FILE__, __LINE__);
    knl_die(text, __FILE__, __LINE__);
  }
  if (io_han->net_event_mask == 0) TakeOutOfWaitSet(io_han);
}

int knl_new_handle(knl_handle_t* io_han) {
  for (int i = 0; i < KNL_IO_MAX_HANDLES; ++i) {
    if (!io_han_table[i]) {
      io_han_table[i] = io_han;
      if (i + 1 > max_io_han_entry) max_io_han_entry = i + 1;
      return i;
    }
  }
  return -1;
}

void knl_release_handle(int index) {
  if (index < 0 || index >= KNL_IO_MAX_HANDLES) return;
  io_han_table[index] = nullptr;
  // The highest slot in use goes down to the next one still in use.
  if (index + 1 == max_io_han_entry)
    while (max_io_han_entry > 0 && !io_han_table[max_io_han_entry - 1]) --max_io_han_entry;
}

int knl_highest_handle_slot(void) { return max_io_han_entry - 1; }

void knl_check_handle_slot(const knl_handle_t* io_han) {
  if (io_han->index < 0 || io_han->index >= max_io_han_entry)
    knl_die("Attempt to delete handle with bad index value", __FILE__, __LINE__);
  knl_assert(io_han_table[io_han->index] == io_han, "io_han_table[io_han->index] == io_han", __FILE__, __LINE__);
}

v_socket* knl_alloc_vsocket(int ioe_count) {
  if (ioe_count < 0) ioe_count = 0;
  if (ioe_count > 6) ioe_count = 6;
  size_t size = sizeof(v_socket) + sizeof(io_element) * static_cast<size_t>(ioe_count);
  auto* v = static_cast<v_socket*>(rdm_calloc(env_sbs_knl, size));
  auto* elements = reinterpret_cast<io_element*>(v + 1);
  v->ioe_count = ioe_count;
  for (int i = 0; i < ioe_count; ++i) {
    io_element* e = &elements[i];
    e->action_index = i;
    e->iosb.status = 0;
    e->sd = v;
    e->sbs = KNL_IO_NOT_ARMED_SBS;
    v->ioe[i] = e;
  }
  ERR_TRACE(env_sbs_env, "ENV:knl_alloc_vsocket %p %d elements", static_cast<void*>(v), ioe_count);
  return v;
}

void knl_free_vsocket(knl_handle_t* io_han) {
  v_socket* v = io_han->vsocket;
  ERR_TRACE(env_sbs_env, "ENV:knl_free_vsocket %p", static_cast<void*>(v));
  if (!v) return;
  for (int i = 0; i < v->ioe_count; ++i) {
    if (v->ioe[i]->buffer) rdm_free(env_sbs_knl, v->ioe[i]->buffer);
    if (v->ioe[i]->send_buffer) rdm_free(env_sbs_knl, v->ioe[i]->send_buffer);
  }
  rdm_free(env_sbs_knl, v);
  io_han->vsocket = nullptr;
}

void knl_shut_vnp(void) {
  if (!env_node_counters.knlnet_init_vnp) return;
  ForEachHandle([](knl_handle_t* h) {
    if (h->prot == 2 && h->sd != -1 && h->vsocket && h->event) {
      if (h->event_index >= 0) {
        epoll_ctl(g_epoll_fd, EPOLL_CTL_DEL, h->sd, nullptr);
        TakeOutOfWaitSet(h);
      }
      close(h->sd);
      h->sd = -1;
    }
  });
}

int knlenv_select_in_progress(void) { return 0; }
void knl_set_poll_tmo(int i_msecs) { g_poll_tmo = i_msecs; }
int knl_get_poll_tmo(void) { return g_poll_tmo; }

// The three saved sets, to standard output.
void trace_desc(const char* msg_txt) {
  if (!env_dbg) return;
  std::printf("......................\n");
  std::printf("%s fd_count read:%d write:%d excpt:%d \n", msg_txt, readfds_save.fd_count, writefds_save.fd_count,
              excptfds_save.fd_count);
  const char* heads[3] = {"\nREADFDS:", "\nWRITEFDS:", "\nEXCPTFDS:"};
  for (int s = 0; s < 3; ++s) {
    std::printf("%s", heads[s]);
    for (int i = 0; i < saved_sets[s]->fd_count && saved_sets[s]->fd_array[i] != 0; ++i)
      std::printf("%d ", saved_sets[s]->fd_array[i]);
  }
  std::printf("\n......................\n");
  std::fflush(stdout);
}

int knl_io_saved_count(int set) { return set >= 0 && set < 3 ? saved_sets[set]->fd_count : 0; }
int knl_io_wait_count(void) { return wait_events.evt_count; }

}  // extern "C"

namespace knl_busy {

BusyPoll::Clock::time_point BusyPoll::Start() {
  const double cap = knl_busy_poll_usecs();
  started_ = Clock::now();
  if (average_us_ < 0) average_us_ = 2 * cap;
  if (cap == 0 || average_us_ >= cap / 2) return {};
  return started_ + std::chrono::microseconds(static_cast<int64_t>(cap));
}

bool YieldGaveProcessorAway() {
  // A yield that finds nothing else to run takes a microsecond or two.
  constexpr auto kMoment = std::chrono::microseconds(50);
  const auto before = BusyPoll::Clock::now();
  sched_yield();
  return BusyPoll::Clock::now() - before > kMoment;
}

void BusyPoll::End() {
  const double cap = knl_busy_poll_usecs();
  const double waited = std::chrono::duration<double, std::micro>(Clock::now() - started_).count();
  if (average_us_ < 0) average_us_ = 2 * cap;
  average_us_ += (std::min(waited, 2 * cap) - average_us_) / 8;
}

}  // namespace knl_busy
