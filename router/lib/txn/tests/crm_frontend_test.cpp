// The frontend role of a transaction, driven with the requests of an
// application and the router's messages: what goes to the router, what the
// requester receives, replays to a new router, the time-out and the
// requester going away.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/netcfg/ncf.h"
#include "router/lib/txn/crm.h"

namespace {

struct FakeNode {};
FakeNode g_nodes[4];
ncf_ndb_t* const kSelf = reinterpret_cast<ncf_ndb_t*>(&g_nodes[0]);
ncf_ndb_t* const kTr1 = reinterpret_cast<ncf_ndb_t*>(&g_nodes[1]);
ncf_ndb_t* const kTr2 = reinterpret_cast<ncf_ndb_t*>(&g_nodes[2]);
// The facility: an entry of its own, whose counters the frontend counts.
ncf_fdb_t g_fac;
ncf_fdb_t* const kFac = &g_fac;
constexpr uint32_t kIpc = 40007, kChan = 0x00030002, kFacId = 9;

struct ToApp {
  uint32_t ipchdl, channel;
  int32_t msgtype;
  uint32_t fac_id;  // the facility reference of the header
  uint32_t usrhdl;
  crm_qbx_tid_t tid;
  std::vector<uint8_t> data;
  int32_t status() const {
    int32_t s;
    memcpy(&s, data.data(), 4);
    return s;
  }
  uint32_t reason() const {
    uint32_t r;
    memcpy(&r, data.data() + 4, 4);
    return r;
  }
};

class Port : public crm_fe_port_t {
 public:
  ncf_ndb_t* self() override { return kSelf; }
  void send(ncf_fdb_t*, const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>& to) override {
    crm_msg_view_t v;
    EXPECT_TRUE(crm_read_msg(msg.data(), msg.size(), &v, nullptr));
    EXPECT_EQ(to.size(), 1u);
    sent.push_back({v, to[0], msg});
  }
  qbx_status_t gettxdst(ncf_fdb_t*, const uint8_t*, uint32_t, const char*, ncf_ndb_t**, uint32_t*, ncf_ndb_t**,
                        uint32_t*) override {
    return QBX_STS_NODSTFND;
  }
  std::vector<ncf_ndb_t*> backends(ncf_fdb_t*) override { return {}; }
  ncf_fdb_t* facility(uint32_t fac_id) override { return fac_id == kFacId ? kFac : nullptr; }
  bool current_router(ncf_fdb_t*, ncf_ndb_t** tr) override {
    *tr = router;
    return router || !no_currou;
  }
  void to_app(ncf_fdb_t*, uint32_t ipchdl, uint32_t channel, const std::vector<uint8_t>& m) override {
    ToApp a{ipchdl, channel, 0, 0, 0, {}, {}};
    memcpy(&a.fac_id, m.data() + 4, 4);
    memcpy(&a.msgtype, m.data() + 8, 4);
    memcpy(&a.usrhdl, m.data() + 12, 4);
    uint32_t len;
    memcpy(&len, m.data() + 16, 4);
    memcpy(a.tid.bytes, m.data() + 20, 28);
    EXPECT_EQ(m.size(), 60u + len);
    a.data.assign(m.begin() + 60, m.end());
    apps.push_back(a);
  }
  uint32_t set_timer(uint32_t secs, const crm_qbx_tid_t&) override {
    timer_secs = secs;
    return ++timers;
  }
  void cancel_timer(uint32_t id) override { cancelled.push_back(id); }
  tim_timblk_t now() override { return tim_timblk_t{1, 2}; }
  int32_t secs_since(const tim_timblk_t&) override { return age; }
  void report_tx_error(qbx_status_t sts, const crm_tx_dx_t&) override { reports.push_back(sts); }
  std::vector<ncf_ndb_t*> routers(ncf_fdb_t*) override { return {}; }
  void voting(int delta) override { voting_count += delta; }

