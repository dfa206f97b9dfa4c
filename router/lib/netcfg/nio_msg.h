// Link messages: the packets handed over for one link during one pass of
// the event loop travel together as one message, with a header, packet
// prefixes and, when checksums are on, an LRC byte in front and behind.
// Two formats: the current one and the older one of peers at or below
// version 19940400. Header fields travel least significant byte first; a
// current packet prefix in network byte order.
//
// Building a message works on a write buffer; reading one checks the whole
// message (header, LRC, every packet prefix) before a packet is handed on,
// so a bad message never reads past what was received.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NIO_NWB_SIZE 65464u
#define NIO_PACKET_LIMIT 65463u
#define NIO_MAX_PACKETS 255u
#define NIO_HDRV3_LEN 12u
#define NIO_HDRV2_LEN 7u
#define NIO_NO_LRC 0x64u  // "d": the sender keeps checksums off

// One piece of a packet; an array of them ends with a null `ptr`.
typedef struct nio_split_pkt_dx_t {
  const void* ptr;
  uint32_t len;
} nio_split_pkt_dx_t;

// A network write buffer: one outgoing message, plus the LRC trailer.
typedef struct nio_nwb_t {
  uint8_t bytes[NIO_NWB_SIZE + 1];
} nio_nwb_t;

// An empty message of the format.
void nio_msg_init(nio_nwb_t* b, int older);
uint32_t nio_msg_len(const nio_nwb_t* b, int older);
uint32_t nio_msg_packets(const nio_nwb_t* b, int older);
// Whether a packet of `pktlen` bytes still fits in the message.
int nio_msg_fits(const nio_nwb_t* b, int older, uint32_t pktlen);
// Adds a packet that fits (`big`: the receiver is big-endian, so an older
// prefix goes most significant byte first); the bytes it added, header
// included for the first packet.
uint32_t nio_msg_add_packet(nio_nwb_t* b, int older, int big, const nio_split_pkt_dx_t* dx, uint32_t pktlen);
// Finishes the message for writing: sequence numbers, then the LRC in the
// first byte (and behind a current message) when `chksum`, else "d". The
// number of bytes to write.
uint32_t nio_msg_seal(nio_nwb_t* b, int older, uint8_t xsq, uint8_t rsq, int chksum);

// The LRC of a byte range: the two's complement of its sum modulo 256.
uint8_t nio_lrc(const void* msgp, uint32_t msglen);

// A received message, checked.
typedef struct nio_in_msg_t {
  const uint8_t* msg;
  uint32_t msg_len;    // hdr_msg_len
  uint32_t hdr_len;
  uint32_t pckt_cnt;
  uint8_t xsq_nr;
  uint8_t rsq_nr;
  int older;
  int big;  // an older sender's prefixes most significant byte first
} nio_in_msg_t;

// What reading a message found, for the link's counters.
typedef struct nio_rx_note_t {
  uint32_t too_short;   // bytes missing (the message is refused)
  uint32_t too_long;    // bytes beyond the message and its trailer
  int lrc_header;       // checked against the first byte
  int lrc_trailer;      // checked against the trailer; checksums now on
  int lrc_undone;       // sender had checksums off
  int v2_interrupt;     // an older peer's 4-byte interrupt message
} nio_rx_note_t;

// Checks a message read from a link (`data`, `len` bytes; the first byte is
// set to 0 while the LRC is checked, as the sender computed it). `self`:
// the loop to the own node, never checked for LRC. Statuses: QBX_STS_OK;
// NIO_E_LEN (shorter than its header says, or a header or packet prefix
// that does not fit the message); QBX_STS_LRCERROR; for an older peer's
// interrupt message QBX_STS_OK with `v2_interrupt` and no packets.
qbx_status_t nio_msg_check(uint8_t* data, uint32_t len, int older, int big, int self, nio_in_msg_t* in,
                           nio_rx_note_t* note);

typedef void (*nio_pckt_rtn_t)(void* param, const uint8_t* pkt, uint32_t len);
// Hands every packet of a checked message to the routine.
void nio_walk_message(const nio_in_msg_t* in, nio_pckt_rtn_t rtn, void* param);

#ifdef __cplusplus
}  // extern "C"
#endif
