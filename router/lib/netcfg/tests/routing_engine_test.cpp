// The routing core of a router engine in the test process: backends'
// declarations come in as their messages, and the router's key ranges,
// routing event 0, the restart of waiting recoveries and the key-range
// message are checked.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/api.h"
#include "router/lib/api/api_chan.h"
#include "router/lib/api/api_info.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/api/api_waitq.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_mem.h"
#include "router/lib/kernel/knl_sock.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/ncf_link_records.h"
#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/netcfg/qrm_packet.h"
#include "router/lib/netcfg/quo.h"
#include "router/lib/netcfg/rsc.h"
#include "router/lib/netcfg/rsc_engine.h"
#include "router/lib/netcfg/wire_bytes.h"
#include "router/lib/netcfg/tests/engine_process.h"
#include "router/lib/netcfg/tests/link_packets.h"
#include "router/lib/netcfg/tests/trace_capture.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/crm_engine.h"
#include "router/lib/txn/txn.h"

extern "C" void ncf_info_first_call(void);
void crm_info_first_call(void);

namespace {

// The answers of an information request for every object of a class, the
// items of each split at their NULs.
std::vector<std::vector<std::string>> InfoAnswersOf(const char* clanam, const std::string& selitm,
                                                    const std::string& selval, const char* items) {
  if (!api_info::FindClass("rpt")) rsc_first_call();
  if (!api_info::FindClass("fac")) {
    ncf_init_ddc_data();  // as the engine's start-up does
    ncf_info_first_call();
  }
  if (!api_info::FindClass("bpt")) {
    crm_init_ddc_data();
    crm_info_first_call();
  }
  std::vector<std::vector<std::string>> out;
  EXPECT_EQ(api_info::Answer(clanam, selitm, selval, items,
                             [&](const std::string& data) {
                               std::vector<std::string> values;
                               for (size_t at = 0; at < data.size();) {
                                 const size_t nul = data.find('\0', at);
                                 values.push_back(data.substr(at, nul - at));
                                 at = nul + 1;
                               }
                               out.push_back(values);
                               return QBX_STS_OK;
                             }),
            QBX_STS_OK);
  return out;
}
std::vector<std::vector<std::string>> InfoAnswers(const char* clanam, const char* items) {
  return InfoAnswersOf(clanam, "", "*", items);
}

using netcfg_testing::Own;
const char* kB1 = "10.1.2.6";
const char* kB2 = "10.1.2.7";

std::vector<rsc_tr_prt_evt_data_t> g_removed;

qbx_status_t BackendRemoved(int32_t, int32_t, void* msg, int32_t len) {
  rsc_tr_prt_evt_data_t e;
  if (len == static_cast<int32_t>(sizeof e)) {
    memcpy(&e, msg, sizeof e);
    g_removed.push_back(e);
  }
  return QBX_STS_OK;
}

std::vector<uint8_t> Key(uint32_t v) {
  std::vector<uint8_t> b(4);
  memcpy(b.data(), &v, 4);
  return b;
}

// A routing message as the query manager hands it to the dispatcher: an
// older sender's through the conversion routine of the routing code first
// (with the room the manager gives it); one that does not convert is not
// handed over.
void DeliverFrom(ncf_ndb_t* n, ncf_fdb_t* f, std::vector<uint8_t> msg) {
  if (n->ndb_vers < NCF_PROTOCOL_VERSION) {
    const uint32_t len = static_cast<uint32_t>(msg.size());
    std::vector<uint8_t> out(len + len / 5 + 100 + 536);
    uint32_t room = static_cast<uint32_t>(out.size());
    if (QBX_STATUS_FAILED(rsc__cnv_from_v2(n, msg.data(), len, out.data(), &room, nullptr))) return;
    out.resize(room);
    msg = std::move(out);
  }
  EXPECT_EQ(rsc__qrm_dispatcher(nullptr, msg.data(), static_cast<uint32_t>(msg.size()), n, f, 0), QBX_STS_OK);
}

// The facility is lost on this node (event 3), which takes its routing data;
// then `from` sends the messages: the routing layer's trace of them.
std::vector<std::string> TracedAfterTheFacilitysLoss(ncf_fdb_t* f, ncf_ndb_t* from,
                                                     const std::vector<std::vector<uint8_t>>& msgs) {
  ncf_cbd_t own{NCF_NDB_SELF, f};
  evt_gen(env_sbs_ncf, ncf_ev_fac_loss, &own, sizeof own);
  evt_dispatch();
  EXPECT_EQ(rsc_get_fad_or_null(f), nullptr);
  netcfg_testing::TraceCapture trace;
  EXPECT_TRUE(trace.Start("RSC<*"));
  for (const std::vector<uint8_t>& m : msgs) DeliverFrom(from, f, m);
  std::vector<std::string> lines = trace.Since();
  trace.Stop();
  return lines;
}
// Whether each of the message types was dropped for want of routing data.
bool DroppedWithoutRoutingData(const std::vector<std::string>& lines, ncf_ndb_t* from, const ncf_fdb_t* f,
                               const std::vector<int>& types) {
  std::vector<std::string> want;
  for (int type : types)
    want.push_back("RSCQRM: msg typ " + std::to_string(type) + " from node " + from->ndb_name + " for fac " +
                   f->fdb_f_name + ", which has no routing data, dropped");
  return netcfg_testing::TraceCapture::InOrder(lines, want);
}

class RoutingRouter : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool started = false;
    if (started) return;
    started = true;
    netcfg_testing::StartEngineProcess();
    rsc_startup();
    evt_listen(env_sbs_rsc, RSC_EVT_TR_PRT, BackendRemoved);
  }
  void SetUp() override {
    evt_dispatch();
    g_removed.clear();
    // This node is the facility's router; two backends.
    f_ = ncf_add_facility("RT1", Own(), 2, 0, 0);
    ncf_add_node_to_facility(f_, Own(), nullptr, 2);
    for (const char* be : {kB1, kB2}) {
      knl_net_full_id_t id;
      ASSERT_EQ(ncf_AliasedNameToId(be, &id), QBX_STS_OK);
      // Current peers, as their links said when they came up.
      ncf_add_node_to_facility(f_, be, &id, 4)->ndb_vers = NCF_PROTOCOL_VERSION;
    }
    f_->fdb_status |= FDB_ST_STARTED;
    d_ = rsc_facility_up(f_);
  }
  void TearDown() override {
    rsc_delete_facility(f_);
    evt_dispatch();
    ncf_reset_databases();
  }
  static ncf_ndb_t* Node(const char* name) { return ncf__get_node_ptr_in_ndb(name); }
  static knl_net_full_id_t Id(const char* name) {
    knl_net_full_id_t id = {};
    ncf_get_node_adr(Node(name), &id);
    return id;
  }
  // A backend's declaration of the range lo..hi (one unsigned segment at
  // offset 0) in state `pst`.
  void Declare(const char* be, uint32_t krid, uint32_t lo, uint32_t hi, uint32_t pst,
               const knl_net_full_id_t& rvy = {}) {
    rsc_dclsrv_t m;
    m.access = 42;
    m.pst = pst;
    m.krid = krid;
    m.rvy_be = rvy;
    m.dclflg = RSC_DCL_SERVER;
    m.krd.ksd = {{RSC_KSD_TAG, rsc_dt_ul, 4, 0}};
    m.krd.low = Key(lo);
    m.krd.high = Key(hi);
    Deliver(be, rsc_put_dclsrv(m));
  }
  void Deliver(const char* be, std::vector<uint8_t> msg) { DeliverFrom(Node(be), f_, std::move(msg)); }
  rsc_krb_t* Range(uint32_t key) { return rsc_search_krb(&d_->tree, Key(key).data(), nullptr); }
  rsc_bpsb_t* Block(uint32_t key, const char* be) {
    rsc_krb_t* k = Range(key);
    if (k)
      for (auto& b : k->bpsbs)
        if (b->bpsb_ndbptr == Node(be)) return b.get();
    return nullptr;
  }

  ncf_fdb_t* f_ = nullptr;
  rsc_fad_t* d_ = nullptr;
};

// A backend's messages for a facility whose routing data went with the
// facility's loss are dropped with a trace, not handed to handlers that
// would find no facility data.
TEST_F(RoutingRouter, AMessageForAFacilityWithoutRoutingDataIsDroppedWithATrace) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  rsc_updmsk_t u;
  u.node = 2;
  const std::vector<std::string> lines =
      TracedAfterTheFacilitysLoss(f_, Node(kB1), {rsc_put_updmsk(u), rsc_put_dclsrv({}), rsc_put_delscl(0x01000000)});
  EXPECT_TRUE(DroppedWithoutRoutingData(lines, Node(kB1), f_, {1, 2, 5}))
      << netcfg_testing::TraceCapture::Joined(lines);
}

// A backend block's declare status goes to its backend with the block's
// key-range id, state, recovery node and sequence number: SRVDCLSBY for a
// standby block, success for any other state.
TEST_F(RoutingRouter, ABlocksDeclareStatusCarriesItsStateAndSaysStandbyForAStandbyBlock) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  Declare(kB1, 0x01000003, 100, 199, rsc_ps_wt_tr_ok);
  rsc_bpsb_t* b = Block(150, kB1);
  ASSERT_NE(b, nullptr);
  b->bpsb_seq_nr = 4;
  const struct {
    uint32_t pst;
    qbx_status_t sts;
  } cases[] = {{rsc_ps_standby, QBX_STS_SRVDCLSBY}, {rsc_ps_active, QBX_STS_OK}, {rsc_ps_lcl_rec, QBX_STS_OK}};
  for (const auto& c : cases) {
    b->bpsb_pst = c.pst;
    b->bpsb_rvy_be = Id(kB2);
    netcfg_testing::TraceCapture trace;
    ASSERT_TRUE(trace.Start("RSC<*"));
    rsc_send_bpsb_dclsts(b);
    const std::vector<std::string> lines = trace.Since();
    trace.Stop();
    char want[200];
    std::snprintf(want, sizeof want, "RSC_SEND_DCLSTS() called, fac RT1, to %s krid %d, sts %d, prt_ps %s, seq_nr 4",
                  Node(kB1)->ndb_name.c_str(), 0x01000003, c.sts, rsc_state_text(c.pst));
    EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(
        lines, {want, std::string("RSC_SEND_DCLSTS() recovery be ") + rsc_adr_to_nodnam(&b->bpsb_rvy_be)}))
        << netcfg_testing::TraceCapture::Joined(lines);
  }
}

// The handler of a server class deletion takes the sender out of that key
// range, and says so.
TEST_F(RoutingRouter, TheDeleteServerClassHandlerTakesTheSenderOutOfTheRange) {
  Declare(kB1, 0x01000007, 100, 199, rsc_ps_wt_tr_ok);
  Declare(kB2, 0x01000008, 100, 199, rsc_ps_wt_tr_ok);
  ASSERT_NE(Block(150, kB1), nullptr);
  netcfg_testing::TraceCapture trace;
  const bool have_trace = err_global_trace_id && trace.Start("RSC<*");
  rsc_handle_delscl(0x01000007, Node(kB1), f_);
  const std::vector<std::string> lines = trace.Since();
  trace.Stop();
  EXPECT_EQ(Block(150, kB1), nullptr);
  EXPECT_NE(Block(150, kB2), nullptr);
  if (have_trace)
    EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(
        lines, {"RSC_HANDLE_DELSCL() called, facility RT1, from " + Node(kB1)->ndb_name + ", krid 1000007"}))
        << netcfg_testing::TraceCapture::Joined(lines);
}

TEST_F(RoutingRouter, RemovingABackendFromARangeRaisesRoutingEventZero) {
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
  Declare(kB2, 0x01000005, 100, 199, rsc_ps_wt_tr_ok);
  Declare(kB2, 0x01000006, 300, 399, rsc_ps_wt_tr_ok);
  ASSERT_NE(Range(150), nullptr);
  ASSERT_EQ(Range(150)->krb_pri_act_bpsbptr, Block(150, kB1));  // declared first
  evt_dispatch();
  EXPECT_TRUE(g_removed.empty());

  // BE1's server class of 100..199 goes: the range keeps BE2, now primary.
  Deliver(kB1, rsc_put_delscl(0x01000000));
  evt_dispatch();
  ASSERT_EQ(g_removed.size(), 1u);
  EXPECT_EQ(g_removed[0].tpe_fdbptr, f_);
  EXPECT_EQ(g_removed[0].tpe_ndbptr, Node(kB1));
  EXPECT_EQ(g_removed[0].tpe_krid, 0x01000000u);
  ASSERT_NE(Range(150), nullptr);
  EXPECT_EQ(Range(150)->krb_pri_act_bpsbptr, Block(150, kB2));

  // A server class the backend does not have in any range: nothing.
  Deliver(kB1, rsc_put_delscl(0x01000009));
  evt_dispatch();
  EXPECT_EQ(g_removed.size(), 1u);

  // The link to BE2 is lost: it leaves both its ranges (key-range id 0),
  // the ranges go, and the facility's key definition with them.
  g_removed.clear();
  ncf_report_facility(ncf_ev_rtr_be_loss, Node(kB2), f_);
  evt_dispatch();
  ASSERT_EQ(g_removed.size(), 2u);
  for (const rsc_tr_prt_evt_data_t& e : g_removed) {
    EXPECT_EQ(e.tpe_ndbptr, Node(kB2));
    EXPECT_EQ(e.tpe_krid, 0u);
  }
  EXPECT_EQ(d_->tree.root, nullptr);
  EXPECT_TRUE(d_->tree.ksd.empty());
  EXPECT_EQ(d_->fad_key_arch, static_cast<int32_t>(ncf_arch_unknown));
}

// A router's key range leads to its facility, whose fields it answers.
TEST_F(RoutingRouter, AKeyRangeAnswersTheFieldsOfItsFacility) {
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
  const std::string id = std::to_string(f_->fdb_id);
  EXPECT_EQ(InfoAnswers("rpt", "fdb_f_name,fdb_id,#ncf_fdb_t"),
            (std::vector<std::vector<std::string>>{{"RT1", id, "1"}}));
}

// A facility leads to its declaration record and the key segments of it.
TEST_F(RoutingRouter, AFacilityAnswersTheFieldsOfItsKeySegments) {
  EXPECT_EQ(InfoAnswers("fac", "fdb_f_name,#rsc_ksd_t"), (std::vector<std::vector<std::string>>{{"RT1", "0"}}));
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
  EXPECT_EQ(InfoAnswers("fac", "fdb_f_name,ksd_length,ksd_offset,#rsc_ksd_t,fad_tr_nr_keysegs,#rsc_fad_t"),
            (std::vector<std::vector<std::string>>{{"RT1", "4", "0", "1", "1", "1"}}));
}

// Every class of the network configuration and the routing layer answers
// every field of its records' descriptions, not only those of its tables:
// enumerations and bits by their names, structures and record pointers
// (at most three) followed; a field that is no field reads as its name.
TEST_F(RoutingRouter, TheRecordsOfEachClassAnswerTheFieldsOfTheirDescriptions) {
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
  rsc_krb_t* k = Range(150);
  ASSERT_NE(k, nullptr);
  rsc_bpsb_t* b = Block(150, kB1);
  ASSERT_NE(b, nullptr);
  rsc_bpsb_t* const had = k->krb_pri_act_bpsbptr;
  k->krb_pri_act_bpsbptr = b;
  b->bpsb_seq_nr = 7;
  k->krb_flags = 1;
  f_->fdb_newtr_count = 5;
  d_->fad_key_arch = 3;
  ncf_ndb_t* n = Node(kB1);
  n->ndb_lw_check_actn = 2;
  n->ndb_attr |= NDB_AT_BENDIAN;
  const std::string via = "krb_pri_act_bpsbptr.bpsb_krbptr.krb_pri_act_bpsbptr.";
  struct Case {
    const char* cls;
    std::string selitm, selval, items;
    std::vector<std::vector<std::string>> answers;
  };
  const Case cases[] = {
      {"lnk", "$name", n->ndb_name, "ndb_rbsz,ndb_lw_check_actn,ndb_attr.ndb_attr.bendian,ndb_id_remote.size,ndb_nosuch",
       {{"2048", "ncf_set_timer", "yes", "0", "?ndb_nosuch?"}}},
      {"fac", "", "", "fdb_newtr_count,fdb_status.fdb_status.started,fdb_trupd,fad_key_arch,fad_flags.tr",
       {{"5", "yes", "0", "3", (d_->fad_flags & (1u << 2)) ? "yes" : "no"}}},
      {"rpt", "", "",
       "krb_dclflg,krb_flags.krgain_sent,krb_pri_act_bpsbptr.bpsb_seq_nr," + via + "bpsb_seq_nr," + via +
           "bpsb_krbptr.krb_sts,krb_tree_hdr.balance,bpsb_rvy_be.size,krb_pri_act_bpsbptr.nosuch",
       {{std::to_string(k->krb_dclflg), "yes", "7", "7", "?" + via + "bpsb_krbptr.krb_sts?",
         std::to_string(k->krb_tree_hdr.balance), std::to_string(b->bpsb_rvy_be.size), "?krb_pri_act_bpsbptr.nosuch?"}}},
      // A key range's selection is compared as it is.
      {"rpt", "fdb_f_name", "RT1", "krb_sts", {{std::to_string(k->krb_sts)}}},
      {"rpt", "fdb_f_name", "rt1", "krb_sts", {}},
      // A described field selects as an answer shows it.
      {"rpt", "krb_flags.krgain_sent", "yes", "krb_sts", {{std::to_string(k->krb_sts)}}},
      {"rpt", "krb_flags.krgain_sent", "no", "krb_sts", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InfoAnswersOf(c.cls, c.selitm, c.selval, c.items.c_str()), c.answers) << c.cls << " " << c.items;
  // A key range is named by its low bound ("krb_low_range"), not by its
  // facility's name, so the ranges of one facility have names of their own.
  const auto named = InfoAnswersOf("rpt", "$name", "*", "$name,krb_low_bound,fdb_f_name");
  ASSERT_EQ(named.size(), 1u);
  ASSERT_EQ(named[0].size(), 3u);
  EXPECT_FALSE(named[0][0].empty());
  EXPECT_EQ(named[0][0], named[0][1]);
  EXPECT_EQ(named[0][2], "RT1");
  EXPECT_EQ(InfoAnswersOf("rpt", "$name", named[0][0], "fdb_f_name"), (std::vector<std::vector<std::string>>{{"RT1"}}));
  EXPECT_TRUE(api_valid_item_name("rpt", "$name"));
  EXPECT_TRUE(api_valid_item_name("rpt", "krb_low_bound"));
  k->krb_pri_act_bpsbptr = had;
}

TEST_F(RoutingRouter, RoutingMessagesAreTakenOnlyFromPartnersInTheirRole) {
  // A frontend of the facility and a node outside it.
  const char* kF1 = "10.1.2.8";
  const char* kX = "10.1.2.9";
  knl_net_full_id_t id;
  ASSERT_EQ(ncf_AliasedNameToId(kF1, &id), QBX_STS_OK);
  ncf_add_node_to_facility(f_, kF1, &id, 1)->ndb_vers = NCF_PROTOCOL_VERSION;
  ASSERT_EQ(ncf_AliasedNameToId(kX, &id), QBX_STS_OK);
  ncf_fdb_t* other = ncf_add_facility("RT2", Own(), 2, 0, 0);
  ncf_add_node_to_facility(other, kX, &id, 4)->ndb_vers = NCF_PROTOCOL_VERSION;
  // Declarations from them are dropped; a backend's is taken.
  Declare(kF1, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
  Declare(kX, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
  EXPECT_EQ(d_->tree.root, nullptr);
  // A backend's update mask claiming to be a frontend's is dropped too.
  rsc_updmsk_t u;
  u.node = 1;
  Deliver(kB1, rsc_put_updmsk(u));
  EXPECT_TRUE(d_->ems.empty());
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
  EXPECT_NE(Range(150), nullptr);
  // A frontend's server class deletion does not remove the backend.
  Deliver(kF1, rsc_put_delscl(0x01000000));
  EXPECT_NE(Range(150), nullptr);
}

// What a node makes of update masks and key information in its roles: a
// router's view of a node is replaced by each mask it sends, an empty one
// too; a node that is no router keeps no view; key information without
// segments resets a frontend's key definition and completes no requester
// that waits for it.
TEST_F(RoutingRouter, MasksAndKeyInformationReplaceWhatTheNodeKeptInItsRole) {
  const char* kR2 = "10.1.2.11";
  knl_net_full_id_t id;
  ASSERT_EQ(ncf_AliasedNameToId(kR2, &id), QBX_STS_OK);
  ncf_add_node_to_facility(f_, kR2, &id, 2)->ndb_vers = NCF_PROTOCOL_VERSION;
  rsc_updmsk_t full;
  full.node = 2;
  full.user_evtnum[0] = 0x20;
  full.qbx_evtnum[13] = 0x01;
  full.nr_evtnams = 1;
  full.evtnamtab = {2, 'a', 'b'};
  rsc_updmsk_t empty;
  empty.node = 2;
  const uint8_t zero[255] = {};

  // A router: the empty mask replaces the full one, in the one block.
  Deliver(kB1, rsc_put_updmsk(full));
  Deliver(kB1, rsc_put_updmsk(empty));
  ASSERT_EQ(d_->ems.size(), 1u);
  EXPECT_EQ(memcmp(d_->ems[0]->ems_user_evtnum, zero, 255), 0);
  EXPECT_EQ(memcmp(d_->ems[0]->ems_qbx_evtnum, zero, 255), 0);
  EXPECT_EQ(d_->ems[0]->ems_nr_evtnams, 0u);
  EXPECT_TRUE(d_->ems[0]->ems_evtnamtab.empty());
  EXPECT_EQ(f_->fdb_cn_rsc_be_nodes, 1u);

  // A frontend that is no router: the second backend's mask leaves no view.
  const uint32_t flags = d_->fad_flags;
  const auto attr = f_->fdb_attr;
  d_->fad_flags = (flags & ~RSC_FAD_TR) | RSC_FAD_FE;
  f_->fdb_attr |= FDB_AT_IS_FE;
  Deliver(kB2, rsc_put_updmsk(full));
  EXPECT_EQ(d_->ems.size(), 1u);
  EXPECT_EQ(f_->fdb_cn_rsc_be_nodes, 1u);

  // Key information without segments from a router of the facility.
  d_->fe_ksd = {{RSC_KSD_TAG, rsc_dt_ul, 4, 0}};
  d_->fad_fe_access = 5;
  d_->dpbs.push_back(std::make_unique<rsc_dpb_t>());
  rsc_dpb_t* waiting = d_->dpbs.back().get();
  waiting->dpb_dclflg = RSC_DCL_CLIENT;
  waiting->dpb_req_sts = rsc_rs_wait_keyinf;
  waiting->fdb = f_;
  rsc_keyinf_t none;
  none.access = 9;
  DeliverFrom(Node(kR2), f_, rsc_put_keyinf(none));
  EXPECT_TRUE(d_->fe_ksd.empty());
  EXPECT_EQ(d_->fad_fe_access, 9u);
  ASSERT_EQ(d_->dpbs.size(), 1u);
  EXPECT_EQ(d_->dpbs[0]->dpb_req_sts, static_cast<uint32_t>(rsc_rs_wait_keyinf));
  d_->dpbs.clear();
  d_->fad_flags = flags;
  f_->fdb_attr = attr;
}

// A routing message the query manager refuses stops the router with the
// refusal's own text, which says why.
TEST_F(RoutingRouter, ARefusedRoutingMessageStopsWithTheRefusalsText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The texts of the link transport, as its first call registers them.
  nio_register_messages();
  std::vector<uint8_t> too_long(QRM_MAX_MSG + 1, 0);
  too_long[3] = RSC_K_UPDMSK;
  EXPECT_DEATH(rsc_send_qrmmsg({Node(kB1)}, too_long, f_), "Size exceeds link limits");
}

// Only the five routing messages are sent: a message of another type, or
// too short to hold one, is the caller's fault and stops the router.
TEST_F(RoutingRouter, AMessageOfNoRoutingTypeStopsTheSender) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::vector<uint8_t>> cases = {
      {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 6, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1}};
  for (const std::vector<uint8_t>& m : cases)
    EXPECT_DEATH(rsc_send_qrmmsg({Node(kB1)}, m, f_), "rsc__cnvrt_msg\\(\\): bad switch") << m.size();
}

// The dispatcher names each message by its type in its trace, type 0 by
// the "null marker" of its table; a message of type 0 or of a type past
// the table is then traced as unsupported and dropped.
TEST_F(RoutingRouter, TheDispatcherTracesEachMessageByItsTypesName) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  Declare(kB1, 0x01000007, 100, 199, rsc_ps_wt_tr_ok);
  rsc_updmsk_t u;
  u.node = 2;
  Deliver(kB1, rsc_put_updmsk(u));
  Deliver(kB1, rsc_put_delscl(0x01000007));
  Deliver(kB1, {0, 0, 0, 0, 0, 0, 0, 0});
  Deliver(kB1, {0, 0, 0, 6, 0, 0, 0, 0});
  const std::vector<std::string> lines = trace.Since();
  trace.Stop();
  const std::string tail = " from node " + Node(kB1)->ndb_name + " for fac RT1";
  EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(
      lines, {"RSCQRM: msg typ QRMMSG_K_DCLSRV" + tail, "RSCQRM: msg typ QRMMSG_K_UPDMSK" + tail,
              "RSCQRM: msg typ QRMMSG_K_DELSCL" + tail, "RSCQRM: msg typ null marker" + tail,
              "RSCQRM: Unsupported msg typ 0" + tail, "RSCQRM: Unsupported msg typ 6" + tail}))
      << netcfg_testing::TraceCapture::Joined(lines);
  for (const std::string& line : lines) EXPECT_EQ(line.find("RSCQRM: msg typ 6"), std::string::npos) << line;
}

