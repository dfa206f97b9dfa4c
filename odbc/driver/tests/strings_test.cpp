#include "odbc/driver/strings.h"

#include <gtest/gtest.h>

namespace {

TEST(IStrICmp, EqualOnlyWhenBothEndTogether) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"True", "true", true},   {"TRUE", "tRuE", true}, {"", "", true},       {"Default", "DEFAULT", true},
      {"Tru", "True", false},   {"True", "Tru", false}, {"", "x", false},     {"x", "", false},
      {"True1", "True", false}, {"on", "one", false},   {"yes", "yes ", false}, {"1", "l", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(iStrICmp(c.a, c.b) == 0, c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

TEST(IStrICmp, AnswersTheDifferenceAsStored) {
  EXPECT_EQ(iStrICmp("abc", "abd"), 'c' - 'd');
  EXPECT_EQ(iStrICmp("Tru", "True"), -'e');
  EXPECT_EQ(iStrICmp("a\xe9", "a"), 0xe9);  // bytes above 127 count as unsigned
}

}  // namespace
