// The command server and the router engine's command side: the request
// list, replies, the main loop and its dispatch, BECOME, START QBX and
// STOP QBX.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_api.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_net.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_sys.h"
#include "router/lib/kernel/knl_user.h"
#include "router/lib/kernel/tim.h"

namespace {

struct Request {
  cif_cmd_req_t req;
  bool once_only_context = false;  // taken by a pass (a nested pass skips it)
  bool uid_known = false;
  uint32_t uid = 0;
  bool waits_for_child = false;  // term_id holds the pid of its DO child
  // The link from another node's command server that brought the request
  // (its replies go back there); null for a request of this node.
  void* link = nullptr;
};

std::list<Request*> g_requests;
// Requests still held when the process ends go with the list.
struct FreeHeldRequests {
  ~FreeHeldRequests() {
    for (Request* q : g_requests) delete q;
    g_requests.clear();
  }
} g_free_held_requests;
volatile int g_cif_abort_env_main_loop = 1;
int g_recursion = 0;
uint32_t g_idle_timer_interval = 300;
uint32_t g_idle_timer_id = 0;
uint32_t watchdog_timer_id = 0;
uint32_t our_ipc_hdl = 0;
char cif__default_cwd[256] = "";

}  // namespace

void set_idle_timeout_internal();

namespace {
std::string our_object;

Request* Wrapper(cif_cmd_req_t* r) {
  for (Request* q : g_requests)
    if (&q->req == r) return q;
  return nullptr;
}

void SendReply(cif_cmd_req_t* reqp, const cif_cmd_rsp_t& rsp, const char* data, uint32_t datlen) {
  if (reqp->header.rq_ipchdl == 0) return;
  cif_cmd_rsp_t r = rsp;
  r.data_len = datlen;
  r.data_ptr = 0;
  if (cif_state != CIF_ACP) {
    Request* q = Wrapper(reqp);
    if (q && q->link) {
      ERR_TRACE_cif_cmd_rsp_t(&r, data);
      ERR_TRACE_strings(data, datlen);
      cif_remote_send_reply(q->link, &r, data, datlen);
      return;
    }
  }
  std::vector<char> msg(CIF_RSP_SIZE + datlen);
  std::memcpy(msg.data(), &r, CIF_RSP_SIZE);
  if (datlen) std::memcpy(msg.data() + CIF_RSP_SIZE, data, datlen);
  int evt = cif_state == CIF_ACP ? CIF_EVT_ACP_RSP : CIF_EVT_SRV_RSP;
  ipc_send(env_sbs_cif, static_cast<uint32_t>(evt), msg.data(), static_cast<uint32_t>(msg.size()), 0,
           reqp->header.rq_ipchdl, 0);
}

// A successful reply of the given code with the data as they are.
void SendData(cif_cmd_req_t* reqp, int reply_code, const char* data, size_t len) {
  if (reqp->header.rq_ipchdl == 0) return;
  cif_cmd_rsp_t rsp{};
  rsp.header = reqp->header;
  rsp.rsp_sts = QBX_STS_OK;
  rsp.reply_code = reply_code;
  SendReply(reqp, rsp, data, static_cast<uint32_t>(len));
}

void SendText(cif_cmd_req_t* reqp, int reply_code, qbx_status_t sts, const char* str) {
  cif_cmd_rsp_t rsp{};
  rsp.header = reqp->header;
  rsp.rsp_sts = sts;
  rsp.reply_code = reply_code;
  SendReply(reqp, rsp, str, static_cast<uint32_t>(std::strlen(str) + 1));
}

void DeleteCmdReq(cif_cmd_req_t* r) {
  r->header.rq_ipchdl = 0;
  evt_stop_dispatch();
}

void FinalReply(cif_cmd_req_t* r, const char* text) {
  if (r->header.rq_ipchdl != 0) SendText(r, cif_rsp_final, r->latest_error_code, text);
  DeleteCmdReq(r);
}

// Each finished output line goes to the requester with its line end, so an
// empty line shows there as one.
void ReplySink(const char* line) {
  if (cur_req_ptr) SendText(cur_req_ptr, cif_rsp_text, QBX_STS_OK, line);
}

// The requester's directory for the command, when it names one.
void set_default_if_sensible(const cif_cmd_req_t* cmdptr) {
  if (cmdptr->default_dir[0]) (void)!chdir(cmdptr->default_dir);
}

void cif__restore_directory() {
  if (cif__default_cwd[0]) (void)!chdir(cif__default_cwd);
}

void HandleCommandRequest(cif_cmd_req_t* cmdptr) {
  ERR_TRACE(env_sbs_cif, "processing: %.80s", cmdptr->command);
  if (have_qbx_operator_privilege()) {
    configure_output(cmdptr->output_width, 0);
    set_default_if_sensible(cmdptr);
    cifcommand_process_one_command(cmdptr->command);
    cif__restore_directory();
  }
  ERR_TRACE(env_sbs_cif, "leaving");
}

void handle_sample_request(cif_cmd_req_t* r) {
  ERR_TRACE(env_sbs_cif, "Requesting sampling info from acp");
  if (have_qbx_operator_privilege()) cifsample_get_sample(r);
}

void SendCommandToAcp(cif_cmd_req_t* cmdptr) {
  set_error_code(QBX_STS_OK);
  uint32_t hdl = cifutil_get_acp_ipchdl();
  uint32_t lock = cifutil_get_acp_ipclock();
  auto failed = [cmdptr] {
    ERR_TRACE(env_sbs_cif, "acp command failed, done %ld %ld", static_cast<long>(cmdptr->header.request_id[0]),
              static_cast<long>(cmdptr->header.request_id[1]));
  };
  if (hdl == 0) {
    cif_error_message(QBX_STS_QBXNOTSTA, -1);
    failed();
    return;
  }
  uint32_t requester = cmdptr->header.rq_ipchdl;
  cmdptr->header.rq_ipchdl = our_ipc_hdl;
  size_t len = CIF_CMD_FIXED_PART + strnlen(cmdptr->command, CIF_CMD_MAX - 1) + 1;
  qbx_status_t sts = ipc_send(env_sbs_cif, CIF_EVT_COMMAND, cmdptr, static_cast<uint32_t>(len), 0, hdl, lock);
  cmdptr->header.rq_ipchdl = requester;
  if (QBX_STATUS_FAILED(sts)) {
    cif_error_message(QBX_STS_NOACP, -1);
    cifutil_set_acp_pid(0);
    failed();
    return;
  }
  ERR_TRACE(env_sbs_cif, "acp command sent, awaiting results %ld %ld", static_cast<long>(cmdptr->header.request_id[0]),
            static_cast<long>(cmdptr->header.request_id[1]));
  cur_req_ptr = nullptr;  // saved for later: the engine's final reply ends it
}

void Disconnect(cif_cmd_req_t* r) {
  std::string plus = r->command;
  for (Request* q : g_requests) {
    if (q->req.header.rq_ipchdl == 0) continue;
    cif_error_message_r(&q->req, QBX_STS_SRVDISCON, g_our_node_name, cifutil_dsp_group_or_not(nullptr), -1);
    FinalReply(&q->req, "command server has disconnected");
  }
  cifcomserv_stop_dispatch(0);
  if (!plus.empty() && plus[0] == '+') knl_net_make_qbxd_dead(1);
}

void do_commands() {
  if (g_recursion != 0) ERR_TRACE(env_sbs_cif, "WARNING: recursion %d", g_recursion);
  ++g_recursion;
  // Each request runs once, in arrival order; a nested pass skips what an
  // outer pass has taken already.
  // Every request the pass meets is traced; a finished one is then left to
  // the deletion after the outermost pass.
  for (Request* q : std::vector<Request*>(g_requests.begin(), g_requests.end())) {
    cif_cmd_req_t* r = &q->req;
    if (q->once_only_context && r->header.rq_ipchdl != 0) continue;
    ERR_TRACE_cif_cmd_req_t(r);
    if (r->header.rq_ipchdl == 0) continue;
    q->once_only_context = true;
    cur_req_ptr = r;
    r->latest_error_code = QBX_STS_OK;
    if (r->header.version != CIF_VERSION) {
      cif_error_message(QBX_STS_VERMISMAT, -1);
    } else if (!cif_request_code_known(r->request_code)) {
      // Every request in the list came from another process or over a
      // link: a code that no server runs is refused with the request, and
      // goes to no other node.
      ERR_TRACE(env_sbs_cif, "refusing request code %ld", static_cast<long>(r->request_code));
      cif_error_message(QBX_STS_INVMESSAGE, -1);
    } else if (!q->link && cif_remote_node(r->header.sr_node_name)) {
      // The command server passes a request for another node to that
      // node's command server; what arrived on a link always runs here.
      if (cif_state != CIF_SERVER) cif_error_message(QBX_STS_ERRACCNOD, r->header.sr_node_name, -1);
      else if (have_qbx_operator_privilege()) do_remote_command(r);
    } else {
      switch (r->request_code) {
        case cif_req_aurevoir:
          // The server's own user or an operator ends it; another user's
          // process would end it for everyone it serves.
          if ((q->uid_known && q->uid == static_cast<uint32_t>(getuid())) || have_qbx_operator_privilege())
            Disconnect(r);
          break;
        case cif_req_sample:
          handle_sample_request(r);
          break;
        case cif_req_acp_cmd:
          if (cif_state == CIF_SERVER) {
            if (have_qbx_operator_privilege()) SendCommandToAcp(r);
          } else {
            HandleCommandRequest(r);
          }
          break;
        case cif_req_srv_cmd:
          HandleCommandRequest(r);
          break;
        default:
          // Codes from outside were refused above.
          knl_die("invalid server command request code", "cif_csv.c", __LINE__);
      }
    }
    if (cur_req_ptr == r) FinalReply(r, "");
    cur_req_ptr = nullptr;
    if (cif_state == CIF_SERVER) set_idle_timeout_internal();
  }
  if (g_recursion == 1) {
    for (auto it = g_requests.begin(); it != g_requests.end();) {
      if ((*it)->req.header.rq_ipchdl == 0) {
        cif_remote_forget_request(&(*it)->req);
        if (cif_state == CIF_SERVER) cifapi_forget_request(&(*it)->req);
        delete *it;
        it = g_requests.erase(it);
      } else {
        ++it;
      }
    }
  }
  ERR_TRACE(env_sbs_cif, "returning");
  --g_recursion;
}

qbx_status_t handle_evt_command(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen < static_cast<int32_t>(CIF_CMD_FIXED_PART) + 1) return QBX_STS_OK;
  auto* q = new Request();
  size_t n = static_cast<size_t>(msglen) < sizeof(cif_cmd_req_t) ? static_cast<size_t>(msglen) : sizeof(cif_cmd_req_t);
  std::memcpy(&q->req, msgptr, n);
  q->req.command[CIF_CMD_MAX - 1] = '\0';
  q->req.cmd_dev[79] = '\0';
  q->req.header.rq_node_name[79] = '\0';
  q->req.header.sr_node_name[79] = '\0';
  q->req.default_dir[79] = '\0';
  q->uid_known = ipc_sender_uid(msgptr, &q->uid) != 0;
  ERR_TRACE_cif_cmd_req_t(&q->req);
  g_requests.push_back(q);
  evt_stop_dispatch();
  return QBX_STS_OK;
}

