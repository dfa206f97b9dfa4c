// Commands for other nodes: the own command server runs CONNECT on the
// other node through the remote shell (here a stand-in that enters the
// node's namespace) and sends the command over the link that node's command
// server opens; the output comes back under each node's header.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/testing/tests/qbx_session.h"

namespace {

using namespace router_testing;

// The lines that send the CIF trace of the own command server, or of the
// one `where` names (" /NODE=..."), to `log`.log.
std::string TraceTo(const fs::path& log, const std::string& where = "") {
  return "SET LOG /FILES=\"" + log.string() + "\"" + where + "\\nSET MODE /UNSUPPORTED" + where +
         "\\nSET TRACE /SUBSYSTEM=CIF" + where + "\\n";
}

class RemoteCommandTest : public ::testing::Test {
 protected:
  // `instead` replaces what the remote shell does for a host ("{run}" in it
  // stands for running the program in the host's node); the nodes'
  // programs run as a user named `user` (root unless given).
  void Make(const std::vector<std::string>& hosts, const std::map<std::string, std::string>& instead = {},
            const std::string& user = "") {
    nodes_ = std::make_unique<TestNodes>(hosts);
    if (!nodes_->unavailable().empty()) GTEST_SKIP() << nodes_->unavailable();
    if (!user.empty()) {
      ASSERT_TRUE(nodes_->UserName(user));
    }
    home_ = nodes_->dir() / "node_a";
    fs::create_directories(home_);
    // The remote shell: its first word names the node, the next is the
    // program ("qbx"), the rest are the program's words.
    std::string script = "#!/bin/sh\nnode=$1\nshift 2\ncase \"$node\" in\n";
    for (size_t i = 1; i < hosts.size(); ++i) {
      char n = static_cast<char>('a' + i);
      // Each node's registry is written by the first program started in it.
      nodes_->RunToEnd(n, {"true"});
      std::string run = "exec";
      for (const std::string& w : nodes_->RunPrefix(n)) run += " '" + w + "'";
      run += " CSV_TIMEOUT=30 '" + Qbx() + "' \"$@\"";
      std::string what = instead.count(hosts[i]) ? instead.at(hosts[i]) : "{run}";
      if (what.find("{run}") != std::string::npos) what.replace(what.find("{run}"), 5, run);
      script += "  " + hosts[i] + ") " + what + " ;;\n";
    }
    script += "  *) echo \"no route to $node\" >&2; exit 255 ;;\nesac\n";
    shell_ = nodes_->dir() / "remote-shell";
    std::ofstream(shell_) << script;
    chmod(shell_.c_str(), 0755);
  }

  std::vector<std::string> Script(const std::string& lines) {
    return {"sh", "-c", "cd " + home_.string() + " && printf '" + lines + "' | " + Qbx()};
  }
  std::vector<std::string> Env(std::vector<std::string> env = {}) {
    env.push_back("CSV_TIMEOUT=30");
    env.push_back("QBX_REMOTE_SHELL=" + shell_.string());
    return env;
  }
  std::string Run(const std::string& lines, std::vector<std::string> env = {}) {
    return RunToEnd(*nodes_, Script(lines), Env(env), 120);
  }
  // Runs `lines` with node b's log going to `log`.log and its CIF trace on.
  std::string RunTracedOnNodeB(const fs::path& log, const std::string& lines) {
    return Run(TraceTo(log, " /NODE=NODEB") + lines, {"QBX_LOG_BUFFER_DISABLE=1"});
  }
  // A connection to node a's command server from `from`, claiming to be
  // `claimed`: the probe's output.
  std::string ConnectAs(char from, const std::string& claimed) {
    return nodes_->RunToEnd(from, {std::string(QBX_BIN_DIR) + "/qbx_probe", "connectas", "2", "NODEA", "QBX$root", claimed},
                            {}, 40);
  }

  // Node a's (or `node`'s) side of a link from another node's command
  // server: a stand-in (qbx_probe csvlink with `words`) listening as the
  // command server of the user "probe" (or as the network object `object`),
  // behind the node's network daemon. 0 if it is not listening.
  pid_t LinkStandIn(std::vector<std::string> words, const std::string& object = "QBX$probe", char node = 'a') {
    const std::string probe = std::string(QBX_BIN_DIR) + "/qbx_probe";
    nodes_->Start(node, {Qbx(), "qbxd"});
    const pid_t ready = nodes_->Start(node, {probe, "qbxd"});
    if (!nodes_->WaitFor(ready, "QBXD READY")) {
      ADD_FAILURE() << nodes_->Output(ready);
      return 0;
    }
    words.insert(words.begin(), {probe, "csvlink", object});
    const pid_t a = nodes_->Start(node, words);
    if (!nodes_->WaitFor(a, "LISTENING")) {
      ADD_FAILURE() << nodes_->Output(a);
      return 0;
    }
    return a;
  }
  // A CONNECT on node b to that stand-in, for `node` (a name of node a), and
  // with node b's CIF trace going to `log`.log unless `log` is empty: its
  // output.
  // `env` is added to the command's environment; `user` is its /USER=.
  std::string ConnectFromB(const fs::path& log = {}, const std::string& node = "NODEA",
                           std::vector<std::string> env = {}, const std::string& user = "probe") {
    const std::string trace = log.empty() ? "" : TraceTo(log);
    env.insert(env.begin(), "QBX_LOG_BUFFER_DISABLE=1");
    return nodes_->RunToEnd(
        'b', {"sh", "-c", "printf '" + trace + "CONNECT /REMOTE_NODE=" + node + " /USER=" + user + "\\n' | " + Qbx()},
        env, 60);
  }

