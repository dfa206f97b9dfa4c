// The Visual Basic stand-in, started as the builder starts Visual Basic.
#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace platform::shell {
namespace {

namespace fs = std::filesystem;
using testing::ShellTest;
using platform::testing::ScopedEnv;

class ShellVbStandinTest : public ShellTest {
 protected:
  ShellVbStandinTest() : drive_("PRAVIK_DRIVE_C", work_.path().string()) {
    WriteShellIni(std::string("[Programs]\r\nVB32.EXE=") + PRAVIK_VB_STANDIN + "\r\nVB.EXE=" + PRAVIK_VB_STANDIN +
                  "\r\n");
    fs::create_directories(work_.path() / "My Projects" / "exe");
  }
  void WriteProject(const std::string& name, const std::string& text) {
    std::ofstream(work_.path() / "My Projects" / name, std::ios::binary) << text;
  }
  int Run(const std::string& command_line) {
    LaunchOptions o;
    o.wait = true;
    LaunchResult r = StartCommandLine(command_line, o);
    EXPECT_TRUE(r.started) << r.error;
    return r.exit ? r.exit->code : -1;
  }
  ScopedEnv drive_;
};

TEST_F(ShellVbStandinTest, MakeWritesTheTargetNamedInTheProject) {
  WriteProject("DEMOO.VBP", "Form=DEMOM.FRM\r\nExeName=\"old.exe\"\r\nExeName32=\"exe\\DEMOO.EXE\"\r\n");
  EXPECT_EQ(Run(R"(C:\VB\VB32.EXE /MAKE "C:\My Projects\DEMOO.VBP")"), 0);
  auto made = platform::ReadFileBytes(work_.path() / "My Projects" / "exe" / "DEMOO.EXE");
  ASSERT_TRUE(made);
  EXPECT_NE(made->find("made by pravik-vb-standin"), std::string::npos);
  EXPECT_FALSE(fs::exists(work_.path() / "My Projects" / "old.exe"));

  // A 16-bit project names its program by ExeName alone; the path goes bare.
  std::ofstream(work_.path() / "P16.MAK", std::ios::binary) << "ExeName=\"P16.EXE\"\r\n";
  EXPECT_EQ(Run(R"(C:\VB\VB.EXE /MAKE C:\P16.MAK)"), 0);
  EXPECT_TRUE(fs::exists(work_.path() / "P16.EXE"));
}

TEST_F(ShellVbStandinTest, MakeAndMakeDllWithAnExplicitTarget) {
  WriteProject("DEMOS.VBP", "Name=\"DEMOS\"\r\n");
  WriteProject("DEMOY.VBP", "Class=DictionaryField\r\n");
  EXPECT_EQ(Run(R"(C:\VB\VB32.EXE /MAKE "C:\My Projects\DEMOS.VBP" "C:\My Projects\exe\DEMOS.EXE")"), 0);
  EXPECT_EQ(Run(R"(C:\VB\VB32.EXE /MAKEDLL "C:\my projects\demoy.vbp" "C:\My Projects\exe\DEMOY.DLL")"), 0);
  EXPECT_TRUE(fs::exists(work_.path() / "My Projects" / "exe" / "DEMOS.EXE"));
  auto dll = platform::ReadFileBytes(work_.path() / "My Projects" / "exe" / "DEMOY.DLL");
  ASSERT_TRUE(dll);
  EXPECT_NE(dll->find("library"), std::string::npos);
}

TEST_F(ShellVbStandinTest, OpenAndFailures) {
  WriteProject("DEMOM.VBP", "Form=DEMOM.FRM\r\n");
  EXPECT_EQ(Run(R"(C:\VB\VB32.EXE "C:\My Projects\DEMOM.VBP" /CMD Y,ODBCdrvVNX,Application Login (ODBC))"), 0);
  EXPECT_EQ(Run(R"(C:\VB\VB32.EXE /MAKE "C:\My Projects\DEMOM.VBP")"), 1);  // names no target
  EXPECT_EQ(Run(R"(C:\VB\VB32.EXE /MAKE "C:\My Projects\MISSING.VBP")"), 1);
  EXPECT_EQ(Run(R"(C:\VB\VB32.EXE /MAKE "C:\My Projects\DEMOM.VBP" "C:\no folder\X.EXE")"), 1);
  EXPECT_EQ(Run(R"(C:\VB\VB32.EXE /MAKE)"), 2);
}

}  // namespace
}  // namespace platform::shell
