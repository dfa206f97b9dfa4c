// Layout of the SHOW displays: the brief columns, the full cells with their
// groups and repeated link groups, the item lists asked for, the further
// selection, the counters layout and the conversions of raw values.
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/command/cif_show.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

std::string Sp(size_t n) { return std::string(n, ' '); }

using router_test::StartKernel;

void TraceConditions(std::initializer_list<const char*> match) {
  std::vector<std::array<char, ERR_PATTERN_LEN>> m;
  for (const char* p : match) {
    std::array<char, ERR_PATTERN_LEN> a{};
    std::strncpy(a.data(), p, ERR_PATTERN_LEN - 1);
    m.push_back(a);
  }
  m.push_back({});
  const std::array<char, ERR_PATTERN_LEN> none{};
  err_set_trace_conditions(reinterpret_cast<const char(*)[ERR_PATTERN_LEN]>(m.data()),
                           reinterpret_cast<const char(*)[ERR_PATTERN_LEN]>(&none));
}

// The message of the newest trace line written.
std::string NewestTrace(const router_test::TraceLog& trace) {
  const std::vector<std::string> lines = trace.Messages();
  return lines.empty() ? "" : lines.back();
}

// A facility with two links: NODEA as frontend and router, NODEB as backend.
const std::vector<std::string> kF2 = {"F2",    "yes",     "yes",   "no",    "no",    "no",    "no",
                                      "no",    "NODEA,NODEB", "yes,no", "yes,no", "no,yes", "no,no", "no,no",
                                      "no,no", "no,yes", "yes,no", "no,no", "yes,no", "no,no"};

TEST(ShowLayoutTest, FacilityBrief) {
  CifShowLayout brief;
  EXPECT_EQ(cifshow__item_list(ciftab_show_facility, brief),
            "fdb_f_name,fdb_attr.fdb_attr_bits.is_fe,fdb_attr.fdb_attr_bits.is_qbx,fdb_attr.fdb_attr_bits.is_be");
  // "Facility" in 36 columns, then "Frontend", "Router" and "Backend" in 12.
  EXPECT_EQ(cifshow__headings(ciftab_show_facility), "Facility" + Sp(28) + "Frontend" + Sp(4) + "Router" + Sp(6) +
                                                          "Backend" + Sp(5));
  std::string out;
  ASSERT_TRUE(cifshow__format_record(ciftab_show_facility, brief, {"F2", "yes", "yes", "no"}, &out));
  EXPECT_EQ(out, "F2" + Sp(34) + "yes" + Sp(9) + "yes" + Sp(9) + "no" + Sp(10));
  // A value longer than its cell is cut.
  out.clear();
  ASSERT_TRUE(cifshow__format_record(ciftab_show_facility, brief, {std::string(40, 'F'), "yes", "yes", "no"}, &out));
  EXPECT_EQ(out.substr(0, 37), std::string(36, 'F') + "y");
}

