// Transaction messages: layouts, builders and the checked reader.
#include "router/lib/txn/crm_msg.h"

#include <cstring>

#include "router/lib/kernel/utl.h"

bool crm_qbx_tid_t::operator==(const crm_qbx_tid_t& o) const { return memcmp(bytes, o.bytes, sizeof bytes) == 0; }

uint16_t crm_qbx_tid_t::incarnation() const {
  uint16_t v;
  memcpy(&v, bytes + 20, 2);
  return v;
}

uint32_t crm_qbx_tid_t::seq_nr() const {
  uint32_t v;
  memcpy(&v, bytes + 24, 4);
  return v;
}

crm_layout_t crm_layout_of(uint8_t code) {
  switch (code) {
    case crm_fe_enq_from_tr:
    case crm_tr_enq_from_fe:
    case crm_tr_enq_from_be:
    case crm_be_enq_from_tr:
    case crm_fe_nodstfnd_from_tr:
      return crm_lay_enq;
    case crm_tr_vreq_from_fe:
    case crm_tr_vreq_from_be:
    case crm_be_vreq_from_tr:
      return crm_lay_vreq;
    case crm_tr_vote_from_be:
    case crm_be_pri_vote_from_tr:
      return crm_lay_vote;
    case crm_tr_dlk_chk_from_be:
    case crm_be_dlk_chk_from_tr:
      return crm_lay_dlk_chk;
    case crm_tr_rep_req_from_be:
      return crm_lay_rep_req;
    default:
      return crm_lay_header;
  }
}

uint32_t crm_data_type_of(uint8_t code) {
  static const uint32_t kTypes[] = {CRM_DT_MSG_HDR, CRM_DT_ENQ,     CRM_DT_VREQ,
                                    CRM_DT_VOTE,    CRM_DT_DLK_CHK, CRM_DT_REP_REQ};
  return kTypes[crm_layout_of(code)];
}

uint32_t crm_fixed_len(crm_layout_t layout) {
  static const uint32_t kLens[] = {CRM_HDR_LEN, CRM_ENQ_FIXED_LEN, CRM_VREQ_LEN,
                                   CRM_VOTE_LEN, CRM_DLK_CHK_LEN, CRM_REP_REQ_LEN};
  return kLens[layout];
}

std::string crm__GetCodeString(uint32_t code) {
  static const char* const kNames[] = {
      "crm_fe_enq_from_tr",     "crm_fe_abort_from_tr",   "crm_fe_commit_from_tr",  "crm_fe_rep_req_from_tr",
      "crm_tr_enq_from_fe",     "crm_tr_enq_from_be",     "crm_tr_vreq_from_fe",    "crm_tr_vote_from_be",
      "crm_tr_abort_from_fe",   "crm_tr_vreq_from_be",    "crm_tr_dlk_chk_from_be", "crm_tr_rep_req_from_be",
      "crm_be_forget_from_tr",  "crm_be_enq_from_tr",     "crm_be_vreq_from_tr",    "crm_be_abort_from_tr",
      "crm_be_commit_from_tr",  "crm_be_dlk_chk_from_tr", "crm_test_query",         "crm_be_pri_vote_from_tr",
      "crm_fe_nodstfnd_from_tr"};
  if (code <= crm_code_last) return kNames[code];
  return "unknown code " + std::to_string(code);
}

