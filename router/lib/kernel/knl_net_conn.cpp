// Link establishment: listening objects, the outgoing connect over TCP (port
// query to the partner's network daemon, then the object's port) and
// VNXnet, link requests and their accept or reject.
//
// An accepted link that does not send its connect data within the connect
// time-out is dropped; while links read their connect data the listener
// goes on accepting (in select mode it rests only while a link request
// waits for its owner's answer).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_sock.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tim.h"

namespace {

void Gen(int32_t sbs, uint32_t evt, const knl_net_event_t& e) { evt_gen(sbs, static_cast<int32_t>(evt), &e, sizeof e); }
knl_handle_t* HandleOf(void* msgptr) { return *static_cast<knl_handle_t**>(msgptr); }
const knl_net_event_t* EventOf(void* msgptr) { return static_cast<const knl_net_event_t*>(msgptr); }

void Arm(knl_handle_t* h, uint32_t evt, int oper) { knl_io_register_handle(h, h, env_sbs_knl, evt, oper); }

uint32_t g_connect_data_timeout = 10;

// A link request goes to the listener's owner; in select mode the listener
// rests until the owner answers it.
void DeliverRequest(knl_handle_t* lis, const knl_net_event_t& e) {
  if (!knl_io_event_mode() && lis->sd != -1 && lis->magic != 0xFFFFFFFFu)
    knl_io_unregister_handle(lis, KNL_IO_ACCEPT);
  Gen(lis->rsbs, lis->revt, e);
}

// Whether `h` is a live handle: the address is only compared, never
// followed, until it is found among the handles.
bool LiveHandle(const knl_handle_t* h) {
  if (io_han_queue.flink == 0) return false;
  for (knl_queue_t* q = knl_queue_next(&io_han_queue); q != &io_han_queue; q = knl_queue_next(q))
    if (reinterpret_cast<knl_handle_t*>(q) == h) return true;
  return false;
}

void PublishObject(const char* name, unsigned port) {
  char value[40];
  std::snprintf(value, sizeof value, "%d %d", static_cast<int>(port), static_cast<int>(getpid()));
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, name, value);
}

// The connect of an outgoing link failed: its one completion, then freeing.
void ConnectFailed(knl_handle_t* h, qbx_status_t status) {
  Gen(h->ssbs, h->sevt, knl_net_event_t{{nullptr, 0}, h->uhdl, status, nullptr, 0});
  h->ssbs = KNL_NET_NO_SBS;
  h->magic = 0xFFFFFFFFu;
  if (h->sd != -1) {
    if (h->vsocket) knl_io_unregister_handle(h, KNL_IO_ALL);
    knl_net_closesocket(h);
  }
  knl_net_queue_free(h);
}

