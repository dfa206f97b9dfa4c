// An application in a test node finds the node's engine through the shared
// parameters; its requests reach the engine, which answers each on its
// channel, and the engine goes on serving after an application dies.
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "router/testing/nodes.h"

namespace {

using router_testing::TestNodes;

std::string Qbx() { return std::string(QBX_BIN_DIR) + "/qbx"; }

class ApiNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nodes_.unavailable().empty()) GTEST_SKIP() << nodes_.unavailable();
  }
  void TearDown() override {
    if (nodes_.unavailable().empty()) nodes_.RunToEnd('a', {"sh", "-c", "printf 'STOP QBX\\n' | " + Qbx()});
  }
  TestNodes nodes_;
};

TEST_F(ApiNodeTest, RequestsReachTheEngineAndEndOnTheirChannel) {
  const std::string none = nodes_.RunToEnd('a', {API_PROBE});
  EXPECT_NE(none.find("open no QBXACP process available channel 0"), std::string::npos) << none;

  const std::string started = nodes_.RunToEnd('a', {"sh", "-c", "printf 'START QBX\\n' | " + Qbx()});
  ASSERT_NE(started.find("QBX started"), std::string::npos) << started;
  ASSERT_EQ(nodes_.RoleProcesses('a', "acp").size(), 1u);

  // An application killed while it waits leaves the engine serving.
  const pid_t waiting = nodes_.Start('a', {API_PROBE});
  nodes_.Kill(waiting);

  const std::string out = nodes_.RunToEnd('a', {API_PROBE});
  for (const char* line : {"open normal successful completion channel 1\n",
                           "open type 10 on its channel, status no facility matched",
                           "close after refusal channel not opened\n",
                           "request normal successful completion\n",
                           "request type 10 on its channel, status",
                           "wakeups while idle: several\n",
                           "set function not supported\n",
                           "table of 256, next too many channels",
                           "freed 256, then normal successful completion channel 1\n",
                           "reuse same number\n",
                           "request type 10 on its channel, status at least one data-class definition required\n",
                           "node counters answer 1 of ",
                           "node counters ends after 1 answers, type 10, status normal successful completion\n",
                           "links ends after 0 answers, type 10, status normal successful completion\n",
                           // A selection item that is no field is compared as its name between
                           // question marks: "*" takes the one object.
                           "bad selection ends after 1 answers, type 10, status normal successful completion\n",
                           "reuse type 10 on its channel, status at least one data-class definition required\n",
                           "reuse again receive channel not opened\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n--- output:\n" << out;
  }
  EXPECT_EQ(out.find("terminate"), std::string::npos) << out;

  // Operators are the members of the group "root" here. The user nobody is
  // not one, though its process runs with that group for the node's shared
  // sections: the engine refuses its information request by the user the
  // link belongs to.
  namespace fs = std::filesystem;
  const fs::path home = nodes_.dir() / "node_a";
  {
    const char* old = std::getenv("WINDIR");
    const std::string saved = old ? old : "";
    setenv("WINDIR", home.c_str(), 1);
    platform::registry::WriteString(platform::registry::HKEY_LOCAL_MACHINE,
                                    "SOFTWARE\\Tarventcorp\\QBX\\OPERATOR_GROUP", "", "root");
    if (old) setenv("WINDIR", saved.c_str(), 1);
    else unsetenv("WINDIR");
  }
  fs::permissions(home, fs::perms::all, fs::perm_options::add);
  for (const auto& e : fs::recursive_directory_iterator(home)) fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
  platform::testing::ProgramsForOtherUsers programs({API_PROBE}, {ZENTRIX_LIBRARY});
  const std::string nobody = nodes_.RunToEnd(
      'a', {"sh", "-c", "cd /tmp && setpriv --reuid=65534 --regid=65534 --groups=0 " + programs[API_PROBE].string()},
      {programs.LibraryPath()});
  EXPECT_NE(nobody.find("request type 10 on its channel, status insufficient privileges to run QBX\n"),
            std::string::npos)
      << nobody;
  EXPECT_NE(out.find("probe done"), std::string::npos) << out;
  EXPECT_EQ(nodes_.RoleProcesses('a', "acp").size(), 1u) << "the engine ended";
}

TEST_F(ApiNodeTest, AnApplicationThatStopsReadingDoesNotStallTheEngine) {
  const std::string started = nodes_.RunToEnd('a', {"sh", "-c", "printf 'START QBX\\n' | " + Qbx()});
  ASSERT_NE(started.find("QBX started"), std::string::npos) << started;
  // Small answers, and answers of some 60,000 bytes each: one fills the
  // link's buffer, so that every answer waits for the one before it to go.
  for (const char* size : {"0", "60000"}) {
    SCOPED_TRACE(std::string("answers with an item of ") + size + " bytes");
    const pid_t flood = nodes_.Start('a', {API_PROBE, "flood", size});
    ASSERT_TRUE(nodes_.WaitFor(flood, "asked 200, stopping\n", 30)) << nodes_.Output(flood);
    // Another application is served meanwhile.
    const std::string other = nodes_.RunToEnd('a', {API_PROBE}, {}, 60);
    EXPECT_NE(other.find("node counters ends after 1 answers, type 10, status normal successful completion\n"),
              std::string::npos)
        << other;
    kill(-flood, SIGCONT);
    // The answers waited for it in order: every request ends on its
    // channel, and they follow each other as fast as it reads them.
    EXPECT_TRUE(nodes_.WaitFor(flood, "continued: 200 answers, 200 closed, 200 of them normally\n", 60))
        << nodes_.Output(flood);
    EXPECT_EQ(nodes_.RoleProcesses('a', "acp").size(), 1u) << "the engine ended";
  }
}

// An operator's LIST in the engine shows the messages that wait for an
// application that does not read: its channels' queues under their head,
// each with its counts and its waiting messages; once it reads again, none.
TEST_F(ApiNodeTest, AListInTheEngineShowsTheQueuesOfAnApplicationThatDoesNotRead) {
  const std::string started = nodes_.RunToEnd('a', {"sh", "-c", "printf 'START QBX\\n' | " + Qbx()});
  ASSERT_NE(started.find("QBX started"), std::string::npos) << started;
  const std::string list =
      "printf 'LIST api_channelq_hdr_t:api_channelq_t:*\\nLIST api_channelq_hdr_t:api_channelq_t:api_save_msg_t:msglen\\n' | " +
      Qbx();
  const pid_t flood = nodes_.Start('a', {API_PROBE, "flood", "60000"});
  ASSERT_TRUE(nodes_.WaitFor(flood, "asked 200, stopping\n", 30)) << nodes_.Output(flood);
  std::string out;
  const auto shows_queues = [&] {
    out = nodes_.RunToEnd('a', {"sh", "-c", list});
    return out.find("waitq_bytes:") != std::string::npos && out.find("msglen:") != std::string::npos;
  };
  EXPECT_TRUE(router_testing::WaitUntil(shows_queues, 30)) << out;
  EXPECT_NE(out.find("waitq_length:"), std::string::npos) << out;
  EXPECT_NE(out.find("full_count:"), std::string::npos) << out;
  // The answers to information requests belong to no facility: their
  // queues' records point at no facility entry.
  EXPECT_NE(out.find("fac_id:"), std::string::npos) << out;
  for (size_t at = out.find("fac_id:"); at != std::string::npos; at = out.find("fac_id:", at + 1)) {
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_EQ(line.substr(line.size() - 5), "(nil)") << line;
  }
  kill(-flood, SIGCONT);
  EXPECT_TRUE(nodes_.WaitFor(flood, "continued: 200 answers, 200 closed, 200 of them normally\n", 60))
      << nodes_.Output(flood);
  const auto drained = [&] {
    out = nodes_.RunToEnd('a', {"sh", "-c", list});
    return out.find("Level api_channelq_t") != std::string::npos && out.find("waitq_bytes:") == std::string::npos;
  };
  EXPECT_TRUE(router_testing::WaitUntil(drained, 30)) << out;
}

TEST_F(ApiNodeTest, AWaitingApplicationLearnsAtOnceThatTheEngineIsGone) {
  const std::string started = nodes_.RunToEnd('a', {"sh", "-c", "printf 'START QBX\\n' | " + Qbx()});
  ASSERT_NE(started.find("QBX started"), std::string::npos) << started;
  const pid_t app = nodes_.Start('a', {API_PROBE, "wait"});
  ASSERT_TRUE(nodes_.WaitFor(app, "waiting\n", 30)) << nodes_.Output(app);
  for (pid_t engine : nodes_.RoleProcesses('a', "acp")) kill(engine, SIGKILL);
  // Well before the receive's own time limit of 30 seconds.
  EXPECT_TRUE(nodes_.WaitFor(app, "wait ended: QBX ACP is no longer a viable entity, restart QBX\n", 10))
      << nodes_.Output(app);
  EXPECT_TRUE(nodes_.WaitFor(app, "then request: QBX ACP is no longer a viable entity, restart QBX\n", 10))
      << nodes_.Output(app);
}

// An engine ended by its interrupt signal ends as it ends on STOP QBX: it
// takes back the id it published (before its last calls remove its process
// counter pages), so that an application finds no engine, rather than one
// that is no longer viable.
TEST_F(ApiNodeTest, AnEngineEndedByItsInterruptSignalIsNoLongerPublished) {
  const std::string started = nodes_.RunToEnd('a', {"sh", "-c", "printf 'START QBX\\n' | " + Qbx()});
  ASSERT_NE(started.find("QBX started"), std::string::npos) << started;
  const std::vector<pid_t> engines = nodes_.RoleProcesses('a', "acp");
  ASSERT_EQ(engines.size(), 1u);
  kill(engines[0], SIGINT);
  ASSERT_TRUE(router_testing::WaitUntil([&] { return nodes_.RoleProcesses('a', "acp").empty(); }, 30))
      << "the engine did not end";
  const std::string out = nodes_.RunToEnd('a', {API_PROBE});
  EXPECT_NE(out.find("open no QBXACP process available channel 0"), std::string::npos) << out;
}

}  // namespace
