// Events, timers, the I/O poll and the event loop, on an injectable clock.
#include <functional>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "router/lib/command/cif.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_busy_poll.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_thr.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/tim.h"

namespace {

// Subsystem ZYQ's events are the tests' own.
constexpr int kSbs = env_sbs_zyq;

std::vector<std::string> g_calls;

qbx_status_t Record(int32_t sbs, int32_t evtcod, void* msg, int32_t len) {
  std::string m = msg ? std::string(static_cast<char*>(msg), static_cast<size_t>(len)) : "";
  g_calls.push_back(std::to_string(sbs) + "/" + std::to_string(evtcod) + ":" + m);
  return QBX_STS_OK;
}

qbx_status_t Second(int32_t, int32_t evtcod, void*, int32_t) {
  g_calls.push_back("second/" + std::to_string(evtcod));
  return QBX_STS_OK;
}

qbx_status_t GenerateRouterEvent(int32_t, int32_t, void*, int32_t) {
  g_calls.push_back("kernel");
  evt_gen(kSbs, 2, "r3", 2);
  return QBX_STS_OK;
}

qbx_status_t Stopper(int32_t, int32_t, void*, int32_t) {
  g_calls.push_back("stop");
  evt_stop_dispatch();
  return QBX_STS_OK;
}

class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    router_test::StartKernel();
    while (evt_queue_depth(0) || evt_queue_depth(1)) evt_dispatch();
    g_calls.clear();
  }
};

TEST_F(Events, RouterQueueDrainsBeforeEachKernelEvent) {
  evt_listen(kSbs, 2, Record);
  evt_listen(kSbs, 3, GenerateRouterEvent);
  evt_gen(kSbs, 2, "r1", 2);
  evt_gen_knl(kSbs, 3, nullptr, 0);
  evt_gen(kSbs, 2, "r2", 2);
  EXPECT_EQ(evt_dispatch(), QBX_STS_OK);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"28/2:r1", "28/2:r2", "kernel", "28/2:r3"}));
}

TEST_F(Events, EventWithoutListenerIsDropped) {
  evt_gen(kSbs, 4, "lost", 4);
  EXPECT_EQ(evt_queue_depth(0), 0u);
  evt_listen(kSbs, 4, Record);
  evt_dispatch();
  EXPECT_TRUE(g_calls.empty());
  // A handed-over block of an event nobody hears is freed at once.
  void* block = rdm_malloc(env_sbs_evt, 10);
  evt_gen_then_free_block(kSbs, 5, block, 10);
  EXPECT_EQ(evt_queue_depth(0), 0u);
}

TEST_F(Events, LongMessagesGetABlockOfTheirOwn) {
  evt_listen(kSbs, 6, Record);
  std::string m256(256, 'x'), m257(257, 'y');
  uint32_t before = evt_get_stats()->st_dallocs;
  evt_gen(kSbs, 6, m256.data(), 256);
  EXPECT_EQ(evt_get_stats()->st_dallocs, before);
  evt_gen(kSbs, 6, m257.data(), 257);
  EXPECT_EQ(evt_get_stats()->st_dallocs, before + 1);
  void* block = rdm_malloc(env_sbs_evt, 3);
  std::memcpy(block, "own", 3);
  evt_gen_then_free_block(kSbs, 6, block, 3);
  evt_dispatch();
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0], "28/6:" + m256);
  EXPECT_EQ(g_calls[1], "28/6:" + m257);
  EXPECT_EQ(g_calls[2], "28/6:own");
}

template <int N>
qbx_status_t Nth(int32_t, int32_t, void*, int32_t) {
  g_calls.push_back("n" + std::to_string(N));
  return QBX_STS_OK;
}

TEST_F(Events, TenCallbacksPerPairAndNoDuplicates) {
  evt_rtn_t routines[] = {Nth<0>, Nth<1>, Nth<2>, Nth<3>, Nth<4>, Nth<5>, Nth<6>, Nth<7>, Nth<8>, Nth<9>};
  for (evt_rtn_t r : routines) evt_listen(kSbs, 7, r);
  evt_listen(kSbs, 7, Nth<0>);
  EXPECT_THROW(evt_listen(kSbs, 7, Nth<10>), router_test::KnlFatal);
  evt_gen(kSbs, 7, nullptr, 0);
  evt_dispatch();
  EXPECT_EQ(g_calls.size(), 10u);
  EXPECT_EQ(g_calls.front(), "n0");
  EXPECT_EQ(g_calls.back(), "n9");
  EXPECT_THROW(evt_listen(kSbs, 60, Record), router_test::KnlFatal);
  EXPECT_THROW(evt_gen(29, 1, nullptr, 0), router_test::KnlFatal);
  EXPECT_THROW(evt_gen(kSbs, 60, nullptr, 0), router_test::KnlFatal);
}

