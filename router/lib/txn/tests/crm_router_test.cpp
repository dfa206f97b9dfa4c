// The router role of a transaction, driven with the messages frontends and
// backends send, against a table of key ranges: routing by key, replies,
// the vote and the decision, aborts, shadow pairs and rebuilt transactions.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/tests/trace_capture.h"
#include "router/lib/txn/crm.h"

namespace {

struct FakeNode {};
FakeNode g_nodes[6];
ncf_ndb_t* const kSelf = reinterpret_cast<ncf_ndb_t*>(&g_nodes[0]);
ncf_ndb_t* const kFe = reinterpret_cast<ncf_ndb_t*>(&g_nodes[1]);
ncf_ndb_t* const kBe1 = reinterpret_cast<ncf_ndb_t*>(&g_nodes[2]);
ncf_ndb_t* const kBe2 = reinterpret_cast<ncf_ndb_t*>(&g_nodes[3]);
// The facilities: entries of their own, whose counters the router counts.
ncf_fdb_t g_facs[2];
ncf_fdb_t* const kFac = &g_facs[0];
ncf_fdb_t* const kOtherFac = &g_facs[1];
constexpr uint32_t kKr1 = 0x01000001, kKr2 = 0x01000002;

struct Sent {
  std::vector<uint8_t> msg;
  std::vector<ncf_ndb_t*> to;
  crm_msg_view_t v() const {
    crm_msg_view_t out;
    EXPECT_TRUE(crm_read_msg(msg.data(), msg.size(), &out, nullptr));
    return out;
  }
};

// Key ranges by the first byte of a message: 'A' on be1, 'B' on be2, 'S'
// on be1 shadowed by be2, 'C' the same while the shadow catches up, 'T'
// on be1 being taken over, 'U' the same shadowed by be2, 'O' on this node,
// 'P' on this node shadowed by be2; any other has no destination.
class Port : public crm_port_t {
 public:
  ncf_ndb_t* self() override { return kSelf; }
  void send(ncf_fdb_t*, const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>& to) override {
    const Sent s{msg, to};
    sent.push_back(s);
    if (on_send) on_send(s);
  }
  // A handler of this node that answers inside the send.
  std::function<void(const Sent&)> on_send;
  qbx_status_t gettxdst(ncf_fdb_t*, const uint8_t* data, uint32_t len, const char*, ncf_ndb_t** pri,
                        uint32_t* pri_krid, ncf_ndb_t** shd, uint32_t* shd_krid) override {
    *pri = *shd = nullptr;
    *pri_krid = *shd_krid = 0;
    const char k = len ? static_cast<char>(data[0]) : 0;
    if (k == 'A' || k == 'S' || k == 'C' || k == 'T' || k == 'U') *pri = kBe1, *pri_krid = kKr1;
    if (k == 'B') *pri = kBe2, *pri_krid = kKr2;
    if (k == 'O' || k == 'P') *pri = kSelf, *pri_krid = kKr1;
    if (k == 'S' || k == 'C' || k == 'U' || k == 'P') *shd = kBe2, *shd_krid = kKr2;
    if (!*pri) return QBX_STS_NODSTFND;
    if (k == 'T' || k == 'U') return QBX_STS_KRTAKEOVR;
    return k == 'C' ? QBX_STS_KRCATCHUP : QBX_STS_OK;
  }
  std::vector<ncf_ndb_t*> backends(ncf_fdb_t*) override { return {kBe1, kBe2}; }
  // The backends back with their key ranges out of local recovery.
  bool backend_recovered(ncf_fdb_t*, ncf_ndb_t* be) override { return recovered.count(be) > 0; }
  std::set<ncf_ndb_t*> recovered;
  bool callout_wanted(ncf_fdb_t*, uint32_t kind) override { return kind == crm_kind_tr_callout && tr_callout; }
  bool callout_server_present(ncf_fdb_t*, uint32_t kind) override {
    return kind == crm_kind_tr_callout && tr_callout_server;
  }
  bool router_quorate(ncf_fdb_t*) override { return quorate; }
  void link_test_query(const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>& to) override {
    sent.push_back({msg, to});
  }
  bool is_router(ncf_fdb_t*) override { return router; }
  bool tr_callout = false, tr_callout_server = false, quorate = true, router = true;
  std::vector<Sent> sent;
  // The messages of a code, in order.
  std::vector<Sent> Of(uint8_t code) const {
    std::vector<Sent> out;
    for (const Sent& s : sent)
      if (s.msg[0] == code) out.push_back(s);
    return out;
  }
};

class CrmRouter : public ::testing::Test {
 protected:
  CrmRouter() {
    for (ncf_fdb_t& f : g_facs) f = ncf_fdb_t{};
  }
  crm_msg_hdr_t Hdr(uint8_t code, uint8_t invocation = crm_original) {
    crm_msg_hdr_t h{};
    h.code = code;
    h.invocation = invocation;
    h.txdx = dx_;
    return h;
  }
  void Deliver(const std::vector<uint8_t>& m, ncf_ndb_t* from) {
    crm_msg_view_t v;
    ASSERT_TRUE(crm_read_msg(m.data(), m.size(), &v, nullptr));
    switch (v.hdr.code) {
      case crm_tr_enq_from_fe: router_.enq_from_fe(kFac, v, m.data(), m.size(), from); break;
      case crm_tr_enq_from_be: router_.enq_from_be(kFac, v, m.data(), m.size(), from); break;
      case crm_tr_vreq_from_fe: router_.vreq_from_fe(kFac, v, from); break;
      case crm_tr_vote_from_be: router_.vote_from_be(kFac, v, from); break;
      case crm_tr_abort_from_fe: router_.abort_from_fe(kFac, v, from); break;
      case crm_tr_vreq_from_be: router_.vreq_from_be(kFac, v, from); break;
      case crm_tr_rep_req_from_be: router_.rep_req_from_be(kFac, v, from); break;
      default: FAIL() << "no router handler for code " << int(v.hdr.code);
    }
  }
  void Enq(uint32_t enq_nr, const std::string& data, uint32_t flags = 0, uint8_t invocation = crm_original,
           ncf_ndb_t* fe = kFe) {
    crm_msg_hdr_t h = Hdr(crm_tr_enq_from_fe, invocation);
    h.rsnsts = flags;
    Deliver(crm_build_enq(h, crm_enq_msg_data_t{0, 0, enq_nr, static_cast<uint32_t>(data.size())}, data.data(), "%C"),
            fe);
  }
  void Vreq(uint32_t n) { Deliver(crm_build_vreq(Hdr(crm_tr_vreq_from_fe), n), kFe); }
  void Vote(ncf_ndb_t* be, uint32_t kr, uint32_t first, uint32_t n, int8_t state, uint32_t kr_state = crm_krs_active,
            int32_t status = 0) {
    crm_vote_msg_data_t d{};
    d.kr_id = kr;
    d.first_kr_enq = first;
    d.nr_kr_enqs = n;
    d.state = state;
    d.kr_state = static_cast<uint8_t>(kr_state);
    d.commit_seq_nr = 77;
    crm_msg_hdr_t h = Hdr(crm_tr_vote_from_be);
    h.status = status;
    Deliver(crm_build_vote(h, d), be);
  }
  crm_tr_tx_block* Block() { return router_.blocks().find(dx_.tx_id); }
  // A case of a table starts afresh, with a transaction of its own.
  void AfreshAs(uint8_t nr) {
    router_.blocks().clear();
    port_.sent.clear();
    dx_.tx_id.bytes[0] = nr;
  }
  // A case of a table starts afresh: two messages to BE1, and the
  // frontend's vote request.
  void TwoMessagesToBe1Afresh() {
    router_.blocks().clear();
    port_.sent.clear();
    Enq(1, "A1");
    Enq(2, "A2");
    Vreq(2);
  }
  // A message to each backend, both vote yes: the router commits.
  void CommitOnBothBackends() {
    Enq(1, "A1");
    Enq(2, "B2");
    Vreq(2);
    Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
    Vote(kBe2, kKr2, 2, 1, crm_tkj_voted);
  }

  crm_tx_dx_t dx_ = [] {
    crm_tx_dx_t dx{};
    for (int i = 0; i < 28; ++i) dx.tx_id.bytes[i] = static_cast<uint8_t>(0x30 + i);
    memcpy(dx.fe_user, "SMITH", 5);
    return dx;
  }();
  Port port_;
  crm_router router_{&port_};
};

TEST_F(CrmRouter, OneBackendTransactionCommits) {
  Enq(1, "A-first");
  Enq(2, "A-second");
  const std::vector<Sent> enqs = port_.Of(crm_be_enq_from_tr);
  ASSERT_EQ(enqs.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(enqs[i].to, std::vector<ncf_ndb_t*>{kBe1});
    const crm_msg_view_t v = enqs[i].v();
    EXPECT_EQ(v.enq.kr_id, kKr1);
    EXPECT_EQ(v.enq.first_kr_enq, 1u);  // the key range's group starts at message 1
    EXPECT_EQ(v.enq.enq_nr, i + 1);
    EXPECT_STREQ(v.fmt, "%C");
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(enqs[1].v().data), 8), "A-second");

  // A server's reply goes back to the frontend as it came, code changed.
  const std::string reply = "reply";
  Deliver(crm_build_enq(Hdr(crm_tr_enq_from_be), crm_enq_msg_data_t{0, 1, 1, 5}, reply.data(), ""), kBe1);
  ASSERT_EQ(port_.Of(crm_fe_enq_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_fe_enq_from_tr)[0].to, std::vector<ncf_ndb_t*>{kFe});

  Vreq(2);
  ASSERT_EQ(port_.Of(crm_be_vreq_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_vreq_from_tr)[0].to, std::vector<ncf_ndb_t*>{kBe1});
  EXPECT_EQ(port_.Of(crm_be_vreq_from_tr)[0].v().nr_tx_enqs, 2u);
  EXPECT_EQ(Block()->state, crm_rts_voting);

  Vote(kBe1, kKr1, 1, 2, crm_tkj_voted);
  EXPECT_EQ(Block()->state, crm_rts_commit);
  ASSERT_EQ(port_.Of(crm_fe_commit_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_fe_commit_from_tr)[0].to, std::vector<ncf_ndb_t*>{kFe});
  EXPECT_TRUE(port_.Of(crm_fe_commit_from_tr)[0].v().hdr.txdx.tx_id == dx_.tx_id);
  ASSERT_EQ(port_.Of(crm_be_commit_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_commit_from_tr)[0].to, std::vector<ncf_ndb_t*>{kBe1});
  EXPECT_EQ(Block()->fe_notified, 1u);
  const crm_tr_counters_t& c = router_.counters(kFac);
  EXPECT_EQ(c.tx_rq_starts, 1u);
  EXPECT_EQ(c.tx_rq_enqs, 2u);
  EXPECT_EQ(c.tx_rq_commits, 1u);
  EXPECT_EQ(c.tx_accepts, 1u);
  EXPECT_EQ(c.tx_rejects, 0u);
  // Counted in the facility's entry, where its information shows them.
  EXPECT_EQ(kFac->fdb_cn_crmrt_tx_rq_starts, 1u);
  EXPECT_EQ(kFac->fdb_cn_crmrt_tx_rq_enqs, 2u);
  EXPECT_EQ(kFac->fdb_cn_crmrt_tx_rq_commits, 1u);
  EXPECT_EQ(kFac->fdb_cn_crmrt_tx_accepts, 1u);
}

TEST_F(CrmRouter, ServersRejectAbortsEverywhereWithTheServersStatus) {
  Enq(1, "A1");
  Enq(2, "B2");
  Vreq(2);
  EXPECT_EQ(port_.Of(crm_be_vreq_from_tr)[0].to, (std::vector<ncf_ndb_t*>{kBe1, kBe2}));
  Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
  EXPECT_EQ(Block()->state, crm_rts_voting);  // one of two groups voted
  // A time-out abort of a backend reaches the frontend as a server abort.
  Vote(kBe2, kKr2, 2, 1, crm_tkj_abort, crm_krs_active, QBX_STS_TXTIMOUT);
  EXPECT_EQ(Block()->state, crm_rts_abort);
  ASSERT_EQ(port_.Of(crm_fe_abort_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_fe_abort_from_tr)[0].v().hdr.status, QBX_STS_SRVABOTX);
  // The backend that voted abort already knows; the other is told.
  ASSERT_EQ(port_.Of(crm_be_abort_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_abort_from_tr)[0].to, std::vector<ncf_ndb_t*>{kBe1});
  EXPECT_TRUE(port_.Of(crm_fe_commit_from_tr).empty());
  // A late message of the frontend is dropped; a late vote gets the abort again.
  Enq(3, "A3");
  EXPECT_EQ(port_.Of(crm_be_enq_from_tr).size(), 2u);
  Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
  EXPECT_EQ(port_.Of(crm_be_abort_from_tr).size(), 2u);
  EXPECT_EQ(router_.counters(kFac).tx_rejects, 1u);
}

