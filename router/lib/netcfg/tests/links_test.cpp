// Facility start and links between the engines of two test nodes, as an
// operator sees them: command replies and each node's operator log. Node a
// is router and frontend, node b the backend, over TCP and over the VNXnet
// stand-in.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "router/include/qbx.h"
#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace {

using netcfg_testing::Bin;
using netcfg_testing::Count;
using netcfg_testing::Engines;
using router_testing::TestNodes;
using router_testing::WaitUntil;
namespace fs = std::filesystem;

const char kCreate[] = "CREATE FACILITY F1 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEB";

class LinksTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!nodes_.unavailable().empty()) GTEST_SKIP() << nodes_.unavailable();
    // The engines detach; a killed one is reaped here, so that its node sees
    // it gone at once whatever the machine's first process does.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    engines_ = std::make_unique<Engines>(nodes_, GetParam(), "NODEA 1.1\nNODEB 1.2\n");
  }
  void TearDown() override { engines_.reset(); }

  fs::path Log(char node) const { return engines_->Log(node); }
  std::string LogText(char node) const { return engines_->LogText(node); }
  std::string Start(char node, const std::string& commands) { return engines_->Start(node, commands); }
  std::string Qbx(char node, const std::string& commands) { return engines_->Qbx(node, commands); }
  bool LogHas(char node, const std::string& text, size_t times = 1, double seconds = 60) {
    return engines_->LogHas(node, text, times, seconds);
  }

  TestNodes nodes_;
  std::unique_ptr<Engines> engines_;
};

TEST_P(LinksTest, FacilityStartLinksRouterAndBackendAndLossesAreSeenOnBothSides) {
  std::string out_a = Start('a', kCreate);
  ASSERT_NE(out_a.find("%QBX-S-FACCREATED, facility F1 created"), std::string::npos) << out_a;
  std::string out_b = Start('b', kCreate);
  ASSERT_NE(out_b.find("%QBX-S-FACCREATED, facility F1 created"), std::string::npos) << out_b;

  // Facility start links the router with the backend.
  ASSERT_TRUE(LogHas('a', "facility F1 started on node NODEB as Backend")) << LogText('a') << LogText('b');
  ASSERT_TRUE(LogHas('b', "facility F1 started on node NODEA as Router")) << LogText('b');

  // A second definition of the same facility is refused, the first stays.
  std::string again = Qbx('a', kCreate);
  EXPECT_NE(again.find("%QBX-F-FACALREXI, facility already exists, F1"), std::string::npos) << again;

  // DISCONNECT LINK breaks the link; both sides report the loss, and the
  // facility connects again.
  std::string disc = Qbx('a', "DISCONNECT LINK NODEB");
  EXPECT_NE(disc.find("Link to node NODEB disconnected"), std::string::npos) << disc;
  EXPECT_TRUE(LogHas('a', "facility F1 lost Backend node NODEB")) << LogText('a');
  EXPECT_TRUE(LogHas('b', "facility F1 lost Router node NODEA")) << LogText('b');
  EXPECT_TRUE(LogHas('a', "facility F1 started on node NODEB as Backend", 2)) << LogText('a');
  EXPECT_TRUE(LogHas('b', "facility F1 started on node NODEA as Router", 2)) << LogText('b');

  // The backend's engine dies: the router sees it go ...
  std::vector<pid_t> acp = nodes_.RoleProcesses('b', "acp");
  ASSERT_EQ(acp.size(), 1u);
  kill(acp[0], SIGKILL);
  waitpid(acp[0], nullptr, 0);
  EXPECT_TRUE(LogHas('a', "facility F1 lost Backend node NODEB", 2)) << LogText('a');
  EXPECT_TRUE(LogHas('a', "node NODEB unreachable, retrying")) << LogText('a');
  // ... and back when it runs again with its facility created again.
  ASSERT_TRUE(WaitUntil([&] { return nodes_.RoleProcesses('b', "acp").empty(); }, 10));
  out_b = Qbx('b', std::string("START QBX\\n") + kCreate);
  ASSERT_NE(out_b.find("%QBX-S-FACCREATED, facility F1 created"), std::string::npos) << out_b;
  EXPECT_TRUE(LogHas('a', "facility F1 started on node NODEB as Backend", 3, 90)) << LogText('a');
  EXPECT_TRUE(LogHas('b', "facility F1 started on node NODEA as Router", 3, 90)) << LogText('b');
}

TEST_P(LinksTest, ASilentPartnerIsIsolatedByTheLinkWatch) {
  // Short link-watch times: a period of 1 second, a query time-out of 1.
  std::string out_a = Start('a', std::string("SET NODE /INACTIVITY_TIMER=3\\n") + kCreate);
  ASSERT_NE(out_a.find("inactivity timeout set for node : NODEA"), std::string::npos) << out_a;
  Start('b', kCreate);
  ASSERT_TRUE(LogHas('a', "facility F1 started on node NODEB as Backend")) << LogText('a');
  std::string set = Qbx('a', "SET LINK NODEB /INACTIVITY_TIMER=3");
  EXPECT_NE(set.find("NODEA: inactivity timeout set for : NODEB to 3 seconds."), std::string::npos) << set;

  // The backend's engine stops answering: its link is isolated ...
  std::vector<pid_t> acp = nodes_.RoleProcesses('b', "acp");
  ASSERT_EQ(acp.size(), 1u);
  kill(acp[0], SIGSTOP);
  EXPECT_TRUE(LogHas('a', "isolating NODEB, node suspected of causing congestion", 1, 40)) << LogText('a');
  EXPECT_TRUE(LogHas('a', "facility F1 lost Backend node NODEB")) << LogText('a');
  // ... and comes back once it answers again.
  kill(acp[0], SIGCONT);
  EXPECT_TRUE(LogHas('a', "facility F1 started on node NODEB as Backend", 2)) << LogText('a');
}

