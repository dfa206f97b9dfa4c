// The journal's record stream and its in-memory index, over a store that
// reads whole segments and writes runs of blocks. The files behind a store
// are jnl_man's; tests and the fuzz target give it segments in memory.
//
// Nothing read from the store is trusted: block header values, record
// lengths, entry ids and locations are checked against the segments the
// journal has before they are used; what cannot be trusted is dropped.
#pragma once

#include <stdint.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "router/lib/journal/jnl.h"
#include "router/lib/kernel/knl_jnl.h"

namespace jnlcore {

constexpr uint32_t kBlockBytes = 512;
constexpr uint32_t kSegBlocks = 32;
constexpr uint32_t kSegBytes = kBlockBytes * kSegBlocks;  // 16384
static_assert(kSegBytes == JNL_SEGMENT_BYTES);
constexpr uint32_t kDataBytes = 498;                      // data area of a block
constexpr uint32_t kHeaderBytes = 16;                     // record header
constexpr uint32_t kFillWord = 0xDEADD0D0;                // id of a formatted, never written segment
constexpr uint8_t kFillByte = 0x7C;                       // what formatting and a new write segment hold
constexpr uint16_t kNeverWritten = 0xFFFF;                // first_record_block_offset of such a block 1
constexpr uint16_t kDeleteMarker = 0xFFFF;                // record_nr of a delete marker
constexpr uint32_t kAllClasses = 0xFFFFFFFF;
// I/O buffers of a segment each, shared by every journal of the process.
constexpr int kIoBuffers = 32;

struct Location {
  uint32_t disk;     // 1 to 16
  uint32_t segment;  // 1 to 16383
  uint32_t offset;   // 0 to 16383
};
inline uint32_t Pack(const Location& l) {
  return (((l.disk - 1) & 0xF) << 28) | ((l.segment & 0x3FFF) << 14) | (l.offset & 0x3FFF);
}
inline Location Unpack(uint32_t p) { return {(p >> 28) + 1, (p >> 14) & 0x3FFF, p & 0x3FFF}; }
// A location as traces show it, "[disk,segment,offset]", and an entry id:
// "<prefix> Entry_Nr: <number> at <location of its first record>".
std::string LocationText(uint32_t packed);
std::string JeIdText(const char* prefix, const jnl_je_id_t& id);
// Offset in a segment of position `pos` (1 to 498) of block `blk` (1 to 32).
inline uint32_t OffsetOf(uint32_t blk, uint32_t pos) { return (blk - 1) * kBlockBytes + 13 + pos; }
// The id that follows `v`; the fill word is never an id.
inline uint32_t SegSucc(uint32_t v) { return v == kFillWord - 1 ? v + 2 : v + 1; }
// Order of ids and entry numbers, which survives the wrap of 32 bits.
inline bool Before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }
// Segments that a record of `length` data bytes whose header begins at
// `offset` touches.
uint32_t NrSegmentsUsed(uint32_t length, uint32_t offset);

struct RecordHeader {
  uint32_t entry_nr = 0;
  uint32_t record_1_location = 0;
  uint16_t record_nr = 0;
  uint16_t record_length = 0;
  uint32_t record_class = 0;
};
void EncodeHeader(const RecordHeader& h, uint8_t out[kHeaderBytes]);
RecordHeader DecodeHeader(const uint8_t in[kHeaderBytes]);

// Fields of a data block in a segment image.
struct BlockHeader {
  uint32_t segment_id;
  uint32_t current_earliest_segment_id;
  uint32_t restart_write_location;
  uint16_t first_record_block_offset;
};
BlockHeader ReadBlockHeader(const uint8_t* block);
void WriteBlockHeader(uint8_t* block, const BlockHeader& h);
// A formatted segment: every block filled with 0x7C, block 1 starting with the
// fill word and never-written mark.
void FormatSegmentImage(uint8_t* image);

