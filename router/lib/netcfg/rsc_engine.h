// The routing core's records in the engine and the operations the
// routing modules share.
#pragma once

#include <stdint.h>
#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "router/lib/netcfg/rsc.h"

enum : uint32_t { rsc_rs_notreq = 0, rsc_rs_wait_keyinf = 1, rsc_rs_declared = 2 };
enum : uint32_t {
  RSC_FAD_FE = 1u << 1,
  RSC_FAD_TR = 1u << 2,
  RSC_FAD_BE = 1u << 3,
  RSC_FAD_INITED = 1u << 5,
  RSC_FAD_QUORATE = 1u << 6
};

struct rsc_ppb_t;

// Router partition state block (backend): one router's view.
struct rsc_tpsb_t {
  ncf_ndb_t* tpsb_ndbptr = nullptr;
  uint32_t tpsb_pst = rsc_ps_wt_quorum;
  rsc_ppb_t* tpsb_ppbptr = nullptr;
  knl_net_full_id_t tpsb_rvy_be = {};
};

// Partition (backend).
struct rsc_ppb_t {
  uint32_t ppb_dclflg = 0;
  uint32_t ppb_pst = rsc_ps_wt_quorum;
  int32_t ppb_seq_nr = 0;
  uint32_t ppb_krid = 0;
  knl_net_full_id_t ppb_rvy_be = {};
  // The node whose journal the last local recovery read (all zero: none ran).
  knl_net_full_id_t ppb_last_lcl_rvy_be = {};
  rsc_tpsb_t* ppb_master_tpsb = nullptr;
  uint32_t ppb_access = 0;
  std::string ppb_access_str;  // the servers' string, compared where known
  rsc_krd_t ppb_krd;
  ncf_fdb_t* ppb_fdbptr = nullptr;
  int32_t ppb_remember_pending = 0;
  uint32_t servers = 0;
  std::vector<std::unique_ptr<rsc_tpsb_t>> tpsbs;
};

// Declare parameter block: one declared channel.
struct rsc_dpb_t {
  uint32_t dpb_krid = 0;
  uint32_t dpb_mhqid = 0;
  uint32_t dpb_chan = 0;
  uint32_t dpb_pid = 0;
  uint32_t dpb_dclflg = 0;
  uint32_t dpb_flags = 0;
  uint8_t dpb_qbx_evtnum[255] = {};
  uint8_t dpb_user_evtnum[255] = {};
  std::string dpb_evtnam;
  uint32_t dpb_req_sts = rsc_rs_notreq;
  uint32_t dpb_req_access = 0;
  rsc_ppb_t* ppb = nullptr;
  ncf_fdb_t* fdb = nullptr;
};

// Event-mask block of a remote node.
constexpr uint32_t RSC_EMS_TAG = 'e' | ('m' << 8) | ('s' << 16);
struct rsc_ems_t {
  uint32_t ems_blid = 0;
  ncf_ndb_t* ems_ndbe = nullptr;
  uint32_t kind = 1;  // 1 frontend, 2 backend
  uint8_t ems_qbx_evtnum[255] = {};
  uint8_t ems_user_evtnum[255] = {};
  uint32_t ems_nr_evtnams = 0;
  std::vector<uint8_t> ems_evtnamtab;
};

// Stops the process ("RSC__INVALBLADR") when there is no event-mask block.
void rsc_check_ems_block(const rsc_ems_t* ems);

// Local facility data.
struct rsc_fad_t {
  uint32_t fad_flags = 0;
  ncf_fdb_t* fad_facid = nullptr;
  rsc_tree_t tree;  // root and key definition (router)
  std::vector<std::unique_ptr<rsc_krb_t>> krbs;
  uint32_t fad_minmsglen = 0;
  uint32_t fad_tr_access = 0;
  uint32_t fad_fe_access = 0;
  std::vector<rsc_ksd_t> fe_ksd;
  int32_t fad_key_arch = ncf_arch_unknown;
  std::vector<std::unique_ptr<rsc_dpb_t>> dpbs;  // declaration order
  std::vector<std::unique_ptr<rsc_ppb_t>> ppbs;
  std::vector<std::unique_ptr<rsc_ems_t>> ems;
};

