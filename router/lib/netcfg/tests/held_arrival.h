// A partner's query that waits for its answer, as the query manager holds
// it when the partner's packet arrives (tests and fuzz targets that hand a
// handler a partner's message themselves).
#pragma once

#include <cstddef>
#include <cstdint>

#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/qrm_packet.h"

namespace netcfg_testing {

// The packet goes to a dispatch code of its own whose handler keeps the
// arrival unanswered; its response id.
constexpr uint16_t kHeldArrivalCode = 250;
inline qrm_rsp_id_t& LastArrival() {
  static qrm_rsp_id_t rsp = {};
  return rsp;
}
inline qbx_status_t KeepArrival(qrm_rsp_id_t* rsp, void*, uint32_t, ncf_ndb_t*, ncf_fdb_t*, uintptr_t) {
  LastArrival() = *rsp;
  return QBX_STS_OK;
}
inline qrm_rsp_id_t ArrivalFrom(ncf_ndb_t* from) {
  static const qbx_status_t declared = qrm_declare_query_handler(kHeldArrivalCode, KeepArrival);
  (void)declared;
  const qrm_msg_hdr_t h = {QRM_PKT_TYPE, QRM_HDR_LEN, kHeldArrivalCode, {1, 1}, 0, 0, QRM_Q_IS_QRY | QRM_Q_EXPLICIT};
  uint8_t pkt[QRM_HDR_LEN + 4 + 1] = {};
  const size_t k = qrm_put_prefix(&h, 0, 0, 1, pkt);
  LastArrival() = {};
  // The packet in this node's own form, as a current peer of its
  // architecture sends it.
  const auto vers = from->ndb_vers;
  const auto arch = from->ndb_arch;
  from->ndb_vers = NCF_PROTOCOL_VERSION;
  from->ndb_arch = NCF_NDB_SELF ? NCF_NDB_SELF->ndb_arch : ncf_arch_i386;
  int bad = 0;
  qrm_dispatch_nio_read_pkt(from, pkt, static_cast<uint32_t>(k + 1), &bad);
  from->ndb_vers = vers;
  from->ndb_arch = arch;
  return LastArrival();
}

}  // namespace netcfg_testing
