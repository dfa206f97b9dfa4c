// The engines of a two-backend transaction killed (kill -9) at each step of
// its protocol, as a crash would, and started again as an operator does
// (START QBX, CREATE FACILITY): the frontend's, the router's or a backend's,
// before the vote, after it, after the router's decision, during recovery
// and twice in one recovery, with the application held between calls (in
// its own code) or waiting inside a call, and a backend's before its
// server's reply, which then fails. The client and the servers use
// only the public calls; the servers outlive their engine and open their
// channel again. Every row checks that the transaction ends on both
// backends or on none, once, that the client's outcome is the truth, that
// no node shows a transaction once recovery is over, and that each
// backend's journal is sound. A load run kills random engines under several
// clients and checks the same of every transaction.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "router/lib/txn/tests/crash_nodes.h"

namespace {

namespace fs = std::filesystem;
using crash_testing::CrashNodes;
using crash_testing::Lines;
using netcfg_testing::Bin;
using netcfg_testing::Count;
using netcfg_testing::ReadFile;
using netcfg_testing::TidAfter;
using router_testing::WaitUntil;

enum class Role { kFrontend, kRouter, kBackend };
enum class Step { kBeforeVote, kAfterVote, kAfterDecision, kDuringRecovery, kTwiceInRecovery };
enum class Held { kBetweenCalls, kInsideACall };

struct Row {
  const char* name;
  Role role;
  Step step;
  Held held;
};
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class KillPointNodes : public CrashNodes {
 protected:
  std::vector<char> JournalNodes() const override { return {'c', 'd'}; }

  // A server that holds its vote while its hold file exists; while its
  // idle file exists it stays between calls, in its own code.
  std::string Idle(char node) const { return Hold(node) + ".idle"; }
  void Restart(char node) {
    const std::string out = engines_->Qbx(node, "START QBX\\n" + FacilityCommands());
    ASSERT_NE(out.find("FACCREATED"), std::string::npos) << node << ": " << out;
  }
  // Kills the node's engine and starts it again.
  void Crash(char node) {
    ASSERT_NO_FATAL_FAILURE(KillEngine(node));
    ASSERT_NO_FATAL_FAILURE(Restart(node));
  }
  // A finished transaction on the router whose links are not good again: a
  // part whose backend was lost after that part had the outcome, or fewer
  // messages in the parts it still has than the transaction had (an unvoted
  // part of a lost backend goes). No part of a lost backend is VOTED (that
  // waits for the backend to come back). It waits out the long wait (600
  // scans) before it is forgotten, whatever its other parts show.
  static bool LostAfterTheOutcome(const std::string& record) {
    const std::string state = Cell(record, "State");
    if (state != "COMMITTING" && state != "ABORTING") return false;
    const std::vector<std::string> bes = Entries(Cell(record, "Backend")), jss = Entries(Cell(record, "Journal-State")),
                                   enqs = Entries(Cell(record, "Nr-Enqs"));
    bool lost = false;
    unsigned long connected = 0;
    for (size_t i = 0; i < jss.size(); ++i) {
      const bool gone = i >= bes.size() || bes[i].empty();
      if (gone && jss[i] == "VOTED") return false;
      lost = lost || gone;
      if (!gone && i < enqs.size()) connected += std::strtoul(enqs[i].c_str(), nullptr, 10);
    }
    return lost || connected < std::strtoul(Cell(record, "Total-Tx-Enqs").c_str(), nullptr, 10);
  }
  // Recovery is over: no node shows a transaction, but finished ones that
  // only wait out the router's long wait (600 scans) before they are
  // forgotten: decided, every backend done with them, and no frontend
  // connected to the router (a frontend that lost its router may still
  // replay them, and the router must answer it with the outcome rather
  // than run them again), or whose links are not good again without a
  // yes-voter lost. A backend keeps such a transaction, done, until
  // the router forgets it. Under load (`any_finished`) a router may also
  // keep a finished transaction whose links it does not find good (a
  // backend lost with its part, say) for the long wait, and its backends
  // their finished part of it.
  ::testing::AssertionResult NothingShown(double seconds, bool any_finished = false) {
    std::string out, wrong;
    const bool none = WaitUntil(
        [&] {
          std::set<std::string> waiting;
          for (char node : {'b', 'a', 'c', 'd'}) {
            out = Shown(node);
            wrong = std::string("node ") + node;
            if (out.find("transactions:") == std::string::npos) return false;
            for (const std::string& r : Records(out)) {
              const std::string tid = Cell(r, "Tid"), state = Cell(r, "State");
              if (node == 'a') return false;
              if (node == 'b') {
                std::string journal = Cell(r, "Journal-State") + ",";
                for (size_t at; (at = journal.find("DONE,")) != std::string::npos;) journal.erase(at, 5);
                if (state != "COMMITTING" && state != "ABORTING") return false;
                if (!any_finished && !LostAfterTheOutcome(r) &&
                    (!journal.empty() || !std::regex_search(r, std::regex("FE-Connected: +Total-Tx-Enqs:"))))
                  return false;
                waiting.insert(tid);
              } else if (!waiting.count(tid) || (state != "COMMIT" && state != "ABORT") ||
                         Cell(r, "Recovering-Key-Ranges") != "0" ||
                         (!any_finished && (Cell(r, "Server-State") != "DONE" || Cell(r, "Journal-State") != "DONE"))) {
                return false;
              }
            }
          }
          return true;
        },
        seconds);
    if (none) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " still shows:\n" << out;
  }
  // What is left once finished transactions are forgotten: the router's
  // blocks and the entries of each backend's journal, each named on the
  // test's output. Only a transaction that waits for a backend that voted
  // yes to acknowledge its outcome may stay: on the router finished with
  // that backend's part VOTED, in that backend's journal not done (a block
  // kept for a backend whose journal no longer holds the transaction is a
  // fault: nothing is left to acknowledge it); and on
  // the router a committed one rebuilt without its frontend, done
  // everywhere, for the long wait; and one given up as of unknown outcome
  // (its client told "commit status unobtainable due to unrecoverable error", `unknown` holds the ids the
  // router shows) with no backend part left, for the long wait too: a
  // backend out of reach when it was given up may have decided alone, and
  // the router takes that outcome when the backend is back; and a finished
  // one whose links are not good again without a yes-voter lost, for the
  // long wait too.
  ::testing::AssertionResult LeftOnlyForYesVoters(double seconds = 30, const std::set<std::string>& unknown = {}) {
    std::string left, wrong;
    size_t blocks = 0, entries = 0;
    // What is finished goes within a few of the router's scans; whatever
    // stays longer is looked at.
    WaitUntil(
        [&] {
          left.clear();
          wrong.clear();
          blocks = entries = 0;
          std::map<std::string, std::set<std::string>> waits_for;  // tid -> backends
          std::set<std::string> kept;                               // the router's, in the journals' form
          for (const std::string& r : Records(Shown('b'))) {
            ++blocks;
            const std::string tid = Cell(r, "Tid"), state = Cell(r, "State");
            kept.insert(tid);
            left += "router TR1: " + tid + " " + state + " " + Cell(r, "Backend") + " " + Cell(r, "Journal-State") + "\n";
            if (LostAfterTheOutcome(r)) {
              left += "  (its links not good again, no yes-voter lost: waits out the long wait)\n";
              continue;
            }
            const std::vector<std::string> bes = Entries(Cell(r, "Backend")), jss = Entries(Cell(r, "Journal-State"));
            for (size_t i = 0; i < jss.size(); ++i)
              if (jss[i] == "VOTED" && (state == "COMMITTING" || state == "ABORTING"))
                waits_for[tid].insert(i < bes.size() && !bes[i].empty() ? bes[i] : "a backend gone");
            // Rebuilt from the backends' votes, without the frontend, and done
            // everywhere: kept for the long wait (600 scans), so that a
            // frontend that lost its router is answered with the outcome if it
            // replays it.
            std::string parts = Cell(r, "Journal-State") + ",";
            for (size_t at; (at = parts.find("DONE,")) != std::string::npos;) parts.erase(at, 5);
            if (!waits_for.count(tid) && parts.empty() && Cell(r, "FE-Connected").empty() && state == "COMMITTING") {
              left += "  (rebuilt without its frontend, done everywhere: waits out the long wait)\n";
              continue;
            }
            if (state == "ABORTING" && Cell(r, "Backend").empty() &&
                Cell(r, "Journal-State").empty() && unknown.count(tid)) {
              left += "  (given up as of unknown outcome, no backend part left: waits out the long wait)\n";
              continue;
            }
            if (!waits_for.count(tid)) wrong += "router TR1 keeps " + tid + "\n";
            for (const std::string& be : waits_for[tid])
              left += "  (waits for the acknowledgement of " + be + ", which voted yes)\n";
          }
          auto plain = [](std::string tid) {
            tid.erase(std::remove(tid.begin(), tid.end(), ','), tid.end());
            return tid;
          };
          std::set<std::pair<std::string, std::string>> held;  // (backend, tid) whose part is not done
          for (char node : {'c', 'd'}) {
            const std::string host = nodes_->host(node), dump = Dump(node);
            std::smatch m;
            static const std::regex entry("txid += +([0-9a-f,]+)[^]*?final tx state += +([A-Z_]+)");
            for (auto it = std::sregex_iterator(dump.begin(), dump.end(), entry); it != std::sregex_iterator(); ++it) {
              const std::string tid = plain((*it)[1]);
              const std::string state = (*it)[2];
              ++entries;
              left += "journal of " + host + ": " + tid + " " + state + "\n";
              const bool waits = (state == "VOTED" || state == "COMMIT") &&
                                 std::any_of(waits_for.begin(), waits_for.end(), [&](const auto& w) {
                                   return plain(w.first) == tid &&
                                          (w.second.count(host) || w.second.count("a backend gone"));
                                 });
              // A part that is done keeps its vote record, and an aborted
              // one its abort record, until the router forgets the
              // transaction.
              const bool done_kept = (state == "DONE" || state == "ABORT") && std::any_of(kept.begin(), kept.end(), [&](const std::string& k) {
                                       return plain(k) == tid;
                                     });
              if (waits) held.insert({host, tid});
              else if (!done_kept) wrong += "journal of " + host + " keeps " + tid + " " + state + "\n";
            }
          }
          // A backend that no longer holds its part has nothing left to
          // acknowledge: the router must not keep the block for it.
          for (const auto& [tid, bes] : waits_for)
            for (const std::string& be : bes) {
              const bool holds =
                  be == "a backend gone"
                      ? std::any_of(held.begin(), held.end(), [&](const auto& h) { return h.second == plain(tid); })
                      : held.count({be, plain(tid)}) > 0;
              if (!holds)
                wrong += "router TR1 keeps " + tid + " for the acknowledgement of " + be +
                         ", and no backend's journal holds it\n";
            }
          return left.empty();
        },
        seconds);
    const bool ok = wrong.empty();
    std::cout << "left after the forget time: " << blocks << " router blocks, " << entries << " journal entries"
              << (left.empty() ? "\n" : ":\n" + left) << std::flush;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong;
  }
  // No router shows an abort of work that a server applied: a transaction
  // of a server's ledger that the router still holds is shown committing
  // (one given up as of unknown outcome turns into the commit once the
  // backend that decided alone is back), within `seconds`.
  ::testing::AssertionResult NoAbortShownOfAppliedWork(double seconds = 60) {
    std::string wrong;
    WaitUntil(
        [&] {
          wrong.clear();
          std::set<std::string> applied;
          for (char node : {'c', 'd'})
            for (const std::string& tid : Lines(ReadFile(Ledger(node)))) applied.insert(crash_testing::ShownTid(tid));
          for (const std::string& r : Records(Shown('b')))
            if (Cell(r, "State") == "ABORTING" && applied.count(Cell(r, "Tid"))) wrong += r;
          return wrong.empty();
        },
        seconds);
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the router shows aborting what a server applied:\n"
                                         << wrong << "TR1's log:\n" << engines_->LogText('b');
  }
  // Each backend's journal, once its engine is stopped, opens and reads to
  // its end without a fault.
  void JournalsSound() {
    for (char node : {'c', 'd'}) {
      engines_->Qbx(node, "STOP QBX");
      ASSERT_TRUE(WaitUntil([&] { return nodes_->RoleProcesses(node, "acp").empty(); }, 30)) << node;
      const std::string out =
          nodes_->RunToEnd(node, {"sh", "-c", "printf 'OPEN\\nUSAGE\\nNEXT /REPEAT=50\\nCLOSE\\nEXIT\\n' | " +
                                                  Bin("qbx_jnlivp")});
      EXPECT_NE(out.find("JNL handle:"), std::string::npos) << node << ": " << out;
      EXPECT_EQ(out.find("JNL handle:            0"), std::string::npos) << node << ": " << out;
      EXPECT_EQ(out.find("ERROR"), std::string::npos) << node << ": " << out;
    }
  }
  // The client's last word: its outcome, or how it lost its engine.
  std::string Outcome(pid_t client, double seconds) {
    std::string out;
    WaitUntil(
        [&] {
          out = nodes_->Output(client);
          return out.find("ACCEPTED ") != std::string::npos || out.find("REJECTED ") != std::string::npos ||
                 out.find("ENDED") != std::string::npos || out.find("CLOSED") != std::string::npos;
        },
        seconds);
    return out;
  }
  // Every transaction ended on both backends or on neither, once each; one
  // the client heard accepted is on both, one it heard rejected on neither.
  void EveryTransactionEndedOnBothOrNone(const std::vector<pid_t>& clients) {
    // A server writes its ledger when it hears the outcome, which may reach
    // it after its engine is done with the transaction (its part recovered
    // after a restart waits for the server to open its channel again): the
    // ledgers are compared once they agree, or a minute has passed.
    bool first = true, late = false;
    WaitUntil(
        [&] {
          const std::vector<std::string> c = Lines(ReadFile(Ledger('c'))), d = Lines(ReadFile(Ledger('d')));
          const bool agree = std::set<std::string>(c.begin(), c.end()) == std::set<std::string>(d.begin(), d.end());
          late = late || (first && !agree);
          first = false;
          return agree;
        },
        60);
    if (late) std::cout << "the servers' ledgers agreed only after a wait\n" << std::flush;
    const std::vector<std::string> c = Lines(ReadFile(Ledger('c'))), d = Lines(ReadFile(Ledger('d')));
    const std::set<std::string> cs(c.begin(), c.end()), ds(d.begin(), d.end());
    EXPECT_EQ(cs.size(), c.size()) << "applied twice on BE1:\n" << ReadFile(Ledger('c'));
    EXPECT_EQ(ds.size(), d.size()) << "applied twice on BE2:\n" << ReadFile(Ledger('d'));
    EXPECT_EQ(cs, ds) << "BE1:\n" << ReadFile(Ledger('c')) << "BE2:\n" << ReadFile(Ledger('d'));
    for (pid_t client : clients) {
      const std::string out = nodes_->Output(client);
      if (const std::string tid = TidAfter(out, "ACCEPTED"); !tid.empty()) {
        EXPECT_TRUE(cs.count(tid) && ds.count(tid)) << "accepted but not applied: " << tid;
      }
      if (const std::string tid = TidAfter(out, "REJECTED"); !tid.empty()) {
        EXPECT_FALSE(cs.count(tid) || ds.count(tid)) << "rejected but applied: " << tid;
      }
    }
  }
  // A new transaction over both backends commits within `seconds`: one
  // refused while the frontend has no router, or while a backend that
  // started again has no server yet or its router no quorum, is tried
  // again once the frontend has found a router, or the backends' servers
  // serve (its clients join `clients`).
  ::testing::AssertionResult CommitsAgainWithin(double seconds, std::vector<pid_t>* clients, int key) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto left = [&] { return std::max(1.0, std::chrono::duration<double>(bound - std::chrono::steady_clock::now()).count()); };
    const std::string found = "now a router for facility " + Facility();
    std::string tried;
    for (int attempt = 0; attempt < 20 && std::chrono::steady_clock::now() < bound; ++attempt, ++key) {
      const size_t before = Count(engines_->LogText('a'), found);
      const pid_t client = nodes_->Start(
          'a', {CRASH_CLIENT, "CRASH", std::to_string(key % 500), std::to_string(500 + key % 500)});
      clients->push_back(client);
      const std::string out = Outcome(client, left());
      if (out.find("ACCEPTED ") != std::string::npos) return ::testing::AssertionSuccess();
      tried += out;
      if (out.find("no current router") != std::string::npos) {
        WaitUntil([&] { return Count(engines_->LogText('a'), found) > before; }, left());
      } else {
        for (char node : {'c', 'd'})
          engines_->Shows(node, "SHOW SERVER /FULL", {{"", "Facility", "CRASH"}, {"", "State", "active"}}, left());
      }
    }
    return ::testing::AssertionFailure() << "no commit within " << seconds << " s of the last restart:\n"
                                         << tried << "FE1's log:\n" << engines_->LogText('a');
  }
  void NoSanitizerReport(const std::vector<pid_t>& programs) {
    for (pid_t p : programs) EXPECT_EQ(nodes_->Output(p).find("Sanitizer"), std::string::npos) << nodes_->Output(p);
    for (char n = 'a'; n <= 'd'; ++n) EXPECT_EQ(engines_->LogText(n).find("Sanitizer"), std::string::npos) << n;
  }
};

