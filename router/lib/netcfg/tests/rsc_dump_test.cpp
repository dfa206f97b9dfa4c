// Trace dumps of the routing layer: what each dump writes when its trace is
// selected, and that it writes no records when it is not. The look-ups of a
// broadcast event's destination nodes and receiving channels, with their
// trace lines.
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/rsc_dump.h"

namespace {

void Select(const char* match, const char* exclude = nullptr) {
  std::vector<std::array<char, ERR_PATTERN_LEN>> m(2), x(2);
  if (match) std::strncpy(m[0].data(), match, ERR_PATTERN_LEN - 1);
  if (exclude) std::strncpy(x[0].data(), exclude, ERR_PATTERN_LEN - 1);
  err_set_trace_conditions(reinterpret_cast<const char(*)[ERR_PATTERN_LEN]>(m.data()),
                           reinterpret_cast<const char(*)[ERR_PATTERN_LEN]>(x.data()));
}

class RscDump : public ::testing::Test {
 protected:
  void SetUp() override {
    router_test::StartKernel();
    if (err_global_trace_id && !env_prm_get_paramval_addr(1, "ERR_TRACE_ID")[0])
      env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "ERR_TRACE_ID", "0001");
    log_ = router_test::SectionDir() / "dump.log";
    const char* failed = nullptr;
    ASSERT_EQ(err_set_operator_log(0, 0, "SYS$OUTPUT", log_.c_str(), "", "", &failed), QBX_STS_OK);
    err_enable_trace();
    auto req = std::make_unique<rsc_dpb_t>();
    req->dpb_dclflg = RSC_DCL_CLIENT;
    req->dpb_pid = 11;
    req->dpb_chan = 3;
    req->dpb_evtnam = "ABC";
    auto srv = std::make_unique<rsc_dpb_t>();
    srv->dpb_pid = 12;
    srv->dpb_chan = 4;
    srv->dpb_krid = 0x2A;
    srv->dpb_evtnam = "SRV";
    dpbs_.push_back(std::move(req));
    dpbs_.push_back(std::move(srv));
  }
  void TearDown() override {
    Select(nullptr);
    err_disable_trace();
    const char* failed = nullptr;
    err_set_operator_log(0, 0, "", "", "", "", &failed);
  }
  // The trace lines written since the last call.
  std::string Added() {
    if (knl_log_buffer_block_t* b = knl_current_log_buffer_block()) knl_cb_flush_log_buffers(16, 40, &b, sizeof b);
    const std::string all = router_test::ReadFile(log_);
    const std::string added = all.substr(seen_ < all.size() ? seen_ : all.size());
    seen_ = all.size();
    return added;
  }
  std::filesystem::path log_;
  size_t seen_ = 0;
  std::vector<std::unique_ptr<rsc_dpb_t>> dpbs_;
};

TEST_F(RscDump, DeclarationsOfOneKindWhenSelected) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  Select("RSC<*");
  Added();
  rsc_dump_dpb("for requesters", dpbs_, true);
  std::string added = Added();
  EXPECT_NE(added.find("DPB dump for requesters\n"), std::string::npos) << added;
  EXPECT_NE(added.find(", pid 11, chan 3\n"), std::string::npos) << added;
  EXPECT_NE(added.find("DPB - EVTNAM ABC\n"), std::string::npos) << added;
  EXPECT_EQ(added.find("SRV"), std::string::npos) << added;
  rsc_dump_dpb("for servers", dpbs_, false);
  added = Added();
  EXPECT_NE(added.find(", krid 2A\n"), std::string::npos) << added;
  EXPECT_NE(added.find("DPB(1)"), std::string::npos) << added;  // numbered within the kind

  // The records' own lines selected, the opening line not: no records.
  Select("RSC<*", "*DPB DUMP %S>");
  dpbs_[0]->dpb_evtnam = "UNSEEN";
  rsc_dump_dpb("unselected", dpbs_, true);
  added = Added();
  EXPECT_EQ(added.find("DPB(1)"), std::string::npos) << added;
  EXPECT_EQ(added.find("UNSEEN"), std::string::npos) << added;
}

