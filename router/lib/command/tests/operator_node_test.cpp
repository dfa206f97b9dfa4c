// The operator's path through the qbx program of a test node: SHOW QBX's
// shared memory dump, MONITOR's values beside SHOW's, DO_COMMAND's node
// list, and what an operator meets on the way.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/command/tests/qbx_node_fixture.h"

namespace {

using namespace router_testing;

using OperatorNodeTest = QbxNodeTest;

TEST_F(OperatorNodeTest, SharedMemoryDumpInUnsupportedMode) {
  std::string out = Run(
      "START QBX\\n"
      "SET MODE /UNSUPPORTED\\n"
      "SHOW QBX /PARAMETERS\\n"
      "SHOW QBX /CLIENT /PARAMETERS\\n"
      "SET MODE /NOUNSUPPORTED\\n"
      "SHOW QBX /PARAMETERS\\n");
  // Every parameter of the node, as the command server and then the command
  // program see them; the engine's handle is among them.
  const std::string heading = std::string(39, '=') + "\n\n";
  // Names as the area holds them, with their group prefix.
  const std::string acp_pid = "\"g..acp_pid\"" + std::string(48 - 12, ' ') + "\"";
  const std::string expected[] = {
      "QBX Shared Memory Dump as seen by : csv\n" + heading,
      acp_pid,
      "total Byte-usage  names : ",
      "\n" + std::string(48, '=') + "\n\n",
      "%QBX-I-OPTSUPSED",
      "QBX Shared Memory Dump as seen by : cli\n" + heading,
      acp_pid,
      "total Byte-usage  names : ",
      "\n" + std::string(48, '=') + "\n\n",
      "%QBX-I-OPTSUPSED",
      "UNSUPPORTED mode is no longer enabled",
      "%QBX-I-OPTSUPSED",
  };
  size_t at = 0;
  for (const std::string& e : expected) {
    const size_t found = out.find(e, at);
    ASSERT_NE(found, std::string::npos) << "missing, in order: " << e << "\n--- output:\n" << out;
    at = found + 1;
  }
  // Outside unsupported mode there is no dump, only the notice that the
  // option is obsolete; each dump is followed by that notice too.
  EXPECT_EQ(out.find("Shared Memory Dump", out.find("no longer enabled")), std::string::npos) << out;
  // Each entry line: the slot, the quoted name in 48 columns and the
  // quoted value in 64.
  size_t entries = 0;
  for (size_t at = out.find("\n["); at != std::string::npos; at = out.find("\n[", at + 1)) {
    const size_t end = out.find('\n', at + 1);
    const std::string entry = out.substr(at + 1, end - at - 1);
    ++entries;
    ASSERT_GE(entry.size(), 7u + 48u + 64u) << entry;
    EXPECT_EQ(entry[7], '"') << entry;
    EXPECT_EQ(entry[7 + 48], '"') << entry;
  }
  EXPECT_GT(entries, 0u);
  // Each parameter's line: its slot, then name and value in their columns;
  // the sums count every parameter with its terminator.
  const size_t line = out.find("] " + acp_pid);
  ASSERT_NE(line, std::string::npos);
  EXPECT_EQ(out[line - 5], '[') << out.substr(line - 5, 60);
  const size_t total = out.find("total Byte-usage  names : ");
  int names = 0, values = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + total, "total Byte-usage  names : %d \t values : %d\n", &names, &values), 2);
  EXPECT_GT(names, 9);
  EXPECT_GT(values, 2);
}

// The number after `label` in the output, from `from` on; -1 when none.
long NumberAfter(const std::string& out, const std::string& label, size_t from = 0) {
  const size_t at = out.find(label, from);
  if (at == std::string::npos) return -1;
  size_t i = at + label.size();
  while (i < out.size() && out[i] == ' ') ++i;
  if (i >= out.size() || out[i] < '0' || out[i] > '9') return -1;
  return std::stol(out.substr(i));
}

