// Broadcast messages between engines: what is built is read back the same,
// and what does not fit the bytes received is refused.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/api.h"
#include "router/lib/api/brm.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

TEST(BroadcastMessages, ReadBackAsBuilt) {
  const char data[] = "payload";
  const std::vector<uint8_t> m =
      brm_build_message(brm_backend_to_all_routers, 77, "A*", 6, "%7C", data, 7);
  ASSERT_EQ(m.size(), 44u + 4 + 7);  // "%7C" and its NUL fill four bytes
  brm_msg_t out;
  ASSERT_TRUE(brm_decode_message(m.data(), m.size(), &out));
  EXPECT_EQ(out.routing, brm_backend_to_all_routers);
  EXPECT_EQ(out.event_number, 77u);
  EXPECT_EQ(out.recip_spec, "A*");
  EXPECT_EQ(out.message_type, 6);
  EXPECT_EQ(out.msgfmt, "%7C");
  ASSERT_EQ(out.user_len, 7u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.user_data), 7), "payload");
}

TEST(BroadcastMessages, AnEmptyFormatCarriesFourZerosAndNoData) {
  // An application's event always carries its format text, an empty one
  // too: four zero bytes and no user data.
  const std::vector<uint8_t> m = brm_build_message(brm_frontend_to_router, 1, "", 6, "", nullptr, 0);
  ASSERT_EQ(m.size(), 48u);
  EXPECT_EQ(std::vector<uint8_t>(m.begin() + 44, m.end()), std::vector<uint8_t>(4, 0));
  brm_msg_t out;
  ASSERT_TRUE(brm_decode_message(m.data(), m.size(), &out));
  EXPECT_EQ(out.user_len, 0u);
  EXPECT_EQ(out.msgfmt, "");
  // A router event has neither format nor data.
  EXPECT_EQ(brm_build_message(brm_frontend_to_frontend, 96, "*", 5, nullptr, nullptr, 0).size(), 44u);
}

// Every hop is charged to the nodes it goes to in the direction its routing
// names, by the length of its data (format text and user data), modulo
// 65536; the header is not charged.
TEST(BroadcastMessages, AHopIsChargedByItsDataLengthInItsDirection) {
  const struct {
    uint32_t routing;
    uint32_t dir;
  } cases[] = {{brm_frontend_to_router, 5},     {brm_router_to_all_backends, 6},  {brm_backend_to_backend, 6},
               {brm_backend_to_all_routers, 7}, {brm_router_to_all_frontends, 8}, {brm_frontend_to_frontend, 8}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> m = brm_build_message(c.routing, 7, "A*", 6, "%7C", "payload", 7);
    uint32_t dir = 0, charge = 0;
    ASSERT_TRUE(brm_credit_charge(m.data(), m.size(), &dir, &charge)) << c.routing;
    EXPECT_EQ(dir, c.dir) << c.routing;
    EXPECT_EQ(charge, 4u + 7u) << c.routing;
  }
  const std::vector<uint8_t> big(65536 + 10, 'x');
  const std::vector<uint8_t> m = brm_build_message(brm_backend_to_backend, 7, "", 6, "", big.data(), 65536 + 10);
  uint32_t dir = 0, charge = 0;
  ASSERT_TRUE(brm_credit_charge(m.data(), m.size(), &dir, &charge));
  EXPECT_EQ(charge, 4u + 10u);
  EXPECT_FALSE(brm_credit_charge(m.data(), 43, &dir, &charge));
  std::vector<uint8_t> none = m;
  memset(none.data(), 0, 4);
  EXPECT_FALSE(brm_credit_charge(none.data(), none.size(), &dir, &charge));
}