TEST_F(RoutingRouter, AFailedRecoveryStartsAgainWhenItsNodesJournalBecomesAccessible) {
  // BE1 is asked to recover; it reports that the recovery from BE2 failed.
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
  ASSERT_EQ(Block(150, kB1)->bpsb_pst, static_cast<uint32_t>(rsc_ps_lcl_rec));
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_lcl_rec_fail, Id(kB2));
  rsc_bpsb_t* b = Block(150, kB1);
  ASSERT_EQ(b->bpsb_pst, static_cast<uint32_t>(rsc_ps_lcl_rec_fail));  // BE2 is still configured

  // Events that do not name BE2's journal, or are not code 0, change nothing.
  const knl_net_full_id_t b1 = Id(kB1), b2 = Id(kB2);
  EXPECT_EQ(rsc_hdl_jam_event(0, &b1, f_), QBX_STS_OK);
  EXPECT_EQ(rsc_hdl_jam_event(1, &b2, f_), QBX_STS_OK);
  EXPECT_EQ(rsc_hdl_jam_event(0, &b2, nullptr), QBX_STS_OK);
  EXPECT_EQ(b->bpsb_pst, static_cast<uint32_t>(rsc_ps_lcl_rec_fail));
  // BE2's journal is accessible: the recovery from it starts again.
  EXPECT_EQ(rsc_hdl_jam_event(0, &b2, f_), QBX_STS_OK);
  EXPECT_EQ(b->bpsb_pst, static_cast<uint32_t>(rsc_ps_lcl_rec));

  // A failed shadow recovery starts again when another node's backend role
  // is deleted, whatever its recovery node.
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_shd_rec_fail, Id(kB2));
  ASSERT_EQ(b->bpsb_pst, static_cast<uint32_t>(rsc_ps_shd_rec_fail));
  ncf_report_facility(ncf_ev_be_removed, Node(kB2), f_);
  evt_dispatch();
  EXPECT_EQ(b->bpsb_pst, static_cast<uint32_t>(rsc_ps_shd_rec));
}

// The choice of a backend's next state and the restart of failed
// recoveries are traced under their routines' own names, which trace
// conditions select by.
TEST_F(RoutingRouter, TheNextStateAndTheRestartOfRecoveriesAreTracedByTheirRoutinesNames) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_lcl_rec_fail, Id(kB2));
  const knl_net_full_id_t b2 = Id(kB2);
  rsc_hdl_jam_event(0, &b2, f_);
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_shd_rec_fail, Id(kB2));
  ncf_report_facility(ncf_ev_be_removed, Node(kB2), f_);
  evt_dispatch();
  const std::string all = netcfg_testing::TraceCapture::Joined(trace.Since());
  trace.Stop();
  const std::string be = Node(kB1)->ndb_name;
  for (const std::string& want :
       {"update_active_bpsb_state Updating active bpsb state for be " + be + ", krid 16777216, old state ",
        "update_active_bpsb_state Updating active bpsb state for be " + be + ", krid 16777216, new state ",
        "rsc_hdl_jam_event be " + be + " krid 1000000 was waiting to recover from node ",
        "retry_wait_jnl_partitions be " + be + " krid 1000000 was waiting to recover: restart after trim"})
    EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
}

// A router takes declarations: the trace says whether it made the range
// and the backend's block or updated them, and dumps the tree before and
// after; a backend declaring again finds its block.
TEST_F(RoutingRouter, DeclarationsTraceHowTheTreeChanges) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  const struct {
    const char* be;
    std::vector<std::string> want;
  } cases[] = {
      {kB1,
       {"KRB tree dump before updating tree", "First server for RT1", "Creating KRB", "Updating KRB",
        "Creating a new bpsb", "    set_krb_from_bpsbs : KRB_PRV_SEC_NDBPTR set to zero",
        "KRB tree dump after updating tree"}},
      {kB2, {"KRB tree dump before updating tree", "Updating KRB", "Creating a new bpsb", "KRB tree dump after updating tree"}},
      {kB2,
       {"requester's bpsb already created, just return!", "KRB tree dump before updating tree", "Updating KRB",
        "KRB tree dump after updating tree"}},
  };
  for (const auto& c : cases) {
    trace.Since();
    Declare(c.be, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
    std::vector<std::string> lines = trace.Since();
    EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(lines, c.want)) << netcfg_testing::TraceCapture::Joined(lines);
    std::string all = netcfg_testing::TraceCapture::Joined(lines);
    EXPECT_EQ(all.find("Creating KRB") != std::string::npos, c.be == kB1 && c.want.size() == 7) << all;
  }
  trace.Stop();
}

// A backend's server class goes: the tree is dumped before and after it is
// cleaned of that backend.
TEST_F(RoutingRouter, CleaningTheTreeIsDumpedBeforeAndAfter) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  Deliver(kB1, rsc_put_delscl(0x01000000));
  std::vector<std::string> lines = trace.Since();
  trace.Stop();
  EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(
      lines, {"RSC_DELETE_TREE called, facility RT1", "KRB tree dump before cleaning tree",
              "KRB tree dump after cleaning tree", "No more servers for facility RT1"}))
      << netcfg_testing::TraceCapture::Joined(lines);
  EXPECT_EQ(Range(150), nullptr);
}

// A backend leaving a range makes the router choose the range's backends
// again only when it was the primary: a standby goes without a new choice.
TEST_F(RoutingRouter, OnlyTheLossOfTheActiveBackendChoosesAgain) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  const struct {
    const char* leaves;
    uint32_t krid;
    bool chosen_again;
  } cases[] = {{kB2, 0x01000005, false}, {kB1, 0x01000000, true}};
  for (const auto& c : cases) {
    Declare(kB1, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
    Declare(kB2, 0x01000005, 100, 199, rsc_ps_wt_tr_ok);
    ASSERT_EQ(Range(150)->krb_pri_act_bpsbptr, Block(150, kB1));
    netcfg_testing::TraceCapture trace;
    ASSERT_TRUE(trace.Start("RSC<*"));
    Deliver(c.leaves, rsc_put_delscl(c.krid));
    const std::string all = netcfg_testing::TraceCapture::Joined(trace.Since());
    trace.Stop();
    EXPECT_EQ(all.find("set_krb_from_bpsbs") != std::string::npos, c.chosen_again) << c.leaves << "\n" << all;
    ASSERT_NE(Range(150), nullptr);
    EXPECT_EQ(Range(150)->bpsbs.size(), 1u);
    Deliver(c.leaves == kB1 ? kB2 : kB1, rsc_put_delscl(c.leaves == kB1 ? 0x01000005 : 0x01000000));
    evt_dispatch();
    ASSERT_EQ(Range(150), nullptr);
  }
}

// Of two backends of a shadow range at different sites, the one still
// recovering from its partner yields to the one that is active, and the
// trace says which one lags.
TEST_F(RoutingRouter, ALaggingBackendYieldsAndIsTraced) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  rsc_krb_t k;
  k.krb_dclflg = RSC_DCL_SERVER | RSC_DCL_SHADOW;
  rsc_bpsb_t b1, b2;
  for (rsc_bpsb_t* b : {&b1, &b2}) b->bpsb_krbptr = &k;
  b1.bpsb_ndbptr = Node(kB1);
  b2.bpsb_ndbptr = Node(kB2);
  b1.bpsb_cluid.ids[0] = 1;
  b2.bpsb_cluid.ids[0] = 2;
  b1.bpsb_seq_nr = 1;  // declared first
  b2.bpsb_seq_nr = 2;
  const struct {
    uint32_t s1, s2;
    int later;
    const char* trace;
  } cases[] = {
      {rsc_ps_shd_rec, rsc_ps_pri_act, 1, "    bpsb1_lagging: %s in state SHD_REC     is lagging %s in state PRI_ACT    "},
      {rsc_ps_remember, rsc_ps_shd_rec, 0, "    bpsb2_lagging: %s in state SHD_REC     is lagging %s in state REMEMBER   "},
      {rsc_ps_active, rsc_ps_active, 0, nullptr},
  };
  for (const auto& c : cases) {
    b1.bpsb_pst = c.s1;
    b2.bpsb_pst = c.s2;
    trace.Since();
    EXPECT_EQ(bpsb1_later_than_bpsb2(&b1, &b2) != 0, c.later != 0) << c.s1 << " " << c.s2;
    std::vector<std::string> lines = trace.Since();
    const std::string all = netcfg_testing::TraceCapture::Joined(lines);
    if (c.trace) {
      char line[200];
      const bool first = c.later != 0;
      std::snprintf(line, sizeof line, c.trace, (first ? b1 : b2).bpsb_ndbptr->ndb_name.c_str(),
                    (first ? b2 : b1).bpsb_ndbptr->ndb_name.c_str());
      EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(lines, {line})) << all;
    } else {
      EXPECT_EQ(all.find("lagging"), std::string::npos) << all;
    }
  }
  trace.Stop();
}

TEST(RoutingKeyRangeMessage, FormatTwiceThenBothBoundsAligned) {
  struct Case {
    const char* what;
    std::vector<rsc_ksd_t> ksd;
    std::vector<uint8_t> low, high;
    std::string format;
    std::vector<uint8_t> record;
  };
  const std::vector<Case> cases = {
      {"a long word, a word and three characters",
       {{RSC_KSD_TAG, rsc_dt_ul, 4, 0}, {RSC_KSD_TAG, rsc_dt_sw, 2, 4}, {RSC_KSD_TAG, rsc_dt_c, 3, 6}},
       {1, 0, 0, 0, 2, 0, 'a', 'b', 'c'},
       {9, 0, 0, 0, 8, 0, 'x', 'y', 'z'},
       "%UL%SW%3C%UL%SW%3C",
       // low at 0, 4, 6; high's long word aligned to 12; padded to 24
       {1, 0, 0, 0, 2, 0, 'a', 'b', 'c', 0, 0, 0, 9, 0, 0, 0, 8, 0, 'x', 'y', 'z', 0, 0, 0}},
      {"a byte and a twelve-character string",
       {{RSC_KSD_TAG, rsc_dt_sb, 1, 0}, {RSC_KSD_TAG, rsc_dt_c, 12, 1}},
       {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'},
       {0x7F, 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x'},
       "%SB%12C%SB%12C",
       {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l',
        0x7F, 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x'}},
      {"a one-character string and an unsigned word", {{RSC_KSD_TAG, rsc_dt_c, 1, 0}, {RSC_KSD_TAG, rsc_dt_uw, 2, 2}},
       {'a', 1, 0}, {'z', 2, 0}, "%C%UW%C%UW", {'a', 0, 1, 0, 'z', 0, 2, 0}}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> m = rsc_generate_key_msg(c.ksd, c.low.data(), c.high.data());
    std::vector<uint8_t> expected(c.format.begin(), c.format.end());
    expected.push_back(0);
    expected.insert(expected.end(), c.record.begin(), c.record.end());
    EXPECT_EQ(m, expected) << c.what;
  }
}

}  // namespace

namespace {

TEST(RoutingKeyOffsets, TranslatedAlongTheMessageFormatsFields) {
  struct Case {
    const char* what;
    const char* format;
    uint32_t mop_flags;
    std::vector<uint32_t> offsets;  // segments: UW, C of 2, UL
    qbx_status_t expected;
    std::vector<uint32_t> translated;
  };
  // Remote layout with packed flags: a 0, f 4 (1 byte), w 5, s 7 (3), l 10;
  // here: a 0, f 4 (4 bytes), w 8, s 10, l 13.
  const char* kFormat = "%ULa%FL(x,y,z)f%UWw%3Cs%ULl";
  const std::vector<Case> cases = {
      {"packed flags shift what follows", kFormat, DDC_MOP_PACKED, {5, 8, 10}, QBX_STS_OK, {8, 11, 13}},
      {"unpacked flags: a segment starts inside them", kFormat, DDC_MOP_SWAP, {5, 8, 10}, QBX_STS_INCONSTMSGFMT, {}},
      {"a segment inside a long word", kFormat, DDC_MOP_PACKED, {2, 8, 10}, QBX_STS_INCONSTMSGFMT, {}},
      {"a string segment past its field's end", kFormat, DDC_MOP_PACKED, {5, 9, 10}, QBX_STS_INCONSTMSGFMT, {}},
      {"segments out of order", kFormat, DDC_MOP_PACKED, {5, 8, 0}, QBX_STS_BADKSDORDERING, {}},
      {"a format too short for the key", "%ULa%UWw", DDC_MOP_PACKED, {4, 8, 10}, QBX_STS_MSGFMTTOOSHORT, {}},
      {"an object field", "%O(x)o%ULa", DDC_MOP_PACKED, {4, 8, 10}, QBX_STS_UNRECOGMSGFMT, {}},
      {"a flag field without its type", "%FLf%ULa", DDC_MOP_PACKED, {4, 8, 10}, QBX_STS_UNRECOGMSGFMT, {}},
      {"an enumeration left open", "%E(a,b%ULa", DDC_MOP_PACKED, {4, 8, 10}, QBX_STS_UNRECOGMSGFMT, {}},
      {"a huge array", "%4000000000ULa%UWw", DDC_MOP_PACKED, {8, 12, 16}, QBX_STS_OK, {8, 12, 16}}};
  for (const Case& c : cases) {
    std::vector<rsc_ksd_t> ksd = {{RSC_KSD_TAG, rsc_dt_uw, 2, c.offsets[0]},
                                  {RSC_KSD_TAG, rsc_dt_c, 2, c.offsets[1]},
                                  {RSC_KSD_TAG, rsc_dt_ul, 4, c.offsets[2]}};
    const std::vector<rsc_ksd_t> before = ksd;
    EXPECT_EQ(rsc_translate_key_offsets(&ksd, c.format, c.mop_flags), c.expected) << c.what;
    if (c.expected == QBX_STS_OK) {
      for (size_t i = 0; i < ksd.size(); ++i) EXPECT_EQ(ksd[i].ksd_offset, c.translated[i]) << c.what << " " << i;
    } else {
      EXPECT_EQ(ksd, before) << c.what;
    }
  }
}

}  // namespace

// A field of a kind the key walk cannot step over ends the walk, and the
// trace names the kind by its type code.
TEST_F(RoutingRouter, AKeyFieldOfAnUnsupportedKindIsTracedByItsTypeCode) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  const struct {
    const char* format;
    const char* want;
  } cases[] = {
      {"%O(x)o%ULa", "rsc__consume_key: Unsupported data type 11"},
      {"%UL*p%ULa", "rsc__consume_key: Unsupported data type 14"},
  };
  for (const auto& c : cases) {
    trace.Since();
    std::vector<rsc_ksd_t> ksd = {{RSC_KSD_TAG, rsc_dt_ul, 4, 4}};
    EXPECT_EQ(rsc_translate_key_offsets(&ksd, c.format, DDC_MOP_PACKED), QBX_STS_UNRECOGMSGFMT) << c.format;
    std::vector<std::string> lines = trace.Since();
    EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(lines, {c.want})) << netcfg_testing::TraceCapture::Joined(lines);
  }
  trace.Stop();
}

TEST_F(RoutingRouter, KeyOffsetsOfAnotherArchitectureAreTranslatedByTheFirstDescribedMessage) {
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
  // The key definition came from a node whose flag fields are packed: its
  // key follows eight flags in one byte; here they take a long word.
  d_->fad_key_arch = ncf_arch_qbxv2;
  d_->tree.ksd[0].ksd_offset = 1;
  d_->fad_minmsglen = 5;
  const char* fmt = "%FL(a,b,c,d,e,f,g,h)flags%ULkey";
  std::vector<uint8_t> msg(8, 0);
  const uint32_t key = 150;
  memcpy(msg.data() + 4, &key, 4);
  ncf_ndb_t *pri = nullptr, *sec = nullptr;
  uint32_t pk = 0, sk = 0;
  // A format the walk cannot read is refused and changes nothing.
  EXPECT_EQ(rsc_gettxdst(f_, msg.data(), 8, &pri, &pk, &sec, &sk, "%FLflags%ULkey"), QBX_STS_UNRECOGMSGFMT);
  EXPECT_EQ(d_->tree.ksd[0].ksd_offset, 1u);
  EXPECT_EQ(f_->fdb_cn_rsc_gettxdst_key_failure, 1u);
  EXPECT_EQ(f_->fdb_cn_rsc_gettxdst_success, 0u);
  // The range is not routable yet (its backend recovers), but the key at
  // its local offset finds it.
  EXPECT_EQ(rsc_gettxdst(f_, msg.data(), 8, &pri, &pk, &sec, &sk, fmt), QBX_STS_KRRVYINPRG);
  EXPECT_EQ(pri, Node(kB1));
  EXPECT_EQ(pk, 0x01000000u);
  EXPECT_EQ(d_->tree.ksd[0].ksd_offset, 4u);
  EXPECT_EQ(d_->fad_minmsglen, 8u);
  EXPECT_EQ(rsc_gettxdst(f_, msg.data(), 7, &pri, &pk, &sec, &sk, fmt), QBX_STS_INVTXBUFLEN);
  EXPECT_EQ(f_->fdb_cn_rsc_gettxdst_calls, 3u);
  EXPECT_EQ(f_->fdb_cn_rsc_gettxdst_success, 1u);
  EXPECT_EQ(f_->fdb_cn_rsc_gettxdst_key_failure, 1u);
}

TEST_F(RoutingRouter, TheFacilityCountsItsKeyRangesAndTheNodesWhoseEventMasksItHolds) {
  const char* kF1 = "10.1.2.8";
  knl_net_full_id_t id;
  ASSERT_EQ(ncf_AliasedNameToId(kF1, &id), QBX_STS_OK);
  ncf_add_node_to_facility(f_, kF1, &id, 1)->ndb_vers = NCF_PROTOCOL_VERSION;
  // Two ranges, one of them served by both backends.
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
  Declare(kB2, 0x01000005, 100, 199, rsc_ps_wt_tr_ok);
  Declare(kB2, 0x01000006, 300, 399, rsc_ps_wt_tr_ok);
  EXPECT_EQ(f_->fdb_cn_rsc_tr_server_classes, 2u);
  // BE1 leaves 100..199: the range stays with BE2 and is counted once.
  Deliver(kB1, rsc_put_delscl(0x01000000));
  EXPECT_EQ(f_->fdb_cn_rsc_tr_server_classes, 2u);

  // Update masks: a node is counted when its first mask comes.
  rsc_updmsk_t be, fe;
  be.node = 2;
  fe.node = 1;
  Deliver(kB1, rsc_put_updmsk(be));
  Deliver(kB1, rsc_put_updmsk(be));
  Deliver(kB2, rsc_put_updmsk(be));
  Deliver(kF1, rsc_put_updmsk(fe));
  EXPECT_EQ(f_->fdb_cn_rsc_be_nodes, 2u);
  EXPECT_EQ(f_->fdb_cn_rsc_fe_nodes, 1u);

  // BE2 is lost: its mask goes, and with it the two ranges only it served.
  ncf_report_facility(ncf_ev_rtr_be_loss, Node(kB2), f_);
  evt_dispatch();
  EXPECT_EQ(f_->fdb_cn_rsc_be_nodes, 1u);
  EXPECT_EQ(f_->fdb_cn_rsc_tr_server_classes, 0u);
  // Losing BE2 again finds no mask: the count does not wrap.
  ncf_report_facility(ncf_ev_rtr_be_loss, Node(kB2), f_);
  ncf_report_facility(ncf_ev_rtr_fe_loss, Node(kF1), f_);
  ncf_report_facility(ncf_ev_rtr_fe_loss, Node(kF1), f_);
  evt_dispatch();
  EXPECT_EQ(f_->fdb_cn_rsc_be_nodes, 1u);
  EXPECT_EQ(f_->fdb_cn_rsc_fe_nodes, 0u);
  // This node stops being a router: every mask goes.
  ncf_report_facility(ncf_ev_tr_removed, NCF_NDB_SELF, f_);
  evt_dispatch();
  EXPECT_EQ(f_->fdb_cn_rsc_be_nodes, 0u);
  EXPECT_TRUE(d_->ems.empty());
}

TEST_F(RoutingRouter, AnOlderRoutersSegmentTypeWithoutACurrentCodeIsCountedOnItsLink) {
  // A facility where this node is a frontend of an older router.
  const char* kR = "10.1.2.10";
  knl_net_full_id_t id;
  ASSERT_EQ(ncf_AliasedNameToId(kR, &id), QBX_STS_OK);
  ncf_fdb_t* fe = ncf_add_facility("FE3", Own(), 1, 0, 0);
  ncf_add_node_to_facility(fe, Own(), nullptr, 1);
  ncf_ndb_t* tr = ncf_add_node_to_facility(fe, kR, &id, 2);
  tr->ndb_vers = NCF_V2_LAST_VERSION;
  fe->fdb_status |= FDB_ST_STARTED;
  rsc_fad_t* d = rsc_facility_up(fe);
  d->fad_flags |= RSC_FAD_FE;
  // Older key information, little-endian: two segments, one of older type
  // 4 (a 32-bit unsigned) and one of older type 1, which has no current
  // code and is taken as type 0.
  std::vector<uint8_t> v2(RSC_V2_KEYINF_FIXED + 32, 0);
  const uint32_t words[] = {RSC_K_KEYINF, 0, 42, 2, RSC_KSD_TAG, 4, 4, 0, RSC_KSD_TAG, 1, 4, 4};
  memcpy(v2.data(), words, sizeof words);
  DeliverFrom(tr, fe, v2);
  ASSERT_EQ(d->fe_ksd.size(), 2u);
  EXPECT_EQ(d->fe_ksd[0].ksd_dtyp, static_cast<uint32_t>(rsc_dt_ul));
  EXPECT_EQ(d->fe_ksd[1].ksd_dtyp, static_cast<uint32_t>(rsc_dt_ul));
  EXPECT_EQ(tr->ndb_cn_link_cnv_v2_to_v3, 1u);
  EXPECT_EQ(tr->ndb_cn_link_cnv_v3_to_v2, 0u);
  // An older type 1 of two bytes is taken as type 0 too, counted, and the
  // 32-bit type then does not hold it: the message is dropped, the key
  // definition stays.
  const uint32_t narrow[] = {RSC_K_KEYINF, 0, 43, 1, RSC_KSD_TAG, 1, 2, 0};
  std::vector<uint8_t> v2b(RSC_V2_KEYINF_FIXED + 16, 0);
  memcpy(v2b.data(), narrow, sizeof narrow);
  DeliverFrom(tr, fe, v2b);
  EXPECT_EQ(d->fe_ksd.size(), 2u);
  EXPECT_EQ(d->fad_fe_access, 42u);
  EXPECT_EQ(tr->ndb_cn_link_cnv_v2_to_v3, 2u);
  rsc_delete_facility(fe);
}

TEST_F(RoutingRouter, AnOlderBackendsUpdateMaskIsTakenInItsOlderFormAndByteOrder) {
  ncf_ndb_t* b1 = Node(kB1);
  b1->ndb_vers = NCF_V2_LAST_VERSION;
  b1->ndb_attr |= NDB_AT_BENDIAN;
  // Older form, big-endian: kind 2, user event 90, router event 30, names
  // "ab" and "".
  std::vector<uint8_t> v2(RSC_V2_UPDMSK_FIXED + 4, 0);
  v2[3] = RSC_K_UPDMSK;
  v2[11] = 2;
  v2[12 + 90 / 8] = 1 << (90 % 8);
  v2[24 + 30 / 8] = 1 << (30 % 8);
  v2[31] = 2;
  v2[35] = 4;
  const uint8_t names[] = {2, 'a', 'b', 0};
  memcpy(v2.data() + RSC_V2_UPDMSK_FIXED, names, 4);
  Deliver(kB1, v2);
  ASSERT_EQ(d_->ems.size(), 1u);
  const rsc_ems_t& e = *d_->ems[0];
  EXPECT_EQ(e.ems_ndbe, b1);
  EXPECT_EQ(e.kind, 2u);
  EXPECT_EQ(e.ems_user_evtnum[90 / 8], 1 << (90 % 8));
  EXPECT_EQ(e.ems_qbx_evtnum[30 / 8], 1 << (30 % 8));
  EXPECT_EQ(e.ems_nr_evtnams, 2u);
  EXPECT_EQ(e.ems_evtnamtab, std::vector<uint8_t>(names, names + 4));

  // The current form from the older node does not read as its older form:
  // dropped, the block unchanged.
  rsc_updmsk_t now;
  now.node = 2;
  Deliver(kB1, rsc_put_updmsk(now));
  EXPECT_EQ(d_->ems[0]->ems_nr_evtnams, 2u);
  // A declaration has no older form: dropped.
  Declare(kB1, 0x01000000, 100, 199, rsc_ps_wt_tr_ok);
  EXPECT_EQ(d_->tree.root, nullptr);
}

// The conversion of an older peer's message traces the whole type word,
// read in the peer's byte order, whatever the type: a word of no older
// type is not taken for the type of its lowest byte.
TEST_F(RoutingRouter, AnOlderPeersMessageIsTracedByItsWholeTypeWord) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  ncf_ndb_t* b1 = Node(kB1);
  b1->ndb_vers = NCF_V2_LAST_VERSION;
  const struct {
    bool big;
    uint8_t word[4];
    const char* traced;
  } cases[] = {
      {false, {1, 0, 0, 0}, "1"},
      {false, {4, 1, 0, 0}, "260"},
      {true, {1, 0, 0, 4}, "16777220"},
      {true, {0, 0, 1, 5}, "261"},
  };
  for (const auto& c : cases) {
    if (c.big)
      b1->ndb_attr |= NDB_AT_BENDIAN;
    else
      b1->ndb_attr &= ~NDB_AT_BENDIAN;
    std::vector<uint8_t> v2(RSC_V2_UPDMSK_FIXED + 4, 0);
    memcpy(v2.data(), c.word, 4);
    v2[c.big ? 11 : 8] = 2;
    netcfg_testing::TraceCapture trace;
    ASSERT_TRUE(trace.Start("RSC<*"));
    DeliverFrom(b1, f_, v2);
    const std::vector<std::string> lines = trace.Since();
    trace.Stop();
    const std::string want = std::string("rsc__cnv_from_v2: msg typ ") + c.traced + " from node " + b1->ndb_name;
    const auto has = [&](const std::string& l) { return l.find(want) != std::string::npos; };
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), has))
        << want << "\n" << netcfg_testing::TraceCapture::Joined(lines);
  }
}

