// The command program's side of commands that run in the command server or
// the router engine: the request, its sending and the responses.
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_monlist.h"
#include "router/lib/command/tio.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_sys.h"
#include "router/lib/netcfg/ncf.h"

namespace {

struct Response {
  cif_cmd_rsp_t rsp;
  std::string data;
  std::string raw;  // the data as received, NULs included
};

// A node of the environment list (the nodes commands go to by default) or
// of the command list (the nodes of the command being executed).
struct Node {
  std::string name;
  knl_net_full_id_t id{};
  std::deque<Response> responses;
};
enum { kEnvironment = 0, kCommand = 1 };
std::vector<Node> g_lists[2];
size_t g_node_count = 0;

bool g_inited = false;
cif_cmd_req_t* g_req = nullptr;
bool g_link_lost = false;
qbx_status_t g_lost_status = QBX_STS_OK;
uint32_t g_prev_id[2] = {0, 0};

Node* CommandNode(const char* name) {
  for (Node& n : g_lists[kCommand])
    if (n.name == name) return &n;
  return nullptr;
}

qbx_status_t HandleResponse(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen < static_cast<int32_t>(CIF_RSP_SIZE)) return QBX_STS_OK;
  Response r;
  std::memcpy(&r.rsp, msgptr, CIF_RSP_SIZE);
  // The data are what follows the record.
  r.rsp.data_len = static_cast<uint32_t>(msglen) - CIF_RSP_SIZE;
  if (r.rsp.header.request_id[0] != g_req->header.request_id[0] ||
      r.rsp.header.request_id[1] != g_req->header.request_id[1])
    return QBX_STS_OK;  // stale
  r.rsp.header.sr_node_name[sizeof r.rsp.header.sr_node_name - 1] = '\0';
  Node* n = CommandNode(r.rsp.header.sr_node_name);
  if (!n) return QBX_STS_OK;
  if (r.rsp.header.version != CIF_VERSION) {
    // The collector waiting for the node ends with the error.
    cif_error_message(QBX_STS_VERMISMAT, -1);
    evt_stop_dispatch();
    return QBX_STS_OK;
  }
  r.data.assign(static_cast<const char*>(msgptr) + CIF_RSP_SIZE, r.rsp.data_len);
  r.raw = r.data;
  if (!r.data.empty() && r.data.back() == '\0') r.data.pop_back();
  r.data = r.data.c_str();  // the text ends at its NUL
  n->responses.push_back(std::move(r));
  evt_stop_dispatch();
  return QBX_STS_OK;
}

qbx_status_t HandleLinkLost(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen < 4) return QBX_STS_OK;
  uint32_t lost;
  std::memcpy(&lost, msgptr, 4);
  uint32_t csv = cifutil_get_csv_ipchdl();
  if (csv == 0 || lost == csv) {
    g_link_lost = true;
    g_lost_status = csv == 0 ? QBX_STS_NFW : QBX_STS_ERRACCNOD;
    evt_stop_dispatch();
  }
  return QBX_STS_OK;
}

void Init() {
  if (g_inited) return;
  if (cif_state != CIF_CLIENT) knl_die("remote execution outside the command program", "cif_remexe.c", __LINE__);
  ipc_first_call();
  g_req = new cif_cmd_req_t();
  g_req->header.version = CIF_VERSION;
  // A node name is far shorter than the request's field; it is cut there.
  std::snprintf(g_req->header.rq_node_name, sizeof g_req->header.rq_node_name, "%.*s",
                static_cast<int>(sizeof g_req->header.rq_node_name - 1), g_our_node_name);
  g_req->header.rq_ipchdl = ipc_get_handle();
  g_req->header.term_id = knl_get_my_term_id();
  g_req->header.rq_pid = knl_get_my_pid();
  knl_get_command_device(g_req->cmd_dev, sizeof g_req->cmd_dev);
  cur_req_ptr = g_req;
  evt_listen(env_sbs_ipc, IPC_EVT_LOST, HandleLinkLost);
  evt_listen(env_sbs_cif, CIF_EVT_SRV_RSP, HandleResponse);
  ipc_allow_event(env_sbs_cif, CIF_EVT_SRV_RSP);
  g_inited = true;
}

