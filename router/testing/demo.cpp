// The router's part of the demo: three nodes on one machine (a frontend FE1,
// a router TR1 and a backend BE1 with its journal), each a network
// namespace with its own engine, a facility across them, the example server
// on the backend and the example client on the frontend committing a few
// hundred transactions, what SHOW FACILITY and SHOW TRANSACTION print, the
// backend's engine killed (as a crash would) with transactions in flight and
// started again as an operator does, its recovery, and then every node
// stopped and removed.
//
//   qbx_nodes_demo BIN_DIR EXAMPLES_DIR [TRANSACTIONS]
//
// BIN_DIR holds qbx and qbx_probe, EXAMPLES_DIR the example programs. Network namespaces
// need root: without it the demo says so and ends (exit 0).
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "router/testing/nodes.h"

namespace {

namespace fs = std::filesystem;
using router_testing::TestNodes;
using router_testing::WaitUntil;

std::string g_bin, g_examples;
const std::vector<std::string> kEnv = {"QBX_LOG_BUFFER_DISABLE=1"};
const char kFacility[] = "CREATE FACILITY DEMO /ROUTER=TR1 /BACKEND=BE1 /FRONTEND=FE1";

std::string Bin(const char* name) { return g_bin + "/" + name; }
std::string Example(const char* name) { return g_examples + "/" + name; }

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Prints output indented under what produced it, without its blank lines
// and at most 16 lines of it.
void Print(const std::string& text) {
  std::istringstream lines(text);
  int shown = 0, left = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find_first_not_of(" \r") == std::string::npos) continue;
    if (shown == 16) {
      ++left;
      continue;
    }
    std::cout << "    " << line << "\n";
    ++shown;
  }
  if (left > 0) std::cout << "    (" << left << " more lines)\n";
}

// What each client without an answer said, its last lines.
void PrintUnanswered(const std::vector<std::string>& said) {
  for (const std::string& text : said) {
    std::cout << "    a client with no answer said:\n";
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.find_first_not_of(" \r") != std::string::npos) lines.push_back(line);
    if (lines.empty()) std::cout << "      (nothing)\n";
    for (size_t l = lines.size() > 4 ? lines.size() - 4 : 0; l < lines.size(); ++l)
      std::cout << "      " << lines[l].substr(0, 160) << "\n";
  }
}

class Demo {
 public:
  Demo() : nodes_({"FE1", "TR1", "BE1"}) {}

  const std::string& unavailable() const { return nodes_.unavailable(); }

  // Operator commands on a node's qbx, one per line; prints them and what
  // qbx answered when `show` is set.
  std::string Qbx(char node, const std::vector<std::string>& commands, bool show = true) {
    std::string text;
    for (const auto& c : commands) text += c + "\\n";
    const std::string out = nodes_.RunToEnd(node, {"sh", "-c", "printf '" + text + "' | " + Bin("qbx")}, kEnv, 120);
    if (show) {
      for (const auto& c : commands) std::cout << nodes_.host(node) << "> " << c << "\n";
      Print(out);
    }
    return out;
  }

  fs::path Log(char node) const { return nodes_.dir() / (std::string("node_") + node) / "operator.log"; }
  bool LogHas(char node, const std::string& text, size_t times, double seconds) const {
    return WaitUntil([&] { return Count(ReadFile(Log(node)), text) >= times; }, seconds);
  }

  // The node's network daemon, its operator log, then its engine with a
  // journal and the facility.
  bool StartNode(char node) {
    nodes_.Start(node, {Bin("qbx"), "qbxd"}, kEnv);
    const std::string ready = nodes_.RunToEnd(node, {Bin("qbx_probe"), "qbxd"}, kEnv);
    if (ready.find("QBXD READY") == std::string::npos) {
      std::cout << "the network daemon of " << nodes_.host(node) << " did not start:\n";
      Print(ready);
      return false;
    }
    nodes_.RunToEnd(node, {Bin("qbx_probe"), "oplog", Log(node).string()}, kEnv);
    nodes_.JournalDisk(node);
    const std::string out = Qbx(node, {"CREATE JOURNAL", "START QBX", kFacility});
    return out.find("FACCREATED") != std::string::npos;
  }