// Whether the connection of an outgoing TCP link completed: QBX_STS_OK, or
// KNL_STS_REFUSED when it failed.
qbx_status_t knl_net_connect_tcp_win_check(knl_handle_t* io_han, int32_t evtcod) {
  ++env_node_counters.knlnet_connect_tcp_win_check;
  if (evtcod == KNL_EVT_TCP1_EXC || evtcod == KNL_EVT_TCP2_EXC) return KNL_STS_REFUSED;
  int err = 0;
  unsigned len = sizeof err;
  if (knl_ws.getsockopt_hs(io_han->sd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return KNL_STS_REFUSED;
  if (err != 0) return KNL_STS_REFUSED;
  return QBX_STS_OK;
}

// A connection of an outgoing TCP link is ready: true when it completed
// (its connect and exception readiness withdrawn); a failure has been
// reported as the connect's completion.
bool TcpConnectReady(knl_handle_t* h, int32_t evtcod) {
  if (h->magic == 0 || h->magic == 0xFFFFFFFFu || h->ssbs == KNL_NET_NO_SBS) return false;
  if (knl_net_connect_tcp_win_check(h, evtcod) != QBX_STS_OK) {
    ConnectFailed(h, KNL_STS_REFUSED);
    return false;
  }
  knl_io_unregister_handle(h, KNL_IO_CONNECT);
  knl_io_unregister_handle(h, KNL_IO_EXC);
  return true;
}

int knl_net_connect_ind_tcp(knl_handle_t* lis, knl_handle_t* h, int* cnct_data) {
  sockaddr_in peer = {};
  unsigned len = sizeof peer;
  h->vsocket = knl_alloc_vsocket(knl_io_event_mode() ? 6 : 3);
  int s = knl_ws.accept_hs(lis->sd, &peer, &len);
  if (s < 0) return -1;
  std::memcpy(h->partner, &peer, sizeof h->partner);
  knl_net_take_socket(h, s);
  knl_net_set_buf(s);
  knl_net_tcp_nodelay(s);
  *cnct_data = 1;
  return s;
}

int knl_net_connect_ind_vnp(knl_handle_t* lis, knl_handle_t* h, int* cnct_data) {
  knl_vnp_sockaddr_t peer = {};
  unsigned len = sizeof peer;
  h->vsocket = knl_alloc_vsocket(knl_io_event_mode() ? 6 : 3);
  int s = knl_ws.accept_hs(lis->sd, &peer, &len);
  if (s < 0) return -1;
  std::memcpy(h->vnp_partner, &peer, sizeof h->vnp_partner);
  knl_net_take_socket(h, s);
  knl_net_pth_nonblock(s);
  knl_vnp_optdata_t d = {};
  unsigned dlen = sizeof d;
  if (knl_ws.getsockopt_hs(s, KNL_VNP_SOL, KNL_VNP_OPTDATA, &d, &dlen) != 0) {
    knl_net_log_winsock_error("getsockopt", __FILE__, __LINE__);
    knl_ws.closesocket_hs(s);
    --env_node_counters.knlnet_active_sockets;
    return -1;
  }
  if (d.opt_optl == 0) {
    *cnct_data = 1;
    return s;
  }
  *cnct_data = 0;
  h->prot = 3;
  h->msglen = d.opt_optl;
  std::memcpy(h->msgptr, d.opt_data, d.opt_optl);
  return s;
}

}  // namespace

extern "C" {

qbx_status_t knl_net_create_object(const char* object_name, uint32_t evtcode, int32_t sbs, void* usrhdl) {
  ++env_node_counters.knlnet_create_object;
  uint32_t candidate = static_cast<uint32_t>(net_qbx_port) + 1;
  unsigned tcp_port = 0;
  bool any = false;
  for (int place = 0; place < 2; ++place) {
    int t = g_net_transports[place];
    if (t != 1 && t != 2) continue;
    knl_handle_t* h = knl_net_create_handle(object_name, candidate, evtcode, sbs, usrhdl);
    qbx_status_t sts = t == 2 ? knl_net_init_tcp_inet(h) : knl_net_init_vnp(h);
    if (sts != QBX_STS_OK) {
      g_net_transports[place] = 0;
      if (h->sd != -1) knl_net_closesocket(h);
      knl_free_vsocket(h);
      knl_net_delete_handle(h);
      continue;
    }
    if (listener_queue.flink == 0) listener_queue.flink = listener_queue.blink = 0;
    insqhi(&h->lis_queue, &listener_queue);
    Arm(h, KNL_EVT_CONNECT_IND, KNL_IO_ACCEPT);
    if (t == 2) tcp_port = candidate = h->port;
    any = true;
  }
  if (!any) knl_die("Can't create net object - check the protocol preference definition", __FILE__, __LINE__);
  PublishObject(object_name, tcp_port);
  return QBX_STS_OK;
}

qbx_status_t knl_net_connect_ind(int32_t, int32_t, void* msgptr, int32_t) {
  ++env_node_counters.knlnet_connect_ind;
  knl_handle_t* lis = HandleOf(msgptr);
  if (lis->magic == 0 || lis->magic == 0xFFFFFFFFu || lis->sd == -1) return QBX_STS_OK;
  if (knl_net_handles_left() < KNL_NET_HANDLES_RESERVED) {
    // No handle to spare: the partner is turned away at once.
    int s = knl_ws.accept_hs(lis->sd, nullptr, nullptr);
    if (s >= 0) knl_ws.closesocket_hs(s);
    ERR_TRACE(env_sbs_knl, "NET: no handle left - connection to %s refused", lis->objname);
    return QBX_STS_OK;
  }
  knl_handle_t* h = knl_net_create_handle(lis->objname, 0, 0, KNL_NET_NO_SBS, lis->uhdl);
  h->type = 1;
  h->rsbs = h->wsbs = h->ssbs = KNL_NET_NO_SBS;
  h->prot = lis->prot;
  int cnct_data = 0;
  int s = -1;
  if (lis->prot == 1) s = knl_net_connect_ind_tcp(lis, h, &cnct_data);
  else if (lis->prot == 2) s = knl_net_connect_ind_vnp(lis, h, &cnct_data);
  else ERR_TRACE(env_sbs_knl, "NET: knl_net_connect_ind on a listener of kind %d", lis->prot);
  if (s < 0) {
    if (lis->prot == 1 || lis->prot == 2) {
      // Every failed accept is written, one that would block too (the
      // partner gave up before it was taken).
      int e = knl_get_errno();
      knl_net_log_sys_error("accept", __FILE__, __LINE__);
      if (e == KNL_WSAEMFILE || e == KNL_WSAENOBUFS) {
        // Out of descriptors: the waiting partner would make the listener
        // ready again at once. It rests a second; the links go on.
        knl_io_unregister_handle(lis, KNL_IO_ACCEPT);
        knl_net_handle_t k{lis, lis->magic};
        tim_set_timer(env_sbs_knl, KNL_EVT_ACCEPT_RESUME, &k, sizeof k, 1, nullptr);
      }
    }
    knl_free_vsocket(h);
    knl_net_delete_handle(h);
    return QBX_STS_OK;
  }
  h->sd = s;
  knl_net_nonblock(s);
  if (lis->data_queue.flink == 0 && lis->data_queue.blink == 0) lis->data_queue.flink = lis->data_queue.blink = 0;
  insqti(&h->data_queue, &lis->data_queue);
  h->listl_p = lis;
  if (!std::strcmp(lis->objname, "QBXRSH")) {
    DeliverRequest(lis, knl_net_event_t{{h, h->magic}, h->uhdl, QBX_STS_OK, nullptr, 0});
  } else if (cnct_data) {
    knl_net_handle_t k{h, h->magic};
    knl_net_read(k, KNL_EVT_CONNECT_DATA, env_sbs_knl, h->uhdl);
    tim_set_timer(env_sbs_knl, KNL_EVT_CONNECT_DATA_TIMEOUT, &k, sizeof k, g_connect_data_timeout, nullptr);
  } else {
    DeliverRequest(lis,
                   knl_net_event_t{{h, h->magic}, h->uhdl, QBX_STS_OK, h->msgptr, static_cast<uint32_t>(h->msglen)});
  }
  return QBX_STS_OK;
}

qbx_status_t knl_net_accept_resume(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen != static_cast<int32_t>(sizeof(knl_net_handle_t))) return QBX_STS_OK;
  knl_net_handle_t k;
  std::memcpy(&k, msgptr, sizeof k);
  if (!LiveHandle(k.io_han) || k.io_han->magic != k.magic || k.magic == 0 || k.magic == 0xFFFFFFFFu ||
      k.io_han->sd == -1)
    return QBX_STS_OK;
  Arm(k.io_han, KNL_EVT_CONNECT_IND, KNL_IO_ACCEPT);
  return QBX_STS_OK;
}

void knlnet_set_connect_data_timeout(int seconds) { g_connect_data_timeout = static_cast<uint32_t>(seconds); }

qbx_status_t knl_net_connect_data_timeout(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen != static_cast<int32_t>(sizeof(knl_net_handle_t))) return QBX_STS_OK;
  knl_net_handle_t k;
  std::memcpy(&k, msgptr, sizeof k);
  if (!LiveHandle(k.io_han) || k.io_han->magic != k.magic || k.magic == 0 || k.magic == 0xFFFFFFFFu)
    return QBX_STS_OK;
  knl_handle_t* h = k.io_han;
  // Still waiting for its connect data: nobody has seen this link yet.
  if (h->rsbs != env_sbs_knl || h->revt != KNL_EVT_CONNECT_DATA) return QBX_STS_OK;
  ERR_TRACE(env_sbs_knl, "NET: no connect data on link %d for %s - dropped", h->sd, h->objname);
  h->rsbs = KNL_NET_NO_SBS;
  knl_net_drop_link(k);
  return QBX_STS_OK;
}

