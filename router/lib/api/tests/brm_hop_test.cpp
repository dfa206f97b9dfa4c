// The hops of a broadcast in an engine of the test process: what each node
// of a hop receives on its link, and the queries the broadcast manager hands
// the query/response manager (seen through a wrapper of qrm_query).
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/api.h"
#include "router/lib/api/brm.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/netcfg/qrm_packet.h"
#include "router/lib/netcfg/rsc_engine.h"
#include "router/lib/netcfg/tests/engine_process.h"
#include "router/lib/netcfg/tests/link_packets.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One call of qrm_query: its nodes in their order, the message's type and
// whether a conversion for older nodes came with it.
struct Query {
  std::vector<ncf_ndb_t*> nodes;
  int dtype;
  bool converts_for_older;
};
std::vector<Query> g_queries;

}  // namespace

// The broadcast manager's start-up, as the engine calls it.
extern "C" void brm_startup(void);
// The routing layer forgets the data of a facility, as when it goes.
void rsc_forget_fad(ncf_fdb_t* f);

extern "C" qbx_status_t __real_qrm_query(qrm_qcr_t* ctx, ncf_ndb_t* const* party_lst, const void* q_msg,
                                         uint32_t q_msg_len, void* q_parm, ncf_fdb_t* fdb, const int* pdtype,
                                         qrm_user_rtn_t user_rtn);
extern "C" qbx_status_t __wrap_qrm_query(qrm_qcr_t* ctx, ncf_ndb_t* const* party_lst, const void* q_msg,
                                         uint32_t q_msg_len, void* q_parm, ncf_fdb_t* fdb, const int* pdtype,
                                         qrm_user_rtn_t user_rtn) {
  Query q{{}, pdtype ? *pdtype : 0, user_rtn != nullptr};
  for (ncf_ndb_t* const* p = party_lst; *p; ++p) q.nodes.push_back(*p);
  g_queries.push_back(q);
  return __real_qrm_query(ctx, party_lst, q_msg, q_msg_len, q_parm, fdb, pdtype, user_rtn);
}

namespace {

constexpr uint32_t kOlderVersion = 19940400;

class BroadcastHops : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool started = false;
    if (started) return;
    started = true;
    netcfg_testing::StartEngineProcess();
    knl_net_define_types();
    qrm_first_call();
    ncf_first_call();
    nio_first_call();
    brm_first_call();
    brm_startup();
  }
  void SetUp() override {
    g_queries.clear();
    fac_ = ncf_add_facility("BF", netcfg_testing::Own(), 2, 0, 0);
    ncf_add_node_to_facility(fac_, netcfg_testing::Own(), nullptr, 2);
    fac_->fdb_status |= FDB_ST_STARTED;
  }
  void TearDown() override {
    rsc_forget_fad(fac_);
    for (ncf_ndb_t* n : nodes_) nio_break_link(n);
    nodes_.clear();
    ncf_reset_databases();
  }
  // A node of the facility with its architecture and version, its link
  // coming up, so that what is sent to it waits in its write buffer.
  ncf_ndb_t* Node(const char* name, int arch, uint32_t version) {
    knl_net_full_id_t id;
    EXPECT_EQ(ncf_AliasedNameToId(name, &id), QBX_STS_OK);
    ncf_add_node_to_facility(fac_, name, &id, 4);
    ncf_ndb_t* n = ncf__get_node_ptr_in_ndb(name);
    n->ndb_arch = static_cast<uint32_t>(arch);
    n->ndb_vers = version;
    n->ndb_status |= NDB_CONNECTING;
    // The facility has a link to the node, under the node's number for it.
    ncf_find_facb(n, fac_)->fac_rfn = 7;
    nodes_.push_back(n);
    return n;
  }
  // The messages waiting on a node's link, each without its packet header.
  static std::vector<Bytes> Received(ncf_ndb_t* n) {
    const size_t prefix = n->ndb_vers < NCF_PROTOCOL_VERSION ? QRM_HDRV2_LEN + 2 : QRM_HDR_LEN + 4;
    std::vector<Bytes> out;
    for (const Bytes& p : netcfg_testing::LinkPackets(n))
      out.push_back(p.size() >= prefix ? Bytes(p.begin() + static_cast<long>(prefix), p.end()) : Bytes());
    return out;
  }
  static void Send(const std::vector<ncf_ndb_t*>& nodes, const Bytes& msg, ncf_fdb_t* f) {
    std::vector<ncf_ndb_t*> list(nodes);
    list.push_back(nullptr);
    brm_query(list.data(), msg.data(), static_cast<uint32_t>(msg.size()), f);
  }

  ncf_fdb_t* fac_ = nullptr;
  std::vector<ncf_ndb_t*> nodes_;
};

