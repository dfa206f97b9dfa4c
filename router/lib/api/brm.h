// The broadcast manager of the engine: events from applications go to the
// nodes of the next role, routers forward them to the nodes that have
// subscribers, and each destination node hands them to its matching
// channels. Messages between engines travel as queries without responses
// (dispatch code 3).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "router/lib/kernel/qbx_status.h"

// Routing of one hop: exactly one bit is set in a message.
enum : uint32_t {
  brm_backend_to_backend = 1u << 0,
  brm_backend_to_all_routers = 1u << 1,
  brm_router_to_all_backends = 1u << 2,
  brm_router_to_all_frontends = 1u << 3,
  brm_frontend_to_router = 1u << 4,
  brm_frontend_to_frontend = 1u << 5
};

// Roles of brm_create_event.
enum { BRM_FRONTEND_NODE = 0, BRM_ROUTER_NODE = 1, BRM_BACKEND_NODE = 2 };

// Builds and sends one event of a facility from a source role to a target
// role (a null format text and no data for a router event); a pair of roles
// no hop joins is an internal error.
struct ncf_fdb_t;
void brm_create_event(ncf_fdb_t* f, int source, int target, uint32_t event_number, const char* recip_spec,
                      const char* msgfmt, const void* data, uint32_t len, uint16_t message_type);

// Hands one event to one application channel: `routing_flag` 1 for a
// client channel, 0 for a server channel; no data for a router event.
void brm_create_channel_event(ncf_fdb_t* facility, uint32_t channel_id, uint32_t ipchdl, uint32_t event_number,
                              uint32_t routing_flag, const void* data_buffer, uint32_t data_length,
                              uint16_t message_type);

// Writes to the operator log that a broadcast left out a node whose link is
// backed up, at most once in 10 seconds.
void brm_report_blockage(void);

struct ncf_ndb_t;
// Sends a built message (header and data, `broadcast_data_len` bytes) to
// the nodes of a null-ended list, as one query.
void brm_query(ncf_ndb_t* const* router_list, const void* broadcast_info, uint32_t broadcast_data_len,
               ncf_fdb_t* facility);
// Forwards a message that came to this router to the nodes of the other
// side with channels that asked for it.
void brm_route_broadcast(const void* broadcast_info, uint32_t data_len, ncf_fdb_t* facility);

// Statuses of the broadcast manager (subsystem 21), registered at its first
// call.
#define BRM_MSGS(X)                                                                          \
  X(-1, FAIDELBRO, 4, "Failed to deliver broadcast message", 0)                                \
  X(0, NULL_CODE, 1, "NULL_MSG", 0)                                                            \
  X(1, NORMAL, 1, "Normal sucessful completion", 0)                                            \
  X(2, CREEVTS, 3, "CREEVT creating events %x,%x,%x,%x,s=%08ld,t=%08ld,d=%08ld,f=%08ld", 8)    \
  X(3, CRESEVT, 3, "CREEVT creating single event %0ld,s=%08ld,t=%08ld,d=%08ld,f=%08ld", 5)
enum {
#define BRM_STS_ENUM(num, code, sev, text, args) BRM_STS_##code = QBX_MAKE_STATUS(num, sev, 21),
  BRM_MSGS(BRM_STS_ENUM)
#undef BRM_STS_ENUM
};

#define BRM_HDR_LEN 44u
#define BRM_DSP_CODE 3u

// A broadcast message as received, every length checked.
struct brm_msg_t {
  uint32_t routing = 0;
  uint32_t event_number = 0;
  std::string recip_spec;
  uint16_t message_type = 0;
  std::string msgfmt;
  const uint8_t* user_data = nullptr;  // inside the received bytes
  uint32_t user_len = 0;
};

// Builds a message: the header, then (when there is data: a format text,
// an empty one too, or data) the format text with its NUL padded with zeros
// to a multiple of 4, then the data. A null format text and no data: the
// header alone (router events).
std::vector<uint8_t> brm_build_message(uint32_t routing, uint32_t event_number, const char* recip_spec,
                                       uint16_t message_type, const char* msgfmt, const void* data, uint32_t len);
