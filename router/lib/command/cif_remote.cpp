// Links between the command servers of two nodes. A command for another
// node goes from the own command server over a link that the other node's
// command server opened at this server's request: this server runs CONNECT
// on that node through the remote shell (the connect-back) and accepts only
// the link it asked for, from an address of the node the link names. On
// the other side, CONNECT opens the link and runs what arrives on it.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_net.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_user.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"

namespace {

constexpr uint32_t kConnectTimeout = 30;
const char* const kWaiting = "waiting to connect to remote node\n";
const char* const kConnecting = "connecting to remote node\n";

// One outgoing network buffer of a connection; the connection owns it.
using cif_remote_buffer_t = std::vector<uint8_t>;

struct cif_remote_connection_t {
  knl_net_handle_t node_knlhdl{};
  int node_state = cif_no_connection;
  uint32_t node_sequence = 0;
  uint32_t reference_count = 0;
  char node_name[80] = "";
  knl_net_full_id_t node_id{};
  uint32_t child_pid = 0;
  uint32_t connect_tid = 0;
  uint32_t key = 0;     // names the record in its timer's message
  bool server = false;  // a link to a node this server sends requests to
  cif_remote_buffer_t cdata;  // connect or accept data while they travel
  std::deque<cif_remote_buffer_t> writes;  // the write queue, oldest (being written) first
  std::vector<cif_cmd_req_t*> linked;
};

// Records are never deleted while the server runs.
std::vector<cif_remote_connection_t*> cif_remote_servers_parent, cif_remote_clients_parent;
uint32_t remote_server_sequence = 0, remote_client_sequence = 0, g_next_key = 0;
std::map<cif_cmd_req_t*, cif_remote_connection_t*> g_link_of;
char service_name[32] = "";
bool g_registered = false;

// The network object of a user's command server: "QBX$" and as much of the
// user's name as fits the 32 bytes of `service_name`. A CONNECT names the
// object of the user it is given by the same rule, so that it reaches that
// user's server also when the name is longer than fits.
void ServiceObjectName(char* out, size_t size, const char* user) {
  std::snprintf(out, size, "QBX$%.*s", static_cast<int>(sizeof service_name - sizeof "QBX$"), user);
}

const char* StateName(int s) {
  static const char* const names[] = {"cif_no_connection", "cif_pre_connecting", "cif_connecting", "cif_connected",
                                      "cif_closing"};
  return s >= 0 && s <= 4 ? names[s] : "";
}

cif_remote_connection_t* Known(void* usrhdl) {
  for (auto* list : {&cif_remote_servers_parent, &cif_remote_clients_parent})
    for (cif_remote_connection_t* c : *list)
      if (c == usrhdl) return c;
  return nullptr;
}

cif_remote_connection_t* ByKey(uint32_t key) {
  for (auto* list : {&cif_remote_servers_parent, &cif_remote_clients_parent})
    for (cif_remote_connection_t* c : *list)
      if (c->key == key) return c;
  return nullptr;
}

// The user handle of the close of a link that this server refused on
// connecting: the link never was a connection's.
char g_refused_link;

// The connection a link event is for: link events come only from the
// operations this server started, each naming its record, and records are
// never deleted, so a handle that is none of them is a fault of this
// process.
cif_remote_connection_t* Ours(const knl_net_event_t* e) {
  cif_remote_connection_t* c = Known(e->usrhdl);
  if (!c) knl_die("link event for a connection in neither list", "cif_remote.c", __LINE__);
  return c;
}

bool Resolve(const char* name, knl_net_full_id_t* id) {
  char plain[256];
  if (ncf_UnAliasName(name, plain, sizeof plain) < 0 || !plain[0]) std::snprintf(plain, sizeof plain, "%s", name);
  return knl_net_name_to_id(plain, id) == QBX_STS_OK;
}

bool SameNode(const knl_net_full_id_t& a, const knl_net_full_id_t& b) { return cifutil_same_node_id(&a, &b); }

// Whether the link's far end has an address of the node `id` names.
bool PeerIs(knl_net_handle_t link, const knl_net_full_id_t& id) {
  knl_net_full_id_t partner;
  knl_net_get_partner_id(link, &partner);
  return SameNode(partner, id);
}

void Link(cif_cmd_req_t* r, cif_remote_connection_t* c) {
  c->linked.push_back(r);
  g_link_of[r] = c;
}

void Unlink(cif_cmd_req_t* r) {
  auto it = g_link_of.find(r);
  if (it == g_link_of.end()) return;
  auto& v = it->second->linked;
  for (auto i = v.begin(); i != v.end(); ++i)
    if (*i == r) {
      v.erase(i);
      break;
    }
  g_link_of.erase(it);
}

void CancelTimer(cif_remote_connection_t* c) {
  if (c->connect_tid) tim_cancel_timer(c->connect_tid);
  c->connect_tid = 0;
}

void abort_cmds_for_failed_link(cif_remote_connection_t* c) {
  for (cif_cmd_req_t* r : std::vector<cif_cmd_req_t*>(c->linked)) {
    Unlink(r);
    if (r->header.rq_ipchdl == 0) continue;
    ERR_TRACE(env_sbs_cif, "abandon command, %s", c->node_name);
    cif_error_message_r(r, QBX_STS_ERRACCNOD, c->node_name, -1);
    cifcomserv_send_final_reply_r(r, "");
  }
}

void Close(cif_remote_connection_t* c) {
  ++c->reference_count;
  c->node_state = cif_closing;
  knl_net_close_link(c->node_knlhdl, CIF_EVT_NET_CLOSE, env_sbs_cif, c);
}

void StartRead(cif_remote_connection_t* c) {
  ++c->reference_count;
  knl_net_read(c->node_knlhdl, CIF_EVT_NET_READ, env_sbs_cif, c);
}

void cif_net_write(cif_remote_connection_t* c, cif_remote_buffer_t buf) {
  c->writes.push_back(std::move(buf));
  if (c->writes.size() > 1) {
    ERR_TRACE(env_sbs_cif, "queueing net_write");
    return;
  }
  ++c->reference_count;
  knl_net_write(c->node_knlhdl, c->writes.front().data(), static_cast<uint32_t>(c->writes.front().size()),
                CIF_EVT_NET_WRITE, env_sbs_cif, c);
}

void set_connect_timer(cif_remote_connection_t* c) {
  if (c->connect_tid) {
    ERR_TRACE(env_sbs_cif, "restarting existing connect timeout %u", c->connect_tid);
    tim_cancel_timer(c->connect_tid);
  }
  tim_set_timer(env_sbs_cif, CIF_EVT_CONNECT_TIMEOUT, &c->key, sizeof c->key, kConnectTimeout, &c->connect_tid);
  ERR_TRACE(env_sbs_cif, "starting connect timeout %u", c->connect_tid);
}

// Runs CONNECT on the node through the remote shell: its command server
// then opens the link to this server's network object.
void cif__remote_connect_back(cif_cmd_req_t* cmdptr, cif_remote_connection_t* c) {
  if (cif_state != CIF_SERVER) knl_die("cif_state == server", "cif_remote.c", __LINE__);
  c->node_state = cif_connecting;
  char user[33] = "";
  knl_get_my_username(user, sizeof user);
  const char* group = cifutil_get_my_group();
  char line[512];
  if (*group)
    std::snprintf(line, sizeof line, "qbx connect /remote=%s /user=%s /group=%s /node/node=%s", g_our_node_name,
                  user, group, c->node_name);
  else
    std::snprintf(line, sizeof line, "qbx connect /remote=%s /user=%s /nogroup /node/node=%s", g_our_node_name,
                  user, c->node_name);
  set_connect_timer(c);
  c->child_pid = knl_remote_exec(cmdptr ? cmdptr->header.sr_node_name : c->node_name, line, group, user);
  if (c->child_pid) ++cif_subprocess_count;
  ERR_TRACE(env_sbs_cif, "%lu=knl_remote_exec(%s)", static_cast<unsigned long>(c->child_pid), line);
}

cif_remote_connection_t* NewConn(std::vector<cif_remote_connection_t*>& list, bool server) {
  cif_remote_connection_t* c = new cif_remote_connection_t();
  c->server = server;
  c->key = ++g_next_key;
  list.push_back(c);
  return c;
}

// --- Link events --------------------------------------------------------

// A link event as it arrives, in the trace.
void ERR_TRACE_knl_net_event_t(int32_t evtcod, const knl_net_event_t* e) {
  static const char* const kNames[] = {"create", "connect", "accept", "write", "read", "close", "delete"};
  const char* name = evtcod >= CIF_EVT_NET_CREATE && evtcod <= CIF_EVT_NET_DELETE ? kNames[evtcod - CIF_EVT_NET_CREATE] : "";
  ERR_TRACE(env_sbs_cif, "link event %d (%s): status %s, %lu bytes, connection 0x%" PRIxPTR, static_cast<int>(evtcod),
            name, err_qbx_message_text(e->status), static_cast<unsigned long>(e->datlen),
            reinterpret_cast<uintptr_t>(e->usrhdl));
}

// A node id: its size and flag words, the node's name when it is known,
// and its bytes in hexadecimal up to the last one that is not zero.
void ERR_TRACE_knl_net_full_id_t(const knl_net_full_id_t* id) {
  size_t n = sizeof id->ids;
  while (n > 0 && id->ids[n - 1] == 0) --n;
  std::string hex;
  char byte[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", id->ids[i]);
    hex += byte;
  }
  const char* name = knl_net_idcac_find_name(id);
  ERR_TRACE(env_sbs_cif, "node id: size %u flags %u name %s ids %s", static_cast<unsigned>(id->size),
            static_cast<unsigned>(id->cpl_flg), name ? name : "", hex.c_str());
}

// A connection record in the order of its fields, then its node id.
void ERR_TRACE_cif_remote_connection_t(const cif_remote_connection_t* c) {
  ERR_TRACE(env_sbs_cif,
            "connection 0x%" PRIxPTR ": link 0x%" PRIxPTR
            ":%lu state %s sequence %lu references %lu node %.80s child %lu timer %lu",
            reinterpret_cast<uintptr_t>(c), reinterpret_cast<uintptr_t>(c->node_knlhdl.io_han),
            static_cast<unsigned long>(c->node_knlhdl.magic), StateName(c->node_state),
            static_cast<unsigned long>(c->node_sequence), static_cast<unsigned long>(c->reference_count), c->node_name,
            static_cast<unsigned long>(c->child_pid), static_cast<unsigned long>(c->connect_tid));
  ERR_TRACE_knl_net_full_id_t(&c->node_id);
}

// The links to the nodes this server sends requests to, and those whose
// requests it runs: every record of the list.
void ERR_TRACE_cif_remote_servers() {
  ERR_TRACE(env_sbs_cif, "remote servers: %lu", static_cast<unsigned long>(cif_remote_servers_parent.size()));
  for (const cif_remote_connection_t* c : cif_remote_servers_parent) ERR_TRACE_cif_remote_connection_t(c);
}

void ERR_TRACE_cif_remote_clients() {
  ERR_TRACE(env_sbs_cif, "remote clients: %lu", static_cast<unsigned long>(cif_remote_clients_parent.size()));
  for (const cif_remote_connection_t* c : cif_remote_clients_parent) ERR_TRACE_cif_remote_connection_t(c);
}

// A link event as it arrives, with the connection it is for.
const knl_net_event_t* Event(int32_t evtcod, void* msgptr, int32_t msglen) {
  if (!msgptr || msglen < static_cast<int32_t>(sizeof(knl_net_event_t))) return nullptr;
  const auto* e = static_cast<const knl_net_event_t*>(msgptr);
  ERR_TRACE_knl_net_event_t(evtcod, e);
  if (const cif_remote_connection_t* c = Known(e->usrhdl)) ERR_TRACE_cif_remote_connection_t(c);
  return e;
}

qbx_status_t cif_create_handler(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  const knl_net_event_t* e = Event(evtcod, msgptr, msglen);
  if (!e) return QBX_STS_OK;
  if (QBX_STATUS_FAILED(e->status)) {
    ERR_TRACE(env_sbs_cif, "createFAILED status %s", err_get_message_line(e->status));
    return QBX_STS_OK;
  }
  knl_net_full_id_t id;
  if (!cif_net_decode_id(e->datptr, e->datlen, &id)) {
    ERR_TRACE(env_sbs_cif, e->datlen != CIF_NET_ID_LEN ? "WRONG LENGTH connect request ignored"
                                                      : "UNRECOGNIZABLE connect request ignored");
    knl_net_reject_req(e->knlhdl, nullptr, 0);
    return QBX_STS_OK;
  }
  cif_remote_connection_t* found = nullptr;
  for (int want : {cif_connecting, cif_no_connection}) {
    for (cif_remote_connection_t* c : cif_remote_servers_parent)
      if (c->node_state == want && SameNode(c->node_id, id)) {
        found = c;
        break;
      }
    if (found) break;
  }
  // The node id in the connect data is the peer's own word; the link's
  // address must belong to the node this server asked to connect back.
  if (!found || !PeerIs(e->knlhdl, found->node_id)) {
    ERR_TRACE(env_sbs_cif, "UNSOLICITED CONNECTION: reject it");
    ERR_TRACE_knl_net_full_id_t(&id);
    ERR_TRACE_cif_remote_servers();
    knl_net_reject_req(e->knlhdl, nullptr, 0);
    return QBX_STS_OK;
  }
  ERR_TRACE(env_sbs_cif, "solicited connection");
  found->node_id = id;
  found->node_knlhdl = e->knlhdl;
  found->node_state = cif_connected;
  CancelTimer(found);
  if (!found->cdata.empty()) knl_die("!bufp", "cif_remote.c", __LINE__);
  found->cdata.resize(CIF_NET_ID_LEN);
  cif_net_encode_id(our_node_id, found->cdata.data());
  ++found->reference_count;
  knl_net_accept_req(e->knlhdl, found->cdata.data(), CIF_NET_ID_LEN, CIF_EVT_NET_ACCEPT, env_sbs_cif, found);
  return QBX_STS_OK;
}

qbx_status_t cif_accept_handler(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  const knl_net_event_t* e = Event(evtcod, msgptr, msglen);
  if (!e) return QBX_STS_OK;
  cif_remote_connection_t* c = Ours(e);
  if (c->cdata.empty()) knl_die("accept completed with no buffer", "cif_remote.c", __LINE__);
  c->cdata.clear();
  if (e->status == QBX_STS_OK) {
    if (!c->server) {
      ERR_TRACE(env_sbs_cif, "ANOMALY: cannot find accepted connection in list");
      knl_die("accepted connection in no list", "cif_remote.c", __LINE__);
    }
    StartRead(c);
    ERR_TRACE(env_sbs_cif, "Reactivating commands for newly connected node %s", c->node_name);
    for (cif_cmd_req_t* r : std::vector<cif_cmd_req_t*>(c->linked)) do_remote_command(r);
  } else if (e->status == KNL_STS_LINKFAIL) {
    ERR_TRACE(env_sbs_cif, "Closing failed connection");
    Close(c);
  } else if (e->status != KNL_STS_CLOSING) {
    ERR_TRACE(env_sbs_cif, "accept FAILED status %s", err_get_message_line(e->status));
  }
  if (c->reference_count) --c->reference_count;
  return QBX_STS_OK;
}

qbx_status_t cif_connect_handler(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  const knl_net_event_t* e = Event(evtcod, msgptr, msglen);
  if (!e) return QBX_STS_OK;
  cif_remote_connection_t* c = Ours(e);
  if (c->cdata.empty()) knl_die("connect completed with no buffer", "cif_remote.c", __LINE__);
  c->cdata.clear();
  knl_net_full_id_t id;
  bool ok = e->status == QBX_STS_OK;
  if (ok) {
    CancelTimer(c);
    // The accepting side must be the node CONNECT named, by its id and by
    // the address the link reached.
    if (!cif_net_decode_id(e->datptr, e->datlen, &id)) {
      ERR_TRACE(env_sbs_cif, "ANOMALY: accept data are no node id");
      ok = false;
    } else if (!SameNode(c->node_id, id) || !PeerIs(e->knlhdl, c->node_id)) {
      if (!SameNode(c->node_id, id))
        ERR_TRACE(env_sbs_cif, "ANOMALY: Does not seem to be the node we were trying to connect to");
      ERR_TRACE(env_sbs_cif, "ANOMALY: Connected to node we were not trying to connect to");
      ok = false;
    }
    if (!ok) knl_net_close_link(e->knlhdl, CIF_EVT_NET_CLOSE, env_sbs_cif, &g_refused_link);
  }
  if (ok) {
    for (cif_remote_connection_t* o : cif_remote_clients_parent)
      if (o != c && SameNode(o->node_id, id))
        ERR_TRACE(env_sbs_cif, "ANOMALY: Duplicate connection, maybe multiple routes to same node?");
    c->node_knlhdl = e->knlhdl;
    c->node_id = id;
    c->node_state = cif_connected;
    StartRead(c);
    ERR_TRACE(env_sbs_cif, "completing connect command");
    for (cif_cmd_req_t* r : std::vector<cif_cmd_req_t*>(c->linked)) {
      Unlink(r);
      if (r->header.rq_ipchdl) cifcomserv_send_final_reply_r(r, "");
    }
  } else {
    ERR_TRACE(env_sbs_cif, "connect FAILED status %s", err_get_message_line(e->status));
    abort_cmds_for_failed_link(c);
    c->node_state = cif_no_connection;
    c->node_knlhdl = knl_net_handle_t{};
  }
  if (c->reference_count) --c->reference_count;
  return QBX_STS_OK;
}

qbx_status_t cif_write_handler(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  const knl_net_event_t* e = Event(evtcod, msgptr, msglen);
  if (!e) return QBX_STS_OK;
  cif_remote_connection_t* c = Ours(e);
  if (e->status == QBX_STS_OK) {
    if (c->writes.empty()) knl_die("write completed with no buffer", "cif_remote.c", __LINE__);
    c->writes.pop_front();
    if (!c->writes.empty()) {
      ++c->reference_count;
      knl_net_write(c->node_knlhdl, c->writes.front().data(), static_cast<uint32_t>(c->writes.front().size()),
                    CIF_EVT_NET_WRITE, env_sbs_cif, c);
    }
  } else {
    c->writes.clear();
    if (e->status == KNL_STS_LINKFAIL) {
      ERR_TRACE(env_sbs_cif, "Closing failed connection");
      Close(c);
    } else if (e->status != KNL_STS_CLOSING) {
      ERR_TRACE(env_sbs_cif, "write FAILED status %s", err_get_message_line(e->status));
    }
  }
  if (c->reference_count) --c->reference_count;
  return QBX_STS_OK;
}

// A response from the far end of `c` answers only a request sent on `c`:
// the header is the peer's own word, and the requests of one command for
// several nodes differ only in the serving node's name.
void handle_remote_response(cif_remote_connection_t* c, const cif_cmd_rsp_t& rsp, const std::string& data) {
  cif_cmd_req_t* r = cifcomserv_find_matching_req(&rsp.header, [c](const cif_cmd_req_t* q) {
    auto it = g_link_of.find(const_cast<cif_cmd_req_t*>(q));
    return it != g_link_of.end() && it->second == c;
  });
  if (!r) {
    ERR_TRACE(env_sbs_cif, "failed to find any corresponding request for this reponse");
    return;
  }
  if (rsp.header.version != CIF_VERSION) {
    ERR_TRACE(env_sbs_cif, "version mismatch");
    cif_error_message_r(r, QBX_STS_VERMISMAT, -1);
    cifcomserv_send_final_reply_r(r, "");
    return;
  }
  cif_cmd_rsp_t out = rsp;
  out.header.rq_ipchdl = r->header.rq_ipchdl;
  ERR_TRACE(env_sbs_cif, "found command, sending to ipchdl %lu", static_cast<unsigned long>(r->header.rq_ipchdl));
  cifcomserv_send_reply_r(r, &out, data.data(), static_cast<uint32_t>(data.size()));
  if (rsp.reply_code == cif_rsp_final) cifcomserv_delete_cmd_req(r);
}

qbx_status_t cif_read_handler(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  const knl_net_event_t* e = Event(evtcod, msgptr, msglen);
  if (!e) return QBX_STS_OK;
  cif_remote_connection_t* c = Ours(e);
  if (e->status == QBX_STS_OK) {
    ERR_TRACE(env_sbs_cif, "assuming dtype %s", c->server ? "cif_net_cmd_rsp_t" : "cif_cmd_req_t");
    if (c->server) {
      cif_cmd_rsp_t rsp;
      std::string data;
      if (cif_net_decode_response(e->datptr, e->datlen, &rsp, &data)) {
        ERR_TRACE(env_sbs_cif, "about to forward remote reply");
        handle_remote_response(c, rsp, data);
        ERR_TRACE(env_sbs_cif, "forwarded");
      } else {
        ERR_TRACE(env_sbs_cif, "read unexpected type or length too short");
      }
    } else {
      auto* req = new cif_cmd_req_t;
      if (cif_net_decode_request(e->datptr, e->datlen, req)) cifcomserv_queue_link_request(req, c);
      else ERR_TRACE(env_sbs_cif, "read unexpected type or length too short");
      delete req;
    }
    StartRead(c);
  } else if (e->status == KNL_STS_LINKFAIL) {
    ERR_TRACE(env_sbs_cif, "Closing failed connection using remembered handle");
    Close(c);
  } else if (e->status != KNL_STS_CLOSING) {
    ERR_TRACE(env_sbs_cif, "read FAILED status %s", err_get_message_line(e->status));
  }
  if (c->reference_count) --c->reference_count;
  return QBX_STS_OK;
}

qbx_status_t cif_close_handler(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  const knl_net_event_t* e = Event(evtcod, msgptr, msglen);
  if (!e) return QBX_STS_OK;
  if (e->usrhdl == &g_refused_link) {
    ERR_TRACE(env_sbs_cif, "refused link closed");
    return QBX_STS_OK;
  }
  cif_remote_connection_t* c = Ours(e);
  if (c->reference_count) --c->reference_count;
  c->node_knlhdl = knl_net_handle_t{};
  c->writes.clear();
  abort_cmds_for_failed_link(c);
  c->node_state = cif_no_connection;
  return QBX_STS_OK;
}

qbx_status_t cif_delete_handler(int32_t, int32_t evtcod, void* msgptr, int32_t msglen) {
  Event(evtcod, msgptr, msglen);
  ERR_TRACE(env_sbs_cif, "network object deleted");
  return QBX_STS_OK;
}

qbx_status_t cif_connect_timeout_handler(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen != 4) knl_die("connect time-out message", "cif_remote.c", __LINE__);
  uint32_t key;
  std::memcpy(&key, msgptr, 4);
  ERR_TRACE(env_sbs_cif, "connect time-out for connection key %lu", static_cast<unsigned long>(key));
  cif_remote_connection_t* c = ByKey(key);
  if (!c) knl_die("connect time-out for a connection in neither list", "cif_remote.c", __LINE__);
  ERR_TRACE_cif_remote_connection_t(c);
  c->connect_tid = 0;
  if (c->server && c->node_state != cif_connected) {
    if (c->child_pid) knl_kill_process(c->child_pid);
    ERR_TRACE(env_sbs_cif, "tell clients about timeout");
    abort_cmds_for_failed_link(c);
    c->node_state = cif_no_connection;
  }
  return QBX_STS_OK;
}

}  // namespace

