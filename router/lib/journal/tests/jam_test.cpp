// The journal access manager in an engine of the test process: its users'
// declarations and events, reports of journal opens and closes between
// nodes, user queries and their routing, standby open requests under the
// journal locks, and the routers' dead-backend scan. Messages to other
// nodes are taken from the transport and answered by the test; time runs
// on a manual clock.
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "router/lib/command/cif.h"
#include "router/lib/journal/jam.h"
#include "router/lib/journal/jam_internal.h"
#include "router/lib/journal/jnl.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/txn/crm_rec_msg.h"
#include "router/lib/txn/txn.h"

namespace fs = std::filesystem;
namespace reg = platform::registry;

namespace {

constexpr uint32_t kUser = 77;
const char kQbx[] = "SOFTWARE\\Tarventcorp\\QBX";

struct Sent {
  bool with_response;
  bool answered = false;
  std::vector<ncf_ndb_t*> to;
  std::vector<uint8_t> msg;
  void* parm;
  int dtype = 0;  // the type it went with (0: none)
  jam_msg_view_t v() const {
    jam_msg_view_t out;
    EXPECT_TRUE(jam_read_msg(msg.data(), static_cast<uint32_t>(msg.size()), &out));
    return out;
  }
};
struct Answer {
  uint32_t rsp;
  std::vector<uint8_t> msg;
  int dtype = 0;  // the type it went with (0: none)
  int32_t status() const {
    uint32_t net = 0;
    if (msg.size() == 4) std::memcpy(&net, msg.data(), 4);
    return static_cast<int32_t>(knl_htonl(net));
  }
};
struct UserEvent {
  int32_t event;
  knl_net_full_id_t node;
  ncf_fdb_t* fac;
};
struct UserQuery {
  qrm_rsp_id_t rsp;
  ncf_ndb_t* sender;
  std::string query;
};
struct UserResponse {
  qbx_status_t status;
  std::string data;
  ncf_ndb_t* node;
};

std::vector<Sent> g_sent;
std::vector<Answer> g_answers;
std::vector<UserEvent> g_events;
std::vector<UserQuery> g_queries;
std::vector<UserResponse> g_responses;
bool g_report_opens = false;

qbx_status_t Capture(qrm_qcr_t* ctx, ncf_ndb_t* const* party, const void* msg, uint32_t len, void* parm, ncf_fdb_t*,
                     const int* pdtype) {
  Sent s{ctx == jam_be_query_ctxt(), false, {}, {}, parm, pdtype ? *pdtype : 0};
  for (ncf_ndb_t* const* p = party; *p; ++p) s.to.push_back(*p);
  s.msg.assign(static_cast<const uint8_t*>(msg), static_cast<const uint8_t*>(msg) + len);
  g_sent.push_back(s);
  return QBX_STS_OK;
}
qbx_status_t Respond(const qrm_rsp_id_t* rsp, const void* msg, uint32_t len, const int* pdtype) {
  Answer a{rsp->usecnt, {}, pdtype ? *pdtype : 0};
  if (len) a.msg.assign(static_cast<const uint8_t*>(msg), static_cast<const uint8_t*>(msg) + len);
  g_answers.push_back(a);
  return QBX_STS_OK;
}
qbx_status_t OnEvent(int32_t event, const knl_net_full_id_t* node, ncf_fdb_t* fac) {
  g_events.push_back({event, *node, fac});
  // The transaction manager reports a journal open once it has read it.
  if (event == JAM_EVT_OPEN_JNL && g_report_opens) jam_report_jnl_opened(node, fac);
  return QBX_STS_OK;
}
qbx_status_t OnQuery(qrm_rsp_id_t* rsp, ncf_ndb_t* sender, ncf_fdb_t*, void* q, uint32_t len) {
  g_queries.push_back({*rsp, sender, std::string(static_cast<const char*>(q), len)});
  return QBX_STS_OK;
}
qbx_status_t OnResponse(qbx_status_t sts, void* r, uint32_t len, ncf_ndb_t* node, ncf_fdb_t*) {
  g_responses.push_back({sts, std::string(static_cast<const char*>(r), len), node});
  return QBX_STS_OK;
}

int Same(const knl_net_full_id_t& a, const knl_net_full_id_t* b) { return knl_net_compare_ids(&a, b); }

knl_net_full_id_t IdNamed(const char* address, const char* name) {
  knl_net_full_id_t id{};
  EXPECT_EQ(ncf_AliasedNameToId(address, &id), QBX_STS_OK);
  if (!knl_net_idcac_find_name(&id)) knl_net_idcac_add_id(&id, name);
  return id;
}

class Jam : public ::testing::Test {
 protected:
  // Each test on a clock of its own, later than every one before.
  Jam() : clock_(std::chrono::system_clock::from_time_t(1700000000 + 100000 * ++tests_)), use_(&clock_) {}
  static inline int tests_ = 0;
  static void SetUpTestSuite() {
    router_test::StartKernel();
    // The router engine's start-up of the locks: the doorbell test tells a
    // holder that another process waits for its lock.
    cif_state = 3;
    knl_sys_first_call();
    cif_state = 0;
    knl_net_name_to_id("10.1.2.3", &knl_net_my_full_id);
    knl_net_idcac_add_id(&knl_net_my_full_id, "JAMSELF");
    jam_first_call();
    jam_startup();
  }
  void SetUp() override {
    Settle();
    jam_reset();
    jam_set_transport(Capture);
    jam_set_responder(Respond);
    ASSERT_EQ(jam_declare(kUser, OnEvent, OnQuery, OnResponse), QBX_STS_OK);
    g_sent.clear();
    g_answers.clear();
    g_events.clear();
    g_queries.clear();
    g_responses.clear();
    g_report_opens = false;
    fs::create_directories(Disk());
    ASSERT_TRUE(router_test::SetQbxEntry("JOURNAL_DISKS", Disk()));
  }
  void TearDown() override {
    // Queries the test left unanswered end as if the facility had stopped.
    for (size_t i = 0; i < g_sent.size(); ++i)
      if (g_sent[i].with_response && !g_sent[i].answered) {
        g_sent[i].answered = true;
        jam_qrm_response_handler(QBX_STS_FACSTOPPED, g_sent[i].parm, nullptr, 0, 0, nullptr);
      }
    jam_reset();
    Settle();
    jam_set_transport(nullptr);
    jam_set_responder(nullptr);
    ncf_reset_databases();
    reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, kQbx);
  }
  // Lets every timer run out and every event be handled.
  void Settle() {
    for (int i = 0; i < 50 && (tim_pending(0) || tim_pending(1) || evt_queue_depth(0) || evt_queue_depth(1)); ++i)
      Advance(100);
  }
  void Advance(int secs) {
    clock_.Advance(std::chrono::seconds(secs));
    for (int i = 0; i < 20; ++i) {
      tim_dispatch();
      evt_dispatch();
    }
  }
  void Run() { Advance(0); }
  // This node a backend of JF1 with one router; its own journal opened and
  // reported. The event data of the facility's gain (and loss).
  ncf_cbd_t BackendHoldingItsJournal() {
    Facility(4, {{"TR1", 2}});
    g_report_opens = true;
    ncf_cbd_t cbd{NCF_NDB_SELF, f_};
    jam_cb_handle_ncf_event(env_sbs_ncf, ncf_ev_fac_gain, &cbd, sizeof cbd);
    Run();
    return cbd;
  }

