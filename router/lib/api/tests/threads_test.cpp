// The threads of one program against a stand-in engine in a child process:
// the polling thread and its wake-up routine outlive a restart of the
// engine, and several threads that call the interface at once while the
// polling thread runs each get what the engine sent them, once.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/api.h"
#include "router/lib/api/api_chan.h"
#include "router/lib/api/ios.h"
#include "router/lib/api/tests/stand_in_engine.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_sock.h"
#include "router/lib/kernel/knl_thr.h"

extern "C" {
qbx_status_t qbx_open_channel(uint32_t* pchannel, uint32_t flags, const char* facnam, const char* chanam,
                              const uint8_t* pevtnum, const char* access, uint32_t numseg,
                              const api_keyseg_t* pkeyseg);
qbx_status_t qbx_close_channel(uint32_t channel, uint32_t flags);
qbx_status_t qbx_receive_message(uint32_t* pchannel, uint32_t flags, const uint32_t* prcvchan, void* pmsg,
                                 uint32_t maxlen, uint32_t timoutms, api_msgsb_t* pmsgsb);
qbx_status_t qbx_broadcast_event(uint32_t channel, uint32_t flags, const void* pmsg, uint32_t msglen,
                                 uint8_t evtnum, const char* rcpnam, const char* msgfmt);
qbx_status_t qbx_set_wakeup(void (*wu_rou)(void));
qbx_status_t qbx_send_to_server(uint32_t channel, uint32_t flags, const void* pmsg, uint32_t msglen,
                                const char* msgfmt);
qbx_status_t qbx_start_tx(uint32_t channel, uint32_t flags, ...);
uint32_t qbx_dcl_tx_prcw(uint8_t* efn, uint16_t* ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                         uint32_t astprm, const char* facnam, const ios_access_t* access, const void* datpar,
                         ios_evtast_t evtast, const ios_evtmsk_t* evtmsk, void* resadr, const char* evtnam);
uint32_t qbx_deq_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr, uint32_t astprm,
                    void* bufadr, uint16_t buflen);
}

