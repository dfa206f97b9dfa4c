// What crosses the network between two engines: link set-up records and
// identity blocks, link messages, query/response packets. Each reader is
// shown refusing what does not add up, without reading past its input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/api/api_msg.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_link_records.h"
#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/netcfg/nio_msg.h"
#include "router/lib/netcfg/qrm_packet.h"
#include "router/lib/netcfg/rsc_engine.h"
#include "router/lib/txn/crm_prt.h"
#include "router/lib/netcfg/tests/engine_process.h"

extern "C" err_message_info_t message_info_array[ENV_NUM_SUBSYSTEMS];

namespace {

using Bytes = std::vector<uint8_t>;

knl_net_full_id_t Id(uint16_t address) {
  knl_net_full_id_t id;
  knl_net_vnet4_to_id(address, &id);
  return id;
}

// The records that other units build or read by their fields: each field
// where its readers take it, the partition counters one record a slot.
TEST(SharedRecords, EachFieldLiesWhereItsReadersTakeIt) {
  const struct {
    const char* what;
    size_t got, want;
  } cases[] = {
      {"ncf_msg_t ncf_msg_hdr", offsetof(ncf_msg_t, ncf_msg_hdr), 0},
      {"ncf_msg_hdr_t hdr_typ", offsetof(ncf_msg_hdr_t, hdr_typ), 0},
      {"ncf_msg_hdr_t hdr_subtyp", offsetof(ncf_msg_hdr_t, hdr_subtyp), 1},
      {"ncf_msg_hdr_t size", sizeof(ncf_msg_hdr_t), NCF_HDR_LEN},
      {"ncf_msg_t packet", offsetof(ncf_msg_t, payload), 4},
      {"ncf_msg_t size", sizeof(ncf_msg_t), 88},
      {"api_msg_open_t hdr", offsetof(api_msg_open_t, hdr), 0},
      {"api_msg_open_t flags", offsetof(api_msg_open_t, flags), 20},
      {"api_msg_open_t facnam", offsetof(api_msg_open_t, facnam), 24},
      {"api_msg_open_t chanam", offsetof(api_msg_open_t, chanam), 55},
      {"api_msg_open_t qbx_evtnum", offsetof(api_msg_open_t, qbx_evtnum), 86},
      {"api_msg_open_t user_evtnum", offsetof(api_msg_open_t, user_evtnum), 341},
      {"api_msg_open_t access", offsetof(api_msg_open_t, access), 596},
      {"api_msg_open_t numseg", offsetof(api_msg_open_t, numseg), 628},
      {"api_msg_open_t dtx_log_id", offsetof(api_msg_open_t, dtx_log_id), 632},
      {"api_msg_open_t size", sizeof(api_msg_open_t), 648},
      {"rsc_ga_counters records", sizeof rsc_ga_counters / sizeof rsc_ga_counters[0], 501},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(rsc_counters(0x01000007u), &rsc_ga_counters[7]);
  EXPECT_EQ(rsc_counters(0x050001F4u), &rsc_ga_counters[500]);
  // The transaction manager counts into the record of the id's slot.
  const uint32_t before = rsc_ga_counters[7].crm_prt_txns_requeued;
  ++crm_prt(0x01000007u).crm_prt_txns_requeued;
  EXPECT_EQ(rsc_ga_counters[7].crm_prt_txns_requeued, before + 1);

  // An open request made as the record is read back field by field.
  api_msg_open_t open = {};
  open.hdr.channel = 3;
  open.flags = 0x02;
  std::strcpy(open.facnam, "FAC");
  std::strcpy(open.chanam, "CHAN");
  std::strcpy(open.access, "ABCDE");
  ApiRequest req;
  ASSERT_TRUE(api_decode_request(API_EVT_APP2ACP_OPEN_SERVER, &open, sizeof open, &req));
  EXPECT_EQ(req.flags, 0x02u);
  EXPECT_EQ(req.facnam, "FAC");
  EXPECT_EQ(req.chanam, "CHAN");
  EXPECT_EQ(req.access, "ABCDE");
  EXPECT_EQ(req.numseg, 0u);
}

TEST(LinkRecords, WrittenLeastSignificantByteFirstAndPacked) {
  uint8_t out[NCF_CCMSG_LEN];
  ncf_cimsg_t ci = {2048, 0x0401, NCF_PROTOCOL_VERSION, 0};
  ASSERT_EQ(ncf_put_cimsg(&ci, out), 9u);
  EXPECT_EQ(Bytes(out, out + 9), (Bytes{0x00, 0x08, 0x01, 0x04, 0x31, 0x44, 0x30, 0x01, 0x00}));

  ncf_ccmsg_t cc = {0, 0, NCF_PROTOCOL_VERSION, 70000, 1, 3};
  ASSERT_EQ(ncf_put_ccmsg(&cc, out), 14u);
  EXPECT_EQ(Bytes(out, out + 14), (Bytes{0, 0, 0, 0, 0x31, 0x44, 0x30, 0x01, 0x70, 0x11, 0x01, 0x00, 0x01, 0x03}));

  ncf_crmsg_t cr = {NCF_RJ_ALRINPRGS, 0};
  ASSERT_EQ(ncf_put_crmsg(&cr, out), 5u);
  EXPECT_EQ(Bytes(out, out + 5), (Bytes{0x02, 0xAC, 0x0B, 0x00, 0x00}));
}

TEST(LinkRecords, ReadersTakeOnlyTheirOwnLengths) {
  uint8_t buf[32] = {};
  ncf_cimsg_t ci = {65535, 0, NCF_PROTOCOL_VERSION, 0};
  ncf_put_cimsg(&ci, buf);
  ncf_cimsg_t got;
  EXPECT_EQ(ncf_get_cimsg(buf, 9, &got), QBX_STS_OK);
  EXPECT_EQ(got.ci_version, NCF_PROTOCOL_VERSION);
  EXPECT_EQ(got.ci_bufsiz2, 65535);
  for (size_t len : {0, 8, 10, 14}) EXPECT_EQ(ncf_get_cimsg(buf, len, &got), QBX_STS_PROTOCOL) << len;

  ncf_crmsg_t cr;
  EXPECT_EQ(ncf_get_crmsg(buf, 4, &cr), QBX_STS_PROTOCOL);
  EXPECT_EQ(ncf_get_crmsg(buf, 6, &cr), QBX_STS_PROTOCOL);

  struct Case {
    uint32_t version;
    uint16_t bufsiz2;
    size_t len;
    qbx_status_t want;
    int v3;
  } cases[] = {
      {NCF_PROTOCOL_VERSION, 0, 14, QBX_STS_OK, 1},
      // A version-3 acceptor that sends the short form would be read past.
      {NCF_PROTOCOL_VERSION, 2048, 9, NCF_E_CPROTO1, 0},
      {NCF_V2_LAST_VERSION, 2048, 9, QBX_STS_OK, 0},
      // An older acceptor without a receive buffer.
      {NCF_V2_LAST_VERSION, 0, 9, QBX_STS_PROTOCOL, 0},
      {NCF_PROTOCOL_VERSION, 0, 13, NCF_E_CPROTO1, 0},
      {NCF_PROTOCOL_VERSION, 0, 5, NCF_E_CPROTO1, 0},
  };
  for (const Case& c : cases) {
    ncf_ccmsg_t cc = {c.bufsiz2, 0, c.version, 4096, 0, 3};
    ncf_put_ccmsg(&cc, buf);
    ncf_ccmsg_t out;
    int v3 = -1;
    EXPECT_EQ(ncf_get_ccmsg(buf, c.len, &out, &v3), c.want) << c.version << " " << c.len;
    if (c.want == QBX_STS_OK) {
      EXPECT_EQ(v3, c.v3);
    }
    if (c.v3) {
      EXPECT_EQ(out.cc_bufsiz, 4096u);
    }
  }
}

TEST(LinkRecords, IdentityBlocksAreCheckedAgainstTheLink) {
  knl_net_full_id_t me = Id(0x0401), peer = Id(0x0402), other = Id(0x0403), got;
  uint8_t block[NCF_INITIATOR_BLOCK_LEN];
  ncf_cimsg2_t m = {4096, 0, 3};
  ncf_cimsg2_t read;

  // The acceptor (me) reads what the initiator (peer) wrote.
  ncf_put_initiator_block(&m, &me, &peer, block);
  EXPECT_EQ(ncf_check_initiator_block(block, sizeof block, &me, &peer, 0, &read, &got), QBX_STS_OK);
  EXPECT_EQ(knl_net_compare_ids(&got, &peer), 0);
  EXPECT_EQ(read.ci_bufsiz, 4096u);
  // Sent to someone else.
  EXPECT_EQ(ncf_check_initiator_block(block, sizeof block, &other, &peer, 0, &read, &got), NCF_E_CPROTOADR);
  // A node that claims another node's identity on this link.
  EXPECT_EQ(ncf_check_initiator_block(block, sizeof block, &me, &other, 0, &read, &got), NCF_E_CPROTOADR);
  // The tunnel rule checks the initiator's id itself.
  EXPECT_EQ(ncf_check_initiator_block(block, sizeof block, &me, nullptr, 0, &read, &got), QBX_STS_OK);
  EXPECT_EQ(ncf_check_initiator_block(block, sizeof block - 1, &me, &peer, 0, &read, &got), NCF_E_CPROTOR);

  // The initiator (peer) reads the acceptor's (me) answer.
  uint8_t acc[NCF_ACCEPTOR_BLOCK_LEN];
  ncf_put_acceptor_block(&peer, &me, acc);
  EXPECT_EQ(ncf_check_acceptor_block(acc, sizeof acc, &peer, &me, 0, &got), QBX_STS_OK);
  EXPECT_EQ(knl_net_compare_ids(&got, &me), 0);
  EXPECT_EQ(ncf_check_acceptor_block(acc, sizeof acc, &other, &me, 0, &got), NCF_E_CPROTOADR);
  EXPECT_EQ(ncf_check_acceptor_block(acc, sizeof acc, &peer, &other, 0, &got), NCF_E_CPROTOADR);
  EXPECT_EQ(ncf_check_acceptor_block(acc, 80, &peer, &me, 0, &got), NCF_E_CPROTOR);
  ncf_put_acceptor_block(nullptr, nullptr, acc);
  EXPECT_EQ(ncf_check_acceptor_block(acc, sizeof acc, &peer, &me, 0, &got), QBX_STS_NOTRECOGNISED);

  // A peer of the other byte order stores the leading words swapped.
  knl_net_full_id_t swapped = peer;
  swapped.size = static_cast<uint16_t>((peer.size << 8) | (peer.size >> 8));
  ncf_put_acceptor_block(&me, &me, acc);
  std::memcpy(acc, &me, sizeof me);
  knl_net_full_id_t me_swapped = me;
  me_swapped.size = static_cast<uint16_t>((me.size << 8) | (me.size >> 8));
  ncf_put_acceptor_block(&me_swapped, &swapped, acc);
  EXPECT_EQ(ncf_check_acceptor_block(acc, sizeof acc, &me, &peer, 1, &got), QBX_STS_OK);
  EXPECT_EQ(got.size, peer.size);
}

TEST(LinkRecords, RejectReasonsTranslate) {
  EXPECT_EQ(ncf__TranslateV2ToV3(static_cast<qbx_status_t>(NCF_RJ_NOTRECOGNISED)), QBX_STS_NOTRECOGNISED);
  EXPECT_EQ(ncf__TranslateV2ToV3(static_cast<qbx_status_t>(NCF_RJ_LINKSHUT)), QBX_STS_LINKSHUT);
  EXPECT_EQ(ncf__TranslateV2ToV3(NCF_E_ALRINPRGS), QBX_STS_ALRINPRGS);
  EXPECT_EQ(ncf__TranslateV2ToV3(KNL_STS_REFUSED), NCF_E_REFUSED);
  EXPECT_EQ(ncf__TranslateV2ToV3(QBX_STS_CONTIMOUT), QBX_STS_CONTIMOUT);
}

// What a failed link shows as its reason (the failure text of the node and
// the operator log): the text of the translated reject reason.
TEST(LinkRecords, RejectReasonTexts) {
  netcfg_testing::StartEngineProcess();
  ncf_register_messages();
  const struct {
    qbx_status_t reason;
    const char* text;
  } cases[] = {
      {static_cast<qbx_status_t>(NCF_RJ_NOTRECOGNISED), "node not recognized"},
      {static_cast<qbx_status_t>(NCF_RJ_ALRDCNCTD), "remote node already connected"},
      {static_cast<qbx_status_t>(NCF_RJ_ALRINPRGS), "connection already in progress"},
      {NCF_E_ALRINPRGS, "connection already in progress"},
      {static_cast<qbx_status_t>(NCF_RJ_PROTOCOL), "incorrect protocol in optional data"},
      {static_cast<qbx_status_t>(NCF_RJ_LINKSHUT), "no longer accepting connect requests from this node"},
      {KNL_STS_REFUSED, "Connection refused by remote host"},
  };
  for (const auto& c : cases) {
    const char* got = err_qbx_message_text(ncf__TranslateV2ToV3(c.reason));
    ASSERT_NE(got, nullptr) << c.text;
    EXPECT_NE(std::strstr(got, c.text), nullptr) << got << " for " << c.text;
  }
}

TEST(LinkMessage, CurrentFormatBytes) {
  nio_nwb_t b;
  nio_msg_init(&b, 0);
  nio_split_pkt_dx_t abc[] = {{"ab", 2}, {"c", 1}, {nullptr, 0}};
  nio_split_pkt_dx_t de[] = {{"de", 2}, {nullptr, 0}};
  EXPECT_EQ(nio_msg_add_packet(&b, 0, 0, abc, 3), 12u + 4 + 3);
  EXPECT_EQ(nio_msg_add_packet(&b, 0, 0, de, 2), 1u + 4 + 2);  // one byte of padding
  ASSERT_EQ(nio_msg_seal(&b, 0, 5, 7, 0), 26u);
  Bytes want = {'d', 12, 5, 7, 26, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 0, 0, 2, 'd', 'e'};
  EXPECT_EQ(Bytes(b.bytes, b.bytes + 26), want);

  // With checksums the LRC leads and trails, and the bytes sum to 0.
  nio_msg_init(&b, 0);
  nio_msg_add_packet(&b, 0, 0, abc, 3);
  ASSERT_EQ(nio_msg_seal(&b, 0, 0, 0, 1), 20u);
  EXPECT_EQ(b.bytes[0], b.bytes[19]);
  unsigned sum = 0;
  for (int i = 0; i < 19; ++i) sum += b.bytes[i];
  EXPECT_EQ(sum % 256, 0u);
}

TEST(LinkMessage, OlderFormatBytes) {
  nio_nwb_t b;
  nio_msg_init(&b, 1);
  nio_split_pkt_dx_t abc[] = {{"abc", 3}, {nullptr, 0}};
  nio_msg_add_packet(&b, 1, 0, abc, 3);
  nio_msg_add_packet(&b, 1, 1, abc, 3);          // a big-endian peer
  ASSERT_EQ(nio_msg_seal(&b, 1, 1, 2, 1), 17u);  // no trailer
  Bytes body(b.bytes + 1, b.bytes + 17);
  EXPECT_EQ(body, (Bytes{7, 17, 0, 1, 2, 2, 3, 0, 'a', 'b', 'c', 0, 3, 'a', 'b', 'c'}));
  EXPECT_EQ(b.bytes[0], nio_lrc(Bytes{0, 7, 17, 0, 1, 2, 2, 3, 0, 'a', 'b', 'c', 0, 3, 'a', 'b', 'c'}.data(), 17));
}

TEST(LinkMessage, LimitsOfOneMessage) {
  for (int older : {0, 1}) {
    nio_nwb_t b;
    nio_msg_init(&b, older);
    uint32_t room = NIO_PACKET_LIMIT - (older ? 7 + 2 : 12 + 4);
    EXPECT_TRUE(nio_msg_fits(&b, older, room));
    EXPECT_FALSE(nio_msg_fits(&b, older, room + 1));
    nio_split_pkt_dx_t one[] = {{"x", 1}, {nullptr, 0}};
    for (unsigned i = 0; i < NIO_MAX_PACKETS; ++i) {
      ASSERT_TRUE(nio_msg_fits(&b, older, 1)) << i;
      nio_msg_add_packet(&b, older, 0, one, 1);
    }
    EXPECT_FALSE(nio_msg_fits(&b, older, 1));
    uint32_t n = nio_msg_seal(&b, older, 0, 0, 1);
    nio_in_msg_t in;
    nio_rx_note_t note;
    ASSERT_EQ(nio_msg_check(b.bytes, n, older, 0, 0, &in, &note), QBX_STS_OK);
    EXPECT_EQ(in.pckt_cnt, 255u);
  }
}

// A message of two packets, checked and walked back.
Bytes Sealed(int older, int chksum) {
  nio_nwb_t b;
  nio_msg_init(&b, older);
  nio_split_pkt_dx_t p1[] = {{"hello", 5}, {nullptr, 0}};
  nio_split_pkt_dx_t p2[] = {{"world!", 6}, {nullptr, 0}};
  nio_msg_add_packet(&b, older, 0, p1, 5);
  nio_msg_add_packet(&b, older, 0, p2, 6);
  uint32_t n = nio_msg_seal(&b, older, 9, 0, chksum);
  return Bytes(b.bytes, b.bytes + n);
}

std::vector<std::string> Walk(const nio_in_msg_t& in) {
  std::vector<std::string> out;
  nio_walk_message(
      &in,
      [](void* p, const uint8_t* pkt, uint32_t len) {
        static_cast<std::vector<std::string>*>(p)->emplace_back(reinterpret_cast<const char*>(pkt), len);
      },
      &out);
  return out;
}

TEST(LinkMessage, ReceivedMessagesAreCheckedThenWalked) {
  for (int older : {0, 1}) {
    for (int chksum : {0, 1}) {
      Bytes m = Sealed(older, chksum);
      nio_in_msg_t in;
      nio_rx_note_t note;
      ASSERT_EQ(nio_msg_check(m.data(), m.size(), older, 0, 0, &in, &note), QBX_STS_OK) << older << chksum;
      EXPECT_EQ(in.xsq_nr, 9);
      EXPECT_EQ(Walk(in), (std::vector<std::string>{"hello", "world!"}));
      EXPECT_EQ(note.lrc_undone, !chksum);
      EXPECT_EQ(note.lrc_header, chksum);
    }
  }
}

TEST(LinkMessage, BadMessagesAreRefused) {
  struct Case {
    const char* what;
    int older;
    int chksum;
    void (*spoil)(Bytes&);
    qbx_status_t want;
  } cases[] = {
      {"cut short", 0, 0, [](Bytes& m) { m.resize(m.size() - 1); }, NIO_E_LEN},
      {"header only partly", 0, 0, [](Bytes& m) { m.resize(5); }, NIO_E_LEN},
      {"wrong header length", 0, 0, [](Bytes& m) { m[1] = 16; }, NIO_E_LEN},
      {"too many packets", 0, 0,
       [](Bytes& m) {
         m[8] = 0;
         m[9] = 1;
       },
       NIO_E_LEN},
      {"one packet fewer than held", 0, 0, [](Bytes& m) { m[8] = 1; }, NIO_E_LEN},
      {"packet beyond the message", 0, 0, [](Bytes& m) { m[15] = 200; }, NIO_E_LEN},
      {"huge packet size", 0, 0, [](Bytes& m) { m[12] = 0xFF; }, NIO_E_LEN},
      {"message length below header", 0, 0, [](Bytes& m) { m[4] = 3; }, NIO_E_LEN},
      {"a changed byte", 0, 1, [](Bytes& m) { m[17] ^= 1; }, QBX_STS_LRCERROR},
      {"a changed trailer", 0, 1,
       [](Bytes& m) {
         m.back() ^= 1;
         m[0] = 'd';
       },
       QBX_STS_LRCERROR},
      {"older, cut short", 1, 0, [](Bytes& m) { m.resize(m.size() - 2); }, NIO_E_LEN},
      {"older, packet beyond", 1, 0, [](Bytes& m) { m[8] = 40; }, NIO_E_LEN},
      {"older, a changed byte", 1, 1, [](Bytes& m) { m[10] ^= 4; }, QBX_STS_LRCERROR},
  };
  for (const Case& c : cases) {
    Bytes m = Sealed(c.older, c.chksum);
    c.spoil(m);
    nio_in_msg_t in;
    nio_rx_note_t note;
    EXPECT_EQ(nio_msg_check(m.data(), m.size(), c.older, 0, 0, &in, &note), c.want) << c.what;
  }
}

TEST(LinkMessage, ChecksumRulesOfTheReader) {
  // A sender without checksums whose message happens to be followed by a
  // byte: checked against that trailer, which turns checksums on.
  Bytes m = Sealed(0, 1);
  m[0] = 'd';
  nio_in_msg_t in;
  nio_rx_note_t note;
  EXPECT_EQ(nio_msg_check(m.data(), m.size(), 0, 0, 0, &in, &note), QBX_STS_OK);
  EXPECT_TRUE(note.lrc_trailer);
  // Bytes beyond the trailer are counted, not refused.
  m = Sealed(0, 1);
  m.push_back(0);
  m.push_back(0);
  EXPECT_EQ(nio_msg_check(m.data(), m.size(), 0, 0, 0, &in, &note), QBX_STS_OK);
  EXPECT_EQ(note.too_long, 2u);
  // The loop to self is never checked.
  m = Sealed(0, 1);
  m[0] ^= 0x55;
  EXPECT_EQ(nio_msg_check(m.data(), m.size() - 1, 0, 0, 1, &in, &note), QBX_STS_OK);
  // An older peer's 4-byte interrupt message carries nothing.
  uint8_t four[4] = {1, 2, 3, 4};
  EXPECT_EQ(nio_msg_check(four, 4, 1, 0, 0, &in, &note), QBX_STS_OK);
  EXPECT_TRUE(note.v2_interrupt);
  EXPECT_EQ(in.pckt_cnt, 0u);
}

TEST(QueryPacket, HeaderRoundTripAndChecks) {
  qrm_msg_hdr_t h = {QRM_PKT_TYPE, 0, 9, {77, 0}, 30, 3, QRM_Q_IS_QRY | QRM_Q_EXPLICIT};
  for (int older : {0, 1}) {
    for (int swap : {0, 1}) {
      uint8_t pkt[64];
      size_t n = qrm_put_prefix(&h, older, swap, 5, pkt);
      EXPECT_EQ(n, older ? 23u : 28u);
      std::memcpy(pkt + n, "hello", 5);
      qrm_msg_hdr_t got;
      const uint8_t* msg;
      uint32_t len;
      ASSERT_EQ(qrm_get_packet(pkt, n + 5, older, swap, &got, &msg, &len), QBX_STS_OK);
      EXPECT_EQ(got.dsp_code, 9);
      EXPECT_EQ(got.query_id.id1, 77u);
      EXPECT_EQ(got.timeout, 30u);
      EXPECT_EQ(got.facid, 3u);
      EXPECT_EQ(got.qual, QRM_Q_IS_QRY | QRM_Q_EXPLICIT);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(msg), len), "hello");
      // The length field must match what the packet holds.
      EXPECT_EQ(qrm_get_packet(pkt, n + 4, older, swap, &got, &msg, &len), QBX_STS_PROTOCOL);
      EXPECT_EQ(qrm_get_packet(pkt, n + 6, older, swap, &got, &msg, &len), QBX_STS_PROTOCOL);
      EXPECT_EQ(qrm_get_packet(pkt, n - 1, older, swap, &got, &msg, &len), QBX_STS_PROTOCOL);
      pkt[0] = 'y';
      EXPECT_EQ(qrm_get_packet(pkt, n + 5, older, swap, &got, &msg, &len), QBX_STS_PROTOCOL);
    }
  }
  // A status response holds four bytes whatever its length says, and needs
  // them.
  qrm_msg_hdr_t s = {QRM_PKT_TYPE, 0, 9, {77, 0}, 0, 0, QRM_Q_STATUS | QRM_Q_EXPLICIT};
  uint8_t pkt[64];
  size_t n = qrm_put_prefix(&s, 0, 0, 1000, pkt);
  qrm_put_status(QBX_STS_FACNOTDEC, 0, pkt + n);
  qrm_msg_hdr_t got;
  const uint8_t* msg;
  uint32_t len;
  ASSERT_EQ(qrm_get_packet(pkt, n + 4, 0, 0, &got, &msg, &len), QBX_STS_OK);
  EXPECT_EQ(qrm_get_status(msg, 0), QBX_STS_FACNOTDEC);
  EXPECT_EQ(qrm_get_packet(pkt, n + 3, 0, 0, &got, &msg, &len), QBX_STS_PROTOCOL);
}

