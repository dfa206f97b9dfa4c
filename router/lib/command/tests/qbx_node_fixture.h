// The qbx program of test node a fed a few command lines, run in the node's
// folder with its own home and temporary folder; the router is stopped
// after each test.
#pragma once

#include <string>
#include <vector>

#include "router/testing/tests/qbx_session.h"

namespace router_testing {

class QbxNodeTest : public QbxCommandTest {
 protected:
  void SetUp() override {
    QbxCommandTest::SetUp();
    if (nodes_.unavailable().empty()) fs::create_directories(home_ / "tmp");
  }
  void TearDown() override {
    if (nodes_.unavailable().empty()) Run("STOP QBX\\n");
  }
  // `lines` as printf takes them.
  std::string Run(const std::string& lines, std::vector<std::string> env = {}) {
    env.push_back("CSV_TIMEOUT=60");
    env.push_back("HOME=" + home_.string());
    env.push_back("TMPDIR=" + (home_ / "tmp").string());
    std::string script = "cd " + home_.string() + " && printf '" + lines + "' | " + Qbx();
    return RunToEnd(nodes_, {"sh", "-c", script}, env);
  }
};

}  // namespace router_testing