qbx_status_t handle_evt_srv_rsp(int32_t, int32_t, void*, int32_t) {
  knl_die("cif_state == client", "cif_csv.c", __LINE__);
}

qbx_status_t handle_evt_acp_rsp(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen < static_cast<int32_t>(CIF_RSP_SIZE)) return QBX_STS_OK;
  cif_cmd_rsp_t rsp;
  std::memcpy(&rsp, msgptr, CIF_RSP_SIZE);
  if (rsp.data_len != static_cast<uint32_t>(msglen) - CIF_RSP_SIZE) return QBX_STS_OK;
  ERR_TRACE_cif_cmd_rsp_t(&rsp, static_cast<const char*>(msgptr) + CIF_RSP_SIZE);
  // The engine answers this server: its handle stands for the requester's.
  cif_cmd_req_t* match = cifcomserv_find_matching_req(&rsp.header);
  if (!match) {
    ERR_TRACE(env_sbs_cif, "FAILED to find matching request for acp_response");
    ERR_TRACE_cif_cmd_requests();
    return QBX_STS_OK;
  }
  if (rsp.header.version != CIF_VERSION) {
    ERR_TRACE(env_sbs_cif, "evt_acp_rsp: version mismatch");
    cif_error_message_r(match, QBX_STS_VERMISMAT, -1);
    FinalReply(match, "");
    return QBX_STS_OK;
  }
  rsp.header.rq_ipchdl = match->header.rq_ipchdl;
  const char* data = static_cast<const char*>(msgptr) + CIF_RSP_SIZE;
  SendReply(match, rsp, data, rsp.data_len);
  if (rsp.reply_code == cif_rsp_final) DeleteCmdReq(match);
  return QBX_STS_OK;
}

