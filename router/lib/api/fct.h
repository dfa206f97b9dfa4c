// Flow-control credit: every message that crosses a link between nodes is
// charged in bytes against the credit the sending node holds for the
// facility, partner and direction; applications hold credit of their own per
// facility and direction, granted by their engine. The application side
// (fct_api.cpp) runs in every application process, the engine side
// (fct_engine.cpp) in the engine.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "router/lib/kernel/qbx_status.h"
#include "router/lib/netcfg/qrm_packet.h"

struct ncf_fdb_t;
struct ncf_ndb_t;

// Directions (fct_fctl_t).
typedef uint32_t fct_fctl_t;
enum : uint32_t {
  fct_fctl_null = 0,
  fct_fctl_fe_to_tr = 1,
  fct_fctl_tr_to_fe = 2,
  fct_fctl_tr_to_be = 3,
  fct_fctl_be_to_tr = 4,
  fct_fctl_brd_fe_to_tr = 5,
  fct_fctl_brd_tr_to_be = 6,
  fct_fctl_brd_be_to_tr = 7,
  fct_fctl_brd_tr_to_fe = 8
};

#define FCT_DSP_CODE 6u
#define FCT_INITIAL_CREDIT 20000
#define FCT_LOW_CREDIT 10000
// A backend grants its routers while its journal has at least this many
// bytes free (its maximum less what is in use: room that growing up to its
// maximum would add counts).
#define FCT_JNL_RESERVE 200000u
#define FCT_CONGESTION_PERIOD 30u
#define FCT_OLDER_PROTOCOL 19940401u
#define FCT_MAX_PARTNERS 1000u
#define FCT_APP_REQUEST_LEN 24u

// The trace name of a direction ("NULL", "FE_to_TR", ...); "?" outside 0-8.
const char* fct_dir_name(uint32_t msg_dir);

// The 4-byte credit request and grant between engines. `older`: the partner
// speaks the protocol before 19940401 (the direction then goes in the
// sender's order, swapped when `swap`: the two nodes' byte orders differ);
// otherwise it is big-endian.
void fct_put_credit_msg(uint32_t msg_dir, bool older, bool swap, uint8_t out[4]);
// Reads a peer's request or grant: false unless it is exactly 4 bytes and
// names a direction 1 to 8.
bool fct_get_credit_msg(const void* msg, size_t len, bool older, bool swap, uint32_t* msg_dir);

// The application's credit request (24 bytes: the request header, then the
// direction); false unless it is exactly that and names direction 1, 4, 5
// or 7.
bool fct_get_app_request(const void* msg, size_t len, uint32_t* ipchdl, uint32_t* channel, uint32_t* fac_id,
                         uint32_t* msg_dir);

// --- Records as the type registry knows them (1701 to 1706) ---------------
typedef struct fct_credit_req_msg_t {
  uint32_t msg_dir;
} fct_credit_req_msg_t;
typedef struct fct_credit_grant_msg_t {
  uint32_t msg_dir;
} fct_credit_grant_msg_t;
typedef struct fct_link_credit_t {
  struct ncf_fdb_t* fdbptr;
  uint32_t msg_dir;
  struct ncf_ndb_t* dst_ndbptr;
  uint32_t grant_wait_secs;
  int32_t avail_credit;
} fct_link_credit_t;
typedef struct fct_link_credit_req_t {
  struct ncf_fdb_t* fdbptr;
  uint32_t msg_dir;
  struct ncf_ndb_t* src_ndbptr;
  qrm_rsp_id_t rsp_id;
} fct_link_credit_req_t;
typedef struct fct_app_credit_t {
  uint32_t fdbptr;  // the facility number as the application knows it
  uint32_t msg_dir;
  int32_t credit;
  uint32_t req_pending;
} fct_app_credit_t;
typedef struct fct_app_credit_req_t {
  struct ncf_fdb_t* fdbptr;
  uint32_t msg_dir;
  uint32_t ipchdl;
  uint32_t channel;
} fct_app_credit_req_t;

extern "C" {
// Registers the six record types.
void fct_init_ddc_data(void);

// --- Application side ------------------------------------------------------
// 1 when a message of `msg_len` bytes may be sent in `msg_dir` (1, 4, 5, 7)
// for the facility (and it is charged; one message may overdraw), else 0
// after the engine was asked for credit for `wait_channel` (once while a
// request is pending). A failure to ask is returned in *sts.
int fct_app_may_send(uint32_t fac_id, uint32_t wait_channel, uint32_t msg_dir, uint32_t msg_len, qbx_status_t* sts);
// A grant arrived: the credit becomes 20,000 and the request is answered.
void fct_acp2app_rcv_credit(uint32_t fac_id, uint32_t msg_dir);
// Whether a request for the facility and direction waits for its grant.
int fct_app_req_pending(uint32_t fac_id, uint32_t msg_dir);
// A credit message of the engine for the facility could not be read: its
// outstanding requests are given up, so that the senders waiting on them
// ask again instead of waiting for a grant that already came.
void fct_acp2app_credit_unreadable(uint32_t fac_id);
// Deletes every credit record of the process.
void fct_app_shutdown(void);
// Sends the credit request to the engine (the interface's channel code).
qbx_status_t api__send_credit_request(uint32_t fac_id, uint32_t channel, uint32_t msg_dir);

// --- Engine side -----------------------------------------------------------
void fct_startup(void);
// Writes the congestion message of a link (the partner node, the engine's
// own when null or this node) and facility to the operator log.
void fct_log_congestion(ncf_ndb_t* node, ncf_fdb_t* f);
void fct_last_call(void);
// Charges a message of `msg_len` bytes sent in `msg_dir` to each node of the
// null-terminated partner list.
void fct_decr_link_credits(struct ncf_fdb_t* fdbptr, struct ncf_ndb_t* const* prt_lst, uint32_t msg_dir,
                           uint32_t msg_len);
}