  // This node with `roles` (1 frontend, 2 router, 4 backend) in facility
  // JF1; other nodes by role.
  void Facility(uint32_t roles, std::vector<std::pair<const char*, uint32_t>> others) {
    f_ = ncf_add_facility("JF1", "10.1.2.3", roles, 0, 0);
    ncf_add_node_to_facility(f_, "10.1.2.3", nullptr, roles);
    int i = 0;
    for (auto& [name, role] : others) {
      const std::string address = "10.1.3." + std::to_string(10 + i++);
      knl_net_full_id_t id = IdNamed(address.c_str(), name);
      ncf_add_node_to_facility(f_, address.c_str(), &id, role)->ndb_vers = NCF_PROTOCOL_VERSION;
      addresses_[name] = address;
    }
    f_->fdb_status |= FDB_ST_STARTED;
  }
  ncf_ndb_t* N(const char* name) {
    ncf_ndb_t* n = ncf__get_node_ptr_in_ndb(addresses_.at(name).c_str());
    EXPECT_NE(n, nullptr) << name;
    return n;
  }
  const knl_net_full_id_t& Id(const char* name) { return *N(name)->ndb_idp; }
  knl_net_full_id_t OwnId() {
    knl_net_full_id_t id;
    knl_net_get_my_full_id(&id);
    return id;
  }
  // A node's link to this one as a router of the facility came up.
  void Reachable(const char* name) { ncf_find_facb(N(name), f_)->fac_event_bits |= EV_BE_RTR_GAIN; }

  std::vector<uint8_t> UpMsg(uint8_t code, const knl_net_full_id_t& jnl, const knl_net_full_id_t& opener,
                             uint8_t hops, bool suppress = false) {
    jam_qmc_jnl_up_msg_t m{};
    m.hdr.code = code;
    m.hdr.jnl_node_id = jnl;
    m.opener_node_id = opener;
    m.nr_hops = hops;
    m.suppress_brd = suppress;
    const auto* b = reinterpret_cast<const uint8_t*>(&m);
    return {b, b + sizeof m};
  }
  std::vector<uint8_t> QueryMsg(const knl_net_full_id_t& jnl, uint8_t dsp, const std::string& q) {
    jam_qmc_usr_qry_hdr_t h{};
    h.hdr.code = QMC_USR_QRY;
    h.hdr.jnl_node_id = jnl;
    h.usr_qry_len = static_cast<uint32_t>(q.size());
    h.h_len = sizeof h;
    h.dsp_code = dsp;
    std::vector<uint8_t> m(sizeof h + q.size());
    std::memcpy(m.data(), &h, sizeof h);
    std::memcpy(m.data() + sizeof h, q.data(), q.size());
    return m;
  }
  std::vector<uint8_t> SbyMsg(const knl_net_full_id_t& jnl, bool force) {
    jam_qmc_sby_open_req_msg_t m{};
    m.hdr.code = QMC_SBY_OPEN_REQ;
    m.hdr.jnl_node_id = jnl;
    m.force_open = force;
    const auto* b = reinterpret_cast<const uint8_t*>(&m);
    return {b, b + sizeof m};
  }
  qbx_status_t Deliver(std::vector<uint8_t> m, const char* from, uint32_t rsp = 0) {
    qrm_rsp_id_t id{rsp, JAM_DSP_CODE};
    return jam_qrm_query_handler(&id, m.data(), static_cast<uint32_t>(m.size()), N(from), f_, 0);
  }
  // As the query/response manager hands over a query of an older peer:
  // through the journal's conversion, in a buffer of the manager's size.
  qbx_status_t DeliverFromOlder(std::vector<uint8_t> m, const char* from, uint32_t rsp = 0) {
    const uint32_t len = static_cast<uint32_t>(m.size());
    std::vector<uint8_t> host(len + len / 5 + 100 + 536);
    uint32_t hlen = static_cast<uint32_t>(host.size());
    uintptr_t user = 0;
    const qbx_status_t sts = jam_v2cnvrt_query(N(from), m.data(), len, host.data(), &hlen, &user);
    if (QBX_STATUS_FAILED(sts)) return sts;
    qrm_rsp_id_t id{rsp, JAM_DSP_CODE};
    return jam_qrm_query_handler(&id, host.data(), hlen, N(from), f_, user);
  }
  // Answers the sent message `i` (it expects a response).
  void Answer(size_t i, qbx_status_t sts, const std::string& data, const char* from) {
    ASSERT_LT(i, g_sent.size());
    ASSERT_TRUE(g_sent[i].with_response);
    std::vector<uint8_t> b(data.begin(), data.end());
    g_sent[i].answered = true;
    jam_qrm_response_handler(sts, g_sent[i].parm, b.empty() ? nullptr : b.data(), static_cast<uint32_t>(b.size()), 0,
                             N(from));
  }
  void AnswerStatus(size_t i, qbx_status_t sts, const char* from) {
    uint32_t net = knl_htonl(static_cast<uint32_t>(sts));
    Answer(i, QRM_STS_NORMAL, std::string(reinterpret_cast<const char*>(&net), 4), from);
  }
  std::vector<int32_t> EventsFor(const knl_net_full_id_t& node) {
    std::vector<int32_t> out;
    for (const UserEvent& e : g_events)
      if (knl_net_compare_ids(&e.node, &node) == 0) out.push_back(e.event);
    return out;
  }
  // Defines a journal for `node` on the test disk, as that node would.
  void DefineJournalOf(const knl_net_full_id_t& node) {
    knl_net_full_id_t me = knl_net_my_full_id;
    knl_net_my_full_id = node;
    jnl_all_disks_description_t d{};
    d.nr_disks = 1;
    std::snprintf(d.dskdsc[0].dde_disk_name, sizeof d.dskdsc[0].dde_disk_name, "%s", Disk().c_str());
    d.dskdsc[0].dde_disk_name_length = static_cast<uint32_t>(Disk().size());
    d.dskdsc[0].dde_desi_nr_blox = d.dskdsc[0].dde_maxi_nr_blox = 1000;
    qbx_status_t sts = jnl_create_journal(&d);
    knl_net_my_full_id = me;
    ASSERT_EQ(sts, QBX_STS_OK);
  }
  std::string Disk() { return (tmp_.path() / "disk").string() + "/"; }