// The shared pages of the process counters.
struct rsc_prc_pages_t {
  static constexpr uint32_t kBlockSize = 1532, kPageSize = 15320;
  // A page left by an earlier engine is looked for with a mapping of this
  // size (half a page): enough to find it by its name before it goes.
  static constexpr uint32_t kOldPageMapSize = 7660;
  struct Page {
    uint32_t number;
    uint8_t* ptr;
    uint32_t use_count;
  };
  struct Process {
    uint32_t pid, ipchdl, page, slot;
  };
  bool cleaned = false;
  std::vector<Page> pages;
  std::vector<Process> processes;
  // The process of id `pid`, or null when it has no block.
  const Process* Find(uint32_t pid) const;
  qbx_status_t Allocate(uint32_t pid, uint32_t ipchdl, uint32_t* page, uint32_t* slot);
  void Free(uint32_t ipchdl);
  void DeleteAll();
};

// Rings of the last 32 values.
struct rsc_hist_ulong_t {
  uint32_t next = 0;
  uint32_t hist[32] = {};
  uint32_t total = 0;  // values ever added
  void Add(uint32_t v) {
    hist[next] = v;
    next = (next + 1) % 32;
    ++total;
  }
};
struct rsc_hist_nodename_t {
  uint32_t next = 0;
  char hist[32][32] = {};
  void Add(const char* name);
};

// The transaction manager's counts of a partition, in their order.
#define RSC_CRM_PRT_COUNTERS(X)                                                                                      \
  X(crm_prt_starts_received) X(crm_prt_starts_dispatched) X(crm_prt_enqs_received) X(crm_prt_enqs_dispatched)       \
  X(crm_prt_replay_enqs_dispatched) X(crm_prt_bytes_received) X(crm_prt_bytes_dispatched) X(crm_prt_replies_issued) \
  X(crm_prt_replies_bytes) X(crm_prt_vote_req_received) X(crm_prt_vote_req_dispatched) X(crm_prt_votes_issued)      \
  X(crm_prt_aborts_issued) X(crm_prt_commits_dispatched) X(crm_prt_aborts_dispatched) X(crm_prt_acks_received)      \
  X(crm_prt_vreqs_outstanding) X(crm_prt_votes_outstanding) X(crm_prt_acks_outstanding) X(crm_prt_active_csn)       \
  X(crm_prt_csn_count) X(crm_prt_txns_per_csn) X(crm_prt_csn_group) X(crm_prt_txns_requeued)                        \
  X(crm_prt_dlktxres_aborts) X(crm_lcl_rvy_txns_recovered) X(crm_shd_rvy_txns_recovered)

// The counters of one partition slot (the slot number of its key-range id).
struct rsc_prt_counter_t {
  const ncf_fdb_t* fac_indx = nullptr;
  uint32_t partition_id = 0;
  uint32_t rsc_be_state = 0;
  uint32_t rsc_servers = 0;
  char rsc_rvy_be[32] = {};
  uint32_t rsc_lcl_rvy_scanned = 0, rsc_shd_rvy_scanned = 0;
  uint32_t rsc_kr_lobound = 0, rsc_kr_hibound = 0, rsc_kr_segments = 0;
#define RSC_CRM_PRT_FIELD(name) uint32_t name = 0;
  RSC_CRM_PRT_COUNTERS(RSC_CRM_PRT_FIELD)
#undef RSC_CRM_PRT_FIELD
  char partition_start[32] = {};
  uint32_t partition_epoch = 0;
  rsc_hist_ulong_t bpt_state_hist, bpt_call_hist, bpt_call_timestamp, bpt_call_state_hist, bpt_call_seqnr_hist;
  rsc_hist_nodename_t bpt_call_node_hist;
  char image_name[64] = {};
};
// Kinds of declaration calls in a partition's history.
enum : uint32_t {
  rsc_send_dclsrv_master = 0,
  rsc_send_dclsrv_other = 1,
  rsc_handle_dclsts_ok = 6,
  rsc_handle_dclsts_error = 7
};
// The partition counters, one record for each slot (the low 16 bits of a
// key-range id); the transaction manager adds to their crm_prt_ fields.
extern rsc_prt_counter_t rsc_ga_counters[RSC_MAX_KRIDS + 1];
// The record of `krid`'s slot (a slot beyond the table takes the last).
rsc_prt_counter_t* rsc_counters(uint32_t krid);
// What the transaction manager holds of a backend key range (SHOW
// PARTITION): its busy and free servers, its transactions, and the
// transactions recovered from the node it recovers from.
struct rsc_crm_kr_view_t {
  uint32_t active_servers = 0, free_servers = 0, txns = 0, rec_be_txs = 0;
};
// Filled by the transaction manager of the engine; false when it holds no
// block for the key range (or the engine has none).
extern "C" bool crm_kr_view(uint32_t kr_id, rsc_crm_kr_view_t* out) __attribute__((weak));
// A new partition takes its slot: cleared, then its identity and start.
void rsc_counters_start(rsc_ppb_t* p, uint32_t pid, time_t now);
// A key-range partition's counters take its number of segments and the
// first four bytes of its bounds.
void update_declare_counters(const rsc_ppb_t* p);
void rsc_counters_call(rsc_ppb_t* p, uint32_t kind, uint32_t state, int32_t seq, const char* node);
// The creation time as the partition counters show it ("WED JAN  2 02:03:55 1980").
std::string rsc_format_start(time_t t);

