// Kernel I/O handles: the handle behind every socket, pipe and file channel,
// the self-relative queues that hold handles, and the queue of all handles
// that the I/O poll walks.
#pragma once

#include <stddef.h>
#include <stdint.h>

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

struct knl_handle_t;
typedef struct knl_net_handle_t {
  struct knl_handle_t* io_han;
  uint32_t magic;
} knl_net_handle_t;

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
} knl_handle_t;

// The queue of all live handles.
extern knl_queue_t io_han_queue;

// Queue primitives: insert at the head / tail (2 when the queue was empty
// before, else 0); remove an element (3 when it belongs to no queue, 2 when
// the queue is empty afterwards, else 0).
int insqhi(knl_queue_t* entry, knl_queue_t* queue);
int insqti(knl_queue_t* entry, knl_queue_t* queue);
int remqr(knl_queue_t* entry, knl_queue_t** removed_entry);
// The element after `entry` in its queue (the header when at the end).
knl_queue_t* knl_queue_next(knl_queue_t* entry);

void knl_net_first_call(void);

#ifdef __cplusplus
}  // extern "C"
#endif
