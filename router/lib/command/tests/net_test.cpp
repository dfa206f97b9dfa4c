// Network forms of requests, responses and node ids between command servers.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/command/cif_net.h"

namespace {

cif_cmd_req_t* Request(const std::string& command) {
  auto* r = new cif_cmd_req_t();
  r->header.version = CIF_VERSION;
  r->header.request_id[0] = 0x01020304;
  r->header.request_id[1] = 0xA0B0C0D0;
  std::strcpy(r->header.rq_node_name, "NODEA");
  r->header.rq_ipchdl = 77;
  std::strcpy(r->header.sr_node_name, "tcp.NODEB");
  r->header.term_id = 5;
  r->header.rq_pid = 4242;
  std::strcpy(r->cmd_dev, "/dev/pts/3");
  r->output_width = 132;
  std::strcpy(r->default_dir, "/home/ops");
  r->request_code = cif_req_acp_cmd;
  r->latest_error_code = -47;
  std::memcpy(r->command, command.data(), command.size());
  return r;
}

TEST(NetForms, ARequestTravelsInTheShortFormWhenItsCommandFitsAndComesBackTheSame) {
  struct Case {
    size_t command_length;
    size_t network_length;
  } cases[] = {{0, 5356}, {4999, 5356}, {5000, 16356}, {15999, 16356}};
  for (const Case& c : cases) {
    std::unique_ptr<cif_cmd_req_t> sent(Request(std::string(c.command_length, 'x')));
    std::vector<uint8_t> net = cif_net_encode_request(*sent);
    ASSERT_EQ(net.size(), c.network_length) << c.command_length;
    // Integers are little-endian in the network form.
    EXPECT_EQ(net[0], 0xB9);
    EXPECT_EQ(net[3], 0x01);
    auto got = std::make_unique<cif_cmd_req_t>();
    ASSERT_TRUE(cif_net_decode_request(net.data(), net.size(), got.get())) << c.command_length;
    EXPECT_EQ(std::memcmp(sent.get(), got.get(), sizeof *got), 0) << c.command_length;
  }
}

TEST(NetForms, ARequestIsRefusedWhenItsCommandDoesNotEndInWhatArrived) {
  std::unique_ptr<cif_cmd_req_t> sent(Request("SHOW MODE"));
  std::vector<uint8_t> net = cif_net_encode_request(*sent);
  auto got = std::make_unique<cif_cmd_req_t>();
  // The fixed part alone, and a command cut before its NUL.
  EXPECT_FALSE(cif_net_decode_request(net.data(), CIF_CMD_FIXED_PART, got.get()));
  EXPECT_FALSE(cif_net_decode_request(net.data(), CIF_CMD_FIXED_PART + 9, got.get()));
  ASSERT_TRUE(cif_net_decode_request(net.data(), CIF_CMD_FIXED_PART + 10, got.get()));
  EXPECT_STREQ(got->command, "SHOW MODE");
  std::vector<uint8_t> unended(CIF_CMD_FIXED_PART + CIF_CMD_MAX + 100, 'x');
  EXPECT_FALSE(cif_net_decode_request(unended.data(), unended.size(), got.get()));
  // Names that fill their fields end within them.
  std::memset(net.data() + 12, 'N', 80);
  ASSERT_TRUE(cif_net_decode_request(net.data(), net.size(), got.get()));
  EXPECT_EQ(std::strlen(got->header.rq_node_name), 79u);
}

TEST(NetForms, AResponseKeepsItsDataAndIsCheckedAgainstItsLength) {
  cif_cmd_rsp_t rsp{};
  rsp.header.version = CIF_VERSION;
  std::strcpy(rsp.header.sr_node_name, "NODEB");
  rsp.rsp_sts = -47;
  rsp.reply_code = cif_rsp_final;
  // An empty final text is its NUL alone.
  std::vector<uint8_t> net = cif_net_encode_response(rsp, "", 1);
  EXPECT_EQ(net.size(), 201u);
  cif_cmd_rsp_t got;
  std::string data;
  ASSERT_TRUE(cif_net_decode_response(net.data(), net.size(), &got, &data));
  EXPECT_EQ(got.data_len, 1u);
  EXPECT_EQ(got.rsp_sts, -47);
  EXPECT_EQ(got.reply_code, cif_rsp_final);
  EXPECT_STREQ(got.header.sr_node_name, "NODEB");

  const char strings[] = "one\0two\0";
  net = cif_net_encode_response(rsp, strings, sizeof strings);
  ASSERT_TRUE(cif_net_decode_response(net.data(), net.size(), &got, &data));
  EXPECT_EQ(data, std::string(strings, sizeof strings));

  // Shorter than the record, data longer or shorter than said, another
  // version word.
  EXPECT_FALSE(cif_net_decode_response(net.data(), 199, &got, &data));
  EXPECT_FALSE(cif_net_decode_response(net.data(), net.size() - 1, &got, &data));
  net.push_back(0);
  EXPECT_FALSE(cif_net_decode_response(net.data(), net.size(), &got, &data));
  net.pop_back();
  net[0] ^= 1;
  EXPECT_FALSE(cif_net_decode_response(net.data(), net.size(), &got, &data));

  // A reply code of no known kind.
  const struct {
    int code;
    bool decoded;
  } codes[] = {{0, true}, {3, true}, {4, false}, {-1, false}};
  for (const auto& c : codes) {
    SCOPED_TRACE(c.code);
    rsp.reply_code = c.code;
    net = cif_net_encode_response(rsp, "", 1);
    EXPECT_EQ(cif_net_decode_response(net.data(), net.size(), &got, &data), c.decoded);
  }

  // Data up to what one local message to the command program carries.
  rsp.reply_code = cif_rsp_text;
  const struct {
    size_t len;
    bool decoded;
  } sizes[] = {{64800, true}, {64801, false}};
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.len);
    const std::string text(c.len, 'X');
    net = cif_net_encode_response(rsp, text.data(), static_cast<uint32_t>(text.size()));
    EXPECT_EQ(cif_net_decode_response(net.data(), net.size(), &got, &data), c.decoded);
    if (c.decoded) EXPECT_EQ(data.size(), c.len);
  }
}

TEST(NetForms, ANodeIdIsEightyBytesWithItsSize) {
  knl_net_full_id_t id{};
  id.size = 78;
  id.cpl_flg = 1;
  for (int i = 0; i < 76; ++i) id.ids[i] = static_cast<uint8_t>(i + 1);
  uint8_t net[CIF_NET_ID_LEN];
  cif_net_encode_id(id, net);
  EXPECT_EQ(net[0], 78);
  EXPECT_EQ(net[1], 0);
  knl_net_full_id_t got{};
  ASSERT_TRUE(cif_net_decode_id(net, sizeof net, &got));
  EXPECT_EQ(std::memcmp(&got, &id, sizeof id), 0);
  EXPECT_FALSE(cif_net_decode_id(net, sizeof net - 1, &got));
  net[0] = 77;
  EXPECT_FALSE(cif_net_decode_id(net, sizeof net, &got));
}

}  // namespace
