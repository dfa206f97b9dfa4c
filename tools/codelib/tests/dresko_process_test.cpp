// dresko run as a process, headless with a script of user steps, against the
// fake KRL server of the protocol tests, in a settings folder of its own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/base/text.h"
#include "platform/testing/headless_options.h"
#include "platform/testing/no_display.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"
#include "tools/codelib/protocol/session.h"
#include "tools/codelib/protocol/tests/krl_fake.h"
#include "tools/codelib/settings.h"

namespace codelib {
namespace {

namespace fs = std::filesystem;
using nettest::ElementRecord;
using nettest::FakeKrlServer;
using nettest::ItemBytes;
using nettest::KrlPacket;
using nettest::Le16;
using nettest::MessageData;
using nettest::TextItemBytes;

const std::string kEnd(1, '\0');

using ProcessResult = platform::testing::ProgramResult;

// The server's side of one fetched element with one block of data.
void ServeFetch(FakeKrlServer& s, const std::string& name, const std::string& data) {
  KrlPacket p;
  ASSERT_TRUE(s.ReadRequest(&p));
  EXPECT_EQ(p.type, 31);
  s.SendPacket(102, 1, ElementRecord(name, 0));
  s.SendPacket(0, 1, kEnd);
  ASSERT_TRUE(s.ReadRequest(&p));
  EXPECT_EQ(p.type, 13);
  s.SendPacket(2, 1, kEnd);
  ASSERT_TRUE(s.ReadRequest(&p));
  s.SendPacket(103, 2, data);
  s.SendPacket(101, 1, MessageData("%KRL-S-FETCHED, " + name + " fetched"));
  s.SendPacket(0, 1, kEnd);
}

// The start of a session and its Set Library (request 11) answered; false
// when the client did not follow.
bool StartWithLibrary(FakeKrlServer& s) {
  KrlPacket p;
  return s.StartStandard() && s.ReadRequest(&p) && p.type == 11 &&
         s.SendPacket(101, 1, MessageData("%KRL-S-LIBSET, KRL library LIB1 set")) && s.SendPacket(0, 1, kEnd);
}

// The element name of a request (its first item, 0x1005).
std::string RequestedName(const KrlPacket& p) {
  if (p.data.size() < 5) return "";
  const std::size_t length = static_cast<unsigned char>(p.data[2]) | (static_cast<unsigned char>(p.data[3]) << 8);
  const std::string text = p.data.substr(4, length);
  return text.substr(0, text.find('\0'));
}

// The server of a fetch of the expression "*": sets the library, lists
// `names`, and serves every element asked for with "data of <name>" CR LF,
// until the client stops asking. The names asked for go to `requested`.
void ServeListedElements(FakeKrlServer& s, const std::vector<std::string>& names,
                         std::vector<std::string>* requested) {
  ASSERT_TRUE(s.StartStandard());
  KrlPacket p;
  ASSERT_TRUE(s.ReadRequest(&p));  // 11: set library
  s.SendPacket(101, 1, MessageData("%KRL-S-LIBSET, KRL library LIB1 set"));
  s.SendPacket(0, 1, kEnd);
  ASSERT_TRUE(s.ReadRequest(&p));
  EXPECT_EQ(p.type, 31);
  for (const std::string& name : names) s.SendPacket(102, 1, ElementRecord(name, 0));
  s.SendPacket(0, 1, kEnd);
  while (s.ReadRequest(&p) && p.type == 13) {
    const std::string name = RequestedName(p);
    requested->push_back(name);
    s.SendPacket(2, 1, kEnd);
    if (!s.ReadRequest(&p)) return;
    s.SendPacket(103, 2, "data of " + name + "\r\n");
    s.SendPacket(101, 1, MessageData("%KRL-S-FETCHED, element fetched"));
    s.SendPacket(0, 1, kEnd);
  }
}

// The splash goes, then Set Library typed in: smith's LIB1 at the fake
// server (the remote password prompt takes the focus).
constexpr const char* kSetLibrarySmith =
    "wait 2000\n"
    "menu file_set_library\n"
    "click CSetLibraryDlg tcpip\n"
    "click CSetLibraryDlg node\n"
    "type 127.0.0.1\n"
    "click CSetLibraryDlg user\n"
    "type smith\n"
    "click CSetLibraryDlg library\n"
    "type LIB1\n"
    "click CSetLibraryDlg IDOK\n"
    "type secret\n"
    "click CRemotePasswordDlg IDOK\n";

// View Element, whose failure the box points to the KRL Messages window for;
// then the client is closed.
constexpr const char* kViewElementFailsThenExit =
    "menu view_element\n"
    "click CViewElementDlg IDOK\n"
    "answer ok An error occured. Please check the KRL Messages window.\n"
    "click CViewElementDlg IDCANCEL\n"
    "menu file_exit\n"
    "answer yes Do you really want to exit?\n";

class DreskoProcess : public ::testing::Test {
 protected:
  ProcessResult Run(const std::string& script, std::uint16_t port, const std::vector<std::string>& extra = {}) {
    const fs::path script_file = work / "steps.txt";
    std::ofstream(script_file, std::ios::binary) << script;
    std::vector<std::string> args = {DRESKO_PATH, "--script", script_file.string()};
    for (const auto& a : extra) args.push_back(a);
    if (file_size_limit_kib > 0)
      // Files cannot grow past the limit, as on a full disk: a write beyond
      // it fails (the signal that would end the program is ignored).
      args.insert(args.begin(), {"/bin/sh", "-c",
                                 "trap '' XFSZ; ulimit -f " + std::to_string(file_size_limit_kib * 2) +
                                     "; exec \"$0\" \"$@\""});
    platform::testing::ScopedEnv env("PRAVIK_KRL_REXEC_PORT", std::to_string(port));
    // No program of the machine's settings is found by name.
    fs::create_directories(work / "windows");
    platform::testing::ScopedEnv windir("WINDIR", (work / "windows").string());
    platform::testing::ScopedEnv voltane("PRAVIK_PROGRAM_VOLTANE_EXE", voltane_program);
    return platform::testing::RunProgram(args, work.path(), settings.path());
  }
  // Runs an instance in the settings folder beside others: its port is set
  // for it alone, its script and output in `scratch`. The caller sets the
  // environment that all share (Shared).
  ProcessResult RunBeside(const std::string& script, std::uint16_t port, const fs::path& scratch) {
    const fs::path script_file = scratch / "steps.txt";
    std::ofstream(script_file, std::ios::binary) << script;
    platform::testing::RunOptions options;
    options.directory = settings.path();
    options.environment = {{"PRAVIK_KRL_REXEC_PORT", std::to_string(port)}};
    options.limit = std::chrono::minutes(5);
    return platform::testing::RunProgram({DRESKO_PATH, "--script", script_file.string()}, scratch, options);
  }
  // What every instance of RunBeside shares.
  struct Shared {
    explicit Shared(const fs::path& windows)
        : windir("WINDIR", (fs::create_directories(windows), windows.string())),
          voltane("PRAVIK_PROGRAM_VOLTANE_EXE", (windows / "no-voltane").string()) {}
    platform::testing::ScopedEnv windir, voltane;
  };
  std::string File(const std::string& name) {
    return platform::ReadFileBytes(settings.path() / name).value_or("<missing>");
  }
  void FirstRun() { std::ofstream(settings.path() / "1st.run") << ""; }

