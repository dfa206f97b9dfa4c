// The operator's path through the qbx program of a test node: SHOW QBX's
// shared memory dump, MONITOR's values beside SHOW's, DO_COMMAND's node
// list, and what an operator meets on the way.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/testing/tests/qbx_session.h"

namespace {

using namespace router_testing;

class OperatorNodeTest : public QbxCommandTest {
 protected:
  void TearDown() override {
    if (nodes_.unavailable().empty()) Run("STOP QBX\\n");
  }
  std::string Run(const std::string& lines, std::vector<std::string> env = {}) {
    env.push_back("CSV_TIMEOUT=60");
    env.push_back("HOME=" + home_.string());
    std::string script = "cd " + home_.string() + " && printf '" + lines + "' | " + Qbx();
    return RunToEnd(nodes_, {"sh", "-c", script}, env);
  }
};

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

}  // namespace