TEST(Statuses, WireTypesAreRegistered) {
  ddc_first_call();
  nio_init_ddc_data();
  qrm_init_ddc_data();
  EXPECT_EQ(ddc_dtype_to_size(502), 12u);
  EXPECT_EQ(ddc_dtype_to_size(507), 65464u);
  EXPECT_STREQ(ddc_typename_from_dtype(1203), "qrm_msg_hdr_t");
  // A query header converted for a big-endian peer keeps its 24 bytes and
  // turns its words round.
  ddc_marshal_operation_t op = {};
  ddc_marshal_action(DDC_ARCH_I386, 0, DDC_ARCH_SPARC, &op);
  qrm_msg_hdr_t h = {QRM_PKT_TYPE, QRM_HDR_LEN, 9, {0x01020304, 0}, 30, 3, QRM_Q_IS_QRY};
  uint8_t net[64] = {};
  uint32_t len = sizeof h;
  ASSERT_EQ(ddc_marshal_msg(&h, 1203, net, &op, &len, nullptr), QBX_STS_OK);
  EXPECT_EQ(len, 24u);
  EXPECT_EQ(net[4], 0x01);
  EXPECT_EQ(net[7], 0x04);
}

// The query/response manager's records under their fixed numbers, with
// their descriptions.
TEST(Statuses, QueryResponseRecordsAreRegistered) {
  ddc_first_call();
  qrm_init_ddc_data();
  const struct {
    int dtype;
    const char* name;
    uint32_t size;
    const char* dsdef;
  } cases[] = {
      {1201, "qrm_query_id_t", 8, "%ULid1%ULid2"},
      {1202, "qrm_query_quals_t", 4, "%5FL(is_qry,status,repeat,explicit,implicit)bits"},
      {1204, "qrm_qcr_t", 16, "%FN*call_addr%ULretry_tmo%UWe_class%UWdsp_code%FN*v2cnvrt_rtn"},
      {1205, "qrm_rde_t", 12, "%FN*qryhdlr%UWdsp_code%FN*v2cnvrt_rtn"},
      {1206, "qrm_rsp_id_t", 8, "%ULusecnt%UWdsp_code"},
      {1207, "qrm_qar_t", 24, "%O(ncf_ndb_t)*src_ndbe%O(qrm_query_id_t)query_id%ULrsptid%O(ncf_fdb_t)*facid%ULrspid"},
      {1208, "qrm_qir_t", 20, "%O(qrm_qcr_t)*qcrptr%O(ncf_fdb_t)*fdbptr%ULrsp_cnt%ULto_id%UL*usr_ctxt"},
      {1209, "qrm_rae_t", 16, "%O(qrm_qir_t)*qirptr%O(ncf_ndb_t)*ndbptr%O(qrm_query_id_t)query_id"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(ddc_typename_from_dtype(c.dtype), c.name) << c.dtype;
    EXPECT_EQ(ddc_dtype_to_size(c.dtype), c.size) << c.name;
    const char* def = ddc_dtype_to_dsdef(c.dtype);
    ASSERT_NE(def, nullptr) << c.name;
    EXPECT_STREQ(def, c.dsdef) << c.name;
  }
}

// The configuration's types under their fixed numbers: each message's size
// in memory, and its length on the wire (packed, header and payload fields
// with no padding between them).
TEST(Statuses, ConfigurationTypesAreRegisteredWithTheirWireLengths) {
  err_first_call();
  ddc_first_call();
  knl_net_define_types();
  ncf_first_call();
  struct Case {
    int dtype;
    const char* name;
    uint32_t size, wire;
  } cases[] = {
      {424, "ncf_cimsg_t", 12, 9},      {425, "ncf_cimsg2_t", 8, 6},     {426, "ncf_ccmsgv2_t", 12, 9},
      {427, "ncf_ccmsg_t", 16, 14},     {428, "ncf_crmsg_t", 8, 5},      {430, "ncf_msg_hdr_t", 2, 2},
      {432, "ncf_fpd_msg_t", 52, 46},   {434, "ncf_fad_msg_t", 8, 6},    {436, "ncf_fdl_msg_t", 8, 6},
      {438, "ncf_fra_msg_t", 8, 6},     {440, "ncf_fre_msg_t", 8, 6},    {442, "ncf_frd_msg_t", 8, 6},
      {444, "ncf_fru_msg_t", 8, 6},     {446, "ncf_noq_msg_t", 8, 6},    {448, "ncf_noc_msg_t", 8, 6},
      {450, "ncf_qls_msg_t", 4, 4},     {453, "ncf_qtr_msg_t", 82, 82},  {454, "ncf_qtrv2_msg_t", 4, 4},
      {456, "ncf_fer_msg_t", 4, 4},     {459, "ncf_stm_msg_t", 12, 10},  {461, "ncf_nqr_msg_t", 82, 82},
      {463, "ncf_trlst_msg_t", 88, 86}, {464, "ncf_fecfg_t", 80, 80},    {465, "ncf_newtr_t", 80, 80},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(ddc_typename_from_dtype(c.dtype), c.name) << c.dtype;
    EXPECT_EQ(ddc_dtype_to_size(c.dtype), c.size) << c.name;
    std::vector<uint8_t> host(c.size, 0), net(c.size + 8, 0);
    ddc_marshal_operation_t op = {};
    op.mop_flags = DDC_MOP_PACKED;
    uint32_t len = c.size;
    ASSERT_EQ(ddc_marshal_msg(host.data(), c.dtype, net.data(), &op, &len, nullptr), QBX_STS_OK) << c.name;
    EXPECT_EQ(len, c.wire) << c.name;
  }
  // The facility-update message: the name right after the three bytes, the
  // number, the processor type and the attributes without padding.
  uint8_t msg[52] = {94, 1, 0, 0, 7, 1, 32};
  std::memcpy(msg + 7, "FAC", 3);
  msg[40] = 0x11;
  msg[44] = 0x22;
  msg[48] = 0x33;
  uint8_t net[52] = {};
  ddc_marshal_operation_t op = {};
  op.mop_flags = DDC_MOP_PACKED;
  uint32_t len = sizeof msg;
  ASSERT_EQ(ddc_marshal_msg(msg, 432, net, &op, &len, nullptr), QBX_STS_OK);
  ASSERT_EQ(len, 46u);
  EXPECT_EQ(std::memcmp(net, "\x5E\x01\x07\x01\x20" "FAC", 8), 0);
  EXPECT_EQ(net[36], 0x11);
  EXPECT_EQ(net[40], 0x22);
  EXPECT_EQ(net[42], 0x33);
  // Enumerations and bit sets carry their names.
  EXPECT_STREQ(ddc_typename_from_dtype(409), "ncf_ndb_arch_t");
  EXPECT_NE(std::string(ddc_dtype_to_dsdef(412)).find("unused_bit_32)fdb_attr"), std::string::npos);
}

// Every registered type's size is that of its description as laid out on
// this host: the records described with pointers, bit sets and nested
// records (node, facility, request entries) are not cut short, and the link
// set-up records have the sizes of their host structures.
TEST(Statuses, RegisteredSizesAreThoseOfTheirLayouts) {
  err_first_call();
  ddc_first_call();
  knl_net_define_types();
  ncf_first_call();
  int registered = 0;
  for (int dt = 401; dt <= 465; ++dt) {
    const char* dsdef = ddc_dtype_to_dsdef(dt);
    if (!dsdef) continue;
    ++registered;
    EXPECT_EQ(ddc_dtype_to_size(dt), ddc_layout_size(dsdef)) << ddc_typename_from_dtype(dt);
  }
  EXPECT_EQ(registered, 65);
  EXPECT_EQ(ddc_dtype_to_size(424), sizeof(ncf_cimsg_t));
  EXPECT_EQ(ddc_dtype_to_size(425), sizeof(ncf_cimsg2_t));
  EXPECT_EQ(ddc_dtype_to_size(427), sizeof(ncf_ccmsg_t));
  EXPECT_EQ(ddc_dtype_to_size(428), sizeof(ncf_crmsg_t));
  // A node entry: beyond its plain fields, its eight pointers and its two
  // 80-byte node ids at least.
  uint32_t plain = 0;
  ddc_examine_dsdef(ddc_dtype_to_dsdef(411), &plain);
  EXPECT_GE(ddc_dtype_to_size(411), plain + 8 * sizeof(void*) + 2 * sizeof(knl_net_full_id_t));
  // A request entry: described whole, as the block holds it.
  EXPECT_EQ(ddc_dtype_to_size(423), sizeof(ncf_rcb_t));
  // The description sizes of the kernel: 9 bytes of fields, 12 laid out.
  EXPECT_EQ(ddc_layout_size("%UWa%UWb%ULc%UBd"), 12u);
  EXPECT_EQ(ddc_layout_size("%ULa%UL*p%UBb"), 3 * sizeof(void*));
}

// The node and facility entries hold every field of their registered
// descriptions at the place and in the width the description gives it on
// this host, in the description's order, so that the inspection commands,
// which read an entry through its description, read each field from its
// own member; and the entry has room for the whole described record.
namespace {

struct DescribedField {
  std::string name;
  long offset;
  size_t size;
  bool plain;
};

// The fields of a description at its top level, each with its place and
// width as the description lays it out on this host.
void CollectField(const char* field, int kind, const char* type_text, uint32_t count, uintptr_t* pos,
                  void* context) {
  size_t element = 0;
  switch (kind) {
    case DDC_UB: case DDC_SB: case DDC_C: case DDC_UC: element = 1; break;
    case DDC_UW: case DDC_SW: element = 2; break;
    case DDC_UL: case DDC_SL: case DDC_B: case DDC_T: case DDC_E: element = 4; break;
    case DDC_FL: element = 4 * ((count + 31) / 32), count = 1; break;  // a set of `count` bits
    case DDC_FN: case DDC_PTR: case DDC_STR: element = sizeof(void*); break;
    case DDC_SQ: case DDC_UQ: element = 8; break;
    case DDC_O: {
      const int dt = ddc_find_dtype(type_text);
      element = dt > 0 ? ddc_dtype_to_size(dt) : ddc__get_unknown_type(type_text)->type_size;
      break;
    }
    default: break;
  }
  static_cast<std::vector<DescribedField>*>(context)->push_back(
      {field, static_cast<long>(*pos), static_cast<size_t>(count) * element, kind != DDC_O});
  // A nested record is stepped over by the routine that matched it.
  if (kind == DDC_O) *pos += static_cast<uintptr_t>(count) * element;
}

std::vector<DescribedField> FieldsOf(int dtype) {
  std::vector<DescribedField> fields;
  uintptr_t pos = 0;
  ddc_find_fields(ddc_dtype_to_dsdef(dtype), &pos, "*", CollectField, &fields);
  return fields;
}

template <typename T>
struct MemberPlace {
  std::string name;
  long offset;
  size_t size;
};

template <typename T, typename M>
MemberPlace<T> PlaceOfMember(const char* name, M T::*member) {
  static const T probe{};
  return {name,
          static_cast<long>(reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe)),
          sizeof(M)};
}

// `whole`: the type holds nothing beyond its description, so it is
// registered at its own size; otherwise the engine's own members follow the
// described ones.
template <typename T>
void ExpectDescribedLayout(int dtype, const std::vector<MemberPlace<T>>& members, bool whole = false) {
  const std::vector<DescribedField> fields = FieldsOf(dtype);
  ASSERT_EQ(fields.size(), members.size()) << ddc_typename_from_dtype(dtype);
  for (size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(members[i].name);
    EXPECT_EQ(fields[i].name, members[i].name);
    EXPECT_EQ(fields[i].offset, members[i].offset);
    // A plain field is found by its name too (a nested record's name stands
    // for its own fields).
    if (fields[i].plain) {
      EXPECT_EQ(ddc_field_offset(dtype, members[i].name.c_str()), members[i].offset);
    }
    EXPECT_EQ(fields[i].size, members[i].size);
  }
  EXPECT_LE(ddc_layout_size(ddc_dtype_to_dsdef(dtype)), sizeof(T)) << ddc_typename_from_dtype(dtype);
  if (whole) {
    EXPECT_EQ(ddc_dtype_to_size(dtype), sizeof(T)) << ddc_typename_from_dtype(dtype);
  } else {
    EXPECT_LE(ddc_dtype_to_size(dtype), sizeof(T)) << ddc_typename_from_dtype(dtype);
  }
}

}  // namespace

