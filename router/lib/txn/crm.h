// The transaction manager of the router engine: the transaction blocks of
// the frontend, router and backend roles with their indexes, transaction id
// blocks for applications, the replay queue, and the router's handling of a
// transaction from the first message to the commit or abort. Everything runs
// on the engine's single event-loop thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <array>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "router/lib/journal/jnl.h"
#include "router/lib/kernel/qbx_status.h"
#include "router/lib/txn/crm_msg.h"
#include "router/lib/txn/crm_rec_msg.h"

struct ncf_ndb_t;
struct ncf_fdb_t;

// --- Statuses of the transaction manager -------------------------------------
#define CRM_MSGS(X)                                                                                  \
  X(-7, TIDALLOCF, 4, "ACP failed to respond to TID allocation request from IPCHDL %d", 1)             \
  X(-6, BENOMOSR, 4, "BE has no more servers for given key range", 0)                                  \
  X(-5, RECINPRO, 4, "recovery operation in progress", 0)                                              \
  X(-4, BELINLOS, 4, "router lost link to backend", 0)                                                 \
  X(-3, BTBNOTFOU, 4, "BE tx block not found", 0)                                                      \
  X(-2, RTBNOTFOU, 4, "TR tx block not found", 0)                                                      \
  X(-1, FTBNOTFOU, 4, "FE tx block not found", 0)                                                      \
  X(0, NULL_CODE, 4, "NULL_MSG", 0)
enum {
#define CRM_STS_ENUM(num, code, sev, text, args) CRM_STS_##code = QBX_MAKE_STATUS(num, sev, 15),
  CRM_MSGS(CRM_STS_ENUM)
#undef CRM_STS_ENUM
};
// Registers the list with the message tables (once per process).
void crm_register_messages(void);

// --- Transaction id blocks -----------------------------------------------------
constexpr uint32_t CRM_TID_BLOCK_MASK = 0x1FFF;

struct crm_tid_base_t {
  crm_qbx_tid_t base{};
};
// The base from the node's unique id, its phase IV address and the clock.
void crm_tb_init(crm_tid_base_t* tb, const uint8_t uniq[20], uint16_t vnet4, const tim_timblk_t& now);
// Hands out the current block and moves the base on by one block; when the
// sequence number wraps the incarnation goes up by one.
crm_qbx_tid_t crm_tb_next_block(crm_tid_base_t* tb);

struct crm_tid_hash {
  size_t operator()(const crm_qbx_tid_t& t) const;
};

// --- Replay queue ----------------------------------------------------------------
struct crm_replay_q_entry {
  std::vector<uint8_t> msg;  // empty once discarded
  uint32_t last_reply_nr = 0;
  bool nodstfnd_evented = false;
  uint32_t rcvd_reply_crc = 0, processed_reply_crc = 0;
};
using crm_replay_q = std::vector<crm_replay_q_entry>;
// Frees the stored messages and keeps the entries with their bookkeeping.
void crm_delete_replay_q_messages(crm_replay_q* q);

// --- Blocks ------------------------------------------------------------------------
enum : uint32_t { crm_fts_sending_enqs = 0, crm_fts_voting = 1 };
enum : uint32_t { crm_rts_enqing = 0, crm_rts_voting = 1, crm_rts_commit = 2, crm_rts_abort = 3 };
enum : uint32_t { crm_bts_deq = 0, crm_bts_vote = 1, crm_bts_commit = 2, crm_bts_abort = 3 };
// Key-range states as backends report them.
enum : uint32_t {
  crm_krs_lcl_rec = 0, crm_krs_shd_rec = 1, crm_krs_active = 2, crm_krs_sec_act = 3, crm_krs_pri_act = 4,
  crm_krs_pri_lone = 5, crm_krs_catchup_sec = 6
};
// Key-range id kinds (top byte).
enum : uint32_t { crm_kind_partition = 1, crm_kind_fe_callout = 2, crm_kind_tr_callout = 3, crm_kind_be_callout = 4,
                  crm_kind_be_partition = 5 };
inline uint32_t crm_kr_kind(uint32_t kr_id) { return kr_id >> 24; }
// The journal form of a key range id: a partition's takes kind 5, other
// ids stay as they are.
inline uint32_t crm_jnl_krid(uint32_t kr_id) {
  return crm_kr_kind(kr_id) == crm_kind_partition ? (kr_id & 0xFFFFFFu) | (crm_kind_be_partition << 24) : kr_id;
}

struct crm_fe_tx_block {
  ncf_ndb_t* tr_ndbptr = nullptr;
  ncf_fdb_t* fac_id = nullptr;
  crm_tx_dx_t tb_txdx{};
  uint32_t state = crm_fts_sending_enqs;
  uint32_t ch_id = 0;
  uint32_t rq_tx_seq_nr = 0;
  uint32_t ipchdl = 0;
  uint32_t tx_to_id = 0;
  uint32_t enqs_from_rq = 0, enqs_to_tr = 0;
  uint32_t uncertain = 0, replayed = 0, rsnsts = 0, replys_rcvd = 0, timoutms = 0;
  uint32_t usrhdl = 0;
  crm_replay_q replay_q;
};

struct crm_be_list_entry {
  ncf_ndb_t* be_ndbptr = nullptr;  // null: the link was lost (a dead entry)
  int32_t be_state = crm_tkj_enq;
  uint32_t kr_id = 0;
  uint32_t first_enq_nr = 0;
  uint32_t nr_enqs = 0;
  uint32_t kr_state = crm_krs_active;
  uint32_t commit_seq_nr = 0;
  // A part that had voted when its backend's link was lost: that backend,
  // and the forget scan in which it was asked for its votes once it was
  // back with its key ranges out of local recovery (0: not yet asked).
  ncf_ndb_t* gone_from = nullptr;
  uint32_t asked_at_scan = 0;
};

struct crm_tr_tx_block {
  ncf_ndb_t* fe_ndbptr = nullptr;
  ncf_fdb_t* fac_id = nullptr;
  crm_tx_dx_t tb_txdx{};
  uint32_t state = crm_rts_enqing;
  uint32_t rsnsts = 0;
  int32_t status = 0;
  uint32_t uncertain = 0;
  uint32_t nr_tx_enqs = 0;
  uint32_t forget_wait_secs = 0;
  uint32_t crp_in_prg = 0, replay_reqd = 0, deferred_replay_reqd = 0;
  uint32_t nodstfnds_ignored = 0;
  uint32_t nr_votes_rcvd = 0;
  uint32_t fe_notified = 0;
  // The frontend's time-out (or reply mismatch) abort that came while the
  // votes were not all in: the backends decide on it (a part that has not
  // voted aborts, a backend that has voted keeps its vote), and it goes to
  // them again while the block waits, so that a part the backend starts
  // later (a replay after a backend was lost) hears it too. 0 for none.
  int32_t timed_out = 0;
  uint32_t timed_out_rsnsts = 0;
  std::list<crm_be_list_entry> bles;  // creation order
};

struct crm_tx_kr_block;
struct crm_tr_block;
class crm_rec_answerer;
struct crm_be_tx_block {
  ncf_ndb_t* tr_ndbptr = nullptr;
  ncf_fdb_t* fac_id = nullptr;
  crm_tx_dx_t tb_txdx{};
  uint32_t state = crm_bts_deq;
  uint32_t rsnsts = 0;
  int32_t status = 0;
  uint32_t nr_tx_enqs = 0;
  uint32_t replay_to_id = 0;
  uint32_t crp_in_prg = 0, forget_in_prg = 0;
  // The vote that tells the router of a commit decided here waits for the
  // commit record to be on disk.
  bool vote_after_flush = false;
  // Aborted while a part's abort record was on its way to the disk: the
  // votes go to the router once none is any more.
  bool vote_after_abort_flush = false;
  // Its commit came from its router, which keeps the outcome until this
  // node has answered a link test, and that answer waits for the journal
  // to be on disk: the commit records are written without a flush of
  // their own and the servers hear of the commit at once. A commit decided
  // here waits for its records to be on disk.
  bool commit_from_router = false;
  // A part became a recovery block when its key range's last server ended
  // while its vote record was on its way to disk: the router never had
  // that vote, drops the part at the partition's end as unvoted and may end
  // and forget the transaction without it. When the votes go, the router
  // is also asked for the outcome, which one that no longer holds the
  // transaction rebuilds it from the backends' votes.
  bool ask_outcome_with_vote = false;
  std::list<std::unique_ptr<crm_tx_kr_block>> tkbs;  // its key-range transactions
  // Its parts found unfinished in a journal open here (owned by that
  // journal's block, crm_rcvy.h).
  std::vector<crm_tr_block*> trbs;
};

