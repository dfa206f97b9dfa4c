// The engines of a set of test nodes, each with its operator log, for the
// node tests of the network configuration.
#pragma once

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/testing/nodes.h"

namespace netcfg_testing {

using router_testing::TestNodes;
using router_testing::WaitUntil;
namespace fs = std::filesystem;

inline std::string Bin(const char* name) { return std::string(QBX_BIN_DIR) + "/" + name; }

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The transaction id a line of a program's output names after `word`.
inline std::string TidAfter(const std::string& out, const std::string& word) {
  const size_t at = out.find(word + " ");
  if (at == std::string::npos) return "";
  return out.substr(at + word.size() + 1, 56);
}

inline size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The cells of a SHOW display, "label: value" as the full layout and the
// counters print them: the record's own cells, then one set per repeated
// group ("Link to" of a facility, "In facility" of a link) under the
// group's value.
struct Shown {
  std::map<std::string, std::string> cells;
  std::map<std::string, std::map<std::string, std::string>> groups;
};

inline Shown ParseShow(const std::string& out) {
  static const std::regex cell("([A-Za-z][^:%\\n]*?):[ ]*([^ \\n]*)");
  Shown shown;
  std::map<std::string, std::string>* into = &shown.cells;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), cell); it != std::sregex_iterator(); ++it) {
    const std::string label = (*it)[1], value = (*it)[2];
    if (label == "Link to" || label == "In facility") {
      into = &shown.groups[value];
      continue;
    }
    into->emplace(label, value);
  }
  return shown;
}

// One expected cell: the group ("" for the record's own cells), the label
// and the value.
struct Cell {
  std::string group, label, value;
};

// The engines of a set of test nodes, each with its operator log, over TCP
// or over the VNXnet stand-in.
class Engines {
 public:
  Engines(TestNodes& nodes, const std::string& transport, const std::string& vnx_nodes)
      : nodes_(nodes), tcp_(transport == "tcp") {
    if (!tcp_) {
      fs::path vnx = nodes_.dir() / "vnxnet";
      fs::create_directories(vnx);
      std::ofstream(vnx / "nodes") << vnx_nodes;
      env_ = {"QBX_VNXNET_DIR=" + vnx.string(), "QBX_PREF_PROT=QBX_VNP_ONLY"};
    }
    env_.push_back("CSV_TIMEOUT=600");
    env_.push_back("QBX_LOG_BUFFER_DISABLE=1");
  }
  ~Engines() {
    for (char n = 'a'; n <= 'z'; ++n) {
      if (!fs::exists(nodes_.dir() / (std::string("node_") + n))) continue;
      for (const char* role : {"acp", "comserv"})
        for (pid_t p : nodes_.RoleProcesses(n, role)) kill(p, SIGKILL);
    }
  }

  fs::path Log(char node) const { return nodes_.dir() / (std::string("node_") + node) / "operator.log"; }
  std::string LogText(char node) const { return ReadFile(Log(node)); }

  // Starts the engine of a node with its operator log, then runs commands.
  // The node first gets a journal on a disk of its own (a backend keeps one,
  // and facility definitions ask for it) unless `journal` is false;
  // `journal_qualifiers` go to its CREATE JOURNAL (" /BLOCKS=2000").
  std::string Start(char node, const std::string& commands, bool journal = true,
                    const std::string& journal_qualifiers = "") {
    std::string first = "START QBX\\n";
    if (journal) {
      JournalDisk(node);
      first = "CREATE JOURNAL" + journal_qualifiers + "\\n" + first;
    }
    // Over TCP the node's network daemon answers port queries for its
    // objects.
    if (tcp_) {
      nodes_.Start(node, {Bin("qbx"), "qbxd"}, env_);
      std::string ready = nodes_.RunToEnd(node, {Bin("qbx_probe"), "qbxd"}, env_);
      EXPECT_NE(ready.find("QBXD READY"), std::string::npos) << ready;
    }
    nodes_.RunToEnd(node, {Bin("qbx_probe"), "oplog", Log(node).string()}, env_);
    return Qbx(node, first + commands);
  }
  void JournalDisk(char node) { nodes_.JournalDisk(node); }
  // An environment variable of the engines started from here on.
  void AddEnv(const std::string& name_value) { env_.push_back(name_value); }
  std::string Qbx(char node, const std::string& commands) {
    return nodes_.RunToEnd(node, {"sh", "-c", "printf '" + commands + "\\n' | " + Bin("qbx")}, env_);
  }
  bool LogHas(char node, const std::string& text, size_t times = 1, double seconds = 60) {
    return WaitUntil([&] { return Count(LogText(node), text) >= times; }, seconds);
  }
  ::testing::AssertionResult Shows(char node, const std::string& command, const std::vector<Cell>& expected,
                                   double seconds = 90) {
    std::string out, wrong;
    auto matches = [&] {
      out = Qbx(node, command);
      const Shown shown = ParseShow(out);
      for (const Cell& e : expected) {
        const std::map<std::string, std::string>* cells = &shown.cells;
        if (!e.group.empty()) {
          auto g = shown.groups.find(e.group);
          if (g == shown.groups.end()) {
            wrong = "no group " + e.group;
            return false;
          }
          cells = &g->second;
        }
        auto c = cells->find(e.label);
        if (c == cells->end() || c->second != e.value) {
          wrong = e.group + " " + e.label + " is " + (c == cells->end() ? "missing" : c->second) + ", not " + e.value;
          return false;
        }
      }
      return true;
    };
    if (WaitUntil(matches, seconds)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "node " << node << ": " << command << ": " << wrong << "\n" << out;
  }

 private:
  TestNodes& nodes_;
  bool tcp_;
  std::vector<std::string> env_;
};

}  // namespace netcfg_testing