TEST(EntryLayouts, NodeAndFacilityEntriesHoldEachDescribedFieldWhereTheDescriptionPutsIt) {
  err_first_call();
  ddc_first_call();
  knl_net_define_types();
  ncf_first_call();
#define N(member) PlaceOfMember<ncf_ndb_t>(#member, &ncf_ndb_t::member)
  ExpectDescribedLayout<ncf_ndb_t>(411, {
      N(ndb_size), N(ndb_type), N(ndb_reservation), N(ndb_name), N(ndb_realname), N(ndb_status), N(ndb_attr),
      N(ndb_link_protocol), N(ndb_link_protocol_mon), N(ndb_adjacency), N(ndb_reasons), N(ndb_credit), N(ndb_cdt_out),
      N(ndb_faccnt), N(ndb_write_time), N(ndb_latency), N(ndb_rbuf), N(ndb_rtid), N(ndb_xbuf), N(ndb_xtid),
      N(ndb_btid), N(ndb_rbsz), N(ndb_xbsz), N(ndb_rcnt), N(ndb_xcnt), N(ndb_pxct), N(ndb_txct), N(ndb_vers),
      N(ndb_rmem), N(ndb_htid), N(ndb_reason), N(ndb_id), N(ndb_cimsg), N(ndb_cimsg_len), N(ndb_ccmsg),
      N(ndb_ccmsg_len), N(ndb_lw_inact), N(ndb_lwtimr), N(ndb_lwqtmo), N(ndb_lw_ts), N(ndb_lw_trips),
      N(ndb_lw_trips_ms), N(ndb_lw_check_ts), N(ndb_lw_check_actn), N(ndb_lw_check_qsts), N(ndb_lw_check_qsts_err),
      N(ndb_lw_rsp_ts), N(ndb_lw_rsp_actn), N(ndb_lw_rsp_insts), N(ndb_connect_tid), N(ndb_name_type),
      N(ndb_cn_nio_msgs_sent), N(ndb_cn_nio_tmo_sends), N(ndb_cn_nio_msgs_rcvd), N(ndb_cn_nio_pckts_sent),
      N(ndb_cn_nio_pckts_rcvd), N(ndb_cn_nio_bytes_sent), N(ndb_cn_nio_bytes_rcvd), N(ndb_cn_nio_writes_active),
      N(ndb_cn_nio_reads_active), N(ndb_cn_nio_bufovf), N(ndb_cn_nio_seqerr), N(ndb_cn_nio_rdincmp),
      N(ndb_cn_nio_rderror), N(ndb_cn_nio_wrerror), N(ndb_cn_nio_lrcerror), N(ndb_cn_nio_reading),
      N(ndb_cn_nio_writing), N(ndb_cn_nio_waiting), N(ndb_cn_nio_xbufs), N(ndb_cn_nio_max_wait_xbufs),
      N(ndb_cn_nio_recv2short), N(ndb_cn_nio_recv2shortbytes), N(ndb_cn_nio_recv2long), N(ndb_cn_nio_recv2longbytes),
      N(ndb_cn_nio_lrcheader), N(ndb_cn_nio_lrctrailer), N(ndb_cn_nio_lrcundone), N(ndb_cn_ncf_initiated),
      N(ndb_cn_ncf_confirmed), N(ndb_cn_ncf_accepted), N(ndb_cn_ncf_aborted), N(ndb_cn_ncf_rejectee),
      N(ndb_cn_ncf_link_loss), N(ndb_cn_ncf_link_gain), N(ndb_cn_ncf_ipt_msgs_sent), N(ndb_cn_ncf_ipt_msgs_rcvd),
      N(ndb_cn_ncf_queries_sent), N(ndb_cn_ncf_responses_rcvd), N(ndb_cn_ncf_queries_rcvd),
      N(ndb_cn_ncf_responses_sent), N(ndb_cn_ncf_pathlost), N(ndb_cn_ncf_thirdparty), N(ndb_cn_ncf_disconnect),
      N(ndb_cn_ncf_linkexit), N(ndb_cn_ncf_timeout), N(ndb_cn_ncf_protocol), N(ndb_cn_ncf_isolates),
      N(ndb_cn_ncf_not_isolates), N(ndb_cn_ncf_connect_timeouts), N(ndb_cn_ncf_connect_restarts),
      N(ndb_cn_ncf_connect_late_fail), N(ndb_cn_ncf_connect_late_success), N(ndb_cn_ncf_failcode),
      N(ndb_cn_ncf_failtext), N(ndb_cn_ncf_removes), N(ndb_cn_ncf_connect_state), N(ndb_cn_ncf_connect_state_mon),
      N(ndb_cn_ncf_transport_fover), N(ndb_cn_qrm_req_link_queue), N(ndb_cn_qrm_rsp_link_queue),
      N(ndb_cn_lck_req_in_link), N(ndb_cn_lck_req_out_link), N(ndb_cn_lck_grants_link), N(ndb_cn_fct_credit_used),
      N(ndb_cn_fct_credit_rcvd), N(ndb_cn_fct_credit_wait_secs), N(ndb_cn_fct_credit_reqs_rcvd),
      N(ndb_cn_fct_credit_grants_rcvd), N(ndb_cn_fct_credit_reqs_sent), N(ndb_cn_fct_credit_grants_sent),
      N(ndb_cn_nio_stall_1_sec), N(ndb_cn_nio_stall_3_sec), N(ndb_cn_nio_stall_10_sec), N(ndb_cn_nio_stall_30_sec),
      N(ndb_cn_nio_tot_stall), N(ndb_cn_nio_tot_stall_sec), N(ndb_cn_link_cnv_v3_to_v2), N(ndb_cn_link_cnv_v2_to_v3),
      N(ndb_cn_count_links), N(ndb_cn_link_spare_3), N(ndb_cn_link_spare_4), N(ndb_cn_link_spare_5), N(ndb_arch),
      N(ndb_arch_mon), N(ndb_store_only), N(ndb_idp), N(ndb_sequence), N(ndb_id_remote), N(ndb_knlhdl),
  });
#undef N
#define F(member) PlaceOfMember<ncf_fdb_t>(#member, &ncf_fdb_t::member)
  ExpectDescribedLayout<ncf_fdb_t>(416, {
      F(fdb_nlink), F(fdb_size), F(fdb_type), F(fdb_status), F(fdb_attr), F(fdb_state), F(fdb_f_name), F(fdb_tidld),
      F(fdb_tid), F(fdb_ng_cnt), F(fdb_fecnt), F(fdb_fecdt), F(fdb_fetot), F(fdb_curcdt), F(fdb_trtot), F(fdb_trupd),
      F(fdb_trsrch), F(fdb_qmtr), F(fdb_qmbe), F(fdb_iqt_cnt), F(fdb_id), F(dtx_ope_flags), F(dtx_log_id),
      F(fdb_cn_asm_msgs_to_apps), F(fdb_cn_asm_msgs_from_apps), F(fdb_cn_bm_ncf_events_delivered),
      F(fdb_cn_bm_ncf_events_rcvd), F(fdb_cn_crm_ncf_events_rcvd), F(fdb_cn_crmfe_tx_rq_starts),
      F(fdb_cn_crmfe_tx_rq_enqs), F(fdb_cn_crmfe_tx_rq_commits), F(fdb_cn_crmfe_tx_rq_aborts),
      F(fdb_cn_crmfe_tx_accepts), F(fdb_cn_crmfe_tx_rejects), F(fdb_cn_crmfe_tx_replays),
      F(fdb_cn_crmrt_tx_rq_starts), F(fdb_cn_crmrt_tx_rq_enqs), F(fdb_cn_crmrt_tx_rq_commits),
      F(fdb_cn_crmrt_tx_rq_aborts), F(fdb_cn_crmrt_tx_accepts), F(fdb_cn_crmrt_tx_rejects),
      F(fdb_cn_crmbe_tx_rq_starts), F(fdb_cn_crmbe_tx_rq_enqs), F(fdb_cn_crmbe_tx_rq_commits),
      F(fdb_cn_crmbe_tx_rq_aborts), F(fdb_cn_crmbe_tx_accepts), F(fdb_cn_crmbe_tx_rejects),
      F(fdb_cn_crmbe_tx_rtr_forgets), F(fdb_cn_crmbe_crps_requested), F(fdb_cn_rsc_gettxdst_calls),
      F(fdb_cn_rsc_gettxdst_success), F(fdb_cn_rsc_gettxdst_key_failure), F(fdb_cn_rsc_gettxdst_unknown_arch),
      F(fdb_cn_rsc_getevtdst_calls), F(fdb_cn_rsc_getevtdst_success), F(fdb_cn_rsc_gettxsrv_calls),
      F(fdb_cn_rsc_gettxsrv_success), F(fdb_cn_rsc_getevtrcv_calls), F(fdb_cn_rsc_getevtrcv_success),
      F(fdb_cn_rsc_fe_nodes), F(fdb_cn_rsc_be_nodes), F(fdb_cn_rsc_tr_server_classes),
      F(fdb_cn_rsc_be_server_classes), F(fdb_cn_rsc_server_chans), F(fdb_cn_rsc_requester_chans),
      F(fdb_cn_ncf_tr_fe_loss), F(fdb_cn_ncf_tr_be_loss), F(fdb_cn_ncf_tr_fe_gain), F(fdb_cn_ncf_tr_be_gain),
      F(fdb_cn_ncf_tr_fqm_loss), F(fdb_cn_ncf_fe_tr_loss), F(fdb_cn_ncf_fe_tr_nocur), F(fdb_cn_ncf_fe_tr_gain),
      F(fdb_cn_ncf_be_tr_loss), F(fdb_cn_ncf_be_tr_gain), F(fdb_cn_ncf_fqm_tr_loss), F(fdb_cn_qrm_req_fac_queue),
      F(fdb_cn_qrm_rsp_fac_queue), F(fdb_cn_quo_tr_negos), F(fdb_cn_quo_be_negos), F(fdb_cn_quo_roles),
      F(fdb_cn_quo_cfg_rejects), F(fdb_cn_quo_atr_rejects), F(fdb_cn_quo_viw_rejects), F(fdb_cn_quo_rjct_from),
      F(fdb_cn_quo_tr_bes_cnf), F(fdb_cn_quo_tr_bes_rch), F(fdb_cn_quo_tr_bes_qrt), F(fdb_cn_quo_tr_trs_cnf),
      F(fdb_cn_quo_tr_trs_rch), F(fdb_cn_quo_tr_trs_qrt), F(fdb_cn_quo_be_bes_cnf), F(fdb_cn_quo_be_bes_rch),
      F(fdb_cn_quo_be_bes_qrt), F(fdb_cn_quo_be_trs_cnf), F(fdb_cn_quo_be_trs_rch), F(fdb_cn_quo_be_trs_qrt),
      F(fdb_cn_quo_tr_mdps), F(fdb_cn_quo_be_mdps), F(fdb_cn_quo_tr_dmrs), F(fdb_cn_quo_be_dmrs),
      F(fdb_cn_quo_tr_state), F(fdb_cn_quo_be_state), F(fdb_cn_lck_holder), F(fdb_cn_lck_quelen),
      F(fdb_cn_fct_fe_to_tr_credit_used), F(fdb_cn_fct_fe_to_tr_credit_rcvd), F(fdb_cn_fct_fe_to_tr_credit_avl),
      F(fdb_cn_fct_fe_to_tr_wait_secs), F(fdb_cn_fct_fe_to_tr_reqs_sent), F(fdb_cn_fct_fe_to_tr_grants_sent),
      F(fdb_cn_fct_fe_to_tr_reqs_rcvd), F(fdb_cn_fct_fe_to_tr_grants_rcvd), F(fdb_cn_fct_tr_to_fe_credit_used),
      F(fdb_cn_fct_tr_to_fe_credit_rcvd), F(fdb_cn_fct_tr_to_fe_credit_avl), F(fdb_cn_fct_tr_to_fe_wait_secs),
      F(fdb_cn_fct_tr_to_fe_reqs_sent), F(fdb_cn_fct_tr_to_fe_grants_sent), F(fdb_cn_fct_tr_to_fe_reqs_rcvd),
      F(fdb_cn_fct_tr_to_fe_grants_rcvd), F(fdb_cn_fct_be_to_tr_credit_used), F(fdb_cn_fct_be_to_tr_credit_rcvd),
      F(fdb_cn_fct_be_to_tr_credit_avl), F(fdb_cn_fct_be_to_tr_wait_secs), F(fdb_cn_fct_be_to_tr_reqs_sent),
      F(fdb_cn_fct_be_to_tr_grants_sent), F(fdb_cn_fct_be_to_tr_reqs_rcvd), F(fdb_cn_fct_be_to_tr_grants_rcvd),
      F(fdb_cn_fct_tr_to_be_credit_used), F(fdb_cn_fct_tr_to_be_credit_rcvd), F(fdb_cn_fct_tr_to_be_credit_avl),
      F(fdb_cn_fct_tr_to_be_wait_secs), F(fdb_cn_fct_tr_to_be_reqs_sent), F(fdb_cn_fct_tr_to_be_grants_sent),
      F(fdb_cn_fct_tr_to_be_reqs_rcvd), F(fdb_cn_fct_tr_to_be_grants_rcvd), F(fdb_cn_fct_brd_to_tr_credit_used),
      F(fdb_cn_fct_brd_to_tr_credit_rcvd), F(fdb_cn_fct_brd_to_tr_credit_avl), F(fdb_cn_fct_brd_to_tr_wait_secs),
      F(fdb_cn_fct_brd_to_tr_reqs_sent), F(fdb_cn_fct_brd_to_tr_grants_sent), F(fdb_cn_fct_brd_to_tr_reqs_rcvd),
      F(fdb_cn_fct_brd_to_tr_grants_rcvd), F(fdb_cn_fct_brd_to_be_credit_used), F(fdb_cn_fct_brd_to_be_credit_rcvd),
      F(fdb_cn_fct_brd_to_be_credit_avl), F(fdb_cn_fct_brd_to_be_wait_secs), F(fdb_cn_fct_brd_to_be_reqs_sent),
      F(fdb_cn_fct_brd_to_be_grants_sent), F(fdb_cn_fct_brd_to_be_reqs_rcvd), F(fdb_cn_fct_brd_to_be_grants_rcvd),
      F(fdb_cn_fct_nr_fac_link_blocks), F(fdb_cn_fct_nr_crd_req_q_entries), F(fdb_cn_fct_min_brd_out_rate),
      F(fdb_cn_ncf_fe_state), F(fdb_cn_ncf_fe_in_prog), F(fdb_cn_ncf_fe_rjct_sts), F(fdb_cn_ncf_fe_searches),
      F(fdb_cn_ncf_fe_quo_loss), F(fdb_cn_ncf_fe_balance), F(fdb_cn_fct_rq_fac_blkd), F(fdb_cn_fct_sr_fac_blkd),
      F(fdb_cn_fct_brd_fac_blkd), F(fdb_cn_dtx_inquire_calls), F(fdb_cn_dtx_inquire_success),
      F(fdb_cn_dtx_inquire_failure), F(fdb_cn_dtx_inquire_failcode), F(fdb_cn_dtx_inquire_elapse),
      F(fdb_cn_dtx_inquire_busy), F(fdb_cn_dtx_set_calls), F(fdb_cn_dtx_set_success), F(fdb_cn_dtx_set_failure),
      F(fdb_cn_dtx_set_failcode), F(fdb_cn_dtx_set_elapse), F(fdb_cn_dtx_set_busy), F(fdb_cn_dtx_inquire_tkj_enq),
      F(fdb_cn_dtx_inquire_tkj_voted), F(fdb_cn_dtx_inquire_tkj_commit), F(fdb_cn_dtx_inquire_tkj_abort),
      F(fdb_cn_dtx_inquire_tkj_done), F(fdb_cn_dtx_inquire_tkj_other), F(fdb_cn_dtx_inquire_prepared),
      F(fdb_cn_dtx_inquire_committed), F(fdb_cn_dtx_inquire_aborted), F(fdb_cn_dtx_inquire_unknown),
      F(fdb_cn_dtx_inquire_other), F(fdb_cn_dtx_inquire_error), F(fdb_cn_dtx_set_tkj_enq),
      F(fdb_cn_dtx_set_tkj_voted), F(fdb_cn_dtx_set_tkj_commit), F(fdb_cn_dtx_set_tkj_abort),
      F(fdb_cn_dtx_set_tkj_done), F(fdb_cn_dtx_set_tkj_other), F(fdb_cn_dtx_set_prepared),
      F(fdb_cn_dtx_set_committed), F(fdb_cn_dtx_set_aborted), F(fdb_cn_dtx_set_unknown), F(fdb_cn_dtx_set_other),
      F(fdb_cn_dtx_set_error), F(fdb_cn_rfb_tr_nobe), F(fdb_cn_rfb_tr_be_qry), F(fdb_cn_rfb_tr_be_qryfail),
      F(fdb_cn_rfb_tr_timerset), F(fdb_cn_rfb_tr_qevents), F(fdb_cn_rfb_be_notr), F(fdb_cn_rfb_be_qryin),
      F(fdb_cn_rfb_be_qevents), F(fdb_cn_rfb_be_tr_qry), F(fdb_cn_rfb_be_tr_qryfail), F(fdb_cn_rfb_trs_qryin),
      F(fdb_cn_rfb_trs_msgopt), F(fdb_cn_rfb_trs_fe_msgs), F(fdb_cn_rfb_trs_fe_qry), F(fdb_cn_rfb_trs_maxdepth),
      F(fdb_newtr_count), F(fdb_newtr_srchcntxt), F(fdb_cn_facility_spare_1), F(fdb_cn_facility_spare_2),
      F(fdb_cn_facility_spare_3), F(fdb_cn_facility_spare_4), F(fdb_cn_facility_spare_5),
  });
#undef F
}