// Moves a backend block's state forward only (a commit stays a commit, an
// abort stays an abort); turning a commit into an abort stops the engine.
void crmbe_set_betb_state(crm_be_tx_block* betb, uint32_t new_state);

// The blocks of one role, found by transaction id and visited in creation
// order; a visit may delete the block it is on.
template <class Block>
class crm_table {
 public:
  // The block of the transaction; `created` tells whether it is new.
  Block* create(ncf_fdb_t* fac, const crm_tx_dx_t& txdx, bool* created) {
    if (Block* b = find(txdx.tx_id)) {
      if (created) *created = false;
      return b;
    }
    auto it = blocks_.insert(blocks_.end(), std::make_unique<Block>());
    (*it)->fac_id = fac;
    (*it)->tb_txdx = txdx;
    index_[txdx.tx_id] = it;
    if (created) *created = true;
    return it->get();
  }
  Block* find(const crm_qbx_tid_t& tid) const {
    auto it = index_.find(tid);
    return it == index_.end() ? nullptr : it->second->get();
  }
  void erase(Block* b) {
    auto it = index_.find(b->tb_txdx.tx_id);
    if (it == index_.end() || it->second->get() != b) return;
    blocks_.erase(it->second);
    index_.erase(it);
  }
  // Calls `visit` for every block in creation order; safe against deletion
  // of the visited block.
  void for_each(const std::function<void(Block*)>& visit) {
    for (auto it = blocks_.begin(); it != blocks_.end();) {
      Block* b = (it++)->get();
      visit(b);
    }
  }
  size_t size() const { return blocks_.size(); }
  void clear() {
    index_.clear();
    blocks_.clear();
  }

 private:
  std::list<std::unique_ptr<Block>> blocks_;
  std::unordered_map<crm_qbx_tid_t, typename std::list<std::unique_ptr<Block>>::iterator, crm_tid_hash> index_;
};

// --- The router's surroundings -----------------------------------------------------
// What the router role needs from the rest of the engine: sending to nodes,
// routing by key, the facility's backends. The engine's is `crm_engine_port`.
struct crm_port_t {
  virtual ~crm_port_t() = default;
  virtual ncf_ndb_t* self() = 0;
  // Sends one message to every node of the list (in order).
  virtual void send(ncf_fdb_t* fac, const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>& to) = 0;
  // The key range and nodes of a client message (see rsc_gettxdst).
  virtual qbx_status_t gettxdst(ncf_fdb_t* fac, const uint8_t* data, uint32_t len, const char* fmt,
                                ncf_ndb_t** pri, uint32_t* pri_krid, ncf_ndb_t** shd, uint32_t* shd_krid) = 0;
  // Every backend of the facility.
  virtual std::vector<ncf_ndb_t*> backends(ncf_fdb_t* fac) = 0;
  // Whether the facility's routers have their quorum.
  virtual bool router_quorate(ncf_fdb_t*) { return true; }
  // Sends the link test, a header-only message, to every node of the list
  // through the query context that expects each node's answer; the answers
  // (or failures) come to `crm_router::crm_response_dispatch`.
  virtual void link_test_query(const std::vector<uint8_t>&, const std::vector<ncf_ndb_t*>&) {}
  // Whether this node is one of the facility's routers.
  virtual bool is_router(ncf_fdb_t*) { return true; }
  // The backend serves key ranges of the facility, none of them still in
  // its local recovery (until then a transaction in its journal may not
  // have been found yet).
  virtual bool backend_recovered(ncf_fdb_t*, ncf_ndb_t*) { return false; }
  // A node's name, for trace lines.
  virtual std::string node_name(const ncf_ndb_t*) { return std::string(); }
  // Whether the facility wants the call-out server of a kind (2 frontend,
  // 3 router, 4 backend), and whether this node has one declared for it.
  virtual bool callout_wanted(ncf_fdb_t*, uint32_t /*co_kind*/) { return false; }
  virtual bool callout_server_present(ncf_fdb_t*, uint32_t /*co_kind*/) { return false; }
};

// Router counters of a facility: its entry's counters (ncf_fdb_t).
struct crm_tr_counters_t {
  uint32_t &tx_rq_starts, &tx_rq_enqs, &tx_rq_commits, &tx_accepts, &tx_rejects, &ncf_events_rcvd;
};

// --- The router role ---------------------------------------------------------------
class crm_router {
 public:
  explicit crm_router(crm_port_t* port) : port_(port) {}

  // Messages of frontends and backends (already read and checked).
  void enq_from_fe(ncf_fdb_t* fac, const crm_msg_view_t& m, const uint8_t* raw, size_t len, ncf_ndb_t* from);
  void enq_from_be(ncf_fdb_t* fac, const crm_msg_view_t& m, const uint8_t* raw, size_t len, ncf_ndb_t* from);
  void abort_from_fe(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from);
  // Sends the backends the frontend's abort the block remembers, for them
  // to decide on; the block's own reason and status stay.
  void delegate_abort(crm_tr_tx_block* t);
  void vreq_from_fe(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from);
  void vreq_from_be(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from);
  void vote_from_be(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from);
  void rep_req_from_be(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from);
  void dlk_chk_from_be(ncf_fdb_t* fac, const crm_msg_view_t& m, const uint8_t* raw, size_t len, ncf_ndb_t* from);

  // Operations of the router role.
  void abort_tx(crm_tr_tx_block* t, int32_t status, bool fe_abo);
  void request_replay(crm_tr_tx_block* t);
  void msg_to_fe(crm_tr_tx_block* t, uint8_t code);
  // To the backends of the transaction; `data` is a whole message whose
  // header the block's fields replace (null: a header-only message).
  void msg_to_bes(crm_tr_tx_block* t, uint8_t code, std::vector<uint8_t>* data);
  void msg_to_be(crm_tr_tx_block* t, const crm_be_list_entry& e, uint8_t code, std::vector<uint8_t>* data);
  void delete_trtb(crm_tr_tx_block* t) { blocks_.erase(t); }

  // Backend list entries.
  static crm_be_list_entry* create_ble(crm_tr_tx_block* t, ncf_ndb_t* be, uint32_t kr_id, uint32_t first_enq_nr);
  static crm_be_list_entry* find_ble_for_kr(crm_tr_tx_block* t, uint32_t kr_id, ncf_ndb_t* be);
  static crm_be_list_entry* find_dead_ble(crm_tr_tx_block* t, uint32_t first_enq_nr, uint32_t kr_id);
  static crm_be_list_entry* find_ble_for_enq(crm_tr_tx_block* t, uint32_t first_enq_nr, ncf_ndb_t* be);
  static crm_be_list_entry* find_ble_in_kr_state(crm_tr_tx_block* t, uint32_t kr_state, uint32_t first_enq_nr);
  static uint32_t ble_voted_enqs(crm_tr_tx_block* t);
  static bool pri_lone_also_present(crm_tr_tx_block* t, const crm_be_list_entry& e);
  static bool enq_already_voted(crm_tr_tx_block* t, uint32_t first_enq_nr);
  // Every entry of the node still in ENQ or VOTED takes the state.
  static void set_all_bles_for_this_be(crm_tr_tx_block* t, int32_t new_be_state, ncf_ndb_t* be);

