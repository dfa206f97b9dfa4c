// A shadow pair in test nodes: BE1 and BE2 each keep a journal and serve the
// same shadowed key range, BE1 as primary (declared first) and BE2 as
// secondary. Every transaction runs on both servers and commits in the same
// order on both (commit sequence numbers); only the primary's replies reach
// the client. BE1's engine is killed while the secondary holds a reply and
// its vote: BE2 serves the range alone (primary alone), sends what it held,
// and the transactions complete, once each in its ledger. BE1 comes back as
// the secondary, catches up from BE2's journal with what BE2 did alone, and
// serves as secondary again.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/txn/tests/crash_nodes.h"

namespace {

namespace fs = std::filesystem;
using crash_testing::Lines;
using netcfg_testing::Count;
using netcfg_testing::ReadFile;
using netcfg_testing::TidAfter;
using router_testing::WaitUntil;

const char kFacility[] =
    "SET NODE /INACTIVITY_TIMER=9\\nCREATE FACILITY SHADOW /ROUTER=TR1 /BACKEND=(BE1,BE2) /FRONTEND=FE1";

class ShadowPair : public crash_testing::CrashNodes {
 protected:
  std::string FacilityCommands() const override { return kFacility; }
  std::string Facility() const override { return "SHADOW"; }
  // Each backend keeps a journal on a disk of its own.
  std::vector<char> JournalNodes() const override { return {'c', 'd'}; }
  pid_t Server(char node) { return CrashNodes::Server(node, "0", "999", {"shadow"}); }
  std::vector<std::string> LedgerLines(char node) const { return Lines(ReadFile(Ledger(node))); }
  // Waits until the node's ledger holds `n` lines.
  bool LedgerHas(char node, size_t n, double seconds = 60) const {
    return WaitUntil([&] { return LedgerLines(node).size() >= n; }, seconds);
  }
  // The backend's partition in the state `state`.
  ::testing::AssertionResult BackendShows(char node, const std::string& state, double seconds = 90) {
    return engines_->Shows(node, "SHOW PARTITION /BACKEND /FULL", {{"", "State", state}}, seconds);
  }
  // Runs one transaction of one message of key `key`; the client's pid.
  pid_t Client(const std::string& key) {
    const pid_t p = nodes_->Start('a', {CRASH_CLIENT, "SHADOW", key});
    servers_.push_back(p);
    return p;
  }
  // Runs a transaction to its end: its id when accepted.
  std::string Commit(const std::string& key) {
    const pid_t client = Client(key);
    if (!nodes_->WaitFor(client, "ACCEPTED", 120)) {
      ADD_FAILURE() << nodes_->Output(client) << engines_->LogText('b');
      return "";
    }
    // The reply of the primary's server, and no other.
    EXPECT_EQ(Count(nodes_->Output(client), "TYPE "), 1u) << nodes_->Output(client);
    return TidAfter(nodes_->Output(client), "ACCEPTED");
  }
};

// The example server serves its range as one of a shadow pair when told:
// the example client's transaction of two messages runs on both servers,
// and the client hears each reply once, from the primary.
TEST_F(ShadowPair, TheExampleServersServeAShadowedRangeTogether) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t primary = nodes_->Start('c', {EXAMPLE_SERVER, "SHADOW", "0", "999", "shadow"});
  servers_.push_back(primary);
  ASSERT_TRUE(nodes_->WaitFor(primary, "serving 0 to 999 shadowed", 60)) << nodes_->Output(primary);
  ASSERT_TRUE(engines_->Shows('b', "SHOW PARTITION /ROUTER /FULL", {{"", "Backends", "BE1"}}, 60));
  const pid_t secondary = nodes_->Start('d', {EXAMPLE_SERVER, "SHADOW", "0", "999", "shadow"});
  servers_.push_back(secondary);
  ASSERT_TRUE(engines_->Shows('b', "SHOW PARTITION /ROUTER /FULL",
                              {{"", "States", "pri_act,sec_act"}, {"", "Shadow Main", "BE2"}}, 120))
      << engines_->LogText('c') << engines_->LogText('d');
  ASSERT_TRUE(BackendShows('d', "sec_act"));

  const pid_t client = nodes_->Start('a', {EXAMPLE_CLIENT, "SHADOW", "5", "one", "6", "two"});
  servers_.push_back(client);
  ASSERT_TRUE(nodes_->WaitFor(client, "accepted\n", 120)) << nodes_->Output(client) << engines_->LogText('b');
  const std::string out = nodes_->Output(client);
  EXPECT_EQ(Count(out, "reply: one\n"), 1u) << out;
  EXPECT_EQ(Count(out, "reply: two\n"), 1u) << out;
  for (pid_t server : {primary, secondary}) {
    ASSERT_TRUE(nodes_->WaitFor(server, "accepted ", 60)) << nodes_->Output(server);
    EXPECT_EQ(Count(nodes_->Output(server), "msg one "), 1u) << nodes_->Output(server);
    EXPECT_EQ(Count(nodes_->Output(server), "msg two "), 1u) << nodes_->Output(server);
  }
}