TEST_F(Events, StopFinishesTheEventAndLeavesTheRestQueued) {
  evt_listen(kSbs, 8, Stopper);
  evt_listen(kSbs, 8, Second);
  evt_listen(kSbs, 9, Record);
  evt_gen(kSbs, 8, nullptr, 0);
  evt_gen(kSbs, 9, "later", 5);
  EXPECT_EQ(evt_dispatch(), QBX_STS_NFW);
  EXPECT_LT(QBX_STS_NFW, 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"stop", "second/8"}));
  EXPECT_EQ(evt_dispatch(), QBX_STS_OK);
  EXPECT_EQ(g_calls.back(), "28/9:later");
}

TEST_F(Events, EmptiedQueueKeepsASpareRecord) {
  evt_listen(kSbs, 10, Record);
  evt_gen(kSbs, 10, "a", 1);
  evt_dispatch();
  uint32_t calls = evt_get_stats()->st_rdm_calls;
  evt_gen(kSbs, 10, "b", 1);
  evt_dispatch();
  EXPECT_EQ(evt_get_stats()->st_rdm_calls, calls);
}

// A callback that waits for the link runs the queues again from inside its
// own dispatch: it gets the events after its own, each once, and the queue
// ends empty with its spare record.
qbx_status_t NestedDispatch(int32_t sbs, int32_t evtcod, void* msg, int32_t len) {
  Record(sbs, evtcod, msg, len);
  if (g_calls.size() == 1) {
    evt_dispatch();
    g_calls.push_back("back");
  }
  return QBX_STS_OK;
}

TEST_F(Events, ACallbackThatDispatchesAgainGetsTheFollowingEventsOnce) {
  evt_listen(kSbs, 12, NestedDispatch);
  const std::string long_text(300, 'x');
  for (const bool long_message : {false, true}) {
    SCOPED_TRACE(long_message ? "a message in a block of its own" : "a message in the record");
    g_calls.clear();
    const std::string first = long_message ? long_text : "a";
    evt_gen(kSbs, 12, first.data(), static_cast<int32_t>(first.size()));
    evt_gen(kSbs, 12, "b", 1);
    evt_gen(kSbs, 12, "c", 1);
    EXPECT_EQ(evt_dispatch(), QBX_STS_OK);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"28/12:" + first, "28/12:b", "28/12:c", "back"}));
    EXPECT_EQ(evt_queue_depth(0), 0u);
  }
  // The spare record serves the next event.
  const uint32_t calls = evt_get_stats()->st_rdm_calls;
  g_calls.assign(5, "");
  evt_gen(kSbs, 12, "d", 1);
  evt_dispatch();
  EXPECT_EQ(g_calls.back(), "28/12:d");
  EXPECT_EQ(evt_get_stats()->st_rdm_calls, calls);
}

TEST_F(Events, ImmediateIoDispatchNeedsOneCallback) {
  evt_listen(kSbs, 11, Record);
  evt_io_dispatch(kSbs, 11, const_cast<char*>("now"), 3);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"28/11:now"}));
  evt_listen(kSbs, 11, Second);
  EXPECT_THROW(evt_io_dispatch(kSbs, 11, nullptr, 0), router_test::KnlFatal);
  evt_io_dispatch(kSbs, 12, nullptr, 0);  // nobody listens: nothing happens
}

// --- Timers ------------------------------------------------------------

class Timers : public Events {
 protected:
  Timers() : clock_(std::chrono::system_clock::from_time_t(1700000000)), use_(&clock_) {}
  void SetUp() override {
    Events::SetUp();
    evt_listen(kSbs, 20, Record);
    // Each test starts in a fresh clock second with no timer left.
    clock_.Advance(std::chrono::seconds(100));
    while (tim_pending(0) || tim_pending(1)) {
      clock_.Advance(std::chrono::seconds(100));
      tim_dispatch();
    }
    evt_dispatch();
    g_calls.clear();
  }
  void Fire() {
    tim_dispatch();
    evt_dispatch();
  }
  platform::ManualClock clock_;
  platform::ScopedClock use_;
};