  // The timer step, once a second (event 4 of source 15): one scan and its
  // link test, unless a link test is still outstanding; then it only counts
  // the second in `link_test_wait_secs` (crm_forget.cpp). The caller sets
  // the timer for the next step.
  void crmtr_forget_done_txs();
  // One scan and, when it found remote nodes of finished transactions, one
  // link test of them.
  void periodic_forget_check();
  // The scan of every block; the remote nodes whose links are to be tested
  // now (none: no test).
  std::vector<ncf_ndb_t*> scan_done_txs();
  // Sends the link test to the participants and counts it outstanding.
  void send_link_test_query(std::vector<ncf_ndb_t*> participants);
  // An answer to the link test, or a participant's failure to answer
  // (`node` null when the query layer names none), with the number of
  // answers still outstanding: at 0 the link test is over.
  qbx_status_t crm_response_dispatch(qbx_status_t rsp_sts, ncf_ndb_t* node, uint32_t rsp_outst);
  int link_test_pending() const { return link_test_pending_; }
  uint32_t link_test_wait_secs() const { return link_test_wait_secs_; }
  // A node's answer to the link test, or its failure to answer.
  void link_answer(ncf_ndb_t* node, bool answered);
  // The router lost a frontend (7) or a backend (8), or gained a backend (10).
  void ncf_event(int32_t event, ncf_fdb_t* fac, ncf_ndb_t* node);
  // The facility was gained here (2) or a router added to it (30): counted.
  // True, once in the life of the router, when this node is now a router
  // of the facility and the event is its own: the forget scan starts then.
  bool facility_or_router_gained(int32_t event, ncf_fdb_t* fac, ncf_ndb_t* node);
  // The routing core took a partition of a backend out of service (key
  // range id 0: every partition of that backend): what the backend had not
  // voted there is replayed.
  void partition_lost(ncf_fdb_t* fac, ncf_ndb_t* be, uint32_t kr_id);
  // The facility stopped on this node (3), or this node stopped being one
  // of its routers (33): every block of the facility goes, nothing is sent;
  // after 3 the facility's counters go too, as its entry does.
  void facility_gone(int32_t event, ncf_fdb_t* fac, ncf_ndb_t* node);
  bool tx_links_ok(crm_tr_tx_block* t);
  // The facility's routers have lost their quorum (traced).
  bool router_inquorate(ncf_fdb_t* fac) { return !port_->router_quorate(fac); }
  static uint32_t ble_connected_enqs(crm_tr_tx_block* t);

  crm_table<crm_tr_tx_block>& blocks() { return blocks_; }
  static crm_tr_counters_t counters(ncf_fdb_t* fac);

 private:
  int send_enq_to_be(uint32_t kr_id, ncf_ndb_t* be, const uint8_t* raw, size_t len, crm_tr_tx_block* t,
                     int may_create_ble, ncf_ndb_t* shd, qbx_status_t rsc_sts);
  void request_vote(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* fe);
  crm_be_list_entry* set_up_ble(crm_tr_tx_block* t, crm_msg_view_t& v, ncf_ndb_t* from);
  void process_vote(crm_tr_tx_block* t, crm_msg_view_t& v, ncf_ndb_t* from);
  void send_vote_to_secondary(crm_tr_tx_block* t, crm_msg_view_t& v);
  void send_commit(crm_tr_tx_block* t);
  bool backend_silent(const crm_tr_tx_block* t) const;
  // Aborted as of unknown outcome ("commit status unobtainable due to unrecoverable error"): a backend out
  // of reach then may have decided alone.
  bool outcome_given_up(const crm_tr_tx_block* t) const;
  // Finished, with a part whose backend is gone and has not acknowledged
  // the outcome.
  bool waits_for_a_gone_backend(const crm_tr_tx_block* t) const;
  // Asks a backend that came back for a part it voted for before its link
  // was lost, and takes its silence as the part's end (`test` puts a node
  // in this scan's link test).
  void settle_parts_of_returned_backends(crm_tr_tx_block* t, const std::function<bool(ncf_ndb_t*)>& test);
  // Asks a backend that came back, once its key ranges are out of local
  // recovery, for its votes on the transaction (`*asked_at`: the scan it
  // was asked in, 0 before; `asked`: the backends asked in this scan);
  // true once it has stayed silent over the link tests of five scans.
  bool silent_since_recovered(crm_tr_tx_block* t, ncf_ndb_t* be, uint32_t* asked_at,
                              const std::function<bool(ncf_ndb_t*)>& test, std::vector<ncf_ndb_t*>* asked);
  // Tells the backends to forget the transaction and deletes its block.
  void forget(crm_tr_tx_block* t);
  // Asks a backend for its votes on a transaction (it answers with the
  // state of each of its parts).
  void ask_for_votes(crm_tr_tx_block* t, ncf_ndb_t* be);
  void fill_hdr(const crm_tr_tx_block* t, uint8_t code, std::vector<uint8_t>* msg, bool own_buffer);
  // A message to no node (a frontend or a backend whose link is lost) only
  // leaves a trace line.
  void send(crm_tr_tx_block* t, const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>& to);

  crm_port_t* port_;
  crm_table<crm_tr_tx_block> blocks_;
  std::set<ncf_ndb_t*> unanswered_;  // failed their last link test
  int link_test_pending_ = 0;          // a link test was sent and not all answers are in
  uint32_t link_test_wait_secs_ = 0;   // scans skipped while waiting for them
  uint32_t nr_forget_scans_ = 0;
  bool forget_started_ = false;
};

// The 60-byte header of a message to an application whose data, of `len`
// bytes, follows it.
using crm_app_hdr_t = std::array<uint8_t, 60>;
crm_app_hdr_t crm_app_hdr(uint32_t channel, uint32_t fac_id, int32_t msgtype, uint32_t usrhdl, const crm_qbx_tid_t& tid,
                          uint32_t len);

// --- The frontend role ----------------------------------------------------------------
// What the frontend role needs besides sending: the facility's current
// router, the applications of this node, a timer and the clock.
struct crm_fe_port_t : crm_port_t {
  // The facility an application's request names; null when none.
  virtual ncf_fdb_t* facility(uint32_t fac_id) = 0;
  // Binds to the facility's current router (null when there is none); false
  // only when there is none and its loss was reported.
  virtual bool current_router(ncf_fdb_t* fac, ncf_ndb_t** tr) = 0;
  // A message to an application's channel (header and data).
  virtual void to_app(ncf_fdb_t* fac, uint32_t ipchdl, uint32_t channel, const std::vector<uint8_t>& msg) = 0;
  // The same with its header (crm_app_hdr) and its data apart: an engine
  // sends the data from where it lies.
  virtual void to_app_pieces(ncf_fdb_t* fac, uint32_t ipchdl, uint32_t channel, const crm_app_hdr_t& hdr,
                             const void* data, uint32_t len) {
    std::vector<uint8_t> msg(hdr.size() + len);
    std::copy(hdr.begin(), hdr.end(), msg.begin());
    if (len) std::copy_n(static_cast<const uint8_t*>(data), len, msg.begin() + static_cast<std::ptrdiff_t>(hdr.size()));
    to_app(fac, ipchdl, channel, msg);
  }
  // The backend made a key range block: its 1-second scan is to run.
  virtual void kr_block_made() {}
  // A one-shot timer of `secs` seconds for the transaction; its id.
  virtual uint32_t set_timer(uint32_t secs, const crm_qbx_tid_t& tid) = 0;
  virtual void cancel_timer(uint32_t id) = 0;
  virtual tim_timblk_t now() = 0;
  // Seconds from `t` to now.
  virtual int32_t secs_since(const tim_timblk_t& t) = 0;
  // The operator-log report of a transaction whose requester cannot be told.
  virtual void report_tx_error(qbx_status_t sts, const crm_tx_dx_t& txdx) = 0;
  // The node's count of transactions voting moves by `delta`.
  virtual void voting(int delta) = 0;
  // Every router of the facility.
  virtual std::vector<ncf_ndb_t*> routers(ncf_fdb_t* fac) = 0;
};

// A request of an application to the frontend, read with its lengths checked.
struct crm_fe_request {
  uint32_t evtcod = 0;
  uint32_t pid = 0, ipchdl = 0, channel = 0, seq_nr = 0, fac_id = 0;
  crm_qbx_tid_t tid{};
  uint32_t flags = 0, timoutms = 0, usrhdl = 0, reason = 0;
  char fe_user[16] = {};
  std::string fmt;
  std::vector<uint8_t> data;
};
// Application request codes the frontend takes.
enum : uint32_t {
  crm_api_close_client = 3, crm_api_accept_client = 4, crm_api_reject_client = 5, crm_api_start = 7,
  crm_api_send_first = 8, crm_api_send_started = 9, crm_api_send_next = 10, crm_api_get_tid = 21
};
// False when the body does not hold the request's fixed part, or a message
// has no terminated format.
bool crm_read_fe_request(uint32_t evtcod, const void* body, size_t len, crm_fe_request* out);