class KillPointRows : public KillPointNodes, public ::testing::WithParamInterface<Row> {};

TEST_P(KillPointRows, TheTransactionEndsOnBothBackendsOrNoneAndTheClientHearsTheTruth) {
  if (IsSkipped() || HasFatalFailure()) return;
  const Row row = GetParam();
  const bool between = row.held == Held::kBetweenCalls;
  const pid_t be1 = Server('c', "0", "499", {"reopen"});
  const pid_t be2 = Server('d', "500", "999", {"reopen"});
  ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');

  const std::string client_hold = (nodes_->dir() / "hold_client").string();
  std::vector<std::string> argv = {CRASH_CLIENT, "CRASH", "10", "600"};
  if (row.role == Role::kFrontend && row.held == Held::kBetweenCalls) {
    std::ofstream(client_hold) << "";
    argv.insert(argv.begin() + 1, {"-h", client_hold});
  }
  // Before the vote BE1's server keeps its vote back; from the vote on
  // BE2's does, so that the router cannot decide until the row lets it.
  if (row.step == Step::kBeforeVote) std::ofstream(Hold('c')) << "";
  else std::ofstream(Hold('d')) << "";
  const pid_t client = nodes_->Start('a', argv);
  // A client held before its accept: both servers have its message.
  const bool client_held = row.role == Role::kFrontend && between;
  ASSERT_TRUE(nodes_->WaitFor(be1, client_held ? "MSG1" : row.step == Step::kBeforeVote ? "PREPARE" : "VOTED", 60))
      << nodes_->Output(be1) << nodes_->Output(client);
  if (client_held) {
    ASSERT_TRUE(nodes_->WaitFor(be2, "MSG1", 60)) << nodes_->Output(be2);
  }
  const std::string tid = TidAfter(nodes_->Output(be1), "MSG1");
  ASSERT_EQ(tid.size(), 56u) << nodes_->Output(be1);
  if (row.step != Step::kBeforeVote) {
    ASSERT_TRUE(nodes_->WaitFor(be2, "PREPARE", 60)) << nodes_->Output(be2);
    std::string dump;
    ASSERT_TRUE(WaitUntil([&] { return (dump = Dump('c')).find("final tx state  =  VOTED") != std::string::npos; }, 30))
        << dump;
  }
  // A backend's server held between calls: it sits in its own code from
  // its next return on (it waits at most a second in a receive).
  auto idle = [&](bool on) {
    if (!on) {
      fs::remove(Idle('c'));
      return;
    }
    std::ofstream(Idle('c')) << "";
    ASSERT_TRUE(nodes_->WaitFor(be1, "IDLE", 30)) << nodes_->Output(be1);
  };
  // BE1's engine recovers the transaction after its restart: it shows it.
  auto recovering = [&] {
    std::string out;
    ASSERT_TRUE(WaitUntil([&] { return (out = Shown('c')).find("Tid:") != std::string::npos; }, 60)) << out;
  };

  switch (row.role) {
    case Role::kBackend:
      if (between && row.step != Step::kBeforeVote) {
        ASSERT_NO_FATAL_FAILURE(idle(true));
      }
      if (row.step == Step::kAfterDecision) {
        // The router has BE1's vote (a vote in BE1's file may still be on
        // its way, and a cut then leaves the router without it) ...
        ASSERT_TRUE(RouterHasVoteOfBe1(tid));
        // ... and decides; its commit to BE1 is held on the way.
        ASSERT_TRUE(nodes_->Cut('b', 'c', true));
        fs::remove(Hold('d'));
        ASSERT_TRUE(nodes_->WaitFor(be2, "APPLIED " + tid, 120)) << nodes_->Output(be2) << engines_->LogText('b');
        ASSERT_NO_FATAL_FAILURE(KillEngine('c'));
        ASSERT_TRUE(nodes_->Cut('b', 'c', false));
        ASSERT_NO_FATAL_FAILURE(Restart('c'));
        break;
      }
      ASSERT_NO_FATAL_FAILURE(Crash('c'));
      if (row.step == Step::kDuringRecovery || row.step == Step::kTwiceInRecovery) {
        ASSERT_NO_FATAL_FAILURE(recovering());
        ASSERT_NO_FATAL_FAILURE(Crash('c'));
      }
      if (row.step == Step::kTwiceInRecovery) {
        ASSERT_NO_FATAL_FAILURE(recovering());
        ASSERT_NO_FATAL_FAILURE(Crash('c'));
      }
      break;
    case Role::kRouter:
      if (row.step == Step::kAfterDecision) {
        // The router decides with all its output but to BE2 held.
        ASSERT_TRUE(nodes_->Cut('b', 'c', true));
        ASSERT_TRUE(nodes_->Cut('b', 'a', true));
        // BE1's server held between calls: the commit waits on its channel,
        // unacknowledged, while the new router hears from BE1.
        if (between) {
          ASSERT_NO_FATAL_FAILURE(idle(true));
        }
        fs::remove(Hold('d'));
        ASSERT_TRUE(nodes_->WaitFor(be2, "APPLIED " + tid, 120)) << nodes_->Output(be2) << engines_->LogText('b');
        ASSERT_NO_FATAL_FAILURE(KillEngine('b'));
        ASSERT_TRUE(nodes_->Cut('b', 'c', false));
        ASSERT_TRUE(nodes_->Cut('b', 'a', false));
        ASSERT_NO_FATAL_FAILURE(Restart('b'));
        if (between) {
          // The new router rebuilt the transaction and has BE1's answer, its
          // part not done yet.
          std::string shown;
          ASSERT_TRUE(WaitUntil(
              [&] {
                for (const std::string& r : Records(shown = Shown('b'))) {
                  const std::string parts = Cell(r, "Journal-State");
                  if (Cell(r, "Tid") == crash_testing::ShownTid(tid) && Cell(r, "State") == "COMMITTING" &&
                      std::regex_match(parts, std::regex("(VOTED|COMMIT|DONE),(VOTED|COMMIT|DONE)")))
                    return parts != "DONE,DONE";
                }
                return false;
              },
              120))
              << shown << engines_->LogText('b');
        }
        break;
      }
      if (row.step == Step::kDuringRecovery) {
        // BE1 recovers the transaction it voted for, and its router dies.
        ASSERT_NO_FATAL_FAILURE(Crash('c'));
        ASSERT_NO_FATAL_FAILURE(recovering());
      }
      ASSERT_NO_FATAL_FAILURE(Crash('b'));
      break;
    case Role::kFrontend:
      ASSERT_TRUE(!between || nodes_->WaitFor(client, "TID ", 60)) << nodes_->Output(client);
      ASSERT_NO_FATAL_FAILURE(Crash('a'));
      break;
  }
  // Everything held goes on.
  fs::remove(client_hold);
  fs::remove(Hold('c'));
  fs::remove(Hold('d'));
  idle(false);

  const std::string out = Outcome(client, 240);
  const bool accepted = out.find("ACCEPTED " + tid) != std::string::npos;
  const bool rejected = out.find("REJECTED " + tid) != std::string::npos;
  if (row.role == Role::kFrontend) {
    // Its engine is gone: the client is told so, never that its accept went.
    EXPECT_FALSE(accepted || rejected) << out;
    EXPECT_EQ(out.find("ACCEPT normal successful completion"), std::string::npos) << out;
  } else {
    // Its engine lives: it hears the outcome. With BE1's vote in the
    // journal the transaction commits.
    ASSERT_TRUE(accepted || rejected) << out << engines_->LogText('b');
    if (row.step != Step::kBeforeVote) {
      EXPECT_TRUE(accepted) << out;
    }
  }
  // A server held across its engine's restart is never told that a call
  // the new engine did not see went: its first vote fails, and its channel
  // ends before it opens it again.
  if (row.role == Role::kBackend && row.step == Step::kBeforeVote) {
    const std::string o = nodes_->Output(be1);
    const size_t vote = o.find("VOTED " + tid);
    ASSERT_NE(vote, std::string::npos) << o;
    EXPECT_EQ(o.compare(vote, o.find('\n', vote) - vote,
                        "VOTED " + tid + " QBX ACP is no longer a viable entity, restart QBX"),
              0)
        << o;
  }
  // The servers apply what the client heard accepted; recovered work
  // reaches BE1's server, which opened its channel again.
  if (accepted) {
    EXPECT_TRUE(nodes_->WaitFor(be1, "APPLIED " + tid, 120) || nodes_->WaitFor(be1, "ACCEPTED AGAIN " + tid, 1))
        << nodes_->Output(be1) << engines_->LogText('c');
    EXPECT_TRUE(nodes_->WaitFor(be2, "APPLIED " + tid, 60)) << nodes_->Output(be2);
  }
  // (The router's and BE1's logs, and what BE1 shows, tell what crossed
  // and when.)
  auto logs = [&] {
    return "TR1's log:\n" + engines_->LogText('b') + "BE1's log:\n" + engines_->LogText('c') + "BE1 shows:\n" +
           Shown('c');
  };
  EXPECT_TRUE(NothingShown(240)) << logs();
  EXPECT_TRUE(LeftOnlyForYesVoters()) << logs();
  EveryTransactionEndedOnBothOrNone({client});
  EXPECT_EQ(Count(ReadFile(Ledger('c')), tid), accepted ? 1u : Count(ReadFile(Ledger('d')), tid));
  NoSanitizerReport({be1, be2, client});
  JournalsSound();
}

