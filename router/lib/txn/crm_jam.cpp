// The transaction manager as a user of the journal access manager: the
// journals it opens here for recovery (events), the recovery queries of
// backends for those journals, and the answers to this backend's own
// recovery queries. Also the partition manager's entry into the backend's
// key-range states.
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "router/lib/journal/jam.h"
#include "router/lib/journal/jnl.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/qrm_packet.h"
#include "router/lib/netcfg/rsc_engine.h"
#include "router/lib/txn/crm_engine.h"
#include "router/lib/txn/crm_rcvy.h"

namespace {

constexpr int kSbs = env_sbs_crm;
constexpr int kEvRspThrottle = 6;  // the answer throttle's 1-second tick
constexpr int kEvQueryFailed = 9;  // a recovery query that could not be sent
constexpr int kEvFlushDone = 2;    // a journal's flush report
constexpr int kEvScanStep = 5;     // the next step of a journal's scan
// Start the flush that covers the waiting requests, as for the own
// journal; the data names the journal by its channel.
constexpr int kEvStartFlush = 7;

bool IsOwn(const knl_net_full_id_t& node) {
  knl_net_full_id_t me{};
  knl_net_get_my_full_id(&me);
  return knl_net_compare_ids(&me, &node) == 0;
}

class OtherJournal;
// The other nodes' journals open here, whose flush events the engine follows.
std::vector<OtherJournal*> g_others;

// The journal of another node, opened here for recovery. Its flush requests
// are gathered as the own journal's are, and what waits for a flush (the
// answer to a write query, what a recovery block's transaction does on the
// state written) goes on only once the flush is done.
class OtherJournal : public crm_be_jnl_port_t {
 public:
  explicit OtherJournal(jnl_channel_t ch)
      : ch_(ch),
        q_([ch](int32_t* ticket) { return jnl_flush_to_disk(ch, ticket); },
           [ch] { tim_set_timer(kSbs, kEvStartFlush, &ch, sizeof ch, 0, nullptr); }, nullptr) {
    g_others.push_back(this);
  }
  // What still waits for a flush is dropped with the journal: it was never
  // made durable here.
  ~OtherJournal() override {
    g_others.erase(std::remove(g_others.begin(), g_others.end(), this), g_others.end());
    crm_jnl_close_channel(ch_);
  }
  static OtherJournal* Find(jnl_channel_t ch) {
    for (OtherJournal* o : g_others)
      if (o->ch_ == ch) return o;
    return nullptr;
  }
  void StartFlush() { q_.start(); }
  void FlushDone(int32_t ticket) { q_.flush_done(ticket); }
  bool is_open() override { return true; }
  qbx_status_t write(jnl_je_id_t* entry, const crm_tx_dx_t& txdx, ncf_fdb_t* fac, uint32_t cls,
                     const std::vector<uint8_t>& data) override {
    const crm_bytes_t piece{data.data(), data.size()};
    return write_pieces(entry, txdx, fac, cls, &piece, 1);
  }
  qbx_status_t write_pieces(jnl_je_id_t* entry, const crm_tx_dx_t& txdx, ncf_fdb_t* fac, uint32_t cls,
                            const crm_bytes_t* pieces, size_t n) override {
    return crm_jnl_write_channel(ch_, entry, cls, txdx, fac ? fac->fdb_f_name : "", pieces, n);
  }
  void remove(jnl_je_id_t* entry) override {
    remove_classes(*entry, crm_jnl_all_classes);
    jnl_set_je_id_to_zero(entry);
  }
  void remove_classes(const jnl_je_id_t& entry, uint32_t classes) override {
    crm_jnl_delete_channel(ch_, entry, classes);
  }
  void start_flush(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) override {
    q_.request(tid, kr_id, first_enq);
  }
  void flush_then(std::function<void()> then) override { q_.request_then(std::move(then)); }
  // Every transaction-manager record of the journal, by entry.
  bool read_entry(const jnl_je_id_t& entry, crm_jnl_tx* out) override {
    return crm_jnl_read_entry_channel(ch_, entry, out);
  }
  bool read_record(const jnl_je_id_t& entry, uint16_t nr, std::vector<uint8_t>* rec, qbx_status_t* sts) override {
    return crm_jnl_read_record_channel(ch_, entry, nr, rec, sts);
  }
  bool read_next(uint32_t* ctxt, uint32_t mask, jnl_je_id_t* entry, uint16_t* nr,
                 std::vector<uint8_t>* rec) override {
    return crm_jnl_read_next_channel(ch_, ctxt, mask, entry, nr, rec);
  }