// The 60-byte message header to an application, followed by `data`.
std::vector<uint8_t> crm_app_msg(uint32_t channel, uint32_t fac_id, int32_t msgtype, uint32_t usrhdl,
                                 const crm_qbx_tid_t& tid, const void* data, uint32_t len);

// Frontend counters of a facility: its entry's counters (ncf_fdb_t).
struct crm_fe_counters_t {
  uint32_t &tx_rq_enqs, &tx_rq_commits, &tx_rq_aborts, &tx_accepts, &tx_rejects, &tx_replays, &ncf_events_rcvd;
};

class crm_frontend {
 public:
  explicit crm_frontend(crm_fe_port_t* port) : port_(port) {}

  // Requests of the node's applications.
  void start(const crm_fe_request& rq);
  void send_from_client(const crm_fe_request& rq);
  void accept_from_client(const crm_fe_request& rq);
  void reject_from_client(const crm_fe_request& rq);
  void requester_shutdown(uint32_t ipchdl, uint32_t channel);
  void tx_timeout(const crm_qbx_tid_t& tid);
  // Network-configuration events 3, 13, 14, 15 and 32 of a facility.
  void ncf_event(int32_t event, ncf_fdb_t* fac, ncf_ndb_t* node);

  // Messages of the router.
  void enq_from_tr(const crm_msg_view_t& m);
  void nodstfnd_from_tr(const crm_msg_view_t& m);
  void commit_from_tr(const crm_msg_view_t& m);
  void abort_from_tr(const crm_msg_view_t& m);
  void rep_req_from_tr(const crm_msg_view_t& m);

  crm_table<crm_fe_tx_block>& blocks() { return blocks_; }
  static crm_fe_counters_t counters(ncf_fdb_t* fac);

 private:
  crm_fe_tx_block* create(ncf_fdb_t* fac, const crm_fe_request& rq, const char* user, uint32_t usrhdl);
  crm_fe_tx_block* find_for_rq(uint32_t ipchdl, uint32_t seq_nr);
  crm_fe_tx_block* find_own(const crm_fe_request& rq);
  void delete_fetb(crm_fe_tx_block* f);
  void abort_tx(crm_fe_tx_block* f, int32_t status, bool rq_knows, bool tr_knows);
  void replay_tx(crm_fe_tx_block* f);
  void msg_to_tr(crm_fe_tx_block* f, uint8_t code, int32_t status);
  void msg_to_requester(crm_fe_tx_block* f, int32_t msgtype, int32_t status, const void* data, uint32_t len);
  crm_msg_hdr_t hdr(const crm_fe_tx_block* f, uint8_t code, int32_t status) const;
  void send(crm_fe_tx_block* f, const std::vector<uint8_t>& msg);

  crm_fe_port_t* port_;
  crm_table<crm_fe_tx_block> blocks_;
};

// --- The backend role -----------------------------------------------------------------
// Server states of a key-range transaction.
enum : uint32_t { crm_srs_wait = 0, crm_srs_deq = 1, crm_srs_vreq = 2, crm_srs_voted = 3, crm_srs_commit = 4,
                  crm_srs_abort = 5, crm_srs_done = 6 };

struct crm_kr_block;
struct crm_server_block {
  crm_kr_block* krb_ptr = nullptr;
  crm_tx_kr_block* tkb_ptr = nullptr;  // the key-range transaction it works for
  uint32_t mh_q_id = 0, ch_id = 0, pid = 0, sflags = 0;
  bool opened = true;  // the server was told its channel is open
  // A commit held back for this server by a shadow primary (the whole
  // message to the application, header and data); empty: none.
  std::vector<uint8_t> deferred_cmt_msg;
};

struct crm_kr_block {
  uint32_t kr_id = 0;
  uint32_t crm_krid = 0;         // its journal form
  tim_timblk_t kr_start_time{};  // when the block was made
  ncf_fdb_t* fac_id = nullptr;
  uint32_t kr_state = crm_krs_active;
  std::list<std::unique_ptr<crm_server_block>> servers;
  std::list<crm_server_block*> srb_free_q;
  std::list<crm_server_block*> srb_active_q;  // busy servers, in the order they were given out
  std::list<crm_tx_kr_block*> get_sr_wait_q;  // arrival order
  // Hang counters, in 3-second checks: since a message last went to a
  // server of the key range, and with transactions waiting but no server
  // given out.
  uint32_t last_sr_msg_time = 0, free_sr_wait_time = 0;
  // Recovery of the key range from the journal of the node that served it
  // before. rec_next_tx_state: 0 ready to ask for the next transaction, 1
  // asked, 2 no recovery (a new block), 3 the journal has no further one.
  uint32_t rec_next_tx_state = 2;
  uint32_t rec_be_txs = 0;        // recovered from rec_be
  knl_net_full_id_t rec_be{};     // the node recovered from
  crm_tx_dx_t rec_txdx{};         // the last transaction it returned
  uint32_t rec_next_ctxt = 0;     // its cursor, sent back with the next ask
  int32_t rec_last_tx_state = 0;
  knl_net_full_id_t prv_rec_be{};  // a previous backend an answer named
  tim_timblk_t first_prv_be_time{};
  uint32_t shd_rec_txs_done = 0;  // over every node of one shadow recovery
  uint32_t rvy_krid = 0;          // the primary's journal form of the key range
  std::vector<uint32_t> bad_rvy_krids;
  bool active_txs_rescheduled = false;
  // Commit sequence numbers: the last one given out by this key range as
  // primary or unshadowed (0 before the first); whether a commit went to a
  // server since, so that the next vote takes a new number.
  uint32_t commit_seq_nr = 0;
  bool csn_changed = false;
  // A shadow secondary's key-range transaction voted ahead on a guessed
  // number, or null.
  crm_tx_kr_block* next_sec_guess_tkb_ptr = nullptr;
  // The number of the key-range transaction that last got a server, and the
  // commits held back in server blocks.
  uint32_t cur_sr_unvoted_csn = 0, cur_deferred_commits = 0;
};

// Commit sequence numbers compared as serial numbers: a is below b when
// (a - b) modulo 2^32 is at least 0x80000000.
inline bool crm_csn_below(uint32_t a, uint32_t b) { return a - b >= 0x80000000u; }

// One transaction in one key range of this backend.
struct crm_tx_kr_block {
  crm_be_tx_block* betb_ptr = nullptr;
  crm_server_block* srb_ptr = nullptr;
  crm_kr_block* krb_ptr = nullptr;
  uint32_t sr_state = crm_srs_wait;
  int32_t jnl_state = crm_tkj_enq;
  uint32_t first_enq_nr = 0, last_enq_nr = 0, enqs_from_tr = 0, enqs_to_sr = 0, nr_replys = 0;
  uint32_t rsnsts = 0, invocation = 0, commit_seq_nr = 0, kr_state = crm_krs_active;
  bool all_enqs_rcvd = false, tr_link_lost = false, read_only = false, in_wait_q = false;
  bool doomed = false;  // deleted at the end of the event
  bool in_send_q = false;  // waits in the backend's send queue for its next message to go out
  // Its records in the node's journal (zero: none), and the journal state
  // whose record waits for a flush (-1: none); a commit whose record could
  // not be written is held: the server is not told.
  jnl_je_id_t jnl_entry{};
  int32_t flush_for = -1;
  bool commit_held = false;
  // Its vote record, as written, is its commit (crm_vote_implies_commit),
  // or it is read-only and holds the whole transaction (no vote record):
  // no commit record follows it.
  bool vote_is_commit = false;
  // Aborted after its vote record was written: until the abort is on disk
  // a restart would take the vote (a commit, perhaps) up again, so neither
  // its server nor its router hears of the abort before.
  bool abort_unsynced = false;
  // The messages wait here for the server (data only), unless they are
  // read back from the own journal (msgs_in_jnl): record n of the entry is
  // message n. A part recovered from a journal holds here only its next
  // message, number enqs_to_sr + 1, once fetched.
  std::vector<std::vector<uint8_t>> msgs;
  bool msgs_in_jnl = false;
  crm_replay_q replies;  // the server's replies, for a new router
  // A key-range transaction recovered from another node's journal: its
  // records are in that journal, and its journal states are written there
  // (zero: the records are in this node's journal).
  knl_net_full_id_t jnl_node_id{};
  bool rec_read_in_prg = false;        // a message is being fetched
  bool rec_done_write_in_prg = false;  // its DONE is being written there
  bool sec_done_seen = false;          // the shadow secondary caught up on it
  // Its place among the transactions its key range's recovery brought
  // with a message (0: none).
  uint32_t rec_tx_nr = 0;
  // Servers that died while it ran on them unvoted (the third death aborts
  // it); its server died after it was told of the commit (the next one
  // hears its first message as uncertain).
  uint32_t nr_servers_killed = 0;
  bool srv_died_cmt = false;
  // A server voted yes on it (here, or in the engine's life whose journal
  // it came from): that server may hold it prepared, so a server hears
  // even its abort. Aborted before any server of this life heard of it, it
  // waits for one (`abort_to_tell`), which gets its first message marked
  // uncertain and then the abort.
  bool server_voted = false;
  bool abort_to_tell = false;
  // Its place in its key range's queue of key-range transactions, which
  // holds them in the order they were made there.
  uint64_t kr_q_nr = 0;
};

