// A transaction across two backends when one backend's engine is killed
// (kill -9): after its vote reached its journal, before it heard the
// outcome (the other backend's server keeps its vote back meanwhile), or
// after its server applied the commit. The engine is started again, its
// facility created again: it takes the transaction up from its journal,
// offers it to its new server marked uncertain and learns the outcome (from
// the router, or from its own journal). Each server applies the
// transaction exactly once, by its ledger, and the client hears it accepted.
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/txn/tests/crash_nodes.h"

namespace {

namespace fs = std::filesystem;
using crash_testing::CrashNodes;
using crash_testing::kFacility;
using netcfg_testing::Count;
using netcfg_testing::ReadFile;
using netcfg_testing::TidAfter;
using router_testing::TestNodes;
using router_testing::WaitUntil;

// Where BE1's engine is killed.
enum class KillPoint { kAfterItsVote, kAfterItsServerApplied };

class CrashNodesAt : public CrashNodes, public ::testing::WithParamInterface<KillPoint> {};

TEST_P(CrashNodesAt, TheTransactionIsAppliedOnceByEachServer) {
  if (IsSkipped() || HasFatalFailure()) return;
  const bool after_vote = GetParam() == KillPoint::kAfterItsVote;
  if (after_vote) std::ofstream(Hold('d')) << "";  // BE2's server keeps its vote back
  pid_t be1 = Server('c', "0", "499");
  const pid_t be2 = Server('d', "500", "999");
  ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');

  const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "CRASH", "10", "600"});
  ASSERT_TRUE(nodes_->WaitFor(be1, after_vote ? "VOTED" : "APPLIED", 60)) << nodes_->Output(be1) << nodes_->Output(client);
  const std::string tid = TidAfter(nodes_->Output(be1), "MSG1");
  ASSERT_EQ(tid.size(), 56u) << nodes_->Output(be1);
  // What BE1's disk holds of the transaction when its engine dies: its
  // vote; or, once its server applied the commit, the commit or nothing.
  std::string dump;
  if (after_vote) {
    ASSERT_TRUE(WaitUntil([&] { return (dump = Dump('c')).find("final tx state  =  VOTED") != std::string::npos; }, 30))
        << dump;
    // The first vote of the key range since its engine started takes number 1.
    EXPECT_NE(dump.find("commit_seq_nr   =  1\n"), std::string::npos) << dump;
    ASSERT_TRUE(nodes_->WaitFor(be2, "PREPARE", 60)) << nodes_->Output(be2);
  }
  ASSERT_TRUE(nodes_->KillRole('c', "acp"));
  ASSERT_TRUE(nodes_->WaitFor(be1, "ENDED", 30) || nodes_->WaitFor(be1, "CLOSED", 1)) << nodes_->Output(be1);
  // Read once the engine is dead: until then the journal may still let go
  // of a commit that every node has acknowledged.
  const bool committed_on_disk = !after_vote && Dump('c').find("final tx state  =  COMMIT") != std::string::npos;

  // BE2's server votes; the router decides without BE1.
  fs::remove(Hold('d'));
  ASSERT_TRUE(nodes_->WaitFor(be2, "APPLIED", 60)) << nodes_->Output(be2) << engines_->LogText('b');

  // BE1 starts again with its facility and a new server, which is offered
  // the transaction again, marked uncertain, when the journal still held
  // it, and hears its outcome.
  const std::string out = engines_->Qbx('c', std::string("START QBX\\n") + kFacility);
  ASSERT_NE(out.find("FACCREATED"), std::string::npos) << out;
  be1 = Server('c', "0", "499");
  if (after_vote || committed_on_disk) {
    ASSERT_TRUE(nodes_->WaitFor(be1, after_vote ? "APPLIED" : "ACCEPTED AGAIN", 120))
        << nodes_->Output(be1) << engines_->LogText('c');
    EXPECT_NE(nodes_->Output(be1).find("UNCERTAIN " + tid), std::string::npos) << nodes_->Output(be1);
  } else {
    ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  }
  EXPECT_EQ(nodes_->Output(be1).find("REJECTED"), std::string::npos) << nodes_->Output(be1);
  ASSERT_TRUE(nodes_->WaitFor(client, "ACCEPTED", 120)) << nodes_->Output(client);

  // Each server applied it once; BE1's journal never holds it in doubt again.
  EXPECT_EQ(LedgerCount('c', tid), 1u);
  EXPECT_EQ(LedgerCount('d', tid), 1u);
  EXPECT_EQ(TidAfter(nodes_->Output(client), "ACCEPTED"), tid);
  dump = Dump('c');
  EXPECT_EQ(dump.find("final tx state  =  VOTED"), std::string::npos) << dump;
  EXPECT_LE(Count(dump, "TX  #"), 1u) << dump;
  // BE1's journal keeps the transaction only while the router holds it:
  // until its forget, which comes once every node answered its link test
  // (or after the long wait, when BE1 was lost after its part had the
  // outcome).
  EXPECT_TRUE(JournalKeepsOnlyWhatTheRouterHolds('c'));
  for (pid_t p : {be1, be2, client})
    EXPECT_EQ(nodes_->Output(p).find("Sanitizer"), std::string::npos) << nodes_->Output(p);
}

