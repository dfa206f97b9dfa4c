// The journal's files and its public calls: the definition read from the
// journal files, creating, deleting, modifying and probing a journal, and
// the channels of open journals over jnlcore::Journal.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "router/lib/journal/jam.h"
#include "router/lib/journal/jnl.h"
#include "router/lib/journal/jnl_core.h"
#include "router/lib/journal/jnl_internal.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_find.h"
#include "router/lib/kernel/knl_jnl.h"
#include "router/lib/kernel/knl_jnl_writer.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tim.h"

namespace {

constexpr uint32_t kDefaultBlocks = 1000;
// Each open journal's writer has an id of its own, never used again.
uint32_t g_last_writer_id = 0;

// Allocations that fail while the journal is at work stop the process: a
// journal that cannot hold its index or its records cannot go on. Others
// go to the handler that was there before, or fail as usual.
std::new_handler g_previous_new_handler = nullptr;

void JournalOutOfMemory() {
  if (jnl_memory_scope::active()) KNL_DIE("rdm_get_block returned ZERO in new_a_la_qbx");
  if (g_previous_new_handler) return g_previous_new_handler();
  throw std::bad_alloc();
}

struct Channel;

// The files of one open journal as a store of segments.
class FileStore : public jnlcore::Store {
 public:
  explicit FileStore(Channel* owner) : owner_(owner) {}
  ~FileStore() override { Close(); }
  qbx_status_t Open(const jnl_all_disks_description_t& dsc) {
    // Each disk's file is a kernel file object of its own, named "JNL";
    // when one cannot be opened, those made so far go again (Close).
    for (uint32_t d = 0; d < dsc.nr_disks; ++d) {
      files_.push_back(knl_net_create_handle("JNL", 0, 0, KNL_NET_NO_SBS, nullptr));
      qbx_status_t sts = knl_jnl_runtime_open(files_[d], dsc.dskdsc[d].dde_file_name);
      if (sts != QBX_STS_OK) return sts == -1 ? QBX_STS_ERROPEJOU : sts;
      // The writer's own descriptor of the file, which it syncs itself.
      writer_fds_.push_back(knl_jnl_file_open(dsc.dskdsc[d].dde_file_name, KNL_JNL_O_WRONLY | KNL_JNL_O_WRITER, 0));
      if (writer_fds_.back() == -1) return QBX_STS_ERROPEJOU;
    }
    sizes_.assign(files_.size(), -1);
    if (++g_last_writer_id == 0) g_last_writer_id = 1;
    writer_id_ = g_last_writer_id;
    // Run-time writes of the files go through the writer; their completions
    // are the kernel's (event 29).
    writer_ = std::make_unique<knl_jnl::Writer>(env_sbs_knl, KNL_JNL_EVT_WRITE_SYNCH, writer_id_);
    for (uint32_t d = 0; d < files_.size(); ++d) knl_jnl::AttachWriter(files_[d], writer_.get(), writer_fds_[d], d + 1);
    return QBX_STS_OK;
  }
  // False when a file could not be closed.
  bool Close() {
    // What was queued reaches the files before they close.
    if (writer_) {
      writer_->Drain();
      for (knl_handle_t* h : files_) knl_jnl::DetachWriter(h);
      writer_.reset();
    }
    bool ok = true;
    for (int fd : writer_fds_)
      if (fd != -1 && knl_fs.close_fs(fd) != 0) ok = false;
    writer_fds_.clear();
    for (knl_handle_t* h : files_) {
      if (h->sd != -1 && knl_jnl_runtime_close(h) != QBX_STS_OK) ok = false;
      knl_net_delete_handle(h);
    }
    files_.clear();
    return ok;
  }
  qbx_status_t ReadSegment(uint32_t disk, uint32_t segment, uint8_t* image) override {
    if (disk < 1 || disk > files_.size()) return JNL_STS_RNF;
    // A segment read back holds what was queued for it.
    Drain();
    // The read is done when the call returns.
    knl_jnl_iosb_t iosb = {};
    knl_jnl_set_io_done(&iosb);
    return knl_jnl_runtime_read(files_[disk - 1], static_cast<int32_t>((segment - 1) * jnlcore::kSegBlocks + 1), image,
                                jnlcore::kSegBytes, &iosb);
  }
  // A buffer's blocks go to the file through knl_jnl_runtime_write with the
  // buffer's completion record; the file's writer thread makes them durable
  // and the kernel then runs the record's routine from the event loop.
  qbx_status_t WriteBuffer(uint32_t disk, uint32_t segment, uint32_t lo, uint32_t hi, const uint8_t* blocks,
                           knl_jnl_iosb_t* iosb, knl_jnl_synch_data_t* synch, int32_t buffer_index) override {
    if (disk < 1 || disk > files_.size() || !writer_ || lo < 1 || hi < lo) return QBX_STS_JOUFILFUL;
    knl_handle_t* h = files_[disk - 1];
    if (h->sd == -1) return QBX_STS_CHNNOTOPE;
    const int64_t offset = int64_t{jnlcore::kBlockBytes} * ((segment - 1) * jnlcore::kSegBlocks + lo);
    const uint32_t bytes = (hi - lo + 1) * jnlcore::kBlockBytes;
    // Writes lie wholly within the file's blocks; the size is looked up
    // again only when a write seems to pass it (the file grew).
    if (offset + bytes > sizes_[disk - 1]) sizes_[disk - 1] = FileBytes(disk);
    if (offset + bytes > sizes_[disk - 1]) {
      ERR_TRACE(env_sbs_jnl, "journal: blocks %u to %u of segment %u lie outside %s", lo, hi, segment,
                h->filename ? h->filename : "");
      return QBX_STS_JOUFILFUL;
    }
    synch->p_jnlfil = h;
    return knl_jnl_runtime_write(h, static_cast<int32_t>((segment - 1) * jnlcore::kSegBlocks + lo), blocks, bytes, iosb,
                                 synch, buffer_index);
  }
  // Every block written before the flush is on disk: the opener is told.
  void FlushDone(int32_t ticket) override;
  void Drain() {
    if (writer_) writer_->Drain();
  }
  uint32_t writer_id() const { return writer_id_; }
  // The size of a disk's file in bytes, -1 when unknown; a file whose size
  // changed is asked again.
  int64_t FileBytes(uint32_t disk) {
    int64_t size = -1;
    if (disk < 1 || disk > files_.size() || knl_jnl_file_lseek(files_[disk - 1], 0, 2, &size) != QBX_STS_OK) return -1;
    return size;
  }
  void Resized(uint32_t disk) {
    if (disk >= 1 && disk <= sizes_.size()) sizes_[disk - 1] = FileBytes(disk);
  }
  void GrabMoreDiskSpace(jnlcore::Journal* journal) override;
  // Whole segments in the data blocks the file of a disk really has: a file
  // cut short (by a crash, a full disk or by hand) may end inside a block or
  // a segment that its size in blocks still counts.
  uint32_t WholeSegments(uint32_t disk) {
    int64_t size = 0;
    if (disk < 1 || disk > files_.size() || knl_jnl_file_lseek(files_[disk - 1], 0, 2, &size) != QBX_STS_OK) return 0;
    int64_t blocks = size / jnlcore::kBlockBytes;
    return blocks < 1 ? 0 : static_cast<uint32_t>((blocks - 1) / jnlcore::kSegBlocks);
  }
  knl_handle_t* File(uint32_t disk) override { return disk >= 1 && disk <= files_.size() ? files_[disk - 1] : nullptr; }
  // A file that ends inside a block, or inside a segment where a file made
  // or grown by the journal never ends (only the desired count may end
  // inside one), was cut short: it is made whole again, to its desired
  // size or to the end of its last segment, the blocks from the cut on
  // formatted as never written, so that what lies before the cut stays
  // readable and writes never reach past the end.
  void CompleteCutSegment(uint32_t disk, uint32_t desired_blocks);

