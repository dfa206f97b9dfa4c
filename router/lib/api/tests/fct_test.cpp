// Flow-control credit: the messages between engines and from applications,
// the engine's link blocks, requests and grants driven through its ports
// without links, and the application's own credit.
#include <arpa/inet.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/api_chan.h"
#include "router/lib/api/fct.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/netcfg.h"

namespace {

// The engine's congestion message names the partner node of the link (or
// this node) and the facility.
TEST(CreditCongestion, TheMessageNamesTheLinksNodeAndFacility) {
  router_test::StartKernel();
  router_test::OperatorLog log;
  ASSERT_TRUE(log.ok);
  ncf_ndb_t node;
  node.ndb_name = "NODEB";
  ncf_fdb_t fac{};
  std::strcpy(fac.fdb_f_name, "PAYROLL");
  fct_log_congestion(&node, &fac);
  fct_log_congestion(nullptr, &fac);
  const std::string text = log.Text();
  EXPECT_NE(text.find("%QBX-F-MESFLOCON, message flow congestion on link to node NODEB for facility PAYROLL\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("%QBX-F-MESFLOCON, message flow congestion on link to node (self) for facility PAYROLL\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("arguments specified"), std::string::npos) << text;
}

TEST(CreditMessages, ByteOrderFollowsThePartnersProtocol) {
  struct Case {
    bool older, swap;
    uint32_t wire;
  } cases[] = {
      {false, false, htonl(3)},             // current partners: network order
      {false, true, htonl(3)},              // whatever their own order
      {true, false, 3},                     // older partners: the sender's order
      {true, true, __builtin_bswap32(3)},   // swapped when the orders differ
  };
  for (const Case& c : cases) {
    uint8_t out[4];
    fct_put_credit_msg(3, c.older, c.swap, out);
    uint32_t wire;
    memcpy(&wire, out, 4);
    EXPECT_EQ(wire, c.wire) << c.older << c.swap;
    uint32_t dir = 0;
    ASSERT_TRUE(fct_get_credit_msg(out, 4, c.older, c.swap, &dir));
    EXPECT_EQ(dir, 3u);
  }
}

TEST(CreditMessages, OnlyFourBytesNamingADirectionAreRead) {
  uint8_t m[5];
  uint32_t dir = 0;
  fct_put_credit_msg(8, false, false, m);
  EXPECT_TRUE(fct_get_credit_msg(m, 4, false, false, &dir));
  EXPECT_FALSE(fct_get_credit_msg(m, 3, false, false, &dir));
  EXPECT_FALSE(fct_get_credit_msg(m, 5, false, false, &dir));
  EXPECT_FALSE(fct_get_credit_msg(nullptr, 4, false, false, &dir));
  for (uint32_t bad : {0u, 9u, 0xFFFFFFFFu}) {
    fct_put_credit_msg(bad, false, false, m);
    EXPECT_FALSE(fct_get_credit_msg(m, 4, false, false, &dir)) << bad;
  }
}

TEST(CreditMessages, AnApplicationAsksOnlyForItsOwnDirectionsOnAChannel) {
  auto request = [](uint32_t channel, uint32_t dir) {
    std::vector<uint8_t> b(FCT_APP_REQUEST_LEN, 0);
    const uint32_t hdr[] = {1, 2, channel, 0, 7};
    memcpy(b.data(), hdr, sizeof hdr);
    memcpy(b.data() + 20, &dir, 4);
    return b;
  };
  uint32_t ipchdl, channel, fac, dir;
  for (uint32_t d : {1u, 4u, 5u, 7u}) {
    auto b = request(3 | (9u << 16), d);
    ASSERT_TRUE(fct_get_app_request(b.data(), b.size(), &ipchdl, &channel, &fac, &dir)) << d;
    EXPECT_EQ(dir, d);
    EXPECT_EQ(fac, 7u);
    EXPECT_EQ(channel, 3u | (9u << 16));
  }
  for (uint32_t d : {0u, 2u, 3u, 6u, 8u, 9u}) {
    auto b = request(3, d);
    EXPECT_FALSE(fct_get_app_request(b.data(), b.size(), &ipchdl, &channel, &fac, &dir)) << d;
  }
  auto zero = request(0, 1), high = request(257, 1), ok = request(1, 1);
  EXPECT_FALSE(fct_get_app_request(zero.data(), zero.size(), &ipchdl, &channel, &fac, &dir));
  EXPECT_FALSE(fct_get_app_request(high.data(), high.size(), &ipchdl, &channel, &fac, &dir));
  EXPECT_FALSE(fct_get_app_request(ok.data(), ok.size() - 1, &ipchdl, &channel, &fac, &dir));
}

// An engine with one facility and partner nodes of the node's databases,
// its ports recorded.
class FlowEngine : public ::testing::Test {
 protected:
  struct Sent {
    ncf_ndb_t* to;
    uint32_t dir;
  };
  struct Granted {
    uint32_t usecnt;
    ncf_ndb_t* to;
    uint32_t dir;
  };
  struct AppGrant {
    uint32_t ipchdl, channel, dir;
  };

  FlowEngine() : engine_(Ports()) {
    router_test::StartKernel();
    fac_ = ncf_add_facility("FAC", "10.1.2.3", 2, 0, 0);
    for (int i = 0; i < 3; ++i) {
      nodes_[i] = AddNode("10.9.9." + std::to_string(i + 1));
      nodes_[i]->ndb_vers = 20000101;
    }
  }
  ~FlowEngine() override {
    engine_.FacilityDown(fac_);
    ncf_reset_databases();
  }
  ncf_ndb_t* AddNode(const std::string& address) {
    knl_net_full_id_t id;
    EXPECT_EQ(ncf_AliasedNameToId(address.c_str(), &id), QBX_STS_OK);
    return ncf_add_node_to_facility(fac_, address.c_str(), &id, 1);
  }
  uint32_t FacId() const { return fac_->fdb_id; }

  fct_ports_t Ports() {
    fct_ports_t p;
    p.partners = [this](ncf_fdb_t*, uint32_t dir) { return partners_[dir]; };
    p.request = [this](ncf_fdb_t*, ncf_ndb_t* n, uint32_t dir) {
      requests_.push_back({n, dir});
      return QBX_STS_OK;
    };
    p.grant = [this](const qrm_rsp_id_t& r, ncf_ndb_t* n, uint32_t dir) {
      grants_.push_back({r.usecnt, n, dir});
      return QBX_STS_OK;
    };
    p.grant_app = [this](uint32_t ipchdl, uint32_t channel, ncf_fdb_t*, uint32_t dir) {
      app_grants_.push_back({ipchdl, channel, dir});
    };
    p.close_app = [this](uint32_t, uint32_t channel, uint32_t, qbx_status_t sts) {
      closed_.push_back({channel, sts});
    };
    p.journal_free = [this] { return journal_free_; };
    p.journal_kept = [this] { return journal_kept_; };
    p.waitq_full = [this](ncf_fdb_t*, int kind) { return kind == 0 ? servers_full_ : clients_full_; };
    p.facility = [this](uint32_t id) { return id == fac_->fdb_id ? fac_ : nullptr; };
    p.facilities = [this] { return std::vector<ncf_fdb_t*>{fac_}; };
    p.congestion = [this](ncf_ndb_t*, ncf_fdb_t*) { ++congestion_logs_; };
    return p;
  }

  void Charge(ncf_ndb_t* n, uint32_t dir, uint32_t len) {
    ncf_ndb_t* list[] = {n, nullptr};
    engine_.DecrLinkCredits(fac_, list, dir, len);
  }
  void Grant(ncf_ndb_t* from, uint32_t dir) {
    uint8_t m[4];
    fct_put_credit_msg(dir, false, false, m);
    engine_.ProcessCreditGrantMsg(fac_, from, QBX_STS_OK, m, 4, false, false);
  }
  void Seconds(int n) {
    for (int i = 0; i < n; ++i) engine_.FlowCheck();
  }

  ncf_fdb_t* fac_ = nullptr;
  ncf_ndb_t* nodes_[3] = {};
  std::map<uint32_t, std::vector<ncf_ndb_t*>> partners_;
  std::vector<Sent> requests_;
  std::vector<Granted> grants_;
  std::vector<AppGrant> app_grants_;
  std::vector<std::pair<uint32_t, qbx_status_t>> closed_;
  uint32_t journal_free_ = 1u << 30;
  bool journal_kept_ = true, servers_full_ = false, clients_full_ = false;
  int congestion_logs_ = 0;
  fct_engine_t engine_;
};

TEST_F(FlowEngine, ALinkAsksOnceWhenItsCreditFallsBelowTenThousand) {
  ncf_ndb_t* rtr = nodes_[0];
  Charge(rtr, fct_fctl_fe_to_tr, 10000);
  EXPECT_EQ(engine_.FindLink(fac_, rtr, 1)->avail_credit, 10000);
  EXPECT_TRUE(requests_.empty());
  Charge(rtr, fct_fctl_fe_to_tr, 1);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].to, rtr);
  EXPECT_EQ(requests_[0].dir, 1u);
  Charge(rtr, fct_fctl_fe_to_tr, 5000);
  EXPECT_EQ(requests_.size(), 1u);  // outstanding: not asked again
  EXPECT_EQ(fac_->fdb_cn_fct_fe_to_tr_credit_used, 15001u);
  EXPECT_EQ(fac_->fdb_cn_fct_fe_to_tr_reqs_sent, 1u);
  EXPECT_EQ(rtr->ndb_cn_fct_credit_reqs_sent, 1u);
  EXPECT_EQ(fac_->fdb_cn_fct_nr_fac_link_blocks, 1u);
}