TEST(RoutingOlderForms, UpdateMasksAndKeyInformationInBothByteOrders) {
  rsc_updmsk_t u;
  u.node = 1;
  u.user_evtnum[11] = 0x80;  // user event 95: the last an older peer has
  u.user_evtnum[12] = 0x01;  // user event 96: beyond it
  u.qbx_evtnum[3] = 0x40;    // router event 30
  u.qbx_evtnum[4] = 0x01;    // router event 32: beyond
  u.nr_evtnams = 1;
  u.evtnamtab = {3, 'x', 'y', 'z'};
  rsc_keyinf_t k;
  k.access = 0xA1B2C3D4;
  k.ksd = {{RSC_KSD_TAG, rsc_dt_sw, 2, 6}, {RSC_KSD_TAG, rsc_dt_c, 5, 8}, {RSC_KSD_TAG, rsc_dt_uq, 8, 16}};
  for (bool big : {false, true}) {
    const std::vector<uint8_t> um = rsc_put_updmsk(u);
    std::vector<uint8_t> v2, back;
    uint32_t unmapped = 0;
    ASSERT_EQ(rsc_cnv_to_v2(um.data(), static_cast<uint32_t>(um.size()), big, &v2, &unmapped), QBX_STS_OK);
    ASSERT_EQ(v2.size(), RSC_V2_UPDMSK_FIXED + 4u);
    EXPECT_EQ(v2[big ? 3 : 0], RSC_K_UPDMSK) << big;
    EXPECT_EQ(v2[big ? 11 : 8], 1) << big;
    ASSERT_EQ(rsc_cnv_from_v2(v2.data(), static_cast<uint32_t>(v2.size()), big, &back, &unmapped), QBX_STS_OK);
    rsc_updmsk_t ub;
    ASSERT_EQ(rsc_get_updmsk(back.data(), static_cast<uint32_t>(back.size()), &ub), QBX_STS_OK);
    EXPECT_EQ(ub.user_evtnum[11], 0x80);
    EXPECT_EQ(ub.user_evtnum[12], 0);
    EXPECT_EQ(ub.qbx_evtnum[3], 0x40);
    EXPECT_EQ(ub.qbx_evtnum[4], 0);
    EXPECT_EQ(ub.evtnamtab, u.evtnamtab);

    const std::vector<uint8_t> km = rsc_put_keyinf(k);
    ASSERT_EQ(rsc_cnv_to_v2(km.data(), static_cast<uint32_t>(km.size()), big, &v2, &unmapped), QBX_STS_OK);
    ASSERT_EQ(v2.size(), RSC_V2_KEYINF_FIXED + 48u);
    // The word segment's type is the older code 7, in the peer's order.
    EXPECT_EQ(v2[RSC_V2_KEYINF_FIXED + (big ? 7 : 4)], 7) << big;
    ASSERT_EQ(rsc_cnv_from_v2(v2.data(), static_cast<uint32_t>(v2.size()), big, &back, &unmapped), QBX_STS_OK);
    rsc_keyinf_t kb;
    ASSERT_EQ(rsc_get_keyinf(back.data(), static_cast<uint32_t>(back.size()), &kb), QBX_STS_OK);
    EXPECT_EQ(kb.access, k.access);
    EXPECT_EQ(kb.ksd, k.ksd);
    EXPECT_EQ(unmapped, 0u);

    // Messages without an older form.
    const std::vector<uint8_t> dm = rsc_put_delscl(7);
    EXPECT_EQ(rsc_cnv_to_v2(dm.data(), 12, big, &v2, &unmapped), QBX_STS_FUNCNOTSUP);
  }
  // Type codes both ways, with the ones the other side lacks.
  struct Code {
    uint32_t current, older;
  };
  for (const Code& c : std::vector<Code>{{rsc_dt_ul, 4}, {rsc_dt_ub, 2}, {rsc_dt_sl, 8}, {rsc_dt_sb, 6},
                                         {rsc_dt_uw, 3}, {rsc_dt_sw, 7}, {rsc_dt_c, 14}, {rsc_dt_sq, 9},
                                         {rsc_dt_uq, 5}}) {
    bool mapped = false;
    EXPECT_EQ(rsc_dtyp_to_v2(c.current, &mapped), c.older);
    EXPECT_TRUE(mapped);
    EXPECT_EQ(rsc_dtyp_from_v2(c.older, &mapped), c.current);
    EXPECT_TRUE(mapped);
  }
  bool mapped = true;
  EXPECT_EQ(rsc_dtyp_to_v2(15, &mapped), 14u);
  EXPECT_TRUE(mapped);
  EXPECT_EQ(rsc_dtyp_from_v2(21, &mapped), static_cast<uint32_t>(rsc_dt_c));
  EXPECT_EQ(rsc_dtyp_to_v2(13, &mapped), 4u);
  EXPECT_FALSE(mapped);
  EXPECT_EQ(rsc_dtyp_from_v2(1, &mapped), static_cast<uint32_t>(rsc_dt_ul));
  EXPECT_FALSE(mapped);
}

// The trace lines written up to a stop, on the standard error output of
// the process that stops.
netcfg_testing::TraceCapture* g_dying_trace = nullptr;
void PrintTraceAtTheStop(uint32_t, const char*, const char*, unsigned) {
  if (g_dying_trace) std::fprintf(stderr, "%s", netcfg_testing::TraceCapture::Joined(g_dying_trace->Since()).c_str());
}

// The conversion routine as the query manager calls it for an older peer:
// the older form in the peer's byte order when it fits the room given, a
// refusal for a message without an older form, and segment types the older
// form lacks sent as its 4 and counted (its stop on a type that is no
// routing message's is below).
TEST(RoutingOlderForms, TheOutgoingConversionRoutineFitsItsRoomAndKnowsOnlyTheFiveTypes) {
  rsc_updmsk_t u;
  u.node = 2;
  u.nr_evtnams = 1;
  u.evtnamtab = {2, 'a', 'b'};
  const std::vector<uint8_t> um = rsc_put_updmsk(u);
  const std::vector<uint8_t> dm = rsc_put_delscl(7);
  struct Case {
    const char* what;
    const std::vector<uint8_t>* msg;
    bool big;
    uint32_t room;
    qbx_status_t expected;
  };
  const uint32_t need = RSC_V2_UPDMSK_FIXED + 3;
  for (const Case& c : {Case{"update mask, little-endian", &um, false, need, QBX_STS_OK},
                        Case{"update mask, big-endian", &um, true, need + 10, QBX_STS_OK},
                        Case{"update mask, a byte too little room", &um, false, need - 1, QBX_STS_INVMSGFMT},
                        Case{"delete server class", &dm, false, 1000, QBX_STS_FUNCNOTSUP}}) {
    ncf_ndb_t n;
    n.ndb_name = "10.9.9.9";
    n.ndb_vers = NCF_V2_LAST_VERSION;
    if (c.big) n.ndb_attr |= NDB_AT_BENDIAN;
    std::vector<uint8_t> out(c.room + 8, 0xEE);
    uint32_t len = c.room;
    EXPECT_EQ(rsc__cnv_to_v2(&n, nullptr, 0, c.msg->data(), static_cast<uint32_t>(c.msg->size()), out.data(), &len),
              c.expected)
        << c.what;
    if (c.expected != QBX_STS_OK) {
      EXPECT_EQ(len, c.room) << c.what;
      EXPECT_EQ(out[0], 0xEE) << c.what;
      continue;
    }
    std::vector<uint8_t> v2;
    uint32_t unmapped = 0;
    ASSERT_EQ(rsc_cnv_to_v2(c.msg->data(), static_cast<uint32_t>(c.msg->size()), c.big, &v2, &unmapped), QBX_STS_OK);
    ASSERT_EQ(len, v2.size()) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + len), v2) << c.what;
  }
  // Key information with segment types the older form lacks: each goes
  // as the older 4 and is counted in the peer's link counter; 15 has the
  // older 14, as the character type has.
  rsc_keyinf_t k;
  k.access = 3;
  k.ksd = {{RSC_KSD_TAG, rsc_dt_c, 5, 0}, {RSC_KSD_TAG, 15, 4, 5}, {RSC_KSD_TAG, 13, 1, 9}, {RSC_KSD_TAG, 7, 4, 10}};
  const std::vector<uint8_t> km = rsc_put_keyinf(k);
  for (bool big : {false, true}) {
    ncf_ndb_t n;
    n.ndb_name = "10.9.9.9";
    n.ndb_vers = NCF_V2_LAST_VERSION;
    if (big) n.ndb_attr |= NDB_AT_BENDIAN;
    std::vector<uint8_t> out(200, 0);
    uint32_t len = static_cast<uint32_t>(out.size());
    ASSERT_EQ(rsc__cnv_to_v2(&n, nullptr, 0, km.data(), static_cast<uint32_t>(km.size()), out.data(), &len),
              QBX_STS_OK)
        << big;
    ASSERT_EQ(len, RSC_V2_KEYINF_FIXED + 16 * 4u) << big;
    const uint32_t older[] = {14, 14, 4, 4};
    for (uint32_t i = 0; i < 4; ++i) {
      const uint8_t* d = out.data() + RSC_V2_KEYINF_FIXED + 16 * i;
      const uint32_t code = big ? ncf_wire::GetNet32(d + 4) : ncf_wire::Get32(d + 4);
      EXPECT_EQ(code, older[i]) << big << " segment " << i;
      EXPECT_EQ(big ? ncf_wire::GetNet32(d + 8) : ncf_wire::Get32(d + 8), k.ksd[i].ksd_length) << big << " " << i;
    }
    EXPECT_EQ(n.ndb_cn_link_cnv_v3_to_v2, 2u) << big;
  }
  // The types are counted as the older form is made, before its fit: a
  // room a byte too small refuses the message and still counts them.
  ncf_ndb_t n;
  n.ndb_name = "10.9.9.9";
  n.ndb_vers = NCF_V2_LAST_VERSION;
  std::vector<uint8_t> out(200, 0xEE);
  uint32_t len = RSC_V2_KEYINF_FIXED + 16 * 4u - 1;
  EXPECT_EQ(rsc__cnv_to_v2(&n, nullptr, 0, km.data(), static_cast<uint32_t>(km.size()), out.data(), &len),
            QBX_STS_INVMSGFMT);
  EXPECT_EQ(len, RSC_V2_KEYINF_FIXED + 16 * 4u - 1);
  EXPECT_EQ(out[0], 0xEE);
  EXPECT_EQ(n.ndb_cn_link_cnv_v3_to_v2, 2u);
}

// The outgoing conversion stops on a type that is no routing message's
// (only the routing code's own sender reaches it), after its trace of the
// message's type and node, which comes first whatever the type.
TEST_F(RoutingRouter, TheOutgoingConversionTracesBeforeItStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<uint8_t> other = rsc_put_delscl(7);
  other[3] = 6;
  ncf_ndb_t n;
  n.ndb_name = "10.9.9.9";
  n.ndb_vers = NCF_V2_LAST_VERSION;
  uint8_t out[200];
  uint32_t len = sizeof out;
  EXPECT_DEATH(
      {
        netcfg_testing::TraceCapture trace;
        if (err_global_trace_id && trace.Start("RSC<*")) {
          g_dying_trace = &trace;
          knl_set_fatal_handler(PrintTraceAtTheStop);
        }
        rsc__cnv_to_v2(&n, nullptr, 0, other.data(), 12, out, &len);
      },
      err_global_trace_id ? "rsc__cnv_to_v2: msg typ 6 from node 10\\.9\\.9\\.9.*rsc__cnv_to_v2\\(\\): bad switch"
                          : "rsc__cnv_to_v2\\(\\): bad switch");
}

TEST(RoutingOlderForms, ReadersRefuseWhatDoesNotAddUp) {
  rsc_updmsk_t u;
  u.node = 2;
  u.nr_evtnams = 1;
  u.evtnamtab = {1, 'q'};
  rsc_keyinf_t k;
  k.ksd = {{RSC_KSD_TAG, rsc_dt_ul, 4, 0}};
  std::vector<uint8_t> um, km;
  uint32_t unmapped = 0;
  const std::vector<uint8_t> ucur = rsc_put_updmsk(u), kcur = rsc_put_keyinf(k);
  ASSERT_EQ(rsc_cnv_to_v2(ucur.data(), static_cast<uint32_t>(ucur.size()), false, &um, &unmapped), QBX_STS_OK);
  ASSERT_EQ(rsc_cnv_to_v2(kcur.data(), static_cast<uint32_t>(kcur.size()), false, &km, &unmapped), QBX_STS_OK);
  auto with = [](std::vector<uint8_t> m, size_t at, uint32_t v) {
    memcpy(m.data() + at, &v, 4);
    return m;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> msg;
    qbx_status_t expected;
  };
  std::vector<uint8_t> padded = um;
  padded.resize(padded.size() + 4);
  const std::vector<Case> cases = {
      {"update mask as sent", um, QBX_STS_OK},
      {"update mask with the older record's padding", padded, QBX_STS_OK},
      {"table longer than the message", with(um, 32, 3), QBX_STS_PROTOCOL},
      {"table far shorter than the message", with(padded, 32, 0), QBX_STS_PROTOCOL},
      {"name count off", with(um, 28, 2), QBX_STS_PROTOCOL},
      {"kind 3", with(um, 8, 3), QBX_STS_PROTOCOL},
      {"cut in the fixed part", std::vector<uint8_t>(um.begin(), um.begin() + 30), QBX_STS_PROTOCOL},
      {"key information as sent", km, QBX_STS_OK},
      {"huge segment count", with(km, 12, 0x10000001u), QBX_STS_PROTOCOL},
      {"segments past the end", with(km, 12, 2), QBX_STS_PROTOCOL},
      {"a segment of another length than its type's", with(km, 16 + 8, 3), QBX_STS_PROTOCOL},
      {"a segment's tag", with(km, 16, 0), QBX_STS_PROTOCOL},
      {"a declaration", with(km, 0, RSC_K_DCLSRV), QBX_STS_FUNCNOTSUP},
      {"four bytes", std::vector<uint8_t>(4, 1), QBX_STS_PROTOCOL}};
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(rsc_cnv_from_v2(c.msg.data(), static_cast<uint32_t>(c.msg.size()), false, &out, &unmapped), c.expected)
        << c.what;
  }
}

namespace {

// A backend engine of facility BK1 whose router 10.1.2.4 is reachable.
class RoutingBackend : public ::testing::Test {
 protected:
  static constexpr const char* kTr = "10.1.2.4";
  void SetUp() override {
    netcfg_testing::StartEngineProcess();
    rsc_startup();
    evt_dispatch();
    f_ = ncf_add_facility("BK1", Own(), 4, 0, 0);
    ncf_add_node_to_facility(f_, Own(), nullptr, 4);
    knl_net_full_id_t id;
    ASSERT_EQ(ncf_AliasedNameToId(kTr, &id), QBX_STS_OK);
    tr_ = ncf_add_node_to_facility(f_, kTr, &id, 2);
    tr_->ndb_vers = NCF_PROTOCOL_VERSION;
    ncf_find_facb(tr_, f_)->fac_event_bits |= EV_BE_RTR_GAIN;
    f_->fdb_status |= FDB_ST_STARTED;
    d_ = rsc_facility_up(f_);
  }
  void TearDown() override {
    // The transaction manager's key ranges of the facility go with it, as
    // the engine's facility loss takes them.
    crm_the_backend().ncf_event(ncf_ev_fac_loss, f_, nullptr);
    for (auto& p : d_->ppbs) rsc_free_krid(p->ppb_krid);
    d_->ppbs.clear();
    rsc_delete_facility(f_);
    evt_dispatch();
    ncf_reset_databases();
  }
  // The transaction manager serves key range `kr_id` of the facility with
  // a server (one not yet told its channel is open, so given no work).
  void Serve(uint32_t kr_id) {
    static uint32_t channel = 0;
    crm_the_backend().add_server(f_, kr_id, 0x5E5E, ++channel, 0x4242, 0, false);
  }
  // A partition in `state` whose master router asks for `asked`.
  rsc_ppb_t* Partition(uint32_t state, uint32_t flags = 0, uint32_t asked = rsc_ps_wt_tr_ok) {
    auto p = std::make_unique<rsc_ppb_t>();
    EXPECT_EQ(rsc_get_next_krid(flags ? rsc_krid_be_call_out : rsc_krid_range, &p->ppb_krid), QBX_STS_OK);
    p->ppb_fdbptr = f_;
    p->ppb_pst = state;
    p->ppb_dclflg = RSC_DCL_SERVER | flags;
    auto t = std::make_unique<rsc_tpsb_t>();
    t->tpsb_ndbptr = tr_;
    t->tpsb_ppbptr = p.get();
    t->tpsb_pst = asked;
    p->ppb_master_tpsb = t.get();
    p->tpsbs.push_back(std::move(t));
    d_->ppbs.push_back(std::move(p));
    return d_->ppbs.back().get();
  }