TEST_F(OperatorNodeTest, MonitorShowsTheEnginesValuesAsShowDoes) {
  nodes_.JournalDisk('a');
  std::ofstream(home_ / "vals.mon") << "DISPLAY NUMERIC fac:fdb_fecnt /LABEL=\"fecnt \" /WIDTH=4 /Y=1\n"
                                       "DISPLAY NUMERIC qbx:qrm_queries_sent /LABEL=\"queries \" /WIDTH=9 /Y=2\n"
                                       "DISPLAY BAR fac:fdb_fecnt /LABEL=\"bar \" /MAXIMUM=2 /LENGTH=10 "
                                       "/CHARACTER=\"#\" /Y=3\n";
  std::string out = Run(
      "START QBX\n"
      "CREATE JOURNAL\n"
      "CREATE FACILITY F1 /ALL_ROLES=NODEA\n"
      "SHOW FACILITY F1 /COUNTERS=FDB_FECNT\n"
      "MONITOR vals /COUNT=1\n"
      "SHOW QBX /COUNTERS=QRM_QUERIES_SENT\n");
  // The facility's own count of frontends, from the engine.
  ASSERT_EQ(NumberAfter(out, "fdb_fecnt:"), 1) << out;
  EXPECT_EQ(NumberAfter(out, "fecnt "), 1) << out;
  // Its bar, of the same value: one half of the way to the maximum 2.
  EXPECT_NE(out.find("\nbar #####\n"), std::string::npos) << out;
  // The node's counter of queries, the engine's: what the monitor showed
  // lies between nothing and what SHOW says afterwards.
  const long shown = NumberAfter(out, "queries ");
  const long after = NumberAfter(out, "qrm_queries_sent:");
  ASSERT_GE(after, 1) << out;
  EXPECT_GE(shown, 1) << out;
  EXPECT_LE(shown, after) << out;
}

// The values of one field in what LIST printed, in their order.
std::vector<std::string> ListedValues(const std::string& out, const std::string& field) {
  std::vector<std::string> values;
  const std::regex line("[ \n.]" + field + ": +([^\n]*)\n");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    values.push_back((*it)[1].str());
  return values;
}

// The commands that list each of the objects.
std::string Lists(std::initializer_list<const char*> objects) {
  std::string commands;
  for (const char* o : objects) commands += std::string("LIST ") + o + "\n";
  return commands;
}

// The two facilities the listing cases make: NODEA in both, NODEB in the
// first only, 10.1.2.9 in the second only.
const char* const kTwoFacilities =
    "CREATE FACILITY F1 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEB\n"
    "CREATE FACILITY F2 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=10.1.2.9\n";

// An operator's LIST in the engine finds the facility and node entries
// under the heads of their databases, field by field and whole; a deleted
// facility and the node that only it used are no longer found.
TEST_F(OperatorNodeTest, ListFindsTheFacilityAndNodeEntriesUnderTheirHeads) {
  const std::string lists = Lists(
      {"ncf_fdb_hdr_t:ncf_fdb_t:fdb_f_name", "ncf_fdb_hdr_t:ncf_fdb_t:fdb_attr", "ncf_ndb_hdr_t:ncf_ndb_t:ndb_name"});
  std::string out = Run(
      "START QBX\n" + std::string(kTwoFacilities) +
      lists +
      "LIST ncf_fdb_hdr_t:ncf_fdb_t:*\n"
      "LIST ncf_ndb_hdr_t:ncf_ndb_t:*\n"
      "DELETE FACILITY F2\n" +
      lists);
  const size_t deleted = out.find("facility F2 deleted");
  ASSERT_NE(deleted, std::string::npos) << out;
  const std::string before = out.substr(0, deleted), after = out.substr(deleted);
  EXPECT_EQ(ListedValues(before, "fdb_f_name"), (std::vector<std::string>{"F1", "F2", "F1", "F2"})) << before;
  EXPECT_EQ(ListedValues(before, "fdb_attr"), std::vector<std::string>(4, "[is_fe,is_rtr]")) << before;
  EXPECT_EQ(ListedValues(before, "ndb_name"),
            (std::vector<std::string>{"NODEA", "NODEB", "10.1.2.9", "NODEA", "NODEB", "10.1.2.9"}))
      << before;
  // The whole entries: their last described fields too.
  EXPECT_EQ(ListedValues(before, "fdb_cn_facility_spare_5"), (std::vector<std::string>{"0", "0"})) << before;
  EXPECT_EQ(ListedValues(before, "ndb_type"), (std::vector<std::string>{"90", "90", "90"})) << before;
  EXPECT_EQ(ListedValues(after, "fdb_f_name"), (std::vector<std::string>{"F1"})) << after;
  EXPECT_EQ(ListedValues(after, "ndb_name"), (std::vector<std::string>{"NODEA", "NODEB"})) << after;
}

