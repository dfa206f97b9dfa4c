// Quorum records and facility quorum in one process: the query messages as
// they travel, the evaluation of a record against its master's view, the
// quorum master's election and publication, the facility masters, the
// master's frontend figures, and a frontend leaving a router that lost its
// quorum.
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/files.h"
#include "platform/testing/testing.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/netcfg/nio_msg.h"
#include "router/lib/netcfg/qrm_packet.h"
#include "router/lib/netcfg/quo.h"
#include "router/lib/netcfg/tests/engine_process.h"
#include "router/lib/netcfg/tests/link_packets.h"
#include "router/lib/netcfg/tests/trace_capture.h"
#include "router/lib/netcfg/wire_bytes.h"

namespace {

// This process is 10.1.2.3; the other nodes sort after it by address.
using netcfg_testing::Own;
const char* kR1 = "10.1.2.4";
const char* kR2 = "10.1.2.5";
const char* kB2 = "10.1.2.6";

std::vector<std::pair<int, std::string>> g_seen;

qbx_status_t Seen(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  auto* cbd = static_cast<ncf_cbd_t*>(msgptr);
  std::string who = msglen >= static_cast<int32_t>(sizeof(ncf_cbd_t)) && cbd->p_ndb ? cbd->p_ndb->ndb_name : "-";
  g_seen.emplace_back(evtcod, who);
  return QBX_STS_OK;
}

// The deletion steps of the engine, registered once per process.
void StartDeletion() { netcfg_testing::StartDeletionOnce(); }

// Answers the one query waiting on the link to `n` (a peer of this node's
// architecture) with `answer`, as that peer would.
void AnswerTheQuery(ncf_ndb_t* n, const std::vector<uint8_t>& answer) {
  const std::vector<std::vector<uint8_t>> pkts = netcfg_testing::LinkPackets(n);
  ASSERT_EQ(pkts.size(), 1u);
  const int older = n->ndb_vers < NCF_PROTOCOL_VERSION;
  ddc_marshal_operation_t op;
  ASSERT_EQ(ncf_marshal_action(n, 0, &op), 0);
  qrm_msg_hdr_t h;
  const uint8_t* body;
  uint32_t body_len;
  ASSERT_EQ(qrm_get_packet(pkts[0].data(), static_cast<uint32_t>(pkts[0].size()), older, 0, &h, &body, &body_len),
            QBX_STS_OK);
  qrm_msg_hdr_t reply = {QRM_PKT_TYPE, QRM_HDR_LEN, h.dsp_code, h.query_id, 0, 0, QRM_Q_EXPLICIT};
  uint8_t prefix[QRM_PREFIX_MAX];
  std::vector<uint8_t> response(prefix,
                                prefix + qrm_put_prefix(&reply, older, 0, static_cast<uint32_t>(answer.size()), prefix));
  response.insert(response.end(), answer.begin(), answer.end());
  int bad = 0;
  qrm_dispatch_nio_read_pkt(n, response.data(), static_cast<uint32_t>(response.size()), &bad);
  EXPECT_EQ(bad, 0);
}

// The quorum traces written while it lives, when this process traces at
// all; without a trace id it reads nothing and every check on it holds.
struct QuorumLines {
  QuorumLines() : on(err_global_trace_id && t.Start("QUO<*")) {}
  ~QuorumLines() {
    if (on) t.Stop();
  }
  // Whether `want` was written since the last call, in this order, each as
  // the end of a line.
  ::testing::AssertionResult Wrote(const std::vector<std::string>& want) {
    if (!on) return ::testing::AssertionSuccess();
    const std::vector<std::string> lines = t.Since();
    if (netcfg_testing::TraceCapture::InOrder(lines, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << netcfg_testing::TraceCapture::Joined(lines);
  }
  void Skip() {
    if (on) t.Since();
  }
  netcfg_testing::TraceCapture t;
  bool on;
};

class Quorum : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool started = false;
    if (started) return;
    started = true;
    netcfg_testing::StartEngineProcess();
    for (int e : {12, 13, 14, 18, 19, 20, 21, 25, 26, 27, 28}) evt_listen(env_sbs_ncf, e, Seen);
  }
  void SetUp() override {
    evt_dispatch();
    g_seen.clear();
    // The engine's network name declared, as after its start-up.
    NCF_NAMEDECLARED = 1;
  }
  void TearDown() override {
    evt_dispatch();
    ncf_reset_databases();
    NCF_NAMEDECLARED = 0;
  }

  // A started facility in which this node holds `own_roles`; the other
  // nodes are added by name with their role masks.
  ncf_fdb_t* Facility(const char* name, uint32_t own_roles, std::vector<std::pair<const char*, uint32_t>> others) {
    ncf_fdb_t* f = ncf_add_facility(name, Own(), own_roles, 0, 0);
    ncf_add_node_to_facility(f, Own(), nullptr, own_roles);
    for (auto& [node, roles] : others) {
      knl_net_full_id_t id;
      EXPECT_EQ(ncf_AliasedNameToId(node, &id), QBX_STS_OK);
      ncf_add_node_to_facility(f, node, &id, roles);
    }
    f->fdb_status |= FDB_ST_STARTED;
    return f;
  }
  static ncf_ndb_t* Node(const char* name) { return ncf__get_node_ptr_in_ndb(name); }
  // A router's initial negotiation with backend `node` of a new facility,
  // taken off the node's link that is being set up (none is set up in this
  // process); null when there is not exactly one.
  ncf_rcb_t* InitialNegotiation(const char* facility, const char* node) {
    ncf_fdb_t* f = Facility(facility, 2, {{node, 4}});
    ncf_ndb_t* n = Node(node);
    n->ndb_status |= NDB_CONNECTING;
    ncf_get_all_nodes(ncf_ev_rtr_be_gain, 4, f);
    if (n->rcbs.size() != 1) return nullptr;
    ncf_rcb_t* r = n->rcbs.front();
    ncf_rcb_leave(n, r);
    return r;
  }
  // The node of a current peer whose link holds what is sent to it (no link
  // is set up in this process).
  static ncf_ndb_t* LinkThatHolds(const char* name) {
    ncf_ndb_t* n = Node(name);
    n->ndb_vers = NCF_PROTOCOL_VERSION;
    n->ndb_status |= NDB_CONNECTED | NDB_CONNECTING;
    return n;
  }
  static ncf_fac_t* Block(ncf_fdb_t* f, const char* name) { return ncf_find_facb(Node(name), f); }
  // A router-backend negotiation's request for `event` to block `fac`, sent
  // as it stands (not waiting on the block).
  // Every facility update is sent from its request block alone: the facility,
  // the partner, the purpose and the initial mark are the block's.
  static_assert(std::is_same<decltype(&ncf_snd_facility_update), void (*)(ncf_rcb_t*)>::value,
                "a facility update is sent from its request block");
  static void SendFacilityUpdate(ncf_fdb_t* f, ncf_fac_t* fac, uint32_t event) {
    ncf_rcb_t* r = ncf_get_rcb();
    r->rcb_reason_bits = RCB_BE_RTR | RCB_FACUPD;
    r->rcb_event = event;
    r->rcb_fdb_id = f->fdb_id;
    r->rcb_ndb_seq = fac->fac_ndb->ndb_sequence;
    r->rcb_facb = fac;
    ncf_snd_facility_update(r);
  }
  // The frontend's search found router `name` current; the router's link
  // serves more than the frontend.
  static ncf_fac_t* AttachToRouter(ncf_fdb_t* f, const char* name) {
    ncf_fac_t* cur = Block(f, name);
    ncf_incr_reasons(ncf_ev_fe_rtr_gain, Node(name), cur);
    ncf_incr_reasons(ncf_ev_rtr_be_gain, Node(name), cur);
    cur->fac_tr |= ROL_CUR;
    cur->fac_event_bits |= EV_FE_RTR_GAIN;
    f->fdb_trsrch = ncf_current;
    return cur;
  }
  // A facility update with its fields.
  // The facility's retry timer fires now.
  static void FireRetryTimer(ncf_fdb_t* f) {
    uint32_t id = f->fdb_id;
    if (f->fdb_tid) tim_cancel_timer(f->fdb_tid);
    ncf_hdl_reconnect_timeout(env_sbs_ncf, NCF_EVT_RECONNECT, &id, sizeof id);
  }
  static ncf_fpd_t Fpd(uint8_t role, uint8_t status, const char* name, uint32_t id, uint32_t attr) {
    ncf_fpd_t fpd = {};
    fpd.fpd_role = role;
    fpd.fpd_status = status;
    fpd.fpd_n_siz = static_cast<uint8_t>(std::strlen(name));
    std::snprintf(fpd.fpd_f_name, sizeof fpd.fpd_f_name, "%s", name);
    fpd.fpd_f_id = id;
    fpd.fpd_attr = attr;
    return fpd;
  }
  static quo_node_info_t Info(const char* name, uint32_t status) {
    quo_node_info_t i;
    if (std::strcmp(name, Own()) == 0)
      knl_net_get_my_full_id(&i.node_id);
    else
      ncf_AliasedNameToId(name, &i.node_id);
    i.node_status = status;
    return i;
  }
  // A query as a peer sends it.
  static std::vector<uint8_t> Query(uint32_t code, quo_role_counts_t colleagues, uint32_t state,
                                    const std::vector<quo_node_info_t>& infos) {
    quo_qry_hdr_t h;
    h.qry_code = code;
    h.colleagues = colleagues;
    h.partners.nr_configured = static_cast<uint32_t>(infos.size());
    for (const quo_node_info_t& i : infos) {
      if (i.node_status) ++h.partners.nr_reachable;
      if (i.node_status == quo_nss_quorate) ++h.partners.nr_quorate;
    }
    h.sender_quorum_state = state;
    std::vector<uint8_t> out(QUO_QRY_HDR_LEN + QUO_NODE_INFO_LEN * infos.size());
    EXPECT_EQ(quo_put_query(h, infos.data(), out.data(), out.size()), out.size());
    return out;
  }
  static void Deliver(const char* from, ncf_fdb_t* f, std::vector<uint8_t> msg) {
    EXPECT_EQ(quo_cb_qrm2quo_query_handler(nullptr, msg.data(), static_cast<uint32_t>(msg.size()), Node(from), f, 0),
              QBX_STS_OK);
  }
};

// The module's first call registers its messages and record types: a
// quorum status prints with its text, and the query travels by its types.
TEST_F(Quorum, MessagesAndRecordTypesAreRegistered) {
  // The engine's start-up runs these (this test process is an application).
  quo_first_call();
  rsc_init_ddc_data();
  EXPECT_EQ(QUO_I_NORMAL, 131122);
  EXPECT_STREQ(err_get_message_text(QUO_I_NORMAL, nullptr), "%%QUO-S-I_NORMAL, O.K");
  EXPECT_STREQ(err_get_message_text(QBX_MAKE_STATUS(-17, 0, 18), nullptr),
               "%%QUO-W-W_NOTLOCKED, Resource not locked for facility");
  EXPECT_STREQ(err_get_message_text(QBX_MAKE_STATUS(-1, 4, 18), nullptr),
               "%%QUO-F-F_LGROVFLO, No more lock grant records to allocate");
  EXPECT_STREQ(err_get_message_text(QBX_MAKE_STATUS(3, 3, 18), nullptr), "%%QUO-I-I_QUORATE, Node has quorum");
  // Sizes as the records travel; a record with pointers, or an enumeration
  // described without fields, is laid out otherwise on this host.
  struct Type {
    int dtype;
    const char* name;
    uint32_t size;
    bool laid_out;
  } types[] = {{1801, "quo_node_status_t", 4, false}, {1802, "quo_node_info_t", 92, true},
               {1803, "quo_role_counts_t", 12, true}, {1804, "quo_qry_code_t", 4, false},
               {1805, "quo_qry_hdr_t", 32, true},     {1806, "quo_qry_var_t", 53176, true},
               {1807, "quo_qry_t", 53208, true},      {1808, "quo_mop_t", 4, false},
               {1809, "quo_pvw_t", 20, false},        {1810, "quo_qri_t", 84, false},
               {1303, "rsc_ksd_t", 16, true},         {1306, "rsc_prt_state_t", 4, true},
               {1311, "rsc_hist_ulong_t", 132, true}, {1310, "rsc_hist_nodename_t", 1028, true},
               {1316, "rsc_prc_cntr_t", 1532, true},  {1330, "rsc_qrmmsg_header_t", 8, true},
               {1331, "rsc_qrmmsg_updmsk_t", 536, true}, {1332, "rsc_qrmmsg_dclsrv_t", 200, true},
               {1333, "rsc_qrmmsg_dclsts_t", 104, true}, {1334, "rsc_qrmmsg_keyinf_t", 20, true},
               {1335, "rsc_qrmmsg_delscl_t", 12, true}, {1339, "rsc_v2_updmsk_msg_t", 40, true},
               {1340, "rsc_v2_keyinf_msg_t", 20, true}};
  for (const Type& t : types) {
    EXPECT_STREQ(ddc_typename_from_dtype(t.dtype), t.name) << t.dtype;
    EXPECT_EQ(ddc_find_dtype(t.name), t.dtype) << t.name;
    const char* def = ddc_dtype_to_dsdef(t.dtype);
    ASSERT_NE(def, nullptr) << t.name;
    if (t.laid_out) {
      EXPECT_EQ(ddc_dtype_to_size(t.dtype), t.size) << t.name;
      EXPECT_EQ(ddc_layout_size(def), t.size) << t.name;
    }
  }
  // The routing records run without a gap from the first number on.
  for (int dt = 1301; dt <= 1340; ++dt) EXPECT_NE(ddc_dtype_to_dsdef(dt), nullptr) << dt;
}

TEST_F(Quorum, QueryMessagesAreReadOnlyWhenTheyAddUp) {
  std::vector<quo_node_info_t> three = {Info(kR1, 2), Info(kR2, 1), Info(kB2, 0)};
  std::vector<uint8_t> msg = Query(qcd_be_view_of_trs_to_tr0beqm, {1, 2, 3}, 0x00010004u, three);
  EXPECT_EQ(msg.size(), 308u);
  quo_qry_hdr_t h;
  std::vector<quo_node_info_t> infos;
  ASSERT_EQ(quo_get_query(msg.data(), static_cast<uint32_t>(msg.size()), &h, &infos), QBX_STS_OK);
  EXPECT_EQ(h.qry_code, qcd_be_view_of_trs_to_tr0beqm);
  EXPECT_EQ(h.colleagues, (quo_role_counts_t{1, 2, 3}));
  EXPECT_EQ(h.partners, (quo_role_counts_t{1, 2, 3}));
  EXPECT_EQ(h.sender_quorum_state, quo_quorate);  // only the low 16 bits count
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(knl_net_compare_ids(&infos[1].node_id, &three[1].node_id), 0);
  EXPECT_EQ(infos[1].node_status, 1u);

  // Lengths and counts that do not add up, an unknown code.
  auto with = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> m = msg;
    ncf_wire::Put32(m.data() + at, v);
    return m;
  };
  struct {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t len;
  } bad[] = {
      {"short header", msg, 31},
      {"one byte short", msg, 307},
      {"one byte long", msg, 309},
      {"count too large for the bytes", with(24, 4), 308},
      {"count beyond a query", with(24, 579), 308},
      {"count that would wrap", with(24, 0xFFFFFFFFu), 308},
      // 32 + 92 * (3 + 2^30) wraps to exactly 308 in 32 bits.
      {"count that wraps to the length", with(24, 0x40000003u), 308},
      {"count beyond a query, with the bytes for it", with(24, 579), 32 + 92 * 579},
      {"unknown code", with(0, 4), 308},
  };
  for (auto& c : bad) {
    std::vector<uint8_t> b = c.bytes;
    b.resize(std::max<size_t>(b.size(), c.len));
    EXPECT_EQ(quo_get_query(b.data(), c.len, &h, &infos), QBX_STS_PROTOCOL) << c.what;
    EXPECT_TRUE(infos.empty()) << c.what;
  }
  // More than a query holds is never written.
  quo_qry_hdr_t big;
  big.partners.nr_configured = QUO_MAX_NODEINFO + 1;
  std::vector<quo_node_info_t> many(QUO_MAX_NODEINFO + 1);
  std::vector<uint8_t> room(QUO_QRY_HDR_LEN + QUO_NODE_INFO_LEN * many.size());
  EXPECT_EQ(quo_put_query(big, many.data(), room.data(), room.size()), 0u);
}

// The state of a record against its master's view, as a table: which
// partners this node reaches, what the master published, the threshold.
TEST_F(Quorum, EvaluationOfABackendRecord) {
  struct Case {
    const char* what;
    std::vector<const char*> reach;
    std::vector<quo_node_info_t> master_view;  // empty: no master view
    quo_role_counts_t best_colleagues;
    uint32_t threshold;
    uint32_t old_state;
    uint32_t want;
    const char* trace;  // the line that tells why, if one does
    const char* state;  // the result as the last line names it
  };
  const char* kMinority = "evaluate_my_view: I'm a BE in a minority: minority";
  std::vector<Case> cases = {
      {"reaches every router", {kR1, kR2}, {Info(kR1, 2), Info(kR2, 2)}, {1, 1, 2}, 0, 0, quo_quorate, nullptr,
       "quorate"},
      {"reaches every router, threshold 5: never in a minority", {kR1, kR2}, {Info(kR1, 2), Info(kR2, 2)}, {1, 1, 2},
       5, 0, quo_quorate, nullptr, "quorate"},
      {"tie won: its lowest router is reachable", {kR1}, {Info(kR1, 2), Info(kR2, 0)}, {1, 1, 2}, 0, 0, quo_quorate,
       nullptr, "quorate"},
      {"tie lost: only the higher router", {kR2}, {Info(kR1, 0), Info(kR2, 2)}, {1, 1, 2}, 0, 0, quo_minority,
       kMinority, "minority"},
      {"threshold 3 puts one router in a minority", {kR1}, {Info(kR1, 2), Info(kR2, 0)}, {1, 1, 2}, 3, 0,
       quo_minority, kMinority, "minority"},
      {"threshold 2 does not", {kR1}, {Info(kR1, 2), Info(kR2, 0)}, {1, 1, 2}, 2, 0, quo_quorate, nullptr, "quorate"},
      {"threshold 2 with the higher router only: no tie-break", {kR2}, {Info(kR1, 0), Info(kR2, 2)}, {1, 1, 2}, 2, 0,
       quo_quorate, nullptr, "quorate"},
      {"the backends the master reaches count, not only its quorate ones", {kR1}, {Info(kR1, 2), Info(kR2, 0)},
       {0, 1, 2}, 2, 0, quo_quorate, nullptr, "quorate"},
      {"a majority of the configured nodes", {kR1}, {Info(kR1, 2), Info(kR2, 0)}, {2, 2, 2}, 0, 0, quo_quorate,
       nullptr, "quorate"},
      {"two of five configured nodes: a minority", {kR1}, {Info(kR1, 2), Info(kR2, 0)}, {1, 1, 3}, 0, 0,
       quo_minority, kMinority, "minority"},
      {"a router the master reaches and this backend does not: still a majority", {kR1},
       {Info(kR1, 2), Info(kR2, 2)}, {2, 2, 3}, 0, 0, quo_quorate, nullptr, "quorate"},
      {"master names a node not configured here", {kR1, kR2}, {Info(kR1, 2), Info("10.1.2.99", 1)}, {1, 1, 2}, 0, 0,
       quo_bad_config,
       "QB/backend evaluate_my_view: qm view includes node 10.1.2.99, but I haven't got it configured: bad_config",
       "bad_config"},
      {"master names a node not configured here and the tie is lost: bad_config, not minority", {kR2},
       {Info(kR1, 0), Info("10.1.2.99", 1)}, {1, 1, 2}, 0, 0, quo_bad_config,
       "QB/backend evaluate_my_view: qm view includes node 10.1.2.99, but I haven't got it configured: bad_config",
       "bad_config"},
      {"no master view, no master", {}, {}, {}, 0, quo_quorate, quo_bad_config,
       "evaluate_my_view: I have no qm: bad_config", "bad_config"},
      {"no master view, master known, was quorate", {kR1}, {}, {}, 0, quo_quorate, quo_uncertain,
       "evaluate_my_view: I (be) was quorate, but have no qm opinion: uncertain", "uncertain"},
      {"no master view, master known, was in a minority", {kR1}, {}, {}, 0, quo_minority, quo_minority, nullptr,
       "minority"},
  };
  QuorumLines trace;
  for (const Case& c : cases) {
    ncf_fdb_t* f = Facility("QB", 4, {{kR1, 2}, {kR2, 2}, {kB2, 4}});
    quo_hdl_fac_gain(f);
    quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_backend);
    ASSERT_NE(q, nullptr);
    for (const char* r : c.reach) Block(f, r)->fac_event_bits |= EV_BE_RTR_GAIN;
    if (!c.reach.empty()) q->my_partner_qm = Node(c.reach.front())->ndb_sequence;
    if (!c.master_view.empty()) q->mop = new quo_mop_t{q->my_partner_qm, c.master_view};
    q->best_colleagues = c.best_colleagues;
    q->quorum_state = c.old_state;
    f->fdb_iqt_cnt = c.threshold;
    trace.Skip();
    EXPECT_EQ(evaluate_my_view(q), c.want) << c.what;
    std::vector<std::string> want;
    if (c.trace) want.push_back(c.trace);
    want.push_back(std::string("QB/backend evaluate_my_view: new state for QB is: ") + c.state);
    EXPECT_TRUE(trace.Wrote(want)) << c.what;
    EXPECT_EQ(f->fdb_cn_quo_be_state, c.want) << c.what;
    // The backends' counts as the master published them, the routers' as
    // this node sees them.
    EXPECT_EQ((quo_role_counts_t{f->fdb_cn_quo_be_bes_qrt, f->fdb_cn_quo_be_bes_rch, f->fdb_cn_quo_be_bes_cnf}),
              c.best_colleagues)
        << c.what;
    EXPECT_EQ((quo_role_counts_t{f->fdb_cn_quo_be_trs_qrt, f->fdb_cn_quo_be_trs_rch, f->fdb_cn_quo_be_trs_cnf}),
              q->partners)
        << c.what;
    ncf_reset_databases();
  }
}

TEST_F(Quorum, EvaluationOfARouterRecord) {
  struct Case {
    const char* what;
    bool reach_b1, reach_b2;  // B2 is the master when reached
    bool master_view;
    uint32_t seconds_uncertain;
    uint32_t old_state;
    uint32_t want;
    std::vector<quo_node_info_t> view;  // empty: both backends quorate
    const char* trace;                  // the line that tells why, if one does
    const char* state;                  // the result as the last line names it
  };
  const char* kB1 = "10.1.2.7";
  const char* kOutOfReach = "QR/router evaluate_my_view: qm's [10.1.2.7]/BE(rch) not reachable after 0 secs: uncertain";
  Case cases[] = {
      {"reaches what the master sees", true, true, true, 0, quo_quorate, quo_quorate, {}, nullptr, "quorate"},
      {"a backend the master sees is out of reach", false, true, true, 0, quo_quorate, quo_uncertain, {}, kOutOfReach,
       "uncertain"},
      {"... not yet after 20 seconds", false, true, true, 20, quo_uncertain, quo_uncertain, {},
       "QR/router evaluate_my_view: qm's [10.1.2.7]/BE(rch) not reachable after 20 secs: uncertain", "uncertain"},
      {"... still after 30 seconds", false, true, true, 30, quo_uncertain, quo_bad_view, {},
       "QR/router evaluate_my_view: qm's [10.1.2.7]/BE(rch) not reachable: bad_view", "bad_view"},
      {"no master view, no master, was quorate", false, false, false, 0, quo_quorate, quo_uncertain, {},
       "evaluate_my_view: I (tr) have no qm: uncertain", "uncertain"},
      {"no master view, no master, was uncertain", false, false, false, 20, quo_uncertain, quo_bad_config, {},
       "evaluate_my_view: I have no qm: bad_config", "bad_config"},
      {"no master view, master known, was quorate", false, true, false, 0, quo_quorate, quo_uncertain, {},
       "evaluate_my_view: I (tr) was quorate, but recently lost qm opinion: uncertain", "uncertain"},
      {"the first backend out of reach decides; a node not configured after it is not looked at", false, true, true,
       0, quo_quorate, quo_uncertain, {Info(kB1, 2), Info("10.1.2.99", 1)}, kOutOfReach, "uncertain"},
      {"a backend out of reach that the master does not reach either", false, true, true, 0, quo_quorate,
       quo_quorate, {Info(kB1, 0), Info(kB2, 2)}, nullptr, "quorate"},
      {"a backend out of reach that the master reaches but does not count quorate", false, true, true, 0,
       quo_quorate, quo_uncertain, {Info(kB1, 1), Info(kB2, 2)}, kOutOfReach, "uncertain"},
  };
  QuorumLines trace;
  for (const Case& c : cases) {
    ncf_fdb_t* f = Facility("QR", 2, {{kB1, 4}, {kB2, 4}, {kR2, 2}});
    quo_hdl_fac_gain(f);
    quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_router);
    ASSERT_NE(q, nullptr);
    if (c.reach_b1) Block(f, kB1)->fac_event_bits |= EV_RTR_BE_GAIN;
    if (c.reach_b2) {
      Block(f, kB2)->fac_event_bits |= EV_RTR_BE_GAIN;
      q->my_partner_qm = Node(kB2)->ndb_sequence;
    }
    if (c.master_view)
      q->mop = new quo_mop_t{q->my_partner_qm, c.view.empty() ? std::vector<quo_node_info_t>{Info(kB1, 2), Info(kB2, 2)}
                                                               : c.view};
    q->tr_seconds_since_quorate = c.seconds_uncertain;
    q->quorum_state = c.old_state;
    q->best_colleagues = {1, 2, 3};
    trace.Skip();
    EXPECT_EQ(evaluate_my_view(q), c.want) << c.what;
    std::vector<std::string> want;
    if (c.trace) want.push_back(c.trace);
    want.push_back(std::string("QR/router evaluate_my_view: new state for QR is: ") + c.state);
    EXPECT_TRUE(trace.Wrote(want)) << c.what;
    EXPECT_EQ(f->fdb_cn_quo_tr_state, c.want) << c.what;
    // The routers' counts as the master published them, the backends' as
    // this node sees them.
    EXPECT_EQ((quo_role_counts_t{f->fdb_cn_quo_tr_trs_qrt, f->fdb_cn_quo_tr_trs_rch, f->fdb_cn_quo_tr_trs_cnf}),
              q->best_colleagues)
        << c.what;
    EXPECT_EQ((quo_role_counts_t{f->fdb_cn_quo_tr_bes_qrt, f->fdb_cn_quo_tr_bes_rch, f->fdb_cn_quo_tr_bes_cnf}),
              q->partners)
        << c.what;
    ncf_reset_databases();
  }
}

// This router is the lowest of its role: both backends elect it, and its
// publication is counted as one to the backends. A publication from a
// backend that is not its master is ignored; a report for the backends'
// master goes nowhere where this node is no backend.
TEST_F(Quorum, ARouterMasterPublishesToTheBackends) {
  const char* kB1 = "10.1.2.7";
  ncf_fdb_t* f = Facility("QX", 2, {{kB1, 4}, {kB2, 4}, {kR2, 2}});
  quo_hdl_fac_gain(f);
  quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_router);
  ASSERT_NE(q, nullptr);
  for (const char* b : {kB1, kB2}) Block(f, b)->fac_event_bits |= EV_RTR_BE_GAIN;
  send_my_view_to_master_partner(q);
  ASSERT_EQ(q->my_partner_qm, Node(kB2)->ndb_sequence);
  QuorumLines trace;
  for (const char* b : {kB2, kB1})
    Deliver(b, f, Query(qcd_be_view_of_trs_to_tr0beqm, {0, 2, 2}, 0, {Info(Own(), 1), Info(kR2, 0)}));
  EXPECT_EQ(q->quorum_master, 1u);
  EXPECT_EQ(f->fdb_cn_quo_be_mdps, 1u);
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 0u);
  EXPECT_TRUE(trace.Wrote({"QX/router get_new_quorum_master_view: no partner view from 10.1.2.7 - I cannot be qm",
                           "==> Publish qm view", "QX/router send qrm_query publish_view_of_trs_to_be =======>"}));
  const std::vector<quo_node_info_t> pub = {Info(kB2, 2), Info(kB1, 2), Info("10.1.2.99", 1)};
  Deliver(kB1, f, Query(qcd_publish_view_of_bes_to_tr, {1, 1, 2}, quo_quorate, pub));
  EXPECT_EQ(q->mop, nullptr);
  Deliver(kB2, f, Query(qcd_publish_view_of_bes_to_tr, {1, 1, 2}, quo_quorate, pub));
  ASSERT_NE(q->mop, nullptr);
  EXPECT_EQ(q->quorum_state, quo_bad_config);
  // A publication of a node that is no backend of the facility is no
  // master's either: ignored as well, the kept one stays.
  const quo_mop_t* kept = q->mop;
  const quo_role_counts_t partners = q->partners, colleagues = q->best_colleagues;
  Deliver(kR2, f, Query(qcd_publish_view_of_bes_to_tr, {2, 2, 2}, quo_quorate, {Info(kB2, 2), Info(kB1, 2)}));
  EXPECT_EQ(q->mop, kept);
  EXPECT_EQ(q->mop->my_partner_qm, Node(kB2)->ndb_sequence);
  EXPECT_EQ(q->mop->infos.size(), pub.size());
  EXPECT_EQ(q->partners, partners);
  EXPECT_EQ(q->best_colleagues, colleagues);
  EXPECT_EQ(q->quorum_state, quo_bad_config);
  Deliver(kB1, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 1, 1}, 0, {Info(Own(), 1)}));
  // Its master's publication changed its colleagues: published again.
  EXPECT_EQ(f->fdb_cn_quo_be_mdps, 2u);
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 0u);
  EXPECT_TRUE(trace.Wrote({"QX/router I no longer think that node 10.1.2.7 is my QM, ignore his view",
                           "QX/router get_p_ndb_configured_partner: node 10.1.2.6 is a configured partner",
                           "QX/router get_p_ndb_configured_partner: node 10.1.2.99 not configured partner",
                           "QX/router I no longer think that node 10.1.2.5 is my QM, ignore his view",
                           "no backend qri for facility QX!"}));
}

