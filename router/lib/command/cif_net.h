// Network forms of the command server's requests, responses and node ids,
// as they travel on the links between the command servers of two nodes:
// fields in description order, packed, integers little-endian. Every
// decoder checks its input against the length received.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "router/lib/command/cif_req.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_netid.h"

// Version word of a response's network form.
#define CIF_NET_RSP_VERSION 19960801u
// A request whose command with its NUL fits this many bytes travels in the
// short form.
#define CIF_NET_SHORT_COMMAND 5000u
#define CIF_NET_SHORT_REQ (CIF_CMD_FIXED_PART + CIF_NET_SHORT_COMMAND)
#define CIF_NET_ID_LEN 80u
// The most data a response may carry: it is passed on to the command
// program as one local message of the record and its data.
#define CIF_NET_RSP_MAX_DATA (IPC_MAX_BODY - CIF_RSP_SIZE)

// Whether a request code is one a command server runs (0 to 3).
bool cif_request_code_known(int32_t code);
// Whether a reply code is one a command program takes (0 to 3).
bool cif_reply_code_known(int32_t code);

// The short (5356 bytes) or the full (16356 bytes) form of a request.
std::vector<uint8_t> cif_net_encode_request(const cif_cmd_req_t& req);
// A request in either form: false when shorter than the fixed part with a
// command, when the command's NUL is not among the bytes received, or when
// its request code is not one a command server runs.
bool cif_net_decode_request(const void* buf, size_t len, cif_cmd_req_t* out);

// A response with its data (the data follow the 200-byte record).
std::vector<uint8_t> cif_net_encode_response(const cif_cmd_rsp_t& rsp, const void* data, uint32_t len);
// False for less than 200 bytes, another version word, a data length other
// than the bytes that follow the record or over CIF_NET_RSP_MAX_DATA, or a
// reply code a command program does not take.
bool cif_net_decode_response(const void* buf, size_t len, cif_cmd_rsp_t* rsp, std::string* data);

// A node id as connect and accept data (80 bytes).
void cif_net_encode_id(const knl_net_full_id_t& id, uint8_t out[CIF_NET_ID_LEN]);
// False unless exactly 80 bytes whose size field says 78.
bool cif_net_decode_id(const void* buf, size_t len, knl_net_full_id_t* id);