// A read-only transaction runs on the primary's server only; the primary
// commits it alone and the router's commit finds the secondary's part
// without a server. The secondary commits it too, and keeps it until the
// router forgets the transaction: while the router's engine is held, BE2
// shows it committed, its server state DONE, rather than aborting it at once.
TEST_F(ShadowPair, TheSecondaryCommitsTheReadOnlyPartItsServerNeverRan) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t be1 = Server('c');
  ASSERT_TRUE(nodes_->WaitFor(be1, "SERVING", 60)) << nodes_->Output(be1);
  ASSERT_TRUE(engines_->Shows('b', "SHOW PARTITION /ROUTER /FULL", {{"", "Backends", "BE1"}}, 60));
  const pid_t be2 = Server('d');
  ASSERT_TRUE(nodes_->WaitFor(be2, "SERVING", 60)) << nodes_->Output(be2);
  ASSERT_TRUE(engines_->Shows('b', "SHOW PARTITION /ROUTER /FULL", {{"", "States", "pri_act,sec_act"}}, 120));
  ASSERT_TRUE(BackendShows('d', "sec_act"));

  const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "-o", "SHADOW", "5"});
  servers_.push_back(client);
  ASSERT_TRUE(nodes_->WaitFor(client, "ACCEPTED", 120)) << nodes_->Output(client) << engines_->LogText('b');
  const std::string tid = crash_testing::ShownTid(TidAfter(nodes_->Output(client), "ACCEPTED"));
  // The router's engine stops before it can forget the transaction (it
  // sent its commit to the backends with the frontend's).
  const std::vector<pid_t> router = nodes_->RoleProcesses('b', "acp");
  ASSERT_EQ(router.size(), 1u);
  ASSERT_EQ(kill(router[0], SIGSTOP), 0);
  struct Resume {
    pid_t pid;
    ~Resume() { kill(pid, SIGCONT); }
  } resume{router[0]};
  std::string shown;
  // (Soon: a router held for the inactivity timer, 9 seconds, is cut off.)
  const std::regex committed("Tid: +" + tid + "\n(.*\n)*?State: +COMMIT .*\n(.*\n)*?.*Server-State: +DONE\n");
  EXPECT_TRUE(WaitUntil(
      [&] {
        shown = engines_->Qbx('d', "SHOW TRANSACTION /BACKEND /FULL");
        return std::regex_search(shown, committed);
      },
      5))
      << shown << engines_->LogText('d');
  EXPECT_EQ(shown.find("ABORT"), std::string::npos) << shown;
  // Once the router runs again it forgets the transaction, the secondary with it.
  kill(router[0], SIGCONT);
  EXPECT_TRUE(WaitUntil([&] { return engines_->Qbx('d', "SHOW TRANSACTION /BACKEND").find(tid) == std::string::npos; }, 90))
      << engines_->Qbx('d', "SHOW TRANSACTION /BACKEND /FULL");
}

// BE1's engine dies once BE2 holds the primary's vote of a transaction: with
// BE2's record of it on disk, or still on its way there (BE2's syncs held
// back until BE2 serves the range alone).
enum class SecondaryVote { kOnDisk, kOnItsWayToDisk };
class ShadowTakeOver : public crash_testing::OnSlowDisks<ShadowPair>,
                       public ::testing::WithParamInterface<SecondaryVote> {};