// This backend is the lowest of its role: both routers elect it. It
// publishes once it holds the reports of every router it reaches, and stops
// being master when a router names another.
TEST_F(Quorum, MasterPublishesWhenEveryReachablePartnerReported) {
  ncf_fdb_t* f = Facility("QM", 4, {{kR1, 2}, {kR2, 2}, {kB2, 4}});
  quo_hdl_fac_gain(f);
  quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_backend);
  for (const char* r : {kR1, kR2}) Block(f, r)->fac_event_bits |= EV_BE_RTR_GAIN;
  auto report = [&](uint32_t state, const char* elected) {
    std::vector<quo_node_info_t> v = {Info(elected, 1), Info(std::strcmp(elected, Own()) ? Own() : kB2, 1)};
    return Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, state, v);
  };
  // This node is known by its complete id; R1's report names it by its
  // addresses alone: the kept view holds the complete id.
  knl_net_get_for_full_id(Own(), Node(Own())->ndb_idp);
  ASSERT_NE(Node(Own())->ndb_idp->cpl_flg, 0);
  quo_node_info_t own = Info(Own(), 1);
  own.node_id.cpl_flg = 0;
  std::vector<uint8_t> first = Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, 0, {own, Info(kB2, 1)});
  Deliver(kR1, f, first);
  ASSERT_EQ(q->pvws.size(), 1u);
  ASSERT_FALSE(q->pvws.front()->infos.empty());
  EXPECT_NE(q->pvws.front()->infos.front().node_id.cpl_flg, 0);
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 0u);  // R2 has not reported yet
  EXPECT_EQ(q->quorum_master, 0u);
  Deliver(kR2, f, report(0, Own()));
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 1u);
  EXPECT_EQ(q->quorum_master, 1u);
  EXPECT_TRUE(f->fdb_status & FDB_ST_QM_BE);
  // The same report again changes nothing: no new publication.
  Deliver(kR2, f, report(0, Own()));
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 1u);
  // The same report from the best partner (R1, the first of equals) or from
  // the own master publishes again.
  Deliver(kR1, f, report(0, Own()));
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 2u);
  q->my_partner_qm = Node(kR2)->ndb_sequence;
  Deliver(kR2, f, report(0, Own()));
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 3u);
  q->my_partner_qm = 0;
  // A report from a node that is no router of the facility is dropped: it
  // does not count towards the quorum. Its publication is no master's.
  QuorumLines trace;
  const uint32_t state = q->quorum_state;
  Deliver(kB2, f, report(4, Own()));
  EXPECT_EQ(q->pvws.size(), 2u);
  Deliver(kB2, f, Query(qcd_publish_view_of_trs_to_be, {1, 2, 2}, quo_quorate, {Info(kR1, 2), Info(kR2, 2)}));
  EXPECT_EQ(q->mop, nullptr);
  EXPECT_EQ(q->best_colleagues, quo_role_counts_t{});
  EXPECT_EQ(q->quorum_state, state);
  EXPECT_TRUE(trace.Wrote({"quorum query from 10.1.2.6, not a partner in facility QM, dropped",
                           "QM/backend I no longer think that node 10.1.2.6 is my QM, ignore his view"}));
  // A router's quorate-ness changed: a new publication, and the own view
  // goes to the own master.
  const int64_t sent = f->fdb_cn_quo_be_dmrs;
  Deliver(kR1, f, report(quo_quorate, Own()));
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 4u);
  EXPECT_EQ(f->fdb_cn_quo_be_dmrs, sent + 1);
  // The same quorate report again: its quorate-ness did not change, and the
  // own view is not sent again.
  Deliver(kR1, f, report(quo_quorate, Own()));
  EXPECT_EQ(f->fdb_cn_quo_be_dmrs, sent + 1);
  // R2 reports uncertain: that is quorate too. Its quorate-ness changed, the
  // own view goes on counting both routers quorate, and the count changed:
  // a new publication.
  const int64_t published = f->fdb_cn_quo_tr_mdps;
  Deliver(kR2, f, report(quo_uncertain, Own()));
  EXPECT_EQ(f->fdb_cn_quo_be_dmrs, sent + 2);
  EXPECT_EQ(q->partners.nr_quorate, 2u);
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, published + 1);
  // From uncertain to quorate is no change of quorate-ness: nothing is sent.
  Deliver(kR2, f, report(quo_quorate, Own()));
  EXPECT_EQ(f->fdb_cn_quo_be_dmrs, sent + 2);
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, published + 1);
  // R1 now elects another backend: this one forgets it and is no master.
  Deliver(kR1, f, report(quo_quorate, kB2));
  EXPECT_EQ(q->quorum_master, 0u);
  EXPECT_FALSE(f->fdb_status & FDB_ST_QM_BE);
  EXPECT_EQ(q->pvws.size(), 1u);
  evt_dispatch();
  std::vector<std::pair<int, std::string>> want = {{20, Own()}, {21, Own()}};
  EXPECT_EQ(g_seen, want);
}

// A master counts its quorate partners only once it is master; until then
// its count is the one its own master published. A change of what its own
// master publishes of its colleagues is published again; a master whose
// partners all went out of reach stays master.
TEST_F(Quorum, AMasterCountsItsQuoratePartnersAndPublishesEachChangeOfItsColleagues) {
  const char* kB0 = "10.1.2.2";  // a backend below this node
  ncf_fdb_t* f = Facility("QC", 4, {{kR1, 2}, {kR2, 2}, {kB0, 4}, {kB2, 4}});
  quo_hdl_fac_gain(f);
  quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_backend);
  for (const char* r : {kR1, kR2}) Block(f, r)->fac_event_bits |= EV_BE_RTR_GAIN;
  // R1 cannot reach B0: the first backend it reaches, this node, is the one
  // it elected. Its report is quorate: this node's own view goes to its own
  // master (R1) with R1 quorate, but not counted.
  Deliver(kR1, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 3, 3}, quo_quorate,
                        {Info(kB0, 0), Info(Own(), 1), Info(kB2, 1)}));
  ASSERT_EQ(q->pvws.size(), 1u);
  EXPECT_EQ(q->quorum_master, 0u);
  EXPECT_EQ(f->fdb_cn_quo_be_dmrs, 1u);
  EXPECT_EQ(q->partners, (quo_role_counts_t{0, 2, 2}));
  // R2's report makes this node master: it publishes.
  Deliver(kR2, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 3, 3}, 0, {Info(kB0, 0), Info(Own(), 1), Info(kB2, 1)}));
  EXPECT_EQ(q->quorum_master, 1u);
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 1u);
  // Its own master's publication makes it quorate, and it counts R1 quorate.
  Deliver(kR1, f, Query(qcd_publish_view_of_trs_to_be, {1, 1, 2}, quo_quorate, {Info(kR1, 2), Info(kR2, 2)}));
  EXPECT_EQ(q->quorum_state, quo_quorate);
  EXPECT_EQ(q->partners, (quo_role_counts_t{1, 2, 2}));
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 2u);
  // The same publication again: nothing to publish.
  Deliver(kR1, f, Query(qcd_publish_view_of_trs_to_be, {1, 1, 2}, quo_quorate, {Info(kR1, 2), Info(kR2, 2)}));
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 2u);
  // Only the colleagues differ: published again.
  Deliver(kR1, f, Query(qcd_publish_view_of_trs_to_be, {2, 2, 2}, quo_quorate, {Info(kR1, 2), Info(kR2, 2)}));
  EXPECT_EQ(q->best_colleagues, (quo_role_counts_t{2, 2, 2}));
  EXPECT_EQ(q->partners, (quo_role_counts_t{1, 2, 2}));
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 3u);
  // Both routers go: no partner is left, and it is still master.
  QuorumLines trace;
  for (const char* r : {kR1, kR2}) {
    Block(f, r)->fac_event_bits &= ~EV_BE_RTR_GAIN;
    handle_link_loss(Node(r), f, quo_role_router);
  }
  EXPECT_TRUE(trace.Wrote({"get_new_quorum_master_view: no reachable partner"}));
  EXPECT_EQ(q->quorum_state, quo_bad_config);
  EXPECT_EQ(q->my_partner_qm, 0u);
  EXPECT_TRUE(q->pvws.empty());
  EXPECT_EQ(q->quorum_master, 1u);
}

// A master elected while its count of quorate partners is still the one its
// own master published: when a partner that is neither its best partner nor
// its own master turns quorate, its counts stay as they were, but the number
// of quorate reports changed, and it publishes again.
TEST_F(Quorum, AMasterPublishesAgainWhenOnlyItsNumberOfQuorateReportsChanged) {
  ncf_fdb_t* f = Facility("QK", 4, {{kR1, 2}, {kR2, 2}, {kB2, 4}});
  quo_hdl_fac_gain(f);
  quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_backend);
  for (const char* r : {kR1, kR2}) Block(f, r)->fac_event_bits |= EV_BE_RTR_GAIN;
  send_my_view_to_master_partner(q);
  ASSERT_EQ(q->my_partner_qm, Node(kR1)->ndb_sequence);
  // Its own master R1 counts one router quorate.
  Deliver(kR1, f, Query(qcd_publish_view_of_trs_to_be, {1, 2, 2}, quo_quorate, {Info(kR1, 2), Info(kR2, 1)}));
  EXPECT_EQ(q->partners.nr_quorate, 1u);
  const auto report = [&](uint32_t state) {
    return Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, state, {Info(Own(), 1), Info(kB2, 1)});
  };
  for (const char* r : {kR1, kR2}) Deliver(r, f, report(0));
  EXPECT_EQ(q->quorum_master, 1u);
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 1u);
  EXPECT_EQ(q->partners, (quo_role_counts_t{1, 2, 2}));
  // R2 turns quorate: now counted by this master, the count is the same.
  QuorumLines trace;
  Deliver(kR2, f, report(quo_quorate));
  EXPECT_EQ(q->partners, (quo_role_counts_t{1, 2, 2}));
  EXPECT_EQ(q->qm_best_partner, Node(kR1)->ndb_sequence);
  EXPECT_EQ(q->qm_prv_partner_is_qrts, 1u);
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 2u);
  EXPECT_TRUE(trace.Wrote({"QK/backend gnqv: partners_are_quorate: from 0 to 1", "==> Publish qm view"}));
  // R1 turns quorate too: the count goes on to two.
  Deliver(kR1, f, report(quo_quorate));
  EXPECT_EQ(q->qm_prv_partner_is_qrts, 2u);
  EXPECT_TRUE(trace.Wrote({"QK/backend gnqv: partners_are_quorate: from 1 to 2", "==> Publish qm view"}));
  // Its own master reaches one router less, the quorate count unchanged: the
  // master publishes again.
  Deliver(kR1, f, Query(qcd_publish_view_of_trs_to_be, {1, 1, 2}, quo_quorate, {Info(kR1, 2), Info(kR2, 0)}));
  EXPECT_TRUE(trace.Wrote({"QK/backend gnqv: NEW_best_partner:   10.1.2.4, best_colleagues [1(1/2)], partners: [2(2/2)]",
                           "==> Publish qm view"}));
  // A third router configured out of reach: only the configured count changes.
  const uint32_t published = f->fdb_cn_quo_tr_mdps;
  knl_net_full_id_t r3;
  ASSERT_EQ(ncf_AliasedNameToId("10.1.2.8", &r3), QBX_STS_OK);
  ncf_add_node_to_facility(f, "10.1.2.8", &r3, 2);
  handle_role_gain(Node("10.1.2.8"), f, quo_role_router);
  EXPECT_EQ(q->partners, (quo_role_counts_t{2, 2, 3}));
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, published + 1);
  EXPECT_TRUE(trace.Wrote({"QK/backend gnqv: NEW_best_partner:   10.1.2.4, best_colleagues [1(1/2)], partners: [2(2/3)]",
                           "==> Publish qm view"}));
  // R2 leaves the facility: its kept quorate report is no longer counted.
  ASSERT_EQ(ncf_remove_node_from_facility(f, Node(kR2)), QBX_STS_OK);
  handle_role_loss(Node(kR2), f, quo_role_router);
  EXPECT_EQ(q->qm_prv_partner_is_qrts, 1u);
  EXPECT_TRUE(trace.Wrote({"QK/backend gnqv: partners_are_quorate: from 2 to 1"}));
}

// The minority rule is a backend's only: a router short of its threshold
// of colleagues stays quorate.
TEST_F(Quorum, ARouterIsNeverInTheMinority) {
  const char* kB1 = "10.1.2.7";
  ncf_fdb_t* f = Facility("QR", 2, {{kB1, 4}, {kB2, 4}, {kR2, 2}});
  quo_hdl_fac_gain(f);
  quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_router);
  Block(f, kB2)->fac_event_bits |= EV_RTR_BE_GAIN;
  q->my_partner_qm = Node(kB2)->ndb_sequence;
  q->mop = new quo_mop_t{q->my_partner_qm, {Info(kB1, 0), Info(kB2, 2)}};
  q->quorum_state = quo_quorate;
  q->best_colleagues = {1, 2, 3};
  f->fdb_iqt_cnt = 5;
  EXPECT_EQ(evaluate_my_view(q), quo_quorate);
}

// A router that is its backends' master, with their quorate reports, is
// quorate by its own master's publication.
TEST_F(Quorum, ARouterThatIsItsBackendsMasterIsQuorateByItsOwnMastersPublication) {
  const char* kB1 = "10.1.2.7";
  ncf_fdb_t* f = Facility("QZ", 2, {{kB1, 4}, {kB2, 4}, {kR2, 2}});
  quo_hdl_fac_gain(f);
  quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_router);
  for (const char* b : {kB1, kB2}) Block(f, b)->fac_event_bits |= EV_RTR_BE_GAIN;
  send_my_view_to_master_partner(q);
  for (const char* b : {kB2, kB1})
    Deliver(b, f, Query(qcd_be_view_of_trs_to_tr0beqm, {0, 2, 2}, quo_quorate, {Info(Own(), 1), Info(kR2, 0)}));
  EXPECT_EQ(q->quorum_master, 1u);
  Deliver(kB2, f, Query(qcd_publish_view_of_bes_to_tr, {2, 2, 2}, quo_quorate, {Info(kB2, 2), Info(kB1, 2)}));
  EXPECT_EQ(q->quorum_state, quo_quorate);
}

// A publication of the own master enables the links of the quorate
// partners; the record's state follows, and the network configuration
// hears of the gain.
TEST_F(Quorum, PublicationOfTheMasterMakesTheRecordQuorate) {
  const char* kB1 = "10.1.2.7";
  ncf_fdb_t* f = Facility("QP", 2, {{kB1, 4}, {kB2, 4}});
  quo_hdl_fac_gain(f);
  quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_router);
  for (const char* b : {kB1, kB2}) Block(f, b)->fac_event_bits |= EV_RTR_BE_GAIN;
  send_my_view_to_master_partner(q);
  EXPECT_EQ(q->my_partner_qm, Node(kB2)->ndb_sequence);  // 10.1.2.6 sorts before 10.1.2.7
  EXPECT_EQ(f->fdb_cn_quo_tr_dmrs, 1u);
  // A publication from a backend that is not its master is ignored.
  // B1 is known here by its complete id, the master names it by its
  // addresses alone.
  knl_net_get_for_full_id(kB1, Node(kB1)->ndb_idp);
  ASSERT_NE(Node(kB1)->ndb_idp->cpl_flg, 0);
  quo_node_info_t b1 = Info(kB1, 2);
  b1.node_id.cpl_flg = 0;
  std::vector<uint8_t> pub = Query(qcd_publish_view_of_bes_to_tr, {1, 1, 1}, quo_quorate, {b1, Info(kB2, 2)});
  Deliver(kB1, f, pub);
  EXPECT_EQ(q->quorum_state, quo_bad_config);
  EXPECT_EQ(q->partners.nr_quorate, 0u);
  Deliver(kB2, f, pub);
  EXPECT_EQ(q->quorum_state, quo_quorate);
  EXPECT_EQ(f->fdb_cn_quo_tr_dmrs, 2u);  // the gain goes to the master
  // The kept view holds B1's complete id.
  ASSERT_NE(q->mop, nullptr);
  ASSERT_FALSE(q->mop->infos.empty());
  EXPECT_NE(q->mop->infos.front().node_id.cpl_flg, 0);
  // The quorate backends are those the master counted, not this node; its
  // own view keeps that count.
  EXPECT_EQ(q->partners.nr_quorate, 2u);
  send_my_view_to_master_partner(q);
  EXPECT_EQ(q->partners, (quo_role_counts_t{2, 2, 2}));
  EXPECT_EQ(f->fdb_cn_quo_tr_dmrs, 3u);
  EXPECT_TRUE(f->fdb_state & FDB_SA_TR_QRT);
  EXPECT_TRUE(Block(f, kB1)->fac_be & ROL_QUORUM);
  EXPECT_TRUE(Block(f, kB2)->fac_be & ROL_QUORUM);
  // The timer leaves a quorate record alone: its uncertainty is not counted.
  for (int tick = 0; tick < 3; ++tick) quo__clarify_tr_uncertainty(f);
  EXPECT_EQ(q->tr_seconds_since_quorate, 0u);
  EXPECT_EQ(q->quorum_state, quo_quorate);
  // The master's link goes: uncertain, then bad_config at the third tick.
  Block(f, kB2)->fac_event_bits &= ~EV_RTR_BE_GAIN;
  Block(f, kB1)->fac_event_bits &= ~EV_RTR_BE_GAIN;
  handle_link_loss(Node(kB2), f, quo_role_backend);
  EXPECT_EQ(q->quorum_state, quo_uncertain);
  EXPECT_EQ(f->fdb_cn_quo_tr_negos, 0u);
  // With no backend left in reach this router, never master, does not
  // become one.
  EXPECT_EQ(q->quorum_master, 0u);
  EXPECT_FALSE(f->fdb_status & FDB_ST_QM_TR);
  quo__clarify_tr_uncertainty(f);
  quo__clarify_tr_uncertainty(f);
  EXPECT_EQ(q->quorum_state, quo_uncertain);
  QuorumLines trace;
  quo__clarify_tr_uncertainty(f);
  EXPECT_TRUE(trace.Wrote({"QP/router quo__uncertain_duration: exceeded 30 for QP"}));
  EXPECT_EQ(q->quorum_state, quo_bad_config);
  EXPECT_EQ(f->fdb_cn_quo_tr_negos, 1u);
  EXPECT_EQ(f->fdb_cn_quo_cfg_rejects, 1u);
  EXPECT_FALSE(f->fdb_state & FDB_SA_TR_QRT);
  EXPECT_FALSE(Block(f, kB1)->fac_be & ROL_QUORUM);
  evt_dispatch();
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen.front().first, 12);  // a master backend
  EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), std::make_pair(25, std::string(Own()))), g_seen.end());
  EXPECT_EQ(g_seen.back(), std::make_pair(26, std::string(Own())));
}

// A master view ends with the link to the master that published it, also
// when a lower backend came in reach since and is the one this router now
// reports to: until that one publishes, the router has no master view. It
// ends as well with the link to the own master, also when an earlier master
// published it: the router reports to the next backend and waits for its
// publication.
TEST_F(Quorum, AMasterViewEndsWithTheLinkOfItsPublisher) {
  const char* kB0 = "10.1.2.5";  // a backend below B2
  for (const char* lost : {kB2, kB0}) {
    SCOPED_TRACE(lost);
    const char* next = lost == kB2 ? kB0 : kB2;  // the master left
    ncf_fdb_t* f = Facility("QL", 2, {{kB0, 4}, {kB2, 4}});
    quo_hdl_fac_gain(f);
    quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_router);
    ASSERT_NE(q, nullptr);
    Block(f, kB2)->fac_event_bits |= EV_RTR_BE_GAIN;
    send_my_view_to_master_partner(q);
    ASSERT_EQ(q->my_partner_qm, Node(kB2)->ndb_sequence);
    Deliver(kB2, f, Query(qcd_publish_view_of_bes_to_tr, {1, 1, 1}, quo_quorate, {Info(kB0, 0), Info(kB2, 2)}));
    ASSERT_NE(q->mop, nullptr);
    EXPECT_EQ(q->quorum_state, quo_quorate);
    // B0 comes in reach: the view goes to it, B2's publication still stands.
    Block(f, kB0)->fac_event_bits |= EV_RTR_BE_GAIN;
    handle_link_gain(Node(kB0), f, quo_role_backend);
    EXPECT_EQ(q->my_partner_qm, Node(kB0)->ndb_sequence);
    ASSERT_NE(q->mop, nullptr);
    EXPECT_EQ(q->mop->my_partner_qm, Node(kB2)->ndb_sequence);
    EXPECT_EQ(q->quorum_state, quo_quorate);
    // B2's link (its publisher's) or B0's (the own master's) goes: B2's
    // publication goes with it. The router waits for the publication of the
    // master left without judging by what B2 saw.
    Block(f, lost)->fac_event_bits &= ~EV_RTR_BE_GAIN;
    QuorumLines trace;
    handle_link_loss(Node(lost), f, quo_role_backend);
    EXPECT_EQ(q->mop, nullptr);
    EXPECT_EQ(q->my_partner_qm, Node(next)->ndb_sequence);
    EXPECT_EQ(q->quorum_state, quo_uncertain);
    EXPECT_TRUE(trace.Wrote({"evaluate_my_view: I (tr) was quorate, but recently lost qm opinion: uncertain"}));
    for (int tick = 0; tick < 3; ++tick) quo__clarify_tr_uncertainty(f);
    EXPECT_EQ(q->quorum_state, quo_uncertain);
    EXPECT_EQ(f->fdb_cn_quo_tr_negos, 0u);
    // The publication of the master left settles it.
    const uint32_t b0 = lost == kB2 ? quo_nss_quorate : quo_nss_configured;
    Deliver(next, f, Query(qcd_publish_view_of_bes_to_tr, {1, 1, 1}, quo_quorate, {Info(kB0, b0), Info(kB2, 2 - b0)}));
    ASSERT_NE(q->mop, nullptr);
    EXPECT_EQ(q->mop->my_partner_qm, Node(next)->ndb_sequence);
    EXPECT_EQ(q->quorum_state, quo_quorate);
    evt_dispatch();
    ncf_reset_databases();
  }
}

TEST_F(Quorum, MasterBackendIsTheFirstQuorateBackendInBlockOrder) {
  const char* kB1 = "10.1.2.7";
  ncf_fdb_t* f = Facility("QF", 2, {{kB1, 4}, {kB2, 4}});
  std::vector<ncf_fac_t*> order;
  for (ncf_fac_t* fac = f->fdb_nlink; fac; fac = fac->fac_nlink)
    if (fac->fac_be & ROL_CFG) order.push_back(fac);
  ASSERT_EQ(order.size(), 2u);
  ncf_ndb_t* first = order[0]->fac_ndb;
  ncf_ndb_t* second = order[1]->fac_ndb;
  ncf_enable_backend_link(f, second);
  EXPECT_EQ(f->fdb_qmbe, order[1]);
  ncf_enable_backend_link(f, second);  // already quorate: nothing
  ncf_enable_backend_link(f, first);
  EXPECT_EQ(f->fdb_qmbe, order[0]);
  EXPECT_FALSE(order[1]->fac_be & ROL_QMASTER);
  ncf_disable_backend_link(f, first);
  EXPECT_EQ(f->fdb_qmbe, order[1]);
  ncf_disable_backend_link(f, second);
  EXPECT_EQ(f->fdb_qmbe, nullptr);
  evt_dispatch();
  std::vector<std::pair<int, std::string>> want = {{12, second->ndb_name}, {12, first->ndb_name},
                                                   {19, first->ndb_name}, {12, second->ndb_name},
                                                   {19, second->ndb_name}};
  EXPECT_EQ(g_seen, want);
  // Not started: disabling changes nothing.
  ncf_enable_backend_link(f, first);
  f->fdb_status &= ~FDB_ST_STARTED;
  ncf_disable_backend_link(f, first);
  EXPECT_TRUE(order[0]->fac_be & ROL_QUORUM);
}

// The facility master's figures take only what adds up: a load answer of 4
// bytes from a router of the facility, reports of the facility's routers.
TEST_F(Quorum, MasterFiguresIgnoreWhatDoesNotAddUp) {
  const char* kR3 = "10.1.2.8";
  ncf_fdb_t* f = Facility("QL", 4, {{kR1, 2}, {kR2, 2}, {kR3, 2}, {kB2, 4}});
  f->fdb_state |= FDB_SA_BE_QRT;
  f->fdb_status |= FDB_ST_QM_BE;
  for (const char* r : {kR1, kR2, kR3}) ncf_enable_router_link(f, Node(r));
  EXPECT_EQ(f->fdb_trtot, 3u);
  uint8_t seven[4];
  ncf_wire::PutNet32(seven, 7);
  ncf_load_update_response(f, Node(kR1), QRM_STS_NORMAL, seven, 3, 1);  // not 4 bytes
  EXPECT_EQ(Block(f, kR1)->fac_fecnt, 0u);
  EXPECT_EQ(f->fdb_fetot, 0u);
  Facility("QO", 4, {{"10.1.2.50", 2}});
  ncf_load_update_response(f, Node("10.1.2.50"), QRM_STS_NORMAL, seven, 4, 0);  // no block in QL
  EXPECT_EQ(f->fdb_fetot, 0u);
  ncf_load_update_response(f, Node(kR1), QRM_STS_NORMAL, seven, 4, 0);
  EXPECT_EQ(Block(f, kR1)->fac_fecnt, 7u);
  EXPECT_EQ(f->fdb_fetot, 7u);
  // 7 frontends on 3 quorate routers: a credit of 3 each.
  EXPECT_EQ(f->fdb_curcdt, 3u);
  for (const char* r : {kR1, kR2, kR3}) EXPECT_EQ(Block(f, r)->fac_fecdt, 3u) << r;
  // Count reports: cut short, or from a node that is no router here.
  uint8_t add[NCF_COUNT_MSG_LEN] = {NCF_HDR_TYP, NCF_K_FE_ADD};
  ncf_wire::Put32(add + 4, 1);
  EXPECT_EQ(ncf_hdl_fe_addition(add, 7, Node(kR2), f), NCF_W_BADPARAM);
  EXPECT_EQ(ncf_hdl_fe_addition(add, sizeof add, Node(kB2), f), QBX_STS_OK);
  EXPECT_EQ(ncf_hdl_fe_addition(add, sizeof add, Node("10.1.2.50"), f), QBX_STS_OK);
  EXPECT_EQ(f->fdb_fetot, 7u);
  EXPECT_EQ(ncf_hdl_fe_addition(add, sizeof add, Node(kR2), f), QBX_STS_OK);
  EXPECT_EQ(f->fdb_fetot, 8u);
  EXPECT_EQ(Block(f, kR2)->fac_fecnt, 1u);
  // The last quorate router goes: the proposed credit is 1.
  for (const char* r : {kR1, kR2, kR3}) ncf_disable_router_link(f, Node(r));
  EXPECT_EQ(f->fdb_trtot, 0u);
  EXPECT_EQ(f->fdb_curcdt, 1u);
}

// A router that lost quorum sends its frontends away; the frontend gives up
// its own frontend-to-router reason, so its link to that router no longer
// holds it there, and it looks for a router again.
TEST_F(Quorum, FrontendLeavesARouterThatLostQuorum) {
  ncf_fdb_t* f = Facility("QFE", 1, {{kR1, 2}, {kR2, 2}});
  ncf_fdb_t* g = Facility("QOTHER", 1, {{kR1, 2}});
  ncf_ndb_t* r1 = Node(kR1);
  ncf_fac_t* fac = Block(f, kR1);
  // The link to R1 serves both facilities.
  ncf_incr_reasons(ncf_ev_fe_rtr_gain, r1, fac);
  ncf_incr_reasons(ncf_ev_fe_rtr_gain, r1, Block(g, kR1));
  fac->fac_rfn = 5;
  fac->fac_tr |= ROL_CUR;
  fac->fac_event_bits |= EV_FE_RTR_GAIN;
  f->fdb_trsrch = ncf_current;
  EXPECT_EQ(ncf_hdl_tr_quorum_loss_msg(r1, f), NCF_S_NORMAL);
  EXPECT_EQ(fac->fac_reasons & FAC_FETRLNK, 0u);
  EXPECT_EQ(r1->ndb_reasons, 1u);  // held by the other facility only
  EXPECT_EQ(f->fdb_cn_ncf_fe_quo_loss, 1u);
  EXPECT_EQ(fac->fac_rfn, 0u);
  evt_dispatch();
  std::vector<std::pair<int, std::string>> want = {{13, kR1}};
  EXPECT_EQ(g_seen, want);
  // While asking another router the search only notes the resignation.
  ncf_incr_reasons(ncf_ev_fe_rtr_gain, r1, fac);
  f->fdb_trsrch = ncf_asking;
  ncf_hdl_tr_quorum_loss_msg(r1, f);
  EXPECT_EQ(f->fdb_trsrch, static_cast<uint32_t>(ncf_abort));
}

// A frontend's request to an older router travels on the facility update's
// query context, so the router's answer, in its own form, is converted
// before the frontend reads it: the router's facility id is taken as sent.
TEST_F(Quorum, AnOlderRoutersAnswerToAFrontendIsConverted) {
  // The engine's start-up registers the configuration's types (this test
  // process is an application). An older router of this node's
  // architecture: packet headers need no conversion, the answer's layout
  // does.
  ncf_init_ddc_data();
  ncf_fdb_t* f = Facility("QFO", 1, {{kR1, 2}});
  ncf_ndb_t* r1 = Node(kR1);
  r1->ndb_arch = NCF_NDB_SELF->ndb_arch;
  r1->ndb_vers = 19940400;
  r1->ndb_status |= NDB_CONNECTED | NDB_CONNECTING;  // what is sent waits
  f->fdb_trsrch = ncf_waiting;
  ncf_first_rtrsearch(f);
  ASSERT_EQ(f->fdb_trsrch, static_cast<uint32_t>(ncf_asking));
  // The router's acceptance as an older router lays it out: the header,
  // then the fields at their aligned places.
  std::vector<uint8_t> answer(52, 0);
  answer[0] = NCF_HDR_TYP;
  answer[1] = NCF_K_FAC_UPD;
  answer[4] = FDB_AT_IS_FE;
  answer[5] = FDB_AT_IS_FE;
  answer[6] = 3;
  std::memcpy(answer.data() + 7, "QFO", 3);
  ncf_wire::Put32(answer.data() + 40, 0x11223344u);
  AnswerTheQuery(r1, answer);
  EXPECT_EQ(f->fdb_trsrch, static_cast<uint32_t>(ncf_current)) << err_qbx_message_text(r1->ndb_cn_ncf_failcode);
  EXPECT_EQ(Block(f, kR1)->fac_rfn, 0x11223344u);
  nio_break_link(r1);
  r1->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
}

// A backend whose role is being removed from the facility is gained by no
// acceptance of a request still out to it.
TEST_F(Quorum, AnAcceptanceOfARoleBeingRemovedRaisesNoGain) {
  ncf_init_ddc_data();
  ncf_fdb_t* f = Facility("QM", 2, {{kB2, 4}});
  ncf_ndb_t* b = LinkThatHolds(kB2);
  SendFacilityUpdate(f, Block(f, kB2), ncf_ev_rtr_be_gain);
  ncf_delete_be(b, f);  // the role goes; its removal is still on its way
  ASSERT_TRUE(Block(f, kB2)->fac_be & ROL_CFG);
  const ncf_fpd_t fpd = Fpd(FDB_AT_IS_RTR, FDB_AT_IS_RTR, "QM", 5, FDB_AT_IS_BE);
  std::vector<uint8_t> answer(NCF_FPD_LEN);
  answer.resize(ncf_put_fpd(&fpd, NCF_K_FAC_UPD, answer.data()));
  AnswerTheQuery(b, answer);
  EXPECT_FALSE(Block(f, kB2)->fac_event_bits & EV_RTR_BE_GAIN);
  nio_break_link(b);
  b->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
}

// A router's negotiation with a backend waits for its answer on the
// backend's block. Answered while its purpose stands, it leaves the block,
// is counted, keeps the partner's facility id and closes the initial
// negotiation. When the backend's role is removed meanwhile, the request is
// marked there (the removal closes the initial negotiation), and its answer,
// even an acceptance, frees it and does nothing else.
TEST_F(Quorum, AnAnswerToARequestWhosePurposeWentOnlyFreesIt) {
  ncf_init_ddc_data();
  const struct {
    const char* name;
    bool role_removed;
  } cases[] = {{"QJ", false}, {"QK", true}};
  for (const auto& c : cases) {
    ncf_fdb_t* f = Facility(c.name, 2, {{kB2, 4}});
    ncf_ndb_t* b = LinkThatHolds(kB2);
    ncf_get_all_nodes(ncf_ev_rtr_be_gain, 4, f);
    ncf_fac_t* fac = Block(f, kB2);
    ASSERT_EQ(fac->rcbs.size(), 1u) << c.name;
    const ncf_rcb_t* r = fac->rcbs.front();
    EXPECT_EQ(r->rcb_reason_bits & (RCB_FACUPD | RCB_LINK | RCB_BE_RTR | RCB_INIT),
              RCB_FACUPD | RCB_BE_RTR | RCB_INIT);
    EXPECT_EQ(r->rcb_event, static_cast<uint32_t>(ncf_ev_rtr_be_gain));
    EXPECT_EQ(f->fdb_ng_cnt, 1u);
    const uint32_t rcvd = b->ndb_cn_ncf_responses_rcvd;
    if (c.role_removed) {
      ncf_delete_be(b, f);  // the role goes; its removal is still on its way
      EXPECT_TRUE(fac->rcbs.empty());
      EXPECT_EQ(f->fdb_ng_cnt, 0u);
    }
    const ncf_fpd_t fpd = Fpd(FDB_AT_IS_RTR, FDB_AT_IS_RTR, c.name, 5, FDB_AT_IS_BE);
    std::vector<uint8_t> answer(NCF_FPD_LEN);
    answer.resize(ncf_put_fpd(&fpd, NCF_K_FAC_UPD, answer.data()));
    AnswerTheQuery(b, answer);
    ASSERT_EQ(Block(f, kB2), fac);
    EXPECT_TRUE(fac->rcbs.empty()) << c.name;
    EXPECT_EQ(b->ndb_cn_ncf_responses_rcvd, rcvd + (c.role_removed ? 0 : 1)) << c.name;
    EXPECT_EQ(fac->fac_rfn, c.role_removed ? 0u : 5u) << c.name;
    EXPECT_EQ(fac->fac_attr, c.role_removed ? 0u : static_cast<uint32_t>(FDB_AT_IS_BE)) << c.name;
    EXPECT_EQ((fac->fac_event_bits & EV_RTR_BE_GAIN) != 0, !c.role_removed) << c.name;
    EXPECT_EQ(f->fdb_ng_cnt, 0u) << c.name;
    nio_break_link(b);
    b->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
  }
}

