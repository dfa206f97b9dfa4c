// Decoding and building of the application's exchange with the engine.
#include "router/lib/api/api_msg.h"

#include <cstddef>
#include <cstring>

#include "router/lib/api/api_waitq.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"

static_assert(sizeof(api_msg_open_t) == API_OPEN_FIXED_LEN, "the open request is 648 bytes");
static_assert(offsetof(api_msg_open_t, flags) == 20 && offsetof(api_msg_open_t, facnam) == 24 &&
                  offsetof(api_msg_open_t, chanam) == 55 && offsetof(api_msg_open_t, qbx_evtnum) == 86 &&
                  offsetof(api_msg_open_t, user_evtnum) == 341 && offsetof(api_msg_open_t, access) == 596 &&
                  offsetof(api_msg_open_t, numseg) == 628 && offsetof(api_msg_open_t, dtx_log_id) == 632,
              "the open request's fields lie where the engine reads them");

static_assert(sizeof(api_msg_start_t) == 88 && offsetof(api_msg_start_t, tid) == 20 &&
                  offsetof(api_msg_start_t, flags) == 48 && offsetof(api_msg_start_t, timoutms) == 52 &&
                  offsetof(api_msg_start_t, joinchan) == 56 && offsetof(api_msg_start_t, fe_username) == 60 &&
                  offsetof(api_msg_start_t, usrhdl) == 84,
              "the start request");
static_assert(sizeof(api_msg_send_t) == API_SEND_FIXED_LEN && offsetof(api_msg_send_t, tid) == 20 &&
                  offsetof(api_msg_send_t, flags) == 48 && offsetof(api_msg_send_t, fe_username) == 52 &&
                  offsetof(api_msg_send_t, usrhdl) == 76,
              "the send request");
static_assert(sizeof(api_msg_reply_t) == API_REPLY_FIXED_LEN && offsetof(api_msg_reply_t, tid) == 20 &&
                  offsetof(api_msg_reply_t, flags) == 48,
              "the reply request");
static_assert(sizeof(api_msg_accept_t) == API_VOTE_LEN && offsetof(api_msg_accept_t, tid) == 20 &&
                  offsetof(api_msg_accept_t, flags) == 48 && offsetof(api_msg_accept_t, reason) == 52,
              "the accept request");
static_assert(sizeof(api_msg_reject_t) == API_VOTE_LEN && offsetof(api_msg_reject_t, flags) == 48 &&
                  offsetof(api_msg_reject_t, reason) == 52,
              "the reject request, laid out as the accept");
static_assert(sizeof(api_msg_acktx_t) == API_ACKTX_LEN && offsetof(api_msg_acktx_t, tid) == 20,
              "the acknowledgement of a transaction");
static_assert(sizeof(api_msg_broadcast_t) == API_BROADCAST_FIXED_LEN && offsetof(api_msg_broadcast_t, flags) == 20 &&
                  offsetof(api_msg_broadcast_t, evtnum) == 24 && offsetof(api_msg_broadcast_t, rcpnam) == 25,
              "the broadcast request");
static_assert(sizeof(api_msg_get_t) == API_GET_FIXED_LEN && offsetof(api_msg_get_t, flags) == 20 &&
                  sizeof(api_msg_set_t) == API_GET_FIXED_LEN && offsetof(api_msg_set_t, flags) == 20,
              "the information requests");
static_assert(sizeof(api_keyseg_hdr_t) == 12 && offsetof(api_keyseg_hdr_t, ks_length) == 4 &&
                  offsetof(api_keyseg_hdr_t, ks_offset) == 8,
              "a key segment's header");

static_assert(sizeof(api_acp2app_msg_t) == API_ACP2APP_HDR_LEN && offsetof(api_acp2app_msg_t, fac_id) == 4 &&
                  offsetof(api_acp2app_msg_t, msgtype) == 8 && offsetof(api_acp2app_msg_t, usrhdl) == 12 &&
                  offsetof(api_acp2app_msg_t, msglen) == 16 && offsetof(api_acp2app_msg_t, tid) == 20 &&
                  offsetof(api_acp2app_msg_t, evtnum) == 48 && offsetof(api_acp2app_msg_t, kr_id) == 52 &&
                  offsetof(api_acp2app_msg_t, first_enq_nr) == 56,
              "the header of a message to an application");
