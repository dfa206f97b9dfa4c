// The journal of the engine's own node as the backend uses it: records are
// written under one entry per key-range transaction, and flush requests are
// gathered so that one disk flush serves every transaction written before
// it (one flush in progress at a time; requests made meanwhile share the
// next one). When the node keeps no journal the backend runs without; when
// its journal is defined but cannot be opened, nothing can be journalled
// and every write fails, so that no transaction commits without it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "router/lib/journal/jam.h"
#include "router/lib/journal/jnl.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/txn/crm_engine.h"

namespace {

constexpr int kSbs = env_sbs_crm;
constexpr int kEvFlushDone = 2;   // the journal's report of a flush (jnl_flushmsg_t)
// Start the flush that covers the waiting blocks: the own journal's with
// no data (another node's journal names its channel, crm_jam.cpp).
constexpr int kEvStartFlush = 7;

}  // namespace

void crm_jnl_close_channel(jnl_channel_t channel) {
  const qbx_status_t sts = jnl_close_journal(channel);
  if (QBX_STATUS_FAILED(sts)) knl_die(err_qbx_message_text(sts), __FILE__, __LINE__);
}

void crm_jnl_delete_channel(jnl_channel_t channel, const jnl_je_id_t& entry, uint32_t classes) {
  if (!channel || jnl_je_id_is_zero(&entry)) return;
  if (classes == 0) classes = crm_jnl_all_classes;
  const qbx_status_t sts = jnl_delete_records(channel, &entry, classes);
  if (QBX_STATUS_FAILED(sts))
    ERR_TRACE(kSbs, "crm_jnl_delete?Error from jnl_delete_records, class %u, sts %d (%s)", classes, sts,
              err_qbx_message_text(sts));
}

// --- Flush requests ------------------------------------------------------------------------

void crm_jnl_flush_queue::add_to_flush(Waiter w) {
  if (!w.then) {
    auto same = [&w](const Waiter& x) {
      return !x.then && x.tid == w.tid && x.kr_id == w.kr_id && x.first_enq == w.first_enq;
    };
    flushing_.erase(std::remove_if(flushing_.begin(), flushing_.end(), same), flushing_.end());
    if (std::any_of(to_flush_.begin(), to_flush_.end(), same)) return;
  }
  to_flush_.push_back(std::move(w));
}

void crm_jnl_flush_queue::queue(Waiter w) {
  // Requests made while a flush is in progress share the next one.
  add_to_flush(std::move(w));
  if (in_progress_) {
    requested_ = true;
    return;
  }
  in_progress_ = true;
  schedule_();
}

void crm_jnl_flush_queue::start() {
  if (to_flush_.empty()) {
    in_progress_ = !flushing_.empty();
    return;
  }
  int32_t ticket = 0;
  qbx_status_t sts = flush_(&ticket);
  const bool nothing = sts == QBX_STS_NOFLUSH;
  if (nothing) ticket = last_done_;
  else if (QBX_STATUS_FAILED(sts)) knl_die(err_qbx_message_text(sts), __FILE__, __LINE__);
  // This flush covers every request made so far.
  requested_ = false;
  for (Waiter& w : to_flush_) {
    w.ticket = ticket;
    flushing_.push_back(w);
  }
  to_flush_.clear();
  if (nothing) {
    process_done_flushes();
    idle();
  }
}

void crm_jnl_flush_queue::flush_done(int32_t ticket) {
  last_done_ = ticket;
  process_done_flushes();
  // What was asked for meanwhile goes to the disk at once, in one flush;
  // what only waits for a flush goes with the next one asked for.
  if (requested_) {
    requested_ = false;
    in_progress_ = true;
    start();
    return;
  }
  idle();
}

// Tells those whose flush is done.
void crm_jnl_flush_queue::process_done_flushes() {
  std::vector<Waiter> done;
  for (auto it = flushing_.begin(); it != flushing_.end();) {
    if (static_cast<int32_t>(static_cast<uint32_t>(last_done_) - static_cast<uint32_t>(it->ticket)) >= 0) {
      done.push_back(*it);
      it = flushing_.erase(it);
    } else {
      ++it;
    }
  }
  for (const Waiter& w : done) {
    if (w.then) w.then();
    else if (done_) done_(w.tid, w.kr_id, w.first_enq);
  }
}

// After a flush: the next one when more was asked for meanwhile.
void crm_jnl_flush_queue::idle() {
  if (requested_) {
    requested_ = false;
    in_progress_ = true;
    schedule_();
    return;
  }
  in_progress_ = flushing_.empty() ? false : in_progress_;
}

// --- The own node's journal -----------------------------------------------------------------

