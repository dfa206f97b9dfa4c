// HELP over the shipped help library: topic words on the line, the prompts
// and their answers, wildcards, qualifier topics, paging, and libraries
// that are not help libraries or whose index does not fit the file.
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
  std::string Help(const char* words, std::deque<std::string> answers, int lines = 200) {
    g_answers = std::move(answers);
    EXPECT_EQ(cifhelp_provide_help(words, Answer, Collect, lines, 80), QBX_STS_OK);
    return g_out;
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
  std::string out = Help("SET", {"EXIT", "", "", ""}, 6);
  size_t more = out.find("\n Press RETURN to continue ... ");
  ASSERT_NE(more, std::string::npos) << out;
  size_t exit = out.find("\nEXIT\n\n", more);
  EXPECT_NE(exit, std::string::npos) << out;
  EXPECT_NE(out.find("Ends the command program.", exit), std::string::npos) << out;
  // SET's subtopics were not listed: its text was cut short.
  EXPECT_EQ(out.find("ENVIRONMENT       LOG"), std::string::npos) << out;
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

}  // namespace
