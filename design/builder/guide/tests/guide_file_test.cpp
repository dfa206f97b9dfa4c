// The Guide Me text file reader: finding a record, the line kinds, answers
// built from several lines; and the shipped GUIDE_ME.TXT has a record for
// every id the builder and the utility ask for.
#include "design/builder/guide/guide_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace guide {
namespace {

GuideRecord Read(const std::string& file, const std::string& id) {
  std::istringstream in(file);
  return ReadGuideRecordFrom(in, id);
}

TEST(GuideFileTest, FindsTheFirstRecordWhoseIdLineBeginsWithTheId) {
  const std::string file =
      "#|#TITLE=before any record\r\n"
      "#|#guide_id=dm_details_serveronly  \r\n#|#TITLE=Server\r\n"
      "#|#GUIDE_ID=DM_DETAILS\r\n#|#TITLE=Plain\r\n"
      "#|#GUIDE_ID=TABLE_COL \r\n#|#TITLE=First\r\n"
      "#|#GUIDE_ID=TABLE_COL\r\n#|#TITLE=Second\r\n";
  const struct {
    const char* id;
    bool found;
    const char* title;
  } cases[] = {
      {"DM_DETAILS", true, "Server"},  // the variant comes first and begins with the id
      {"TABLE_COL", true, "First"},    // blanks after the id do not matter; the first record wins
      {"table_col", true, "First"},    // case is ignored
      {"TABLE_COLUMN", false, ""},
      {"", true, "Server"},  // an empty id matches the first id line
  };
  for (const auto& c : cases) {
    const GuideRecord r = Read(file, c.id);
    EXPECT_EQ(r.found, c.found) << c.id;
    EXPECT_EQ(r.title, c.title) << c.id;
  }
  EXPECT_FALSE(Read("", "X").found);
}

TEST(GuideFileTest, LineKindsAndTheirValues) {
  const std::string file =
      "#|#GUIDE_ID=X\r\n"
      "#|#TITLE=Old\r\n#|#title=New title \r\n#|#TITLE=\r\n"
      "#|#QUESTION1=one\r\n#|#QUESTION3=first three\r\n#|#QUESTION3=three\r\n#|#QUESTION3=\r\n"
      "#|#QUESTION10=ten\r\n#|#QUESTION11=eleven\r\n#|#QUESTION 2=blank\r\n#|#QUESTION0=zero\r\n"
      "#|#ANSWER1=a\r\n#|#ANSWER2=b\r\n#|#ANSWER1=VBCRLF\r\n#|#ANSWER1=c\r\n"
      "#|#ANSWER2=vbcrlf\r\n#|#ANSWER2=VBCRLF \r\n#|#ANSWER2=\r\n"
      "#|#ANSWER3=VBCRLF\r\n#|#ANSWER3=after break\r\n"
      "#|#ANSWER10=last\r\nsome other line\r\n"
      "#|#GUIDE_ID=Y\r\n#|#QUESTION2=not mine\r\n";
  const GuideRecord r = Read(file, "X");
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.title, "New title ");  // values are kept as they stand
  EXPECT_EQ(r.questions[0], "one");
  EXPECT_EQ(r.questions[1], "");  // neither "QUESTION 2" nor the next record's line counts
  EXPECT_EQ(r.questions[2], "three");
  EXPECT_EQ(r.questions[9], "ten");
  EXPECT_EQ(r.answers[0], "a\r\n\r\nc");
  EXPECT_EQ(r.answers[1], "b\r\nvbcrlf\r\nVBCRLF ");
  EXPECT_EQ(r.answers[2], "\r\n\r\nafter break");  // the break, then the line break before the text
  EXPECT_EQ(r.answers[9], "last");
  // LF-only line ends read the same.
  EXPECT_EQ(Read("#|#GUIDE_ID=X\n#|#ANSWER1=a\n#|#ANSWER1=b\n", "X").answers[0], "a\r\nb");
}

// The Guide Me file of the demo installation, as shipped.
TEST(GuideFileTest, ShippedFileHasEveryIdInOrder) {
  const std::string path = std::string(PRAVIK_SOURCE_DIR) + "/design/templates/DSETINFO/GUIDE_ME.TXT";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  // CR LF throughout.
  for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
    ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
  // Every record is found under its own id (a base id before its variants),
  // with a title and at least one question with an answer.
  std::istringstream lines(text);
  std::string line;
  int records = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("#|#GUIDE_ID=", 0) != 0) continue;
    ++records;
    std::string id = line.substr(12);
    if (!id.empty() && id.back() == '\r') id.pop_back();
    std::istringstream again(text);
    std::istringstream exact(text);
    const GuideRecord r = ReadGuideRecordFrom(again, id);
    ASSERT_TRUE(r.found) << id;
    EXPECT_FALSE(r.title.empty()) << id;
    EXPECT_FALSE(r.questions[0].empty()) << id;
    EXPECT_FALSE(r.answers[0].empty()) << id;
    // The record found is this one: the line after the id line is its title.
    std::string next;
    std::getline(lines, next);
    if (!next.empty() && next.back() == '\r') next.pop_back();
    EXPECT_EQ("#|#TITLE=" + r.title, next) << id << " is shadowed by an earlier record";
  }
  EXPECT_EQ(records, 95);
}

}  // namespace
}  // namespace guide