class crm_engine_journal : public crm_be_jnl_port_t {
 public:
  explicit crm_engine_journal(crm_flush_done_t done)
      : q_([this](int32_t* ticket) { return channel_ ? jnl_flush_to_disk(channel_, ticket) : QBX_STS_NOFLUSH; },
           [] { tim_set_timer(kSbs, kEvStartFlush, nullptr, 0, 0, nullptr); }, std::move(done)) {}
  ~crm_engine_journal() override {
    if (channel_) crm_jnl_close_channel(channel_);
    if (locked_) jam_free_own_jnl_lock(&owner_lock_);
  }
  // The engine holds its journal's owner lock while the journal is open, so
  // no one creates, deletes or changes the journal under it.
  qbx_status_t Open() {
    if (channel_) return QBX_STS_OK;
    if (!locked_) {
      qbx_status_t sts = jam_lock_own_jnl(&owner_lock_);
      if (sts != QBX_STS_OK) return sts;
      locked_ = true;
    }
    return jnl_open_journal(nullptr, kSbs, 1, &channel_, kEvFlushDone);
  }
  // The node has a journal (probed), open or not.
  void set_defined() { defined_ = true; }
  bool is_open() override { return channel_ != 0 || defined_; }
  // The larger of the journal's maximum and total sizes less the bytes in
  // use; 0 when it is not open or its usage cannot be read.
  uint32_t FreeBytes() {
    uint32_t max = 0, total = 0, used = 0;
    if (!channel_ || jnl_get_usage(channel_, &max, &total, &used) != QBX_STS_OK) return 0;
    const uint32_t size = max > total ? max : total;
    return size > used ? size - used : 0;
  }
  qbx_status_t write(jnl_je_id_t* entry, const crm_tx_dx_t& txdx, ncf_fdb_t* fac, uint32_t cls,
                     const std::vector<uint8_t>& data) override {
    const crm_bytes_t piece{data.data(), data.size()};
    return write_pieces(entry, txdx, fac, cls, &piece, 1);
  }
  qbx_status_t write_pieces(jnl_je_id_t* entry, const crm_tx_dx_t& txdx, ncf_fdb_t* fac, uint32_t cls,
                            const crm_bytes_t* pieces, size_t n) override {
    if (!channel_) return defined_ ? QBX_STS_INVJOUCHN : QBX_STS_OK;
    return crm_jnl_write_channel(channel_, entry, cls, txdx, fac ? fac->fdb_f_name : "", pieces, n);
  }
  void remove(jnl_je_id_t* entry) override {
    remove_classes(*entry, crm_jnl_all_classes);
    jnl_set_je_id_to_zero(entry);
  }
  void remove_classes(const jnl_je_id_t& entry, uint32_t classes) override {
    if (!channel_ || jnl_je_id_is_zero(&entry)) return;
    crm_jnl_delete_channel(channel_, entry, classes);
  }
  void start_flush(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) override {
    q_.request(tid, kr_id, first_enq);
  }
  void queue_flush(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) override {
    q_.wait(tid, kr_id, first_enq);
  }
  // The flush the backend's scan asks for when deferred requests are
  // pending: every journal open here goes to disk, whether or not a block
  // waits (a deletion's records wait for none).
  void flush_waiting() override {
    if (channel_) FlushThen([] {});
    crm_other_journals_flush_then([] {});
  }
  // Runs `then` once everything written so far is on disk.
  void FlushThen(std::function<void()> then) { q_.request_then(std::move(then)); }
  // What was written goes with the next flush: one that a block waits
  // for, or the one the backend's scan starts for the deferred requests.
  void defer_flush() override {}
  void flush_then(std::function<void()> then) override {
    if (channel_) FlushThen(std::move(then));
    else then();
  }
  void queue_flush_then(std::function<void()> then) override {
    if (channel_) q_.wait_then(std::move(then));
    else then();
  }
  bool read_entry(const jnl_je_id_t& entry, crm_jnl_tx* out) override {
    return channel_ && crm_jnl_read_entry_channel(channel_, entry, out);
  }
  bool read_record(const jnl_je_id_t& entry, uint16_t nr, std::vector<uint8_t>* rec, qbx_status_t* sts) override {
    return channel_ && crm_jnl_read_record_channel(channel_, entry, nr, rec, sts);
  }
  bool read_next(uint32_t* ctxt, uint32_t mask, jnl_je_id_t* entry, uint16_t* nr,
                 std::vector<uint8_t>* rec) override {
    return channel_ && crm_jnl_read_next_channel(channel_, ctxt, mask, entry, nr, rec);
  }

  // Every record of the journal as it is now, by entry (none when closed).
  std::vector<crm_jnl_tx> Gather() {
    if (!channel_) return {};
    uint32_t bad = 0, ctxt = 0;
    return crm_jnl_gather(
        [&](jnl_je_id_t* id, std::vector<uint8_t>* rec) {
          uint16_t nr = 0;
          return crm_jnl_read_next_channel(channel_, &ctxt, crm_jnl_all_classes, id, &nr, rec);
        },
        &bad);
  }

  void StartFlush() { q_.start(); }
  void FlushDone(const jnl_flushmsg_t& msg) {
    if (msg.channel != channel_) return;
    q_.flush_done(msg.ticket_nr);
  }

 private:
  jnl_channel_t channel_ = 0;
  knl_lksb_t owner_lock_{};
  bool locked_ = false;
  bool defined_ = false;
  crm_jnl_flush_queue q_;
};