// A clock that cannot be read (it gives the C library's failure value) is a
// fatal error of the call that read it; a timer without delay needs no clock.
TEST_F(Timers, AClockThatCannotBeReadIsFatal) {
  struct Case {
    const char* call;
    std::function<void()> run;
    const char* fatal;  // null: no fatal error
  };
  const Case cases[] = {
      {"set with a delay", [] { tim_set_timer(kSbs, 20, nullptr, 0, 1, nullptr); },
       "tim_set_timer(): failed to get time()"},
      {"set without delay", [] { tim_set_timer(kSbs, 20, nullptr, 0, 0, nullptr); }, nullptr},
      {"dispatch with a delayed timer", [] { tim_dispatch(); }, "tim_dispatch(): failed to get time()"},
  };
  tim_set_timer(kSbs, 20, nullptr, 0, 3, nullptr);  // a delayed timer set while the clock reads
  clock_.Set(std::chrono::system_clock::from_time_t(-1));
  for (const Case& c : cases) {
    std::string what;
    try {
      c.run();
    } catch (const router_test::KnlFatal& e) {
      what = e.what();
    }
    EXPECT_EQ(what, c.fatal ? c.fatal : "") << c.call;
  }
  clock_.Set(std::chrono::system_clock::from_time_t(1800000000));
}

TEST_F(Timers, WithoutDelayFiresAtTheNextDispatch) {
  tim_set_timer(kSbs, 20, "zero", 4, 0, nullptr);
  EXPECT_EQ(tim_dispatch(), 1);
  EXPECT_EQ(tim_dispatch(), 0);
  evt_dispatch();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"28/20:zero"}));
}

TEST_F(Timers, FireInDueOrderOnTheClock) {
  uint32_t five = 0, two = 0;
  tim_set_timer(kSbs, 20, "five", 4, 5, &five);
  tim_set_timer(kSbs, 20, "two", 3, 2, &two);
  EXPECT_EQ(two, five + 1);
  tim_set_timer(kSbs, 20, "one", 3, 1, nullptr);
  Fire();
  EXPECT_TRUE(g_calls.empty());
  clock_.Advance(std::chrono::milliseconds(999));  // same second: not looked at again
  Fire();
  EXPECT_TRUE(g_calls.empty());
  clock_.Advance(std::chrono::seconds(2));
  Fire();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"28/20:two", "28/20:one"}));
  clock_.Advance(std::chrono::seconds(3));
  Fire();
  EXPECT_EQ(g_calls.back(), "28/20:five");
  EXPECT_EQ(tim_pending(0), 0u);
}

TEST_F(Timers, DelayedQueueIsLookedAtOncePerSecond) {
  tim_set_timer(kSbs, 20, nullptr, 0, 30, nullptr);
  uint32_t passes = tim_get_stats()->ts_pass;
  for (int i = 0; i < 5; ++i) tim_dispatch();
  EXPECT_EQ(tim_get_stats()->ts_pass, passes + 1);
  clock_.Advance(std::chrono::seconds(1));
  tim_dispatch();
  EXPECT_EQ(tim_get_stats()->ts_pass, passes + 2);
}

TEST_F(Timers, LongMessagesAndCancel) {
  std::string m127(127, 'a'), m128(128, 'b');
  uint32_t allocs = tim_get_stats()->ts_allocs;
  uint32_t id127 = 0, id128 = 0;
  tim_set_timer(kSbs, 20, m127.data(), 127, 3, &id127);
  EXPECT_EQ(tim_get_stats()->ts_allocs, allocs);
  tim_set_timer(kSbs, 20, m128.data(), 128, 3, &id128);
  EXPECT_EQ(tim_get_stats()->ts_allocs, allocs + 1);
  tim_cancel_timer(id128);
  tim_cancel_timer(id128);        // already gone
  tim_cancel_timer(0xFFFFFFF0u);  // never set
  clock_.Advance(std::chrono::seconds(3));
  Fire();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"28/20:" + m127}));
}

