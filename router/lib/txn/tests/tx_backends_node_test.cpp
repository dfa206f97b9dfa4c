// Transactions of the example client on the frontend FE1 through the router
// TR1 to the example servers on two backends, BE1 (keys 0 to 999) and BE2
// (keys 1000 to 1999), in four test nodes: each backend gets its own keys,
// a key outside both ranges is refused, a transaction with one and with two
// backends commits, and a server's reject aborts it everywhere.
#include <sys/prctl.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace {

using netcfg_testing::Count;
using netcfg_testing::Engines;
using router_testing::TestNodes;

// The nodes, engines and servers, made once for all cases.
struct World {
  std::unique_ptr<TestNodes> nodes;
  std::unique_ptr<Engines> engines;
  pid_t be1 = 0, be2 = 0;
  std::string failed;
  ~World() {
    if (be1) nodes->Kill(be1);
    if (be2) nodes->Kill(be2);
    engines.reset();
    nodes.reset();
  }
};

World* g_world = nullptr;

class TxBackends : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    delete g_world;
    g_world = nullptr;
  }
  void SetUp() override {
    if (!g_world) Make();
    if (!g_world->nodes->unavailable().empty()) GTEST_SKIP() << g_world->nodes->unavailable();
    ASSERT_TRUE(g_world->failed.empty()) << g_world->failed;
  }

  static void Make() {
    g_world = new World;
    World& w = *g_world;
    w.nodes = std::make_unique<TestNodes>(std::vector<std::string>{"FE1", "TR1", "BE1", "BE2"});
    if (!w.nodes->unavailable().empty()) return;
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    w.engines = std::make_unique<Engines>(*w.nodes, "tcp", "");
    for (char n = 'a'; n <= 'd'; ++n) {
      const std::string out = w.engines->Start(
          n, "SET NODE /INACTIVITY_TIMER=9\\nCREATE FACILITY EXAMPLE /ROUTER=TR1 /BACKEND=(BE1,BE2) /FRONTEND=FE1");
      if (out.find("FACCREATED") == std::string::npos) {
        w.failed = std::string("node ") + n + ": " + out;
        return;
      }
    }
    for (char n : {'c', 'd'})
      if (!w.engines->LogHas(n, "Backend is quorate in facility EXAMPLE", 1, 90)) {
        w.failed = w.engines->LogText(n);
        return;
      }
    if (!w.engines->LogHas('a', "now a router for facility EXAMPLE", 1, 90)) {
      w.failed = w.engines->LogText('a');
      return;
    }
    w.be1 = w.nodes->Start('c', {EXAMPLE_SERVER, "EXAMPLE", "0", "999"});
    w.be2 = w.nodes->Start('d', {EXAMPLE_SERVER, "EXAMPLE", "1000", "1999"});
    for (char n : {'c', 'd'})
      if (!w.engines->Shows(n, "SHOW SERVER /FULL", {{"", "Facility", "EXAMPLE"}, {"", "State", "active"}}, 60)) {
        w.failed = std::string("no active server on node ") + n + "\n" + w.nodes->Output(w.be1) +
                   w.nodes->Output(w.be2) + w.engines->LogText(n);
        return;
      }
  }

  // Runs the example client on the frontend with key and text pairs.
  static std::string Client(const std::vector<std::string>& pairs) {
    std::vector<std::string> argv{EXAMPLE_CLIENT, "EXAMPLE"};
    argv.insert(argv.end(), pairs.begin(), pairs.end());
    return g_world->nodes->RunToEnd('a', argv, {}, 120);
  }
  // The transaction id the client printed.
  static std::string Tid(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("\ntid ([0-9a-f.]+)\n")) ? m[1].str() : std::string("(none)");
  }
  static std::string Server(pid_t pid) { return g_world->nodes->Output(pid); }
  static bool ServerSays(pid_t pid, const std::string& text) { return g_world->nodes->WaitFor(pid, text, 30); }
  static std::string Both() { return "\n--- BE1:\n" + Server(g_world->be1) + "\n--- BE2:\n" + Server(g_world->be2); }
};

