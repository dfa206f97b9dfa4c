// The journal's record stream and index; see jnl_core.h.
#include "router/lib/journal/jnl_core.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "router/lib/kernel/knl.h"

namespace jnlcore {

std::string LocationText(uint32_t packed) {
  const Location l = Unpack(packed);
  char text[48];
  std::snprintf(text, sizeof text, "[%d,%d,%d]", static_cast<int>(l.disk), static_cast<int>(l.segment),
                static_cast<int>(l.offset));
  return text;
}

std::string JeIdText(const char* prefix, const jnl_je_id_t& id) {
  char text[512];
  std::snprintf(text, sizeof text, "%s Entry_Nr: %d at %s", prefix, static_cast<int>(id.entry_nr),
                LocationText(id.record_1_location).c_str());
  return text;
}

namespace {

uint32_t Get32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t Get16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void Put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// The segments journals read are held in a pool of buffers that every
// journal of the process shares. The read clock grows by one each time a
// buffer is chosen; a buffer is taken again by least recent choice, and one
// that holds no segment, or a segment without records, is preferred by an
// allowance of 1000 ticks.
constexpr int64_t kNoRecordsAllowance = 1000;
// A buffer's writes: blocks next_flush_start_block to next_flush_end_block
// are to be written (none while the end is 0), the ticket is reported once
// they are; flush_iosb shows a write or read in progress, and the
// completion record p_synch_data brings the end of a write back to the
// buffer (Journal::WriteCompletion). The record lives as long as the
// process, so that a completion that comes after its journal closed finds
// it.
struct IoBuffer {
  Journal* owner = nullptr;  // the_hsdptr
  int seg = -1;
  bool valid = false;
  uint32_t last_read_seq_nr = 0;
  std::vector<uint8_t> blocks;
  int32_t next_flush_start_block = 1;
  int32_t next_flush_end_block = 0;
  int32_t flush_ast_ticket_nr = 0;
  knl_jnl_iosb_t flush_iosb = {{1, 0}};
  knl_handle_t* p_jnlfil = nullptr;
  knl_jnl_synch_data_t synch_data = {};
  knl_jnl_synch_data_t* p_synch_data = &synch_data;
  int32_t buffer_index = 0;
  // When it became a journal's write buffer; 0: it holds no write.
  uint64_t write_order = 0;
};
struct IoPool {
  IoPool() {
    for (int b = 0; b < kIoBuffers; ++b) buf[b].buffer_index = b;
  }
  IoBuffer buf[kIoBuffers];
  uint32_t read_clock = 1;
  int journals = 0;
};
// The pool outlives every journal, also those still open when the process
// ends (their channels go after the objects of this file).
IoPool& Pool() {
  static IoPool& pool = *new IoPool;
  return pool;
}

}  // namespace

uint32_t NrSegmentsUsed(uint32_t length, uint32_t offset) {
  if (offset + length <= 15919) return 1;
  return ((offset / 512) + ((offset % 512) + length + 499) / 498 + 31) / 32;
}

void EncodeHeader(const RecordHeader& h, uint8_t out[kHeaderBytes]) {
  Put32(out, h.entry_nr);
  Put32(out + 4, h.record_1_location);
  Put16(out + 8, h.record_nr);
  Put16(out + 10, h.record_length);
  Put32(out + 12, h.record_class);
}

RecordHeader DecodeHeader(const uint8_t in[kHeaderBytes]) {
  RecordHeader h;
  h.entry_nr = Get32(in);
  h.record_1_location = Get32(in + 4);
  h.record_nr = Get16(in + 8);
  h.record_length = Get16(in + 10);
  h.record_class = Get32(in + 12);
  return h;
}

BlockHeader ReadBlockHeader(const uint8_t* block) {
  return {Get32(block), Get32(block + 4), Get32(block + 8), Get16(block + 12)};
}

void WriteBlockHeader(uint8_t* block, const BlockHeader& h) {
  Put32(block, h.segment_id);
  Put32(block + 4, h.current_earliest_segment_id);
  Put32(block + 8, h.restart_write_location);
  Put16(block + 12, h.first_record_block_offset);
}

void FormatSegmentImage(uint8_t* image) {
  std::memset(image, kFillByte, kSegBytes);
  for (uint32_t i = 0; i < kBlockBytes; i += 4) Put32(image + i, kFillWord);
  Put16(image + 12, kNeverWritten);
}

Journal::Journal(Store* store, const std::vector<uint32_t>& segments, uint32_t max_segments)
    : store_(store), max_segments_(max_segments) {
  uint32_t disks = static_cast<uint32_t>(std::min<size_t>(segments.size(), JNL_MAX_DISKS));
  free_.resize(disks);
  disks_.resize(disks);
  for (uint32_t d = 1; d <= disks; ++d) AddSegments(d, segments[d - 1]);
  counters_.segments_got = 0;
  ++Pool().journals;
}

void Journal::EndWrites() {
  // Closing reports no ticket; what was to be written still is, so that
  // nothing is in progress on a buffer that another journal takes.
  loose_ticket_ = 0;
  for (IoBuffer& io : Pool().buf)
    if (io.owner == this) io.flush_ast_ticket_nr = 0;
  FinishWrites();
}

Journal::~Journal() {
  IoPool& pool = Pool();
  EndWrites();
  for (int b = 0; b < kIoBuffers; ++b)
    if (pool.buf[b].owner == this) {
      ReleaseBuffer(b);
      pool.buf[b].last_read_seq_nr = 0;
    }
  // The buffers go when no journal is open any more.
  if (--pool.journals == 0)
    for (IoBuffer& io : pool.buf) std::vector<uint8_t>().swap(io.blocks);
}

void Journal::AddSegments(uint32_t disk, uint32_t n) {
  if (disk < 1 || disk > disks_.size()) return;
  std::vector<Seg>& list = disks_[disk - 1];
  // Segment numbers of a location hold 14 bits.
  uint32_t have = static_cast<uint32_t>(list.size());
  n = std::min<uint32_t>(n, kDiskStride - 1 - have);
  for (uint32_t s = have + 1; s <= have + n; ++s) {
    Seg e;
    e.disk = disk;
    e.number = s;
    list.push_back(e);
    JoinFreelist(G(disk, s));
    ++counters_.segments_got;
  }
  nr_segments_ += n;
  counters_.mem_bytes_got += n * static_cast<uint32_t>(sizeof(Seg));
  if (max_segments_ < nr_segments_) max_segments_ = nr_segments_;
}

bool Journal::DropFreelistSegs(uint32_t disk, uint32_t keep) {
  if (disk < 1 || disk > disks_.size()) return false;
  std::vector<Seg>& list = disks_[disk - 1];
  if (keep >= list.size()) return true;
  for (uint32_t s = keep + 1; s <= list.size(); ++s) {
    int g = G(disk, s);
    if (S(g).on_used || g == cur_write_seg_) return false;
  }
  for (uint32_t s = keep + 1; s <= list.size(); ++s) {
    int g = G(disk, s);
    Seg& e = S(g);
    if (e.on_free) {
      free_[disk - 1].erase(e.free_it);
      e.on_free = false;
      --nr_free_;
    }
    ++counters_.segments_freed;
    DropCached([g](int c) { return c == g; });
  }
  nr_segments_ -= static_cast<uint32_t>(list.size()) - keep;
  counters_.mem_bytes_freed += (static_cast<uint32_t>(list.size()) - keep) * static_cast<uint32_t>(sizeof(Seg));
  list.resize(keep);
  return true;
}

int Journal::SegIndex(uint32_t packed) const {
  Location l = Unpack(packed);
  if (l.disk < 1 || l.disk > disks_.size()) return -1;
  if (l.segment < 1 || l.segment > disks_[l.disk - 1].size()) return -1;
  return G(l.disk, l.segment);
}

bool Journal::SegmentInUse(int g) const {
  const Seg& s = S(g);
  return s.contains_records || s.nr_entries > 0 || g == cur_write_seg_;
}

int Journal::NextUsed(int g) const {
  if (g < 0 || !S(g).on_used) return -1;
  auto it = std::next(S(g).used_it);
  return it == used_.end() ? -1 : *it;
}

void Journal::UnlinkUsedElement(int g) {
  Seg& s = S(g);
  if (!s.on_used) return;
  used_.erase(s.used_it);
  s.on_used = false;
}

void Journal::JoinFreelist(int g) {
  Seg& s = S(g);
  if (s.on_free) return;
  auto& list = free_[s.disk - 1];
  s.free_it = list.insert(list.end(), g);
  s.on_free = true;
  ++nr_free_;
}

void Journal::VacateSegment(int g) {
  UnlinkUsedElement(g);
  JoinFreelist(g);
  ++counters_.segments_freed;
}

int Journal::AllocateNextFreeSegment() {
  uint32_t disks = static_cast<uint32_t>(free_.size());
  for (uint32_t step = 1; step <= disks; ++step) {
    uint32_t d = (free_diskidx_ - 1 + step) % disks + 1;
    auto& list = free_[d - 1];
    if (list.empty()) continue;
    int g = list.front();
    list.pop_front();
    S(g).on_free = false;
    --nr_free_;
    free_diskidx_ = d;
    ++counters_.segments_got;
    return g;
  }
  KNL_DIE("journal: no free segment");
}

uint8_t* Journal::WriteImage() { return Pool().buf[cur_write_buf_].blocks.data(); }

int Journal::BufferSegment(int b) const {
  const IoBuffer& io = Pool().buf[b];
  return io.owner == this ? io.seg : -1;
}

void Journal::ReleaseBuffer(int b) {
  IoBuffer& io = Pool().buf[b];
  if (!io.owner) return;
  // A buffer leaves its journal with its writes done and its tickets told.
  if (io.write_order != 0 && (IoPending(b) || io.next_flush_end_block != 0 || io.flush_ast_ticket_nr != 0))
    io.owner->FinishWrites();
  if (io.owner->cur_read_buf_ == b) io.owner->cur_read_buf_ = -1;
  if (io.owner->cur_write_buf_ == b) io.owner->cur_write_buf_ = -1;
  io.owner->counters_.mem_bytes_freed += kSegBytes;
  io.owner = nullptr;
  io.seg = -1;
  io.valid = false;
  io.write_order = 0;
}

bool Journal::IoPending(int b) const { return knl_jnl_io_pending(&Pool().buf[b].flush_iosb) != 0; }

void Journal::WaitForIo(int b) {
  IoBuffer& io = Pool().buf[b];
  if (knl_jnl_io_pending(&io.flush_iosb)) store_->WaitForIo(&io.flush_iosb, io.p_jnlfil, io.buffer_index);
}

int Journal::SelectSegBuff(int g) {
  IoPool& pool = Pool();
  const uint32_t now = ++pool.read_clock;
  int64_t best = now;
  int choice = -1;
  for (int b = 0; b < kIoBuffers; ++b) {
    IoBuffer& io = pool.buf[b];
    if (io.owner == this && io.seg == g) {
      io.last_read_seq_nr = now;
      return b;
    }
    if (io.owner && (io.owner->cur_read_buf_ == b || io.owner->cur_write_buf_ == b)) continue;
    int64_t age = io.last_read_seq_nr;
    if (!io.owner || io.seg < 0 || !io.owner->S(io.seg).contains_records) age -= kNoRecordsAllowance;
    // One with I/O in progress only while there is no other choice.
    if (knl_jnl_io_pending(&io.flush_iosb)) {
      if (choice < 0) choice = b;
      continue;
    }
    if (age < best || (choice >= 0 && knl_jnl_io_pending(&pool.buf[choice].flush_iosb))) {
      best = age;
      choice = b;
    }
  }
  if (choice < 0) KNL_DIE("journal: no I/O buffer left");
  IoBuffer& io = pool.buf[choice];
  // Its I/O is waited for; a write still to make is made and its ticket
  // told before the buffer changes hands (the owner's FinishWrites).
  ReleaseBuffer(choice);
  WaitForIo(choice);
  if (io.next_flush_end_block != 0 || io.flush_ast_ticket_nr != 0) KNL_DIE("journal: a reused buffer has a flush outstanding");
  if (io.blocks.empty()) io.blocks.resize(kSegBytes);
  io.owner = this;
  io.seg = g;
  io.valid = false;
  io.next_flush_start_block = 1;
  io.last_read_seq_nr = now;
  counters_.mem_bytes_got += kSegBytes;
  return choice;
}

bool Journal::WaitForCurrentIo(uint32_t timeout_ms) {
  for (int b : {cur_write_buf_, cur_read_buf_}) {
    if (b < 0 || !IoPending(b)) continue;
    IoBuffer& io = Pool().buf[b];
    if (!store_->WaitForIoWithin(&io.flush_iosb, io.p_jnlfil, io.buffer_index, timeout_ms)) return false;
  }
  return true;
}

knl_handle_t* Journal::LastIoFile(int b) { return b >= 0 && b < kIoBuffers ? Pool().buf[b].p_jnlfil : nullptr; }

void Journal::ReadSegmentFromDisk(int b) {
  IoBuffer& io = Pool().buf[b];
  io.valid = true;
  ++counters_.disk_reads;
  counters_.blocks_read += kSegBlocks;
  WaitForIo(b);
  io.p_jnlfil = store_->File(S(io.seg).disk);
  if (store_->ReadSegment(S(io.seg).disk, S(io.seg).number, io.blocks.data()) != QBX_STS_OK) {
    // A segment that cannot be read holds nothing the journal can use; it
    // is asked of the store again next time.
    read_failed_ = true;
    FormatSegmentImage(io.blocks.data());
    io.valid = false;
  }
}

const uint8_t* Journal::GetReadBlockPtr(int g) {
  // The segment being written is read in its write buffer, which then
  // becomes the current read buffer too (it is valid and the tail of the
  // used list: nothing is read).
  IoPool& pool = Pool();
  if (cur_read_buf_ >= 0 && pool.buf[cur_read_buf_].owner == this && pool.buf[cur_read_buf_].seg == g &&
      pool.buf[cur_read_buf_].valid) {
    pool.buf[cur_read_buf_].last_read_seq_nr = pool.read_clock;
    return pool.buf[cur_read_buf_].blocks.data();
  }
  const int b = SelectSegBuff(g);
  cur_read_buf_ = b;
  // Reading moves to a new segment: the next one of the used list is read
  // ahead (a failure there is its own read's, later).
  const int next = NextUsed(g);
  if (next >= 0) {
    const int nb = SelectSegBuff(next);
    if (!pool.buf[nb].valid) {
      const bool failed = read_failed_;
      ReadSegmentFromDisk(nb);
      read_failed_ = failed;
    }
  }
  if (!pool.buf[b].valid) ReadSegmentFromDisk(b);
  return pool.buf[b].blocks.data();
}

uint32_t Journal::SegmentsOf(const Record& r) const { return NrSegmentsUsed(r.length, Unpack(r.location).offset); }

// ---- the index ------------------------------------------------------------

qbx_status_t Journal::Insert(uint32_t location, RecordHeader* h, bool from_scan) {
  int g1 = SegIndex(h->record_1_location);
  if (g1 < 0 || SegIndex(location) < 0) return JNL_STS_RNF;
  uint64_t key = Key(h->entry_nr, h->record_1_location);
  Entry* e = nullptr;
  if (h->record_nr == 1) {
    if (entries_.count(key)) return JNL_STS_RNF;  // the same entry twice: not trusted
    e = &entries_[key];
    e->entry_nr = h->entry_nr;
    e->record_1_location = h->record_1_location;
    e->seg = g1;
    ++S(g1).nr_entries;
    ++counters_.entries_cre;
    counters_.mem_bytes_got += static_cast<uint32_t>(sizeof(Entry));
  } else {
    auto it = entries_.find(key);
    if (it == entries_.end()) return JNL_STS_RNF;
    e = &it->second;
    uint16_t last = e->records.empty() ? 0 : e->records.rbegin()->first;
    if (h->record_nr == 0) {
      if (last >= 0xFFFE) return QBX_STS_TOOMANREC;
      h->record_nr = static_cast<uint16_t>(last + 1);
    } else if (!from_scan || h->record_nr <= last || h->record_nr == kDeleteMarker) {
      return JNL_STS_RNF;
    }
  }
  // A record still live from a whole wrap ago keeps its sequence number:
  // the new one takes the next that no live record has.
  do {
    ++write_nr_;
  } while (static_cast<uint32_t>(write_nr_) == 0 || LiveWith(static_cast<uint32_t>(write_nr_), write_nr_) != 0);
  const uint64_t seq = write_nr_;
  Record& r = records_[seq];
  r.nr = h->record_nr;
  r.length = h->record_length;
  r.record_class = h->record_class;
  r.location = location;
  r.entry_key = key;
  e->records[r.nr] = seq;
  ++counters_.records_cre;
  counters_.mem_bytes_got += static_cast<uint32_t>(sizeof(Record));
  return QBX_STS_OK;
}

uint64_t Journal::LiveWith(uint32_t seq, uint64_t below) const {
  constexpr uint64_t kWrap = uint64_t{1} << 32;
  if (records_.empty()) return 0;
  const uint64_t oldest = records_.begin()->first;
  // The write numbers below `below` that end in `seq`, newest first, down
  // to the oldest live record: one or two, as a rule.
  uint64_t back = static_cast<uint32_t>(static_cast<uint32_t>(below) - seq);
  if (back == 0) back = kWrap;
  if (back > below) return 0;
  for (uint64_t w = below - back; w >= oldest; w -= kWrap) {
    if (records_.count(w)) return w;
    if (w < kWrap) break;
  }
  return 0;
}

uint64_t Journal::WriteNrOf(uint32_t context) const {
  // The live record that has it, however old (a live record's sequence
  // number is its own).
  if (records_.count(write_nr_) && static_cast<uint32_t>(write_nr_) == context) return write_nr_;
  if (uint64_t w = LiveWith(context, write_nr_)) return w;
  // A record gone meanwhile: among the last 2^31 written; after the last
  // write none.
  const int32_t ahead = static_cast<int32_t>(context - static_cast<uint32_t>(write_nr_));
  if (ahead > 0) return write_nr_ + 1;
  return static_cast<uint64_t>(-int64_t{ahead}) > write_nr_ ? 0 : write_nr_ + ahead;
}

void Journal::LoseRecord(uint64_t seq, bool initialising) {
  auto it = records_.find(seq);
  if (it == records_.end()) return;
  const Record& r = it->second;
  // Free the segments that only this record kept.
  int g = SegIndex(r.location);
  if (g >= 0) {
    uint32_t s_id = S(g).id;
    auto next = std::next(it);
    int gn = next == records_.end() ? -1 : SegIndex(next->second.location);
    uint32_t a_id = gn < 0 ? s_id + 42 : S(gn).id;
    if (Before(s_id, a_id)) {
      uint32_t b_id = s_id - 1;
      if (it != records_.begin()) {
        auto prev = std::prev(it);
        int gp = SegIndex(prev->second.location);
        if (gp >= 0) b_id = S(gp).id + SegmentsOf(prev->second) - 1;
      }
      uint32_t n = SegmentsOf(r);
      for (uint32_t i = 0; i < n && g >= 0 && S(g).on_used; ++i) {
        int following = NextUsed(g);
        if (S(g).id != a_id && S(g).id != b_id) {
          S(g).contains_records = false;
          if (!initialising && !SegmentInUse(g)) VacateSegment(g);
        }
        g = following;
      }
    }
  }
  auto e = entries_.find(r.entry_key);
  if (e != entries_.end()) e->second.records.erase(r.nr);
  records_.erase(it);
  ++counters_.records_del;
  counters_.mem_bytes_freed += static_cast<uint32_t>(sizeof(Record));
}

bool Journal::Destroy(const jnl_je_id_t& id, uint32_t classes, bool initialising) {
  auto it = entries_.find(Key(id.entry_nr, id.record_1_location));
  if (it == entries_.end()) return false;
  std::vector<uint64_t> lose;
  for (const auto& [nr, seq] : it->second.records)
    if (records_[seq].record_class & classes) lose.push_back(seq);
  for (uint64_t seq : lose) LoseRecord(seq, initialising);
  if (it->second.records.empty()) {
    int g = it->second.seg;
    --S(g).nr_entries;
    entries_.erase(it);
    ++counters_.entries_del;
    counters_.mem_bytes_freed += static_cast<uint32_t>(sizeof(Entry));
    if (!initialising && S(g).on_used && !SegmentInUse(g) && used_.back() != g) VacateSegment(g);
  }
  return !lose.empty();
}

// ---- writing ----------------------------------------------------------------

void Journal::StartBlock() {
  uint8_t* block = WriteImage() + (cur_blk_ - 1) * kBlockBytes;
  cur_pos_ = 1;
  uint32_t earliest = used_.empty() ? next_segment_id_ : S(used_.front()).id;
  WriteBlockHeader(block, {next_segment_id_, earliest, restart_write_location_, 0});
}

void Journal::NewWriteSegment() {
  next_segment_id_ = SegSucc(next_segment_id_);
  int g = AllocateNextFreeSegment();
  Seg& s = S(g);
  s.id = next_segment_id_;
  s.contains_records = false;
  s.used_it = used_.insert(used_.end(), g);
  s.on_used = true;
  // Whatever was read of the segment before is stale now.
  DropCached([g](int c) { return c == g; });
  cur_write_seg_ = g;
  // The segment is written in a buffer of the pool, fresh; once full it
  // stays there for its readers.
  cur_write_buf_ = SelectSegBuff(g);
  IoBuffer& io = Pool().buf[cur_write_buf_];
  io.valid = true;
  io.next_flush_start_block = 1;
  io.write_order = ++write_bufs_;
  std::memset(WriteImage(), kFillByte, kSegBytes);
  cur_blk_ = 1;
  cur_write_location_ = Pack({s.disk, s.number, 14});
  StartBlock();
}

void Journal::WriteCompletion(void* buffer) {
  IoBuffer* io = static_cast<IoBuffer*>(buffer);
  // A buffer whose journal closed since has nothing left to do.
  if (io->owner) io->owner->WriteToDisk(io->buffer_index);
}

void Journal::WriteToDisk(int b) {
  IoBuffer& io = Pool().buf[b];
  if (IoPending(b)) KNL_DIE("journal: a write started while I/O is in progress");
  for (;;) {
    const int32_t lo = io.next_flush_start_block, hi = io.next_flush_end_block;
    if (hi - lo + 1 <= 0) {
      if (hi != 0) KNL_DIE("journal: a buffer's flush ends before it starts");
      ReportTickets();
      return;
    }
    if (hi - lo + 1 > static_cast<int32_t>(kSegBlocks)) KNL_DIE("journal: more than 32 blocks outstanding");
    // The block being filled is written again by the next write.
    io.next_flush_start_block = hi;
    io.next_flush_end_block = 0;
    ++counters_.disk_writes;
    counters_.blocks_written += static_cast<uint32_t>(hi - lo + 1);
    knl_jnl_synch_data_t& sd = *io.p_synch_data;
    sd.p_jnlfil = nullptr;
    sd.p_flush_iosb = &io.flush_iosb;
    sd.completion_fnc = WriteCompletion;
    sd.completion_par = &io;
    sd.buffer_index = io.buffer_index;
    const Seg& s = S(io.seg);
    qbx_status_t sts = store_->WriteBuffer(s.disk, s.number, static_cast<uint32_t>(lo), static_cast<uint32_t>(hi),
                                           io.blocks.data() + (lo - 1) * kBlockBytes, &io.flush_iosb, io.p_synch_data,
                                           io.buffer_index);
    if (QBX_STATUS_FAILED(sts)) KNL_DIE("journal: a segment of the journal cannot be written");
    io.p_jnlfil = sd.p_jnlfil;
    // Its completion goes on from here; a store that wrote at once goes on
    // now.
    if (IoPending(b)) return;
  }
}

void Journal::ReportTickets() {
  IoPool& pool = Pool();
  std::vector<int> order;
  for (int b = 0; b < kIoBuffers; ++b)
    if (pool.buf[b].owner == this && pool.buf[b].write_order != 0) order.push_back(b);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return pool.buf[a].write_order < pool.buf[b].write_order; });
  // A ticket covers every block written before its flush: those of older
  // write buffers too.
  for (int b : order) {
    IoBuffer& io = pool.buf[b];
    if (IoPending(b) || io.next_flush_end_block != 0) return;
    if (io.flush_ast_ticket_nr != 0) {
      const int32_t ticket = io.flush_ast_ticket_nr;
      io.flush_ast_ticket_nr = 0;
      store_->FlushDone(ticket);
    }
  }
  if (loose_ticket_ != 0) {
    const int32_t ticket = loose_ticket_;
    loose_ticket_ = 0;
    store_->FlushDone(ticket);
  }
}