qbx_status_t knl_net_connect_data(int32_t, int32_t, void* msgptr, int32_t) {
  ++env_node_counters.knlnet_connect_data;
  const knl_net_event_t* e = EventOf(msgptr);
  if (e->status == KNL_STS_LINKFAIL) {
    ERR_TRACE(env_sbs_knl, "NET:knl_net_connect_data -> connection lost");
    return QBX_STS_OK;
  }
  knl_handle_t* h = e->knlhdl.io_han;
  if (!h || h->magic != e->knlhdl.magic) return QBX_STS_OK;
  h->evtblk = *e;
  DeliverRequest(h->listl_p, h->evtblk);
  return QBX_STS_OK;
}

int knl_net_accept_req(knl_net_handle_t k, void* bufadr, uint32_t buflen, uint32_t evtcod, int32_t sbs,
                       void* usrhdl) {
  ++env_node_counters.knlnet_accept_req;
  dump(bufadr, static_cast<int>(buflen), 10, "accept data");
  knl_handle_t* h = k.io_han;
  if (knl_net_check_magic(h, k.magic) != QBX_STS_OK) {
    Gen(sbs, evtcod, knl_net_event_t{{nullptr, 0}, usrhdl, KNL_STS_CLOSING, nullptr, 0});
    return 0;
  }
  knl_handle_t* lis = h->listl_p;
  if (!knl_io_event_mode() && lis && lis != h && lis->sd != -1 && lis->magic != 0xFFFFFFFFu)
    Arm(lis, KNL_EVT_CONNECT_IND, KNL_IO_ACCEPT);
  if (buflen == 0) {
    Gen(sbs, evtcod, knl_net_event_t{k, usrhdl, QBX_STS_OK, nullptr, 0});
    return h->prot;
  }
  if (h->prot == 3) h->prot = 2;
  knl_net_write(k, bufadr, buflen, evtcod, sbs, usrhdl);
  return h->prot;
}

