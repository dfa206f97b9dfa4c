#include "platform/shell/cmdline.h"

#include <gtest/gtest.h>

#include "platform/testing/testing.h"

namespace platform::shell {
namespace {

using Args = std::vector<std::string>;

struct SplitCase {
  const char* text;
  Args expected;
};

TEST(ShellSplitArguments, FollowsTheRulesOfTheOriginalRunTime) {
  const SplitCase cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"a b c", {"a", "b", "c"}},
      {"  a \t  b  ", {"a", "b"}},
      {R"("a b" c)", {"a b", "c"}},
      {R"("" x)", {"", "x"}},
      {R"(x "")", {"x", ""}},
      {R"(ab"c d"e)", {"abc de"}},
      {R"("a""b")", {"a\"b"}},
      {R"(a\b)", {R"(a\b)"}},
      {R"(a\\b)", {R"(a\\b)"}},
      {R"(a\"b)", {"a\"b"}},
      {R"(a\\"b c")", {R"(a\b c)"}},
      {R"(a\\\"b)", {R"(a\"b)"}},
      {R"(C:\dir\ x)", {R"(C:\dir\)", "x"}},
      // A folder in quotes that ends in a backslash escapes the closing quote.
      {R"("C:\dir\" x)", {R"(C:\dir" x)"}},
      {R"("C:\dir\\" x)", {R"(C:\dir\)", "x"}},
      {R"("unclosed quote)", {"unclosed quote"}},
      {"DEMO,,C:\\My Projects\\SRC", {"DEMO,,C:\\My", "Projects\\SRC"}},
      {R"(/MAKE "C:\My Projects\DEMOM.VBP" "C:\EXE\DEMOS.EXE")",
       {"/MAKE", R"(C:\My Projects\DEMOM.VBP)", R"(C:\EXE\DEMOS.EXE)"}},
      {"Y,ODBCdrvVNX,Application Login (ODBC),admin,SRV1,DEMO,TOP,BOTTOM",
       {"Y,ODBCdrvVNX,Application", "Login", "(ODBC),admin,SRV1,DEMO,TOP,BOTTOM"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitArguments(c.text), c.expected) << "text: " << c.text;
}

TEST(ShellSplitProgram, TakesThePathUpToTheFirstBlankOutsideQuotes) {
  struct Case {
    const char* line;
    const char* program;
    const char* rest;
    bool quoted;
  } cases[] = {
      {R"(C:\PRAVIK\BIN\TELMIR.EXE DEMO,,C:\SRC)", R"(C:\PRAVIK\BIN\TELMIR.EXE)", R"(DEMO,,C:\SRC)", false},
      {R"("C:\Program Files\IE\IEXPLORE.EXE" "C:\a b.htm")", R"(C:\Program Files\IE\IEXPLORE.EXE)",
       R"("C:\a b.htm")", true},
      // No backslash rules in the program part.
      {R"("C:\dir\"x  y)", R"(C:\dir\x)", "y", true},
      {"  VB.EXE", "VB.EXE", "", false},
      {R"(VB.EXE /MAKE C:\P\DEMOM.VBP  extra  )", "VB.EXE", R"(/MAKE C:\P\DEMOM.VBP  extra  )", false},
  };
  for (const auto& c : cases) {
    ProgramAndArguments r = SplitProgram(c.line);
    EXPECT_EQ(r.program, c.program) << c.line;
    EXPECT_EQ(r.arguments, c.rest) << c.line;
    EXPECT_EQ(r.quoted, c.quoted) << c.line;
  }
}

TEST(ShellQuoteArgument, JoinedArgumentsSplitBackUnchanged) {
  const Args args = {"plain", "", "two words", "quote\"inside", R"(C:\dir\)", R"(C:\my dir\)", R"(a\\"b)",
                     "tab\there", R"(\\server\share\x y)", "\"", "\\", "$(touch x); echo `id` | cat > y"};
  EXPECT_EQ(SplitArguments(JoinArguments(args)), args);
  EXPECT_EQ(QuoteArgument("plain"), "plain");
  EXPECT_EQ(QuoteArgument(R"(C:\my dir\)"), R"("C:\my dir\\")");
  EXPECT_EQ(QuoteArgument(""), R"("")");
}

TEST(ShellProcessArguments, GivesTheStartersTextWhenItMatchesArgv) {
  const char* argv[] = {"telmir", "DEMO,,C:\\My", "Projects\\SRC"};
  {
    platform::testing::ScopedEnv env(kCommandLineVariable, "DEMO,,C:\\My  Projects\\SRC");
    EXPECT_EQ(ProcessArguments(3, argv), "DEMO,,C:\\My  Projects\\SRC");
  }
  {
    // A variable left from another start does not match this argv.
    platform::testing::ScopedEnv env(kCommandLineVariable, "OTHER,,C:\\X");
    EXPECT_EQ(ProcessArguments(3, argv), "DEMO,,C:\\My Projects\\SRC");
  }
  {
    platform::testing::ScopedEnv env(kCommandLineVariable, std::nullopt);
    const char* spaced[] = {"telmir", "a b", "c"};
    EXPECT_EQ(ProcessArguments(3, spaced), "\"a b\" c");
    EXPECT_EQ(ProcessArguments(1, argv), "");
  }
}

}  // namespace
}  // namespace platform::shell