void Journal::FinishWrites() {
  IoPool& pool = Pool();
  for (bool busy = true; busy;) {
    busy = false;
    for (int b = 0; b < kIoBuffers; ++b) {
      IoBuffer& io = pool.buf[b];
      if (io.owner != this || io.write_order == 0) continue;
      if (IoPending(b)) {
        WaitForIo(b);
        busy = true;
      }
      if (io.next_flush_end_block != 0) {
        busy = true;
        WriteToDisk(b);
      }
    }
  }
  ReportTickets();
}

void Journal::NextWriteBlock() {
  if (cur_blk_ < kSegBlocks) {
    ++cur_blk_;
    StartBlock();
    return;
  }
  // The segment is full: it goes to disk whole, without a ticket of its own,
  // and writing goes on in a new one.
  const int b = cur_write_buf_;
  Pool().buf[b].next_flush_end_block = static_cast<int32_t>(kSegBlocks);
  if (!IoPending(b)) WriteToDisk(b);
  int g = cur_write_seg_;
  cur_write_seg_ = -1;
  cur_write_buf_ = -1;
  if (!SegmentInUse(g)) VacateSegment(g);
  NewWriteSegment();
}

void Journal::Append(const uint8_t* p, uint32_t n, bool marker) {
  while (n > 0) {
    uint32_t room = kDataBytes + 1 - cur_pos_;
    uint32_t k = std::min(room, n);
    std::memcpy(WriteImage() + (cur_blk_ - 1) * kBlockBytes + 13 + cur_pos_, p, k);
    if (!marker) S(cur_write_seg_).contains_records = true;
    cur_pos_ += k;
    p += k;
    n -= k;
    if (cur_pos_ > kDataBytes) NextWriteBlock();
  }
}

