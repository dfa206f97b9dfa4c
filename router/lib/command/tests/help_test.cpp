// HELP over the shipped help library: topic words on the line, the prompts
// and their answers, wildcards, qualifier topics, paging, and libraries
// that are not help libraries or whose index does not fit the file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/files.h"
#include "platform/testing/testing.h"
#include "router/lib/command/cif_help.h"
#include "router/lib/command/cif_table.h"

namespace {

std::deque<std::string> g_answers;
std::string g_out;

int Answer(const char* prompt, char* buf, size_t size) {
  g_out += prompt;
  if (g_answers.empty()) return -1;
  std::snprintf(buf, size, "%s", g_answers.front().c_str());
  g_answers.pop_front();
  return 1;
}

void Collect(const char* text) { g_out += text; }

std::string Shipped() {
  std::ifstream f(QBX_HELP_LIBRARY, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A library of top-level topics without subtopics, each with the lines of
// its text, laid out as the library compiler writes it.
struct Topic {
  std::string title;
  std::vector<std::string> lines;
};
std::string MakeLibrary(const std::vector<std::string>& main, const std::vector<Topic>& topics) {
  std::string main_bytes, index, texts;
  for (const std::string& l : main) main_bytes += l + '\0';
  for (size_t i = 0; i < topics.size(); ++i) {
    std::string text;
    for (const std::string& l : topics[i].lines) text += l + '\0';
    const std::string next = i + 1 < topics.size() ? std::to_string(i + 1) : "-1";
    index += "1 " + next + " -1 " + topics[i].title + " " + std::to_string(texts.size()) + " " +
             std::to_string(text.size()) + '\0';
    texts += text;
  }
  return std::string("CNV_HELP V1.01\0", 15) + "1 0 0 QBX " + std::to_string(topics.size() + 1) + " " +
         std::to_string(main_bytes.size()) + '\0' + main_bytes + index + texts;
}

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cifhelp_forget();
    std::string lib = Shipped();
    ASSERT_FALSE(lib.empty());
    ASSERT_EQ(cifhelp_load_bytes(lib.data(), lib.size()), QBX_STS_OK);
    g_out.clear();
    g_answers.clear();
  }
  std::string Help(const char* words, std::deque<std::string> answers, int lines = 200, int cols = 80) {
    g_answers = std::move(answers);
    EXPECT_EQ(cifhelp_provide_help(words, Answer, Collect, lines, cols), QBX_STS_OK);
    return g_out;
  }
  void Use(const std::string& lib) {
    cifhelp_forget();
    ASSERT_EQ(cifhelp_load_bytes(lib.data(), lib.size()), QBX_STS_OK);
  }
};

TEST_F(HelpTest, EveryVerbOfTheCommandLanguageHasATopic) {
  const cdu_table_t* table = cif_init_cdu_table();
  std::vector<std::string> verbs;
  for (uint32_t i = 0; i < table->nr_vs_entries; ++i)
    if (table->vs[i].verb_name && table->vs[i].verb_name[0]) verbs.push_back(table->vs[i].verb_name);
  EXPECT_EQ(verbs.size(), 61u);
  for (const std::string& v : verbs) {
    g_out.clear();
    std::string out = Help(v.c_str(), {});
    EXPECT_EQ(out.find("Sorry, no documentation"), std::string::npos) << v << "\n" << out;
    EXPECT_NE(out.find(std::string("\n") + v + "\n\n"), std::string::npos) << v << "\n" << out;
  }
}

TEST_F(HelpTest, EveryKeywordOfAVerbHasASubtopic) {
  const char* const pairs[][2] = {
      {"DUMP", "JOURNAL"},      {"MODIFY", "JOURNAL"}, {"INITIALIZE", "JOURNAL"}, {"DELETE", "JOURNAL"},
      {"DELETE", "FACILITY"},   {"EXTEND", "FACILITY"}, {"TRIM", "FACILITY"},     {"ADD", "FACILITY"},
      {"DISCONNECT", "SERVER"}, {"DISCONNECT", "LINK"}, {"SUSPEND", "TRACE"},     {"RESUME", "TRACE"},
      {"DEBUG", "REQUESTER"},   {"DEBUG", "SERVER"},   {"DEBUG", "ACP"},          {"DEBUG", "ALIGN"},
  };
  for (const auto& p : pairs) {
    g_out.clear();
    const std::string words = std::string(p[0]) + " " + p[1];
    const std::string out = Help(words.c_str(), {"", ""});
    EXPECT_EQ(out.find("Sorry, no"), std::string::npos) << words << "\n" << out;
    EXPECT_NE(out.find(std::string("\n  ") + p[1] + "\n\n  " + p[0] + " " + p[1]), std::string::npos)
        << words << "\n" << out;
  }
  // The qualifiers SHOW TRANSACTION takes, and what ADD FACILITY does.
  g_out.clear();
  const std::string tx = Help("SHOW TRANSACTION", {"", ""});
  for (const char* q : {"/FRONTEND", "/ROUTER", "/BACKEND", "/FULL"}) EXPECT_NE(tx.find(q), std::string::npos) << q;
  g_out.clear();
  const std::string add = Help("ADD", {"", ""});
  EXPECT_EQ(add.find("Adds roles"), std::string::npos) << add;
  EXPECT_NE(add.find("already exists"), std::string::npos) << add;
}

TEST_F(HelpTest, WordsOnTheLinePassOverTheTopicsOnTheWay) {
  std::string out = Help("SHOW FACILITY", {"", ""});
  EXPECT_NE(out.find("\nSHOW\n\n  FACILITY\n\n  SHOW FACILITY [facility-name]"), std::string::npos) << out;
  EXPECT_EQ(out.find("Shows the state of the router"), std::string::npos) << out;
  EXPECT_NE(out.find("\nSHOW Subtopic? "), std::string::npos) << out;
}

TEST_F(HelpTest, ATopicWithSubtopicsListsThemAndAsksForOne) {
  std::string out = Help("SHOW", {"TRACE", "", ""});
  size_t text = out.find("SHOW\n\n  Shows the state of the router");
  size_t list = out.find("  Additional information available:\n  CHANNEL         CLIENT          DISPLAY");
  size_t prompt = out.find("\nSHOW Subtopic? ");
  size_t trace = out.find("  TRACE\n\n  SHOW TRACE\n");
  ASSERT_NE(text, std::string::npos) << out;
  EXPECT_LT(text, list) << out;
  EXPECT_LT(list, prompt) << out;
  EXPECT_LT(prompt, trace) << out;
  // The empty answer at "Subtopic?" goes back to "Topic?", the next ends HELP.
  EXPECT_NE(out.find("\nTopic? ", trace), std::string::npos) << out;
  EXPECT_TRUE(g_answers.empty());
}

TEST_F(HelpTest, AWildcardShowsEveryMatchAndDoesNotDescend) {
  std::string out = Help("S*", {""});
  for (const char* t : {"\nSCROLL\n", "\nSET\n", "\nSHOW\n", "\nSPAWN\n", "\nSTART\n", "\nSTOP\n", "\nSUSPEND\n"})
    EXPECT_NE(out.find(t), std::string::npos) << t << "\n" << out;
  EXPECT_EQ(out.find("Subtopic?"), std::string::npos) << out;
  EXPECT_EQ(out.find("\nTRIM\n"), std::string::npos) << out;
}

TEST_F(HelpTest, QualifiersShowEveryQualifierTopicOfTheLevel) {
  std::string out = Help("LIST QUALIFIERS", {"", ""});
  for (const char* q : {"/ADDRESS", "/NAMES", "/OFFSET", "/RECORD_TYPES", "/SEPARATOR"})
    EXPECT_NE(out.find(std::string("  ") + q + "\n\n"), std::string::npos) << q << "\n" << out;
}

TEST_F(HelpTest, AnUnknownTopicIsSorryAndTheTopicsAreListedAgain) {
  std::string out = Help("frob", {""});
  EXPECT_NE(out.find("\nSorry, no documentation on  FROB\n\n  Additional information available:\n  ADD"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\nTopic? "), std::string::npos);
}

TEST_F(HelpTest, WithoutWordsTheMainTextThenTheTopics) {
  std::string out = Help("", {""});
  size_t main = out.find("  QBX commands\n");
  size_t list = out.find("  Additional information available:");
  ASSERT_NE(main, std::string::npos) << out;
  EXPECT_LT(main, list);
}

TEST_F(HelpTest, AnAnswerAtThePagingPromptStopsTheTextAndIsTheNextTopic) {
  // A page of 6 lines asks after 4; the answer names the next topic.
  std::string out = Help("ATTACH", {"EXIT", "", "", ""}, 6);
  size_t more = out.find("\n Press RETURN to continue ... ");
  ASSERT_NE(more, std::string::npos) << out;
  EXPECT_EQ(out.find("Attaches the terminal"), std::string::npos) << out;
  size_t exit = out.find("\nEXIT\n\n", more);
  EXPECT_NE(exit, std::string::npos) << out;
  EXPECT_NE(out.find("Ends the command program.", exit), std::string::npos) << out;
  // A topic with subtopics whose text was cut short still goes down a level:
  // the answer is one of its subtopics, not the top-level topic of that name.
  g_out.clear();
  out = Help("SET", {"LOG", "", "", "", "", ""}, 6);
  more = out.find("\n Press RETURN to continue ... ");
  ASSERT_NE(more, std::string::npos) << out;
  EXPECT_EQ(out.find("Chooses the nodes"), std::string::npos) << out;
  EXPECT_NE(out.find("\nSET\n\n  LOG\n\n", more), std::string::npos) << out;
  EXPECT_NE(out.find("SET LOG /FILES=file", more), std::string::npos) << out;
  EXPECT_EQ(out.find("Writes an entry to the operator log."), std::string::npos) << out;
  EXPECT_NE(out.find("\nSET Subtopic? ", more), std::string::npos) << out;
}

TEST_F(HelpTest, AQuestionMarkListsTheSubtopicsAgain) {
  std::string out = Help("SHOW", {"?", "", ""});
  const std::string list = "  Additional information available:\n  CHANNEL";
  size_t prompt = out.find("\nSHOW Subtopic? ");
  ASSERT_NE(prompt, std::string::npos) << out;
  EXPECT_LT(out.find(list), prompt) << out;
  size_t again = out.find(list, prompt);
  EXPECT_NE(again, std::string::npos) << out;
  EXPECT_NE(out.find("\nSHOW Subtopic? ", again), std::string::npos) << out;
  EXPECT_EQ(out.find("Sorry"), std::string::npos) << out;
}

// Every page holds its height less two lines before the paging prompt, also
// where the page fills inside a piece of several lines (a text's title and
// its empty line, the opening lines without a main text), and the lines
// after the last prompt are fewer.
TEST_F(HelpTest, APageAsksAfterItsHeightLessTwoLines) {
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i) lines.push_back("line " + std::to_string(i));
  std::vector<Topic> many;
  for (int i = 10; i < 50; ++i) many.push_back({"T" + std::to_string(i), {"text"}});
  const struct Case {
    std::string library;
    const char* words;
  } cases[] = {
      {MakeLibrary({}, {{"LONG", lines}}), "LONG"},
      {MakeLibrary({}, many), "T*"},
      {MakeLibrary({}, many), ""},
  };
  const std::string prompt = "\n Press RETURN to continue ... ";
  const std::string topic = "\nTopic? ";
  for (const Case& c : cases) {
    Use(c.library);
    for (int height : {5, 6, 7, 9, 10, 24}) {
      g_out.clear();
      const std::string out = Help(c.words, std::deque<std::string>(100, ""), height);
      const size_t end = out.rfind(topic);
      ASSERT_NE(end, std::string::npos) << c.words << " " << height << "\n" << out;
      auto breaks = [&](size_t from, size_t to) { return std::count(out.begin() + from, out.begin() + to, '\n'); };
      size_t from = 0;
      for (size_t at = out.find(prompt); at != std::string::npos && at < end; at = out.find(prompt, from)) {
        EXPECT_EQ(breaks(from, at), height - 2) << c.words << " " << height << "\n" << out;
        from = at + prompt.size();
      }
      EXPECT_LT(breaks(from, end), height - 2) << c.words << " " << height << "\n" << out;
    }
  }
}

TEST_F(HelpTest, ALibraryWithoutAMainTextSaysWhatHelpIs) {
  Use(MakeLibrary({}, {{"ONE", {"the one"}}}));
  const std::string out = Help("", {""});
  EXPECT_EQ(out.rfind("\nHELP\n\n  The HELP command\n  Additional information available:\n  ONE\n", 0), 0u) << out;
}

// The topic list at several screen widths: a long title takes as many
// 16-column slots as it needs, the next one starts on a slot, and a title
// that would pass the width starts a new line.
TEST_F(HelpTest, TopicListsKeepTheirSlotsWithinTheScreenWidth) {
  std::vector<Topic> topics;
  for (const char* t : {"ADD", "QBX_BROADCAST_EVENT", "EXIT", "SHUTDOWN", "QBX_GET_TID", "ABCDEFGHIJKLMNOP",
                        "QBX_ERROR_TEXT", "QBX_GET_INFO", "QBX_SET_USER_HANDLE", "LOG", "TRIM"})
    topics.push_back({t, {"text"}});
  Use(MakeLibrary({"main"}, topics));
  const struct Row {
    int width;
    const char* list;
  } rows[] = {
      {80,
       "  ADD             QBX_BROADCAST_EVENT             EXIT            SHUTDOWN\n"
       "  QBX_GET_TID     ABCDEFGHIJKLMNOP                QBX_ERROR_TEXT  QBX_GET_INFO\n"
       "  QBX_SET_USER_HANDLE             LOG             TRIM\n"},
      {75,
       "  ADD             QBX_BROADCAST_EVENT             EXIT            SHUTDOWN\n"
       "  QBX_GET_TID     ABCDEFGHIJKLMNOP                QBX_ERROR_TEXT\n"
       "  QBX_GET_INFO    QBX_SET_USER_HANDLE             LOG             TRIM\n"},
      {72,
       "  ADD             QBX_BROADCAST_EVENT             EXIT\n"
       "  SHUTDOWN        QBX_GET_TID     ABCDEFGHIJKLMNOP\n"
       "  QBX_ERROR_TEXT  QBX_GET_INFO    QBX_SET_USER_HANDLE             LOG\n"
       "  TRIM\n"},
      {64,
       "  ADD             QBX_BROADCAST_EVENT             EXIT\n"
       "  SHUTDOWN        QBX_GET_TID     ABCDEFGHIJKLMNOP\n"
       "  QBX_ERROR_TEXT  QBX_GET_INFO    QBX_SET_USER_HANDLE\n"
       "  LOG             TRIM\n"},
  };
  for (const Row& r : rows) {
    g_out.clear();
    const std::string out = Help("", {""}, 200, r.width);
    // One line break ends the list; the prompt brings its own.
    const std::string expected = std::string("main\n  Additional information available:\n") + r.list + "\nTopic? ";
    EXPECT_EQ(out, expected) << r.width;
  }
  // The shipped library's lists stay within the width too.
  Use(Shipped());
  for (const char* words : {"", "SHOW", "SET"})
    for (int width : {80, 75, 72, 64}) {
      g_out.clear();
      const std::string out = Help(words, {"", ""}, 200, width);
      const std::string head = "  Additional information available:\n";
      const size_t list = out.find(head);
      ASSERT_NE(list, std::string::npos) << words << "\n" << out;
      size_t at = list + head.size();
      for (size_t end; (end = out.find('\n', at)) != std::string::npos && end > at; at = end + 1) {
        const std::string line = out.substr(at, end - at);
        EXPECT_LE(line.size(), static_cast<size_t>(width)) << words << " " << width << ": " << line;
        // Every title begins on a slot.
        for (size_t c = 2; c < line.size(); ++c)
          if (line[c] != ' ' && line[c - 1] == ' ') {
            EXPECT_EQ((c - 2) % 16, 0u) << width << ": " << line;
          }
      }
    }
}

TEST(HelpLibraryTest, FilesThatAreNotHelpLibrariesAreRefused) {
  cifhelp_forget();
  std::string good = Shipped();
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another kind of file", "CNV_HELP V1.00\0"},
      {"empty", ""},
      {"no header", std::string("CNV_HELP V1.01\0", 15)},
      {"more elements than records", std::string("CNV_HELP V1.01\0" "1 0 0 QBX 999999 0\0" "1 -1 -1 A 0 0\0", 48)},
      {"a link backwards", std::string("CNV_HELP V1.01\0" "1 0 0 QBX 3 0\0" "1 1 -1 A 0 0\0" "1 0 -1 B 0 0\0", 55)},
      {"a text beyond the end", std::string("CNV_HELP V1.01\0" "1 0 0 QBX 2 0\0" "1 -1 -1 A 0 99\0", 44)},
      {"main text beyond the end", std::string("CNV_HELP V1.01\0" "1 0 0 QBX 1 500\0", 31)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cifhelp_load_bytes(c.bytes.data(), c.bytes.size()), QBX_STS_HLBNCPTBL) << c.what;
  EXPECT_EQ(cifhelp_load_bytes(good.data(), good.size()), QBX_STS_OK);
}

// The library is read by the first HELP of the process and kept: a library
// changed afterwards is not read again.
TEST(HelpLibraryTest, TheLibraryIsReadOncePerProcess) {
  platform::testing::TempDir dir;
  const std::string path = (dir / "qbx.hlb").string();
  ASSERT_TRUE(platform::WriteViaTemporary(path + ".tmp", path, MakeLibrary({}, {{"ONE", {"from the first"}}})));
  const char* saved = std::getenv("QBXHELP");
  const std::string saved_value = saved ? saved : "";
  setenv("QBXHELP", path.c_str(), 1);
  cifhelp_forget();
  std::string shown[2];
  for (std::string& out : shown) {
    g_out.clear();
    g_answers.clear();
    EXPECT_EQ(cifhelp_provide_help("ONE", Answer, Collect, 200, 80), QBX_STS_OK);
    out = g_out;
    ASSERT_TRUE(platform::WriteViaTemporary(path + ".tmp", path, MakeLibrary({}, {{"ONE", {"from the second"}}})));
  }
  EXPECT_EQ(std::string(cifhelp_library_name()), path);
  for (const std::string& out : shown) {
    EXPECT_NE(out.find("from the first"), std::string::npos) << out;
    EXPECT_EQ(out.find("from the second"), std::string::npos) << out;
  }
  if (saved) {
    setenv("QBXHELP", saved_value.c_str(), 1);
  } else {
    unsetenv("QBXHELP");
  }
  cifhelp_forget();
}

}  // namespace