// The membership entries and role control blocks likewise; a role control
// block holds nothing but its described fields. The node entry's transport
// handle is the kernel's registered handle type, held as described.
TEST(EntryLayouts, MembershipsRequestsAndTheLinkHandleHoldEachDescribedFieldWhereTheDescriptionPutsIt) {
  err_first_call();
  ddc_first_call();
  knl_net_define_types();
  ncf_first_call();
#define M(member) PlaceOfMember<ncf_fac_t>(#member, &ncf_fac_t::member)
  ExpectDescribedLayout<ncf_fac_t>(419, {
      M(fac_nlink), M(fac_size), M(fac_type), M(fac_status_bits), M(fac_fe), M(fac_tr), M(fac_be), M(fac_attr),
      M(fac_event_bits), M(fac_ndb), M(fac_ifn), M(fac_rfn), M(fac_fecnt), M(fac_fecdt), M(fac_cputyp),
      M(fac_fepref), M(fac_reasons), M(fac_newtr_tmrid), M(fac_newtr_run_timer_id), M(fac_sort_id),
  });
#undef M
#define R(member) PlaceOfMember<ncf_rcb_t>(#member, &ncf_rcb_t::member)
  ExpectDescribedLayout<ncf_rcb_t>(423, {
      R(rcb_size), R(rcb_type), R(rcb_reason_bits), R(rcb_fdb_id), R(rcb_ndb_seq), R(rcb_facb), R(rcb_event),
      R(rcb_ok_call), R(rcb_fail_call),
  }, true);
#undef R
  EXPECT_STREQ(ddc_typename_from_dtype(KNL_DT_NET_HANDLE), "knl_net_handle_t");
#define H(member) PlaceOfMember<knl_net_handle_t>(#member, &knl_net_handle_t::member)
  if (ddc_dtype_to_dsdef(KNL_DT_NET_HANDLE))
    ExpectDescribedLayout<knl_net_handle_t>(KNL_DT_NET_HANDLE, {H(io_han), H(magic)}, true);
#undef H
}