 private:
  Channel* owner_;
  std::vector<knl_handle_t*> files_;  // the file object of each disk
  std::vector<int> writer_fds_;  // the writer's descriptor of each file
  std::vector<int64_t> sizes_;  // bytes of each file as last looked up
  std::unique_ptr<knl_jnl::Writer> writer_;
  uint32_t writer_id_ = 0;
};

struct Channel {
  knl_net_full_id_t node_id = {};
  bool local = true;
  int32_t sbs = 0, evtcod = 0;
  uint32_t flush_tid = 0;
  jnl_all_disks_description_t jnldsc = {};
  FileStore store{this};
  std::unique_ptr<jnlcore::Journal> journal;
  // What the node counters hold of the journal so far.
  jnlcore::Counters counted{};
  uint32_t counted_segments = 0, counted_free = 0;
};

std::map<jnl_channel_t, std::unique_ptr<Channel>> g_channels;
jnl_channel_t g_last_channel = 0;
// The open journals that the truncation check looks at: each open one takes
// the first empty slot; one opened while all are taken works but is in none.
constexpr size_t kOpenJournalSlots = 100;
Channel* g_journal_hsdptrs[kOpenJournalSlots] = {};
// The hourly truncation watch has been started in this process.
bool g_truncate_timer_firing = false;
constexpr uint32_t kTruncateWatchSeconds = 3600;
// How long growing waits for the I/O of the current buffers.
constexpr uint32_t kGrowIoWaitMs = 30000;

jnl_channel_t jnl_channel_of(const Channel* c) {
  for (auto& [channel, open] : g_channels)
    if (open.get() == c) return channel;
  return 0;
}

enum class Op { open, close, write, read, readnext, delete_, getuse, flush, probe };

void Count(bool local, Op op, bool ok) {
  env_node_counters_t& c = env_node_counters;
  uint32_t* f = nullptr;
#define JNL_PAIR(name)                                                                         \
  f = local ? (ok ? &c.jnl_lcl_stsucc_##name : &c.jnl_lcl_stfail_##name)                      \
            : (ok ? &c.jnl_rmt_stsucc_##name : &c.jnl_rmt_stfail_##name);                     \
  break;
  switch (op) {
    case Op::open: JNL_PAIR(open)
    case Op::close: JNL_PAIR(close)
    case Op::write: JNL_PAIR(write)
    case Op::read: JNL_PAIR(read)
    case Op::readnext: JNL_PAIR(readnext)
    case Op::delete_: JNL_PAIR(delete)
    case Op::getuse: JNL_PAIR(getuse)
    case Op::flush: JNL_PAIR(flush)
    case Op::probe: JNL_PAIR(probe)
  }
#undef JNL_PAIR
  ++*f;
}

// The node counters of one set: the own node's journals or other nodes'.
struct CounterSet {
  uint32_t *nr_segments, *nr_free_segments, *entries_cre, *entries_del, *records_cre, *records_del;
  uint32_t *segments_got, *top_segments_used, *segments_freed, *mem_bytes_got, *mem_bytes_freed;
  uint32_t *disk_reads, *blocks_read, *disk_writes, *blocks_written, *records_read, *rec_bytes_read;
};

CounterSet Counters(bool local) {
  env_node_counters_t& c = env_node_counters;
#define JNL_SET(set)                                                                                        \
  CounterSet {                                                                                              \
    &c.set##nr_segments, &c.set##nr_free_segments, &c.set##entries_cre, &c.set##entries_del,                \
        &c.set##records_cre, &c.set##records_del, &c.set##segments_got, &c.set##top_segments_used,          \
        &c.set##segments_freed, &c.set##mem_bytes_got, &c.set##mem_bytes_freed, &c.set##disk_reads,         \
        &c.set##blocks_read, &c.set##disk_writes, &c.set##blocks_written, &c.set##records_read,             \
        &c.set##rec_bytes_read                                                                              \
  }
  return local ? JNL_SET(jnl_lcl_) : JNL_SET(jnl_rmt_);
#undef JNL_SET
}

// Adds what an open journal did since it was last counted to the node
// counters of its set. The segment and free segment counts of a set are
// those of its open journals together (of the one local journal, as a
// node has).
void Sync(Channel& c) {
  const jnlcore::Counters& k = c.journal->counters();
  jnlcore::Counters& was = c.counted;
  const CounterSet n = Counters(c.local);
  *n.entries_cre += k.entries_cre - was.entries_cre;
  *n.entries_del += k.entries_del - was.entries_del;
  *n.records_cre += k.records_cre - was.records_cre;
  *n.records_del += k.records_del - was.records_del;
  *n.segments_got += k.segments_got - was.segments_got;
  *n.segments_freed += k.segments_freed - was.segments_freed;
  *n.mem_bytes_got += k.mem_bytes_got - was.mem_bytes_got;
  *n.mem_bytes_freed += k.mem_bytes_freed - was.mem_bytes_freed;
  *n.disk_reads += k.disk_reads - was.disk_reads;
  *n.blocks_read += k.blocks_read - was.blocks_read;
  // One for each write of a buffer's blocks, however the writer gathers
  // them into syncs.
  *n.disk_writes += k.disk_writes - was.disk_writes;
  *n.blocks_written += k.blocks_written - was.blocks_written;
  *n.records_read += k.records_read - was.records_read;
  *n.rec_bytes_read += k.rec_bytes_read - was.rec_bytes_read;
  was = k;
  const uint32_t segments = static_cast<uint32_t>(c.journal->nr_segments());
  const uint32_t free = static_cast<uint32_t>(c.journal->nr_free_segments());
  *n.nr_segments += segments - c.counted_segments;
  *n.nr_free_segments += free - c.counted_free;
  c.counted_segments = segments;
  c.counted_free = free;
  const int64_t in_use = int64_t{*n.segments_got} - int64_t{*n.segments_freed};
  if (in_use > int64_t{*n.top_segments_used}) *n.top_segments_used = static_cast<uint32_t>(in_use);
}

std::string GroupName() {
  char group[64] = "";
  env_prm_get_group(group, sizeof group);
  return group[0] ? group : "SYSTEM";
}

// A node's name as journal files and locks use it: up to the first blank or
// dot, in upper case.
std::string NodeName(const knl_net_full_id_t* node_id) {
  knl_net_full_id_t me;
  if (!node_id) {
    knl_net_get_my_full_id(&me);
    node_id = &me;
  }
  char names[256] = "";
  knl_net_id_to_name(node_id, names, sizeof names);
  std::string n = names;
  n.resize(std::strcspn(n.c_str(), " ."));
  for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n;
}

std::string OwnNodeName() { return NodeName(nullptr); }

// The name of a journal lock: "qbx_jam_" with o (owner) or s (standby) and
// the journal node's name.
std::string JamLockName(char kind, const knl_net_full_id_t* node_id) {
  std::string n = NodeName(node_id);
  std::string name = std::string("qbx_jam_") + kind + "_" + n;
  if (name.size() >= sizeof(knl_lksb_t{}.szresourcename)) name.resize(sizeof(knl_lksb_t{}.szresourcename) - 1);
  return name;
}

// Holds the own node's journal lock for the life of a maintenance call.
class MaintenanceLock {
 public:
  MaintenanceLock() { sts_ = jam_grab_jnl_lock(nullptr, &owner_, &standby_); }
  ~MaintenanceLock() {
    if (sts_ == QBX_STS_OK) jam_free_jnl_lock(&owner_, &standby_);
  }
  bool held() const { return sts_ == QBX_STS_OK; }

 private:
  knl_lksb_t owner_{}, standby_{};
  qbx_status_t sts_;
};

bool IsLocal(const knl_net_full_id_t* id) {
  if (!id) return true;
  knl_net_full_id_t me;
  knl_net_get_my_full_id(&me);
  return knl_net_compare_ids(id, &me) == 0;
}

void LogSystem(const char* text) {
  if (err_global_trace_id) err_write_operator_log(KNL_STS_SYSTEM, 1, reinterpret_cast<intptr_t>(text), -1);
  ERR_TRACE(env_sbs_jnl, "%s", text);
}

// ---- reading a definition ---------------------------------------------------------

struct GetJnl {
  jnl_all_disks_description_t* dsc;
  std::string names[JNL_MAX_DISKS];
  qbx_status_t status = QBX_STS_OK;
};

void GetJnlFileMatsub(const char* diskname, const char* filename, void* param) {
  auto* w = static_cast<GetJnl*>(param);
  knl_jnl_first_block_t fb;
  std::memset(&fb, 0, sizeof fb);
  qbx_status_t sts = knl_jnl_get_jfile_defn(filename, &fb);
  if (sts != QBX_STS_OK) {
    w->status = sts;
    return;
  }
  qbx_status_t checked = jnl_check_first_block(&fb, w->dsc->nr_disks);
  if (checked != QBX_STS_OK) {
    w->status = checked;
    return;
  }
  if (w->dsc->nr_disks == 0) w->dsc->nr_disks = fb.nr_files;
  jnl_one_disk_description_t& d = w->dsc->dskdsc[fb.file_nr - 1];
  if (d.dde_alq_nr_blox != 0) {
    if (knl_same_physical_file(filename, w->names[fb.file_nr - 1].c_str())) {
      ERR_TRACE(env_sbs_jnl, "CORRECTED: same file(\"%s\", \"%s\")", filename, w->names[fb.file_nr - 1].c_str());
      return;
    }
    char text[600];
    std::snprintf(text, sizeof text, "Spurious journal file \"%s\" for \"%s\"", filename,
                  w->names[fb.file_nr - 1].c_str());
    LogSystem(text);
    w->status = QBX_STS_SPUJOUFIL;
    return;
  }
  size_t flen = std::strlen(filename), dlen = std::strlen(diskname);
  if (flen >= sizeof d.dde_file_name || dlen >= sizeof d.dde_disk_name) {
    // A name that does not fit its field cannot name the file again.
    w->status = QBX_STS_ERRJOUNAM;
    return;
  }
  uint64_t bytes = 0;
  sts = knl_jnl_filesize_in_bytes(filename, &bytes);
  if (sts != QBX_STS_OK) {
    w->status = sts;
    return;
  }
  std::memcpy(d.dde_file_name, filename, flen + 1);
  d.dde_file_name_length = static_cast<uint32_t>(flen);
  std::memcpy(d.dde_disk_name, diskname, dlen + 1);
  d.dde_disk_name_length = static_cast<uint32_t>(dlen);
  uint64_t blocks = bytes / jnlcore::kBlockBytes;
  d.dde_alq_nr_blox = blocks > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(blocks);
  d.dde_desi_nr_blox = fb.disk_nr_blocks;
  d.dde_maxi_nr_blox = fb.disk_max_blocks;
  w->names[fb.file_nr - 1] = filename;
}

qbx_status_t GetDefn(const knl_net_full_id_t* node_id, jnl_all_disks_description_t* dsc) {
  std::memset(dsc, 0, sizeof *dsc);
  GetJnl w;
  w.dsc = dsc;
  knl_net_full_id_t me;
  if (!node_id) {
    knl_net_get_my_full_id(&me);
    node_id = &me;
  }
  knl_jnl_get_journal_files(GroupName().c_str(), node_id, GetJnlFileMatsub, &w);
  if (w.status != QBX_STS_OK) return w.status;
  if (dsc->nr_disks == 0) return QBX_STS_JOUNOTFOU;
  for (uint32_t i = 0; i < dsc->nr_disks; ++i)
    if (dsc->dskdsc[i].dde_alq_nr_blox == 0) return QBX_STS_JOUFILMIS;
  return QBX_STS_OK;
}

// ---- creating and deleting ------------------------------------------------------------

// Writes data blocks first to last as formatting leaves them: each block
// as the block of its place in a formatted segment.
qbx_status_t FormatBlocks(knl_handle_t* h, uint32_t first, uint32_t last) {
  if (knl_jnl_locate_block(h, static_cast<int32_t>(first - 1)) != QBX_STS_OK) return QBX_STS_BADDSKWRI;
  std::vector<uint8_t> image(jnlcore::kSegBytes);
  jnlcore::FormatSegmentImage(image.data());
  uint32_t at = (first - 1) % jnlcore::kSegBlocks * jnlcore::kBlockBytes;
  uint64_t left = uint64_t{last - first + 1} * jnlcore::kBlockBytes;
  while (left > 0) {
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, jnlcore::kSegBytes - at));
    if (knl_jnl_file_write(h, image.data() + at, n) != static_cast<int>(n)) return QBX_STS_BADDSKWRI;
    left -= n;
    at = 0;
  }
  return QBX_STS_OK;
}

qbx_status_t FormatSegments(knl_handle_t* h, uint32_t first, uint32_t last) {
  if (first % jnlcore::kSegBlocks != 1) KNL_DIE("journal: formatting must begin a segment");
  return FormatBlocks(h, first, last);
}

void FileStore::CompleteCutSegment(uint32_t disk, uint32_t desired_blocks) {
  knl_handle_t* h = File(disk);
  int64_t size = 0;
  if (!h || knl_jnl_file_lseek(h, 0, 2, &size) != QBX_STS_OK || size < int64_t{jnlcore::kBlockBytes}) return;
  const uint64_t data = static_cast<uint64_t>(size) - jnlcore::kBlockBytes;
  const uint64_t whole = data / jnlcore::kBlockBytes;
  const bool partial_block = data % jnlcore::kBlockBytes != 0;
  if (!partial_block && (whole % jnlcore::kSegBlocks == 0 || whole == desired_blocks)) return;
  // Cut short: below its desired size the file gets that size back, as it
  // was made; beyond it, its last segment is completed. A desired count
  // beyond what a disk's segments can number (a damaged definition block)
  // is no size the file was made with; blocks beyond them are never used.
  constexpr uint64_t kMostDiskBlocks = uint64_t{0x3FFF} * jnlcore::kSegBlocks;
  if (whole >= kMostDiskBlocks) return;
  const uint64_t end = whole < desired_blocks && desired_blocks <= kMostDiskBlocks
                           ? desired_blocks
                           : (whole + jnlcore::kSegBlocks - 1) / jnlcore::kSegBlocks * jnlcore::kSegBlocks;
  // (Bytes beyond the last whole segment hold no record of it.)
  if (end == whole) return;
  uint32_t reached = 0;
  knl_jnl_change_alq(h, static_cast<uint32_t>(whole + 1), static_cast<uint32_t>(end + 1), &reached);
  if (reached != end + 1 || FormatBlocks(h, static_cast<uint32_t>(whole + 1), static_cast<uint32_t>(end)) != QBX_STS_OK) {
    ERR_TRACE(env_sbs_jnl, "journal file %s was cut short and cannot be completed", h->filename ? h->filename : "");
    return;
  }
  ERR_TRACE(env_sbs_jnl, "journal file %s was cut short inside data block %u: made whole to block %u",
            h->filename ? h->filename : "", static_cast<unsigned>(whole + 1), static_cast<unsigned>(end));
}

// Growing the journal when it runs short of free segments: each disk whose
// maximum leaves room for two more segments gets them, formatted, on its
// free list. A disk that cannot grow, or whose new blocks cannot be
// formatted, keeps its segments as they were.
void FileStore::GrabMoreDiskSpace(jnlcore::Journal* journal) {
  Channel& c = *owner_;
  jnl_all_disks_description_t fresh;
  if (GetDefn(&c.node_id, &fresh) != QBX_STS_OK) return;
  // No file changes while the current buffers' I/O is on its way; a disk
  // that holds it longer than the limit leaves the journal as it is.
  if (!journal->WaitForCurrentIo(kGrowIoWaitMs)) {
    ERR_TRACE(env_sbs_jnl, "journal: the current buffers' I/O took more than %u ms: not grown", kGrowIoWaitMs);
    return;
  }
  const uint32_t disks = std::min<uint32_t>(fresh.nr_disks, journal->nr_disks());
  for (uint32_t d = 1; d <= disks; ++d) {
    const jnl_one_disk_description_t& f = fresh.dskdsc[d - 1];
    const uint32_t segments = journal->disk_segments(d);
    const uint64_t base = uint64_t{segments} * jnlcore::kSegBlocks;  // data blocks in whole segments
    if (base + 2 * jnlcore::kSegBlocks > f.dde_maxi_nr_blox / jnlcore::kSegBlocks * jnlcore::kSegBlocks) continue;
    knl_handle_t* h = File(d);
    if (!h) continue;
    const uint32_t alq = f.dde_alq_nr_blox;
    uint32_t reached = alq;
    knl_jnl_change_alq(h, alq, static_cast<uint32_t>(base + 2 * jnlcore::kSegBlocks + 1), &reached);
    const uint32_t whole = reached < 1 ? 0 : (reached - 1) / jnlcore::kSegBlocks;
    if (whole <= segments) continue;
    if (FormatSegments(h, static_cast<uint32_t>(base + 1), whole * jnlcore::kSegBlocks) != QBX_STS_OK) {
      ERR_TRACE(env_sbs_jnl, "journal file %s: its new blocks cannot be formatted", f.dde_file_name);
      continue;
    }
    journal->AddSegments(d, whole - segments);
    env_node_counters_t& n = env_node_counters;
    // (The segments gained are counted with the journal's own counts.)
    const uint32_t blocks = reached > alq ? reached - alq : 0;
    if (c.local) {
      ++n.jnl_lcl_extends;
      n.jnl_lcl_extend_blocks += blocks;
    } else {
      ++n.jnl_rmt_extends;
      n.jnl_rmt_extend_blocks += blocks;
    }
    c.jnldsc.dskdsc[d - 1] = f;
    c.jnldsc.dskdsc[d - 1].dde_alq_nr_blox = reached;
  }
  Sync(c);
}

int RemoveJnlFile(const char* filename);

qbx_status_t Create1File(const char* disk, uint32_t file_nr, uint32_t nr_files, uint32_t desired, uint32_t maximum,
                         const std::string& group, const std::string& node) {
  char file[KNL_JNL_NAME_LEN], dir[KNL_JNL_NAME_LEN];
  knl_jnl_make_journal_filename(file, dir, disk, file_nr, nr_files, group.c_str(), node.c_str());
  knl_jnl_first_block_t fb;
  std::memset(&fb, 0, sizeof fb);
  fb.version_nr = KNL_JNL_VERSION;
  std::snprintf(fb.diskname, sizeof fb.diskname, "%.127s", disk);
  std::snprintf(fb.filename, sizeof fb.filename, "%.127s", file);
  fb.file_nr = static_cast<uint16_t>(file_nr);
  fb.nr_files = static_cast<uint16_t>(nr_files);
  fb.disk_nr_blocks = desired;
  fb.disk_max_blocks = maximum;
  std::snprintf(fb.node_name, sizeof fb.node_name, "%s", "see jnlman!");
  std::snprintf(fb.group_name, sizeof fb.group_name, "%s", group.c_str());
  knl_handle_t h = {};
  h.sd = -1;
  qbx_status_t sts = knl_jnl_open_create(&h, file, &fb);
  if (sts == JNL_STS_DNF) {
    if (knl_jnl_create_jnl_directory(dir) == QBX_STS_OK) sts = knl_jnl_open_create(&h, file, &fb);
  }
  if (sts != QBX_STS_OK) return sts;
  sts = FormatSegments(&h, 1, desired);
  if (knl_jnl_file_close(&h) != 0 && sts == QBX_STS_OK) sts = QBX_STS_BADDSKWRI;
  // A file that is not whole is no journal file. One that cannot be
  // removed is reported: its first block still names it a journal file.
  if (sts != QBX_STS_OK) RemoveJnlFile(file);
  return sts;
}

struct DeleteWork {
  qbx_status_t status = 1;  // nothing found yet
};

// Removes a journal file; a file that cannot be removed is named in the
// operator log with the system's reason, and its errno is the result (0
// when it is gone).
int RemoveJnlFile(const char* filename) {
  if (knl_fs.unlink_fs(filename) == 0) return 0;
  int error = errno;
  char text[600];
  std::snprintf(text, sizeof text, "remove(\"%s\") JNL file failed %s", filename, std::strerror(error));
  LogSystem(text);
  return error;
}

void DeleteJnlFileMatsub(const char*, const char* filename, void* param) {
  auto* w = static_cast<DeleteWork*>(param);
  int error = RemoveJnlFile(filename);
  if (error == 0) {
    if (w->status == 1) w->status = QBX_STS_OK;
    return;
  }
  w->status = error == ENOENT ? QBX_STS_JOUNOTFOU : QBX_STS_SPUJOUFIL;
}

qbx_status_t DeleteFiles() {
  DeleteWork w;
  knl_net_full_id_t me;
  knl_net_get_my_full_id(&me);
  knl_jnl_get_journal_files(GroupName().c_str(), &me, DeleteJnlFileMatsub, &w);
  return w.status == 1 ? QBX_STS_JOUNOTFOU : w.status;
}

Channel* Find(jnl_channel_t channel) {
  auto it = g_channels.find(channel);
  return it == g_channels.end() ? nullptr : it->second.get();
}

// The open journal of a channel operation; null, counted as a local
// failure, for no channel. A channel that is not one of the open journals
// is a caller's fault this process cannot go on from.
Channel* CheckChannel(jnl_channel_t channel, Op op) {
  if (channel == 0) {
    Count(true, op, false);
    return nullptr;
  }
  Channel* c = Find(channel);
  if (!c) KNL_DIE(err_qbx_message_text(QBX_STS_INVJOUCHN));
  return c;
}

qbx_status_t FlushReqdCallback(int32_t, int32_t, void* msgptr, int32_t msglen) {
  jnl_memory_scope in_journal;
  if (msglen < static_cast<int32_t>(sizeof(jnl_channel_t))) return QBX_STS_OK;
  jnl_channel_t channel;
  std::memcpy(&channel, msgptr, sizeof channel);
  Channel* c = Find(channel);
  if (!c) return QBX_STS_OK;
  c->flush_tid = 0;
  // The ticket is told when its buffers' writes are on disk (FlushDone).
  c->journal->StartFlush();
  Sync(*c);
  return QBX_STS_OK;
}

void FileStore::FlushDone(int32_t ticket) {
  Channel& c = *owner_;
  Sync(c);
  jnl_flushmsg_t msg = {jnl_channel_of(&c), ticket};
  tim_set_timer(c.sbs, static_cast<uint32_t>(c.evtcod), &msg, sizeof msg, 0, nullptr);
}

}  // namespace