TEST_F(Timers, TimeBlocks) {
  tim_timblk_t b;
  tim_secs_to_timblk(0, &b);
  EXPECT_EQ((static_cast<uint64_t>(b.l2) << 32) | b.l1, 35067167999983616ull);
  EXPECT_EQ(tim_timblk_to_clock_secs(&b), 0);
  clock_.Set(std::chrono::system_clock::from_time_t(1800000000));
  tim_get_current_time(&b);
  EXPECT_EQ(b.l1 & 0xFFFF, 0u);
  EXPECT_EQ(tim_timblk_to_clock_secs(&b), 1800000000);
  tim_secs_to_timblk(1800000000 + 3 * 3600, &b);
  EXPECT_EQ(tim_timblk_to_secs(&b), 10800);
  tim_secs_to_timblk(1800000000 - 10, &b);
  EXPECT_EQ(tim_timblk_to_secs(&b), -10);
  tim_timblk_t untouched = {1, 2};
  tim_string_to_timblk("17-NOV-1858", &untouched);
  EXPECT_EQ(untouched.l1, 1u);
  EXPECT_EQ(untouched.l2, 2u);
  char text[26];
  tim_timblk_to_string(&b, text, sizeof text);
  EXPECT_EQ(std::strlen(text), 24u);
  EXPECT_EQ(std::strchr(text, '\n'), nullptr);
}

// --- I/O poll and the event loop ----------------------------------------

struct TestHandle {
  knl_handle_t* h;
  int peer;
};

TestHandle OpenHandle(int elements, bool event_object) {
  int sv[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  auto* h = static_cast<knl_handle_t*>(std::calloc(1, sizeof(knl_handle_t)));
  h->sd = sv[0];
  h->event_index = -1;
  h->vsocket = knl_alloc_vsocket(elements);
  h->event = event_object ? h : nullptr;
  insqti(&h->qentry, &io_han_queue);
  return {h, sv[1]};
}

void CloseHandle(TestHandle& t) {
  knl_io_unregister_handle(t.h, KNL_IO_CLOSING);
  knl_queue_t* removed;
  remqr(&t.h->qentry, &removed);
  knl_free_vsocket(t.h);
  close(t.h->sd);
  if (t.peer >= 0) close(t.peer);
  std::free(t.h);
}

int g_token = 0;

class Poll : public Events {
 protected:
  void TearDown() override { knl_io_use_event_mode(0); }
};

// With ENV_DBG the arming and disarming of handles go to the debug trace
// file (standard output with TST_DBG), in both poll modes; without it
// nothing does.
int IoDebugLines(void* on) {
  const std::filesystem::path out = router_test::SectionDir() / (on ? "io-dbg-on.txt" : "io-dbg-off.txt");
  const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || dup2(fd, 1) < 0) return 5;
  if (on) setenv("ENV_DBG", "1", 1);
  else unsetenv("ENV_DBG");
  setenv("TST_DBG", "1", 1);
  knl_io_init();
  for (int event_mode : {0, 1}) {
    knl_io_use_event_mode(event_mode);
    TestHandle t = OpenHandle(event_mode ? 6 : 3, event_mode != 0);
    knl_io_register_handle(t.h, &g_token, kSbs, 30, KNL_IO_READ);
    knl_io_unregister_handle(t.h, KNL_IO_READ);
    CloseHandle(t);
  }
  knl_io_use_event_mode(0);
  std::fflush(stdout);
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int missing = 0;
  for (const char* line : {" knl_io_register_handle READ    sbs 28 evtcod 30", " knl_io_unregister_handle READ   \n\r",
                           " knl_io_register_handle_ow READ    sbs 28 evtcod 30\r\n",
                           " knl_io_unregister_handle_ow READ   \n\r"})
    if ((text.find(line) != std::string::npos) != (on != nullptr)) ++missing;
  return missing;
}

TEST_F(Poll, HandlesAreTracedToTheDebugFileWithIoDebugging) {
  int on = 1;
  EXPECT_EQ(router_test::RunInChild(IoDebugLines, &on), 0);
  EXPECT_EQ(router_test::RunInChild(IoDebugLines, nullptr), 0);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// With ENV_DBG the saved sets are shown on standard output (not in the
// debug file) when a handle is armed in select mode.
int SetsShownOnStandardOutput(void*) {
  const std::filesystem::path out = router_test::SectionDir() / "io-sets.txt";
  const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || dup2(fd, 1) < 0) return 5;
  setenv("ENV_DBG", "1", 1);
  unsetenv("TST_DBG");  // the debug file is a file of its own
  knl_io_init();
  knl_io_use_event_mode(0);
  TestHandle t = OpenHandle(3, false);
  knl_io_register_handle(t.h, &g_token, kSbs, 30, KNL_IO_READ);
  knl_io_unregister_handle(t.h, KNL_IO_READ);
  CloseHandle(t);
  std::fflush(stdout);
  const std::string text = ReadAll(out);
  int faults = 0;
  if (text.find("......................\nREGISTERED fd_count read:1 write:0 excpt:0 \n\nREADFDS:") ==
      std::string::npos)
    faults |= 1;
  if (text.find("UNREGISTERED fd_count read:0 write:0 excpt:0 \n") == std::string::npos) faults |= 2;
  return faults;
}