  platform::ManualClock clock_;
  platform::ScopedClock use_;
  platform::testing::TempDir tmp_;
  ncf_fdb_t* f_ = nullptr;
  std::map<std::string, std::string> addresses_;  // test names of the nodes
};

// --- Declarations ------------------------------------------------------------------

TEST_F(Jam, CodesAreDeclaredOnceAndBelow255) {
  EXPECT_THROW(jam_declare(kUser, nullptr, nullptr, nullptr), router_test::KnlFatal);
  EXPECT_THROW(jam_declare(255, OnEvent, nullptr, nullptr), router_test::KnlFatal);
  EXPECT_EQ(jam_declare(254, nullptr, nullptr, nullptr), QBX_STS_OK);
  Facility(2, {{"BE1", 4}});
  EXPECT_THROW(jam_query(12, &knl_net_my_full_id, f_, "q", 1), router_test::KnlFatal);
}

// The messages are registered at the sizes they travel with, the blocks and
// the code enumeration with them, from 1901 on without a gap.
TEST_F(Jam, RecordAndMessageTypesAreRegistered) {
  struct Case {
    int dtype;
    uint32_t size;
  } messages[] = {{1914, 82}, {1915, 92}, {1916, 168}, {1917, 88}};
  for (const Case& c : messages) EXPECT_EQ(ddc_dtype_to_size(c.dtype), c.size) << c.dtype;
  for (int dtype = 1901; dtype <= 1917; ++dtype) EXPECT_NE(ddc_dtype_to_dsdef(dtype), nullptr) << dtype;
}

// --- Reports of opens and closes --------------------------------------------------------

TEST_F(Jam, ABackendsOpenBecomesKnownToTheRouterAndIsPassedOnOnce) {
  Facility(2, {{"BE1", 4}, {"BE2", 4}});
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &Id("BE1")), nullptr);
  EXPECT_EQ(Deliver(UpMsg(QMC_JNL_UP, Id("BE1"), Id("BE1"), 1), "BE1"), QBX_STS_OK);
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &Id("BE1")), N("BE1"));
  Run();
  EXPECT_EQ(EventsFor(Id("BE1")), std::vector<int32_t>{JAM_EVT_JNL_UP});
  EXPECT_EQ(g_events[0].fac, f_);
  // Passed on to the facility's backends with one hop more.
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_FALSE(g_sent[0].with_response);
  EXPECT_EQ(g_sent[0].to, (std::vector<ncf_ndb_t*>{N("BE1"), N("BE2")}));
  jam_msg_view_t v = g_sent[0].v();
  EXPECT_EQ(v.code, QMC_JNL_UP);
  EXPECT_EQ(v.nr_hops, 2u);
  EXPECT_EQ(knl_net_compare_ids(&v.opener_node_id, &Id("BE1")), 0);
  EXPECT_FALSE(v.suppress_brd);
  // The same report again changes nothing and goes nowhere.
  Deliver(UpMsg(QMC_JNL_UP, Id("BE1"), Id("BE1"), 1), "BE1");
  Run();
  EXPECT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_sent.size(), 1u);
}

TEST_F(Jam, ReportsStopAfterTwoHopsAndTheShorterWayWins) {
  Facility(2, {{"BE1", 4}, {"BE2", 4}});
  Deliver(UpMsg(QMC_JNL_UP, Id("BE2"), Id("BE2"), 2), "BE1");
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &Id("BE2")), N("BE1"));
  EXPECT_TRUE(g_sent.empty());
  Deliver(UpMsg(QMC_JNL_UP, Id("BE2"), Id("BE2"), 1), "BE2");
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &Id("BE2")), N("BE2"));
  Run();
  EXPECT_EQ(EventsFor(Id("BE2")), std::vector<int32_t>{JAM_EVT_JNL_UP});  // known once
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].v().nr_hops, 2u);
}

TEST_F(Jam, ACloseFromTheHoldersWayTakesTheJournalDownAndAStaleOneIsAnsweredUp) {
  Facility(2, {{"BE1", 4}, {"BE2", 4}});
  Deliver(UpMsg(QMC_JNL_UP, Id("BE1"), Id("BE1"), 1), "BE1");
  g_sent.clear();
  // A close from another neighbour is stale: the journal is still up.
  Deliver(UpMsg(QMC_JNL_DOWN, Id("BE1"), Id("BE1"), 1), "BE2");
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &Id("BE1")), N("BE1"));
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].v().code, QMC_JNL_UP);
  EXPECT_EQ(g_sent[0].v().nr_hops, 2u);
  g_sent.clear();
  Deliver(UpMsg(QMC_JNL_DOWN, Id("BE1"), Id("BE1"), 1), "BE1");
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &Id("BE1")), nullptr);
  Run();
  EXPECT_EQ(EventsFor(Id("BE1")), (std::vector<int32_t>{JAM_EVT_JNL_UP, JAM_EVT_JNL_DOWN}));
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].v().code, QMC_JNL_DOWN);
  EXPECT_EQ(g_sent[0].v().nr_hops, 2u);
}

TEST_F(Jam, ASuppressedReportIsRecordedButNotPassedOn) {
  Facility(2, {{"BE1", 4}, {"BE2", 4}});
  Deliver(UpMsg(QMC_JNL_UP, Id("BE1"), Id("BE1"), 1, true), "BE1");
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &Id("BE1")), N("BE1"));
  EXPECT_TRUE(g_sent.empty());
  Deliver(UpMsg(QMC_JNL_DOWN, Id("BE1"), Id("BE1"), 1, true), "BE1");
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &Id("BE1")), nullptr);
  EXPECT_TRUE(g_sent.empty());
}

