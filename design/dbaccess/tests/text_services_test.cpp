// Symbol replacement, date conversion and the internal-error box.
#include <gtest/gtest.h>

#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/tests/db_fixture.h"
#include "design/dbaccess/text_services.h"

namespace design {
namespace {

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

TEST(InternalError, ShowsFourAlignedLines) {
  testing::BoxAnswerer user;
  gVsNewLine = "\n";
  gVsAppTitle = "PRAVIK, Builder";
  glo_internalError("pODBC_getResultFromCursor", 7, "Out of memory");
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].prompt,
            "Internal Error detected\nError In:   pODBC_getResultFromCursor\nError Code: 7\nError Msg:  Out of memory");
  EXPECT_EQ(user.boxes[0].buttons, vbExclamation);
  EXPECT_EQ(user.boxes[0].title, "PRAVIK, Builder");
}

}  // namespace
}  // namespace design
