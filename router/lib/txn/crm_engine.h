// The transaction manager in the router engine: sending transaction
// messages between nodes and dispatching the received ones (query/response
// dispatch code 20).
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>
#include <vector>

#include "router/lib/netcfg/ncf.h"
#include "router/lib/txn/crm.h"

// Sends one message to every node of a null-terminated list; to this node
// alone most codes are handled before the call returns.
void crm_send_pl_query(ncf_fdb_t* fac, const void* msg, uint32_t msglen, ncf_ndb_t* const* participants);
// The same to one node (none: traced, nothing sent).
void crm_send_query(ncf_fdb_t* fac, const void* msg, uint32_t msglen, ncf_ndb_t* ndbptr);
// The query handler of dispatch code 20; always QBX_STS_OK.
// The query/response manager's conversions for peers of version 19940400
// or lower: a message to one into its older form, in its byte order; one
// from one into its current form (one that does not read takes its link
// down).
qbx_status_t crm_user_rtn(ncf_ndb_t* n, void* par, int dtype, const void* msg, uint32_t len, void* out,
                          uint32_t* outlen);
qbx_status_t crm_cnv_from_v2(ncf_ndb_t* n, const void* msg, uint32_t len, void* out, uint32_t* outlen, void* par);
qbx_status_t crm_query_dispatch(qrm_rsp_id_t* rsp, void* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fac,
                                uintptr_t user);
// The role (an address-list selector) a sender of the code must hold towards
// this node in the facility.
uint32_t crm_sender_role(uint8_t code);
// The flow-control direction a message of the code is charged in (1
// frontend to router, 2 router to frontend, 3 router to backend, 4 backend
// to router); 0 for a code that is not charged.
uint32_t crm_flow_direction(uint8_t code);
// The engine's router and frontend roles.
crm_router& crm_the_router();
crm_frontend& crm_the_frontend();
crm_backend& crm_the_backend();
// A server channel declared for a key range of this backend.
extern "C" void crm_add_server(ncf_fdb_t* fac, uint32_t kr_id, uint32_t ipchdl, uint32_t channel, uint32_t pid,
                               uint32_t flags);
// The server of a channel declared with crm_add_server was told its channel
// is open: from now on it is given work.
extern "C" void crm_server_opened(uint32_t ipchdl, uint32_t channel);
// A server channel declared with crm_add_server that the routers refused:
// it goes as if the application had closed it.
extern "C" void crm_remove_server(uint32_t ipchdl, uint32_t channel);
// An application process ended (its IPC handle): its transactions as a
// requester and its servers end as when it closes every channel.
extern "C" void crm_rs_rundown(uint32_t ipchdl);
// The end of a server channel (subsystem 14, event 12, its 24-byte close
// record: process id, IPC handle, channel (0: all of the process), 0,
// facility, 0): its servers leave every key range and their transactions
// are recovered.
extern "C" qbx_status_t crm_s_shutdown(int32_t sbs, int32_t evtcod, void* data, int32_t len);
// Whether a server channel serves a key range of which this backend is the
// shadow secondary (or which it recovers from its primary).
extern "C" int crm_sr_is_shd_sec(uint32_t ipchdl, uint32_t channel);
// Whether the facility wants the call-out server of a kind (2 frontend, 3
// router, 4 backend); any other kind stops the engine.
bool crm_callout_wanted(const ncf_fdb_t* fac, uint32_t co_kind);
// Whether the facility's routers have their quorum (traced when not): a
// voting transaction does not time out while they have none.
bool crm_router_quorate(const ncf_fdb_t* fac);
// One operator-log report of a transaction whose client cannot be told.
void crm_report_tx_error(qbx_status_t sts, const crm_tx_dx_t& txdx);
// The next block of transaction ids for an application.
crm_qbx_tid_t crm_next_tid_block();

extern "C" void crm_startup(void);
// The half-byte table of the reflected CRC polynomial 0x8005 (mask
// 0xA001), built by the start-up.
extern "C" uint32_t crm_crc_table[16];
// Backend recovery in the engine: its events and the recovering key
// ranges' way to the journal access manager and the routing core.
void crm_rcvy_startup();
// What answers the recovery queries for journals open here.
class crm_rec_answerer;
crm_rec_answerer& crm_the_answerer();
// The partition manager sets a key range's state (see crm_backend::set_kr_state).
extern "C" void crm_set_kr_state(uint32_t kr_id, ncf_fdb_t* fac, uint32_t state, const knl_net_full_id_t* node);
// The transaction manager as a user of the journal access manager (dispatch
// code 15): its journal events, the recovery queries for journals open
// here, and the answers to its own recovery queries.
extern "C" qbx_status_t crm_jam_event_handler(int32_t event, const knl_net_full_id_t* jnl_node_id, ncf_fdb_t* fac);
extern "C" qbx_status_t crm_jam_query_dispatch(qrm_rsp_id_t* rsp_id, ncf_ndb_t* sender, ncf_fdb_t* fac, void* query,
                                               uint32_t len);
