// String, transaction-id and CRC helpers.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/utl.h"

namespace {

TEST(Wildcard, Table) {
  router_test::StartKernel();
  struct Case {
    const char* candidate;
    const char* pattern;
    int with_case;
    int without_case;
  } cases[] = {
      {"abc", "a*", 1, 1},   {"abc", "*", 1, 1},     {"abc", "a%c", 1, 1},  {"abc", "a?c", 1, 1},
      {"abc", "*c", 1, 1},   {"abc", "a*d", 0, 0},   {"abc", "ab", 0, 0},   {"", "*", 1, 1},
      {"", "%", 0, 0},       {"ABC", "abc", 0, 1},   {"abc", "a**c", 1, 1}, {"abc", "abc*", 1, 1},
      {"aXbXc", "*X*c", 1, 1}, {"KNL<TRACE>", "KNL<*", 1, 1}, {"ab", "a*b*", 1, 1}, {"abc", "*b", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utl_str_match_wild(c.candidate, c.pattern), c.with_case) << c.candidate << " ~ " << c.pattern;
    EXPECT_EQ(utl_str_match_wild_case(c.candidate, c.pattern), c.without_case) << c.candidate << " ~ " << c.pattern;
  }
}

// The matcher as first written: a star retries the rest of the pattern at
// every following position. Exponential, but the plain statement of what
// the answers are; small inputs are compared against it.
int BacktrackingMatch(const char* cand, const char* pat) {
  for (;; ++pat) {
    char p = *pat;
    if (p == '\0') return *cand == '\0';
    if (p == '*') {
      if (pat[1] == '\0') return 1;
      for (const char* c = cand; *c; ++c)
        if (BacktrackingMatch(c, pat + 1)) return 1;
      cand += std::strlen(cand);
      continue;
    }
    if (*cand == '\0') return 0;
    if (p != '%' && p != '?' && p != *cand) return 0;
    ++cand;
  }
}

// Every text of up to `max_len` characters over `alphabet`.
std::vector<std::string> AllTexts(const std::string& alphabet, size_t max_len) {
  std::vector<std::string> out{""};
  for (size_t from = 0, len = 1; len <= max_len; ++len) {
    size_t to = out.size();
    for (size_t i = from; i < to; ++i)
      for (char c : alphabet) out.push_back(out[i] + c);
    from = to;
  }
  return out;
}

TEST(Wildcard, SameAnswersAsBacktrackingOnEverySmallCase) {
  const std::vector<std::string> candidates = AllTexts("ab", 6);
  const std::vector<std::string> patterns = AllTexts("ab*%", 5);
  size_t compared = 0;
  for (const std::string& p : patterns) {
    for (const std::string& c : candidates) {
      ASSERT_EQ(utl_str_match_wild(c.c_str(), p.c_str()), BacktrackingMatch(c.c_str(), p.c_str()))
          << "'" << c << "' ~ '" << p << "'";
      ++compared;
    }
  }
  EXPECT_GT(compared, 100000u);
}

TEST(Strings, CompareUpperTrimPad) {
  router_test::StartKernel();
  EXPECT_EQ(utl_strcase_cmp("Node1", "NODE1"), 1);
  EXPECT_EQ(utl_strcase_cmp("Node", "Node1"), 0);
  char buf[64];
  EXPECT_EQ(utl_strncpy_upper(buf, "abcdef", 3), UTL_STS_SUCCESS);
  EXPECT_STREQ(buf, "ABC");
  utl_strncpy_trim_head(buf, " \t\nab c ", 10);
  EXPECT_STREQ(buf, "ab c ");
  utl_strncpy_trim_tail(buf, "ab c \t\n", 10);
  EXPECT_STREQ(buf, "ab c");
  utl_strncpy_trim_tail(buf, "   ", 10);
  EXPECT_STREQ(buf, "");
  utl_strncpy_trim_tail(buf, "\rab\r ", 10);  // carriage returns stay
  EXPECT_STREQ(buf, "\rab\r");
  EXPECT_STREQ(utl_Trim(buf, "\r\x01 ab \r\n"), "ab");
  std::strcpy(buf, "x  \r");
  EXPECT_STREQ(utl_TrimTrail(buf, buf), "x");
  EXPECT_STREQ(utl_PadCh(buf, "ab", '.', 5), "ab...");
  EXPECT_STREQ(utl_Pad(buf, "abcdef", 3), "abcdef");
  EXPECT_STREQ(utl_cut_or_left_pad(buf, "ab", 5), "   ab");
  EXPECT_STREQ(utl_cut_or_left_pad(buf, "abcdef", 3), "abc");
  EXPECT_STREQ(utl_cut_or_right_pad(buf, "ab", 5), "ab   ");
  EXPECT_STREQ(utl_cut_or_right_pad(buf, "abcdef", 3), "abc");
}

TEST(TransactionId, Text) {
  router_test::StartKernel();
  qbx_tid_t tid = {{0x1, 0xabcdef01, 0, 0xffffffff, 0x10, 0x7, 0x123}};
  char buf[80];
  EXPECT_STREQ(utl_tx_id_to_str(&tid, buf), "1,abcdef01,0,ffffffff,10,7,123");
  EXPECT_STREQ(utl_tx_id_to_str(&tid, nullptr), "1,abcdef01,0,ffffffff,10,7,123");
  env_tid_to_str(&tid, buf, sizeof buf);
  EXPECT_STREQ(buf, "1,abcdef01,0,ffffffff,10,7,123");
  char small[8];
  env_tid_to_str(&tid, small, sizeof small);
  EXPECT_STREQ(small, "<<<<<<<");
}

TEST(Crc, Table) {
  uint32_t table[16];
  utl_crc_table(0xA001, table);
  EXPECT_EQ(utl_crc(table, 0, "123456789", 9), 0xBB3Du);  // CRC-16/ARC check value
  EXPECT_EQ(utl_crc(table, 0, "", 0), 0u);
  // Bytes of 0x80 and above count as 128..255: the result equals a bitwise
  // reference computation.
  auto reference = [](const unsigned char* p, unsigned n) {
    uint32_t c = 0;
    for (unsigned i = 0; i < n; ++i) {
      c ^= p[i];
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
    }
    return c;
  };
  const unsigned char high[] = {0x80, 0xFF, 0xC3, 0x00, 0x7F};
  EXPECT_EQ(utl_crc(table, 0, high, sizeof high), reference(high, sizeof high));
  // Continuing from an earlier value equals one pass over the whole.
  uint32_t part = utl_crc(table, 0, "12345", 5);
  EXPECT_EQ(utl_crc(table, part, "6789", 4), 0xBB3Du);
}

}  // namespace