void Journal::WriteStream(const RecordHeader& h, const jnl_buffer_descriptor_t* p_buflst) {
  bool marker = h.record_nr == kDeleteMarker;
  uint8_t* block = WriteImage() + (cur_blk_ - 1) * kBlockBytes;
  if (Get16(block + 12) == 0) Put16(block + 12, static_cast<uint16_t>(cur_pos_));
  if (!marker) S(cur_write_seg_).contains_records = true;
  uint8_t hdr[kHeaderBytes];
  EncodeHeader(h, hdr);
  if (kDataBytes - cur_pos_ < kHeaderBytes) {
    Append(hdr, kHeaderBytes, marker);
  } else {
    std::memcpy(block + 13 + cur_pos_, hdr, kHeaderBytes);
    cur_pos_ += kHeaderBytes;
  }
  for (const jnl_buffer_descriptor_t* b = p_buflst; b && b->bufsiz != 0; ++b)
    if (b->bufsiz > 0) Append(static_cast<const uint8_t*>(b->bufadr), static_cast<uint32_t>(b->bufsiz), marker);
  const Seg& s = S(cur_write_seg_);
  cur_write_location_ = Pack({s.disk, s.number, OffsetOf(cur_blk_, cur_pos_)});
  restart_write_location_ = cur_write_location_;
  Put32(WriteImage() + (cur_blk_ - 1) * kBlockBytes + 8, restart_write_location_);
}

