// The network configuration of the router engine: the node and facility
// databases, links between nodes, the link transport, the query/response
// manager, configuration events and facility start. Everything here runs on
// the engine's single event-loop thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <cstring>
#include <deque>
#include <list>
#include <ostream>
#include <string>
#include <vector>

#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/qbx_status.h"
#include "router/lib/netcfg/ncf_link_records.h"
#include "router/lib/netcfg/nio_msg.h"
#include "router/lib/netcfg/qrm_packet.h"

struct ncf_fac_t;
struct ncf_ndb_t;
struct ncf_fdb_t;

// --- Bits ---------------------------------------------------------------

// fdb_status
enum : uint32_t {
  FDB_ST_INITIAL = 1u << 0,  // initial negotiations done
  FDB_ST_CURRTR = 1u << 2,   // this node is its own current router
  FDB_ST_QM_TR = 1u << 3,    // this node is the quorum master of the router role
  FDB_ST_QM_BE = 1u << 4,    // ... of the backend role (the facility master)
  FDB_ST_STARTED = 1u << 5,
  FDB_ST_MARKDEL = 1u << 6
};
// fdb_attr (also the role set of a facility message)
enum : uint32_t {
  FDB_AT_IS_FE = 1u << 0,
  FDB_AT_IS_RTR = 1u << 1,
  FDB_AT_IS_BE = 1u << 2,
  FDB_AT_FE_CALL_OUT = 1u << 3,
  FDB_AT_TR_CALL_OUT = 1u << 4,
  FDB_AT_BE_CALL_OUT = 1u << 5,
  FDB_AT_NO_CURROU = 1u << 7,  // the loss of a current router was reported
  FDB_AT_FESHARE = 1u << 8,
  FDB_AT_QRT_CHK = 1u << 9,
  FDB_AT_FAC_SORTED = 1u << 10
};
// fdb_state
enum : uint32_t { FDB_SA_DELPEND = 1u << 0, FDB_SA_TR_QRT = 1u << 1, FDB_SA_BE_QRT = 1u << 2 };
// fdb_trsrch
enum { ncf_unused = 0, ncf_waiting = 1, ncf_cncting = 2, ncf_asking = 3, ncf_abort = 4, ncf_current = 5 };

// ndb_reservation
enum : uint32_t {
  NDB_RV_RPTLOSS = 1u << 0,
  NDB_RV_RPTGAIN = 1u << 1,
  NDB_RV_RPTRJCT = 1u << 2,
  NDB_RV_LWACT = 1u << 3
};
// ndb_status
enum : uint32_t {
  NDB_CONFIGURED = 1u << 0,
  NDB_CONNECTING = 1u << 1,
  NDB_CONNECTED = 1u << 2,
  NDB_INITIATOR = 1u << 3,
  NDB_READING = 1u << 4,
  NDB_WRITING = 1u << 5,
  NDB_ABORTED = 1u << 6,
  NDB_BLOCKED = 1u << 7,
  NDB_RDINCMP = 1u << 8,
  NDB_RDERROR = 1u << 9,
  NDB_WRERROR = 1u << 10,
  NDB_WBUFALC = 1u << 11,
  NDB_WBUFRDY = 1u << 12,
  NDB_WBUFTMO = 1u << 13,
  NDB_CLEAR = 1u << 14,
  NDB_PLOST = 1u << 15,
  NDB_KHNDL = 1u << 16,
  NDB_CHKSUM = 1u << 17,
  NDB_TEMPLATE = 1u << 18,
  NDB_FROMTEMPLATE = 1u << 19,
  NDB_TUNNELER = 1u << 20,
  NDB_FROMTUNNEL = 1u << 21
};
// ndb_attr
enum : uint32_t { NDB_AT_CLOSED = 1u << 0, NDB_AT_ISOLATED = 1u << 1, NDB_AT_BENDIAN = 1u << 2 };
enum { ncf_none = 0, ncf_vnp = 1, ncf_tcp = 2, ncf_local = 3 };
enum { ncf_adj_noinit = 0, ncf_adj_self = 1, ncf_adj_neighbour = 2, ncf_adj_remote = 3 };
enum { ncf_type_unknown = 0, ncf_realname = 1, ncf_tunnelname = 2, ncf_vnppref = 3, ncf_tcppref = 4 };
enum { ncf_arch_qbxv2 = 0, ncf_arch_i386 = 3, ncf_arch_unknown = 11 };
// Connect states.
enum {
  ncf_no_connection = 0,
  ncf_conn_init = 1,
  ncf_isend = 2,
  ncf_irecv = 3,
  ncf_acc_init = 4,
  ncf_arecv = 5,
  ncf_asend = 6,
  ncf_connected = 7
};

// ncf_role_t
enum : uint32_t {
  ROL_CFG = 1u << 0,
  ROL_CUR = 1u << 1,
  ROL_QUORUM = 1u << 2,
  ROL_QMASTER = 1u << 3,
  ROL_MAYDEL = 1u << 4,
  ROL_MRKDEL = 1u << 5
};
// fac_event_bits
enum : uint32_t {
  EV_RTR_FE_LOSS = 1u << 0,
  EV_RTR_BE_LOSS = 1u << 1,
  EV_RTR_FE_GAIN = 1u << 2,
  EV_RTR_BE_GAIN = 1u << 3,
  EV_FE_RTR_LOSS = 1u << 6,
  EV_FE_RTR_GAIN = 1u << 8,
  EV_BE_RTR_LOSS = 1u << 9,
  EV_BE_RTR_GAIN = 1u << 10,
  EV_DELETE_LOSS = 1u << 13  // the partner deleted the facility
};
// fac_reasons
enum : uint32_t { FAC_FETRLNK = 1u << 0, FAC_TRFELNK = 1u << 1, FAC_TRBELNK = 1u << 2, FAC_BETRLNK = 1u << 3 };
// rcb_reason_bits
enum : uint32_t {
  RCB_LINK = 1u << 0,
  RCB_CURRTR = 1u << 1,
  RCB_BE_RTR = 1u << 2,
  RCB_NOREP = 1u << 3,
  RCB_FACUPD = 1u << 4,
  RCB_MRKDEL = 1u << 5,
  RCB_INIT = 1u << 6
};

// --- Records ------------------------------------------------------------

struct ncf_rcb_t;
typedef void (*ncf_rcb_rtn_t)(ncf_rcb_t* rcb, void* msg, qbx_status_t status);

// A role control block, held as its registered description gives it. The
// facility is held by its number and the node waited on by its handle, not
// by their addresses: a request may still wait for its answer when either
// has gone, and its answer then finds no entry by the number.
struct ncf_rcb_t {
  uint16_t rcb_size = sizeof(ncf_rcb_t);
  uint8_t rcb_type = 96;
  uint32_t rcb_reason_bits = 0;
  uint32_t rcb_fdb_id = 0;
  uint32_t rcb_ndb_seq = 0;
  ncf_fac_t* rcb_facb = nullptr;
  uint32_t rcb_event = 0;
  ncf_rcb_rtn_t rcb_ok_call = nullptr;
  ncf_rcb_rtn_t rcb_fail_call = nullptr;
};

