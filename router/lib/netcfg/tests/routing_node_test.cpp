// Routing by key between the engines of test nodes: servers on backends
// declare key ranges, the routers choose a primary backend for each range
// and send the facility's key information to the frontend, whose clients
// may then open; access strings must match, adjacent ranges of two
// backends are partitions of their own, and a standby backend takes over a
// range whose primary has gone.
#include <signal.h>
#include <sys/prctl.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/api.h"
#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace {

using netcfg_testing::Count;
using netcfg_testing::Engines;
using router_testing::TestNodes;
namespace fs = std::filesystem;

const char kOk[] = "normal successful completion";

class RoutingNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    nodes_ = std::make_unique<TestNodes>(std::vector<std::string>{"FE1", "TR1", "TR2", "BE1", "BE2"});
    if (!nodes_->unavailable().empty()) GTEST_SKIP() << nodes_->unavailable();
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    engines_ = std::make_unique<Engines>(*nodes_, "tcp", "");
    for (char n = 'a'; n <= 'e'; ++n) {
      const std::string out = engines_->Start(
          n, "SET NODE /INACTIVITY_TIMER=9\\nCREATE FACILITY F5 /ROUTER=(TR1,TR2) /BACKEND=(BE1,BE2) /FRONTEND=FE1");
      ASSERT_NE(out.find("FACCREATED"), std::string::npos) << out;
    }
    for (char be : {'d', 'e'})
      ASSERT_TRUE(engines_->LogHas(be, "Backend is quorate in facility F5", 1, 90)) << engines_->LogText(be);
    ASSERT_TRUE(engines_->LogHas('a', "now a router for facility F5", 1, 90)) << engines_->LogText('a');
  }
  void TearDown() override {
    for (pid_t p : probes_) nodes_->Kill(p);
    engines_.reset();
    nodes_.reset();
  }
  pid_t Server(char node, const std::string& access, uint32_t low, uint32_t high) {
    pid_t p = nodes_->Start(node, {PROBE, "server", "F5", access, std::to_string(low), std::to_string(high), "300"});
    probes_.push_back(p);
    return p;
  }
  pid_t Client(const std::string& access, int seconds = 120) {
    pid_t p = nodes_->Start('a', {PROBE, "client", "F5", access, std::to_string(seconds)});
    probes_.push_back(p);
    return p;
  }
  bool Says(pid_t p, const std::string& text, double seconds = 60) { return nodes_->WaitFor(p, text, seconds); }
  std::string Out(pid_t p) { return nodes_->Output(p); }

  std::unique_ptr<TestNodes> nodes_;
  std::unique_ptr<Engines> engines_;
  std::vector<pid_t> probes_;
};

// The process counter page of a node, as the engine created it: the
// shared section's header, then ten blocks.
std::string CounterPage(const fs::path& dir) {
  for (const auto& e : fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied)) {
    const std::string name = e.path().filename().string();
    if (name.size() >= 10 && name.compare(name.size() - 10, 10, "SYSTEM.001") == 0)
      return netcfg_testing::ReadFile(e.path());
  }
  return "";
}

