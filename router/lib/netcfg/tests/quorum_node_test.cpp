// Router selection and quorum between the engines of test nodes, as the
// operator log of each node shows them: the frontend finds its router, the
// routers and backends become quorate, a router that is cut off loses its
// quorum and its frontend, and a backend that reaches too few nodes is in a
// minority.
#include <signal.h>
#include <sys/prctl.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace {

using netcfg_testing::Cell;
using netcfg_testing::Count;
using netcfg_testing::ParseShow;
using netcfg_testing::Shown;
using netcfg_testing::Engines;
using router_testing::TestNodes;
using router_testing::WaitUntil;

// Short link-watch times, so that a node that is cut off is noticed within
// seconds; long enough that a link-watch query (a third of the time) is
// answered in time on a loaded machine, where a lost answer would isolate
// a healthy partner.
const char kWatch[] = "SET NODE /INACTIVITY_TIMER=9\\n";

class QuorumNodes : public ::testing::Test {
 protected:
  void Begin(const std::vector<std::string>& hosts, const std::string& create) {
    nodes_ = std::make_unique<TestNodes>(hosts);
    if (!nodes_->unavailable().empty()) GTEST_SKIP() << nodes_->unavailable();
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    engines_ = std::make_unique<Engines>(*nodes_, "tcp", "");
    for (size_t i = 0; i < hosts.size(); ++i) {
      char n = static_cast<char>('a' + i);
      std::string out = engines_->Start(n, kWatch + create);
      ASSERT_NE(out.find("FACCREATED"), std::string::npos) << hosts[i] << ": " << out;
    }
  }
  void TearDown() override {
    engines_.reset();
    nodes_.reset();
  }
  bool LogHas(char node, const std::string& text, size_t times = 1, double seconds = 90) {
    return engines_->LogHas(node, text, times, seconds);
  }
  std::string Log(char node) { return engines_->LogText(node); }
  // Waits until the SHOW command on a node displays every expected cell.
  ::testing::AssertionResult Shows(char node, const std::string& command, const std::vector<Cell>& expected,
                                   double seconds = 90) {
    return engines_->Shows(node, command, expected, seconds);
  }
  // The facility's event counters on a node, as SHOW FACILITY /COUNTERS
  // gives them.
  ::testing::AssertionResult Counters(char node, const std::string& facility, const std::vector<Cell>& expected,
                                      double seconds = 30) {
    return Shows(node, "SHOW FACILITY " + facility + " /COUNTERS=FDB_CN_*", expected, seconds);
  }
  size_t Times(char node, const std::string& text) { return Count(Log(node), text); }

  std::unique_ptr<TestNodes> nodes_;
  std::unique_ptr<Engines> engines_;
};

