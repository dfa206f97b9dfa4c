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

#include "router/lib/api/api_chan.h"
#include "router/lib/api/ios.h"
#include "router/lib/api/tests/stand_in_engine.h"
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
uint32_t qbx_dcl_tx_prcw(uint8_t* efn, uint16_t* ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                         uint32_t astprm, const char* facnam, const ios_access_t* access, const void* datpar,
                         ios_evtast_t evtast, const ios_evtmsk_t* evtmsk, void* resadr, const char* evtnam);
}

namespace {

constexpr uint32_t kClient = 0x1;
constexpr int32_t kMtUserEvent = 6, kMtOpened = 9;
// Where a broadcast request's format text starts (api_msg_broadcast_t).
constexpr size_t kBroadcastFixedLen = 56;

// An open is answered with the opened message; a broadcast comes back to
// the channel that sent it as a user event carrying the broadcast's data.
void Answer(int32_t code, const std::vector<uint8_t>& b) {
  if (b.size() < 20) return;
  uint32_t ipchdl, channel;
  memcpy(&ipchdl, b.data() + 4, 4);
  memcpy(&channel, b.data() + 8, 4);
  if (code == API_EVT_APP2ACP_OPEN_CLIENT) {
    std::string status(8, '\0');
    const qbx_status_t ok = QBX_STS_OK;
    memcpy(status.data(), &ok, 4);
    stand_in::ToApp(ipchdl, channel, kMtOpened, 0, status);
  } else if (code == API_EVT_APP2ACP_BROADCAST_CLIENT && b.size() > kBroadcastFixedLen) {
    const char* fmt = reinterpret_cast<const char*>(b.data() + kBroadcastFixedLen);
    const size_t at = kBroadcastFixedLen + strnlen(fmt, b.size() - kBroadcastFixedLen) + 1;
    if (at <= b.size()) stand_in::ToApp(ipchdl, channel, kMtUserEvent, 0, std::string(b.begin() + at, b.end()));
  }
}

const std::vector<uint32_t> kCodes = {API_EVT_APP2ACP_OPEN_CLIENT, API_EVT_APP2ACP_CLOSE_CLIENT,
                                      API_EVT_APP2ACP_BROADCAST_CLIENT};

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

// Opens a client channel and takes its opened message.
uint32_t OpenClient() {
  uint32_t ch = 0;
  if (qbx_open_channel(&ch, kClient, "fac", nullptr, nullptr, nullptr, 0, nullptr) != QBX_STS_OK) return 0;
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
    uint8_t efn = 0;
    uint16_t ch = 0;
    ios_txsb_t txsb{};
    const uint32_t cc = qbx_dcl_tx_prcw(&efn, &ch, 2, &txsb, nullptr, 0, "fac", nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
    return cc == IOS_CC_NORMAL ? txsb.status : cc;
  };
  ASSERT_EQ(WithinSeconds(20, declare), IOS_CC_NORMAL);

  stand_in::Stop(engine);
  ASSERT_TRUE(WaitFor(EngineGone, 10));
  ASSERT_TRUE(WaitUntilStill(OlderWakeups));
  engine = StartEngine();
  EXPECT_EQ(WithinSeconds(20, declare), IOS_CC_NORMAL);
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

}  // namespace
