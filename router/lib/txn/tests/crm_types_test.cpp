// The transaction manager's record and message types as its first call
// registers them: every number from 1501 to 1535 with its name, the
// messages with their sizes and packed lengths on the wire, and every
// description walking to its last field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/journal/jnl.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/txn/crm_msg.h"
#include "router/lib/txn/crm_rec_msg.h"
#include "router/lib/txn/txn.h"

namespace {

struct Case {
  int dtype;
  const char* name;
  uint32_t size;      // 0: a block, laid out for this host
  const char* last;   // its last field
  uint32_t last_at;   // where that field lies (messages only)
};

void Offset(const char*, int, const char*, uint32_t, uintptr_t* adr, void* context) {
  *static_cast<uintptr_t*>(context) = *adr;
}

class CrmTypes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rdm_first_call();
    err_first_call();
    ddc_first_call();
    tim_first_call();
    knl_net_define_types();
    ncf_first_call();
    nio_first_call();
    jnl_first_call();
    crm_first_call();
  }
};

TEST_F(CrmTypes, EveryNumberIsRegisteredWithItsNameSizeAndWireLength) {
  const Case cases[] = {
      {1501, "crm_qbx_tid_t", 28, "tid32", 0},
      {1502, "crm_tx_dx_t", 52, "fe_user", 36},
      {1503, "crm_v2_tx_id_t", 8, "tx_seq_nr", 4},
      {1504, "crm_v2_tx_dx_t", 40, "tx_start_time", 32},
      {1505, "crm_qhead", 0, "dead_srb_q", 0},
      {1506, "crm_jnl_access_block", 0, "flush_in_progress", 0},
      {1507, "crm_fe_tx_block", 0, "usrhdl", 0},
      {1508, "crm_be_list_entry", 0, "commit_seq_nr", 0},
      {1509, "crm_tr_tx_block", 0, "fe_notified", 0},
      {1510, "crm_replay_q_entry", 0, "processed_reply_crc", 0},
      {1511, "crm_be_tx_block", 0, "forget_in_prg", 0},
      {1512, "crm_fr_block", 0, "dtx_log_pos4", 0},
      {1513, "crm_server_block", 0, "cmt_msg_len", 0},
      {1514, "crm_kr_block", 0, "cur_deferred_commits", 0},
      {1515, "crm_tx_kr_block", 0, "nr_servers_killed", 0},
      {1516, "crm_tr_block", 0, "dtx_prepared", 0},
      {1517, "crm_enq_msg_data_t", 16, "buflen", 12},
      {1518, "crm_v2_enq_msg_data_t", 16, "buflen", 12},
      {1519, "crm_vreq_msg_data_t", 4, "nr_tx_enqs", 0},
      {1520, "crm_vote_msg_data_t", 44, "dtx_spare", 32},
      {1521, "crm_dtx_info_data_t", 20, "dtx_log_pos4", 12},
      {1522, "crm_dlk_chk_msg_data_t", 28, "originating_txid", 0},
      {1523, "crm_rep_req_msg_data_t", 4, "kr_id", 0},
      {1524, "crm_msg_hdr_t", 68, "uncertain", 64},
      {1525, "crm_enq_msg_t", 84, "data", 68},
      {1526, "crm_vreq_msg_t", 72, "data", 68},
      {1527, "crm_vote_msg_t", 112, "data", 68},
      {1528, "crm_dlk_chk_msg_t", 96, "data", 68},
      {1529, "crm_rep_req_msg_t", 72, "data", 68},
      {1530, "crm_v2_node_id_t", 2, "node_id", 0},
      {1531, "crm_v2_msg_hdr_t", 52, "uncertain", 48},
      {1532, "crm_rsc_krid_t", 4, "krid", 0},
      {1533, "crm_rec_qry_msg_t", 176, "nr_bad_rvy_krids", 174},
      {1534, "crm_rec_rsp_msg_t", 280, "enqlen", 276},
      {1535, "crm_dfd_rec_rsp_t", 0, "p_rsp", 0},
  };
  // The table covers the whole range, in order.
  ASSERT_EQ(std::size(cases), 35u);
  for (size_t i = 0; i < std::size(cases); ++i) ASSERT_EQ(cases[i].dtype, 1501 + static_cast<int>(i));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(ddc_dtype_to_dsdef(c.dtype), nullptr);
    EXPECT_STREQ(ddc_typename_from_dtype(c.dtype), c.name);
    EXPECT_EQ(ddc_find_dtype(c.name), c.dtype);
    const uint32_t size = ddc_dtype_to_size(c.dtype);
    uintptr_t at = 0, found = UINTPTR_MAX;
    ASSERT_EQ(ddc_find_fields(ddc_dtype_to_dsdef(c.dtype), &at, c.last, Offset, &found), QBX_STS_OK);
    ASSERT_NE(found, UINTPTR_MAX) << "no field " << c.last;
    if (c.size == 0) {
      // A block: its size is that of its whole description, past the last field.
      EXPECT_GT(size, found);
      EXPECT_EQ(at, size);
      continue;
    }
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(found, c.last_at);
    // On the wire a message keeps its layout: its padding is spelt out.
    std::vector<uint8_t> host(size, 0), net(size + 8, 0);
    ddc_marshal_operation_t op = {};
    op.mop_flags = DDC_MOP_PACKED;
    uint32_t len = size;
    ASSERT_EQ(ddc_marshal_msg(host.data(), c.dtype, net.data(), &op, &len, nullptr), QBX_STS_OK);
    EXPECT_EQ(len, c.size);
  }
  // The code's messages are the registered ones.
  EXPECT_EQ(ddc_dtype_to_size(1524), sizeof(crm_msg_hdr_t));
  EXPECT_EQ(ddc_dtype_to_size(1520), sizeof(crm_vote_msg_data_t));
}

