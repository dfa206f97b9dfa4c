// The message tables of the network configuration, the link transport, the
// query/response manager and the quorum module.
#include "router/lib/netcfg/ncf_msgs.h"

#include "router/lib/kernel/err.h"

namespace {

const err_msg_struct_t NCF_msg_list[] = {
#define ENTRY(num, code, sev, text, args) {#code, text, args},
    NCF_MSGS(ENTRY)};
const err_msg_struct_t NIO_msg_list[] = {NIO_MSGS(ENTRY)};
const err_msg_struct_t QRM_msg_list[] = {QRM_MSGS(ENTRY)};
const err_msg_struct_t QUO_msg_list[] = {QUO_MSGS(ENTRY)
#undef ENTRY
};

}  // namespace

extern "C" void ncf_register_messages(void) { err_register_messages(env_sbs_ncf, -23, 5, NCF_msg_list); }

extern "C" void nio_register_messages(void) { err_register_messages(env_sbs_nio, -12, 0, NIO_msg_list); }

extern "C" void qrm_register_messages(void) { err_register_messages(env_sbs_qrm, -9, 4, QRM_msg_list); }

extern "C" void quo_register_messages(void) { err_register_messages(env_sbs_quo, -17, 3, QUO_msg_list); }