// A partner's facility update sent as a query that waits for no answer has
// no answer to go, and so changes nothing; the same update waiting for its
// answer is taken.
TEST_F(Quorum, AFacilityUpdateThatAsksForNoAnswerChangesNothing) {
  ASSERT_EQ(netcfg_testing::DeclareDialogueOnce(), QBX_STS_OK);
  ncf_fdb_t* f = Facility("QN", 2, {{kB2, 4}});
  ncf_ndb_t* b = Node(kB2);
  b->ndb_vers = NCF_PROTOCOL_VERSION;
  b->ndb_arch = NCF_NDB_SELF->ndb_arch;
  const ncf_fpd_t fpd = Fpd(FDB_AT_IS_RTR, FDB_AT_IS_BE, "QN", 5, FDB_AT_IS_BE);
  uint8_t msg[NCF_FPD_LEN];
  const size_t len = ncf_put_fpd(&fpd, NCF_K_FAC_UPD, msg);
  const struct {
    uint32_t qual;
    bool taken;
  } cases[] = {{QRM_Q_IS_QRY, false}, {QRM_Q_IS_QRY | QRM_Q_EXPLICIT, true}};
  for (const auto& c : cases) {
    const qrm_msg_hdr_t h = {QRM_PKT_TYPE, QRM_HDR_LEN, 9, {1, 1}, 0, 0, c.qual};
    uint8_t prefix[QRM_PREFIX_MAX];
    std::vector<uint8_t> pkt(prefix, prefix + qrm_put_prefix(&h, 0, 0, static_cast<uint32_t>(len), prefix));
    pkt.insert(pkt.end(), msg, msg + len);
    int bad = 0;
    qrm_dispatch_nio_read_pkt(b, pkt.data(), static_cast<uint32_t>(pkt.size()), &bad);
    EXPECT_EQ(bad, 0);
    ncf_fac_t* fac = Block(f, kB2);
    EXPECT_EQ((fac->fac_event_bits & EV_RTR_BE_GAIN) != 0, c.taken) << c.qual;
    EXPECT_EQ(fac->fac_rfn, c.taken ? 5u : 0u) << c.qual;
    EXPECT_EQ(b->ndb_cn_ncf_responses_sent, c.taken ? 1u : 0u) << c.qual;
  }
  evt_dispatch();
}

// An acceptance is taken only for a router's backend or a backend's router:
// a negotiation for any other purpose is an internal error.
TEST_F(Quorum, AnAcceptanceForAnotherPurposeStopsTheProcess) {
  ncf_init_ddc_data();
  ncf_fdb_t* f = Facility("QP", 2, {{kB2, 4}});
  ncf_ndb_t* b = LinkThatHolds(kB2);
  const ncf_fpd_t fpd = Fpd(FDB_AT_IS_RTR, FDB_AT_IS_RTR, "QP", 5, FDB_AT_IS_BE);
  std::vector<uint8_t> answer(NCF_FPD_LEN);
  answer.resize(ncf_put_fpd(&fpd, NCF_K_FAC_UPD, answer.data()));
  EXPECT_DEATH(
      {
        SendFacilityUpdate(f, Block(f, kB2), ncf_ev_rtr_fe_gain);
        AnswerTheQuery(b, answer);
      },
      "ncf__hdl_facility_update_ok\\(\\): event 9 is no negotiation's");
  nio_break_link(b);
  b->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
}

// The losses of a membership's link reasons: only those asked for and
// held, each only while its gain stands; the router's frontend is no
// longer current.
TEST_F(Quorum, RoleLossesFollowTheReasonsAskedForAndHeld) {
  ncf_fdb_t* f = Facility("QL", 3, {{kB2, 5}});
  ncf_fac_t* fac = Block(f, kB2);
  const uint32_t all_gains = EV_FE_RTR_GAIN | EV_RTR_FE_GAIN | EV_RTR_BE_GAIN | EV_BE_RTR_GAIN;
  const struct {
    uint32_t held, asked, gains_left;
  } cases[] = {
      {FAC_FETRLNK | FAC_TRFELNK | FAC_TRBELNK | FAC_BETRLNK, FAC_TRFELNK | FAC_TRBELNK,
       EV_FE_RTR_GAIN | EV_BE_RTR_GAIN},
      {FAC_FETRLNK, FAC_FETRLNK | FAC_BETRLNK, EV_RTR_FE_GAIN | EV_RTR_BE_GAIN | EV_BE_RTR_GAIN},
      {FAC_BETRLNK, FAC_FETRLNK | FAC_TRFELNK | FAC_TRBELNK | FAC_BETRLNK,
       EV_FE_RTR_GAIN | EV_RTR_FE_GAIN | EV_RTR_BE_GAIN},
  };
  for (const auto& c : cases) {
    fac->fac_reasons = c.held;
    fac->fac_event_bits = all_gains;
    fac->fac_fe |= ROL_CUR;
    ncf_gen_role_loss_evt(Node(kB2), f, fac, c.asked);
    EXPECT_EQ(fac->fac_event_bits & all_gains, c.gains_left) << c.held << " " << c.asked;
    EXPECT_EQ((fac->fac_fe & ROL_CUR) != 0, !(c.held & c.asked & FAC_TRFELNK)) << c.held << " " << c.asked;
    EXPECT_EQ(fac->fac_reasons, c.held);  // the reasons themselves stay
  }
  fac->fac_reasons = 0;
  evt_dispatch();
}

// A partner's resignation gives up the link reason it held here; while the
// link stays for another facility its loss is raised (a frontend is no
// longer current on its router), and a second resignation changes nothing.
TEST_F(Quorum, AResignationIsALossWhileTheLinkStaysForAnotherFacility) {
  const struct {
    const char* what;
    uint32_t own_roles, partner_roles, gain_event, gain_bit;
    qbx_status_t (*resign)(ncf_ndb_t*, ncf_fdb_t*);
  } cases[] = {
      {"frontend leaves its router", 2, 1, ncf_ev_rtr_fe_gain, EV_RTR_FE_GAIN, ncf_hdl_fe_resignation},
      {"router leaves its backend", 4, 2, ncf_ev_be_rtr_gain, EV_BE_RTR_GAIN, ncf_hdl_tr_resignation},
      {"backend leaves its router", 2, 4, ncf_ev_rtr_be_gain, EV_RTR_BE_GAIN, ncf_hdl_be_resignation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ncf_fdb_t* f = Facility("QX", c.own_roles, {{kR1, c.partner_roles}});
    ncf_fdb_t* g = Facility("QY", c.own_roles, {{kR1, c.partner_roles}});
    ncf_ndb_t* n = Node(kR1);
    ncf_fac_t* fac = Block(f, kR1);
    ncf_incr_reasons(c.gain_event, n, fac);
    ncf_incr_reasons(c.gain_event, n, Block(g, kR1));
    fac->fac_event_bits |= c.gain_bit;
    fac->fac_fe |= ROL_CUR;
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(c.resign(n, f), QBX_STS_OK);
      EXPECT_EQ(fac->fac_reasons, 0u);
      EXPECT_EQ(n->ndb_reasons, 1u);
      EXPECT_FALSE(fac->fac_event_bits & c.gain_bit);
    }
    EXPECT_EQ((fac->fac_fe & ROL_CUR) != 0, c.gain_bit != EV_RTR_FE_GAIN);
    ncf_decr_reasons(c.gain_event, n, Block(g, kR1));
    evt_dispatch();
    ncf_reset_databases();
  }
}

// A facility update is answered with the request turned into the answer:
// the name as the requester spelt it and its CPU type stay, the roles, the
// handle and the attributes are this node's.
TEST_F(Quorum, AFacilityUpdateIsAnsweredWithTheRequestTurnedIntoTheAnswer) {
  ASSERT_EQ(netcfg_testing::DeclareDialogueOnce(), QBX_STS_OK);
  ncf_fdb_t* f = Facility("QA", 2, {{kB2, 4}});
  ncf_ndb_t* b = Node(kB2);
  b->ndb_vers = NCF_PROTOCOL_VERSION;
  b->ndb_status |= NDB_CONNECTED | NDB_CONNECTING;  // what is sent waits
  ncf_fpd_t fpd = Fpd(FDB_AT_IS_RTR, FDB_AT_IS_BE, "qa", 7, FDB_AT_IS_BE);
  fpd.fpd_cputyp = 0x1234;
  uint8_t request[NCF_FPD_LEN];
  const uint32_t len = static_cast<uint32_t>(ncf_put_fpd(&fpd, NCF_K_FAC_UPD, request));
  qrm_msg_hdr_t h = {QRM_PKT_TYPE, QRM_HDR_LEN, 9, {5, 6}, 0, 0, QRM_Q_IS_QRY | QRM_Q_EXPLICIT};
  uint8_t prefix[QRM_PREFIX_MAX];
  std::vector<uint8_t> pkt(prefix, prefix + qrm_put_prefix(&h, 0, 0, len, prefix));
  pkt.insert(pkt.end(), request, request + len);
  int bad = 0;
  qrm_dispatch_nio_read_pkt(b, pkt.data(), static_cast<uint32_t>(pkt.size()), &bad);
  EXPECT_EQ(bad, 0);
  const std::vector<std::vector<uint8_t>> sent = netcfg_testing::LinkPackets(b);
  ASSERT_EQ(sent.size(), 1u);
  qrm_msg_hdr_t rh;
  const uint8_t* msg;
  uint32_t msg_len;
  ASSERT_EQ(qrm_get_packet(sent[0].data(), static_cast<uint32_t>(sent[0].size()), 0, 0, &rh, &msg, &msg_len),
            QBX_STS_OK);
  ncf_fpd_t answer;
  ASSERT_EQ(ncf_get_fpd(msg, msg_len, &answer), QBX_STS_OK);
  EXPECT_STREQ(answer.fpd_f_name, "qa");
  EXPECT_EQ(answer.fpd_n_siz, 2u);
  EXPECT_EQ(answer.fpd_cputyp, 0x1234u);
  EXPECT_EQ(answer.fpd_role, FDB_AT_IS_BE);
  EXPECT_EQ(answer.fpd_status, FDB_AT_IS_BE);
  EXPECT_EQ(answer.fpd_f_id, f->fdb_id);
  EXPECT_EQ(answer.fpd_attr, f->fdb_attr);
  nio_break_link(b);
  b->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
}

// Withdrawing a role's requests tells whether there was one.
TEST_F(Quorum, WithdrawingRequestsTellsWhetherOneWasFound) {
  ncf_fdb_t* f = Facility("QW", 2, {{kB2, 4}});
  ncf_ndb_t* b = Node(kB2);
  b->ndb_status |= NDB_CONNECTING;  // no link set up here
  ncf_get_all_nodes(ncf_ev_rtr_be_gain, 4, f);
  ASSERT_EQ(b->rcbs.size(), 1u);
  EXPECT_EQ(ncf_rmv_role_rcbs_from_ndb_list(ncf_ev_rtr_be_gain, b, f), QBX_STS_OK);
  EXPECT_EQ(ncf_rmv_role_rcbs_from_ndb_list(ncf_ev_rtr_be_gain, b, f), NCF_E_NORCB);
  b->ndb_status &= ~NDB_CONNECTING;
  // A frontend's request out to its router.
  ncf_fdb_t* g = Facility("QWF", 1, {{kR1, 2}});
  ncf_ndb_t* r = Node(kR1);
  r->ndb_status |= NDB_CONNECTED | NDB_CONNECTING;  // what is sent waits
  g->fdb_trsrch = ncf_waiting;
  ncf_first_rtrsearch(g);
  ASSERT_EQ(Block(g, kR1)->rcbs.size(), 1u);
  EXPECT_EQ(ncf_rmv_role_rcbs_from_fac_list(ncf_ev_fe_rtr_gain, Block(g, kR1), g), QBX_STS_OK);
  EXPECT_EQ(ncf_rmv_role_rcbs_from_fac_list(ncf_ev_fe_rtr_gain, Block(g, kR1), g), NCF_E_NORCB);
  qrm_hdl_nodeunconfig(r);  // the answer frees the withdrawn request
  nio_break_link(r);
  r->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
}

// A search asked to resign goes on to the next router when the one it asked
// fails, and asks that one afresh: the resignation noted is not kept.
TEST_F(Quorum, ASearchThatResignedAsksTheNextRouterAfresh) {
  ncf_fdb_t* f = Facility("QAB", 1, {{kR1, 2}, {kR2, 2}});
  ncf_ndb_t *r1 = Node(kR1), *r2 = Node(kR2);
  for (ncf_ndb_t* r : {r1, r2}) r->ndb_status |= NDB_CONNECTED | NDB_CONNECTING;  // what is sent waits
  f->fdb_trsrch = ncf_waiting;
  ncf_first_rtrsearch(f);
  ASSERT_EQ(Block(f, kR1)->rcbs.size(), 1u);
  f->fdb_trsrch = ncf_abort;
  qrm_hdl_nodeunconfig(r1);
  EXPECT_EQ(Block(f, kR2)->rcbs.size(), 1u);
  EXPECT_EQ(f->fdb_trsrch, static_cast<uint32_t>(ncf_asking));
  qrm_hdl_nodeunconfig(r2);
  if (f->fdb_tid) tim_cancel_timer(f->fdb_tid);
  f->fdb_tid = 0;
  for (ncf_rcb_t* r : f->rcbs) ncf_free_rcb(r);
  f->rcbs.clear();
  for (ncf_ndb_t* r : {r1, r2}) r->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
}

TEST_F(Quorum, RouterListOfAFrontendIsReadOnlyWhenItAddsUp) {
  ncf_fdb_t* f = Facility("QT", 2, {{"10.1.2.9", 1}, {kR2, 2}});
  ncf_ndb_t* fe = Node("10.1.2.9");
  std::vector<uint8_t> msg(NCF_TRLST_HDR_LEN + 3 * NCF_TRLST_ID_LEN);
  msg[0] = NCF_HDR_TYP;
  msg[1] = NCF_K_TR_LIST;
  ncf_wire::Put32(msg.data() + 4, 3);
  EXPECT_EQ(msg.size(), 248u);
  EXPECT_EQ(ncfrtr_FEUpdateTRList(fe, f, msg.data(), 248), QBX_STS_OK);
  EXPECT_EQ(Block(f, "10.1.2.9")->fac_fecfg.size(), 3u);
  EXPECT_EQ(ncfrtr_FEUpdateTRList(fe, f, msg.data(), 247), NCF_W_BADPARAM);
  ncf_wire::Put32(msg.data() + 4, 0xFFFFFFFFu);
  EXPECT_EQ(ncfrtr_FEUpdateTRList(fe, f, msg.data(), 248), NCF_W_BADPARAM);
  EXPECT_EQ(ncfrtr_FEUpdateTRList(fe, f, msg.data(), 7), NCF_W_BADPARAM);
  EXPECT_EQ(Block(f, "10.1.2.9")->fac_fecfg.size(), 3u);

  // The list as a frontend sends it: the first id as every id of a
  // configuration message, the two words of the others in network order.
  std::vector<knl_net_full_id_t> ids(3);
  for (size_t i = 0; i < ids.size(); ++i) ncf_AliasedNameToId(i == 0 ? kR1 : i == 1 ? kR2 : kB2, &ids[i]);
  const std::vector<uint8_t> sent = ncf_put_trlist(ids);
  ASSERT_EQ(sent.size(), 248u);
  EXPECT_EQ(sent[0], NCF_HDR_TYP);
  EXPECT_EQ(sent[1], NCF_K_TR_LIST);
  for (size_t i = 0; i < ids.size(); ++i) {
    const uint8_t* id = sent.data() + NCF_TRLST_HDR_LEN + NCF_TRLST_ID_LEN * i;
    const uint16_t size = i == 0 ? ncf_wire::Get16(id) : static_cast<uint16_t>(id[0] << 8 | id[1]);
    const uint16_t cpl = i == 0 ? ncf_wire::Get16(id + 2) : static_cast<uint16_t>(id[2] << 8 | id[3]);
    EXPECT_EQ(size, ids[i].size) << i;
    EXPECT_EQ(cpl, ids[i].cpl_flg) << i;
  }
  ASSERT_EQ(ncfrtr_FEUpdateTRList(fe, f, sent.data(), static_cast<uint32_t>(sent.size())), QBX_STS_OK);
  ASSERT_EQ(Block(f, "10.1.2.9")->fac_fecfg.size(), 3u);
  for (size_t i = 0; i < ids.size(); ++i) {
    const knl_net_full_id_t& kept = Block(f, "10.1.2.9")->fac_fecfg[i];
    EXPECT_EQ(kept.size, ids[i].size) << i;
    EXPECT_EQ(kept.cpl_flg, ids[i].cpl_flg) << i;
    EXPECT_EQ(knl_net_compare_ids(&kept, &ids[i]), 0) << i;
  }
}

}  // namespace

namespace {

// Which new router a frontend attached here prefers, by the order it sent.
TEST_F(Quorum, FrontendsPreferNewRoutersByTheirOwnOrder) {
  const char* kR1 = "10.1.2.4";
  ncf_fdb_t* f = Facility("QN", 2, {{kR1, 2}, {"10.1.2.10", 1}, {"10.1.2.11", 1}, {"10.1.2.12", 1}});
  ncf_fac_t* self = Block(f, Own());
  knl_net_full_id_t r1 = *Node(kR1)->ndb_idp, me = *NCF_NDB_SELF->ndb_idp;
  // An announcement of this router itself is ignored; one of R1 counts once.
  EXPECT_EQ(ncf_add_quorate_router(f, &me), QBX_STS_OK);
  EXPECT_TRUE(self->fac_newtr.empty());
  EXPECT_EQ(ncf_add_quorate_router(f, &r1), QBX_STS_OK);
  EXPECT_EQ(ncf_add_quorate_router(f, &r1), QBX_STS_OK);
  ASSERT_EQ(self->fac_newtr.size(), 1u);
  // The candidate's record names the router's own membership, which holds it.
  EXPECT_EQ(self->fac_newtr.front()->newtr_fac, self);
  EXPECT_EQ(f->fdb_newtr_count, 1u);
  EXPECT_EQ(f->fdb_cn_rfb_trs_qryin, 3u);
  Block(f, "10.1.2.10")->fac_fecfg = {r1, me};
  Block(f, "10.1.2.11")->fac_fecfg = {me, r1};
  const knl_net_full_id_t* p = ncfrtr__FEPreferredTR(f, Block(f, "10.1.2.10"), self);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(knl_net_compare_ids(p, &r1), 0);
  EXPECT_EQ(ncfrtr__FEPreferredTR(f, Block(f, "10.1.2.11"), self), nullptr);
  // A frontend that sent no order: the first new router.
  p = ncfrtr__FEPreferredTR(f, Block(f, "10.1.2.12"), self);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(knl_net_compare_ids(p, &r1), 0);
}

// A router removes a backend: the link reason of that backend goes with
// it, and a node left without a role is forgotten.
TEST_F(Quorum, RemovedRoleGivesUpItsLinkReason) {
  StartDeletion();
  const char* kB1 = "10.1.2.7";
  ncf_fdb_t* f = Facility("QD", 2, {{kB1, 4}, {kB2, 4}});
  ncf_fdb_t* g = Facility("QE", 2, {{kB2, 4}});
  for (auto [fdb, node] : {std::pair{f, kB1}, {f, kB2}, {g, kB2}}) {
    ncf_fac_t* fac = Block(fdb, node);
    ncf_incr_reasons(ncf_ev_rtr_be_gain, Node(node), fac);
    fac->fac_event_bits |= EV_RTR_BE_GAIN;
    fac->fac_rfn = 3;
  }
  ncf_enable_backend_link(f, Node(kB2));
  ncf_delete_be(Node(kB2), f);
  EXPECT_EQ(Block(f, kB2)->fac_reasons, 0u);
  EXPECT_EQ(Node(kB2)->ndb_reasons, 1u);  // QE still needs the link
  evt_dispatch();
  // Forgotten in QD, kept in QE; the master backend went with it.
  EXPECT_EQ(ncf_find_facb(Node(kB2), f), nullptr);
  EXPECT_NE(ncf_find_facb(Node(kB2), g), nullptr);
  EXPECT_EQ(f->fdb_qmbe, nullptr);
  std::vector<std::pair<int, std::string>> want = {{12, kB2}};
  EXPECT_EQ(g_seen, want);
  // The router gives up its own role: every backend link reason of QD goes.
  ncf_delete_tr(NCF_NDB_SELF, f);
  EXPECT_EQ(Block(f, kB1)->fac_reasons, 0u);
  EXPECT_FALSE(f->fdb_attr & FDB_AT_IS_RTR);
  EXPECT_EQ(Node(kB2)->ndb_reasons, 1u);
}

// A router that gives up its role is lost to its own frontend and backend
// too: the frontend that had it as its current router resigns from it and
// searches again (event 13), the backend loses its router.
TEST_F(Quorum, ARouterGivingUpItsRoleIsLostToItsOwnFrontendAndBackend) {
  StartDeletion();
  const struct {
    uint32_t own_roles;
    uint32_t event;  // the link reason the own block holds
    uint32_t gain_bit;
    std::vector<std::pair<int, std::string>> events;
  } kCases[] = {
      {1 | 2, ncf_ev_fe_rtr_gain, EV_FE_RTR_GAIN, {{13, Own()}}},
      {2 | 4, ncf_ev_be_rtr_gain, EV_BE_RTR_GAIN, {}},
  };
  for (const auto& c : kCases) {
    ncf_fdb_t* f = Facility("QSELF", c.own_roles, {{kR1, 4}});
    ncf_fac_t* own = Block(f, Own());
    ncf_incr_reasons(c.event, NCF_NDB_SELF, own);
    own->fac_rfn = 1;
    own->fac_tr |= ROL_CUR;
    own->fac_event_bits |= c.gain_bit;
    f->fdb_trsrch = ncf_current;
    g_seen.clear();
    ncf_delete_tr(NCF_NDB_SELF, f);
    evt_dispatch();
    EXPECT_FALSE(own->fac_event_bits & c.gain_bit) << c.own_roles;
    EXPECT_EQ(own->fac_reasons, 0u) << c.own_roles;
    std::vector<std::pair<int, std::string>> seen;
    for (const auto& e : g_seen)
      if (e.first == 13) seen.push_back(e);
    EXPECT_EQ(seen, c.events) << c.own_roles;
    ncf_reset_databases();
  }
}

// A partner whose link another facility keeps hears of the loss of one role
// and is told of it in a message of its own, counted once; the loss event of
// the role is raised. A partner that deleted the facility is remembered as
// such.
TEST_F(Quorum, ALinkKeptByAnotherFacilityStillHearsOfTheLossOfOneRole) {
  StartDeletion();
  static std::vector<std::pair<int, std::string>> seen;
  static bool listening = false;
  if (!listening) {
    for (int e : {7, 8})
      evt_listen(env_sbs_ncf, e, [](int32_t, int32_t evtcod, void* msgptr, int32_t) -> qbx_status_t {
        seen.emplace_back(evtcod, static_cast<ncf_cbd_t*>(msgptr)->p_ndb->ndb_name);
        return QBX_STS_OK;
      });
    listening = true;
  }
  const char* kP = "10.1.2.9";
  const struct {
    const char* what;
    uint32_t roles;     // the partner's roles in the facility
    uint32_t event;     // the link reason the facility holds
    uint32_t gain_bit;  // the gain the loss takes back
    uint32_t sent;      // messages counted to the partner
    int loss_event;
    void (*lose)(ncf_fdb_t* f, ncf_ndb_t* p);
  } kCases[] = {
      {"router loses quorum", 1, ncf_ev_rtr_fe_gain, EV_RTR_FE_GAIN, 1, 7,
       [](ncf_fdb_t* f, ncf_ndb_t*) { ncf_tr_quorum_loss(f); }},
      {"frontends shed", 1, ncf_ev_rtr_fe_gain, EV_RTR_FE_GAIN, 1, 7,
       [](ncf_fdb_t* f, ncf_ndb_t*) {
         f->fdb_fecnt = 1;
         f->fdb_fecdt = 0;
         ncf_fe_credit_loss(f);
       }},
      {"frontend resigns", 1, ncf_ev_rtr_fe_gain, EV_RTR_FE_GAIN, 0, 7,
       [](ncf_fdb_t* f, ncf_ndb_t* p) {
         const uint8_t msg[2] = {NCF_HDR_TYP, NCF_K_FE_FER};
         EXPECT_EQ(ncf_hdl_rtr_message(nullptr, msg, sizeof msg, p, f), QBX_STS_OK);
       }},
      {"backend resigns", 4, ncf_ev_rtr_be_gain, EV_RTR_BE_GAIN, 0, 8,
       [](ncf_fdb_t* f, ncf_ndb_t* p) {
         const uint8_t msg[2] = {NCF_HDR_TYP, NCF_K_BE_RSN};
         EXPECT_EQ(ncf_hdl_del_message(msg, sizeof msg, p, f), QBX_STS_OK);
       }},
  };
  for (const auto& c : kCases) {
    ncf_fdb_t* f = Facility("QLOSS", 2, {{kP, c.roles}});
    ncf_fdb_t* g = Facility("QKEEP", 2, {{kP, 4}});
    ncf_ndb_t* p = Node(kP);
    p->ndb_status |= NDB_CONNECTED | NDB_CONNECTING;  // what is sent waits in its buffer
    ncf_fac_t* fac = Block(f, kP);
    ncf_incr_reasons(c.event, p, fac);
    ncf_incr_reasons(ncf_ev_rtr_be_gain, p, Block(g, kP));
    fac->fac_rfn = 3;
    fac->fac_fe |= ROL_CUR;
    fac->fac_attr |= FDB_AT_FESHARE;
    fac->fac_event_bits |= c.gain_bit;
    const uint32_t sent = p->ndb_cn_ncf_queries_sent;
    seen.clear();
    c.lose(f, p);
    evt_dispatch();
    std::vector<std::pair<int, std::string>> want = {{c.loss_event, kP}};
    EXPECT_EQ(seen, want) << c.what;
    EXPECT_FALSE(fac->fac_event_bits & c.gain_bit) << c.what;
    EXPECT_EQ(fac->fac_reasons, 0u) << c.what;
    EXPECT_EQ(p->ndb_reasons, 1u) << c.what;
    EXPECT_EQ(p->ndb_cn_ncf_queries_sent, sent + c.sent) << c.what;
    evt_dispatch();
    ncf_reset_databases();
  }
  // The partner answers a deletion of the facility: the block keeps the
  // deletion loss, bit 13 of its event bits (and no other).
  ncf_fdb_t* f = Facility("QLOSS", 2, {{kP, 4}});
  ncf_fac_t* fac = Block(f, kP);
  const uint8_t msg[2] = {NCF_HDR_TYP, NCF_K_FAC_DEL};
  EXPECT_EQ(ncf_hdl_del_message(msg, sizeof msg, Node(kP), f), NCF_S_NORMAL);
  EXPECT_EQ(fac->fac_event_bits, 1u << 13);
}

}  // namespace

namespace {

// Balance mode orders the routers by this node's own sort numbers: a
// frontend whose current router is no longer its first leaves it, once.
TEST_F(Quorum, BalanceModeMakesTheFrontendLeaveALaterRouter) {
  const char* kR1 = "10.1.2.4";
  ncf_fdb_t* f = Facility("QBAL", 1, {{kR1, 2}, {kR2, 2}});
  Block(f, kR1)->fac_sort_id = 5;
  Block(f, kR2)->fac_sort_id = 1;
  ncf_fac_t* cur = Block(f, kR1);
  ncf_ndb_t* r1 = Node(kR1);
  ncf_incr_reasons(ncf_ev_fe_rtr_gain, r1, cur);
  ncf_incr_reasons(ncf_ev_rtr_be_gain, r1, Block(f, kR1));  // the link serves more than the frontend
  cur->fac_tr |= ROL_CUR;
  cur->fac_event_bits |= EV_FE_RTR_GAIN;
  f->fdb_trsrch = ncf_current;
  uint32_t ctx = 0;
  EXPECT_EQ(ncfrtr_GetNextTrFac(f, &ctx), Block(f, kR1));  // configuration order
  ncf_SetFeBalanceMode(f, 0);
  evt_dispatch();
  EXPECT_TRUE(g_seen.empty());
  ncf_SetFeBalanceMode(f, 1);
  ctx = 0;
  EXPECT_EQ(ncfrtr_GetNextTrFac(f, &ctx), Block(f, kR2));
  EXPECT_EQ(cur->fac_reasons & FAC_FETRLNK, 0u);
  evt_dispatch();
  std::vector<std::pair<int, std::string>> want = {{13, kR1}};
  EXPECT_EQ(g_seen, want);
  // Already on: nothing more.
  ncf_SetFeBalanceMode(f, 1);
  evt_dispatch();
  EXPECT_EQ(g_seen, want);
}

}  // namespace

namespace {

// A router added to a running facility: a frontend with a current router
// leaves it when it prefers the new one (earlier in its order), and keeps
// it otherwise.
TEST_F(Quorum, AddedRouterThatTheFrontendPrefersTakesItOver) {
  const struct {
    const char* added;
    std::vector<std::pair<int, std::string>> events;
  } cases[] = {{"10.1.2.4", {{13, kR2}}}, {"10.1.2.9", {}}, {Own(), {{13, kR2}}}};
  for (const auto& c : cases) {
    ncf_fdb_t* f = Facility("QADD", 1, {{kR2, 2}});
    ncf_fac_t* cur = AttachToRouter(f, kR2);
    // The own node becoming a router is the router it prefers.
    ncf_ndb_t* added = NCF_NDB_SELF;
    if (c.added != Own()) {
      knl_net_full_id_t id;
      ASSERT_EQ(ncf_AliasedNameToId(c.added, &id), QBX_STS_OK);
      added = ncf_add_node_to_facility(f, c.added, &id, 2);
    }
    evt_dispatch();
    g_seen.clear();
    ncf_add_tr(added, f);
    evt_dispatch();
    EXPECT_EQ(g_seen, c.events) << c.added;
    EXPECT_EQ((cur->fac_reasons & FAC_FETRLNK) == 0, !c.events.empty()) << c.added;
    ncf_reset_databases();
  }
}

// The frontend's reaction to a router configuration event: in balance mode
// a router named by the event that comes before the current one in the
// frontend's (sorted) order takes the frontend over (its current router is
// lost, event 13); one that comes after it, or any without balance mode,
// leaves the frontend where it is.
TEST_F(Quorum, ARouterConfigurationEventMovesABalancedFrontendOnly) {
  const struct {
    bool balance;
    uint32_t named_sort_id;  // the current router's is 2
    std::vector<std::pair<int, std::string>> events;
  } cases[] = {{true, 1, {{13, kR2}}}, {true, 3, {}}, {false, 1, {}}};
  for (const auto& c : cases) {
    ncf_fdb_t* f = Facility("QTC", 1, {{kR1, 2}, {kR2, 2}});
    if (c.balance) f->fdb_attr |= FDB_AT_FESHARE;
    Block(f, kR1)->fac_sort_id = c.named_sort_id;
    Block(f, kR2)->fac_sort_id = 2;
    AttachToRouter(f, kR2);
    evt_dispatch();
    g_seen.clear();
    ncf_cbd_t cbd = {Node(kR1), f};
    EXPECT_EQ(ncffac_TRConfigEvent(env_sbs_ncf, ncf_ev_tr_added, &cbd, sizeof cbd), QBX_STS_OK);
    evt_dispatch();
    EXPECT_EQ(g_seen, c.events) << c.balance << " " << c.named_sort_id;
    ncf_reset_databases();
  }
}

// The links, masters and quorum are asked of facility entries only: another
// record stops the process.
TEST_F(Quorum, ALinkOrQuorumOperationOnAnotherRecordStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    void (*call)(ncf_fdb_t* f);
  } kCases[] = {
      {"ncf_check_for_new_fqm", [](ncf_fdb_t* f) { ncf_check_for_new_fqm(f); }},
      {"ncf_enable_backend_link", [](ncf_fdb_t* f) { ncf_enable_backend_link(f, NCF_NDB_SELF); }},
      {"ncf_enable_tr_quorum", [](ncf_fdb_t* f) { ncf_enable_tr_quorum(f); }},
      {"ncf_disable_be_quorum", [](ncf_fdb_t* f) { ncf_disable_be_quorum(f); }},
      {"ncf_reevaluate_fe_load", [](ncf_fdb_t* f) { ncf_reevaluate_fe_load(f); }},
  };
  for (const auto& c : kCases) {
    ncf_fdb_t* f = Facility("QTYPE", 2 | 4, {});
    f->fdb_type = 0;
    EXPECT_DEATH(c.call(f), std::string(c.name) + "\\(\\): not a facility entry") << c.name;
    f->fdb_type = 91;
    ncf_reset_databases();
  }
}