// FE1 .1, TR1 .2, TR2 .3, BE1 .4: both routers elect BE1 as their quorum
// master, BE1 elects TR1 (the lower router).
TEST_F(QuorumNodes, FrontendFollowsTheQuorateRouterWhenTheFirstIsCutOff) {
  Begin({"FE1", "TR1", "TR2", "BE1"}, "CREATE FACILITY F4 /ROUTER=(TR1,TR2) /BACKEND=BE1 /FRONTEND=FE1");
  if (HasFatalFailure() || IsSkipped()) return;
  const char* tr_quorate = "Router is quorate in facility F4";
  const char* be_quorate = "Backend is quorate in facility F4";
  ASSERT_TRUE(LogHas('b', tr_quorate)) << Log('b');
  ASSERT_TRUE(LogHas('c', tr_quorate)) << Log('c');
  ASSERT_TRUE(LogHas('d', be_quorate)) << Log('d');
  // The frontend takes the first router of its order, TR1.
  ASSERT_TRUE(LogHas('a', "node TR1 now a router for facility F4")) << Log('a');
  EXPECT_TRUE(LogHas('b', "facility F4 started on node FE1 as Frontend")) << Log('b');

  // What the nodes display. The frontend's search has ended on TR1, its
  // current router, which it links to; each router links to BE1, which is
  // quorate and the routers' quorum master ("Backend coordinator"); BE1
  // holds both routers quorate and, master of the routers' reports, is the
  // facility master ("Load coordinator"). Every record is in state 4.
  const std::string links = "SHOW FACILITY F4 /STATE /LINKS";
  const std::string load = "SHOW FACILITY F4 /STATE /BALANCE /LINKS";
  EXPECT_TRUE(Shows('a', links, {{"", "FE -> TR", "current"}, {"", "Router quorate", "no"},
                                 {"TR1", "Router current", "yes"}, {"TR1", "Frontend -> Router", "yes"},
                                 {"TR2", "Router current", "no"}, {"TR2", "Frontend -> Router", "no"}}));
  for (char tr : {'b', 'c'}) {
    EXPECT_TRUE(Shows(tr, links, {{"", "Router quorate", "yes"}, {"", "Backend quorate", "no"},
                                  {"BE1", "Router -> Backend", "yes"}, {"BE1", "Backend quorate", "yes"},
                                  {"BE1", "Backend coordinator", "yes"},
                                  {"FE1", "Router -> Frontend", tr == 'b' ? "yes" : "no"}}));
    EXPECT_TRUE(Counters(tr, "F4", {{"", "fdb_cn_ncf_tr_be_gain", "1"}, {"", "fdb_cn_ncf_tr_fe_gain", tr == 'b' ? "1" : "0"},
                                    {"", "fdb_cn_quo_tr_state", "4"}, {"", "fdb_cn_quo_tr_bes_cnf", "1"},
                                    {"", "fdb_cn_quo_tr_bes_rch", "1"}}));
  }
  EXPECT_TRUE(Shows('d', load, {{"", "Backend quorate", "yes"}, {"", "Router quorate", "no"},
                                {"", "Load coordinator", "yes"}, {"", "Quorate routers", "2"},
                                {"TR1", "Backend -> Router", "yes"}, {"TR1", "Router quorate", "yes"},
                                {"TR2", "Backend -> Router", "yes"}, {"TR2", "Router quorate", "yes"}}));
  EXPECT_TRUE(Counters('a', "F4", {{"", "fdb_cn_ncf_fe_tr_gain", "1"}, {"", "fdb_cn_ncf_fe_tr_loss", "0"}}));
  EXPECT_TRUE(Counters('d', "F4", {{"", "fdb_cn_ncf_be_tr_gain", "2"}, {"", "fdb_cn_quo_be_state", "4"},
                                   {"", "fdb_cn_quo_be_trs_cnf", "2"}, {"", "fdb_cn_quo_be_trs_rch", "2"}}));

  // TR1 cut off: it loses BE1, its master, and after its uncertainty
  // (three ticks of the quorum timer) its quorum. BE1 goes on with TR2 as
  // its master: reaching one of two routers, with its master reaching the
  // one backend, it counts 2 of 3 configured nodes, a majority, and stays
  // quorate; TR2 keeps its master BE1 and stays quorate.
  ASSERT_TRUE(nodes_->SetLinks('b', false));
  EXPECT_TRUE(LogHas('a', "current router lost for facility F4")) << Log('a');
  EXPECT_TRUE(LogHas('a', "node TR2 now a router for facility F4")) << Log('a');
  EXPECT_TRUE(LogHas('b', "router has no quorum in facility F4")) << Log('b');
  EXPECT_TRUE(LogHas('d', "facility F4 lost Router node TR1")) << Log('d');
  EXPECT_EQ(Times('c', "router has no quorum in facility F4"), 0u) << Log('c');
  EXPECT_EQ(Times('d', "backend has no quorum in facility F4"), 0u) << Log('d');
  // TR1, with no master left and past its uncertainty, is in state 0; its
  // quorum loss took the backend's quorum mark with it. The frontend is
  // current with TR2; BE1 counts one quorate router and reaches one of two.
  EXPECT_TRUE(Shows('b', links, {{"", "Router quorate", "no"}, {"BE1", "Backend quorate", "no"}}));
  EXPECT_TRUE(Counters('b', "F4", {{"", "fdb_cn_quo_tr_state", "0"}, {"", "fdb_cn_quo_tr_negos", "1"},
                                   {"", "fdb_cn_quo_cfg_rejects", "1"}, {"", "fdb_cn_quo_tr_bes_rch", "0"},
                                   {"", "fdb_cn_ncf_tr_be_loss", "1"}, {"", "fdb_cn_ncf_tr_fe_loss", "1"}}));
  EXPECT_TRUE(Shows('b', "SHOW LINK BE1 /STATUS", {{"", "To Node", "BE1"}, {"", "Connection established", "no"}}));
  EXPECT_TRUE(Shows('a', links, {{"", "FE -> TR", "current"}, {"TR1", "Router current", "no"},
                                 {"TR2", "Router current", "yes"}, {"TR2", "Frontend -> Router", "yes"}}));
  EXPECT_TRUE(Counters('a', "F4", {{"", "fdb_cn_ncf_fe_tr_gain", "2"}, {"", "fdb_cn_ncf_fe_tr_loss", "1"}}));
  EXPECT_TRUE(Shows('c', links, {{"", "Router quorate", "yes"}, {"BE1", "Backend quorate", "yes"},
                                 {"BE1", "Backend coordinator", "yes"}, {"FE1", "Router -> Frontend", "yes"}}));
  EXPECT_TRUE(Shows('d', load, {{"", "Backend quorate", "yes"}, {"", "Load coordinator", "yes"},
                                {"", "Quorate routers", "1"}, {"TR1", "Router quorate", "no"},
                                {"TR2", "Router quorate", "yes"}}));
  EXPECT_TRUE(Counters('d', "F4", {{"", "fdb_cn_ncf_be_tr_loss", "1"}, {"", "fdb_cn_quo_be_state", "4"},
                                   {"", "fdb_cn_quo_be_trs_cnf", "2"}, {"", "fdb_cn_quo_be_trs_rch", "1"}}));
  EXPECT_NE(engines_->Qbx('b', "SHOW NODE").find("Node isolation on congestion disabled"), std::string::npos);

  // Healed: TR1 links to BE1 again and is quorate again; TR2 hears of it
  // through BE1 and tells the frontend, which prefers TR1 and returns.
  ASSERT_TRUE(nodes_->SetLinks('b', true));
  EXPECT_TRUE(LogHas('b', tr_quorate, 2, 120)) << Log('b');
  EXPECT_TRUE(LogHas('a', "node TR1 now a router for facility F4", 2)) << Log('a');
  EXPECT_TRUE(LogHas('d', "facility F4 started on node TR1 as Router", 2)) << Log('d');
  EXPECT_EQ(Times('c', "router has no quorum in facility F4"), 0u) << Log('c');
  EXPECT_EQ(Times('d', "backend has no quorum in facility F4"), 0u) << Log('d');
  // Everything is displayed as before the cut; the frontend's counters show
  // the second change of router (TR2 left for TR1).
  EXPECT_TRUE(Shows('a', links, {{"", "FE -> TR", "current"}, {"TR1", "Router current", "yes"},
                                 {"TR2", "Router current", "no"}, {"TR2", "Frontend -> Router", "no"}}));
  EXPECT_TRUE(Counters('a', "F4", {{"", "fdb_cn_ncf_fe_tr_gain", "3"}, {"", "fdb_cn_ncf_fe_tr_loss", "2"}}));
  EXPECT_TRUE(Shows('b', links, {{"", "Router quorate", "yes"}, {"BE1", "Backend quorate", "yes"},
                                 {"BE1", "Backend coordinator", "yes"}, {"FE1", "Router -> Frontend", "yes"}}));
  EXPECT_TRUE(Counters('b', "F4", {{"", "fdb_cn_quo_tr_state", "4"}, {"", "fdb_cn_ncf_tr_be_gain", "2"}}));
  EXPECT_TRUE(Shows('b', "SHOW LINK BE1 /STATUS", {{"", "Connection established", "yes"}}));
  EXPECT_TRUE(Shows('d', load, {{"", "Backend quorate", "yes"}, {"", "Quorate routers", "2"},
                                {"TR1", "Router quorate", "yes"}, {"TR2", "Router quorate", "yes"}}));
}