qbx_status_t Journal::Write(jnl_je_id_t* p_je_id, uint32_t record_class, const jnl_buffer_descriptor_t* p_buflst) {
  uint64_t total = 0;
  for (const jnl_buffer_descriptor_t* b = p_buflst; b && b->bufsiz != 0; ++b) {
    if (b->bufsiz < 0 || (b->bufsiz > 0 && !b->bufadr)) return QBX_STS_INVBUFLEN;
    total += static_cast<uint32_t>(b->bufsiz);
  }
  // The header holds a 16-bit length: a longer record cannot be described.
  if (total > JNL_MAX_RECORD_LENGTH) return QBX_STS_INVBUFLEN;
  // Growing goes on, two segments a disk at a time, while it gains space:
  // a journal far below what it needs must not refuse a write it can hold.
  for (uint32_t had = nr_segments_; nr_free_ <= JNL_WRITE_FREE_SEGMENTS; had = nr_segments_) {
    store_->GrabMoreDiskSpace(this);
    if (nr_segments_ == had) break;
  }
  if (nr_free_ <= JNL_WRITE_FREE_SEGMENTS) return QBX_STS_JOUFILFUL;
  if (cur_write_seg_ < 0) NewWriteSegment();
  RecordHeader h;
  jnl_je_id_t id = *p_je_id;
  if (id.entry_nr == 0) {
    id.record_1_location = cur_write_location_;
    if (next_entry_nr_ == 0) next_entry_nr_ = 1;
    id.entry_nr = next_entry_nr_++;
    h.record_nr = 1;
  }
  h.entry_nr = id.entry_nr;
  h.record_1_location = id.record_1_location;
  h.record_length = static_cast<uint16_t>(total);
  h.record_class = record_class;
  // Counted as a write from here on, even when the index refuses it: the
  // next flush request then starts a flush.
  ++nr_unflushed_writes_;
  qbx_status_t sts = Insert(cur_write_location_, &h, false);
  if (sts != QBX_STS_OK) return sts;
  *p_je_id = id;
  WriteStream(h, p_buflst);
  return QBX_STS_OK;
}

