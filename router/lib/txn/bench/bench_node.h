// The one test node of the transaction benchmarks: its engine with its
// operator log and its journal on a disk of its own (a backend keeps one),
// the facility BENCH whose frontend, router and backend it is, and the
// example server serving it.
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

// Starts everything on node a; the example server's process id, or 0 with
// `error` saying what did not start.
inline pid_t StartBenchNode(router_testing::TestNodes& nodes, std::string* error) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const std::vector<std::string> env = {"CSV_TIMEOUT=600", "QBX_LOG_BUFFER_DISABLE=1"};
  const std::string log = (nodes.dir() / "node_a" / "operator.log").string();
  nodes.JournalDisk('a');
  nodes.Start('a', {Bin("qbx"), "qbxd"}, env);
  nodes.RunToEnd('a', {Bin("qbx_probe"), "qbxd"}, env);
  nodes.RunToEnd('a', {Bin("qbx_probe"), "oplog", log}, env);
  const std::string created = nodes.RunToEnd(
      'a', {"sh", "-c",
            "printf 'CREATE JOURNAL\\nSTART QBX\\nSET NODE /INACTIVITY_TIMER=9\\nCREATE FACILITY BENCH /ROUTER=BX1 /BACKEND=BX1 "
                "/FRONTEND=BX1\\n' | " + Bin("qbx")},
      env);
  const bool quorate = router_testing::WaitUntil(
      [&] { return ReadFile(log).find("Backend is quorate in facility BENCH") != std::string::npos; }, 90);
  if (created.find("FACCREATED") == std::string::npos || !quorate) {
    *error = "the facility does not start: " + created + ReadFile(log);
    return 0;
  }
  const pid_t server = nodes.Start('a', {EXAMPLE_SERVER, "BENCH"});
  if (!nodes.WaitFor(server, "serving", 60)) {
    *error = "no server: " + nodes.Output(server);
    return 0;
  }
  return server;
}

}  // namespace txn_bench
