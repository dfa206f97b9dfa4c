// A facility whose router calls out, in three test nodes: the example
// client on FE1, the router TR1 with a call-out server, the example server
// on BE1. Every message reaches the call-out server too; the vote is asked
// of the call-out server first and of the backend only once it voted; its
// reject aborts the transaction everywhere; and without a call-out server
// a transaction is refused.
#include <signal.h>
#include <sys/prctl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace {

namespace fs = std::filesystem;
using netcfg_testing::Count;
using netcfg_testing::Engines;
using router_testing::TestNodes;
using router_testing::WaitUntil;

class CallOutNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    nodes_ = std::make_unique<TestNodes>(std::vector<std::string>{"FE1", "TR1", "BE1"});
    if (!nodes_->unavailable().empty()) GTEST_SKIP() << nodes_->unavailable();
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    engines_ = std::make_unique<Engines>(*nodes_, "tcp", "");
    for (char n = 'a'; n <= 'c'; ++n) {
      const std::string out = engines_->Start(
          n, "SET NODE /INACTIVITY_TIMER=9\\nCREATE FACILITY CALLOUT /ROUTER=TR1 /BACKEND=BE1 /FRONTEND=FE1 "
             "/CALL_OUT=ROUTER");
      ASSERT_NE(out.find("FACCREATED"), std::string::npos) << n << ": " << out;
    }
    ASSERT_TRUE(engines_->LogHas('c', "Backend is quorate in facility CALLOUT", 1, 90)) << engines_->LogText('c');
    ASSERT_TRUE(engines_->LogHas('a', "now a router for facility CALLOUT", 1, 90)) << engines_->LogText('a');
    be1_ = nodes_->Start('c', {EXAMPLE_SERVER, "CALLOUT", "0", "999"});
    ASSERT_TRUE(engines_->Shows('c', "SHOW SERVER /FULL", {{"", "Facility", "CALLOUT"}, {"", "State", "active"}}, 60))
        << nodes_->Output(be1_) << engines_->LogText('c');
    callout_ = nodes_->Start('b', {CALLOUT_SERVER, "CALLOUT", "ROUTER", Hold()});
    ASSERT_TRUE(engines_->Shows('b', "SHOW SERVER /FULL", {{"", "Facility", "CALLOUT"}, {"", "State", "active"}}, 60))
        << nodes_->Output(callout_) << engines_->LogText('b');
  }
  void TearDown() override {
    for (pid_t p : {be1_, callout_})
      if (p) nodes_->Kill(p);
    engines_.reset();
    nodes_.reset();
  }
  std::string Hold() const { return (nodes_->dir() / "hold_callout").string(); }
  pid_t Client(const std::string& key, const std::string& text) {
    return nodes_->Start('a', {EXAMPLE_CLIENT, "CALLOUT", key, text});
  }
  std::string All(pid_t client) {
    return "\n--- client:\n" + nodes_->Output(client) + "\n--- BE1:\n" + nodes_->Output(be1_) + "\n--- call-out:\n" +
           nodes_->Output(callout_);
  }

  std::unique_ptr<TestNodes> nodes_;
  std::unique_ptr<Engines> engines_;
  pid_t be1_ = 0, callout_ = 0;
};

TEST_F(CallOutNodes, TheCallOutServerVotesFirstAndCanVetoTheTransaction) {
  // The call-out server keeps its vote back: the backend is not asked yet.
  std::ofstream(Hold()) << "";
  const pid_t client = Client("5", "hello");
  ASSERT_TRUE(nodes_->WaitFor(callout_, "PREPARE", 60)) << All(client);
  EXPECT_NE(nodes_->Output(callout_).find("MSG hello"), std::string::npos) << All(client);
  // (The backend's server may print the message a moment after the call-out
  // server its prepare.)
  EXPECT_TRUE(nodes_->WaitFor(be1_, "msg hello", 30)) << All(client);
  EXPECT_EQ(nodes_->Output(be1_).find("prepare"), std::string::npos) << All(client);
  fs::remove(Hold());
  ASSERT_TRUE(nodes_->WaitFor(client, "accepted\n", 60)) << All(client);
  EXPECT_TRUE(nodes_->WaitFor(be1_, "accepted", 30)) << All(client);
  EXPECT_TRUE(nodes_->WaitFor(callout_, "ACCEPTED", 30)) << All(client);
  EXPECT_EQ(nodes_->Output(client).find("reply: hello\nreply:"), std::string::npos) << "one reply, the backend's";

  // Its reject aborts the transaction on the backend too, with its status.
  const pid_t vetoed = Client("6", "veto");
  ASSERT_TRUE(nodes_->WaitFor(vetoed, "status server aborted transaction", 60)) << All(vetoed);
  EXPECT_NE(nodes_->Output(vetoed).find("rejected\n"), std::string::npos) << All(vetoed);
  EXPECT_TRUE(nodes_->WaitFor(be1_, "msg veto", 30)) << All(vetoed);
  EXPECT_TRUE(nodes_->WaitFor(be1_, "rejected", 30)) << All(vetoed);
  EXPECT_EQ(Count(nodes_->Output(be1_), "accepted"), 1u) << All(vetoed);
}

TEST_F(CallOutNodes, WithoutItsCallOutServerTheRouterRefusesTransactions) {
  nodes_->Kill(callout_);
  callout_ = 0;
  ASSERT_TRUE(WaitUntil(
      [&] { return engines_->Qbx('b', "SHOW SERVER /FULL").find("CALLOUT") == std::string::npos; }, 60))
      << engines_->Qbx('b', "SHOW SERVER /FULL");
  const pid_t client = Client("7", "alone");
  ASSERT_TRUE(nodes_->WaitFor(client, "rejected\n", 60)) << nodes_->Output(client);
  EXPECT_TRUE(nodes_->WaitFor(client, "required call-out server(s) unavailable", 5)) << nodes_->Output(client);
  EXPECT_TRUE(nodes_->WaitFor(be1_, "rejected", 30)) << nodes_->Output(be1_);
}

}  // namespace