TEST_F(RoutingNodes, ServersDeclareKeyRangesAndClientsOpenOnceTheRoutersKnowThem) {
  if (IsSkipped() || HasFatalFailure()) return;
  // A client before any server: it waits for the routers' key information.
  const pid_t early = Client("KEYAB");
  ASSERT_TRUE(Says(early, std::string("open: ") + kOk)) << Out(early);

  // The first server of the range 100..199 on BE1 is declared once a
  // router has agreed, recovers and becomes the primary.
  const pid_t s1 = Server('d', "KEYAB", 100, 199);
  ASSERT_TRUE(Says(s1, std::string("opened: ") + kOk)) << Out(s1) << engines_->LogText('d');
  EXPECT_TRUE(Says(s1, "event 108")) << Out(s1);
  EXPECT_TRUE(Says(s1, "event 113")) << Out(s1);
  EXPECT_TRUE(engines_->LogHas('d', "partition 16777216 start up")) << engines_->LogText('d');
  // The frontend's waiting client opens with the key information.
  EXPECT_TRUE(Says(early, std::string("opened: ") + kOk, 60)) << Out(early);
  EXPECT_EQ(Count(Out(early), "opened"), 1u) << Out(early);

  // A client with another access string is refused; one with the same opens.
  const pid_t wrong = Client("OTHER");
  EXPECT_TRUE(Says(wrong, "closed: invalid access argument")) << Out(wrong);
  const pid_t right = Client("KEYAB");
  EXPECT_TRUE(Says(right, std::string("opened: ") + kOk)) << Out(right);

  // A second server of the same range on BE1 whose access string has the
  // same code ("BEYAK": its first and fifth bytes swapped) is refused:
  // on one node the strings themselves are compared.
  const pid_t collide = Server('d', "BEYAK", 100, 199);
  EXPECT_TRUE(Says(collide, "closed: access string not same as existing server(s)")) << Out(collide);
  // One with the same string joins the active partition at once.
  const pid_t joins = Server('d', "KEYAB", 100, 199);
  EXPECT_TRUE(Says(joins, std::string("opened: ") + kOk)) << Out(joins);
  EXPECT_TRUE(Says(joins, "event 108")) << Out(joins);
  // The partition's counters: two servers; its states 0, 2 (recovering
  // from BE1's journal, its own), 4 (nothing there: incomplete), 2 (from
  // BE2's), 4, 12; its declarations: to the master router in 0 and each 4
  // (kinds 0), its statuses 2, 2 and 12 (kinds 6), the broadcast of 12 to
  // the other router (kind 1) and that router's status (kind 6).
  const std::string counters = nodes_->RunToEnd(
      'd', {PROBE, "info", "bpt", "rsc_servers,rsc_be_state,bpt_state_hist,bpt_call_hist,bpt_call_state_hist"});
  EXPECT_NE(counters.find("record: 2|12|0,2,4,2,4,12|0,6,0,6,0,6,1,6|0,2,4,2,4,12,12,12\n"), std::string::npos)
      << counters;

  // BE2 serves the adjacent range 200..299 in a partition of its own; the
  // routers refuse a range of BE2 that overlaps BE1's.
  const pid_t s2 = Server('e', "KEYAB", 200, 299);
  EXPECT_TRUE(Says(s2, std::string("opened: ") + kOk)) << Out(s2) << engines_->LogText('e');
  EXPECT_TRUE(Says(s2, "event 108")) << Out(s2);
  EXPECT_TRUE(engines_->LogHas('e', "partition 16777216 start up")) << engines_->LogText('e');
  const pid_t overlap = Server('e', "KEYAB", 150, 249);
  EXPECT_TRUE(Says(overlap, "closed: server key range overlaps with existing range(s)")) << Out(overlap);
  EXPECT_TRUE(engines_->LogHas('e', "partition 16777217 exit")) << engines_->LogText('e');

  // BE2 also declares BE1's range: it is told to stand by.
  const pid_t standby = Server('e', "KEYAB", 100, 199);
  EXPECT_TRUE(Says(standby, "opened: successful server declaration, but as standby")) << Out(standby);
  EXPECT_TRUE(Says(standby, "event 109")) << Out(standby);
  // Both routers hold BE1 primary and BE2 standby for 100..199 (the first
  // range in key order), the range routable.
  for (char tr : {'b', 'c'})
    EXPECT_TRUE(engines_->Shows(tr, "SHOW PARTITION /ROUTER /FULL",
                                {{"", "Facility", "F5"}, {"", "State", "ACTIVE"}, {"", "Low Bound", "100"},
                                 {"", "High Bound", "199"}, {"", "Backends", "BE1,BE2"},
                                 {"", "States", "active,standby"}, {"", "Primary Main", "BE1"}}, 30));
  EXPECT_TRUE(engines_->Shows('e', "SHOW PARTITION /BACKEND /FULL",
                              {{"", "Low Bound", "200"}, {"", "High Bound", "299"}, {"", "State", "active"}}, 30));
  EXPECT_TRUE(engines_->Shows('d', "SHOW SERVER /FULL",
                              {{"", "Facility", "F5"}, {"", "Flags", "SRV"}, {"", "State", "active"},
                               {"", "Low Bound", "100"}, {"", "High Bound", "199"}, {"", "Partition-Id", "1000000"}},
                              30));
  EXPECT_TRUE(engines_->Shows('a', "SHOW REQUESTER /FULL", {{"", "Facility", "F5"}, {"", "State", "declared"}}, 30));

  // The server channels of BE1's partition go: the partition ends, the
  // routers drop BE1 from the range and choose BE2, whose standby server
  // becomes the primary after its recovery.
  nodes_->Kill(s1);
  nodes_->Kill(joins);
  EXPECT_TRUE(engines_->LogHas('d', "partition 16777216 exit")) << engines_->LogText('d');
  EXPECT_TRUE(Says(standby, "event 108", 90)) << Out(standby);
  EXPECT_TRUE(Says(standby, "event 113")) << Out(standby);
  for (char tr : {'b', 'c'})
    EXPECT_TRUE(engines_->Shows(tr, "SHOW PARTITION /ROUTER /FULL",
                                {{"", "Low Bound", "100"}, {"", "Backends", "BE2"}, {"", "States", "active"},
                                 {"", "Primary Main", "BE2"}}, 30));
  // A new server on BE1 for the range now stands by behind BE2.
  const pid_t back = Server('d', "KEYAB", 100, 199);
  EXPECT_TRUE(Says(back, "opened: successful server declaration, but as standby")) << Out(back);
}

