// The command server never waits inside the interface: an operator's send
// or broadcast that is short of flow-control credit is held, its window
// gets nothing, and the call goes out when the engine's credit comes, its
// status then in the window. A stand-in engine in a child process grants
// each credit request late.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/api_chan.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/api/tests/stand_in_engine.h"
#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_api.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_table.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/kernel/tests/net_fixture.h"
#include "router/lib/netcfg/tests/trace_capture.h"

namespace {

constexpr int32_t kMtUserEvent = 6, kMtOpened = 9;
constexpr uint32_t kWindow = 4242;
constexpr double kCreditDelay = 1.0;

// The engine opens channels, hands out a block of ids, and tells the
// channel with a user event each send and broadcast that reached it.
void Answer(int32_t code, const std::vector<uint8_t>& b) {
  if (b.size() < 20) return;
  uint32_t ipchdl, channel;
  memcpy(&ipchdl, b.data() + 4, 4);
  memcpy(&channel, b.data() + 8, 4);
  switch (code) {
    case API_EVT_APP2ACP_OPEN_CLIENT:
      stand_in::ToApp(ipchdl, channel, kMtOpened, 0, std::string(8, '\0'));
      return;
    case API_EVT_APP2ACP_GET_TID:
      stand_in::ToAppTidBlock(ipchdl, 0x100);
      return;
    case API_EVT_APP2ACP_SEND_FIRST:
    case API_EVT_APP2ACP_SEND_STARTED:
    case API_EVT_APP2ACP_SEND_NEXT:
    case API_EVT_APP2ACP_BROADCAST_CLIENT:
      stand_in::ToApp(ipchdl, channel, kMtUserEvent, 0, "got " + std::to_string(code));
      return;
    default:
      return;
  }
}

std::string g_out;
void Collect(const char* line) { g_out += line; }
void ParseError(const char* text) { g_out += std::string(text) + "\n"; }

class ApiCallsCredit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stand_in::CreditDelaySeconds() = kCreditDelay;
    engine_ = stand_in::Start(Answer, {2u, 3u, 6u, 7u, 8u, 9u, 10u, 21u});
    cifapi_first_call();
  }
  static void TearDownTestSuite() { stand_in::Stop(engine_); }
  void SetUp() override {
    saved_state_ = cif_state;
    cif_state = CIF_SERVER;
    cif_set_line_sink(Collect);
    configure_output(1024, 8);
  }
  void TearDown() override {
    cifapi_last_call();
    cur_req_ptr = nullptr;
    cif_set_line_sink(cif_terminal_write);
    cif_state = saved_state_;
  }
  // Runs one command line as the command server would, for the window;
  // what the window got at once.
  std::string Run(const std::string& line) {
    g_out.clear();
    std::memset(&req_, 0, sizeof req_);
    req_.header.term_id = kWindow;
    cur_req_ptr = &req_;
    set_error_code(QBX_STS_OK);
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    cdu_parse_and_dispatch(buf.data(), nullptr, "QBX> ", nullptr, ParseError, *cif_init_cdu_table());
    return g_out;
  }
  // Runs the command server's loop until no call is held; what the window
  // got meanwhile.
  std::string UntilNothingHeld() {
    g_out.clear();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (cifapi_pending_calls() != 0 && std::chrono::steady_clock::now() < end) {
      evt_dispatch();
      cifapi_main_loop_pass();
      tim_dispatch();
      knl_io_poll(20);
    }
    EXPECT_EQ(cifapi_pending_calls(), 0);
    return g_out;
  }
  // One message of the channel, as the window prints it.
  std::string Receive() {
    const std::string out = Run("QBX_RECEIVE_MESSAGE /CHANNEL_NAME=C /TIME_OUT_MS=20000");
    return out.empty() ? UntilNothingHeld() : out;
  }
  static pid_t engine_;
  cif_cmd_req_t req_{};
  int saved_state_ = 0;
};

pid_t ApiCallsCredit::engine_ = 0;