  // The router's link comes up; what is sent to it waits on the link.
  void ConnectRouter() {
    ncf_find_facb(tr_, f_)->fac_rfn = 9;
    tr_->ndb_status |= NDB_CONNECTED | NDB_CONNECTING;
    ncf_incr_reasons(ncf_ev_be_rtr_gain, tr_, ncf_find_facb(tr_, f_));
  }
  // The routers' addresses have no names: the name service is not asked.
  struct NoNames {
    decltype(knl_ws.gethostbyaddr_hs) lookup = knl_ws.gethostbyaddr_hs;
    NoNames() { knl_ws.gethostbyaddr_hs = [](uint32_t, char*, size_t) { return -1; }; }
    ~NoNames() { knl_ws.gethostbyaddr_hs = lookup; }
  };
  // `count` more routers of the facility, their links up; what is sent to
  // them waits on the links.
  void AddConnectedRouters(int count, std::vector<ncf_ndb_t*>* routers) {
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "10.1.%d.%d", 10 + i / 200, 1 + i % 200);
      knl_net_full_id_t id;
      ASSERT_EQ(ncf_AliasedNameToId(name, &id), QBX_STS_OK);
      ncf_ndb_t* n = ncf_add_node_to_facility(f_, name, &id, 2);
      n->ndb_vers = NCF_PROTOCOL_VERSION;
      ncf_fac_t* fac = ncf_find_facb(n, f_);
      fac->fac_event_bits |= EV_BE_RTR_GAIN;
      fac->fac_rfn = 9;
      n->ndb_status |= NDB_CONNECTED | NDB_CONNECTING;
      ncf_incr_reasons(ncf_ev_be_rtr_gain, n, fac);
      routers->push_back(n);
    }
  }
  void DisconnectRouter() {
    qrm_hdl_nodeunconfig(tr_);
    nio_break_link(tr_);
    tr_->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
  }
  // The last message of a kind that waits for the router, read by `get`.
  template <typename T>
  bool SentToRouter(qbx_status_t (*get)(const uint8_t*, uint32_t, T*), T* out) {
    bool found = false;
    for (const std::vector<uint8_t>& pkt : netcfg_testing::LinkPackets(tr_)) {
      qrm_msg_hdr_t h;
      const uint8_t* msg = nullptr;
      uint32_t len = 0;
      if (qrm_get_packet(pkt.data(), static_cast<uint32_t>(pkt.size()), 0, 0, &h, &msg, &len) == QBX_STS_OK &&
          get(msg, len, out) == QBX_STS_OK)
        found = true;
    }
    return found;
  }

  ncf_fdb_t* f_ = nullptr;
  ncf_ndb_t* tr_ = nullptr;
  rsc_fad_t* d_ = nullptr;
};

// The facility's routing data lasts until the facility is lost (event 3):
// the deletion's own event (6) leaves it, so the role losses raised with
// the deletion still reach the partitions. Every configuration event scans
// the partitions before its own action.
TEST_F(RoutingBackend, TheDataLastsUntilTheFacilityIsLostAndEventsScanThePartitionsFirst) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  rsc_ppb_t* p = Partition(rsc_ps_active);
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  ncf_cbd_t own{NCF_NDB_SELF, f_}, router{tr_, f_};
  evt_gen(env_sbs_ncf, ncf_ev_fac_del, &own, sizeof own);
  evt_gen(env_sbs_ncf, ncf_ev_be_rtr_loss, &router, sizeof router);
  evt_dispatch();
  std::vector<std::string> lines = trace.Since();
  EXPECT_EQ(rsc_get_fad_or_null(f_), d_);
  EXPECT_TRUE(p->tpsbs.empty()) << netcfg_testing::TraceCapture::Joined(lines);
  EXPECT_EQ(netcfg_testing::TraceCapture::Joined(lines).find("no fad found"), std::string::npos)
      << netcfg_testing::TraceCapture::Joined(lines);
  evt_gen(env_sbs_ncf, ncf_ev_be_removed, &own, sizeof own);
  evt_dispatch();
  lines = trace.Since();
  trace.Stop();
  char krid[32];
  std::snprintf(krid, sizeof krid, " - Krid %X", p->ppb_krid);
  EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(lines, {krid, "Deleting BE role BK1"}))
      << netcfg_testing::TraceCapture::Joined(lines);
}

// A facility gains its routing data once: a second gain of a facility
// whose data is there is an internal error.
TEST_F(RoutingBackend, ASecondGainOfTheFacilityStopsTheProcess) {
  ncf_cbd_t own{NCF_NDB_SELF, f_};
  EXPECT_DEATH(
      {
        evt_gen(env_sbs_ncf, ncf_ev_fac_gain, &own, sizeof own);
        evt_dispatch();
      },
      "rscncfev.c: FAD already exisits for this FACID");
}

// Only a router keeps its frontends' and backends' event masks: a node that
// is no router of the facility leaves a lost frontend or backend alone (no
// event-mask update, no dump of one); once it is a router it updates them.
TEST_F(RoutingBackend, OnlyARouterUpdatesTheEventMasksOfALostFrontendOrBackend) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  ASSERT_EQ(d_->fad_flags & RSC_FAD_TR, 0u);
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  ncf_cbd_t lost{tr_, f_};
  const std::string kUpdate = "EMS dump before node loss update";
  for (uint32_t code : {ncf_ev_rtr_fe_loss, ncf_ev_rtr_be_loss}) {
    SCOPED_TRACE(code);
    d_->fad_flags &= ~RSC_FAD_TR;
    evt_gen(env_sbs_ncf, code, &lost, sizeof lost);
    evt_dispatch();
    std::string lines = netcfg_testing::TraceCapture::Joined(trace.Since());
    EXPECT_EQ(lines.find(kUpdate), std::string::npos) << lines;
    d_->fad_flags |= RSC_FAD_TR;
    evt_gen(env_sbs_ncf, code, &lost, sizeof lost);
    evt_dispatch();
    lines = netcfg_testing::TraceCapture::Joined(trace.Since());
    EXPECT_NE(lines.find(kUpdate), std::string::npos) << lines;
  }
  trace.Stop();
  d_->fad_flags &= ~RSC_FAD_TR;
}

// The own node is known by its own entry's address.
TEST_F(RoutingBackend, TheOwnNodeIsTheOneWithTheOwnEntrysAddress) {
  knl_net_full_id_t own{}, other{};
  ASSERT_EQ(ncf_get_node_adr(NCF_NDB_SELF, &own), NCF_S_NORMAL);
  ASSERT_EQ(ncf_get_node_adr(tr_, &other), NCF_S_NORMAL);
  EXPECT_TRUE(my_own_node(&own));
  EXPECT_FALSE(my_own_node(&other));
  EXPECT_TRUE(rsc_node_in_cluster(&own));
}

// The senders of the update mask and of the key information are reached
// only while the facility has its routing data: without it they stop.
TEST_F(RoutingBackend, TheMaskAndKeySendersStopWithoutTheFacilitysData) {
  const struct {
    const char* what;
    void (*send)(ncf_fdb_t*);
  } cases[] = {
      {"frontend update mask", [](ncf_fdb_t* f) { rsc_send_updmsk(f, 1); }},
      {"backend update mask", [](ncf_fdb_t* f) { rsc_send_updmsk(f, 2); }},
      {"key information", [](ncf_fdb_t* f) { rsc_send_keyinf(f, {NCF_NDB_SELF}); }},
  };
  for (const auto& c : cases)
    EXPECT_DEATH(
        {
          rsc_delete_facility(f_);
          c.send(f_);
          std::fprintf(stderr, "still running\n");
          std::exit(0);
        },
        "rsclocal\\.c: FAD entry not found for this facid\\.")
        << c.what;
}

// The update mask of a backend reaches every one of its routers, also
// beyond the 512 nodes of the other routing lists.
TEST_F(RoutingBackend, TheUpdateMaskReachesRoutersBeyondFiveHundredAndTwelve) {
  NoNames no_names;
  std::vector<ncf_ndb_t*> routers;
  ASSERT_NO_FATAL_FAILURE(AddConnectedRouters(600, &routers));
  rsc_send_updmsk(f_, 2);
  size_t reached = 0;
  for (ncf_ndb_t* n : routers) {
    for (const std::vector<uint8_t>& pkt : netcfg_testing::LinkPackets(n)) {
      qrm_msg_hdr_t h;
      const uint8_t* msg = nullptr;
      uint32_t len = 0;
      rsc_updmsk_t u;
      if (qrm_get_packet(pkt.data(), static_cast<uint32_t>(pkt.size()), 0, 0, &h, &msg, &len) == QBX_STS_OK &&
          rsc_get_updmsk(msg, len, &u) == QBX_STS_OK) {
        ++reached;
        break;
      }
    }
    qrm_hdl_nodeunconfig(n);
    nio_break_link(n);
    n->ndb_status &= ~(NDB_CONNECTED | NDB_CONNECTING);
  }
  EXPECT_EQ(reached, routers.size());
}

// A server declaration of `name` (31 characters at most) in partition `p`,
// or a requester's when `p` is null.
static void AddDeclaration(rsc_fad_t* d, rsc_ppb_t* p, const std::string& name) {
  auto dp = std::make_unique<rsc_dpb_t>();
  dp->dpb_dclflg = p ? RSC_DCL_SERVER : RSC_DCL_CLIENT;
  dp->dpb_evtnam = name;
  dp->dpb_user_evtnum[0] = 1;
  if (p) {
    dp->ppb = p;
    dp->dpb_krid = p->ppb_krid;
  }
  dp->fdb = d->fad_facid;
  d->dpbs.push_back(std::move(dp));
}

static std::string ChannelName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "CHANNEL_%023d", i);  // 31 characters
  return name;
}

// Thousands of servers of few channel names: the update mask carries each
// name once, so it still fits one message and the router learns every name.
TEST_F(RoutingBackend, TheUpdateMaskCarriesEachChannelNameOnce) {
  ConnectRouter();
  rsc_ppb_t* p = Partition(rsc_ps_active);
  for (int i = 0; i < 2100; ++i) AddDeclaration(d_, p, ChannelName(i % 40));
  AddDeclaration(d_, p, "");
  AddDeclaration(d_, p, "");
  rsc_send_updmsk(f_, 2);
  rsc_updmsk_t u;
  const bool found = SentToRouter(rsc_get_updmsk, &u);
  DisconnectRouter();
  d_->dpbs.clear();
  ASSERT_TRUE(found);
  EXPECT_EQ(u.nr_evtnams, 41u);
  std::vector<uint8_t> expected;
  for (int i = 0; i < 40; ++i) {
    const std::string n = ChannelName(i);
    expected.push_back(static_cast<uint8_t>(n.size()));
    expected.insert(expected.end(), n.begin(), n.end());
  }
  expected.push_back(0);  // the nameless servers
  EXPECT_EQ(u.evtnamtab, expected);
  EXPECT_EQ(u.user_evtnum[0], 1);
}

// A backend's declaration names its site by the node's cluster id.
TEST_F(RoutingBackend, ADeclarationCarriesTheNodesClusterId) {
  std::snprintf(env_node_counters.knlsys_cluster_id, sizeof env_node_counters.knlsys_cluster_id, "%s",
                "BACKEND.standalone");
  ConnectRouter();
  rsc_ppb_t* p = Partition(rsc_ps_wt_quorum);
  rsc_update_ppb_state(p, rsc_ps_wt_tr_ok, nullptr);  // reported to the master router
  // The declaration among what went to the router (an update mask follows).
  rsc_dclsrv_t m;
  const bool found = SentToRouter(rsc_get_dclsrv, &m);
  DisconnectRouter();
  ASSERT_TRUE(found);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m.cluid), sizeof m.cluid).c_str(),
            std::string("BACKEND.standalone"));
}

// A declaration sent for one router block: to that block's router, with the
// block's recovery node and the partition's state (a catching-up partition
// as a secondary), and in the partition's history as a send to the master
// router or to another.
TEST_F(RoutingBackend, ABlocksDeclarationGoesToItsRouterAndIntoThePartitionsHistory) {
  ConnectRouter();
  const struct {
    bool master;
    uint32_t pst, sent;
    uint32_t kind;
  } cases[] = {{true, rsc_ps_wt_tr_ok, rsc_ps_wt_tr_ok, rsc_send_dclsrv_master},
               {false, rsc_ps_catchup, rsc_ps_sec_act, rsc_send_dclsrv_other}};
  for (const auto& c : cases) {
    rsc_ppb_t* p = Partition(c.pst);
    p->ppb_seq_nr = 3;
    rsc_tpsb_t* t = p->ppb_master_tpsb;
    if (!c.master) p->ppb_master_tpsb = nullptr;
    knl_net_full_id_t rvy;
    ASSERT_EQ(ncf_AliasedNameToId("10.1.2.9", &rvy), QBX_STS_OK);
    t->tpsb_rvy_be = rvy;
    rsc_prt_counter_t* pc = rsc_counters(p->ppb_krid);
    ASSERT_NE(pc, nullptr);
    const uint32_t at = pc->bpt_call_hist.next;
    rsc_send_dclsrv(t);
    rsc_dclsrv_t m;
    ASSERT_TRUE(SentToRouter(rsc_get_dclsrv, &m)) << c.master;
    EXPECT_EQ(m.krid, p->ppb_krid) << c.master;
    EXPECT_EQ(m.pst, c.sent) << c.master;
    EXPECT_EQ(m.seq_nr, 3) << c.master;
    EXPECT_EQ(knl_net_compare_ids(&m.rvy_be, &rvy), 0) << c.master;
    EXPECT_EQ(pc->bpt_call_hist.hist[at], c.kind) << c.master;
    EXPECT_EQ(pc->bpt_call_state_hist.hist[at], c.pst) << c.master;
    EXPECT_EQ(pc->bpt_call_seqnr_hist.hist[at], 3u) << c.master;
    EXPECT_STREQ(pc->bpt_call_node_hist.hist[at], tr_->ndb_name.c_str()) << c.master;
  }
  DisconnectRouter();
}

// How the next state of a partition was found, as the routing trace says
// it: by its master router while it recovers, by every router once it is in
// service, with the asks that do not count named.
TEST_F(RoutingBackend, TheNextStateTracesWhoseViewDecides) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  const struct {
    uint32_t state, asked;
    std::vector<std::string> want;
  } cases[] = {
      {rsc_ps_wt_tr_ok, rsc_ps_lcl_rec_cpl, {"Using master tpsb's view when krid %d in rvy state WT_TR_OK   "}},
      {rsc_ps_active,
       rsc_ps_lcl_rec_cpl,
       {"Using all tpsb's to get new state for krid %d in state ACTIVE     ",
        "set_ppb_from_tpsb's ignores tpsb state  LCL_REC_CPL !!!!"}},
  };
  for (const auto& c : cases) {
    rsc_ppb_t* p = Partition(c.state, 0, c.asked);
    trace.Since();
    rsc_set_ppb_from_tpsbs(p);
    std::vector<std::string> want;
    for (const std::string& w : c.want) {
      char line[200];
      std::snprintf(line, sizeof line, w.c_str(), p->ppb_krid);
      want.push_back(line);
    }
    std::vector<std::string> lines = trace.Since();
    EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(lines, want)) << netcfg_testing::TraceCapture::Joined(lines);
  }
  trace.Stop();
}

// A recovery that every router's view decides on counts its scans afresh.
TEST_F(RoutingBackend, ARecoveryTheRoutersDecideOnCountsItsScansAfresh) {
  knl_net_full_id_t me, other;
  ncf_get_node_adr(NCF_NDB_SELF, &me);
  ncf_get_node_adr(tr_, &other);
  const struct {
    uint32_t asked, flags;
    const knl_net_full_id_t* from;
    bool local;
  } cases[] = {
      {rsc_ps_lcl_rec, 0, &me, true},
      {rsc_ps_shd_rec, RSC_DCL_SHADOW, &other, false},
  };
  for (const auto& c : cases) {
    rsc_ppb_t* p = Partition(rsc_ps_active, c.flags, c.asked);
    p->tpsbs.front()->tpsb_rvy_be = *c.from;
    rsc_prt_counter_t* pc = rsc_counters(p->ppb_krid);
    ASSERT_NE(pc, nullptr);
    pc->rsc_lcl_rvy_scanned = pc->rsc_shd_rvy_scanned = 5;
    rsc_set_ppb_from_tpsbs(p);
    EXPECT_EQ(p->ppb_pst, c.asked);
    EXPECT_EQ(c.local ? pc->rsc_lcl_rvy_scanned : pc->rsc_shd_rvy_scanned, 1u) << c.asked;
    EXPECT_EQ(c.local ? pc->rsc_shd_rvy_scanned : pc->rsc_lcl_rvy_scanned, 5u) << c.asked;
    evt_dispatch();
  }
}

TEST_F(RoutingBackend, RecoveryReportsMoveThePartitionOn) {
  enum Report { kComplete, kIncomplete, kFailed };
  struct Case {
    const char* what;
    uint32_t state, flags;
    Report report;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"local recovery complete", rsc_ps_lcl_rec, 0, kComplete, rsc_ps_lcl_rec_cpl},
      {"a call-out partition's recovery complete", rsc_ps_lcl_rec, RSC_DCL_BE_CALL_OUT, kComplete, rsc_ps_active},
      {"shadow recovery complete", rsc_ps_shd_rec, 0, kComplete, rsc_ps_shd_rec_cpl},
      {"local recovery incomplete", rsc_ps_lcl_rec, 0, kIncomplete, rsc_ps_lcl_rec_icpl},
      {"shadow recovery incomplete", rsc_ps_shd_rec, 0, kIncomplete, rsc_ps_shd_rec_icpl},
      {"local recovery from this node failed", rsc_ps_lcl_rec, 0, kFailed, rsc_ps_lcl_rec_fail},
      {"shadow recovery failed", rsc_ps_shd_rec, 0, kFailed, rsc_ps_shd_rec_fail},
      {"catch-up failed", rsc_ps_catchup, 0, kFailed, rsc_ps_shd_rec_fail},
      {"a report in service changes nothing", rsc_ps_active, 0, kComplete, rsc_ps_active}};
  for (const Case& c : cases) {
    rsc_ppb_t* p = Partition(c.state, c.flags);
    ncf_get_node_adr(NCF_NDB_SELF, &p->ppb_rvy_be);
    const uint32_t krid = p->ppb_krid;
    if (c.report == kComplete) { EXPECT_EQ(rsc_rcvrycmpl(f_, krid), QBX_STS_OK); }
    if (c.report == kIncomplete) { EXPECT_EQ(rsc_rcvryincmpl(f_, krid, knl_net_full_id_t{}, 3), QBX_STS_OK); }
    if (c.report == kFailed) { EXPECT_EQ(rsc_rcvryfail(f_, krid), QBX_STS_OK); }
    EXPECT_EQ(p->ppb_pst, c.expected) << c.what;
    // What the partition reports goes to its master router.
    if (c.expected < rsc_ps_catchup) { EXPECT_EQ(p->ppb_master_tpsb->tpsb_pst, c.expected) << c.what; }
    evt_dispatch();
  }
  // A report for a partition that has gone is ignored.
  EXPECT_EQ(rsc_rcvrycmpl(f_, 0x01000123), QBX_STS_OK);
}

TEST_F(RoutingBackend, ACatchUpEndsAndTheRoutersDecideTheSecondarysState) {
  // The secondary catches up; its router asks it to be the active secondary.
  rsc_ppb_t* p = Partition(rsc_ps_catchup, RSC_DCL_SHADOW, rsc_ps_sec_act);
  p->ppb_master_tpsb = nullptr;
  EXPECT_EQ(rsc_rcvrycmpl(f_, p->ppb_krid), QBX_STS_OK);
  EXPECT_EQ(p->ppb_pst, static_cast<uint32_t>(rsc_ps_sec_act));
  EXPECT_EQ(rsc_counters(p->ppb_krid)->rsc_be_state, static_cast<uint32_t>(rsc_ps_sec_act));
}

TEST_F(RoutingBackend, AShadowPartitionRecoversLocallyOnlyFromItsSiteAndFromItsPartnerOnlyOutside) {
  knl_net_full_id_t me, other;
  ncf_get_node_adr(NCF_NDB_SELF, &me);
  ncf_get_node_adr(tr_, &other);  // a node whose journal is not reachable here
  struct Case {
    const char* what;
    uint32_t flags, state;
    const knl_net_full_id_t* node;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"local recovery from this node", RSC_DCL_SHADOW, rsc_ps_lcl_rec, &me, rsc_ps_lcl_rec},
      {"local recovery from another site", RSC_DCL_SHADOW, rsc_ps_lcl_rec, &other, rsc_ps_lcl_rec_icpl},
      {"no standby: local recovery from another node",
       RSC_DCL_SHADOW | RSC_DCL_NO_STANDBY, rsc_ps_lcl_rec, &other, rsc_ps_lcl_rec_icpl},
      {"an unshadowed partition recovers from any node", 0, rsc_ps_lcl_rec, &other, rsc_ps_lcl_rec},
      {"shadow recovery from the partner's site", RSC_DCL_SHADOW, rsc_ps_shd_rec, &other, rsc_ps_shd_rec},
      {"shadow recovery from this node", RSC_DCL_SHADOW, rsc_ps_shd_rec, &me, rsc_ps_shd_rec_icpl}};
  for (const Case& c : cases) {
    rsc_ppb_t* p = Partition(rsc_ps_wt_tr_ok);
    p->ppb_dclflg |= c.flags;
    const rsc_prt_counter_t* pc = rsc_counters(p->ppb_krid);
    const uint32_t scanned = pc->rsc_lcl_rvy_scanned + pc->rsc_shd_rvy_scanned;
    rsc_update_ppb_state(p, c.state, c.node);
    EXPECT_EQ(p->ppb_pst, c.expected) << c.what;
    EXPECT_EQ(rsc_counters(p->ppb_krid)->rsc_be_state, c.expected) << c.what;
    // Only a recovery that runs is counted; one refused is reported.
    const uint32_t now = pc->rsc_lcl_rvy_scanned + pc->rsc_shd_rvy_scanned;
    EXPECT_EQ(now - scanned, c.expected == c.state ? 1u : 0u) << c.what;
    if (c.expected != c.state) { EXPECT_EQ(p->ppb_master_tpsb->tpsb_pst, c.expected) << c.what; }
    evt_dispatch();
  }
}

TEST_F(RoutingBackend, AnIncompleteRecoveryGoesOnFromTheNextNode) {
  rsc_ppb_t* p = Partition(rsc_ps_lcl_rec);
  const uint32_t before = rsc_counters(p->ppb_krid)->rsc_lcl_rvy_scanned;
  knl_net_full_id_t next;
  ncf_get_node_adr(tr_, &next);
  EXPECT_EQ(rsc_rcvryincmpl(f_, p->ppb_krid, next, 7), QBX_STS_OK);
  EXPECT_EQ(p->ppb_pst, static_cast<uint32_t>(rsc_ps_lcl_rec));
  EXPECT_EQ(knl_net_compare_ids(&p->ppb_rvy_be, &next), 0);
  EXPECT_EQ(rsc_counters(p->ppb_krid)->rsc_lcl_rvy_scanned, before + 1);
  // Recovering from another node's journal is the transaction manager's:
  // the partition waits for its report.
  evt_dispatch();
  EXPECT_EQ(p->ppb_pst, static_cast<uint32_t>(rsc_ps_lcl_rec));
  EXPECT_EQ(rsc_rcvrycmpl(f_, p->ppb_krid), QBX_STS_OK);
  EXPECT_EQ(p->ppb_pst, static_cast<uint32_t>(rsc_ps_lcl_rec_cpl));
}