// The facility data of `f`; the process stops when there is none. `role`
// ("fe", "tr", "be" or null) says as what the caller takes it; it only informs.
rsc_fad_t* rsc_get_fad(const ncf_fdb_t* f, const char* role);
rsc_fad_t* rsc_get_fad_or_null(const ncf_fdb_t* f);
// The answer to an application's open of `channel` (IPC handle `ipchdl`):
// a failing `sts` closes the channel with that status; any other opens it
// with the page and slot of the process counters of declaration `dpb`'s
// process. `server` says which kind of channel it is.
void rsc_return_declare_status(uint32_t ipchdl, uint32_t channel, const ncf_fdb_t* f, qbx_status_t sts,
                               const rsc_dpb_t* dpb, bool server);
// The in-order walk of facility `f`'s key ranges: `action` with `param` for
// each range until it returns 0; success, or UNKNOFAC for a facility without
// routing data.
qbx_status_t rsc_traverse_tree(const ncf_fdb_t* f, rsc_tree_act_t action, void* param);
// Inserts a range into the facility's tree (`d` its data) and counts it as
// one of the facility's server classes.
void rsc_insert_tree(ncf_fdb_t* f, rsc_fad_t* d, rsc_krb_t* krb);
const std::vector<std::unique_ptr<rsc_fad_t>>& rsc_all_fads();
rsc_fad_t* rsc_facility_up(ncf_fdb_t* f);
void rsc_delete_facility(ncf_fdb_t* f);
rsc_ppb_t* rsc_get_ppb(rsc_fad_t* d, uint32_t krid);
// A new, empty event-mask block of the facility, tagged.
rsc_ems_t* rsc_allocate_ems(rsc_fad_t* d);
// Checks an event-mask block and deletes it with its name table.
void rsc_deallocate_ems(rsc_ems_t* ems);
// The partition's block of router `n`, or null.
rsc_tpsb_t* rsc_find_tpsb(rsc_ppb_t* p, const ncf_ndb_t* n);
// A new block of router `n` for the partition: waiting for quorum, with no
// recovery node.
rsc_tpsb_t* rsc_create_tpsb(rsc_ppb_t* p, ncf_ndb_t* n);
qbx_status_t rsc_allocate_process_counters(uint32_t pid, uint32_t ipchdl, uint32_t* page, uint32_t* slot);
// The page number and slot of the counter block of declaration `dpb`'s
// process, as the application is told them when its channel opens. A
// process without a block (none is expected: a declaration's process keeps
// its block) gets one here; the result is then that of the allocation.
qbx_status_t rsc_get_prc_ctr_page_and_offset(const rsc_dpb_t* dpb, uint32_t* page, uint32_t* slot);
// The end of IPC connection `ipchdl`: the counter blocks it holds are freed,
// except that of a process with a declaration on another connection, which
// that connection then holds.
void rsc_deallocate_process_counters(uint32_t ipchdl);
// The next process's counter block in process order, from a context that
// starts at 0; null after the last.
struct rsc_prc_cntr_t;
rsc_prc_cntr_t* rsc_get_next_prc(uint32_t* context);
// The counter block of a declared process, or null.
rsc_prc_cntr_t* rsc_get_process_counters(uint32_t pid);
// Counts a declaration's change of role in its process's block: a server
// declared primary or standby, a call-out server, a requester; or one of
// them undeclared. In the order of RSC_ENGINE_PRC_COUNTERS.
enum rsc_decl_count_t : uint32_t {
  rsc_cnt_primary_decl, rsc_cnt_primary_undecl, rsc_cnt_standby_decl, rsc_cnt_standby_undecl,
  rsc_cnt_tr_call_out_decl, rsc_cnt_tr_call_out_undecl, rsc_cnt_be_call_out_decl, rsc_cnt_be_call_out_undecl,
  rsc_cnt_requester_decl, rsc_cnt_requester_undecl
};
void rsc_count_declaration(const rsc_dpb_t* d, rsc_decl_count_t what);

