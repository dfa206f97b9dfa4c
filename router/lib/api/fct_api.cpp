// Flow-control credit: the messages and record types, and the application
// side (credit per facility and direction, asked of the engine when used up).
#include <arpa/inet.h>

#include <cstddef>
#include <cstring>

#include "router/lib/api/api.h"
#include "router/lib/api/api_chan.h"
#include "router/lib/api/fct.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/rdm.h"

namespace {

constexpr int kSbs = env_sbs_fct;
constexpr int kDtAppCredit = 1705;

uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }

// The process's credit records, one per facility and direction, are records
// of the record memory without an owner: the records of their type, in the
// order they were made. They hold no memory that the process's end would
// free behind them, so the last calls may still use them while it exits.
static_assert(offsetof(fct_app_credit_t, msg_dir) == offsetof(fct_app_credit_t, fdbptr) + sizeof(uint32_t),
              "a credit record's facility and direction are one key");

fct_app_credit_t* FindCredit(uint32_t fac_id, uint32_t msg_dir) {
  const uint32_t key[2] = {fac_id, msg_dir};
  uint32_t ctx = 0;
  return static_cast<fct_app_credit_t*>(
      rdm_find_match(nullptr, kDtAppCredit, &ctx, offsetof(fct_app_credit_t, fdbptr), sizeof key, key));
}

fct_app_credit_t& Credit(uint32_t fac_id, uint32_t msg_dir) {
  if (fct_app_credit_t* c = FindCredit(fac_id, msg_dir)) return *c;
  static const bool types_defined = [] {
    fct_init_ddc_data();
    knl_assert(ddc_dtype_to_size(kDtAppCredit) >= sizeof(fct_app_credit_t), "fct_app_credit_t registered short",
               __FILE__, __LINE__);
    return true;
  }();
  (void)types_defined;
  auto* c = static_cast<fct_app_credit_t*>(rdm_create_record(kSbs, nullptr, kDtAppCredit));
  *c = fct_app_credit_t{fac_id, msg_dir, 0, 0};
  return *c;
}

}  // namespace

const char* fct_dir_name(uint32_t msg_dir) {
  static const char* const names[] = {"NULL",         "FE_to_TR",     "TR_to_FE",     "TR_to_BE",    "BE_to_TR",
                                      "BRD_FE_to_TR", "BRD_TR_to_BE", "BRD_BE_to_TR", "BRD_TR_to_FE"};
  return msg_dir < 9 ? names[msg_dir] : "?";
}

void fct_put_credit_msg(uint32_t msg_dir, bool older, bool swap, uint8_t out[4]) {
  const uint32_t v = older ? (swap ? Swap32(msg_dir) : msg_dir) : htonl(msg_dir);
  memcpy(out, &v, 4);
}

bool fct_get_credit_msg(const void* msg, size_t len, bool older, bool swap, uint32_t* msg_dir) {
  if (!msg || len != 4) return false;
  uint32_t v;
  memcpy(&v, msg, 4);
  v = older ? (swap ? Swap32(v) : v) : ntohl(v);
  if (v < fct_fctl_fe_to_tr || v > fct_fctl_brd_tr_to_fe) return false;
  *msg_dir = v;
  return true;
}

bool fct_get_app_request(const void* msg, size_t len, uint32_t* ipchdl, uint32_t* channel, uint32_t* fac_id,
                         uint32_t* msg_dir) {
  if (!msg || len != FCT_APP_REQUEST_LEN) return false;
  api_app2acp_msg_hdr_t hdr;
  memcpy(&hdr, msg, sizeof hdr);
  uint32_t dir;
  memcpy(&dir, static_cast<const uint8_t*>(msg) + sizeof hdr, 4);
  if (dir != fct_fctl_fe_to_tr && dir != fct_fctl_be_to_tr && dir != fct_fctl_brd_fe_to_tr &&
      dir != fct_fctl_brd_be_to_tr)
    return false;
  const uint32_t ch = hdr.channel & 0xFFFFu;
  if (ch == 0 || ch > API_MAX_CHANNELS) return false;
  *ipchdl = hdr.ipchdl;
  *channel = hdr.channel;
  *fac_id = hdr.fac_id;
  *msg_dir = dir;
  return true;
}

extern "C" {

void fct_init_ddc_data(void) {
  static const api_record_type_t types[] = {
      {"fct_credit_req_msg_t", 1701, sizeof(fct_credit_req_msg_t), "%ULmsg_dir"},
      {"fct_credit_grant_msg_t", 1702, sizeof(fct_credit_grant_msg_t), "%ULmsg_dir"},
      {"fct_link_credit_t", 1703, sizeof(fct_link_credit_t),
       "%O(ncf_fdb_t)*fdbptr%ULmsg_dir%O(ncf_ndb_t)*dst_ndbptr%ULgrant_wait_secs%SLavail_credit"},
      {"fct_link_credit_req_t", 1704, sizeof(fct_link_credit_req_t),
       "%O(ncf_fdb_t)*fdbptr%ULmsg_dir%O(ncf_ndb_t)*src_ndbptr%O(qrm_rsp_id_t)rsp_id"},
      {"fct_app_credit_t", 1705, sizeof(fct_app_credit_t), "%ULfdbptr%ULmsg_dir%SLcredit%ULreq_pending"},
      {"fct_app_credit_req_t", 1706, sizeof(fct_app_credit_req_t),
       "%O(ncf_fdb_t)*fdbptr%ULmsg_dir%ULipchdl%ULchannel"},
  };
  api_define_record_types(types, sizeof types / sizeof types[0]);
}

int fct_app_may_send(uint32_t fac_id, uint32_t wait_channel, uint32_t msg_dir, uint32_t msg_len, qbx_status_t* sts) {
  *sts = QBX_STS_OK;
  fct_app_credit_t& c = Credit(fac_id, msg_dir);
  if (c.credit > 0) {
    // One message may overdraw; the next one waits for a grant.
    const int64_t left = static_cast<int64_t>(c.credit) - msg_len;
    c.credit = left < INT32_MIN ? INT32_MIN : static_cast<int32_t>(left);
    return 1;
  }
  if (!c.req_pending) {
    *sts = api__send_credit_request(fac_id, wait_channel, msg_dir);
    if (!QBX_STATUS_FAILED(*sts)) c.req_pending = 1;
  }
  return 0;
}

void fct_acp2app_rcv_credit(uint32_t fac_id, uint32_t msg_dir) {
  fct_app_credit_t& c = Credit(fac_id, msg_dir);
  c.req_pending = 0;
  c.credit = FCT_INITIAL_CREDIT;
}

void fct_acp2app_credit_unreadable(uint32_t fac_id) {
  uint32_t ctx = 0;
  while (void* rec = rdm_find_match(nullptr, kDtAppCredit, &ctx, offsetof(fct_app_credit_t, fdbptr),
                                    sizeof fac_id, &fac_id))
    static_cast<fct_app_credit_t*>(rec)->req_pending = 0;
}

int fct_app_req_pending(uint32_t fac_id, uint32_t msg_dir) {
  const fct_app_credit_t* c = FindCredit(fac_id, msg_dir);
  return c && c->req_pending ? 1 : 0;
}

void fct_app_shutdown(void) {
  uint32_t ctx = 0;
  while (void* rec = rdm_find(nullptr, kDtAppCredit, &ctx)) {
    rdm_delete_record(kSbs, rec);
    ctx = 0;
  }
}

}  // extern "C"