TEST_F(CrmRouter, TwoBackendsCommitOnlyWhenEveryGroupVoted) {
  Enq(1, "A1");
  Enq(2, "B2");
  Enq(3, "A3");
  Vreq(3);
  Vote(kBe2, kKr2, 2, 1, crm_tkj_voted);
  EXPECT_EQ(Block()->state, crm_rts_voting);
  Vote(kBe1, kKr1, 1, 2, crm_tkj_voted);
  EXPECT_EQ(Block()->state, crm_rts_commit);
  ASSERT_EQ(port_.Of(crm_be_commit_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_commit_from_tr)[0].to, (std::vector<ncf_ndb_t*>{kBe1, kBe2}));
}

TEST_F(CrmRouter, NoDestinationAbortsUnlessExpendableAndReturnsToSender) {
  Enq(1, "X-nowhere", CRM_F_EXPENDABLE | CRM_F_RETURN_TO_SENDER);
  ASSERT_EQ(port_.Of(crm_fe_nodstfnd_from_tr).size(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(port_.Of(crm_fe_nodstfnd_from_tr)[0].v().data), 9),
            "X-nowhere");
  EXPECT_EQ(Block()->nodstfnds_ignored, 1u);
  EXPECT_EQ(Block()->state, crm_rts_enqing);
  // Every message was dropped: the vote request commits without a backend.
  Vreq(1);
  EXPECT_EQ(Block()->state, crm_rts_commit);
  EXPECT_EQ(port_.Of(crm_fe_commit_from_tr).size(), 1u);
  EXPECT_TRUE(port_.Of(crm_be_vreq_from_tr).empty());
  EXPECT_EQ(kFac->fdb_cn_crmrt_tx_accepts, 1u) << "a commit decision counts";
  // A vote request counting fewer messages than were dropped leaves none
  // to vote for, not a count that no vote reaches.
  dx_.tx_id.bytes[0] ^= 2;
  Enq(1, "X-nowhere", CRM_F_EXPENDABLE);
  Enq(2, "X-nowhere", CRM_F_EXPENDABLE);
  Vreq(1);
  EXPECT_EQ(Block()->nr_tx_enqs, 0u);
  EXPECT_EQ(Block()->state, crm_rts_commit);

  dx_.tx_id.bytes[0] ^= 1;  // another transaction
  Enq(1, "X-nowhere");
  EXPECT_EQ(Block()->state, crm_rts_abort);
  ASSERT_EQ(port_.Of(crm_fe_abort_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_fe_abort_from_tr)[0].v().hdr.status, QBX_STS_NODSTFND);
}

TEST_F(CrmRouter, MessagesOfUnknownTransactionsAreDroppedUnlessTheyStartOne) {
  Enq(2, "A2");
  Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
  Deliver(crm_build_hdr_msg(Hdr(crm_tr_abort_from_fe)), kFe);
  Deliver(crm_build_rep_req(Hdr(crm_tr_rep_req_from_be), kKr1), kBe1);
  EXPECT_EQ(Block(), nullptr);
  EXPECT_TRUE(port_.sent.empty());
  // A backend's vote request rebuilds the transaction and asks every backend.
  Deliver(crm_build_vreq(Hdr(crm_tr_vreq_from_be), 2), kBe1);
  ASSERT_NE(Block(), nullptr);
  EXPECT_EQ(Block()->state, crm_rts_voting);
  EXPECT_TRUE(Block()->crp_in_prg);
  EXPECT_TRUE(Block()->replay_reqd);
  EXPECT_EQ(Block()->fe_ndbptr, nullptr);
  ASSERT_EQ(port_.Of(crm_be_vreq_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_vreq_from_tr)[0].to, (std::vector<ncf_ndb_t*>{kBe1, kBe2}));
}

TEST_F(CrmRouter, FrontendAbortWhileVotingIsLeftToTheBackends) {
  Enq(1, "A1");
  Vreq(1);
  crm_msg_hdr_t h = Hdr(crm_tr_abort_from_fe);
  h.status = QBX_STS_TXTIMOUT;
  h.rsnsts = 0x40;
  Deliver(crm_build_hdr_msg(h), kFe);
  EXPECT_EQ(Block()->state, crm_rts_voting);
  EXPECT_EQ(Block()->status, 0);
  EXPECT_EQ(Block()->rsnsts, 0u);
  ASSERT_EQ(port_.Of(crm_be_abort_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_abort_from_tr)[0].v().hdr.status, QBX_STS_TXTIMOUT);
  EXPECT_EQ(port_.Of(crm_be_abort_from_tr)[0].v().hdr.rsnsts, 0x40u);

  // Before the vote the frontend's abort ends it, and the frontend is not told.
  dx_.tx_id.bytes[0] ^= 1;
  Enq(1, "A1");
  h = Hdr(crm_tr_abort_from_fe);
  h.status = QBX_STS_REQABOTX;
  Deliver(crm_build_hdr_msg(h), kFe);
  EXPECT_EQ(Block()->state, crm_rts_abort);
  EXPECT_TRUE(port_.Of(crm_fe_abort_from_tr).empty());
}

TEST_F(CrmRouter, ShadowPairCommitsAfterPrimaryVoteIsPassedToTheSecondary) {
  Enq(1, "S1");
  const std::vector<Sent> enqs = port_.Of(crm_be_enq_from_tr);
  ASSERT_EQ(enqs.size(), 2u);
  EXPECT_EQ(enqs[0].to, std::vector<ncf_ndb_t*>{kBe1});
  EXPECT_EQ(enqs[1].to, std::vector<ncf_ndb_t*>{kBe2});
  EXPECT_EQ(enqs[1].v().enq.kr_id, kKr2);
  ASSERT_EQ(Block()->bles.size(), 2u);
  EXPECT_EQ(Block()->bles.front().kr_state, crm_krs_pri_act);
  EXPECT_EQ(Block()->bles.back().kr_state, crm_krs_sec_act);
  Vreq(1);
  Vote(kBe1, kKr1, 1, 1, crm_tkj_voted, crm_krs_pri_act);
  EXPECT_EQ(Block()->state, crm_rts_voting);  // the pair counts once both voted
  ASSERT_EQ(port_.Of(crm_be_pri_vote_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_pri_vote_from_tr)[0].to, std::vector<ncf_ndb_t*>{kBe2});
  EXPECT_EQ(port_.Of(crm_be_pri_vote_from_tr)[0].v().vote.kr_id, kKr2);
  EXPECT_EQ(port_.Of(crm_be_pri_vote_from_tr)[0].v().vote.commit_seq_nr, 77u);
  Vote(kBe2, kKr2, 1, 1, crm_tkj_voted, crm_krs_sec_act);
  EXPECT_EQ(Block()->state, crm_rts_commit);

  // While the shadow catches up the message goes to the primary alone.
  dx_.tx_id.bytes[0] ^= 1;
  const size_t before = port_.Of(crm_be_enq_from_tr).size();
  Enq(1, "C1");
  EXPECT_EQ(port_.Of(crm_be_enq_from_tr).size(), before + 1);
  EXPECT_EQ(Block()->bles.front().kr_state, crm_krs_active);
}

TEST_F(CrmRouter, ReplayAfterCommitTellsAFrontendThatLostTheOutcome) {
  Enq(1, "A1");
  Enq(2, "A2");
  Vreq(2);
  Vote(kBe1, kKr1, 1, 2, crm_tkj_voted);
  ASSERT_EQ(Block()->state, crm_rts_commit);
  Block()->fe_ndbptr = nullptr;  // the frontend's link went
  Enq(2, "A2", 0, crm_replay);
  EXPECT_EQ(port_.Of(crm_fe_commit_from_tr).size(), 2u);
  EXPECT_EQ(port_.Of(crm_be_enq_from_tr).size(), 2u);  // the message itself is dropped
  // A backend reporting the outcome it holds makes a voting router commit.
  dx_.tx_id.bytes[0] ^= 1;
  Enq(1, "A1");
  Vreq(1);
  Vote(kBe1, kKr1, 1, 1, crm_tkj_done);
  EXPECT_EQ(Block()->state, crm_rts_commit);
}

TEST_F(CrmRouter, OwnFrontendsOneMessageTransactionIsForgottenAtCommit) {
  Enq(1, "A1", 0, crm_original, kSelf);
  Deliver(crm_build_vreq(Hdr(crm_tr_vreq_from_fe), 1), kSelf);
  Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
  EXPECT_NE(Block(), nullptr);  // voted, not yet committed by the backend
  Vote(kBe1, kKr1, 1, 1, crm_tkj_commit);
  EXPECT_EQ(Block(), nullptr);
  ASSERT_EQ(port_.Of(crm_be_forget_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_forget_from_tr)[0].to, std::vector<ncf_ndb_t*>{kBe1});
}

TEST_F(CrmRouter, LateAbortsOfTheFrontendAreIgnored) {
  struct Case {
    const char* name;
    bool uncertain, commit;
    int32_t status;
  };
  const Case cases[] = {{"after the commit", false, true, QBX_STS_REQABOTX},
                        {"time-out after the commit", false, true, QBX_STS_TXTIMOUT},
                        {"frontend link loss of an uncertain one", true, false, QBX_STS_FELINLOS}};
  uint8_t n = 0;
  for (const Case& c : cases) {
    dx_.tx_id.bytes[0] = ++n;
    Enq(1, "A1");
    if (c.uncertain) Block()->uncertain = 1;
    if (c.commit) {
      Vreq(1);
      Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
    }
    const uint32_t state = Block()->state;
    const size_t sent = port_.sent.size();
    crm_msg_hdr_t h = Hdr(crm_tr_abort_from_fe);
    h.status = c.status;
    Deliver(crm_build_hdr_msg(h), kFe);
    EXPECT_EQ(Block()->state, state) << c.name;
    EXPECT_EQ(port_.sent.size(), sent) << c.name;
  }
}

