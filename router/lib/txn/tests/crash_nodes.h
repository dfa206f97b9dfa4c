// The nodes of the crash tests of the transaction manager: a frontend, a
// router and two backends (or what a test names) in test nodes, each engine
// with its operator log and the facility CRASH; the crash tests' servers
// with their ledgers and hold files; what a backend's journal holds.
#pragma once

#include <sys/prctl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/registry/registry.h"
#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace crash_testing {

namespace fs = std::filesystem;
using netcfg_testing::Count;
using netcfg_testing::Engines;
using netcfg_testing::ReadFile;
using netcfg_testing::TidAfter;
using router_testing::TestNodes;
using router_testing::WaitUntil;

// The lines of a ledger, in order.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// A transaction id as SHOW TRANSACTION gives it: each of the seven words in
// hexadecimal without leading zeros.
inline std::string ShownTid(const std::string& tid) {
  std::string out;
  for (size_t at = 0; at + 8 <= tid.size(); at += 8) {
    char word[16];
    std::snprintf(word, sizeof word, "%lx", std::stoul(tid.substr(at, 8), nullptr, 16));
    out += (out.empty() ? "" : ",") + std::string(word);
  }
  return out;
}

const char kFacility[] = "SET NODE /INACTIVITY_TIMER=9\\nCREATE FACILITY CRASH /ROUTER=TR1 /BACKEND=(BE1,BE2) /FRONTEND=FE1";

class CrashNodes : public ::testing::Test {
 protected:
  // The nodes (a to d unless a test names more), the facility, the nodes
  // keeping a journal and the backends.
  virtual std::vector<std::string> Hosts() const { return {"FE1", "TR1", "BE1", "BE2"}; }
  virtual std::string FacilityCommands() const { return kFacility; }
  // The facility those commands create.
  virtual std::string Facility() const { return "CRASH"; }
  virtual std::vector<char> JournalNodes() const { return {'c'}; }
  virtual std::vector<char> Backends() const { return {'c', 'd'}; }
  // What the nodes are given before their engines start.
  virtual void Arrange() {}