TEST_F(FlowEngine, AGrantAddsTwentyThousandAndAThirdOfTheOverdraft) {
  struct Case {
    uint32_t charged;
    int32_t after;
  } cases[] = {{26000, 16000}, {25999, 16000 + 1}, {10001, 29999}};
  for (const Case& c : cases) {
    ncf_ndb_t* rtr = nodes_[0];
    Charge(rtr, fct_fctl_fe_to_tr, c.charged);
    fct_link_credit_t* l = engine_.FindLink(fac_, rtr, 1);
    const int32_t before = l->avail_credit;
    ASSERT_NE(l->grant_wait_secs, 0u);
    Grant(rtr, fct_fctl_fe_to_tr);
    const int32_t overdraft = before < 0 ? -before : 0;
    EXPECT_EQ(l->avail_credit, before + 20000 + overdraft / 3) << c.charged;
    EXPECT_EQ(l->grant_wait_secs, 0u);
    // Back to the start for the next case.
    engine_.FacilityDown(fac_);
    requests_.clear();
  }
  EXPECT_EQ(fac_->fdb_cn_fct_fe_to_tr_grants_rcvd, 3u);
}

// A grant adds to the link of its node and direction whether or not a
// request still waits on it (one that comes after a failed query released
// the request, say), making the link where there is none.
TEST_F(FlowEngine, AGrantIsTakenWhetherOrNotItsRequestStillWaits) {
  ncf_ndb_t *rtr = nodes_[0], *other = nodes_[1];
  Charge(rtr, fct_fctl_fe_to_tr, 100);
  Grant(rtr, fct_fctl_fe_to_tr);  // nobody asked
  EXPECT_EQ(engine_.FindLink(fac_, rtr, 1)->avail_credit, 39900);
  EXPECT_EQ(engine_.FindLink(fac_, rtr, 1)->grant_wait_secs, 0u);
  Grant(other, fct_fctl_fe_to_tr);  // no link yet: made, then granted
  ASSERT_NE(engine_.FindLink(fac_, other, 1), nullptr);
  EXPECT_EQ(engine_.FindLink(fac_, other, 1)->avail_credit, 40000);
  Grant(rtr, fct_fctl_tr_to_be);  // another direction: its own link
  EXPECT_EQ(engine_.FindLink(fac_, rtr, 3)->avail_credit, 40000);
  EXPECT_EQ(engine_.FindLink(fac_, rtr, 1)->avail_credit, 39900);
  // What cannot be read adds nothing.
  uint8_t junk[3] = {0, 0, 1};
  engine_.ProcessCreditGrantMsg(fac_, rtr, QBX_STS_OK, junk, 3, false, false);
  EXPECT_EQ(engine_.FindLink(fac_, rtr, 1)->avail_credit, 39900);
  // Asked, released by a failed query, then the grant comes after all.
  Charge(rtr, fct_fctl_fe_to_tr, 35000);  // 4,900: asked
  ASSERT_EQ(requests_.size(), 1u);
  engine_.ProcessCreditGrantMsg(fac_, rtr, QBX_STS_UNKNOFAC, nullptr, 0, false, false);
  EXPECT_EQ(engine_.FindLink(fac_, rtr, 1)->avail_credit, 24900);
  Grant(rtr, fct_fctl_fe_to_tr);
  EXPECT_EQ(engine_.FindLink(fac_, rtr, 1)->avail_credit, 44900);
  EXPECT_EQ(fac_->fdb_cn_fct_fe_to_tr_grants_rcvd, 3u);
}