// A second backend BE2 (.5). TR1 is cut off and TR2 and BE1 cannot reach
// each other: BE2 reaches TR2 alone, and TR2 (its master) reaches BE2
// alone, 2 nodes of the 4 configured. With a quorum threshold of 3 that is
// a minority; with 2 it is not. BE1 reaches no router at all. Last, TRIM
// FACILITY takes BE2's role away on TR2.
TEST_F(QuorumNodes, QuorumThresholdDecidesTheMinority) {
  Begin({"FE1", "TR1", "TR2", "BE1", "BE2"},
        "CREATE FACILITY F5 /ROUTER=(TR1,TR2) /BACKEND=(BE1,BE2) /FRONTEND=FE1");
  if (HasFatalFailure() || IsSkipped()) return;
  const char* be_quorate = "Backend is quorate in facility F5";
  const char* be_lost = "backend has no quorum in facility F5";
  ASSERT_TRUE(LogHas('d', be_quorate)) << Log('d');
  ASSERT_TRUE(LogHas('e', be_quorate)) << Log('e');
  ASSERT_TRUE(LogHas('b', "Router is quorate in facility F5")) << Log('b');
  ASSERT_TRUE(LogHas('c', "Router is quorate in facility F5")) << Log('c');
  std::string set = engines_->Qbx('e', "SET FACILITY F5 /QUORUM_THRESHOLD=3");
  ASSERT_NE(set.find("quorum threshold set to 3 (from 0) for facility F5"), std::string::npos) << set;
  // Everything reachable: the threshold changes nothing.
  EXPECT_EQ(Times('e', be_lost), 0u) << Log('e');

  ASSERT_TRUE(nodes_->SetLinks('b', false));
  ASSERT_TRUE(nodes_->Cut('c', 'd', true));
  EXPECT_TRUE(LogHas('d', be_lost)) << Log('d');
  EXPECT_TRUE(LogHas('e', be_lost)) << Log('e');
  // TR2 keeps BE2 as its master and stays quorate.
  EXPECT_TRUE(LogHas('e', "facility F5 lost Router node TR1")) << Log('e');
  EXPECT_EQ(Times('c', "router has no quorum in facility F5"), 0u) << Log('c');
  // BE2 counts 2 against the threshold 3: state 2, a minority. BE1, with
  // no router to elect as master, is in state 0.
  const std::string state = "SHOW FACILITY F5 /STATE /LINKS";
  EXPECT_TRUE(Shows('e', state, {{"", "Backend quorate", "no"}, {"", "Quorum threshold", "3"}}));
  EXPECT_TRUE(Counters('e', "F5", {{"", "fdb_cn_quo_be_state", "2"}, {"", "fdb_cn_quo_atr_rejects", "1"},
                                   {"", "fdb_cn_quo_be_trs_cnf", "2"}, {"", "fdb_cn_quo_be_trs_rch", "1"}}));
  EXPECT_TRUE(Shows('d', state, {{"", "Backend quorate", "no"}, {"TR1", "Router quorate", "no"},
                                 {"TR2", "Router quorate", "no"}}));
  EXPECT_TRUE(Counters('d', "F5", {{"", "fdb_cn_quo_be_state", "0"}, {"", "fdb_cn_quo_be_trs_rch", "0"}}));

  set = engines_->Qbx('e', "SET FACILITY F5 /QUORUM_THRESHOLD=2");
  ASSERT_NE(set.find("quorum threshold set to 2 (from 3) for facility F5"), std::string::npos) << set;
  EXPECT_TRUE(LogHas('e', be_quorate, 2)) << Log('e');
  EXPECT_EQ(Times('d', be_quorate), 1u) << Log('d');
  EXPECT_TRUE(Shows('e', state, {{"", "Backend quorate", "yes"}, {"", "Quorum threshold", "2"},
                                 {"TR2", "Router quorate", "yes"}, {"TR1", "Router quorate", "no"}}));
  EXPECT_TRUE(Counters('e', "F5", {{"", "fdb_cn_quo_be_state", "4"}}));
  // TR2's master is now BE2, the one backend it reaches.
  EXPECT_TRUE(Shows('c', state, {{"", "Router quorate", "yes"}, {"BE2", "Backend quorate", "yes"},
                                 {"BE2", "Backend coordinator", "yes"}, {"BE1", "Backend quorate", "no"},
                                 {"BE1", "Backend coordinator", "no"}}));

  // A role BE2 does not hold is not taken away: nothing is sent for it.
  std::string trim = engines_->Qbx('c', "TRIM FACILITY F5 /FRONTEND=BE2");
  EXPECT_NE(trim.find("facility F5 trimmed"), std::string::npos) << trim;
  // TR2 no longer has BE2 as a backend: the link that only F5 needed ends.
  trim = engines_->Qbx('c', "TRIM FACILITY F5 /BACKEND=BE2");
  EXPECT_NE(trim.find("facility F5 trimmed"), std::string::npos) << trim;
  EXPECT_TRUE(LogHas('c', "Facility F5 modified, BE2 no longer a backend")) << Log('c');
  EXPECT_EQ(Times('c', "BE2 no longer a frontend"), 0u) << Log('c');
  EXPECT_TRUE(LogHas('e', "facility F5 lost Router node TR2")) << Log('e');
  EXPECT_TRUE(LogHas('e', "node TR2 unreachable")) << Log('e');
}