thread_local int jnl_memory_scope::depth_ = 0;

extern "C" {

qbx_status_t jnl_check_first_block(const knl_jnl_first_block_t* fb, uint32_t nr_disks_so_far) {
  if (fb->old_filename_dsc != 0 || fb->version_nr != KNL_JNL_VERSION) return QBX_STS_JOUFORCHA;
  if (fb->nr_files < 1 || fb->nr_files > JNL_MAX_DISKS) return QBX_STS_SPUJOUFIL;
  if (nr_disks_so_far != 0 && fb->nr_files != nr_disks_so_far) return QBX_STS_SPUJOUFIL;
  if (fb->file_nr < 1 || fb->file_nr > fb->nr_files) return QBX_STS_SPUJOUFIL;
  return QBX_STS_OK;
}

uint32_t jnl_disk_data_blocks(const jnl_one_disk_description_t* d) {
  return d->dde_alq_nr_blox == 0 ? 0 : d->dde_alq_nr_blox - 1;
}

uint32_t jnl_disk_segments(const jnl_one_disk_description_t* d) {
  // The first block is counted in the allocation; a segment lies wholly
  // within the file's data blocks.
  return jnl_disk_data_blocks(d) / jnlcore::kSegBlocks;
}

void jnl_first_call(void) {
  static const err_msg_struct_t kList[] = {
      {"JNL_STS_RNF", "journal entry not found", 0},
      {"JNL_STS_DNF", "journal directory not found", 0},
      {"JNL_STS_NOSHMEM", "no shared memory", 0},
      {"JNL_STS_NORMAL", "", 0},
  };
  static bool done = false;
  if (done) return;
  done = true;
  err_register_messages(env_sbs_jnl, -3, 0, kList);
  static const char* const kLocation[] = {"%ULrecord_location", nullptr};
  static const char* const kJeId[] = {"%ULentry_nr%ULrecord_1_location", nullptr};
  static const char* const kFlush[] = {"%UC*channel%SLticket_nr", nullptr};
  static const char* const kOneDisk[] = {
      "%ULdde_alq_nr_blox%ULdde_desi_nr_blox%ULdde_maxi_nr_blox%ULdde_disk_name_length%60Cdde_disk_name"
      "%ULdde_file_name_length%100Cdde_file_name",
      nullptr};
  static const char* const kAllDisks[] = {"%ULnr_disks%16O(jnl_one_disk_description_t)dskdsc", nullptr};
  ddc_define_ds("jnl_record_location_t", JNL_DT_RECORD_LOCATION, 4, kLocation);
  ddc_define_ds("jnl_je_id_t", JNL_DT_JE_ID, 8, kJeId);
  ddc_define_ds("jnl_flushmsg_t", JNL_DT_FLUSHMSG, 8, kFlush);
  ddc_define_ds("jnl_one_disk_description_t", JNL_DT_ONE_DISK, 180, kOneDisk);
  ddc_define_ds("jnl_all_disks_description_t", JNL_DT_ALL_DISKS, 2884, kAllDisks);
}

void jnl_startup(void) {
  std::new_handler previous = std::set_new_handler(JournalOutOfMemory);
  if (previous != JournalOutOfMemory) g_previous_new_handler = previous;
  evt_listen(env_sbs_jnl, JNL_EVT_FLUSH_REQD, FlushReqdCallback);
  // Journals left open by an earlier life of the process are gone.
  g_channels.clear();
  for (Channel*& slot : g_journal_hsdptrs) slot = nullptr;
  env_node_counters_t& n = env_node_counters;
  n.jnl_lcl_open_journals = 0;
  n.jnl_lcl_nr_segments = n.jnl_lcl_nr_free_segments = 0;
  n.jnl_rmt_nr_segments = n.jnl_rmt_nr_free_segments = 0;
}

qbx_status_t jnl_get_journal_defn(const knl_net_full_id_t* p_node_id, jnl_all_disks_description_t* p_jnldsc) {
  jnl_memory_scope in_journal;
  return GetDefn(p_node_id, p_jnldsc);
}

qbx_status_t jnl_get_default_disk_name(char* p_disk_name, size_t disk_name_size) {
  knl_jnl_default_journal_disk(p_disk_name, disk_name_size);
  return QBX_STS_OK;
}

qbx_status_t jnl_good_disk(char* p_disk_name) {
  return knl_jnl_good_disk(p_disk_name) == QBX_STS_OK ? QBX_STS_OK : QBX_STS_NFW;
}

qbx_status_t jnl_create_journal(jnl_all_disks_description_t* p_jnldsc) {
  jnl_memory_scope in_journal;
  // A journal has at most 16 files (one hexadecimal digit names each).
  if (p_jnldsc->nr_disks > JNL_MAX_DISKS) return QBX_STS_NFW;
  // The caller's record shows the counts asked for, whatever follows.
  for (uint32_t i = 0; i < p_jnldsc->nr_disks; ++i) {
    jnl_one_disk_description_t& d = p_jnldsc->dskdsc[i];
    if (d.dde_desi_nr_blox == 0) d.dde_desi_nr_blox = kDefaultBlocks;
    if (d.dde_maxi_nr_blox == 0) d.dde_maxi_nr_blox = kDefaultBlocks;
  }
  MaintenanceLock lock;
  if (!lock.held()) return QBX_STS_JOUINUSE;
  jnl_all_disks_description_t existing;
  qbx_status_t sts = GetDefn(nullptr, &existing);
  if (sts == QBX_STS_OK) return QBX_STS_JOUALREXI;
  if (sts != QBX_STS_JOUNOTFOU) return sts;
  std::string group = GroupName(), node = OwnNodeName();
  uint32_t i = 1;
  for (; i <= p_jnldsc->nr_disks; ++i) {
    const jnl_one_disk_description_t& d = p_jnldsc->dskdsc[i - 1];
    char disk[KNL_JNL_NAME_LEN];
    size_t n = std::min<size_t>({d.dde_disk_name_length, sizeof d.dde_disk_name - 1, sizeof disk - 1});
    std::memcpy(disk, d.dde_disk_name, n);
    disk[n] = '\0';
    sts = jnl_good_disk(disk);
    if (sts == QBX_STS_OK) sts = Create1File(disk, i, p_jnldsc->nr_disks, d.dde_desi_nr_blox, d.dde_maxi_nr_blox, group, node);
    if (sts != QBX_STS_OK) break;
  }
  if (sts != QBX_STS_OK && i >= 2) {
    qbx_status_t del = DeleteFiles();
    if (del != QBX_STS_OK) KNL_DIE(err_qbx_message_text(del));
  }
  return sts;
}

qbx_status_t jnl_delete_journal(void) {
  jnl_memory_scope in_journal;
  MaintenanceLock lock;
  if (!lock.held()) return QBX_STS_JOUINUSE;
  return DeleteFiles();
}

qbx_status_t jnl_modify_journal(const jnl_all_disks_description_t* p_modified_jnldsc) {
  jnl_memory_scope in_journal;
  MaintenanceLock lock;
  if (!lock.held()) return QBX_STS_JOUINUSE;
  jnl_all_disks_description_t dsc;
  qbx_status_t sts = GetDefn(nullptr, &dsc);
  for (uint32_t f = 0; f < dsc.nr_disks && sts == QBX_STS_OK; ++f) {
    const char* file = dsc.dskdsc[f].dde_file_name;
    knl_jnl_first_block_t fb;
    std::memset(&fb, 0, sizeof fb);
    sts = knl_jnl_get_jfile_defn(file, &fb);
    if (sts != QBX_STS_OK) break;
    if (fb.old_filename_dsc != 0 || fb.version_nr != KNL_JNL_VERSION) {
      sts = QBX_STS_JOUFORCHA;
      break;
    }
    fb.diskname[sizeof fb.diskname - 1] = '\0';
    uint32_t n = std::min<uint32_t>(p_modified_jnldsc->nr_disks, JNL_MAX_DISKS);
    for (uint32_t m = 0; m < n; ++m) {
      const jnl_one_disk_description_t& d = p_modified_jnldsc->dskdsc[m];
      if (strncmp(d.dde_disk_name, fb.diskname, sizeof d.dde_disk_name) != 0) continue;
      bool change = (d.dde_desi_nr_blox != 0 && d.dde_desi_nr_blox != fb.disk_nr_blocks) ||
                    (d.dde_maxi_nr_blox != 0 && d.dde_maxi_nr_blox != fb.disk_max_blocks);
      if (!change) continue;
      if (d.dde_desi_nr_blox != 0) fb.disk_nr_blocks = d.dde_desi_nr_blox;
      if (d.dde_maxi_nr_blox != 0) fb.disk_max_blocks = d.dde_maxi_nr_blox;
      sts = knl_jnl_set_jfile_defn(file, &fb);
    }
  }
  return sts;
}

qbx_status_t jnl__trunc_watch_callback(int32_t, int32_t, void*, int32_t) {
  jnl_memory_scope in_journal;
  jnl__truncate_if_required();
  tim_set_timer(env_sbs_jnl, JNL_EVT_TRUNC_WATCH, nullptr, 0, kTruncateWatchSeconds, nullptr);
  return QBX_STS_OK;
}

int32_t jnl_truncation_target(int32_t highest_used, uint32_t desired_blocks, uint32_t have) {
  const int64_t keep = std::max<int64_t>(highest_used, desired_blocks / jnlcore::kSegBlocks + 10) + 3;
  return int64_t{have} - keep > 10 ? static_cast<int32_t>(keep) : 0;
}

void jnl__truncate_if_required(void) {
  jnl_memory_scope in_journal;
  Channel* c = nullptr;
  for (Channel* open : g_journal_hsdptrs) {
    if (open && open->local) {
      c = open;
      break;
    }
  }
  if (!c) return;
  // The desired counts of the definition as the journal was opened (or
  // last grown): a count changed since reaches the check with the next open.
  for (uint32_t d = 1; d <= c->journal->nr_disks(); ++d) {
    const uint32_t desired = c->jnldsc.dskdsc[d - 1].dde_desi_nr_blox;
    const uint32_t have = c->journal->disk_segments(d);
    const int32_t keep = jnl_truncation_target(c->journal->HighestUsedSegment(d), desired, have);
    if (keep > 0) jnlman__perform_truncation(jnl_channel_of(c), d, static_cast<uint32_t>(keep), have);
  }
}

void jnlman__perform_truncation(jnl_channel_t channel, uint32_t disk, uint32_t new_count, uint32_t old_count) {
  jnl_memory_scope in_journal;
  Channel* c = Find(channel);
  knl_handle_t* h = c ? c->store.File(disk) : nullptr;
  if (!h || new_count >= old_count || c->journal->disk_segments(disk) != old_count) return;
  // The segments above the new count leave the free list before the file
  // is asked to shrink; a segment still in use keeps the disk as it is.
  if (!c->journal->DropFreelistSegs(disk, new_count)) return;
  // Blocks queued for the segments that go are written before the file
  // shrinks, never after (they would make it grow again).
  c->store.Drain();
  jnl_one_disk_description_t& dd = c->jnldsc.dskdsc[disk - 1];
  uint32_t reached = dd.dde_alq_nr_blox;
  knl_jnl_change_alq(h, dd.dde_alq_nr_blox, new_count * jnlcore::kSegBlocks + 1, &reached);
  c->store.Resized(disk);
  uint32_t whole = reached < 1 ? 0 : (reached - 1) / jnlcore::kSegBlocks;
  // A file that did not shrink (wholly) keeps the segments it still holds:
  // they go back on the free list, so that the count stays that of the file.
  if (whole > new_count) c->journal->AddSegments(disk, std::min(whole, old_count) - new_count);
  const uint32_t dropped = old_count - c->journal->disk_segments(disk);
  dd.dde_alq_nr_blox = reached;
  Sync(*c);
  if (dropped == 0) return;
  env_node_counters_t& n = env_node_counters;
  ++n.jnl_lcl_truncates;
  n.jnl_lcl_truncate_blocks += jnlcore::kSegBlocks * dropped;
}

qbx_status_t jnl_probe_journal(const knl_net_full_id_t* p_node_id) {
  jnl_memory_scope in_journal;
  if (!g_truncate_timer_firing) {
    g_truncate_timer_firing = true;
    evt_listen(env_sbs_jnl, JNL_EVT_TRUNC_WATCH, jnl__trunc_watch_callback);
    tim_set_timer(env_sbs_jnl, JNL_EVT_TRUNC_WATCH, nullptr, 0, kTruncateWatchSeconds, nullptr);
  }
  jnl_all_disks_description_t dsc;
  qbx_status_t sts = GetDefn(p_node_id, &dsc);
  Count(IsLocal(p_node_id), Op::probe, sts == QBX_STS_OK);
  return sts;
}

qbx_status_t jnl_open_journal(const knl_net_full_id_t* p_node_id, int32_t sbs, int32_t, jnl_channel_t* p_channel,
                              int32_t evtcod) {
  jnl_memory_scope in_journal;
  bool local = IsLocal(p_node_id);
  auto c = std::make_unique<Channel>();
  if (p_node_id) c->node_id = *p_node_id;
  else knl_net_get_my_full_id(&c->node_id);
  c->local = local;
  c->sbs = sbs;
  c->evtcod = evtcod;
  qbx_status_t sts = GetDefn(&c->node_id, &c->jnldsc);
  if (sts == QBX_STS_OK) sts = c->store.Open(c->jnldsc);
  if (sts != QBX_STS_OK) {
    Count(local, Op::open, false);
    return sts;
  }
  std::vector<uint32_t> segments;
  uint64_t max_segments = 0;
  for (uint32_t d = 0; d < c->jnldsc.nr_disks; ++d) {
    jnl_one_disk_description_t& dd = c->jnldsc.dskdsc[d];
    c->store.CompleteCutSegment(d + 1, dd.dde_desi_nr_blox);
    dd.dde_alq_nr_blox = std::max(dd.dde_alq_nr_blox, c->store.WholeSegments(d + 1) * jnlcore::kSegBlocks + 1);
    segments.push_back(std::min(jnl_disk_segments(&c->jnldsc.dskdsc[d]), c->store.WholeSegments(d + 1)));
    max_segments += c->jnldsc.dskdsc[d].dde_maxi_nr_blox / jnlcore::kSegBlocks;
  }
  c->journal = std::make_unique<jnlcore::Journal>(&c->store, segments,
                                              max_segments > 0xFFFFFFFFu ? 0xFFFFFFFFu
                                                                         : static_cast<uint32_t>(max_segments));
  c->journal->Scan();
  if (++g_last_channel == 0) g_last_channel = 1;
  jnl_channel_t channel = g_last_channel;
  *p_channel = channel;
  env_node_counters_t& n = env_node_counters;
  // Every segment of the journal is got at the open; the scan gave back
  // those it found unused.
  const CounterSet set = Counters(local);
  *set.segments_got += static_cast<uint32_t>(c->journal->nr_segments());
  *set.mem_bytes_got += static_cast<uint32_t>(sizeof(Channel));
  Sync(*c);
  for (Channel*& slot : g_journal_hsdptrs) {
    if (!slot) {
      slot = c.get();
      break;
    }
  }
  g_channels[channel] = std::move(c);
  n.jnl_lcl_open_journals = static_cast<uint32_t>(g_channels.size());
  Count(local, Op::open, true);
  return QBX_STS_OK;
}

qbx_status_t jnl_close_journal(jnl_channel_t channel) {
  jnl_memory_scope in_journal;
  Channel* c = CheckChannel(channel, Op::close);
  if (!c) return QBX_STS_CHNNOTOPE;
  if (c->flush_tid != 0) tim_cancel_timer(c->flush_tid);
  c->journal->EndWrites();
  bool closed = c->store.Close();
  bool local = c->local;
  // The journal's segments, index and memory go with it.
  Sync(*c);
  const CounterSet set = Counters(local);
  *set.segments_freed += c->counted_segments - c->counted_free;
  *set.nr_segments -= c->counted_segments;
  *set.nr_free_segments -= c->counted_free;
  *set.records_del += c->journal->nr_active_records();
  *set.entries_del += c->journal->nr_active_entries();
  *set.mem_bytes_freed += c->journal->memory_held() + static_cast<uint32_t>(sizeof(Channel));
  for (Channel*& slot : g_journal_hsdptrs)
    if (slot == c) slot = nullptr;
  g_channels.erase(channel);
  env_node_counters.jnl_lcl_open_journals = static_cast<uint32_t>(g_channels.size());
  Count(local, Op::close, closed);
  return closed ? QBX_STS_OK : QBX_STS_INVCHANNEL;
}

qbx_status_t jnl_write_record(jnl_channel_t channel, jnl_je_id_t* p_je_id, uint32_t je_record_class,
                              const jnl_buffer_descriptor_t* p_buflst) {
  jnl_memory_scope in_journal;
  Channel* c = CheckChannel(channel, Op::write);
  if (!c) return QBX_STS_CHNNOTOPE;
  qbx_status_t sts = c->journal->Write(p_je_id, je_record_class, p_buflst);
  if (sts == JNL_STS_RNF)
    ERR_TRACE(env_sbs_jnl, "%s", jnlcore::JeIdText("jnl_write_record?record for an unknown entry refused:", *p_je_id).c_str());
  Sync(*c);
  Count(c->local, Op::write, sts == QBX_STS_OK);
  return sts;
}

qbx_status_t jnl_read_record(jnl_channel_t channel, const jnl_je_id_t* p_je_id, uint16_t* p_record_number,
                             const jnl_buffer_descriptor_t* p_buflst, uint32_t* p_record_length,
                             uint32_t* p_record_class) {
  jnl_memory_scope in_journal;
  Channel* c = CheckChannel(channel, Op::read);
  if (!c) return QBX_STS_CHNNOTOPE;
  qbx_status_t sts = c->journal->Read(p_je_id, p_record_number, p_buflst, p_record_length, p_record_class);
  Sync(*c);
  Count(c->local, Op::read, sts == QBX_STS_OK);
  return sts;
}

qbx_status_t jnl_read_next_record(jnl_channel_t channel, uint32_t* p_read_context, jnl_je_id_t* p_je_id,
                                  uint16_t* p_record_number, uint32_t record_class_mask,
                                  const jnl_buffer_descriptor_t* p_buflst, uint32_t* p_record_length,
                                  uint32_t* p_record_class) {
  jnl_memory_scope in_journal;
  Channel* c = CheckChannel(channel, Op::readnext);
  if (!c) return QBX_STS_CHNNOTOPE;
  qbx_status_t sts = c->journal->ReadNext(p_read_context, p_je_id, p_record_number, record_class_mask, p_buflst,
                                          p_record_length, p_record_class);
  Sync(*c);
  Count(c->local, Op::readnext, sts == QBX_STS_OK);
  return sts;
}

qbx_status_t jnl_delete_records(jnl_channel_t channel, const jnl_je_id_t* p_je_id, uint32_t selected_record_classes) {
  jnl_memory_scope in_journal;
  Channel* c = CheckChannel(channel, Op::delete_);
  if (!c) return QBX_STS_CHNNOTOPE;
  qbx_status_t sts = c->journal->Delete(p_je_id, selected_record_classes);
  Sync(*c);
  Count(c->local, Op::delete_, sts == QBX_STS_OK);
  return sts;
}

qbx_status_t jnl_flush_to_disk(jnl_channel_t channel, int32_t* flush_ticket_nr) {
  jnl_memory_scope in_journal;
  Channel* c = CheckChannel(channel, Op::flush);
  if (!c) return QBX_STS_CHNNOTOPE;
  bool start = false;
  qbx_status_t sts = c->journal->RequestFlush(flush_ticket_nr, &start);
  if (start) tim_set_timer(env_sbs_jnl, JNL_EVT_FLUSH_REQD, &channel, sizeof channel, 0, &c->flush_tid);
  Count(c->local, Op::flush, sts == QBX_STS_OK);
  return sts;
}

qbx_status_t jnl_get_usage(jnl_channel_t channel, uint32_t* max_nr_bytes, uint32_t* total_nr_bytes,
                           uint32_t* nr_bytes_used) {
  jnl_memory_scope in_journal;
  Channel* c = CheckChannel(channel, Op::getuse);
  if (!c) return QBX_STS_CHNNOTOPE;
  c->journal->Usage(max_nr_bytes, total_nr_bytes, nr_bytes_used);
  Count(c->local, Op::getuse, true);
  return QBX_STS_OK;
}

int jnl_same_je_id(const jnl_je_id_t* a, const jnl_je_id_t* b) {
  return a->entry_nr == b->entry_nr && a->record_1_location == b->record_1_location ? 1 : 0;
}
int jnl_je_id_is_zero(const jnl_je_id_t* p) { return p->entry_nr == 0 && p->record_1_location == 0 ? 1 : 0; }
void jnl_set_je_id_to_zero(jnl_je_id_t* p) { p->entry_nr = p->record_1_location = 0; }

qbx_status_t jam_grab_jnl_lock(const knl_net_full_id_t* p_node_id, knl_lksb_t* p_owner_lock,
                               knl_lksb_t* p_standby_lock) {
  knl_init_lock(p_owner_lock, JamLockName('o', p_node_id).c_str());
  knl_init_lock(p_standby_lock, JamLockName('s', p_node_id).c_str());
  // Shared and not queued: refused while the node's engine holds the journal.
  qbx_status_t sts = knl_get_cluster_lock(p_owner_lock, 0, 0, 0, 0);
  if (sts != QBX_STS_OK) return sts;
  sts = knl_get_cluster_lock(p_standby_lock, 1, 0, 0, 1);
  if (sts != QBX_STS_OK) KNL_DIE(err_qbx_message_text(sts));
  return QBX_STS_OK;
}

void jam_free_jnl_lock(knl_lksb_t* p_owner_lock, knl_lksb_t* p_standby_lock) {
  knl_free_node_lock(p_standby_lock);
  knl_free_node_lock(p_owner_lock);
}

// The own node's owner lock, shared by every holder in this process (a
// second request of the same file lock from one process would wait for
// itself).
namespace {
knl_lksb_t g_own_lock;
uint32_t g_own_lock_users = 0;
}  // namespace

qbx_status_t jam_lock_own_jnl(knl_lksb_t* p_owner_lock) {
  if (g_own_lock_users == 0) {
    knl_init_lock(&g_own_lock, JamLockName('o', nullptr).c_str());
    qbx_status_t sts = knl_get_cluster_lock(&g_own_lock, 1, 0, 0, 1);
    if (sts != QBX_STS_OK) {
      *p_owner_lock = g_own_lock;
      return sts;
    }
  }
  ++g_own_lock_users;
  *p_owner_lock = g_own_lock;
  return QBX_STS_OK;
}

void jam_init_jnl_lock(knl_lksb_t* p_lock, char kind, const knl_net_full_id_t* p_node_id) {
  knl_init_lock(p_lock, JamLockName(kind, p_node_id).c_str());
}

void jam_free_own_jnl_lock(knl_lksb_t* p_owner_lock) {
  if (p_owner_lock->ui32lockid == KNL_LOCK_NONE) return;
  p_owner_lock->ui32lockid = KNL_LOCK_NONE;
  if (g_own_lock_users == 0 || --g_own_lock_users != 0) return;
  knl_free_node_lock(&g_own_lock);
}

jnlcore::Journal* jnl_journal_of(jnl_channel_t channel) {
  Channel* c = Find(channel);
  return c ? c->journal.get() : nullptr;
}

void jnl_wait_for_writes(jnl_channel_t channel) {
  if (Channel* c = Find(channel)) c->journal->WaitForWrites();
}

}  // extern "C"