// Messages of an older-protocol partner: converted from its form into the
// packed form of this version, its router addresses widened; an unknown kind
// or a message shorter than its form is not converted.
TEST(OlderProtocol, ConfigurationMessagesAreConvertedOrRefused) {
  err_first_call();
  ddc_first_call();
  knl_net_define_types();
  ncf_first_call();
  ncf_ndb_t older;
  older.ndb_arch = ncf_arch_qbxv2;
  older.ndb_vers = 19940400;
  auto to_older = [&](const uint8_t* host, int dtype) {
    ddc_marshal_operation_t op = {};
    ncf_marshal_action(&older, 0, &op);
    Bytes net(ddc_dtype_to_size(dtype) + 8, 0);
    uint32_t len = ddc_dtype_to_size(dtype);
    EXPECT_EQ(ddc_marshal_msg(const_cast<uint8_t*>(host), dtype, net.data(), &op, &len, nullptr), QBX_STS_OK);
    net.resize(len);
    return net;
  };
  // A facility update reads as this version's own.
  ncf_fpd_t fpd = {};
  fpd.fpd_role = 2;
  fpd.fpd_status = 1;
  fpd.fpd_n_siz = 3;
  std::memcpy(fpd.fpd_f_name, "FAC", 3);
  fpd.fpd_f_id = 0x01020304;
  fpd.fpd_cputyp = 0x0506;
  fpd.fpd_attr = 0x0708090A;
  uint8_t host[52] = {94, 1};
  std::memcpy(host + 4, &fpd.fpd_role, 3);
  std::memcpy(host + 7, fpd.fpd_f_name, 31);
  std::memcpy(host + 40, &fpd.fpd_f_id, 4);
  std::memcpy(host + 44, &fpd.fpd_cputyp, 2);
  std::memcpy(host + 48, &fpd.fpd_attr, 4);
  Bytes wire = to_older(host, 432);
  uint8_t out[96];
  uint32_t len = sizeof out;
  ASSERT_EQ(ncf__convert_v2_query(&older, wire.data(), static_cast<uint32_t>(wire.size()), out, &len, 0), QBX_STS_OK);
  uint8_t mine[NCF_FPD_LEN];
  ncf_put_fpd(&fpd, 1, mine);
  ASSERT_EQ(len, 46u);
  EXPECT_EQ(Bytes(out, out + len), Bytes(mine, mine + 46));
  // Cut short anywhere: refused.
  for (uint32_t cut = 0; cut < wire.size(); ++cut) {
    len = sizeof out;
    EXPECT_NE(ncf__convert_v2_query(&older, wire.data(), cut, out, &len, 0), QBX_STS_OK) << cut;
  }
  // A new quorate router by its 16-bit address, 0 among them: an 82-byte
  // message with the node id the kernel makes of that address.
  for (uint16_t addr : {uint16_t{0}, uint16_t{1025}}) {
    uint8_t q[4] = {94, 12};
    std::memcpy(q + 2, &addr, 2);
    Bytes w = to_older(q, 454);
    len = sizeof out;
    ASSERT_EQ(ncf__convert_v2_query(&older, w.data(), static_cast<uint32_t>(w.size()), out, &len, 0), QBX_STS_OK);
    ASSERT_EQ(len, 82u);
    EXPECT_EQ(out[0], 94);
    EXPECT_EQ(out[1], 12);
    knl_net_full_id_t want = Id(addr), got;
    std::memcpy(&got, out + 2, sizeof got);
    EXPECT_EQ(knl_net_compare_ids(&got, &want), 0) << addr;
    // No room for the widened message: refused.
    len = 81;
    EXPECT_NE(ncf__convert_v2_query(&older, w.data(), static_cast<uint32_t>(w.size()), out, &len, 0), QBX_STS_OK);
  }
  // Kinds the older protocol does not send, and no configuration message.
  for (uint8_t kind : {0, 4, 14, 21, 23, 200}) {
    uint8_t m[88] = {94, kind};
    len = sizeof out;
    EXPECT_EQ(ncf__convert_v2_query(&older, m, sizeof m, out, &len, 0), NCF_W_BADPARAM) << int{kind};
  }
  uint8_t bad[8] = {93, 1};
  len = sizeof out;
  EXPECT_EQ(ncf__convert_v2_query(&older, bad, sizeof bad, out, &len, 0), NCF_W_BADPARAM);
}

