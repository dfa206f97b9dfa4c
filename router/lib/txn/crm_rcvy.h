// The answering side of backend recovery: the journals this backend holds
// open for other nodes (or its own), the unfinished key-range transactions
// found in each, and the answers to the recovery queries of backends that
// take their key ranges over, sent one second in four with a delay of up to
// a second so that recovery does not crowd out live work.
#pragma once

#include <stdint.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "router/lib/netcfg/qrm_packet.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/crm_rec_msg.h"

// One unfinished key-range transaction found in a journal.
struct crm_fr_block;
struct crm_tr_block {
  crm_fr_block* frb_ptr = nullptr;
  crm_be_tx_block* betb_ptr = nullptr;  // its transaction here (null: none)
  uint32_t seq = 0;      // its place in the journal's walk
  crm_jnl_tx tx;         // its entry and transaction (messages are read when asked for)
  int32_t state = crm_tkj_enq;
  uint32_t kr_id = 0, first_enq_nr = 0, nr_enqs = 0, rsnsts = 0, kr_state = crm_krs_active, commit_seq_nr = 0;
  uint32_t nr_tx_enqs = 0;
  bool forget = false;
  // A record of its state waits for the journal's flush; what follows the
  // state (`follow_id` names the wait) is done once the flush is.
  bool flush_pending = false;
  uint64_t follow_id = 0;
};

// An aborted part whose entry holds a vote: a server may hold it prepared.
// Its entry stays until a recovery of its key range has told a server
// (which writes DONE on it); a recovery is given its first message.
inline bool crm_trb_owed_to_server(const crm_tr_block& t) { return t.state == crm_tkj_abort && t.tx.voted; }

// One journal open here for a node and facility.
struct crm_fr_block {
  knl_net_full_id_t node_id{};
  ncf_fdb_t* fac_id = nullptr;
  crm_be_jnl_port_t* jnl = nullptr;
  std::list<crm_tr_block> trbs;  // scan order
  uint32_t next_seq = 1;
  uint32_t read_ctxt = 0;  // the scan's place in the journal
  uint32_t read_to_id = 0;  // its next step's timer
  // The engine's own journal as it is now, by entry (set for the own
  // journal only): what this node kept of the work it did as a shadow
  // primary alone is let go from it.
  std::function<std::vector<crm_jnl_tx>()> live;
};

class crm_rec_answerer {
 public:
  // Sends an answer to a query (the id the query came with).
  using send_fn = std::function<void(const qrm_rsp_id_t& id, const std::vector<uint8_t>& rsp)>;
  // Starts the throttle's one-second timer (once per tick).
  using timer_fn = std::function<void()>;
  crm_rec_answerer(send_fn send, timer_fn timer) : send_(std::move(send)), timer_(std::move(timer)) {}

  // A journal opened here for `node` and facility: its unfinished key-range
  // transactions (gathered from its records) become recovery blocks; those
  // that never voted are deleted from it. The journal stays the caller's.
  crm_fr_block* open_jnl(const knl_net_full_id_t& node, ncf_fdb_t* fac, crm_be_jnl_port_t* jnl,
                         std::vector<crm_jnl_tx> txs);
  // The same one record at a time: the block of the journal, then one step
  // per record of the scan (false at the journal's end).
  crm_fr_block* begin_jnl(const knl_net_full_id_t& node, ncf_fdb_t* fac, crm_be_jnl_port_t* jnl);
  bool scan_step(crm_fr_block* f);
  // The journal closes: its blocks go, the journal keeps its records.
  void close_jnl(const knl_net_full_id_t& node, ncf_fdb_t* fac);
  crm_fr_block* find_frb(const knl_net_full_id_t& node, ncf_fdb_t* fac);
  // The own node's journal block of the facility (null: not open here).
  crm_fr_block* own_frb(ncf_fdb_t* fac) { return own_set ? find_frb(own_id, fac) : nullptr; }
  // A recovery block for a part of a transaction the journal already holds
  // (its entry handed over); null when one exists for that entry.
  crm_tr_block* create_trb(crm_fr_block* f, const crm_jnl_tx& tx, int32_t state, uint32_t kr_id,
                           uint32_t first_enq_nr, uint32_t nr_enqs, uint32_t commit_seq_nr, uint32_t kr_state,
                           uint32_t nr_tx_enqs);
  // Deletes the recovery block, with its journal entry when asked.
  void delete_trb(crm_tr_block* t, bool delete_entry);

  // The backend whose transactions the recovery blocks join (null: they
  // stay the journal side's alone), and the own node's id.
  crm_backend* be = nullptr;
  knl_net_full_id_t own_id{};
  bool own_set = false;