qbx_status_t handle_evt_srv_idle_timeout(int32_t, int32_t, void*, int32_t);

qbx_status_t handle_evt_ipc_lost(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen < 4) return QBX_STS_OK;
  uint32_t lost;
  std::memcpy(&lost, msgptr, 4);
  uint32_t acp = cif_state == CIF_SERVER ? cifutil_get_acp_ipchdl() : 0;
  // Calls parked for the lost window (or for every window, when the engine
  // went) end before their requests go.
  if (cif_state == CIF_SERVER && (acp == 0 || lost == acp))
    ERR_TRACE(env_sbs_cif, "handle_evt_ipc_lost: ACP lost, or not started");
  if (cif_state == CIF_SERVER) {
    if (acp == 0 || lost == acp) cifapi_cleanup_after_acp_death();
    cifapi_cleanup_after_prc_death(lost);
  }
  if (cif_state == CIF_SERVER && (acp == 0 || lost == acp)) {
    for (Request* q : g_requests) {
      if (q->req.request_code == cif_req_acp_cmd && q->req.header.rq_ipchdl != 0 && q->once_only_context &&
          (q->link || !cif_remote_node(q->req.header.sr_node_name))) {
        if (acp != 0) cif_error_message_r(&q->req, QBX_STS_ACPNOTVIA, -1);
        FinalReply(&q->req, "");
      }
    }
  }
  for (Request* q : g_requests)
    if (!q->link && q->req.header.rq_ipchdl == lost) {
      ERR_TRACE(env_sbs_cif, "deleting command for dead client %d", static_cast<int>(lost));
      DeleteCmdReq(&q->req);
    }
  return QBX_STS_OK;
}