  platform::testing::TempDir settings;
  platform::testing::TempDir work;
  int file_size_limit_kib = 0;  // for the files the program writes; 0: none
  // The build client the Window menu starts: by default none is found (a
  // program that is not there); unset, the one the built tree maps.
  std::optional<std::string> voltane_program = (work.path() / "no-voltane").string();
};

// A port held by a socket that is bound but does not listen: connections to
// it are refused, and no other program can take it meanwhile.
class ClosedPort {
 public:
  ClosedPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~ClosedPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  operator std::uint16_t() const { return port_; }  // NOLINT: used as the port

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// A wildcard fetch goes on past the elements it cannot write: one named as
// a settings file of the client, one whose name is a folder here, one too
// long for a file name (the prompt, left with Escape, keeps the suggested
// name). Control characters of the server's messages are shown escaped.
TEST(DreskoProgram, ScriptsAndJournalsThatCannotBeUsedAreRefused) {
  platform::testing::ExpectBadScriptsAndJournalsRefused(DRESKO_PATH, "dresko");
}

TEST(DreskoProgram, WindowsWithoutADisplayAreRefusedWithTheReason) {
  platform::testing::ExpectNoDisplayTold(DRESKO_PATH, "dresko");
}

TEST(DreskoProgram, AScriptLineThatCannotBeReadIsShownEscaped) {
  platform::testing::ExpectScriptSyntaxErrorsEscaped(DRESKO_PATH, "dresko");
}

TEST_F(DreskoProcess, AWildcardFetchSkipsWhatItMustNotOrCannotWriteAndGoesOn) {
  const std::string long_name = std::string(300, 'L') + ".C";
  FakeKrlServer server;
  server.Run([&](FakeKrlServer& s) {
    ASSERT_TRUE(s.StartStandard());
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));  // 11: set library
    s.SendPacket(101, 1, MessageData("%KRL-S-LIBSET, KRL library LIB1 set \x1b]0;owned\x07\xc2\x9b" "2J \x9b" "3J"));
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 31);
    for (const std::string& name : {std::string("KRLCLINT.CFG"), std::string("aliases.cfg"), std::string("1st.run"),
                                    std::string("KRL$CLNT.TRA"), std::string("SUBDIR"), long_name,
                                    std::string("LAST.C")})
      s.SendPacket(102, 1, ElementRecord(name, 0));
    s.SendPacket(0, 1, kEnd);
    // The client's own files (settings, first-run marker, trace) are not
    // asked for; the others are.
    for (const std::string& name : {std::string("SUBDIR"), long_name, std::string("LAST.C")}) {
      ASSERT_TRUE(s.ReadRequest(&p));
      EXPECT_EQ(p.type, 13);
      EXPECT_EQ(RequestedName(p), name);
      s.SendPacket(2, 1, kEnd);
      ASSERT_TRUE(s.ReadRequest(&p));
      s.SendPacket(103, 2, "data of " + name.substr(0, 8) + "\r\n");
      s.SendPacket(101, 1, MessageData("%KRL-S-FETCHED, " + name.substr(0, 8) + " fetched"));
      s.SendPacket(0, 1, kEnd);
    }
  });
  FirstRun();
  fs::create_directory(settings.path() / "SUBDIR");
  const ProcessResult r = Run(
      std::string(kSetLibrarySmith) +
      "menu commands_fetch\n"
      "type *\n"
      "click CFetchDlg IDOK\n"
      "key ESC\n"
      "answer ok An error occured. Please check the KRL Messages window.\n"
      "click CFetchDlg IDCANCEL\n"
      "menu file_exit\n"
      "answer yes Do you really want to exit?\n",
      server.rexec_port(), {"--journal", (work / "journal.txt").string()});
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  for (const char* own : {"KRLCLINT.CFG", "aliases.cfg", "1st.run", "KRL$CLNT.TRA"})
    EXPECT_NE(r.out.find(std::string("krl message: %KRL-E-NOFETCH, Element ") + own +
                         " would replace the client's own file " + own + "\n"),
              std::string::npos)
        << r.out;
  EXPECT_FALSE(fs::exists(settings.path() / "KRL$CLNT.TRA"));
  EXPECT_FALSE(fs::exists(settings.path() / "1st.run"));  // taken at the start, not fetched again
  EXPECT_FALSE(fs::exists(settings.path() / "KRLCLINT.CFG"));
  EXPECT_NE(File("aliases.cfg").find("1001"), 0u);
  EXPECT_NE(r.out.find("krl message: %KRL-E-NOFETCH, Element SUBDIR cannot be written to SUBDIR: "), std::string::npos)
      << r.out;
  EXPECT_TRUE(fs::is_directory(settings.path() / "SUBDIR"));
  EXPECT_NE(r.out.find("window: CFileNameTooLongDlg.Load\nwindow: CFileNameTooLongDlg.Unload\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(File(CLibrarySession::MakeShortName(long_name)), "data of LLLLLLLL\r\n");
  EXPECT_EQ(File("LAST.C"), "data of LAST.C\r\n");
  EXPECT_FALSE(fs::exists(settings.path() / "TMP.TMP"));
  // The server's control characters, escaped on the terminal and in the
  // journal, a CSI byte of its own among them.
  const std::string journal = platform::ReadFileBytes(work / "journal.txt").value_or("<missing>");
  for (const std::string* text : {&r.out, &journal}) {
    EXPECT_NE(text->find("set \\x1b]0;owned\\x07\\u009b2J \\x9b3J\n"), std::string::npos) << *text;
    EXPECT_EQ(text->find('\x1b'), std::string::npos);
    EXPECT_EQ(text->find('\x9b'), std::string::npos);
  }
}

// Two clients in one folder fetch at the same time, each from a server of
// its own, 20 elements each; every server sends its data in two blocks
// with a pause between, so that the two fetches overlap. Every fetched file
// holds what its own server sent for it, and no working file is left.
TEST_F(DreskoProcess, TwoClientsInOneFolderFetchAtTheSameTimeWithoutMixingTheirFiles) {
  constexpr int kRounds = 20;
  auto content = [](char server, int round, int block) {
    return std::string("server ") + server + " element " + std::to_string(round) + " block " +
           std::to_string(block) + "\r\n";
  };
  auto serve = [&](char server) {
    return [&, server](FakeKrlServer& s) {
      ASSERT_TRUE(s.StartStandard());
      KrlPacket p;
      ASSERT_TRUE(s.ReadRequest(&p));  // 11: set library
      s.SendPacket(101, 1, MessageData("%KRL-S-LIBSET, KRL library LIB1 set"));
      s.SendPacket(0, 1, kEnd);
      for (int round = 1; round <= kRounds; ++round) {
        const std::string name = std::string(1, server) + std::to_string(round) + ".C";
        ASSERT_TRUE(s.ReadRequest(&p));
        ASSERT_EQ(p.type, 31);
        s.SendPacket(102, 1, ElementRecord(name, 0));
        s.SendPacket(0, 1, kEnd);
        ASSERT_TRUE(s.ReadRequest(&p));
        ASSERT_EQ(p.type, 13);
        s.SendPacket(2, 1, kEnd);
        ASSERT_TRUE(s.ReadRequest(&p));
        s.SendPacket(103, 2, content(server, round, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        s.SendPacket(103, 2, content(server, round, 2));
        s.SendPacket(101, 1, MessageData("%KRL-S-FETCHED, " + name + " fetched"));
        s.SendPacket(0, 1, kEnd);
      }
      s.ReadRequest(&p);  // 4: disconnect
    };
  };
  auto script = [&](char server) {
    std::string steps = kSetLibrarySmith;
    for (int round = 1; round <= kRounds; ++round)
      steps += "menu commands_fetch\nfill CFetchDlg element " + std::string(1, server) + std::to_string(round) +
               ".C\nclick CFetchDlg IDOK\n";
    return steps + "menu file_exit\nanswer yes Do you really want to exit?\n";
  };
  FirstRun();
  const Shared shared(work / "windows");
  // The first start makes the settings files, so that both instances find them.
  const ProcessResult first = RunBeside("wait 2000\nmenu file_exit\nanswer yes Do you really want to exit?\n", 1,
                                        work.path());
  ASSERT_EQ(first.rc, 0) << first.out << first.err;
  FakeKrlServer a, b;
  a.Run(serve('A'));
  b.Run(serve('B'));
  platform::testing::TempDir scratch_a, scratch_b;
  ProcessResult ra, rb;
  std::thread ta([&] { ra = RunBeside(script('A'), a.rexec_port(), scratch_a.path()); });
  std::thread tb([&] { rb = RunBeside(script('B'), b.rexec_port(), scratch_b.path()); });
  ta.join();
  tb.join();
  a.Join();
  b.Join();
  EXPECT_EQ(ra.rc, 0) << ra.out << ra.err;
  EXPECT_EQ(rb.rc, 0) << rb.out << rb.err;
  for (const ProcessResult* r : {&ra, &rb}) EXPECT_EQ(r->out.find("NOFETCH"), std::string::npos) << r->out;
  for (char server : {'A', 'B'})
    for (int round = 1; round <= kRounds; ++round)
      EXPECT_EQ(File(std::string(1, server) + std::to_string(round) + ".C"),
                content(server, round, 1) + content(server, round, 2))
          << server << round;
  for (const auto& entry : fs::directory_iterator(settings.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(platform::ToLowerAscii(name).find("tmp"), std::string::npos) << name;
    EXPECT_EQ(name.find(".part"), std::string::npos) << name;
  }
}

// Create Element as its dialog opens ("&No": not used on OpenYLZ) sends the
// file byte for byte as binary; "&Yes," with "&Text" sends it as text with
// CR LF line ends, "&Yes," with "&Binary" as binary again.
TEST_F(DreskoProcess, CreateElementSendsABinaryFileUnchangedUnlessTextIsChosen) {
  const std::string binary("AB\nCD\x00\xff\r\nEF", 11);
  struct Case {
    const char* steps;
    std::string file;
    int format;
    std::string sent;
  };
  const Case cases[] = {
      {"", binary, 1, binary},
      {"click CCreateElementDlg used_yes\nclick CCreateElementDlg text_file\n", "one\ntwo", 0, "one\r\ntwo\r\n"},
      {"click CCreateElementDlg used_yes\nclick CCreateElementDlg binary_file\n", binary, 1, binary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    std::ofstream(settings.path() / "DATA.BIN", std::ios::binary | std::ios::trunc) << c.file;
    FakeKrlServer::SentFile sent;
    FakeKrlServer server;
    server.Run([&](FakeKrlServer& s) {
      ASSERT_TRUE(StartWithLibrary(s));
      EXPECT_TRUE(s.ServeCreatedElement(&sent));
    });
    FirstRun();
    const ProcessResult r = Run(std::string(kSetLibrarySmith) +
                                    "menu create_element\n"
                                    "fill CCreateElementDlg first data.bin\n" +
                                    c.steps +
                                    "click CCreateElementDlg IDOK\n"
                                    "menu file_exit\n"
                                    "answer yes Do you really want to exit?\n",
                                server.rexec_port());
    server.Join();
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_EQ(sent.element, "DATA.BIN");
    EXPECT_EQ(sent.format, c.format);
    EXPECT_EQ(nettest::Hex(sent.data), nettest::Hex(c.sent));
    EXPECT_NE(r.out.find("%KRL-S-CREATED, DATA.BIN created"), std::string::npos) << r.out;
  }
}

// Unreserve with a reservation number: a text that does not start with a
// number is refused in the dialog and nothing is sent; 70000 goes as its
// low 16 bits, 4464. A comment longer than the field's 255 bytes is cut
// before the character that would not fit whole.
TEST_F(DreskoProcess, UnreserveSendsTheLowSixteenBitsOfItsReservationNumberAndRefusesText) {
  FakeKrlServer server;
  KrlPacket sent;
  server.Run([&](FakeKrlServer& s) {
    ASSERT_TRUE(StartWithLibrary(s));
    ASSERT_TRUE(s.ReadRequest(&sent));
    s.SendPacket(101, 1, MessageData("%KRL-S-UNRESERVED, A.C unreserved"));
    s.SendPacket(0, 1, kEnd);
  });
  FirstRun();
  const ProcessResult r = Run(std::string(kSetLibrarySmith) +
                                  "menu commands_unreserve\n"
                                  "fill CUnreserveDlg element A.C\n"
                                  "fill CUnreserveDlg comment " + std::string(254, 'x') + "\xc3\xa9\n" +
                                  "click CUnreserveDlg use_reservation\n"
                                  "fill CUnreserveDlg reservation abc\n"
                                  "click CUnreserveDlg IDOK\n"
                                  "answer ok The reservation ID number is not a valid number.\n"
                                  "fill CUnreserveDlg reservation 70000\n"
                                  "click CUnreserveDlg IDOK\n"
                                  "answer yes Are you sure you want to unreserve?\n"
                                  "menu file_exit\n"
                                  "answer yes Do you really want to exit?\n",
                              server.rexec_port());
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(sent.type, 18);
  EXPECT_NE(sent.data.find(ItemBytes(0x403B, std::string("\x70\x11", 2))), std::string::npos)
      << nettest::Hex(sent.data);
  EXPECT_NE(r.out.find("krl message: %KRL-S-UNRESERVED, A.C unreserved\n"), std::string::npos) << r.out;
  EXPECT_NE(sent.data.find(TextItemBytes(0x1007, std::string(254, 'x'))), std::string::npos) << nettest::Hex(sent.data);
}

// Elements whose names cannot be local file names, fetched by "*" with the
// prompt for a local name closed by Escape each time: each such element is
// reported and left on the server, and the others are fetched. A name that
// holds a path, or a control character that would reach every listing of
// the folder; an element named as the fetch's working file is one like any
// other. Each report is one line on the terminal and in the journal, every
// control character of the name escaped (a line feed cannot forge lines).
TEST_F(DreskoProcess, AFetchReportsEachElementWithoutAUsableNameAndFetchesTheOthers) {
  struct Case {
    const char* what;
    std::vector<std::string> unusable;  // prompted for, closed with Escape
    std::vector<std::string> usable;
    std::vector<std::string> shown;  // the unusable names as the reports show them
  };
  const Case cases[] = {
      {"a path", {"sub/x.c"}, {"ok.c", "B2.C"}, {"sub/x.c"}},
      {"control characters",
       {"tab\tx.c", "esc\x1b[2Jx.c", "del\x7fx.c", "lf\nx.c", "cr\rx.c", "c1\xc2\x9bx.c",
        "x\nkrl message: %KRL-E-FORGED\ndresko: ended\n"},
       {"ok.c"},
       {"tab\\x09x.c", "esc\\x1b[2Jx.c", "del\\x7fx.c", "lf\\x0ax.c", "cr\\x0dx.c", "c1\\u009bx.c",
        "x\\x0akrl message: %KRL-E-FORGED\\x0adresko: ended\\x0a"}},
      {"the working file's name", {}, {"tmp.tmp", "after.c"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(settings.path()))
      if (entry.is_regular_file() && entry.path().extension() != ".cfg") fs::remove(entry.path());
    std::vector<std::string> names = c.unusable, requested;
    names.insert(names.end(), c.usable.begin(), c.usable.end());
    FakeKrlServer server;
    server.Run([&](FakeKrlServer& s) { ServeListedElements(s, names, &requested); });
    FirstRun();
    std::string script = std::string(kSetLibrarySmith) + "menu commands_fetch\ntype *\nclick CFetchDlg IDOK\n";
    for (std::size_t k = 0; k < c.unusable.size(); ++k) script += "key ESC\n";
    if (!c.unusable.empty())
      script += "answer ok An error occured. Please check the KRL Messages window.\nclick CFetchDlg IDCANCEL\n";
    const fs::path journal_file = work / "journal.txt";
    const ProcessResult r = Run(script + "menu file_exit\nanswer yes Do you really want to exit?\n",
                                server.rexec_port(), {"--journal", journal_file.string()});
    server.Join();
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_EQ(requested, c.usable);
    const std::string journal = platform::ReadFileBytes(journal_file).value_or("<missing>");
    for (const std::string* text : {&r.out, &journal}) {
      for (const std::string& name : c.shown)
        EXPECT_NE(text->find("krl message: %KRL-E-NOFETCH, Element " + name + " has no valid local file name\n"),
                  std::string::npos)
            << *text;
      EXPECT_EQ(text->find("\nkrl message: %KRL-E-FORGED"), std::string::npos) << *text;
      EXPECT_EQ(text->find("\ndresko: ended\n has no"), std::string::npos) << *text;
    }
    for (const std::string& name : c.usable) EXPECT_EQ(File(name), "data of " + name + "\r\n") << name;
    std::size_t reported = 0;
    for (std::size_t at = r.out.find("has no valid local file name"); at != std::string::npos;
         at = r.out.find("has no valid local file name", at + 1))
      ++reported;
    EXPECT_EQ(reported, c.unusable.size()) << r.out;
    for (const auto& entry : fs::directory_iterator(settings.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find_first_of("\t\x1b\x7f\n\r\x9b"), std::string::npos) << name;
      EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }
    EXPECT_FALSE(fs::exists(settings.path() / "sub"));
  }
}

// A server that takes a request and then says nothing: the wait for its
// reply ends at the limit (shortened here), the link is given up, and the
// exit does not wait on that server again.
TEST_F(DreskoProcess, AServerThatFallsSilentIsGivenUpAfterOneTimeOut) {
  FakeKrlServer server;
  server.Run([](FakeKrlServer& s) {
    ASSERT_TRUE(s.StartStandard());
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));  // 11: set library
    s.SendPacket(101, 1, MessageData("%KRL-S-LIBSET, KRL library LIB1 set"));
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));  // 12: view element, never answered
    std::string more;
    s.data.ReadExact(1, &more);  // until the client closes the link (or 5 s)
  });
  FirstRun();
  const platform::testing::ScopedEnv limit("PRAVIK_KRL_WAIT_LIMIT_MS", "1000");
  const ProcessResult r = Run(std::string(kSetLibrarySmith) + kViewElementFailsThenExit, server.rexec_port());
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  std::size_t timeouts = 0;
  for (std::size_t at = r.out.find("-E-TIMEOUT"); at != std::string::npos; at = r.out.find("-E-TIMEOUT", at + 1))
    ++timeouts;
  EXPECT_EQ(timeouts, 1u) << r.out;
  EXPECT_NE(r.out.find("krl message: %RECV-E-LINKCLOSED, Link to KRL Server closed\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dresko: ended\n"), std::string::npos) << r.out;
}

// A reply record whose item list runs past its packet fails the command,
// and the messages window that the box points to says why.
TEST_F(DreskoProcess, AnUnreadableReplyIsExplainedInTheMessagesWindow) {
  FakeKrlServer server;
  server.Run([](FakeKrlServer& s) {
    ASSERT_TRUE(s.StartStandard());
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));  // 11: set library
    s.SendPacket(101, 1, MessageData("%KRL-S-LIBSET, KRL library LIB1 set"));
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));  // 12: view element
    s.SendPacket(104, 1, Le16(0x1005) + Le16(200) + "A.C");
    s.SendPacket(0, 1, kEnd);
    s.ReadRequest(&p);  // 4: disconnect
  });
  FirstRun();
  const ProcessResult r = Run(std::string(kSetLibrarySmith) + kViewElementFailsThenExit, server.rexec_port());
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("krl message: %KRL-E-BADREPLY, A reply record (type 104) of the KRL Server holds an item "
                       "list that runs past its packet\n"),
            std::string::npos)
      << r.out;
}

