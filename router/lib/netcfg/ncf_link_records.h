// The records two engines exchange while they set up a link: connect,
// accept and reject data, and the identity blocks that follow them. On the
// wire every record is packed, least significant byte first. Reading one
// checks its length first; an identity is checked against the node the
// link belongs to before anything in it is used.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NCF_PROTOCOL_VERSION 19940401u
// Peers at or below this version speak the older exchange (no identity
// blocks).
#define NCF_V2_LAST_VERSION 19940400u

#define NCF_CIMSG_LEN 9
#define NCF_CCMSG_LEN 14
#define NCF_CCMSGV2_LEN 9
#define NCF_CRMSG_LEN 5
#define NCF_CIMSG2_LEN 6
#define NCF_INITIATOR_BLOCK_LEN 166
#define NCF_ACCEPTOR_BLOCK_LEN 160
// Room of the node entry's buffers for the records above.
#define NCF_CIMSG_BUFLEN 168
#define NCF_CCMSG_BUFLEN 176

// Reject reasons (older completion codes) an acceptor sends.
#define NCF_RJ_NOTRECOGNISED 0x000BABEAu
#define NCF_RJ_ALRDCNCTD 0x000BABFAu
#define NCF_RJ_ALRINPRGS 0x000BAC02u
#define NCF_RJ_PROTOCOL 0x000BAC0Au
#define NCF_RJ_LINKSHUT 0x000BACFAu

typedef struct ncf_cimsg_t {
  uint16_t ci_bufsiz2;
  uint16_t ci_cputyp;
  uint32_t ci_version;
  uint8_t ci_fill;
} ncf_cimsg_t;

typedef struct ncf_ccmsg_t {
  uint16_t cc_bufsiz2;
  uint16_t cc_cputyp;
  uint32_t cc_version;
  uint32_t cc_bufsiz;  // version 3 only
  uint8_t cc_attr;     // version 3 only: bit 0 big-endian
  uint8_t cc_arch;     // version 3 only
} ncf_ccmsg_t;

typedef struct ncf_crmsg_t {
  uint32_t cr_reason;
  uint8_t cr_fill;
} ncf_crmsg_t;

typedef struct ncf_cimsg2_t {
  uint32_t ci_bufsiz;
  uint8_t ci_attr;  // bit 0 big-endian
  uint8_t ci_arch;
} ncf_cimsg2_t;

// Writers: the record's bytes into `out` (room for its length); its length.
size_t ncf_put_cimsg(const ncf_cimsg_t* m, uint8_t* out);
size_t ncf_put_ccmsg(const ncf_ccmsg_t* m, uint8_t* out);
size_t ncf_put_ccmsgv2(const ncf_ccmsg_t* m, uint8_t* out);
size_t ncf_put_crmsg(const ncf_crmsg_t* m, uint8_t* out);
// The initiator's identity block: its own link settings, the id under which
// it knows the acceptor, its own id.
size_t ncf_put_initiator_block(const ncf_cimsg2_t* m, const knl_net_full_id_t* peer_id,
                               const knl_net_full_id_t* own_id, uint8_t* out);
// The acceptor's identity block: the id under which it knew the initiator,
// its own id. With both null: 160 zero bytes ("not recognised").
size_t ncf_put_acceptor_block(const knl_net_full_id_t* known_id, const knl_net_full_id_t* own_id, uint8_t* out);

// Connect data as an acceptor receives it: exactly 9 bytes, else the
// reject reason "incorrect protocol in optional data" (returned as its
// status QBX_STS_PROTOCOL).
qbx_status_t ncf_get_cimsg(const uint8_t* data, size_t len, ncf_cimsg_t* m);
// Accept data as the initiator receives it: 9 bytes (older acceptor) or 14.
// A version-3 acceptor must send the 14-byte form (NCF_E_CPROTO1 else); an
// older acceptor must announce a receive buffer (QBX_STS_PROTOCOL for 0).
// `*v3` tells which exchange follows.
qbx_status_t ncf_get_ccmsg(const uint8_t* data, size_t len, ncf_ccmsg_t* m, int* v3);
// Reject data: exactly 5 bytes.
qbx_status_t ncf_get_crmsg(const uint8_t* data, size_t len, ncf_crmsg_t* m);

// The acceptor checks the initiator's identity block: 166 bytes; the id at
// offset 6 must be the acceptor's own (NCF_E_CPROTOADR); the initiator's own
// id (offset 86, its two leading words swapped when `swap` is set) must be
// the id of the node whose entry the link arrived on (`link_id`; null for an
// entry the tunnel rule made, which checks it itself), NCF_E_CPROTOADR else.
qbx_status_t ncf_check_initiator_block(const uint8_t* data, size_t len, const knl_net_full_id_t* own_id,
                                       const knl_net_full_id_t* link_id, int swap, ncf_cimsg2_t* m,
                                       knl_net_full_id_t* initiator_id);
// The initiator checks the acceptor's identity block: 160 bytes (else
// NCF_E_CPROTOR); 80 leading zero bytes: QBX_STS_NOTRECOGNISED; the first id
// not the initiator's own: NCF_E_CPROTOADR; the acceptor's own id (offset
// 80) not the node the initiator connected to (`peer_id`): NCF_E_CPROTOADR.
qbx_status_t ncf_check_acceptor_block(const uint8_t* data, size_t len, const knl_net_full_id_t* own_id,
                                      const knl_net_full_id_t* peer_id, int swap, knl_net_full_id_t* acceptor_id);

// The status that stands for a reject reason or a connect failure in texts
// and the operator log.
qbx_status_t ncf__TranslateV2ToV3(qbx_status_t reason);

#ifdef __cplusplus
}  // extern "C"
#endif
