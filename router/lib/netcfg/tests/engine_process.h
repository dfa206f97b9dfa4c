// The network configuration of an engine in the test process itself: the
// process's Windows directory (gone at its end), its first calls, and the
// address it takes as its own (10.1.2.3). Done once per process.
#pragma once

#include <stdlib.h>

#include "platform/testing/testing.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/tests/held_arrival.h"

namespace netcfg_testing {

inline const char* Own() { return "10.1.2.3"; }

inline void StartEngineProcess() {
  static bool started = false;
  if (started) return;
  started = true;
  static platform::testing::TempDir dir;
  setenv("WINDIR", dir.path().c_str(), 1);
  env_all_first_calls();
  knl_net_name_to_id(Own(), &knl_net_my_full_id);
}

// The engine's deletion steps (facility deletion, role removal and its
// bookkeeping) as its start-up registers them, once per process.
inline void StartDeletionOnce() {
  static bool started = false;
  if (!started) ncf_del_startup();
  started = true;
}

// The dialogue's query handler (dispatch code 9) as the engine's start-up
// declares it, once per process; the status of that declaration.
inline qbx_status_t DeclareDialogueOnce() {
  static const qbx_status_t sts = qrm_declare_query_handler(9, ncf_hdl_dialogue, ncf__convert_v2_query);
  return sts;
}

// The dialogue takes a partner's message sent as a query that waits for its
// answer; the dialogue's status. An arrival the dialogue left unanswered
// (a refusal) is answered afterwards, as the query manager answers it with
// the status.
inline qbx_status_t AskedByPartner(ncf_ndb_t* from, const void* msg, uint32_t len, ncf_fdb_t* f = nullptr) {
  qrm_rsp_id_t rsp = ArrivalFrom(from);
  const qbx_status_t sts = ncf_hdl_dialogue(&rsp, const_cast<void*>(msg), len, from, f, 0);
  if (qrm_arrival_held(&rsp)) qrm_respond(&rsp, "", 0);
  return sts;
}

}  // namespace netcfg_testing