TEST(BroadcastMessages, RefuseWhatDoesNotFit) {
  const std::vector<uint8_t> good = brm_build_message(brm_router_to_all_frontends, 5, "ABC", 5, "%4C", "abcd", 4);
  brm_msg_t out;
  ASSERT_TRUE(brm_decode_message(good.data(), good.size(), &out));
  struct Case {
    const char* name;
    size_t at;
    std::vector<uint8_t> bytes;
    size_t len;
  };
  const Case cases[] = {
      {"short header", 0, {}, 43},
      {"no routing bit", 0, {0, 0, 0, 0}, good.size()},
      {"two routing bits", 0, {3, 0, 0, 0}, good.size()},
      {"routing bit 6", 0, {0x40, 0, 0, 0}, good.size()},
      {"event 256", 4, {0, 1, 0, 0}, good.size()},
      {"recipient without NUL", 8, std::vector<uint8_t>(32, 'A'), good.size()},
      {"message type 7", 40, {7, 0}, good.size()},
      {"format without NUL", 44, {'%', '4', 'C', 'x', 'y', 'z', 'w', 'v'}, good.size()},
      {"padding past the end", 0, {}, 46},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> m = good;
    std::copy(c.bytes.begin(), c.bytes.end(), m.begin() + static_cast<long>(c.at));
    if (c.len == 46) m[44] = 'x', m[45] = 0;
    EXPECT_FALSE(brm_decode_message(m.data(), c.len, &out)) << c.name;
  }
  EXPECT_FALSE(brm_decode_message(nullptr, 100, &out));
}

TEST(BroadcastRecipients, MatchByPattern) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } rows[] = {
      {"A*", "ABC", true},  {"A*", "XYZ", false}, {"a*", "ABC", false}, {"*", "", true},
      {"", "XYZ", false},   {"", "", true},       {"A*", "", false},    {"ABC", "ABC", true},
      {"ABC", "ABCD", false}, {"A%C", "ABC", true}, {"A?C", "AXC", true},
  };
  for (const auto& r : rows) EXPECT_EQ(brm_recipient_matches(r.pattern, r.name), r.match) << r.pattern << " " << r.name;
}

}  // namespace

namespace {

std::vector<uint8_t> V2(uint8_t type, int event, const std::string& name, const std::string& data) {
  std::vector<uint8_t> m(BRM_V2_HDR_LEN + data.size(), 0);
  m[0] = type;
  if (event >= 0) m[1 + event / 8] = static_cast<uint8_t>(1u << (event % 8));
  const uint32_t sts = 1, name_len = static_cast<uint32_t>(name.size()), data_len = static_cast<uint32_t>(data.size());
  memcpy(m.data() + 20, &sts, 4);
  memcpy(m.data() + 24, &name_len, 4);
  memcpy(m.data() + 28, name.data(), name.size());
  memcpy(m.data() + 60, &data_len, 4);
  memcpy(m.data() + BRM_V2_HDR_LEN, data.data(), data.size());
  return m;
}

TEST(OlderBroadcasts, GoOutWithoutTypeOrFormat) {
  const struct {
    uint32_t routing;
    uint8_t v2_type;
  } cases[] = {{brm_backend_to_backend, 1},     {brm_backend_to_all_routers, 1}, {brm_router_to_all_backends, 3},
               {brm_router_to_all_frontends, 2}, {brm_frontend_to_router, 0},     {brm_frontend_to_frontend, 0}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> m = brm_build_message(c.routing, 77, "A*", 6, "%7C", "payload", 7);
    brm_msg_t in;
    ASSERT_TRUE(brm_decode_message(m.data(), m.size(), &in));
    std::vector<uint8_t> v2;
    ASSERT_TRUE(brm__cnvrt_to_v2(in, &v2));
    ASSERT_EQ(v2.size(), BRM_V2_HDR_LEN + 7);
    EXPECT_EQ(v2[0], c.v2_type) << c.routing;
    EXPECT_EQ(v2[1 + 77 / 8], 1u << (77 % 8));
    uint32_t name_len, data_len, sts;
    memcpy(&sts, v2.data() + 20, 4);
    memcpy(&name_len, v2.data() + 24, 4);
    memcpy(&data_len, v2.data() + 60, 4);
    EXPECT_EQ(sts, 1u);
    EXPECT_EQ(name_len, 2u);
    EXPECT_EQ(data_len, 7u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v2.data()) + 64, 7), "payload");  // no format
  }
  // "*" goes as no name; numbers of 128 and above go with an empty mask.
  brm_msg_t all;
  all.routing = brm_frontend_to_router;
  all.recip_spec = "*";
  all.event_number = 130;
  std::vector<uint8_t> v2;
  ASSERT_TRUE(brm__cnvrt_to_v2(all, &v2));
  ASSERT_EQ(v2.size(), BRM_V2_HDR_LEN);
  EXPECT_EQ(std::vector<uint8_t>(v2.begin() + 1, v2.begin() + 17), std::vector<uint8_t>(16, 0));
  all.event_number = 3;
  ASSERT_TRUE(brm__cnvrt_to_v2(all, &v2));
  uint32_t name_len;
  memcpy(&name_len, v2.data() + 24, 4);
  EXPECT_EQ(name_len, 0u);
}

