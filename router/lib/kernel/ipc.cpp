// IPC, upper layer: start-up, the own handle, sending.
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_ipc.h"

namespace {

const err_msg_struct_t IPC_msg_list[] = {
#define IPC_ENTRY(num, code, sev, text, args) {#code, text, args},
    IPC_MSGS(IPC_ENTRY)
#undef IPC_ENTRY
};

bool ipc_enabled = true;
bool g_registered = false;

}  // namespace

extern "C" {

void ipc_first_call(void) {
  if (!ipc_enabled) return;
  if (!g_registered) {
    g_registered = true;
    err_register_messages(env_sbs_ipc, -8, 0, IPC_msg_list);
    evt_listen(env_sbs_ipc, IPC_EVT_CONNECT_REQ, ipc_connect_acc);
  }
  knl_ipc_first_call(env_sbs_ipc, IPC_EVT_CONNECT_REQ);
}

void ipc_last_call(void) {
  if (ipc_enabled) knl_ipc_last_call();
}

void ipc_disable(void) { ipc_enabled = false; }

uint32_t ipc_get_handle(void) { return knl_ipc_get_handle(); }
uint32_t ipc_get_lock(void) { return knl_ipc_get_lock(); }

qbx_status_t ipc_send_n(int32_t sbs, uint32_t evtcod, const ipc_msg_array_t* msgarrayp, int mode, uint32_t rcvpid,
                        uint32_t rcvlock) {
  knl_handle_t* h = nullptr;
  qbx_status_t sts = knl_ipc_init_connect(rcvpid, rcvlock, &h);
  if (sts != QBX_STS_OK) return sts;
  uint32_t sum = 0;
  // The sum stays within the maximum, so that a piece's length cannot make
  // it wrap round to a small number.
  for (const ipc_msg_array_t* p = msgarrayp; p && p->msgptr_p; ++p) {
    if (p->msglen > IPC_MAX_BODY - sum) knl_die("IPC: Buffer is much too big!", __FILE__, __LINE__);
    sum += p->msglen;
  }
  ipc_msg_hdr_t hdr{static_cast<int32_t>(sum + 20), static_cast<int32_t>(knl_ipc_get_handle()), knlipc_get_my_ref(),
                    sbs, evtcod, sum};
  return mode ? knl_ipc_write_nonblock(h, &hdr, msgarrayp) : knl_ipc_write_block(h, &hdr, msgarrayp);
}

qbx_status_t ipc_send(int32_t sbs, uint32_t evtcod, const void* msgptr, uint32_t msglen, int mode, uint32_t rcvpid,
                      uint32_t rcvlock) {
  ipc_msg_array_t list[2] = {{msgptr, msglen}, {nullptr, 0}};
  // A body of 0 bytes still travels as one piece.
  static const char empty = 0;
  if (!msgptr) list[0].msgptr_p = &empty, list[0].msglen = 0;
  return ipc_send_n(sbs, evtcod, list, mode, rcvpid, rcvlock);
}

void ipc_allow_event(int32_t sbs, uint32_t evtcod) { knl_ipc_allow_event(sbs, evtcod); }
void ipc_allow_event_naming_sender(int32_t sbs, uint32_t evtcod, uint32_t offset) {
  knl_ipc_allow_event_naming_sender(sbs, evtcod, offset);
}

qbx_status_t ipc_connect_acc(int32_t, int32_t, void* msgptr, int32_t) {
  knl_ipc_connect_acc(*static_cast<knl_handle_t**>(msgptr));
  return QBX_STS_OK;
}

}  // extern "C"