// A key-range transaction's journal state as its journal holds it: a part
// whose vote record is on its way to disk has voted (VOTED), as a restart
// would find it.
inline int32_t crm_tkb_jnl_state(const crm_tx_kr_block* t) {
  return t->jnl_state == crm_tkj_enq && t->flush_for == crm_tkj_voted ? crm_tkj_voted : t->jnl_state;
}

// What a server sends the backend about a transaction.
struct crm_sr_request {
  uint32_t ipchdl = 0, channel = 0;
  crm_qbx_tid_t tid{};
  uint32_t flags = 0, reason = 0;
  std::string fmt;
  std::vector<uint8_t> data;  // a reply
};
enum : uint32_t { crm_api_accept_server = 13, crm_api_reject_server = 14, crm_api_reply = 16, crm_api_acktx = 17 };
bool crm_read_sr_request(uint32_t evtcod, const void* body, size_t len, crm_sr_request* out);

// Backend counters of a facility: its entry's counters (ncf_fdb_t).
struct crm_be_counters_t {
  uint32_t &tx_rq_starts, &tx_rq_enqs, &tx_rq_commits, &tx_rq_aborts, &tx_rtr_forgets, &tx_accepts, &tx_rejects,
      &crps_requested, &ncf_events_rcvd;
};

// Record classes of the transaction manager in the journal; each record is
// an 88-byte header (class, transaction id, start time, user, facility name)
// followed by the data of its class.
enum : uint32_t {
  crm_jnl_enq = 1, crm_jnl_vote = 2, crm_jnl_commit = 4, crm_jnl_abort = 8, crm_jnl_pri_done = 16,
  crm_jnl_sec_done = 32, crm_jnl_pri_forget = 64, crm_jnl_all_classes = 511, crm_jnl_dtx = 512
};
// The header of every record (88 bytes): its class, the transaction and
// the facility's name, NUL-padded.
struct crm_jnl_record_hdr_t {
  uint32_t cls;  // the record's class
  crm_qbx_tid_t tx_id;
  tim_timblk_t tx_start_time;
  char fe_user[16];
  char fac_name[32];
};
constexpr size_t CRM_JNL_HDR_LEN = 88;
static_assert(sizeof(crm_jnl_record_hdr_t) == CRM_JNL_HDR_LEN);
static_assert(offsetof(crm_jnl_record_hdr_t, tx_id) == 4 && offsetof(crm_jnl_record_hdr_t, tx_start_time) == 32 &&
              offsetof(crm_jnl_record_hdr_t, fe_user) == 40 && offsetof(crm_jnl_record_hdr_t, fac_name) == 56);
// The header of a record of `len` bytes; what a short record lacks reads 0.
crm_jnl_record_hdr_t crm_jnl_get_hdr(const uint8_t* rec, size_t len);
// The record: header and data.
std::vector<uint8_t> crm_jnl_record(uint32_t cls, const crm_tx_dx_t& txdx, const char* fac_name, const void* data,
                                    size_t len);
// Puts a record's header in `out`.
void crm_jnl_put_hdr(uint8_t out[CRM_JNL_HDR_LEN], uint32_t cls, const crm_tx_dx_t& txdx, const char* fac_name);
// Bytes of a record's data written where they lie, one piece after another.
struct crm_bytes_t {
  const void* data;
  size_t len;
};
// Writes a record (header, then the pieces) to the journal open on
// `channel`, without gathering the pieces first; empty pieces add nothing.
// More than CRM_JNL_MAX_PIECES pieces are refused (QBX_STS_INVBUFLEN).
constexpr size_t CRM_JNL_MAX_PIECES = 6;
qbx_status_t crm_jnl_write_channel(jnl_channel_t channel, jnl_je_id_t* entry, uint32_t cls, const crm_tx_dx_t& txdx,
                                   const char* fac_name, const crm_bytes_t* pieces, size_t n);
// Closes the journal open on `channel`; a close that fails stops the engine
// with its status's text.
void crm_jnl_close_channel(jnl_channel_t channel);
// Deletes the entry's records of the classes (0: every class but DTX) from
// the journal open on `channel`; nothing for a zero entry or a closed
// journal. A deletion the journal refuses, one that finds no record of the
// classes among them, is traced and otherwise ignored.
void crm_jnl_delete_channel(jnl_channel_t channel, const jnl_je_id_t& entry, uint32_t classes);
// The header of a record read back; false when the record is shorter than
// a header or its facility name is not terminated within its field.
bool crm_jnl_read_hdr(const uint8_t* rec, size_t len, uint32_t* cls, crm_tx_dx_t* txdx, std::string* fac_name);

// What the journal holds of one key-range transaction of this backend,
// gathered at start-up from its records: its messages, its vote and its
// outcome as far as they were on disk.
struct crm_jnl_msg {
  crm_enq_msg_data_t enq{};
  std::vector<uint8_t> data;
  std::string fmt;
};
struct crm_jnl_tx {
  jnl_je_id_t entry{};
  crm_tx_dx_t txdx{};
  std::string fac_name;
  std::vector<crm_jnl_msg> msgs;
  bool voted = false;
  crm_vote_msg_data_t vote{};
  // crm_tkj_enq (messages only: never voted), crm_tkj_voted (in doubt: the
  // outcome must be asked for), crm_tkj_commit or crm_tkj_abort.
  int32_t state = crm_tkj_enq;
  // A shadow primary that ran it alone finished it (kept for its
  // secondary), the secondary finished it, the primary forgot it.
  bool pri_done = false, sec_done = false, forget = false;
};
// Whether a vote record is, once on disk, the commit of its transaction:
// it holds every message of the transaction (the vote request's count) on
// an unshadowed partition, which the backend decides alone. No commit
// record is written after such a vote; the start-up scan takes the vote,
// with every message record still there, as the commit.
bool crm_vote_implies_commit(const crm_vote_msg_data_t& v);

// Gathers the records that `next` yields (the entry id and the record, in
// write order; false at the end) by entry. A record whose lengths do not
// agree with its size, or that belongs to no entry begun by a message, is
// counted in `*bad` and left out.
std::vector<crm_jnl_tx> crm_jnl_gather(const std::function<bool(jnl_je_id_t*, std::vector<uint8_t>*)>& next,
                                       uint32_t* bad);

