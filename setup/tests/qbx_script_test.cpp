// The installer's paths through its dialogs, on this platform's toolkit
// with a package folder of the test.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/shell/cmdline.h"
#include "platform/testing/testing.h"
#include "setup/qbx_setup.h"
#include "setup/tests/qbx_fixture.h"
#include "setup/setup_toolkit.h"

namespace setup::qbx {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using fixture::MachineDefault;
using fixture::Write;



// The toolkit of the program, with the setup folder and the administrator
// answer of the test.
class TestHost : public ConsoleSetupHost {
 public:
  TestHost(std::string setup_dir, std::FILE* out) : ConsoleSetupHost(out, out), setup_dir_(std::move(setup_dir)) {}
  std::string CurrentDirectory() override { return setup_dir_; }
  int PlatformId() override { return platform_id; }
  bool IsAdministrator() override { return administrator; }
  bool RegSetDefaultValue(const std::string& key, const std::string& value) override {
    return !registry_fails && ConsoleSetupHost::RegSetDefaultValue(key, value);
  }
  bool registry_fails = false;
  int platform_id = 2;
  bool administrator = true;

 private:
  std::string setup_dir_;
};

class QbxScript : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(package_);
    Write(package_ / "qbx.inf",
          "[QBX_ZYQ]\nzyq.txt\n[QBX_ZYQSYS]\nzyqsys.txt\n[QBX_BASE300]\nbase.txt\n[WIN32_SYSTEM]\nwin.txt\n"
          "[QBX_EXAMPLES]\nexample.txt\n");
    for (const char* f : {"zyq.txt", "zyqsys.txt", "base.txt", "win.txt", "example.txt"}) Write(package_ / f, f);
  }

  // Runs the installer with these answers; the dialogs shown, in order.
  std::vector<std::string> Run(const std::string& answers) {
    fs::path response = dir_ / "answers.txt";
    Write(response, answers);
    std::FILE* out = std::tmpfile();
    TestHost host(package_.string() + "/", out);
    host.registry_fails = registry_fails_;
    host.platform_id = platform_id_;
    host.administrator = administrator_;
    exit_code_ = RunQbxSetup(host, "--response " + platform::shell::QuoteArgument(response.string()));
    std::rewind(out);
    std::vector<std::string> shown;
    char line[1024];
    output_.clear();
    while (std::fgets(line, sizeof line, out)) {
      output_ += line;
      std::string text = line;
      if (text.rfind("[", 0) == 0) {
        shown.push_back(text.substr(1, text.find(']') - 1));
      }
    }
    std::fclose(out);
    return shown;
  }
  std::string Dest() const { return (dir_ / "dest").string(); }
  bool NothingRecorded() const {
    return !fs::exists(Dest()) && !MachineDefault(kRootKey) &&
           !platform::profile::ReadProfileString("PROGMAN.INI", "QBX", "QBX");
  }

  platform::testing::ScopedWindowsDir windows_;
  platform::testing::TempDir dir_;
  fs::path package_ = dir_ / "pkg";
  int exit_code_ = -1;
  bool registry_fails_ = false;
  int platform_id_ = 2;
  bool administrator_ = true;
  std::string output_;
};

TEST(DialogEventCode, SumsTheFirstTwoCharactersAsSignedBytes) {
  EXPECT_EQ(DialogEventCode("CONTINUE"), 146);
  EXPECT_EQ(DialogEventCode("EXIT"), 157);
  EXPECT_EQ(DialogEventCode("CANCEL"), 132);
  EXPECT_EQ(DialogEventCode("BACK"), 131);
  EXPECT_EQ(DialogEventCode("C"), 67);
  EXPECT_EQ(DialogEventCode(""), 0);
  EXPECT_EQ(DialogEventCode("\xff\xfe"), -3);
}

TEST_F(QbxScript, BothComponentsGoWhereThePlanSays) {
  Run("100 CONTINUE\n2500 CONTINUE ON ON\n300 CONTINUE " + Dest() + "\n700 CONTINUE\n");
  ASSERT_EQ(exit_code_, 0) << output_;
  const fs::path dest = Dest(), win = windows_.path();
  for (const char* f : {"zyq.txt", "zyqsys.txt", "base.txt"}) EXPECT_TRUE(fs::exists(dest / f)) << f;
  EXPECT_TRUE(fs::exists(dest / "examples" / "example.txt"));
  EXPECT_TRUE(fs::exists(win / "SYSTEM32" / "zyqsys.txt"));
  EXPECT_TRUE(fs::exists(win / "win.txt"));
  EXPECT_EQ(MachineDefault(kRootKey), Dest() + "/");
}

