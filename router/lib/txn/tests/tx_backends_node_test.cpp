// Transactions of the example client on the frontend FE1 through the router
// TR1 to the example servers on two backends, BE1 (keys 0 to 999) and BE2
// (keys 1000 to 1999), in four test nodes: each backend gets its own keys,
// a key outside both ranges is refused, a transaction with one and with two
// backends commits, and a server's reject aborts it everywhere. SHOW
// TRANSACTION shows a transaction held up by a stopped server in each role,
// and the partition and process counters count a transaction.
#include <signal.h>
#include <sys/prctl.h>

#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace {

using netcfg_testing::Bin;
using netcfg_testing::Count;
using netcfg_testing::ParseShow;
using router_testing::WaitUntil;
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
    return std::regex_search(out, m, std::regex("\ntid ([0-9a-f,]+)\n")) ? m[1].str() : std::string("(none)");
  }
  static std::string Server(pid_t pid) { return g_world->nodes->Output(pid); }
  static bool ServerSays(pid_t pid, const std::string& text) { return g_world->nodes->WaitFor(pid, text, 30); }
  // The partition counters of a backend's partitions, by name (summed
  // over its partitions), or the counters of another information class
  // (summed over its objects).
  static std::map<std::string, long> Partition(char node, const std::vector<std::string>& names,
                                               const std::string& info_class = "bpt") {
    std::string items;
    for (const std::string& n : names) items += (items.empty() ? "" : ",") + n;
    const std::string out = g_world->nodes->RunToEnd(node, {Bin("txn_info_probe"), info_class, "", "", items});
    std::map<std::string, long> sums;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("END", 0) == 0) continue;
      if (line.rfind("FAILED", 0) == 0) {
        sums["FAILED"] = 1;
        continue;
      }
      std::istringstream cells(line);
      std::string cell;
      for (size_t i = 0; i < names.size() && std::getline(cells, cell, '|'); ++i) sums[names[i]] += std::stol(cell);
    }
    return sums;
  }
  // The full SHOW TRANSACTION record of a transaction on a node holds the
  // cells, within a time limit.
  static ::testing::AssertionResult ShowsTx(char node, const std::string& kind, const std::string& tid,
                                            const std::vector<std::pair<std::string, std::string>>& cells) {
    std::string out, wrong;
    const bool ok = WaitUntil(
        [&] {
          out = g_world->engines->Qbx(node, "SHOW TRANSACTION " + kind + " /FULL");
          std::smatch m;
          // The transaction id is hexadecimal digits and commas only.
          const size_t at = std::regex_search(out, m, std::regex("Tid: +" + tid + "\n"))
                                ? static_cast<size_t>(m.position(0))
                                : std::string::npos;
          if (at == std::string::npos) {
            wrong = "no transaction " + tid;
            return false;
          }
          const size_t next = out.find("Tid:", at + 4);
          const auto shown = ParseShow(out.substr(at, next == std::string::npos ? std::string::npos : next - at));
          for (const auto& [label, value] : cells) {
            auto c = shown.cells.find(label);
            if (c == shown.cells.end() || c->second != value) {
              wrong = label + " is " + (c == shown.cells.end() ? "missing" : c->second) + ", not " + value;
              return false;
            }
          }
          return true;
        },
        30);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "node " << node << " " << kind << ": " << wrong << "\n" << out;
  }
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

TEST_F(TxBackends, ShowTransactionShowsEachRoleOfAHeldTransaction) {
  const pid_t be1 = g_world->be1, be2 = g_world->be2;
  Engines& e = *g_world->engines;
  // BE2's server stops: the transaction waits there for its vote.
  ASSERT_EQ(kill(-be2, SIGSTOP), 0);
  const pid_t client = g_world->nodes->Start('a', {EXAMPLE_CLIENT, "EXAMPLE", "46", "held", "1046", "held"});
  std::smatch m;
  std::string seen;
  ASSERT_TRUE(WaitUntil(
      [&] {
        seen = Server(be1);
        return std::regex_search(seen, m, std::regex("msg held tid ([0-9a-f,]+)\n"));
      },
      30))
      << Both();
  const std::string tid = m[1].str();
  // The client accepted with its last message: every role is voting, BE2
  // has asked its server to prepare; the router counts a backend's messages
  // from its vote (BE2 has not voted).
  EXPECT_TRUE(ShowsTx('a', "/FRONTEND", tid,
                      {{"Facility", "EXAMPLE"}, {"State", "VOTING"}, {"Router", "TR1"}, {"Nr-Enqs", "2"},
                       {"Nr-Replies", "1"}}));
  EXPECT_TRUE(ShowsTx('b', "/ROUTER", tid,
                      {{"State", "VOTING"}, {"FE-Connected", "FE1"}, {"Total-Tx-Enqs", "2"}, {"Backend", "BE1,BE2"},
                       {"First-Enq", "1,2"}, {"Nr-Enqs", "1,0"}, {"Journal-State", "VOTED,SENDING"}}));
  EXPECT_TRUE(ShowsTx('d', "/BACKEND", tid,
                      {{"State", "RECEIVING"}, {"Router", "TR1"}, {"Invocation", "ORIGINAL"}, {"Active-Key-Ranges", "1"},
                       {"Server-State", "VREQ"}, {"Journal-Node", "BE2"}, {"First-Enq", "2"}, {"Nr-Enqs", "1"},
                       {"Nr-Replies", "0"}}));
  // Without a qualifier the three kinds are listed in order, each under its title.
  const std::string all = e.Qbx('a', "SHOW TRANSACTION");
  const size_t fe = all.find("Frontend transactions:"), tr = all.find("Router transactions:"),
               be = all.find("Backend transactions:");
  EXPECT_TRUE(fe != std::string::npos && tr != std::string::npos && be != std::string::npos && fe < tr && tr < be)
      << all;
  EXPECT_NE(all.find(tid), std::string::npos) << all;

  ASSERT_EQ(kill(-be2, SIGCONT), 0);
  EXPECT_TRUE(g_world->nodes->WaitFor(client, "accepted\n", 60)) << g_world->nodes->Output(client) << Both();
  // Decided: the frontend forgets it; the router forgets it once every node
  // has answered the forget scan's link test, and the backends with it.
  const std::pair<char, const char*> roles[] = {{'a', "/FRONTEND"}, {'b', "/ROUTER"}, {'d', "/BACKEND"}};
  for (auto [node, role] : roles) {
    const std::string command = std::string("SHOW TRANSACTION ") + role;
    EXPECT_TRUE(WaitUntil([&] { return e.Qbx(node, command).find(tid) == std::string::npos; }, 90))
        << node << " " << e.Qbx(node, command);
  }
}