// A node whose partner no longer takes its connects isolates itself: it
// drops its links and stops listening until the operator lifts the
// isolation; its network side then restarts and the facility links again.
TEST_P(LinksTest, ARefusedNodeIsolatesItselfAndRejoinsOnceReleased) {
  std::string out_a = Start('a', kCreate);
  ASSERT_NE(out_a.find("%QBX-S-FACCREATED, facility F1 created"), std::string::npos) << out_a;
  // NODEB knows NODEA only as the frontend of a facility of its own (a
  // router waits for its frontends) and refuses its connects. NODEA's
  // engine is held meanwhile, so that it cannot connect before the refusal
  // is in place.
  std::vector<pid_t> acp = nodes_.RoleProcesses('a', "acp");
  ASSERT_EQ(acp.size(), 1u);
  kill(acp[0], SIGSTOP);
  std::string out_b = Start('b', "CREATE FACILITY F2 /ROUTER=NODEB /FRONTEND=NODEA /BACKEND=NODEB\\n"
                                 "SET LINK NODEA /DISABLE");
  kill(acp[0], SIGCONT);
  ASSERT_NE(out_b.find("%QBX-S-FACCREATED, facility F2 created"), std::string::npos) << out_b;

  EXPECT_TRUE(LogHas('a', "connection to node NODEB failed : reason is")) << LogText('a');
  std::string node;
  EXPECT_TRUE(WaitUntil([&] { return (node = Qbx('a', "SHOW NODE")).find("Node is isolated from the network") !=
                                     std::string::npos; }, 60)) << node << LogText('a');
  // The refusing node itself stays in the network.
  node = Qbx('b', "SHOW NODE");
  EXPECT_NE(node.find("Node isolation on congestion disabled"), std::string::npos) << node;

  // Released on both sides, with the facility on NODEB too: NODEA's
  // network side restarts within its 30-second period and the router and
  // the backend link.
  out_b = Qbx('b', std::string("SET LINK NODEA /ENABLE\\n") + kCreate);
  ASSERT_NE(out_b.find("%QBX-S-FACCREATED, facility F1 created"), std::string::npos) << out_b;
  node = Qbx('a', "SET NODE /NOISOLATE\\nSHOW NODE");
  EXPECT_NE(node.find("Node isolation on congestion disabled"), std::string::npos) << node;
  EXPECT_TRUE(LogHas('a', "facility F1 started on node NODEB as Backend", 1, 150)) << LogText('a') << LogText('b');
  EXPECT_TRUE(LogHas('b', "facility F1 started on node NODEA as Router", 1, 150)) << LogText('b');
}

// A connect the partner never answers is given up after 60 seconds and
// reported failed 90 seconds later; the facility then tries again, and the
// link comes up once the partner answers.
TEST_P(LinksTest, AnUnansweredConnectTimesOutAndIsRestarted) {
  std::string out_b = Start('b', kCreate);
  ASSERT_NE(out_b.find("%QBX-S-FACCREATED, facility F1 created"), std::string::npos) << out_b;
  std::vector<pid_t> acp = nodes_.RoleProcesses('b', "acp");
  ASSERT_EQ(acp.size(), 1u);
  kill(acp[0], SIGSTOP);
  std::string out_a = Start('a', kCreate);
  ASSERT_NE(out_a.find("%QBX-S-FACCREATED, facility F1 created"), std::string::npos) << out_a;

  // The failure is reported once, when the restart timer fires; the next
  // attempt cannot time out within the following minute.
  ASSERT_TRUE(LogHas('a', "connection to node NODEB failed : reason is\n%QBX-F-CONTIMOUT, connect timeout", 1,
                     300)) << LogText('a');
  EXPECT_TRUE(engines_->Shows('a', "SHOW LINK NODEB /COUNTERS=NDB_CN_NCF_CONNECT_*",
                              {{"", "ndb_cn_ncf_connect_timeouts", "1"}, {"", "ndb_cn_ncf_connect_restarts", "1"}}, 20));
  EXPECT_EQ(LogText('a').find("facility F1 started on node NODEB"), std::string::npos) << LogText('a');

  kill(acp[0], SIGCONT);
  EXPECT_TRUE(LogHas('a', "facility F1 started on node NODEB as Backend", 1, 150)) << LogText('a') << LogText('b');
  EXPECT_TRUE(LogHas('b', "facility F1 started on node NODEA as Router", 1, 150)) << LogText('b');
}

INSTANTIATE_TEST_SUITE_P(Transports, LinksTest, ::testing::Values("tcp", "vnxnet"));

// Four nodes: a frontend, two routers and a backend. Facility start links
// each router with the backend.
class FourNodesTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!nodes_.unavailable().empty()) GTEST_SKIP() << nodes_.unavailable();
    engines_ = std::make_unique<Engines>(nodes_, GetParam(), "FE1 1.1\nTR1 1.2\nTR2 1.3\nBE1 1.4\n");
  }
  void TearDown() override { engines_.reset(); }
  TestNodes nodes_{{"FE1", "TR1", "TR2", "BE1"}};
  std::unique_ptr<Engines> engines_;
};

TEST_P(FourNodesTest, EveryRouterGainsTheBackendAndTheBackendBothRouters) {
  const std::string create = "CREATE FACILITY F4 /ROUTER=(TR1,TR2) /BACKEND=BE1 /FRONTEND=FE1";
  for (char n : {'a', 'b', 'c'}) {
    std::string out = engines_->Start(n, create);
    ASSERT_NE(out.find("%QBX-S-FACCREATED, facility F4 created"), std::string::npos) << n << ": " << out;
  }
  // The backend knows one router at first and is extended by the second.
  std::string out = engines_->Start('d', "CREATE FACILITY F4 /ROUTER=TR1 /BACKEND=BE1 /FRONTEND=FE1");
  ASSERT_NE(out.find("%QBX-S-FACCREATED, facility F4 created"), std::string::npos) << out;
  EXPECT_TRUE(engines_->LogHas('d', "facility F4 started on node TR1 as Router")) << engines_->LogText('d');
  out = engines_->Qbx('d', "EXTEND FACILITY f4 /ROUTER=TR2");
  EXPECT_NE(out.find("%QBX-S-FACEXTENDED, facility f4 extended"), std::string::npos) << out;
  EXPECT_TRUE(engines_->LogHas('d', "Facility F4 extended, with router TR2")) << engines_->LogText('d');

  EXPECT_TRUE(engines_->LogHas('b', "facility F4 started on node BE1 as Backend")) << engines_->LogText('b');
  EXPECT_TRUE(engines_->LogHas('c', "facility F4 started on node BE1 as Backend")) << engines_->LogText('c');
  EXPECT_TRUE(engines_->LogHas('d', "facility F4 started on node TR2 as Router")) << engines_->LogText('d');
  // The routers know no other router, the backend no frontend.
  EXPECT_EQ(engines_->LogText('b').find("TR2"), std::string::npos) << engines_->LogText('b');
  EXPECT_EQ(engines_->LogText('d').find("FE1"), std::string::npos) << engines_->LogText('d');
}

INSTANTIATE_TEST_SUITE_P(Transports, FourNodesTest, ::testing::Values("tcp", "vnxnet"));

}  // namespace

// A node that arrives from an address its identity does not list, as one
// reached through a tunnel: NODEA sends from a second address (GATEWAY) and
// cannot be reached at its own. NODEC only gives NODEB a node it expects
// through a tunnel; its engine never runs.
class TunnelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nodes_.unavailable().empty()) GTEST_SKIP() << nodes_.unavailable();
    ASSERT_FALSE(nodes_.SecondAddress('a', "GATEWAY").empty());
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    engines_ = std::make_unique<Engines>(nodes_, "tcp", "");
  }
  void TearDown() override { engines_.reset(); }
  bool LogHas(char node, const std::string& text, size_t times = 1, double seconds = 60) {
    return engines_->LogHas(node, text, times, seconds);
  }
  std::string Logs() const { return engines_->LogText('a') + "----\n" + engines_->LogText('b'); }
  TestNodes nodes_{{"NODEA", "NODEB", "NODEC"}};
  std::unique_ptr<Engines> engines_;
};

