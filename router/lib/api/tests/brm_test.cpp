// Broadcast messages between engines: what is built is read back the same,
// and what does not fit the bytes received is refused.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/brm.h"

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
  const std::vector<uint8_t> m = brm_build_message(brm_frontend_to_router, 1, "", 6, "", nullptr, 0);
  EXPECT_EQ(m.size(), 44u);  // no data: no format either
  std::vector<uint8_t> with_fmt = m;
  with_fmt.insert(with_fmt.end(), 4, 0);
  brm_msg_t out;
  ASSERT_TRUE(brm_decode_message(with_fmt.data(), with_fmt.size(), &out));
  EXPECT_EQ(out.user_len, 0u);
  EXPECT_EQ(out.msgfmt, "");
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