// Two clients cross: each holds the only server of one backend and waits
// for the other's. The backends find the cycle within a few 3-second checks
// and take a server from the lower transaction, which gets it back later:
// both commit.
TEST_F(TxBackends, CrossedTransactionsOnTwoBackendsAreUntangled) {
  const pid_t be1 = g_world->be1, be2 = g_world->be2;
  Engines& e = *g_world->engines;
  // With both servers stopped, each client's first message takes one
  // backend's server; once they go on, each second message waits for the
  // server the other client holds.
  ASSERT_EQ(kill(-be1, SIGSTOP), 0);
  ASSERT_EQ(kill(-be2, SIGSTOP), 0);
  const pid_t x = g_world->nodes->Start('a', {EXAMPLE_CLIENT, "EXAMPLE", "50", "cross-x", "1050", "cross-x"});
  const pid_t y = g_world->nodes->Start('a', {EXAMPLE_CLIENT, "EXAMPLE", "1051", "cross-y", "51", "cross-y"});
  for (char n : {'c', 'd'})
    EXPECT_TRUE(WaitUntil(
        [&] {
          return std::regex_search(e.Qbx(n, "SHOW TRANSACTION /BACKEND /FULL"), std::regex("Server-State: +RECEIVING"));
        },
        30))
        << n;
  kill(-be1, SIGCONT);
  kill(-be2, SIGCONT);
  for (pid_t c : {x, y})
    EXPECT_TRUE(g_world->nodes->WaitFor(c, "accepted\n", 60)) << g_world->nodes->Output(c) << Both();
  const std::string tx = Tid(g_world->nodes->Output(x)), ty = Tid(g_world->nodes->Output(y));
  for (pid_t be : {be1, be2})
    for (const std::string& t : {tx, ty}) EXPECT_TRUE(ServerSays(be, "accepted " + t)) << Both();
  // One of them (the lower) was told of the deadlock by one server.
  EXPECT_EQ(Count(Both(), "rejected " + tx) + Count(Both(), "rejected " + ty), 1u) << Both();
}

