// The journal's record stream, index and start-up scan over segments in
// memory: where records land, how they are read back, deleted and flushed,
// and what a later open finds after a crash cut a write short.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/journal/jnl_core.h"
#include "router/lib/journal/tests/mem_store.h"

using jnl_test::MemStore;

namespace {

bool jnl_same_je_id_cpp(const jnl_je_id_t& a, const jnl_je_id_t& b) {
  return a.entry_nr == b.entry_nr && a.record_1_location == b.record_1_location;
}

struct Written {
  jnl_je_id_t id;
  uint32_t record_class;
  std::string data;
};

std::string Bytes(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 7 + seed) % 26);
  return s;
}

qbx_status_t WriteRecord(jnlcore::Journal& j, jnl_je_id_t* id, uint32_t cls, const std::string& data) {
  jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(data.size()), const_cast<char*>(data.data())}, {0, nullptr}};
  if (data.empty()) bl[0] = {0, nullptr};
  return j.Write(id, cls, bl);
}

int32_t Flush(jnlcore::Journal& j) {
  int32_t ticket = 0;
  bool start = false;
  if (j.RequestFlush(&ticket, &start) != QBX_STS_OK || !start) return -1;
  return j.StartFlush();
}

// A fresh journal of the store gets one entry, record i of class 2^i,
// flushed; the journal is closed again.
void WriteEntryAndFlush(MemStore& st, jnl_je_id_t* id, const std::vector<std::string>& records) {
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  uint32_t cls = 1;
  for (const std::string& r : records) {
    ASSERT_EQ(WriteRecord(j, id, cls, r), QBX_STS_OK);
    cls <<= 1;
  }
  ASSERT_GT(Flush(j), 0);
}

// Reads record `nr` of an entry; "" with the status when it cannot.
std::string ReadBack(jnlcore::Journal& j, const jnl_je_id_t& id, uint16_t nr, qbx_status_t* sts = nullptr) {
  std::vector<char> buf(70000);
  jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(buf.size()), buf.data()}, {0, nullptr}};
  uint32_t len = 0, cls = jnlcore::kAllClasses;
  qbx_status_t s = j.Read(&id, &nr, bl, &len, &cls);
  if (sts) *sts = s;
  return s == QBX_STS_OK ? std::string(buf.data(), len) : std::string();
}

// Record `nr` of an entry is not in the journal.
void ExpectNotFound(jnlcore::Journal& j, const jnl_je_id_t& id, uint16_t nr) {
  qbx_status_t sts;
  ReadBack(j, id, nr, &sts);
  EXPECT_EQ(sts, JNL_STS_RNF) << "record " << nr << " of entry " << id.entry_nr;
}

jnlcore::BlockHeader Block(MemStore& st, uint32_t packed, uint32_t blk) {
  jnlcore::Location l = jnlcore::Unpack(packed);
  return jnlcore::ReadBlockHeader(st.Segment(l.disk, l.segment) + (blk - 1) * jnlcore::kBlockBytes);
}

// Entry ids and locations as traces show them.
TEST(JournalCore, EntryIdsAndLocationsInText) {
  const struct {
    jnl_je_id_t id;
    const char* text;
  } cases[] = {
      {{1, jnlcore::Pack({1, 1, 14})}, "at X Entry_Nr: 1 at [1,1,14]"},
      {{77, jnlcore::Pack({16, 16383, 16383})}, "at X Entry_Nr: 77 at [16,16383,16383]"},
      {{0, 0}, "at X Entry_Nr: 0 at [1,0,0]"},
  };
  for (const auto& c : cases) EXPECT_EQ(jnlcore::JeIdText("at X", c.id), c.text);
  EXPECT_EQ(jnlcore::LocationText(jnlcore::Pack({2, 5, 526})), "[2,5,526]");
}

TEST(JournalCore, FreshJournal) {
  MemStore st({20});
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  // Block 1 of every segment is read once, each segment's successor ahead.
  std::vector<uint32_t> reads = {2, 1};
  for (uint32_t s = 3; s <= 20; ++s) reads.push_back(s);
  EXPECT_EQ(st.reads(), reads);
  EXPECT_EQ(j.counters().disk_reads, 20u);
  EXPECT_EQ(j.nr_free_segments(), 20);
  EXPECT_EQ(j.next_segment_id(), 2u);
  EXPECT_EQ(j.next_entry_nr(), 1u);
  jnl_je_id_t id = {0, 0};
  ASSERT_EQ(WriteRecord(j, &id, 1, "hello"), QBX_STS_OK);
  EXPECT_EQ(id.entry_nr, 1u);
  EXPECT_EQ(jnlcore::Unpack(id.record_1_location).offset, 14u);
  EXPECT_EQ(j.UsedSegmentIds(), std::vector<uint32_t>{3});
  ASSERT_EQ(Flush(j), 1);
  jnlcore::BlockHeader b = Block(st, id.record_1_location, 1);
  EXPECT_EQ(b.segment_id, 3u);
  EXPECT_EQ(b.first_record_block_offset, 1);
  EXPECT_EQ(b.restart_write_location, j.restart_write_location());
  EXPECT_EQ(ReadBack(j, id, 1), "hello");
}

// A journal of `n` records of `fill` (a segment each), written and
// flushed; their entry ids.
std::vector<jnl_je_id_t> WrittenSegments(MemStore& st, size_t n, const std::string& fill) {
  jnlcore::Journal w(&st, st.segments(), st.segments()[0]);
  w.Scan();
  std::vector<jnl_je_id_t> ids(n, jnl_je_id_t{0, 0});
  for (jnl_je_id_t& id : ids) EXPECT_EQ(WriteRecord(w, &id, 1, fill), QBX_STS_OK);
  EXPECT_GT(Flush(w), 0);
  return ids;
}

// A header that begins with 16 positions left fills the block and its data
// begins in the next block; with 17 left it is copied whole.
// Segments are read through a pool of buffers that every journal of the
// process shares: reading moves on to a segment with the next one read
// ahead, so a read in write order reads each segment once; what one journal
// read stays in the pool until the reads of others take its buffers.
TEST(JournalCore, SegmentsAreReadAheadThroughBuffersTheJournalsShare) {
  const std::string fill = Bytes(32 * jnlcore::kDataBytes - 16, 5);
  auto written = [&](MemStore& st, size_t n) { return WrittenSegments(st, n, fill); };
  auto segment_of = [](const jnl_je_id_t& id) { return jnlcore::Unpack(id.record_1_location).segment; };
  MemStore st({20});
  const std::vector<jnl_je_id_t> ids = written(st, 5);
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  const size_t at_open = st.reads().size();
  const uint32_t reads_at_open = j.counters().disk_reads;
  ASSERT_TRUE(ReadBack(j, ids[0], 1) == fill);
  // The next one is read ahead before the one asked for.
  EXPECT_EQ(std::vector<uint32_t>(st.reads().begin() + at_open, st.reads().end()),
            (std::vector<uint32_t>{segment_of(ids[1]), segment_of(ids[0])}));
  for (size_t i = 1; i < ids.size(); ++i) ASSERT_TRUE(ReadBack(j, ids[i], 1) == fill) << i;
  std::vector<uint32_t> want = {segment_of(ids[1]), segment_of(ids[0])};
  for (size_t i = 2; i < ids.size(); ++i) want.push_back(segment_of(ids[i]));
  EXPECT_EQ(std::vector<uint32_t>(st.reads().begin() + at_open, st.reads().end()), want);
  EXPECT_EQ(j.counters().disk_reads - reads_at_open, ids.size());
  // All of them are still held.
  ASSERT_TRUE(ReadBack(j, ids[0], 1) == fill);
  ASSERT_TRUE(ReadBack(j, ids[3], 1) == fill);
  EXPECT_EQ(st.reads().size(), at_open + ids.size());
  // Another journal reads forty segments of records: the buffers are its.
  MemStore st2({60});
  const std::vector<jnl_je_id_t> others = written(st2, 40);
  {
    jnlcore::Journal other(&st2, st2.segments(), 60);
    other.Scan();
    for (const jnl_je_id_t& id : others) ASSERT_TRUE(ReadBack(other, id, 1) == fill);
  }
  ASSERT_TRUE(ReadBack(j, ids[1], 1) == fill);
  EXPECT_EQ(std::vector<uint32_t>(st.reads().end() - 2, st.reads().end()),
            (std::vector<uint32_t>{segment_of(ids[2]), segment_of(ids[1])}));
  EXPECT_EQ(st.reads().size(), at_open + ids.size() + 2);
}