  struct Sent {
    crm_msg_view_t v;
    ncf_ndb_t* to;
    std::vector<uint8_t> raw;
  };
  std::vector<Sent> sent;
  std::vector<ToApp> apps;
  std::vector<qbx_status_t> reports;
  std::vector<uint32_t> cancelled;
  ncf_ndb_t* router = kTr1;
  bool no_currou = false;
  uint32_t timers = 0, timer_secs = 0;
  int32_t age = 0;
  int voting_count = 0;
};

class CrmFrontend : public ::testing::Test {
 protected:
  CrmFrontend() {
    *kFac = ncf_fdb_t{};
    kFac->fdb_id = kFacId;
  }
  crm_fe_request Rq(uint32_t evtcod, uint32_t seq = 5) {
    crm_fe_request r;
    r.evtcod = evtcod;
    r.ipchdl = kIpc;
    r.channel = kChan;
    r.seq_nr = seq;
    r.fac_id = kFacId;
    r.tid = tid_;
    memcpy(r.fe_user, "SMITH", 5);
    r.usrhdl = 0x77;
    return r;
  }
  void Send(uint32_t evtcod, const std::string& data, uint32_t flags = 0) {
    crm_fe_request r = Rq(evtcod);
    r.fmt = "%C";
    r.data.assign(data.begin(), data.end());
    r.flags = flags;
    fe_.send_from_client(r);
  }
  crm_msg_hdr_t Hdr(uint8_t code) {
    crm_msg_hdr_t h{};
    h.code = code;
    h.txdx.tx_id = tid_;
    return h;
  }
  void FromTr(const std::vector<uint8_t>& m) {
    crm_msg_view_t v;
    ASSERT_TRUE(crm_read_msg(m.data(), m.size(), &v, nullptr));
    switch (v.hdr.code) {
      case crm_fe_enq_from_tr: fe_.enq_from_tr(v); break;
      case crm_fe_abort_from_tr: fe_.abort_from_tr(v); break;
      case crm_fe_commit_from_tr: fe_.commit_from_tr(v); break;
      case crm_fe_rep_req_from_tr: fe_.rep_req_from_tr(v); break;
      case crm_fe_nodstfnd_from_tr: fe_.nodstfnd_from_tr(v); break;
      default: FAIL();
    }
  }
  void Reply(uint32_t first, uint32_t nr, const std::string& data) {
    FromTr(crm_build_enq(Hdr(crm_fe_enq_from_tr), crm_enq_msg_data_t{0, first, nr, static_cast<uint32_t>(data.size())},
                         data.data(), ""));
  }
  crm_fe_tx_block* Block() { return fe_.blocks().find(tid_); }

