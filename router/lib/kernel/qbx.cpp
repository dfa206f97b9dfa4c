// The public status table and the runtime's own first and last call.
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"

namespace {

const err_msg_struct_t QBX_msg_list[] = {
#define QBX_MSG(num, code, sev, text, args) {#code, text, args},
#include "router/lib/kernel/qbx_msgs.inc"
#undef QBX_MSG
};
static_assert(sizeof QBX_msg_list / sizeof QBX_msg_list[0] == 449, "one entry per number from -349 to 99");

}  // namespace

extern "C" {

void qbx_first_call(void) { err_register_messages(env_sbs_qbx, -349, 99, QBX_msg_list); }

__attribute__((visibility("default"))) void qbx_last_call(void) {}

}  // extern "C"
