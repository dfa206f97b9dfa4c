// Two router nodes on one machine: a link established by object name over
// TCP (through the partner's network daemon) and over the VNXnet stand-in
// carries messages both ways, and each end sees the other's loss.
#include <sys/stat.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "router/testing/nodes.h"

namespace {

std::string Program(const char* name) { return std::string(QBX_BIN_DIR) + "/" + name; }

// The link test between the two nodes: `a` listens, `b` connects.
void LinkBothWays(router_testing::TestNodes& nodes, const std::string& proto, const std::string& partner,
                  const std::vector<std::string>& env) {
  pid_t listener = nodes.Start('a', {Program("qbx_probe"), "listen", "ROUTER"}, env);
  ASSERT_TRUE(nodes.WaitFor(listener, "LISTENING")) << nodes.Output(listener);
  pid_t client = nodes.Start('b', {Program("qbx_probe"), "connect", proto, partner, "ROUTER"}, env);
  ASSERT_TRUE(nodes.WaitFor(client, "CONNECTED ok")) << nodes.Output(client) << nodes.Output(listener);
  EXPECT_TRUE(nodes.WaitFor(listener, "REQUEST hi"));
  EXPECT_TRUE(nodes.WaitFor(listener, "GOT m1"));
  EXPECT_TRUE(nodes.WaitFor(client, "GOT echo:m1")) << nodes.Output(client);
  // The listening end goes: the connecting end sees its link lost.
  nodes.Kill(listener);
  EXPECT_TRUE(nodes.WaitFor(client, "LOST")) << nodes.Output(client);

  // And the other way round.
  listener = nodes.Start('a', {Program("qbx_probe"), "listen", "ROUTER"}, env);
  ASSERT_TRUE(nodes.WaitFor(listener, "LISTENING"));
  client = nodes.Start('b', {Program("qbx_probe"), "connect", proto, partner, "ROUTER"}, env);
  ASSERT_TRUE(nodes.WaitFor(listener, "GOT m1")) << nodes.Output(listener) << nodes.Output(client);
  nodes.Kill(client);
  EXPECT_TRUE(nodes.WaitFor(listener, "LOST")) << nodes.Output(listener);
  nodes.Kill(listener);
}

// Starts the network daemon in node `a` and waits until it listens (it
// publishes its record then).
pid_t StartDaemon(router_testing::TestNodes& nodes, const std::vector<std::string>& env) {
  pid_t daemon = nodes.Start('a', {Program("qbx"), "qbxd"}, env);
  pid_t ready = nodes.Start('a', {Program("qbx_probe"), "qbxd"}, env);
  EXPECT_TRUE(nodes.WaitFor(ready, "QBXD READY")) << nodes.Output(ready) << nodes.Output(daemon);
  return daemon;
}

TEST(TestNodes, EachNodeHasItsOwnHostNameAndRegistry) {
  router_testing::TestNodes nodes;
  if (!nodes.unavailable().empty()) GTEST_SKIP() << nodes.unavailable();
  pid_t a = nodes.Start('a', {Program("qbx_probe"), "where"});
  pid_t b = nodes.Start('b', {Program("qbx_probe"), "where"});
  ASSERT_TRUE(nodes.WaitFor(a, "ROOT")) << nodes.Output(a);
  ASSERT_TRUE(nodes.WaitFor(b, "ROOT")) << nodes.Output(b);
  pid_t id = nodes.Start('b', {Program("qbx_probe"), "id", nodes.host('a')});
  EXPECT_TRUE(nodes.WaitFor(id, "ID " + nodes.address('a') + " NAMES " + nodes.host('a'))) << nodes.Output(id);
  EXPECT_NE(nodes.Output(a).find("HOST NODEA\n"), std::string::npos) << nodes.Output(a);
  EXPECT_NE(nodes.Output(b).find("HOST NODEB\n"), std::string::npos) << nodes.Output(b);
  EXPECT_NE(nodes.Output(a).find((nodes.dir() / "node_a" / "root").string()), std::string::npos) << nodes.Output(a);
  EXPECT_NE(nodes.Output(b).find((nodes.dir() / "node_b" / "root").string()), std::string::npos) << nodes.Output(b);
}

TEST(TestNodes, IpcRefusesAPeerOnAnotherNode) {
  router_testing::TestNodes nodes;
  if (!nodes.unavailable().empty()) GTEST_SKIP() << nodes.unavailable();
  pid_t endpoint = nodes.Start('a', {Program("qbx_probe"), "ipc"});
  ASSERT_TRUE(nodes.WaitFor(endpoint, "HANDLE ")) << nodes.Output(endpoint);
  std::string out = nodes.Output(endpoint);
  std::string port = out.substr(out.find("HANDLE ") + 7);
  port = port.substr(0, port.find('\n'));
  pid_t remote = nodes.Start('b', {Program("qbx_probe"), "rawipc", nodes.address('a'), port});
  EXPECT_TRUE(nodes.WaitFor(remote, "CLOSED")) << nodes.Output(remote);
  // The same message from the endpoint's own node is delivered.
  pid_t local = nodes.Start('a', {Program("qbx_probe"), "rawipc", nodes.address('a'), port});
  EXPECT_TRUE(nodes.WaitFor(endpoint, "IPC evil")) << nodes.Output(endpoint) << nodes.Output(local);
  EXPECT_EQ(nodes.Output(endpoint).find("IPC evil"), nodes.Output(endpoint).rfind("IPC evil"));
  nodes.Kill(endpoint);
}

TEST(TestNodes, TcpLinkByObjectNameThroughTheDaemon) {
  router_testing::TestNodes nodes;
  if (!nodes.unavailable().empty()) GTEST_SKIP() << nodes.unavailable();
  std::vector<std::string> env = {"PATH=" + std::string(QBX_BIN_DIR) + ":/usr/sbin:/usr/bin:/sbin:/bin",
                                  "QBX_PREF_PROT=QBX_TCP_ONLY"};
  pid_t daemon = StartDaemon(nodes, env);
  ASSERT_GT(daemon, 0);
  LinkBothWays(nodes, "2", nodes.host('a'), env);
  nodes.Kill(daemon);
}

TEST(TestNodes, TcpLinkInEventMode) {
  router_testing::TestNodes nodes;
  if (!nodes.unavailable().empty()) GTEST_SKIP() << nodes.unavailable();
  std::vector<std::string> env = {"QBX_PREF_PROT=QBX_TCP_ONLY", "QBX_USE_WINSOCK2_EVENTS=1"};
  pid_t daemon = StartDaemon(nodes, env);
  ASSERT_GT(daemon, 0);
  LinkBothWays(nodes, "2", nodes.address('a'), env);
  nodes.Kill(daemon);
}

TEST(TestNodes, VnxnetStandInLinkByObjectName) {
  router_testing::TestNodes nodes;
  if (!nodes.unavailable().empty()) GTEST_SKIP() << nodes.unavailable();
  std::filesystem::path vnx = nodes.dir() / "vnxnet";
  std::filesystem::create_directories(vnx);
  std::ofstream(vnx / "nodes") << nodes.host('a') << " 1.1\n" << nodes.host('b') << " 1.2\n";
  std::vector<std::string> env = {"QBX_VNXNET_DIR=" + vnx.string(), "QBX_PREF_PROT=QBX_VNP_ONLY"};
  LinkBothWays(nodes, "1", nodes.host('a'), env);
}

}  // namespace