// Each layer's first call registers its own record types: the query/response
// manager's (which runs first in the chain) before the transport's, in a
// process where nothing else registered any.
TEST(Statuses, EachLayersFirstCallRegistersItsOwnRecordTypes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        err_first_call();
        ddc_first_call();
        qrm_first_call();
        const char* qrm = ddc_typename_from_dtype(1203);
        const bool alone = qrm && std::strcmp(qrm, "qrm_msg_hdr_t") == 0 && !ddc_typename_from_dtype(502);
        nio_first_call();
        const char* nio = ddc_typename_from_dtype(502);
        std::exit(alone && nio && std::strcmp(nio, "nio_msg_hdrv3_t") == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Each layer registers its own table at its first call: the transport's
// and the query/response manager's texts are there once their own first
// call ran, whatever the network configuration's did.
TEST(Statuses, TextsOfTheThreeSubsystems) {
  err_first_call();
  ddc_first_call();
  const struct {
    int sbs;
    void (*first)(void);
    qbx_status_t status;
    const char* text;
    uint16_t args;
  } cases[] = {
      {env_sbs_qrm, qrm_first_call, QRM_STS_TIMEOUT, "%%QRM-F-TIMEOUT, No response within reasonable time", 0},
      {env_sbs_nio, nio_first_call, NIO_E_LEN,
       "%%NIO-F-E_LEN, Message from %s length discrepancy: recvd %d, expected %d", 3},
      {env_sbs_ncf, ncf_register_messages, NCF_E_CPROTOADR,
       "%%NCF-F-E_CPROTOADR, Connect protocol error - address - check hosts data base", 0},
  };
  for (const auto& c : cases) {
    message_info_array[c.sbs] = err_message_info_t{};
    c.first();
    uint16_t n = 99;
    EXPECT_STREQ(err_get_message_text(c.status, &n), c.text) << c.sbs;
    EXPECT_EQ(n, c.args) << c.sbs;
  }
}

}  // namespace
