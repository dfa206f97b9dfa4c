// The older event-flag interface against a stand-in engine in a child
// process: what the engine sends back completes the older calls' requests,
// with the status blocks, event flags and completion routines they promise.
#include <cstdint>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/api.h"
#include "router/lib/kernel/ddc.h"

#include "router/lib/api/api_chan.h"
#include "router/lib/api/ios.h"
#include "router/lib/api/tests/stand_in_engine.h"
#include "router/lib/txn/crm.h"

extern "C" {
qbx_status_t qbx_start_tx(uint32_t channel, uint32_t flags, ...);
uint32_t qbx_dcl_tx_prcw(uint8_t* efn, uint16_t* ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                         uint32_t astprm, const char* facnam, const ios_access_t* access, const void* datpar,
                         ios_evtast_t evtast, const ios_evtmsk_t* evtmsk, void* resadr, const char* evtnam);
uint32_t qbx_enq_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                     uint32_t astprm, const void* bufadr, uint16_t buflen, const ios_evtmsk_t* evtmsk,
                     uint32_t evtsts, const char* evtnam);
uint32_t qbx_deq_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr, uint32_t astprm,
                    void* bufadr, uint16_t buflen);
uint32_t qbx_deq_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                     uint32_t astprm, void* bufadr, uint16_t buflen);
uint32_t qbx_commit_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                        uint32_t astprm);
uint32_t qbx_abort_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                       uint32_t astprm, uint32_t rsnsts);
}

namespace {

constexpr int32_t kMtReply = 3, kMtUserEvent = 6, kMtAccepted = 7, kMtRejected = 8, kMtOpened = 9;

uint32_t Last(const crm_qbx_tid_t& t) {
  uint32_t v;
  memcpy(&v, t.bytes + 24, 4);
  return v;
}

std::string StatusData(qbx_status_t status, uint32_t reason) {
  std::string d(8, '\0');
  memcpy(d.data(), &status, 4);
  memcpy(d.data() + 4, &reason, 4);
  return d;
}

// The message text tells the engine what to do: "reply:TEXT" replies TEXT,
// "reject" rejects the transaction (a server's abort with reason 77),
// anything else gets no answer. A client's accept is accepted.
void Answer(int32_t code, const std::vector<uint8_t>& b) {
  if (b.size() < 20) return;
  uint32_t ipchdl, channel;
  memcpy(&ipchdl, b.data() + 4, 4);
  memcpy(&channel, b.data() + 8, 4);
  switch (code) {
    case API_EVT_APP2ACP_OPEN_CLIENT:
      stand_in::ToApp(ipchdl, channel, kMtOpened, 0, StatusData(QBX_STS_OK, 0));
      return;
    case API_EVT_APP2ACP_GET_TID:
      stand_in::ToAppTidBlock(ipchdl, 0x100);
      return;
    case API_EVT_APP2ACP_BROADCAST_CLIENT:  // the event comes back to the channel that sent it
      stand_in::ToApp(ipchdl, channel, kMtUserEvent, 0, "event");
      return;
    case API_EVT_APP2ACP_SEND_FIRST:
    case API_EVT_APP2ACP_SEND_STARTED:
    case API_EVT_APP2ACP_SEND_NEXT:
    case API_EVT_APP2ACP_ACCEPT_CLIENT: {
      crm_fe_request rq;
      if (!crm_read_fe_request(static_cast<uint32_t>(code), b.data(), b.size(), &rq)) return;
      const std::string text(rq.data.begin(), rq.data.end());
      if (code == API_EVT_APP2ACP_ACCEPT_CLIENT) {
        stand_in::ToApp(ipchdl, channel, kMtAccepted, Last(rq.tid), StatusData(QBX_STS_OK, 0));
      } else if (text.rfind("reply:", 0) == 0) {
        stand_in::ToApp(ipchdl, channel, kMtReply, Last(rq.tid), text.substr(6));
      } else if (text == "reject") {
        stand_in::ToApp(ipchdl, channel, kMtRejected, Last(rq.tid), StatusData(QBX_STS_SRVABOTX, 77));
      }
      return;
    }
    default:
      return;
  }
}

// The engine's counters once it has dropped a message more than `before`
// shows (or after 20 seconds).
ios_prv_cntr_t MessageDropped(const ios_prv_cntr_t& before) {
  ios_prv_cntr_t after;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ios_get_private_counters(&after);
  } while (after.ios_cn_dl_msg == before.ios_cn_dl_msg && std::chrono::steady_clock::now() < deadline);
  return after;
}