INSTANTIATE_TEST_SUITE_P(KillPoints, CrashNodesAt,
                         ::testing::Values(KillPoint::kAfterItsVote, KillPoint::kAfterItsServerApplied),
                         [](const ::testing::TestParamInfo<KillPoint>& i) {
                           return i.param == KillPoint::kAfterItsVote ? "AfterItsVote" : "AfterItsServerApplied";
                         });

// BE1's engine killed before its vote: nothing of the transaction can have
// committed anywhere. Whatever the outcome (the frontend replays the lost
// part once BE1 is back, or the router gives up on it), the client and both
// servers see the same one, at most once.
TEST_F(CrashNodes, ABackendKilledBeforeItsVoteEndsTheSameEverywhere) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::ofstream(Hold('c')) << "";  // BE1's server keeps its vote back
  pid_t be1 = Server('c', "0", "499");
  const pid_t be2 = Server('d', "500", "999");
  ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');
  const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "CRASH", "10", "600"});
  ASSERT_TRUE(nodes_->WaitFor(be1, "PREPARE", 60)) << nodes_->Output(be1) << nodes_->Output(client);
  ASSERT_TRUE(nodes_->WaitFor(be2, "VOTED", 60)) << nodes_->Output(be2);
  const std::string tid = TidAfter(nodes_->Output(be1), "MSG1");
  ASSERT_EQ(tid.size(), 56u) << nodes_->Output(be1);

  ASSERT_TRUE(nodes_->KillRole('c', "acp"));
  fs::remove(Hold('c'));  // its server finds its engine gone
  ASSERT_TRUE(nodes_->WaitFor(be1, "ENDED", 30) || nodes_->WaitFor(be1, "CLOSED", 1)) << nodes_->Output(be1);
  const std::string out = engines_->Qbx('c', std::string("START QBX\\n") + kFacility);
  ASSERT_NE(out.find("FACCREATED"), std::string::npos) << out;
  be1 = Server('c', "0", "499");

  ASSERT_TRUE(WaitUntil([&] {
    const std::string o = nodes_->Output(client);
    return o.find("ACCEPTED") != std::string::npos || o.find("REJECTED") != std::string::npos;
  }, 240)) << nodes_->Output(client) << engines_->LogText('b');
  const bool accepted = nodes_->Output(client).find("ACCEPTED " + tid) != std::string::npos;
  ASSERT_TRUE(nodes_->WaitFor(be2, accepted ? "APPLIED" : "REJECTED", 60)) << nodes_->Output(be2);
  if (accepted) {
    ASSERT_TRUE(nodes_->WaitFor(be1, "APPLIED", 60)) << nodes_->Output(be1);
  }
  EXPECT_EQ(Count(ReadFile(Ledger('c')), tid), accepted ? 1u : 0u);
  EXPECT_EQ(Count(ReadFile(Ledger('d')), tid), accepted ? 1u : 0u);
  EXPECT_EQ(Count(nodes_->Output(be2), "APPLIED"), accepted ? 1u : 0u) << nodes_->Output(be2);
  EXPECT_TRUE(JournalKeepsOnlyWhatTheRouterHolds('c'));
}