  pid_t StartServer() {
    // Its ledger, in BE1's folder, outlives each server.
    const std::string ledger = (nodes_.dir() / "node_c" / "DEMO_0_999.ledger").string();
    server_ = nodes_.Start('c', {Example("qbx_example_server"), "DEMO", "0", "999", ledger}, kEnv);
    return server_;
  }
  bool ServerActive() {
    return WaitUntil([&] { return Qbx('c', {"SHOW SERVER /FULL"}, false).find("active") != std::string::npos; }, 60);
  }

  // Starts a client on the frontend with one message (key, text).
  pid_t Client(int key, const std::string& text) {
    return nodes_.Start('a', {Example("qbx_example_client"), "DEMO", std::to_string(key), text}, kEnv);
  }
  // Waits for the clients to end: how many heard their transaction
  // accepted, and how many rejected.
  // What the clients heard: accepted, rejected, or that the outcome is
  // unknown (the commit's status could not be had, as after a backend's
  // engine died between its vote and the router's answer): each an answer.
  // A client that heard none of them is kept with what it said.
  struct Heard {
    int accepted = 0, rejected = 0, unknown = 0;
    std::vector<std::string> unanswered;
    int answered() const { return accepted + rejected + unknown; }
  };
  Heard Outcomes(const std::vector<pid_t>& clients, double seconds) {
    Heard h;
    for (pid_t p : clients) {
      auto has = [&](const char* what) { return nodes_.Output(p).find(what) != std::string::npos; };
      bool ended = false;
      WaitUntil([&] {
        ended = ended || waitpid(p, nullptr, WNOHANG) == p;
        return has("accepted") || has("rejected") || has("outcome unknown") || ended;
      }, seconds);
      if (has("accepted")) ++h.accepted;
      else if (has("outcome unknown")) ++h.unknown;
      else if (has("rejected")) ++h.rejected;
      else h.unanswered.push_back(nodes_.Output(p) + (ended ? "" : "\n(still waiting)"));
    }
    return h;
  }
  std::string ServerOutput() const { return nodes_.Output(server_); }
  bool KillBackendEngine() { return nodes_.KillRole('c', "acp"); }
  void KillServer() {
    nodes_.Kill(server_);
    server_ = 0;
  }
  void Stop() {
    for (char n : {'a', 'b', 'c'}) Qbx(n, {"STOP QBX"}, false);
  }

 private:
  TestNodes nodes_;
  pid_t server_ = 0;
};

