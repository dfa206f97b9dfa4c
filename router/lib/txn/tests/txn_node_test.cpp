// Transaction messages between the engines of test nodes: node a is the
// router, node b speaks to it as frontend. The router answers client
// messages over the link, and a message that does not read takes down that
// link only: the router goes on serving once the link is back. Through
// three nodes (frontend, router, backend) messages and replies arrive
// whole at every size.
#include <string>

#include <gtest/gtest.h>

#include "router/lib/netcfg/tests/engines.h"
#include "router/lib/txn/bench/bench_node.h"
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

// A client on FE1, its server on BE1 (each message answered with itself),
// the router on TR1: each message and its reply arrive byte for byte at the
// sizes around those where the engines read, journal and hand a message on
// in pieces, up to the largest an application sends (64,000 bytes).
TEST(ThreeNodes, MessagesAndTheirRepliesArriveWholeAtEverySize) {
  TestNodes nodes({"FE1", "TR1", "BE1"});
  if (!nodes.unavailable().empty()) GTEST_SKIP() << nodes.unavailable();
  const std::string error = txn_bench::StartThreeNodes(nodes, " /BLOCKS=2000");
  ASSERT_TRUE(error.empty()) << error;
  const pid_t server = nodes.Start('c', {txn_bench::Bin("txn_bench_probe"), "server", "BENCH"});
  ASSERT_TRUE(nodes.WaitFor(server, "serving", 60)) << nodes.Output(server);
  for (size_t size : {size_t{8}, size_t{60}, size_t{61}, size_t{4096}, size_t{16383}, size_t{16384}, size_t{16385},
                      size_t{32767}, size_t{32768}, size_t{63999}, size_t{64000}}) {
    // Three trips in one transaction, the last with the accept.
    const std::string out = nodes.RunToEnd(
        'a', {txn_bench::Bin("txn_bench_probe"), "client", "BENCH", "3", std::to_string(size), "3", "check"}, {}, 120);
    EXPECT_NE(out.find("RATE"), std::string::npos) << size << ": " << out;
    EXPECT_EQ(out.find("MISMATCH"), std::string::npos) << size << ": " << out;
  }
  nodes.Kill(server);
  EXPECT_EQ(nodes.Output(server).find("Sanitizer"), std::string::npos) << nodes.Output(server);
}

}  // namespace
