// Transaction messages: the layouts' fixed sizes and offsets, the builders,
// and the reader's refusal of every message that does not fit the bytes
// received.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_link_records.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/journal/jnl.h"
#include "router/lib/netcfg/qrm_packet.h"
#include "router/lib/netcfg/tests/link_packets.h"
#include "router/lib/netcfg/tests/trace_capture.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/crm_engine.h"
#include "router/lib/txn/crm_msg.h"
#include "router/lib/txn/crm_rec_msg.h"
#include "router/lib/txn/txn.h"

// The flow control's charge, where the engine would call it: what was
// charged, one row a call.
struct Charge {
  ncf_ndb_t* first;
  uint32_t dir;
  uint32_t len;
};
std::vector<Charge> g_charges;
extern "C" void fct_decr_link_credits(ncf_fdb_t*, ncf_ndb_t* const* prt_lst, uint32_t msg_dir, uint32_t msg_len) {
  g_charges.push_back({prt_lst ? prt_lst[0] : nullptr, msg_dir, msg_len});
}

namespace {

crm_msg_hdr_t Hdr(uint8_t code) {
  crm_msg_hdr_t h{};
  h.code = code;
  for (int i = 0; i < 28; ++i) h.txdx.tx_id.bytes[i] = static_cast<uint8_t>(i + 1);
  memcpy(h.txdx.fe_user, "CLIENT", 6);
  h.rsnsts = 0x11223344;
  h.status = -5;
  h.uncertain = 1;
  return h;
}

uint32_t U32(const std::vector<uint8_t>& m, size_t off) {
  uint32_t v;
  memcpy(&v, m.data() + off, 4);
  return v;
}

TEST(CrmMsgLayout, FieldsSitAtTheirWireOffsets) {
  crm_enq_msg_data_t d{7, 1, 3, 5};
  std::vector<uint8_t> m = crm_build_enq(Hdr(crm_tr_enq_from_fe), d, "hello", "%5C");
  ASSERT_EQ(m.size(), 84u + 5 + 3 + 1);
  EXPECT_EQ(m[0], crm_tr_enq_from_fe);
  EXPECT_EQ(m[4], 1);    // tid starts at 4
  EXPECT_EQ(m[31], 28);  // and ends at 31
  EXPECT_EQ(memcmp(m.data() + 40, "CLIENT", 6), 0);
  EXPECT_EQ(U32(m, 56), 0x11223344u);
  EXPECT_EQ(static_cast<int32_t>(U32(m, 60)), -5);
  EXPECT_EQ(m[64], 1);
  EXPECT_EQ(U32(m, 68), 7u);
  EXPECT_EQ(U32(m, 76), 3u);
  EXPECT_EQ(U32(m, 80), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 84), 5), "hello");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 89)), "%5C");

  crm_vote_msg_data_t v{};
  v.kr_id = 9;
  v.state = crm_tkj_voted;
  v.commit_seq_nr = 44;
  v.kr_state = 4;
  std::vector<uint8_t> vm = crm_build_vote(Hdr(crm_tr_vote_from_be), v);
  ASSERT_EQ(vm.size(), 112u);
  EXPECT_EQ(vm[80], crm_tkj_voted);
  EXPECT_EQ(U32(vm, 84), 44u);
  EXPECT_EQ(vm[92], 4);
  EXPECT_EQ(crm_build_vreq(Hdr(crm_tr_vreq_from_fe), 3).size(), 72u);
  EXPECT_EQ(crm_build_dlk_chk(Hdr(crm_tr_dlk_chk_from_be), crm_qbx_tid_t{}).size(), 96u);
  EXPECT_EQ(crm_build_rep_req(Hdr(crm_tr_rep_req_from_be), 1).size(), 72u);
}

TEST(CrmMsgLayout, EveryCodeHasItsLayoutAndTypeNumber) {
  struct Case {
    uint8_t code;
    crm_layout_t layout;
    uint32_t type;
  };
  const Case cases[] = {
      {0, crm_lay_enq, 1525},     {1, crm_lay_header, 1524},  {3, crm_lay_header, 1524}, {4, crm_lay_enq, 1525},
      {5, crm_lay_enq, 1525},     {6, crm_lay_vreq, 1526},    {7, crm_lay_vote, 1527},   {9, crm_lay_vreq, 1526},
      {10, crm_lay_dlk_chk, 1528}, {11, crm_lay_rep_req, 1529}, {12, crm_lay_header, 1524}, {13, crm_lay_enq, 1525},
      {14, crm_lay_vreq, 1526},   {17, crm_lay_dlk_chk, 1528}, {18, crm_lay_header, 1524}, {19, crm_lay_vote, 1527},
      {20, crm_lay_enq, 1525}};
  for (const Case& c : cases) {
    EXPECT_EQ(crm_layout_of(c.code), c.layout) << int(c.code);
    EXPECT_EQ(crm_data_type_of(c.code), c.type) << int(c.code);
  }
  EXPECT_EQ(crm__GetCodeString(7), "crm_tr_vote_from_be");
  EXPECT_EQ(crm__GetCodeString(21), "unknown code 21");
}

TEST(CrmMsgRead, WellFormedMessagesReadBack) {
  crm_enq_msg_data_t d{0, 0, 1, 3};
  std::vector<uint8_t> m = crm_build_enq(Hdr(crm_tr_enq_from_fe), d, "abc", nullptr);
  EXPECT_EQ(m.size(), 85u + 3);  // an empty format keeps its terminator
  crm_msg_view_t v;
  const char* why = nullptr;
  ASSERT_TRUE(crm_read_msg(m.data(), m.size(), &v, &why)) << why;
  EXPECT_EQ(v.layout, crm_lay_enq);
  EXPECT_EQ(v.enq.enq_nr, 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.data), v.enq.buflen), "abc");
  EXPECT_STREQ(v.fmt, "");
  EXPECT_TRUE(v.hdr.txdx.tx_id == Hdr(0).txdx.tx_id);

  std::vector<uint8_t> vr = crm_build_vreq(Hdr(crm_be_vreq_from_tr), 4);
  ASSERT_TRUE(crm_read_msg(vr.data(), vr.size(), &v, &why));
  EXPECT_EQ(v.nr_tx_enqs, 4u);
}