static_assert(sizeof(api_acp2app_status_data_msg_t) == 68 &&
                  offsetof(api_acp2app_status_data_msg_t, status_data) + offsetof(api_status_data_t, status) == 60 &&
                  offsetof(api_acp2app_status_data_msg_t, status_data) + offsetof(api_status_data_t, reason) == 64,
              "the status message");
static_assert(sizeof(api_acp2app_open_channel_msg_t) == 76 &&
                  offsetof(api_acp2app_open_channel_msg_t, process_counter) +
                          offsetof(api_process_counter_dsc_t, page_number) ==
                      68 &&
                  offsetof(api_acp2app_open_channel_msg_t, process_counter) +
                          offsetof(api_process_counter_dsc_t, page_offset) ==
                      72,
              "the opened message");
static_assert(sizeof(api_msg_get_tid_t) == 4, "the block of transaction ids");

namespace {

uint32_t Get32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

// A NUL-padded name field of `width` bytes.
std::string Field(const uint8_t* p, size_t width) {
  return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), width));
}

// The next NUL-terminated text from *at; false when no NUL is left.
bool Text(const uint8_t* body, size_t len, size_t* at, std::string* out) {
  if (*at >= len) return false;
  const void* nul = memchr(body + *at, 0, len - *at);
  if (!nul) return false;
  const size_t end = static_cast<size_t>(static_cast<const uint8_t*>(nul) - body);
  out->assign(reinterpret_cast<const char*>(body + *at), end - *at);
  *at = end + 1;
  return true;
}

}  // namespace

bool api_decode_request(uint32_t evtcod, const void* body, size_t len, ApiRequest* out) {
  const auto* p = static_cast<const uint8_t*>(body);
  if (!p || len < sizeof(api_app2acp_msg_hdr_t)) return false;
  memcpy(&out->hdr, p, sizeof out->hdr);
  const uint32_t ch = out->hdr.channel & 0xFFFFu;
  switch (evtcod) {
    case API_EVT_APP2ACP_OPEN_CLIENT:
    case API_EVT_APP2ACP_OPEN_SERVER: {
      if (len < API_OPEN_FIXED_LEN || ch == 0 || ch > API_MAX_CHANNELS) return false;
      out->flags = Get32(p + offsetof(api_msg_open_t, flags));
      out->facnam = Field(p + offsetof(api_msg_open_t, facnam), API_NAME_FIELD);
      out->chanam = Field(p + offsetof(api_msg_open_t, chanam), API_NAME_FIELD);
      out->access = Field(p + offsetof(api_msg_open_t, access), API_NAME_FIELD);
      out->numseg = Get32(p + offsetof(api_msg_open_t, numseg));
      if (out->numseg > API_MAX_KEYSEGS) return false;
      const size_t seg_end = API_OPEN_FIXED_LEN + sizeof(api_keyseg_hdr_t) * out->numseg;
      if (seg_end > len) return false;
      uint64_t total = 0;
      for (uint32_t i = 0; i < out->numseg; ++i)
        total += Get32(p + API_OPEN_FIXED_LEN + sizeof(api_keyseg_hdr_t) * i + offsetof(api_keyseg_hdr_t, ks_length));
      return total <= API_MAX_KEYLEN && seg_end + 2 * total == len;
    }
    case API_EVT_APP2ACP_CLOSE_CLIENT:
    case API_EVT_APP2ACP_CLOSE_SERVER:
      if (len != 24 || ch == 0 || ch > API_MAX_CHANNELS) return false;
      out->flags = Get32(p + offsetof(api_msg_close_t, flags));
      return true;
    case API_EVT_APP2ACP_GET:
    case API_EVT_APP2ACP_SET: {
      if (len < API_GET_FIXED_LEN || ch == 0 || ch > API_MAX_CHANNELS) return false;
      out->flags = Get32(p + offsetof(api_msg_get_t, flags));
      size_t at = API_GET_FIXED_LEN;
      return Text(p, len, &at, &out->infcla) && Text(p, len, &at, &out->selitm) && Text(p, len, &at, &out->selval) &&
             Text(p, len, &at, &out->items) && at == len;
    }
    case API_EVT_APP2ACP_BROADCAST_CLIENT:
    case API_EVT_APP2ACP_BROADCAST_SERVER: {
      if (len < API_BROADCAST_FIXED_LEN || ch == 0 || ch > API_MAX_CHANNELS) return false;
      out->flags = Get32(p + offsetof(api_msg_broadcast_t, flags));
      out->evtnum = p[offsetof(api_msg_broadcast_t, evtnum)];
      out->rcpnam = Field(p + offsetof(api_msg_broadcast_t, rcpnam), sizeof(api_msg_broadcast_t::rcpnam));
      size_t at = API_BROADCAST_FIXED_LEN;
      if (!Text(p, len, &at, &out->fmt)) return false;
      out->data.assign(p + at, p + len);
      return true;
    }
    default:
      return false;
  }
}

