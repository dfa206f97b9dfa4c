// Query/response packet headers.
#include "router/lib/netcfg/qrm_packet.h"

#include <cstring>

namespace {

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t Swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

}  // namespace

extern "C" {

size_t qrm_put_prefix(const qrm_msg_hdr_t* h, int older, int swap, uint32_t msglen, uint8_t* out) {
  uint32_t hlen = older ? QRM_HDRV2_LEN : QRM_HDR_LEN;
  out[0] = QRM_PKT_TYPE;
  out[1] = static_cast<uint8_t>(hlen);
  out[2] = static_cast<uint8_t>(h->dsp_code);
  out[3] = static_cast<uint8_t>(h->dsp_code >> 8);
  Put32(out + 4, h->query_id.id1);
  Put32(out + 8, h->query_id.id2);
  Put32(out + 12, h->timeout);
  Put32(out + 16, h->facid);
  if (older) {
    out[20] = static_cast<uint8_t>(h->qual);
    uint16_t v = static_cast<uint16_t>(msglen);
    if (swap) v = static_cast<uint16_t>((v << 8) | (v >> 8));
    out[21] = static_cast<uint8_t>(v);
    out[22] = static_cast<uint8_t>(v >> 8);
    return QRM_HDRV2_LEN + 2;
  }
  Put32(out + 20, h->qual);
  out[24] = static_cast<uint8_t>(msglen >> 24);
  out[25] = static_cast<uint8_t>(msglen >> 16);
  out[26] = static_cast<uint8_t>(msglen >> 8);
  out[27] = static_cast<uint8_t>(msglen);
  return QRM_HDR_LEN + 4;
}

qbx_status_t qrm_get_packet(const uint8_t* pkt, uint32_t len, int older, int swap, qrm_msg_hdr_t* h,
                            const uint8_t** msg, uint32_t* msglen) {
  *h = qrm_msg_hdr_t{};
  *msg = nullptr;
  *msglen = 0;
  uint32_t hlen = older ? QRM_HDRV2_LEN : QRM_HDR_LEN;
  uint32_t lfld = older ? 2u : 4u;
  if (!pkt || len < hlen + lfld) return QBX_STS_PROTOCOL;
  if (pkt[0] != QRM_PKT_TYPE || pkt[1] != hlen) return QBX_STS_PROTOCOL;
  h->type = pkt[0];
  h->len = pkt[1];
  h->dsp_code = static_cast<uint16_t>(pkt[2] | (pkt[3] << 8));
  h->query_id.id1 = Get32(pkt + 4);
  h->query_id.id2 = Get32(pkt + 8);
  h->timeout = Get32(pkt + 12);
  h->facid = Get32(pkt + 16);
  uint32_t n;
  if (older) {
    h->qual = pkt[20];
    n = static_cast<uint32_t>(pkt[21] | (pkt[22] << 8));
    if (swap) n = ((n << 8) | (n >> 8)) & 0xFFFFu;
  } else {
    h->qual = Get32(pkt + 20);
    n = (static_cast<uint32_t>(pkt[24]) << 24) | (static_cast<uint32_t>(pkt[25]) << 16) |
        (static_cast<uint32_t>(pkt[26]) << 8) | pkt[27];
  }
  uint32_t left = len - hlen - lfld;
  const uint8_t* body = pkt + hlen + lfld;
  if (!(h->qual & QRM_Q_IS_QRY) && (h->qual & QRM_Q_STATUS)) {
    // A status response holds one status, whatever its length field says.
    if (left < 4) return QBX_STS_PROTOCOL;
    *msg = body;
    *msglen = 4;
    return QBX_STS_OK;
  }
  if (n != left) return QBX_STS_PROTOCOL;
  *msg = body;
  *msglen = n;
  return QBX_STS_OK;
}

qbx_status_t qrm_get_status(const uint8_t* msg, int swap) {
  uint32_t v = Get32(msg);
  return static_cast<qbx_status_t>(swap ? Swap32(v) : v);
}

void qrm_put_status(qbx_status_t sts, int swap, uint8_t* out) {
  uint32_t v = static_cast<uint32_t>(sts);
  Put32(out, swap ? Swap32(v) : v);
}

}  // extern "C"