  void SetUp() override {
    nodes_ = std::make_unique<TestNodes>(Hosts());
    if (!nodes_->unavailable().empty()) GTEST_SKIP() << nodes_->unavailable();
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    engines_ = std::make_unique<Engines>(*nodes_, "tcp", "");
    Arrange();
    // Each journal node keeps its journal on a disk of its own (disk_ is
    // the first one's).
    const std::vector<char> journals = JournalNodes();
    std::vector<std::string> disks;
    for (char jn : journals) {
      nodes_->RunToEnd(jn, {"true"});
      std::string host = nodes_->host(jn);
      for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      disks.push_back((nodes_->dir() / (host + "_disk")).string() + "/");
      fs::create_directories(disks.back());
      SetRegistry(jn, "JOURNAL_DISKS", disks.back());
    }
    disk_ = disks.front();
    for (char n = 'a'; n < static_cast<char>('a' + Hosts().size()); ++n) {
      const size_t jn = static_cast<size_t>(std::find(journals.begin(), journals.end(), n) - journals.begin());
      const std::string first =
          jn < disks.size() ? "CREATE JOURNAL \"" + disks[jn] + "\"\\nSTOP QBX\\nSTART QBX\\n" : "";
      const std::string out = engines_->Start(n, first + FacilityCommands());
      ASSERT_NE(out.find("FACCREATED"), std::string::npos) << n << ": " << out;
    }
    for (char n : Backends())
      ASSERT_TRUE(engines_->LogHas(n, "Backend is quorate in facility " + Facility(), 1, 90)) << engines_->LogText(n);
    // The frontend takes the first router of its order, TR1.
    ASSERT_TRUE(engines_->LogHas('a', "node TR1 now a router for facility " + Facility(), 1, 90))
        << engines_->LogText('a');
  }
  void TearDown() override {
    for (pid_t p : servers_) nodes_->Kill(p);
    engines_.reset();
    nodes_.reset();
  }
  void SetRegistry(char node, const char* name, const std::string& value) {
    const char* old = std::getenv("WINDIR");
    const std::string saved = old ? old : "";
    setenv("WINDIR", (nodes_->dir() / (std::string("node_") + node)).c_str(), 1);
    platform::registry::WriteString(platform::registry::HKEY_LOCAL_MACHINE,
                                    std::string("SOFTWARE\\Tarventcorp\\QBX\\") + name, "", value);
    if (old) setenv("WINDIR", saved.c_str(), 1);
    else unsetenv("WINDIR");
  }
  // A server of the key range, with the server's further words ("shadow",
  // "reopen").
  pid_t Server(char node, const char* low, const char* high, const std::vector<std::string>& words = {}) {
    std::vector<std::string> argv = {CRASH_SERVER, Facility(), low, high, Ledger(node), Hold(node)};
    argv.insert(argv.end(), words.begin(), words.end());
    pid_t p = nodes_->Start(node, argv);
    servers_.push_back(p);
    return p;
  }
  std::string Ledger(char node) const { return (nodes_->dir() / (std::string("ledger_") + node)).string(); }
  std::string Hold(char node) const { return (nodes_->dir() / (std::string("hold_") + node)).string(); }
  // How often the node's ledger holds `tid`, once it holds it at all or a
  // minute has passed: a server writes its ledger when it hears the outcome,
  // which may reach it after the client has heard it.
  size_t LedgerCount(char node, const std::string& tid) const {
    WaitUntil([&] { return Count(ReadFile(Ledger(node)), tid) > 0; }, 60);
    return Count(ReadFile(Ledger(node)), tid);
  }
  // (`seconds`: how long the key range may take to come out of recovery.)
  ::testing::AssertionResult Serving(char node, pid_t server, int seconds = 60) {
    if (!nodes_->WaitFor(server, "SERVING", 60))
      return ::testing::AssertionFailure() << nodes_->Output(server);
    return engines_->Shows(node, "SHOW SERVER /FULL", {{"", "Facility", "CRASH"}, {"", "State", "active"}}, seconds);
  }
  std::string Dump(char node) { return engines_->Qbx(node, "DUMP JOURNAL"); }
  // The router shows BE1's part of the transaction VOTED: BE1 sends its
  // vote once the vote record is on disk.
  ::testing::AssertionResult RouterHasVoteOfBe1(const std::string& tid) {
    std::string shown;
    if (WaitUntil(
            [&] {
              for (const std::string& r : Records(shown = Shown('b'))) {
                if (Cell(r, "Tid") != crash_testing::ShownTid(tid)) continue;
                const std::vector<std::string> backends = Entries(Cell(r, "Backend")),
                                               parts = Entries(Cell(r, "Journal-State"));
                for (size_t i = 0; i < backends.size() && i < parts.size(); ++i)
                  if (backends[i] == nodes_->host('c')) return parts[i] == "VOTED";
              }
              return false;
            },
            60))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << shown << engines_->LogText('b');
  }
  // The transactions a node's engine shows in its role.
  std::string Shown(char node) {
    const char* role = node == 'a' ? "/FRONTEND" : node == 'b' ? "/ROUTER" : "/BACKEND";
    return engines_->Qbx(node, std::string("SHOW TRANSACTION ") + role + " /FULL");
  }
  // The records of a SHOW TRANSACTION display, each from its "Tid:" on.
  static std::vector<std::string> Records(const std::string& out) {
    std::vector<std::string> records;
    for (size_t at = out.find("Tid:"); at != std::string::npos;) {
      const size_t next = out.find("Tid:", at + 1);
      records.push_back(out.substr(at, next == std::string::npos ? std::string::npos : next - at));
      at = next;
    }
    return records;
  }
  static std::string Cell(const std::string& record, const std::string& label) {
    std::smatch m;
    if (!std::regex_search(record, m, std::regex(label + ": +([^ \\n]*)"))) return "";
    // (An empty cell: the next label follows.)
    const std::string v = m[1].str();
    return !v.empty() && v.back() == ':' ? "" : v;
  }
  // A cell's comma-separated entries, empty ones kept ("Backend: ,BE1").
  static std::vector<std::string> Entries(const std::string& cell) {
    std::vector<std::string> entries;
    std::string rest = cell + ",";
    for (size_t at; (at = rest.find(',')) != std::string::npos; rest.erase(0, at + 1)) entries.push_back(rest.substr(0, at));
    return entries;
  }
  // The node's journal keeps only what a router still holds: a backend
  // keeps its records of a finished transaction until the router forgets
  // it, and the router may keep it for its long wait (600 scans) when its
  // links are not good again. So within `seconds` every transaction the
  // journal lists is one that a router of `routers` shows finished
  // (committing or aborting), and the journal is empty once no router holds
  // any.
  ::testing::AssertionResult JournalKeepsOnlyWhatTheRouterHolds(char node, double seconds = 60,
                                                                 const std::vector<char>& routers = {'b'}) {
    static const std::regex listed("txid += +([0-9a-f,]+)"), held("Tid: +([0-9a-f,]+)[^]*?[^-\\w]State: +([A-Z]+)");
    std::string dump, shown;
    const bool ok = WaitUntil(
        [&] {
          dump = Dump(node);
          if (dump.find("total records processed   =  0\n") != std::string::npos) return true;
          shown.clear();
          for (char r : routers) shown += engines_->Qbx(r, "SHOW TRANSACTION /ROUTER /FULL");
          std::set<std::string> finished;
          for (auto it = std::sregex_iterator(shown.begin(), shown.end(), held); it != std::sregex_iterator(); ++it)
            if ((*it)[2] == "COMMITTING" || (*it)[2] == "ABORTING") finished.insert((*it)[1]);
          size_t n = 0;
          for (auto it = std::sregex_iterator(dump.begin(), dump.end(), listed); it != std::sregex_iterator(); ++it, ++n)
            if (!finished.count((*it)[1])) return false;
          return n > 0;
        },
        seconds);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << node << "'s journal keeps what no router holds finished:\n"
                                         << dump << "the routers show:\n" << shown;
  }
  // BE1's server has voted for the client's transaction and BE1's journal
  // holds the vote: the transaction's id (empty, with the failure added,
  // when not within a minute).
  std::string VotedOnBe1(pid_t server, pid_t client) {
    if (!nodes_->WaitFor(server, "VOTED", 60)) {
      ADD_FAILURE() << nodes_->Output(server) << nodes_->Output(client);
      return "";
    }
    const std::string tid = TidAfter(nodes_->Output(server), "MSG1");
    std::string dump;
    if (tid.size() != 56u ||
        !WaitUntil([&] { return (dump = Dump('c')).find("final tx state  =  VOTED") != std::string::npos; }, 30)) {
      ADD_FAILURE() << nodes_->Output(server) << dump;
      return "";
    }
    return tid;
  }
  // Kills the node's engine as a crash would.
  void KillEngine(char node) { ASSERT_TRUE(nodes_->KillRole(node, "acp")) << node; }
  // The node's journal file, on whichever of its disks it was made (empty
  // when it has none).
  std::string JournalFile(char node) const {
    std::string host = nodes_->host(node);
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const fs::path& disk : {nodes_->dir() / (std::string("node_") + node) / "disk", nodes_->dir() / (host + "_disk")}) {
      if (!fs::exists(disk)) continue;
      for (const auto& e : fs::recursive_directory_iterator(disk))
        if (e.is_regular_file() && e.path().extension() == ".J00") return e.path().string();
    }
    return "";
  }

  std::unique_ptr<TestNodes> nodes_;
  std::unique_ptr<Engines> engines_;
  std::vector<pid_t> servers_;
  std::string disk_;
};