TEST(OlderBroadcasts, ComeInAsTheCurrentForm) {
  const struct {
    uint8_t v2_type;
    uint32_t routing;
  } types[] = {{0, brm_frontend_to_router},
               {1, brm_backend_to_all_routers},
               {2, brm_router_to_all_backends},
               {3, brm_router_to_all_frontends}};
  for (const auto& t : types) {
    const std::vector<uint8_t> v2 = V2(t.v2_type, 9, "SRV", "data!");
    std::vector<uint8_t> cur;
    ASSERT_TRUE(brm__cnvrt_from_v2(v2.data(), v2.size(), &cur));
    brm_msg_t m;
    ASSERT_TRUE(brm_decode_message(cur.data(), cur.size(), &m));
    EXPECT_EQ(m.routing, t.routing);
    EXPECT_EQ(m.event_number, 9u);
    EXPECT_EQ(m.message_type, 6);
    EXPECT_EQ(m.recip_spec, "SRV");
    EXPECT_EQ(m.msgfmt, "");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.user_data), m.user_len), "data!");
  }
  // Router events by number; no name is every channel; the lowest bit counts.
  for (const auto& [event, type] : std::vector<std::pair<int, uint16_t>>{{95, 6}, {96, 5}, {113, 5}, {114, 6}}) {
    std::vector<uint8_t> v2 = V2(0, event, "", ""), cur;
    v2[16] |= 0x80;  // event 127 as well
    ASSERT_TRUE(brm__cnvrt_from_v2(v2.data(), v2.size(), &cur));
    brm_msg_t m;
    ASSERT_TRUE(brm_decode_message(cur.data(), cur.size(), &m));
    EXPECT_EQ(m.event_number, static_cast<uint32_t>(event));
    EXPECT_EQ(m.message_type, type) << event;
    EXPECT_EQ(m.recip_spec, "*");
    EXPECT_EQ(m.user_len, 0u);
  }
}

