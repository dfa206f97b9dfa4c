// Test nodes: router processes in network namespaces of their own, each with
// its own host name (known to both nodes' hosts files), its own registry and
// shared sections, joined by a veth link. Built on qbx_nodes.sh; everything is removed when the object
// goes. Needs root.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace router_testing {

class TestNodes {
 public:
  // Two nodes, "a" and "b" (hosts NODEA and NODEB), with addresses
  // 10.<x>.<y>.1 and .2 on one link.
  TestNodes();
  // Nodes "a", "b", "c", ... with the given host names and addresses
  // 10.<x>.<y>.1, .2, ... on one bridge.
  explicit TestNodes(const std::vector<std::string>& hosts);
  ~TestNodes();
  TestNodes(const TestNodes&) = delete;
  TestNodes& operator=(const TestNodes&) = delete;

  // Why nodes cannot be made here (not root, no `ip`), or empty when ready.
  const std::string& unavailable() const { return unavailable_; }
  std::string address(char node) const { return addrs_.at(static_cast<size_t>(node - 'a')); }
  std::string host(char node) const { return hosts_.at(static_cast<size_t>(node - 'a')); }
  const std::filesystem::path& dir() const { return dir_; }

  // Starts a program in a node with extra environment settings
  // ("NAME=value"); its standard output and error go to a file. The pid.
  pid_t Start(char node, const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  // The words that run a program in a node (the program and its arguments
  // follow), for scripts that enter a node themselves; the node's registry
  // is there once Start has run a program in it.
  std::vector<std::string> RunPrefix(char node) const;
  // The output of a started process so far.
  std::string Output(pid_t pid) const;
  // Waits until the output holds `text` (true) or `seconds` pass.
  bool WaitFor(pid_t pid, const std::string& text, double seconds = 30) const;
  void Kill(pid_t pid);
  // Runs a program in a node to its end (at most `seconds`): its output.
  std::string RunToEnd(char node, const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                       double seconds = 60);
  // Takes a node's links to the others down (false) or up again (true).
  // The other nodes find it unreachable at once, as when its absence is
  // reported by the network, rather than after their own time-outs.
  bool SetLinks(char node, bool up);
  // Refuses everything the two nodes send each other (true), or passes it
  // again (false); their other links stay.
  bool Cut(char a, char b, bool cut);
  // Holds (or again passes) what nodes a and b send each other: dropped
  // without a word to the sender, as by a link that went silent.
  bool Hold(char a, char b, bool hold);
  // Gives a node a second address on its link, known to every node's hosts
  // file as `name`, and makes it the source of everything the node sends;
  // the other nodes can no longer reach its first address. Its partners so
  // see it arrive from an address that its own identity does not list, as
  // a node reached through a tunnel. Call before the nodes' first Start.
  // The address, or empty when it could not be set up.
  std::string SecondAddress(char node, const std::string& name);
  // Gives a node's address a further name in every node's hosts file, from
  // the nodes' next Start on.
  void AddName(char node, const std::string& name);
  // Takes such a name out again, also from the hosts files that the nodes'
  // running programs read (their mounts hold the file itself, so it is
  // written over in place).
  void DropName(const std::string& name);
  // Gives the user that the nodes' programs run as (root) the name `name`
  // in every node's user list, from the nodes' next Start on. False when
  // the machine's list cannot be read or has no root.
  bool UserName(const std::string& name);
  // Names a folder of the node ("disk" in its home) as its journal disk,
  // in the node's own registry, for a later CREATE JOURNAL; a member of a
  // cluster gets the cluster's disk instead.
  void JournalDisk(char node) const;
  // Makes the nodes members of one cluster: each has the cluster product
  // installed and running (its registry names the cluster and its members)
  // and one folder ("cluster_disk" in the nodes' folder) is the journal disk
  // of each (named at once and by every later JournalDisk), as a cluster's
  // shared disks are seen by all its members, so that a journal made there
  // by one member is found by the others. Each member's journal folder, and
  // with it the place of its cluster locks, is on that disk too, so the
  // members' journal locks exclude each other. Call before the members'
  // first Start. The folder, ending in a slash.
  std::string Cluster(const std::vector<char>& members);
  // The processes of a node that run `qbx become <role>`.
  std::vector<pid_t> RoleProcesses(char node, const std::string& role) const;
  // Kills those processes with SIGKILL (as a crash would) and waits up to
  // `seconds` for them to be gone; false when some are left.
  bool KillRole(char node, const std::string& role, int seconds = 10) const;

 private:
  void Make(const std::vector<std::string>& hosts);
  // Writes a node's list of journal disks into its registry.
  void SetJournalDisks(char node, const std::string& disks) const;
  // Runs `write` with the node's registry as the registry of this process.
  void InRegistryOf(char node, const std::function<void()>& write) const;
  std::filesystem::path ClusterDisk() const;
  // A node's folder: its WINDIR, with its hosts and user files.
  std::filesystem::path Home(char node) const { return dir_ / (std::string("node_") + node); }
  std::vector<std::string> ns_, addrs_, hosts_;
  // Further "address name" lines of every node's hosts file.
  std::vector<std::string> extra_hosts_;
  std::string switch_, unavailable_;
  std::filesystem::path dir_;
  std::vector<pid_t> pids_;
  // The members of the cluster, if any.
  std::string cluster_;
};

// The qbx_nodes.sh script and the built programs' folder.
std::string NodesScript();

// Waits until `cond` holds (true) or `seconds` pass.
bool WaitUntil(const std::function<bool()>& cond, double seconds);

}  // namespace router_testing
