// The older event-flag interface without an engine: event masks, time texts,
// status conversions and the checks each call makes before anything is sent.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/api_chan.h"
#include "router/lib/api/ios.h"
#include "router/lib/kernel/tests/kernel_env.h"

extern "C" {
qbx_status_t qbx_start_tx(uint32_t channel, uint32_t flags, ...);
uint32_t qbx_dcl_tx_prc(uint8_t* efn, uint16_t* ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                        uint32_t astprm, const char* facnam, const ios_access_t* access, const void* datpar,
                        ios_evtast_t evtast, const ios_evtmsk_t* evtmsk, void* resadr, const char* evtnam);
uint32_t qbx_enq_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr, uint32_t astprm,
                    const void* bufadr, uint16_t buflen, const ios_evtmsk_t* evtmsk, uint32_t evtsts,
                    const char* evtnam);
uint32_t qbx_deq_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr, uint32_t astprm,
                    void* bufadr, uint16_t buflen);
uint32_t qbx_commit_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                       uint32_t astprm);
uint32_t qbx_abort_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                      uint32_t astprm, uint32_t rsnsts);
uint32_t qbx_get_txi(void);
uint32_t qbx_set_txi(void);
const char* qbx_error_text(qbx_status_t status);
}

namespace {

std::vector<int> List(const ios_evtmsk_t* mask) {
  uint8_t out[131];
  memset(out, 0xEE, sizeof out);
  ios_set_evtnum(mask, out);
  std::vector<int> list;
  for (uint8_t v : out) {
    list.push_back(v);
    if (v == 255) break;
  }
  return list;
}

TEST(OlderEventMasks, BecomeEventNumberLists) {
  EXPECT_EQ(List(nullptr), (std::vector<int>{252, 0, 253, 255}));
  ios_evtmsk_t form1{};
  form1.form1.mask = 0x80000006u;
  EXPECT_EQ(List(&form1), (std::vector<int>{252, 1, 2, 31, 253, 255}));
  const uint8_t eight[8] = {0x01, 0, 0, 0, 0, 0, 0, 0x80};
  ios_evtmsk_t form2{};
  form2.form2.len = 8;
  form2.form2.evtadr = eight;
  EXPECT_EQ(List(&form2), (std::vector<int>{252, 0, 63, 253, 255}));
  const uint8_t four[4] = {0x08, 0, 0, 0};
  form2.form2.len = 4;
  form2.form2.evtadr = four;
  EXPECT_EQ(List(&form2), (std::vector<int>{252, 3, 255}));  // no 253 under 8 bytes
  // The product-defined bits follow as router events: bit 0 of byte 12 is 96.
  uint8_t sixteen[16] = {};
  sixteen[12] = 0x01;
  form2.form2.len = 16;
  form2.form2.evtadr = sixteen;
  EXPECT_EQ(List(&form2), (std::vector<int>{252, 253, 96, 255}));
  // Every bit of a long mask set: the list stays inside its 131 bytes.
  uint8_t all[40];
  memset(all, 0xFF, sizeof all);
  form2.form2.len = sizeof all;
  form2.form2.evtadr = all;
  const std::vector<int> full = List(&form2);
  ASSERT_LE(full.size(), 131u);
  EXPECT_EQ(full.back(), 255);
}

TEST(OlderTimeTexts, AreNoLimitOrFiveMinutes) {
  int32_t ms = 0;
  EXPECT_EQ(ios_translate_time(nullptr, &ms), 1);
  EXPECT_EQ(ms, -1);
  EXPECT_EQ(ios_translate_time("", &ms), 1);
  EXPECT_EQ(ms, -1);
  EXPECT_EQ(ios_translate_time("0 00:00:01.00", &ms), 1);
  EXPECT_EQ(ms, 300000);
}

TEST(OlderCodes, ConvertBothWays) {
  const struct {
    qbx_status_t sts;
    uint32_t cc;
    qbx_status_t back;  // older codes shared by two statuses come back as one
  } rows[] = {
      {QBX_STS_OK, 1, QBX_STS_OK},
      {QBX_STS_INVFLAGS, 0x000B80C2, QBX_STS_INVFLAGS},
      {QBX_STS_INVCHANNEL, 0x000B8082, QBX_STS_INVCHANNEL},
      {QBX_STS_INVMSGLEN, 0x000B80AA, QBX_STS_INVBUFLEN},
      {QBX_STS_TXNOTACT, 0x000B8022, QBX_STS_CHNOTACTIVE},
      {QBX_STS_COMMIT, 0x000B8171, QBX_STS_COMMIT},
      {QBX_STS_ABORT, 0x000B8128, QBX_STS_ABORT},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(ios_set_status(r.sts), r.cc) << std::hex << r.cc;
    EXPECT_EQ(ios_get_status(r.cc), r.back) << std::hex << r.cc;
  }
  EXPECT_EQ(ios_get_status(0x12345678u), 0);
  EXPECT_STREQ(ios_error_text(0x12345678u), "Not an QBX error code - no text");
}

class OlderCalls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { router_test::StartKernel(); }
};