// A frontend whose router refuses its connects isolates itself and its
// router search waits; once the router takes it and the operator lifts the
// isolation, the network restarts with the node's name declared, the
// search goes on and the frontend finds the router.
TEST_F(QuorumNodes, AnIsolatedFrontendFindsItsRouterOnceReleased) {
  nodes_ = std::make_unique<TestNodes>(std::vector<std::string>{"FE1", "TR1", "BE1"});
  if (!nodes_->unavailable().empty()) GTEST_SKIP() << nodes_->unavailable();
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  engines_ = std::make_unique<Engines>(*nodes_, "tcp", "");
  const std::string create = "CREATE FACILITY F6 /ROUTER=TR1 /BACKEND=BE1 /FRONTEND=FE1";
  ASSERT_NE(engines_->Start('b', kWatch + create + "\\nSET LINK FE1 /DISABLE").find("FACCREATED"), std::string::npos);
  ASSERT_NE(engines_->Start('c', kWatch + create).find("FACCREATED"), std::string::npos);
  ASSERT_TRUE(LogHas('b', "Router is quorate in facility F6")) << Log('b');
  ASSERT_NE(engines_->Start('a', kWatch + create).find("FACCREATED"), std::string::npos);

  std::string node;
  ASSERT_TRUE(WaitUntil([&] { return (node = engines_->Qbx('a', "SHOW NODE")).find("Node is isolated from the network") !=
                                     std::string::npos; }, 60)) << node << Log('a');
  EXPECT_EQ(Times('a', "node TR1 now a router for facility F6"), 0u) << Log('a');
  // The search waits on its retry timer (20 seconds). While the node is
  // isolated its name is not declared: the timer fires and leaves the search
  // parked, with no timer pending and no second attempt.
  const std::regex pending(R"(fdb_tid:\s+[1-9])");
  EXPECT_TRUE(WaitUntil([&] { return std::regex_search(node = engines_->Qbx('a', "SHOW FACILITY F6 /COUNTERS=FDB_*"), pending); },
                        60)) << node;
  EXPECT_TRUE(Shows('a', "SHOW FACILITY F6 /COUNTERS=FDB_*", {{"", "fdb_tid", "0"}, {"", "fdb_cn_ncf_fe_searches", "1"}},
                    60));

  engines_->Qbx('b', "SET LINK FE1 /ENABLE");
  node = engines_->Qbx('a', "SET NODE /NOISOLATE\\nSHOW NODE");
  EXPECT_EQ(node.find("Node is isolated from the network"), std::string::npos) << node;
  EXPECT_TRUE(LogHas('a', "node TR1 now a router for facility F6", 1, 150)) << Log('a') << Log('b');
  EXPECT_TRUE(LogHas('b', "facility F6 started on node FE1 as Frontend", 1, 150)) << Log('b');
  EXPECT_TRUE(Shows('a', "SHOW FACILITY F6 /STATE /LINKS",
                    {{"", "FE -> TR", "current"}, {"TR1", "Router current", "yes"}, {"TR1", "Frontend -> Router", "yes"}}));
}

