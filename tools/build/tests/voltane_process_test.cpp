// voltane run as a process, headless with a script of user steps, against
// the fake build server of the network-layer tests, with a Windows
// directory (registry hives) and a working folder of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/base/text.h"
#include "platform/registry/registry.h"
#include "tools/build/settings.h"
#include "platform/testing/headless_options.h"
#include "platform/testing/no_display.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"
#include "tools/build/net/tests/bvt_fake.h"

namespace voltane {
namespace {

namespace fs = std::filesystem;
using nettest::BvtMessage;
using nettest::FakeBvtServer;
using nettest::StatusRecord;
using ProcessResult = platform::testing::ProgramResult;

class VoltaneProcess : public ::testing::Test {
 protected:
  ProcessResult Run(const std::string& script, std::uint16_t port, const std::vector<std::string>& command_line = {}) {
    const fs::path script_file = scratch / "steps.txt";
    std::ofstream(script_file, std::ios::binary) << script;
    platform::testing::ScopedEnv env("PRAVIK_BVT_REXEC_PORT", std::to_string(port));
    platform::testing::ScopedEnv wait_limit("PRAVIK_BVT_TIME_LIMIT_MS", "20000");
    platform::testing::ScopedEnv windir("WINDIR", (scratch / "windows").string());
    // The temporary copies' folder named by TMP, or by TMPDIR alone.
    platform::testing::ScopedEnv tmp("TMP", tmpdir ? std::nullopt : std::optional<std::string>(Temp().string()));
    platform::testing::ScopedEnv tmp_dir("TMPDIR", tmpdir ? std::optional<std::string>(Temp().string()) : std::nullopt);
    platform::testing::ScopedEnv home("HOMEDRIVE", std::nullopt);
    fs::create_directories(scratch / "windows");
    fs::create_directories(Temp());
    std::vector<std::string> args = {VOLTANE_PATH, "--script", script_file.string()};
    if (journal) args.insert(args.end(), {"--journal", (scratch / "journal.txt").string()});
    args.insert(args.end(), command_line.begin(), command_line.end());
    platform::testing::RunOptions options;
    options.directory = work.path();
    options.limit = limit;
    return platform::testing::RunProgram(args, scratch.path(), options);
  }
  fs::path Temp() const { return scratch / "tmp"; }
  // Settings stored before the run, as an earlier run left them.
  void Seed(const std::string& startupAlias, unsigned confirmations, const std::string& security = "") {
    namespace reg = platform::registry;
    fs::create_directories(scratch / "windows");
    platform::testing::ScopedEnv windir("WINDIR", (scratch / "windows").string());
    const std::string key = std::string(kSettingsRoot) + "\\Settings";
    reg::WriteString(reg::HKEY_CURRENT_USER, key, "AliasPath", work.path().string());
    reg::WriteString(reg::HKEY_CURRENT_USER, key, "WorkingDirectory", work.path().string());
    reg::WriteString(reg::HKEY_CURRENT_USER, key, "StartupAlias", startupAlias);
    reg::WriteDword(reg::HKEY_CURRENT_USER, key, "Confirmations", confirmations);
    if (!security.empty()) reg::WriteString(reg::HKEY_CURRENT_USER, key, "Security", security);
  }
  std::string File(const fs::path& p) { return platform::ReadFileBytes(p).value_or("<missing>"); }
  std::string Hive() { return File(scratch / "windows" / "HKEY_CURRENT_USER.reg"); }
  std::size_t TempFiles() {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(scratch / "tmp")) n += e.path().filename().string().rfind("bvt_", 0) == 0;
    return n;
  }

