#include "platform/shell/launcher.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <csignal>

#include "platform/shell/cmdline.h"

#include "shell_fixture.h"

namespace platform::shell {
namespace {

namespace fs = std::filesystem;
using testing::ReadEcho;
using testing::ShellTest;
using platform::testing::ScopedEnv;

class ShellLauncherTest : public ShellTest {
 protected:
  ShellLauncherTest() { WriteShellIni("[Programs]\r\nTELMIR.EXE=" + EchoProgram() + "\r\n"); }
  LaunchOptions Waiting() const {
    LaunchOptions o;
    o.wait = true;
    return o;
  }
};

TEST_F(ShellLauncherTest, CommandLineReachesTheProgramSplitAndWhole) {
  // Two blanks inside the folder: the split loses them, the whole text keeps them.
  const std::string tail = R"(DEMO,,C:\My  Projects\SRC)";
  LaunchResult r = StartCommandLine(R"(C:\PRAVIK\BIN\TELMIR.EXE )" + tail, Waiting());
  ASSERT_TRUE(r.started) << r.error;
  ASSERT_TRUE(r.exit);
  EXPECT_TRUE(r.exit->Success());
  auto echo = ReadEcho(EchoOut());
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->args, (std::vector<std::string>{"DEMO,,C:\\My", "Projects\\SRC"}));
  EXPECT_EQ(echo->line, tail);

  auto record = LaunchRecord();
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0].program, R"(C:\PRAVIK\BIN\TELMIR.EXE)");
  EXPECT_EQ(record[0].executable.string(), EchoProgram());
  EXPECT_EQ(record[0].arguments, echo->args);
  EXPECT_TRUE(record[0].started);
  EXPECT_EQ(record[0].pid, r.pid);
}

TEST_F(ShellLauncherTest, NoShellMetacharactersReachTheProgramLiterally) {
  const std::string args = R"("; touch semi" $(touch dollar) `touch tick` | touch pipe > redirected & touch amp *)";
  LaunchOptions o = Waiting();
  o.working_directory = work_.path();
  LaunchResult r = StartCommandLine("TELMIR.EXE " + args, o);
  ASSERT_TRUE(r.started) << r.error;
  auto echo = ReadEcho(EchoOut());
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->args, SplitArguments(args));
  EXPECT_EQ(echo->args.front(), "; touch semi");
  EXPECT_EQ(echo->args.back(), "*");
  for (const char* f : {"semi", "dollar", "dollar)", "tick", "tick`", "pipe", "redirected", "amp"}) EXPECT_FALSE(fs::exists(work_.path() / f)) << f;
  EXPECT_EQ(fs::canonical(echo->cwd), fs::canonical(work_.path()));
}

TEST_F(ShellLauncherTest, StandardInputReachesTheProgramButNeverTheRecord) {
  const fs::path log = work_.path() / "launch.log";
  ScopedEnv log_env("PRAVIK_LAUNCH_LOG", log.string());
  const std::string secret = "S3cr3t-pw";
  LaunchOptions o = Waiting();
  o.standard_input = secret + "\r\n";
  LaunchResult r = StartCommandLine(R"(C:\PRAVIK\TELMIR.EXE DEMO,,C:\SRC)", o);
  ASSERT_TRUE(r.started) << r.error;
  auto echo = ReadEcho(EchoOut());
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->standard_input, secret + "\\r\\n");

  auto record = LaunchRecord();
  ASSERT_EQ(record.size(), 1u);
  EXPECT_TRUE(record[0].standard_input);
  for (const auto& a : record[0].arguments) EXPECT_EQ(a.find(secret), std::string::npos);
  auto text = platform::ReadFileBytes(log);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find(secret), std::string::npos);
  EXPECT_NE(text->find("\tstarted\t"), std::string::npos);
  EXPECT_NE(text->find("\tstdin\twait\tDEMO,,C:\\\\SRC\n"), std::string::npos) << *text;

  // Without data the program reads an empty input, not the caller's.
  StartCommandLine("TELMIR.EXE x", Waiting());
  echo = ReadEcho(EchoOut());
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->standard_input, "");
  EXPECT_FALSE(LaunchRecord().back().standard_input);
}

// The launch log named where a link was planted: nothing is appended to the
// link's target, and the launch goes on all the same.
TEST_F(ShellLauncherTest, TheLaunchLogIsNeverWrittenThroughALink) {
  const fs::path log = work_.path() / "launch.log", victim = work_.path() / "victim";
  std::ofstream(victim, std::ios::binary) << "keep me";
  fs::create_symlink(victim, log);
  ScopedEnv log_env("PRAVIK_LAUNCH_LOG", log.string());
  LaunchResult r = StartCommandLine("TELMIR.EXE x", Waiting());
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(platform::ReadFileBytes(victim).value_or(""), "keep me");
  EXPECT_TRUE(fs::is_symlink(log));
}