// A segment is written in a buffer of the pool: once it is full it stays
// there, so reading what was just written reads nothing from the disk; the
// segment being written is never taken for another's reads.
TEST(JournalCore, AWrittenSegmentStaysInItsBufferForItsReaders) {
  const std::string fill = Bytes(32 * jnlcore::kDataBytes - 16, 7);
  MemStore st({20});
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  const size_t at_open = st.reads().size();
  const uint32_t reads_at_open = j.counters().disk_reads;
  std::vector<jnl_je_id_t> ids(3, jnl_je_id_t{0, 0});
  for (jnl_je_id_t& id : ids) ASSERT_EQ(WriteRecord(j, &id, 1, fill), QBX_STS_OK);
  ASSERT_GT(Flush(j), 0);
  for (const jnl_je_id_t& id : ids) ASSERT_TRUE(ReadBack(j, id, 1) == fill);
  EXPECT_EQ(st.reads().size(), at_open);
  EXPECT_EQ(j.counters().disk_reads, reads_at_open);
  // Another journal reads forty segments through the pool meanwhile; the
  // segment being written here keeps its buffer, and its next record
  // goes on in it.
  MemStore st2({60});
  std::vector<jnl_je_id_t> others(40, jnl_je_id_t{0, 0});
  {
    jnlcore::Journal w(&st2, st2.segments(), 60);
    w.Scan();
    for (jnl_je_id_t& id : others) ASSERT_EQ(WriteRecord(w, &id, 1, fill), QBX_STS_OK);
    ASSERT_GT(Flush(w), 0);
  }
  {
    jnlcore::Journal other(&st2, st2.segments(), 60);
    other.Scan();
    for (const jnl_je_id_t& id : others) ASSERT_TRUE(ReadBack(other, id, 1) == fill);
    jnl_je_id_t more{0, 0};
    ASSERT_EQ(WriteRecord(j, &more, 1, "more"), QBX_STS_OK);
    ASSERT_GT(Flush(j), 0);
    EXPECT_EQ(ReadBack(j, more, 1), "more");
  }
  jnlcore::Journal again(&st, st.segments(), 20);
  again.Scan();
  for (const jnl_je_id_t& id : ids) EXPECT_TRUE(ReadBack(again, id, 1) == fill);
}

// Buffers are taken again by least recent choice, and one whose segment
// holds no records goes first by an allowance of 1000 ticks: once every
// buffer holds a segment of the journal, the new write segment of a delete
// marker takes the buffer of the segment the delete emptied, though it was
// chosen later than the oldest one, which stays in memory for its readers.
TEST(JournalCore, ABufferWithoutRecordsIsTakenBeforeOlderOnesWithRecords) {
  const std::string fill = Bytes(32 * jnlcore::kDataBytes - 16, 6);
  MemStore st({60});
  const std::vector<jnl_je_id_t> ids = WrittenSegments(st, 45, fill);
  jnlcore::Journal j(&st, st.segments(), 60);
  j.Scan();
  // Read in write order: the 32 buffers hold the last 32 segments, the
  // one of ids[13] the least recently chosen.
  for (const jnl_je_id_t& id : ids) ASSERT_TRUE(ReadBack(j, id, 1) == fill);
  jnl_je_id_t emptied = ids[40];
  ASSERT_EQ(j.Delete(&emptied, jnlcore::kAllClasses), QBX_STS_OK);
  const size_t reads = st.reads().size();
  ASSERT_TRUE(ReadBack(j, ids[13], 1) == fill);
  EXPECT_EQ(st.reads().size(), reads);
  EXPECT_EQ(ReadBack(j, ids[41], 1), fill);
}

// Reading again from the current read buffer touches its clock: a segment
// read over and over while other journals read stays in memory longer than
// the segment read ahead with it.
TEST(JournalCore, ReadingFromTheCurrentReadBufferTouchesItsClock) {
  const std::string fill = Bytes(32 * jnlcore::kDataBytes - 16, 8);
  auto segment_of = [](const jnl_je_id_t& id) { return jnlcore::Unpack(id.record_1_location).segment; };
  MemStore st({60}), st2({60});
  const std::vector<jnl_je_id_t> ids = WrittenSegments(st, 45, fill);
  const std::vector<jnl_je_id_t> others = WrittenSegments(st2, 40, fill);
  jnlcore::Journal j(&st, st.segments(), 60);
  j.Scan();
  jnlcore::Journal k(&st2, st2.segments(), 60);
  k.Scan();
  // Every buffer holds one of j's segments, those of ids[13] to ids[44];
  // then ids[13] and ids[14] (read ahead) are the most recently chosen.
  for (const jnl_je_id_t& id : ids) ASSERT_TRUE(ReadBack(j, id, 1) == fill);
  ASSERT_TRUE(ReadBack(j, ids[13], 1) == fill);
  ASSERT_TRUE(ReadBack(k, others[0], 1) == fill);  // takes ids[15]'s and ids[16]'s buffers
  ASSERT_TRUE(ReadBack(j, ids[13], 1) == fill);    // from the current read buffer
  ASSERT_TRUE(ReadBack(j, ids[44], 1) == fill);
  // k takes the 27 buffers of ids[17] to ids[43], then the least recently
  // chosen or touched one.
  for (size_t i = 1; i <= 28; ++i) ASSERT_TRUE(ReadBack(k, others[i], 1) == fill) << i;
  const size_t reads = st.reads().size();
  ASSERT_TRUE(ReadBack(j, ids[13], 1) == fill);
  EXPECT_EQ(std::vector<uint32_t>(st.reads().begin() + reads, st.reads().end()),
            std::vector<uint32_t>{segment_of(ids[14])});
}

// Reading the segment being written makes its buffer the journal's current
// read buffer, as reading any other segment does: the buffer read from
// before is then one the reads of other journals may take, and reading its
// segment again reads it from the disk.
TEST(JournalCore, ReadingTheSegmentBeingWrittenMakesItTheCurrentReadBuffer) {
  const std::string fill = Bytes(32 * jnlcore::kDataBytes - 16, 4);
  auto written = [&](MemStore& st, size_t n) { return WrittenSegments(st, n, fill); };
  MemStore st({20});
  const std::vector<jnl_je_id_t> ids = written(st, 1);
  const uint32_t read_from = jnlcore::Unpack(ids[0].record_1_location).segment;
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  ASSERT_TRUE(ReadBack(j, ids[0], 1) == fill);
  jnl_je_id_t now{0, 0};
  ASSERT_EQ(WriteRecord(j, &now, 1, "now"), QBX_STS_OK);
  EXPECT_EQ(ReadBack(j, now, 1), "now");
  // Another journal reads forty segments through the pool.
  MemStore st2({60});
  const std::vector<jnl_je_id_t> others = written(st2, 40);
  {
    jnlcore::Journal other(&st2, st2.segments(), 60);
    other.Scan();
    for (const jnl_je_id_t& id : others) ASSERT_TRUE(ReadBack(other, id, 1) == fill);
  }
  const size_t reads = st.reads().size();
  ASSERT_TRUE(ReadBack(j, ids[0], 1) == fill);
  EXPECT_EQ(std::vector<uint32_t>(st.reads().begin() + reads, st.reads().end()),
            std::vector<uint32_t>{read_from});
  EXPECT_EQ(ReadBack(j, now, 1), "now");
}