const Row kRows[] = {
    {"BackendBeforeTheVoteItsServerBetweenCalls", Role::kBackend, Step::kBeforeVote, Held::kBetweenCalls},
    {"BackendAfterTheVoteItsServerInACall", Role::kBackend, Step::kAfterVote, Held::kInsideACall},
    {"BackendAfterTheVoteItsServerBetweenCalls", Role::kBackend, Step::kAfterVote, Held::kBetweenCalls},
    {"BackendAfterTheDecisionItsServerInACall", Role::kBackend, Step::kAfterDecision, Held::kInsideACall},
    {"BackendDuringRecoveryItsServerInACall", Role::kBackend, Step::kDuringRecovery, Held::kInsideACall},
    {"BackendTwiceInOneRecoveryItsServerBetweenCalls", Role::kBackend, Step::kTwiceInRecovery, Held::kBetweenCalls},
    {"RouterBeforeTheVote", Role::kRouter, Step::kBeforeVote, Held::kBetweenCalls},
    {"RouterAfterTheVote", Role::kRouter, Step::kAfterVote, Held::kInsideACall},
    {"RouterAfterTheDecision", Role::kRouter, Step::kAfterDecision, Held::kInsideACall},
    {"RouterAfterTheDecisionBackendsServerBetweenCalls", Role::kRouter, Step::kAfterDecision, Held::kBetweenCalls},
    {"RouterDuringABackendsRecovery", Role::kRouter, Step::kDuringRecovery, Held::kInsideACall},
    {"FrontendBeforeTheClientsAcceptTheClientBetweenCalls", Role::kFrontend, Step::kBeforeVote, Held::kBetweenCalls},
};

