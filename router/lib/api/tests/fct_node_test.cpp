// Flow-control credit between the engines of three test nodes (the example
// facility: frontend a, router b, backend c): a client that sends faster
// than the credit lets it waits in its sending call and goes on as grants
// come back, and a backend whose journal is short of space stops granting.
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/tests/example_facility.h"
#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace {

using netcfg_testing::Engines;
using router_testing::TestNodes;

class FlowNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    StartExampleFacility(&nodes_, &engines_, backend_journal_blocks_);
    if (IsSkipped() || HasFatalFailure()) return;
    server_ = nodes_->Start('c', {EXAMPLE_SERVER, "EXAMPLE"});
    ASSERT_TRUE(
        engines_->Shows('c', "SHOW SERVER /FULL", {{"", "Facility", "EXAMPLE"}, {"", "State", "active"}}, 60))
        << nodes_->Output(server_) << engines_->LogText('c');
  }
  void TearDown() override {
    if (client_) nodes_->Kill(client_);
    if (server_) nodes_->Kill(server_);
    engines_.reset();
    nodes_.reset();
  }
  // The facility's flow-control counters of a group on a node.
  std::map<std::string, long> Counters(char node, const std::string& group) {
    static const char* const names[] = {"credit_used", "credit_rcvd", "reqs_sent", "grants_sent",
                                        "reqs_rcvd",   "grants_rcvd", "wait_secs"};
    std::string items;
    for (const char* n : names) items += (items.empty() ? "" : ",") + std::string("fdb_cn_fct_") + group + "_" + n;
    const std::string out = nodes_->RunToEnd(node, {API_PROBE, "items", "fac", "fdb_f_name", "EXAMPLE", items});
    std::map<std::string, long> c;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      const size_t eq = line.find('=');
      const std::string prefix = "fdb_cn_fct_" + group + "_";
      if (eq != std::string::npos && line.rfind(prefix, 0) == 0)
        c[line.substr(prefix.size(), eq - prefix.size())] = std::stol(line.substr(eq + 1));
    }
    return c;
  }
  int SentSoFar() {
    const std::string out = nodes_->Output(client_);
    int n = 0;
    for (size_t at = 0; (at = out.find("sent ", at)) != std::string::npos; at += 5) ++n;
    return n;
  }

  std::unique_ptr<TestNodes> nodes_;
  std::unique_ptr<Engines> engines_;
  pid_t server_ = 0, client_ = 0;
  unsigned backend_journal_blocks_ = 0;  // the smallest journal
};

// A backend journal of 2,000 blocks: room for a transaction of 160 KB and
// 200,000 bytes to spare.
class FlowNodesWithRoom : public FlowNodes {
 protected:
  FlowNodesWithRoom() { backend_journal_blocks_ = 2000; }
};

// 160 messages of 1,000 bytes (what the example server reads at most) in
// one transaction: the client's credit of 20,000 bytes lasts for fewer
// than 20 of them, so it waits for a grant at least eight times, and each
// link asks the next engine for credit and gets it back.
TEST_F(FlowNodesWithRoom, ASenderFasterThanItsServerWaitsForCreditAndGoesOn) {
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string go = (nodes_->dir() / "go").string();
  client_ = nodes_->Start('a', {API_PROBE, "credit", "EXAMPLE", "160", "1000", go});
  ASSERT_TRUE(nodes_->WaitFor(client_, "accepted\n", 120)) << nodes_->Output(client_) << engines_->LogText('a');
  const std::string out = nodes_->Output(client_);
  EXPECT_NE(out.find("sent 160 normal successful completion"), std::string::npos) << out;
  const std::string pid = out.substr(4, out.find(' ', 4) - 4);
  // The client waited for its grants.
  const std::string shown = engines_->Qbx('a', "SHOW PROCESS /IDENTIFICATION=" + pid + " /COUNTERS=qbx_mt_credit*");
  const size_t at = shown.find("qbx_mt_credit_dlvr");
  ASSERT_NE(at, std::string::npos) << shown;
  EXPECT_GE(std::stol(shown.substr(shown.find_first_of("0123456789", at + 18))), 8) << shown;
  std::ofstream(go) << "go\n";

  auto fe = Counters('a', "fe_to_tr");
  EXPECT_GE(fe["credit_used"], 160 * 1000) << engines_->LogText('a');
  EXPECT_GE(fe["reqs_sent"], 1);
  EXPECT_GE(fe["grants_rcvd"], 1);
  auto tr = Counters('b', "fe_to_tr");
  EXPECT_GE(tr["reqs_rcvd"], 1);
  EXPECT_EQ(tr["grants_sent"], fe["grants_rcvd"]);
  auto to_be = Counters('b', "tr_to_be");
  EXPECT_GE(to_be["credit_used"], 160 * 1000);
  EXPECT_GE(to_be["reqs_sent"], 1);
  EXPECT_GE(to_be["grants_rcvd"], 1);
  auto be = Counters('c', "tr_to_be");
  EXPECT_EQ(be["reqs_rcvd"], to_be["reqs_sent"]);
  EXPECT_EQ(be["grants_sent"], to_be["grants_rcvd"]);
  EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
}

