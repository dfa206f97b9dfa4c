// Recovery queries between a backend that takes over a key range and the
// node that holds the journal of the backend that served it before, and
// their answers: fixed layouts, builders and a reader that checks every
// length before a field is used.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "router/lib/journal/jnl.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/txn/crm_msg.h"

// Query codes.
enum : uint32_t { crm_rqm_get_next_tx = 0, crm_rqm_read_jnl = 1, crm_rqm_write_jnl = 2 };
const char* crm_rqm_name(uint32_t code);

// Registered type numbers.
enum : uint32_t { CRM_DT_REC_QRY = 1533, CRM_DT_REC_RSP = 1534 };

struct crm_rec_qry_msg_t {
  uint32_t code;
  crm_tx_dx_t txdx;
  uint32_t rsnsts;
  int32_t status;
  uint32_t rvy_krid;
  knl_net_full_id_t rsp_be;  // whose journal
  uint32_t kr_id;
  jnl_je_id_t jnl_entry;
  int32_t state;
  uint32_t kr_state;
  uint32_t next_ctxt;
  uint16_t record_nr;
  uint16_t nr_bad_rvy_krids;
};
static_assert(sizeof(crm_rec_qry_msg_t) == 176);
static_assert(offsetof(crm_rec_qry_msg_t, rsp_be) == 68);
static_assert(offsetof(crm_rec_qry_msg_t, kr_id) == 148);
static_assert(offsetof(crm_rec_qry_msg_t, record_nr) == 172);

struct crm_rec_rsp_msg_t {
  crm_rec_qry_msg_t qry;
  uint32_t first_kr_enq;
  uint32_t nr_kr_enqs;
  uint32_t nr_tx_enqs;
  uint32_t commit_seq_nr;
  uint32_t forget;
  knl_net_full_id_t prv_rec_be;
  uint32_t enqlen;
};
static_assert(sizeof(crm_rec_rsp_msg_t) == 280);
static_assert(offsetof(crm_rec_rsp_msg_t, prv_rec_be) == 196);
static_assert(offsetof(crm_rec_rsp_msg_t, enqlen) == 276);

constexpr uint32_t CRM_REC_QRY_LEN = 176;
constexpr uint32_t CRM_REC_RSP_LEN = 280;
// At most this many key range ids that answers proved wrong travel with a query.
constexpr uint32_t CRM_MAX_BAD_RVY_KRIDS = 40;

// The query followed by its bad key range ids (their count is set from the list).
std::vector<uint8_t> crm_build_rec_qry(const crm_rec_qry_msg_t& q, const std::vector<uint32_t>& bad);
// The answer, followed when `data` is given by `enqlen` = `len` bytes and
// the NUL-terminated format.
std::vector<uint8_t> crm_build_rec_rsp(const crm_rec_rsp_msg_t& r, const void* data, uint32_t len, const char* fmt);

// Reads a query: false when it is shorter than its layout, its count of bad
// key range ids does not match the bytes behind it, or the count is above
// the limit. `bad` may be null.
bool crm_read_rec_qry(const void* msg, size_t len, crm_rec_qry_msg_t* out, std::vector<uint32_t>* bad);
// A received answer; `data` and `fmt` point into the received bytes.
struct crm_rec_rsp_view_t {
  crm_rec_rsp_msg_t rsp{};
  const uint8_t* data = nullptr;  // enqlen bytes
  const char* fmt = nullptr;      // NUL-terminated
};
// Reads an answer: false when it is shorter than its layout, its message
// runs past the bytes, or the format is not terminated exactly where the
// answer ends.
bool crm_read_rec_rsp(const void* msg, size_t len, crm_rec_rsp_view_t* out);