INSTANTIATE_TEST_SUITE_P(Rows, KillPointRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

// BE1's engine killed while its server holds a transaction's first message
// unanswered, the prepare that followed it already taken off the link by
// the server's library, and started again. The server's reply then fails:
// its engine is gone. Its next receive ends its channel, rather than hand
// it the prepare of the engine that went, a vote no engine would hold.
// The transaction then ends as in every row.
TEST_F(KillPointNodes, ABackendKilledBeforeItsServersReplyLeavesTheServerNoPrepareOnceTheReplyFails) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t be1 = Server('c', "0", "499", {"reply", "reopen"});
  const pid_t be2 = Server('d', "500", "999", {"reopen"});
  ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');
  std::ofstream(Hold('c')) << "";  // BE1's server keeps its reply and its vote back
  const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "CRASH", "10", "600"});
  ASSERT_TRUE(nodes_->WaitFor(be1, "MSG1", 60)) << nodes_->Output(be1) << nodes_->Output(client);
  const std::string tid = TidAfter(nodes_->Output(be1), "MSG1");
  ASSERT_EQ(tid.size(), 56u) << nodes_->Output(be1);
  // The server's library has the prepare (its counters are in BE1's
  // engine's shared section).
  char pid[16];
  std::snprintf(pid, sizeof pid, "%X", static_cast<unsigned>(be1));
  std::string counters;
  ASSERT_TRUE(WaitUntil(
      [&] {
        counters = "\n" + nodes_->RunToEnd('c', {Bin("txn_info_probe"), "prc", "", "", "process_id,qbx_mt_prepare_rcvd"});
        return counters.find("\n" + std::string(pid) + "|1|") != std::string::npos;
      },
      60))
      << counters;
  ASSERT_NO_FATAL_FAILURE(Crash('c'));
  fs::remove(Hold('c'));

  // What the server is handed after its failed reply: the line after it.
  const std::string gone = "QBX ACP is no longer a viable entity, restart QBX";
  std::string out, next;
  ASSERT_TRUE(WaitUntil(
      [&] {
        out = nodes_->Output(be1);
        const size_t replied = out.find("REPLIED " + tid);
        const size_t from = replied == std::string::npos ? replied : out.find('\n', replied);
        const size_t to = from == std::string::npos ? from : out.find('\n', from + 1);
        if (to == std::string::npos) return false;
        next = out.substr(from + 1, to - from - 1);
        return true;
      },
      60))
      << out;
  EXPECT_NE(out.find("REPLIED " + tid + " " + gone + "\n"), std::string::npos) << out;
  EXPECT_EQ(next, "CLOSED " + gone) << out;
  std::cout << "BE1's server, once its reply failed, was handed: " << next << std::endl;

  const std::string outcome = Outcome(client, 240);
  const bool accepted = outcome.find("ACCEPTED " + tid) != std::string::npos;
  ASSERT_TRUE(accepted || outcome.find("REJECTED " + tid) != std::string::npos) << outcome << engines_->LogText('b');
  if (accepted) {
    EXPECT_TRUE(nodes_->WaitFor(be1, "APPLIED " + tid, 120)) << nodes_->Output(be1) << engines_->LogText('c');
    EXPECT_TRUE(nodes_->WaitFor(be2, "APPLIED " + tid, 60)) << nodes_->Output(be2);
  }
  EXPECT_TRUE(NothingShown(240));
  EXPECT_TRUE(LeftOnlyForYesVoters());
  EveryTransactionEndedOnBothOrNone({client});
  NoSanitizerReport({be1, be2, client});
  JournalsSound();
}

// Engines on a slow disk (see OnSlowDisks). The clients time out.
class SlowSyncNodes : public crash_testing::OnSlowDisks<KillPointNodes> {
 protected:
  // A server on each backend that opens its channel again after its
  // engine's restart, serving, on disks whose syncs wait 300 ms.
  void ServeOnSlowDisks(pid_t* be1, pid_t* be2) {
    *be1 = Server('c', "0", "499", {"reopen"});
    *be2 = Server('d', "500", "999", {"reopen"});
    ASSERT_TRUE(Serving('c', *be1)) << engines_->LogText('c');
    ASSERT_TRUE(Serving('d', *be2)) << engines_->LogText('d');
    ASSERT_NO_FATAL_FAILURE(SlowSync('c', "300"));
    ASSERT_NO_FATAL_FAILURE(SlowSync('d', "300"));
  }
  // Waves of four clients (`start` starts the i-th of a wave with the wave's
  // key, below 250), each followed by a random backend's engine killed and
  // started again, 8 kills within a minute; then the syncs are quick again.
  // The kills made.
  int WavesWithBackendKills(const std::function<void(int key, int i)>& start) {
    std::mt19937 random(89);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int kills = 0, key = 0;
    while (kills < 8 && std::chrono::steady_clock::now() < end) {
      for (int i = 0; i < 4; ++i, ++key) start(key % 250, i);
      std::this_thread::sleep_for(std::chrono::milliseconds(200 + random() % 1200));
      const char victim = "cd"[random() % 2];
      Crash(victim);
      if (HasFatalFailure()) return kills;
      ++kills;
    }
    SlowSync('c', "");
    SlowSync('d', "");
    return kills;
  }
};

// A transaction wholly on BE1, whose vote record is its commit: the client's
// time-out passes while the sync after the vote is held, its abort reaches
// BE1, and BE1's engine is killed before the sync returns, the vote in the
// file. Whatever the client hears is what the servers did.
TEST_F(SlowSyncNodes, AnAbortThatOvertakesAOneWriteCommitIsToldOnlyWhenItIsOnDisk) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t be1 = Server('c', "0", "499", {"reopen"});
  const pid_t be2 = Server('d', "500", "999", {"reopen"});
  ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');
  ASSERT_NO_FATAL_FAILURE(SlowSync('c', "hold"));
  const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "-t", "3000", "CRASH", "7", "8"});
  const std::string tid = VotedOnBe1(be1, client);
  ASSERT_FALSE(tid.empty());
  // The time-out's abort reaches BE1 while its sync waits: its server is
  // told (at once, or once the abort is on disk).
  const bool told_early = nodes_->WaitFor(client, "REJECTED", 12);
  ASSERT_NO_FATAL_FAILURE(KillEngine('c'));
  ASSERT_NO_FATAL_FAILURE(SlowSync('c', ""));
  ASSERT_NO_FATAL_FAILURE(Restart('c'));
  const std::string out = Outcome(client, 240);
  const bool accepted = out.find("ACCEPTED " + tid) != std::string::npos;
  const bool rejected = out.find("REJECTED " + tid) != std::string::npos;
  ASSERT_TRUE(accepted || rejected) << out << engines_->LogText('b');
  EXPECT_TRUE(NothingShown(240));
  EXPECT_TRUE(NoAbortShownOfAppliedWork());
  if (accepted) {
    EXPECT_EQ(LedgerCount('c', tid), 1u) << nodes_->Output(be1);
  } else {
    EXPECT_EQ(Count(ReadFile(Ledger('c')), tid), 0u)
        << "told rejected" << (told_early ? " before the kill" : "") << ", applied:\n"
        << nodes_->Output(be1) << out;
  }
  EXPECT_EQ(Count(ReadFile(Ledger('d')), tid), 0u);
  NoSanitizerReport({be1, be2, client});
  JournalsSound();
}

// A transaction wholly on BE1, whose vote record is its commit: BE1's
// engine is killed while the sync after the vote is held, the vote in the
// file, so that BE1 committed alone and could tell nobody. BE1 starts again
// before the router gives the transaction up, or once it has (the client
// told that the outcome is unknown). The client hears no lie, BE1's server
// applies the transaction once, and the router never goes on showing an
// abort of it.
// BE1 may also come back cut off from the router, which it reaches only
// once it has found the transaction in its journal.
enum class BackAgain { kBeforeTheRouterGivesUp, kOnceTheRouterGaveUp, kCutOffOnceTheRouterGaveUp };
class KilledOneWriteCommitNodes : public SlowSyncNodes, public ::testing::WithParamInterface<BackAgain> {};

TEST_P(KilledOneWriteCommitNodes, TheRouterShowsTheCommitTheBackendTookAlone) {
  if (IsSkipped() || HasFatalFailure()) return;
  const bool cut = GetParam() == BackAgain::kCutOffOnceTheRouterGaveUp;
  const bool late = GetParam() == BackAgain::kOnceTheRouterGaveUp || cut;
  const pid_t be1 = Server('c', "0", "499", {"reopen"});
  const pid_t be2 = Server('d', "500", "999", {"reopen"});
  ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');
  ASSERT_NO_FATAL_FAILURE(SlowSync('c', "hold"));
  const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "CRASH", "7", "8"});
  const std::string tid = VotedOnBe1(be1, client);
  ASSERT_FALSE(tid.empty());
  ASSERT_NO_FATAL_FAILURE(KillEngine('c'));
  ASSERT_NO_FATAL_FAILURE(SlowSync('c', ""));
  if (late) {
    ASSERT_TRUE(WaitUntil(
        [&] {
          for (const std::string& r : Records(Shown('b')))
            if (Cell(r, "Tid") == crash_testing::ShownTid(tid)) return Cell(r, "State") == "ABORTING";
          return false;
        },
        240))
        << Shown('b') << engines_->LogText('b');
  }
  if (cut) {
    ASSERT_TRUE(nodes_->Cut('b', 'c', true));
  }
  ASSERT_NO_FATAL_FAILURE(Restart('c'));
  if (cut) {
    ASSERT_TRUE(engines_->LogHas('c', "journal search completed. 1 recoverable", 1, 120)) << engines_->LogText('c');
    ASSERT_TRUE(nodes_->Cut('b', 'c', false));
  }
  const std::string out = Outcome(client, 240);
  EXPECT_TRUE(out.find("ACCEPTED " + tid) != std::string::npos ||
              out.find("REJECTED " + tid + " commit status unobtainable due to unrecoverable error") != std::string::npos)
      << out;
  EXPECT_TRUE(nodes_->WaitFor(be1, "APPLIED " + tid, 120) || nodes_->WaitFor(be1, "ACCEPTED AGAIN " + tid, 1))
      << nodes_->Output(be1) << engines_->LogText('c');
  EXPECT_EQ(LedgerCount('c', tid), 1u);
  EXPECT_TRUE(NoAbortShownOfAppliedWork());
  EXPECT_TRUE(NothingShown(240));
  EXPECT_TRUE(LeftOnlyForYesVoters());
  NoSanitizerReport({be1, be2, client});
  JournalsSound();
}

