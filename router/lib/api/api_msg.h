// The messages between an application and its node's engine, decoded with
// every length checked against the bytes received.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "router/lib/api/api_chan.h"

struct ipc_msg_array_t;

#define API_ACP2APP_HDR_LEN 60u
#define API_OPEN_FIXED_LEN 648u
#define API_GET_FIXED_LEN 24u

// A request from an application, as far as the engine reads it today.
struct ApiRequest {
  api_app2acp_msg_hdr_t hdr{};
  uint32_t flags = 0;
  std::string facnam, chanam, access;  // open
  uint32_t numseg = 0;                 // open
  std::string infcla, selitm, selval, items;  // get and set
  uint8_t evtnum = 0;                          // broadcast
  std::string rcpnam, fmt;                     // broadcast
  std::vector<uint8_t> data;                   // broadcast
};

// Decodes the body of request `evtcod`; false when it is malformed.
bool api_decode_request(uint32_t evtcod, const void* body, size_t len, ApiRequest* out);

// Transaction requests to the engine. Each begins with the header and the
// transaction id; a message (send, reply) carries its format text with its
// NUL (a lone NUL when there is none) and then its data.
// Their fixed parts, as the engine reads them.
typedef struct api_msg_start_t {  // code 7
  api_app2acp_msg_hdr_t hdr;
  qbx_tid_t tid;
  uint32_t flags;
  uint32_t timoutms;
  uint32_t joinchan;
  char fe_username[21];
  uint8_t align[3];
  uint32_t usrhdl;
} api_msg_start_t;
typedef struct api_msg_send_t {  // codes 8 to 10, then the format and the data
  api_app2acp_msg_hdr_t hdr;
  qbx_tid_t tid;
  uint32_t flags;
  char fe_username[21];
  uint8_t align[3];
  uint32_t usrhdl;
} api_msg_send_t;
typedef struct api_msg_reply_t {  // code 16, then the format and the data
  api_app2acp_msg_hdr_t hdr;
  qbx_tid_t tid;
  uint32_t flags;
} api_msg_reply_t;
typedef struct api_msg_accept_t {  // codes 4 and 13
  api_app2acp_msg_hdr_t hdr;
  qbx_tid_t tid;
  uint32_t flags;
  uint32_t reason;
} api_msg_accept_t;
typedef struct api_msg_reject_t {  // codes 5 and 14
  api_app2acp_msg_hdr_t hdr;
  qbx_tid_t tid;
  uint32_t flags;
  uint32_t reason;
} api_msg_reject_t;
typedef struct api_msg_acktx_t {  // code 17
  api_app2acp_msg_hdr_t hdr;
  qbx_tid_t tid;
} api_msg_acktx_t;
typedef struct api_msg_broadcast_t {  // codes 6 and 15, then the format and the data
  api_app2acp_msg_hdr_t hdr;
  uint32_t flags;
  uint8_t evtnum;
  char rcpnam[31];
} api_msg_broadcast_t;
typedef struct api_msg_get_t {  // code 18, then four texts each ended by a NUL
  api_app2acp_msg_hdr_t hdr;
  uint32_t flags;
} api_msg_get_t;
typedef struct api_msg_set_t {  // code 19, laid out as a get
  api_app2acp_msg_hdr_t hdr;
  uint32_t flags;
} api_msg_set_t;
// One key segment's header in an open request (12 bytes).
typedef struct api_keyseg_hdr_t {
  uint32_t ks_type;
  uint32_t ks_length;
  uint32_t ks_offset;
} api_keyseg_hdr_t;

#define API_SEND_FIXED_LEN 80u
#define API_REPLY_FIXED_LEN 52u
#define API_VOTE_LEN 56u
#define API_ACKTX_LEN 48u
#define API_MAX_MSGLEN 64000u
#define API_MAX_MSGFMT 8192u

// Send (codes 8 to 10): the frontend user name (at most 20 characters) and
// the user handle are meaningful with the first message only.
// The fixed part alone, which goes as the first piece of the request, the
// format with its NUL and the data following it as pieces of their own.
std::vector<uint8_t> api_build_send_fixed(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid, uint32_t flags,
                                          const char* fe_username, uint32_t usrhdl);
std::vector<uint8_t> api_build_send_request(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid, uint32_t flags,
                                            const char* fe_username, uint32_t usrhdl, const char* msgfmt,
                                            const void* data, uint32_t len);
std::vector<uint8_t> api_build_reply_fixed(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid, uint32_t flags);
std::vector<uint8_t> api_build_reply_request(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid, uint32_t flags,
                                             const char* msgfmt, const void* data, uint32_t len);
// Accept or reject (56 bytes).
std::vector<uint8_t> api_build_vote_request(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid, uint32_t flags,
                                            uint32_t reason);
// A broadcast (codes 6 and 15): the event number and the recipient name
// pattern (at most 30 characters, zeros when none), then the message.
#define API_BROADCAST_FIXED_LEN 56u
std::vector<uint8_t> api_build_broadcast_fixed(const api_app2acp_msg_hdr_t& hdr, uint8_t evtnum, const char* rcpnam);
std::vector<uint8_t> api_build_broadcast_request(const api_app2acp_msg_hdr_t& hdr, uint8_t evtnum, const char* rcpnam,
                                                 const char* msgfmt, const void* data, uint32_t len);
// A server's acknowledgement of an accepted transaction (48 bytes).
std::vector<uint8_t> api_build_acktx_request(const api_app2acp_msg_hdr_t& hdr, const qbx_tid_t& tid);