TEST_F(FlowEngine, ARouterAnswersAFrontendOnceItsBackendsHaveRoom) {
  ncf_ndb_t *fe = nodes_[0], *be1 = nodes_[1], *be2 = nodes_[2];
  partners_[fct_fctl_tr_to_be] = {be1, be2};
  Charge(be1, fct_fctl_tr_to_be, 30000);  // -10000
  Charge(be2, fct_fctl_tr_to_be, 10001);  // 9999: the sum is -1
  engine_.ProcessCreditRequestMsg(fac_, fe, fct_fctl_fe_to_tr, qrm_rsp_id_t{41, 6});
  EXPECT_TRUE(grants_.empty());
  EXPECT_EQ(fac_->fdb_cn_fct_tr_to_be_credit_avl, -1);
  EXPECT_EQ(fac_->fdb_cn_fct_nr_crd_req_q_entries, 1u);
  Grant(be2, fct_fctl_tr_to_be);  // 29999 - 10000 >= 0
  ASSERT_EQ(grants_.size(), 1u);
  EXPECT_EQ(grants_[0].usecnt, 41u);
  EXPECT_EQ(grants_[0].to, fe);
  EXPECT_EQ(grants_[0].dir, 1u);
  EXPECT_EQ(fac_->fdb_cn_fct_fe_to_tr_grants_sent, 1u);
  EXPECT_EQ(fe->ndb_cn_fct_credit_reqs_rcvd, 1u);
  EXPECT_EQ(fac_->fdb_cn_fct_nr_crd_req_q_entries, 0u);
}