void NewRequestId() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  uint64_t t = static_cast<uint64_t>(tv.tv_sec) * 10000000u + static_cast<uint64_t>(tv.tv_usec) * 10u;
  uint32_t id[2] = {static_cast<uint32_t>(t), static_cast<uint32_t>(t >> 32)};
  if (id[0] == g_prev_id[0] && id[1] == g_prev_id[1]) id[0] += 1;
  g_prev_id[0] = id[0];
  g_prev_id[1] = id[1];
  g_req->header.request_id[0] = id[0];
  g_req->header.request_id[1] = id[1];
}

// Adds a node to a list once (by its id); false after a name that is not
// known (reported).
bool AddNode(std::vector<Node>& list, std::string name) {
  if (name.size() >= 2 && name.compare(name.size() - 2, 2, "::") == 0) name.resize(name.size() - 2);
  if (name.empty()) name = g_our_node_name;
  knl_net_full_id_t id{};
  // A name that does not fit a request's node field is not known either.
  if (name.size() >= sizeof g_req->header.sr_node_name || ncf_AliasedNameToId(name.c_str(), &id) != QBX_STS_OK) {
    cif_error_message(QBX_STS_NODNOTKNO, name.c_str(), -1);
    cifutil_say_why_node_is_not_known(name.c_str());
    return false;
  }
  for (const Node& n : list)
    if (knl_net_compare_ids(&n.id, &id) == 0) return true;
  Node n;
  n.name = name;
  n.id = id;
  list.push_back(std::move(n));
  ++g_node_count;
  return true;
}

void BuildServerList(int kind) {
  std::vector<Node> list;
  g_node_count = 0;
  if (kind == kCommand) cifremexe_clear_saved_samples();
  bool ok = true;
  if (cli_present("CLUSTER")) {
    uint32_t ctx = 0;
    char name[256];
    bool any = false;
    while (ok && knl_get_cluster_node_name(&ctx, name, sizeof name)) {
      ok = AddNode(list, name);
      any = true;
    }
    if (ok && !any) ok = AddNode(list, g_our_node_name);
  } else if (cli_present("NODE")) {
    char value[CDU_VALBUF_SIZE];
    bool first = true;
    while (ok && cdu_get_value("NODE", value) != QBX_STS_CLIABSENT) {
      if (first && !value[0]) ok = AddNode(list, g_our_node_name);
      else ok = cifutil_each_listed_node(value, [&](const std::string& n) { return AddNode(list, n); });
      first = false;
    }
  } else if (kind == kCommand && !g_lists[kEnvironment].empty()) {
    for (const Node& n : g_lists[kEnvironment]) ok = ok && AddNode(list, n.name);
  } else {
    ok = AddNode(list, g_our_node_name);
  }
  if (!ok || was_there_an_error()) list.clear();
  g_lists[kind] = std::move(list);
}

