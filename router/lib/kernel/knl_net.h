// Kernel I/O handles: the handle behind every socket, pipe and file channel,
// the self-relative queues that hold handles, and the queue of all handles
// that the I/O poll walks.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/knl_sock.h"
#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// A link of a self-relative queue: signed byte distances from this element
// to the next (forward) and previous (backward) one. An empty header points
// to itself; an element with a backward link of 0 belongs to no queue.
typedef struct knl_queue_t {
  intptr_t flink;
  intptr_t blink;
} knl_queue_t;

// Network events last reported for a handle in event mode: a bit per
// operation and the error code of each.
typedef struct knl_net_events_t {
  uint32_t lNetworkEvents;
  int32_t iErrorCode[6];
} knl_net_events_t;

// A link handle: the handle and its magic when it was handed out. Its last
// word fills the handle to its alignment and is always 0, so that a handle
// made anywhere and copied whole holds no stray bytes.
struct knl_handle_t;
typedef struct knl_net_handle_t {
  struct knl_handle_t* io_han;
  uint32_t magic;
  uint32_t unused = 0;
} knl_net_handle_t;
// The handle's registered type: the two fields above, at the handle's size.
#define KNL_DT_NET_HANDLE 1615

typedef struct knl_net_event_t {
  knl_net_handle_t knlhdl;
  void* usrhdl;
  qbx_status_t status;
  void* datptr;
  uint32_t datlen;
} knl_net_event_t;

struct v_socket;

typedef struct knl_handle_t {
  knl_queue_t qentry;  // in io_han_queue; first, so the element is the handle
  knl_queue_t data_queue;
  knl_queue_t lis_queue;
  knl_queue_t command_queue;
  uint32_t registered_for;
  int32_t sd;     // socket or file descriptor; -1 when none
  int32_t index;  // slot in the handle table
  int32_t prot;
  struct knl_handle_t* listl_p;
  int32_t type;
  char* objname;
  char* nodename;
  uint32_t port;
  uint32_t lock;
  void* uhdl;
  uint32_t revt;
  int32_t rsbs;
  void* wuhdl;
  uint32_t wevt;
  int32_t wsbs;
  uint32_t sevt;
  int32_t ssbs;
  uint32_t knl_cfl;
  uint8_t partner[16];
  uint8_t vnp_partner[44];
  void* event;  // event-mode registration marker; null when none
  int32_t event_index;
  uint32_t net_event_mask;
  knl_net_events_t net_events;
  knl_net_event_t evtblk;
  uint8_t lenbuf[4];
  int32_t msglen;
  void* msgptr;
  int32_t bufsiz;
  int32_t curlen;
  int32_t wlen;
  int32_t wleft;
  void* wptr;
  uint8_t wlenb[4];
  void* cdat;
  int32_t clen;
  uint32_t magic;
  int32_t con_pid;
  uint32_t sel_opt;
  struct v_socket* vsocket;  // null when none
  int32_t typ, sts, pip_flg, pip, pif, sd_in;
  void* hptr;
  int32_t hlen;
  void* rptr;
  int32_t rlen;
  int32_t pid;
  int32_t wpending;
  int32_t send_rejected;
  int32_t open_flags;
  char* filename;
  // An IPC connection another process opened to this one (not one this
  // process opened to a listener).
  int32_t ipc_accepted;
} knl_handle_t;

// The queue of all live handles.
extern knl_queue_t io_han_queue;

// Queue primitives: insert at the head / tail (2 when the queue was empty
// before, else 0); remove an element (3 when it belongs to no queue, 2 when
// the queue is empty afterwards, else 0).
int insqhi(knl_queue_t* entry, knl_queue_t* queue);
int insqti(knl_queue_t* entry, knl_queue_t* queue);
int remqr(knl_queue_t* entry, knl_queue_t** removed_entry);
// Takes the head entry off `queue` into `entry`: 3 when the queue was empty
// (no entry), 2 when it took the last one, else 0.
int remqhi(knl_queue_t* queue, knl_queue_t** entry);
// The element after `entry` in its queue (the header when at the end).
knl_queue_t* knl_queue_next(knl_queue_t* entry);