 private:
  jnl_channel_t ch_;
  crm_jnl_flush_queue q_;
};

// A node's journal is open here once, whatever number of facilities
// recover from it: each opener uses the one channel, which closes when the
// last of them is done with it.
struct SharedJournal {
  knl_net_full_id_t node;
  std::weak_ptr<OtherJournal> jnl;
};
std::vector<SharedJournal> g_shared;

class OtherJournalUse : public crm_be_jnl_port_t {
 public:
  explicit OtherJournalUse(std::shared_ptr<OtherJournal> j) : j_(std::move(j)) {}
  bool is_open() override { return j_->is_open(); }
  qbx_status_t write(jnl_je_id_t* entry, const crm_tx_dx_t& txdx, ncf_fdb_t* fac, uint32_t cls,
                     const std::vector<uint8_t>& data) override {
    return j_->write(entry, txdx, fac, cls, data);
  }
  qbx_status_t write_pieces(jnl_je_id_t* entry, const crm_tx_dx_t& txdx, ncf_fdb_t* fac, uint32_t cls,
                            const crm_bytes_t* pieces, size_t n) override {
    return j_->write_pieces(entry, txdx, fac, cls, pieces, n);
  }
  void remove(jnl_je_id_t* entry) override { j_->remove(entry); }
  void remove_classes(const jnl_je_id_t& entry, uint32_t classes) override { j_->remove_classes(entry, classes); }
  void start_flush(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) override {
    j_->start_flush(tid, kr_id, first_enq);
  }
  void flush_then(std::function<void()> then) override { j_->flush_then(std::move(then)); }
  bool read_entry(const jnl_je_id_t& entry, crm_jnl_tx* out) override { return j_->read_entry(entry, out); }
  bool read_record(const jnl_je_id_t& entry, uint16_t nr, std::vector<uint8_t>* rec, qbx_status_t* sts) override {
    return j_->read_record(entry, nr, rec, sts);
  }
  bool read_next(uint32_t* ctxt, uint32_t mask, jnl_je_id_t* entry, uint16_t* nr,
                 std::vector<uint8_t>* rec) override {
    return j_->read_next(ctxt, mask, entry, nr, rec);
  }

 private:
  std::shared_ptr<OtherJournal> j_;
};

qbx_status_t OnOtherFlush(int32_t, int32_t, void* data, int32_t len) {
  jnl_channel_t ch;
  if (len != static_cast<int32_t>(sizeof ch)) return QBX_STS_OK;
  memcpy(&ch, data, sizeof ch);
  if (OtherJournal* o = OtherJournal::Find(ch)) o->StartFlush();
  return QBX_STS_OK;
}

}  // namespace

void crm_other_journals_flush_then(std::function<void()> then) {
  if (g_others.empty()) {
    then();
    return;
  }
  // Runs `then` once every journal told its flush done; a journal closed
  // before it did drops its part, and `then` runs when the last part goes.
  struct Countdown {
    size_t left = 0;
    std::function<void()> then;
    void done() {
      if (left && --left == 0) Run();
    }
    void Run() {
      if (!then) return;
      std::function<void()> f = std::move(then);
      then = nullptr;
      f();
    }
    ~Countdown() { Run(); }
  };
  auto c = std::make_shared<Countdown>();
  c->left = g_others.size();
  c->then = std::move(then);
  const std::vector<OtherJournal*> all = g_others;
  for (OtherJournal* o : all) o->flush_then([c] { c->done(); });
}

