// The qbx program in a test node: MONITOR with its checks, the counters'
// cross reference and PRINT, and the developer commands in the router
// engine, _RAISE ending it with a dump in its dump directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/command/tests/qbx_node_fixture.h"

namespace {

using namespace router_testing;

using MonitorNodeTest = QbxNodeTest;

TEST_F(MonitorNodeTest, ChecksCrossReferenceAndPrint) {
  fs::create_directories(home_ / "tmp");
  fs::create_directories(home_ / "qbx_build" / "bin");
  std::ofstream(home_ / "pic.mon") << "DISPLAY NUMERIC knlipc_connects /LABEL=\"connects \" /WIDTH=3\n"
                                       "DISPLAY TEXT \"$MONITOR_NAME:7|\" /Y=2\n";
  std::string out = Run(
      "PRINT\\n"
      "MONITOR pic /FACILITY=1ABC\\n"
      "MONITOR pic /IDENTIFICATION=1A4X\\n"
      "MONITOR pic /IDENTIFICATION=1A4 /NODE=(NODEA,NODEB)\\n"
      "MONITOR /XREF\\n"
      // The monitor's values come from the engine.
      "START QBX\\n"
      "MONITOR pic /COUNT=1 /IDENTIFICATION=\" 1A4 \"\\n"
      "MONITOR /NOXREF\\n"
      "MONITOR /GEN_XREF\\n"
      "PRINT /QUEUE_NAME=SYS$PRINT\\n"
      // A MONITOR that shows no picture leaves none to print.
      "MONITOR nosuch\\n"
      "PRINT\\n");
  const std::string bin = (home_ / "qbx_build" / "bin" / "used_var.txt").string();
  const char* expected[] = {
      "%QBX-F-MONNOTACT, monitor not active, use the MONITOR command first",
      "%QBX-F-FACNAMSTA",
      "%QBX-F-PROCIDILL, illegal process ID, 1A4X",
      "%QBX-F-ONLONENOD, only one node allowed if process ID specified",
      " ... compiling monitor file pic.mon ...",
      // The output is no terminal: the picture is dumped to it.
      "connects   ",
      "pic.mon|\n\f\n",
      "%QBX-F-NOSUCHDIS",
      "%QBX-F-MONNOTACT",
  };
  ExpectInOrder(out, expected);
  EXPECT_NE(out.find("writing to : " + bin + "\n1 items written. now ready to use : mon_xref\n"), std::string::npos)
      << out;
  EXPECT_EQ(ReadFile(bin), "qbx:knlipc_connects                  used in : pic.mon \n");
  // PRINT made a print file of the screen as it stands: the monitor cleared
  // it on its way back to command mode, then came the cross reference.
  std::vector<fs::path> printed;
  for (const auto& e : fs::directory_iterator(home_ / "tmp")) printed.push_back(e.path());
  ASSERT_EQ(printed.size(), 1u) << out;
  EXPECT_EQ(printed[0].extension(), ".tmp");
  const std::string picture = ReadFile(printed[0]);
  EXPECT_EQ(picture.rfind("writing to : " + bin + "\n1 items written. now ready to use : mon_xref\n", 0), 0u)
      << picture;
  EXPECT_EQ(picture.substr(picture.size() - 2), "\f\n");
  EXPECT_EQ(picture.find("connects"), std::string::npos) << picture;
  // Nothing says "not implemented" any more.
  EXPECT_EQ(out.find("command not implemented"), std::string::npos) << out;
}

// Piped, each picture the monitor counts is printed whole, its values and
// then a form feed: as many as /COUNT says, one when resumed without it.
TEST_F(MonitorNodeTest, APipedMonitorPrintsEveryPictureItCounts) {
  std::ofstream(home_ / "pic.mon") << "DISPLAY NUMERIC knlipc_connects /LABEL=\"connects \" /WIDTH=3\n";
  const std::string out = Run(
      "START QBX\nMONITOR pic /COUNT=3 /INTERVAL=1\nSHOW QBX /VERSION\nMONITOR pic /COUNT=2\nSHOW QBX /VERSION\n"
      "MONITOR\nSHOW QBX /VERSION\n");
  std::vector<int> pictures;
  size_t from = 0;
  for (size_t end; (end = out.find("QBX version:", from)) != std::string::npos; from = end + 1) {
    const std::string part = out.substr(from, end - from);
    int n = 0;
    for (size_t at = 0; (at = part.find("connects   ", at)) != std::string::npos; ++at)
      if (part.compare(part.find('\n', at), 3, "\n\f\n") == 0) ++n;
    pictures.push_back(n);
  }
  EXPECT_EQ(pictures, (std::vector<int>{3, 2, 1})) << out;
}

// The monitor's values come from the nodes the command names, by the
// names it gives them: this node named in small letters is still shown,
// and named twice it is one node.
TEST_F(MonitorNodeTest, APictureShowsTheNodesTheCommandNames) {
  std::ofstream(home_ / "pic.mon") << "DISPLAY NUMERIC knlipc_connects /LABEL=\"<$NODE_NAME:12|\" /WIDTH=3 /NODE=SEPARATE\n";
  const std::string probe = Run("START QBX\nMONITOR pic /COUNT=1\n");
  const size_t at = probe.find('<');
  ASSERT_NE(at, std::string::npos) << probe;
  std::string own = probe.substr(at + 1, probe.find_first_of(" |", at) - at - 1);
  std::string small = own;
  for (char& c : small) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_NE(small, own) << "the node's name has no capital letter";
  const std::string out = Run("MONITOR pic /COUNT=1 /NODE=(" + small + "," + small + ")\n");
  EXPECT_NE(out.find("<" + small), std::string::npos) << out;
}

TEST_F(MonitorNodeTest, DeveloperCommandsInTheEngineAndItsDump) {
  fs::create_directories(home_ / "dumps");
  std::string out = Run(
      "START QBX\\n"
      "DEBUG KNLPRIV\\n"
      "SET MODE /UNSUPPORTED\\n"
      "DEBUG KNLPRIV\\n"
      "DEBUG RDM\\n"
      "_RAISE ERROR ACP\\n"
      "SET MODE /NOUNSUPPORTED\\n",
      {"QBX_DUMP_DIRECTORY=" + (home_ / "dumps").string()});
  const char* expected[] = {
      "%QBX-S-QBXSTART, QBX started on node NODEA",
      "\nERROR: UNSUPPORTED mode is required for this command\n\n",
      "UNSUPPORTED mode is now enabled",
      "\nPrivilege = OPERATOR \n\n",
      // The engine ended in the middle of the command.
      "%QBX-F-ACPNOTVIA, QBX ACP is no longer a viable entity, restart QBX",
  };
  ExpectInOrder(out, expected);
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(home_ / "dumps" / "qbx_0.dmp"); }, 20)) << out;
  const std::string dump = ReadFile(home_ / "dumps" / "qbx_0.dmp");
  EXPECT_NE(dump.find("Exception process:\tACP\nException code:\t\t0xC0000005\n"), std::string::npos) << dump;
}

}  // namespace

