// Transaction messages between the frontend, router and backend engines:
// their fixed layouts, the builders the roles send with, and the reader that
// checks a received message against the bytes that arrived before any field
// is used.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "router/lib/kernel/qbx_status.h"
#include "router/lib/kernel/tim.h"

// The 28-byte transaction id: the 20-byte unique part of the allocating
// node's id, a 16-bit incarnation, the node's 16-bit phase IV address and a
// 32-bit sequence number. Compared and hashed as raw bytes.
struct crm_qbx_tid_t {
  uint8_t bytes[28];
  bool operator==(const crm_qbx_tid_t& o) const;
  uint16_t incarnation() const;
  uint32_t seq_nr() const;
};
static_assert(sizeof(crm_qbx_tid_t) == 28);

// A transaction id as the operator sees it in traces and displays.
std::string crm_tid_text(const crm_qbx_tid_t& tid);
// Four bytes of a message in this node's order, wherever they lie.
uint32_t crm_get_u32(const uint8_t* p);

// The transaction descriptor at the head of every message and block.
struct crm_tx_dx_t {
  crm_qbx_tid_t tx_id;
  tim_timblk_t tx_start_time;
  char fe_user[16];  // NUL-padded, not necessarily terminated
};
static_assert(sizeof(crm_tx_dx_t) == 52);

// Message codes.
enum crm_code_t : uint8_t {
  crm_fe_enq_from_tr = 0,
  crm_fe_abort_from_tr = 1,
  crm_fe_commit_from_tr = 2,
  crm_fe_rep_req_from_tr = 3,
  crm_tr_enq_from_fe = 4,
  crm_tr_enq_from_be = 5,
  crm_tr_vreq_from_fe = 6,
  crm_tr_vote_from_be = 7,
  crm_tr_abort_from_fe = 8,
  crm_tr_vreq_from_be = 9,
  crm_tr_dlk_chk_from_be = 10,
  crm_tr_rep_req_from_be = 11,
  crm_be_forget_from_tr = 12,
  crm_be_enq_from_tr = 13,
  crm_be_vreq_from_tr = 14,
  crm_be_abort_from_tr = 15,
  crm_be_commit_from_tr = 16,
  crm_be_dlk_chk_from_tr = 17,
  crm_test_query = 18,
  crm_be_pri_vote_from_tr = 19,
  crm_fe_nodstfnd_from_tr = 20,
  crm_code_last = 20
};

// Invocations.
enum : uint8_t { crm_original = 0, crm_replay = 1, crm_recovery = 2 };

// The layouts; each code has exactly one.
enum crm_layout_t { crm_lay_header, crm_lay_enq, crm_lay_vreq, crm_lay_vote, crm_lay_dlk_chk, crm_lay_rep_req };

// Registered type numbers of the layouts.
enum : uint32_t {
  CRM_DT_MSG_HDR = 1524, CRM_DT_ENQ = 1525, CRM_DT_VREQ = 1526, CRM_DT_VOTE = 1527, CRM_DT_DLK_CHK = 1528,
  CRM_DT_REP_REQ = 1529
};

struct crm_msg_hdr_t {
  uint8_t code;
  uint8_t invocation;
  uint8_t pad1[2];
  crm_tx_dx_t txdx;
  uint32_t rsnsts;
  int32_t status;
  uint8_t uncertain;
  uint8_t pad2[3];
};
static_assert(sizeof(crm_msg_hdr_t) == 68);

struct crm_enq_msg_data_t {
  uint32_t kr_id;
  uint32_t first_kr_enq;
  uint32_t enq_nr;
  uint32_t buflen;
};
static_assert(sizeof(crm_enq_msg_data_t) == 16);

struct crm_vote_msg_data_t {
  uint32_t kr_id;
  uint32_t first_kr_enq;
  uint32_t nr_kr_enqs;
  int8_t state;
  uint8_t pad1[3];
  uint32_t commit_seq_nr;
  uint32_t nr_tx_enqs;
  uint8_t kr_state;
  uint8_t pad2[3];
  uint32_t dtx_ope_flag;
  uint32_t dtx_spare[3];
};
static_assert(sizeof(crm_vote_msg_data_t) == 44);

constexpr uint32_t CRM_HDR_LEN = 68;
constexpr uint32_t CRM_ENQ_FIXED_LEN = 84;
constexpr uint32_t CRM_VREQ_LEN = 72;
constexpr uint32_t CRM_VOTE_LEN = 112;
constexpr uint32_t CRM_DLK_CHK_LEN = 96;
constexpr uint32_t CRM_REP_REQ_LEN = 72;