// Sends the request to one node through the own node's command server;
// false after a failure.
bool SendToNode(Node& node, int request_code) {
  std::snprintf(g_req->header.sr_node_name, sizeof g_req->header.sr_node_name, "%s", node.name.c_str());
  if (request_code == cif_req_aurevoir && cifutil_get_csv_ipchdl() == 0 && !cif_remote_node(node.name.c_str())) {
    cif_error_message(QBX_STS_SRVNOTRUN, g_our_node_name, -1);
    set_error_code(QBX_STS_NFW);
    return false;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool known = cifutil_get_csv_ipchdl() != 0;
    _knl_process_quotas_t quo{};
    quo.process_type = 1;
    cifutil_create_qbx_prc_if_reqd(&quo);
    if (was_there_an_error()) return false;
    uint32_t hdl = cifutil_get_csv_ipchdl();
    if (hdl == 0) return false;
    size_t len = CIF_CMD_FIXED_PART + std::strlen(g_req->command) + 1;
    qbx_status_t sts = ipc_send(env_sbs_cif, CIF_EVT_COMMAND, g_req, static_cast<uint32_t>(len), 0, hdl,
                                cifutil_get_csv_ipclock());
    if (!QBX_STATUS_FAILED(sts)) return true;
    // A server that cannot be reached at the address the host name gives
    // is reported with the reason; a new one would be as far. The session
    // goes on with the next command.
    if (knl_net_address_not_here("", nullptr, 0)) {
      cif_error_message(QBX_STS_ERRACCNOD, g_our_node_name, sts, -1);
      cifutil_say_why_node_is_not_reached(g_our_node_name);
      return false;
    }
    // A server known from before may have gone: a new one is started and
    // sent to once more. A server that cannot be sent to even so ends the
    // program.
    if (!known || attempt == 1) knl_die(err_qbx_message_text(sts), "cif_remexe.c", __LINE__);
    cifutil_set_csv_ipchdl(0);
    cifutil_set_csv_pid(0);
  }
  return false;
}

std::string Rule(const std::string& head) {
  std::string line = head + std::string(80, '-');
  return line.substr(0, 80) + "\n";
}

// Shows the responses of one node until its final one; false when the link
// to the command server was lost or an error was reported.
bool Collect(Node& node, qbx_status_t* worst) {
  bool header_shown = false;
  for (;;) {
    while (node.responses.empty() && !g_link_lost && !was_there_an_error()) env_main_loop();
    if (node.responses.empty() && !g_link_lost) return false;
    if (node.responses.empty()) {
      if (g_lost_status == QBX_STS_ERRACCNOD) cif_error_message(QBX_STS_ERRACCNOD, g_our_node_name, -1);
      else set_error_code(QBX_STS_NFW);
      g_link_lost = false;
      return false;
    }
    Response r = std::move(node.responses.front());
    node.responses.pop_front();
    switch (r.rsp.reply_code) {
      case cif_rsp_aurevoir:
        break;
      case cif_rsp_sample:
        if (r.rsp.rsp_sts < 0) {
          cif_error_message(QBX_STS_ERRACCNOD, r.rsp.header.sr_node_name, r.rsp.rsp_sts, -1);
          return false;
        }
        cifsample_save(r.rsp.header.sr_node_name, r.raw.data(), r.raw.size());
        break;
      case cif_rsp_text:
        // As every line of the command program: out of the monitor's
        // picture first.
        cifmonitor_enter_command_mode();
        if (g_node_count > 1 && !header_shown) {
          cif_terminal_write(Rule("----" + node.name).c_str());
          header_shown = true;
        }
        // Lines come with their line ends (an empty line as one); a child's
        // output comes in pieces as it was read.
        if (!r.data.empty()) cif_terminal_write(r.data.c_str());
        break;
      case cif_rsp_final:
        if (!QBX_STATUS_FAILED(*worst)) *worst = r.rsp.rsp_sts;
        knl_set_symbol("QBX$MESSAGE", r.data.c_str());
        return true;
      default:
        knl_die("invalid reply code", "cif_remexe.c", __LINE__);
    }
  }
}

