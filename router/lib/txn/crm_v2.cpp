// The older forms of the transaction messages, for peers of version
// 19940400 or lower. Their header is 52 bytes: an 8-byte transaction id
// (the last 8 bytes of the current one), the frontend user with its
// length, and one word for the reason or, in its place, a status as an
// older completion code. Client and server messages carry a 16-bit data
// length and no message format. An older form travels in the older peer's
// byte order; every length and count of an older peer's message is checked
// against the bytes received before anything is built from it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/err.h"
#include "router/lib/txn/crm_msg.h"

namespace {

constexpr uint32_t kV2DataOff = CRM_V2_HDR_LEN;

uint16_t Get16(const uint8_t* p, bool big) {
  return big ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}
uint32_t Get32(const uint8_t* p, bool big) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[big ? i : 3 - i]) << (8 * (3 - i));
  return v;
}
void Put16(uint8_t* p, uint16_t v, bool big) {
  p[big ? 0 : 1] = static_cast<uint8_t>(v >> 8);
  p[big ? 1 : 0] = static_cast<uint8_t>(v);
}
void Put32(uint8_t* p, uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i) p[big ? i : 3 - i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
}
// Host-order fields of a current message, wherever they lie.
uint16_t Host16(const uint8_t* p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}
void SetHost16(uint8_t* p, uint16_t v) { memcpy(p, &v, 2); }
void SetHost32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

// Words of a fixed data part, converted one by one between host order and
// the peer's.
void WordsToV2(const uint8_t* from, uint8_t* to, size_t words, bool big) {
  for (size_t i = 0; i < words; ++i) Put32(to + 4 * i, crm_get_u32(from + 4 * i), big);
}
void WordsFromV2(const uint8_t* from, uint8_t* to, size_t words, bool big) {
  for (size_t i = 0; i < words; ++i) SetHost32(to + 4 * i, Get32(from + 4 * i, big));
}

void VoteToV2(const crm_vote_msg_data_t& v, uint8_t* p, bool big) {
  Put32(p, v.kr_id, big);
  Put32(p + 4, v.first_kr_enq, big);
  Put32(p + 8, v.nr_kr_enqs, big);
  p[12] = static_cast<uint8_t>(v.state);
  Put32(p + 16, v.commit_seq_nr, big);
  Put32(p + 20, v.nr_tx_enqs, big);
  p[24] = v.kr_state;
  Put32(p + 28, v.dtx_ope_flag, big);
  for (int i = 0; i < 3; ++i) Put32(p + 32 + 4 * i, v.dtx_spare[i], big);
}

crm_vote_msg_data_t VoteFromV2(const uint8_t* p, bool big) {
  crm_vote_msg_data_t v{};
  v.kr_id = Get32(p, big);
  v.first_kr_enq = Get32(p + 4, big);
  v.nr_kr_enqs = Get32(p + 8, big);
  v.state = static_cast<int8_t>(p[12]);
  v.commit_seq_nr = Get32(p + 16, big);
  v.nr_tx_enqs = Get32(p + 20, big);
  v.kr_state = p[24];
  v.dtx_ope_flag = Get32(p + 28, big);
  for (int i = 0; i < 3; ++i) v.dtx_spare[i] = Get32(p + 32 + 4 * i, big);
  return v;
}

// The length of an older message of a fixed layout.
uint32_t V2FixedLen(crm_layout_t layout) {
  switch (layout) {
    case crm_lay_vreq: case crm_lay_rep_req: return CRM_V2_HDR_LEN + 4;
    case crm_lay_vote: return CRM_V2_HDR_LEN + 44;
    case crm_lay_dlk_chk: return CRM_V2_HDR_LEN + 28;
    case crm_lay_enq: return CRM_V2_ENQ_FIXED_LEN;
    default: return CRM_V2_HDR_LEN;
  }
}

}  // namespace