TEST(OlderBroadcasts, ThatDoNotFitWhatWasReceivedAreRefused) {
  std::vector<uint8_t> out;
  const std::vector<uint8_t> good = V2(1, 5, "AB", "xyz");
  ASSERT_TRUE(brm__cnvrt_from_v2(good.data(), good.size(), &out));
  EXPECT_FALSE(brm__cnvrt_from_v2(good.data(), BRM_V2_HDR_LEN - 1, &out));  // short
  EXPECT_FALSE(brm__cnvrt_from_v2(good.data(), good.size() - 1, &out));      // data cut
  EXPECT_FALSE(brm__cnvrt_from_v2(nullptr, 0, &out));
  std::vector<uint8_t> bad = V2(4, 5, "AB", "");
  EXPECT_FALSE(brm__cnvrt_from_v2(bad.data(), bad.size(), &out));  // no such direction
  bad = V2(1, -1, "AB", "");
  EXPECT_FALSE(brm__cnvrt_from_v2(bad.data(), bad.size(), &out));  // no event
  bad = V2(1, 5, "AB", "");
  const uint32_t long_name = 32;
  memcpy(bad.data() + 24, &long_name, 4);
  EXPECT_FALSE(brm__cnvrt_from_v2(bad.data(), bad.size(), &out));
  bad = V2(1, 5, std::string("A\0B", 3), "");
  EXPECT_FALSE(brm__cnvrt_from_v2(bad.data(), bad.size(), &out));
  bad = V2(1, 5, "AB", "");
  const uint32_t huge = 0xFFFFFFFFu;
  memcpy(bad.data() + 60, &huge, 4);
  EXPECT_FALSE(brm__cnvrt_from_v2(bad.data(), bad.size(), &out));
}

}  // namespace

namespace {

// The message types are known to the type registry with their sizes, which
// their field texts lay out.
TEST(BroadcastTypes, AreRegisteredAtTheFirstCall) {
  router_test::StartKernel();
  brm_first_call();
  const struct {
    int dtype;
    const char* name;
    uint32_t size;
  } types[] = {{2101, "brm_routing_info_t", 4}, {2102, "brm_v3_message_t", 44}, {2103, "brm_v2_message_t", 64}};
  for (const auto& t : types) {
    ASSERT_NE(ddc_dtype_to_dsdef(t.dtype), nullptr) << t.name;
    EXPECT_STREQ(ddc_typename_from_dtype(t.dtype), t.name);
    EXPECT_EQ(ddc_dtype_to_size(t.dtype), t.size);
    EXPECT_EQ(ddc_layout_size(ddc_dtype_to_dsdef(t.dtype)), t.size) << t.name;
  }
}

// The routing is a set of 29 bits under the name flag, each bit named, the
// 23 without meaning too; the current header begins with it.
TEST(BroadcastTypes, TheRoutingIsABitSetThatNamesEachBit) {
  router_test::StartKernel();
  brm_first_call();
  struct Field {
    std::string name;
    int kind;
    std::string texts;
    uint32_t count;
  };
  const ddc_matsub_t collect = [](const char* name, int kind, const char* texts, uint32_t count, uintptr_t*,
                                  void* context) {
    static_cast<std::vector<Field>*>(context)->push_back({name, kind, texts, count});
  };
  std::vector<Field> fields;
  uintptr_t at = 0;
  ASSERT_EQ(ddc_find_fields(ddc_dtype_to_dsdef(BRM_DT_ROUTING_INFO), &at, "*", collect, &fields), QBX_STS_OK);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].name, "flag");
  EXPECT_EQ(fields[0].kind, DDC_FL);
  EXPECT_EQ(fields[0].count, 29u);
  const struct {
    int bit;
    const char* name;
  } kBits[] = {{0, "brm_backend_to_backend"},      {1, "brm_backend_to_all_routers"},
               {2, "brm_router_to_all_backends"},  {3, "brm_router_to_all_frontends"},
               {4, "brm_frontend_to_router"},      {5, "brm_frontend_to_frontend"},
               {6, "brm_06"},                      {17, "brm_17"},
               {28, "brm_28"}};
  for (const auto& b : kBits) {
    EXPECT_EQ(ddc_bit_nr_from_name(fields[0].texts.c_str(), b.name, 29), b.bit) << b.name;
    const brm_routing_info_t info{1u << b.bit};
    char text[256] = "";
    ddc_convert_2_text(fields[0].texts.c_str(), DDC_FL, 29, &info, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string("[") + b.name + "]");
  }
  fields.clear();
  at = 0;
  ASSERT_EQ(ddc_find_fields(ddc_dtype_to_dsdef(BRM_DT_V3_MESSAGE), &at, "routing", collect, &fields), QBX_STS_OK);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].kind, DDC_O);
  EXPECT_EQ(fields[0].texts, "brm_routing_info_t");
}

