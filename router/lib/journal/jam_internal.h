// Pieces of the journal access manager for its tests and fuzz targets.
#pragma once

#include <stdint.h>

#include <vector>

#include "router/lib/journal/jam.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/netcfg/ncf.h"

// Sends a journal access message: the query/response manager's query.
typedef qbx_status_t (*jam_transport_t)(qrm_qcr_t* ctx, ncf_ndb_t* const* party_lst, const void* msg, uint32_t len,
                                        void* q_parm, ncf_fdb_t* fdb);
// Answers a query: the query/response manager's response.
typedef qbx_status_t (*jam_responder_t)(const qrm_rsp_id_t* rsp_id, const void* msg, uint32_t len);
// Replace the transport and the responder (null: the query/response
// manager again).
void jam_set_transport(jam_transport_t transport);
void jam_set_responder(jam_responder_t responder);
// The two query contexts: reports (no response) and queries with a response.
qrm_qcr_t* jam_nr_query_ctxt();
qrm_qcr_t* jam_be_query_ctxt();

// What a received message holds once its lengths were checked against the
// bytes received; false when it is short, inconsistent or of no known code.
struct jam_msg_view_t {
  uint8_t code = 0;
  knl_net_full_id_t jnl_node_id{};
  // QMC_USR_QRY
  uint8_t dsp_code = 0;
  const uint8_t* usr_qry = nullptr;
  uint32_t usr_qry_len = 0;
  // QMC_JNL_UP, QMC_JNL_DOWN
  knl_net_full_id_t opener_node_id{};
  uint32_t nr_hops = 0;
  bool suppress_brd = false;
  // QMC_SBY_OPEN_REQ
  bool force_open = false;
};
bool jam_read_msg(const void* msg, uint32_t len, jam_msg_view_t* out);
// The host form of a message received from a node of another data form
// (`op` from ncf_marshal_action): the fields of the message type of its
// code converted, a user query's own bytes copied behind its header. False
// for an unknown code or a message too short for its type.
bool jam_convert_msg(const void* msg, uint32_t len, ddc_marshal_operation_t* op, std::vector<uint8_t>* out);

// Forgets every block, declaration and timer (tests).
void jam_reset(void);
