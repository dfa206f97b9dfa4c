#include "design/builder/appservices/replace_symbol.h"

#include <gtest/gtest.h>

namespace {

using appservices::ReplaceSymbol;
using appservices::WOLK_ReplaceSymbol;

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
  for (const auto& c : cases) EXPECT_EQ(ReplaceSymbol(c.in, c.find, c.repl), c.want) << c.in;
}

TEST(ReplaceSymbol, OutMayBeTheInputAndEmptyFindChangesNothing) {
  std::string s = "Z_A Z_a";
  WOLK_ReplaceSymbol(s, s, "z_a", "q");
  EXPECT_EQ(s, "q q");
  WOLK_ReplaceSymbol(s, s, "", "x");
  EXPECT_EQ(s, "q q");
}

}  // namespace
