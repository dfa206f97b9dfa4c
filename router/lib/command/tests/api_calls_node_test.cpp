// An operator drives the channel interface from qbx in a test node: opens a
// channel of the example facility, starts a transaction, sends to the
// example server, receives and prints its reply, accepts, and closes; a
// receive parked in one window ends when another window closes its channel.
#include <signal.h>

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/tests/example_facility.h"
#include "router/lib/kernel/qbx_status.h"
#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace {

using netcfg_testing::Engines;
using router_testing::TestNodes;

class ApiCallsNode : public ::testing::Test {
 protected:
  void SetUp() override {
    StartExampleFacility(&nodes_, &engines_);
    if (IsSkipped() || HasFatalFailure()) return;
    server_ = nodes_->Start('c', {EXAMPLE_SERVER, "EXAMPLE"});
    ASSERT_TRUE(engines_->Shows('c', "SHOW SERVER /FULL", {{"", "Facility", "EXAMPLE"}, {"", "State", "active"}}, 60))
        << nodes_->Output(server_) << engines_->LogText('c');
  }
  void TearDown() override {
    if (server_) nodes_->Kill(server_);
    engines_.reset();
    nodes_.reset();
  }
  // A command program that reads `lines` (printf text) and stays, as a
  // window, until they are done.
  pid_t Window(char node, const std::string& lines) {
    return nodes_->Start(node, {"sh", "-c", "printf '" + lines + "' | " + netcfg_testing::Bin("qbx")},
                         {"CSV_TIMEOUT=600", "QBX_LOG_BUFFER_DISABLE=1"});
  }
  std::unique_ptr<TestNodes> nodes_;
  std::unique_ptr<Engines> engines_;
  pid_t server_ = 0;
};

// Each expected piece in order in `out`.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& pieces) {
  size_t at = 0;
  for (const std::string& p : pieces) {
    const size_t found = out.find(p, at);
    ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": [" << p << "]\n" << out;
    at = found + p.size();
  }
}

// The format handed to the interface with a message: the one built from the
// fields, none (NOFORMAT, or FORMAT with an empty value), or the text as
// typed, which the interface checks against the message's length.
TEST_F(ApiCallsNode, AMessageGoesWithItsBuiltFormatWithNoneOrWithTheTextTyped) {
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string ok = "%QBX-S-OK, normal successful completion\n";
  struct Row {
    const char* what;
    const char* format;
    std::string reply;
  } rows[] = {
      {"typed, longer than the message", " /FORMAT=\"%%SQ%%SQ\"", "%QBX-F-INVDSDEF, invalid data set definition\n"},
      {"typed, not a format", " /FORMAT=\"%%XY\"", "%QBX-F-INVMSGFMT, invalid message format\n"},
      {"built", "", ok},
      {"none", " /NOFORMAT", ok},
      {"empty", " /FORMAT=\"\"", ok},
      {"typed, matching", " /FORMAT=\"%%SL\"", ok},
  };
  std::string lines =
      "QBX_OPEN_CHANNEL /CLIENT /FACILITY=example /CHANNEL_NAME=cli\\n"
      "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=CLI /TIME_OUT_MS=30000\\n"
      "QBX_START_TX /CHANNEL_NAME=CLI\\nSHOW MARK0\\n";
  for (size_t i = 0; i < std::size(rows); ++i)
    lines += "QBX_SEND_TO_SERVER 7/TYPE_OF_FIELD=SIGNED /CHANNEL_NAME=CLI" + std::string(rows[i].format) +
             "\\nSHOW MARK" + std::to_string(i + 1) + "\\n";
  const std::string out = engines_->Qbx('a', lines);
  for (size_t i = 0; i < std::size(rows); ++i) {
    const size_t from = out.find("\\MARK" + std::to_string(i) + "\\");
    const size_t to = out.find("\\MARK" + std::to_string(i + 1) + "\\");
    ASSERT_NE(from, std::string::npos) << out;
    ASSERT_NE(to, std::string::npos) << out;
    const std::string between = out.substr(from, to - from);
    EXPECT_NE(between.find(rows[i].reply), std::string::npos) << rows[i].what << "\n" << out;
  }
}

