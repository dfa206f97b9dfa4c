// Engines of two test nodes for the transaction messages between them:
//
//   txn_probe OWN PARTNER router
//       router of facility TXF with the transaction manager of the library;
//       the partner is its frontend and backend
//   txn_probe OWN PARTNER peer
//       frontend and backend of TXF, speaking to the router as a frontend
//       does, with its own handler of the router's messages. Once the link
//       is up it sends a client message with no server for its key, marked
//       expendable and return-to-sender ("RETURNED" when it comes back), the
//       first message of a second transaction without flags ("ABORT <code>
//       <status>" when the router aborts it), then a message that does not
//       read ("LINK LOST" when the router takes the link down) and, once
//       the link is up again, a third transaction ("ABORT" again: the router
//       still serves).
//
// Each prints "STARTED" when running and ends on its own after 120 seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/command/cif.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/rsc.h"
#include "router/lib/netcfg/quo.h"
#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/txn/crm_engine.h"

namespace {

bool g_done = false;
int g_step = 0;
ncf_ndb_t* g_router = nullptr;
ncf_fdb_t* g_fac = nullptr;
qrm_qcr_t* g_ctx = nullptr;

void Say(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

crm_msg_hdr_t Hdr(uint8_t code, uint8_t tx) {
  crm_msg_hdr_t h{};
  h.code = code;
  memset(h.txdx.tx_id.bytes, 0x5A, 24);
  h.txdx.tx_id.bytes[27] = tx;
  memcpy(h.txdx.fe_user, "PROBE", 5);
  return h;
}

void SendToRouter(const std::vector<uint8_t>& msg) {
  ncf_ndb_t* list[2] = {g_router, nullptr};
  qrm_query(g_ctx, list, msg.data(), static_cast<uint32_t>(msg.size()), nullptr, g_fac);
}

void SendClientMessage(uint8_t tx, uint32_t flags) {
  crm_msg_hdr_t h = Hdr(crm_tr_enq_from_fe, tx);
  h.rsnsts = flags;
  const char data[] = "KEY-nowhere";
  SendToRouter(crm_build_enq(h, crm_enq_msg_data_t{0, 0, 1, sizeof data - 1}, data, ""));
}

void Next() {
  switch (++g_step) {
    case 1:
      SendClientMessage(1, CRM_F_EXPENDABLE | CRM_F_RETURN_TO_SENDER);
      break;
    case 2:
      SendClientMessage(2, 0);
      break;
    case 3: {
      // Its data length runs past the message.
      std::vector<uint8_t> bad = crm_build_enq(Hdr(crm_tr_enq_from_fe, 3), crm_enq_msg_data_t{0, 0, 1, 4}, "abcd", "");
      bad.resize(bad.size() - 2);
      SendToRouter(bad);
      break;
    }
    case 4:
      break;  // waiting for the link to come back
    case 5:
      SendClientMessage(4, 0);
      break;
    default:
      g_done = true;
      break;
  }
}

// The router's messages to this frontend.
qbx_status_t FromRouter(qrm_rsp_id_t* rsp, void* msg, uint32_t len, ncf_ndb_t*, ncf_fdb_t*, uintptr_t) {
  crm_msg_view_t v;
  if (!crm_read_msg(msg, len, &v, nullptr)) {
    Say("UNREADABLE");
    return QBX_STS_OK;
  }
  if (v.hdr.code == crm_test_query) {
    // The router's link test is answered, as an engine answers it.
    const uint32_t ok = 0;
    if (rsp) qrm_respond(rsp, &ok, sizeof ok);
    return QBX_STS_OK;
  }
  if (v.hdr.code == crm_fe_nodstfnd_from_tr) {
    Say("RETURNED " + std::string(reinterpret_cast<const char*>(v.data), v.enq.buflen));
    Next();
  } else if (v.hdr.code == crm_fe_abort_from_tr) {
    Say("ABORT " + std::to_string(v.hdr.txdx.tx_id.bytes[27]) + " " + err_get_code_text(v.hdr.status));
    Next();
  } else {
    Say("CODE " + crm__GetCodeString(v.hdr.code));
  }
  return QBX_STS_OK;
}

qbx_status_t Gain(int32_t, int32_t, void* msgptr, int32_t) {
  auto* cbd = static_cast<ncf_cbd_t*>(msgptr);
  g_router = cbd->p_ndb;
  Say("UP");
  if (g_step == 0 || g_step == 4) Next();
  return QBX_STS_OK;
}

qbx_status_t Loss(int32_t, int32_t, void*, int32_t) {
  Say("LINK LOST");
  if (g_step == 3) g_step = 4;
  return QBX_STS_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: txn_probe OWN PARTNER router|peer\n");
    return 2;
  }
  cif_state = 3;  // the engine's transports and steps
  env_register_args(static_cast<unsigned>(argc), argv);
  env_all_first_calls();
  qrm_startup();
  ncf_startup();
  nio_startup();
  quo_startup();
  rsc_startup();
  const bool router = !std::strcmp(argv[3], "router");
  if (router) {
    crm_startup();
  } else {
    qrm_declare_query_handler(20, FromRouter);
    qrm_dcl_query_context(&g_ctx, 2, 20, nullptr, 0, 0, 0);
    evt_listen(env_sbs_ncf, ncf_ev_be_rtr_gain, Gain);
    evt_listen(env_sbs_ncf, ncf_ev_be_rtr_loss, Loss);
  }
  const uint32_t own_roles = router ? 2u : 5u, peer_roles = router ? 5u : 2u;
  g_fac = ncf_add_facility("TXF", argv[1], own_roles, 0, 0);
  knl_net_full_id_t peer;
  if (ncf_AliasedNameToId(argv[2], &peer) != QBX_STS_OK) return 1;
  ncf_add_node_to_facility(g_fac, argv[1], nullptr, own_roles);
  ncf_add_node_to_facility(g_fac, argv[2], &peer, peer_roles);
  ncf_msg_t msg = {};
  msg.ncf_msg_hdr.hdr_typ = NCF_HDR_TYP;
  msg.ncf_msg_hdr.hdr_subtyp = 2;
  ncf_cfg_dispatch(nullptr, g_fac, &msg);
  Say("STARTED");
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!g_done && std::chrono::steady_clock::now() < end) {
    evt_dispatch();
    if (!tim_dispatch()) knl_io_poll(knl_get_poll_tmo());
  }
  return g_done ? 0 : 1;
}
