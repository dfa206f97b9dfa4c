// The example client and server, the programmer's template, in the crash
// tests' four nodes (FE1, TR1, BE1, BE2): under a load of two-backend
// transactions a backend's engine is killed and started again as the
// operator's guide says, and the example server applies every transaction
// once, by its ledger; the example client told that the outcome of its
// transaction is unknown says so; and the router's engine is killed and
// started again under a stream of clients, each of which hears an outcome,
// also when the frontend finds it before any server has declared to it.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/txn/tests/crash_nodes.h"

namespace {

using crash_testing::CrashNodes;
using crash_testing::Lines;
using crash_testing::ShownTid;
using netcfg_testing::Bin;
using netcfg_testing::Count;
using netcfg_testing::ReadFile;
using router_testing::WaitUntil;

class ExampleNodes : public CrashNodes {
 protected:
  std::vector<char> JournalNodes() const override { return {'c', 'd'}; }
  // The example server of a backend, keys 0 to 499 on BE1 and 500 to 999 on
  // BE2, with its ledger in the node's folder.
  pid_t ExampleServer(char node) {
    const pid_t p = nodes_->Start(node, {EXAMPLE_SERVER, "CRASH", node == 'c' ? "0" : "500",
                                         node == 'c' ? "499" : "999", Ledger(node)});
    servers_.push_back(p);
    return p;
  }
  ::testing::AssertionResult ExampleServing(char node, pid_t server) {
    if (!nodes_->WaitFor(server, "serving ", 60)) return ::testing::AssertionFailure() << nodes_->Output(server);
    return engines_->Shows(node, "SHOW SERVER /FULL", {{"", "Facility", "CRASH"}, {"", "State", "active"}}, 60);
  }
  // A client with a transaction over both backends.
  pid_t Client(int key) {
    const std::string k = std::to_string(key % 500);
    return nodes_->Start('a', {EXAMPLE_CLIENT, "CRASH", k, "one", std::to_string(500 + key % 500), "two"});
  }
  // Whether a client has ended; it is left unreaped, so that no later
  // program of the test takes its process id, and with it its output file.
  static bool Ended(pid_t p) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(p), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == p;
  }
  // The outcome a client printed, with its transaction id as the example
  // client prints it: "accepted 1,2,...", or empty.
  std::string Outcome(pid_t client) const {
    const std::string out = nodes_->Output(client);
    for (const char* what : {"accepted", "rejected", "outcome unknown"}) {
      const size_t at = out.find(std::string(what) + "\ntid ");
      if (at == std::string::npos) continue;
      const size_t tid = at + std::string(what).size() + 5;
      return std::string(what) + " " + out.substr(tid, out.find('\n', tid) - tid);
    }
    return "";
  }
  void Restart(char node) {
    const std::string out = engines_->Qbx(node, std::string("START QBX\\n") + FacilityCommands());
    ASSERT_NE(out.find("FACCREATED"), std::string::npos) << node << ": " << out;
  }
  // The transactions of a backend's ledger (their ids as the example
  // programs print them).
  std::vector<std::string> LedgerTids(char node) const { return Lines(ReadFile(Ledger(node))); }
  // The transactions a journal dump shows in doubt: voted, or committed
  // and not yet done; their ids as the example programs print them.
  static std::set<std::string> InDoubt(const std::string& dump) {
    static const std::regex entry("txid += +([0-9a-f,]+)[^]*?final tx state += +([A-Z_]+)");
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(dump.begin(), dump.end(), entry); it != std::sregex_iterator(); ++it)
      if ((*it)[2] == "VOTED" || (*it)[2] == "COMMIT") out.insert((*it)[1]);
    return out;
  }
  // Once every outcome has reached both servers, their ledgers agree, each
  // holds a transaction once, and each client that heard its outcome heard
  // the truth; some clients' transactions committed. The transactions
  // applied.
  std::set<std::string> EveryTransactionOnceOnBothOrNone(const std::vector<pid_t>& clients) {
    std::vector<std::string> c, d;
    EXPECT_TRUE(WaitUntil(
        [&] {
          c = LedgerTids('c');
          d = LedgerTids('d');
          return std::set<std::string>(c.begin(), c.end()) == std::set<std::string>(d.begin(), d.end());
        },
        180))
        << "BE1:\n" << ReadFile(Ledger('c')) << "BE2:\n" << ReadFile(Ledger('d'));
    const std::set<std::string> cs(c.begin(), c.end()), ds(d.begin(), d.end());
    EXPECT_EQ(cs.size(), c.size()) << "applied twice on BE1:\n" << ReadFile(Ledger('c'));
    EXPECT_EQ(ds.size(), d.size()) << "applied twice on BE2:\n" << ReadFile(Ledger('d'));
    size_t accepted = 0;
    for (pid_t client : clients) {
      const std::string outcome = Outcome(client);
      const std::string tid = outcome.substr(outcome.rfind(' ') + 1);
      if (outcome.starts_with("accepted ")) {
        ++accepted;
        EXPECT_TRUE(cs.count(tid) && ds.count(tid)) << "accepted but not applied: " << tid;
      } else if (outcome.starts_with("rejected ")) {
        EXPECT_FALSE(cs.count(tid) || ds.count(tid)) << "rejected but applied: " << tid;
      }
    }
    EXPECT_GT(accepted, 0u);
    return cs;
  }
};

