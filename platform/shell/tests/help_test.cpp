#include "platform/shell/help.h"

#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace platform::shell {
namespace {

using testing::ReadEcho;
using testing::ShellTest;
using platform::testing::ScopedEnv;

class ShellHelpTest : public ShellTest {};

TEST_F(ShellHelpTest, RequestsAreRecordedWithoutAViewer) {
  EXPECT_TRUE(ShowHelp({R"(C:\PRAVIK\BIN\WOLKHELP.HLP)", HelpCommand::kContext, 1557, ""}));
  EXPECT_TRUE(ShowHelp({R"(C:\PRAVIK\BIN\WOLKHELP.HLP)", HelpCommand::kPartialKey, 0, ""}));
  auto record = HelpRecord();
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record[0].file, R"(C:\PRAVIK\BIN\WOLKHELP.HLP)");
  EXPECT_EQ(record[0].command, HelpCommand::kContext);
  EXPECT_EQ(record[0].context, 1557u);
  EXPECT_EQ(record[1].command, HelpCommand::kPartialKey);
  EXPECT_TRUE(LaunchRecord().empty());
}

TEST_F(ShellHelpTest, ConfiguredViewerGetsFileCommandAndTopic) {
  WriteShellIni("[Help]\r\nViewer=" + EchoProgram() + " --help-viewer\r\n");
  ScopedEnv drive("PRAVIK_DRIVE_C", work_.path().string());
  struct Case {
    HelpRequest request;
    std::vector<std::string> args;
  } cases[] = {
      {{R"(C:\PRAVIK\FENOLT.HLP)", HelpCommand::kContext, 11001, ""},
       {"--help-viewer", (work_.path() / "PRAVIK" / "FENOLT.HLP").string(), "context", "11001"}},
      {{"/opt/pravik/WOLKHELP.HLP", HelpCommand::kPartialKey, 0, ""},
       {"--help-viewer", "/opt/pravik/WOLKHELP.HLP", "partialkey", ""}},
      {{"/opt/pravik/WOLKHELP.HLP", HelpCommand::kKey, 0, "login"},
       {"--help-viewer", "/opt/pravik/WOLKHELP.HLP", "key", "login"}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(EchoOut());
    ASSERT_TRUE(ShowHelp(c.request));
    LaunchEntry last = LaunchRecord().back();
    ASSERT_TRUE(last.started);
    EXPECT_FALSE(last.wait);
    ASSERT_TRUE(WaitForExit(last.pid, std::chrono::seconds(60)));
    auto echo = ReadEcho(EchoOut());
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->args, c.args);
  }
  EXPECT_EQ(HelpRecord().size(), 3u);
}

TEST_F(ShellHelpTest, ViewerThatCannotStartFailsTheRequestButRecordsIt) {
  ScopedEnv viewer("PRAVIK_HELP_VIEWER", "/nonexistent/viewer");
  EXPECT_FALSE(ShowHelp({"WOLKHELP.HLP", HelpCommand::kContents, 0, ""}));
  EXPECT_EQ(HelpRecord().size(), 1u);
  ASSERT_EQ(LaunchRecord().size(), 1u);
  EXPECT_FALSE(LaunchRecord()[0].started);
}

}  // namespace
}  // namespace platform::shell
