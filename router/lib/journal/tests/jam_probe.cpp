// The engine of a test node with the journal access manager and a user of
// it standing in for the transaction manager (dispatch code 15):
//
//   jam_probe OWN router|backend NODE=ROLES ...
//       router or backend of facility JAF; the other nodes with their roles
//       (r router, b backend).
//
// Environment:
//   JAM_PROBE_ASK=NODE      once the journal of NODE becomes known here, a
//                           user query "ping-from-OWN" goes to its holder
//   JAM_PROBE_SEES=NODE     the journal of NODE is on a disk this node sees
//                           (made at start, as NODE would have made it)
//   JAM_PROBE_TRACE=FILE    the engine's trace goes to FILE
//   JAM_PROBE_SECONDS=N     how long it runs (default 150)
//
// The user reports every journal it is told to open as open, answers every
// query for a journal held here with "pong:<query>", and prints:
//   STARTED, EVENT <event> <node>, OPEN <node>, QUERY <query> FROM <node>,
//   RESPONSE <status> <data>.
// Ends on its own after 150 seconds unless told otherwise.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/command/cif.h"
#include "router/lib/journal/jam.h"
#include "router/lib/journal/jnl.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/rsc.h"
#include "router/lib/netcfg/quo.h"

namespace {

std::string g_own;
std::string g_ask;
bool g_asked = false;

void Say(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

std::string NameOf(const knl_net_full_id_t* id) {
  ncf_ndb_t* n = nullptr;
  if (!QBX_STATUS_FAILED(ncf_get_ndbe_ptr(id, &n)) && n) return n == NCF_NDB_SELF ? g_own : n->ndb_name;
  char names[256] = "";
  knl_net_id_to_name(id, names, sizeof names);
  return names;
}

qbx_status_t OnEvent(int32_t event, const knl_net_full_id_t* node, ncf_fdb_t* fac) {
  const std::string name = NameOf(node);
  Say("EVENT " + std::to_string(event) + " " + name);
  if (event == JAM_EVT_OPEN_JNL) {
    Say("OPEN " + name);
    jam_report_jnl_opened(node, fac);
  }
  if (event == JAM_EVT_JNL_UP && !g_asked && !g_ask.empty() && name == g_ask) {
    g_asked = true;
    const std::string q = "ping-from-" + g_own;
    jam_query(JAM_USR_CRM, node, fac, q.data(), static_cast<uint32_t>(q.size()));
  }
  return QBX_STS_OK;
}

qbx_status_t OnQuery(qrm_rsp_id_t* rsp, ncf_ndb_t* sender, ncf_fdb_t*, void* q, uint32_t len) {
  const std::string text(static_cast<const char*>(q), len);
  Say("QUERY " + text + " FROM " + (sender ? sender->ndb_name : std::string("?")));
  const std::string answer = "pong:" + text;
  jam_respond(rsp, answer.data(), static_cast<uint32_t>(answer.size()), 0);
  return QBX_STS_OK;
}

qbx_status_t OnResponse(qbx_status_t sts, void* r, uint32_t len, ncf_ndb_t*, ncf_fdb_t*) {
  const std::string what = sts == JAM_STS_SUCCESS ? "SUCCESS" : err_get_code_text(sts);
  Say("RESPONSE " + what + " " + std::string(static_cast<const char*>(r), len));
  return QBX_STS_OK;
}

// Makes the journal of `node` on this node's journal disk, as that node
// would have made it: the disk stands for one both nodes see.
void MakeJournalOf(const char* node) {
  knl_net_full_id_t id;
  if (ncf_AliasedNameToId(node, &id) != QBX_STS_OK) std::exit(3);
  const knl_net_full_id_t me = knl_net_my_full_id;
  knl_net_my_full_id = id;
  jnl_all_disks_description_t d{};
  d.nr_disks = 1;
  jnl_get_default_disk_name(d.dskdsc[0].dde_disk_name, sizeof d.dskdsc[0].dde_disk_name);
  d.dskdsc[0].dde_disk_name_length = static_cast<uint32_t>(std::strlen(d.dskdsc[0].dde_disk_name));
  qbx_status_t sts = jnl_create_journal(&d);
  knl_net_my_full_id = me;
  if (sts != QBX_STS_OK) {
    Say(std::string("NO JOURNAL ") + err_get_code_text(sts));
    std::exit(3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: jam_probe OWN router|backend NODE=ROLES ...\n");
    return 2;
  }
  g_own = argv[1];
  if (const char* a = std::getenv("JAM_PROBE_ASK")) g_ask = a;
  cif_state = 3;  // the engine's transports and steps
  env_register_args(static_cast<unsigned>(argc), argv);
  env_all_first_calls();
  if (const char* t = std::getenv("JAM_PROBE_TRACE"); t && *t) {
    if (err_global_trace_id && !env_prm_get_paramval_addr(1, "ERR_TRACE_ID")[0])
      env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "ERR_TRACE_ID", "0001");
    const char* failed = nullptr;
    if (err_set_operator_log(0, 0, t, "", "", "", &failed) != QBX_STS_OK) Say("NO TRACE FILE");
    // The journal access manager's and the routing layer's lines.
    char match[ENV_NUM_SUBSYSTEMS][ERR_PATTERN_LEN] = {"JAM<*", "RSC<*"};
    char exclude[ENV_NUM_SUBSYSTEMS][ERR_PATTERN_LEN] = {};
    err_set_trace_conditions(match, exclude);
    err_enable_trace();
  }
  if (const char* sees = std::getenv("JAM_PROBE_SEES")) MakeJournalOf(sees);
  qrm_startup();
  ncf_startup();
  nio_startup();
  quo_startup();
  jam_startup();
  rsc_startup();
  jam_declare(JAM_USR_CRM, OnEvent, OnQuery, OnResponse);
  const bool router = !std::strcmp(argv[2], "router");
  const uint32_t own_roles = router ? 2u : 4u;
  ncf_fdb_t* f = ncf_add_facility("JAF", argv[1], own_roles, 0, 0);
  ncf_add_node_to_facility(f, argv[1], nullptr, own_roles);
  for (int i = 3; i < argc; ++i) {
    std::string arg = argv[i];
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) return 2;
    const std::string name = arg.substr(0, eq), roles = arg.substr(eq + 1);
    knl_net_full_id_t id;
    if (ncf_AliasedNameToId(name.c_str(), &id) != QBX_STS_OK) return 1;
    uint32_t mask = (roles.find('r') != std::string::npos ? 2u : 0u) | (roles.find('b') != std::string::npos ? 4u : 0u);
    ncf_add_node_to_facility(f, name.c_str(), &id, mask);
  }
  ncf_msg_t msg = {};
  msg.ncf_msg_hdr.hdr_typ = NCF_HDR_TYP;
  msg.ncf_msg_hdr.hdr_subtyp = 2;
  ncf_cfg_dispatch(nullptr, f, &msg);
  Say("STARTED");
  const char* seconds = std::getenv("JAM_PROBE_SECONDS");
  const int lifetime = seconds && std::atoi(seconds) > 0 ? std::atoi(seconds) : 150;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime);
  while (std::chrono::steady_clock::now() < end) {
    evt_dispatch();
    if (!tim_dispatch()) knl_io_poll(knl_get_poll_tmo());
  }
  return 0;
}