// BE2's engine killed under a load of two-backend transactions, eight at a
// time, right after its server applied one; the engine started again with
// START QBX and the facility, and a new example server on the same ledger.
// The engine offers the transactions it had voted for to the new server
// marked uncertain, among them ones the old server had applied already:
// each transaction is in each ledger once, on both backends or on neither,
// and where its client heard the outcome the ledgers agree with it.
//
// Whether the kill finds a transaction in doubt is the load's chance: BE2's
// journal, read once its engine is dead, tells. A kill that found none is a
// crash like any other (the backend starts again and serves on), and the
// load goes on to the next chance, a few times at most.
TEST_F(ExampleNodes, ABackendKilledUnderLoadLeavesEachTransactionOnceInTheExampleServersLedgers) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t be1 = ExampleServer('c');
  pid_t be2 = ExampleServer('d');
  ASSERT_TRUE(ExampleServing('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(ExampleServing('d', be2)) << engines_->LogText('d');
  // BE2's servers, the one serving now last.
  std::vector<pid_t> be2s = {be2};
  std::vector<pid_t> clients, running;
  // The transactions BE2's journal held in doubt when its engine died.
  std::set<std::string> in_doubt;
  std::string dumps;
  int kills = 0;
  for (int key = 0; key < 64 || in_doubt.empty(); ++key) {
    ASSERT_LT(key, 800) << nodes_->Output(be2) << dumps;
    while (running.size() >= 8) {
      std::erase_if(running, Ended);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    clients.push_back(Client(key));
    running.push_back(clients.back());
    if (const size_t applied = Count(nodes_->Output(be2), "\naccepted "); in_doubt.empty() && applied >= 12) {
      ASSERT_LT(kills, 6) << "no kill of BE2's engine found a transaction in doubt:\n" << dumps;
      // The moment its server has applied the next one.
      ASSERT_TRUE(WaitUntil([&] { return Count(nodes_->Output(be2), "\naccepted ") > applied; }, 60));
      ASSERT_NO_FATAL_FAILURE(KillEngine('d'));
      ++kills;
      const std::string dump = Dump('d');
      dumps += dump;
      in_doubt = InDoubt(dump);
      ASSERT_NO_FATAL_FAILURE(Restart('d'));
      be2 = ExampleServer('d');
      be2s.push_back(be2);
      ASSERT_TRUE(nodes_->WaitFor(be2, "serving ", 60)) << nodes_->Output(be2);
    }
  }
  ASSERT_TRUE(WaitUntil([&] {
    std::erase_if(running, Ended);
    return running.empty();
  }, 240));

  const std::set<std::string> ds = EveryTransactionOnceOnBothOrNone(clients);
  // Nor did two servers of BE2 both apply one.
  std::multiset<std::string> applied;
  std::string outputs;
  for (pid_t server : be2s) {
    outputs += nodes_->Output(server);
    for (const std::string& line : Lines(nodes_->Output(server)))
      if (line.starts_with("accepted ") && !line.starts_with("accepted again ")) applied.insert(line.substr(9));
  }
  for (const std::string& tid : std::set<std::string>(applied.begin(), applied.end()))
    EXPECT_EQ(applied.count(tid), 1u) << "applied by two servers of BE2: " << tid << "\n" << outputs;
  // The new server was offered each transaction in doubt marked uncertain,
  // and applied only those its ledger did not hold.
  const std::string out = nodes_->Output(be2);
  for (const std::string& tid : in_doubt)
    EXPECT_TRUE(out.find(" uncertain " + tid + "\n") != std::string::npos ||
                out.find(" uncertain, applied " + tid + "\n") != std::string::npos)
        << "in doubt at the kill, not offered again marked uncertain: " << tid << "\n" << out << dumps;
  std::cout << "BE2 killed " << kills << " times; its new server: " << Count(out, " uncertain") << " uncertain ("
            << in_doubt.size() << " in doubt in the journal), " << Count(out, " uncertain, applied ")
            << " of them applied before\n";
}

// TR1's engine killed and started again, with START QBX and the facility,
// while a client starts every half second: FE1 loses its router, searches
// for one and finds TR1 again. A client started meanwhile is told at once
// that there is no current router, or waits for the search and then runs;
// each hears an outcome within twice the search's retry period of 20
// seconds.
TEST_F(ExampleNodes, ARouterRestartedUnderAStreamOfClientsLeavesNoClientWithoutAnOutcome) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t be1 = ExampleServer('c'), be2 = ExampleServer('d');
  ASSERT_TRUE(ExampleServing('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(ExampleServing('d', be2)) << engines_->LogText('d');
  const std::vector<std::string> env = {"CSV_TIMEOUT=600", "QBX_LOG_BUFFER_DISABLE=1"};
  std::vector<pid_t> clients;
  pid_t restart = 0;
  size_t committed_after = 0;
  std::string shown;
  // Clients until ten started after the restart have committed, for at
  // most three minutes.
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  for (int key = 0; committed_after < 10 && std::chrono::steady_clock::now() < end; ++key) {
    clients.push_back(Client(key));
    if (key == 6) {
      ASSERT_NO_FATAL_FAILURE(KillEngine('b'));
    }
    // (The operator's commands run beside the clients.)
    if (key == 8)
      restart = nodes_->Start('b', {"sh", "-c", "printf 'START QBX\\n" + FacilityCommands() + "\\n' | " + Bin("qbx")}, env);
    // What the nodes show of a client waiting long without an outcome.
    for (size_t i = 0; shown.empty() && i + 50 < clients.size(); ++i)
      if (!Ended(clients[i]) && Outcome(clients[i]).empty())
        for (char node : {'a', 'b', 'c', 'd'})
          shown += nodes_->host(node) + ":\n" + engines_->Qbx(node, "SHOW TRANSACTION /FULL");
    if (restart) {
      committed_after = 0;
      for (size_t i = 9; i < clients.size(); ++i) committed_after += Outcome(clients[i]).starts_with("accepted ");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  ASSERT_TRUE(nodes_->WaitFor(restart, "FACCREATED", 60)) << nodes_->Output(restart);
  EXPECT_GE(committed_after, 10u) << engines_->LogText('a');
  // Every client has ended within twice the search's retry period after
  // the last one started.
  std::vector<pid_t> running = clients;
  EXPECT_TRUE(WaitUntil([&] {
    std::erase_if(running, Ended);
    return running.empty();
  }, 40)) << running.size() << " clients still wait, the first:\n" << nodes_->Output(running.front()) << shown;
  for (pid_t client : clients)
    EXPECT_FALSE(Outcome(client).empty()) << "client " << client << ":\n"
                                          << nodes_->Output(client) << shown << engines_->LogText('a');
  EveryTransactionOnceOnBothOrNone(clients);
  // The clients' outcomes in the order they started, a letter each:
  // accepted, rejected, unknown, or none.
  std::string order;
  for (pid_t client : clients) order += Outcome(client).empty() ? '-' : Outcome(client)[0];
  std::cout << "the clients' outcomes: " << order << "\n";
}

// TR1's engine killed, and with it gone the backends' servers end too;
// TR1 started again, FE1 finds it while no backend has declared a server
// to it yet. Clients started then open their channels at once, with what
// FE1 knows of the facility's keys, and hear their transactions rejected
// (no server takes the key), instead of waiting, without a word, for
// servers to come. Once the servers are back, transactions commit again.
TEST_F(ExampleNodes, AFrontendThatFindsTheRestartedRouterBeforeAnyServerLetsEachClientHearAnOutcome) {
  if (IsSkipped() || HasFatalFailure()) return;
  pid_t be1 = ExampleServer('c'), be2 = ExampleServer('d');
  ASSERT_TRUE(ExampleServing('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(ExampleServing('d', be2)) << engines_->LogText('d');
  std::vector<pid_t> clients = {Client(0)};
  ASSERT_TRUE(WaitUntil([&] { return Outcome(clients[0]).starts_with("accepted "); }, 60))
      << nodes_->Output(clients[0]);
  // (Both servers have applied it: they end only then.)
  const std::string first = Outcome(clients[0]).substr(9);
  ASSERT_TRUE(WaitUntil([&] {
    for (char node : {'c', 'd'})
      if (Count(ReadFile(Ledger(node)), first + "\n") == 0) return false;
    return true;
  }, 60)) << ReadFile(Ledger('c')) << ReadFile(Ledger('d'));

  const std::string found = "now a router for facility CRASH";
  const size_t before = Count(engines_->LogText('a'), found);
  ASSERT_NO_FATAL_FAILURE(KillEngine('b'));
  for (pid_t server : {be1, be2}) {
    nodes_->Kill(server);
    std::erase(servers_, server);  // (its process id may be another's now)
  }
  ASSERT_NO_FATAL_FAILURE(Restart('b'));
  ASSERT_TRUE(engines_->LogHas('a', found, before + 1, 90)) << engines_->LogText('a');

  // Clients while no server is declared anywhere: each hears an outcome,
  // long before its own time-out of three minutes for an answer.
  std::vector<pid_t> waiting;
  for (int key = 1; key <= 4; ++key) {
    waiting.push_back(Client(key));
    clients.push_back(waiting.back());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  for (pid_t client : waiting) {
    EXPECT_TRUE(WaitUntil([&] { return !Outcome(client).empty(); }, 20))
        << "client " << client << ":\n" << nodes_->Output(client) << engines_->LogText('a');
    EXPECT_TRUE(Outcome(client).starts_with("rejected ")) << nodes_->Output(client);
  }

  // The servers back: transactions commit again.
  be1 = ExampleServer('c');
  be2 = ExampleServer('d');
  ASSERT_TRUE(ExampleServing('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(ExampleServing('d', be2)) << engines_->LogText('d');
  bool committed = false;
  for (int key = 5; key < 40 && !committed; ++key) {
    clients.push_back(Client(key));
    ASSERT_TRUE(WaitUntil([&] { return !Outcome(clients.back()).empty(); }, 60)) << nodes_->Output(clients.back());
    committed = Outcome(clients.back()).starts_with("accepted ");
  }
  EXPECT_TRUE(committed) << engines_->LogText('a');
  EveryTransactionOnceOnBothOrNone(clients);
}

// A transaction over both backends: BE1 has voted for it and its engine is
// killed while BE2's server keeps its vote back. The router cannot learn
// BE1's part and gives up on the transaction: the example client prints
// that its outcome is unknown, not that it was rejected. Once BE1 is back
// and BE2's server votes, the servers' ledgers tell the outcome, the same
// on both.
TEST_F(ExampleNodes, TheExampleClientToldTheCommitStatusIsUnknownSaysTheOutcomeIsUnknown) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::ofstream(Hold('d')) << "";  // BE2's server keeps its reply and vote back
  pid_t be1 = Server('c', "0", "499", {"reply"});
  const pid_t be2 = Server('d', "500", "999", {"reply"});
  ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');
  const pid_t client = nodes_->Start('a', {EXAMPLE_CLIENT, "CRASH", "10", "one", "600", "two"});
  const std::string tid = VotedOnBe1(be1, client);
  ASSERT_EQ(tid.size(), 56u);
  ASSERT_TRUE(nodes_->WaitFor(be2, "MSGN", 60) || nodes_->WaitFor(be2, "MSG1", 1)) << nodes_->Output(be2);
  ASSERT_NO_FATAL_FAILURE(KillEngine('c'));
  ASSERT_TRUE(WaitUntil([&] { return !Outcome(client).empty(); }, 200)) << nodes_->Output(client);
  EXPECT_EQ(Outcome(client), "outcome unknown " + ShownTid(tid)) << nodes_->Output(client);
  EXPECT_NE(nodes_->Output(client).find("status commit status unobtainable due to unrecoverable error"), std::string::npos) << nodes_->Output(client);

  // BE1 back, BE2's server votes: both servers end it alike.
  ASSERT_NO_FATAL_FAILURE(Restart('c'));
  be1 = Server('c', "0", "499", {"reply"});
  std::filesystem::remove(Hold('d'));
  ASSERT_TRUE(WaitUntil([&] {
    return nodes_->Output(be2).find("APPLIED " + tid) != std::string::npos ||
           nodes_->Output(be2).find("REJECTED " + tid) != std::string::npos;
  }, 180)) << nodes_->Output(be2) << engines_->LogText('b');
  const size_t on_be2 = Count(ReadFile(Ledger('d')), tid);
  EXPECT_TRUE(WaitUntil([&] { return Count(ReadFile(Ledger('c')), tid) == on_be2; }, 120))
      << nodes_->Output(be1) << nodes_->Output(be2);
  EXPECT_LE(on_be2, 1u);
}

// The same transaction over both backends, BE1 killed after its vote while
// BE2's server keeps its reply back; a second client's transaction, both of
// its messages for BE2, waits at BE2 for that server. The router gives up
// on the first transaction only after its time-out for a backend it cannot
// reach (a minute and more): the second client waits for its reply through
// that, and once BE2's server goes on it is served and hears its outcome.
TEST_F(ExampleNodes, TheExampleClientWaitsForAReplyAsLongAsTheRouterTakesToGiveUpOnATransactionAhead) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::ofstream(Hold('d')) << "";
  const pid_t be1 = Server('c', "0", "499", {"reply"});
  const pid_t be2 = Server('d', "500", "999", {"reply"});
  ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');
  const pid_t ahead = nodes_->Start('a', {EXAMPLE_CLIENT, "CRASH", "10", "one", "600", "two"});
  ASSERT_EQ(VotedOnBe1(be1, ahead).size(), 56u);
  ASSERT_TRUE(nodes_->WaitFor(be2, "MSGN", 60) || nodes_->WaitFor(be2, "MSG1", 1)) << nodes_->Output(be2);
  const pid_t behind = nodes_->Start('a', {EXAMPLE_CLIENT, "CRASH", "700", "three", "701", "four"});
  ASSERT_NO_FATAL_FAILURE(KillEngine('c'));
  ASSERT_TRUE(WaitUntil([&] { return !Outcome(ahead).empty(); }, 200)) << nodes_->Output(ahead);
  EXPECT_TRUE(Outcome(behind).empty()) << nodes_->Output(behind);
  EXPECT_FALSE(Ended(behind)) << "gave up before the router did:\n" << nodes_->Output(behind);

  std::filesystem::remove(Hold('d'));
  EXPECT_TRUE(WaitUntil([&] { return !Outcome(behind).empty(); }, 120)) << nodes_->Output(behind) << nodes_->Output(be2);
  EXPECT_TRUE(Outcome(behind).starts_with("accepted ")) << nodes_->Output(behind) << nodes_->Output(be2);
}

}  // namespace