// Sends a routing message to the nodes for facility `f`; an older peer gets
// its older form. A message the query manager refuses stops the process
// with the refusal's text.
void rsc_send_qrmmsg(const std::vector<ncf_ndb_t*>& to, const std::vector<uint8_t>& msg, ncf_fdb_t* f);
// The reachable partners of the facility with the role bit `selector`, at
// most `size` - 1 of them: none when no node matches; any other failure of
// the list stops the engine with the failure's text.
std::vector<ncf_ndb_t*> rsc_destination_list(ncf_fdb_t* f, uint32_t selector, uint32_t size);
void rsc_send_updmsk(ncf_fdb_t* f, uint32_t kind);
// Whether the update mask of the facility's requesters (`requester`) or
// servers still reaches its routers in one message once a declaration of
// that channel name is added: each name goes into the mask once, and every
// declaration of the kind is counted whatever its state, since any of them
// may come to qualify.
bool rsc_updmsk_takes_name(const rsc_fad_t* d, bool requester, const std::string& name);
// Events to a server channel that joined a partition in service.
void rsc_tell_joined(rsc_dpb_t* d, const rsc_ppb_t* p);
void rsc_send_keyinf(ncf_fdb_t* f, const std::vector<ncf_ndb_t*>& to);
void rsc_update_ppb_state(rsc_ppb_t* p, uint32_t new_s, const knl_net_full_id_t* rvy);
void rsc_set_ppb_from_tpsbs(rsc_ppb_t* p);
// The same, after the block of the master router was dropped with its
// router (the partition no longer points at it): the partition sees its
// master go.
void rsc_set_ppb_from_tpsbs(rsc_ppb_t* p, bool master_dropped);
void rsc_set_krb_from_bpsbs(rsc_krb_t* k);
// A backend's declaration of the block's partition to the block's router.
void rsc_send_dclsrv(rsc_tpsb_t* t);
// A router's declare status to a backend: the status, the state the
// partition is to take, its recovery node (none: null) and sequence number.
void rsc_send_dclsts(ncf_fdb_t* f, ncf_ndb_t* to, uint32_t krid, qbx_status_t sts, uint32_t pst,
                     const knl_net_full_id_t* rvy, int32_t seq);
// A router's declare status of a backend block to its backend: the block's
// key-range id, state, recovery node and sequence number, with SRVDCLSBY
// for a standby block and success otherwise.
void rsc_send_bpsb_dclsts(rsc_bpsb_t* b);
// Whether the first of two backends of a range yields to the second.
int bpsb1_later_than_bpsb2(const rsc_bpsb_t* b1, const rsc_bpsb_t* b2);
void rsc_delete_tree(ncf_fdb_t* f, ncf_ndb_t* node, uint32_t krid);
void rsc_handle_dclsrv(const rsc_dclsrv_t& m, ncf_ndb_t* from, ncf_fdb_t* f);
void rsc_handle_dclsts(const rsc_dclsts_t& m, ncf_ndb_t* from, ncf_fdb_t* f);
void rsc_handle_keyinf(const rsc_keyinf_t& m, ncf_fdb_t* f);
void rsc_handle_updmsk(const rsc_updmsk_t& m, ncf_ndb_t* from, ncf_fdb_t* f);
// The open of a server channel and of a client channel by an application
// of this node: the handlers of the application interface's events
// (subsystem 14, codes 11 and 2) with its open message.
qbx_status_t rsc_s_declare(int32_t sbs, int32_t evtcod, void* data, int32_t len);
qbx_status_t rsc_r_declare(int32_t sbs, int32_t evtcod, void* data, int32_t len);
// A new partition of a backend for a server declaration's flags and
// key-range descriptor (the process stops when one exists already), with a
// key-range id of its kind and its counters reset; null when no id is free.
rsc_ppb_t* rsc_allocate_ppb(rsc_fad_t* d, uint32_t flags, const rsc_krd_t& krd, uint32_t pid);
// A partition whose last declaration went: its routers forget its server
// class and its key-range id is free again.
void rsc_deallocate_ppb(rsc_fad_t* d, rsc_ppb_t* p);
// A backend's partition went: its routers forget its server class (krid).
void rsc_send_delscl(ncf_fdb_t* f, uint32_t krid);
// A backend's server class went: the sender leaves that key range.
void rsc_handle_delscl(uint32_t krid, ncf_ndb_t* sender, ncf_fdb_t* f);
// The routing layer's dispatch code 15 and its one-way query context.
void rsc_qrm_initialize(void);
// Checks a declaration against what a router knows of the facility.
qbx_status_t rsc_check_declare(rsc_fad_t* d, const rsc_dclsrv_t& m, ncf_ndb_t* from, rsc_krb_t** found);