TEST_F(Poll, IoDebuggingShowsTheSetsOnStandardOutput) {
  EXPECT_EQ(router_test::RunInChild(SetsShownOnStandardOutput, nullptr), 0);
}

// A wait that fails for another reason than a signal ends the process; with
// ENV_DBG its error is first written to the debug file.
int FailedWaitIsWrittenToTheDebugFile(void*) {
  const std::filesystem::path out = router_test::SectionDir() / "io-select-error.txt";
  const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || dup2(fd, 1) < 0) return 5;
  setenv("ENV_DBG", "1", 1);
  setenv("TST_DBG", "1", 1);  // the debug file is standard output
  knl_io_init();
  knl_io_use_event_mode(0);
  // More handles than the process may have descriptors, each on a
  // descriptor above that limit, so that descriptors below it stay free.
  constexpr int kHandles = 40, kLimit = 32;
  for (int i = 0; i < kHandles; ++i) {
    TestHandle t = OpenHandle(3, false);
    const int high = fcntl(t.h->sd, F_DUPFD_CLOEXEC, 300);
    if (high < 0) return 7;
    close(t.h->sd);
    close(t.peer);
    t.h->sd = high;
    knl_io_register_handle(t.h, &g_token, kSbs, 30, KNL_IO_READ);
  }
  struct rlimit few = {kLimit, kLimit};  // fewer than the wait is given: EINVAL
  if (setrlimit(RLIMIT_NOFILE, &few) != 0) return 6;
  std::string what;
  try {
    knl_io_poll(10);
  } catch (const router_test::KnlFatal& e) {
    what = e.what();
  }
  std::fflush(stdout);
  int faults = 0;
  if (what != "ENV:select error " + std::to_string(EINVAL)) faults |= 1;
  if (ReadAll(out).find("ENV:select error " + std::to_string(EINVAL) + " ") == std::string::npos) faults |= 2;
  return faults;
}

TEST_F(Poll, AFailedWaitIsWrittenToTheDebugFileBeforeTheFatalError) {
  EXPECT_EQ(router_test::RunInChild(FailedWaitIsWrittenToTheDebugFile, nullptr), 0);
}

// The kernel's last call closes the VNXnet sockets of the event-wait mode
// and leaves every other handle open.
int LastCallClosesTheVnxnetSockets(void*) {
  knl_io_init();
  knl_io_use_event_mode(1);
  TestHandle vnx = OpenHandle(6, true), tcp = OpenHandle(6, true);
  vnx.h->prot = 2;
  tcp.h->prot = 1;
  knl_io_register_handle(vnx.h, &g_token, kSbs, 30, KNL_IO_READ);
  ++env_node_counters.knlnet_init_vnp;
  const int vnx_sd = vnx.h->sd;
  knl_last_call();
  int faults = 0;
  if (vnx.h->sd != -1 || fcntl(vnx_sd, F_GETFD) != -1) faults |= 1;
  if (tcp.h->sd == -1 || fcntl(tcp.h->sd, F_GETFD) == -1) faults |= 2;
  return faults;
}

TEST_F(Poll, TheLastCallClosesTheVnxnetSocketsOfTheEventWaitMode) {
  EXPECT_EQ(router_test::RunInChild(LastCallClosesTheVnxnetSockets, nullptr), 0);
}

TEST_F(Poll, NothingReadyTimesOut) {
  TestHandle t = OpenHandle(3, false);
  knl_io_register_handle(t.h, &g_token, kSbs, 30, KNL_IO_READ);
  EXPECT_EQ(knl_io_poll(20), 0);
  EXPECT_EQ(evt_queue_depth(1), 0u);
  CloseHandle(t);
}

// An event the before-poll step raises on the loop's own thread (the
// can-send event of an IPC write) does not wait out the poll's time-out.
void RaiseAnEventBeforeThePoll() { evt_gen(kSbs, 36, "b", 1); }

