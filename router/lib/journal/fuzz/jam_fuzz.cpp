// Journal access messages of a partner engine as the engine takes them: the
// first byte picks the sending node and whether the rest is a query (a
// report, a user query, a standby open request) or the response to the last
// query this engine sent; the rest is the message. The engine here is
// router and backend of one facility with three partners, holds its own
// journal and has a user declared; what the messages set off (reports,
// forwards, retries, scans) runs too, its messages to other nodes failing as
// on a lost link. A node id in the input that starts with 0xEE stands for a
// node of the facility. Nothing may read past the input or end the process.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "router/lib/journal/jam.h"
#include "router/lib/journal/jam_internal.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/txn/txn.h"
#include "platform/testing/fuzz_folder.h"

namespace {

const char* kNodes[] = {"10.1.2.4", "10.1.2.5", "10.1.2.6"};
std::vector<void*> g_open;  // response contexts of queries sent and not yet answered

// What is sent goes through its conversion by type for a node of another
// byte order, as the query/response manager would make it.
void MarshalForOther(const void* msg, uint32_t len, const int* pdtype) {
  static ncf_ndb_t other;
  other.ndb_arch = DDC_ARCH_SPARC;
  other.ndb_vers = NCF_PROTOCOL_VERSION;
  std::vector<uint8_t> out;
  if (pdtype) qrm_marshal_output_msg(&other, msg, len, pdtype, nullptr, nullptr, &out);
}
qbx_status_t Transport(qrm_qcr_t* ctx, ncf_ndb_t* const*, const void* msg, uint32_t len, void* parm, ncf_fdb_t*,
                       const int* pdtype) {
  MarshalForOther(msg, len, pdtype);
  if (ctx == jam_be_query_ctxt()) g_open.push_back(parm);
  return QBX_STS_OK;
}
qbx_status_t Respond(const qrm_rsp_id_t*, const void* msg, uint32_t len, const int* pdtype) {
  MarshalForOther(msg, len, pdtype);
  return QBX_STS_OK;
}
qbx_status_t OnQuery(qrm_rsp_id_t* rsp, ncf_ndb_t*, ncf_fdb_t*, void* q, uint32_t len) {
  // The user reads what it was given and answers with it.
  volatile uint8_t sum = 0;
  for (uint32_t i = 0; i < len; ++i) sum = static_cast<uint8_t>(sum + static_cast<const uint8_t*>(q)[i]);
  jam_respond(rsp, q, len, 0);
  return QBX_STS_OK;
}
qbx_status_t OnEvent(int32_t event, const knl_net_full_id_t* node, ncf_fdb_t* fac) {
  if (event == JAM_EVT_OPEN_JNL) jam_report_jnl_opened(node, fac);
  return QBX_STS_OK;
}
qbx_status_t OnResponse(qbx_status_t, void* r, uint32_t len, ncf_ndb_t*, ncf_fdb_t*) {
  volatile uint8_t sum = 0;
  for (uint32_t i = 0; i < len; ++i) sum = static_cast<uint8_t>(sum + static_cast<const uint8_t*>(r)[i]);
  return QBX_STS_OK;
}

ncf_fdb_t* Setup() {
  ncf_fdb_t* f = ncf_add_facility("F", "10.1.2.3", 6, 0, 0);
  ncf_add_node_to_facility(f, "10.1.2.3", nullptr, 6);
  uint32_t roles[] = {2, 4, 6};
  for (int i = 0; i < 3; ++i) {
    knl_net_full_id_t id;
    ncf_AliasedNameToId(kNodes[i], &id);
    ncf_ndb_t* n = ncf_add_node_to_facility(f, kNodes[i], &id, roles[i]);
    n->ndb_vers = NCF_PROTOCOL_VERSION;
    ncf_find_facb(n, f)->fac_event_bits |= EV_BE_RTR_GAIN | EV_RTR_BE_GAIN;
  }
  f->fdb_status |= FDB_ST_STARTED | FDB_ST_QM_TR;
  ncf_cbd_t cbd{NCF_NDB_SELF, f};
  jam_cb_handle_ncf_event(env_sbs_ncf, ncf_ev_fac_gain, &cbd, sizeof cbd);
  evt_dispatch();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = platform::fuzz::Folder("jam_fuzz").c_str();
  setenv("WINDIR", dir, 1);
  // Its journal locks stay in a runtime folder of its own.
  setenv("PRAVIK_RUNTIME_DIR", (std::string(dir) + "/run").c_str(), 1);
  env_all_first_calls();
  knl_net_name_to_id("10.1.2.3", &knl_net_my_full_id);
  jam_first_call();
  // The recovery query's types, by which a user query is converted.
  crm_init_ddc_data();
  jam_startup();
  jam_set_transport(Transport);
  jam_set_responder(Respond);
  jam_declare(15, OnEvent, OnQuery, OnResponse);
  // Queries still open at the end are answered as the engine's end would.
  atexit([] {
    for (void* parm : g_open) jam_qrm_response_handler(QBX_STS_FACSTOPPED, parm, nullptr, 0, 0, nullptr);
    g_open.clear();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static ncf_fdb_t* f = Setup();
  const uint8_t which = data[0];
  ncf_ndb_t* n = ncf__get_node_ptr_in_ndb(kNodes[which % 3]);
  // An exact-size copy, so that any over-read is caught.
  std::vector<uint8_t> in(data + 1, data + size);
  // A node id that starts with 0xEE names a node of the facility (the next
  // byte picks which), so that inputs reach the blocks of known journals.
  for (size_t at : {size_t{2}, size_t{82}}) {
    if (in.size() >= at + sizeof(knl_net_full_id_t) && in[at] == 0xEE) {
      const uint8_t pick = in[at + 1] % 4;
      knl_net_full_id_t id = knl_net_my_full_id;
      if (pick < 3) ncf_AliasedNameToId(kNodes[pick], &id);
      std::memcpy(in.data() + at, &id, sizeof id);
    }
  }
  void* msg = in.empty() ? nullptr : in.data();
  const uint32_t len = static_cast<uint32_t>(in.size());
  if ((which & 0x80) && !g_open.empty()) {
    void* parm = g_open.back();
    g_open.pop_back();
    jam_qrm_response_handler((which & 0x40) ? QRM_STS_LINKFAIL : QRM_STS_NORMAL, parm, msg, len, 0, n);
  } else {
    qrm_rsp_id_t rsp = {1, JAM_DSP_CODE};
    // Now and then from a peer whose data must be converted first.
    const uint32_t own_arch = NCF_NDB_SELF->ndb_arch, peer_arch = n->ndb_arch;
    if (which & 0x08) {
      NCF_NDB_SELF->ndb_arch = DDC_ARCH_SPARC;
      n->ndb_arch = DDC_ARCH_V2_YLZ;
    }
    if (which & 0x08) {
      // An older peer's query reaches the handler through the journal's
      // conversion, as the query/response manager hands it over.
      std::vector<uint8_t> host(len + len / 5 + 100 + 536);
      uint32_t hlen = static_cast<uint32_t>(host.size());
      uintptr_t user = 0;
      if (jam_v2cnvrt_query(n, msg, len, host.data(), &hlen, &user) == QBX_STS_OK)
        jam_qrm_query_handler(&rsp, host.data(), hlen, n, (which & 0x40) ? nullptr : f, user);
    } else {
      jam_qrm_query_handler(&rsp, msg, len, n, (which & 0x40) ? nullptr : f, 0);
    }
    NCF_NDB_SELF->ndb_arch = own_arch;
    n->ndb_arch = peer_arch;
  }
  // A user query of this node now and then, to the journal the input names.
  if ((which & 0x30) == 0x30 && len >= sizeof(jam_qrm_msg_hdr_t)) {
    jam_qrm_msg_hdr_t h;
    std::memcpy(&h, in.data(), sizeof h);
    jam_query(15, &h.jnl_node_id, f, in.data(), len);
  }
  evt_dispatch();
  // Answer what is still open as a lost link would, so nothing is kept.
  while (g_open.size() > 8) {
    void* parm = g_open.front();
    g_open.erase(g_open.begin());
    jam_qrm_response_handler(QBX_STS_FACSTOPPED, parm, nullptr, 0, 0, nullptr);
  }
  return 0;
}
