// The journal access managers of four test nodes: node a is the router of
// facility JAF, b, c and d its backends; d never runs. b's and c's journals
// become known to the router (its routing layer sees the event), a user
// query of the router reaches b, the holder, and one of c goes there through
// the router; their answers come back. The router's scan finds d dead and
// asks standbys to open its journal until c, which sees d's journal files,
// opens it; the router then knows d's journal as held by c.
//
// Members of one cluster share the journal disk and the journal locks on
// it: a member asked to open the journal of another whose engine lives is
// refused by that journal's owner lock, and opens it once that engine is
// gone.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace {

using netcfg_testing::Bin;
using netcfg_testing::Count;
using netcfg_testing::ReadFile;
using router_testing::TestNodes;
using router_testing::WaitUntil;

// A file for a probe's trace, with a name short enough for the trace;
// removed at the end.
class TraceFile {
 public:
  TraceFile() {
    char name[] = "/tmp/jam_traceXXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
      close(fd);
      path_ = name;
    }
  }
  ~TraceFile() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;
  const std::string& path() const { return path_; }
  std::string Text() const { return ReadFile(path_); }
  // Waits until the trace holds `text` (true) or `seconds` pass.
  bool Has(const std::string& text, double seconds) const {
    return WaitUntil([&] { return Text().find(text) != std::string::npos; }, seconds);
  }

 private:
  std::string path_;
};

// Starts the network daemons of the nodes and waits until they answer.
void StartDaemons(TestNodes& nodes, const std::vector<char>& which) {
  for (char n : which) {
    nodes.JournalDisk(n);
    nodes.Start(n, {Bin("qbx"), "qbxd"});
    std::string ready = nodes.RunToEnd(n, {Bin("qbx_probe"), "qbxd"});
    ASSERT_NE(ready.find("QBXD READY"), std::string::npos) << ready;
  }
}

class JamNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nodes_.unavailable().empty()) GTEST_SKIP() << nodes_.unavailable();
    StartDaemons(nodes_, {'a', 'b', 'c'});
  }
  TestNodes nodes_{{"NODEA", "NODEB", "NODEC", "NODED"}};
};

TEST_F(JamNodeTest, JournalsBecomeKnownQueriesReachTheirHolderAndADeadBackendsJournalIsOpenedByAStandby) {
  const std::vector<std::string> backends = {"NODEB=b", "NODEC=b", "NODED=b"};
  std::vector<std::string> router_args = {Bin("jam_probe"), "NODEA", "router"};
  router_args.insert(router_args.end(), backends.begin(), backends.end());
  const TraceFile trace;
  ASSERT_FALSE(trace.path().empty());
  auto traced = [&](const std::string& text, double seconds) { return trace.Has(text, seconds); };
  pid_t a = nodes_.Start('a', router_args, {"JAM_PROBE_ASK=NODEB", "JAM_PROBE_TRACE=" + trace.path()});
  pid_t b = nodes_.Start('b', {Bin("jam_probe"), "NODEB", "backend", "NODEA=r", "NODEC=b", "NODED=b"});
  pid_t c = nodes_.Start('c', {Bin("jam_probe"), "NODEC", "backend", "NODEA=r", "NODEB=b", "NODED=b"},
                         {"JAM_PROBE_ASK=NODEB", "JAM_PROBE_SEES=NODED"});
  for (pid_t p : {a, b, c}) ASSERT_TRUE(nodes_.WaitFor(p, "STARTED")) << nodes_.Output(p);

  // Each backend opens its own journal and reports it; the router's users,
  // the routing layer among them, hear of both.
  EXPECT_TRUE(nodes_.WaitFor(b, "OPEN NODEB", 60)) << nodes_.Output(b);
  EXPECT_TRUE(nodes_.WaitFor(a, "EVENT 0 NODEB", 60)) << nodes_.Output(a);
  EXPECT_TRUE(nodes_.WaitFor(a, "EVENT 0 NODEC", 60)) << nodes_.Output(a);
  EXPECT_TRUE(traced("RSC_HDL_JAM_EVENT called, facility JAF", 10)) << trace.Text();

  // The router's query goes to b directly; c's goes by way of the router.
  EXPECT_TRUE(nodes_.WaitFor(b, "QUERY ping-from-NODEA FROM NODEA", 60)) << nodes_.Output(b);
  EXPECT_TRUE(nodes_.WaitFor(a, "RESPONSE SUCCESS pong:ping-from-NODEA", 30)) << nodes_.Output(a);
  EXPECT_TRUE(nodes_.WaitFor(b, "QUERY ping-from-NODEC FROM NODEA", 60)) << nodes_.Output(b);
  EXPECT_TRUE(nodes_.WaitFor(c, "RESPONSE SUCCESS pong:ping-from-NODEC", 30)) << nodes_.Output(c);

  // d's journal has no holder: the router's scan finds it and asks the
  // standbys; b cannot see d's journal, c can and opens it.
  EXPECT_TRUE(nodes_.WaitFor(c, "OPEN NODED", 120)) << nodes_.Output(c);
  EXPECT_TRUE(nodes_.WaitFor(a, "EVENT 0 NODED", 30)) << nodes_.Output(a);
  EXPECT_TRUE(traced("jam_poll_next_dead_be?next dead BE is NODED for JAF", 10));
  EXPECT_TRUE(traced("JNL to NODEC, JAF", 10));
  EXPECT_EQ(nodes_.Output(b).find("OPEN NODED"), std::string::npos) << nodes_.Output(b);

  for (pid_t p : {a, b, c}) {
    const std::string out = nodes_.Output(p);
    nodes_.Kill(p);
    EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
  }
}