// --- The own journal on a backend ----------------------------------------------------------

TEST_F(Jam, ABackendOpensItsOwnJournalReportsItAndClosesItWithTheFacility) {
  Facility(4, {{"TR1", 2}, {"TR2", 2}});
  g_report_opens = true;
  ncf_cbd_t cbd{NCF_NDB_SELF, f_};
  jam_cb_handle_ncf_event(env_sbs_ncf, ncf_ev_fac_gain, &cbd, sizeof cbd);
  Run();
  EXPECT_EQ(EventsFor(OwnId()), (std::vector<int32_t>{JAM_EVT_OPEN_JNL, JAM_EVT_JNL_UP}));
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &knl_net_my_full_id), NCF_NDB_SELF);
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].to, (std::vector<ncf_ndb_t*>{N("TR1"), N("TR2")}));
  EXPECT_EQ(g_sent[0].v().nr_hops, 1u);
  EXPECT_EQ(Same(g_sent[0].v().opener_node_id, &knl_net_my_full_id), 0);
  // While the engine holds its journal, maintenance cannot have it.
  knl_lksb_t owner, standby;
  EXPECT_NE(jam_grab_jnl_lock(nullptr, &owner, &standby), QBX_STS_OK);
  // Our own report coming back from a router is an echo.
  Deliver(UpMsg(QMC_JNL_UP, OwnId(), OwnId(), 2), "TR1");
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &knl_net_my_full_id), NCF_NDB_SELF);
  g_sent.clear();
  g_events.clear();
  jam_cb_handle_ncf_event(env_sbs_ncf, ncf_ev_fac_loss, &cbd, sizeof cbd);
  Run();
  EXPECT_EQ(EventsFor(OwnId()), (std::vector<int32_t>{JAM_EVT_CLOSE_JNL, JAM_EVT_JNL_DOWN}));
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].v().code, QMC_JNL_DOWN);
  // The lock is let go with the journal.
  ASSERT_EQ(jam_grab_jnl_lock(nullptr, &owner, &standby), QBX_STS_OK);
  jam_free_jnl_lock(&owner, &standby);
}

// --- User queries -------------------------------------------------------------------------------

TEST_F(Jam, AUserQueryGoesToTheHoldersNeighbourWithItsHeaderAndItsAnswerComesBack) {
  Facility(2, {{"BE1", 4}, {"BE2", 4}});
  Deliver(UpMsg(QMC_JNL_UP, Id("BE1"), Id("BE1"), 1), "BE1");
  g_sent.clear();
  ASSERT_EQ(jam_query(kUser, &Id("BE1"), f_, "query-1", 7), QBX_STS_OK);
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_TRUE(g_sent[0].with_response);
  EXPECT_EQ(g_sent[0].to, std::vector<ncf_ndb_t*>{N("BE1")});
  ASSERT_EQ(g_sent[0].msg.size(), 92u + 7u);
  jam_qmc_usr_qry_hdr_t h;
  std::memcpy(&h, g_sent[0].msg.data(), sizeof h);
  EXPECT_EQ(h.hdr.code, QMC_USR_QRY);
  EXPECT_EQ(h.h_len, 92u);
  EXPECT_EQ(h.usr_qry_len, 7u);
  EXPECT_EQ(h.dsp_code, kUser);
  EXPECT_EQ(knl_net_compare_ids(&h.hdr.jnl_node_id, &Id("BE1")), 0);
  EXPECT_EQ(std::string(g_sent[0].msg.begin() + 92, g_sent[0].msg.end()), "query-1");
  // An empty answer while the holder is known: asked again 5 seconds later.
  Answer(0, QRM_STS_NORMAL, "", "BE1");
  EXPECT_TRUE(g_responses.empty());
  Advance(4);
  EXPECT_EQ(g_sent.size(), 1u);
  Advance(1);
  ASSERT_EQ(g_sent.size(), 2u);
  EXPECT_EQ(g_sent[1].msg, g_sent[0].msg);
  Answer(1, QRM_STS_NORMAL, "answer", "BE1");
  ASSERT_EQ(g_responses.size(), 1u);
  EXPECT_EQ(g_responses[0].status, JAM_STS_SUCCESS);
  EXPECT_EQ(g_responses[0].data, "answer");
  EXPECT_EQ(g_responses[0].node, N("BE1"));
}

TEST_F(Jam, ABackendWithoutAKnownHolderAsksItsFirstRouterThenGivesUp) {
  Facility(4, {{"TR1", 2}, {"TR2", 2}});
  Reachable("TR2");
  ASSERT_EQ(jam_query(kUser, &Id("TR1"), f_, "q", 1), QBX_STS_OK);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(g_sent.size(), i + 1);
    EXPECT_EQ(g_sent[i].to, std::vector<ncf_ndb_t*>{N("TR2")});
    EXPECT_TRUE(g_responses.empty());
    Answer(i, QRM_STS_LINKFAIL, "", "TR2");
    Advance(5);
  }
  EXPECT_EQ(g_sent.size(), 3u);  // the first try and two more
  ASSERT_EQ(g_responses.size(), 1u);
  EXPECT_EQ(g_responses[0].status, JAM_STS_JNLNODEUNREACH);
  EXPECT_EQ(g_responses[0].data, "q");  // the original query
}

TEST_F(Jam, WithNoRouterAUserQueryFailsAtOnce) {
  Facility(4, {{"TR1", 2}});  // configured, not reachable
  ASSERT_EQ(jam_query(kUser, &Id("TR1"), f_, "orig", 4), QBX_STS_OK);
  EXPECT_TRUE(g_sent.empty());
  ASSERT_EQ(g_responses.size(), 1u);
  EXPECT_EQ(g_responses[0].status, JAM_STS_NOROUTERAVA);
  EXPECT_EQ(g_responses[0].data, "orig");
}