  std::unique_ptr<TestNodes> nodes_;
  fs::path home_, shell_;
};

// The lines of a trace that the command server wrote (" ( c ) " before
// its node's name), without those its clients wrote in between: so that
// one line of the server can be matched with its next.
std::string ServerLines(const std::string& text) {
  std::string own, line;
  std::istringstream in(text);
  while (std::getline(in, line))
    if (line.compare(0, 7, " ( c ) ") == 0) own += line + "\n";
  return own;
}

// The second of the day at which the first line of `text` after `from`
// that holds `what` was traced (its HH:MM:SS stamp), or -1.
long TracedAt(const std::string& text, const std::string& what, size_t from = 0) {
  const size_t at = text.find(what, from);
  if (at == std::string::npos) return -1;
  const size_t begin = text.rfind('\n', at);
  const size_t start = begin == std::string::npos ? 0 : begin + 1;
  const std::string line = text.substr(start, at - start);
  std::smatch m;
  if (!std::regex_search(line, m, std::regex(" ([0-9]{2}):([0-9]{2}):([0-9]{2})"))) return -1;
  return std::stol(m[1]) * 3600 + std::stol(m[2]) * 60 + std::stol(m[3]);
}

std::string Header(const std::string& node) { return ("----" + node + std::string(80, '-')).substr(0, 80) + "\n"; }

TEST_F(RemoteCommandTest, ACommandOnANodeListAnswersUnderEachNodesHeaderAndDisconnectReachesEveryServer) {
  Make({"NODEA", "NODEB"});
  if (IsSkipped()) return;
  std::ofstream(home_ / "nodes.lst") << "NODEA\n\"NODEB\"\n";
  std::string out = Run(
      "SET ENVIRONMENT /NODE=@\\n"
      "DO_COMMAND hostname\\n"
      "SHOW MODE /NODE=(NODEB,NODEB::)\\n"
      "SET ENVIRONMENT\\n"
      "SHOW ENVIRONMENT\\n"
      "DO_COMMAND hostname\\n"
      "DISCONNECT SERVER /NODE=(NODEA,NODEB)\\n");
  const std::string rule = std::string(80, '-') + "\n";
  // The connect-back's own output reaches the waiting command too.
  const std::string expected[] = {
      "%QBX-S-COMARESEN, commands sent by default to node NODEA\n"
      "%QBX-S-COMARESEN, commands sent by default to node NODEB\n",
      Header("NODEA") + "NODEA\n",
      Header("NODEB") + "%QBX-I-STACOMSRV, starting command server on node NODEB\n",
      "NODEB\n",
      // SHOW MODE's empty lines show too.
      rule + "\nGROUP name is \"\"\n\n",
      "%QBX-S-COMARESEN, commands sent by default to node NODEA\n"
      "%QBX-S-COMARESEN, commands sent by default to node NODEA\n"
      "NODEA\n",
      // The own command server, which carries the link, goes last.
      Header("NODEB") + "%QBX-I-SRVDISCON, server disconnected on node NODEB\n" + Header("NODEA") +
          "%QBX-I-SRVDISCON, server disconnected on node NODEA\n" + rule,
  };
  size_t group = out.find("GROUP name"), disconnect = out.find(expected[5]);
  size_t at = 0;
  for (const std::string& e : expected) {
    size_t found = out.find(e, at);
    ASSERT_NE(found, std::string::npos) << "missing: " << e << "\n--- output:\n" << out;
    at = found + e.size();
  }
  // One node named twice shows no header; after the reset only this node
  // answers.
  std::string between = out.substr(group, disconnect - group);
  EXPECT_EQ(between.find("----"), std::string::npos) << out;
  EXPECT_EQ(between.find("NODEB"), std::string::npos) << out;
  EXPECT_EQ(out.find("%QBX-F"), std::string::npos) << out;
}

TEST_F(RemoteCommandTest, ANodeThatIsDownIsReportedAndTheOthersStillAnswer) {
  Make({"NODEA", "NODEB", "NODEC"});
  if (IsSkipped()) return;
  ASSERT_TRUE(nodes_->SetLinks('c', false));
  std::string out = Run(
      "SET ENVIRONMENT /NODE=(NODEC,NODEB,NODEA)\\nDO_COMMAND hostname\\n"
      "SHOW MODE /NODE=(NODEA,NOSUCHNODE)\\nSHOW AFTER\\n");
  const char* expected[] = {"%QBX-F-ERRACCNOD, error accessing node NODEC",
                            "----NODEB",
                            "NODEB\n",
                            "----NODEA",
                            "NODEA\n",
                            "%QBX-F-NODNOTKNO, Node not known, NOSUCHNODE",
                            "\\AFTER\\"};
  ExpectInOrder(out, expected);
  // A list with an unknown node is not used at all.
  EXPECT_EQ(out.find("GROUP name"), std::string::npos) << out;
}

TEST_F(RemoteCommandTest, WithAQuotaOfOneChildTheSecondNodeWaitsForTheFirstConnectBack) {
  Make({"NODEA", "NODEB", "NODEC"});
  if (IsSkipped()) return;
  std::string out = Run("SET ENVIRONMENT /NODE=(NODEB,NODEC)\\nDO_COMMAND hostname\\n", {"QBX_SUBPROCESS_QUOTA=1"});
  const char* expected[] = {"----NODEB", "NODEB\n", "----NODEC", "waiting to connect to remote node\n", "NODEC\n"};
  ExpectInOrder(out, expected);
  EXPECT_EQ(out.find("%QBX-F"), std::string::npos) << out;
}

// A DO child that still runs holds a place of the quota as a connect-back
// does: a command for another node waits until it ends.
TEST_F(RemoteCommandTest, WithAQuotaOfOneARunningDoChildMakesACommandForAnotherNodeWait) {
  Make({"NODEA", "NODEB"});
  if (IsSkipped()) return;
  const fs::path started = home_ / "do-started", release = home_ / "do-release";
  const fs::path log = home_ / "cif", trace = log.string() + ".log";
  pid_t running = nodes_->Start(
      'a',
      Script(TraceTo(log) + "DO_COMMAND touch " + started.string() + "; while [ ! -e " + release.string() +
             " ]; do sleep 0.1; done\\n"),
      Env({"QBX_SUBPROCESS_QUOTA=1", "QBX_LOG_BUFFER_DISABLE=1"}));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(started); }, 30)) << nodes_->Output(running);
  pid_t other = nodes_->Start('a', Script("SHOW MODE /NODE=NODEB\\n"), Env());
  EXPECT_TRUE(nodes_->WaitFor(other, "waiting to connect to remote node\n", 30)) << nodes_->Output(other);
  EXPECT_EQ(nodes_->Output(other).find("GROUP name"), std::string::npos) << nodes_->Output(other);
  // Its connect-back has not started, so a connect from node b is not one
  // it asked for.
  nodes_->RunToEnd('a', {std::string(QBX_BIN_DIR) + "/qbx_probe", "qbxd"}, {}, 30);
  const std::string refused = ConnectAs('b', "NODEB");
  EXPECT_NE(refused.find("FAILED"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("CONNECTED"), std::string::npos) << refused;
  // The server's trace of the refusal lists the record of node b as waiting
  // for its place.
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::string own = ServerLines(ReadFile(trace));
        const size_t at = own.find("UNSOLICITED CONNECTION: reject it");
        return at != std::string::npos &&
               own.find("state cif_pre_connecting sequence 0 references 0 node NODEB ", at) != std::string::npos;
      },
      10))
      << ReadFile(trace);
  std::ofstream(release) << "";
  EXPECT_TRUE(nodes_->WaitFor(other, "GROUP name is \"\"\n", 60)) << nodes_->Output(other);
  EXPECT_EQ(nodes_->Output(other).find("%QBX-F"), std::string::npos) << nodes_->Output(other);
}

// The requester of a DO goes away while its child runs: the child's output
// goes nowhere, and its exit still frees the place of the quota.
TEST_F(RemoteCommandTest, TheExitOfADoChildWhoseRequesterWentAwayIsStillCounted) {
  Make({"NODEA", "NODEB"});
  if (IsSkipped()) return;
  const fs::path started = home_ / "do-started", release = home_ / "do-release";
  pid_t gone = nodes_->Start('a',
                             Script("DO_COMMAND touch " + started.string() + "; while [ ! -e " + release.string() +
                                    " ]; do sleep 0.1; done; echo after\\n"),
                             Env({"QBX_SUBPROCESS_QUOTA=1"}));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(started); }, 30)) << nodes_->Output(gone);
  nodes_->Kill(gone);
  std::ofstream(release) << "";
  // The child has ended when a command for another node no longer waits.
  bool waited = true;
  std::string out;
  for (int i = 0; i < 5 && waited; ++i) {
    out = Run("SHOW MODE /NODE=NODEB\\n");
    waited = out.find("waiting to connect to remote node") != std::string::npos;
  }
  EXPECT_FALSE(waited) << out;
  EXPECT_NE(out.find("GROUP name is \"\"\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("%QBX-F"), std::string::npos) << out;
}

// A command for another node waits for a place of the quota and its
// requester goes away; once the place is free, the next command for that
// node still gets its connect-back.
TEST_F(RemoteCommandTest, AWaitingConnectionWhoseRequesterWentAwayStartsForTheNextCommand) {
  Make({"NODEA", "NODEB"});
  if (IsSkipped()) return;
  const fs::path started = home_ / "do-started", release = home_ / "do-release", log = home_ / "cif.log";
  const auto traced = [&](const char* what) {
    return WaitUntil([&] { return ReadFile(log).find(what) != std::string::npos; }, 30);
  };
  pid_t running = nodes_->Start(
      'a',
      Script("SET LOG /FILES=cif\\nSET MODE /UNSUPPORTED\\nSET TRACE /SUBSYSTEM=CIF\\nDO_COMMAND touch " +
             started.string() + "; while [ ! -e " + release.string() + " ]; do sleep 0.1; done\\n"),
      Env({"QBX_SUBPROCESS_QUOTA=1", "QBX_LOG_BUFFER_DISABLE=1"}));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(started); }, 30)) << nodes_->Output(running);
  // Two commands wait, the second with the first's connection; both
  // requesters go away.
  pid_t gone = nodes_->Start('a', Script("SHOW MODE /NODE=NODEB\\n"), Env());
  ASSERT_TRUE(nodes_->WaitFor(gone, "waiting to connect to remote node\n", 30)) << nodes_->Output(gone);
  pid_t also_gone = nodes_->Start('a', Script("SHOW MODE /NODE=NODEB\\n"), Env());
  ASSERT_TRUE(nodes_->WaitFor(also_gone, "waiting to connect to remote node\n", 30)) << nodes_->Output(also_gone);
  nodes_->Kill(gone);
  nodes_->Kill(also_gone);
  const std::string dead = "deleting command for dead client";
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::string text = ReadFile(log);
        const size_t first = text.find(dead);
        return first != std::string::npos && text.find(dead, first + 1) != std::string::npos;
      },
      30))
      << ReadFile(log);
  std::ofstream(release) << "";
  ASSERT_TRUE(traced("now 0 outstanding")) << ReadFile(log);
  pid_t next = nodes_->Start('a', Script("SHOW MODE /NODE=NODEB\\n"), Env());
  EXPECT_TRUE(nodes_->WaitFor(next, "GROUP name is \"\"\n", 60)) << nodes_->Output(next) << ReadFile(log);
  EXPECT_EQ(nodes_->Output(next).find("%QBX-F"), std::string::npos) << nodes_->Output(next);
  // The reopened connection takes the next number of the list.
  EXPECT_TRUE(traced("state cif_connected sequence 1 ")) << ReadFile(log);
  const char* states[] = {"do_remote_command New connection\n", "EXEC already 1 subprocesses outstanding, waiting\n",
                          "do_remote_command Waiting connection\n", "do_remote_command Reopen connection\n"};
  ExpectInOrder(ReadFile(log), states);
  nodes_->Kill(next);
}