// b and c are members of one cluster, a their router. b's engine holds its
// own journal's owner lock on the cluster's shared disk. b drops off the
// network while its engine runs: the router no longer knows a holder of b's
// journal and asks the standbys to open it; c sees the journal but its
// owner lock refuses c. Once b's engine is killed, c opens it and the
// router hears so.
TEST(JamClusterTest, AStandbyOpensAClusterMembersJournalOnlyOnceItsEngineIsGone) {
  TestNodes nodes({"NODEA", "NODEB", "NODEC"});
  if (!nodes.unavailable().empty()) GTEST_SKIP() << nodes.unavailable();
  nodes.Cluster({'b', 'c'});
  StartDaemons(nodes, {'a', 'b', 'c'});
  if (HasFatalFailure()) return;
  const TraceFile router_trace, standby_trace;
  ASSERT_FALSE(router_trace.path().empty());
  ASSERT_FALSE(standby_trace.path().empty());
  const std::string lifetime = "JAM_PROBE_SECONDS=420";
  const pid_t a = nodes.Start('a', {Bin("jam_probe"), "NODEA", "router", "NODEB=b", "NODEC=b"},
                              {lifetime, "JAM_PROBE_TRACE=" + router_trace.path()});
  // b makes its journal on the shared disk, where c sees it.
  const pid_t b = nodes.Start('b', {Bin("jam_probe"), "NODEB", "backend", "NODEA=r", "NODEC=b"},
                              {lifetime, "JAM_PROBE_SEES=NODEB"});
  const pid_t c = nodes.Start('c', {Bin("jam_probe"), "NODEC", "backend", "NODEA=r", "NODEB=b"},
                              {lifetime, "JAM_PROBE_TRACE=" + standby_trace.path()});
  for (pid_t p : {a, b, c}) ASSERT_TRUE(nodes.WaitFor(p, "STARTED")) << nodes.Output(p);
  ASSERT_TRUE(nodes.WaitFor(b, "OPEN NODEB", 60)) << nodes.Output(b);
  ASSERT_TRUE(nodes.WaitFor(a, "EVENT 0 NODEB", 60)) << nodes.Output(a);
  ASSERT_TRUE(nodes.WaitFor(a, "EVENT 0 NODEC", 60)) << nodes.Output(a);

  // b's engine goes on, cut off from the others.
  ASSERT_TRUE(nodes.SetLinks('b', false));
  EXPECT_TRUE(router_trace.Has("JNL to NODEC, JAF", 120)) << router_trace.Text();
  EXPECT_TRUE(standby_trace.Has("jam__lock_and_open_jnl?owner lock of NODEB refused", 120))
      << standby_trace.Text() << nodes.Output(c);
  EXPECT_EQ(nodes.Output(c).find("OPEN NODEB"), std::string::npos) << nodes.Output(c);
  ASSERT_EQ(kill(b, 0), 0) << "b's engine ended: " << nodes.Output(b);
  EXPECT_EQ(Count(nodes.Output(b), "EVENT 3 NODEB"), 0u) << nodes.Output(b);

  // With b's engine gone its lock is free: c opens the journal and
  // reports it to the router.
  nodes.Kill(b);
  EXPECT_TRUE(nodes.WaitFor(c, "OPEN NODEB", 240)) << nodes.Output(c) << standby_trace.Text();
  EXPECT_TRUE(WaitUntil([&] { return Count(nodes.Output(a), "EVENT 0 NODEB") >= 2; }, 60)) << nodes.Output(a);

  for (pid_t p : {a, b, c}) {
    const std::string out = nodes.Output(p);
    nodes.Kill(p);
    EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
  }
}

}  // namespace