// Every way a message can disagree with the bytes that arrived.
// Only client messages and replies are charged to flow-control credit, each
// in the direction of its two roles.
TEST(CrmMsgSend, OnlyClientMessagesAndRepliesAreCharged) {
  for (uint32_t code = 0; code <= crm_code_last; ++code) {
    uint32_t want = 0;
    if (code == crm_tr_enq_from_fe) want = 1;
    if (code == crm_fe_enq_from_tr) want = 2;
    if (code == crm_be_enq_from_tr) want = 3;
    if (code == crm_tr_enq_from_be) want = 4;
    EXPECT_EQ(crm_flow_direction(static_cast<uint8_t>(code)), want) << crm__GetCodeString(code);
  }
}

int g_bad_peer_events = 0;
qbx_status_t CountBadPeer(int32_t, int32_t, void*, int32_t) {
  ++g_bad_peer_events;
  return QBX_STS_OK;
}

// A message of a code this node does not know is dropped and its link
// stays; one that does not read takes its link down.
TEST(CrmMsgDispatch, AnUnknownCodeIsDroppedAndTheLinkStays) {
  constexpr int kEvBadPeerMsg = 8;
  router_test::StartKernel();
  evt_listen(env_sbs_crm, kEvBadPeerMsg, CountBadPeer);
  ncf_ndb_t peer;
  peer.ndb_name = "PEER";
  peer.ndb_vers = NCF_PROTOCOL_VERSION;
  ncf_fdb_t fac{};
  struct Case {
    const char* name;
    std::vector<uint8_t> msg;
    int link_downs;
  };
  std::vector<uint8_t> unknown = crm_build_hdr_msg(Hdr(21));
  std::vector<uint8_t> highest = crm_build_hdr_msg(Hdr(0xff));
  std::vector<uint8_t> short_vreq = crm_build_vreq(Hdr(crm_tr_vreq_from_fe), 1);
  short_vreq.resize(70);
  const Case cases[] = {{"code 21", unknown, 0}, {"code 255", highest, 0}, {"vote request cut short", short_vreq, 1}};
  for (const Case& c : cases) {
    evt_dispatch();
    g_bad_peer_events = 0;
    std::vector<uint8_t> m = c.msg;
    EXPECT_EQ(crm_query_dispatch(nullptr, m.data(), static_cast<uint32_t>(m.size()), &peer, &fac, 0), QBX_STS_OK)
        << c.name;
    evt_dispatch();
    EXPECT_EQ(g_bad_peer_events, c.link_downs) << c.name;
  }
}

// A send that has nobody to go to is traced with its transaction, and a
// router's link test that awaits its answer with its sender.
TEST(CrmMsgTrace, ASendToNobodyAndEveryLinkTestAreTraced) {
  router_test::StartKernel();
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("CRM<*"));
  auto traced = [&](const std::string& text) -> ::testing::AssertionResult {
    const std::vector<std::string> lines = trace.Since();
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no line with \"" << text << "\" in\n"
                                         << netcfg_testing::TraceCapture::Joined(lines);
  };
  ncf_ndb_t peer;
  peer.ndb_name = "PEER";
  peer.ndb_vers = NCF_PROTOCOL_VERSION;
  ncf_fdb_t fac{};
  trace.Since();
  const crm_msg_hdr_t h = Hdr(crm_be_commit_from_tr);
  const std::vector<uint8_t> commit = crm_build_hdr_msg(h);
  ncf_ndb_t* nobody[] = {nullptr};
  crm_send_pl_query(&fac, commit.data(), static_cast<uint32_t>(commit.size()), nobody);
  EXPECT_TRUE(traced("crm_send_pl_query?no participants for " + crm__GetCodeString(h.code) + ", TX " +
                     crm_tid_text(h.txdx.tx_id)));
  // The same for a send to one node that is not known.
  crm_send_query(&fac, commit.data(), static_cast<uint32_t>(commit.size()), nullptr);
  EXPECT_TRUE(traced("crm_send_pl_query?no participants for " + crm__GetCodeString(h.code) + ", TX " +
                     crm_tid_text(h.txdx.tx_id)));
  std::vector<uint8_t> test = crm_build_hdr_msg(Hdr(crm_test_query));
  qrm_rsp_id_t rsp{};
  EXPECT_EQ(crm_query_dispatch(&rsp, test.data(), static_cast<uint32_t>(test.size()), &peer, &fac, 0), QBX_STS_OK);
  EXPECT_TRUE(traced("crm_query_dispatch?test_query from PEER"));
  trace.Stop();
}