std::vector<uint32_t> g_ast_calls;
std::vector<int> g_ast_inside;  // whether each call ran inside the engine's wake-up
void Ast(uint32_t prm) {
  g_ast_calls.push_back(prm);
  g_ast_inside.push_back(ios_inside_wakeup());
}

class OlderEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine_ = stand_in::Start(Answer, {2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 21u});
  }
  static void TearDownTestSuite() { stand_in::Stop(engine_); }
  void SetUp() override {
    ASSERT_EQ(qbx_dcl_tx_prcw(&efn_, &ch_, 2, &txsb_, nullptr, 0, "fac", nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr),
              IOS_CC_NORMAL);
    ASSERT_EQ(txsb_.status, IOS_CC_NORMAL);
    EXPECT_EQ(efn_, 1);
  }
  uint32_t Enq(const std::string& text) {
    return qbx_enq_txw(&efn_, ch_, 0, &txsb_, nullptr, 0, text.data(), static_cast<uint16_t>(text.size()), nullptr,
                       0, nullptr);
  }
  uint8_t efn_ = 0;
  uint16_t ch_ = 0;
  ios_txsb_t txsb_{};
  static pid_t engine_;
};

pid_t OlderEngine::engine_ = 0;

TEST_F(OlderEngine, ADequeueGetsTheReplyAndACommitTheAcceptedOutcome) {
  ASSERT_EQ(static_cast<uint32_t>(qbx_start_tx(ch_, 0, &txsb_, static_cast<const char*>(nullptr))), IOS_CC_NORMAL);
  EXPECT_EQ(txsb_.status, 1u);
  ASSERT_EQ(Enq("reply:hello"), IOS_CC_NORMAL);
  EXPECT_EQ(txsb_.status, 1u);
  char buf[32] = {};
  ASSERT_EQ(qbx_deq_txw(&efn_, ch_, 0, &txsb_, nullptr, 0, buf, sizeof buf), IOS_CC_NORMAL);
  EXPECT_EQ(txsb_.status, IOS_CC_NORMAL);
  EXPECT_EQ(txsb_.overlay, 5u);
  EXPECT_STREQ(buf, "hello");
  uint8_t txid[8];
  memcpy(txid, txsb_.txid, 8);
  g_ast_calls.clear();
  g_ast_inside.clear();
  ASSERT_EQ(qbx_commit_txw(&efn_, ch_, 0, &txsb_, Ast, 42), IOS_CC_NORMAL);
  EXPECT_EQ(txsb_.status, IOS_CC_COMMIT);
  EXPECT_EQ(memcmp(txid, txsb_.txid, 8), 0);  // the same transaction
  EXPECT_EQ(efn_, 1);
  EXPECT_EQ(g_ast_calls, std::vector<uint32_t>{42});
  // The completion ran on the polling thread inside the wake-up, which
  // has ended since.
  EXPECT_EQ(g_ast_inside, std::vector<int>{1});
  EXPECT_EQ(ios_inside_wakeup(), 0);
}

TEST_F(OlderEngine, AShortBufferGetsTheFirstBytesAndTheFullLength) {
  ASSERT_EQ(static_cast<uint32_t>(qbx_start_tx(ch_, 0, &txsb_, "0 00:00:05")), IOS_CC_NORMAL);
  ASSERT_EQ(Enq("reply:0123456789"), IOS_CC_NORMAL);
  char buf[8] = {};
  ASSERT_EQ(qbx_deq_txw(&efn_, ch_, 0, &txsb_, nullptr, 0, buf, 4), IOS_CC_NORMAL);
  EXPECT_EQ(txsb_.status, IOS_CC_TRUNCATED);
  EXPECT_EQ(txsb_.overlay, 10u);
  EXPECT_STREQ(buf, "0123");
  ASSERT_EQ(qbx_commit_txw(&efn_, ch_, 0, &txsb_, nullptr, 0), IOS_CC_NORMAL);
  EXPECT_EQ(txsb_.status, IOS_CC_COMMIT);
}

