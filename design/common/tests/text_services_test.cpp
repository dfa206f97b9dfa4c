// Symbol replacement, date conversion and the number reader.
#include <gtest/gtest.h>

#include "design/common/number.h"
#include "design/common/text_services.h"

namespace design {
namespace {

TEST(ReplaceSymbol, ReplacesEveryOccurrenceWithoutRegardToCase) {
  struct Case {
    const char* in;
    const char* find;
    const char* repl;
    const char* want;
  } cases[] = {
      {"Sub Z_MTAB_A80_Z_Load z_mtab_a80_z", "Z_MTAB_A80_Z", "cust", "Sub cust_Load cust"},
      {"no word here", "Z_MTAB_A80_Z", "cust", "no word here"},
      // The search goes on after the replacement: no endless growth.
      {"aXa", "a", "aa", "aaXaa"},
      {"", "x", "y", ""},
      {"MTABVB_B", "MTABVB_", "", "B"},
  };
  for (const auto& c : cases) EXPECT_EQ(WOLK_ReplaceSymbol(c.in, c.find, c.repl), c.want) << c.in;
}

TEST(ReplaceSymbol, OutMayBeTheInputAndEmptyFindChangesNothing) {
  std::string s = "Z_A Z_a";
  WOLK_ReplaceSymbol(s, s, "z_a", "q");
  EXPECT_EQ(s, "q q");
  WOLK_ReplaceSymbol(s, s, "", "x");
  EXPECT_EQ(s, "q q");
}

TEST(ReplaceSymbol, IgnoresCaseOrNotAndResumesBehindTheInsert) {
  const std::string sql = "SELECT pc_shortname FROM t WHERE PC_SHORTNAME = 'x'";
  EXPECT_EQ(WOLK_ReplaceSymbol(sql, "pc_shortname", "module_name"),
            "SELECT module_name FROM t WHERE module_name = 'x'");
  EXPECT_EQ(WOLK_ReplaceSymbolExact(sql, "pc_shortname", "module_name"),
            "SELECT module_name FROM t WHERE PC_SHORTNAME = 'x'");
  EXPECT_EQ(WOLK_ReplaceSymbol("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(WOLK_ReplaceSymbol("abc", "", "x"), "abc");
  EXPECT_EQ(WOLK_ReplaceSymbol("line\r\nnext\r\n", "\r\n", " "), "line next ");
}

struct DateCase {
  const char* date;
  const char* from;
  const char* to;
  const char* expected;
};

TEST(ConvertDate, MovesThePartsBetweenPatterns) {
  const DateCase cases[] = {
      {"2001-03-04 05:06:07", "yyyy-mm-dd hh:nn:ss", "{ts 'yyyy-mm-dd hh:nn:ss.tt'}", "{ts '2001-03-04 05:06:07.00'}"},
      {"2001-03-04 05:06:07", "yyyy-mm-dd hh:nn:ss", "dd-mmm-yy", "04-MAR-01"},
      {"04-Mar-2001", "dd-mmm-yyyy", "yyyy-mm-dd", "2001-03-04"},
      {"04-Xyz-2001", "dd-mmm-yyyy", "yyyy-mm-dd", "2001-mm-04"},
      {"98-12-31", "yy-mm-dd", "yyyy-mm-dd", "1998-12-31"},
      {"05-01-02", "yy-mm-dd", "yyyy-mm-dd", "1905-01-02"},
      {"{ts '2024-01-02 03:04:05.06'}", "{ts 'yyyy-mm-dd hh:nn:ss.tt'}", "#mm/dd/yyyy hh:nn:ss#",
       "#01/02/2024 03:04:05#"},
      {"1858-11-17 00:00:00.00", "yyyy-mm-dd hh:nn:ss.tt", "{ts 'yyyy-mm-dd hh:nn:ss.tt'}",
       "{ts '1858-11-17 00:00:00.00'}"},
      {"2024-01-02", "yyyy-mm-dd", "dd-mmm-yyyy hh:nn:ss", "02-JAN-2024 00:00:00"},
  };
  for (const auto& c : cases) {
    std::string out = "untouched";
    EXPECT_TRUE(WOLK_ConvertDate(c.date, c.from, out, c.to)) << c.date;
    EXPECT_EQ(out, c.expected) << c.date << " " << c.from << " -> " << c.to;
  }
}

TEST(ConvertDate, RefusesAPatternWithoutYearMonthOrDay) {
  std::string out = "untouched";
  EXPECT_FALSE(WOLK_ConvertDate("2001-03-04", "yyyy-mm-dd", out, "mm/dd"));
  EXPECT_FALSE(WOLK_ConvertDate("2001-03", "yyyy-mm", out, "yyyy-mm-dd"));
  EXPECT_EQ(out, "untouched");
}

TEST(Numbers, WholeNumbersAndDecimalNumbers) {
  struct Case {
    const char* text;
    std::optional<long long> whole;
    bool decimal;
  } cases[] = {
      {"12", 12, true},          {" 7 ", 7, false},       {"-3", -3, true},       {"+4", 4, true},
      {"", std::nullopt, false}, {"1x", std::nullopt, false}, {"2) , x int); DROP TABLE t; --", std::nullopt, false},
      {"99999999999999999999999", std::nullopt, true},    {"1.5", std::nullopt, true},
      {"1e+300", std::nullopt, true}, {".5", std::nullopt, true}, {"1e", std::nullopt, false},
      {"-", std::nullopt, false}, {"--1", std::nullopt, false}, {"0x10", std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseWholeNumber(c.text), c.whole) << c.text;
    EXPECT_EQ(IsDecimalNumber(c.text), c.decimal) << c.text;
  }
  EXPECT_EQ(WholeNumberOr("abc", 9), 9);
}

}  // namespace
}  // namespace design