// NODEB expects NODEA through a tunnel: the link from the other address is
// matched to NODEA by the identity it sends, logged, and carries on under
// the configured name; the entry made for the address goes.
TEST_F(TunnelTest, ANodeExpectedThroughATunnelIsMatchedByItsIdentity) {
  std::string out = engines_->Start('a', "CREATE FACILITY F1 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEB");
  ASSERT_NE(out.find("facility F1 created"), std::string::npos) << out;
  out = engines_->Start('b', "CREATE FACILITY F1 /ROUTER=tunnel.NODEA /FRONTEND=tunnel.NODEA /BACKEND=NODEB");
  ASSERT_NE(out.find("facility F1 created"), std::string::npos) << out;

  EXPECT_TRUE(LogHas('b', "Link tunnel.NODEA connected as GATEWAY", 1, 90)) << Logs();
  EXPECT_TRUE(LogHas('b', "facility F1 started on node tunnel.NODEA as Router")) << Logs();
  EXPECT_TRUE(LogHas('a', "facility F1 started on node NODEB as Backend")) << Logs();
  EXPECT_TRUE(engines_->Shows('b', "SHOW QBX /COUNTERS=NCF_TEMPLATE_NDB_CREATED",
                              {{"", "ncf_template_ndb_created", "1"}}, 20));
  std::string links = engines_->Qbx('b', "SHOW LINK");
  EXPECT_NE(links.find("tunnel.NODEA"), std::string::npos) << links;
  EXPECT_EQ(links.find("GATEWAY"), std::string::npos) << links;
}

// Refusals: nobody expects NODEA through a tunnel. First NODEB knows no
// NODEA at all; then it knows it as a node reached at its own address, and
// a claim to be it from another address is not believed either. Each time
// NODEA is told "not recognised", NODEB logs the failed accept, and the
// entry made for the address goes with the link.
TEST_F(TunnelTest, AnIdentityNoTunnelEntryOwnsIsRefused) {
  std::string out = engines_->Start('a', "CREATE FACILITY F1 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEB");
  ASSERT_NE(out.find("facility F1 created"), std::string::npos) << out;
  out = engines_->Start('b', "CREATE FACILITY F2 /ROUTER=tunnel.NODEC /FRONTEND=tunnel.NODEC /BACKEND=NODEB");
  ASSERT_NE(out.find("facility F2 created"), std::string::npos) << out;

  const std::string refused = "Connect acceptance error with node GATEWAY";
  ASSERT_TRUE(LogHas('b', refused, 1, 90)) << Logs();
  EXPECT_TRUE(engines_->Shows('a', "SHOW LINK NODEB /COUNTERS=NDB_CN_NCF_FAILCODE",
                              {{"", "ndb_cn_ncf_failcode", std::to_string(static_cast<int32_t>(QBX_STS_NOTRECOGNISED))}},
                              30));

  out = engines_->Qbx('b', "CREATE FACILITY F1 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEB");
  ASSERT_NE(out.find("facility F1 created"), std::string::npos) << out;
  const size_t before = Count(engines_->LogText('b'), refused);
  EXPECT_TRUE(LogHas('b', refused, before + 2, 90)) << Logs();

  const std::string logs = Logs();
  EXPECT_EQ(logs.find("connected as"), std::string::npos) << logs;
  EXPECT_EQ(logs.find("facility F1 started"), std::string::npos) << logs;
  EXPECT_TRUE(engines_->Shows('b', "SHOW QBX /COUNTERS=NCF_ACCEPTFAILLINK0", {{"", "ncf_acceptfaillink0", "GATEWAY"}}));
  // The entry made for the address is gone once its refusal is written.
  EXPECT_TRUE(WaitUntil([&] { return engines_->Qbx('b', "SHOW LINK").find("GATEWAY") == std::string::npos; }, 20))
      << engines_->Qbx('b', "SHOW LINK");
}

// A router that admits its frontends by a template: the frontend's link
// comes in under an entry named by the frontend's names, which gets its
// block of the facility, made from the template, only when the frontend
// asks for the facility; the block is counted as made from a template.
TEST(TemplateLinks, AnAdmittedNodeGetsItsBlockWhenItAsksForTheFacility) {
  TestNodes nodes;
  if (!nodes.unavailable().empty()) GTEST_SKIP() << nodes.unavailable();
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  Engines engines(nodes, "tcp", "");
  std::string out = engines.Start('a', "CREATE FACILITY F1 /ROUTER=NODEA /FRONTEND=NODE* /BACKEND=NODEA");
  ASSERT_NE(out.find("facility F1 created"), std::string::npos) << out;
  out = engines.Start('b', "CREATE FACILITY F1 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODEA");
  ASSERT_NE(out.find("facility F1 created"), std::string::npos) << out;

  EXPECT_TRUE(engines.LogHas('b', "node NODEA now a router for facility F1", 1, 90))
      << engines.LogText('a') << "----\n" << engines.LogText('b');
  EXPECT_TRUE(engines.Shows('a', "SHOW QBX /COUNTERS=NCF_TEMPLATE_NDB_CREATED",
                            {{"", "ncf_template_ndb_created", "1"}}, 20));
  EXPECT_TRUE(engines.Shows('a', "SHOW QBX /COUNTERS=NCF_TEMPLATE_FAC_CREATED",
                            {{"", "ncf_template_fac_created", "1"}}, 20));
  const std::string links = engines.Qbx('a', "SHOW LINK");
  EXPECT_NE(links.find("NODEB"), std::string::npos) << links;
}

// TRIM FACILITY that leaves the executing node without a role deletes the
// facility there, and DELETE FACILITY deletes it: each answers only once the
// facility is really gone, so the next command no longer sees it.
TEST(FacilityDeletion, TrimAndDeleteAnswerOnceTheFacilityIsGone) {
  TestNodes nodes;
  if (!nodes.unavailable().empty()) GTEST_SKIP() << nodes.unavailable();
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  Engines engines(nodes, "tcp", "");
  const std::string create = "CREATE FACILITY F1 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEB\\n"
                             "CREATE FACILITY F2 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEB";
  ASSERT_NE(engines.Start('a', create).find("facility F2 created"), std::string::npos);
  ASSERT_NE(engines.Start('b', create).find("facility F2 created"), std::string::npos);
  ASSERT_TRUE(engines.LogHas('a', "facility F1 started on node NODEB as Backend")) << engines.LogText('a');

  struct Case {
    const char* command;
    const char* facility;
  };
  for (const Case& c : {Case{"TRIM FACILITY F1 /BACKEND=NODEB", "F1"}, Case{"DELETE FACILITY F2", "F2"}}) {
    const std::string out = engines.Qbx('b', std::string(c.command) + "\\nSHOW FACILITY");
    const std::string deleted = std::string("facility ") + c.facility + " deleted";
    const size_t at = out.find(deleted);
    ASSERT_NE(at, std::string::npos) << c.command << ": " << out;
    // What SHOW FACILITY lists after the answer no longer holds it.
    EXPECT_EQ(out.find(std::string("\n") + c.facility, at + deleted.size()), std::string::npos)
        << c.command << ": " << out;
    EXPECT_TRUE(engines.LogHas('a', std::string("facility ") + c.facility + " lost Backend node NODEB"))
        << engines.LogText('a');
  }
}