// A quorum record is a router's or a backend's; any other role is an
// internal inconsistency that stops the process.
TEST_F(Quorum, AQuorumRecordOfAnotherRoleStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    void (*call)(quo_qri_t* q);
  } kCases[] = {
      {"evaluate_my_view", [](quo_qri_t* q) { evaluate_my_view(q); }},
      {"send_my_view_to_master_partner", [](quo_qri_t* q) { send_my_view_to_master_partner(q); }},
  };
  for (const auto& c : kCases) {
    ncf_fdb_t* f = Facility("QROLE", 4, {{kR1, 2}});
    quo_hdl_fac_gain(f);
    quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_backend);
    ASSERT_NE(q, nullptr);
    q->role = 2;
    EXPECT_DEATH(c.call(q), "unexpected role") << c.name;
    q->role = quo_role_backend;
    ncf_reset_databases();
  }
}

// A frontend whose own role goes while it has a current router resigns
// from it; a current search without a current router is an internal error.
TEST_F(Quorum, AFrontendRoleRemovedWithoutItsCurrentRouterStopsTheProcess) {
  ncf_fdb_t* f = Facility("QFR", 1, {{kR1, 2}});
  f->fdb_trsrch = ncf_current;
  EXPECT_DEATH(ncf_delete_fe(NCF_NDB_SELF, f), "ncf_delete_fe\\(\\): facility QFR has no current router");
}

// A request to take from the own node a role it does not hold leaves the
// facility as it is: no role marked, no removal raised, and every partner
// keeps its roles (the bookkeeping of a removal would clear them).
TEST_F(Quorum, TheOwnNodeLosingARoleItDoesNotHoldLeavesTheFacilityAsItIs) {
  StartDeletion();
  const struct {
    uint32_t own_roles;
    void (*del)(ncf_ndb_t*, ncf_fdb_t*);
  } kCases[] = {{2, ncf_delete_fe}, {2, ncf_delete_be}, {1, ncf_delete_tr}};
  for (const auto& c : kCases) {
    ncf_fdb_t* f = Facility("QNOTHELD", c.own_roles, {{kR1, 2}, {kR2, 1}, {kB2, 4}});
    const uint32_t attr = f->fdb_attr;
    c.del(NCF_NDB_SELF, f);
    evt_dispatch();
    EXPECT_EQ(f->fdb_attr, attr) << c.own_roles;
    ncf_fac_t* own = Block(f, Own());
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE((own->fac_fe | own->fac_tr | own->fac_be) & ROL_MRKDEL) << c.own_roles;
    for (auto [node, role] :
         {std::pair{kR1, &ncf_fac_t::fac_tr}, std::pair{kR2, &ncf_fac_t::fac_fe}, std::pair{kB2, &ncf_fac_t::fac_be}}) {
      ncf_fac_t* fac = Block(f, node);
      ASSERT_NE(fac, nullptr) << c.own_roles << " " << node;
      EXPECT_TRUE(fac->*role & ROL_CFG) << c.own_roles << " " << node;
    }
    ncf_reset_databases();
  }
}

// The own node that loses one of its roles and keeps another stays in the
// facility with the lost role marked as removed (`rol_maydel`), as any
// node does: its block no longer counts for quorum or mastership in the
// lost role, nor as its own current router.
TEST_F(Quorum, TheOwnNodeKeepingAnotherRoleMarksTheLostOneRemoved) {
  StartDeletion();
  // Before: its own frontend current on its own router, which is its own
  // current router, quorate and master, as its backend is.
  const uint32_t kFe = ROL_CFG | ROL_CUR, kTr = ROL_CFG | ROL_QUORUM | ROL_QMASTER | ROL_CUR,
                 kBe = ROL_CFG | ROL_QUORUM | ROL_QMASTER;
  const struct {
    uint32_t own_roles;
    int32_t event;
    uint32_t fe, tr, be;  // the own block's role words afterwards
  } kCases[] = {
      {3, ncf_ev_del_fe_role, ROL_MAYDEL, kTr, 0},
      {3, ncf_ev_del_tr_role, kFe, ROL_MAYDEL, 0},
      {6, ncf_ev_del_tr_role, 0, ROL_MAYDEL, ROL_CFG},
      {6, ncf_ev_del_be_role, 0, ROL_CFG | ROL_CUR, ROL_MAYDEL},
  };
  for (const auto& c : kCases) {
    ncf_fdb_t* f = Facility("QOWNROLE", c.own_roles, {{kR1, 2}});
    ncf_fac_t* own = Block(f, Own());
    ASSERT_NE(own, nullptr);
    own->fac_fe = (c.own_roles & 1) ? kFe : 0;
    own->fac_tr = (c.own_roles & 2) ? kTr : 0;
    own->fac_be = (c.own_roles & 4) ? kBe : 0;
    ncf_report_facility(static_cast<uint32_t>(c.event), NCF_NDB_SELF, f);
    evt_dispatch();
    own = Block(f, Own());
    ASSERT_NE(own, nullptr) << c.own_roles << " " << c.event;
    EXPECT_EQ(own->fac_fe, c.fe) << c.own_roles << " " << c.event;
    EXPECT_EQ(own->fac_tr, c.tr) << c.own_roles << " " << c.event;
    EXPECT_EQ(own->fac_be, c.be) << c.own_roles << " " << c.event;
    ncf_reset_databases();
  }
}

// The own node's roles hear of a partner added in another role one by one:
// a frontend by its search state (waiting: left alone; connecting or asking:
// aborted), a router of a new frontend not at all, a backend of a new router
// and a router of a new backend with one connection to it, which is not one
// of the facility's initial negotiations.
TEST_F(Quorum, TheOwnRolesHearOfAPartnerAddedInAnotherRole) {
  const struct {
    uint32_t state, after, monitor;
  } kSearch[] = {{ncf_waiting, ncf_waiting, 1}, {ncf_cncting, ncf_abort, 4}, {ncf_asking, ncf_abort, 4}};
  for (const auto& c : kSearch) {
    ncf_fdb_t* f = Facility("QNEWTR", 1, {{kR1, 2}});
    f->fdb_trsrch = c.state;
    f->fdb_cn_ncf_fe_state = c.state;
    EXPECT_EQ(ncf_add_tr_on_fe(Node(kR1), f), QBX_STS_OK);
    EXPECT_EQ(f->fdb_trsrch, c.after) << c.state;
    EXPECT_EQ(f->fdb_cn_ncf_fe_state, c.monitor) << c.state;
    ncf_reset_databases();
  }
  {
    ncf_fdb_t* f = Facility("QNEWFE", 2, {{kR2, 1}});
    EXPECT_EQ(ncf_add_fe_on_tr(Node(kR2), f), QBX_STS_OK);
    EXPECT_TRUE(Node(kR2)->rcbs.empty());
    ncf_reset_databases();
  }
  const struct {
    uint32_t own_roles, partner_roles;
    qbx_status_t (*add)(ncf_ndb_t*, ncf_fdb_t*);
    uint32_t event;
  } kConnect[] = {{4, 2, ncf_add_tr_on_be, ncf_ev_be_rtr_gain}, {2, 4, ncf_add_be_on_tr, ncf_ev_rtr_be_gain}};
  for (const auto& c : kConnect) {
    ncf_fdb_t* f = Facility("QNEWP", c.own_roles, {{kB2, c.partner_roles}});
    ncf_ndb_t* p = Node(kB2);
    p->ndb_status |= NDB_CONNECTING;  // the request waits for the link being set up
    EXPECT_EQ(c.add(p, f), QBX_STS_OK);
    ASSERT_EQ(p->rcbs.size(), 1u) << c.own_roles;
    ncf_rcb_t* r = p->rcbs.front();
    ncf_rcb_leave(p, r);
    EXPECT_EQ(r->rcb_event, c.event);
    EXPECT_FALSE(r->rcb_reason_bits & RCB_INIT);
    EXPECT_EQ(f->fdb_ng_cnt, 0u);
    ncf_free_rcb(r);
    ncf_reset_databases();
  }
}

// A role added again to a partner already gained asks it again, but keeps
// the gain: no second gain comes without a loss between.
TEST_F(Quorum, ARoleAddedAgainKeepsItsGain) {
  const struct {
    uint32_t own_roles, partner_roles;
    uint32_t gain_bit;
    qbx_status_t (*add)(ncf_ndb_t*, ncf_fdb_t*);
  } kCases[] = {
      {2, 4, EV_RTR_BE_GAIN, ncf_add_be},
      {4, 2, EV_BE_RTR_GAIN, ncf_add_tr},
  };
  for (const auto& c : kCases) {
    ncf_fdb_t* f = Facility("QAGAIN", c.own_roles, {{kB2, c.partner_roles}});
    ncf_ndb_t* p = Node(kB2);
    p->ndb_status |= NDB_CONNECTED | NDB_CONNECTING;  // what is sent waits in its buffer
    Block(f, kB2)->fac_event_bits |= c.gain_bit;
    c.add(p, f);
    evt_dispatch();
    EXPECT_TRUE(Block(f, kB2)->fac_event_bits & c.gain_bit) << c.own_roles;
    // The request goes with the link, parked for a retry.
    qrm_hdl_nodeunconfig(p);
    evt_dispatch();
    if (f->fdb_tid) tim_cancel_timer(f->fdb_tid);
    f->fdb_tid = 0;
    for (ncf_rcb_t* r : f->rcbs) ncf_free_rcb(r);
    f->rcbs.clear();
    ncf_reset_databases();
  }
}

// The own node taking a second role of a running facility, router beside
// its backend or backend beside its router, negotiates both ways with
// itself: as the new role with all its partners, and as the old role with
// the new one.
TEST_F(Quorum, TheOwnNodeTakingASecondRoleNegotiatesWithItselfBothWays) {
  const struct {
    uint32_t own_roles;
    qbx_status_t (*add)(ncf_ndb_t*, ncf_fdb_t*);
  } kCases[] = {{4, ncf_add_tr}, {2, ncf_add_be}};
  for (const auto& c : kCases) {
    ncf_fdb_t* f = Facility("QSECOND", c.own_roles, {});
    const uint32_t sent = NCF_NDB_SELF->ndb_cn_ncf_queries_sent;
    c.add(NCF_NDB_SELF, f);
    EXPECT_EQ(NCF_NDB_SELF->ndb_cn_ncf_queries_sent - sent, 2u) << c.own_roles;
    // Its router needs the link for its backend, and its backend for its
    // router.
    EXPECT_EQ(Block(f, Own())->fac_reasons & (FAC_TRBELNK | FAC_BETRLNK), FAC_TRBELNK | FAC_BETRLNK) << c.own_roles;
    // The negotiations go with the link to itself, which no timer runs in
    // this process.
    qrm_hdl_nodeunconfig(NCF_NDB_SELF);
    evt_dispatch();
    NCF_NDB_SELF->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
    nio_break_link(NCF_NDB_SELF);
    ncf_reset_databases();
  }
}

}  // namespace

// The test program's link sends every timer set in this process through
// this recorder first: its subsystem, event, message and seconds.
using TimerSet = std::tuple<int32_t, uint32_t, const void*, uint32_t, uint32_t>;
static std::vector<TimerSet> g_timers_set;
extern "C" void __real_tim_set_timer(int32_t, uint32_t, const void*, uint32_t, uint32_t, uint32_t*);
extern "C" void __wrap_tim_set_timer(int32_t sbs, uint32_t evtcod, const void* msgptr, uint32_t msglen,
                                     uint32_t secs, uint32_t* id) {
  g_timers_set.emplace_back(sbs, evtcod, msgptr, msglen, secs);
  __real_tim_set_timer(sbs, evtcod, msgptr, msglen, secs, id);
}

namespace {

// The quorum module's timers set so far.
std::vector<TimerSet> QuorumTimersSet() {
  std::vector<TimerSet> out;
  for (const TimerSet& t : g_timers_set)
    if (std::get<0>(t) == env_sbs_quo && std::get<1>(t) == quo_ev_timer) out.push_back(t);
  return out;
}

// The quorum timer: set at the start-up for 10 seconds with no message, and
// set again at each of its ticks. Every tick clarifies the uncertain router
// record of every started facility: at the third tick without a master
// both lose their quorum.
TEST_F(Quorum, TimerTicksReachEveryFacility) {
  const TimerSet kTimer{env_sbs_quo, quo_ev_timer, nullptr, 0, 10};
  const bool started_here = QuorumTimersSet().empty();
  quo_startup();
  // Started by this case (as when it runs alone in its process): the
  // start-up set the timer once.
  if (started_here) {
    EXPECT_EQ(QuorumTimersSet(), std::vector<TimerSet>{kTimer});
  }
  std::vector<ncf_fdb_t*> fs = {Facility("QX1", 2, {{kB2, 4}}), Facility("QX2", 2, {{kB2, 4}}),
                                Facility("QX3", 2, {{kB2, 4}})};
  for (ncf_fdb_t* f : fs) {
    quo_hdl_fac_gain(f);
    quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_router);
    q->quorum_state = quo_uncertain;
    f->fdb_state |= FDB_SA_TR_QRT;
  }
  for (int tick = 0; tick < 3; ++tick) {
    const std::vector<TimerSet> before = QuorumTimersSet();
    evt_gen(env_sbs_quo, quo_ev_timer, nullptr, 0);
    evt_dispatch();
    std::vector<TimerSet> want = before;
    want.push_back(kTimer);
    EXPECT_EQ(QuorumTimersSet(), want) << "tick " << tick;
  }
  for (ncf_fdb_t* f : fs) {
    EXPECT_EQ(quo_get_router_quorum_state(f), quo_bad_config) << f->fdb_f_name;
    EXPECT_EQ(f->fdb_cn_quo_tr_negos, 1u) << f->fdb_f_name;
  }
}

std::vector<int> g_quo_seen;
std::vector<ncf_fdb_t*> g_quo_facilities;  // the facility each event carried

qbx_status_t SeenQuo(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  g_quo_seen.push_back(evtcod);
  ncf_fdb_t* f = nullptr;
  if (msgptr && msglen == static_cast<int32_t>(sizeof f)) std::memcpy(&f, msgptr, sizeof f);
  g_quo_facilities.push_back(f);
  return QBX_STS_OK;
}

// The moves of a record at the edges of its life: what each raises, what
// the network configuration hears, which counters move and what is left.
// The pattern of a trace line's end; a "%p" in the line stands for the
// address a record was traced with, as %p prints it ("0x" and its digits).
std::regex LineEnd(const std::string& w) {
  std::string pattern;
  for (size_t i = 0; i < w.size(); ++i) {
    if (w.compare(i, 2, "%p") == 0) {
      pattern += "0x[0-9a-fA-F]+";
      ++i;
    } else {
      if (std::strchr("\\^$.|?*+()[]{}", w[i])) pattern += '\\';
      pattern += w[i];
    }
  }
  return std::regex(pattern + "$");
}
// Whether `trace` wrote `want` in this order, each as the end of a line,
// and none of `unwanted`.
::testing::AssertionResult WroteLines(QuorumLines& trace, const std::vector<std::string>& want,
                                      const std::vector<std::string>& unwanted = {}) {
  if (!trace.on) return ::testing::AssertionSuccess();
  const std::vector<std::string> lines = trace.t.Since();
  size_t at = 0;
  for (const std::string& w : want) {
    const std::regex re = LineEnd(w);
    while (at < lines.size() && !std::regex_search(lines[at], re)) ++at;
    if (at == lines.size())
      return ::testing::AssertionFailure() << "no \"" << w << "\" in\n" << netcfg_testing::TraceCapture::Joined(lines);
    ++at;
  }
  for (const std::string& u : unwanted) {
    const std::regex re = LineEnd(u);
    for (const std::string& l : lines)
      if (std::regex_search(l, re))
        return ::testing::AssertionFailure() << "\"" << u << "\" in\n" << netcfg_testing::TraceCapture::Joined(lines);
  }
  return ::testing::AssertionSuccess();
}