qbx_status_t cif__cb_qbxd_watchdog_tick(int32_t, int32_t, void*, int32_t) {
  if (watchdog_timer_id) tim_cancel_timer(watchdog_timer_id);
  watchdog_timer_id = 0;
  knl_net_check_qbxd_alive();
  tim_set_timer(env_sbs_cif, CIF_EVT_WATCHDOG, nullptr, 0, 10, &watchdog_timer_id);
  return QBX_STS_OK;
}

void SignalStop(int) { cifcomserv_stop_dispatch(0); }

// The network daemon is looked after every 10 seconds from now on.
void trigger_qbxd_watchdog() {
  evt_listen(env_sbs_cif, CIF_EVT_WATCHDOG, cif__cb_qbxd_watchdog_tick);
  cif__cb_qbxd_watchdog_tick(env_sbs_cif, CIF_EVT_WATCHDOG, nullptr, 0);
}

int cif__initialized() {
  ERR_TRACE(env_sbs_cif, "initialising for BECOME");
  signal(SIGINT, SignalStop);
  signal(SIGTERM, SignalStop);
  evt_listen(env_sbs_cif, CIF_EVT_COMMAND, handle_evt_command);
  evt_listen(env_sbs_cif, CIF_EVT_SRV_RSP, handle_evt_srv_rsp);
  evt_listen(env_sbs_cif, CIF_EVT_ACP_RSP, handle_evt_acp_rsp);
  evt_listen(env_sbs_cif, CIF_EVT_IDLE_TIMEOUT, handle_evt_srv_idle_timeout);
  evt_listen(env_sbs_ipc, IPC_EVT_LOST, handle_evt_ipc_lost);
  evt_listen(env_sbs_knl, KNL_EVT_CHILD_OUTPUT, handle_evt_child_data);
  evt_listen(env_sbs_knl, KNL_EVT_CHILD_EXIT, handle_evt_child_exit);
  ipc_allow_event_naming_sender(env_sbs_cif, CIF_EVT_COMMAND, offsetof(cif_cmd_req_t, header.rq_ipchdl));
  if (cif_state == CIF_SERVER) ipc_allow_event(env_sbs_cif, CIF_EVT_ACP_RSP);
  // A server needs this node's name (g_our_node_name, taken at the first
  // call): without one the process ends.
  char name[256];
  const qbx_status_t name_sts = knl_get_system_name(name, sizeof name);
  if (QBX_STATUS_FAILED(name_sts)) knl_die(err_get_message_text(name_sts, nullptr), "cif_csv.c", __LINE__);
  our_ipc_hdl = ipc_get_handle();
  our_ipc_lock = ipc_get_lock();
  g_our_pid = knl_get_my_pid();
  g_our_user[0] = '\0';
  knl_get_my_username(g_our_user, sizeof g_our_user);
  if (cif_state == CIF_SERVER) {
    cifutil_set_csv_ipclock(our_ipc_lock);
    cifutil_set_csv_pid(g_our_pid);
    cifutil_set_csv_ipchdl(our_ipc_hdl);
    // A longer name is cut at the field's size.
    if (std::snprintf(g_our_process_name, sizeof g_our_process_name, "qbx%s_%s", our_object.c_str(), g_our_user) < 0)
      g_our_process_name[0] = '\0';
  } else {
    cifutil_set_acp_ipclock(our_ipc_lock);
    cifutil_set_acp_pid(g_our_pid);
    cifutil_set_acp_ipchdl(our_ipc_hdl);
    std::string prcnam = "qbx" + our_object;
    const char* g = cifutil_get_my_group();
    if (*g) prcnam += std::string("_") + g;
    std::snprintf(g_our_process_name, sizeof g_our_process_name, "%s", prcnam.c_str());
  }
  knl_set_process_name(g_our_process_name);
  cifutil_goto_dump_directory();
  if (!getcwd(cif__default_cwd, sizeof cif__default_cwd)) cif__default_cwd[0] = '\0';
  ERR_TRACE(env_sbs_cif, "Process default directory is %s ", cif__default_cwd);
  trigger_qbxd_watchdog();
  return 1;
}

