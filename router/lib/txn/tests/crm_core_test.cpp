// The transaction manager's shared pieces: transaction id blocks, the
// block tables, the replay queue and the forward-only backend state.
#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/kernel/knl.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/crm_engine.h"

namespace {

crm_tx_dx_t Tx(uint8_t n) {
  crm_tx_dx_t dx{};
  dx.tx_id.bytes[27] = n;
  return dx;
}

TEST(CrmTidBlocks, BaseComesFromNodeAndClockAndBlocksAre8192Apart) {
  uint8_t uniq[20];
  for (int i = 0; i < 20; ++i) uniq[i] = static_cast<uint8_t>(0xA0 + i);
  crm_tid_base_t tb;
  crm_tb_init(&tb, uniq, 0x1234, tim_timblk_t{0x12345678u, 0x00ABCDEFu});
  const uint32_t v = (0x12345678u & ~0x3FFFu) + (0x00ABCDEFu & 0x3FFFu);
  EXPECT_EQ(memcmp(tb.base.bytes, uniq, 20), 0);
  EXPECT_EQ(tb.base.incarnation(), static_cast<uint16_t>(v));
  uint16_t vnet4;
  memcpy(&vnet4, tb.base.bytes + 22, 2);
  EXPECT_EQ(vnet4, 0x1234);
  EXPECT_EQ(tb.base.seq_nr(), v & ~0x1FFFu);

  const crm_qbx_tid_t a = crm_tb_next_block(&tb);
  const crm_qbx_tid_t b = crm_tb_next_block(&tb);
  EXPECT_EQ(b.seq_nr() - a.seq_nr(), 0x2000u);
  EXPECT_EQ(a.seq_nr() & CRM_TID_BLOCK_MASK, 0u);
  EXPECT_EQ(memcmp(a.bytes, b.bytes, 24), 0);
}

TEST(CrmTidBlocks, SequenceWrapRaisesTheIncarnation) {
  uint8_t uniq[20] = {};
  crm_tid_base_t tb;
  crm_tb_init(&tb, uniq, 0, tim_timblk_t{0xFFFFC000u, 5});
  ASSERT_EQ(tb.base.seq_nr(), 0xFFFFC000u);
  const uint16_t inc = tb.base.incarnation();
  crm_tb_next_block(&tb);                                  // hands out ...C000
  EXPECT_EQ(crm_tb_next_block(&tb).seq_nr(), 0xFFFFE000u);  // the last block before the wrap
  EXPECT_EQ(tb.base.seq_nr(), 0u);
  EXPECT_EQ(tb.base.incarnation(), static_cast<uint16_t>(inc + 1));
}

TEST(CrmTables, FoundByIdVisitedInCreationOrderAndSafeToDeleteWhileVisiting) {
  crm_table<crm_tr_tx_block> t;
  bool created = false;
  crm_tr_tx_block* a = t.create(nullptr, Tx(1), &created);
  EXPECT_TRUE(created);
  EXPECT_EQ(t.create(nullptr, Tx(1), &created), a);
  EXPECT_FALSE(created);
  t.create(nullptr, Tx(2), nullptr);
  t.create(nullptr, Tx(3), nullptr);
  EXPECT_EQ(t.find(Tx(2).tx_id)->tb_txdx.tx_id.bytes[27], 2);
  EXPECT_EQ(t.find(Tx(9).tx_id), nullptr);
  std::vector<int> seen;
  t.for_each([&](crm_tr_tx_block* b) {
    seen.push_back(b->tb_txdx.tx_id.bytes[27]);
    if (b->tb_txdx.tx_id.bytes[27] == 2) t.erase(b);
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(t.size(), 2u);
  EXPECT_EQ(t.find(Tx(2).tx_id), nullptr);
}

TEST(CrmReplayQueue, DiscardingMessagesKeepsTheReplyBookkeeping) {
  crm_replay_q q(2);
  q[0].msg = {1, 2, 3};
  q[0].last_reply_nr = 4;
  q[1].msg = {5};
  q[1].nodstfnd_evented = true;
  crm_delete_replay_q_messages(&q);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_TRUE(q[0].msg.empty());
  EXPECT_EQ(q[0].last_reply_nr, 4u);
  EXPECT_TRUE(q[1].nodstfnd_evented);
}

TEST(CrmBackendState, StateMovesForwardOnly) {
  struct Case {
    uint32_t from, to, expect;
  };
  const Case cases[] = {{crm_bts_deq, crm_bts_vote, crm_bts_vote},     {crm_bts_deq, crm_bts_abort, crm_bts_abort},
                        {crm_bts_vote, crm_bts_deq, crm_bts_vote},     {crm_bts_vote, crm_bts_commit, crm_bts_commit},
                        {crm_bts_commit, crm_bts_deq, crm_bts_commit}, {crm_bts_commit, crm_bts_vote, crm_bts_commit},
                        {crm_bts_abort, crm_bts_abort, crm_bts_abort}};
  for (const Case& c : cases) {
    crm_be_tx_block b;
    b.state = c.from;
    crmbe_set_betb_state(&b, c.to);
    EXPECT_EQ(b.state, c.expect) << c.from << " -> " << c.to;
  }
}

// Only message, vote and distributed-transaction records carry data; a
// record of another class with data is a fault of the writer, which stops.
TEST(CrmJnlWriteDeathTest, DataWithAClassThatTakesNoneStops) {
  const uint8_t data[4] = {1, 2, 3, 4};
  const crm_bytes_t some{data, sizeof data}, none{data, 0};
  struct Case {
    uint32_t cls;
    bool with_data;
    bool stops;
  };
  const Case cases[] = {{crm_jnl_enq, true, false},     {crm_jnl_vote, true, false},    {crm_jnl_dtx, true, false},
                        {crm_jnl_commit, false, false}, {crm_jnl_commit, true, true},   {crm_jnl_abort, true, true},
                        {crm_jnl_pri_done, true, true}, {crm_jnl_sec_done, true, true}, {crm_jnl_pri_forget, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    jnl_je_id_t entry{};
    auto write = [&] { crm_jnl_write_channel(0, &entry, c.cls, Tx(1), "F", c.with_data ? &some : &none, 1); };
    if (c.stops) {
      // (A stop, whatever handler an earlier test left for the kernel's
      // fatal errors.)
      EXPECT_DEATH(
          {
            knl_set_fatal_handler(nullptr);
            write();
          },
          "crm_jnl_write\\? invalid class");
    } else {
      // (No channel: the journal refuses it, and nothing stops.)
      write();
    }
  }
}

// The group flush of one journal, driven as the journal would: each start
// asks for a flush and gets the next ticket (or, with nothing written,
// QBX_STS_NOFLUSH); a flush is reported done by its ticket.
class CrmJnlFlushQueue : public ::testing::Test {
 protected:
  // A transaction told, and the ticket the journal had reported done by
  // then.
  using Told = std::pair<int, int32_t>;
  crm_jnl_flush_queue q_{[this](int32_t* ticket) {
                           ++flushes_;
                           if (!written_) return QBX_STS_NOFLUSH;
                           written_ = false;
                           *ticket = ++ticket_;
                           return QBX_STS_OK;
                         },
                         [this] { ++scheduled_; },
                         [this](const crm_qbx_tid_t& tid, uint32_t, uint32_t) { told_.emplace_back(tid.bytes[27], done_); }};
  void Request(uint8_t tx) {
    written_ = true;
    q_.request(Tx(tx).tx_id, 7, 1);
  }
  // The journal reports its last ticket done.
  void Done() {
    done_ = ticket_;
    q_.flush_done(ticket_);
  }
  bool written_ = false;
  int32_t ticket_ = 0, done_ = 0;
  int flushes_ = 0, scheduled_ = 0;
  std::vector<Told> told_;
};

// Two requests while a flush is in progress lead to exactly one further
// flush, which tells both.
TEST_F(CrmJnlFlushQueue, RequestsDuringAFlushShareOneFurtherFlush) {
  Request(1);
  ASSERT_EQ(scheduled_, 1);
  q_.start();
  Request(2);
  Request(3);
  EXPECT_EQ(scheduled_, 1) << "no flush starts while one is in progress";
  Done();
  EXPECT_EQ(flushes_, 2);
  Done();
  EXPECT_EQ(flushes_, 2);
  EXPECT_EQ(told_, (std::vector<Told>{{1, 1}, {2, 2}, {3, 2}}));
}

// A flush asked for when nothing was written completes the waiting blocks
// at once, with the last completed ticket.
TEST_F(CrmJnlFlushQueue, NothingToFlushCompletesAtOnce) {
  Request(1);
  q_.start();
  Done();
  q_.request(Tx(2).tx_id, 7, 1);  // nothing written since
  q_.start();
  EXPECT_EQ(told_, (std::vector<Told>{{1, 1}, {2, 1}}));
  Request(3);
  EXPECT_EQ(scheduled_, 3) << "the queue is idle again";
}

// A key-range transaction that is flushing and writes again waits for the
// next ticket only: the flush in progress does not cover its new record.
TEST_F(CrmJnlFlushQueue, ABlockThatWritesAgainWhileFlushingCompletesWithTheNextTicket) {
  Request(1);
  Request(2);
  q_.start();
  Request(1);  // a new record of transaction 1
  Done();
  EXPECT_EQ(told_, (std::vector<Told>{{2, 1}}));
  Done();
  EXPECT_EQ(told_, (std::vector<Told>{{2, 1}, {1, 2}})) << "told once, with the flush that covers its record";
}

// Work that waits for a flush without starting one (a deferred request)
// runs with the next flush someone asks for, and only then.
TEST_F(CrmJnlFlushQueue, WorkThatWaitsWithoutStartingAFlushRunsWithTheNext) {
  int ran = 0;
  written_ = true;
  q_.wait_then([&] { ++ran; });
  EXPECT_EQ(scheduled_, 0) << "no flush of its own";
  EXPECT_EQ(flushes_, 0);
  Request(1);
  ASSERT_EQ(scheduled_, 1);
  q_.start();
  EXPECT_EQ(ran, 0) << "not before its flush is done";
  Done();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(flushes_, 1) << "one flush for both";
  EXPECT_EQ(told_, (std::vector<Told>{{1, 1}}));
}

// A request that waits without starting a flush (a far-ahead shadow
// secondary's) made while a flush is in progress starts none after it: it
// goes with the next flush someone asks for, or the scan's.
TEST_F(CrmJnlFlushQueue, AWaitDuringAFlushStartsNoFurtherFlush) {
  Request(1);
  q_.start();
  written_ = true;
  q_.wait(Tx(2).tx_id, 7, 1);
  Done();
  EXPECT_EQ(flushes_, 1) << "the waiting request started a flush of its own";
  EXPECT_EQ(scheduled_, 1);
  EXPECT_EQ(told_, (std::vector<Told>{{1, 1}}));
  Request(3);
  ASSERT_EQ(scheduled_, 2) << "the queue is idle again";
  q_.start();
  Done();
  EXPECT_EQ(flushes_, 2);
  EXPECT_EQ(told_, (std::vector<Told>{{1, 1}, {2, 2}, {3, 2}})) << "one flush for both";
}

// Every record begins with the 88-byte header `crm_jnl_record_hdr_t`: class,
// transaction id, start time and frontend user, the facility's name
// NUL-padded in 32 bytes (31 characters at most); the journal tools read it
// through the same record.
TEST(CrmJnlRecordHeader, EveryRecordBeginsWithItsHeaderRecord) {
  crm_tx_dx_t dx = Tx(7);
  dx.tx_start_time = tim_timblk_t{0x11223344u, 0x55667788u};
  std::memcpy(dx.fe_user, "operator        ", 16);
  const std::string long_name(40, 'F');
  const struct {
    const char* name;
    std::string stored;
  } cases[] = {{"FAC1", "FAC1"}, {long_name.c_str(), std::string(31, 'F')}, {nullptr, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::vector<uint8_t> rec = crm_jnl_record(crm_jnl_vote, dx, c.name, "data", 4);
    ASSERT_EQ(rec.size(), CRM_JNL_HDR_LEN + 4);
    const crm_jnl_record_hdr_t h = crm_jnl_get_hdr(rec.data(), rec.size());
    EXPECT_EQ(h.cls, crm_jnl_vote);
    EXPECT_TRUE(h.tx_id == dx.tx_id);
    EXPECT_EQ(h.tx_start_time.l1, 0x11223344u);
    EXPECT_EQ(h.tx_start_time.l2, 0x55667788u);
    EXPECT_EQ(std::string(h.fe_user, 16), "operator        ");
    EXPECT_EQ(std::string(h.fac_name), c.stored);
    EXPECT_EQ(std::string(h.fac_name + c.stored.size(), h.fac_name + 32), std::string(32 - c.stored.size(), '\0'));
    EXPECT_EQ(std::string(rec.begin() + CRM_JNL_HDR_LEN, rec.end()), "data");
  }
  // A record cut short reads nothing beyond its end.
  const std::vector<uint8_t> rec = crm_jnl_record(crm_jnl_commit, dx, "FAC1", nullptr, 0);
  const crm_jnl_record_hdr_t cut = crm_jnl_get_hdr(rec.data(), 36);
  EXPECT_EQ(cut.cls, crm_jnl_commit);
  EXPECT_EQ(cut.tx_start_time.l2, 0u);
  EXPECT_EQ(cut.fac_name[0], '\0');
}

TEST(CrmStatuses, ListOfTheTransactionManager) {
  EXPECT_EQ(QBX_STATUS_SUBSYSTEM(CRM_STS_FTBNOTFOU), 15);
  EXPECT_EQ(QBX_STATUS_NUMBER(CRM_STS_TIDALLOCF), -7);
  EXPECT_EQ(QBX_STATUS_NUMBER(CRM_STS_NULL_CODE), 0);
}

}  // namespace