TEST_F(RoutingBackend, TheTransactionManagerFollowsThePartitionsState) {
  knl_net_full_id_t other, own;
  ncf_get_node_adr(tr_, &other);
  ncf_get_node_adr(NCF_NDB_SELF, &own);
  struct Case {
    const char* what;
    uint32_t state;
    bool from_other;
    uint32_t kr_state;                 // the transaction manager's state of the key range
    const knl_net_full_id_t* rec_be;  // the node its recovery asks (null: none runs)
    uint32_t after;                    // the partition once the event loop ran
  };
  const Case cases[] = {
      {"local recovery from another node's journal", rsc_ps_lcl_rec, true, 0, &other, rsc_ps_lcl_rec},
      {"local recovery without a node recovers from the own journal", rsc_ps_lcl_rec, false, 0, &own, rsc_ps_lcl_rec},
      {"standby waits for a recovery node", rsc_ps_standby, false, 0, nullptr, rsc_ps_standby},
      {"active", rsc_ps_active, false, 2, nullptr, rsc_ps_active},
      {"secondary", rsc_ps_sec_act, false, 3, nullptr, rsc_ps_sec_act},
      {"primary", rsc_ps_pri_act, false, 4, nullptr, rsc_ps_pri_act},
      {"remembering primary alone", rsc_ps_remember, false, 5, nullptr, rsc_ps_remember},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rsc_ppb_t* p = Partition(rsc_ps_wt_tr_ok);
    crm_the_backend().set_kr_state(p->ppb_krid, f_, 2, nullptr);
    rsc_update_ppb_state(p, c.state, c.from_other ? &other : nullptr);
    evt_dispatch();
    const crm_kr_block* k = crm_the_backend().find_krb(p->ppb_krid);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->kr_state, c.kr_state);
    EXPECT_EQ(k->rec_next_tx_state != 2, c.rec_be != nullptr);
    if (c.rec_be) {
      EXPECT_EQ(knl_net_compare_ids(&k->rec_be, c.rec_be), 0);
    }
    EXPECT_EQ(p->ppb_pst, c.after);
  }
}

TEST_F(RoutingBackend, TheLastLocalRecoveryNodeIsNotTheShadowPartners) {
  knl_net_full_id_t me, other;
  ncf_get_node_adr(NCF_NDB_SELF, &me);
  ncf_get_node_adr(tr_, &other);
  rsc_ppb_t* p = Partition(rsc_ps_wt_tr_ok);
  p->ppb_dclflg |= RSC_DCL_SHADOW;
  rsc_update_ppb_state(p, rsc_ps_lcl_rec, nullptr);
  EXPECT_EQ(knl_net_compare_ids(&p->ppb_last_lcl_rvy_be, &me), 0);
  // Recovering from the partner afterwards names the partner as the
  // recovery node, not as the last local one.
  rsc_update_ppb_state(p, rsc_ps_shd_rec, &other);
  EXPECT_EQ(p->ppb_pst, static_cast<uint32_t>(rsc_ps_shd_rec));
  EXPECT_EQ(knl_net_compare_ids(&p->ppb_rvy_be, &other), 0);
  // As SHOW PARTITION /BACKEND asks for it, through the information class
  // of the key range that serves the partition.
  InfoAnswers("bpt", "");
  Serve(p->ppb_krid);
  char own_name[256] = "";
  knl_net_id_to_name(&me, own_name, sizeof own_name);
  std::vector<std::string> answers;
  EXPECT_EQ(api_info::Answer("bpt", "", "*", "ppb_krid,last_lcl_rec_be",
                             [&](const std::string& data) {
                               answers.push_back(data);
                               return QBX_STS_OK;
                             }),
            QBX_STS_OK);
  char krid[16];
  std::snprintf(krid, sizeof krid, "%X", p->ppb_krid);
  bool found = false;
  for (const std::string& a : answers) {
    const std::string first = a.substr(0, a.find('\0'));
    if (first.find(krid) == std::string::npos) continue;
    found = true;
    EXPECT_EQ(a.substr(first.size() + 1), std::string(own_name) + '\0');
  }
  EXPECT_TRUE(found) << krid;
  evt_dispatch();
}

TEST_F(RoutingBackend, AShadowedPartitionThatLosesItsQuorumStopsInTheTransactionManager) {
  // The primary serves alone, remembering for its partner; its router asks
  // it to go on so.
  f_->fdb_attr |= FDB_AT_IS_BE;
  quo_hdl_fac_gain(f_);
  quo_qri_t* q = find_qri_for_fac_and_role(f_, quo_role_backend);
  ASSERT_NE(q, nullptr);
  q->quorum_state = quo_quorate;
  rsc_ppb_t* p = Partition(rsc_ps_remember, 0, rsc_ps_remember);
  p->ppb_dclflg |= RSC_DCL_SHADOW;
  crm_the_backend().set_kr_state(p->ppb_krid, f_, 5, nullptr);
  rsc_set_ppb_from_tpsbs(p);
  EXPECT_EQ(p->ppb_pst, static_cast<uint32_t>(rsc_ps_remember));
  ASSERT_NE(crm_the_backend().find_krb(p->ppb_krid), nullptr);
  EXPECT_EQ(crm_the_backend().find_krb(p->ppb_krid)->kr_state, 5u);
  // The backend finds itself in a minority: the key range stops in the
  // transaction manager, and the partition waits, recovered, for the routers.
  q->quorum_state = quo_minority;
  ncf_fdb_t* f = f_;
  evt_gen(env_sbs_quo, quo_ev_be_state, &f, sizeof f);
  evt_dispatch();
  EXPECT_EQ(p->ppb_pst, static_cast<uint32_t>(rsc_ps_lcl_rec_cpl));
  EXPECT_EQ(p->ppb_master_tpsb->tpsb_pst, static_cast<uint32_t>(rsc_ps_lcl_rec_cpl));
  const crm_kr_block* k = crm_the_backend().find_krb(p->ppb_krid);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->kr_state, 0u);
  // No recovery runs: it waits for a new declaration.
  EXPECT_EQ(k->rec_next_tx_state, 2u);
  quo_forget_facility(f_);
}

TEST_F(RoutingBackend, AMessageIsInTheKeyRangeBetweenItsBounds) {
  rsc_ppb_t* p = Partition(rsc_ps_active);
  rsc_ksd_t seg;
  seg.ksd_dtyp = rsc_dt_ul;
  seg.ksd_length = 4;
  seg.ksd_offset = 2;
  p->ppb_krd.ksd = {seg};
  auto key = [](uint32_t v) {
    std::vector<uint8_t> b(4);
    memcpy(b.data(), &v, 4);
    return b;
  };
  p->ppb_krd.low = key(100);
  p->ppb_krd.high = key(199);
  auto msg = [&](uint32_t v) {
    std::vector<uint8_t> m = {'h', 'd'};
    const std::vector<uint8_t> k = key(v);
    m.insert(m.end(), k.begin(), k.end());
    return m;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> m;
    qbx_status_t want;
  };
  const Case cases[] = {
      {"low bound", msg(100), QBX_STS_OK},      {"high bound", msg(199), QBX_STS_OK},
      {"inside", msg(150), QBX_STS_OK},         {"below", msg(99), QBX_STS_NODSTFND},
      {"above", msg(200), QBX_STS_NODSTFND},    {"shorter than the key", {'h', 'd', 1}, QBX_STS_OK},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rsc_enq_in_key_range(f_, p->ppb_krid, c.m.data(), static_cast<uint32_t>(c.m.size())), c.want) << c.what;
  const std::vector<uint8_t> outside = msg(500);
  EXPECT_EQ(rsc_enq_in_key_range(f_, p->ppb_krid + 1000, outside.data(), 6), QBX_STS_NODSTFND);  // not here
  rsc_ppb_t* callout = Partition(rsc_ps_active, RSC_DCL_BE_CALL_OUT);
  callout->ppb_krd = p->ppb_krd;
  EXPECT_EQ(rsc_enq_in_key_range(f_, callout->ppb_krid, outside.data(), 6), QBX_STS_OK);
  // An id of a call-out kind holds the message whether its partition is
  // still there or not.
  for (uint32_t kind : {2u, 3u, 4u})
    EXPECT_EQ(rsc_enq_in_key_range(f_, (kind << 24) | 0x4711u, outside.data(), 6), QBX_STS_OK) << kind;
}

}  // namespace

TEST_F(RoutingBackend, AServersProcessCountsItsRolesAndTheirEnd) {
  // A server channel of process 4242, confirmed, in a partition that
  // recovered locally.
  uint32_t page = 0, slot = 0;
  ASSERT_EQ(rsc_allocate_process_counters(4242, 77, &page, &slot), QBX_STS_OK);
  rsc_ppb_t* p = Partition(rsc_ps_lcl_rec_cpl);
  p->servers = 1;
  auto dp = std::make_unique<rsc_dpb_t>();
  dp->dpb_pid = 4242;
  dp->dpb_mhqid = 77;
  dp->dpb_chan = 1;
  dp->dpb_dclflg = RSC_DCL_SERVER;
  dp->dpb_flags = 1;  // told of its declaration
  dp->dpb_krid = p->ppb_krid;
  dp->ppb = p;
  dp->fdb = f_;
  d_->dpbs.push_back(std::move(dp));
  const rsc_prc_cntr_t* c = rsc_get_process_counters(4242);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(rsc_get_process_counters(4243), nullptr);

  // Standby, then active: one of each; staying standby counts no more.
  rsc_update_ppb_state(p, rsc_ps_standby, nullptr);
  rsc_update_ppb_state(p, rsc_ps_standby, nullptr);
  EXPECT_EQ(c->rsc_standby_decl, 1u);
  rsc_update_ppb_state(p, rsc_ps_active, nullptr);
  EXPECT_EQ(c->rsc_primary_decl, 1u);
  EXPECT_EQ(c->rsc_primary_undecl, 0u);

  // The application closes the channel while its partition is active.
  uint32_t close[6] = {4242, 77, 1, 0, 0, 0};
  evt_gen(env_sbs_api, API_EVT_APP2ACP_CLOSE_SERVER, close, sizeof close);
  evt_dispatch();
  EXPECT_TRUE(d_->dpbs.empty());
  EXPECT_EQ(c->rsc_primary_undecl, 1u);
  EXPECT_EQ(c->rsc_standby_undecl, 0u);
  EXPECT_EQ(c->rsc_requester_decl, 0u);
  rsc_deallocate_process_counters(77);
  EXPECT_EQ(rsc_get_process_counters(4242), nullptr);
}

// The test program's link sends the messages the engine hands the node's
// applications through this recorder first.
struct AppMessage {
  uint32_t fac_id, flags, ipchdl, channel;
  std::vector<uint8_t> bytes;
};
static std::vector<AppMessage> g_app_messages;
extern "C" void __real__Z23api_send_acp_msg_to_appjjjjPK15ipc_msg_array_t(uint32_t, uint32_t, uint32_t, uint32_t,
                                                                          const ipc_msg_array_t*);
extern "C" void __wrap__Z23api_send_acp_msg_to_appjjjjPK15ipc_msg_array_t(uint32_t fac_id, uint32_t flags,
                                                                          uint32_t ipchdl, uint32_t channel,
                                                                          const ipc_msg_array_t* pieces) {
  AppMessage m{fac_id, flags, ipchdl, channel, {}};
  for (const ipc_msg_array_t* a = pieces; a->msgptr_p; ++a) {
    const auto* from = static_cast<const uint8_t*>(a->msgptr_p);
    m.bytes.insert(m.bytes.end(), from, from + a->msglen);
  }
  g_app_messages.push_back(std::move(m));
  __real__Z23api_send_acp_msg_to_appjjjjPK15ipc_msg_array_t(fac_id, flags, ipchdl, channel, pieces);
}

// A partition's change of state reaches each subscribed channel as a router
// event of the facility, in a queue of the channel's kind.
TEST_F(RoutingBackend, AStandbyEventToAChannelCarriesItsFacility) {
  ASSERT_NE(f_->fdb_id, 0u);
  rsc_ppb_t* p = Partition(rsc_ps_lcl_rec_cpl);
  const struct {
    uint32_t chan, dclflg, flags;
  } channels[] = {{1, RSC_DCL_SERVER, 0}, {2, RSC_DCL_CLIENT, 1}};
  for (const auto& c : channels) {
    auto dp = std::make_unique<rsc_dpb_t>();
    dp->dpb_pid = 4250;
    dp->dpb_mhqid = 78;
    dp->dpb_chan = c.chan;
    dp->dpb_dclflg = c.dclflg;
    dp->dpb_flags = 1;  // told of its declaration
    dp->dpb_qbx_evtnum[109 / 8] |= 1u << (109 % 8);
    dp->dpb_krid = p->ppb_krid;
    dp->ppb = p;
    dp->fdb = f_;
    d_->dpbs.push_back(std::move(dp));
  }
  p->servers = 2;
  g_app_messages.clear();
  rsc_update_ppb_state(p, rsc_ps_standby, nullptr);
  std::vector<const AppMessage*> events;
  for (const AppMessage& m : g_app_messages)
    if (m.bytes.size() >= 60 && m.bytes[48] == 109) events.push_back(&m);
  ASSERT_EQ(events.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const AppMessage& m = *events[i];
    uint32_t words[5];
    std::memcpy(words, m.bytes.data(), sizeof words);
    EXPECT_EQ(words[0], channels[i].chan);
    EXPECT_EQ(words[1], f_->fdb_id);  // the facility, bytes 4 to 7
    EXPECT_EQ(words[2], 5u);          // a router event
    EXPECT_EQ(words[4], 0u);          // no data
    EXPECT_EQ(m.bytes.size(), 60u);
    EXPECT_EQ(m.fac_id, f_->fdb_id);
    EXPECT_EQ(m.flags, channels[i].flags);
    EXPECT_EQ(m.ipchdl, 78u);
    EXPECT_EQ(m.channel, channels[i].chan);
  }
  d_->dpbs.clear();
}

// A block of transaction ids asked for on a client's channel waits, when the
// link takes nothing, in a client channel's queue of the facility (the kind
// that the facility's client fullness and a forced close read).
TEST_F(RoutingBackend, ATidBlockWaitsAsAClientChannelsMessageOfItsFacility) {
  ASSERT_NE(f_->fdb_id, 0u);
  crm_startup();
  uint32_t request[5] = {4251, 79, 3, 0, f_->fdb_id};  // pid, IPC handle, channel, sequence, facility
  g_app_messages.clear();
  evt_gen(env_sbs_api, crm_api_get_tid, request, sizeof request);
  evt_dispatch();
  ASSERT_EQ(g_app_messages.size(), 1u);
  const AppMessage& m = g_app_messages.front();
  EXPECT_EQ(m.fac_id, f_->fdb_id);
  EXPECT_EQ(m.flags, 1u);
  EXPECT_EQ(m.ipchdl, 79u);
  ASSERT_GE(m.bytes.size(), 12u);
  uint32_t words[3];
  std::memcpy(words, m.bytes.data(), sizeof words);
  EXPECT_EQ(words[1], f_->fdb_id);
  EXPECT_EQ(words[2], 14u);
  // The same message where the link takes nothing.
  api_waitq_t queues(api_waitq_t::ports_t{[](uint32_t, const ipc_msg_array_t*) { return false; },
                                          [](int32_t, const api_msg_close_t&) {}});
  const ipc_msg_array_t pieces[2] = {{m.bytes.data(), static_cast<uint32_t>(m.bytes.size())}, {nullptr, 0}};
  queues.send(m.fac_id, m.flags, m.ipchdl, m.channel, pieces);
  ASSERT_EQ(queues.queues().size(), 1u);
  EXPECT_EQ(queues.queues().front().kind, 1u);
  EXPECT_EQ(queues.queues().front().fac_id, f_->fdb_id);
}

// The open reply names the counter block of the declaration's process: the
// block it already has, or, for a process without one, a block made then,
// once. Nothing else is made.
TEST_F(RoutingBackend, TheOpenReplyNamesTheProcessCounterBlockAndMakesOneOnlyWhenThereIsNone) {
  auto processes = [] {
    uint32_t context = 0, n = 0;
    while (rsc_get_next_prc(&context)) ++n;
    return n;
  };
  uint32_t page = 0, slot = 0;
  ASSERT_EQ(rsc_allocate_process_counters(4260, 80, &page, &slot), QBX_STS_OK);
  const uint32_t before = processes();
  rsc_dpb_t known;
  known.dpb_pid = 4260;
  known.dpb_mhqid = 80;
  known.dpb_chan = 1;
  rsc_dpb_t without;  // of a process without a block
  without.dpb_pid = 4261;
  without.dpb_mhqid = 81;
  without.dpb_chan = 2;
  struct Case {
    const char* what;
    const rsc_dpb_t* dpb;
    uint32_t processes_after;
  };
  const Case cases[] = {{"has a block", &known, before},
                        {"has none", &without, before + 1},
                        {"has the one just made", &without, before + 1}};
  uint32_t made_page = 0, made_slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t got_page = 99, got_slot = 99;
    ASSERT_EQ(rsc_get_prc_ctr_page_and_offset(c.dpb, &got_page, &got_slot), QBX_STS_OK);
    EXPECT_EQ(processes(), c.processes_after);
    if (c.dpb == &known) {
      EXPECT_EQ(got_page, page);
      EXPECT_EQ(got_slot, slot);
    } else if (made_page == 0) {
      made_page = got_page;
      made_slot = got_slot;
      EXPECT_NE(std::make_pair(got_page, got_slot), std::make_pair(page, slot));
    } else {
      EXPECT_EQ(got_page, made_page);
      EXPECT_EQ(got_slot, made_slot);
    }
    EXPECT_NE(rsc_get_process_counters(c.dpb->dpb_pid), nullptr);
    // The reply carries the same page and slot, bytes 68 to 75.
    g_app_messages.clear();
    rsc_return_declare_status(c.dpb->dpb_mhqid, c.dpb->dpb_chan, f_, QBX_STS_OK, c.dpb, true);
    ASSERT_EQ(g_app_messages.size(), 1u);
    ASSERT_GE(g_app_messages.front().bytes.size(), 76u);
    uint32_t sent[2];
    std::memcpy(sent, g_app_messages.front().bytes.data() + 68, sizeof sent);
    EXPECT_EQ(sent[0], got_page);
    EXPECT_EQ(sent[1], got_slot);
    EXPECT_EQ(processes(), c.processes_after);
  }
  rsc_deallocate_process_counters(80);
  rsc_deallocate_process_counters(81);
  EXPECT_EQ(processes(), before - 1);
}

// A declaration of process `pid` on the facility of `d` (a server's of
// partition `p`, or a client's without one).
rsc_dpb_t* AddDeclaration(rsc_fad_t* d, ncf_fdb_t* f, uint32_t pid, uint32_t flags, rsc_ppb_t* p = nullptr) {
  auto dp = std::make_unique<rsc_dpb_t>();
  dp->dpb_pid = pid;
  dp->dpb_dclflg = flags;
  if (p) dp->dpb_krid = p->ppb_krid;
  dp->ppb = p;
  dp->fdb = f;
  d->dpbs.push_back(std::move(dp));
  return d->dpbs.back().get();
}

// A backend's partition leads to the views of its routers.
TEST_F(RoutingBackend, APartitionAnswersTheViewsOfItsRouters) {
  rsc_ppb_t* p = Partition(rsc_ps_active, 0, rsc_ps_standby);
  Serve(p->ppb_krid);
  char krid[16];
  std::snprintf(krid, sizeof krid, "%X", p->ppb_krid);
  EXPECT_EQ(InfoAnswers("bpt", "ppb_krid,tpsb_ndbptr,tpsb_pst.prt_ps,#rsc_tpsb_t"),
            (std::vector<std::vector<std::string>>{{krid, tr_->ndb_name, "rsc_ps_standby", "1"}}));
}

// A partition answers every field its records hold as their descriptions
// give them: its own, its counters', its routers' views' and, through a
// view's pointer, the partition again.
TEST_F(RoutingBackend, APartitionAnswersTheDescribedFieldsOfItsRecords) {
  rsc_ppb_t* p = Partition(rsc_ps_active, 0, rsc_ps_standby);
  Serve(p->ppb_krid);
  p->ppb_access = 3;
  rsc_prt_counter_t* c = rsc_counters(p->ppb_krid);
  c->rsc_lcl_rvy_scanned = 17;
  c->partition_epoch = 9;
  const std::string krid = std::to_string(p->ppb_krid);
  EXPECT_EQ(InfoAnswers("bpt", "ppb_pst.prt_ps,rsc_lcl_rvy_scanned,partition_epoch,#rsc_prt_counter_t,"
                               "tpsb_ppbptr.ppb_krid,tpsb_ppbptr.ppb_pst.prt_ps,bpt_state_hist.hist0,ppb_access"),
            (std::vector<std::vector<std::string>>{
                {"rsc_ps_active", "17", "9", "1", krid, "rsc_ps_active", "?bpt_state_hist.hist0?", "3"}}));
}

// A server's declaration answers every field of its description that it
// holds, and those of its partition, through the partition's pointers too.
TEST_F(RoutingBackend, AServersDeclarationAnswersTheFieldsOfItsDescription) {
  rsc_ppb_t* p = Partition(rsc_ps_active);
  p->ppb_access = 3;
  rsc_dpb_t* dp = AddDeclaration(d_, f_, 0x4242, RSC_DCL_SERVER, p);
  dp->dpb_mhqid = 21;
  dp->dpb_req_access = 8;
  dp->dpb_flags = 1;
  EXPECT_EQ(InfoAnswers("srv", "dpb_mhqid,dpb_req_access,dpb_flags.dclsts_sent,ppb_access,ppb_fdbptr.fdb_id,"
                               "ppb_master_tpsb.tpsb_pst.prt_ps,dpb_evtnam.x"),
            (std::vector<std::vector<std::string>>{
                {"21", "8", "yes", "3", std::to_string(f_->fdb_id), "rsc_ps_wt_tr_ok", "?dpb_evtnam.x?"}}));
  d_->dpbs.clear();
}