TEST(JournalCore, HeaderAtTheEndOfABlock) {
  for (uint32_t left : {16u, 17u}) {
    SCOPED_TRACE(left);
    MemStore st({20});
    jnlcore::Journal j(&st, st.segments(), 20);
    j.Scan();
    jnl_je_id_t a = {0, 0}, b = {0, 0};
    // The first record ends where `left` positions of block 1 remain.
    ASSERT_EQ(WriteRecord(j, &a, 1, Bytes(jnlcore::kDataBytes - left - 16, 1)), QBX_STS_OK);
    EXPECT_EQ(jnlcore::Unpack(j.cur_write_location()).offset, jnlcore::OffsetOf(1, jnlcore::kDataBytes - left + 1));
    ASSERT_EQ(WriteRecord(j, &b, 2, Bytes(40, 2)), QBX_STS_OK);
    uint32_t data_starts = left == 16 ? jnlcore::OffsetOf(2, 1 + 40) : jnlcore::OffsetOf(2, 40 - 1 + 1);
    EXPECT_EQ(jnlcore::Unpack(j.cur_write_location()).offset, data_starts);
    ASSERT_GT(Flush(j), 0);
    EXPECT_EQ(Block(st, a.record_1_location, 2).first_record_block_offset, 0);
    jnlcore::Journal again(&st, st.segments(), 20);
    again.Scan();
    EXPECT_EQ(ReadBack(again, a, 1), Bytes(jnlcore::kDataBytes - left - 16, 1));
    EXPECT_EQ(ReadBack(again, b, 1), Bytes(40, 2));
  }
}

TEST(JournalCore, ARecordThatFillsASegment) {
  MemStore st({20});
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  jnl_je_id_t a = {0, 0}, b = {0, 0};
  ASSERT_EQ(WriteRecord(j, &a, 1, Bytes(32 * jnlcore::kDataBytes - 16, 3)), QBX_STS_OK);
  ASSERT_EQ(WriteRecord(j, &b, 1, "next"), QBX_STS_OK);
  EXPECT_NE(jnlcore::Unpack(a.record_1_location).segment, jnlcore::Unpack(b.record_1_location).segment);
  EXPECT_EQ(jnlcore::Unpack(b.record_1_location).offset, 14u);
  EXPECT_EQ(j.UsedSegmentIds(), (std::vector<uint32_t>{3, 4}));
  ASSERT_GT(Flush(j), 0);
  jnlcore::Journal again(&st, st.segments(), 20);
  again.Scan();
  EXPECT_EQ(ReadBack(again, a, 1), Bytes(32 * jnlcore::kDataBytes - 16, 3));
  EXPECT_EQ(ReadBack(again, b, 1), "next");
  EXPECT_EQ(again.next_entry_nr(), 3u);
  EXPECT_EQ(again.next_segment_id(), 6u);  // the first segment written after the open gets 7
}

// Space is taken round robin over the disks: with two disks of 31 free
// segments, consecutive write segments lie on disk 2, disk 1, disk 2, ...
// (the start-up leaves the last disk that gave a segment at disk 1).
TEST(JournalCore, WriteSegmentsAreTakenFromTheDisksInTurn) {
  MemStore st({31, 31});
  jnlcore::Journal j(&st, st.segments(), 62);
  j.Scan();
  std::vector<uint32_t> disks;
  for (int i = 0; i < 6; ++i) {
    jnl_je_id_t id = {0, 0};
    ASSERT_EQ(WriteRecord(j, &id, 1, Bytes(32 * jnlcore::kDataBytes - 16, i)), QBX_STS_OK);
    disks.push_back(jnlcore::Unpack(id.record_1_location).disk);
  }
  EXPECT_EQ(disks, (std::vector<uint32_t>{2, 1, 2, 1, 2, 1}));
}