qbx_status_t ContactServers(int request_code, const char* command) {
  Init();
  cur_req_ptr = g_req;
  set_error_code(QBX_STS_OK);
  if (g_lists[kCommand].empty()) BuildServerList(kCommand);
  g_req->request_code = request_code;
  std::string cmd = command;
  while (!cmd.empty() && cmd.back() == ' ') cmd.pop_back();
  while (!cmd.empty() && cmd.front() == ' ') cmd.erase(0, 1);
  std::snprintf(g_req->command, sizeof g_req->command, "%s", cmd.c_str());
  g_req->output_width = static_cast<uint32_t>(tio_output_columns());
  if (!getcwd(g_req->default_dir, sizeof g_req->default_dir)) g_req->default_dir[0] = '\0';
  g_req->header.rq_pid = knl_get_my_pid();
  NewRequestId();
  g_link_lost = false;
  qbx_status_t worst = QBX_STS_OK;
  std::vector<Node*> order;
  for (Node& n : g_lists[kCommand]) {
    n.responses.clear();
    order.push_back(&n);
  }
  // DISCONNECT SERVER reaches the other nodes through the own command
  // server, so that one goes last.
  std::vector<std::vector<Node*>> rounds;
  if (request_code == cif_req_aurevoir) {
    std::vector<Node*> others, own;
    for (Node* n : order) (cif_remote_node(n->name.c_str()) ? others : own).push_back(n);
    rounds = {others, own};
  } else {
    rounds = {order};
  }
  bool complete = true;
  for (const auto& round : rounds) {
    for (Node* n : round)
      if (!(complete = SendToNode(*n, request_code))) break;
    for (Node* n : round)
      if (complete && !(complete = Collect(*n, &worst))) break;
    if (!complete) break;
  }
  if (complete && !was_there_an_error()) {
    if (request_code != cif_req_sample && g_node_count > 1) cif_terminal_write(Rule("").c_str());
    set_error_code(worst);
  }
  knl_ipc_flush_link_events();
  return get_error_code();
}

}  // namespace

extern "C" {

qbx_status_t cifremexe_execute_remote_cmd(int desired_state) {
  if (std::strlen(command_line) >= sizeof command_line - 1) {
    cif_error_message(QBX_STS_CMDTOOLON, -1);
    return QBX_STS_CMDTOOLON;
  }
  Init();
  BuildServerList(kCommand);
  if (g_lists[kCommand].empty()) return get_error_code();
  return ContactServers(desired_state == CIF_ACP ? cif_req_acp_cmd : cif_req_srv_cmd, command_line);
}

size_t cifremexe_build_server_list(int list_kind) {
  Init();
  const int kind = list_kind == kEnvironment ? kEnvironment : kCommand;
  BuildServerList(kind);
  return g_lists[kind].size();
}

const char* cifremexe_find_cmd_node(uint32_t context) {
  return context < g_lists[kCommand].size() ? g_lists[kCommand][context].name.c_str() : nullptr;
}

qbx_status_t cifremexe_contact_servers(int request_code, const char* command) {
  return ContactServers(request_code, command);
}

qbx_status_t cifremexe_disconnect_server(void) {
  bool daemon = cli_present("DAEMON") || cli_present("DEMON");
  Init();
  BuildServerList(kCommand);
  if (g_lists[kCommand].empty()) return get_error_code();
  return ContactServers(cif_req_aurevoir, daemon ? "+" : "-");
}

qbx_status_t cifremexe_set_environment(void) {
  Init();
  BuildServerList(kEnvironment);
  if (was_there_an_error()) return get_error_code();
  return cifremexe_show_environment();
}

qbx_status_t cifremexe_show_environment(void) {
  if (g_lists[kEnvironment].empty()) {
    cif_error_message(QBX_STS_COMARESEN, g_our_node_name, -1);
  } else {
    for (const Node& n : g_lists[kEnvironment]) cif_error_message(QBX_STS_COMARESEN, n.name.c_str(), -1);
  }
  return get_error_code();
}

// CONNECT, in the command server: opens the links to the command servers of
// the nodes named, whose network objects belong to the user given.
qbx_status_t cifconnect(void) {
  char user[CDU_VALBUF_SIZE] = "";
  if (cli_present("USER")) cdu_get_value("USER", user);
  user[255] = '\0';
  cifsetmode_set_mode();
  char node[CDU_VALBUF_SIZE];
  while (!was_there_an_error() && cdu_get_value("REMOTE_NODE", node) != QBX_STS_CLIABSENT && node[0]) {
    node[255] = '\0';
    cif_do_connect_command(node, user);
  }
  return get_error_code();
}

}  // extern "C"
