// Recovery queries and answers: builders and the checked readers.
#include "router/lib/txn/crm_rec_msg.h"

#include <cstring>

const char* crm_rqm_name(uint32_t code) {
  switch (code) {
    case crm_rqm_get_next_tx: return "RQM_GET_NEXT_TX";
    case crm_rqm_read_jnl: return "RQM_READ_JNL";
    case crm_rqm_write_jnl: return "RQM_WRITE_JNL";
    default: return "RQM_?";
  }
}

std::vector<uint8_t> crm_build_rec_qry(const crm_rec_qry_msg_t& q, const std::vector<uint32_t>& bad) {
  std::vector<uint8_t> out(CRM_REC_QRY_LEN + 4 * bad.size());
  crm_rec_qry_msg_t h = q;
  h.nr_bad_rvy_krids = static_cast<uint16_t>(bad.size());
  memcpy(out.data(), &h, sizeof h);
  if (!bad.empty()) memcpy(out.data() + CRM_REC_QRY_LEN, bad.data(), 4 * bad.size());
  return out;
}

std::vector<uint8_t> crm_build_rec_rsp(const crm_rec_rsp_msg_t& r, const void* data, uint32_t len, const char* fmt) {
  crm_rec_rsp_msg_t h = r;
  h.qry.nr_bad_rvy_krids = 0;
  h.enqlen = data ? len : 0;
  static_assert(sizeof h <= CRM_REC_RSP_LEN);
  const char* f = fmt ? fmt : "";
  const size_t flen = strlen(f) + 1;
  std::vector<uint8_t> out(CRM_REC_RSP_LEN + (data ? len + flen : 0));
  memcpy(out.data(), &h, sizeof h);
  if (data) {
    memcpy(out.data() + CRM_REC_RSP_LEN, data, len);
    memcpy(out.data() + CRM_REC_RSP_LEN + len, f, flen);
  }
  return out;
}

bool crm_read_rec_qry(const void* msg, size_t len, crm_rec_qry_msg_t* out, std::vector<uint32_t>* bad) {
  if (!msg || len < CRM_REC_QRY_LEN) return false;
  memcpy(out, msg, CRM_REC_QRY_LEN);
  const size_t n = out->nr_bad_rvy_krids;
  if (n > CRM_MAX_BAD_RVY_KRIDS || len != CRM_REC_QRY_LEN + 4 * n) return false;
  if (bad) {
    bad->resize(n);
    if (n) memcpy(bad->data(), static_cast<const uint8_t*>(msg) + CRM_REC_QRY_LEN, 4 * n);
  }
  return true;
}

bool crm_read_rec_rsp(const void* msg, size_t len, crm_rec_rsp_view_t* out) {
  *out = crm_rec_rsp_view_t{};
  if (!msg || len < CRM_REC_RSP_LEN) return false;
  memcpy(&out->rsp, msg, CRM_REC_RSP_LEN);
  const auto* p = static_cast<const uint8_t*>(msg);
  const size_t rest = len - CRM_REC_RSP_LEN;
  if (out->rsp.enqlen == 0) return rest == 0;
  // The message and at least the format's NUL.
  if (out->rsp.enqlen >= rest) return false;
  const char* fmt = reinterpret_cast<const char*>(p + CRM_REC_RSP_LEN + out->rsp.enqlen);
  const size_t fmt_room = rest - out->rsp.enqlen;
  const void* nul = memchr(fmt, 0, fmt_room);
  if (!nul || static_cast<const char*>(nul) != fmt + fmt_room - 1) return false;
  out->data = p + CRM_REC_RSP_LEN;
  out->fmt = fmt;
  return true;
}
