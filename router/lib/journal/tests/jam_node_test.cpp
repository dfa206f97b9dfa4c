// The journal access managers of four test nodes: node a is the router of
// facility JAF, b, c and d its backends; d never runs. b's and c's journals
// become known to the router (its routing layer sees the event), a user
// query of the router reaches b, the holder, and one of c goes there through
// the router; their answers come back. The router's scan finds d dead and
// asks standbys to open its journal until c, which sees d's journal files,
// opens it; the router then knows d's journal as held by c.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace {

using netcfg_testing::Bin;
using router_testing::TestNodes;

class JamNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nodes_.unavailable().empty()) GTEST_SKIP() << nodes_.unavailable();
    for (char n : {'a', 'b', 'c'}) {
      nodes_.JournalDisk(n);
      nodes_.Start(n, {Bin("qbx"), "qbxd"});
      std::string ready = nodes_.RunToEnd(n, {Bin("qbx_probe"), "qbxd"});
      ASSERT_NE(ready.find("QBXD READY"), std::string::npos) << ready;
    }
  }
  TestNodes nodes_{{"NODEA", "NODEB", "NODEC", "NODED"}};
};

TEST_F(JamNodeTest, JournalsBecomeKnownQueriesReachTheirHolderAndADeadBackendsJournalIsOpenedByAStandby) {
  const std::vector<std::string> backends = {"NODEB=b", "NODEC=b", "NODED=b"};
  std::vector<std::string> router_args = {Bin("jam_probe"), "NODEA", "router"};
  router_args.insert(router_args.end(), backends.begin(), backends.end());
  // The router's trace, in a file whose name is short enough for the trace.
  char trace_name[] = "/tmp/jam_traceXXXXXX";
  const int fd = mkstemp(trace_name);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string trace = trace_name;
  struct Remove {
    std::string path;
    ~Remove() { std::remove(path.c_str()); }
  } remove_trace{trace};
  auto traced = [&](const std::string& text, double seconds) {
    return router_testing::WaitUntil(
        [&] { return netcfg_testing::ReadFile(trace).find(text) != std::string::npos; }, seconds);
  };
  pid_t a = nodes_.Start('a', router_args, {"JAM_PROBE_ASK=NODEB", "JAM_PROBE_TRACE=" + trace});
  pid_t b = nodes_.Start('b', {Bin("jam_probe"), "NODEB", "backend", "NODEA=r", "NODEC=b", "NODED=b"});
  pid_t c = nodes_.Start('c', {Bin("jam_probe"), "NODEC", "backend", "NODEA=r", "NODEB=b", "NODED=b"},
                         {"JAM_PROBE_ASK=NODEB", "JAM_PROBE_SEES=NODED"});
  for (pid_t p : {a, b, c}) ASSERT_TRUE(nodes_.WaitFor(p, "STARTED")) << nodes_.Output(p);

  // Each backend opens its own journal and reports it; the router's users,
  // the routing layer among them, hear of both.
  EXPECT_TRUE(nodes_.WaitFor(b, "OPEN NODEB", 60)) << nodes_.Output(b);
  EXPECT_TRUE(nodes_.WaitFor(a, "EVENT 0 NODEB", 60)) << nodes_.Output(a);
  EXPECT_TRUE(nodes_.WaitFor(a, "EVENT 0 NODEC", 60)) << nodes_.Output(a);
  EXPECT_TRUE(traced("RSC_HDL_JAM_EVENT called, facility JAF", 10)) << netcfg_testing::ReadFile(trace);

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

}  // namespace