// A backend grants its routers while its journal has 200,000 bytes free.
// The journal reports its free space in whole segments of 16,384 bytes: 12
// of them (196,608 bytes) hold the routers back, 13 (212,992) let them go.
TEST_F(FlowEngine, ABackendShortOfJournalSpaceHoldsRoutersBack) {
  ncf_ndb_t* rtr = nodes_[0];
  struct Case {
    uint32_t free;
    bool granted;
  } cases[] = {
      {0, false},         {199999, false},        {200000, true},         {200001, true},
      {12 * 16384, false}, {13 * 16384, true}, {1u << 30, true},
  };
  uint32_t usecnt = 0;
  for (const Case& c : cases) {
    grants_.clear();
    journal_free_ = c.free;
    engine_.ProcessCreditRequestMsg(fac_, rtr, fct_fctl_tr_to_be, qrm_rsp_id_t{++usecnt, 6});
    Seconds(3);
    ASSERT_EQ(grants_.size(), c.granted ? 1u : 0u) << c.free;
    if (!c.granted) {
      // The held request goes at the first check that finds room again.
      journal_free_ = 200000;
      Seconds(1);
      ASSERT_EQ(grants_.size(), 1u) << c.free;
    }
    EXPECT_EQ(grants_[0].dir, 3u);
    EXPECT_EQ(grants_[0].usecnt, usecnt);
    EXPECT_EQ(engine_.QueuedLinkRequests(), 0u);
  }
  // A node that keeps no journal has no journal to run short of.
  grants_.clear();
  journal_kept_ = false;
  journal_free_ = 0;
  engine_.ProcessCreditRequestMsg(fac_, rtr, fct_fctl_tr_to_be, qrm_rsp_id_t{++usecnt, 6});
  EXPECT_EQ(grants_.size(), 1u);
}

// A partner's request the engine holds is a record under the partner's node
// entry; read field by field through its registered description, as an
// operator's list reads it (a record held in it read through its own
// type's description), it shows the response identifier it will be
// answered under as one field of the query manager's type.
void ReadFieldsInto(const char* ds_def, uintptr_t* adr, const std::string& prefix,
                    std::vector<std::pair<std::string, std::string>>* out);

void ReadAnyField(const char* name, int kind, const char* type_text, uint32_t count, uintptr_t* adr, void* ctx) {
  auto* c = static_cast<std::pair<std::string, std::vector<std::pair<std::string, std::string>>*>*>(ctx);
  if (kind == DDC_O) {
    const int dtype = ddc_find_dtype(type_text);
    ASSERT_GE(dtype, 0) << type_text;
    ReadFieldsInto(ddc_dtype_to_dsdef(dtype), adr, c->first + name + ".", c->second);
    return;
  }
  char text[128] = "";
  ddc_convert_2_text(type_text, kind, count, reinterpret_cast<void*>(*adr), text, sizeof text);
  c->second->emplace_back(c->first + name, text);
}

void ReadFieldsInto(const char* ds_def, uintptr_t* adr, const std::string& prefix,
                    std::vector<std::pair<std::string, std::string>>* out) {
  std::pair<std::string, std::vector<std::pair<std::string, std::string>>*> ctx{prefix, out};
  ddc_find_fields(ds_def, adr, "*", ReadAnyField, &ctx);
}

