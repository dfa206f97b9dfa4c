// The journal dump over records of the transaction manager: the final
// state of each transaction, the statistics, the selections and the output
// in pieces.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/command/cif_journal.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/crm_msg.h"

namespace {

crm_tx_dx_t Tx(uint8_t n, const char* user) {
  crm_tx_dx_t dx{};
  dx.tx_id.bytes[0] = n;
  dx.tx_id.bytes[27] = n;
  std::strncpy(dx.fe_user, user, sizeof dx.fe_user);
  return dx;
}

std::vector<uint8_t> Enq(const crm_tx_dx_t& dx, const char* fac, const std::string& msg) {
  std::vector<uint8_t> body(16 + msg.size());
  uint32_t v[4] = {7, 1, 1, static_cast<uint32_t>(msg.size())};
  std::memcpy(body.data(), v, 16);
  std::memcpy(body.data() + 16, msg.data(), msg.size());
  return crm_jnl_record(crm_jnl_enq, dx, fac, body.data(), body.size());
}

std::vector<uint8_t> Vote(const crm_tx_dx_t& dx, const char* fac, uint32_t seq) {
  crm_vote_msg_data_t v{};
  v.kr_id = 7;
  v.first_kr_enq = 1;
  v.nr_kr_enqs = 1;
  v.state = 1;
  v.commit_seq_nr = seq;
  v.nr_tx_enqs = 1;
  v.kr_state = 2;
  return crm_jnl_record(crm_jnl_vote, dx, fac, &v, sizeof v);
}

std::vector<uint8_t> Bare(uint32_t cls, const crm_tx_dx_t& dx, const char* fac) {
  return crm_jnl_record(cls, dx, fac, nullptr, 0);
}

struct Dump {
  std::string text;
  std::vector<std::string> pieces;
  qbx_status_t status;
};

Dump DumpOf(const std::vector<std::vector<uint8_t>>& records, uint32_t mask, const char* fac = "", const char* user = "",
         const char* tid = "", qbx_status_t end = JNL_STS_RNF) {
  size_t i = 0;
  Dump d;
  d.status = cifjournal__dump(
      [&](std::vector<uint8_t>* rec) -> qbx_status_t {
        if (i == records.size()) return end;
        *rec = records[i++];
        return QBX_STS_OK;
      },
      fac, user, tid, mask, [&](const std::string& piece) {
        d.pieces.push_back(piece);
        d.text += piece;
      });
  return d;
}

// The final state and counts of transaction `nr` in the dump.
std::string Final(const std::string& text, int nr) {
  size_t at = text.find("\n    TX  #" + std::to_string(nr) + "\n");
  if (at == std::string::npos) return "";
  size_t end = text.find("\n    TX  #", at + 1);
  if (end == std::string::npos) end = text.find("\n\n   Journal", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(JournalDumpTest, FinalStatesAndStatistics) {
  crm_tx_dx_t a = Tx(1, "alice"), b = Tx(2, "bob"), c = Tx(3, "carol"), e = Tx(4, "dave"), f = Tx(5, "eve");
  std::vector<std::vector<uint8_t>> records = {
      Enq(a, "FAC1", "hello"), Vote(a, "FAC1", 41), Bare(crm_jnl_commit, a, "FAC1"),  // committed
      Vote(b, "FAC1", 42),                                                          // enqueues not in the journal
      Vote(c, "FAC1", 43), Bare(crm_jnl_abort, c, "FAC1"),                          // aborted after a lone vote
      Enq(e, "FAC2", "x"), Vote(e, "FAC2", 44),                                     // in doubt
      Enq(f, "FAC2", "y"), Bare(crm_jnl_pri_done, f, "FAC2"), Bare(0x400, f, "FAC2"),
  };
  Dump d = DumpOf(records, 0);
  EXPECT_EQ(d.status, JNL_STS_RNF);
  // Without FULL no record is printed.
  EXPECT_EQ(d.text.find("Record  #"), std::string::npos) << d.text;
  ASSERT_EQ(d.text.find("\n\n    Final Tx States\n ===================================\n"), 0u) << d.text;
  std::string t1 = Final(d.text, 1);
  EXPECT_NE(t1.find("\tfacility name   =  FAC1\n"), std::string::npos) << t1;
  EXPECT_NE(t1.find("\ttxid            =  " + crm_tid_text(a.tx_id) + "\n"), std::string::npos) << t1;
  EXPECT_NE(t1.find("\tfe user         =  alice\n"), std::string::npos) << t1;
  EXPECT_NE(t1.find("\tfinal tx state  =  COMMIT    \n\tnumber of enqs  =  1\n\tnum of records  =  3\n"
                    "\tcommit_seq_nr   =  41\n"),
            std::string::npos)
      << t1;
  EXPECT_NE(Final(d.text, 2).find("final tx state  =  DONE      \n"), std::string::npos) << d.text;
  EXPECT_NE(Final(d.text, 3).find("final tx state  =  ABORT     \n"), std::string::npos) << d.text;
  EXPECT_NE(Final(d.text, 4).find("final tx state  =  VOTED     \n"), std::string::npos) << d.text;
  // A class without a name of its own leaves the state.
  EXPECT_NE(Final(d.text, 5).find("final tx state  =  PRI_DONE  \n\tnumber of enqs  =  1\n\tnum of records  =  3\n"),
            std::string::npos)
      << d.text;
  EXPECT_NE(d.text.find("\n\n   Journal Record Statistics\n ===================================\n"
                        "  total records processed   =  11\n   jrc_enq        =  3\n   jrc_vote       =  4\n"
                        "   jrc_commit     =  1\n   jrc_abort      =  1\n   jrc_pri_done   =  1\n"
                        "   jrc_sec_done   =  0\n   jrc_pri_forget =  0\n   jrc_sec_down   =  0\n"
                        "   jrc_pri_start  =  0\n   jrc_dtx_info   =  0\n   others         =  1\n"
                        "\n restart recovery txns   =  2\n shadow recovery txns    =  1\n\n"),
            std::string::npos)
      << d.text;
}

TEST(JournalDumpTest, FullPrintsEachRecordAndNoStatisticsWhenTheReadingFails) {
  crm_tx_dx_t a = Tx(1, "alice");
  std::vector<uint8_t> enq = Enq(a, "FAC1", "hello");
  // A message length beyond the record prints only what the record holds.
  uint32_t big = 60000;
  std::memcpy(enq.data() + CRM_JNL_HDR_LEN + 12, &big, 4);
  std::vector<uint8_t> dtx(CRM_JNL_HDR_LEN + 20, 0);
  uint32_t cls = crm_jnl_dtx;
  std::memcpy(dtx.data(), &cls, 4);
  for (int i = 0; i < 16; ++i) dtx[CRM_JNL_HDR_LEN + 4 + i] = static_cast<uint8_t>(i + 1);
  std::vector<uint8_t> shorter = {2, 0, 0};  // shorter than a header
  Dump d = DumpOf({enq, Vote(a, "FAC1", 9), shorter, dtx}, 1, "", "", "", QBX_STS_JOUFILMIS);
  EXPECT_EQ(d.status, QBX_STS_JOUFILMIS);
  const char* expected[] = {
      "\n    Record  #1\n\tfacility name   =  FAC1\n",
      "\tfe user         =  alice\n\trecord class    =  jrc_enq\n\trecord state:\n"
      "\t    kr_id           =  7 \tfirst_kr_enq    =  1\n\t    enq_nr          =  1 \t\tbuflen          =  60000\n"
      // Each dump line stands under the heading, a short one padded.
      "\n\tMessage: \n    Offset  Bytes                                            Text\n    000000  68 65 6C 6C 6F ",
      "  hello           \n\n    Record  #2\n",
      "\trecord class    =  jrc_vote\n\trecord state:\n\t    kr_id           =  7 \tfirst_kr_enq    =  1\n"
      "\t    nr_kr_enqs      =  1 \t\tnr_tx_enqs      =  1\n"
      "\t    state           =  VOTED      \tkr_state        =  ACTIVE     \n\t    commit_seq_nr   =  9\n",
      "\n    Record  #3\n",
      "\n    Record  #4\n\tfacility name   =  \n\trecord class    =  jrc_dtx_info\n\tcreated         =  ",
      "\tdtx log id      =  04030201-0605-0807-090A-0B0C0D0E0F10\n",
  };
  size_t at = 0;
  for (const char* e : expected) {
    size_t found = d.text.find(e, at);
    ASSERT_NE(found, std::string::npos) << e << "\n" << d.text;
    at = found + std::strlen(e);
  }
  // The last record was distributed-transaction information: no final states;
  // the reading failed: no statistics.
  EXPECT_EQ(d.text.find("Final Tx States"), std::string::npos) << d.text;
  EXPECT_EQ(d.text.find("Statistics"), std::string::npos) << d.text;
}

// The record state heading goes with the enqueue and vote bits; the bodies
// only with those classes alone.
TEST(JournalDumpTest, TheRecordStateHeadingFollowsTheEnqueueAndVoteBits) {
  crm_tx_dx_t a = Tx(1, "alice");
  const struct {
    uint32_t cls;
    bool heading;
  } cases[] = {{0x1 | 0x4, true}, {0x2 | 0x8, true}, {0x4, false}, {0x100, false}};
  for (const auto& c : cases) {
    Dump d = DumpOf({Bare(c.cls, a, "FAC1")}, 1);
    EXPECT_EQ(d.text.find("\trecord state:\n") != std::string::npos, c.heading) << c.cls << "\n" << d.text;
    EXPECT_EQ(d.text.find("kr_id"), std::string::npos) << c.cls << "\n" << d.text;
  }
}

TEST(JournalDumpTest, SelectionsAndOutputInPieces) {
  crm_tx_dx_t a = Tx(1, "Alice"), b = Tx(2, "bob");
  std::vector<std::vector<uint8_t>> records = {Enq(a, "Abc1", "m"), Enq(b, "xyz", "m"), Vote(b, "ABC2", 5)};
  struct Case {
    const char *fac, *user, *tid;
    uint32_t mask;
    int total;
  } cases[] = {
      {"abc*", "", "", 0x100, 2},        // facility in either case
      {"", "alice", "", 0x10, 0},        // user names keep their case
      {"", "Alice", "", 0x10, 1},
      {"", "", "*", 0x1000, 3},
      {"abc*", "bob", "", 0x110, 1},
  };
  for (const Case& c : cases) {
    Dump d = DumpOf(records, c.mask, c.fac, c.user, c.tid);
    EXPECT_NE(d.text.find("  total records processed   =  " + std::to_string(c.total) + "\n"), std::string::npos)
        << c.fac << "/" << c.user << "\n" << d.text;
  }
  // Many records: the text arrives in pieces of at most 8192 bytes.
  std::vector<std::vector<uint8_t>> many;
  for (int i = 0; i < 200; ++i) many.push_back(Enq(Tx(static_cast<uint8_t>(i), "u"), "F", std::string(100, 'z')));
  Dump d = DumpOf(many, 1);
  EXPECT_GT(d.pieces.size(), 3u);
  for (const std::string& p : d.pieces) EXPECT_LE(p.size(), 8192u);
  EXPECT_NE(d.text.find("  total records processed   =  200\n"), std::string::npos);
  EXPECT_NE(d.text.find("\n    TX  #200\n"), std::string::npos);
}

}  // namespace