// A reply that is no packet (a header without the seal, a line longer than
// a packet) fails the command: the messages window that the box points to
// already says why when the box shows, the link whose framing is lost is
// closed, and no later line blames the user name or password.
TEST_F(DreskoProcess, AReplyThatIsNoPacketIsExplainedBeforeTheBoxPointsToTheWindow) {
  std::string bad_seal = nettest::KrlPacketBytes(104, 1, TextItemBytes(0x1005, "A.C") + kEnd);
  bad_seal[0] = 'Z';
  struct Case {
    const char* what;
    std::string reply;  // sent after "DATA COMING" and the client's answer
  };
  const Case cases[] = {
      {"a header without the seal", bad_seal},
      {"a line longer than a packet", std::string(20000, 'x') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeKrlServer server;
    server.Run([&](FakeKrlServer& s) {
      ASSERT_TRUE(StartWithLibrary(s));
      KrlPacket p;
      ASSERT_TRUE(s.ReadRequest(&p));  // 12: view element
      ASSERT_TRUE(s.data.Write("DATA COMING\r\n"));
      std::string ready;
      ASSERT_TRUE(s.data.ReadExact(10, &ready));
      s.data.Write(c.reply);
      std::string more;
      s.data.ReadExact(1, &more);  // until the client closes the link (or 5 s)
    });
    FirstRun();
    const ProcessResult r = Run(std::string(kSetLibrarySmith) + kViewElementFailsThenExit, server.rexec_port());
    server.Join();
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
    const std::size_t box = r.out.find("box: KRL Error | An error occured.");
    ASSERT_NE(box, std::string::npos) << r.out;
    const std::size_t reason = r.out.find("krl message: %RECV-E-BADPACKET, ");
    EXPECT_LT(reason, box) << r.out;
    EXPECT_LT(r.out.find("krl message: %RECV-E-LINKCLOSED, Link to KRL Server closed\n"), box) << r.out;
    EXPECT_EQ(r.out.find("USERPASS"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("LOSTCONN"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("dresko: ended\n"), std::string::npos) << r.out;
  }
}

// A fetched element that cannot be written (the disk is full) fails the
// fetch: the box says which file and why, the messages window that the
// next box points to says so too, and no later line blames the user name
// or password. The earlier local file is kept.
TEST_F(DreskoProcess, AFetchThatCannotBeWrittenSaysWhichFileAndWhy) {
  const std::string block(8192, 'b');
  FakeKrlServer server;
  server.Run([&](FakeKrlServer& s) {
    ASSERT_TRUE(StartWithLibrary(s));
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 31);
    s.SendPacket(102, 1, ElementRecord("BIG.C", 1));
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 13);
    s.SendPacket(2, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    for (int k = 0; k < 64; ++k) ASSERT_TRUE(s.SendPacket(103, 2, block));  // 512 KiB
    s.SendPacket(101, 1, MessageData("%KRL-S-FETCHED, BIG.C fetched"));
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));  // 5: the transfer abandoned
    EXPECT_EQ(p.type, 5);
    s.SendPacket(0, 1, kEnd);
    s.ReadRequest(&p);  // 4: disconnect
  });
  FirstRun();
  std::ofstream(settings / "BIG.C") << "earlier";
  file_size_limit_kib = 256;
  const ProcessResult r = Run(std::string(kSetLibrarySmith) +
                                  "menu commands_fetch\n"
                                  "fill CFetchDlg element BIG.C\n"
                                  "click CFetchDlg IDOK\n"
                                  "answer ok Problems writing file...\n"
                                  "answer ok An error occured. Please check the KRL Messages window.\n"
                                  "click CFetchDlg IDCANCEL\n"
                                  "menu file_exit\n"
                                  "answer yes Do you really want to exit?\n",
                              server.rexec_port());
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  const std::string reason = "BIG.C: " + std::string(std::strerror(EFBIG));
  const std::size_t box = r.out.find("box: KRL Error | An error occured.");
  ASSERT_NE(box, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("box: KRL Client Communications | Problems writing file...\n" + reason + " |"),
            std::string::npos)
      << r.out;
  EXPECT_LT(r.out.find("krl message: %KRL-E-WRITEERR, Problems writing file " + reason + "\n"), box) << r.out;
  EXPECT_EQ(r.out.find("USERPASS"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dresko: ended\n"), std::string::npos) << r.out;
  EXPECT_EQ(File("BIG.C"), "earlier");
  for (const auto& entry : fs::directory_iterator(settings.path()))
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}

// With -sde, a trace file that cannot be written (a link or a FIFO at its
// name, never followed or opened) is told, and the run goes on untraced.
TEST_F(DreskoProcess, ATraceFileThatCannotBeWrittenIsTold) {
  const ClosedPort closed;
  const fs::path trace = settings / "KRL$CLNT.TRA", theirs = work / "theirs.txt";
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a link", [&] { fs::create_symlink(theirs, trace); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(trace.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(trace);
    std::ofstream(theirs) << "keep";
    c.make();
    FirstRun();
    const ProcessResult r = Run(
        "answer ok The trace file KRL$CLNT.TRA cannot be written\n"
        "wait 2000\n"
        "menu file_exit\n"
        "answer yes Do you really want to exit?\n",
        closed, {"-sde"});
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("dresko: ended\n"), std::string::npos) << r.out;
    EXPECT_EQ(platform::ReadFileBytes(theirs).value_or(""), "keep");
  }
}