TEST_F(RemoteCommandTest, TheConnectBackIsAcceptedOnlyFromAnAddressOfTheNodeItNames) {
  // Node b's remote shell never connects back: the command waits.
  Make({"NODEA", "NODEB", "NODEC"}, {{"NODEB", "touch \"$(dirname \"$0\")/b-called\"; sleep 25"}});
  if (IsSkipped()) return;
  nodes_->AddName('b', "NODEBALIAS");
  fs::path called = nodes_->dir() / "b-called", log = home_ / "cif";
  pid_t qbx = nodes_->Start(
      'a', Script(TraceTo(log) + "SET ENVIRONMENT /NODE=NODEB\\nDO_COMMAND hostname\\nSHOW AFTER\\n"),
      Env({"QBX_LOG_BUFFER_DISABLE=1"}));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(called); }, 30)) << nodes_->Output(qbx);
  // A command for a further name of node b joins the same connection.
  pid_t alias = nodes_->Start('a', Script("SHOW MODE /NODE=NODEBALIAS\\nSHOW AFTER\\n"), Env());
  EXPECT_TRUE(nodes_->WaitFor(alias, "connecting to remote node\n", 30)) << nodes_->Output(alias);
  nodes_->RunToEnd('a', {std::string(QBX_BIN_DIR) + "/qbx_probe", "qbxd"}, {}, 30);

  // Node c claims to be node b; node b claims to be node c, which was not
  // asked for: both are refused.
  std::string out = ConnectAs('c', "NODEB");
  EXPECT_NE(out.find("FAILED"), std::string::npos) << out;
  EXPECT_EQ(out.find("CONNECTED"), std::string::npos) << out;
  out = ConnectAs('b', "NODEC");
  EXPECT_NE(out.find("FAILED"), std::string::npos) << out;
  EXPECT_EQ(out.find("CONNECTED"), std::string::npos) << out;

  // Node b itself is taken; the command goes to it, and when its link is
  // lost the command ends with the node's error.
  pid_t probe = nodes_->Start('b', {std::string(QBX_BIN_DIR) + "/qbx_probe", "connectas", "2", "NODEA", "QBX$root", "NODEB"});
  EXPECT_TRUE(nodes_->WaitFor(probe, "CONNECTED", 30)) << nodes_->Output(probe);
  EXPECT_TRUE(nodes_->WaitFor(probe, "GOT", 30)) << nodes_->Output(probe);
  nodes_->Kill(probe);
  EXPECT_TRUE(nodes_->WaitFor(qbx, "\\AFTER\\", 60)) << nodes_->Output(qbx);
  const char* expected[] = {"%QBX-F-ERRACCNOD, error accessing node NODEB", "\\AFTER\\"};
  ExpectInOrder(nodes_->Output(qbx), expected);
  // The command for the further name is ended under the connection's name.
  EXPECT_TRUE(nodes_->WaitFor(alias, "\\AFTER\\", 60)) << nodes_->Output(alias);
  const char* by_connection[] = {"%QBX-F-ERRACCNOD, error accessing node NODEB\n", "\\AFTER\\"};
  ExpectInOrder(nodes_->Output(alias), by_connection);
  const char* traced[] = {"UNSOLICITED CONNECTION: reject it\n", "UNSOLICITED CONNECTION: reject it\n",
                          "solicited connection\n", "Closing failed connection using remembered handle\n",
                          "abandon command, NODEB\n"};
  ExpectInOrder(ReadFile(log.string() + ".log"), traced);
  // The lost link marks its record as closing before the close comes back.
  EXPECT_TRUE(std::regex_search(
      ServerLines(ReadFile(log.string() + ".log")),
      std::regex("link event 12 \\(close\\).*\n.*state cif_closing sequence 0 references 1 ")))
      << ReadFile(log.string() + ".log");
}

// Node b's remote shell ends without connecting back, and the command ends
// with the node's error; a connect request from node b that comes later is
// still taken, and the next command for node b goes over that link without
// running the remote shell again.
TEST_F(RemoteCommandTest, AConnectBackThatComesAfterItsShellEndedIsStillTaken) {
  Make({"NODEA", "NODEB"}, {{"NODEB", "echo called >> \"$(dirname \"$0\")/b-calls\"; exit 1"}});
  if (IsSkipped()) return;
  nodes_->AddName('b', "NODEBALIAS");
  const fs::path calls = nodes_->dir() / "b-calls";
  const std::string out = Run("SHOW MODE /NODE=NODEB\\nSHOW AFTER\\n");
  const char* expected[] = {"%QBX-F-ERRACCNOD, error accessing node NODEB", "\\AFTER\\"};
  ExpectInOrder(out, expected);
  nodes_->RunToEnd('a', {std::string(QBX_BIN_DIR) + "/qbx_probe", "qbxd"}, {}, 30);
  pid_t probe = nodes_->Start('b', {std::string(QBX_BIN_DIR) + "/qbx_probe", "connectas", "2", "NODEA", "QBX$root", "NODEB"});
  ASSERT_TRUE(nodes_->WaitFor(probe, "CONNECTED", 30)) << nodes_->Output(probe);
  pid_t qbx = nodes_->Start('a', Script("SHOW MODE /NODE=NODEB\\nSHOW AFTER\\n"), Env());
  EXPECT_TRUE(nodes_->WaitFor(probe, "GOT", 30)) << nodes_->Output(probe) << nodes_->Output(qbx);
  nodes_->Kill(probe);
  EXPECT_TRUE(nodes_->WaitFor(qbx, "\\AFTER\\", 60)) << nodes_->Output(qbx);
  EXPECT_EQ(ReadFile(calls), "called\n");
  // Once that link is lost, the next command for node b runs the remote
  // shell again.
  const std::string next = Run("SHOW MODE /NODE=NODEB\\nSHOW AFTER\\n");
  ExpectInOrder(next, expected);
  EXPECT_EQ(ReadFile(calls), "called\ncalled\n");
  // The connection opened again for a further name of node b takes that
  // name (the remote shell has no route for it).
  const std::string renamed = Run("SHOW MODE /NODE=NODEBALIAS\\nSHOW AFTER\\n");
  const char* by_new_name[] = {"%QBX-F-ERRACCNOD, error accessing node NODEBALIAS\n", "\\AFTER\\"};
  ExpectInOrder(renamed, by_new_name);
}

// Node b's end of its link answers with the header of the request it was
// sent, changed to name another node that serves the same command: node
// c, still coming up, or this node, still running it. Only the requests
// sent on a link are answered from it: the answer is dropped, each other
// node still ends on its own, and node b's own answers still come.
TEST_F(RemoteCommandTest, AnAnswerOnALinkForARequestNotSentOnThatLinkIsDropped) {
  struct Case {
    const char* name;
    const char* how;
    const char* for_node;
  } cases[] = {
      {"a text naming node c", "text", "NODEC"},
      {"a final reply naming node c", "final", "NODEC"},
      {"a final reply naming this node", "final", "NODEA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Node b's remote shell never connects back: the probe is node b. Node
    // c's ends without connecting, and the command on this node ends, only
    // once the control file is gone.
    const std::string hold = "\"$(dirname \"$0\")/hold\"";
    Make({"NODEA", "NODEB", "NODEC"},
         {{"NODEB", "touch \"$(dirname \"$0\")/b-called\"; while [ -e " + hold + " ]; do sleep 0.1; done"},
          {"NODEC", "while [ -e " + hold + " ]; do sleep 0.1; done; exit 1"}});
    if (IsSkipped()) return;
    const fs::path control = nodes_->dir() / "hold", called = nodes_->dir() / "b-called", log = home_ / "cif.log";
    std::ofstream(control) << "";
    pid_t qbx = nodes_->Start(
        'a',
        Script("SET LOG /FILES=cif\\nSET MODE /UNSUPPORTED\\nSET TRACE /SUBSYSTEM=CIF\\n"
               "SET ENVIRONMENT /NODE=(NODEB,NODEC,NODEA)\\n"
               "DO_COMMAND while [ -e " + control.string() + " ]; do sleep 0.1; done; echo finished\\n"
               "SET ENVIRONMENT\\nSHOW AFTER\\n"),
        Env({"QBX_LOG_BUFFER_DISABLE=1"}));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(called); }, 30)) << nodes_->Output(qbx);
    nodes_->RunToEnd('a', {std::string(QBX_BIN_DIR) + "/qbx_probe", "qbxd"}, {}, 30);
    pid_t probe = nodes_->Start('b', {std::string(QBX_BIN_DIR) + "/qbx_probe", "answeras", "2", "NODEA", "QBX$root",
                                      "NODEB", c.for_node, c.how});
    ASSERT_TRUE(nodes_->WaitFor(probe, "ANSWERED", 30)) << nodes_->Output(probe);
    // All three answers have been read before the others are let go.
    auto forwarded = [&] {
      const std::string text = ReadFile(log);
      size_t n = 0;
      for (size_t at = text.find("forwarded\n"); at != std::string::npos; at = text.find("forwarded\n", at + 1)) ++n;
      return n;
    };
    ASSERT_TRUE(WaitUntil([&] { return forwarded() >= 3; }, 30)) << nodes_->Output(qbx) << ReadFile(log);
    fs::remove(control);
    EXPECT_TRUE(nodes_->WaitFor(qbx, "\\AFTER\\", 60)) << nodes_->Output(qbx);
    nodes_->Kill(probe);
    const std::string out = nodes_->Output(qbx);
    EXPECT_EQ(out.find("FORGED"), std::string::npos) << out;
    const std::string b = Header("NODEB") + "GENUINE\n";
    const std::string c_end = Header("NODEC") + "%QBX-F-ERRACCNOD, error accessing node NODEC\n";
    const std::string a = Header("NODEA") + "finished\n";
    for (const std::string& part : {b, c_end, a}) EXPECT_NE(out.find(part), std::string::npos) << part << out;
    EXPECT_EQ(out.find("error accessing node NODEB"), std::string::npos) << out;
    EXPECT_NE(ReadFile(log).find("failed to find any corresponding request for this reponse\n"), std::string::npos)
        << ReadFile(log);
  }
}