TEST_F(TxBackends, PartitionAndProcessCountersCountATransaction) {
  Engines& e = *g_world->engines;
  const std::vector<std::string> names = {
      "crm_prt_starts_received",    "crm_prt_enqs_received",      "crm_prt_starts_dispatched",
      "crm_prt_enqs_dispatched",    "crm_prt_bytes_received",     "crm_prt_replies_issued",
      "crm_prt_vote_req_received",  "crm_prt_vote_req_dispatched", "crm_prt_votes_issued",
      "crm_prt_commits_dispatched", "crm_prt_aborts_dispatched",  "crm_prt_acks_received",
      "crm_prt_vreqs_outstanding",  "crm_prt_votes_outstanding",  "crm_prt_acks_outstanding"};
  auto replies = [&] {
    const std::string out = e.Qbx('c', "SHOW PROCESS /COUNTERS=qbx_reply_to_client_succ");
    long sum = 0;
    static const std::regex value("qbx_reply_to_client_succ: *([0-9]+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), value); it != std::sregex_iterator(); ++it)
      sum += std::stol((*it)[1]);
    return sum;
  };
  const std::map<std::string, long> before = Partition('c', names);
  ASSERT_EQ(before.count("FAILED"), 0u);
  const long replies_before = replies();
  // The backend's counters of the facility, as its information shows them
  // (the one backend decides the commit itself: no commit comes from the
  // router).
  const std::vector<std::string> fac_names = {"fdb_cn_crmbe_tx_rq_starts", "fdb_cn_crmbe_tx_rq_enqs",
                                              "fdb_cn_crmbe_tx_accepts"};
  const std::map<std::string, long> fac_before = Partition('c', fac_names, "fac");
  ASSERT_EQ(fac_before.count("FAILED"), 0u);

  const std::string out = Client({"47", "counted"});
  ASSERT_NE(out.find("accepted\n"), std::string::npos) << out << Both();
  ASSERT_TRUE(ServerSays(g_world->be1, "accepted " + Tid(out))) << Both();

  std::map<std::string, long> after;
  const std::map<std::string, long> expected = {
      {"crm_prt_starts_received", 1},    {"crm_prt_enqs_received", 1},       {"crm_prt_starts_dispatched", 1},
      {"crm_prt_enqs_dispatched", 1},    {"crm_prt_bytes_received", 20},     {"crm_prt_replies_issued", 1},
      {"crm_prt_vote_req_received", 1},  {"crm_prt_vote_req_dispatched", 1}, {"crm_prt_votes_issued", 1},
      {"crm_prt_commits_dispatched", 1}, {"crm_prt_aborts_dispatched", 0},   {"crm_prt_acks_received", 1},
      {"crm_prt_vreqs_outstanding", 0},  {"crm_prt_votes_outstanding", 0},   {"crm_prt_acks_outstanding", 0}};
  std::string diff;
  const bool counted = WaitUntil(
      [&] {
        after = Partition('c', names);
        diff.clear();
        for (const auto& [name, n] : expected)
          if (after[name] - before.at(name) != n)
            diff += name + " went from " + std::to_string(before.at(name)) + " to " + std::to_string(after[name]) + "\n";
        return diff.empty();
      },
      30);
  EXPECT_TRUE(counted) << diff;
  std::map<std::string, long> fac_after;
  EXPECT_TRUE(WaitUntil(
      [&] {
        fac_after = Partition('c', fac_names, "fac");
        for (const std::string& name : fac_names)
          if (fac_after[name] - fac_before.at(name) != 1) return false;
        return true;
      },
      30))
      << ::testing::PrintToString(fac_before) << " -> " << ::testing::PrintToString(fac_after);
  EXPECT_TRUE(WaitUntil([&] { return replies() == replies_before + 1; }, 30))
      << replies_before << "\n" << e.Qbx('c', "SHOW PROCESS /COUNTERS=qbx_reply_to_client_succ");
}

// The engine as it starts answers the fields of its records' descriptions
// that no class's table names, through the records' pointers too: each
// link's, facility's, partition's and server's entry type.
TEST_F(TxBackends, TheEngineAnswersTheDescribedFieldsOfItsRecords) {
  struct Case {
    const char* info_class;
    const char* item;
    long per_object;
  };
  const Case cases[] = {
      {"lnk", "ndb_type", 90}, {"fac", "fdb_type", 91}, {"bpt", "ppb_fdbptr.fdb_type", 91}, {"srv", "ppb_fdbptr.fdb_type", 91}};
  for (const Case& c : cases) {
    const std::map<std::string, long> sums = Partition('c', {c.item, "#"}, c.info_class);
    EXPECT_EQ(sums.count("FAILED"), 0u) << c.info_class;
    ASSERT_GT(sums.count("#"), 0u) << c.info_class;
    EXPECT_GT(sums.at("#"), 0) << c.info_class;
    EXPECT_EQ(sums.at(c.item), c.per_object * sums.at("#")) << c.info_class;
  }
}

// Each vote of a partition takes a commit sequence number; a commit that
// went to the server since the last one makes the next vote take the next
// number, so one transaction after another each form a group of one.
TEST_F(TxBackends, EachVoteAfterACommitTakesTheNextCommitSequenceNumber) {
  const std::vector<std::string> names = {"crm_prt_active_csn", "crm_prt_csn_count", "crm_prt_txns_per_csn",
                                          "crm_prt_csn_group"};
  auto commit = [](const std::string& text) {
    const std::string out = Client({"48", text});
    return out.find("accepted\n") != std::string::npos && ServerSays(g_world->be1, "accepted " + Tid(out));
  };
  ASSERT_TRUE(commit("first")) << Both();
  const std::map<std::string, long> before = Partition('c', names);
  ASSERT_EQ(before.count("FAILED"), 0u);
  EXPECT_GE(before.at("crm_prt_active_csn"), 1);
  ASSERT_TRUE(commit("second")) << Both();
  ASSERT_TRUE(commit("third")) << Both();
  std::map<std::string, long> after;
  EXPECT_TRUE(WaitUntil(
      [&] {
        after = Partition('c', names);
        return after["crm_prt_active_csn"] == before.at("crm_prt_active_csn") + 2;
      },
      30))
      << before.at("crm_prt_active_csn") << " -> " << after["crm_prt_active_csn"];
  EXPECT_EQ(after["crm_prt_csn_count"], before.at("crm_prt_csn_count") + 2);
  EXPECT_EQ(after["crm_prt_txns_per_csn"], 1);
  EXPECT_EQ(after["crm_prt_csn_group"], 1);
}

}  // namespace