// Where the journal has written in a journal file: the end of the last data
// block that carries a segment id (formatting fills blocks with 0x7C and
// starts each segment with the fill word 0xDEADD0D0).
uint64_t WrittenEnd(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> block(512);
  uint64_t end = 512, at = 512;
  in.seekg(512);
  while (in.read(block.data(), 512)) {
    at += 512;
    uint32_t id;
    std::memcpy(&id, block.data(), 4);
    if (id != 0x7C7C7C7Cu && id != 0xDEADD0D0u) end = at;
  }
  return end;
}

// BE1's journal file cut at a random length beyond what its engine wrote,
// as a crash while the file was written or extended leaves it, with
// transactions done before and one that BE1 voted for in flight. After the
// restart no transaction is lost or applied twice, and new ones commit.
class CutJournal : public CrashNodes, public ::testing::WithParamInterface<unsigned> {
 protected:
  // Runs one transaction to its end; its id when accepted.
  std::string Commit(const std::string& low_key, const std::string& high_key) {
    const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "CRASH", low_key, high_key});
    if (!nodes_->WaitFor(client, "ACCEPTED", 120)) {
      ADD_FAILURE() << nodes_->Output(client);
      return "";
    }
    return TidAfter(nodes_->Output(client), "ACCEPTED");
  }
};