qbx_status_t Journal::Delete(const jnl_je_id_t* p_je_id, uint32_t classes) {
  if (!Destroy(*p_je_id, classes, false)) return QBX_STS_NOFLUSH;
  // A marker needs one free segment: the write segment it starts, or the
  // next one when it reaches past the current write segment's end.
  if (nr_free_ < 1) store_->GrabMoreDiskSpace(this);
  if (nr_free_ >= 1) {
    if (cur_write_seg_ < 0) NewWriteSegment();
    ++nr_unflushed_writes_;
    RecordHeader h;
    h.entry_nr = p_je_id->entry_nr;
    h.record_1_location = p_je_id->record_1_location;
    h.record_nr = kDeleteMarker;
    h.record_length = 0;
    h.record_class = classes;
    WriteStream(h, nullptr);
  }
  return QBX_STS_OK;
}

qbx_status_t Journal::RequestFlush(int32_t* p_ticket, bool* p_start) {
  *p_ticket = ticket_;
  *p_start = false;
  if (flush_requested_) return QBX_STS_OK;
  if (nr_unflushed_writes_ == 0) return QBX_STS_NOFLUSH;
  flush_requested_ = true;
  *p_start = true;
  return QBX_STS_OK;
}

int32_t Journal::StartFlush() {
  flush_requested_ = false;
  nr_unflushed_writes_ = 0;
  const int32_t ticket = ticket_;
  // Tickets go on past the largest number into the negative ones, and never
  // take 0, which stands for no ticket: the flush given it would never be
  // told.
  uint32_t next = static_cast<uint32_t>(ticket_) + 1u;
  if (next == 0) next = 1;
  ticket_ = static_cast<int32_t>(next);
  if (cur_write_buf_ < 0) {
    // Nothing is being written: done once what was written before is.
    loose_ticket_ = ticket;
    ReportTickets();
    return ticket;
  }
  // The write buffer's next write ends at the block being filled; a later
  // ticket replaces one not yet told.
  IoBuffer& io = Pool().buf[cur_write_buf_];
  io.next_flush_end_block = static_cast<int32_t>(cur_blk_);
  io.flush_ast_ticket_nr = ticket;
  if (!IoPending(cur_write_buf_)) WriteToDisk(cur_write_buf_);
  return ticket;
}