// The journal of the backend's node as the backend uses it.
class crm_be_jnl_port_t {
 public:
  virtual ~crm_be_jnl_port_t() = default;
  // False when the node keeps no journal: the backend then runs without.
  virtual bool is_open() = 0;
  // Writes one record of the entry (a zero entry starts one).
  virtual qbx_status_t write(jnl_je_id_t* entry, const crm_tx_dx_t& txdx, ncf_fdb_t* fac, uint32_t cls,
                             const std::vector<uint8_t>& data) = 0;
  // The same with the data in pieces; a journal that writes them where they
  // lie saves gathering a large message first.
  virtual qbx_status_t write_pieces(jnl_je_id_t* entry, const crm_tx_dx_t& txdx, ncf_fdb_t* fac, uint32_t cls,
                                    const crm_bytes_t* pieces, size_t n) {
    std::vector<uint8_t> data;
    for (size_t i = 0; i < n; ++i)
      data.insert(data.end(), static_cast<const uint8_t*>(pieces[i].data),
                  static_cast<const uint8_t*>(pieces[i].data) + pieces[i].len);
    return write(entry, txdx, fac, cls, data);
  }
  // Deletes every record of the entry and zeroes it.
  virtual void remove(jnl_je_id_t* entry) = 0;
  // Deletes the entry's records of the classes in `classes` (a mask); the
  // entry keeps the others.
  virtual void remove_classes(const jnl_je_id_t& /*entry*/, uint32_t /*classes*/) {}
  // Asks for a flush of every record written so far; the backend's
  // flush_done for the key-range transaction follows, from the event loop.
  virtual void start_flush(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) = 0;
  // Asks for a flush that nothing waits for (a deletion): a journal may let
  // it ride on the next flush, which the backend's scan starts within three
  // seconds (flush_waiting).
  virtual void defer_flush() { start_flush(crm_qbx_tid_t{}, 0, 0); }
  // A key-range transaction waits for a flush that this request does not
  // start: the next flush asked for covers it, or flush_waiting().
  virtual void queue_flush(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) {
    start_flush(tid, kr_id, first_enq);
  }
  // Starts a flush of every record written so far, which covers the
  // requests waiting for one (and whatever no one waits for).
  virtual void flush_waiting() {}
  // Every record of one entry, gathered as at a restart; false when the
  // journal cannot read it.
  virtual bool read_entry(const jnl_je_id_t&, crm_jnl_tx*) { return false; }
  // The next record of the classes in `mask` after the read context
  // (moved on), with its entry and number; false at the end.
  virtual bool read_next(uint32_t* /*ctxt*/, uint32_t /*mask*/, jnl_je_id_t*, uint16_t* /*nr*/,
                         std::vector<uint8_t>*) {
    return false;
  }
  // Record `nr` of an entry (header and data); false when it cannot be read,
  // with the journal's status in `sts` when it gave one (`sts` may be null).
  virtual bool read_record(const jnl_je_id_t&, uint16_t /*nr*/, std::vector<uint8_t>*, qbx_status_t* /*sts*/) {
    return false;
  }
  // Runs `then` once every record written so far is on disk (at once when
  // the journal cannot tell).
  virtual void flush_then(std::function<void()> then) { then(); }
  // Runs `then` once the next flush asked for (or flush_waiting()) is done,
  // without starting one.
  virtual void queue_flush_then(std::function<void()> then) { flush_then(std::move(then)); }
};
// The records of one entry of a journal open on `channel`, and one of them.
bool crm_jnl_read_entry_channel(jnl_channel_t channel, const jnl_je_id_t& entry, crm_jnl_tx* out);
bool crm_jnl_read_record_channel(jnl_channel_t channel, const jnl_je_id_t& entry, uint16_t nr,
                                 std::vector<uint8_t>* rec, qbx_status_t* sts = nullptr);
bool crm_jnl_read_next_channel(jnl_channel_t channel, uint32_t* ctxt, uint32_t mask, jnl_je_id_t* entry,
                               uint16_t* nr, std::vector<uint8_t>* rec);
// The message of a record's ENQ data: its own length within the data, its
// format ending there with its NUL; false otherwise.
bool crm_jnl_parse_enq(const uint8_t* data, size_t len, crm_jnl_msg* m);

// What a recovering key range needs from the engine: recovery queries to the
// node that holds a journal, the routing core's key ranges and its reports.
struct crm_rec_port_t {
  virtual ~crm_rec_port_t() = default;
  // Sends a recovery query to the node where the journal of `jnl_node` is
  // open; every query gets one answer (or its failure) through
  // crm_backend::rec_answer, never from within this call.
  virtual void query(ncf_fdb_t* fac, const knl_net_full_id_t& jnl_node, const std::vector<uint8_t>& msg) = 0;
  // Whether the message's key lies in the partition (see rsc_enq_in_key_range).
  virtual bool in_key_range(ncf_fdb_t* fac, uint32_t kr_id, const uint8_t* data, uint32_t len) = 0;
  virtual void rcvry_cmpl(ncf_fdb_t* fac, uint32_t kr_id) = 0;
  virtual void rcvry_incmpl(ncf_fdb_t* fac, uint32_t kr_id, const knl_net_full_id_t& prv, uint32_t done) = 0;
  virtual void rcvry_fail(ncf_fdb_t* fac, uint32_t kr_id) = 0;
  // The operator-log report of a failed recovery query.
  virtual void report_rec_error(uint32_t kr_state, const knl_net_full_id_t& node, qbx_status_t sts) = 0;
};

class crm_backend {
  // The backend's tests reach its key-range transactions' state machines.
  friend struct crm_backend_probe;

 public:
  explicit crm_backend(crm_fe_port_t* port) : port_(port) {}
  void set_journal(crm_be_jnl_port_t* jnl) { jnl_ = jnl; }
  void set_rec_port(crm_rec_port_t* rec) { rec_ = rec; }
  // The journals open here for recovery, with their recovery blocks.
  void set_answerer(crm_rec_answerer* a) { answerer_ = a; }
  // A recovery block the journal scan made: it joins its transaction's
  // block (made when missing, without a router), takes the outcome the
  // transaction already has, and asks the routers for it otherwise.
  void adopt_trb(ncf_fdb_t* fac, crm_tr_block* trb);
  // A recovery block leaves its transaction (done, or its journal
  // closed); tidy_tx then deletes what of the transaction is done with.
  void unlink_trb(crm_tr_block* trb);
  // The state a recovery block of a transaction here has reached is on
  // disk: a vote is checked, a commit carried out, an abort made (with
  // QBX_STS_ABORT and the block's reasons), each only once.
  void trb_flush_done(crm_tr_block* trb);
  void tidy_tx(const crm_qbx_tid_t& tid) { tidy(tid); }
  // Whether a live key-range transaction of this node holds the entry of
  // the own journal.
  bool live_entry(const crm_qbx_tid_t& tid, const jnl_je_id_t& entry);

  // The partition manager sets a key range's state (crm_krs_*; a recovery
  // state with the node whose journal holds the key range's unfinished
  // transactions, or none). Refused while a recovery of the key range runs.
  void set_kr_state(uint32_t kr_id, ncf_fdb_t* fac, uint32_t state, const knl_net_full_id_t* node);
  // The answer to a recovery query, or (failed status) the query itself
  // that could not be answered.
  void rec_answer(ncf_fdb_t* fac, qbx_status_t sts, const crm_rec_rsp_view_t& v);
  // The journal of a node came back (resends outstanding DONE writes).
  void rec_jnl_up(ncf_fdb_t* fac, const knl_net_full_id_t& node);
  // The shadow secondary has caught up on the transaction of this node's
  // journal entry: a key-range transaction still here that holds it lets
  // the entry go when it is done. False when none holds it.
  bool shadow_done(const crm_qbx_tid_t& tid, const jnl_je_id_t& entry);
  // The records a key-range transaction waited for are on disk.
  void flush_done(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq);
  // The abort of a key-range transaction that had voted is on disk.
  void abort_synced(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq);
  // The backend lost (16) or gained (17) a router of the facility: a
  // transaction that waits for an outcome asks a router for it. The
  // facility stopped here (3), or this node stopped being one of its
  // backends (34, `node` this node): every block of the facility goes,
  // nothing is sent, and the journal keeps the records of its transactions.
  void ncf_event(int32_t event, ncf_fdb_t* fac, ncf_ndb_t* node);

  // Server channels of the key ranges, as the partition manager declares
  // them; one not yet `opened` takes work once server_opened says so.
  void add_server(ncf_fdb_t* fac, uint32_t kr_id, uint32_t ipchdl, uint32_t channel, uint32_t pid, uint32_t flags,
                  bool opened = true);
  void server_opened(uint32_t ipchdl, uint32_t channel);
  crm_kr_block* find_krb(uint32_t kr_id);
  // Whether a key range id read from a journal (in its journal form or
  // not) is a key range of this backend, and when that one started.
  bool live_kr(uint32_t jnl_kr_id, tim_timblk_t* start);
  // Whether a server channel serves a key range this backend holds as a
  // shadow (recovering as shadow, or the secondary of an active range).
  bool server_is_shadow_secondary(uint32_t ipchdl, uint32_t channel);
  // Runs `then` once no commit is held for want of journal space (at once
  // when none is): a router's link test is answered only then, so that it
  // does not forget a transaction whose commit this backend has not on disk.
  void when_no_commit_held(std::function<void()> then);
  // A server channel closed (channel 0: the server process ended): its
  // transactions that have not voted abort; those that have wait for the
  // router's outcome without it.
  void remove_server(uint32_t ipchdl, uint32_t channel);

