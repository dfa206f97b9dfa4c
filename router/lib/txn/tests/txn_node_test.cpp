// Transaction messages between the engines of two test nodes: node a is
// the router, node b speaks to it as frontend. The router answers client
// messages over the link, and a message that does not read takes down that
// link only: the router goes on serving once the link is back.
#include <string>

#include <gtest/gtest.h>

#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace {

using netcfg_testing::Bin;
using netcfg_testing::Count;
using router_testing::TestNodes;

class TxnNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nodes_.unavailable().empty()) GTEST_SKIP() << nodes_.unavailable();
    for (char n : {'a', 'b'}) {
      nodes_.Start(n, {Bin("qbx"), "qbxd"});
      std::string ready = nodes_.RunToEnd(n, {Bin("qbx_probe"), "qbxd"});
      ASSERT_NE(ready.find("QBXD READY"), std::string::npos) << ready;
    }
  }
  TestNodes nodes_;
};

TEST_F(TxnNodeTest, RouterAnswersOverTheLinkAndABadMessageClosesOnlyThatLink) {
  pid_t router = nodes_.Start('a', {Bin("txn_probe"), "NODEA", "NODEB", "router"});
  ASSERT_TRUE(nodes_.WaitFor(router, "STARTED")) << nodes_.Output(router);
  const std::string out = nodes_.RunToEnd('b', {Bin("txn_probe"), "NODEB", "NODEA", "peer"});
  const std::string served = nodes_.Output(router);
  nodes_.Kill(router);
  // No server for the key: the expendable message comes back to its sender.
  EXPECT_NE(out.find("RETURNED KEY-nowhere"), std::string::npos) << out;
  // Without flags the router aborts the transaction with the routing status.
  EXPECT_NE(out.find("ABORT 2 NODSTFND"), std::string::npos) << out;
  EXPECT_EQ(out.find("ABORT 1 "), std::string::npos) << out;
  // The message that does not read takes the link down ...
  EXPECT_EQ(Count(out, "LINK LOST"), 1u) << out;
  // ... and once it is back the same router serves the next transaction.
  EXPECT_NE(out.find("ABORT 4 NODSTFND"), std::string::npos) << out;
  EXPECT_GE(Count(out, "UP"), 2u) << out;
  EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
  EXPECT_EQ(served.find("Sanitizer"), std::string::npos) << served;
}

}  // namespace