// The engine's flow control, with what it does outside itself passed in, so
// that it can be driven without links.
struct fct_ports_t {
  // The partners of a direction (at most 1,000).
  std::function<std::vector<ncf_ndb_t*>(ncf_fdb_t*, uint32_t msg_dir)> partners;
  // Sends a credit request to a partner.
  std::function<qbx_status_t(ncf_fdb_t*, ncf_ndb_t*, uint32_t msg_dir)> request;
  // Answers a partner's request with a grant.
  std::function<qbx_status_t(const qrm_rsp_id_t&, ncf_ndb_t*, uint32_t msg_dir)> grant;
  // Sends the credit message to an application's channel.
  std::function<void(uint32_t ipchdl, uint32_t channel, ncf_fdb_t*, uint32_t msg_dir)> grant_app;
  // Ends an application's channel (a request for an unknown facility).
  std::function<void(uint32_t ipchdl, uint32_t channel, uint32_t fac_id, qbx_status_t)> close_app;
  // Free bytes of the node's journal (its maximum or its size, whichever is
  // larger, less the bytes in use); whether the node keeps one.
  std::function<uint32_t()> journal_free;
  std::function<bool()> journal_kept;
  // Whether the facility's fullest delivery queue of a kind (0 servers,
  // 1 clients) is full.
  std::function<bool(ncf_fdb_t*, int kind)> waitq_full;
  // The facility's number to its entry (null when it is not configured).
  std::function<ncf_fdb_t*(uint32_t fac_id)> facility;
  // The facilities, for the periodic check.
  std::function<std::vector<ncf_fdb_t*>()> facilities;
  // The congestion message of a link.
  std::function<void(ncf_ndb_t*, ncf_fdb_t*)> congestion;
};

// The engine's flow control; one per engine process (fct_engine()). Its
// link blocks and requests are records of the record memory: a link block
// (fct_link_credit_t) and a partner's request (fct_link_credit_req_t) under
// the partner's node entry and linked to the facility's, an application's
// request (fct_app_credit_req_t) under the facility's entry. So they go
// with the entries that hold them.
class fct_engine_t {
 public:
  explicit fct_engine_t(fct_ports_t ports) : ports_(std::move(ports)) {}
  fct_engine_t(const fct_engine_t&) = delete;
  fct_engine_t& operator=(const fct_engine_t&) = delete;

  void DecrLinkCredits(ncf_fdb_t* f, ncf_ndb_t* const* prt_lst, uint32_t msg_dir, uint32_t msg_len);
  // An application asks for credit.
  void AppRequest(uint32_t ipchdl, uint32_t channel, uint32_t fac_id, uint32_t msg_dir);
  // A partner asks for credit (its direction already read).
  void ProcessCreditRequestMsg(ncf_fdb_t* f, ncf_ndb_t* from, uint32_t msg_dir, const qrm_rsp_id_t& rsp_id);
  // A partner's answer to our request: a grant (OK and its direction) or a
  // failure status.
  void ProcessCreditGrantMsg(ncf_fdb_t* f, ncf_ndb_t* from, qbx_status_t sts, const void* msg, uint32_t len,
                             bool older, bool swap);
  // The one-second check.
  void FlowCheck();
  // The facility is gone from this node.
  void FacilityDown(ncf_fdb_t* f);
  // A node entry goes: its link blocks and requests go first, their
  // facilities no longer counting them.
  static void NodeGone(ncf_ndb_t* n);
  // A facility entry goes: the link blocks and requests linked to it go
  // first (what FacilityDown left: nothing, where an engine ran it).
  static void FacilityGone(ncf_fdb_t* f);

  // Looks at the state (tests).
  fct_link_credit_t* FindLink(ncf_fdb_t* f, ncf_ndb_t* n, uint32_t msg_dir);
  int32_t GetDirCreditAvailable(ncf_fdb_t* f, uint32_t msg_dir);
  size_t QueuedLinkRequests();
  size_t QueuedAppRequests();

 private:
  fct_link_credit_t* Link(ncf_fdb_t* f, ncf_ndb_t* n, uint32_t msg_dir);
  void AdjustAvailableCredit(fct_link_credit_t* l, int32_t change);
  void RequestCredit(fct_link_credit_t* l);
  void CheckLinksAndGrant(ncf_fdb_t* f, uint32_t msg_dir);
  void CheckLocalAndGrant(ncf_fdb_t* f);
  void GrantLinkCreditReqs(ncf_fdb_t* f, uint32_t msg_dir);
  void GrantAppCreditReqs(ncf_fdb_t* f, uint32_t msg_dir);
  // A request outstanding on the link ends as if the partner had granted.
  void Release(fct_link_credit_t* l);
  static void DropHeld(void* entry);
  static void CountEvent(int event, uint32_t msg_dir, ncf_fdb_t* f, ncf_ndb_t* n, int32_t num);

  fct_ports_t ports_;
};