// The format of a message and its length: a format the type registry does
// not read, or one of 8192 bytes or more, gives QBX_STS_INVMSGFMT; a length
// outside the format's derived length d to the multiple of 8 below d plus 8
// gives QBX_STS_INVDSDEF. No format: QBX_STS_OK. A refusal is traced in
// the words of the call that checks (`caller`).
enum api_msgfmt_caller_t { api_msgfmt_send, api_msgfmt_reply, api_msgfmt_broadcast };
qbx_status_t api_check_msgfmt(const char* msgfmt, uint32_t msglen, api_msgfmt_caller_t caller = api_msgfmt_send);

// Every message from the engine to an application: this header, then
// `msglen` bytes of data.
typedef struct api_acp2app_msg_t {
  uint32_t channel;
  uint32_t fac_id;
  int32_t msgtype;  // the status block the application receives, from here
  uint32_t usrhdl;
  uint32_t msglen;
  qbx_tid_t tid;
  uint8_t evtnum;
  uint8_t align[3];  // to here
  uint32_t kr_id;
  uint32_t first_enq_nr;
} api_acp2app_msg_t;
// The status and reason of an accepted, rejected, opened or closed message.
typedef struct api_status_data_t {
  qbx_status_t status;
  uint32_t reason;
} api_status_data_t;
typedef struct api_acp2app_status_data_msg_t {
  api_acp2app_msg_t hdr;
  api_status_data_t status_data;
} api_acp2app_status_data_msg_t;
// Where the process's counter block lies in the node's counter pages.
typedef struct api_process_counter_dsc_t {
  uint32_t page_number;
  uint32_t page_offset;
} api_process_counter_dsc_t;
// The opened message: its counter page is not counted in `msglen`.
typedef struct api_acp2app_open_channel_msg_t {
  api_acp2app_msg_t hdr;
  api_status_data_t status_data;
  api_process_counter_dsc_t process_counter;
} api_acp2app_open_channel_msg_t;
// The data of a block of transaction ids (the header's `tid` is its base).
typedef struct api_msg_get_tid_t {
  uint32_t tid_blk_mask;
} api_msg_get_tid_t;

// A message from the engine: the fixed part and where its data lies.
struct ApiEngineMsg {
  uint32_t channel = 0;
  uint32_t fac_id = 0;
  int32_t msgtype = 0;
  uint32_t usrhdl = 0;
  uint32_t msglen = 0;
  qbx_tid_t tid{};
  uint8_t evtnum = 0;
  const uint8_t* data = nullptr;
};

// Decodes a message from the engine; false when its data length does not fit
// the bytes received.
bool api_decode_engine_msg(const void* body, size_t len, ApiEngineMsg* out);

// The 68-byte message that ends a channel with a status.
void api_build_closed_msg(uint32_t channel, qbx_status_t status, uint8_t out[68]);
// The 68-byte status message (api_acp2app_status_data_msg_t): the channel,
// the facility, a status block of zeros but for the message type and a
// length of 8, then the status and the reason.
void api_build_status_data_msg(uint32_t channel, uint32_t fac_id, int32_t msgtype, qbx_status_t status,
                               uint32_t reason, uint8_t out[68]);

// The engine's answers to an application's open (the routing core calls
// them): the opened message with the process's counter page and slot, or
// the closed message with the failure.
void api_send_open_channel_2_app(uint32_t channel, bool server, uint32_t ipchdl, uint32_t fac_id, uint32_t page_number,
                                 uint32_t page_offset, qbx_status_t status);
void api_send_close_channel_2_app(uint32_t channel, bool server, uint32_t ipchdl, uint32_t fac_id, qbx_status_t status);
// A status message of type `msgtype` to a channel (a server's when
// `server_chan`).
void api_send_status_data_2_app(uint32_t channel, bool server_chan, uint32_t ipchdl, uint32_t fac_id, int32_t msgtype,
                                qbx_status_t status, uint32_t reason);
// Any other message to an application's channel, given in pieces that end
// with a null piece: written at once, or queued behind the channel's
// waiting messages. `flags` is the kind of the channel's queue: 1 a client
// channel, 0 any other.
void api_send_acp_msg_to_app(uint32_t fac_id, uint32_t flags, uint32_t ipchdl, uint32_t channel,
                             const ipc_msg_array_t* msgarray_ptr);
// The same for a message whose header and data were built whole, to a
// channel of the kind its open said.
void api_send_acp_bytes_to_app(uint32_t ipchdl, uint32_t channel, const void* msg, size_t len);
// The same with the facility `fac_id` in bytes 4 to 7 of the header, put
// there on the way out (the caller's bytes are not changed or copied).
void api_send_acp_msg_of_fac_to_app(uint32_t ipchdl, uint32_t channel, uint32_t fac_id, const void* msg, size_t len);
// The same for a message given in pieces, ending with a null piece.
void api_send_acp_msg_pieces_to_app(uint32_t ipchdl, uint32_t channel, const ipc_msg_array_t* pieces);
// Whether the fullest delivery queue of a facility's channels of a kind (0
// servers, 1 clients) is full; a queue found full too often has its channel
// closed by force and counts as not full.
bool api_fac_send_waitq_full(uint32_t fac_id, int kind);
// A facility's entry is about to be freed (called by the network
// configuration): the records of its channels' queues let it go.
extern "C" void api_facility_deleted(struct ncf_fdb_t* fdb);
// Creates the delivery queues and listens to the events that drain and
// remove them (run at the engine's start).
void api_init_send_msg_waitq(void);
// The callbacks of those events: the IPC layer can send again, a link to
// an application was lost, a channel was closed.
qbx_status_t api_cb_acp_ipc_can_send(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t api_cb_acp_app_has_died(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t api_cb_app2acp_close_channel(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
// The engine's handlers of information requests (code 18) and of requests
// to set information (code 19).
qbx_status_t api_cb_app2acp_request_info(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t api_cb_app2acp_set_info(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
