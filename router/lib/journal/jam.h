// The journal access manager. It makes sure at most one engine holds a
// node's journal open (owner and standby cluster locks, the owner taking
// precedence), opens the own journal and, on request, the journal of a dead
// node for every facility of which this node is a backend, spreads reports
// of opens and closes through the facility so that every node knows the
// neighbour through which each journal is reached, scans on routers for
// dead backends whose journals nobody holds and asks standby backends to
// open them, and carries its users' queries to the node that holds a
// journal and their responses back. Everything but the journal locks runs
// on the engine's event-loop thread; its messages are query packets under
// dispatch code 23.
#pragma once

#include <stdint.h>

#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_sys.h"
#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
struct ncf_fdb_t;
struct ncf_ndb_t;
struct qrm_rsp_id_t;
extern "C" {
#else
typedef struct ncf_fdb_t ncf_fdb_t;
typedef struct ncf_ndb_t ncf_ndb_t;
typedef struct qrm_rsp_id_t qrm_rsp_id_t;
#endif

// --- Codes -------------------------------------------------------------------

// Dispatch code of the journal access messages between engines.
#define JAM_DSP_CODE 23
// Dispatch codes of the users: the transaction manager's recovery queries
// and the routing layer's journal events.
#define JAM_USR_CRM 15
#define JAM_USR_RSC 13

// Events passed to every declared event routine.
enum jam_event_t {
  JAM_EVT_JNL_UP = 0,     // a holder of the journal became known
  JAM_EVT_JNL_DOWN = 1,   // the holder closed it
  JAM_EVT_OPEN_JNL = 2,   // this node is to open the journal for the facility
  JAM_EVT_CLOSE_JNL = 3   // this node is to close it
};

// Message codes (jam_code_t).
enum jam_code_t { QMC_USR_QRY = 0, QMC_JNL_UP = 1, QMC_JNL_DOWN = 2, QMC_SBY_OPEN_REQ = 3 };

// Events of subsystem JAM (its own timers and deferred work).
enum {
  JAM_EV_OPEN_JNL_IF_VISIBLE = 1,
  JAM_EV_SEND_USER_QUERY = 2,
  JAM_EV_POLL_NEXT_STANDBY_BE = 3,
  JAM_EV_SCAN_DEAD_BE = 4,
  JAM_EV_CLOSE_JNL = 6,
  JAM_EV_DISPATCH_JAM_EVENT = 7,
  JAM_EV_LOCAL_USER_QUERY = 8,   // a user query for a journal held here
  JAM_EV_LOCAL_USER_ANSWER = 9   // its answer
};

// Statuses of subsystem JAM.
#define JAM_MSGS(X)                                              \
  X(-3, JNLNODEUNREACH, 4, "journal node unreachable", 0)        \
  X(-2, NOROUTERAVA, 4, "no router available", 0)                \
  X(-1, JOUNOTAVA, 4, "journal file not currently available", 0) \
  X(0, NULL_CODE, 4, "NULL_MSG", 0)
enum {
#define JAM_STS_ENUM(num, code, sev, text, args) JAM_STS_##code = QBX_MAKE_STATUS(num, sev, 19),
  JAM_MSGS(JAM_STS_ENUM)
#undef JAM_STS_ENUM
  // A user response that carries data.
  JAM_STS_SUCCESS = QBX_MAKE_STATUS(1, ERR_SEV_SUCCESS, 19)
};

// Record and message types.
enum {
  JAM_DT_HDR = 1901,
  JAM_DT_DBB_HDR = 1902,
  JAM_DT_DPB_HDR = 1903,
  JAM_DT_JAB_HDR = 1904,
  JAM_DT_JLB_HDR = 1905,
  JAM_DT_EVT_HDR = 1906,
  JAM_DT_DEC_PAR_BLK = 1907,
  JAM_DT_USR_QRY_BLK = 1908,
  JAM_DT_DEAD_BE_BLK = 1909,
  JAM_DT_CODE = 1910,
  JAM_DT_RSP_CTX_BLK = 1911,
  JAM_DT_JNL_LOCK_BLK = 1912,
  JAM_DT_JNL_ACS_BLK = 1913,
  JAM_DT_QRM_MSG_HDR = 1914,
  JAM_DT_USR_QRY_HDR = 1915,
  JAM_DT_JNL_UP_MSG = 1916,
  JAM_DT_SBY_OPEN_REQ_MSG = 1917
};

// --- Messages (dispatch code 23) ---------------------------------------------

#pragma pack(push, 1)
typedef struct jam_qrm_msg_hdr_t {
  uint8_t code;  // jam_code_t
  uint8_t padding;
  knl_net_full_id_t jnl_node_id;
} jam_qrm_msg_hdr_t;

typedef struct jam_qmc_usr_qry_hdr_t {
  jam_qrm_msg_hdr_t hdr;
  uint8_t padding[2];
  uint32_t usr_qry_len;
  uint8_t h_len;     // where the user's query starts
  uint8_t dsp_code;  // the user's dispatch code
  uint8_t padding_next_bnd[2];
} jam_qmc_usr_qry_hdr_t;

typedef struct jam_qmc_jnl_up_msg_t {
  jam_qrm_msg_hdr_t hdr;
  knl_net_full_id_t opener_node_id;
  uint8_t nr_hops;  // hops from the opener, this one included
  uint8_t padding;
  uint32_t suppress_brd;  // the sender is both router and backend of the facility
} jam_qmc_jnl_up_msg_t;

typedef struct jam_qmc_sby_open_req_msg_t {
  jam_qrm_msg_hdr_t hdr;
  uint8_t padding[2];
  uint32_t force_open;
} jam_qmc_sby_open_req_msg_t;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(jam_qrm_msg_hdr_t) == 82, "jam_qrm_msg_hdr_t is 82 bytes");
static_assert(sizeof(jam_qmc_usr_qry_hdr_t) == 92, "jam_qmc_usr_qry_hdr_t is 92 bytes");
static_assert(sizeof(jam_qmc_jnl_up_msg_t) == 168, "jam_qmc_jnl_up_msg_t is 168 bytes");
static_assert(sizeof(jam_qmc_sby_open_req_msg_t) == 88, "jam_qmc_sby_open_req_msg_t is 88 bytes");
#endif