TEST_F(ShellLauncherTest, LargeInputToAProgramThatDoesNotReadIt) {
  // The program ends without reading; the launcher neither blocks nor dies.
  LaunchOptions o = Waiting();
  o.standard_input = std::string(300000, 'x');
  LaunchResult r = StartProgram("true", {}, o);
  ASSERT_TRUE(r.started) << r.error;
  ASSERT_TRUE(r.exit);
  EXPECT_TRUE(r.exit->Success());
}

TEST_F(ShellLauncherTest, ExitStatusWaitedAndLater) {
  ScopedEnv code("PRAVIK_ECHO_EXIT", "3");
  LaunchResult waited = StartProgram("TELMIR.EXE", {"a"}, Waiting());
  ASSERT_TRUE(waited.started);
  ASSERT_TRUE(waited.exit);
  EXPECT_EQ(waited.exit->code, 3);
  EXPECT_FALSE(waited.exit->Success());

  LaunchResult later = StartProgram("TELMIR.EXE", {"b"});
  ASSERT_TRUE(later.started);
  EXPECT_FALSE(later.exit);
  auto status = WaitForExit(later.pid, std::chrono::seconds(60));
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 3);
  // Asked once; the process is gone afterwards.
  EXPECT_FALSE(WaitForExit(later.pid, std::chrono::milliseconds(0)));
}

TEST_F(ShellLauncherTest, ProgramEndedBySignal) {
  LaunchResult r = StartProgram("sleep", {"60"});
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_FALSE(WaitForExit(r.pid, std::chrono::milliseconds(0)));
  ::kill(r.pid, SIGKILL);
  auto status = WaitForExit(r.pid, std::chrono::seconds(60));
  ASSERT_TRUE(status);
  EXPECT_EQ(status->signal, SIGKILL);
  EXPECT_FALSE(status->Success());
}

TEST_F(ShellLauncherTest, FailedStartsAreReportedAndRecorded) {
  LaunchResult missing = StartCommandLine(R"(C:\NOWHERE\SAPHEN.EXE /x)");
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.error.find("SAPHEN.EXE"), std::string::npos);
  EXPECT_EQ(missing.error_number, ENOENT);

  LaunchOptions o;
  o.working_directory = work_.path() / "no-such-folder";
  LaunchResult no_dir = StartProgram("TELMIR.EXE", {}, o);
  EXPECT_FALSE(no_dir.started);
  EXPECT_NE(no_dir.error.find("no-such-folder"), std::string::npos);
  EXPECT_EQ(no_dir.error_number, ENOENT);

  LaunchResult empty = StartCommandLine("   ");
  EXPECT_FALSE(empty.started);

  auto record = LaunchRecord();
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[0].program, R"(C:\NOWHERE\SAPHEN.EXE)");
  EXPECT_EQ(record[0].arguments, std::vector<std::string>{"/x"});
  for (const auto& e : record) EXPECT_FALSE(e.started);
}

TEST_F(ShellLauncherTest, UnquotedProgramPathWithBlanks) {
  ScopedEnv drive("PRAVIK_DRIVE_C", work_.path().string());
  InstallEcho(work_.path() / "Program Files" / "DevStudio" / "VB" / "VB5.EXE");
  LaunchResult r = StartCommandLine(R"(C:\PROGRAM FILES\DEVSTUDIO\VB\VB5.EXE /MAKEDLL "C:\My Projects\DEMOY.VBP" x)",
                                    Waiting());
  ASSERT_TRUE(r.started) << r.error;
  auto echo = ReadEcho(EchoOut());
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->args, (std::vector<std::string>{"/MAKEDLL", R"(C:\My Projects\DEMOY.VBP)", "x"}));
  EXPECT_EQ(LaunchRecord().back().program, R"(C:\PROGRAM FILES\DEVSTUDIO\VB\VB5.EXE)");
}

TEST_F(ShellLauncherTest, ConfiguredArgumentsGoFirst) {
  WriteShellIni("[Programs]\r\nIEXPLORE.EXE=" + EchoProgram() + " --new-window\r\n");
  LaunchResult r =
      StartCommandLine(R"("C:\Program Files\IE\IEXPLORE.EXE" -nohome "C:\web pages\CUSTH.htm")", Waiting());
  ASSERT_TRUE(r.started) << r.error;
  auto echo = ReadEcho(EchoOut());
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->args, (std::vector<std::string>{"--new-window", "-nohome", R"(C:\web pages\CUSTH.htm)"}));
  EXPECT_EQ(echo->line, R"(--new-window -nohome "C:\web pages\CUSTH.htm")");
}

TEST_F(ShellLauncherTest, UnknownProcessIsNotWaitedFor) { EXPECT_FALSE(WaitForExit(1, std::chrono::milliseconds(0))); }

}  // namespace
}  // namespace platform::shell