extern "C" qbx_status_t crm_jam_response_dispatch(qbx_status_t status, void* response, uint32_t len, ncf_ndb_t* node,
                                                  ncf_fdb_t* fac);
// Opens the node's journal for the backend when one is defined.
void crm_jnl_startup(void);
// The engine's journal of its own node (not open when the node keeps none):
// records written under one entry per key-range transaction, flush requests
// gathered so that one disk flush serves all written before it; `done` is
// told of each key-range transaction whose flush is done, from the event
// loop. It starts no flush by itself: what no block waits for goes with
// the next flush asked for. Opening again replaces the one before.
using crm_flush_done_t = std::function<void(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq)>;
crm_be_jnl_port_t* crm_open_engine_journal(crm_flush_done_t done);

// The flush requests of one journal channel, gathered so that one disk
// flush serves every request made before it: one flush in progress at a
// time, requests made meanwhile share the next one. `flush` asks the
// journal for a flush and gives its ticket (QBX_STS_NOFLUSH: nothing left
// unflushed); `schedule` has start() run from the event loop; `done` is told
// of each key-range transaction whose flush is done.
class crm_jnl_flush_queue {
 public:
  using flush_fn = std::function<qbx_status_t(int32_t* ticket)>;
  crm_jnl_flush_queue(flush_fn flush, std::function<void()> schedule, crm_flush_done_t done)
      : flush_(std::move(flush)), schedule_(std::move(schedule)), done_(std::move(done)) {}
  // A key-range transaction waits for the next flush.
  void request(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) {
    queue({tid, kr_id, first_enq, 0, nullptr});
  }
  // A key-range transaction waits for the next flush without starting one.
  void wait(const crm_qbx_tid_t& tid, uint32_t kr_id, uint32_t first_enq) {
    add_to_flush({tid, kr_id, first_enq, 0, nullptr});
  }
  // Runs `then` once everything written so far is on disk.
  void request_then(std::function<void()> then) { queue({crm_qbx_tid_t{}, 0, 0, 0, std::move(then)}); }
  // Runs `then` once the next flush is done, without starting one.
  void wait_then(std::function<void()> then) { add_to_flush({crm_qbx_tid_t{}, 0, 0, 0, std::move(then)}); }
  // Starts the flush that covers the waiting requests (from the event loop).
  void start();
  // The journal reports the flush of `ticket` done.
  void flush_done(int32_t ticket);

 private:
  // A flush request: a key-range transaction to tell, or work to run.
  struct Waiter {
    crm_qbx_tid_t tid;
    uint32_t kr_id, first_enq;
    int32_t ticket;
    std::function<void()> then;  // instead of telling `done`
  };
  void queue(Waiter w);
  // A key-range transaction that is flushing and wrote again waits for the
  // next flush only; one that already waits for it is not added again.
  void add_to_flush(Waiter w);
  void process_done_flushes();
  void idle();

  flush_fn flush_;
  std::function<void()> schedule_;
  crm_flush_done_t done_;
  std::vector<Waiter> to_flush_, flushing_;
  bool in_progress_ = false;
  // A flush was asked for while one was in progress: the next one starts
  // when it is done (a request that only waits asks for none).
  bool requested_ = false;
  int32_t last_done_ = 0;
};

// The journal of another node, opened here for recovery (`sts` its opening
// status; null when it did not open): its flushes are followed like the own
// journal's, so that what waits for one goes on once it is on disk. A
// journal already open here is used again: every opener of a node's
// journal shares its one channel, closed when the last of them goes.
std::unique_ptr<crm_be_jnl_port_t> crm_open_other_journal(const knl_net_full_id_t& node, qbx_status_t* sts);
// Runs `then` once every record written so far is on disk (at once when the
// node keeps no journal).
void crm_jnl_flush_then(std::function<void()> then);
// The same for every other node's journal open here.
void crm_other_journals_flush_then(std::function<void()> then);
// The engine's own journal as the journal side uses it, and its records as
// they are now, by entry.
crm_be_jnl_port_t* crm_own_jnl_port(void);
std::vector<crm_jnl_tx> crm_jnl_gather_own(void);
// Whether the node keeps a journal (defined, opened or not).
bool crm_jnl_kept(void);
// Closes the engine's journal and lets go of its lock.
void crm_close_engine_journal();