class Store {
 public:
  virtual ~Store() = default;
  // Reads segment `segment` of disk `disk` (16384 bytes).
  virtual qbx_status_t ReadSegment(uint32_t disk, uint32_t segment, uint8_t* image) = 0;
  // Writes blocks lo to hi (1 to 32) of the segment from `blocks` (block lo first).
  virtual qbx_status_t WriteBlocks(uint32_t disk, uint32_t segment, uint32_t lo, uint32_t hi, const uint8_t* blocks) {
    (void)disk, (void)segment, (void)lo, (void)hi, (void)blocks;
    return QBX_STS_JOUFILFUL;
  }
  // The write of an I/O buffer, `synch` its completion record (the store
  // fills its file object): a store whose writes complete later leaves
  // `iosb` pending and has `synch`'s routine run from the event loop when
  // the write is done; the default writes at once (WriteBlocks) and leaves
  // `iosb` complete, and the journal then goes on as the completion would.
  virtual qbx_status_t WriteBuffer(uint32_t disk, uint32_t segment, uint32_t lo, uint32_t hi, const uint8_t* blocks,
                                   knl_jnl_iosb_t* iosb, knl_jnl_synch_data_t* synch, int32_t buffer_index) {
    (void)synch, (void)buffer_index;
    const qbx_status_t sts = WriteBlocks(disk, segment, lo, hi, blocks);
    knl_jnl_set_io_done(iosb);
    return sts;
  }
  // Waits until the I/O of a buffer is done, and marks it complete.
  virtual void WaitForIo(knl_jnl_iosb_t* iosb, knl_handle_t* p_jnlfil, int32_t buffer_index) {
    knl_jnl_check_io_done(iosb, p_jnlfil, buffer_index);
  }
  // The same, waiting at most `timeout_ms`: false when the I/O is still in
  // progress then.
  virtual bool WaitForIoWithin(knl_jnl_iosb_t* iosb, knl_handle_t* p_jnlfil, int32_t buffer_index,
                               uint32_t timeout_ms) {
    return knl_jnl_wait_io_done(iosb, p_jnlfil, buffer_index, timeout_ms) != 0;
  }
  // The file object of a disk (1 to 16), none for a store without files.
  virtual knl_handle_t* File(uint32_t disk) {
    (void)disk;
    return nullptr;
  }
  // Flush `ticket` is done: every block written before it is on disk.
  virtual void FlushDone(int32_t ticket) { (void)ticket; }
  // Asked when the journal runs short of free segments: a store that can
  // grow its disks formats the new segments and hands them over with
  // Journal::AddSegments. The default cannot grow.
  virtual void GrabMoreDiskSpace(class Journal* journal) { (void)journal; }
};

// What a journal did since it was made: its owner adds the changes to the
// node's counters. Segments given to the journal when it is made are not
// counted here; those it gains by growing are.
struct Counters {
  uint32_t entries_cre = 0, entries_del = 0, records_cre = 0, records_del = 0;
  uint32_t disk_reads = 0, disk_writes = 0, blocks_written = 0, records_read = 0, rec_bytes_read = 0;
  uint32_t segments_got = 0, segments_freed = 0;
  uint32_t blocks_read = 0;
  // The journal's memory: segment elements, entries, records and the
  // pool buffers it holds (the segment it writes, those it read lately).
  uint32_t mem_bytes_got = 0, mem_bytes_freed = 0;
};

class Journal {
 public:
  // `segments` holds the segment count of each disk (at most 16 disks).
  Journal(Store* store, const std::vector<uint32_t>& segments, uint32_t max_segments);
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  ~Journal();

  // Rebuilds the index from the store (the start-up scan); run once.
  void Scan();

  qbx_status_t Write(jnl_je_id_t* p_je_id, uint32_t record_class, const jnl_buffer_descriptor_t* p_buflst);
  qbx_status_t Read(const jnl_je_id_t* p_je_id, uint16_t* p_record_number, const jnl_buffer_descriptor_t* p_buflst,
                    uint32_t* p_record_length, uint32_t* p_record_class);
  qbx_status_t ReadNext(uint32_t* p_context, jnl_je_id_t* p_je_id, uint16_t* p_record_number, uint32_t mask,
                        const jnl_buffer_descriptor_t* p_buflst, uint32_t* p_record_length, uint32_t* p_record_class);
  qbx_status_t Delete(const jnl_je_id_t* p_je_id, uint32_t classes);
  // Asks for a flush: the ticket it will report; QBX_STS_NOFLUSH when nothing
  // was written since the last one. `*p_start` is set when the caller must
  // run StartFlush (no flush was requested yet).
  qbx_status_t RequestFlush(int32_t* p_ticket, bool* p_start);
  // Writes what is outstanding of the write segment; the ticket that the
  // store's FlushDone reports once it and every block written before it
  // are on disk.
  int32_t StartFlush();
  // The ticket the next flush takes; the ones after it follow on (a
  // journal open for long goes past the largest number).
  void SetNextTicket(int32_t ticket) { ticket_ = ticket != 0 ? ticket : 1; }
  // Waits, at most `timeout_ms` each, for the I/O of the current write
  // buffer and of the current read buffer, as growing the files does
  // before it changes them; false when one is still in progress then.
  bool WaitForCurrentIo(uint32_t timeout_ms);
  // The file object of the last I/O of pool buffer b (0 to 31), its
  // p_jnlfil.
  static knl_handle_t* LastIoFile(int b);
  // Makes the writes still outstanding and waits for them, telling no
  // ticket: the journal closes.
  void EndWrites();
  // Makes the writes still outstanding and waits for them, then tells the
  // tickets now done (for a program that runs no event loop).
  void WaitForWrites() { FinishWrites(); }
  // The completion routine of a pool buffer's write (its parameter the
  // buffer).
  static void WriteCompletion(void* buffer);
  void Usage(uint32_t* max_bytes, uint32_t* total_bytes, uint32_t* used_bytes) const;