TEST_F(OlderEngine, ARejectionCompletesThePendingDequeueWithItsReason) {
  ASSERT_EQ(static_cast<uint32_t>(qbx_start_tx(ch_, 0, &txsb_, static_cast<const char*>(nullptr))), IOS_CC_NORMAL);
  ASSERT_EQ(Enq("reject"), IOS_CC_NORMAL);
  char buf[8];
  ASSERT_EQ(qbx_deq_txw(&efn_, ch_, 0, &txsb_, nullptr, 0, buf, sizeof buf), IOS_CC_NORMAL);
  EXPECT_EQ(txsb_.status, IOS_CC_ABORT);
  EXPECT_EQ(txsb_.overlay, 77u);
  // The transaction is over: the channel is idle again.
  EXPECT_EQ(qbx_commit_txw(&efn_, ch_, 0, &txsb_, nullptr, 0), IOS_CC_CHNOTACTIVE);
  EXPECT_EQ(static_cast<uint32_t>(qbx_start_tx(ch_, 0, &txsb_, static_cast<const char*>(nullptr))), IOS_CC_NORMAL);
  EXPECT_EQ(qbx_abort_txw(&efn_, ch_, 0, &txsb_, nullptr, 0, 0), IOS_CC_NORMAL);
}

// A rejection that finds no request waiting leaves the transaction
// rejected: the next commit tells it, and the channel is idle after it.
TEST_F(OlderEngine, ARejectionWithoutAWaitingRequestIsToldByTheNextCommit) {
  ASSERT_EQ(static_cast<uint32_t>(qbx_start_tx(ch_, 0, &txsb_, static_cast<const char*>(nullptr))), IOS_CC_NORMAL);
  ios_prv_cntr_t before, after;
  ios_get_private_counters(&before);
  ASSERT_EQ(Enq("reject"), IOS_CC_NORMAL);
  // The rejection has been processed once its message is gone.
  after = MessageDropped(before);
  ASSERT_GT(after.ios_cn_dl_msg, before.ios_cn_dl_msg);
  g_ast_calls.clear();
  EXPECT_EQ(qbx_commit_txw(&efn_, ch_, 0, &txsb_, Ast, 9), IOS_CC_ABORTPEND);
  EXPECT_EQ(txsb_.status, IOS_CC_ABORT);
  EXPECT_EQ(txsb_.overlay, 77u);
  EXPECT_EQ(g_ast_calls, std::vector<uint32_t>{9});
  EXPECT_EQ(qbx_commit_txw(&efn_, ch_, 0, &txsb_, nullptr, 0), IOS_CC_CHNOTACTIVE);
}

TEST_F(OlderEngine, ACommitWhileADequeueWaitsCompletesBoth) {
  ASSERT_EQ(static_cast<uint32_t>(qbx_start_tx(ch_, 0, &txsb_, static_cast<const char*>(nullptr))), IOS_CC_NORMAL);
  ASSERT_EQ(Enq("no answer"), IOS_CC_NORMAL);
  uint8_t deq_efn = 0;
  ios_txsb_t deq_txsb{};
  char buf[8];
  ASSERT_EQ(qbx_deq_tx(&deq_efn, ch_, 0, &deq_txsb, nullptr, 0, buf, sizeof buf), IOS_CC_NORMAL);
  EXPECT_EQ(deq_efn, 0);
  ASSERT_EQ(qbx_commit_txw(&efn_, ch_, 0, &txsb_, nullptr, 0), IOS_CC_NORMAL);
  EXPECT_EQ(txsb_.status, IOS_CC_COMMIT_DEQ_PENDING);
  EXPECT_EQ(deq_efn, 1);
  EXPECT_EQ(deq_txsb.status, IOS_CC_DEQ_COMMITTED);
}

TEST_F(OlderEngine, AnAbortCompletesAtOnceAndTheChannelStartsAgain) {
  ASSERT_EQ(static_cast<uint32_t>(qbx_start_tx(ch_, 0, &txsb_, static_cast<const char*>(nullptr))), IOS_CC_NORMAL);
  EXPECT_EQ(static_cast<uint32_t>(qbx_start_tx(ch_, 0, &txsb_, static_cast<const char*>(nullptr))), IOS_CC_TXACTIVE);
  ASSERT_EQ(Enq("no answer"), IOS_CC_NORMAL);
  efn_ = 0;
  ASSERT_EQ(qbx_abort_txw(&efn_, ch_, 0, &txsb_, nullptr, 0, 5), IOS_CC_NORMAL);
  EXPECT_EQ(txsb_.status, IOS_CC_NORMAL);
  EXPECT_EQ(efn_, 1);
  char buf[8];
  EXPECT_EQ(qbx_deq_txw(&efn_, ch_, 0, &txsb_, nullptr, 0, buf, sizeof buf), IOS_CC_CHNOTACTIVE);
  EXPECT_EQ(static_cast<uint32_t>(qbx_start_tx(ch_, 0, &txsb_, static_cast<const char*>(nullptr))), IOS_CC_NORMAL);
  EXPECT_EQ(qbx_abort_txw(&efn_, ch_, 0, &txsb_, nullptr, 0, 0), IOS_CC_NORMAL);
}