namespace {

// A message that comes while the monitor shows its picture (here the
// sampling's, the engine not being started) is shown in the command window
// and stays there when the monitor ends: PRINT's copy of the screen has it.
TEST_F(MonitorNodeTest, AMessageOfTheSamplingStaysOnTheScreenWhenTheMonitorEnds) {
  std::ofstream(home_ / "pic.mon") << "DISPLAY NUMERIC knlipc_connects /LABEL=\"connects \" /WIDTH=3\n";
  const std::string out = Run("MONITOR pic /COUNT=2\\nPRINT\\n");
  const std::string message = "%QBX-F-NOACP, no QBXACP process available\n";
  EXPECT_NE(out.find(message), std::string::npos) << out;
  EXPECT_EQ(out.find("MONNOTACT"), std::string::npos) << out;
  std::vector<fs::path> printed;
  for (const auto& e : fs::directory_iterator(home_ / "tmp")) printed.push_back(e.path());
  ASSERT_EQ(printed.size(), 1u) << out;
  EXPECT_EQ(ReadFile(printed[0]), message + "\f\n") << out;
}

// While the output goes to a file the commands read are echoed on the
// error output: a definition file the monitor reads then shows its lines.
// Once the output is back, the next command is not echoed.
TEST_F(MonitorNodeTest, ADefinitionFileReadWhileTheOutputGoesToAFileIsEchoed) {
  std::ofstream(home_ / "pic.mon") << "DISPLAY NUMERIC knlipc_connects /LABEL=\"echoed \" /WIDTH=3\n";
  const std::string out = Run("MONITOR pic /COUNT=1 /OUTPUT=pic.txt\\nSHOW QBX /VERSION /OUTPUT=version.txt\\n"
                              "SHOW QBX /VERSION\\n");
  EXPECT_NE(out.find("DISPLAY NUMERIC knlipc_connects /LABEL=\"echoed \" /WIDTH=3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("QBX version:"), std::string::npos) << out;
  EXPECT_EQ(out.find("SHOW QBX"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(home_ / "pic.txt").find("DISPLAY NUMERIC"), std::string::npos);
}

// At the operator's terminal the key that ends monitor mode is the first key
// of the next command line: the rest of a key's escape sequence is read
// there (the up arrow recalls the MONITOR line), and a control key acts as
// it does at the prompt (Ctrl-Z ends the program).
// qbx at a terminal of its own (under script), its keys written by the
// test into a fifo.
class MonitorKeysTest : public QbxNodeTest {
 protected:
  void StartTyped() {
    const std::string fifo = (home_ / "keys").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    qbx_ = nodes_.Start('a', {"sh", "-c", "cd " + home_.string() + " && script -qfec " + Qbx() + " /dev/null < keys"},
                        {"TERM=vt100", "CSV_TIMEOUT=60", "HOME=" + home_.string(), "TMPDIR=" + (home_ / "tmp").string()});
    keys_ = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(keys_, 0);
    ASSERT_TRUE(nodes_.WaitFor(qbx_, "QBX> ")) << nodes_.Output(qbx_);
  }
  void Send(const std::string& k) { ASSERT_EQ(write(keys_, k.data(), k.size()), static_cast<ssize_t>(k.size())); }
  bool ShowsAfter(size_t from, const std::string& text) {
    return WaitUntil([&] { return nodes_.Output(qbx_).find(text, from) != std::string::npos; }, 30);
  }
  size_t Shown() { return nodes_.Output(qbx_).size(); }
  std::string OutputAfter(size_t from) { return nodes_.Output(qbx_).substr(from); }
  // Ctrl-Z ends the program.
  void EndTyped() {
    Send("\x1a");
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(qbx_, &status, WNOHANG) == qbx_; }, 30);
    EXPECT_TRUE(ended) << nodes_.Output(qbx_);
    close(keys_);
    if (!ended) {
      nodes_.Kill(qbx_);
      waitpid(qbx_, &status, 0);
    }
  }

  pid_t qbx_ = -1;
  int keys_ = -1;
};

TEST_F(MonitorKeysTest, TheKeyThatEndsMonitorModeIsTheFirstKeyOfTheNextLine) {
  ASSERT_NO_FATAL_FAILURE(StartTyped());
  Send("DISPLAY TEXT \"the picture\"\rMONITOR /INTERVAL=1\r");
  ASSERT_TRUE(ShowsAfter(0, "the picture")) << OutputAfter(0);
  size_t before = Shown();
  Send("\x1b[A");
  ASSERT_TRUE(ShowsAfter(before, "QBX> MONITOR /INTERVAL=1")) << OutputAfter(before);
  before = Shown();
  Send("\r");
  ASSERT_TRUE(ShowsAfter(before, "the picture")) << OutputAfter(before);
  EndTyped();
}

// The monitor reads its keys as a line does: with GOLD armed (PF1, which
// Return leaves armed), a letter without a definition is consumed and the
// monitor goes on painting; the next key ends it and begins the line.
TEST_F(MonitorKeysTest, AGoldLetterWithoutADefinitionLeavesTheMonitorRunning) {
  ASSERT_NO_FATAL_FAILURE(StartTyped());
  Send("DISPLAY TEXT \"the picture\"\rMONITOR /INTERVAL=1\x1bOP\r");
  ASSERT_TRUE(ShowsAfter(0, "the picture")) << OutputAfter(0);
  size_t before = Shown();
  Send("q");
  ASSERT_TRUE(ShowsAfter(before, "the picture")) << OutputAfter(before);
  EXPECT_EQ(OutputAfter(before).find("QBX> "), std::string::npos) << OutputAfter(before);
  before = Shown();
  Send("x");
  ASSERT_TRUE(ShowsAfter(before, "QBX> x")) << OutputAfter(before);
  EndTyped();
}

// A monitor at the terminal with its output at a file draws on the virtual
// screen only: the terminal is not cleared, and each picture goes to the
// file as a dump of its rows, laid out, ended by a form feed.
TEST_F(MonitorKeysTest, AMonitorWithItsOutputAtAFileDumpsEachPictureThere) {
  ASSERT_NO_FATAL_FAILURE(StartTyped());
  const size_t before = Shown();
  Send("DISPLAY TEXT \"first\" /X=1 /Y=2\rDISPLAY TEXT \"second\" /X=3 /Y=3\r"
       "MONITOR /COUNT=2 /OUTPUT=pic.txt\r");
  ASSERT_TRUE(ShowsAfter(before, "MONITOR /COUNT=2 /OUTPUT=pic.txt")) << OutputAfter(before);
  const size_t monitor = nodes_.Output(qbx_).find("MONITOR /COUNT=2 /OUTPUT=pic.txt", before);
  ASSERT_TRUE(ShowsAfter(monitor, "QBX> ")) << OutputAfter(before);
  const std::string shown = OutputAfter(monitor);
  const std::string until_prompt = shown.substr(0, shown.find("QBX> "));
  EXPECT_EQ(until_prompt.find("\x1b[H\x1b[J"), std::string::npos) << until_prompt;
  EXPECT_EQ(until_prompt.find("first"), std::string::npos) << until_prompt;
  const std::string picture = "\nfirst\n  second\n\f\n";
  // The file may begin with the messages of contacting the servers.
  const std::string listing = ReadFile(home_ / "pic.txt");
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\f'), 2) << listing;
  ASSERT_GE(listing.size(), 2 * picture.size()) << listing;
  EXPECT_EQ(listing.substr(listing.size() - 2 * picture.size()), picture + picture) << listing;
  EndTyped();
}

// A MONITOR that a command file runs reads no keys: the file is its input,
// not the terminal. A key typed meanwhile is left to the next line, and the
// monitor draws every picture it counts.
TEST_F(MonitorKeysTest, AMonitorOfACommandFileLeavesTheTypedKeyToTheNextLine) {
  std::ofstream(home_ / "mon.com") << "DISPLAY TEXT \"pic<$TIME>\"\nMONITOR /COUNT=3 /INTERVAL=1\n";
  ASSERT_NO_FATAL_FAILURE(StartTyped());
  const size_t before = Shown();
  Send("@mon\r");
  ASSERT_TRUE(ShowsAfter(before, "pic<")) << OutputAfter(before);
  const size_t first = nodes_.Output(qbx_).find("pic<", before);
  Send("x");
  ASSERT_TRUE(ShowsAfter(first, "QBX> x")) << OutputAfter(before);
  const std::string shown = OutputAfter(first);
  const std::string until_prompt = shown.substr(0, shown.find("QBX> "));
  int pictures = 0;
  for (size_t at = 0; (at = until_prompt.find("pic<", at)) != std::string::npos; ++at) ++pictures;
  EXPECT_EQ(pictures, 3) << OutputAfter(before);
  EndTyped();
}

}  // namespace