TEST_F(Quorum, RecordsAtTheEdgesOfTheirStates) {
  quo_startup();
  const char* kR3 = "10.1.2.8";
  static bool listening = false;
  if (!listening)
    for (int e : {quo_ev_be_state, quo_ev_tr_state}) evt_listen(env_sbs_quo, e, SeenQuo);
  listening = true;
  const char* kB1 = "10.1.2.7";
  // A router whose master B2 published both backends quorate.
  const auto quorate_router = [kB1](ncf_fdb_t* f) {
    for (const char* b : {kB1, kB2}) Block(f, b)->fac_event_bits |= EV_RTR_BE_GAIN;
    send_my_view_to_master_partner(find_qri_for_fac_and_role(f, quo_role_router));
    Deliver(kB2, f, Query(qcd_publish_view_of_bes_to_tr, {1, 1, 1}, quo_quorate, {Info(kB1, 2), Info(kB2, 2)}));
  };
  const auto note = [](ncf_fdb_t* f, uint32_t role, std::vector<uint32_t>* states) {
    if (quo_qri_t* q = find_qri_for_fac_and_role(f, role)) states->push_back(q->quorum_state);
  };
  const auto tick = [](ncf_fdb_t*) {
    evt_gen(env_sbs_quo, quo_ev_timer, nullptr, 0);
    evt_dispatch();
  };
  // Rejects by bad_config, bad_view and minority, the negotiations of each
  // role, the views each role sent and the publications to each role.
  using Counts = std::array<int64_t, 9>;
  const auto counts = [](ncf_fdb_t* f) {
    return Counts{f->fdb_cn_quo_cfg_rejects, f->fdb_cn_quo_viw_rejects, f->fdb_cn_quo_atr_rejects,
                  f->fdb_cn_quo_tr_negos,    f->fdb_cn_quo_be_negos,   f->fdb_cn_quo_tr_dmrs,
                  f->fdb_cn_quo_be_dmrs,     f->fdb_cn_quo_tr_mdps,    f->fdb_cn_quo_be_mdps};
  };
  const auto snapshots = [](ncf_fdb_t* f) {
    return std::vector<uint32_t>{f->fdb_cn_quo_tr_state,   f->fdb_cn_quo_tr_negos,   f->fdb_cn_quo_tr_bes_cnf,
                                 f->fdb_cn_quo_tr_trs_cnf, f->fdb_cn_quo_tr_trs_rch, f->fdb_cn_quo_tr_bes_rch,
                                 f->fdb_cn_quo_tr_trs_qrt, f->fdb_cn_quo_tr_bes_qrt, f->fdb_cn_quo_be_state,
                                 f->fdb_cn_quo_be_negos,   f->fdb_cn_quo_be_bes_cnf, f->fdb_cn_quo_be_trs_cnf,
                                 f->fdb_cn_quo_be_trs_rch, f->fdb_cn_quo_be_bes_rch, f->fdb_cn_quo_be_trs_qrt,
                                 f->fdb_cn_quo_be_bes_qrt};
  };
  struct Row {
    const char* what;
    uint32_t own_roles;
    std::vector<std::pair<const char*, uint32_t>> others;
    std::function<void(ncf_fdb_t*)> prepare;
    std::function<void(ncf_fdb_t*, std::vector<uint32_t>*)> step;  // notes the states it passes
    std::vector<uint32_t> states;
    std::vector<int> quo_events;
    std::vector<int> ncf_events;  // quorum gains and losses
    Counts moved;
    uint32_t roles;
    std::function<void(ncf_fdb_t*)> also;
    std::vector<std::string> lines;     // trace lines the step writes, in this order
    std::vector<std::string> no_lines;  // and lines it does not write
  };
  // A backend whose master R1 published both routers quorate.
  const auto quorate_backend = [](ncf_fdb_t* f) {
    for (const char* r : {kR1, kR2}) Block(f, r)->fac_event_bits |= EV_BE_RTR_GAIN;
    send_my_view_to_master_partner(find_qri_for_fac_and_role(f, quo_role_backend));
    Deliver(kR1, f, Query(qcd_publish_view_of_trs_to_be, {1, 1, 1}, quo_quorate, {Info(kR1, 2), Info(kR2, 2)}));
  };
  const auto lose_router = [](ncf_fdb_t* f, const char* r) {
    Block(f, r)->fac_event_bits &= ~EV_BE_RTR_GAIN;
    ncf_cbd_t cbd{Node(r), f};
    evt_gen(env_sbs_ncf, ncf_ev_be_rtr_loss, &cbd, sizeof cbd);
    evt_dispatch();
  };
  const auto lose_backend = [](ncf_fdb_t* f, const char* b) {
    Block(f, b)->fac_event_bits &= ~EV_RTR_BE_GAIN;
    ncf_cbd_t cbd{Node(b), f};
    evt_gen(env_sbs_ncf, ncf_ev_rtr_be_loss, &cbd, sizeof cbd);
    evt_dispatch();
  };
  // This node gives up its router (or backend) role in the facility.
  const auto give_up_router_role = [](ncf_fdb_t* f, std::vector<uint32_t>*) {
    ncf_cbd_t cbd{NCF_NDB_SELF, f};
    evt_gen(env_sbs_ncf, ncf_ev_tr_removed, &cbd, sizeof cbd);
    evt_dispatch();
  };
  const auto give_up_backend_role = [](ncf_fdb_t* f, std::vector<uint32_t>*) {
    ncf_cbd_t cbd{NCF_NDB_SELF, f};
    evt_gen(env_sbs_ncf, ncf_ev_be_removed, &cbd, sizeof cbd);
    evt_dispatch();
  };
  // What is left of a role this node gave up: no record, the state, loss
  // counter and figures the facility shows of the role zero, its quorum
  // disabled.
  const auto role_gone = [&](uint32_t role) {
    return [&, role](ncf_fdb_t* f) {
      EXPECT_EQ(find_qri_for_fac_and_role(f, role), nullptr);
      const std::vector<uint32_t> all = snapshots(f);
      const auto from = all.begin() + (role == quo_role_router ? 0 : 8);
      EXPECT_EQ(std::vector<uint32_t>(from, from + 8), std::vector<uint32_t>(8, 0));
      EXPECT_FALSE(f->fdb_state & (role == quo_role_router ? FDB_SA_TR_QRT : FDB_SA_BE_QRT));
    };
  };
  // The record of `role` made master by the votes of `voters`, which also
  // see `colleague`, its own view sent and evaluated.
  const auto view_code = [](uint32_t role) {
    return role == quo_role_router ? qcd_be_view_of_trs_to_tr0beqm : qcd_tr_view_of_bes_to_be0trqm;
  };
  const auto master_flag = [](uint32_t role) { return role == quo_role_router ? FDB_ST_QM_TR : FDB_ST_QM_BE; };
  const auto elected_by = [&](ncf_fdb_t* f, uint32_t role, std::vector<const char*> voters, const char* colleague) {
    for (const char* v : voters)
      Block(f, v)->fac_event_bits |= role == quo_role_router ? EV_RTR_BE_GAIN : EV_BE_RTR_GAIN;
    for (const char* v : voters)
      Deliver(v, f, Query(view_code(role), {0, 2, 2}, 0, {Info(Own(), 1), Info(colleague, 1)}));
    quo_qri_t* q = find_qri_for_fac_and_role(f, role);
    send_my_view_to_master_partner(q);
    act_if_change_of_quorum(q);
    EXPECT_EQ(q->quorum_master, 1u);
    EXPECT_TRUE(f->fdb_status & master_flag(role));
  };
  // `voter` elects `colleague` instead, then this node again with the same
  // figures as before.
  const auto loses_and_regains_a_vote = [&](ncf_fdb_t* f, uint32_t role, const char* voter, const char* colleague) {
    quo_qri_t* q = find_qri_for_fac_and_role(f, role);
    Deliver(voter, f, Query(view_code(role), {0, 1, 2}, 0, {Info(Own(), 0), Info(colleague, 1)}));
    EXPECT_EQ(q->quorum_master, 0u);
    EXPECT_FALSE(f->fdb_status & master_flag(role));
    Deliver(voter, f, Query(view_code(role), {0, 2, 2}, 0, {Info(Own(), 1), Info(colleague, 1)}));
  };
  const auto still_master = [&](ncf_fdb_t* f, uint32_t role) {
    EXPECT_EQ(find_qri_for_fac_and_role(f, role)->quorum_master, 1u);
    EXPECT_TRUE(f->fdb_status & master_flag(role));
  };
  const Row rows[] = {
      {"a quorate router loses a backend its master sees: uncertain, bad_view at the third tick",
       2,
       {{kB1, 4}, {kB2, 4}},
       quorate_router,
       [&](ncf_fdb_t* f, std::vector<uint32_t>* states) {
         Block(f, kB1)->fac_event_bits &= ~EV_RTR_BE_GAIN;
         act_if_change_of_quorum(find_qri_for_fac_and_role(f, quo_role_router));
         note(f, quo_role_router, states);
         for (int i = 0; i < 3; ++i) {
           tick(f);
           note(f, quo_role_router, states);
         }
       },
       {quo_uncertain, quo_uncertain, quo_uncertain, quo_bad_view},
       {quo_ev_tr_state, quo_ev_tr_state},
       {ncf_ev_tr_quorum_loss},
       {0, 1, 0, 1, 0, 1, 0, 0, 0},
       1,
       [](ncf_fdb_t* f) { EXPECT_FALSE(f->fdb_state & FDB_SA_TR_QRT); },
       {"QE/router act_if_change_of_quorum: state has changed from uncertain to bad_view",
        "act_if_change_of_quorum: Must send to master qm: quorum loss"}},
      {"an uncertain router reaches its backend again: quorate, nothing reported",
       2,
       {{kB1, 4}, {kB2, 4}},
       [&](ncf_fdb_t* f) {
         quorate_router(f);
         Block(f, kB1)->fac_event_bits &= ~EV_RTR_BE_GAIN;
         act_if_change_of_quorum(find_qri_for_fac_and_role(f, quo_role_router));
         tick(f);
         EXPECT_EQ(find_qri_for_fac_and_role(f, quo_role_router)->tr_seconds_since_quorate, 10u);
       },
       [&](ncf_fdb_t* f, std::vector<uint32_t>* states) {
         Block(f, kB1)->fac_event_bits |= EV_RTR_BE_GAIN;
         ncf_cbd_t cbd{Node(kB1), f};
         evt_gen(env_sbs_ncf, ncf_ev_rtr_be_gain, &cbd, sizeof cbd);
         evt_dispatch();
         note(f, quo_role_router, states);
       },
       {quo_quorate},
       {quo_ev_tr_state},
       {},
       // Its view goes to the master for the gained link.
       {0, 0, 0, 0, 0, 1, 0, 0, 0},
       1,
       [](ncf_fdb_t* f) {
         EXPECT_EQ(find_qri_for_fac_and_role(f, quo_role_router)->tr_seconds_since_quorate, 0u);
         EXPECT_TRUE(f->fdb_state & FDB_SA_TR_QRT);
       },
       {"handle_link_gain: Must send to master qm: link gain",
        "QE/router act_if_change_of_quorum: state has changed from uncertain to quorate"}},
      {"a router quorate again after its uncertainty ran out starts its seconds from 0: uncertain at its next loss",
       2,
       {{kB1, 4}, {kB2, 4}},
       [&](ncf_fdb_t* f) {
         quorate_router(f);
         Block(f, kB1)->fac_event_bits &= ~EV_RTR_BE_GAIN;
         act_if_change_of_quorum(find_qri_for_fac_and_role(f, quo_role_router));
         for (int i = 0; i < 3; ++i) tick(f);
         EXPECT_EQ(find_qri_for_fac_and_role(f, quo_role_router)->quorum_state, quo_bad_view);
       },
       [&](ncf_fdb_t* f, std::vector<uint32_t>* states) {
         Block(f, kB1)->fac_event_bits |= EV_RTR_BE_GAIN;
         ncf_cbd_t cbd{Node(kB1), f};
         evt_gen(env_sbs_ncf, ncf_ev_rtr_be_gain, &cbd, sizeof cbd);
         evt_dispatch();
         note(f, quo_role_router, states);
         Block(f, kB1)->fac_event_bits &= ~EV_RTR_BE_GAIN;
         act_if_change_of_quorum(find_qri_for_fac_and_role(f, quo_role_router));
         note(f, quo_role_router, states);
       },
       {quo_quorate, quo_uncertain},
       {quo_ev_tr_state, quo_ev_tr_state},
       {ncf_ev_tr_quorum_gain},
       // Its view goes to the master for the gained link and for the gain.
       {0, 0, 0, 0, 0, 2, 0, 0, 0},
       1,
       [](ncf_fdb_t* f) {
         EXPECT_EQ(find_qri_for_fac_and_role(f, quo_role_router)->tr_seconds_since_quorate, 0u);
         EXPECT_TRUE(f->fdb_state & FDB_SA_TR_QRT);
       },
       {"QE/router act_if_change_of_quorum: state has changed from bad_view to quorate",
        "act_if_change_of_quorum: Must send to master qm: quorum gain"}},
      {"a new backend record falls into a minority: its event only",
       4,
       {{kR1, 2}, {kR2, 2}, {kB2, 4}},
       [](ncf_fdb_t* f) {
         quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_backend);
         Block(f, kR2)->fac_event_bits |= EV_BE_RTR_GAIN;
         q->my_partner_qm = Node(kR2)->ndb_sequence;
         q->mop = new quo_mop_t{q->my_partner_qm, {Info(kR1, 0), Info(kR2, 2)}};
         q->best_colleagues = {1, 1, 2};
       },
       [&](ncf_fdb_t* f, std::vector<uint32_t>* states) {
         act_if_change_of_quorum(find_qri_for_fac_and_role(f, quo_role_backend));
         note(f, quo_role_backend, states);
       },
       {quo_minority},
       {quo_ev_be_state},
       {},
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       1,
       [](ncf_fdb_t* f) { EXPECT_FALSE(f->fdb_state & FDB_SA_BE_QRT); },
       {}},
      {"a quorate backend loses a router and falls below the threshold: minority, the loss reported",
       4,
       {{kR1, 2}, {kR2, 2}},
       quorate_backend,
       [&](ncf_fdb_t* f, std::vector<uint32_t>* states) {
         f->fdb_iqt_cnt = 3;
         lose_router(f, kR2);
         note(f, quo_role_backend, states);
       },
       {quo_minority},
       {quo_ev_be_state},
       {ncf_ev_be_quorum_loss},
       // The view goes to the master for the lost router and for the loss.
       {0, 0, 1, 0, 1, 0, 2, 0, 0},
       1,
       [](ncf_fdb_t* f) { EXPECT_FALSE(f->fdb_state & FDB_SA_BE_QRT); },
       {"handle_link_loss: Must send to master qm: link loss",
        "act_if_change_of_quorum: Must send to master qm: quorum loss"}},
      {"the facility deleted on this node: the router record goes, the backend's view is sent, then it goes",
       6,
       {{kR1, 2}, {kB2, 4}},
       [](ncf_fdb_t* f) {
         Block(f, kR1)->fac_event_bits |= EV_BE_RTR_GAIN;
         Block(f, kB2)->fac_event_bits |= EV_RTR_BE_GAIN;
         for (uint32_t role : {quo_role_router, quo_role_backend}) {
           send_my_view_to_master_partner(find_qri_for_fac_and_role(f, role));
           act_if_change_of_quorum(find_qri_for_fac_and_role(f, role));
         }
       },
       [](ncf_fdb_t* f, std::vector<uint32_t>*) {
         ncf_report_fac_del(f);
         evt_dispatch();
       },
       {},
       {},
       {},
       {0, 0, 0, 0, 0, 0, 1, 0, 0},
       0,
       [&](ncf_fdb_t* f) {
         EXPECT_EQ(find_qri_for_fac_and_role(f, quo_role_router), nullptr);
         EXPECT_EQ(find_qri_for_fac_and_role(f, quo_role_backend), nullptr);
         EXPECT_EQ(snapshots(f), std::vector<uint32_t>(16, 0));
       },
       {"QE/router quo_forget_a_roles_quorum_info: %p router", "handle_role_loss: Must send to master qm: role loss",
        "QE/backend act_if_change_of_quorum: state remains bad_config",
        "QE/backend quo_forget_a_roles_quorum_info: %p backend"}},
      {"this node gives up its quorate router role: the quorum is disabled, no reject is counted",
       2,
       {{kB1, 4}, {kB2, 4}},
       quorate_router,
       give_up_router_role,
       {},
       {},
       {ncf_ev_tr_quorum_loss},
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       0,
       role_gone(quo_role_router),
       {"QE/router quo_forget_a_roles_quorum_info: %p router"}},
      {"this node gives up its quorate backend role: the quorum is disabled, no reject is counted",
       4,
       {{kR1, 2}, {kR2, 2}},
       quorate_backend,
       give_up_backend_role,
       {},
       {},
       {ncf_ev_be_quorum_loss},
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       0,
       role_gone(quo_role_backend),
       {"QE/backend quo_forget_a_roles_quorum_info: %p backend"}},
      {"this node gives up its router role while uncertain: the quorum is disabled as when quorate",
       2,
       {{kB1, 4}, {kB2, 4}},
       [&](ncf_fdb_t* f) {
         quorate_router(f);
         Block(f, kB1)->fac_event_bits &= ~EV_RTR_BE_GAIN;
         act_if_change_of_quorum(find_qri_for_fac_and_role(f, quo_role_router));
         EXPECT_EQ(find_qri_for_fac_and_role(f, quo_role_router)->quorum_state, quo_uncertain);
       },
       give_up_router_role,
       {},
       {},
       {ncf_ev_tr_quorum_loss},
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       0,
       role_gone(quo_role_router),
       {"QE/router quo_forget_a_roles_quorum_info: %p router"}},
      {"a new threshold on a node of both roles: both views sent again",
       6,
       {{kR1, 2}, {kB2, 4}},
       [](ncf_fdb_t* f) {
         Block(f, kR1)->fac_event_bits |= EV_BE_RTR_GAIN;
         Block(f, kB2)->fac_event_bits |= EV_RTR_BE_GAIN;
         for (uint32_t role : {quo_role_router, quo_role_backend})
           act_if_change_of_quorum(find_qri_for_fac_and_role(f, role));
       },
       [](ncf_fdb_t* f, std::vector<uint32_t>*) {
         f->fdb_iqt_cnt = 1;
         quo_new_quorum_threshold(f, 1);
       },
       {},
       {},
       {},
       {0, 0, 0, 0, 0, 1, 1, 0, 0},
       2,
       nullptr,
       {"quo_new_quorum_threshold: must send to master qm: change in /QUORUM_THRESHOLD",
        "QE/router act_if_change_of_quorum: state remains bad_config",
        "quo_new_quorum_threshold: must send to master qm: change in /QUORUM_THRESHOLD",
        "QE/backend act_if_change_of_quorum: state remains bad_config"}},
      {"a new threshold where this node is the routers' master: its view is sent and it publishes again",
       4,
       {{kR1, 2}, {kR2, 2}, {kB2, 4}},
       [](ncf_fdb_t* f) {
         for (const char* r : {kR1, kR2}) Block(f, r)->fac_event_bits |= EV_BE_RTR_GAIN;
         for (const char* r : {kR1, kR2})
           Deliver(r, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, 0, {Info(Own(), 1), Info(kB2, 1)}));
         // Its own view sent and evaluated: nothing is left to publish.
         quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_backend);
         send_my_view_to_master_partner(q);
         act_if_change_of_quorum(q);
         EXPECT_EQ(q->quorum_master, 1u);
       },
       [](ncf_fdb_t* f, std::vector<uint32_t>*) {
         f->fdb_iqt_cnt = 1;
         quo_new_quorum_threshold(f, 1);
       },
       {},
       {},
       {},
       {0, 0, 0, 0, 0, 0, 1, 1, 0},
       1,
       nullptr,
       {"quo_new_quorum_threshold: must send to master qm: change in /QUORUM_THRESHOLD"},
       // Still master: its flag is not set again.
       {"QE/backend call ncf_enable_facility_master_be (fac: QE)"}},
      {"a quorate backend loses its master while another router is reached: uncertain, then quorate by the new one",
       4,
       {{kR1, 2}, {kR2, 2}},
       quorate_backend,
       [&](ncf_fdb_t* f, std::vector<uint32_t>* states) {
         lose_router(f, kR1);
         note(f, quo_role_backend, states);
         EXPECT_EQ(find_qri_for_fac_and_role(f, quo_role_backend)->my_partner_qm, Node(kR2)->ndb_sequence);
         Deliver(kR2, f, Query(qcd_publish_view_of_trs_to_be, {1, 1, 1}, quo_quorate, {Info(kR2, 2)}));
         note(f, quo_role_backend, states);
       },
       {quo_uncertain, quo_quorate},
       {quo_ev_be_state, quo_ev_be_state},
       {},
       {0, 0, 0, 0, 0, 0, 1, 0, 0},
       1,
       [](ncf_fdb_t* f) { EXPECT_TRUE(f->fdb_state & FDB_SA_BE_QRT); },
       {"handle_link_loss: Must send to master qm: link loss"}},
      {"a quorate backend loses its master and reaches no router: bad_config at once, the loss reported",
       4,
       {{kR1, 2}, {kR2, 2}},
       quorate_backend,
       [&](ncf_fdb_t* f, std::vector<uint32_t>* states) {
         Block(f, kR2)->fac_event_bits &= ~EV_BE_RTR_GAIN;
         lose_router(f, kR1);
         note(f, quo_role_backend, states);
       },
       {quo_bad_config},
       {quo_ev_be_state},
       {ncf_ev_be_quorum_loss},
       {1, 0, 0, 0, 1, 0, 0, 0, 0},
       1,
       [](ncf_fdb_t* f) {
         EXPECT_EQ(find_qri_for_fac_and_role(f, quo_role_backend)->my_partner_qm, 0u);
         EXPECT_FALSE(f->fdb_state & FDB_SA_BE_QRT);
       },
       {"handle_link_loss: Must send to master qm: link loss",
        "act_if_change_of_quorum: Must send to master qm: quorum loss"}},
      {"a quorate router loses its master while another backend is reached: uncertain through the ticks, then "
       "quorate by the new one",
       2,
       {{kB1, 4}, {kB2, 4}},
       quorate_router,
       [&](ncf_fdb_t* f, std::vector<uint32_t>* states) {
         lose_backend(f, kB2);
         note(f, quo_role_router, states);
         EXPECT_EQ(find_qri_for_fac_and_role(f, quo_role_router)->my_partner_qm, Node(kB1)->ndb_sequence);
         for (int i = 0; i < 4; ++i) {
           tick(f);
           note(f, quo_role_router, states);
         }
         Deliver(kB1, f, Query(qcd_publish_view_of_bes_to_tr, {1, 1, 1}, quo_quorate, {Info(kB1, 2)}));
         note(f, quo_role_router, states);
       },
       {quo_uncertain, quo_uncertain, quo_uncertain, quo_uncertain, quo_uncertain, quo_quorate},
       {quo_ev_tr_state, quo_ev_tr_state},
       {},
       {0, 0, 0, 0, 0, 1, 0, 0, 0},
       1,
       [kB1](ncf_fdb_t* f) {
         quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_router);
         EXPECT_EQ(q->my_partner_qm, Node(kB1)->ndb_sequence);
         EXPECT_EQ(q->tr_seconds_since_quorate, 0u);
         EXPECT_TRUE(f->fdb_state & FDB_SA_TR_QRT);
       },
       // Re-evaluated at the third tick and again at every later one.
       {"handle_link_loss: Must send to master qm: link loss", "QE/router quo__uncertain_duration: exceeded 30 for QE",
        "QE/router act_if_change_of_quorum: state remains uncertain",
        "QE/router quo__uncertain_duration: exceeded 40 for QE",
        "QE/router act_if_change_of_quorum: state remains uncertain"}},
      {"a backend master that lost its flag takes it back when the same routers elect it again",
       4,
       {{kR1, 2}, {kR2, 2}, {kB2, 4}},
       [&](ncf_fdb_t* f) { elected_by(f, quo_role_backend, {kR1, kR2}, kB2); },
       [&](ncf_fdb_t* f, std::vector<uint32_t>*) { loses_and_regains_a_vote(f, quo_role_backend, kR2, kB2); },
       {},
       {},
       {},
       // It publishes again to the routers.
       {0, 0, 0, 0, 0, 0, 0, 1, 0},
       1,
       [&](ncf_fdb_t* f) { still_master(f, quo_role_backend); },
       {"QE/backend call ncf_disable_facility_master_be (fac: QE)",
        "QE/backend call ncf_enable_facility_master_be (fac: QE)"}},
      {"a router master that lost its flag takes it back when the same backends elect it again",
       2,
       {{kB1, 4}, {kB2, 4}, {kR2, 2}},
       [&](ncf_fdb_t* f) { elected_by(f, quo_role_router, {kB1, kB2}, kR2); },
       [&](ncf_fdb_t* f, std::vector<uint32_t>*) { loses_and_regains_a_vote(f, quo_role_router, kB2, kR2); },
       {},
       {},
       {},
       // It publishes again to the backends.
       {0, 0, 0, 0, 0, 0, 0, 0, 1},
       1,
       [&](ncf_fdb_t* f) { still_master(f, quo_role_router); },
       {"QE/router call ncf_disable_facility_master_tr (fac: QE)",
        "QE/router call ncf_enable_facility_master_tr (fac: QE)"}},
      {"a router added out of reach to a quorate backend: its view is sent again and it falls into a minority",
       4,
       {{kR1, 2}, {kR2, 2}},
       quorate_backend,
       [&](ncf_fdb_t* f, std::vector<uint32_t>* states) {
         f->fdb_iqt_cnt = 4;
         knl_net_full_id_t id;
         EXPECT_EQ(ncf_AliasedNameToId(kR3, &id), QBX_STS_OK);
         ncf_add_node_to_facility(f, kR3, &id, 2);
         ncf_cbd_t cbd{Node(kR3), f};
         evt_gen(env_sbs_ncf, ncf_ev_tr_added, &cbd, sizeof cbd);
         evt_dispatch();
         note(f, quo_role_backend, states);
       },
       {quo_minority},
       {quo_ev_be_state},
       {ncf_ev_be_quorum_loss},
       // The view goes to the master for the added router and for the loss.
       {0, 0, 1, 0, 1, 0, 2, 0, 0},
       1,
       [](ncf_fdb_t* f) {
         EXPECT_EQ(find_qri_for_fac_and_role(f, quo_role_backend)->partners.nr_configured, 3u);
         EXPECT_FALSE(f->fdb_state & FDB_SA_BE_QRT);
       },
       {"handle_role_gain: Must send to master qm: role gain",
        "act_if_change_of_quorum: Must send to master qm: quorum loss"}},
      {"an unreachable router removed from a backend in a minority: quorate again",
       4,
       {{kR1, 2}, {kR2, 2}, {kR3, 2}},
       [&](ncf_fdb_t* f) {
         f->fdb_iqt_cnt = 4;
         quorate_backend(f);
         EXPECT_EQ(find_qri_for_fac_and_role(f, quo_role_backend)->quorum_state, quo_minority);
       },
       [&](ncf_fdb_t* f, std::vector<uint32_t>* states) {
         f->fdb_iqt_cnt = 3;
         ncf_cbd_t cbd{Node(kR3), f};
         evt_gen(env_sbs_ncf, ncf_ev_tr_removed, &cbd, sizeof cbd);
         evt_dispatch();
         note(f, quo_role_backend, states);
       },
       {quo_quorate},
       {quo_ev_be_state},
       {ncf_ev_be_quorum_gain},
       // The view goes to the master for the removed router and for the gain.
       {0, 0, 0, 0, 0, 0, 2, 0, 0},
       1,
       [](ncf_fdb_t* f) { EXPECT_TRUE(f->fdb_state & FDB_SA_BE_QRT); },
       {"handle_role_loss: Must send to master qm: role loss",
        "act_if_change_of_quorum: Must send to master qm: quorum gain"}},
      {"another router removed where this node is a quorate router: the own record stays",
       2,
       {{kR2, 2}, {kB1, 4}, {kB2, 4}},
       quorate_router,
       [&](ncf_fdb_t* f, std::vector<uint32_t>* states) {
         ncf_cbd_t cbd{Node(kR2), f};
         evt_gen(env_sbs_ncf, ncf_ev_tr_removed, &cbd, sizeof cbd);
         evt_dispatch();
         note(f, quo_role_router, states);
       },
       {quo_quorate},
       {},
       {},
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       1,
       [](ncf_fdb_t* f) { EXPECT_TRUE(f->fdb_state & FDB_SA_TR_QRT); },
       {"ncf event: role loss to node 10.1.2.5 for fac QE as /tr"}},
      {"this node gains the backend role: the record is made, not evaluated, its view not sent",
       2,
       {{kR2, 2}, {kB2, 4}},
       [](ncf_fdb_t* f) {
         Block(f, kR2)->fac_event_bits |= EV_BE_RTR_GAIN;
         Block(f, kB2)->fac_event_bits |= EV_RTR_BE_GAIN;
       },
       [](ncf_fdb_t* f, std::vector<uint32_t>*) {
         // As the network configuration adds the role before it tells.
         Block(f, Own())->fac_be |= ROL_CFG;
         f->fdb_attr |= FDB_AT_IS_BE;
         ncf_cbd_t cbd{NCF_NDB_SELF, f};
         evt_gen(env_sbs_ncf, ncf_ev_be_added, &cbd, sizeof cbd);
         evt_dispatch();
       },
       {},
       {},
       {},
       // Only the router record's view goes to its master.
       {0, 0, 0, 0, 0, 1, 0, 0, 0},
       2,
       [](ncf_fdb_t* f) {
         quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_backend);
         ASSERT_NE(q, nullptr);
         EXPECT_EQ(q->my_partner_qm, 0u);
         EXPECT_EQ(q->last_qm_informed, 0u);
       },
       {"QE/backend allocate_qri_for_quorum_info: made qri %p for QE",
        "handle_role_gain: Must send to master qm: role gain"},
       {"QE/backend evaluate_my_view: new state for QE is: bad_config"}},
  };
  for (const Row& r : rows) {
    ncf_fdb_t* f = Facility("QE", r.own_roles, r.others);
    QuorumLines made;
    quo_hdl_fac_gain(f);
    std::vector<std::string> made_lines;
    for (uint32_t role : {quo_role_router, quo_role_backend})
      if (r.own_roles & (role == quo_role_router ? 2u : 4u))
        made_lines.push_back(role == quo_role_router ? "QE/router allocate_qri_for_quorum_info: made qri %p for QE"
                                                     : "QE/backend allocate_qri_for_quorum_info: made qri %p for QE");
    EXPECT_TRUE(WroteLines(made, made_lines)) << r.what;
    r.prepare(f);
    evt_dispatch();
    g_seen.clear();
    g_quo_seen.clear();
    g_quo_facilities.clear();
    const Counts before = counts(f);
    std::vector<uint32_t> states;
    QuorumLines trace;
    r.step(f, &states);
    evt_dispatch();
    EXPECT_TRUE(WroteLines(trace, r.lines, r.no_lines)) << r.what;
    EXPECT_EQ(states, r.states) << r.what;
    EXPECT_EQ(g_quo_seen, r.quo_events) << r.what;
    // Each event carries the facility whose record moved.
    EXPECT_EQ(g_quo_facilities, std::vector<ncf_fdb_t*>(r.quo_events.size(), f)) << r.what;
    std::vector<int> ncf_events;
    for (const auto& [e, who] : g_seen)
      if (e >= ncf_ev_tr_quorum_gain && e <= ncf_ev_be_quorum_loss) ncf_events.push_back(e);
    EXPECT_EQ(ncf_events, r.ncf_events) << r.what;
    Counts moved = counts(f);
    for (size_t i = 0; i < moved.size(); ++i) moved[i] -= before[i];
    EXPECT_EQ(moved, r.moved) << r.what;
    EXPECT_EQ(f->fdb_cn_quo_roles, r.roles) << r.what;
    if (r.also) {
      SCOPED_TRACE(r.what);
      r.also(f);
    }
    ncf_reset_databases();
    evt_dispatch();
  }
}

}  // namespace

namespace {

// A router answers a frontend's facility update: only with router quorum,
// only for a configured frontend, counting each frontend once, and in
// balance mode only within its credit.
TEST_F(Quorum, RouterAcceptsAFrontendOnlyWhenItMay) {
  const char* kFe = "10.1.2.9";
  ncf_fdb_t* f = Facility("QA", 2, {{kFe, 1}, {kB2, 4}});
  auto request = [&](const char* from, uint8_t name_size, uint32_t attr) {
    ncf_fpd_t fpd = {};
    fpd.fpd_role = FDB_AT_IS_RTR;
    fpd.fpd_status = FDB_AT_IS_FE;
    fpd.fpd_n_siz = name_size;
    std::snprintf(fpd.fpd_f_name, sizeof fpd.fpd_f_name, "%s", "QA");
    fpd.fpd_f_id = 9;
    fpd.fpd_attr = attr;
    uint8_t msg[NCF_FPD_LEN];
    ncf_put_fpd(&fpd, NCF_K_FAC_UPD, msg);
    return netcfg_testing::AskedByPartner(Node(from), msg, sizeof msg);
  };
  EXPECT_EQ(request(kFe, 2, FDB_AT_IS_FE), QBX_STS_TRNOQUO);
  f->fdb_state |= FDB_SA_TR_QRT;
  f->fdb_fecdt = 1;
  EXPECT_EQ(request(kFe, 40, FDB_AT_IS_FE), QBX_STS_FACNOTDEC);  // a name size beyond its field
  EXPECT_EQ(request(kB2, 2, FDB_AT_IS_FE), QBX_STS_ROLESMISMATCH);
  EXPECT_EQ(request(kFe, 2, FDB_AT_IS_FE), QBX_STS_OK);
  EXPECT_EQ(request(kFe, 2, FDB_AT_IS_FE), QBX_STS_OK);
  EXPECT_EQ(f->fdb_fecnt, 1u);
  EXPECT_TRUE(Block(f, kFe)->fac_fe & ROL_CUR);
  EXPECT_EQ(Block(f, kFe)->fac_rfn, 9u);
  // Both in balance mode and the credit used up: refused.
  f->fdb_attr |= FDB_AT_FESHARE;
  EXPECT_EQ(request(kFe, 2, FDB_AT_IS_FE | FDB_AT_FESHARE), QBX_STS_NOFECREDIT);
}

}  // namespace

namespace {

// A router answers a facility update by the roles of both nodes: it must
// hold the role asked and the requester must be configured in the role it
// speaks for; an accepted backend is counted once as an answer that gained
// a partner, and this node's own request for the same purpose is
// withdrawn. Every refusal is written to the failure ring with the
// requester's name, the link watch's probe excepted.
TEST_F(Quorum, AFacilityUpdateIsAnsweredByTheRolesOfBothNodes) {
  ncf_fdb_t* f = Facility("QR", 2, {{kB2, 4}, {kR1, 2}});
  auto request = [&](const char* from, const char* name, uint8_t name_size, uint8_t asked, uint8_t as) {
    ncf_fpd_t fpd = {};
    fpd.fpd_role = asked;
    fpd.fpd_status = as;
    fpd.fpd_n_siz = name_size;
    std::snprintf(fpd.fpd_f_name, sizeof fpd.fpd_f_name, "%s", name);
    fpd.fpd_f_id = 7;
    fpd.fpd_attr = as;
    uint8_t msg[NCF_FPD_LEN];
    ncf_put_fpd(&fpd, NCF_K_FAC_UPD, msg);
    return netcfg_testing::AskedByPartner(Node(from), msg, sizeof msg);
  };
  env_node_counters.ncf_acceptfailnext = 0;
  // This router's own request to the backend waits for the link.
  Node(kB2)->ndb_status |= NDB_CONNECTING;
  ncf_get_all_nodes(ncf_ev_rtr_be_gain, 4, f);
  ASSERT_EQ(Node(kB2)->rcbs.size(), 1u);
  EXPECT_EQ(f->fdb_ng_cnt, 1u);
  const struct {
    const char* from;
    uint8_t asked, as;
    qbx_status_t want;
    uint32_t answers_gained;  // the requester's count afterwards
  } cases[] = {
      {kB2, FDB_AT_IS_BE, FDB_AT_IS_RTR, QBX_STS_ROLESMISMATCH, 0},   // this node is no backend
      {kR1, FDB_AT_IS_RTR, FDB_AT_IS_BE, QBX_STS_ROLESMISMATCH, 0},   // that node is no backend here
      {kB2, FDB_AT_IS_RTR, FDB_AT_IS_BE, QBX_STS_OK, 1},
      {kB2, FDB_AT_IS_RTR, FDB_AT_IS_BE, QBX_STS_OK, 1},              // already gained: not again
  };
  uint32_t failures = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(request(c.from, "QR", 2, c.asked, c.as), c.want) << c.from << " " << int(c.asked);
    EXPECT_EQ(Node(c.from)->ndb_cn_ncf_responses_sent, c.answers_gained) << c.from;
    if (c.want != QBX_STS_OK) ++failures;
    EXPECT_EQ(env_node_counters.ncf_acceptfailnext, failures) << c.from;
  }
  // The backend's accepted request answered this router's own: withdrawn,
  // and the initial negotiation is done.
  EXPECT_TRUE(Node(kB2)->rcbs.empty());
  EXPECT_EQ(f->fdb_ng_cnt, 0u);
  Node(kB2)->ndb_status &= ~NDB_CONNECTING;
  EXPECT_STREQ(env_node_counters.ncf_acceptfaillink0, kB2);
  // (The ring keeps 39 characters of a text.)
  EXPECT_EQ(std::string(env_node_counters.ncf_acceptfailrsn0),
            std::string(err_qbx_message_text(QBX_STS_ROLESMISMATCH)).substr(0, 39));
  EXPECT_STREQ(env_node_counters.ncf_acceptfaillink1, kR1);
  ncf_fac_t* be = Block(f, kB2);
  EXPECT_TRUE(be->fac_event_bits & EV_RTR_BE_GAIN);
  EXPECT_EQ(be->fac_rfn, 7u);
  EXPECT_TRUE(Node(kB2)->ndb_reservation & NDB_RV_RPTLOSS);
  // An unknown facility goes to the ring; the probe does not.
  EXPECT_EQ(request(kR1, "NOSUCH", 6, FDB_AT_IS_RTR, FDB_AT_IS_RTR), QBX_STS_FACNOTDEC);
  EXPECT_EQ(env_node_counters.ncf_acceptfailnext, 3u);
  EXPECT_EQ(std::string(env_node_counters.ncf_acceptfailrsn2),
            std::string(err_qbx_message_text(QBX_STS_FACNOTDEC)).substr(0, 39));
  EXPECT_EQ(request(kR1, "$$NCF_INACTIVE_LINK_CHECK_QUERY", 32, 0, 0), QBX_STS_FACNOTDEC);
  EXPECT_EQ(env_node_counters.ncf_acceptfailnext, 3u);
}

}  // namespace