// The router's link test asks a node of this version for the answer it
// gives once its journals are on disk (the query waits for its handler's
// answer), and an older peer, whose engine lets its query manager answer
// with the status of its handler, as its query manager answers: a query
// that waits for the handler's answer would never be answered there. The
// test is over once both have answered.
TEST(CrmLinkTest, AnOlderPeerIsAskedAsItsQueryManagerAnswersAndTheTestWaitsForEveryNode) {
  router_test::StartKernel();
  crm_startup();
  ncf_ndb_t* const saved_self = NCF_NDB_SELF;
  ASSERT_EQ(knl_net_name_to_id("10.1.2.3", &knl_net_my_full_id), QBX_STS_OK);
  ncf_fdb_t* fac = ncf_add_facility("LT", "10.1.2.3", 2, 0, 0);
  ASSERT_NE(fac, nullptr);
  ncf_add_node_to_facility(fac, "10.1.2.3", nullptr, 2);
  auto node = [&](const char* name, uint32_t version) {
    knl_net_full_id_t id;
    EXPECT_EQ(ncf_AliasedNameToId(name, &id), QBX_STS_OK);
    ncf_add_node_to_facility(fac, name, &id, 4);
    ncf_ndb_t* n = ncf__get_node_ptr_in_ndb(name);
    n->ndb_vers = version;
    n->ndb_arch = NCF_NDB_SELF->ndb_arch;  // its packets in this node's form
    n->ndb_status |= NDB_CONNECTING;       // what is sent to it waits in its buffer
    return n;
  };
  ncf_ndb_t* current = node("10.1.2.41", NCF_PROTOCOL_VERSION);
  ncf_ndb_t* older = node("10.1.2.42", NCF_V2_LAST_VERSION);
  crm_router& router = crm_the_router();
  router.send_link_test_query({current, older});
  ASSERT_EQ(router.link_test_pending(), 1);
  // Each node's query as it reads it, and its answer.
  struct Asked {
    ncf_ndb_t* n;
    uint32_t awaited;  // the qualifier that says who answers
    std::vector<uint8_t> answer;
  };
  std::vector<Asked> asked;
  for (ncf_ndb_t* n : {current, older}) {
    const int old = n == older;
    const std::vector<std::vector<uint8_t>> sent = netcfg_testing::LinkPackets(n);
    ASSERT_EQ(sent.size(), 1u) << n->ndb_name;
    qrm_msg_hdr_t h{};
    const uint8_t* body = nullptr;
    uint32_t len = 0;
    ASSERT_EQ(qrm_get_packet(sent[0].data(), static_cast<uint32_t>(sent[0].size()), old, 0, &h, &body, &len),
              QBX_STS_OK);
    ASSERT_TRUE(h.qual & QRM_Q_IS_QRY) << n->ndb_name;
    ASSERT_GE(len, 1u) << n->ndb_name;
    EXPECT_EQ(body[0], crm_test_query) << n->ndb_name;
    // The answer: an older peer's query manager sends the handler's status,
    // this version's handler a 4-byte answer of its own.
    qrm_msg_hdr_t r = h;
    r.qual = old ? (QRM_Q_STATUS | QRM_Q_IMPLICIT) : QRM_Q_EXPLICIT;
    r.timeout = 0;
    uint8_t prefix[QRM_PREFIX_MAX];
    const size_t plen = qrm_put_prefix(&r, old, 0, 4, prefix);
    std::vector<uint8_t> answer(prefix, prefix + plen);
    answer.resize(plen + 4, 0);
    if (old) qrm_put_status(QBX_STS_OK, 0, answer.data() + plen);
    asked.push_back({n, h.qual & (QRM_Q_EXPLICIT | QRM_Q_IMPLICIT), answer});
  }
  EXPECT_EQ(asked[0].awaited, QRM_Q_EXPLICIT) << "this version's node answers once its journals are on disk";
  EXPECT_EQ(asked[1].awaited, QRM_Q_IMPLICIT) << "an older peer's query manager answers for its engine";
  for (size_t i = 0; i < asked.size(); ++i) {
    EXPECT_EQ(router.link_test_pending(), 1) << "before the answer of " << asked[i].n->ndb_name;
    int bad = 0;
    qrm_dispatch_nio_read_pkt(asked[i].n, asked[i].answer.data(), static_cast<uint32_t>(asked[i].answer.size()),
                              &bad);
    EXPECT_EQ(bad, 0) << asked[i].n->ndb_name;
  }
  EXPECT_EQ(router.link_test_pending(), 0);
  evt_dispatch();
  for (ncf_ndb_t* n : {current, older}) nio_break_link(n);
  ncf_reset_databases();
  NCF_NDB_SELF = saved_self;
}

// A client message or a reply to the own node is charged to the own link
// before it takes the short cut; other codes are not charged.
TEST(CrmMsgSend, TheOwnNodesLinksAreChargedToo) {
  router_test::StartKernel();
  crm_startup();
  ncf_ndb_t self;
  self.ndb_name = "SELF";
  self.ndb_vers = NCF_PROTOCOL_VERSION;
  ncf_ndb_t* const saved = NCF_NDB_SELF;
  NCF_NDB_SELF = &self;
  ncf_fdb_t fac{};
  ncf_ndb_t* own[] = {&self, nullptr};
  struct Case {
    uint8_t code;
    uint32_t dir;
    bool one;  // sent to the one node, not as a list
  };
  const Case cases[] = {{crm_fe_enq_from_tr, 2, false},
                        {crm_tr_enq_from_fe, 1, false},
                        {crm_fe_commit_from_tr, 0, false},
                        {crm_tr_enq_from_fe, 1, true},
                        {crm_fe_commit_from_tr, 0, true}};
  for (const Case& c : cases) {
    g_charges.clear();
    const std::vector<uint8_t> m =
        c.dir ? crm_build_enq(Hdr(c.code), crm_enq_msg_data_t{0, 1, 1, 4}, "data", "F") : crm_build_hdr_msg(Hdr(c.code));
    if (c.one) crm_send_query(&fac, m.data(), static_cast<uint32_t>(m.size()), &self);
    else crm_send_pl_query(&fac, m.data(), static_cast<uint32_t>(m.size()), own);
    if (!c.dir) {
      EXPECT_TRUE(g_charges.empty()) << static_cast<int>(c.code);
      continue;
    }
    ASSERT_FALSE(g_charges.empty()) << static_cast<int>(c.code);
    EXPECT_EQ(g_charges[0].first, &self);
    EXPECT_EQ(g_charges[0].dir, c.dir);
    EXPECT_EQ(g_charges[0].len, m.size());
  }
  evt_dispatch();
  NCF_NDB_SELF = saved;
}