// A header crosses to a partner of the other byte order field by field:
// the reason bits and the status turn, the transaction id turns as seven
// words, the user name stays as it is.
TEST_F(CrmTypes, HeaderIsConvertedByItsDescription) {
  crm_msg_hdr_t hdr{};
  hdr.code = 7;
  hdr.invocation = 1;
  hdr.txdx.tx_id.bytes[0] = 0x11;
  std::memcpy(hdr.txdx.fe_user, "alice", 5);
  hdr.rsnsts = 0x01020304;
  hdr.status = 0x0A0B0C0D;
  hdr.uncertain = 1;
  uint8_t net[sizeof hdr + 8] = {};
  ddc_marshal_operation_t op = {};
  op.mop_flags = DDC_MOP_PACKED | DDC_MOP_SWAP;
  uint32_t len = sizeof hdr;
  ASSERT_EQ(ddc_marshal_msg(&hdr, 1524, net, &op, &len, nullptr), QBX_STS_OK);
  ASSERT_EQ(len, 68u);
  EXPECT_EQ(net[0], 7);
  EXPECT_EQ(net[1], 1);
  EXPECT_EQ(net[7], 0x11);  // the first 32-bit word of the id, turned
  EXPECT_EQ(std::memcmp(net + 40, "alice", 5), 0);
  EXPECT_EQ(net[56], 0x01);
  EXPECT_EQ(net[59], 0x04);
  EXPECT_EQ(net[60], 0x0A);
  EXPECT_EQ(net[64], 1);
}

}  // namespace