TEST(ShowLayoutTest, FacilityFullWithConfigurationAndOneGroupPerLink) {
  CifShowLayout full;
  full.brief = false;
  full.mask = 2 + 8;
  EXPECT_EQ(cifshow__item_list(ciftab_show_facility, full),
            "fdb_f_name,fdb_attr.fdb_attr_bits.is_fe,fdb_attr.fdb_attr_bits.is_qbx,fdb_attr.fdb_attr_bits.is_be,"
            "fdb_attr.fdb_attr_bits.tr_call_out,fdb_attr.fdb_attr_bits.be_call_out,fdb_attr.fdb_attr_bits.feshare,"
            "fdb_attr.fdb_attr_bits.qrt_chk,fac_ndb,fac_fe.rol_bits.rol_cfg,fac_tr.rol_bits.rol_cfg,"
            "fac_be.rol_bits.rol_cfg,fac_reasons.fac_reason_bits.trfelnk,fac_reasons.fac_reason_bits.fetrlnk,"
            "fac_reasons.fac_reason_bits.betrlnk,fac_reasons.fac_reason_bits.trbelnk,fac_tr.rol_bits.rol_quorum,"
            "fac_be.rol_bits.rol_quorum,fac_tr.rol_bits.rol_cur,fac_be.rol_bits.rol_qmaster");
  const std::string three = Sp(3);
  const std::string expected =
      // Every cell fills its full width: label, colon, value right-justified.
      "Facility:" + Sp(25) + "F2\n" +
      "\nConfiguration:-\n\n" +
      "Frontend:" + Sp(12) + "yes" + three + "Router:" + Sp(14) + "yes" + three + "Backend:" + Sp(14) + "no\n" +
      Sp(24) + three + "Router call-out:" + Sp(6) + "no" + three + "Backend call-out:" + Sp(5) + "no\n" +
      Sp(24) + three + "Load balance:" + Sp(9) + "no" + three + "Quorum-check off:" + Sp(5) + "no\n" +
      // The first link under the group's title...
      "\nLinks:-\n\n" +
      "Link to:" + Sp(23) + "NODEA\n" +
      "Frontend:" + Sp(12) + "yes" + three + "Router:" + Sp(14) + "yes" + three + "Backend:" + Sp(14) + "no\n" +
      "Router -> Frontend:   no" + three + "Frontend -> Router:   no\n" +
      Sp(24) + three + "Backend -> Router:    no" + three + "Router -> Backend:    no\n" +
      Sp(24) + three + "Router quorate:" + Sp(6) + "yes" + three + "Backend quorate:" + Sp(6) + "no\n" +
      Sp(24) + three + "Router current:" + Sp(6) + "yes" + three + "Backend coordinator:  no\n" +
      // ...the next after an empty line.
      "\nLink to:" + Sp(23) + "NODEB\n" +
      "Frontend:" + Sp(13) + "no" + three + "Router:" + Sp(15) + "no" + three + "Backend:" + Sp(13) + "yes\n" +
      "Router -> Frontend:   no" + three + "Frontend -> Router:   no\n" +
      Sp(24) + three + "Backend -> Router:    no" + three + "Router -> Backend:   yes\n" +
      Sp(24) + three + "Router quorate:" + Sp(7) + "no" + three + "Backend quorate:" + Sp(6) + "no\n" +
      Sp(24) + three + "Router current:" + Sp(7) + "no" + three + "Backend coordinator:  no\n";
  std::string out;
  ASSERT_TRUE(cifshow__format_record(ciftab_show_facility, full, kF2, &out));
  EXPECT_EQ(out, expected);
}

TEST(ShowLayoutTest, FacilityStateConvertsTheRouterSearch) {
  CifShowLayout full;
  full.brief = false;
  full.mask = 4;
  EXPECT_EQ(cifshow__item_list(ciftab_show_facility, full),
            "fdb_f_name,fdb_trsrch,fdb_state.fdb_state_bits.tr_qrt,fdb_state.fdb_state_bits.be_qrt,fdb_iqt_cnt,"
            "fdb_cn_fct_min_brd_out_rate");
  std::string out;
  ASSERT_TRUE(cifshow__format_record(ciftab_show_facility, full, {"F1", "ncf_current", "yes", "no", "3", "0"}, &out));
  EXPECT_EQ(out, "Facility:" + Sp(25) + "F1\n" + "\nState:-\n\n" + "FE -> TR:" + Sp(8) + "current" + Sp(3) +
                     "Router quorate:" + Sp(6) + "yes" + Sp(3) + "Backend quorate:" + Sp(6) + "no\n" + Sp(27) +
                     "Quorum threshold:" + Sp(6) + "3" + Sp(3) + "Min broadcast rate:" + Sp(4) + "0\n");
}

TEST(ShowLayoutTest, LinkBriefAndFieldNamesAndUnprintableBytes) {
  CifShowLayout brief;
  EXPECT_EQ(cifshow__headings(ciftab_show_link), "To Node" + Sp(25) + "Address" + Sp(25));
  std::string out;
  ASSERT_TRUE(cifshow__format_record(ciftab_show_link, brief, {"NODEB", "a\nb"}, &out));
  // A line feed prints as less-than, 0, a, greater-than.
  EXPECT_EQ(out, "NODEB" + Sp(27) + "a<0a>b" + Sp(26));
  brief.print_names = true;
  out.clear();
  ASSERT_TRUE(cifshow__format_record(ciftab_show_link, brief, {"NODEB", "x"}, &out));
  EXPECT_EQ(out, "ndb_name" + Sp(24) + "ndb_idp" + Sp(25));
  EXPECT_EQ(cifshow__make_printable(std::string("A\x7f\x80\x01", 4)), "A\x7f<80><01>");
}