// Before any declaration the exported start and error text are the current
// interface's.
TEST_F(OlderCalls, BeforeADeclarationStartAndErrorTextAreTheCurrentOnes) {
  ASSERT_EQ(ios_declared(), 0);
  EXPECT_EQ(qbx_start_tx(7, 0, 0xFFFFFFFFu, 0xFFFFFFFFu), QBX_STS_CHANOTOPE);
  EXPECT_STREQ(qbx_error_text(QBX_STS_OK), "normal successful completion");
}

TEST_F(OlderCalls, RefuseBadArgumentsAndUnknownChannelsWithoutTouchingTheirFlag) {
  uint8_t efn = 7;
  uint16_t ch = 0;
  ios_txsb_t txsb;
  memset(&txsb, 0xAA, sizeof txsb);
  EXPECT_EQ(qbx_dcl_tx_prc(&efn, &ch, 2, &txsb, nullptr, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            IOS_CC_INVFACNAM);
  EXPECT_EQ(txsb.status, 0u);  // a declaration zeroes its block at once
  EXPECT_EQ(ios_declared(), 1);
  EXPECT_EQ(qbx_dcl_tx_prc(&efn, &ch, 0, &txsb, nullptr, 0, "EXAMPLE", nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            IOS_CC_INVFLAGS);
  EXPECT_EQ(qbx_dcl_tx_prc(&efn, &ch, 6, &txsb, nullptr, 0, "EXAMPLE", nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            IOS_CC_INVFLAGS);
  ch = 9;
  EXPECT_EQ(qbx_dcl_tx_prc(&efn, &ch, 3, &txsb, nullptr, 0, "EXAMPLE", nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            IOS_CC_INVCHANNEL);

  efn = 7;
  char data[64001] = {};
  const struct {
    const char* name;
    const void* buf;
    uint32_t len;
    uint32_t want;
  } enq[] = {
      {"no buffer", nullptr, 10, IOS_CC_INVMESSAGE},
      {"empty", data, 0, IOS_CC_INVMESSAGE},
      {"64001 bytes", data, 64001, IOS_CC_INVBUFLEN},
      {"64000 bytes, no channel", data, 64000, IOS_CC_CHANOTOPE},
  };
  for (const auto& c : enq)
    EXPECT_EQ(qbx_enq_tx(&efn, 9, 0, &txsb, nullptr, 0, c.buf, static_cast<uint16_t>(c.len), nullptr, 0, nullptr),
              c.len > 0xFFFF ? IOS_CC_INVMESSAGE : c.want)
        << c.name;
  EXPECT_EQ(qbx_deq_tx(&efn, 9, 0, &txsb, nullptr, 0, data, 10), IOS_CC_CHANOTOPE);
  EXPECT_EQ(qbx_commit_tx(&efn, 9, 0, &txsb, nullptr, 0), IOS_CC_CHANOTOPE);
  EXPECT_EQ(qbx_abort_tx(&efn, 9, 0, &txsb, nullptr, 0, 0), IOS_CC_NOCHANOPEN);
  EXPECT_EQ(efn, 7);  // no check failure touches the flag
  EXPECT_EQ(static_cast<uint32_t>(qbx_start_tx(9, 0, &txsb, static_cast<const char*>(nullptr))), IOS_CC_CHANOTOPE);
  EXPECT_EQ(qbx_get_txi(), 0u);
  EXPECT_EQ(qbx_set_txi(), 0u);
  // Once declared, the error text is that of an older code.
  EXPECT_STREQ(qbx_error_text(1), "normal successful completion");
  EXPECT_STREQ(qbx_error_text(0x12345678), "Not an QBX error code - no text");
}

}  // namespace