// What a built message costs the flow-control credit of each node of its
// hop: the direction its routing names (5 frontend to router, 6 router to
// backends and backend to backend, 7 backend to routers, 8 router to
// frontends and frontend to frontend) and the length of its data (format
// text and user data) modulo 65536. False when it names no hop.
bool brm_credit_charge(const void* msg, size_t len, uint32_t* dir, uint32_t* charge);
// Decodes a message from a peer; false when anything does not fit: not
// exactly one routing bit, an event number above 255, a recipient without
// its NUL, a message type other than 5 or 6, a format text without its NUL
// or whose padding runs past the end.
bool brm_decode_message(const void* msg, size_t len, brm_msg_t* out);
// Whether a channel named `name` (empty when it has none) matches a
// recipient pattern: "*" any run of characters, "%" or "?" one, case
// counts; "*" matches every channel, an empty pattern only nameless ones.
bool brm_recipient_matches(const std::string& pattern, const std::string& name);

// The messages as the type registry knows them (2101 to 2103), registered
// at the first call.
enum { BRM_DT_ROUTING_INFO = 2101, BRM_DT_V3_MESSAGE = 2102, BRM_DT_V2_MESSAGE = 2103 };
struct brm_routing_info_t {
  uint32_t flag;  // one bit of the hop's routing
};
struct brm_v3_message_t {
  brm_routing_info_t routing;
  uint32_t event_number;
  char recip_spec[32];
  uint16_t message_type;
  uint16_t padding;
};
struct brm_v2_message_t {
  uint8_t v2_type;
  uint8_t v2_evt_mask[16];
  uint8_t reserved[3];
  uint32_t v2_evt_sts;
  uint32_t v2_evtnam_len;
  char v2_evtnam[32];
  uint32_t v2_data_len;
};
static_assert(sizeof(brm_v3_message_t) == BRM_HDR_LEN, "current header");

// The older form, for nodes of a version below 19940401: a 64-byte header
// (hop direction 0 to 3, a 128-bit event mask, status 1, the recipient's
// length (0 for "*") and its 32 characters, the data's length) and the user
// data; no message type and no format text travel.
#define BRM_V2_HDR_LEN 64u
static_assert(sizeof(brm_v2_message_t) == BRM_V2_HDR_LEN, "older header");
// How a node of another architecture reads what this node sends, and the
// other way (from ncf_marshal_action); null when it reads this node's form.
struct ddc_marshal_operation_t;
// The header of a current-form message for, or from, a node of another
// architecture (`op` from ncf_marshal_action: host to network for a node it
// goes to, network to host for one it came from), marshalled field by field
// as its registered type; the data after it is left as it is. False when the
// message is shorter than its header.
bool brm_marshal_header(const void* msg, size_t len, const ddc_marshal_operation_t& op, std::vector<uint8_t>* out);
// Builds the older form of a message; an event number of 128 or above has
// no bit in the older mask, which then stays empty. False when, for a node
// of another architecture (`op`), the format text is no valid description
// or the user data is shorter than what it describes. For such a node the
// header is marshalled as its registered type and the user data by its
// format text (copied when the text is empty).
bool brm__cnvrt_to_v2(const brm_msg_t& m, std::vector<uint8_t>* out, const ddc_marshal_operation_t* op = nullptr);
// The same as the query/response manager's conversion for an older node:
// the current message `msg` in that node's older form in `out` (room for
// *outlen bytes; *outlen becomes the length). QBX_STS_INVMSGFMT when the
// message has no older form for the node; it then does not go to it.
qbx_status_t brm__cnvrt_to_v2(ncf_ndb_t* ndb, void* par, int dtype, const void* msg, uint32_t len, void* out,
                              uint32_t* outlen);
// Reads an older node's message into the current form; false when it does
// not fit the bytes received: shorter than its header, a direction above
// 3, no event bit, a recipient of 32 or more characters or with a NUL, or
// more data than received. Events 96 to 113 become router events, all
// others user events. For a node of another architecture (`op`) the header
// is unmarshalled first.
bool brm__cnvrt_from_v2(const void* msg, size_t len, std::vector<uint8_t>* out,
                 const ddc_marshal_operation_t* op = nullptr);