TEST_F(DreskoProcess, ConnectsListsFetchesAndReplacesThenOutlivesALostLink) {
  FakeKrlServer server;
  server.Run([](FakeKrlServer& s) {
    ASSERT_TRUE(s.StartStandard());
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));  // 11: set library
    s.SendPacket(101, 1, MessageData("%KRL-S-LIBSET, KRL library LIB1 set"));
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));  // 12: view element
    EXPECT_EQ(p.type, 12);
    EXPECT_EQ(p.data, TextItemBytes(0x1005, "*.*") + kEnd);
    s.SendPacket(104, 1, TextItemBytes(0x1005, "A.C") + TextItemBytes(0x1007, "main program") + kEnd);
    s.SendPacket(104, 1, TextItemBytes(0x1005, "B.H") + TextItemBytes(0x1007, "header") + kEnd);
    s.SendPacket(0, 1, kEnd);
    ServeFetch(s, "A.C", "int main;\r\n");
    ServeFetch(s, "SUB/../X.C", "x\r\n");
    // Replace A.C from the local copy.
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 31);
    s.SendPacket(102, 1, ElementRecord("A.C", 0, 1));
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 33);
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 34);
    EXPECT_EQ(p.data, "int main;\r\n");
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 15);
    s.SendPacket(101, 1, MessageData("%KRL-S-REPLACED, A.C replaced"));
    s.SendPacket(0, 1, kEnd);
    // B.H dragged onto the Fetch button.
    ServeFetch(s, "B.H", "header\r\n");
    // Then the server goes away.
  });
  FirstRun();
  const ProcessResult r = Run(
      std::string(kSetLibrarySmith) +
      "menu view_element\n"
      "click CViewElementDlg IDOK\n"
      "choose CViewWnd lines A.C     \"main program\"\n"
      "menu commands_fetch\n"
      "click CFetchDlg IDOK\n"
      "menu commands_fetch\n"
      "type SUB/../X.C\n"
      "click CFetchDlg IDOK\n"
      "click CFileNameTooLongDlg IDOK\n"
      "answer ok File name is too long for PC file system.\n"
      "fill CFileNameTooLongDlg suggested_name GOOD.C\n"
      "click CFileNameTooLongDlg IDOK\n"
      "menu commands_replace\n"
      "click CReplaceDlg IDOK\n"
      "answer yes Are you sure you want to replace\n"
      // Lines pressed on their texts and dragged onto toolbar buttons, let
      // go inside them: B.H (the second line) onto Fetch; A.C onto Insert
      // (no group: its dialog, filled); onto Reserve (a comment first,
      // cancelled here); onto the frame itself (nothing).
      "drag CViewWnd lines 600 210 to PCKRLMDIFrame toolbar_button(4) 180 180\n"
      "drag CViewWnd lines 600 0 to PCKRLMDIFrame toolbar_button(12) 180 180\n"
      "click CInsertElementDlg IDCANCEL\n"
      "drag CViewWnd lines 600 0 to PCKRLMDIFrame toolbar_button(5) 180 180\n"
      "type why\n"
      "click CEnterCommentDlg IDCANCEL\n"
      "drag CViewWnd lines 600 0 to PCKRLMDIFrame - 0 0\n"
      "menu view_element\n"
      "click CViewElementDlg IDOK\n"
      "answer ok An error occured. Please check the KRL Messages window.\n"
      "click CViewElementDlg IDCANCEL\n"
      "menu options_erase_messages\n"
      "menu help_about\n"
      "click CAboutDlg IDOK\n"
      "menu file_exit\n"
      "answer yes Do you really want to exit?\n",
      server.rexec_port(), {"-sde"});
  server.Join();
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("window: PCKRLMDIFrame.Load\nwindow: CSplashWnd.Load\nwindow: CSplashWnd.Unload\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("krl message: %KRL-S-LIBSET, KRL library LIB1 set\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("krl view line: A.C     \"main program\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("krl view line: B.H     \"header\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("krl message: %KRL-S-REPLACED, A.C replaced\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("krl message: %RECV-E-LOSTCONN, Lost connection to KRL Server\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("window: CAboutDlg.Unload\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dresko: ended\n"), std::string::npos) << r.out;
  EXPECT_EQ(File("A.C"), "int main;\r\n");
  EXPECT_EQ(File("GOOD.C"), "x\r\n");
  EXPECT_EQ(File("B.H"), "header\r\n");
  // The drop on the frame itself ends the drag without a beep.
  const std::string drops =
      "window: CInsertElementDlg.Load\nwindow: CInsertElementDlg.Unload\n"
      "window: CEnterCommentDlg.Load\nwindow: CEnterCommentDlg.Unload\n";
  const std::size_t drop_at = r.out.find(drops);
  ASSERT_NE(drop_at, std::string::npos) << r.out;
  EXPECT_NE(r.out.compare(drop_at + drops.size(), 5, "beep\n"), 0) << r.out;
  EXPECT_FALSE(fs::exists(settings.path().parent_path() / "X.C"));
  // A first run: no missing-file boxes, the marker gone, both files made.
  EXPECT_EQ(r.out.find("Can't find file"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(settings / "1st.run"));
  EXPECT_NE(File("krlclint.cfg").find("[EOF KRL Client.CFG]\n"), std::string::npos);
  EXPECT_EQ(File("aliases.cfg"), "0\n[EOF ALIASES.CFG]\n");
  ASSERT_GE(server.requests.size(), 2u);
  EXPECT_EQ(server.rexec_fields[0], "SMITH");
  // "-sde" traced the session into a private file, without the password.
  const std::string trace = File("KRL$CLNT.TRA");
  EXPECT_EQ(trace.rfind("Trace ID: ", 0), 0u) << trace;
  EXPECT_NE(trace.find("StartConn"), std::string::npos);
  EXPECT_EQ(trace.find("secret"), std::string::npos);
  EXPECT_EQ(fs::status(settings / "KRL$CLNT.TRA").permissions() & fs::perms::others_read, fs::perms::none);
}


TEST_F(DreskoProcess, RefusedAndVnxnetConnectionsThenOptionsAndAliasesPersist) {
  const ClosedPort closed;
  // No settings files and no first-run marker: both are missing, settings
  // file first.
  fs::create_directory(settings / "sub");
  const ProcessResult r = Run(
      "answer ok Can't find file KRLCLINT.CFG, will create new one.\n"
      "answer ok Can't find file ALIASES.CFG, will create a new one.\n"
      "menu file_set_library\n"
      "click CSetLibraryDlg tcpip\n"
      "fill CSetLibraryDlg node 127.0.0.1\n"
      "fill CSetLibraryDlg user smith\n"
      "fill CSetLibraryDlg password secret\n"
      "fill CSetLibraryDlg library LIB1\n"
      "click CSetLibraryDlg IDOK\n"
      "answer ok WINSOCK Error: Connection refused\n"
      "click CSetLibraryDlg vnxnet\n"
      "fill CSetLibraryDlg node NODE1\n"
      "fill CSetLibraryDlg password secret\n"
      "click CSetLibraryDlg IDOK\n"
      "answer ok VNXnet is either not running or not installed.\n"
      "click CSetLibraryDlg IDCANCEL\n"
      // Two aliases, one renamed, one changed; the start-up library.
      "menu options_known_libraries\n"
      "click CLibraryAliasesDlg new_alias\n"
      "click CNewLibraryAliasDlg tcpip\n"
      "fill CNewLibraryAliasDlg node hosta\n"
      "fill CNewLibraryAliasDlg library DISK:[LIBA]\n"
      "click CNewLibraryAliasDlg IDOK\n"
      "answer ok Alias to KRL library must be defined!\n"
      "fill CNewLibraryAliasDlg alias_name LIBA\n"
      "click CNewLibraryAliasDlg IDOK\n"
      "click CLibraryAliasesDlg new_alias\n"
      "fill CNewLibraryAliasDlg node NODEB\n"
      "fill CNewLibraryAliasDlg user jones\n"
      "fill CNewLibraryAliasDlg library DISK:[LIBB]\n"
      "fill CNewLibraryAliasDlg alias_name LIBB\n"
      "click CNewLibraryAliasDlg IDOK\n"
      "choose CLibraryAliasesDlg list LIBB\n"
      "click CLibraryAliasesDlg rename_alias\n"
      "fill CNewAliasNameDlg new_name BETA\n"
      "click CNewAliasNameDlg IDOK\n"
      "click CLibraryAliasesDlg IDOK\n"
      // Set Library now opens in alias mode; the password is asked each time.
      "menu file_set_library\n"
      "choose CSetLibraryDlg aliases BETA\n"
      "click CSetLibraryDlg IDOK\n"
      "click CRemotePasswordDlg IDCANCEL\n"
      "answer ok The password was never entered. Unable to Set Library.\n"
      "click CSetLibraryDlg IDOK\n"
      "type pw\n"
      "click CRemotePasswordDlg IDOK\n"
      "answer ok VNXnet is either not running or not installed.\n"
      "click CSetLibraryDlg IDCANCEL\n"
      "menu options_startup_library\n"
      "choose CSelectStartupLibraryDlg list LIBA\n"
      "click CSelectStartupLibraryDlg IDOK\n"
      // Confirmations: Fetch on, Exit off.
      "menu options_confirmations\n"
      "click CConfirmationsDlg confirm(0)\n"
      "click CConfirmationsDlg confirm(9)\n"
      "click CConfirmationsDlg IDOK\n"
      // The password lock.
      "menu options_enable_password\n"
      "answer ok Please set a password before using it.\n"
      "menu options_set_password\n"
      "answer ok There is currently no password set.\n"
      "fill CSetPasswordDlg new_password Lock1\n"
      "fill CSetPasswordDlg confirmation Lock2\n"
      "click CSetPasswordDlg IDOK\n"
      "answer ok The confirmation password does not match the new password.\n"
      "fill CSetPasswordDlg confirmation Lock1\n"
      "click CSetPasswordDlg IDOK\n"
      // The local directory: a look into sub, Cancel, then sub for good.
      "menu file_change_directory\n"
      "choose CChangeDirectoryDlg directories [sub]\n"
      "dblclick CChangeDirectoryDlg directories\n"
      "click CChangeDirectoryDlg IDCANCEL\n"
      "menu file_change_directory\n"
      "choose CChangeDirectoryDlg directories [sub]\n"
      "dblclick CChangeDirectoryDlg directories\n"
      "click CChangeDirectoryDlg IDOK\n"
      "menu file_exit\n",
      closed);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("box: TCP/IP Error | WINSOCK Error: Connection refused"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("box: VNXnet Error | VNXnet is either not running or not installed."), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("dresko: ended\n"), std::string::npos) << r.out;
  EXPECT_EQ(File("aliases.cfg"),
            "2\nLIBA\nhosta\n\nDISK:[LIBA]\n2\nBETA\nNODEB\njones\nDISK:[LIBB]\n1\n[EOF ALIASES.CFG]\n");
  const std::string cfg = File("krlclint.cfg");
  ClientSettings s;
  ASSERT_EQ(ParseSettings(cfg, &s), FileRead::kOk) << cfg;
  EXPECT_EQ(s.startupAlias, "LIBA");
  EXPECT_EQ(s.confirmations, (kDefaultConfirmations | 0x001u) & ~0x200u);
  EXPECT_TRUE(s.passwordEnabled);
  ASSERT_TRUE(s.password.has_value());
  EXPECT_EQ(cfg.find("Lock1"), std::string::npos);  // only the check value is stored
  EXPECT_EQ(MatchesPassword("Lock1", *s.password), 1);
  EXPECT_EQ(s.directory, (settings / "sub").string());

  // The next start asks for the password: two wrong answers and the right
  // one open the client, which connects to the start-up library (its host
  // is unknown here) and starts unconnected.
  const ProcessResult second = Run(
      "type wrong\n"
      "key ENTER\n"
      "answer ok Password did not match. Try again.\n"
      "type lock1\n"
      "key ENTER\n"
      "answer ok Password did not match. Try again.\n"
      "click CEnterPasswordDlg IDHELP\n"
      "fill CEnterPasswordDlg password Lock1\n"
      "click CEnterPasswordDlg IDOK\n"
      "type remote\n"
      "click CRemotePasswordDlg IDOK\n"
      "answer ok Host unknown.\n"
      "menu commands_fetch\n",
      closed);
  EXPECT_EQ(second.rc, 1) << second.out << second.err;
  EXPECT_NE(second.err.find("menu commands_fetch is hidden or disabled"), std::string::npos) << second.err;
  EXPECT_NE(second.out.find("window: PCKRLMDIFrame.Load"), std::string::npos) << second.out;
  // The prompt's Help opens its topic.
  EXPECT_NE(second.out.find("DRESKO.HLP 83\n"), std::string::npos) << second.out;

  // Three wrong answers end the client at once, saving nothing.
  const std::string before = File("krlclint.cfg");
  const ProcessResult third = Run(
      "type a\nkey ENTER\nanswer ok Password did not match. Try again.\n"
      "type b\nkey ENTER\nanswer ok Password did not match. Try again.\n"
      "type c\nkey ENTER\n"
      "answer ok Sorry - too many failed attempts. Now exiting KRL Client.\n",
      closed);
  EXPECT_EQ(third.rc, 0) << third.out << third.err;
  EXPECT_NE(third.out.find("dresko: ended at the password prompt\n"), std::string::npos) << third.out;
  EXPECT_EQ(third.out.find("PCKRLMDIFrame.Load"), std::string::npos) << third.out;
  EXPECT_EQ(File("krlclint.cfg"), before);
}

// The Window menu's BVT Client starts the build client of the built tree
// in its windows, with nothing set by hand.
TEST_F(DreskoProcess, TheWindowMenusBvtClientStartsTheBuiltBuildClient) {
  const ClosedPort closed;
  FirstRun();
  voltane_program = std::nullopt;
  const fs::path log = work.path() / "launch.log";
  platform::testing::ScopedEnv log_env("PRAVIK_LAUNCH_LOG", log.string());
  const ProcessResult r = Run(
      "menu window_bvt_client\n"
      "menu file_exit\n"
      "answer yes Do you really want to exit?\n",
      closed);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Unable to start BVT Client."), std::string::npos) << r.out;
  const std::string started = platform::ReadFileBytes(log).value_or("");
  EXPECT_NE(started.find("\tstarted\t"), std::string::npos) << started;
  EXPECT_NE(started.find("\tVOLTANE.exe\t" + fs::path(DRESKO_PATH).parent_path().parent_path().string() +
                         "/build/voltane\t"),
            std::string::npos)
      << started;
  EXPECT_NE(started.find("\t--gui\n"), std::string::npos) << started;
}

TEST_F(DreskoProcess, CorruptSettingsFilesAreReplaced) {
  const ClosedPort closed;
  std::ofstream(settings / "krlclint.cfg", std::ios::binary) << "\x23\xEC\n51 38 870 576\nNORMAL\n";
  std::ofstream(settings / "aliases.cfg", std::ios::binary) << "2\nA\nN\n\nL\n1\n[EOF ALIASES.CFG]\n";
  const ProcessResult r = Run(
      "answer ok KRLCLINT.CFG file is corrupt. A new one will be created.\n"
      "answer ok ALIASES.CFG file is corrupt. A new one will be created.\n"
      "menu window_bvt_client\n"
      "answer ok Unable to start BVT Client.\n"
      "menu file_exit\n"
      "answer no Do you really want to exit?\n"
      "menu options_save_on_exit\n"
      "close PCKRLMDIFrame\n"  // the close box runs the same exit
      "answer yes Do you really want to exit?\n",
      closed);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(File("aliases.cfg"), "0\n[EOF ALIASES.CFG]\n");
  ClientSettings s;
  ASSERT_EQ(ParseSettings(File("krlclint.cfg"), &s), FileRead::kOk);
  EXPECT_EQ(s.confirmations, kDefaultConfirmations);
  EXPECT_TRUE(s.saveOnExit);  // the switch was not saved: nothing is saved on this exit
  EXPECT_NE(r.out.find("window: PCKRLMDIFrame.Unload\ndresko: ended\n"), std::string::npos) << r.out;
}

// A settings file that is a link is replaced by a file of its own, never
// written through: the file the link led to stays as it was.
TEST_F(DreskoProcess, SettingsFilesAreNeverWrittenThroughALink) {
  const ClosedPort closed;
  const fs::path theirs = work / "theirs.cfg";
  std::ofstream(theirs, std::ios::binary) << "2\nA\nN\n\nL\n1\n[EOF ALIASES.CFG]\n";
  fs::create_symlink(theirs, settings / "aliases.cfg");
  std::ofstream(settings / "krlclint.cfg", std::ios::binary) << "\x23\xEC\n51 38 870 576\nNORMAL\n";
  const ProcessResult r = Run(
      "answer ok KRLCLINT.CFG file is corrupt. A new one will be created.\n"
      "answer ok ALIASES.CFG file is corrupt. A new one will be created.\n"
      "menu file_exit\n"
      "answer yes Do you really want to exit?\n",
      closed);
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(platform::ReadFileBytes(theirs).value_or(""), "2\nA\nN\n\nL\n1\n[EOF ALIASES.CFG]\n");
  EXPECT_FALSE(fs::is_symlink(settings / "aliases.cfg"));
  EXPECT_EQ(File("aliases.cfg"), "0\n[EOF ALIASES.CFG]\n");
}

}  // namespace
}  // namespace codelib