TEST_P(CutJournal, NoTransactionIsLostOrAppliedTwice) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::mt19937 random(GetParam());
  pid_t be1 = Server('c', "0", "499");
  const pid_t be2 = Server('d', "500", "999");
  ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');
  std::vector<std::string> tids;
  for (int i = 0; i < 3; ++i) {
    tids.push_back(Commit(std::to_string(10 + i), std::to_string(600 + i)));
    ASSERT_EQ(tids.back().size(), 56u);
  }
  // One more, BE1 voted, BE2's server keeps its vote back.
  std::ofstream(Hold('d')) << "";
  const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "CRASH", "20", "620"});
  ASSERT_TRUE(WaitUntil([&] { return Count(nodes_->Output(be1), "VOTED ") == tids.size() + 1; }, 60))
      << nodes_->Output(be1) << nodes_->Output(client);
  ASSERT_TRUE(WaitUntil([&] { return Count(nodes_->Output(be2), "PREPARE ") == tids.size() + 1; }, 60))
      << nodes_->Output(be2);
  std::string dump;
  ASSERT_TRUE(WaitUntil([&] { return (dump = Dump('c')).find("final tx state  =  VOTED") != std::string::npos; }, 30))
      << dump;

  ASSERT_TRUE(nodes_->KillRole('c', "acp"));
  const std::string file = JournalFile('c');
  ASSERT_FALSE(file.empty()) << disk_;
  const uint64_t size = fs::file_size(file), written = WrittenEnd(file);
  ASSERT_LT(written, size);
  const uint64_t cut = written + random() % (size - written);
  SCOPED_TRACE("journal of " + std::to_string(size) + " bytes, written to " + std::to_string(written) + ", cut at " +
               std::to_string(cut));
  fs::resize_file(file, cut);

  fs::remove(Hold('d'));
  ASSERT_TRUE(WaitUntil([&] { return Count(nodes_->Output(be2), "APPLIED ") == tids.size() + 1; }, 60))
      << nodes_->Output(be2);
  const std::string out = engines_->Qbx('c', std::string("START QBX\\n") + kFacility);
  ASSERT_NE(out.find("FACCREATED"), std::string::npos) << out;
  be1 = Server('c', "0", "499");
  ASSERT_TRUE(nodes_->WaitFor(client, "ACCEPTED", 120)) << nodes_->Output(client);
  const std::string in_flight = TidAfter(nodes_->Output(client), "ACCEPTED");
  ASSERT_TRUE(nodes_->WaitFor(be1, "APPLIED " + in_flight, 120)) << nodes_->Output(be1) << engines_->LogText('c');
  EXPECT_NE(nodes_->Output(be1).find("UNCERTAIN " + in_flight), std::string::npos) << nodes_->Output(be1);
  tids.push_back(in_flight);
  // The journal goes on past the cut.
  for (int i = 0; i < 3; ++i) {
    tids.push_back(Commit(std::to_string(30 + i), std::to_string(630 + i)));
    ASSERT_EQ(tids.back().size(), 56u);
  }
  for (const std::string& tid : tids) {
    EXPECT_EQ(LedgerCount('c', tid), 1u) << tid;
    EXPECT_EQ(LedgerCount('d', tid), 1u) << tid;
  }
  EXPECT_EQ(nodes_->Output(be1).find("REJECTED"), std::string::npos) << nodes_->Output(be1);
  EXPECT_TRUE(JournalKeepsOnlyWhatTheRouterHolds('c'));
  EXPECT_EQ(engines_->LogText('c').find("Sanitizer"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CutJournal, ::testing::Values(11u, 23u, 37u, 41u));

// The frontend's router (TR1) killed while BE1's server keeps its vote
// back: BE1 asks TR2 for the outcome, the frontend replays to TR2, and the
// transaction ends the same on every node.
using RouterFailover = crash_testing::TwoRouters<CrashNodes>;

TEST_F(RouterFailover, TheSecondRouterEndsTheTransactionAsTheBackendDoes) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::ofstream(Hold('d')) << "";
  const pid_t be = Server('d', "0", "999");
  ASSERT_TRUE(Serving('d', be)) << engines_->LogText('d');
  const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "CRASH", "10"});
  ASSERT_TRUE(nodes_->WaitFor(be, "PREPARE", 60)) << nodes_->Output(be) << nodes_->Output(client);
  const std::string tid = TidAfter(nodes_->Output(be), "MSG1");
  ASSERT_EQ(tid.size(), 56u) << nodes_->Output(be);

  ASSERT_TRUE(nodes_->KillRole('b', "acp"));
  ASSERT_TRUE(engines_->LogHas('a', "node TR2 now a router for facility CRASH", 1, 90)) << engines_->LogText('a');
  fs::remove(Hold('d'));

  ASSERT_TRUE(nodes_->WaitFor(client, "ACCEPTED", 120) || nodes_->WaitFor(client, "REJECTED", 1))
      << nodes_->Output(client) << "\n--- server:\n" << nodes_->Output(be) << engines_->LogText('c');
  const bool accepted = nodes_->Output(client).find("ACCEPTED " + tid) != std::string::npos;
  // The backend holds the whole transaction: its yes commits it.
  EXPECT_TRUE(accepted) << nodes_->Output(client);
  // The server's outcome is the client's, once.
  ASSERT_TRUE(nodes_->WaitFor(be, accepted ? "APPLIED" : "REJECTED", 60)) << nodes_->Output(be);
  EXPECT_EQ(Count(ReadFile(Ledger('d')), tid), accepted ? 1u : 0u);
  EXPECT_EQ(Count(nodes_->Output(be), "APPLIED"), accepted ? 1u : 0u) << nodes_->Output(be);
  EXPECT_EQ(Count(nodes_->Output(be), "REJECTED"), accepted ? 0u : 1u) << nodes_->Output(be);
  // BE1's journal keeps it only while TR2 holds it, until TR2's forget.
  EXPECT_TRUE(JournalKeepsOnlyWhatTheRouterHolds('d', 60, {'c'}));
  for (pid_t p : {be, client}) EXPECT_EQ(nodes_->Output(p).find("Sanitizer"), std::string::npos) << nodes_->Output(p);
}

