// Decoding and building of the application's exchange with the engine.
#include "router/lib/api/api_msg.h"

#include <cstddef>
#include <cstring>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"

static_assert(sizeof(api_msg_open_t) == API_OPEN_FIXED_LEN, "the open request is 648 bytes");
static_assert(offsetof(api_msg_open_t, flags) == 20 && offsetof(api_msg_open_t, facnam) == 24 &&
                  offsetof(api_msg_open_t, chanam) == 55 && offsetof(api_msg_open_t, qbx_evtnum) == 86 &&
                  offsetof(api_msg_open_t, user_evtnum) == 341 && offsetof(api_msg_open_t, access) == 596 &&
                  offsetof(api_msg_open_t, numseg) == 628 && offsetof(api_msg_open_t, dtx_log_id) == 632,
              "the open request's fields lie where the engine reads them");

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
      const size_t seg_end = API_OPEN_FIXED_LEN + 12u * out->numseg;
      if (seg_end > len) return false;
      uint64_t total = 0;
      for (uint32_t i = 0; i < out->numseg; ++i) total += Get32(p + API_OPEN_FIXED_LEN + 12u * i + 4);
      return total <= API_MAX_KEYLEN && seg_end + 2 * total == len;
    }
    case API_EVT_APP2ACP_CLOSE_CLIENT:
    case API_EVT_APP2ACP_CLOSE_SERVER:
      if (len != 24 || ch == 0 || ch > API_MAX_CHANNELS) return false;
      out->flags = Get32(p + 20);
      return true;
    case API_EVT_APP2ACP_GET:
    case API_EVT_APP2ACP_SET: {
      if (len < API_GET_FIXED_LEN || ch == 0 || ch > API_MAX_CHANNELS) return false;
      out->flags = Get32(p + 20);
      size_t at = API_GET_FIXED_LEN;
      return Text(p, len, &at, &out->infcla) && Text(p, len, &at, &out->selitm) && Text(p, len, &at, &out->selval) &&
             Text(p, len, &at, &out->items) && at == len;
    }
    case API_EVT_APP2ACP_BROADCAST_CLIENT:
    case API_EVT_APP2ACP_BROADCAST_SERVER: {
      if (len < API_BROADCAST_FIXED_LEN || ch == 0 || ch > API_MAX_CHANNELS) return false;
      out->flags = Get32(p + 20);
      out->evtnum = p[24];
      out->rcpnam = Field(p + 25, 31);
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
  out->channel = Get32(p);
  out->fac_id = Get32(p + 4);
  out->msgtype = static_cast<int32_t>(Get32(p + 8));
  out->usrhdl = Get32(p + 12);
  out->msglen = Get32(p + 16);
  memcpy(&out->tid, p + 20, sizeof out->tid);
  out->evtnum = p[48];
  if (out->msglen > len - API_ACP2APP_HDR_LEN) return false;
  out->data = p + API_ACP2APP_HDR_LEN;
  return true;
}

void api_build_closed_msg(uint32_t channel, qbx_status_t status, uint8_t out[68]) {
  api_build_status_data_msg(channel, 0, 10 /* closed */, status, 0, out);
}

void api_build_status_data_msg(uint32_t channel, uint32_t fac_id, int32_t msgtype, qbx_status_t status,
                               uint32_t reason, uint8_t out[68]) {
  memset(out, 0, 68);
  const uint32_t words[] = {channel, fac_id, static_cast<uint32_t>(msgtype), 0, 8};
  memcpy(out, words, sizeof words);
  memcpy(out + 60, &status, 4);
  memcpy(out + 64, &reason, 4);
}

namespace {

std::vector<uint8_t> TxFixed(size_t fixed, const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid) {
  std::vector<uint8_t> body(fixed, 0);
  memcpy(body.data(), &hdr, sizeof hdr);
  memcpy(body.data() + 20, &tid, sizeof tid);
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

std::vector<uint8_t> api_build_send_request(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid, uint32_t flags,
                                            const char* fe_username, uint32_t usrhdl, const char* msgfmt,
                                            const void* data, uint32_t len) {
  std::vector<uint8_t> body = TxFixed(API_SEND_FIXED_LEN, hdr, tid);
  Put(body, 48, flags);
  if (fe_username) memcpy(body.data() + 52, fe_username, strnlen(fe_username, 20));
  Put(body, 76, usrhdl);
  AppendMessage(body, msgfmt, data, len);
  return body;
}

std::vector<uint8_t> api_build_reply_request(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid, uint32_t flags,
                                             const char* msgfmt, const void* data, uint32_t len) {
  std::vector<uint8_t> body = TxFixed(API_REPLY_FIXED_LEN, hdr, tid);
  Put(body, 48, flags);
  AppendMessage(body, msgfmt, data, len);
  return body;
}

std::vector<uint8_t> api_build_vote_request(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid, uint32_t flags,
                                            uint32_t reason) {
  std::vector<uint8_t> body = TxFixed(API_VOTE_LEN, hdr, tid);
  Put(body, 48, flags);
  Put(body, 52, reason);
  return body;
}

std::vector<uint8_t> api_build_broadcast_request(const api_app2acp_msg_hdr_t& hdr, uint8_t evtnum, const char* rcpnam,
                                                 const char* msgfmt, const void* data, uint32_t len) {
  std::vector<uint8_t> body(API_BROADCAST_FIXED_LEN, 0);
  memcpy(body.data(), &hdr, sizeof hdr);
  body[24] = evtnum;
  if (rcpnam) memcpy(body.data() + 25, rcpnam, strnlen(rcpnam, 30));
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
