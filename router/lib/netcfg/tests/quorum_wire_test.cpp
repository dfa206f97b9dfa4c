// The quorum module's query as it travels, byte by byte, and what it
// registers: its messages with their severities and texts, the description
// strings of its record types, and the texts of its states and codes.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/err.h"
#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/netcfg/quo.h"
#include "router/lib/netcfg/tests/engine_process.h"

namespace {

// Least significant byte first, as the engine sends its words.
void Word(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes = 4) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Every header word and every field of an entry at its own place, each with
// a value of its own.
TEST(QuorumWire, AQueryLaysOutItsHeaderAndEntriesAtFixedOffsets) {
  quo_qry_hdr_t h;
  h.qry_code = qcd_publish_view_of_trs_to_be;
  h.colleagues = {0x11, 0x12, 0x13};
  h.partners = {0x21, 0x22, 2};
  h.sender_quorum_state = 0x00030004u;
  quo_node_info_t infos[2];
  for (int k = 0; k < 2; ++k) {
    quo_node_info_t& i = infos[k];
    i.node_id.size = static_cast<uint16_t>(0x4E + k);
    i.node_id.cpl_flg = static_cast<uint16_t>(0x0100 + k);
    for (int j = 0; j < 76; ++j) i.node_id.ids[j] = static_cast<uint8_t>(0x80 + 16 * k + j);
    i.nr_fes_configured = static_cast<uint16_t>(0x0A01 + k);
    i.nr_fes_connected = static_cast<uint16_t>(0x0B01 + k);
    i.node_status = 0x0C01u + k;
    i.node_attr = 0x0D010203u + k;
  }
  std::vector<uint8_t> want(32 + 92 * 2, 0);
  const uint32_t words[8] = {2, 0x11, 0x12, 0x13, 0x21, 0x22, 2, 0x00030004u};
  for (int w = 0; w < 8; ++w) Word(want, 4 * w, words[w]);
  for (int k = 0; k < 2; ++k) {
    const size_t e = 32 + 92 * k;
    Word(want, e + 0, 0x4E + k, 2);
    Word(want, e + 2, 0x0100 + k, 2);
    for (int j = 0; j < 76; ++j) want[e + 4 + j] = static_cast<uint8_t>(0x80 + 16 * k + j);
    Word(want, e + 80, 0x0A01 + k, 2);
    Word(want, e + 82, 0x0B01 + k, 2);
    Word(want, e + 84, 0x0C01u + k);
    Word(want, e + 88, 0x0D010203u + k);
  }
  std::vector<uint8_t> out(want.size() + 8, 0xEE);
  ASSERT_EQ(quo_put_query(h, infos, out.data(), out.size()), want.size());
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + want.size()), want);
  // Nothing is written behind the query.
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + want.size(), out.end()), std::vector<uint8_t>(8, 0xEE));

  // The same bytes read as the same query (the state by its low half).
  quo_qry_hdr_t got;
  std::vector<quo_node_info_t> read;
  ASSERT_EQ(quo_get_query(want.data(), static_cast<uint32_t>(want.size()), &got, &read), QBX_STS_OK);
  EXPECT_EQ(got.qry_code, 2u);
  EXPECT_EQ(got.colleagues, (quo_role_counts_t{0x11, 0x12, 0x13}));
  EXPECT_EQ(got.partners, (quo_role_counts_t{0x21, 0x22, 2}));
  EXPECT_EQ(got.sender_quorum_state, 4u);
  ASSERT_EQ(read.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(std::memcmp(&read[k].node_id, &infos[k].node_id, sizeof infos[k].node_id), 0) << k;
    EXPECT_EQ(read[k].nr_fes_configured, infos[k].nr_fes_configured) << k;
    EXPECT_EQ(read[k].nr_fes_connected, infos[k].nr_fes_connected) << k;
    EXPECT_EQ(read[k].node_status, infos[k].node_status) << k;
    EXPECT_EQ(read[k].node_attr, infos[k].node_attr) << k;
  }
}