  // Messages of the router.
  void enq_from_tr(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from);
  void vreq_from_tr(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from);
  void commit_from_tr(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from);
  void abort_from_tr(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from);
  void forget_from_tr(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from);

  // Shadowed key ranges (crm_shadow.cpp). The primary's vote, passed on by
  // the router to the secondary (code 19).
  void pri_vote_from_tr(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from);
  // What a change of a key range's state does to its servers and
  // transactions: the servers join the shadow-secondary queue (SEC_ACT,
  // SHD_REC) or leave it, replaying the replies their transactions kept
  // (PRI_ACT, PRI_LONE); the live transactions are rescheduled so that
  // recovered or number-ordered work goes first; waiting transactions are
  // queued for servers lowest number first.
  void put_kr_srs_in_shd_sec_q(crm_kr_block* k);
  void remove_kr_srs_from_shd_sec_q(crm_kr_block* k);
  void reschedule_active_txs(crm_kr_block* k);
  void q_tkbs_for_sr_in_csn_order(crm_kr_block* k);
  // The lowest number above `prev` among the key range's transactions that
  // wait for a server; 0 when none.
  uint32_t find_lowest_waiting_csn(crm_kr_block* k, uint32_t prev);
  // Sends the commits the key range's servers hold back.
  void send_deferred_commits(crm_kr_block* k);
  // A partition's block by its id; a call-out key range's (kind 3 or 4) by
  // the facility and the kind.
  crm_kr_block* find_krb_for_kr(uint32_t kr_id, ncf_fdb_t* fac);
  // The key-range transactions of a key range, in the order they were made
  // in it (whatever the order of their transactions).
  std::vector<crm_tx_kr_block*> tkbs_of(crm_kr_block* k);
  // A new key-range transaction of the transaction, at the end of its key
  // range's queue.
  crm_tx_kr_block* new_tkb(crm_be_tx_block* b, crm_kr_block* k);

  // A deadlock check a router passes on (code 17).
  void dlk_chk_from_tr(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from);
  // The backend's scan, once a second: held commits are written when the
  // journal has room again, and every third one checks the key
  // ranges for transactions that wait while nothing moves and starts a
  // deadlock check for them. False when no key range is left (the scan
  // stops until the next server declaration).
  bool scan();
  // Scans run since the engine started.
  uint32_t nr_scans() const { return nr_scans_; }
  // Whether the flush that a key-range transaction asks for waits for the
  // next one: a shadow secondary's transaction more than 50 numbers ahead
  // of its key range's oldest unvoted one starts no flush of its own.
  static bool should_defer_flush(const crm_tx_kr_block* t);
  // Flush requests made since the last scan, and in the second before it:
  // a key-range transaction's, a recovery block's, one for a journal alone
  // and one for every journal (a test query's, the scan's for deferred
  // requests) alike.
  uint32_t flush_reqs_this_sec() const { return flush_reqs_this_sec_; }
  void count_flush_request() { ++flush_reqs_this_sec_; }
  uint32_t flush_reqs_last_sec() const { return flush_reqs_last_sec_; }
  // A flush was deferred and none has started since.
  bool deferred_flush_reqd() const { return deferred_flush_reqd_; }
  // A flush of the own journal was asked for: it covers the deferred
  // requests.
  void deferred_flushes_covered() {
    cur_deferred_flushes_ = 0;
    deferred_flush_reqd_ = false;
  }

  // Requests of the servers.
  void reply_from_server(const crm_sr_request& rq);
  void accept_from_server(const crm_sr_request& rq);
  void reject_from_server(const crm_sr_request& rq);
  void ack_from_server(const crm_sr_request& rq);

  crm_table<crm_be_tx_block>& blocks() { return blocks_; }
  // The key range blocks, in the order they were made.
  const std::list<std::unique_ptr<crm_kr_block>>& krbs() const { return krbs_; }
  static crm_be_counters_t counters(ncf_fdb_t* fac);