// Each class walks the objects its first path leads to: a facility is a
// facility declaration record of the routing core, in the order the records
// were made (a facility not gained here has none), with its facility
// entry, the entry's memberships and the record's key segments behind it;
// a backend partition is a key range the transaction manager serves, named
// by its id, with the partition of its facility's declaration, the
// partition's counters, the routers' views of it and their nodes.
TEST_F(RoutingBackend, EachClassWalksTheObjectsOfItsFirstPath) {
  ncf_fdb_t* later = ncf_add_facility("BK3", Own(), 4, 0, 0);
  ncf_fdb_t* earlier = ncf_add_facility("BK4", Own(), 2, 0, 0);  // a router's
  ncf_add_facility("BK2", Own(), 4, 0, 0);  // not gained: no declaration record
  rsc_facility_up(earlier);
  rsc_facility_up(later);
  rsc_ppb_t* served = Partition(rsc_ps_active);
  rsc_ppb_t* unserved = Partition(rsc_ps_active);
  Serve(served->ppb_krid);
  constexpr uint32_t kCallOut = 0x04000001;  // a key range with no partition
  Serve(kCallOut);
  auto hex = [](uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return std::string(text);
  };
  const std::string kr = std::to_string(served->ppb_krid);
  const std::string router = tr_->ndb_name;
  struct Case {
    const char* cls;
    std::string selitm, selval, items;
    std::vector<std::vector<std::string>> answers;
  };
  const Case cases[] = {
      {"fac", "", "", "$name,#,#rsc_fad_t,#ncf_fdb_t,#ncf_fac_t,fad_flags.be,fdb_id",
       {{"BK1", "1", "1", "1", "2", "yes", std::to_string(f_->fdb_id)},
        {"BK4", "1", "1", "1", "0", "no", std::to_string(earlier->fdb_id)},
        {"BK3", "1", "1", "1", "0", "yes", std::to_string(later->fdb_id)}}},
      {"fac", "$name", "bk2", "fdb_id", {}},
      {"bpt", "", "",
       "$name,fac_id,ppb_krid,#rsc_ppb_t,#rsc_prt_counter_t,#crm_server_block,pid,tpsb_ndbptr,#rsc_tpsb_t,ndb_name,"
       "#ncf_ndb_t",
       {{kr, "BK1", hex(served->ppb_krid), "1", "1", "1", "4242", router, "1", router, "1"},
        {std::to_string(kCallOut), "BK1", "", "0", "1", "1", "4242", "", "0", "", "0"}}},
      {"bpt", "$name", kr, "ppb_krid", {{hex(served->ppb_krid)}}},
      {"bpt", "ppb_krid", hex(unserved->ppb_krid), "#", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InfoAnswersOf(c.cls, c.selitm, c.selval, c.items.c_str()), c.answers) << c.cls << " " << c.items;
  rsc_delete_facility(earlier);
  rsc_delete_facility(later);
}

// Only a facility's and a link's selections are compared in upper case; a
// server's, a client's and a partition's are compared as they are.
TEST_F(RoutingBackend, OnlyFacilitiesAndLinksAreSelectedWithoutRegardToCase) {
  AddDeclaration(d_, f_, 0xAB42, RSC_DCL_SERVER, Partition(rsc_ps_active));
  Serve(d_->ppbs.back()->ppb_krid);
  AddDeclaration(d_, f_, 0xCD01, RSC_DCL_CLIENT);
  struct Case {
    const char* cls;
    const char* selitm;
    const char* selval;
    size_t answers;
  };
  const Case cases[] = {
      {"srv", "$name", "AB4*", 1}, {"srv", "$name", "ab4*", 0}, {"cli", "$name", "CD01", 1},
      {"cli", "$name", "cd01", 0}, {"bpt", "fac_id", "BK1", 1},  {"bpt", "fac_id", "bk1", 0},
      {"fac", "$name", "bk*", 1},  {"fac", "$name", "BK1", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InfoAnswersOf(c.cls, c.selitm, c.selval, "#").size(), c.answers) << c.cls << " " << c.selval;
  d_->dpbs.clear();
}

// Each place the owners tell for their records' fields holds a field of
// the description in the field's size (or a narrower boolean or unsigned
// value).
TEST_F(RoutingBackend, EveryToldPlaceHoldsItsDescribedField) {
  InfoAnswers("bpt", "");
  for (const char* type : {"ncf_ndb_t", "ncf_fdb_t", "ncf_fac_t", "ncf_rcb_t", "rsc_fad_t", "rsc_krb_t", "rsc_bpsb_t",
                           "rsc_dpb_t", "rsc_ppb_t"})
    EXPECT_EQ(api_info::UnreadPlaces(type), std::vector<std::string>{}) << type;
}

// The records that the information classes read through their
// descriptions hold those fields at the places the descriptions give.
TEST_F(RoutingBackend, RecordsReadThroughTheirDescriptionsHoldTheirFieldsAsDescribed) {
  InfoAnswers("bpt", "");
  crm_init_ddc_data();
#define AT(T, field) \
  { #T, #field, [] { static T r; return reinterpret_cast<const char*>(&r.field) - reinterpret_cast<const char*>(&r); }() }
  struct Case {
    const char* type;
    const char* field;
    long offset;
  };
  const Case cases[] = {
      AT(rsc_prc_cntr_t, intro), AT(rsc_prc_cntr_t, process_id), AT(rsc_prc_cntr_t, image_name),
      AT(rsc_prc_cntr_t, qbx_open_channel_fail), AT(rsc_prc_cntr_t, process_spare_1),
      AT(rsc_prc_cntr_t, last_process_counter),
      AT(rsc_ksd_t, ksd_blid), AT(rsc_ksd_t, ksd_dtyp), AT(rsc_ksd_t, ksd_length), AT(rsc_ksd_t, ksd_offset),
      AT(rsc_tpsb_t, tpsb_ndbptr), AT(rsc_tpsb_t, tpsb_pst), AT(rsc_tpsb_t, tpsb_ppbptr), AT(rsc_tpsb_t, tpsb_rvy_be),
      AT(rsc_ppb_t, ppb_dclflg), AT(rsc_ppb_t, ppb_pst), AT(rsc_ppb_t, ppb_seq_nr), AT(rsc_ppb_t, ppb_krid),
      AT(rsc_ppb_t, ppb_rvy_be),
      AT(rsc_prt_counter_t, fac_indx), AT(rsc_prt_counter_t, partition_id), AT(rsc_prt_counter_t, rsc_be_state),
      AT(rsc_prt_counter_t, rsc_servers), AT(rsc_prt_counter_t, rsc_rvy_be), AT(rsc_prt_counter_t, rsc_lcl_rvy_scanned),
      AT(rsc_prt_counter_t, rsc_shd_rvy_scanned), AT(rsc_prt_counter_t, rsc_kr_lobound),
      AT(rsc_prt_counter_t, rsc_kr_hibound), AT(rsc_prt_counter_t, rsc_kr_segments),
      AT(rsc_prt_counter_t, crm_lcl_rvy_txns_recovered), AT(rsc_prt_counter_t, crm_shd_rvy_txns_recovered),
      AT(rsc_prt_counter_t, partition_start), AT(rsc_prt_counter_t, partition_epoch),
      AT(crm_be_list_entry, be_ndbptr), AT(crm_be_list_entry, be_state), AT(crm_be_list_entry, kr_id),
      AT(crm_be_list_entry, first_enq_nr), AT(crm_be_list_entry, nr_enqs), AT(crm_be_list_entry, kr_state),
      AT(crm_be_list_entry, commit_seq_nr),
      AT(crm_server_block, krb_ptr), AT(crm_server_block, tkb_ptr), AT(crm_server_block, mh_q_id),
      AT(crm_server_block, ch_id), AT(crm_server_block, pid), AT(crm_server_block, sflags),
  };
#undef AT
  for (const Case& c : cases) EXPECT_EQ(api_info::DescribedOffset(c.type, c.field), c.offset) << c.type << " " << c.field;
}

// A server's declaration leads to its facility's declaration record, its
// partition and its facility, whose fields it answers.
TEST_F(RoutingBackend, AServerAnswersTheFieldsOfItsPartitionAndFacility) {
  rsc_ppb_t* p = Partition(rsc_ps_active);
  AddDeclaration(d_, f_, 0x4242, RSC_DCL_SERVER, p);
  char krid[16];
  std::snprintf(krid, sizeof krid, "%X", p->ppb_krid);
  d_->fad_minmsglen = 12;
  EXPECT_EQ(InfoAnswers("srv", "dpb_pid,ppb_krid,ppb_seq_nr,fdb_id,fad_minmsglen,#rsc_fad_t,#rsc_ppb_t,#ncf_fdb_t"),
            (std::vector<std::vector<std::string>>{
                {"4242", krid, std::to_string(p->ppb_seq_nr), std::to_string(f_->fdb_id), "12", "1", "1", "1"}}));
  // A client has no partition.
  d_->dpbs.back()->dpb_dclflg = RSC_DCL_CLIENT;
  EXPECT_EQ(InfoAnswers("cli", "dpb_pid,ppb_krid,fdb_f_name,fad_minmsglen,#ncf_fdb_t"),
            (std::vector<std::vector<std::string>>{{"4242", "?ppb_krid?", "BK1", "12", "1"}}));
  d_->dpbs.clear();
}

namespace {

// An application's open of a server channel on facility BK1 for the keys
// lo..hi (one unsigned 4-byte segment at offset 0).
std::vector<uint8_t> OpenServer(uint32_t pid, uint32_t chan, const char* access, uint32_t flags, uint32_t lo,
                                uint32_t hi, const std::string& chanam = "") {
  std::vector<uint8_t> m(API_OPEN_FIXED_LEN + 12 + 8, 0);
  const uint32_t hdr[6] = {pid, 500 + pid, chan, 0, 0, flags};
  memcpy(m.data(), hdr, sizeof hdr);
  memcpy(m.data() + 24, "BK1", 3);
  memcpy(m.data() + 55, chanam.data(), chanam.size());
  memcpy(m.data() + 596, access, strlen(access));
  const uint32_t nseg = 1, seg[3] = {1, 4, 0};  // unsigned, 4 bytes at 0
  memcpy(m.data() + 628, &nseg, 4);
  memcpy(m.data() + API_OPEN_FIXED_LEN, seg, sizeof seg);
  memcpy(m.data() + API_OPEN_FIXED_LEN + 12, &lo, 4);
  memcpy(m.data() + API_OPEN_FIXED_LEN + 16, &hi, 4);
  return m;
}

}  // namespace

TEST_F(RoutingBackend, RefusedServersLeaveTheFacilitysCountsOfChannelsAndPartitionsAsTheyWere) {
  auto open = [](std::vector<uint8_t> m) {
    evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, m.data(), static_cast<int32_t>(m.size()));
    evt_dispatch();
  };
  auto counts = [&] {
    return std::to_string(f_->fdb_cn_rsc_server_chans) + "/" + std::to_string(f_->fdb_cn_rsc_be_server_classes);
  };
  open(OpenServer(61, 1, "KEY", 0, 100, 199));
  EXPECT_EQ(counts(), "1/1");
  // Refused by the partition: not concurrent, or another access string.
  open(OpenServer(62, 1, "KEY", RSC_DCL_NOT_CONCURRENT, 100, 199));
  open(OpenServer(63, 1, "YEK", 0, 100, 199));
  EXPECT_EQ(counts(), "1/1");
  // Refused before a declaration is made: an invalid key segment.
  std::vector<uint8_t> bad = OpenServer(64, 1, "KEY", 0, 100, 199);
  const uint32_t three = 3;
  memcpy(bad.data() + API_OPEN_FIXED_LEN + 4, &three, 4);
  bad.resize(API_OPEN_FIXED_LEN + 12 + 6);
  open(bad);
  EXPECT_EQ(counts(), "1/1");
  // A second server joins; another range is a partition of its own.
  open(OpenServer(65, 1, "KEY", 0, 100, 199));
  open(OpenServer(66, 1, "KEY", 0, 200, 299));
  EXPECT_EQ(counts(), "3/2");
  ASSERT_EQ(d_->ppbs.size(), 2u);
  // The first process ends; then the last server of 100..199 closes.
  int32_t peer = 561;
  evt_gen(env_sbs_ipc, IPC_EVT_LOST, &peer, sizeof peer);
  evt_dispatch();
  EXPECT_EQ(counts(), "2/2");
  uint32_t close[6] = {65, 565, 1, 0, 0, 0};
  evt_gen(env_sbs_api, API_EVT_APP2ACP_CLOSE_SERVER, close, sizeof close);
  evt_dispatch();
  EXPECT_EQ(counts(), "1/1");
  EXPECT_EQ(d_->ppbs.size(), 1u);
  // The last process ends: no channel, no partition.
  peer = 566;
  evt_gen(env_sbs_ipc, IPC_EVT_LOST, &peer, sizeof peer);
  evt_dispatch();
  EXPECT_EQ(counts(), "0/0");
  EXPECT_TRUE(d_->ppbs.empty());
  EXPECT_TRUE(d_->dpbs.empty());
}

// An application's declaration whose channel name the update mask has no
// more room for is refused; names already in the mask, and the requesters'
// names for the servers' mask, take no room.
TEST_F(RoutingBackend, ADeclarationIsTakenWhileItsNameFitsTheUpdateMask) {
  f_->fdb_attr |= FDB_AT_IS_FE;
  rsc_ppb_t* p = Partition(rsc_ps_active);
  // 532 bytes and 32 a name: 2,027 names of 31 characters fit one message.
  for (int i = 0; i < 2026; ++i) AddDeclaration(d_, p, ChannelName(i));
  struct Case {
    const char* what;
    bool requester;
    std::string name;
    bool taken;
  } cases[] = {
      {"the last name of 31 characters with room", false, ChannelName(3000), true},
      {"a new name once the mask is full", false, ChannelName(3001), false},
      {"a short name in the 23 bytes left", false, "ORDERS", true},
      {"a name the servers have", false, ChannelName(7), true},
      {"a new name of 16 characters in the 16 bytes left", false, "ORDERS_OF_TODAY!", false},
      {"a requester's name", true, ChannelName(3001), true},
  };
  uint32_t chan = 1;
  for (const Case& c : cases) {
    std::vector<uint8_t> m = OpenServer(71, chan++, "KEY", 0, 100, 199, c.name);
    const size_t before = d_->dpbs.size();
    evt_gen(env_sbs_api, c.requester ? API_EVT_APP2ACP_OPEN_CLIENT : API_EVT_APP2ACP_OPEN_SERVER, m.data(),
            static_cast<int32_t>(m.size()));
    evt_dispatch();
    EXPECT_EQ(d_->dpbs.size(), before + (c.taken ? 1 : 0)) << c.what;
  }
  for (auto& dp : d_->dpbs)
    if (dp->ppb == p) dp->ppb = nullptr;
  d_->dpbs.clear();
}

// A partition's counters name the image of its key-range server; a call-out
// partition keeps the placeholder.
TEST_F(RoutingBackend, OnlyAKeyRangePartitionsCountersNameItsServersImage) {
  f_->fdb_attr |= FDB_AT_BE_CALL_OUT;
  const uint32_t me = static_cast<uint32_t>(getpid());
  for (uint32_t flags : {0u, static_cast<uint32_t>(RSC_DCL_BE_CALL_OUT)}) {
    std::vector<uint8_t> m = OpenServer(me, 1 + flags, "KEY", flags, 100, 199);
    evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, m.data(), static_cast<int32_t>(m.size()));
    evt_dispatch();
  }
  ASSERT_EQ(d_->ppbs.size(), 2u);
  for (auto& p : d_->ppbs) {
    const std::string image = rsc_counters(p->ppb_krid)->image_name;
    if (rsc_krid_kind(p->ppb_krid) == rsc_krid_range)
      EXPECT_EQ(image, "<NOT AVAILABLE>");  // the kernel's text, upper-cased
    else
      EXPECT_EQ(image, "XXX.XXX");
  }
  // The process ends: its declarations go with their partitions.
  int32_t peer = static_cast<int32_t>(500 + me);
  evt_gen(env_sbs_ipc, IPC_EVT_LOST, &peer, sizeof peer);
  evt_dispatch();
  EXPECT_TRUE(d_->dpbs.empty());
}

namespace {

// IPC connection `ipchdl` of an application ends.
void ConnectionLost(uint32_t ipchdl) {
  int32_t peer = static_cast<int32_t>(ipchdl);
  evt_gen(env_sbs_ipc, IPC_EVT_LOST, &peer, sizeof peer);
  evt_dispatch();
}

// A block's "in use" word and its owner's process id.
std::pair<uint32_t, uint32_t> InUseAndOwner(const rsc_prc_cntr_t* c) {
  uint32_t words[2];
  memcpy(words, reinterpret_cast<const uint8_t*>(c) + 16, sizeof words);
  return {words[0], words[1]};
}

}  // namespace

// A process id can reach the engine on two IPC connections (a process that
// came back before the end of its old connection was seen). When one of
// them ends while the other still has a declaration, the process keeps its
// counter block, which then goes with the other connection: its counts go
// on, and a new process is given another slot.
TEST_F(RoutingBackend, AProcessesCounterBlockStaysWithItsOtherConnectionWhenOneEnds) {
  const uint32_t pid = 4270, first = 4770, second = 4771;
  for (uint32_t handle : {first, second}) {
    std::vector<uint8_t> m = OpenServer(pid, handle - first + 1, "KEY", 0, 100, 199);
    memcpy(m.data() + 4, &handle, 4);
    evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, m.data(), static_cast<int32_t>(m.size()));
    evt_dispatch();
  }
  ASSERT_EQ(d_->dpbs.size(), 2u);
  const rsc_dpb_t* later = d_->dpbs.back().get();
  ASSERT_EQ(later->dpb_mhqid, second);
  rsc_prc_cntr_t* c = rsc_get_process_counters(pid);
  ASSERT_NE(c, nullptr);
  uint32_t page = 0, slot = 0;
  ASSERT_EQ(rsc_get_prc_ctr_page_and_offset(later, &page, &slot), QBX_STS_OK);

  ConnectionLost(first);
  ASSERT_EQ(d_->dpbs.size(), 1u);
  EXPECT_EQ(rsc_get_process_counters(pid), c);
  EXPECT_EQ(InUseAndOwner(c), std::make_pair(1u, pid));
  const uint32_t before = c->rsc_requester_decl;
  rsc_count_declaration(later, rsc_cnt_requester_decl);
  EXPECT_EQ(c->rsc_requester_decl, before + 1);
  uint32_t next_page = 0, next_slot = 0;
  ASSERT_EQ(rsc_allocate_process_counters(4271, 4780, &next_page, &next_slot), QBX_STS_OK);
  EXPECT_NE(std::make_pair(next_page, next_slot), std::make_pair(page, slot));
  EXPECT_EQ(InUseAndOwner(c), std::make_pair(1u, pid));
  // A channel of the process opened now is told the same block.
  uint32_t again_page = 0, again_slot = 0;
  ASSERT_EQ(rsc_get_prc_ctr_page_and_offset(later, &again_page, &again_slot), QBX_STS_OK);
  EXPECT_EQ(std::make_pair(again_page, again_slot), std::make_pair(page, slot));

  // The other connection ends: the block goes with it.
  ConnectionLost(second);
  EXPECT_TRUE(d_->dpbs.empty());
  EXPECT_EQ(rsc_get_process_counters(pid), nullptr);
  EXPECT_EQ(InUseAndOwner(c), std::make_pair(0u, 0u));
  ConnectionLost(4780);
}

// Ten process blocks fill a counter page before the next page is made, and
// a slot left by a process's end is the next new process's: the first free
// slot of the first page with room.
TEST_F(RoutingBackend, TheEleventhProcessOpensTheSecondCounterPageAndAFreedSlotIsTakenFirst) {
  rsc_last_call();  // this engine's pages so far go
  const uint32_t pid0 = 5600, ipc0 = 5700;
  auto allocate = [](uint32_t pid, uint32_t ipchdl) {
    uint32_t page = 0, slot = 0;
    EXPECT_EQ(rsc_allocate_process_counters(pid, ipchdl, &page, &slot), QBX_STS_OK);
    return std::make_pair(page, slot);
  };
  for (uint32_t n = 0; n < 11; ++n)
    EXPECT_EQ(allocate(pid0 + n, ipc0 + n), n < 10 ? std::make_pair(1u, n) : std::make_pair(2u, 0u)) << n;
  struct Case {
    const char* what;
    std::vector<uint32_t> ending;                           // processes, by number
    std::vector<std::pair<uint32_t, uint32_t>> new_blocks;  // of the next new processes
  };
  const Case cases[] = {
      {"a process of page 1 ends", {3}, {{1, 3}}},
      {"the only process of page 2 ends", {10}, {{2, 0}}},
      {"two of page 1 end: the lower slot goes first", {7, 2}, {{1, 2}, {1, 7}}},
  };
  uint32_t next = 11;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t n : c.ending) {
      ConnectionLost(ipc0 + n);
      EXPECT_EQ(rsc_get_process_counters(pid0 + n), nullptr);
    }
    for (const auto& want : c.new_blocks) {
      EXPECT_EQ(allocate(pid0 + next, ipc0 + next), want);
      ++next;
    }
  }
  rsc_last_call();
}

// A partition's start is the local time of its making in 24 characters: the
// day of the month right-aligned in two, no newline.
TEST_F(RoutingBackend, APartitionsStartIsItsLocalTimeInTwentyFourCharacters) {
  const struct {
    int year, month, day, hour, minute, second;
    const char* want;
  } cases[] = {{1980, 1, 2, 2, 3, 55, "WED JAN  2 02:03:55 1980"},
               {1999, 12, 31, 23, 59, 59, "FRI DEC 31 23:59:59 1999"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    struct tm t = {};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    t.tm_isdst = -1;
    const time_t when = mktime(&t);
    ASSERT_NE(when, static_cast<time_t>(-1));
    EXPECT_EQ(rsc_format_start(when), c.want);
    rsc_ppb_t* p = Partition(rsc_ps_active);
    rsc_counters_start(p, 0, when);
    const rsc_prt_counter_t* counters = rsc_counters(p->ppb_krid);
    EXPECT_EQ(std::string(counters->partition_start), c.want);
    EXPECT_EQ(strlen(counters->partition_start), 24u);
    EXPECT_EQ(counters->partition_epoch, static_cast<uint32_t>(when));
  }
}

namespace {

// A server's declaration and its end as the routing trace shows them: the
// declaration with its access code, then the undeclare with the server
// declarations dumped before and after.
TEST_F(RoutingBackend, DeclarationAndUndeclareAreTraced) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  std::vector<uint8_t> m = OpenServer(71, 1, "KEY", 0, 100, 199);
  evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, m.data(), static_cast<int32_t>(m.size()));
  evt_dispatch();
  char hash[64];
  std::snprintf(hash, sizeof hash, "rsc_allocate_dpb: access=KEY hashval=0x%x", rsc_hash_access_str("KEY", 3));
  uint32_t close[6] = {71, 571, 1, 0, 0, 0};
  evt_gen(env_sbs_api, API_EVT_APP2ACP_CLOSE_SERVER, close, sizeof close);
  evt_dispatch();
  std::vector<std::string> lines = trace.Since();
  trace.Stop();
  EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(
      lines, {hash, "RSC_UNDECLARE called, ipchdl = 571, chan = 1", "Undeclaring servers for facility BK1",
              "DPB dump before undeclare", ", pid 71, chan 1", "DPB dump after undeclare"}))
      << netcfg_testing::TraceCapture::Joined(lines);
  // The operator's log names the partition's server by its process id as
  // the kernel writes one, at its start and when the last server goes.
  EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(lines, {"start up, server pid 71 image <not available>", "exit, server pid 71"}))
      << netcfg_testing::TraceCapture::Joined(lines);
  EXPECT_TRUE(d_->dpbs.empty());
}


// The last server of a partition that goes tells the routers to delete
// its server class, a call-out partition's as well.
TEST_F(RoutingBackend, ThePartitionsRoutersAreToldWhenItsLastServerGoes) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  f_->fdb_attr |= FDB_AT_BE_CALL_OUT;
  const uint32_t flags[] = {0, RSC_DCL_BE_CALL_OUT};
  for (uint32_t fl : flags) {
    trace.Since();
    std::vector<uint8_t> m = OpenServer(73, 1, "KEY", fl, 100, 199);
    evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, m.data(), static_cast<int32_t>(m.size()));
    evt_dispatch();
    ASSERT_EQ(d_->ppbs.size(), 1u) << fl;
    uint32_t close[6] = {73, 573, 1, 0, 0, 0};
    evt_gen(env_sbs_api, API_EVT_APP2ACP_CLOSE_SERVER, close, sizeof close);
    evt_dispatch();
    const std::string all = netcfg_testing::TraceCapture::Joined(trace.Since());
    const size_t gone = all.find("deallocating PPB for KRID");
    EXPECT_NE(gone, std::string::npos) << fl << "\n" << all;
    EXPECT_NE(all.find("RSC_SEND_DELSCL() called, facility BK1, krid", gone), std::string::npos) << fl << "\n" << all;
    EXPECT_TRUE(d_->ppbs.empty());
  }
  trace.Stop();
}

