// Broadcasts between the engines of three test nodes: an event from a
// client on the frontend reaches the subscribed servers on the backend, and
// an event from a server reaches the subscribed clients; channels that did
// not subscribe to the event, or whose name does not match the recipient,
// get nothing.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/tests/example_facility.h"
#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

namespace {

using netcfg_testing::Count;
using netcfg_testing::Engines;
using router_testing::TestNodes;

class BrdNodes : public ::testing::Test {
 protected:
  void SetUp() override { StartExampleFacility(&nodes_, &engines_); }
  void TearDown() override {
    for (pid_t p : started_) nodes_->Kill(p);
    engines_.reset();
    nodes_.reset();
  }
  pid_t Listen(char node, const char* kind, const char* name, const char* evtnum) {
    const pid_t p = nodes_->Start(node, {BRD_PROBE, "listen", "EXAMPLE", kind, name, evtnum, "90"});
    started_.push_back(p);
    EXPECT_TRUE(nodes_->WaitFor(p, "ready\n", 60)) << nodes_->Output(p);
    return p;
  }
  // Facility counters of a node, by their names, in their order (-1 for one
  // not shown).
  std::vector<long> Counters(char node, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ",") + n;
    const std::string out = nodes_->RunToEnd(node, {API_PROBE, "items", "fac", "fdb_f_name", "EXAMPLE", list});
    std::vector<long> v;
    for (const std::string& n : names) {
      const size_t at = out.find(n + "=");
      v.push_back(at == std::string::npos ? -1 : std::stol(out.substr(at + n.size() + 1)));
    }
    return v;
  }
  // The facility's broadcast routing counters on a node: destination
  // look-ups and nodes found, receiver look-ups and channels found, events
  // made and broadcasts received for delivery; then the flow-control credit
  // used by broadcasts from a frontend to its router and from a router to
  // its backends.
  std::vector<long> Routing(char node) {
    return Counters(node, {"fdb_cn_rsc_getevtdst_calls", "fdb_cn_rsc_getevtdst_success", "fdb_cn_rsc_getevtrcv_calls",
                           "fdb_cn_rsc_getevtrcv_success", "fdb_cn_bm_ncf_events_rcvd",
                           "fdb_cn_bm_ncf_events_delivered", "fdb_cn_fct_brd_to_tr_credit_used",
                           "fdb_cn_fct_brd_to_be_credit_used"});
  }
  std::unique_ptr<TestNodes> nodes_;
  std::unique_ptr<Engines> engines_;
  std::vector<pid_t> started_;
};

TEST_F(BrdNodes, AnEventReachesTheSubscribedChannelsOfTheOtherRoleAndNoOneElse) {
  if (IsSkipped() || HasFatalFailure()) return;
  // Servers on the backend (first: clients open once the facility has
  // servers): one subscribes to event 9; one to event 7 must not hear what
  // clients hear.
  const pid_t srv = Listen('c', "server", "SRV1", "9");
  const pid_t srv7 = Listen('c', "server", "ABS", "7");
  // Clients on the frontend: two subscribe to event 7, one to event 8.
  const pid_t abc = Listen('a', "client", "ABC", "7");
  const pid_t xyz = Listen('a', "client", "XYZ", "7");
  const pid_t other = Listen('a', "client", "ABD", "8");
  if (HasFailure()) return;

  const std::vector<long> fe0 = Routing('a'), tr0 = Routing('b'), be0 = Routing('c');

  // From a server on the backend to clients named A*.
  const std::string sent = nodes_->RunToEnd('c', {BRD_PROBE, "send", "EXAMPLE", "server", "7", "A*", "to-clients", "20"},
                                            {}, 120);
  EXPECT_NE(sent.find("sent\n"), std::string::npos) << sent;
  EXPECT_TRUE(nodes_->WaitFor(abc, "event 7: to-clients\n", 30)) << nodes_->Output(abc) << engines_->LogText('a');

  // From a client on the frontend to every server.
  const std::string sent2 =
      nodes_->RunToEnd('a', {BRD_PROBE, "send", "EXAMPLE", "client", "9", "*", "to-servers", "20"}, {}, 120);
  EXPECT_NE(sent2.find("sent\n"), std::string::npos) << sent2;
  EXPECT_TRUE(nodes_->WaitFor(srv, "event 9: to-servers\n", 30)) << nodes_->Output(srv) << engines_->LogText('a');

  // No one else: another name, another event number, the other role.
  EXPECT_EQ(nodes_->Output(xyz).find("event"), std::string::npos) << nodes_->Output(xyz);
  EXPECT_EQ(nodes_->Output(other).find("event"), std::string::npos) << nodes_->Output(other);
  EXPECT_EQ(nodes_->Output(srv7).find("event"), std::string::npos) << nodes_->Output(srv7);
  EXPECT_EQ(nodes_->Output(abc).find("to-servers"), std::string::npos) << nodes_->Output(abc);
  for (pid_t p : started_) EXPECT_EQ(nodes_->Output(p).find("Sanitizer"), std::string::npos) << nodes_->Output(p);

  // The probes send their events repeatedly. Each time the router looked
  // up the destinations and found one node, which handed the event to one
  // channel of its own.
  // The sending server's own key range came and went: the router raised
  // the key-range gain and loss to the frontend, where no channel asked
  // for them.
  const std::vector<long> fe = Routing('a'), tr = Routing('b'), be = Routing('c');
  const long range_events = 2;
  const long to_clients = fe[2] - fe0[2] - range_events, to_servers = be[2] - be0[2];
  EXPECT_GE(to_clients, 1);
  EXPECT_GE(to_servers, 1);
  EXPECT_EQ(fe[3] - fe0[3], to_clients);
  EXPECT_EQ(be[3] - be0[3], to_servers);
  EXPECT_EQ(tr[0] - tr0[0], to_clients + to_servers);
  EXPECT_EQ(tr[1] - tr0[1], to_clients + to_servers);
  // The events were made on the nodes of the senders and delivered on the
  // others.
  EXPECT_EQ(fe[5] - fe0[5], to_clients + range_events);
  EXPECT_EQ(be[5] - be0[5], to_servers);
  EXPECT_EQ(be[4] - be0[4], to_clients);
  EXPECT_EQ(fe[4] - fe0[4], to_servers);
  // Each hop of an event to the servers was charged to flow control by the
  // length of its data (its empty format text's four bytes and the ten of
  // "to-servers"), not of the whole message: on the frontend for its router,
  // on the router for the backend.
  EXPECT_EQ(fe[6] - fe0[6], 14 * to_servers);
  EXPECT_EQ(tr[7] - tr0[7], 14 * to_servers);
}