bool crm_read_msg(const void* msg, size_t len, crm_msg_view_t* out, const char** why) {
  const char* dummy = nullptr;
  if (!why) why = &dummy;
  *out = crm_msg_view_t{};
  const auto* m = static_cast<const uint8_t*>(msg);
  if (!m || len < CRM_HDR_LEN) {
    *why = "shorter than the header";
    return false;
  }
  memcpy(&out->hdr, m, CRM_HDR_LEN);
  if (out->hdr.code > crm_code_last) {
    *why = "unknown code";
    return false;
  }
  if (out->hdr.invocation > crm_recovery) {
    *why = "unknown invocation";
    return false;
  }
  out->layout = crm_layout_of(out->hdr.code);
  const uint32_t fixed = crm_fixed_len(out->layout);
  if (out->layout != crm_lay_enq) {
    if (len != fixed) {
      *why = len < fixed ? "shorter than its layout" : "longer than its layout";
      return false;
    }
  } else if (len < fixed + 1) {  // at least the format's terminator
    *why = "shorter than its layout";
    return false;
  }
  switch (out->layout) {
    case crm_lay_enq: {
      memcpy(&out->enq, m + CRM_HDR_LEN, sizeof out->enq);
      const size_t rest = len - fixed;
      if (out->enq.buflen >= rest) {  // the format's terminator must follow the data
        *why = "data runs past the message";
        return false;
      }
      const char* fmt = reinterpret_cast<const char*>(m + fixed + out->enq.buflen);
      const size_t fmt_room = rest - out->enq.buflen;
      const void* nul = memchr(fmt, 0, fmt_room);
      if (!nul || static_cast<const char*>(nul) != fmt + fmt_room - 1) {
        *why = "format not terminated at the end of the message";
        return false;
      }
      out->data = m + fixed;
      out->fmt = fmt;
      break;
    }
    case crm_lay_vreq:
      memcpy(&out->nr_tx_enqs, m + CRM_HDR_LEN, 4);
      break;
    case crm_lay_vote:
      memcpy(&out->vote, m + CRM_HDR_LEN, sizeof out->vote);
      break;
    case crm_lay_dlk_chk:
      memcpy(&out->originating_txid, m + CRM_HDR_LEN, sizeof out->originating_txid);
      break;
    case crm_lay_rep_req:
      memcpy(&out->kr_id, m + CRM_HDR_LEN, 4);
      break;
    case crm_lay_header:
      break;
  }
  return true;
}

namespace {

std::vector<uint8_t> WithHeader(const crm_msg_hdr_t& hdr, size_t len) {
  std::vector<uint8_t> msg(len, 0);
  memcpy(msg.data(), &hdr, CRM_HDR_LEN);
  return msg;
}

}  // namespace

std::vector<uint8_t> crm_build_hdr_msg(const crm_msg_hdr_t& hdr) { return WithHeader(hdr, CRM_HDR_LEN); }

std::vector<uint8_t> crm_build_enq(const crm_msg_hdr_t& hdr, const crm_enq_msg_data_t& data, const void* buf,
                                   const char* fmt) {
  const size_t fmt_len = fmt ? strlen(fmt) : 0;
  std::vector<uint8_t> msg = WithHeader(hdr, CRM_ENQ_FIXED_LEN + data.buflen + fmt_len + 1);
  memcpy(msg.data() + CRM_HDR_LEN, &data, sizeof data);
  if (data.buflen) memcpy(msg.data() + CRM_ENQ_FIXED_LEN, buf, data.buflen);
  if (fmt_len) memcpy(msg.data() + CRM_ENQ_FIXED_LEN + data.buflen, fmt, fmt_len);
  return msg;
}

std::vector<uint8_t> crm_build_vreq(const crm_msg_hdr_t& hdr, uint32_t nr_tx_enqs) {
  std::vector<uint8_t> msg = WithHeader(hdr, CRM_VREQ_LEN);
  memcpy(msg.data() + CRM_HDR_LEN, &nr_tx_enqs, 4);
  return msg;
}

std::vector<uint8_t> crm_build_vote(const crm_msg_hdr_t& hdr, const crm_vote_msg_data_t& vote) {
  std::vector<uint8_t> msg = WithHeader(hdr, CRM_VOTE_LEN);
  memcpy(msg.data() + CRM_HDR_LEN, &vote, sizeof vote);
  return msg;
}

std::vector<uint8_t> crm_build_dlk_chk(const crm_msg_hdr_t& hdr, const crm_qbx_tid_t& originating) {
  std::vector<uint8_t> msg = WithHeader(hdr, CRM_DLK_CHK_LEN);
  memcpy(msg.data() + CRM_HDR_LEN, &originating, sizeof originating);
  return msg;
}

std::vector<uint8_t> crm_build_rep_req(const crm_msg_hdr_t& hdr, uint32_t kr_id) {
  std::vector<uint8_t> msg = WithHeader(hdr, CRM_REP_REQ_LEN);
  memcpy(msg.data() + CRM_HDR_LEN, &kr_id, 4);
  return msg;
}

std::string crm_tid_text(const crm_qbx_tid_t& tid) {
  char buf[96];
  qbx_tid_t t;
  memcpy(&t, tid.bytes, sizeof t);
  utl_tx_id_to_str(&t, buf);
  return buf;
}

uint32_t crm_get_u32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
