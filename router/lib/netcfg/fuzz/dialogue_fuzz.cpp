// A partner engine's configuration messages as the engine takes them: the
// first byte picks the sending node and the handler (the facility dialogue
// or the quorum queries), the rest is the message. The engine here is
// frontend, router and backend of one facility with two partners; the
// events the messages raise are run too. Nothing may end the process.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/netcfg/quo.h"
#include "router/lib/netcfg/tests/held_arrival.h"
#include "platform/testing/fuzz_folder.h"

namespace {

const char* kNodes[] = {"10.1.2.4", "10.1.2.5", "10.1.2.6"};

ncf_fdb_t* Setup() {
  ncf_fdb_t* f = ncf_add_facility("F", "10.1.2.3", 7, 0, 1);
  ncf_add_node_to_facility(f, "10.1.2.3", nullptr, 7);
  uint32_t roles[] = {6, 1, 4};
  for (int i = 0; i < 3; ++i) {
    knl_net_full_id_t id;
    ncf_AliasedNameToId(kNodes[i], &id);
    ncf_ndb_t* n = ncf_add_node_to_facility(f, kNodes[i], &id, roles[i]);
    ncf_fac_t* fac = ncf_find_facb(n, f);
    fac->fac_rfn = 1;
    fac->fac_event_bits |= EV_BE_RTR_GAIN | EV_RTR_BE_GAIN | EV_RTR_FE_GAIN;
    ncf_incr_reasons(ncf_ev_rtr_be_gain, n, fac);
  }
  f->fdb_status |= FDB_ST_STARTED;
  quo_hdl_fac_gain(f);
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = platform::fuzz::Folder("dialogue_fuzz").c_str();
  setenv("WINDIR", dir, 1);
  env_all_first_calls();
  // The configuration's message types, for the older partners' conversion.
  ncf_init_ddc_data();
  knl_net_name_to_id("10.1.2.3", &knl_net_my_full_id);
  quo_startup();
  ncf_fac_startup();
  ncf_rtr_startup();
  ncf_del_startup();
  ncf_newtr_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static ncf_fdb_t* f = Setup();
  // Earlier inputs may have deleted the facility or its nodes: start again.
  if (!ncf_handle_to_fdb(f->fdb_id) || f->members.size() != 4) {
    evt_dispatch();
    ncf_reset_databases();
    f = Setup();
  }
  uint8_t which = data[0];
  ncf_ndb_t* n = ncf__get_node_ptr_in_ndb(kNodes[which % 3]);
  std::vector<uint8_t> in(data + 1, data + size);
  void* msg = in.empty() ? nullptr : in.data();
  qrm_rsp_id_t rsp = {0, 9};
  if (which & 0x80)
    quo_cb_qrm2quo_query_handler(&rsp, msg, static_cast<uint32_t>(in.size()), n, f, 0);
  else if (n && (which & 0x20)) {
    // The same node as a partner of the older protocol: its messages are
    // converted first.
    const auto vers = n->ndb_vers;
    const auto arch = n->ndb_arch;
    n->ndb_vers = 19940400;
    n->ndb_arch = ncf_arch_qbxv2;
    uint32_t seq = n->ndb_sequence;
    if (which & 0x10) {
      // An older partner's answer to a facility update, read into one.
      uint8_t out[NCF_FPD_LEN + 8];
      uint32_t room = (which & 0x08) ? NCF_FPD_LEN - 1 : static_cast<uint32_t>(sizeof out);
      if (ncf__convert_v2_fpd_response(n, msg, static_cast<uint32_t>(in.size()), out, &room, nullptr) == QBX_STS_OK &&
          room > sizeof out)
        abort();
    } else {
      // An older partner's query, converted by the dispatch code's
      // conversion routine into room as the query manager gives it, then
      // taken by the dialogue.
      const uint32_t len = static_cast<uint32_t>(in.size());
      uint32_t room = len + len / 5 + 100 + 536;
      std::vector<uint8_t> converted(room, 0);
      if (ncf__convert_v2_query(n, msg, len, converted.data(), &room, nullptr) == QBX_STS_OK) {
        if (room > converted.size()) abort();
        ncf_hdl_dialogue(&rsp, converted.data(), room, n, (which & 0x40) ? nullptr : f, 0);
      }
    }
    if ((n = ncf_handle_to_ndb(seq))) {
      n->ndb_vers = vers;
      n->ndb_arch = arch;
    }
  } else {
    // As a query that waits for its answer, or (the partner breaking the
    // protocol) as one that waits for none.
    if (n && (which & 0x08)) rsp = netcfg_testing::ArrivalFrom(n);
    ncf_hdl_dialogue(&rsp, msg, static_cast<uint32_t>(in.size()), n, (which & 0x40) ? nullptr : f, 0);
    if (qrm_arrival_held(&rsp)) qrm_respond(&rsp, "", 0);
  }
  evt_dispatch();
  return 0;
}