void knl_net_first_call(void);
// Its steps: loading the socket library (the version it offers), and VNXnet
// with the I/O poll mode.
uint16_t knl__WSAStartup(void);
void knl_net_init_aux_transports(void);
// Registers the node id types (1601, 1614).
void knl_net_define_types(void);
// Free entries of the handle table. Connections that peers open are refused
// (closed as they are accepted) when fewer than KNL_NET_HANDLES_RESERVED are
// left, so that a flood never ends the process at the table's end.
int knl_net_handles_left(void);
#define KNL_NET_HANDLES_RESERVED 16

// Link layer (all link operations return at once; completions are events
// carrying a knl_net_event_t).
#define KNL_NET_NO_SBS 29
#define KNL_NET_BUFSIZ 65535
#define KNL_NET_MAX_FRAME 65465
// KNL event codes of the link layer.
enum {
  KNL_EVT_CONNECT_IND = 1, KNL_EVT_CONNECT_DATA = 2, KNL_EVT_REJECT_DATA = 3, KNL_EVT_SERVER_PORT = 4,
  KNL_EVT_CONNECT_SERVER = 5, KNL_EVT_CONNECT_RES = 6, KNL_EVT_TCP1 = 7, KNL_EVT_TCP2 = 8, KNL_EVT_TCP1_CRDY = 9,
  KNL_EVT_TCP1_EXC = 10, KNL_EVT_TCP2_CRDY = 11, KNL_EVT_TCP2_EXC = 12, KNL_EVT_VNP = 13, KNL_EVT_VNP_CRDY = 14,
  KNL_EVT_VNP_EXC = 15, KNL_EVT_RRDY = 16, KNL_EVT_WRDY = 17, KNL_EVT_ERDY = 18, KNL_EVT_FREE_HANDLE = 19,
  KNL_EVT_CHILD_OUTPUT = 22, KNL_EVT_CHILD_EXIT = 24,
  // An accepted link's time for its connect data is up (message: the link).
  KNL_EVT_CONNECT_DATA_TIMEOUT = 43,
  // A listener that ran out of descriptors takes partners again (message:
  // the listener).
  KNL_EVT_ACCEPT_RESUME = 44
};

extern knl_queue_t listener_queue;
extern uint16_t net_qbx_port;
extern int32_t g_net_transports[3];
extern int tcp_enabled;
extern int vnp_enabled;
extern char g_knlnet_hostname[256];
// The socket library's description, as the network layer loaded it (empty
// before).
extern char g_knlws_description[257];
// The local VNXnet node name; empty when VNXnet is not in use.
extern char g_knlnet_local_name[256];
// The local VNXnet node's entry: its name and address, as discovery found
// them (an address length of 0 while the node told none).
extern knl_vnp_nodeent_t g_knlnet_nodeent;

knl_handle_t* knl_net_create_handle(const char* object_name, uint32_t port, uint32_t evtcode, int32_t sbs,
                                    void* usrhdl);