INSTANTIATE_TEST_SUITE_P(Rows, KilledOneWriteCommitNodes,
                         ::testing::Values(BackAgain::kBeforeTheRouterGivesUp, BackAgain::kOnceTheRouterGaveUp,
                                           BackAgain::kCutOffOnceTheRouterGaveUp),
                         [](const ::testing::TestParamInfo<BackAgain>& i) {
                           return i.param == BackAgain::kBeforeTheRouterGivesUp ? "BackBeforeTheRouterGivesUp"
                                  : i.param == BackAgain::kOnceTheRouterGaveUp  ? "BackOnceTheRouterGaveUp"
                                                                                : "BackCutOffOnceTheRouterGaveUp";
                         });

// A transaction over both backends: BE1's part votes, and the client's
// time-out aborts the transaction while BE1 is kept from hearing of it or
// from telling its server: cut off from the router (what they send each
// other held), or its journal's sync held once the abort is in the file.
// BE1's engine is then killed and, the cut or the sync let go, started
// again. BE1's server outlived its engine holding the transaction
// prepared: it hears of it again, marked uncertain, and then of its abort,
// so that it is never left in doubt; nothing of it is applied, and nothing
// of it is left afterwards.
enum class KeptFromBe1 { kByACut, kByAHeldSync };
class VotedThenAbortedNodes : public SlowSyncNodes, public ::testing::WithParamInterface<KeptFromBe1> {};

TEST_P(VotedThenAbortedNodes, BE1sServerIsToldTheAbortAfterTheRestart) {
  if (IsSkipped() || HasFatalFailure()) return;
  const bool cut = GetParam() == KeptFromBe1::kByACut;
  const pid_t be1 = Server('c', "0", "499", {"reopen"});
  const pid_t be2 = Server('d', "500", "999", {"reopen"});
  ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');
  std::ofstream(Hold('d')) << "";  // BE2's server keeps its vote back
  const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "-t", "4000", "CRASH", "10", "600"});
  const std::string tid = VotedOnBe1(be1, client);
  ASSERT_FALSE(tid.empty());
  ASSERT_TRUE(nodes_->WaitFor(be2, "PREPARE", 60)) << nodes_->Output(be2);
  if (cut) {
    ASSERT_TRUE(nodes_->Hold('b', 'c', true));
  } else {
    ASSERT_NO_FATAL_FAILURE(SlowSync('c', "hold"));
  }
  ASSERT_TRUE(nodes_->WaitFor(client, "REJECTED " + tid, 60)) << nodes_->Output(client) << engines_->LogText('b');
  std::string dump;
  if (!cut) {
    ASSERT_TRUE(WaitUntil([&] { return (dump = Dump('c')).find("final tx state  =  ABORT") != std::string::npos; }, 30))
        << dump;
  }
  fs::remove(Hold('d'));
  ASSERT_NO_FATAL_FAILURE(KillEngine('c'));
  if (cut) {
    ASSERT_TRUE(nodes_->Hold('b', 'c', false));
  } else {
    ASSERT_NO_FATAL_FAILURE(SlowSync('c', ""));
  }
  ASSERT_NO_FATAL_FAILURE(Restart('c'));
  // Offered again, then told the outcome; never asked to commit it.
  ASSERT_TRUE(nodes_->WaitFor(be1, "UNCERTAIN " + tid, 120)) << nodes_->Output(be1) << engines_->LogText('c');
  ASSERT_TRUE(nodes_->WaitFor(be1, "REJECTED " + tid, 60)) << nodes_->Output(be1) << engines_->LogText('c');
  const std::string o = nodes_->Output(be1);
  EXPECT_LT(o.find("UNCERTAIN " + tid), o.rfind("REJECTED " + tid)) << o;
  EXPECT_EQ(o.find("APPLIED " + tid), std::string::npos) << o;
  EXPECT_EQ(o.find("ACCEPTED AGAIN " + tid), std::string::npos) << o;
  EXPECT_EQ(Count(ReadFile(Ledger('c')), tid), 0u);
  EXPECT_EQ(Count(ReadFile(Ledger('d')), tid), 0u);
  EXPECT_TRUE(NothingShown(240));
  EXPECT_TRUE(LeftOnlyForYesVoters());
  NoSanitizerReport({be1, be2, client});
  JournalsSound();
}

INSTANTIATE_TEST_SUITE_P(Rows, VotedThenAbortedNodes,
                         ::testing::Values(KeptFromBe1::kByACut, KeptFromBe1::kByAHeldSync),
                         [](const ::testing::TestParamInfo<KeptFromBe1>& i) {
                           return i.param == KeptFromBe1::kByACut ? "BE1CutOff" : "BE1sSyncHeld";
                         });

// A transaction over both backends whose commit the router decides: BE1
// writes its commit record, and its server hears of the commit and applies
// it while the record's sync is still held (the router keeps the outcome
// until BE1's journal is on disk and BE1 has answered its link test).
// BE1's engine is then killed, and its disk holds only what its last sync
// took: the vote without the commit. After the restart BE1 finds the
// transaction in doubt, asks the router and hands it to its server again,
// marked uncertain: applied once, on both backends, and the client heard
// it accepted.
TEST_F(SlowSyncNodes, ARoutersCommitWhoseRecordNeverReachedTheDiskIsAppliedOnceAfterTheRestart) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t be1 = Server('c', "0", "499", {"reopen"});
  const pid_t be2 = Server('d', "500", "999", {"reopen"});
  ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');
  std::ofstream(Hold('d')) << "";  // BE2's server keeps its vote back
  const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "CRASH", "10", "600"});
  const std::string tid = VotedOnBe1(be1, client);
  ASSERT_FALSE(tid.empty());
  ASSERT_TRUE(nodes_->WaitFor(be2, "PREPARE", 60)) << nodes_->Output(be2);
  ASSERT_TRUE(RouterHasVoteOfBe1(tid));
  // What BE1's disk holds from here on: its vote, on disk before it was sent.
  const std::string file = JournalFile('c');
  ASSERT_FALSE(file.empty());
  const std::string synced = file + ".synced";
  fs::copy_file(file, synced, fs::copy_options::overwrite_existing);
  ASSERT_NO_FATAL_FAILURE(SlowSync('c', "hold"));
  fs::remove(Hold('d'));
  ASSERT_TRUE(nodes_->WaitFor(be2, "APPLIED " + tid, 60)) << nodes_->Output(be2) << engines_->LogText('b');
  EXPECT_TRUE(nodes_->WaitFor(be1, "APPLIED " + tid, 60))
      << "BE1's server waits for the commit record's sync:\n" << nodes_->Output(be1) << engines_->LogText('c');
  ASSERT_NO_FATAL_FAILURE(KillEngine('c'));
  fs::rename(synced, file);
  ASSERT_NO_FATAL_FAILURE(SlowSync('c', ""));
  ASSERT_NO_FATAL_FAILURE(Restart('c'));

  const std::string out = Outcome(client, 240);
  EXPECT_NE(out.find("ACCEPTED " + tid), std::string::npos) << out << engines_->LogText('b');
  EXPECT_TRUE(nodes_->WaitFor(be1, "UNCERTAIN " + tid, 120)) << nodes_->Output(be1) << engines_->LogText('c');
  EXPECT_TRUE(nodes_->WaitFor(be1, "ACCEPTED AGAIN " + tid, 60)) << nodes_->Output(be1) << engines_->LogText('c');
  EXPECT_EQ(LedgerCount('c', tid), 1u);
  EXPECT_EQ(LedgerCount('d', tid), 1u);
  EXPECT_TRUE(NothingShown(240));
  EXPECT_TRUE(LeftOnlyForYesVoters());
  EveryTransactionEndedOnBothOrNone({client});
  NoSanitizerReport({be1, be2, client});
  JournalsSound();
}