// While node b's connect-back is awaited, node b sends connect data of the
// wrong length or that are no node id, or, as node b, answers with a header of another version:
// those are refused and the command still waits for node b, the second
// ends the command with the version error; the server goes on.
TEST_F(RemoteCommandTest, AWronglySizedConnectIsRefusedAndAnAnswerOfAnotherVersionEndsTheCommand) {
  struct Case {
    const char* name;
    std::vector<std::string> probe;  // the probe's words after its name
    const char* probe_says;
    const char* traced;
    const char* ends_with;
  } cases[] = {
      {"connect data of two bytes", {"connect", "2", "NODEA", "QBX$root"}, "FAILED",
       "WRONG LENGTH connect request ignored\n", "%QBX-F-ERRACCNOD, error accessing node NODEB\n"},
      {"connect data of 80 bytes that are no node id", {"connect", "2", "NODEA", "QBX$root", "80"}, "FAILED",
       "UNRECOGNIZABLE connect request ignored\n", "%QBX-F-ERRACCNOD, error accessing node NODEB\n"},
      {"an answer of the version before", {"answeras", "2", "NODEA", "QBX$root", "NODEB", "NODEB", "version"},
       "ANSWERED", "version mismatch\n", "%QBX-F-VERMISMAT, QBX version mismatch\n"},
      // A reply of no known kind is dropped; the node's own replies follow.
      {"an answer of an unknown reply code", {"answeras", "2", "NODEA", "QBX$root", "NODEB", "NODEB", "code"},
       "ANSWERED", "read unexpected type or length too short\n", "GENUINE\n"},
      // So is one too long to pass on to the command program.
      {"an answer too long to pass on", {"answeras", "2", "NODEA", "QBX$root", "NODEB", "NODEB", "big"},
       "ANSWERED", "read unexpected type or length too short\n", "GENUINE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Node b's remote shell does not connect back, and ends once the
    // control file is gone.
    const std::string hold = "\"$(dirname \"$0\")/hold\"";
    Make({"NODEA", "NODEB"},
         {{"NODEB", "touch \"$(dirname \"$0\")/b-called\"; while [ -e " + hold + " ]; do sleep 0.1; done"}});
    if (IsSkipped()) return;
    const fs::path control = nodes_->dir() / "hold", called = nodes_->dir() / "b-called", log = home_ / "cif.log";
    std::ofstream(control) << "";
    pid_t qbx = nodes_->Start(
        'a',
        Script("SET LOG /FILES=cif\\nSET MODE /UNSUPPORTED\\nSET TRACE /SUBSYSTEM=CIF\\n"
               "SHOW MODE /NODE=NODEB\\nSHOW AFTER\\n"),
        Env({"QBX_LOG_BUFFER_DISABLE=1"}));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(called); }, 30)) << nodes_->Output(qbx);
    nodes_->RunToEnd('a', {std::string(QBX_BIN_DIR) + "/qbx_probe", "qbxd"}, {}, 30);
    const std::vector<pid_t> csv = nodes_->RoleProcesses('a', "comserv");
    ASSERT_EQ(csv.size(), 1u);
    std::vector<std::string> argv = {std::string(QBX_BIN_DIR) + "/qbx_probe"};
    argv.insert(argv.end(), c.probe.begin(), c.probe.end());
    pid_t probe = nodes_->Start('b', argv);
    ASSERT_TRUE(nodes_->WaitFor(probe, c.probe_says, 30)) << nodes_->Output(probe);
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(log).find(c.traced) != std::string::npos; }, 30))
        << nodes_->Output(qbx) << ReadFile(log);
    fs::remove(control);
    EXPECT_TRUE(nodes_->WaitFor(qbx, "\\AFTER\\", 60)) << nodes_->Output(qbx);
    nodes_->Kill(probe);
    const std::string out = nodes_->Output(qbx);
    const char* expected[] = {c.ends_with, "\\AFTER\\"};
    ExpectInOrder(out, expected);
    EXPECT_EQ(out.find("GROUP name"), std::string::npos) << out;
    EXPECT_EQ(nodes_->RoleProcesses('a', "comserv"), csv);
  }
}

TEST_F(RemoteCommandTest, ASecondCommandWhileTheLinkIsComingUpWaitsAndBothAreAnswered) {
  Make({"NODEA", "NODEB"}, {{"NODEB", "touch \"$(dirname \"$0\")/b-called\"; sleep 3; {run}"}});
  if (IsSkipped()) return;
  fs::path called = nodes_->dir() / "b-called";
  // The first command turns on node b's unsupported mode: the second, sent
  // after it once the link is up, shows it.
  pid_t first =
      nodes_->Start('a', Script("SET MODE /UNSUPPORTED /NODE=NODEB\\nSHOW MODE /NODE=(NODEB,NODEA)\\n"), Env());
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(called); }, 30)) << nodes_->Output(first);
  std::string second = Run("SHOW MODE /NODE=(NODEB,NODEA)\\n");
  const char* expected[] = {"----NODEB", "connecting to remote node\n", "UNSUPPORTED mode is enabled\n",
                            "GROUP name is \"\"\n", "----NODEA", "GROUP name is \"\"\n"};
  ExpectInOrder(second, expected);
  EXPECT_TRUE(nodes_->WaitFor(first, "----NODEA", 60)) << nodes_->Output(first);
  EXPECT_EQ(nodes_->Output(first).find("%QBX-F"), std::string::npos) << nodes_->Output(first);
  EXPECT_EQ(second.find("%QBX-F"), std::string::npos) << second;
}

// The connect-back runs CONNECT on the other node with this node, the
// server's user (its first 32 characters) and group and the node it names;
// the command server's trace shows a new connection for the first command
// and the link it uses for the next. A user whose name is longer than a
// server's network object takes is still reached: both servers name their
// objects after its first 27 characters.
TEST_F(RemoteCommandTest, TheConnectBackNamesThisNodeAndItsUserAndTheTraceShowsTheConnection) {
  struct Case {
    const char* name;
    std::string group;  // the group of this node's and node b's servers
    std::string word;   // the connect-back's word for it
    std::string user;   // the user the nodes' programs run as (root if empty)
    std::string sent;   // the connect-back's name of it
  } cases[] = {
      {"no group", "", "/nogroup", "", "root"},
      {"a group", "OPS", "/group=OPS", "", "root"},
      {"a user name of 40 characters", "", "/nogroup", "abcdefghijklmnopqrstuvwxyz012345" "6789wxyz",
       "abcdefghijklmnopqrstuvwxyz012345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make({"NODEA", "NODEB"}, {{"NODEB", "echo \"$@\" > \"$(dirname \"$0\")/b-words\"; {run}"}}, c.user);
    if (IsSkipped()) return;
    const std::string set_group = c.group.empty() ? "" : "SET MODE /GROUP=" + c.group + "\\n";
    if (!c.group.empty()) nodes_->RunToEnd('b', {"sh", "-c", "printf '" + set_group + "' | " + Qbx()}, {}, 60);
    const std::string out = Run(set_group +
                                "SET LOG /FILES=cif\\n"
                                "SET MODE /UNSUPPORTED\\n"
                                "SET TRACE /SUBSYSTEM=CIF\\n"
                                "SHOW MODE /NODE=NODEB\\n"
                                "SHOW MODE /NODE=NODEB\\n"
                                "DISCONNECT SERVER\\n",
                                {"QBX_LOG_BUFFER_DISABLE=1"});
    EXPECT_EQ(out.find("%QBX-F"), std::string::npos) << out;
    const std::string words = "connect /remote=NODEA /user=" + c.sent + " " + c.word + " /node/node=NODEB";
    EXPECT_EQ(ReadFile(nodes_->dir() / "b-words"), words + "\n");
    const fs::path log = home_ / "cif.log";
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(log).find("knl_net_delete_object") != std::string::npos; }, 30))
        << out << ReadFile(log);
    // Each link event is traced with its connection and the connection's
    // node id; at the end both lists are.
    const std::string exec = "knl_remote_exec(qbx " + words + ")\n";
    const char* expected[] = {"do_remote_command New connection\n",
                              exec.c_str(),
                              "link event 7 (create): status normal successful completion, 80 bytes",
                              "link event 9 (accept): status normal successful completion",
                              "state cif_connected sequence 0 references 1 node NODEB child ", "node id: size 78 flags ",
                              "Reactivating commands for newly connected node NODEB", "do_remote_command Existing connection\n",
                              "link event 10 (write): status normal successful completion",
                              "state cif_connected sequence 0 references ", "node id: size 78 flags ",
                              "link event 11 (read): status normal successful completion",
                              "assuming dtype cif_net_cmd_rsp_t\n", "about to forward remote reply\n",
                              "found command, sending to ipchdl ", "forwarded\n",
                              "do_remote_command Existing connection\n",
                              "remote clients: 0\n", "remote servers: 1\n",
                              "state cif_connected sequence 0 references ", "node id: size 78 flags ",
                              "knl_net_close_link(NODEB)"};
    ExpectInOrder(ReadFile(log), expected);
    // Taking the connect request ends the connect-back's time-out. The
    // accept's event is the only one outstanding as it arrives; the first
    // write's finds it done and the read under way.
    const std::string connection = ".*\n.*state cif_connected sequence 0 references ";
    for (const std::string& line : {"link event 9 \\(accept\\)" + connection + "1 node NODEB child [0-9]+ timer 0\n",
                                    "link event 10 \\(write\\)" + connection + "2 node NODEB child "})
      EXPECT_TRUE(std::regex_search(ReadFile(log), std::regex(line))) << line << "\n" << ReadFile(log);
    // A connection and its link are named by their addresses, "0x" once.
    EXPECT_TRUE(std::regex_search(ReadFile(log), std::regex("connection 0x[0-9a-f]+: link 0x[0-9a-f]+:"))) << ReadFile(log);
    EXPECT_EQ(ReadFile(log).find("0x0x"), std::string::npos) << ReadFile(log);
  }
}