TEST(ShowLayoutTest, FurtherSelectionByFacilityAndProcess) {
  const std::vector<field_desc_t> table = {
      {"Process-id", "dpb_pid", 13, 36, "     ", 1, 0, 0, CIF_ALL_SETS, "", 2},
      {"Facility", "fdb_f_name", 33, 36, "\n", 1, 0, 0, CIF_ALL_SETS, "", 1},
      {"Frontend", "fe_node_id", 0, 36, "\n", 0, 0, 0, CIF_ALL_SETS, "", 0},
  };
  CifShowLayout layout;
  layout.facility_pattern = "f*";
  layout.id_pattern = "1A4";
  std::string out;
  // A record left out is traced with the value and the pattern it missed.
  {
    router_test::TraceLog trace;
    TraceConditions({"CIF<*"});
    EXPECT_TRUE(cifshow__format_record(table, layout, {"1a4", "FAC1"}, &out));
    EXPECT_FALSE(cifshow__format_record(table, layout, {"1A5", "FAC1"}, &out));
    EXPECT_EQ(NewestTrace(trace), "FurtherSelection: ID: 1A5 does not match 1A4");
    EXPECT_FALSE(cifshow__format_record(table, layout, {"1A4", "GAC1"}, &out));
    EXPECT_EQ(NewestTrace(trace), "FurtherSelection: facility: GAC1 does not match f*");
  }
  // A row without a value asks for nothing and shows "*tbs*".
  layout.brief = false;
  EXPECT_EQ(cifshow__item_list(table, layout), "dpb_pid,fdb_f_name");
  out.clear();
  ASSERT_TRUE(cifshow__format_record(table, layout, {"1A4", "FAC1"}, &out));
  EXPECT_NE(out.find("Frontend:" + Sp(22) + "*tbs*\n"), std::string::npos) << out;
}

TEST(ShowLayoutTest, CountersEndInColumnFifty) {
  EXPECT_EQ(cifshow__format_items({"acp_wakeups", "ncf_isolated"}, {"12", "0"}),
            "acp_wakeups:" + Sp(36) + "12\n" + "ncf_isolated:" + Sp(36) + "0\n\n");
}

TEST(ShowLayoutTest, Conversions) {
  struct Case {
    int kind;
    const char* in;
    const char* out;
  } cases[] = {
      {0, "ncf_current", "ncf_current"},
      {1, "3", "CLI,SRV"},
      {1, "2051", "800,CLI,SRV"},
      {1, "0", ""},
      {2, "rsc_rs_active,rsc_rs_idle", "active,idle"},
      {3, "name", "\"name\""},
      {4, "1", "VOTING"},
      {5, "3", "ABORTING"},
      {7, "0,5,9", "SENDING,PRI_DONE,9"},
      {9, "ncf_asking", "negotiating"},
      {10, "2", "string"},
      {11, "6", "sec_chup"},
      {12, "1", "REPLAY"},
      {13, "rsc_ps_active", "active"},
      {14, "4", "TAKEOVR"},
  };
  for (const Case& c : cases) EXPECT_EQ(cifshow__special_display(c.kind, c.in), c.out) << c.kind << " " << c.in;
  // A conversion no display table names is an internal error.
  for (int kind : {-1, 15, 99})
    EXPECT_DEATH(
        {
          knl_set_fatal_handler(nullptr);  // the process's own fatal stop
          cifshow__special_display(kind, "1");
        },
        "no conversion of kind " + std::to_string(kind))
        << kind;
}

}  // namespace