// The nodes of a test (`Nodes`, a CrashNodes) as a frontend, two routers
// (TR1 first, then TR2) and one backend, BE1, keeping its journal: nodes a
// to d.
template <class Nodes>
class TwoRouters : public Nodes {
 protected:
  std::vector<std::string> Hosts() const override { return {"FE1", "TR1", "TR2", "BE1"}; }
  std::string FacilityCommands() const override {
    return "SET NODE /INACTIVITY_TIMER=9\\nCREATE FACILITY CRASH /ROUTER=(TR1,TR2) /BACKEND=BE1 /FRONTEND=FE1";
  }
  std::vector<char> JournalNodes() const override { return {'d'}; }
  std::vector<char> Backends() const override { return {'d'}; }
};

// The nodes of a test (`Nodes`, a CrashNodes) as a frontend, two routers
// (TR1 first, then TR2) and two backends: BE1, keeping its journal, and
// BE2, whose links keep the routers' quorum while BE1 is cut off from
// them: nodes a to e.
template <class Nodes>
class TwoRoutersTwoBackends : public Nodes {
 protected:
  std::vector<std::string> Hosts() const override { return {"FE1", "TR1", "TR2", "BE1", "BE2"}; }
  std::string FacilityCommands() const override {
    return "SET NODE /INACTIVITY_TIMER=9\\nCREATE FACILITY CRASH /ROUTER=(TR1,TR2) /BACKEND=(BE1,BE2) /FRONTEND=FE1";
  }
  std::vector<char> JournalNodes() const override { return {'d'}; }
  std::vector<char> Backends() const override { return {'d', 'e'}; }
};

#ifdef SLOW_SYNC_LIBRARY
// The nodes of a test (`Nodes`, a CrashNodes) with their engines on a slow
// disk: a shim below them (LD_PRELOAD) holds back or delays their journal's
// syncs while a node's control file says so, the data written already in
// the file, as a slow disk's would be.
template <class Nodes>
class OnSlowDisks : public Nodes {
 protected:
  void Arrange() override {
    control_ = (this->nodes_->dir() / "slow_sync").string();
    setenv("QBX_TEST_SLOW_SYNC", control_.c_str(), 1);
    setenv("LD_PRELOAD", SLOW_SYNC_LIBRARY, 1);
    // A sanitized engine lets the shim come before its runtime.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
  }
  void TearDown() override {
    Nodes::TearDown();
    unsetenv("LD_PRELOAD");
    unsetenv("QBX_TEST_SLOW_SYNC");
  }
  // Each sync of the node's engine waits `how` milliseconds, or while the
  // control says "hold"; "" syncs at once again.
  void SlowSync(char node, const std::string& how) {
    const fs::path path = control_ + "." + this->nodes_->host(node);
    if (how.empty()) fs::remove(path);
    else ASSERT_TRUE(platform::WriteFileAtomically(path, how)) << path;
  }
  std::string control_;
};
#endif

}  // namespace crash_testing