// The facility entry. Its fields up to the spare counters stand in the order
// and the widths of the record's registered description, which the
// inspection commands read it by; the engine's own lists follow.
struct ncf_fdb_t {
  ncf_fac_t* fdb_nlink = nullptr;
  uint16_t fdb_size = sizeof(ncf_fdb_t);
  uint8_t fdb_type = 91;
  uint32_t fdb_status = 0, fdb_attr = 0, fdb_state = 0;
  char fdb_f_name[32] = {};
  uint32_t fdb_tidld = 0, fdb_tid = 0;
  uint16_t fdb_ng_cnt = 0, fdb_fecnt = 0, fdb_fecdt = 0, fdb_fetot = 0, fdb_curcdt = 0, fdb_trtot = 0, fdb_trupd = 0;
  uint32_t fdb_trsrch = ncf_unused;
  ncf_fac_t* fdb_qmtr = nullptr;  // on a backend: the block of the master router
  ncf_fac_t* fdb_qmbe = nullptr;  // on a router: the block of the facility master backend
  uint32_t fdb_iqt_cnt = 0, fdb_id = 0, dtx_ope_flags = 0;
  uint8_t dtx_log_id[16] = {};
  // Counters, each kept by the subsystem its second word names (where it
  // keeps it).
  uint32_t fdb_cn_asm_msgs_to_apps = 0, fdb_cn_asm_msgs_from_apps = 0;
  uint32_t fdb_cn_bm_ncf_events_delivered = 0, fdb_cn_bm_ncf_events_rcvd = 0;
  uint32_t fdb_cn_crm_ncf_events_rcvd = 0;
  uint32_t fdb_cn_crmfe_tx_rq_starts = 0, fdb_cn_crmfe_tx_rq_enqs = 0, fdb_cn_crmfe_tx_rq_commits = 0,
           fdb_cn_crmfe_tx_rq_aborts = 0, fdb_cn_crmfe_tx_accepts = 0, fdb_cn_crmfe_tx_rejects = 0,
           fdb_cn_crmfe_tx_replays = 0;
  uint32_t fdb_cn_crmrt_tx_rq_starts = 0, fdb_cn_crmrt_tx_rq_enqs = 0, fdb_cn_crmrt_tx_rq_commits = 0,
           fdb_cn_crmrt_tx_rq_aborts = 0, fdb_cn_crmrt_tx_accepts = 0, fdb_cn_crmrt_tx_rejects = 0;
  uint32_t fdb_cn_crmbe_tx_rq_starts = 0, fdb_cn_crmbe_tx_rq_enqs = 0, fdb_cn_crmbe_tx_rq_commits = 0,
           fdb_cn_crmbe_tx_rq_aborts = 0, fdb_cn_crmbe_tx_accepts = 0, fdb_cn_crmbe_tx_rejects = 0,
           fdb_cn_crmbe_tx_rtr_forgets = 0, fdb_cn_crmbe_crps_requested = 0;
  uint32_t fdb_cn_rsc_gettxdst_calls = 0, fdb_cn_rsc_gettxdst_success = 0, fdb_cn_rsc_gettxdst_key_failure = 0,
           fdb_cn_rsc_gettxdst_unknown_arch = 0, fdb_cn_rsc_getevtdst_calls = 0, fdb_cn_rsc_getevtdst_success = 0,
           fdb_cn_rsc_gettxsrv_calls = 0, fdb_cn_rsc_gettxsrv_success = 0, fdb_cn_rsc_getevtrcv_calls = 0,
           fdb_cn_rsc_getevtrcv_success = 0, fdb_cn_rsc_fe_nodes = 0, fdb_cn_rsc_be_nodes = 0,
           fdb_cn_rsc_tr_server_classes = 0, fdb_cn_rsc_be_server_classes = 0, fdb_cn_rsc_server_chans = 0,
           fdb_cn_rsc_requester_chans = 0;
  uint32_t fdb_cn_ncf_tr_fe_loss = 0, fdb_cn_ncf_tr_be_loss = 0, fdb_cn_ncf_tr_fe_gain = 0, fdb_cn_ncf_tr_be_gain = 0,
           fdb_cn_ncf_tr_fqm_loss = 0, fdb_cn_ncf_fe_tr_loss = 0, fdb_cn_ncf_fe_tr_nocur = 0,
           fdb_cn_ncf_fe_tr_gain = 0, fdb_cn_ncf_be_tr_loss = 0, fdb_cn_ncf_be_tr_gain = 0,
           fdb_cn_ncf_fqm_tr_loss = 0;
  uint32_t fdb_cn_qrm_req_fac_queue = 0, fdb_cn_qrm_rsp_fac_queue = 0;
  uint32_t fdb_cn_quo_tr_negos = 0, fdb_cn_quo_be_negos = 0, fdb_cn_quo_roles = 0, fdb_cn_quo_cfg_rejects = 0,
           fdb_cn_quo_atr_rejects = 0, fdb_cn_quo_viw_rejects = 0, fdb_cn_quo_rjct_from = 0,
           fdb_cn_quo_tr_bes_cnf = 0, fdb_cn_quo_tr_bes_rch = 0, fdb_cn_quo_tr_bes_qrt = 0, fdb_cn_quo_tr_trs_cnf = 0,
           fdb_cn_quo_tr_trs_rch = 0, fdb_cn_quo_tr_trs_qrt = 0, fdb_cn_quo_be_bes_cnf = 0, fdb_cn_quo_be_bes_rch = 0,
           fdb_cn_quo_be_bes_qrt = 0, fdb_cn_quo_be_trs_cnf = 0, fdb_cn_quo_be_trs_rch = 0, fdb_cn_quo_be_trs_qrt = 0,
           fdb_cn_quo_tr_mdps = 0, fdb_cn_quo_be_mdps = 0, fdb_cn_quo_tr_dmrs = 0, fdb_cn_quo_be_dmrs = 0,
           fdb_cn_quo_tr_state = 0, fdb_cn_quo_be_state = 0;
  uint32_t fdb_cn_lck_holder = 0, fdb_cn_lck_quelen = 0;
  uint32_t fdb_cn_fct_fe_to_tr_credit_used = 0, fdb_cn_fct_fe_to_tr_credit_rcvd = 0;
  int32_t fdb_cn_fct_fe_to_tr_credit_avl = 0;
  uint32_t fdb_cn_fct_fe_to_tr_wait_secs = 0, fdb_cn_fct_fe_to_tr_reqs_sent = 0, fdb_cn_fct_fe_to_tr_grants_sent = 0,
           fdb_cn_fct_fe_to_tr_reqs_rcvd = 0, fdb_cn_fct_fe_to_tr_grants_rcvd = 0,
           fdb_cn_fct_tr_to_fe_credit_used = 0, fdb_cn_fct_tr_to_fe_credit_rcvd = 0;
  int32_t fdb_cn_fct_tr_to_fe_credit_avl = 0;
  uint32_t fdb_cn_fct_tr_to_fe_wait_secs = 0, fdb_cn_fct_tr_to_fe_reqs_sent = 0, fdb_cn_fct_tr_to_fe_grants_sent = 0,
           fdb_cn_fct_tr_to_fe_reqs_rcvd = 0, fdb_cn_fct_tr_to_fe_grants_rcvd = 0,
           fdb_cn_fct_be_to_tr_credit_used = 0, fdb_cn_fct_be_to_tr_credit_rcvd = 0;
  int32_t fdb_cn_fct_be_to_tr_credit_avl = 0;
  uint32_t fdb_cn_fct_be_to_tr_wait_secs = 0, fdb_cn_fct_be_to_tr_reqs_sent = 0, fdb_cn_fct_be_to_tr_grants_sent = 0,
           fdb_cn_fct_be_to_tr_reqs_rcvd = 0, fdb_cn_fct_be_to_tr_grants_rcvd = 0,
           fdb_cn_fct_tr_to_be_credit_used = 0, fdb_cn_fct_tr_to_be_credit_rcvd = 0;
  int32_t fdb_cn_fct_tr_to_be_credit_avl = 0;
  uint32_t fdb_cn_fct_tr_to_be_wait_secs = 0, fdb_cn_fct_tr_to_be_reqs_sent = 0, fdb_cn_fct_tr_to_be_grants_sent = 0,
           fdb_cn_fct_tr_to_be_reqs_rcvd = 0, fdb_cn_fct_tr_to_be_grants_rcvd = 0,
           fdb_cn_fct_brd_to_tr_credit_used = 0, fdb_cn_fct_brd_to_tr_credit_rcvd = 0;
  int32_t fdb_cn_fct_brd_to_tr_credit_avl = 0;
  uint32_t fdb_cn_fct_brd_to_tr_wait_secs = 0, fdb_cn_fct_brd_to_tr_reqs_sent = 0,
           fdb_cn_fct_brd_to_tr_grants_sent = 0, fdb_cn_fct_brd_to_tr_reqs_rcvd = 0,
           fdb_cn_fct_brd_to_tr_grants_rcvd = 0, fdb_cn_fct_brd_to_be_credit_used = 0,
           fdb_cn_fct_brd_to_be_credit_rcvd = 0;
  int32_t fdb_cn_fct_brd_to_be_credit_avl = 0;
  uint32_t fdb_cn_fct_brd_to_be_wait_secs = 0, fdb_cn_fct_brd_to_be_reqs_sent = 0,
           fdb_cn_fct_brd_to_be_grants_sent = 0, fdb_cn_fct_brd_to_be_reqs_rcvd = 0,
           fdb_cn_fct_brd_to_be_grants_rcvd = 0, fdb_cn_fct_nr_fac_link_blocks = 0,
           fdb_cn_fct_nr_crd_req_q_entries = 0, fdb_cn_fct_min_brd_out_rate = 0;
  uint32_t fdb_cn_ncf_fe_state = 0, fdb_cn_ncf_fe_in_prog = 0, fdb_cn_ncf_fe_rjct_sts = 0, fdb_cn_ncf_fe_searches = 0,
           fdb_cn_ncf_fe_quo_loss = 0, fdb_cn_ncf_fe_balance = 0;
  uint32_t fdb_cn_fct_rq_fac_blkd = 0, fdb_cn_fct_sr_fac_blkd = 0, fdb_cn_fct_brd_fac_blkd = 0;
  uint32_t fdb_cn_dtx_inquire_calls = 0, fdb_cn_dtx_inquire_success = 0, fdb_cn_dtx_inquire_failure = 0,
           fdb_cn_dtx_inquire_failcode = 0, fdb_cn_dtx_inquire_elapse = 0, fdb_cn_dtx_inquire_busy = 0,
           fdb_cn_dtx_set_calls = 0, fdb_cn_dtx_set_success = 0, fdb_cn_dtx_set_failure = 0,
           fdb_cn_dtx_set_failcode = 0, fdb_cn_dtx_set_elapse = 0, fdb_cn_dtx_set_busy = 0,
           fdb_cn_dtx_inquire_tkj_enq = 0, fdb_cn_dtx_inquire_tkj_voted = 0, fdb_cn_dtx_inquire_tkj_commit = 0,
           fdb_cn_dtx_inquire_tkj_abort = 0, fdb_cn_dtx_inquire_tkj_done = 0, fdb_cn_dtx_inquire_tkj_other = 0,
           fdb_cn_dtx_inquire_prepared = 0, fdb_cn_dtx_inquire_committed = 0, fdb_cn_dtx_inquire_aborted = 0,
           fdb_cn_dtx_inquire_unknown = 0, fdb_cn_dtx_inquire_other = 0, fdb_cn_dtx_inquire_error = 0,
           fdb_cn_dtx_set_tkj_enq = 0, fdb_cn_dtx_set_tkj_voted = 0, fdb_cn_dtx_set_tkj_commit = 0,
           fdb_cn_dtx_set_tkj_abort = 0, fdb_cn_dtx_set_tkj_done = 0, fdb_cn_dtx_set_tkj_other = 0,
           fdb_cn_dtx_set_prepared = 0, fdb_cn_dtx_set_committed = 0, fdb_cn_dtx_set_aborted = 0,
           fdb_cn_dtx_set_unknown = 0, fdb_cn_dtx_set_other = 0, fdb_cn_dtx_set_error = 0;
  uint32_t fdb_cn_rfb_tr_nobe = 0, fdb_cn_rfb_tr_be_qry = 0, fdb_cn_rfb_tr_be_qryfail = 0, fdb_cn_rfb_tr_timerset = 0,
           fdb_cn_rfb_tr_qevents = 0, fdb_cn_rfb_be_notr = 0, fdb_cn_rfb_be_qryin = 0, fdb_cn_rfb_be_qevents = 0,
           fdb_cn_rfb_be_tr_qry = 0, fdb_cn_rfb_be_tr_qryfail = 0, fdb_cn_rfb_trs_qryin = 0,
           fdb_cn_rfb_trs_msgopt = 0, fdb_cn_rfb_trs_fe_msgs = 0, fdb_cn_rfb_trs_fe_qry = 0,
           fdb_cn_rfb_trs_maxdepth = 0;
  // The new quorate router announcement: routers in the own block's list and
  // the walk over the frontends.
  uint32_t fdb_newtr_count = 0, fdb_newtr_srchcntxt = 0;
  uint32_t fdb_cn_facility_spare_1 = 0, fdb_cn_facility_spare_2 = 0, fdb_cn_facility_spare_3 = 0,
           fdb_cn_facility_spare_4 = 0, fdb_cn_facility_spare_5 = 0;
  // The quorum records of the router role [0] and the backend role [1].
  struct quo_qri_t* fdb_quo[2] = {nullptr, nullptr};
  // All memberships of the facility in creation order.
  std::vector<ncf_fac_t*> members;
  // Requests parked on the facility's retry timer (fdb_tid).
  std::list<ncf_rcb_t*> rcbs;
};