// Query/response round trips between two engines: answered, lost (the
// querier's time-out) and answered too late (after the querier gave up).
class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nodes_.unavailable().empty()) GTEST_SKIP() << nodes_.unavailable();
    for (char n : {'a', 'b'}) {
      nodes_.Start(n, {Bin("qbx"), "qbxd"});
      std::string ready = nodes_.RunToEnd(n, {Bin("qbx_probe"), "qbxd"});
      ASSERT_NE(ready.find("QBXD READY"), std::string::npos) << ready;
    }
  }
  // The answering engine in node a, the querying one in node b: the
  // querier's output and the answerer's.
  std::pair<std::string, std::string> Run(const std::string& delay, const std::string& count,
                                          const std::string& timeout) {
    pid_t server = nodes_.Start('a', {Bin("qrm_probe"), "NODEA", "NODEB", "serve", delay});
    EXPECT_TRUE(nodes_.WaitFor(server, "STARTED")) << nodes_.Output(server);
    std::string out = nodes_.RunToEnd('b', {Bin("qrm_probe"), "NODEB", "NODEA", "query", count, "100", timeout});
    if (delay != "0" && delay != "-1") nodes_.WaitFor(server, "LATE", 10);
    std::string served = nodes_.Output(server);
    nodes_.Kill(server);
    return {out, served};
  }
  TestNodes nodes_;
};

TEST_F(QueryTest, AnsweredLostAndLateResponses) {
  auto [answered, s1] = Run("0", "3", "5");
  EXPECT_EQ(Count(answered, "ANSWER"), 3u) << answered;
  EXPECT_EQ(answered.find("Sanitizer"), std::string::npos) << answered;
  EXPECT_NE(answered.find("RATE"), std::string::npos) << answered;

  // No answer: the querier's time-out ends the query, once.
  auto [lost, s2] = Run("-1", "1", "1");
  EXPECT_EQ(Count(lost, "TIMEOUT"), 1u) << lost;
  EXPECT_EQ(Count(lost, "ANSWER"), 0u) << lost;

  // An answer after the querier's time-out: the query is gone on both
  // sides, nothing reaches the querier, and the next query is answered
  // again only by its own late answer, never by the earlier one.
  auto [late, s3] = Run("2", "2", "1");
  EXPECT_EQ(Count(late, "TIMEOUT"), 2u) << late;
  EXPECT_EQ(Count(late, "ANSWER"), 0u) << late;
  EXPECT_NE(s3.find("LATE NOSUCHQRY"), std::string::npos) << s3;
}

// Each text occurs in `text` after the one before it.
template <size_t N>
void ExpectInOrder(const std::string& text, const std::string (&expected)[N]) {
  size_t at = 0;
  for (const std::string& e : expected) {
    size_t found = text.find(e, at);
    EXPECT_NE(found, std::string::npos) << "missing, in order: " << e << "\n--- text:\n" << text;
    if (found != std::string::npos) at = found + 1;
  }
}