namespace {

// A router removed while the frontend's search is connecting to it or
// asking it: the request is withdrawn and the search starts over, with the
// next router (the removed one is no candidate); before, the frontend
// waited for an answer that no request would bring.
TEST_F(Quorum, ARouterRemovedWhileTheSearchWaitsForItLetsTheSearchGoOn) {
  for (const bool asking : {true, false}) {
    SCOPED_TRACE(asking ? "asking" : "connecting");
    ncf_fdb_t* f = Facility(asking ? "QRA" : "QRC", 1, {{kR1, 2}, {kR2, 2}});
    ncf_ndb_t *r1 = Node(kR1), *r2 = Node(kR2);
    // (No link is set up in this process: R2's is taken as on its way.)
    r1->ndb_status |= asking ? NDB_CONNECTED : NDB_CONNECTING;
    r2->ndb_status |= NDB_CONNECTING;
    f->fdb_trsrch = ncf_waiting;
    ncf_first_rtrsearch(f);
    ASSERT_EQ(f->fdb_trsrch, static_cast<uint32_t>(asking ? ncf_asking : ncf_cncting));
    ASSERT_EQ((asking ? Block(f, kR1)->rcbs : r1->rcbs).size(), 1u);
    ncf_rcb_t* asked = asking ? Block(f, kR1)->rcbs.front() : nullptr;
    ncf_delete_tr(r1, f);
    // Its answer, still to come (here the failure when R1 is forgotten),
    // frees it.
    if (asked) {
      EXPECT_TRUE(asked->rcb_reason_bits & RCB_MRKDEL);
    }
    EXPECT_TRUE(Block(f, kR1)->rcbs.empty());
    EXPECT_TRUE(r1->rcbs.empty());
    EXPECT_EQ(f->fdb_trsrch, static_cast<uint32_t>(ncf_cncting));
    EXPECT_EQ(r2->rcbs.size(), 1u);
    EXPECT_EQ(f->fdb_cn_ncf_fe_searches, 2u);
    evt_dispatch();  // (R1 may be forgotten in the facility now)
    // A query still waiting on a link fails as the link is given up, and
    // its answer routine frees the withdrawn request.
    for (const char* name : {kR1, kR2})
      if (ncf_ndb_t* n = Node(name)) qrm_hdl_nodeunconfig(n);
    evt_dispatch();
    for (const char* name : {kR1, kR2}) {
      ncf_ndb_t* n = Node(name);
      if (!n) continue;
      for (ncf_rcb_t* r : n->rcbs) ncf_free_rcb(r);
      n->rcbs.clear();
      n->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
    }
    ncf_reset_databases();
  }
}

// A router-backend negotiation that failed is given up when the partner's
// answer would be the same again, else tried again: after 5 seconds while
// the partner's own connection is in progress, after 30 after any other
// failure (a spread of up to 4 seconds comes on top).
TEST_F(Quorum, AFailedNegotiationIsGivenUpOrRetriedByItsStatus) {
  const struct {
    qbx_status_t status;
    bool connecting;
    uint32_t secs;
  } cases[] = {
      {KNL_STS_REJECTED, true, 0},        {NCF_E_ALRINPRGS, true, 5},          {KNL_STS_TIMEOUT, true, 30},
      {QBX_STS_FACSTOPPED, false, 0},     {QBX_STS_ROLESMISMATCH, false, 0},   {QBX_STS_NODENOTCNFG, false, 0},
      {QBX_STS_FACNOTDEC, false, 0},      {QBX_STS_TRNOQUO, false, 30},        {QBX_STS_PROTOCOL, false, 30},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ncf_negotiation_retry_secs(c.status, c.connecting), c.secs) << err_qbx_message_text(c.status);
}

// Two router-backend links lost within one timer period share the
// facility's retry timer; when it fires both are tried again, each with a
// connection to its node.
TEST_F(Quorum, TwoLostBackendsShareOneRetryTimer) {
  const char* kB1 = "10.1.2.7";
  ncf_fdb_t* f = Facility("QL", 2, {{kB1, 4}, {kB2, 4}});
  for (const char* b : {kB1, kB2}) {
    Node(b)->ndb_status |= NDB_CONNECTING;  // no link set up here
    ncf_cbd_t cbd{Node(b), f};
    ncf_hdl_be_rtr_loss(env_sbs_ncf, ncf_ev_rtr_be_loss, &cbd, sizeof cbd);
  }
  ASSERT_EQ(f->rcbs.size(), 2u);
  const uint32_t timer = f->fdb_tid;
  EXPECT_NE(timer, 0u);
  // A second loss of the same backend (gained again meanwhile through
  // another negotiation) parks a request of its own on the same timer.
  ncf_cbd_t again{Node(kB1), f};
  ncf_hdl_be_rtr_loss(env_sbs_ncf, ncf_ev_rtr_be_loss, &again, sizeof again);
  EXPECT_EQ(f->rcbs.size(), 3u);
  EXPECT_EQ(f->fdb_tid, timer);
  // The timer fires.
  uint32_t id = f->fdb_id;
  tim_cancel_timer(f->fdb_tid);
  ncf_hdl_reconnect_timeout(env_sbs_ncf, NCF_EVT_RECONNECT, &id, sizeof id);
  EXPECT_TRUE(f->rcbs.empty());
  EXPECT_EQ(f->fdb_tid, 0u);
  for (const char* b : {kB1, kB2}) {
    EXPECT_EQ(Node(b)->rcbs.size(), b == kB1 ? 2u : 1u) << b;
    for (ncf_rcb_t* r : Node(b)->rcbs) ncf_free_rcb(r);
    Node(b)->rcbs.clear();
    Node(b)->ndb_status &= ~NDB_CONNECTING;
  }
}

// A reconnection whose connect failed is retried with `norep` set, and
// keeps it when the timer resumes it: the next connect failure shows it
// among the request's reasons. One parked after a loss starts without it.
TEST_F(Quorum, ARetriedConnectionKeepsItsNoReportMark) {
  ncf_fdb_t* f = Facility("QNR", 2, {{kB2, 4}});
  ncf_ndb_t* b = Node(kB2);
  b->ndb_status |= NDB_CONNECTING;  // no link set up here
  ncf_cbd_t cbd{b, f};
  ncf_hdl_be_rtr_loss(env_sbs_ncf, ncf_ev_rtr_be_loss, &cbd, sizeof cbd);
  ASSERT_EQ(f->rcbs.size(), 1u);
  EXPECT_FALSE(f->rcbs.front()->rcb_reason_bits & RCB_NOREP);
  FireRetryTimer(f);
  ASSERT_EQ(b->rcbs.size(), 1u);
  EXPECT_FALSE(b->rcbs.front()->rcb_reason_bits & RCB_NOREP);
  // The connect fails: parked again, marked.
  ncf_rcb_t* r = b->rcbs.front();
  b->rcbs.clear();
  r->rcb_fail_call(r, nullptr, KNL_STS_TIMEOUT);
  ASSERT_EQ(f->rcbs.size(), 1u);
  EXPECT_TRUE(f->rcbs.front()->rcb_reason_bits & RCB_NOREP);
  // Resumed, it waits for the link with the mark kept.
  FireRetryTimer(f);
  ASSERT_EQ(b->rcbs.size(), 1u);
  EXPECT_EQ(b->rcbs.front()->rcb_reason_bits & (RCB_NOREP | RCB_BE_RTR), RCB_NOREP | RCB_BE_RTR);
  for (ncf_rcb_t* w : b->rcbs) ncf_free_rcb(w);
  b->rcbs.clear();
  b->ndb_status &= ~NDB_CONNECTING;
}

// A router that is also a frontend asks itself at every retry of its
// search, also when it lost its router quorum meanwhile (its own refusal
// then parks the search for the next retry).
TEST_F(Quorum, ARouterThatIsAlsoAFrontendAsksItselfAtEveryRetry) {
  ncf_fdb_t* f = Facility("QRS", 3, {{kR1, 2}});
  f->fdb_trsrch = ncf_waiting;
  f->fdb_state |= FDB_SA_TR_QRT;
  ncf_first_rtrsearch(f);
  // (No link to itself in this process: its set-up fails as a link would.)
  ASSERT_EQ(NCF_NDB_SELF->rcbs.size(), 1u);
  ncf_rcb_t* search = NCF_NDB_SELF->rcbs.front();
  NCF_NDB_SELF->rcbs.clear();
  search->rcb_fail_call(search, nullptr, QBX_STS_CONTIMOUT);
  ASSERT_EQ(f->rcbs.size(), 1u);
  ASSERT_NE(f->fdb_tid, 0u);
  f->fdb_state &= ~FDB_SA_TR_QRT;
  const uint32_t searches = f->fdb_cn_ncf_fe_searches;
  uint32_t id = f->fdb_id;
  tim_cancel_timer(f->fdb_tid);
  ncf_hdl_reconnect_timeout(env_sbs_ncf, NCF_EVT_RECONNECT, &id, sizeof id);
  EXPECT_TRUE(f->rcbs.empty());
  EXPECT_EQ(f->fdb_cn_ncf_fe_searches, searches + 1);
  EXPECT_EQ(f->fdb_trsrch, static_cast<uint32_t>(ncf_cncting));
  ASSERT_EQ(NCF_NDB_SELF->rcbs.size(), 1u);
  for (ncf_rcb_t* r : NCF_NDB_SELF->rcbs) ncf_free_rcb(r);
  NCF_NDB_SELF->rcbs.clear();
  for (ncf_rcb_t* r : f->rcbs) ncf_free_rcb(r);
  f->rcbs.clear();
  if (f->fdb_tid) tim_cancel_timer(f->fdb_tid);
  f->fdb_tid = 0;
}

// The continuations of a router search take only the search's own
// requests: a request of another purpose or kind stops the process.
TEST_F(Quorum, ARouterSearchsContinuationTakesOnlyItsOwnRequests) {
  ncf_fdb_t* f = Facility("QRK", 3, {{kR1, 2}});
  ncf_rcb_t* other = ncf_get_rcb();
  other->rcb_reason_bits = RCB_BE_RTR;
  other->rcb_event = ncf_ev_be_rtr_gain;
  other->rcb_fdb_id = f->fdb_id;
  EXPECT_DEATH(ncf_rtr_fpd_response(QBX_STS_ROLESMISMATCH, other, nullptr, 0, 0, Node(kR1)),
               "request of another kind than a router search");
  ncf_rcb_t unknown = *other;
  unknown.rcb_type = 91;
  unknown.rcb_reason_bits = RCB_CURRTR;
  unknown.rcb_event = ncf_ev_fe_rtr_gain;
  EXPECT_DEATH(ncf_rtr_fpd_response(QBX_STS_ROLESMISMATCH, &unknown, nullptr, 0, 0, Node(kR1)),
               "request of another kind than a router search");
  ncf_free_rcb(other);
}

// A parked reconnection asks its partner again when the timer fires, also
// when the partner was gained meanwhile.
TEST_F(Quorum, AParkedReconnectionAsksAgainWhateverTheGainMeanwhile) {
  for (const bool gained : {false, true}) {
    SCOPED_TRACE(gained ? "gained meanwhile" : "not gained");
    ncf_fdb_t* f = Facility("QG", 2, {{kB2, 4}});
    ncf_ndb_t* b = LinkThatHolds(kB2);
    ncf_cbd_t cbd{b, f};
    ncf_hdl_be_rtr_loss(env_sbs_ncf, ncf_ev_rtr_be_loss, &cbd, sizeof cbd);
    ASSERT_EQ(f->rcbs.size(), 1u);
    ncf_fac_t* fac = Block(f, kB2);
    if (gained) fac->fac_event_bits |= EV_RTR_BE_GAIN;
    const uint32_t sent = b->ndb_cn_ncf_queries_sent;
    FireRetryTimer(f);
    EXPECT_TRUE(f->rcbs.empty());
    EXPECT_EQ(b->ndb_cn_ncf_queries_sent, sent + 1);
    ASSERT_EQ(fac->rcbs.size(), 1u);
    EXPECT_EQ(fac->rcbs.front()->rcb_event, static_cast<uint32_t>(ncf_ev_rtr_be_gain));
    EXPECT_EQ(netcfg_testing::LinkPackets(b).size(), 1u);
    qrm_hdl_nodeunconfig(b);  // the answer that will not come
    nio_break_link(b);
    b->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
    evt_dispatch();
    ncf_reset_databases();
  }
}

// While the node's network name is not declared (after the node isolated
// itself) the retry timer resumes only the requests aimed at the own node;
// those for other nodes stay parked, no timer pending, until the network
// restarts with the name declared again: then they go on through the timer.
TEST_F(Quorum, WithoutItsNameDeclaredTheNodeResumesOnlyRequestsForItself) {
  const char* kB1 = "10.1.2.7";
  ncf_fdb_t* f = Facility("QD", 6, {{kB1, 4}, {kB2, 4}});
  for (const char* b : {kB1, kB2}) Node(b)->ndb_status |= NDB_CONNECTING;  // no link set up here
  // The own block's reconnection stays parked, as any other, until it is
  // resumed.
  for (const char* b : {kB1, Own(), kB2}) {
    ncf_cbd_t cbd{Node(b), f};
    ncf_hdl_be_rtr_loss(env_sbs_ncf, ncf_ev_rtr_be_loss, &cbd, sizeof cbd);
  }
  ASSERT_EQ(f->rcbs.size(), 3u);
  const size_t own_waiting = NCF_NDB_SELF->rcbs.size();
  auto parked = [&] {
    std::vector<ncf_fac_t*> out;
    for (const ncf_rcb_t* r : f->rcbs) out.push_back(r->rcb_facb);
    return out;
  };
  uint32_t id = f->fdb_id;
  auto fire = [&] {
    if (f->fdb_tid) tim_cancel_timer(f->fdb_tid);
    ncf_hdl_reconnect_timeout(env_sbs_ncf, NCF_EVT_RECONNECT, &id, sizeof id);
  };
  NCF_NAMEDECLARED = 0;  // as the isolation leaves it
  fire();
  EXPECT_EQ(parked(), (std::vector<ncf_fac_t*>{Block(f, kB1), Block(f, kB2)}));
  // The own one went on to connect to this node.
  EXPECT_EQ(NCF_NDB_SELF->rcbs.size(), own_waiting + 1);
  EXPECT_EQ(f->fdb_tid, 0u);
  for (const char* b : {kB1, kB2}) EXPECT_TRUE(Node(b)->rcbs.empty()) << b;
  // Fired again meanwhile, it leaves them parked.
  fire();
  EXPECT_EQ(parked().size(), 2u);
  // The network restarts with the name declared: a timer takes them up.
  NCF_NAMEDECLARED = 1;
  ncf_reconnect_facilities();
  EXPECT_NE(f->fdb_tid, 0u);
  EXPECT_EQ(parked().size(), 2u);
  fire();
  EXPECT_TRUE(f->rcbs.empty());
  for (const char* b : {kB1, kB2}) {
    EXPECT_EQ(Node(b)->rcbs.size(), 1u) << b;
    for (ncf_rcb_t* r : Node(b)->rcbs) ncf_free_rcb(r);
    Node(b)->rcbs.clear();
    Node(b)->ndb_status &= ~NDB_CONNECTING;
  }
}

// A router-backend request holds the link reason of its purpose from the
// moment it is sent; an answer that fails gives it back, the failure kept
// on the node for the monitor, and the request is tried again later. An
// older peer's answer is taken only into room for a facility update.
TEST_F(Quorum, ARouterBackendRequestHoldsItsLinkReasonFromItsSendingToItsFailure) {
  const char* kB1 = "10.1.2.8";
  ncf_fdb_t* f = Facility("QN", 2, {{kB1, 4}});
  ncf_ndb_t* b = Node(kB1);
  b->ndb_status |= NDB_CONNECTED | NDB_CONNECTING;  // what is sent waits in its buffer
  ncf_cbd_t cbd{b, f};
  ncf_hdl_be_rtr_loss(env_sbs_ncf, ncf_ev_rtr_be_loss, &cbd, sizeof cbd);
  ASSERT_EQ(f->rcbs.size(), 1u);
  EXPECT_EQ(Block(f, kB1)->fac_reasons & FAC_TRBELNK, 0u);
  const uint32_t sent = b->ndb_cn_ncf_queries_sent;
  uint32_t id = f->fdb_id;
  tim_cancel_timer(f->fdb_tid);
  ncf_hdl_reconnect_timeout(env_sbs_ncf, NCF_EVT_RECONNECT, &id, sizeof id);
  // Sent, no answer yet: the reason is held.
  EXPECT_EQ(b->ndb_cn_ncf_queries_sent, sent + 1);
  EXPECT_NE(Block(f, kB1)->fac_reasons & FAC_TRBELNK, 0u);
  EXPECT_EQ(b->ndb_reasons, 1u);
  EXPECT_FALSE(Block(f, kB1)->fac_event_bits & EV_RTR_BE_GAIN);
  // The link goes before the answer: the reason goes back.
  qrm_hdl_nodeunconfig(b);
  EXPECT_EQ(Block(f, kB1)->fac_reasons & FAC_TRBELNK, 0u);
  EXPECT_EQ(b->ndb_reasons, 0u);
  EXPECT_EQ(b->ndb_cn_ncf_failcode, QRM_STS_LINKFAIL);
  EXPECT_EQ(f->rcbs.size(), 1u);  // tried again later
  if (f->fdb_tid) tim_cancel_timer(f->fdb_tid);
  f->fdb_tid = 0;
  for (ncf_rcb_t* r : f->rcbs) ncf_free_rcb(r);
  f->rcbs.clear();
  b->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
  // An older peer's answer: refused without room for a facility update or
  // when it is no facility update.
  const uint8_t other[] = {NCF_HDR_TYP, 2, 0, 0};
  uint8_t out[NCF_FPD_LEN];
  uint32_t room = NCF_FPD_LEN - 1;
  EXPECT_EQ(ncf__convert_v2_fpd_response(b, other, sizeof other, out, &room, nullptr), NCF_W_LISTOOSML);
  room = NCF_FPD_LEN;
  EXPECT_EQ(ncf__convert_v2_fpd_response(b, other, sizeof other, out, &room, nullptr), NCF_W_BADPARAM);
}

// Every initial negotiation of a router with its backends counts until its
// first outcome; once none is open the facility's initial negotiations are
// done (event 4). A connection refused by the partner's software is not
// tried again; one that collided with the partner's is.
TEST_F(Quorum, InitialNegotiationsAreDoneOnceEachHadItsFirstOutcome) {
  const char* kB1 = "10.1.2.7";
  ncf_fdb_t* f = Facility("QI", 2, {{kB1, 4}, {kB2, 4}});
  for (const char* b : {kB1, kB2}) Node(b)->ndb_status |= NDB_CONNECTING;  // no link set up here
  ncf_get_all_nodes(ncf_ev_rtr_be_gain, 4, f);
  EXPECT_EQ(f->fdb_ng_cnt, 2u);
  auto fail = [&](const char* b, qbx_status_t status) {
    ncf_ndb_t* n = Node(b);
    ASSERT_EQ(n->rcbs.size(), 1u);
    ncf_rcb_t* r = n->rcbs.front();
    ncf_rcb_leave(n, r);
    r->rcb_fail_call(r, nullptr, status);
  };
  // The requests parked on the facility's retry timer, by block.
  auto parked = [&](const char* b) {
    size_t n = 0;
    for (const ncf_rcb_t* r : f->rcbs) n += r->rcb_facb == Block(f, b) && r->rcb_event == ncf_ev_rtr_be_gain;
    return n;
  };
  fail(kB1, KNL_STS_REJECTED);
  EXPECT_EQ(f->fdb_ng_cnt, 1u);
  EXPECT_FALSE(f->fdb_status & FDB_ST_INITIAL);
  EXPECT_EQ(parked(kB1), 0u);
  EXPECT_EQ(f->fdb_tid, 0u);
  fail(kB2, NCF_E_ALRINPRGS);
  EXPECT_EQ(f->fdb_ng_cnt, 0u);
  EXPECT_TRUE(f->fdb_status & FDB_ST_INITIAL);
  EXPECT_EQ(parked(kB2), 1u);
  EXPECT_NE(f->fdb_tid, 0u);
  for (const char* b : {kB1, kB2}) Node(b)->ndb_status &= ~NDB_CONNECTING;
}

// A facility deleted while its first negotiations are open withdraws them,
// and so has done its initial negotiations.
TEST_F(Quorum, DeletingAFacilityEndsItsInitialNegotiations) {
  StartDeletion();
  const char* kB1 = "10.1.2.7";
  ncf_fdb_t* f = Facility("QID", 2, {{kB1, 4}});
  Node(kB1)->ndb_status |= NDB_CONNECTING;  // no link set up here
  ncf_get_all_nodes(ncf_ev_rtr_be_gain, 4, f);
  ASSERT_EQ(f->fdb_ng_cnt, 1u);
  ncf_fac_del(f);
  EXPECT_EQ(f->fdb_ng_cnt, 0u);
  EXPECT_TRUE(f->fdb_status & FDB_ST_INITIAL);
  Node(kB1)->ndb_status &= ~NDB_CONNECTING;
}

}  // namespace

namespace {

// The trace lines of a subsystem (the quorum module's unless a fixture
// names another) of the last `Since` call on, as the operator's log holds
// them.
class QuorumTrace : public Quorum {
 protected:
  virtual const char* Pattern() const { return "QUO<*"; }
  void SetUp() override {
    Quorum::SetUp();
    ASSERT_TRUE(trace_.Start(Pattern()));
  }
  void TearDown() override {
    trace_.Stop();
    Quorum::TearDown();
  }
  std::vector<std::string> Since() { return trace_.Since(); }
  static bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
    return netcfg_testing::TraceCapture::InOrder(lines, want);
  }
  static std::string Joined(const std::vector<std::string>& lines) {
    return netcfg_testing::TraceCapture::Joined(lines);
  }
  netcfg_testing::TraceCapture trace_;
};

// Each event routine opens a numbered block, names itself on entry and exit
// and traces its event with the node and facility.
TEST_F(QuorumTrace, EventRoutinesTraceTheirBlock) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  quo_startup();
  ncf_fdb_t* f = Facility("QT", 2, {{kB2, 4}});
  Since();
  EXPECT_EQ(quo_hdl_fac_gain(f), QUO_I_NORMAL);
  std::vector<std::string> lines = Since();
  const std::string dashes(63, '-');
  std::string block;
  for (const std::string& l : lines)
    if (size_t at = l.find(dashes + " "); at != std::string::npos) block = l.substr(at + dashes.size() + 1);
  ASSERT_FALSE(block.empty()) << Joined(lines);
  const int first = std::stoi(block);
  // The block opens with its separator and ends with its exit line; the
  // routine's own entry and exit lie inside it.
  EXPECT_TRUE(InOrder(lines, {dashes + " " + std::to_string(first), "--> ncf called quo_hdl_fac_gain",
                              " quo_hdl_fac_gain Enter", "QUO_HDL_FAC_GAIN: fac QT", " quo_hdl_fac_gain Exit ",
                              "ncf called quo_hdl_fac_gain"}))
      << Joined(lines);
  EXPECT_TRUE(InOrder({lines.front()}, {dashes + " " + std::to_string(first)})) << Joined(lines);
  EXPECT_TRUE(InOrder({lines.back()}, {"ncf called quo_hdl_fac_gain"})) << Joined(lines);
  // It makes the records only: it evaluates nothing and sends nothing.
  for (const std::string& l : lines)
    for (const char* none : {" evaluate_my_view Enter", " send_my_view_to_master_partner Enter"})
      EXPECT_EQ(l.find(none), std::string::npos) << Joined(lines);

  struct Case {
    int event;
    const char* routine;
    const char* text;
    bool without_node = false;  // the event names no node
  };
  const Case cases[] = {
      {ncf_ev_rtr_be_gain, "quo_cb_ncf2quo_be_link_gain", "ncf event: link gain to node 10.1.2.6 for fac QT as /be"},
      {ncf_ev_rtr_be_loss, "quo_cb_ncf2quo_be_link_loss", "ncf event: link loss to node 10.1.2.6 for fac QT as /be"},
      {ncf_ev_be_rtr_gain, "quo_cb_ncf2quo_tr_link_gain", "ncf event: link gain to node 10.1.2.6 for fac QT as /tr"},
      {ncf_ev_be_rtr_loss, "quo_cb_ncf2quo_tr_link_loss", "ncf event: link loss to node 10.1.2.6 for fac QT as /tr"},
      {ncf_ev_be_rtr_loss, "quo_cb_ncf2quo_tr_link_loss", "ncf event: link loss to node NULL for fac QT as /tr", true},
      {ncf_ev_tr_added, "quo_cb_ncf2quo_tr_role_gain", "ncf event: role gain to node 10.1.2.6 for fac QT as /tr"},
      {ncf_ev_be_added, "quo_cb_ncf2quo_be_role_gain", "ncf event: role gain to node 10.1.2.6 for fac QT as /be"},
      {33, "quo_cb_ncf2quo_tr_role_loss", "ncf event: role loss to node 10.1.2.6 for fac QT as /tr"},
      {34, "quo_cb_ncf2quo_be_role_loss", "ncf event: role loss to node 10.1.2.6 for fac QT as /be"},
      {6, "quo_cb_ncf2quo_lost_fac", "ncf event: facility delete for fac QT"},
  };
  int n = first;
  for (const Case& c : cases) {
    ncf_cbd_t cbd{};
    cbd.p_ndb = c.without_node ? nullptr : Node(kB2);
    cbd.p_fdb = f;
    evt_gen(env_sbs_ncf, c.event, &cbd, sizeof cbd);
    evt_dispatch();
    lines = Since();
    const std::string name = c.routine;
    EXPECT_TRUE(InOrder(lines, {dashes + " " + std::to_string(++n), "--> " + name, " " + name + " Enter", c.text,
                                " " + name + " Exit ", name}))
        << name << "\n"
        << Joined(lines);
    // The exit line and the empty line close the block.
    ASSERT_GE(lines.size(), 2u) << name;
    EXPECT_TRUE(InOrder({lines[lines.size() - 2], lines.back()}, {" " + name, name + " "})) << name << "\n"
                                                                                          << Joined(lines);
  }
}

}  // namespace

namespace {

class NcfTrace : public QuorumTrace {
 protected:
  const char* Pattern() const override { return "NCF<*"; }
};

class RoleTrace : public QuorumTrace {
 protected:
  const char* Pattern() const override { return "NCF<ncf_del_node_*"; }
};

// The bookkeeping of each role removed is traced by its own line, which an
// operator selects by its text.
TEST_F(RoleTrace, EachRolesBookkeepingIsTracedByItsOwnLine) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  StartDeletion();
  ncf_fdb_t* f = Facility("QRT", 2, {{kB2, 1 | 2 | 4}});
  Since();
  for (int e : {ncf_ev_del_fe_role, ncf_ev_del_tr_role, ncf_ev_del_be_role}) {
    ncf_cbd_t cbd{Node(kB2), f};
    evt_gen(env_sbs_ncf, e, &cbd, sizeof cbd);
    evt_dispatch();
  }
  const std::vector<std::string> lines = Since();
  const std::string tail = std::string(": QRT ") + kB2;
  EXPECT_TRUE(InOrder(lines, {"ncf_del_node_fe_role" + tail, "ncf_del_node_tr_role" + tail,
                              "ncf_del_node_be_role" + tail}))
      << Joined(lines);
}

// A change of the quorum state is traced, but for a move into uncertain.
TEST_F(QuorumTrace, AMoveIntoUncertainIsNotTracedAsAChange) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  quo_startup();
  ncf_fdb_t* f = Facility("QU", 2, {{kB2, 4}});
  quo_hdl_fac_gain(f);
  quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_router);
  const struct {
    uint32_t from, to;
    bool traced;
  } kCases[] = {
      {quo_quorate, quo_uncertain, false},  // a router without its master is uncertain
      {quo_minority, quo_bad_config, true},
  };
  for (const auto& c : kCases) {
    q->quorum_state = c.from;
    q->my_partner_qm = 0;
    Since();
    act_if_change_of_quorum(q);
    const std::vector<std::string> lines = Since();
    EXPECT_EQ(q->quorum_state, c.to);
    const std::string change = std::string("QU/router act_if_change_of_quorum: state has changed from ") +
                               quo_state_string(c.from) + " to " + quo_state_string(c.to);
    EXPECT_EQ(InOrder(lines, {change}), c.traced) << Joined(lines);
  }
}

// A publication of the own master enables the link of each quorate
// partner and disables the others, each by its own operation; only the
// gain names its call.
TEST_F(QuorumTrace, EachLinkOfAPublicationIsReportedAsAGainOrALoss) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  const char* kB1 = "10.1.2.7";
  const struct {
    uint32_t own_roles, role, partner_role, reached, publication;
    const char* lower;   // the master, published quorate
    const char* higher;  // published reachable
    const char* gain;
  } kCases[] = {
      {2, quo_role_router, 4, EV_RTR_BE_GAIN, qcd_publish_view_of_bes_to_tr, kB2, kB1,
       "QL/router call ncf_enable_backend_link ( fac: QL, node: 10.1.2.6 ) "},
      {4, quo_role_backend, 2, EV_BE_RTR_GAIN, qcd_publish_view_of_trs_to_be, kR1, kR2,
       "QL/backend call ncf_enable_router_link ( fac: QL, node: 10.1.2.4 ) "},
  };
  for (const auto& c : kCases) {
    ncf_fdb_t* f = Facility("QL", c.own_roles, {{c.lower, c.partner_role}, {c.higher, c.partner_role}});
    quo_hdl_fac_gain(f);
    for (const char* n : {c.lower, c.higher}) Block(f, n)->fac_event_bits |= c.reached;
    send_my_view_to_master_partner(find_qri_for_fac_and_role(f, c.role));
    // The higher partner's link counted in the quorum until now: a router
    // disables a backend's link, a backend a router's.
    uint32_t& higher_roles = c.role == quo_role_router ? Block(f, c.higher)->fac_be : Block(f, c.higher)->fac_tr;
    higher_roles |= ROL_QUORUM;
    Since();
    Deliver(c.lower, f, Query(c.publication, {1, 1, 1}, quo_quorate, {Info(c.higher, 1), Info(c.lower, 2)}));
    EXPECT_EQ(higher_roles & ROL_QUORUM, 0u) << c.higher;
    const std::vector<std::string> lines = Since();
    EXPECT_TRUE(InOrder(lines, {" report_link_quorum_loss Enter", " report_link_quorum_loss Exit ",
                                " report_link_quorum_gain Enter", c.gain, " report_link_quorum_gain Exit "}))
        << Joined(lines);
    // The loss writes nothing between its entry and its exit.
    const auto loss = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return InOrder({l}, {" report_link_quorum_loss Enter"}); });
    ASSERT_LT(loss + 1, lines.end()) << Joined(lines);
    EXPECT_TRUE(InOrder({loss[1]}, {" report_link_quorum_loss Exit "})) << Joined(lines);
    evt_dispatch();
    ncf_reset_databases();
  }
}

// The reports of a state change, the making and deleting of a record, a
// threshold change, the timer, the first call and the start-up each enter
// and exit as an operation; so do the building of the own view and of the
// partner lists, the remembering and forgetting of a partner's view and of
// the master's publication, and a backend's tie-break.
TEST_F(QuorumTrace, StateReportsRecordsThresholdAndTimerAreOperations) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  quo_startup();
  const auto quorate_router = [](ncf_fdb_t* f) {
    Block(f, kB2)->fac_event_bits |= EV_RTR_BE_GAIN;
    send_my_view_to_master_partner(find_qri_for_fac_and_role(f, quo_role_router));
    Deliver(kB2, f, Query(qcd_publish_view_of_bes_to_tr, {1, 1, 1}, quo_quorate, {Info(kB2, 2)}));
  };
  const auto ops = [](std::initializer_list<const char*> names) {
    std::vector<std::string> lines;
    for (const char* n : names) {
      lines.push_back(std::string(" ") + n + " Enter");
      lines.push_back(std::string(" ") + n + " Exit ");
    }
    return lines;
  };
  const struct {
    const char* what;
    uint32_t own_roles;
    std::vector<std::pair<const char*, uint32_t>> others;
    std::function<void(ncf_fdb_t*)> prepare, step;
    std::vector<std::string> want;
  } kCases[] = {
      {"a record is made", 2, {{kB2, 4}}, nullptr, [](ncf_fdb_t* f) { quo_hdl_fac_gain(f); },
       ops({"allocate_qri_for_quorum_info"})},
      {"the master publishes the router quorate", 2, {{kB2, 4}}, [](ncf_fdb_t* f) { quo_hdl_fac_gain(f); },
       quorate_router, ops({"remember_new_master_view", "report_quorum_gain"})},
      {"the own quorate role is given up", 2, {{kB2, 4}},
       [&](ncf_fdb_t* f) {
         quo_hdl_fac_gain(f);
         quorate_router(f);
       },
       [](ncf_fdb_t* f) {
         ncf_cbd_t cbd{NCF_NDB_SELF, f};
         evt_gen(env_sbs_ncf, ncf_ev_tr_removed, &cbd, sizeof cbd);
         evt_dispatch();
       },
       ops({"report_quorum_loss", "forget_a_roles_quorum_info"})},
      {"the routers' views make this backend their master", 4, {{kR1, 2}},
       [](ncf_fdb_t* f) {
         quo_hdl_fac_gain(f);
         Block(f, kR1)->fac_event_bits |= EV_BE_RTR_GAIN;
       },
       [](ncf_fdb_t* f) {
         Deliver(kR1, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 1, 1}, 0, {Info(Own(), 1)}));
       },
       ops({"qm_remembers_a_partners_view", "report_quorum_master_change"})},
      {"a new threshold", 2, {{kB2, 4}}, [](ncf_fdb_t* f) { quo_hdl_fac_gain(f); },
       [](ncf_fdb_t* f) {
         f->fdb_iqt_cnt = 1;
         quo_new_quorum_threshold(f, 1);
       },
       ops({"quo_new_quorum_threshold"})},
      {"the timer", 2, {{kB2, 4}}, [](ncf_fdb_t* f) { quo_hdl_fac_gain(f); },
       [](ncf_fdb_t*) {
         evt_gen(env_sbs_quo, quo_ev_timer, nullptr, 0);
         evt_dispatch();
       },
       ops({"quo__cb_timeout_expired"})},
      {"the first call", 2, {{kB2, 4}}, nullptr, [](ncf_fdb_t*) { quo_first_call(); }, ops({"quo_first_call"})},
      {"the start-up", 2, {{kB2, 4}}, nullptr, [](ncf_fdb_t*) { quo_startup(); }, ops({"quo_startup"})},
      {"the own view is built from the partner lists and sent", 2, {{kB2, 4}},
       [](ncf_fdb_t* f) { quo_hdl_fac_gain(f); },
       [](ncf_fdb_t* f) {
         Block(f, kB2)->fac_event_bits |= EV_RTR_BE_GAIN;
         send_my_view_to_master_partner(find_qri_for_fac_and_role(f, quo_role_router));
       },
       ops({"get_my_view_of_partners", "get_partner_participant_list"})},
      {"the master's link is lost", 2, {{kB2, 4}},
       [&](ncf_fdb_t* f) {
         quo_hdl_fac_gain(f);
         quorate_router(f);
       },
       [](ncf_fdb_t* f) {
         Block(f, kB2)->fac_event_bits &= ~EV_RTR_BE_GAIN;
         ncf_cbd_t cbd{Node(kB2), f};
         evt_gen(env_sbs_ncf, ncf_ev_rtr_be_loss, &cbd, sizeof cbd);
         evt_dispatch();
       },
       ops({"forget_old_master_view", "forget_old_partner_view"})},
      {"a backend reaching half of the nodes breaks the tie", 4, {{kR1, 2}, {kR2, 2}},
       [](ncf_fdb_t* f) { quo_hdl_fac_gain(f); },
       [](ncf_fdb_t* f) {
         quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_backend);
         Block(f, kR1)->fac_event_bits |= EV_BE_RTR_GAIN;
         q->my_partner_qm = Node(kR1)->ndb_sequence;
         q->mop = new quo_mop_t{q->my_partner_qm, {Info(kR1, 2), Info(kR2, 0)}};
         q->best_colleagues = {1, 1, 2};
         evaluate_my_view(q);
       },
       ops({"lose_backend_tiebreak"})},
  };
  for (const auto& c : kCases) {
    ncf_fdb_t* f = Facility("QO", c.own_roles, c.others);
    if (c.prepare) c.prepare(f);
    evt_dispatch();
    Since();
    c.step(f);
    evt_dispatch();
    const std::vector<std::string> lines = Since();
    for (size_t i = 0; i < c.want.size(); i += 2)
      EXPECT_TRUE(InOrder(lines, {c.want[i], c.want[i + 1]})) << c.what << ": " << c.want[i] << "\n" << Joined(lines);
    ncf_reset_databases();
    evt_dispatch();
  }
}