void do_env_main_loop_and_cmds() {
  ERR_TRACE(env_sbs_cif, "(pid:%lu) waiting for events", static_cast<unsigned long>(g_our_pid));
  g_cif_abort_env_main_loop = 0;
  while (!g_cif_abort_env_main_loop) {
    env_main_loop();
    if (cif_state == CIF_SERVER) cifapi_main_loop_pass();
    do_commands();
  }
}

}  // namespace

void set_idle_timeout_internal() {
  if (g_idle_timer_id) {
    tim_cancel_timer(g_idle_timer_id);
    g_idle_timer_id = 0;
  } else {
    const char* v = std::getenv("CSV_TIMEOUT");
    if (!v) v = std::getenv("QBX$COMSERV_TIMEOUT");
    if (!v) v = std::getenv("QBX_COMSERV_TIMEOUT");
    char param[ENV_PARAM_VALUE_LEN] = "";
    if (!v) {
      env_prm_get_parameter(0, "csv_timeout", param, sizeof param);
      v = param;
    }
    if (v && *v) g_idle_timer_interval = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
    if (g_idle_timer_interval < 10) g_idle_timer_interval = 10;
    char text[32];
    std::snprintf(text, sizeof text, "%u", g_idle_timer_interval);
    env_prm_set_parameter(0, "csv_timeout", text);
  }
  tim_set_timer(env_sbs_cif, CIF_EVT_IDLE_TIMEOUT, nullptr, 0, g_idle_timer_interval, &g_idle_timer_id);
}