TEST_F(TxBackends, EachBackendGetsTheKeysOfItsRangeAndAKeyOutsideBothIsRefused) {
  const pid_t be1 = g_world->be1, be2 = g_world->be2;
  const std::string low = Client({"999", "edge-low"});
  EXPECT_NE(low.find("reply: edge-low\n"), std::string::npos) << low << Both();
  EXPECT_NE(low.find("accepted\n"), std::string::npos) << low;
  const std::string high = Client({"1000", "edge-high"});
  EXPECT_NE(high.find("reply: edge-high\n"), std::string::npos) << high << Both();
  EXPECT_NE(high.find("accepted\n"), std::string::npos) << high;
  EXPECT_TRUE(ServerSays(be1, "msg edge-low tid " + Tid(low))) << Both();
  EXPECT_TRUE(ServerSays(be2, "msg edge-high tid " + Tid(high))) << Both();
  EXPECT_EQ(Server(be1).find("edge-high"), std::string::npos) << Both();
  EXPECT_EQ(Server(be2).find("edge-low"), std::string::npos) << Both();

  // Outside both ranges: no server sees it, the client gets the status.
  const std::string outside = Client({"2000", "nowhere"});
  EXPECT_NE(outside.find("rejected\n"), std::string::npos) << outside;
  // QBX_STS_NODSTFND.
  EXPECT_NE(outside.find("status no server available to handle specified key value\n"), std::string::npos) << outside;
  EXPECT_EQ(outside.find("reply:"), std::string::npos) << outside;
  EXPECT_EQ(Both().find("nowhere"), std::string::npos) << Both();
}

TEST_F(TxBackends, TransactionsWithOneAndWithTwoBackendsCommit) {
  const pid_t be1 = g_world->be1, be2 = g_world->be2;
  const std::string one = Client({"42", "single"});
  ASSERT_NE(one.find("accepted\n"), std::string::npos) << one << Both();
  const std::string t1 = Tid(one);
  EXPECT_TRUE(ServerSays(be1, "msg single tid " + t1)) << Both();
  EXPECT_TRUE(ServerSays(be1, "prepare " + t1)) << Both();
  EXPECT_TRUE(ServerSays(be1, "accepted " + t1)) << Both();
  EXPECT_EQ(Server(be2).find(t1), std::string::npos) << Both();

  const std::string two = Client({"43", "pair", "1043", "pair"});
  EXPECT_EQ(Count(two, "reply: pair\n"), 2u) << two << Both();
  ASSERT_NE(two.find("accepted\n"), std::string::npos) << two << Both();
  const std::string t2 = Tid(two);
  EXPECT_NE(t2, t1);
  for (pid_t be : {be1, be2}) {
    EXPECT_TRUE(ServerSays(be, "msg pair tid " + t2)) << Both();
    EXPECT_TRUE(ServerSays(be, "prepare " + t2)) << Both();
    EXPECT_TRUE(ServerSays(be, "accepted " + t2)) << Both();
  }
  EXPECT_EQ(Both().find("rejected " + t2), std::string::npos) << Both();
}

TEST_F(TxBackends, AServersRejectAbortsTheTransactionEverywhere) {
  const pid_t be1 = g_world->be1, be2 = g_world->be2;
  const std::string out = Client({"44", "fine", "1044", "reject"});
  ASSERT_NE(out.find("rejected\n"), std::string::npos) << out << Both();
  EXPECT_EQ(out.find("accepted\n"), std::string::npos) << out;
  const std::string t = Tid(out);
  EXPECT_TRUE(ServerSays(be2, "prepare " + t)) << Both();
  // The other backend's server learns the outcome, and nobody commits.
  EXPECT_TRUE(ServerSays(be1, "rejected " + t)) << Both();
  EXPECT_EQ(Both().find("accepted " + t), std::string::npos) << Both();

  // The servers go on: the next transaction on both commits.
  const std::string next = Client({"45", "after", "1045", "after"});
  EXPECT_NE(next.find("accepted\n"), std::string::npos) << next << Both();
  EXPECT_EQ(Both().find("Sanitizer"), std::string::npos) << Both();
}

}  // namespace