// The frontend's time-out before every vote is in, whether or not the
// router is in doubt about a lost backend's part: the backends decide (the
// router neither ends the transaction nor tells the frontend), and they are
// told again every fifth scan while the votes are not all in, a part that a
// backend started since (here BE2's) as well; the abort vote of a part that
// had not voted ends it, and a commit decided first stays a commit.
TEST_F(CrmRouter, ATimeOutBeforeEveryVoteIsInIsLeftToTheBackendsUntilTheTransactionEnds) {
  struct Case {
    const char* name;
    bool uncertain, vote_requested;
    int8_t be2_vote;
  };
  const Case cases[] = {{"voting", false, true, crm_tkj_abort},
                        {"voting, in doubt", true, true, crm_tkj_abort},
                        {"enqueuing, in doubt", true, false, crm_tkj_abort},
                        {"voting, then every vote in", false, true, crm_tkj_voted},
                        {"voting in doubt, then every vote in", true, true, crm_tkj_voted}};
  uint8_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AfreshAs(++n);
    Enq(1, "A1");
    if (c.vote_requested) Vreq(2);
    if (c.uncertain) Block()->uncertain = 1;
    crm_msg_hdr_t h = Hdr(crm_tr_abort_from_fe);
    h.status = QBX_STS_TXTIMOUT;
    h.rsnsts = 0x40;
    Deliver(crm_build_hdr_msg(h), kFe);
    const uint32_t state = c.vote_requested ? crm_rts_voting : crm_rts_enqing;
    EXPECT_EQ(Block()->state, state);
    EXPECT_EQ(Block()->status, 0);
    ASSERT_EQ(port_.Of(crm_be_abort_from_tr).size(), 1u);
    EXPECT_EQ(port_.Of(crm_be_abort_from_tr)[0].v().hdr.status, QBX_STS_TXTIMOUT);
    EXPECT_EQ(port_.Of(crm_be_abort_from_tr)[0].v().hdr.rsnsts, 0x40u);
    EXPECT_EQ(port_.Of(crm_be_abort_from_tr)[0].to, std::vector<ncf_ndb_t*>{kBe1});
    EXPECT_TRUE(port_.Of(crm_fe_abort_from_tr).empty());
    Enq(2, "B2");
    for (int i = 0; i < 5; ++i) router_.scan_done_txs();
    ASSERT_EQ(port_.Of(crm_be_abort_from_tr).size(), 2u);
    EXPECT_EQ(port_.Of(crm_be_abort_from_tr)[1].to, (std::vector<ncf_ndb_t*>{kBe1, kBe2}));
    EXPECT_EQ(port_.Of(crm_be_abort_from_tr)[1].v().hdr.status, QBX_STS_TXTIMOUT);
    EXPECT_EQ(Block()->state, state);
    EXPECT_TRUE(port_.Of(crm_fe_abort_from_tr).empty());
    if (!c.vote_requested) Vreq(2);
    Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
    Vote(kBe2, kKr2, 2, 1, c.be2_vote, crm_krs_active, c.be2_vote == crm_tkj_abort ? QBX_STS_TXTIMOUT : 0);
    const bool commit = c.be2_vote == crm_tkj_voted;
    ASSERT_NE(Block(), nullptr);
    EXPECT_EQ(Block()->state, commit ? crm_rts_commit : crm_rts_abort);
    EXPECT_EQ(port_.Of(crm_fe_commit_from_tr).size(), commit ? 1u : 0u);
    ASSERT_EQ(port_.Of(crm_fe_abort_from_tr).size(), commit ? 0u : 1u);
    if (!commit) {
      EXPECT_EQ(port_.Of(crm_fe_abort_from_tr)[0].v().hdr.status, QBX_STS_SRVABOTX);
    }
    // Decided: no more of the frontend's abort.
    const auto timeouts = [&] {
      const auto sent = port_.Of(crm_be_abort_from_tr);
      return std::count_if(sent.begin(), sent.end(), [](const auto& m) { return m.v().hdr.status == QBX_STS_TXTIMOUT; });
    };
    const auto before = timeouts();
    for (int i = 0; i < 10; ++i) router_.scan_done_txs();
    if (Block()) {
      EXPECT_EQ(Block()->state, commit ? crm_rts_commit : crm_rts_abort);
    }
    EXPECT_EQ(timeouts(), before);
    EXPECT_EQ(port_.Of(crm_fe_abort_from_tr).size(), commit ? 0u : 1u);
  }
}

TEST_F(CrmRouter, DeadlockCheckGoesToTheTransactionsBackends) {
  Enq(1, "A1");
  Enq(2, "B2");
  crm_qbx_tid_t origin{};
  origin.bytes[3] = 9;
  const std::vector<uint8_t> chk = crm_build_dlk_chk(Hdr(crm_tr_dlk_chk_from_be), origin);
  crm_msg_view_t v;
  ASSERT_TRUE(crm_read_msg(chk.data(), chk.size(), &v, nullptr));
  router_.dlk_chk_from_be(kFac, v, chk.data(), chk.size(), kBe1);
  ASSERT_EQ(port_.Of(crm_be_dlk_chk_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_dlk_chk_from_tr)[0].to, (std::vector<ncf_ndb_t*>{kBe1, kBe2}));
  EXPECT_TRUE(port_.Of(crm_be_dlk_chk_from_tr)[0].v().originating_txid == origin);
}

// Corners of routing and of the commit: a message without destination in
// the replay of an uncertain transaction waits for a later replay (unless
// its part has voted on a lone backend), an unshadowed part that a
// shadowed message reaches becomes the primary, and the commit skips the
// primary of a group whose secondary runs alone.
TEST_F(CrmRouter, ReplaysOfUncertainTransactionsShadowFixesAndLonePrimaries) {
  struct Case {
    const char* name;
    std::function<void()> run;
    uint32_t state, crp_in_prg, deferred;
    std::function<void()> check;
  };
  const auto uncertain = [&] {
    Enq(1, "A1");
    Block()->uncertain = 1;
  };
  const Case cases[] = {
      {"no destination on the replay of an uncertain transaction",
       [&] {
         uncertain();
         Enq(2, "X2", 0, crm_replay);
       },
       crm_rts_enqing, 1, 1, [] {}},
      {"no destination on the replay of a message whose lone part voted",
       [&] {
         uncertain();
         Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
         Enq(1, "X1", 0, crm_replay);
       },
       crm_rts_enqing, 1, 0, [] {}},
      {"a part reached by a shadowed message",
       [&] {
         Enq(1, "A1");
         Enq(2, "S2");
       },
       crm_rts_enqing, 0, 0, [&] { EXPECT_EQ(Block()->bles.front().kr_state, uint32_t{crm_krs_pri_act}); }},
      {"the commit of a group whose secondary runs alone",
       [&] {
         Enq(1, "S1");
         Vreq(1);
         Vote(kBe2, kKr2, 1, 1, crm_tkj_voted, crm_krs_pri_lone);
       },
       crm_rts_commit, 0, 0,
       [&] {
         ASSERT_EQ(port_.Of(crm_be_commit_from_tr).size(), 1u);
         EXPECT_EQ(port_.Of(crm_be_commit_from_tr)[0].to, (std::vector<ncf_ndb_t*>{kBe2}));
       }},
  };
  uint8_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AfreshAs(++n);
    c.run();
    ASSERT_NE(Block(), nullptr);
    EXPECT_EQ(Block()->state, c.state);
    EXPECT_EQ(Block()->crp_in_prg, c.crp_in_prg);
    EXPECT_EQ(Block()->deferred_replay_reqd, c.deferred);
    EXPECT_TRUE(port_.Of(crm_fe_abort_from_tr).empty());
    c.check();
  }
}

TEST_F(CrmRouter, ReplayRequestGoesToTheFrontendOnce) {
  Enq(1, "A1");
  Deliver(crm_build_rep_req(Hdr(crm_tr_rep_req_from_be), kKr1), kBe1);
  Deliver(crm_build_rep_req(Hdr(crm_tr_rep_req_from_be), kKr1), kBe1);
  EXPECT_EQ(port_.Of(crm_fe_rep_req_from_tr).size(), 1u);
  EXPECT_TRUE(Block()->replay_reqd);
  // Messages wait for the replay, whose message 1 clears the request.
  Enq(2, "A2");
  EXPECT_EQ(port_.Of(crm_be_enq_from_tr).size(), 1u);
  Enq(1, "A1", 0, crm_replay);
  EXPECT_FALSE(Block()->replay_reqd);
  EXPECT_EQ(port_.Of(crm_be_enq_from_tr).size(), 2u);
}


// The forget scan, once a second: a finished transaction is forgotten in the
// scan after its link test was answered by each of its nodes; a backend that
// did not answer keeps it, past any time limit, and is tested again.
TEST_F(CrmRouter, AFinishedTransactionIsForgottenOnceEveryNodeAnsweredTheLinkTest) {
  CommitOnBothBackends();
  ASSERT_EQ(Block()->state, crm_rts_commit);
  // First scan: the link test of its nodes; it waits.
  EXPECT_EQ(router_.scan_done_txs(), (std::vector<ncf_ndb_t*>{kFe, kBe1, kBe2}));
  ASSERT_NE(Block(), nullptr);
  EXPECT_EQ(Block()->fe_notified, 1u);
  // be2 does not answer: the transaction is kept and be2 tested again, also
  // once the long wait is over.
  router_.link_answer(kFe, true);
  router_.link_answer(kBe1, true);
  router_.link_answer(kBe2, false);
  for (int scan = 0; scan < 700; ++scan) {
    SCOPED_TRACE(scan);
    ASSERT_EQ(router_.scan_done_txs(), (std::vector<ncf_ndb_t*>{kFe, kBe1, kBe2}));
    ASSERT_NE(Block(), nullptr);
  }
  EXPECT_TRUE(port_.Of(crm_be_forget_from_tr).empty());
  EXPECT_EQ(Block()->fe_notified, 2u);
  // be2 answers: the next scan forgets it, and both backends are told.
  router_.link_answer(kBe2, true);
  EXPECT_TRUE(router_.scan_done_txs().empty());
  EXPECT_EQ(Block(), nullptr);
  ASSERT_EQ(port_.Of(crm_be_forget_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_forget_from_tr)[0].to, (std::vector<ncf_ndb_t*>{kBe1, kBe2}));
}