qbx_status_t crm_cnv_to_v2(const void* msg, size_t len, bool big, std::vector<uint8_t>* out) {
  crm_msg_view_t v;
  if (!crm_read_msg(msg, len, &v, nullptr)) return QBX_STS_PROTOCOL;
  // The older form has 16 bits for the data length.
  if (v.layout == crm_lay_enq && v.enq.buflen > 0xFFFFu) return QBX_STS_INVTXBUFLEN;
  const uint32_t data_len = v.layout == crm_lay_enq ? v.enq.buflen : 0;
  out->assign(V2FixedLen(v.layout) + data_len, 0);
  uint8_t* p = out->data();
  const crm_msg_hdr_t& h = v.hdr;
  p[0] = h.code;
  p[1] = h.invocation;
  const uint8_t* tid = h.txdx.tx_id.bytes;
  p[4] = tid[20];
  p[5] = tid[21];
  Put16(p + 6, Host16(tid + 22), big);
  Put32(p + 8, crm_get_u32(tid + 24), big);
  // fac_id (12) stays 0.
  Put16(p + 16, static_cast<uint16_t>(strnlen(h.txdx.fe_user, sizeof h.txdx.fe_user)), big);
  memcpy(p + 18, h.txdx.fe_user, 16);
  Put32(p + 36, h.txdx.tx_start_time.l1, big);
  Put32(p + 40, h.txdx.tx_start_time.l2, big);
  Put32(p + 44, h.rsnsts ? h.rsnsts : err_v3status_to_v2cc(h.status), big);
  p[48] = h.uncertain;
  uint8_t* d = p + kV2DataOff;
  switch (v.layout) {
    case crm_lay_enq:
      Put32(d, v.enq.kr_id, big);
      Put32(d + 4, v.enq.first_kr_enq, big);
      Put32(d + 8, v.enq.enq_nr, big);
      Put16(d + 12, static_cast<uint16_t>(v.enq.buflen), big);
      if (data_len) memcpy(d + 16, v.data, data_len);  // the format is not sent
      break;
    case crm_lay_vreq: Put32(d, v.nr_tx_enqs, big); break;
    case crm_lay_vote: VoteToV2(v.vote, d, big); break;
    case crm_lay_dlk_chk: WordsToV2(v.originating_txid.bytes, d, 7, big); break;
    case crm_lay_rep_req: Put32(d, v.kr_id, big); break;
    case crm_lay_header: break;
  }
  return QBX_STS_OK;
}

qbx_status_t crm_cnv_from_v2(const void* msg, size_t len, bool big, const uint8_t uniq[20], std::vector<uint8_t>* out) {
  const auto* p = static_cast<const uint8_t*>(msg);
  if (!p || len < CRM_V2_HDR_LEN) return QBX_STS_PROTOCOL;
  if (p[0] > crm_code_last || p[1] > crm_recovery) return QBX_STS_PROTOCOL;
  const uint16_t user_len = Get16(p + 16, big);
  if (user_len > 16) return QBX_STS_PROTOCOL;
  const crm_layout_t layout = crm_layout_of(p[0]);
  const uint32_t fixed = V2FixedLen(layout);
  uint32_t buflen = 0;
  if (layout == crm_lay_enq) {
    if (len < fixed) return QBX_STS_PROTOCOL;
    buflen = Get16(p + kV2DataOff + 12, big);
    // The data fills the message but for the older record's alignment.
    const size_t room = len - fixed;
    if (buflen > room || room - buflen > 3) return QBX_STS_PROTOCOL;
  } else if (len != fixed) {
    return QBX_STS_PROTOCOL;
  }

  crm_msg_hdr_t h{};
  h.code = p[0];
  h.invocation = p[1];
  uint8_t* tid = h.txdx.tx_id.bytes;
  memcpy(tid, uniq, 20);
  tid[20] = p[4];
  tid[21] = p[5];
  SetHost16(tid + 22, Get16(p + 6, big));
  SetHost32(tid + 24, Get32(p + 8, big));
  memcpy(h.txdx.fe_user, p + 18, user_len);  // the rest stays NUL
  h.txdx.tx_start_time.l1 = Get32(p + 36, big);
  h.txdx.tx_start_time.l2 = Get32(p + 40, big);
  // The word is a reason, or a status as an older completion code.
  const uint32_t word = Get32(p + 44, big);
  if (h.code == crm_fe_abort_from_tr || h.code == crm_tr_abort_from_fe) {
    const qbx_status_t s = err_v2cc_to_v3status(word);
    if (static_cast<uint32_t>(s) != word) {
      h.status = s;
    } else {
      h.status = h.code == crm_fe_abort_from_tr ? QBX_STS_SRVABOTX : QBX_STS_REQABOTX;
      h.rsnsts = word;
    }
  } else {
    h.status = QBX_STS_OK;
    h.rsnsts = word;
  }
  h.uncertain = p[48];

  const uint8_t* d = p + kV2DataOff;
  switch (layout) {
    case crm_lay_enq: {
      crm_enq_msg_data_t e{Get32(d, big), Get32(d + 4, big), Get32(d + 8, big), buflen};
      *out = crm_build_enq(h, e, d + 16, "");  // an older peer sends no format
      break;
    }
    case crm_lay_vreq: *out = crm_build_vreq(h, Get32(d, big)); break;
    case crm_lay_vote: *out = crm_build_vote(h, VoteFromV2(d, big)); break;
    case crm_lay_dlk_chk: {
      crm_qbx_tid_t origin{};
      WordsFromV2(d, origin.bytes, 7, big);
      *out = crm_build_dlk_chk(h, origin);
      break;
    }
    case crm_lay_rep_req: *out = crm_build_rep_req(h, Get32(d, big)); break;
    case crm_lay_header: *out = crm_build_hdr_msg(h); break;
  }
  return QBX_STS_OK;
}