// The executing node's entry is made by the first facility it is in, under
// the name that facility's command gave the node; a later facility that
// names the node otherwise finds the same entry.
TEST_F(OperatorNodeTest, TheExecutingNodesEntryIsNamedAsItsFirstFacilityNamedIt) {
  std::string out = Run(
      "START QBX\n"
      "CREATE FACILITY F1 /ROUTER=tcp.NODEA /FRONTEND=NODEB /BACKEND=NODEB\n"
      "CREATE FACILITY F2 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODEB\n"
      "LIST ncf_ndb_hdr_t:ncf_ndb_t:ndb_name\n");
  ASSERT_NE(out.find("facility F2 created"), std::string::npos) << out;
  EXPECT_EQ(ListedValues(out, "ndb_name"), (std::vector<std::string>{"tcp.NODEA", "NODEB"})) << out;
}

// The engine has the heads of its databases and queues from its start, before
// any facility. An operator's LIST then finds each membership under the head
// of all memberships, from its facility to its node and from its node to its
// facility; a deleted facility's memberships are found no more.
TEST_F(OperatorNodeTest, ListFindsTheMembershipsFromTheirHeadTheirFacilitiesAndTheirNodes) {
  const std::string lists =
      Lists({"ncf_fac_hdr_t:ncf_fac_t:fac_type", "ncf_fdb_hdr_t:ncf_fdb_t:ncf_fac_t:ncf_ndb_t:ndb_name",
             "ncf_ndb_hdr_t:ncf_ndb_t:ncf_fac_t:ncf_fdb_t:fdb_f_name"});
  std::string out = Run(
      "START QBX\n" +
      Lists({"ncf_hdr_t:hdr_unused", "ncf_ndb_hdr_t:hdr_unused", "ncf_fdb_hdr_t:hdr_unused",
             "ncf_fac_hdr_t:hdr_unused"}) +
      kTwoFacilities + lists +
      "DELETE FACILITY F2\n" +
      lists);
  const size_t deleted = out.find("facility F2 deleted");
  ASSERT_NE(deleted, std::string::npos) << out;
  // The two queue heads and one head of each database.
  EXPECT_EQ(ListedValues(out, "hdr_unused"), std::vector<std::string>(5, "0")) << out;
  const std::string before = out.substr(0, deleted), after = out.substr(deleted);
  EXPECT_EQ(ListedValues(before, "fac_type"), std::vector<std::string>(4, "92")) << before;
  EXPECT_EQ(ListedValues(before, "ndb_name"), (std::vector<std::string>{"NODEA", "NODEB", "NODEA", "10.1.2.9"}))
      << before;
  EXPECT_EQ(ListedValues(before, "fdb_f_name"), (std::vector<std::string>{"F1", "F2", "F1", "F2"})) << before;
  EXPECT_EQ(ListedValues(after, "fac_type"), std::vector<std::string>(2, "92")) << after;
  EXPECT_EQ(ListedValues(after, "ndb_name"), (std::vector<std::string>{"NODEA", "NODEB"})) << after;
  EXPECT_EQ(ListedValues(after, "fdb_f_name"), (std::vector<std::string>{"F1", "F1"})) << after;
}