 private:
  crm_kr_block* krb_for(ncf_fdb_t* fac, uint32_t kr_id);  // found or made
  crm_tx_kr_block* create_tkb(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from);
  // Queues one message of the router to its key range.
  void queue_enq(ncf_fdb_t* fac, const crm_msg_view_t& m, ncf_ndb_t* from);
  // Journals a router's message of the key-range transaction, which then
  // holds it for its server (a part recovered from a journal holds only
  // what that journal has: asked for this, the backend stops).
  void journal_enq(crm_tx_kr_block* t, const crm_msg_view_t& m);
  crm_tx_kr_block* find_tkb_for_kr(crm_be_tx_block* b, uint32_t kr_id, uint32_t enq_1);
  crm_tx_kr_block* find_tkb_for_sr(const crm_sr_request& rq);
  void set_sr_state(crm_tx_kr_block* t, uint32_t state);
  void set_jnl_state(crm_tx_kr_block* t, int32_t state);
  void schedule(crm_kr_block* k);
  // Queues a key-range transaction for a server of its key range (server
  // state WAIT); a shadow secondary's transaction joins the queue only once
  // it knows its commit sequence number, and in the recovery states only
  // recovered ones do.
  void queue_for_server(crm_tx_kr_block* t);
  // A waiting transaction must let a lower number that holds a server vote first.
  bool lower_csn_unvoted(crm_tx_kr_block* t);
  // Gives the key-range transaction the number of the votes of its key range.
  void give_csn(crm_tx_kr_block* t);
  void q_sec_tkb_for_server(crm_tx_kr_block* t);
  void guess_next_sec_tx(crm_tx_kr_block* p);
  crm_tx_kr_block* select_next_guess(crm_kr_block* k);
  // The partition's grouping of transactions by number, at a server's vote.
  void count_csn_group(crm_tx_kr_block* t);
  // Writes the vote record of the key-range transaction (none without a journal).
  qbx_status_t write_vote_to_jnl(crm_tx_kr_block* t);
  void release_server(crm_tx_kr_block* t);
  // The send queue: a key-range transaction whose server has messages to
  // take goes through it. A send started from within a send nests; beyond
  // ten levels the transaction waits in the queue, and one pass of the
  // queue hands over at most 101 messages; the 1-second scan drains the rest.
  void insert_in_send_q(crm_tx_kr_block* t);
  void process_send_q_tkb(crm_tx_kr_block* t);
  void send_q_event();
  // Hands the next message of the key-range transaction to its server.
  bool send_enq_to_sr(crm_tx_kr_block* t);
  // Messages of the block that can go to its server, handed over or not.
  // (A part recovered from a journal holds at most the next one, fetched
  // from that journal when its server is ready for it.)
  size_t msgs_at_hand(const crm_tx_kr_block* t) const {
    if (remote_jnl(t)) return t->enqs_to_sr + t->msgs.size();
    return t->msgs_in_jnl ? t->enqs_from_tr : t->msgs.size();
  }
  // Message `nr` (from 1) of a block whose messages are in the own journal;
  // false, with the status, when it cannot be read.
  bool read_back_msg(crm_tx_kr_block* t, uint32_t nr, std::vector<uint8_t>* data, qbx_status_t* sts);
  // The block keeps its messages here from now on (those in the journal
  // read back); false when they cannot be read (the transaction aborted).
  bool keep_msgs(crm_tx_kr_block* t);
  void msg_to_server(crm_tx_kr_block* t, int32_t msgtype, int32_t status, const void* data, uint32_t len);
  void check_vote_complete(crm_be_tx_block* b);
  // The votes held back for commit records (`vote_after_flush`) go once no
  // part's commit record waits any more.
  void send_votes_after_commit_written(crm_be_tx_block* b);
  // The votes held back for abort records (`vote_after_abort_flush`) go
  // once no part's abort record waits for the disk any more.
  void send_votes_after_abort_written(crm_be_tx_block* b);
  // The votes to `to`; without it to the transaction's router, or to every
  // router of the facility while the backend looks for an outcome.
  void send_tx_state(crm_be_tx_block* b, ncf_ndb_t* to = nullptr);
  // The same, but held back (as `vote_after_flush`) while a part's record
  // of a commit decided here waits for the disk or for room in the journal.
  void send_tx_state_once_written(crm_be_tx_block* b, ncf_ndb_t* to = nullptr);
  // Asks the facility's first router for the outcome (a vote request the
  // router rebuilds a transaction it does not hold from).
  void request_vote(crm_be_tx_block* b);
  // The same vote request to the transaction's router (to the first router
  // when it has none).
  void request_vote_of_router(crm_be_tx_block* b);
  void commit_tx(crm_be_tx_block* b);
  void abort_tx(crm_be_tx_block* b, int32_t status, uint32_t reason);
  void abort_tkb(crm_tx_kr_block* t, uint32_t reason);
  void request_replay(crm_be_tx_block* b, uint32_t kr_id);
  // A key-range transaction that never voted and holds no server is
  // deleted, the router is asked to replay its key range, and the vote of
  // what is left of the transaction is looked at again.
  void request_tkb_replay(crm_tx_kr_block* t);
  // The replies the servers gave the transaction go to its router again,
  // each part's in order, for the parts that answer the router (ACTIVE,
  // PRI_ACT, PRI_LONE); a part whose replies are no longer whole stops the
  // replay and aborts the transaction while it has not voted
  // (QBX_STS_BEREPLAYQDELETED). False when it aborted the transaction.
  bool replay_replies(crm_be_tx_block* b);
  // One part's replies to the transaction's router, in order; false when
  // one of them was discarded.
  bool replay_tkb_replies(crm_tx_kr_block* t, crm_be_tx_block* b);
  void check_for_hang(crm_kr_block* k);
  // A server's end (crm_s_shutdown): the key range's transactions that ran
  // on the dead servers, and those they force out, go back to the front of
  // the wait queue, lowest commit sequence number first; without servers
  // left, what never voted is replayed by the router (aborted for a
  // backend call-out).
  void recover_krb_txs(crm_kr_block* k, const std::vector<crm_server_block*>& dead);
  std::vector<crm_server_block*> remove_dead_srbs(crm_kr_block* k, uint32_t ipchdl, uint32_t channel);
  bool find_dead_voted_txs(crm_kr_block* k, const std::vector<crm_server_block*>& dead, uint32_t* high_csn);
  crm_tx_kr_block* find_first_sr_tx(crm_kr_block* k, const std::vector<crm_server_block*>& dead, bool dead_voted,
                                    uint32_t high_csn);
  void delete_krb_if_unused(crm_kr_block* k);
  void queue_tkb_for_retry(crm_tx_kr_block* t, const std::vector<crm_server_block*>& dead,
                           std::list<crm_tx_kr_block*>* retry_q);
  void leave_concurrent_server(crm_tx_kr_block* t);
  void req_replay_or_recovery(crm_tx_kr_block* t);
  // A voted part of the own journal whose key range has no server left
  // becomes a recovery block of that journal (false: no journal block of
  // it is open here, or it came from another node's journal).
  bool create_trb_if_necessary(crm_tx_kr_block* t);
  // What a server did for the key-range transaction is forgotten: out of
  // the send queue, no replies kept, nothing handed over.
  void drop_server_work(crm_tx_kr_block* t);
  // Takes the server from a key-range transaction (it is told of a
  // deadlock) and queues the transaction for a server again.
  void reschedule(crm_tx_kr_block* t);
  // Events 3 and 34: see ncf_event.
  void facility_gone(ncf_fdb_t* fac);
  // At the end of every event: deletes the transaction's key-range
  // transactions that are done with (all finished ones once the router said
  // forget), and the transaction when none is left.
  void tidy(const crm_qbx_tid_t& tid);
  bool journaled() { return jnl_ && jnl_->is_open(); }
  // Writes a record of the key-range transaction when the node keeps a journal.
  qbx_status_t journal(crm_tx_kr_block* t, uint32_t cls, const std::vector<uint8_t>& data);
  qbx_status_t journal(crm_tx_kr_block* t, uint32_t cls, const crm_bytes_t* pieces, size_t n);
  void forget_records(crm_tx_kr_block* t);
  void commit_reached(crm_tx_kr_block* t);
  // Recovery (crm_rcvy.cpp).
  static bool remote_jnl(const crm_tx_kr_block* t);
  int32_t rec_done_state(const crm_tx_kr_block* t) const;
  // Whether the part was taken up from this node's own journal.
  bool own_jnl(const crm_tx_kr_block* t) const;
  void start_recovery(crm_kr_block* k, const knl_net_full_id_t& node, uint32_t old_state);
  void req_next_rec_tx(crm_kr_block* k);
  void req_next_rec_enq(crm_tx_kr_block* t);
  void req_rec_jnl_write(crm_tx_kr_block* t, int32_t state);
  void send_rec_query(uint32_t code, crm_kr_block* k, crm_tx_kr_block* t, int32_t state = 0);
  void handle_next_tx_rsp(crm_kr_block* k, qbx_status_t sts, const crm_rec_rsp_view_t& v);
  void process_next_tx(crm_kr_block* k, const crm_rec_rsp_view_t& v);
  void handle_read_rsp(crm_kr_block* k, qbx_status_t sts, const crm_rec_rsp_view_t& v);
  void handle_write_rsp(crm_kr_block* k, qbx_status_t sts, const crm_rec_rsp_view_t& v);
  crm_tx_kr_block* find_rec_tkb(const crm_tx_dx_t& txdx, crm_kr_block* k, uint32_t first_enq);
  // The key-range transaction a read or write answer is for: by its entry
  // in the journal answering, else by its first message number.
  crm_tx_kr_block* find_answered_tkb(crm_kr_block* k, const crm_rec_rsp_msg_t& r);
  void report_node_rec_done(crm_kr_block* k, bool failed);
  // Writes the commit records of held key-range transactions while the
  // journal takes them; each goes on once its record is on disk.
  void retry_held_commits();

  crm_fe_port_t* port_;
  crm_be_jnl_port_t* jnl_ = nullptr;
  crm_rec_port_t* rec_ = nullptr;
  crm_rec_answerer* answerer_ = nullptr;
  crm_table<crm_be_tx_block> blocks_;
  std::list<std::unique_ptr<crm_kr_block>> krbs_;
  // The last commit sequence numbers of key ranges whose blocks went with
  // their last server.
  std::map<std::pair<ncf_fdb_t*, uint32_t>, uint32_t> last_csn_of_gone_krbs_;
  // The server blocks of every key range that is a shadow secondary or in
  // shadow recovery.
  std::list<crm_server_block*> shd_sec_q_;
  std::list<crm_tx_kr_block*> send_q_;
  uint32_t nested_enq_sends_ = 0, consecutive_enq_sends_ = 0;
  uint32_t nr_scans_ = 0;
  uint64_t tkbs_made_ = 0;  // numbers the key-range transactions in their key ranges' queues
  uint32_t nr_held_ = 0;  // key-range transactions whose commit record waits for room
  crm_be_tx_block* committing_ = nullptr;  // the transaction commit_tx is committing
  // The own journal's flush requests: counted, and those deferred since the
  // last flush started.
  void request_flush(crm_tx_kr_block* t);
  // The same, running `then` once the flush is done (a voted abort's).
  void request_flush_then(crm_tx_kr_block* t, std::function<void()> then);
  // Counts the request; true when it waits for a later flush (deferred),
  // else it covers the deferred requests.
  bool defer_flush_request(crm_tx_kr_block* t);
  // A flush that nothing waits for (a deletion): the scan makes it.
  void request_deferred_flush();
  uint32_t flush_reqs_this_sec_ = 0, flush_reqs_last_sec_ = 0;
  uint32_t cur_deferred_flushes_ = 0;
  bool deferred_flush_reqd_ = false;
  std::vector<std::function<void()>> after_held_;  // waiting for nr_held_ to reach 0
};

// Text forms for traces and displays.
const char* crm_rts_name(uint32_t state);   // 8 characters
const char* crm_bts_name(uint32_t state);   // 6 characters
const char* crm_tkj_name(int32_t state);    // 10 characters
const char* crm_srs_name(uint32_t state);   // a key-range transaction's server state, unpadded
const char* crm_krs_name(uint32_t state);   // 11 characters