TEST_F(Jam, ARouterForwardsAQueryTowardsTheHolderAndRelaysTheAnswer) {
  Facility(2, {{"BE1", 4}, {"BE2", 4}});
  Deliver(UpMsg(QMC_JNL_UP, Id("BE1"), Id("BE1"), 1), "BE1");
  g_sent.clear();
  const std::vector<uint8_t> q = QueryMsg(Id("BE1"), kUser, "rq");
  EXPECT_EQ(Deliver(q, "BE2", 41), QBX_STS_OK);
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].to, std::vector<ncf_ndb_t*>{N("BE1")});
  EXPECT_EQ(g_sent[0].msg, q);  // the whole message
  EXPECT_EQ(g_sent[0].dtype, JAM_DT_USR_QRY_HDR);
  Answer(0, QRM_STS_NORMAL, "rsp", "BE1");
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0].rsp, 41u);
  EXPECT_EQ(g_answers[0].dtype, static_cast<int>(CRM_DT_REC_RSP));  // relayed as a recovery answer
  EXPECT_EQ(std::string(g_answers[0].msg.begin(), g_answers[0].msg.end()), "rsp");
  // A failed forward is answered empty, except when the facility stopped.
  struct Case {
    qbx_status_t sts;
    size_t answers;
  } cases[] = {{QRM_STS_LINKFAIL, 1}, {QBX_STS_FACSTOPPED, 0}};
  for (const Case& c : cases) {
    g_sent.clear();
    g_answers.clear();
    Deliver(q, "BE2", 42);
    Answer(0, c.sts, "", "BE1");
    ASSERT_EQ(g_answers.size(), c.answers);
    if (c.answers) {
      EXPECT_TRUE(g_answers[0].msg.empty());
    }
  }
  // No holder known, or an undeclared user: an empty answer at once.
  g_sent.clear();
  g_answers.clear();
  Deliver(QueryMsg(Id("BE2"), kUser, "x"), "BE1", 43);
  Deliver(QueryMsg(Id("BE1"), 99, "x"), "BE2", 44);
  EXPECT_TRUE(g_sent.empty());
  ASSERT_EQ(g_answers.size(), 2u);
  EXPECT_TRUE(g_answers[0].msg.empty() && g_answers[1].msg.empty());
  EXPECT_TRUE(g_queries.empty());
}

TEST_F(Jam, TheHolderGivesAQueryToItsUserAndItsAnswerGoesBack) {
  ncf_cbd_t cbd = BackendHoldingItsJournal();
  ASSERT_EQ(jam_get_jnl_ndbptr(f_, &knl_net_my_full_id), NCF_NDB_SELF);
  EXPECT_EQ(Deliver(QueryMsg(OwnId(), kUser, "recover?"), "TR1", 51), QBX_STS_OK);
  ASSERT_EQ(g_queries.size(), 1u);
  EXPECT_EQ(g_queries[0].query, "recover?");
  EXPECT_EQ(g_queries[0].sender, N("TR1"));
  EXPECT_EQ(jam_respond(&g_queries[0].rsp, "yes", 3, 1534), QBX_STS_OK);
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0].rsp, 51u);
  EXPECT_EQ(std::string(g_answers[0].msg.begin(), g_answers[0].msg.end()), "yes");
  jam_cb_handle_ncf_event(env_sbs_ncf, ncf_ev_fac_loss, &cbd, sizeof cbd);
  Run();
}

// A query for the journal this node holds (its own) goes to its user here,
// never over a link, and the answer comes back here; both from the event
// loop, not from within the call.
TEST_F(Jam, AQueryForTheJournalHeldHereIsAnsweredHere) {
  ncf_cbd_t cbd = BackendHoldingItsJournal();
  ASSERT_EQ(jam_get_jnl_ndbptr(f_, &knl_net_my_full_id), NCF_NDB_SELF);
  g_sent.clear();
  ASSERT_EQ(jam_query(kUser, &knl_net_my_full_id, f_, "own?", 4), QBX_STS_OK);
  EXPECT_TRUE(g_queries.empty());
  Run();
  EXPECT_TRUE(g_sent.empty());
  ASSERT_EQ(g_queries.size(), 1u);
  EXPECT_EQ(g_queries[0].query, "own?");
  EXPECT_EQ(g_queries[0].sender, NCF_NDB_SELF);
  EXPECT_EQ(jam_respond(&g_queries[0].rsp, "mine", 4, 1534), QBX_STS_OK);
  EXPECT_TRUE(g_responses.empty());
  Run();
  EXPECT_TRUE(g_answers.empty());
  ASSERT_EQ(g_responses.size(), 1u);
  EXPECT_EQ(g_responses[0].status, JAM_STS_SUCCESS);
  EXPECT_EQ(g_responses[0].data, "mine");
  EXPECT_EQ(g_responses[0].node, NCF_NDB_SELF);
  // An answer to a query that is no longer waited for goes nowhere.
  EXPECT_EQ(jam_respond(&g_queries[0].rsp, "late", 4, 1534), QBX_STS_OK);
  Run();
  EXPECT_EQ(g_responses.size(), 1u);
  jam_cb_handle_ncf_event(env_sbs_ncf, ncf_ev_fac_loss, &cbd, sizeof cbd);
  Run();
}

// Messages whose lengths do not hold together reach no user.
TEST_F(Jam, MessagesAreCheckedAgainstTheirLength) {
  Facility(4, {{"TR1", 2}});
  std::vector<uint8_t> q = QueryMsg(OwnId(), kUser, "abc");
  struct Case {
    const char* what;
    std::vector<uint8_t> msg;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"header cut", std::vector<uint8_t>(q.begin(), q.begin() + 81)});
  cases.push_back({"query header cut", std::vector<uint8_t>(q.begin(), q.begin() + 91)});
  std::vector<uint8_t> long_len = q;
  long_len[84] = 4;  // usr_qry_len beyond the message
  cases.push_back({"query length beyond", long_len});
  std::vector<uint8_t> bad_h = q;
  bad_h[88] = 200;  // h_len beyond the message
  cases.push_back({"header length beyond", bad_h});
  bad_h[88] = 10;  // h_len inside the header
  cases.push_back({"header length short", bad_h});
  std::vector<uint8_t> up = UpMsg(QMC_JNL_UP, Id("TR1"), Id("TR1"), 1);
  cases.push_back({"report cut", std::vector<uint8_t>(up.begin(), up.end() - 1)});
  std::vector<uint8_t> sby = SbyMsg(Id("TR1"), false);
  cases.push_back({"standby request cut", std::vector<uint8_t>(sby.begin(), sby.end() - 1)});
  std::vector<uint8_t> unknown = sby;
  unknown[0] = 4;
  cases.push_back({"unknown code", unknown});
  for (const Case& c : cases) {
    EXPECT_TRUE(QBX_STATUS_FAILED(Deliver(c.msg, "TR1", 60))) << c.what;
  }
  EXPECT_TRUE(g_queries.empty());
  EXPECT_TRUE(g_answers.empty());
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &Id("TR1")), nullptr);
}