// A server process that closes its channel 0 closes every channel it has:
// the engine takes every server of that process out of the pool, and the
// servers of other processes stay.
TEST(CrmServerClose, ChannelZeroTakesEveryServerOfTheProcess) {
  constexpr int32_t kApiCloseServer = 12;
  constexpr uint32_t kKr = 0x01000007, kIpc = 900, kOtherIpc = 901;
  router_test::StartKernel();
  crm_startup();
  static ncf_fdb_t fac{};
  for (uint32_t ch : {1u, 2u}) crm_add_server(&fac, kKr, kIpc, ch, 90, 0);
  crm_add_server(&fac, kKr, kOtherIpc, 1, 91, 0);
  auto servers = [&](uint32_t ipc) {
    size_t n = 0;
    if (crm_kr_block* k = crm_the_backend().find_krb(kKr))
      for (const auto& s : k->servers) n += s->mh_q_id == ipc;
    return n;
  };
  ASSERT_EQ(servers(kIpc), 2u);
  uint8_t close[20] = {};
  const uint32_t channel = 0;
  memcpy(close + 4, &kIpc, 4);
  memcpy(close + 8, &channel, 4);
  evt_gen(env_sbs_api, kApiCloseServer, close, sizeof close);
  evt_dispatch();
  EXPECT_EQ(servers(kIpc), 0u);
  EXPECT_EQ(servers(kOtherIpc), 1u);
  crm_remove_server(kOtherIpc, 1);
}

TEST(CrmMsgRead, MessagesThatDoNotFitAreRefused) {
  const std::vector<uint8_t> enq = crm_build_enq(Hdr(crm_tr_enq_from_be), crm_enq_msg_data_t{0, 1, 1, 4}, "data", "F");
  auto with = [](std::vector<uint8_t> m, size_t off, uint32_t v) {
    memcpy(m.data() + off, &v, 4);
    return m;
  };
  auto resized = [](std::vector<uint8_t> m, size_t n) {
    m.resize(n);
    return m;
  };
  auto byte = [](std::vector<uint8_t> m, size_t off, uint8_t b) {
    m[off] = b;
    return m;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> msg;
  };
  const std::vector<uint8_t> hdr = crm_build_hdr_msg(Hdr(crm_be_commit_from_tr));
  const std::vector<uint8_t> vote = crm_build_vote(Hdr(crm_tr_vote_from_be), crm_vote_msg_data_t{});
  const Case cases[] = {
      {"empty", {}},
      {"header cut short", resized(hdr, 67)},
      {"header-only code with a tail", resized(hdr, 72)},
      {"unknown code", byte(hdr, 0, 21)},
      {"unknown invocation", byte(hdr, 1, 3)},
      {"vote cut short", resized(vote, 111)},
      {"vote too long", resized(vote, 113)},
      {"vreq cut short", resized(crm_build_vreq(Hdr(crm_tr_vreq_from_fe), 1), 71)},
      {"enq without its data part", resized(enq, 80)},
      {"enq without a format terminator", resized(enq, 84)},
      {"buflen beyond the message", with(enq, 80, 1000)},
      {"buflen up to the last byte", with(enq, 80, static_cast<uint32_t>(enq.size() - 84))},
      {"buflen wraps when added", with(enq, 80, 0xFFFFFFF0u)},
      {"format not terminated", byte(enq, enq.size() - 1, 'X')},
      {"bytes after the format", [&] {
         std::vector<uint8_t> m = enq;
         m.push_back(0);
         return m;
       }()},
  };
  for (const Case& c : cases) {
    crm_msg_view_t v;
    const char* why = nullptr;
    EXPECT_FALSE(crm_read_msg(c.msg.empty() ? nullptr : c.msg.data(), c.msg.size(), &v, &why)) << c.name;
    EXPECT_NE(why, nullptr) << c.name;
  }
}

TEST(CrmRecMsg, QueriesAndAnswersReadBackAndBadOnesDoNot) {
  crm_rec_qry_msg_t q{};
  q.code = crm_rqm_read_jnl;
  q.kr_id = 0x01000007;
  q.record_nr = 3;
  const std::vector<uint8_t> qry = crm_build_rec_qry(q, {0x05000001, 0x05000002});
  ASSERT_EQ(qry.size(), 184u);
  crm_rec_qry_msg_t qb{};
  std::vector<uint32_t> bad;
  ASSERT_TRUE(crm_read_rec_qry(qry.data(), qry.size(), &qb, &bad));
  EXPECT_EQ(qb.kr_id, 0x01000007u);
  EXPECT_EQ(qb.record_nr, 3u);
  EXPECT_EQ(bad, (std::vector<uint32_t>{0x05000001, 0x05000002}));

  crm_rec_rsp_msg_t r{};
  r.qry = q;
  r.nr_kr_enqs = 2;
  const std::string data = "key-7";
  const std::vector<uint8_t> rsp = crm_build_rec_rsp(r, data.data(), 5, "%C");
  ASSERT_EQ(rsp.size(), 280u + 5 + 3);
  crm_rec_rsp_view_t v;
  ASSERT_TRUE(crm_read_rec_rsp(rsp.data(), rsp.size(), &v));
  EXPECT_EQ(v.rsp.enqlen, 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.data), 5), data);
  EXPECT_STREQ(v.fmt, "%C");
  const std::vector<uint8_t> bare = crm_build_rec_rsp(r, nullptr, 0, nullptr);
  ASSERT_TRUE(crm_read_rec_rsp(bare.data(), bare.size(), &v));
  EXPECT_EQ(v.data, nullptr);

  auto cut = [](std::vector<uint8_t> m, size_t n) {
    m.resize(n);
    return m;
  };
  auto enqlen = [](std::vector<uint8_t> m, uint32_t n) {
    memcpy(m.data() + 276, &n, 4);
    return m;
  };
  auto count = [](std::vector<uint8_t> m, uint16_t n) {
    memcpy(m.data() + 174, &n, 2);
    return m;
  };
  const std::vector<uint8_t> bad_queries[] = {
      cut(qry, 175), cut(qry, 180), count(qry, 3), count(crm_build_rec_qry(q, std::vector<uint32_t>(41)), 41),
      [&] {
        std::vector<uint8_t> m = qry;
        m.push_back(0);
        return m;
      }()};
  for (const auto& m : bad_queries) EXPECT_FALSE(crm_read_rec_qry(m.data(), m.size(), &qb, &bad)) << m.size();
  const std::vector<uint8_t> bad_answers[] = {
      cut(rsp, 279),          cut(rsp, rsp.size() - 1), enqlen(rsp, 8),          enqlen(rsp, 0xFFFFFFFFu),
      enqlen(rsp, 0),         enqlen(bare, 1),          cut(rsp, 285),           [&] {
        std::vector<uint8_t> m = rsp;
        m.push_back(0);
        return m;
      }()};
  for (const auto& m : bad_answers) EXPECT_FALSE(crm_read_rec_rsp(m.data(), m.size(), &v)) << m.size();
}

}  // namespace