TEST_F(Poll, AnEventRaisedBeforeThePollEndsTheWaitAtOnce) {
  evt_listen(kSbs, 36, Record);
  TestHandle t = OpenHandle(3, false);
  knl_io_register_handle(t.h, &g_token, kSbs, 30, KNL_IO_READ);
  knl_io_set_before_poll(RaiseAnEventBeforeThePoll);
  const auto start = std::chrono::steady_clock::now();
  knl_io_poll(5000);
  const auto waited = std::chrono::steady_clock::now() - start;
  knl_io_set_before_poll(nullptr);
  EXPECT_LT(waited, std::chrono::milliseconds(1000));
  evt_dispatch();
  EXPECT_EQ(g_calls, std::vector<std::string>{"28/36:b"});
  CloseHandle(t);
}

TEST_F(Poll, SelectModeArmsReadyElementsOnce) {
  evt_listen(kSbs, 30, Record);
  TestHandle t = OpenHandle(3, false);
  int reads_before = knl_io_saved_count(0);
  knl_io_register_handle(t.h, &g_token, kSbs, 30, KNL_IO_ACCEPT);  // treated as READ
  knl_io_register_handle(t.h, &g_token, kSbs, 31, KNL_IO_READ);    // already armed
  knl_io_register_handle(t.h, &g_token, kSbs, 32, KNL_IO_CLOSE);   // ignored
  EXPECT_EQ(knl_io_saved_count(0), reads_before + 1);
  EXPECT_EQ(t.h->vsocket->ioe[0]->evtcod, 30u);
  ASSERT_EQ(write(t.peer, "x", 1), 1);
  EXPECT_EQ(knl_io_poll(1000), 1);
  evt_dispatch();
  ASSERT_EQ(g_calls.size(), 1u);
  // The message is the armed value.
  EXPECT_EQ(g_calls[0], "28/30:" + std::string(reinterpret_cast<char*>(&t.h->vsocket->ioe[0]->comp_handle),
                                               sizeof(void*)));
  // Still readable: reported again by the next poll.
  EXPECT_EQ(knl_io_poll(1000), 1);
  knl_io_unregister_handle(t.h, KNL_IO_ACCEPT);
  EXPECT_EQ(knl_io_saved_count(0), reads_before);
  EXPECT_EQ(t.h->vsocket->ioe[0]->sbs, KNL_IO_NOT_ARMED_SBS);
  CloseHandle(t);
}