void Journal::Usage(uint32_t* max_bytes, uint32_t* total_bytes, uint32_t* used_bytes) const {
  auto bytes = [](uint64_t segments) {
    uint64_t b = segments * kSegBytes;
    return b > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(b);
  };
  *max_bytes = bytes(max_segments_);
  *total_bytes = bytes(nr_segments_);
  *used_bytes = bytes(nr_segments_ - static_cast<uint32_t>(nr_free_));
}

std::vector<uint32_t> Journal::UsedSegmentIds() const {
  std::vector<uint32_t> out;
  for (int g : used_) out.push_back(S(g).id);
  return out;
}

int32_t Journal::HighestUsedSegment(uint32_t disk) const {
  int32_t best = -1;
  for (int g : used_)
    if (S(g).disk == disk) best = std::max<int32_t>(best, static_cast<int32_t>(S(g).number));
  return best;
}

// ---- reading ------------------------------------------------------------------

qbx_status_t Journal::CopyOut(const Record& r, const jnl_buffer_descriptor_t* p_buflst, RecordHeader* h) {
  int g = SegIndex(r.location);
  uint32_t off = Unpack(r.location).offset;
  if (g < 0) return JNL_STS_RNF;
  // Copies n bytes (to `out` unless null) from the position, following the used list.
  auto take = [&](uint8_t* out, uint32_t n) -> bool {
    while (n > 0) {
      if (off >= kSegBytes) {
        g = NextUsed(g);
        if (g < 0) return false;
        off = 14;
      }
      if (off % kBlockBytes < 14) off += 14 - off % kBlockBytes;
      uint32_t k = std::min(n, kBlockBytes - off % kBlockBytes);
      if (out) {
        std::memcpy(out, GetReadBlockPtr(g) + off, k);
        out += k;
      }
      off += k;
      n -= k;
    }
    return true;
  };
  read_failed_ = false;
  uint8_t hdr[kHeaderBytes];
  if (!take(hdr, kHeaderBytes)) return JNL_STS_RNF;
  *h = DecodeHeader(hdr);
  uint32_t left = r.length;
  uint32_t copied = 0;
  for (const jnl_buffer_descriptor_t* b = p_buflst; b && b->bufsiz != 0 && left > 0; ++b) {
    if (b->bufsiz < 0 || !b->bufadr) break;
    uint32_t k = std::min<uint32_t>(left, static_cast<uint32_t>(b->bufsiz));
    if (!take(static_cast<uint8_t*>(b->bufadr), k)) return JNL_STS_RNF;
    left -= k;
    copied += k;
  }
  if (read_failed_) return JNL_STS_RNF;
  ++counters_.records_read;
  counters_.rec_bytes_read += copied;
  return QBX_STS_OK;
}

