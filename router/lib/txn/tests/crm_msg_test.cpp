// Transaction messages: the layouts' fixed sizes and offsets, the builders,
// and the reader's refusal of every message that does not fit the bytes
// received.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/txn/crm_msg.h"
#include "router/lib/txn/crm_rec_msg.h"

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