TEST(JournalCore, ReadingByEntryAndInWriteOrder) {
  MemStore st({20});
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  jnl_je_id_t a = {0, 0}, b = {0, 0};
  ASSERT_EQ(WriteRecord(j, &a, 1, "a1"), QBX_STS_OK);
  ASSERT_EQ(WriteRecord(j, &b, 1, "b1"), QBX_STS_OK);
  ASSERT_EQ(WriteRecord(j, &a, 2, "a2-longer"), QBX_STS_OK);
  ASSERT_EQ(WriteRecord(j, &a, 4, "a3"), QBX_STS_OK);

  // Buffers smaller than the record get what fits and the full length.
  char small[3] = {};
  jnl_buffer_descriptor_t bl[] = {{2, small}, {0, nullptr}};
  uint16_t nr = 0;
  uint32_t len = 0, cls = 2;
  ASSERT_EQ(j.Read(&a, &nr, bl, &len, &cls), QBX_STS_OK);
  EXPECT_EQ(nr, 2);
  EXPECT_EQ(len, 9u);
  EXPECT_EQ(std::string(small, 2), "a2");
  nr = 7;
  EXPECT_EQ(j.Read(&a, &nr, bl, &len, &cls), JNL_STS_RNF);
  jnl_je_id_t unknown = {99, a.record_1_location};
  nr = 1;
  EXPECT_EQ(j.Read(&unknown, &nr, bl, &len, &cls), JNL_STS_RNF);
  // An id whose location lies outside the journal names no entry.
  jnl_je_id_t outside = {1, jnlcore::Pack({9, 300, 14})};
  EXPECT_EQ(j.Read(&outside, &nr, bl, &len, &cls), JNL_STS_RNF);
  EXPECT_EQ(WriteRecord(j, &outside, 1, "x"), JNL_STS_RNF);

  struct Case {
    uint32_t mask;
    std::vector<std::string> expect;
  } cases[] = {{0, {"a1", "b1", "a2-longer", "a3"}}, {1, {"a1", "b1"}}, {6, {"a2-longer", "a3"}}, {8, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    std::vector<std::string> got;
    uint32_t ctx = 0;
    char buf[64];
    jnl_buffer_descriptor_t in[] = {{sizeof buf, buf}, {0, nullptr}};
    jnl_je_id_t id;
    qbx_status_t sts;
    while ((sts = j.ReadNext(&ctx, &id, &nr, c.mask, in, &len, &cls)) == QBX_STS_OK) got.emplace_back(buf, len);
    EXPECT_EQ(sts, JNL_STS_RNF);
    EXPECT_EQ(got, c.expect);
  }
}

// Reads every record of the mask from `ctx` on, in write order.
std::vector<std::string> ReadOn(jnlcore::Journal& j, uint32_t* ctx, uint32_t mask = 0, size_t most = 100) {
  std::vector<std::string> got;
  char buf[64];
  jnl_buffer_descriptor_t in[] = {{sizeof buf, buf}, {0, nullptr}};
  jnl_je_id_t id;
  uint16_t nr = 0;
  uint32_t len = 0, cls = 0;
  while (got.size() < most && j.ReadNext(ctx, &id, &nr, mask, in, &len, &cls) == QBX_STS_OK) got.emplace_back(buf, len);
  return got;
}

TEST(JournalCore, WriteOrderHoldsAcrossTheWrapOfTheSequence) {
  MemStore st({20});
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  // An engine that has written nearly 2^32 records.
  j.set_last_sequence(0xFFFFFFFDu);
  jnl_je_id_t a = {0, 0}, b = {0, 0};
  ASSERT_EQ(WriteRecord(j, &a, 1, "a1"), QBX_STS_OK);  // 0xFFFFFFFE
  ASSERT_EQ(WriteRecord(j, &b, 1, "b1"), QBX_STS_OK);  // 0xFFFFFFFF
  ASSERT_EQ(WriteRecord(j, &a, 1, "a2"), QBX_STS_OK);  // 1
  ASSERT_EQ(WriteRecord(j, &b, 1, "b2"), QBX_STS_OK);  // 2
  uint32_t ctx = 0;
  EXPECT_EQ(ReadOn(j, &ctx), (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
  // A reader keeps its place across the wrap, also when the record its
  // context names goes meanwhile.
  ctx = 0;
  EXPECT_EQ(ReadOn(j, &ctx, 0, 2), (std::vector<std::string>{"a1", "b1"}));
  ASSERT_EQ(WriteRecord(j, &a, 1, "a3"), QBX_STS_OK);  // 3
  ASSERT_EQ(j.Delete(&b, jnlcore::kAllClasses), QBX_STS_OK);
  EXPECT_EQ(ReadOn(j, &ctx), (std::vector<std::string>{"a2", "a3"}));

  // A record still live a whole wrap later keeps its place and its data.
  MemStore st2({20});
  jnlcore::Journal k(&st2, st2.segments(), 20);
  k.Scan();
  jnl_je_id_t old_one = {0, 0}, new_one = {0, 0};
  ASSERT_EQ(WriteRecord(k, &old_one, 1, "old"), QBX_STS_OK);  // 2
  k.set_last_sequence(1);
  ASSERT_EQ(WriteRecord(k, &new_one, 1, "new"), QBX_STS_OK);
  EXPECT_EQ(ReadBack(k, old_one, 1), "old");
  EXPECT_EQ(ReadBack(k, new_one, 1), "new");
  EXPECT_EQ(k.nr_active_records(), 2u);
  ctx = 0;
  EXPECT_EQ(ReadOn(k, &ctx), (std::vector<std::string>{"old", "new"}));
}

// A record that stays while the sequence goes more than half round (an
// in-doubt transaction's message, a done entry kept for a secondary) keeps
// its place before what came after it, and a reader whose context names it
// goes on with the record written next.
TEST(JournalCore, ALongLivedRecordKeepsItsPlaceWhileTheSequenceGoesRound) {
  const uint32_t jumps[] = {0x80000010u, 0xFFFFFFF0u, 1u};
  for (uint32_t jump : jumps) {
    SCOPED_TRACE(jump);
    MemStore st({20});
    jnlcore::Journal j(&st, st.segments(), 20);
    j.Scan();
    jnl_je_id_t a = {0, 0}, b = {0, 0};
    ASSERT_EQ(WriteRecord(j, &a, 1, "msg"), QBX_STS_OK);  // sequence 2
    j.set_last_sequence(jump);                           // some 2^31 records later
    ASSERT_EQ(WriteRecord(j, &b, 1, "n1"), QBX_STS_OK);
    ASSERT_EQ(WriteRecord(j, &a, 2, "vote"), QBX_STS_OK);
    ASSERT_EQ(WriteRecord(j, &b, 1, "n2"), QBX_STS_OK);
    uint32_t ctx = 0;
    EXPECT_EQ(ReadOn(j, &ctx), (std::vector<std::string>{"msg", "n1", "vote", "n2"}));
    // One at a time, and after the record the context names has gone.
    ctx = 0;
    EXPECT_EQ(ReadOn(j, &ctx, 0, 1), (std::vector<std::string>{"msg"}));
    EXPECT_EQ(ctx, 2u) << "the first record of a new journal has sequence 2";
    EXPECT_EQ(ReadOn(j, &ctx, 0, 1), (std::vector<std::string>{"n1"}));
    ASSERT_EQ(j.Delete(&b, jnlcore::kAllClasses), QBX_STS_OK);
    EXPECT_EQ(ReadOn(j, &ctx), (std::vector<std::string>{"vote"}));
    EXPECT_EQ(ReadOn(j, &ctx), (std::vector<std::string>{})) << "at the last record: none";
    uint32_t ahead = ctx + 0x7FFFFFFFu;  // a context after the last write
    EXPECT_EQ(ReadOn(j, &ahead), (std::vector<std::string>{}));
  }
}

TEST(JournalCore, DeletingAndItsMarker) {
  MemStore st({20});
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  jnl_je_id_t a = {0, 0}, b = {0, 0};
  ASSERT_EQ(WriteRecord(j, &a, 1, "a1"), QBX_STS_OK);
  ASSERT_EQ(WriteRecord(j, &a, 2, "a2"), QBX_STS_OK);
  ASSERT_EQ(WriteRecord(j, &b, 1, "b1"), QBX_STS_OK);
  uint32_t before = j.cur_write_location();
  EXPECT_EQ(j.Delete(&a, 8), QBX_STS_NOFLUSH);
  EXPECT_EQ(j.cur_write_location(), before);  // no marker
  EXPECT_EQ(j.Delete(&a, 2), QBX_STS_OK);
  EXPECT_NE(j.cur_write_location(), before);
  EXPECT_EQ(j.nr_active_records(), 2u);
  ASSERT_GT(Flush(j), 0);
  {
    jnlcore::Journal again(&st, st.segments(), 20);
    again.Scan();
    EXPECT_EQ(again.nr_active_entries(), 2u);
    EXPECT_EQ(again.nr_active_records(), 2u);
    qbx_status_t sts;
    ReadBack(again, a, 2, &sts);
    EXPECT_EQ(sts, JNL_STS_RNF);
    EXPECT_EQ(ReadBack(again, a, 1), "a1");
  }
  EXPECT_EQ(j.Delete(&a, jnlcore::kAllClasses), QBX_STS_OK);
  EXPECT_EQ(j.Delete(&b, jnlcore::kAllClasses), QBX_STS_OK);
  EXPECT_EQ(j.nr_active_entries(), 0u);
  ASSERT_GT(Flush(j), 0);
  jnlcore::Journal again(&st, st.segments(), 20);
  again.Scan();
  EXPECT_EQ(again.nr_active_entries(), 0u);
  EXPECT_EQ(again.nr_free_segments(), 20);  // the segment with only deleted records is free again
  EXPECT_EQ(again.next_entry_nr(), 3u);     // entry numbers go on after those found
}

// Opened with one segment left free and none yet taken for writing, a
// delete still writes its marker there: the deletion holds after a restart.
TEST(JournalCore, ADeleteMarkerTakesTheLastFreeSegment) {
  MemStore st({20});
  jnl_je_id_t a = {0, 0};
  ASSERT_NO_FATAL_FAILURE(WriteEntryAndFlush(st, &a, {"a1", "a2"}));
  const uint32_t used = jnlcore::Unpack(a.record_1_location).segment;
  {
    // The same files seen with one segment more than the one written.
    jnlcore::Journal j(&st, {used + 1}, used + 1);
    j.Scan();
    ASSERT_EQ(j.nr_free_segments(), 1);
    ASSERT_EQ(j.nr_active_records(), 2u);
    EXPECT_EQ(j.Delete(&a, 2), QBX_STS_OK);
    EXPECT_GT(Flush(j), 0);  // the marker is there to flush
  }
  jnlcore::Journal again(&st, {used + 1}, used + 1);
  again.Scan();
  EXPECT_EQ(again.nr_active_records(), 1u);
  qbx_status_t sts;
  ReadBack(again, a, 2, &sts);
  EXPECT_EQ(sts, JNL_STS_RNF);
  EXPECT_EQ(ReadBack(again, a, 1), "a1");
}

TEST(JournalCore, SegmentsOfDeletedRecordsAreReused) {
  MemStore st({14});
  jnlcore::Journal j(&st, st.segments(), 14);
  j.Scan();
  // Far more than the journal holds, entry by entry deleted after writing.
  for (int i = 0; i < 200; ++i) {
    jnl_je_id_t id = {0, 0};
    ASSERT_EQ(WriteRecord(j, &id, 1, Bytes(5000, i)), QBX_STS_OK) << i;
    ASSERT_EQ(j.Delete(&id, jnlcore::kAllClasses), QBX_STS_OK);
  }
  EXPECT_GE(j.nr_free_segments(), 12);
  jnl_je_id_t keep = {0, 0};
  ASSERT_EQ(WriteRecord(j, &keep, 1, "kept"), QBX_STS_OK);
  ASSERT_GT(Flush(j), 0);
  jnlcore::Journal again(&st, st.segments(), 14);
  again.Scan();
  EXPECT_EQ(again.nr_active_entries(), 1u);
  EXPECT_EQ(ReadBack(again, keep, 1), "kept");
}

TEST(JournalCore, FullJournal) {
  MemStore st({14});
  jnlcore::Journal j(&st, st.segments(), 14);
  j.Scan();
  qbx_status_t sts = QBX_STS_OK;
  int written = 0;
  while (sts == QBX_STS_OK && written < 100) {
    jnl_je_id_t id = {0, 0};
    sts = WriteRecord(j, &id, 1, Bytes(8000, written));
    if (sts == QBX_STS_OK) ++written;
  }
  EXPECT_EQ(sts, QBX_STS_JOUFILFUL);
  EXPECT_LT(written, 20);
  uint32_t next = j.next_entry_nr();
  jnl_je_id_t id = {0, 0};
  EXPECT_EQ(WriteRecord(j, &id, 1, "x"), QBX_STS_JOUFILFUL);
  EXPECT_EQ(j.next_entry_nr(), next);  // no entry number used up
  // A record longer than its 16-bit length can describe is refused.
  std::string big(70000, 'x');
  EXPECT_EQ(WriteRecord(j, &id, 1, big), QBX_STS_INVBUFLEN);
}

TEST(JournalCore, FlushTickets) {
  MemStore st({20});
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  int32_t ticket = 0;
  bool start = true;
  EXPECT_EQ(j.RequestFlush(&ticket, &start), QBX_STS_NOFLUSH);
  EXPECT_EQ(ticket, 1);
  EXPECT_FALSE(start);
  jnl_je_id_t id = {0, 0};
  ASSERT_EQ(WriteRecord(j, &id, 1, "r"), QBX_STS_OK);
  int writes = st.writes();
  ASSERT_EQ(j.RequestFlush(&ticket, &start), QBX_STS_OK);
  EXPECT_TRUE(start);
  int32_t second = 0;
  ASSERT_EQ(j.RequestFlush(&second, &start), QBX_STS_OK);
  EXPECT_FALSE(start);  // one flush serves both requests
  EXPECT_EQ(second, ticket);
  EXPECT_EQ(st.writes(), writes);  // nothing written before the flush starts
  EXPECT_EQ(j.StartFlush(), ticket);
  EXPECT_EQ(st.writes(), writes + 1);
  EXPECT_EQ(j.RequestFlush(&second, &start), QBX_STS_NOFLUSH);
  EXPECT_EQ(second, ticket + 1);
}

// A write that the index refuses (an entry it does not know) writes
// nothing, yet counts as a write since the last flush: the next flush
// request starts a flush, which writes the blocks again.
TEST(JournalCore, AWriteTheIndexRefusesStillCountsForTheNextFlush) {
  MemStore st({20});
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  jnl_je_id_t id = {0, 0};
  ASSERT_EQ(WriteRecord(j, &id, 1, "r"), QBX_STS_OK);
  ASSERT_GT(Flush(j), 0);
  const uint32_t records = j.nr_active_records();
  jnl_je_id_t unknown = {id.entry_nr + 5, id.record_1_location};
  EXPECT_EQ(WriteRecord(j, &unknown, 1, "lost"), JNL_STS_RNF);
  EXPECT_EQ(j.nr_active_records(), records);
  const int writes = st.writes();
  int32_t ticket = 0;
  bool start = false;
  EXPECT_EQ(j.RequestFlush(&ticket, &start), QBX_STS_OK);
  EXPECT_TRUE(start);
  EXPECT_EQ(j.StartFlush(), ticket);
  EXPECT_EQ(st.writes(), writes + 1);
  EXPECT_EQ(ReadBack(j, unknown, 1), "");
}

// The block where a record ends names, once the record is complete, the
// place after it; a record whose block still names its start was not
// completed and is dropped.
// A fresh journal of the store gets two entries of a record each, flushed;
// `*b_start` is where the second one's header lies.
void WriteTwoEntries(MemStore& st, const std::string& first, const std::string& second, jnl_je_id_t* a,
                     jnl_je_id_t* b, uint32_t* b_start) {
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  ASSERT_EQ(WriteRecord(j, a, 1, first), QBX_STS_OK);
  *b_start = j.cur_write_location();
  ASSERT_EQ(WriteRecord(j, b, 1, second), QBX_STS_OK);
  ASSERT_GT(Flush(j), 0);
}

TEST(JournalCore, ARecordNotCompletedIsDropped) {
  MemStore st({20});
  jnl_je_id_t a = {0, 0}, b = {0, 0};
  uint32_t b_start = 0;
  ASSERT_NO_FATAL_FAILURE(WriteTwoEntries(st, "complete", "cut short", &a, &b, &b_start));
  uint8_t* block = st.Segment(1, jnlcore::Unpack(b_start).segment);
  jnlcore::BlockHeader h = jnlcore::ReadBlockHeader(block);
  h.restart_write_location = b_start;
  jnlcore::WriteBlockHeader(block, h);
  jnlcore::Journal again(&st, st.segments(), 20);
  again.Scan();
  EXPECT_EQ(ReadBack(again, a, 1), "complete");
  qbx_status_t sts;
  ReadBack(again, b, 1, &sts);
  EXPECT_EQ(sts, JNL_STS_RNF);
  EXPECT_EQ(again.restart_write_location(), b_start);
  EXPECT_EQ(again.next_entry_nr(), 3u);  // its header was found: its number is not handed out again
}

// Entry numbers go on after the highest one of any record header the scan
// finds, also of a record it does not take: one not completed, one cut
// short by a block never written in its segment's life or by a segment
// missing between two.
TEST(JournalCore, EntryNumbersGoOnAfterEveryHeaderFound) {
  const std::string big = Bytes(20000, 4);  // reaches into a second segment
  const struct {
    const char* name;
    // Damages the store after entry 1 ("first") and entry 2 (`big`, its
    // header at `b_start`) were written and flushed.
    void (*damage)(MemStore& st, uint32_t b_start);
  } cases[] = {
      {"not completed",
       [](MemStore& st, uint32_t b_start) {
         // Every block of the record still names its start.
         for (uint32_t seg = 1; seg <= 2; ++seg)
           for (uint32_t blk = 1; blk <= jnlcore::kSegBlocks; ++blk) {
             uint8_t* b = st.Segment(1, seg) + (blk - 1) * jnlcore::kBlockBytes;
             jnlcore::BlockHeader h = jnlcore::ReadBlockHeader(b);
             if (h.segment_id == 0xDEADD0D0 || h.segment_id == 0x7C7C7C7C) continue;
             h.restart_write_location = b_start;
             jnlcore::WriteBlockHeader(b, h);
           }
       }},
      {"cut short by a block never written",
       [](MemStore& st, uint32_t b_start) {
         uint8_t* b = st.Segment(1, jnlcore::Unpack(b_start).segment) + 3 * jnlcore::kBlockBytes;
         jnlcore::BlockHeader h = jnlcore::ReadBlockHeader(b);
         h.segment_id = 0x7C7C7C7C;
         jnlcore::WriteBlockHeader(b, h);
       }},
      {"cut short by a missing segment",
       [](MemStore& st, uint32_t b_start) {
         // The segment after the record's first one carries an id two on.
         uint8_t* seg = st.Segment(1, jnlcore::Unpack(b_start).segment + 1);
         for (uint32_t blk = 1; blk <= jnlcore::kSegBlocks; ++blk) {
           uint8_t* b = seg + (blk - 1) * jnlcore::kBlockBytes;
           jnlcore::BlockHeader h = jnlcore::ReadBlockHeader(b);
           if (h.segment_id != 4) continue;
           h.segment_id = 6;
           jnlcore::WriteBlockHeader(b, h);
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemStore st({20});
    jnl_je_id_t a = {0, 0}, b = {0, 0};
    uint32_t b_start = 0;
    ASSERT_NO_FATAL_FAILURE(WriteTwoEntries(st, "first", big, &a, &b, &b_start));
    ASSERT_EQ(b.entry_nr, 2u);
    ASSERT_EQ(jnlcore::Unpack(b_start).segment, jnlcore::Unpack(a.record_1_location).segment);
    c.damage(st, b_start);
    jnlcore::Journal again(&st, st.segments(), 20);
    again.Scan();
    EXPECT_EQ(ReadBack(again, a, 1), "first");
    qbx_status_t sts;
    ReadBack(again, b, 1, &sts);
    EXPECT_EQ(sts, JNL_STS_RNF);
    EXPECT_EQ(again.nr_active_entries(), 1u);
    EXPECT_EQ(again.next_entry_nr(), 3u);
    jnl_je_id_t c_id = {0, 0};
    ASSERT_EQ(WriteRecord(again, &c_id, 1, "next"), QBX_STS_OK);
    EXPECT_EQ(c_id.entry_nr, 3u);
  }
}

// A segment given up before the newest block was written is prehistory: a
// record that continues from it into a live segment is skipped, and the
// scan starts at the first record start of the first live segment.
TEST(JournalCore, ARecordContinuingFromPrehistoryIsSkipped) {
  MemStore st({20});
  jnl_je_id_t a = {0, 0}, b = {0, 0};
  uint32_t b_start = 0;
  ASSERT_NO_FATAL_FAILURE(WriteTwoEntries(st, Bytes(20000, 6), "after", &a, &b, &b_start));
  const uint32_t live = jnlcore::Unpack(b_start).segment;
  ASSERT_NE(live, jnlcore::Unpack(a.record_1_location).segment);  // a reaches into b's segment
  for (uint32_t blk = 1; blk <= jnlcore::kSegBlocks; ++blk) {
    uint8_t* block = st.Segment(1, live) + (blk - 1) * jnlcore::kBlockBytes;
    jnlcore::BlockHeader h = jnlcore::ReadBlockHeader(block);
    if (h.segment_id != 4) continue;
    h.current_earliest_segment_id = 4;
    jnlcore::WriteBlockHeader(block, h);
  }
  jnlcore::Journal again(&st, st.segments(), 20);
  again.Scan();
  EXPECT_EQ(again.UsedSegmentIds(), std::vector<uint32_t>{4});
  EXPECT_EQ(again.nr_free_segments(), 19);
  ExpectNotFound(again, a, 1);
  EXPECT_EQ(ReadBack(again, b, 1), "after");
  EXPECT_EQ(again.nr_active_records(), 1u);
}

// The delete marker of an entry in a later segment than its records: the
// scan inserts the records and destroys them again; the entry goes, and its
// segment is freed by the last pass over the empty segments.
TEST(JournalCore, AMarkerInALaterSegmentDestroysTheRecordsBeforeIt) {
  MemStore st({20});
  jnl_je_id_t a = {0, 0}, b = {0, 0};
  {
    jnlcore::Journal j(&st, st.segments(), 20);
    j.Scan();
    ASSERT_EQ(WriteRecord(j, &a, 1, Bytes(32 * jnlcore::kDataBytes - 16, 8)), QBX_STS_OK);  // fills segment 3
    ASSERT_EQ(WriteRecord(j, &b, 1, "b"), QBX_STS_OK);
    ASSERT_EQ(j.Delete(&a, jnlcore::kAllClasses), QBX_STS_OK);
    ASSERT_GT(Flush(j), 0);
  }
  jnlcore::Journal again(&st, st.segments(), 20);
  again.Scan();
  EXPECT_EQ(again.nr_active_entries(), 1u);
  EXPECT_EQ(again.nr_active_records(), 1u);
  ExpectNotFound(again, a, 1);
  EXPECT_EQ(ReadBack(again, b, 1), "b");
  EXPECT_EQ(again.UsedSegmentIds(), std::vector<uint32_t>{4});
  EXPECT_EQ(again.nr_free_segments(), 19);
}

TEST(JournalCore, RepeatedSegmentIdsAreDropped) {
  MemStore st({20});
  jnl_je_id_t a = {0, 0};
  ASSERT_NO_FATAL_FAILURE(WriteEntryAndFlush(st, &a, {"a"}));
  jnlcore::Location l = jnlcore::Unpack(a.record_1_location);
  uint32_t other = l.segment == 1 ? 2 : 1;
  std::memcpy(st.Segment(1, other), st.Segment(1, l.segment), jnlcore::kSegBytes);
  jnlcore::Journal again(&st, st.segments(), 20);
  again.Scan();
  EXPECT_EQ(again.nr_active_entries(), 0u);
  EXPECT_EQ(again.nr_used_segments(), 0);
  EXPECT_EQ(again.nr_free_segments(), 18);  // both copies are out until the next open
}

// Every block a segment wrote under one id carries another, and names
// another earliest id, as a journal whose ids went on for long does.
void RenumberSegments(MemStore& st, uint32_t segments, uint32_t from, uint32_t to) {
  for (uint32_t seg = 1; seg <= segments; ++seg)
    for (uint32_t blk = 1; blk <= jnlcore::kSegBlocks; ++blk) {
      uint8_t* b = st.Segment(1, seg) + (blk - 1) * jnlcore::kBlockBytes;
      jnlcore::BlockHeader h = jnlcore::ReadBlockHeader(b);
      if (h.segment_id == 0xDEADD0D0 || h.segment_id - from > 1) continue;
      h.segment_id = h.segment_id - from + to;
      h.current_earliest_segment_id = h.current_earliest_segment_id - from + to;
      jnlcore::WriteBlockHeader(b, h);
    }
}

// Segment ids are ordered by their signed difference wherever they lie:
// ids past the middle of their range, and two on either side of it, are
// live segments like any others.
TEST(JournalCore, SegmentIdsPastTheMiddleOfTheirRange) {
  const std::string big = Bytes(20000, 9);  // segments 1 and 2, ids 3 and 4
  for (uint32_t first : {0x80000003u, 0x7FFFFFFFu}) {
    SCOPED_TRACE(first);
    MemStore st({20});
    jnl_je_id_t a = {0, 0}, b = {0, 0};
    uint32_t b_start = 0;
    ASSERT_NO_FATAL_FAILURE(WriteTwoEntries(st, big, "second", &a, &b, &b_start));
    RenumberSegments(st, 2, 3, first);
    jnlcore::Journal again(&st, st.segments(), 20);
    again.Scan();
    EXPECT_EQ(again.UsedSegmentIds(), (std::vector<uint32_t>{first, first + 1}));
    EXPECT_EQ(ReadBack(again, a, 1), big);
    EXPECT_EQ(ReadBack(again, b, 1), "second");
    EXPECT_EQ(again.next_segment_id(), first + 3);
  }
}

// A damaged block 1 that names an earliest id later than every segment on
// disk gives them all up; the segments written from then on get ids after
// it, so that the same block does not give them up at the next open.
TEST(JournalCore, SegmentsWrittenAfterADamagedEarliestIdSurviveTheNextOpen) {
  MemStore st({20});
  jnl_je_id_t a = {0, 0};
  ASSERT_NO_FATAL_FAILURE(WriteEntryAndFlush(st, &a, {Bytes(20000, 10)}));  // segments 1 and 2, ids 3 and 4
  jnlcore::BlockHeader h = jnlcore::ReadBlockHeader(st.Segment(1, 2));
  ASSERT_EQ(h.segment_id, 4u);
  h.current_earliest_segment_id = 10;
  jnlcore::WriteBlockHeader(st.Segment(1, 2), h);
  jnl_je_id_t b = {0, 0};
  {
    jnlcore::Journal j(&st, st.segments(), 20);
    j.Scan();
    EXPECT_EQ(j.nr_used_segments(), 0);
    EXPECT_EQ(j.next_segment_id(), 12u);
    ASSERT_EQ(WriteRecord(j, &b, 1, "after the damage"), QBX_STS_OK);
    ASSERT_GT(Flush(j), 0);
    ASSERT_EQ(jnlcore::Unpack(b.record_1_location).segment, 1u);  // segment 2 keeps the damaged block
  }
  jnlcore::Journal again(&st, st.segments(), 20);
  again.Scan();
  EXPECT_EQ(ReadBack(again, b, 1), "after the damage");
  EXPECT_EQ(again.UsedSegmentIds(), std::vector<uint32_t>{13});
}

// A record whose header carries the record number 0 is inserted as an
// append to its entry: it takes the number after the entry's last record.
TEST(JournalCore, ARecordNumberedZeroIsAppendedToItsEntry) {
  MemStore st({20});
  jnl_je_id_t a = {0, 0};
  ASSERT_NO_FATAL_FAILURE(WriteEntryAndFlush(st, &a, {"one", "two"}));
  const jnlcore::Location l = jnlcore::Unpack(a.record_1_location);
  uint8_t* second = st.Segment(1, l.segment) + l.offset + jnlcore::kHeaderBytes + 3;
  jnlcore::RecordHeader h = jnlcore::DecodeHeader(second);
  ASSERT_EQ(h.record_nr, 2u);
  h.record_nr = 0;
  jnlcore::EncodeHeader(h, second);
  jnlcore::Journal again(&st, st.segments(), 20);
  again.Scan();
  EXPECT_EQ(again.nr_active_records(), 2u);
  EXPECT_EQ(ReadBack(again, a, 1), "one");
  EXPECT_EQ(ReadBack(again, a, 2), "two");
}

// Records flushed before a crash are found again, whole; a write cut short
// leaves nothing that reads wrong. The cut falls at every kind of place:
// inside a block header, a record header, a record's data, a segment close.
TEST(JournalCore, CrashCutsAWriteShort) {
  const int kRecords = 40;
  auto run = [&](MemStore& st, std::vector<Written>* out, std::vector<uint64_t>* flushed_at) {
    jnlcore::Journal j(&st, st.segments(), 40);
    j.Scan();
    std::mt19937 rnd(7);
    std::vector<jnl_je_id_t> open;
    for (int i = 0; i < kRecords; ++i) {
      Written w{{0, 0}, 1u << (i % 3), Bytes(rnd() % 3000 + (i % 7 == 0 ? 9000 : 0), i)};
      if (!open.empty() && i % 3 == 1) w.id = open.back();
      if (WriteRecord(j, &w.id, w.record_class, w.data) != QBX_STS_OK) break;
      if (w.id.entry_nr != 0 && (open.empty() || !jnl_same_je_id_cpp(open.back(), w.id))) open.push_back(w.id);
      out->push_back(w);
      Flush(j);
      flushed_at->push_back(st.bytes_written());
    }
  };
  MemStore whole({40});
  std::vector<Written> all;
  std::vector<uint64_t> flushed_at;
  run(whole, &all, &flushed_at);
  ASSERT_EQ(all.size(), static_cast<size_t>(kRecords));
  std::mt19937 rnd(11);
  std::vector<uint64_t> cuts = {0, 1, 13, 14, 512, 513};
  for (int i = 0; i < 60; ++i) cuts.push_back(rnd() % (flushed_at.back() + 1));
  for (uint64_t cut : cuts) {
    SCOPED_TRACE(cut);
    MemStore st({40});
    st.CutAfter(cut);
    std::vector<Written> w;
    std::vector<uint64_t> at;
    run(st, &w, &at);
    jnlcore::Journal after(&st, st.segments(), 40);
    after.Scan();
    // Every record in the journal reads as written, once.
    std::vector<int> found(all.size(), 0);
    for (size_t r = 0; r < all.size(); ++r) {
      qbx_status_t sts;
      uint16_t nr = 0;
      for (size_t k = 0; k <= r; ++k)
        if (jnl_same_je_id_cpp(all[k].id, all[r].id)) ++nr;
      std::string back = ReadBack(after, all[r].id, nr, &sts);
      if (sts == QBX_STS_OK) {
        EXPECT_EQ(back, all[r].data) << r;
        found[r] = 1;
      }
      if (flushed_at[r] <= cut) {
        EXPECT_EQ(sts, QBX_STS_OK) << "flushed record " << r << " lost";
      }
    }
    uint32_t ctx = 0, len, cls;
    jnl_je_id_t id;
    uint16_t nr;
    size_t n = 0;
    while (after.ReadNext(&ctx, &id, &nr, 0, nullptr, &len, &cls) == QBX_STS_OK) ++n;
    size_t expected = 0;
    for (int f : found) expected += f;
    EXPECT_EQ(n, expected);
    // The journal goes on from there (the disk writes again): a new record
    // survives the next open.
    st.CutAfter(UINT64_MAX);
    jnl_je_id_t more = {0, 0};
    ASSERT_EQ(WriteRecord(after, &more, 1, "after the crash"), QBX_STS_OK);
    ASSERT_GT(Flush(after), 0);
    jnlcore::Journal again(&st, st.segments(), 40);
    again.Scan();
    EXPECT_EQ(ReadBack(again, more, 1), "after the crash");
    EXPECT_EQ(again.nr_active_records(), expected + 1);
  }
}


// Writes a record of a new entry and flushes; the flush's ticket, -1 when
// it failed.
int32_t WriteAndFlush(jnlcore::Journal& j, const std::string& data) {
  jnl_je_id_t id = {0, 0};
  return WriteRecord(j, &id, 1, data) == QBX_STS_OK ? Flush(j) : -1;
}

// A read notes in its buffer the file object of the disk it reads from
// (the buffer's p_jnlfil), as a write does: after the start-up scan has
// read the segments of both disks, buffers name each disk's file.
TEST(JournalCore, AReadNotesTheFileOfItsDiskInItsBuffer) {
  static knl_handle_t files[2] = {};
  struct TwoFiles : MemStore {
    using MemStore::MemStore;
    knl_handle_t* File(uint32_t disk) override { return disk >= 1 && disk <= 2 ? &files[disk - 1] : nullptr; }
  };
  TwoFiles st({3, 3});
  jnlcore::Journal j(&st, st.segments(), 6);
  j.Scan();
  ASSERT_GE(st.reads().size(), 6u);
  int of[2] = {0, 0};
  for (int b = 0; b < jnlcore::kIoBuffers; ++b)
    for (int d = 0; d < 2; ++d)
      if (jnlcore::Journal::LastIoFile(b) == &files[d]) ++of[d];
  EXPECT_GE(of[0], 1);
  EXPECT_GE(of[1], 1);
  EXPECT_LE(of[0] + of[1], static_cast<int>(st.reads().size()));
}

// A store whose writes complete later, as the journal files' do: each
// write of a buffer is kept with the completion record the journal gave,
// its status block pending, until the test completes it as the kernel's
// completion event does.
class AsyncStore : public MemStore {
 public:
  using MemStore::MemStore;
  struct Pending {
    uint32_t segment, lo, hi;
    knl_jnl_iosb_t* iosb;
    knl_jnl_synch_data_t* synch;
    knl_jnl_synch_data_t seen;  // the record as filled for the call
    int32_t buffer_index;
  };
  qbx_status_t WriteBuffer(uint32_t disk, uint32_t segment, uint32_t lo, uint32_t hi, const uint8_t* blocks,
                           knl_jnl_iosb_t* iosb, knl_jnl_synch_data_t* synch, int32_t buffer_index) override {
    const qbx_status_t sts = WriteBlocks(disk, segment, lo, hi, blocks);
    synch->p_jnlfil = &file_;
    iosb->iosb[0] = 0;
    pending.push_back({segment, lo, hi, iosb, synch, *synch, buffer_index});
    all.push_back(pending.back());
    return sts;
  }
  void FlushDone(int32_t ticket) override { done.push_back(ticket); }
  // Completes the oldest write still pending.
  void CompleteOldest() {
    Pending p = pending.front();
    pending.erase(pending.begin());
    knl_jnl_check_io_done(p.synch->p_flush_iosb, p.synch->p_jnlfil, p.synch->buffer_index);
    p.synch->completion_fnc(p.synch->completion_par);
  }
  std::vector<Pending> pending, all;
  std::vector<int32_t> done;
  knl_handle_t file_ = {};
};

// A journal open for long goes on past the largest ticket into the
// negative ones, and never gives a flush the ticket 0: every flush is told.
TEST(JournalCore, FlushTicketsGoOnPastTheLargestNumberAndNeverTakeZero) {
  AsyncStore st({20});
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  std::vector<int32_t> given;
  auto flush = [&](const char* data) {
    given.push_back(WriteAndFlush(j, data));
    while (!st.pending.empty()) st.CompleteOldest();
  };
  j.SetNextTicket(INT32_MAX);
  flush("a");
  flush("b");
  j.SetNextTicket(-2);
  flush("c");
  flush("d");
  flush("e");
  const std::vector<int32_t> expected = {INT32_MAX, INT32_MIN, -2, -1, 1};
  EXPECT_EQ(given, expected);
  EXPECT_EQ(st.done, expected);
}

// Each write of a buffer goes to the store with the buffer's completion
// record filled (its file object, status block, the journal's completion
// routine and parameter, the buffer's index) and covers blocks of that
// buffer alone, 32 at most; a flush is told only when the writes of every
// buffer before it have completed: a segment closed while its first write
// was on its way is written to its end by that write's completion, and the
// flush of the next segment waits for it, though its own write completed
// first.
TEST(JournalCore, AFlushIsToldWhenTheWritesOfEveryBufferBeforeItHaveCompleted) {
  AsyncStore st({20});
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  const int32_t t1 = WriteAndFlush(j, "first");
  ASSERT_EQ(st.pending.size(), 1u);
  const AsyncStore::Pending w1 = st.pending[0];
  EXPECT_EQ(w1.lo, 1u);
  EXPECT_EQ(w1.hi, 1u);
  EXPECT_EQ(w1.seen.p_jnlfil, &st.file_);
  EXPECT_EQ(w1.seen.p_flush_iosb, w1.iosb);
  EXPECT_NE(w1.seen.completion_fnc, nullptr);
  EXPECT_NE(w1.seen.completion_par, nullptr);
  EXPECT_EQ(w1.seen.buffer_index, w1.buffer_index);
  EXPECT_GE(w1.buffer_index, 0);
  EXPECT_LT(w1.buffer_index, jnlcore::kIoBuffers);
  EXPECT_EQ(knl_jnl_io_pending(w1.iosb), 1);
  // The first segment fills up while its write is on its way: nothing more
  // is written of it yet. The next segment's flush writes that one's blocks.
  for (int i = 0; i < 40; ++i) {
    jnl_je_id_t more = {0, 0};
    ASSERT_EQ(WriteRecord(j, &more, 1, Bytes(450, i)), QBX_STS_OK);
  }
  const int32_t t2 = Flush(j);
  ASSERT_EQ(st.pending.size(), 2u);
  EXPECT_NE(st.pending[1].segment, w1.segment);
  EXPECT_NE(st.pending[1].buffer_index, w1.buffer_index);
  EXPECT_TRUE(st.done.empty());
  st.CompleteOldest();  // the first write: the rest of its segment follows
  ASSERT_EQ(st.pending.size(), 2u);
  EXPECT_EQ(st.pending[1].segment, w1.segment);
  EXPECT_EQ(st.pending[1].lo, 1u);  // the block that was being filled, again
  EXPECT_EQ(st.pending[1].hi, 32u);
  EXPECT_TRUE(st.done.empty());
  st.CompleteOldest();  // the second segment's write
  EXPECT_TRUE(st.done.empty()) << "a flush was told before an earlier segment's blocks were written";
  st.CompleteOldest();
  EXPECT_EQ(st.done, (std::vector<int32_t>{t1, t2}));
  for (const AsyncStore::Pending& w : st.all) {
    EXPECT_LE(w.hi - w.lo + 1, jnlcore::kSegBlocks);
    EXPECT_GE(w.lo, 1u);
  }
}

// A later flush on the write buffer while its write is on its way replaces
// the ticket not yet told; the write that completes writes what was added
// meanwhile, from the block it left off at, and the last ticket is told
// once that is done.
TEST(JournalCore, AFlushDuringAWriteIsWrittenByItsCompletion) {
  AsyncStore st({20});
  jnlcore::Journal j(&st, st.segments(), 20);
  j.Scan();
  WriteAndFlush(j, Bytes(600, 1));
  ASSERT_EQ(st.pending.size(), 1u);
  EXPECT_EQ(st.pending[0].hi, 2u);
  jnl_je_id_t more = {0, 0};
  ASSERT_EQ(WriteRecord(j, &more, 1, Bytes(600, 2)), QBX_STS_OK);
  const int32_t t2 = Flush(j);
  EXPECT_EQ(st.pending.size(), 1u);  // nothing started while the write is on its way
  st.CompleteOldest();
  ASSERT_EQ(st.pending.size(), 1u);
  EXPECT_EQ(st.pending[0].lo, 2u);
  EXPECT_EQ(st.pending[0].hi, 3u);
  EXPECT_TRUE(st.done.empty());
  st.CompleteOldest();
  EXPECT_EQ(st.done, (std::vector<int32_t>{t2}));
  EXPECT_TRUE(st.pending.empty());
}

}  // namespace