  platform::testing::TempDir scratch;
  platform::testing::TempDir work;
  bool journal = false;  // the whole journal into scratch/journal.txt
  bool tmpdir = false;   // the temporary folder named by TMPDIR, TMP unset
  // A run that has not ended by then is killed (rc -1); zero: no limit.
  std::chrono::milliseconds limit{0};
};

// Set Session typed in: smith at the fake server.
constexpr const char* kConnectSmith =
    "menu file_set_session\n"
    "fill CSetSessionDlg node 127.0.0.1\n"
    "fill CSetSessionDlg user smith\n"
    "fill CSetSessionDlg password pw\n"
    "click CSetSessionDlg IDOK\n";

// The remote file listing of a selection dialog: files, then directories.
void ServeListing(FakeBvtServer& s, const std::string& file) {
  BvtMessage m;
  ASSERT_TRUE(s.Read(&m));
  EXPECT_EQ(m.code, 403);
  s.Send(2, 403, 0, file);
  s.Send(0, 403);
  ASSERT_TRUE(s.Read(&m));
  EXPECT_EQ(m.code, 402);
  s.Send(0, 402);
}

void ServeFetch(FakeBvtServer& s, const std::string& name, const std::string& text) {
  BvtMessage m;
  ASSERT_TRUE(s.Read(&m));
  EXPECT_EQ(m.code, 404);
  EXPECT_EQ(m.data, name);
  s.Send(2, 404, 0, text);
  s.Send(0, 404);
}

TEST(VoltaneProgram, ScriptsAndJournalsThatCannotBeUsedAreRefused) {
  platform::testing::ExpectBadScriptsAndJournalsRefused(VOLTANE_PATH, "voltane");
}

TEST(VoltaneProgram, WindowsWithoutADisplayAreRefusedWithTheReason) {
  platform::testing::ExpectNoDisplayTold(VOLTANE_PATH, "voltane");
}

TEST(VoltaneProgram, AScriptLineThatCannotBeReadIsShownEscaped) {
  platform::testing::ExpectScriptSyntaxErrorsEscaped(VOLTANE_PATH, "voltane");
}

TEST_F(VoltaneProcess, AliasConnectGenerateEditBuildStopFetchAndExit) {
  FakeBvtServer server;
  std::string stored, build_request, generate_request;
  server.Run([&](FakeBvtServer& s) {
    ASSERT_TRUE(s.StartStandard());
    BvtMessage m;
    ASSERT_TRUE(s.Answer("", &m));  // the alias's KRL library
    EXPECT_EQ(m.code, 409);
    EXPECT_EQ(m.data, "LIB1");
    ServeFetch(s, "DESCRIP.BVT", "! old\nall depends_on a.obj\n");
    // Generate: the sources picked, the tool's output, then the new file.
    ASSERT_TRUE(s.Answer("[SRC]", &m));
    EXPECT_EQ(m.code, 401);
    ASSERT_TRUE(s.Read(&m));
    EXPECT_EQ(m.code, 403);
    s.Send(2, 403, 0, "A.C;1");
    s.Send(0, 403);
    ASSERT_TRUE(s.Answer("LIB1:", &m));
    EXPECT_EQ(m.code, 410);
    ASSERT_TRUE(s.Read(&m));
    EXPECT_EQ(m.code, 417);
    EXPECT_EQ(m.data, "LIB1:#*.*");
    s.Send(2, 417, 0, "B.C");
    s.Send(0, 417);
    ASSERT_TRUE(s.Answer("LIB1:", &m));  // already the current library: not set again
    EXPECT_EQ(m.code, 410);
    ASSERT_TRUE(s.Read(&m));
    generate_request = m.data;
    s.Send(2, 414, 0, "%BVT-I-SCANNING, scanning A.C");
    s.Send(2, 414, 0, "%BVT-S-GENERATED, DESCRIP.BVT written");
    s.Send(0, 414);
    ServeFetch(s, "DESCRIP.BVT", "all depends_on a.obj b.obj\n");
    // Open Description File, writable, edited and saved back.
    ServeListing(s, "DESCRIP.BVT;3");
    ServeFetch(s, "descrip.bvt", "all depends_on a.obj b.obj\n");
    ASSERT_TRUE(s.Read(&m));
    EXPECT_EQ(m.code, 405);
    EXPECT_EQ(m.data, "descrip.bvt");
    do {
      ASSERT_TRUE(s.Read(&m));
      if (m.kind == 2) stored += m.data;
    } while (!(m.kind == 0 && m.code == 0));
    s.Send(0, 405);
    // The build: two lines, then the stop.
    ASSERT_TRUE(s.Read(&m));
    build_request = m.data;
    s.Send(0, 413);
    s.Send(2, 413, 0, "compiling A.C");
    s.Send(2, 413, 0, "linking X.EXE");
    ASSERT_TRUE(s.Read(&m));
    EXPECT_EQ(m.kind, 6);
    s.Send(6, 413);
    s.Send(0, 413);
    // Remote File: a log fetched into a read-only window.
    ServeListing(s, "BUILD.LOG;1");
    ServeFetch(s, "build.log", "BUILD OK\n");
    std::uint32_t reason = 0;
    ASSERT_TRUE(s.EndOfSession(&reason));
    EXPECT_EQ(reason, 1u);
  });
  const ProcessResult r = Run(
      "answer yes Welcome to BVT Client for Windows.\n"
      // A known session, made the startup connection.
      "menu options_known_sessions\n"
      "click CKnownSessionsDlg new_alias\n"
      "fill CNewSessionAliasDlg alias_name DEV\n"
      "fill CNewSessionAliasDlg node 127.0.0.1\n"
      "fill CNewSessionAliasDlg user smith\n"
      "fill CNewSessionAliasDlg library LIB1\n"
      "fill CNewSessionAliasDlg description DESCRIP.BVT\n"
      "click CNewSessionAliasDlg IDOK\n"
      // The list has the focus with the new alias selected: Enter changes it.
      "key ENTER\n"
      "click CChangeSessionAliasDlg IDCANCEL\n"
      "click CKnownSessionsDlg mark_startup\n"
      "click CKnownSessionsDlg IDOK\n"
      // Connected through the alias; the password is asked for.
      "menu file_set_session\n"
      "choose CSetSessionDlg alias DEV\n"
      "click CSetSessionDlg IDOK\n"
      "fill CEnterAliasPasswordDlg password secret\n"
      "click CEnterAliasPasswordDlg IDOK\n"
      // Generate a description file.
      "menu commands_generate\n"
      "click CDescriptionFileGeneratorDlg files\n"
      "choose CSelectObjectsDlg candidates a.c\n"
      "click CSelectObjectsDlg add\n"
      "click CSelectObjectsDlg krl_library\n"  // a library object replaces the directory groups
      "choose CSelectObjectsDlg candidates b.c\n"
      // Dropped on the directory group's object: the tree is emptied first.
      "drag CSelectObjectsDlg candidates to CSelectObjectsDlg selected [SRC]/a.c\n"
      "click CSelectObjectsDlg IDOK\n"
      "click CDescriptionFileGeneratorDlg IDOK\n"
      // Open it writable, edit and save it.
      "menu file_open_description\n"
      "click CSelectFileDlg read_only\n"
      "choose CSelectFileDlg files descrip.bvt\n"
      "click CSelectFileDlg IDOK\n"
      "fill CRTFView text all depends_on a.obj b.obj c.obj\n"
      "menu file_save\n"
      // Build options: no action lines, debug information.
      "menu options_build_options\n"
      "tab CBuildOptionsSheet pages Control\n"
      "click CBuildOptionsSheet control_action\n"
      "tab CBuildOptionsSheet pages Output\n"
      "click CBuildOptionsSheet output_debug\n"
      "click CBuildOptionsSheet IDOK\n"
      // Build, watch the output arrive, stop it.
      "menu commands_start_build\n"
      "fill CStartBuildDlg target X.EXE\n"
      "click CStartBuildDlg IDOK\n"
      "await 10000 bvt message: linking X.EXE\n"
      "menu commands_stop_build\n"
      "answer yes Do you really want to stop this build?\n"
      "await 10000 bvt message: Build Terminated.\n"
      // The build's log.
      "menu view_remote_file\n"
      "choose CSelectFileDlg files build.log\n"
      "click CSelectFileDlg IDOK\n"
      "menu file_exit\n"
      "answer yes Do you really want to end session & exit?\n",
      server.rexec_port());
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  const std::string& out = r.out;
  EXPECT_NE(out.find("bvt message: %BVTClient-S-CONNECT, Connected to 127.0.0.1;  Username smith\n"
                     "bvt message: KRL Library set to LIB1\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("bvt window: Description File DESCRIP.BVT\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bvt message: Starting Generate\n"
                     "bvt message:    BVT /GENERATE  /Description=DESCRIP.BVT /KRL\n"
                     "bvt message:        LIB1:b.c \n"
                     "bvt message: %BVT-I-SCANNING, scanning A.C\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(generate_request, "BVT /GENERATE  /Description=DESCRIP.BVT /KRL LIB1:b.c #[]");
  EXPECT_EQ(stored, "all depends_on a.obj b.obj c.obj");
  EXPECT_NE(out.find("bvt stored: descrip.bvt\n"), std::string::npos) << out;
  EXPECT_EQ(build_request,
            "BVT  /NoAction /Macro=(\"Debug=1\") /Description=descrip.bvt X.EXE#descrip.bvt#[]#NL:#NL:");
  EXPECT_NE(out.find("bvt message: ---------Starting Build---------\nbvt message: BVT  /NoAction\n"
                     "bvt message:  /Macro=(\"Debug=1\")\n"
                     "bvt message:  /Description=descrip.bvt X.EXE\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("bvt message: compiling A.C\nbvt message: linking X.EXE\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bvt message: Build Terminated.\nbeep\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bvt window: build.log\n"), std::string::npos) << out;
  EXPECT_NE(out.find("voltane: ended\n"), std::string::npos) << out;
  // The alias file, the startup alias and no password anywhere.
  EXPECT_EQ(File(work / "bvt_aliases.cfg"),
            "1001\n1\nDEV\n127.0.0.1\nsmith\nLIB1\nDESCRIP.BVT\n2\n[EOF ALIASES.CFG]\n");
  const std::string hive = Hive();
  EXPECT_NE(hive.find("StartupAlias"), std::string::npos) << hive;
  EXPECT_NE(hive.find("DEV"), std::string::npos) << hive;
  EXPECT_EQ(hive.find("secret"), std::string::npos);
  EXPECT_EQ(r.out.find("secret"), std::string::npos);
  ASSERT_FALSE(server.rexec_fields.empty());
  EXPECT_EQ(server.rexec_fields[0], "smith");
  // Every temporary copy went with its window.
  EXPECT_EQ(TempFiles(), 0u);
}

TEST_F(VoltaneProcess, RefusedStartupAliasThenALostServer) {
  Seed("PROD", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n1\nPROD\n127.0.0.1\njones\n\n\n2\n[EOF ALIASES.CFG]\n";
  FakeBvtServer server;
  server.Run([](FakeBvtServer& s) {
    ASSERT_TRUE(s.AcceptRexec());
    s.rexec.Write("\x01" "Login incorrect\n");
    s.rexec.Close();
    ASSERT_TRUE(s.StartStandard());
    BvtMessage m;
    ASSERT_TRUE(s.Read(&m));
    EXPECT_EQ(m.code, 407);
    s.Send(2, 407, 0, "SYS$LOGIN = \"DISK:[SMITH]\"");
    s.Send(0, 407);
    s.data.Close();  // the server goes away
    // Connected again with the remembered password, ended at exit.
    ASSERT_TRUE(s.StartStandard());
    ASSERT_TRUE(s.EndOfSession());
  });
  const ProcessResult r = Run(
      // The startup alias always asks for the password.
      "fill CEnterAliasPasswordDlg password wrong1\n"
      "click CEnterAliasPasswordDlg IDOK\n"
      "answer ok Unable to start session.\n"
      "menu options_reuse_passwords\n"
      "menu file_set_session\n"
      "fill CSetSessionDlg node 127.0.0.1\n"
      "fill CSetSessionDlg user smith\n"
      "fill CSetSessionDlg password right2\n"
      "click CSetSessionDlg IDOK\n"
      "menu view_logical_names\n"
      "click CSessionInformationDlg IDOK\n"
      "menu view_symbols\n"
      "answer ok Unable to get symbols.\n"
      // Leaving the user name field brings the remembered password back.
      "menu file_set_session\n"
      "fill CSetSessionDlg node 127.0.0.1\n"
      "fill CSetSessionDlg user smith\n"
      "click CSetSessionDlg IDOK\n"
      "menu file_exit\n",
      server.rexec_port());
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  const std::string& out = r.out;
  EXPECT_NE(out.find("bvt message: Looking up alias \"PROD\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("box: BVT Client | Unable to start session.   \n\nReason:\n   ("), std::string::npos) << out;
  EXPECT_NE(out.find("Login incorrect"), std::string::npos) << out;
  EXPECT_NE(out.find("bvt message: %BVTClient-S-CONNECT, Connected to 127.0.0.1;  Username smith\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("window: CSessionInformationDlg.Load"), std::string::npos) << out;
  EXPECT_NE(out.find("box: BVT Client | Unable to get symbols."), std::string::npos) << out;
  EXPECT_NE(out.find("voltane: ended\n"), std::string::npos) << out;
  ASSERT_EQ(server.rexec_fields.size(), 3u);
  EXPECT_EQ(server.rexec_fields[0], "smith");
  EXPECT_EQ(server.rexec_fields[1], "right2");
  EXPECT_EQ(out.find("CEnterAliasPasswordDlg.Load", out.find("Unable to get symbols.")), std::string::npos) << out;
  EXPECT_EQ(out.find("right2"), std::string::npos);
  EXPECT_EQ(Hive().find("right2"), std::string::npos);
}

// Turning re-use off stops remembering, but what was remembered stays until
// exit: choosing an alias fills its password whether re-use is on or not.
TEST_F(VoltaneProcess, TurningReUseOffKeepsTheRememberedPasswordsUntilExit) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n1\nDEV\n127.0.0.1\nsmith\n\n\n2\n[EOF ALIASES.CFG]\n";
  FakeBvtServer server;
  std::vector<std::string> first_login;
  server.Run([&first_login](FakeBvtServer& s) {
    ASSERT_TRUE(s.StartStandard());
    first_login = s.rexec_fields;
    ASSERT_TRUE(s.EndOfSession());
    ASSERT_TRUE(s.StartStandard());
    ASSERT_TRUE(s.EndOfSession());
  });
  const ProcessResult r = Run(
      "menu options_reuse_passwords\n"
      "menu file_set_session\n"
      "fill CSetSessionDlg node 127.0.0.1\n"
      "fill CSetSessionDlg user smith\n"
      "fill CSetSessionDlg password kept1\n"
      "click CSetSessionDlg IDOK\n"
      "menu options_reuse_passwords\n"
      // Re-use off: the alias still brings the password kept before; no prompt.
      "menu file_set_session\n"
      "choose CSetSessionDlg alias DEV\n"
      "click CSetSessionDlg IDOK\n"
      "menu file_exit\n",
      server.rexec_port());
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  const std::string& out = r.out;
  const std::string line = "bvt message: %BVTClient-S-CONNECT, Connected to 127.0.0.1;  Username smith\n";
  const std::size_t connected = out.find(line);
  ASSERT_NE(connected, std::string::npos) << out;
  EXPECT_NE(out.find(line, connected + line.size()), std::string::npos) << out;
  EXPECT_EQ(out.find("CEnterAliasPasswordDlg.Load"), std::string::npos) << out;
  EXPECT_NE(out.find("voltane: ended\n"), std::string::npos) << out;
  ASSERT_GE(first_login.size(), 2u);
  EXPECT_EQ(first_login[1], "kept1");
  ASSERT_GE(server.rexec_fields.size(), 2u);
  EXPECT_EQ(server.rexec_fields[0], "smith");
  EXPECT_EQ(server.rexec_fields[1], "kept1");
  EXPECT_EQ(out.find("kept1"), std::string::npos);
  EXPECT_EQ(Hive().find("kept1"), std::string::npos);
}

// A remote file larger than a window holds is not opened, and the user is
// told; its temporary copy goes.
TEST_F(VoltaneProcess, ARemoteFileTooLargeForAWindowIsTold) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  FakeBvtServer server;
  server.Run([](FakeBvtServer& s) {
    ASSERT_TRUE(s.StartStandard());
    ServeListing(s, "BIG.LOG;1");
    BvtMessage m;
    ASSERT_TRUE(s.Read(&m));
    EXPECT_EQ(m.code, 404);
    const std::string block(std::size_t{13} << 20, 'x');  // five of them: 65 MiB
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(s.Send(2, 404, 0, block));
    s.Send(0, 404);
    ASSERT_TRUE(s.EndOfSession());
  });
  const ProcessResult r = Run(std::string(kConnectSmith) +
                                  "menu view_remote_file\n"
                                  "choose CSelectFileDlg files big.log\n"
                                  "click CSelectFileDlg IDOK\n"
                                  "answer ok File too large for window\n"
                                  "menu file_exit\n",
                              server.rexec_port());
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("bvt window: big.log"), std::string::npos) << r.out;
  EXPECT_EQ(TempFiles(), 0u);
}

// The copy of a viewed remote file is the user's alone, made in the folder
// TMPDIR names when TMP names none, and gone when the program ends with its
// window still open, also after a script step that failed.
TEST_F(VoltaneProcess, CopiesOfRemoteFilesArePrivateAndGoWhenTheProgramEnds) {
  struct Case {
    const char* what;
    std::string last_steps;
    int rc;
  };
  const Case cases[] = {
      {"ended with the window open", "click CSelectFileDlg IDCANCEL\n", 0},
      {"a step that failed", "choose CSelectFileDlg files nothere.log\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Seed("", 0);
    std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
    tmpdir = true;
    FakeBvtServer server;
    std::vector<fs::perms> copies;  // what the folder held while the window was open
    server.Run([&](FakeBvtServer& s) {
      ASSERT_TRUE(s.StartStandard());
      ServeListing(s, "BUILD.LOG;1");
      ServeFetch(s, "build.log", "BUILD OK\n");
      BvtMessage m;
      ASSERT_TRUE(s.Read(&m));  // the second Select File dialog's listing
      for (const auto& e : fs::directory_iterator(Temp()))
        if (e.path().filename().string().rfind("bvt_", 0) == 0)
          copies.push_back(e.status().permissions() & fs::perms::all);
      s.Send(2, 403, 0, "BUILD.LOG;1");
      s.Send(0, 403);
      ASSERT_TRUE(s.Read(&m));
      s.Send(0, 402);
      ASSERT_TRUE(s.EndOfSession());
    });
    const ProcessResult r = Run(std::string(kConnectSmith) +
                                    "menu view_remote_file\n"
                                    "choose CSelectFileDlg files build.log\n"
                                    "click CSelectFileDlg IDOK\n"
                                    "menu view_remote_file\n" +
                                    c.last_steps,
                                server.rexec_port());
    server.Join();
    EXPECT_EQ(r.rc, c.rc) << r.out << r.err;
    EXPECT_NE(r.out.find("bvt window: build.log\n"), std::string::npos) << r.out;
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(TempFiles(), 0u);
  }
}

TEST_F(VoltaneProcess, ARefusedStopThenABuildThatEnds) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  FakeBvtServer server;
  std::vector<std::string> requests;
  server.Run([&](FakeBvtServer& s) {
    ASSERT_TRUE(s.StartStandard());
    BvtMessage m;
    ASSERT_TRUE(s.Read(&m));
    requests.push_back(m.data);
    s.Send(0, 413);
    s.Send(2, 413, 0, "working");
    ASSERT_TRUE(s.Read(&m));
    EXPECT_EQ(m.kind, 6);
    s.Send(6, 413);
    s.Send(1, 413, 0, StatusRecord(16, 0x20000010, "stop refused"));
    ASSERT_TRUE(s.Read(&m));
    requests.push_back(m.data);
    s.Send(0, 413);
    s.Send(2, 413, 0, "second");
    s.Send(0, 413);  // the build's normal end
    ASSERT_TRUE(s.EndOfSession());
  });
  const ProcessResult r = Run(
      std::string(kConnectSmith) +
      "menu commands_start_build\n"
      "click CStartBuildDlg no_description\n"
      "click CStartBuildDlg IDOK\n"
      "answer ok A target must be specified\n"
      "fill CStartBuildDlg target ALL\n"
      "click CStartBuildDlg IDOK\n"
      "await 10000 bvt message: working\n"
      "menu commands_stop_build\n"
      "answer ok Error trying to stop build.\n"
      "await 10000 bvt message: Build Terminated.\n"
      // The build state follows the server: Start Build is open again.
      "menu commands_start_build\n"
      "click CStartBuildDlg IDOK\n"
      "await 10000 bvt message: Build Completed.\n"
      "menu file_exit\n",
      server.rexec_port());
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("stop refused"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("bvt message: second\nbvt message: Build Completed.\nbeep\n"), std::string::npos) << r.out;
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "BVT  /NoDescription ALL#NL:#[]#NL:#NL:");
  EXPECT_EQ(requests[1], requests[0]);
}

// Generate QDX Library asks for the session's current QDX library first:
// an answer that no QDX library is defined is silent, any other failure,
// "KRL library not defined" too, is told; the build goes on either way with
// an empty QDX library.
TEST_F(VoltaneProcess, OnlyANotDefinedQdxLibraryIsSilentWhenABuildAsksForIt) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  FakeBvtServer server;
  std::vector<std::string> requests;
  server.Run([&](FakeBvtServer& s) {
    ASSERT_TRUE(s.StartStandard());
    for (std::uint32_t answer : {0x20000021u, 0x20000022u}) {
      BvtMessage m;
      ASSERT_TRUE(s.Read(&m));
      EXPECT_EQ(m.code, 412);  // the current QDX library
      s.Send(1, 412, 0, StatusRecord(1, answer));
      ASSERT_TRUE(s.Read(&m));
      requests.push_back(m.data);
      s.Send(0, 413);
      // The first build ends as terminated, the second normally: each end
      // has its own line.
      if (requests.size() == 1) s.Send(1, 413, 0, StatusRecord(16, 0x20000010, "ended"));
      else s.Send(0, 413);
    }
    ASSERT_TRUE(s.EndOfSession());
  });
  const ProcessResult r = Run(std::string(kConnectSmith) +
                                  "menu options_build_options\n"
                                  "tab CBuildOptionsSheet pages Output\n"
                                  "click CBuildOptionsSheet output_qdx\n"
                                  "click CBuildOptionsSheet IDOK\n"
                                  "menu commands_start_build\n"
                                  "click CStartBuildDlg no_description\n"
                                  "fill CStartBuildDlg target ALL\n"
                                  "click CStartBuildDlg IDOK\n"
                                  "answer ok Unable to get current library.\n"
                                  "await 10000 bvt message: Build Terminated.\n"
                                  // No box at all this time.
                                  "menu commands_start_build\n"
                                  "click CStartBuildDlg IDOK\n"
                                  "await 10000 bvt message: Build Completed.\n"
                                  "menu file_exit\n",
                              server.rexec_port());
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("KRL library not defined"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("QDX library not defined"), std::string::npos) << r.out;
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "BVT  /QDX_Library= /NoDescription ALL#NL:#[]#NL:#NL:");
  EXPECT_EQ(requests[1], requests[0]);
}

// A build whose output stream the server breaks (a length no message may
// have, junk and a closed link) ends as terminated: the line after the
// build's output is "Build Terminated.", which is all the client learns.
TEST_F(VoltaneProcess, ABuildWhoseRepliesMakeNoSenseEndsAsTerminated) {
  auto with_length = [](std::uint32_t length) {
    std::string bytes = nettest::BvtBytes(2, 413, 0, "");
    for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<char>(length >> (8 * i));
    return bytes;
  };
  struct Case {
    const char* what;
    std::string reply;
  };
  const Case cases[] = {
      {"a length of 0xFFFFFFFF", with_length(0xFFFFFFFFu)},
      {"a length over 16 MiB", with_length((16u << 20) + 1)},
      {"junk, then the link closed", std::string(64, '\x5a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(scratch / "windows");  // the build options of the last round go
    Seed("", 0);
    std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
    FakeBvtServer server;
    server.Run([&](FakeBvtServer& s) {
      ASSERT_TRUE(s.StartStandard());
      BvtMessage m;
      ASSERT_TRUE(s.Read(&m));
      EXPECT_EQ(m.code, 413);
      s.Send(0, 413);
      s.Send(2, 413, 0, "working");
      s.data.Write(c.reply);
      s.data.Close();
    });
    const ProcessResult r = Run(std::string(kConnectSmith) +
                                    "menu commands_start_build\n"
                                    "click CStartBuildDlg no_description\n"
                                    "fill CStartBuildDlg target ALL\n"
                                    "click CStartBuildDlg IDOK\n"
                                    "await 10000 bvt message: Build Terminated.\n"
                                    "menu file_exit\n",
                                server.rexec_port());
    server.Join();
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("bvt message: working\nbvt message: Build Terminated.\n"), std::string::npos) << r.out;
  }
}

TEST_F(VoltaneProcess, ApplicationPasswordAndAMissingStartupAlias) {
  Seed("GONE", 1, "T" + MakeCheckValue("lock"));
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  ProcessResult r = Run(
      "fill CStartupPasswordDlg password nope\n"
      "click CStartupPasswordDlg IDOK\n"
      "answer ok Password did not match. Try again.\n"
      "fill CStartupPasswordDlg password lock\n"
      "click CStartupPasswordDlg IDOK\n"
      "menu file_exit\n"
      "answer no Do you really want to exit?\n"
      "menu file_exit\n"
      "answer yes Do you really want to exit?\n",
      1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("bvt message: %BVTClient-E-NOALIAS, Startup Alias \"GONE\" not found\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("voltane: ended\n"), std::string::npos) << r.out;
  // The missing alias is dropped from the stored settings.
  {
    platform::testing::ScopedEnv windir("WINDIR", (scratch / "windows").string());
    EXPECT_EQ(platform::registry::ReadString(platform::registry::HKEY_CURRENT_USER,
                                             std::string(kSettingsRoot) + "\\Settings", "StartupAlias"),
              "");
  }
  // Three wrong passwords end the program at once.
  r = Run(
      "fill CStartupPasswordDlg password a\nclick CStartupPasswordDlg IDOK\nanswer ok Password did not match.\n"
      "fill CStartupPasswordDlg password b\nclick CStartupPasswordDlg IDOK\nanswer ok Password did not match.\n"
      "fill CStartupPasswordDlg password c\nclick CStartupPasswordDlg IDOK\n"
      "answer ok Sorry - too many failed attempts. Now exiting BVT Client.\n",
      1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("voltane: ended at start-up\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("CMessageFrame"), std::string::npos) << r.out;
}

TEST_F(VoltaneProcess, CancelledKnownSessionsLeavesSetSessionUsableAndTheHiddenKeyOpensTheOptions) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n1\nDEV\n127.0.0.1\nsmith\n\n\n2\n[EOF ALIASES.CFG]\n";
  FakeBvtServer server;
  server.Run([](FakeBvtServer& s) {
    ASSERT_TRUE(s.StartStandard());
    ASSERT_TRUE(s.EndOfSession());
  });
  const ProcessResult r = Run(
      // Known Sessions from Set Session: the alias deleted, then Cancel,
      // which reads the alias file again.
      "menu file_set_session\n"
      "click CSetSessionDlg aliases\n"
      "choose CKnownSessionsDlg list DEV\n"
      "click CKnownSessionsDlg delete_alias\n"
      "answer yes Do you really want to delete BVT alias \"DEV\"?\n"
      "click CKnownSessionsDlg IDCANCEL\n"
      // Enter in the list changes the alias; Cancel there keeps it.
      "click CSetSessionDlg aliases\n"
      "choose CKnownSessionsDlg list DEV\n"
      "key ENTER\n"
      "click CChangeSessionAliasDlg IDCANCEL\n"
      "click CKnownSessionsDlg IDCANCEL\n"
      // The alias chosen in the box is the one read again.
      "choose CSetSessionDlg alias DEV\n"
      "fill CSetSessionDlg password pw\n"
      "click CSetSessionDlg IDOK\n"
      // Ctrl+Shift+Alt+6 is the only way to the undocumented options.
      "key CTRL+SHIFT+ALT+6\n"
      "click CUndocumentedOptionsDlg IDCANCEL\n"
      "menu file_exit\n",
      server.rexec_port());
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("bvt message: %BVTClient-S-CONNECT, Connected to 127.0.0.1;  Username smith\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("window: CUndocumentedOptionsDlg.Load"), std::string::npos) << r.out;
  EXPECT_EQ(File(work / "bvt_aliases.cfg"), "1001\n1\nDEV\n127.0.0.1\nsmith\n\n\n2\n[EOF ALIASES.CFG]\n");
  ASSERT_FALSE(server.rexec_fields.empty());
  EXPECT_EQ(server.rexec_fields[0], "smith");
}

TEST_F(VoltaneProcess, ContextHelpFollowsTheDialogsHelpTables) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  const ProcessResult r = Run(
      "menu file_set_session\n"
      "click CSetSessionDlg node\n"
      "key F1\n"  // a shared session field: its topic is Change alias's
      "click CSetSessionDlg password\n"
      "key F1\n"  // Set Session's own field
      "rightclick CSetSessionDlg IDOK\n"
      "key F1\n"  // OK has the topic of OK in Known Sessions
      "click CSetSessionDlg IDHELP\n"
      "click CSetSessionDlg IDCANCEL\n"
      "menu options_build_options\n"
      "tab CBuildOptionsSheet pages Control\n"
      "rightclick CBuildOptionsSheet control_force\n"  // a control of the Control page
      "click CBuildOptionsSheet IDCANCEL\n"
      "menu help_contents\n"
      "menu help_about\n"
      "click CBuildAboutDlg IDOK\n"
      "menu file_exit\n",
      1);
  // The About box: the build date, the version information, no help.
  const auto about = r.out.find("bvt about: ");
  ASSERT_NE(about, std::string::npos) << r.out;
  const std::string aboutLine = r.out.substr(about, r.out.find('\n', about) - about);
  EXPECT_TRUE(std::regex_match(aboutLine, std::regex(R"(bvt about: [A-Z][a-z][a-z] [1-9][0-9]? [0-9]{4} \| BVT Client \| )"
                                                     R"(1\.0   \(Intel\) \| Copyright \(C\) Tarvent Corporation)")))
      << aboutLine;
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  const std::string help = "VOLTANE.HLP ";
  std::vector<std::string> calls;
  for (std::size_t at = r.out.find("call: help "); at != std::string::npos; at = r.out.find("call: help ", at + 1)) {
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    const auto file = line.find(help);
    ASSERT_NE(file, std::string::npos) << line;
    calls.push_back(line.substr(11, line.find(' ', 11) - 11) + " " + line.substr(file + help.size()));
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"wm_help 2159871147", "wm_help 2158232562", "contextmenu 2159738881",
                                             "wm_help 2159738881", "context 131236", "contextmenu 2160264353",
                                             "contents 0"}))
      << r.out;
}

TEST_F(VoltaneProcess, LocalFilesOpenOnceAndTheMessagesAreSavedWhereTheUserSays) {
  Seed("GONE", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  std::ofstream(work / "notes.txt") << "hello\n";
  const std::string w = work.path().string();
  const ProcessResult r = Run(
      "menu view_local_file\n"
      "file " + w + "/notes.txt\n"
      "menu view_messages\n"
      "key CTRL+S\n"
      "file " + w + "/saved.txt\n"
      "menu options_erase_messages\n"
      "menu file_save\n"
      "file " + w + "/empty.txt\n"
      "menu file_save\n"
      "file -\n"  // cancelled: nothing written
      // The same file again only shows its window.
      "key CTRL+O\n"
      "file " + w + "/notes.txt\n"
      "menu file_exit\n",
      1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(File(work / "saved.txt"),
            "Looking up alias \"GONE\"\r\n%BVTClient-E-NOALIAS, Startup Alias \"GONE\" not found\r\n");
  EXPECT_EQ(File(work / "empty.txt"), "");
  EXPECT_NE(r.out.find("bvt window: notes.txt\n"), std::string::npos) << r.out;
  const auto first = r.out.find("window: CFileView.Load");
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("window: CFileView.Load", first + 1), std::string::npos) << r.out;
  EXPECT_EQ(File(work / "notes.txt"), "hello\n");
}

// Local files opened or saved under a name go to the front of the recent
// files kept in the profile, each once, at most five; a run that opens none
// leaves the stored list alone.
TEST_F(VoltaneProcess, LocalFilesOpenedGoToTheFrontOfTheRecentFileList) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  const std::string w = work.path().string();
  for (const char* name : {"a.txt", "b.txt"}) std::ofstream(work / name) << "text\n";
  namespace reg = platform::registry;
  const std::string key = std::string(kSettingsRoot) + "\\Recent File List";
  auto list = [&] {
    platform::testing::ScopedEnv windir("WINDIR", (scratch / "windows").string());
    std::vector<std::string> files;
    for (int i = 1; i <= 6; ++i)
      files.push_back(reg::ReadString(reg::HKEY_CURRENT_USER, key, "File" + std::to_string(i)).value_or("-"));
    return files;
  };
  {
    platform::testing::ScopedEnv windir("WINDIR", (scratch / "windows").string());
    for (int i = 1; i <= 5; ++i)
      reg::WriteString(reg::HKEY_CURRENT_USER, key, "File" + std::to_string(i), "/old/" + std::to_string(i));
    reg::WriteString(reg::HKEY_CURRENT_USER, key, "File3", w + "/b.txt");
  }
  ProcessResult r = Run("menu file_exit\n", 1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(list(), (std::vector<std::string>{"/old/1", "/old/2", w + "/b.txt", "/old/4", "/old/5", "-"}));
  r = Run("menu view_local_file\n"
          "file " + w + "/a.txt\n"
          "key CTRL+O\n"
          "file " + w + "/b.txt\n"
          // A new document saved under a name.
          "key CTRL+N\n"
          "click CNewTypeDlg IDOK\n"
          "menu file_save\n"
          "file " + w + "/new.txt\n"
          "menu file_exit\n",
          1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(list(), (std::vector<std::string>{w + "/new.txt", w + "/b.txt", w + "/a.txt", "/old/1", "/old/2", "-"}));
}

TEST_F(VoltaneProcess, SelectedObjectsAreATreeOfGroupsMovedByDragAndButtons) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  FakeBvtServer server;
  std::vector<int> codes;
  server.Run([&](FakeBvtServer& s) {
    ASSERT_TRUE(s.StartStandard());
    BvtMessage m;
    ASSERT_TRUE(s.Answer("[SRC]", &m));  // the default directory
    codes.push_back(m.code);
    ASSERT_TRUE(s.Read(&m));
    codes.push_back(m.code);
    s.Send(2, 403, 0, "M.C;1");
    s.Send(2, 403, 0, "N.C;2");
    s.Send(0, 403);
    ASSERT_TRUE(s.Answer("LIB1:", &m));  // the current KRL library
    codes.push_back(m.code);
    ASSERT_TRUE(s.EndOfSession());
  });
  const ProcessResult r = Run(
      std::string(kConnectSmith) +
      "menu options_build_options\n"
      "click CBuildOptionsSheet input_changed\n"
      "fill CBuildOptionsSheet input_changed_text [A]X.C, [A]Y.C ,[B]Z.C~\n"
      "click CBuildOptionsSheet input_changed_button\n"
      // A candidate dropped on an object goes just before it.
      "choose CSelectObjectsDlg candidates m.c\n"
      "drag CSelectObjectsDlg candidates to CSelectObjectsDlg selected [A]/Y.C\n"
      // A candidate dropped outside the tree stays in the list.
      "choose CSelectObjectsDlg candidates n.c\n"
      "drag CSelectObjectsDlg candidates to CSelectObjectsDlg -\n"
      // So does one dropped on the filter edit, on a button or on the list.
      "drag CSelectObjectsDlg candidates to CSelectObjectsDlg filter\n"
      "drag CSelectObjectsDlg candidates to CSelectObjectsDlg add\n"
      "drag CSelectObjectsDlg candidates to CSelectObjectsDlg candidates\n"
      // A group dropped on a group goes before it; on its own object, no.
      "drag CSelectObjectsDlg selected [B] to CSelectObjectsDlg selected [A]\n"
      "drag CSelectObjectsDlg selected [A] to CSelectObjectsDlg selected [A]/X.C\n"
      // Main: the object first in its group, the group first of all.
      "select CSelectObjectsDlg selected [A]/Y.C\n"
      "click CSelectObjectsDlg main\n"
      // The Delete key removes the focused item.
      "select CSelectObjectsDlg selected [B]/Z.C\n"
      "key DELETE\n"
      // Renaming a group in the tree: a click on the selected item edits
      // its text; a text that is no directory is warned about. Enter ends
      // a label edit, Escape cancels it; neither ends the dialog.
      "select CSelectObjectsDlg selected [A]\n"
      "select CSelectObjectsDlg selected [A]\n"
      "type DISK:[A\n"
      "key ENTER\n"
      "answer ok This may not be a valid directory specification\n"
      "select CSelectObjectsDlg selected DISK:[A\n"
      "type DISK:[A]\n"
      "key ENTER\n"
      "select CSelectObjectsDlg selected DISK:[A]\n"
      "type JUNK\n"
      "key ESC\n"
      // An empty text keeps the old one, with a beep.
      "select CSelectObjectsDlg selected DISK:[A]\n"
      "key BACKSPACE\n"
      "key ENTER\n"
      "click CSelectObjectsDlg IDOK\n"
      "click CBuildOptionsSheet IDOK\n"
      "menu options_save_settings\n"
      "menu file_exit\n",
      server.rexec_port());
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(codes, (std::vector<int>{401, 403, 410}));
  namespace reg = platform::registry;
  platform::testing::ScopedEnv windir("WINDIR", (scratch / "windows").string());
  EXPECT_EQ(reg::ReadString(reg::HKEY_CURRENT_USER, std::string(kSettingsRoot) + "\\BuildSettings", "ChangedSource"),
            "DISK:[A]Y.C,DISK:[A]X.C,DISK:[A]m.c")
      << r.out;
  // The four drops outside the tree, the group dropped on its own object
  // and the empty label.
  std::size_t beeps = 0;
  for (auto at = r.out.find("\nbeep\n"); at != std::string::npos; at = r.out.find("\nbeep\n", at + 1)) ++beeps;
  EXPECT_EQ(beeps, 6u) << r.out;
}

TEST_F(VoltaneProcess, FirstRunBrowsesForTheAliasFolderAndTheLocalDirectoryChanges) {
  fs::create_directories(work / "mine" / "sub");
  std::ofstream(work / "mine" / "bvt_aliases.cfg") << "1001\n1\nOLD\nnodex\njones\n\n\n1\n[EOF ALIASES.CFG]\n";
  const std::string w = work.path().string();
  const ProcessResult r = Run(
      "answer no Welcome to BVT Client for Windows.\n"
      "fill CFolderBrowserDlg folder " + w + "/none\n"
      "click CFolderBrowserDlg IDOK\n"
      "answer ok SHGetPathFromIDList failed\n"
      "fill CFolderBrowserDlg folder " + w + "/mine\n"
      "click CFolderBrowserDlg IDOK\n"
      "answer yes File bvt_aliases.cfg already exists\n"
      // The local directory: into sub, browsed from the current one.
      "menu file_change_local\n"
      "choose CFolderBrowserDlg folders sub\n"
      "click CFolderBrowserDlg IDOK\n"
      // The bars: the tool bar hidden, the status bar hidden and shown.
      "menu view_toolbar\n"
      "menu view_status_bar\n"
      "menu view_status_bar\n"
      "menu file_exit\n",
      1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("bvt message: Local directory changed to " + w + "/mine/sub\n"), std::string::npos) << r.out;
  namespace reg = platform::registry;
  platform::testing::ScopedEnv windir("WINDIR", (scratch / "windows").string());
  const std::string key = std::string(kSettingsRoot) + "\\Settings";
  EXPECT_EQ(reg::ReadString(reg::HKEY_CURRENT_USER, key, "AliasPath"), w + "/mine");
  EXPECT_EQ(reg::ReadString(reg::HKEY_CURRENT_USER, key, "WorkingDirectory"), w + "/mine/sub");
  EXPECT_EQ(reg::ReadDword(reg::HKEY_CURRENT_USER, key, "Preferences"), 6u);
  // The existing alias file was used, not replaced.
  EXPECT_EQ(File(work / "mine" / "bvt_aliases.cfg"), "1001\n1\nOLD\nnodex\njones\n\n\n1\n[EOF ALIASES.CFG]\n");
  EXPECT_EQ(r.out.find("Can't find file"), std::string::npos) << r.out;
}

// Links planted in the alias folder chosen at the first run are replaced,
// never written through: the folder's probe file and the alias file.
TEST_F(VoltaneProcess, TheFirstRunWritesThroughNoLinkInTheAliasFolder) {
  const fs::path fresh = work / "fresh", outside = work / "outside";
  fs::create_directories(fresh);
  fs::create_directories(outside);
  std::ofstream(outside / "kept.txt") << "keep\n";
  fs::create_symlink(outside / "kept.txt", fresh / "bvt_aliases.tmp");
  fs::create_symlink(outside / "made.txt", fresh / "bvt_aliases.cfg");  // leads nowhere yet
  const ProcessResult r = Run(
      "answer no Welcome to BVT Client for Windows.\n"
      "fill CFolderBrowserDlg folder " + fresh.string() + "\n"
      "click CFolderBrowserDlg IDOK\n"
      "menu file_exit\n",
      1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(File(outside / "kept.txt"), "keep\n");
  EXPECT_FALSE(fs::exists(outside / "made.txt"));
  EXPECT_FALSE(fs::is_symlink(fresh / "bvt_aliases.cfg"));
  EXPECT_TRUE(fs::is_regular_file(fresh / "bvt_aliases.cfg")) << r.out;
}

TEST_F(VoltaneProcess, UndocumentedOptionsEnableTheMenusAndRunACommand) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  FakeBvtServer server;
  std::string request;
  server.Run([&](FakeBvtServer& s) {
    ASSERT_TRUE(s.StartStandard());
    BvtMessage m;
    ASSERT_TRUE(s.Read(&m));
    request = m.data;
    s.Send(0, 413);
    s.Send(2, 413, 0, "18-DEC-2026 10:00:00");
    s.Send(0, 413);
    ASSERT_TRUE(s.EndOfSession());
  });
  const ProcessResult r = Run(
      // Enable Menus: Stop Build is open without a session, and says why
      // it cannot stop anything.
      "key CTRL+SHIFT+ALT+6\n"
      "click CUndocumentedOptionsDlg option7\n"
      "click CUndocumentedOptionsDlg IDOK\n"
      "menu commands_stop_build\n"
      "answer ok Error trying to stop build.\n" +
      std::string(kConnectSmith) +
      // A free command through the build machinery.
      "key CTRL+SHIFT+ALT+6\n"
      "fill CUndocumentedOptionsDlg command SHOW TIME\n"
      "click CUndocumentedOptionsDlg IDOK\n"
      "await 10000 bvt message: Build Completed.\n"
      "menu file_exit\n",
      server.rexec_port());
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(request, "SHOW TIME#NL:#[]#NL:#NL:");
  EXPECT_NE(r.out.find("bvt message: ---------Executing Command---------\nbvt message: SHOW TIME\n"
                       "bvt message: 18-DEC-2026 10:00:00\nbvt message: Build Completed.\n"),
            std::string::npos)
      << r.out;
}

// A build's output is shown as it comes, each line once, whatever its
// amount: the window keeps the tail of it, the journal the first part.
// A build output line with line breaks and other control characters in it
// reaches the terminal and the journal as one line, so that a server cannot
// forge lines of the client's own.
TEST_F(VoltaneProcess, ABuildLineWithControlCharactersStaysOneLine) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  FakeBvtServer server;
  server.Run([&](FakeBvtServer& s) {
    ASSERT_TRUE(s.StartStandard());
    BvtMessage m;
    ASSERT_TRUE(s.Read(&m));
    s.Send(0, 413);
    ASSERT_TRUE(s.Send(2, 413, 0, "x\nbvt message: FORGED\rvoltane: ended\x1b[2J"));
    s.Send(0, 413);
    ASSERT_TRUE(s.EndOfSession());
  });
  journal = true;
  const ProcessResult r = Run(std::string(kConnectSmith) +
                                  "key CTRL+SHIFT+ALT+6\n"
                                  "fill CUndocumentedOptionsDlg command MAKE ALL\n"
                                  "click CUndocumentedOptionsDlg IDOK\n"
                                  "await 60000 bvt message: Build Completed.\n"
                                  "menu file_exit\n",
                              server.rexec_port());
  server.Join();
  ASSERT_EQ(r.rc, 0) << r.err << r.out.substr(0, 2000);
  for (const std::string& text : {r.out, File(scratch / "journal.txt")}) {
    EXPECT_EQ(text.find("\nbvt message: FORGED"), std::string::npos) << text;
    EXPECT_EQ(text.find("\nvoltane: ended\x1b"), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_NE(text.find("bvt message: x"), std::string::npos) << text;
  }
}

TEST_F(VoltaneProcess, ALongBuildOutputIsShownAsItComesAndTheWindowKeepsItsTail) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  constexpr int kLines = 100000;  // 6 MB
  auto line = [](int i) {
    std::string text = "%BVT-I-COMPILING, line " + std::to_string(i) + " ";
    text.resize(60, 'x');
    return text;
  };
  FakeBvtServer server;
  server.Run([&](FakeBvtServer& s) {
    ASSERT_TRUE(s.StartStandard());
    BvtMessage m;
    ASSERT_TRUE(s.Read(&m));
    s.Send(0, 413);
    for (int i = 0; i < kLines; ++i) ASSERT_TRUE(s.Send(2, 413, 0, line(i)));
    s.Send(0, 413);
    ASSERT_TRUE(s.EndOfSession());
  });
  const std::string w = work.path().string();
  const ProcessResult r = Run(std::string(kConnectSmith) +
                                  "key CTRL+SHIFT+ALT+6\n"
                                  "fill CUndocumentedOptionsDlg command MAKE ALL\n"
                                  "click CUndocumentedOptionsDlg IDOK\n"
                                  "await 120000 bvt message: Build Completed.\n"
                                  "menu view_messages\n"
                                  "key CTRL+S\n"
                                  "file " + w + "/saved.txt\n"
                                  "menu file_exit\n",
                              server.rexec_port());
  server.Join();
  ASSERT_EQ(r.rc, 0) << r.err << r.out.substr(0, 2000);
  // The window: whole lines at most its tail long, the last of them the
  // build's end after the server's last line.
  const std::string saved = File(work / "saved.txt");
  EXPECT_LE(saved.size(), 2u << 20);
  EXPECT_GT(saved.size(), 1u << 20);
  EXPECT_EQ(saved.rfind("%BVT-I-COMPILING, line ", 0), 0u) << saved.substr(0, 200);
  const std::string end = line(kLines - 1) + "\r\nBuild Completed.\r\n";
  ASSERT_GE(saved.size(), end.size());
  EXPECT_EQ(saved.substr(saved.size() - end.size()), end);
  // The lines of the tail in order, each once.
  int previous = -1;
  bool in_order = true;
  for (std::size_t at = 0; at < saved.size() && in_order;) {
    const std::size_t next = saved.find("\r\n", at);
    const std::string text = saved.substr(at, next - at);
    at = next + 2;
    if (text == "Build Completed.") break;
    const int i = std::atoi(text.c_str() + std::strlen("%BVT-I-COMPILING, line "));
    in_order = previous < 0 || i == previous + 1;
    previous = i;
  }
  EXPECT_TRUE(in_order);
  EXPECT_EQ(previous, kLines - 1);
  // The journal: the first lines in order, then a note that it keeps no more.
  EXPECT_NE(r.out.find("bvt message: " + line(0) + "\nbvt message: " + line(1) + "\n"), std::string::npos);
  EXPECT_NE(r.out.find("bvt output: further lines are not journalled\n"), std::string::npos);
  EXPECT_LT(r.out.size(), 4u << 20);
}

TEST_F(VoltaneProcess, BrokenAliasFilesAndACancelledFirstRun) {
  Seed("", 0);
  const fs::path file = work / "bvt_aliases.cfg";
  const std::string empty = "1001\n0\n[EOF ALIASES.CFG]\n";
  // A wrong format number: OK starts with an empty, valid file.
  std::ofstream(file) << "1000\n0\n[EOF ALIASES.CFG]\n";
  ProcessResult r = Run("answer ok " + file.string() + " is corrupt.\nmenu file_exit\n", 1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(File(file), empty);
  // Cancel ends the program at once, saving nothing.
  std::ofstream(file) << "1000\n";
  r = Run("answer cancel " + file.string() + " is corrupt.\n", 1);
  EXPECT_NE(r.out.find("voltane: ended at start-up\n"), std::string::npos) << r.out;
  EXPECT_EQ(File(file), "1000\n");
  // A count that promises more aliases than the file holds.
  std::ofstream(file) << "1001\n2\nONE\nn\nu\n\n\n2\n[EOF ALIASES.CFG]\n";
  r = Run("answer ok BVT_ALIASES.CFG file is corrupt. A new one will be created.\nmenu file_exit\n", 1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(File(file), empty);
  // A missing file is made anew after saying so.
  fs::remove(file);
  r = Run("answer ok Can't find file\nmenu file_exit\n", 1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(File(file), empty);
}

// A script that ends while a modal window waits for the user is a failed
// run, told on standard error; the program does not wait for ever.
TEST_F(VoltaneProcess, AScriptThatEndsWhileAModalWindowWaitsFailsAtOnce) {
  limit = std::chrono::seconds(30);
  const ProcessResult r = Run("answer yes Welcome to BVT Client for Windows.\nmenu file_set_session\n", 1);
  EXPECT_EQ(r.rc, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("voltane: the script failed: deadlock: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("no scripted step is left"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("window: CSetSessionDlg.Load"), std::string::npos) << r.out;
}

TEST_F(VoltaneProcess, CancelAtTheFirstRunWelcomeEndsWithExitCodeOne) {
  const ProcessResult r = Run("answer cancel Welcome to BVT Client for Windows.\n", 1);
  EXPECT_EQ(r.rc, 1) << r.out << r.err;
  EXPECT_FALSE(fs::exists(work / "bvt_aliases.cfg"));
}

TEST_F(VoltaneProcess, TheStoredWindowPlacementComesBackAndIsSavedAgain) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  namespace reg = platform::registry;
  const std::string key = std::string(kSettingsRoot) + "\\Settings";
  const std::int32_t stored[5] = {1, 10, 20, 610, 420};
  const std::string bytes(reinterpret_cast<const char*>(stored), sizeof stored);
  {
    platform::testing::ScopedEnv windir("WINDIR", (scratch / "windows").string());
    reg::WriteBinary(reg::HKEY_CURRENT_USER, key, "WindowPlacement", bytes);
  }
  const ProcessResult r = Run("menu options_save_settings\nmenu file_exit\n", 1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  platform::testing::ScopedEnv windir("WINDIR", (scratch / "windows").string());
  const auto v = reg::ReadValue(reg::HKEY_CURRENT_USER, key, "WindowPlacement");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->data, bytes);
}

// The show state goes round through the stored placement: a frame minimised
// from maximised is stored as state 4, and a frame started in state 4 comes
// back maximised when it is restored.
TEST_F(VoltaneProcess, AMinimisedFrameThatWasMaximisedIsRestoredMaximised) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  namespace reg = platform::registry;
  const std::string key = std::string(kSettingsRoot) + "\\Settings";
  const struct {
    std::int32_t stored;
    const char* steps;
    std::int32_t saved;
  } cases[] = {
      {4, "", 4},
      {4, "restore MDIFrameWnd\n", 2},
      {2, "minimize MDIFrameWnd\n", 4},
      {2, "minimize MDIFrameWnd\nrestore MDIFrameWnd\n", 2},
      {1, "minimize MDIFrameWnd\n", 3},
      {1, "minimize MDIFrameWnd\nrestore MDIFrameWnd\n", 1},
      {3, "restore MDIFrameWnd\n", 1},
      {2, "restore MDIFrameWnd\nminimize MDIFrameWnd\n", 3},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.stored) + " then " + c.steps;
    const std::int32_t stored[5] = {c.stored, 10, 20, 610, 420};
    {
      platform::testing::ScopedEnv windir("WINDIR", (scratch / "windows").string());
      reg::WriteBinary(reg::HKEY_CURRENT_USER, key, "WindowPlacement",
                       std::string(reinterpret_cast<const char*>(stored), sizeof stored));
    }
    const ProcessResult r = Run(std::string(c.steps) + "menu options_save_settings\nmenu file_exit\n", 1);
    EXPECT_EQ(r.rc, 0) << what << r.out << r.err;
    platform::testing::ScopedEnv windir("WINDIR", (scratch / "windows").string());
    const auto v = reg::ReadValue(reg::HKEY_CURRENT_USER, key, "WindowPlacement");
    ASSERT_TRUE(v.has_value()) << what;
    ASSERT_EQ(v->data.size(), 20u) << what;
    std::int32_t state = 0;
    std::memcpy(&state, v->data.data(), sizeof state);
    EXPECT_EQ(state, c.saved) << what;
  }
}

// The bars come back as the bar state saved with the window placement left
// them; the preferences only record their visibility. Tool Bar then shows
// which it was: the preference it records is the bar's new visibility, and
// Save Settings stores that as the bar state.
TEST_F(VoltaneProcess, TheBarsComeBackAsTheBarStateSavedWithThePlacement) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  namespace reg = platform::registry;
  const std::string root = std::string(kSettingsRoot) + "\\";
  const struct {
    const char* what;
    std::int32_t state;        // stored show state
    int saved_toolbar;         // the toolbar's stored bar state: -1 none
    unsigned preferences;      // stored
    unsigned after_toggle;     // Preferences once Tool Bar was chosen
  } cases[] = {
      {"hidden in the bar state, shown in the preferences", 1, 0, 7, 7},
      {"shown in the bar state, hidden in the preferences", 1, 1, 6, 6},
      {"no placement: the bar state is not read", 0, 0, 7, 6},
      {"a placement without a bar state", 2, -1, 6, 6},
  };
  for (const auto& c : cases) {
    {
      platform::testing::ScopedEnv windir("WINDIR", (scratch / "windows").string());
      reg::DeleteTree(reg::HKEY_CURRENT_USER, root + "BVT Client-Summary");
      reg::DeleteTree(reg::HKEY_CURRENT_USER, root + "BVT Client-Bar0");
      reg::DeleteTree(reg::HKEY_CURRENT_USER, root + "BVT Client-Bar1");
      const std::int32_t stored[5] = {c.state, 10, 20, 610, 420};
      reg::WriteBinary(reg::HKEY_CURRENT_USER, root + "Settings", "WindowPlacement",
                       std::string(reinterpret_cast<const char*>(stored), sizeof stored));
      reg::WriteDword(reg::HKEY_CURRENT_USER, root + "Settings", "Preferences", c.preferences);
      if (c.saved_toolbar >= 0) {
        reg::WriteDword(reg::HKEY_CURRENT_USER, root + "BVT Client-Summary", "Bars", 2);
        reg::WriteDword(reg::HKEY_CURRENT_USER, root + "BVT Client-Bar0", "BarID", 59392);
        reg::WriteDword(reg::HKEY_CURRENT_USER, root + "BVT Client-Bar0", "Visible", c.saved_toolbar);
      }
    }
    const ProcessResult r = Run("menu view_toolbar\nmenu options_save_settings\nmenu file_exit\n", 1);
    EXPECT_EQ(r.rc, 0) << c.what << r.out << r.err;
    platform::testing::ScopedEnv windir("WINDIR", (scratch / "windows").string());
    EXPECT_EQ(reg::ReadDword(reg::HKEY_CURRENT_USER, root + "Settings", "Preferences"), c.after_toggle) << c.what;
    const bool shown = (c.after_toggle & 1) != 0;
    EXPECT_EQ(reg::ReadDword(reg::HKEY_CURRENT_USER, root + "BVT Client-Summary", "Bars"), 2u) << c.what;
    EXPECT_EQ(reg::ReadDword(reg::HKEY_CURRENT_USER, root + "BVT Client-Bar0", "BarID"), 59392u) << c.what;
    EXPECT_EQ(reg::ReadDword(reg::HKEY_CURRENT_USER, root + "BVT Client-Bar0", "Visible"), shown ? 1u : 0u) << c.what;
    EXPECT_EQ(reg::ReadDword(reg::HKEY_CURRENT_USER, root + "BVT Client-Bar1", "BarID"), 59393u) << c.what;
    EXPECT_EQ(reg::ReadDword(reg::HKEY_CURRENT_USER, root + "BVT Client-Bar1", "Visible"), 1u) << c.what;
  }
}

TEST_F(VoltaneProcess, TheTextViewsFindSelectAndCopy) {
  Seed("GONE", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  journal = true;
  const ProcessResult r = Run(
      "menu view_messages\n"
      "menu edit_find\n"
      "input noalias\n"
      "menu edit_copy\n"
      "key CTRL+F\n"
      "input nowhere\n"  // not in the text: a beep
      "key CTRL+A\n"
      "key CTRL+C\n"
      "menu file_exit\n",
      1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  const std::string j = File(scratch / "journal.txt");
  EXPECT_NE(j.find("SetText NOALIAS\n"), std::string::npos) << j;
  EXPECT_NE(j.find("SetText Looking up alias \"GONE\"\r\n%BVTClient-E-NOALIAS"), std::string::npos) << j;
  EXPECT_NE(r.out.find("\nbeep\n"), std::string::npos) << r.out;
}

TEST_F(VoltaneProcess, NewDocumentsAreSavedUnderTheNameGiven) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  const std::string w = work.path().string();
  const ProcessResult r = Run(
      "key CTRL+N\n"
      "click CNewTypeDlg IDOK\n"  // Review-File, the first
      "fill CFileView text hello\n"
      "key CTRL+S\n"
      "file " + w + "/new.txt\n"
      "key CTRL+N\n"
      "choose CNewTypeDlg types BVT-Description-File\n"
      "click CNewTypeDlg IDOK\n"
      "fill CRTFView text all depends_on x\n"
      "menu file_exit\n"
      "answer no Save changes to DescriptionFile1?\n",
      1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("bvt window: ReviewFIle1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("bvt window: DescriptionFile1\n"), std::string::npos) << r.out;
  EXPECT_EQ(File(work / "new.txt"), "hello");
  EXPECT_NE(r.out.find("voltane: ended\n"), std::string::npos) << r.out;
}

// New's third kind is a messages window of its own: empty, saved under the
// name given, while the program's messages window keeps the log.
TEST_F(VoltaneProcess, NewMessagesIsAnEmptyWindowBesideTheLog) {
  Seed("GONE", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  const std::string w = work.path().string();
  const ProcessResult r = Run(
      "key CTRL+N\n"
      "choose CNewTypeDlg types BVT-Messages\n"
      "click CNewTypeDlg IDOK\n"
      "key CTRL+S\n"
      "file " + w + "/new.txt\n"
      "menu view_messages\n"
      "key CTRL+S\n"
      "file " + w + "/log.txt\n"
      "menu file_exit\n",
      1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("bvt window: BVT Messages\n"), std::string::npos) << r.out;
  EXPECT_EQ(File(work / "new.txt"), "");
  EXPECT_EQ(File(work / "log.txt"),
            "Looking up alias \"GONE\"\r\n%BVTClient-E-NOALIAS, Startup Alias \"GONE\" not found\r\n");
  EXPECT_NE(r.out.find("voltane: ended\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace voltane

namespace voltane {
namespace {

// Ctrl+P prints the active view's text on the printer: the messages window
// as it stands, and the description editor wrapped inside its half-inch
// margins (90 columns of the letter page).
TEST_F(VoltaneProcess, CtrlPPrintsTheActiveViewsText) {
  Seed("GONE", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  journal = true;
  std::string words;
  for (int i = 0; i < 12; ++i) words += "depends_on ";  // 132 columns
  const ProcessResult r = Run(
      "menu view_messages\n"
      "key CTRL+P\n"
      "key CTRL+N\n"
      "choose CNewTypeDlg types BVT-Description-File\n"
      "click CNewTypeDlg IDOK\n"
      "fill CRTFView text " + words + "\n"
      "key CTRL+P\n"
      "menu file_exit\n"
      "answer no\n",
      1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  const std::string j = File(scratch / "journal.txt");
  const std::size_t messages = j.find("Print Looking up alias \"GONE\"\n");
  ASSERT_NE(messages, std::string::npos) << j;
  const std::size_t noalias = j.find("Print %BVTClient-E-NOALIAS", messages);
  ASSERT_NE(noalias, std::string::npos) << j;
  const std::size_t end1 = j.find("EndDoc\n", noalias);
  ASSERT_NE(end1, std::string::npos) << j;
  std::string first;
  for (int i = 0; i < 8; ++i) first += "depends_on ";
  const std::size_t wrapped = j.find("Print " + first + "\n", end1);
  ASSERT_NE(wrapped, std::string::npos) << j;
  const std::size_t rest = j.find("Print depends_on depends_on depends_on depends_on", wrapped + 1);
  ASSERT_NE(rest, std::string::npos) << j;
  std::string line = j.substr(rest, j.find('\n', rest) - rest);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  EXPECT_EQ(line, "Print depends_on depends_on depends_on depends_on") << j;
  EXPECT_NE(j.find("EndDoc\n", wrapped), std::string::npos) << j;
}

// Print Preview shows the pages as they would print and prints them on
// Print; Print Setup turns the page, so that fewer lines fit on it.
TEST_F(VoltaneProcess, PrintPreviewPagesAndPrintSetupTurnsThePage) {
  Seed("", 0);
  std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  {
    std::ofstream notes(work / "notes.txt");
    notes << "a\tb\n";
    for (int i = 2; i <= 100; ++i) notes << "line " << (i < 10 ? "00" : i < 100 ? "0" : "") << i << "\n";
  }
  journal = true;
  const std::string w = work.path().string();
  const ProcessResult r = Run(
      "menu view_local_file\n"
      "file " + w + "/notes.txt\n"
      "key CTRL+SHIFT+P\n"
      "click CPrintPreviewDlg next_page\n"
      "click CPrintPreviewDlg IDCANCEL\n"  // Close prints nothing
      "key CTRL+P\n"
      "key CTRL+SHIFT+ALT+P\n"
      "click CPrintSetupDlg landscape\n"
      "click CPrintSetupDlg IDOK\n"
      "key CTRL+SHIFT+P\n"
      "click CPrintPreviewDlg IDOK\n"
      "menu file_exit\n",
      1);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  const std::string& out = r.out;
  EXPECT_NE(out.find("bvt preview: Page 1 of 2\nbvt preview: Page 2 of 2\n"), std::string::npos) << out;
  const std::string j = File(scratch / "journal.txt");
  // Each print: the first line with its tab expanded, the page break after
  // the last line that fits (79 upright, 61 turned), the rest, the end.
  std::size_t from = 0;
  for (const char* last : {"line 079", "line 061"}) {
    SCOPED_TRACE(last);
    const std::size_t first = j.find("print: Print a       b\n", from);
    ASSERT_NE(first, std::string::npos) << j;
    const std::size_t turn = j.find(std::string("print: Print ") + last + "\nprint: NewPage\nprint: Print line", first);
    ASSERT_NE(turn, std::string::npos) << j;
    from = j.find("print: Print line 100\nprint: EndDoc\n", turn);
    ASSERT_NE(from, std::string::npos) << j;
    EXPECT_EQ(j.find("print: NewPage", first), j.find("print: NewPage", turn)) << j;
  }
  EXPECT_LT(j.find("CPrintSetupDlg.Load"), from) << j;
  EXPECT_GT(j.find("CPrintSetupDlg.Load"), j.find("print: EndDoc")) << j;
  EXPECT_GT(j.find("print: "), j.find("CPrintPreviewDlg.Unload")) << j;
}

// A print request on the command line ("/p FILE", "/pt FILE PRINTER DRIVER
// PORT") opens the file, prints it and ends the program before the frame
// shows, the password is asked or the start-up session connects.
TEST_F(VoltaneProcess, CommandLinePrintRequestsPrintTheFileAndEnd) {
  const std::string notes = (work / "notes.txt").string();
  struct Case {
    std::vector<std::string> command_line;
  };
  const Case cases[] = {
      {{"/p", notes}},
      {{"-p", "notes.txt"}},  // relative to the directory the program starts in
      {{"/pt", notes, "text printer", "TEXTDRV", "LPT1:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line[0] + " " + c.command_line[1]);
    Seed("GONE", 0, "T0123");  // a start-up alias and protection on: neither is reached
    std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
    {
      std::ofstream out(work / "notes.txt");
      out << "a\tb\n";
      for (int i = 2; i <= 100; ++i) out << "line " << (i < 10 ? "00" : i < 100 ? "0" : "") << i << "\n";
    }
    journal = true;
    const ProcessResult r = Run("", 1, c.command_line);
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("voltane: ended at start-up\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("box:"), std::string::npos) << r.out;
    const std::string j = File(scratch / "journal.txt");
    const std::size_t first = j.find("print: Print a       b\n");
    ASSERT_NE(first, std::string::npos) << j;
    const std::size_t turn = j.find("print: Print line 079\nprint: NewPage\nprint: Print line 080\n", first);
    ASSERT_NE(turn, std::string::npos) << j;
    EXPECT_NE(j.find("print: Print line 100\nprint: EndDoc\n", turn), std::string::npos) << j;
    EXPECT_EQ(j.find("CStartupPasswordDlg"), std::string::npos) << j;
    EXPECT_EQ(j.find("Looking up alias"), std::string::npos) << j;
    EXPECT_EQ(j.find("MDIFrameWnd.Activate"), std::string::npos) << j;  // the print runs unseen
  }
}

// A request that cannot be carried out is told in a box and ends the
// program with exit code 2, printing nothing: a missing file, a directory,
// a pipe (which must not be waited on), no file named, a printer that is
// not there. A file that opens (an absolute path) shows its window.
TEST_F(VoltaneProcess, CommandLineRequestsThatFailAreToldAndEnd) {
  const std::string w = work.path().string();
  fs::create_directories(work / "folder");
  ASSERT_EQ(mkfifo((work / "pipe").c_str(), 0600), 0);
  std::ofstream(work / "notes.txt") << "hello\n";
  struct Case {
    std::vector<std::string> command_line;
    std::string box;  // empty: the file opens and the client runs on
  };
  const Case cases[] = {
      {{"/p", w + "/missing.txt"}, w + "/missing.txt\nFile not found."},
      {{w + "/missing.txt"}, w + "/missing.txt\nFile not found."},
      {{"/p", w + "/folder"}, w + "/folder\nThis file cannot be read."},
      {{"/p", w + "/pipe"}, w + "/pipe\nThis file cannot be read."},
      {{"/p"}, "No file was named to print."},
      {{"/pt", w + "/notes.txt", "Lab Printer", "drv", "LPT2:"},
       "Unable to print: the printer \"Lab Printer\" is not available."},
      {{"/pt", w + "/notes.txt"}, "Unable to print: the printer \"\" is not available."},
      {{w + "/notes.txt"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line.back());
    Seed("", 0);
    std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
    journal = true;
    const ProcessResult r =
        Run(c.box.empty() ? "activate CFileView\nkey CTRL+P\nmenu file_exit\n" : "answer ok\n", 1, c.command_line);
    const std::string j = File(scratch / "journal.txt");
    if (c.box.empty()) {
      EXPECT_EQ(r.rc, 0) << r.out << r.err;
      EXPECT_NE(r.out.find("bvt window: notes.txt\n"), std::string::npos) << r.out;
      EXPECT_NE(j.find("print: Print hello\nprint: EndDoc\n"), std::string::npos) << j;
      EXPECT_NE(r.out.find("voltane: ended\n"), std::string::npos) << r.out;
      continue;
    }
    EXPECT_EQ(r.rc, 2) << r.out << r.err;
    EXPECT_NE(r.out.find("box: BVT Client | " + c.box), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("voltane: ended at start-up\n"), std::string::npos) << r.out;
    EXPECT_EQ(j.find("\nprint: "), std::string::npos) << j;
  }
}

}  // namespace
}  // namespace voltane