namespace {

// Flush reports of every journal come here too; each names its channel.
qbx_status_t OnOtherFlushDone(int32_t, int32_t, void* data, int32_t len) {
  jnl_flushmsg_t msg;
  if (len != static_cast<int32_t>(sizeof msg)) return QBX_STS_OK;
  memcpy(&msg, data, sizeof msg);
  if (OtherJournal* o = OtherJournal::Find(msg.channel)) o->FlushDone(msg.ticket_nr);
  return QBX_STS_OK;
}

// The own journal when the node keeps none: nothing to search or write.
class NoJournal : public crm_be_jnl_port_t {
 public:
  bool is_open() override { return false; }
  qbx_status_t write(jnl_je_id_t*, const crm_tx_dx_t&, ncf_fdb_t*, uint32_t, const std::vector<uint8_t>&) override {
    return QBX_STS_OK;
  }
  void remove(jnl_je_id_t* entry) override { jnl_set_je_id_to_zero(entry); }
  void start_flush(const crm_qbx_tid_t&, uint32_t, uint32_t) override {}
};

struct OpenJournal {
  knl_net_full_id_t node;
  ncf_fdb_t* fac;
  std::unique_ptr<crm_be_jnl_port_t> jnl;
};
std::vector<OpenJournal> g_open;
NoJournal g_no_journal;

crm_rec_answerer g_answerer(
    [](const qrm_rsp_id_t& id, const std::vector<uint8_t>& rsp) {
      jam_respond(&id, rsp.data(), static_cast<uint32_t>(rsp.size()), CRM_DT_REC_RSP);
    },
    [] { tim_set_timer(kSbs, kEvRspThrottle, nullptr, 0, 1, nullptr); });

// The engine's side of a recovering key range.
class RecPort : public crm_rec_port_t {
 public:
  void query(ncf_fdb_t* fac, const knl_net_full_id_t& node, const std::vector<uint8_t>& msg) override {
    // A node that keeps no journal has nothing to recover from its own:
    // answered so, from the event loop.
    qbx_status_t sts = QBX_STS_OK;
    if (!IsOwn(node) || crm_jnl_kept()) {
      sts = jam_query(JAM_USR_CRM, &node, fac, msg.data(), static_cast<uint32_t>(msg.size()));
      if (!QBX_STATUS_FAILED(sts)) return;
    }
    // Answered (as failed, or as having nothing), from the event loop.
    std::vector<uint8_t> ev(sizeof(ncf_fdb_t*) + sizeof(qbx_status_t));
    memcpy(ev.data(), &fac, sizeof fac);
    memcpy(ev.data() + sizeof fac, &sts, sizeof sts);
    ev.insert(ev.end(), msg.begin(), msg.end());
    evt_gen(kSbs, kEvQueryFailed, ev.data(), static_cast<int32_t>(ev.size()));
  }
  bool in_key_range(ncf_fdb_t* fac, uint32_t kr_id, const uint8_t* data, uint32_t len) override {
    return !QBX_STATUS_FAILED(rsc_enq_in_key_range(fac, kr_id, data, len));
  }
  void rcvry_cmpl(ncf_fdb_t* fac, uint32_t kr_id) override { rsc_rcvrycmpl(fac, kr_id); }
  void rcvry_incmpl(ncf_fdb_t* fac, uint32_t kr_id, const knl_net_full_id_t& prv, uint32_t done) override {
    rsc_rcvryincmpl(fac, kr_id, prv, done);
  }
  void rcvry_fail(ncf_fdb_t* fac, uint32_t kr_id) override { rsc_rcvryfail(fac, kr_id); }
  void report_rec_error(uint32_t kr_state, const knl_net_full_id_t& node, qbx_status_t sts) override {
    char name[256] = "?";
    knl_net_id_to_name(&node, name, sizeof name);
    err_write_operator_log(QBX_STS_JOUNOTAVA, 3, reinterpret_cast<intptr_t>(crm_krs_name(kr_state)),
                           reinterpret_cast<intptr_t>(name), static_cast<intptr_t>(sts), -1);
  }
};
RecPort g_rec_port;

qbx_status_t OnThrottle(int32_t, int32_t, void*, int32_t) {
  g_answerer.tick();
  return QBX_STS_OK;
}

qbx_status_t OnQueryFailed(int32_t, int32_t, void* data, int32_t len) {
  const size_t head = sizeof(ncf_fdb_t*) + sizeof(qbx_status_t);
  if (len < 0 || static_cast<size_t>(len) < head) return QBX_STS_OK;
  const auto* p = static_cast<const uint8_t*>(data);
  ncf_fdb_t* fac;
  qbx_status_t sts;
  memcpy(&fac, p, sizeof fac);
  memcpy(&sts, p + sizeof fac, sizeof sts);
  crm_rec_rsp_view_t v;
  if (crm_read_rec_qry(p + head, static_cast<size_t>(len) - head, &v.rsp.qry, nullptr))
    crm_the_backend().rec_answer(fac, sts, v);
  return QBX_STS_OK;
}

// The journal of a node and facility whose scan goes on at the next step.
struct ScanRef {
  knl_net_full_id_t node;
  ncf_fdb_t* fac;
};

// One record of the journal's scan; the next one from the event loop, so
// that live work goes on while a large journal is searched. At its end the
// journal is reported open, and queries for it are routed here.
void ScanStep(const knl_net_full_id_t& node, ncf_fdb_t* fac) {
  crm_fr_block* f = g_answerer.find_frb(node, fac);
  if (!f) return;
  f->read_to_id = 0;
  if (g_answerer.scan_step(f)) {
    const ScanRef r{node, fac};
    tim_set_timer(kSbs, kEvScanStep, &r, sizeof r, 0, &f->read_to_id);
    return;
  }
  const size_t found = f->trbs.size();
  ERR_TRACE(kSbs, "crmbe_find_tx_to_recover_now?journal search completed. %zu recoverable transactions found", found);
  // Open and searched: queries for it may come here now.
  jam_report_jnl_opened(&node, fac);
  err_write_operator_log(QBX_STS_JOUSEACOM, 1, static_cast<intptr_t>(found), -1);
}

qbx_status_t OnScanStep(int32_t, int32_t, void* data, int32_t len) {
  ScanRef r;
  if (len != static_cast<int32_t>(sizeof r)) return QBX_STS_OK;
  memcpy(&r, data, sizeof r);
  ScanStep(r.node, r.fac);
  return QBX_STS_OK;
}

void OpenJnl(const knl_net_full_id_t& node, ncf_fdb_t* fac) {
  for (const OpenJournal& o : g_open)
    if (o.fac == fac && knl_net_compare_ids(&o.node, &node) == 0) return;
  crm_be_jnl_port_t* jnl = nullptr;
  bool live_own = false;
  if (IsOwn(node)) {
    // The engine's own journal: its unfinished transactions of the
    // facility become recovery blocks, recovered through the key ranges'
    // recovery from this node.
    g_answerer.own_id = node;
    g_answerer.own_set = true;
    crm_be_jnl_port_t* own = crm_own_jnl_port();
    jnl = own && own->is_open() ? own : &g_no_journal;
    g_open.push_back({node, fac, nullptr});
    // What it did as a shadow primary alone is read from it as it is when
    // a secondary asks.
    if (jnl == own) live_own = true;
  } else {
    qbx_status_t sts = QBX_STS_OK;
    std::unique_ptr<crm_be_jnl_port_t> other = crm_open_other_journal(node, &sts);
    if (!other) {
      // Not reported open: no query is routed here for it.
      char name[256] = "?";
      knl_net_id_to_name(&node, name, sizeof name);
      ERR_TRACE(kSbs, "crm_jam_event_handler?journal of %s not opened, sts %d (%s)", name, sts,
                err_qbx_message_text(sts));
      err_write_operator_log(QBX_STS_JOUNOTAVA, 3, reinterpret_cast<intptr_t>("OPEN_JNL"),
                             reinterpret_cast<intptr_t>(name), static_cast<intptr_t>(sts), -1);
      return;
    }
    jnl = other.get();
    g_open.push_back({node, fac, std::move(other)});
  }
  // The journal block is there: the search starts with its first record.
  crm_fr_block* f = g_answerer.begin_jnl(node, fac, jnl);
  if (live_own) f->live = [] { return crm_jnl_gather_own(); };
  err_write_operator_log(QBX_STS_COMJOUSEA, -1);
  ScanStep(node, fac);
}

void CloseJnl(const knl_net_full_id_t& node, ncf_fdb_t* fac) {
  if (crm_fr_block* f = g_answerer.find_frb(node, fac))
    if (f->read_to_id) tim_cancel_timer(f->read_to_id);
  g_answerer.close_jnl(node, fac);
  for (auto it = g_open.begin(); it != g_open.end(); ++it)
    if (it->fac == fac && knl_net_compare_ids(&it->node, &node) == 0) {
      g_open.erase(it);
      return;
    }
}

}  // namespace

