// IPC between application and router engine: its message table and its
// life-cycle steps; the IPC layer itself is built on top of them.
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"

namespace {

const err_msg_struct_t IPC_msg_list[] = {
#define IPC_ENTRY(num, code, sev, text, args) {#code, text, args},
    IPC_MSGS(IPC_ENTRY)
#undef IPC_ENTRY
};

}  // namespace

extern "C" {

void ipc_first_call(void) { err_register_messages(env_sbs_ipc, -8, 0, IPC_msg_list); }
void ipc_last_call(void) {}

}  // extern "C"
