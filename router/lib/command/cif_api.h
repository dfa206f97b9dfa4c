// The operator's calls of the channel interface: the command server holds
// the channels that its windows open, keeps one descriptor per channel,
// parks the calls that cannot complete now and makes them again when the
// engine sends something.
#pragma once

#include <stdint.h>

#include "router/lib/api/api_chan.h"
#include "router/lib/command/cif_req.h"
#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CIFAPI_DEFAULT_CHANNEL_NAME "QBX$DEFAULT_CHANNEL"
#define CIFAPI_MAX_MSG 64000u
#define CIFAPI_MAX_RCV_CHANNELS 64

typedef enum cif_channel_type_t { server_chnl = 0, client_chnl = 1 } cif_channel_type_t;

typedef struct cif_channel_dsc_t {
  uint32_t channel_id;
  uint32_t term_id;  // 0: opened with GLOBAL_NAME, seen by every window
  uint32_t ipchdl;
  char qbx_chanam[33];
  char channel_name[33];
  cif_channel_type_t channel_type;
} cif_channel_dsc_t;

typedef enum cif_routine_t {
  cifapiarn_accept_tx = 0,
  cifapiarn_broadcast_event = 1,
  cifapiarn_close_channel = 2,
  cifapiarn_error_text = 3,
  cifapiarn_get_tid = 4,
  cifapiarn_open_channel = 5,
  cifapiarn_receive_message = 6,
  cifapiarn_reject_tx = 7,
  cifapiarn_reply_to_client = 8,
  cifapiarn_request_info = 9,
  cifapiarn_send_to_server = 10,
  cifapiarn_set_info = 11,
  cifapiarn_set_user_handle = 12,
  cifapiarn_set_wakeup = 13,
  cifapiarn_start_tx = 14,
  cifapiarn_enq_tx = 15
} cif_routine_t;

typedef struct cif_api_routine_dsc_t {
  const char* routine_name;  // "" ends the table
  qbx_status_t (*action_routine)(void);
} cif_api_routine_dsc_t;

extern const cif_api_routine_dsc_t g_cif_api_routine_dsc[];

// The commands (each reads the parsed command and reports through status
// messages).
qbx_status_t cifapi_call_api_routine(void);
qbx_status_t cifapi_pause(void);
qbx_status_t cifapi_open_channel(void);
qbx_status_t cifapi_request_info(void);
qbx_status_t cifapi_close_channel(void);
qbx_status_t cifapi_set_user_handle(void);
qbx_status_t cifapi_get_tid(void);
qbx_status_t cifapi_error_text(void);
qbx_status_t cifapi_show_channel(void);
qbx_status_t cifapi_start_tx(void);
qbx_status_t cifapi_send_to_server(void);
qbx_status_t cifapi_reply_to_client(void);
qbx_status_t cifapi_broadcast_event(void);
qbx_status_t cifapi_accept_tx(void);
qbx_status_t cifapi_reject_tx(void);
qbx_status_t cifapi_receive_message(void);

// The routine of the table that `word` selects for CALL: its index, or -1
// when none (UNRROUNAM) and -2 when several (AMBROUNAM) contain it.
int cifapi__match_routine(const char* word);

// Channel descriptors.
int cifapi__legal_channel_name(const char* name);
cif_channel_dsc_t* cifapi__create_channel(const char* name, uint32_t channel_id, const char* recipient,
                                          uint32_t term_id, cif_channel_type_t type);
cif_channel_dsc_t* chndscptr_from_channel_name(const char* pattern);
cif_channel_dsc_t* cifapi__chndscptr_from_chan_id(uint32_t channel_id);
uint32_t cifapi__id_from_channel_name(const char* name);
void cifapi__delete_channel_desc(cif_channel_dsc_t* dsc);
int cifapi_has_open_channels(void);

// Labelled output lines: " label(14) value[\t(note)]".
void cifapi_write_label_str_str(const char* label, const char* value, const char* note);
void cifapi_write_label_str(const char* label, const char* value);
void cifapi_write_label(const char* label);
void cifapi_write_label_int(const char* label, long number);
void cifapi_write_label_str_int(const char* label, const char* value, long number);
void cifapi_write_label_int_str(const char* label, long number, const char* note);

// One field of a typed message: 1 when converted into `dest` (and its item
// added to `format` when not null), 0 after a reported error.
int cifapi__add_next_msg_part(uint8_t* dest, int data_type, uint32_t length, const char* value, char* format,
                              size_t format_size);

// Printing of a received message.
void cifapi__print_received_msg(const char* channel_name, const api_msgsb_t* msgsb, const void* msg);
void cifapi__print_msgsb(const api_msgsb_t* msgsb);
void cif_make_dump_line(uint32_t* offset, const uint8_t** byte, uint32_t* left, uint32_t per_line, char* line,
                        size_t line_size);
void cif__hex64(char* out, uint64_t value);

// Start and end of the support in the command server, and its clean-ups.
void cifapi_first_call(void);
void cifapi_last_call(void);
// Between two passes of the command server's main loop: handles what the
// engine sent meanwhile (held calls made again, parked receives polled).
void cifapi_main_loop_pass(void);
void cifapi_cleanup_after_prc_death(uint32_t lost_ipchdl);
void cifapi_cleanup_after_acp_death(void);
// A request is about to be freed: parked calls holding it are forgotten.
void cifapi_forget_request(const cif_cmd_req_t* req);
// Number of parked calls.
int cifapi_pending_calls(void);

#ifdef __cplusplus
}  // extern "C"
#endif