// A router announced as quorate, a candidate for the frontends: a record
// linked to the own membership of a router, which it names.
struct ncf_newtr_t {
  knl_net_full_id_t newtr_id{};
  ncf_fac_t* newtr_fac = nullptr;
};

// A node's membership in a facility. Its fields up to the sort id stand in
// the order and the widths of the record's registered description; the
// engine's own lists follow.
struct ncf_fac_t {
  ncf_fac_t* fac_nlink = nullptr;
  uint16_t fac_size = sizeof(ncf_fac_t);
  uint8_t fac_type = 92;
  uint32_t fac_status_bits = 0;  // bit 0 init_compl
  uint32_t fac_fe = 0, fac_tr = 0, fac_be = 0;
  uint32_t fac_attr = 0;
  uint32_t fac_event_bits = 0;
  ncf_ndb_t* fac_ndb = nullptr;
  ncf_fdb_t* fac_ifn = nullptr;
  uint32_t fac_rfn = 0;
  uint16_t fac_fecnt = 0, fac_fecdt = 0;  // on the facility master: that router's frontends and credit
  uint16_t fac_cputyp = 0;  // frontend load-sharing data with the two above
  uint8_t fac_fepref = 0;
  uint32_t fac_reasons = 0;
  uint32_t fac_newtr_tmrid = 0, fac_newtr_run_timer_id = 0;
  uint32_t fac_sort_id = 0;
  // On the own block of a router: routers newly announced as quorate, in
  // the order they came (records linked to this one).
  std::list<ncf_newtr_t*> fac_newtr;
  // Requests waiting for this node's answer in this facility.
  std::list<ncf_rcb_t*> rcbs;
  // On a router: the frontend's router order as it last sent it.
  std::vector<knl_net_full_id_t> fac_fecfg;
};