TEST_F(QbxScript, PlatformsAndTheAdministrator) {
  const std::string answers = "100 CONTINUE\n2500 CONTINUE ON OFF\n300 CONTINUE " + Dest() + "\n700 CONTINUE\n";
  // Windows 95 asks for no administrator and has a readme of its own.
  platform_id_ = 1;
  administrator_ = false;
  Run(answers);
  EXPECT_EQ(exit_code_, 0) << output_;
  EXPECT_THAT(output_, HasSubstr("QBX (QBX V3.1D (167)) for Windows 95"));
  EXPECT_EQ(platform::profile::ReadProfileString("PROGMAN.INI", "QBX", "Readme"), Dest() + "/readme95.txt");
  EXPECT_TRUE(fs::exists(windows_.path() / "win.txt"));

  fs::remove_all(Dest());
  platform_id_ = 0;
  auto shown = Run(answers);
  EXPECT_EQ(exit_code_, 1);
  EXPECT_THAT(output_, HasSubstr("that's the end of the installation: You have to be in Windows32 environment to do "
                                 "QBX-SETUP"));
  EXPECT_THAT(shown, ::testing::IsEmpty());

  platform_id_ = 2;
  shown = Run(answers);
  EXPECT_EQ(exit_code_, 1);
  EXPECT_THAT(output_, HasSubstr("You have to be in the ADMINISTRATOR-Group to do QBX-SETUP"));
  EXPECT_THAT(shown, ::testing::IsEmpty());
  EXPECT_FALSE(fs::exists(Dest()));
}

TEST_F(QbxScript, OnlyTheOdbcComponent) {
  Run("100 CONTINUE\n2500 CONTINUE OFF ON\n300 CONTINUE " + Dest() + "\n700 CONTINUE\n");
  ASSERT_EQ(exit_code_, 0) << output_;
  const fs::path dest = Dest();
  EXPECT_TRUE(fs::exists(dest / "zyq.txt"));
  EXPECT_TRUE(fs::exists(dest / "zyqsys.txt"));
  EXPECT_TRUE(fs::exists(windows_.path() / "SYSTEM32" / "zyqsys.txt"));
  EXPECT_FALSE(fs::exists(dest / "base.txt"));
  EXPECT_FALSE(fs::exists(dest / "examples"));
  EXPECT_FALSE(fs::exists(windows_.path() / "win.txt"));
  // The keys and the program group all the same.
  EXPECT_EQ(MachineDefault(kRootKey), Dest() + "/");
  EXPECT_EQ(MachineDefault(kVersionKey), kVersion);
  EXPECT_EQ(platform::profile::ReadProfileString("PROGMAN.INI", "QBX", "Readme"), Dest() + "/readment.txt");
}

TEST_F(QbxScript, DestinationsKeepOneTrailingSeparator) {
  platform::testing::ScopedEnv drive("PRAVIK_DRIVE_D", (dir_ / "D").string());
  Run("100 CONTINUE\n2500 CONTINUE ON OFF\n300 CONTINUE D:\\Apps\\Qbx\n700 CONTINUE\n");
  ASSERT_EQ(exit_code_, 0) << output_;
  EXPECT_EQ(MachineDefault(kRootKey), "D:\\Apps\\Qbx\\");
  EXPECT_EQ(platform::profile::ReadProfileString("PROGMAN.INI", "QBX", "QBX"), "D:\\Apps\\Qbx\\qbx");
  EXPECT_TRUE(fs::exists(dir_ / "D" / "Apps" / "Qbx" / "base.txt"));

  Run("100 CONTINUE\n2500 CONTINUE ON OFF\n300 CONTINUE " + Dest() + "/\n700 CONTINUE\n");
  EXPECT_EQ(MachineDefault(kRootKey), Dest() + "/");
}

TEST_F(QbxScript, UnusableDestinationsAreAskedAgain) {
  const std::string source = package_.string();
  fs::path other_case = dir_ / "PKG";
  auto shown = Run("100 CONTINUE\n2500 CONTINUE ON OFF\n"
                   "300 CONTINUE " + source + "\n6400 CONTINUE\n"          // the source itself
                   "300 CONTINUE relative/path\n6400 CONTINUE\n"           // no directory path
                   "300 BACK\n"                                            // back starts over
                   "300 CONTINUE " + other_case.string() + "\n700 CONTINUE\n");
  ASSERT_EQ(exit_code_, 0) << output_;
  EXPECT_THAT(shown, ElementsAre("100", "2500", "300", "6400", "300", "6400", "300", "300", "700"));
  EXPECT_THAT(output_, HasSubstr("[300] Destination directory (C:\\QBX)"));
  EXPECT_EQ(MachineDefault(kRootKey), other_case.string() + "/");
}