TEST_F(Poll, CompletedStatusBlockIsReportedWithoutTheSocket) {
  evt_listen(kSbs, 33, Record);
  TestHandle a = OpenHandle(3, false), b = OpenHandle(3, false);
  knl_io_register_handle(a.h, &g_token, kSbs, 33, KNL_IO_WRITE);  // writable at once
  knl_io_register_handle(b.h, &g_token, kSbs, 33, KNL_IO_EXC);
  b.h->vsocket->ioe[KNL_IO_EXC]->iosb.status = 1;
  EXPECT_EQ(knl_io_poll(1000), 2);
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(Poll, EventModeReportsAndDropsClosedHandles) {
  knl_io_use_event_mode(1);
  evt_listen(kSbs, 34, Record);
  evt_listen(kSbs, 35, Record);
  TestHandle a = OpenHandle(6, true), b = OpenHandle(6, true);
  int waiting = knl_io_wait_count();
  knl_io_register_handle(a.h, &g_token, kSbs, 34, KNL_IO_READ);
  knl_io_register_handle(a.h, &g_token, kSbs, 35, KNL_IO_CLOSE);
  knl_io_register_handle(b.h, &g_token, kSbs, 34, KNL_IO_READ);
  EXPECT_EQ(knl_io_wait_count(), waiting + 2);
  EXPECT_EQ(b.h->event_index, a.h->event_index + 1);
  close(a.peer);
  a.peer = -1;
  EXPECT_EQ(knl_io_poll(1000), 1);
  evt_dispatch();
  EXPECT_EQ(g_calls.size(), 2u) << ::testing::PrintToString(g_calls);  // READ (end of file) and CLOSE
  EXPECT_EQ(knl_io_wait_count(), waiting + 1);
  EXPECT_EQ(a.h->event_index, -1);
  EXPECT_EQ(b.h->event_index, waiting);  // moved up one place
  knl_io_unregister_handle(b.h, KNL_IO_CLOSING);
  EXPECT_EQ(b.h->net_event_mask, 0u);
  EXPECT_EQ(knl_io_wait_count(), waiting);
  CloseHandle(a);
  CloseHandle(b);
}

// Also from inside nested calls (the lock taken twice): the wait lets it go
// wholly and the poll returns with it held as often as before.
TEST_F(Poll, ApplicationGivesUpTheGlobalLockWhileItWaits) {
  ASSERT_EQ(cif_state, 0);
  for (int depth : {1, 2}) {
    for (int i = 0; i < depth; ++i) knl_thr_qbx_lock();
    std::atomic<bool> taken{false};
    std::thread other([&] {
      knl_thr_qbx_lock();  // possible only while the poll waits
      taken = true;
      knl_thr_qbx_unlock();
    });
    for (int i = 0; i < 50 && !taken; ++i) knl_io_poll(20);
    EXPECT_TRUE(taken.load()) << depth;
    for (int i = 0; i < depth; ++i) {
      EXPECT_TRUE(knl_thr_lock_held(&glo_qbx_lock)) << depth;
      knl_thr_qbx_unlock();
    }
    EXPECT_FALSE(knl_thr_lock_held(&glo_qbx_lock)) << depth;
    other.join();
  }
}

TEST(HandleTable, SlotsAreReused) {
  knl_handle_t h = {};
  int i = knl_new_handle(&h);
  ASSERT_GE(i, 0);
  int j = knl_new_handle(&h);
  EXPECT_EQ(j, i + 1);
  knl_release_handle(i);
  EXPECT_EQ(knl_new_handle(&h), i);
  knl_release_handle(i);
  knl_release_handle(j);
}

// The loop runs timers and I/O until a callback stops it.
platform::ManualClock* g_loop_clock = nullptr;
TestHandle* g_loop_handle = nullptr;

qbx_status_t Tick(int32_t, int32_t, void* msg, int32_t) {
  int n = *static_cast<int*>(msg);
  g_calls.push_back("tick" + std::to_string(n));
  if (n < 3) {
    ++n;
    tim_set_timer(kSbs, 40, &n, sizeof n, 1, nullptr);
    g_loop_clock->Advance(std::chrono::seconds(1));
  } else {
    EXPECT_EQ(write(g_loop_handle->peer, "!", 1), 1);
  }
  return QBX_STS_OK;
}

qbx_status_t Readable(int32_t, int32_t, void*, int32_t) {
  g_calls.push_back("readable");
  char c;
  EXPECT_EQ(read(g_loop_handle->h->sd, &c, 1), 1);
  evt_stop_dispatch();
  return QBX_STS_OK;
}

TEST_F(Events, MainLoopRunsTimersAndIoUntilStopped) {
  platform::ManualClock clock(std::chrono::system_clock::from_time_t(1900000000));
  platform::ScopedClock use(&clock);
  g_loop_clock = &clock;
  TestHandle t = OpenHandle(3, false);
  g_loop_handle = &t;
  evt_listen(kSbs, 40, Tick);
  evt_listen(kSbs, 41, Readable);
  knl_io_register_handle(t.h, &g_token, kSbs, 41, KNL_IO_READ);
  int one = 1;
  tim_set_timer(kSbs, 40, &one, sizeof one, 0, nullptr);
  knl_set_poll_tmo(20);
  env_main_loop();
  knl_set_poll_tmo(1000);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"tick1", "tick2", "tick3", "readable"}));
  CloseHandle(t);
}

// --- Events posted during a dispatch, and the busy poll before a wait ------

int g_reposts = 0;

// Posts two more events, as a completion of another thread would arrive
// while the loop dispatches.
qbx_status_t PostsTwoMore(int32_t, int32_t, void*, int32_t) {
  g_calls.push_back("first");
  evt_post(kSbs, 51, "b", 1);
  evt_post(kSbs, 52, "c", 1);
  return QBX_STS_OK;
}

// Posts itself again, up to 20 times in all.
qbx_status_t PostsItselfAgain(int32_t, int32_t, void*, int32_t) {
  if (++g_reposts < 20) evt_post(kSbs, 53, nullptr, 0);
  return QBX_STS_OK;
}