TEST_F(OperatorNodeTest, DoCommandTakesItsNodesBeforeTheCommand) {
  std::string out = Run(
      "DO_COMMAND echo here /NODE=NODEB\n"
      "DO_COMMAND echo here /n=NODEB\n"
      "SHOW MARK1\n"
      "DO_COMMAND /NODE=NODEA echo at /tmp\n"
      "HELP DO_COMMAND\n\n\n",
      {"QBXHELP=" + std::string(QBX_BIN_DIR) + "/qbx.hlb"});
  const char* expected[] = {
      "%QBX-F-IVQUAL, unrecognized qualifier - check validity, spelling, and placement\n \\/NODE=NODEB\\",
      "%QBX-F-IVQUAL, unrecognized qualifier - check validity, spelling, and placement\n \\/n=NODEB\\",
      "\\MARK1\\",
      "at /tmp",
      "Format: DO_COMMAND [/NODE=node,...] command",
  };
  ExpectInOrder(out, expected);
  // Nothing ran on this node for the lines refused.
  EXPECT_EQ(out.find("here /"), std::string::npos) << out;
}

// The qbx program on a pseudo-terminal of node a, its keys from a fifo.
class TerminalSession {
 public:
  TerminalSession(TestNodes& nodes, const fs::path& home) : nodes_(nodes) {
    const std::string fifo = (home / "keys").string();
    fs::remove(fifo);
    ok_ = mkfifo(fifo.c_str(), 0600) == 0;
    // script runs its command through the login shell; "exec" makes qbx
    // its own child, so that an interrupt meant for qbx reaches no shell
    // between them and the exit status is qbx's.
    pid_ = nodes_.Start('a', {"sh", "-c", "cd " + home.string() + " && exec script -qfec \"exec " + Qbx() + "\" /dev/null < keys"},
                        {"TERM=vt100", "CSV_TIMEOUT=30", "HOME=" + home.string()});
    keys_ = open(fifo.c_str(), O_WRONLY);
    ok_ = ok_ && keys_ >= 0;
  }
  ~TerminalSession() {
    if (keys_ >= 0) close(keys_);
    if (!ended_) {
      nodes_.Kill(pid_);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return ok_; }
  void Send(const std::string& k) { ok_ = ok_ && write(keys_, k.data(), k.size()) == static_cast<ssize_t>(k.size()); }
  std::string Output() const { return nodes_.Output(pid_); }
  bool WaitFor(const std::string& text, size_t from = 0) {
    return WaitUntil([&] { return Output().find(text, from) != std::string::npos; }, 60);
  }
  // The program's exit status once it ended within `seconds`, else -1.
  int ExitStatus(double seconds) {
    int status = 0;
    if (!WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, seconds)) return -1;
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  TestNodes& nodes_;
  pid_t pid_ = -1;
  int keys_ = -1;
  bool ok_ = false, ended_ = false;
};

// Whether a process of the node runs `sleep` with the argument.
bool Sleeping(const std::string& seconds) {
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string cmd = ReadFile(e.path() / "cmdline");
    if (cmd == std::string("sleep") + '\0' + seconds + '\0') return true;
  }
  return false;
}

TEST_F(OperatorNodeTest, CtrlCLeavesTheMonitorForThePromptAndEndsTheProgramWithItsTerminalRestored) {
  std::ofstream(home_ / "still.mon") << "DISPLAY TEXT \"still picture\" /X=2 /Y=2\n";
  TerminalSession t(nodes_, home_);
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.WaitFor("QBX> ")) << t.Output();
  t.Send("MONITOR still\r");
  ASSERT_TRUE(t.WaitFor("still picture")) << t.Output();
  size_t mark = t.Output().size();
  // Ctrl-C ends the monitor; the prompt that follows is a live one.
  t.Send("\x03");
  ASSERT_TRUE(t.WaitFor("QBX> ", mark)) << t.Output().substr(mark);
  t.Send("SHOW FACILITY /AFTERMONITOR\r");
  ASSERT_TRUE(t.WaitFor("\\AFTERMONITOR\\", mark)) << t.Output().substr(mark);
  // Ctrl-C while a command's output is awaited ends the program, normally,
  // with the cursor keys in their normal mode again.
  t.Send("DO_COMMAND sleep 37\r");
  ASSERT_TRUE(WaitUntil([] { return Sleeping("37"); }, 60)) << t.Output();
  mark = t.Output().size();
  t.Send("\x03");
  EXPECT_EQ(t.ExitStatus(60), 0) << t.Output().substr(mark);
  EXPECT_NE(t.Output().find("\x1b[?1l", mark), std::string::npos) << t.Output().substr(mark);
}