// The Basic-callable forms: the access as a text, 32-bit lengths checked
// before they narrow, and the error text copied into the caller's buffer.
TEST_F(OlderEngine, TheBasicCallableFormsRunATransaction) {
  uint16_t vb_ch = 0;
  const qbxvb_evtmsk_type mask = {0x2, 0, 0, 0};
  ASSERT_EQ(qbxvb_dcl_tx_prcw(&efn_, &vb_ch, 2, &txsb_, nullptr, 0, "fac", "ACCESS", 0x1234, nullptr, 0, &mask,
                              "VB"),
            IOS_CC_NORMAL);
  EXPECT_EQ(txsb_.status, IOS_CC_NORMAL);
  ASSERT_NE(vb_ch, 0);
  ASSERT_EQ(qbxvb_start_tx(vb_ch, 0, &txsb_, nullptr), IOS_CC_NORMAL);
  std::vector<char> big(65536 + 7, 'x');
  EXPECT_EQ(qbxvb_enq_txw(&efn_, vb_ch, 0, &txsb_, nullptr, 0, big.data(), static_cast<uint32_t>(big.size()), nullptr,
                          0, nullptr),
            IOS_CC_INVBUFLEN);  // not taken as 7 bytes
  const std::string text = "reply:basic";
  ASSERT_EQ(qbxvb_enq_txw(&efn_, vb_ch, 0, &txsb_, nullptr, 0, text.data(), static_cast<uint32_t>(text.size()),
                          nullptr, 0, nullptr),
            IOS_CC_NORMAL);
  std::vector<char> buf(100000, 0);
  ASSERT_EQ(qbxvb_deq_txw(&efn_, vb_ch, 0, &txsb_, nullptr, 0, buf.data(), static_cast<uint32_t>(buf.size())),
            IOS_CC_NORMAL);
  EXPECT_STREQ(buf.data(), "basic");
  ASSERT_EQ(qbxvb_commit_txw(&efn_, vb_ch, 0, &txsb_, nullptr, 0), IOS_CC_NORMAL);
  EXPECT_EQ(txsb_.status, IOS_CC_COMMIT);
  EXPECT_EQ(qbxvb_dcl_tx_prcw(&efn_, &vb_ch, 1, &txsb_, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr),
            IOS_CC_NORMAL);

  char out[QBXVB_TEXT_LEN];
  memset(out, 'z', sizeof out);
  EXPECT_EQ(qbxvb_error_text(0x12345678, out), 1u);
  EXPECT_STREQ(out, "Not an QBX error code - no text");
  EXPECT_EQ(qbxvb_error_text(IOS_CC_INVCHANNEL, out), 1u);
  EXPECT_STREQ(out, qbx_error_text_v3(QBX_STS_INVCHANNEL));
  EXPECT_LT(strlen(out), sizeof out);
}

// An event reaches a channel that the Basic-callable form declared with an
// event buffer through the callback message to its window, which cannot be
// posted here: the failed post is counted. A channel of the exported
// declaration drops its events without a post.
TEST_F(OlderEngine, AnEventGoesToTheWindowOfAChannelWithAnEventBuffer) {
  uint16_t vb_ch = 0;
  char evtbuf[64] = {};
  ASSERT_EQ(qbxvb_dcl_tx_prcw(&efn_, &vb_ch, 2, &txsb_, nullptr, 0, "fac", nullptr, 0x1234, evtbuf, sizeof evtbuf,
                              nullptr, "VB"),
            IOS_CC_NORMAL);
  const struct {
    uint16_t ch;
    uint32_t posts;
  } cases[] = {{ch_, 0}, {vb_ch, 1}};
  for (const auto& c : cases) {
    ios_prv_cntr_t before, after;
    ios_get_private_counters(&before);
    const std::string text = "to-all";
    ASSERT_EQ(qbx_enq_txw(&efn_, c.ch, 1, &txsb_, nullptr, 0, text.data(), static_cast<uint16_t>(text.size()),
                          nullptr, 0, nullptr),
              IOS_CC_NORMAL);
    // The event has been processed once the engine has dropped its message.
    after = MessageDropped(before);
    ASSERT_GT(after.ios_cn_dl_msg, before.ios_cn_dl_msg) << c.ch;
    EXPECT_EQ(after.ios_cn_call_pm - before.ios_cn_call_pm, c.posts) << c.ch;
  }
  EXPECT_EQ(qbxvb_dcl_tx_prcw(&efn_, &vb_ch, 1, &txsb_, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr),
            IOS_CC_NORMAL);
}