// A transaction over both backends: BE1's server, the only one of its key
// range, votes while BE1's syncs are held, and is killed while its vote
// record is on its way to the disk (in the file, not yet synced), BE2's
// server keeping its vote back. The router never had that vote: told that
// the partition ended, it replays the part, finds no server for it and
// ends and forgets the transaction, BE1's sync still held. BE1 keeps its
// part as voted (no server of BE1 is given the transaction as new work
// after that vote) and, once the record is on disk, does not leave it in
// doubt for ever: the transaction ends on both backends or on none, once,
// the client heard which, and nothing of it is left on any node.
TEST_F(SlowSyncNodes, AServerKilledWhileItsVoteIsOnItsWayToDiskLeavesNoPartInDoubt) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t old_be1 = Server('c', "0", "499");
  const pid_t be2 = Server('d', "500", "999", {"reopen"});
  ASSERT_TRUE(Serving('c', old_be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');
  std::ofstream(Hold('d')) << "";  // BE2's server keeps its vote back
  ASSERT_NO_FATAL_FAILURE(SlowSync('c', "hold"));
  const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "CRASH", "10", "600"});
  const std::string tid = VotedOnBe1(old_be1, client);
  ASSERT_FALSE(tid.empty());
  ASSERT_TRUE(nodes_->WaitFor(be2, "PREPARE", 60)) << nodes_->Output(be2);
  const size_t exits = Count(engines_->LogText('c'), "exit, server pid");
  nodes_->Kill(old_be1);
  ASSERT_TRUE(WaitUntil([&] { return Count(engines_->LogText('c'), "exit, server pid") > exits; }, 30))
      << engines_->LogText('c');
  const std::string out = Outcome(client, 60);
  const bool accepted = out.find("ACCEPTED " + tid) != std::string::npos;
  ASSERT_TRUE(accepted || out.find("REJECTED " + tid) != std::string::npos) << out << engines_->LogText('b');
  // The router ends the transaction and forgets it without BE1's part;
  // BE1 still holds the part, its vote record not on disk.
  std::string shown;
  const std::string shown_tid = crash_testing::ShownTid(tid);
  EXPECT_TRUE(WaitUntil([&] { return (shown = Shown('b')).find(shown_tid) == std::string::npos; }, 60)) << shown;
  EXPECT_NE((shown = Shown('c')).find(shown_tid), std::string::npos) << "BE1 let go of its voted part:\n" << shown;
  const pid_t be1 = Server('c', "0", "499", {"reopen"});
  ASSERT_NO_FATAL_FAILURE(SlowSync('c', ""));
  fs::remove(Hold('d'));

  if (accepted) {
    EXPECT_TRUE(nodes_->WaitFor(be1, "UNCERTAIN " + tid, 120)) << nodes_->Output(be1) << engines_->LogText('c');
    EXPECT_EQ(LedgerCount('c', tid), 1u);
    EXPECT_EQ(LedgerCount('d', tid), 1u);
  }
  // Nothing stays in doubt: what is left is finished, the router's block
  // rebuilt from BE1's vote without its frontend waiting out the long wait
  // (600 scans), and BE1's part until that block's forget.
  EXPECT_TRUE(NothingShown(240, true));
  EXPECT_EQ(nodes_->Output(be1).find("MSG1 " + tid), std::string::npos)
      << "run afresh after its vote:\n" << nodes_->Output(be1);
  EXPECT_TRUE(NoAbortShownOfAppliedWork());
  EXPECT_TRUE(LeftOnlyForYesVoters());
  EveryTransactionEndedOnBothOrNone({client});
  NoSanitizerReport({old_be1, be1, be2, client});
  JournalsSound();
}

// Slow syncs under the backends (each waits 300 ms), clients whose
// transactions, each wholly on one backend (its vote record its commit),
// time out after a second, and backends killed and started again: every
// client hears the truth, every transaction is applied once or not at all,
// and what is left afterwards on the router and in the backends' journals
// is only what waits for a backend that voted yes.
TEST_F(SlowSyncNodes, UnderSlowSyncsShortTimeOutsAndBackendKillsEveryClientHearsTheTruth) {
  if (IsSkipped() || HasFatalFailure()) return;
  pid_t be1 = 0, be2 = 0;
  ASSERT_NO_FATAL_FAILURE(ServeOnSlowDisks(&be1, &be2));
  struct Client {
    pid_t pid;
    bool on_c, on_d;
  };
  std::vector<Client> clients;
  // A wave: two transactions on BE1 alone, two on BE2 alone.
  const int kills = WavesWithBackendKills([&](int key, int i) {
    const int k = key + (i % 2 ? 500 : 0);
    clients.push_back(
        {nodes_->Start('a', {CRASH_CLIENT, "-t", "1000", "CRASH", std::to_string(k), std::to_string(k + 250)}),
         i % 2 == 0, i % 2 == 1});
  });
  ASSERT_FALSE(HasFatalFailure());
  for (const Client& c : clients) Outcome(c.pid, 240);
  EXPECT_TRUE(NothingShown(240, true)) << "BE1:\n" << Shown('c') << "BE2:\n" << Shown('d');
  const std::vector<std::string> c = Lines(ReadFile(Ledger('c'))), d = Lines(ReadFile(Ledger('d')));
  const std::set<std::string> cs(c.begin(), c.end()), ds(d.begin(), d.end());
  EXPECT_EQ(cs.size(), c.size()) << "applied twice on BE1:\n" << ReadFile(Ledger('c'));
  EXPECT_EQ(ds.size(), d.size()) << "applied twice on BE2:\n" << ReadFile(Ledger('d'));
  size_t accepted = 0, rejected = 0;
  for (const Client& cl : clients) {
    const std::string out = nodes_->Output(cl.pid);
    if (const std::string tid = TidAfter(out, "ACCEPTED"); !tid.empty()) {
      ++accepted;
      EXPECT_TRUE((!cl.on_c || cs.count(tid)) && (!cl.on_d || ds.count(tid))) << "accepted but not applied: " << tid;
      EXPECT_FALSE((!cl.on_c && cs.count(tid)) || (!cl.on_d && ds.count(tid))) << "applied elsewhere: " << tid;
    }
    if (const std::string tid = TidAfter(out, "REJECTED"); !tid.empty()) {
      ++rejected;
      // (Told that the outcome is unknown, the client was told no lie.)
      if (out.find("REJECTED " + tid + " commit status unobtainable due to unrecoverable error") == std::string::npos) {
        EXPECT_FALSE(cs.count(tid) || ds.count(tid)) << "rejected but applied: " << tid << "\n" << out;
      }
    }
  }
  std::cout << clients.size() << " transactions, " << accepted << " accepted, " << rejected << " rejected, " << kills
            << " backend kills" << std::endl;
  EXPECT_GT(accepted, 0u);
  EXPECT_TRUE(NoAbortShownOfAppliedWork());
  EXPECT_TRUE(LeftOnlyForYesVoters());
  std::vector<pid_t> all = {be1, be2};
  for (const Client& cl : clients) all.push_back(cl.pid);
  NoSanitizerReport(all);
  JournalsSound();
}

// Two routers and two backends: a transaction wholly on BE1, whose vote
// record is its commit. BE1 is cut off from both routers (what they send
// each other held) once its vote is in its journal's file, before it could
// tell anyone, and stays so until the frontend's router has given the
// transaction up (or, below, the other router holds it); its sync then
// returns, so BE1 committed on its own. BE2, holding no part of it, stays
// linked to both routers, which so keep their quorum: without it a router
// lets no voting transaction time out (see InquorateRouterNodes). Once
// the links are back a router shows the commit BE1 took, every router that
// holds the transaction shows it, none goes on showing an abort, and the
// client hears the commit or that its outcome is unknown.
// The links come back at once, or the other router's first: it takes the
// transaction to its end before the frontend's router hears from BE1; or
// the frontend's router's first, as soon as the other router holds the
// transaction (when the frontend turned to it while BE1 was cut off, and
// left it) or the frontend's router gave it up: the frontend's router takes the transaction to its end, and BE1
// forgets it, before the other router, still waiting for the votes, hears
// from BE1, which then holds nothing of it.
enum class LinksBack { kAtOnce, kTheOtherRoutersFirst, kTheFrontendsRoutersFirst };
class PartitionedBackendNodes : public crash_testing::TwoRoutersTwoBackends<SlowSyncNodes>,
                                public ::testing::WithParamInterface<LinksBack> {
 protected:
  // The states the routers show the transaction in, "TR1:<state>
  // TR2:<state>" ("-" where a router shows nothing of it).
  std::string RouterStates(const std::string& tid) {
    std::string out;
    for (char node : {'b', 'c'}) {
      std::string state = "-";
      for (const std::string& r : Records(engines_->Qbx(node, "SHOW TRANSACTION /ROUTER /FULL")))
        if (Cell(r, "Tid") == crash_testing::ShownTid(tid)) state = Cell(r, "State");
      out += (out.empty() ? "" : " ") + nodes_->host(node) + ":" + state;
    }
    return out;
  }
};