qbx_status_t knl_net_reject_req(knl_net_handle_t k, void* bufadr, uint32_t buflen) {
  ++env_node_counters.knlnet_reject_req;
  knl_handle_t* h = k.io_han;
  if (!h || knl_net_check_magic(h, k.magic) != QBX_STS_OK) return QBX_STS_OK;  // a link already gone
  knl_handle_t* lis = h->listl_p;
  if (!knl_io_event_mode() && lis && lis != h && lis->sd != -1 && lis->magic != 0xFFFFFFFFu)
    Arm(lis, KNL_EVT_CONNECT_IND, KNL_IO_ACCEPT);
  if (h->prot == 3) {
    h->prot = 2;
    knl_vnp_optdata_t d = {};
    d.opt_optl = static_cast<uint16_t>(buflen > 16 ? 16 : buflen);
    if (bufadr) std::memcpy(d.opt_data, bufadr, d.opt_optl);
    if (knl_ws.setsockopt_hs(h->sd, KNL_VNP_SOL, KNL_VNP_DISDATA, &d, sizeof d) != 0)
      knl_net_log_winsock_error("setsockopt", __FILE__, __LINE__);
    knl_net_drop_link(k);
    return QBX_STS_OK;
  }
  void* copy = rdm_calloc(env_sbs_knl, buflen ? buflen : 1);
  if (buflen) std::memcpy(copy, bufadr, buflen);
  h->cdat = copy;  // freed when the reject data are written
  knl_net_write(k, copy, buflen, KNL_EVT_REJECT_DATA, env_sbs_knl, h->uhdl);
  return QBX_STS_OK;
}