// A request that has had its final reply is done with its link: when the
// link is lost later, there is no command left on it to abandon.
TEST_F(RemoteCommandTest, ARequestAnsweredInFullIsNotAbandonedWhenItsLinkIsLostLater) {
  Make({"NODEA", "NODEB"});
  if (IsSkipped()) return;
  const fs::path log = home_ / "cif", started = home_ / "do-started", release = home_ / "do-release";
  const fs::path trace = log.string() + ".log";
  // The session stays, its requests with it, until the link is lost.
  const pid_t qbx = nodes_->Start(
      'a',
      Script(TraceTo(log) + "SHOW MODE /NODE=NODEB\\nDISCONNECT SERVER /NODE=NODEB\\nDO_COMMAND touch " +
             started.string() + "; while [ ! -e " + release.string() + " ]; do sleep 0.1; done\\n"),
      Env({"QBX_LOG_BUFFER_DISABLE=1"}));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(started); }, 60)) << nodes_->Output(qbx);
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(trace).find("link event 12 (close)") != std::string::npos; }, 30))
      << ReadFile(trace);
  // The server has handled the close by the time it answers the next
  // command.
  const std::string next = Run("SHOW MODE\\n");
  EXPECT_NE(next.find("GROUP name is"), std::string::npos) << next;
  std::ofstream(release) << "";
  ASSERT_TRUE(nodes_->WaitFor(qbx, "SRVDISCON", 30)) << nodes_->Output(qbx);
  const std::string out = nodes_->Output(qbx);
  const char* expected[] = {"GROUP name is", "%QBX-I-SRVDISCON, server disconnected on node NODEB"};
  ExpectInOrder(out, expected);
  EXPECT_EQ(out.find("%QBX-F"), std::string::npos) << out;
  const std::string text = ReadFile(trace);
  EXPECT_NE(text.find("Closing failed connection using remembered handle\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("abandon command, NODEB"), std::string::npos) << text;
  // The closed link is forgotten: the server's shut-down has no link of
  // node b left to close.
  Run("DISCONNECT SERVER\\n");
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(trace).find("knl_net_delete_object") != std::string::npos; }, 30))
      << ReadFile(trace);
  EXPECT_EQ(ReadFile(trace).find("knl_net_close_link(NODEB)"), std::string::npos) << ReadFile(trace);
  // Its close gave back the reference the link held: the shut-down lists
  // the record with none.
  EXPECT_TRUE(std::regex_search(
      ServerLines(ReadFile(trace)),
      std::regex("remote servers: 1\n[^\n]*state cif_no_connection sequence 0 references 0 node NODEB ")))
      << ReadFile(trace);
  nodes_->Kill(qbx);
}

// At its shut-down the server closes the links it opened before those it
// took: here it opened one by a CONNECT to a stand-in on node b, under the
// name tcp.NODEB, and took the one node b's server opened back for its
// command for node b.
TEST_F(RemoteCommandTest, TheShutDownClosesTheLinksTheServerOpenedFirst) {
  Make({"NODEA", "NODEB"});
  if (IsSkipped()) return;
  const pid_t b = LinkStandIn({"NODEB", "NODEA", "2", "-", "stay"}, "QBX$probe", 'b');
  ASSERT_NE(b, 0);
  const fs::path log = home_ / "cif", trace = log.string() + ".log";
  const std::string out =
      Run(TraceTo(log) + "SHOW MODE /NODE=NODEB\\nCONNECT /REMOTE_NODE=tcp.NODEB /USER=probe\\n",
          {"QBX_LOG_BUFFER_DISABLE=1"});
  EXPECT_EQ(out.find("%QBX-F"), std::string::npos) << out;
  ASSERT_TRUE(nodes_->WaitFor(b, "FINAL")) << nodes_->Output(b) << out;
  Run("DISCONNECT SERVER\\n");
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(trace).find("knl_net_delete_object") != std::string::npos; }, 30))
      << ReadFile(trace);
  const char* expected[] = {"remote clients: 1\n", "remote servers: 1\n", "knl_net_close_link(tcp.NODEB)\n",
                            "knl_net_close_link(NODEB)\n", "knl_net_delete_object"};
  ExpectInOrder(ReadFile(trace), expected);
  // Each list numbers its records from a counter of its own: the record
  // the CONNECT made after the servers list's is the first of its list.
  EXPECT_TRUE(std::regex_search(
      ServerLines(ReadFile(trace)),
      std::regex("remote clients: 1\n[^\n]*state cif_connected sequence 0 references [0-9]+ node tcp\\.NODEB ")))
      << ReadFile(trace);
  nodes_->Kill(b);
}

// A request that comes over the link is traced as it arrives, as one from
// the node's own programs is, and again by the pass that runs it.
TEST_F(RemoteCommandTest, ARequestFromAnotherNodeIsTracedAsItArrives) {
  Make({"NODEA", "NODEB"});
  if (IsSkipped()) return;
  const fs::path log = nodes_->dir() / "cifb";
  const std::string out = RunTracedOnNodeB(log, "SHOW MODE /NODE=NODEB\\n");
  EXPECT_EQ(out.find("%QBX-F"), std::string::npos) << out;
  const std::string request = "code srv_cmd command SHOW MODE /NODE=NODEB\n";
  auto count = [&] {
    const std::string text = ReadFile(fs::path(log.string() + ".log"));
    size_t n = 0;
    for (size_t at = text.find(request); at != std::string::npos; at = text.find(request, at + 1)) ++n;
    return n;
  };
  EXPECT_TRUE(WaitUntil([&] { return count() >= 2; }, 30)) << out << ReadFile(fs::path(log.string() + ".log"));
  // What arrives on a link this server opened is a request.
  EXPECT_NE(ReadFile(fs::path(log.string() + ".log")).find("assuming dtype cif_cmd_req_t\n"), std::string::npos)
      << ReadFile(fs::path(log.string() + ".log"));
  // The server's shut-down lists that link among those it opened.
  Run("DISCONNECT SERVER /NODE=NODEB\\n");
  const fs::path trace = log.string() + ".log";
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(trace).find("knl_net_delete_object") != std::string::npos; }, 30))
      << ReadFile(trace);
  EXPECT_TRUE(std::regex_search(
      ServerLines(ReadFile(trace)),
      std::regex("remote clients: 1\n[^\n]*state cif_connected sequence 0 references [0-9]+ node NODEA ")))
      << ReadFile(trace);
}

// A command on the other node whose output comes faster than the link takes
// it: the replies wait behind the write under way and come out in order,
// each once.
TEST_F(RemoteCommandTest, RepliesQueuedBehindAWriteOnTheLinkComeOutInOrder) {
  Make({"NODEA", "NODEB"});
  if (IsSkipped()) return;
  const fs::path log = nodes_->dir() / "cifb";
  const std::string out = RunTracedOnNodeB(log, "DO_COMMAND /NODE=NODEB seq -w 1 400\\n");
  EXPECT_EQ(out.find("%QBX-F"), std::string::npos) << out;
  std::string lines;
  for (int i = 1; i <= 400; ++i) {
    char line[8];
    std::snprintf(line, sizeof line, "%03d\n", i);
    lines += line;
  }
  const fs::path trace = log.string() + ".log";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(trace).find("queueing net_write") != std::string::npos; }, 30))
      << ReadFile(trace);
  // A write that completes while another waits hands its reference on to
  // that one: with the read under way, the record is never seen with
  // fewer than two.
  EXPECT_FALSE(std::regex_search(ServerLines(ReadFile(trace)),
                                  std::regex("link event 10 \\(write\\).*\n.*references [01] node")))
      << ReadFile(trace);
  const size_t at = out.find(lines);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find("001\n", at + 1), std::string::npos) << out;
}

// A request on a link whose code no server runs is dropped as a message
// that cannot be read; the link stays and the next request is answered.
TEST_F(RemoteCommandTest, ARequestOfAnUnknownCodeOnALinkIsDroppedAndTheNextIsAnswered) {
  Make({"NODEA", "NODEB"});
  if (IsSkipped()) return;
  const pid_t a = LinkStandIn({"NODEA", "NODEB", "4"});
  ASSERT_NE(a, 0);
  const fs::path log = nodes_->dir() / "cifb";
  const fs::path trace = log.string() + ".log";
  const std::string connect = ConnectFromB(log);
  EXPECT_EQ(connect.find("%QBX-F"), std::string::npos) << connect;
  ASSERT_TRUE(nodes_->WaitFor(a, "FINAL")) << nodes_->Output(a);
  const std::string out = nodes_->Output(a);
  const char* expected[] = {"CONNECTED", "GROUP name is", "FINAL normal successful completion: "};
  ExpectInOrder(out, expected);
  EXPECT_EQ(out.find("LOST"), std::string::npos) << out;
  // Node b reads what comes on the link it opened as a request, and says
  // it cannot read this one.
  EXPECT_TRUE(std::regex_search(
      ServerLines(ReadFile(trace)),
      std::regex("assuming dtype cif_cmd_req_t\n[^\n]*read unexpected type or length too short\n")))
      << ReadFile(trace);
  EXPECT_EQ(nodes_->RoleProcesses('b', "comserv").size(), 1u);
  // The stand-in ends and the link closes: each of its events has been
  // counted off, and a later CONNECT takes the record again.
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(trace).find("link event 12 (close)") != std::string::npos; }, 40))
      << ReadFile(trace);
  ConnectFromB(log);
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(trace).find("recycled connection\n") != std::string::npos; }, 30))
      << ReadFile(trace);
  EXPECT_EQ(ReadFile(trace).find("ANOMALY: recycling"), std::string::npos) << ReadFile(trace);
}