TEST_F(RoutingNodes, ABackendsPartitionCountsTheTransactionsRoutedToItsServers) {
  if (IsSkipped() || HasFatalFailure()) return;
  // The example server serves keys 0..999 on BE1; the example client on
  // FE1 sends one message with key 42 and accepts it with the reply.
  const pid_t server = nodes_->Start('d', {EXAMPLE_SERVER, "F5"});
  probes_.push_back(server);
  ASSERT_TRUE(engines_->Shows('d', "SHOW SERVER /FULL", {{"", "Facility", "F5"}, {"", "State", "active"}}, 60))
      << nodes_->Output(server) << engines_->LogText('d');
  const std::string out = nodes_->RunToEnd('a', {EXAMPLE_CLIENT, "F5"}, {}, 120);
  ASSERT_NE(out.find("accepted\n"), std::string::npos) << out << nodes_->Output(server);
  // One transaction of one message: started, received and handed to the
  // server, one reply, one vote request, the commit handed to the server.
  const std::string counters = nodes_->RunToEnd(
      'd', {PROBE, "info", "bpt",
            "crm_prt_starts_received,crm_prt_enqs_received,crm_prt_starts_dispatched,crm_prt_enqs_dispatched,"
            "crm_prt_bytes_received,crm_prt_replies_issued,crm_prt_vote_req_received,crm_prt_commits_dispatched,"
            "crm_prt_aborts_dispatched"});
  // The example client's request is a key and a 16-byte text: 20 bytes.
  EXPECT_NE(counters.find("record: 1|1|1|1|20|1|1|1|0\n"), std::string::npos) << counters;
}

// The value of one counter of facility F5 on a node ("" when not shown).
std::string FacilityCounter(Engines& e, char node, const std::string& name) {
  const netcfg_testing::Shown shown = netcfg_testing::ParseShow(e.Qbx(node, "SHOW FACILITY F5 /COUNTERS=" + name));
  auto it = shown.cells.find(name);
  return it == shown.cells.end() ? "" : it->second;
}