TEST_F(ApiCallsNode, AnOperatorRunsATransactionAgainstTheExampleServer) {
  if (IsSkipped() || HasFatalFailure()) return;
  // The command server's trace shows the start waiting for transaction ids.
  const std::string mode = engines_->Qbx('a', "SET MODE /UNSUPPORTED\\nSET TRACE /SUBSYSTEM=CIF\\n");
  ASSERT_NE(mode.find("trace started"), std::string::npos) << mode;
  const std::string out = engines_->Qbx(
      'a',
      "QBX_OPEN_CHANNEL /CLIENT /FACILITY=example /CHANNEL_NAME=cli\\n"
      "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=CLI /TIME_OUT_MS=30000\\n"
      "QBX_START_TX /CHANNEL_NAME=CLI\\n"
      "QBX_SEND_TO_SERVER 7/TYPE_OF_FIELD=SIGNED,hello /CHANNEL_NAME=CLI\\n"
      "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=CLI /TIME_OUT_MS=30000\\n"
      "QBX_GET_TID /CHANNEL_NAME=CLI\\n"
      "CALL ACCEPT /CHANNEL_NAME=CLI\\n"
      "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=CLI /TIME_OUT_MS=30000\\n"
      "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=CLI /TIME_OUT_MS=999\\n"
      "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=* /TIME_OUT_MS=1500\\n"
      "SHOW CHANNEL\\n"
      "QBX_CLOSE_CHANNEL /CHANNEL_NAME=CLI\\n"
      "SHOW CHANNEL\\n"
      "QBX_RECEIVE_MESSAGE /TIME_OUT_MS=0\\n");
  const std::string ok = "%QBX-S-OK, normal successful completion\n";
  ExpectInOrder(out, {
                         ok,  // open
                         ok + " channel name:  CLI\n msgsb          \n   msgtype:     qbx_mt_opened\n"
                              "   msglen:      8\n message        \n   status:      normal successful completion\n"
                              "   reason:      0x00000000\n",
                         ok,  // start
                         ok,  // send
                         ok + " channel name:  CLI\n msgsb          \n   msgtype:     qbx_mt_reply\n"
                              "   msglen:      10\n   usrhdl:      0\n   tid:         ",
                         " message        \n   offset  bytes                                            text\n"
                         "   000000  07 00 00 00 68 65 6C 6C 6F 00                    ....hello.      \n",
                         ok + " tid:           ",
                         ok,  // accept
                         ok + " channel name:  CLI\n msgsb          \n   msgtype:     qbx_mt_accepted\n",
                         // Nothing more comes: under a second at once, else after the whole seconds.
                         "%QBX-F-TIMOUT, call to qbx_receive_message timed out\n"
                         "%QBX-F-TIMOUT, call to qbx_receive_message timed out\n",
                         // The empty lines of the command server's replies show.
                         "Channels:\n\n Channel type   Channel name                    (Owner pid)\n"
                         " client         CLI                                     (",
                         ok,  // close
                         "Channels:\n\n Channel type   Channel name                    (Owner pid)\n\n\n"
                         "%QBX-F-INVCHANNEL",
                         ", invalid channel argument\n",
                     });
  // The reply, the id the channel shows and the accepted outcome name one
  // transaction.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("qbx_mt_reply\n.*\n.*\n   tid:         ([0-9a-f,]+)\n"))) << out;
  const std::string tid = m[1];
  EXPECT_NE(out.find(" tid:           " + tid + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("qbx_mt_accepted\n   msglen:      8\n   usrhdl:      0\n   tid:         " + tid + "\n"),
            std::string::npos)
      << out;
  // The example server saw the operator's message.
  EXPECT_TRUE(nodes_->WaitFor(server_, "msg hello tid", 30)) << nodes_->Output(server_);
  EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
  // The first start of the command server waited for its block of ids; the
  // receive of 1500 ms ended on its timer.
  const std::string log = engines_->LogText('a');
  EXPECT_NE(log.find("got tids from acp"), std::string::npos) << log;
  EXPECT_EQ(netcfg_testing::Count(log, "issuing timeout error message!"), 2u) << log;
  EXPECT_EQ(netcfg_testing::Count(log, "cifapi__pseudo_timer_fire() calling"), 1u) << log;
}

// A window is known by its command program's process id (the owner pid
// of SHOW CHANNEL).

// A window's receive waits on a channel opened for every window; another
// window closes the channel: the waiting receive ends with the interface's
// status and its window goes on with its next command.
TEST_F(ApiCallsNode, ClosingAChannelEndsTheReceiveParkedOnIt) {
  if (IsSkipped() || HasFatalFailure()) return;
  // The command server's trace shows when a call is parked.
  const std::string mode = engines_->Qbx('a', "SET MODE /UNSUPPORTED\\nSET TRACE /SUBSYSTEM=CIF\\n");
  ASSERT_NE(mode.find("trace started"), std::string::npos) << mode;
  const size_t parked_before = netcfg_testing::Count(engines_->LogText('a'), "creating receiver");
  const pid_t waiting = Window('a', "QBX_OPEN_CHANNEL /CLIENT /FACILITY=EXAMPLE /CHANNEL_NAME=GCH /GLOBAL_NAME\\n"
            "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=GCH /TIME_OUT_MS=30000\\n"
            "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=GCH\\n"
            "SHOW CHANNEL /ALL_WINDOWS\\n");
  ASSERT_TRUE(nodes_->WaitFor(waiting, "qbx_mt_opened", 60)) << nodes_->Output(waiting);
  ASSERT_TRUE(engines_->LogHas('a', "creating receiver", parked_before + 2, 60)) << engines_->LogText('a');
  // Parked: nothing more comes to the window.
  EXPECT_EQ(nodes_->Output(waiting).find("Channels:"), std::string::npos) << nodes_->Output(waiting);

  const std::string closer = engines_->Qbx('a', "SHOW CHANNEL\\nQBX_CLOSE_CHANNEL /CHANNEL_NAME=gch\\n");
  ExpectInOrder(closer, {" client         GCH                                     (0)\n",
                         "%QBX-S-OK, normal successful completion\n"});
  ASSERT_TRUE(nodes_->WaitFor(waiting, "Channels:", 60)) << nodes_->Output(waiting);
  const std::string out = nodes_->Output(waiting);
  ExpectInOrder(out, {"qbx_mt_opened", "%QBX-F-CHANOTOPE, channel not opened\n",
                      "Channels:\n\n Channel type   Channel name                    (Owner pid)\n"});
  EXPECT_EQ(out.find("channel name:", out.find("CHANOTOPE")), std::string::npos) << out;
  EXPECT_TRUE(engines_->LogHas('a', "destroying receiver", 1, 10)) << engines_->LogText('a');
}

// A window whose command program ends while its receive waits: the
// receive ends with NOACP, and the window check closes the window's own
// channel within its minute; a channel opened for every window stays, and
// another window's receive on it stays parked.
TEST_F(ApiCallsNode, AWindowThatEndsLosesItsParkedReceiveAndItsOwnChannels) {
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string mode = engines_->Qbx('a', "SET MODE /UNSUPPORTED\\nSET TRACE /SUBSYSTEM=CIF\\n");
  ASSERT_NE(mode.find("trace started"), std::string::npos) << mode;
  const pid_t window = Window('a', "QBX_OPEN_CHANNEL /CLIENT /FACILITY=EXAMPLE /CHANNEL_NAME=OWN\\n"
            "QBX_OPEN_CHANNEL /CLIENT /FACILITY=EXAMPLE /CHANNEL_NAME=SHARED /GLOBAL_NAME\\n"
            "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=NONE_SUCH\\n"
            "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=(OWN,SHARED) /TIME_OUT_MS=30000\\n"
            "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=(OWN,SHARED) /TIME_OUT_MS=30000\\n"
            "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=OWN\\n");
  ASSERT_TRUE(nodes_->WaitFor(window, "%QBX-F-NOSUCHCHN, no channel matched NONE_SUCH\n", 60))
      << nodes_->Output(window);
  // Both opened messages were received, then the last receive parked.
  ASSERT_TRUE(router_testing::WaitUntil(
      [&] { return netcfg_testing::Count(nodes_->Output(window), "qbx_mt_opened") == 2; }, 60))
      << nodes_->Output(window);
  ASSERT_TRUE(engines_->LogHas('a', "creating receiver", 3, 60)) << engines_->LogText('a');
  const std::string before = engines_->Qbx('a', "SHOW CHANNEL /ALL_WINDOWS\\n");
  EXPECT_NE(before.find(" client         OWN "), std::string::npos) << before;
  EXPECT_NE(before.find(" client         SHARED "), std::string::npos) << before;
  // Another window sees only the channel opened for every window.
  const std::string other = engines_->Qbx('a', "SHOW CHANNEL\\n");
  EXPECT_EQ(other.find(" OWN "), std::string::npos) << other;
  EXPECT_NE(other.find(" client         SHARED                                  (0)\n"), std::string::npos) << other;

  // A second window parks a receive on the shared channel.
  const pid_t second = Window('a', "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=SHARED\\nSHOW CHANNEL\\n");
  ASSERT_TRUE(engines_->LogHas('a', "creating receiver", 4, 60)) << engines_->LogText('a');

  std::smatch owner;
  ASSERT_TRUE(std::regex_search(before, owner, std::regex(" client         OWN +\\(([0-9]+)\\)"))) << before;
  ASSERT_EQ(kill(static_cast<pid_t>(std::stol(owner[1])), SIGKILL), 0);
  const std::string noacp = "cifapi__trash_a_receiver() - status: " + std::to_string(static_cast<long>(QBX_STS_NOACP));
  EXPECT_TRUE(engines_->LogHas('a', noacp, 1, 30)) << engines_->LogText('a');
  EXPECT_TRUE(engines_->LogHas('a', "lost term_id", 1, 90)) << engines_->LogText('a');
  const std::string after = engines_->Qbx('a', "SHOW CHANNEL /ALL_WINDOWS\\n");
  EXPECT_EQ(after.find(" OWN "), std::string::npos) << after;
  EXPECT_NE(after.find(" client         SHARED "), std::string::npos) << after;
  // Only the lost window's call ended: the second window still waits, until
  // the shared channel is closed.
  EXPECT_EQ(netcfg_testing::Count(engines_->LogText('a'), noacp), 1u) << engines_->LogText('a');
  EXPECT_EQ(nodes_->Output(second).find("Channels:"), std::string::npos) << nodes_->Output(second);
  const std::string closer = engines_->Qbx('a', "QBX_CLOSE_CHANNEL /CHANNEL_NAME=SHARED\\n");
  EXPECT_NE(closer.find("%QBX-S-OK"), std::string::npos) << closer;
  ASSERT_TRUE(nodes_->WaitFor(second, "Channels:", 60)) << nodes_->Output(second);
  EXPECT_NE(nodes_->Output(second).find("%QBX-F-CHANOTOPE, channel not opened\n"), std::string::npos)
      << nodes_->Output(second);
}

// A server window on the backend serves a key range of its own: a client
// window's message for a key of that range reaches it, its reply comes back,
// and both see the transaction accepted.
TEST_F(ApiCallsNode, AServerWindowAnswersAClientWindow) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t server = Window('c', "QBX_OPEN_CHANNEL /SERVER /FACILITY=EXAMPLE /CHANNEL_NAME=SRV /EVENTS=USER /TYPE_OF_KEY=SIGNED "
            "/LOW_BOUND=1000 /HIGH_BOUND=1999\\n"
            "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=SRV /TIME_OUT_MS=30000\\n"
            "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=SRV\\n"
            "QBX_REPLY_TO_CLIENT 1500/TYPE_OF_FIELD=SIGNED,pong /CHANNEL_NAME=SRV\\n"
            "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=SRV /TIME_OUT_MS=60000\\n"
                                 "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=SRV /TIME_OUT_MS=60000\\n");
  ASSERT_TRUE(nodes_->WaitFor(server, "qbx_mt_opened", 60)) << nodes_->Output(server);
  // The client retries until the router knows the new range.
  std::string client;
  const bool replied = router_testing::WaitUntil(
      [&] {
        client = engines_->Qbx('a',
                               "QBX_OPEN_CHANNEL /CLIENT /FACILITY=EXAMPLE /CHANNEL_NAME=C\\n"
                               "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=C /TIME_OUT_MS=30000\\n"
                               "QBX_SEND_TO_SERVER 1500/TYPE_OF_FIELD=SIGNED,ping /CHANNEL_NAME=C /ACCEPT\\n"
                               "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=C /TIME_OUT_MS=30000\\n"
                               "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=C /TIME_OUT_MS=30000\\n");
        return client.find("qbx_mt_reply") != std::string::npos;
      },
      90);
  ASSERT_TRUE(replied) << client << "\n--- server window:\n" << nodes_->Output(server);
  ExpectInOrder(client, {"qbx_mt_reply\n", "   000000  DC 05 00 00 70 6F 6E 67 00", "....pong.",
                         "qbx_mt_accepted\n"});
  ASSERT_TRUE(nodes_->WaitFor(server, "qbx_mt_accepted", 60)) << nodes_->Output(server);
  ExpectInOrder(nodes_->Output(server),
                {"qbx_mt_opened", "qbx_mt_msg1\n", "   000000  DC 05 00 00 70 69 6E 67 00", "....ping.",
                 "%QBX-S-OK, normal successful completion\n", "qbx_mt_accepted\n"});

  // A client's broadcast of event 300 goes out as event 44 (its low byte)
  // to the server window, which asked for the user events.
  // (It is sent again until the engines have passed on the window's
  // subscription.)
  const std::string caster = engines_->Qbx('a',
                                           "QBX_OPEN_CHANNEL /CLIENT /FACILITY=EXAMPLE /CHANNEL_NAME=B /GLOBAL_NAME\\n"
                                           "QBX_RECEIVE_MESSAGE /CHANNEL_NAME=B /TIME_OUT_MS=30000\\n");
  ExpectInOrder(caster, {"%QBX-S-OK, normal successful completion\n", "qbx_mt_opened"});
  std::string cast;
  EXPECT_TRUE(router_testing::WaitUntil(
      [&] {
        cast = engines_->Qbx('a', "QBX_BROADCAST_EVENT hi /EVENT_NUMBER=300 /RECIPIENT_SPEC=* /CHANNEL_NAME=B\\n");
        return nodes_->Output(server).find("qbx_mt_user_event") != std::string::npos ||
               cast.find("%QBX-S-OK") == std::string::npos;
      },
      60));
  EXPECT_NE(cast.find("%QBX-S-OK, normal successful completion\n"), std::string::npos) << cast;
  ASSERT_TRUE(nodes_->WaitFor(server, "qbx_mt_user_event", 10)) << nodes_->Output(server);
  ExpectInOrder(nodes_->Output(server), {"qbx_mt_accepted\n", "%QBX-S-OK, normal successful completion\n",
                                         " channel name:  SRV\n msgsb          \n   msgtype:     qbx_mt_user_event\n"
                                         "   msglen:      3\n   evtnum:      44\n",
                                         "   000000  68 69 00"});
}

}  // namespace