TEST_F(QbxScript, NoComponentAsksToLeaveAndTheLatestChoiceCounts) {
  auto shown = Run("100 CONTINUE\n"
                   "2500 CONTINUE OFF OFF\n200 CONTINUE\n"  // nothing chosen: leave? no
                   "2500 EXIT ON OFF\n200 CANCEL\n"         // the router chosen, then leave? no
                   "2500 CONTINUE OFF ON\n"                 // only the driver after all
                   "300 CONTINUE " + Dest() + "\n700 CONTINUE\n");
  ASSERT_EQ(exit_code_, 0) << output_;
  EXPECT_THAT(shown, ElementsAre("100", "2500", "200", "2500", "200", "2500", "300", "700"));
  // The transcript says what was chosen each time.
  EXPECT_THAT(output_, HasSubstr("  chosen: OFF OFF\n"));
  EXPECT_THAT(output_, HasSubstr("  chosen: ON OFF\n"));
  EXPECT_THAT(output_, HasSubstr("  chosen: OFF ON\n"));
  EXPECT_THAT(output_, HasSubstr("  chosen: " + Dest() + "\n"));
  EXPECT_FALSE(fs::exists(fs::path(Dest()) / "base.txt"));
  EXPECT_TRUE(fs::exists(fs::path(Dest()) / "zyq.txt"));
}

TEST_F(QbxScript, LeavingAtAnyStepRecordsNothing) {
  const std::string to_dest = "100 CONTINUE\n2500 CONTINUE ON ON\n";
  const std::string cases[] = {
      "100 EXIT\n200 EXIT\n",
      "100 CANCEL\n200 EXIT\n",
      "100 CONTINUE\n2500 EXIT\n200 EXIT\n",
      to_dest + "300 EXIT\n200 EXIT\n",
      to_dest + "300 CONTINUE relative\n6400 EXIT\n200 EXIT\n",
  };
  for (const auto& answers : cases) {
    Run(answers);
    EXPECT_EQ(exit_code_, 0) << answers;
    EXPECT_TRUE(NothingRecorded()) << answers;
    EXPECT_THAT(output_, ::testing::Not(HasSubstr("[700]"))) << answers;
  }
}

TEST_F(QbxScript, TheClosingDialogEndsOnlyWithContinue) {
  auto shown = Run("100 CONTINUE\n2500 CONTINUE ON OFF\n300 CONTINUE " + Dest() +
                   "\n700 EXIT\n700 CANCEL\n700 CONTINUE\n");
  EXPECT_EQ(exit_code_, 0);
  EXPECT_THAT(shown, ElementsAre("100", "2500", "300", "700", "700", "700"));
}

TEST_F(QbxScript, FailuresEndInTheFatalDialog) {
  // A registry that cannot be written: the installation failed.
  registry_fails_ = true;
  auto shown = Run("100 CONTINUE\n2500 CONTINUE ON OFF\n300 CONTINUE " + Dest() + "\n400 CONTINUE\n");
  EXPECT_EQ(exit_code_, 1);
  EXPECT_THAT(shown, ElementsAre("100", "2500", "300", "400"));
  EXPECT_FALSE(platform::profile::ReadProfileString("PROGMAN.INI", "QBX", "QBX"));
  registry_fails_ = false;

  // Answers that end early, or answer another dialog than the one shown.
  for (const std::string answers : {"100 CONTINUE\n", "100 CONTINUE\n300 CONTINUE /x\n"}) {
    fs::remove_all(Dest());
    shown = Run(answers);
    EXPECT_EQ(exit_code_, 1);
    EXPECT_THAT(shown, ElementsAre("100", "2500", "400")) << answers;
    EXPECT_TRUE(NothingRecorded());
  }

  // An INF that names a file outside the source folder.
  Write(package_ / "qbx.inf", "[QBX_BASE300]\n../secret\n");
  shown = Run("400 CONTINUE\n");
  EXPECT_EQ(exit_code_, 1);
  EXPECT_THAT(shown, ElementsAre("400"));
  EXPECT_TRUE(NothingRecorded());
}

// A bad line of the INF file or of the answers is named in the message,
// cut to a short piece: a file name of a megabyte, a broken answer of 4000
// characters (a dialog number of 4000 digits).
TEST_F(QbxScript, ABadLineIsShownCutShort) {
  const std::string huge(1u << 20, 'n');
  Write(package_ / "qbx.inf", "[QBX_BASE300]\n" + huge.substr(0, (1u << 20) - 20) + "\n");
  auto shown = Run("100 CONTINUE\n2500 CONTINUE ON OFF\n300 CONTINUE " + Dest() + "\n400 CONTINUE\n");
  EXPECT_THAT(output_, HasSubstr("line 2: bad file name " + std::string(80, 'n') + "...\n")) << output_.substr(0, 500);
  EXPECT_LT(output_.size(), 4000u);
  EXPECT_TRUE(NothingRecorded());

  SetUp();
  shown = Run("100 CONTINUE\n" + std::string(4000, '9') + " CONTINUE\n");
  EXPECT_THAT(output_, HasSubstr("bad dialog number: " + std::string(80, '9') + "...\n")) << output_.substr(0, 500);
  EXPECT_LT(output_.size(), 4000u);
}