// An older peer's message in another data form is converted by the type
// of its code before it is read (the journal's conversion that the
// query/response manager calls for older peers): here this node takes the
// form of a big-endian machine and the peer that of an older one, whose
// numbers come in the other byte order. A user query gets its length right
// and its own bytes unchanged; a message that cannot be converted is
// dropped. The handler itself reads what it gets in this node's form: a
// current peer's sender converted it already.
TEST_F(Jam, MessagesOfAPeerOfAnotherDataFormAreConvertedByTheirType) {
  ncf_cbd_t cbd = BackendHoldingItsJournal();
  ASSERT_EQ(jam_get_jnl_ndbptr(f_, &knl_net_my_full_id), NCF_NDB_SELF);
  const uint32_t own_arch = NCF_NDB_SELF->ndb_arch;
  NCF_NDB_SELF->ndb_arch = DDC_ARCH_SPARC;
  N("TR1")->ndb_arch = DDC_ARCH_V2_YLZ;
  auto swap16 = [](std::vector<uint8_t>& m, size_t at) { std::swap(m[at], m[at + 1]); };
  auto swap32 = [](std::vector<uint8_t>& m, size_t at) {
    std::swap(m[at], m[at + 3]);
    std::swap(m[at + 1], m[at + 2]);
  };
  std::vector<uint8_t> q = QueryMsg(OwnId(), kUser, "recover?");
  swap16(q, 2);   // jnl_node_id.size
  swap16(q, 4);   // jnl_node_id.cpl_flg
  swap32(q, 84);  // usr_qry_len
  EXPECT_EQ(DeliverFromOlder(q, "TR1", 52), QBX_STS_OK);
  ASSERT_EQ(g_queries.size(), 1u);
  EXPECT_EQ(g_queries[0].query, "recover?");
  // Too short for its type, or an unknown code: dropped.
  std::vector<uint8_t> cut(q.begin(), q.begin() + 90);
  EXPECT_TRUE(QBX_STATUS_FAILED(DeliverFromOlder(cut, "TR1", 53)));
  std::vector<uint8_t> unknown = q;
  unknown[0] = 9;
  EXPECT_TRUE(QBX_STATUS_FAILED(DeliverFromOlder(unknown, "TR1", 54)));
  EXPECT_EQ(g_queries.size(), 1u);
  // Handed to the handler itself it is not converted again: the swapped
  // length runs past the message, and the query is refused.
  EXPECT_TRUE(QBX_STATUS_FAILED(Deliver(q, "TR1", 55)));
  EXPECT_EQ(g_queries.size(), 1u);
  // In this node's form the handler reads it as it is.
  EXPECT_EQ(Deliver(QueryMsg(OwnId(), kUser, "recover?"), "TR1", 56), QBX_STS_OK);
  EXPECT_EQ(g_queries.size(), 2u);
  NCF_NDB_SELF->ndb_arch = own_arch;
  N("TR1")->ndb_arch = ncf_arch_unknown;
  jam_cb_handle_ncf_event(env_sbs_ncf, ncf_ev_fac_loss, &cbd, sizeof cbd);
  Run();
}

// Every message goes with the type of its code, and the query/response
// manager converts a user query by it for a node of another byte order:
// the header says its own converted length and the recovery query's, the
// recovery query and its bad key ranges are converted behind it. A user
// query that does not hold what its header promises is not sent there.
TEST_F(Jam, AUserQueryGoesWithItsTypeAndReachesAnotherByteOrderConverted) {
  crm_init_ddc_data();
  Facility(2, {{"BE1", 4}});
  EXPECT_EQ(Deliver(UpMsg(QMC_JNL_UP, Id("BE1"), Id("BE1"), 1), "BE1"), QBX_STS_OK);
  Run();
  for (const Sent& s : g_sent) EXPECT_EQ(s.dtype, jam_msg_dtype(s.msg.at(0)));
  const size_t first = g_sent.size();
  crm_rec_qry_msg_t rq{};
  rq.code = 0x01020304;
  rq.record_nr = 0x0102;
  const std::vector<uint8_t> user = crm_build_rec_qry(rq, {0x0A0B0C0D, 0x11121314});
  const uint32_t hdr = sizeof(jam_qmc_usr_qry_hdr_t);
  ASSERT_EQ(jam_query(kUser, &Id("BE1"), f_, user.data(), static_cast<uint32_t>(user.size())), QBX_STS_OK);
  Run();
  ASSERT_EQ(g_sent.size(), first + 1);
  const Sent& sent = g_sent.back();
  EXPECT_EQ(sent.dtype, JAM_DT_USR_QRY_HDR);
  ncf_ndb_t sparc;
  sparc.ndb_arch = DDC_ARCH_SPARC;
  sparc.ndb_vers = NCF_PROTOCOL_VERSION;
  const std::vector<uint8_t> m = sent.msg;
  const int dtype = sent.dtype;
  ASSERT_EQ(m.size(), hdr + user.size());
  std::vector<uint8_t> out;
  ASSERT_EQ(qrm_marshal_output_msg(&sparc, m.data(), static_cast<uint32_t>(m.size()), &dtype, nullptr,
                                   nullptr, &out),
            1);
  ASSERT_EQ(out.size(), m.size());
  auto word = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, out.data() + at, 4);
    return v;
  };
  EXPECT_EQ(out[offsetof(jam_qmc_usr_qry_hdr_t, h_len)], hdr);
  EXPECT_EQ(word(offsetof(jam_qmc_usr_qry_hdr_t, usr_qry_len)), __builtin_bswap32(CRM_REC_QRY_LEN + 8));
  EXPECT_EQ(word(hdr), __builtin_bswap32(0x01020304u));
  EXPECT_EQ(word(hdr + CRM_REC_QRY_LEN), __builtin_bswap32(0x0A0B0C0Du));
  EXPECT_EQ(word(hdr + CRM_REC_QRY_LEN + 4), __builtin_bswap32(0x11121314u));
  // The caller's message is left as it was.
  EXPECT_EQ(std::vector<uint8_t>(m.begin() + hdr, m.end()), user);
  // Refused for that node: a recovery query cut short, more bad key ranges
  // than follow it.
  std::vector<uint8_t> more = user;
  const uint16_t many = 3;
  std::memcpy(more.data() + offsetof(crm_rec_qry_msg_t, nr_bad_rvy_krids), &many, 2);
  const struct {
    const char* what;
    std::vector<uint8_t> user;
  } refused[] = {
      {"cut short", std::vector<uint8_t>(user.begin(), user.begin() + 40)},
      {"bad key ranges missing", more},
  };
  for (const auto& c : refused) {
    // What was sent stays listed: the end of the test answers it.
    const size_t before = g_sent.size();
    ASSERT_EQ(jam_query(kUser, &Id("BE1"), f_, c.user.data(), static_cast<uint32_t>(c.user.size())), QBX_STS_OK);
    Run();
    ASSERT_EQ(g_sent.size(), before + 1) << c.what;
    const std::vector<uint8_t>& b = g_sent.back().msg;
    EXPECT_EQ(qrm_marshal_output_msg(&sparc, b.data(), static_cast<uint32_t>(b.size()), &g_sent.back().dtype, nullptr,
                                     nullptr, &out),
              -1)
        << c.what;
  }
}

