// The operator's path through the qbx program of a test node: SHOW QBX's
// shared memory dump, MONITOR's values beside SHOW's, DO_COMMAND's node
// list, and what an operator meets on the way.
#include <cstdio>
#include <fstream>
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
      "UNSUPPORTED mode is no longer enabled",
      "%QBX-I-OPTSUPSED",
  };
  size_t at = 0;
  for (const std::string& e : expected) {
    const size_t found = out.find(e, at);
    ASSERT_NE(found, std::string::npos) << "missing, in order: " << e << "\n--- output:\n" << out;
    at = found + 1;
  }
  // Outside unsupported mode there is no dump.
  EXPECT_EQ(out.find("Shared Memory Dump", out.find("no longer enabled")), std::string::npos) << out;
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
                                       "DISPLAY NUMERIC qbx:qrm_queries_sent /LABEL=\"queries \" /WIDTH=9 /Y=2\n";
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
  // The node's counter of queries, the engine's: what the monitor showed
  // lies between nothing and what SHOW says afterwards.
  const long shown = NumberAfter(out, "queries ");
  const long after = NumberAfter(out, "qrm_queries_sent:");
  ASSERT_GE(after, 1) << out;
  EXPECT_GE(shown, 1) << out;
  EXPECT_LE(shown, after) << out;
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

}  // namespace