// 400 messages of 1,000 bytes in one transaction do not fit the backend's
// journal of 1,000 blocks: 31 segments of 16,384 bytes, of which the last
// ten take no records, so some 280 of them (about 1,200 bytes each in the
// journal) fill it. The backend stops granting its router once fewer than
// 200,000 bytes are free, which is 12 free segments: from then on two
// segments (32,768 bytes) still take records, whatever the journal's size.
// What the client, the frontend and the router already hold credit for
// when the router's request waits is more than that as a rule: the router
// asks below 10,000 bytes and goes on granting the frontend until it is
// below 0, the frontend's link holds up to 30,000 and the client 20,000.
// So the backend's journal fills and the transaction is rejected, told to
// the client with the journal's status and to the server, and its records
// leave the journal; only when the credit on the way happens to be spent
// as the request waits is the client held in its sending call instead.
// Either way nothing of the transaction is committed, the backend grants
// what it held once the space is back, and the client's next transaction
// goes through.
TEST_F(FlowNodes, ABackendShortOfJournalSpaceHoldsTheSenderBackOrItsTransactionIsRejected) {
  if (IsSkipped() || HasFatalFailure()) return;
  client_ = nodes_->Start('a', {API_PROBE, "credit", "EXAMPLE", "400", "1000"});
  const auto rejected = [&] { return nodes_->Output(client_).find("rejected") != std::string::npos; };
  // Held: the router's request waits unanswered through three of its
  // one-second checks (counted in its wait seconds) with no grant in
  // between, the backend's own check having come by and held it too.
  std::map<std::string, long> tr, be;
  long grants = -1, waited_at_grant = 0;
  const auto held = [&] {
    tr = Counters('b', "tr_to_be");
    if (tr["grants_rcvd"] != grants) {
      grants = tr["grants_rcvd"];
      waited_at_grant = tr["wait_secs"];
    }
    be = Counters('c', "tr_to_be");
    return tr["reqs_sent"] > tr["grants_rcvd"] && be["reqs_rcvd"] > be["grants_sent"] &&
           tr["wait_secs"] >= waited_at_grant + 3;
  };
  ASSERT_TRUE(router_testing::WaitUntil([&] { return rejected() || held(); }, 180))
      << tr["reqs_sent"] << " " << tr["grants_rcvd"] << " " << tr["wait_secs"] << " " << be["reqs_rcvd"] << " "
      << be["grants_sent"] << nodes_->Output(client_) << "\n--- server:\n"
      << nodes_->Output(server_) << engines_->LogText('c');
  // A hold lasts while five more checks of the router come by, unless what
  // was still on the way fills the journal after all.
  long waited = tr["wait_secs"];
  if (!rejected())
    router_testing::WaitUntil(
        [&] {
          tr = Counters('b', "tr_to_be");
          return rejected() || tr["wait_secs"] >= waited + 5;
        },
        60);
  std::printf("the transaction was %s\n", rejected() ? "rejected" : "held");
  std::fflush(stdout);
  if (rejected()) {
    ASSERT_TRUE(router_testing::WaitUntil(
        [&] {
          const std::string out = nodes_->Output(client_);
          return out.find('\n', out.find("rejected")) != std::string::npos;
        },
        10));
    const std::string out = nodes_->Output(client_);
    // The client is told why, and of nothing committed.
    EXPECT_NE(out.find("rejected QBX journal file full"), std::string::npos) << out;
    EXPECT_EQ(out.find("accepted"), std::string::npos) << out;
    // So is the server.
    EXPECT_TRUE(nodes_->WaitFor(server_, "rejected ", 30)) << nodes_->Output(server_);
  } else {
    const int sent = SentSoFar();
    EXPECT_GT(sent, 50) << nodes_->Output(client_);
    // The hold reaches back towards the client: the router holds the
    // frontend's request too; what the client and the frontend still had
    // credit for may go (two grants of 20,000 bytes to the client at most),
    // nothing more.
    auto fe = Counters('a', "fe_to_tr");
    EXPECT_GT(fe["reqs_sent"], fe["grants_rcvd"]);
    auto fe_at_tr = Counters('b', "fe_to_tr");
    EXPECT_GT(fe_at_tr["reqs_rcvd"], fe_at_tr["grants_sent"]);
    EXPECT_EQ(tr["grants_rcvd"], grants);
    EXPECT_LE(SentSoFar(), sent + 42) << nodes_->Output(client_);
    EXPECT_EQ(nodes_->Output(client_).find("sent 400"), std::string::npos) << nodes_->Output(client_);
  }
  nodes_->Kill(client_);
  client_ = 0;
  // The space is back: every request the backend held is granted.
  EXPECT_TRUE(router_testing::WaitUntil(
      [&] {
        be = Counters('c', "tr_to_be");
        return be["reqs_rcvd"] == be["grants_sent"];
      },
      60))
      << be["reqs_rcvd"] << " " << be["grants_sent"] << engines_->LogText('c');
  const long granted = be["grants_sent"];
  // And the client's next transaction, which needs grants all the way
  // back from the backend, goes through.
  client_ = nodes_->Start('a', {API_PROBE, "credit", "EXAMPLE", "60", "1000"});
  ASSERT_TRUE(nodes_->WaitFor(client_, "accepted\n", 120)) << nodes_->Output(client_) << engines_->LogText('c');
  EXPECT_NE(nodes_->Output(client_).find("sent 60 normal successful completion"), std::string::npos);
  be = Counters('c', "tr_to_be");
  EXPECT_GT(be["grants_sent"], granted);
}

