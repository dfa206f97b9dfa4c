// Query/response packets: one packet of the link transport per query,
// response or status response, with a 24-byte header (21 for a peer of
// version 19940400 or lower), the message length and the message. Header
// words travel least significant byte first; a current length in network
// byte order, an older one as 16 bits in the byte order of the node that
// reads it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QRM_PKT_TYPE 120u  // "x"
#define QRM_HDR_LEN 24u
#define QRM_HDRV2_LEN 21u
// Room for a header and its length field.
#define QRM_PREFIX_MAX 28u
// The largest message of one packet (current peers; older ones 65,424).
#define QRM_MAX_MSG 65419u
#define QRM_MAX_MSG_V2 65424u

// Qualifier bits.
#define QRM_Q_IS_QRY 0x01u
#define QRM_Q_STATUS 0x02u
#define QRM_Q_REPEAT 0x04u
#define QRM_Q_EXPLICIT 0x08u
#define QRM_Q_IMPLICIT 0x10u

typedef struct qrm_query_id_t {
  uint32_t id1;
  uint32_t id2;
} qrm_query_id_t;

typedef struct qrm_msg_hdr_t {
  uint8_t type;
  uint8_t len;
  uint16_t dsp_code;
  qrm_query_id_t query_id;
  uint32_t timeout;
  uint32_t facid;
  uint32_t qual;
} qrm_msg_hdr_t;

typedef struct qrm_rsp_id_t {
  uint32_t usecnt;
  uint16_t dsp_code;
} qrm_rsp_id_t;

// Writes the header alone (24 bytes, or 21 for an older peer); its length.
size_t qrm_put_header(const qrm_msg_hdr_t* h, int older, uint8_t* out);

// Writes the header and the length field of a packet whose message is
// `msglen` bytes; their length. `big`: the receiver's byte order is most
// significant byte first (an older peer's length goes in its order).
size_t qrm_put_prefix(const qrm_msg_hdr_t* h, int older, int big, uint32_t msglen, uint8_t* out);

// Reads a packet (`len` bytes) from a peer: the header, and the message
// behind it. Everything is checked against `len`: the type and header
// length, the length field of a query or response against the bytes left,
// the 4 bytes of a status response. QBX_STS_PROTOCOL when anything is off.
// `big`: an older sender's length is most significant byte first.
qbx_status_t qrm_get_packet(const uint8_t* pkt, uint32_t len, int older, int big, qrm_msg_hdr_t* h,
                            const uint8_t** msg, uint32_t* msglen);

// The status a status response carries (4 bytes, most significant byte
// first when `big`, else least significant byte first).
qbx_status_t qrm_get_status(const uint8_t* msg, int big);
void qrm_put_status(qbx_status_t sts, int big, uint8_t* out);

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(qrm_msg_hdr_t) == 24, "qrm_msg_hdr_t is 24 bytes");

#include <vector>
struct ddc_marshal_operation_t;
// A packet whose header a node of another architecture wrote in its form
// (`op` from ncf_marshal_action, incoming): in `out`, the packet with the
// header read as its registered type into this node's layout, the rest as
// it is. The header is read only from its place in the packet (24 bytes,
// 21 for an older peer); QBX_STS_PROTOCOL when it does not fit there.
qbx_status_t qrm_unmarshal_header(const uint8_t* pkt, uint32_t len, int older, const ddc_marshal_operation_t& op,
                                  std::vector<uint8_t>* out);
#endif