TEST_F(ApiCallsCredit, ASendShortOfCreditIsHeldUntilTheCreditComes) {
  const std::string ok = "%QBX-S-OK, normal successful completion\n";
  ASSERT_EQ(Run("QBX_OPEN_CHANNEL /CLIENT /FACILITY=EXAMPLE /CHANNEL_NAME=C"), ok);
  ASSERT_NE(Receive().find("qbx_mt_opened"), std::string::npos);
  // The first start waits for the block of ids.
  EXPECT_EQ(Run("QBX_START_TX /CHANNEL_NAME=C"), "");
  EXPECT_EQ(UntilNothingHeld(), ok);

  // Send (frontend to router) and broadcast (its broadcast direction) each
  // find no credit yet: the call is held and the window gets nothing, not
  // even its status, until the engine's grant comes.
  for (const char* line : {"QBX_SEND_TO_SERVER hello /CHANNEL_NAME=C",
                           "QBX_BROADCAST_EVENT hi /EVENT_NUMBER=5 /RECIPIENT_SPEC=* /CHANNEL_NAME=C"}) {
    EXPECT_EQ(Run(line), "") << line;
    EXPECT_EQ(cifapi_pending_calls(), 1) << line;
    EXPECT_EQ(cur_req_ptr, nullptr) << line;  // the request is held with the call
    EXPECT_EQ(UntilNothingHeld(), ok) << line;
  }
  // With the credit granted the next send goes at once.
  EXPECT_EQ(Run("QBX_SEND_TO_SERVER again /CHANNEL_NAME=C"), ok);

  // The engine got the held send as the first message after the start
  // (code 9), then the broadcast and the next send (code 10), each once.
  std::string got;
  for (int i = 0; i < 3; ++i) got += Receive();
  size_t at = 0;
  for (const std::string piece : {"got 9", "got 6", "got 10"}) {
    const size_t found = got.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\n" << got;
    at = found + piece.size();
  }
  EXPECT_EQ(got.find("got ", at), std::string::npos) << got;
}

// A receive that finds nothing ends at once when its time-out is under a
// second: the time-out runs through the same ending as every parked call
// that is given up, and the trace shows each step.
TEST_F(ApiCallsCredit, AReceiveThatFindsNothingEndsThroughTheParkedCallsEnding) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  const std::string ok = "%QBX-S-OK, normal successful completion\n";
  ASSERT_EQ(Run("QBX_OPEN_CHANNEL /CLIENT /FACILITY=EXAMPLE /CHANNEL_NAME=QUIET"), ok);
  std::string opened = Run("QBX_RECEIVE_MESSAGE /CHANNEL_NAME=QUIET /TIME_OUT_MS=20000");
  if (opened.empty()) opened = UntilNothingHeld();
  ASSERT_NE(opened.find("qbx_mt_opened"), std::string::npos) << opened;
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("CIF<*"));
  trace.Since();
  EXPECT_EQ(Run("QBX_RECEIVE_MESSAGE /CHANNEL_NAME=QUIET /TIME_OUT_MS=0"),
            "%QBX-F-TIMOUT, call to qbx_receive_message timed out\n");
  EXPECT_EQ(cifapi_pending_calls(), 0);
  const std::vector<std::string> lines = trace.Since();
  trace.Stop();
  EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(
      lines, {"cifapi__satisfy_receive() - timeout=0", "cifapi__pseudo_timer_fire() calling cifapi__cb_timout_expired()",
              "cifapi__cb_timout_expired() - issuing timeout error message!",
              "cifapi__trash_a_receiver() - status: " + std::to_string(QBX_STS_TIMOUT)}))
      << netcfg_testing::TraceCapture::Joined(lines);
  // The parked call is named by its address in hexadecimal after one "0x".
  size_t named = 0;
  for (const std::string& l : lines) {
    if (l.find("creating receiver ") == std::string::npos && l.find("destroying receiver ") == std::string::npos)
      continue;
    ++named;
    EXPECT_TRUE(std::regex_search(l, std::regex("receiver 0x[0-9a-f]+$"))) << l;
  }
  EXPECT_EQ(named, 2u) << netcfg_testing::TraceCapture::Joined(lines);
}

}  // namespace