// The link blocks LIST printed, in groups (one level of the list each):
// "<address> <facility> <partner> <direction>" for each block in its order.
std::vector<std::vector<std::string>> ListedLinkBlocks(const std::string& out) {
  std::vector<std::vector<std::string>> groups;
  std::map<std::string, std::string> fields;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Level fct_link_credit_t", 0) == 0) groups.emplace_back();
    const size_t bracket = line.find("] ");
    const size_t colon = bracket == std::string::npos ? bracket : line.find(':', bracket);
    if (colon == std::string::npos) continue;
    const std::string name = line.substr(bracket + 2, colon - bracket - 2);
    const size_t at = line.find_first_not_of(' ', colon + 1);
    fields[name] = at == std::string::npos ? "" : line.substr(at);
    if (name == "fdbptr") fields["address"] = line.substr(0, line.find(':'));
    if (name == "avail_credit" && !groups.empty())
      groups.back().push_back(fields["address"] + " " + fields["fdbptr"] + " " + fields["dst_ndbptr"] + " " +
                              fields["msg_dir"]);
  }
  return groups;
}

// An operator's LIST in the engine shows each link block under its
// partner's node entry and under its facility's; once the facility is
// deleted, none of them.
TEST_F(FlowNodesWithRoom, AListShowsTheLinkBlocksUnderTheirNodeAndFacilityUntilTheFacilityGoes) {
  if (IsSkipped() || HasFatalFailure()) return;
  client_ = nodes_->Start('a', {API_PROBE, "credit", "EXAMPLE", "40", "1000"});
  ASSERT_TRUE(nodes_->WaitFor(client_, "accepted\n", 120)) << nodes_->Output(client_) << engines_->LogText('a');
  const std::string by_node = "LIST ncf_ndb_hdr_t:ncf_ndb_t:fct_link_credit_t:*\\n",
                    by_facility = "LIST ncf_fdb_hdr_t:ncf_fdb_t:fct_link_credit_t:*\\n";
  // The router's blocks: towards its backend and its frontend, one group
  // under each of their node entries, every block of the facility.
  const std::string nodes_out = engines_->Qbx('b', by_node), fac_out = engines_->Qbx('b', by_facility);
  std::vector<std::vector<std::string>> under_nodes;
  for (auto& group : ListedLinkBlocks(nodes_out))
    if (!group.empty()) under_nodes.push_back(group);  // the router's own entry holds none
  const auto under_facility = ListedLinkBlocks(fac_out);
  ASSERT_EQ(under_nodes.size(), 2u) << nodes_out;
  ASSERT_EQ(under_facility.size(), 1u) << fac_out;
  std::set<std::string> all, partners, links;
  for (const auto& group : under_nodes) {
    std::set<std::string> of_group;
    for (const std::string& b : group) {
      std::istringstream words(b);
      std::string address, fac, partner, dir;
      words >> address >> fac >> partner >> dir;
      EXPECT_EQ(fac, "EXAMPLE") << b;
      of_group.insert(partner);
      links.insert(partner + " " + dir);
      all.insert(b);
    }
    EXPECT_EQ(of_group.size(), 1u) << nodes_out;  // one partner's blocks under its entry
    partners.insert(of_group.begin(), of_group.end());
  }
  EXPECT_EQ(partners, (std::set<std::string>{"BE1", "FE1"})) << nodes_out;
  EXPECT_EQ(std::set<std::string>(under_facility[0].begin(), under_facility[0].end()), all) << fac_out << nodes_out;
  EXPECT_EQ(under_facility[0].size(), all.size()) << fac_out;
  EXPECT_EQ(links.count("BE1 3"), 1u) << nodes_out;  // what the client's messages went on
  EXPECT_EQ(links.count("FE1 2"), 1u) << nodes_out;  // the answers back
  const std::string after = engines_->Qbx('b', "DELETE FACILITY EXAMPLE\\n" + by_node + by_facility);
  EXPECT_NE(after.find("facility EXAMPLE deleted"), std::string::npos) << after;
  EXPECT_EQ(after.find("fdbptr:"), std::string::npos) << after;
  EXPECT_EQ(after.find("Level fct_link_credit_t"), std::string::npos) << after;
}

}  // namespace