struct nio_buf_t;

// A name a node entry owns: its own zero-terminated copy, held by its only
// member, so that the entry holds the text's address where its description
// has it. No name yet reads as the empty text.
class ncf_owned_name_t {
 public:
  ncf_owned_name_t() = default;
  ncf_owned_name_t(const char* text) { Assign(text, text ? std::strlen(text) : 0); }
  ncf_owned_name_t(const ncf_owned_name_t& other) { Assign(other.c_str(), other.size()); }
  ncf_owned_name_t(ncf_owned_name_t&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
  ~ncf_owned_name_t() { delete[] text_; }
  ncf_owned_name_t& operator=(const ncf_owned_name_t& other) {
    if (this != &other) Assign(other.c_str(), other.size());
    return *this;
  }
  ncf_owned_name_t& operator=(ncf_owned_name_t&& other) noexcept {
    if (this != &other) {
      delete[] text_;
      text_ = other.text_;
      other.text_ = nullptr;
    }
    return *this;
  }
  ncf_owned_name_t& operator=(const char* text) {
    Assign(text, text ? std::strlen(text) : 0);
    return *this;
  }
  ncf_owned_name_t& operator=(const std::string& text) {
    Assign(text.data(), text.size());
    return *this;
  }
  const char* c_str() const { return text_ ? text_ : ""; }
  size_t size() const { return text_ ? std::strlen(text_) : 0; }
  size_t length() const { return size(); }
  bool empty() const { return !text_ || !*text_; }
  operator std::string() const { return std::string(c_str()); }
  friend bool operator==(const ncf_owned_name_t& a, const char* b) { return std::strcmp(a.c_str(), b ? b : "") == 0; }
  friend bool operator==(const ncf_owned_name_t& a, const std::string& b) { return a.c_str() == b; }
  friend bool operator==(const ncf_owned_name_t& a, const ncf_owned_name_t& b) { return a == b.c_str(); }
  friend bool operator==(const char* a, const ncf_owned_name_t& b) { return b == a; }
  friend bool operator==(const std::string& a, const ncf_owned_name_t& b) { return b == a; }
  friend bool operator!=(const ncf_owned_name_t& a, const char* b) { return !(a == b); }
  friend bool operator!=(const ncf_owned_name_t& a, const std::string& b) { return !(a == b); }
  friend bool operator!=(const ncf_owned_name_t& a, const ncf_owned_name_t& b) { return !(a == b); }
  friend std::string operator+(const ncf_owned_name_t& a, const char* b) { return a.c_str() + std::string(b); }
  friend std::string operator+(const ncf_owned_name_t& a, const std::string& b) { return a.c_str() + b; }
  friend std::string operator+(const char* a, const ncf_owned_name_t& b) { return std::string(a) + b.c_str(); }
  friend std::string operator+(const std::string& a, const ncf_owned_name_t& b) { return a + b.c_str(); }
  friend std::ostream& operator<<(std::ostream& os, const ncf_owned_name_t& n) { return os << n.c_str(); }

 private:
  void Assign(const char* text, size_t len) {
    char* copy = new char[len + 1];
    if (len) std::memcpy(copy, text, len);
    copy[len] = '\0';
    delete[] text_;
    text_ = copy;
  }
  char* text_ = nullptr;
};
static_assert(sizeof(ncf_owned_name_t) == sizeof(char*), "a node name is held as the address of its text");

// A message buffer of `N` bytes a node entry owns, zeroed when made and held
// by its only member, its address. A zero byte stands behind the buffer, so
// that a reader of the buffer as text stops there.
template <size_t N>
class ncf_owned_buffer_t {
 public:
  ncf_owned_buffer_t() : bytes_(new uint8_t[N + 1]()) {}
  ncf_owned_buffer_t(const ncf_owned_buffer_t&) = delete;
  ncf_owned_buffer_t& operator=(const ncf_owned_buffer_t&) = delete;
  ~ncf_owned_buffer_t() { delete[] bytes_; }
  operator uint8_t*() const { return bytes_; }
  static constexpr size_t size() { return N; }