// The end of a channel sends the backend's update mask again, also when
// the channel had no declaration here.
TEST_F(RoutingBackend, AnUndeclareSendsTheUpdateMaskWhateverItRemoved) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  const bool declared[] = {true, false};
  for (bool with_server : declared) {
    trace.Since();
    if (with_server) {
      std::vector<uint8_t> m = OpenServer(72, 1, "KEY", 0, 100, 199);
      evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, m.data(), static_cast<int32_t>(m.size()));
      evt_dispatch();
    }
    uint32_t close[6] = {72, 572, 1, 0, 0, 0};
    evt_gen(env_sbs_api, API_EVT_APP2ACP_CLOSE_SERVER, close, sizeof close);
    evt_dispatch();
    std::vector<std::string> lines = trace.Since();
    EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(
        lines, {"RSC_UNDECLARE called, ipchdl = 572, chan = 1", "Undeclaring servers for facility BK1",
                "RSC_SEND_UPDMSK called"}))
        << with_server << "\n" << netcfg_testing::TraceCapture::Joined(lines);
  }
  trace.Stop();
  EXPECT_TRUE(d_->dpbs.empty());
}

// On a node that is both a frontend and a backend, the end of a process
// undeclares its requesters first and then its servers: each part traced,
// between its own dumps, and followed by its own update mask.
TEST_F(RoutingBackend, AnUndeclareTakesTheRequestersAndThenTheServersEachBetweenItsDumps) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  f_->fdb_attr |= FDB_AT_IS_FE;
  d_->fad_flags |= RSC_FAD_FE;
  std::vector<uint8_t> client = OpenServer(73, 1, "KEY", 0, 100, 199);
  evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_CLIENT, client.data(), static_cast<int32_t>(client.size()));
  std::vector<uint8_t> server = OpenServer(73, 2, "KEY", 0, 100, 199);
  evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, server.data(), static_cast<int32_t>(server.size()));
  evt_dispatch();
  ASSERT_EQ(d_->dpbs.size(), 2u);
  ASSERT_EQ(d_->ppbs.size(), 1u);
  const uint32_t krid = d_->ppbs[0]->ppb_krid;
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  int32_t peer = 573;
  evt_gen(env_sbs_ipc, IPC_EVT_LOST, &peer, sizeof peer);
  evt_dispatch();
  std::vector<std::string> lines = trace.Since();
  trace.Stop();
  EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(
      lines, {"rsc_undeclare RSC_UNDECLARE called, ipchdl = 573, chan = 0", "Undeclaring requesters for facility BK1",
              "DPB dump before undeclare", ", pid 73, chan 1", "DPB dump after undeclare", "RSC_SEND_UPDMSK called",
              "Undeclaring servers for facility BK1", "DPB dump before undeclare", ", pid 73, chan 2",
              "rsc_deallocate_ppb deallocating PPB for KRID " + std::to_string(krid), "RSC_SEND_DELSCL() called, facility BK1, krid " + std::to_string(krid), "DPB dump after undeclare",
              "RSC_SEND_UPDMSK called"}))
      << netcfg_testing::TraceCapture::Joined(lines);
  EXPECT_TRUE(d_->dpbs.empty());
}

// The declaration handlers take only the application interface's events.
TEST_F(RoutingBackend, ADeclarationFromAnotherSubsystemStopsTheProcess) {
  std::vector<uint8_t> m = OpenServer(74, 1, "KEY", 0, 100, 199);
  using Handler = qbx_status_t (*)(int32_t, int32_t, void*, int32_t);
  const struct {
    Handler handler;
    int32_t code;
  } cases[] = {{rsc_s_declare, API_EVT_APP2ACP_OPEN_SERVER}, {rsc_r_declare, API_EVT_APP2ACP_OPEN_CLIENT}};
  for (const auto& c : cases)
    EXPECT_DEATH(c.handler(env_sbs_ipc, c.code, m.data(), static_cast<int32_t>(m.size())), "sbs == env_sbs_api")
        << c.code;
}

// A key-range partition is made once for its declaration: its counters
// hold its number of segments and the first bytes of its bounds; a second
// partition for the same declaration, or the removal of one that still has
// a declaration, stops the process.
TEST_F(RoutingBackend, APartitionIsMadeOnceAndRemovedOnlyWithoutItsDeclarations) {
  std::vector<uint8_t> m = OpenServer(75, 1, "KEY", 0, 0x04030201, 0x08070605);
  evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, m.data(), static_cast<int32_t>(m.size()));
  evt_dispatch();
  ASSERT_EQ(d_->ppbs.size(), 1u);
  rsc_ppb_t* p = d_->ppbs.front().get();
  const rsc_prt_counter_t* c = rsc_counters(p->ppb_krid);
  EXPECT_EQ(c->rsc_kr_segments, 1u);
  EXPECT_EQ(c->rsc_kr_lobound, 0x04030201u);
  EXPECT_EQ(c->rsc_kr_hibound, 0x08070605u);
  EXPECT_EQ(c->rsc_servers, 1u);
  const rsc_krd_t krd = p->ppb_krd;
  EXPECT_DEATH(
      {
        knl_set_fatal_handler(nullptr);  // the process's own fatal stop
        rsc_allocate_ppb(d_, 0, krd, 76);
      },
      "rscdclut.c: attempted to allocate a ppb when one already exits");
  EXPECT_DEATH(
      {
        knl_set_fatal_handler(nullptr);
        rsc_deallocate_ppb(d_, p);
      },
      "no_declaration_left");
  EXPECT_EQ(d_->ppbs.size(), 1u);
  // The server's process ends: its declaration and then its partition go.
  const int32_t ipchdl = 575;
  evt_gen(env_sbs_ipc, IPC_EVT_LOST, const_cast<int32_t*>(&ipchdl), sizeof ipchdl);
  evt_dispatch();
  EXPECT_TRUE(d_->dpbs.empty());
  EXPECT_TRUE(d_->ppbs.empty());
}
}  // namespace

namespace {

// The routers refuse a partition its servers had already been told of: the
// channels are closed, and the transaction manager gives its servers no
// work any more.
// The transaction manager takes a server of a new partition when a router
// confirms the declaration, not before, and with the declaration's process,
// IPC handle, channel and flags; a refusal afterwards takes it out again.
TEST_F(RoutingBackend, ARefusedPartitionsServersLeaveTheTransactionManager) {
  std::vector<uint8_t> m = OpenServer(81, 1, "KEY", 0, 100, 199);
  evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, m.data(), static_cast<int32_t>(m.size()));
  evt_dispatch();
  ASSERT_EQ(d_->ppbs.size(), 1u);
  const uint32_t krid = d_->ppbs.front()->ppb_krid;
  const crm_kr_block* k = crm_the_backend().find_krb(krid);
  EXPECT_TRUE(!k || k->servers.empty()) << "taken before its confirmation";
  rsc_dclsts_t ok;
  ok.krid = krid;
  ok.seq_nr = 1;
  ok.status = QBX_STS_OK;
  ok.pst = rsc_ps_wt_tr_ok;
  rsc_handle_dclsts(ok, tr_, f_);
  k = crm_the_backend().find_krb(krid);
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(k->servers.size(), 1u);
  const crm_server_block& s = *k->servers.front();
  EXPECT_EQ(s.pid, 81u);
  EXPECT_EQ(s.mh_q_id, 581u);
  EXPECT_EQ(s.ch_id, 1u);
  EXPECT_EQ(s.sflags, static_cast<uint32_t>(RSC_DCL_SERVER));
  EXPECT_TRUE(s.opened);
  rsc_dclsts_t refused = ok;
  refused.status = QBX_STS_KEYRANOVE;
  rsc_handle_dclsts(refused, tr_, f_);
  evt_dispatch();
  EXPECT_TRUE(d_->dpbs.empty());
  k = crm_the_backend().find_krb(krid);
  EXPECT_TRUE(!k || k->servers.empty());
}

}  // namespace

// The test program's link sends the routing layer's calls of the
// transaction manager's server end through this recorder first.
struct ServerEndCall {
  int32_t sbs, evtcod, len;
  std::vector<uint32_t> record;
};
static std::vector<ServerEndCall> g_server_ends;
extern "C" qbx_status_t __real_crm_s_shutdown(int32_t sbs, int32_t evtcod, void* data, int32_t len);
extern "C" qbx_status_t __wrap_crm_s_shutdown(int32_t sbs, int32_t evtcod, void* data, int32_t len) {
  ServerEndCall c{sbs, evtcod, len, {}};
  if (data && len > 0) {
    c.record.resize(static_cast<size_t>(len) / 4);
    memcpy(c.record.data(), data, c.record.size() * 4);
  }
  g_server_ends.push_back(c);
  return __real_crm_s_shutdown(sbs, evtcod, data, len);
}

namespace {

// A refused partition: a server whose channel was already confirmed ends in
// the transaction manager as if its application had closed the channel (the
// close record of API event 12), with the trace that says so; one still
// waiting for its confirmation was never in the manager's pool and only
// has its channel closed.
TEST_F(RoutingBackend, ARefusalAfterTheConfirmationEndsTheServersAsAChannelClose) {
  netcfg_testing::TraceCapture trace;
  const bool have_trace = err_global_trace_id && trace.Start("RSC<*");
  for (bool confirmed : {true, false}) {
    std::vector<uint8_t> m = OpenServer(83, 2, "KEY", 0, 100, 199);
    evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, m.data(), static_cast<int32_t>(m.size()));
    evt_dispatch();
    ASSERT_EQ(d_->ppbs.size(), 1u) << confirmed;
    const uint32_t krid = d_->ppbs.front()->ppb_krid;
    rsc_dclsts_t sts;
    sts.krid = krid;
    sts.seq_nr = 1;
    sts.status = QBX_STS_OK;
    sts.pst = rsc_ps_wt_tr_ok;
    if (confirmed) rsc_handle_dclsts(sts, tr_, f_);
    g_server_ends.clear();
    trace.Since();
    sts.status = QBX_STS_KEYRANOVE;
    rsc_handle_dclsts(sts, tr_, f_);
    evt_dispatch();
    const std::vector<std::string> lines = trace.Since();
    const std::string said = "declare failed after succeeding!, telling CRM to kill servers for krid " +
                             std::to_string(static_cast<int32_t>(krid));
    if (confirmed) {
      ASSERT_EQ(g_server_ends.size(), 1u);
      EXPECT_EQ(g_server_ends[0].sbs, 14);
      EXPECT_EQ(g_server_ends[0].evtcod, 12);
      EXPECT_EQ(g_server_ends[0].len, 24);
      EXPECT_EQ(g_server_ends[0].record, (std::vector<uint32_t>{83, 583, 2, 0, f_->fdb_id, 0}));
    } else {
      EXPECT_TRUE(g_server_ends.empty());
    }
    if (have_trace) {
      EXPECT_EQ(netcfg_testing::TraceCapture::InOrder(lines, {said}), confirmed)
          << netcfg_testing::TraceCapture::Joined(lines);
    }
    EXPECT_TRUE(d_->dpbs.empty()) << confirmed;
    EXPECT_TRUE(d_->ppbs.empty()) << confirmed;
    const crm_kr_block* k = crm_the_backend().find_krb(krid);
    EXPECT_TRUE(!k || k->servers.empty()) << confirmed;
  }
  trace.Stop();
}

// A router of the facility that has no block of the partition (its gain not
// yet taken) confirms the waiting declarations all the same: the partition
// takes the status's sequence number, records the status, and its servers
// are answered and taken by the transaction manager; only its view of the
// partition is not kept, which the trace says.
TEST_F(RoutingBackend, ARouterWithoutABlockOfThePartitionConfirmsItsDeclarations) {
  knl_net_full_id_t id;
  ASSERT_EQ(ncf_AliasedNameToId("10.1.2.5", &id), QBX_STS_OK);
  ncf_ndb_t* other = ncf_add_node_to_facility(f_, "10.1.2.5", &id, 2);
  other->ndb_vers = NCF_PROTOCOL_VERSION;
  std::vector<uint8_t> m = OpenServer(84, 3, "KEY", 0, 100, 199);
  evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, m.data(), static_cast<int32_t>(m.size()));
  evt_dispatch();
  ASSERT_EQ(d_->ppbs.size(), 1u);
  rsc_ppb_t* p = d_->ppbs.front().get();
  for (auto& t : p->tpsbs) ASSERT_NE(t->tpsb_ndbptr, other);
  const uint32_t pst = p->ppb_pst;
  std::vector<uint32_t> asked;
  for (auto& t : p->tpsbs) asked.push_back(t->tpsb_pst);
  const uint32_t calls = rsc_counters(p->ppb_krid)->bpt_call_hist.total;
  netcfg_testing::TraceCapture trace;
  const bool have_trace = err_global_trace_id && trace.Start("RSC<*");
  rsc_dclsts_t sts;
  sts.krid = p->ppb_krid;
  sts.seq_nr = 3;
  sts.status = QBX_STS_OK;
  sts.pst = rsc_ps_lcl_rec;
  DeliverFrom(other, f_, rsc_put_dclsts(sts));
  evt_dispatch();
  const std::vector<std::string> lines = trace.Since();
  trace.Stop();
  EXPECT_EQ(p->ppb_seq_nr, 3u);
  const rsc_prt_counter_t* c = rsc_counters(p->ppb_krid);
  ASSERT_EQ(c->bpt_call_hist.total, calls + 1);
  EXPECT_EQ(c->bpt_call_hist.hist[(c->bpt_call_hist.next + 31) % 32], static_cast<uint32_t>(rsc_handle_dclsts_ok));
  ASSERT_EQ(d_->dpbs.size(), 1u);
  EXPECT_TRUE(d_->dpbs.front()->dpb_flags & 1u) << "not confirmed";
  const crm_kr_block* k = crm_the_backend().find_krb(p->ppb_krid);
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(k->servers.size(), 1u);
  EXPECT_TRUE(k->servers.front()->opened);
  EXPECT_EQ(p->ppb_pst, pst);
  std::vector<uint32_t> now;
  for (auto& t : p->tpsbs) now.push_back(t->tpsb_pst);
  EXPECT_EQ(now, asked);
  if (have_trace) {
    const std::string said = "rsc_send_dclsts: no tpsb for krid " + std::to_string(static_cast<int32_t>(p->ppb_krid));
    EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(lines, {said})) << netcfg_testing::TraceCapture::Joined(lines);
  }
  // The partition's router refuses it: its server goes again.
  sts.status = QBX_STS_KEYRANOVE;
  rsc_handle_dclsts(sts, tr_, f_);
  evt_dispatch();
  EXPECT_TRUE(d_->ppbs.empty());
}

// A router's message for a facility whose routing data went with the
// facility's loss is dropped with a trace: a partner's message does not
// stop the engine where its handler would find no facility data.
TEST_F(RoutingBackend, AMessageForAFacilityWithoutRoutingDataIsDroppedWithATrace) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  rsc_dclsts_t sts;
  sts.krid = 0x01000001;
  sts.status = QBX_STS_OK;
  const std::vector<std::string> lines = TracedAfterTheFacilitysLoss(f_, tr_, {rsc_put_dclsts(sts), rsc_put_keyinf({})});
  d_ = rsc_facility_up(f_);
  EXPECT_TRUE(DroppedWithoutRoutingData(lines, tr_, f_, {3, 4})) << netcfg_testing::TraceCapture::Joined(lines);
}

// Key information reaches a node that is no frontend of the facility:
// its handler says it was called, and the node keeps no key definition.
TEST_F(RoutingBackend, KeyInformationIsTracedAndIgnoredWhereTheNodeIsNoFrontend) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  rsc_keyinf_t k;
  k.access = 7;
  rsc_ksd_t seg;
  seg.ksd_dtyp = 0;
  seg.ksd_length = 4;
  k.ksd = {seg};
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  DeliverFrom(tr_, f_, rsc_put_keyinf(k));
  const std::vector<std::string> lines = trace.Since();
  trace.Stop();
  EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(lines, {"RSC$HANDLE_KEYINF called, facility BK1"}))
      << netcfg_testing::TraceCapture::Joined(lines);
  EXPECT_TRUE(d_->fe_ksd.empty());
  EXPECT_EQ(d_->fad_fe_access, 0u);
}

// A backend tells its routers that a server class went: the 12-byte
// message with the key-range id, and the trace that says so. The routing
// layer's query handler and context are declared once: a second
// declaration is a caller error.
TEST_F(RoutingBackend, TheDeleteServerClassGoesToTheRoutersAndTheRoutingCodeIsDeclaredOnce) {
  ConnectRouter();
  netcfg_testing::TraceCapture trace;
  const bool have_trace = err_global_trace_id && trace.Start("RSC<*");
  rsc_send_delscl(f_, 0x01000009);
  const std::vector<std::string> lines = trace.Since();
  trace.Stop();
  uint32_t krid = 0;
  ASSERT_TRUE(SentToRouter(rsc_get_delscl, &krid));
  EXPECT_EQ(krid, 0x01000009u);
  if (have_trace)
    EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(lines, {"RSC_SEND_DELSCL() called, facility BK1, krid 16777225"}))
        << netcfg_testing::TraceCapture::Joined(lines);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(rsc_qrm_initialize(), "bad or declared code");
}

// Older routers get a routing message in its older form, in their byte
// order, from the routing code's conversion routine, which the query
// manager calls once for the older routers of one form in a query (the
// little-endian ones here; the big-endian one has a query of its own). A
// message with no older form reaches the current router alone.
TEST_F(RoutingBackend, OlderRoutersGetTheOlderFormMadeOnceForEachOfTheirByteOrders) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  NoNames no_names;
  ConnectRouter();
  std::vector<ncf_ndb_t*> routers;
  AddConnectedRouters(3, &routers);
  ncf_ndb_t* const little[] = {tr_, routers[0]};
  ncf_ndb_t* const big = routers[1];
  ncf_ndb_t* const current = routers[2];
  for (ncf_ndb_t* n : {tr_, routers[0], routers[1]}) n->ndb_vers = NCF_V2_LAST_VERSION;
  big->ndb_attr |= NDB_AT_BENDIAN;
  evt_dispatch();
  // The last message on a router's link, read as that router reads it.
  const auto last = [](ncf_ndb_t* n) {
    std::vector<uint8_t> out;
    const int older = n->ndb_vers < NCF_PROTOCOL_VERSION;
    const int in_big = (n->ndb_attr & NDB_AT_BENDIAN) != 0;
    for (const std::vector<uint8_t>& pkt : netcfg_testing::LinkPackets(n)) {
      qrm_msg_hdr_t h;
      const uint8_t* msg = nullptr;
      uint32_t len = 0;
      if (qrm_get_packet(pkt.data(), static_cast<uint32_t>(pkt.size()), older, in_big, &h, &msg, &len) ==
          QBX_STS_OK)
        out.assign(msg, msg + len);
    }
    return out;
  };
  const auto count = [](const std::vector<std::string>& lines, const std::string& what) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(what) != std::string::npos; });
  };

  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  rsc_send_updmsk(f_, 2);
  std::vector<std::string> lines = trace.Since();
  // Once for the little-endian older routers, once for the big-endian one.
  EXPECT_EQ(count(lines, "rsc__cnv_to_v2: msg typ 1 from node "), 2) << netcfg_testing::TraceCapture::Joined(lines);
  EXPECT_EQ(count(lines, "rsc__cnv_to_v2: msg typ 1 from node " + big->ndb_name), 1)
      << netcfg_testing::TraceCapture::Joined(lines);
  for (ncf_ndb_t* n : {little[0], little[1], big}) {
    const std::vector<uint8_t> m = last(n);
    const bool in_big = n == big;
    ASSERT_EQ(m.size(), RSC_V2_UPDMSK_FIXED) << n->ndb_name;
    EXPECT_EQ(m[in_big ? 3 : 0], RSC_K_UPDMSK) << n->ndb_name;
    EXPECT_EQ(m[in_big ? 11 : 8], 2u) << n->ndb_name;  // the servers of a backend
  }
  rsc_updmsk_t now;
  const std::vector<uint8_t> cm = last(current);
  ASSERT_EQ(rsc_get_updmsk(cm.data(), static_cast<uint32_t>(cm.size()), &now), QBX_STS_OK);
  EXPECT_EQ(now.node, 2u);

  rsc_send_delscl(f_, 0x01000009);
  lines = trace.Since();
  trace.Stop();
  EXPECT_EQ(count(lines, "rsc__cnv_to_v2(): message type not supported, not sent to older node "), 2)
      << netcfg_testing::TraceCapture::Joined(lines);
  uint32_t krid = 0;
  const std::vector<uint8_t> dm = last(current);
  ASSERT_EQ(rsc_get_delscl(dm.data(), static_cast<uint32_t>(dm.size()), &krid), QBX_STS_OK);
  EXPECT_EQ(krid, 0x01000009u);
  for (ncf_ndb_t* n : {little[0], little[1], big}) EXPECT_EQ(last(n).size(), RSC_V2_UPDMSK_FIXED) << n->ndb_name;
}

// A list of routers too long for what a routing message may reach stops the
// backend with the list's failure (an empty list only sends nothing): the
// delete-server-class message reaches 511 routers, the update mask 2,047,
// and a new key-range partition takes the state of at most 511 routers.
TEST_F(RoutingBackend, ARoutingListThatCannotHoldEveryRouterStopsTheBackend) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ncf_register_messages();
  struct Case {
    const char* what;
    int routers;
    bool before_open;  // the routers are connected when the server opens
  };
  auto run = [this](const Case& c) {
    NoNames no_names;
    std::vector<ncf_ndb_t*> routers;
    if (c.before_open) AddConnectedRouters(c.routers, &routers);
    std::vector<uint8_t> m = OpenServer(84, 1, "KEY", 0, 100, 199);
    evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, m.data(), static_cast<int32_t>(m.size()));
    evt_dispatch();
    if (c.before_open) {
      std::fprintf(stderr, "still running\n");
      std::exit(0);
    }
    AddConnectedRouters(c.routers, &routers);
    if (c.routers > 2048) {
      rsc_send_updmsk(f_, 2);
    } else {
      uint32_t close[6] = {84, 584, 1, 0, 0, 0};
      evt_gen(env_sbs_api, API_EVT_APP2ACP_CLOSE_SERVER, close, sizeof close);
      evt_dispatch();
    }
    std::fprintf(stderr, "still running\n");
    std::exit(0);
  };
  for (const Case& c : {Case{"delete server class", 600, false}, Case{"update mask", 2100, false},
                        Case{"a new partition's routers", 600, true}})
    EXPECT_DEATH(run(c), "Address list size is not enough") << c.what;
}

}  // namespace

