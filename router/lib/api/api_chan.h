// Channels of an application: the channel table, the argument checks of the
// exported calls and the requests they send to the engine.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define API_MAX_CHANNELS 256
#define API_MAX_KEYSEGS 20
#define API_MAX_KEYLEN 64000u
#define API_NAME_FIELD 31

// Event codes of the application interface.
enum {
  API_EVT_ACP2APP_MSG = 1,
  API_EVT_APP2ACP_OPEN_CLIENT = 2,
  API_EVT_APP2ACP_CLOSE_CLIENT = 3,
  API_EVT_APP2ACP_ACCEPT_CLIENT = 4,
  API_EVT_APP2ACP_REJECT_CLIENT = 5,
  API_EVT_APP2ACP_BROADCAST_CLIENT = 6,
  API_EVT_APP2ACP_START = 7,
  API_EVT_APP2ACP_SEND_FIRST = 8,
  API_EVT_APP2ACP_SEND_STARTED = 9,
  API_EVT_APP2ACP_SEND_NEXT = 10,
  API_EVT_APP2ACP_OPEN_SERVER = 11,
  API_EVT_APP2ACP_CLOSE_SERVER = 12,
  API_EVT_APP2ACP_ACCEPT_SERVER = 13,
  API_EVT_APP2ACP_REJECT_SERVER = 14,
  API_EVT_APP2ACP_BROADCAST_SERVER = 15,
  API_EVT_APP2ACP_REPLY = 16,
  API_EVT_APP2ACP_ACKTX = 17,
  API_EVT_APP2ACP_GET = 18,
  API_EVT_APP2ACP_SET = 19,
  API_EVT_APP2ACP_GET_CREDIT = 20,
  API_EVT_APP2ACP_GET_TID = 21,
  // Raised in the command server when a message of the engine is queued.
  API_EVT_ACP2CSV_MSG = 22
};

// Same layout as the public qbx_keyseg_t.
typedef struct api_keyseg_t {
  int32_t ks_type;
  uint32_t ks_length;
  uint32_t ks_offset;
  const void* ks_lo_bound;
  const void* ks_hi_bound;
} api_keyseg_t;

// Same layout as the public qbx_msgsb_t.
#pragma pack(push, 4)
typedef struct api_msgsb_t {
  int32_t msgtype;
  void* usrhdl;
  uint32_t msglen;
  qbx_tid_t tid;
  uint8_t evtnum;
  uint8_t spare[3];
} api_msgsb_t;
#pragma pack(pop)

// Header of every request to the engine (20 bytes).
typedef struct api_app2acp_msg_hdr_t {
  uint32_t pid;
  uint32_t ipchdl;
  uint32_t channel;
  uint32_t seq_nr;
  uint32_t fac_id;
} api_app2acp_msg_hdr_t;

// The open request of a channel (codes 2 and 11), 648 bytes; the key
// segments' headers (12 bytes each), their low bounds and then their high
// bounds follow it.
typedef struct api_msg_open_t {
  api_app2acp_msg_hdr_t hdr;
  uint32_t flags;
  char facnam[API_NAME_FIELD];
  char chanam[API_NAME_FIELD];
  uint8_t qbx_evtnum[255];
  uint8_t user_evtnum[255];
  char access[API_NAME_FIELD];
  uint8_t align;
  uint32_t numseg;
  uint8_t dtx_log_id[16];
} api_msg_open_t;

// Checks of qbx_open_channel, in the order the call makes them.
qbx_status_t api_check_open_flags(uint32_t flags);
qbx_status_t api__check_evtnumlist(const uint8_t* pevtnum);
// Sets the router and user event bits (32 bytes each) from a checked list.
void api__add_evtnums_to_bitset(const uint8_t* pevtnum, uint8_t* qbx_bitset, uint8_t* user_bitset);
// Checks the key segments; *numseg becomes 0 for a call-out server.
qbx_status_t api_check_keysegs(uint32_t flags, uint32_t* numseg, const api_keyseg_t* pkeyseg, uint32_t* total_len);

// Allocated and open: QBX_STS_OK; else QBX_STS_INVCHANNEL / QBX_STS_CHANOTOPE.
qbx_status_t api__channel_open(uint32_t channel);