  uint32_t nr_active_entries() const { return static_cast<uint32_t>(entries_.size()); }
  uint32_t nr_active_records() const { return static_cast<uint32_t>(records_.size()); }
  uint32_t next_entry_nr() const { return next_entry_nr_; }
  uint32_t next_segment_id() const { return next_segment_id_; }
  uint32_t restart_write_location() const { return restart_write_location_; }
  uint32_t cur_write_location() const { return cur_write_location_; }
  int32_t nr_free_segments() const { return nr_free_; }
  int32_t nr_segments() const { return static_cast<int32_t>(nr_segments_); }
  uint32_t nr_disks() const { return static_cast<uint32_t>(disks_.size()); }
  // Segments of a disk (1 to 16), 0 for a disk the journal does not have.
  uint32_t disk_segments(uint32_t disk) const {
    return disk >= 1 && disk <= disks_.size() ? static_cast<uint32_t>(disks_[disk - 1].size()) : 0;
  }
  uint32_t max_segments() const { return max_segments_; }
  // The sequence number the next record follows (a long-lived engine's
  // journal reaches the wrap of the 32-bit sequence).
  void set_last_sequence(uint32_t seq) {
    uint64_t w = (write_nr_ & ~uint64_t{0xFFFFFFFF}) | seq;
    if (w < write_nr_) w += uint64_t{1} << 32;
    write_nr_ = w;
  }
  // A disk grown by `n` formatted segments: they join its free list.
  void AddSegments(uint32_t disk, uint32_t n);
  // Drops the segments of a disk above `keep`. None of them may be in use
  // (on the used list or being written); false, and nothing changes, when
  // one is.
  bool DropFreelistSegs(uint32_t disk, uint32_t keep);
  int32_t nr_used_segments() const { return static_cast<int32_t>(used_.size()); }
  // Segment ids of the used list, oldest first.
  std::vector<uint32_t> UsedSegmentIds() const;
  const Counters& counters() const { return counters_; }
  // Bytes of memory the journal holds now (all of them go with it).
  uint32_t memory_held() const { return counters_.mem_bytes_got - counters_.mem_bytes_freed; }
  // Highest segment number of a disk on the used list, -1 when none.
  int32_t HighestUsedSegment(uint32_t disk) const;

 private:
  struct Seg {
    uint32_t disk = 0, number = 0;
    uint32_t id = kFillWord;
    bool contains_records = false;
    uint32_t nr_entries = 0;
    bool on_used = false, on_free = false;
    std::list<int>::iterator used_it, free_it;
  };
  struct Entry {
    uint32_t entry_nr = 0, record_1_location = 0;
    int seg = -1;
    std::map<uint16_t, uint64_t> records;  // record number -> write number
  };
  struct Record {
    uint16_t nr = 0, length = 0;
    uint32_t record_class = 0, location = 0;
    uint64_t entry_key = 0;
  };
  static uint64_t Key(uint32_t entry_nr, uint32_t loc1) { return (uint64_t{entry_nr} << 32) | loc1; }

  int SegIndex(uint32_t packed) const;  // -1 when not a usable segment
  bool SegmentInUse(int g) const;
  int NextUsed(int g) const;
  void VacateSegment(int g);
  void JoinFreelist(int g);
  void UnlinkUsedElement(int g);
  int AllocateNextFreeSegment();
  // The segment g in memory, its blocks one after another: read from disk
  // when reading moves to it, with the next used segment read ahead.
  const uint8_t* GetReadBlockPtr(int g);
  // The I/O buffer of the process's pool for segment g: the one of this
  // journal that holds it, else the least recently chosen one that is not
  // a journal's current read or write buffer (one without records goes
  // first).
  int SelectSegBuff(int g);
  void ReadSegmentFromDisk(int b);
  void ReleaseBuffer(int b);
  // The image of the segment being written.
  uint8_t* WriteImage();
  // Forgets the segments read lately that `drop` names.
  template <typename P>
  void DropCached(P drop) {
    for (int b = 0; b < kIoBuffers; ++b)
      if (BufferSegment(b) >= 0 && drop(BufferSegment(b))) ReleaseBuffer(b);
  }
  // The segment buffer b of the pool holds for this journal, -1 none.
  int BufferSegment(int b) const;