int Run(int transactions) {
  if (geteuid() != 0) {
    std::cout << "The router's part of the demo needs root: its three nodes are network namespaces"
                 " (ip netns). Skipped.\n";
    return 0;
  }
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  Demo demo;
  if (!demo.unavailable().empty()) {
    std::cout << "The router's part of the demo is skipped: " << demo.unavailable() << "\n";
    return 0;
  }
  std::cout << "Three router nodes in network namespaces: FE1 (frontend), TR1 (router), BE1 (backend"
               " with its journal).\n";
  for (char n : {'a', 'b', 'c'})
    if (!demo.StartNode(n)) {
      std::cout << "demo: the node could not be brought up\n";
      return 1;
    }
  if (!demo.LogHas('c', "Backend is quorate in facility DEMO", 1, 90) ||
      !demo.LogHas('a', "now a router for facility DEMO", 1, 90)) {
    std::cout << "demo: the facility DEMO did not come up on every node\n";
    return 1;
  }
  demo.StartServer();
  if (!demo.ServerActive()) {
    std::cout << "demo: the example server did not start\n" << demo.ServerOutput();
    return 1;
  }
  std::cout << "\nThe example server serves keys 0 to 999 of DEMO on BE1; the example client commits "
            << transactions << " transactions from FE1, eight at a time:\n";
  std::vector<pid_t> clients;
  int accepted = 0, rejected = 0, unknown = 0;
  std::vector<std::string> unanswered;
  for (int i = 0; i < transactions; ++i) {
    clients.push_back(demo.Client(i % 1000, "demo"));
    if (clients.size() == 8 || i + 1 == transactions) {
      const auto h = demo.Outcomes(clients, 60);
      accepted += h.accepted;
      rejected += h.rejected;
      unknown += h.unknown;
      unanswered.insert(unanswered.end(), h.unanswered.begin(), h.unanswered.end());
      clients.clear();
    }
  }
  std::cout << "    accepted " << accepted << ", rejected " << rejected << ", outcome unknown " << unknown
            << ", no answer " << transactions - accepted - rejected - unknown << "\n";
  PrintUnanswered(unanswered);
  std::cout << "\n";
  demo.Qbx('a', {"SHOW FACILITY DEMO"});

  // Transactions in flight when the backend's engine dies.
  std::cout << "\nTwenty more transactions, and BE1's engine killed (kill -9) while they run:\n";
  for (int i = 0; i < 20; ++i) clients.push_back(demo.Client(500 + i, "crash"));
  // Killed once the first of them has reached the server (the server's
  // "msg" lines of the earlier ones are there already).
  WaitUntil([&] { return Count(demo.ServerOutput(), "msg crash ") > 0; }, 60);
  if (!demo.KillBackendEngine()) std::cout << "    (the engine's processes did not all end)\n";
  demo.KillServer();
  demo.Qbx('b', {"SHOW TRANSACTION"});
  std::cout << "\nBE1 started again as an operator does; its engine recovers from its journal and a new"
               " server takes its work:\n";
  const size_t log_before = ReadFile(demo.Log('c')).size();
  demo.Qbx('c', {"START QBX", kFacility});
  demo.StartServer();
  demo.ServerActive();
  // As long as a client waits for an answer, three minutes, and then some.
  const auto h2 = demo.Outcomes(clients, 200);
  std::cout << "    of the twenty: accepted " << h2.accepted << ", rejected " << h2.rejected << ", outcome unknown "
            << h2.unknown << ", no answer " << 20 - h2.answered() << "\n";
  PrintUnanswered(h2.unanswered);
  std::cout << "  BE1's operator log since its restart:\n";
  {
    std::istringstream lines(ReadFile(demo.Log('c')).substr(log_before));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("%QBX", 0) == 0 && line.find("LOGFILENT") == std::string::npos) std::cout << "    " << line << "\n";
  }
  // Recovery is over once the backend holds nothing; the router keeps each
  // finished transaction until a link test has found every node of it
  // with its outcome, and then forgets it.
  std::cout << "\nRecovery is over: BE1 holds no transaction. TR1 keeps the finished ones (COMMITTING) until"
               " its next link test finds every node with their outcome, then forgets them.\n";
  WaitUntil([&] { return demo.Qbx('c', {"SHOW TRANSACTION /BACKEND"}, false).find("DEMO ") == std::string::npos; }, 30);
  demo.Qbx('c', {"SHOW TRANSACTION /BACKEND"});
  std::cout << "\nEvery node stopped and removed.\n";
  demo.Stop();
  const bool ok = accepted + rejected + unknown == transactions && h2.answered() == 20;
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: qbx_nodes_demo BIN_DIR EXAMPLES_DIR [TRANSACTIONS]\n";
    return 2;
  }
  // Every line goes out at once: the node processes are forked from here.
  std::cout.setf(std::ios::unitbuf);
  g_bin = argv[1];
  g_examples = argv[2];
  const int transactions = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 5000) : 300;
  return Run(transactions);
}