// One node in every role: its router reaches its own backend over the
// node's pseudo-link, both are quorate, and its frontend takes it as its
// router. (The own node's handle once was 0, the quorum's "no node".)
TEST_F(QuorumNodes, ANodeInEveryRoleIsQuorateOnItsOwn) {
  Begin({"TR1"}, "CREATE FACILITY S1 /ALL_ROLES=TR1");
  if (HasFatalFailure() || IsSkipped()) return;
  EXPECT_TRUE(LogHas('a', "facility S1 started on node TR1 as Backend")) << Log('a');
  EXPECT_TRUE(LogHas('a', "facility S1 started on node TR1 as Router")) << Log('a');
  EXPECT_TRUE(LogHas('a', "Router is quorate in facility S1")) << Log('a');
  EXPECT_TRUE(LogHas('a', "Backend is quorate in facility S1")) << Log('a');
  EXPECT_TRUE(LogHas('a', "node TR1 now a router for facility S1")) << Log('a');
  EXPECT_TRUE(Counters('a', "S1", {{"", "fdb_cn_ncf_tr_be_gain", "1"}, {"", "fdb_cn_ncf_be_tr_gain", "1"},
                                   {"", "fdb_cn_quo_tr_bes_rch", "1"}, {"", "fdb_cn_quo_be_trs_rch", "1"}}));
  EXPECT_TRUE(Shows('a', "SHOW FACILITY S1 /STATE /LINKS",
                    {{"", "Router quorate", "yes"}, {"", "Backend quorate", "yes"}, {"", "FE -> TR", "current"}}));
}