TEST_P(PartitionedBackendNodes, OnceTheLinksAreBackEveryRouterShowsTheCommitTheBackendTookAlone) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t be1 = Server('d', "0", "999", {"reopen"});
  ASSERT_TRUE(Serving('d', be1)) << engines_->LogText('d');
  ASSERT_NO_FATAL_FAILURE(SlowSync('d', "hold"));
  const pid_t client = nodes_->Start('a', {CRASH_CLIENT, "CRASH", "7", "8"});
  ASSERT_TRUE(nodes_->WaitFor(be1, "VOTED", 60)) << nodes_->Output(be1) << nodes_->Output(client);
  const std::string tid = TidAfter(nodes_->Output(be1), "MSG1");
  ASSERT_EQ(tid.size(), 56u) << nodes_->Output(be1);
  std::string dump;
  ASSERT_TRUE(WaitUntil([&] { return (dump = Dump('d')).find("final tx state  =  VOTED") != std::string::npos; }, 30))
      << dump;
  ASSERT_TRUE(nodes_->Hold('b', 'd', true));
  ASSERT_TRUE(nodes_->Hold('c', 'd', true));
  ASSERT_NO_FATAL_FAILURE(SlowSync('d', ""));
  // The frontend's router gives the transaction up.
  std::string states;
  auto logs = [&] {
    return "FE1's log:\n" + engines_->LogText('a') + "TR1's log:\n" + engines_->LogText('b') + "TR2's log:\n" +
           engines_->LogText('c') + "BE1's log:\n" + engines_->LogText('d');
  };
  // (TR2 holds the transaction from the frontend's visit, left again.)
  auto tr2_holds_it_alone = [&] {
    for (const std::string& r : Records(engines_->Qbx('c', "SHOW TRANSACTION /ROUTER /FULL")))
      if (Cell(r, "Tid") == crash_testing::ShownTid(tid)) return Cell(r, "FE-Connected").empty();
    return false;
  };
  const bool tr2_first = GetParam() == LinksBack::kTheFrontendsRoutersFirst;
  ASSERT_TRUE(WaitUntil(
      [&] { return (states = RouterStates(tid)).find("TR1:ABORTING") == 0 || (tr2_first && tr2_holds_it_alone()); },
      240))
      << states << "\n" << nodes_->Output(client) << logs();
  // (What the routers showed from the first link back on.)
  std::string seen, last;
  std::set<std::string> committing, holding;
  if (GetParam() == LinksBack::kTheOtherRoutersFirst) {
    // TR2, BE1's only router now, rebuilds the transaction from BE1's
    // question and commits it; with the frontend's replay it also forgets
    // it, and BE1 with it.
    ASSERT_TRUE(nodes_->Hold('c', 'd', false));
    ASSERT_TRUE(WaitUntil([&] { return (states = RouterStates(tid)).find("TR2:COMMITTING") != std::string::npos; }, 90))
        << states << "\n" << logs();
    seen += (last = states) + "\n";
    committing.insert("TR2");
    holding.insert("TR2");
    const bool forgotten = WaitUntil([&] { return (states = RouterStates(tid)).find("TR2:-") != std::string::npos; }, 20);
    std::cout << (forgotten ? "TR2 forgot the transaction before TR1's link was back\n"
                            : "TR2 kept the transaction when TR1's link came back\n")
              << std::flush;
    ASSERT_TRUE(nodes_->Hold('b', 'd', false));
  } else if (tr2_first) {
    // TR1 asks BE1, takes its commit, tells the frontend, back with it, and
    // forgets the transaction, BE1 with it.
    std::cout << "TR1 showed " << states.substr(4, states.find(' ') - 4) << " when its link was back\n" << std::flush;
    ASSERT_TRUE(nodes_->Hold('b', 'd', false));
    ASSERT_TRUE(WaitUntil(
        [&] {
          states = RouterStates(tid);
          if (states != last) seen += (last = states) + "\n";
          if (states.find("TR1:COMMITTING") == 0) committing.insert("TR1");
          return states.find("TR1:-") == 0;
        },
        90))
        << seen << logs();
    holding.insert("TR1");
    std::cout << (states.find("TR2:VOTING") != std::string::npos
                      ? "TR2 waited for the votes when BE1 forgot the transaction\n"
                      : "TR2 showed " + states.substr(states.find("TR2:") + 4) + " when BE1 forgot the transaction\n")
              << std::flush;
    ASSERT_TRUE(nodes_->Hold('c', 'd', false));
  } else {
    ASSERT_TRUE(nodes_->Hold('b', 'd', false));
    ASSERT_TRUE(nodes_->Hold('c', 'd', false));
  }
  // A router shows the commit, and each router that holds the transaction
  // shows it too or forgets it (a router forgets it once its nodes
  // answered; the frontend's router, left with neither its frontend, gone
  // to the other router, nor BE1, which the other router told to forget,
  // once BE1 is back and silent; the second may never have held it): none
  // goes on showing an abort of it.
  EXPECT_TRUE(WaitUntil(
      [&] {
        states = RouterStates(tid);
        if (states != last && seen.size() < 2000) seen += (last = states) + "\n";
        std::set<std::string> now_holding;
        for (const char* router : {"TR1", "TR2"}) {
          const std::string name = std::string(router) + ":";
          const size_t at = states.find(name);
          if (at != std::string::npos && states.compare(at + name.size(), 1, "-") != 0) {
            holding.insert(router);
            now_holding.insert(router);
          }
          if (states.find(name + "COMMITTING") != std::string::npos) committing.insert(router);
        }
        for (const std::string& router : holding)
          if (!committing.count(router) && now_holding.count(router)) return false;
        return !committing.empty() && states.find("ABORTING") == std::string::npos;
      },
      90))
      << "the routers showed, once the links were back:\n"
      << seen << "TR1:\n"
      << engines_->Qbx('b', "SHOW TRANSACTION /ROUTER /FULL") << "TR2:\n"
      << engines_->Qbx('c', "SHOW TRANSACTION /ROUTER /FULL") << logs();
  // The client hears the commit, or that its outcome is unknown: no lie.
  const std::string out = Outcome(client, 120);
  EXPECT_TRUE(out.find("ACCEPTED " + tid) != std::string::npos ||
              out.find("REJECTED " + tid + " commit status unobtainable due to unrecoverable error") != std::string::npos)
      << out;
  // BE1 committed on its own: its server applies it, once.
  ASSERT_TRUE(nodes_->WaitFor(be1, "APPLIED " + tid, 120)) << nodes_->Output(be1) << engines_->LogText('d');
  EXPECT_EQ(LedgerCount('d', tid), 1u);
  EXPECT_EQ(Count(nodes_->Output(be1), "APPLIED"), 1u) << nodes_->Output(be1);
  EXPECT_EQ(nodes_->Output(be1).find("REJECTED " + tid), std::string::npos) << nodes_->Output(be1);
  std::cout << "the routers showed, once the links were back:\n" << seen << "the client: " << out << std::flush;
  // BE1's journal keeps the transaction only while a router holds it.
  EXPECT_TRUE(JournalKeepsOnlyWhatTheRouterHolds('d', 60, {'b', 'c'}));
  for (pid_t p : {be1, client}) EXPECT_EQ(nodes_->Output(p).find("Sanitizer"), std::string::npos) << nodes_->Output(p);
}

INSTANTIATE_TEST_SUITE_P(Links, PartitionedBackendNodes,
                         ::testing::Values(LinksBack::kAtOnce, LinksBack::kTheOtherRoutersFirst,
                                           LinksBack::kTheFrontendsRoutersFirst),
                         [](const ::testing::TestParamInfo<LinksBack>& i) {
                           return i.param == LinksBack::kAtOnce                 ? "AtOnce"
                                  : i.param == LinksBack::kTheOtherRoutersFirst ? "TheOtherRoutersFirst"
                                                                                : "TheFrontendsRoutersFirst";
                         });

// Two routers and one backend: TR1, the frontend's router, is cut off from
// every node while it holds two transactions wholly on BE1: one that waits
// for BE1's vote, and a second that still sends (its client holds its
// accept back). TR1 so loses its frontend, its backend and its
// quorum. The sending one, whose frontend is gone, TR1 gives up after its
// abort time-out and forgets at once; the voting one, whose parts are as
// unreachable and whose time-out is the same, TR1 lets wait, since its
// routers have no quorum. The frontend takes both to TR2; once TR1's
// links are back it has its quorum again, and the clients hear no lie.
using InquorateRouterNodes = crash_testing::TwoRouters<SlowSyncNodes>;
TEST_F(InquorateRouterNodes, AVotingTransactionDoesNotTimeOutWhileItsRouterHasNoQuorum) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t be1 = Server('d', "0", "999", {"reopen"});
  ASSERT_TRUE(Serving('d', be1)) << engines_->LogText('d');
  ASSERT_NO_FATAL_FAILURE(SlowSync('d', "hold"));
  const pid_t voting = nodes_->Start('a', {CRASH_CLIENT, "CRASH", "7", "8"});
  ASSERT_TRUE(nodes_->WaitFor(be1, "VOTED", 60)) << nodes_->Output(be1) << nodes_->Output(voting);
  const std::string tid = TidAfter(nodes_->Output(be1), "MSG1");
  ASSERT_EQ(tid.size(), 56u) << nodes_->Output(be1);
  // (It sends its messages and holds its accept back while the file is there.)
  const std::string held = (nodes_->dir() / "hold_accept").string();
  std::ofstream(held) << "";
  const pid_t sending = nodes_->Start('a', {CRASH_CLIENT, "-h", held, "CRASH", "9", "10"});
  // TR1's states of the transactions, by id ("-" where it shows none).
  auto tr1_states = [&] {
    std::map<std::string, std::string> out;
    for (const std::string& r : Records(engines_->Qbx('b', "SHOW TRANSACTION /ROUTER /FULL")))
      out[Cell(r, "Tid")] = Cell(r, "State");
    return out;
  };
  const std::string shown = crash_testing::ShownTid(tid);
  std::map<std::string, std::string> states;
  std::string other;
  ASSERT_TRUE(WaitUntil(
      [&] {
        states = tr1_states();
        for (const auto& [t, state] : states)
          if (t != shown && state == "SENDING") other = t;
        return !other.empty() && states[shown] == "VOTING";
      },
      60))
      << engines_->Qbx('b', "SHOW TRANSACTION /ROUTER /FULL") << nodes_->Output(sending);
  ASSERT_TRUE(nodes_->SetLinks('b', false));
  ASSERT_NO_FATAL_FAILURE(SlowSync('d', ""));
  ASSERT_TRUE(engines_->LogHas('b', "router has no quorum in facility CRASH", 1, 120)) << engines_->LogText('b');
  // The sending one goes at its time-out: sixty scans have passed.
  ASSERT_TRUE(WaitUntil([&] { return !(states = tr1_states()).count(other); }, 300))
      << engines_->Qbx('b', "SHOW TRANSACTION /ROUTER /FULL") << engines_->LogText('b');
  EXPECT_EQ(states[shown], "VOTING") << engines_->Qbx('b', "SHOW TRANSACTION /ROUTER /FULL");
  fs::remove(held);
  ASSERT_TRUE(nodes_->SetLinks('b', true));
  ASSERT_TRUE(engines_->LogHas('b', "Router is quorate in facility CRASH", 2, 120)) << engines_->LogText('b');
  // Each client hears the commit, or that its outcome is unknown: no lie.
  for (pid_t client : {voting, sending}) {
    const std::string out = Outcome(client, 240);
    const std::string t = TidAfter(out, out.find("ACCEPTED") != std::string::npos ? "ACCEPTED" : "REJECTED");
    ASSERT_EQ(t.size(), 56u) << out;
    if (out.find("ACCEPTED " + t) != std::string::npos) {
      ASSERT_TRUE(nodes_->WaitFor(be1, "APPLIED " + t, 120)) << nodes_->Output(be1) << engines_->LogText('d');
      EXPECT_EQ(LedgerCount('d', t), 1u);
    } else if (out.find("REJECTED " + t + " commit status unobtainable due to unrecoverable error") ==
               std::string::npos) {
      EXPECT_EQ(Count(ReadFile(Ledger('d')), t), 0u) << "rejected but applied: " << out;
    }
    EXPECT_LE(Count(nodes_->Output(be1), "APPLIED " + t), 1u) << nodes_->Output(be1);
    std::cout << "a client: " << out << std::flush;
  }
  for (pid_t p : {be1, voting, sending})
    EXPECT_EQ(nodes_->Output(p).find("Sanitizer"), std::string::npos) << nodes_->Output(p);
}