TEST_F(FlowEngine, AHeldPartnerRequestListsTheResponseIdentifierItIsAnsweredUnder) {
  qrm_init_ddc_data();  // the query manager's types, as its first call in the engine registers them
  ncf_ndb_t* rtr = nodes_[0];
  journal_free_ = 0;
  engine_.ProcessCreditRequestMsg(fac_, rtr, fct_fctl_tr_to_be, qrm_rsp_id_t{77, 6});
  Seconds(1);
  ASSERT_TRUE(grants_.empty());
  const int dtype = ddc_find_dtype("fct_link_credit_req_t");
  ASSERT_EQ(dtype, 1704);
  uint32_t ctx = 0;
  void* rec = rdm_find(rtr, dtype, &ctx);
  ASSERT_NE(rec, nullptr);
  std::vector<std::pair<std::string, std::string>> fields;
  uintptr_t adr = reinterpret_cast<uintptr_t>(rec);
  ReadFieldsInto(ddc_dtype_to_dsdef(dtype), &adr, "", &fields);
  std::vector<std::string> names;
  std::map<std::string, std::string> values;
  for (const auto& [name, value] : fields) {
    names.push_back(name);
    values[name] = value;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"fdbptr", "msg_dir", "src_ndbptr", "rsp_id.usecnt", "rsp_id.dsp_code"}));
  EXPECT_EQ(values["msg_dir"], "3");
  EXPECT_EQ(values["rsp_id.usecnt"], "77");
  EXPECT_EQ(values["rsp_id.dsp_code"], "6");
  // The description covers the record as this host lays it out.
  EXPECT_EQ(adr - reinterpret_cast<uintptr_t>(rec), sizeof(fct_link_credit_req_t));
  journal_free_ = 1u << 30;
  Seconds(1);
  ASSERT_EQ(grants_.size(), 1u);
  EXPECT_EQ(grants_[0].usecnt, 77u);
}

TEST_F(FlowEngine, FullDeliveryQueuesHoldBroadcastsAndRepliesBack) {
  ncf_ndb_t* rtr = nodes_[0];
  servers_full_ = clients_full_ = true;
  engine_.ProcessCreditRequestMsg(fac_, rtr, fct_fctl_brd_tr_to_be, qrm_rsp_id_t{1, 6});
  engine_.ProcessCreditRequestMsg(fac_, rtr, fct_fctl_tr_to_fe, qrm_rsp_id_t{2, 6});
  engine_.ProcessCreditRequestMsg(fac_, rtr, fct_fctl_brd_tr_to_fe, qrm_rsp_id_t{3, 6});
  EXPECT_TRUE(grants_.empty());
  servers_full_ = false;
  Seconds(1);
  ASSERT_EQ(grants_.size(), 1u);
  EXPECT_EQ(grants_[0].dir, 6u);
  clients_full_ = false;
  Seconds(1);
  ASSERT_EQ(grants_.size(), 3u);
  EXPECT_EQ(grants_[1].dir, 8u);  // broadcasts first
  EXPECT_EQ(grants_[2].dir, 2u);
}

TEST_F(FlowEngine, AnApplicationWaitsWhileItsDirectionIsOverdrawn) {
  ncf_ndb_t* rtr = nodes_[0];
  partners_[fct_fctl_fe_to_tr] = {rtr};
  engine_.AppRequest(11, 3, FacId(), fct_fctl_fe_to_tr);
  ASSERT_EQ(app_grants_.size(), 1u);  // 20,000 on the link: granted at once
  Charge(rtr, fct_fctl_fe_to_tr, 25000);
  engine_.AppRequest(11, 3, FacId(), fct_fctl_fe_to_tr);
  engine_.AppRequest(12, 4, FacId(), fct_fctl_fe_to_tr);
  EXPECT_EQ(app_grants_.size(), 1u);
  EXPECT_EQ(engine_.QueuedAppRequests(), 2u);
  Grant(rtr, fct_fctl_fe_to_tr);  // the sender goes on when credit returns
  ASSERT_EQ(app_grants_.size(), 3u);
  EXPECT_EQ(app_grants_[1].ipchdl, 11u);
  EXPECT_EQ(app_grants_[2].channel, 4u);
  EXPECT_EQ(fac_->fdb_cn_fct_fe_to_tr_reqs_sent, 1u);
  EXPECT_EQ(fac_->fdb_cn_fct_fe_to_tr_grants_rcvd, 1u);
  // A facility this engine does not know ends the channel.
  engine_.AppRequest(11, 5, 99, fct_fctl_fe_to_tr);
  ASSERT_EQ(closed_.size(), 1u);
  EXPECT_EQ(closed_[0].second, QBX_STS_UNKNOFAC);
}