  // A recovery query for a journal open here (already read and checked).
  // False when no journal of that node and facility is open here.
  bool query(const qrm_rsp_id_t& id, ncf_fdb_t* fac, const crm_rec_qry_msg_t& q, const std::vector<uint32_t>& bad);
  // The throttle's timer expired: deferred answers go, in order.
  void tick();
  // The name a facility's records carry in a journal (none: every record
  // of the journal is the facility's).
  std::function<std::string(ncf_fdb_t*)> fac_name;
  // Whether the key range id is the journal form of a live key range of
  // this node, and when that key range started (for shadow queries).
  std::function<bool(uint32_t kr_id, tim_timblk_t* start)> live_kr;
  // The secondary caught up on the transaction of an entry of this node's
  // own journal: true when a key-range transaction here still holds it
  // (and lets it go when done); otherwise the entry is deleted.
  std::function<bool(const crm_qbx_tid_t& tid, const jnl_je_id_t& entry)> shadow_done;

  // This node is the shadow secondary of the key range (`kr_id` in its
  // journal form) now: the entries of its own journal that it kept, done
  // as the shadow primary alone, for a secondary to catch up on go.
  void release_pri_done(ncf_fdb_t* fac, uint32_t kr_id);

  // A recovery block moves to a journal state (unless the move is not
  // allowed from its state), with the record that says so; a record the
  // journal does not take leaves the block as it was (its status returned).
  qbx_status_t set_trb_state(crm_fr_block* f, crm_tr_block* t, int32_t state);
  // The flush of the block's state record is done: the block leaves the
  // flush queue and its transaction here follows the state (a vote is
  // checked, a commit carried out, an abort made).
  void trb_flush_done(crm_tr_block* t);
  // Has trb_flush_done follow the flush of the block's journal (of every
  // record written so far).
  void follow_flush(crm_fr_block* f, crm_tr_block* t);

  size_t deferred() const { return deferred_.size(); }
  bool deferring() const { return defer_responses_; }

 private:
  struct Deferred {
    qrm_rsp_id_t id;
    std::vector<uint8_t> rsp;
  };
  crm_tr_block* find_trb(crm_fr_block* f, const crm_tx_dx_t& txdx, const jnl_je_id_t& entry);
  crm_tr_block* find_in(std::list<crm_tr_block>& list, const crm_tx_dx_t& txdx, const jnl_je_id_t& entry);
  bool is_own(const crm_fr_block* f) const;
  // An unfinished entry of the journal becomes a recovery block (null: it
  // never voted and goes, or it is live work of this engine).
  crm_tr_block* take_tx(crm_fr_block* f, crm_jnl_tx tx);
  void fill_from_trb(crm_rec_rsp_msg_t* r, const crm_tr_block& t);
  // The message after r->qry.record_nr of the entry, read from the journal
  // (false: none).
  bool next_msg(crm_fr_block* f, const crm_jnl_tx& tx, crm_rec_rsp_msg_t* r, const crm_jnl_msg** msg);
  void local_next(crm_fr_block* f, crm_rec_rsp_msg_t* r, const crm_jnl_msg** msg);
  void local_read(crm_fr_block* f, crm_rec_rsp_msg_t* r, const crm_jnl_msg** msg);
  void local_write(crm_fr_block* f, crm_rec_rsp_msg_t* r);
  void shadow_next(crm_fr_block* f, crm_rec_rsp_msg_t* r, const std::vector<uint32_t>& bad, const crm_jnl_msg** msg);
  void shadow_read(crm_fr_block* f, crm_rec_rsp_msg_t* r, const crm_jnl_msg** msg);
  qbx_status_t write_record(crm_fr_block* f, crm_tr_block* t, uint32_t cls);
  // Asks the block's journal for a flush that covers the transaction's
  // records, counted with the backend's flush requests.
  void request_flush(crm_fr_block* f, const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq);
  // Runs the follow-up of a pending flush before the block goes.
  void complete_flush(crm_tr_block* t);
  uint64_t next_follow_id_ = 1;
  void send_rec_response(const qrm_rsp_id_t& id, std::vector<uint8_t> rsp);

  send_fn send_;
  timer_fn timer_;
  std::list<std::unique_ptr<crm_fr_block>> frbs_;
  std::list<Deferred> deferred_;
  bool timer_running_ = false, defer_responses_ = false;
  bool tidy_pending_ = false;
  bool wrote_ = false;  // the query being answered is a write
  crm_jnl_msg msg_;     // the message the answer being made carries
  crm_qbx_tid_t tidy_after_{};
  uint32_t nr_timeouts_ = 0;
};