namespace {

TEST(ShowLayoutTest, ProcessesAndKeySegmentsBrief) {
  CifShowLayout brief;
  EXPECT_EQ(cifshow__item_list(ciftab_show_process, brief), "process_id,process_name");
  EXPECT_EQ(cifshow__headings(ciftab_show_process), "Process-id" + Sp(3) + "Process Name" + Sp(8));
  EXPECT_EQ(cifshow__item_list(ciftab_show_segment, brief), "fdb_f_name,ksd_dtyp,ksd_length,ksd_offset");
  EXPECT_EQ(cifshow__headings(ciftab_show_segment),
            "Facility" + Sp(24) + "Data Type" + Sp(14) + "Length" + Sp(6) + "Offset" + Sp(6));
  std::string out;
  ASSERT_TRUE(cifshow__format_record(ciftab_show_segment, brief, {"EXAMPLE", "1", "4", "0"}, &out));
  EXPECT_EQ(out, "EXAMPLE" + Sp(25) + "unsigned" + Sp(15) + "4" + Sp(11) + "0" + Sp(11));
  // The facility pattern selects segments too.
  brief.facility_pattern = "OTHER*";
  EXPECT_FALSE(cifshow__format_record(ciftab_show_segment, brief, {"EXAMPLE", "1", "4", "0"}, &out));
}

// A transaction's tables: the frontend row of the router and backend
// tables is not asked for and shows "*tbs*"; states and the invocation are
// shown by name; the backend's server process selects by identification.
TEST(ShowLayoutTest, TransactionTables) {
  CifShowLayout brief;
  EXPECT_EQ(cifshow__item_list(ciftab_show_tx_frontend, brief), "tb_txdx.tx_id,fac_id,tb_txdx.fe_user,state");
  EXPECT_EQ(cifshow__headings(ciftab_show_tx_router),
            "Tid" + Sp(33) + "Facility" + Sp(14) + "FE-User" + Sp(6) + "State" + Sp(3));
  std::string out;
  ASSERT_TRUE(cifshow__format_record(ciftab_show_tx_frontend, brief, {"T1", "EXAMPLE", "ann", "1"}, &out));
  EXPECT_EQ(out, "T1" + Sp(34) + "EXAMPLE" + Sp(15) + "ann" + Sp(10) + "VOTING" + Sp(2));

  CifShowLayout full;
  full.brief = false;
  EXPECT_EQ(cifshow__item_list(ciftab_show_tx_router, full),
            "tb_txdx.tx_id,fac_id,tb_txdx.fe_user,state,tb_txdx.tx_start_time,fe_ndbptr,nr_tx_enqs,first_enq_nr,"
            "nr_enqs,be_ndbptr,kr_state,kr_id,be_state");
  out.clear();
  ASSERT_TRUE(cifshow__format_record(ciftab_show_tx_router, full,
                                     {"T1", "EXAMPLE", "ann", "2", "12:00", "FE1", "1", "1", "1", "BE1", "2", "7", "1"},
                                     &out));
  EXPECT_EQ(out, "Tid:" + Sp(44) + "T1\n" + "Facility:" + Sp(20) + "EXAMPLE\n" + "FE-User:" + Sp(25) + "ann" + Sp(5) +
                     "State:" + Sp(20) + "COMMITTING\n" + "Start time:" + Sp(20) + "12:00" + Sp(5) + "Frontend:" +
                     Sp(22) + "*tbs*\n" + "FE-Connected:" + Sp(20) + "FE1" + Sp(5) + "Total-Tx-Enqs:" + Sp(21) +
                     "1\n" + "First-Enq:" + Sp(25) + "1" + Sp(5) + "Nr-Enqs:" + Sp(27) + "1\n" + "Backend:" +
                     Sp(25) + "BE1" + Sp(5) + "Key-Range-State:" + Sp(14) + "active\n" + "Key-Range-Id:" + Sp(22) +
                     "7" + Sp(5) + "Journal-State:" + Sp(17) + "VOTED\n");

  const std::string items = cifshow__item_list(ciftab_show_tx_backend, full);
  EXPECT_EQ(items.find("fe_node_id"), std::string::npos) << items;
  EXPECT_NE(items.find("#crm_tx_kr_block,#crm_tr_block"), std::string::npos) << items;
  std::vector<std::string> values = {"T1", "EXAMPLE", "ann", "3", "12:00", "TR1", "1", "1", "0",
                                     "1",  "7",       "1A4", "6", "?jnl_node_id?", "4", "1", "1", "1"};
  full.id_pattern = "1A4";
  out.clear();
  ASSERT_TRUE(cifshow__format_record(ciftab_show_tx_backend, full, values, &out));
  EXPECT_NE(out.find("Frontend:" + Sp(22) + "*tbs*" + Sp(5) + "FE-User:"), std::string::npos) << out;
  EXPECT_NE(out.find("State:" + Sp(25) + "ABORT"), std::string::npos) << out;
  EXPECT_NE(out.find("Invocation:" + Sp(19) + "REPLAY\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Server-State:" + Sp(19) + "DONE\n"), std::string::npos) << out;
  full.id_pattern = "1A5";
  EXPECT_FALSE(cifshow__format_record(ciftab_show_tx_backend, full, values, &out));
}

// The two partition tables: the brief columns and the full cells.
struct PartitionTableCase {
  const char* what;
  const std::vector<field_desc_t>* table;
  std::string brief_items, headings;
  std::vector<std::string> brief_values;
  std::string brief_out, full_items;
  std::vector<std::string> full_values;
  std::string full_out;
};

TEST(ShowLayoutTest, PartitionTables) {
  const PartitionTableCase cases[] = {
      {"router", &ciftab_show_prt_router, "fdb_f_name,krb_low_bound,krb_high_bound,krb_pri_act_bpsbptr.bpsb_ndbptr",
       "Facility" + Sp(23) + "Low Bound" + Sp(8) + "High Bound" + Sp(7) + "Primary Main" + Sp(2),
       {"F5", "100", "199", "BE1"}, "F5" + Sp(29) + "100" + Sp(14) + "199" + Sp(14) + "BE1" + Sp(11),
       "fdb_f_name,krb_sts,krb_low_bound,krb_high_bound,bpsb_ndbptr,bpsb_pst.prt_ps,"
       "krb_pri_act_bpsbptr.bpsb_ndbptr,krb_sec_act_bpsbptr.bpsb_ndbptr",
       {"F5", "2", "100", "199", "BE1,BE2", "rsc_ps_active,rsc_ps_standby", "BE1", ""},
       // The backends and their states fill cells of 77 columns; an absent
       // shadow leaves its cell blank.
       "Facility:" + Sp(25) + "F5" + Sp(5) + "State:" + Sp(24) + "ACTIVE\n" + "Low Bound:" + Sp(23) + "100" + Sp(5) +
           "High Bound:" + Sp(22) + "199\n" + "Backends:" + Sp(61) + "BE1,BE2\n" + "States:" + Sp(56) +
           "active,standby\n" + "Primary Main:" + Sp(20) + "BE1" + Sp(5) + "Shadow Main:" + Sp(24) + "\n"},
      {"backend", &ciftab_show_prt_backend, "fac_id,ppb_krd.krd_low_bound,ppb_krd.krd_high_bound,ppb_pst.prt_ps",
       "Facility" + Sp(23) + "Low Bound" + Sp(8) + "High Bound" + Sp(7) + "State" + Sp(9),
       {"F5", "100", "199", "rsc_ps_standby"}, "F5" + Sp(29) + "100" + Sp(14) + "199" + Sp(14) + "standby" + Sp(7),
       // The transaction manager's rows: servers busy and free, the
       // transactions of the key range and those recovered.
       "fac_id,ppb_krd.krd_low_bound,ppb_krd.krd_high_bound,srb_active_q.#crm_server_block,"
       "srb_free_q.#crm_server_block,ppb_pst.prt_ps,last_lcl_rec_be,tkb_q.#crm_tx_kr_block,rec_be_txs",
       {"F5", "100", "199", "1", "2", "rsc_ps_active", "BE1", "3", "0"},
       "Facility:" + Sp(25) + "F5\n" + "Low Bound:" + Sp(23) + "100" + Sp(5) + "High Bound:" + Sp(22) + "199\n" +
           "Active Servers:" + Sp(20) + "1" + Sp(5) + "Free Servers:" + Sp(22) + "2\n" + "State:" + Sp(24) +
           "active" + Sp(5) + "Last Rcvy BE:" + Sp(20) + "BE1\n" + "Txns Active:" + Sp(23) + "3" + Sp(5) +
           "Txns Rcvrd:" + Sp(24) + "0\n"}};
  for (const PartitionTableCase& c : cases) {
    CifShowLayout brief, full;
    full.brief = false;
    EXPECT_EQ(cifshow__item_list(*c.table, brief), c.brief_items) << c.what;
    EXPECT_EQ(cifshow__headings(*c.table), c.headings) << c.what;
    std::string out;
    ASSERT_TRUE(cifshow__format_record(*c.table, brief, c.brief_values, &out)) << c.what;
    EXPECT_EQ(out, c.brief_out) << c.what;
    EXPECT_EQ(cifshow__item_list(*c.table, full), c.full_items) << c.what;
    out.clear();
    ASSERT_TRUE(cifshow__format_record(*c.table, full, c.full_values, &out)) << c.what;
    EXPECT_EQ(out, c.full_out) << c.what;
  }
}

}  // namespace