TEST_P(ShadowTakeOver, TheSecondaryFollowsTakesOverAndTheOldPrimaryCatchesUp) {
  if (IsSkipped() || HasFatalFailure()) return;
  const bool unsynced = GetParam() == SecondaryVote::kOnItsWayToDisk;
  // BE1 declares first and becomes the primary.
  pid_t be1 = Server('c');
  ASSERT_TRUE(nodes_->WaitFor(be1, "SERVING", 60)) << nodes_->Output(be1);
  ASSERT_TRUE(engines_->Shows('b', "SHOW PARTITION /ROUTER /FULL", {{"", "Backends", "BE1"}}, 60));
  const pid_t be2 = Server('d');
  ASSERT_TRUE(nodes_->WaitFor(be2, "SERVING", 60)) << nodes_->Output(be2);
  ASSERT_TRUE(engines_->Shows('b', "SHOW PARTITION /ROUTER /FULL",
                              {{"", "Backends", "BE1,BE2"},
                               {"", "States", "pri_act,sec_act"},
                               {"", "Primary Main", "BE1"},
                               {"", "Shadow Main", "BE2"}},
                              120))
      << engines_->LogText('c') << engines_->LogText('d');
  ASSERT_TRUE(BackendShows('c', "pri_act"));
  ASSERT_TRUE(BackendShows('d', "sec_act"));

  // Transactions run on both servers and commit in the same order.
  std::vector<std::string> tids;
  for (int i = 0; i < 3; ++i) {
    tids.push_back(Commit(std::to_string(10 + i)));
    ASSERT_EQ(tids.back().size(), 56u);
  }
  ASSERT_TRUE(LedgerHas('c', tids.size())) << nodes_->Output(be1);
  ASSERT_TRUE(LedgerHas('d', tids.size())) << nodes_->Output(be2) << engines_->LogText('d');
  EXPECT_EQ(LedgerLines('c'), tids);
  EXPECT_EQ(LedgerLines('d'), tids);

  // One more: the primary votes, the secondary's server replies (kept) and
  // holds its vote back. Then BE1's engine dies.
  std::ofstream(Hold('d')) << "";
  if (unsynced) {
    ASSERT_NO_FATAL_FAILURE(SlowSync('d', "hold"));
  }
  const pid_t held = Client("20");
  ASSERT_TRUE(nodes_->WaitFor(be1, "VOTED", 60)) << nodes_->Output(be1);
  ASSERT_TRUE(WaitUntil([&] { return Count(nodes_->Output(be2), "PREPARE ") == tids.size() + 1; }, 60))
      << nodes_->Output(be2) << engines_->LogText('d');
  KillEngine('c');
  ASSERT_TRUE(nodes_->WaitFor(be1, "ENDED", 30) || nodes_->WaitFor(be1, "CLOSED", 1)) << nodes_->Output(be1);

  // BE2 serves the range alone and sends what its server held.
  ASSERT_TRUE(BackendShows('d', "remember")) << engines_->LogText('d');
  if (unsynced) {
    ASSERT_NO_FATAL_FAILURE(SlowSync('d', ""));
  }
  std::filesystem::remove(Hold('d'));
  ASSERT_TRUE(nodes_->WaitFor(held, "ACCEPTED", 120)) << nodes_->Output(held) << engines_->LogText('b');
  tids.push_back(TidAfter(nodes_->Output(held), "ACCEPTED"));
  EXPECT_EQ(Count(nodes_->Output(held), "TYPE "), 1u) << nodes_->Output(held);
  // And more, BE2 alone.
  for (int i = 0; i < 2; ++i) {
    tids.push_back(Commit(std::to_string(30 + i)));
    ASSERT_EQ(tids.back().size(), 56u);
  }
  ASSERT_TRUE(LedgerHas('d', tids.size())) << nodes_->Output(be2);
  EXPECT_EQ(LedgerLines('d'), tids);
  // BE2's journal keeps the two it ran alone for the secondary (the held
  // one BE1 voted on is BE1's to recover).
  std::string dump;
  EXPECT_TRUE(WaitUntil([&] { return (dump = Dump('d')).find(" shadow recovery txns    =  2\n") != std::string::npos; },
                        60))
      << dump;

  // BE1 comes back: the secondary now, it catches up from BE2's journal.
  const std::string out = engines_->Qbx('c', std::string("START QBX\\n") + kFacility);
  ASSERT_NE(out.find("FACCREATED"), std::string::npos) << out;
  be1 = Server('c');
  ASSERT_TRUE(engines_->Shows('b', "SHOW PARTITION /ROUTER /FULL",
                              {{"", "Backends", "BE2,BE1"},
                               {"", "States", "pri_act,sec_act"},
                               {"", "Primary Main", "BE2"},
                               {"", "Shadow Main", "BE1"}},
                              180))
      << engines_->LogText('c') << engines_->LogText('d');
  ASSERT_TRUE(BackendShows('c', "sec_act"));
  ASSERT_TRUE(BackendShows('d', "pri_act"));
  // BE1 has every transaction once: the one in flight from its own
  // journal, those BE2 ran alone caught up from BE2's.
  ASSERT_TRUE(LedgerHas('c', tids.size(), 120)) << nodes_->Output(be1) << engines_->LogText('c');
  for (const std::string& tid : tids) {
    EXPECT_EQ(Count(ReadFile(Ledger('c')), tid), 1u) << tid << "\n" << nodes_->Output(be1);
    EXPECT_EQ(Count(ReadFile(Ledger('d')), tid), 1u) << tid;
  }
  EXPECT_EQ(nodes_->Output(be1).find("REJECTED"), std::string::npos) << nodes_->Output(be1);
  // As secondary again: a new transaction commits on both.
  tids.push_back(Commit("40"));
  ASSERT_EQ(tids.back().size(), 56u);
  ASSERT_TRUE(LedgerHas('c', tids.size())) << nodes_->Output(be1);
  ASSERT_TRUE(LedgerHas('d', tids.size())) << nodes_->Output(be2);
  EXPECT_EQ(LedgerLines('d').back(), tids.back());
  EXPECT_EQ(LedgerLines('c').back(), tids.back());
  // Each journal keeps only what the router still holds, until its forget
  // (a transaction BE1 was lost from after its part had the outcome waits
  // out the router's long wait).
  for (char n : {'c', 'd'}) EXPECT_TRUE(JournalKeepsOnlyWhatTheRouterHolds(n, 90));
}

INSTANTIATE_TEST_SUITE_P(BeforeTheKill, ShadowTakeOver,
                         ::testing::Values(SecondaryVote::kOnDisk, SecondaryVote::kOnItsWayToDisk),
                         [](const ::testing::TestParamInfo<SecondaryVote>& p) {
                           return p.param == SecondaryVote::kOnDisk ? std::string("OnDisk")
                                                                     : std::string("OnItsWayToDisk");
                         });

}  // namespace