// What is posted while the queues are run joins them in the order posted and
// is run before the dispatch returns, without another pass of the loop; a
// thread that posts without end gets a few rounds, then the loop goes on to
// its timers and descriptors, and its next wait does not sleep.
TEST_F(Events, WhatIsPostedDuringADispatchRunsInTheSameDispatch) {
  evt_listen(kSbs, 50, PostsTwoMore);
  evt_listen(kSbs, 51, Record);
  evt_listen(kSbs, 52, Record);
  evt_post(kSbs, 50, nullptr, 0);
  evt_dispatch();
  const std::string sbs = std::to_string(kSbs);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first", sbs + "/51:b", sbs + "/52:c"}));
  EXPECT_FALSE(evt_post_pending());
  knl_io_poll(0);  // takes the wake-ups written
  evt_dispatch();
  EXPECT_EQ(g_calls.size(), 3u);

  evt_listen(kSbs, 53, PostsItselfAgain);
  g_reposts = 0;
  evt_post(kSbs, 53, nullptr, 0);
  evt_dispatch();
  EXPECT_GT(g_reposts, 1);
  EXPECT_LT(g_reposts, 20) << "a dispatch ran posted events without end";
  EXPECT_TRUE(evt_post_pending());
  const auto start = std::chrono::steady_clock::now();
  while (g_reposts < 20 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    knl_io_poll(30000);
    evt_dispatch();
  }
  EXPECT_EQ(g_reposts, 20);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20))
      << "a wait slept while posted events were queued";
  knl_io_poll(0);  // takes the last wake-up written
}

double ThreadCpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A loop whose waits were short polls without sleeping, but for the
// busy-poll time at most: once nothing comes, it sleeps within a few waits,
// in either I/O mode, and burns no processor time beyond that. A posted
// event ends the busy poll as it ends a sleep.
TEST_F(Poll, AnIdleLoopSleepsWithinAFewWaits) {
  const double busy_ms = knl_busy_poll_usecs() / 1000.0;
  evt_listen(kSbs, 54, Record);
  for (int event_mode : {0, 1}) {
    SCOPED_TRACE(event_mode ? "event mode" : "select mode");
    knl_io_use_event_mode(event_mode);
    TestHandle t = OpenHandle(3, event_mode == 1);
    knl_io_register_handle(t.h, &g_token, kSbs, 30, KNL_IO_READ);
    g_calls.clear();
    // Short waits: each finds an event posted by another thread.
    for (int i = 0; i < 30; ++i) {
      std::thread poster([] { evt_post(kSbs, 54, "x", 1); });
      const auto start = std::chrono::steady_clock::now();
      const size_t had = g_calls.size();
      while (g_calls.size() == had && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        knl_io_poll(5000);
        evt_dispatch();
      }
      poster.join();
    }
    EXPECT_EQ(g_calls.size(), 30u);
    knl_io_poll(0);  // the last wake-up, if a busy poll took the event before it
    // Nothing comes: the first few waits poll for the busy-poll time at
    // most, then sleep; the later ones sleep from the start.
    const double before = ThreadCpuMs();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(knl_io_poll(100), 0);
    const double after_first = ThreadCpuMs();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(knl_io_poll(100), 0);
    const double after_later = ThreadCpuMs();
    EXPECT_LT(after_first - before, 5 * busy_ms + 60) << "a wait polled past its busy-poll time";
    // Less than half of what five busy polls would cost.
    EXPECT_LT(after_later - after_first, 2.5 * busy_ms + 1) << "an idle loop went on polling instead of sleeping";
    CloseHandle(t);
  }
}

// The decision itself: a thread starts as one whose waits are long and
// sleeps at once; after a few short waits its waits busy-poll, for the
// busy-poll time at most; after a few long ones they sleep at once again.
TEST(BusyPoll, ShortWaitsBusyPollAndLongOnesSleepAtOnce) {
  using Clock = knl_busy::BusyPoll::Clock;
  const auto cap = std::chrono::microseconds(knl_busy_poll_usecs());
  ASSERT_GT(cap.count(), 0);
  knl_busy::BusyPoll p;
  EXPECT_LE(p.Start(), Clock::now()) << "a thread that never waited busy-polled";
  p.End();
  int short_waits = 0;
  for (; short_waits < 100; ++short_waits) {
    const auto start = Clock::now();
    const auto until = p.Start();
    p.End();  // at once: a short wait
    if (until > Clock::now()) {
      EXPECT_LE(until - start, cap + std::chrono::milliseconds(1));
      break;
    }
  }
  EXPECT_GT(short_waits, 0) << "one short wait after long ones made the next busy-poll";
  EXPECT_LT(short_waits, 40) << "short waits did not make the later ones busy-poll";
  int long_waits = 0;
  for (; long_waits < 100; ++long_waits) {
    const auto until = p.Start();
    if (until <= Clock::now()) break;
    // Each wait outlasts twice the busy-poll time.
    const auto end = Clock::now() + 2 * cap + std::chrono::microseconds(100);
    while (Clock::now() < end) {
    }
    p.End();
  }
  EXPECT_GT(long_waits, 0);
  EXPECT_LT(long_waits, 40) << "long waits did not make the later ones sleep at once";
}

}  // namespace