TEST_F(OperatorNodeTest, BecomeIsRefusedAtTheOperatorsPromptAndTheServersStillStart) {
  std::string out = Run(
      "BECOME COMSERV /PID=1\n"
      "BECOME ACP /PID=1\n"
      "SHOW FACILITY /AFTERBECOME\n"
      "START QBX\n");
  const char* expected[] = {
      "%QBX-F-CONFLICT, illegal combination of command elements - check documentation\n \\BECOME\\",
      "%QBX-F-CONFLICT, illegal combination of command elements - check documentation\n \\BECOME\\",
      "\\AFTERBECOME\\",
      "%QBX-S-QBXSTART, QBX started on node NODEA",
  };
  ExpectInOrder(out, expected);
  for (const auto& e : fs::directory_iterator(home_)) EXPECT_NE(e.path().extension(), ".dmp") << e.path();
}

TEST_F(OperatorNodeTest, ASetLogThatFailsKeepsTheLogAndClosesNothing) {
  std::string out = Run(
      "SET LOG /FILES=ops1\n"
      "SET LOG /FILES=\"nowhere/ops2\"\n"
      "SHOW LOG\n"
      "SET LOG /FILES=ops3\n");
  const char* expected[] = {
      "%QBX-S-LOGFILSET, logging to \"/",
      "/ops1.log\"",
      "\"nowhere/ops2.log\"",
      "Log file[0]:",
      "/ops1.log\n",
      "     ...  closing log-file : \"/",
      "/ops1.log\"",
      "%QBX-S-LOGFILSET, logging to \"/",
      "/ops3.log\"",
  };
  ExpectInOrder(out, expected);
  // Closed once: when the log was set to another file.
  const std::string closing = "closing log-file : ";
  EXPECT_EQ(out.find(closing), out.rfind(closing)) << out;
  EXPECT_GT(out.find(closing), out.find("Log file[0]:")) << out;
}

TEST_F(OperatorNodeTest, ShowTransactionSaysItTakesNoTimes) {
  std::string out = Run(
      "START QBX\n"
      "SHOW TRANSACTION /FRONTEND /BEFORE=12:00 /SINCE=11:00\n"
      "SHOW TRANSACTION /ROUTER\n");
  const char* expected[] = {
      "%QBX-I-OPTSUPSED, The QBX V2.x option \"/before\" is obsolete in V3.x",
      "%QBX-I-OPTSUPSED, The QBX V2.x option \"/since\" is obsolete in V3.x",
      "Frontend transactions:",
      "Router transactions:",
  };
  ExpectInOrder(out, expected);
  EXPECT_EQ(out.find("OPTSUPSED", out.find("Frontend transactions:")), std::string::npos) << out;
}

// The state letter of a process in the process table ('?' when it is gone).
char ProcessState(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() ? '?' : stat[name_end + 2];
}

// The engine killed: it has ended, and until whoever adopted it collects it
// (here this test, late on purpose) it is still in the process table. SHOW
// QBX, asked at once, in the command server and in the command program,
// says it died.
TEST_F(OperatorNodeTest, ShowQbxSaysTheEngineDiedRightAfterItIsKilled) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  std::string out = Run("START QBX\nSHOW QBX\nSHOW QBX /CLIENT\n");
  const std::string running = "\nQBX running on node NODEA\n\n";
  const size_t first = out.find(running);
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(out.find(running, first + 1), std::string::npos) << out;
  const std::vector<pid_t> acp = RoleProcesses(nodes_, "acp");
  ASSERT_EQ(acp.size(), 1u) << out;
  ASSERT_EQ(kill(acp[0], SIGKILL), 0);
  EXPECT_TRUE(WaitUntil([&] { return ProcessState(acp[0]) == 'Z'; }, 30)) << ProcessState(acp[0]);
  for (const char* show : {"SHOW QBX\n", "SHOW QBX /CLIENT\n"}) {
    out = Run(show);
    EXPECT_NE(out.find("%QBX-I-ACPDIED, the QBX ACP is no longer running, restart QBX"), std::string::npos)
        << show << out;
    EXPECT_EQ(out.find("QBX running"), std::string::npos) << show << out;
  }
  EXPECT_EQ(ProcessState(acp[0]), 'Z');
  waitpid(acp[0], nullptr, 0);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Node a's host name resolves, in its hosts file, to an address that no
