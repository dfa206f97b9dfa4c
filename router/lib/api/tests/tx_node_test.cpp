// A transaction end to end between the engines of three test nodes: the
// example client on the frontend sends a message to the example server on
// the backend through the router, accepts at once, and gets the server's
// reply and the accepted outcome.
#include <sys/prctl.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace {

using netcfg_testing::Engines;
using router_testing::TestNodes;

class TxNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    nodes_ = std::make_unique<TestNodes>(std::vector<std::string>{"FE1", "TR1", "BE1"});
    if (!nodes_->unavailable().empty()) GTEST_SKIP() << nodes_->unavailable();
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    engines_ = std::make_unique<Engines>(*nodes_, "tcp", "");
    for (char n = 'a'; n <= 'c'; ++n) {
      const std::string out = engines_->Start(
          n, "SET NODE /INACTIVITY_TIMER=9\\nCREATE FACILITY EXAMPLE /ROUTER=TR1 /BACKEND=BE1 /FRONTEND=FE1");
      ASSERT_NE(out.find("FACCREATED"), std::string::npos) << out;
    }
    ASSERT_TRUE(engines_->LogHas('c', "Backend is quorate in facility EXAMPLE", 1, 90)) << engines_->LogText('c');
    ASSERT_TRUE(engines_->LogHas('a', "now a router for facility EXAMPLE", 1, 90)) << engines_->LogText('a');
  }
  void TearDown() override {
    if (server_) nodes_->Kill(server_);
    engines_.reset();
    nodes_.reset();
  }
  std::unique_ptr<TestNodes> nodes_;
  std::unique_ptr<Engines> engines_;
  pid_t server_ = 0;
};

TEST_F(TxNodes, TheExampleClientGetsTheExampleServersReply) {
  if (IsSkipped() || HasFatalFailure()) return;
  server_ = nodes_->Start('c', {EXAMPLE_SERVER, "EXAMPLE"});
  ASSERT_TRUE(engines_->Shows('c', "SHOW SERVER /FULL", {{"", "Facility", "EXAMPLE"}, {"", "State", "active"}}, 60))
      << nodes_->Output(server_) << engines_->LogText('c');
  const std::string out = nodes_->RunToEnd('a', {EXAMPLE_CLIENT, "EXAMPLE"}, {}, 120);
  EXPECT_NE(out.find("reply: hello\n"), std::string::npos) << out << "\n--- server:\n" << nodes_->Output(server_);
  EXPECT_NE(out.find("accepted\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
  EXPECT_EQ(nodes_->Output(server_).find("Sanitizer"), std::string::npos) << nodes_->Output(server_);
}

}  // namespace