namespace {

qbx_status_t handle_evt_srv_idle_timeout(int32_t, int32_t, void*, int32_t) {
  g_idle_timer_id = 0;
  if (cifapi_has_open_channels()) {
    ERR_TRACE(env_sbs_cif, "evt_srv_idle_timeout ignored: channel(s) open");
    set_idle_timeout_internal();
  } else if (!g_requests.empty()) {
    const cif_cmd_req_t& first = g_requests.front()->req;
    // A finished request is deleted by the pass.
    if (first.header.rq_ipchdl == 0) evt_stop_dispatch();
    ERR_TRACE(env_sbs_cif, "evt_srv_idle_timeout ignored: command %.480s active on term_id %lu", first.command,
              static_cast<unsigned long>(first.header.term_id));
    set_idle_timeout_internal();
  } else {
    ERR_TRACE(env_sbs_cif, "inactivity timeout");
    cifcomserv_set_exit_reason(QBX_STS_INATIMOUT);
  }
  return QBX_STS_OK;
}

}  // namespace

extern "C" {

void cifcomserv_stop_dispatch(int) {
  g_cif_abort_env_main_loop = 1;
  evt_stop_dispatch();
}

void cifcomserv_set_exit_reason(qbx_status_t) { cifcomserv_stop_dispatch(0); }

void cifcomserv_send_text_reply(const char* str) {
  if (cur_req_ptr) SendText(cur_req_ptr, cif_rsp_text, QBX_STS_OK, str ? str : "");
}

cif_cmd_req_t* find_child_cmd(uint32_t pid) {
  for (Request* q : g_requests)
    if (q->waits_for_child && q->req.header.term_id == pid) return &q->req;
  return nullptr;
}

cif_cmd_req_t* cifcomserv_save_cmd_for_later(void) {
  cif_cmd_req_t* r = cur_req_ptr;
  cur_req_ptr = nullptr;
  return r;
}

void cif_save_for_child(uint32_t pid) {
  Request* q = cur_req_ptr ? Wrapper(cur_req_ptr) : nullptr;
  if (!q) return;
  q->waits_for_child = true;
  q->req.header.term_id = pid;
  cur_req_ptr = nullptr;
}

void cifcomserv_send_text_reply_r(cif_cmd_req_t* reqp, const char* text, size_t len) {
  std::string data(text, len);
  SendData(reqp, cif_rsp_text, data.c_str(), data.size() + 1);
}

void cifcomserv_send_final_reply_r(cif_cmd_req_t* reqp, const char* text) {
  if (cif_state == CIF_CLIENT) knl_die("cif_state != client", "cif_csv.c", __LINE__);
  FinalReply(reqp, text);
}

cif_cmd_req_t* cifcomserv_find_matching_req(const cif_cmd_hdr_t* h) {
  return cifcomserv_find_matching_req(h, [](const cif_cmd_req_t*) { return true; });
}

}  // extern "C"

cif_cmd_req_t* cifcomserv_find_matching_req(const cif_cmd_hdr_t* h,
                                            const std::function<bool(const cif_cmd_req_t*)>& among) {
  cif_cmd_req_t* match = nullptr;
  for (Request* q : g_requests) {
    if (!among(&q->req)) continue;
    const cif_cmd_hdr_t& r = q->req.header;
    if (r.request_id[0] != h->request_id[0] || r.request_id[1] != h->request_id[1]) continue;
    if (r.rq_ipchdl != h->rq_ipchdl && r.rq_ipchdl != our_ipc_hdl && h->rq_ipchdl != our_ipc_hdl) continue;
    if (std::strcmp(r.rq_node_name, h->rq_node_name) != 0 || std::strcmp(r.sr_node_name, h->sr_node_name) != 0 ||
        r.rq_pid != h->rq_pid)
      continue;
    if (match) {
      ERR_TRACE(env_sbs_cif, "ANOMALY: multiple request match");
      ERR_TRACE_cif_cmd_hdr_t(h);
      ERR_TRACE_cif_cmd_requests();
    }
    match = &q->req;
  }
  return match;
}