// interface of the node has (as after an address change): the command
// server it starts cannot be reached. Each command says so, the first with
// what to change, and the session goes on to its end, with no dump.
TEST_F(OperatorNodeTest, AHostNameOfAnAddressNotOnTheMachineIsSaidAndTheSessionGoesOn) {
  // The node's registry and folder; then the hosts file that its programs
  // see as /etc/hosts.
  ASSERT_EQ(nodes_.RunToEnd('a', {"true"}).find("(timed out)"), std::string::npos);
  const std::string address = nodes_.address('a');
  const std::string stale = address.substr(0, address.rfind('.') + 1) + "77";
  std::ofstream(home_ / "hosts") << "127.0.0.1 localhost\n" << stale << " " << nodes_.host('a') << "\n";
  std::string command;
  for (const std::string& word : nodes_.RunPrefix('a')) command += "'" + word + "' ";
  command += "sh -c 'cd " + home_.string() + " && printf \"SHOW QBX\\nSHOW FACILITY /AFTER\\nSHOW QBX\\n\" | HOME=" +
             home_.string() + " CSV_TIMEOUT=30 timeout 120 " + Qbx() + "; echo exit=$?' > " +
             (home_ / "stale_out").string() + " 2>&1";
  ASSERT_NE(std::system(command.c_str()), -1);
  const std::string out = ReadFile(home_ / "stale_out");
  const std::string refused = "%QBX-F-ERRACCNOD, error accessing node " + nodes_.host('a') + "\n";
  const std::string expected[] = {
      refused,
      "  The host name " + nodes_.host('a') + " resolves to " + stale + ", which is no address of this\n",
      "  name this machine's own address in /etc/hosts (or DNS) and start again.\n",
      "\\AFTER\\",
      refused,
      "exit=1\n",
  };
  size_t at = 0;
  for (const std::string& e : expected) {
    const size_t found = out.find(e, at);
    ASSERT_NE(found, std::string::npos) << "missing, in order: " << e << "\n--- output:\n" << out;
    at = found + e.size();
  }
  EXPECT_EQ(out.find("EXCEPTION"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(home_ / "qbxindx.dat")) << out;
  // The advice is given once.
  EXPECT_EQ(out.find("The host name", out.find("The host name") + 1), std::string::npos) << out;
}

// A command server that is there but cannot be sent to (a stand-in that
// publishes a port nothing listens at): the command program started it and
// cannot send its request, which ends the program with the reason. Started
// by another program before, it is taken for gone: a new one is started
// and sent to once more; that failing too ends the program the same way.
TEST_F(OperatorNodeTest, ACommandServerThatCannotBeSentToEndsTheProgram) {
  const fs::path starts = home_ / "starts";
  const fs::path image = home_ / "deaf server";
  std::ofstream(image) << "#!/bin/sh\necho started >> '" << starts.string() << "'\nexec '" << QBX_BIN_DIR
                       << "/qbx_probe' deafcsv\n";
  fs::permissions(image, fs::perms::owner_all);
  const std::string script = "cd " + home_.string() +
                             " && printf 'SHOW QBX\\nSHOW FACILITY /AFTER\\n' | " + Qbx() + "; echo exit=$?";
  const std::vector<std::string> env = {"CSV_TIMEOUT=30", "HOME=" + home_.string(),
                                        "TMPDIR=" + (home_ / "tmp").string(), "QBX_DUMP_DIRECTORY=" + home_.string(),
                                        "QBX_DBG_CSV_IMAGE=" + image.string()};
  for (const char* run : {"first", "second"}) {
    const std::string out = RunToEnd(nodes_, {"sh", "-c", script}, env);
    const char* expected[] = {"%QBX-I-STACOMSRV, starting command server on node NODEA",
                              "QBX exception: Can not connect\n at cif_remexe.c:"};
    ExpectInOrder(out, expected);
    // Nothing after: neither the next command nor an end of its own.
    EXPECT_EQ(out.find("\\AFTER\\"), std::string::npos) << run << "\n" << out;
    EXPECT_EQ(out.find("ERRACCNOD"), std::string::npos) << run << "\n" << out;
    EXPECT_EQ(out.find("exit=0"), std::string::npos) << run << "\n" << out;
    EXPECT_EQ(out.find("exit=1\n"), std::string::npos) << run << "\n" << out;
  }
  // One server for the first program; the second found it and started one
  // more after the send to it had failed.
  EXPECT_EQ(ReadFile(starts), "started\nstarted\n");
}

}  // namespace