qbx_status_t crm_msg_from_peer_form(const void* msg, size_t len, const ddc_marshal_operation_t& op,
                                    std::vector<uint8_t>* out) {
  const auto* p = static_cast<const uint8_t*>(msg);
  if (!p || len == 0 || len > UINT32_MAX) return QBX_STS_PROTOCOL;
  // The code is the first byte in every form.
  if (p[0] > crm_code_last) {
    out->assign(p, p + len);
    return QBX_STS_OK;
  }
  const crm_layout_t layout = crm_layout_of(p[0]);
  const int dtype = static_cast<int>(crm_data_type_of(p[0]));
  if (!ddc_dtype_to_dsdef(dtype)) return QBX_STS_PROTOCOL;
  const uint32_t fixed = crm_fixed_len(layout);
  std::vector<uint8_t> in(p, p + len);
  std::vector<uint8_t> host(std::max<size_t>(len + len / 5 + 100, fixed), 0);
  ddc_marshal_operation_t get = op;
  get.mop_flags |= DDC_MOP_NET_TO_HOST;
  uint32_t used = static_cast<uint32_t>(len);
  if (ddc_marshal_msg(host.data(), dtype, in.data(), &get, &used, nullptr) != QBX_STS_OK || used > len)
    return QBX_STS_PROTOCOL;
  host.resize(fixed);
  if (layout != crm_lay_enq) {
    if (used != len) return QBX_STS_PROTOCOL;
    out->swap(host);
    return QBX_STS_OK;
  }
  // The application data, as the sending node converted it by the format
  // string, and the format.
  crm_msg_hdr_t h;
  crm_enq_msg_data_t e;
  memcpy(&h, host.data(), sizeof h);
  memcpy(&e, host.data() + CRM_HDR_LEN, sizeof e);
  const size_t rest = len - used;
  if (e.buflen >= rest) return QBX_STS_PROTOCOL;
  const uint8_t* data = p + used;
  const char* fmt = reinterpret_cast<const char*>(data + e.buflen);
  const size_t fmt_room = rest - e.buflen;
  if (memchr(fmt, 0, fmt_room) != fmt + fmt_room - 1) return QBX_STS_PROTOCOL;
  if (*fmt == 0 || e.buflen == 0) {
    // (Without a format the data went as it is.)
    *out = crm_build_enq(h, e, data, fmt);
    return QBX_STS_OK;
  }
  uint32_t derived = 0;
  if (QBX_STATUS_FAILED(ddc_examine_dsdef(fmt, &derived))) return QBX_STS_INVMSGFMT;
  const uint32_t host_size = ddc_layout_size(fmt);
  std::vector<uint8_t> net(data, data + e.buflen);
  std::vector<uint8_t> app(host_size ? host_size : 1, 0);
  ddc_marshal_operation_t get_data = op;
  get_data.mop_flags |= DDC_MOP_NET_TO_HOST;
  uint32_t net_used = e.buflen;
  if (ddc_marshal_msg(app.data(), 0, net.data(), &get_data, &net_used, fmt) != QBX_STS_OK || net_used > e.buflen)
    return QBX_STS_INVMSGFMT;
  // Bytes after the record the format describes stay as they came.
  app.resize(host_size);
  app.insert(app.end(), net.begin() + net_used, net.end());
  if (app.size() > UINT32_MAX - CRM_ENQ_FIXED_LEN - fmt_room) return QBX_STS_INVMSGFMT;
  e.buflen = static_cast<uint32_t>(app.size());
  *out = crm_build_enq(h, e, app.data(), fmt);
  return QBX_STS_OK;
}