std::unique_ptr<crm_be_jnl_port_t> crm_open_other_journal(const knl_net_full_id_t& node, qbx_status_t* sts) {
  static bool listening = false;
  if (!listening) {
    listening = true;
    evt_listen(kSbs, kEvStartFlush, OnOtherFlush);
    evt_listen(kSbs, kEvFlushDone, OnOtherFlushDone);
  }
  g_shared.erase(std::remove_if(g_shared.begin(), g_shared.end(), [](const SharedJournal& x) { return x.jnl.expired(); }),
                 g_shared.end());
  for (const SharedJournal& x : g_shared)
    if (knl_net_compare_ids(&x.node, &node) == 0)
      if (std::shared_ptr<OtherJournal> j = x.jnl.lock()) {
        *sts = QBX_STS_OK;
        return std::make_unique<OtherJournalUse>(std::move(j));
      }
  jnl_channel_t ch = 0;
  // Its flush reports go where the own journal's go; they name their channel.
  *sts = jnl_open_journal(&node, kSbs, 1, &ch, kEvFlushDone);
  if (QBX_STATUS_FAILED(*sts)) return nullptr;
  auto j = std::make_shared<OtherJournal>(ch);
  g_shared.push_back({node, j});
  return std::make_unique<OtherJournalUse>(std::move(j));
}