namespace {

constexpr uint32_t kClient = 0x1, kServer = 0x2;
constexpr int32_t kMtUserEvent = 6, kMtOpened = 9, kMtTid = 14;
// Where a broadcast request's format text starts (api_msg_broadcast_t).
constexpr size_t kBroadcastFixedLen = 56;
// A broadcast of this text makes the engine send that many messages for a
// channel the program does not have, one at a time, and then "dropped".
const std::string kDropRequest = "drop:";
constexpr int kDropped = 40;

// How long the engine holds each request for a block of transaction ids
// (set before it starts); each block holds one id, so every transaction
// asks for one.
int g_tid_delay_ms = 0;
uint32_t g_tid_base = 0;  // (in the engine's process)

// An open is answered with the opened message; a broadcast comes back to
// the channel that sent it as a user event carrying the broadcast's data.
void Answer(int32_t code, const std::vector<uint8_t>& b) {
  if (b.size() < 20) return;
  uint32_t ipchdl, channel;
  memcpy(&ipchdl, b.data() + 4, 4);
  memcpy(&channel, b.data() + 8, 4);
  if (code == API_EVT_APP2ACP_OPEN_CLIENT || code == API_EVT_APP2ACP_OPEN_SERVER) {
    std::string status(8, '\0');
    const qbx_status_t ok = QBX_STS_OK;
    memcpy(status.data(), &ok, 4);
    stand_in::ToApp(ipchdl, channel, kMtOpened, 0, status);
  } else if (code == API_EVT_APP2ACP_GET_TID) {
    std::this_thread::sleep_for(std::chrono::milliseconds(g_tid_delay_ms));
    const uint32_t mask = 1;
    std::string data(4, '\0');
    memcpy(data.data(), &mask, 4);
    g_tid_base += 2;
    stand_in::ToApp(ipchdl, 0, kMtTid, g_tid_base, data);
  } else if ((code == API_EVT_APP2ACP_BROADCAST_CLIENT || code == API_EVT_APP2ACP_BROADCAST_SERVER) &&
             b.size() > kBroadcastFixedLen) {
    const char* fmt = reinterpret_cast<const char*>(b.data() + kBroadcastFixedLen);
    const size_t at = kBroadcastFixedLen + strnlen(fmt, b.size() - kBroadcastFixedLen) + 1;
    if (at > b.size()) return;
    const std::string data(b.begin() + at, b.end());
    if (data == kDropRequest) {
      // Each on its own, written at once, some time apart.
      for (int i = 0; i < kDropped; ++i) {
        stand_in::ToApp(ipchdl, 200u | (0x7777u << 16), kMtUserEvent, 0, "not yours");
        knl_ipc_start_nb_socket_write();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      stand_in::ToApp(ipchdl, channel, kMtUserEvent, 0, "dropped");
      return;
    }
    stand_in::ToApp(ipchdl, channel, kMtUserEvent, 0, data);
  }
}

const std::vector<uint32_t> kCodes = {
    API_EVT_APP2ACP_OPEN_CLIENT,      API_EVT_APP2ACP_CLOSE_CLIENT,     API_EVT_APP2ACP_BROADCAST_CLIENT,
    API_EVT_APP2ACP_OPEN_SERVER,      API_EVT_APP2ACP_CLOSE_SERVER,     API_EVT_APP2ACP_BROADCAST_SERVER,
    API_EVT_APP2ACP_SEND_FIRST,       API_EVT_APP2ACP_SEND_STARTED,     API_EVT_APP2ACP_SEND_NEXT,
    API_EVT_APP2ACP_GET_TID};

// The stand-in engine is started from the test's thread, which then works
// on the process's kernel state (the shared parameters, the IPC endpoint,
// a poll) as the interface's calls do: under the global interface lock,
// beside the polling thread.
pid_t StartEngine() {
  knl_thr_qbx_lock();
  const pid_t engine = stand_in::Start(Answer, kCodes);
  knl_thr_qbx_unlock();
  return engine;
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Opens a client channel (or a server channel) and takes its opened
// message.
uint32_t OpenClient(uint32_t flags = kClient) {
  uint32_t ch = 0;
  const int32_t lo = 1, hi = 9;
  const api_keyseg_t seg = {0, 4, 0, &lo, &hi};
  if (qbx_open_channel(&ch, flags, "fac", nullptr, nullptr, nullptr, flags == kClient ? 0 : 1, &seg) != QBX_STS_OK)
    return 0;
  const uint32_t list[2] = {ch, 0};
  uint32_t got = 0;
  char buf[64];
  api_msgsb_t sb{};
  if (qbx_receive_message(&got, 0, list, buf, sizeof buf, 10000, &sb) != QBX_STS_OK || sb.msgtype != kMtOpened)
    return 0;
  return ch;
}

// The program has found out that the engine is gone.
bool EngineGone() {
  uint32_t got = 0;
  api_msgsb_t sb{};
  const qbx_status_t sts =
      qbx_receive_message(&got, 0, reinterpret_cast<const uint32_t*>(static_cast<intptr_t>(-1)), nullptr, 0, 0, &sb);
  return sts == QBX_STS_ACPNOTVIA || sts == QBX_STS_NOACP;
}

// The count stays as it is for 300 ms, within 10 s.
bool WaitUntilStill(const std::function<uint32_t()>& count) {
  return WaitFor(
      [&] {
        const uint32_t seen = count();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return count() == seen;
      },
      10);
}

uint32_t OlderWakeups() {
  ios_prv_cntr_t c;
  ios_get_private_counters(&c);
  return c.ios_cn_call_wakeup;
}

std::atomic<uint32_t> g_wakeups{0};
void CountWakeup() { ++g_wakeups; }

// A call that waits for the polling thread, made on a thread of its own so
// that the test's wait for it is bounded. A call that never returns fails
// the test and ends the program, which cannot unwind past the thread.
template <typename Fn>
auto WithinSeconds(double seconds, Fn fn) {
  auto task = std::make_shared<std::packaged_task<decltype(fn())()>>(fn);
  auto result = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (result.wait_for(std::chrono::duration<double>(seconds)) != std::future_status::ready) {
    ADD_FAILURE() << "the call did not return within " << seconds << " s";
    fflush(stdout);
    _exit(1);
  }
  return result.get();
}

// Declares a requester through the older interface and waits for it: the
// status of the declaration.
uint32_t DeclareRequester(uint16_t* ch) {
  uint8_t efn = 0;
  ios_txsb_t txsb{};
  const uint32_t cc =
      qbx_dcl_tx_prcw(&efn, ch, 2, &txsb, nullptr, 0, "fac", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  return cc == IOS_CC_NORMAL ? txsb.status : cc;
}

// After the engine died and another took over, the next request to it
// starts a new polling thread: the wake-up routine is called again, and
// the older interface's waiting calls, which the wake-up completes, return.
TEST(EngineRestart, TheWakeUpRoutineIsCalledAgainWithTheNextEngine) {
  pid_t engine = StartEngine();
  ASSERT_EQ(qbx_set_wakeup(CountWakeup), QBX_STS_OK);
  ASSERT_NE(OpenClient(), 0u);
  ASSERT_TRUE(WaitFor([] { return g_wakeups > 0; }, 10));

  stand_in::Stop(engine);
  ASSERT_TRUE(WaitFor(EngineGone, 10));
  // The polling thread ends with the engine: the wake-ups stop.
  ASSERT_TRUE(WaitUntilStill([] { return g_wakeups.load(); }));
  engine = StartEngine();
  // The open's opened message is taken by the call itself (it polls while
  // no polling thread runs): the wake-up is what shows the thread.
  ASSERT_NE(OpenClient(), 0u);
  const uint32_t before = g_wakeups;
  EXPECT_TRUE(WaitFor([&] { return g_wakeups > before + 2; }, 10)) << "no wake-up after the engine's restart";
  stand_in::Stop(engine);
}

TEST(EngineRestart, AnOlderWaitingCallReturnsWithTheNextEngine) {
  pid_t engine = StartEngine();
  const auto declare = [] {
    uint16_t ch = 0;
    return DeclareRequester(&ch);
  };
  ASSERT_EQ(WithinSeconds(20, declare), IOS_CC_NORMAL);

  stand_in::Stop(engine);
  ASSERT_TRUE(WaitFor(EngineGone, 10));
  ASSERT_TRUE(WaitUntilStill(OlderWakeups));
  engine = StartEngine();
  EXPECT_EQ(WithinSeconds(20, declare), IOS_CC_NORMAL);
  stand_in::Stop(engine);
}

// An older channel that lost its engine answers as one without a router
// until another engine runs; the wake-up then receives from it too, takes
// its closed message and gives the channel back.
TEST(EngineRestart, AnOlderChannelLostWithItsEngineIsGivenBackWhenTheNextEngineRuns) {
  pid_t engine = StartEngine();
  uint16_t lost = 0;
  ASSERT_EQ(WithinSeconds(20, [&] { return DeclareRequester(&lost); }), IOS_CC_NORMAL);
  ASSERT_EQ(WithinSeconds(20, [&] { return static_cast<uint32_t>(qbx_start_tx(lost, 0, nullptr, nullptr)); }),
            IOS_CC_NORMAL);
  uint8_t efn = 0;
  ios_txsb_t txsb{};
  char buf[16];
  ASSERT_EQ(qbx_deq_tx(&efn, lost, 0, &txsb, nullptr, 0, buf, sizeof buf), IOS_CC_NORMAL);

  stand_in::Stop(engine);
  // The loss completes the waiting dequeue: the channel has no router now.
  ASSERT_TRUE(WaitFor([&] { return __atomic_load_n(&txsb.status, __ATOMIC_ACQUIRE) != 0; }, 10));
  EXPECT_EQ(qbx_deq_tx(&efn, lost, 0, &txsb, nullptr, 0, buf, sizeof buf), IOS_CC_NOCHANOPEN);

  engine = StartEngine();
  uint16_t next = 0;
  ASSERT_EQ(WithinSeconds(20, [&] { return DeclareRequester(&next); }), IOS_CC_NORMAL);
  EXPECT_TRUE(WaitFor([&] { return qbx_deq_tx(&efn, lost, 0, &txsb, nullptr, 0, buf, sizeof buf) == IOS_CC_CHANOTOPE; },
                      10))
      << "the lost channel is still there";
  stand_in::Stop(engine);
}

// Threads of one program broadcast on channels of their own and receive
// the engine's echoes while the polling thread polls and calls the wake-up
// routine: every echo comes once, in order, with the bytes that were sent.
// Work on the link, its output buffers and the event queues by two threads
// at once sends bytes twice or corrupts them (and the queues' links).
TEST(ThreadsOfOneProgram, EachThreadGetsItsEchoesOnceAndInOrder) {
  const pid_t engine = StartEngine();
  ASSERT_EQ(qbx_set_wakeup(CountWakeup), QBX_STS_OK);
  constexpr int kThreads = 4, kRounds = 150;
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      std::string& failure = failures[t];
      const uint32_t ch = OpenClient();
      if (ch == 0) {
        failure = "no channel";
        return;
      }
      const uint32_t list[2] = {ch, 0};
      for (int i = 0; i < kRounds && failure.empty(); ++i) {
        // Several in flight, so that sends and polls overlap.
        std::vector<std::string> sent;
        for (int k = 0; k < 3; ++k) {
          sent.push_back("t" + std::to_string(t) + "-" + std::to_string(i) + "-" + std::to_string(k) +
                         std::string(static_cast<size_t>(40 + (i * 7 + k) % 200), 'x'));
          const qbx_status_t sts = qbx_broadcast_event(ch, 0, sent.back().data(),
                                                       static_cast<uint32_t>(sent.back().size()), 1, "*", nullptr);
          if (sts != QBX_STS_OK) failure = "broadcast " + std::to_string(sts);
        }
        for (const std::string& want : sent) {
          if (!failure.empty()) break;
          char buf[512] = {};
          uint32_t got = 0;
          api_msgsb_t sb{};
          const qbx_status_t sts = qbx_receive_message(&got, 0, list, buf, sizeof buf, 10000, &sb);
          if (sts != QBX_STS_OK) {
            failure = "receive " + std::to_string(sts) + " waiting for " + want;
          } else if (sb.msgtype != kMtUserEvent || std::string(buf, sb.msglen) != want) {
            failure = "got \"" + std::string(buf, sb.msglen) + "\" (type " + std::to_string(sb.msgtype) +
                      ") instead of \"" + want + "\"";
          }
        }
      }
      // Nothing more comes: no request went twice.
      if (failure.empty()) {
        char buf[512];
        uint32_t got = 0;
        api_msgsb_t sb{};
        const qbx_status_t sts = qbx_receive_message(&got, 0, list, buf, sizeof buf, 300, &sb);
        if (sts != QBX_STS_TIMOUT) failure = "an echo more: \"" + std::string(buf, sts == QBX_STS_OK ? sb.msglen : 0) + "\"";
      }
      qbx_close_channel(ch, 0);
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
  EXPECT_GT(g_wakeups.load(), 0u);
  stand_in::Stop(engine);
}

// The engine's echo of a broadcast on the channel: its data, or why not.
std::string Echo(uint32_t ch, const std::string& text) {
  if (qbx_broadcast_event(ch, 0, text.data(), static_cast<uint32_t>(text.size()), 1, "*", nullptr) != QBX_STS_OK)
    return "broadcast refused";
  const uint32_t list[2] = {ch, 0};
  char buf[512];
  uint32_t got = 0;
  api_msgsb_t sb{};
  const qbx_status_t sts = qbx_receive_message(&got, 0, list, buf, sizeof buf, 20000, &sb);
  if (sts != QBX_STS_OK) return "receive " + std::to_string(sts);
  return std::string(buf, sb.msglen);
}

// The process's counters as they stand (they are counted under the lock).
rsc_prc_cntr_t Counters() {
  knl_thr_qbx_lock();
  const rsc_prc_cntr_t now = *own_process_counters_ptr;
  knl_thr_qbx_unlock();
  return now;
}

// The link's send routine, changed under the lock the polling thread
// reads it with.
void SetSend(long (*send)(int, const void*, size_t, int)) {
  knl_thr_qbx_lock();
  knl_ws.send_hs = send;
  knl_thr_qbx_unlock();
}

// Calls of several threads made at once are each counted with what they
// themselves sent and delivered: the bytes of the sends add up to what the
// threads sent, and each receive counts for the kind of its own channel.
TEST(ThreadsOfOneProgram, TheCountersOfCallsMadeAtOnceAddUp) {
  const pid_t engine = StartEngine();
  // What a send adds to its message: one of no bytes tells.
  const uint32_t first = OpenClient();
  ASSERT_NE(first, 0u);
  const rsc_prc_cntr_t start = Counters();
  ASSERT_EQ(qbx_send_to_server(first, 0, nullptr, 0, nullptr), QBX_STS_OK);
  const uint32_t overhead = Counters().qbx_send_to_server_bytes - start.qbx_send_to_server_bytes;
  ASSERT_GT(overhead, 0u);
  const rsc_prc_cntr_t before = Counters();

  constexpr int kSenders = 3, kReceivers = 3, kRounds = 300;
  std::vector<std::string> failures(kSenders + kReceivers);
  std::vector<std::thread> threads;
  uint64_t sent_bytes = 0;
  for (int t = 0; t < kSenders; ++t) {
    const uint32_t size = 7 + 13 * static_cast<uint32_t>(t);
    sent_bytes += static_cast<uint64_t>(kRounds) * (overhead + size);
    threads.emplace_back([t, size, &failures] {
      const uint32_t ch = OpenClient();
      if (ch == 0) {
        failures[t] = "no channel";
        return;
      }
      const std::string msg(size, 'm');
      for (int i = 0; i < kRounds && failures[t].empty(); ++i) {
        const qbx_status_t sts = qbx_send_to_server(ch, 0, msg.data(), size, nullptr);
        if (sts != QBX_STS_OK) failures[t] = "send " + std::to_string(sts);
        if (i % 30 == 0 && failures[t].empty() && Echo(ch, "c" + std::to_string(i)) != "c" + std::to_string(i))
          failures[t] = "no echo";
      }
    });
  }
  for (int t = kSenders; t < kSenders + kReceivers; ++t) {
    threads.emplace_back([t, &failures] {
      const uint32_t ch = OpenClient(kServer);
      if (ch == 0) {
        failures[t] = "no channel";
        return;
      }
      for (int i = 0; i < kRounds / 3 && failures[t].empty(); ++i) {
        const std::string want = "s" + std::to_string(i);
        const std::string got = Echo(ch, want);
        if (got != want) failures[t] = "echo " + got;
      }
    });
  }
  for (auto& th : threads) th.join();
  for (size_t t = 0; t < failures.size(); ++t) ASSERT_EQ(failures[t], "") << "thread " << t;
  const rsc_prc_cntr_t after = Counters();
  const rsc_prc_cntr_t* c = &after;
  EXPECT_EQ(c->qbx_send_to_server_succ - before.qbx_send_to_server_succ, static_cast<uint32_t>(kSenders * kRounds));
  EXPECT_EQ(c->qbx_send_to_server_bytes - before.qbx_send_to_server_bytes, static_cast<uint32_t>(sent_bytes));
  // Each thread received its opened message and its echoes.
  EXPECT_EQ(c->qbx_receive_message_cli_succ - before.qbx_receive_message_cli_succ,
            static_cast<uint32_t>(kSenders * (1 + kRounds / 30)));
  EXPECT_EQ(c->qbx_receive_message_srv_succ - before.qbx_receive_message_srv_succ,
            static_cast<uint32_t>(kReceivers * (1 + kRounds / 3)));
  stand_in::Stop(engine);
}

// Writes to the link: counted when a call of the test that waits for
// nothing makes them.
std::atomic<int> g_writes_in_call{0};
thread_local bool t_in_call = false;
long (*g_real_send)(int, const void*, size_t, int) = nullptr;
long CountingSend(int s, const void* buf, size_t len, int flags) {
  if (t_in_call) ++g_writes_in_call;
  return g_real_send(s, buf, len, flags);
}

// With the polling thread running, a call that sends only queues its
// request: the poll loop writes it (its wait ends for it), or the wait of
// a receive. Opens and closes wait for nothing (no credit is charged to
// them); each open's answer still comes.
TEST(ThreadsOfOneProgram, ASendOnlyQueuesAndThePollLoopWritesIt) {
  const pid_t engine = StartEngine();
  ASSERT_NE(OpenClient(), 0u);  // the polling thread runs
  g_real_send = knl_ws.send_hs;
  SetSend(CountingSend);
  constexpr int kRounds = 100;
  std::string failure;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds && failure.empty(); ++i) {
    uint32_t ch = 0;
    t_in_call = true;
    qbx_status_t sts = qbx_open_channel(&ch, kClient, "fac", nullptr, nullptr, nullptr, 0, nullptr);
    t_in_call = false;
    if (sts != QBX_STS_OK) {
      failure = "open " + std::to_string(sts);
      break;
    }
    const uint32_t list[2] = {ch, 0};
    char buf[64];
    uint32_t got = 0;
    api_msgsb_t sb{};
    if (qbx_receive_message(&got, 0, list, buf, sizeof buf, 20000, &sb) != QBX_STS_OK || sb.msgtype != kMtOpened)
      failure = "no opened message for " + std::to_string(ch);
    t_in_call = true;
    sts = qbx_close_channel(ch, 0);
    t_in_call = false;
    if (sts != QBX_STS_OK) failure = "close " + std::to_string(sts);
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  SetSend(g_real_send);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(g_writes_in_call.load(), 0) << "the calls wrote to the link themselves";
  std::printf("an open, its opened message and a close: %.2f ms\n", ms / kRounds);
  // A broadcast whose echo is only looked for, never waited for: the poll
  // loop alone writes the request and reads the echo.
  const uint32_t ch = OpenClient();
  ASSERT_NE(ch, 0u);
  const uint32_t list[2] = {ch, 0};
  const auto looked = std::chrono::steady_clock::now();
  for (int i = 0; i < 20 && failure.empty(); ++i) {
    const std::string want = "l" + std::to_string(i);
    ASSERT_EQ(qbx_broadcast_event(ch, 0, want.data(), static_cast<uint32_t>(want.size()), 1, "*", nullptr),
              QBX_STS_OK);
    char buf[64];
    uint32_t got = 0;
    api_msgsb_t sb{};
    const bool came = WaitFor([&] { return qbx_receive_message(&got, 0, list, buf, sizeof buf, 0, &sb) == QBX_STS_OK; },
                              20);
    if (!came || std::string(buf, sb.msglen) != want) failure = "no echo of " + want;
  }
  EXPECT_EQ(failure, "");
  std::printf("a broadcast and its echo, looked for: %.2f ms\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - looked).count() / 20);
  stand_in::Stop(engine);
}

// Messages of the engine that are dropped (for a channel the program does
// not have) are not taken as arrivals: they neither end the polling
// thread's poll nor call the wake-up routine, which is called once per
// poll of 100 ms while nothing is queued.
TEST(ThreadsOfOneProgram, DroppedMessagesDoNotEndAPoll) {
  const pid_t engine = StartEngine();
  ASSERT_EQ(qbx_set_wakeup(CountWakeup), QBX_STS_OK);
  const uint32_t ch = OpenClient();
  ASSERT_NE(ch, 0u);
  const uint32_t before = g_wakeups;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Echo(ch, kDropRequest), "dropped");
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const uint32_t calls = g_wakeups - before;
  // The engine took more than kDropped * 20 ms: a poll that each dropped
  // message ended would call the routine kDropped times.
  EXPECT_LE(calls, static_cast<uint32_t>(ms / 100) + 3) << calls << " wake-ups in " << ms << " ms";
  ASSERT_EQ(qbx_set_wakeup(nullptr), QBX_STS_OK);
  stand_in::Stop(engine);
}

// An older call that waits for the engine (a start waiting for its block of
// ids) holds no lock of its own meanwhile: the polling thread's wake-up,
// which completes the older calls, goes on while it waits.
TEST(EngineRestart, TheWakeUpGoesOnWhileAnOlderCallWaitsForTheEngine) {
  g_tid_delay_ms = 2000;
  const pid_t engine = StartEngine();
  g_tid_delay_ms = 0;
  uint16_t ch = 0;
  ASSERT_EQ(WithinSeconds(20, [&ch] { return DeclareRequester(&ch); }), IOS_CC_NORMAL);
  ASSERT_TRUE(WaitFor([] { return OlderWakeups() > 0; }, 10));
  std::atomic<bool> done{false};
  std::atomic<uint32_t> result{0};
  std::thread starter([&] {
    ios_txsb_t txsb{};
    result = static_cast<uint32_t>(qbx_start_tx(ch, 0, &txsb, ""));
    done = true;
  });
  const uint32_t before = OlderWakeups();
  const bool went_on = WaitFor([&] { return done || OlderWakeups() >= before + 5; }, 20);
  EXPECT_TRUE(went_on && !done) << "the wake-up stood still while the start waited";
  ASSERT_TRUE(WaitFor([&] { return done.load(); }, 20));
  starter.join();
  EXPECT_EQ(result.load(), IOS_CC_NORMAL);
  stand_in::Stop(engine);
}

// The polling thread is made by the thread layer: with QBX_THR_DBG its
// trace tells of the new thread. The check runs this test program once
// more with the switches set; that run starts the thread, the first run
// reads its trace.
TEST(PollingThread, IsCreatedByTheThreadLayer) {
  if (std::getenv("POLLING_THREAD_CHILD")) {
    const pid_t engine = StartEngine();
    EXPECT_NE(OpenClient(), 0u);
    stand_in::Stop(engine);
    return;
  }
  std::string text;
  const int status = router_test::RunThisProgram(
      "PollingThread.*", {{"POLLING_THREAD_CHILD", "1"}, {"TST_DBG", "1"}, {"QBX_THR_DBG", "1"}}, {}, &text);
  EXPECT_EQ(status, 0) << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
  EXPECT_NE(text.find("knl_thr_create_thread\n"), std::string::npos);
  EXPECT_NE(text.find("New thread "), std::string::npos);
}

}  // namespace