// The broadcast manager's statuses read as its own texts once its first
// call has run.
TEST(BroadcastStatuses, AreRegisteredAtTheFirstCall) {
  router_test::StartKernel();
  brm_first_call();
  const struct {
    qbx_status_t status;
    const char* line;
    uint16_t args;
  } cases[] = {
      {BRM_STS_FAIDELBRO, "%%BRM-F-FAIDELBRO, Failed to deliver broadcast message", 0},
      {BRM_STS_NULL_CODE, "%%BRM-S-NULL_CODE, NULL_MSG", 0},
      {BRM_STS_NORMAL, "%%BRM-S-NORMAL, Normal sucessful completion", 0},
      {BRM_STS_CREEVTS, "%%BRM-I-CREEVTS, CREEVT creating events %x,%x,%x,%x,s=%08ld,t=%08ld,d=%08ld,f=%08ld", 8},
      {BRM_STS_CRESEVT, "%%BRM-I-CRESEVT, CREEVT creating single event %0ld,s=%08ld,t=%08ld,d=%08ld,f=%08ld", 5},
  };
  for (const auto& c : cases) {
    uint16_t n = 99;
    EXPECT_STREQ(err_get_message_text(c.status, &n), c.line);
    EXPECT_EQ(n, c.args) << c.line;
  }
}

}  // namespace

namespace {

uint32_t Swapped(uint32_t v) { return __builtin_bswap32(v); }

// A node of another byte order: the conversion both ways, as the network
// configuration gives it for such a node.
ddc_marshal_operation_t SwapOp(int dir) {
  ddc_marshal_operation_t op{};
  op.mop_flags = DDC_MOP_SWAP | (dir == 1 ? DDC_MOP_NET_TO_HOST : 0);
  return op;
}

// For an older node of another architecture the header goes field by field
// as its registered type and the user data by its format text; an empty
// format text leaves the data as it is, and a format the data does not
// fill sends nothing.
TEST(OlderBroadcasts, ToANodeOfAnotherArchitectureAreMarshalled) {
  router_test::StartKernel();
  brm_first_call();
  const ddc_marshal_operation_t op = SwapOp(0);
  const uint32_t words[2] = {0x01020304u, 0x0A0B0C0Du};
  const std::vector<uint8_t> m = brm_build_message(brm_router_to_all_frontends, 9, "SRV", 6, "%2UL", words, 8);
  brm_msg_t in;
  ASSERT_TRUE(brm_decode_message(m.data(), m.size(), &in));
  std::vector<uint8_t> v2;
  ASSERT_TRUE(brm__cnvrt_to_v2(in, &v2, &op));
  ASSERT_EQ(v2.size(), BRM_V2_HDR_LEN + 8);
  EXPECT_EQ(v2[0], 2u);
  EXPECT_EQ(v2[2], 1u << 1);  // event 9: the bytes of the mask keep their order
  uint32_t sts, name_len, data_len, w0, w1;
  memcpy(&sts, v2.data() + 20, 4);
  memcpy(&name_len, v2.data() + 24, 4);
  memcpy(&data_len, v2.data() + 60, 4);
  EXPECT_EQ(sts, Swapped(1));
  EXPECT_EQ(name_len, Swapped(3));
  EXPECT_EQ(data_len, Swapped(8));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v2.data()) + 28, 3), "SRV");
  memcpy(&w0, v2.data() + 64, 4);
  memcpy(&w1, v2.data() + 68, 4);
  EXPECT_EQ(w0, Swapped(words[0]));
  EXPECT_EQ(w1, Swapped(words[1]));

  // An empty format text: the data is copied.
  const std::vector<uint8_t> plain = brm_build_message(brm_router_to_all_frontends, 9, "SRV", 6, "", "abcd", 4);
  ASSERT_TRUE(brm_decode_message(plain.data(), plain.size(), &in));
  ASSERT_TRUE(brm__cnvrt_to_v2(in, &v2, &op));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v2.data()) + 64, 4), "abcd");

  // A format text that is no description, or describes more than the data.
  for (const char* bad : {"%2UL", "%zz"}) {
    const std::vector<uint8_t> shortm = brm_build_message(brm_router_to_all_frontends, 9, "SRV", 6, bad, words, 4);
    ASSERT_TRUE(brm_decode_message(shortm.data(), shortm.size(), &in)) << bad;
    EXPECT_FALSE(brm__cnvrt_to_v2(in, &v2, &op)) << bad;
  }
}