// The engine counts the blocks it makes and deletes and the wake-ups and
// waits it runs; its block types are known to the type registry with the
// sizes of their layouts.
TEST_F(OlderEngine, CountsItsBlocksAndRegistersTheirTypes) {
  ios_prv_cntr_t before;
  ios_get_private_counters(&before);
  EXPECT_STREQ(before.ios_tag, "QBX IOS cntrs");
  ASSERT_EQ(static_cast<uint32_t>(qbx_start_tx(ch_, 0, &txsb_, static_cast<const char*>(nullptr))), IOS_CC_NORMAL);
  ASSERT_EQ(Enq("reply:x"), IOS_CC_NORMAL);
  char buf[16] = {};
  ASSERT_EQ(qbx_deq_txw(&efn_, ch_, 0, &txsb_, nullptr, 0, buf, sizeof buf), IOS_CC_NORMAL);
  ASSERT_EQ(qbx_commit_txw(&efn_, ch_, 0, &txsb_, nullptr, 0), IOS_CC_NORMAL);
  ios_prv_cntr_t after;
  ios_get_private_counters(&after);
  EXPECT_EQ(after.ios_cn_cr_txcb - before.ios_cn_cr_txcb, 1u);
  EXPECT_EQ(after.ios_cn_dl_txcb - before.ios_cn_dl_txcb, 1u);
  EXPECT_EQ(after.ios_cn_cr_trcb - before.ios_cn_cr_trcb, 2u);  // the dequeue and the commit
  EXPECT_EQ(after.ios_cn_dl_trcb - before.ios_cn_dl_trcb, 2u);
  EXPECT_GE(after.ios_cn_recv_msg - before.ios_cn_recv_msg, 2u);  // the reply and the outcome
  EXPECT_EQ(after.ios_cn_cr_msg - before.ios_cn_cr_msg, after.ios_cn_recv_msg - before.ios_cn_recv_msg);
  EXPECT_GT(after.ios_cn_call_wakeup, before.ios_cn_call_wakeup);
  EXPECT_EQ(after.ios_cn_call_sync - before.ios_cn_call_sync, 2u);
  EXPECT_EQ(after.ios_cn_call_sync_done - before.ios_cn_call_sync_done, 2u);
  EXPECT_GE(after.ios_cn_messages_max, 1u);
  // The process's counter block counts the same.
  EXPECT_GE(own_process_counters_ptr->ios_cn_cr_txcb, after.ios_cn_cr_txcb);

  const struct {
    int dtype;
    const char* name;
    uint32_t size;
  } types[] = {{2701, "ios_txcb_t", sizeof(ios_txcb_t)},
               {2702, "ios_trcb_t", sizeof(ios_trcb_t)},
               {2703, "ios_ccb_t", sizeof(ios_ccb_t)},
               {2704, "ios_msg_t", sizeof(ios_msg_t)}};
  for (const auto& t : types) {
    ASSERT_NE(ddc_dtype_to_dsdef(t.dtype), nullptr) << t.name;
    EXPECT_STREQ(ddc_typename_from_dtype(t.dtype), t.name);
    EXPECT_EQ(ddc_dtype_to_size(t.dtype), t.size) << t.name;
    // The field text lays the fields out as the block is.
    uintptr_t len = 0;
    ASSERT_EQ(ddc_find_fields(ddc_dtype_to_dsdef(t.dtype), &len, "", nullptr, nullptr), QBX_STS_OK) << t.name;
    EXPECT_EQ(len, t.size) << t.name;
  }
}

}  // namespace