// A CONNECT for a name with a transport's prefix goes over that transport
// to the node the rest of the name names.
TEST_F(RemoteCommandTest, AConnectForANameWithATransportPrefixReachesTheNodeTheRestNames) {
  Make({"NODEA", "NODEB"});
  if (IsSkipped()) return;
  // With nothing listening yet, the error names the node as given.
  const std::string refused = ConnectFromB({}, "tcp.NODEA");
  EXPECT_NE(refused.find("%QBX-F-ERRACCNOD, error accessing node tcp.NODEA\n"), std::string::npos) << refused;
  const pid_t a = LinkStandIn({"NODEA", "NODEB", "2"});
  ASSERT_NE(a, 0);
  // The other transport's prefix does not reach the TCP listener: that
  // transport is not enabled on these nodes.
  const std::string other = ConnectFromB({}, "vnp.NODEA");
  EXPECT_NE(other.find("%QBX-F-ERRACCNOD, error accessing node vnp.NODEA\n"), std::string::npos) << other;
  const std::string connect = ConnectFromB({}, "tcp.NODEA");
  EXPECT_EQ(connect.find("%QBX-F"), std::string::npos) << connect;
  ASSERT_TRUE(nodes_->WaitFor(a, "FINAL")) << nodes_->Output(a) << connect;
  const char* expected[] = {"CONNECTED", "FINAL normal successful completion: "};
  ExpectInOrder(nodes_->Output(a), expected);
}

// A CONNECT reaches the command server of the user it names on the node
// it names: with no transport's prefix, by the second preferred transport
// when the first cannot be used (node b prefers the other transport, which
// is not enabled on these nodes, and the CONNECT, the first command on
// node b, starts its server with that preference); for a user whose name
// is longer than a server's network object takes, at the object that
// user's server listens at, named after the name's first 27 characters.
TEST_F(RemoteCommandTest, AConnectReachesTheServerOfTheUserItNames) {
  struct Case {
    const char* name;
    std::vector<std::string> env;
    std::string user;
  } cases[] = {
      {"the first preferred transport unusable", {"QBX_PREF_PROT=QBX_VNP_FIRST"}, "probe"},
      {"a user name of 40 characters", {}, "abcdefghijklmnopqrstuvwxyz012345" "6789wxyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make({"NODEA", "NODEB"});
    if (IsSkipped()) return;
    const pid_t a = LinkStandIn({"NODEA", "NODEB", "2"}, "QBX$" + c.user.substr(0, 27));
    ASSERT_NE(a, 0);
    const std::string connect = ConnectFromB({}, "NODEA", c.env, c.user);
    EXPECT_EQ(connect.find("%QBX-F"), std::string::npos) << connect;
    ASSERT_TRUE(nodes_->WaitFor(a, "FINAL")) << nodes_->Output(a) << connect;
    const char* expected[] = {"CONNECTED", "FINAL normal successful completion: "};
    ExpectInOrder(nodes_->Output(a), expected);
  }
}

// Node a's command server ends while node b runs a command for it: the
// command's output, which has no link to go on, is dropped, and node b's
// server goes on.
TEST_F(RemoteCommandTest, AReplyForANodeWhoseLinkIsGoneIsDroppedAndTheServerGoesOn) {
  Make({"NODEA", "NODEB"});
  if (IsSkipped()) return;
  const fs::path started = nodes_->dir() / "do-started", hold = nodes_->dir() / "do-hold", log = nodes_->dir() / "cifb";
  const fs::path trace = log.string() + ".log";
  std::ofstream(hold) << "";
  const pid_t qbx = nodes_->Start(
      'a',
      Script(TraceTo(log, " /NODE=NODEB") + "DO_COMMAND /NODE=NODEB touch " + started.string() + "; while [ -e " +
             hold.string() + " ]; do sleep 0.1; done; echo late\\n"),
      Env({"QBX_LOG_BUFFER_DISABLE=1"}));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(started); }, 60)) << nodes_->Output(qbx);
  const std::vector<pid_t> csv = nodes_->RoleProcesses('b', "comserv");
  ASSERT_EQ(csv.size(), 1u);
  const std::string disconnect = Run("DISCONNECT SERVER\\n");
  EXPECT_NE(disconnect.find("%QBX-I-SRVDISCON"), std::string::npos) << disconnect;
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(trace).find("link event 12 (close)") != std::string::npos; }, 30))
      << ReadFile(trace);
  fs::remove(hold);
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(trace).find("cannot reply to node NODEA\n") != std::string::npos; }, 30))
      << ReadFile(trace);
  const std::string again = nodes_->RunToEnd('b', {"sh", "-c", "printf 'SHOW MODE\\n' | " + Qbx()}, {}, 60);
  EXPECT_NE(again.find("GROUP name is"), std::string::npos) << again;
  EXPECT_EQ(nodes_->RoleProcesses('b', "comserv"), csv);
  nodes_->Kill(qbx);
}

// A second CONNECT for a node while the first still waits for the far end
// to take the link is let be: it ends without an error, and the first ends
// well once the far end takes the link.
TEST_F(RemoteCommandTest, ASecondConnectWhileTheFirstIsStillUnansweredIsLetBe) {
  Make({"NODEA", "NODEB"});
  if (IsSkipped()) return;
  // The stand-in holds the connect request while this file is there.
  const fs::path hold = nodes_->dir() / "hold_accept";
  std::ofstream(hold) << "";
  const pid_t a = LinkStandIn({"NODEA", "NODEB", "2", hold.string()});
  ASSERT_NE(a, 0);
  const fs::path log = nodes_->dir() / "cifb";
  const fs::path trace = log.string() + ".log";
  const pid_t first = nodes_->Start(
      'b', {"sh", "-c", "printf '" + TraceTo(log) + "CONNECT /REMOTE_NODE=NODEA /USER=probe\\nSHOW AFTER\\n' | " + Qbx()},
      {"QBX_LOG_BUFFER_DISABLE=1"});
  ASSERT_TRUE(nodes_->WaitFor(a, "REQUEST", 60)) << nodes_->Output(a) << nodes_->Output(first);
  const std::string second = ConnectFromB();
  EXPECT_EQ(second.find("%QBX-F"), std::string::npos) << second;
  EXPECT_TRUE(WaitUntil(
      [&] {
        return ReadFile(trace).find("ignoring new connect request while closing or opening connection") !=
               std::string::npos;
      },
      30))
      << ReadFile(trace);
  // Still one request at the far end, and the first CONNECT still waits.
  EXPECT_EQ(nodes_->Output(first).find("\\AFTER\\"), std::string::npos) << nodes_->Output(first);
  fs::remove(hold);
  ASSERT_TRUE(nodes_->WaitFor(first, "\\AFTER\\", 60)) << nodes_->Output(first) << ReadFile(trace);
  const std::string out = nodes_->Output(first);
  EXPECT_EQ(out.find("%QBX-F"), out.find("%QBX-F-IVKEYW")) << out;
  const char* traced[] = {"cif_do_connect_command new connection\n",
                          "ignoring new connect request while closing or opening connection",
                          "completing connect command\n"};
  ExpectInOrder(ReadFile(trace), traced);
  ASSERT_TRUE(nodes_->WaitFor(a, "FINAL")) << nodes_->Output(a);
  const std::string far = nodes_->Output(a);
  EXPECT_EQ(far.find("REQUEST", far.find("REQUEST") + 1), std::string::npos) << far;
  EXPECT_EQ(nodes_->RoleProcesses('b', "comserv").size(), 1u);
}

// A CONNECT on node b for this node while node b's link to it is up does
// nothing more: it ends without an error, and the link still serves.
TEST_F(RemoteCommandTest, AConnectForANodeWhoseLinkIsUpDoesNothingMore) {
  Make({"NODEA", "NODEB"});
  if (IsSkipped()) return;
  std::string out = Run("SHOW MODE /NODE=NODEB\\n");
  ASSERT_NE(out.find("GROUP name is"), std::string::npos) << out;
  // A CONNECT for a name that does not resolve ends with the node's error;
  // the server goes on.
  const std::string again = nodes_->RunToEnd(
      'b',
      {"sh", "-c",
       "printf 'CONNECT /REMOTE_NODE=NODEA /USER=root\\nCONNECT /REMOTE_NODE=NOSUCHNODE /USER=root\\nSHOW AFTER\\n' | " +
           Qbx()},
      {}, 60);
  const std::string unknown = "%QBX-F-ERRACCNOD, error accessing node NOSUCHNODE\n";
  const char* expected[] = {unknown.c_str(), "%QBX-F-IVKEYW", "\\AFTER\\"};
  ExpectInOrder(again, expected);
  EXPECT_EQ(again.find("%QBX-F"), again.find(unknown)) << again;
  out = Run("SHOW MODE /NODE=NODEB\\n");
  EXPECT_NE(out.find("GROUP name is"), std::string::npos) << out;
  EXPECT_EQ(out.find("%QBX-F"), std::string::npos) << out;
  EXPECT_EQ(nodes_->RoleProcesses('b', "comserv").size(), 1u);
}