TEST_F(FlowEngine, APartnerThatNeverGrantsHoldsItsLinkUntilItGrants) {
  ncf_ndb_t *fe = nodes_[0], *dead = nodes_[1], *live = nodes_[2];
  partners_[fct_fctl_tr_to_be] = {dead, live};
  Charge(dead, fct_fctl_tr_to_be, 45000);  // -25000, asked, not answered
  engine_.ProcessCreditRequestMsg(fac_, fe, fct_fctl_fe_to_tr, qrm_rsp_id_t{9, 6});
  EXPECT_TRUE(grants_.empty());
  Seconds(60);
  EXPECT_EQ(congestion_logs_, 2);
  EXPECT_EQ(fac_->fdb_cn_fct_tr_to_be_wait_secs, 60u);
  EXPECT_EQ(dead->ndb_cn_fct_credit_wait_secs, 60u);
  EXPECT_TRUE(grants_.empty());
  // However long it stays silent: the request stays, the frontend waits,
  // and the congestion message comes every 30 seconds.
  Seconds(240);
  EXPECT_EQ(congestion_logs_, 10);
  EXPECT_TRUE(grants_.empty());
  fct_link_credit_t* l = engine_.FindLink(fac_, dead, 3);
  EXPECT_EQ(l->avail_credit, -25000);
  EXPECT_EQ(requests_.size(), 1u);
  EXPECT_EQ(l->grant_wait_secs, 301u);
  // Its grant lets the link and the frontend behind it go on.
  Grant(dead, fct_fctl_tr_to_be);
  const int32_t credit = l->avail_credit;
  EXPECT_EQ(credit, -25000 + 20000 + 25000 / 3);
  ASSERT_EQ(grants_.size(), 1u);
  EXPECT_EQ(grants_[0].to, fe);
  // Still short: it has asked again.
  EXPECT_EQ(requests_.size(), 2u);
  Grant(dead, fct_fctl_tr_to_be);
  EXPECT_EQ(l->avail_credit, credit + 20000);
  EXPECT_EQ(requests_.size(), 2u);
}

TEST_F(FlowEngine, AFailedQueryReleasesTheLinksOfThatNode) {
  ncf_ndb_t *rtr = nodes_[0], *other = nodes_[1];
  Charge(rtr, fct_fctl_fe_to_tr, 15000);
  Charge(rtr, fct_fctl_brd_fe_to_tr, 15000);
  Charge(other, fct_fctl_fe_to_tr, 15000);
  engine_.ProcessCreditGrantMsg(fac_, rtr, QBX_STS_FACSTOPPED, nullptr, 0, false, false);
  EXPECT_NE(engine_.FindLink(fac_, rtr, 1)->grant_wait_secs, 0u);
  EXPECT_EQ(fac_->fdb_cn_fct_nr_fac_link_blocks, 3u);
  engine_.ProcessCreditGrantMsg(fac_, rtr, QBX_STS_UNKNOFAC, nullptr, 0, false, false);
  EXPECT_EQ(engine_.FindLink(fac_, rtr, 1)->avail_credit, 25000);
  EXPECT_EQ(engine_.FindLink(fac_, rtr, 5)->avail_credit, 25000);
  EXPECT_NE(engine_.FindLink(fac_, other, 1)->grant_wait_secs, 0u);
  // Every direction value has its link to that node now, none of them
  // waiting and none asked.
  for (uint32_t dir = 0; dir <= 8; ++dir) {
    fct_link_credit_t* l = engine_.FindLink(fac_, rtr, dir);
    ASSERT_NE(l, nullptr) << dir;
    EXPECT_EQ(l->grant_wait_secs, 0u) << dir;
  }
  EXPECT_EQ(engine_.FindLink(fac_, rtr, 3)->avail_credit, 20000);
  EXPECT_EQ(fac_->fdb_cn_fct_nr_fac_link_blocks, 10u);
  EXPECT_EQ(requests_.size(), 3u);
}