// --- Users -------------------------------------------------------------------

// Event routine: (jam_event_t, journal node, facility).
typedef qbx_status_t (*jam_evt_rtn_t)(int32_t event, const knl_net_full_id_t* jnl_node_id, ncf_fdb_t* fac);
// Query routine: (response id for jam_respond, sending node, facility, the
// user's query, its length).
typedef qbx_status_t (*jam_qry_rtn_t)(qrm_rsp_id_t* rsp_id, ncf_ndb_t* sender, ncf_fdb_t* fac, void* query,
                                      uint32_t len);
// Response routine: (status, response, length, node that answered,
// facility). On a failure the response is the original query.
typedef qbx_status_t (*jam_rsp_rtn_t)(qbx_status_t status, void* response, uint32_t len, ncf_ndb_t* node,
                                      ncf_fdb_t* fac);

// Registers the status list of the subsystem and the record types.
void jam_first_call(void);
// Listens to its events and the configuration's, declares its queries.
void jam_startup(void);

// Declares a user under `dsp_code` (below 255); each routine may be null. A
// second declaration of a code, or a code above 254, stops the engine.
qbx_status_t jam_declare(uint32_t dsp_code, jam_evt_rtn_t evt_rtn, jam_qry_rtn_t qry_rtn, jam_rsp_rtn_t rsp_rtn);
// Sends a copy of `query` to the node that holds the journal of
// `jnl_node_id` in the facility; the result comes to the user's response
// routine. `dsp_code` must be declared.
qbx_status_t jam_query(uint32_t dsp_code, const knl_net_full_id_t* jnl_node_id, ncf_fdb_t* fac, const void* query,
                       uint32_t len);
// Answers a query given to a query routine; `data_type` (0: none) names the
// response's record type. A failure to send is traced and ignored.
qbx_status_t jam_respond(const qrm_rsp_id_t* rsp_id, const void* response, uint32_t len, uint32_t data_type);
// The node through which the journal of `jnl_node_id` is reached in the
// facility: the own node's entry when this node holds it, the neighbour
// towards the holder, or null when no holder is known.
ncf_ndb_t* jam_get_jnl_ndbptr(ncf_fdb_t* fac, const knl_net_full_id_t* jnl_node_id);
// This node opened (and scanned) the journal of `jnl_node_id` for the
// facility: tells the facility's routers and backends.
void jam_report_jnl_opened(const knl_net_full_id_t* jnl_node_id, ncf_fdb_t* fac);

// --- Journal locks -----------------------------------------------------------

// Takes the node's owner lock shared without waiting (its status when the
// node's engine holds it), then its standby lock exclusively, waiting.
qbx_status_t jam_grab_jnl_lock(const knl_net_full_id_t* p_node_id, knl_lksb_t* p_owner_lock,
                               knl_lksb_t* p_standby_lock);
// Releases what jam_grab_jnl_lock took.
void jam_free_jnl_lock(knl_lksb_t* p_owner_lock, knl_lksb_t* p_standby_lock);
// Takes the own node's owner lock as its owner: exclusive, waiting. Every
// holder in the engine shares one lock; each releases its share with
// jam_free_own_jnl_lock.
qbx_status_t jam_lock_own_jnl(knl_lksb_t* p_owner_lock);
void jam_free_own_jnl_lock(knl_lksb_t* p_owner_lock);
// Initialises a journal lock of the node (own node: null): `kind` 'o' for
// its owner lock, 's' for its standby lock.
void jam_init_jnl_lock(knl_lksb_t* p_lock, char kind, const knl_net_full_id_t* p_node_id);

// --- Callbacks (registered by jam_startup) -----------------------------------

qbx_status_t jam_qrm_query_handler(qrm_rsp_id_t* rsp_id, void* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fdb,
                                   uintptr_t user);
int jam_qrm_response_handler(qbx_status_t rsp_sts, void* q_parm, void* msg, uint32_t len, uint32_t rsp_outst,
                             ncf_ndb_t* ndb);
qbx_status_t jam_cb_handle_ncf_event(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t jam_cb_scan_dead_be(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t jam_cb_open_jnl_if_visible(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t jam_cb_close_jnl(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t jam__send_user_query(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t jam_cb_local_user_query(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t jam_cb_local_user_answer(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t jam_cb_poll_next_standby_be(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t jam_cb_dispatch_jam_event(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t jam_cb_lock_granted(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t jam_cb_lock_blocking(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);

#ifdef __cplusplus
}  // extern "C"
#endif
