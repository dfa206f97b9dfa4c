// Command server requests and responses as they travel between processes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CIF_VERSION 19961017u
#define CIF_CMD_FIXED_PART 356u
#define CIF_CMD_MAX 16000u
#define CIF_RSP_SIZE 200u

enum { cif_req_aurevoir = 0, cif_req_sample = 1, cif_req_srv_cmd = 2, cif_req_acp_cmd = 3 };
enum { cif_rsp_aurevoir = 0, cif_rsp_sample = 1, cif_rsp_text = 2, cif_rsp_final = 3 };

// Events of the command interface (subsystem 22).
enum {
  CIF_EVT_COMMAND = 0,
  CIF_EVT_SRV_RSP = 1,
  CIF_EVT_ACP_RSP = 2,
  CIF_EVT_IDLE_TIMEOUT = 3,
  CIF_EVT_WATCHDOG = 4,
  // The operator's channel calls: a parked receive's time-out, the check
  // for windows that are gone.
  CIF_EVT_API_TIMEOUT = 5,
  CIF_EVT_API_WINDOW_CHECK = 6,
  // Links between the command servers of two nodes.
  CIF_EVT_NET_CREATE = 7,
  CIF_EVT_NET_CONNECT = 8,
  CIF_EVT_NET_ACCEPT = 9,
  CIF_EVT_NET_WRITE = 10,
  CIF_EVT_NET_READ = 11,
  CIF_EVT_NET_CLOSE = 12,
  CIF_EVT_NET_DELETE = 13,
  CIF_EVT_CONNECT_TIMEOUT = 14
};

typedef struct cif_cmd_hdr_t {
  uint32_t version;
  uint32_t request_id[2];
  char rq_node_name[80];
  uint32_t rq_ipchdl;
  char sr_node_name[80];
  uint32_t term_id;
  uint32_t rq_pid;
} cif_cmd_hdr_t;

typedef struct cif_cmd_req_t {
  cif_cmd_hdr_t header;
  char cmd_dev[80];
  uint32_t output_width;
  char default_dir[80];
  int32_t request_code;
  int32_t latest_error_code;
  char command[CIF_CMD_MAX];
} cif_cmd_req_t;

// The 200-byte response record; `data_ptr` is a 4-byte slot in messages,
// the data follow the record.
typedef struct cif_cmd_rsp_t {
  cif_cmd_hdr_t header;
  int32_t rsp_sts;
  int32_t reply_code;
  uint32_t data_len;
  uint32_t data_ptr;
} cif_cmd_rsp_t;

#ifdef __cplusplus
static_assert(sizeof(cif_cmd_hdr_t) == 184, "cif_cmd_hdr_t is 184 bytes");
static_assert(offsetof(cif_cmd_req_t, command) == CIF_CMD_FIXED_PART, "fixed part of a request");
static_assert(sizeof(cif_cmd_req_t) == 16356, "cif_cmd_req_t is 16356 bytes");
static_assert(sizeof(cif_cmd_rsp_t) == CIF_RSP_SIZE, "cif_cmd_rsp_t is 200 bytes");
}  // extern "C"
#endif