bool api_decode_engine_msg(const void* body, size_t len, ApiEngineMsg* out) {
  const auto* p = static_cast<const uint8_t*>(body);
  if (!p || len < API_ACP2APP_HDR_LEN) return false;
  api_acp2app_msg_t h;
  memcpy(&h, p, sizeof h);
  out->channel = h.channel;
  out->fac_id = h.fac_id;
  out->msgtype = h.msgtype;
  out->usrhdl = h.usrhdl;
  out->msglen = h.msglen;
  out->tid = h.tid;
  out->evtnum = h.evtnum;
  if (out->msglen > len - API_ACP2APP_HDR_LEN) return false;
  out->data = p + API_ACP2APP_HDR_LEN;
  return true;
}

void api_build_closed_msg(uint32_t channel, qbx_status_t status, uint8_t out[68]) {
  api_build_status_data_msg(channel, 0, 10 /* closed */, status, 0, out);
}

void api_build_status_data_msg(uint32_t channel, uint32_t fac_id, int32_t msgtype, qbx_status_t status,
                               uint32_t reason, uint8_t out[68]) {
  api_acp2app_status_data_msg_t m{};
  m.hdr.channel = channel;
  m.hdr.fac_id = fac_id;
  m.hdr.msgtype = msgtype;
  m.hdr.msglen = sizeof m.status_data;
  m.status_data.status = status;
  m.status_data.reason = reason;
  static_assert(sizeof m == 68, "the status message");
  memcpy(out, &m, sizeof m);
}

namespace {

std::vector<uint8_t> TxFixed(size_t fixed, const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid) {
  std::vector<uint8_t> body(fixed, 0);
  memcpy(body.data(), &hdr, sizeof hdr);
  memcpy(body.data() + offsetof(api_msg_acktx_t, tid), &tid, sizeof tid);
  return body;
}

void Put(std::vector<uint8_t>& body, size_t at, uint32_t value) { memcpy(body.data() + at, &value, 4); }

void AppendMessage(std::vector<uint8_t>& body, const char* msgfmt, const void* data, uint32_t len) {
  const size_t fmt_len = msgfmt ? strnlen(msgfmt, API_MAX_MSGFMT - 1) : 0;
  // Sized once for the whole request.
  body.reserve(body.size() + fmt_len + 1 + len);
  if (fmt_len) body.insert(body.end(), msgfmt, msgfmt + fmt_len);
  body.push_back(0);
  if (len) body.insert(body.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len);
}

}  // namespace

std::vector<uint8_t> api_build_send_fixed(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid, uint32_t flags,
                                          const char* fe_username, uint32_t usrhdl) {
  std::vector<uint8_t> body = TxFixed(API_SEND_FIXED_LEN, hdr, tid);
  Put(body, offsetof(api_msg_send_t, flags), flags);
  if (fe_username)
    memcpy(body.data() + offsetof(api_msg_send_t, fe_username), fe_username,
           strnlen(fe_username, sizeof(api_msg_send_t::fe_username) - 1));
  Put(body, offsetof(api_msg_send_t, usrhdl), usrhdl);
  return body;
}