// Send flags of a client message, carried in rsnsts of code 4.
enum : uint32_t { CRM_F_ACCEPT = 1, CRM_F_EXPENDABLE = 2, CRM_F_READONLY = 4, CRM_F_RETURN_TO_SENDER = 8 };

// Journal states of a key range's transaction, as votes report them.
enum : int8_t {
  crm_tkj_enq = 0, crm_tkj_voted = 1, crm_tkj_commit = 2, crm_tkj_abort = 3, crm_tkj_done = 4, crm_tkj_pri_done = 5,
  crm_tkj_sec_done = 6, crm_tkj_pri_forget = 7
};

// A received message after its checks: the header, and the parts of its
// layout. `data` and `fmt` point into the received bytes.
struct crm_msg_view_t {
  crm_msg_hdr_t hdr{};
  crm_layout_t layout = crm_lay_header;
  crm_enq_msg_data_t enq{};
  const uint8_t* data = nullptr;  // enq: buflen bytes
  const char* fmt = nullptr;      // enq: the NUL-terminated format
  uint32_t nr_tx_enqs = 0;        // vreq
  crm_vote_msg_data_t vote{};     // vote
  crm_qbx_tid_t originating_txid{};  // dlk_chk
  uint32_t kr_id = 0;             // rep_req
};

crm_layout_t crm_layout_of(uint8_t code);
uint32_t crm_data_type_of(uint8_t code);
// The fixed length of a layout (for enq the length without data and format).
uint32_t crm_fixed_len(crm_layout_t layout);
// The code's name for traces; the number as text past the last code.
std::string crm__GetCodeString(uint32_t code);

// Reads a received message. False, with a reason for the trace, when it is
// shorter than its layout, carries bytes its layout does not account for,
// names an unknown code or invocation, or (enq) its data or format runs past
// the message or the format is not terminated where the message ends.
bool crm_read_msg(const void* msg, size_t len, crm_msg_view_t* out, const char** why);

// Builders. The header is copied whole; the result is the complete message.
std::vector<uint8_t> crm_build_hdr_msg(const crm_msg_hdr_t& hdr);
std::vector<uint8_t> crm_build_enq(const crm_msg_hdr_t& hdr, const crm_enq_msg_data_t& data, const void* buf,
                                   const char* fmt);
std::vector<uint8_t> crm_build_vreq(const crm_msg_hdr_t& hdr, uint32_t nr_tx_enqs);
std::vector<uint8_t> crm_build_vote(const crm_msg_hdr_t& hdr, const crm_vote_msg_data_t& vote);
std::vector<uint8_t> crm_build_dlk_chk(const crm_msg_hdr_t& hdr, const crm_qbx_tid_t& originating);
std::vector<uint8_t> crm_build_rep_req(const crm_msg_hdr_t& hdr, uint32_t kr_id);

// The header fields of a message being built in place.
inline crm_msg_hdr_t* crm_hdr_of(std::vector<uint8_t>& msg) { return reinterpret_cast<crm_msg_hdr_t*>(msg.data()); }

// Older (version 2) forms, for peers of version 19940400 or lower: a 52-byte
// header and, for client and server messages, a 16-byte data part with a
// 16-bit length and no format. They travel in the older peer's byte order
// (`big`: big-endian).
constexpr uint32_t CRM_V2_HDR_LEN = 52;
constexpr uint32_t CRM_V2_ENQ_FIXED_LEN = 68;
// The older form of a current message: QBX_STS_PROTOCOL when the message
// does not read, QBX_STS_INVTXBUFLEN when its data is too long for the
// older form's length field.
qbx_status_t crm_cnv_to_v2(const void* msg, size_t len, bool big, std::vector<uint8_t>* out);
// The current form of an older peer's message; the transaction id's first
// 20 bytes are `uniq` (this node's). QBX_STS_PROTOCOL when its code,
// invocation, user length or any length does not agree with the bytes
// received.
qbx_status_t crm_cnv_from_v2(const void* msg, size_t len, bool big, const uint8_t uniq[20], std::vector<uint8_t>* out);

// A current peer's message in the form of the peer's architecture, in this
// node's form (`op` from ncf_marshal_action, from the peer): the layout of
// its code converted by the layout's type, and a client message's or
// reply's data by its format string (bytes past what the format describes
// as they came). QBX_STS_PROTOCOL when it does not read as its layout;
// QBX_STS_INVMSGFMT when the data does not read as its format says. A code
// this node does not know comes back as it is.
struct ddc_marshal_operation_t;
qbx_status_t crm_msg_from_peer_form(const void* msg, size_t len, const ddc_marshal_operation_t& op,
                                    std::vector<uint8_t>* out);