// A current node, an older node of this architecture and an older node of
// the older architecture get the broadcast from one query of the current
// message's type: the current node as it was built, the older ones in the
// older form.
TEST_F(BroadcastHops, EveryNodeOfAHopGetsTheBroadcastFromOneQuery) {
  ncf_ndb_t* current = Node("10.1.2.4", ncf_arch_i386, NCF_PROTOCOL_VERSION);
  ncf_ndb_t* older = Node("10.1.2.5", ncf_arch_i386, kOlderVersion);
  ncf_ndb_t* older_arch = Node("10.1.2.6", ncf_arch_qbxv2, kOlderVersion);
  const Bytes msg = brm_build_message(brm_router_to_all_frontends, 9, "SRV", 6, "", "abcd", 4);
  Send({current, older, older_arch}, msg, fac_);
  ASSERT_EQ(g_queries.size(), 1u);
  EXPECT_EQ(std::set<ncf_ndb_t*>(g_queries[0].nodes.begin(), g_queries[0].nodes.end()),
            (std::set<ncf_ndb_t*>{current, older, older_arch}));
  EXPECT_EQ(g_queries[0].dtype, BRM_DT_V3_MESSAGE);
  EXPECT_TRUE(g_queries[0].converts_for_older);
  const std::vector<Bytes> at_current = Received(current);
  ASSERT_EQ(at_current.size(), 1u);
  EXPECT_EQ(at_current[0], msg);
  for (ncf_ndb_t* n : {older, older_arch}) {
    const std::vector<Bytes> got = Received(n);
    ASSERT_EQ(got.size(), 1u) << n->ndb_name;
    ASSERT_EQ(got[0].size(), BRM_V2_HDR_LEN + 4) << n->ndb_name;
    EXPECT_EQ(got[0][0], 2u) << n->ndb_name;               // from a router to the frontends
    EXPECT_EQ(got[0][1 + 9 / 8], 1u << (9 % 8)) << n->ndb_name;  // event 9
    EXPECT_EQ(std::string(got[0].begin() + 28, got[0].begin() + 31), "SRV") << n->ndb_name;
    EXPECT_EQ(std::string(got[0].begin() + BRM_V2_HDR_LEN, got[0].end()), "abcd") << n->ndb_name;
  }
}

// An event of number 128 or above has no bit in the older form's mask: an
// older node gets it with an empty mask.
TEST_F(BroadcastHops, AnEventAbove127GoesToAnOlderNodeWithAnEmptyMask) {
  ncf_ndb_t* older = Node("10.1.2.5", ncf_arch_i386, kOlderVersion);
  const Bytes msg = brm_build_message(brm_router_to_all_frontends, 130, "*", 6, "", nullptr, 0);
  Send({older}, msg, fac_);
  const std::vector<Bytes> got = Received(older);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].size(), BRM_V2_HDR_LEN);
  EXPECT_EQ(Bytes(got[0].begin() + 1, got[0].begin() + 17), Bytes(16, 0));
  uint32_t sts;
  memcpy(&sts, got[0].data() + 20, 4);
  EXPECT_EQ(sts, 1u);
}

// With three routers in the list, three successive broadcasts start with a
// different router each.
TEST_F(BroadcastHops, SuccessiveBroadcastsStartWithADifferentRouterEach) {
  const std::vector<ncf_ndb_t*> routers = {Node("10.1.2.4", ncf_arch_i386, NCF_PROTOCOL_VERSION),
                                           Node("10.1.2.5", ncf_arch_i386, NCF_PROTOCOL_VERSION),
                                           Node("10.1.2.6", ncf_arch_i386, NCF_PROTOCOL_VERSION)};
  const Bytes msg = brm_build_message(brm_backend_to_all_routers, 9, "*", 6, "", "x", 1);
  std::set<ncf_ndb_t*> first;
  for (int i = 0; i < 3; ++i) {
    Send(routers, msg, fac_);
    ASSERT_EQ(g_queries.size(), static_cast<size_t>(i + 1));
    ASSERT_EQ(g_queries.back().nodes.size(), 3u);
    EXPECT_EQ(std::set<ncf_ndb_t*>(g_queries.back().nodes.begin(), g_queries.back().nodes.end()),
              std::set<ncf_ndb_t*>(routers.begin(), routers.end()));
    first.insert(g_queries.back().nodes.front());
  }
  EXPECT_EQ(first.size(), 3u);
}

// A router forwards to every node that the subscriptions name, as they
// name it: a node this router has no link to yet is queried as well.
TEST_F(BroadcastHops, ARouterForwardsToEveryNodeWithAMatchingSubscription) {
  ncf_ndb_t* backend = Node("10.1.2.7", ncf_arch_i386, NCF_PROTOCOL_VERSION);
  rsc_fad_t* d = rsc_facility_up(fac_);
  auto ems = std::make_unique<rsc_ems_t>();
  ems->ems_ndbe = backend;
  ems->kind = 2;  // a backend's
  ems->ems_user_evtnum[9 / 8] = 1u << (9 % 8);
  d->ems.push_back(std::move(ems));
  const Bytes msg = brm_build_message(brm_frontend_to_router, 9, "SRV", 6, "", "abcd", 4);
  brm_route_broadcast(msg.data(), static_cast<uint32_t>(msg.size()), fac_);
  ASSERT_EQ(g_queries.size(), 1u);
  EXPECT_EQ(g_queries[0].nodes, std::vector<ncf_ndb_t*>{backend});
  const std::vector<Bytes> got = Received(backend);
  ASSERT_EQ(got.size(), 1u);
  brm_msg_t m;
  ASSERT_TRUE(brm_decode_message(got[0].data(), got[0].size(), &m));
  EXPECT_EQ(m.routing, brm_router_to_all_backends);
  EXPECT_EQ(m.event_number, 9u);
}

}  // namespace
