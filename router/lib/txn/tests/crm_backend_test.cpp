// The backend role, driven with the router's messages and the servers'
// requests; and one node holding all three roles, where a client's
// transaction travels frontend, router, backend and server and back.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "router/lib/journal/jam.h"
#include "router/lib/journal/jam_internal.h"
#include "router/lib/journal/jnl.h"
#include "router/lib/journal/jnl_core.h"
#include "router/lib/journal/tests/mem_store.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/kernel/utl.h"
#include "router/lib/netcfg/qrm_packet.h"
#include "router/lib/netcfg/tests/link_packets.h"
#include "router/lib/netcfg/tests/trace_capture.h"
#include "router/lib/netcfg/rsc_engine.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/crm_prt.h"
#include "router/lib/txn/crm_rcvy.h"
#include "router/lib/txn/crm_engine.h"
#include "router/lib/txn/txn.h"
#include "router/lib/api/api_info.h"

void crm_info_first_call(void);

// Reaches the backend's state machines of a key-range transaction, for the
// faults no message of a peer leads to.
struct crm_backend_probe {
  static void set_sr_state(crm_backend& be, crm_tx_kr_block* t, uint32_t state) { be.set_sr_state(t, state); }
  static void journal_enq(crm_backend& be, crm_tx_kr_block* t, const crm_msg_view_t& m) { be.journal_enq(t, m); }
  // The deadlock check's and the key-range changes' rescheduling, on a part
  // of the test's choosing.
  static void reschedule(crm_backend& be, crm_tx_kr_block* t) { be.reschedule(t); }
};

namespace {

// A record one byte longer than it should be.
std::vector<uint8_t> commit_like(std::vector<uint8_t> rec) {
  rec.push_back(0);
  return rec;
}

struct FakeNode {};
FakeNode g_nodes[4];
ncf_ndb_t* const kSelf = reinterpret_cast<ncf_ndb_t*>(&g_nodes[0]);
ncf_ndb_t* const kTr = reinterpret_cast<ncf_ndb_t*>(&g_nodes[1]);
// The facility: a block of its own, whose name journal records carry.
ncf_fdb_t* const kFac = [] {
  static ncf_fdb_t fac;
  std::snprintf(fac.fdb_f_name, sizeof fac.fdb_f_name, "FAC1");
  return &fac;
}();
constexpr uint32_t kKr = 0x01000001, kKr2 = 0x01000002;
constexpr uint32_t kSrvIpc = 500, kSrvCh = 0x00010001, kSrv2Ch = 0x00010002;
constexpr uint32_t kCliIpc = 600, kCliCh = 0x00020001;

struct AppMsg {
  uint32_t ipchdl, channel;
  int32_t msgtype;
  crm_qbx_tid_t tid;
  std::vector<uint8_t> data;
  std::string text() const { return std::string(data.begin(), data.end()); }
  int32_t status() const {
    int32_t s;
    memcpy(&s, data.data(), 4);
    return s;
  }
};

// The engine's surroundings: messages to nodes are recorded, and when a
// role object is attached for the node they are handed to it as the engine
// does (most codes to this node at once, the others after the event).
class Port : public crm_fe_port_t {
 public:
  ncf_ndb_t* self() override { return kSelf; }
  void send(ncf_fdb_t* fac, const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>& to) override {
    // As the engine does, the facility's entry is read for each message.
    sent_facs.push_back(fac->fdb_f_name);
    for (ncf_ndb_t* n : to) {
      sent.push_back({msg, n});
      if (n != kSelf || !router) continue;
      const uint8_t c = msg[0];
      const bool at_once = c != 1 && c != 3 && c != 5 && c != 7 && c != 9 && c != 10 && c != 11 && c != 18;
      if (at_once) Deliver(msg);
      else later.push_back(msg);
    }
  }
  void Deliver(const std::vector<uint8_t>& msg) {
    crm_msg_view_t v;
    ASSERT_TRUE(crm_read_msg(msg.data(), msg.size(), &v, nullptr));
    const uint8_t* raw = msg.data();
    switch (v.hdr.code) {
      case crm_tr_enq_from_fe: router->enq_from_fe(kFac, v, raw, msg.size(), kSelf); break;
      case crm_tr_enq_from_be: router->enq_from_be(kFac, v, raw, msg.size(), kSelf); break;
      case crm_tr_vreq_from_fe: router->vreq_from_fe(kFac, v, kSelf); break;
      case crm_tr_vote_from_be: router->vote_from_be(kFac, v, kSelf); break;
      case crm_tr_abort_from_fe: router->abort_from_fe(kFac, v, kSelf); break;
      case crm_fe_enq_from_tr: fe->enq_from_tr(v); break;
      case crm_fe_abort_from_tr: fe->abort_from_tr(v); break;
      case crm_fe_commit_from_tr: fe->commit_from_tr(v); break;
      case crm_be_enq_from_tr: be->enq_from_tr(kFac, v, kSelf); break;
      case crm_be_vreq_from_tr: be->vreq_from_tr(kFac, v, kSelf); break;
      case crm_be_commit_from_tr: be->commit_from_tr(kFac, v, kSelf); break;
      case crm_be_abort_from_tr: be->abort_from_tr(kFac, v, kSelf); break;
      case crm_be_forget_from_tr: be->forget_from_tr(kFac, v, kSelf); break;
      default: FAIL() << "unexpected code " << int(v.hdr.code);
    }
  }
  // Runs the messages that wait for the event loop.
  void Pump() {
    while (!later.empty()) {
      std::vector<uint8_t> m = later.front();
      later.pop_front();
      Deliver(m);
    }
  }
  qbx_status_t gettxdst(ncf_fdb_t*, const uint8_t* data, uint32_t len, const char*, ncf_ndb_t** pri,
                        uint32_t* pri_krid, ncf_ndb_t** shd, uint32_t* shd_krid) override {
    *shd = nullptr;
    *shd_krid = 0;
    *pri = kSelf;
    *pri_krid = len && data[0] == 'B' ? kKr2 : kKr;
    return QBX_STS_OK;
  }
  std::vector<ncf_ndb_t*> backends(ncf_fdb_t*) override { return {kSelf}; }
  std::vector<ncf_ndb_t*> routers(ncf_fdb_t*) override {
    if (no_router) return {};
    return {kTr};
  }
  bool no_router = false;  // the facility has no router to reach
  ncf_fdb_t* facility(uint32_t) override { return kFac; }
  bool current_router(ncf_fdb_t*, ncf_ndb_t** tr) override {
    *tr = kSelf;
    return true;
  }
  void to_app(ncf_fdb_t*, uint32_t ipchdl, uint32_t channel, const std::vector<uint8_t>& m) override {
    AppMsg a{ipchdl, channel, 0, {}, {}};
    memcpy(&a.msgtype, m.data() + 8, 4);
    memcpy(a.tid.bytes, m.data() + 20, 28);
    a.data.assign(m.begin() + 60, m.end());
    apps.push_back(a);
  }
  uint32_t set_timer(uint32_t, const crm_qbx_tid_t&) override { return 1; }
  void cancel_timer(uint32_t) override {}
  tim_timblk_t now() override { return tim_timblk_t{0, 0}; }
  int32_t secs_since(const tim_timblk_t&) override { return 0; }
  void report_tx_error(qbx_status_t sts, const crm_tx_dx_t&) override { reports.push_back(sts); }
  void voting(int) override {}
  bool callout_wanted(ncf_fdb_t*, uint32_t kind) override { return kind == crm_kind_be_callout && be_callout; }
  bool be_callout = false;
  void kr_block_made() override { ++krbs_made; }
  int krbs_made = 0;

  std::vector<AppMsg> To(uint32_t ipchdl, uint32_t channel) const {
    std::vector<AppMsg> out;
    for (const AppMsg& a : apps)
      if (a.ipchdl == ipchdl && a.channel == channel) out.push_back(a);
    return out;
  }
  std::vector<crm_msg_view_t> Of(uint8_t code) const {
    std::vector<crm_msg_view_t> out;
    for (const auto& s : sent) {
      if (s.first[0] != code) continue;
      crm_msg_view_t v;
      crm_read_msg(s.first.data(), s.first.size(), &v, nullptr);
      out.push_back(v);
    }
    return out;
  }

  std::vector<std::pair<std::vector<uint8_t>, ncf_ndb_t*>> sent;
  std::vector<std::string> sent_facs;  // the facility of each send
  std::deque<std::vector<uint8_t>> later;
  std::vector<AppMsg> apps;
  std::vector<qbx_status_t> reports;
  crm_router* router = nullptr;
  crm_frontend* fe = nullptr;
  crm_backend* be = nullptr;
};

crm_qbx_tid_t Tid(uint8_t n) {
  crm_qbx_tid_t t{};
  memset(t.bytes, 0x61, 20);
  t.bytes[27] = n;
  return t;
}

class TestJournal;

// A row of a table of traced cases: what the case does, and a text of the
// line it traces.
struct TracedCase {
  const char* what;
  std::function<void()> act;
  std::string line;
};

class CrmBackend : public ::testing::Test {
 protected:
  // Each test counts from zero in the facility's entry.
  CrmBackend() {
    *kFac = ncf_fdb_t{};
    std::snprintf(kFac->fdb_f_name, sizeof kFac->fdb_f_name, "FAC1");
  }
  void SetUp() override { be_.add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0); }
  crm_msg_hdr_t Hdr(uint8_t code, uint8_t tx = 1) {
    crm_msg_hdr_t h{};
    h.code = code;
    h.txdx.tx_id = Tid(tx);
    return h;
  }
  crm_msg_view_t View(const std::vector<uint8_t>& m) {
    crm_msg_view_t v;
    EXPECT_TRUE(crm_read_msg(m.data(), m.size(), &v, nullptr));
    msgs_.push_back(m);  // the view points into it
    return v;
  }
  void Enq(uint32_t first, uint32_t nr, const std::string& data, uint8_t tx = 1, uint32_t kr = kKr) {
    be_.enq_from_tr(kFac, View(crm_build_enq(Hdr(crm_be_enq_from_tr, tx), crm_enq_msg_data_t{kr, first, nr,
                                                                                               uint32_t(data.size())},
                                             data.data(), "")),
                    kTr);
  }
  // The one message "r" of transaction `tx` here, marked read-only.
  void EnqReadOnly(uint8_t tx) {
    crm_msg_hdr_t h = Hdr(crm_be_enq_from_tr, tx);
    h.rsnsts = CRM_F_READONLY;
    be_.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 1, 1, 1}, "r", "")), kTr);
  }
  void Vreq(uint32_t n, uint8_t tx = 1) { be_.vreq_from_tr(kFac, View(crm_build_vreq(Hdr(crm_be_vreq_from_tr, tx), n)), kTr); }
  // The server of `be` (journal `jnl`) voted on "one", the one message
  // here of transaction 1 of `nr_tx_enqs`, and the vote is on disk.
  void VoteOnDisk(crm_backend& be, TestJournal& jnl, uint32_t nr_tx_enqs);
  // A shadow primary with its secondary present (an old backend on `jnl`)
  // voted for transaction 5's one message of `nr_tx_enqs`, and died.
  // `then` runs on the old backend before it dies.
  void LeavePrimaryVote(TestJournal& jnl, uint32_t nr_tx_enqs, const char* fmt = "",
                        const std::function<void(crm_backend&)>& then = {});
  crm_sr_request Sr(uint8_t tx = 1, uint32_t ch = kSrvCh) {
    crm_sr_request r;
    r.ipchdl = kSrvIpc;
    r.channel = ch;
    r.tid = Tid(tx);
    return r;
  }
  std::vector<int32_t> ServerTypes(uint32_t ch = kSrvCh) {
    std::vector<int32_t> out;
    for (const AppMsg& a : port_.To(kSrvIpc, ch)) out.push_back(a.msgtype);
    return out;
  }
  crm_be_tx_block* Block(uint8_t tx = 1) { return be_.blocks().find(Tid(tx)); }
  // A second server of the key range, the key range's counters from zero;
  // transaction 1's message "a" on the first server, which votes on it
  // (another backend holds its second message: it waits), and transaction
  // 2's "b" on the second server, unvoted.
  rsc_prt_counter_t& VotedBesideUnvotedOnASecondServer() {
    be_.add_server(kFac, kKr, kSrvIpc + 1, kSrvCh, 79, 0);
    rsc_prt_counter_t& c = crm_prt(kKr);
    c = rsc_prt_counter_t{};
    Enq(1, 1, "a", 1);
    Enq(1, 1, "b", 2);
    Vreq(2, 1);
    be_.accept_from_server(Sr(1));
    return c;
  }

  // After the first server's death there: the second server was told that
  // transaction 2's work is rejected (DLKTXRES) and serves transaction 1.
  void ExpectTheUnvotedOneGaveWayToTheVotedOne() {
    const std::vector<AppMsg> second = port_.To(kSrvIpc + 1, kSrvCh);
    ASSERT_GE(second.size(), 3u);
    EXPECT_TRUE(second[1].tid == Tid(2));
    EXPECT_EQ(second[1].msgtype, 8);
    EXPECT_EQ(second[1].status(), QBX_STS_DLKTXRES);
    EXPECT_TRUE(second[2].tid == Tid(1)) << "the voted one takes the freed server";
  }

  std::deque<std::vector<uint8_t>> msgs_;
  Port port_;
  crm_backend be_{&port_};
};

// A server of a key range held as a shadow is told apart from the others
// (its broadcasts are left to the primary's server). It is known as a
// secondary's from the key range's shadow states on, through a local
// recovery after them, until the key range is primary or in service.
TEST_F(CrmBackend, TellsServersOfShadowKeyRanges) {
  const struct {
    uint32_t kr_state;
    bool shadow;
  } steps[] = {{crm_krs_active, false},  {crm_krs_pri_act, false}, {crm_krs_lcl_rec, false},
               {crm_krs_sec_act, true},  {crm_krs_lcl_rec, true},  {crm_krs_pri_act, false},
               {crm_krs_shd_rec, true},  {crm_krs_active, false}};
  for (const auto& c : steps) {
    be_.set_kr_state(kKr, kFac, c.kr_state, nullptr);
    EXPECT_EQ(be_.server_is_shadow_secondary(kSrvIpc, kSrvCh), c.shadow) << c.kr_state;
    EXPECT_FALSE(be_.server_is_shadow_secondary(kSrvIpc, kSrvCh + 1));
    EXPECT_FALSE(be_.server_is_shadow_secondary(kSrvIpc + 1, kSrvCh));
  }
}

TEST_F(CrmBackend, ReadsServerRequestsWithTheirLengthsChecked) {
  std::vector<uint8_t> body(52, 0);
  const uint32_t hdr[] = {1, kSrvIpc, kSrvCh, 0, 0};
  memcpy(body.data(), hdr, sizeof hdr);
  const char rest[] = "%C\0reply";
  body.insert(body.end(), rest, rest + sizeof rest - 1);
  crm_sr_request r;
  ASSERT_TRUE(crm_read_sr_request(crm_api_reply, body.data(), body.size(), &r));
  EXPECT_EQ(r.fmt, "%C");
  EXPECT_EQ(std::string(r.data.begin(), r.data.end()), "reply");
  EXPECT_FALSE(crm_read_sr_request(crm_api_reply, body.data(), 54, &r));  // format not terminated
  EXPECT_FALSE(crm_read_sr_request(crm_api_accept_server, body.data(), 55, &r));
  EXPECT_FALSE(crm_read_sr_request(crm_api_accept_server, body.data(), 57, &r));
  EXPECT_TRUE(crm_read_sr_request(crm_api_acktx, body.data(), 48, &r));
  EXPECT_FALSE(crm_read_sr_request(crm_api_acktx, body.data(), 47, &r));
  EXPECT_FALSE(crm_read_sr_request(15, body.data(), body.size(), &r));
}

TEST_F(CrmBackend, TransactionInOnePartitionCommitsWhenTheServerAccepts) {
  Enq(1, 1, "first");
  Enq(1, 2, "second");
  Enq(1, 2, "second");  // a repeat is handed over once
  ASSERT_EQ(ServerTypes(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(port_.To(kSrvIpc, kSrvCh)[0].text(), "first");
  EXPECT_TRUE(port_.To(kSrvIpc, kSrvCh)[0].tid == Tid(1));

  crm_sr_request reply = Sr();
  reply.data = {'o', 'k'};
  be_.reply_from_server(reply);
  ASSERT_EQ(port_.Of(crm_tr_enq_from_be).size(), 1u);
  EXPECT_EQ(port_.Of(crm_tr_enq_from_be)[0].enq.first_kr_enq, 1u);
  EXPECT_EQ(port_.Of(crm_tr_enq_from_be)[0].enq.enq_nr, 1u);

  Vreq(2);
  EXPECT_EQ(ServerTypes().back(), 4);  // prepare
  be_.accept_from_server(Sr());
  EXPECT_EQ(ServerTypes().back(), 7);  // accepted: every part of it is here
  EXPECT_EQ(port_.To(kSrvIpc, kSrvCh).back().status(), QBX_STS_OK);
  EXPECT_EQ(Block()->state, crm_bts_commit);
  ASSERT_EQ(port_.Of(crm_tr_vote_from_be).size(), 1u);
  const crm_msg_view_t vote = port_.Of(crm_tr_vote_from_be)[0];
  EXPECT_EQ(vote.vote.state, crm_tkj_commit);
  EXPECT_EQ(vote.vote.nr_kr_enqs, 2u);
  EXPECT_EQ(vote.vote.kr_id, kKr);
  EXPECT_EQ(vote.vote.first_kr_enq, 1u);

  be_.ack_from_server(Sr());
  ASSERT_NE(Block(), nullptr);  // until the router says forget
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr))), kTr);
  EXPECT_EQ(Block(), nullptr);
  EXPECT_EQ(be_.counters(kFac).tx_rq_enqs, 3u);
  EXPECT_EQ(be_.counters(kFac).tx_accepts, 1u);
  // Counted in the facility's entry, where its information shows them.
  EXPECT_EQ(kFac->fdb_cn_crmbe_tx_rq_starts, 1u);
  EXPECT_EQ(kFac->fdb_cn_crmbe_tx_rq_enqs, 3u);
  EXPECT_EQ(kFac->fdb_cn_crmbe_tx_accepts, 1u);
  EXPECT_EQ(kFac->fdb_cn_crmbe_tx_rtr_forgets, 1u);
}

// A message replayed to the backend, by its router or by another router
// that took the transaction over, brings the server's replies again to
// that router (a reply that went to a router that lost the frontend would
// otherwise never reach the client); the server hears the message once.
TEST_F(CrmBackend, AReplayedMessageBringsTheServersRepliesAgainToTheRouterItCameFrom) {
  ncf_ndb_t* const tr2 = reinterpret_cast<ncf_ndb_t*>(&g_nodes[2]);
  auto replayed = [&](ncf_ndb_t* from) {
    crm_msg_hdr_t h = Hdr(crm_be_enq_from_tr);
    h.invocation = crm_replay;
    be_.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 1, 1, 5}, "first", "")), from);
  };
  // Replies sent to `to`, by their numbers.
  auto replies_to = [&](ncf_ndb_t* to) {
    std::vector<uint32_t> nrs;
    for (const auto& [msg, n] : port_.sent) {
      crm_msg_view_t v;
      if (n == to && msg[0] == crm_tr_enq_from_be && crm_read_msg(msg.data(), msg.size(), &v, nullptr))
        nrs.push_back(v.enq.enq_nr);
    }
    return nrs;
  };
  Enq(1, 1, "first");
  crm_sr_request reply = Sr();
  reply.data = {'o', 'k'};
  be_.reply_from_server(reply);
  be_.reply_from_server(reply);
  EXPECT_EQ(replies_to(kTr), (std::vector<uint32_t>{1, 2}));
  replayed(kTr);
  EXPECT_EQ(replies_to(kTr), (std::vector<uint32_t>{1, 2, 1, 2}));
  replayed(tr2);
  EXPECT_EQ(replies_to(tr2), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Block()->tr_ndbptr, tr2);
  EXPECT_TRUE(Block()->crp_in_prg);
  EXPECT_EQ(ServerTypes(), (std::vector<int32_t>{0}));
  // A reply the server gives from now on goes to the new router alone.
  be_.reply_from_server(reply);
  EXPECT_EQ(replies_to(tr2), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(replies_to(kTr).size(), 4u);
}

TEST_F(CrmBackend, ThePartitionCountersCountWhatPassesBetweenRouterAndServer) {
  rsc_prt_counter_t& c = *rsc_counters(kKr);
  c = rsc_prt_counter_t{};
  Enq(1, 1, "first");
  Enq(1, 2, "second");
  Enq(1, 2, "second");  // a repeat is received again, and journalled and handed over once
  crm_sr_request reply = Sr();
  reply.data = {'o', 'k'};
  be_.reply_from_server(reply);
  Vreq(2);
  be_.accept_from_server(Sr());
  be_.ack_from_server(Sr());
  struct Count {
    const char* what;
    uint32_t value, expected;
  };
  for (const Count& n : std::vector<Count>{{"starts received", c.crm_prt_starts_received, 1},
                                           {"messages received", c.crm_prt_enqs_received, 3},
                                           {"bytes received", c.crm_prt_bytes_received, 11},
                                           {"starts dispatched", c.crm_prt_starts_dispatched, 1},
                                           {"messages dispatched", c.crm_prt_enqs_dispatched, 2},
                                           {"bytes dispatched", c.crm_prt_bytes_dispatched, 11},
                                           {"replays dispatched", c.crm_prt_replay_enqs_dispatched, 0},
                                           {"replies", c.crm_prt_replies_issued, 1},
                                           {"reply bytes", c.crm_prt_replies_bytes, 2},
                                           {"vote requests received", c.crm_prt_vote_req_received, 1},
                                           {"prepares dispatched", c.crm_prt_vote_req_dispatched, 1},
                                           {"votes", c.crm_prt_votes_issued, 1},
                                           {"commits dispatched", c.crm_prt_commits_dispatched, 1},
                                           {"acknowledgements", c.crm_prt_acks_received, 1},
                                           {"aborts issued", c.crm_prt_aborts_issued, 0},
                                           {"aborts dispatched", c.crm_prt_aborts_dispatched, 0}})
    EXPECT_EQ(n.value, n.expected) << n.what;
  // A server that rejects: its abort, confirmed to it, and the vote.
  Enq(1, 1, "m", 2);
  Vreq(1, 2);
  be_.reject_from_server(Sr(2));
  EXPECT_EQ(c.crm_prt_aborts_issued, 1u);
  EXPECT_EQ(c.crm_prt_aborts_dispatched, 1u);
  EXPECT_EQ(c.crm_prt_votes_issued, 2u);
  EXPECT_EQ(c.crm_prt_starts_received, 2u);
}

// A read-only part's commit expects no acknowledgement from its server: it
// counts as acknowledged as the commit goes to the server, as a changing
// part's acknowledgement does.
TEST_F(CrmBackend, AReadOnlyPartsCommitCountsAsAcknowledged) {
  rsc_prt_counter_t& c = crm_prt(kKr);
  uint8_t tx = 0;
  for (const bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "read-only" : "changing");
    c = rsc_prt_counter_t{};
    crm_msg_hdr_t h = Hdr(crm_be_enq_from_tr, ++tx);
    h.rsnsts = read_only ? static_cast<decltype(h.rsnsts)>(CRM_F_READONLY) : decltype(h.rsnsts){0};
    be_.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 1, 1, 1}, "r", "")), kTr);
    Vreq(1, tx);
    be_.accept_from_server(Sr(tx));
    EXPECT_EQ(c.crm_prt_commits_dispatched, 1u);
    EXPECT_EQ(c.crm_prt_acks_received, read_only ? 1u : 0u);
    if (!read_only) be_.ack_from_server(Sr(tx));
    EXPECT_EQ(c.crm_prt_acks_received, 1u);
    EXPECT_EQ(c.crm_prt_acks_outstanding, 0u);
  }
}

// The partition's counts follow a transaction: what arrived, what went to
// the server, and the prepares, votes and acknowledgements still owed.
TEST_F(CrmBackend, PartitionCountersFollowEachStep) {
  rsc_prt_counter_t& c = crm_prt(kKr);
  c = rsc_prt_counter_t{};
  auto owed = [&] {
    return std::vector<uint32_t>{c.crm_prt_vreqs_outstanding, c.crm_prt_votes_outstanding, c.crm_prt_acks_outstanding};
  };
  Enq(1, 1, "first");
  Enq(1, 2, "second");
  EXPECT_EQ(c.crm_prt_starts_received, 1u);
  EXPECT_EQ(c.crm_prt_enqs_received, 2u);
  EXPECT_EQ(c.crm_prt_bytes_received, 11u);
  EXPECT_EQ(c.crm_prt_starts_dispatched, 1u);
  EXPECT_EQ(c.crm_prt_enqs_dispatched, 2u);
  EXPECT_EQ(c.crm_prt_bytes_dispatched, 11u);
  crm_sr_request reply = Sr();
  reply.data = {'o', 'k'};
  be_.reply_from_server(reply);
  EXPECT_EQ(c.crm_prt_replies_issued, 1u);
  EXPECT_EQ(c.crm_prt_replies_bytes, 2u);

  Vreq(3);  // one more message went to another backend: the vote waits for the router
  EXPECT_EQ(c.crm_prt_vote_req_received, 1u);
  EXPECT_EQ(c.crm_prt_vote_req_dispatched, 1u);
  EXPECT_EQ(owed(), (std::vector<uint32_t>{1, 0, 0}));
  Vreq(3);  // repeated: counted once, and the server is asked once
  EXPECT_EQ(c.crm_prt_vote_req_received, 1u);
  EXPECT_EQ(c.crm_prt_vote_req_dispatched, 1u);
  EXPECT_EQ(owed(), (std::vector<uint32_t>{1, 0, 0}));
  be_.accept_from_server(Sr());
  EXPECT_EQ(c.crm_prt_votes_issued, 1u);
  EXPECT_EQ(owed(), (std::vector<uint32_t>{0, 1, 0}));
  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr);
  EXPECT_EQ(c.crm_prt_commits_dispatched, 1u);
  EXPECT_EQ(owed(), (std::vector<uint32_t>{0, 0, 1}));
  be_.ack_from_server(Sr());
  EXPECT_EQ(c.crm_prt_acks_received, 1u);
  EXPECT_EQ(owed(), (std::vector<uint32_t>{0, 0, 0}));

  // A server's reject, and an abort while the prepare is out.
  Enq(1, 1, "no", 2);
  Vreq(1, 2);
  be_.reject_from_server(Sr(2));
  EXPECT_EQ(c.crm_prt_votes_issued, 2u);
  EXPECT_EQ(c.crm_prt_aborts_issued, 1u);
  EXPECT_EQ(c.crm_prt_aborts_dispatched, 1u);
  EXPECT_EQ(owed(), (std::vector<uint32_t>{0, 0, 0}));
  Enq(1, 1, "late", 3);
  Vreq(1, 3);
  EXPECT_EQ(owed(), (std::vector<uint32_t>{1, 0, 0}));
  crm_msg_hdr_t abort = Hdr(crm_be_abort_from_tr, 3);
  abort.status = QBX_STS_SRVABOTX;
  be_.abort_from_tr(kFac, View(crm_build_hdr_msg(abort)), kTr);
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, 3))), kTr);
  EXPECT_EQ(Block(3), nullptr);
  EXPECT_EQ(owed(), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(c.crm_prt_starts_received, 3u);
}

// A server's messages after its first: the deadlock check took it from
// `from` (rejected with QBX_STS_DLKTXRES) and gave it to `to`.
void ExpectServerTakenFrom(const std::vector<AppMsg>& a, uint8_t from, uint8_t to) {
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[1].msgtype, 8);
  EXPECT_TRUE(a[1].tid == Tid(from));
  EXPECT_EQ(a[1].status(), QBX_STS_DLKTXRES);
  EXPECT_EQ(a[2].msgtype, 0);
  EXPECT_TRUE(a[2].tid == Tid(to));
}

// T1 holds the only server of key range A and waits for B; T2 holds the
// only server of B and waits for A. After two 3-second checks the check
// names the lowest busy transaction; passed along through the router it
// finds the cycle, and T1 gives A's server to T2.
TEST_F(CrmBackend, ADeadlockBetweenTwoKeyRangesIsBrokenByTheLowestTransaction) {
  be_.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
  Enq(1, 1, "t1a", 1, kKr);
  Enq(1, 1, "t2b", 2, kKr2);
  Enq(2, 2, "t1b", 1, kKr2);  // waits for B
  Enq(2, 2, "t2a", 2, kKr);   // waits for A
  ASSERT_EQ(port_.To(kSrvIpc, kSrvCh).size(), 1u);
  ASSERT_EQ(port_.To(kSrvIpc, kSrv2Ch).size(), 1u);
  auto checks = [&] { return port_.Of(crm_tr_dlk_chk_from_be); };
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(be_.scan());
  EXPECT_TRUE(checks().empty());  // one check: the waits may still move
  EXPECT_TRUE(be_.scan());        // the second check
  // Each hung key range names its busy transaction, as its own originator.
  ASSERT_EQ(checks().size(), 2u);
  EXPECT_TRUE(checks()[0].hdr.txdx.tx_id == Tid(1));
  EXPECT_TRUE(checks()[0].originating_txid == Tid(1));
  EXPECT_TRUE(checks()[1].hdr.txdx.tx_id == Tid(2));
  EXPECT_EQ(port_.sent[0].second, kTr);

  // The router passes T2's own check back: T2 waits in A behind the lower
  // T1, so it goes no further.
  port_.sent.clear();
  be_.dlk_chk_from_tr(kFac, View(crm_build_dlk_chk(Hdr(crm_be_dlk_chk_from_tr, 2), Tid(2))), kTr);
  EXPECT_TRUE(checks().empty());
  // T1's check: T1 waits in B behind T2, so the check goes on naming T2.
  be_.dlk_chk_from_tr(kFac, View(crm_build_dlk_chk(Hdr(crm_be_dlk_chk_from_tr, 1), Tid(1))), kTr);
  ASSERT_EQ(checks().size(), 1u);
  EXPECT_TRUE(checks()[0].hdr.txdx.tx_id == Tid(2));
  EXPECT_TRUE(checks()[0].originating_txid == Tid(1));
  // Naming T2: T2 waits in A behind the originator T1: a cycle.
  be_.dlk_chk_from_tr(kFac, View(crm_build_dlk_chk(Hdr(crm_be_dlk_chk_from_tr, 2), Tid(1))), kTr);
  ExpectServerTakenFrom(port_.To(kSrvIpc, kSrvCh), 1, 2);
  EXPECT_EQ(port_.To(kSrvIpc, kSrvCh)[2].text(), "t2a");
  EXPECT_EQ(Block(1)->state, crm_bts_deq);  // T1 is not aborted, it waits for A again
  EXPECT_EQ(crm_prt(kKr).crm_prt_dlktxres_aborts, 1u);

  // T2 finishes in both; T1 gets both servers and its message to A again.
  Vreq(2, 2);
  be_.accept_from_server(Sr(2, kSrv2Ch));
  be_.accept_from_server(Sr(2, kSrvCh));
  EXPECT_EQ(Block(2)->state, crm_bts_commit);
  EXPECT_EQ(port_.To(kSrvIpc, kSrvCh).back().text(), "t1a");
  EXPECT_TRUE(port_.To(kSrvIpc, kSrvCh).back().tid == Tid(1));
  EXPECT_EQ(port_.To(kSrvIpc, kSrv2Ch).back().text(), "t1b");
}

// The named transaction waits in a key range where the originator holds
// one server and a higher transaction another: the cycle through the
// originator is broken, and the check still goes on through the other.
TEST_F(CrmBackend, ADeadlockCheckGoesOnPastTheCycleItBreaks) {
  constexpr uint32_t kSrv3Ch = kSrv2Ch + 0x200;
  be_.add_server(kFac, kKr, kSrvIpc, kSrv3Ch, 78, 0);
  Enq(1, 1, "t1a", 1);  // the originator, on the first server
  Enq(1, 1, "t3a", 3);  // a higher one, on the second
  Enq(1, 1, "t2a", 2);  // waits for a server
  ASSERT_EQ(port_.To(kSrvIpc, kSrvCh).size(), 1u);
  ASSERT_EQ(port_.To(kSrvIpc, kSrv3Ch).size(), 1u);
  be_.dlk_chk_from_tr(kFac, View(crm_build_dlk_chk(Hdr(crm_be_dlk_chk_from_tr, 2), Tid(1))), kTr);
  ExpectServerTakenFrom(port_.To(kSrvIpc, kSrvCh), 1, 2);
  const auto checks = port_.Of(crm_tr_dlk_chk_from_be);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_TRUE(checks[0].hdr.txdx.tx_id == Tid(3));
  EXPECT_TRUE(checks[0].originating_txid == Tid(1));
}

// A hung key range whose busy transaction has lost its router has nobody
// to send the deadlock check to: that is traced, as any send to nobody.
TEST_F(CrmBackend, ADeadlockCheckWithoutARouterIsTraced) {
  router_test::StartKernel();
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("CRM<*"));
  Enq(1, 1, "t1", 1);
  Enq(1, 1, "t2", 2);  // waits for the only server
  Block(1)->tr_ndbptr = nullptr;
  trace.Since();
  for (int i = 0; i < 6; ++i) be_.scan();
  EXPECT_TRUE(port_.Of(crm_tr_dlk_chk_from_be).empty());
  const std::vector<std::string> lines = trace.Since();
  const std::string text = "crm_send_pl_query?no participants for " + crm__GetCodeString(crm_tr_dlk_chk_from_be) +
                           ", TX " + crm_tid_text(Tid(1));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.find(text) != std::string::npos; }))
      << netcfg_testing::TraceCapture::Joined(lines);
  trace.Stop();
}

// A vote, a replay request or a server's reply of a transaction that has
// no router to go to is traced as the engine traces a send to nobody; the 1-second scan
// traces the flush requests of the second, none among them.
TEST_F(CrmBackend, MessagesToNoRouterAndTheScansFlushCountAreTraced) {
  router_test::StartKernel();
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("CRM<*"));
  auto nobody = [](uint8_t code, uint8_t tx) {
    return "crm_send_pl_query?no participants for " + crm__GetCodeString(code) + ", TX " + crm_tid_text(Tid(tx));
  };
  const TracedCase cases[] = {
      {"a vote",
       [&] {
         Enq(1, 1, "m", 1);
         Vreq(1, 1);
         Block(1)->tr_ndbptr = nullptr;
         be_.accept_from_server(Sr(1));  // commits here, and tells nobody
       },
       nobody(crm_tr_vote_from_be, 1)},
      {"a replay request",
       [&] {
         be_.enq_from_tr(kFac, View(crm_build_enq(Hdr(crm_be_enq_from_tr, 2), crm_enq_msg_data_t{0x01000009, 1, 1, 1},
                                                  "x", "")),
                         nullptr);
       },
       nobody(crm_tr_rep_req_from_be, 2)},
      {"a reply",
       [&] {
         Enq(1, 1, "q", 3);
         Block(3)->tr_ndbptr = nullptr;
         crm_sr_request r = Sr(3);
         r.data = {'o', 'k'};
         be_.reply_from_server(r);  // kept for a router that replays the transaction
         EXPECT_EQ(Block(3)->tkbs.front()->replies.size(), 1u);
       },
       nobody(crm_tr_enq_from_be, 3)},
      {"a scan", [&] { be_.scan(); }, "crmbe_scan_for_hung_krs?0 journal flush requests in the last second"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    trace.Since();
    const size_t sent = port_.sent.size();
    c.act();
    const std::vector<std::string> lines = trace.Since();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(c.line) != std::string::npos; }))
        << netcfg_testing::TraceCapture::Joined(lines);
    EXPECT_EQ(port_.sent.size(), sent);
  }
  trace.Stop();
}

// Every key range block made, by a server's declaration or by the
// partition manager naming its state first, has the 1-second scan run.
TEST_F(CrmBackend, EveryNewKeyRangeBlockStartsTheScan) {
  constexpr uint32_t kKr5 = 0x01000005;
  const int before = port_.krbs_made;
  const struct {
    const char* what;
    std::function<void()> act;
    int made;
  } cases[] = {
      {"a server of a new key range", [&] { be_.add_server(kFac, kKr2, kSrvIpc, kSrvCh + 1, 78, 0); }, 1},
      {"another server of it", [&] { be_.add_server(kFac, kKr2, kSrvIpc, kSrvCh + 2, 78, 0); }, 0},
      {"the state of a new key range", [&] { be_.set_kr_state(kKr5, kFac, crm_krs_pri_act, nullptr); }, 1},
      {"the state of it again", [&] { be_.set_kr_state(kKr5, kFac, crm_krs_active, nullptr); }, 0},
  };
  int total = before;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    total += c.made;
    EXPECT_EQ(port_.krbs_made, total);
  }
}

// A key range block that still holds a transaction when its facility goes
// is a fault of the backend, which stops.
using CrmBackendDeathTest = CrmBackend;
TEST_F(CrmBackendDeathTest, AKeyRangeBlockDeletedWithWorkInItStops) {
  Enq(1, 1, "t1", 1);
  Enq(1, 1, "t2", 2);  // waits for the only server: that wait goes with the facility
  crm_tx_kr_block stray;
  EXPECT_DEATH(
      {
        knl_set_fatal_handler(nullptr);
        be_.find_krb(kKr)->get_sr_wait_q.push_back(&stray);
        be_.ncf_event(ncf_ev_fac_loss, kFac, kSelf);
      },
      "queues not empty");
}

// A key range whose transactions wait through two hang checks while it has
// a free server and no busy one was never given its servers: the backend
// stops with the text of an internal error rather than leave it stuck.
TEST_F(CrmBackendDeathTest, AStuckKeyRangeWithAFreeServerAndNoneBusyStops) {
  router_test::StartKernel();  // the status texts
  crm_tx_kr_block stray;
  EXPECT_DEATH(
      {
        knl_set_fatal_handler(nullptr);
        be_.find_krb(kKr)->get_sr_wait_q.push_back(&stray);
        for (int i = 0; i < 6; ++i) be_.scan();
      },
      "QBX fatal internal error");
}

// A key-range transaction is given its server's next message only before
// the server was asked to vote, takes messages from its router only when
// it was not recovered from a journal, and goes only once its server has
// been taken from it: anything else is a fault of the backend, which stops.
TEST_F(CrmBackendDeathTest, ABlockInTheWrongStateForItsServerStops) {
  const char* const kDeq = "crmbe_set_tkb_sr_state\\?DEQ requested in a server state other than WAIT or DEQ";
  const char* const kRecovered =
      "crmbe_set_tkb_jnl_state\\?a recovered key-range transaction cannot journal a message";
  const char* const kHeld = "crmbe_delete_tkb\\?the key-range transaction is held by a server";
  auto part = [&] { return Block()->tkbs.front().get(); };
  auto deq = [&] { crm_backend_probe::set_sr_state(be_, part(), crm_srs_deq); };
  auto deleted = [&] {
    part()->doomed = true;
    be_.tidy_tx(Tid(1));
  };
  // Transaction 1 of two messages, one here: it holds the server until the
  // router's outcome.
  auto voted = [&] {
    Enq(1, 1, "m");
    Vreq(2);
    be_.accept_from_server(Sr());
  };
  auto commit = [&] { be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr); };
  const struct {
    const char* what;
    std::function<void()> to;  // brings transaction 1 to the state
    uint32_t sr_state;
    std::function<void()> act;
    const char* stop;
  } cases[] = {
      {"DEQ once the server was asked to vote", [&] { Enq(1, 1, "m"), Vreq(1); }, crm_srs_vreq, deq, kDeq},
      {"DEQ once the server voted", voted, crm_srs_voted, deq, kDeq},
      {"DEQ once the commit was passed on", [&] { voted(), commit(); }, crm_srs_commit, deq, kDeq},
      {"DEQ once the server acknowledged", [&] { voted(), commit(), be_.ack_from_server(Sr()); }, crm_srs_done, deq,
       kDeq},
      {"DEQ once aborted", [&] { Enq(1, 1, "m"), Vreq(1), be_.reject_from_server(Sr()); }, crm_srs_abort, deq, kDeq},
      {"a message journalled for a part recovered from a journal",
       [&] {
         Enq(1, 1, "m");
         part()->invocation = crm_recovery;
       },
       crm_srs_deq,
       [&] {
         crm_backend_probe::journal_enq(
             be_, part(), View(crm_build_enq(Hdr(crm_be_enq_from_tr), crm_enq_msg_data_t{kKr, 1, 2, 1}, "n", "")));
       },
       kRecovered},
      {"deleted while its server takes its messages", [&] { Enq(1, 1, "m"); }, crm_srs_deq, deleted, kHeld},
      {"deleted while its server prepares", [&] { Enq(1, 1, "m"), Vreq(1); }, crm_srs_vreq, deleted, kHeld},
      {"deleted while its server waits for the outcome", voted, crm_srs_voted, deleted, kHeld},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(
        {
          knl_set_fatal_handler(nullptr);
          c.to();
          // (A block not in the state asked for ends without the stop.)
          if (!Block() || Block()->tkbs.empty() || part()->sr_state != c.sr_state) std::exit(0);
          c.act();
        },
        c.stop);
  }
}

// Waits that move, or a key range without servers, start no check.
TEST_F(CrmBackend, NoDeadlockCheckWhileWaitsMoveOrWithoutServers) {
  Enq(1, 1, "t1", 1);
  Enq(1, 1, "t2", 2);  // waits for the only server
  for (int i = 0; i < 5; ++i) be_.scan();
  Vreq(1, 1);  // a prepare goes to the server
  be_.scan();
  EXPECT_TRUE(port_.Of(crm_tr_dlk_chk_from_be).empty());
  be_.remove_server(kSrvIpc, 0);
  for (int i = 0; i < 9; ++i) be_.scan();
  EXPECT_TRUE(port_.Of(crm_tr_dlk_chk_from_be).empty());
}

TEST_F(CrmBackend, ServersRejectAbortsTheTransactionAndTellsTheRouter) {
  Enq(1, 1, "m");
  Vreq(1);
  crm_sr_request rj = Sr();
  rj.reason = 0x20;
  be_.reject_from_server(rj);
  EXPECT_EQ(ServerTypes(), (std::vector<int32_t>{0, 4, 8}));  // the reject confirmed
  EXPECT_EQ(Block()->state, crm_bts_abort);
  ASSERT_EQ(port_.Of(crm_tr_vote_from_be).size(), 1u);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be)[0].vote.state, crm_tkj_abort);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be)[0].hdr.status, QBX_STS_SRVABOTX);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be)[0].hdr.rsnsts, 0x20u);
  // The router's commit cannot revive it; its abort and forget end it.
  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr);
  EXPECT_EQ(Block()->state, crm_bts_abort);
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr))), kTr);
  EXPECT_EQ(Block(), nullptr);
}

// A server that rejects a transaction after its commit was passed to it
// (and the server released, free or already serving the next one) is
// reported as a server's abort of a committed transaction (the data base
// may be inconsistent); its reject is confirmed under that transaction's
// id, and the part finishes as done, so that the router's forget ends it.
// The server's next transaction is not touched.
TEST_F(CrmBackend, AServerRejectingAfterItsCommitIsReportedAndThePartCompletes) {
  for (const bool next_waits : {false, true}) {
    SCOPED_TRACE(next_waits ? "the server serves the next transaction" : "the server is free");
    const uint8_t tx = next_waits ? 3 : 1;
    Enq(1, 1, "one", tx);
    if (next_waits) Enq(1, 1, "next", tx + 1);
    Vreq(2, tx);  // the other message went to another backend
    be_.accept_from_server(Sr(tx));
    be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr, tx))), kTr);
    ASSERT_EQ(ServerTypes().back(), next_waits ? 0 : 7);
    port_.reports.clear();
    const size_t sent = port_.To(kSrvIpc, kSrvCh).size();
    be_.reject_from_server(Sr(tx));
    EXPECT_EQ(port_.reports, (std::vector<qbx_status_t>{QBX_STS_SRVABOREC}));
    const std::vector<AppMsg> m = port_.To(kSrvIpc, kSrvCh);
    ASSERT_EQ(m.size(), sent + 1) << "the reject is confirmed";
    EXPECT_TRUE(m.back().tid == Tid(tx));
    EXPECT_EQ(m.back().msgtype, 8);
    EXPECT_EQ(m.back().status(), QBX_STS_OK);
    ASSERT_NE(Block(tx), nullptr);
    EXPECT_EQ(Block(tx)->state, crm_bts_commit);
    ASSERT_EQ(Block(tx)->tkbs.size(), 1u);
    EXPECT_EQ(Block(tx)->tkbs.front()->sr_state, static_cast<uint32_t>(crm_srs_done));
    EXPECT_EQ(Block(tx)->tkbs.front()->jnl_state, crm_tkj_done);
    if (next_waits) {
      ASSERT_NE(Block(tx + 1), nullptr);
      EXPECT_EQ(Block(tx + 1)->tkbs.front()->sr_state, static_cast<uint32_t>(crm_srs_deq));
      EXPECT_EQ(Block(tx + 1)->tkbs.front()->srb_ptr->tkb_ptr, Block(tx + 1)->tkbs.front().get());
    }
    // An acknowledgement that follows finds nothing to finish.
    be_.ack_from_server(Sr(tx));
    be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, tx))), kTr);
    EXPECT_EQ(Block(tx), nullptr) << "the forget ends the transaction";
  }
}

TEST_F(CrmBackend, OneServerServesTransactionsInArrivalOrderReleasedAtCommit) {
  Enq(1, 1, "tx1", 1);
  Enq(1, 1, "tx2", 2);
  ASSERT_EQ(port_.To(kSrvIpc, kSrvCh).size(), 1u);  // tx2 waits for the server
  Vreq(1, 1);
  be_.accept_from_server(Sr(1));
  // The server is given to tx2 when tx1's commit went out, before its ack.
  const std::vector<AppMsg> m = port_.To(kSrvIpc, kSrvCh);
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[2].msgtype, 7);
  EXPECT_TRUE(m[3].tid == Tid(2));
  EXPECT_EQ(m[3].msgtype, 0);
  // A second server of the key range takes the next one at once.
  be_.add_server(kFac, kKr, kSrvIpc, kSrv2Ch, 78, 0);
  Enq(1, 1, "tx3", 3);
  ASSERT_EQ(port_.To(kSrvIpc, kSrv2Ch).size(), 1u);
  EXPECT_TRUE(port_.To(kSrvIpc, kSrv2Ch)[0].tid == Tid(3));
  be_.ack_from_server(Sr(1));
  EXPECT_EQ(port_.To(kSrvIpc, kSrvCh).size(), 4u);
}

TEST_F(CrmBackend, VoteOfAPartOfTheTransactionWaitsForTheRoutersCommit) {
  Enq(1, 1, "here");
  Vreq(2);  // the other message went to another backend
  be_.accept_from_server(Sr());
  EXPECT_EQ(Block()->state, crm_bts_vote);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).back().vote.state, crm_tkj_voted);
  EXPECT_EQ(ServerTypes().back(), 4);  // no outcome yet
  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr);
  EXPECT_EQ(ServerTypes().back(), 7);
  EXPECT_EQ(Block()->state, crm_bts_commit);
}

TEST_F(CrmBackend, RouterAbortsBeforeTheVoteButNotATimeOutAfterIt) {
  Enq(1, 1, "m");
  crm_msg_hdr_t a = Hdr(crm_be_abort_from_tr);
  a.status = QBX_STS_REQABOTX;
  be_.abort_from_tr(kFac, View(crm_build_hdr_msg(a)), kTr);
  EXPECT_EQ(ServerTypes(), (std::vector<int32_t>{0, 8}));
  EXPECT_EQ(port_.To(kSrvIpc, kSrvCh).back().status(), QBX_STS_REQABOTX);

  Enq(1, 1, "m", 2);
  Vreq(2, 2);
  be_.accept_from_server(Sr(2));
  ASSERT_EQ(Block(2)->state, crm_bts_vote);
  a = Hdr(crm_be_abort_from_tr, 2);
  a.status = QBX_STS_TXTIMOUT;
  be_.abort_from_tr(kFac, View(crm_build_hdr_msg(a)), kTr);
  EXPECT_EQ(Block(2)->state, crm_bts_vote);
}

// A router that takes a transaction over (or replays it) hears the replies
// given so far again, in order, and only it; a repeated message is handed
// over once. A reply that is no longer whole aborts the transaction while
// it has not voted.
class RouterChange : public CrmBackend {
 protected:
  ncf_ndb_t* const kTr2 = reinterpret_cast<ncf_ndb_t*>(&g_nodes[2]);
  void EnqFrom(ncf_ndb_t* from, uint32_t invocation, uint32_t nr, const std::string& data, uint8_t tx = 1) {
    crm_msg_hdr_t h = Hdr(crm_be_enq_from_tr, tx);
    h.invocation = static_cast<uint8_t>(invocation);
    be_.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 1, nr, uint32_t(data.size())}, data.data(), "")),
                    from);
  }
  void Reply(const std::string& text, uint8_t tx = 1) {
    crm_sr_request r = Sr(tx);
    r.data.assign(text.begin(), text.end());
    be_.reply_from_server(r);
  }
  // The replies sent, "<node>:<reply number>:<text>" each.
  std::vector<std::string> Replies() {
    std::vector<std::string> out;
    for (const auto& s : port_.sent) {
      if (s.first[0] != crm_tr_enq_from_be) continue;
      crm_msg_view_t v;
      crm_read_msg(s.first.data(), s.first.size(), &v, nullptr);
      out.push_back((s.second == kTr ? "TR1:" : s.second == kTr2 ? "TR2:" : "?:") + std::to_string(v.enq.enq_nr) +
                    ":" + std::string(reinterpret_cast<const char*>(v.data), v.enq.buflen));
    }
    return out;
  }
};

TEST_F(RouterChange, ANewRouterHearsTheStoredRepliesInOrder) {
  const struct {
    const char* name;
    bool second_router;
    uint32_t invocation;
    std::vector<std::string> then;  // the replies sent after the first two
  } cases[] = {
      {"the same router repeats an original", false, crm_original, {}},
      {"the same router replays", false, crm_replay, {"TR1:1:one", "TR1:2:two"}},
      {"a new router replays", true, crm_replay, {"TR2:1:one", "TR2:2:two"}},
  };
  uint8_t tx = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    port_.sent.clear();
    port_.apps.clear();
    EnqFrom(kTr, crm_original, 1, "m1", tx);
    EnqFrom(kTr, crm_original, 2, "m2", tx);
    Reply("one", tx);
    Reply("two", tx);
    ASSERT_EQ(Replies(), (std::vector<std::string>{"TR1:1:one", "TR1:2:two"}));
    EnqFrom(c.second_router ? kTr2 : kTr, c.invocation, 1, "m1", tx);
    EnqFrom(c.second_router ? kTr2 : kTr, c.invocation, 2, "m2", tx);
    std::vector<std::string> expected = {"TR1:1:one", "TR1:2:two"};
    expected.insert(expected.end(), c.then.begin(), c.then.end());
    // (Once per first message of a key range.)
    EXPECT_EQ(Replies(), expected);
    EXPECT_EQ(ServerTypes(), (std::vector<int32_t>{0, 1})) << "each message handed over once";
    ASSERT_NE(Block(tx), nullptr);
    EXPECT_EQ(Block(tx)->tr_ndbptr, c.second_router ? kTr2 : kTr);
    EXPECT_EQ(Block(tx)->crp_in_prg, c.second_router ? 1u : 0u);
    // A later reply goes to the transaction's router of now.
    Reply("three", tx);
    EXPECT_EQ(Replies().back(), std::string(c.second_router ? "TR2" : "TR1") + ":3:three");
    crm_msg_hdr_t a = Hdr(crm_be_abort_from_tr, tx);
    a.status = QBX_STS_REQABOTX;
    be_.abort_from_tr(kFac, View(crm_build_hdr_msg(a)), c.second_router ? kTr2 : kTr);
    be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, tx))), c.second_router ? kTr2 : kTr);
    EXPECT_EQ(Block(tx), nullptr);
    ++tx;
  }
}

TEST_F(RouterChange, AReplyNoLongerWholeAbortsWhatHasNotVoted) {
  for (const bool voted : {false, true}) {
    SCOPED_TRACE(voted ? "voted" : "not voted");
    const uint8_t tx = voted ? 2 : 1;
    port_.sent.clear();
    EnqFrom(kTr, crm_original, 1, "m1", tx);
    Reply("one", tx);
    Reply("two", tx);
    if (voted) {
      crm_msg_hdr_t h = Hdr(crm_be_vreq_from_tr, tx);
      be_.vreq_from_tr(kFac, View(crm_build_vreq(h, 2)), kTr);  // a part only: it waits for the router
      be_.accept_from_server(Sr(tx));
      ASSERT_EQ(Block(tx)->state, crm_bts_vote);
    }
    Block(tx)->tkbs.front()->replies[1].msg.clear();
    EnqFrom(kTr2, crm_replay, 1, "m1", tx);
    // The first reply goes again; the one lost stops the replay.
    EXPECT_EQ(Replies(), (std::vector<std::string>{"TR1:1:one", "TR1:2:two", "TR2:1:one"}));
    ASSERT_NE(Block(tx), nullptr);
    EXPECT_EQ(Block(tx)->state, voted ? crm_bts_vote : crm_bts_abort);
    if (!voted) {
      ASSERT_FALSE(port_.Of(crm_tr_vote_from_be).empty());
      EXPECT_EQ(port_.Of(crm_tr_vote_from_be).back().hdr.status, QBX_STS_BEREPLAYQDELETED);
      EXPECT_EQ(port_.To(kSrvIpc, kSrvCh).back().msgtype, 8);
      EXPECT_EQ(port_.To(kSrvIpc, kSrvCh).back().status(), QBX_STS_BEREPLAYQDELETED);
    }
    crm_msg_hdr_t a = Hdr(crm_be_abort_from_tr, tx);
    a.status = QBX_STS_REQABOTX;
    be_.abort_from_tr(kFac, View(crm_build_hdr_msg(a)), kTr2);
    be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, tx))), kTr2);
    EXPECT_EQ(Block(tx), nullptr);
  }
}

// The router's vote request for a part whose router was lost before it had
// every message: the part is aborted towards its server and its key range
// replayed; a transaction left with nothing sends no vote.
TEST_F(RouterChange, AVoteRequestReplaysAPartWhoseRouterLinkWasLost) {
  be_.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
  for (const bool other_part : {false, true}) {
    SCOPED_TRACE(other_part ? "with a part on another key range" : "alone");
    const uint8_t tx = other_part ? 2 : 1;
    port_.sent.clear();
    port_.apps.clear();
    EnqFrom(kTr, crm_original, 1, "m1", tx);
    if (other_part) {
      be_.enq_from_tr(kFac, View(crm_build_enq(Hdr(crm_be_enq_from_tr, tx), crm_enq_msg_data_t{kKr2, 2, 2, 1}, "B", "")),
                      kTr);
      ASSERT_EQ(Block(tx)->tkbs.size(), 2u);
      Block(tx)->tkbs.back()->all_enqs_rcvd = true;  // its vote request came before the router went
    }
    be_.ncf_event(16, kFac, kTr);  // the router goes
    ASSERT_NE(Block(tx), nullptr);
    EXPECT_TRUE(Block(tx)->tkbs.front()->tr_link_lost);
    const size_t votes = port_.Of(crm_tr_vote_from_be).size();
    crm_msg_hdr_t h = Hdr(crm_be_vreq_from_tr, tx);
    be_.vreq_from_tr(kFac, View(crm_build_vreq(h, other_part ? 2 : 1)), Block(tx)->tr_ndbptr);
    ASSERT_EQ(port_.Of(crm_tr_rep_req_from_be).size(), 1u);
    EXPECT_EQ(port_.Of(crm_tr_rep_req_from_be)[0].kr_id, kKr);
    EXPECT_EQ(ServerTypes(), (std::vector<int32_t>{0, 8})) << "the server was told of the abort";
    EXPECT_EQ(port_.To(kSrvIpc, kSrvCh).back().data.size(), 8u);
    uint32_t reason = 0;
    memcpy(&reason, port_.To(kSrvIpc, kSrvCh).back().data.data() + 4, 4);
    EXPECT_EQ(reason, static_cast<uint32_t>(QBX_STS_FELINLOS));
    if (!other_part) {
      EXPECT_EQ(Block(tx), nullptr);
      EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), votes) << "nothing left to vote";
      continue;
    }
    ASSERT_NE(Block(tx), nullptr);
    ASSERT_EQ(Block(tx)->tkbs.size(), 1u);
    EXPECT_EQ(Block(tx)->tkbs.front()->krb_ptr->kr_id, kKr2);
    EXPECT_EQ(Block(tx)->state, crm_bts_deq);
    be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, tx))), Block(tx)->tr_ndbptr);
  }
}

// The node's journal for the backend, in memory: flushes wait until the
// test runs them, and what a restart would find is read by a fresh open.
class TestJournal : public crm_be_jnl_port_t {
 public:
  TestJournal() { Restart(); }
  // The node starts again: the journal is opened afresh from its disk.
  void Restart() {
    j_ = std::make_unique<jnlcore::Journal>(&store_, store_.segments(), 20);
    j_->Scan();
    waiting_.clear();
  }
  bool is_open() override { return true; }
  qbx_status_t write(jnl_je_id_t* entry, const crm_tx_dx_t& txdx, ncf_fdb_t*, uint32_t cls,
                     const std::vector<uint8_t>& data) override {
    if (full) return QBX_STS_JOUFILFUL;
    written.push_back(cls);
    std::vector<uint8_t> rec = crm_jnl_record(cls, txdx, "FAC1", data.data(), data.size());
    jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(rec.size()), rec.data()}, {0, nullptr}};
    return j_->Write(entry, cls, bl);
  }
  void remove(jnl_je_id_t* entry) override {
    j_->Delete(entry, crm_jnl_all_classes);
    jnl_set_je_id_to_zero(entry);
  }
  void remove_classes(const jnl_je_id_t& entry, uint32_t classes) override { j_->Delete(&entry, classes); }
  void start_flush(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) override {
    ++starts;
    Start(tid, kr_id, first_enq);
  }
  // A flush that nothing waits for goes as one of its own here.
  void defer_flush() override {
    ++deferred;
    Start(crm_qbx_tid_t{}, 0, 0);
  }
  size_t starts = 0;    // flushes asked for by start_flush
  size_t deferred = 0;  // flushes asked for by defer_flush
  void queue_flush(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) override {
    queued_.push_back({tid, kr_id, first_enq});
  }
  void flush_waiting() override {
    if (on_flush_waiting) on_flush_waiting();
    waiting_.insert(waiting_.end(), queued_.begin(), queued_.end());
    queued_.clear();
    for (auto& then : queued_thens_) thens_.push_back(std::move(then));
    queued_thens_.clear();
  }
  void queue_flush_then(std::function<void()> then) override { queued_thens_.push_back(std::move(then)); }
  // Requests that wait for a flush they did not start.
  size_t Queued() const { return queued_.size() + queued_thens_.size(); }
  std::function<void()> on_flush_waiting;  // called as each flush starts
  void flush_then(std::function<void()> then) override {
    if (tells_flushes) thens_.push_back(std::move(then));
    else then();
  }
  // False: like another node's journal, whose flushes no one follows.
  bool tells_flushes = true;
  std::vector<uint32_t> written;  // the class of every record written
  // As the engine's journal reads an entry: its records as the journal
  // holds them, on disk or still on their way there (the messages of a
  // transaction that is done are deleted: the entry then begins with its
  // first record of another class).
  bool read_entry(const jnl_je_id_t& entry, crm_jnl_tx* out) override {
    uint16_t nr = 1;
    uint32_t bad = 0;
    std::vector<crm_jnl_tx> txs = crm_jnl_gather(
        [&](jnl_je_id_t* id, std::vector<uint8_t>* rec) {
          rec->resize(70000);
          jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(rec->size()), rec->data()}, {0, nullptr}};
          uint32_t len = 0, cls = 0;
          uint16_t at = nr;
          if (j_->Read(&entry, &at, bl, &len, &cls) != QBX_STS_OK) {
            if (nr != 1) return false;
            at = 0;
            cls = crm_jnl_all_classes & ~uint32_t{crm_jnl_enq};
            if (j_->Read(&entry, &at, bl, &len, &cls) != QBX_STS_OK) return false;
            nr = at;
          }
          rec->resize(len);
          *id = entry;
          ++nr;
          return true;
        },
        &bad);
    if (txs.size() != 1) return false;
    *out = std::move(txs.front());
    return true;
  }
  bool read_next(uint32_t* ctxt, uint32_t mask, jnl_je_id_t* entry, uint16_t* nr,
                 std::vector<uint8_t>* rec) override {
    rec->resize(70000);
    jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(rec->size()), rec->data()}, {0, nullptr}};
    uint32_t len = 0, cls = 0;
    if (j_->ReadNext(ctxt, entry, nr, mask, bl, &len, &cls) != QBX_STS_OK) return false;
    rec->resize(len);
    ++records_read;
    return true;
  }
  uint32_t records_read = 0;  // by read_next
  uint32_t records_read_back = 0;  // by read_record
  bool unreadable = false;         // read_record fails, with this status
  qbx_status_t unreadable_sts = QBX_STS_CHNNOTOPE;
  bool read_record(const jnl_je_id_t& entry, uint16_t nr, std::vector<uint8_t>* rec, qbx_status_t* sts) override {
    if (unreadable) {
      if (sts) *sts = unreadable_sts;
      return false;
    }
    ++records_read_back;
    rec->resize(70000);
    jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(rec->size()), rec->data()}, {0, nullptr}};
    uint32_t len = 0, cls = 0;
    if (nr == 0 || j_->Read(&entry, &nr, bl, &len, &cls) != QBX_STS_OK) return false;
    rec->resize(len);
    return true;
  }
  bool Waiting() const { return !waiting_.empty() || !thens_.empty(); }
  void Start(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) {
    // A flush covers the requests that wait without having started one.
    flush_waiting();
    waiting_.push_back({tid, kr_id, first_enq});
  }
  // Runs the flush and tells the backend of every block it covered.
  void Flush(crm_backend& be) {
    BeginFlush();
    EndFlush(be);
  }
  // A flush begins: what is written so far goes to disk, and what waits
  // for a flush now is told when it ends; what is written or asked for
  // meanwhile waits for the next one.
  void BeginFlush() {
    int32_t ticket;
    bool start;
    if (j_->RequestFlush(&ticket, &start) == QBX_STS_OK && start) j_->StartFlush();
    began_.insert(began_.end(), waiting_.begin(), waiting_.end());
    waiting_.clear();
    for (auto& then : thens_) began_thens_.push_back(std::move(then));
    thens_.clear();
  }
  // The flush begun is done: the backend hears of every block it covered.
  void EndFlush(crm_backend& be) {
    auto done = std::move(began_);
    began_.clear();
    auto thens = std::move(began_thens_);
    began_thens_.clear();
    for (const Waiter& w : done) be.flush_done(w.tid, w.kr_id, w.first_enq);
    for (auto& then : thens) then();
  }
  // The classes of the records a restart would find, in write order.
  std::vector<uint32_t> OnDisk(std::vector<std::vector<uint8_t>>* records = nullptr) {
    jnlcore::Journal again(&store_, store_.segments(), 20);
    again.Scan();
    std::vector<uint32_t> out;
    uint32_t ctx = 0, len, cls;
    jnl_je_id_t id;
    uint16_t nr;
    std::vector<uint8_t> buf(70000);
    jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(buf.size()), buf.data()}, {0, nullptr}};
    while (again.ReadNext(&ctx, &id, &nr, 0, bl, &len, &cls) == QBX_STS_OK) {
      out.push_back(cls);
      if (records) records->emplace_back(buf.begin(), buf.begin() + len);
    }
    return out;
  }
  // What a restart would gather from the journal.
  std::vector<crm_jnl_tx> Recovered(uint32_t* bad) {
    jnlcore::Journal again(&store_, store_.segments(), 20);
    again.Scan();
    uint32_t ctx = 0;
    return crm_jnl_gather(
        [&](jnl_je_id_t* id, std::vector<uint8_t>* rec) {
          std::vector<uint8_t> buf(70000);
          jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(buf.size()), buf.data()}, {0, nullptr}};
          uint32_t len, cls;
          uint16_t nr;
          if (again.ReadNext(&ctx, id, &nr, 0, bl, &len, &cls) != QBX_STS_OK) return false;
          rec->assign(buf.begin(), buf.begin() + len);
          return true;
        },
        bad);
  }
  // Another user of the journal takes every segment it may: afterwards
  // the journal refuses writes, as a full journal does.
  void Fill() {
    std::vector<uint8_t> big(15000, 0x55);
    jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(big.size()), big.data()}, {0, nullptr}};
    while (j_->Write(&filler_, 1, bl) == QBX_STS_OK) {
    }
  }
  // ... and lets them go again.
  void Unfill() {
    j_->Delete(&filler_, crm_jnl_all_classes);
    jnl_set_je_id_to_zero(&filler_);
  }
  bool full = false;

 private:
  jnl_je_id_t filler_{};
  struct Waiter {
    crm_qbx_tid_t tid;
    uint32_t kr_id, first_enq;
  };
  jnl_test::MemStore store_{{20}};
  std::unique_ptr<jnlcore::Journal> j_;
  std::vector<Waiter> waiting_, queued_;
  std::vector<Waiter> began_;                       // covered by the flush begun
  std::vector<std::function<void()>> began_thens_;  // the same
  std::vector<std::function<void()>> thens_;  // waiting for the next flush
  std::vector<std::function<void()>> queued_thens_;  // waiting for a flush they did not start
};

knl_net_full_id_t NodeId(uint8_t n) {
  knl_net_full_id_t id{};
  id.size = 78;
  id.cpl_flg = 1;
  memset(id.ids + 2, n, 20);
  return id;
}

// The engine's own journal taken up at a restart as the engine does it: the
// journal's block opens, its recovery blocks join their transactions (which
// ask the routers for the outcome), and a recovery of a key range from the
// own node runs the dialogue with it; queries and answers pass straight
// between the two sides.
class OwnRecovery : public crm_rec_port_t {
 public:
  OwnRecovery(crm_backend* be, TestJournal* jnl) : be_(be), jnl_(jnl) {
    be_->set_rec_port(this);
    be_->set_answerer(&answerer_);
    answerer_.be = be;
    answerer_.own_id = NodeId(1);
    answerer_.own_set = true;
  }
  // The journal's block and its scan, one record per step.
  void Open() {
    crm_fr_block* f = answerer_.begin_jnl(NodeId(1), kFac, jnl_);
    while (answerer_.scan_step(f)) ++steps;
  }
  uint32_t steps = 0;
  void Recover(uint32_t kr_id) {
    const knl_net_full_id_t self = NodeId(1);
    be_->set_kr_state(kr_id, kFac, crm_krs_lcl_rec, &self);
    Pump();
  }
  // Delivers queries and answers until none is left; whether any moved.
  bool Pump() {
    bool moved = false;
    while (!pending_.empty() || !answers_.empty()) {
      moved = true;
      if (!pending_.empty()) {
        std::vector<uint8_t> msg = std::move(pending_.front());
        pending_.pop_front();
        crm_rec_qry_msg_t q;
        std::vector<uint32_t> bad;
        EXPECT_TRUE(crm_read_rec_qry(msg.data(), msg.size(), &q, &bad));
        EXPECT_TRUE(answerer_.query(qrm_rsp_id_t{next_id_++, 15}, kFac, q, bad));
        continue;
      }
      std::vector<uint8_t> a = std::move(answers_.front());
      answers_.pop_front();
      crm_rec_rsp_view_t v;
      EXPECT_TRUE(crm_read_rec_rsp(a.data(), a.size(), &v));
      be_->rec_answer(kFac, QBX_STS_OK, v);
    }
    return moved;
  }
  void query(ncf_fdb_t*, const knl_net_full_id_t&, const std::vector<uint8_t>& msg) override {
    pending_.push_back(msg);
  }
  bool in_key_range(ncf_fdb_t*, uint32_t, const uint8_t*, uint32_t) override { return true; }
  void rcvry_cmpl(ncf_fdb_t*, uint32_t) override { reports.push_back("cmpl"); }
  void rcvry_incmpl(ncf_fdb_t*, uint32_t, const knl_net_full_id_t&, uint32_t) override { reports.push_back("incmpl"); }
  void rcvry_fail(ncf_fdb_t*, uint32_t) override { reports.push_back("fail"); }
  void report_rec_error(uint32_t, const knl_net_full_id_t&, qbx_status_t) override { reports.push_back("error"); }

  std::vector<std::string> reports;

 private:
  crm_backend* be_;
  TestJournal* jnl_;
  std::deque<std::vector<uint8_t>> pending_, answers_;
  uint32_t next_id_ = 1;
  crm_rec_answerer answerer_{[this](const qrm_rsp_id_t&, const std::vector<uint8_t>& a) { answers_.push_back(a); },
                             nullptr};
};

void CrmBackend::LeavePrimaryVote(TestJournal& jnl, uint32_t nr_tx_enqs, const char* fmt,
                                  const std::function<void(crm_backend&)>& then) {
  Port port;
  crm_backend old(&port);
  old.set_journal(&jnl);
  old.add_server(kFac, kKr, kSrvIpc, kSrvCh, 70, 0);
  old.set_kr_state(kKr, kFac, crm_krs_pri_act, nullptr);
  crm_msg_hdr_t h{};
  h.code = crm_be_enq_from_tr;
  h.txdx.tx_id = Tid(5);
  old.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 1, 1, 2}, "p1", fmt)), kTr);
  h.code = crm_be_vreq_from_tr;
  old.vreq_from_tr(kFac, View(crm_build_vreq(h, nr_tx_enqs)), kTr);
  old.accept_from_server(Sr(5));
  jnl.Flush(old);
  if (then) then(old);
}

void CrmBackend::VoteOnDisk(crm_backend& be, TestJournal& jnl, uint32_t nr_tx_enqs) {
  be.set_journal(&jnl);
  be.add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0);
  be.enq_from_tr(kFac, View(crm_build_enq(Hdr(crm_be_enq_from_tr), crm_enq_msg_data_t{kKr, 1, 1, 3}, "one", "")),
                 kTr);
  be.vreq_from_tr(kFac, View(crm_build_vreq(Hdr(crm_be_vreq_from_tr), nr_tx_enqs)), kTr);
  be.accept_from_server(Sr());
  jnl.Flush(be);
}

class CrmBackendJournal : public CrmBackend {
 protected:
  void SetUp() override {
    CrmBackend::SetUp();
    be_.set_journal(&jnl_);
  }
  // Transaction 1's message "m" (of `nr_tx_enqs`) voted here, and the
  // router's commit came while the journal was full: the commit record is
  // held, and the journal has room again for what comes next.
  void CommitWithItsRecordHeld(uint32_t nr_tx_enqs) {
    Enq(1, 1, "m");
    Vreq(nr_tx_enqs);
    be_.accept_from_server(Sr());
    jnl_.Flush(be_);
    ASSERT_EQ(port_.Of(crm_tr_vote_from_be).size(), 1u);
    jnl_.Fill();
    be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr);
    ASSERT_EQ(ServerTypes().back(), 4) << "the commit is held";
    jnl_.Unfill();
  }
  TestJournal jnl_;
};

// Each step waits until what it rests on is on disk: the vote for its
// record, and a commit that needs a record of its own for that record. A
// vote that holds the whole transaction on an unshadowed partition is the
// commit itself: one durable write, after which server and router hear of
// the commit at once. A finished transaction keeps its vote record until
// the router forgets it, and then leaves nothing in the journal.
TEST_F(CrmBackendJournal, EveryStepIsOnDiskBeforeItIsReported) {
  Enq(1, 1, "first");
  Enq(1, 2, "second");
  Vreq(2);
  be_.accept_from_server(Sr());
  EXPECT_TRUE(port_.Of(crm_tr_vote_from_be).empty());  // the vote waits for its record
  EXPECT_EQ(ServerTypes().back(), 4);
  EXPECT_TRUE(jnl_.OnDisk().empty());
  jnl_.Flush(be_);
  // Decided here, and the vote on disk is the commit: no commit record,
  // nothing more to wait for.
  EXPECT_EQ(Block()->state, crm_bts_commit);
  EXPECT_FALSE(jnl_.Waiting());
  EXPECT_EQ(ServerTypes().back(), 7);
  ASSERT_EQ(port_.Of(crm_tr_vote_from_be).size(), 1u);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be)[0].vote.state, crm_tkj_commit);
  std::vector<std::vector<uint8_t>> recs;
  EXPECT_EQ(jnl_.OnDisk(&recs), (std::vector<uint32_t>{crm_jnl_enq, crm_jnl_enq, crm_jnl_vote}));
  // The message record: its header, the message's key-range data, the
  // message and its format with the NUL.
  uint32_t cls = 0;
  crm_tx_dx_t dx{};
  std::string fac;
  ASSERT_TRUE(crm_jnl_read_hdr(recs[1].data(), recs[1].size(), &cls, &dx, &fac));
  EXPECT_EQ(cls, crm_jnl_enq);
  EXPECT_TRUE(dx.tx_id == Tid(1));
  EXPECT_EQ(fac, "FAC1");
  ASSERT_EQ(recs[1].size(), CRM_JNL_HDR_LEN + 16 + 6 + 1);
  crm_enq_msg_data_t enq;
  memcpy(&enq, recs[1].data() + CRM_JNL_HDR_LEN, 16);
  EXPECT_EQ(enq.enq_nr, 2u);
  EXPECT_EQ(enq.buflen, 6u);
  EXPECT_EQ(std::string(recs[1].begin() + CRM_JNL_HDR_LEN + 16, recs[1].end()), std::string("second\0", 7));
  crm_vote_msg_data_t vote;
  ASSERT_EQ(recs[2].size(), CRM_JNL_HDR_LEN + sizeof vote);
  memcpy(&vote, recs[2].data() + CRM_JNL_HDR_LEN, sizeof vote);
  EXPECT_EQ(vote.kr_id, 0x05000001u);  // the partition's journal form
  EXPECT_EQ(vote.nr_kr_enqs, 2u);
  EXPECT_EQ(vote.nr_tx_enqs, 2u);
  EXPECT_EQ(vote.state, crm_tkj_voted);

  be_.ack_from_server(Sr());
  jnl_.Flush(be_);
  EXPECT_EQ(jnl_.OnDisk(), (std::vector<uint32_t>{crm_jnl_vote})) << "the messages go, the vote stays";
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr))), kTr);
  jnl_.Flush(be_);
  EXPECT_EQ(Block(), nullptr);
  EXPECT_TRUE(jnl_.OnDisk().empty());
}

// The commit record of a transaction whose vote holds only part of it. The
// router's commit: the router keeps the outcome until this node answers its
// link test, which waits for the journal's flush, so the record starts no
// flush and the server hears of the commit at once (a restart before the
// next flush finds the vote in doubt and asks that router). A commit this
// backend decided alone over two of its key ranges is known to nobody else:
// its servers and its router hear of it once its records are on disk.
TEST_F(CrmBackendJournal, TheServersHearOfTheRoutersCommitAtOnceAndOfOneDecidedHereOnceItIsOnDisk) {
  for (const bool from_router : {true, false}) {
    SCOPED_TRACE(from_router ? "the router's commit" : "decided here");
    TestJournal jnl;
    Port port;
    crm_backend be(&port);
    be.set_journal(&jnl);
    be.add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0);
    be.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
    auto enq = [&](uint32_t nr, uint32_t kr) {
      be.enq_from_tr(kFac, View(crm_build_enq(Hdr(crm_be_enq_from_tr), crm_enq_msg_data_t{kr, nr, nr, 1}, "m", "")),
                     kTr);
    };
    auto types = [&](uint32_t ch) {
      std::vector<int32_t> out;
      for (const AppMsg& a : port.To(kSrvIpc, ch)) out.push_back(a.msgtype);
      return out.empty() ? -1 : out.back();
    };
    // Decided by the router: its other message went to another backend.
    enq(1, kKr);
    if (!from_router) enq(2, kKr2);
    be.vreq_from_tr(kFac, View(crm_build_vreq(Hdr(crm_be_vreq_from_tr), 2)), kTr);
    be.accept_from_server(Sr());
    if (!from_router) be.accept_from_server(Sr(1, kSrv2Ch));
    jnl.Flush(be);  // the votes are on disk
    if (from_router) {
      ASSERT_EQ(port.Of(crm_tr_vote_from_be).size(), 1u);
      EXPECT_EQ(port.Of(crm_tr_vote_from_be)[0].vote.state, crm_tkj_voted);
      be.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr);
      EXPECT_EQ(types(kSrvCh), 7) << "told at once";
      EXPECT_FALSE(jnl.Waiting()) << "the commit record starts no flush";
      EXPECT_EQ(jnl.OnDisk(), (std::vector<uint32_t>{crm_jnl_enq, crm_jnl_vote}));
      uint32_t bad = 0;
      const std::vector<crm_jnl_tx> txs = jnl.Recovered(&bad);
      ASSERT_EQ(txs.size(), 1u);
      EXPECT_EQ(txs[0].state, crm_tkj_voted) << "in doubt before the next flush";
      // The link test's flush takes it.
      jnl.Flush(be);
      EXPECT_EQ(jnl.OnDisk(), (std::vector<uint32_t>{crm_jnl_enq, crm_jnl_vote, crm_jnl_commit}));
    } else {
      EXPECT_EQ(be.blocks().find(Tid(1))->state, crm_bts_commit);
      EXPECT_EQ(types(kSrvCh), 4) << "waits for the commit records";
      EXPECT_EQ(types(kSrv2Ch), 4) << "waits for the commit records";
      EXPECT_TRUE(port.Of(crm_tr_vote_from_be).empty());
      EXPECT_TRUE(jnl.Waiting());
      jnl.Flush(be);
      EXPECT_EQ(types(kSrvCh), 7);
      EXPECT_EQ(types(kSrv2Ch), 7);
      ASSERT_EQ(port.Of(crm_tr_vote_from_be).size(), 2u);
      for (const auto& v : port.Of(crm_tr_vote_from_be)) EXPECT_EQ(v.vote.state, crm_tkj_commit);
    }
    be.ack_from_server(Sr());
    if (!from_router) be.ack_from_server(Sr(1, kSrv2Ch));
    be.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr))), kTr);
    jnl.Flush(be);
    EXPECT_EQ(be.blocks().find(Tid(1)), nullptr);
    EXPECT_TRUE(jnl.OnDisk().empty());
  }
}

// The messages of a key-range transaction are journalled as they come and
// handed to the server one at a time, each read back from the journal when
// the server is ready for it; nothing else keeps them. A message that cannot
// be read back aborts the transaction with the journal's status, and its
// server is told with it.
TEST_F(CrmBackendJournal, TheServerGetsEachMessageReadBackFromTheJournal) {
  for (const bool unreadable : {false, true}) {
    SCOPED_TRACE(unreadable ? "a message cannot be read back" : "read back");
    TestJournal jnl;
    Port port;
    crm_backend be(&port);
    be.set_journal(&jnl);
    be.add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0);
    auto enq = [&](uint32_t nr, const std::string& text) {
      be.enq_from_tr(kFac,
                     View(crm_build_enq(Hdr(crm_be_enq_from_tr), crm_enq_msg_data_t{kKr, 1, nr, uint32_t(text.size())},
                                        text.data(), "")),
                     kTr);
    };
    enq(1, "one");
    jnl.unreadable = unreadable;
    enq(2, "two");
    enq(3, "three");
    std::vector<std::string> got;
    for (const AppMsg& a : port.To(kSrvIpc, kSrvCh)) got.push_back(std::to_string(a.msgtype) + ":" + a.text());
    crm_be_tx_block* b = be.blocks().find(Tid(1));
    ASSERT_NE(b, nullptr);
    if (!unreadable) {
      EXPECT_EQ(got, (std::vector<std::string>{"0:one", "1:two", "1:three"}));
      EXPECT_EQ(jnl.records_read_back, 3u);
      ASSERT_EQ(b->tkbs.size(), 1u);
      EXPECT_TRUE(b->tkbs.front()->msgs.empty()) << "no copy kept";
    } else {
      ASSERT_GE(got.size(), 1u);
      EXPECT_EQ(got[0], "0:one");
      EXPECT_EQ(got.size(), 2u);
      EXPECT_EQ(port.To(kSrvIpc, kSrvCh).back().msgtype, 8) << "the server hears of the abort";
      EXPECT_EQ(port.To(kSrvIpc, kSrvCh).back().status(), QBX_STS_CHNNOTOPE) << "with the journal's status";
      EXPECT_EQ(b->state, crm_bts_abort);
      EXPECT_EQ(b->status, QBX_STS_CHNNOTOPE);
      EXPECT_EQ(be.counters(kFac).tx_rejects, 1u);
    }
  }
}

TEST_F(CrmBackendJournal, WhatCannotBeJournalledIsNeverCommitted) {
  // A message that cannot be journalled aborts the transaction.
  jnl_.full = true;
  Enq(1, 1, "lost");
  ASSERT_NE(Block(), nullptr);
  EXPECT_EQ(Block()->state, crm_bts_abort);
  ASSERT_FALSE(port_.Of(crm_tr_vote_from_be).empty());
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).back().vote.state, crm_tkj_abort);
  EXPECT_TRUE(jnl_.OnDisk().empty());

  // A vote that cannot be journalled is an abort, and the server is told.
  jnl_.full = false;
  Enq(1, 1, "m", 2);
  Vreq(1, 2);
  jnl_.full = true;
  be_.accept_from_server(Sr(2));
  EXPECT_EQ(Block(2)->state, crm_bts_abort);
  EXPECT_EQ(ServerTypes().back(), 8);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).back().vote.state, crm_tkj_abort);
  jnl_.full = false;
  jnl_.Flush(be_);
  EXPECT_TRUE(jnl_.OnDisk().empty());  // no half-written transaction stays
  EXPECT_EQ(be_.counters(kFac).tx_rejects, 2u) << "each journal failure counts as a reject";
}

// A read-only part journals its messages; its vote waits for no flush, and
// when it holds the whole transaction it writes neither vote nor commit
// record. A part that changes anything waits for its vote's record.
TEST_F(CrmBackendJournal, AReadOnlyPartWritesNoMoreThanARestartNeeds) {
  struct Case {
    const char* name;
    bool read_only;
    uint32_t nr_tx_enqs;  // of the whole transaction; this part has one
    bool vote_record;
  };
  const Case cases[] = {
      {"read-only, the whole transaction", true, 1, false},
      {"read-only, a part of it", true, 2, true},
      {"changing, a part of it", false, 2, true},
  };
  uint8_t tx = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++tx;
    jnl_.written.clear();
    crm_msg_hdr_t h = Hdr(crm_be_enq_from_tr, tx);
    h.rsnsts = c.read_only ? static_cast<decltype(h.rsnsts)>(CRM_F_READONLY) : decltype(h.rsnsts){0};
    be_.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 1, 1, 1}, "r", "")), kTr);
    Vreq(c.nr_tx_enqs, tx);
    be_.accept_from_server(Sr(tx));
    EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), c.read_only ? 1u : 0u)
        << "the vote waits for a flush only when it changes anything";
    jnl_.Flush(be_);
    ASSERT_EQ(port_.Of(crm_tr_vote_from_be).size(), 1u);
    if (Block(tx)) {
      be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr, tx))), kTr);
      jnl_.Flush(be_);
      be_.ack_from_server(Sr(tx));
      be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, tx))), kTr);
      // Run again after a restart, a read-only part changes nothing: the
      // deletion of its records asks for no flush.
      EXPECT_EQ(jnl_.Waiting(), !c.read_only);
      jnl_.Flush(be_);
    }
    EXPECT_EQ(Block(tx), nullptr);
    EXPECT_TRUE(jnl_.OnDisk().empty());
    const auto has = [&](uint32_t cls) {
      return std::find(jnl_.written.begin(), jnl_.written.end(), cls) != jnl_.written.end();
    };
    EXPECT_TRUE(has(crm_jnl_enq));
    EXPECT_EQ(has(crm_jnl_vote), c.vote_record);
    if (!c.vote_record) {
      EXPECT_FALSE(has(crm_jnl_commit));
    }
    port_.sent.clear();
    port_.sent_facs.clear();
  }
}

// An abort after the vote is journalled, and told to the server and to the
// router only once it is on disk: until then a restart would take the vote
// up again. Whether the vote was on disk already or still on its way there
// (a vote that holds the whole transaction is its commit), what the disk
// holds then is the abort.
TEST_F(CrmBackendJournal, AnAbortAfterTheVoteIsJournalledAndToldOnceOnDisk) {
  struct Case {
    const char* name;
    uint32_t msgs;
    bool vote_on_disk;
    int32_t status;
  };
  const Case cases[] = {
      {"part of the transaction, its vote on disk", 1, true, QBX_STS_REQABOTX},
      {"the whole transaction, its vote on its way to the disk", 2, false, QBX_STS_TXTIMOUT},
  };
  uint8_t tx = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++tx;
    for (uint32_t m = 1; m <= c.msgs; ++m) Enq(1, m, "m", tx);
    Vreq(2, tx);
    be_.accept_from_server(Sr(tx));
    if (c.vote_on_disk) jnl_.Flush(be_);
    const size_t votes = port_.Of(crm_tr_vote_from_be).size();
    crm_msg_hdr_t a = Hdr(crm_be_abort_from_tr, tx);
    a.status = c.status;
    be_.abort_from_tr(kFac, View(crm_build_hdr_msg(a)), kTr);
    EXPECT_EQ(ServerTypes().back(), 4) << "the server hears of the abort before it is on disk";
    EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), votes) << "the router hears of the abort before it is on disk";
    jnl_.Flush(be_);
    EXPECT_EQ(ServerTypes().back(), 8);
    ASSERT_GT(port_.Of(crm_tr_vote_from_be).size(), votes);
    EXPECT_EQ(port_.Of(crm_tr_vote_from_be).back().vote.state, crm_tkj_abort);
    uint32_t bad = 0;
    const std::vector<crm_jnl_tx> txs = jnl_.Recovered(&bad);
    EXPECT_EQ(bad, 0u);
    for (const crm_jnl_tx& r : txs) {
      if (r.txdx.tx_id == Tid(tx)) {
        EXPECT_EQ(r.state, crm_tkj_abort);
      }
    }
  }
}

// A backend started again on a journal: the journal opened and scanned.
struct Reopened {
  explicit Reopened(TestJournal* jnl) : own(&be, jnl) {
    be.set_journal(jnl);
    own.Open();
  }
  Port port;
  crm_backend be{&port};
  OwnRecovery own;
};

// An abort before the part voted: no server holds it prepared, so its
// message records go with the abort record, and a flush is started for it.
// The abort record alone is what a crash before the router's forget
// leaves; the next start takes it up as an aborted transaction and lets
// its entry go.
TEST_F(CrmBackendJournal, AnAbortBeforeTheVoteDeletesTheMessagesAndIsTakenUpAfterARestart) {
  Enq(1, 1, "first");
  Enq(1, 2, "second");
  EXPECT_FALSE(jnl_.Waiting()) << "messages wait for no flush";
  crm_msg_hdr_t a = Hdr(crm_be_abort_from_tr);
  a.status = QBX_STS_REQABOTX;
  be_.abort_from_tr(kFac, View(crm_build_hdr_msg(a)), kTr);
  EXPECT_EQ(ServerTypes().back(), 8) << "the server hears of it at once";
  EXPECT_TRUE(jnl_.Waiting()) << "the abort starts a flush";
  jnl_.Flush(be_);
  EXPECT_EQ(jnl_.OnDisk(), (std::vector<uint32_t>{crm_jnl_abort}));
  uint32_t bad = 0;
  std::vector<crm_jnl_tx> txs = jnl_.Recovered(&bad);
  EXPECT_EQ(bad, 0u);
  ASSERT_EQ(txs.size(), 1u);
  EXPECT_EQ(txs[0].state, crm_tkj_abort);
  EXPECT_FALSE(txs[0].voted);

  jnl_.Restart();
  Reopened after(&jnl_);
  after.own.Pump();
  jnl_.Flush(after.be);
  EXPECT_EQ(after.be.blocks().find(Tid(1)), nullptr);
  EXPECT_TRUE(jnl_.OnDisk().empty()) << "no entry is left behind";
}

// An abort before any part voted: the router hears of it (each part's
// vote, ABORT) only once the abort records are on disk, since a restart
// before then would find the transaction still open; the servers, which
// hold nothing prepared, hear of it at once. A part whose abort record
// cannot be written waits for no flush, and its vote goes at once.
TEST_F(CrmBackendJournal, AnAbortBeforeTheVoteIsToldToTheRouterOnceOnDisk) {
  struct Case {
    const char* name;
    std::vector<uint32_t> krs;  // the transaction's key ranges
    bool journal_full;          // when the abort comes
  };
  const Case cases[] = {
      {"one part", {kKr}, false},
      {"two parts", {kKr, kKr2}, false},
      {"the abort record not written", {kKr}, true},
  };
  be_.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
  uint8_t tx = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++tx;
    uint32_t nr = 0;
    for (uint32_t kr : c.krs) {
      ++nr;
      Enq(nr, nr, "m", tx, kr);
    }
    port_.sent.clear();
    jnl_.full = c.journal_full;
    crm_msg_hdr_t a = Hdr(crm_be_abort_from_tr, tx);
    a.status = QBX_STS_REQABOTX;
    be_.abort_from_tr(kFac, View(crm_build_hdr_msg(a)), kTr);
    jnl_.full = false;
    if (c.journal_full) {
      ASSERT_EQ(port_.Of(crm_tr_vote_from_be).size(), c.krs.size()) << "nothing to wait for";
    } else {
      EXPECT_TRUE(port_.Of(crm_tr_vote_from_be).empty()) << "the router hears of the abort before it is on disk";
      EXPECT_TRUE(jnl_.Waiting());
      // A router's repeated abort does not tell it either.
      be_.abort_from_tr(kFac, View(crm_build_hdr_msg(a)), kTr);
      EXPECT_TRUE(port_.Of(crm_tr_vote_from_be).empty());
      jnl_.Flush(be_);
      ASSERT_EQ(port_.Of(crm_tr_vote_from_be).size(), c.krs.size()) << "each part's vote, once";
    }
    for (const auto& v : port_.Of(crm_tr_vote_from_be)) EXPECT_EQ(v.vote.state, crm_tkj_abort);
    be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, tx))), kTr);
    jnl_.Flush(be_);
    EXPECT_EQ(Block(tx), nullptr);
  }
}

// A shadow primary running alone finishes a transaction: its primary-done
// record, and at the router's forget its primary-forget record, are for a
// secondary that catches up later, and nothing waits for them. The first
// asks for no flush, the second for a deferred one; both are on disk after
// it.
TEST_F(CrmBackendJournal, APrimaryAlonesDoneAndForgetRecordsStartNoFlush) {
  be_.set_kr_state(kKr, kFac, crm_krs_pri_lone, nullptr);
  Enq(1, 1, "m");
  Vreq(1);
  be_.accept_from_server(Sr());
  jnl_.Flush(be_);
  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr);
  jnl_.Flush(be_);
  be_.send_deferred_commits(be_.find_krb(kKr));
  ASSERT_EQ(ServerTypes().back(), 7);
  const size_t starts = jnl_.starts, deferred = jnl_.deferred;
  be_.ack_from_server(Sr());
  ASSERT_NE(Block(), nullptr);
  EXPECT_EQ(Block()->tkbs.front()->jnl_state, crm_tkj_pri_done);
  EXPECT_EQ(jnl_.starts, starts) << "the primary-done record starts a flush";
  EXPECT_EQ(jnl_.deferred, deferred);
  EXPECT_FALSE(jnl_.Waiting());
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr))), kTr);
  EXPECT_EQ(Block(), nullptr);
  EXPECT_EQ(jnl_.starts, starts) << "the primary-forget record starts a flush";
  EXPECT_EQ(jnl_.deferred, deferred + 1) << "the primary-forget record asks for a deferred flush";
  jnl_.Flush(be_);
  const std::vector<uint32_t> disk = jnl_.OnDisk();
  EXPECT_NE(std::find(disk.begin(), disk.end(), crm_jnl_pri_done), disk.end());
  EXPECT_NE(std::find(disk.begin(), disk.end(), crm_jnl_pri_forget), disk.end());
}

// A crash at each step of the protocol: what the next start finds of the
// transaction tells recovery what it must do (nothing, ask for the outcome,
// carry out the commit).
TEST_F(CrmBackendJournal, WhatARestartFindsAtEachStep) {
  struct Step {
    const char* after;
    std::function<void()> run;
    size_t txs;
    int32_t state;
    size_t msgs;  // message records found
  };
  std::vector<Step> steps = {
      {"messages", [&] { Enq(1, 1, "first"); Enq(1, 2, "second"); Vreq(2); }, 0, 0, 0},
      {"the server's vote", [&] { be_.accept_from_server(Sr()); }, 0, 0, 0},
      // The vote holds the whole transaction: on disk, it is the commit.
      {"the vote's flush", [&] { jnl_.Flush(be_); }, 1, crm_tkj_commit, 2},
      // Done: its messages are gone, its vote waits for the router's forget.
      {"the server's acknowledgement", [&] { be_.ack_from_server(Sr()); jnl_.Flush(be_); }, 1, crm_tkj_done, 0},
      {"the router's forget",
       [&] {
         be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr))), kTr);
         jnl_.Flush(be_);
       },
       0, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.after);
    s.run();
    uint32_t bad = 0;
    std::vector<crm_jnl_tx> txs = jnl_.Recovered(&bad);
    EXPECT_EQ(bad, 0u);
    ASSERT_EQ(txs.size(), s.txs);
    if (txs.empty()) continue;
    EXPECT_EQ(txs[0].state, s.state);
    EXPECT_TRUE(txs[0].txdx.tx_id == Tid(1));
    EXPECT_EQ(txs[0].fac_name, "FAC1");
    ASSERT_EQ(txs[0].msgs.size(), s.msgs);
    if (s.msgs == 2) {
      EXPECT_EQ(std::string(txs[0].msgs[1].data.begin(), txs[0].msgs[1].data.end()), "second");
      EXPECT_EQ(txs[0].msgs[1].enq.enq_nr, 2u);
    }
    EXPECT_TRUE(txs[0].voted);
    EXPECT_EQ(txs[0].vote.nr_kr_enqs, 2u);
  }
}

// A crash after the vote or after the commit reached the disk: the next
// start finds it in its journal and the recovery of its key range from the
// own node hands it to the server again, its first message
// marked uncertain; a committed one is carried out, one in doubt waits for
// the router's outcome; either way the server applies it once.
TEST_F(CrmBackendJournal, ARestartTakesUpVotedAndCommittedTransactions) {
  for (bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "committed" : "in doubt");
    TestJournal jnl;
    Port port;
    crm_backend before(&port);
    VoteOnDisk(before, jnl, committed ? 1 : 2);
    if (committed) jnl.Flush(before);  // the commit decided here is on disk; then the node dies

    jnl.Restart();
    Port after_port;
    crm_backend after(&after_port);
    after.set_journal(&jnl);
    OwnRecovery own(&after, &jnl);
    own.Open();
    after.add_server(kFac, kKr, kSrvIpc, kSrvCh, 78, 0);
    own.Recover(kKr);
    std::vector<int32_t> types;
    for (const AppMsg& a : after_port.To(kSrvIpc, kSrvCh)) types.push_back(a.msgtype);
    EXPECT_EQ(types, (std::vector<int32_t>{2, 4}));  // uncertain first message, prepare
    EXPECT_EQ(after_port.To(kSrvIpc, kSrvCh)[0].text(), "one");
    after.accept_from_server(Sr());
    if (!committed) {
      EXPECT_EQ(after_port.To(kSrvIpc, kSrvCh).back().msgtype, 4);  // no outcome yet
      // The outcome is asked of the router, with the transaction's size.
      ASSERT_EQ(after_port.Of(crm_tr_vreq_from_be).size(), 1u);
      EXPECT_EQ(after_port.Of(crm_tr_vreq_from_be)[0].nr_tx_enqs, 2u);
      EXPECT_EQ(after_port.Of(crm_tr_vreq_from_be)[0].hdr.uncertain, 1);
      for (const auto& [msg, to] : after_port.sent)
        if (msg[0] == crm_tr_vreq_from_be) {
          EXPECT_EQ(to, kTr);
        }
      after.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr);
      own.Pump();
      EXPECT_EQ(after_port.To(kSrvIpc, kSrvCh).back().msgtype, 4);  // the commit record first
      jnl.Flush(after);
      own.Pump();
    }
    EXPECT_EQ(after_port.To(kSrvIpc, kSrvCh).back().msgtype, 7);
    after.ack_from_server(Sr());
    if (!committed) after.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr))), kTr);
    own.Pump();
    jnl.Flush(after);
    own.Pump();
    EXPECT_EQ(after.blocks().find(Tid(1)), nullptr);
    EXPECT_EQ(own.reports, (std::vector<std::string>{"cmpl"}));
    jnl.Flush(after);
    EXPECT_TRUE(jnl.OnDisk().empty());
  }
}

// A crash after the server carried out the router's commit, before the
// router's forget: the journal holds the transaction's vote and commit
// without its messages. The next start takes it up as done: its routers
// hear of the commit (none has to wait for an outcome that is gone), no
// server hears of it again, and its records then leave the journal.
TEST_F(CrmBackendJournal, ARestartBeforeTheForgetFindsTheTransactionDone) {
  TestJournal jnl;
  Port port;
  crm_backend before(&port);
  VoteOnDisk(before, jnl, 2);
  before.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr);
  before.ack_from_server(Sr());
  jnl.Flush(before);
  EXPECT_EQ(jnl.OnDisk(), (std::vector<uint32_t>{crm_jnl_vote, crm_jnl_commit}));

  jnl.Restart();
  Port after_port;
  crm_backend after(&after_port);
  after.set_journal(&jnl);
  OwnRecovery own(&after, &jnl);
  own.Open();
  after.add_server(kFac, kKr, kSrvIpc, kSrvCh, 78, 0);
  own.Recover(kKr);
  ASSERT_EQ(after_port.Of(crm_tr_vote_from_be).size(), 1u);
  EXPECT_EQ(after_port.Of(crm_tr_vote_from_be)[0].vote.state, crm_tkj_done);
  EXPECT_TRUE(after_port.To(kSrvIpc, kSrvCh).empty()) << "no server hears of it again";
  own.Pump();
  jnl.Flush(after);
  EXPECT_EQ(after.blocks().find(Tid(1)), nullptr);
  EXPECT_TRUE(jnl.OnDisk().empty());
}

// The journal is full when the router's commit of a transaction taken up in
// doubt after a restart arrives: the commit record cannot be written. The
// commit is held: the server is not told, the router's forget does not end
// the transaction, and a restart meanwhile would find it in doubt again.
// Once the journal has room the backend's scan writes the record, and the
// server hears of the commit once it is on disk.
TEST_F(CrmBackendJournal, ACommitTheFullJournalCannotTakeIsHeldUntilThereIsRoom) {
  TestJournal jnl;
  Port port;
  crm_backend before(&port);
  VoteOnDisk(before, jnl, 2);

  jnl.Restart();
  Port p;
  crm_backend after(&p);
  after.set_journal(&jnl);
  OwnRecovery own(&after, &jnl);
  own.Open();
  after.add_server(kFac, kKr, kSrvIpc, kSrvCh, 78, 0);
  own.Recover(kKr);
  after.accept_from_server(Sr());
  auto last_to_server = [&] { return p.To(kSrvIpc, kSrvCh).back().msgtype; };
  auto settle = [&] {
    own.Pump();
    jnl.Flush(after);
    own.Pump();
  };
  ASSERT_EQ(last_to_server(), 4);
  // A router's link test is answered at once while no commit is held ...
  int link_tests = 0;
  after.when_no_commit_held([&] { ++link_tests; });
  EXPECT_EQ(link_tests, 1);

  jnl.Fill();
  after.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr);
  settle();
  EXPECT_EQ(last_to_server(), 4);
  EXPECT_EQ(p.reports, (std::vector<qbx_status_t>{QBX_STS_JOUOVERFL}));
  after.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr))), kTr);
  ASSERT_NE(after.blocks().find(Tid(1)), nullptr);
  // ... and not before the held commit is written, so that no router
  // forgets a transaction whose commit is not on this backend's disk.
  after.when_no_commit_held([&] { ++link_tests; });
  EXPECT_EQ(link_tests, 1);
  uint32_t bad = 0;
  std::vector<crm_jnl_tx> txs = jnl.Recovered(&bad);
  ASSERT_EQ(txs.size(), 1u);
  EXPECT_EQ(txs[0].state, crm_tkj_voted);
  // Still full: the scans keep it held, without reporting it again.
  for (int i = 0; i < 3; ++i) {
    after.scan();
    settle();
  }
  EXPECT_EQ(last_to_server(), 4);
  EXPECT_EQ(p.reports.size(), 1u);
  EXPECT_EQ(link_tests, 1);

  jnl.Unfill();
  after.scan();
  own.Pump();
  EXPECT_EQ(link_tests, 1);
  EXPECT_EQ(last_to_server(), 4);  // the record first
  jnl.Flush(after);
  own.Pump();
  EXPECT_EQ(link_tests, 2);
  EXPECT_EQ(last_to_server(), 7);
  const std::vector<AppMsg> to_server = p.To(kSrvIpc, kSrvCh);
  EXPECT_EQ(std::count_if(to_server.begin(), to_server.end(), [](const AppMsg& a) { return a.msgtype == 7; }), 1);
  txs = jnl.Recovered(&bad);
  ASSERT_EQ(txs.size(), 1u);
  EXPECT_EQ(txs[0].state, crm_tkj_commit);
  after.ack_from_server(Sr());
  settle();
  EXPECT_EQ(after.blocks().find(Tid(1)), nullptr);
  jnl.Flush(after);
  EXPECT_TRUE(jnl.OnDisk().empty());
}

// A transaction this backend commits on its own over two key ranges (each
// vote holds only part of it, so each needs a commit record) when the
// commit records cannot be written: neither the servers nor the router hear
// of the commit until its records are on disk.
TEST_F(CrmBackendJournal, ACommitDecidedHereIsReportedOnlyOnceItsHeldRecordIsOnDisk) {
  be_.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
  Enq(1, 1, "m");
  Enq(2, 2, "n", 1, kKr2);
  Vreq(2);
  be_.accept_from_server(Sr());
  be_.accept_from_server(Sr(1, kSrv2Ch));
  jnl_.Fill();
  jnl_.Flush(be_);  // the votes are on disk: committed here, but not journalled
  EXPECT_EQ(Block()->state, crm_bts_commit);
  EXPECT_EQ(ServerTypes().back(), 4);
  EXPECT_TRUE(port_.Of(crm_tr_vote_from_be).empty());
  be_.scan();
  jnl_.Flush(be_);
  EXPECT_TRUE(port_.Of(crm_tr_vote_from_be).empty());
  jnl_.Unfill();
  be_.scan();
  EXPECT_TRUE(port_.Of(crm_tr_vote_from_be).empty());
  jnl_.Flush(be_);
  EXPECT_EQ(ServerTypes().back(), 7);
  ASSERT_EQ(port_.Of(crm_tr_vote_from_be).size(), 2u);  // a vote for each key range
  for (const auto& v : port_.Of(crm_tr_vote_from_be)) EXPECT_EQ(v.vote.state, crm_tkj_commit);
  std::vector<uint32_t> classes = jnl_.OnDisk();
  EXPECT_EQ(std::count(classes.begin(), classes.end(), crm_jnl_commit), 2);
}

// A commit decided here whose records are on their way to disk, or held
// for want of room: routers that ask meanwhile (an uncertain vote request,
// a new router's request, a router that joins) get no vote showing the
// commit before its records are on disk; then the votes go, once.
TEST_F(CrmBackendJournal, RoutersAskingWhileACommitRecordWaitsHearOfTheCommitOnceItIsOnDisk) {
  ncf_ndb_t* const other_router = reinterpret_cast<ncf_ndb_t*>(&g_nodes[2]);
  be_.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "journal full" : "records being flushed");
    const uint8_t tx = full ? 2 : 1;
    Enq(1, 1, "m", tx);
    Enq(2, 2, "n", tx, kKr2);
    Vreq(2, tx);
    be_.accept_from_server(Sr(tx));
    be_.accept_from_server(Sr(tx, kSrv2Ch));
    if (full) jnl_.Fill();
    const size_t before = port_.Of(crm_tr_vote_from_be).size();
    jnl_.Flush(be_);  // the votes are on disk: committed here
    ASSERT_EQ(Block(tx)->state, crm_bts_commit);
    ASSERT_EQ(port_.Of(crm_tr_vote_from_be).size(), before);
    crm_msg_hdr_t h = Hdr(crm_be_vreq_from_tr, tx);
    h.uncertain = 1;
    be_.vreq_from_tr(kFac, View(crm_build_vreq(h, 2)), kTr);
    EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), before) << "uncertain vote request";
    be_.vreq_from_tr(kFac, View(crm_build_vreq(Hdr(crm_be_vreq_from_tr, tx), 2)), other_router);
    EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), before) << "another router's vote request";
    ASSERT_TRUE(Block(tx)->crp_in_prg);
    be_.ncf_event(17, kFac, other_router);
    EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), before) << "a router joins";
    if (full) {
      jnl_.Unfill();
      be_.scan();  // the held records are written
      EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), before);
    }
    jnl_.Flush(be_);
    EXPECT_EQ(ServerTypes().back(), 7);
    std::vector<crm_msg_view_t> votes = port_.Of(crm_tr_vote_from_be);
    ASSERT_EQ(votes.size(), before + 2) << "a vote for each key range, once";
    for (size_t i = before; i < votes.size(); ++i) EXPECT_EQ(votes[i].vote.state, crm_tkj_commit) << i;
    jnl_.Flush(be_);
    EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), before + 2);
    be_.ack_from_server(Sr(tx));
    be_.ack_from_server(Sr(tx, kSrv2Ch));
    be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, tx))), kTr);
    jnl_.Flush(be_);
    ASSERT_EQ(Block(tx), nullptr);
  }
}

// The router's commit of a transaction whose other message went to another
// backend, with the journal full: the commit record of its part here is
// held. A late part of the transaction votes meanwhile, and the flush of
// that vote checks the transaction's vote again: no vote showing the commit
// reaches the router while its record is not written, and once it is the
// votes go, once.
TEST_F(CrmBackendJournal, NoVoteShowsACommitWhoseRecordIsStillHeld) {
  be_.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
  CommitWithItsRecordHeld(3);
  Enq(2, 2, "late", 1, kKr2);
  Vreq(3);
  ASSERT_EQ(ServerTypes(kSrv2Ch).back(), 4);
  be_.accept_from_server(Sr(1, kSrv2Ch));
  jnl_.Flush(be_);  // the late part's vote is on disk
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), 1u) << "no vote while the commit record is held";
  be_.scan();  // the held record is written
  EXPECT_EQ(ServerTypes().back(), 7);
  std::vector<crm_msg_view_t> votes = port_.Of(crm_tr_vote_from_be);
  ASSERT_EQ(votes.size(), 3u);
  EXPECT_EQ(votes[1].vote.kr_id, kKr);
  EXPECT_EQ(votes[1].vote.state, crm_tkj_commit);
  EXPECT_EQ(votes[2].vote.kr_id, kKr2);
  for (int i = 0; i < 2; ++i) {
    be_.scan();
    jnl_.Flush(be_);
  }
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), 3u) << "sent once";
}

// The same with two late parts, of which one votes while the commit record
// is held and the other has not voted when that record is written: the
// votes wait for the last part's vote, as they would without the held
// record, and no vote of a part still unvoted goes to the router.
TEST_F(CrmBackendJournal, VotesHeldForACommitRecordWaitForEveryPartsVote) {
  constexpr uint32_t kKr3 = 0x01000003, kSrv3Ch = 0x00010003;
  be_.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
  be_.add_server(kFac, kKr3, kSrvIpc, kSrv3Ch, 78, 0);
  CommitWithItsRecordHeld(4);
  Enq(2, 2, "late", 1, kKr2);
  Enq(3, 3, "later", 1, kKr3);
  Vreq(4);
  ASSERT_EQ(ServerTypes(kSrv2Ch).back(), 4);
  ASSERT_EQ(ServerTypes(kSrv3Ch).back(), 4);
  be_.accept_from_server(Sr(1, kSrv3Ch));
  jnl_.Flush(be_);  // the last part's vote is on disk, the middle one has none
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), 1u);
  be_.scan();  // the held record is written
  jnl_.Flush(be_);
  EXPECT_EQ(ServerTypes().back(), 7);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), 1u) << "no vote while a part has not voted";
  be_.accept_from_server(Sr(1, kSrv2Ch));
  jnl_.Flush(be_);
  std::vector<crm_msg_view_t> votes = port_.Of(crm_tr_vote_from_be);
  ASSERT_EQ(votes.size(), 4u);
  for (size_t i = 1; i < votes.size(); ++i) EXPECT_NE(votes[i].vote.state, crm_tkj_enq) << i;
}

// A part whose journal state is DONE already takes a further DONE (its
// server's end once more) as a state its journal cannot go to: traced, and
// nothing is written, deleted or flushed again.
TEST_F(CrmBackendJournal, ADoneRequestInStateDoneIsIgnoredAndTraced) {
  router_test::StartKernel();
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("CRM<*"));
  Enq(1, 1, "m");
  Vreq(2);
  be_.accept_from_server(Sr());
  jnl_.Flush(be_);
  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr);
  be_.ack_from_server(Sr());
  jnl_.Flush(be_);
  ASSERT_NE(Block(), nullptr);
  crm_tx_kr_block* t = Block()->tkbs.front().get();
  ASSERT_EQ(t->jnl_state, crm_tkj_done);
  ASSERT_EQ(t->sr_state, static_cast<uint32_t>(crm_srs_done));
  const std::vector<uint32_t> disk = jnl_.OnDisk();
  const size_t deferred = jnl_.deferred, starts = jnl_.starts;
  trace.Since();
  crm_backend_probe::set_sr_state(be_, t, crm_srs_done);
  const std::vector<std::string> lines = trace.Since();
  trace.Stop();
  EXPECT_EQ(t->jnl_state, crm_tkj_done);
  EXPECT_EQ(jnl_.deferred, deferred) << "a deferred flush asked for again";
  EXPECT_EQ(jnl_.starts, starts);
  jnl_.Flush(be_);
  EXPECT_EQ(jnl_.OnDisk(), disk);
  const std::string text = "crmbe_set_tkb_jnl_state?DONE requested in DONE, ignored, TX " + crm_tid_text(Tid(1));
  EXPECT_NE(netcfg_testing::TraceCapture::Joined(lines).find(text), std::string::npos)
      << netcfg_testing::TraceCapture::Joined(lines);
}

// A server that takes no part in the outcome (bit 1 of its accept's flags)
// is released at once and counted as acknowledged, once; its part's vote is
// journalled and reported once on disk, and the commit that follows sends it
// nothing more. Its journal waits for the commit without a word.
TEST_F(CrmBackendJournal, AServerThatTakesNoPartInTheOutcomeIsDoneAtItsAccept) {
  router_test::StartKernel();
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("CRM<*"));
  rsc_prt_counter_t& c = crm_prt(kKr);
  c = rsc_prt_counter_t{};
  Enq(1, 1, "m");
  Vreq(2);
  ASSERT_EQ(ServerTypes().back(), 4);
  trace.Since();
  crm_sr_request accept = Sr();
  accept.flags = 1;
  be_.accept_from_server(accept);
  crm_tx_kr_block* t = Block()->tkbs.front().get();
  EXPECT_EQ(t->sr_state, static_cast<uint32_t>(crm_srs_done));
  EXPECT_EQ(t->srb_ptr, nullptr) << "the server is still held";
  EXPECT_EQ(c.crm_prt_acks_received, 1u);
  EXPECT_TRUE(port_.Of(crm_tr_vote_from_be).empty()) << "voted before its record is on disk";
  jnl_.Flush(be_);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), 1u);
  EXPECT_NE(std::find(jnl_.OnDisk().begin(), jnl_.OnDisk().end(), crm_jnl_vote), jnl_.OnDisk().end());
  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr);
  jnl_.Flush(be_);
  EXPECT_EQ(t->jnl_state, crm_tkj_done);
  EXPECT_EQ(c.crm_prt_acks_received, 1u);
  EXPECT_EQ(c.crm_prt_acks_outstanding, 0u);
  EXPECT_EQ(ServerTypes(), (std::vector<int32_t>{0, 4})) << "the server heard of the commit";
  const std::string lines = netcfg_testing::TraceCapture::Joined(trace.Since());
  trace.Stop();
  EXPECT_EQ(lines.find("DONE requested in"), std::string::npos) << lines;
}

// A message that comes while its part's vote record is on its way to disk
// finds a part that has voted: refused as a journal state it cannot go to,
// neither journalled nor handed over.
TEST_F(CrmBackendJournal, AMessageWhileTheVoteRecordGoesToDiskIsRefused) {
  router_test::StartKernel();
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("CRM<*"));
  Enq(1, 1, "m");
  Vreq(2);
  be_.accept_from_server(Sr());
  crm_tx_kr_block* t = Block()->tkbs.front().get();
  ASSERT_EQ(t->flush_for, crm_tkj_voted) << "the vote record waits for the disk";
  const uint32_t from_tr = t->enqs_from_tr, to_sr = t->enqs_to_sr;
  const size_t written = jnl_.written.size();
  trace.Since();
  Enq(1, 2, "n");
  EXPECT_EQ(t->enqs_from_tr, from_tr) << "journalled";
  EXPECT_EQ(t->enqs_to_sr, to_sr) << "handed over";
  EXPECT_EQ(jnl_.written.size(), written);
  const std::string lines = netcfg_testing::TraceCapture::Joined(trace.Since());
  trace.Stop();
  EXPECT_NE(lines.find("crmbe_set_tkb_jnl_state?ENQ requested in VOTED, ignored, TX " + crm_tid_text(Tid(1))),
            std::string::npos)
      << lines;
  jnl_.Flush(be_);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), 1u);
}

// What never voted, or aborted, is not taken up at a restart: its records go.
TEST_F(CrmBackendJournal, WhatNeverVotedIsNotTakenUp) {
  Enq(1, 1, "never");
  Enq(1, 1, "aborted", 2);
  Vreq(1, 2);
  be_.accept_from_server(Sr(2));
  jnl_.Flush(be_);
  be_.abort_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_abort_from_tr, 2))), kTr);
  jnl_.Flush(be_);
  uint32_t bad = 0;
  ASSERT_EQ(jnl_.Recovered(&bad).size(), 2u);

  jnl_.Restart();
  Port p;
  crm_backend after(&p);
  after.set_journal(&jnl_);
  OwnRecovery own(&after, &jnl_);
  own.Open();
  EXPECT_EQ(after.blocks().size(), 0u);
  EXPECT_TRUE(p.Of(crm_tr_vreq_from_be).empty());
  jnl_.Flush(after);
  EXPECT_TRUE(jnl_.OnDisk().empty());
}

// Records that do not hold together are left out and counted.
TEST(CrmJournalRecords, RecordsThatDoNotHoldTogether) {
  crm_tx_dx_t dx{};
  dx.tx_id = Tid(1);
  auto enq = [&](uint32_t buflen, const std::string& body) {
    crm_enq_msg_data_t e{kKr, 1, 1, buflen};
    std::vector<uint8_t> d(sizeof e);
    memcpy(d.data(), &e, sizeof e);
    d.insert(d.end(), body.begin(), body.end());
    return crm_jnl_record(crm_jnl_enq, dx, "F", d.data(), d.size());
  };
  crm_vote_msg_data_t v{};
  std::vector<uint8_t> vote = crm_jnl_record(crm_jnl_vote, dx, "F", &v, sizeof v);
  std::vector<uint8_t> commit = crm_jnl_record(crm_jnl_commit, dx, "F", nullptr, 0);
  std::vector<uint8_t> abort = crm_jnl_record(crm_jnl_abort, dx, "F", nullptr, 0);
  std::vector<uint8_t> unnamed = enq(2, std::string("ab\0", 3));
  memset(unnamed.data() + 56, 'x', 32);  // the facility name runs into the data
  crm_tx_dx_t other = dx;
  other.tx_id = Tid(2);
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> recs;  // entry number, record
    size_t txs;
    uint32_t bad;
  } cases[] = {
      {"whole", {{1, enq(2, std::string("ab\0", 3))}, {1, vote}, {1, commit}}, 1, 0},
      {"message longer than its record", {{1, enq(9, std::string("ab\0", 3))}}, 0, 1},
      {"format without its NUL", {{1, enq(2, "abc")}}, 0, 1},
      {"two NULs", {{1, enq(1, std::string("a\0\0", 3))}}, 0, 1},
      {"shorter than a header", {{1, std::vector<uint8_t>(40, 1)}}, 0, 1},
      {"facility name not terminated", {{1, unnamed}}, 0, 1},
      // Its messages deleted when it was done.
      {"vote that begins its entry", {{1, vote}, {1, commit}}, 1, 0},
      {"commit of no entry", {{1, commit}}, 0, 1},
      // Its messages deleted when it was aborted before its vote.
      {"abort that begins its entry", {{1, abort}}, 1, 0},
      {"abort after a commit", {{1, enq(0, std::string("\0", 1))}, {1, vote}, {1, commit}, {1, abort}}, 1, 1},
      {"commit before the vote", {{1, enq(0, std::string("\0", 1))}, {1, commit}}, 1, 1},
      {"vote of the wrong length", {{1, enq(0, std::string("\0", 1))}, {1, commit_like(vote)}}, 1, 1},
      {"another transaction in the entry",
       {{1, enq(0, std::string("\0", 1))}, {1, crm_jnl_record(crm_jnl_vote, other, "F", &v, sizeof v)}}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t i = 0;
    uint32_t bad = 0;
    std::vector<crm_jnl_tx> txs = crm_jnl_gather(
        [&](jnl_je_id_t* id, std::vector<uint8_t>* rec) {
          if (i >= c.recs.size()) return false;
          *id = jnl_je_id_t{c.recs[i].first, 14};
          *rec = c.recs[i].second;
          ++i;
          return true;
        },
        &bad);
    EXPECT_EQ(txs.size(), c.txs);
    EXPECT_EQ(bad, c.bad);
  }
}

// What a restart takes a vote record for: the commit when the vote holds
// every message of the transaction on an unshadowed partition (the backend
// decides that alone, and writes no commit record after it); in doubt
// otherwise, the outcome to be asked for.
TEST(CrmJournalRecords, AVoteThatHoldsTheWholeTransactionIsItsCommit) {
  crm_tx_dx_t dx{};
  dx.tx_id = Tid(1);
  auto enq = [&](uint32_t nr) {
    crm_enq_msg_data_t e{kKr, 1, nr, 0};
    std::vector<uint8_t> d(sizeof e);
    memcpy(d.data(), &e, sizeof e);
    d.push_back(0);
    return crm_jnl_record(crm_jnl_enq, dx, "F", d.data(), d.size());
  };
  struct Case {
    const char* what;
    uint32_t kr_id, messages, nr_kr_enqs, nr_tx_enqs, kr_state;
    int32_t state;
  } cases[] = {
      {"the whole transaction", kKr, 2, 2, 2, crm_krs_active, crm_tkj_commit},
      {"part of the transaction", kKr, 2, 2, 3, crm_krs_active, crm_tkj_voted},
      {"count not known", kKr, 1, 1, 0, crm_krs_active, crm_tkj_voted},
      {"a shadowed primary", kKr, 2, 2, 2, crm_krs_pri_act, crm_tkj_voted},
      {"a shadow primary alone", kKr, 2, 2, 2, crm_krs_pri_lone, crm_tkj_voted},
      {"a call-out key range", (crm_kind_be_callout << 24) | 1, 1, 1, 1, crm_krs_active, crm_tkj_voted},
      {"a message record missing", kKr, 1, 2, 2, crm_krs_active, crm_tkj_voted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    crm_vote_msg_data_t v{};
    v.kr_id = c.kr_id;
    v.first_kr_enq = 1;
    v.nr_kr_enqs = c.nr_kr_enqs;
    v.state = static_cast<int8_t>(crm_tkj_voted);
    v.nr_tx_enqs = c.nr_tx_enqs;
    v.kr_state = static_cast<uint8_t>(c.kr_state);
    std::vector<std::vector<uint8_t>> recs;
    for (uint32_t m = 1; m <= c.messages; ++m) recs.push_back(enq(m));
    recs.push_back(crm_jnl_record(crm_jnl_vote, dx, "F", &v, sizeof v));
    size_t i = 0;
    uint32_t bad = 0;
    std::vector<crm_jnl_tx> txs = crm_jnl_gather(
        [&](jnl_je_id_t* id, std::vector<uint8_t>* rec) {
          if (i >= recs.size()) return false;
          *id = jnl_je_id_t{1, 14};
          *rec = recs[i++];
          return true;
        },
        &bad);
    EXPECT_EQ(bad, 0u);
    ASSERT_EQ(txs.size(), 1u);
    EXPECT_EQ(txs[0].state, c.state);
  }
}

// A server that goes away: its work is retried on the key range's other
// servers, ahead of the work that already waited.
TEST_F(CrmBackend, AServerThatGoesAwayHasItsWorkRetriedFirstOnAnother) {
  be_.add_server(kFac, kKr, kSrvIpc + 1, kSrvCh, 79, 0);
  rsc_prt_counter_t& c = crm_prt(kKr);
  c = rsc_prt_counter_t{};
  Enq(1, 1, "a", 1);  // to the first server
  Enq(1, 1, "b", 2);  // to the second
  Enq(1, 1, "c", 3);  // waits
  Vreq(2, 1);
  ASSERT_EQ(c.crm_prt_vreqs_outstanding, 1u);
  be_.remove_server(kSrvIpc, 0);
  EXPECT_EQ(c.crm_prt_txns_requeued, 1u);
  EXPECT_EQ(c.crm_prt_vreqs_outstanding, 0u);
  EXPECT_EQ(Block(1)->state, crm_bts_deq) << "retried, not aborted";
  EXPECT_TRUE(port_.reports.empty());
  crm_kr_block* k = be_.find_krb(kKr);
  ASSERT_EQ(k->get_sr_wait_q.size(), 2u);
  EXPECT_EQ(k->get_sr_wait_q.front(), Block(1)->tkbs.front().get());
  EXPECT_EQ(k->servers.size(), 1u);
  // The second server, freed by its commit, takes the retried one first:
  // all its messages again, then the prepare.
  crm_sr_request acc = Sr(2);
  acc.ipchdl = kSrvIpc + 1;
  Vreq(1, 2);
  be_.accept_from_server(acc);
  std::vector<int32_t> types;
  for (const AppMsg& a : port_.To(kSrvIpc + 1, kSrvCh))
    if (a.tid == Tid(1)) types.push_back(a.msgtype);
  EXPECT_EQ(types, (std::vector<int32_t>{0, 4}));
  EXPECT_EQ(Block(3)->tkbs.front()->sr_state, crm_srs_wait);
}

// A server that dies after it was told of the commit, before its
// acknowledgement: the next server gets the transaction again, its first
// message marked uncertain, and the commit after its vote.
TEST_F(CrmBackend, ACommitWhoseServerDiedRunsAgainAsUncertain) {
  be_.add_server(kFac, kKr, kSrvIpc + 1, kSrvCh, 79, 0);
  Enq(1, 1, "a", 1);
  Enq(1, 1, "b", 2);  // on the second server, unvoted
  Vreq(1, 1);
  be_.accept_from_server(Sr(1));
  ASSERT_EQ(ServerTypes(), (std::vector<int32_t>{0, 4, 7}));
  be_.remove_server(kSrvIpc, 0);
  // The committed one goes first: the unvoted one leaves the second server.
  auto types_of = [&](uint8_t tx) {
    std::vector<int32_t> types;
    for (const AppMsg& a : port_.To(kSrvIpc + 1, kSrvCh))
      if (a.tid == Tid(tx)) types.push_back(a.msgtype);
    return types;
  };
  EXPECT_EQ(types_of(2), (std::vector<int32_t>{0, 8}));
  EXPECT_EQ(types_of(1), (std::vector<int32_t>{2, 4})) << "its first message marked uncertain, then the prepare";
  crm_sr_request acc = Sr(1);
  acc.ipchdl = kSrvIpc + 1;
  be_.accept_from_server(acc);
  EXPECT_EQ(types_of(1), (std::vector<int32_t>{2, 4, 7}));
  EXPECT_EQ(types_of(2), (std::vector<int32_t>{0, 8, 0})) << "then the other one starts over";
}

// An unvoted transaction survives two dead servers; the third aborts it.
TEST_F(CrmBackend, TheThirdServerToDieUnderATransactionAbortsIt) {
  Enq(1, 1, "a", 1);
  for (uint32_t n = 1; n <= 3; ++n) {
    be_.add_server(kFac, kKr, kSrvIpc + n, kSrvCh, 80, 0);
    be_.remove_server(kSrvIpc + n - 1, 0);
    if (n < 3) {
      ASSERT_EQ(Block(1)->state, crm_bts_deq) << n;
      EXPECT_EQ(port_.To(kSrvIpc + n, kSrvCh).size(), 1u) << "the next server has it";
    }
  }
  EXPECT_EQ(port_.reports, std::vector<qbx_status_t>{QBX_STS_SRVDIED});
  ASSERT_FALSE(port_.Of(crm_tr_vote_from_be).empty());
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).back().hdr.status, QBX_STS_SRVDIED);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).back().vote.state, crm_tkj_abort);
}

// A router's late message for a transaction that has committed here makes
// a part under it; when the servers of that part die, the commit stands
// and the engine goes on: what a peer sends never ends it.
TEST_F(CrmBackend, ALatePartOfACommittedTransactionLeavesTheCommitStanding) {
  Enq(1, 1, "a", 1);
  Vreq(2, 1);
  be_.accept_from_server(Sr(1));
  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr, 1))), kTr);
  ASSERT_EQ(Block(1)->state, crm_bts_commit);
  be_.add_server(kFac, kKr2, kSrvIpc + 10, kSrv2Ch, 81, 0);
  Enq(2, 2, "late", 1, kKr2);
  for (uint32_t n = 1; n <= 3; ++n) {
    be_.add_server(kFac, kKr2, kSrvIpc + 10 + n, kSrv2Ch, 81, 0);
    be_.remove_server(kSrvIpc + 10 + n - 1, 0);
  }
  ASSERT_NE(Block(1), nullptr);
  EXPECT_EQ(Block(1)->state, crm_bts_commit);
  EXPECT_EQ(ServerTypes().back(), 7) << "the committed part's server heard the commit";
}

// A voted transaction of the dead server runs again before the unvoted
// work of the other servers, which is taken from them (DLKTXRES).
TEST_F(CrmBackend, AVotedTransactionOfADeadServerGoesBeforeUnvotedWorkElsewhere) {
  rsc_prt_counter_t& c = VotedBesideUnvotedOnASecondServer();
  ASSERT_EQ(Block(1)->tkbs.front()->jnl_state, crm_tkj_voted);
  be_.remove_server(kSrvIpc, 0);
  EXPECT_EQ(c.crm_prt_txns_requeued, 2u);
  EXPECT_EQ(c.crm_prt_dlktxres_aborts, 1u);
  EXPECT_EQ(c.crm_prt_votes_outstanding, 0u);
  ExpectTheUnvotedOneGaveWayToTheVotedOne();
  EXPECT_EQ(Block(2)->tkbs.front()->sr_state, crm_srs_wait);
  EXPECT_EQ(be_.find_krb(kKr)->get_sr_wait_q.front(), Block(2)->tkbs.front().get());
}

// A process with two server channels in a key range dies, each channel
// with a voted transaction. They run again first, the lower number first
// though its transaction came second; the other servers' unvoted work and
// their VOTED work numbered at or above the dead ones' highest number give
// way (DLKTXRES) and follow in their order; VOTED work numbered below it
// keeps its server. Numbers compare across their wrap.
TEST_F(CrmBackend, TheVotedWorkOfADeadProcessRunsAgainInItsNumbersOrder) {
  const struct {
    const char* name;
    uint32_t low, high, below;  // the dead ones' numbers; one below them
  } kCases[] = {{"plain numbers", 5, 7, 4}, {"numbers across their wrap", 0xFFFFFFFEu, 3, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    be_.ncf_event(3, kFac, kTr);  // a fresh start: the facility's blocks go
    port_.apps.clear();
    be_.add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0);
    be_.add_server(kFac, kKr, kSrvIpc, kSrv2Ch, 77, 0);
    for (uint32_t n = 1; n <= 3; ++n) be_.add_server(kFac, kKr, kSrvIpc + n, kSrvCh, 80 + n, 0);
    rsc_prt_counter_t& counts = crm_prt(kKr);
    counts = rsc_prt_counter_t{};
    // Transaction n's one message of two here goes to the n-th server;
    // all but the third vote, with these numbers.
    const struct {
      uint8_t tx;
      uint32_t ipchdl, channel, csn;
    } kWork[] = {{1, kSrvIpc, kSrvCh, c.high},
                 {2, kSrvIpc, kSrv2Ch, c.low},
                 {3, kSrvIpc + 1, kSrvCh, 0},
                 {4, kSrvIpc + 2, kSrvCh, c.below},
                 {5, kSrvIpc + 3, kSrvCh, c.high}};
    for (const auto& w : kWork) Enq(1, 1, std::string(1, char('a' + w.tx)), w.tx);
    for (const auto& w : kWork) {
      ASSERT_EQ(port_.To(w.ipchdl, w.channel).size(), 1u) << int(w.tx);
      if (!w.csn) continue;
      Vreq(2, w.tx);
      crm_sr_request r = Sr(w.tx, w.channel);
      r.ipchdl = w.ipchdl;
      be_.accept_from_server(r);
      ASSERT_EQ(Block(w.tx)->tkbs.front()->jnl_state, crm_tkj_voted) << int(w.tx);
      Block(w.tx)->tkbs.front()->commit_seq_nr = w.csn;
    }
    be_.remove_server(kSrvIpc, 0);
    EXPECT_EQ(counts.crm_prt_txns_requeued, 4u);
    EXPECT_EQ(counts.crm_prt_dlktxres_aborts, 2u);
    // (After its message, and its prepare when it voted.)
    for (const auto& [tx, at] : {std::pair<uint8_t, size_t>{3, 1}, {5, 2}}) {
      const std::vector<AppMsg> told = port_.To(kSrvIpc + tx - 2, kSrvCh);
      ASSERT_GT(told.size(), at) << int(tx);
      EXPECT_TRUE(told[at].tid == Tid(tx)) << int(tx);
      EXPECT_EQ(told[at].msgtype, 8) << int(tx);
      EXPECT_EQ(told[at].status(), QBX_STS_DLKTXRES) << int(tx);
    }
    crm_tx_kr_block* kept = Block(4)->tkbs.front().get();
    EXPECT_EQ(kept->sr_state, crm_srs_voted) << "numbered below the dead ones: not rescheduled";
    ASSERT_NE(kept->srb_ptr, nullptr);
    EXPECT_EQ(kept->srb_ptr->tkb_ptr, kept);
    // The first server freed takes the lowest number; the rest wait in
    // the order chosen.
    const std::vector<AppMsg> first_freed = port_.To(kSrvIpc + 1, kSrvCh);
    ASSERT_EQ(first_freed.size(), 4u);
    EXPECT_TRUE(first_freed[2].tid == Tid(2));
    std::vector<int> waiting;
    for (const crm_tx_kr_block* t : be_.find_krb(kKr)->get_sr_wait_q) waiting.push_back(t->betb_ptr->tb_txdx.tx_id.bytes[27]);
    EXPECT_EQ(waiting, (std::vector<int>{1, 3, 5}));
  }
}

// An unvoted transaction that another server's death takes from its
// server for the third time is aborted; its server, which lives on, is
// told its work is gone and serves the dead server's voted transaction.
TEST_F(CrmBackend, AThirdDeathTakingATransactionFromALiveServerFreesThatServer) {
  rsc_prt_counter_t& c = VotedBesideUnvotedOnASecondServer();
  Block(2)->tkbs.front()->nr_servers_killed = 2;
  be_.remove_server(kSrvIpc, 0);
  EXPECT_EQ(port_.reports, std::vector<qbx_status_t>{QBX_STS_SRVDIED});
  EXPECT_EQ(Block(2)->state, crm_bts_abort);
  EXPECT_EQ(c.crm_prt_dlktxres_aborts, 1u);
  ExpectTheUnvotedOneGaveWayToTheVotedOne();
  crm_kr_block* k = be_.find_krb(kKr);
  ASSERT_EQ(k->srb_active_q.size(), 1u);
  EXPECT_EQ(k->srb_active_q.front()->tkb_ptr, Block(1)->tkbs.front().get());
}

// The same while the dead server's vote record is still on its way to the
// disk: the part has voted all the same. It runs again first, the unvoted
// work of the other server is taken from it (DLKTXRES), its server's death
// does not count against it as against an unvoted part, and no replay is
// asked for; the router hears its vote once the record is on disk.
TEST_F(CrmBackendJournal, AVoteOnItsWayToDiskOfADeadServerCountsAsVoted) {
  rsc_prt_counter_t& c = VotedBesideUnvotedOnASecondServer();
  crm_tx_kr_block* t = Block(1)->tkbs.front().get();
  ASSERT_EQ(t->flush_for, crm_tkj_voted) << "the vote record waits for the disk";
  be_.remove_server(kSrvIpc, 0);
  EXPECT_EQ(c.crm_prt_txns_requeued, 2u);
  EXPECT_EQ(c.crm_prt_dlktxres_aborts, 1u);
  EXPECT_EQ(t->nr_servers_killed, 0u);
  EXPECT_TRUE(port_.Of(crm_tr_rep_req_from_be).empty());
  ExpectTheUnvotedOneGaveWayToTheVotedOne();
  EXPECT_EQ(be_.find_krb(kKr)->get_sr_wait_q.front(), Block(2)->tkbs.front().get());
  EXPECT_TRUE(port_.Of(crm_tr_vote_from_be).empty()) << "not before its record is on disk";
  jnl_.Flush(be_);
  ASSERT_EQ(port_.Of(crm_tr_vote_from_be).size(), 1u);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be)[0].vote.state, crm_tkj_voted);
}

// The last server of a key range goes: what never voted is replayed by its
// router, or, in the backend call-out's key range, aborted (the call-out is
// missing); what voted waits for the next server, which gets it as a
// recovered transaction.
TEST_F(CrmBackend, WithoutServersLeftUnvotedWorkIsReplayedAndVotedWorkWaits) {
  constexpr uint32_t kCallOut = 0x04000005, kCoCh = 0x00010009;
  Enq(1, 1, "a", 1);
  Enq(1, 1, "b", 2);  // waits
  Vreq(2, 1);
  be_.accept_from_server(Sr(1));
  be_.remove_server(kSrvIpc, kSrvCh);
  ASSERT_EQ(port_.Of(crm_tr_rep_req_from_be).size(), 1u);
  EXPECT_TRUE(port_.Of(crm_tr_rep_req_from_be)[0].hdr.txdx.tx_id == Tid(2));
  EXPECT_EQ(Block(2), nullptr);
  ASSERT_NE(Block(1), nullptr);
  EXPECT_EQ(Block(1)->state, crm_bts_vote);
  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr, 1))), kTr);
  be_.add_server(kFac, kKr, kSrvIpc + 1, kSrvCh, 80, 0);
  std::vector<int32_t> types;
  for (const AppMsg& a : port_.To(kSrvIpc + 1, kSrvCh)) types.push_back(a.msgtype);
  EXPECT_EQ(types, (std::vector<int32_t>{2, 4})) << "uncertain first message, then the prepare";
  crm_sr_request acc = Sr(1);
  acc.ipchdl = kSrvIpc + 1;
  be_.accept_from_server(acc);
  EXPECT_EQ(port_.To(kSrvIpc + 1, kSrvCh).back().msgtype, 7) << "the commit it already had";

  port_.be_callout = true;
  be_.add_server(kFac, kCallOut, kSrvIpc, kCoCh, 79, 0);
  Enq(1, 1, "c", 3);
  ASSERT_EQ(port_.To(kSrvIpc, kCoCh).size(), 1u);
  be_.remove_server(kSrvIpc, kCoCh);
  ASSERT_FALSE(port_.Of(crm_tr_vote_from_be).empty());
  EXPECT_TRUE(port_.Of(crm_tr_vote_from_be).back().hdr.txdx.tx_id == Tid(3));
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).back().hdr.status, QBX_STS_REQCALLUN);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).back().vote.state, crm_tkj_abort);
  EXPECT_EQ(port_.Of(crm_tr_rep_req_from_be).size(), 1u) << "no replay for the call-out's part";
}

// A key range's block goes with its last server, unless it still holds
// work waiting for a server or a state the partition manager set; a new
// block of the key range numbers its commits on from the last one.
TEST_F(CrmBackend, AKeyRangeWithoutServersGoesUnlessItHoldsWorkOrAPartitionState) {
  const struct {
    const char* name;
    std::function<void()> before;  // with the key range's one server
    bool kept;
  } kCases[] = {
      {"nothing in it", [] {}, false},
      {"another server left", [&] { be_.add_server(kFac, kKr, kSrvIpc + 1, kSrvCh, 79, 0); }, true},
      {"a shadow primary", [&] { be_.set_kr_state(kKr, kFac, crm_krs_pri_act, nullptr); }, true},
      {"a voted transaction waiting for the next server",
       [&] {
         Enq(1, 1, "a", 1);
         Vreq(1, 1);
         be_.accept_from_server(Sr(1));
       },
       true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    be_.ncf_event(3, kFac, kTr);  // a fresh start: the facility's blocks go
    be_.add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0);
    c.before();
    be_.find_krb(kKr)->commit_seq_nr = 41;
    be_.remove_server(kSrvIpc, 0);
    crm_kr_block* k = be_.find_krb(kKr);
    ASSERT_EQ(k != nullptr, c.kept);
    if (!k) {
      be_.add_server(kFac, kKr, kSrvIpc + 2, kSrvCh, 80, 0);
      ASSERT_NE(be_.find_krb(kKr), nullptr);
      EXPECT_EQ(be_.find_krb(kKr)->commit_seq_nr, 41u);
      EXPECT_EQ(be_.find_krb(kKr)->servers.size(), 1u);
    }
  }
}

// A part left without servers before it voted goes to be replayed, and the
// transaction's vote is looked at again: the parts here that voted are its
// vote now, which goes to the router.
TEST_F(CrmBackend, APartWithoutServersIsReplayedAndTheVoteOfTheOthersIsSent) {
  be_.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
  Enq(1, 1, "a");
  be_.enq_from_tr(kFac, View(crm_build_enq(Hdr(crm_be_enq_from_tr), crm_enq_msg_data_t{kKr2, 2, 2, 1}, "B", "")), kTr);
  Vreq(2);
  be_.accept_from_server(Sr(1, kSrv2Ch));
  ASSERT_EQ(Block()->state, crm_bts_deq);
  ASSERT_TRUE(port_.Of(crm_tr_vote_from_be).empty());
  be_.remove_server(kSrvIpc, kSrvCh);
  ASSERT_EQ(port_.Of(crm_tr_rep_req_from_be).size(), 1u);
  EXPECT_EQ(port_.Of(crm_tr_rep_req_from_be)[0].kr_id, kKr);
  ASSERT_NE(Block(), nullptr);
  ASSERT_EQ(Block()->tkbs.size(), 1u);
  EXPECT_EQ(Block()->state, crm_bts_vote);
  ASSERT_EQ(port_.Of(crm_tr_vote_from_be).size(), 1u);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be)[0].vote.kr_id, kKr2);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be)[0].vote.state, crm_tkj_voted);
}

// The same, but the router aborts the voted work before a server comes:
// the dead server may have left it prepared in what the range's servers
// share, so the next server is told all the same, its first message marked
// uncertain and then the abort, never a prepare.
TEST_F(CrmBackend, AnAbortOfVotedWorkThatWaitsForAServerIsToldToTheNextOne) {
  Enq(1, 1, "a", 1);
  Vreq(2, 1);
  be_.accept_from_server(Sr(1));
  be_.remove_server(kSrvIpc, kSrvCh);
  crm_msg_hdr_t h = Hdr(crm_be_abort_from_tr, 1);
  h.status = QBX_STS_BELINLOS;
  be_.abort_from_tr(kFac, View(crm_build_hdr_msg(h)), kTr);
  ASSERT_NE(Block(1), nullptr);
  be_.add_server(kFac, kKr, kSrvIpc + 1, kSrvCh, 80, 0);
  const std::vector<AppMsg> told = port_.To(kSrvIpc + 1, kSrvCh);
  std::vector<int32_t> types;
  for (const AppMsg& a : told) types.push_back(a.msgtype);
  ASSERT_EQ(types, (std::vector<int32_t>{2, 8}));
  EXPECT_EQ(told[0].text(), "a");
  EXPECT_EQ(told[1].status(), QBX_STS_BELINLOS);
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, 1))), kTr);
  EXPECT_EQ(Block(1), nullptr);
}

// A voted transaction's server accepts it, its records reach the disk, and
// that server, the key range's only one, ends: a recovery block is left.
// The own journal's block of the facility, open and scanned as at its start.
crm_fr_block* OpenOwnJournal(crm_backend& be, crm_rec_answerer& answerer, TestJournal& jnl, ncf_fdb_t* fac) {
  be.set_answerer(&answerer);
  answerer.be = &be;
  answerer.own_id = NodeId(1);
  answerer.own_set = true;
  crm_fr_block* own = answerer.begin_jnl(NodeId(1), fac, &jnl);
  while (answerer.scan_step(own)) {
  }
  return own;
}

void VotedAndItsOnlyServerEnded(crm_backend& be, TestJournal& jnl, uint32_t ipchdl, uint32_t channel, uint8_t tx) {
  crm_sr_request r;
  r.ipchdl = ipchdl;
  r.channel = channel;
  r.tid = Tid(tx);
  be.accept_from_server(r);
  jnl.Flush(be);
  be.remove_server(ipchdl, 0);
}

// The facility stopped here (3), or this node is no longer one of its
// backends (34): the facility's transactions, key ranges and server blocks
// go without a word to router or servers, the journal keeps their records
// for a later recovery, nothing is left that points at the facility's
// entry, and the partition counters no longer count what went. The
// facility's counters go with its entry (3), not with the role (34).
// Another facility's work goes on.
TEST_F(CrmBackend, TheEndOfAFacilityHereDeletesItsBlocksAndKeepsItsRecords) {
  constexpr uint32_t kKr3 = 0x01000003, kKr4 = 0x01000004, kSrv3Ch = 0x00010003;
  const struct {
    const char* what;
    int32_t event;
    ncf_ndb_t* node;
    bool blocks_go, counters_go;
  } cases[] = {
      {"facility lost", ncf_ev_fac_loss, kSelf, true, true},
      {"own backend role deleted", ncf_ev_be_removed, kSelf, true, false},
      {"another node's backend role deleted", ncf_ev_be_removed, kTr, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Port port;
    TestJournal jnl;
    crm_backend be(&port);
    be.set_journal(&jnl);
    auto fac = std::make_unique<ncf_fdb_t>();
    std::snprintf(fac->fdb_f_name, sizeof fac->fdb_f_name, "FAC2");
    rsc_prt_counter_t& prt = crm_prt(kKr3);
    prt = rsc_prt_counter_t{};
    be.add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0);
    be.add_server(fac.get(), kKr3, kSrvIpc, kSrv3Ch, 77, 0);
    be.add_server(fac.get(), kKr4, kSrvIpc + 1, kSrv3Ch, 78, 0);
    // The own journal's block of the facility, open as at its start.
    crm_rec_answerer answerer{[](const qrm_rsp_id_t&, const std::vector<uint8_t>&) {}, nullptr};
    crm_fr_block* own = OpenOwnJournal(be, answerer, jnl, fac.get());
    auto enq = [&](ncf_fdb_t* f, uint8_t tx, uint32_t kr, uint32_t nr, const std::string& data) {
      const crm_enq_msg_data_t d{kr, 1, nr, uint32_t(data.size())};
      be.enq_from_tr(f, View(crm_build_enq(Hdr(crm_be_enq_from_tr, tx), d, data.data(), "")), kTr);
    };
    enq(kFac, 1, kKr, 1, "a");        // another facility's
    enq(fac.get(), 2, kKr3, 1, "b");  // on the facility's server
    enq(fac.get(), 3, kKr3, 1, "c");  // waiting for it
    be.vreq_from_tr(fac.get(), View(crm_build_vreq(Hdr(crm_be_vreq_from_tr, 2), 1)), kTr);
    // Voted, and its key range's only server ended: a recovery block.
    enq(fac.get(), 4, kKr4, 1, "d");
    be.vreq_from_tr(fac.get(), View(crm_build_vreq(Hdr(crm_be_vreq_from_tr, 4), 2)), kTr);
    VotedAndItsOnlyServerEnded(be, jnl, kSrvIpc + 1, kSrv3Ch, 4);
    ASSERT_NE(be.blocks().find(Tid(4)), nullptr);
    ASSERT_EQ(be.blocks().find(Tid(4))->trbs.size(), 1u);
    ASSERT_EQ(own->trbs.size(), 1u);
    ASSERT_EQ(prt.crm_prt_vreqs_outstanding, 1u);
    const std::vector<uint32_t> on_disk = jnl.OnDisk();
    ASSERT_EQ(on_disk.size(), 5u);
    port.sent.clear();
    port.apps.clear();

    be.ncf_event(c.event, fac.get(), c.node);

    auto of_facility = [&] {
      uint32_t n = 0;
      be.blocks().for_each([&](crm_be_tx_block* b) { n += b->fac_id == fac.get(); });
      return n;
    };
    EXPECT_EQ(of_facility(), c.blocks_go ? 0u : 3u);
    // The recovery block stays the journal's, and no longer its transaction's.
    ASSERT_EQ(own->trbs.size(), 1u);
    EXPECT_EQ(own->trbs.front().betb_ptr == nullptr, c.blocks_go);
    EXPECT_EQ(be.find_krb(kKr3) == nullptr, c.blocks_go);
    EXPECT_EQ(prt.crm_prt_vreqs_outstanding, c.blocks_go ? 0u : 1u);
    // (The facility's counters are its entry's, which goes after the event.)
    EXPECT_EQ(be.counters(fac.get()).tx_rq_enqs, 3u);
    EXPECT_EQ(jnl.OnDisk(), on_disk);
    EXPECT_TRUE(port.sent.empty());
    EXPECT_TRUE(port.apps.empty());
    ASSERT_NE(be.blocks().find(Tid(1)), nullptr);
    if (!c.blocks_go) continue;

    // What comes after the entry went finds nothing of it.
    answerer.close_jnl(NodeId(1), fac.get());
    fac.reset();
    be.reply_from_server(Sr(2, kSrv3Ch));
    be.accept_from_server(Sr(2, kSrv3Ch));
    be.remove_server(kSrvIpc, kSrv3Ch);
    for (int i = 0; i < 3; ++i) be.scan();
    EXPECT_TRUE(port.sent.empty());
    EXPECT_TRUE(port.apps.empty());
    enq(kFac, 1, kKr, 2, "a2");
    ASSERT_EQ(port.To(kSrvIpc, kSrvCh).size(), 1u);
    EXPECT_EQ(port.To(kSrvIpc, kSrvCh)[0].text(), "a2");
  }
}

// The end of a facility here deletes a recovery block that never voted or
// whose outcome is carried out together with its journal entry; a block that still holds a
// vote, a commit not yet done, a primary's done its secondary has to see,
// or an abort a server may hold prepared keeps its entry for a later
// recovery. A recovery block made after a server's end names its key range
// in the journal's form (a partition's with kind 5).
TEST_F(CrmBackend, TheEndOfAFacilityDeletesTheRecoveryBlocksThatAreCarriedOutWithTheirEntries) {
  constexpr uint32_t kKr4 = 0x01000004, kSrv4Ch = 0x00010004;
  // A recovery block in `state`, made when the key range's only server
  // ended after its vote, and the facility's end.
  auto facility_ends_with = [&](int32_t state, bool voted, bool entry_goes) {
    TestJournal jnl;
    Port port;
    crm_backend be(&port);
    be.add_server(kFac, kKr4, kSrvIpc + 1, kSrv4Ch, 78, 0);
    be.set_journal(&jnl);
    crm_rec_answerer answerer{[](const qrm_rsp_id_t&, const std::vector<uint8_t>&) {}, nullptr};
    crm_fr_block* own = OpenOwnJournal(be, answerer, jnl, kFac);
    const crm_enq_msg_data_t d{kKr4, 1, 1, 1};
    be.enq_from_tr(kFac, View(crm_build_enq(Hdr(crm_be_enq_from_tr, 4), d, "d", "")), kTr);
    be.vreq_from_tr(kFac, View(crm_build_vreq(Hdr(crm_be_vreq_from_tr, 4), 1)), kTr);
    VotedAndItsOnlyServerEnded(be, jnl, kSrvIpc + 1, kSrv4Ch, 4);
    ASSERT_EQ(own->trbs.size(), 1u);
    crm_tr_block& r = own->trbs.front();
    EXPECT_EQ(r.kr_id, 0x05000004u);
    r.state = state;
    r.tx.voted = voted;
    const std::vector<uint32_t> on_disk = jnl.OnDisk();
    ASSERT_FALSE(on_disk.empty());

    be.ncf_event(ncf_ev_fac_loss, kFac, kSelf);
    jnl.Flush(be);

    EXPECT_EQ(be.blocks().find(Tid(4)), nullptr);
    EXPECT_EQ(own->trbs.size(), entry_goes ? 0u : 1u);
    EXPECT_EQ(jnl.OnDisk().empty(), entry_goes);
    if (!entry_goes) {
      EXPECT_EQ(jnl.OnDisk(), on_disk);
    }
    answerer.close_jnl(NodeId(1), kFac);
  };
  const struct {
    const char* what;
    int32_t state;
    bool voted;  // the entry holds a vote
    bool entry_goes;
  } cases[] = {
      {"voted", crm_tkj_voted, true, false},         {"committed", crm_tkj_commit, true, false},
      {"primary done", crm_tkj_pri_done, true, false}, {"secondary done", crm_tkj_sec_done, true, false},
      {"aborted after its vote", crm_tkj_abort, true, false}, {"aborted", crm_tkj_abort, false, true},
      {"done", crm_tkj_done, true, true},        {"never voted", crm_tkj_enq, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    facility_ends_with(c.state, c.voted, c.entry_goes);
  }
}

// A router joins a backend whose transactions have none: one that still
// holds a key-range part asks it for the outcome; one left with nothing but
// recovery blocks tells it its state (their votes), as a recovery.
TEST_F(CrmBackend, ARouterThatJoinsIsAskedOrToldByWhatTheTransactionHolds) {
  constexpr uint32_t kKr4 = 0x01000004, kSrv4Ch = 0x00010004;
  Port port;
  TestJournal jnl;
  crm_backend be(&port);
  be.set_journal(&jnl);
  be.add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0);
  be.add_server(kFac, kKr4, kSrvIpc + 1, kSrv4Ch, 78, 0);
  crm_rec_answerer answerer{[](const qrm_rsp_id_t&, const std::vector<uint8_t>&) {}, nullptr};
  OpenOwnJournal(be, answerer, jnl, kFac);
  auto enq = [&](uint8_t tx, uint32_t kr, const std::string& data) {
    const crm_enq_msg_data_t d{kr, 1, 1, uint32_t(data.size())};
    be.enq_from_tr(kFac, View(crm_build_enq(Hdr(crm_be_enq_from_tr, tx), d, data.data(), "")), kTr);
  };
  enq(1, kKr, "a");  // a key-range part, on its server
  // Voted, and its key range's only server ended: a recovery block alone.
  enq(4, kKr4, "d");
  be.vreq_from_tr(kFac, View(crm_build_vreq(Hdr(crm_be_vreq_from_tr, 4), 1)), kTr);
  VotedAndItsOnlyServerEnded(be, jnl, kSrvIpc + 1, kSrv4Ch, 4);
  crm_be_tx_block* const parts = be.blocks().find(Tid(1));
  crm_be_tx_block* const recovered = be.blocks().find(Tid(4));
  ASSERT_NE(parts, nullptr);
  ASSERT_NE(recovered, nullptr);
  ASSERT_FALSE(parts->tkbs.empty());
  ASSERT_TRUE(recovered->tkbs.empty());
  ASSERT_EQ(recovered->trbs.size(), 1u);
  // Neither is bound to a router now.
  parts->tr_ndbptr = recovered->tr_ndbptr = nullptr;
  parts->crp_in_prg = recovered->crp_in_prg = 0;
  port.sent.clear();

  be.ncf_event(ncf_ev_be_rtr_gain, kFac, kTr);

  const struct {
    const char* what;
    uint8_t tx;
    uint8_t code;  // what goes to the router
  } cases[] = {{"a key-range part", 1, crm_tr_vreq_from_be}, {"recovery blocks only", 4, crm_tr_vote_from_be}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> codes;
    for (const auto& m : port.sent) {
      crm_msg_view_t v;
      ASSERT_TRUE(crm_read_msg(m.first.data(), m.first.size(), &v, nullptr));
      if (v.hdr.txdx.tx_id == Tid(c.tx)) {
        codes.push_back(v.hdr.code);
        EXPECT_EQ(m.second, kTr);
      }
    }
    EXPECT_EQ(codes, std::vector<uint8_t>{c.code});
    EXPECT_EQ(be.blocks().find(Tid(c.tx))->crp_in_prg, 1u);
  }
  answerer.close_jnl(NodeId(1), kFac);
}

TEST_F(CrmBackend, MessagesWithoutAKeyRangeOrTransactionAreNotKept) {
  Enq(1, 1, "m", 1, kKr2);  // no server declared for this key range
  ASSERT_EQ(port_.Of(crm_tr_rep_req_from_be).size(), 1u);
  EXPECT_EQ(port_.Of(crm_tr_rep_req_from_be)[0].kr_id, kKr2);
  EXPECT_EQ(Block(), nullptr);
  Enq(1, 2, "m", 5);  // not a first message of an unknown transaction
  EXPECT_EQ(Block(5), nullptr);
  // Requests naming another server's channel or no transaction are ignored.
  Enq(1, 1, "m", 6);
  be_.accept_from_server(Sr(6, kSrv2Ch));
  be_.ack_from_server(Sr(9));
  EXPECT_EQ(Block(6)->state, crm_bts_deq);
}

// A facility with the backend call-out: every message of a transaction
// also goes, in one key-range transaction, to the call-out server, whose
// vote the backend's vote waits for but never reports.
TEST_F(CrmBackend, TheBackendCallOutSeesEveryMessageOfTheTransaction) {
  constexpr uint32_t kCallOut = 0x04000005, kCoCh = 0x00010009;
  port_.be_callout = true;
  be_.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
  be_.add_server(kFac, kCallOut, kSrvIpc, kCoCh, 79, 0);
  rsc_prt_counter_t& co = *rsc_counters(kCallOut);
  co = rsc_prt_counter_t{};
  Enq(1, 1, "one");
  Enq(2, 2, "two", 1, kKr2);
  EXPECT_EQ(ServerTypes(kCoCh), (std::vector<int32_t>{0, 1}));
  // One key-range transaction started in the call-out's key range; the
  // first message of the second partition is no start of it.
  EXPECT_EQ(co.crm_prt_starts_received, 1u);
  EXPECT_EQ(co.crm_prt_enqs_received, 2u);
  EXPECT_EQ(port_.To(kSrvIpc, kCoCh)[1].text(), "two");
  EXPECT_EQ(Block()->tkbs.size(), 3u);
  Vreq(2);
  be_.accept_from_server(Sr(1, kSrvCh));
  be_.accept_from_server(Sr(1, kSrv2Ch));
  EXPECT_EQ(Block()->state, crm_bts_deq) << "the call-out has not voted";
  crm_sr_request reply = Sr(1, kCoCh);
  reply.data = {'c'};
  be_.reply_from_server(reply);
  EXPECT_EQ(port_.Of(crm_tr_enq_from_be).back().enq.first_kr_enq, 0u);
  be_.accept_from_server(Sr(1, kCoCh));
  EXPECT_EQ(Block()->state, crm_bts_commit);  // wholly here and unshadowed
  for (const crm_msg_view_t& v : port_.Of(crm_tr_vote_from_be)) EXPECT_NE(crm_kr_kind(v.vote.kr_id), 4u);
  EXPECT_EQ(ServerTypes(kCoCh).back(), 7);
}

TEST_F(CrmBackend, AMissingCallOutServerAbortsTheTransaction) {
  port_.be_callout = true;
  Enq(1, 1, "one");
  ASSERT_FALSE(port_.Of(crm_tr_vote_from_be).empty());
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).back().hdr.status, QBX_STS_REQCALLUN);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).back().vote.state, crm_tkj_abort);
  // A router call-out message without its server's key range is not kept,
  // and no replay is asked for it.
  port_.be_callout = false;
  Enq(1, 1, "one", 2, crm_kind_tr_callout << 24);
  EXPECT_EQ(Block(2), nullptr);
  EXPECT_TRUE(port_.Of(crm_tr_rep_req_from_be).empty());
}

// A commit for a transaction of which one part here never voted commits
// the part that did and aborts the other towards its server (with the
// reason QBX_STS_COMMIT); a part that has voted is told to the router as
// ENQ until every part of the transaction here has voted.
TEST_F(CrmBackend, ACommitAbortsTheNeverVotedPartAndAVotedPartIsEnqUntilAllHaveVoted) {
  be_.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
  Enq(1, 1, "one");
  Enq(2, 2, "two", 1, kKr2);
  Vreq(3);  // a third message went to another backend
  be_.accept_from_server(Sr(1, kSrvCh));
  ASSERT_EQ(Block()->state, crm_bts_deq);
  crm_tx_kr_block* voted = nullptr;
  for (auto& t : Block()->tkbs)
    if (t->krb_ptr->kr_id == kKr) voted = t.get();
  ASSERT_NE(voted, nullptr);
  ASSERT_EQ(voted->jnl_state, crm_tkj_voted);
  // An uncertain router asks for the votes.
  crm_msg_hdr_t h = Hdr(crm_be_vreq_from_tr);
  h.uncertain = 1;
  const size_t before = port_.Of(crm_tr_vote_from_be).size();
  be_.vreq_from_tr(kFac, View(crm_build_vreq(h, 3)), kTr);
  const std::vector<crm_msg_view_t> votes = port_.Of(crm_tr_vote_from_be);
  ASSERT_EQ(votes.size(), before + 2);
  for (size_t i = before; i < votes.size(); ++i) {
    SCOPED_TRACE(votes[i].vote.kr_id);
    EXPECT_EQ(votes[i].vote.state, crm_tkj_enq);
  }

  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr);
  EXPECT_EQ(ServerTypes(kSrvCh).back(), 7) << "the voted part commits";
  EXPECT_EQ(ServerTypes(kSrv2Ch).back(), 8) << "the part that never voted is aborted";
  ASSERT_NE(Block(), nullptr);
  EXPECT_EQ(Block()->state, crm_bts_commit);
  for (auto& t : Block()->tkbs) {
    SCOPED_TRACE(t->krb_ptr->kr_id);
    if (t->krb_ptr->kr_id != kKr2) continue;
    EXPECT_TRUE(t->doomed);
    EXPECT_EQ(t->rsnsts, static_cast<uint32_t>(QBX_STS_COMMIT));
    EXPECT_EQ(t->sr_state, crm_srs_abort);
  }
}

// What the backend leaves out or is told against its state it traces: the
// call-out part that has no vote, a forget before the outcome (which it
// obeys), a commit of an aborted transaction (which it ignores), a first
// message that is there already, a reply sent after the part voted and a
// deadlock check that stops here.
class CrmBackendTrace : public CrmBackend {
 protected:
  void SetUp() override {
    CrmBackend::SetUp();
    router_test::StartKernel();
    if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
    ASSERT_TRUE(trace_.Start("CRM<*"));
  }
  void TearDown() override { trace_.Stop(); }
  ::testing::AssertionResult Traced(const std::string& text) {
    const std::vector<std::string> lines = trace_.Since();
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no line with \"" << text << "\" in\n"
                                         << netcfg_testing::TraceCapture::Joined(lines);
  }
  netcfg_testing::TraceCapture trace_;
};

TEST_F(CrmBackendTrace, WhatIsLeftOutOrIgnoredIsTraced) {
  constexpr uint32_t kCallOut = 0x04000001, kCoCh = 0x00010009;
  trace_.Since();
  {
    SCOPED_TRACE("a call-out part has no vote");
    port_.be_callout = true;
    be_.add_server(kFac, kCallOut, kSrvIpc, kCoCh, 79, 0);
    Enq(1, 1, "one", 1);
    crm_msg_hdr_t h = Hdr(crm_be_vreq_from_tr, 1);
    h.uncertain = 1;
    be_.vreq_from_tr(kFac, View(crm_build_vreq(h, 1)), kTr);
    for (const crm_msg_view_t& v : port_.Of(crm_tr_vote_from_be)) EXPECT_NE(v.vote.kr_id, kCallOut);
    EXPECT_TRUE(Traced("crmbe_send_tx_state?no vote for the BE callout KR 04000001 of TX 61616161,"));
    port_.be_callout = false;
  }
  {
    SCOPED_TRACE("a forget before the outcome");
    Enq(1, 1, "m", 2);
    be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, 2))), kTr);
    EXPECT_TRUE(Traced("crmbe_forget_from_tr?forget before any commit or abort obeyed, DEQ    TX 61616161,"));
    ASSERT_NE(Block(2), nullptr);
    EXPECT_TRUE(Block(2)->forget_in_prg);
  }
  {
    SCOPED_TRACE("a commit of an aborted transaction");
    Enq(1, 1, "m", 3);
    crm_msg_hdr_t a = Hdr(crm_be_abort_from_tr, 3);
    a.status = QBX_STS_REQABOTX;
    a.rsnsts = 0x20;
    be_.abort_from_tr(kFac, View(crm_build_hdr_msg(a)), kTr);
    ASSERT_NE(Block(3), nullptr);
    trace_.Since();
    be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr, 3))), kTr);
    char want[160];
    std::snprintf(want, sizeof want, "crmbe_commit_from_tr?commit ignored, aborted (reason %08X, status %08X) TX ",
                  Block(3)->rsnsts, static_cast<uint32_t>(QBX_STS_REQABOTX));
    EXPECT_TRUE(Traced(want));
    EXPECT_EQ(Block(3)->state, crm_bts_abort);
  }
  {
    SCOPED_TRACE("a first message again");
    be_.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
    Enq(1, 1, "m", 4, kKr2);
    trace_.Since();
    Enq(1, 1, "m", 4, kKr2);
    EXPECT_TRUE(Traced("crmbe_create_tkb?TKB already exists for TX 61616161,"));
    EXPECT_EQ(Block(4)->tkbs.size(), 1u);
  }
  {
    SCOPED_TRACE("a reply after the vote");
    Vreq(2, 4);
    be_.accept_from_server(Sr(4, kSrv2Ch));
    ASSERT_EQ(Block(4)->tkbs.front()->jnl_state, crm_tkj_voted);
    trace_.Since();
    be_.reply_from_server(Sr(4, kSrv2Ch));
    EXPECT_TRUE(Traced("crmbe_cb_reply_from_server?reply 1 of TX 61616161,"));
  }
  {
    SCOPED_TRACE("a deadlock check that goes no further");
    trace_.Since();
    be_.dlk_chk_from_tr(kFac, View(crm_build_dlk_chk(Hdr(crm_be_dlk_chk_from_tr, 4), Tid(4))), kTr);
    EXPECT_TRUE(port_.Of(crm_tr_dlk_chk_from_be).empty());
    EXPECT_TRUE(Traced("crmbe_dlk_chk_from_tr?check of TX 61616161,"));
  }
}

// A transaction that goes with its facility is traced with its state's name.
// What the backend does with the work of a dead server it traces in the
// operator's words, each text the end of its line, named by the routine
// that found it.
TEST_F(CrmBackendTrace, TheWorkOfADeadServerIsTracedInItsOwnWords) {
  constexpr uint32_t kCallOut = 0x04000005, kCoCh = 0x00010009, kSrvBCh = 0x00010007;
  const struct {
    const char* text;
    std::function<void()> act;
  } cases[] = {
      {"find_dead_voted_txs?voted TX found on dead server",
       [&] {
         be_.add_server(kFac, kKr, kSrvIpc, kSrvBCh, 79, 0);
         Enq(1, 1, "a", 1);
         Vreq(1, 1);
         be_.accept_from_server(Sr(1));
         be_.remove_server(kSrvIpc, kSrvCh);  // the other server is left
       }},
      {"req_replay_or_recovery?all KR servers died, unvoted, request replay",
       [&] {
         Enq(1, 1, "b", 2);
         be_.remove_server(kSrvIpc, kSrvBCh);
       }},
      {"req_replay_or_recovery?all KR (BE callout) servers died, unvoted, aborting",
       [&] {
         port_.be_callout = true;
         be_.add_server(kFac, kCallOut, kSrvIpc, kCoCh, 79, 0);
         Enq(1, 1, "c", 3);
         be_.remove_server(kSrvIpc, kCoCh);
         port_.be_callout = false;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    trace_.Since();
    c.act();
    const std::vector<std::string> lines = trace_.Since();
    EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(lines, {c.text})) << netcfg_testing::TraceCapture::Joined(lines);
  }
}

TEST_F(CrmBackendTrace, ATransactionGoneWithItsFacilityIsTracedWithItsStatesName) {
  Enq(1, 1, "m", 1);
  trace_.Since();
  be_.ncf_event(ncf_ev_fac_loss, kFac, nullptr);
  EXPECT_EQ(Block(1), nullptr);
  EXPECT_TRUE(Traced(" deleted in state DEQ   "));
}

// A journal state that the part's state does not lead to is ignored and
// traced: a server that votes again on a part its journal holds voted
// (taken up after a restart).
TEST_F(CrmBackendTrace, AJournalStateThePartsStateDoesNotLeadToIsTraced) {
  TestJournal jnl;
  Port port;
  crm_backend before(&port);
  VoteOnDisk(before, jnl, 2);
  jnl.Restart();
  Port after_port;
  crm_backend after(&after_port);
  after.set_journal(&jnl);
  OwnRecovery own(&after, &jnl);
  own.Open();
  after.add_server(kFac, kKr, kSrvIpc, kSrvCh, 78, 0);
  own.Recover(kKr);
  trace_.Since();
  after.accept_from_server(Sr());
  EXPECT_TRUE(Traced("crmbe_set_tkb_jnl_state?VOTED requested in VOTED, ignored, TX 61616161,"));
}

// A message for a part whose journal no longer takes messages (voted, or
// aborted) is a journal state that part cannot go to: traced as such, and
// neither journalled nor handed over; a message already journalled is
// traced as a duplicate.
TEST_F(CrmBackendTrace, AMessageForAPartPastTakingMessagesIsTracedAsARefusedState) {
  struct Case {
    uint8_t tx;
    const char* name;
    std::function<void()> before;
    std::string text;
  };
  const std::vector<Case> cases{
      {1, "voted",
       [&] {
         Enq(1, 1, "m", 1);
         Vreq(2, 1);
         be_.accept_from_server(Sr(1));
       },
       "crmbe_set_tkb_jnl_state?ENQ requested in VOTED, ignored, TX " + crm_tid_text(Tid(1))},
      {2, "aborted",
       [&] {
         Enq(1, 1, "m", 2);
         be_.abort_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_abort_from_tr, 2))), kTr);
       },
       "crmbe_set_tkb_jnl_state?ENQ requested in ABORT, ignored, TX " + crm_tid_text(Tid(2))},
      {3, "a repeat",
       [&] {
         Enq(1, 1, "m", 3);
         Enq(1, 2, "n", 3);
       },
       "crmbe_enq_from_tr?message 2 of TX " + crm_tid_text(Tid(3)) + " dropped as a duplicate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    ASSERT_NE(Block(c.tx), nullptr);
    crm_tx_kr_block* t = Block(c.tx)->tkbs.front().get();
    const uint32_t from_tr = t->enqs_from_tr, to_sr = t->enqs_to_sr;
    trace_.Since();
    Enq(1, 2, "n", c.tx);
    EXPECT_TRUE(Traced(c.text));
    ASSERT_NE(Block(c.tx), nullptr);
    EXPECT_EQ(t->enqs_from_tr, from_tr) << "journalled";
    EXPECT_EQ(t->enqs_to_sr, to_sr) << "handed over";
  }
}

// A shadow secondary's read-only part, which no server of it runs, is done
// with its server at the primary's vote; before its own vote request that
// is no end of its journal side, which it traces, and it ends at the
// router's commit as ever.
TEST_F(CrmBackendTrace, AJournalEndBeforeThePartVotedIsTracedAsIgnored) {
  crm_kr_block* k = be_.find_krb(kKr);
  ASSERT_NE(k, nullptr);
  k->kr_state = crm_krs_sec_act;
  be_.put_kr_srs_in_shd_sec_q(k);
  crm_msg_hdr_t h = Hdr(crm_be_enq_from_tr, 1);
  h.rsnsts = CRM_F_READONLY;
  be_.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 1, 1, 1}, "r", "")), kTr);
  trace_.Since();
  crm_vote_msg_data_t d{};
  d.kr_id = kKr;
  d.first_kr_enq = 1;
  d.state = crm_tkj_voted;
  d.commit_seq_nr = 5;
  d.kr_state = crm_krs_pri_act;
  be_.pri_vote_from_tr(kFac, View(crm_build_vote(Hdr(crm_be_pri_vote_from_tr, 1), d)), kTr);
  ASSERT_NE(Block(1), nullptr);
  EXPECT_EQ(Block(1)->tkbs.front()->sr_state, crm_srs_done);
  EXPECT_EQ(Block(1)->tkbs.front()->jnl_state, crm_tkj_enq);
  EXPECT_TRUE(Traced("crmbe_set_tkb_jnl_state?DONE requested in ENQ, ignored, TX 61616161,"));
  Vreq(2);
  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr, 1))), kTr);
  ASSERT_NE(Block(1), nullptr);
  EXPECT_EQ(Block(1)->tkbs.front()->jnl_state, crm_tkj_done);
}

// What the backend leaves alone for want of server work it traces with the
// server state's name: a part rescheduled that holds no server; an accept
// of a part not asked to vote (a server that voted as its part was
// rescheduled); and an accept for no part at all.
TEST_F(CrmBackendTrace, WhatFindsNoServerWorkIsTracedWithTheServerStatesName) {
  const auto tid = [](uint8_t tx) { return crm_tid_text(Tid(tx)); };
  auto part = [this](uint8_t tx) { return Block(tx)->tkbs.front().get(); };
  const TracedCase cases[] = {
      {"a part waiting for a server",
       [&] {
         Enq(1, 1, "a", 1);
         Enq(1, 1, "b", 2);  // waits behind transaction 1
         ASSERT_EQ(part(2)->sr_state, crm_srs_wait);
         crm_backend_probe::reschedule(be_, part(2));
         EXPECT_EQ(part(2)->sr_state, crm_srs_wait);
       },
       "crmbe_reschedule_tkb?TX " + tid(2) + " not rescheduled in server state WAIT"},
      {"an aborted part",
       [&] {
         crm_msg_hdr_t a = Hdr(crm_be_abort_from_tr, 2);
         a.status = QBX_STS_REQABOTX;
         be_.abort_from_tr(kFac, View(crm_build_hdr_msg(a)), kTr);
         ASSERT_EQ(part(2)->sr_state, crm_srs_abort);
         crm_backend_probe::reschedule(be_, part(2));
       },
       "crmbe_reschedule_tkb?TX " + tid(2) + " not rescheduled in server state ABORT"},
      {"an accept before the prepare",
       [&] {
         ASSERT_EQ(part(1)->sr_state, crm_srs_deq);
         be_.accept_from_server(Sr(1));
         EXPECT_EQ(part(1)->sr_state, crm_srs_deq);
         EXPECT_EQ(part(1)->jnl_state, crm_tkj_enq);
       },
       "crmbe_cb_accept_from_server?TX " + tid(1) + " rescheduled (DEQ), accept ignored"},
      {"an accept for no part", [&] { be_.accept_from_server(Sr(9)); },
       "crmbe_cb_accept_from_server?no key-range transaction for TX " + tid(9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    trace_.Since();
    c.act();
    EXPECT_TRUE(Traced(c.line));
  }
}

// A vote asked for again while the part's vote record is still on its way
// to disk (its server, rescheduled, voted once more) asks for the journal
// state the part is in: traced as refused, as it is once the record is
// there; the transaction votes once, when it is on disk.
TEST_F(CrmBackendTrace, AVoteAgainWhileTheVoteRecordGoesToDiskIsTracedAsRefused) {
  TestJournal jnl;
  be_.set_journal(&jnl);
  Enq(1, 1, "m");
  Vreq(2);
  be_.accept_from_server(Sr());
  crm_tx_kr_block* t = Block()->tkbs.front().get();
  ASSERT_EQ(t->flush_for, crm_tkj_voted);
  crm_backend_probe::reschedule(be_, t);
  ASSERT_EQ(t->sr_state, crm_srs_vreq) << "the server has the part again and is asked to vote";
  trace_.Since();
  be_.accept_from_server(Sr());
  EXPECT_TRUE(Traced("crmbe_set_tkb_jnl_state?VOTED requested in VOTED, ignored, TX 61616161,"));
  EXPECT_EQ(t->sr_state, crm_srs_voted);
  EXPECT_TRUE(port_.Of(crm_tr_vote_from_be).empty());
  jnl.Flush(be_);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size(), 1u);
  be_.set_journal(nullptr);
}

// Messages that gathered while the transaction waited for a server go out
// in a nested chain of at most 11 per event; the scan hands over the rest.
TEST_F(CrmBackend, NestedSendsStopAtElevenAndTheScanHandsOverTheRest) {
  Enq(1, 1, "busy", 1);  // holds the only server
  for (uint32_t n = 1; n <= 30; ++n) Enq(1, n, "m" + std::to_string(n), 2);
  Vreq(30, 2);
  Vreq(1, 1);
  be_.accept_from_server(Sr(1));  // its commit frees the server for the waiting one
  auto sent_to_2 = [&] {
    std::vector<std::string> texts;
    for (const AppMsg& a : port_.To(kSrvIpc, kSrvCh))
      if (a.tid == Tid(2)) texts.push_back(a.text());
    return texts;
  };
  ASSERT_EQ(sent_to_2().size(), 11u);
  EXPECT_EQ(sent_to_2()[10], "m11");
  be_.scan();
  std::vector<std::string> all = sent_to_2();
  ASSERT_EQ(all.size(), 31u) << "the rest, then the prepare";
  for (uint32_t n = 1; n <= 30; ++n) EXPECT_EQ(all[n - 1], "m" + std::to_string(n));
  EXPECT_EQ(ServerTypes().back(), 4);
}

// One pass of the send queue hands over at most 101 messages, taking the
// waiting transactions in turn.
TEST_F(CrmBackend, OnePassOfTheSendQueueHandsOverAtMost101Messages) {
  Enq(1, 1, "busy", 1);
  for (uint8_t tx = 2; tx <= 10; ++tx)
    for (uint32_t n = 1; n <= 30; ++n) Enq(1, n, "m", tx);
  for (uint32_t ch = 0; ch < 8; ++ch) be_.add_server(kFac, kKr, kSrvIpc, kSrv2Ch + 0x100 + ch, 78, 0);
  auto msgs = [&] { return port_.apps.size(); };
  // The first to get a server takes 11; the others queue behind it.
  EXPECT_EQ(msgs(), 1u + 11);
  be_.scan();
  EXPECT_EQ(msgs(), 1u + 11 + 101);
  be_.scan();
  EXPECT_EQ(msgs(), 1u + 11 + 202);
  be_.scan();
  EXPECT_EQ(msgs(), 1u + 8 * 30) << "every server's transaction handed over whole";
}

// A shadowed key range: the primary numbers its votes and holds commits
// back; the secondary runs its transactions in the primary's order.
class CrmShadow : public CrmBackend {
 protected:
  // The key range takes the role; its servers follow it as a state change does.
  void Role(uint32_t kr_state) {
    crm_kr_block* k = be_.find_krb(kKr);
    k->kr_state = kr_state;
    if (kr_state == crm_krs_sec_act || kr_state == crm_krs_shd_rec) be_.put_kr_srs_in_shd_sec_q(k);
    else be_.remove_kr_srs_from_shd_sec_q(k);
  }
  void AddServers(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) be_.add_server(kFac, kKr, kSrvIpc, kSrv2Ch + i, 78, 0);
  }
  void PriVote(uint8_t tx, uint32_t csn, uint32_t first = 1) {
    crm_vote_msg_data_t d{};
    d.kr_id = kKr;
    d.first_kr_enq = first;
    d.state = crm_tkj_voted;
    d.commit_seq_nr = csn;
    d.kr_state = crm_krs_pri_act;
    be_.pri_vote_from_tr(kFac, View(crm_build_vote(Hdr(crm_be_pri_vote_from_tr, tx), d)), kTr);
  }
  void Commit(uint8_t tx) { be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr, tx))), kTr); }
  // The transaction's key-range transaction.
  crm_tx_kr_block* Tkb(uint8_t tx) { return Block(tx)->tkbs.front().get(); }
  // The channel whose server works for the transaction (0: none).
  uint32_t ServerOf(uint8_t tx) {
    const crm_tx_kr_block* t = Tkb(tx);
    return t->srb_ptr && t->srb_ptr->tkb_ptr == t ? t->srb_ptr->ch_id : 0;
  }
  // Messages of a type sent to any server of the key range for the transaction.
  size_t Sent(uint8_t tx, int32_t msgtype) {
    return std::count_if(port_.apps.begin(), port_.apps.end(),
                         [&](const AppMsg& a) { return a.tid == Tid(tx) && a.msgtype == msgtype; });
  }
  // The last vote the router got for the transaction.
  crm_vote_msg_data_t LastVote(uint8_t tx) {
    crm_vote_msg_data_t v{};
    for (const crm_msg_view_t& m : port_.Of(crm_tr_vote_from_be))
      if (m.hdr.txdx.tx_id == Tid(tx)) v = m.vote;
    return v;
  }
};

// The engine's router asks the facility's state whether its routers have
// their quorum (a voting transaction does not time out without it).
TEST(CrmEngine, TheRoutersQuorumIsTheFacilitysRouterQuorateState) {
  ncf_fdb_t fac;
  std::snprintf(fac.fdb_f_name, sizeof fac.fdb_f_name, "FAC1");
  fac.fdb_state = FDB_SA_BE_QRT;
  EXPECT_FALSE(crm_router_quorate(&fac));
  fac.fdb_state |= FDB_SA_TR_QRT;
  EXPECT_TRUE(crm_router_quorate(&fac));
}

TEST(CommitSequenceNumbers, CompareAsSerialNumbers) {
  EXPECT_TRUE(crm_csn_below(5, 7));
  EXPECT_FALSE(crm_csn_below(7, 5));
  EXPECT_FALSE(crm_csn_below(7, 7));
  EXPECT_TRUE(crm_csn_below(0xFFFFFFFFu, 1));  // numbers wrap around
  EXPECT_FALSE(crm_csn_below(1, 0xFFFFFFFFu));
}

// Votes between two releases of commits share a number; the primary holds
// its commits back until the scan releases them, and the next vote then
// takes the next number. The partition counts the groups.
TEST_F(CrmShadow, APrimaryNumbersItsVotesAndHoldsItsCommitsBack) {
  AddServers(2);
  Role(crm_krs_pri_act);
  rsc_prt_counter_t& c = crm_prt(kKr);
  c = rsc_prt_counter_t{};
  for (uint8_t tx = 1; tx <= 3; ++tx) {
    Enq(1, 1, "m", tx);
    Vreq(2, tx);  // another backend holds the second message: the router decides
    be_.accept_from_server(Sr(tx, ServerOf(tx)));
  }
  for (uint8_t tx = 1; tx <= 3; ++tx) {
    EXPECT_EQ(Tkb(tx)->commit_seq_nr, 1u) << "the first number of a key range is 1";
    EXPECT_EQ(LastVote(tx).commit_seq_nr, 1u);
  }
  EXPECT_EQ(c.crm_prt_active_csn, 1u);
  EXPECT_EQ(c.crm_prt_txns_per_csn, 3u);
  EXPECT_EQ(c.crm_prt_csn_count, 1u);

  Commit(1);
  Commit(2);
  EXPECT_EQ(Sent(1, 7) + Sent(2, 7), 0u) << "commits are held back";
  EXPECT_EQ(be_.find_krb(kKr)->cur_deferred_commits, 2u);
  EXPECT_EQ(c.crm_prt_commits_dispatched, 0u);
  // Their servers are free meanwhile: a new transaction gets one, and its
  // server first hears of the commit held for it, with every other one of
  // the key range.
  Enq(1, 1, "m", 4);
  EXPECT_EQ(Sent(1, 7) + Sent(2, 7), 2u);
  EXPECT_EQ(c.crm_prt_commits_dispatched, 2u);
  EXPECT_EQ(be_.find_krb(kKr)->cur_deferred_commits, 0u);
  Vreq(2, 4);
  be_.accept_from_server(Sr(4, ServerOf(4)));
  EXPECT_EQ(Tkb(4)->commit_seq_nr, 2u) << "a released commit makes the next vote take the next number";
  EXPECT_EQ(c.crm_prt_active_csn, 2u);
  EXPECT_EQ(c.crm_prt_csn_group, 3u);
  EXPECT_EQ(c.crm_prt_txns_per_csn, 1u);
  EXPECT_EQ(c.crm_prt_csn_count, 2u);

  // One held commit goes out at the next scan; more wait for an even one.
  Commit(3);
  EXPECT_EQ(Sent(3, 7), 0u);
  be_.scan();
  EXPECT_EQ(Sent(3, 7), 1u);
  Enq(1, 1, "m", 5);
  Vreq(2, 5);
  be_.accept_from_server(Sr(5, ServerOf(5)));
  EXPECT_EQ(Tkb(5)->commit_seq_nr, 3u);
  be_.scan();
  Commit(4);
  Commit(5);
  be_.scan();
  EXPECT_EQ(Sent(4, 7) + Sent(5, 7), 0u);
  be_.scan();
  EXPECT_EQ(Sent(4, 7) + Sent(5, 7), 2u);
  EXPECT_EQ(be_.find_krb(kKr)->cur_deferred_commits, 0u);
}

// A held commit the scan sends is a message to a server like any other:
// the key range's hang clock starts again with it.
TEST_F(CrmShadow, AHeldCommitTheScanSendsRestartsTheHangClock) {
  AddServers(1);
  Role(crm_krs_pri_act);
  Enq(1, 1, "m", 1);
  Vreq(2, 1);
  be_.accept_from_server(Sr(1, ServerOf(1)));
  Commit(1);
  crm_kr_block* k = be_.find_krb(kKr);
  ASSERT_EQ(k->cur_deferred_commits, 1u);
  k->last_sr_msg_time = 1;  // one check passed without a message
  be_.scan();
  EXPECT_EQ(Sent(1, 7), 1u);
  EXPECT_EQ(k->last_sr_msg_time, 0u);
}

TEST_F(CrmShadow, AnUnshadowedKeyRangeCommitsAtOnceAndNumbersWrapAround) {
  crm_kr_block* k = be_.find_krb(kKr);
  k->commit_seq_nr = 0xFFFFFFFFu;
  Enq(1, 1, "m", 1);
  Vreq(2, 1);
  be_.accept_from_server(Sr(1));
  EXPECT_EQ(Tkb(1)->commit_seq_nr, 0xFFFFFFFFu);
  Commit(1);
  EXPECT_EQ(Sent(1, 7), 1u);  // not held back
  Enq(1, 1, "m", 2);
  Vreq(2, 2);
  be_.accept_from_server(Sr(2));
  EXPECT_EQ(Tkb(2)->commit_seq_nr, 1u) << "after 0xFFFFFFFF comes 1";
}

// A secondary hands a transaction to a server only with its number, and
// not while a lower number runs unvoted; equal numbers run side by side.
// A primary vote that comes before the vote request waits for it.
TEST_F(CrmShadow, ASecondaryRunsTransactionsInThePrimarysOrder) {
  AddServers(2);
  Role(crm_krs_sec_act);
  for (uint8_t tx = 1; tx <= 3; ++tx) Enq(1, 1, "m", tx);
  EXPECT_TRUE(port_.apps.empty()) << "no transaction runs before its number is known";
  PriVote(1, 5);
  PriVote(2, 7);
  PriVote(3, 7);
  EXPECT_EQ(Sent(1, 0), 1u);
  EXPECT_EQ(Sent(2, 0) + Sent(3, 0), 0u) << "7 waits while 5 runs unvoted";
  EXPECT_TRUE(port_.Of(crm_tr_vote_from_be).empty()) << "no vote before the vote request";
  Vreq(1, 1);
  EXPECT_EQ(LastVote(1).state, crm_tkj_voted);
  EXPECT_EQ(LastVote(1).commit_seq_nr, 5u);
  EXPECT_EQ(LastVote(1).kr_state, crm_krs_sec_act);
  EXPECT_EQ(Sent(1, 4), 1u);  // prepare
  EXPECT_EQ(Sent(2, 0) + Sent(3, 0), 0u);
  be_.accept_from_server(Sr(1, ServerOf(1)));
  EXPECT_EQ(Sent(2, 0), 1u) << "both 7s start once 5 voted";
  EXPECT_EQ(Sent(3, 0), 1u);
  EXPECT_NE(ServerOf(2), ServerOf(3));
  // The secondary's replies are kept for a later replay, not sent.
  crm_sr_request reply = Sr(2, ServerOf(2));
  reply.data = {'r'};
  be_.reply_from_server(reply);
  EXPECT_TRUE(port_.Of(crm_tr_enq_from_be).empty());
  EXPECT_EQ(Tkb(2)->replies.size(), 1u);
  // Its servers are known as a secondary's.
  EXPECT_TRUE(be_.server_is_shadow_secondary(kSrvIpc, kSrvCh));
  EXPECT_TRUE(be_.server_is_shadow_secondary(kSrvIpc, kSrv2Ch));
  // Becoming primary: the kept reply goes to the router.
  Role(crm_krs_pri_lone);
  EXPECT_FALSE(be_.server_is_shadow_secondary(kSrvIpc, kSrvCh));
  ASSERT_EQ(port_.Of(crm_tr_enq_from_be).size(), 1u);
  EXPECT_TRUE(port_.Of(crm_tr_enq_from_be)[0].hdr.txdx.tx_id == Tid(2));
}

// A shadow secondary's vote more than 50 numbers ahead of its key range's
// oldest unvoted transaction starts no flush of its own: the next flush
// asked for, or every third scan, takes it to the disk. Elsewhere a vote
// always starts its flush.
class CrmSecondaryFlush : public CrmShadow {
 protected:
  void SetUp() override {
    CrmShadow::SetUp();
    be_.set_journal(&jnl_);
  }
  TestJournal jnl_;
};

// A shadow secondary's read-only part never gets a server; when the
// router's commit comes before any primary vote (the primary committed the
// transaction alone), the part goes through VOTED and COMMIT, with the
// records a part of the transaction needs, to server DONE, and stays
// until the router forgets the transaction. No server hears of it, and it
// leaves nothing in the journal.
TEST_F(CrmSecondaryFlush, AReadOnlyPartThatNeverGotAServerCommitsAtTheRoutersCommit) {
  struct Case {
    const char* name;
    uint32_t nr_tx_enqs;  // of the whole transaction; this part has one
    bool records;         // vote and commit records written
  };
  const Case cases[] = {{"the whole transaction", 1, false}, {"a part of it", 2, true}};
  uint8_t tx = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++tx;
    jnl_.written.clear();
    Role(crm_krs_sec_act);
    crm_msg_hdr_t h = Hdr(crm_be_enq_from_tr, tx);
    h.rsnsts = CRM_F_READONLY;
    be_.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 1, 1, 1}, "r", "")), kTr);
    Vreq(c.nr_tx_enqs, tx);
    ASSERT_EQ(LastVote(tx).state, crm_tkj_enq);
    Commit(tx);
    jnl_.Flush(be_);
    ASSERT_NE(Block(tx), nullptr) << "kept until the router forgets it";
    ASSERT_EQ(Block(tx)->tkbs.size(), 1u);
    EXPECT_EQ(Tkb(tx)->jnl_state, crm_tkj_done);
    EXPECT_EQ(Tkb(tx)->sr_state, crm_srs_done);
    EXPECT_NE(Tkb(tx)->rsnsts, static_cast<uint32_t>(QBX_STS_COMMIT)) << "not aborted";
    const auto has = [&](uint32_t cls) {
      return std::find(jnl_.written.begin(), jnl_.written.end(), cls) != jnl_.written.end();
    };
    EXPECT_EQ(has(crm_jnl_vote), c.records);
    EXPECT_EQ(has(crm_jnl_commit), c.records);
    EXPECT_FALSE(has(crm_jnl_abort));
    be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, tx))), kTr);
    jnl_.Flush(be_);
    EXPECT_EQ(Block(tx), nullptr);
    EXPECT_TRUE(jnl_.OnDisk().empty());
    EXPECT_EQ(std::count_if(port_.apps.begin(), port_.apps.end(), [&](const AppMsg& a) { return a.tid == Tid(tx); }),
              0);
  }
}

// The same read-only part, of a transaction of two messages, when the
// journal could not take its message: the part goes on without records.
// Its vote and commit are not written, each is reported to the operator as
// a journal overflow, and the transaction commits.
TEST_F(CrmSecondaryFlush, AReadOnlyPartWhoseMessageWasNotJournalledGoesOnWithoutRecords) {
  Role(crm_krs_sec_act);
  crm_msg_hdr_t h = Hdr(crm_be_enq_from_tr, 42);
  h.rsnsts = CRM_F_READONLY;
  jnl_.full = true;
  be_.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 1, 1, 1}, "r", "")), kTr);
  jnl_.full = false;
  Vreq(2, 42);
  Commit(42);
  jnl_.Flush(be_);
  ASSERT_NE(Block(42), nullptr);
  EXPECT_EQ(Block(42)->state, crm_bts_commit);
  ASSERT_EQ(Block(42)->tkbs.size(), 1u);
  EXPECT_EQ(Tkb(42)->jnl_state, crm_tkj_done);
  EXPECT_EQ(be_.counters(kFac).tx_rejects, 0u);
  EXPECT_TRUE(jnl_.written.empty());
  EXPECT_EQ(port_.reports, (std::vector<qbx_status_t>{QBX_STS_JOUOVERFL, QBX_STS_JOUOVERFL}));
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, 42))), kTr);
  jnl_.Flush(be_);
  EXPECT_EQ(Block(42), nullptr);
}

TEST_F(CrmSecondaryFlush, AVoteFarAheadWaitsForTheNextFlush) {
  struct Case {
    const char* name;
    uint32_t unvoted, csn;
    bool deferred;
  };
  const Case cases[] = {{"51 ahead", 9, 60, true},
                        {"50 ahead", 10, 60, false},
                        {"behind", 70, 60, false},
                        {"ahead across the wrap", 0xFFFFFFF0u, 0x30, true},
                        {"near across the wrap", 0xFFFFFFF0u, 0x20, false}};
  AddServers(4);  // one for each case
  uint8_t tx = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++tx;
    Role(crm_krs_sec_act);
    Enq(1, 1, "m", tx);
    PriVote(tx, c.csn);
    ASSERT_NE(ServerOf(tx), 0u);
    crm_kr_block* k = be_.find_krb(kKr);
    k->cur_sr_unvoted_csn = c.unvoted;
    EXPECT_EQ(crm_backend::should_defer_flush(Tkb(tx)), c.deferred);
    const uint32_t reqs = be_.flush_reqs_this_sec();
    const uint32_t ch = ServerOf(tx);
    Vreq(1, tx);
    be_.accept_from_server(Sr(tx, ch));
    EXPECT_EQ(be_.flush_reqs_this_sec(), reqs + 1);
    EXPECT_EQ(be_.deferred_flush_reqd(), c.deferred);
    EXPECT_EQ(jnl_.Queued(), c.deferred ? 1u : 0u);
    EXPECT_EQ(jnl_.Waiting(), !c.deferred);
    // The scans take a deferred request to the disk by the third.
    for (int i = 0; i < 3 && !jnl_.Waiting(); ++i) be_.scan();
    EXPECT_TRUE(jnl_.Waiting());
    EXPECT_FALSE(be_.deferred_flush_reqd());
    if (c.deferred) {
      EXPECT_EQ(be_.flush_reqs_this_sec(), 1u)
          << "each scan starts a new second, in which its flush of the deferred requests is the one request";
    }
    EXPECT_EQ(LastVote(tx).state, crm_tkj_enq) << "no vote before its record is on disk";
    jnl_.Flush(be_);
    EXPECT_EQ(LastVote(tx).state, crm_tkj_voted);
    EXPECT_EQ(LastVote(tx).commit_seq_nr, c.csn);
    Commit(tx);
    jnl_.Flush(be_);
    be_.ack_from_server(Sr(tx, ch));
    jnl_.Flush(be_);
  }
  // A read-only message that a secondary cannot journal is no reason to
  // abort: the part changes nothing.
  jnl_.full = true;
  crm_msg_hdr_t ro = Hdr(crm_be_enq_from_tr, 30);
  ro.rsnsts = CRM_F_READONLY;
  be_.enq_from_tr(kFac, View(crm_build_enq(ro, crm_enq_msg_data_t{kKr, 1, 1, 1}, "r", "")), kTr);
  ASSERT_NE(Block(30), nullptr);
  EXPECT_NE(Block(30)->state, crm_bts_abort);
  EXPECT_EQ(be_.counters(kFac).tx_rejects, 0u);
  Enq(1, 1, "w", 31);
  ASSERT_NE(Block(31), nullptr);
  EXPECT_EQ(Block(31)->state, crm_bts_abort) << "one that writes does abort";
  EXPECT_EQ(be_.counters(kFac).tx_rejects, 1u);
  jnl_.full = false;
  // Outside a shadow secondary no vote waits.
  Role(crm_krs_pri_act);
  Enq(1, 1, "m", 20);
  be_.find_krb(kKr)->cur_sr_unvoted_csn = 1;
  Tkb(20)->commit_seq_nr = 1000;
  EXPECT_FALSE(crm_backend::should_defer_flush(Tkb(20)));
}

// The scan takes a deferred flush to the disk before it drains the send
// queue: what waits for the disk goes first.
TEST_F(CrmSecondaryFlush, TheScanFlushesBeforeItDrainsTheSendQueue) {
  AddServers(1);
  Role(crm_krs_sec_act);
  Enq(1, 1, "m", 1);
  PriVote(1, 60);
  const uint32_t ch = ServerOf(1);
  ASSERT_NE(ch, 0u);
  be_.find_krb(kKr)->cur_sr_unvoted_csn = 9;
  Vreq(1, 1);
  be_.accept_from_server(Sr(1, ch));
  ASSERT_TRUE(be_.deferred_flush_reqd());
  // More messages than two passes of the send queue hand over.
  for (uint32_t n = 1; n <= 300; ++n) Enq(1, n, "m", 2);
  PriVote(2, 60);
  ASSERT_NE(ServerOf(2), 0u);
  be_.scan();
  be_.scan();
  ASSERT_TRUE(be_.deferred_flush_reqd());
  const size_t before = port_.apps.size();
  size_t at_flush = 0;
  jnl_.on_flush_waiting = [&] { at_flush = port_.apps.size(); };
  be_.scan();  // the third: the deferred flush goes to the disk
  EXPECT_FALSE(be_.deferred_flush_reqd());
  EXPECT_EQ(at_flush, before) << "no message went to a server before the flush";
  EXPECT_GT(port_.apps.size(), before) << "the send queue is drained after it";
}

// The abort of a part that voted waits for its record like any flush
// request of a key-range transaction: far ahead of the key range's oldest
// unvoted transaction it starts no flush of its own and waits for the
// scan's; otherwise its flush starts at once and covers the deferred
// requests (another transaction's vote waiting far ahead).
TEST_F(CrmSecondaryFlush, AVotedAbortsFlushIsDeferredOrCoversTheDeferredRequests) {
  struct Case {
    const char* name;
    uint32_t unvoted;  // the key range's oldest unvoted transaction at the abort
    bool deferred;
  };
  const Case cases[] = {{"the abort 51 ahead", 9, true}, {"the abort 20 ahead", 40, false}};
  AddServers(4);
  // The part's server votes, its key range's oldest unvoted transaction at
  // `unvoted`; the channel of its server.
  auto voted = [&](uint8_t tx, uint32_t csn, uint32_t unvoted) {
    Enq(1, 1, "m", tx);
    PriVote(tx, csn);
    const uint32_t ch = ServerOf(tx);
    EXPECT_NE(ch, 0u);
    be_.find_krb(kKr)->cur_sr_unvoted_csn = unvoted;
    Vreq(1, tx);
    be_.accept_from_server(Sr(tx, ch));
    return ch;
  };
  uint8_t tx = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Role(crm_krs_sec_act);
    crm_kr_block* k = be_.find_krb(kKr);
    // A part that voted (its vote on disk at once) ...
    const uint8_t aborted = ++tx;
    const uint32_t ch = voted(aborted, 60, 60);
    ASSERT_FALSE(be_.deferred_flush_reqd());
    jnl_.Flush(be_);
    ASSERT_EQ(Tkb(aborted)->jnl_state, crm_tkj_voted);
    // ... and another whose vote waits far ahead.
    const uint8_t ahead = ++tx;
    const uint32_t ch2 = voted(ahead, 100, 40);
    ASSERT_TRUE(be_.deferred_flush_reqd());
    ASSERT_FALSE(jnl_.Waiting());

    k->cur_sr_unvoted_csn = c.unvoted;
    const uint32_t reqs = be_.flush_reqs_this_sec();
    be_.abort_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_abort_from_tr, aborted))), kTr);
    EXPECT_EQ(be_.flush_reqs_this_sec(), reqs + 1) << "one flush request";
    EXPECT_NE(Tkb(aborted)->sr_state, crm_srs_abort) << "the server hears of it once it is on disk";
    EXPECT_EQ(jnl_.Waiting(), !c.deferred) << "a flush of its own";
    EXPECT_EQ(be_.deferred_flush_reqd(), c.deferred) << "the deferred requests are covered by a flush of its own";
    for (int i = 0; i < 3 && !jnl_.Waiting(); ++i) be_.scan();
    ASSERT_TRUE(jnl_.Waiting());
    jnl_.Flush(be_);
    EXPECT_EQ(Tkb(aborted)->sr_state, crm_srs_abort);
    be_.ack_from_server(Sr(aborted, ch));
    be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, aborted))), kTr);
    be_.abort_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_abort_from_tr, ahead))), kTr);
    for (int i = 0; i < 3; ++i) be_.scan();
    jnl_.Flush(be_);
    be_.ack_from_server(Sr(ahead, ch2));
    be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, ahead))), kTr);
    for (int i = 0; i < 3; ++i) be_.scan();
    jnl_.Flush(be_);
    EXPECT_EQ(Block(aborted), nullptr);
    EXPECT_EQ(Block(ahead), nullptr);
  }
}

TEST_F(CrmShadow, ASecondaryVotesAheadOnAGuessAndARunOnlyTransactionNeverRuns) {
  AddServers(2);
  Role(crm_krs_sec_act);
  for (uint8_t tx = 1; tx <= 3; ++tx) {
    Enq(1, 1, "m", tx);
    Vreq(1, tx);
  }
  PriVote(1, 3);
  EXPECT_EQ(LastVote(1).commit_seq_nr, 3u);
  // The next transaction is guessed to come next and votes ahead.
  EXPECT_EQ(Tkb(2)->commit_seq_nr, 4u);
  EXPECT_EQ(LastVote(2).state, crm_tkj_voted);
  EXPECT_EQ(Sent(2, 0), 0u) << "a guess does not run before its primary vote";
  // The primary committed past the guess: it is queued with what it has,
  // behind the lower number still running unvoted.
  PriVote(3, 6);
  EXPECT_EQ(Tkb(2)->commit_seq_nr, 4u);
  EXPECT_TRUE(Tkb(2)->in_wait_q);
  EXPECT_EQ(be_.find_krb(kKr)->next_sec_guess_tkb_ptr, nullptr);
  be_.accept_from_server(Sr(1, ServerOf(1)));
  EXPECT_NE(ServerOf(2), 0u);
  EXPECT_EQ(ServerOf(3), 0u) << "6 waits for 4";
  be_.accept_from_server(Sr(2, ServerOf(2)));
  EXPECT_NE(ServerOf(3), 0u);
  // A guess that matched keeps its vote record; the primary's number holds.
  PriVote(2, 4);
  EXPECT_EQ(Tkb(2)->commit_seq_nr, 4u);

  // A read-only transaction is voted but never handed to a secondary's server.
  crm_msg_hdr_t h = Hdr(crm_be_enq_from_tr, 7);
  h.rsnsts = CRM_F_READONLY;
  be_.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 1, 1, 1}, "r", "")), kTr);
  Vreq(2, 7);
  PriVote(7, 9);
  EXPECT_EQ(Sent(7, 0), 0u);
  EXPECT_EQ(Tkb(7)->sr_state, crm_srs_done);
  EXPECT_EQ(LastVote(7).commit_seq_nr, 9u);
}

// When the key range becomes secondary, waiting transactions numbered 3, 4
// and 3 are queued lowest number first, each number in arrival order.
TEST_F(CrmShadow, BecomingSecondaryQueuesTheWaitingInNumberOrder) {
  Role(crm_krs_shd_rec);
  Enq(1, 1, "m", 1);
  Enq(1, 1, "m", 2);
  Enq(1, 1, "m", 3);
  PriVote(1, 4);
  PriVote(2, 3);
  PriVote(3, 3);
  EXPECT_TRUE(port_.apps.empty()) << "live transactions wait during a shadow recovery";
  EXPECT_EQ(be_.find_lowest_waiting_csn(be_.find_krb(kKr), 0), 3u);
  EXPECT_EQ(be_.find_lowest_waiting_csn(be_.find_krb(kKr), 3), 4u);
  EXPECT_EQ(be_.find_lowest_waiting_csn(be_.find_krb(kKr), 4), 0u);
  crm_kr_block* k = be_.find_krb(kKr);
  k->kr_state = crm_krs_sec_act;
  be_.q_tkbs_for_sr_in_csn_order(k);
  EXPECT_EQ(ServerOf(2), kSrvCh);  // the one server to the first 3
  ASSERT_EQ(k->get_sr_wait_q.size(), 2u);
  EXPECT_EQ(k->get_sr_wait_q.front(), Tkb(3));
  EXPECT_EQ(k->get_sr_wait_q.back(), Tkb(1));
}

// Rescheduling a key range's live work takes the servers from transactions
// that have not voted; they lose their number and, as a secondary's, wait
// for the primary's.
TEST_F(CrmShadow, RescheduledLiveWorkWaitsForItsNumber) {
  AddServers(1);
  Enq(1, 1, "m", 1);
  Enq(1, 1, "m", 2);
  Vreq(2, 2);
  be_.accept_from_server(Sr(2, ServerOf(2)));  // 2 voted under ACTIVE
  Role(crm_krs_sec_act);
  be_.reschedule_active_txs(be_.find_krb(kKr));
  EXPECT_EQ(ServerOf(1), 0u);
  EXPECT_EQ(Tkb(1)->commit_seq_nr, 0u);
  EXPECT_EQ(Tkb(1)->sr_state, crm_srs_wait);
  EXPECT_EQ(port_.To(kSrvIpc, kSrvCh).back().msgtype, 8);  // its server was told
  EXPECT_EQ(port_.To(kSrvIpc, kSrvCh).back().status(), QBX_STS_DLKTXRES);
  EXPECT_TRUE(be_.find_krb(kKr)->get_sr_wait_q.empty());
  PriVote(1, 2);
  EXPECT_NE(ServerOf(1), 0u) << "its number brings it back";
}

// What a key range's change of state does to the transaction running on
// its one server (with a reply given), to a second one waiting behind it,
// and to the router.
struct StateChange {
  const char* name;
  uint32_t from, to;
  bool busy_rescheduled;    // the running one loses its server (told DLKTXRES)
  size_t replies_sent;      // replies that reach the router at the change
  bool votes_sent;          // the votes go to the router again
  bool waiting_queued;      // the waiting one is in the server queue (or has a server)
  size_t replays;           // replays asked of the router (each such transaction goes)
};
void PrintTo(const StateChange& c, std::ostream* os) { *os << c.name; }

class KrStateChange : public CrmShadow, public ::testing::WithParamInterface<StateChange> {};

TEST_P(KrStateChange, ServersAndWaitingTransactionsFollowTheNewState) {
  const StateChange& c = GetParam();
  be_.set_kr_state(kKr, kFac, c.from, nullptr);
  Enq(1, 1, "m", 1);
  if (c.from == crm_krs_sec_act) PriVote(1, 5);
  ASSERT_EQ(ServerOf(1), kSrvCh);
  crm_sr_request reply = Sr(1);
  reply.data = {'r'};
  be_.reply_from_server(reply);
  Enq(1, 1, "m", 2);
  ASSERT_EQ(ServerOf(2), 0u);
  const size_t replies = port_.Of(crm_tr_enq_from_be).size(), votes = port_.Of(crm_tr_vote_from_be).size();
  const size_t to_server = port_.To(kSrvIpc, kSrvCh).size();

  be_.set_kr_state(kKr, kFac, c.to, nullptr);
  EXPECT_EQ(be_.find_krb(kKr)->kr_state, c.to);
  const std::vector<AppMsg> now = port_.To(kSrvIpc, kSrvCh);
  const bool rejected = now.size() > to_server && now[to_server].msgtype == 8 &&
                        now[to_server].tid == Tid(1) && now[to_server].status() == QBX_STS_DLKTXRES;
  EXPECT_EQ(rejected, c.busy_rescheduled);
  EXPECT_EQ(port_.Of(crm_tr_enq_from_be).size() - replies, c.replies_sent);
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).size() > votes, c.votes_sent);
  EXPECT_EQ(port_.Of(crm_tr_rep_req_from_be).size(), c.replays);
  if (c.replays) {
    EXPECT_EQ(Block(1), nullptr);
    EXPECT_EQ(Block(2), nullptr);
    return;
  }
  ASSERT_NE(Block(2), nullptr);
  EXPECT_EQ(Tkb(2)->in_wait_q || ServerOf(2) != 0, c.waiting_queued);
  if (c.to == crm_krs_sec_act) {
    // On a secondary the primary's number decides who runs first.
    PriVote(2, 3);
    EXPECT_EQ(ServerOf(2), kSrvCh);
    EXPECT_EQ(ServerOf(1), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KrStateChange,
    ::testing::Values(
        StateChange{"ActiveToSecondary", crm_krs_active, crm_krs_sec_act, true, 0, true, false, 0},
        StateChange{"SecondaryToPrimaryAlone", crm_krs_sec_act, crm_krs_pri_lone, false, 1, true, true, 0},
        StateChange{"SecondaryToPrimary", crm_krs_sec_act, crm_krs_pri_act, false, 1, false, true, 0},
        // No longer shadowed: as for a primary, the kept reply goes.
        StateChange{"SecondaryToActive", crm_krs_sec_act, crm_krs_active, false, 1, false, true, 0},
        StateChange{"ActiveToPrimary", crm_krs_active, crm_krs_pri_act, false, 0, false, true, 0},
        StateChange{"PrimaryToPrimaryAlone", crm_krs_pri_act, crm_krs_pri_lone, false, 0, true, true, 0},
        StateChange{"ActiveToLocalRecoveryWithoutANode", crm_krs_active, crm_krs_lcl_rec, true, 0, false, false, 2}),
    [](const ::testing::TestParamInfo<StateChange>& i) { return std::string(i.param.name); });

// Servers of a key range in shadow recovery keep their transactions'
// replies; the replies go to the router when the key range becomes primary.
TEST_F(CrmShadow, ShadowRecoveryKeepsRepliesUntilTheKeyRangeIsPrimary) {
  be_.set_kr_state(kKr, kFac, crm_krs_shd_rec, nullptr);
  Enq(1, 1, "m", 1);
  PriVote(1, 2);  // it waits: live work does not run during a recovery
  EXPECT_EQ(ServerOf(1), 0u);
  be_.set_kr_state(kKr, kFac, crm_krs_sec_act, nullptr);
  ASSERT_EQ(ServerOf(1), kSrvCh);
  crm_sr_request reply = Sr(1);
  reply.data = {'r'};
  be_.reply_from_server(reply);
  EXPECT_TRUE(port_.Of(crm_tr_enq_from_be).empty());
  be_.set_kr_state(kKr, kFac, crm_krs_pri_act, nullptr);
  ASSERT_EQ(port_.Of(crm_tr_enq_from_be).size(), 1u);
  // Once out of the queue its servers' replies are not sent twice.
  be_.set_kr_state(kKr, kFac, crm_krs_pri_lone, nullptr);
  EXPECT_EQ(port_.Of(crm_tr_enq_from_be).size(), 1u);
}

// The replies a secondary's server gave go to the router once the key
// range is primary; a transaction whose router link is lost sends them to
// nobody, as the engine's send traces it, and keeps them for a router that
// replays the transaction.
TEST_F(CrmShadow, RepliesReplayedWithoutARouterAreTracedAndKept) {
  router_test::StartKernel();
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("CRM<*"));
  be_.set_kr_state(kKr, kFac, crm_krs_shd_rec, nullptr);
  Enq(1, 1, "m", 1);
  PriVote(1, 2);
  be_.set_kr_state(kKr, kFac, crm_krs_sec_act, nullptr);
  ASSERT_EQ(ServerOf(1), kSrvCh);
  crm_sr_request reply = Sr(1);
  reply.data = {'r'};
  be_.reply_from_server(reply);
  Block(1)->tr_ndbptr = nullptr;
  trace.Since();
  const size_t before = port_.Of(crm_tr_enq_from_be).size();
  be_.set_kr_state(kKr, kFac, crm_krs_pri_act, nullptr);
  const std::vector<std::string> lines = trace.Since();
  const std::string want =
      "crm_send_pl_query?no participants for " + crm__GetCodeString(crm_tr_enq_from_be) + ", TX " + crm_tid_text(Tid(1));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.find(want) != std::string::npos; }))
      << netcfg_testing::TraceCapture::Joined(lines);
  EXPECT_EQ(port_.Of(crm_tr_enq_from_be).size(), before);
  EXPECT_EQ(Tkb(1)->replies.size(), 1u);
  trace.Stop();
}

// A transaction whose number and messages came during the shadow recovery
// votes when the key range becomes secondary, and runs in number order.
TEST_F(CrmShadow, BecomingSecondaryVotesWhatHasItsNumberAndItsMessages) {
  be_.set_kr_state(kKr, kFac, crm_krs_shd_rec, nullptr);
  Enq(1, 1, "m", 1);
  Enq(1, 1, "m", 2);
  Vreq(1, 1);
  PriVote(2, 3);
  PriVote(1, 4);
  EXPECT_TRUE(port_.Of(crm_tr_vote_from_be).empty());
  be_.set_kr_state(kKr, kFac, crm_krs_sec_act, nullptr);
  EXPECT_EQ(LastVote(1).state, crm_tkj_voted);
  EXPECT_EQ(LastVote(1).commit_seq_nr, 4u);
  EXPECT_EQ(LastVote(1).kr_state, crm_krs_sec_act);
  EXPECT_EQ(Tkb(2)->jnl_state, crm_tkj_enq) << "no vote request yet";
  EXPECT_EQ(ServerOf(2), kSrvCh) << "3 before 4";
  EXPECT_EQ(ServerOf(1), 0u);
}

// The key range's transactions are walked in the order their blocks were
// made in it, not in the order of their transactions: a transaction whose
// first message went to another key range comes, here, after one that
// began here before its own part here was made. The secondary's guess is
// the first of them that has every message and has not voted.
TEST_F(CrmShadow, AGuessIsTheFirstUnvotedPartMadeInTheKeyRange) {
  be_.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
  be_.set_kr_state(kKr, kFac, crm_krs_sec_act, nullptr);
  Enq(1, 1, "a", 1, kKr2);  // transaction 1 begins in the other key range
  Enq(1, 1, "b", 2);        // transaction 2 is the first here
  Enq(2, 2, "a", 1);        // transaction 1's part here is made after it
  Vreq(2, 1);
  Vreq(1, 2);
  Enq(1, 1, "c", 3);
  Vreq(1, 3);
  PriVote(3, 5);
  crm_kr_block* k = be_.find_krb(kKr);
  ASSERT_NE(k->next_sec_guess_tkb_ptr, nullptr);
  EXPECT_EQ(k->next_sec_guess_tkb_ptr, Tkb(2));
  EXPECT_EQ(Tkb(2)->commit_seq_nr, 6u);
}

// Leaving the secondary role drops the guess; the guessed transaction takes
// the new state, a voted one that is not the guess keeps its own.
TEST_F(CrmShadow, LeavingTheSecondaryRoleDropsTheGuess) {
  AddServers(2);
  be_.set_kr_state(kKr, kFac, crm_krs_sec_act, nullptr);
  for (uint8_t tx = 1; tx <= 3; ++tx) {
    Enq(1, 1, "m", tx);
    Vreq(1, tx);
  }
  PriVote(1, 3);
  crm_kr_block* k = be_.find_krb(kKr);
  ASSERT_EQ(k->next_sec_guess_tkb_ptr, Tkb(2));
  be_.set_kr_state(kKr, kFac, crm_krs_pri_lone, nullptr);
  EXPECT_EQ(k->next_sec_guess_tkb_ptr, nullptr);
  EXPECT_EQ(Tkb(2)->kr_state, crm_krs_pri_lone);
  EXPECT_EQ(Tkb(1)->kr_state, crm_krs_sec_act);
  EXPECT_EQ(Tkb(3)->kr_state, crm_krs_pri_lone);
  EXPECT_EQ(LastVote(2).kr_state, crm_krs_pri_lone) << "its votes went to the router again";
}

// A secondary with its journal takes the primary's vote of a transaction;
// the key range becomes primary alone before or after that vote's record is
// on disk. Either way the vote stays the primary's number, is no guess, and
// stays a secondary's: the primary holds the transaction in its own
// journal, so the entry is not kept for it to catch up on and goes once the
// transaction is done.
class CrmShadowJournal : public CrmShadow, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    CrmShadow::SetUp();
    be_.set_journal(&jnl_);
  }
  // A secondary's transaction of one message, asked to vote, that has the
  // primary's vote with `csn`.
  void SecondaryVotes(uint32_t csn) {
    be_.set_kr_state(kKr, kFac, crm_krs_sec_act, nullptr);
    Enq(1, 1, "m", 1);
    Vreq(1, 1);
    PriVote(1, csn);
  }
  TestJournal jnl_;
};

// A read-only key-range transaction: a part of a larger transaction leaves
// its mark in the journal where a changing one does; one that holds the
// whole transaction wrote neither vote nor commit and marks nothing.
struct ReadOnlyPart {
  const char* what;
  uint32_t nr_tx_enqs;
  bool marked;
};
constexpr ReadOnlyPart kReadOnlyParts[] = {{"a part of the transaction", 2, true}, {"the whole transaction", 1, false}};

// A part of the node's own that ends while its key range catches up as
// the secondary is marked done by the secondary (a secondary-done record);
// its entry goes at the router's forget. A read-only part that holds the
// whole transaction wrote neither vote nor commit and marks nothing.
TEST_F(CrmShadow, APartEndedDuringTheShadowRecoveryIsDoneByTheSecondary) {
  TestJournal jnl;
  be_.set_journal(&jnl);
  be_.set_kr_state(kKr, kFac, crm_krs_shd_rec, nullptr);
  for (const ReadOnlyPart& c : kReadOnlyParts) {
    const uint8_t tx = static_cast<uint8_t>(&c - kReadOnlyParts + 1);
    SCOPED_TRACE(c.what);
    jnl.written.clear();
    EnqReadOnly(tx);
    Vreq(c.nr_tx_enqs, tx);
    EXPECT_EQ(ServerOf(tx), 0u) << "live work does not run during the recovery";
    be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr, tx))), kTr);
    ASSERT_NE(Block(tx), nullptr);
    EXPECT_EQ(Tkb(tx)->jnl_state, c.marked ? crm_tkj_sec_done : crm_tkj_done);
    EXPECT_EQ(std::count(jnl.written.begin(), jnl.written.end(), crm_jnl_sec_done), c.marked ? 1 : 0);
    be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, tx))), kTr);
    while (jnl.Waiting()) jnl.Flush(be_);
    EXPECT_EQ(Block(tx), nullptr);
    EXPECT_TRUE(jnl.OnDisk().empty());
  }
}

TEST_P(CrmShadowJournal, APrimarysVoteOnItsWayToDiskStaysTheSecondarys) {
  const bool on_disk = GetParam();
  SecondaryVotes(4);
  crm_kr_block* k = be_.find_krb(kKr);
  EXPECT_EQ(Tkb(1)->commit_seq_nr, 4u);
  EXPECT_NE(k->next_sec_guess_tkb_ptr, Tkb(1)) << "a transaction is not its own guess";
  const uint32_t ch = ServerOf(1);
  ASSERT_NE(ch, 0u);
  ASSERT_TRUE(jnl_.Waiting());
  if (on_disk) jnl_.Flush(be_);
  be_.set_kr_state(kKr, kFac, crm_krs_pri_lone, nullptr);
  EXPECT_EQ(Tkb(1)->kr_state, crm_krs_sec_act);
  while (jnl_.Waiting()) jnl_.Flush(be_);
  be_.accept_from_server(Sr(1, ch));
  ASSERT_EQ(LastVote(1).state, crm_tkj_voted);
  EXPECT_EQ(LastVote(1).commit_seq_nr, 4u);
  Commit(1);
  while (jnl_.Waiting()) jnl_.Flush(be_);
  be_.scan();  // the commit held back for others to share its number goes
  ASSERT_EQ(ServerTypes(ch).back(), 7);
  be_.ack_from_server(Sr(1, ch));
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, 1))), kTr);
  while (jnl_.Waiting()) jnl_.Flush(be_);
  EXPECT_EQ(Block(1), nullptr);
  EXPECT_EQ(jnl_.OnDisk(), std::vector<uint32_t>{}) << "nothing kept for the secondary";
}

// The router's commit reaches a secondary whose vote, on the primary's
// number, is still on its way to disk: that part has voted, and commits.
TEST_P(CrmShadowJournal, ARoutersCommitCommitsAPartWhoseVoteIsOnItsWayToDisk) {
  const bool flushed_first = GetParam();
  SecondaryVotes(4);
  const uint32_t ch = ServerOf(1);
  ASSERT_NE(ch, 0u);
  ASSERT_TRUE(jnl_.Waiting());
  Commit(1);
  ASSERT_NE(Block(1), nullptr);
  EXPECT_EQ(Block(1)->state, crm_bts_commit);
  EXPECT_EQ(ServerTypes(ch).back(), 4) << "the server is not told to abort";
  if (flushed_first) while (jnl_.Waiting()) jnl_.Flush(be_);
  be_.accept_from_server(Sr(1, ch));
  while (jnl_.Waiting()) jnl_.Flush(be_);
  EXPECT_EQ(ServerTypes(ch).back(), 7);
  EXPECT_EQ(Tkb(1)->jnl_state, crm_tkj_commit);
  EXPECT_EQ(jnl_.OnDisk(), (std::vector<uint32_t>{crm_jnl_enq, crm_jnl_vote, crm_jnl_commit}));
}

// The router's commit reaches a part whose vote record is still on its way
// to disk, on a shadow secondary (which votes on the primary's number) and
// on an unshadowed key range (where the backend could decide alone): the
// router hears the part's state once the record is there, and not before;
// the commit is not carried out a second time (its server is told once).
TEST_F(CrmShadowJournal, ACommittedPartTellsTheRouterItsStateOnceItsVoteIsOnDisk) {
  struct Case {
    const char* name;
    uint32_t kr_state;
  };
  const Case cases[] = {{"shadow secondary", crm_krs_sec_act}, {"unshadowed", crm_krs_active}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t tx = static_cast<uint8_t>(&c - cases + 1);
    be_.set_kr_state(kKr, kFac, c.kr_state, nullptr);
    Enq(1, 1, "m", tx);
    Vreq(1, tx);
    if (c.kr_state == crm_krs_sec_act) PriVote(tx, 4);
    const uint32_t ch = ServerOf(tx);
    ASSERT_NE(ch, 0u);
    if (c.kr_state != crm_krs_sec_act) be_.accept_from_server(Sr(tx, ch));
    ASSERT_TRUE(jnl_.Waiting());
    Commit(tx);
    ASSERT_EQ(Block(tx)->state, crm_bts_commit);
    port_.sent.clear();
    if (c.kr_state == crm_krs_sec_act) be_.accept_from_server(Sr(tx, ch));
    EXPECT_TRUE(port_.Of(crm_tr_vote_from_be).empty()) << "no vote before its record is on disk";
    while (jnl_.Waiting()) jnl_.Flush(be_);
    ASSERT_EQ(port_.Of(crm_tr_vote_from_be).size(), 1u);
    EXPECT_EQ(port_.sent.back().second, kTr);
    EXPECT_EQ(LastVote(tx).state, crm_tkj_commit);
    EXPECT_EQ(Sent(tx, 7), 1u) << "the server is told once";
    EXPECT_EQ(Tkb(tx)->jnl_state, crm_tkj_commit);
    be_.ack_from_server(Sr(tx, ch));
    be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, tx))), kTr);
    while (jnl_.Waiting()) jnl_.Flush(be_);
    EXPECT_EQ(Block(tx), nullptr);
  }
}

// A part whose vote record is on its way to disk has not voted yet, on a
// shadow secondary too: another part of the transaction that votes then
// leaves the transaction's vote incomplete, and the router hears of both
// once the record is on disk.
TEST_F(CrmShadowJournal, APartWhoseVoteIsOnItsWayToDiskKeepsTheVoteIncomplete) {
  constexpr uint32_t kCh2 = kSrv2Ch + 7;
  be_.add_server(kFac, kKr2, kSrvIpc, kCh2, 78, 0);
  be_.set_kr_state(kKr, kFac, crm_krs_sec_act, nullptr);
  be_.set_kr_state(kKr2, kFac, crm_krs_active, nullptr);
  Enq(1, 1, "a", 1, kKr);
  crm_msg_hdr_t h = Hdr(crm_be_enq_from_tr, 1);
  h.rsnsts = static_cast<decltype(h.rsnsts)>(CRM_F_READONLY);
  be_.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr2, 2, 2, 1}, "b", "")), kTr);
  Vreq(2, 1);
  PriVote(1, 4);  // the secondary's part votes with the primary's number
  ASSERT_TRUE(jnl_.Waiting());
  be_.accept_from_server(Sr(1, kCh2));  // the read-only part votes at once
  EXPECT_TRUE(port_.Of(crm_tr_vote_from_be).empty()) << "the vote is not complete";
  while (jnl_.Waiting()) jnl_.Flush(be_);
  EXPECT_FALSE(port_.Of(crm_tr_vote_from_be).empty());
  EXPECT_EQ(LastVote(1).state, crm_tkj_voted);
}

// A one-write commit (the vote of a transaction wholly on an unshadowed key
// range) whose record is still on its way to disk when the key range
// becomes a shadow primary stays what its record says: it commits here,
// with no second vote record that would say otherwise.
TEST_F(CrmShadowJournal, AOneWriteCommitOnItsWayToDiskStaysOneWhenTheKeyRangeBecomesPrimary) {
  be_.set_kr_state(kKr, kFac, crm_krs_active, nullptr);
  Enq(1, 1, "m", 1);
  Vreq(1, 1);
  be_.accept_from_server(Sr(1));
  ASSERT_TRUE(jnl_.Waiting());
  be_.set_kr_state(kKr, kFac, crm_krs_pri_act, nullptr);
  EXPECT_EQ(Tkb(1)->kr_state, crm_krs_active);
  while (jnl_.Waiting()) jnl_.Flush(be_);
  EXPECT_EQ(Block(1)->state, crm_bts_commit);
  ASSERT_FALSE(port_.Of(crm_tr_vote_from_be).empty());
  EXPECT_EQ(LastVote(1).state, crm_tkj_commit);
  EXPECT_EQ(jnl_.OnDisk(), (std::vector<uint32_t>{crm_jnl_enq, crm_jnl_vote}));
}

INSTANTIATE_TEST_SUITE_P(VoteRecord, CrmShadowJournal, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "OnDisk" : "OnItsWayToDisk");
                         });

// One node that is frontend, router and backend: a client's transaction
// from its first message to the outcome.
class OneNode : public ::testing::Test {
 protected:
  void SetUp() override {
    port_.router = &router_;
    port_.fe = &fe_;
    port_.be = &be_;
    be_.add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0);
  }
  crm_fe_request Client(uint32_t evtcod, const std::string& data = "") {
    crm_fe_request r;
    r.evtcod = evtcod;
    r.ipchdl = kCliIpc;
    r.channel = kCliCh;
    r.seq_nr = 3;
    r.fac_id = 1;
    r.tid = Tid(0x33);
    r.data.assign(data.begin(), data.end());
    return r;
  }
  crm_sr_request Server() {
    crm_sr_request r;
    r.ipchdl = kSrvIpc;
    r.channel = kSrvCh;
    r.tid = Tid(0x33);
    return r;
  }
  std::vector<int32_t> Types(uint32_t ipc, uint32_t ch) {
    std::vector<int32_t> out;
    for (const AppMsg& a : port_.To(ipc, ch)) out.push_back(a.msgtype);
    return out;
  }
  Port port_;
  crm_router router_{&port_};
  crm_frontend fe_{&port_};
  crm_backend be_{&port_};
};

TEST_F(OneNode, ClientTransactionCommitsEndToEnd) {
  fe_.send_from_client(Client(crm_api_send_first, "Alpha"));
  port_.Pump();
  ASSERT_EQ(Types(kSrvIpc, kSrvCh), std::vector<int32_t>{0});
  EXPECT_EQ(port_.To(kSrvIpc, kSrvCh)[0].text(), "Alpha");
  EXPECT_TRUE(port_.To(kSrvIpc, kSrvCh)[0].tid == Tid(0x33));  // the client's tid

  crm_sr_request reply = Server();
  reply.data = {'R', '1'};
  be_.reply_from_server(reply);
  port_.Pump();
  ASSERT_EQ(Types(kCliIpc, kCliCh), std::vector<int32_t>{3});
  EXPECT_EQ(port_.To(kCliIpc, kCliCh)[0].text(), "R1");

  fe_.accept_from_client(Client(crm_api_accept_client));
  port_.Pump();
  EXPECT_EQ(Types(kSrvIpc, kSrvCh), (std::vector<int32_t>{0, 4}));
  be_.accept_from_server(Server());
  port_.Pump();
  EXPECT_EQ(Types(kSrvIpc, kSrvCh), (std::vector<int32_t>{0, 4, 7}));
  EXPECT_TRUE(port_.To(kSrvIpc, kSrvCh)[2].tid == Tid(0x33));
  ASSERT_EQ(Types(kCliIpc, kCliCh), (std::vector<int32_t>{3, 7}));
  EXPECT_EQ(port_.To(kCliIpc, kCliCh)[1].status(), QBX_STS_OK);
  EXPECT_EQ(fe_.blocks().size(), 0u);
  // The router of its own frontend forgets a one-message transaction at once;
  // the backend forgets it after the server's acknowledgement.
  EXPECT_EQ(router_.blocks().size(), 0u);
  be_.ack_from_server(Server());
  port_.Pump();
  EXPECT_EQ(be_.blocks().size(), 0u);
}

TEST_F(OneNode, ServersRejectAbortsEverywhere) {
  fe_.send_from_client(Client(crm_api_send_first, "Alpha"));
  port_.Pump();
  fe_.accept_from_client(Client(crm_api_accept_client));
  port_.Pump();
  crm_sr_request rj = Server();
  rj.reason = 0x8;
  be_.reject_from_server(rj);
  port_.Pump();
  EXPECT_EQ(Types(kSrvIpc, kSrvCh), (std::vector<int32_t>{0, 4, 8}));
  ASSERT_EQ(Types(kCliIpc, kCliCh), std::vector<int32_t>{8});
  EXPECT_EQ(port_.To(kCliIpc, kCliCh)[0].status(), QBX_STS_SRVABOTX);
  EXPECT_EQ(fe_.blocks().size(), 0u);
  ASSERT_EQ(router_.blocks().size(), 1u);
  EXPECT_EQ(router_.blocks().find(Tid(0x33))->state, crm_rts_abort);
  EXPECT_EQ(be_.blocks().find(Tid(0x33))->state, crm_bts_abort);
}


// A facility of one router and two backends, each backend with a journal
// of its own; messages travel between the nodes as the engine would send
// them, and a node that is down loses what is sent to it.
FakeNode g_facility_nodes[4];
ncf_ndb_t* const kFeN = reinterpret_cast<ncf_ndb_t*>(&g_facility_nodes[0]);
ncf_ndb_t* const kTrN = reinterpret_cast<ncf_ndb_t*>(&g_facility_nodes[1]);
ncf_ndb_t* const kBeN[2] = {reinterpret_cast<ncf_ndb_t*>(&g_facility_nodes[2]),
                            reinterpret_cast<ncf_ndb_t*>(&g_facility_nodes[3])};

class Facility;
class NodePort : public Port {
 public:
  NodePort(Facility* net, ncf_ndb_t* me) : net_(net), me_(me) {}
  ncf_ndb_t* self() override { return me_; }
  void send(ncf_fdb_t*, const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>& to) override;
  qbx_status_t gettxdst(ncf_fdb_t*, const uint8_t* data, uint32_t len, const char*, ncf_ndb_t** pri,
                        uint32_t* pri_krid, ncf_ndb_t** shd, uint32_t* shd_krid) override {
    *shd = nullptr;
    *shd_krid = 0;
    const bool second = len && data[0] == 'B';
    *pri = kBeN[second ? 1 : 0];
    *pri_krid = second ? kKr2 : kKr;
    if (shadowed) {
      // The second backend holds the first one's key range as its shadow.
      *pri = kBeN[0];
      *pri_krid = kKr;
      *shd = kBeN[1];
      *shd_krid = kKr;
    }
    return QBX_STS_OK;
  }
  std::vector<ncf_ndb_t*> backends(ncf_fdb_t*) override { return {kBeN[0], kBeN[1]}; }
  bool shadowed = false;  // every message goes to the shadow pair of the two backends
  // The routers this node has a link to.
  std::vector<ncf_ndb_t*> routers(ncf_fdb_t*) override;
  // What the node's server was told, over every life of the node.
  std::vector<int32_t> ServerTypes() const {
    std::vector<int32_t> out;
    for (const AppMsg& a : To(kSrvIpc, kSrvCh)) out.push_back(a.msgtype);
    return out;
  }

 private:
  Facility* net_;
  ncf_ndb_t* me_;
};

class Facility {
 public:
  crm_router* tr = nullptr;       // null: the router is down
  crm_backend* be[2] = {};        // null: that backend is down
  std::vector<std::vector<uint8_t>> to_fe;

  void Post(ncf_ndb_t* from, const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>& to) {
    for (ncf_ndb_t* n : to) q_.push_back({from, n, msg});
  }
  void Pump() {
    while (!q_.empty()) {
      Item it = q_.front();
      q_.pop_front();
      Deliver(it);
    }
  }

 private:
  struct Item {
    ncf_ndb_t *from, *to;
    std::vector<uint8_t> msg;
  };
  void Deliver(const Item& it) {
    crm_msg_view_t v;
    ASSERT_TRUE(crm_read_msg(it.msg.data(), it.msg.size(), &v, nullptr));
    const uint8_t* raw = it.msg.data();
    if (it.to == kFeN) {
      to_fe.push_back(it.msg);
    } else if (it.to == kTrN) {
      if (!tr) return;
      switch (v.hdr.code) {
        case crm_tr_enq_from_fe: tr->enq_from_fe(kFac, v, raw, it.msg.size(), it.from); break;
        case crm_tr_vreq_from_fe: tr->vreq_from_fe(kFac, v, it.from); break;
        case crm_tr_enq_from_be: tr->enq_from_be(kFac, v, raw, it.msg.size(), it.from); break;
        case crm_tr_vote_from_be: tr->vote_from_be(kFac, v, it.from); break;
        case crm_tr_vreq_from_be: tr->vreq_from_be(kFac, v, it.from); break;
        case crm_tr_rep_req_from_be: tr->rep_req_from_be(kFac, v, it.from); break;
        default: FAIL() << "unexpected code to the router " << int(v.hdr.code);
      }
    } else {
      crm_backend* b = be[it.to == kBeN[1] ? 1 : 0];
      if (!b) return;
      switch (v.hdr.code) {
        case crm_be_enq_from_tr: b->enq_from_tr(kFac, v, it.from); break;
        case crm_be_vreq_from_tr: b->vreq_from_tr(kFac, v, it.from); break;
        case crm_be_commit_from_tr: b->commit_from_tr(kFac, v, it.from); break;
        case crm_be_abort_from_tr: b->abort_from_tr(kFac, v, it.from); break;
        case crm_be_forget_from_tr: b->forget_from_tr(kFac, v, it.from); break;
        default: FAIL() << "unexpected code to a backend " << int(v.hdr.code);
      }
    }
  }
  std::deque<Item> q_;
};

std::vector<ncf_ndb_t*> NodePort::routers(ncf_fdb_t*) {
  if (!net_->tr) return {};
  return {kTrN};
}

void NodePort::send(ncf_fdb_t*, const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>& to) {
  for (ncf_ndb_t* n : to) sent.push_back({msg, n});
  net_->Post(me_, msg, to);
}

// A backend's engine killed after its vote reached its journal and the
// router, before it heard the outcome. At its restart it asks the router
// for the outcome; a router that no longer holds the transaction (it was
// restarted, or another took over) rebuilds it from the backends' votes.
// The server of each backend sees the outcome once, and the two agree.
class CrashedBackend : public ::testing::Test {
 protected:
  void Start(int i) {
    be_[i] = std::make_unique<crm_backend>(&port_[i]);
    be_[i]->set_journal(&jnl_[i]);
    net_.be[i] = be_[i].get();
  }
  void Crash(int i) {
    net_.be[i] = nullptr;
    rec_[i].reset();
    be_[i].reset();
  }
  // The engine starts again on its journal and recovers its key range from it.
  void Restart(int i) {
    jnl_[i].Restart();
    Start(i);
    rec_[i] = std::make_unique<OwnRecovery>(be_[i].get(), &jnl_[i]);
    rec_[i]->Open();
    be_[i]->add_server(kFac, i ? kKr2 : kKr, kSrvIpc, kSrvCh, 90, 0);
    rec_[i]->Recover(i ? kKr2 : kKr);
  }
  void NewRouter() {
    tr_ = std::make_unique<crm_router>(&tr_port_);
    net_.tr = tr_.get();
  }
  void FromFe(const std::vector<uint8_t>& msg) {
    net_.Post(kFeN, msg, {kTrN});
    Settle();
  }
  std::vector<uint8_t> Enq(uint32_t nr, const std::string& data) {
    crm_msg_hdr_t h{};
    h.code = crm_tr_enq_from_fe;
    h.txdx.tx_id = Tid(7);
    return crm_build_enq(h, crm_enq_msg_data_t{0, 0, nr, uint32_t(data.size())}, data.data(), "");
  }
  std::vector<uint8_t> Vreq(uint32_t n) {
    crm_msg_hdr_t h{};
    h.code = crm_tr_vreq_from_fe;
    h.txdx.tx_id = Tid(7);
    return crm_build_vreq(h, n);
  }
  crm_sr_request Sr() {
    crm_sr_request r;
    r.ipchdl = kSrvIpc;
    r.channel = kSrvCh;
    r.tid = Tid(7);
    return r;
  }
  // Messages and flushes run until nothing moves.
  void Settle() {
    for (int round = 0; round < 20; ++round) {
      net_.Pump();
      bool flushed = false;
      for (int i = 0; i < 2; ++i) {
        if (rec_[i] && rec_[i]->Pump()) flushed = true;
        if (be_[i] && jnl_[i].Waiting()) {
          jnl_[i].Flush(*be_[i]);
          flushed = true;
        }
        if (rec_[i] && rec_[i]->Pump()) flushed = true;
      }
      if (!flushed) break;
    }
    net_.Pump();
  }
  void Accept(int i) {
    be_[i]->accept_from_server(Sr());
    Settle();
  }

  Facility net_;
  NodePort port_[2] = {NodePort(&net_, kBeN[0]), NodePort(&net_, kBeN[1])};
  NodePort tr_port_{&net_, kTrN};
  TestJournal jnl_[2];
  std::unique_ptr<crm_backend> be_[2];
  std::unique_ptr<OwnRecovery> rec_[2];
  std::unique_ptr<crm_router> tr_;
};

TEST_F(CrashedBackend, LearnsTheOutcomeFromTheRouterAfterItsRestart) {
  enum Outcome { kCommit, kAbort, kInDoubt };
  struct Case {
    const char* what;
    std::function<void()> meanwhile;  // while the first backend is down
    Outcome outcome;
  };
  const Case cases[] = {
      {"the router holds the commit",
       [&] {
         Accept(1);
         be_[1]->ack_from_server(Sr());
         Settle();
       },
       kCommit},
      {"a new router; the other backend voted and waits",
       [&] {
         NewRouter();
         Accept(1);
       },
       kCommit},
      {"a new router; the other backend's server refused",
       [&] {
         NewRouter();
         be_[1]->reject_from_server(Sr());
         Settle();
       },
       kAbort},
      {"a new router; the other backend died before its vote was on disk",
       [&] {
         NewRouter();
         Crash(1);
         Restart(1);
         Settle();
       },
       kInDoubt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    net_ = Facility();
    for (int i = 0; i < 2; ++i) {
      jnl_[i].~TestJournal();
      new (&jnl_[i]) TestJournal();
      port_[i].apps.clear();
      Start(i);
      be_[i]->add_server(kFac, i ? kKr2 : kKr, kSrvIpc, kSrvCh, 77, 0);
    }
    NewRouter();
    FromFe(Enq(1, "A to the first backend"));
    FromFe(Enq(2, "B to the second backend"));
    FromFe(Vreq(2));
    EXPECT_EQ(port_[0].ServerTypes(), (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(port_[1].ServerTypes(), (std::vector<int32_t>{0, 4}));
    Accept(0);
    ASSERT_EQ(tr_->blocks().find(Tid(7))->nr_votes_rcvd, 1u);  // the vote reached the router
    Crash(0);
    c.meanwhile();

    Restart(0);
    Settle();
    std::vector<int32_t> types = port_[0].ServerTypes();
    ASSERT_GE(types.size(), 4u);
    EXPECT_EQ(types[2], 2);  // the first message again, marked uncertain
    EXPECT_EQ(types[3], 4);
    if (c.outcome != kAbort) Accept(0);  // the server votes again
    types = port_[0].ServerTypes();
    const auto count = [](const std::vector<int32_t>& v, int32_t t) { return std::count(v.begin(), v.end(), t); };
    EXPECT_EQ(count(types, 7), c.outcome == kCommit ? 1 : 0);
    EXPECT_EQ(count(types, 8), c.outcome == kAbort ? 1 : 0);
    if (c.outcome == kInDoubt) {
      // Nobody holds the outcome: it waits, and is neither applied nor undone.
      ASSERT_NE(be_[0]->blocks().find(Tid(7)), nullptr);
      EXPECT_EQ(be_[0]->blocks().find(Tid(7))->state, crm_bts_vote);
      continue;
    }
    // The other backend's server saw the same outcome, once.
    const std::vector<int32_t> other = port_[1].ServerTypes();
    EXPECT_EQ(count(other, 7), c.outcome == kCommit ? 1 : 0);
    EXPECT_EQ(count(other, 8), c.outcome == kAbort ? 1 : 0);
    EXPECT_EQ(tr_->blocks().find(Tid(7))->state, c.outcome == kCommit ? crm_rts_commit : crm_rts_abort);
    if (c.outcome == kCommit) {
      // Once its server acknowledged and the router said forget, the
      // journal no longer holds the transaction.
      be_[0]->ack_from_server(Sr());
      crm_msg_hdr_t h{};
      h.code = crm_be_forget_from_tr;
      h.txdx.tx_id = Tid(7);
      net_.Post(kTrN, crm_build_hdr_msg(h), {kBeN[0]});
      Settle();
      EXPECT_EQ(be_[0]->blocks().find(Tid(7)), nullptr);
      const std::vector<uint32_t> left = jnl_[0].OnDisk();
      EXPECT_TRUE(left.empty()) << left.size() << " records, first of class " << (left.empty() ? 0 : left[0]);
    }
  }
}

// A backend that has no router when it starts asks for the outcome once a
// router joins.
TEST_F(CrashedBackend, AsksForTheOutcomeWhenARouterJoins) {
  Start(0);
  Start(1);
  be_[0]->add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0);
  be_[1]->add_server(kFac, kKr2, kSrvIpc, kSrvCh, 77, 0);
  NewRouter();
  FromFe(Enq(1, "A"));
  FromFe(Enq(2, "B"));
  FromFe(Vreq(2));
  Accept(0);
  // The router goes before the second vote reaches it; the backends wait.
  net_.tr = nullptr;
  Accept(1);
  Crash(0);
  NewRouter();
  net_.tr = nullptr;
  Restart(0);  // no router reachable
  Settle();
  EXPECT_EQ(tr_->blocks().size(), 0u);
  EXPECT_EQ(be_[0]->blocks().find(Tid(7))->tr_ndbptr, nullptr);
  net_.tr = tr_.get();
  be_[0]->ncf_event(17, kFac, kTrN);  // the router joins
  Settle();
  Accept(0);
  for (int i = 0; i < 2; ++i) {
    const std::vector<int32_t> types = port_[i].ServerTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), 7), 1) << "backend " << i;
  }
}

// The two backends serve one key range as a shadow pair, the first as
// primary. A read-only transaction runs on the primary's server only; the
// primary commits it alone and the router's commit reaches the secondary,
// whose part never got a server: it commits there too, through VOTED and
// COMMIT to server DONE, and stays until the router forgets the
// transaction.
class ShadowFacility : public CrashedBackend {
 protected:
  void SetUp() override {
    tr_port_.shadowed = true;
    for (int i = 0; i < 2; ++i) {
      Start(i);
      be_[i]->add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0);
      be_[i]->set_kr_state(kKr, kFac, i ? crm_krs_sec_act : crm_krs_pri_act, nullptr);
    }
    NewRouter();
  }
};

TEST_F(ShadowFacility, ARoutersCommitCommitsTheSecondarysReadOnlyPartThatNeverGotAServer) {
  crm_msg_hdr_t h{};
  h.code = crm_tr_enq_from_fe;
  h.txdx.tx_id = Tid(7);
  h.rsnsts = CRM_F_READONLY;
  FromFe(crm_build_enq(h, crm_enq_msg_data_t{0, 0, 1, 1}, "r", ""));
  FromFe(Vreq(1));
  Accept(0);
  // The primary decided alone; the router's commit came to both.
  ASSERT_NE(be_[0]->blocks().find(Tid(7)), nullptr);
  EXPECT_EQ(be_[0]->blocks().find(Tid(7))->state, crm_bts_commit);
  EXPECT_EQ(port_[0].ServerTypes(), (std::vector<int32_t>{0, 4, 7}));
  crm_be_tx_block* b = be_[1]->blocks().find(Tid(7));
  ASSERT_NE(b, nullptr) << "the secondary's part is kept until the router forgets it";
  EXPECT_EQ(b->state, crm_bts_commit);
  ASSERT_EQ(b->tkbs.size(), 1u);
  const crm_tx_kr_block* t = b->tkbs.front().get();
  EXPECT_FALSE(t->doomed);
  EXPECT_EQ(t->jnl_state, crm_tkj_done);
  EXPECT_EQ(t->sr_state, crm_srs_done);
  EXPECT_NE(t->rsnsts, static_cast<uint32_t>(QBX_STS_COMMIT)) << "committed, not aborted";
  EXPECT_TRUE(port_[1].ServerTypes().empty()) << "a secondary does not run a read-only transaction";
  // Its vote tells the router, which can so forget the transaction.
  const crm_tr_tx_block* r = tr_->blocks().find(Tid(7));
  ASSERT_NE(r, nullptr);
  const auto secondary = std::find_if(r->bles.begin(), r->bles.end(),
                                      [](const crm_be_list_entry& e) { return e.be_ndbptr == kBeN[1]; });
  ASSERT_NE(secondary, r->bles.end());
  EXPECT_EQ(secondary->be_state, crm_tkj_done);
  EXPECT_EQ(secondary->nr_enqs, 1u);
  // Its journal keeps nothing of it: the part held the whole transaction.
  EXPECT_TRUE(jnl_[1].OnDisk().empty());
  EXPECT_EQ(std::count(jnl_[1].written.begin(), jnl_[1].written.end(), crm_jnl_abort), 0);
}

// --- Recovery of a key range from another node's journal ---------------------------------

const knl_net_full_id_t kOldBe = NodeId(9);

// Recovery queries go to an answering side over a link that delivers them
// on Pump (or fails them); reports to the routing core are recorded.
class RecPort : public crm_rec_port_t {
 public:
  void query(ncf_fdb_t* fac, const knl_net_full_id_t& node, const std::vector<uint8_t>& msg) override {
    crm_rec_qry_msg_t q;
    std::vector<uint32_t> bad;
    ASSERT_TRUE(crm_read_rec_qry(msg.data(), msg.size(), &q, &bad));
    EXPECT_EQ(memcmp(&node, &q.rsp_be, sizeof node), 0);
    queries.push_back(q);
    bads.push_back(bad);
    pending.push_back({fac, msg});
  }
  bool in_key_range(ncf_fdb_t*, uint32_t, const uint8_t* data, uint32_t len) override { return !len || data[0] != 'X'; }
  void rcvry_cmpl(ncf_fdb_t*, uint32_t kr) override { reports.push_back("cmpl " + std::to_string(kr)); }
  void rcvry_incmpl(ncf_fdb_t*, uint32_t kr, const knl_net_full_id_t& prv, uint32_t done) override {
    reports.push_back("incmpl " + std::to_string(kr) + (prv.size ? " next" : "") + " " + std::to_string(done));
  }
  void rcvry_fail(ncf_fdb_t*, uint32_t kr) override { reports.push_back("fail " + std::to_string(kr)); }
  void report_rec_error(uint32_t, const knl_net_full_id_t&, qbx_status_t sts) override { errors.push_back(sts); }

  // Carries the queries to the answering side and its answers back until
  // nothing moves; with `fail` set every query fails on the way.
  void Pump(crm_backend& be) {
    for (int round = 0; round < 1000 && (!pending.empty() || !answers.empty()); ++round) {
      if (!pending.empty()) {
        auto [fac, msg] = pending.front();
        pending.pop_front();
        crm_rec_qry_msg_t q;
        std::vector<uint32_t> bad;
        crm_read_rec_qry(msg.data(), msg.size(), &q, &bad);
        if (before) before(q);
        if (fail || !answerer || !answerer->query(qrm_rsp_id_t{next_id++, 15}, fac, q, bad)) {
          crm_rec_rsp_view_t v;
          v.rsp.qry = q;
          be.rec_answer(fac, fail ? fail : QBX_STS_JOUNOTAVA, v);
        }
        continue;
      }
      std::vector<uint8_t> a = answers.front();
      answers.pop_front();
      crm_rec_rsp_view_t v;
      ASSERT_TRUE(crm_read_rec_rsp(a.data(), a.size(), &v));
      be.rec_answer(kFac, QBX_STS_OK, v);
    }
  }

  crm_rec_answerer* answerer = nullptr;
  // Runs before each query is carried (the test changes the answering side).
  std::function<void(const crm_rec_qry_msg_t&)> before;
  std::deque<std::pair<ncf_fdb_t*, std::vector<uint8_t>>> pending;
  std::deque<std::vector<uint8_t>> answers;
  std::vector<crm_rec_qry_msg_t> queries;
  std::vector<std::vector<uint32_t>> bads;
  std::vector<std::string> reports;
  std::vector<qbx_status_t> errors;
  qbx_status_t fail = 0;
  uint32_t next_id = 1;
};

class Recovery : public CrmBackend {
 protected:
  void SetUp() override {
    CrmBackend::SetUp();
    be_.set_rec_port(&rec_);
    rec_.answerer = &answerer_;
    old_jnl_.tells_flushes = false;
  }
  // The old backend leaves transaction `tx` in its journal at a step: 0
  // messages only, 1 voted, 2 committed, 3 aborted after its vote, 4
  // aborted before it.
  void Leave(uint8_t tx, int step, const std::vector<std::string>& msgs, uint32_t nr_tx_enqs = 0,
             TestJournal* jnl = nullptr) {
    TestJournal& j = jnl ? *jnl : old_jnl_;
    Port port;
    crm_backend old(&port);
    old.set_journal(&j);
    old.add_server(kFac, kKr, kSrvIpc, kSrvCh, 70, 0);
    crm_msg_hdr_t h{};
    h.code = crm_be_enq_from_tr;
    h.txdx.tx_id = Tid(tx);
    for (uint32_t n = 1; n <= msgs.size(); ++n)
      old.enq_from_tr(kFac,
                      View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 1, n, uint32_t(msgs[n - 1].size())},
                                         msgs[n - 1].data(), "%C")),
                      kTr);
    if (step >= 1 && step <= 3) {
      h.code = crm_be_vreq_from_tr;
      old.vreq_from_tr(kFac, View(crm_build_vreq(h, nr_tx_enqs ? nr_tx_enqs : uint32_t(msgs.size()) + 1)), kTr);
      old.accept_from_server(Sr(tx));
      j.Flush(old);
    }
    if (step == 2) {
      h.code = crm_be_commit_from_tr;
      old.commit_from_tr(kFac, View(crm_build_hdr_msg(h)), kTr);
      j.Flush(old);
    }
    if (step == 3 || step == 4) {
      h.code = crm_be_abort_from_tr;
      h.status = QBX_STS_SRVABOTX;
      old.abort_from_tr(kFac, View(crm_build_hdr_msg(h)), kTr);
      j.Flush(old);
    }
    // The old engine dies here, its blocks unwritten.
  }
  // Another backend of the cluster opens the dead backend's journal.
  void OpenOldJournal() {
    old_jnl_.Restart();
    uint32_t bad = 0;
    answerer_.open_jnl(kOldBe, kFac, &old_jnl_, old_jnl_.Recovered(&bad));
    EXPECT_EQ(bad, 0u);
  }
  // The same on this backend, whose transactions the recovery blocks join;
  // the journal's block.
  crm_fr_block* OpenOldJournalHere() {
    be_.set_answerer(&answerer_);
    answerer_.be = &be_;
    OpenOldJournal();
    return answerer_.find_frb(kOldBe, kFac);
  }
  void Recover() {
    be_.set_kr_state(kKr, kFac, crm_krs_lcl_rec, &kOldBe);
    rec_.Pump(be_);
  }
  // A local recovery whose first question is out, and the start of an
  // answer to it for transaction `tx`.
  void StartRecoveryOf(uint8_t tx, crm_rec_rsp_msg_t* r) {
    be_.set_kr_state(kKr, kFac, crm_krs_lcl_rec, &kOldBe);
    ASSERT_EQ(rec_.queries.size(), 1u);
    r->qry = rec_.queries[0];
    r->qry.txdx.tx_id = Tid(tx);
  }
  // The same for a one-message part of entry {7, 9} in journal state
  // `state` whose first message number the journal did not know.
  void StartUnnumberedRecoveryOf(uint8_t tx, int32_t state, uint32_t nr_tx_enqs, crm_rec_rsp_msg_t* r) {
    ASSERT_NO_FATAL_FAILURE(StartRecoveryOf(tx, r));
    r->qry.jnl_entry = jnl_je_id_t{7, 9};
    r->qry.state = state;
    r->first_kr_enq = 0xFFFFFFFFu;
    r->nr_kr_enqs = 1;
    r->nr_tx_enqs = nr_tx_enqs;
  }
  // The answer for transaction `tx`'s one-message part of entry {7, 9},
  // the transaction's only message, in journal state `state`.
  void StartOnePartOf(uint8_t tx, int32_t state, crm_rec_rsp_msg_t* r) {
    ASSERT_NO_FATAL_FAILURE(StartRecoveryOf(tx, r));
    r->qry.jnl_entry = jnl_je_id_t{7, 9};
    r->qry.state = state;
    r->qry.next_ctxt = 5;
    r->first_kr_enq = 1;
    r->nr_kr_enqs = 1;
    r->nr_tx_enqs = 1;
  }
  // Transaction 4's one-message part of entry {7, 9} answered as never
  // voted (ENQ), with its message `text` or (null) without one.
  void AnswerNeverVotedPart(const char* text) {
    crm_rec_rsp_msg_t r{};
    ASSERT_NO_FATAL_FAILURE(StartOnePartOf(4, crm_tkj_enq, &r));
    const std::vector<uint8_t> m =
        text ? crm_build_rec_rsp(r, text, uint32_t(strlen(text)), "%C") : crm_build_rec_rsp(r, nullptr, 0, nullptr);
    crm_rec_rsp_view_t v;
    ASSERT_TRUE(crm_read_rec_rsp(m.data(), m.size(), &v));
    be_.rec_answer(kFac, QBX_STS_OK, v);
  }
  // The answer `r`, with `text` as the part's first message, delivered.
  void AnswerWith(const crm_rec_rsp_msg_t& r, const std::string& text) {
    const std::vector<uint8_t> m = crm_build_rec_rsp(r, text.data(), uint32_t(text.size()), "%C");
    crm_rec_rsp_view_t v;
    ASSERT_TRUE(crm_read_rec_rsp(m.data(), m.size(), &v));
    be_.rec_answer(kFac, QBX_STS_OK, v);
  }
  void Flush() {
    Port port;
    crm_backend scratch(&port);
    old_jnl_.Flush(scratch);
  }
  // A recovering side's write of `state` on a recovery block.
  crm_rec_qry_msg_t WriteQuery(const crm_tr_block& t, int32_t state) {
    crm_rec_qry_msg_t q{};
    q.code = crm_rqm_write_jnl;
    q.kr_id = kKr;
    q.state = state;
    q.txdx = t.tx.txdx;
    q.rsp_be = kOldBe;
    q.jnl_entry = t.tx.entry;
    return q;
  }
  // A primary runs transaction `tx` through to its forget in `kr_state`
  // (or only to its commit, its server not told), on the old backend's
  // journal unless told another.
  void RunOnPrimary(crm_backend& primary, uint8_t tx, uint32_t kr_state, const std::string& text,
                    bool to_the_end = true, TestJournal* jnl = nullptr) {
    TestJournal& j = jnl ? *jnl : old_jnl_;
    primary.set_kr_state(kKr, kFac, kr_state, nullptr);
    crm_msg_hdr_t h{};
    h.txdx.tx_id = Tid(tx);
    h.code = crm_be_enq_from_tr;
    primary.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 1, 1, uint32_t(text.size())}, text.data(), "%C")),
                        kTr);
    h.code = crm_be_vreq_from_tr;
    primary.vreq_from_tr(kFac, View(crm_build_vreq(h, 1)), kTr);
    primary.accept_from_server(Sr(tx));
    j.Flush(primary);
    h.code = crm_be_commit_from_tr;
    primary.commit_from_tr(kFac, View(crm_build_hdr_msg(h)), kTr);
    j.Flush(primary);
    if (!to_the_end) return;
    primary.send_deferred_commits(primary.find_krb(kKr));  // (held back on a primary)
    primary.ack_from_server(Sr(tx));
    j.Flush(primary);
    h.code = crm_be_forget_from_tr;
    primary.forget_from_tr(kFac, View(crm_build_hdr_msg(h)), kTr);
    j.Flush(primary);
  }
  // The primary's node answers shadow queries from its own journal.
  void AnswerShadowFrom(crm_backend& primary) {
    crm_fr_block* f = answerer_.open_jnl(kOldBe, kFac, &old_jnl_, {});
    f->live = [&] {
      uint32_t b = 0;
      return old_jnl_.Recovered(&b);
    };
    answerer_.shadow_done = [&primary](const crm_qbx_tid_t& tid, const jnl_je_id_t& entry) {
      return primary.shadow_done(tid, entry);
    };
  }
  // The types of the messages the server got for one transaction.
  std::vector<int32_t> TypesOf(uint8_t tx) {
    std::vector<int32_t> out;
    for (const AppMsg& a : port_.To(kSrvIpc, kSrvCh))
      if (a.tid == Tid(tx)) out.push_back(a.msgtype);
    return out;
  }
  std::vector<std::string> ServerTexts() {
    std::vector<std::string> out;
    for (const AppMsg& a : port_.To(kSrvIpc, kSrvCh))
      if (a.msgtype <= 2) out.push_back(std::to_string(a.msgtype) + ":" + a.text());
    return out;
  }

  TestJournal old_jnl_;
  crm_rec_answerer answerer_{[this](const qrm_rsp_id_t&, const std::vector<uint8_t>& a) { rec_.answers.push_back(a); },
                             nullptr};
  RecPort rec_;
};

TEST_F(Recovery, KeyRangeStatesFollowThePartitionManager) {
  struct Case {
    const char* name;
    uint32_t state;
    bool with_node;
    bool recovering_before;
    uint32_t want_state;
    uint32_t want_rec;  // rec_next_tx_state afterwards
    size_t want_queries;
  };
  const Case cases[] = {
      {"local recovery from a node asks it for the next transaction", crm_krs_lcl_rec, true, false, crm_krs_lcl_rec, 1, 1},
      {"local recovery without a node waits", crm_krs_lcl_rec, false, false, crm_krs_lcl_rec, 2, 0},
      {"shadow recovery asks the primary's journal", crm_krs_shd_rec, true, false, crm_krs_shd_rec, 1, 1},
      {"a catching-up secondary is a shadow recovery", crm_krs_catchup_sec, true, false, crm_krs_shd_rec, 1, 1},
      {"active", crm_krs_active, false, false, crm_krs_active, 2, 0},
      {"secondary", crm_krs_sec_act, false, false, crm_krs_sec_act, 2, 0},
      {"primary", crm_krs_pri_act, false, false, crm_krs_pri_act, 2, 0},
      {"primary alone", crm_krs_pri_lone, false, false, crm_krs_pri_lone, 2, 0},
      {"no change while a recovery runs", crm_krs_active, false, true, crm_krs_lcl_rec, 1, 1},
      {"no second recovery while one runs", crm_krs_shd_rec, true, true, crm_krs_lcl_rec, 1, 1},
      {"unknown states are ignored", 7, false, false, crm_krs_active, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    crm_backend be(&port_);
    RecPort rec;
    be.set_rec_port(&rec);
    be.add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0);
    if (c.recovering_before) be.set_kr_state(kKr, kFac, crm_krs_lcl_rec, &kOldBe);
    be.set_kr_state(kKr, kFac, c.state, c.with_node ? &kOldBe : nullptr);
    const crm_kr_block* k = be.find_krb(kKr);
    EXPECT_EQ(k->kr_state, c.want_state);
    EXPECT_EQ(k->rec_next_tx_state, c.want_rec);
    ASSERT_EQ(rec.queries.size(), c.want_queries);
    if (c.want_queries) {
      EXPECT_EQ(rec.queries.back().code, crm_rqm_get_next_tx);
      EXPECT_EQ(rec.queries.back().kr_id, kKr);
      EXPECT_EQ(rec.queries.back().kr_state, c.want_state);
      EXPECT_EQ(rec.queries.back().next_ctxt, 0u);
    }
  }
  // A key range the partition manager names before its first server.
  crm_backend be(&port_);
  be.set_kr_state(kKr2, kFac, crm_krs_active, nullptr);
  ASSERT_NE(be.find_krb(kKr2), nullptr);
  EXPECT_EQ(be.find_krb(kKr2)->kr_state, crm_krs_active);
}

TEST_F(Recovery, LocalRecoveryWithoutANodeReplaysWhatNeverVoted) {
  be_.remove_server(kSrvIpc, 0);
  // (The key range's block went with its last server; the partition
  // manager names the key range again before its next server.)
  be_.set_kr_state(kKr, kFac, crm_krs_active, nullptr);
  Enq(1, 1, "waiting");
  ASSERT_NE(Block(), nullptr);
  be_.set_kr_state(kKr, kFac, crm_krs_lcl_rec, nullptr);
  ASSERT_EQ(port_.Of(crm_tr_rep_req_from_be).size(), 1u);
  EXPECT_EQ(port_.Of(crm_tr_rep_req_from_be)[0].kr_id, kKr);
  EXPECT_EQ(Block(), nullptr);
  EXPECT_TRUE(rec_.queries.empty());
}

// A part taken up from a journal keeps the commit sequence number its vote
// had there, and says so in the trace.
TEST_F(Recovery, ARecoveredPartTracesTheCommitSequenceNumberItIsGiven) {
  router_test::StartKernel();
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("CRM<*"));
  Leave(1, 1, {"in-doubt"});
  OpenOldJournal();
  ASSERT_EQ(answerer_.find_frb(kOldBe, kFac)->trbs.size(), 1u);
  const uint32_t csn = answerer_.find_frb(kOldBe, kFac)->trbs.front().commit_seq_nr;
  ASSERT_NE(csn, 0u);
  trace.Since();
  Recover();
  const std::vector<std::string> lines = trace.Since();
  trace.Stop();
  char want[120];
  std::snprintf(want, sizeof want, "crmbe_create_tkb?commit sequence number %u assigned to TX 61616161", csn);
  EXPECT_NE(netcfg_testing::TraceCapture::Joined(lines).find(want), std::string::npos)
      << netcfg_testing::TraceCapture::Joined(lines);
}

TEST_F(Recovery, UnfinishedTransactionsOfTheOldBackendRunHereAndTheReportFollowsTheirEnd) {
  Leave(1, 1, {"in-doubt-1", "in-doubt-2"});  // voted: its outcome is asked
  Leave(2, 2, {"committed"});                 // committed: carried out
  Leave(3, 0, {"never-voted"});               // deleted at the scan, replayed by its router
  OpenOldJournal();
  Flush();
  EXPECT_EQ(answerer_.find_frb(kOldBe, kFac)->trbs.size(), 2u);
  Recover();
  // One transaction at a time on the one server: the first recovered, its
  // messages fetched as the server takes them, the first marked uncertain.
  EXPECT_EQ(ServerTexts(), (std::vector<std::string>{"2:in-doubt-1", "1:in-doubt-2"}));
  EXPECT_EQ(ServerTypes().back(), 4);  // prepare
  ASSERT_EQ(port_.Of(crm_tr_vreq_from_be).size(), 2u);  // both ask the routers for their outcome
  EXPECT_EQ(port_.Of(crm_tr_vreq_from_be)[0].nr_tx_enqs, 3u);
  EXPECT_TRUE(rec_.reports.empty());
  EXPECT_EQ(crm_prt(kKr).crm_lcl_rvy_txns_recovered, 2u);

  // The router's commit is written in the old journal before the server hears of it.
  be_.accept_from_server(Sr(1));
  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr, 1))), kTr);
  EXPECT_EQ(TypesOf(1).back(), 4);
  EXPECT_EQ(rec_.pending.size(), 1u);
  EXPECT_EQ(rec_.queries.back().code, crm_rqm_write_jnl);
  EXPECT_EQ(rec_.queries.back().state, crm_tkj_commit);
  rec_.Pump(be_);
  EXPECT_EQ(TypesOf(1), (std::vector<int32_t>{2, 1, 4, 7}));
  be_.ack_from_server(Sr(1));
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, 1))), kTr);
  rec_.Pump(be_);
  EXPECT_TRUE(rec_.reports.empty());  // the second still runs

  // The committed one: uncertain first message, then the commit at its vote.
  EXPECT_EQ(ServerTexts().back(), "2:committed");
  be_.accept_from_server(Sr(2));
  EXPECT_EQ(TypesOf(2), (std::vector<int32_t>{2, 4, 7}));
  be_.ack_from_server(Sr(2));
  rec_.Pump(be_);
  EXPECT_EQ(rec_.reports, (std::vector<std::string>{"cmpl " + std::to_string(kKr)}));
  EXPECT_EQ(be_.find_krb(kKr)->rec_next_tx_state, 2u);
  // Both are finished in the old journal: nothing is left there.
  Flush();
  EXPECT_TRUE(old_jnl_.OnDisk().empty());
  EXPECT_TRUE(answerer_.find_frb(kOldBe, kFac)->trbs.empty());
  // The partition manager's next state is taken now.
  be_.set_kr_state(kKr, kFac, crm_krs_active, nullptr);
  EXPECT_EQ(be_.find_krb(kKr)->kr_state, crm_krs_active);
}

// A recovered T1 holds the only server of a key range in local recovery and
// waits for the only server of another backend, held by T2; T2's part here
// waits for the recovery to end. This backend starts no check of its own (a
// live part waits outside the server queue), so the check that the other
// backend starts for T2 must find the cycle: here it goes on naming the
// lower T1, and the other backend, finding T1 waiting behind T2 there,
// gives T2's server to T1.
TEST_F(Recovery, ALivePartWaitingForTheRecoveryPassesADeadlockCheckOnToTheRecoveredHolder) {
  Leave(1, 1, {"in-doubt"});
  OpenOldJournal();
  Flush();
  Recover();
  be_.accept_from_server(Sr(1));
  ASSERT_EQ(ServerTexts(), (std::vector<std::string>{"2:in-doubt"}));
  Port other_port;
  crm_backend other(&other_port);
  other.add_server(kFac, kKr, kSrvIpc, kSrv2Ch, 79, 0);
  auto enq = [&](crm_backend& be, uint8_t tx, const std::string& data) {
    be.enq_from_tr(kFac,
                   View(crm_build_enq(Hdr(crm_be_enq_from_tr, tx), crm_enq_msg_data_t{kKr, 1, 1, uint32_t(data.size())},
                                      data.data(), "")),
                   kTr);
  };
  enq(other, 2, "t2");
  other.vreq_from_tr(kFac, View(crm_build_vreq(Hdr(crm_be_vreq_from_tr, 2), 2)), kTr);
  other.accept_from_server(Sr(2, kSrv2Ch));  // T2 voted there
  enq(other, 1, "t1");                        // T1 waits there
  enq(be_, 2, "live");                        // T2 waits here for the recovery
  ASSERT_EQ(ServerTexts().size(), 1u);
  ASSERT_EQ(other_port.To(kSrvIpc, kSrv2Ch).size(), 2u);

  for (int i = 0; i < 6; ++i) {
    be_.scan();
    other.scan();
  }
  EXPECT_TRUE(port_.Of(crm_tr_dlk_chk_from_be).empty());
  // The router hands each check to the other backend of its transaction.
  auto route = [&](const Port& from, crm_backend& to) {
    const std::vector<crm_msg_view_t> checks = from.Of(crm_tr_dlk_chk_from_be);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(from.sent.back().second, kTr);
    crm_msg_hdr_t h = checks[0].hdr;
    h.code = crm_be_dlk_chk_from_tr;
    to.dlk_chk_from_tr(kFac, View(crm_build_dlk_chk(h, checks[0].originating_txid)), kTr);
  };
  route(other_port, be_);
  ASSERT_EQ(port_.Of(crm_tr_dlk_chk_from_be).size(), 1u);
  EXPECT_TRUE(port_.Of(crm_tr_dlk_chk_from_be)[0].hdr.txdx.tx_id == Tid(1));
  EXPECT_TRUE(port_.Of(crm_tr_dlk_chk_from_be)[0].originating_txid == Tid(2));
  // The recovered T1 keeps its server here: taking it would not let T2 in.
  EXPECT_EQ(ServerTypes().back(), 4);
  other_port.sent.clear();
  route(port_, other);
  const std::vector<AppMsg> a = other_port.To(kSrvIpc, kSrv2Ch);
  ASSERT_EQ(a.size(), 4u);
  EXPECT_TRUE(a[2].tid == Tid(2));
  EXPECT_EQ(a[2].status(), QBX_STS_DLKTXRES);
  EXPECT_TRUE(a[3].tid == Tid(1));
  EXPECT_EQ(a[3].text(), "t1");
}

TEST_F(Recovery, ADoneThatCannotBeWrittenIsWrittenWhenTheJournalIsBack) {
  Leave(2, 2, {"committed"});
  OpenOldJournal();
  Recover();
  be_.accept_from_server(Sr(2));
  rec_.fail = QBX_STS_JOUNOTAVA;  // the journal's node goes away
  be_.ack_from_server(Sr(2));
  rec_.Pump(be_);
  ASSERT_NE(Block(2), nullptr);
  EXPECT_TRUE(Block(2)->tkbs.front()->rec_done_write_in_prg);
  Flush();
  EXPECT_FALSE(old_jnl_.OnDisk().empty());
  rec_.fail = 0;
  be_.rec_jnl_up(kFac, NodeId(3));  // another journal: nothing
  EXPECT_TRUE(rec_.pending.empty());
  be_.rec_jnl_up(kFac, kOldBe);
  ASSERT_EQ(rec_.pending.size(), 1u);
  EXPECT_EQ(rec_.queries.back().state, crm_tkj_done);
  rec_.Pump(be_);
  EXPECT_FALSE(Block(2)->tkbs.front()->rec_done_write_in_prg);
  Flush();
  EXPECT_TRUE(old_jnl_.OnDisk().empty());
}

// The journal's node back: a transaction recovered from it that has no
// write outstanding there is traced as ignored.
TEST_F(Recovery, AJournalBackTracesTheTransactionsWithNoWriteOutstanding) {
  router_test::StartKernel();
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("CRM<*"));
  Leave(2, 2, {"committed"});
  OpenOldJournal();
  Recover();
  ASSERT_NE(Block(2), nullptr);
  trace.Since();
  be_.rec_jnl_up(kFac, kOldBe);
  EXPECT_TRUE(rec_.pending.empty());
  const std::vector<std::string> lines = trace.Since();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("crmbe_rec_jnl_up?TX 61616161,") != std::string::npos && l.find(", ignored") != std::string::npos;
  })) << netcfg_testing::TraceCapture::Joined(lines);
  trace.Stop();
}

// The key-range scan starts with the first server: its first round runs
// at once, not a second later.
TEST(CrmEngine, TheFirstServerStartsTheKeyRangeScanAtOnce) {
  router_test::StartKernel();
  ncf_fdb_t fac{};
  const uint32_t before = crm_the_backend().nr_scans();
  crm_add_server(&fac, 0x01000042, 5150, 3, 99, 0);
  EXPECT_EQ(crm_the_backend().nr_scans(), before + 1);
  crm_remove_server(5150, 3);
  EXPECT_EQ(crm_the_backend().find_krb(0x01000042), nullptr);
}

// The engine's start-up builds the half-byte table of the CRC with the
// mask 0xA001; the table gives CRC-16/ARC's check value.
TEST(CrmEngine, TheStartUpBuildsTheHalfByteCrcTable) {
  router_test::StartKernel();
  crm_startup();
  const uint32_t expected[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                 0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(crm_crc_table[i], expected[i]) << i;
  EXPECT_EQ(utl_crc(crm_crc_table, 0, "123456789", 9), 0xBB3Du);
}

// Every configuration event of a facility that reaches the engine's router
// or backend is counted, one that names no node too (it is acted on only
// where it needs none).
TEST(CrmEngine, EveryConfigurationEventOfAFacilityIsCounted) {
  router_test::StartKernel();
  crm_startup();
  struct Case {
    int32_t event;
    const char* name;
    uint32_t counted;  // by the roles that hear it
  };
  const Case cases[] = {
      {ncf_ev_rtr_fe_loss, "router lost a frontend", 1},  {ncf_ev_rtr_be_loss, "router lost a backend", 1},
      {ncf_ev_rtr_be_gain, "router gained a backend", 1}, {ncf_ev_fac_gain, "facility gained", 1},
      {ncf_ev_tr_added, "router added", 1},               {ncf_ev_tr_removed, "router deleted", 1},
      {ncf_ev_be_rtr_loss, "backend lost a router", 1},   {ncf_ev_be_rtr_gain, "backend gained a router", 1},
      {ncf_ev_be_removed, "backend deleted", 1},          {ncf_ev_fac_loss, "facility lost (every role)", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    static ncf_fdb_t fac;
    fac = ncf_fdb_t{};
    ncf_cbd_t cbd{nullptr, &fac};
    evt_gen(env_sbs_ncf, c.event, &cbd, sizeof cbd);
    ASSERT_EQ(evt_dispatch(), QBX_STS_OK);
    EXPECT_EQ(fac.fdb_cn_crm_ncf_events_rcvd, c.counted);
  }
}

// The engine's answerer of recovery queries knows the key ranges of this
// backend by the journal form of their ids, and when each started: a key
// range's block gets both when it is made.
// The search of a journal opened here is announced once its block is made:
// a journal of another node that cannot be opened is not searched, and the
// operator reads only that it is not available.
TEST(CrmEngine, OnlyAJournalThatOpensIsAnnouncedAsSearched) {
  router_test::StartKernel();
  crm_startup();
  static ncf_fdb_t fac{};
  std::snprintf(fac.fdb_f_name, sizeof fac.fdb_f_name, "FACJ");
  knl_net_full_id_t me{};
  knl_net_get_my_full_id(&me);
  const knl_net_full_id_t other = NodeId(77);
  ASSERT_NE(knl_net_compare_ids(&me, &other), 0);
  struct Case {
    const char* name;
    const knl_net_full_id_t* node;
    bool searched;
  };
  const Case cases[] = {{"another node without a journal", &other, false}, {"this node", &me, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    router_test::OperatorLog log;
    ASSERT_TRUE(log.ok);
    crm_jam_event_handler(JAM_EVT_OPEN_JNL, c.node, &fac);
    EXPECT_EQ(crm_the_answerer().find_frb(*c.node, &fac) != nullptr, c.searched);
    const std::string text = log.Text();
    EXPECT_EQ(text.find("commencing journal search for transactions needing recovery") != std::string::npos,
              c.searched)
        << text;
    EXPECT_EQ(text.find("JOUNOTAVA, error during recovery (OPEN_JNL)") != std::string::npos, !c.searched) << text;
    crm_jam_event_handler(JAM_EVT_CLOSE_JNL, c.node, &fac);
    EXPECT_EQ(crm_the_answerer().find_frb(*c.node, &fac), nullptr);
  }
}

// At the end of its search the journal is reported open to the journal
// access manager (which tells the other nodes) before the operator reads
// that the search completed.
TEST(CrmEngine, AJournalSearchedIsReportedOpenBeforeTheSearchIsLoggedCompleted) {
  router_test::StartKernel();
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  crm_startup();
  static ncf_fdb_t fac{};
  std::snprintf(fac.fdb_f_name, sizeof fac.fdb_f_name, "FACJO");
  fac.fdb_id = 4711;  // a facility the journal access manager has not seen
  knl_net_full_id_t me{};
  knl_net_get_my_full_id(&me);
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("JAM<*"));
  trace.Since();
  crm_jam_event_handler(JAM_EVT_OPEN_JNL, &me, &fac);
  const std::vector<std::string> lines = trace.Since();
  trace.Stop();
  EXPECT_TRUE(netcfg_testing::TraceCapture::InOrder(
      lines, {"commencing journal search for transactions needing recovery", "jam_send_pl_query?no participants for query",
              "journal search completed. 0 recoverable transactions found"}))
      << netcfg_testing::TraceCapture::Joined(lines);
  crm_jam_event_handler(JAM_EVT_CLOSE_JNL, &me, &fac);
}

// A recovery query from a node that keeps its data in another form is read
// in this node's form, as the layout of a recovery query, before it is
// answered; one from a node of this node's form is read as it came. Either
// way the answer is the query's, and the bad key range ids behind it are
// read as they came.
TEST(CrmEngine, ARecoveryQueryIsReadInTheFormOfTheNodeThatSentIt) {
  router_test::StartKernel();
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  crm_init_ddc_data();  // as the engine's start-up does
  crm_startup();
  static ncf_fdb_t fac{};
  std::snprintf(fac.fdb_f_name, sizeof fac.fdb_f_name, "FACQC");
  static std::vector<std::vector<uint8_t>> answers;
  answers.clear();
  jam_set_responder([](const qrm_rsp_id_t*, const void* msg, uint32_t len, const int* dtype) -> qbx_status_t {
    EXPECT_TRUE(dtype && *dtype == static_cast<int>(CRM_DT_REC_RSP));
    answers.emplace_back(static_cast<const uint8_t*>(msg), static_cast<const uint8_t*>(msg) + len);
    return QBX_STS_OK;
  });
  crm_rec_qry_msg_t q{};
  q.code = crm_rqm_read_jnl;
  q.txdx.tx_id = Tid(7);
  q.rsnsts = 0x01020304;
  q.rvy_krid = 0x05000009;
  q.rsp_be = NodeId(78);  // a journal not open here
  q.kr_id = 0x01000009;
  q.jnl_entry = jnl_je_id_t{11, 12};
  q.kr_state = crm_krs_lcl_rec;
  q.next_ctxt = 5;
  q.record_nr = 2;
  std::vector<uint8_t> msg = crm_build_rec_qry(q, {0x05000001, 0x05000002});
  const struct {
    const char* what;
    uint32_t arch;
    bool converted;
  } cases[] = {{"a node of the oldest, packed form", DDC_ARCH_V2_YLZ, true},
               {"a node of this node's form", ncf_arch_i386, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ncf_ndb_t sender;
    sender.ndb_name = "node78";
    sender.ndb_arch = c.arch;
    netcfg_testing::TraceCapture trace;
    ASSERT_TRUE(trace.Start("DDC<*"));
    trace.Since();
    answers.clear();
    qrm_rsp_id_t id{};
    EXPECT_EQ(crm_jam_query_dispatch(&id, &sender, &fac, msg.data(), static_cast<uint32_t>(msg.size())), QBX_STS_OK);
    const std::vector<std::string> lines = trace.Since();
    trace.Stop();
    const bool as_query = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("dtype: 0d1533, flags: 0x6") != std::string::npos;
    });
    EXPECT_EQ(as_query, c.converted) << netcfg_testing::TraceCapture::Joined(lines);
    ASSERT_EQ(answers.size(), 1u);
    crm_rec_rsp_view_t v;
    ASSERT_TRUE(crm_read_rec_rsp(answers[0].data(), answers[0].size(), &v));
    EXPECT_TRUE(v.rsp.qry.txdx.tx_id == Tid(7));
    EXPECT_EQ(v.rsp.qry.code, crm_rqm_read_jnl);
    EXPECT_EQ(v.rsp.qry.kr_id, 0x01000009u);
    EXPECT_EQ(v.rsp.qry.rvy_krid, 0x05000009u);
    EXPECT_EQ(v.rsp.qry.record_nr, 2u);
    EXPECT_EQ(v.rsp.qry.state, crm_tkj_abort);  // nothing to read here
    EXPECT_EQ(v.rsp.qry.status, QBX_STS_COMSTAUNO);
  }
  jam_set_responder(nullptr);
}

TEST(CrmEngine, TheRecoveryAnswererKnowsTheLiveKeyRangesByTheirJournalForm) {
  router_test::StartKernel();
  crm_startup();
  static ncf_fdb_t fac{};
  constexpr uint32_t kIpc = 950;
  crm_add_server(&fac, 0x01000009, kIpc, 1, 95, 0);
  crm_add_server(&fac, 0x04000000, kIpc, 2, 95, 0);
  const crm_kr_block* k = crm_the_backend().find_krb(0x01000009);
  ASSERT_TRUE(k);
  EXPECT_EQ(k->crm_krid, 0x05000009u);
  EXPECT_NE(k->kr_start_time.l1 | k->kr_start_time.l2, 0u);
  crm_rec_answerer& a = crm_the_answerer();
  ASSERT_TRUE(a.live_kr);
  struct Case {
    uint32_t id;
    bool live;
  } cases[] = {{0x05000009, true}, {0x01000009, true}, {0x04000000, true}, {0x0500000A, false}, {0x05000000, false}};
  for (const Case& c : cases) {
    tim_timblk_t start{};
    EXPECT_EQ(a.live_kr(c.id, &start), c.live) << std::hex << c.id;
    if (c.live) {
      EXPECT_NE(start.l1 | start.l2, 0u) << std::hex << c.id;
    }
  }
  crm_remove_server(kIpc, 1);
  crm_remove_server(kIpc, 2);
  EXPECT_EQ(crm_the_backend().find_krb(0x01000009), nullptr);
  EXPECT_EQ(crm_the_backend().find_krb(0x04000000), nullptr);
}

// The end of a server channel comes as the close record of event 12 of the
// transaction manager (process id, IPC handle, channel, 0, facility, 0):
// a channel's close takes its server out of its key range, and channel 0
// those of every channel of the process; a key range left without servers
// goes.
TEST(CrmEngine, AServerChannelsCloseRecordEndsItsServers) {
  router_test::StartKernel();
  crm_startup();
  static ncf_fdb_t fac{};
  constexpr uint32_t kIpc = 951;
  // Channel n serves key range 0x0100000A + n.
  for (uint32_t ch = 1; ch <= 3; ++ch) crm_add_server(&fac, 0x0100000A + ch, kIpc, ch, 96, 0);
  auto close = [&](uint32_t channel) {
    uint32_t rec[6] = {96, kIpc, channel, 0, 0, 0};
    EXPECT_EQ(crm_s_shutdown(14, 12, rec, sizeof rec), QBX_STS_OK);
  };
  close(2);
  EXPECT_NE(crm_the_backend().find_krb(0x0100000B), nullptr);
  EXPECT_EQ(crm_the_backend().find_krb(0x0100000C), nullptr);
  EXPECT_NE(crm_the_backend().find_krb(0x0100000D), nullptr);
  close(0);
  EXPECT_EQ(crm_the_backend().find_krb(0x0100000B), nullptr);
  EXPECT_EQ(crm_the_backend().find_krb(0x0100000D), nullptr);
}

// The end of an application process is traced before its requests and
// servers end.
TEST(CrmEngine, AnApplicationRundownIsTraced) {
  router_test::StartKernel();
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("CRM<*"));
  trace.Since();
  crm_rs_rundown(4711);
  const std::vector<std::string> lines = trace.Since();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("application rundown IPCHDL 4711") != std::string::npos;
  })) << netcfg_testing::TraceCapture::Joined(lines);
  trace.Stop();
}

TEST_F(Recovery, AVoteOfAPrimaryWithItsSecondaryIsRewrittenAsAloneWhenTheJournalIsOpened) {
  LeavePrimaryVote(old_jnl_, 2);
  OpenOldJournal();
  crm_fr_block* f = answerer_.find_frb(kOldBe, kFac);
  ASSERT_EQ(f->trbs.size(), 1u);
  EXPECT_EQ(f->trbs.front().kr_state, crm_krs_pri_lone);
  EXPECT_EQ(f->trbs.front().state, crm_tkj_voted);
  Flush();
  std::vector<std::vector<uint8_t>> recs;
  EXPECT_EQ(old_jnl_.OnDisk(&recs), (std::vector<uint32_t>{crm_jnl_enq, crm_jnl_vote, crm_jnl_vote}));
  crm_vote_msg_data_t vote;
  memcpy(&vote, recs.back().data() + CRM_JNL_HDR_LEN, sizeof vote);
  EXPECT_EQ(vote.kr_state, crm_krs_pri_lone);
}

// A transaction whose outcome is already known here gives its recovery
// block that outcome: a primary's vote with its secondary present is not
// written again as the primary's alone, the outcome's record follows it.
TEST_F(Recovery, AVoteOfAPrimaryWhoseTransactionIsDecidedHereTakesTheOutcomeUnrewritten) {
  LeavePrimaryVote(old_jnl_, 3);
  // Here the transaction's part of another key range committed already.
  be_.add_server(kFac, kKr2, kSrvIpc, kSrvCh + 1, 77, 0);
  Enq(1, 1, "B", 5, kKr2);
  Vreq(1, 5);
  be_.accept_from_server(Sr(5, kSrvCh + 1));
  ASSERT_NE(Block(5), nullptr);
  ASSERT_EQ(Block(5)->state, crm_bts_commit);
  be_.set_answerer(&answerer_);
  answerer_.be = &be_;
  OpenOldJournal();
  crm_fr_block* f = answerer_.find_frb(kOldBe, kFac);
  ASSERT_EQ(f->trbs.size(), 1u);
  EXPECT_EQ(f->trbs.front().state, crm_tkj_commit);
  EXPECT_EQ(f->trbs.front().kr_state, crm_krs_pri_act);
  Flush();
  EXPECT_EQ(old_jnl_.OnDisk(), (std::vector<uint32_t>{crm_jnl_enq, crm_jnl_vote, crm_jnl_commit}));
}

// An aborted part is aborted here. One that never voted has no server to
// tell: no server work, and the recovery found none of its own. One that
// voted may be held prepared by a server of the old backend's range: a
// server here hears its first message marked uncertain, then the abort
// (never a prepare), and then its entry goes from the old journal.
TEST_F(Recovery, AnAbortedTransactionIsAbortedHereAndAServerHearsItOnlyWhenItHadVoted) {
  struct Case {
    const char* name;
    int step;
    std::vector<int32_t> told;
    std::string report;
  };
  const Case cases[] = {
      {"aborted before its vote", 4, {}, "incmpl " + std::to_string(kKr) + " 0"},
      {"aborted after its vote", 3, {2, 8}, "cmpl " + std::to_string(kKr)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Port port;
    crm_backend be(&port);
    be.add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0);
    be.set_rec_port(&rec_);
    rec_.reports.clear();
    TestJournal old_jnl;
    old_jnl.tells_flushes = false;
    crm_rec_answerer answerer{[this](const qrm_rsp_id_t&, const std::vector<uint8_t>& a) { rec_.answers.push_back(a); },
                              nullptr};
    rec_.answerer = &answerer;
    Leave(4, c.step, {"aborted"}, 0, &old_jnl);
    old_jnl.Restart();
    uint32_t bad = 0;
    answerer.open_jnl(kOldBe, kFac, &old_jnl, old_jnl.Recovered(&bad));
    be.set_kr_state(kKr, kFac, crm_krs_lcl_rec, &kOldBe);
    rec_.Pump(be);
    std::vector<int32_t> told;
    for (const AppMsg& a : port.To(kSrvIpc, kSrvCh)) told.push_back(a.msgtype);
    EXPECT_EQ(told, c.told);
    if (!told.empty()) {
      EXPECT_EQ(port.To(kSrvIpc, kSrvCh)[0].text(), "aborted");
    }
    crm_be_tx_block* b = be.blocks().find(Tid(4));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->state, crm_bts_abort);
    EXPECT_EQ(b->status, QBX_STS_ABORT);
    EXPECT_EQ(rec_.reports, (std::vector<std::string>{c.report}));
    Port scratch_port;
    crm_backend scratch(&scratch_port);
    old_jnl.Flush(scratch);
    EXPECT_EQ(old_jnl.OnDisk().empty(), !c.told.empty());
  }
}

TEST_F(Recovery, AJournalWithNothingToRecoverIsIncompleteWithoutANextNode) {
  OpenOldJournal();
  Recover();
  EXPECT_EQ(rec_.reports, (std::vector<std::string>{"incmpl " + std::to_string(kKr) + " 0"}));
  EXPECT_EQ(be_.find_krb(kKr)->rec_next_tx_state, 2u);
}

TEST_F(Recovery, AJournalThatCannotBeReachedFailsTheRecovery) {
  Leave(1, 1, {"in-doubt"});
  OpenOldJournal();
  rec_.fail = QBX_STS_JOUNOTAVA;
  Recover();
  EXPECT_EQ(rec_.reports, (std::vector<std::string>{"fail " + std::to_string(kKr)}));
  EXPECT_EQ(rec_.errors, (std::vector<qbx_status_t>{QBX_STS_JOUNOTAVA}));
  EXPECT_TRUE(ServerTexts().empty());
  // Not open anywhere: the same.
  rec_.fail = 0;
  rec_.reports.clear();
  answerer_.close_jnl(kOldBe, kFac);
  Recover();
  EXPECT_EQ(rec_.reports, (std::vector<std::string>{"fail " + std::to_string(kKr)}));
}

// A journal that closes while the record of a recovery block's state waits
// for its flush: what the state asks of the transaction is done as the
// block goes (an abort written aborts it, and its routers hear so), and
// the journal is not touched.
TEST_F(Recovery, AJournalClosedCarriesOutTheStateItsRecoveryBlocksWaitedToFlush) {
  Leave(1, 1, {"in-doubt"});
  old_jnl_.tells_flushes = true;
  crm_fr_block* f = OpenOldJournalHere();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->trbs.size(), 1u);
  crm_tr_block* t = &f->trbs.front();
  ASSERT_EQ(t->state, crm_tkj_voted);
  ASSERT_NE(Block(1), nullptr);
  answerer_.set_trb_state(f, t, crm_tkj_abort);
  ASSERT_EQ(t->state, crm_tkj_abort);
  EXPECT_EQ(Block(1)->state, crm_bts_vote);  // the abort record is not on disk yet
  auto told_abort = [&] {
    return std::count_if(port_.sent.begin(), port_.sent.end(), [](const auto& m) {
      crm_msg_view_t v;
      return crm_read_msg(m.first.data(), m.first.size(), &v, nullptr) && v.hdr.code == crm_tr_vote_from_be &&
             v.hdr.txdx.tx_id == Tid(1) && v.hdr.status == QBX_STS_ABORT;
    });
  };
  EXPECT_EQ(told_abort(), 0);
  const std::vector<uint32_t> written = old_jnl_.written;
  answerer_.close_jnl(kOldBe, kFac);
  EXPECT_EQ(answerer_.find_frb(kOldBe, kFac), nullptr);
  EXPECT_GT(told_abort(), 0);
  EXPECT_EQ(old_jnl_.written, written);
}

TEST_F(Recovery, ATransactionTheJournalNoLongerHoldsIsAbortedWhenItsMessageIsFetched) {
  Leave(1, 1, {"one", "two"});
  OpenOldJournal();
  Recover();
  ASSERT_EQ(ServerTexts(), (std::vector<std::string>{"2:one", "1:two"}));
  // The journal closes and opens again without the entry: a write for it is
  // answered as unknown, and the transaction aborts here.
  answerer_.close_jnl(kOldBe, kFac);
  answerer_.open_jnl(kOldBe, kFac, &old_jnl_, {});
  be_.abort_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_abort_from_tr, 1))), kTr);
  rec_.Pump(be_);
  EXPECT_EQ(ServerTypes().back(), 8);  // rejected
}

// The journal's node no longer holds the entry of a recovered part (its
// journal closed and opened again without it): its answers come back
// aborted as unknown, without the part's first message number, and still
// find the part by its entry. A read aborts the transaction; the router's
// commit, which the write of the commit cannot undo, reaches the server
// that voted. Either way the recovery ends once the part is finished.
struct ForgottenEntry {
  const char* name;
  bool commit;  // forgotten before the commit's write, else before the read of message 2
  std::vector<int32_t> want;  // what the server gets
};
void PrintTo(const ForgottenEntry& c, std::ostream* os) { *os << c.name; }

class RecoveryForgottenEntry : public Recovery, public ::testing::WithParamInterface<ForgottenEntry> {};

TEST_P(RecoveryForgottenEntry, TheAnswerFindsItsPart) {
  const ForgottenEntry& c = GetParam();
  Leave(1, 1, {"one", "two"});
  OpenOldJournal();
  bool forgotten = false;
  rec_.before = [&](const crm_rec_qry_msg_t& q) {
    if (forgotten || q.code != (c.commit ? crm_rqm_write_jnl : crm_rqm_read_jnl)) return;
    forgotten = true;
    answerer_.close_jnl(kOldBe, kFac);
    answerer_.open_jnl(kOldBe, kFac, &old_jnl_, {});
  };
  Recover();
  if (c.commit) {
    ASSERT_EQ(TypesOf(1), (std::vector<int32_t>{2, 1, 4}));
    be_.accept_from_server(Sr(1));
    be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr, 1))), kTr);
    rec_.Pump(be_);
    ASSERT_TRUE(forgotten);
    EXPECT_EQ(TypesOf(1), c.want);
    be_.ack_from_server(Sr(1));
    be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, 1))), kTr);
    rec_.Pump(be_);
    EXPECT_EQ(Block(1), nullptr);
  } else {
    ASSERT_TRUE(forgotten);
    EXPECT_EQ(TypesOf(1), c.want);
    ASSERT_NE(Block(1), nullptr);
    EXPECT_EQ(Block(1)->status, QBX_STS_COMSTAUNO);
  }
  EXPECT_EQ(rec_.reports, (std::vector<std::string>{"cmpl " + std::to_string(kKr)}));
}

INSTANTIATE_TEST_SUITE_P(Table, RecoveryForgottenEntry,
                         ::testing::Values(ForgottenEntry{"read", false, {2, 8}},
                                           ForgottenEntry{"commit", true, {2, 1, 4, 7}}),
                         [](const ::testing::TestParamInfo<ForgottenEntry>& i) { return std::string(i.param.name); });

// A recovering backend holds at most the next message of a recovered part:
// each is fetched from the journal's node when the server has taken the one
// before, and freed once handed over; the query names the messages already
// handed over.
TEST_F(Recovery, ARecoveredPartHoldsOnlyItsNextMessage) {
  Leave(1, 1, {"one", "two", "three"});
  OpenOldJournal();
  Recover();
  EXPECT_EQ(ServerTexts(), (std::vector<std::string>{"2:one", "1:two", "1:three"}));
  std::vector<uint16_t> asked;
  for (const crm_rec_qry_msg_t& q : rec_.queries)
    if (q.code == crm_rqm_read_jnl) asked.push_back(q.record_nr);
  EXPECT_EQ(asked, (std::vector<uint16_t>{1, 2}));
  ASSERT_NE(Block(1), nullptr);
  ASSERT_EQ(Block(1)->tkbs.size(), 1u);
  EXPECT_TRUE(Block(1)->tkbs.front()->msgs.empty()) << "nothing kept once handed over";
}

// A part recovered and finished here takes no more messages of its key
// range: the messages of a later group of that key range, replayed by a
// router, go to that group's own block.
TEST_F(Recovery, AFinishedRecoveredPartTakesNoMessagesOfALaterGroup) {
  Leave(1, 2, {"one"});
  OpenOldJournal();
  Recover();
  be_.accept_from_server(Sr());
  be_.ack_from_server(Sr());
  rec_.Pump(be_);
  ASSERT_NE(Block(1), nullptr);
  ASSERT_EQ(Block(1)->tkbs.size(), 1u);
  const crm_tx_kr_block* recovered = Block(1)->tkbs.front().get();
  ASSERT_EQ(recovered->invocation, crm_recovery);
  ASSERT_EQ(recovered->jnl_state, crm_tkj_done);
  ASSERT_FALSE(recovered->rec_done_write_in_prg);
  crm_msg_hdr_t h = Hdr(crm_be_enq_from_tr);
  h.invocation = 1;
  for (uint32_t nr : {5u, 6u})
    be_.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 5, nr, 4}, "late", "")), kTr);
  ASSERT_EQ(Block(1)->tkbs.size(), 2u);
  EXPECT_EQ(Block(1)->tkbs.back()->first_enq_nr, 5u);
  EXPECT_EQ(Block(1)->tkbs.back()->enqs_from_tr, 2u);
  EXPECT_EQ(recovered->enqs_from_tr, 1u);
}

TEST_F(Recovery, ReadAnswersAreTakenOnlyInOrder) {
  Leave(1, 1, {"one", "two", "three"});
  OpenOldJournal();
  be_.set_kr_state(kKr, kFac, crm_krs_lcl_rec, &kOldBe);
  rec_.Pump(be_);
  ASSERT_EQ(ServerTexts().size(), 3u);
  // A repeated answer for message 2 changes nothing.
  crm_rec_rsp_msg_t r{};
  r.qry.code = crm_rqm_read_jnl;
  r.qry.kr_id = kKr;
  r.qry.txdx.tx_id = Tid(1);
  r.qry.record_nr = 2;
  r.qry.state = crm_tkj_voted;
  r.first_kr_enq = 1;
  const std::vector<uint8_t> a = crm_build_rec_rsp(r, "two", 3, "");
  crm_rec_rsp_view_t v;
  ASSERT_TRUE(crm_read_rec_rsp(a.data(), a.size(), &v));
  be_.rec_answer(kFac, QBX_STS_OK, v);
  EXPECT_EQ(ServerTexts().size(), 3u);
  // An answer for a key range this backend does not have is dropped.
  r.qry.kr_id = 0x01000099;
  const std::vector<uint8_t> b = crm_build_rec_rsp(r, "two", 3, "");
  ASSERT_TRUE(crm_read_rec_rsp(b.data(), b.size(), &v));
  be_.rec_answer(kFac, QBX_STS_OK, v);
  EXPECT_EQ(ServerTexts().size(), 3u);
}

// A read-only part of a larger transaction that a primary ran alone is
// kept for the secondary as any other part is (a primary-done record, then
// a primary-forget record); one that holds the whole transaction wrote
// neither vote nor commit and leaves nothing.
TEST_F(Recovery, APrimaryAloneKeepsAReadOnlyPartOfALargerTransactionForItsSecondary) {
  Port port;
  crm_backend primary(&port);
  primary.set_journal(&old_jnl_);
  primary.add_server(kFac, kKr, kSrvIpc, kSrvCh, 70, 0);
  primary.set_kr_state(kKr, kFac, crm_krs_pri_lone, nullptr);
  uint8_t tx = 0;
  for (const ReadOnlyPart& c : kReadOnlyParts) {
    SCOPED_TRACE(c.what);
    ++tx;
    crm_msg_hdr_t h{};
    h.txdx.tx_id = Tid(tx);
    h.code = crm_be_enq_from_tr;
    h.rsnsts = CRM_F_READONLY;
    primary.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 1, 1, 2}, "ro", "%C")), kTr);
    h.rsnsts = 0;
    h.code = crm_be_vreq_from_tr;
    primary.vreq_from_tr(kFac, View(crm_build_vreq(h, c.nr_tx_enqs)), kTr);
    primary.accept_from_server(Sr(tx));
    old_jnl_.Flush(primary);
    h.code = crm_be_commit_from_tr;
    primary.commit_from_tr(kFac, View(crm_build_hdr_msg(h)), kTr);
    old_jnl_.Flush(primary);
    h.code = crm_be_forget_from_tr;
    primary.forget_from_tr(kFac, View(crm_build_hdr_msg(h)), kTr);
    old_jnl_.Flush(primary);
    EXPECT_EQ(primary.blocks().find(Tid(tx)), nullptr);
    uint32_t bad = 0;
    bool found = false;
    for (const crm_jnl_tx& r : old_jnl_.Recovered(&bad)) {
      if (!(r.txdx.tx_id == Tid(tx))) continue;
      found = true;
      EXPECT_TRUE(r.pri_done && r.forget);
    }
    EXPECT_EQ(bad, 0u);
    EXPECT_EQ(found, c.marked);
  }
}

// A primary alone keeps what it ran in its journal (a primary-done record,
// then a primary-forget record when the router forgets it); what it ran
// with its secondary present goes as usual. The secondary's catch-up,
// answered from that journal as it is, runs each once through its server
// (first message uncertain, then the commit at its vote) and tells the
// primary, whose journal then lets it go.
TEST_F(Recovery, TheSecondaryCatchesUpOnceOnWhatThePrimaryRanAlone) {
  Port port;
  crm_backend primary(&port);
  primary.set_journal(&old_jnl_);
  primary.add_server(kFac, kKr, kSrvIpc, kSrvCh, 70, 0);
  auto run = [&](uint8_t tx, uint32_t kr_state, const std::string& text) { RunOnPrimary(primary, tx, kr_state, text); };
  run(1, crm_krs_pri_lone, "alone-1");
  run(2, crm_krs_pri_act, "together");
  run(3, crm_krs_pri_lone, "alone-3");
  uint32_t bad = 0;
  std::vector<crm_jnl_tx> kept = old_jnl_.Recovered(&bad);
  ASSERT_EQ(kept.size(), 2u);
  for (const crm_jnl_tx& tx : kept) {
    EXPECT_TRUE(tx.pri_done && tx.forget && !tx.sec_done);
    EXPECT_EQ(tx.state, crm_tkj_commit);
    EXPECT_EQ(tx.vote.kr_state, crm_krs_pri_lone);
  }
  // Nothing of them is recovered from that journal by a standby.
  answerer_.open_jnl(kOldBe, kFac, &old_jnl_, old_jnl_.Recovered(&bad));
  EXPECT_TRUE(answerer_.find_frb(kOldBe, kFac)->trbs.empty());
  answerer_.close_jnl(kOldBe, kFac);

  // The primary's node answers shadow queries from its own journal.
  AnswerShadowFrom(primary);
  be_.set_kr_state(kKr, kFac, crm_krs_shd_rec, &kOldBe);
  rec_.Pump(be_);
  for (uint8_t tx : {1, 3}) {
    ASSERT_EQ(TypesOf(tx), (std::vector<int32_t>{2, 4})) << int(tx);
    be_.accept_from_server(Sr(tx));
    EXPECT_EQ(TypesOf(tx), (std::vector<int32_t>{2, 4, 7})) << int(tx);
    be_.ack_from_server(Sr(tx));
    rec_.Pump(be_);
  }
  EXPECT_TRUE(TypesOf(2).empty());
  EXPECT_EQ(ServerTexts(), (std::vector<std::string>{"2:alone-1", "2:alone-3"}));
  // Each is told to the primary's journal as done by the secondary.
  std::vector<int32_t> written;
  for (const crm_rec_qry_msg_t& q : rec_.queries)
    if (q.code == crm_rqm_write_jnl) written.push_back(q.state);
  EXPECT_EQ(written, (std::vector<int32_t>{crm_tkj_sec_done, crm_tkj_sec_done}));
  EXPECT_EQ(crm_prt(kKr).crm_shd_rvy_txns_recovered, 2u);
  EXPECT_EQ(rec_.reports, (std::vector<std::string>{"cmpl " + std::to_string(kKr)}));
  Flush();
  EXPECT_TRUE(old_jnl_.OnDisk().empty());
  // A catch-up after it finds nothing more.
  be_.set_kr_state(kKr, kFac, crm_krs_shd_rec, &kOldBe);
  rec_.Pump(be_);
  EXPECT_EQ(ServerTexts().size(), 2u);
  EXPECT_EQ(rec_.reports.back(), "incmpl " + std::to_string(kKr) + " 0");
}

// A primary alone that restarted after a commit holds the transaction from
// its own journal, its server not yet told. The secondary catching up on it
// meanwhile only marks the entry done by the secondary: the primary's own
// end of it still finds it, and that end lets the entry go.
TEST_F(Recovery, ASecondarysCatchUpLeavesThePrimaryItsUnfinishedPart) {
  {
    Port port;
    crm_backend primary(&port);
    primary.set_journal(&old_jnl_);
    primary.add_server(kFac, kKr, kSrvIpc, kSrvCh, 70, 0);
    RunOnPrimary(primary, 1, crm_krs_pri_lone, "alone", false);
    // The primary's engine dies here, its server never told.
  }
  old_jnl_.Restart();
  uint32_t bad = 0;
  crm_fr_block* f = answerer_.open_jnl(kOldBe, kFac, &old_jnl_, old_jnl_.Recovered(&bad));
  ASSERT_EQ(f->trbs.size(), 1u);
  ASSERT_EQ(f->trbs.front().state, crm_tkj_commit);
  f->live = [&] {
    uint32_t b = 0;
    return old_jnl_.Recovered(&b);
  };
  be_.set_kr_state(kKr, kFac, crm_krs_shd_rec, &kOldBe);
  rec_.Pump(be_);
  ASSERT_EQ(TypesOf(1), (std::vector<int32_t>{2, 4}));
  be_.accept_from_server(Sr(1));
  be_.ack_from_server(Sr(1));
  rec_.Pump(be_);
  Flush();
  ASSERT_EQ(f->trbs.size(), 1u) << "the primary's part is still to be done";
  EXPECT_EQ(f->trbs.front().state, crm_tkj_sec_done);
  ASSERT_FALSE(old_jnl_.OnDisk().empty());
  // The primary's own end of it.
  crm_rec_qry_msg_t q = WriteQuery(f->trbs.front(), crm_tkj_done);
  q.kr_state = crm_krs_lcl_rec;
  ASSERT_TRUE(answerer_.query(qrm_rsp_id_t{99, 15}, kFac, q, {}));
  Flush();
  EXPECT_TRUE(f->trbs.empty());
  EXPECT_TRUE(old_jnl_.OnDisk().empty());
}

// A shadow recovery tells the servers that a transaction may have run
// before only while it has brought fewer than ten (the one being handed
// over counted); from the tenth on they were the primary's alone and come
// as plain first messages.
TEST_F(Recovery, AShadowRecoveryMarksWhatItBringsBeforeItsTenthTransactionUncertain) {
  Port port;
  crm_backend primary(&port);
  primary.set_journal(&old_jnl_);
  primary.add_server(kFac, kKr, kSrvIpc, kSrvCh, 70, 0);
  for (uint8_t tx = 1; tx <= 12; ++tx) RunOnPrimary(primary, tx, crm_krs_pri_lone, "alone-" + std::to_string(tx));
  AnswerShadowFrom(primary);
  be_.set_kr_state(kKr, kFac, crm_krs_shd_rec, &kOldBe);
  rec_.Pump(be_);
  std::vector<int32_t> firsts;
  for (uint8_t tx = 1; tx <= 12; ++tx) {
    const std::vector<int32_t> types = TypesOf(tx);
    ASSERT_FALSE(types.empty()) << int(tx);
    firsts.push_back(types.front());
    be_.accept_from_server(Sr(tx));
    be_.ack_from_server(Sr(tx));
    rec_.Pump(be_);
  }
  EXPECT_EQ(firsts, (std::vector<int32_t>{2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0}));
  EXPECT_EQ(crm_prt(kKr).crm_shd_rvy_txns_recovered, 12u);
}

TEST_F(Recovery, ShadowRecoveryListsJournalKeyRangesThatAreNotThisOne) {
  // The primary's journal answers with a message outside this key range.
  crm_rec_rsp_msg_t r{};
  be_.set_kr_state(kKr, kFac, crm_krs_shd_rec, &kOldBe);
  ASSERT_EQ(rec_.queries.size(), 1u);
  rec_.pending.clear();
  r.qry = rec_.queries[0];
  r.qry.next_ctxt = 5;
  r.qry.rvy_krid = 0x05000003;
  r.qry.txdx.tx_id = Tid(3);
  r.qry.state = crm_tkj_voted;
  r.first_kr_enq = 1;
  r.nr_kr_enqs = 1;
  const std::vector<uint8_t> a = crm_build_rec_rsp(r, "X-elsewhere", 11, "");
  crm_rec_rsp_view_t v;
  ASSERT_TRUE(crm_read_rec_rsp(a.data(), a.size(), &v));
  be_.rec_answer(kFac, QBX_STS_OK, v);
  EXPECT_EQ(Block(3), nullptr);  // not recovered
  ASSERT_EQ(rec_.queries.size(), 2u);
  EXPECT_EQ(rec_.bads[1], (std::vector<uint32_t>{0x05000003}));
  EXPECT_EQ(rec_.queries[1].next_ctxt, 5u);
  // The same id again is listed once.
  rec_.pending.clear();
  r.qry.next_ctxt = 6;
  const std::vector<uint8_t> b = crm_build_rec_rsp(r, "X-elsewhere", 11, "");
  ASSERT_TRUE(crm_read_rec_rsp(b.data(), b.size(), &v));
  be_.rec_answer(kFac, QBX_STS_OK, v);
  EXPECT_EQ(rec_.bads[2], (std::vector<uint32_t>{0x05000003}));
  // At most 40 are kept: the 41st id is not listed.
  for (uint32_t i = 1; i <= 40; ++i) {
    rec_.pending.clear();
    r.qry.next_ctxt = 6 + i;
    r.qry.rvy_krid = 0x05000003 + i;
    const std::vector<uint8_t> m = crm_build_rec_rsp(r, "X-elsewhere", 11, "");
    ASSERT_TRUE(crm_read_rec_rsp(m.data(), m.size(), &v));
    be_.rec_answer(kFac, QBX_STS_OK, v);
  }
  ASSERT_EQ(rec_.bads.back().size(), 40u);
  EXPECT_EQ(rec_.bads.back().back(), 0x05000003u + 39);
}

// A recovered part whose journal did not know its first message number is
// tied to no other: the next answer for the same transaction and key range
// replaces it with a block of its own, taking nothing of the old one.
TEST_F(Recovery, APartWithoutAFirstMessageNumberIsReplacedByTheNextAnswer) {
  crm_rec_rsp_msg_t r{};
  ASSERT_NO_FATAL_FAILURE(StartUnnumberedRecoveryOf(4, crm_tkj_voted, 2, &r));
  struct Answer {
    uint32_t next_ctxt, rsnsts;
  };
  for (const Answer a : {Answer{5, 4}, Answer{6, 0}}) {
    rec_.pending.clear();
    r.qry.next_ctxt = a.next_ctxt;
    r.qry.rsnsts = a.rsnsts;
    const std::vector<uint8_t> m = crm_build_rec_rsp(r, nullptr, 0, "");
    crm_rec_rsp_view_t v;
    ASSERT_TRUE(crm_read_rec_rsp(m.data(), m.size(), &v));
    be_.rec_answer(kFac, QBX_STS_OK, v);
  }
  ASSERT_NE(Block(4), nullptr);
  size_t parts = 0;
  for (const auto& t : Block(4)->tkbs) {
    if (t->doomed) continue;
    ++parts;
    EXPECT_EQ(t->rsnsts, 0u) << "nothing of the replaced block";
  }
  EXPECT_EQ(parts, 1u);
}

// The server that runs a recovered part whose journal did not know its
// first message number hears of its end, as of a deadlock, before it is
// given the part that replaces it.
TEST_F(Recovery, TheServerOfAReplacedPartWithoutAFirstMessageNumberIsToldAndFreed) {
  crm_rec_rsp_msg_t r{};
  ASSERT_NO_FATAL_FAILURE(StartUnnumberedRecoveryOf(4, crm_tkj_voted, 2, &r));
  for (uint32_t next_ctxt : {5u, 6u}) {
    rec_.pending.clear();
    r.qry.next_ctxt = next_ctxt;
    ASSERT_NO_FATAL_FAILURE(AnswerWith(r, "in-doubt"));
    if (next_ctxt == 5) {
      ASSERT_EQ(TypesOf(4), (std::vector<int32_t>{2, 4}));  // prepared on it
    }
  }
  EXPECT_EQ(TypesOf(4), (std::vector<int32_t>{2, 4, 8, 2, 4}));
  EXPECT_EQ(port_.To(kSrvIpc, kSrvCh)[2].status(), QBX_STS_DLKTXRES);
  ASSERT_NE(Block(4), nullptr);
  size_t parts = 0;
  for (const auto& t : Block(4)->tkbs) parts += t->doomed ? 0 : 1;
  EXPECT_EQ(parts, 1u);
  EXPECT_EQ(Block(4)->status, 0) << "the transaction's status stays";
}

// A part recovered from a journal takes its messages from that journal
// alone: a router's message of the transaction beyond them, which its old
// backend never had, is dropped, as are those it has.
TEST_F(Recovery, ARecoveredPartTakesNoMessageOfARouter) {
  crm_rec_rsp_msg_t r{};
  ASSERT_NO_FATAL_FAILURE(StartRecoveryOf(4, &r));
  r.qry.jnl_entry = jnl_je_id_t{7, 9};
  r.qry.next_ctxt = 5;
  r.qry.state = crm_tkj_enq;
  r.first_kr_enq = 1;
  r.nr_kr_enqs = 2;
  ASSERT_NO_FATAL_FAILURE(AnswerWith(r, "one"));
  ASSERT_EQ(ServerTexts(), (std::vector<std::string>{"2:one"}));
  ASSERT_NE(Block(4), nullptr);
  for (uint32_t nr : {2u, 3u}) Enq(1, nr, "router-" + std::to_string(nr), 4);
  EXPECT_EQ(ServerTexts(), (std::vector<std::string>{"2:one"})) << "the second comes from the journal";
  const crm_tx_kr_block* t = Block(4)->tkbs.front().get();
  EXPECT_EQ(t->enqs_from_tr, 2u);
  EXPECT_EQ(t->last_enq_nr, 2u);
  EXPECT_TRUE(t->msgs.empty()) << "nothing in hand but what the journal gives";
}

// A recovered part of one journal entry replaced by the same part of
// another entry goes once its journal has the DONE asked of it; the answer
// for the old entry is the old block's, and leaves the new one its entry.
// A finished part of an entry whose first message number its journal did
// not know, with its DONE still owed to that journal, is that entry's part
// when the entry is answered again (its recovery started over): the DONE
// goes again, and the transaction does not run a second time on a server,
// nor does a new part recover from records that DONE deletes.
TEST_F(Recovery, AFinishedPartWithoutAFirstMessageNumberIsTheSameEntrysPartAgain) {
  crm_rec_rsp_msg_t r{};
  ASSERT_NO_FATAL_FAILURE(StartUnnumberedRecoveryOf(4, crm_tkj_commit, 1, &r));
  const std::string text = "committed";
  auto answer = [&](uint32_t next_ctxt) {
    r.qry.next_ctxt = next_ctxt;
    const std::vector<uint8_t> m = crm_build_rec_rsp(r, text.data(), uint32_t(text.size()), "%C");
    crm_rec_rsp_view_t v;
    ASSERT_TRUE(crm_read_rec_rsp(m.data(), m.size(), &v));
    be_.rec_answer(kFac, QBX_STS_OK, v);
  };
  ASSERT_NO_FATAL_FAILURE(answer(5));
  ASSERT_EQ(ServerTexts(), (std::vector<std::string>{"2:committed"}));
  be_.accept_from_server(Sr(4));
  be_.ack_from_server(Sr(4));
  // The DONE does not reach the journal.
  ASSERT_EQ(rec_.queries.back().code, crm_rqm_write_jnl);
  ASSERT_EQ(rec_.queries.back().state, crm_tkj_done);
  crm_rec_rsp_view_t failed;
  failed.rsp.qry = rec_.queries.back();
  be_.rec_answer(kFac, QBX_STS_JOUNOTAVA, failed);
  ASSERT_NE(Block(4), nullptr);
  ASSERT_EQ(Block(4)->tkbs.size(), 1u);
  ASSERT_TRUE(Block(4)->tkbs.front()->rec_done_write_in_prg);
  const size_t before = rec_.queries.size();
  ASSERT_NO_FATAL_FAILURE(answer(6));
  EXPECT_EQ(ServerTexts(), (std::vector<std::string>{"2:committed"})) << "run once";
  ASSERT_NE(Block(4), nullptr);
  ASSERT_EQ(Block(4)->tkbs.size(), 1u);
  crm_tx_kr_block* t = Block(4)->tkbs.front().get();
  EXPECT_FALSE(t->doomed);
  EXPECT_EQ(t->jnl_state, crm_tkj_done);
  std::vector<crm_rec_qry_msg_t> done;
  for (size_t i = before; i < rec_.queries.size(); ++i)
    if (rec_.queries[i].code == crm_rqm_write_jnl) done.push_back(rec_.queries[i]);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].state, crm_tkj_done);
  // Its answer ends the part's DONE.
  crm_rec_rsp_msg_t d{};
  d.qry = done[0];
  d.first_kr_enq = 0xFFFFFFFFu;
  const std::vector<uint8_t> m = crm_build_rec_rsp(d, nullptr, 0, "");
  crm_rec_rsp_view_t v;
  ASSERT_TRUE(crm_read_rec_rsp(m.data(), m.size(), &v));
  be_.rec_answer(kFac, QBX_STS_OK, v);
  if (Block(4)) {
    for (const auto& p : Block(4)->tkbs) EXPECT_FALSE(p->rec_done_write_in_prg);
  }
}

// A part its journal's node answers as never voted (ENQ) has no outcome
// yet: it runs on a server and votes, and the routers decide; it is not
// committed on its own.
TEST_F(Recovery, APartAnsweredAsNeverVotedWaitsForTheRoutersOutcome) {
  ASSERT_NO_FATAL_FAILURE(AnswerNeverVotedPart("unvoted"));
  ASSERT_NE(Block(4), nullptr);
  EXPECT_NE(Block(4)->state, crm_bts_commit);
  EXPECT_EQ(port_.Of(crm_tr_vreq_from_be).size(), 1u) << "the routers are asked";
  EXPECT_EQ(ServerTexts(), (std::vector<std::string>{"2:unvoted"}));
  be_.accept_from_server(Sr(4));
  ASSERT_NE(Block(4), nullptr);
  EXPECT_NE(Block(4)->state, crm_bts_commit);
  const std::vector<int32_t> types = TypesOf(4);
  EXPECT_EQ(std::count(types.begin(), types.end(), 7), 0) << "no commit without the routers";
  // Its vote goes to the journal it came from.
  EXPECT_EQ(rec_.queries.back().code, crm_rqm_write_jnl);
  EXPECT_EQ(rec_.queries.back().state, crm_tkj_voted);
}

// The same journal state answered without a message (which a journal's
// node that holds the part never sends: a part that never voted has its
// messages) gives nothing for a server to run, and no outcome either: the
// transaction is not committed on its own, the routers are asked.
TEST_F(Recovery, APartAnsweredAsNeverVotedWithoutAMessageIsNotCommitted) {
  ASSERT_NO_FATAL_FAILURE(AnswerNeverVotedPart(nullptr));
  ASSERT_NE(Block(4), nullptr);
  EXPECT_NE(Block(4)->state, crm_bts_commit);
  EXPECT_EQ(port_.Of(crm_tr_vreq_from_be).size(), 1u) << "the routers are asked";
  EXPECT_TRUE(ServerTexts().empty()) << "nothing for a server to run";
  const std::vector<int32_t> types = TypesOf(4);
  EXPECT_EQ(std::count(types.begin(), types.end(), 7), 0) << "no commit without the routers";
}

TEST_F(Recovery, TheAnswerForAReplacedPartsEntryIsTheReplacedParts) {
  crm_rec_rsp_msg_t r{};
  ASSERT_NO_FATAL_FAILURE(StartRecoveryOf(4, &r));
  r.first_kr_enq = 1;
  r.nr_kr_enqs = 1;
  r.nr_tx_enqs = 1;
  const jnl_je_id_t old_entry{7, 9}, new_entry{7, 10};
  auto answer = [&](const crm_rec_rsp_msg_t& a) {
    const std::vector<uint8_t> m = crm_build_rec_rsp(a, nullptr, 0, "");
    crm_rec_rsp_view_t v;
    ASSERT_TRUE(crm_read_rec_rsp(m.data(), m.size(), &v));
    be_.rec_answer(kFac, QBX_STS_OK, v);
  };
  r.qry.jnl_entry = old_entry;
  r.qry.state = crm_tkj_commit;
  r.qry.next_ctxt = 5;
  answer(r);
  r.qry.jnl_entry = new_entry;
  r.qry.state = crm_tkj_voted;
  r.qry.next_ctxt = 6;
  answer(r);
  ASSERT_NE(Block(4), nullptr);
  ASSERT_EQ(Block(4)->tkbs.size(), 2u);
  // The old entry's DONE, answered.
  const auto done = std::find_if(rec_.queries.begin(), rec_.queries.end(), [&](const crm_rec_qry_msg_t& q) {
    return q.code == crm_rqm_write_jnl && q.state == crm_tkj_done && jnl_same_je_id(&q.jnl_entry, &old_entry);
  });
  ASSERT_NE(done, rec_.queries.end());
  crm_rec_rsp_msg_t d{};
  d.qry = *done;
  d.first_kr_enq = 1;
  answer(d);
  ASSERT_NE(Block(4), nullptr);
  ASSERT_EQ(Block(4)->tkbs.size(), 1u) << "the replaced part goes";
  EXPECT_TRUE(jnl_same_je_id(&Block(4)->tkbs.front()->jnl_entry, &new_entry));
}

// A server that rejects a part already committed (here by its journal,
// found committed at recovery) is reported as a server's abort of a
// committed transaction (the data base may be inconsistent); its reject is
// confirmed, and the part still completes: its DONE goes to the journal
// it came from, and the transaction stays committed.
TEST_F(Recovery, AServerRejectingAPartCommittedByRecoveryIsReportedAndThePartCompletes) {
  crm_rec_rsp_msg_t r{};
  ASSERT_NO_FATAL_FAILURE(StartOnePartOf(4, crm_tkj_commit, &r));
  ASSERT_NO_FATAL_FAILURE(AnswerWith(r, "committed"));
  ASSERT_NE(Block(4), nullptr);
  ASSERT_EQ(TypesOf(4), (std::vector<int32_t>{2, 4}));
  port_.reports.clear();
  be_.reject_from_server(Sr(4));
  EXPECT_EQ(port_.reports, (std::vector<qbx_status_t>{QBX_STS_SRVABOREC}));
  EXPECT_EQ(TypesOf(4), (std::vector<int32_t>{2, 4, 8})) << "the reject is confirmed";
  ASSERT_NE(Block(4), nullptr);
  EXPECT_EQ(Block(4)->state, crm_bts_commit);
  ASSERT_EQ(Block(4)->tkbs.size(), 1u);
  const crm_tx_kr_block* t = Block(4)->tkbs.front().get();
  EXPECT_EQ(t->sr_state, static_cast<uint32_t>(crm_srs_done));
  EXPECT_EQ(t->jnl_state, crm_tkj_done);
  EXPECT_TRUE(t->rec_done_write_in_prg);
  EXPECT_EQ(rec_.queries.back().code, crm_rqm_write_jnl);
  EXPECT_EQ(rec_.queries.back().state, crm_tkj_done);
}

// A server's reason (0x20 here) goes into its part's reasons, and on to
// the router, only while the part's key range is in service: during a
// local recovery a part taken up from a dead backend's journal, which runs
// under the state its vote record gives (ACTIVE), keeps the reasons the
// journal gave it (none), whatever the server that runs it again says in
// its accept or reject; the router's abort is then written with those.
class ServerReason : public Recovery, public ::testing::WithParamInterface<bool> {
 protected:
  void Vote(uint8_t tx) {
    crm_sr_request rq = Sr(tx);
    rq.reason = 0x20;
    if (GetParam()) be_.reject_from_server(rq);
    else be_.accept_from_server(rq);
  }
};

TEST_P(ServerReason, CountsOnlyWhileItsKeyRangeIsInService) {
  // In service: the vote (an autonomous commit, or the abort) carries it.
  Enq(1, 1, "live", 5);
  Vreq(1, 5);
  Vote(5);
  ASSERT_FALSE(port_.Of(crm_tr_vote_from_be).empty());
  EXPECT_EQ(port_.Of(crm_tr_vote_from_be).back().hdr.rsnsts, 0x20u);
  if (!GetParam()) be_.ack_from_server(Sr(5));
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, 5))), kTr);
  ASSERT_EQ(Block(5), nullptr);

  // In local recovery: the recovered in-doubt part runs again.
  Leave(1, 1, {"in-doubt"});
  OpenOldJournal();
  Recover();
  ASSERT_EQ(TypesOf(1), (std::vector<int32_t>{2, 4}));
  ASSERT_EQ(be_.find_krb(kKr)->kr_state, crm_krs_lcl_rec);
  ASSERT_EQ(Block(1)->tkbs.front()->kr_state, crm_krs_active);
  Vote(1);
  EXPECT_EQ(Block(1)->tkbs.front()->rsnsts, 0u);
  crm_msg_hdr_t a = Hdr(crm_be_abort_from_tr, 1);
  a.status = QBX_STS_REQABOTX;
  const size_t before = rec_.queries.size();
  be_.abort_from_tr(kFac, View(crm_build_hdr_msg(a)), kTr);
  auto write = std::find_if(rec_.queries.begin() + before, rec_.queries.end(), [](const crm_rec_qry_msg_t& q) {
    return q.code == crm_rqm_write_jnl && q.state == crm_tkj_abort;
  });
  ASSERT_NE(write, rec_.queries.end()) << "the abort is written in the journal it came from";
  EXPECT_EQ(write->rsnsts, 0u) << "the server's reason is not the recovered part's";
}

INSTANTIATE_TEST_SUITE_P(Vote, ServerReason, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Reject" : "Accept"; });

TEST_F(Recovery, AnswersWaitOneSecondInFourAndKeepTheirOrder) {
  std::vector<uint32_t> sent;
  int timers = 0;
  crm_rec_answerer a([&](const qrm_rsp_id_t& id, const std::vector<uint8_t>&) { sent.push_back(id.usecnt); },
                     [&] { ++timers; });
  a.open_jnl(kOldBe, kFac, &old_jnl_, {});
  crm_rec_qry_msg_t q{};
  q.rsp_be = kOldBe;
  uint32_t id = 0;
  auto ask = [&] { EXPECT_TRUE(a.query(qrm_rsp_id_t{++id, 15}, kFac, q, {})); };
  ask();  // starts the timer
  EXPECT_EQ(timers, 1);
  EXPECT_EQ(sent, (std::vector<uint32_t>{1}));
  a.tick();  // second 2
  a.tick();  // second 3
  ask();
  EXPECT_EQ(sent.size(), 2u);
  a.tick();  // second 4: held back
  EXPECT_TRUE(a.deferring());
  ask();
  ask();
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_EQ(a.deferred(), 2u);
  a.tick();  // sent in the order they were made, before any later answer
  EXPECT_EQ(sent, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_FALSE(a.deferring());
  ask();
  EXPECT_EQ(sent.back(), 5u);
  EXPECT_EQ(timers, 5);
  // A query for a journal not open here is not answered by it.
  q.rsp_be = NodeId(3);
  EXPECT_FALSE(a.query(qrm_rsp_id_t{99, 15}, kFac, q, {}));
}

TEST_F(Recovery, TheJournalSideMovesRecoveryBlocksOnlyAlongItsTable) {
  Leave(1, 1, {"one"});
  OpenOldJournal();
  crm_fr_block* f = answerer_.find_frb(kOldBe, kFac);
  ASSERT_EQ(f->trbs.size(), 1u);
  crm_tr_block* t = &f->trbs.front();
  EXPECT_EQ(t->state, crm_tkj_voted);
  struct Step {
    int32_t to, want;
  };
  const Step steps[] = {{crm_tkj_enq, crm_tkj_voted},           {crm_tkj_commit, crm_tkj_commit},
                        {crm_tkj_abort, crm_tkj_commit},        {crm_tkj_voted, crm_tkj_commit},
                        {crm_tkj_sec_done, crm_tkj_sec_done},   {crm_tkj_commit, crm_tkj_sec_done},
                        {crm_tkj_pri_done, crm_tkj_done}};
  for (const Step& s : steps) {
    answerer_.set_trb_state(f, t, s.to);
    EXPECT_EQ(t->state, s.want) << crm_tkj_name(s.to);
  }
  // Done: its message records went; the rest of the entry goes with the
  // block.
  Flush();
  EXPECT_EQ(old_jnl_.OnDisk(), (std::vector<uint32_t>{crm_jnl_vote, crm_jnl_commit, crm_jnl_sec_done}));
  answerer_.delete_trb(t, true);
  Flush();
  EXPECT_TRUE(old_jnl_.OnDisk().empty());
}

// A recovering side's DONE on a recovery block deletes the entry's message
// records only: the block and the rest of its entry stay until its
// transaction is forgotten here (by its router), and then go together.
TEST_F(Recovery, ADoneWrittenOnARecoveryBlockEndsItWithItsEntry) {
  Leave(1, 1, {"voted"});
  crm_fr_block* f = OpenOldJournalHere();
  ASSERT_EQ(f->trbs.size(), 1u);
  ASSERT_NE(Block(1), nullptr);
  Flush();
  for (int32_t state : {crm_tkj_commit, crm_tkj_done}) {
    ASSERT_TRUE(answerer_.query(qrm_rsp_id_t{uint32_t(state), 15}, kFac, WriteQuery(f->trbs.front(), state), {}));
    Flush();
  }
  // No forget is waited for: the router may have forgotten the transaction
  // while its part was recovered here.
  EXPECT_TRUE(f->trbs.empty());
  EXPECT_EQ(Block(1), nullptr);
  EXPECT_TRUE(old_jnl_.OnDisk().empty());
  // A forget that still comes finds nothing to do.
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr))), kTr);
  Flush();
  EXPECT_TRUE(old_jnl_.OnDisk().empty());
}

// A journal's done records give the recovery block of their entry its
// state: a part a shadow primary ran alone and finished is primary-done
// there (its entry stays for the secondary and no server runs it again),
// one its secondary caught up on is secondary-done, one with both is done.
TEST_F(Recovery, TheDoneRecordsOfAnEntryGiveItsRecoveryBlockItsState) {
  struct Case {
    std::vector<uint32_t> records;  // written after the commit
    int32_t want;
  };
  const Case cases[] = {{{}, crm_tkj_commit},
                        {{crm_jnl_pri_done}, crm_tkj_pri_done},
                        {{crm_jnl_sec_done}, crm_tkj_sec_done},
                        {{crm_jnl_pri_done, crm_jnl_sec_done}, crm_tkj_done}};
  for (const Case& c : cases) {
    TestJournal j;
    j.tells_flushes = false;
    Leave(1, 2, {"ran"}, 0, &j);
    uint32_t bad = 0;
    std::vector<crm_jnl_tx> txs = j.Recovered(&bad);
    ASSERT_EQ(txs.size(), 1u);
    jnl_je_id_t entry = txs[0].entry;
    for (uint32_t cls : c.records) ASSERT_EQ(j.write(&entry, txs[0].txdx, nullptr, cls, {}), QBX_STS_OK);
    Port port;
    crm_backend scratch(&port);
    j.Flush(scratch);
    j.Restart();
    answerer_.open_jnl(kOldBe, kFac, &j, j.Recovered(&bad));
    EXPECT_EQ(bad, 0u);
    crm_fr_block* f = answerer_.find_frb(kOldBe, kFac);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->trbs.size(), 1u) << c.records.size();
    EXPECT_EQ(f->trbs.front().state, c.want) << crm_tkj_name(c.want);
    answerer_.close_jnl(kOldBe, kFac);
  }
}

// Writes a message record "m" of key range `kr_id` into the entry.
qbx_status_t WriteMessageRecord(TestJournal& j, jnl_je_id_t* entry, const crm_tx_dx_t& dx, uint32_t kr_id,
                                uint32_t first) {
  const std::string text = "m";
  crm_enq_msg_data_t enq{kr_id, first, first, uint32_t(text.size())};
  std::vector<uint8_t> msg(reinterpret_cast<const uint8_t*>(&enq), reinterpret_cast<const uint8_t*>(&enq) + sizeof enq);
  msg.insert(msg.end(), text.begin(), text.end());
  msg.insert(msg.end(), {'%', 'C', 0});
  return j.write(entry, dx, nullptr, crm_jnl_enq, msg);
}

// A journal of another node's engine that is to hold one entry of
// transaction `tx`.
struct OneEntry {
  explicit OneEntry(uint8_t tx) {
    j.tells_flushes = false;
    dx.tx_id = Tid(tx);
  }
  TestJournal j;
  crm_tx_dx_t dx{};
  jnl_je_id_t entry{};
};

// Writes the vote record of a one-message part of a two-message
// transaction of key range `kr_id` into the entry.
qbx_status_t WriteVoteRecord(TestJournal& j, jnl_je_id_t* entry, const crm_tx_dx_t& dx, uint32_t kr_id, uint32_t first,
                             uint32_t kr_state) {
  crm_vote_msg_data_t vote{};
  vote.kr_id = kr_id;
  vote.first_kr_enq = first;
  vote.nr_kr_enqs = 1;
  vote.state = crm_tkj_voted;
  vote.nr_tx_enqs = 2;
  vote.kr_state = static_cast<uint8_t>(kr_state);
  const auto* raw = reinterpret_cast<const uint8_t*>(&vote);
  return j.write(entry, dx, nullptr, crm_jnl_vote, std::vector<uint8_t>(raw, raw + sizeof vote));
}

// An abort on a recovery block writes the abort record and deletes the
// entry's message records; only a part that voted keeps them (a server may
// hold it prepared and hears of the abort through its first message).
TEST_F(Recovery, AnAbortOnARecoveryBlockDeletesItsMessagesUnlessItVoted) {
  struct Case {
    bool voted;
    std::vector<uint32_t> on_disk;
  };
  const Case cases[] = {{false, {crm_jnl_abort}}, {true, {crm_jnl_enq, crm_jnl_enq, crm_jnl_abort}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.voted);
    TestJournal j;
    j.tells_flushes = false;
    crm_jnl_tx tx;
    tx.txdx.tx_id = Tid(4);
    tx.voted = c.voted;
    ASSERT_EQ(WriteMessageRecord(j, &tx.entry, tx.txdx, kKr, 1), QBX_STS_OK);
    ASSERT_EQ(WriteMessageRecord(j, &tx.entry, tx.txdx, kKr, 1), QBX_STS_OK);
    crm_fr_block* f = answerer_.begin_jnl(kOldBe, kFac, &j);
    crm_tr_block* t = answerer_.create_trb(f, tx, c.voted ? crm_tkj_voted : crm_tkj_enq, kKr, 1, 2, 0,
                                           crm_krs_active, 2);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(answerer_.set_trb_state(f, t, crm_tkj_abort), QBX_STS_OK);
    EXPECT_EQ(t->state, crm_tkj_abort);
    Port port;
    crm_backend scratch(&port);
    j.Flush(scratch);
    EXPECT_EQ(j.OnDisk(), c.on_disk);
    answerer_.close_jnl(kOldBe, kFac);
  }
}

// An entry's first message number is the key range's, except for a router
// call-out, whose recovery block has none (0).
TEST_F(Recovery, ARouterCallOutsEntryGivesItsRecoveryBlockNoFirstMessageNumber) {
  struct Case {
    uint32_t kr_id, want_first;
  };
  const Case cases[] = {{kKr, 7}, {0x02000001, 7}, {0x03000001, 0}, {0x05000001, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kr_id);
    OneEntry e(3);
    TestJournal& j = e.j;
    ASSERT_EQ(WriteMessageRecord(j, &e.entry, e.dx, c.kr_id, 7), QBX_STS_OK);
    ASSERT_EQ(WriteVoteRecord(j, &e.entry, e.dx, c.kr_id, 7, crm_krs_active), QBX_STS_OK);
    Port port;
    crm_backend scratch(&port);
    j.Flush(scratch);
    j.Restart();
    uint32_t bad = 0;
    answerer_.open_jnl(kOldBe, kFac, &j, j.Recovered(&bad));
    EXPECT_EQ(bad, 0u);
    crm_fr_block* f = answerer_.find_frb(kOldBe, kFac);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->trbs.size(), 1u);
    EXPECT_EQ(f->trbs.front().first_enq_nr, c.want_first);
    answerer_.close_jnl(kOldBe, kFac);
  }
}

// A shadow query reads the vote records of the journal from its cursor;
// once it has examined more than 50 of them (records, a rewritten vote
// counting twice) it takes a primary-alone vote of any key range.
TEST_F(Recovery, AShadowQueryTakesAnyKeyRangeAfterFiftyVoteRecords) {
  constexpr uint32_t kWanted = 0x05000009, kOther = 0x05000003;
  answerer_.live_kr = [](uint32_t kr_id, tim_timblk_t*) { return kr_id == kWanted; };
  struct Case {
    uint8_t entries;  // each with two votes of kOther
    uint8_t want_tx;  // 0: none taken
  };
  for (const Case c : {Case{25, 0}, Case{26, 26}}) {
    SCOPED_TRACE(int(c.entries));
    TestJournal j;
    j.tells_flushes = false;
    for (uint8_t tx = 1; tx <= c.entries; ++tx) {
      crm_tx_dx_t dx{};
      dx.tx_id = Tid(tx);
      jnl_je_id_t entry{};
      ASSERT_EQ(WriteMessageRecord(j, &entry, dx, kOther, 1), QBX_STS_OK);
      for (int twice = 0; twice < 2; ++twice)
        ASSERT_EQ(WriteVoteRecord(j, &entry, dx, kOther, 1, crm_krs_pri_lone), QBX_STS_OK);
    }
    Port port;
    crm_backend scratch(&port);
    j.Flush(scratch);
    answerer_.begin_jnl(kOldBe, kFac, &j);
    crm_rec_qry_msg_t q{};
    q.code = crm_rqm_get_next_tx;
    q.kr_id = kKr;
    q.kr_state = crm_krs_shd_rec;
    q.rsp_be = kOldBe;
    q.rvy_krid = kWanted;
    rec_.answers.clear();
    ASSERT_TRUE(answerer_.query(qrm_rsp_id_t{1, 15}, kFac, q, {}));
    ASSERT_EQ(rec_.answers.size(), 1u);
    crm_rec_rsp_view_t a;
    ASSERT_TRUE(crm_read_rec_rsp(rec_.answers[0].data(), rec_.answers[0].size(), &a));
    if (!c.want_tx) {
      EXPECT_EQ(a.rsp.qry.next_ctxt, 0u);
    } else {
      EXPECT_NE(a.rsp.qry.next_ctxt, 0u);
      EXPECT_EQ(a.rsp.qry.txdx.tx_id, Tid(c.want_tx));
      EXPECT_EQ(a.rsp.qry.rvy_krid, kOther);
      EXPECT_EQ(a.rsp.qry.state, crm_tkj_voted);
      ASSERT_NE(a.data, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data), a.rsp.enqlen), "m");
    }
    answerer_.close_jnl(kOldBe, kFac);
  }
}

// A whole shadow recovery reads the primary's journal once over: each
// query goes on from where the answer before left it, and nothing gathers
// the journal again for a query.
TEST_F(Recovery, AShadowRecoveryReadsThePrimarysJournalOnceOver) {
  constexpr uint8_t kTxs = 30;
  Port port;
  crm_backend primary(&port);
  primary.set_journal(&old_jnl_);
  primary.add_server(kFac, kKr, kSrvIpc, kSrvCh, 70, 0);
  for (uint8_t tx = 1; tx <= kTxs; ++tx) RunOnPrimary(primary, tx, crm_krs_pri_lone, "alone-" + std::to_string(tx));
  AnswerShadowFrom(primary);
  size_t gathered = 0;
  answerer_.find_frb(kOldBe, kFac)->live = [&] {
    uint32_t b = 0;
    std::vector<crm_jnl_tx> txs = old_jnl_.Recovered(&b);
    gathered += txs.size();
    return txs;
  };
  old_jnl_.records_read = 0;
  be_.set_kr_state(kKr, kFac, crm_krs_shd_rec, &kOldBe);
  rec_.Pump(be_);
  for (uint8_t tx = 1; tx <= kTxs; ++tx) {
    ASSERT_FALSE(TypesOf(tx).empty()) << int(tx);
    be_.accept_from_server(Sr(tx));
    be_.ack_from_server(Sr(tx));
    rec_.Pump(be_);
  }
  EXPECT_EQ(crm_prt(kKr).crm_shd_rvy_txns_recovered, uint32_t{kTxs});
  EXPECT_LE(gathered + old_jnl_.records_read, 2u * kTxs);
}

// A part found in a journal whose transaction has no router here sends the
// transaction's votes to every router, except a shadow secondary's part
// that is committed or done.
TEST_F(Recovery, ASecondarysDecidedPartFoundInAJournalSendsNoVotes) {
  struct Case {
    const char* name;
    uint32_t kr_state;
    bool committed;  // messages, vote and commit; otherwise only the vote (done)
    bool votes_sent;
  };
  const Case cases[] = {{"secondary, done", crm_krs_sec_act, false, false},
                        {"secondary, committed", crm_krs_sec_act, true, false},
                        {"unshadowed, done", crm_krs_active, false, true},
                        {"primary, committed", crm_krs_pri_act, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneEntry e(5);
    TestJournal& j = e.j;
    if (c.committed) ASSERT_EQ(WriteMessageRecord(j, &e.entry, e.dx, kKr, 1), QBX_STS_OK);
    ASSERT_EQ(WriteVoteRecord(j, &e.entry, e.dx, kKr, 1, c.kr_state), QBX_STS_OK);
    if (c.committed) ASSERT_EQ(j.write(&e.entry, e.dx, nullptr, crm_jnl_commit, {}), QBX_STS_OK);
    Port port;
    crm_backend be(&port);
    be.add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0);
    j.Flush(be);
    j.Restart();
    crm_rec_answerer answerer{[](const qrm_rsp_id_t&, const std::vector<uint8_t>&) {}, nullptr};
    be.set_answerer(&answerer);
    answerer.be = &be;
    uint32_t bad = 0;
    answerer.open_jnl(kOldBe, kFac, &j, j.Recovered(&bad));
    EXPECT_EQ(bad, 0u);
    // (A done part without a router goes at once: no router will forget it.)
    EXPECT_EQ(!port.Of(crm_tr_vote_from_be).empty(), c.votes_sent);
    be.set_answerer(nullptr);
  }
}

// A local read answers for the transaction a recovery block joined here:
// its message count, and its forget flag (set when no router will say
// forget, as for a committed part found without one).
TEST_F(Recovery, ALocalReadAnswersTheForgetAndMessageCountOfTheTransaction) {
  be_.set_answerer(&answerer_);
  answerer_.be = &be_;
  Leave(1, 2, {"committed"}, 3);
  OpenOldJournal();
  crm_fr_block* f = answerer_.find_frb(kOldBe, kFac);
  ASSERT_EQ(f->trbs.size(), 1u);
  crm_be_tx_block* b = Block(1);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->forget_in_prg, 1u);
  b->nr_tx_enqs = 5;  // as a vote request of a router would have it
  crm_rec_qry_msg_t q = WriteQuery(f->trbs.front(), crm_tkj_enq);
  q.code = crm_rqm_read_jnl;
  rec_.answers.clear();
  ASSERT_TRUE(answerer_.query(qrm_rsp_id_t{1, 15}, kFac, q, {}));
  ASSERT_EQ(rec_.answers.size(), 1u);
  crm_rec_rsp_view_t v;
  ASSERT_TRUE(crm_read_rec_rsp(rec_.answers[0].data(), rec_.answers[0].size(), &v));
  EXPECT_EQ(v.rsp.forget, 1u);
  EXPECT_EQ(v.rsp.nr_tx_enqs, 5u);
  EXPECT_EQ(v.rsp.qry.state, crm_tkj_commit);
}

// Every write of a recovering side on a recovery block is followed by the
// forget check of its transaction: a committed part of a dead backend, its
// transaction forgotten here once done, goes when the recovering side
// writes primary-done on it (its entry stays for the secondary).
TEST_F(Recovery, AWriteOnARecoveryBlockRunsTheForgetCheckOfItsTransaction) {
  Leave(1, 2, {"committed"});
  crm_fr_block* f = OpenOldJournalHere();
  ASSERT_EQ(f->trbs.size(), 1u);
  ASSERT_NE(Block(1), nullptr);
  EXPECT_EQ(f->trbs.front().state, crm_tkj_commit);
  Flush();
  ASSERT_TRUE(answerer_.query(qrm_rsp_id_t{1, 15}, kFac, WriteQuery(f->trbs.front(), crm_tkj_pri_done), {}));
  Flush();
  ASSERT_EQ(rec_.answers.size(), 1u);
  EXPECT_EQ(Block(1), nullptr);
  EXPECT_TRUE(f->trbs.empty());
  EXPECT_FALSE(old_jnl_.OnDisk().empty()) << "kept for the secondary";
}

// On the node that opens a dead backend's journal, its unfinished parts join
// their transactions there, which ask the routers for the outcome; the
// router's outcome is written on them, and the recovery of the key range
// from that journal carries it out once.
TEST_F(Recovery, ADeadBackendsPartsJoinTheirTransactionsWhereItsJournalIsOpened) {
  be_.set_answerer(&answerer_);
  answerer_.be = &be_;
  Leave(1, 1, {"in-doubt"});
  Leave(3, 4, {"aborted"});
  OpenOldJournal();
  ASSERT_NE(Block(1), nullptr);
  ASSERT_EQ(Block(1)->trbs.size(), 1u);
  EXPECT_EQ(Block(3), nullptr);
  ASSERT_EQ(port_.Of(crm_tr_vreq_from_be).size(), 1u);
  EXPECT_EQ(port_.Of(crm_tr_vreq_from_be)[0].hdr.txdx.tx_id, Tid(1));
  // The router commits before the key range is recovered: the commit goes
  // in the dead backend's journal.
  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr, 1))), kTr);
  EXPECT_EQ(answerer_.find_frb(kOldBe, kFac)->trbs.front().state, crm_tkj_commit);
  Flush();
  uint32_t bad = 0;
  ASSERT_EQ(old_jnl_.Recovered(&bad).size(), 1u);
  EXPECT_EQ(old_jnl_.Recovered(&bad)[0].state, crm_tkj_commit);
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, 1))), kTr);
  ASSERT_NE(Block(1), nullptr);  // not carried out yet
  Recover();
  EXPECT_EQ(ServerTexts(), (std::vector<std::string>{"2:in-doubt"}));
  be_.accept_from_server(Sr(1));
  EXPECT_EQ(TypesOf(1), (std::vector<int32_t>{2, 4, 7}));
  be_.ack_from_server(Sr(1));
  rec_.Pump(be_);
  EXPECT_EQ(Block(1), nullptr);
  EXPECT_EQ(rec_.reports, (std::vector<std::string>{"cmpl " + std::to_string(kKr)}));
  Flush();
  EXPECT_TRUE(old_jnl_.OnDisk().empty());
}

// What the recovering side writes on a recovery block reaches the block's
// transaction here once its record is on disk: a commit commits it, an
// abort aborts it with QBX_STS_ABORT and the reasons written; before the
// flush the transaction is left as it was.
TEST_F(Recovery, AWrittenOutcomeIsCarriedOutOnTheTransactionOnceItIsOnDisk) {
  be_.set_answerer(&answerer_);
  answerer_.be = &be_;
  old_jnl_.tells_flushes = true;  // as the engine follows another node's journal
  Leave(1, 1, {"to-commit"});
  Leave(2, 1, {"to-abort"});
  OpenOldJournal();
  ASSERT_NE(Block(1), nullptr);
  ASSERT_NE(Block(2), nullptr);
  crm_fr_block* f = answerer_.find_frb(kOldBe, kFac);
  ASSERT_EQ(f->trbs.size(), 2u);
  Flush();
  auto write = [&](uint8_t tx, int32_t state, uint32_t rsnsts, uint32_t id) {
    crm_tr_block* t = nullptr;
    for (crm_tr_block& b : f->trbs)
      if (b.tx.txdx.tx_id == Tid(tx)) t = &b;
    ASSERT_NE(t, nullptr);
    crm_rec_qry_msg_t q = WriteQuery(*t, state);
    q.rsnsts = rsnsts;
    ASSERT_TRUE(answerer_.query(qrm_rsp_id_t{id, 15}, kFac, q, {}));
  };
  EXPECT_EQ(Block(1)->state, crm_bts_vote);
  write(1, crm_tkj_commit, 0, 1);
  write(2, crm_tkj_abort, 0x40, 2);
  EXPECT_EQ(Block(1)->state, crm_bts_vote);
  EXPECT_EQ(Block(2)->state, crm_bts_vote);
  EXPECT_TRUE(rec_.answers.empty());
  Flush();
  EXPECT_EQ(Block(1)->state, crm_bts_commit);
  ASSERT_NE(Block(2), nullptr);
  EXPECT_EQ(Block(2)->state, crm_bts_abort);
  EXPECT_EQ(Block(2)->status, QBX_STS_ABORT);
  EXPECT_EQ(Block(2)->rsnsts & 0x40u, 0x40u);
  EXPECT_EQ(rec_.answers.size(), 2u);
  // Written once: the outcome is not made again by the next flush.
  const size_t tells = port_.sent.size();
  Flush();
  EXPECT_EQ(port_.sent.size(), tells);
}

// A write of VOTED writes the vote with the key-range state the recovering
// side has, not the one the journal had; a write the journal cannot take
// (full) leaves the block as it was and comes back failed.
TEST_F(Recovery, AVoteWrittenForTheRecoveringSideCarriesItsKeyRangeStateAndAFullJournalFailsIt) {
  Leave(1, 1, {"one"});
  OpenOldJournal();
  crm_fr_block* f = answerer_.find_frb(kOldBe, kFac);
  ASSERT_EQ(f->trbs.size(), 1u);
  crm_tr_block* t = &f->trbs.front();
  crm_rec_qry_msg_t q = WriteQuery(*t, crm_tkj_voted);
  q.kr_state = crm_krs_pri_lone;
  ASSERT_TRUE(answerer_.query(qrm_rsp_id_t{1, 15}, kFac, q, {}));
  Flush();
  std::vector<std::vector<uint8_t>> recs;
  old_jnl_.OnDisk(&recs);
  ASSERT_FALSE(recs.empty());
  crm_vote_msg_data_t vote;
  memcpy(&vote, recs.back().data() + CRM_JNL_HDR_LEN, sizeof vote);
  EXPECT_EQ(vote.kr_state, crm_krs_pri_lone);

  old_jnl_.full = true;
  q.state = crm_tkj_commit;
  rec_.answers.clear();
  ASSERT_TRUE(answerer_.query(qrm_rsp_id_t{2, 15}, kFac, q, {}));
  EXPECT_EQ(t->state, crm_tkj_voted);
  ASSERT_EQ(rec_.answers.size(), 1u);
  crm_rec_rsp_view_t v;
  ASSERT_TRUE(crm_read_rec_rsp(rec_.answers[0].data(), rec_.answers[0].size(), &v));
  EXPECT_EQ(v.rsp.qry.state, crm_tkj_commit);
  EXPECT_TRUE(QBX_STATUS_FAILED(v.rsp.qry.status));
  old_jnl_.full = false;
  rec_.answers.clear();
  ASSERT_TRUE(answerer_.query(qrm_rsp_id_t{3, 15}, kFac, q, {}));
  EXPECT_EQ(t->state, crm_tkj_commit);
  ASSERT_TRUE(crm_read_rec_rsp(rec_.answers[0].data(), rec_.answers[0].size(), &v));
  EXPECT_FALSE(QBX_STATUS_FAILED(v.rsp.qry.status));
}

// The answer to a recovered part's vote write can arrive after the router
// aborted the transaction (the abort's write follows it): the abort stands
// and the engine goes on.
TEST_F(Recovery, AVoteWriteAnsweredAfterTheRoutersAbortLeavesTheAbort) {
  Leave(1, 1, {"one"});
  OpenOldJournal();
  Recover();
  ASSERT_NE(Block(1), nullptr);
  crm_msg_hdr_t a = Hdr(crm_be_abort_from_tr, 1);
  a.status = QBX_STS_REQABOTX;
  be_.abort_from_tr(kFac, View(crm_build_hdr_msg(a)), kTr);
  ASSERT_NE(Block(1), nullptr);
  ASSERT_EQ(Block(1)->state, crm_bts_abort);
  ASSERT_FALSE(rec_.queries.empty());
  crm_rec_rsp_view_t v;
  v.rsp.qry = rec_.queries.back();
  ASSERT_EQ(v.rsp.qry.code, crm_rqm_write_jnl);
  v.rsp.qry.state = crm_tkj_voted;
  v.rsp.first_kr_enq = 1;
  be_.rec_answer(kFac, QBX_STS_OK, v);
  ASSERT_NE(Block(1), nullptr);
  EXPECT_EQ(Block(1)->state, crm_bts_abort);
  rec_.Pump(be_);
}

// SHOW PARTITION /BACKEND reads the key range's servers, transactions and
// the count recovered from the node it recovers from.
TEST(CrmKrView, ShowsTheKeyRangesServersTransactionsAndRecoveredCount) {
  crm_backend& be = crm_the_backend();
  constexpr uint32_t kViewKr = 0x01000077;
  rsc_crm_kr_view_t v;
  be.add_server(kFac, kViewKr, kSrvIpc, kSrvCh + 0x70, 77, 0, false);  // not yet opened: no work for it
  crm_kr_block* k = be.find_krb(kViewKr);
  ASSERT_NE(k, nullptr);
  k->rec_be_txs = 3;
  ASSERT_TRUE(crm_kr_view(kViewKr, &v));
  EXPECT_EQ(v.rec_be_txs, 3u);
  EXPECT_EQ(v.active_servers, 0u);
  EXPECT_EQ(v.free_servers, 0u);
  EXPECT_EQ(v.txns, 0u);
  k->rec_be_txs = 0;
  be.remove_server(kSrvIpc, kSrvCh + 0x70);
}

// A backend key range's information leads to its servers and to the
// transactions' parts in it, whose fields it answers.
TEST(CrmKrView, APartitionsInformationLeadsToItsServersAndTheirBlocks) {
  crm_backend& be = crm_the_backend();
  constexpr uint32_t kInfoKr = 0x01000078;
  be.add_server(kFac, kInfoKr, kSrvIpc, kSrvCh + 0x71, 0x78, 0, false);
  crm_init_ddc_data();  // as the engine's start-up does
  crm_info_first_call();
  // The key range's block is the object, selected by its id.
  std::vector<std::string> answers;
  EXPECT_EQ(api_info::Answer("bpt", "$name", std::to_string(kInfoKr), "pid,ch_id,#crm_server_block,#crm_tx_kr_block,sr_state",
                             [&](const std::string& data) {
                               answers.push_back(data);
                               return QBX_STS_OK;
                             }),
            QBX_STS_OK);
  EXPECT_EQ(answers, (std::vector<std::string>{std::string("78\0" "65650\0" "1\0" "0\0" "\0", 14)}));
  be.remove_server(kSrvIpc, kSrvCh + 0x71);
}

// The transactions of each role answer every field their blocks hold of
// their descriptions, those of a key-range transaction, of its key range
// and of its server too, booleans as "yes" or "no"; a field a block keeps
// in a container of its own is no field.
TEST(CrmInfo, EachRolesTransactionsAnswerTheFieldsOfTheirDescriptions) {
  crm_backend& be = crm_the_backend();
  constexpr uint32_t kInfoKr = 0x01000079;
  be.add_server(kFac, kInfoKr, kSrvIpc, kSrvCh + 0x72, 0x79, 0, false);
  // The types as the engine's start-up registers them.
  router_test::StartKernel();
  jnl_first_call();
  crm_init_ddc_data();
  crm_info_first_call();
  crm_kr_block* k = be.find_krb(kInfoKr);
  ASSERT_NE(k, nullptr);
  ASSERT_FALSE(k->servers.empty());
  k->commit_seq_nr = 12;
  crm_tx_dx_t dx{};
  dx.tx_id = Tid(0x79);
  crm_fe_tx_block* fe = crm_the_frontend().blocks().create(kFac, dx, nullptr);
  fe->rq_tx_seq_nr = 11;
  fe->timoutms = 500;
  fe->uncertain = 1;
  crm_tr_tx_block* tr = crm_the_router().blocks().create(kFac, dx, nullptr);
  tr->forget_wait_secs = 4;
  tr->crp_in_prg = 1;
  tr->bles.emplace_back();
  tr->bles.back().commit_seq_nr = 9;
  crm_be_tx_block* bt = be.blocks().create(kFac, dx, nullptr);
  bt->replay_to_id = 6;
  auto t = std::make_unique<crm_tx_kr_block>();
  t->betb_ptr = bt;
  t->krb_ptr = k;
  t->srb_ptr = k->servers.front().get();
  t->last_enq_nr = 3;
  t->all_enqs_rcvd = true;
  t->in_wait_q = false;
  bt->tkbs.push_back(std::move(t));
  struct Case {
    const char* cls;
    const char* items;
    std::string answer;
  };
  const Case cases[] = {
      {"ftx", "rq_tx_seq_nr,timoutms,uncertain,replayed,replay_q", std::string("11\0" "500\0yes\0no\0?replay_q?\0", 25)},
      {"rtx", "forget_wait_secs,crp_in_prg,commit_seq_nr,#crm_be_list_entry", std::string("4\0yes\0" "9\0" "1\0", 10)},
      {"btx",
       "replay_to_id,forget_in_prg,last_enq_nr,all_enqs_rcvd,in_wait_q,krb_ptr.commit_seq_nr,krb_ptr.csn_changed,"
       "srb_ptr.pid,betb_ptr.replay_to_id,tkbs",
       std::string("6\0no\0" "3\0yes\0" "0\0" "12\0no\0" "121\0" "6\0?tkbs?\0", 32)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> answers;
    EXPECT_EQ(api_info::Answer(c.cls, "$name", crm_tid_text(dx.tx_id), c.items,
                               [&](const std::string& data) {
                                 answers.push_back(data);
                                 return QBX_STS_OK;
                               }),
              QBX_STS_OK);
    EXPECT_EQ(answers, std::vector<std::string>{c.answer}) << c.cls;
  }
  // Each place told for the blocks holds its described field.
  for (const char* type : {"crm_fe_tx_block", "crm_tr_tx_block", "crm_be_tx_block", "crm_kr_block", "crm_tx_kr_block"})
    EXPECT_EQ(api_info::UnreadPlaces(type), std::vector<std::string>{}) << type;
  bt->tkbs.clear();
  be.blocks().erase(bt);
  crm_the_router().blocks().erase(tr);
  crm_the_frontend().blocks().erase(fe);
  be.remove_server(kSrvIpc, kSrvCh + 0x72);
}

TEST_F(Recovery, TheEnginesAnswerRoutineFailsAQueryWhoseAnswerCannotBeRead) {
  crm_backend& be = crm_the_backend();
  RecPort rec;
  be.set_rec_port(&rec);
  be.add_server(kFac, kKr, kSrvIpc, kSrvCh, 77, 0);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> answer;  // from the query's bytes
    qbx_status_t status;
  };
  const Case cases[] = {
      {"a failed query comes back as itself", [](std::vector<uint8_t>&) {}, QBX_STS_JOUNOTAVA},
      {"an answer cut short", [](std::vector<uint8_t>& m) { m.resize(200); }, QBX_STS_OK},
      {"an answer whose message runs past it",
       [](std::vector<uint8_t>& m) {
         m.resize(CRM_REC_RSP_LEN);
         const uint32_t n = 1000;
         memcpy(m.data() + 276, &n, 4);
       },
       QBX_STS_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rec.reports.clear();
    be.set_kr_state(kKr, kFac, crm_krs_lcl_rec, &kOldBe);
    ASSERT_FALSE(rec.pending.empty());
    std::vector<uint8_t> m = rec.pending.back().second;
    rec.pending.clear();
    c.answer(m);
    EXPECT_EQ(crm_jam_response_dispatch(c.status, m.data(), static_cast<uint32_t>(m.size()), nullptr, kFac), QBX_STS_OK);
    EXPECT_EQ(rec.reports, (std::vector<std::string>{"fail " + std::to_string(kKr)}));
    EXPECT_EQ(be.find_krb(kKr)->rec_next_tx_state, 2u);
  }
  // Bytes that do not even hold a query are dropped.
  const uint8_t junk[10] = {};
  EXPECT_EQ(crm_jam_response_dispatch(QBX_STS_JOUNOTAVA, const_cast<uint8_t*>(junk), 10, nullptr, kFac), QBX_STS_OK);
  be.remove_server(kSrvIpc, 0);
  be.set_rec_port(nullptr);
}

// A standby holds a dead backend's journal open: the journal files of that
// node on the disk they share, opened here as the engine opens them. The
// dead backend left a voted transaction; the standby recovers it, and the
// router's commit goes to that journal through a write query, whose answer
// (which lets the standby's server commit) waits until the commit record is
// on disk there.
class OtherNodesJournal : public Recovery {
 protected:
  void SetUp() override {
    Recovery::SetUp();
    router_test::StartKernel();
    jnl_first_call();
    jnl_startup();
    std::filesystem::create_directories(Disk());
    ASSERT_TRUE(router_test::SetQbxEntry("JOURNAL_DISKS", Disk()));
    jnl_all_disks_description_t d = {};
    d.nr_disks = 1;
    std::snprintf(d.dskdsc[0].dde_disk_name, sizeof d.dskdsc[0].dde_disk_name, "%s", Disk().c_str());
    d.dskdsc[0].dde_disk_name_length = static_cast<uint32_t>(Disk().size());
    d.dskdsc[0].dde_desi_nr_blox = d.dskdsc[0].dde_maxi_nr_blox = 600;
    ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
    knl_net_vnet4_to_id(5 * 1024 + 9, &node2_);
    knl_net_idcac_add_id(&node2_, "node2.example.com node2");
  }
  void TearDown() override {
    if (answerer_.find_frb(node2_, kFac)) answerer_.close_jnl(node2_, kFac);
    other_.reset();
    crm_close_engine_journal();
    jnl_delete_journal();
    platform::registry::DeleteTree(platform::registry::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX");
  }
  std::string Disk() { return (tmp_.path() / "disk1").string() + "/"; }
  // Runs the event loop until `ready` holds or five seconds have passed.
  static bool RunUntil(const std::function<bool()>& ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ready() && std::chrono::steady_clock::now() < end) {
      if (!tim_dispatch()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      evt_dispatch();
    }
    return ready();
  }
  // The dead backend, on its own node's journal: transaction 1's message
  // and its vote, on disk; then node2's journal is that journal's copy.
  void DeadBackendVotes() {
    {
      Port port;
      crm_backend old(&port);
      crm_be_jnl_port_t* jnl = crm_open_engine_journal(
          [&old](const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first) { old.flush_done(tid, kr_id, first); });
      ASSERT_TRUE(jnl->is_open());
      old.set_journal(jnl);
      old.add_server(kFac, kKr, kSrvIpc, kSrvCh, 70, 0);
      const std::string msg = "in-doubt";
      crm_msg_hdr_t h = Hdr(crm_be_enq_from_tr, 1);
      old.enq_from_tr(kFac, View(crm_build_enq(h, crm_enq_msg_data_t{kKr, 1, 1, uint32_t(msg.size())}, msg.data(), "%C")),
                      kTr);
      h.code = crm_be_vreq_from_tr;
      old.vreq_from_tr(kFac, View(crm_build_vreq(h, 2)), kTr);  // another backend holds message 2
      old.accept_from_server(Sr(1));
      ASSERT_TRUE(RunUntil([&] { return !port.Of(crm_tr_vote_from_be).empty(); }));
    }
    crm_close_engine_journal();
    jnl_all_disks_description_t own;
    ASSERT_EQ(jnl_get_journal_defn(nullptr, &own), QBX_STS_OK);
    const std::filesystem::path file = own.dskdsc[0].dde_file_name;
    std::filesystem::copy_file(file, file.parent_path() / "NODE2.J00");
  }
  // node2's journal, the dead backend's copy, open here for its recovery.
  void OpenDeadBackendsJournal() {
    DeadBackendVotes();
    qbx_status_t sts = 0;
    other_ = crm_open_other_journal(node2_, &sts);
    ASSERT_EQ(sts, QBX_STS_OK);
    ASSERT_TRUE(other_);
  }
  // The journal's block on this backend, searched to its end.
  crm_fr_block* SearchDeadBackendsJournal() {
    answerer_.be = &be_;
    crm_fr_block* f = answerer_.begin_jnl(node2_, kFac, other_.get());
    while (answerer_.scan_step(f)) {
    }
    return f;
  }
  // The records of a class in node2's journal as a fresh open reads them from disk.
  uint32_t OnDisk(uint32_t cls) {
    jnl_channel_t ch = 0;
    EXPECT_EQ(jnl_open_journal(&node2_, env_sbs_crm, 0, &ch, 30), QBX_STS_OK);
    uint32_t ctx = 0, len, c, n = 0;
    uint16_t nr;
    jnl_je_id_t id;
    while (jnl_read_next_record(ch, &ctx, &id, &nr, cls, nullptr, &len, &c) == QBX_STS_OK) ++n;
    EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
    return n;
  }

  platform::testing::TempDir tmp_;
  knl_net_full_id_t node2_{};
  std::unique_ptr<crm_be_jnl_port_t> other_;
};

TEST_F(OtherNodesJournal, AWriteQueryIsAnsweredOnlyOnceItsRecordIsOnDiskThere) {
  ASSERT_NO_FATAL_FAILURE(OpenDeadBackendsJournal());
  crm_fr_block* f = answerer_.begin_jnl(node2_, kFac, other_.get());
  while (answerer_.scan_step(f)) {
  }
  ASSERT_EQ(f->trbs.size(), 1u);
  be_.set_kr_state(kKr, kFac, crm_krs_lcl_rec, &node2_);
  rec_.Pump(be_);
  EXPECT_EQ(ServerTexts(), (std::vector<std::string>{"2:in-doubt"}));
  be_.accept_from_server(Sr(1));

  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr, 1))), kTr);
  ASSERT_EQ(rec_.pending.size(), 1u);
  EXPECT_EQ(rec_.queries.back().code, crm_rqm_write_jnl);
  EXPECT_EQ(rec_.queries.back().state, crm_tkj_commit);
  rec_.Pump(be_);
  // Written there, not yet on disk: no answer, and the server waits.
  EXPECT_EQ(f->trbs.front().state, crm_tkj_commit);
  EXPECT_TRUE(rec_.answers.empty());
  EXPECT_EQ(TypesOf(1).back(), 4);
  EXPECT_EQ(OnDisk(crm_jnl_commit), 0u);
  // The journal's flush: the answer follows it, and the server commits.
  ASSERT_TRUE(RunUntil([&] { return !rec_.answers.empty(); }));
  EXPECT_EQ(OnDisk(crm_jnl_commit), 1u);
  rec_.Pump(be_);
  EXPECT_EQ(TypesOf(1), (std::vector<int32_t>{2, 4, 7}));

  // The server is done: the entry goes from that journal, answered once that is on disk too.
  be_.ack_from_server(Sr(1));
  ASSERT_EQ(rec_.pending.size(), 1u);
  EXPECT_EQ(rec_.queries.back().state, crm_tkj_done);
  rec_.Pump(be_);
  EXPECT_TRUE(rec_.answers.empty());
  ASSERT_TRUE(RunUntil([&] { return !rec_.answers.empty(); }));
  EXPECT_EQ(OnDisk(0), 0u);
  rec_.Pump(be_);
  if (Block(1) && !Block(1)->tkbs.empty()) {
    EXPECT_FALSE(Block(1)->tkbs.front()->rec_done_write_in_prg);
  }
}

// A router's link test flushes every journal open here: another node's,
// opened for its recovery, as well as the own one; its answer waits for
// both. A test query that awaits no answer flushes them all the same.
TEST_F(OtherNodesJournal, ALinkTestFlushesTheJournalsOpenForRecoveryToo) {
  ASSERT_NO_FATAL_FAILURE(OpenDeadBackendsJournal());
  const std::string msg = "rec";
  const crm_enq_msg_data_t d{kKr, 1, 1, uint32_t(msg.size())};
  std::vector<uint8_t> rec(reinterpret_cast<const uint8_t*>(&d), reinterpret_cast<const uint8_t*>(&d) + sizeof d);
  rec.insert(rec.end(), msg.begin(), msg.end());
  rec.push_back(0);
  ASSERT_EQ(OnDisk(crm_jnl_enq), 1u);  // the dead backend's message alone
  ncf_ndb_t router;
  router.ndb_name = "ROUTER";
  ncf_fdb_t fac{};
  std::vector<uint8_t> test = crm_build_hdr_msg(Hdr(crm_test_query, 0));
  qrm_rsp_id_t rsp{};
  uint32_t on_disk = 1;
  uint8_t tx = 1;
  for (qrm_rsp_id_t* answer_to : {&rsp, static_cast<qrm_rsp_id_t*>(nullptr)}) {
    SCOPED_TRACE(answer_to ? "link test" : "no answer awaited");
    jnl_je_id_t entry{};
    ASSERT_EQ(other_->write(&entry, Hdr(crm_be_enq_from_tr, ++tx).txdx, kFac, crm_jnl_enq, rec), QBX_STS_OK);
    ASSERT_EQ(OnDisk(crm_jnl_enq), on_disk);
    ASSERT_EQ(crm_query_dispatch(answer_to, test.data(), static_cast<uint32_t>(test.size()), &router, &fac, 0),
              QBX_STS_OK);
    ++on_disk;
    EXPECT_TRUE(RunUntil([&] { return OnDisk(crm_jnl_enq) == on_disk; }));
  }
}

// A node's journal that two facilities recover from is open here once:
// the second opener uses the channel of the first, which stays open until
// the last of them is done; records written through either reach the disk.
TEST_F(OtherNodesJournal, ANodesJournalIsOpenOnceForEveryFacilityThatRecoversFromIt) {
  ASSERT_NO_FATAL_FAILURE(DeadBackendVotes());
  const uint32_t before = env_node_counters.jnl_lcl_open_journals;
  qbx_status_t sts = 0;
  std::unique_ptr<crm_be_jnl_port_t> first = crm_open_other_journal(node2_, &sts);
  ASSERT_EQ(sts, QBX_STS_OK);
  std::unique_ptr<crm_be_jnl_port_t> second = crm_open_other_journal(node2_, &sts);
  ASSERT_EQ(sts, QBX_STS_OK);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(env_node_counters.jnl_lcl_open_journals, before + 1) << "one channel for both";
  const std::string msg = "two";
  const crm_enq_msg_data_t d{kKr, 1, 1, uint32_t(msg.size())};
  std::vector<uint8_t> rec(reinterpret_cast<const uint8_t*>(&d), reinterpret_cast<const uint8_t*>(&d) + sizeof d);
  rec.insert(rec.end(), msg.begin(), msg.end());
  rec.push_back(0);
  uint8_t tx = 1;
  for (crm_be_jnl_port_t* j : {first.get(), second.get()}) {
    jnl_je_id_t entry{};
    ASSERT_EQ(j->write(&entry, Hdr(crm_be_enq_from_tr, ++tx).txdx, kFac, crm_jnl_enq, rec), QBX_STS_OK);
  }
  first.reset();
  EXPECT_EQ(env_node_counters.jnl_lcl_open_journals, before + 1) << "still used by the second";
  bool flushed = false;
  second->flush_then([&] { flushed = true; });
  ASSERT_TRUE(RunUntil([&] { return flushed; }));
  EXPECT_EQ(OnDisk(crm_jnl_enq), 3u);  // the dead backend's message and the two written here
  second.reset();
  EXPECT_EQ(env_node_counters.jnl_lcl_open_journals, before);
}

// The backend on the engine's own journal, whose file is read back (as a
// copy opened like another node's journal) to see what is on disk.
class EngineJournal : public OtherNodesJournal {
 protected:
  void SetUp() override {
    OtherNodesJournal::SetUp();
    jnl_ = crm_open_engine_journal(
        [this](const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first) { be_.flush_done(tid, kr_id, first); });
    ASSERT_TRUE(jnl_->is_open());
    be_.set_journal(jnl_);
  }
  // The records of a class that the journal's file holds now.
  std::vector<std::vector<uint8_t>> OnDiskRecords(uint32_t cls) {
    jnl_all_disks_description_t own;
    EXPECT_EQ(jnl_get_journal_defn(nullptr, &own), QBX_STS_OK);
    const std::filesystem::path file = own.dskdsc[0].dde_file_name;
    std::filesystem::copy_file(file, file.parent_path() / "NODE2.J00",
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<std::vector<uint8_t>> out;
    jnl_channel_t ch = 0;
    if (jnl_open_journal(&node2_, env_sbs_crm, 0, &ch, 30) != QBX_STS_OK) return out;
    uint32_t ctx = 0;
    jnl_je_id_t id;
    uint16_t nr;
    std::vector<uint8_t> rec;
    while (crm_jnl_read_next_channel(ch, &ctx, cls, &id, &nr, &rec)) out.push_back(rec);
    EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
    return out;
  }
  // Runs the event loop until nothing more is due.
  static void Settle() {
    for (int idle = 0; idle < 3;) {
      const bool ran = tim_dispatch() != 0;
      evt_dispatch();
      idle = ran ? 0 : idle + 1;
    }
  }
  crm_be_jnl_port_t* jnl_ = nullptr;
};

// A journal whose file cannot be closed stops the engine with the close's
// status text: the own node's journal at the engine's end, another node's
// when its recovery closes it.
using EngineJournalDeathTest = EngineJournal;
TEST_F(EngineJournalDeathTest, AJournalThatCannotBeClosedStopsTheEngine) {
  // (The journal's writer thread is not in a forked child: the child runs
  // the test from its start.)
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string text;
  for (char c : std::string(err_qbx_message_text(QBX_STS_INVCHANNEL))) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') text += '\\';
    text += c;
  }
  static const auto fail_close = [](int fd) {
    knl_fs_system.close_fs(fd);
    return -1;
  };
  EXPECT_DEATH(
      {
        knl_set_fatal_handler(nullptr);
        knl_fs.close_fs = fail_close;
        crm_close_engine_journal();
      },
      text);
  DeadBackendVotes();
  qbx_status_t sts = 0;
  other_ = crm_open_other_journal(node2_, &sts);
  ASSERT_TRUE(other_);
  EXPECT_DEATH(
      {
        knl_set_fatal_handler(nullptr);
        knl_fs.close_fs = fail_close;
        other_.reset();
      },
      text);
  // Closed as it should be, nothing stops.
  other_.reset();
  GTEST_FLAG_SET(death_test_style, style);
}

// The data of a message record: a message of `text` with no format.
std::vector<uint8_t> EnqRecordData(const std::string& text) {
  const crm_enq_msg_data_t d{kKr, 1, 1, uint32_t(text.size())};
  std::vector<uint8_t> rec(reinterpret_cast<const uint8_t*>(&d), reinterpret_cast<const uint8_t*>(&d) + sizeof d);
  rec.insert(rec.end(), text.begin(), text.end());
  rec.push_back(0);
  return rec;
}

// The syncs of one file held until let go (each wait bounded), those of
// every other file let through and counted: one journal's flush held in
// progress while the others' go to disk.
struct HeldSyncs {
  static inline std::string held_file;
  static inline std::mutex m;
  static inline std::condition_variable cv;
  static inline bool holding = false;
  static inline std::atomic<int> held_waits{0}, others_synced{0};
  static std::string FileOf(int fd) {
    char path[64], target[PATH_MAX + 1];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(path, target, PATH_MAX);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
  }
  static int Fdatasync(int fd) {
    if (FileOf(fd) != held_file) {
      const int rc = knl_fs_system.fdatasync_fs(fd);
      ++others_synced;
      return rc;
    }
    {
      std::unique_lock<std::mutex> lock(m);
      if (holding) {
        ++held_waits;
        cv.wait_for(lock, std::chrono::seconds(20), [] { return !holding; });
      }
    }
    return knl_fs_system.fdatasync_fs(fd);
  }
  static void Hold(const std::string& file) {
    std::lock_guard<std::mutex> lock(m);
    held_file = file;
    holding = true;
    held_waits = 0;
    others_synced = 0;
  }
  static void LetGo() {
    {
      std::lock_guard<std::mutex> lock(m);
      holding = false;
    }
    cv.notify_all();
  }
};

// The journals' reports of a flush done (the transaction manager's event 2).
int* g_flush_done_reports = nullptr;
qbx_status_t SeeFlushDone(int32_t, int32_t, void*, int32_t) {
  if (g_flush_done_reports) ++*g_flush_done_reports;
  return QBX_STS_OK;
}

// A router's link test that awaits its answer, as this node's query
// manager receives it: every journal open here starts its flush at once
// (another node's while the own journal's is still in progress, and the
// own one's while another's is), and the answer goes once all of them are
// done, whichever is done last.
TEST_F(OtherNodesJournal, ALinkTestStartsEveryJournalsFlushAtOnceAndAnswersWhenAllAreDone) {
  ASSERT_NO_FATAL_FAILURE(OpenDeadBackendsJournal());
  crm_startup();
  crm_jnl_startup();  // the own journal, opened as the engine opens it
  crm_be_jnl_port_t* const own = crm_own_jnl_port();
  ASSERT_TRUE(own && own->is_open());
  jnl_all_disks_description_t defn;
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &defn), QBX_STS_OK);
  const std::filesystem::path own_file = std::filesystem::canonical(defn.dskdsc[0].dde_file_name);
  const std::filesystem::path other_file = std::filesystem::canonical(own_file.parent_path() / "NODE2.J00");
  knl_fs.fdatasync_fs = HeldSyncs::Fdatasync;
  struct Restore {
    knl_net_full_id_t me = knl_net_my_full_id;
    ncf_ndb_t* self = NCF_NDB_SELF;
    ncf_ndb_t* link = nullptr;
    ~Restore() {
      g_flush_done_reports = nullptr;
      HeldSyncs::LetGo();
      knl_fs.fdatasync_fs = knl_fs_system.fdatasync_fs;
      if (link) nio_break_link(link);
      ncf_reset_databases();
      NCF_NDB_SELF = self;
      knl_net_my_full_id = me;
    }
  } restore;

  // The router's node, its link coming up (what goes to it waits in its
  // buffer).
  ASSERT_EQ(knl_net_name_to_id("10.1.2.3", &knl_net_my_full_id), QBX_STS_OK);
  ncf_fdb_t* fac = ncf_add_facility("LT", "10.1.2.3", 2, 0, 0);
  ASSERT_NE(fac, nullptr);
  ncf_add_node_to_facility(fac, "10.1.2.3", nullptr, 2);
  knl_net_full_id_t rid;
  ASSERT_EQ(ncf_AliasedNameToId("10.1.2.41", &rid), QBX_STS_OK);
  ncf_add_node_to_facility(fac, "10.1.2.41", &rid, 4);
  ncf_ndb_t* router = ncf__get_node_ptr_in_ndb("10.1.2.41");
  ASSERT_NE(router, nullptr);
  router->ndb_vers = NCF_PROTOCOL_VERSION;
  router->ndb_arch = NCF_NDB_SELF->ndb_arch;
  router->ndb_status |= NDB_CONNECTING;
  restore.link = router;

  struct Case {
    const char* name;
    const std::filesystem::path* held;
  };
  const Case cases[] = {{"the own journal's flush held", &own_file}, {"the other journal's flush held", &other_file}};
  uint8_t tx = 40;
  uint32_t other_on_disk = OnDisk(crm_jnl_enq);
  int reports = 0;
  g_flush_done_reports = &reports;
  evt_listen(env_sbs_crm, 2, SeeFlushDone);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool own_held = c.held == &own_file;
    HeldSyncs::Hold(c.held->string());
    // Something written in each journal since its last flush.
    jnl_je_id_t own_entry{}, other_entry{};
    ASSERT_EQ(own->write(&own_entry, Hdr(crm_be_enq_from_tr, ++tx).txdx, kFac, crm_jnl_enq, EnqRecordData("own")),
              QBX_STS_OK);
    ASSERT_EQ(other_->write(&other_entry, Hdr(crm_be_enq_from_tr, ++tx).txdx, kFac, crm_jnl_enq,
                            EnqRecordData("oth")),
              QBX_STS_OK);
    ASSERT_EQ(OnDisk(crm_jnl_enq), other_on_disk);
    ++other_on_disk;

    // The link test goes out of this process and comes back in as the
    // router's query to this node.
    reports = 0;
    const size_t before = netcfg_testing::LinkPackets(router).size();
    const std::vector<uint8_t> test = crm_build_hdr_msg(Hdr(crm_test_query, 0));
    ncf_ndb_t* to_router[] = {router, nullptr};
    crm_send_pl_query(nullptr, test.data(), static_cast<uint32_t>(test.size()), to_router);
    std::vector<std::vector<uint8_t>> sent = netcfg_testing::LinkPackets(router);
    ASSERT_EQ(sent.size(), before + 1);
    int bad = 0;
    qrm_dispatch_nio_read_pkt(router, sent.back().data(), static_cast<uint32_t>(sent.back().size()), &bad);
    ASSERT_EQ(bad, 0);

    // One journal's flush is held at its sync; the other goes to disk
    // meanwhile, and no answer goes yet.
    // (While one is held, every report of a flush done is the other's.)
    ASSERT_TRUE(RunUntil([&] { return HeldSyncs::held_waits > 0; })) << "the held flush is in progress";
    EXPECT_TRUE(RunUntil([&] { return reports > 0; })) << "the other flush waits for the held one";
    EXPECT_GT(HeldSyncs::others_synced, 0);
    if (own_held)
      EXPECT_EQ(OnDisk(crm_jnl_enq), other_on_disk) << "the other node's journal waits for the own journal's flush";
    EXPECT_EQ(netcfg_testing::LinkPackets(router).size(), before + 1) << "answered before every flush was done";

    // The held flush done: the answer, a status of success.
    HeldSyncs::LetGo();
    ASSERT_TRUE(RunUntil([&] { return netcfg_testing::LinkPackets(router).size() == before + 2; }));
    EXPECT_EQ(OnDisk(crm_jnl_enq), other_on_disk);
    sent = netcfg_testing::LinkPackets(router);
    qrm_msg_hdr_t h{};
    const uint8_t* body = nullptr;
    uint32_t len = 0;
    ASSERT_EQ(qrm_get_packet(sent.back().data(), static_cast<uint32_t>(sent.back().size()), 0, 0, &h, &body, &len),
              QBX_STS_OK);
    EXPECT_FALSE(h.qual & QRM_Q_IS_QRY);
    ASSERT_EQ(len, 4u);
    uint32_t status = 1;
    std::memcpy(&status, body, 4);
    EXPECT_EQ(status, 0u);
    // Back in as the router's node's answer to its query, which ends it.
    qrm_dispatch_nio_read_pkt(router, sent.back().data(), static_cast<uint32_t>(sent.back().size()), &bad);
    EXPECT_EQ(bad, 0);
    evt_dispatch();
  }
}

// A deletion that the journal refuses (here: it finds no record of the
// classes) is traced, in the own node's journal and in another node's
// journal open here alike, with the classes asked for and the status.
TEST_F(OtherNodesJournal, ADeleteTheJournalRefusesIsTracedInEveryJournal) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  ASSERT_NO_FATAL_FAILURE(OpenDeadBackendsJournal());
  crm_be_jnl_port_t* const own = crm_open_engine_journal([](const crm_qbx_tid_t&, uint32_t, uint32_t) {});
  ASSERT_TRUE(own->is_open());
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("CRM<*"));
  char expected[200];
  std::snprintf(expected, sizeof expected, "crm_jnl_delete?Error from jnl_delete_records, class %u, sts %d (%s)",
                unsigned{crm_jnl_commit}, QBX_STS_NOFLUSH, err_qbx_message_text(QBX_STS_NOFLUSH));
  uint8_t tx = 10;
  for (crm_be_jnl_port_t* j : {own, other_.get()}) {
    SCOPED_TRACE(j == own ? "own journal" : "other node's journal");
    jnl_je_id_t entry{};
    ASSERT_EQ(j->write(&entry, Hdr(crm_be_enq_from_tr, ++tx).txdx, kFac, crm_jnl_enq, EnqRecordData("d")), QBX_STS_OK);
    trace.Since();
    j->remove_classes(entry, crm_jnl_commit);  // it has no commit record
    std::vector<std::string> lines = trace.Since();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(expected) != std::string::npos; }))
        << netcfg_testing::TraceCapture::Joined(lines);
    // What it holds goes without a trace.
    j->remove(&entry);
    EXPECT_TRUE(jnl_je_id_is_zero(&entry));
    lines = trace.Since();
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("crm_jnl_delete?") != std::string::npos; }))
        << netcfg_testing::TraceCapture::Joined(lines);
  }
  trace.Stop();
}

// The flush of every journal starts on the transaction manager's event 7:
// the own journal's with no data, another node's with its channel.
std::vector<int32_t>* g_start_flush_events = nullptr;
qbx_status_t SeeStartFlush(int32_t, int32_t, void*, int32_t len) {
  if (g_start_flush_events) g_start_flush_events->push_back(len);
  return QBX_STS_OK;
}

TEST_F(OtherNodesJournal, EveryJournalsFlushStartsOnEventSeven) {
  ASSERT_NO_FATAL_FAILURE(OpenDeadBackendsJournal());
  crm_be_jnl_port_t* const own = crm_open_engine_journal([](const crm_qbx_tid_t&, uint32_t, uint32_t) {});
  ASSERT_TRUE(own->is_open());
  evt_listen(env_sbs_crm, 7, SeeStartFlush);
  std::vector<int32_t> seen;
  g_start_flush_events = &seen;
  uint8_t tx = 20;
  for (crm_be_jnl_port_t* j : {own, other_.get()}) {
    SCOPED_TRACE(j == own ? "own journal" : "other node's journal");
    seen.clear();
    jnl_je_id_t entry{};
    ASSERT_EQ(j->write(&entry, Hdr(crm_be_enq_from_tr, ++tx).txdx, kFac, crm_jnl_enq, EnqRecordData("f")), QBX_STS_OK);
    bool flushed = false;
    j->flush_then([&] { flushed = true; });
    EXPECT_TRUE(RunUntil([&] { return flushed; }));
    EXPECT_EQ(seen, std::vector<int32_t>{j == own ? 0 : int32_t(sizeof(jnl_channel_t))});
  }
  g_start_flush_events = nullptr;
}

// Deleting every class of an entry (the set 0 or 511) takes its message,
// vote and outcome records and leaves its distributed-transaction record;
// the whole set given, the entry id goes too.
TEST_F(OtherNodesJournal, DeletingEveryClassLeavesTheDistributedTransactionRecord) {
  ASSERT_NO_FATAL_FAILURE(OpenDeadBackendsJournal());
  const uint32_t enqs = OnDisk(crm_jnl_enq), votes = OnDisk(crm_jnl_vote);
  uint8_t tx = 30;
  uint32_t dtx_left = 0;
  for (bool by_zero_set : {false, true}) {
    SCOPED_TRACE(by_zero_set ? "class set 0" : "remove");
    const crm_tx_dx_t dx = Hdr(crm_be_enq_from_tr, ++tx).txdx;
    jnl_je_id_t entry{};
    ASSERT_EQ(other_->write(&entry, dx, kFac, crm_jnl_enq, EnqRecordData("x")), QBX_STS_OK);
    ASSERT_EQ(other_->write(&entry, dx, kFac, crm_jnl_vote, std::vector<uint8_t>(sizeof(crm_vote_msg_data_t))),
              QBX_STS_OK);
    ASSERT_EQ(other_->write(&entry, dx, kFac, crm_jnl_commit, {}), QBX_STS_OK);
    ASSERT_EQ(other_->write(&entry, dx, kFac, crm_jnl_dtx, std::vector<uint8_t>(20)), QBX_STS_OK);
    ++dtx_left;
    if (by_zero_set) {
      other_->remove_classes(entry, 0);
    } else {
      other_->remove(&entry);
      EXPECT_TRUE(jnl_je_id_is_zero(&entry));
    }
    bool flushed = false;
    other_->flush_then([&] { flushed = true; });
    ASSERT_TRUE(RunUntil([&] { return flushed; }));
    EXPECT_EQ(OnDisk(crm_jnl_enq), enqs);
    EXPECT_EQ(OnDisk(crm_jnl_vote), votes);
    EXPECT_EQ(OnDisk(crm_jnl_commit), 0u);
    EXPECT_EQ(OnDisk(crm_jnl_dtx), dtx_left);
  }
}

// Every flush request counts in the backend's requests of the second: a
// key-range transaction's, a recovery block's (its state written in the
// journal it came from) and a test query's, which names no block.
TEST_F(OtherNodesJournal, EveryFlushRequestCountsInTheSecondsRequests) {
  ASSERT_NO_FATAL_FAILURE(OpenDeadBackendsJournal());
  crm_fr_block* f = SearchDeadBackendsJournal();
  ASSERT_EQ(f->trbs.size(), 1u);
  uint32_t before = be_.flush_reqs_this_sec();
  ASSERT_EQ(answerer_.set_trb_state(f, &f->trbs.front(), crm_tkj_commit), QBX_STS_OK);
  EXPECT_EQ(be_.flush_reqs_this_sec(), before + 1) << "the recovery block's";

  crm_backend& engine = crm_the_backend();
  before = engine.flush_reqs_this_sec();
  ncf_ndb_t router;
  router.ndb_name = "ROUTER";
  ncf_fdb_t fac{};
  std::vector<uint8_t> test = crm_build_hdr_msg(Hdr(crm_test_query, 0));
  ASSERT_EQ(crm_query_dispatch(nullptr, test.data(), static_cast<uint32_t>(test.size()), &router, &fac, 0), QBX_STS_OK);
  EXPECT_EQ(engine.flush_reqs_this_sec(), before + 1) << "the test query's";
}

// An abort on a recovery block that never voted asks for two flushes, both
// counted: the abort record's, and the one after its messages are deleted.
TEST_F(OtherNodesJournal, AnAbortsDeletionOfMessagesCountsItsFlushRequest) {
  ASSERT_NO_FATAL_FAILURE(OpenDeadBackendsJournal());
  crm_fr_block* f = SearchDeadBackendsJournal();
  ASSERT_EQ(f->trbs.size(), 1u);
  crm_tr_block& t = f->trbs.front();
  // As a part that had not voted when its journal was taken up.
  t.tx.voted = false;
  t.state = crm_tkj_enq;
  t.betb_ptr = nullptr;
  const uint32_t before = be_.flush_reqs_this_sec();
  ASSERT_EQ(answerer_.set_trb_state(f, &t, crm_tkj_abort), QBX_STS_OK);
  EXPECT_EQ(t.state, crm_tkj_abort);
  EXPECT_EQ(be_.flush_reqs_this_sec(), before + 2);
}

// A forgotten transaction's deletion waits for no flush of its own: it
// asks for a deferred one, which the backend's scan makes at its third
// second (counted as the second's one flush request), and until then the
// journal's file still holds the record. Nothing flushes it sooner by itself.
TEST_F(EngineJournal, AForgottenTransactionsDeletionGoesToDiskWithTheScansDeferredFlush) {
  const uint8_t tx = 1;
  Enq(1, 1, "gone", tx);
  be_.abort_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_abort_from_tr, tx))), kTr);
  // The router hears of the abort once its record is on disk.
  ASSERT_TRUE(RunUntil([&] { return !port_.Of(crm_tr_vote_from_be).empty(); }));
  auto held = [&] {
    size_t n = 0;
    for (const auto& r : OnDiskRecords(crm_jnl_all_classes))
      if (r.size() > 32 && memcmp(r.data() + 4, Tid(tx).bytes, 28) == 0) ++n;
    return n;
  };
  ASSERT_EQ(held(), 1u) << "the abort record is on disk";
  ASSERT_FALSE(be_.deferred_flush_reqd());
  const uint32_t timers = tim_pending(0);
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, tx))), kTr);
  ASSERT_EQ(Block(tx), nullptr);
  EXPECT_TRUE(be_.deferred_flush_reqd());
  EXPECT_EQ(tim_pending(0), timers) << "no flush of its own is timed";
  Settle();
  EXPECT_EQ(held(), 1u) << "flushed without the scan";
  for (int scan = 1; scan <= 3; ++scan) {
    SCOPED_TRACE(scan);
    be_.scan();
    EXPECT_EQ(be_.flush_reqs_this_sec(), scan == 3 ? 1u : 0u);
    EXPECT_EQ(be_.deferred_flush_reqd(), scan != 3);
  }
  ASSERT_TRUE(RunUntil([&] { return held() == 0; }));
}

// A message's record is written from the message where it lies: what the
// disk holds is the header, the message's own header, every byte of its
// data and its format, at every size up to the largest a record holds; one
// byte more is refused and the transaction aborts rather than commit what
// the journal does not hold.
TEST_F(EngineJournal, AMessageRecordIsWrittenWholeAtEverySize) {
  const size_t largest = JNL_MAX_RECORD_LENGTH - CRM_JNL_HDR_LEN - sizeof(crm_enq_msg_data_t) - sizeof("%C");
  const size_t sizes[] = {0, 1, 4095, 32767, 32768, 64000, largest};
  uint8_t tx = 0;
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    ++tx;
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = char(i * 7 + size);
    const crm_enq_msg_data_t enq{kKr, 1, 1, uint32_t(size)};
    be_.enq_from_tr(kFac, View(crm_build_enq(Hdr(crm_be_enq_from_tr, tx), enq, data.data(), "%C")), kTr);
    ASSERT_NE(Block(tx), nullptr);
    ASSERT_FALSE(Block(tx)->tkbs.empty());
    EXPECT_EQ(Block(tx)->tkbs.front()->enqs_from_tr, 1u);
    bool flushed = false;
    jnl_->flush_then([&] { flushed = true; });
    ASSERT_TRUE(RunUntil([&] { return flushed; }));
    std::vector<uint8_t> want_data(sizeof enq);
    memcpy(want_data.data(), &enq, sizeof enq);
    want_data.insert(want_data.end(), data.begin(), data.end());
    want_data.insert(want_data.end(), {'%', 'C', '\0'});
    crm_tx_dx_t dx = Block(tx)->tb_txdx;
    const std::vector<uint8_t> want = crm_jnl_record(crm_jnl_enq, dx, kFac->fdb_f_name, want_data.data(), want_data.size());
    bool found = false;
    for (const auto& r : OnDiskRecords(crm_jnl_enq))
      if (r.size() > 32 && memcmp(r.data() + 4, Tid(tx).bytes, 28) == 0) {
        found = true;
        EXPECT_TRUE(r == want) << "record of " << r.size() << " bytes, " << want.size() << " wanted";
      }
    EXPECT_TRUE(found);
    be_.abort_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_abort_from_tr, tx))), kTr);
    Settle();
  }
  // One byte more than a record holds.
  ++tx;
  const std::string data(largest + 1, 'z');
  be_.enq_from_tr(kFac,
                  View(crm_build_enq(Hdr(crm_be_enq_from_tr, tx), crm_enq_msg_data_t{kKr, 1, 1, uint32_t(data.size())},
                                     data.data(), "%C")),
                  kTr);
  ASSERT_NE(Block(tx), nullptr);
  EXPECT_EQ(Block(tx)->state, crm_bts_abort);
}

}  // namespace

// --- Recovery from the engine's own journal ---------------------------------------------------

const knl_net_full_id_t kOwn = NodeId(1);

// The backend keeps its journal; the own node's journal block opens as the
// engine opens it when the facility starts, its recovery blocks join their
// transactions, and a recovery from the own node is the same dialogue as
// from any other node.
class OwnJournal : public Recovery {
 protected:
  void SetUp() override {
    Recovery::SetUp();
    be_.set_journal(&own_jnl_);
    be_.set_answerer(&answerer_);
    answerer_.be = &be_;
    answerer_.own_id = kOwn;
    answerer_.own_set = true;
  }
  // The engine comes back on its journal: the own journal's block opens
  // and its scan runs, one record per step.
  void Restart() {
    own_jnl_.Restart();
    crm_fr_block* f = answerer_.begin_jnl(kOwn, kFac, &own_jnl_);
    steps_ = 0;
    while (answerer_.scan_step(f)) ++steps_;
  }
  uint32_t steps_ = 0;
  void RecoverOwn() {
    be_.set_kr_state(kKr, kFac, crm_krs_lcl_rec, &kOwn);
    rec_.Pump(be_);
  }
  // Queries answered, the journal flushed, and the answers that waited for it delivered.
  void FlushOwn() {
    rec_.Pump(be_);
    own_jnl_.Flush(be_);
    rec_.Pump(be_);
  }
  std::vector<crm_msg_view_t> VotesOf(uint8_t tx) {
    std::vector<crm_msg_view_t> out;
    for (const crm_msg_view_t& v : port_.Of(crm_tr_vote_from_be))
      if (v.hdr.txdx.tx_id == Tid(tx)) out.push_back(v);
    return out;
  }
  std::vector<int32_t> TypesOn(uint32_t ch, uint8_t tx) {
    std::vector<int32_t> out;
    for (const AppMsg& a : port_.To(kSrvIpc, ch))
      if (a.tid == Tid(tx)) out.push_back(a.msgtype);
    return out;
  }
  TestJournal own_jnl_;
};

TEST_F(OwnJournal, ARestartMakesRecoveryBlocksThatAskTheRoutersAndAreRecoveredThroughTheDialogue) {
  Leave(1, 1, {"in-doubt-1", "in-doubt-2"}, 0, &own_jnl_);  // voted, three messages in all
  Leave(2, 2, {"committed"}, 0, &own_jnl_);
  Leave(3, 0, {"never-voted"}, 0, &own_jnl_);
  Leave(4, 4, {"aborted"}, 0, &own_jnl_);
  Restart();
  // One step per record of the classes the scan reads: messages, votes,
  // aborts (the one aborted before its vote kept only its abort record).
  EXPECT_EQ(steps_, 7u);
  EXPECT_EQ(own_jnl_.records_read, 7u);
  crm_fr_block* f = answerer_.find_frb(kOwn, kFac);
  ASSERT_NE(f, nullptr);
  // In doubt: a recovery block of its transaction, which asks the first
  // router for the outcome and votes to every router.
  ASSERT_NE(Block(1), nullptr);
  EXPECT_TRUE(Block(1)->tkbs.empty());
  ASSERT_EQ(Block(1)->trbs.size(), 1u);
  EXPECT_EQ(Block(1)->crp_in_prg, 1u);
  ASSERT_EQ(port_.Of(crm_tr_vreq_from_be).size(), 1u);
  EXPECT_EQ(port_.Of(crm_tr_vreq_from_be)[0].hdr.txdx.tx_id, Tid(1));
  EXPECT_EQ(port_.Of(crm_tr_vreq_from_be)[0].nr_tx_enqs, 3u);
  EXPECT_EQ(port_.Of(crm_tr_vreq_from_be)[0].hdr.uncertain, 1);
  ASSERT_FALSE(VotesOf(1).empty());
  EXPECT_EQ(VotesOf(1).back().vote.state, crm_tkj_voted);
  EXPECT_EQ(VotesOf(1).back().vote.kr_id, 0x05000001u);  // as the journal holds it
  EXPECT_EQ(VotesOf(1).back().vote.first_kr_enq, 1u);
  EXPECT_EQ(VotesOf(1).back().vote.nr_kr_enqs, 2u);
  // Committed: the commit stands and waits for a server; its votes say so.
  ASSERT_NE(Block(2), nullptr);
  EXPECT_EQ(Block(2)->state, crm_bts_commit);
  ASSERT_FALSE(VotesOf(2).empty());
  EXPECT_EQ(VotesOf(2).back().vote.state, crm_tkj_commit);
  // Never voted and aborted: gone, with their records.
  EXPECT_EQ(Block(3), nullptr);
  EXPECT_EQ(Block(4), nullptr);
  EXPECT_EQ(f->trbs.size(), 2u);
  own_jnl_.Flush(be_);
  uint32_t bad = 0;
  EXPECT_EQ(own_jnl_.Recovered(&bad).size(), 2u);
  // Nothing runs before the partition manager recovers the key range.
  EXPECT_TRUE(ServerTexts().empty());

  RecoverOwn();
  ASSERT_FALSE(rec_.queries.empty());
  EXPECT_EQ(memcmp(&rec_.queries.front().rsp_be, &kOwn, sizeof kOwn), 0);
  EXPECT_EQ(ServerTexts(), (std::vector<std::string>{"2:in-doubt-1", "1:in-doubt-2"}));
  EXPECT_EQ(TypesOf(1).back(), 4);
  be_.accept_from_server(Sr(1));
  // The router's commit: the server hears of it once the commit record is on disk.
  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr, 1))), kTr);
  rec_.Pump(be_);
  EXPECT_EQ(TypesOf(1).back(), 4);
  FlushOwn();
  EXPECT_EQ(TypesOf(1), (std::vector<int32_t>{2, 1, 4, 7}));
  be_.ack_from_server(Sr(1));
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, 1))), kTr);
  FlushOwn();
  EXPECT_EQ(Block(1), nullptr);
  EXPECT_TRUE(rec_.reports.empty());  // the committed one still runs

  EXPECT_EQ(ServerTexts().back(), "2:committed");
  be_.accept_from_server(Sr(2));
  EXPECT_EQ(TypesOf(2), (std::vector<int32_t>{2, 4, 7}));
  be_.ack_from_server(Sr(2));
  FlushOwn();
  EXPECT_EQ(Block(2), nullptr);
  EXPECT_EQ(rec_.reports, (std::vector<std::string>{"cmpl " + std::to_string(kKr)}));
  EXPECT_TRUE(f->trbs.empty());
  own_jnl_.Flush(be_);
  EXPECT_TRUE(own_jnl_.OnDisk().empty());
}

// A vote written again (a shadow primary's, rewritten as alone at an
// earlier opening) yields one recovery block, at its latest vote; the
// messages stay in the journal and are read when a query asks for them.
TEST_F(OwnJournal, AVoteWrittenTwiceYieldsOneRecoveryBlockAtItsLatestVote) {
  LeavePrimaryVote(own_jnl_, 2, "%C", [this](crm_backend& old) {
    old.set_kr_state(kKr, kFac, crm_krs_pri_lone, nullptr);  // the vote record is written again
    own_jnl_.Flush(old);
  });
  EXPECT_EQ(own_jnl_.OnDisk(), (std::vector<uint32_t>{crm_jnl_enq, crm_jnl_vote, crm_jnl_vote}));
  Restart();
  crm_fr_block* f = answerer_.find_frb(kOwn, kFac);
  ASSERT_EQ(f->trbs.size(), 1u);
  EXPECT_EQ(f->trbs.front().kr_state, crm_krs_pri_lone);
  EXPECT_TRUE(f->trbs.front().tx.msgs.empty());
  ASSERT_NE(Block(5), nullptr);
  EXPECT_EQ(Block(5)->trbs.size(), 1u);
  // The message is read from the journal for the recovering side.
  RecoverOwn();
  EXPECT_EQ(ServerTexts(), (std::vector<std::string>{"2:p1"}));
}

TEST_F(OwnJournal, ARecoveryFromTheOwnJournalWithNothingInItIsIncomplete) {
  Restart();
  RecoverOwn();
  EXPECT_EQ(rec_.reports, (std::vector<std::string>{"incmpl " + std::to_string(kKr) + " 0"}));
  EXPECT_EQ(be_.find_krb(kKr)->rec_next_tx_state, 2u);
}

// The key range's last server ends under a voted transaction: its part
// becomes a recovery block of the own journal; the router's commit is
// written there; the next server gets it through the recovery from this
// node, first message uncertain, and applies it once.
TEST_F(OwnJournal, AVotedTransactionWhoseLastServerEndsIsRecoveredWhenAServerComesBack) {
  Restart();
  Enq(1, 1, "m1");
  Enq(1, 2, "m2");
  Vreq(3);  // a third message went elsewhere: not decided here
  be_.accept_from_server(Sr());
  FlushOwn();
  ASSERT_NE(Block(), nullptr);
  ASSERT_EQ(Block()->tkbs.size(), 1u);
  EXPECT_EQ(Block()->tkbs.front()->jnl_state, crm_tkj_voted);
  be_.remove_server(kSrvIpc, 0);
  ASSERT_NE(Block(), nullptr);
  EXPECT_TRUE(Block()->tkbs.empty());
  ASSERT_EQ(Block()->trbs.size(), 1u);
  ASSERT_EQ(answerer_.own_frb(kFac)->trbs.size(), 1u);
  EXPECT_EQ(answerer_.own_frb(kFac)->trbs.front().state, crm_tkj_voted);
  EXPECT_EQ(answerer_.own_frb(kFac)->trbs.front().nr_enqs, 2u);

  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr);
  FlushOwn();
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr))), kTr);
  ASSERT_NE(Block(), nullptr);  // not carried out yet
  EXPECT_EQ(own_jnl_.OnDisk(), (std::vector<uint32_t>{crm_jnl_enq, crm_jnl_enq, crm_jnl_vote, crm_jnl_commit}));

  be_.add_server(kFac, kKr, kSrvIpc, kSrvCh + 1, 78, 0);
  RecoverOwn();
  EXPECT_EQ(TypesOn(kSrvCh + 1, 1), (std::vector<int32_t>{2, 1, 4}));
  EXPECT_EQ(port_.To(kSrvIpc, kSrvCh + 1)[0].text(), "m1");
  be_.accept_from_server(Sr(1, kSrvCh + 1));
  EXPECT_EQ(TypesOn(kSrvCh + 1, 1), (std::vector<int32_t>{2, 1, 4, 7}));
  be_.ack_from_server(Sr(1, kSrvCh + 1));
  FlushOwn();
  EXPECT_EQ(Block(), nullptr);
  EXPECT_EQ(rec_.reports, (std::vector<std::string>{"cmpl " + std::to_string(kKr)}));
  own_jnl_.Flush(be_);
  EXPECT_TRUE(own_jnl_.OnDisk().empty());
  EXPECT_EQ(TypesOn(kSrvCh, 1), (std::vector<int32_t>{0, 1, 4}));  // the first server never heard the outcome
}

// The same while the vote record is still on its way to the disk: the
// part has voted, and its server may hold it prepared. It becomes a
// recovery block of the own journal in VOTED, not a replay run afresh
// elsewhere; the router hears the vote once the record is on disk, and the
// next server gets the transaction through the recovery from this node,
// its first message marked uncertain.
TEST_F(OwnJournal, AVoteOnItsWayToDiskWhenTheLastServerEndsIsRecoveredNotReplayed) {
  Restart();
  Enq(1, 1, "m1");
  Vreq(2);  // a second message went elsewhere: not decided here
  be_.accept_from_server(Sr());
  ASSERT_NE(Block(), nullptr);
  ASSERT_EQ(Block()->tkbs.front()->flush_for, crm_tkj_voted) << "the vote record waits for the disk";
  be_.remove_server(kSrvIpc, 0);
  EXPECT_TRUE(port_.Of(crm_tr_rep_req_from_be).empty()) << "not replayed";
  ASSERT_NE(Block(), nullptr);
  EXPECT_TRUE(Block()->tkbs.empty());
  ASSERT_EQ(Block()->trbs.size(), 1u);
  ASSERT_EQ(answerer_.own_frb(kFac)->trbs.size(), 1u);
  EXPECT_EQ(answerer_.own_frb(kFac)->trbs.front().state, crm_tkj_voted);
  EXPECT_TRUE(VotesOf(1).empty()) << "not before its record is on disk";
  FlushOwn();
  ASSERT_EQ(VotesOf(1).size(), 1u);
  EXPECT_EQ(VotesOf(1)[0].vote.state, crm_tkj_voted);
  EXPECT_EQ(own_jnl_.OnDisk(), (std::vector<uint32_t>{crm_jnl_enq, crm_jnl_vote}));

  be_.commit_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_commit_from_tr))), kTr);
  FlushOwn();
  be_.add_server(kFac, kKr, kSrvIpc, kSrvCh + 1, 78, 0);
  RecoverOwn();
  EXPECT_EQ(TypesOn(kSrvCh + 1, 1), (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(port_.To(kSrvIpc, kSrvCh + 1)[0].text(), "m1");
  be_.accept_from_server(Sr(1, kSrvCh + 1));
  be_.ack_from_server(Sr(1, kSrvCh + 1));
  FlushOwn();
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr))), kTr);
  FlushOwn();
  EXPECT_EQ(Block(), nullptr);
  EXPECT_TRUE(own_jnl_.OnDisk().empty());
}

// The same part's router never had its vote: told by the routing core
// that the partition ended, it drops the part as unvoted and may end and
// forget the transaction without it (a vote for a transaction it no
// longer holds it drops). So once the record is on disk the router is
// asked for the outcome besides hearing the vote: one that has forgotten
// the transaction rebuilds it from the backends' votes and ends it, and
// the part does not stay in doubt for ever.
TEST_F(OwnJournal, AVoteOnItsWayToDiskWhenTheLastServerEndsAsksItsRouterForTheOutcome) {
  Restart();
  Enq(1, 1, "m1");
  Vreq(2);  // a second message went elsewhere
  be_.accept_from_server(Sr());
  be_.remove_server(kSrvIpc, 0);
  EXPECT_TRUE(port_.Of(crm_tr_vreq_from_be).empty()) << "not before its record is on disk";
  FlushOwn();
  ASSERT_EQ(VotesOf(1).size(), 1u);
  const std::vector<crm_msg_view_t> asked = port_.Of(crm_tr_vreq_from_be);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].hdr.txdx.tx_id == Tid(1));
  EXPECT_EQ(asked[0].hdr.uncertain, 1u) << "in doubt";
  EXPECT_EQ(asked[0].nr_tx_enqs, 2u);
  EXPECT_EQ(port_.sent.back().second, kTr) << "its own router";
  EXPECT_EQ(Block()->tr_ndbptr, kTr);
  // The rebuilt transaction is given up: its abort ends the part.
  be_.abort_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_abort_from_tr))), kTr);
  FlushOwn();
  ASSERT_EQ(answerer_.own_frb(kFac)->trbs.size(), 1u);
  EXPECT_EQ(answerer_.own_frb(kFac)->trbs.front().state, crm_tkj_abort);
  // A part whose vote the router had asks nothing.
  be_.add_server(kFac, kKr, kSrvIpc, kSrvCh + 1, 78, 0);
  Enq(1, 1, "m2", 2);
  Vreq(2, 2);
  be_.accept_from_server(Sr(2, kSrvCh + 1));
  FlushOwn();
  ASSERT_EQ(VotesOf(2).size(), 1u);
  be_.remove_server(kSrvIpc, kSrvCh + 1);
  FlushOwn();
  EXPECT_EQ(port_.Of(crm_tr_vreq_from_be).size(), 1u);
}

// The same when its router is lost meanwhile and no router is left: the
// loss asks for the outcome, and so does the vote once on disk; each of
// the two requests counts once (and neither has a router to go to).
TEST_F(OwnJournal, AnOutcomeAskedWithoutARouterCountsOnce) {
  Restart();
  Enq(1, 1, "m1");
  Vreq(2);
  be_.accept_from_server(Sr());
  be_.remove_server(kSrvIpc, 0);
  port_.no_router = true;
  be_.ncf_event(ncf_ev_be_rtr_loss, kFac, kTr);
  ASSERT_EQ(Block()->tr_ndbptr, nullptr);
  EXPECT_EQ(kFac->fdb_cn_crmbe_crps_requested, 1u) << "the router's loss asked";
  FlushOwn();
  EXPECT_EQ(kFac->fdb_cn_crmbe_crps_requested, 2u) << "the vote on disk asked once more";
  EXPECT_TRUE(port_.Of(crm_tr_vreq_from_be).empty());
}

// Two parts of a transaction here vote; the second's vote record is
// written after the flush for the first's began, and its server dies while
// that record is on its way to disk: it becomes a recovery block in VOTED.
// The end of the first flush completes the first part's vote only: the
// router hears the transaction's vote once the second's record is on disk
// too (a restart before would find no vote of it).
TEST_F(OwnJournal, AVoteWaitsForTheRecordOfAPartThatBecameARecoveryBlock) {
  Restart();
  be_.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
  Enq(1, 1, "a");
  Enq(2, 2, "b", 1, kKr2);
  Vreq(3);  // a third message went elsewhere: not decided here
  be_.accept_from_server(Sr(1, kSrvCh));
  own_jnl_.BeginFlush();  // covers the first part's vote record
  be_.accept_from_server(Sr(1, kSrv2Ch));
  ASSERT_NE(Block(), nullptr);
  ASSERT_EQ(Block()->tkbs.size(), 2u);
  ASSERT_EQ(Block()->tkbs.back()->flush_for, crm_tkj_voted) << "the second vote record waits for the disk";
  be_.remove_server(kSrvIpc, kSrv2Ch);
  ASSERT_EQ(Block()->trbs.size(), 1u) << "the second part is a recovery block";
  EXPECT_EQ(Block()->trbs.front()->state, crm_tkj_voted);
  own_jnl_.EndFlush(be_);
  rec_.Pump(be_);
  auto votes_on_disk = [this] {
    const std::vector<uint32_t> disk = own_jnl_.OnDisk();
    return std::count(disk.begin(), disk.end(), crm_jnl_vote);
  };
  EXPECT_EQ(votes_on_disk(), 1) << "the first part's only";
  EXPECT_TRUE(VotesOf(1).empty()) << "the vote before the second part's record is on disk";
  FlushOwn();
  EXPECT_EQ(votes_on_disk(), 2);
  ASSERT_FALSE(VotesOf(1).empty());
  for (const crm_msg_view_t& v : VotesOf(1)) EXPECT_EQ(v.vote.state, crm_tkj_voted);
}

// Two parts of one transaction vote, the first one's record on disk
// first; the second's key range loses its last server while its vote
// record is still on its way, and it becomes a recovery block. The first
// part's flush ending does not complete the transaction's vote: the
// router hears it only once the recovery block's vote record is on disk
// too (a restart before that would find that part unvoted).
TEST_F(OwnJournal, AVoteOnItsWayToDiskOfARecoveryBlockHoldsTheVoteOfTheOtherParts) {
  Restart();
  be_.add_server(kFac, kKr2, kSrvIpc, kSrv2Ch, 78, 0);
  Enq(1, 1, "m1");
  Enq(2, 1, "m2", 1, kKr2);
  Vreq(3);  // a third message went elsewhere
  be_.accept_from_server(Sr(1, kSrv2Ch));
  be_.accept_from_server(Sr(1));
  ASSERT_NE(Block(), nullptr);
  ASSERT_EQ(Block()->tkbs.size(), 2u);
  for (auto& t : Block()->tkbs) ASSERT_EQ(t->flush_for, crm_tkj_voted) << "both vote records wait for the disk";
  be_.remove_server(kSrvIpc, kSrvCh);
  ASSERT_EQ(Block()->trbs.size(), 1u);
  ASSERT_EQ(Block()->tkbs.size(), 1u);
  // Only the other part's record is on disk.
  be_.flush_done(Tid(1), kKr2, 2);
  EXPECT_EQ(Block()->tkbs.front()->jnl_state, crm_tkj_voted);
  EXPECT_TRUE(VotesOf(1).empty()) << "not before the recovery block's vote record is on disk";
  FlushOwn();
  // One vote for each part (the recovery block's under the key range's
  // recovery id), both voted.
  ASSERT_EQ(Block()->trbs.size(), 1u);
  const std::vector<crm_msg_view_t> votes = VotesOf(1);
  ASSERT_EQ(votes.size(), 2u);
  std::set<uint32_t> krs;
  for (const crm_msg_view_t& v : votes) {
    EXPECT_EQ(v.vote.state, crm_tkj_voted);
    krs.insert(v.vote.kr_id);
  }
  EXPECT_EQ(krs, (std::set<uint32_t>{Block()->trbs.front()->kr_id, kKr2}));
}

// A flush that a recovery block asks of the own journal covers the
// deferred requests (a forgotten transaction's deletion): the scan has
// none left to make. One asked of another node's journal covers none of
// them.
TEST_F(OwnJournal, ARecoveryBlocksFlushOfTheOwnJournalCoversTheDeferredRequests) {
  Leave(1, 1, {"in-doubt"}, 0, &own_jnl_);
  Restart();
  crm_fr_block* f = answerer_.find_frb(kOwn, kFac);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->trbs.size(), 1u);
  // A transaction of this life, aborted and forgotten: its deletion asks
  // for a deferred flush.
  auto forgotten = [&](uint8_t tx) {
    Enq(1, 1, "gone", tx);
    be_.abort_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_abort_from_tr, tx))), kTr);
    FlushOwn();
    be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, tx))), kTr);
    ASSERT_EQ(Block(tx), nullptr);
  };
  forgotten(9);
  ASSERT_TRUE(be_.deferred_flush_reqd());
  ASSERT_EQ(answerer_.set_trb_state(f, &f->trbs.front(), crm_tkj_abort), QBX_STS_OK);
  EXPECT_FALSE(be_.deferred_flush_reqd());
  FlushOwn();

  // The same on a journal that is not the own one.
  answerer_.own_id = NodeId(7);
  forgotten(10);
  ASSERT_TRUE(be_.deferred_flush_reqd());
  ASSERT_FALSE(f->trbs.empty());
  answerer_.set_trb_state(f, &f->trbs.front(), crm_tkj_done);
  EXPECT_TRUE(be_.deferred_flush_reqd()) << "another node's journal's flush covers none of them";
}

// A transaction decided here whose one commit record waiting for the disk
// is its backend call-out part's (the partition's vote is its commit): the
// call-out's server ends before that record is on disk, and the part
// becomes a recovery block of the own journal. Once the record is on disk
// the router hears of the commit all the same.
TEST_F(OwnJournal, ACommitWhosePartBecameARecoveryBlockIsReportedOnceOnDisk) {
  constexpr uint32_t kCallOut = 0x04000001, kCoCh = 0x00010009;
  Restart();
  port_.be_callout = true;
  be_.add_server(kFac, kCallOut, kSrvIpc, kCoCh, 79, 0);
  Enq(1, 1, "m");
  Vreq(1);
  be_.accept_from_server(Sr());
  be_.accept_from_server(Sr(1, kCoCh));
  FlushOwn();  // the votes are on disk: committed here
  ASSERT_NE(Block(), nullptr);
  ASSERT_EQ(Block()->state, crm_bts_commit);
  ASSERT_TRUE(VotesOf(1).empty()) << "the call-out's commit record is not on disk yet";
  be_.remove_server(kSrvIpc, kCoCh);
  ASSERT_NE(Block(), nullptr);
  ASSERT_EQ(Block()->trbs.size(), 1u);
  FlushOwn();
  const std::vector<crm_msg_view_t> votes = VotesOf(1);
  ASSERT_FALSE(votes.empty());
  for (const crm_msg_view_t& v : votes) EXPECT_EQ(v.vote.state, crm_tkj_commit) << std::hex << v.vote.kr_id;
  port_.be_callout = false;
}

// A part that voted and then ended aborted may be held prepared by a
// server that outlived its engine. After the engine's restart it goes to a
// server all the same: its first message marked uncertain, then the abort
// (never the prepare of a transaction that cannot commit), and only then
// does its entry leave the journal. So whether the abort was on disk before
// the restart, came from the router before the key range was recovered, or
// while the recovered part waited for a server; a part whose new server was
// asked to vote again hears the abort as its outcome.
enum class AbortCame { kBeforeTheRestart, kBeforeTheRecovery, kWhileItWaitsForAServer, kAfterItsServerVotedAgain };
struct VotedThenAbortedRow {
  const char* name;
  AbortCame when;
  std::vector<int32_t> told;  // what the server hears of the transaction
};
void PrintTo(const VotedThenAbortedRow& row, std::ostream* out) { *out << row.name; }

class VotedThenAborted : public OwnJournal, public ::testing::WithParamInterface<VotedThenAbortedRow> {};

TEST_P(VotedThenAborted, TheServerIsToldTheAbortAfterARestart) {
  const VotedThenAbortedRow& row = GetParam();
  Leave(1, row.when == AbortCame::kBeforeTheRestart ? 3 : 1, {"first", "second"}, 0, &own_jnl_);
  Restart();
  auto router_aborts = [&] {
    crm_msg_hdr_t h = Hdr(crm_be_abort_from_tr, 1);
    h.status = QBX_STS_BELINLOS;
    be_.abort_from_tr(kFac, View(crm_build_hdr_msg(h)), kTr);
    FlushOwn();
  };
  switch (row.when) {
    case AbortCame::kBeforeTheRestart:
      RecoverOwn();
      break;
    case AbortCame::kBeforeTheRecovery:
      router_aborts();
      be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, 1))), kTr);
      FlushOwn();
      RecoverOwn();
      break;
    case AbortCame::kWhileItWaitsForAServer:
      be_.remove_server(kSrvIpc, 0);
      RecoverOwn();
      router_aborts();
      EXPECT_TRUE(TypesOf(1).empty());
      be_.add_server(kFac, kKr, kSrvIpc, kSrvCh, 78, 0);
      break;
    case AbortCame::kAfterItsServerVotedAgain:
      RecoverOwn();
      be_.accept_from_server(Sr(1));
      FlushOwn();
      router_aborts();
      break;
  }
  be_.forget_from_tr(kFac, View(crm_build_hdr_msg(Hdr(crm_be_forget_from_tr, 1))), kTr);
  FlushOwn();
  EXPECT_EQ(TypesOf(1), row.told);
  ASSERT_FALSE(port_.To(kSrvIpc, kSrvCh).empty());
  EXPECT_EQ(port_.To(kSrvIpc, kSrvCh)[0].text(), "first");
  EXPECT_EQ(Block(1), nullptr);
  EXPECT_EQ(rec_.reports, (std::vector<std::string>{"cmpl " + std::to_string(kKr)}));
  own_jnl_.Flush(be_);
  EXPECT_TRUE(own_jnl_.OnDisk().empty());
}

const VotedThenAbortedRow kVotedThenAbortedRows[] = {
    {"AbortedOnDiskBeforeTheRestart", AbortCame::kBeforeTheRestart, {2, 8}},
    {"TheRoutersAbortBeforeTheRecovery", AbortCame::kBeforeTheRecovery, {2, 8}},
    {"TheRoutersAbortWhileItWaitsForAServer", AbortCame::kWhileItWaitsForAServer, {2, 8}},
    {"TheRoutersAbortAfterItsServerVotedAgain", AbortCame::kAfterItsServerVotedAgain, {2, 1, 4, 8}},
};
INSTANTIATE_TEST_SUITE_P(Rows, VotedThenAborted, ::testing::ValuesIn(kVotedThenAbortedRows),
                         [](const ::testing::TestParamInfo<VotedThenAbortedRow>& i) {
                           return std::string(i.param.name);
                         });

// A shadow primary alone that restarted after a commit takes the
// transaction up from its own journal, its server not yet told, and ends it
// before its secondary is back. The entry stays, marked done by the
// primary, for the secondary's catch-up: whether the secondary then catches
// up on it (the entry goes once both sides are done) or this node comes
// back as the secondary of a primary that serves the key range without it
// (nobody asks this node's journal for it any more: the entry goes).
enum class AfterThePrimarysEnd {
  kTheSecondaryCatchesUp,
  kThisNodeBecomesTheSecondary,
  kItRestartsAsTheSecondary,
  kARecoveryBlockHoldsItWhenItBecomesTheSecondary
};
class PrimaryAloneRestarted : public OwnJournal, public ::testing::WithParamInterface<AfterThePrimarysEnd> {};

TEST_P(PrimaryAloneRestarted, KeepsItsEntryUntilTheSecondaryCaughtUp) {
  {
    Port port;
    crm_backend primary(&port);
    primary.set_journal(&own_jnl_);
    primary.add_server(kFac, kKr, kSrvIpc, kSrvCh, 70, 0);
    RunOnPrimary(primary, 1, crm_krs_pri_lone, "alone", false, &own_jnl_);
    // The engine dies here, its server never told.
  }
  Restart();
  crm_fr_block* f = answerer_.find_frb(kOwn, kFac);
  ASSERT_EQ(f->trbs.size(), 1u);
  EXPECT_EQ(f->trbs.front().kr_state, crm_krs_pri_lone);
  // What a secondary's catch-up reads: the journal as it is now.
  f->live = [&] {
    uint32_t b = 0;
    return own_jnl_.Recovered(&b);
  };
  answerer_.shadow_done = [this](const crm_qbx_tid_t& tid, const jnl_je_id_t& entry) {
    return be_.shadow_done(tid, entry);
  };
  RecoverOwn();
  ASSERT_EQ(TypesOf(1), (std::vector<int32_t>{2, 4}));
  be_.accept_from_server(Sr(1));
  be_.ack_from_server(Sr(1));
  FlushOwn();
  EXPECT_EQ(Block(1), nullptr);
  EXPECT_EQ(rec_.reports, (std::vector<std::string>{"cmpl " + std::to_string(kKr)}));
  uint32_t bad = 0;
  std::vector<crm_jnl_tx> kept = own_jnl_.Recovered(&bad);
  ASSERT_EQ(kept.size(), 1u) << "the entry is kept for the secondary";
  EXPECT_TRUE(kept.front().pri_done);
  EXPECT_FALSE(kept.front().sec_done);

  if (GetParam() == AfterThePrimarysEnd::kTheSecondaryCatchesUp) {
    be_.set_kr_state(kKr, kFac, crm_krs_pri_lone, nullptr);
    Port sec_port;
    crm_backend secondary(&sec_port);
    secondary.set_rec_port(&rec_);
    secondary.add_server(kFac, kKr, kSrvIpc, kSrvCh, 71, 0);
    secondary.set_kr_state(kKr, kFac, crm_krs_shd_rec, &kOwn);
    rec_.Pump(secondary);
    std::vector<int32_t> types;
    for (const AppMsg& a : sec_port.To(kSrvIpc, kSrvCh))
      if (a.tid == Tid(1)) types.push_back(a.msgtype);
    ASSERT_EQ(types, (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(sec_port.To(kSrvIpc, kSrvCh).front().text(), "alone");
    secondary.accept_from_server(Sr(1));
    secondary.ack_from_server(Sr(1));
    rec_.Pump(secondary);
  } else {
    if (GetParam() == AfterThePrimarysEnd::kItRestartsAsTheSecondary) {
      // The entry outlives a restart: done here already, its server hears
      // nothing more of it.
      Restart();
      f = answerer_.find_frb(kOwn, kFac);
      f->live = [&] {
        uint32_t b = 0;
        return own_jnl_.Recovered(&b);
      };
      RecoverOwn();
      FlushOwn();
      EXPECT_EQ(TypesOf(1), (std::vector<int32_t>{2, 4, 7}));
      ASSERT_EQ(own_jnl_.Recovered(&bad).size(), 1u);
    } else if (GetParam() == AfterThePrimarysEnd::kARecoveryBlockHoldsItWhenItBecomesTheSecondary) {
      // The journal's block taken up afresh on its own: the entry is a
      // recovery block done by the primary.
      answerer_.be = nullptr;
      Restart();
      f = answerer_.find_frb(kOwn, kFac);
      ASSERT_EQ(f->trbs.size(), 1u);
      EXPECT_EQ(f->trbs.front().state, crm_tkj_pri_done);
    }
    be_.set_kr_state(kKr, kFac, crm_krs_sec_act, nullptr);
    rec_.Pump(be_);
  }
  own_jnl_.Flush(be_);
  EXPECT_TRUE(own_jnl_.OnDisk().empty());
  EXPECT_TRUE(f->trbs.empty());
  EXPECT_EQ(Block(1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Then, PrimaryAloneRestarted,
                         ::testing::Values(AfterThePrimarysEnd::kTheSecondaryCatchesUp,
                                           AfterThePrimarysEnd::kThisNodeBecomesTheSecondary,
                                           AfterThePrimarysEnd::kItRestartsAsTheSecondary,
                                           AfterThePrimarysEnd::kARecoveryBlockHoldsItWhenItBecomesTheSecondary),
                         [](const ::testing::TestParamInfo<AfterThePrimarysEnd>& p) {
                           switch (p.param) {
                             case AfterThePrimarysEnd::kTheSecondaryCatchesUp: return std::string("TheSecondaryCatchesUp");
                             case AfterThePrimarysEnd::kThisNodeBecomesTheSecondary:
                               return std::string("ThisNodeBecomesTheSecondary");
                             case AfterThePrimarysEnd::kItRestartsAsTheSecondary:
                               return std::string("ItRestartsAsTheSecondary");
                             case AfterThePrimarysEnd::kARecoveryBlockHoldsItWhenItBecomesTheSecondary:
                               return std::string("ARecoveryBlockHoldsItWhenItBecomesTheSecondary");
                           }
                           return std::string();
                         });
