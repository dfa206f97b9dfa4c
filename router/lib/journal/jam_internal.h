// Pieces of the journal access manager for its tests and fuzz targets.
#pragma once

#include <stdint.h>

#include <vector>

#include "router/lib/journal/jam.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/netcfg/ncf.h"

// Sends a journal access message: the query/response manager's query,
// with the message's registered type (null: none).
typedef qbx_status_t (*jam_transport_t)(qrm_qcr_t* ctx, ncf_ndb_t* const* party_lst, const void* msg, uint32_t len,
                                        void* q_parm, ncf_fdb_t* fdb, const int* pdtype);
// Answers a query: the query/response manager's response, with the
// answer's registered type (null: none).
typedef qbx_status_t (*jam_responder_t)(const qrm_rsp_id_t* rsp_id, const void* msg, uint32_t len,
                                        const int* pdtype);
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
// The registered type of a journal access message by its code; 0 for an
// unknown code.
int jam_msg_dtype(uint8_t code);
// The host form of a message received from a node of another data form
// (`op` from ncf_marshal_action): the fields of the message type of its
// code converted, a user query's own bytes copied behind its header. False
// for an unknown code or a message too short for its type.
bool jam_convert_msg(const void* msg, uint32_t len, ddc_marshal_operation_t* op, std::vector<uint8_t>* out);
// The conversion of a query from a peer of version 19940400 or lower, as
// the query/response manager calls it: the message in this node's form
// (converted by its type when the peer's data form asks for it).
qbx_status_t jam_v2cnvrt_query(ncf_ndb_t* ndb, const void* msg, uint32_t len, void* out, uint32_t* outlen,
                               void* user_par);

// Forgets every block, declaration and timer (tests).
void jam_reset(void);