// Each message of the module prints with its severity, code word and text.
TEST(QuorumWire, EveryMessageOfTheModulePrintsWithItsSeverityAndText) {
  netcfg_testing::StartEngineProcess();
  quo_first_call();
  const struct {
    int number;
    int severity;
    const char* text;
  } rows[] = {
      {-17, 0, "%%QUO-W-W_NOTLOCKED, Resource not locked for facility"},
      {-16, 0, "%%QUO-W-W_ININOTCMPL, Initialisation not yet complete"},
      {-15, 2, "%%QUO-E-E_ALRDCLR, Attempt to clear bit which was already clear"},
      {-14, 2, "%%QUO-E-E_ALRDSET, Attempt to set bit which was already set"},
      {-13, 2, "%%QUO-E-E_UNCERTAIN, Parititioning is uncertain"},
      {-12, 2, "%%QUO-E-E_MINORITY, Node/role is in minority partition"},
      {-11, 2, "%%QUO-E-E_NOATRMATCH, Node attribute mismatch"},
      {-10, 2, "%%QUO-E-E_NOTQUORATE, Node has no quorum"},
      {-9, 2, "%%QUO-E-E_NOQUOMSTR, Node not quorum master"},
      {-8, 2, "%%QUO-E-E_MISMATCH, Lock owner mismatch"},
      {-7, 2, "%%QUO-E-E_PRVMEMREJ, Provisional membership rejected"},
      {-6, 2, "%%QUO-E-E_NOSTSMATCH, Node status mismatch"},
      {-5, 2, "%%QUO-E-E_NONODE, Node count mismatch"},
      {-4, 2, "%%QUO-E-E_FACALRLCK, Facility already locked"},
      {-3, 4, "%%QUO-F-F_RANGERR, Message subtype range error"},
      {-2, 4, "%%QUO-F-F_DMROVFLO, No more delete member request blocks to allocate"},
      {-1, 4, "%%QUO-F-F_LGROVFLO, No more lock grant records to allocate"},
      {0, 1, "%%QUO-S-NULL_CODE, NULL_MSG"},
      {1, 3, "%%QUO-I-I_QUOMSTR, Node is quorum master"},
      {2, 1, "%%QUO-S-I_NORMAL, O.K"},
      {3, 3, "%%QUO-I-I_QUORATE, Node has quorum"},
  };
  // The module's table as it is built, each row with its severity.
  const struct {
    int number;
    int severity;
  } table[] = {
#define QUO_ROW(num, code, sev, text, args) {num, sev},
      QUO_MSGS(QUO_ROW)
#undef QUO_ROW
  };
  ASSERT_EQ(std::size(table), std::size(rows));
  for (size_t k = 0; k < std::size(rows); ++k) {
    const auto& r = rows[k];
    EXPECT_EQ(table[k].number, r.number) << r.text;
    EXPECT_EQ(table[k].severity, r.severity) << r.text;
    const char* got = err_get_message_text(QBX_MAKE_STATUS(table[k].number, table[k].severity, 18), nullptr);
    ASSERT_NE(got, nullptr) << r.number;
    EXPECT_STREQ(got, r.text) << r.number;
  }
  EXPECT_EQ(QBX_MAKE_STATUS(2, 1, 18), 131122);
}

// The description of each record type, which governs its conversion between
// architectures.
TEST(QuorumWire, EachRecordTypeIsDescribedFieldByField) {
  netcfg_testing::StartEngineProcess();
  quo_first_call();
  const struct {
    int dtype;
    const char* def;
  } types[] = {
      {1801, "E(quo_nss_configured,quo_nss_reachable,quo_nss_quorate)"},
      {1802,
       "%O(knl_net_full_id_t)node_id%UWnr_fes_configured%UWnr_fes_connected%O(quo_node_status_t)node_status%O(ncf_"
       "fdb_attr_t)node_attr"},
      {1803, "%ULnr_quorate%ULnr_reachable%ULnr_configured"},
      {1804,
       "E(qcd_tr_view_of_bes_to_be0trqm,qcd_be_view_of_trs_to_tr0beqm,qcd_publish_view_of_trs_to_be,qcd_publish_"
       "view_of_bes_to_tr)"},
      {1805,
       "%O(quo_qry_code_t)qry_code%O(quo_role_counts_t)colleagues%O(quo_role_counts_t)partners%ULsender_quorum_"
       "state"},
      {1806, "%578O(quo_node_info_t)partner_nodeinfo"},
      {1807, "%O(quo_qry_hdr_t)hdr%O(quo_qry_var_t)partner"},
      {1808, "%O(ncf_ndb_t)*p_ndb_my_partner_qm"},
      {1809, "%O(ncf_ndb_t)*p_ndb_partner%O(quo_role_counts_t)his_partners%ULpartner_quorum_state"},
      {1810,
       "%ULrole%ULquorum_state%O(ncf_fdb_t)*p_fdb_owner%O(ncf_ndb_t)*p_ndb_my_partner_qm%O(quo_role_counts_t)"
       "partners%O(quo_role_counts_t)best_colleagues%O(ncf_ndb_t)*p_ndb_last_qm_informed%ULtr_seconds_since_"
       "quorate%Bquorum_master%O(ncf_ndb_t)*qm_p_ndb_best_partner%O(quo_role_counts_t)qm_prv_partners%O(quo_"
       "role_counts_t)qm_prv_best_colleagues%ULqm_prv_partner_is_qrts"},
  };
  for (const auto& t : types) {
    const char* def = ddc_dtype_to_dsdef(t.dtype);
    ASSERT_NE(def, nullptr) << t.dtype;
    EXPECT_STREQ(def, t.def) << t.dtype;
  }
}

// The texts of states, entry statuses and query codes, and of values
// outside them.
TEST(QuorumWire, StatesStatusesAndCodesHaveTheirTexts) {
  const struct {
    const char* (*text)(uint32_t);
    uint32_t value;
    const char* want;
  } rows[] = {
      {quo_state_string, 0, "bad_config"},
      {quo_state_string, 1, "bad_view"},
      {quo_state_string, 2, "minority"},
      {quo_state_string, 3, "uncertain"},
      {quo_state_string, 4, "quorate"},
      {quo_state_string, 5, "rqs?"},
      {quo_node_status_string, 0, "nss_configured"},
      {quo_node_status_string, 1, "nss_reachable"},
      {quo_node_status_string, 2, "nss_quorate"},
      {quo_node_status_string, 3, "nss?"},
      {quo_query_code_string, 0, "tr_view_of_bes_to_be0trqm"},
      {quo_query_code_string, 1, "be_view_of_trs_to_tr0beqm"},
      {quo_query_code_string, 2, "publish_view_of_trs_to_be"},
      {quo_query_code_string, 3, "publish_view_of_bes_to_tr"},
      {quo_query_code_string, 4, "qry_code?"},
  };
  for (const auto& r : rows) EXPECT_STREQ(r.text(r.value), r.want) << r.want;
}

}  // namespace