TEST_F(RscDump, EventMasksShowTheirNodesMasksAndNames) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  Select("RSC<*");
  std::vector<std::unique_ptr<rsc_ems_t>> ems;
  ems.push_back(std::make_unique<rsc_ems_t>());
  ems.back()->kind = 1;
  ems.back()->ems_user_evtnum[254] = 0x81;
  ems.back()->ems_nr_evtnams = 3;  // the third runs past the table
  ems.back()->ems_evtnamtab = {2, 'A', 'B', 0, 9, 'X'};
  Added();
  rsc_dump_ems("for frontends", ems, 1);
  const std::string added = Added();
  EXPECT_NE(added.find("EMS dump for frontends\n"), std::string::npos) << added;
  EXPECT_NE(added.find(" user-mask 81" + std::string(78, '0') + "\n"), std::string::npos) << added;
  EXPECT_NE(added.find(" evtnam AB\n"), std::string::npos) << added;
  EXPECT_NE(added.find(" evtnam \n"), std::string::npos) << added;
  EXPECT_EQ(added.find(" evtnam X"), std::string::npos) << added;
  // Each block is checked before it is dumped: a missing one is an internal
  // error.
  ems.push_back(nullptr);
  try {
    rsc_dump_ems("for frontends", ems, 1);
    ADD_FAILURE() << "a missing block was dumped";
  } catch (const router_test::KnlFatal& e) {
    EXPECT_STREQ(e.what(), "RSC__INVALBLADR");
  }
}

TEST(RscDumpHex, ShowsAtMostTheLastFortyBytesLastFirst) {
  const uint8_t three[] = {0x01, 0x02, 0xAB};
  EXPECT_STREQ(rsc_dump_hex(3, three), "ab0201");
  std::vector<uint8_t> fifty(50);
  for (size_t i = 0; i < fifty.size(); ++i) fifty[i] = static_cast<uint8_t>(i);
  const std::string text = rsc_dump_hex(50, fifty.data());
  ASSERT_EQ(text.size(), 80u);
  EXPECT_EQ(text.substr(0, 4), "3130");  // bytes 49, 48
  EXPECT_EQ(text.substr(76), "0b0a");    // bytes 11, 10
  EXPECT_STREQ(rsc_dump_hex(0, three), "");
}

// --- Where a broadcast event goes -------------------------------------------

void SetBit(uint8_t* mask, uint8_t evtnum) { mask[evtnum / 8] |= static_cast<uint8_t>(1u << (evtnum % 8)); }