// A CONNECT whose far end answers as another node, or with accept data
// that are no node id, is refused: the link is closed, the CONNECT ends
// with the node's error and the server goes on.
TEST_F(RemoteCommandTest, AConnectAnsweredAsAnotherNodeIsRefusedAndTheServerGoesOn) {
  struct Case {
    const char* name;
    const char* answers_as;  // the stand-in's NODE word
    std::vector<const char*> anomalies;
  } cases[] = {
      {"node b's own id", "NODEB",
       {"ANOMALY: Does not seem to be the node we were trying to connect to\n",
        "ANOMALY: Connected to node we were not trying to connect to\n", "connect FAILED status "}},
      {"80 bytes that are no node id", "-", {"ANOMALY: accept data are no node id\n", "connect FAILED status "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make({"NODEA", "NODEB"});
    if (IsSkipped()) return;
    const pid_t a = LinkStandIn({c.answers_as, "NODEB", "2"});
    ASSERT_NE(a, 0);
    const fs::path refused = nodes_->dir() / "cifb-refused";
    const std::string connect = ConnectFromB(refused);
    EXPECT_NE(connect.find("%QBX-F-ERRACCNOD, error accessing node NODEA"), std::string::npos) << connect;
    // The connect's event is traced as it arrives; the far end's answer
    // does not name the node, so the link is not to it.
    const std::string text = ReadFile(refused.string() + ".log");
    EXPECT_NE(text.find("link event 8 (connect): status normal successful completion, 80 bytes"), std::string::npos)
        << text;
    size_t at = 0;
    for (const char* anomaly : c.anomalies) {
      at = text.find(anomaly, at);
      ASSERT_NE(at, std::string::npos) << anomaly << "\n" << text;
    }
    const std::vector<pid_t> csv = nodes_->RoleProcesses('b', "comserv");
    ASSERT_EQ(csv.size(), 1u);
    // The refused link's close has come in by the time the next command runs.
    ASSERT_TRUE(nodes_->WaitFor(a, "LOST")) << nodes_->Output(a);
    const std::string again = nodes_->RunToEnd('b', {"sh", "-c", "printf 'SHOW MODE\\n' | " + Qbx()}, {}, 60);
    EXPECT_NE(again.find("GROUP name is"), std::string::npos) << again;
    EXPECT_EQ(nodes_->RoleProcesses('b', "comserv"), csv);
    // A later CONNECT for the node takes the refused connection again.
    const fs::path log = nodes_->dir() / "cifb";
    ConnectFromB(log);
    const fs::path trace = log.string() + ".log";
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(trace).find("recycled connection\n") != std::string::npos; }, 30))
        << ReadFile(trace);
    // The refused connect's event is no longer outstanding.
    EXPECT_EQ(ReadFile(trace).find("ANOMALY: recycling"), std::string::npos) << ReadFile(trace);
    // Its link fails, the stand-in being gone: the status is traced as a
    // message shows it, one "%" in front.
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(trace).find("connect FAILED status %") != std::string::npos; }, 30))
        << ReadFile(trace);
    EXPECT_EQ(ReadFile(trace).find("FAILED status %%"), std::string::npos) << ReadFile(trace);
    // The recycled record took the next number of the list.
    EXPECT_NE(ReadFile(trace).find("state cif_connecting sequence 1 "), std::string::npos) << ReadFile(trace);
  }
}

// A command for the node that comes while the new link's accept data are
// still on their way (held back below the command server) waits with the
// link, as while it comes up, and goes once those data are out; the first
// command goes too, and each is sent once, in either I/O mode.
TEST_F(RemoteCommandTest, ACommandWhileTheAcceptDataAreStillBeingWrittenWaitsAndGoesOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> env;
  } cases[] = {
      {"select mode", {}},
      {"event mode", {"QBX_USE_WINSOCK2_EVENTS=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make({"NODEA", "NODEB"});
    if (IsSkipped()) return;
    const std::string control = (nodes_->dir() / "hold_send").string();
    const fs::path hold = control + "." + nodes_->host('a');
    std::ofstream(hold) << "";
    std::vector<std::string> env = c.env;
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back("LD_PRELOAD=" + std::string(SLOW_SYNC_LIBRARY));
    env.push_back("QBX_TEST_HOLD_SEND=" + control);
    env.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":verify_asan_link_order=0");
    env.push_back("QBX_LOG_BUFFER_DISABLE=1");
    const fs::path log = home_ / "cif.log";
    pid_t first = nodes_->Start(
        'a', Script("SET LOG /FILES=cif\\nSET MODE /UNSUPPORTED\\nSET TRACE /SUBSYSTEM=CIF\\n"
                    "SHOW MODE /NODE=NODEB\\nSHOW AFTER\\n"),
        Env(env));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(log).find("solicited connection\n") != std::string::npos; }, 60))
        << nodes_->Output(first) << ReadFile(log);
    const std::vector<pid_t> csv = nodes_->RoleProcesses('a', "comserv");
    ASSERT_EQ(csv.size(), 1u);
    pid_t second = nodes_->Start('a', Script("SHOW MODE /NODE=NODEB\\nSHOW AFTER\\n"), Env(env));
    EXPECT_TRUE(nodes_->WaitFor(second, "connecting to remote node\n", 30)) << nodes_->Output(second) << ReadFile(log);
    EXPECT_EQ(nodes_->RoleProcesses('a', "comserv"), csv);
    EXPECT_EQ(nodes_->Output(second).find("GROUP name"), std::string::npos) << nodes_->Output(second);
    fs::remove(hold);
    for (pid_t p : {first, second}) {
      EXPECT_TRUE(nodes_->WaitFor(p, "\\AFTER\\", 60)) << nodes_->Output(p) << ReadFile(log);
      const std::string out = nodes_->Output(p);
      // SHOW AFTER, which no server knows, marks the end.
      const char* expected[] = {"GROUP name is \"\"\n", "%QBX-F-IVKEYW", "\\AFTER\\"};
      ExpectInOrder(out, expected);
      EXPECT_EQ(out.find("GROUP name", out.find("GROUP name") + 1), std::string::npos) << out;
      EXPECT_EQ(out.find("%QBX-F"), out.find("%QBX-F-IVKEYW")) << out;
    }
    EXPECT_EQ(nodes_->RoleProcesses('a', "comserv"), csv);
    // The second waited while the accept data were on their way.
    EXPECT_NE(ReadFile(log).find("do_remote_command Pending connection\n"), std::string::npos) << ReadFile(log);
    // Each request went over the link once.
    const std::string sent = "do_remote_command Existing connection\n", text = ReadFile(log);
    size_t n = 0;
    for (size_t at = text.find(sent); at != std::string::npos; at = text.find(sent, at + 1)) ++n;
    EXPECT_EQ(n, 2u) << text;
  }
}

// A command for a further name of node b whose name no longer resolves by
// the time node b connects back: once the link is up the command ends with
// the error and its final reply, and does not wait for the link to close.
TEST_F(RemoteCommandTest, ACommandWhoseNodeNameNoLongerResolvesWhenItsLinkIsUpEndsThen) {
  Make({"NODEA", "NODEB"});
  if (IsSkipped()) return;
  nodes_->AddName('b', "NODEBALIAS");
  // The remote shell does not connect back, and ends once the control file
  // is gone: the probe is node b.
  const fs::path control = nodes_->dir() / "hold", called = nodes_->dir() / "b-called";
  std::ofstream(shell_) << "#!/bin/sh\ntouch '" + called.string() + "'\nwhile [ -e '" + control.string() +
                               "' ]; do sleep 0.1; done\n";
  std::ofstream(control) << "";
  pid_t qbx = nodes_->Start('a', Script("SHOW MODE /NODE=NODEBALIAS\\nSHOW AFTER\\n"), Env());
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(called); }, 30)) << nodes_->Output(qbx);
  const std::string probe_program = std::string(QBX_BIN_DIR) + "/qbx_probe";
  nodes_->RunToEnd('a', {probe_program, "qbxd"}, {}, 30);
  nodes_->DropName("NODEBALIAS");
  pid_t probe = nodes_->Start('b', {probe_program, "connectas", "2", "NODEA", "QBX$root", "NODEB"});
  ASSERT_TRUE(nodes_->WaitFor(probe, "CONNECTED", 30)) << nodes_->Output(probe);
  EXPECT_TRUE(nodes_->WaitFor(qbx, "\\AFTER\\", 60)) << nodes_->Output(qbx);
  const std::string out = nodes_->Output(qbx), error = "%QBX-F-ERRACCNOD, error accessing node NODEBALIAS\n";
  // Ended once, while the link still stands; not again by its close.
  EXPECT_NE(out.find(error), std::string::npos) << out;
  EXPECT_EQ(out.find(error, out.find(error) + 1), std::string::npos) << out;
  EXPECT_EQ(nodes_->Output(probe).find("LOST"), std::string::npos) << nodes_->Output(probe);
  fs::remove(control);
  nodes_->Kill(probe);
}