extern "C" {

void cifcomserv_send_reply_r(cif_cmd_req_t* reqp, const cif_cmd_rsp_t* repptr, const void* datptr, uint32_t datlen) {
  SendReply(reqp, *repptr, static_cast<const char*>(datptr), datlen);
}

cif_cmd_req_t* cifcomserv_set_current_req(cif_cmd_req_t* new_req_ptr) {
  cif_cmd_req_t* prev = cur_req_ptr;
  cur_req_ptr = new_req_ptr;
  return prev;
}

cif_cmd_req_t* cifcomserv_find_the_only_req(void) {
  return g_requests.size() == 1 ? &g_requests.front()->req : nullptr;
}

// The request `reqp` as long as it is still in the list with the header it
// had: a caller that kept it across events learns whether its requester is
// still there (a finished request has handle 0, a new one in its place
// another id).
cif_cmd_req_t* cifcomserv_find_this_req(const cif_cmd_hdr_t* header, const cif_cmd_req_t* reqp) {
  if (!header || !reqp) return nullptr;
  for (Request* q : g_requests) {
    if (&q->req != reqp) continue;
    const cif_cmd_hdr_t& r = q->req.header;
    if (r.request_id[0] == header->request_id[0] && r.request_id[1] == header->request_id[1] &&
        r.rq_ipchdl == header->rq_ipchdl && std::strcmp(r.rq_node_name, header->rq_node_name) == 0 &&
        std::strcmp(r.sr_node_name, header->sr_node_name) == 0 && r.term_id == header->term_id &&
        r.rq_pid == header->rq_pid)
      return &q->req;
    return nullptr;
  }
  return nullptr;
}

void cifcomserv_delete_cmd_req(cif_cmd_req_t* cmdptr) { DeleteCmdReq(cmdptr); }

void cifcomserv_queue_link_request(const cif_cmd_req_t* req, void* link) {
  auto* q = new Request();
  q->req = *req;
  q->link = link;
  ERR_TRACE_cif_cmd_req_t(&q->req);
  g_requests.push_back(q);
  evt_stop_dispatch();
}

void ERR_TRACE_cif_cmd_requests(void) {
  for (Request* q : g_requests) ERR_TRACE_cif_cmd_req_t(&q->req);
}

void cifcomserv_send_sample_reply(cif_cmd_req_t* reqp, const char* data, size_t len) {
  SendData(reqp, cif_rsp_sample, data, len);
}

cif_cmd_req_t* cifcomserv_restore_saved_cmd(cif_cmd_req_t* req) {
  cif_cmd_req_t* prev = cur_req_ptr;
  cur_req_ptr = req;
  return prev;
}

cif_cmd_req_t* cifcomserv_get_current_req(void) { return cur_req_ptr; }

void cifcomserv_send_final_reply(const char* receive_data) {
  if (cif_state == CIF_CLIENT) knl_die("cif_state != client", "cif_csv.c", __LINE__);
  if (cur_req_ptr) FinalReply(cur_req_ptr, receive_data);
}

int have_qbx_operator_privilege(void) {
  Request* q = cur_req_ptr ? Wrapper(cur_req_ptr) : nullptr;
  // A link from another node exists because an operator of this node ran
  // CONNECT for it, to a peer whose address matched the node it names.
  if (q && q->link) return 1;
  if (q && q->uid_known && knl_get_privilege_of_uid(q->uid) == KNL_PRIV_OPERATOR) return 1;
  cif_error_message(QBX_STS_INSUFPRIV, -1);
  return 0;
}

const char* cif_GetStateText(const int* p_state) {
  static char text[16];
  switch (*p_state) {
    case 0: return "application - or too early to tell";
    case 1: return "CLI";
    case 2: return "COMSERV";
    case 3: return "ACP";
    case 4: return "DAEMON";
    default: std::snprintf(text, sizeof text, "%d", *p_state); return text;
  }
}

// A server role is taken only by a program started for it, with BECOME as
// the command of its arguments; typed at the prompt or read from a file it
// would leave the operator's terminal to a server that nobody started.
static bool BecomeAllowed() {
  if (g_running_initial_command) return true;
  cif_error_message(QBX_STS_CONFLICT, "BECOME", -1);
  return false;
}

qbx_status_t cifcomserv_become_comserv(void) {
  if (!BecomeAllowed()) return QBX_STS_OK;
  cif_state = CIF_SERVER;
  our_object = "csv";
  cif_first_call_as_csv();
  cif_set_line_sink(ReplySink);
  cif__initialized();
  set_idle_timeout_internal();
  const char* quota = std::getenv("QBX_SUBPROCESS_QUOTA");
  cif_subprocess_quota = quota ? static_cast<uint32_t>(std::atoi(quota)) : 100;
  knl_allow_large_heap();
  cif_rmon_register();
  do_env_main_loop_and_cmds();
  cif_rmon_deregister();
  cif_last_call_as_csv();
  knl_exit(0, "cifcomserv_become_comserv");
  return QBX_STS_OK;
}

qbx_status_t cifcomserv_become_acp(void) {
  if (!BecomeAllowed()) return QBX_STS_OK;
  cif_state = CIF_ACP;
  our_object = "acp";
  cif_first_call_as_acp();
  cif_set_line_sink(ReplySink);
  cif__initialized();
  knl_allow_large_heap();
  do_env_main_loop_and_cmds();
  cif_last_call_as_acp();
  knl_exit(0, "cifcomserv_become_acp");
  return QBX_STS_OK;
}

// A qualifier of START QBX: its default once an error was reported or when
// it is absent, else its value within the bounds.
static int cif_get_quota_from_cli(const char* pch_quota_name, int min_value, int max_value, int default_value) {
  if (was_there_an_error() || !cli_present(pch_quota_name)) return default_value;
  return cifcli_integer(pch_quota_name, min_value, max_value, default_value, nullptr, 4);
}

static void get_process_quotas_from_cli(_knl_process_quotas_t* p_prc_quo) {
  p_prc_quo->links = static_cast<uint32_t>(cif_get_quota_from_cli("LINK_TABLE_SIZE", 10, 1200, 1200));
  p_prc_quo->priority = cif_get_quota_from_cli("PRIORITY", -32, 32, 6);
  p_prc_quo->virtual_size = static_cast<uint32_t>(cif_get_quota_from_cli("VIRTUAL_SIZE", 50, 2147483647, 100));
  p_prc_quo->physical_size = static_cast<uint32_t>(cif_get_quota_from_cli("PHYSICAL_SIZE", 10, 100, 50));
}

qbx_status_t cifstartqbx_start_qbx(void) {
  _knl_process_quotas_t quo{};
  quo.process_type = 0;
  get_process_quotas_from_cli(&quo);
  if (!was_there_an_error()) cifutil_create_qbx_prc_if_reqd(&quo);
  return QBX_STS_OK;
}

qbx_status_t cifstopqbx_stop_qbx(void) {
  ERR_TRACE(env_sbs_cif, "QBX stopped on node %s %s", g_our_node_name, cifutil_dsp_group_or_not(nullptr));
  cif_error_message(QBX_STS_QBXSTOP, g_our_node_name, cifutil_dsp_group_or_not(nullptr), -1);
  knl_shut_vnp();
  cifutil_set_acp_pid(0);
  cifutil_set_acp_ipchdl(0);
  cifcomserv_stop_dispatch(0);
  return QBX_STS_OK;
}

}  // extern "C"