// A facility with the update masks of five nodes and six declared channels.
class RscEvent : public RscDump {
 protected:
  void SetUp() override {
    RscDump::SetUp();
    std::strncpy(fdb_.fdb_f_name, "FAC1", sizeof fdb_.fdb_f_name - 1);
    fad_ = rsc_facility_up(&fdb_);
    // Frontends: A sent no names, B two, C one empty name, D asked for
    // router event 7 only; backend E sent no names.
    Node(nodes_[0], "NODEA", 1, false, {});
    Node(nodes_[1], "NODEB", 1, false, {"XYZ", "ABC"});
    Node(nodes_[2], "NODEC", 1, false, {""});
    Node(nodes_[3], "NODED", 1, true, {});
    Node(nodes_[4], "NODEE", 2, false, {});
    // Channels, in declaration order: pid, name, requester, status sent,
    // router event.
    Channel(21, "ABC", true, true, false);
    Channel(22, "ABD", false, true, false);
    Channel(23, "ABE", true, false, false);  // its declaration status not yet sent
    Channel(24, "", false, true, false);
    Channel(25, "XYZ", false, true, false);
    Channel(26, "AQQ", true, true, true);
  }
  void TearDown() override {
    rsc_delete_facility(&fdb_);
    RscDump::TearDown();
  }
  void Node(ncf_ndb_t& n, const char* name, uint32_t kind, bool router_event, const std::vector<std::string>& names) {
    n.ndb_name = name;
    auto e = std::make_unique<rsc_ems_t>();
    e->ems_ndbe = &n;
    e->kind = kind;
    SetBit(router_event ? e->ems_qbx_evtnum : e->ems_user_evtnum, 7);
    Names(*e, names);
    fad_->ems.push_back(std::move(e));
  }
  // The names a node sent in its update mask, in the table's order.
  static void Names(rsc_ems_t& e, const std::vector<std::string>& names) {
    e.ems_nr_evtnams = static_cast<uint32_t>(names.size());
    e.ems_evtnamtab.clear();
    for (const std::string& t : names) {
      e.ems_evtnamtab.push_back(static_cast<uint8_t>(t.size()));
      e.ems_evtnamtab.insert(e.ems_evtnamtab.end(), t.begin(), t.end());
    }
  }
  void Channel(uint32_t pid, const char* name, bool requester, bool sent, bool router_event) {
    auto d = std::make_unique<rsc_dpb_t>();
    d->dpb_pid = pid;
    d->dpb_mhqid = pid + 100;
    d->dpb_chan = pid + 200;
    d->dpb_dclflg = requester ? uint32_t{RSC_DCL_CLIENT} : 0u;
    d->dpb_flags = sent ? 1 : 0;
    d->dpb_evtnam = name;
    SetBit(router_event ? d->dpb_qbx_evtnum : d->dpb_user_evtnum, 7);
    fad_->dpbs.push_back(std::move(d));
  }
  // The names of the destination nodes, blank-separated.
  std::string Destinations(uint8_t evtnum, uint32_t evttype, const char* pattern, uint32_t ndtype,
                           uint32_t maxdst = 1000, qbx_status_t expected = QBX_STS_OK) {
    std::vector<ncf_ndb_t*> dst(maxdst, &nodes_[0]);
    EXPECT_EQ(rsc_getevtdst(&fdb_, evtnum, evttype, pattern, ndtype, maxdst, dst.data()), expected);
    std::string names;
    size_t i = 0;
    for (; i < dst.size() && dst[i]; ++i) names += (names.empty() ? "" : " ") + dst[i]->ndb_name;
    EXPECT_LT(i, dst.size()) << "no null entry";
    return names;
  }
  // The pids of the receiving channels, blank-separated.
  std::string Receivers(uint8_t evtnum, uint32_t evttype, const char* pattern, uint32_t maxrcv = 1000,
                        qbx_status_t expected = QBX_STS_OK) {
    std::vector<rsc_r_rcvinf_t> rcv(maxrcv);
    uint32_t n = 99;
    EXPECT_EQ(rsc_getevtrcv(&fdb_, evtnum, evttype, pattern, maxrcv, &n, rcv.data()), expected);
    std::string pids;
    for (uint32_t i = 0; i < n && i < maxrcv; ++i) {
      const rsc_r_rcvinf_t& r = rcv[i];
      EXPECT_EQ(r.rsc_rcvinf_mhqid, r.rsc_rcvinf_pid + 100);
      EXPECT_EQ(r.rsc_rcvinf_chan, r.rsc_rcvinf_pid + 200);
      EXPECT_EQ(r.rsc_rcvinf_dclflg == RSC_DCL_CLIENT, r.rsc_rcvinf_pid == 21 || r.rsc_rcvinf_pid == 26);
      pids += (pids.empty() ? "" : " ") + std::to_string(r.rsc_rcvinf_pid);
    }
    return pids;
  }
  ncf_fdb_t fdb_;
  ncf_ndb_t nodes_[5];
  rsc_fad_t* fad_ = nullptr;
};

TEST_F(RscEvent, DestinationNodesByKindMaskAndName) {
  struct Case {
    const char* what;
    uint8_t evtnum;
    uint32_t evttype;
    const char* pattern;
    uint32_t ndtype;
    const char* expected;
  };
  const Case cases[] = {
      {"frontends, names matched in table order", 7, 6, "A*", 0, "NODEA NODEB"},
      {"an empty name only under a pattern that matches the empty text", 7, 6, "*", 0, "NODEA NODEB NODEC"},
      {"a node without names takes every name", 7, 6, "Q%Q", 0, "NODEA"},
      {"router events by the router mask", 7, 5, "A*", 0, "NODED"},
      {"backends", 7, 6, "A*", 2, "NODEE"},
      {"routers are no destination kind", 7, 6, "*", 1, ""},
      {"an event no node asked for", 8, 6, "*", 0, ""},
      {"names are case-sensitive", 7, 6, "abc", 0, "NODEA"},
  };
  for (const Case& c : cases) EXPECT_EQ(Destinations(c.evtnum, c.evttype, c.pattern, c.ndtype), c.expected) << c.what;
  EXPECT_EQ(fdb_.fdb_cn_rsc_getevtdst_calls, 8u);
  EXPECT_EQ(fdb_.fdb_cn_rsc_getevtdst_success, 9u);
  // Another kind of event is the caller's fault and finds nothing; a short
  // array keeps its last two entries free.
  EXPECT_EQ(Destinations(7, 4, "*", 0, 1000, QBX_STS_INVMESSAGE), "");
  EXPECT_EQ(Destinations(7, 6, "*", 0, 4), "NODEA NODEB");
  EXPECT_EQ(Destinations(7, 6, "*", 0, 1), "");
}