TEST_F(QbxScript, ALinkPlantedInTheDestinationIsNeverWrittenThrough) {
  // Links under the names a copy could be staged at, and under the
  // installed name itself, all pointing at a file outside the destination.
  const fs::path dest = Dest(), outside = dir_ / "outside.txt";
  Write(outside, "keep");
  fs::create_directories(dest);
  for (const char* name : {"base.txt.part", "base.txt"}) fs::create_symlink(outside, dest / name);
  Run("100 CONTINUE\n2500 CONTINUE ON OFF\n300 CONTINUE " + Dest() + "\n700 CONTINUE\n");
  ASSERT_EQ(exit_code_, 0) << output_;
  std::ifstream in(outside, std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "keep");
  EXPECT_FALSE(fs::is_symlink(dest / "base.txt"));
  std::ifstream installed(dest / "base.txt", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(installed)), std::istreambuf_iterator<char>()), "base.txt");
  // No staged copy is left behind.
  for (const auto& e : fs::directory_iterator(dest))
    if (e.path().filename() != "base.txt.part") EXPECT_NE(e.path().extension(), ".part") << e.path();
}

TEST_F(QbxScript, AnInfOrResponseFileThatIsNoRegularFileCannotBeRead) {
  // A folder, a device without end and a file past the bound.
  const fs::path inf = package_ / "qbx.inf";
  auto make_folder = [&] { fs::create_directory(inf); };
  auto make_device = [&] { fs::create_symlink("/dev/zero", inf); };
  auto make_huge = [&] { fs::resize_file((Write(inf, "[A]\n"), inf), 2u << 20); };
  for (auto make : {std::function<void()>(make_folder), std::function<void()>(make_device),
                    std::function<void()>(make_huge)}) {
    fs::remove_all(inf);
    make();
    auto shown = Run("400 CONTINUE\n");
    EXPECT_THAT(output_, HasSubstr("QBX-SETUP: cannot read " + package_.string() + "/qbx.inf")) << output_;
    EXPECT_THAT(shown, ElementsAre("400"));
    EXPECT_TRUE(NothingRecorded());
  }

  // A response file that is a device or a folder: nothing is answered.
  for (const char* response : {"/dev/zero", "/"}) {
    std::FILE* out = std::tmpfile();
    TestHost host(package_.string() + "/", out);
    EXPECT_EQ(RunQbxSetup(host, std::string("--response ") + response), 1);
    std::rewind(out);
    char line[256] = "";
    std::string said;
    while (std::fgets(line, sizeof line, out)) said += line;
    std::fclose(out);
    EXPECT_THAT(said, HasSubstr(std::string("QBX-SETUP: cannot read ") + response)) << said;
  }
}

TEST(InfFile, SectionsAndFiles) {
  auto inf = ParseInf("; comment\r\n[qbx_base300]\r\nqbx ; the program\r\n\r\nlibzentrix.so\r\n[EMPTY]\r\n");
  ASSERT_TRUE(inf);
  EXPECT_THAT((*inf)["QBX_BASE300"], ElementsAre("qbx", "libzentrix.so"));
  EXPECT_TRUE(inf->count("EMPTY"));
  for (const char* bad : {"loose.txt\n", "[A\nx\n", "[A]\n../x\n", "[A]\nsub/x\n", "[A]\nC:x\n", "[A]\n..\n",
                          "[A]\na\\b\n", "[]\n"}) {
    std::string error;
    EXPECT_FALSE(ParseInf(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(AnswerLine, DialogEventAndText) {
  auto a = ParseAnswer("  300 CONTINUE  /opt/my qbx  \r");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->dialog, 300);
  EXPECT_EQ(a->event, "CONTINUE");
  EXPECT_EQ(a->text, "/opt/my qbx");
  a = ParseAnswer("EXIT");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->dialog, -1);
  EXPECT_EQ(a->text, std::nullopt);
  std::string error;
  EXPECT_FALSE(ParseAnswer("# comment", &error));
  EXPECT_TRUE(error.empty());
  EXPECT_FALSE(ParseAnswer("300", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ParseAnswer("99999999999 CONTINUE", &error));
}

}  // namespace
}  // namespace setup::qbx