qbx_status_t Journal::Read(const jnl_je_id_t* p_je_id, uint16_t* p_record_number,
                           const jnl_buffer_descriptor_t* p_buflst, uint32_t* p_record_length,
                           uint32_t* p_record_class) {
  auto it = entries_.find(Key(p_je_id->entry_nr, p_je_id->record_1_location));
  if (it == entries_.end()) return JNL_STS_RNF;
  uint64_t seq = 0;
  if (*p_record_number != 0) {
    auto r = it->second.records.find(*p_record_number);
    if (r == it->second.records.end()) return JNL_STS_RNF;
    seq = r->second;
  } else {
    for (const auto& [nr, s] : it->second.records) {
      if (records_[s].record_class & *p_record_class) {
        seq = s;
        break;
      }
    }
    if (seq == 0) return JNL_STS_RNF;
  }
  const Record& r = records_[seq];
  RecordHeader h;
  qbx_status_t sts = CopyOut(r, p_buflst, &h);
  if (sts != QBX_STS_OK) return sts;
  *p_record_number = r.nr;
  *p_record_length = r.length;
  *p_record_class = r.record_class;
  return QBX_STS_OK;
}

qbx_status_t Journal::ReadNext(uint32_t* p_context, jnl_je_id_t* p_je_id, uint16_t* p_record_number, uint32_t mask,
                               const jnl_buffer_descriptor_t* p_buflst, uint32_t* p_record_length,
                               uint32_t* p_record_class) {
  if (mask == 0) mask = kAllClasses;
  // A context of 0 lies before the first record.
  for (auto it = *p_context == 0 ? records_.begin() : records_.upper_bound(WriteNrOf(*p_context));
       it != records_.end(); ++it) {
    *p_context = static_cast<uint32_t>(it->first);
    const Record& r = it->second;
    if (!(r.record_class & mask)) continue;
    RecordHeader h;
    qbx_status_t sts = CopyOut(r, p_buflst, &h);
    if (sts != QBX_STS_OK) return sts;
    p_je_id->entry_nr = static_cast<uint32_t>(r.entry_key >> 32);
    p_je_id->record_1_location = static_cast<uint32_t>(r.entry_key);
    *p_record_number = r.nr;
    *p_record_length = r.length;
    *p_record_class = r.record_class;
    return QBX_STS_OK;
  }
  return JNL_STS_RNF;
}

// ---- the start-up scan ----------------------------------------------------------

void Journal::FindUsedSegments() {
  uint32_t highest_ever_segment_id = 0, latest_earliest_segment_id = 0;
  bool any = false;
  // The used list holds every segment, disk by disk, in segment order; so
  // reading block 1 of each reads the one after it ahead.
  std::vector<int> all;
  ForEachSegment([&](Seg& s) {
    const int g = G(s.disk, s.number);
    all.push_back(g);
    s.id = kFillWord;
    s.used_it = used_.insert(used_.end(), g);
    s.on_used = true;
  });
  for (int g : all) {
    Seg& s = S(g);
    read_failed_ = false;
    BlockHeader b = ReadBlockHeader(GetReadBlockPtr(g));
    if (read_failed_ || b.first_record_block_offset == kNeverWritten) {
      s.id = kFillWord;
      continue;
    }
    s.id = b.segment_id;
    if (!any || Before(highest_ever_segment_id, b.segment_id)) highest_ever_segment_id = b.segment_id;
    if (!any || Before(latest_earliest_segment_id, b.current_earliest_segment_id))
      latest_earliest_segment_id = b.current_earliest_segment_id;
    any = true;
  }
  // Segments given up before the newest block was written, and never-written ones.
  for (auto it = used_.begin(); it != used_.end();) {
    int g = *it++;
    if (S(g).id == kFillWord || (any && Before(S(g).id, latest_earliest_segment_id))) VacateSegment(g);
  }
  SortUsedSegments(latest_earliest_segment_id);
  // The next id comes after every id on disk that is not given up, and
  // after the earliest id any block names: a damaged block that names a
  // later earliest id than the segments carry would otherwise give up every
  // segment written from now on at the next open.
  uint32_t base = 0;
  if (any) {
    uint32_t far = 0;
    ForEachSegment([&](const Seg& s) {
      if (s.id != kFillWord && !Before(s.id, latest_earliest_segment_id))
        far = std::max(far, s.id - latest_earliest_segment_id);
    });
    base = latest_earliest_segment_id + far;
    if (Before(base, highest_ever_segment_id) && !Before(highest_ever_segment_id, latest_earliest_segment_id))
      base = highest_ever_segment_id;
  }
  next_segment_id_ = SegSucc(SegSucc(base));
}

void Journal::SortUsedSegments(uint32_t latest_earliest) {
  // Every live id is at or after latest_earliest, so the distance from it
  // orders them as the signed differences do, across the wrap.
  std::vector<int> order(used_.begin(), used_.end());
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return S(a).id - latest_earliest < S(b).id - latest_earliest; });
  used_.clear();
  for (size_t i = 0; i < order.size(); ++i) {
    bool repeated = (i > 0 && S(order[i - 1]).id == S(order[i]).id) ||
                    (i + 1 < order.size() && S(order[i + 1]).id == S(order[i]).id);
    Seg& s = S(order[i]);
    if (repeated) {
      // Every copy of a repeated id is left out until the next open.
      s.on_used = false;
      continue;
    }
    s.used_it = used_.insert(used_.end(), order[i]);
  }
}