  qbx_status_t Insert(uint32_t location, RecordHeader* h, bool from_scan);
  bool Destroy(const jnl_je_id_t& id, uint32_t classes, bool initialising);
  void LoseRecord(uint64_t seq, bool initialising);
  uint32_t SegmentsOf(const Record& r) const;
  qbx_status_t CopyOut(const Record& r, const jnl_buffer_descriptor_t* p_buflst, RecordHeader* h);

  void NewWriteSegment();
  void StartBlock();
  void Append(const uint8_t* p, uint32_t n, bool marker);
  void NextWriteBlock();
  void WriteStream(const RecordHeader& h, const jnl_buffer_descriptor_t* p_buflst);
  // Writes the outstanding blocks of pool buffer b (jnlint__write_to_disk);
  // with nothing outstanding, reports the tickets now done.
  void WriteToDisk(int b);
  bool IoPending(int b) const;
  void WaitForIo(int b);
  // Reports, oldest write buffer first, the tickets of buffers whose writes
  // are done, up to the first buffer with a write outstanding.
  void ReportTickets();
  // Waits for every write of this journal's buffers and writes what is
  // outstanding, until nothing is; then reports the tickets.
  void FinishWrites();

  // The start-up scan.
  void FindUsedSegments();
  void SortUsedSegments(uint32_t latest_earliest);
  void RescueRecords();

  Store* store_;
  // A segment's index: (disk - 1) * kDiskStride + (number - 1); it stays
  // the same while disks grow and shrink.
  static constexpr int kDiskStride = 16384;
  static int G(uint32_t disk, uint32_t number) { return static_cast<int>((disk - 1) * kDiskStride + number - 1); }
  Seg& S(int g) { return disks_[g / kDiskStride][g % kDiskStride]; }
  const Seg& S(int g) const { return disks_[g / kDiskStride][g % kDiskStride]; }
  template <typename F>
  void ForEachSegment(F f) {
    for (auto& d : disks_)
      for (Seg& s : d) f(s);
  }

  uint32_t max_segments_;
  std::vector<std::vector<Seg>> disks_;
  uint32_t nr_segments_ = 0;
  std::list<int> used_;
  std::vector<std::list<int>> free_;
  int32_t nr_free_ = 0;
  uint32_t free_diskidx_ = 1;

  std::map<uint64_t, Entry> entries_;
  // The records in write order, by a write number that never wraps. A
  // record's sequence number, the read context callers keep, is its low 32
  // bits (0 is never used: from 0xFFFFFFFF it goes on at 1, skipping the
  // numbers live records still have). A context names the live record that
  // has it, however old; else a place among the last 2^31 written, and one
  // after the last write names none. So the order holds however long a
  // record stays while the sequence wraps.
  std::map<uint64_t, Record> records_;
  uint64_t write_nr_ = 1;
  // The write number a read context names, or one past the last when it
  // lies after it.
  uint64_t WriteNrOf(uint32_t context) const;
  // The write number below `below` of the live record whose sequence
  // number is `seq`; 0 when none.
  uint64_t LiveWith(uint32_t seq, uint64_t below) const;

  uint32_t next_entry_nr_ = 1;
  uint32_t next_segment_id_ = 1;
  uint32_t restart_write_location_ = 0;
  uint32_t cur_write_location_ = 0;

  int cur_write_seg_ = -1;
  // The pool buffer the segment being written is in, -1 none.
  int cur_write_buf_ = -1;
  uint32_t cur_blk_ = 1, cur_pos_ = 1;
  // Buffers become write buffers in this order (their age for tickets).
  uint64_t write_bufs_ = 0;
  // A ticket of a flush with no write buffer, reported once all is written.
  int32_t loose_ticket_ = 0;
  uint32_t nr_unflushed_writes_ = 0;
  bool flush_requested_ = false;
  int32_t ticket_ = 1;

  // The pool buffer this journal reads from now, -1 none.
  int cur_read_buf_ = -1;
  bool read_failed_ = false;
  Counters counters_;
};

}  // namespace jnlcore