TEST_F(RoutingNodes, EachRoleCountsItsRoutingInTheFacilityAndShowsTheServersAndTransactionsOfAPartition) {
  if (IsSkipped() || HasFatalFailure()) return;
  Engines& e = *engines_;
  auto counter = [&](char node, const std::string& name) { return FacilityCounter(e, node, name); };
  // The sum of a counter over both routers reaches `want` within the time
  // limit.
  auto routers_reach = [&](const std::string& name, int want) {
    int sum = 0;
    const bool ok = router_testing::WaitUntil(
        [&] {
          sum = 0;
          for (char tr : {'b', 'c'}) sum += std::atoi(counter(tr, name).c_str());
          return sum >= want;
        },
        60);
    return ok && sum == want;
  };
  // Two example servers of keys 0..999 on BE1 share one partition.
  for (int i = 0; i < 2; ++i) probes_.push_back(nodes_->Start('d', {EXAMPLE_SERVER, "F5"}));
  EXPECT_TRUE(e.Shows('d', "SHOW FACILITY F5 /COUNTERS=FDB_CN_RSC_*",
                      {{"", "fdb_cn_rsc_server_chans", "2"}, {"", "fdb_cn_rsc_be_server_classes", "1"},
                       {"", "fdb_cn_rsc_requester_chans", "0"}},
                      60))
      << e.LogText('d');
  ASSERT_TRUE(e.Shows('d', "SHOW PARTITION /BACKEND /FULL",
                      {{"", "State", "active"}, {"", "Active Servers", "0"}, {"", "Free Servers", "2"},
                       {"", "Txns Active", "0"}, {"", "Txns Rcvrd", "0"}},
                      60));
  // Each router holds the one key range and the masks of both backends
  // (BE2's is empty); the frontend sent its mask to its current router only.
  for (char tr : {'b', 'c'})
    EXPECT_TRUE(e.Shows(tr, "SHOW FACILITY F5 /COUNTERS=FDB_CN_RSC_*",
                        {{"", "fdb_cn_rsc_tr_server_classes", "1"}, {"", "fdb_cn_rsc_be_nodes", "2"},
                         {"", "fdb_cn_rsc_gettxdst_calls", "0"}},
                        60));
  EXPECT_TRUE(routers_reach("fdb_cn_rsc_fe_nodes", 1));

  // A client channel on FE1 counts while it is open.
  const pid_t waiting = Client("", 300);
  ASSERT_TRUE(Says(waiting, std::string("opened: ") + kOk)) << Out(waiting);
  EXPECT_TRUE(e.Shows('a', "SHOW FACILITY F5 /COUNTERS=FDB_CN_RSC_REQUESTER_CHANS",
                      {{"", "fdb_cn_rsc_requester_chans", "1"}}, 30));
  // Its process counts the declared requester; each server's process a
  // primary declaration.
  EXPECT_TRUE(e.Shows('a', "SHOW PROCESS /COUNTERS=RSC_REQUESTER_*",
                      {{"", "rsc_requester_decl", "1"}, {"", "rsc_requester_undecl", "0"}}, 30));
  const std::string servers = e.Qbx('d', "SHOW PROCESS /COUNTERS=RSC_PRIMARY_DECL");
  // Name, colon and value end in column 50.
  EXPECT_EQ(Count(servers, "rsc_primary_decl:" + std::string(32, ' ') + "1\n"), 2u) << servers;

  // Both servers stop: the example client's transaction waits at the one
  // that got its message, which has been asked to prepare.
  for (pid_t p : probes_) {
    if (p != waiting) {
      ASSERT_EQ(kill(-p, SIGSTOP), 0);
    }
  }
  const pid_t client = nodes_->Start('a', {EXAMPLE_CLIENT, "F5", "42", "held"});
  probes_.push_back(client);
  EXPECT_TRUE(e.Shows('d', "SHOW PARTITION /BACKEND /FULL",
                      {{"", "Active Servers", "1"}, {"", "Free Servers", "1"}, {"", "Txns Active", "1"}}, 60));
  EXPECT_NE(nodes_->RunToEnd('d', {PROBE, "info", "bpt", "crm_prt_vreqs_outstanding,crm_prt_acks_outstanding"})
                .find("record: 1|0\n"),
            std::string::npos);
  // The router that carried it looked its destination up once.
  EXPECT_TRUE(routers_reach("fdb_cn_rsc_gettxdst_calls", 1));
  EXPECT_TRUE(routers_reach("fdb_cn_rsc_gettxdst_success", 1));
  EXPECT_TRUE(routers_reach("fdb_cn_rsc_gettxdst_key_failure", 0));

  for (pid_t p : probes_) {
    if (p != waiting && p != client) {
      ASSERT_EQ(kill(-p, SIGCONT), 0);
    }
  }
  EXPECT_TRUE(nodes_->WaitFor(client, "accepted\n", 60)) << Out(client);
  // Decided and forgotten: nothing outstanding, both servers free.
  EXPECT_TRUE(e.Shows('d', "SHOW PARTITION /BACKEND /FULL",
                      {{"", "Active Servers", "0"}, {"", "Free Servers", "2"}, {"", "Txns Active", "0"}}, 90));
  EXPECT_NE(nodes_->RunToEnd('d', {PROBE, "info", "bpt", "crm_prt_vreqs_outstanding,crm_prt_acks_outstanding"})
                .find("record: 0|0\n"),
            std::string::npos);

  // The waiting client ends: FE1 counts no requester.
  nodes_->Kill(waiting);
  EXPECT_TRUE(e.Shows('a', "SHOW FACILITY F5 /COUNTERS=FDB_CN_RSC_REQUESTER_CHANS",
                      {{"", "fdb_cn_rsc_requester_chans", "0"}}, 30));
  // No link is to an older peer: nothing converted.
  EXPECT_TRUE(e.Shows('a', "SHOW LINK TR1 /COUNTERS=NDB_CN_LINK_CNV_*",
                      {{"", "ndb_cn_link_cnv_v3_to_v2", "0"}, {"", "ndb_cn_link_cnv_v2_to_v3", "0"}}, 30));
}

TEST_F(RoutingNodes, AServersProcessCountersLiveInTheEnginesSharedPage) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t s = Server('d', "KEY", 1, 10);
  ASSERT_TRUE(Says(s, std::string("opened: ") + kOk)) << Out(s);
  std::string page;
  const size_t slot0 = sizeof(uint32_t) * 9;  // the section's header
  ASSERT_TRUE(router_testing::WaitUntil(
      [&] {
        page = CounterPage(nodes_->dir() / "node_d");
        return page.size() >= slot0 + sizeof(rsc_prc_cntr_t);
      },
      30));
  rsc_prc_cntr_t block;
  memcpy(&block, page.data() + slot0, sizeof block);
  EXPECT_EQ(std::string(block.intro, 16), "PROCESS COUNTERS");
  EXPECT_EQ(block.block_in_use, 1u);
  EXPECT_NE(block.process_id, 0u);
  // The open was counted by the application before its block was mapped,
  // and the opened message after: both are in the shared slot.
  EXPECT_EQ(block.qbx_open_channel_srv_succ, 1u);
  EXPECT_GE(block.qbx_mt_opened_srv_dlvr, 1u);
}

}  // namespace