TEST_F(RemoteCommandTest, AConnectBackThatNeverConnectsEndsTheCommandAfterItsTimeOut) {
  // The shell's output is shown and renews the time-out; then nothing
  // comes for longer than the 30 seconds, long before the shell would end
  // (or the run is given up).
  Make({"NODEA", "NODEB"},
       {{"NODEB", "echo trying; sleep 2; echo still trying; echo $$ > \"$(dirname \"$0\")/b-pid\"; exec sleep 300"}});
  if (IsSkipped()) return;
  std::string out = Run(
      "SET LOG /FILES=cif\\nSET MODE /UNSUPPORTED\\nSET TRACE /SUBSYSTEM=CIF\\n"
      "SHOW MODE /NODE=NODEB\\nSHOW AFTER\\n",
      {"QBX_LOG_BUFFER_DISABLE=1"});
  const char* expected[] = {"trying\n", "still trying\n", "%QBX-F-ERRACCNOD, error accessing node NODEB", "\\AFTER\\"};
  ExpectInOrder(out, expected);
  EXPECT_EQ(out.find("GROUP name"), std::string::npos) << out;
  // The time-out starts with the connect-back, before the shell has said
  // anything, and is traced as it arrives, with the connection it ends and
  // the command it abandons.
  const char* traced[] = {"starting connect timeout ", "=knl_remote_exec(qbx connect ",
                          "restarting existing connect timeout ",
                          "connect time-out for connection key 1\n",
                          "state cif_connecting sequence 0 references 0 node NODEB child ",
                          "node id: size 78 flags ", "tell clients about timeout\n", "abandon command, NODEB\n"};
  ExpectInOrder(ReadFile(home_ / "cif.log"), traced);
  // The time-out counts its 30 seconds from the last piece of output.
  const std::string text = ReadFile(home_ / "cif.log");
  const std::string timed_out = "connect time-out for connection key 1\n";
  const std::string restart = "restarting existing connect timeout ";
  const size_t end = text.find(timed_out);
  ASSERT_NE(end, std::string::npos) << text;
  const size_t last = text.rfind(restart, end);
  ASSERT_NE(last, std::string::npos) << text;
  const long from = TracedAt(text, restart, last), to = TracedAt(text, timed_out);
  ASSERT_GE(from, 0) << text;
  ASSERT_GE(to, 0) << text;
  EXPECT_GE((to - from + 86400) % 86400, 30) << text;
  // And it does not wait much longer. The bound is loose on purpose: on a
  // loaded machine the timer may fire late, but a time-out of 45 seconds
  // still shows.
  EXPECT_LT((to - from + 86400) % 86400, 40) << text;
  // The connect-back is killed: its process goes (or is left only to be
  // reaped).
  const std::string pid = ReadFile(nodes_->dir() / "b-pid");
  ASSERT_FALSE(pid.empty());
  const fs::path stat = "/proc/" + pid.substr(0, pid.find('\n')) + "/stat";
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::string text = ReadFile(stat);
        return text.empty() || text.find(") Z ") != std::string::npos;
      },
      10))
      << ReadFile(stat);
}

// A connect-back that cannot be started (the remote shell refuses the
// group's word) holds no place of the quota, and only its time-out ends the
// command; the next command for the node then tries again.
TEST_F(RemoteCommandTest, AConnectBackThatCannotStartHoldsNoPlaceAndEndsWithItsTimeOut) {
  Make({"NODEA", "NODEB", "NODEC"});
  if (IsSkipped()) return;
  const fs::path log = home_ / "cif.log";
  // The server outlasts the time-out however long it stays idle.
  const std::vector<std::string> env = {"QBX_SUBPROCESS_QUOTA=1", "QBX_LOG_BUFFER_DISABLE=1", "CSV_TIMEOUT=120",
                                        "QBX_REMOTE_SHELL=" + shell_.string()};
  // The group's own command server runs the commands.
  const std::string group = "SET MODE /GROUP=OP$S\\n";
  const std::string b_exec = "0=knl_remote_exec(qbx connect /remote=NODEA /user=root /group=OP$S /node/node=NODEB)";
  const auto count = [&](const std::string& what) {
    const std::string text = ReadFile(log);
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // The first session stays, and with it the server, until `release` is
  // there.
  const fs::path release = home_ / "release";
  const pid_t first = nodes_->Start(
      'a',
      {"sh", "-c",
       "cd " + home_.string() + " && (printf '" + group +
           "SET LOG /FILES=cif\\nSET MODE /UNSUPPORTED\\nSET TRACE /SUBSYSTEM=CIF\\n"
           "SHOW MODE /NODE=NODEB\\nSHOW AFTER\\n'; while [ ! -e " +
           release.string() + " ]; do sleep 0.1; done) | " + Qbx()},
      env);
  ASSERT_TRUE(WaitUntil([&] { return count(b_exec) == 1; }, 30)) << nodes_->Output(first) << ReadFile(log);
  // A command for another node meanwhile finds the place free.
  const std::string c_exec = "=knl_remote_exec(qbx connect /remote=NODEA /user=root /group=OP$S /node/node=NODEC)";
  const std::string waiting = "EXEC already 1 subprocesses outstanding";
  const pid_t other = nodes_->Start('a', Script(group + "SHOW MODE /NODE=NODEC\\nSHOW AFTER\\n"), env);
  EXPECT_TRUE(WaitUntil([&] { return count(c_exec) + count(waiting) > 0; }, 30)) << ReadFile(log);
  EXPECT_EQ(count(waiting), 0u) << ReadFile(log);
  // Only the time-out ends the first command.
  ASSERT_TRUE(nodes_->WaitFor(first, "\\AFTER\\", 60)) << nodes_->Output(first) << ReadFile(log);
  const char* expected[] = {"%QBX-F-ERRACCNOD, error accessing node NODEB\n", "\\AFTER\\"};
  ExpectInOrder(nodes_->Output(first), expected);
  const char* traced[] = {b_exec.c_str(), "connect time-out for connection key 1\n", "tell clients about timeout\n",
                          "abandon command, NODEB\n"};
  ExpectInOrder(ReadFile(log), traced);
  ASSERT_TRUE(nodes_->WaitFor(other, "\\AFTER\\", 60)) << nodes_->Output(other) << ReadFile(log);
  // The time-out left no connection: the next command for node b opens it
  // again and tries the connect-back once more.
  const pid_t next = nodes_->Start('a', Script(group + "SHOW MODE /NODE=NODEB\\n"), env);
  EXPECT_TRUE(WaitUntil([&] { return count(b_exec) == 2 || count("do_remote_command Pending connection") > 0; }, 30))
      << nodes_->Output(next) << ReadFile(log);
  EXPECT_EQ(count("do_remote_command Reopen connection\n"), 1u) << ReadFile(log);
  EXPECT_EQ(count(b_exec), 2u) << ReadFile(log);
  // The time-out forgot its timer: the reopened connection starts a new one
  // rather than restarting the one that has fired.
  {
    const std::string text = ReadFile(log);
    const size_t reopen = text.find("do_remote_command Reopen connection\n");
    ASSERT_NE(reopen, std::string::npos) << text;
    const size_t exec = text.find(b_exec, reopen);
    ASSERT_NE(exec, std::string::npos) << text;
    const std::string between = text.substr(reopen, exec - reopen);
    EXPECT_NE(between.find("starting connect timeout "), std::string::npos) << between;
    EXPECT_EQ(between.find("restarting existing connect timeout "), std::string::npos) << between;
  }
  std::ofstream(release) << "";
  nodes_->Kill(next);
}

// Where the remote shell cannot be run, the command says which program was
// tried and what to do, before the node's error; the session goes on.
TEST_F(RemoteCommandTest, ARemoteShellThatCannotBeRunIsNamedWithWhatToDo) {
  struct Case {
    const char* name;
    std::string shell;  // QBX_REMOTE_SHELL, or empty for the default
    std::string said;
  } cases[] = {
      {"the default ssh, not installed", "",
       "The remote shell \"ssh\" could not be started: there is no such program on the PATH.\n"
       "  Commands for other nodes need the ssh client: install the package openssh-client.\n"},
      {"a named shell that is not there", "/usr/lib/no-such-shell -q",
       "The remote shell \"/usr/lib/no-such-shell\" could not be started: there is no such program.\n"
       "  QBX_REMOTE_SHELL names it: name a remote shell that is installed.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nodes of the case's own: the command server that the session starts
    // has the session's environment.
    Make({"NODEA", "NODEB"});
    if (IsSkipped()) return;
    // A PATH whose only folder holds no ssh, as on a machine without the
    // ssh client.
    const fs::path no_ssh = nodes_->dir() / "path-without-ssh";
    fs::create_directories(no_ssh);
    const std::string shell = c.shell.empty() ? "" : "QBX_REMOTE_SHELL='" + c.shell + "' ";
    const std::string out =
        RunToEnd(*nodes_,
                 {"sh", "-c",
                  "cd " + home_.string() + " && printf 'SHOW FACILITY /NODE=(NODEB)\\nSHOW AFTER\\n' | PATH=" +
                      no_ssh.string() + " " + shell + "CSV_TIMEOUT=30 " + Qbx()},
                 {}, 120);
    // What the remote shell's child said, whole, then the node's error.
    const std::string said = c.said + "%QBX-F-ERRACCNOD, error accessing node NODEB\n";
    const char* expected[] = {said.c_str(), "\\AFTER\\"};
    ExpectInOrder(out, expected);
  }
}

}  // namespace