void Journal::RescueRecords() {
  // The record scan: a cursor over the valid blocks of the used list.
  std::vector<int> live(used_.begin(), used_.end());
  size_t si = 0;               // segment index + 1 in `live` (0: none entered)
  uint32_t cur_segment_id = 0;
  uint32_t segidx = 0;         // blocks of the current segment read
  uint32_t blkidx = 1;         // position in the current block's data area
  bool record_broken = true;   // the record boundaries are lost
  bool no_more_blocks = false; // the scan has passed the last segment
  bool fresh = false;          // the current block was just entered
  const uint8_t* block_ptr = nullptr;

  auto get_next_segment = [&]() -> bool {
    if (si >= live.size()) return false;
    uint32_t id = S(live[si]).id;
    if (si == 0 || id != SegSucc(cur_segment_id)) record_broken = true;
    ++si;
    cur_segment_id = id;
    segidx = 0;
    return true;
  };
  auto read_block = [&]() -> bool {
    if (si == 0 || segidx >= kSegBlocks) return false;
    const uint8_t* b = GetReadBlockPtr(live[si - 1]) + segidx * kBlockBytes;
    if (ReadBlockHeader(b).segment_id != cur_segment_id) {
      record_broken = true;
      segidx = kSegBlocks;
      return false;
    }
    ++segidx;
    block_ptr = b;
    blkidx = 1;
    fresh = true;
    return true;
  };
  auto get_next_block = [&]() -> bool {
    while (!read_block()) {
      if (!get_next_segment()) {
        no_more_blocks = record_broken = true;
        fresh = false;
        return false;
      }
    }
    return true;
  };
  auto get_record_start_location = [&]() -> bool {
    if (block_ptr && ReadBlockHeader(block_ptr).first_record_block_offset == 0) record_broken = true;
    while (record_broken) {
      if (!(fresh && block_ptr) && !get_next_block()) return false;
      fresh = false;
      uint16_t f = ReadBlockHeader(block_ptr).first_record_block_offset;
      if (f >= 1 && f <= kDataBytes) {
        blkidx = f;
        record_broken = false;
      }
    }
    return true;
  };
  auto get_contiguous_bytes = [&](uint8_t* out, uint32_t n) -> bool {
    while (n > 0) {
      if (record_broken) return false;
      if (blkidx > kDataBytes) {
        if (!get_next_block() || record_broken) return false;
      }
      fresh = false;
      uint32_t k = std::min(kDataBytes + 1 - blkidx, n);
      if (out) {
        std::memcpy(out, block_ptr + 13 + blkidx, k);
        out += k;
      }
      blkidx += k;
      n -= k;
    }
    return true;
  };

  // The end test: a record is taken when the block where it ends was
  // written again after it was completed; true when it is not taken.
  auto past_end_of_jnl = [&](uint32_t record_url) -> bool {
    if (blkidx > kDataBytes && !get_next_block()) return true;
    uint32_t rwl = ReadBlockHeader(block_ptr).restart_write_location;
    Location a = Unpack(rwl), b = Unpack(record_url);
    if (a.segment == b.segment && a.offset == b.offset) {
      record_broken = true;
      return true;
    }
    restart_write_location_ = rwl;
    return false;
  };

  while (!no_more_blocks) {
    if (!get_record_start_location()) break;
    const Seg& seg = S(live[si - 1]);
    uint32_t record_url = Pack({seg.disk, seg.number, OffsetOf(segidx, blkidx)});
    uint8_t raw[kHeaderBytes];
    if (!get_contiguous_bytes(raw, kHeaderBytes)) continue;
    RecordHeader h = DecodeHeader(raw);
    // Entry numbers go on after every header the scan locates, also of a
    // record cut short or not completed: its number was handed out. The
    // bytes after the last record of a block were never written (they hold
    // the fill) and number nothing.
    const bool never_written = std::all_of(raw, raw + kHeaderBytes, [](uint8_t c) { return c == kFillByte; });
    if (!never_written && (next_entry_nr_ == 0 || !Before(h.entry_nr, next_entry_nr_)))
      next_entry_nr_ = h.entry_nr + 1;
    if (!get_contiguous_bytes(nullptr, h.record_length) || past_end_of_jnl(record_url)) continue;
    // Take the record.
    if (SegIndex(record_url) < 0 || SegIndex(h.record_1_location) < 0) continue;
    if (h.record_nr == kDeleteMarker) {
      Destroy({h.entry_nr, h.record_1_location}, h.record_class, true);
      continue;
    }
    // A record numbered 0 is an append to its entry, as a write makes one.
    if (Insert(record_url, &h, true) != QBX_STS_OK) continue;
    int g = SegIndex(record_url);
    uint32_t n = NrSegmentsUsed(h.record_length, Unpack(record_url).offset);
    for (uint32_t i = 0; i < n && g >= 0; ++i, g = NextUsed(g)) S(g).contains_records = true;
  }
  if (next_entry_nr_ == 0) next_entry_nr_ = 1;
}

void Journal::Scan() {
  used_.clear();
  for (auto& f : free_) f.clear();
  ForEachSegment([&](Seg& s) {
    s.on_used = s.on_free = false;
    s.nr_entries = 0;
    s.contains_records = false;
  });
  nr_free_ = 0;
  free_diskidx_ = 1;
  next_entry_nr_ = 0;
  FindUsedSegments();
  RescueRecords();
  for (auto it = used_.begin(); it != used_.end();) {
    int g = *it++;
    if (!SegmentInUse(g)) VacateSegment(g);
  }
  DropCached([](int) { return true; });
}

}  // namespace jnlcore