namespace {

// The command server's trace shows its main loop at work: the pass over
// the requests, a command it runs itself and one it forwards to the engine
// (with the request's id), and the end of each pass.
TEST_F(OperatorNodeTest, TheCommandServersTraceShowsItsPassesAndTheCommandsItForwards) {
  std::ofstream(home_ / "pic.mon") << "DISPLAY NUMERIC knlipc_connects /LABEL=\"connects \" /WIDTH=3\n";
  const std::string out = Run(
      "START QBX\\n"
      "SET LOG /FILES=cif\\n"
      "SET MODE /UNSUPPORTED\\n"
      "SET TRACE /SUBSYSTEM=CIF\\n"
      "SHOW QBX /ACP\\n"
      "SHOW QBX\\n"
      "MONITOR pic /COUNT=1\\n",
      {"QBX_LOG_BUFFER_DISABLE=1"});
  const fs::path log = home_ / "cif.log";
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(log).find("processing: SHOW QBX\n") != std::string::npos; }, 30))
      << out << ReadFile(log);
  const std::string text = ReadFile(log);
  // The command server ( c ) forwards SHOW QBX /ACP, which the engine (  a)
  // runs, and runs SHOW QBX itself.
  const char* expected[] = {
      " ( c ) ",   "HandleCommandRequest leaving\n", "do_commands returning\n",
      " ( c ) ",   "SendCommandToAcp acp command sent, awaiting results ",
      " (  a) ",   "HandleCommandRequest processing: SHOW QBX /ACP\n",
      " (  a) ",   "HandleCommandRequest leaving\n", " (  a) ", "do_commands returning\n",
      " ( c ) ",   "HandleCommandRequest processing: SHOW QBX\n",
      " ( c ) ",   "HandleCommandRequest leaving\n", " ( c ) ", "do_commands returning\n",
  };
  ExpectInOrder(text, expected);
  // The forwarded request is named by the two words of its id.
  EXPECT_TRUE(std::regex_search(text, std::regex("acp command sent, awaiting results [0-9]+ [0-9]+\n"))) << text;
  // Each record on its way: the request as the server takes it, with its
  // header, and the engine's replies that it passes on, the final one last.
  const char* records[] = {
      " ( c ) ", "ERR_TRACE_cif_cmd_hdr_t header: version 19961017 request_id ",
      " ( c ) ", "ERR_TRACE_cif_cmd_req_t request: device ",
      " code acp_cmd command SHOW QBX /ACP\n",
      " ( c ) ", "ERR_TRACE_cif_cmd_rsp_t response: code text status normal successful completion data_len ",
      " data QBX running on node NODEA",
      " ( c ) ", "ERR_TRACE_cif_cmd_rsp_t response: code final status normal successful completion "
                 "data_len 1 data \n",
      // The next pass meets the finished request, traces it and deletes it.
      " ( c ) ", "ERR_TRACE_cif_cmd_req_t request: device ", " code acp_cmd command SHOW QBX /ACP\n",
      " ( c ) ", "ERR_TRACE_cif_cmd_req_t request: device ", " code srv_cmd command SHOW QBX\n",
      // The monitor's sample request.
      " ( c ) ", " code sample command qbx,,", " ( c ) ",
      "handle_sample_request Requesting sampling info from acp\n",
  };
  ExpectInOrder(text, records);
}

}  // namespace

