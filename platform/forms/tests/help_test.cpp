// The help window's pages: topics read from a help file, the contents, the
// keyword index, and what it says when a topic or the file is missing; and
// that F1 and the help calls hand the page to the user's agent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/help.h"
#include "platform/forms/tests/fixture.h"
#include "platform/forms/user.h"
#include "platform/testing/testing.h"

namespace platform::forms {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

constexpr const char* kHelp =
    "; a comment before the first topic\r\n"
    "[10] Contents\r\n"
    "The contents,\r\n"
    "in two lines.\r\n"
    "\r\n"
    "Topics:\r\n"
    "  Code Generation Status\r\n"
    "  Introduction\r\n"
    "Second paragraph.\r\n"
    "\r\n"
    "[2154] Code Generation Status\n"
    "Follows a generation.\x1b[2J\n"
    "[12x] not a topic\n"
    "[] nor this\n"
    "[87]Introduction\n";

void Write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST(HelpTopics, ParseSplitsTopicsAndBlanksControls) {
  const auto topics = ParseHelpTopics(kHelp);
  ASSERT_EQ(topics.size(), 3u);
  EXPECT_EQ(topics[0].context, 10);
  EXPECT_EQ(topics[0].title, "Contents");
  EXPECT_EQ(topics[0].text, "The contents, in two lines.\n\nTopics:\n  Code Generation Status\n  Introduction\nSecond paragraph.");
  EXPECT_EQ(topics[1].title, "Code Generation Status");
  // The escape of a terminal is not passed on; a header that is not one is text.
  EXPECT_EQ(topics[1].text, "Follows a generation. [2J [12x] not a topic [] nor this");
  EXPECT_EQ(topics[2].context, 87);
  EXPECT_EQ(topics[2].title, "Introduction");
  EXPECT_TRUE(ParseHelpTopics("").empty());
  EXPECT_TRUE(ParseHelpTopics("no topic at all\n").empty());
  // Eleven digits are not a context number.
  EXPECT_TRUE(ParseHelpTopics("[12345678901] Too long\n").empty());
}

TEST(HelpTopics, PagesOfRequests) {
  testing::TempDir dir;
  Write(dir / "WOLKHELP.HLP", kHelp);
  fs::create_directory(dir / "FOLDER.HLP");
  Write(dir / "HUGE.HLP", "[1] Huge\n" + std::string(kMaxHelpFileBytes, 'x'));
  // The program names the file as a Windows path in another case.
  const std::string named = (dir.path() / "wolkhelp.hlp").string();
  struct Case {
    const char* what;
    HelpPage page;
    const char* title;
    const char* text;
    bool found;
  };
  const Case cases[] = {
      {"topic", HelpPageOf(named, 2154), "Code Generation Status", "Follows a generation. [2J [12x] not a topic [] nor this", true},
      {"contents", HelpPageOf(named, 0), "Contents", "The contents, in two lines.\n\nTopics:\n  Code Generation Status\n  Introduction\nSecond paragraph.", true},
      {"missing topic", HelpPageOf(named, 3078), "wolkhelp.hlp", "No help text is installed for topic 3078 of wolkhelp.hlp.",
       false},
      {"missing file", HelpPageOf((dir.path() / "NONE.HLP").string(), 5), "NONE.HLP",
       "No help text is installed for topic 5 of NONE.HLP.\nThe help file NONE.HLP was not found.", false},
      {"a folder", HelpPageOf((dir.path() / "FOLDER.HLP").string(), 0), "FOLDER.HLP",
       "No help text is installed for the contents of FOLDER.HLP.\nThe help file FOLDER.HLP was not found.", false},
      {"too large", HelpPageOf((dir.path() / "HUGE.HLP").string(), 1), "HUGE.HLP",
       "No help text is installed for topic 1 of HUGE.HLP.\nThe help file HUGE.HLP was not found.", false},
      {"no file named", HelpPageOf("", 0), "Help",
       "No help text is installed for the contents.\nThe program names no help file.", false},
      {"index", HelpPageOfKeyword(named, ""), "Index - wolkhelp.hlp", "Contents\nCode Generation Status\nIntroduction",
       true},
      {"keyword", HelpPageOfKeyword(named, "code gen"), "Code Generation Status",
       "Follows a generation. [2J [12x] not a topic [] nor this", true},
      {"unknown keyword", HelpPageOfKeyword(named, "zebra"), "wolkhelp.hlp",
       "No help text is installed for the keyword \"zebra\" of wolkhelp.hlp.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.page.title, c.title);
    EXPECT_EQ(c.page.text, c.text);
    EXPECT_EQ(c.page.found, c.found);
  }
}

// A user agent that keeps the help pages it is given.
class HelpReader : public ScriptedUser {
 public:
  HelpReader() : ScriptedUser(kManualClock) {}
  void ShowHelpPage(const HelpPage& page) override { pages.push_back(page.title + ": " + page.text); }
  std::vector<std::string> pages;
};

TEST(HelpTopics, F1AndHelpCallsHandThePageToTheAgent) {
  ResetRuntime();
  testing::TempDir dir;
  Write(dir / "APP.HLP", kHelp);
  HelpReader reader;
  Form form("frm");
  TextBox text(&form, "text");
  form.HelpContextID = 87;
  App().HelpFile = (dir.path() / "APP.HLP").string();
  reader.Key(vbKeyF1);
  reader.Run([&] { form.Show(); });
  ShowHelpKeyword(App().HelpFile, "intro");
  ShowHelp(App().HelpFile, 99);
  EXPECT_THAT(reader.pages, ElementsAre("Introduction: ", "Introduction: ",
                                        "APP.HLP: No help text is installed for topic 99 of APP.HLP."));
  // The journal keeps its lines, as a script reads them.
  EXPECT_EQ(GetJournal().Texts(JournalKind::Help).size(), 3u);
  App().HelpFile.clear();
  ResetRuntime();
}

}  // namespace
}  // namespace platform::forms