// A frontend that loses its router tells its clients that subscribed to
// router events: the router was lost and the facility is dead to them.
TEST_F(BrdNodes, AFrontendThatLosesItsRouterRaisesRouterEventsToItsClients) {
  if (IsSkipped() || HasFatalFailure()) return;
  Listen('c', "server", "SRV1", "9");  // clients open once the facility has a server
  const pid_t watcher = Listen('a', "client", "WATCH", "QBX");
  const pid_t deaf = Listen('a', "client", "DEAF", "3");
  if (HasFailure()) return;
  ASSERT_TRUE(nodes_->Cut('a', 'b', true));
  EXPECT_TRUE(nodes_->WaitFor(watcher, "router event 99\n", 90)) << nodes_->Output(watcher) << engines_->LogText('a');
  EXPECT_TRUE(nodes_->WaitFor(watcher, "router event 97\n", 10)) << nodes_->Output(watcher);
  EXPECT_EQ(nodes_->Output(deaf).find("router event"), std::string::npos) << nodes_->Output(deaf);
}

// A client that subscribed to router events hears that the last server of
// a key range went: the router raises the key-range-loss event to the
// frontends.
TEST_F(BrdNodes, TheLastServerOfAKeyRangeGoingRaisesTheKeyRangeLossToClients) {
  if (IsSkipped() || HasFatalFailure()) return;
  const pid_t srv = Listen('c', "server", "SRV1", "9");  // clients open once the facility has a server
  const pid_t watcher = Listen('a', "client", "WATCH", "QBX");
  if (HasFailure()) return;
  nodes_->Kill(srv);
  EXPECT_TRUE(nodes_->WaitFor(watcher, "router event 103\n", 60)) << nodes_->Output(watcher) << engines_->LogText('b');
}

// A key range that comes while another is served is heard as gained, and
// as lost when its server goes; the other range stays.
TEST_F(BrdNodes, ASecondKeyRangeComingAndGoingRaisesTheKeyRangeGainAndLossToClients) {
  if (IsSkipped() || HasFatalFailure()) return;
  Listen('c', "server", "SRV1", "9");
  const pid_t watcher = Listen('a', "client", "WATCH", "QBX");
  if (HasFailure()) return;
  const pid_t second = Listen('c', "server", "SRV2", "8");  // keys 8000 to 8999
  if (HasFailure()) return;
  EXPECT_TRUE(nodes_->WaitFor(watcher, "router event 102\n", 60)) << nodes_->Output(watcher) << engines_->LogText('b');
  EXPECT_EQ(nodes_->Output(watcher).find("router event 103"), std::string::npos) << nodes_->Output(watcher);
  nodes_->Kill(second);
  EXPECT_TRUE(nodes_->WaitFor(watcher, "router event 103\n", 60)) << nodes_->Output(watcher) << engines_->LogText('b');
  EXPECT_EQ(Count(nodes_->Output(watcher), "router event 103\n"), 1u) << nodes_->Output(watcher);
}

}  // namespace
