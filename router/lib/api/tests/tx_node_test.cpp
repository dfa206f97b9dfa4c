// A transaction end to end between the engines of three test nodes: the
// example client on the frontend sends a message to the example server on
// the backend through the router, accepts at once, and gets the server's
// reply and the accepted outcome.

#include <fstream>
#include <regex>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/tests/example_facility.h"
#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace {

using netcfg_testing::Cell;
using netcfg_testing::Engines;
using router_testing::TestNodes;

class TxNodes : public ::testing::Test {
 protected:
  void SetUp() override { StartExampleFacility(&nodes_, &engines_); }
  void TearDown() override {
    if (server_) nodes_->Kill(server_);
    engines_.reset();
    nodes_.reset();
  }
  std::unique_ptr<TestNodes> nodes_;
  std::unique_ptr<Engines> engines_;
  pid_t server_ = 0;
};

TEST_F(TxNodes, TheExampleClientGetsTheExampleServersReply) {
  if (IsSkipped() || HasFatalFailure()) return;
  server_ = nodes_->Start('c', {EXAMPLE_SERVER, "EXAMPLE"});
  ASSERT_TRUE(engines_->Shows('c', "SHOW SERVER /FULL", {{"", "Facility", "EXAMPLE"}, {"", "State", "active"}}, 60))
      << nodes_->Output(server_) << engines_->LogText('c');
  const std::string out = nodes_->RunToEnd('a', {EXAMPLE_CLIENT, "EXAMPLE"}, {}, 120);
  EXPECT_NE(out.find("reply: hello\n"), std::string::npos) << out << "\n--- server:\n" << nodes_->Output(server_);
  EXPECT_NE(out.find("accepted\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
  EXPECT_EQ(nodes_->Output(server_).find("Sanitizer"), std::string::npos) << nodes_->Output(server_);
}

// The example client on the older event-flag interface (public header only)
// runs two transactions against the example server: the first commits, the
// second is aborted; the commit's completion routine runs once.
TEST_F(TxNodes, TheOlderInterfaceClientCommitsOneTransactionAndAbortsAnother) {
  if (IsSkipped() || HasFatalFailure()) return;
  server_ = nodes_->Start('c', {EXAMPLE_SERVER, "EXAMPLE"});
  ASSERT_TRUE(engines_->Shows('c', "SHOW SERVER /FULL", {{"", "Facility", "EXAMPLE"}, {"", "State", "active"}}, 60))
      << nodes_->Output(server_) << engines_->LogText('c');
  const std::string out = nodes_->RunToEnd('a', {EXAMPLE_OLDER_CLIENT, "EXAMPLE"}, {}, 120);
  EXPECT_NE(out.find("reply: commit\ncommitted, completion routine called 1 time(s)\n"), std::string::npos)
      << out << "\n--- server:\n" << nodes_->Output(server_);
  EXPECT_NE(out.find("reply: abort\naborted\nshut down\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
  EXPECT_EQ(nodes_->Output(server_).find("Sanitizer"), std::string::npos) << nodes_->Output(server_);
}

// What the probe printed after `label` up to the line's end.
std::string After(const std::string& out, const std::string& label) {
  const size_t at = out.find(label);
  if (at == std::string::npos) return "";
  const size_t end = out.find('\n', at);
  return out.substr(at + label.size(), end == std::string::npos ? std::string::npos : end - at - label.size());
}

// While a client holds a transaction open, each node's engine shows it
// in its role; the client's counter block and the facility's key segment
// are shown too. All of it is read from the engines through information
// requests.
TEST_F(TxNodes, TheEnginesShowAnOpenTransactionItsProcessAndTheKeySegments) {
  if (IsSkipped() || HasFatalFailure()) return;
  server_ = nodes_->Start('c', {EXAMPLE_SERVER, "EXAMPLE"});
  ASSERT_TRUE(engines_->Shows('c', "SHOW SERVER /FULL", {{"", "Facility", "EXAMPLE"}, {"", "State", "active"}}, 60))
      << nodes_->Output(server_) << engines_->LogText('c');
  const std::string go = (nodes_->dir() / "go").string();
  const pid_t client = nodes_->Start('a', {API_PROBE, "hold", "EXAMPLE", go});
  ASSERT_TRUE(nodes_->WaitFor(client, "reply\n", 60)) << nodes_->Output(client);
  const std::string out = nodes_->Output(client);
  EXPECT_NE(out.find("send normal successful completion"), std::string::npos) << out;
  // The engine takes the broadcast request and the link stays up (the
  // reply came after it).
  EXPECT_NE(out.find("broadcast normal successful completion"), std::string::npos) << out;
  const std::string tid = After(out, "tid ");
  const std::string pid = After(out, "pid ").substr(0, After(out, "pid ").find(' '));
  ASSERT_TRUE(std::regex_match(tid, std::regex("[0-9a-f]+(,[0-9a-f]+){6}"))) << out;

  EXPECT_TRUE(engines_->Shows('a', "SHOW TRANSACTION /FRONTEND /FULL",
                              {{"", "Tid", tid}, {"", "Facility", "EXAMPLE"}, {"", "State", "SENDING"},
                               {"", "Router", "TR1"}, {"", "Nr-Enqs", "1"}, {"", "Nr-Replies", "1"}},
                              30));
  EXPECT_TRUE(engines_->Shows('b', "SHOW TRANSACTION /ROUTER /FULL",
                              {{"", "Tid", tid}, {"", "Facility", "EXAMPLE"}, {"", "State", "SENDING"},
                               {"", "Frontend", "*tbs*"}, {"", "FE-Connected", "FE1"}, {"", "Backend", "BE1"},
                               {"", "First-Enq", "1"}, {"", "Key-Range-State", "active"},
                               {"", "Key-Range-Id", "16777216"}, {"", "Journal-State", "SENDING"}},
                              30));
  EXPECT_TRUE(engines_->Shows('c', "SHOW TRANSACTION /BACKEND /FULL",
                              {{"", "Tid", tid}, {"", "Facility", "EXAMPLE"}, {"", "Router", "TR1"},
                               {"", "Invocation", "ORIGINAL"}, {"", "Active-Key-Ranges", "1"},
                               {"", "Recovering-Key-Ranges", "0"}, {"", "Nr-Replies", "1"}},
                              30));
  // A facility pattern that names no facility selects nothing.
  const std::string none = engines_->Qbx('a', "SHOW TRANSACTION /FRONTEND /FULL /FACILITY=OTHER");
  EXPECT_EQ(none.find("Tid:"), std::string::npos) << none;
  EXPECT_NE(none.find("Frontend transactions:"), std::string::npos) << none;

  // The client's counter block: it opened one client channel with a
  // request of 648 bytes, and sent one message.
  EXPECT_TRUE(engines_->Shows('a', "SHOW PROCESS /FULL /IDENTIFICATION=" + pid, {{"", "Process-id", pid}}, 30));
  EXPECT_TRUE(engines_->Shows('a', "SHOW PROCESS /IDENTIFICATION=" + pid + " /COUNTERS=qbx_open_channel_cli*",
                              {{"", "qbx_open_channel_cli_succ", "1"}, {"", "qbx_open_channel_cli_bytes", "648"}},
                              30));
  // The key segment of the server's range (a signed 4-byte key at offset
  // 0) as the backend, the router and the frontend hold it.
  for (char node : {'c', 'b', 'a'})
    EXPECT_TRUE(engines_->Shows(node, "SHOW SEGMENT /FULL",
                                {{"", "Facility", "EXAMPLE"}, {"", "Data Type", "signed"}, {"", "Length", "4"},
                                 {"", "Offset", "0"}},
                                30));

  std::ofstream(go) << "go\n";
  EXPECT_TRUE(nodes_->WaitFor(client, "accepted\n", 60)) << nodes_->Output(client);
  // The frontend forgets the transaction once it is decided.
  std::string after;
  EXPECT_TRUE(router_testing::WaitUntil(
      [&] {
        after = engines_->Qbx('a', "SHOW TRANSACTION /FRONTEND /FULL");
        return after.find("Frontend transactions:") != std::string::npos && after.find("Tid:") == std::string::npos;
      },
      30))
      << after;
}

}  // namespace