// The engine's status as this process sees it.
qbx_status_t api__refresh_acp_status(void);
// Ends the polling thread (last call); it ends between two polls.
void api_stop_polling(void);
// The receive calls of the process that wait for the engine now.
uint32_t api_receive_calls_waiting(void);
// The command program, command server and engine run their own event loop.
int api_in_command_process(void);
// The IPC link to a peer was lost: when the peer is the engine, every later
// call fails until the shared parameters name another engine.
qbx_status_t api__cb_ipc_lost(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
// A message of the engine to this process (API event 1): queued for the
// receive calls, or dropped when its channel is not the one it was sent to.
qbx_status_t api_cb_acp2app_app_message(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
// The stored status, evaluated again while it is a failure.
qbx_status_t api__get_acp_status(void);
// The message types 0 to 15 of the engine's messages, each with its symbol
// and comment, for traces.
typedef struct {
  const char* symbol;
  const char* comment;
} api_qbx_mt_text_t;
extern const api_qbx_mt_text_t api_qbx_mt_texts[16];
// The symbol of a message type from the engine, for traces.
const char* api_qbx_mt_xxxx_symbol(int32_t mt);

// Distributed-transaction hooks, called as a first message, an opened
// channel, a server's accepted outcome and a rejected transaction are
// delivered. No transaction coordinator takes part here: each answers
// QBX_STS_OK and changes nothing.
qbx_status_t api__process_dtx_start(uint32_t channel, const qbx_tid_t* tid);
qbx_status_t api__process_dtx_open(uint32_t channel);
qbx_status_t api__process_dtx_commit(uint32_t channel, const qbx_tid_t* tid);
qbx_status_t api__process_dtx_rollback(uint32_t channel, const qbx_tid_t* tid);

// The current interface's start and error text, behind the exported
// qbx_start_tx and qbx_error_text (which take their older forms in a
// process that declared through the older interface).
qbx_status_t qbx_start_tx_v3(uint32_t channel, uint32_t flags, uint32_t timoutms, uint32_t joinchan);
// The text of a status; a message that takes arguments comes without the
// places they would fill.
const char* qbx_error_text_v3(qbx_status_t status);

// The exported calls the older interface and the tests are built on.
qbx_status_t qbx_open_channel(uint32_t* pchannel, uint32_t flags, const char* facnam, const char* chanam,
                              const uint8_t* pevtnum, const char* access, uint32_t numseg,
                              const api_keyseg_t* pkeyseg);
qbx_status_t qbx_close_channel(uint32_t channel, uint32_t flags);
qbx_status_t qbx_set_user_handle(uint32_t channel, void* usrhdl);
qbx_status_t qbx_send_to_server(uint32_t channel, uint32_t flags, const void* pmsg, uint32_t msglen,
                                const char* msgfmt);
qbx_status_t qbx_reply_to_client(uint32_t channel, uint32_t flags, const void* pmsg, uint32_t msglen,
                                 const char* msgfmt);
qbx_status_t qbx_accept_tx(uint32_t channel, uint32_t flags, uint32_t reason);
qbx_status_t qbx_reject_tx(uint32_t channel, uint32_t flags, uint32_t reason);
qbx_status_t qbx_broadcast_event(uint32_t channel, uint32_t flags, const void* pmsg, uint32_t msglen, uint8_t evtnum,
                                 const char* rcpnam, const char* msgfmt);
qbx_status_t qbx_get_tid(uint32_t channel, uint32_t flags, qbx_tid_t* ptid);
qbx_status_t qbx_set_wakeup(void (*wu_rou)(void));

// Exported calls that the command interface makes itself.
qbx_status_t qbx_request_info(uint32_t* pchannel, uint32_t flags, const char* infcla, const char* selitm,
                              const char* selval, const char* getitms);
qbx_status_t qbx_receive_message(uint32_t* pchannel, uint32_t flags, const uint32_t* prcvchan, void* pmsg,
                                 uint32_t maxlen, uint32_t timoutms, api_msgsb_t* pmsgsb);

// The command server's use: no call waits for the engine. Before a
// transaction starts, *need_acp tells whether a block of ids had to be asked
// for (its arrival is taken with api_get_tid_allocation_message, which
// answers QBX_STS_TIMOUT while it has not come). api_shutdown forgets every
// channel and the engine, after the engine was lost, and takes the counters
// back into the process's private block.
void api_set_active_in_comserver(void);
qbx_status_t api_prepare_for_tid_creation(int* need_acp);
qbx_status_t api_get_tid_allocation_message(uint32_t flags, uint32_t timoutms);
void api_shutdown(void);

// The process's interface state, under the global lock.
// The interface is started (api__startup), until the last channel is
// closed, api_shutdown or the last calls.
extern bool g_api_bInitialised;
// The own IPC handle, the one the engine answers to.
extern uint32_t g_api_our_ipchdl;
// The process's frontend user name, read when the interface starts.
extern char g_api_fe_username[21];
// The engine's process id, IPC handle and IPC lock value as its shared
// parameters name them; 0 while they are to be read again.
extern uint32_t g_api_AcpPid, g_api_AcpIpcHdl, g_api_AcpIpcLock;
// The engine whose link was lost.
extern uint32_t g_api_dead_acp_pid, g_api_dead_acp_ipchdl;
// The engine's status as last evaluated.
extern qbx_status_t g_acpsts;
// A message of the engine was queued, or its link lost: a poll ends.
extern bool msg_from_acp_rcvd;
// The polling thread (none yet, or forgotten with its engine) and the
// application's wake-up routine.
extern struct knl_thr_thread_t* polling_thread_id;
extern void (*g_api_wakeup_routine)(void);
// The library runs inside the command server: its calls never wait.
extern bool g_api_active_in_comserver;

#ifdef __cplusplus
}  // extern "C"

// The global interface lock held for one call of the interface, with the
// IPC layer's wake-up held off meanwhile: every exported call and the
// polling thread touch the process's router state only under it. Calls
// may nest; a wait inside one lets the lock go however often it was taken.
class ApiCallLock {
 public:
  ApiCallLock();
  ~ApiCallLock();
  ApiCallLock(const ApiCallLock&) = delete;
  ApiCallLock& operator=(const ApiCallLock&) = delete;
};

static_assert(sizeof(api_app2acp_msg_hdr_t) == 20, "request header");
static_assert(sizeof(api_msgsb_t) == 4 + sizeof(void*) + 4 + 28 + 4, "status block");
#endif