TEST_F(RscEvent, ReceivingChannelsServersFirstOnceTheirDeclarationWentOut) {
  struct Case {
    const char* what;
    uint8_t evtnum;
    uint32_t evttype;
    const char* pattern;
    const char* expected;
  };
  const Case cases[] = {
      {"servers before requesters", 7, 6, "AB*", "22 21"},
      {"a channel without a name only under a pattern for the empty name", 7, 6, "*", "22 24 25 21"},
      {"router events by the router mask", 7, 5, "A*", "26"},
      {"one character", 7, 6, "AB?", "22 21"},
      {"an event no channel asked for", 6, 6, "*", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Receivers(c.evtnum, c.evttype, c.pattern), c.expected) << c.what;
  EXPECT_EQ(fdb_.fdb_cn_rsc_getevtrcv_calls, 5u);
  EXPECT_EQ(fdb_.fdb_cn_rsc_getevtrcv_success, 9u);
  EXPECT_EQ(Receivers(7, 7, "*", 1000, QBX_STS_INVMESSAGE), "");
  EXPECT_EQ(Receivers(7, 6, "*", 3), "22 24");  // the last entry stays free
}

// A router takes a node's update mask: the handler says so and dumps the
// node kind's event masks before and after.
TEST_F(RscEvent, UpdateMaskIsDumpedBeforeAndAfter) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  Select("RSC<*");
  fad_->fad_flags |= RSC_FAD_TR;
  rsc_updmsk_t m;
  m.node = 1;
  m.nr_evtnams = 1;
  m.evtnamtab = {2, 'Q', 'Q'};
  Added();
  rsc_handle_updmsk(m, &nodes_[0], &fdb_);
  const std::string added = Added();
  const size_t called = added.find("RSC_HANDLE_UPDMSK called\n");
  const size_t before = added.find("EMS dump before update\n");
  const size_t after = added.find("EMS dump after update\n");
  ASSERT_NE(called, std::string::npos) << added;
  ASSERT_NE(before, std::string::npos) << added;
  ASSERT_NE(after, std::string::npos) << added;
  EXPECT_LT(called, before);
  EXPECT_LT(before, after);
  // The new names show only after the update; the backend's block in
  // neither dump.
  EXPECT_EQ(added.substr(before, after - before).find(" evtnam QQ\n"), std::string::npos) << added;
  EXPECT_NE(added.substr(after).find(" evtnam QQ\n"), std::string::npos) << added;
  EXPECT_EQ(added.find("NODEE"), std::string::npos) << added;
  // Sending one says so too, whether or not a router is there to take it.
  rsc_send_updmsk(&fdb_, 1);
  EXPECT_NE(Added().find("RSC_SEND_UPDMSK called\n"), std::string::npos);
}

TEST_F(RscEvent, LookUpsTraceUnderTheRoutingTrace) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  Select("RSC<*");
  Added();
  Destinations(7, 6, "A*", 0);
  Destinations(7, 6, "A*", 1);
  Receivers(7, 6, "AB*");
  const std::string added = Added();
  for (const char* line : {"RSC_GETEVTDST called, facility FAC1, node type 0\n",
                           "RSC_GETEVTDST - EVTNAM RCPNAM A*\n",
                           "RSC_GETEVTDST - Channel name match failed.  cand_str=XYZ, wild_str=A*\n",
                           "RSC_GETEVTDST - Adding node=NODEA to destination array\n",
                           "RSC_GETEVTDST - Adding node=NODEB to destination array\n",
                           "RSC_GETEVTDST called, facility FAC1, node type 1\n",
                           "RSC_GETEVTDST - No backend or frontend ems for fac=FAC1\n",
                           "RSC_GETEVTRCV called, facility FAC1, event nr 7\n",
                           "RSC_GETEVTRCV - EVTNAM RCPNAM AB*\n"}) {
    EXPECT_NE(added.find(line), std::string::npos) << line << " in\n" << added;
  }
  // The first match ends the search of a node's names: a name behind it is
  // not tried.
  EXPECT_EQ(added.find("cand_str=ABC"), std::string::npos) << added;
  Names(*fad_->ems[1], {"ABC", "XYZ"});
  EXPECT_EQ(Destinations(7, 6, "A*", 0), "NODEA NODEB");
  const std::string first = Added();
  EXPECT_NE(first.find("RSC_GETEVTDST - Adding node=NODEB to destination array\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("cand_str=XYZ"), std::string::npos) << first;
  // Another subsystem's trace selected: none of them.
  Select("QRM<*");
  Destinations(7, 6, "A*", 0);
  Receivers(7, 6, "AB*");
  const std::string other = Added();
  EXPECT_EQ(other.find("RSC_GETEVT"), std::string::npos) << other;
}

}  // namespace