// A trace condition on a routine's name selects that routine's entry and
// exit lines: both carry the routine's name and the one line where it
// declares itself an operation. The routines it calls, or that call it, are
// left out unless named too. A routine that is no operation is selected by
// its own lines.
TEST_F(QuorumTrace, AConditionOnARoutineSelectsItsEntryAndExit) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  quo_startup();
  // A router's new threshold; a backend's own view sent; a router's report
  // kept by its master; a router's master publishing.
  const auto threshold = [this] {
    ncf_fdb_t* f = Facility("QC", 2, {{kB2, 4}});
    quo_hdl_fac_gain(f);
    evt_dispatch();
    return std::function<void()>([f] {
      f->fdb_iqt_cnt = 1;
      quo_new_quorum_threshold(f, 1);
    });
  };
  const auto backend = [this] {
    ncf_fdb_t* f = Facility("QC", 4, {{kR1, 2}, {kR2, 2}});
    quo_hdl_fac_gain(f);
    for (const char* r : {kR1, kR2}) Block(f, r)->fac_event_bits |= EV_BE_RTR_GAIN;
    evt_dispatch();
    return f;
  };
  const auto own_view = [backend] {
    ncf_fdb_t* f = backend();
    return std::function<void()>([f] { send_my_view_to_master_partner(find_qri_for_fac_and_role(f, quo_role_backend)); });
  };
  const auto report = [backend] {
    ncf_fdb_t* f = backend();
    return std::function<void()>([f] {
      Deliver(kR1, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, 0, {Info(Own(), 1)}));
    });
  };
  // A backend whose only router's report makes it the master, which
  // publishes once.
  const auto master = [this] {
    ncf_fdb_t* f = Facility("QC", 4, {{kR1, 2}});
    quo_hdl_fac_gain(f);
    Block(f, kR1)->fac_event_bits |= EV_BE_RTR_GAIN;
    evt_dispatch();
    return std::function<void()>([f] {
      Deliver(kR1, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 1, 1}, 0, {Info(Own(), 1)}));
    });
  };
  const auto publication = [this] {
    ncf_fdb_t* f = Facility("QC", 2, {{kB2, 4}});
    quo_hdl_fac_gain(f);
    Block(f, kB2)->fac_event_bits |= EV_RTR_BE_GAIN;
    send_my_view_to_master_partner(find_qri_for_fac_and_role(f, quo_role_router));
    evt_dispatch();
    return std::function<void()>([f] {
      Deliver(kB2, f, Query(qcd_publish_view_of_bes_to_tr, {1, 1, 1}, quo_quorate, {Info(kB2, 2)}));
    });
  };
  const struct {
    const char* condition;
    const char* written;
    const char* left_out;
    std::function<std::function<void()>()> prepare;
    size_t pairs;  // 0: no operation, a line of its own is written
    // Without pairs: how its own line goes on behind its name (a regex),
    // "<record> <routine>: " unless given.
    const char* own_line = nullptr;
  } kCases[] = {
      // A condition holds at most 31 characters: long names are given by a
      // prefix.
      {"QUO<quo_new_quorum_threshold*", "quo_new_quorum_threshold", "evaluate_my_view", threshold, 1},
      {"QUO<evaluate_my_view*", "evaluate_my_view", "quo_new_quorum_threshold", threshold, 1},
      {"QUO<get_my_view_of_partners*", "get_my_view_of_partners", "send_qrm_query", own_view, 1},
      {"QUO<send_qrm_query*", "send_qrm_query", "get_my_view_of_partners", own_view, 1},
      {"QUO<get_partner_participant_l*", "get_partner_participant_list", "get_my_view_of_partners", own_view, 3},
      {"QUO<qm_remembers_a_partners_*", "qm_remembers_a_partners_view", "qm_handles_new_partner_view", report, 1},
      {"QUO<get_p_ndb_configured_part*", "get_p_ndb_configured_partner", "remember_new_master_view", publication,
       0},
      {"QUO<trace_query*", "trace_query", "send_qrm_query", own_view, 0, "be_view_of_trs_to_tr0beqm, colleagues:"},
      {"QUO<send_my_view_to_master_par*", "send_my_view_to_master_partner", "get_my_view_of_partners", own_view, 1},
      {"QUO<qm_handles_new_partner_*", "qm_handles_new_partner_view", "qm_remembers_a_partners_view", report, 1},
      {"QUO<slave_handles_new_master_v*", "slave_handles_new_master_view", "remember_new_master_view", publication,
       1},
      {"QUO<report_link_quorum_gain*", "report_link_quorum_gain", "remember_new_master_view", publication, 1},
      {"QUO<act_if_change_of_quorum*", "act_if_change_of_quorum", "evaluate_my_view", threshold, 1},
      {"QUO<get_new_quorum_master_vi*", "get_new_quorum_master_view", "act_if_change_of_quorum", threshold, 1},
      {"QUO<publish_quorum_masters_vi*", "publish_quorum_masters_view", "let_qm_improve_quorum_status", master, 1},
      {"QUO<let_qm_improve_quorum_st*", "let_qm_improve_quorum_status", "publish_quorum_masters_view", master, 1},
  };
  for (const auto& c : kCases) {
    const std::function<void()> step = c.prepare();
    netcfg_testing::TraceCapture::Select(c.condition);
    Since();
    step();
    evt_dispatch();
    const std::vector<std::string> lines = Since();
    netcfg_testing::TraceCapture::Select(Pattern());
    const std::string w = c.written, l = c.left_out;
    // "<line> <routine> WW <indent> <routine> Enter", and its Exit.
    const std::regex own("\\s(\\d+) " + w + " WW +" + w + " (Enter|Exit )$");
    // A routine that is no operation: "<line> <routine> <record> <routine>: ...".
    const std::regex plain("\\s\\d+ " + w + " " + (c.own_line ? std::string(c.own_line) : "\\S+ " + w + ": "));
    std::vector<std::string> at, kinds;
    size_t plain_lines = 0;
    for (const std::string& line : lines) {
      std::smatch m;
      if (std::regex_search(line, m, own)) {
        at.push_back(m[1]);
        kinds.push_back(m[2]);
      }
      if (std::regex_search(line, plain)) ++plain_lines;
      EXPECT_EQ(line.find(" " + l + " Enter"), std::string::npos) << c.condition << ": " << line;
      EXPECT_EQ(line.find(" " + l + " Exit "), std::string::npos) << c.condition << ": " << line;
    }
    std::vector<std::string> want_kinds;
    for (size_t i = 0; i < c.pairs; ++i) want_kinds.insert(want_kinds.end(), {"Enter", "Exit "});
    EXPECT_EQ(kinds, want_kinds) << c.condition << "\n" << Joined(lines);
    for (const std::string& a : at) {
      EXPECT_EQ(a, at.front()) << c.condition << "\n" << Joined(lines);
    }
    if (c.pairs == 0) {
      EXPECT_GT(plain_lines, 0u) << c.condition << "\n" << Joined(lines);
    }
    ncf_reset_databases();
    evt_dispatch();
  }
}

// A quorum query as the operator's trace shows it on both sides: the
// receiving routine opens its numbered block, names itself, and traces the
// query's header and each of its node infos; each operation enters and
// exits with its nesting.
TEST_F(QuorumTrace, QueriesAreTracedWithTheirNodeInfos) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  quo_startup();
  const char* kB1 = "10.1.2.7";
  ncf_fdb_t* f = Facility("QQ", 2, {{kB1, 4}, {kB2, 4}});
  quo_hdl_fac_gain(f);
  for (const char* b : {kB1, kB2}) Block(f, b)->fac_event_bits |= EV_RTR_BE_GAIN;
  Since();
  send_my_view_to_master_partner(find_qri_for_fac_and_role(f, quo_role_router));
  std::vector<std::string> lines = Since();
  EXPECT_TRUE(InOrder(lines, {"WW  send_my_view_to_master_partner Enter", "WW    send_qrm_query Enter",
                              "QQ/router send qrm_query tr_view_of_bes_to_be0trqm =======>",
                              "tr_view_of_bes_to_be0trqm, colleagues:[0(0/0)], partners:[0(2/2)] (q,r/c), snd: bad_config",
                              "  - partner node 10.1.2.6, sts nss_reachable, attr 0x0, fes: 0/0 (cnctd/cfg)",
                              "  - partner node 10.1.2.7, sts nss_reachable, attr 0x0, fes: 0/0 (cnctd/cfg)",
                              "WW    send_qrm_query Exit ", "WW  send_my_view_to_master_partner Exit "}))
      << Joined(lines);

  Deliver(kB2, f, Query(qcd_publish_view_of_bes_to_tr, {1, 1, 1}, quo_quorate, {Info(kB1, 2), Info(kB2, 2)}));
  lines = Since();
  std::string block;
  const std::string dashes(63, '-');
  for (const std::string& l : lines)
    if (size_t at = l.find(dashes + " "); at != std::string::npos) block = l.substr(at + dashes.size() + 1);
  ASSERT_FALSE(block.empty()) << Joined(lines);
  EXPECT_TRUE(InOrder(lines, {dashes + " " + block, "---> quo_cb_qrm2quo_query_handler",
                              "WW  quo_cb_qrm2quo_query_handler Enter",
                              "got qrm_query publish_view_of_bes_to_tr from node 10.1.2.6 for facility QQ <======",
                              "publish_view_of_bes_to_tr, colleagues:[1(1/1)], partners:[2(2/2)] (q,r/c), snd: quorate",
                              "  - partner node 10.1.2.7, sts nss_quorate, attr 0x0, fes: 0/0 (cnctd/cfg)",
                              "  - partner node 10.1.2.6, sts nss_quorate, attr 0x0, fes: 0/0 (cnctd/cfg)",
                              "WW    slave_handles_new_master_view Enter", "WW    slave_handles_new_master_view Exit ",
                              "WW  quo_cb_qrm2quo_query_handler Exit "}))
      << Joined(lines);
  // The next own view carries the routers' counts the publication gave.
  send_my_view_to_master_partner(find_qri_for_fac_and_role(f, quo_role_router));
  lines = Since();
  EXPECT_TRUE(InOrder(lines, {"QQ/router send qrm_query tr_view_of_bes_to_be0trqm =======>",
                              "tr_view_of_bes_to_be0trqm, colleagues:[1(1/1)], partners:[2(2/2)] (q,r/c), snd: quorate"}))
      << Joined(lines);
}

// A query is named in the trace before it is read; one of no quorum code is
// dropped without another word, one that does not add up is refused.
TEST_F(QuorumTrace, AQueryIsNamedBeforeItIsReadAndAnUnknownCodeDroppedSilently) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  quo_startup();
  ncf_fdb_t* f = Facility("QU", 2, {{kB2, 4}});
  quo_hdl_fac_gain(f);
  std::vector<uint8_t> unknown = Query(qcd_publish_view_of_bes_to_tr, {1, 1, 1}, quo_quorate, {Info(kB2, 2)});
  ncf_wire::Put32(unknown.data(), 9);
  const std::vector<uint8_t> whole = Query(qcd_publish_view_of_bes_to_tr, {1, 1, 1}, quo_quorate, {Info(kB2, 2)});
  std::vector<uint8_t> cut = whole;
  cut.pop_back();
  std::vector<uint8_t> unknown_cut = unknown;
  unknown_cut.pop_back();
  const std::string no_facility = "got qrm_query publish_view_of_bes_to_tr from node 10.1.2.6 for facility NULL <======";
  const struct {
    std::vector<uint8_t> msg;
    ncf_fdb_t* fac;
    std::vector<std::string> want;
    bool refused;
  } cases[] = {
      {unknown,
       f,
       {"---> quo_cb_qrm2quo_query_handler", "got qrm_query qry_code? from node 10.1.2.6 for facility QU <======",
        "qry_code?, colleagues:[1(1/1)], partners:[1(1/1)] (q,r/c), snd: quorate",
        "  - partner node 10.1.2.6, sts nss_quorate, attr 0x0, fes: 0/0 (cnctd/cfg)"},
       false},
      {cut,
       f,
       {"got qrm_query publish_view_of_bes_to_tr from node 10.1.2.6 for facility QU <======",
        "bad quorum query from node 10.1.2.6 for facility QU dropped"},
       true},
      // Of no quorum code and not adding up either: not a word more.
      {unknown_cut, f, {"got qrm_query qry_code? from node 10.1.2.6 for facility QU <======"}, false},
      // A peer's query naming no facility (id 0), whole or cut, is named
      // and left: it has no record to go to.
      {whole, nullptr, {no_facility}, false},
      {cut, nullptr, {no_facility}, false},
  };
  for (const auto& c : cases) {
    Since();
    Deliver(kB2, c.fac, c.msg);
    const std::vector<std::string> lines = Since();
    EXPECT_TRUE(InOrder(lines, c.want)) << Joined(lines);
    EXPECT_EQ(Joined(lines).find("dropped") != std::string::npos, c.refused) << Joined(lines);
    // Nothing more is said of the message: the handler only leaves.
    auto ends_with = [](const std::string& line, const std::string& end) {
      return line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
    };
    size_t last = lines.size();
    for (size_t k = 0; k < lines.size(); ++k)
      if (ends_with(lines[k], c.want.back())) last = k;
    ASSERT_LT(last, lines.size()) << Joined(lines);
    for (size_t k = last + 1; k < lines.size(); ++k)
      EXPECT_TRUE(ends_with(lines[k], "quo_cb_qrm2quo_query_handler Exit ")) << Joined(lines);
  }
  // A publication for routers reaching a node that is only a backend of the
  // facility has no record to go to.
  ncf_fdb_t* x = Facility("QX", 4, {{kR1, 2}});
  quo_hdl_fac_gain(x);
  Since();
  Deliver(kR1, x, Query(qcd_publish_view_of_bes_to_tr, {1, 1, 1}, quo_quorate, {Info(Own(), 2)}));
  const std::vector<std::string> lines = Since();
  // The query is traced before it is found to have no record.
  EXPECT_TRUE(InOrder(lines, {"publish_view_of_bes_to_tr, colleagues:[1(1/1)], partners:[1(1/1)] (q,r/c), snd: quorate",
                              "no router qri for facility QX!"}))
      << Joined(lines);
  EXPECT_EQ(find_qri_for_fac_and_role(x, quo_role_router), nullptr);
}

// The own view names, for each reachable partner whose report is kept, that
// report's counts, the record and the partner.
TEST_F(QuorumTrace, TheOwnViewTracesEachKeptPartnersView) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  ncf_fdb_t* f = Facility("QM", 4, {{kR1, 2}, {kR2, 2}, {kB2, 4}});
  quo_hdl_fac_gain(f);
  for (const char* r : {kR1, kR2}) Block(f, r)->fac_event_bits |= EV_BE_RTR_GAIN;
  Deliver(kR1, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, 0, {Info(Own(), 1), Info(kB2, 1)}));
  Since();
  send_my_view_to_master_partner(find_qri_for_fac_and_role(f, quo_role_backend));
  const std::vector<std::string> lines = Since();
  EXPECT_TRUE(InOrder(lines, {"QM/backend   - [0(2/2)] is partner's view for QM/backend from 10.1.2.4, state : nss_reachable",
                              "QM/backend my view of partners: [0(2/2)]"}))
      << Joined(lines);
  // R1's report turns quorate: the own view goes to the own master again,
  // with R1 quorate in it.
  Deliver(kR1, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, quo_quorate, {Info(Own(), 1), Info(kB2, 1)}));
  const std::vector<std::string> again = Since();
  EXPECT_TRUE(InOrder(again, {"qm_remembers_a_partners_view: Must send to master qm: quorum change",
                              "QM/backend   - [0(2/2)] is partner's view for QM/backend from 10.1.2.4, state : nss_quorate",
                              "QM/backend ==> tell qm ( 10.1.2.4 )  my view",
                              "  - partner node 10.1.2.4, sts nss_quorate, attr 0x0, fes: 0/0 (cnctd/cfg)"}))
      << Joined(again);
  // R1 reports that it reaches one backend of two: the trace gives its counts.
  Deliver(kR1, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, quo_quorate, {Info(Own(), 1), Info(kB2, 0)}));
  Since();
  send_my_view_to_master_partner(find_qri_for_fac_and_role(f, quo_role_backend));
  const std::vector<std::string> half = Since();
  EXPECT_TRUE(InOrder(half, {"QM/backend   - [0(1/2)] is partner's view for QM/backend from 10.1.2.4, state : nss_quorate"}))
      << Joined(half);
  // R1 out of reach, its report still kept: the view counts one of two
  // routers reached, and names no partner's view of a router out of reach.
  Block(f, kR1)->fac_event_bits &= ~EV_BE_RTR_GAIN;
  send_my_view_to_master_partner(find_qri_for_fac_and_role(f, quo_role_backend));
  const std::vector<std::string> fewer = Since();
  EXPECT_TRUE(InOrder(fewer, {"QM/backend my view of partners: [0(1/2)]"})) << Joined(fewer);
  EXPECT_EQ(Joined(fewer).find("is partner's view for QM/backend from 10.1.2.4"), std::string::npos) << Joined(fewer);
}

// A router's view goes to its lowest reachable backend; when that is a new
// one, first to the old master, whom the view tells of the new one. With no
// backend in reach it has no master and sends nothing.
TEST_F(QuorumTrace, TheViewGoesToTheOldMasterBeforeTheNewOne) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  quo_startup();
  const char* kB0 = "10.1.2.5";  // a backend below B2
  ncf_fdb_t* f = Facility("QN", 2, {{kB0, 4}, {kB2, 4}});
  quo_hdl_fac_gain(f);
  quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_router);
  ncf_ndb_t* b0 = LinkThatHolds(kB0);
  ncf_ndb_t* b2 = LinkThatHolds(kB2);
  // Each backend's number of the facility, as its negotiation told it.
  for (const char* b : {kB0, kB2}) Block(f, b)->fac_rfn = 1;
  Block(f, kB2)->fac_event_bits |= EV_RTR_BE_GAIN;
  Since();
  send_my_view_to_master_partner(q);
  {
    const std::vector<std::string> first = Since();
    EXPECT_EQ(Joined(first).find("I see a new qm"), std::string::npos) << Joined(first);
  }
  EXPECT_EQ(q->my_partner_qm, b2->ndb_sequence);
  EXPECT_EQ(q->last_qm_informed, b2->ndb_sequence);
  EXPECT_EQ(f->fdb_cn_quo_tr_dmrs, 1u);
  EXPECT_EQ(netcfg_testing::LinkPackets(b2).size(), 1u);
  Block(f, kB0)->fac_event_bits |= EV_RTR_BE_GAIN;
  Since();
  send_my_view_to_master_partner(q);
  std::vector<std::string> lines = Since();
  EXPECT_TRUE(InOrder(lines, {"QN/router ==> I see a new qm. Inform old master ( 10.1.2.6 )  before informing new one "
                              "( 10.1.2.5 ) ",
                              "QN/router send qrm_query tr_view_of_bes_to_be0trqm =======>",
                              "  - partner node 10.1.2.5, sts nss_reachable, attr 0x0, fes: 0/0 (cnctd/cfg)",
                              "QN/router ==> tell qm ( 10.1.2.5 )  my view",
                              "QN/router send qrm_query tr_view_of_bes_to_be0trqm =======>"}))
      << Joined(lines);
  EXPECT_EQ(q->my_partner_qm, b0->ndb_sequence);
  EXPECT_EQ(q->last_qm_informed, b0->ndb_sequence);
  EXPECT_EQ(f->fdb_cn_quo_tr_dmrs, 3u);
  EXPECT_EQ(netcfg_testing::LinkPackets(b2).size(), 2u);
  EXPECT_EQ(netcfg_testing::LinkPackets(b0).size(), 1u);
  // No backend in reach.
  for (const char* b : {kB0, kB2}) Block(f, b)->fac_event_bits &= ~EV_RTR_BE_GAIN;
  send_my_view_to_master_partner(q);
  EXPECT_EQ(q->my_partner_qm, 0u);
  EXPECT_EQ(q->last_qm_informed, 0u);
  EXPECT_EQ(f->fdb_cn_quo_tr_dmrs, 3u);
  // B2 in reach again elects this router: its publication goes to B2, not
  // to B0, which is out of reach.
  Block(f, kB2)->fac_event_bits |= EV_RTR_BE_GAIN;
  Deliver(kB2, f, Query(qcd_be_view_of_trs_to_tr0beqm, {0, 0, 0}, 0, {Info(Own(), 1)}));
  EXPECT_EQ(q->quorum_master, 1u);
  EXPECT_EQ(f->fdb_cn_quo_be_mdps, 1u);
  EXPECT_EQ(netcfg_testing::LinkPackets(b2).size(), 3u);
  EXPECT_EQ(netcfg_testing::LinkPackets(b0).size(), 1u);
  // B0 in reach again is its master; when B0's link goes, the view goes to
  // B2 alone.
  Block(f, kB0)->fac_event_bits |= EV_RTR_BE_GAIN;
  send_my_view_to_master_partner(q);
  ASSERT_EQ(q->my_partner_qm, b0->ndb_sequence);
  const size_t to_b0 = netcfg_testing::LinkPackets(b0).size();
  Block(f, kB0)->fac_event_bits &= ~EV_RTR_BE_GAIN;
  Since();
  handle_link_loss(b0, f, quo_role_backend);
  lines = Since();
  EXPECT_EQ(netcfg_testing::LinkPackets(b0).size(), to_b0);
  EXPECT_EQ(Joined(lines).find("I see a new qm"), std::string::npos) << Joined(lines);
  EXPECT_TRUE(InOrder(lines, {"QN/router ==> tell qm ( 10.1.2.6 )  my view"})) << Joined(lines);
}

// A master that publishes traces the change of its best partner and how it
// corrects each published entry by what its own master knows.
TEST_F(QuorumTrace, PublicationTracesTheBestPartnerAndEachCorrection) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  struct Case {
    std::vector<quo_node_info_t> r1, r2;
    const char* best;
    std::vector<std::string> corrections;
    std::vector<std::pair<const char*, uint32_t>> more_backends;
    std::vector<std::string> publication;  // the query's lines
    // What its own master (R1) published of the backends before the
    // reports; nothing when all zero.
    quo_role_counts_t colleagues = {};
  };
  const char* kB3 = "10.1.2.7";
  // An entry with a node's attributes and its frontends connected and
  // configured.
  const auto with_figures = [](quo_node_info_t i, uint32_t attr, uint16_t connected, uint16_t configured) {
    i.node_attr = attr;
    i.nr_fes_connected = connected;
    i.nr_fes_configured = configured;
    return i;
  };
  const Case cases[] = {
      {{Info(Own(), 2), Info(kB2, 0)},
       {Info(Own(), 1), Info(kB2, 0)},
       "10.1.2.4",
       {"lqmiqs: qm has node 10.1.2.3 quorate - set quorate",
        "let_qm_improve_quorum_status: node 10.1.2.6 only configured - leave"},
       {},
       // An entry that the best partner does not reach stays so.
       {"  - partner node 10.1.2.6, sts nss_configured, attr 0x0, fes: 0/0 (cnctd/cfg)"}},
      {{Info(Own(), 1), Info(kB2, 1)},
       {Info(Own(), 1), Info(kB2, 2)},
       "10.1.2.5",
       {"lqmiqs: qm has node 10.1.2.3 not quorate - set reachable",
        "lqmiqs: qm has node 10.1.2.6 not quorate - set reachable"},
       {},
       // This node's counts of the routers; R2's counts of the backends with
       // the quorate count its own master published.
       {"publish_view_of_bes_to_tr, colleagues:[0(2/2)], partners:[0(2/2)] (q,r/c), snd: bad_config",
        "  - partner node 10.1.2.3, sts nss_reachable, attr 0x0, fes: 0/0 (cnctd/cfg)",
        "  - partner node 10.1.2.6, sts nss_reachable, attr 0x0, fes: 0/0 (cnctd/cfg)"}},
      // (3,2,2) against (3,3,1): more reachable wins over more quorate.
      {{Info(Own(), 2), Info(kB2, 2), Info(kB3, 0)},
       {Info(Own(), 2), Info(kB2, 1), Info(kB3, 1)},
       "10.1.2.5",
       {},
       {{kB3, 4}},
       {}},
      // (0,1,3) against (0,2,2): more configured wins over more reachable.
      {{Info(Own(), 1), Info(kB2, 0), Info(kB3, 0)},
       {Info(Own(), 1), Info(kB2, 1)},
       "10.1.2.4",
       {"lqmiqs: qm has node 10.1.2.3 not quorate - set reachable",
        "let_qm_improve_quorum_status: node 10.1.2.6 only configured - leave",
        "let_qm_improve_quorum_status: node 10.1.2.7 only configured - leave"},
       {{kB3, 4}},
       {"publish_view_of_bes_to_tr, colleagues:[0(2/2)], partners:[0(1/3)] (q,r/c), snd: bad_config",
        "  - partner node 10.1.2.3, sts nss_reachable, attr 0x0, fes: 0/0 (cnctd/cfg)",
        "  - partner node 10.1.2.6, sts nss_configured, attr 0x0, fes: 0/0 (cnctd/cfg)",
        "  - partner node 10.1.2.7, sts nss_configured, attr 0x0, fes: 0/0 (cnctd/cfg)"}},
      // Its own master counted one backend quorate: the published partners
      // carry that count, not the best partner's.
      {{Info(Own(), 1), Info(kB2, 1)},
       {Info(Own(), 1), Info(kB2, 2)},
       "10.1.2.5",
       {"lqmiqs: qm has node 10.1.2.3 not quorate - set reachable",
        "lqmiqs: qm has node 10.1.2.6 not quorate - set reachable"},
       {},
       {"publish_view_of_bes_to_tr, colleagues:[0(2/2)], partners:[1(2/2)] (q,r/c), snd: quorate"},
       {1, 2, 2}},
      // An entry that its own master does not list is published reachable,
      // whatever the best partner said of it.
      {{Info(Own(), 1), Info(kB2, 1)},
       {Info(Own(), 1), Info(kB2, 1), Info(kB3, 2)},
       "10.1.2.5",
       {"lqmiqs: qm has node 10.1.2.3 not quorate - set reachable",
        "lqmiqs: qm has node 10.1.2.6 not quorate - set reachable",
        "lqmiqs: qm has node 10.1.2.7 not quorate - set reachable"},
       {{kB3, 4}},
       {"  - partner node 10.1.2.7, sts nss_reachable, attr 0x0, fes: 0/0 (cnctd/cfg)"}},
      // The same with this node's own master the best partner.
      {{Info(Own(), 1), Info(kB2, 1)},
       {Info(Own(), 1), Info(kB2, 0)},
       "10.1.2.4",
       {},
       {},
       {},
       {1, 2, 2}},
      // The best report's entries are published with all their figures.
      {{with_figures(Info(Own(), 1), 0x12, 1, 2), Info(kB2, 0)},
       {Info(Own(), 1), Info(kB2, 0)},
       "10.1.2.4",
       {"lqmiqs: qm has node 10.1.2.3 not quorate - set reachable",
        "let_qm_improve_quorum_status: node 10.1.2.6 only configured - leave"},
       {},
       {"publish_view_of_bes_to_tr, colleagues:[0(2/2)], partners:[0(1/2)] (q,r/c), snd: bad_config",
        "  - partner node 10.1.2.3, sts nss_reachable, attr 0x12, fes: 1/2 (cnctd/cfg)",
        "  - partner node 10.1.2.6, sts nss_configured, attr 0x0, fes: 0/0 (cnctd/cfg)"}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<const char*, uint32_t>> others = {{kR1, 2}, {kR2, 2}, {kB2, 4}};
    others.insert(others.end(), c.more_backends.begin(), c.more_backends.end());
    ncf_fdb_t* f = Facility("QM", 4, others);
    quo_hdl_fac_gain(f);
    for (const char* r : {kR1, kR2}) Block(f, r)->fac_event_bits |= EV_BE_RTR_GAIN;
    // Its own master is the lowest router.
    send_my_view_to_master_partner(find_qri_for_fac_and_role(f, quo_role_backend));
    if (c.colleagues != quo_role_counts_t{})
      Deliver(kR1, f, Query(qcd_publish_view_of_trs_to_be, c.colleagues, quo_quorate, {Info(kR1, 1), Info(kR2, 1)}));
    Since();
    Deliver(kR1, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, 0, c.r1));
    Deliver(kR2, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, 0, c.r2));
    std::vector<std::string> lines = Since();
    const std::string all = Joined(lines);
    EXPECT_NE(all.find("QM/backend gnqv: old_best_partner:       NULL, qm_prv_best_colleagues [0(0/0)], "
                       "qm_prv_partners: [0(0/0)]\n"),
              std::string::npos)
        << all;
    char colleagues[64];
    std::snprintf(colleagues, sizeof colleagues, ", best_colleagues [%u(%u/%u)], partners: [", c.colleagues.nr_quorate,
                  c.colleagues.nr_reachable, c.colleagues.nr_configured);
    EXPECT_NE(all.find(std::string("QM/backend gnqv: NEW_best_partner: ") + std::string(10 - std::strlen(c.best), ' ') +
                       c.best + colleagues + "0(2/2)]"),
              std::string::npos)
        << all;
    std::vector<std::string> want = {
        "QM/backend get_new_quorum_master_view: no partner view from 10.1.2.5 - I cannot be qm",
        "QM/backend gnqv: partners_are_quorate: from 0 to 0"};
    want.insert(want.end(), c.corrections.begin(), c.corrections.end());
    want.push_back("==> Publish qm view");
    want.insert(want.end(), c.publication.begin(), c.publication.end());
    EXPECT_TRUE(InOrder(lines, want)) << all;
    // Where R1 (its own master) is best, R2's report again changes nothing.
    if (std::strcmp(c.best, kR1) == 0) {
      Deliver(kR2, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, 0, c.r2));
      lines = Since();
      uint32_t q1 = 0, r1 = 0;
      for (const quo_node_info_t& i : c.r1) {
        if (i.node_status) ++r1;
        if (i.node_status == quo_nss_quorate) ++q1;
      }
      char still[128];
      std::snprintf(still, sizeof still, "QM/backend gnqv: no change of best_partner - still 10.1.2.4 [%u(%u/%zu)]", q1,
                    r1, c.r1.size());
      EXPECT_TRUE(InOrder(lines, {still})) << Joined(lines);
      // A greater report of R2's: the old best partner is traced with what
      // it had brought.
      Deliver(kR2, f,
              Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, 0, {Info(Own(), 1), Info(kB2, 1), Info(kB3, 1)}));
      lines = Since();
      char prv[160];
      std::snprintf(prv, sizeof prv,
                    "QM/backend gnqv: old_best_partner:   10.1.2.4, qm_prv_best_colleagues [%u(%u/%u)], "
                    "qm_prv_partners: [0(2/2)]",
                    c.colleagues.nr_quorate, c.colleagues.nr_reachable, c.colleagues.nr_configured);
      EXPECT_TRUE(InOrder(lines, {prv})) << Joined(lines);
      // R2 turns quorate: the master counts it in its partners.
      Deliver(kR2, f,
              Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, quo_quorate, {Info(Own(), 1), Info(kB2, 1), Info(kB3, 1)}));
      lines = Since();
      EXPECT_NE(Joined(lines).find("best_colleagues [" + std::to_string(c.colleagues.nr_quorate) + "(" +
                                   std::to_string(c.colleagues.nr_reachable) + "/" +
                                   std::to_string(c.colleagues.nr_configured) + ")], partners: [1(2/2)]"),
                std::string::npos)
          << Joined(lines);
    }
    // R1 elects another backend, then turns quorate: this node forgets it and
    // is no master; its quorate-ness changed.
    Deliver(kR1, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, 0, {Info(Own(), 0), Info(kB2, 1)}));
    lines = Since();
    EXPECT_TRUE(InOrder(lines, {"QM/backend qm_handles_new_partner_view: I'm no longer QM for node 10.1.2.4 - forget "
                                "this and his previous view",
                                "QM/backend get_new_quorum_master_view: no partner view from 10.1.2.4 - I cannot be qm"}))
        << Joined(lines);
    evt_dispatch();
    ncf_reset_databases();
  }
}

// The pacing timer of the frontend walk ends with a trace when the walk has
// no longer a place: this node stopped being a router, or the timer was
// cancelled meanwhile.
// The new-router handlers of the engine, registered once per process.
void StartNewRouterHandlers() {
  static bool started = false;
  if (!started) ncf_newtr_startup();
  started = true;
}

TEST_F(NcfTrace, FrontendWalkStopsWithItsReason) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  StartNewRouterHandlers();
  ncf_fdb_t* f = Facility("QP", 2, {{"10.1.2.10", 1}});
  ncf_fac_t* self = Block(f, Own());
  struct {
    uint32_t tr_role;
    uint32_t timer;
    const char* trace;
  } cases[] = {
      {0, 7, "NotifyNextFETEvent: no longer TR in facility QP"},
      {ROL_CFG, 0, "NotifyNextFETEvent: timer cancelled"},
  };
  for (const auto& c : cases) {
    self->fac_tr = c.tr_role;
    self->fac_newtr_run_timer_id = c.timer;
    Since();
    ncf_newtr_cntx_t ctx = {NCF_NDB_SELF->ndb_sequence, f->fdb_id};
    evt_gen(env_sbs_ncf, NCF_EVT_NEXT_FE, &ctx, sizeof ctx);
    evt_dispatch();
    std::vector<std::string> lines = Since();
    EXPECT_TRUE(InOrder(lines, {c.trace})) << c.trace << "\n" << Joined(lines);
    EXPECT_EQ(self->fac_newtr_run_timer_id, 0u);
  }
}

// A connect that the partner refused gives up its negotiation with the
// connect's own trace line only.
TEST_F(NcfTrace, ARefusedConnectGivesUpWithItsOwnTraceLine) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  const char* kB1 = "10.1.2.7";
  ncf_rcb_t* r = InitialNegotiation("QR", kB1);
  ASSERT_NE(r, nullptr);
  ncf_ndb_t* n = Node(kB1);
  Since();
  r->rcb_fail_call(r, nullptr, KNL_STS_REJECTED);
  const std::vector<std::string> lines = Since();
  // The initial negotiation is closed first.
  EXPECT_TRUE(InOrder(lines, {"chk_facinit", "due to nature of previous reject"})) << Joined(lines);
  EXPECT_FALSE(InOrder(lines, {"Giving up negotiations"})) << Joined(lines);
  n->ndb_status &= ~NDB_CONNECTING;
}