 private:
  uint8_t* bytes_;
};
static_assert(sizeof(ncf_owned_buffer_t<1>) == sizeof(uint8_t*), "a message buffer is held as its address");
// What the link set-up writes into the node entry's two buffers.
static_assert(NCF_INITIATOR_BLOCK_LEN <= NCF_CIMSG_BUFLEN && NCF_CIMSG_LEN <= NCF_CIMSG_BUFLEN,
              "the connect data fits its buffer");
static_assert(NCF_ACCEPTOR_BLOCK_LEN <= NCF_CCMSG_BUFLEN && NCF_CCMSG_LEN <= NCF_CCMSG_BUFLEN &&
                  NCF_CCMSGV2_LEN <= NCF_CCMSG_BUFLEN,
              "the connect-confirm data fits its buffer");

// The node entry. Its fields up to the transport handle stand in the order
// and the widths of the record's registered description, which the
// inspection commands read it by; the engine's own lists follow.
struct ncf_ndb_t {
  uint16_t ndb_size = sizeof(ncf_ndb_t);
  uint8_t ndb_type = 90;
  uint32_t ndb_reservation = 0;
  ncf_owned_name_t ndb_name;
  ncf_owned_name_t ndb_realname;
  uint32_t ndb_status = 0, ndb_attr = 0, ndb_link_protocol = ncf_none, ndb_link_protocol_mon = 0,
           ndb_adjacency = ncf_adj_noinit, ndb_reasons = 0, ndb_credit = 0, ndb_cdt_out = 0;
  uint16_t ndb_faccnt = 0;
  uint32_t ndb_write_time = 0, ndb_latency = 0;
  void* ndb_rbuf = nullptr;  // none: the transport reads into its own buffers
  uint32_t ndb_rtid = 0;
  nio_buf_t* ndb_xbuf = nullptr;  // the one open for more packets
  uint32_t ndb_xtid = 0, ndb_btid = 0, ndb_rbsz = 2048, ndb_xbsz = 0;
  uint16_t ndb_rcnt = 0, ndb_xcnt = 0, ndb_pxct = 0, ndb_txct = 0;
  uint32_t ndb_vers = 0;
  uint16_t ndb_rmem = 0;
  uint32_t ndb_htid = 0;
  int32_t ndb_reason = 0;
  uint32_t ndb_id = 0;
  ncf_owned_buffer_t<NCF_CIMSG_BUFLEN> ndb_cimsg;
  uint32_t ndb_cimsg_len = 0;
  ncf_owned_buffer_t<NCF_CCMSG_BUFLEN> ndb_ccmsg;
  uint32_t ndb_ccmsg_len = 0, ndb_lw_inact = 60, ndb_lwtimr = 20, ndb_lwqtmo = 20, ndb_lw_ts = 0, ndb_lw_trips = 0,
           ndb_lw_trips_ms = 0, ndb_lw_check_ts = 0, ndb_lw_check_actn = 0, ndb_lw_check_qsts = 0,
           ndb_lw_check_qsts_err = 0, ndb_lw_rsp_ts = 0, ndb_lw_rsp_actn = 0, ndb_lw_rsp_insts = 0,
           ndb_connect_tid = 0, ndb_name_type = ncf_type_unknown;
  uint32_t ndb_cn_nio_msgs_sent = 0, ndb_cn_nio_tmo_sends = 0, ndb_cn_nio_msgs_rcvd = 0, ndb_cn_nio_pckts_sent = 0,
           ndb_cn_nio_pckts_rcvd = 0, ndb_cn_nio_bytes_sent = 0, ndb_cn_nio_bytes_rcvd = 0,
           ndb_cn_nio_writes_active = 0, ndb_cn_nio_reads_active = 0, ndb_cn_nio_bufovf = 0, ndb_cn_nio_seqerr = 0,
           ndb_cn_nio_rdincmp = 0, ndb_cn_nio_rderror = 0, ndb_cn_nio_wrerror = 0, ndb_cn_nio_lrcerror = 0,
           ndb_cn_nio_reading = 0, ndb_cn_nio_writing = 0, ndb_cn_nio_waiting = 0, ndb_cn_nio_xbufs = 0,
           ndb_cn_nio_max_wait_xbufs = 0, ndb_cn_nio_recv2short = 0, ndb_cn_nio_recv2shortbytes = 0,
           ndb_cn_nio_recv2long = 0, ndb_cn_nio_recv2longbytes = 0, ndb_cn_nio_lrcheader = 0,
           ndb_cn_nio_lrctrailer = 0, ndb_cn_nio_lrcundone = 0;
  uint32_t ndb_cn_ncf_initiated = 0, ndb_cn_ncf_confirmed = 0, ndb_cn_ncf_accepted = 0, ndb_cn_ncf_aborted = 0,
           ndb_cn_ncf_rejectee = 0, ndb_cn_ncf_link_loss = 0, ndb_cn_ncf_link_gain = 0, ndb_cn_ncf_ipt_msgs_sent = 0,
           ndb_cn_ncf_ipt_msgs_rcvd = 0, ndb_cn_ncf_queries_sent = 0, ndb_cn_ncf_responses_rcvd = 0,
           ndb_cn_ncf_queries_rcvd = 0, ndb_cn_ncf_responses_sent = 0, ndb_cn_ncf_pathlost = 0,
           ndb_cn_ncf_thirdparty = 0, ndb_cn_ncf_disconnect = 0, ndb_cn_ncf_linkexit = 0, ndb_cn_ncf_timeout = 0,
           ndb_cn_ncf_protocol = 0, ndb_cn_ncf_isolates = 0, ndb_cn_ncf_not_isolates = 0,
           ndb_cn_ncf_connect_timeouts = 0, ndb_cn_ncf_connect_restarts = 0, ndb_cn_ncf_connect_late_fail = 0,
           ndb_cn_ncf_connect_late_success = 0;
  int32_t ndb_cn_ncf_failcode = 0;
  const char* ndb_cn_ncf_failtext = nullptr;
  int32_t ndb_cn_ncf_removes = 0, ndb_cn_ncf_connect_state = ncf_no_connection, ndb_cn_ncf_connect_state_mon = 0;
  uint32_t ndb_cn_ncf_transport_fover = 0;
  uint32_t ndb_cn_qrm_req_link_queue = 0, ndb_cn_qrm_rsp_link_queue = 0;
  uint32_t ndb_cn_lck_req_in_link = 0, ndb_cn_lck_req_out_link = 0, ndb_cn_lck_grants_link = 0;
  uint32_t ndb_cn_fct_credit_used = 0, ndb_cn_fct_credit_rcvd = 0, ndb_cn_fct_credit_wait_secs = 0,
           ndb_cn_fct_credit_reqs_rcvd = 0, ndb_cn_fct_credit_grants_rcvd = 0, ndb_cn_fct_credit_reqs_sent = 0,
           ndb_cn_fct_credit_grants_sent = 0;
  uint32_t ndb_cn_nio_stall_1_sec = 0, ndb_cn_nio_stall_3_sec = 0, ndb_cn_nio_stall_10_sec = 0,
           ndb_cn_nio_stall_30_sec = 0, ndb_cn_nio_tot_stall = 0, ndb_cn_nio_tot_stall_sec = 0;
  uint32_t ndb_cn_link_cnv_v3_to_v2 = 0, ndb_cn_link_cnv_v2_to_v3 = 0;
  uint32_t ndb_cn_count_links = 0;
  uint32_t ndb_cn_link_spare_3 = 0, ndb_cn_link_spare_4 = 0, ndb_cn_link_spare_5 = 0;
  uint32_t ndb_arch = ncf_arch_unknown;
  int32_t ndb_arch_mon = ncf_arch_unknown;
  knl_net_full_id_t ndb_store_only = {};
  knl_net_full_id_t* ndb_idp = &ndb_store_only;
  uint32_t ndb_sequence = 0;
  knl_net_full_id_t ndb_id_remote = {};
  knl_net_handle_t ndb_knlhdl = {};

  std::vector<ncf_fac_t*> facs;  // memberships of this node
  std::list<ncf_rcb_t*> rcbs;    // requests waiting for the link
  std::deque<nio_buf_t*> xbufs;  // queued outgoing messages, oldest first

