// SHOW commands of the qbx program in a test node: the engine's facilities
// and links laid out by the display tables, and SHOW QBX, NODE, MODE and LOG.
#include <string>

#include <gtest/gtest.h>

#include "router/testing/tests/qbx_session.h"

namespace {

using namespace router_testing;

class ShowTest : public QbxCommandTest {
 protected:
  void TearDown() override {
    if (started_) Run("STOP QBX\\n");
  }
  std::string Run(const std::string& lines) {
    std::string script = "cd " + home_.string() + " && printf '" + lines + "' | " + Qbx();
    return RunToEnd(nodes_, {"sh", "-c", script}, {"CSV_TIMEOUT=60", "QBX_LOG_BUFFER_DISABLE=1"});
  }
  bool started_ = false;
};

TEST_F(ShowTest, Dump) {
  started_ = true;
  std::string out = Run(
      "SHOW QBX\\nSHOW MODE\\nSHOW LOG\\nSTART QBX\\n"
      "CREATE FACILITY F1 /ALL_ROLES=NODEA\\n"
      "CREATE FACILITY F2 /ROUTER=NODEA /BACKEND=NODEB\\n"
      "SHOW FACILITY\\nSHOW FACILITY F2 /CONFIGURATION /LINKS\\nSHOW FACILITY f* /STATE /BALANCE\\n"
      "SHOW LINK\\nSHOW LINK NODEA /FACILITIES\\nSHOW LINK NODEA /STATUS\\n"
      "SHOW QBX\\nSHOW QBX /VERSION\\nSHOW QBX /COUNTERS=ACP_WAKE*\\nSHOW NODE\\nSHOW MODE\\nSHOW LOG\\n"
      "SHOW FACILITY F1 /COUNTERS=FDB_CN_NCF_FE*\\n");
  std::cout << out;
}

}  // namespace