// What the facility commands refuse, on one node, before anything reaches
// the network configuration. The node starts without a journal: a backend,
// and a router that calls out, are refused until the journal exists.
TEST(FacilityCommands, RefusalsAndNodeLists) {
  TestNodes nodes;
  if (!nodes.unavailable().empty()) GTEST_SKIP() << nodes.unavailable();
  Engines engines(nodes, "tcp", "");
  fs::path home = nodes.dir() / "node_a";
  fs::create_directories(home);
  std::ofstream(home / "nodes.lst") << "NODEB, @" << (home / "more").string() << "\n\n";
  std::ofstream(home / "more.lst") << "\"NODEA\"\n";
  std::ofstream(home / "gap.lst") << "NODEB,,NODEA\n";
  std::ofstream(home / "tail.lst") << "NODEB,NODEA,\n";
  std::ofstream(home / "twice.lst") << "@" << (home / "more").string() << "\n@" << (home / "more").string() << "\n";
  std::ofstream(home / "after.lst") << "NODEB\n@" << (home / "after").string() << "\n";
  std::ofstream(home / "before.lst") << "@" << (home / "before").string() << "\nNODEB\n";
  std::ofstream(home / "outer.lst") << "@" << (home / "more").string() << "\n";
  std::ofstream(home / "twice2.lst") << "@" << (home / "outer").string() << "\n@" << (home / "outer").string() << "\n";
  const std::string dir = home.string() + "/";
  engines.JournalDisk('a');
  // A logical name the engine translates to a node.
  engines.AddEnv("FACBACK=nodeb");
  std::string out = engines.Start(
      'a', "CREATE FACILITY J1 /ROUTER=NODEB /FRONTEND=NODEB /BACKEND=NODEA\\n"
           "CREATE FACILITY J2 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODEB /CALL_OUT=ROUTER\\n"
           "CREATE FACILITY J3 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODEB\\n"
           "EXTEND FACILITY J3 /BACKEND=NODEA\\n"
           "SET FACILITY J1 /QUORUM_THRESHOLD=1\\n"
           // The nodes are gathered first, then the name, the facility and
           // the roles are checked, the journal last.
           "CREATE FACILITY Y1 /FRONTEND=NODEB /BACKEND=NODEA\\n"
           "CREATE FACILITY J3 /FRONTEND=NODEB /BACKEND=NODEB\\n"
           "CREATE FACILITY 1ABC /ROUTER=NOWHERE\\n"
           // An extension that makes its facility reads its call-out too.
           "EXTEND FACILITY J6 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODEB /CALL_OUT=ROUTER\\n"
           "CREATE JOURNAL\\n"
           "CREATE FACILITY J1 /ROUTER=NODEB /FRONTEND=NODEB /BACKEND=NODEA\\n"
           "EXTEND FACILITY J3 /BACKEND=NODEA\\n"
           "EXTEND FACILITY J4 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODEB\\n"
           "EXTEND FACILITY J3 /ROUTER=NODEA\\n"
           "ADD FACILITY J5 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODEB\\n"
           "TRIM FACILITY J5 /FRONTEND=NODEB\\n"
           "TRIM FACILITY J5 /BACKEND=NOWHERE\\n"
           "CREATE FACILITY B1 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODEB /BALANCE\\n"
           "CREATE FACILITY N1 /ROUTER=NODEA /FRONTEND=NODEB:: /BACKEND=NODEB\"x\"\\n"
           "CREATE FACILITY N9 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODEB::\"x\"\\n"
           "CREATE FACILITY N2 /ALL_ROLES=facback /BACKEND=NODEB\\n"
           "CREATE FACILITY N3 /ALL_ROLES=NODEB /BACKEND=facback\\n"
           "CREATE FACILITY B2 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODEB /BALANCE\\n"
           "SET FACILITY B2 /QUORUM_THRESHOLD=abc /NOBALANCE\\n"
           "CREATE FACILITY T2 /ROUTER=NODEA /FRONTEND=(NODE*,NOD*) /BACKEND=NODEB\\n"
           "CREATE FACILITY T3 /ROUTER=NODEA /FRONTEND=(NODE*,NODE*) /BACKEND=NODEB\\n"
           "CREATE FACILITY X1 /FRONTEND=NODEB /BACKEND=NODEB\\n"
           "CREATE FACILITY X2 /ROUTER=NODEA /BACKEND=NODEB\\n"
           "CREATE FACILITY X3 /FRONTEND=NODEA /BACKEND=NODEB\\n"
           "CREATE FACILITY X23 /ROUTER=NODEA\\n"
           "CREATE FACILITY X10 /ROUTER=NODEA /FRONTEND=NODEB\\n"
           "CREATE FACILITY X25 /ROUTER=NODEB /BACKEND=NODEA\\n"
           "CREATE FACILITY X31 /ROUTER=NODEB /FRONTEND=NODEA\\n"
           "EXTEND FACILITY X31 /ROUTER=NODEA\\n"
           "CREATE FACILITY X4 /ALL_ROLES=NODEA /ROUTER=NODEA\\n"
           "CREATE FACILITY X5 /ROUTER=NODE* /FRONTEND=NODEA /BACKEND=NODEB\\n"
           "CREATE FACILITY X12 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODE*\\n"
           "CREATE FACILITY X6 /ROUTER=NOWHERE\\n"
           "CREATE FACILITY X7 /ROUTER=@missing\\n"
           "CREATE FACILITY X11 /ROUTER=@missing.\\n"
           "CREATE FACILITY X21 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=@\\n"
           "CREATE FACILITY X13 /ROUTER=NODE* /FRONTEND=NOWHERE\\n"
           "CREATE FACILITY X14 /ALL_ROLES=NODE* /ROUTER=NOWHERE\\n"
           "CREATE FACILITY X26 /ROUTER=NODEA /BACKEND=NODE* /FRONTEND=NOWHERE\\n"
           "CREATE FACILITY X22 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODE?\\n"
           // printf reads the script: "%%" is one "%".
           "CREATE FACILITY X24 /ROUTER=NODE%% /FRONTEND=NODEB /BACKEND=NODEB\\n"
           "CREATE FACILITY X15 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=(NODEB,\"tcp.NODEB\")\\n"
           "CREATE FACILITY X16 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=\"NODEB,NODEA\"\\n"
           "CREATE FACILITY X17 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=\"@" + dir + "gap\"\\n"
           "CREATE FACILITY X18 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=\"@" + dir + "tail\"\\n"
           "CREATE FACILITY X20 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=\"NOWHERE,@" + dir + "more\"\\n"
           "CREATE FACILITY X27 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=\"@" + dir + "twice\"\\n"
           "CREATE FACILITY X28 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=\"@" + dir + "after\"\\n"
           "CREATE FACILITY X30 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=\"@" + dir + "twice2\"\\n"
           "CREATE FACILITY X29 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=\"@" + dir + "before\"\\n"
           "CREATE FACILITY X8 /ROUTER=NODEA /FRONTEND=NODE* /BACKEND=\"@" + dir + "\"\\n"
           "SET FACILITY X8 /QUORUM_THRESHOLD=3\\n"
           "SET FACILITY X8 /QUORUM_THRESHOLD=-1\\n"
           "SET FACILITY X8 /QUORUM_THRESHOLD=4\\n"
           "SET FACILITY X8 /QUORUM_THRESHOLD=2147483647\\n"
           "SET FACILITY X8 /QUORUM_THRESHOLD=2147483648\\n"
           "SET FACILITY X9 /QUORUM_THRESHOLD=3\\n"
           "TRIM FACILITY X9 /BACKEND=NODEB\\n"
           "CREATE FACILITY 1ABC /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEB\\n"
           "CREATE FACILITY AB-C /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEB\\n"
           "CREATE FACILITY A234567890123456789012345678901 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEB\\n"
           "CREATE FACILITY T1 /ROUTER=NODEB /FRONTEND=NODEA /BACKEND=NODEB\\n"
           "CREATE FACILITY R2 /ROUTER=(NODEA,NODEB) /FRONTEND=NODEB /BACKEND=NODEB\\n"
           "CREATE FACILITY C1 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEA /CALL_OUT=BACKEND\\n"
           "CREATE FACILITY C2 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEA /CALL_OUT=FRONTEND\\n"
           "CREATE FACILITY C3 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEA /CALL_OUT=(FRONTEND,BACKEND)\\n"
           "CREATE FACILITY C4 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEA /CALL_OUT=(BACKEND,FRONTEND)\\n"
           "CREATE FACILITY C5 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEA /CALL_OUT=(FRONTEND,ROUTER)\\n",
      false);
  // A node list file's name is completed in the engine's current folder.
  const std::string here = fs::current_path().string() + "/";
  const std::string expected[] = {
      "%QBX-F-JOUNOTFOU, journal not found",
      "%QBX-F-JOUNOTFOU, journal not found",
      "%QBX-S-FACCREATED, facility J3 created",
      "%QBX-F-JOUNOTFOU, journal not found",
      "%QBX-F-NOSUCHFAC, no facility matched J1",
      "%QBX-F-NOROUTERS, no routers specified",
      "%QBX-F-FACALREXI, facility already exists, J3",
      "%QBX-F-NODNOTKNO, Node not known, NOWHERE",
      "%QBX-F-JOUNOTFOU, journal not found",
      "%QBX-S-JOURNALINI, journal has been created on device",
      "%QBX-S-FACCREATED, facility J1 created",
      "%QBX-S-FACEXTENDED, facility J3 extended",
      "%QBX-S-FACEXTENDED, facility J4 extended",
      // A role the node already holds is no duplicate in an extension.
      "%QBX-S-FACEXTENDED, facility J3 extended",
      "%QBX-S-FACADDED, facility J5 added",
      // What TRIM would leave is checked as CREATE's roles are.
      "%QBX-F-NOFRONTEN, no frontends specified",
      // A node TRIM names is gathered as CREATE's are, and a refused one
      // ends the command.
      "%QBX-F-NODNOTKNO, Node not known, NOWHERE",
      "%QBX-S-FACCREATED, facility B1 created",
      // A node's name ends before "::" or a double quote; a logical name
      // stands for the node it translates to.
      "%QBX-S-FACCREATED, facility N1 created",
      // "::" is taken off first, then the name is cut at a double quote.
      "%QBX-F-NODNOTKNO, Node not known, NODEB::",
      "%QBX-F-DUPNODNAM, duplicate node name, NODEB",
      "%QBX-F-DUPNODNAM, duplicate node name, NODEB",
      "%QBX-S-FACCREATED, facility B2 created",
      // A refused threshold still takes the command's balancing.
      "%QBX-F-NUMCONILL",
      // Two templates are one link only when they are the same.
      "%QBX-S-FACCREATED, facility T2 created",
      "%QBX-F-DUPNODNAM, duplicate node name",
      "%QBX-F-OWNNODMIS, executing node NODEA not specified as frontend, backend or",
      "%QBX-F-NOFRONTEN, no frontends specified",
      "%QBX-F-NOROUTERS, no routers specified",
      // A router alone lacks its frontends first.
      "%QBX-F-NOFRONTEN, no frontends specified",
      "%QBX-F-NOBACKEND, no backends specified",
      // A node that is no router needs only some router, no frontend.
      "%QBX-S-FACCREATED, facility X25 created",
      // An extension that would leave a router with no backend is refused.
      "%QBX-S-FACCREATED, facility X31 created",
      "%QBX-F-NOBACKEND, no backends specified",
      "%QBX-F-DUPNODNAM, duplicate node name, NODEA",
      "%QBX-F-TEMPLATE_NOT_FE, Template link NODE* valid for front-ends only",
      // Nor is a template a backend.
      "%QBX-F-TEMPLATE_NOT_FE, Template link NODE* valid for front-ends only",
      "%QBX-F-NODNOTKNO, Node not known, NOWHERE",
      // The file's name is completed with its folder, and a name that ends
      // in a dot with the type.
      "%QBX-F-ERROPEFIL, error opening file " + here + "missing.lst",
      "%QBX-F-ERROPEFIL, error opening file " + here + "missing.lst",
      // "@" alone is the current folder's nodes.lst.
      "%QBX-F-ERROPEFIL, error opening file " + here + "nodes.lst",
      // The role qualifiers are read ALL_ROLES first, then ROUTER, BACKEND
      // and FRONTEND, and the first refused name ends the command.
      "%QBX-F-TEMPLATE_NOT_FE, Template link NODE* valid for front-ends only",
      "%QBX-F-TEMPLATE_NOT_FE, Template link NODE* valid for front-ends only",
      "%QBX-F-TEMPLATE_NOT_FE, Template link NODE* valid for front-ends only",
      // "?" and "%" make a template as "*" does.
      "%QBX-F-TEMPLATE_NOT_FE, Template link NODE? valid for front-ends only",
      "%QBX-F-TEMPLATE_NOT_FE, Template link NODE% valid for front-ends only",
      // Two spellings of one node are one link.
      "%QBX-F-DUPNODNAM, duplicate node name, tcp.NODEB",
      // A command's value is one name: only a file's lines are comma lists.
      "%QBX-F-NODNOTKNO, Node not known, NODEB,NODEA",
      // There the part before a comma is a name even when it is empty, and
      // the empty name is this node's: "NODEB,,NODEA" names NODEA twice.
      "%QBX-F-DUPNODNAM, duplicate node name, NODEA",
      // A comma at a line's end leaves an empty line, which adds nothing.
      "%QBX-S-FACCREATED, facility X18 created",
      // Only an "@" in front is taken off: a name with one further in is a
      // file's name, whole.
      "%QBX-F-ERROPEFIL, error opening file ",
      // A file named again adds its names again: twice.lst names more.lst
      // twice, after.lst names NODEB and then itself, and twice2.lst names
      // outer.lst twice, which gives again what more.lst gave through it.
      // A file that names itself before any name adds only what follows.
      "%QBX-F-DUPNODNAM, duplicate node name, NODEA",
      "%QBX-F-DUPNODNAM, duplicate node name, NODEB",
      "%QBX-F-DUPNODNAM, duplicate node name, NODEA",
      "%QBX-S-FACCREATED, facility X29 created",
      // A folder's "@" reads nodes.lst there, which names NODEB and, through
      // more.lst, NODEA: both backends.
      "%QBX-S-FACCREATED, facility X8 created",
      "quorum threshold set to 3 (from 0) for facility X8",
      "%QBX-F-TOOSMALL, QUORUM_THRESHOLD may not be less than 0",
      "quorum threshold set to 4 (from 3) for facility X8",
      // The threshold is a 32-bit signed count.
      "quorum threshold set to 2147483647 (from 4) for facility X8",
      "%QBX-F-TOOBIG, QUORUM_THRESHOLD may not be greater than 2147483647",
      "%QBX-F-NOSUCHFAC, no facility matched X9",
      "%QBX-F-NOSUCHFAC, no facility matched X9",
      "%QBX-F-FACNAMSTA, facility name 1ABC does not start with a letter",
      "%QBX-F-FACNAMILL, facility name AB-C contains illegal character \"-\"",
      "%QBX-F-FACNAMLON, facility name A234567890123456789012345678901 is longer than",
      "%QBX-S-FACCREATED, facility T1 created",
      "%QBX-S-FACCREATED, facility R2 created",
      "%QBX-S-FACCREATED, facility C1 created",
      "%QBX-S-FACCREATED, facility C2 created",
      "%QBX-S-FACCREATED, facility C3 created",
      "%QBX-S-FACCREATED, facility C4 created",
      "%QBX-S-FACCREATED, facility C5 created",
  };
  ExpectInOrder(out, expected);
  EXPECT_EQ(Count(out, "FACCREATED"), 18u) << out;
  EXPECT_EQ(Count(out, "TEMPLATE_NOT_FE"), 7u) << out;
  EXPECT_EQ(Count(out, "NODNOTKNO"), 5u) << out;
  EXPECT_NE(out.find("error opening file NOWHERE,@" + dir + "more.lst"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "JOUNOTFOU"), 4u) << out;
  EXPECT_EQ(Count(out, "FACTRIMMED"), 0u) << out;
  EXPECT_EQ(Count(out, "facility X31 extended"), 0u) << out;
  // The refused TRIM left J5's frontend.
  EXPECT_TRUE(engines.Shows('a', "SHOW FACILITY J5 /LINKS", {{"NODEB", "Frontend", "yes"}}, 10));
  // A frontend knows only the facility's routers.
  EXPECT_TRUE(
      engines.Shows('a', "SHOW FACILITY T1 /LINKS", {{"NODEB", "Router", "yes"}, {"NODEB", "Backend", "no"}}, 10));
  // A pure router knows only the frontends and backends, not the other routers.
  EXPECT_TRUE(
      engines.Shows('a', "SHOW FACILITY R2 /LINKS", {{"NODEB", "Router", "no"}, {"NODEB", "Backend", "yes"}}, 10));
  // Each call-out letter sets its own role's call-out.
  EXPECT_TRUE(engines.Shows('a', "SHOW FACILITY C1 /CONFIGURATION",
                            {{"", "Backend call-out", "yes"}, {"", "Router call-out", "no"}}, 10));

  // Balancing as CREATE set it, then as EXTEND and SET change it. A CREATE
  // that names no balancing leaves it off (J1).
  const std::pair<const char*, const char*> created_balance[] = {{"B1", "yes"}, {"B2", "no"}, {"J1", "no"}};
  for (const auto& [fac, balance] : created_balance)
    EXPECT_TRUE(engines.Shows('a', std::string("SHOW FACILITY ") + fac + " /CONFIGURATION",
                              {{"", "Load balance", balance}}, 10));
  out = engines.Qbx('a', "EXTEND FACILITY B1 /FRONTEND=NODEA /NOBALANCE");
  EXPECT_NE(out.find("facility B1 extended"), std::string::npos) << out;
  EXPECT_TRUE(engines.Shows('a', "SHOW FACILITY B1 /CONFIGURATION", {{"", "Load balance", "no"}}, 10));
  engines.Qbx('a', "SET FACILITY B1 /BALANCE");
  EXPECT_TRUE(engines.Shows('a', "SHOW FACILITY B1 /CONFIGURATION", {{"", "Load balance", "yes"}}, 10));
  // A command that names no balancing leaves it as it was, on and off.
  engines.Qbx('a', "SET FACILITY B1 /QUORUM_THRESHOLD=0\\nSET FACILITY B2 /QUORUM_THRESHOLD=0");
  EXPECT_TRUE(engines.Shows('a', "SHOW FACILITY B1 /CONFIGURATION", {{"", "Load balance", "yes"}}, 10));
  EXPECT_TRUE(engines.Shows('a', "SHOW FACILITY B2 /CONFIGURATION", {{"", "Load balance", "no"}}, 10));
  // An EXTEND that fails still takes its balancing.
  out = engines.Qbx('a', "EXTEND FACILITY B1 /FRONTEND=NOWHERE /NOBALANCE");
  EXPECT_NE(out.find("%QBX-F-NODNOTKNO, Node not known, NOWHERE"), std::string::npos) << out;
  EXPECT_TRUE(engines.Shows('a', "SHOW FACILITY B1 /CONFIGURATION", {{"", "Load balance", "no"}}, 10));
  // A SET that names no threshold leaves X8's as the first script left it,
  // and says nothing of it.
  out = engines.Qbx('a', "SET FACILITY X8 /BALANCE\\nSET FACILITY X8 /QUORUM_THRESHOLD=5");
  EXPECT_NE(out.find("quorum threshold set to 5 (from 2147483647) for facility X8"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "quorum threshold set"), 1u) << out;
  EXPECT_EQ(out.find("%QBX-"), std::string::npos) << out;

  // Each role an extension or a trim changes goes to the network
  // configuration on its own, which logs it: an extension gives the
  // executing node its roles before the other nodes theirs, and sends
  // nothing for a role the node already holds; a trim takes the other
  // nodes' roles first and the executing node's last. Within one node an
  // extension adds router, backend, frontend in this order, and a trim
  // takes frontend, backend, router.
  // A frontend keeps no other frontend or backend, neither among the roles
  // it is asked to add nor among those it ends with: P2's template is no
  // link of the facility at all, and P3's extension sends nothing and adds
  // no link for the template.
  out = engines.Qbx('a',
                    "CREATE FACILITY O1 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODEB\\n"
                    "EXTEND FACILITY O1 /ROUTER=(NODEB,NODEA) /FRONTEND=NODEA\\n"
                    "CREATE FACILITY O2 /ROUTER=NODEA /FRONTEND=(NODEA,NODEB) /BACKEND=(NODEA,NODEB)\\n"
                    "TRIM FACILITY O2 /BACKEND=NODEA /FRONTEND=NODEB\\n"
                    "CREATE FACILITY O4 /ALL_ROLES=NODEA\\n"
                    "EXTEND FACILITY O4 /FRONTEND=NODEB\\n"
                    "TRIM FACILITY O4 /BACKEND=NODEB\\n"
                    "CREATE FACILITY P2 /ROUTER=NODEB /FRONTEND=(NODEA,FA*)\\n"
                    "CREATE FACILITY P3 /ROUTER=NODEB /FRONTEND=NODEA\\n"
                    "EXTEND FACILITY P3 /FRONTEND=FE* /BACKEND=NODEB\\n"
                    "CREATE FACILITY O3 /ROUTER=NODEA /FRONTEND=(NODEA,NODEB) /BACKEND=NODEA\\n"
                    "EXTEND FACILITY O3 /ROUTER=NODEB /BACKEND=NODEB\\n"
                    "CREATE FACILITY O7 /ALL_ROLES=NODEB /ROUTER=NODEA\\n"
                    "EXTEND FACILITY O7 /ROUTER=NODEB /FRONTEND=NODEA\\n"
                    "CREATE FACILITY O6 /ALL_ROLES=NODEA\\n"
                    "EXTEND FACILITY O6 /ALL_ROLES=NODEB\\n"
                    "CREATE FACILITY O5 /ROUTER=(NODEA,NODEB) /FRONTEND=(NODEA,NODEB) /BACKEND=NODEA\\n"
                    "TRIM FACILITY O5 /ROUTER=NODEA /FRONTEND=NODEB\\n"
                    "TRIM FACILITY O1 /FRONTEND=ZZ*");
  // O1's trim names only a template the facility does not hold, so none of
  // its entries has a role to give up: each is passed over.
  for (const char* done : {"facility O1 extended", "%QBX-S-FACTRIMMED, facility O2 trimmed", "facility O4 extended",
                           "facility O4 trimmed", "facility P2 created", "facility P3 extended", "facility O3 extended",
                           "facility O7 extended", "facility O6 extended", "facility O5 trimmed",
                           "facility O1 trimmed"})
    EXPECT_NE(out.find(done), std::string::npos) << done << "\n" << out;
  EXPECT_TRUE(
      engines.Shows('a', "SHOW FACILITY O3 /LINKS", {{"NODEB", "Router", "yes"}, {"NODEB", "Backend", "yes"}}, 10));
  // A node new to the facility is added with the roles it is given.
  EXPECT_TRUE(engines.Shows('a', "SHOW FACILITY O4 /LINKS", {{"NODEB", "Frontend", "yes"}}, 10));
  out = engines.Qbx('a', "TRIM FACILITY O3 /ALL_ROLES=NODEB");
  EXPECT_NE(out.find("facility O3 trimmed"), std::string::npos) << out;
  const std::string changes[] = {
      "%QBX-I-FACEXTNFE, Facility O1 extended, with frontend NODEA",
      "%QBX-I-FACEXTNTR, Facility O1 extended, with router NODEB",
      "%QBX-I-FACTRMFE, Facility O2 modified, NODEB no longer a frontend",
      "%QBX-I-FACTRMBE, Facility O2 modified, NODEA no longer a backend",
      "%QBX-I-FACEXTNFE, Facility O4 extended, with frontend NODEB",
      "%QBX-I-FACEXTNTR, Facility O3 extended, with router NODEB",
      "%QBX-I-FACEXTNBE, Facility O3 extended, with backend NODEB",
      // O7's executing node comes second in its list, and still first.
      "%QBX-I-FACEXTNFE, Facility O7 extended, with frontend NODEA",
      "%QBX-I-FACEXTNTR, Facility O7 extended, with router NODEB",
      "%QBX-I-FACEXTNTR, Facility O6 extended, with router NODEB",
      "%QBX-I-FACEXTNBE, Facility O6 extended, with backend NODEB",
      "%QBX-I-FACEXTNFE, Facility O6 extended, with frontend NODEB",
      // No longer a router, the executing node keeps no frontend: NODEB's
      // is not sent.
      "%QBX-I-FACTRMTR, Facility O5 modified, NODEA no longer a router",
      "%QBX-I-FACTRMFE, Facility O3 modified, NODEB no longer a frontend",
      "%QBX-I-FACTRMBE, Facility O3 modified, NODEB no longer a backend",
      "%QBX-I-FACTRMTR, Facility O3 modified, NODEB no longer a router",
  };
  for (const std::string& c : changes) EXPECT_TRUE(engines.LogHas('a', c, 1, 20)) << c << "\n" << engines.LogText('a');
  // Once the trim's changes are logged, whatever the extensions sent is too.
  const std::string log = engines.LogText('a');
  ExpectInOrder(log, changes);
  EXPECT_EQ(Count(log, "Facility O1 extended, with router NODEA"), 0u) << log;
  // A trim takes away only roles the node has.
  EXPECT_EQ(Count(log, "Facility O4 modified"), 0u) << log;
  EXPECT_EQ(Count(log, "Facility O3 extended, with frontend"), 0u) << log;
  EXPECT_EQ(Count(log, "Facility P3 extended, with"), 0u) << log;
  EXPECT_EQ(Count(log, "Facility O5 modified, NODEB"), 0u) << log;
  // The links list templates (NODE* of T2 and X8), but not these two.
  out = engines.Qbx('a', "SHOW LINK");
  EXPECT_NE(out.find("NODE*"), std::string::npos) << out;
  EXPECT_EQ(out.find("FA*"), std::string::npos) << out;
  EXPECT_EQ(out.find("FE*"), std::string::npos) << out;

  // A router that calls out keeps the journal by the facility's own setting,
  // not by what the last CREATE asked: with the journal folder moved aside
  // the call-out facility is not extended, the other one is.
  out = engines.Qbx('a',
                    "CREATE FACILITY G6 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODEB /CALL_OUT=ROUTER\\n"
                    "CREATE FACILITY G7 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODEB");
  EXPECT_EQ(Count(out, "FACCREATED"), 2u) << out;
  const fs::path disk = nodes.dir() / "node_a" / "disk";
  const fs::path away = nodes.dir() / "node_a" / "disk_away";
  fs::rename(disk, away);
  fs::create_directory(disk);
  const std::string refused = engines.Qbx('a', "EXTEND FACILITY G6 /FRONTEND=NODEA");
  const std::string taken = engines.Qbx('a', "EXTEND FACILITY G7 /FRONTEND=NODEA");
  fs::remove(disk);
  fs::rename(away, disk);
  EXPECT_NE(refused.find("%QBX-F-JOUNOTFOU, journal not found"), std::string::npos) << refused;
  EXPECT_NE(taken.find("facility G7 extended"), std::string::npos) << taken;
  out = engines.Qbx('a', "EXTEND FACILITY G6 /FRONTEND=NODEA");
  EXPECT_NE(out.find("facility G6 extended"), std::string::npos) << out;

  // A second session's EXTEND, TRIM and SET while the first one's DELETE waits
  // for the facility to go: a facility marked for deletion is no longer
  // there, and the operator's LIST finds the waiting deletion.
  // The deletion takes a few seconds; a loaded machine can start the
  // second session only after it, so a late try deletes a new J3 again.
  std::string deleted, extended, again;
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (attempt > 0) {
      out = engines.Qbx('a', "CREATE FACILITY J3 /ROUTER=NODEA /FRONTEND=NODEB /BACKEND=NODEB");
      ASSERT_NE(out.find("FACCREATED"), std::string::npos) << out;
    }
    std::thread deleting([&] { deleted = engines.Qbx('a', "DELETE FACILITY J3"); });
    EXPECT_TRUE(WaitUntil(
        [&] {
          extended = engines.Qbx('a',
                                 "EXTEND FACILITY J3 /FRONTEND=NODEA\\n"
                                 "TRIM FACILITY J3 /FRONTEND=NOWHERE\\n"
                                 "SET FACILITY J3 /QUORUM_THRESHOLD=2\\n"
                                 "LIST cifhacfacdel_t:fname");
          // Until the EXTEND is refused: the deletion can be asked for
          // between the two commands. Too late, the facility is gone and
          // the EXTEND would create it anew, which it refuses without
          // routers.
          return extended.find("facility J3 extended") == std::string::npos &&
                 (extended.find("NOSUCHFAC") != std::string::npos ||
                  extended.find("NOROUTERS") != std::string::npos);
        },
        60))
        << extended;
    // Nor for a second DELETE while the first one's deletion runs.
    again = engines.Qbx('a', "DELETE FACILITY J3");
    deleting.join();
    if (extended.find("NOROUTERS") == std::string::npos) break;
  }
  EXPECT_NE(again.find("%QBX-F-NOSUCHFAC, no facility matched J3"), std::string::npos) << again;
  EXPECT_EQ(Count(extended, "%QBX-F-NOSUCHFAC, no facility matched J3"), 3u) << extended;
  EXPECT_EQ(extended.find("quorum threshold set"), std::string::npos) << extended;
  EXPECT_TRUE(std::regex_search(extended, std::regex("fname: +J3\n"))) << extended;
  EXPECT_NE(deleted.find("%QBX-S-FACDELETE, facility J3 deleted"), std::string::npos) << deleted;
  // The facility's stop is logged once its deletion has stopped it.
  EXPECT_NE(engines.LogText('a').find("facility J3 stopped on node NODEA"), std::string::npos)
      << engines.LogText('a');

  // The answered deletion's record is gone; and the frontend call-out, which
  // SHOW has no row for, is in the facility entry's attributes.
  out = engines.Qbx('a',
                    "LIST cifhacfacdel_t:fname\\n"
                    "LIST ncf_fdb_hdr_t:ncf_fdb_t:fdb_f_name\\n"
                    "LIST ncf_fdb_hdr_t:ncf_fdb_t:fdb_attr");
  EXPECT_NE(out.find("no objects found of type cifhacfacdel_t"), std::string::npos) << out;
  std::vector<std::string> names, attrs;
  const std::regex field("[ \n.](fdb_f_name|fdb_attr): +([^\n]*)\n");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), field); it != std::sregex_iterator(); ++it)
    ((*it)[1] == "fdb_f_name" ? names : attrs).push_back((*it)[2].str());
  ASSERT_EQ(names.size(), attrs.size()) << out;
  std::map<std::string, std::string> attr_of;
  for (size_t i = 0; i < names.size(); ++i) attr_of[names[i]] = attrs[i];
  EXPECT_TRUE(std::regex_search(attr_of["C2"], std::regex("\\bfe_call_out\\b"))) << out;
  EXPECT_FALSE(std::regex_search(attr_of["C2"], std::regex("be_call_out"))) << out;
  EXPECT_TRUE(std::regex_search(attr_of["C1"], std::regex("\\bbe_call_out\\b"))) << out;
  EXPECT_FALSE(std::regex_search(attr_of["C1"], std::regex("fe_call_out"))) << out;
  // Each value of the call-out list adds its call-out, in either order.
  const std::pair<const char*, const char*> each_value[] = {
      {"C3", "fe_call_out"}, {"C3", "be_call_out"}, {"C4", "fe_call_out"},
      {"C4", "be_call_out"}, {"C5", "fe_call_out"}, {"C5", "tr_call_out"},
  };
  for (const auto& [fac, bit] : each_value)
    EXPECT_TRUE(std::regex_search(attr_of[fac], std::regex(std::string("\\b") + bit + "\\b")))
        << fac << " " << bit << "\n" << out;
}