std::vector<uint8_t> api_build_send_request(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid, uint32_t flags,
                                            const char* fe_username, uint32_t usrhdl, const char* msgfmt,
                                            const void* data, uint32_t len) {
  std::vector<uint8_t> body = api_build_send_fixed(hdr, tid, flags, fe_username, usrhdl);
  AppendMessage(body, msgfmt, data, len);
  return body;
}

std::vector<uint8_t> api_build_reply_fixed(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid, uint32_t flags) {
  std::vector<uint8_t> body = TxFixed(API_REPLY_FIXED_LEN, hdr, tid);
  Put(body, offsetof(api_msg_reply_t, flags), flags);
  return body;
}

std::vector<uint8_t> api_build_reply_request(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid, uint32_t flags,
                                             const char* msgfmt, const void* data, uint32_t len) {
  std::vector<uint8_t> body = api_build_reply_fixed(hdr, tid, flags);
  AppendMessage(body, msgfmt, data, len);
  return body;
}

std::vector<uint8_t> api_build_vote_request(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid, uint32_t flags,
                                            uint32_t reason) {
  std::vector<uint8_t> body = TxFixed(API_VOTE_LEN, hdr, tid);
  Put(body, offsetof(api_msg_accept_t, flags), flags);
  Put(body, offsetof(api_msg_accept_t, reason), reason);
  return body;
}

std::vector<uint8_t> api_build_broadcast_fixed(const api_app2acp_msg_hdr_t& hdr, uint8_t evtnum, const char* rcpnam) {
  std::vector<uint8_t> body(API_BROADCAST_FIXED_LEN, 0);
  memcpy(body.data(), &hdr, sizeof hdr);
  body[offsetof(api_msg_broadcast_t, evtnum)] = evtnum;
  if (rcpnam)
    memcpy(body.data() + offsetof(api_msg_broadcast_t, rcpnam), rcpnam,
           strnlen(rcpnam, sizeof(api_msg_broadcast_t::rcpnam) - 1));
  return body;
}

std::vector<uint8_t> api_build_broadcast_request(const api_app2acp_msg_hdr_t& hdr, uint8_t evtnum, const char* rcpnam,
                                                 const char* msgfmt, const void* data, uint32_t len) {
  std::vector<uint8_t> body = api_build_broadcast_fixed(hdr, evtnum, rcpnam);
  AppendMessage(body, msgfmt, data, len);
  return body;
}

std::vector<uint8_t> api_build_acktx_request(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid) {
  return TxFixed(API_ACKTX_LEN, hdr, tid);
}

qbx_status_t api_check_msgfmt(const char* msgfmt, uint32_t msglen, api_msgfmt_caller_t caller) {
  if (!msgfmt) return QBX_STS_OK;
  const bool broadcast = caller == api_msgfmt_broadcast;
  if (strnlen(msgfmt, API_MAX_MSGFMT) >= API_MAX_MSGFMT) {
    if (broadcast) ERR_TRACE(env_sbs_api, "msgfmt too long");
    return QBX_STS_INVMSGFMT;
  }
  uint32_t derived = 0;
  if (QBX_STATUS_FAILED(ddc_examine_dsdef(msgfmt, &derived))) {
    if (caller == api_msgfmt_reply) {
      ERR_TRACE(env_sbs_api, "Using invalid dsdef format : msgfmt %s", msgfmt);
    } else {
      ERR_TRACE(env_sbs_api, "Using invalid format: msgfmt %s", msgfmt);
    }
    return QBX_STS_INVMSGFMT;
  }
  const uint64_t most = (uint64_t{derived} & ~uint64_t{7}) + 8;
  if (msglen >= derived && msglen <= most) return QBX_STS_OK;
  if (broadcast) {
    ERR_TRACE(env_sbs_api, "b'cast: invalid msgfmt %s, msglen %d, derived msglen %d", msgfmt, static_cast<int>(msglen),
              static_cast<int>(derived));
  } else {
    ERR_TRACE(env_sbs_api, "Invalid msgfmt %s, msglen %d, derived msglen %d", msgfmt, static_cast<int>(msglen),
              static_cast<int>(derived));
  }
  return QBX_STS_INVDSDEF;
}