  ncf_ndb_t() = default;
  ncf_ndb_t(const ncf_ndb_t&) = delete;
  ncf_ndb_t& operator=(const ncf_ndb_t&) = delete;
};

// Event data of every configuration event.
struct ncf_cbd_t {
  ncf_ndb_t* p_ndb;
  ncf_fdb_t* p_fdb;
};

// --- Events of subsystem 4 -------------------------------------------------

enum {
  ncf_ev_link_loss = 0,
  ncf_ev_link_gain = 1,
  ncf_ev_fac_gain = 2,
  ncf_ev_fac_loss = 3,
  ncf_ev_rtr_fe_loss = 7,
  ncf_ev_rtr_be_loss = 8,
  ncf_ev_rtr_fe_gain = 9,
  ncf_ev_rtr_be_gain = 10,
  ncf_ev_fe_rtr_loss = 13,
  ncf_ev_fe_rtr_gain = 15,
  ncf_ev_be_rtr_loss = 16,
  ncf_ev_be_rtr_gain = 17,
  ncf_ev_link_config = 22,
  ncf_ev_link_unconfig = 23,
  ncf_ev_link_clear = 24,
  ncf_ev_fe_added = 29,
  ncf_ev_tr_added = 30,
  ncf_ev_be_added = 31,
  NCF_EVT_RECONNECT = 35,
  NCF_EVT_ACCEPT = 36,
  NCF_EVT_DROP_ENTRY = 37,
  NCF_EVT_RESTART_NET = 38,
  NCF_EVT_CONNECT_AST = 39,
  NCF_EVT_ACCEPT_AST = 40,
  NCF_EVT_LINK_CLOSED = 41,
  NCF_EVT_SERVICE_DELETED = 42,
  NCF_EVT_REMOVE_COMP = 43,
  NCF_EVT_BREAK_CONT = 44,
  NCF_EVT_LINKWATCH = 47,
  NCF_EVT_CONNECT_AST2 = 48,
  NCF_EVT_ACCEPT_AST2 = 49,
  NCF_EVT_CONNECT_AST3 = 50,
  NCF_EVT_ACCEPT_AST3 = 51,
  NCF_EVT_CONNECT_TMO = 55,
  NCF_EVT_CONNECT_RESTART = 56,
  NCF_EVT_TUNNEL_REFUSED = 57
};

// Configuration message (operations from the command interface and the
// dialogue between engines).
#define NCF_HDR_TYP 94
// The message header alone (type and subtype): what a message without a
// body is.
#define NCF_HDR_LEN 2
struct ncf_msg_hdr_t {
  uint8_t hdr_typ;
  uint8_t hdr_subtyp;
};
struct ncf_msg_t {
  ncf_msg_hdr_t ncf_msg_hdr;
  uint8_t pad[2];
  uint8_t payload[84];
};
static_assert(sizeof(ncf_msg_t) == 88, "ncf_msg_t is 88 bytes");
// The credit message of flow control between engines: its operand size (12),
// its kind and the size it names; the engine's start-up allocates one.
enum { ncf_cdtreq = 0, ncf_cdtgnt = 1, ncf_cdtrel = 2, ncf_cdtlast = 3 };
struct ncf_int_t {
  uint32_t opdsz;
  uint32_t int_subtyp;
  uint16_t int_size;
};
static_assert(sizeof(ncf_int_t) == 12, "ncf_int_t is 12 bytes");
extern "C" ncf_int_t* NCF_CDTMSG;
// The link-watch times of a configuration message of kind 22 (at offset 4).
struct ncf_stm_t {
  uint32_t stm_sspect;
  uint32_t stm_rndtrp;
};

// The facility-update message as it travels: the header and the fields
// packed, least significant byte first (46 bytes), sent as 50.
#define NCF_FPD_PACKED_LEN 46
#define NCF_FPD_LEN 50
struct ncf_fpd_t {
  uint8_t fpd_role;
  uint8_t fpd_status;
  uint8_t fpd_n_siz;
  char fpd_f_name[32];  // 31 characters and a zero
  uint32_t fpd_f_id;
  uint16_t fpd_cputyp;
  uint32_t fpd_attr;
};
size_t ncf_put_fpd(const ncf_fpd_t* f, uint8_t kind, uint8_t* out);
// A facility-update message from a peer: at least its 46 bytes, kind 1.
qbx_status_t ncf_get_fpd(const uint8_t* msg, uint32_t len, ncf_fpd_t* f);

// --- Databases (node and facility databases) ----------------------------

extern ncf_ndb_t* NCF_NDB_SELF;
// The entries in database order. Each entry is a record of the record
// memory under its database's head; these lists only keep the order.
extern std::vector<ncf_ndb_t*> g_ncf_ndbs;
extern std::vector<ncf_fdb_t*> g_ncf_fdbs;

// The heads in the record memory: of the node database (ncf_ndb_hdr_t), the
// facility database (ncf_fdb_hdr_t), the memberships (ncf_fac_hdr_t), and the
// queues of the network and of the role control blocks (ncf_hdr_t). The
// engine makes them when it starts; a process that makes entries without
// that start gets them with its first entry. They stay for the process's life.
struct ncf_db_hdr_t {
  uint32_t hdr_unused;
};
extern ncf_db_hdr_t* NCF_NDBH;
extern ncf_db_hdr_t* NCF_FDBH;
extern ncf_db_hdr_t* NCF_FACH;
extern ncf_db_hdr_t* NCF_Q_NETQHDR;
extern ncf_db_hdr_t* NCF_Q_RCBQHDR;

extern "C" {
ncf_fdb_t* ncf_add_facility(const char* name, const char* own_node, uint32_t roles, uint32_t call_out,
                            uint32_t balance);
ncf_ndb_t* ncf_add_node_to_facility(ncf_fdb_t* fdb, const char* name, const knl_net_full_id_t* id, uint32_t role_mask);
ncf_ndb_t* ncf_create_ndb(const char* name, int* existed);
// Makes the five heads when they are not there yet.
void ncf_make_heads(void);
// A membership of the node in the facility with the roles of the mask.
ncf_fac_t* ncf_add_membership(ncf_fdb_t* fdb, ncf_ndb_t* ndb, uint32_t role_mask);
ncf_ndb_t* ncf__get_node_ptr_in_ndb(const char* name);
int ncf_node_defined(const char* name);
ncf_fdb_t* ncf_get_facility_fdbptr(const char* name);
int ncf_facility_exists(const char* name);
ncf_fac_t* ncf_find_facb(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_remove_node_from_facility(ncf_fdb_t* fdb, ncf_ndb_t* ndb);
// The membership leaves its node entry, which goes when that was its last.
void ncf_lose_node_from_facs_of_node(ncf_ndb_t* ndb, ncf_fac_t* fac);
// The membership goes with its router candidates and timers; its node entry
// stays even when it was the last.
void ncf_delete_fac(ncf_fac_t* fac);
// A router candidate with the router's id, linked to the membership and last
// in its list.
ncf_newtr_t* ncf_add_newtr(ncf_fac_t* fac, const knl_net_full_id_t* id);
// A router candidate leaves its membership and goes.
void ncf_delete_newtr(ncf_newtr_t* newtr);
// Nonzero when the mask holds the frontend, router or backend role.
int is_role_set(uint32_t role_mask);
void ncf_delete_ndb(ncf_ndb_t* ndb);
// Deletes a facility entry with its quorum records and parked requests.
void ncf_delete_fdb(ncf_fdb_t* fdb);
// The facility's member list sorted again by node id, members of equal ids
// in their former order; for every facility of a node whose id the link
// set-up has just completed.
void ncf__BuildListsForFacility(ncf_fdb_t* fdb);
void ncf___BuildListsForLink(ncf_ndb_t* ndb);
ncf_rcb_t* ncf_get_rcb(void);
void ncf_free_rcb(ncf_rcb_t* rcb);
// A block waits on a node: it stands last in the node's queue and is linked
// to the node's record; leaving takes it off both.
void ncf_rcb_wait_on(ncf_ndb_t* ndb, ncf_rcb_t* rcb);
void ncf_rcb_leave(ncf_ndb_t* ndb, ncf_rcb_t* rcb);
const char* ncf_GetTunnelPrefix(void);
const char* ncf_GetTcpPrefix(void);
const char* ncf_GetVnpPrefix(void);
int ncf_UnAliasName(const char* name, char* out, size_t len);
qbx_status_t ncf_AliasedNameToId(const char* name, knl_net_full_id_t* id);
int ncf_IsTemplateName(const char* name);
uint32_t ncf_GetNewSortId(void);
ncf_ndb_t* ncf_handle_to_ndb(uint32_t sequence);
ncf_fdb_t* ncf_handle_to_fdb(uint32_t facility_number);
int ncf_MatchNames(const char* template_name, const char* names);
// Forgets every entry (engine start and tests).
void ncf_reset_databases(void);

// --- Links -----------------------------------------------------------------
void ncf_netinit(void);
void ncf_dclnam(void);
// Non-zero while the node's network name is declared: 0 from the node's
// isolation until the network restarts.
extern int NCF_NAMEDECLARED;
int ncf_name_declared(void);
void ncf_initiate_asynch(ncf_ndb_t* ndb);
void ncf_connect_self(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_disconnect_link(ncf_ndb_t* ndb);
void ncf_remove_link(ncf_ndb_t* ndb, qbx_status_t reason);
void ncf_isolate_link(ncf_ndb_t* ndb);
// Shuts every link of this node and stops accepting: the network restarts
// only once the operator lifts the isolation.
void ncf_isolate_node(void);
void ncf_incr_reasons(uint32_t event, ncf_ndb_t* ndb, ncf_fac_t* fac);
void ncf_decr_reasons(uint32_t event, ncf_ndb_t* ndb, ncf_fac_t* fac);
// Drops every reason of the membership; a link left without one is broken.
void ncf_decr_all_reasons(ncf_ndb_t* ndb, ncf_fac_t* fac);
void ncf_set_link_inactivity_timer(ncf_ndb_t* ndb, uint32_t seconds);
// Link-watch times sent by the command interface: accepted, without effect
// (the watch runs on each link's inactivity time).
qbx_status_t ncf_set_linkwatch_timers(const ncf_stm_t* stm);
qbx_status_t ncf_set_inactivity_timer(uint32_t suspect_seconds, uint32_t round_trip_seconds);
void ncf_get_link_inactivity_timer(ncf_ndb_t* ndb, uint32_t* seconds);
void ncf___get_linkw_timers(uint32_t inact, uint32_t* period, uint32_t* query_timeout);
void ncf_LinkWatchUpdate(ncf_ndb_t* ndb);
uint32_t ncf_tod(void);
// The command interface's answer to a facility deletion, when it is linked
// in: called once the facility's entry has been deleted.
void cif_facility_gone(ncf_fdb_t* fdb) __attribute__((weak));
// Flow control forgets what it holds of a facility entry about to be freed.
void fct_facility_deleted(ncf_fdb_t* fdb) __attribute__((weak));
// Flow control forgets what it holds of a node entry about to be freed.
void fct_node_deleted(ncf_ndb_t* ndb) __attribute__((weak));
// The delivery queues to applications let go of a facility entry about to
// be freed.
void api_facility_deleted(ncf_fdb_t* fdb) __attribute__((weak));
// Records a failed link in the node's ring of the last ten (name, reason).
void ncf_LogFailLink(const char* link_name, qbx_status_t status);
extern uint32_t ncf_lw_inact;

// --- Events and queries ----------------------------------------------------
void ncf_report_facility(uint32_t event, ncf_ndb_t* ndb, ncf_fdb_t* fdb);
// Raises a configuration change (a role added or removed) for the node and
// facility.
void ncf_report_modification(uint32_t event, ncf_ndb_t* ndb, ncf_fdb_t* fdb);
void ncf_report_gain(ncf_ndb_t* ndb);
void ncf_report_loss(ncf_ndb_t* ndb);
// A template-made entry leaves FDB (every facility if null) once the events
// already queued for it have run.
void ncf_drop_template_entry(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
// A node forgotten in FDB (no configured role left in its block) leaves it
// once the events already queued for it have run; its entry goes with its
// last block.
void ncf_forget_node_later(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
// The handler of those delayed removals, registered by the link handlers and
// by the deletion steps alike.
void ncf_listen_entry_drops(void);
void ncf_report_fac_gain(ncf_fdb_t* fdb);
// The facility is deleted on this node: event 6 with the own node entry.
void ncf_report_fac_del(ncf_fdb_t* fdb);
void ncf_report_link_config(ncf_fdb_t* fdb);
// One facility more uses the node: the first configures it (event 22).
void ncf_config_node(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
void ncf_report_link_clear(ncf_ndb_t* ndb);
// One facility fewer uses the node; at the last the node is unconfigured
// (event 23), its link closed and its connects refused.
void ncf_unconfig_node(ncf_ndb_t* ndb);
// Every node of a facility that stops on this node.
void ncf_report_link_uncnfg(ncf_fdb_t* fdb);
void ncf_cfg_dispatch(ncf_ndb_t* ndb, ncf_fdb_t* fdb, ncf_msg_t* msg);
// Destination selector of address lists (a bit set) and the subsets.
enum ncf_log_dest_t : uint32_t {
  NCF_LD_ARF = 1u << 0,
  NCF_LD_ARB = 1u << 1,
  NCF_LD_AFR = 1u << 2,
  NCF_LD_ABR = 1u << 3,
  NCF_LD_CRTR = 1u << 4,
  NCF_LD_FQM = 1u << 5,
  NCF_LD_SELF = 1u << 6
};
enum { NCF_SUBSET_CONFIGURED = 0, NCF_SUBSET_REACHABLE = 1, NCF_SUBSET_QUORATE = 2 };
// State of an address-list scan: the caller's array, the slots filled so
// far and the array's size.
struct ncf_gal_cntx_t {
  ncf_ndb_t** gal_ndb_list;
  uint32_t gal_cur_list_size;
  uint32_t gal_max_list_size;
};
qbx_status_t ncf_get_address_list(ncf_fdb_t* fdb, int subset, uint32_t selector, ncf_ndb_t** list, uint32_t size);
qbx_status_t ncf_get_address_list_size(ncf_fdb_t* fdb, int subset, uint32_t selector, uint32_t* count);
qbx_status_t ncf_get_address_list_sorted(ncf_fdb_t* fdb, int subset, uint32_t selector, ncf_ndb_t** list,
                                         uint32_t size);
qbx_status_t ncf_get_next_fac_id(ncf_fdb_t** fdb, uint32_t* context);
qbx_status_t ncf_get_fac_name(char* name, uint32_t* length, ncf_fdb_t* fdb);
qbx_status_t ncf_get_node_info(ncf_fdb_t* fdb, knl_net_full_id_t* id, const char** name, uint32_t* roles,
                               uint32_t* credit);
qbx_status_t ncf_get_node_adr(ncf_ndb_t* ndb, knl_net_full_id_t* id);
ncf_ndb_t* ncf_get_any_next_ndb(uint32_t* context);
// 1 when the node belongs to this node's cluster (the own node always does).
int ncf_is_cluster_member(ncf_ndb_t* ndb);
qbx_status_t ncf_get_fac_id(const char* name, ncf_fdb_t** fdb);
qbx_status_t ncf_trnslt_remote_fac_id(uint32_t number, ncf_ndb_t* ndb, ncf_fdb_t** fdb);
qbx_status_t ncf_check_facility_link(ncf_fdb_t* fdb, ncf_ndb_t* ndb, uint32_t* number);
qbx_status_t ncf_get_ndbe_ptr(const knl_net_full_id_t* id, ncf_ndb_t** ndb);
qbx_status_t ncf_get_ndbe_ptrEx(const char* name, const knl_net_full_id_t* id, ncf_ndb_t** ndb);
ncf_ndb_t* ncf_get_next_ndb(ncf_fdb_t* fdb, ncf_ndb_t* ndb, uint32_t* roles);
int ncf_my_own_node_adr(const knl_net_full_id_t* id);
int ncf_marshal_action(ncf_ndb_t* ndb, int direction, void* operation);
qbx_status_t ncf_add_fac_evt_counters(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);

// --- Facility start and role addition -------------------------------------
void ncf_fac_add(ncf_msg_t* msg, ncf_fdb_t* fdb);
qbx_status_t ncf_add_fe(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_add_tr(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_add_be(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_get_all_nodes(uint32_t event_code, uint32_t role_mask, ncf_fdb_t* fdb);
// What the own node does in its role named second about a node added in the
// role named first; QBX_STS_OK.
qbx_status_t ncf_add_fe_on_tr(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_add_tr_on_fe(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_add_tr_on_be(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_add_be_on_tr(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
// A facility link block initialised once (`init_compl` set, its reasons
// cleared); every block of a facility; a node's block and the facility's
// node configuration when a node joins a running facility.
qbx_status_t ncf_init_one_facb_rcbqhead(ncf_fac_t* fac);
qbx_status_t ncf_init_facb_rcbqhead(ncf_fdb_t* fdb);
qbx_status_t ncf_init_node_in_mod_fac(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
// Connects every started facility again to the nodes its roles need.
void ncf_reconnect_facilities(void);
void ncf_startup(void);
qbx_status_t ncf_hdl_dialogue(qrm_rsp_id_t* rsp_id, void* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fdb,
                              uintptr_t user);
// A configuration message of an older-protocol partner in the packed form
// of this version (a router's 16-bit address widened to a node id): the
// conversion routine of dispatch code 9, run by the query manager before
// the dialogue sees the message. An unknown kind is written to the
// operator log and not converted; every field is checked against the
// `in_len` bytes received; `*out_len` holds the room at `out` and receives
// the length.
qbx_status_t ncf__convert_v2_query(ncf_ndb_t* ndb, const void* msg, uint32_t in_len, void* out, uint32_t* out_len,
                                   void* user);
}

// --- Facility links, masters and quorum -----------------------------------
enum {
  ncf_ev_fac_init = 4,
  ncf_ev_fac_del = 6,
  ncf_ev_rtr_fqm_loss = 11,  // raised by no one here; counted and heard by the journal access
  ncf_ev_rtr_fqm_gain = 12,
  ncf_ev_fe_rtr_nocur = 14,
  ncf_ev_be_fqm_gain = 18,
  ncf_ev_fqm_rtr_loss = 19,
  ncf_ev_fqm_enable = 20,
  ncf_ev_fqm_disable = 21,
  ncf_ev_tr_quorum_gain = 25,
  ncf_ev_tr_quorum_loss = 26,
  ncf_ev_be_quorum_gain = 27,
  ncf_ev_be_quorum_loss = 28,
  ncf_ev_fe_removed = 32,
  ncf_ev_tr_removed = 33,
  ncf_ev_be_removed = 34,
  NCF_EVT_SCHEDULE_DELETE = 45,
  NCF_EVT_REEVALUATE = 46,
  ncf_ev_del_fe_role = 52,
  ncf_ev_del_tr_role = 53,
  ncf_ev_del_be_role = 54,
  NCF_EVT_NEW_TR = 58,
  NCF_EVT_NEXT_FE = 59
};
extern "C" {
qbx_status_t ncf_enable_backend_link(ncf_fdb_t* fdb, ncf_ndb_t* ndb);
qbx_status_t ncf_disable_backend_link(ncf_fdb_t* fdb, ncf_ndb_t* ndb);
qbx_status_t ncf_enable_router_link(ncf_fdb_t* fdb, ncf_ndb_t* ndb);
qbx_status_t ncf_disable_router_link(ncf_fdb_t* fdb, ncf_ndb_t* ndb);
qbx_status_t ncf_enable_facility_master_be(ncf_fdb_t* fdb);
qbx_status_t ncf_disable_facility_master_be(ncf_fdb_t* fdb);
qbx_status_t ncf_enable_facility_master_tr(ncf_fdb_t* fdb);
qbx_status_t ncf_disable_facility_master_tr(ncf_fdb_t* fdb);
qbx_status_t ncf_enable_tr_quorum(ncf_fdb_t* fdb);
qbx_status_t ncf_disable_tr_quorum(ncf_fdb_t* fdb);
qbx_status_t ncf_enable_be_quorum(ncf_fdb_t* fdb);
qbx_status_t ncf_disable_be_quorum(ncf_fdb_t* fdb);
qbx_status_t ncf_check_for_new_fqm(ncf_fdb_t* fdb);
// The frontend load figures of the facility master.
void ncf_reevaluate_fe_load(ncf_fdb_t* fdb);
}

// --- Link transport --------------------------------------------------------

struct nio_buf_t {
  uint32_t owner;  // ndb_sequence of the link
  nio_nwb_t nwb;
};

extern "C" {
void nio_startup(void);
void nio_init_link(ncf_ndb_t* ndb);
void nio_start_link(ncf_ndb_t* ndb);
qbx_status_t nio_send_split_pckt(const nio_split_pkt_dx_t* pkt_dx, ncf_ndb_t* ndb);
qbx_status_t nio_break_link(ncf_ndb_t* ndb);
int nio__lrc_enabled(ncf_ndb_t* ndb);
}

// --- Query/response manager ------------------------------------------------

typedef qbx_status_t (*qrm_qryhdlr_t)(qrm_rsp_id_t* rsp_id, void* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fdb,
                                      uintptr_t user);
typedef int (*qrm_rsp_rtn_t)(qbx_status_t rsp_sts, void* q_parm, void* msg, uint32_t len, uint32_t rsp_outst,
                             ncf_ndb_t* ndb);
// Converts a message that arrived from a peer of version 19940400 or
// lower: (node, message, length, output buffer, output length: in its
// size, out the converted length, user parameter). For a query the user
// parameter is the address of the user context handed to the handler
// (out); for an answer it is the querier's parameter. A failure: the
// message reaches nobody, and its status stands for it.
typedef qbx_status_t (*qrm_v2cnvrt_rtn_t)(ncf_ndb_t* ndb, const void* msg, uint32_t len, void* out,
                                          uint32_t* outlen, void* user_par);
struct qrm_qcr_t {
  qrm_rsp_rtn_t call_addr;
  uint32_t retry_tmo;
  uint16_t e_class;
  uint16_t dsp_code;
  qrm_v2cnvrt_rtn_t v2cnvrt_rtn;
};

extern "C" {
void qrm_startup(void);
int qrm_node_init(ncf_ndb_t* ndb);
int qrm_hdl_nodeunconfig(ncf_ndb_t* ndb);
qbx_status_t qrm_declare_query_handler(uint16_t disp_code, qrm_qryhdlr_t handler,
                                       qrm_v2cnvrt_rtn_t v2cnvrt_rtn = nullptr);
// `ignblk` (ignore blocking) and `pquota` (the context's quota) are taken
// and have no effect.
qbx_status_t qrm_dcl_query_context(qrm_qcr_t** ctx, uint16_t e_class, uint16_t dsp_code, qrm_rsp_rtn_t call_addr,
                                   uint32_t retry_tmo, uint32_t ignblk, uint32_t pquota,
                                   qrm_v2cnvrt_rtn_t v2cnvrt_rtn = nullptr);
qbx_status_t qrm_mdfy_query_context(qrm_qcr_t* ctx, uint32_t retry_tmo);
// Converts an outgoing message for a peer of version 19940400 or lower:
// (node, the caller's parameter, the message's type number or 0, message,
// length, output buffer, output length: in its size, out the converted
// length). A failure: the message is not sent to that node.
typedef qbx_status_t (*qrm_user_rtn_t)(ncf_ndb_t* ndb, void* par, int dtype, const void* msg, uint32_t len, void* out,
                                       uint32_t* outlen);
// `pdtype`: the message's registered type, by which it is converted for a
// node of another architecture (once per architecture in the list);
// `user_rtn`: the conversion for older peers.
qbx_status_t qrm_query(qrm_qcr_t* ctx, ncf_ndb_t* const* party_lst, const void* q_msg, uint32_t q_msg_len, void* q_parm,
                       ncf_fdb_t* fdb, const int* pdtype = nullptr, qrm_user_rtn_t user_rtn = nullptr);
// Whether the query manager holds the arrival of `rsp_id`, waiting for its
// answer (a query that asked for none has no arrival).
int qrm_arrival_held(const qrm_rsp_id_t* rsp_id);
qbx_status_t qrm_respond(const qrm_rsp_id_t* rsp_id, const void* r_msg, uint32_t r_msg_len, const int* pdtype = nullptr,
                         qrm_user_rtn_t user_rtn = nullptr, void* r_parm = nullptr);
void qrm_dispatch_nio_read_pkt(ncf_ndb_t* ndb, const uint8_t* pkt, uint32_t pkt_len, int* bad);
// Records held (tests).
size_t qrm_records_held(void);
}
// The message as `ndb` is to get it: through `user_rtn` for an older peer,
// else converted by its type `*p_dtype` when the node is of another
// architecture; 1 with the converted message in `p_cnv`, 0 when the message
// goes as it is, -1 when it cannot be converted (a part of it does not add
// up; it is not sent).
int qrm_marshal_output_msg(ncf_ndb_t* ndb, const void* q_msg, uint32_t q_msg_len, const int* p_dtype,
                           qrm_user_rtn_t user_rtn, void* user_par, std::vector<uint8_t>* p_cnv);