// A node that never answers the link test holds a finished transaction past
// the long wait only when it is a backend whose part voted yes and has not
// learnt the outcome; a frontend, or a backend whose part holds the outcome
// or never voted, does not: the block goes in the scan its wait reaches 600.
TEST_F(CrmRouter, ANodeThatNeverAnswersHoldsAFinishedTransactionOnlyForAYesVote) {
  struct Case {
    const char* what;
    ncf_ndb_t* silent;
    int32_t its_part;  // be1's part as the router holds it
    bool kept;
  };
  const Case cases[] = {
      {"the frontend silent", kFe, crm_tkj_voted, false},
      {"be1 silent, its part done", kBe1, crm_tkj_done, false},
      {"be1 silent, its part committed", kBe1, crm_tkj_commit, false},
      {"be1 silent, its part voted", kBe1, crm_tkj_voted, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    router_.blocks().clear();
    for (ncf_ndb_t* n : {kFe, kBe1, kBe2}) router_.link_answer(n, true);
    CommitOnBothBackends();
    ASSERT_EQ(Block()->state, crm_rts_commit);
    // be2 has learnt the outcome: only be1's part, and the silent node, count.
    for (crm_be_list_entry& e : Block()->bles) e.be_state = e.be_ndbptr == kBe1 ? c.its_part : crm_tkj_done;
    uint32_t scans = 0, waited = 0;
    for (; scans < 700 && Block(); ++scans) {
      waited = Block()->forget_wait_secs;
      for (ncf_ndb_t* n : router_.scan_done_txs()) router_.link_answer(n, n != c.silent);
    }
    if (c.kept) {
      EXPECT_NE(Block(), nullptr) << "forgotten with a yes vote not told";
    } else {
      EXPECT_EQ(Block(), nullptr) << "kept past the long wait";
      EXPECT_EQ(waited, 600u);
    }
  }
}

// The timer step: a scan that finds remote nodes of a finished transaction
// sends them the link test, a 68-byte header with code 18 alone. While it
// is outstanding no scan runs: the steps are counted in
// `link_test_wait_secs`, and the blocks' counts stay where they were, however
// long. A failure counts as an answer; the last one ends the test, and the
// next step scans again with the wait count back at 0.
TEST_F(CrmRouter, WhileALinkTestIsOutstandingNoScanRuns) {
  CommitOnBothBackends();
  Block()->fe_ndbptr = nullptr;  // its links are never good: it would count on
  const uint32_t sent0 = env_node_counters.crm_qrm_queries_sent, rcvd0 = env_node_counters.crm_qrm_queries_rcvd;
  router_.crmtr_forget_done_txs();
  ASSERT_EQ(port_.Of(crm_test_query).size(), 1u);
  const Sent test = port_.Of(crm_test_query)[0];
  EXPECT_EQ(test.msg, [] {
    std::vector<uint8_t> m(CRM_HDR_LEN, 0);
    m[0] = crm_test_query;
    return m;
  }());
  EXPECT_EQ(test.to, (std::vector<ncf_ndb_t*>{kBe1, kBe2}));
  EXPECT_EQ(router_.link_test_pending(), 1);
  EXPECT_EQ(env_node_counters.crm_qrm_queries_sent, sent0 + 1);
  ASSERT_EQ(Block()->forget_wait_secs, 1u);
  for (uint32_t step = 1; step <= 700; ++step) {
    router_.crmtr_forget_done_txs();
    ASSERT_EQ(router_.link_test_wait_secs(), step);
  }
  ASSERT_NE(Block(), nullptr);
  EXPECT_EQ(Block()->forget_wait_secs, 1u);
  EXPECT_EQ(port_.Of(crm_test_query).size(), 1u);
  // be1 answers, be2 fails: one answer is still outstanding, then none.
  EXPECT_EQ(router_.crm_response_dispatch(QBX_STS_OK, kBe1, 1), QBX_STS_OK);
  EXPECT_EQ(router_.link_test_pending(), 1);
  EXPECT_EQ(router_.crm_response_dispatch(QBX_STS_NODSTFND, kBe2, 0), QBX_STS_OK);
  EXPECT_EQ(router_.link_test_pending(), 0);
  EXPECT_EQ(env_node_counters.crm_qrm_queries_rcvd, rcvd0 + 1);
  router_.crmtr_forget_done_txs();
  EXPECT_EQ(router_.link_test_wait_secs(), 0u);
  EXPECT_EQ(Block()->forget_wait_secs, 2u);
}

// After the long wait a finished transaction is forgotten whatever its
// links, unless a backend that voted yes, and has not learnt the outcome
// (its part VOTED), is gone: one whose part holds the outcome (committed
// there, done, aborted) holds nothing back
// (repeated router restarts leave such blocks, whose backends' journals
// keep the transaction until the router forgets it).
TEST_F(CrmRouter, AfterTheLongWaitOnlyAGoneYesVoterThatHasNotAcknowledgedKeepsAFinishedTransaction) {
  struct Case {
    const char* what;
    bool commit;
    int32_t gone_part;  // the state of the part whose backend is gone
    bool kept;
  };
  const Case cases[] = {
      {"committed, the gone part voted", true, crm_tkj_voted, true},
      {"committed, the gone part committed", true, crm_tkj_commit, false},
      {"committed, the gone part done", true, crm_tkj_done, false},
      {"aborted, the gone part aborted", false, crm_tkj_abort, false},
      {"aborted, the gone part voted", false, crm_tkj_voted, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    router_.blocks().clear();
    port_.sent.clear();
    if (c.commit) {
      CommitOnBothBackends();
    } else {
      Enq(1, "A1");
      Enq(2, "B2");
      Vreq(2);
      Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
      Vote(kBe2, kKr2, 2, 1, crm_tkj_abort, crm_krs_active, QBX_STS_SRVABOTX);
    }
    ASSERT_EQ(Block()->state, c.commit ? crm_rts_commit : crm_rts_abort);
    Block()->fe_ndbptr = nullptr;  // links never good again
    Block()->bles.front().be_ndbptr = nullptr;
    Block()->bles.front().be_state = c.gone_part;
    ASSERT_FALSE(router_.scan_done_txs().empty());  // the link test
    for (int scan = 1; scan < 700 && Block(); ++scan) router_.scan_done_txs();
    EXPECT_EQ(Block() != nullptr, c.kept);
  }
}

// A transaction wholly on one backend that could not be reached after the
// vote request is given up as of unknown outcome ("commit status
// unknown"); that backend may have committed alone, with its one-write
// commit. Once it is back it is asked for its votes, and its commit is the
// outcome the router takes: the router commits and forgets it as committed.
TEST_F(CrmRouter, AnOutcomeGivenUpAsUnknownIsTheCommitOfTheBackendThatDecidedAlone) {
  Enq(1, "A1");
  Enq(2, "A2");
  Vreq(2);
  Vote(kBe1, kKr1, 1, 2, crm_tkj_enq);  // its vote not yet complete
  router_.ncf_event(8, kFac, kBe1);
  for (int scan = 0; scan < 200 && Block()->state != crm_rts_abort; ++scan) router_.scan_done_txs();
  ASSERT_EQ(Block()->state, crm_rts_abort);
  EXPECT_EQ(Block()->status, QBX_STS_COMSTAUNO);
  ASSERT_EQ(port_.Of(crm_fe_abort_from_tr).size(), 1u);
  port_.sent.clear();
  router_.ncf_event(10, kFac, kBe1);
  EXPECT_EQ(port_.Of(crm_be_vreq_from_tr).size(), 1u);
  Vote(kBe1, kKr1, 1, 2, crm_tkj_commit);
  EXPECT_EQ(Block()->state, crm_rts_commit);
  EXPECT_EQ(port_.Of(crm_fe_commit_from_tr).size(), 1u);
  EXPECT_TRUE(port_.Of(crm_be_abort_from_tr).empty());
}

// Given up as of unknown outcome after its frontend had gone elsewhere (it
// lost this router) and its backend part was lost unvoted: the block is
// attached to no node. A backend that comes back is asked for its votes;
// one that answers with its commit makes it a commit. Silent, or still in
// local recovery, or not answering the link test, the block keeps its
// abort until the long wait, and goes then.
TEST_F(CrmRouter, AGivenUpTransactionNoNodeHoldsAnyMoreGoesAfterTheLongWait) {
  struct Case {
    const char* what;
    bool frontend_gone;
    bool backend_back;
    bool recovered;
    bool answers_link_test;
    int8_t answer;  // the vote the backend answers with, or -1 for none
  };
  const Case cases[] = {
      {"its backend back and silent", true, true, true, true, -1},
      {"its backend back with its commit", true, true, true, true, crm_tkj_commit},
      {"its backend back, still in local recovery", true, true, false, true, -1},
      {"its backend back, not answering the link test", true, true, true, false, -1},
      {"its frontend still known", false, true, true, true, -1},
      {"no backend back", true, false, true, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port_.recovered.clear();
    router_.link_answer(kBe1, true);
    TwoMessagesToBe1Afresh();
    Vote(kBe1, kKr1, 1, 2, crm_tkj_enq);
    router_.ncf_event(8, kFac, kBe1);
    if (c.frontend_gone) router_.ncf_event(7, kFac, kFe);
    for (int scan = 0; scan < 200 && Block()->state != crm_rts_abort; ++scan) router_.scan_done_txs();
    ASSERT_EQ(Block()->state, crm_rts_abort);
    ASSERT_EQ(Block()->status, QBX_STS_COMSTAUNO);
    EXPECT_EQ(port_.Of(crm_fe_abort_from_tr).size(), c.frontend_gone ? 0u : 1u);
    port_.sent.clear();
    if (c.backend_back) {
      if (c.recovered) port_.recovered.insert(kBe1);
      router_.ncf_event(10, kFac, kBe1);
      ASSERT_EQ(port_.Of(crm_be_vreq_from_tr).size(), 1u);
    }
    bool answered = false;
    for (int scan = 0; scan < 20 && Block(); ++scan) {
      const std::vector<ncf_ndb_t*> test = router_.scan_done_txs();
      if (c.answer >= 0 && !answered && c.backend_back) {
        Vote(kBe1, kKr1, 1, 2, c.answer);
        answered = true;
      }
      if (std::find(test.begin(), test.end(), kBe1) != test.end()) router_.link_answer(kBe1, c.answers_link_test);
    }
    ASSERT_NE(Block(), nullptr) << "forgotten before the long wait";
    EXPECT_EQ(Block()->state, c.answer == crm_tkj_commit ? crm_rts_commit : crm_rts_abort);
    if (c.answer == crm_tkj_commit) continue;
    EXPECT_EQ(port_.Of(crm_be_vreq_from_tr).size(), c.backend_back ? 1u : 0u) << "asked once, when it came back";
    // The long wait: it goes in the scan its wait reaches 600.
    uint32_t waited = 0;
    for (int scan = 0; scan < 700 && Block(); ++scan) {
      waited = Block()->forget_wait_secs;
      const std::vector<ncf_ndb_t*> test = router_.scan_done_txs();
      if (std::find(test.begin(), test.end(), kBe1) != test.end()) router_.link_answer(kBe1, c.answers_link_test);
    }
    EXPECT_EQ(Block(), nullptr) << "kept past the long wait";
    EXPECT_EQ(waited, 600u);
    router_.blocks().clear();
  }
}

// Link health by state. ENQUEING: the frontend is known and no replay is
// deferred; VOTING: no replay asked for or deferred, and either not in
// doubt or every message connected; COMMIT: the frontend is known and every
// message connected; ABORT: the frontend is known, and either every message
// connected or neither in doubt nor being rebuilt. A part whose backend is
// gone is not connected, whatever its state says it holds.
TEST_F(CrmRouter, TheLinksOfATransactionAreGoodAsItsStateAsks) {
  struct Case {
    const char* what;
    int32_t state;
    bool fe, dfd, rep, uncertain, crp;
    int32_t gone_part;  // the state of be1's part, its backend gone; -1: connected
    bool ok;
  };
  const Case cases[] = {
      {"enqueing", crm_rts_enqing, true, false, false, false, false, -1, true},
      {"enqueing, no frontend", crm_rts_enqing, false, false, false, false, false, -1, false},
      {"enqueing, a replay deferred", crm_rts_enqing, true, true, false, false, false, -1, false},
      {"voting", crm_rts_voting, false, false, false, false, false, -1, true},
      {"voting, a replay asked for", crm_rts_voting, true, false, true, false, false, -1, false},
      {"voting, a replay deferred", crm_rts_voting, true, true, false, false, false, -1, false},
      {"voting in doubt, every message connected", crm_rts_voting, true, false, false, true, false, -1, true},
      {"voting in doubt, a part unvoted and gone", crm_rts_voting, true, false, false, true, false, crm_tkj_enq, false},
      {"committed", crm_rts_commit, true, false, false, false, false, -1, true},
      {"committed, no frontend", crm_rts_commit, false, false, false, false, false, -1, false},
      {"committed, a part done and gone", crm_rts_commit, true, false, false, false, false, crm_tkj_done, false},
      {"committed, a part committed and gone", crm_rts_commit, true, false, false, false, false, crm_tkj_commit, false},
      {"aborted in doubt, every message connected", crm_rts_abort, true, false, false, true, true, -1, true},
      {"aborted, a part gone", crm_rts_abort, true, false, false, false, false, crm_tkj_abort, true},
      {"aborted in doubt, a part aborted and gone", crm_rts_abort, true, false, false, true, false, crm_tkj_abort, false},
      {"aborted while rebuilt, a part gone", crm_rts_abort, true, false, false, false, true, crm_tkj_abort, false},
      {"aborted, no frontend", crm_rts_abort, false, false, false, false, false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    router_.blocks().clear();
    CommitOnBothBackends();
    crm_tr_tx_block* t = Block();
    ASSERT_NE(t, nullptr);
    t->state = c.state;
    t->fe_ndbptr = c.fe ? kFe : nullptr;
    t->deferred_replay_reqd = c.dfd;
    t->replay_reqd = c.rep;
    t->uncertain = c.uncertain;
    t->crp_in_prg = c.crp;
    if (c.gone_part >= 0) {
      t->bles.front().be_ndbptr = nullptr;
      t->bles.front().be_state = c.gone_part;
    }
    EXPECT_EQ(router_.tx_links_ok(t), c.ok);
  }
}

// So a finished transaction whose backend is gone, its part holding the
// outcome on its own journal (committed or done after a commit, aborted
// after an abort), is forgotten after the long wait (600 scans), its
// frontend's link test answered. A part that voted yes and has not learnt
// the outcome keeps it, and its backend is asked for its votes when it
// comes back.
TEST_F(CrmRouter, AFinishedTransactionWithAGoneBackendIsForgottenAfterTheLongWait) {
  struct Case {
    const char* what;
    bool commit;
    int32_t gone_part;
    bool forgotten;
  };
  const Case cases[] = {
      {"committed, the gone part done", true, crm_tkj_done, true},
      {"committed, the gone part committed", true, crm_tkj_commit, true},
      {"aborted, the gone part aborted", false, crm_tkj_abort, true},
      {"committed, the gone part voted", true, crm_tkj_voted, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoMessagesToBe1Afresh();
    Vote(kBe1, kKr1, 1, 2, c.commit ? crm_tkj_commit : crm_tkj_abort, crm_krs_active, c.commit ? 0 : QBX_STS_SRVABOTX);
    ASSERT_EQ(Block()->state, c.commit ? crm_rts_commit : crm_rts_abort);
    router_.ncf_event(8, kFac, kBe1);
    Block()->bles.front().be_state = c.gone_part;
    EXPECT_EQ(router_.scan_done_txs(), std::vector<ncf_ndb_t*>{kFe});
    router_.link_answer(kFe, true);
    uint32_t scans = 1;
    for (; scans < 700 && Block(); ++scans) {
      router_.scan_done_txs();
      if (scans == 599) {
        ASSERT_NE(Block(), nullptr) << "forgotten before the long wait";
      }
    }
    ASSERT_EQ(Block() == nullptr, c.forgotten);
    if (c.forgotten) {
      EXPECT_EQ(scans, 601u);  // the scan in which its count reached 600
      continue;
    }
    router_.ncf_event(10, kFac, kBe1);
    ASSERT_EQ(port_.Of(crm_be_vreq_from_tr).size(), 2u);
    EXPECT_EQ(port_.Of(crm_be_vreq_from_tr).back().to, std::vector<ncf_ndb_t*>{kBe1});
  }
}

// One scan's link test names each remote node once, and at most 999 of
// them; every finished block with remote nodes waits for it.
TEST_F(CrmRouter, ALinkTestNamesEachRemoteNodeOnceAndAtMost999) {
  std::vector<ncf_ndb_t> frontends(1100);
  for (size_t i = 0; i < frontends.size(); ++i) {
    dx_.tx_id.bytes[0] = static_cast<uint8_t>(i);
    dx_.tx_id.bytes[1] = static_cast<uint8_t>(i >> 8);
    Enq(1, "A1", 0, crm_original, &frontends[i]);
    ASSERT_NE(Block(), nullptr);
    Block()->state = crm_rts_commit;
  }
  const std::vector<ncf_ndb_t*> list = router_.scan_done_txs();
  EXPECT_EQ(list.size(), 999u);
  EXPECT_EQ(std::set<ncf_ndb_t*>(list.begin(), list.end()).size(), list.size());
  EXPECT_EQ(std::count(list.begin(), list.end(), kBe1), 1);
  size_t waiting = 0;
  router_.blocks().for_each([&](crm_tr_tx_block* t) { waiting += t->forget_wait_secs == 1; });
  EXPECT_EQ(waiting, frontends.size());
}

TEST_F(CrmRouter, ATransactionWithoutRemoteNodesIsForgottenInItsFirstScan) {
  Enq(1, "A1", 0, crm_original, kSelf);
  Deliver(crm_build_vreq(Hdr(crm_tr_vreq_from_fe), 2), kSelf);  // two messages: not forgotten at the commit
  Vote(kSelf, kKr1, 1, 2, crm_tkj_voted);
  ASSERT_EQ(Block()->state, crm_rts_commit);
  Block()->bles.front().be_ndbptr = kSelf;
  EXPECT_TRUE(router_.scan_done_txs().empty());
  EXPECT_EQ(Block(), nullptr);
}

// Unfinished transactions: links good keep the count at 0; one whose
// backends are not reachable is aborted after 60 scans (a block without a
// frontend and without a count is also gone); a deferred replay is asked
// for at once when the count is 0.
TEST_F(CrmRouter, UnfinishedTransactionsTimeOutOrAskForTheirReplay) {
  struct Case {
    const char* what;
    std::function<void()> set_up;
    uint32_t scans;  // scans to the abort (0: none within 200)
    int32_t status;
    bool gone;
  };
  const Case cases[] = {
      {"links good", [&] { Enq(1, "A1"); }, 0, 0, false},
      {"rebuilt by a backend, in doubt",
       [&] {
         crm_msg_hdr_t h = Hdr(crm_tr_vreq_from_be);
         h.uncertain = 1;
         Deliver(crm_build_vreq(h, 2), kBe1);
       },
       61, QBX_STS_COMSTAUNO, false},  // no backend reachable with its votes
      {"rebuilt by a backend, in doubt, the routers without their quorum",
       [&] {
         port_.quorate = false;
         crm_msg_hdr_t h = Hdr(crm_tr_vreq_from_be);
         h.uncertain = 1;
         Deliver(crm_build_vreq(h, 2), kBe1);
       },
       0, 0, false},  // a voting transaction waits for the quorum to return
      {"no count yet, the routers without their quorum",
       [&] {
         port_.quorate = false;
         Enq(1, "A1");
         Block()->fe_ndbptr = nullptr;
       },
       61, QBX_STS_FELINLOS, true},  // not voting: the quorum does not hold it
      {"no frontend and no count",
       [&] {
         Enq(1, "A1");
         Block()->fe_ndbptr = nullptr;
       },
       61, QBX_STS_FELINLOS, true},
      {"voting, its replay asked for, every message connected",
       [&] {
         Enq(1, "A1");
         Vreq(1);
         Block()->bles.front().nr_enqs = 1;  // its message is counted as reachable
         Block()->replay_reqd = 1;
       },
       121, QBX_STS_NODSTFND, false},  // the long time-out: its frontend is known
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    router_.blocks().clear();
    port_.sent.clear();
    port_.quorate = true;
    c.set_up();
    uint32_t scans = 0;
    while (scans < 200 && Block() && Block()->state != crm_rts_abort) {
      router_.scan_done_txs();
      ++scans;
    }
    if (c.scans == 0) {
      ASSERT_NE(Block(), nullptr);
      EXPECT_EQ(Block()->forget_wait_secs, 0u);
      continue;
    }
    EXPECT_EQ(scans, c.scans);
    EXPECT_EQ(Block() == nullptr, c.gone);
    if (Block()) {
      EXPECT_EQ(Block()->status, c.status);
    }
  }
  router_.blocks().clear();
  port_.sent.clear();
  port_.quorate = true;
  Enq(1, "A1");
  Block()->deferred_replay_reqd = 1;
  router_.scan_done_txs();  // count 0: asked at once
  EXPECT_EQ(port_.Of(crm_fe_rep_req_from_tr).size(), 1u);
  EXPECT_EQ(Block()->deferred_replay_reqd, 0u);
  // A block whose count was 3 when the flag was set asks two scans later,
  // at 5, and once.
  router_.blocks().clear();
  port_.sent.clear();
  Enq(1, "A1");
  Block()->forget_wait_secs = 3;
  Block()->deferred_replay_reqd = 1;
  for (uint32_t count = 3; count < 5; ++count) {
    router_.scan_done_txs();
    EXPECT_TRUE(port_.Of(crm_fe_rep_req_from_tr).empty()) << count;
  }
  router_.scan_done_txs();
  EXPECT_EQ(port_.Of(crm_fe_rep_req_from_tr).size(), 1u);
  EXPECT_EQ(Block()->deferred_replay_reqd, 0u);
  for (int scan = 0; scan < 10; ++scan) router_.scan_done_txs();
  EXPECT_EQ(port_.Of(crm_fe_rep_req_from_tr).size(), 1u);
}


// A backend lost after its vote: the transaction commits on the other
// backend's vote and is kept, past any time limit, until the lost backend
// comes back, asks, and is given the commit; then it is forgotten. What a
// lost backend had not voted is replayed by the frontend.
TEST_F(CrmRouter, ABackendLostAfterItsVoteGetsTheOutcomeWhenItComesBack) {
  Enq(1, "A1");
  Enq(2, "B2");
  Vreq(2);
  Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
  router_.ncf_event(8, kFac, kBe1);
  EXPECT_EQ(Block()->uncertain, 1u);
  ASSERT_EQ(Block()->bles.size(), 2u);
  EXPECT_EQ(Block()->bles.front().be_ndbptr, nullptr);
  EXPECT_TRUE(port_.Of(crm_fe_rep_req_from_tr).empty());
  Vote(kBe2, kKr2, 2, 1, crm_tkj_voted);
  ASSERT_EQ(Block()->state, crm_rts_commit);
  EXPECT_EQ(port_.Of(crm_be_commit_from_tr).back().to, std::vector<ncf_ndb_t*>{kBe2});
  EXPECT_EQ(router_.scan_done_txs(), (std::vector<ncf_ndb_t*>{kFe, kBe2}));
  router_.link_answer(kFe, true);
  router_.link_answer(kBe2, true);
  for (int scan = 0; scan < 700; ++scan) router_.scan_done_txs();
  ASSERT_NE(Block(), nullptr);
  EXPECT_TRUE(port_.Of(crm_be_forget_from_tr).empty());

  // be1 is back: its request for the outcome brings its vote, and the commit.
  crm_msg_hdr_t h = Hdr(crm_tr_vreq_from_be);
  h.uncertain = 1;
  Deliver(crm_build_vreq(h, 2), kBe1);
  Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
  EXPECT_EQ(port_.Of(crm_be_commit_from_tr).back().to, (std::vector<ncf_ndb_t*>{kBe1, kBe2}));
  EXPECT_EQ(Block()->bles.size(), 2u);
  router_.scan_done_txs();
  router_.link_answer(kBe1, true);
  router_.scan_done_txs();
  EXPECT_EQ(Block(), nullptr);
  ASSERT_EQ(port_.Of(crm_be_forget_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_forget_from_tr)[0].to, (std::vector<ncf_ndb_t*>{kBe1, kBe2}));
}

// A backend lost after its vote, the transaction committed (or aborted) on
// the other's vote: once the lost backend is back with its key ranges out
// of local recovery it is asked for its votes; its answer gives the part
// its node again, and its silence, over link tests it answered for five
// scans, says it holds nothing of the part any more (it finished it alone
// after its restart): the block goes, the forget to the backends that
// answered (at once when it answered, after the long wait otherwise). A
// backend still recovering, or one that does not answer the link test, is
// not taken as silent.
TEST_F(CrmRouter, APartWhoseBackendCameBackHoldingNothingOfItEnds) {
  struct Case {
    const char* what;
    bool commit;
    bool recovered;
    bool answers_link_test;
    int8_t answer;  // its vote, or -1 for none
    bool forgotten;
  };
  const Case cases[] = {
      {"committed, the backend back and silent", true, true, true, -1, true},
      {"aborted, the backend back and silent", false, true, true, -1, true},
      {"committed, the backend back and answering done", true, true, true, crm_tkj_done, true},
      {"committed, the backend back still holding its vote", true, true, true, crm_tkj_voted, true},
      {"committed, the backend in local recovery", true, false, true, -1, false},
      {"committed, the backend not answering the link test", true, true, false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    router_.blocks().clear();
    port_.sent.clear();
    port_.recovered.clear();
    Enq(1, "A1");
    Enq(2, "B2");
    Vreq(2);
    Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
    router_.ncf_event(8, kFac, kBe1);
    if (c.commit) Vote(kBe2, kKr2, 2, 1, crm_tkj_voted);
    else Vote(kBe2, kKr2, 2, 1, crm_tkj_abort, crm_krs_active, QBX_STS_SRVABOTX);
    ASSERT_EQ(Block()->state, c.commit ? crm_rts_commit : crm_rts_abort);
    router_.scan_done_txs();
    router_.link_answer(kFe, true);
    router_.link_answer(kBe2, true);
    router_.scan_done_txs();
    ASSERT_NE(Block(), nullptr) << "forgotten while the lost backend is away";
    if (c.recovered) port_.recovered.insert(kBe1);
    const size_t asked = port_.Of(crm_be_vreq_from_tr).size();
    bool answered = false;
    for (int scan = 0; scan < 20 && Block(); ++scan) {
      const std::vector<ncf_ndb_t*> test = router_.scan_done_txs();
      if (std::find(test.begin(), test.end(), kBe1) != test.end()) {
        if (c.answer >= 0 && !answered) Vote(kBe1, kKr1, 1, 1, c.answer);
        answered = true;
        router_.link_answer(kBe1, c.answers_link_test);
      }
      for (ncf_ndb_t* n : test)
        if (n != kBe1) router_.link_answer(n, true);
    }
    if (c.forgotten && c.answer < 0 && Block()) {
      // Its part has ended; without its node the links are not good, and
      // the block goes after the long wait.
      EXPECT_EQ(Block()->bles.front().be_state, c.commit ? crm_tkj_done : crm_tkj_abort);
      for (int scan = 0; scan < 700 && Block(); ++scan)
        for (ncf_ndb_t* n : router_.scan_done_txs()) router_.link_answer(n, true);
    }
    EXPECT_EQ(Block() == nullptr, c.forgotten);
    const std::vector<Sent> vreqs = port_.Of(crm_be_vreq_from_tr);
    EXPECT_EQ(vreqs.size() > asked, c.recovered);
    if (vreqs.size() > asked) {
      EXPECT_EQ(vreqs.back().to, std::vector<ncf_ndb_t*>{kBe1});
    }
    if (c.forgotten) {
      ASSERT_FALSE(port_.Of(crm_be_forget_from_tr).empty());
      const std::vector<ncf_ndb_t*> told = c.answer >= 0 ? std::vector<ncf_ndb_t*>{kBe1, kBe2}
                                                          : std::vector<ncf_ndb_t*>{kBe2};
      EXPECT_EQ(port_.Of(crm_be_forget_from_tr).back().to, told);
    }
  }
}

// A router that lost its blocks (restarted) rebuilds a committed
// transaction from its backends' votes: one backend done with it, the
// other committed but its server not yet done. That backend tells nothing
// more unless asked: the router asks it again until its part is done (or
// aborted), and no more after that. One that no longer answers (it has
// forgotten the transaction) is asked only until the long wait ends and
// the block goes.
TEST_F(CrmRouter, ARebuiltCommitAsksAPartNotYetDoneAgainUntilItIs) {
  struct Case {
    const char* what;
    int8_t first_answer;
    bool answers_again;
  };
  const Case cases[] = {
      {"committed, not done", crm_tkj_commit, true},
      {"voted, its commit to come", crm_tkj_voted, true},
      {"committed, then silent", crm_tkj_commit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    router_.blocks().clear();
    crm_msg_hdr_t h = Hdr(crm_tr_vreq_from_be);
    Deliver(crm_build_vreq(h, 2), kBe2);
    Vote(kBe2, kKr2, 2, 1, crm_tkj_done);
    Vote(kBe1, kKr1, 1, 1, c.first_answer);
    ASSERT_EQ(Block()->state, crm_rts_commit);
    ASSERT_EQ(Block()->fe_ndbptr, nullptr);
    port_.sent.clear();
    for (int scan = 0; scan < 10; ++scan) router_.scan_done_txs();
    const std::vector<Sent> asked = port_.Of(crm_be_vreq_from_tr);
    ASSERT_FALSE(asked.empty());
    for (const Sent& s : asked) {
      EXPECT_EQ(s.to, std::vector<ncf_ndb_t*>{kBe1});
      EXPECT_EQ(s.v().hdr.invocation, crm_recovery);
    }
    if (!c.answers_again) {
      port_.sent.clear();
      for (int scan = 0; scan < 700 && Block(); ++scan) router_.scan_done_txs();
      EXPECT_EQ(Block(), nullptr);
      EXPECT_LE(port_.Of(crm_be_vreq_from_tr).size(), 600u / 5);
      EXPECT_EQ(port_.Of(crm_be_forget_from_tr).size(), 1u);
      continue;
    }
    Vote(kBe1, kKr1, 1, 1, crm_tkj_done);
    port_.sent.clear();
    for (int scan = 0; scan < 10; ++scan) router_.scan_done_txs();
    EXPECT_TRUE(port_.Of(crm_be_vreq_from_tr).empty());
    ASSERT_NE(Block(), nullptr);  // no frontend: kept for the long wait
    for (const crm_be_list_entry& e : Block()->bles) EXPECT_EQ(e.be_state, crm_tkj_done);
  }
}

// Why a rebuilt commit asks again: a part that voted yes and has not told
// its end holds the block while its backend is gone. Its backend, which
// answered with its vote before the commit came and then finished the
// part, and was lost for good after that, would keep the block (and the
// other backend's part with its journal entry) for ever; asked again, it
// told its end before it went, and the block goes after the long wait.
TEST_F(CrmRouter, ARebuiltCommitWhoseBackendFinishedAndThenWentForGoodGoesAfterTheLongWait) {
  crm_msg_hdr_t h = Hdr(crm_tr_vreq_from_be);
  Deliver(crm_build_vreq(h, 2), kBe2);
  Vote(kBe2, kKr2, 2, 1, crm_tkj_done);
  Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);  // its commit to come
  ASSERT_EQ(Block()->state, crm_rts_commit);
  // BE1 commits and finishes its part; it says so when it is asked.
  for (int scan = 0; scan < 10; ++scan) {
    port_.sent.clear();
    router_.scan_done_txs();
    if (!port_.Of(crm_be_vreq_from_tr).empty()) Vote(kBe1, kKr1, 1, 1, crm_tkj_done);
  }
  router_.ncf_event(8, kFac, kBe1);  // and then goes, never to come back
  port_.sent.clear();
  for (int scan = 0; scan < 700 && Block(); ++scan) router_.scan_done_txs();
  EXPECT_EQ(Block(), nullptr) << "kept for ever for a backend that had finished its part";
  ASSERT_EQ(port_.Of(crm_be_forget_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_forget_from_tr)[0].to, std::vector<ncf_ndb_t*>{kBe2});
}

TEST_F(CrmRouter, ConfigurationEventsRepairTheTransactions) {
  // A backend lost before its vote: its part is replayed.
  Enq(1, "A1");
  router_.ncf_event(8, kFac, kBe1);
  EXPECT_TRUE(Block()->bles.empty());
  ASSERT_EQ(port_.Of(crm_fe_rep_req_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_fe_rep_req_from_tr)[0].to, std::vector<ncf_ndb_t*>{kFe});
  // The frontend lost: the block waits for it; its replay request makes
  // the block look for backends as it is rebuilt.
  router_.ncf_event(7, kFac, kFe);
  EXPECT_EQ(Block()->fe_ndbptr, nullptr);
  EXPECT_EQ(Block()->crp_in_prg, 1u);
  // A backend joins: such a block asks it for its votes.
  router_.ncf_event(10, kFac, kBe2);
  const std::vector<Sent> vreqs = port_.Of(crm_be_vreq_from_tr);
  ASSERT_EQ(vreqs.size(), 1u);
  EXPECT_EQ(vreqs[0].to, std::vector<ncf_ndb_t*>{kBe2});
  EXPECT_EQ(vreqs[0].v().hdr.invocation, crm_recovery);
  // A frontend that already has the outcome stays with a finished block.
  router_.blocks().clear();
  Enq(1, "A1");
  Vreq(1);
  Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
  ASSERT_EQ(Block()->state, crm_rts_commit);
  router_.scan_done_txs();
  router_.link_answer(kBe1, false);  // keeps the block
  router_.scan_done_txs();
  ASSERT_EQ(Block()->fe_notified, 2u);
  router_.ncf_event(7, kFac, kFe);
  EXPECT_EQ(Block()->fe_ndbptr, kFe);
}

// The frontend lost right after it was sent the commit, before the block's
// second scan: it may not have received it, and the block waits for its
// replay. One that replays is told the outcome again, and the block goes
// at the forget time; one that received it replays nothing, and the block
// goes after the long wait, whether that frontend came back or not.
TEST_F(CrmRouter, AFrontendLostAfterTheOutcomeWasSentKeepsTheBlockUntilItReplaysOrTheLongWaitEnds) {
  struct Case {
    const char* name;
    bool comes_back, replays;
  } cases[] = {
      {"back, silent", true, false},
      {"back, replaying", true, true},
      {"not back", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    router_.blocks().clear();
    port_.sent.clear();
    Enq(1, "A1");
    Vreq(1);
    Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
    ASSERT_EQ(Block()->state, crm_rts_commit);
    ASSERT_EQ(Block()->fe_notified, 1u);
    router_.ncf_event(7, kFac, kFe);
    ASSERT_EQ(Block()->fe_ndbptr, nullptr);
    router_.link_answer(kBe1, true);
    router_.link_answer(kFe, true);
    for (int scan = 0; scan < 20; ++scan) router_.scan_done_txs();
    ASSERT_NE(Block(), nullptr);
    if (c.comes_back) router_.ncf_event(9, kFac, kFe);
    if (c.replays) {
      // (Its message and its vote request again, as a frontend replays.)
      Enq(1, "A1", 0, crm_replay);
      Vreq(1);
      EXPECT_EQ(port_.Of(crm_fe_commit_from_tr).size(), 2u);
      for (int scan = 0; scan < 20 && Block(); ++scan) router_.scan_done_txs();
      EXPECT_EQ(Block(), nullptr);
    } else {
      for (int scan = 0; scan < 20; ++scan) router_.scan_done_txs();
      ASSERT_NE(Block(), nullptr) << "forgotten before the long wait";
      uint32_t waited = 0;
      for (int scan = 0; scan < 700 && Block(); ++scan) {
        waited = Block()->forget_wait_secs;
        router_.scan_done_txs();
      }
      EXPECT_EQ(Block(), nullptr) << "kept past the long wait";
      EXPECT_EQ(waited, 600u);
    }
    EXPECT_EQ(port_.Of(crm_be_forget_from_tr).size(), 1u);
    // Only a replay tells the frontend the outcome again.
    EXPECT_EQ(port_.Of(crm_fe_commit_from_tr).size(), c.replays ? 2u : 1u);
  }
}

// The facility stopped on this node, or this node is no longer one of its
// routers: its blocks go in every state, unsent to anyone; another
// facility's stay. The facility's counters go with its entry (3), not with
// the role (33).
// The forget scan starts once in the router's life: on the first facility
// gain (2) or own addition as a router (30) that finds this node a router of
// the facility. Each of these events is counted.
// The two counts of a block's backend list: every enqueue group once, a
// shadow pair only as a whole (its later entry's enqueues), the call-out's
// entries never; a backend whose link was lost still counts as connected
// while the votes come in when it had voted; in COMMIT of an uncertain
// block a PRI_LONE/SEC_ACT group sets the connected count back to 0.
TEST(CrmBackendList, VotedAndConnectedEnqueuesCountEachGroupOnce) {
  constexpr uint32_t kCallout = uint32_t{crm_kind_tr_callout} << 24;
  struct Ble {
    ncf_ndb_t* be;
    uint32_t kr_id, first_enq_nr;
    int32_t be_state;
    uint32_t nr_enqs, kr_state;
  };
  const Ble kLone3 = {kBe1, kKr1, 1, crm_tkj_voted, 3, crm_krs_active};
  const struct {
    const char* what;
    uint32_t state, nr_tx_enqs;
    bool uncertain;
    std::vector<Ble> bles;
    uint32_t voted, connected;
  } cases[] = {
      {"one key range, voted", crm_rts_voting, 3, false, {kLone3}, 3, 3},
      {"one key range, not yet voted", crm_rts_enqing, 3, false,
       {{kBe1, kKr1, 1, crm_tkj_enq, 3, crm_krs_active}}, 0, 3},
      {"no enqueue count yet", crm_rts_voting, 0, false, {kLone3}, 0, 3},
      {"pair, the primary voted", crm_rts_voting, 3, false,
       {{kBe1, kKr1, 1, crm_tkj_voted, 3, crm_krs_pri_act}, {kBe2, kKr2, 1, crm_tkj_enq, 0, crm_krs_sec_act}}, 0, 3},
      {"pair, both voted", crm_rts_voting, 3, false,
       {{kBe1, kKr1, 1, crm_tkj_voted, 3, crm_krs_pri_act}, {kBe2, kKr2, 1, crm_tkj_voted, 3, crm_krs_sec_act}}, 3, 6},
      {"pair, both voted, committed", crm_rts_commit, 3, false,
       {{kBe1, kKr1, 1, crm_tkj_voted, 3, crm_krs_pri_act}, {kBe2, kKr2, 1, crm_tkj_voted, 3, crm_krs_sec_act}}, 3, 3},
      {"a second unpaired entry", crm_rts_voting, 6, false,
       {kLone3, {kBe2, kKr2, 1, crm_tkj_voted, 3, crm_krs_active}}, 3, 3},
      {"the call-out", crm_rts_voting, 3, false,
       {{kSelf, kCallout, 0, crm_tkj_voted, 3, crm_krs_active}, kLone3}, 3, 3},
      {"only the call-out", crm_rts_voting, 3, false, {{kSelf, kCallout, 0, crm_tkj_voted, 3, crm_krs_active}}, 0, 0},
      {"link lost after the vote, voting", crm_rts_voting, 3, false,
       {{nullptr, kKr1, 1, crm_tkj_voted, 3, crm_krs_active}}, 3, 3},
      {"link lost after the vote, committed", crm_rts_commit, 3, false,
       {{nullptr, kKr1, 1, crm_tkj_voted, 3, crm_krs_active}}, 3, 0},
      {"lone primary and secondary, uncertain commit", crm_rts_commit, 6, true,
       {{kBe2, kKr2, 2, crm_tkj_voted, 3, crm_krs_active},
        {kBe1, kKr1, 1, crm_tkj_voted, 3, crm_krs_pri_lone},
        {kBe2, kKr2, 1, crm_tkj_voted, 3, crm_krs_sec_act}},
       6, 3},
      {"lone primary and secondary, later entries", crm_rts_commit, 6, true,
       {{kBe1, kKr1, 1, crm_tkj_voted, 3, crm_krs_pri_lone},
        {kBe2, kKr2, 1, crm_tkj_voted, 3, crm_krs_sec_act},
        {kBe2, kKr2, 4, crm_tkj_voted, 3, crm_krs_active}},
       6, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    crm_tr_tx_block t;
    t.state = c.state;
    t.nr_tx_enqs = c.nr_tx_enqs;
    t.uncertain = c.uncertain;
    for (const Ble& b : c.bles) {
      crm_be_list_entry* e = crm_router::create_ble(&t, b.be, b.kr_id, b.first_enq_nr);
      e->be_state = b.be_state;
      e->nr_enqs = b.nr_enqs;
      e->kr_state = b.kr_state;
    }
    EXPECT_EQ(crm_router::ble_voted_enqs(&t), c.voted);
    EXPECT_EQ(crm_router::ble_connected_enqs(&t), c.connected);
  }
}

// A dead entry made for a partition's id is found again by the vote for
// its journal form (kind 5, the same lower 24 bits), and only by that.
TEST(CrmBackendList, ADeadPartitionEntryIsFoundByItsJournalForm) {
  crm_tr_tx_block t;
  crm_be_list_entry* e = crm_router::create_ble(&t, kBe1, kKr1, 4);
  e->be_ndbptr = nullptr;
  EXPECT_EQ(crm_router::find_dead_ble(&t, 4, crm_jnl_krid(kKr1)), e);
  EXPECT_EQ(crm_router::find_dead_ble(&t, 4, kKr1), e);
  EXPECT_EQ(crm_router::find_dead_ble(&t, 5, crm_jnl_krid(kKr1)), nullptr);
  EXPECT_EQ(crm_router::find_dead_ble(&t, 4, crm_jnl_krid(kKr2)), nullptr);
  e->be_ndbptr = kBe1;
  EXPECT_EQ(crm_router::find_dead_ble(&t, 4, kKr1), nullptr);
}

TEST(CrmRouterStart, TheForgetScanStartsOnceOnTheFirstOwnFacilityGainOrRouterAddition) {
  struct Event {
    int32_t code;
    ncf_ndb_t* node;
    bool router;  // this node a router of the facility when the event comes
    bool starts;
  };
  const struct {
    const char* name;
    std::vector<Event> events;
  } kCases[] = {
      {"facility gained", {{2, kSelf, true, true}, {2, kSelf, true, false}, {30, kSelf, true, false}}},
      {"own router addition", {{30, kSelf, true, true}, {2, kSelf, true, false}}},
      {"another router added first", {{30, kFe, true, false}, {2, kSelf, true, true}}},
      {"not yet a router", {{2, kSelf, false, false}, {30, kSelf, true, true}, {30, kSelf, true, false}}},
      {"other events", {{7, kSelf, true, false}, {10, kSelf, true, false}, {2, kSelf, true, true}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    *kFac = ncf_fdb_t{};
    Port port;
    crm_router router(&port);
    uint32_t counted = 0;
    for (const Event& e : c.events) {
      port.router = e.router;
      if (e.code == 2 || e.code == 30) {
        EXPECT_EQ(router.facility_or_router_gained(e.code, kFac, e.node), e.starts) << e.code;
        ++counted;
      } else {
        EXPECT_FALSE(e.starts);
        router.ncf_event(e.code, kFac, e.node);
        ++counted;
      }
      EXPECT_EQ(router.counters(kFac).ncf_events_rcvd, counted);
    }
  }
}

TEST_F(CrmRouter, TheEndOfAFacilityHereDeletesItsBlocksOnly) {
  const crm_tx_dx_t first = dx_;
  for (const int32_t event : {3, 33}) {
    SCOPED_TRACE(event);
    router_.blocks().clear();
    *kFac = ncf_fdb_t{};
    dx_ = first;
    crm_tx_dx_t other = dx_;
    other.tx_id.bytes[27] ^= 0xFF;
    router_.blocks().create(kOtherFac, other, nullptr);
    crm_tx_dx_t voting = dx_, committed = dx_;
    voting.tx_id.bytes[26] ^= 0x01;
    committed.tx_id.bytes[26] ^= 0x02;
    Enq(1, "A1");  // enqueuing
    for (const crm_tx_dx_t& dx : {voting, committed}) {
      dx_ = dx;
      Enq(1, "A1");
      Vreq(1);
    }
    Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
    ASSERT_EQ(router_.blocks().find(committed.tx_id)->state, crm_rts_commit);
    ASSERT_EQ(router_.blocks().find(voting.tx_id)->state, crm_rts_voting);
    ASSERT_EQ(router_.blocks().size(), 4u);
    ASSERT_EQ(router_.counters(kFac).tx_rq_enqs, 3u);
    port_.sent.clear();
    if (event == 33) {
      // Another router of the facility deleted: counted, and nothing goes.
      router_.facility_gone(event, kFac, kBe1);
      EXPECT_EQ(router_.blocks().size(), 4u);
      EXPECT_EQ(kFac->fdb_cn_crm_ncf_events_rcvd, 1u);
      kFac->fdb_cn_crm_ncf_events_rcvd = 0;
    }
    router_.facility_gone(event, kFac, kSelf);
    EXPECT_EQ(router_.blocks().size(), 1u);
    EXPECT_NE(router_.blocks().find(other.tx_id), nullptr);
    EXPECT_TRUE(port_.sent.empty());
    EXPECT_TRUE(router_.scan_done_txs().empty());
    // The facility's counters are its entry's, which goes after event 3.
    EXPECT_EQ(kFac->fdb_cn_crmrt_tx_rq_enqs, 3u);
    EXPECT_EQ(kFac->fdb_cn_crm_ncf_events_rcvd, 1u);
  }
}

TEST_F(CrmRouter, ALostPartitionReplaysOnlyWhatItHadNotVoted) {
  struct Case {
    const char* name;
    ncf_ndb_t* be;
    uint32_t kr_id;
    bool voted;
    size_t bles_left;
    size_t replays;
  };
  const Case cases[] = {
      {"unvoted part on that partition", kBe1, kKr1, false, 1, 1},
      {"every partition of the backend (id 0)", kBe1, 0, false, 1, 1},
      {"voted part stays", kBe1, kKr1, true, 2, 0},
      {"another partition of the backend", kBe1, kKr2, false, 2, 0},
      {"another backend", kBe2, kKr1, false, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    router_.blocks().clear();
    port_.sent.clear();
    Enq(1, "A1");
    Enq(2, "B2");
    if (c.voted) {
      Vreq(2);
      Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
    }
    ASSERT_EQ(Block()->bles.size(), 2u);
    router_.partition_lost(kFac, c.be, c.kr_id);
    EXPECT_EQ(Block()->bles.size(), c.bles_left);
    EXPECT_EQ(port_.Of(crm_fe_rep_req_from_tr).size(), c.replays);
    if (c.bles_left == 1) {
      EXPECT_EQ(Block()->bles.front().be_ndbptr, kBe2);
    }
  }
  // Other facilities' transactions are left alone.
  router_.blocks().clear();
  port_.sent.clear();
  Enq(1, "A1");
  router_.partition_lost(reinterpret_cast<ncf_fdb_t*>(&g_nodes[0]), kBe1, kKr1);
  EXPECT_EQ(Block()->bles.size(), 1u);
}

}  // namespace

namespace {

// A facility with the router call-out: every message also goes to the
// call-out server on the router node, which votes first.
TEST_F(CrmRouter, TheRouterCallOutSeesEveryMessageAndVotesFirst) {
  port_.tr_callout = port_.tr_callout_server = true;
  Enq(1, "A-first");
  Enq(2, "B-second");
  const std::vector<Sent> enqs = port_.Of(crm_be_enq_from_tr);
  ASSERT_EQ(enqs.size(), 4u);
  for (size_t i : {1, 3}) {
    EXPECT_EQ(enqs[i].to, std::vector<ncf_ndb_t*>{kSelf});
    EXPECT_EQ(enqs[i].v().enq.kr_id, uint32_t{crm_kind_tr_callout} << 24);
    EXPECT_EQ(enqs[i].v().enq.first_kr_enq, 0u);
  }
  EXPECT_EQ(enqs[3].v().enq.enq_nr, 2u);
  EXPECT_EQ(Block()->bles.size(), 3u);  // one call-out entry for both

  Vreq(2);
  ASSERT_EQ(port_.Of(crm_be_vreq_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_vreq_from_tr)[0].to, std::vector<ncf_ndb_t*>{kSelf});
  Vote(kSelf, (crm_kind_tr_callout << 24) | 7, 0, 2, crm_tkj_voted);
  const std::vector<Sent> vreqs = port_.Of(crm_be_vreq_from_tr);
  ASSERT_EQ(vreqs.size(), 2u);
  EXPECT_EQ(vreqs[1].to, (std::vector<ncf_ndb_t*>{kBe1, kBe2}));
  EXPECT_EQ(vreqs[1].v().nr_tx_enqs, 2u);
  EXPECT_EQ(Block()->state, crm_rts_voting) << "the call-out's vote never completes the vote alone";
  Vote(kBe1, kKr1, 1, 1, crm_tkj_voted);
  EXPECT_EQ(Block()->state, crm_rts_voting);
  Vote(kBe2, kKr2, 2, 1, crm_tkj_voted);
  EXPECT_EQ(Block()->state, crm_rts_commit);
}

TEST_F(CrmRouter, TheRouterCallOutsAbsenceOrRejectAbortsTheTransaction) {
  port_.tr_callout = true;
  Enq(1, "A-first");
  EXPECT_EQ(port_.Of(crm_be_enq_from_tr).size(), 1u) << "the backend got it before the call-out was missed";
  EXPECT_EQ(Block()->state, crm_rts_abort);
  ASSERT_EQ(port_.Of(crm_fe_abort_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_fe_abort_from_tr)[0].v().hdr.status, QBX_STS_REQCALLUN);

  dx_.tx_id.bytes[27] ^= 1;
  port_.sent.clear();
  port_.tr_callout_server = true;
  Enq(1, "A-first");
  Vreq(1);
  Vote(kSelf, crm_kind_tr_callout << 24, 0, 1, crm_tkj_abort, crm_krs_active, QBX_STS_SRVABOTX);
  EXPECT_EQ(port_.Of(crm_be_vreq_from_tr).size(), 2u) << "the others are asked, and told the abort";
  ASSERT_EQ(port_.Of(crm_be_abort_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_fe_abort_from_tr).back().v().hdr.status, QBX_STS_SRVABOTX);
}

// A backend that reports a part in ENQ without every message of it (a
// count of 0) lacks messages that only the frontend's replay brings: the
// scan is to ask for it, whether the router knew the part or not; an
// aborted transaction needs no replay, and a part with its messages none.
TEST_F(CrmRouter, AnIncompleteVoteAsksForAReplayOfAPartTheRouterKnowsToo) {
  struct Case {
    const char* name;
    bool aborted;
    ncf_ndb_t* be;
    uint32_t kr, first, nr_kr_enqs;
    uint32_t deferred;
  };
  const Case cases[] = {{"the part the router sent message 1 to", false, kBe1, kKr1, 1, 0, 1},
                        {"a part the router did not know", false, kBe2, kKr2, 2, 0, 1},
                        {"the known part with its message", false, kBe1, kKr1, 1, 1, 0},
                        {"the known part of an aborted transaction", true, kBe1, kKr1, 1, 0, 0}};
  uint8_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dx_.tx_id.bytes[0] = ++n;
    Enq(1, "A1");
    Vreq(2);
    if (c.aborted) Vote(kBe2, kKr2, 2, 1, crm_tkj_abort);
    ASSERT_EQ(Block()->deferred_replay_reqd, 0u);
    Vote(c.be, c.kr, c.first, c.nr_kr_enqs, crm_tkj_enq);
    EXPECT_EQ(Block()->deferred_replay_reqd, c.deferred);
    EXPECT_EQ(Block()->state, c.aborted ? crm_rts_abort : crm_rts_voting);
  }
}

// The router's trace lines, read as they are written.
class CrmRouterTrace : public CrmRouter {
 protected:
  void SetUp() override {
    CrmRouter::SetUp();
    router_test::StartKernel();
    if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
    ASSERT_TRUE(trace.Start("CRM<*"));
  }
  void TearDown() override { trace.Stop(); }
  netcfg_testing::TraceCapture trace;
};

// A backend's loss, or the loss of one of its partitions, that leaves a
// transaction to be replayed is traced in the operator's words, each text
// the end of its line.
TEST_F(CrmRouterTrace, AReplayForALostBackendOrPartitionIsTraced) {
  const struct {
    const char* text;
    std::function<void()> lose;
  } cases[] = {
      {"crmtr_ncf_evt?BE loss, request replay", [&] { router_.ncf_event(8, kFac, kBe1); }},
      {"crmtr_rsc_evt?BE partition loss, request replay", [&] { router_.partition_lost(kFac, kBe1, kKr1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    router_.blocks().clear();
    Enq(1, "A1");
    trace.Since();
    c.lose();
    const std::vector<std::string> lines = trace.Since();
    EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(lines, {c.text})) << netcfg_testing::TraceCapture::Joined(lines);
  }
}

// What the router sends to a frontend or backend whose link is lost goes
// nowhere and leaves a trace line, as any send to no node.
TEST_F(CrmRouterTrace, WhatGoesToANodeWhoseLinkIsLostIsTraced) {
  struct Case {
    const char* name;
    std::function<void()> before, send;
    uint8_t code;
  };
  const auto lose_frontend = [&] {
    Enq(1, "A1");
    router_.ncf_event(7, kFac, kFe);
    ASSERT_EQ(Block()->fe_ndbptr, nullptr);
  };
  const Case cases[] = {
      {"a server's reply for a lost frontend", lose_frontend,
       [&] {
         const std::string reply = "reply";
         Deliver(crm_build_enq(Hdr(crm_tr_enq_from_be), crm_enq_msg_data_t{0, 1, 1, 5}, reply.data(), ""), kBe1);
       },
       crm_fe_enq_from_tr},
      {"a message without destination returned to a lost frontend", lose_frontend,
       [&] { Enq(2, "X-nowhere", CRM_F_EXPENDABLE | CRM_F_RETURN_TO_SENDER); }, crm_fe_nodstfnd_from_tr},
      {"the primary's vote for a secondary lost after its vote",
       [&] {
         Enq(1, "S1");
         Vreq(1);
         Vote(kBe2, kKr2, 1, 1, crm_tkj_voted, crm_krs_sec_act);
         router_.ncf_event(8, kFac, kBe2);
       },
       [&] { Vote(kBe1, kKr1, 1, 1, crm_tkj_voted, crm_krs_pri_act); }, crm_be_pri_vote_from_tr},
  };
  uint8_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dx_.tx_id.bytes[0] = ++n;
    c.before();
    port_.sent.clear();
    trace.Since();
    c.send();
    EXPECT_TRUE(port_.Of(c.code).empty());
    const std::vector<std::string> lines = trace.Since();
    const std::string text = "crm_send_pl_query?no participants for " + crm__GetCodeString(c.code) + ", TX ";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(text) != std::string::npos; }))
        << netcfg_testing::TraceCapture::Joined(lines);
  }
}

// A key range being taken over gets no message of a transaction that it
// may not have seen from the start: without a shadow the router asks for
// the replay (a replayed one makes the part's entry, the message still
// waiting for the next replay), with one it only marks the block for
// recovery and a later replay. A message numbered below the first of
// its part aborts the transaction.
TEST_F(CrmRouter, TakeOversAndMessagesBelowTheirPartsFirstAreNotSent) {
  struct Case {
    const char* name;
    const char* data;
    uint8_t invocation;
    size_t sent_to_be1, replay_requests, entries;
    uint32_t crp_in_prg, deferred, state;
    int32_t status;
  };
  const Case cases[] = {
      {"taken over, no shadow", "T2", crm_original, 0, 1, 1, 0, 0, crm_rts_enqing, 0},
      {"taken over, no shadow, replayed", "T2", crm_replay, 0, 1, 2, 0, 0, crm_rts_enqing, 0},
      {"taken over with a shadow", "U2", crm_original, 0, 0, 1, 1, 1, crm_rts_enqing, 0},
      {"below the part's first message", "A2", crm_replay, 0, 0, 2, 0, 0, crm_rts_abort, QBX_STS_NODSTFND},
  };
  uint8_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dx_.tx_id.bytes[0] = ++n;
    Enq(1, "B1");
    if (c.status) Enq(3, "A3");  // BE1's part begins at message 3
    port_.sent.clear();
    Enq(2, c.data, 0, c.invocation);
    size_t to_be1 = 0;
    for (const Sent& m : port_.Of(crm_be_enq_from_tr))
      if (m.to == std::vector<ncf_ndb_t*>{kBe1}) ++to_be1;
    EXPECT_EQ(to_be1, c.sent_to_be1);
    EXPECT_EQ(port_.Of(crm_fe_rep_req_from_tr).size(), c.replay_requests);
    EXPECT_EQ(Block()->bles.size(), c.entries);
    EXPECT_EQ(Block()->crp_in_prg, c.crp_in_prg);
    EXPECT_EQ(Block()->deferred_replay_reqd, c.deferred);
    EXPECT_EQ(Block()->state, c.state);
    EXPECT_EQ(Block()->status, c.status);
  }
}

// A replayed message below the first message of its primary's part aborts
// the transaction there: its shadow and the call-out get nothing after the
// abort, and the frontend hears of the abort once.
TEST_F(CrmRouter, AMessageBelowItsPrimaryPartsFirstGoesNowhereAfterTheAbort) {
  port_.tr_callout = port_.tr_callout_server = true;
  Enq(1, "X-nowhere", CRM_F_EXPENDABLE);
  Enq(3, "S3");  // the pair's parts and the call-out's begin at message 3
  ASSERT_EQ(Block()->bles.size(), 3u);
  port_.sent.clear();
  Enq(2, "S2", 0, crm_replay);
  EXPECT_EQ(Block()->state, crm_rts_abort);
  EXPECT_EQ(Block()->status, QBX_STS_NODSTFND);
  EXPECT_TRUE(port_.Of(crm_be_enq_from_tr).empty());
  EXPECT_EQ(port_.Of(crm_fe_abort_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_abort_from_tr).size(), 1u);
  EXPECT_EQ(kFac->fdb_cn_crmrt_tx_rejects, 1u);
}

// The frontend on this node replays the one message of a transaction this
// router rebuilt from its vote request; this node's backend, which had
// committed it, says so inside the send, and the block is forgotten there:
// neither the shadow nor the call-out is then sent the message.
TEST_F(CrmRouter, ABlockForgottenInsideASendToThisNodeIsLeftAlone) {
  struct Case {
    const char* name;
    const char* data;
    bool callout;
    uint32_t kr_state;
  };
  const Case cases[] = {{"the call-out's turn next", "O1", true, crm_krs_active},
                        {"the shadow's turn next", "P1", false, crm_krs_pri_act}};
  uint8_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AfreshAs(++n);
    port_.tr_callout = port_.tr_callout_server = c.callout;
    Deliver(crm_build_vreq(Hdr(crm_tr_vreq_from_fe), 1), kSelf);
    ASSERT_NE(Block(), nullptr);
    bool answered = false;
    port_.on_send = [&](const Sent& s) {
      if (answered || s.msg[0] != crm_be_enq_from_tr || s.to != std::vector<ncf_ndb_t*>{kSelf}) return;
      answered = true;
      Vote(kSelf, kKr1, 1, 1, crm_tkj_commit, c.kr_state);
    };
    Enq(1, c.data, 0, crm_replay, kSelf);
    port_.on_send = nullptr;
    EXPECT_TRUE(answered);
    EXPECT_EQ(Block(), nullptr);
    EXPECT_EQ(port_.Of(crm_be_enq_from_tr).size(), 1u);
    EXPECT_EQ(port_.Of(crm_be_forget_from_tr).size(), 1u);
  }
}

// This node's backend reports the commit it was sent inside the send (a
// part it committed without a server): the decision is taken once, the
// frontend told once.
TEST_F(CrmRouter, ACommitReportedInsideTheCommitsSendIsNoSecondDecision) {
  Enq(1, "O1");
  Enq(2, "B2");
  Vreq(2);
  Vote(kSelf, kKr1, 1, 1, crm_tkj_voted);
  bool answered = false;
  port_.on_send = [&](const Sent& s) {
    if (answered || s.msg[0] != crm_be_commit_from_tr ||
        std::find(s.to.begin(), s.to.end(), kSelf) == s.to.end())
      return;
    answered = true;
    Vote(kSelf, kKr1, 1, 1, crm_tkj_commit);
  };
  Vote(kBe2, kKr2, 2, 1, crm_tkj_voted);
  port_.on_send = nullptr;
  EXPECT_TRUE(answered);
  EXPECT_EQ(Block()->state, crm_rts_commit);
  EXPECT_EQ(port_.Of(crm_fe_commit_from_tr).size(), 1u);
  EXPECT_EQ(kFac->fdb_cn_crmrt_tx_accepts, 1u);
}

// A replay to a secondary whose entry came back after its backend's link
// was lost, the entry holding the backend's own alias of the partition:
// the primary's vote goes to it under the entry's key range id.
TEST_F(CrmRouter, AReplayedSecondaryGetsThePrimarysVoteUnderItsEntrysKeyRange) {
  Enq(1, "S1");
  Vreq(1);
  Vote(kBe1, kKr1, 1, 1, crm_tkj_voted, crm_krs_pri_act);
  crm_be_list_entry& sec = Block()->bles.back();
  ASSERT_EQ(sec.kr_state, crm_krs_sec_act);
  const uint32_t alias = (uint32_t{crm_kind_be_partition} << 24) | (kKr2 & 0xFFFFFFu);
  sec.kr_id = alias;
  sec.be_ndbptr = nullptr;
  port_.sent.clear();
  Enq(1, "S1", 0, crm_replay);
  ASSERT_EQ(port_.Of(crm_be_enq_from_tr).size(), 2u);
  EXPECT_EQ(port_.Of(crm_be_enq_from_tr)[1].to, std::vector<ncf_ndb_t*>{kBe2});
  const std::vector<Sent> pv = port_.Of(crm_be_pri_vote_from_tr);
  ASSERT_EQ(pv.size(), 1u);
  EXPECT_EQ(pv[0].to, std::vector<ncf_ndb_t*>{kBe2});
  EXPECT_EQ(pv[0].v().vote.kr_id, alias);
  EXPECT_EQ(pv[0].v().vote.first_kr_enq, 1u);
  EXPECT_EQ(pv[0].v().vote.commit_seq_nr, 77u);
}

// The frontend's vote request while a replay is outstanding asks the
// backends for their state (a count of 0), the block keeping the count; a
// backend's vote request for a known transaction puts it in recovery, gives
// it the count and goes back to that backend alone; a vote state above
// SEC_DONE is left alone.
TEST_F(CrmRouter, VoteRequestsDuringAReplayOrFromABackendAndUnknownVoteStates) {
  Enq(1, "A1");
  Enq(2, "B2");
  Deliver(crm_build_rep_req(Hdr(crm_tr_rep_req_from_be), kKr1), kBe1);
  ASSERT_TRUE(Block()->replay_reqd);
  Vreq(2);
  ASSERT_EQ(port_.Of(crm_be_vreq_from_tr).size(), 1u);
  EXPECT_EQ(port_.Of(crm_be_vreq_from_tr)[0].v().nr_tx_enqs, 0u);
  EXPECT_EQ(Block()->nr_tx_enqs, 2u);
  EXPECT_EQ(Block()->state, crm_rts_voting);

  dx_.tx_id.bytes[0] ^= 1;
  port_.sent.clear();
  Enq(1, "A1");
  Deliver(crm_build_vreq(Hdr(crm_tr_vreq_from_be), 0), kBe2);
  EXPECT_EQ(Block()->state, crm_rts_enqing) << "a count of 0 leaves the state";
  Deliver(crm_build_vreq(Hdr(crm_tr_vreq_from_be), 3), kBe2);
  EXPECT_EQ(Block()->state, crm_rts_voting);
  EXPECT_EQ(Block()->nr_tx_enqs, 3u);
  EXPECT_EQ(Block()->crp_in_prg, 1u);
  const std::vector<Sent> vreqs = port_.Of(crm_be_vreq_from_tr);
  ASSERT_EQ(vreqs.size(), 2u);
  EXPECT_EQ(vreqs[1].to, std::vector<ncf_ndb_t*>{kBe2});
  EXPECT_EQ(vreqs[1].msg.size(), 72u);
  EXPECT_EQ(vreqs[1].v().nr_tx_enqs, 3u);

  port_.sent.clear();
  Vote(kBe1, kKr1, 1, 3, 7);
  EXPECT_EQ(Block()->state, crm_rts_voting);
  EXPECT_TRUE(port_.sent.empty());
}

}  // namespace