bool crm_jnl_read_record_channel(jnl_channel_t channel, const jnl_je_id_t& entry, uint16_t nr,
                                 std::vector<uint8_t>* rec, qbx_status_t* sts) {
  rec->resize(CRM_JNL_HDR_LEN + 65551);
  jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(rec->size()), rec->data()}, {0, nullptr}};
  uint32_t len = 0, cls = 0;
  if (nr == 0) return false;
  const qbx_status_t read = jnl_read_record(channel, &entry, &nr, bl, &len, &cls);
  if (read != QBX_STS_OK) {
    if (sts) *sts = read;
    return false;
  }
  rec->resize(std::min<size_t>(len, rec->size()));
  return true;
}

bool crm_jnl_read_next_channel(jnl_channel_t channel, uint32_t* ctxt, uint32_t mask, jnl_je_id_t* entry,
                               uint16_t* nr, std::vector<uint8_t>* rec) {
  rec->resize(CRM_JNL_HDR_LEN + 65551);
  jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(rec->size()), rec->data()}, {0, nullptr}};
  uint32_t len = 0, cls = 0;
  if (jnl_read_next_record(channel, ctxt, entry, nr, mask, bl, &len, &cls) != QBX_STS_OK) return false;
  rec->resize(std::min<size_t>(len, rec->size()));
  return true;
}

bool crm_jnl_read_entry_channel(jnl_channel_t channel, const jnl_je_id_t& entry, crm_jnl_tx* out) {
  uint16_t nr = 1;
  uint32_t bad = 0;
  std::vector<crm_jnl_tx> txs = crm_jnl_gather(
      [&](jnl_je_id_t* id, std::vector<uint8_t>* rec) {
        if (!crm_jnl_read_record_channel(channel, entry, nr, rec)) {
          // The messages of a transaction that is done are deleted: the
          // entry then begins with its first record of another class.
          if (nr != 1) return false;
          rec->resize(CRM_JNL_HDR_LEN + 65551);
          jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(rec->size()), rec->data()}, {0, nullptr}};
          uint32_t len = 0, cls = crm_jnl_all_classes & ~uint32_t{crm_jnl_enq};
          uint16_t first = 0;
          if (jnl_read_record(channel, &entry, &first, bl, &len, &cls) != QBX_STS_OK) return false;
          rec->resize(std::min<size_t>(len, rec->size()));
          nr = first;
        }
        *id = entry;
        ++nr;
        return true;
      },
      &bad);
  if (txs.size() != 1) return false;
  *out = std::move(txs.front());
  return true;
}

namespace {

// The journal whose flush events the engine handles.
crm_engine_journal* g_active = nullptr;

qbx_status_t crm_jnl_evt_start_flush(int32_t, int32_t, void*, int32_t len) {
  if (g_active && len == 0) g_active->StartFlush();
  return QBX_STS_OK;
}

qbx_status_t crmbe_jnl_flush_dispatch(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen != static_cast<int32_t>(sizeof(jnl_flushmsg_t)) || !g_active) return QBX_STS_OK;
  jnl_flushmsg_t msg;
  memcpy(&msg, msgptr, sizeof msg);
  g_active->FlushDone(msg);
  return QBX_STS_OK;
}

}  // namespace

crm_be_jnl_port_t* crm_open_engine_journal(crm_flush_done_t done) {
  static bool listening = false;
  if (!listening) {
    listening = true;
    evt_listen(kSbs, kEvStartFlush, crm_jnl_evt_start_flush);
    evt_listen(kSbs, kEvFlushDone, crmbe_jnl_flush_dispatch);
  }
  delete g_active;
  g_active = new crm_engine_journal(std::move(done));
  // A node whose journal is defined journals its backend transactions.
  qbx_status_t sts = jnl_probe_journal(nullptr);
  if (sts != QBX_STS_JOUNOTFOU) g_active->set_defined();
  if (sts == QBX_STS_OK) sts = g_active->Open();
  if (sts != QBX_STS_OK && sts != QBX_STS_JOUNOTFOU)
    ERR_TRACE(kSbs, "crm_jnl_startup?journal not opened, sts %d (%s): backend transactions abort", sts,
              err_qbx_message_text(sts));
  return g_active;
}

void crm_jnl_flush_then(std::function<void()> then) {
  if (g_active && g_active->is_open()) g_active->FlushThen(std::move(then));
  else then();
}

std::vector<crm_jnl_tx> crm_jnl_gather_own(void) { return g_active ? g_active->Gather() : std::vector<crm_jnl_tx>{}; }

uint32_t crm_available_jnl_bytes(void) {
  if (!g_active) return 0;
  return g_active->FreeBytes();
}

bool crm_jnl_kept(void) { return g_active && g_active->is_open(); }

void crm_close_engine_journal() {
  delete g_active;
  g_active = nullptr;
}

void crm_jnl_startup(void) {
  crm_open_engine_journal([](const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) {
    crm_the_backend().flush_done(tid, kr_id, first_enq);
  });
  crm_the_backend().set_journal(g_active);
}

crm_be_jnl_port_t* crm_own_jnl_port(void) { return g_active; }
