// Query/response packet headers.
#include "router/lib/netcfg/qrm_packet.h"

#include <algorithm>
#include <cstring>

#include "router/lib/kernel/ddc.h"

#include "router/lib/netcfg/wire_bytes.h"

namespace {

constexpr int kQrmDtMsgHdr = 1203;  // qrm_msg_hdr_t
using ncf_wire::Get32;
using ncf_wire::Put32;

}  // namespace

extern "C" {

size_t qrm_put_header(const qrm_msg_hdr_t* h, int older, uint8_t* out) {
  uint32_t hlen = older ? QRM_HDRV2_LEN : QRM_HDR_LEN;
  out[0] = QRM_PKT_TYPE;
  out[1] = static_cast<uint8_t>(hlen);
  out[2] = static_cast<uint8_t>(h->dsp_code);
  out[3] = static_cast<uint8_t>(h->dsp_code >> 8);
  Put32(out + 4, h->query_id.id1);
  Put32(out + 8, h->query_id.id2);
  Put32(out + 12, h->timeout);
  Put32(out + 16, h->facid);
  if (older)
    out[20] = static_cast<uint8_t>(h->qual);
  else
    Put32(out + 20, h->qual);
  return hlen;
}

size_t qrm_put_prefix(const qrm_msg_hdr_t* h, int older, int big, uint32_t msglen, uint8_t* out) {
  qrm_put_header(h, older, out);
  if (older) {
    const uint16_t v = static_cast<uint16_t>(msglen);
    out[21] = static_cast<uint8_t>(big ? v >> 8 : v);
    out[22] = static_cast<uint8_t>(big ? v : v >> 8);
    return QRM_HDRV2_LEN + 2;
  }
  ncf_wire::PutNet32(out + 24, msglen);
  return QRM_HDR_LEN + 4;
}

qbx_status_t qrm_get_packet(const uint8_t* pkt, uint32_t len, int older, int big, qrm_msg_hdr_t* h,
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
    n = big ? static_cast<uint32_t>((pkt[21] << 8) | pkt[22]) : static_cast<uint32_t>(pkt[21] | (pkt[22] << 8));
  } else {
    h->qual = Get32(pkt + 20);
    n = ncf_wire::GetNet32(pkt + 24);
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

qbx_status_t qrm_get_status(const uint8_t* msg, int big) {
  return static_cast<qbx_status_t>(big ? ncf_wire::GetNet32(msg) : Get32(msg));
}

void qrm_put_status(qbx_status_t sts, int big, uint8_t* out) {
  const uint32_t v = static_cast<uint32_t>(sts);
  if (big)
    ncf_wire::PutNet32(out, v);
  else
    Put32(out, v);
}

}  // extern "C"

qbx_status_t qrm_unmarshal_header(const uint8_t* pkt, uint32_t len, int older, const ddc_marshal_operation_t& op,
                                  std::vector<uint8_t>* out) {
  out->clear();
  const uint32_t hlen = older ? QRM_HDRV2_LEN : QRM_HDR_LEN;
  if (!pkt || len == 0) return QBX_STS_PROTOCOL;
  qrm_msg_hdr_t host{};
  uint8_t net[QRM_HDR_LEN] = {};
  uint32_t rlen = std::min(hlen, len);
  std::memcpy(net, pkt, rlen);
  ddc_marshal_operation_t get = op;
  get.mop_flags |= DDC_MOP_NET_TO_HOST;
  if (ddc_marshal_msg(&host, kQrmDtMsgHdr, net, &get, &rlen, nullptr) != QBX_STS_OK) return QBX_STS_PROTOCOL;
  if (len < hlen) return QBX_STS_PROTOCOL;
  out->assign(pkt, pkt + len);
  qrm_put_header(&host, older, out->data());
  (*out)[1] = host.len;
  return QBX_STS_OK;
}
