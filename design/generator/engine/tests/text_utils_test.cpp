#include "design/generator/engine/text_utils.h"
#include "design/generator/engine/text_index.h"
#include "design/common/text_services.h"

#include <gtest/gtest.h>

namespace generator {
namespace {

TEST(DeleteTextBetween, RemovesTheLinesStrictlyBetweenTheMarkerLines) {
  struct Case {
    const char* name;
    std::string text, begin, end, want;
  } cases[] = {
      {"three lines apart", "a\r\n' B1 x\r\nc\r\nd\r\n' E1 y\r\nf", "B1", "E1", "a\r\n' B1 x\r\n' E1 y\r\nf"},
      {"adjacent lines", "B1\r\nE1\r\n", "B1", "E1", "B1\r\nE1\r\n"},
      {"end on the begin line is not seen", "B1 E1\r\nx\r\nE1", "B1", "E1", "B1 E1\r\nE1"},
      {"end only on the begin line", "B1 E1\r\nx", "B1", "E1", "B1 E1\r\nx"},
      {"begin twice: the first counts", "B1\r\nx\r\nB1\r\ny\r\nE1", "B1", "E1", "B1\r\nE1"},
      {"begin on the last line without CR LF", "x\r\nB1", "B1", "E1", "x\r\nB1"},
      {"LF-only text is unchanged", "B1\nx\nE1\n", "B1", "E1", "B1\nx\nE1\n"},
      {"case matters", "b1\r\nx\r\nE1", "B1", "E1", "b1\r\nx\r\nE1"},
  };
  for (const auto& c : cases) {
    std::string out;
    DeleteTextBetween(c.text, out, c.begin, c.end);
    EXPECT_EQ(out, c.want) << c.name;
  }
  std::string same = "B1\r\nx\r\nE1";
  DeleteTextBetween(same, same, "B1", "E1");
  EXPECT_EQ(same, "B1\r\nE1");
}

TEST(SplitTextAtMarkers, CutsInFrontOfTheMarkerLines) {
  const std::string text = "l1\r\n' M1\r\nl3\r\n' M2 M3\r\nl5\r\n";
  MarkerPieceList rows = {{"M1", ""}, {"M2", ""}, {"M3", "kept?"}, {"M9", "untouched"}};
  std::string rest;
  SplitTextAtMarkers(text, rows, rest);
  EXPECT_EQ(rows[0].piece, "l1\r\n");
  EXPECT_EQ(rows[1].piece, "' M1\r\nl3\r\n");
  EXPECT_EQ(rows[2].piece, "");  // same line as M2
  EXPECT_EQ(rows[3].piece, "untouched");
  EXPECT_EQ(rest, "' M2 M3\r\nl5\r\n");
  EXPECT_EQ(rows[0].piece + rows[1].piece + rows[2].piece + rest, text);
}

TEST(SplitTextAtMarkers, OrderEmptyTextsAndLineFeedsOnly) {
  std::string rest;
  // A marker above an earlier-listed one that was found is not found.
  MarkerPieceList rows = {{"M2", ""}, {"M1", "x"}};
  SplitTextAtMarkers("M1\r\nM2\r\n", rows, rest);
  EXPECT_EQ(rows[0].piece, "M1\r\n");
  EXPECT_EQ(rows[1].piece, "x");
  EXPECT_EQ(rest, "M2\r\n");

  MarkerPieceList none;
  SplitTextAtMarkers("a\r\nb", none, rest);
  EXPECT_EQ(rest, "a\r\nb");

  MarkerPieceList one = {{"M", "p"}};
  SplitTextAtMarkers("", one, rest);
  EXPECT_EQ(one[0].piece, "p");
  EXPECT_EQ(rest, "");

  MarkerPieceList lf = {{"M", "p"}};
  SplitTextAtMarkers("a\nM\nb", lf, rest);
  EXPECT_EQ(lf[0].piece, "");
  EXPECT_EQ(rest, "a\nM\nb");
}

}  // namespace
}  // namespace generator

namespace generator {
namespace {

// The texts found in a line are those that FindNoCase finds, overlapping
// and nested ones included, each number once and in order.
TEST(TextIndexTest, FindsWhatFindNoCaseFinds) {
  const std::vector<std::string> texts = {"(* _Za_.._ *)", "(* _..Za_ *)", "_za_", "a", "Sub Form_Load", "ab", "bab",
                                          "(* _Za_"};
  TextIndex index;
  for (std::size_t i = 0; i < texts.size(); ++i) index.Add(texts[i], i);
  index.Add("a", 20);
  index.Build();
  for (const std::string line : {"'(* _ZA_.._ *)", "'(* _..za_ *)", "Private Sub FORM_LOAD()", "babab", "", "xyz",
                                 "(* _Z(* _Za_.._ *)"}) {
    SCOPED_TRACE(line);
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (design::FindNoCase(line, texts[i]) != std::string::npos) expected.push_back(i);
    if (design::FindNoCase(line, "a") != std::string::npos) expected.push_back(20);
    EXPECT_EQ(index.Find(line), expected);
  }
}

}  // namespace
}  // namespace generator
