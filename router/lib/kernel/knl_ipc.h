// IPC between the processes of one node: each process owns a listener; a
// message is a 24-byte header in host byte order and a body of at most
// 65000 bytes, posted at the receiver as the event that the header names.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/knl_net.h"

#ifdef __cplusplus
extern "C" {
#endif

#define IPC_MAX_BODY 65000
#define IPC_EVT_CONNECT_REQ 1
#define IPC_EVT_LOST 3
#define IPC_EVT_DRAINED 4
#define KNL_EVT_IPC_WRDY 27
#define KNL_EVT_IPC_RRDY 28
#define KNL_EVT_IPC_CLOSE 41
// The listener takes connections again after accept ran out of descriptors.
#define KNL_EVT_IPC_ACCEPT_RESUME 42

typedef struct ipc_msg_hdr_t {
  int32_t pdu_len;
  int32_t sndpid;
  uint32_t sndref;
  int32_t sbs;
  uint32_t evtcod;
  uint32_t msglen;
} ipc_msg_hdr_t;

typedef struct ipc_msg_t {
  ipc_msg_hdr_t hdr;
  uint8_t body[IPC_MAX_BODY];
} ipc_msg_t;

typedef struct ipc_msg_array_t {
  const void* msgptr_p;
  uint32_t msglen;
} ipc_msg_array_t;

extern char knl_our_system_name[255];

// Upper layer.
void ipc_first_call(void);
void ipc_last_call(void);
void ipc_disable(void);
uint32_t ipc_get_handle(void);
uint32_t ipc_get_lock(void);
qbx_status_t ipc_send_n(int32_t sbs, uint32_t evtcod, const ipc_msg_array_t* msgarrayp, int mode, uint32_t rcvpid,
                        uint32_t rcvlock);
qbx_status_t ipc_send(int32_t sbs, uint32_t evtcod, const void* msgptr, uint32_t msglen, int mode, uint32_t rcvpid,
                      uint32_t rcvlock);
qbx_status_t ipc_connect_acc(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
// Declares that other processes may send the event (sbs, evtcod) over IPC.
// A received message for any event not declared ends its connection: the
// kernel's and IPC's own events carry addresses and are never declared.
void ipc_allow_event(int32_t sbs, uint32_t evtcod);
// As ipc_allow_event, for a request whose body names, at byte `offset`, the
// IPC handle that its answers go to: a message that names any handle but
// that of the connection it came on is dropped and ends the connection, so
// that answers always go back where the request came from.
void ipc_allow_event_naming_sender(int32_t sbs, uint32_t evtcod, uint32_t offset);
// The user id of the process that sent the IPC message whose body an event
// handler was given: 1 and the id, or 0 when it is not known.
int ipc_sender_uid(const void* msgptr, uint32_t* uid);
// The peer handle of the connection a message body came on (1), or 0 when
// the connection had not said who it is.
int ipc_sender_handle(const void* msgptr, uint32_t* handle);

// Lower layer.
void knl_ipc_first_call(int32_t psbs, uint32_t pevtcod);
uint32_t knl_ipc_get_handle(void);
uint32_t knl_ipc_get_lock(void);
qbx_status_t knl_ipc_init_connect(uint32_t rcvpid, uint32_t rcvlock, knl_handle_t** ret_io_han);
// 1 while a connection with the process of IPC handle `handle` is open.
int knl_ipc_connected(uint32_t handle);
qbx_status_t knl_ipc_write_block(knl_handle_t* io_han, const ipc_msg_hdr_t* hdr, const ipc_msg_array_t* msgarrayp);
qbx_status_t knl_ipc_write_nonblock(knl_handle_t* io_han, const ipc_msg_hdr_t* hdr,
                                    const ipc_msg_array_t* msgarrayp);
void knl_ipc_start_nb_socket_write(void);
void knl_ipc_connect_acc(knl_handle_t* listener);
qbx_status_t knl_ipc_wrdy(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t knlipc__rrdy(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t knlipc__close(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
void knl_ipc_ioblock(void);
void knl_ipc_iounblock(void);
void knl_ipc_wakeup(void (*user_handler)(void));
void knl_ipc_set_async(int sd);
void knl_ipc_last_call(void);
// How long the last call's flush of a connection waits for its peer to take
// more of the unsent bytes (milliseconds): a peer that reads nothing more
// does not hold the process's end.
extern int knl_ipc_last_flush_wait_ms;
void knl_ipc_reset_proc_table(void);
void knl_ipc_flush_link_events(void);
uint32_t knlipc_get_my_ref(void);
void knl_ipc_allow_event(int32_t sbs, uint32_t evtcod);
void knl_ipc_allow_event_naming_sender(int32_t sbs, uint32_t evtcod, uint32_t offset);
int knl_ipc_event_allowed(int32_t sbs, uint32_t evtcod);
// IPC connections beyond this many are refused when they are accepted, so
// that links, files and the engine's own connections keep their handles.
#define KNL_IPC_MAX_CONNECTIONS (KNL_IO_MAX_HANDLES - 128)

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(ipc_msg_hdr_t) == 24, "IPC header is 24 bytes");
static_assert(sizeof(ipc_msg_t) == 65024, "IPC output buffer is 65024 bytes");
#endif