// Transactions over both backends, one server each, half of them sending
// to BE1 first and half to BE2 first, under slow syncs (300 ms), 1-second
// time-outs and backend kills: after a restart a backend's server takes up
// a transaction it had voted for while the other backend's server holds
// another that waits for it, and the time-outs' aborts, which the backends
// that have voted keep out, must reach the parts that wait. Every client
// hears an outcome within two minutes, and the truth; nothing is left
// afterwards but what waits for a yes-voter.
TEST_F(SlowSyncNodes, CrossingTransactionsUnderSlowSyncsShortTimeOutsAndBackendKillsAllEnd) {
  if (IsSkipped() || HasFatalFailure()) return;
  pid_t be1 = 0, be2 = 0;
  ASSERT_NO_FATAL_FAILURE(ServeOnSlowDisks(&be1, &be2));
  std::vector<pid_t> clients;
  // A wave: two to BE1 first, two to BE2 first.
  const int kills = WavesWithBackendKills([&](int key, int i) {
    const std::string on_c = std::to_string(key), on_d = std::to_string(key + 500);
    clients.push_back(
        nodes_->Start('a', {CRASH_CLIENT, "-t", "1000", "CRASH", i % 2 ? on_d : on_c, i % 2 ? on_c : on_d}));
  });
  ASSERT_FALSE(HasFatalFailure());
  std::string hung;
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (pid_t c : clients) {
    const double left = std::max(1.0, std::chrono::duration<double>(bound - std::chrono::steady_clock::now()).count());
    const std::string out = Outcome(c, left);
    if (out.find("ACCEPTED ") == std::string::npos && out.find("REJECTED ") == std::string::npos)
      hung += "no outcome: " + out + "\n";
  }
  ASSERT_TRUE(hung.empty()) << hung << "TR1:\n"
                            << Shown('b') << "BE1:\n"
                            << Shown('c') << "BE2:\n"
                            << Shown('d') << "BE1's server:\n"
                            << nodes_->Output(be1) << "BE2's server:\n"
                            << nodes_->Output(be2);
  EXPECT_TRUE(NothingShown(240, true));
  // (Told that the outcome is unknown, a client was told no lie.)
  std::vector<pid_t> told;
  for (pid_t c : clients)
    if (nodes_->Output(c).find(" commit status unobtainable due to unrecoverable error") == std::string::npos) told.push_back(c);
  EveryTransactionEndedOnBothOrNone(told);
  size_t accepted = 0;
  for (pid_t c : clients) accepted += Count(nodes_->Output(c), "ACCEPTED ");
  std::cout << clients.size() << " transactions, " << accepted << " accepted, " << kills << " backend kills"
            << std::endl;
  EXPECT_TRUE(NoAbortShownOfAppliedWork());
  EXPECT_TRUE(LeftOnlyForYesVoters());
  std::vector<pid_t> all = clients;
  all.push_back(be1);
  all.push_back(be2);
  NoSanitizerReport(all);
  JournalsSound();
}

// Several clients at once while engines of random roles are killed and
// started again, a bounded number of times within a bounded time.
// Waves of transactions over both backends, and a backend's engine killed
// as soon as its server has applied the first commit of a wave (the rest
// of the wave is still on its way), before the router could forget it, and
// started again; BE1 and BE2 in turn. Within the forget time the router
// keeps no block but for a backend whose journal still holds its part, or
// for the long wait one whose links are not good again without a yes-voter
// lost: each block left is named.
TEST_F(KillPointNodes, ABackendKilledRightAfterCommitsLeavesNoFinishedBlockPastTheForgetTime) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t be1 = Server('c', "0", "499", {"reopen"});
  const pid_t be2 = Server('d', "500", "999", {"reopen"});
  ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');
  std::vector<pid_t> clients;
  int key = 0;
  for (int wave = 0; wave < 4; ++wave) {
    const char victim = wave % 2 ? 'd' : 'c';
    const pid_t server = victim == 'c' ? be1 : be2;
    const size_t before = Count(nodes_->Output(server), "APPLIED ");
    for (int i = 0; i < 6; ++i, ++key)
      clients.push_back(nodes_->Start('a', {CRASH_CLIENT, "CRASH", std::to_string(key), std::to_string(500 + key)}));
    ASSERT_TRUE(WaitUntil([&] { return Count(nodes_->Output(server), "APPLIED ") > before; }, 60))
        << nodes_->Output(server) << engines_->LogText('b');
    ASSERT_NO_FATAL_FAILURE(Crash(victim));
    // The restarted backend leaves local recovery once the outcomes of the
    // parts its journal holds are known, and those of this wave may wait for
    // the other backend, killed in the wave before, to come back itself.
    ASSERT_TRUE(Serving(victim, server, 180)) << engines_->LogText(victim) << "TR1 shows:\n"
                                         << Shown('b') << nodes_->host(victim) << " shows:\n"
                                         << Shown(victim);
  }
  for (pid_t client : clients) Outcome(client, 240);
  EXPECT_TRUE(NoAbortShownOfAppliedWork());
  EXPECT_TRUE(LeftOnlyForYesVoters(60));
  EveryTransactionEndedOnBothOrNone(clients);
  std::vector<pid_t> all = clients;
  all.push_back(be1);
  all.push_back(be2);
  NoSanitizerReport(all);
  JournalsSound();
}

TEST_F(KillPointNodes, UnderLoadEveryTransactionEndsOnBothBackendsOrNone) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t be1 = Server('c', "0", "499", {"reopen"});
  const pid_t be2 = Server('d', "500", "999", {"reopen"});
  ASSERT_TRUE(Serving('c', be1)) << engines_->LogText('c');
  ASSERT_TRUE(Serving('d', be2)) << engines_->LogText('d');
  std::mt19937 random(78);
  std::vector<pid_t> clients;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int kills = 0, key = 0;
  while (kills < 6 && std::chrono::steady_clock::now() < end) {
    // A wave of clients, a transaction each over both backends.
    for (int i = 0; i < 4; ++i, ++key)
      clients.push_back(nodes_->Start(
          'a', {CRASH_CLIENT, "CRASH", std::to_string(key % 500), std::to_string(500 + key % 500)}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300 + random() % 1500));
    // The next kill may come while the last one is still recovered from.
    const char victim = "bcd"[random() % 3];
    ASSERT_NO_FATAL_FAILURE(Crash(victim));
    ++kills;
  }
  // Every engine runs again: within a few of the frontend's router
  // searches (a retry every 20 seconds) its transactions commit again.
  EXPECT_TRUE(CommitsAgainWithin(90, &clients, key));
  for (pid_t client : clients) Outcome(client, 240);
  EXPECT_TRUE(NothingShown(300, true));
  std::set<std::string> unknown;
  for (pid_t client : clients) {
    const std::string out = nodes_->Output(client), tid = TidAfter(out, "REJECTED");
    if (!tid.empty() && out.find("REJECTED " + tid + " commit status unobtainable due to unrecoverable error") != std::string::npos)
      unknown.insert(crash_testing::ShownTid(tid));
  }
  EXPECT_TRUE(NoAbortShownOfAppliedWork());
  EXPECT_TRUE(LeftOnlyForYesVoters(30, unknown));
  EveryTransactionEndedOnBothOrNone(clients);
  size_t accepted = 0;
  for (pid_t client : clients) accepted += Count(nodes_->Output(client), "ACCEPTED ");
  EXPECT_GT(accepted, 0u);
  std::vector<pid_t> all = clients;
  all.push_back(be1);
  all.push_back(be2);
  NoSanitizerReport(all);
  JournalsSound();
}

}  // namespace