// A quorate router that takes a frontend answers it, then does what every
// gained partner gets: the answer counted, and this node's own requests for
// the same purpose withdrawn from the facility, the block and the node, each
// with its line. A second request of the frontend gains nothing again.
TEST_F(NcfTrace, AnAcceptedFrontendIsAnsweredThenItsPurposesRequestsWithdrawn) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  const char* kFe = "10.1.2.9";
  ncf_fdb_t* f = Facility("QF", 2, {{kFe, 1}});
  f->fdb_state |= FDB_SA_TR_QRT;
  ncf_fpd_t fpd = Fpd(FDB_AT_IS_RTR, FDB_AT_IS_FE, "QF", 9, FDB_AT_IS_FE);
  uint8_t msg[NCF_FPD_LEN];
  ncf_put_fpd(&fpd, NCF_K_FAC_UPD, msg);
  const std::vector<std::string> withdrawn = {"rmv_role_rcbs_from_fdb_list: facility QF, role 9(10)",
                                              "rmv_role_rcbs_from_fac_list: role 9(10)",
                                              "rmv_role_rcbs_from_ndb_list: node 10.1.2.9, role 9(10)"};
  for (int round = 0; round < 2; ++round) {
    Since();
    EXPECT_EQ(netcfg_testing::AskedByPartner(Node(kFe), msg, sizeof msg), QBX_STS_OK) << round;
    const std::vector<std::string> lines = Since();
    std::vector<std::string> want = {"respond_facility_update: QF, role: 2, status: 1"};
    if (round == 0) want.insert(want.end(), withdrawn.begin(), withdrawn.end());
    EXPECT_TRUE(InOrder(lines, want)) << round << "\n" << Joined(lines);
    if (round == 1) {
      EXPECT_FALSE(InOrder(lines, {withdrawn[0]})) << Joined(lines);
    }
    EXPECT_EQ(Node(kFe)->ndb_cn_ncf_responses_sent, 1u) << round;
    EXPECT_EQ(f->fdb_fecnt, 1u) << round;
    EXPECT_TRUE(Block(f, kFe)->fac_fe & ROL_CUR) << round;
    EXPECT_NE(Block(f, kFe)->fac_reasons & FAC_TRFELNK, 0u) << round;
  }
}

// Every facility update is traced as it came before it is checked: also one
// whose name size goes beyond its field, or that names no facility here.
TEST_F(NcfTrace, AFacilityUpdateIsTracedBeforeItIsChecked) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  Facility("QF", 2, {{kB2, 4}});
  const struct {
    const char* name;
    uint8_t size;
  } cases[] = {{"QF", 40}, {"QZ", 2}};
  for (const auto& c : cases) {
    ncf_fpd_t fpd = Fpd(FDB_AT_IS_RTR, FDB_AT_IS_BE, c.name, 9, FDB_AT_IS_BE);
    fpd.fpd_n_siz = c.size;
    uint8_t msg[NCF_FPD_LEN];
    ncf_put_fpd(&fpd, NCF_K_FAC_UPD, msg);
    Since();
    EXPECT_EQ(netcfg_testing::AskedByPartner(Node(kB2), msg, sizeof msg), QBX_STS_FACNOTDEC) << c.name;
    const std::vector<std::string> lines = Since();
    EXPECT_TRUE(InOrder(lines, {std::string("respond_facility_update: ") + c.name + ", role: 2, status: 4"}))
        << c.name << "\n"
        << Joined(lines);
  }
}

// A router-backend negotiation whose link came up sends its facility
// update, then traces that the negotiation is under way.
TEST_F(NcfTrace, ALinkUpSendsTheNegotiationBeforeItsTraceLine) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  const char* kB1 = "10.1.2.7";
  ncf_rcb_t* r = InitialNegotiation("QN", kB1);
  ASSERT_NE(r, nullptr);
  ncf_ndb_t* n = LinkThatHolds(kB1);
  Since();
  r->rcb_ok_call(r, nullptr, QBX_STS_OK);
  const std::vector<std::string> lines = Since();
  EXPECT_TRUE(InOrder(lines, {"snd_facility_update: for QN, to 10.1.2.7, event 10",
                              "ncf_hdl_fac_connect_ok(): negotiation init for QN"}))
      << Joined(lines);
  qrm_hdl_nodeunconfig(n);  // the update's query fails with the link
  nio_break_link(n);
  n->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
}

// The routers' quorum gain answers NCF_S_NORMAL, whether it sets the bit or
// finds it set already.
TEST_F(Quorum, TheRoutersQuorumGainAnswersNormal) {
  ncf_fdb_t* f = Facility("QTRQ", 2, {{kB2, 4}});
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ncf_enable_tr_quorum(f), NCF_S_NORMAL) << i;
    EXPECT_TRUE(f->fdb_state & FDB_SA_TR_QRT) << i;
  }
}

// The new-router event of a quorum gain that a later gain replaced finds
// itself superseded; only the event of the block's own timer notifies.
TEST_F(NcfTrace, ANewRouterEventOfAReplacedTimerIsSuperseded) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  StartNewRouterHandlers();
  ncf_fdb_t* f = Facility("QT", 2, {{"10.1.2.10", 4}});
  ncf_fac_t* self = Block(f, Own());
  ncf_enable_tr_quorum(f);
  const uint32_t first = self->fac_newtr_tmrid;
  ncf_disable_tr_quorum(f);
  ncf_enable_tr_quorum(f);
  const uint32_t second = self->fac_newtr_tmrid;
  ASSERT_NE(first, second);
  const struct {
    uint32_t timer;
    const char* trace;
    uint32_t left;  // the block's timer afterwards
  } cases[] = {
      {first, "_NewTrEvent - event superceded for 10.1.2.3 in facility QT", second},
      {second, "_NotifyNewTrToBE, facility QT, link 10.1.2.3", 0},
  };
  for (const auto& c : cases) {
    Since();
    ncf_cbd2_t ctx = {f->fdb_id, NCF_NDB_SELF->ndb_sequence, c.timer};
    evt_gen(env_sbs_ncf, NCF_EVT_NEW_TR, &ctx, sizeof ctx);
    evt_dispatch();
    std::vector<std::string> lines = Since();
    EXPECT_TRUE(InOrder(lines, {c.trace})) << c.trace << "\n" << Joined(lines);
    EXPECT_EQ(self->fac_newtr_tmrid, c.left) << c.trace;
  }
}

// A backend asked to announce a new router (subtype 28) tells the other
// routers whose link counts for its quorum, with the new router's node id
// (subtype 26, 82 bytes); a router whose own link no longer counts is not
// announced, and without another quorate router nothing is sent.
TEST_F(Quorum, ABackendAnnouncesANewRouterToItsOtherQuorateRouters) {
  StartNewRouterHandlers();
  const struct {
    bool sender_quorate, other_quorate;
    uint32_t qevents, notr, sent;
  } cases[] = {{true, true, 1, 0, 1}, {true, false, 1, 1, 0}, {false, true, 0, 0, 0}};
  for (const auto& c : cases) {
    ncf_fdb_t* f = Facility("QB", 4, {{kR1, 2}, {kR2, 2}});
    for (const char* r : {kR1, kR2}) {
      ncf_fac_t* fac = Block(f, r);
      LinkThatHolds(r);
      fac->fac_rfn = 7;
      ncf_incr_reasons(ncf_ev_be_rtr_gain, Node(r), fac);
    }
    if (c.sender_quorate) Block(f, kR1)->fac_tr |= ROL_QUORUM;
    if (c.other_quorate) Block(f, kR2)->fac_tr |= ROL_QUORUM;
    EXPECT_EQ(ncffac_NewTRMsg(Node(kR1), f), QBX_STS_OK);
    EXPECT_EQ(f->fdb_cn_rfb_be_qryin, 1u);
    EXPECT_EQ(f->fdb_cn_rfb_be_qevents, c.qevents);
    EXPECT_EQ(f->fdb_cn_rfb_be_notr, c.notr);
    EXPECT_EQ(f->fdb_cn_rfb_be_tr_qry, c.sent);
    EXPECT_EQ(f->fdb_cn_rfb_be_tr_qryfail, 0u);
    EXPECT_TRUE(netcfg_testing::LinkPackets(Node(kR1)).empty());
    const std::vector<std::vector<uint8_t>> pkts = netcfg_testing::LinkPackets(Node(kR2));
    ASSERT_EQ(pkts.size(), c.sent);
    if (c.sent) {
      qrm_msg_hdr_t h;
      const uint8_t* msg;
      uint32_t len;
      ASSERT_EQ(qrm_get_packet(pkts[0].data(), static_cast<uint32_t>(pkts[0].size()), 0, 0, &h, &msg, &len),
                QBX_STS_OK);
      ASSERT_EQ(len, 82u);
      EXPECT_EQ(msg[1], NCF_K_NEW_QTR);
      knl_net_full_id_t id = ncf_wire::GetId(msg + 2);
      EXPECT_EQ(knl_net_compare_ids(&id, Node(kR1)->ndb_idp), 0);
    }
    for (const char* r : {kR1, kR2}) {
      qrm_hdl_nodeunconfig(Node(r));
      nio_break_link(Node(r));
      Node(r)->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
    }
    ncf_reset_databases();
  }
}

// The events of the announcement are the engine's own routines: the new
// router's event names a timer that a later gain replaced, and the pacing
// event finds no router role left.
TEST_F(Quorum, TheAnnouncementsEventsAreItsNamedRoutines) {
  StartNewRouterHandlers();
  ncf_fdb_t* f = Facility("QE", 2, {{"10.1.2.10", 4}});
  ncf_fac_t* self = Block(f, Own());
  ncf_enable_tr_quorum(f);
  const uint32_t pending = self->fac_newtr_tmrid;
  ncf_cbd2_t stale = {f->fdb_id, NCF_NDB_SELF->ndb_sequence, pending + 1};
  EXPECT_EQ(ncfrtr_NewTREvent(env_sbs_ncf, NCF_EVT_NEW_TR, &stale, sizeof stale), QBX_STS_OK);
  EXPECT_EQ(self->fac_newtr_tmrid, pending);
  EXPECT_EQ(f->fdb_cn_rfb_tr_qevents, 0u);
  ncf_cbd2_t own = {f->fdb_id, NCF_NDB_SELF->ndb_sequence, pending};
  EXPECT_EQ(ncfrtr_NewTREvent(env_sbs_ncf, NCF_EVT_NEW_TR, &own, sizeof own), QBX_STS_OK);
  EXPECT_EQ(self->fac_newtr_tmrid, 0u);
  EXPECT_EQ(f->fdb_cn_rfb_tr_qevents, 1u);
  EXPECT_EQ(f->fdb_cn_rfb_tr_nobe, 1u);
  // A backend that did not take the request: the event runs again with its
  // context and ends there, the timer having been used.
  EXPECT_EQ(ncfrtr_NewTRResponse(QRM_STS_LINKFAIL, new ncf_cbd2_t(own), nullptr, 0, 0, nullptr), QBX_STS_OK);
  EXPECT_EQ(f->fdb_cn_rfb_tr_qevents, 1u);
  EXPECT_EQ(f->fdb_cn_rfb_tr_nobe, 1u);
  EXPECT_EQ(f->fdb_cn_rfb_tr_be_qry, 0u);
  self->fac_tr = 0;
  self->fac_newtr_run_timer_id = 7;
  ncf_newtr_cntx_t ctx = {NCF_NDB_SELF->ndb_sequence, f->fdb_id};
  EXPECT_EQ(ncrrtr_NotifyNextFETEvent(env_sbs_ncf, NCF_EVT_NEXT_FE, &ctx, sizeof ctx), static_cast<qbx_status_t>(-1));
  EXPECT_EQ(self->fac_newtr_run_timer_id, 0u);
}

// A router asks the first quorate backend to announce it with the message
// header alone: two bytes.
TEST_F(Quorum, TheRequestToAnnounceANewRouterIsTheHeaderAlone) {
  StartNewRouterHandlers();
  const char* kB1 = "10.1.2.7";
  ncf_fdb_t* f = Facility("QH", 2, {{kB1, 4}});
  ncf_ndb_t* b = Node(kB1);
  ncf_fac_t* be = Block(f, kB1);
  be->fac_be |= ROL_QUORUM;
  be->fac_rfn = 7;
  b->ndb_vers = NCF_PROTOCOL_VERSION;
  b->ndb_status |= NDB_CONNECTED | NDB_CONNECTING;  // what is sent waits
  ncf_incr_reasons(ncf_ev_rtr_be_gain, b, be);
  ncf_enable_tr_quorum(f);
  ncf_fac_t* self = Block(f, Own());
  ncf_cbd2_t ctx = {f->fdb_id, NCF_NDB_SELF->ndb_sequence, self->fac_newtr_tmrid};
  evt_gen(env_sbs_ncf, NCF_EVT_NEW_TR, &ctx, sizeof ctx);
  evt_dispatch();
  const std::vector<std::vector<uint8_t>> pkts = netcfg_testing::LinkPackets(b);
  ASSERT_EQ(pkts.size(), 1u);
  qrm_msg_hdr_t h;
  const uint8_t* msg;
  uint32_t len;
  ASSERT_EQ(qrm_get_packet(pkts[0].data(), static_cast<uint32_t>(pkts[0].size()), 0, 0, &h, &msg, &len), QBX_STS_OK);
  ASSERT_EQ(len, 2u);
  EXPECT_EQ(msg[0], NCF_HDR_TYP);
  EXPECT_EQ(msg[1], NCF_K_NEW_TR_REQ);
  qrm_hdl_nodeunconfig(b);  // the answer that will not come
  nio_break_link(b);
  b->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
}

}  // namespace

namespace {

// Removing a role traces each step: the removal, what the router does about
// its partner or the own resignation with the requests it withdraws and the
// message it sends, and the bookkeeping once the role is down.
TEST_F(NcfTrace, RoleRemovalTracesItsSteps) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  StartDeletion();
  const char* kB1 = "10.1.2.7";
  ncf_fdb_t* f = Facility("QR", 2, {{kB1, 4}, {kB2, 4}});
  for (const char* node : {kB1, kB2}) {
    ncf_fac_t* fac = Block(f, node);
    ncf_incr_reasons(ncf_ev_rtr_be_gain, Node(node), fac);
    fac->fac_event_bits |= EV_RTR_BE_GAIN;
    fac->fac_rfn = 3;
  }
  struct Case {
    const char* node;
    void (*remove)(ncf_ndb_t*, ncf_fdb_t*);
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {kB2,
       ncf_delete_be,
       {"delete_be: node 10.1.2.6, facility QR", "_del_be_on_tr: facility QR", "rmv_role_rcbs_from_fac_list: role 10(10)",
        "ncf_del_node_be_role: QR 10.1.2.6"}},
      {Own(),
       ncf_delete_tr,
       {"delete_tr: node 10.1.2.3, facility QR", "_do_role_resignation: facility: QR, role: 10",
        "rmv_role_rcbs_from_fdb_list: facility QR, role 10(10)", "rmv_role_rcbs_from_fac_list: role 10(10)",
        "_send_role_resignation_message: role 23", "ncf_del_node_tr_role: QR 10.1.2.3"}},
  };
  for (const Case& c : cases) {
    Since();
    c.remove(Node(c.node), f);
    evt_dispatch();
    std::vector<std::string> lines = Since();
    EXPECT_TRUE(InOrder(lines, c.want)) << c.node << "\n" << Joined(lines);
  }
}

}  // namespace

namespace {

class QrmTrace : public QuorumTrace {
 protected:
  const char* Pattern() const override { return "QRM<*"; }
};

// Every loss that the query/response manager handles is traced with its
// facility and node.
TEST_F(QrmTrace, LossEventsAreTraced) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  qrm_startup();
  ncf_fdb_t* f = Facility("QL", 2, {{kB2, 4}});
  const struct {
    int event;
    ncf_fdb_t* fdb;
    const char* node;
    const char* trace;
  } cases[] = {
      {ncf_ev_link_loss, nullptr, kB2, "qrm_rae_linkloss: fac NOFAC, node 10.1.2.6"},
      {ncf_ev_rtr_be_loss, f, kB2, "qrm_rae_linkloss: fac QL, node 10.1.2.6"},
      {ncf_ev_fac_loss, f, nullptr, "qrm_rae_linkloss: fac QL, node NONODE"},
  };
  for (const auto& c : cases) {
    Since();
    ncf_cbd_t cbd{c.node ? Node(c.node) : nullptr, c.fdb};
    evt_gen(env_sbs_ncf, c.event, &cbd, sizeof cbd);
    evt_dispatch();
    std::vector<std::string> lines = Since();
    EXPECT_TRUE(InOrder(lines, {c.trace})) << c.trace << "\n" << Joined(lines);
  }
}

}  // namespace

namespace {

// A backend master publishes to the routers it reaches only: a router whose
// link is up but that this node does not reach gets nothing. What it sends
// goes as one-way queries of the quorum's dispatch code.
TEST_F(Quorum, ABackendMasterPublishesToTheRoutersItReachesOnly) {
  quo_startup();
  ncf_fdb_t* f = Facility("QP", 4, {{kR1, 2}, {kR2, 2}});
  quo_hdl_fac_gain(f);
  quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_backend);
  ncf_ndb_t* r1 = LinkThatHolds(kR1);
  ncf_ndb_t* r2 = LinkThatHolds(kR2);
  for (const char* r : {kR1, kR2}) Block(f, r)->fac_rfn = 1;
  Block(f, kR1)->fac_event_bits |= EV_BE_RTR_GAIN;
  const size_t before = netcfg_testing::LinkPackets(r1).size();
  Deliver(kR1, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 1, 2}, 0, {Info(Own(), 1)}));
  EXPECT_EQ(q->quorum_master, 1u);
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 1u);
  const std::vector<std::vector<uint8_t>> sent = netcfg_testing::LinkPackets(r1);
  ASSERT_GT(sent.size(), before);
  EXPECT_TRUE(netcfg_testing::LinkPackets(r2).empty());
  // Each a query of the quorum's dispatch code that asks for no answer.
  for (size_t i = before; i < sent.size(); ++i) {
    qrm_msg_hdr_t h;
    const uint8_t* msg;
    uint32_t msg_len;
    ASSERT_EQ(qrm_get_packet(sent[i].data(), static_cast<uint32_t>(sent[i].size()), 0, 0, &h, &msg, &msg_len),
              QBX_STS_OK)
        << i;
    EXPECT_EQ(h.dsp_code, 11) << i;
    EXPECT_EQ(h.query_id.id1, 0u) << i;
    EXPECT_EQ(h.query_id.id2, 0u) << i;
    EXPECT_EQ(h.qual & (QRM_Q_IS_QRY | QRM_Q_EXPLICIT | QRM_Q_IMPLICIT), QRM_Q_IS_QRY) << i;
    EXPECT_GE(msg_len, QUO_QRY_HDR_LEN) << i;
  }
}

// A view sent to a master of the other byte order reaches it in that order:
// every word of the header and each entry's status swapped, the id's bytes
// as they are, against the bytes of the same query in this node's order. A
// router's view goes to its lowest reachable backend, a backend's to its
// lowest reachable router.
TEST_F(Quorum, AViewReachesAMasterOfAnotherArchitectureInItsByteOrder) {
  // The query's types, as the engine's start-up registers them (this test
  // process is an application).
  knl_net_define_types();
  qrm_first_call();
  ncf_init_ddc_data();
  quo_first_call();
  quo_startup();
  const struct {
    const char* facility;
    uint32_t own_roles, partner_roles;
    uint32_t role, code, gain;
    const char *master, *unreached;  // the unreached partner sorts after the master
  } cases[] = {
      {"QS", 2, 4, quo_role_router, qcd_tr_view_of_bes_to_be0trqm, EV_RTR_BE_GAIN, kB2, "10.1.2.7"},
      {"QT", 4, 2, quo_role_backend, qcd_be_view_of_trs_to_tr0beqm, EV_BE_RTR_GAIN, kR1, kR2},
  };
  auto word = [](const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  for (const auto& c : cases) {
    ncf_fdb_t* f = Facility(c.facility, c.own_roles, {{c.master, c.partner_roles}, {c.unreached, c.partner_roles}});
    quo_hdl_fac_gain(f);
    quo_qri_t* q = find_qri_for_fac_and_role(f, c.role);
    ASSERT_NE(q, nullptr) << c.facility;
    ncf_ndb_t* m = LinkThatHolds(c.master);
    m->ndb_arch = DDC_ARCH_SPARC;
    ASSERT_NE(m->ndb_arch, NCF_NDB_SELF->ndb_arch);
    Block(f, c.master)->fac_rfn = 1;
    Block(f, c.master)->fac_event_bits |= c.gain;
    // As a publication of its master left the record: no header word is 0
    // but the code of a router's view.
    q->best_colleagues = {1, 2, 3};
    q->quorum_state = quo_uncertain;
    send_my_view_to_master_partner(q);
    ASSERT_EQ(q->my_partner_qm, m->ndb_sequence) << c.facility;

    quo_qry_hdr_t h;
    h.qry_code = c.code;
    h.colleagues = {1, 2, 3};
    h.partners = {0, 1, 2};
    h.sender_quorum_state = quo_uncertain;
    const std::vector<quo_node_info_t> infos = {Info(c.master, quo_nss_reachable),
                                                Info(c.unreached, quo_nss_configured)};
    std::vector<uint8_t> mine(QUO_QRY_HDR_LEN + QUO_NODE_INFO_LEN * infos.size());
    ASSERT_EQ(quo_put_query(h, infos.data(), mine.data(), mine.size()), mine.size());

    const std::vector<std::vector<uint8_t>> pkts = netcfg_testing::LinkPackets(m);
    ASSERT_EQ(pkts.size(), 1u) << c.facility;
    ASSERT_EQ(pkts[0].size(), QRM_HDR_LEN + 4 + mine.size()) << c.facility;
    const std::vector<uint8_t> body(pkts[0].begin() + QRM_HDR_LEN + 4, pkts[0].end());
    for (size_t at = 0; at < QUO_QRY_HDR_LEN; at += 4)
      EXPECT_EQ(word(body, at), __builtin_bswap32(word(mine, at))) << c.facility << " header word at " << at;
    for (size_t k = 0; k < infos.size(); ++k) {
      const size_t e = QUO_QRY_HDR_LEN + QUO_NODE_INFO_LEN * k;
      EXPECT_EQ(word(body, e + 84), __builtin_bswap32(word(mine, e + 84))) << c.facility << " entry " << k;
      EXPECT_EQ(std::vector<uint8_t>(body.begin() + e + 4, body.begin() + e + 80),
                std::vector<uint8_t>(mine.begin() + e + 4, mine.begin() + e + 80))
          << c.facility << " entry " << k;
    }
    nio_break_link(m);
    m->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
  }
}

// The quorum state of a role is its record's; a role that this node does not
// hold in the facility reads as not quorate for want of a configuration.
TEST_F(Quorum, ARoleWithoutARecordReadsAsBadConfig) {
  const struct {
    const char* name;
    uint32_t own_roles;
    uint32_t router, backend;  // the states read back
  } cases[] = {
      {"QA", 2, quo_quorate, quo_bad_config},
      {"QB", 4, quo_bad_config, quo_quorate},
      {"QD", 6, quo_quorate, quo_quorate},
      {"QE", 1, quo_bad_config, quo_bad_config},
  };
  for (const auto& c : cases) {
    ncf_fdb_t* f = Facility(c.name, c.own_roles, {{kR1, 2}, {kB2, 4}});
    quo_hdl_fac_gain(f);
    for (uint32_t role : {quo_role_router, quo_role_backend})
      if (quo_qri_t* q = find_qri_for_fac_and_role(f, role)) q->quorum_state = quo_quorate;
    EXPECT_EQ(quo_get_router_quorum_state(f), c.router) << c.name;
    EXPECT_EQ(quo_get_backend_quorum_state(f), c.backend) << c.name;
  }
}

// A received query traces each entry's name up to its first white space, its
// attributes and its frontend counts, connected first; every delivery opens a block of the next number after an
// empty line.
TEST_F(QuorumTrace, AReceivedQueryTracesItsEntriesWholeInANewBlock) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  quo_startup();
  ncf_fdb_t* f = Facility("QT", 2, {{kB2, 4}});
  quo_hdl_fac_gain(f);
  // A node of two names is traced by its first.
  quo_node_info_t i = Info("10.1.2.8", 1);
  knl_net_idcac_clear();
  knl_net_idcac_add_id(&i.node_id, "10.1.2.8 q8 q8.local");
  ASSERT_STREQ(knl_net_idcac_find_name(&i.node_id), "10.1.2.8 q8 q8.local");
  i.node_attr = 0x12;
  i.nr_fes_connected = 1;
  i.nr_fes_configured = 2;
  const std::string dashes(63, '-');
  std::vector<long> blocks;
  for (int n = 0; n < 2; ++n) {
    Since();
    Deliver(kB2, f, Query(qcd_be_view_of_trs_to_tr0beqm, {0, 1, 1}, 0, {i}));
    std::vector<std::string> lines = Since();
    size_t at = 0;
    while (at < lines.size() && lines[at].find(dashes + " ") == std::string::npos) ++at;
    ASSERT_LT(at, lines.size()) << Joined(lines);
    ASSERT_GT(at, 0u) << Joined(lines);
    blocks.push_back(std::stol(lines[at].substr(lines[at].find(dashes + " ") + dashes.size() + 1)));
    // The line before the separator carries no text of its own.
    const std::string& empty = lines[at - 1];
    const std::string& sep = lines[at];
    const std::string handler = "quo_cb_qrm2quo_query_handler ";
    ASSERT_GE(empty.size(), handler.size()) << Joined(lines);
    EXPECT_EQ(empty.substr(empty.size() - handler.size()), handler) << Joined(lines);
    EXPECT_EQ(empty.size(), sep.size() - sep.substr(sep.find(dashes)).size()) << Joined(lines);
    EXPECT_TRUE(InOrder(lines, {"be_view_of_trs_to_tr0beqm, colleagues:[0(1/1)], partners:[0(1/1)] (q,r/c), snd: bad_config",
                                "  - partner node 10.1.2.8, sts nss_reachable, attr 0x12, fes: 1/2 (cnctd/cfg)"}))
        << Joined(lines);
  }
  EXPECT_EQ(blocks[1], blocks[0] + 1);
}

// A router record whose configured backends do not fit one query sends no
// view: it traces the refusal and counts nothing. The partner list holds
// 999 nodes at most; a facility of more has no list, hence no master.
TEST_F(QuorumTrace, AViewOfMorePartnersThanAQueryHoldsIsNotSent) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  quo_startup();
  const struct {
    const char* name;
    int backends;
    bool master;
  } cases[] = {{"QF", 578, true}, {"QG", 579, true}, {"QH", 999, true}, {"QI", 1000, false}};
  knl_net_full_id_t b2_id;
  ASSERT_EQ(ncf_AliasedNameToId(kB2, &b2_id), QBX_STS_OK);
  const uint8_t b2_addr[4] = {10, 1, 2, 6};
  const uint8_t* found = std::search(b2_id.ids, b2_id.ids + sizeof b2_id.ids, b2_addr, b2_addr + 4);
  ASSERT_NE(found, b2_id.ids + sizeof b2_id.ids);
  const size_t at = static_cast<size_t>(found - b2_id.ids);
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (int n = 0; n < c.backends; ++n) {
      names.push_back("10.1." + std::to_string(3 + n / 250) + "." + std::to_string(1 + n % 250));
      // Each node known by its address without asking the name service: B2's
      // id with the last two bytes of its address changed.
      knl_net_full_id_t id = b2_id;
      id.ids[at + 2] = static_cast<uint8_t>(3 + n / 250);
      id.ids[at + 3] = static_cast<uint8_t>(1 + n % 250);
      if (!knl_net_idcac_find_id(names.back().c_str())) knl_net_idcac_add_id(&id, names.back().c_str());
    }
    std::vector<std::pair<const char*, uint32_t>> others;
    for (const std::string& n : names) others.emplace_back(n.c_str(), 4);
    ncf_fdb_t* f = Facility(c.name, 2, others);
    quo_hdl_fac_gain(f);
    quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_router);
    ncf_ndb_t* b = LinkThatHolds(names[0].c_str());
    for (const std::string& n : names) {
      Block(f, n.c_str())->fac_rfn = 1;
      Block(f, n.c_str())->fac_event_bits |= EV_RTR_BE_GAIN;
    }
    Since();
    send_my_view_to_master_partner(q);
    std::vector<std::string> lines = Since();
    EXPECT_EQ(q->my_partner_qm, c.master ? b->ndb_sequence : 0u) << c.name;
    const bool fits = c.backends <= static_cast<int>(QUO_MAX_NODEINFO);
    EXPECT_EQ(f->fdb_cn_quo_tr_dmrs, fits ? 1u : 0u) << c.name;
    EXPECT_EQ(netcfg_testing::LinkPackets(b).size(), fits ? 1u : 0u) << c.name;
    const std::string refusal =
        std::string(c.name) + "/router send qrm_query: " + std::to_string(c.backends) + " partners do not fit a query";
    EXPECT_EQ(InOrder(lines, {refusal}), c.master && !fits) << c.name << "\n" << Joined(lines);
    evt_dispatch();
    ncf_reset_databases();
  }
}

// A master whose new partner has not reported yet publishes nothing and
// stays master: its flag waits for the report. When that partner's link
// goes again, it publishes once more.
TEST_F(Quorum, AMasterStaysMasterWhileANewPartnerHasNotReported) {
  ncf_fdb_t* f = Facility("QN", 4, {{kR1, 2}, {kR2, 2}, {kB2, 4}});
  quo_hdl_fac_gain(f);
  quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_backend);
  ASSERT_NE(q, nullptr);
  Block(f, kR1)->fac_event_bits |= EV_BE_RTR_GAIN;
  // Its own view counts R1 reachable before R1's report elects it.
  send_my_view_to_master_partner(q);
  Deliver(kR1, f, Query(qcd_tr_view_of_bes_to_be0trqm, {0, 2, 2}, 0, {Info(Own(), 1), Info(kB2, 1)}));
  ASSERT_EQ(q->quorum_master, 1u);
  ASSERT_TRUE(f->fdb_status & FDB_ST_QM_BE);
  const int64_t published = f->fdb_cn_quo_tr_mdps;
  Block(f, kR2)->fac_event_bits |= EV_BE_RTR_GAIN;
  QuorumLines trace;
  handle_link_gain(Node(kR2), f, quo_role_router);
  EXPECT_TRUE(trace.Wrote({"QN/backend get_new_quorum_master_view: no partner view from 10.1.2.5 - I cannot be qm"}));
  EXPECT_EQ(q->quorum_master, 1u);
  EXPECT_TRUE(f->fdb_status & FDB_ST_QM_BE);
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, published);
  // The new partner's link lost again: the figures are those of the last
  // publication, but the best partner is forgotten, so the master publishes
  // once more.
  Block(f, kR2)->fac_event_bits &= ~EV_BE_RTR_GAIN;
  handle_link_loss(Node(kR2), f, quo_role_router);
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, published + 1);
  EXPECT_EQ(q->quorum_master, 1u);
}

// Once every reachable router reported, the publication goes to each of
// them, not only to the best or the lowest.
TEST_F(Quorum, ABackendMasterPublishesToEveryRouterItReaches) {
  quo_startup();
  ncf_fdb_t* f = Facility("QE", 4, {{kR1, 2}, {kR2, 2}});
  quo_hdl_fac_gain(f);
  quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_backend);
  ASSERT_NE(q, nullptr);
  const std::vector<ncf_ndb_t*> links = {LinkThatHolds(kR1), LinkThatHolds(kR2)};
  for (const char* r : {kR1, kR2}) {
    Block(f, r)->fac_rfn = 1;
    Block(f, r)->fac_event_bits |= EV_BE_RTR_GAIN;
  }
  const std::vector<uint8_t> report = Query(qcd_tr_view_of_bes_to_be0trqm, {0, 1, 2}, 0, {Info(Own(), 1)});
  Deliver(kR1, f, report);
  EXPECT_EQ(q->quorum_master, 0u);
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 0u);
  std::vector<size_t> before;
  for (ncf_ndb_t* n : links) before.push_back(netcfg_testing::LinkPackets(n).size());
  Deliver(kR2, f, report);
  EXPECT_EQ(q->quorum_master, 1u);
  EXPECT_EQ(f->fdb_cn_quo_tr_mdps, 1u);
  for (size_t i = 0; i < links.size(); ++i)
    EXPECT_EQ(netcfg_testing::LinkPackets(links[i]).size(), before[i] + 1) << links[i]->ndb_name;
}

}  // namespace