// A peer naming a node that is no backend of the facility gets nothing
// kept. Only routers have the facility's backends configured: a backend
// knows its routers alone, and takes a router's word for the others.
TEST_F(Jam, ReportsAndRequestsForNodesThatAreNoBackendAreDropped) {
  Facility(4, {{"TR1", 2}, {"BE2", 4}});
  knl_net_full_id_t stranger = IdNamed("10.1.9.9", "STRANGER");
  // Named by a node that is no router of the facility.
  for (const knl_net_full_id_t& id : {Id("TR1"), stranger}) {
    Deliver(UpMsg(QMC_JNL_UP, id, id, 1), "BE2");
    EXPECT_EQ(jam_get_jnl_ndbptr(f_, &id), nullptr);
    Deliver(SbyMsg(id, true), "BE2", 81);
    ASSERT_FALSE(g_answers.empty());
    EXPECT_EQ(g_answers.back().status(), JAM_STS_JOUNOTAVA);
  }
  Run();
  EXPECT_TRUE(g_events.empty());
  EXPECT_TRUE(g_sent.empty());
  // A backend's report is taken, also for a backend that a router names
  // and this backend does not know.
  Deliver(UpMsg(QMC_JNL_UP, Id("BE2"), Id("BE2"), 1), "TR1");
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &Id("BE2")), N("TR1"));
  Deliver(UpMsg(QMC_JNL_UP, stranger, stranger, 1), "TR1");
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &stranger), N("TR1"));
}

// A router takes no node for a backend that it does not have configured as
// one, whoever names it.
TEST_F(Jam, ARouterTakesOnlyItsConfiguredBackends) {
  Facility(2, {{"TR2", 2}, {"BE2", 4}});
  knl_net_full_id_t stranger = IdNamed("10.1.9.9", "STRANGER");
  for (const char* from : {"TR2", "BE2"}) {
    Deliver(UpMsg(QMC_JNL_UP, stranger, stranger, 1), from);
    EXPECT_EQ(jam_get_jnl_ndbptr(f_, &stranger), nullptr) << from;
  }
  Deliver(UpMsg(QMC_JNL_UP, Id("BE2"), Id("BE2"), 1), "TR2");
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &Id("BE2")), N("TR2"));
}

// --- Standby opens --------------------------------------------------------------------------------

TEST_F(Jam, AStandbyRequestForAJournalNotVisibleHereIsRefused) {
  Facility(4, {{"TR1", 2}, {"BE9", 4}});
  Deliver(SbyMsg(Id("BE9"), false), "TR1", 61);
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0].status(), JAM_STS_JOUNOTAVA);
  // Once failed, an unforced request is refused at once; a forced one is
  // tried again after 15 seconds.
  Deliver(SbyMsg(Id("BE9"), false), "TR1", 62);
  ASSERT_EQ(g_answers.size(), 2u);
  EXPECT_EQ(g_answers[1].status(), JAM_STS_JOUNOTAVA);
  Deliver(SbyMsg(Id("BE9"), true), "TR1", 63);
  EXPECT_EQ(g_answers.size(), 2u);
  Advance(14);
  EXPECT_EQ(g_answers.size(), 2u);
  Advance(1);
  ASSERT_EQ(g_answers.size(), 3u);
  EXPECT_EQ(g_answers[2].rsp, 63u);
  EXPECT_EQ(g_answers[2].status(), JAM_STS_JOUNOTAVA);
}

TEST_F(Jam, AStandbyOpensADeadNodesJournalAndGivesItBackToItsOwner) {
  Facility(4, {{"TR1", 2}, {"BE9", 4}});
  g_report_opens = true;
  DefineJournalOf(Id("BE9"));
  Deliver(SbyMsg(Id("BE9"), false), "TR1", 71);
  Run();
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0].status(), QBX_STS_OK);
  EXPECT_EQ(EventsFor(Id("BE9")), (std::vector<int32_t>{JAM_EVT_OPEN_JNL, JAM_EVT_JNL_UP}));
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &Id("BE9")), NCF_NDB_SELF);
  ASSERT_FALSE(g_sent.empty());
  EXPECT_EQ(g_sent.back().v().code, QMC_JNL_UP);
  EXPECT_EQ(Same(g_sent.back().v().opener_node_id, &knl_net_my_full_id), 0);
  // The owner's engine comes back and asks for its owner lock: it gets the
  // journal at once.
  knl_lksb_t owner;
  jam_init_jnl_lock(&owner, 'o', &Id("BE9"));
  ASSERT_EQ(knl_get_cluster_lock(&owner, 1, 1, 0, 1), QBX_STS_OK);
  g_events.clear();
  for (int i = 0; i < 10 && owner.ui32lockid == KNL_LOCK_NONE; ++i) Advance(1);
  EXPECT_NE(owner.ui32lockid, KNL_LOCK_NONE);
  EXPECT_EQ(EventsFor(Id("BE9")), (std::vector<int32_t>{JAM_EVT_CLOSE_JNL, JAM_EVT_JNL_DOWN}));
  EXPECT_EQ(jam_get_jnl_ndbptr(f_, &Id("BE9")), nullptr);
  knl_free_node_lock(&owner);
  // While the owner runs, a standby cannot have the journal.
  g_answers.clear();
  knl_lksb_t live;
  jam_init_jnl_lock(&live, 'o', &Id("BE9"));
  ASSERT_EQ(knl_get_cluster_lock(&live, 1, 0, 0, 0), QBX_STS_OK);
  Deliver(SbyMsg(Id("BE9"), true), "TR1", 72);
  Advance(15);
  Run();
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0].status(), JAM_STS_JOUNOTAVA);
  knl_free_node_lock(&live);
}