// The requests that wait on the facility's links end as if granted, and
// what those grants let go onward is answered; what is still held after
// that is counted as granted and dropped without an answer.
TEST_F(FlowEngine, LosingTheFacilityLetsEveryoneGo) {
  ncf_ndb_t *rtr = nodes_[0], *fe = nodes_[1];
  partners_[fct_fctl_fe_to_tr] = {rtr};
  partners_[fct_fctl_tr_to_be] = {rtr};
  Charge(rtr, fct_fctl_fe_to_tr, 30000);
  Charge(rtr, fct_fctl_tr_to_be, 30000);
  engine_.AppRequest(11, 3, FacId(), fct_fctl_fe_to_tr);
  engine_.ProcessCreditRequestMsg(fac_, fe, fct_fctl_fe_to_tr, qrm_rsp_id_t{1, 6});
  journal_free_ = 0;
  engine_.ProcessCreditRequestMsg(fac_, fe, fct_fctl_tr_to_be, qrm_rsp_id_t{2, 6});
  EXPECT_TRUE(app_grants_.empty());
  EXPECT_TRUE(grants_.empty());
  const size_t asked = requests_.size();
  engine_.FacilityDown(fac_);
  EXPECT_EQ(app_grants_.size(), 1u);
  // The link towards the backend is back at 10,000: the frontend's request
  // has room and is answered; the one held for journal space is not.
  ASSERT_EQ(grants_.size(), 1u);
  EXPECT_EQ(grants_[0].usecnt, 1u);
  EXPECT_EQ(grants_[0].to, fe);
  EXPECT_EQ(grants_[0].dir, 1u);
  EXPECT_EQ(requests_.size(), asked);
  EXPECT_EQ(fac_->fdb_cn_fct_fe_to_tr_grants_sent, 1u);
  EXPECT_EQ(fac_->fdb_cn_fct_tr_to_be_grants_sent, 1u);
  EXPECT_EQ(engine_.QueuedLinkRequests(), 0u);
  EXPECT_EQ(fac_->fdb_cn_fct_nr_fac_link_blocks, 0u);
  EXPECT_EQ(fac_->fdb_cn_fct_nr_crd_req_q_entries, 0u);
  EXPECT_EQ(engine_.FindLink(fac_, rtr, 1), nullptr);
}

TEST_F(FlowEngine, OlderFrontendsTakeBroadcastsWithoutAsking) {
  ncf_ndb_t* fe = nodes_[0];
  fe->ndb_vers = 19940331;
  Charge(fe, fct_fctl_brd_tr_to_fe, 15000);
  EXPECT_TRUE(requests_.empty());
  EXPECT_EQ(engine_.FindLink(fac_, fe, 8)->avail_credit, 25000);
  Charge(fe, fct_fctl_tr_to_fe, 15000);
  EXPECT_EQ(requests_.size(), 1u);
  // One broadcast of the largest size: the credit is added as often as it
  // takes to bring the link above the mark, so a backend's broadcast
  // request checked against it has room (nothing else would add to it).
  partners_[fct_fctl_brd_tr_to_fe] = {fe};
  Charge(fe, fct_fctl_brd_tr_to_fe, 65535);
  EXPECT_EQ(engine_.FindLink(fac_, fe, 8)->avail_credit, 25000 - 65535 + 3 * 20000);
  engine_.ProcessCreditRequestMsg(fac_, nodes_[1], fct_fctl_brd_be_to_tr, qrm_rsp_id_t{5, 6});
  ASSERT_EQ(grants_.size(), 1u);
  EXPECT_EQ(grants_[0].dir, 7u);
  EXPECT_EQ(requests_.size(), 1u);
}

// A node entry that goes takes its link blocks and queued requests with it
// at once, its facility no longer counting them; the other nodes' stay. A
// node entry made later, wherever it lies, starts with none.
TEST_F(FlowEngine, NodesThatWentAreForgotten) {
  ncf_ndb_t *rtr = nodes_[0], *other = nodes_[1];
  journal_free_ = 0;  // requests of direction 3 are held
  Charge(rtr, fct_fctl_fe_to_tr, 100);
  Charge(other, fct_fctl_fe_to_tr, 100);
  engine_.ProcessCreditRequestMsg(fac_, rtr, fct_fctl_tr_to_be, qrm_rsp_id_t{1, 6});
  engine_.ProcessCreditRequestMsg(fac_, other, fct_fctl_tr_to_be, qrm_rsp_id_t{2, 6});
  ASSERT_EQ(engine_.QueuedLinkRequests(), 2u);
  ASSERT_EQ(fac_->fdb_cn_fct_nr_fac_link_blocks, 2u);
  ASSERT_EQ(fac_->fdb_cn_fct_nr_crd_req_q_entries, 2u);
  // Its last membership goes, and the entry with it.
  ASSERT_EQ(ncf_remove_node_from_facility(fac_, rtr), QBX_STS_OK);
  EXPECT_EQ(fac_->fdb_cn_fct_nr_fac_link_blocks, 1u);
  EXPECT_EQ(fac_->fdb_cn_fct_nr_crd_req_q_entries, 1u);
  EXPECT_EQ(engine_.QueuedLinkRequests(), 1u);
  EXPECT_NE(engine_.FindLink(fac_, other, fct_fctl_fe_to_tr), nullptr);
  ncf_ndb_t* again = AddNode("10.9.9.1");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(engine_.FindLink(fac_, again, fct_fctl_fe_to_tr), nullptr);
  Seconds(1);
  EXPECT_EQ(engine_.QueuedLinkRequests(), 1u);
  // Room again: only the request of the node that stayed is answered.
  journal_free_ = 1u << 30;
  Seconds(1);
  ASSERT_EQ(grants_.size(), 1u);
  EXPECT_EQ(grants_[0].usecnt, 2u);
  EXPECT_EQ(grants_[0].to, other);
  EXPECT_EQ(engine_.QueuedLinkRequests(), 0u);
  EXPECT_EQ(fac_->fdb_cn_fct_nr_crd_req_q_entries, 0u);
}