// --- Older peers' forms ------------------------------------------------------------

namespace {

const uint8_t kUniq[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

uint32_t Be32(const std::vector<uint8_t>& m, size_t off) {
  return static_cast<uint32_t>(m[off]) << 24 | m[off + 1] << 16 | m[off + 2] << 8 | m[off + 3];
}

// A header whose id starts with this node's unique part, as an older
// peer's messages come out; its status travels only in an abort.
crm_msg_hdr_t OlderHdr(uint8_t code) {
  crm_msg_hdr_t h = Hdr(code);
  h.status = QBX_STS_OK;
  return h;
}

}  // namespace

TEST(CrmMsgV2, FieldsSitAtTheirOlderOffsetsInThePeersByteOrder) {
  crm_msg_hdr_t h = Hdr(crm_fe_abort_from_tr);
  h.rsnsts = 0;
  h.status = QBX_STS_TXTIMOUT;
  h.txdx.tx_start_time = {0x01020304, 0x05060708};
  std::vector<uint8_t> big, little;
  const std::vector<uint8_t> m = crm_build_hdr_msg(h);
  ASSERT_EQ(crm_cnv_to_v2(m.data(), m.size(), true, &big), QBX_STS_OK);
  ASSERT_EQ(crm_cnv_to_v2(m.data(), m.size(), false, &little), QBX_STS_OK);
  ASSERT_EQ(big.size(), 52u);
  EXPECT_EQ(big[0], crm_fe_abort_from_tr);
  EXPECT_EQ(big[4], 21);  // the id's bytes 20 and 21 as they are
  EXPECT_EQ(big[5], 22);
  EXPECT_EQ(big[6], 24);  // its node address (bytes 22, 23) and sequence number in the peer's order
  EXPECT_EQ(big[7], 23);
  EXPECT_EQ(Be32(big, 8), 0x1C1B1A19u);
  EXPECT_EQ(Be32(big, 12), 0u);  // no facility id
  EXPECT_EQ(big[16], 0);
  EXPECT_EQ(big[17], 6);  // "CLIENT"
  EXPECT_EQ(memcmp(big.data() + 18, "CLIENT", 6), 0);
  EXPECT_EQ(Be32(big, 36), 0x01020304u);
  EXPECT_EQ(Be32(big, 40), 0x05060708u);
  // Without reason bits the word carries the status as an older code.
  EXPECT_EQ(Be32(big, 44), err_v3status_to_v2cc(QBX_STS_TXTIMOUT));
  EXPECT_EQ(big[48], 1);
  EXPECT_EQ(little[7], 24);
  EXPECT_EQ(little[17], 0);
  EXPECT_EQ(little[16], 6);
  EXPECT_EQ(U32(little, 44), err_v3status_to_v2cc(QBX_STS_TXTIMOUT));
  // Reason bits go as they are.
  h.rsnsts = 0x40;
  ASSERT_EQ(crm_cnv_to_v2(crm_build_hdr_msg(h).data(), 68, true, &big), QBX_STS_OK);
  EXPECT_EQ(Be32(big, 44), 0x40u);
}

// Every layout goes to the older form and comes back the same, in both
// byte orders, but for the message format, which the older form lacks.
TEST(CrmMsgV2, EveryLayoutComesBackFromItsOlderForm) {
  crm_vote_msg_data_t v{};
  v.kr_id = 0x01000002;
  v.first_kr_enq = 3;
  v.nr_kr_enqs = 2;
  v.state = crm_tkj_voted;
  v.commit_seq_nr = 0xFFFFFFF0u;
  v.nr_tx_enqs = 5;
  v.kr_state = 4;  // PRI_ACT
  crm_qbx_tid_t origin{};
  for (int i = 0; i < 28; ++i) origin.bytes[i] = static_cast<uint8_t>(0xA0 + i);
  struct Case {
    const char* what;
    std::vector<uint8_t> msg, back;
  };
  const std::vector<Case> cases = {
      {"enq", crm_build_enq(OlderHdr(crm_tr_enq_from_fe), {1, 0, 4, 5}, "hello", "%5C"),
       crm_build_enq(OlderHdr(crm_tr_enq_from_fe), {1, 0, 4, 5}, "hello", "")},
      {"empty enq", crm_build_enq(OlderHdr(crm_be_enq_from_tr), {1, 1, 1, 0}, "", ""), {}},
      {"vreq", crm_build_vreq(OlderHdr(crm_be_vreq_from_tr), 7), {}},
      {"vote", crm_build_vote(OlderHdr(crm_tr_vote_from_be), v), {}},
      {"primary vote", crm_build_vote(OlderHdr(crm_be_pri_vote_from_tr), v), {}},
      {"deadlock check", crm_build_dlk_chk(OlderHdr(crm_be_dlk_chk_from_tr), origin), {}},
      {"replay request", crm_build_rep_req(OlderHdr(crm_tr_rep_req_from_be), 0x01000009), {}},
      {"forget", crm_build_hdr_msg(OlderHdr(crm_be_forget_from_tr)), {}},
  };
  for (const Case& c : cases) {
    for (bool big : {false, true}) {
      std::vector<uint8_t> v2, back;
      ASSERT_EQ(crm_cnv_to_v2(c.msg.data(), c.msg.size(), big, &v2), QBX_STS_OK) << c.what;
      std::vector<uint8_t> id(c.msg.begin() + 4, c.msg.begin() + 24);
      ASSERT_EQ(crm_cnv_from_v2(v2.data(), v2.size(), big, id.data(), &back), QBX_STS_OK) << c.what;
      EXPECT_EQ(back, c.back.empty() ? c.msg : c.back) << c.what << (big ? " big" : " little");
    }
  }
  // The older peer's message takes this node's unique part.
  std::vector<uint8_t> v2, back;
  const std::vector<uint8_t> m = crm_build_vreq(OlderHdr(crm_tr_vreq_from_fe), 1);
  ASSERT_EQ(crm_cnv_to_v2(m.data(), m.size(), false, &v2), QBX_STS_OK);
  ASSERT_EQ(crm_cnv_from_v2(v2.data(), v2.size(), false, kUniq, &back), QBX_STS_OK);
  EXPECT_EQ(memcmp(back.data() + 4, kUniq, 20), 0);
  EXPECT_EQ(memcmp(back.data() + 24, m.data() + 24, 8), 0);
  // An enqueue from an older peer has an empty format: 85 bytes and its data.
  const std::vector<uint8_t> e = crm_build_enq(OlderHdr(crm_tr_enq_from_fe), {0, 0, 1, 3}, "abc", "%3C");
  ASSERT_EQ(crm_cnv_to_v2(e.data(), e.size(), true, &v2), QBX_STS_OK);
  EXPECT_EQ(v2.size(), 68u + 3);
  ASSERT_EQ(crm_cnv_from_v2(v2.data(), v2.size(), true, kUniq, &back), QBX_STS_OK);
  EXPECT_EQ(back.size(), 85u + 3);
  EXPECT_EQ(back.back(), 0);
}

// An older peer's single word is a status only where the code is an abort.
TEST(CrmMsgV2, TheOlderWordBecomesStatusOrReason) {
  struct Case {
    uint8_t code;
    uint32_t word;
    int32_t status;
    uint32_t rsnsts;
  };
  const uint32_t timeout = err_v3status_to_v2cc(QBX_STS_TXTIMOUT);
  for (const Case& c : std::vector<Case>{{crm_fe_abort_from_tr, timeout, QBX_STS_TXTIMOUT, 0},
                                         {crm_fe_abort_from_tr, 0x77, QBX_STS_SRVABOTX, 0x77},
                                         {crm_tr_abort_from_fe, timeout, QBX_STS_TXTIMOUT, 0},
                                         {crm_tr_abort_from_fe, 0x77, QBX_STS_REQABOTX, 0x77},
                                         {crm_be_commit_from_tr, timeout, QBX_STS_OK, timeout},
                                         {crm_fe_commit_from_tr, 0x77, QBX_STS_OK, 0x77}}) {
    std::vector<uint8_t> v2(52, 0), back;
    v2[0] = c.code;
    memcpy(v2.data() + 44, &c.word, 4);
    ASSERT_EQ(crm_cnv_from_v2(v2.data(), v2.size(), false, kUniq, &back), QBX_STS_OK);
    crm_msg_view_t view;
    ASSERT_TRUE(crm_read_msg(back.data(), back.size(), &view, nullptr));
    EXPECT_EQ(view.hdr.status, c.status) << int(c.code) << " " << c.word;
    EXPECT_EQ(view.hdr.rsnsts, c.rsnsts) << int(c.code) << " " << c.word;
  }
}

TEST(CrmMsgV2, OlderMessagesThatDoNotFitAreRefused) {
  const std::vector<uint8_t> vreq = [] {
    std::vector<uint8_t> v2;
    const std::vector<uint8_t> m = crm_build_vreq(OlderHdr(crm_be_vreq_from_tr), 2);
    crm_cnv_to_v2(m.data(), m.size(), false, &v2);
    return v2;
  }();
  const std::vector<uint8_t> enq = [] {
    std::vector<uint8_t> v2;
    const std::vector<uint8_t> m = crm_build_enq(OlderHdr(crm_be_enq_from_tr), {1, 1, 1, 4}, "data", "");
    crm_cnv_to_v2(m.data(), m.size(), false, &v2);
    return v2;
  }();
  auto with = [](std::vector<uint8_t> m, size_t at, uint8_t b) {
    m[at] = b;
    return m;
  };
  auto sized = [](std::vector<uint8_t> m, size_t n) {
    m.resize(n, 0);
    return m;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> msg;
  } cases[] = {
      {"shorter than the header", sized(vreq, 51)},
      {"unknown code", with(vreq, 0, 21)},
      {"unknown invocation", with(vreq, 1, 3)},
      {"user longer than its field", with(vreq, 16, 17)},
      {"fixed layout one byte short", sized(vreq, 55)},
      {"fixed layout one byte long", sized(vreq, 57)},
      {"enq without its data part", sized(enq, 67)},
      {"enq data past the message", with(enq, 64, 5)},
      {"enq with more than alignment after its data", sized(enq, enq.size() + 4)},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> back;
    EXPECT_EQ(crm_cnv_from_v2(c.msg.data(), c.msg.size(), false, kUniq, &back), QBX_STS_PROTOCOL) << c.what;
  }
  std::vector<uint8_t> back;
  EXPECT_EQ(crm_cnv_from_v2(sized(enq, enq.size() + 3).data(), enq.size() + 3, false, kUniq, &back), QBX_STS_OK);
  EXPECT_EQ(crm_cnv_from_v2(nullptr, 0, false, kUniq, &back), QBX_STS_PROTOCOL);
  // Data too long for the older length field is not sent cut short.
  std::string big(70000, 'x');
  const std::vector<uint8_t> m =
      crm_build_enq(OlderHdr(crm_be_enq_from_tr), {1, 1, 1, uint32_t(big.size())}, big.data(), "");
  EXPECT_EQ(crm_cnv_to_v2(m.data(), m.size(), false, &back), QBX_STS_INVTXBUFLEN);
  EXPECT_EQ(crm_cnv_to_v2(m.data(), 70, false, &back), QBX_STS_PROTOCOL);
}

// The conversions the transaction manager gives the query/response manager
// for older peers: a message to one goes in its older form and byte order
// (one that has none is not sent), a message from one comes in its current
// form, and one that does not read is refused and takes its link down. A
// current peer's message is not converted again by the dispatcher: an
// older form handed to it as it is does not read.
TEST(CrmMsgV2, OlderPeersGetAndGiveTheirFormThroughTheManagersConversions) {
  constexpr int kEvBadPeerMsg = 8;
  router_test::StartKernel();
  evt_listen(env_sbs_crm, kEvBadPeerMsg, CountBadPeer);
  ncf_ndb_t big, little;
  big.ndb_name = "BIG";
  big.ndb_attr |= NDB_AT_BENDIAN;
  little.ndb_name = "LITTLE";
  for (ncf_ndb_t* n : {&big, &little}) n->ndb_vers = 19940400;
  const std::vector<uint8_t> vreq = crm_build_vreq(OlderHdr(crm_be_vreq_from_tr), 7);
  for (ncf_ndb_t* n : {&big, &little}) {
    const bool is_big = n == &big;
    std::vector<uint8_t> expected;
    ASSERT_EQ(crm_cnv_to_v2(vreq.data(), vreq.size(), is_big, &expected), QBX_STS_OK);
    std::vector<uint8_t> out;
    const int dtype = static_cast<int>(crm_data_type_of(vreq[0]));
    ASSERT_EQ(qrm_marshal_output_msg(n, vreq.data(), static_cast<uint32_t>(vreq.size()), &dtype, crm_user_rtn,
                                     nullptr, &out),
              1)
        << n->ndb_name;
    EXPECT_EQ(out, expected) << n->ndb_name;
    // Back in the current form, with this node's unique id part.
    std::vector<uint8_t> host(out.size() + out.size() / 5 + 100 + 536);
    uint32_t hlen = static_cast<uint32_t>(host.size());
    evt_dispatch();
    g_bad_peer_events = 0;
    ASSERT_EQ(crm_cnv_from_v2(n, out.data(), static_cast<uint32_t>(out.size()), host.data(), &hlen, nullptr),
              QBX_STS_OK)
        << n->ndb_name;
    host.resize(hlen);
    crm_msg_view_t v;
    ASSERT_TRUE(crm_read_msg(host.data(), host.size(), &v, nullptr)) << n->ndb_name;
    EXPECT_EQ(v.hdr.code, crm_be_vreq_from_tr);
    EXPECT_EQ(v.nr_tx_enqs, 7u);
    // Cut short, or too big for the manager's buffer: refused, the link goes.
    const struct {
      const char* what;
      uint32_t len;
      uint32_t room;
    } refused[] = {{"cut short", static_cast<uint32_t>(out.size() - 1), 1000}, {"no room", static_cast<uint32_t>(out.size()), 8}};
    for (const auto& c : refused) {
      evt_dispatch();
      g_bad_peer_events = 0;
      uint32_t room = c.room;
      EXPECT_TRUE(QBX_STATUS_FAILED(crm_cnv_from_v2(n, out.data(), c.len, host.data(), &room, nullptr))) << c.what;
      evt_dispatch();
      EXPECT_EQ(g_bad_peer_events, 1) << c.what;
    }
  }
  // An enquiry whose data is too long for the older form's 16 bits: not
  // sent to an older peer.
  const std::string large(70000, 'x');
  const std::vector<uint8_t> enq =
      crm_build_enq(OlderHdr(crm_tr_enq_from_fe), {1, 0, 4, static_cast<uint32_t>(large.size())}, large.data(), "");
  std::vector<uint8_t> out;
  const int enq_type = static_cast<int>(crm_data_type_of(enq[0]));
  EXPECT_EQ(qrm_marshal_output_msg(&big, enq.data(), static_cast<uint32_t>(enq.size()), &enq_type, crm_user_rtn,
                                   nullptr, &out),
            -1);
  // The dispatcher reads what it gets as the current form.
  std::vector<uint8_t> v2;
  ASSERT_EQ(crm_cnv_to_v2(vreq.data(), vreq.size(), true, &v2), QBX_STS_OK);
  ncf_fdb_t fac{};
  evt_dispatch();
  g_bad_peer_events = 0;
  EXPECT_EQ(crm_query_dispatch(nullptr, v2.data(), static_cast<uint32_t>(v2.size()), &big, &fac, 0), QBX_STS_OK);
  evt_dispatch();
  EXPECT_EQ(g_bad_peer_events, 1);
}

// A current peer of the packed architecture sends in its form, which this
// node reads into its own before the message is dispatched: each layout by
// its type, a client message's data by its format string (the sender packed
// it, this node lays it out again with its alignment); what does not read
// is refused.
TEST(CrmMsgPeerForm, APackedPeersMessagesAreReadInThisNodesForm) {
  router_test::StartKernel();
  // The types of the messages, registered as the engine's start does (what
  // they are made of first).
  knl_net_define_types();
  ncf_first_call();
  nio_first_call();
  jnl_first_call();
  crm_first_call();
  ddc_marshal_operation_t put, get;
  ASSERT_EQ(ddc_marshal_action(DDC_ARCH_V2_YLZ, 0, DDC_ARCH_I386, &put), 1);
  ASSERT_EQ(ddc_marshal_action(DDC_ARCH_V2_YLZ, 1, DDC_ARCH_I386, &get), 1);
  // The message as the peer puts it on the wire: its layout converted by the
  // layout's type, then (client messages) the data it packed and the format.
  auto wire = [&](const std::vector<uint8_t>& m, const std::vector<uint8_t>& packed_data) {
    const uint32_t fixed = crm_fixed_len(crm_layout_of(m[0]));
    std::vector<uint8_t> host(m.begin(), m.begin() + fixed), net(2 * fixed + 64);
    if (fixed == CRM_ENQ_FIXED_LEN) {
      const uint32_t n = static_cast<uint32_t>(packed_data.size());
      memcpy(host.data() + 80, &n, 4);
    }
    ddc_marshal_operation_t op = put;
    uint32_t rlen = fixed;
    EXPECT_EQ(ddc_marshal_msg(host.data(), static_cast<int>(crm_data_type_of(m[0])), net.data(), &op, &rlen, nullptr),
              QBX_STS_OK);
    net.resize(rlen);
    net.insert(net.end(), packed_data.begin(), packed_data.end());
    if (fixed == CRM_ENQ_FIXED_LEN) {
      crm_msg_view_t v;
      EXPECT_TRUE(crm_read_msg(m.data(), m.size(), &v, nullptr));
      net.insert(net.end(), v.fmt, v.fmt + strlen(v.fmt) + 1);
    }
    return net;
  };
  crm_vote_msg_data_t vote{};
  vote.kr_id = 0x01000002;
  vote.state = crm_tkj_voted;
  vote.commit_seq_nr = 0x01020304;
  const uint8_t aligned[] = {0x11, 0, 0, 0, 0x01, 0x02, 0x03, 0x04};
  const std::vector<uint8_t> packed = {0x11, 0x01, 0x02, 0x03, 0x04};
  const struct {
    const char* what;
    std::vector<uint8_t> msg;           // in this node's form
    std::vector<uint8_t> packed_data;   // its data as the peer sends it
  } cases[] = {
      {"vote request", crm_build_vreq(Hdr(crm_tr_vreq_from_fe), 7), {}},
      {"vote", crm_build_vote(Hdr(crm_tr_vote_from_be), vote), {}},
      {"abort", crm_build_hdr_msg(Hdr(crm_tr_abort_from_fe)), {}},
      {"message without data", crm_build_enq(Hdr(crm_tr_enq_from_fe), crm_enq_msg_data_t{0, 0, 1, 0}, "", "%UL"), {}},
      {"message without format", crm_build_enq(Hdr(crm_tr_enq_from_fe), crm_enq_msg_data_t{0, 0, 1, 5}, packed.data(), ""),
       packed},
      {"message with its format",
       crm_build_enq(Hdr(crm_tr_enq_from_fe), crm_enq_msg_data_t{0, 0, 1, 8}, aligned, "%UB%UL"), packed},
      {"message with bytes past its format",
       crm_build_enq(Hdr(crm_tr_enq_from_fe), crm_enq_msg_data_t{0, 0, 1, 10}, "\x11\0\0\0\x01\x02\x03\x04xy", "%UB%UL"),
       {0x11, 0x01, 0x02, 0x03, 0x04, 'x', 'y'}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out;
    ASSERT_EQ(crm_msg_from_peer_form(wire(c.msg, c.packed_data).data(), wire(c.msg, c.packed_data).size(), get, &out),
              QBX_STS_OK)
        << c.what;
    EXPECT_EQ(out, c.msg) << c.what;
  }
  // Refused: cut short, data past the message, a format without its end,
  // data shorter than its format says.
  std::vector<uint8_t> vreq_cut = wire(cases[0].msg, {});
  vreq_cut.pop_back();
  std::vector<uint8_t> unterminated = wire(cases[5].msg, packed);
  unterminated.pop_back();
  std::vector<uint8_t> past = wire(cases[5].msg, packed);
  const uint32_t too_long = 400;
  memcpy(past.data() + 80, &too_long, 4);
  const struct {
    const char* what;
    std::vector<uint8_t> wire;
    qbx_status_t sts;
  } refused[] = {{"cut short", vreq_cut, QBX_STS_PROTOCOL},
                 {"data past the message", past, QBX_STS_PROTOCOL},
                 {"format not ended", unterminated, QBX_STS_PROTOCOL},
                 {"data short of its format", wire(cases[5].msg, {0x11, 0x01}), QBX_STS_INVMSGFMT}};
  for (const auto& c : refused) {
    std::vector<uint8_t> out;
    EXPECT_EQ(crm_msg_from_peer_form(c.wire.data(), c.wire.size(), get, &out), c.sts) << c.what;
  }
}
