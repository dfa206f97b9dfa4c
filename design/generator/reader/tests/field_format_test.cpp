#include "design/generator/reader/field_format.h"

#include <gtest/gtest.h>

#include "design/generator/reader/tests/index_builders.h"

namespace generator::reader {
namespace {

using testing::ColDef;

// One column: its data type, input length, decimals, stored length and the
// format string of its domain's format (nullptr: the column has no domain).
struct FormatCase {
  const char* data_type;
  const char* char_input;
  const char* decimals;
  const char* char_stored;
  const char* domain_format;
  const char* expected;
};

std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
  return os << c.data_type << " input " << c.char_input << " decimals '" << c.decimals << "' stored '"
            << c.char_stored << "' domain format " << (c.domain_format ? c.domain_format : "(none)");
}

class ReaderFieldFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ReaderFieldFormatTest, FollowsTheDisplayFormatRules) {
  const FormatCase& c = GetParam();
  DesignIndexes d;
  d.ColDefIndex.Append(ColDef("t", "c",
                              {{coldef::DATA_TYPE, c.data_type},
                               {coldef::CHAR_INPUT, c.char_input},
                               {coldef::DECIMALS, c.decimals},
                               {coldef::CHAR_STORED, c.char_stored},
                               {coldef::DOMAIN_NAME, c.domain_format ? "DOM" : ""}}));
  if (c.domain_format) {
    d.DomainIndex.Append(testing::Domain("dom", "F1 "));
    d.FormatIndex.Append(testing::Format("F1 ", std::string("  ") + c.domain_format + " "));
  }
  EXPECT_EQ(GetFieldFormat(d, 1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, ReaderFieldFormatTest,
    ::testing::Values(
        // Day first, then month, year, hours and minutes.
        FormatCase{"D", "10", "0", "8", "DD.NN.YYYY GG:II", "DD.MM.YYYY HH:NN"},
        // Pairs in lower case become upper-case pairs, other letters keep their case.
        FormatCase{"D", "10", "0", "8", "dd/nn/yy gg:ii", "dd/MM/yy HH:NN"},
        // Without NN the month stays as written.
        FormatCase{"D", "10", "0", "8", "Mm/dd/yyyy", "Mm/dd/yyyy"},
        FormatCase{"D", "10", "0", "8", nullptr, ""}));

INSTANTIATE_TEST_SUITE_P(
    Numbers, ReaderFieldFormatTest,
    ::testing::Values(FormatCase{"N", "7", "2", "4", nullptr, "####0.00"},
                      FormatCase{"N", "5", "0", "4", nullptr, "####0"},
                      // Too short for n - d - 1 leading places: d of them.
                      FormatCase{"N", "3", "2", "4", nullptr, "##0.00"},
                      FormatCase{"N", "1", "0", "2", nullptr, "0"},
                      // "00" is not the text "0": d = 0 gives n - 1 places ending in "0".
                      FormatCase{"N", "6", "00", "4", nullptr, "####0"},
                      FormatCase{"N", "10", "2", " 8 ", "#", "#######0.00"},
                      // Stored in one byte: the check-box mark only with domain format "#".
                      FormatCase{"N", "1", "0", "1", "#", "#"},
                      FormatCase{"N", "1", "0", " 1", "##", "0"},
                      FormatCase{"N", "1", "0", "1", nullptr, "0"},
                      FormatCase{"N", "0", "0", "4", nullptr, ""}));

INSTANTIATE_TEST_SUITE_P(
    CharactersAndOthers, ReaderFieldFormatTest,
    ::testing::Values(FormatCase{"A", "1", "0", "1", "#", "#"},
                      FormatCase{"A", "1", "0", "1", "X", ""},
                      FormatCase{"A", "1", "0", "1", nullptr, ""},
                      // Any other stored length gives nothing, whatever the domain says.
                      FormatCase{"A", "2", "0", "2", "#", ""},
                      FormatCase{"d", "8", "0", "8", "DD.NN.YY", ""},
                      FormatCase{"X", "5", "0", "4", "#", ""}));

TEST(ReaderFieldFormat, DomainOrFormatMissingFromTheIndexes) {
  DesignIndexes d;
  d.ColDefIndex.Append(ColDef("t", "c", {{coldef::DATA_TYPE, "N"}, {coldef::CHAR_STORED, "1"}, {coldef::DOMAIN_NAME, "flag"}}));
  d.ColDefIndex.Append(ColDef("t", "d", {{coldef::DATA_TYPE, "D"}, {coldef::DOMAIN_NAME, "flag"}}));
  EXPECT_EQ(GetFieldFormat(d, 1), "0");
  d.DomainIndex.Append(testing::Domain("FLAG", "###"));  // its format is not read
  EXPECT_EQ(GetFieldFormat(d, 1), "0");
  EXPECT_EQ(GetFieldFormat(d, 2), "");
  d.FormatIndex.Append(testing::Format("###", "#"));
  EXPECT_EQ(GetFieldFormat(d, 1), "#");
  EXPECT_EQ(GetFieldFormat(d, 0), "");
  EXPECT_EQ(GetFieldFormat(d, 3), "");
}

}  // namespace
}  // namespace generator::reader