// TR1 killed after each backend's server replied and the backend kept the
// reply, before the client heard it (TR1's links to the backends held
// meanwhile, so that no reply got past TR1), and before the client
// accepted: the frontend replays the transaction to TR2, each backend
// replays the reply it kept to TR2, and the client hears each reply once;
// the transaction commits once on every backend, and TR2, the backends and
// their journals let go of it. With one backend (BE1), and with two (BE1 and
// BE2, one key each).
template <class Nodes>
class ReplayedReplies : public Nodes {
 protected:
  // The backends' nodes, each serving one key range of the key space.
  virtual std::vector<char> ServingNodes() const = 0;
  void ReachTheClientOnceThroughTheSecondRouter() {
    const std::vector<char> bes = ServingNodes();
    const char* const ranges[][2] = {{"0", "499"}, {"500", "999"}};
    std::vector<pid_t> servers;
    std::vector<std::string> keys;
    for (size_t i = 0; i < bes.size(); ++i) {
      std::ofstream(this->Hold(bes[i])) << "";
      const char* low = bes.size() == 1 ? "0" : ranges[i][0];
      const char* high = bes.size() == 1 ? "999" : ranges[i][1];
      servers.push_back(this->Server(bes[i], low, high, {"reply"}));
      keys.push_back(std::to_string(10 + 500 * i));
      ASSERT_TRUE(this->Serving(bes[i], servers.back())) << this->engines_->LogText(bes[i]);
    }
    const std::string client_hold = (this->nodes_->dir() / "hold_client").string();
    std::ofstream(client_hold) << "";
    std::vector<std::string> argv = {CRASH_CLIENT, "-h", client_hold, "CRASH"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    const pid_t client = this->nodes_->Start('a', argv);
    std::string tid;
    for (pid_t server : servers) {
      ASSERT_TRUE(this->nodes_->WaitFor(server, "MSG1", 60)) << this->nodes_->Output(server) << this->nodes_->Output(client);
      tid = TidAfter(this->nodes_->Output(server), "MSG1");
      ASSERT_EQ(tid.size(), 56u) << this->nodes_->Output(server);
    }
    for (size_t i = 0; i < bes.size(); ++i) {
      ASSERT_TRUE(this->nodes_->Hold('b', bes[i], true));
      fs::remove(this->Hold(bes[i]));
      ASSERT_TRUE(this->nodes_->WaitFor(servers[i], "REPLIED " + tid, 60)) << this->nodes_->Output(servers[i]);
      // The backend keeps the reply.
      std::string kept;
      ASSERT_TRUE(WaitUntil(
          [&] {
            kept = this->nodes_->RunToEnd(bes[i], {netcfg_testing::Bin("txn_info_probe"), "btx", "", "", "nr_replys"});
            return kept.find("\n1|") != std::string::npos || kept.rfind("1|", 0) == 0;
          },
          30))
          << kept;
    }
    ASSERT_TRUE(this->nodes_->KillRole('b', "acp"));
    for (char be : bes) ASSERT_TRUE(this->nodes_->Hold('b', be, false));
    ASSERT_TRUE(this->engines_->LogHas('a', "node TR2 now a router for facility CRASH", 1, 90))
        << this->engines_->LogText('a');
    fs::remove(client_hold);

    ASSERT_TRUE(this->nodes_->WaitFor(client, "ACCEPTED", 120) || this->nodes_->WaitFor(client, "REJECTED", 1))
        << this->nodes_->Output(client) << this->engines_->LogText('c');
    const std::string out = this->nodes_->Output(client);
    EXPECT_NE(out.find("ACCEPTED " + tid), std::string::npos) << out;
    // Each backend's reply, once.
    EXPECT_EQ(Count(out, "TYPE 3 " + tid), bes.size()) << out;
    for (size_t i = 0; i < bes.size(); ++i) {
      ASSERT_TRUE(this->nodes_->WaitFor(servers[i], "APPLIED", 60)) << this->nodes_->Output(servers[i]);
      EXPECT_EQ(Count(ReadFile(this->Ledger(bes[i])), tid), 1u) << bes[i];
      EXPECT_EQ(Count(this->nodes_->Output(servers[i]), "APPLIED"), 1u) << this->nodes_->Output(servers[i]);
    }
    // Nothing is left on TR2 or the backends, nor in their journals.
    std::vector<std::pair<char, const char*>> shows = {{'c', "/ROUTER"}};
    for (char be : bes) shows.push_back({be, "/BACKEND"});
    std::string shown;
    for (const auto& [node, role] : shows)
      EXPECT_TRUE(WaitUntil(
          [&] {
            shown = this->engines_->Qbx(node, std::string("SHOW TRANSACTION ") + role + " /FULL");
            return shown.find("transactions:") != std::string::npos && shown.find("Tid:") == std::string::npos;
          },
          60))
          << node << ": " << shown << "FE1's log:\n" << this->engines_->LogText('a') << "TR2's log:\n"
          << this->engines_->LogText('c') << node << "'s log:\n" << this->engines_->LogText(node);
    for (char be : bes) EXPECT_TRUE(this->JournalKeepsOnlyWhatTheRouterHolds(be, 60, {'c'}));
    servers.push_back(client);
    for (pid_t p : servers)
      EXPECT_EQ(this->nodes_->Output(p).find("Sanitizer"), std::string::npos) << this->nodes_->Output(p);
  }
};

class RepliesOfOneBackend : public ReplayedReplies<RouterFailover> {
 protected:
  std::vector<char> ServingNodes() const override { return {'d'}; }
};
TEST_F(RepliesOfOneBackend, AReplyTheKilledRouterNeverPassedOnReachesTheClientOnceThroughTheSecond) {
  if (IsSkipped() || HasFatalFailure()) return;
  ReachTheClientOnceThroughTheSecondRouter();
}

// A frontend, two routers (TR1 first) and two backends, each keeping its
// journal: nodes a to e.
class RepliesOfTwoBackends : public ReplayedReplies<CrashNodes> {
 protected:
  std::vector<std::string> Hosts() const override { return {"FE1", "TR1", "TR2", "BE1", "BE2"}; }
  std::string FacilityCommands() const override {
    return "SET NODE /INACTIVITY_TIMER=9\\nCREATE FACILITY CRASH /ROUTER=(TR1,TR2) /BACKEND=(BE1,BE2) /FRONTEND=FE1";
  }
  std::vector<char> JournalNodes() const override { return {'d', 'e'}; }
  std::vector<char> Backends() const override { return {'d', 'e'}; }
  std::vector<char> ServingNodes() const override { return {'d', 'e'}; }
};
TEST_F(RepliesOfTwoBackends, EachReplyTheKilledRouterNeverPassedOnReachesTheClientOnceThroughTheSecond) {
  if (IsSkipped() || HasFatalFailure()) return;
  ReachTheClientOnceThroughTheSecondRouter();
}

// The frontend's router (TR1) killed: the frontend goes to TR2, and TR1
// is started again. A transaction's first message reaches BE1's server
// through TR2, and the server's reply goes back to TR2 while the
// frontend's link to TR2 has gone silent, so that it is lost on the way.
// The frontend, once it finds TR2 gone, goes back to TR1 and replays the
// message there: the client (which waits for the reply before it accepts)
// hears the server's reply and then the commit, and the server applies the
// transaction once.
using RouterSwitchBack = crash_testing::TwoRouters<CrashNodes>;

TEST_F(RouterSwitchBack, AReplyLostOnTheWayIsHeardThroughTheRouterTheFrontendReturnsTo) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::ofstream(Hold('d')) << "";  // the server keeps its reply back
  const pid_t be = Server('d', "0", "999", {"reply"});
  ASSERT_TRUE(Serving('d', be)) << engines_->LogText('d');
  ASSERT_NO_FATAL_FAILURE(KillEngine('b'));
  ASSERT_TRUE(engines_->LogHas('a', "node TR2 now a router for facility CRASH", 1, 90)) << engines_->LogText('a');