crm_rec_answerer& crm_the_answerer() { return g_answerer; }

void crm_rcvy_startup() {
  evt_listen(kSbs, kEvRspThrottle, OnThrottle);
  evt_listen(kSbs, kEvQueryFailed, OnQueryFailed);
  evt_listen(kSbs, kEvScanStep, OnScanStep);
  crm_the_backend().set_rec_port(&g_rec_port);
  crm_the_backend().set_answerer(&g_answerer);
  g_answerer.be = &crm_the_backend();
  g_answerer.fac_name = [](ncf_fdb_t* fac) { return std::string(fac->fdb_f_name); };
  knl_net_get_my_full_id(&g_answerer.own_id);
  g_answerer.own_set = true;
  g_answerer.live_kr = [](uint32_t kr_id, tim_timblk_t* start) { return crm_the_backend().live_kr(kr_id, start); };
  g_answerer.shadow_done = [](const crm_qbx_tid_t& tid, const jnl_je_id_t& entry) {
    return crm_the_backend().shadow_done(tid, entry);
  };
}

extern "C" {

void crm_set_kr_state(uint32_t kr_id, ncf_fdb_t* fac, uint32_t state, const knl_net_full_id_t* node) {
  crm_the_backend().set_kr_state(kr_id, fac, state, node);
}

qbx_status_t crm_jam_event_handler(int32_t event, const knl_net_full_id_t* node, ncf_fdb_t* fac) {
  if (!node || !fac) return QBX_STS_OK;
  switch (event) {
    case JAM_EVT_JNL_UP: crm_the_backend().rec_jnl_up(fac, *node); break;
    case JAM_EVT_JNL_DOWN: ERR_TRACE(kSbs, "crm_jam_event_handler?JNL_DOWN for facility %s", fac->fdb_f_name); break;
    case JAM_EVT_OPEN_JNL: OpenJnl(*node, fac); break;
    case JAM_EVT_CLOSE_JNL: CloseJnl(*node, fac); break;
    default: break;
  }
  return QBX_STS_OK;
}

qbx_status_t crm_jam_query_dispatch(qrm_rsp_id_t* rsp_id, ncf_ndb_t* sender, ncf_fdb_t* fac, void* query,
                                    uint32_t len) {
  // A node that keeps its data in another form sends the query in its own:
  // the query is read in this node's form, the list of bad key range ids
  // behind it as it came.
  std::vector<uint8_t> converted;
  ddc_marshal_operation_t op;
  if (sender && query && len >= CRM_REC_QRY_LEN && ncf_marshal_action(sender, 1, &op)) {
    converted.assign(static_cast<const uint8_t*>(query), static_cast<const uint8_t*>(query) + len);
    uint32_t rlen = CRM_REC_QRY_LEN;
    if (ddc_marshal_msg(converted.data(), CRM_DT_REC_QRY, query, &op, &rlen, nullptr) != QBX_STS_OK) {
      ERR_TRACE(kSbs, "crm_jam_query_dispatch?recovery query of %u bytes from %s cannot be converted, dropped", len,
                sender->ndb_name.c_str());
      return QBX_STS_OK;
    }
    if (rlen > CRM_REC_QRY_LEN)
      knl_die("crm_jam_query_dispatch?recovery query converted to more than its size", __FILE__, __LINE__);
    query = converted.data();
  }
  crm_rec_qry_msg_t q;
  std::vector<uint32_t> bad;
  if (!rsp_id || !fac || !crm_read_rec_qry(query, len, &q, &bad)) {
    ERR_TRACE(kSbs, "crm_jam_query_dispatch?bad recovery query of %u bytes from %s dropped", len,
              sender ? sender->ndb_name.c_str() : "?");
    return QBX_STS_OK;
  }
  if (!g_answerer.query(*rsp_id, fac, q, bad)) {
    // Not open here: nothing to recover from this node.
    ERR_TRACE(kSbs, "crm_jam_query_dispatch?%s for a journal not open here", crm_rqm_name(q.code));
    crm_rec_rsp_msg_t r{};
    r.qry = q;
    r.qry.next_ctxt = 0;
    if (q.code != crm_rqm_get_next_tx) {
      r.qry.state = crm_tkj_abort;
      r.qry.status = QBX_STS_COMSTAUNO;
    }
    const std::vector<uint8_t> rsp = crm_build_rec_rsp(r, nullptr, 0, nullptr);
    jam_respond(rsp_id, rsp.data(), static_cast<uint32_t>(rsp.size()), CRM_DT_REC_RSP);
  }
  return QBX_STS_OK;
}

qbx_status_t crm_jam_response_dispatch(qbx_status_t status, void* response, uint32_t len, ncf_ndb_t* node,
                                       ncf_fdb_t* fac) {
  crm_rec_rsp_view_t v;
  if (QBX_STATUS_FAILED(status)) {
    // The original query comes back with the failure.
    if (crm_read_rec_qry(response, len, &v.rsp.qry, nullptr)) crm_the_backend().rec_answer(fac, status, v);
    else ERR_TRACE(kSbs, "crm_jam_response_dispatch?failure %d without its query", status);
    return QBX_STS_OK;
  }
  if (!crm_read_rec_rsp(response, len, &v)) {
    // An answer that does not read fails its query when the query can be told.
    ERR_TRACE(kSbs, "crm_jam_response_dispatch?bad answer of %u bytes from %s", len,
              node ? node->ndb_name.c_str() : "?");
    crm_rec_rsp_view_t q;
    if (response && len >= CRM_REC_QRY_LEN) {
      memcpy(&q.rsp.qry, response, CRM_REC_QRY_LEN);
      crm_the_backend().rec_answer(fac, QBX_STS_PROTOCOL, q);
    }
    return QBX_STS_OK;
  }
  crm_the_backend().rec_answer(fac, QBX_STS_OK, v);
  return QBX_STS_OK;
}

}  // extern "C"