// The application's credit per facility and direction is a record of the
// process's record memory, of its registered type and without an owner: the
// records of that type, in the order they were made, each read field by
// field through its registered description, as an operator's list reads
// them. The last call of the library deletes them all.
void ReadField(const char*, int kind, const char* type_text, uint32_t count, uintptr_t* adr, void* out) {
  char text[128] = "";
  ddc_convert_2_text(type_text, kind, count, reinterpret_cast<void*>(*adr), text, sizeof text);
  *static_cast<std::string*>(out) = text;
}

std::string CreditRecordText(void* rec, int dtype) {
  std::string line;
  for (const char* name : {"fdbptr", "msg_dir", "credit", "req_pending"}) {
    std::string value = "?";
    uintptr_t adr = reinterpret_cast<uintptr_t>(rec);
    ddc_find_fields(ddc_dtype_to_dsdef(dtype), &adr, name, ReadField, &value);
    line += (line.empty() ? "" : " ") + std::string(name) + "=" + value;
  }
  return line;
}

std::vector<std::string> CreditRecords() {
  const int dtype = ddc_find_dtype("fct_app_credit_t");
  std::vector<std::string> out;
  uint32_t ctx = 0;
  while (void* rec = rdm_find(nullptr, dtype, &ctx)) out.push_back(CreditRecordText(rec, dtype));
  return out;
}

TEST(CreditRecords, AnApplicationsCreditsAreRecordsOfTheProcessUntilItsLastCall) {
  router_test::StartKernel();
  fct_init_ddc_data();
  ASSERT_EQ(ddc_find_dtype("fct_app_credit_t"), 1705);
  fct_app_shutdown();
  ASSERT_EQ(CreditRecords(), std::vector<std::string>{});
  qbx_status_t sts = QBX_STS_OK;
  fct_acp2app_rcv_credit(41, fct_fctl_fe_to_tr);
  EXPECT_EQ(fct_app_may_send(41, 3, fct_fctl_fe_to_tr, 30000, &sts), 1);
  fct_acp2app_rcv_credit(42, fct_fctl_be_to_tr);
  EXPECT_EQ(CreditRecords(), (std::vector<std::string>{"fdbptr=41 msg_dir=1 credit=-10000 req_pending=0",
                                                       "fdbptr=42 msg_dir=4 credit=20000 req_pending=0"}));
  fct_acp2app_rcv_credit(41, fct_fctl_fe_to_tr);
  EXPECT_EQ(CreditRecords()[0], "fdbptr=41 msg_dir=1 credit=20000 req_pending=0");
  fct_app_shutdown();
  EXPECT_EQ(CreditRecords(), std::vector<std::string>{});
  EXPECT_EQ(fct_app_req_pending(41, fct_fctl_fe_to_tr), 0);
}

// A node entry that goes takes its link blocks in the engine's flow control
// with it at once: its facility no longer counts them, before any flow
// check has run.
TEST(FlowControlInTheEngine, ANodeEntryThatGoesTakesItsLinkBlocksAlong) {
  router_test::StartKernel();
  fct_startup();
  ncf_fdb_t* f = ncf_add_facility("FCTNODE", "10.1.2.3", 2, 0, 0);
  knl_net_full_id_t id;
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.9", &id), QBX_STS_OK);
  ncf_ndb_t* fe = ncf_add_node_to_facility(f, "10.9.9.9", &id, 1);
  ncf_ndb_t* const partners[] = {fe, nullptr};
  fct_decr_link_credits(f, partners, fct_fctl_tr_to_fe, 100);
  ASSERT_EQ(f->fdb_cn_fct_nr_fac_link_blocks, 1u);
  ncf_remove_node_from_facility(f, fe);
  EXPECT_EQ(f->fdb_cn_fct_nr_fac_link_blocks, 0u);
  ncf_reset_databases();
}

}  // namespace