extern "C" {

void cif_rmon_register(void) {
  char user[256] = "";
  knl_get_my_username(user, sizeof user);
  ServiceObjectName(service_name, sizeof service_name, user);
  qbx_status_t sts = knl_net_create_object(service_name, CIF_EVT_NET_CREATE, env_sbs_cif, nullptr);
  ERR_TRACE(env_sbs_cif, "knl_net_create_object(%s) %s", service_name,
            sts == QBX_STS_OK || sts == KNL_STS_OBJALREXISTS ? "successful" : "failed");
  evt_listen(env_sbs_cif, CIF_EVT_NET_CREATE, cif_create_handler);
  evt_listen(env_sbs_cif, CIF_EVT_NET_CONNECT, cif_connect_handler);
  evt_listen(env_sbs_cif, CIF_EVT_NET_ACCEPT, cif_accept_handler);
  evt_listen(env_sbs_cif, CIF_EVT_NET_WRITE, cif_write_handler);
  evt_listen(env_sbs_cif, CIF_EVT_NET_READ, cif_read_handler);
  evt_listen(env_sbs_cif, CIF_EVT_NET_CLOSE, cif_close_handler);
  evt_listen(env_sbs_cif, CIF_EVT_NET_DELETE, cif_delete_handler);
  evt_listen(env_sbs_cif, CIF_EVT_CONNECT_TIMEOUT, cif_connect_timeout_handler);
  g_registered = true;
}

void cif_rmon_deregister(void) {
  if (!g_registered) return;
  // The last replies (a DISCONNECT SERVER's among them) go out before the
  // links close, for a few seconds at most.
  auto pending = [] {
    for (auto* list : {&cif_remote_clients_parent, &cif_remote_servers_parent})
      for (cif_remote_connection_t* c : *list)
        if (c->node_state == cif_connected && !c->writes.empty()) return true;
    return false;
  };
  ERR_TRACE_cif_remote_clients();
  ERR_TRACE_cif_remote_servers();
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (pending() && std::chrono::steady_clock::now() < end) {
    evt_dispatch();
    if (!tim_dispatch()) knl_io_poll(50);
  }
  for (auto* list : {&cif_remote_clients_parent, &cif_remote_servers_parent})
    for (cif_remote_connection_t* c : *list) {
      if (!c->node_knlhdl.io_han) continue;
      ERR_TRACE(env_sbs_cif, "knl_net_close_link(%s)", c->node_name);
      Close(c);
    }
  ERR_TRACE(env_sbs_cif, "knl_net_delete_object(%s)", service_name);
  knl_net_delete_object(service_name, CIF_EVT_NET_DELETE, env_sbs_cif, nullptr);
}

int cif_remote_node(const char* node_name) {
  if (std::strcmp(node_name, g_our_node_name) == 0) return 0;
  knl_net_full_id_t id;
  if (!Resolve(node_name, &id)) {
    ERR_TRACE(env_sbs_cif, "knl_net_name_to_id failed for node %s", node_name);
    return 1;
  }
  return SameNode(id, our_node_id) ? 0 : 1;
}

qbx_status_t do_remote_command(cif_cmd_req_t* cmdptr) {
  knl_net_full_id_t id;
  if (!Resolve(cmdptr->header.sr_node_name, &id)) {
    // The request ends here. Sent again once its link came up, it is no
    // longer the pass's request, which would otherwise answer it: it is
    // taken off the link and answered now.
    Unlink(cmdptr);
    cif_error_message_r(cmdptr, QBX_STS_ERRACCNOD, cmdptr->header.sr_node_name, -1);
    if (cur_req_ptr != cmdptr) cifcomserv_send_final_reply_r(cmdptr, "");
    return QBX_STS_OK;
  }
  cif_remote_connection_t* chosen = nullptr;
  for (cif_remote_connection_t* c : cif_remote_servers_parent) {
    if (!SameNode(c->node_id, id)) continue;
    if (c->node_state == cif_connected) {
      chosen = c;
      break;
    }
    if (!chosen || chosen->node_state == cif_no_connection) chosen = c;
  }
  auto linked = g_link_of.find(cmdptr);
  bool already = linked != g_link_of.end() && linked->second == chosen;
  if (linked != g_link_of.end() && !already) Unlink(cmdptr);
  int state = chosen ? chosen->node_state : cif_no_connection;
  // The accept data are the link's first write: until they are taken, a
  // request waits with the link as it does while the link comes up, and
  // the accept's completion sends it.
  if (state == cif_connected && !chosen->cdata.empty()) state = cif_connecting;
  switch (state) {
    case cif_connected: {
      ERR_TRACE(env_sbs_cif, "Existing connection");
      cif_net_write(chosen, cif_net_encode_request(*cmdptr));
      break;
    }
    case cif_pre_connecting:
      ERR_TRACE(env_sbs_cif, "Waiting connection");
      if (!already) cifcomserv_send_text_reply_r(cmdptr, kWaiting, std::strlen(kWaiting));
      break;
    case cif_connecting:
      ERR_TRACE(env_sbs_cif, "Pending connection");
      if (!already) cifcomserv_send_text_reply_r(cmdptr, kConnecting, std::strlen(kConnecting));
      break;
    case cif_closing:
      ERR_TRACE(env_sbs_cif, "Closing connection");
      break;
    default:
      ERR_TRACE(env_sbs_cif, chosen ? "Reopen connection" : "New connection");
      if (!chosen) chosen = NewConn(cif_remote_servers_parent, true);
      std::snprintf(chosen->node_name, sizeof chosen->node_name, "%s", cmdptr->header.sr_node_name);
      chosen->node_id = id;
      chosen->node_sequence = remote_server_sequence++;
      if (cif_subprocess_count < cif_subprocess_quota) {
        cif__remote_connect_back(cmdptr, chosen);
      } else {
        ERR_TRACE(env_sbs_cif, "EXEC already %d subprocesses outstanding, waiting", static_cast<int>(cif_subprocess_count));
        chosen->node_state = cif_pre_connecting;
        if (!already) cifcomserv_send_text_reply_r(cmdptr, kWaiting, std::strlen(kWaiting));
      }
      break;
  }
  if (!already) Link(cmdptr, chosen);
  if (cur_req_ptr == cmdptr) cur_req_ptr = nullptr;  // waits for the node's final reply
  return QBX_STS_OK;
}

qbx_status_t cif_do_connect_command(const char* node_name, const char* node_user) {
  char plain[256] = "";
  int kind = ncf_UnAliasName(node_name, plain, sizeof plain);
  if (!plain[0]) std::snprintf(plain, sizeof plain, "%s", node_name);
  int proto = kind == ncf_vnppref ? 1 : kind == ncf_tcppref ? 2 : 0;
  char object[40];
  ServiceObjectName(object, sizeof object, node_user);
  knl_net_full_id_t id;
  if (knl_net_name_to_id(plain, &id) != QBX_STS_OK) {
    cif_error_message(QBX_STS_ERRACCNOD, node_name, -1);
    return QBX_STS_ERRACCNOD;
  }
  cif_remote_connection_t* c = nullptr;
  for (cif_remote_connection_t* o : cif_remote_clients_parent)
    if (SameNode(o->node_id, id)) {
      if (o->node_state == cif_connected) return QBX_STS_OK;
      if (!c || o->node_state != cif_no_connection) c = o;
    }
  if (c && (c->node_state == cif_connecting || c->node_state == cif_closing)) {
    ERR_TRACE(env_sbs_cif, "ignoring new connect request while closing or opening connection");
    return QBX_STS_OK;
  }
  if (c) {
    ERR_TRACE(env_sbs_cif, "recycled connection");
    if (c->reference_count)
      ERR_TRACE(env_sbs_cif, "ANOMALY: recycling a closed remote connection with outstanding events");
    CancelTimer(c);
  } else {
    ERR_TRACE(env_sbs_cif, "new connection");
    c = NewConn(cif_remote_clients_parent, false);
  }
  c->node_id = id;
  std::snprintf(c->node_name, sizeof c->node_name, "%s", node_name);
  c->node_state = cif_connecting;
  c->node_sequence = remote_client_sequence++;
  if (!c->cdata.empty()) knl_die("!bufp", "cif_remote.c", __LINE__);
  c->cdata.resize(CIF_NET_ID_LEN);
  cif_net_encode_id(our_node_id, c->cdata.data());
  ++c->reference_count;
  if (proto == 0) proto = g_net_transports[0] ? g_net_transports[0] : g_net_transports[1];
  knl_net_handle_t hdl{};
  knl_net_connect(proto, plain, object, c->cdata.data(), CIF_NET_ID_LEN, CIF_EVT_NET_CONNECT, env_sbs_cif, c, &hdl);
  if (cur_req_ptr) {
    Link(cur_req_ptr, c);
    cur_req_ptr = nullptr;  // answered when the connect completes
  }
  return QBX_STS_OK;
}

void cif_remote_send_reply(void* link, const cif_cmd_rsp_t* rsp, const void* data, uint32_t len) {
  cif_remote_connection_t* c = Known(link);
  if (!c || c->node_state != cif_connected) {
    ERR_TRACE(env_sbs_cif, "cannot reply to node %s", rsp->header.rq_node_name);
    return;
  }
  std::vector<uint8_t> msg = cif_net_encode_response(*rsp, data, len);
  ERR_TRACE(env_sbs_cif, "queuing knl_net_write %lu bytes to %s", static_cast<unsigned long>(msg.size()), c->node_name);
  cif_net_write(c, std::move(msg));
}

void cif_remote_forget_request(cif_cmd_req_t* r) { Unlink(r); }

// The first connection whose connect-back child is `child_pid`, or null.
static cif_remote_connection_t* find_conn_for_child(uint32_t child_pid) {
  if (child_pid == 0) return nullptr;
  for (cif_remote_connection_t* c : cif_remote_servers_parent)
    if (c->child_pid == child_pid) return c;
  return nullptr;
}

int cif_remote_child_data(uint32_t pid, const char* text, size_t len) {
  cif_remote_connection_t* c = find_conn_for_child(pid);
  if (!c) return 0;
  ERR_TRACE(env_sbs_cif, "got child data for a remote connect attempt");
  if (c->node_state != cif_connecting) {
    ERR_TRACE(env_sbs_cif, "ignoring connect child data when not connecting");
    return 1;
  }
  set_connect_timer(c);
  for (cif_cmd_req_t* r : c->linked) {
    ERR_TRACE(env_sbs_cif, "Notifying an interested remote client for %s", r->header.sr_node_name);
    cifcomserv_send_text_reply_r(r, text, len);
  }
  return 1;
}

int cif_remote_child_exit(uint32_t pid) {
  cif_remote_connection_t* c = find_conn_for_child(pid);
  if (!c) return 0;
  ERR_TRACE(env_sbs_cif, "child for CONNECT exited");
  c->child_pid = 0;
  if (c->node_state != cif_connected) {
    ERR_TRACE(env_sbs_cif, "aborting commands after failed connect child exit");
    c->node_state = cif_no_connection;
    abort_cmds_for_failed_link(c);
    CancelTimer(c);
  }
  return 1;
}

void cif_remote_start_waiting(void) {
  for (cif_remote_connection_t* c : cif_remote_servers_parent) {
    if (cif_subprocess_count >= cif_subprocess_quota) break;
    if (c->node_state != cif_pre_connecting) continue;
    if (c->linked.empty()) {
      // Its requesters went away. Left waiting, the next command for the
      // node would join it and nothing would start it: that command opens
      // it again instead.
      c->node_state = cif_no_connection;
      continue;
    }
    cif__remote_connect_back(c->linked.front(), c);
  }
}

const char* cif_remote_state_name(int state) { return StateName(state); }

}  // extern "C"
