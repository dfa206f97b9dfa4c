// The test nodes of the transaction benchmarks: their engines, each with
// its operator log and its journal on a disk of its own (a backend keeps
// one), in the facility BENCH; and the one node whose frontend, router and
// backend it is, with the example server serving it.
#pragma once

#include <sys/prctl.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "router/testing/nodes.h"

namespace txn_bench {

inline std::string Bin(const char* name) { return std::string(QBX_BIN_DIR) + "/" + name; }

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline const std::vector<std::string>& EngineEnv() {
  static const std::vector<std::string> env = {"CSV_TIMEOUT=600", "QBX_LOG_BUFFER_DISABLE=1"};
  return env;
}

inline std::string OperatorLog(const router_testing::TestNodes& nodes, char node) {
  return (nodes.dir() / (std::string("node_") + node) / "operator.log").string();
}

// Starts the engine of a node with its operator log and a journal on a
// disk of its own (`journal` the qualifiers of its CREATE JOURNAL) and
// creates the facility BENCH with `roles` ("/ROUTER=... /BACKEND=...
// /FRONTEND=..."). Empty, or what did not start.
inline std::string StartEngine(router_testing::TestNodes& nodes, char node, const std::string& roles,
                               const std::string& journal = "") {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  nodes.JournalDisk(node);
  nodes.Start(node, {Bin("qbx"), "qbxd"}, EngineEnv());
  nodes.RunToEnd(node, {Bin("qbx_probe"), "qbxd"}, EngineEnv());
  nodes.RunToEnd(node, {Bin("qbx_probe"), "oplog", OperatorLog(nodes, node)}, EngineEnv());
  const std::string created = nodes.RunToEnd(
      node, {"sh", "-c",
             "printf 'CREATE JOURNAL" + journal + "\\nSTART QBX\\nSET NODE /INACTIVITY_TIMER=9\\nCREATE FACILITY BENCH " +
                 roles + "\\n' | " + Bin("qbx")},
      EngineEnv());
  return created.find("FACCREATED") == std::string::npos ? "the facility does not start: " + created : "";
}

// Waits until a node's operator log holds `text`; empty, or the log.
inline std::string WaitForLog(const router_testing::TestNodes& nodes, char node, const std::string& text) {
  const bool seen = router_testing::WaitUntil(
      [&] { return ReadFile(OperatorLog(nodes, node)).find(text) != std::string::npos; }, 90);
  return seen ? "" : "no \"" + text + "\": " + ReadFile(OperatorLog(nodes, node));
}

// Starts the engines of three nodes FE1 (a), TR1 (b) and BE1 (c), the
// facility BENCH with those roles and `backend_journal` the qualifiers of
// the backend's CREATE JOURNAL, and waits until the backend is quorate and
// the frontend has its router. Empty, or what did not start.
inline std::string StartThreeNodes(router_testing::TestNodes& nodes, const std::string& backend_journal) {
  const std::string roles = "/ROUTER=TR1 /BACKEND=BE1 /FRONTEND=FE1";
  std::string error = StartEngine(nodes, 'a', roles);
  if (error.empty()) error = StartEngine(nodes, 'b', roles);
  if (error.empty()) error = StartEngine(nodes, 'c', roles, backend_journal);
  if (error.empty()) error = WaitForLog(nodes, 'c', "Backend is quorate in facility BENCH");
  if (error.empty()) error = WaitForLog(nodes, 'a', "node TR1 now a router for facility BENCH");
  return error;
}

// Starts everything on node a; the example server's process id, or 0 with
// `error` saying what did not start.
inline pid_t StartBenchNode(router_testing::TestNodes& nodes, std::string* error) {
  *error = StartEngine(nodes, 'a', "/ROUTER=BX1 /BACKEND=BX1 /FRONTEND=BX1");
  if (error->empty()) *error = WaitForLog(nodes, 'a', "Backend is quorate in facility BENCH");
  if (!error->empty()) return 0;
  const pid_t server = nodes.Start('a', {EXAMPLE_SERVER, "BENCH"});
  if (!nodes.WaitFor(server, "serving", 60)) {
    *error = "no server: " + nodes.Output(server);
    return 0;
  }
  return server;
}

}  // namespace txn_bench
