#include "platform/shell/locator.h"

#include <gtest/gtest.h>

#include "platform/profile/profile.h"
#include "shell_fixture.h"

namespace platform::shell {
namespace {

namespace fs = std::filesystem;
using testing::ShellTest;
using platform::testing::ScopedEnv;

class ShellLocatorTest : public ShellTest {};

TEST_F(ShellLocatorTest, OverrideVariableNames) {
  EXPECT_EQ(ProgramOverrideVariable(R"(C:\PRAVIK\BIN\TELMIR.EXE)"), "PRAVIK_PROGRAM_TELMIR_EXE");
  EXPECT_EQ(ProgramOverrideVariable("InternetExplorer.Application"), "PRAVIK_PROGRAM_INTERNETEXPLORER_APPLICATION");
  EXPECT_EQ(ProgramOverrideVariable("VB32.EXE"), "PRAVIK_PROGRAM_VB32_EXE");
  EXPECT_EQ(ProgramOverrideVariable("/opt/x/some-tool"), "PRAVIK_PROGRAM_SOME_TOOL");
}

TEST_F(ShellLocatorTest, ShellIniMapsPathsNamesAndClassNames) {
  fs::path spaced = work_.path() / "my tools" / "viewer";
  InstallEcho(spaced);
  WriteShellIni("; programs of this machine\r\n"
                "[Other]\r\nTELMIR.EXE=/nonexistent\r\n"
                "[programs]\r\n"
                "telmir.exe = " + EchoProgram() + "\r\n"
                "VB5=" + EchoProgram() + " --vb5\r\n"
                "InternetExplorer.Application=\"" + spaced.string() + "\" --new-window \"two words\"\r\n"
                "C:\\ODD\\FULL.EXE=" + EchoProgram() + " --full\r\n");
  struct Case {
    const char* name;
    std::string executable;
    std::vector<std::string> arguments;
  } cases[] = {
      {R"(C:\PRAVIK\BIN\TELMIR.EXE)", EchoProgram(), {}},
      {"TELMIR.EXE", EchoProgram(), {}},
      {R"(D:\PROGRAM FILES\DEVSTUDIO\VB\VB5.EXE)", EchoProgram(), {"--vb5"}},
      {"internetexplorer.application", spaced.string(), {"--new-window", "two words"}},
      {R"(c:\odd\full.exe)", EchoProgram(), {"--full"}},
  };
  for (const auto& c : cases) {
    auto found = LocateProgram(c.name);
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(found->executable.string(), c.executable) << c.name;
    EXPECT_EQ(found->arguments, c.arguments) << c.name;
  }
  EXPECT_FALSE(LocateProgram("HTML.Layout"));
  EXPECT_FALSE(LocateProgram(""));
}

TEST_F(ShellLocatorTest, EnvironmentOverridesTheSettings) {
  fs::path other = work_.path() / "other";
  InstallEcho(other);
  WriteShellIni("[Programs]\r\nTELMIR.EXE=" + EchoProgram() + "\r\n");
  ScopedEnv env("PRAVIK_PROGRAM_TELMIR_EXE", other.string() + " -x");
  auto found = LocateProgram(R"(C:\PRAVIK\TELMIR.EXE)");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->executable, other);
  EXPECT_EQ(found->arguments, std::vector<std::string>{"-x"});
}

TEST_F(ShellLocatorTest, ConfiguredProgramThatDoesNotExistIsNotFound) {
  WriteShellIni("[Programs]\r\nVB32.EXE=/nonexistent/vb32\r\nMSDEV.APPLICATION=\r\n");
  EXPECT_FALSE(LocateProgram(R"(C:\VB\VB32.EXE)"));
  EXPECT_FALSE(LocateProgram("MSDEV.APPLICATION"));
  ScopedEnv env("PRAVIK_PROGRAM_TELMIR_EXE", (work_.path() / "missing").string());
  EXPECT_FALSE(LocateProgram("TELMIR.EXE"));
}

TEST_F(ShellLocatorTest, WindowsPathFindsTheFileOrItsNameWithoutExtension) {
  ScopedEnv drive("PRAVIK_DRIVE_C", work_.path().string());
  InstallEcho(work_.path() / "Pravik" / "bin" / "telmir");
  InstallEcho(work_.path() / "Pravik" / "bin" / "Tool.exe");
  std::ofstream(work_.path() / "Pravik" / "bin" / "notes.exe") << "not a program";

  auto telmir = LocateProgram(R"(C:\PRAVIK\BIN\TELMIR.EXE)");
  ASSERT_TRUE(telmir);
  EXPECT_EQ(telmir->executable, work_.path() / "Pravik" / "bin" / "telmir");
  auto tool = LocateProgram(R"(C:\pravik\BIN\TOOL.EXE)");
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->executable, work_.path() / "Pravik" / "bin" / "Tool.exe");
  EXPECT_FALSE(LocateProgram(R"(C:\PRAVIK\BIN\NOTES.EXE)"));
  EXPECT_FALSE(LocateProgram(R"(C:\NOWHERE\SAPHEN.EXE)"));
}

TEST_F(ShellLocatorTest, BareNameIsLookedUpInPath) {
  InstallEcho(work_.path() / "bin" / "helper");
  ScopedEnv path("PATH", "/nonexistent:" + (work_.path() / "bin").string());
  auto found = LocateProgram("helper");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->executable, work_.path() / "bin" / "helper");
  EXPECT_FALSE(LocateProgram("no-such-helper"));
  // A command of the settings names its program by a bare name too.
  WriteShellIni("[Programs]\r\nIEXPLORE.EXE=helper --page\r\n");
  auto ie = LocateProgram(R"(C:\IE\IEXPLORE.EXE)");
  ASSERT_TRUE(ie);
  EXPECT_EQ(ie->executable, work_.path() / "bin" / "helper");
}

TEST_F(ShellLocatorTest, ShellSettingReadsSectionsWithoutRegardToCase) {
  WriteShellIni("[Help]\nViewer = xdg-open  \n[HELP2]\nViewer=no\n");
  EXPECT_EQ(ShellSetting("help", "VIEWER"), "xdg-open");
  EXPECT_FALSE(ShellSetting("Help", "Other"));
  EXPECT_FALSE(ShellSetting("Missing", "Viewer"));
}

TEST_F(ShellLocatorTest, ShellSettingsAreReadAsEverySettingsFileIs) {
  // Texts where an INI reader of its own could answer otherwise.
  const char* const texts[] = {
      "[Programs]\r\nVB5.EXE=/first\r\n[Other]\r\n[Programs]\r\nVB5.EXE=/second\r\nIE=/ie\r\n",
      "[Programs]\r\n[unclosed\r\nVB5.EXE=/after\r\n",
      "[ Programs ] ; note\r\n  VB5.EXE  =  \"/opt/my tools/vb\" /x  \r\n;IE=/commented\r\n",
      "[Programs]\r\n=/nameless\r\nVB5.EXE\r\nVB5.EXE=/later\r\n",
      "[Programs]\nIE='/quoted'\rVB5.EXE=\r\n",
  };
  for (const char* text : texts) {
    WriteShellIni(text);
    for (const char* key : {"VB5.EXE", "IE", ""})
      EXPECT_EQ(ShellSetting("programs", key), profile::ReadProfileText("SHELL.INI", "programs", key))
          << text << " key " << key;
  }
  // A command's own quotes are kept for its split.
  WriteShellIni(texts[2]);
  EXPECT_EQ(ShellSetting("Programs", "VB5.EXE"), "\"/opt/my tools/vb\" /x");
}

}  // namespace
}  // namespace platform::shell