  const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "-r", "CRASH", "10"});
  ASSERT_TRUE(nodes_->WaitFor(be, "MSG1", 60)) << nodes_->Output(be) << nodes_->Output(client);
  const std::string tid = TidAfter(nodes_->Output(be), "MSG1");
  ASSERT_EQ(tid.size(), 56u) << nodes_->Output(be);
  // The frontend's link to TR2 goes silent; the reply goes to TR2.
  ASSERT_TRUE(nodes_->Hold('a', 'c', true));
  fs::remove(Hold('d'));
  ASSERT_TRUE(nodes_->WaitFor(be, "REPLIED " + tid, 60)) << nodes_->Output(be);
  // TR1 starts again and gains its quorum before the frontend finds TR2
  // gone (its link watch waits for an answer to its probe first).
  const std::string out = engines_->Qbx('b', "START QBX\\n" + FacilityCommands());
  ASSERT_NE(out.find("FACCREATED"), std::string::npos) << out;
  ASSERT_TRUE(engines_->LogHas('b', "Router is quorate in facility CRASH", 2, 60)) << engines_->LogText('b');
  ASSERT_TRUE(engines_->LogHas('a', "node TR1 now a router for facility CRASH", 2, 120)) << engines_->LogText('a');
  ASSERT_TRUE(nodes_->Hold('a', 'c', false));

  auto logs = [&] {
    return "FE1's log:\n" + engines_->LogText('a') + "TR1's log:\n" + engines_->LogText('b') + "TR2's log:\n" +
           engines_->LogText('c') + "BE1's log:\n" + engines_->LogText('d') + "TR1 shows:\n" +
           engines_->Qbx('b', "SHOW TRANSACTION /ROUTER /FULL") + "BE1 shows:\n" +
           engines_->Qbx('d', "SHOW TRANSACTION /BACKEND /FULL");
  };
  EXPECT_TRUE(nodes_->WaitFor(client, "REPLY " + tid, 120)) << nodes_->Output(client) << logs();
  ASSERT_TRUE(nodes_->WaitFor(client, "ACCEPTED " + tid, 120) || nodes_->WaitFor(client, "REJECTED", 1))
      << nodes_->Output(client) << "\n--- server:\n" << nodes_->Output(be) << logs();
  EXPECT_NE(nodes_->Output(client).find("ACCEPTED " + tid), std::string::npos) << nodes_->Output(client);
  ASSERT_TRUE(nodes_->WaitFor(be, "APPLIED " + tid, 60)) << nodes_->Output(be);
  EXPECT_EQ(LedgerCount('d', tid), 1u);
  EXPECT_EQ(Count(nodes_->Output(be), "APPLIED"), 1u) << nodes_->Output(be);
  EXPECT_TRUE(JournalKeepsOnlyWhatTheRouterHolds('d', 60, {'b', 'c'}));
  for (pid_t p : {be, client}) EXPECT_EQ(nodes_->Output(p).find("Sanitizer"), std::string::npos) << nodes_->Output(p);
}