// DELETE FACILITY on a router: the facility stops there, its partners hear
// of it, and the links that no other facility needs close.
TEST_F(QuorumNodes, DeletedFacilityEndsItsLinks) {
  Begin({"FE1", "TR1", "BE1"},
        "CREATE FACILITY G1 /ROUTER=TR1 /BACKEND=BE1 /FRONTEND=FE1\\n"
        "CREATE FACILITY G2 /ROUTER=TR1 /BACKEND=BE1 /FRONTEND=FE1");
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_TRUE(LogHas('a', "node TR1 now a router for facility G1")) << Log('a');
  ASSERT_TRUE(LogHas('a', "node TR1 now a router for facility G2")) << Log('a');
  // G1 goes on TR1: its partners lose it, G2 keeps the links.
  std::string out = engines_->Qbx('b', "DELETE FACILITY G1");
  EXPECT_NE(out.find("facility G1 deleted"), std::string::npos) << out;
  EXPECT_TRUE(LogHas('a', "current router lost for facility G1")) << Log('a');
  EXPECT_TRUE(LogHas('c', "facility G1 lost Router node TR1")) << Log('c');
  out = engines_->Qbx('b', "DELETE FACILITY G1");
  EXPECT_NE(out.find("no facility matched G1"), std::string::npos) << out;
  EXPECT_EQ(Times('a', "current router lost for facility G2"), 0u) << Log('a');
  // FE1 keeps G1 configured, without a current router; G2 is served by TR1.
  EXPECT_TRUE(Shows('a', "SHOW LINK TR1 /FACILITIES",
                    {{"G1", "Router current", "no"}, {"G2", "Router current", "yes"}, {"G2", "Frontend -> Router", "yes"}}));
  EXPECT_TRUE(Counters('a', "G1", {{"", "fdb_cn_ncf_fe_tr_loss", "1"}}));
  EXPECT_TRUE(Counters('a', "G2", {{"", "fdb_cn_ncf_fe_tr_loss", "0"}}));
  for (char n : {'a', 'c'}) EXPECT_EQ(Times(n, "node TR1 unreachable"), 0u) << Log(n);
  // G2 goes too: no facility needs the links any more, they close.
  out = engines_->Qbx('b', "DELETE FACILITY G2");
  EXPECT_NE(out.find("facility G2 deleted"), std::string::npos) << out;
  EXPECT_TRUE(LogHas('a', "current router lost for facility G2")) << Log('a');
  EXPECT_TRUE(LogHas('c', "facility G2 lost Router node TR1")) << Log('c');
  for (char n : {'a', 'c'}) EXPECT_TRUE(LogHas(n, "node TR1 unreachable")) << Log(n);
  for (char n : {'a', 'c'}) EXPECT_TRUE(Shows(n, "SHOW LINK TR1 /STATUS", {{"", "Connection established", "no"}}));
}

}  // namespace