namespace {

// A command server started while the trace is on says where it runs: the
// dump directory it enters (or fails to), its working directory, and the
// network object it listens at.
TEST_F(OperatorNodeTest, ACommandServerStartedWithTheTraceOnSaysWhereItRuns) {
  const fs::path dumps = home_ / "dumps", missing = home_ / "no_such_folder";
  fs::create_directories(dumps);
  const struct {
    fs::path dump_dir;
    std::vector<std::string> expected;
  } kCases[] = {
      {dumps,
       {"cif__initialized initialising for BECOME\n", "cifutil_goto_dump_directory chdir to dump_dir " + dumps.string() + "\n",
        "cif__initialized Process default directory is " + dumps.string() + " \n",
        "cif_rmon_register knl_net_create_object(QBX$root) successful\n"}},
      {missing,
       {"cif__initialized initialising for BECOME\n",
        "cifutil_goto_dump_directory chdir to dump_dir " + missing.string() + "\n",
        "cifutil_goto_dump_directory failed to chdir(" + missing.string() + "), errno=2\n",
        "cif__initialized Process default directory is " + home_.string() + " \n",
        "cif_rmon_register knl_net_create_object(QBX$root) successful\n"}},
  };
  for (const auto& c : kCases) {
    std::string out = Run(
        "SET LOG /FILES=cif\\n"
        "SET MODE /UNSUPPORTED\\n"
        "SET TRACE /SUBSYSTEM=CIF\\n"
        "DISCONNECT SERVER\\n",
        {"QBX_LOG_BUFFER_DISABLE=1"});
    out += Run("SHOW MODE\\n", {"QBX_LOG_BUFFER_DISABLE=1", "QBX_DUMP_DIRECTORY=" + c.dump_dir.string()});
    // The log's name is relative: the server's lines after its change of
    // directory go to a log of that name there.
    const std::string text = ReadFile(home_ / "cif.log") + ReadFile(dumps / "cif.log");
    size_t at = 0;
    for (const std::string& e : c.expected) {
      const size_t found = text.find(e, at);
      ASSERT_NE(found, std::string::npos) << c.dump_dir << ": missing " << e << "\n" << out << text;
      at = found + e.size();
    }
    EXPECT_TRUE(std::regex_search(text, std::regex("do_env_main_loop_and_cmds \\(pid:[0-9]+\\) waiting for events\n")))
        << text;
    // The first session's server ended as a command server ends: its links
    // and network object first, then its published id, the channel support
    // and itself; the next one started the channel support as its role's
    // last start-up step. (Processes append to the log each on its own, so
    // the order holds within the lines of one process.)
    // The lines of the process that wrote `mark`: those that begin with the
    // same role marker, node and process id.
    auto lines_of = [&](const std::string& mark) {
      std::string who, own;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) {
        const size_t node = line.find(" NODEA ");
        if (line.find(mark) != std::string::npos && node != std::string::npos)
          who = line.substr(0, line.find(' ', node + 7));
      }
      std::istringstream again(text);
      for (std::string line; std::getline(again, line);)
        if (!who.empty() && line.compare(0, who.size(), who) == 0) own += line + "\n";
      return own;
    };
    const char* ending[] = {"cif_rmon_deregister knl_net_delete_object(QBX$root)\n",
                            "cif_last_call_as_csv reset csv_pid and csv_ipchdl in cif_last_call_as_csv\n",
                            "cifapi_last_call In cifapi_last_call\n", "cifapi_last_call Out cifapi_last_call\n",
                            "cif_last_call_as_csv csv dies now ... my pid was : ",
                            "cif_last_call_as_qbx cli dies now ... my pid was : "};
    ExpectInOrder(lines_of("csv dies now"), ending);
    const char* starting[] = {"cif_first_call_as_csv csv is alive now ... my pid is : ",
                              "cifapi_first_call In cifapi_first_call\n", "cifapi_first_call Out cifapi_first_call\n",
                              "cif__initialized initialising for BECOME\n"};
    ExpectInOrder(lines_of("csv is alive now"), starting);
    fs::remove(home_ / "cif.log");
    fs::remove(dumps / "cif.log");
  }
}

}  // namespace
