// The transaction requests an application sends, read back by the engine's
// own readers of the frontend and the backend, and the check of a message's
// format against its length.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/api_chan.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/txn/crm.h"

namespace {

api_app2acp_msg_hdr_t Header() { return {4242, 40007, 3u | (9u << 16), 17, 0xFAC}; }

qbx_tid_t Tid(uint32_t last) {
  qbx_tid_t t{};
  for (uint32_t i = 0; i < 7; ++i) t.words[i] = 0x01010101u * (i + 1);
  t.words[6] = last;
  return t;
}

bool SameTid(const crm_qbx_tid_t& a, const qbx_tid_t& b) { return memcmp(a.bytes, &b, 28) == 0; }

struct SendCase {
  const char* name;
  uint32_t code;
  const char* fmt;
  std::string data;
  std::string want_fmt;
};

TEST(TxRequests, SendsReadAsTheFrontendReadsThem) {
  const std::string binary("a\0b\0c", 5);
  const std::vector<SendCase> cases = {
      {"first, no format", API_EVT_APP2ACP_SEND_FIRST, nullptr, "hello", ""},
      {"started, format", API_EVT_APP2ACP_SEND_STARTED, "%ULa%UBb", std::string(5, 'x'), "%ULa%UBb"},
      {"next, data with NULs", API_EVT_APP2ACP_SEND_NEXT, "", binary, ""},
      {"first, no data", API_EVT_APP2ACP_SEND_FIRST, nullptr, "", ""},
      {"next, largest message", API_EVT_APP2ACP_SEND_NEXT, nullptr, std::string(API_MAX_MSGLEN, 'm'), ""},
  };
  for (const SendCase& c : cases) {
    const std::vector<uint8_t> body =
        api_build_send_request(Header(), Tid(77), 0x11, "user.123456789012345678", 0xBEEF, c.fmt, c.data.data(),
                               static_cast<uint32_t>(c.data.size()));
    EXPECT_EQ(body.size(), API_SEND_FIXED_LEN + c.want_fmt.size() + 1 + c.data.size()) << c.name;
    crm_fe_request rq;
    ASSERT_TRUE(crm_read_fe_request(c.code, body.data(), body.size(), &rq)) << c.name;
    EXPECT_EQ(rq.pid, 4242u) << c.name;
    EXPECT_EQ(rq.ipchdl, 40007u) << c.name;
    EXPECT_EQ(rq.channel, 3u | (9u << 16)) << c.name;
    EXPECT_EQ(rq.seq_nr, 17u) << c.name;
    EXPECT_EQ(rq.fac_id, 0xFACu) << c.name;
    EXPECT_TRUE(SameTid(rq.tid, Tid(77))) << c.name;
    EXPECT_EQ(rq.flags, 0x11u) << c.name;
    EXPECT_EQ(rq.usrhdl, 0xBEEFu) << c.name;
    EXPECT_EQ(std::string(rq.fe_user, strnlen(rq.fe_user, sizeof rq.fe_user)), "user.12345678901") << c.name;  // the engine keeps 16
    EXPECT_EQ(rq.fmt, c.want_fmt) << c.name;
    EXPECT_EQ(std::string(rq.data.begin(), rq.data.end()), c.data) << c.name;
  }
  // The user name field holds 20 characters and a NUL, never more.
  const std::vector<uint8_t> body =
      api_build_send_request(Header(), Tid(1), 0, std::string(40, 'u').c_str(), 0, nullptr, nullptr, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data() + 52)), std::string(20, 'u'));
  EXPECT_EQ(body[72], 0);
}

TEST(TxRequests, RepliesVotesAndAcknowledgementsReadAsTheBackendReadsThem) {
  const std::vector<uint8_t> reply = api_build_reply_request(Header(), Tid(5), 1, "%UBx", "R", 1);
  crm_sr_request rq;
  ASSERT_TRUE(crm_read_sr_request(crm_api_reply, reply.data(), reply.size(), &rq));
  EXPECT_EQ(reply.size(), API_REPLY_FIXED_LEN + 5 + 1);
  EXPECT_EQ(rq.ipchdl, 40007u);
  EXPECT_EQ(rq.channel, 3u | (9u << 16));
  EXPECT_TRUE(SameTid(rq.tid, Tid(5)));
  EXPECT_EQ(rq.flags, 1u);
  EXPECT_EQ(rq.fmt, "%UBx");
  EXPECT_EQ(std::string(rq.data.begin(), rq.data.end()), "R");

  const std::vector<uint8_t> vote = api_build_vote_request(Header(), Tid(6), 1, 0xDEAD);
  ASSERT_EQ(vote.size(), API_VOTE_LEN);
  for (uint32_t code : {crm_api_accept_server, crm_api_reject_server}) {
    ASSERT_TRUE(crm_read_sr_request(code, vote.data(), vote.size(), &rq)) << code;
    EXPECT_TRUE(SameTid(rq.tid, Tid(6)));
    EXPECT_EQ(rq.flags, 1u);
    EXPECT_EQ(rq.reason, 0xDEADu);
  }
  for (uint32_t code : {crm_api_accept_client, crm_api_reject_client}) {
    crm_fe_request fe;
    ASSERT_TRUE(crm_read_fe_request(code, vote.data(), vote.size(), &fe)) << code;
    EXPECT_TRUE(SameTid(fe.tid, Tid(6)));
    EXPECT_EQ(fe.reason, 0xDEADu);
    EXPECT_EQ(fe.seq_nr, 17u);
  }

  const std::vector<uint8_t> ack = api_build_acktx_request(Header(), Tid(8));
  ASSERT_EQ(ack.size(), API_ACKTX_LEN);
  ASSERT_TRUE(crm_read_sr_request(crm_api_acktx, ack.data(), ack.size(), &rq));
  EXPECT_TRUE(SameTid(rq.tid, Tid(8)));
}

struct FmtCase {
  std::string fmt;
  uint32_t msglen;
  qbx_status_t want;
};

TEST(TxRequests, FormatAndLengthMustAgree) {
  router_test::StartKernel();
  // "%5UWa" describes 10 bytes: 10 to 16 are taken, 9 and 17 are not.
  const std::vector<FmtCase> cases = {
      {"%5UWa", 9, QBX_STS_INVDSDEF},   {"%5UWa", 10, QBX_STS_OK},       {"%5UWa", 16, QBX_STS_OK},
      {"%5UWa", 17, QBX_STS_INVDSDEF},  {"%ULa", 4, QBX_STS_OK},         {"%ULa", 8, QBX_STS_OK},
      {"%ULa", 3, QBX_STS_INVDSDEF},    {"%2ULa", 16, QBX_STS_OK},       {"%2ULa", 17, QBX_STS_INVDSDEF},
      {"", 0, QBX_STS_OK},              {"", 8, QBX_STS_OK},             {"", 9, QBX_STS_INVDSDEF},
      {"%ULa%O(x)b", 4, QBX_STS_INVMSGFMT},
      {std::string(API_MAX_MSGFMT - 1, ' '), 0, QBX_STS_OK},
      {std::string(API_MAX_MSGFMT, ' '), 0, QBX_STS_INVMSGFMT},
  };
  for (const FmtCase& c : cases)
    EXPECT_EQ(api_check_msgfmt(c.fmt.c_str(), c.msglen), c.want) << "'" << c.fmt.substr(0, 20) << "' " << c.msglen;
  EXPECT_EQ(api_check_msgfmt(nullptr, 12345), QBX_STS_OK);
}

}  // namespace
