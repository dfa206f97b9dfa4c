// The transaction manager's routines declared to the journal access
// manager, until backend recovery fills them: a journal this node is to
// open is reported open at once, recovery queries for a journal held here
// are answered empty (the querier asks again), and answers to recovery
// queries are dropped.
#include "router/lib/journal/jam.h"
#include "router/lib/kernel/err.h"
#include "router/lib/txn/crm_engine.h"

extern "C" {

qbx_status_t crm_jam_event_handler(int32_t event, const knl_net_full_id_t* jnl_node_id, ncf_fdb_t* fac) {
  if (event == JAM_EVT_OPEN_JNL) jam_report_jnl_opened(jnl_node_id, fac);
  return QBX_STS_OK;
}

qbx_status_t crm_jam_query_dispatch(qrm_rsp_id_t* rsp_id, ncf_ndb_t*, ncf_fdb_t*, void*, uint32_t) {
  jam_respond(rsp_id, nullptr, 0, 0);
  return QBX_STS_OK;
}

qbx_status_t crm_jam_response_dispatch(qbx_status_t, void*, uint32_t, ncf_ndb_t*, ncf_fdb_t*) { return QBX_STS_OK; }

}  // extern "C"