qbx_status_t knl_net_reject_data(int32_t, int32_t, void* msgptr, int32_t) {
  ++env_node_counters.knlnet_reject_data;
  const knl_net_event_t* e = EventOf(msgptr);
  knl_handle_t* h = e->knlhdl.io_han;
  if (!h) {
    ERR_TRACE(env_sbs_knl, "NET:knl_net_reject_data without link");
    return QBX_STS_OK;
  }
  if (h->cdat) rdm_free(env_sbs_knl, h->cdat);
  h->cdat = nullptr;
  knl_net_drop_link(e->knlhdl);
  return QBX_STS_OK;
}

}  // extern "C"

namespace {

// Starts one connection: QBX_STS_OK, KNL_STS_REFUSED or KNL_STS_UNREACH
// (`probe` plays no part, nor do `port` and `knlevtcod` for VNXnet).
qbx_status_t knl_connect_tcp_inet(knl_handle_t* h, uint32_t port, uint32_t knlevtcod, int probe) {
  (void)probe;
  ++env_node_counters.knlnet_connect_tcp_inet;
  h->prot = 1;
  if (port == 0) {
    ERR_TRACE(env_sbs_knl, "NET: Connection failed due to null port");
    return KNL_STS_REFUSED;
  }
  uint32_t addr;
  if (knl_ws.gethostbyname_hs(h->nodename, &addr, 1) < 1) return KNL_STS_UNREACH;
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = addr;
  int s = knl_net_open_socket(h, AF_INET, SOCK_STREAM, 0);
  if (s < 0) {
    knl_net_log_sys_error("create AF_INET socket", __FILE__, __LINE__);
    ERR_TRACE(env_sbs_knl, "NET: Connection failed due to invalid socket");
    return KNL_STS_REFUSED;
  }
  h->sd = s;
  knl_net_nonblock(s);
  knl_net_tcp_nodelay(s);
  knl_net_set_buf(s);
  if (knl_ws.connect_hs(s, &a, sizeof a) != 0) {
    int e = knl_get_errno();
    if (e != KNL_WSAEWOULDBLOCK && e != KNL_WSAEINPROGRESS) {
      knl_net_closesocket(h);
      ERR_TRACE(env_sbs_knl, "NET: Connection failed due to socket error");
      return KNL_STS_REFUSED;
    }
  }
  if (knlevtcod == KNL_EVT_TCP1) {
    Arm(h, KNL_EVT_TCP1_CRDY, KNL_IO_CONNECT);
    Arm(h, KNL_EVT_TCP1_EXC, KNL_IO_EXC);
  } else if (knlevtcod == KNL_EVT_TCP2) {
    Arm(h, KNL_EVT_TCP2_CRDY, KNL_IO_CONNECT);
    Arm(h, KNL_EVT_TCP2_EXC, KNL_IO_EXC);
  } else {
    Arm(h, knlevtcod, KNL_IO_CONNECT);
  }
  return QBX_STS_OK;
}

qbx_status_t knl_connect_vnp(knl_handle_t* h, uint32_t port, uint32_t knlevtcod, int probe) {
  (void)port, (void)knlevtcod, (void)probe;
  ++env_node_counters.knlnet_connect_vnp;
  h->prot = 2;
  if (!vnp_enabled) {
    ERR_TRACE(env_sbs_knl, "NET: Connection failed due to VNP not enabled");
    return KNL_STS_REFUSED;
  }
  // The local node by its own entry; any other by its name.
  const bool local = g_knlnet_local_name[0] && g_knlnet_nodeent.n_name && h->nodename &&
                     strcasecmp(h->nodename, g_knlnet_local_name) == 0;
  const knl_vnp_nodeent_t* node = local ? &g_knlnet_nodeent : knl_ws.getnodebyname_hs(h->nodename);
  if (!node) return KNL_STS_UNREACH;
  knl_vnp_sockaddr_t a = {};
  knl_netid_vnp_address(h->objname, node, &a);
  std::memcpy(h->vnp_partner, &a, sizeof a);
  int s = knl_net_open_socket(h, KNL_AF_VNXNET, KNL_VNP_SOCK_SEQPACKET, KNL_VNP_PROTO);
  if (s < 0) {
    knl_net_log_sys_error("socket", __FILE__, __LINE__);
    ERR_TRACE(env_sbs_knl, "NET: Connection failed due to socket error on socket_hs");
    return KNL_STS_REFUSED;
  }
  h->sd = s;
  knl_ws.setsockopt_hs(s, KNL_VNP_SOL, KNL_VNP_NOOPT, nullptr, 0);
  if (h->clen <= 16) {
    knl_vnp_optdata_t d = {};
    d.opt_optl = static_cast<uint16_t>(h->clen);
    if (h->clen > 0) std::memcpy(d.opt_data, h->cdat, static_cast<size_t>(h->clen));
    knl_ws.setsockopt_hs(s, KNL_VNP_SOL, KNL_VNP_OPTDATA, &d, sizeof d);
  }
  knl_net_pth_nonblock(s);
  if (knl_ws.connect_hs(s, &a, sizeof a) != 0 && knl_get_errno() != KNL_WSAEWOULDBLOCK) {
    knl_net_log_sys_error("connect", __FILE__, __LINE__);
    knl_net_closesocket(h);
    return KNL_STS_REFUSED;
  }
  Arm(h, KNL_EVT_VNP_CRDY, KNL_IO_CONNECT);
  if (!knl_io_event_mode()) {
    Arm(h, KNL_EVT_VNP_EXC, KNL_IO_EXC);
    Arm(h, KNL_EVT_VNP_EXC, KNL_IO_READ);
  }
  return QBX_STS_OK;
}

}  // namespace