// BE1 and BE2 are members of one cluster: BE1's journal lies on the disk
// they share. BE2 runs, beside its own server, a standby server for BE1's
// key range, working on the same data (BE1's ledger). BE1's engine is
// killed after its vote, before the commit: the router hands BE1's range to
// BE2, whose engine opens BE1's journal from the shared disk when the
// router's scan asks it to, and recovers the transaction from there: its
// standby server is offered it uncertain and then hears its outcome (the
// router decided it meanwhile); the routing core hears the recovery done
// and BE2 serves the range.
class StandbyRecovery : public CrashNodes {
 protected:
  void Arrange() override { nodes_->Cluster({'c', 'd'}); }
  // BE2's partitions: low bound, state, node recovered from, transactions
  // recovered from another node's journal; one line each.
  std::string Partitions() {
    return "\n" + nodes_->RunToEnd('d', {netcfg_testing::Bin("txn_info_probe"), "bpt", "", "",
                                  "ppb_krd.krd_low_bound,ppb_pst.prt_ps,last_lcl_rec_be,crm_lcl_rvy_txns_recovered"});
  }
};

TEST_F(StandbyRecovery, TheStandbyRecoversTheDeadBackendsTransactionFromItsJournalOnce) {
  if (IsSkipped() || HasFatalFailure()) return;
  // BE1's journal is on the shared disk, where BE2 sees it too.
  const fs::path shared = nodes_->dir() / "cluster_disk";
  ASSERT_TRUE(fs::exists(shared / "qbxjnl" / "SYSTEM" / "BE1.J00")) << engines_->LogText('c');

  std::ofstream(Hold('d')) << "";  // BE2's own server keeps its vote back
  const pid_t be1 = Server('c', "0", "499");
  const pid_t be2 = Server('d', "500", "999");
  ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');
  const std::string hold_standby = (nodes_->dir() / "hold_standby").string();
  // The standby stays between calls until BE2 has shown the recovered
  // transaction.
  std::ofstream(hold_standby + ".idle") << "";
  const pid_t standby = nodes_->Start('d', {CRASH_SERVER, "CRASH", "0", "499", Ledger('c'), hold_standby});
  servers_.push_back(standby);
  ASSERT_TRUE(nodes_->WaitFor(standby, "SERVING", 60)) << nodes_->Output(standby);
  ASSERT_TRUE(nodes_->WaitFor(standby, "IDLE", 60)) << nodes_->Output(standby);
  ASSERT_TRUE(engines_->Shows('b', "SHOW PARTITION /ROUTER /FULL",
                              {{"", "Low Bound", "0"}, {"", "Backends", "BE1,BE2"}, {"", "States", "active,standby"}},
                              60));

  const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "CRASH", "10", "600"});
  const std::string tid = VotedOnBe1(be1, client);
  ASSERT_FALSE(tid.empty());
  ASSERT_TRUE(nodes_->WaitFor(be2, "PREPARE", 60)) << nodes_->Output(be2);
  // BE1's engine ends after the router has its vote (the vote leaves once
  // its record is on disk).
  ASSERT_TRUE(RouterHasVoteOfBe1(tid));

  ASSERT_TRUE(nodes_->KillRole('c', "acp"));
  ASSERT_TRUE(nodes_->WaitFor(be1, "ENDED", 30) || nodes_->WaitFor(be1, "CLOSED", 1)) << nodes_->Output(be1);

  // BE2's own server votes; the router decides without BE1.
  fs::remove(Hold('d'));
  ASSERT_TRUE(nodes_->WaitFor(be2, "APPLIED " + tid, 60))
      << nodes_->Output(be2) << engines_->LogText('b') << Shown('b') << engines_->LogText('d') << Shown('d');
  // BE2 opens BE1's journal and recovers the transaction: its part from
  // there names BE1's journal, beside BE2's own part in BE2's.
  std::string shown;
  EXPECT_TRUE(WaitUntil(
      [&] {
        shown = engines_->Qbx('d', "SHOW TRANSACTION /BACKEND /FULL");
        return std::regex_search(shown, std::regex("Tid: +" + crash_testing::ShownTid(tid) +
                                                   "\n(.+\n)*Journal-Node: +BE2,BE1 +Journal-State:"));
      },
      240))
      << shown << engines_->LogText('d');
  // The standby server is offered it, marked uncertain, and hears its
  // outcome.
  fs::remove(hold_standby + ".idle");
  ASSERT_TRUE(nodes_->WaitFor(standby, "UNCERTAIN " + tid, 240))
      << nodes_->Output(standby) << engines_->LogText('d') << engines_->LogText('b');
  ASSERT_TRUE(nodes_->WaitFor(standby, "APPLIED " + tid, 120)) << nodes_->Output(standby) << engines_->LogText('d');
  ASSERT_TRUE(nodes_->WaitFor(client, "ACCEPTED " + tid, 120)) << nodes_->Output(client);

  // Each range's data holds it once: BE1's server never applied it.
  EXPECT_EQ(LedgerCount('c', tid), 1u);
  EXPECT_EQ(LedgerCount('d', tid), 1u);
  EXPECT_EQ(Count(nodes_->Output(be1), "APPLIED"), 0u) << nodes_->Output(be1);
  EXPECT_EQ(Count(nodes_->Output(standby), "APPLIED"), 1u) << nodes_->Output(standby);
  EXPECT_EQ(nodes_->Output(standby).find("REJECTED"), std::string::npos) << nodes_->Output(standby);

  // The routing core heard the recovery done: BE2 serves BE1's range,
  // recovered from BE1 with one transaction, and the router shows it so.
  std::string parts;
  EXPECT_TRUE(
      WaitUntil([&] { return (parts = Partitions()).find("\n0|rsc_ps_active|BE1|1|") != std::string::npos; }, 60))
      << parts;
  EXPECT_TRUE(engines_->Shows('b', "SHOW PARTITION /ROUTER /FULL",
                              {{"", "Low Bound", "0"}, {"", "Backends", "BE2"}, {"", "States", "active"},
                               {"", "Primary Main", "BE2"}},
                              60));
  for (pid_t p : {be2, standby, client})
    EXPECT_EQ(nodes_->Output(p).find("Sanitizer"), std::string::npos) << nodes_->Output(p);
}

}  // namespace