// A current-form message for a node of another architecture carries its
// header in that node's form, field by field; its data is left as it is.
// Read back with the other direction it is the message sent.
TEST(BroadcastMessages, TheHeaderGoesInTheFormOfANodeOfAnotherArchitecture) {
  router_test::StartKernel();
  brm_first_call();
  const std::vector<uint8_t> m = brm_build_message(brm_router_to_all_backends, 9, "SRV*", 6, "%UL", "abcd", 4);
  std::vector<uint8_t> net, back;
  ASSERT_TRUE(brm_marshal_header(m.data(), m.size(), SwapOp(0), &net));
  ASSERT_EQ(net.size(), m.size());
  uint32_t routing, event;
  uint16_t type;
  memcpy(&routing, net.data(), 4);
  memcpy(&event, net.data() + 4, 4);
  memcpy(&type, net.data() + 40, 2);
  // The routing goes as its type, a bit set; the numbers swapped.
  const brm_routing_info_t info{brm_router_to_all_backends};
  uint32_t info_net = 0, rlen = 4;
  ddc_marshal_operation_t op = SwapOp(0);
  ASSERT_EQ(ddc_marshal_msg(const_cast<brm_routing_info_t*>(&info), BRM_DT_ROUTING_INFO, &info_net, &op, &rlen,
                            nullptr),
            QBX_STS_OK);
  EXPECT_EQ(routing, info_net);
  EXPECT_EQ(event, Swapped(9));
  EXPECT_EQ(type, __builtin_bswap16(6));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(net.data()) + 8), "SRV*");
  EXPECT_EQ(std::vector<uint8_t>(net.begin() + 44, net.end()), std::vector<uint8_t>(m.begin() + 44, m.end()));
  ASSERT_TRUE(brm_marshal_header(net.data(), net.size(), SwapOp(1), &back));
  EXPECT_EQ(back, m);
  EXPECT_FALSE(brm_marshal_header(m.data(), 43, SwapOp(1), &back));
}

TEST(OlderBroadcasts, FromANodeOfAnotherArchitectureAreUnmarshalled) {
  router_test::StartKernel();
  brm_first_call();
  std::vector<uint8_t> v2 = V2(3, 97, "", "xy");
  // The node wrote its header's numbers in its own byte order.
  for (size_t at : {20u, 24u, 60u}) {
    uint32_t v;
    memcpy(&v, v2.data() + at, 4);
    v = Swapped(v);
    memcpy(v2.data() + at, &v, 4);
  }
  std::vector<uint8_t> cur;
  EXPECT_FALSE(brm__cnvrt_from_v2(v2.data(), v2.size(), &cur));  // read as this node's form, its data length is wrong
  const ddc_marshal_operation_t op = SwapOp(1);
  ASSERT_TRUE(brm__cnvrt_from_v2(v2.data(), v2.size(), &cur, &op));
  brm_msg_t m;
  ASSERT_TRUE(brm_decode_message(cur.data(), cur.size(), &m));
  EXPECT_EQ(m.routing, brm_router_to_all_frontends);
  EXPECT_EQ(m.event_number, 97u);
  EXPECT_EQ(m.message_type, 5);
  EXPECT_EQ(m.recip_spec, "*");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.user_data), m.user_len), "xy");
}

}  // namespace