extern "C" {

qbx_status_t knl_net_connect(int l_proto, const char* nodename, const char* objectname, void* bufadr,
                             uint32_t buflen, uint32_t evtcod, int32_t sbs, void* usrhdl, knl_net_handle_t* knlhdl) {
  ++env_node_counters.knlnet_connect;
  dump(bufadr, static_cast<int>(buflen), 10, "connect data");
  if (knlhdl) *knlhdl = knl_net_handle_t{nullptr, 0};
  knl_handle_t* h = knl_net_create_handle(objectname, 0, 0, KNL_NET_NO_SBS, usrhdl);
  h->type = 2;
  h->sevt = evtcod;
  h->ssbs = sbs;
  h->rsbs = h->wsbs = KNL_NET_NO_SBS;
  size_t n = std::strlen(nodename ? nodename : "") + 1;
  h->nodename = static_cast<char*>(rdm_calloc(env_sbs_knl, n));
  std::memcpy(h->nodename, nodename ? nodename : "", n);
  h->cdat = bufadr;
  h->clen = static_cast<int32_t>(buflen);
  qbx_status_t sts;
  if (l_proto == 2) sts = knl_connect_tcp_inet(h, net_qbx_port, KNL_EVT_TCP1, 0);
  else if (l_proto == 1) sts = knl_connect_vnp(h, 0, 0, 0);
  else sts = KNL_STS_REFUSED;
  if (sts == QBX_STS_OK) {
    if (knlhdl) *knlhdl = knl_net_handle_t{h, h->magic};
  } else {
    h->cdat = nullptr;
    ConnectFailed(h, sts);
  }
  return QBX_STS_OK;
}

qbx_status_t knl_net_tcp1_crdy(int32_t, int32_t evtcod, void* msgptr, int32_t) {
  ++env_node_counters.knlnet_tcp1_crdy;
  knl_handle_t* h = HandleOf(msgptr);
  if (!TcpConnectReady(h, evtcod)) return QBX_STS_OK;
  h->evtblk.knlhdl = knl_net_handle_t{h, h->magic};
  h->filename = static_cast<char*>(rdm_calloc(env_sbs_knl, 256));
  char group[ENV_PARAM_VALUE_LEN] = "";
  env_prm_get_group(group, sizeof group);
  std::snprintf(h->filename, 256, "%s %s", h->objname, group);
  knl_net_write(knl_net_handle_t{h, h->magic}, h->filename, static_cast<uint32_t>(std::strlen(h->filename) + 1),
                KNL_EVT_SERVER_PORT, env_sbs_knl, h->uhdl);
  return QBX_STS_OK;
}

// A step of an outgoing connect failed with LINKFAIL: a loss of the link
// has already given the connect its completion; a close by the link's owner
// has not, and gives it here.
static void ConnectLostOnTheWay(knl_handle_t* h) {
  if (!h || h->ssbs == KNL_NET_NO_SBS) return;
  const int32_t sbs = h->ssbs;
  h->ssbs = KNL_NET_NO_SBS;
  Gen(sbs, h->sevt, knl_net_event_t{{nullptr, 0}, h->uhdl, KNL_STS_LINKFAIL, nullptr, 0});
}

qbx_status_t knl_net_server_port(int32_t, int32_t, void* msgptr, int32_t) {
  ++env_node_counters.knlnet_server_port;
  const knl_net_event_t* e = EventOf(msgptr);
  knl_handle_t* h = e->knlhdl.io_han;
  if (e->status == KNL_STS_LINKFAIL) ConnectLostOnTheWay(h);
  if (e->status == KNL_STS_LINKFAIL || !h) return QBX_STS_OK;
  knl_net_read(e->knlhdl, KNL_EVT_CONNECT_SERVER, env_sbs_knl, h->uhdl);
  return QBX_STS_OK;
}

qbx_status_t knl_net_connect_server(int32_t, int32_t, void* msgptr, int32_t) {
  ++env_node_counters.knlnet_connect_server;
  const knl_net_event_t* e = EventOf(msgptr);
  knl_handle_t* h = e->knlhdl.io_han;
  if (e->status == KNL_STS_LINKFAIL) ConnectLostOnTheWay(h);
  if (e->status == KNL_STS_LINKFAIL || !h) return QBX_STS_OK;
  uint16_t port = 0;
  if (e->datlen >= 2) {
    std::memcpy(&port, e->datptr, 2);
    port = ntohs(port);
  }
  knl_io_unregister_handle(h, KNL_IO_ALL);
  knl_net_closesocket(h);
  qbx_status_t sts = port == 0 ? KNL_STS_REFUSED : knl_connect_tcp_inet(h, port, KNL_EVT_TCP2, 0);
  if (sts != QBX_STS_OK) ConnectFailed(h, sts);
  return QBX_STS_OK;
}

qbx_status_t knl_net_tcp2_crdy(int32_t, int32_t evtcod, void* msgptr, int32_t) {
  ++env_node_counters.knlnet_tcp2_crdy;
  knl_handle_t* h = HandleOf(msgptr);
  if (!TcpConnectReady(h, evtcod)) return QBX_STS_OK;
  knl_net_write(knl_net_handle_t{h, h->magic}, h->cdat, static_cast<uint32_t>(h->clen), KNL_EVT_CONNECT_RES,
                env_sbs_knl, h->uhdl);
  return QBX_STS_OK;
}

qbx_status_t knl_net_connect_res(int32_t, int32_t, void* msgptr, int32_t) {
  ++env_node_counters.knlnet_connect_res;
  const knl_net_event_t* e = EventOf(msgptr);
  knl_handle_t* h = e->knlhdl.io_han;
  if (e->status == KNL_STS_LINKFAIL) ConnectLostOnTheWay(h);
  if (e->status == KNL_STS_LINKFAIL || !h) return QBX_STS_OK;
  int32_t sbs = h->ssbs;
  h->ssbs = KNL_NET_NO_SBS;
  knl_net_read(e->knlhdl, h->sevt, sbs, h->uhdl);
  return QBX_STS_OK;
}

qbx_status_t knl_net_vnp_crdy(int32_t, int32_t evtcod, void* msgptr, int32_t) {
  ++env_node_counters.knlnet_vnp_crdy;
  knl_handle_t* h = HandleOf(msgptr);
  if (h->magic == 0 || h->magic == 0xFFFFFFFFu || h->ssbs == KNL_NET_NO_SBS) return QBX_STS_OK;
  knl_io_unregister_handle(h, KNL_IO_ALL);
  int err = 0;
  unsigned elen = sizeof err;
  bool failed = evtcod == KNL_EVT_VNP_EXC;
  if (!failed && knl_ws.getsockopt_hs(h->sd, SOL_SOCKET, SO_ERROR, &err, &elen) == 0 && err != 0) failed = true;
  if (failed) {
    ConnectFailed(h, KNL_STS_REFUSED);
    return QBX_STS_OK;
  }
  h->msglen = 0;
  knl_vnp_optdata_t d = {};
  unsigned dlen = sizeof d;
  if (knl_ws.getsockopt_hs(h->sd, KNL_VNP_SOL, KNL_VNP_OPTDATA, &d, &dlen) != 0) {
    knl_net_log_sys_error("getsockopt", __FILE__, __LINE__);
    d.opt_optl = 0;
  }
  if (d.opt_optl != 0 && (d.opt_status == 0 || d.opt_optl != h->clen)) {
    h->msglen = d.opt_optl;
    std::memcpy(h->msgptr, d.opt_data, d.opt_optl);
  }
  knl_net_handle_t k{h, h->magic};
  if (h->clen > 16) {
    knl_net_write(k, h->cdat, static_cast<uint32_t>(h->clen), KNL_EVT_CONNECT_RES, env_sbs_knl, h->uhdl);
    return QBX_STS_OK;
  }
  int32_t sbs = h->ssbs;
  h->ssbs = KNL_NET_NO_SBS;
  if (h->msglen > 0) {
    Gen(sbs, h->sevt, knl_net_event_t{k, h->uhdl, QBX_STS_OK, h->msgptr, static_cast<uint32_t>(h->msglen)});
  } else {
    knl_net_read(k, h->sevt, sbs, h->uhdl);
  }
  return QBX_STS_OK;
}

void knl_net_delete_object(const char* object_name, uint32_t evtcod, int32_t sbs, void* usrhdl) {
  if (listener_queue.flink == 0) return;
  knl_handle_t* lis = nullptr;
  for (knl_queue_t* q = knl_queue_next(&listener_queue); q != &listener_queue; q = knl_queue_next(q)) {
    if (q->flink == 0) knl_die("listener_queue has been bashed", __FILE__, __LINE__);
    auto* h = reinterpret_cast<knl_handle_t*>(reinterpret_cast<char*>(q) - offsetof(knl_handle_t, lis_queue));
    if (!std::strcmp(h->objname, object_name)) {
      lis = h;
      break;
    }
  }
  if (!lis) return;
  if (lis->data_queue.flink != 0) {
    knl_queue_t* q = knl_queue_next(&lis->data_queue);
    while (q != &lis->data_queue) {
      if (q->flink == 0) knl_die("data_queue has been bashed", __FILE__, __LINE__);
      knl_queue_t* next = knl_queue_next(q);
      auto* link = reinterpret_cast<knl_handle_t*>(reinterpret_cast<char*>(q) - offsetof(knl_handle_t, data_queue));
      if (link->magic != 0 && link->magic != 0xFFFFFFFFu) {
        link->knl_cfl = 1;
        knl_net_close_link(knl_net_handle_t{link, link->magic}, evtcod, sbs, usrhdl);
      }
      q = next;
    }
  }
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, object_name, "");
  lis->rsbs = KNL_NET_NO_SBS;
  knl_net_close_link(knl_net_handle_t{lis, lis->magic}, evtcod, sbs, usrhdl);
}

}  // extern "C"
