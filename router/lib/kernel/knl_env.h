// I/O polling: the virtual sockets of kernel handles, arming of their I/O
// elements, and the wait that turns ready operations into kernel events.
//
// Two modes share one interface: select mode (poll over the registered
// descriptors, the default) and event mode (an epoll set of the handles
// that carry an event registration). The network layer chooses the mode
// when its transports start (knl_io_use_event_mode).
#pragma once

#include <stdint.h>

#include "router/lib/kernel/knl_net.h"

#ifdef __cplusplus
extern "C" {
#endif

// Operation codes: the element index, and the bit of a network event.
enum {
  KNL_IO_READ = 0, KNL_IO_WRITE = 1, KNL_IO_EXC = 2, KNL_IO_ACCEPT = 3, KNL_IO_CONNECT = 4, KNL_IO_CLOSE = 5,
  KNL_IO_ALL = -1,      // unregister: every operation
  KNL_IO_CLOSING = -2   // unregister: every operation of a socket being closed
};

#define KNL_IO_MAX_HANDLES 1024
#define KNL_IO_MAX_SOCKETS 1024
#define KNL_IO_MAX_WAIT_EVENTS 64
#define KNL_IO_NOT_ARMED_SBS 29

typedef struct knl_iosb_t {
  uint32_t status;  // not 0: the operation completed
  uint32_t count;
  uint32_t lockid;
  uint32_t valblk;
} knl_iosb_t;

typedef struct io_element {
  knl_queue_t queue_header;
  knl_iosb_t iosb;
  void* data;
  void* buffer;       // pool blocks owned by the element
  void* send_buffer;
  uint32_t count;
  struct v_socket* sd;
  int32_t action_index;
  void* function;
  int32_t io_pending;  // 1 while armed and not ready at the last poll
  uint32_t evtcod;
  int32_t sbs;         // 29 when disarmed
  void* comp_handle;   // the value delivered; not null means armed
} io_element;

typedef struct v_socket {
  io_element* ioe[6];
  int32_t ioe_count;
} v_socket;

typedef int (*knl_select_t)(int i_msecs);
typedef int (*knl_find_ready_fds_t)(void);
typedef void (*knl_io_register_handle_t)(knl_handle_t* io_han, void* pntr, int32_t sbs, uint32_t evtcod, int oper);
typedef void (*knl_io_unregister_handle_t)(knl_handle_t* io_han, int oper);

// The entry points of the mode in force.
extern knl_select_t knl_select;
extern knl_find_ready_fds_t knl_find_ready_fds;
extern knl_io_register_handle_t knl_io_register_handle;
extern knl_io_unregister_handle_t knl_io_unregister_handle;

void knl_io_init(void);
// Binds the four entry points to event mode (1) or select mode (0).
void knl_io_use_event_mode(int event_mode);
int knl_io_event_mode(void);
// One wait (-1: no limit) and the kernel events it found; the number of
// handles with ready operations, 0 on time-out. A ready element queues a
// kernel event of its subsystem and event code whose message is the armed
// value (a pointer-sized word). An event posted by another thread
// (evt_post) ends the wait as well, and counts as one.
int knl_io_poll(int i_msecs);
// A routine run at the start of every poll (the IPC layer starts its
// waiting writes there).
void knl_io_set_before_poll(void (*routine)(void));
// How long (microseconds) a thread that had work a moment ago looks for
// more without sleeping before it sleeps: a wait that begins within this
// time of the last poll that found something polls without blocking until
// that time is over, then waits as asked. Setting QBX_BUSY_POLL_USECS
// (0: never; at most 100000), read once; 1000 when it is not set.
uint32_t knl_busy_poll_usecs(void);
// The number the setting `name` holds (decimal digits only, at most
// `most`, larger values taken as `most`); `fallback` when it is not set,
// is not such a number, or is 0 and `zero_allowed` is 0.
uint32_t knl_number_setting(const char* name, uint32_t fallback, uint32_t most, int zero_allowed);

int knl_soc_select(int i_msecs);
int knl_event_select(int i_msecs);
int knl_find_ready_fds_ss(void);
int knl_find_ready_fds_ow(void);
void knl_io_register_handle_ss(knl_handle_t* io_han, void* pntr, int32_t sbs, uint32_t evtcod, int oper);
void knl_io_register_handle_ow(knl_handle_t* io_han, void* pntr, int32_t sbs, uint32_t evtcod, int oper);
void knl_io_unregister_handle_ss(knl_handle_t* io_han, int oper);
void knl_io_unregister_handle_ow(knl_handle_t* io_han, int oper);

// Handle table: the first free slot now holding the handle, or -1; and the
// release of a slot.
// release of a slot (the highest slot in use then goes down to the next one
// still in use). The check of a handle about to be deleted: an index below
// 0 or above the highest slot in use, or a slot that does not hold the
// handle, is fatal.
int knl_new_handle(knl_handle_t* io_han);
void knl_release_handle(int index);
void knl_check_handle_slot(const knl_handle_t* io_han);
// The highest slot in use, -1 when none.
int knl_highest_handle_slot(void);
v_socket* knl_alloc_vsocket(int ioe_count);
void knl_free_vsocket(knl_handle_t* io_han);
void knl_shut_vnp(void);
int knlenv_select_in_progress(void);
void knl_set_poll_tmo(int i_msecs);
int knl_get_poll_tmo(void);
void trace_desc(const char* msg_txt);
// Registered sockets of a saved set (0 read, 1 write, 2 exception).
int knl_io_saved_count(int set);
// Handles in the wait set of event mode.
int knl_io_wait_count(void);

#ifdef __cplusplus
}  // extern "C"
#endif
