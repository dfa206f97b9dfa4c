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
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_proc.h"

namespace {

struct Response {
  cif_cmd_rsp_t rsp;
  std::string data;
  std::string raw;  // the data as received, NULs included
};

bool g_inited = false;
cif_cmd_req_t* g_req = nullptr;
std::deque<Response> g_responses;
bool g_link_lost = false;
qbx_status_t g_lost_status = QBX_STS_OK;
uint32_t g_prev_id[2] = {0, 0};

qbx_status_t HandleResponse(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen < static_cast<int32_t>(CIF_RSP_SIZE)) return QBX_STS_OK;
  Response r;
  std::memcpy(&r.rsp, msgptr, CIF_RSP_SIZE);
  if (r.rsp.data_len != static_cast<uint32_t>(msglen) - CIF_RSP_SIZE) return QBX_STS_OK;
  if (r.rsp.header.request_id[0] != g_req->header.request_id[0] ||
      r.rsp.header.request_id[1] != g_req->header.request_id[1])
    return QBX_STS_OK;  // stale
  r.data.assign(static_cast<const char*>(msgptr) + CIF_RSP_SIZE, r.rsp.data_len);
  r.raw = r.data;
  if (!r.data.empty() && r.data.back() == '\0') r.data.pop_back();
  r.data = r.data.c_str();  // the text ends at its NUL
  g_responses.push_back(std::move(r));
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
  std::snprintf(g_req->header.rq_node_name, sizeof g_req->header.rq_node_name, "%s", cifutil_our_node_name());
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

// Sends the request to the own node's command server; false after a failure.
bool SendToNode(int request_code) {
  std::snprintf(g_req->header.sr_node_name, sizeof g_req->header.sr_node_name, "%s", cifutil_our_node_name());
  if (request_code == cif_req_aurevoir && cifutil_get_csv_ipchdl() == 0) {
    cif_error_message(QBX_STS_SRVNOTRUN, cifutil_our_node_name(), -1);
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
    if (!known || attempt == 1) knl_die(err_get_message_text(sts, nullptr), "cif_remexe.c", __LINE__);
    cifutil_set_csv_ipchdl(0);
    cifutil_set_csv_pid(0);
  }
  return false;
}

// Shows the responses of the own node until its final one.
void Collect(int request_code) {
  for (;;) {
    while (g_responses.empty() && !g_link_lost) env_main_loop();
    if (g_responses.empty()) {
      if (g_lost_status == QBX_STS_ERRACCNOD) cif_error_message(QBX_STS_ERRACCNOD, cifutil_our_node_name(), -1);
      else set_error_code(QBX_STS_NFW);
      g_link_lost = false;
      return;
    }
    Response r = std::move(g_responses.front());
    g_responses.pop_front();
    switch (r.rsp.reply_code) {
      case cif_rsp_aurevoir:
        break;
      case cif_rsp_sample:
        if (r.rsp.rsp_sts < 0) cif_error_message(QBX_STS_ERRACCNOD, r.rsp.header.sr_node_name, -1);
        else cifsample_save(r.rsp.header.sr_node_name, r.raw.data(), r.raw.size());
        break;
      case cif_rsp_text:
        if (!r.data.empty()) {
          cif_terminal_write(r.data.c_str());
          cif_terminal_write("\n");
        }
        break;
      case cif_rsp_final:
        if (!was_there_an_error()) set_error_code(r.rsp.rsp_sts);
        knl_set_symbol("QBX$MESSAGE", r.data.c_str());
        (void)request_code;
        return;
      default:
        knl_die("invalid reply code", "cif_remexe.c", __LINE__);
    }
  }
}

qbx_status_t ContactServers(int request_code, const char* command) {
  Init();
  cur_req_ptr = g_req;
  set_error_code(QBX_STS_OK);
  g_req->request_code = request_code;
  std::string cmd = command;
  while (!cmd.empty() && cmd.back() == ' ') cmd.pop_back();
  while (!cmd.empty() && cmd.front() == ' ') cmd.erase(0, 1);
  std::snprintf(g_req->command, sizeof g_req->command, "%s", cmd.c_str());
  int rows = 24, cols = 80;
  (void)rows;
  g_req->output_width = static_cast<uint32_t>(cols);
  if (!getcwd(g_req->default_dir, sizeof g_req->default_dir)) g_req->default_dir[0] = '\0';
  g_req->header.rq_pid = knl_get_my_pid();
  NewRequestId();
  g_responses.clear();
  g_link_lost = false;
  if (SendToNode(request_code)) Collect(request_code);
  knl_ipc_flush_link_events();
  return get_error_code();
}

// Whether the command names nodes other than this one (their command
// servers are reached through links not built here).
bool OtherNodesNamed() {
  if (cli_present("CLUSTER")) return false;
  if (!cli_present("NODE")) return false;
  char value[CDU_VALBUF_SIZE];
  while (cdu_get_value("NODE", value) != QBX_STS_CLIABSENT) {
    std::string n = value;
    if (n.size() >= 2 && n.compare(n.size() - 2, 2, "::") == 0) n.resize(n.size() - 2);
    if (n.empty() || strcasecmp(n.c_str(), cifutil_our_node_name()) == 0) continue;
    cif_error_message(QBX_STS_ERRACCNOD, n.c_str(), -1);
    return true;
  }
  return false;
}

}  // namespace

extern "C" {

qbx_status_t cifremexe_execute_remote_cmd(int desired_state) {
  if (std::strlen(command_line) >= sizeof command_line - 1) {
    cif_error_message(QBX_STS_CMDTOOLON, -1);
    return QBX_STS_CMDTOOLON;
  }
  if (OtherNodesNamed()) return QBX_STS_ERRACCNOD;
  return ContactServers(desired_state == CIF_ACP ? cif_req_acp_cmd : cif_req_srv_cmd, command_line);
}

qbx_status_t cifremexe_contact_servers(int request_code, const char* command) {
  return ContactServers(request_code, command);
}

qbx_status_t cifremexe_disconnect_server(void) {
  bool daemon = cli_present("DAEMON") || cli_present("DEMON");
  return ContactServers(cif_req_aurevoir, daemon ? "+" : "-");
}

}  // extern "C"