// Destination of a transaction message on a router. `msgfmt`, the
// message's format description (or null), lets the key offsets of a key
// definition declared from another architecture be translated once.
qbx_status_t rsc_gettxdst(ncf_fdb_t* f, const uint8_t* msg, uint32_t len, ncf_ndb_t** pri, uint32_t* pri_krid,
                          ncf_ndb_t** sec, uint32_t* sec_krid, const char* msgfmt = nullptr);
qbx_status_t rsc_gettxdst_in(rsc_fad_t* d, const uint8_t* msg, uint32_t len, ncf_ndb_t** pri, uint32_t* pri_krid,
                             ncf_ndb_t** sec, uint32_t* sec_krid, const char* msgfmt = nullptr);

// The journal access manager's events (code 0: a journal of `node` has
// become accessible): a router's backends waiting to recover from that
// node start again.
typedef qbx_status_t (*rsc_jam_evt_rtn_t)(int32_t code, const knl_net_full_id_t* node, ncf_fdb_t* fac);
qbx_status_t rsc_hdl_jam_event(int32_t code, const knl_net_full_id_t* node, ncf_fdb_t* fac);
// Another node's backend role went: every backend waiting to retry a failed
// recovery starts it again.
void retry_wait_jnl_partitions(ncf_fdb_t* fac);
// The name of a node id, cut at its first blank (traces).
const char* rsc_adr_to_nodnam(const knl_net_full_id_t* id);
// The whole name of a node id, in a buffer of its own.
const char* node_id_to_name(const knl_net_full_id_t* id);
// The facility's name, for traces.
const char* rsc_facnam(const ncf_fdb_t* f);

// The transaction manager's reports of a recovery that a partition state
// started: complete, incomplete (a next node to recover from, or none) or
// failed. Each moves the partition on.
qbx_status_t rsc_rcvrycmpl(ncf_fdb_t* fac, uint32_t krid);
qbx_status_t rsc_rcvryincmpl(ncf_fdb_t* fac, uint32_t krid, knl_net_full_id_t next, uint32_t done);
qbx_status_t rsc_rcvryfail(ncf_fdb_t* fac, uint32_t krid);
// Whether a message's key lies within the partition's bounds (both
// inclusive): QBX_STS_OK also for a message shorter than the key and for
// call-out partitions; QBX_STS_NODSTFND when it lies outside or the
// partition is not known here.
qbx_status_t rsc_enq_in_key_range(ncf_fdb_t* fac, uint32_t krid, const uint8_t* msg, uint32_t len);
// The node itself, or a node whose journal this node can open.
bool rsc_node_in_cluster(const knl_net_full_id_t* id);
// The node itself (its own entry's address).
bool my_own_node(const knl_net_full_id_t* id);

// --- Broadcast event routing ---------------------------------------------------

// One local channel that receives a broadcast event, from its declaration.
struct rsc_r_rcvinf_t {
  uint32_t rsc_rcvinf_pid;
  uint32_t rsc_rcvinf_mhqid;
  uint32_t rsc_rcvinf_chan;
  uint32_t rsc_rcvinf_dclflg;
};
static_assert(sizeof(rsc_r_rcvinf_t) == 16, "layout of a receiver record");
// Node kinds of the destination look-up.
enum : uint32_t { RSC_EVTDST_FRONTENDS = 0, RSC_EVTDST_BACKENDS = 2 };
// The frontend (`ndtype` 0) or backend (2) nodes whose update masks select
// event `evtnum` of kind `evttype` (5 router, 6 user event) and whose
// names match the recipient pattern `channam`: `dstarr` is filled with at
// most `maxdst` - 2 nodes and ended by a null entry. Another kind of event
// finds nothing and fails with QBX_STS_INVMESSAGE.
qbx_status_t rsc_getevtdst(ncf_fdb_t* facid, uint8_t evtnum, uint32_t evttype, const char* channam, uint32_t ndtype,
                           uint32_t maxdst, ncf_ndb_t** dstarr);
// The local server channels, then the requester channels, whose declarations
// went out, select the event and have a name that matches `channam`: at
// most `maxrcv` - 1 receivers in `rcvarr`, their number in `numrcv`.
qbx_status_t rsc_getevtrcv(ncf_fdb_t* facid, uint8_t evtnum, uint32_t evttype, const char* channam, uint32_t maxrcv,
                           uint32_t* numrcv, rsc_r_rcvinf_t* rcvarr);