namespace {

// A recovery answer and an enquiry for a node of another architecture, as
// the query/response manager converts them by their types: the record,
// then its data by the description text behind the data, the record's
// length field telling the data's converted length; a length or text that
// does not add up is refused.
TEST_F(CrmTypes, DataBehindARecordTravelsConvertedByItsTextWithItsConvertedLength) {
  EXPECT_EQ(ddc_field_offset(1534, "enqlen"), static_cast<long>(offsetof(crm_rec_rsp_msg_t, enqlen)));
  EXPECT_EQ(ddc_field_offset(1525, "buflen"), static_cast<long>(sizeof(crm_msg_hdr_t) + 12));
  EXPECT_EQ(ddc_field_offset(1534, "no_such_field"), -1);
  const int rsp = 1534, enq = 1525;
  auto message = [](int dtype, uint32_t len_at, uint32_t data_len, const std::vector<uint8_t>& data, const char* text) {
    std::vector<uint8_t> m(ddc_dtype_to_size(dtype), 0);
    std::memcpy(m.data() + len_at, &data_len, 4);
    m.insert(m.end(), data.begin(), data.end());
    m.insert(m.end(), text, text + std::strlen(text) + 1);
    return m;
  };
  const std::vector<uint8_t> data = {0x11, 0, 0, 0, 0x01, 0x02, 0x03, 0x04};
  const uint32_t enqlen_at = offsetof(crm_rec_rsp_msg_t, enqlen);
  const uint32_t buflen_at = sizeof(crm_msg_hdr_t) + 12;
  // Another byte order: the length stays, in that order; the word swaps.
  ncf_ndb_t sparc;
  sparc.ndb_arch = DDC_ARCH_SPARC;
  sparc.ndb_vers = NCF_PROTOCOL_VERSION;
  for (const auto& [dtype, at] : {std::pair<int, uint32_t>{rsp, enqlen_at}, {enq, buflen_at}}) {
    const std::vector<uint8_t> m = message(dtype, at, 8, data, "%UB%UL");
    std::vector<uint8_t> out;
    ASSERT_EQ(qrm_marshal_output_msg(&sparc, m.data(), static_cast<uint32_t>(m.size()), &dtype, nullptr, nullptr, &out),
              1)
        << dtype;
    const uint32_t size = ddc_dtype_to_size(dtype);
    ASSERT_EQ(out.size(), m.size()) << dtype;
    uint32_t len;
    std::memcpy(&len, out.data() + at, 4);
    EXPECT_EQ(len, __builtin_bswap32(8u)) << dtype;
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + size, out.begin() + size + 8),
              (std::vector<uint8_t>{0x11, 0, 0, 0, 0x04, 0x03, 0x02, 0x01}))
        << dtype;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()) + size + 8), "%UB%UL") << dtype;
  }
  // The packed form of the oldest nodes: 5 bytes of data; the record sent
  // says so, the caller's record keeps its 8.
  ncf_ndb_t packed;
  packed.ndb_arch = DDC_ARCH_V2_YLZ;
  packed.ndb_vers = NCF_PROTOCOL_VERSION;
  const std::vector<uint8_t> m = message(rsp, enqlen_at, 8, data, "%UB%UL");
  std::vector<uint8_t> out;
  ASSERT_EQ(qrm_marshal_output_msg(&packed, m.data(), static_cast<uint32_t>(m.size()), &rsp, nullptr, nullptr, &out),
            1);
  ASSERT_GT(out.size(), 5u + 7u);
  const size_t record = out.size() - 5 - 7;
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<long>(record), out.begin() + static_cast<long>(record) + 5),
            (std::vector<uint8_t>{0x11, 0x01, 0x02, 0x03, 0x04}));
  crm_rec_rsp_msg_t back{};
  ddc_marshal_operation_t get;
  ASSERT_EQ(ddc_marshal_action(DDC_ARCH_V2_YLZ, 1, DDC_ARCH_I386, &get), 1);
  uint32_t rlen = static_cast<uint32_t>(record);
  ASSERT_EQ(ddc_marshal_msg(&back, rsp, out.data(), &get, &rlen, nullptr), QBX_STS_OK);
  EXPECT_EQ(back.enqlen, 5u);
  uint32_t mine;
  std::memcpy(&mine, m.data() + enqlen_at, 4);
  EXPECT_EQ(mine, 8u);
  // Refused: more data than the message holds, a text without its end.
  const struct {
    const char* what;
    std::vector<uint8_t> msg;
  } refused[] = {
      {"data longer than the message", message(rsp, enqlen_at, 400, data, "%UB%UL")},
      {"text not ended", [&] {
         std::vector<uint8_t> b = message(rsp, enqlen_at, 8, data, "%UB%UL");
         b.pop_back();
         return b;
       }()},
      {"text describing more than the data", message(rsp, enqlen_at, 8, data, "%4UL")},
  };
  for (const auto& c : refused)
    EXPECT_EQ(qrm_marshal_output_msg(&sparc, c.msg.data(), static_cast<uint32_t>(c.msg.size()), &rsp, nullptr, nullptr,
                                     &out),
              -1)
        << c.what;
}

}  // namespace