  crm_qbx_tid_t tid_ = [] {
    crm_qbx_tid_t t{};
    t.bytes[27] = 0x42;
    return t;
  }();
  Port port_;
  crm_frontend fe_{&port_};
};

TEST_F(CrmFrontend, ReadsRequestsWithTheirLengthsChecked) {
  std::vector<uint8_t> body(80, 0);
  const uint32_t hdr[] = {11, kIpc, kChan, 5, kFacId};
  memcpy(body.data(), hdr, sizeof hdr);
  const char rest[] = "%C\0data";
  body.insert(body.end(), rest, rest + sizeof rest - 1);
  crm_fe_request r;
  ASSERT_TRUE(crm_read_fe_request(crm_api_send_next, body.data(), body.size(), &r));
  EXPECT_EQ(r.ipchdl, kIpc);
  EXPECT_EQ(r.fmt, "%C");
  EXPECT_EQ(std::string(r.data.begin(), r.data.end()), "data");
  // No terminated format, a short fixed part, an unknown code.
  EXPECT_FALSE(crm_read_fe_request(crm_api_send_next, body.data(), 82, &r));
  EXPECT_FALSE(crm_read_fe_request(crm_api_send_next, body.data(), 79, &r));
  EXPECT_FALSE(crm_read_fe_request(crm_api_accept_client, body.data(), 55, &r));
  EXPECT_FALSE(crm_read_fe_request(crm_api_start, body.data(), 87, &r));
  EXPECT_FALSE(crm_read_fe_request(6, body.data(), body.size(), &r));
  EXPECT_FALSE(crm_read_fe_request(crm_api_get_tid, body.data(), 21, &r));
  EXPECT_TRUE(crm_read_fe_request(crm_api_get_tid, body.data(), 20, &r));
}

TEST_F(CrmFrontend, MessagesGoToTheRouterAndTheCommitToTheRequester) {
  Send(crm_api_send_first, "first");
  Send(crm_api_send_next, "second", CRM_F_EXPENDABLE);
  ASSERT_EQ(port_.sent.size(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(port_.sent[i].to, kTr1);
    EXPECT_EQ(port_.sent[i].v.hdr.code, crm_tr_enq_from_fe);
    EXPECT_EQ(port_.sent[i].v.enq.enq_nr, i + 1);
    EXPECT_EQ(port_.sent[i].v.hdr.invocation, crm_original);
    EXPECT_STREQ(port_.sent[i].v.fmt, "%C");  // the data first, the format after it
  }
  EXPECT_EQ(port_.sent[1].v.hdr.rsnsts, CRM_F_EXPENDABLE);
  EXPECT_EQ(memcmp(port_.sent[0].v.hdr.txdx.fe_user, "SMITH", 5), 0);

  Reply(1, 1, "r1");
  ASSERT_EQ(port_.apps.size(), 1u);
  EXPECT_EQ(port_.apps[0].msgtype, 3);
  EXPECT_EQ(port_.apps[0].channel, kChan);
  EXPECT_EQ(port_.apps[0].usrhdl, 0x77u);
  EXPECT_TRUE(port_.apps[0].tid == tid_);
  EXPECT_EQ(port_.apps[0].fac_id, kFacId);  // the facility the request named

  fe_.accept_from_client(Rq(crm_api_accept_client));
  ASSERT_EQ(port_.sent.size(), 3u);
  EXPECT_EQ(port_.sent[2].v.hdr.code, crm_tr_vreq_from_fe);
  EXPECT_EQ(port_.sent[2].v.nr_tx_enqs, 2u);
  EXPECT_EQ(port_.voting_count, 1);

  crm_msg_hdr_t c = Hdr(crm_fe_commit_from_tr);
  c.rsnsts = 0x10;
  FromTr(crm_build_hdr_msg(c));
  ASSERT_EQ(port_.apps.size(), 2u);
  EXPECT_EQ(port_.apps[1].msgtype, 7);
  EXPECT_EQ(port_.apps[1].status(), QBX_STS_OK);
  EXPECT_EQ(port_.apps[1].reason(), 0x10u);
  EXPECT_EQ(port_.apps[1].fac_id, kFacId);
  EXPECT_EQ(Block(), nullptr);
  EXPECT_EQ(port_.voting_count, 0);
  const crm_fe_counters_t& n = fe_.counters(kFac);
  EXPECT_EQ(n.tx_rq_enqs, 2u);
  EXPECT_EQ(n.tx_rq_commits, 1u);
  EXPECT_EQ(n.tx_accepts, 1u);
  // Counted in the facility's entry, where its information shows them.
  EXPECT_EQ(kFac->fdb_cn_crmfe_tx_rq_enqs, 2u);
  EXPECT_EQ(kFac->fdb_cn_crmfe_tx_rq_commits, 1u);
  EXPECT_EQ(kFac->fdb_cn_crmfe_tx_accepts, 1u);
}

TEST_F(CrmFrontend, AcceptWithoutMessagesCommitsAtOnceWithoutTheRouter) {
  crm_fe_request s = Rq(crm_api_start);
  s.timoutms = 0xFFFFFFFFu;
  fe_.start(s);
  ASSERT_NE(Block(), nullptr);
  EXPECT_EQ(port_.timers, 0u);
  fe_.accept_from_client(Rq(crm_api_accept_client));
  ASSERT_EQ(port_.apps.size(), 1u);
  EXPECT_EQ(port_.apps[0].msgtype, 7);
  EXPECT_EQ(port_.apps[0].status(), QBX_STS_SYNCHCOMM);
  EXPECT_TRUE(port_.sent.empty());
  EXPECT_EQ(Block(), nullptr);
}

TEST_F(CrmFrontend, RepliesAreDeliveredOnceAndInOrder) {
  Send(crm_api_send_first, "m1");
  Reply(1, 2, "early");   // not the next reply of message 1
  Reply(1, 1, "one");
  Reply(1, 1, "one");     // a duplicate after a replay
  Reply(1, 2, "two");
  Reply(7, 1, "unknown"); // names no message of the transaction
  Reply(0, 9, "callout"); // a call-out server's reply is always delivered
  ASSERT_EQ(port_.apps.size(), 3u);
  EXPECT_EQ(std::string(port_.apps[0].data.begin(), port_.apps[0].data.end()), "one");
  EXPECT_EQ(std::string(port_.apps[1].data.begin(), port_.apps[1].data.end()), "two");
  EXPECT_EQ(std::string(port_.apps[2].data.begin(), port_.apps[2].data.end()), "callout");
  // A returned message is delivered once.
  const std::string m = "m1";
  FromTr(crm_build_enq(Hdr(crm_fe_nodstfnd_from_tr), crm_enq_msg_data_t{0, 0, 1, 2}, m.data(), ""));
  FromTr(crm_build_enq(Hdr(crm_fe_nodstfnd_from_tr), crm_enq_msg_data_t{0, 0, 1, 2}, m.data(), ""));
  FromTr(crm_build_enq(Hdr(crm_fe_nodstfnd_from_tr), crm_enq_msg_data_t{0, 0, 5, 2}, m.data(), ""));
  ASSERT_EQ(port_.apps.size(), 4u);
  EXPECT_EQ(port_.apps[3].msgtype, 13);
}

TEST_F(CrmFrontend, RejectAndRouterAbortAndTimeOut) {
  Send(crm_api_send_first, "m1");
  crm_fe_request rj = Rq(crm_api_reject_client);
  rj.reason = 0x4;
  fe_.reject_from_client(rj);
  EXPECT_EQ(port_.apps.back().msgtype, 8);
  EXPECT_EQ(port_.apps.back().status(), QBX_STS_REQABOTX);
  EXPECT_EQ(port_.sent.back().v.hdr.code, crm_tr_abort_from_fe);
  EXPECT_EQ(port_.sent.back().v.hdr.status, QBX_STS_REQABOTX);
  EXPECT_EQ(port_.sent.back().v.hdr.rsnsts, 0x4u);
  EXPECT_EQ(Block(), nullptr);

  // A time-out before the accept ends it; the router is told.
  crm_fe_request s = Rq(crm_api_start);
  s.timoutms = 2500;
  fe_.start(s);
  EXPECT_EQ(port_.timer_secs, 2u);
  fe_.tx_timeout(tid_);
  EXPECT_EQ(port_.apps.back().status(), QBX_STS_TXTIMOUT);
  EXPECT_EQ(Block(), nullptr);

  // After the accept the outcome is the router's: its abort with a server
  // reason keeps the requester's own time-out reason.
  s.timoutms = 1000;
  fe_.start(s);
  Send(crm_api_send_started, "m1");
  fe_.accept_from_client(Rq(crm_api_accept_client));
  Block()->rsnsts = static_cast<uint32_t>(QBX_STS_TXTIMOUT);
  fe_.tx_timeout(tid_);
  ASSERT_NE(Block(), nullptr);
  EXPECT_EQ(port_.sent.back().v.hdr.code, crm_tr_abort_from_fe);
  crm_msg_hdr_t a = Hdr(crm_fe_abort_from_tr);
  a.status = QBX_STS_SRVABOTX;
  a.rsnsts = static_cast<uint32_t>(QBX_STS_SRVABOTX);
  const size_t sent = port_.sent.size();
  FromTr(crm_build_hdr_msg(a));
  EXPECT_EQ(port_.apps.back().msgtype, 8);
  EXPECT_EQ(port_.apps.back().status(), QBX_STS_SRVABOTX);
  EXPECT_EQ(port_.apps.back().reason(), static_cast<uint32_t>(QBX_STS_TXTIMOUT));
  EXPECT_EQ(port_.sent.size(), sent);  // the router knows
  EXPECT_EQ(Block(), nullptr);
  EXPECT_EQ(port_.voting_count, 0);
}

TEST_F(CrmFrontend, RequestsForAnotherRequestersTransactionAreIgnored) {
  Send(crm_api_send_first, "m1");
  crm_fe_request other = Rq(crm_api_send_next);
  other.ipchdl = kIpc + 1;
  other.data = {'x'};
  fe_.send_from_client(other);
  crm_fe_request again = Rq(crm_api_send_first);  // the same id started twice
  fe_.send_from_client(again);
  EXPECT_EQ(port_.sent.size(), 1u);
  EXPECT_EQ(Block()->enqs_from_rq, 1u);
  // A commit before the accept is not taken.
  FromTr(crm_build_hdr_msg(Hdr(crm_fe_commit_from_tr)));
  EXPECT_NE(Block(), nullptr);
  EXPECT_TRUE(port_.apps.empty());
}

TEST_F(CrmFrontend, NoCurrentRouterAbortsOnlyWhenItsLossWasReported) {
  port_.router = nullptr;
  Send(crm_api_send_first, "waits");
  ASSERT_NE(Block(), nullptr);
  EXPECT_TRUE(port_.sent.empty());  // kept for the replay
  // A router is gained: the transaction is replayed to it.
  fe_.ncf_event(15, kFac, kTr2);
  ASSERT_EQ(port_.sent.size(), 1u);
  EXPECT_EQ(port_.sent[0].to, kTr2);
  EXPECT_EQ(port_.sent[0].v.hdr.invocation, crm_replay);
  EXPECT_EQ(fe_.counters(kFac).tx_replays, 1u);

  tid_.bytes[0] = 1;
  port_.no_currou = true;
  Send(crm_api_send_first, "aborts");
  EXPECT_EQ(Block(), nullptr);
  EXPECT_EQ(port_.apps.back().status(), QBX_STS_NOCURROU);
}

TEST_F(CrmFrontend, ReplayResendsEveryMessageAndTheVoteRequest) {
  Send(crm_api_send_first, "m1");
  Send(crm_api_send_next, "m2");
  fe_.accept_from_client(Rq(crm_api_accept_client));
  port_.sent.clear();
  crm_msg_hdr_t rr = Hdr(crm_fe_rep_req_from_tr);
  rr.uncertain = 1;
  FromTr(crm_build_hdr_msg(rr));
  ASSERT_EQ(port_.sent.size(), 3u);
  EXPECT_EQ(port_.sent[0].v.enq.enq_nr, 1u);
  EXPECT_EQ(port_.sent[1].v.enq.enq_nr, 2u);
  EXPECT_EQ(port_.sent[0].v.hdr.uncertain, 1);
  EXPECT_EQ(port_.sent[2].v.hdr.code, crm_tr_vreq_from_fe);
  EXPECT_EQ(port_.sent[2].v.hdr.invocation, crm_replay);

  // An old uncertain transaction sends only its vote request to a new router.
  port_.sent.clear();
  port_.age = 481;
  fe_.ncf_event(15, kFac, kTr2);
  ASSERT_EQ(port_.sent.size(), 1u);
  EXPECT_EQ(port_.sent[0].v.hdr.code, crm_tr_vreq_from_fe);
  EXPECT_NE(Block(), nullptr);
}

TEST_F(CrmFrontend, DiscardedMessagesOfACertainTransactionCannotBeReplayed) {
  Send(crm_api_send_first, "m1");
  crm_delete_replay_q_messages(&Block()->replay_q);
  FromTr(crm_build_hdr_msg(Hdr(crm_fe_rep_req_from_tr)));
  EXPECT_EQ(Block(), nullptr);
  EXPECT_EQ(port_.apps.back().status(), QBX_STS_ROUTERUNAVAILTMO);
}

TEST_F(CrmFrontend, RouterLossAndFacilityLoss) {
  Send(crm_api_send_first, "m1");
  fe_.accept_from_client(Rq(crm_api_accept_client));
  fe_.ncf_event(13, kFac, kTr1);
  EXPECT_EQ(Block()->tr_ndbptr, nullptr);
  EXPECT_TRUE(Block()->uncertain);
  fe_.ncf_event(14, kFac, nullptr);  // voting: kept
  ASSERT_NE(Block(), nullptr);
  EXPECT_EQ(fe_.counters(kFac).ncf_events_rcvd, 2u);
  fe_.ncf_event(3, kFac, nullptr);
  EXPECT_EQ(Block(), nullptr);
  EXPECT_EQ(port_.apps.back().status(), QBX_STS_NOCURROU);
  // The facility's counters are its entry's, which goes after the event.
  EXPECT_EQ(kFac->fdb_cn_crm_ncf_events_rcvd, 3u);
  EXPECT_EQ(kFac->fdb_cn_crmfe_tx_rq_enqs, 1u);
}

TEST_F(CrmFrontend, RequesterGoneBeforeAndAfterItsAccept) {
  Send(crm_api_send_first, "m1");
  fe_.requester_shutdown(kIpc, 0);
  EXPECT_EQ(Block(), nullptr);
  EXPECT_EQ(port_.reports, std::vector<qbx_status_t>{QBX_STS_REQDIED});
  EXPECT_EQ(port_.sent.back().v.hdr.code, crm_tr_abort_from_fe);
  EXPECT_TRUE(port_.apps.empty());

  tid_.bytes[0] = 1;
  Send(crm_api_send_first, "m1");
  fe_.accept_from_client(Rq(crm_api_accept_client));
  fe_.requester_shutdown(kIpc, kChan);
  ASSERT_NE(Block(), nullptr);
  FromTr(crm_build_hdr_msg(Hdr(crm_fe_commit_from_tr)));
  EXPECT_EQ(port_.reports, (std::vector<qbx_status_t>{QBX_STS_REQDIED, QBX_STS_REQDIEDVOT, QBX_STS_COMDEAREQ}));
  EXPECT_TRUE(port_.apps.empty());
}

}  // namespace