namespace {

// This backend gives up its role: the trace names the role and the channels
// it shuts down, and the channels are gone.
TEST_F(RoutingBackend, ADeletedRoleShutsItsChannelsDown) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  std::vector<uint8_t> m = OpenServer(91, 1, "KEY", 0, 100, 199);
  evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, m.data(), static_cast<int32_t>(m.size()));
  evt_dispatch();
  ASSERT_EQ(d_->dpbs.size(), 1u);
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("RSC<*"));
  ncf_cbd_t cbd{NCF_NDB_SELF, f_};
  evt_gen(env_sbs_ncf, ncf_ev_be_removed, &cbd, sizeof cbd);
  evt_dispatch();
  std::vector<std::string> lines = trace.Since();
  trace.Stop();
  EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(lines, {"Deleting BE role BK1", "Shutting down channels"}))
      << netcfg_testing::TraceCapture::Joined(lines);
  EXPECT_TRUE(d_->dpbs.empty());
  EXPECT_FALSE(d_->fad_flags & RSC_FAD_BE);
}

}  // namespace

namespace {

// A process's counter block that another process id has taken over in the
// shared page is left alone when the process ends, and the operator's log
// says whose it was.
TEST_F(RoutingBackend, AProcessCounterBlockOfAnotherProcessIsLoggedAndLeftAlone) {
  netcfg_testing::TraceCapture log;
  ASSERT_TRUE(log.Start("RSC<*"));
  uint32_t page = 0, slot = 0;
  ASSERT_EQ(rsc_allocate_process_counters(0x1092, 78, &page, &slot), QBX_STS_OK);
  rsc_prc_cntr_t* c = rsc_get_process_counters(0x1092);
  ASSERT_NE(c, nullptr);
  auto* bytes = reinterpret_cast<uint8_t*>(c);
  const uint32_t other = 0x1234;
  memcpy(bytes + 20, &other, 4);
  log.Since();
  rsc_deallocate_process_counters(78);
  std::vector<std::string> lines = log.Since();
  log.Stop();
  EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(
      lines, {"****** Process id not match in shared mem ******", "********** PRC CNTR process_id:0x1234 ",
              "********** PIDB DUMP process_id:0x1092 "}))
      << netcfg_testing::TraceCapture::Joined(lines);
  uint32_t owner = 0;
  memcpy(&owner, bytes + 20, 4);
  EXPECT_EQ(owner, other);  // left as it was
  EXPECT_EQ(rsc_get_process_counters(0x1092), nullptr);
}

}  // namespace

namespace {

// A counter page that an earlier engine left behind is found by its name
// with a mapping of half a page and removed before the first page of this
// engine is made.
TEST_F(RoutingBackend, ACounterPageOfAnEarlierEngineIsFoundByHalfAPageAndRemoved) {
  const std::string name = env_get_prc_ctr_section_name(5);
  void* left = knl_create_shmem_area(2, name.c_str(), 15320);
  ASSERT_NE(left, nullptr);
  ASSERT_EQ(knl_unmap_shmem_area(left), QBX_STS_OK);
  char path[512];
  ASSERT_TRUE(knl_shmem_file_name(name.c_str(), path, sizeof path));
  ASSERT_TRUE(std::filesystem::exists(path));

  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("*"));
  uint32_t page = 0, slot = 0;
  ASSERT_EQ(rsc_allocate_process_counters(0x2093, 79, &page, &slot), QBX_STS_OK);
  const std::vector<std::string> lines = trace.Since();
  trace.Stop();
  const std::string mapped = "name " + name + ", size " + std::to_string(sizeof(knl_shmem_t) + 7660) +
                             ", create:F";
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.find(mapped) != std::string::npos; }))
      << mapped << "\n"
      << netcfg_testing::TraceCapture::Joined(lines);
  EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(lines, {"old counter page 5 deallocated."}))
      << netcfg_testing::TraceCapture::Joined(lines);
  EXPECT_FALSE(std::filesystem::exists(path));
  rsc_deallocate_process_counters(79);
}

}  // namespace

namespace {

// The declarations of partition `krid` that wait for router `n`, by state.
std::vector<uint32_t> DeclarationsTo(ncf_ndb_t* n, uint32_t krid) {
  std::vector<uint32_t> states;
  for (const std::vector<uint8_t>& pkt : netcfg_testing::LinkPackets(n)) {
    qrm_msg_hdr_t h;
    const uint8_t* msg = nullptr;
    uint32_t len = 0;
    rsc_dclsrv_t m;
    if (qrm_get_packet(pkt.data(), static_cast<uint32_t>(pkt.size()), 0, 0, &h, &msg, &len) == QBX_STS_OK &&
        rsc_get_dclsrv(msg, len, &m) == QBX_STS_OK && m.krid == krid)
      states.push_back(m.pst);
  }
  return states;
}

}  // namespace

// A router that asks a backend to catch up is told that the backend is now
// its secondary, whether the master router decides (the partition recovers)
// or every router does (the partition is in service).
TEST_F(RoutingBackend, TheRouterThatAsksForACatchUpIsToldTheBackendIsTheSecondary) {
  ConnectRouter();
  knl_net_full_id_t primary;
  ASSERT_EQ(ncf_AliasedNameToId("10.1.2.9", &primary), QBX_STS_OK);
  const struct {
    const char* what;
    uint32_t state;
  } cases[] = {{"shadow recovery complete: the master decides", rsc_ps_shd_rec_cpl},
               {"remembering: every router decides", rsc_ps_remember},
               {"standby: every router decides", rsc_ps_standby}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rsc_ppb_t* p = Partition(c.state, RSC_DCL_SHADOW, rsc_ps_catchup);
    p->tpsbs.front()->tpsb_rvy_be = primary;
    rsc_set_ppb_from_tpsbs(p);
    EXPECT_EQ(p->ppb_pst, static_cast<uint32_t>(rsc_ps_catchup));
    EXPECT_EQ(knl_net_compare_ids(&p->ppb_rvy_be, &primary), 0);
    EXPECT_EQ(p->tpsbs.front()->tpsb_pst, static_cast<uint32_t>(rsc_ps_sec_act));
    EXPECT_EQ(DeclarationsTo(tr_, p->ppb_krid), std::vector<uint32_t>{rsc_ps_sec_act});
    evt_dispatch();
  }
  DisconnectRouter();
}

// A partition waiting for its master router's consent waits for a master
// again when that router goes; the next master router to come takes it on.
TEST_F(RoutingBackend, APartitionWaitingForItsMasterRoutersConsentWaitsAgainWhenTheRouterGoes) {
  netcfg_testing::TraceCapture trace;
  const bool have_trace = err_global_trace_id && trace.Start("RSC<*");
  ConnectRouter();
  rsc_ppb_t* p = Partition(rsc_ps_wt_tr_ok, 0, rsc_ps_wt_tr_ok);
  const rsc_prt_counter_t* pc = rsc_counters(p->ppb_krid);
  ncf_cbd_t router{tr_, f_};
  DisconnectRouter();
  trace.Since();
  evt_gen(env_sbs_ncf, ncf_ev_be_rtr_loss, &router, sizeof router);
  evt_dispatch();
  const std::vector<std::string> lines = trace.Since();
  EXPECT_EQ(p->ppb_pst, static_cast<uint32_t>(rsc_ps_wt_quorum));
  EXPECT_EQ(p->ppb_master_tpsb, nullptr);
  EXPECT_TRUE(p->tpsbs.empty());
  EXPECT_EQ(pc->rsc_be_state, static_cast<uint32_t>(rsc_ps_wt_quorum));
  if (have_trace) {
    char line[100];
    std::snprintf(line, sizeof line, "No master tpsb for krid %d in rvy state WT_TR_OK   ",
                  static_cast<int32_t>(p->ppb_krid));
    EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(lines, {line})) << netcfg_testing::TraceCapture::Joined(lines);
  }
  trace.Stop();
  // The router comes back: its new block, and the partition, wait for its
  // consent, and it is told so.
  ConnectRouter();
  evt_gen(env_sbs_ncf, ncf_ev_be_rtr_gain, &router, sizeof router);
  evt_dispatch();
  EXPECT_EQ(p->ppb_pst, static_cast<uint32_t>(rsc_ps_wt_tr_ok));
  ASSERT_EQ(p->tpsbs.size(), 1u);
  EXPECT_EQ(p->ppb_master_tpsb, p->tpsbs.front().get());
  EXPECT_EQ(p->tpsbs.front()->tpsb_pst, static_cast<uint32_t>(rsc_ps_wt_tr_ok));
  EXPECT_EQ(DeclarationsTo(tr_, p->ppb_krid), std::vector<uint32_t>{rsc_ps_wt_tr_ok});
  DisconnectRouter();
}

// The counters name the node that a partition recovers from in full, also
// when its name takes the whole field.
TEST_F(RoutingBackend, TheCountersNameTheRecoveryNodeInFull) {
  knl_net_full_id_t node;
  ASSERT_EQ(ncf_AliasedNameToId("10.1.7.7", &node), QBX_STS_OK);
  const std::string name = "recovery-node-of-thirty-two-char";
  ASSERT_EQ(name.size(), 32u);
  knl_net_idcac_clear();
  knl_net_idcac_add_id(&node, name.c_str());
  rsc_ppb_t* p = Partition(rsc_ps_wt_tr_ok);
  rsc_update_ppb_state(p, rsc_ps_lcl_rec, &node);
  ASSERT_EQ(p->ppb_pst, static_cast<uint32_t>(rsc_ps_lcl_rec));
  const rsc_prt_counter_t* pc = rsc_counters(p->ppb_krid);
  EXPECT_EQ(std::string(pc->rsc_rvy_be, strnlen(pc->rsc_rvy_be, sizeof pc->rsc_rvy_be)),
            "RECOVERY-NODE-OF-THIRTY-TWO-CHAR");
  evt_dispatch();
}

// The history of the nodes a partition's declarations went to keeps each
// name whole up to the entry's 32 characters, a longer one cut there.
TEST_F(RoutingBackend, TheNodeHistoryKeepsNamesOfTheWholeWidth) {
  const struct {
    std::string name, kept;
  } cases[] = {{"", ""},
               {"node-a", "node-a"},
               {std::string(31, 'b'), std::string(31, 'b')},
               {std::string(32, 'c'), std::string(32, 'c')},
               {std::string(40, 'd'), std::string(32, 'd')}};
  rsc_hist_nodename_t h;
  for (const auto& c : cases) {
    const uint32_t at = h.next;
    h.Add(std::string(32, 'x').c_str());  // a full entry before, so the clearing shows
    h.next = at;
    h.Add(c.name.c_str());
    EXPECT_EQ(std::string(h.hist[at], strnlen(h.hist[at], sizeof h.hist[at])), c.kept) << c.name.size();
    EXPECT_EQ(h.next, (at + 1) % 32) << c.name.size();
  }
}

// A server joins a partition only with the partition's own access string:
// one whose code is the same but whose string differs is refused.
TEST_F(RoutingBackend, AServerWithAnotherAccessStringOfTheSameCodeIsRefused) {
  ASSERT_EQ(rsc_hash_access_str("ABCDE", 5), rsc_hash_access_str("EBCDA", 5));
  auto open = [](std::vector<uint8_t> m) {
    evt_gen(env_sbs_api, API_EVT_APP2ACP_OPEN_SERVER, m.data(), static_cast<int32_t>(m.size()));
    evt_dispatch();
  };
  open(OpenServer(71, 1, "ABCDE", 0, 100, 199));
  ASSERT_EQ(d_->ppbs.size(), 1u);
  g_app_messages.clear();
  open(OpenServer(72, 1, "EBCDA", 0, 100, 199));
  EXPECT_EQ(d_->ppbs.front()->servers, 1u);
  EXPECT_EQ(d_->dpbs.size(), 1u);
  const qbx_status_t refused = QBX_STS_NOACCESS;
  bool told = false;
  for (const AppMessage& m : g_app_messages)
    if (m.ipchdl == 572 &&
        std::search(m.bytes.begin(), m.bytes.end(), reinterpret_cast<const uint8_t*>(&refused),
                    reinterpret_cast<const uint8_t*>(&refused) + sizeof refused) != m.bytes.end())
      told = true;
  EXPECT_TRUE(told);
  // The same string joins.
  open(OpenServer(73, 1, "ABCDE", 0, 100, 199));
  EXPECT_EQ(d_->ppbs.front()->servers, 2u);
  for (int32_t peer : {571, 573}) {
    evt_gen(env_sbs_ipc, IPC_EVT_LOST, &peer, sizeof peer);
    evt_dispatch();
  }
}

// A call-out partition has no routers to ask: a change of the backend's
// quorum leaves it as it is.
TEST_F(RoutingBackend, AQuorumChangeLeavesACallOutPartitionAlone) {
  rsc_ppb_t* p = Partition(rsc_ps_active, RSC_DCL_BE_CALL_OUT);
  p->ppb_master_tpsb = nullptr;
  p->tpsbs.clear();
  ncf_fdb_t* f = f_;
  evt_gen(env_sbs_quo, quo_ev_be_state, &f, sizeof f);
  evt_dispatch();
  EXPECT_EQ(p->ppb_pst, static_cast<uint32_t>(rsc_ps_active));
}

// In service, every router's ask counts: a secondary's ask holds back
// remembering, and remembering needs the backend's quorum.
TEST_F(RoutingBackend, TheAsksOfTwoRoutersCombine) {
  f_->fdb_attr |= FDB_AT_IS_BE;
  quo_hdl_fac_gain(f_);
  quo_qri_t* q = find_qri_for_fac_and_role(f_, quo_role_backend);
  ASSERT_NE(q, nullptr);
  knl_net_full_id_t id;
  ASSERT_EQ(ncf_AliasedNameToId("10.1.2.6", &id), QBX_STS_OK);
  ncf_ndb_t* second = ncf_add_node_to_facility(f_, "10.1.2.6", &id, 2);
  const struct {
    const char* what;
    uint32_t first, other, quorum;
    uint32_t expected, kr_state;
  } cases[] = {
      {"secondary and remember", rsc_ps_sec_act, rsc_ps_remember, quo_quorate, rsc_ps_sec_act, 3},
      {"both remember, quorate", rsc_ps_remember, rsc_ps_remember, quo_quorate, rsc_ps_remember, 5},
      {"both remember, inquorate", rsc_ps_remember, rsc_ps_remember, quo_minority, rsc_ps_lcl_rec_cpl, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    q->quorum_state = c.quorum;
    rsc_ppb_t* p = Partition(rsc_ps_active, 0, c.first);
    auto t = std::make_unique<rsc_tpsb_t>();
    t->tpsb_ndbptr = second;
    t->tpsb_ppbptr = p;
    t->tpsb_pst = c.other;
    p->tpsbs.push_back(std::move(t));
    crm_the_backend().set_kr_state(p->ppb_krid, f_, 2, nullptr);
    rsc_set_ppb_from_tpsbs(p);
    EXPECT_EQ(p->ppb_pst, c.expected);
    const crm_kr_block* k = crm_the_backend().find_krb(p->ppb_krid);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->kr_state, c.kr_state);
    evt_dispatch();
  }
  quo_forget_facility(f_);
}

// A shadow recovery runs until the transaction manager reports: no router's
// ask moves the partition meanwhile.
TEST_F(RoutingBackend, AShadowRecoveryIgnoresEveryRoutersAsk) {
  for (uint32_t asked : {rsc_ps_wt_tr_ok, rsc_ps_wt_quorum, rsc_ps_lcl_rec, rsc_ps_active, rsc_ps_remember}) {
    rsc_ppb_t* p = Partition(rsc_ps_shd_rec, 0, asked);
    rsc_set_ppb_from_tpsbs(p);
    EXPECT_EQ(p->ppb_pst, static_cast<uint32_t>(rsc_ps_shd_rec)) << asked;
    EXPECT_EQ(p->tpsbs.front()->tpsb_pst, asked) << asked;
  }
}

namespace {

// A channel of partition `p` told of its declaration and subscribed to
// router events `events`.
void SubscribedChannel(rsc_fad_t* d, ncf_fdb_t* f, rsc_ppb_t* p, std::initializer_list<uint32_t> events) {
  auto dp = std::make_unique<rsc_dpb_t>();
  dp->dpb_pid = 4260;
  dp->dpb_mhqid = 88;
  dp->dpb_chan = 4;
  dp->dpb_dclflg = RSC_DCL_SERVER;
  dp->dpb_flags = 1;
  for (uint32_t e : events) dp->dpb_qbx_evtnum[e / 8] |= static_cast<uint8_t>(1u << (e % 8));
  dp->dpb_krid = p->ppb_krid;
  dp->ppb = p;
  dp->fdb = f;
  d->dpbs.push_back(std::move(dp));
}

// The router event numbers that the recorded messages to channels raised.
std::vector<uint32_t> RaisedEvents() {
  std::vector<uint32_t> raised;
  for (const AppMessage& m : g_app_messages)
    if (m.bytes.size() >= 60 && m.ipchdl == 88) raised.push_back(m.bytes[48]);
  return raised;
}

}  // namespace

// Standby again runs the standby action once more, but the channels have
// been told of it already.
TEST_F(RoutingBackend, StandbyAgainTellsTheRoutersAndTheTransactionManagerButNotTheChannels) {
  ConnectRouter();
  rsc_ppb_t* p = Partition(rsc_ps_wt_tr_ok);
  SubscribedChannel(d_, f_, p, {QBX_EVTNUM_SRSTANDBY});
  p->servers = 1;
  rsc_update_ppb_state(p, rsc_ps_standby, nullptr);
  EXPECT_EQ(DeclarationsTo(tr_, p->ppb_krid).size(), 1u);
  crm_the_backend().set_kr_state(p->ppb_krid, f_, 2, nullptr);
  g_app_messages.clear();
  rsc_update_ppb_state(p, rsc_ps_standby, nullptr);
  EXPECT_EQ(DeclarationsTo(tr_, p->ppb_krid).size(), 2u);
  const crm_kr_block* k = crm_the_backend().find_krb(p->ppb_krid);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->kr_state, 0u);
  EXPECT_EQ(RaisedEvents(), std::vector<uint32_t>{});
  d_->dpbs.clear();
  DisconnectRouter();
}

// A primary that loses or regains its shadow partner says so, and is not
// told again that it is the primary.
TEST_F(RoutingBackend, APrimaryIsToldOfLosingAndRegainingItsShadowPartner) {
  const struct {
    uint32_t from, to;
    std::vector<uint32_t> raised;
  } cases[] = {{rsc_ps_pri_act, rsc_ps_remember, {QBX_EVTNUM_SRSHADOWLOST}},
               {rsc_ps_remember, rsc_ps_pri_act, {QBX_EVTNUM_SRSHADOWGAIN}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    rsc_ppb_t* p = Partition(c.from, RSC_DCL_SHADOW);
    SubscribedChannel(d_, f_, p,
                      {QBX_EVTNUM_SRPRIMARY, QBX_EVTNUM_SRSHADOWLOST, QBX_EVTNUM_SRSHADOWGAIN,
                       QBX_EVTNUM_SRRECOVERCMPL});
    g_app_messages.clear();
    rsc_update_ppb_state(p, c.to, nullptr);
    EXPECT_EQ(RaisedEvents(), c.raised);
    d_->dpbs.clear();
  }
}

// A partition's router blocks and a key range's backend blocks are found by
// their node; a new router block waits for quorum and names no node.
TEST_F(RoutingBackend, BlocksAreFoundByTheirNode) {
  rsc_ppb_t* p = Partition(rsc_ps_wt_tr_ok);
  knl_net_full_id_t id;
  ASSERT_EQ(ncf_AliasedNameToId("10.1.2.6", &id), QBX_STS_OK);
  ncf_ndb_t* second = ncf_add_node_to_facility(f_, "10.1.2.6", &id, 2);
  EXPECT_EQ(rsc_find_tpsb(p, second), nullptr);
  rsc_tpsb_t* t = rsc_create_tpsb(p, second);
  ASSERT_EQ(p->tpsbs.size(), 2u);
  EXPECT_EQ(p->tpsbs.back().get(), t);
  EXPECT_EQ(t->tpsb_ppbptr, p);
  EXPECT_EQ(t->tpsb_pst, static_cast<uint32_t>(rsc_ps_wt_quorum));
  EXPECT_TRUE(knl_net_id_is_zero(&t->tpsb_rvy_be));
  EXPECT_EQ(rsc_find_tpsb(p, second), t);
  EXPECT_EQ(rsc_find_tpsb(p, tr_), p->tpsbs.front().get());
  rsc_krb_t k;
  for (ncf_ndb_t* n : {tr_, second}) {
    k.bpsbs.push_back(std::make_unique<rsc_bpsb_t>());
    k.bpsbs.back()->bpsb_ndbptr = n;
  }
  EXPECT_EQ(rsc_find_bpsb(&k, second), k.bpsbs.back().get());
  EXPECT_EQ(rsc_find_bpsb(&k, tr_), k.bpsbs.front().get());
  EXPECT_EQ(rsc_find_bpsb(&k, NCF_NDB_SELF), nullptr);
}

// An event-mask block is made empty and tagged under its facility's data,
// and goes with its table of names.
TEST_F(RoutingBackend, AnEventMaskBlockIsTaggedAndGoesWithItsNames) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  rsc_ems_t* e = rsc_allocate_ems(d_);
  ASSERT_EQ(d_->ems.size(), 1u);
  EXPECT_EQ(d_->ems.front().get(), e);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&e->ems_blid), 4), std::string("ems", 4));
  EXPECT_EQ(e->ems_ndbe, nullptr);
  EXPECT_EQ(e->ems_nr_evtnams, 0u);
  EXPECT_TRUE(e->ems_evtnamtab.empty());
  e->ems_evtnamtab.assign(31, 'N');
  rsc_deallocate_ems(e);
  EXPECT_TRUE(d_->ems.empty());
  EXPECT_DEATH(rsc_deallocate_ems(nullptr), "RSC__INVALBLADR");
}

// Traces name a facility by its name, and a node by its whole name or by
// its first name only.
TEST_F(RoutingBackend, TracesNameFacilitiesAndNodes) {
  EXPECT_STREQ(rsc_facnam(f_), "BK1");
  knl_net_full_id_t node;
  ASSERT_EQ(ncf_AliasedNameToId("10.1.7.8", &node), QBX_STS_OK);
  knl_net_idcac_clear();
  knl_net_idcac_add_id(&node, "first.example second.example");
  EXPECT_STREQ(node_id_to_name(&node), "first.example second.example");
  EXPECT_STREQ(rsc_adr_to_nodnam(&node), "first.example");
}

// A recovery outcome goes to the master router; with none, the partition
// waits for one instead.
TEST_F(RoutingBackend, WithoutAMasterRouterAReportedStateWaitsForQuorum) {
  ConnectRouter();
  rsc_ppb_t* p = Partition(rsc_ps_lcl_rec);
  p->ppb_master_tpsb = nullptr;
  rsc_update_ppb_state(p, rsc_ps_lcl_rec_cpl, nullptr);
  EXPECT_EQ(p->ppb_pst, static_cast<uint32_t>(rsc_ps_wt_quorum));
  EXPECT_EQ(rsc_counters(p->ppb_krid)->rsc_be_state, static_cast<uint32_t>(rsc_ps_wt_quorum));
  EXPECT_TRUE(DeclarationsTo(tr_, p->ppb_krid).empty());
  DisconnectRouter();
}