TEST_F(Jam, ASecondStandbyGetsTheJournalTenSecondsAfterItAsks) {
  Facility(4, {{"TR1", 2}, {"BE9", 4}});
  g_report_opens = true;
  DefineJournalOf(Id("BE9"));
  Deliver(SbyMsg(Id("BE9"), false), "TR1", 91);
  Run();
  ASSERT_EQ(jam_get_jnl_ndbptr(f_, &Id("BE9")), NCF_NDB_SELF);
  g_events.clear();
  // Another standby asks for the standby lock and waits.
  knl_lksb_t other;
  jam_init_jnl_lock(&other, 's', &Id("BE9"));
  ASSERT_EQ(knl_get_cluster_lock(&other, 1, 1, 0, 1), QBX_STS_OK);
  Advance(1);
  EXPECT_EQ(other.ui32lockid, KNL_LOCK_NONE);
  // Noticed within the doorbell's 3 seconds; given up 10 seconds later.
  Advance(3);
  for (int i = 0; i < 6; ++i) Advance(1);
  EXPECT_EQ(other.ui32lockid, KNL_LOCK_NONE);
  EXPECT_TRUE(g_events.empty());
  for (int i = 0; i < 8 && other.ui32lockid == KNL_LOCK_NONE; ++i) Advance(1);
  EXPECT_NE(other.ui32lockid, KNL_LOCK_NONE);
  EXPECT_EQ(EventsFor(Id("BE9")), (std::vector<int32_t>{JAM_EVT_CLOSE_JNL, JAM_EVT_JNL_DOWN}));
  knl_free_node_lock(&other);
}

// --- The dead-backend scan ----------------------------------------------------------------------------

struct Poll {
  const char* to;
  bool forced;
  enum { kFail, kRefuse, kOpen } answer;
};

TEST_F(Jam, TheScanAsksEveryStandbyThenForcesThenMovesOn) {
  Facility(2, {{"BE1", 4}, {"BE2", 4}, {"BE3", 4}});
  f_->fdb_status |= FDB_ST_QM_TR;
  Deliver(UpMsg(QMC_JNL_UP, Id("BE1"), Id("BE1"), 1), "BE1");
  Deliver(UpMsg(QMC_JNL_UP, Id("BE2"), Id("BE2"), 1), "BE2");
  g_sent.clear();
  ncf_cbd_t cbd{N("BE1"), f_};
  jam_cb_handle_ncf_event(env_sbs_ncf, ncf_ev_rtr_be_gain, &cbd, sizeof cbd);
  EXPECT_EQ(g_sent.size(), 2u);  // both known journals told to the new backend
  g_sent.clear();
  Advance(14);
  EXPECT_TRUE(g_sent.empty());  // a slow scan on the quorum master: 15 seconds
  Advance(1);
  // BE3's journal has no holder: first BE3 itself, then the others, then
  // a forced pass; then on to the next dead backend.
  const Poll polls[] = {{"BE3", false, Poll::kFail},  {"BE1", false, Poll::kRefuse}, {"BE2", false, Poll::kRefuse},
                        {"BE3", true, Poll::kFail},   {"BE1", true, Poll::kRefuse},  {"BE2", true, Poll::kRefuse}};
  for (size_t i = 0; i < std::size(polls); ++i) {
    ASSERT_EQ(g_sent.size(), i + 1) << i;
    const Sent& s = g_sent[i];
    EXPECT_EQ(s.to, std::vector<ncf_ndb_t*>{N(polls[i].to)}) << i;
    jam_msg_view_t v = s.v();
    EXPECT_EQ(v.code, QMC_SBY_OPEN_REQ);
    EXPECT_EQ(knl_net_compare_ids(&v.jnl_node_id, &Id("BE3")), 0);
    EXPECT_EQ(v.force_open, polls[i].forced) << i;
    if (polls[i].answer == Poll::kFail) Answer(i, QRM_STS_LINKFAIL, "", polls[i].to);
    else AnswerStatus(i, JAM_STS_JOUNOTAVA, polls[i].to);
    Run();
  }
  EXPECT_EQ(g_sent.size(), std::size(polls));
  // The next round starts one candidate further.
  Advance(15);
  ASSERT_EQ(g_sent.size(), std::size(polls) + 1);
  EXPECT_EQ(g_sent.back().to, std::vector<ncf_ndb_t*>{N("BE1")});
  EXPECT_FALSE(g_sent.back().v().force_open);
  AnswerStatus(g_sent.size() - 1, QBX_STS_OK, "BE1");
  Run();
  // BE1 is opening it; once reported, every journal has a holder.
  Deliver(UpMsg(QMC_JNL_UP, Id("BE3"), Id("BE1"), 1), "BE1");
  const size_t before = g_sent.size();
  Advance(15);
  for (size_t i = before; i < g_sent.size(); ++i) EXPECT_NE(g_sent[i].v().code, QMC_SBY_OPEN_REQ);
}

TEST_F(Jam, ACloseReportStartsAQuickScanAndOnlyTheMasterAsksOtherNodes) {
  Facility(2, {{"BE1", 4}, {"BE2", 4}});
  Deliver(UpMsg(QMC_JNL_UP, Id("BE1"), Id("BE1"), 1), "BE1");
  Deliver(UpMsg(QMC_JNL_UP, Id("BE2"), Id("BE2"), 1), "BE2");
  Deliver(UpMsg(QMC_JNL_DOWN, Id("BE2"), Id("BE2"), 1), "BE2");
  g_sent.clear();
  // Not the router quorum master: 30 seconds.
  Advance(29);
  EXPECT_TRUE(g_sent.empty());
  Advance(1);
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].to, std::vector<ncf_ndb_t*>{N("BE2")});
  Answer(0, QRM_STS_LINKFAIL, "", "BE2");
  Run();
  // BE1 is neither in this cluster nor asked by a master: passed over.
  Advance(1);
  ASSERT_EQ(g_sent.size(), 2u);
  EXPECT_EQ(g_sent[1].to, std::vector<ncf_ndb_t*>{N("BE2")});
  EXPECT_TRUE(g_sent[1].v().force_open);
}

}  // namespace
