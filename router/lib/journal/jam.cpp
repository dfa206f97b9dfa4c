// The journal access manager (see jam.h).
#include "router/lib/journal/jam.h"

#include "router/lib/kernel/err.h"
#include "router/lib/netcfg/ncf.h"

extern "C" {

void jam_first_call(void) {}
void jam_startup(void) {}
qbx_status_t jam_declare(uint32_t, jam_evt_rtn_t, jam_qry_rtn_t, jam_rsp_rtn_t) { return QBX_STS_OK; }
qbx_status_t jam_query(uint32_t, const knl_net_full_id_t*, ncf_fdb_t*, const void*, uint32_t) {
  return JAM_STS_NOROUTERAVA;
}
qbx_status_t jam_respond(const qrm_rsp_id_t*, const void*, uint32_t, uint32_t) { return QBX_STS_OK; }
ncf_ndb_t* jam_get_jnl_ndbptr(ncf_fdb_t*, const knl_net_full_id_t*) { return nullptr; }
void jam_report_jnl_opened(const knl_net_full_id_t*, ncf_fdb_t*) {}

qbx_status_t jam_qrm_query_handler(qrm_rsp_id_t*, void*, uint32_t, ncf_ndb_t*, ncf_fdb_t*, uintptr_t) {
  return QBX_STS_OK;
}
int jam_qrm_response_handler(qbx_status_t, void*, void*, uint32_t, uint32_t, ncf_ndb_t*) { return 1; }
qbx_status_t jam_cb_handle_ncf_event(int32_t, int32_t, void*, int32_t) { return QBX_STS_OK; }
qbx_status_t jam_cb_scan_dead_be(int32_t, int32_t, void*, int32_t) { return QBX_STS_OK; }
qbx_status_t jam_cb_open_jnl_if_visible(int32_t, int32_t, void*, int32_t) { return QBX_STS_OK; }
qbx_status_t jam_cb_close_jnl(int32_t, int32_t, void*, int32_t) { return QBX_STS_OK; }
qbx_status_t jam__send_user_query(int32_t, int32_t, void*, int32_t) { return QBX_STS_OK; }
qbx_status_t jam_cb_poll_next_standby_be(int32_t, int32_t, void*, int32_t) { return QBX_STS_OK; }
qbx_status_t jam_cb_dispatch_jam_event(int32_t, int32_t, void*, int32_t) { return QBX_STS_OK; }
qbx_status_t jam_cb_lock_granted(int32_t, int32_t, void*, int32_t) { return QBX_STS_OK; }
qbx_status_t jam_cb_lock_blocking(int32_t, int32_t, void*, int32_t) { return QBX_STS_OK; }

}  // extern "C"