void knl_net_delete_handle(knl_handle_t* io_han);
qbx_status_t knl_net_free_handle(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t knl_net_check_magic(knl_handle_t* io_han, uint32_t c_magic);
int knl_net_closesocket(knl_handle_t* io_han);
// Queues the freeing of a handle (KNL event 19 on the kernel queue).
void knl_net_queue_free(knl_handle_t* io_han);

qbx_status_t knl_net_read(knl_net_handle_t knlhdl, uint32_t evtcod, int32_t sbs, void* usrhdl);
qbx_status_t knl_net_write(knl_net_handle_t knlhdl, void* bufadr, uint32_t buflen, uint32_t evtcod, int32_t sbs,
                           void* usrhdl);
qbx_status_t knl_net_close_link(knl_net_handle_t knlhdl, uint32_t evtcod, int32_t sbs, void* usrhdl);
void knl_net_drop_link(knl_net_handle_t knlhdl);
void knlnet__log_link_loss(const char* operation, const char* node, int len);

qbx_status_t knl_net_create_object(const char* object_name, uint32_t evtcode, int32_t sbs, void* usrhdl);
void knl_net_delete_object(const char* object_name, uint32_t evtcod, int32_t sbs, void* usrhdl);
qbx_status_t knl_net_connect(int l_proto, const char* nodename, const char* objectname, void* bufadr,
                             uint32_t buflen, uint32_t evtcod, int32_t sbs, void* usrhdl, knl_net_handle_t* knlhdl);
int knl_net_accept_req(knl_net_handle_t knlhdl, void* bufadr, uint32_t buflen, uint32_t evtcod, int32_t sbs,
                       void* usrhdl);
qbx_status_t knl_net_reject_req(knl_net_handle_t knlhdl, void* bufadr, uint32_t buflen);

// Transports and socket options.
qbx_status_t knl_net_init_tcp_inet(knl_handle_t* io_han);
qbx_status_t knl_net_init_tcp_unix(knl_handle_t* io_han);
qbx_status_t knl_net_init_vnp(knl_handle_t* io_han);
// Opens a socket for a handle (virtual socket, event registration in event
// mode, counting): the socket or -1.
int knl_net_open_socket(knl_handle_t* io_han, int family, int type, int protocol);
// A socket a handle got otherwise (an accept): the event registration in
// event mode, counting and the trace line, as for a socket opened.
void knl_net_take_socket(knl_handle_t* io_han, int sd);
void knl_net_tcp_nodelay(int sd);
void knl_net_set_buf(int sd);
int knl_net_nonblock(int sd);
int knl_net_block(int sd);
void knl_net_pth_nonblock(int sd);
void knl_net_pth_block(int sd);
int knlnet_VnpEnabled(void);
// Writes "%.128s %.128s %s:%u" with the call, the error text, file and line
// to the operator log.
void knl_net_log_sys_error(const char* call, const char* file, unsigned line);
// The socket library's error line: "Winsock <call> (<error>) <file> <line>"
// and the error's text on a line of its own, to the operator log (and the
// debug file under the network debug switches).
void knl_net_log_winsock_error(const char* call, const char* file, unsigned line);
// VNXnet discovery: a trial socket of the family, then the local node's
// name; sets vnp_enabled.
void load_vnp(void);
// The local VNXnet node's name, address and entry: 0, or -1 when none.
int16_t knlnet__cache_local_node_data(void);
// Kept for callers of the older transport interface: always 0.
int knl_getsocktype(int s);
int knl_net_xti_state(knl_net_handle_t knlhdl);
// With network debugging on (QBX_NET_DBG), connect and accept data go to the
// debug trace file as a dump of at most 40 bytes, `line` bytes a row: each
// byte in hexadecimal, then each as a character ("." when not printable).
void dump(const void* inbuf, int size, int line, const char* title);
// Writes the debug line to the kernel's debug trace file when it is open.
void knl_dbg_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Opens the kernel's debug trace file ("qbxk%04d.log", or standard output
// with TST_DBG) once per process.
void knl_open_trace(void);

// Network daemon.
int knl_net_deliver_name(const char* prog);
int knlnet_qbxd_accept_sync(int s);
void knl_net_check_qbxd_alive(void);
void knl_net_make_qbxd_dead(int and_stay_that_way);
// Seconds a daemon waits for a connected client's query (tests shorten it).
void knlnet_set_qbxd_timeout(int seconds);
// Seconds an accepted link has for its connect data (10).
void knlnet_set_connect_data_timeout(int seconds);
qbx_status_t knl_net_connect_data_timeout(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t knl_net_accept_resume(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);

#ifdef __cplusplus
}  // extern "C"
#endif

#ifdef __cplusplus
#include <string>
// The text `dump` writes.
std::string knl_net_dump_text(const void* inbuf, int size, int line, const char* title);
#endif
