// IPC, lower layer: the listener, the connections, framing, output buffers
// and the readiness handlers.
//
// Peers are processes of this node only: an accepted TCP connection must
// come from one of this host's addresses, and the handle that the first
// message names as its sender must be the peer's own: on the local-domain
// transport the process at the other end of the socket (its credentials),
// on TCP a listening port of the user at the other end, on VNXnet the
// process at the other end of the stream, which must be of this node. A
// request that
// names the handle its answers go to must name the connection's. A header
// that announces a body of 0 or more than 65000 bytes, or an event that this
// process has not declared open to other processes (`ipc_allow_event`),
// ends the connection before anything is allocated for it: no body from a
// peer ever reaches a routine that takes its bytes for an address.
//
// Connections beyond KNL_IPC_MAX_CONNECTIONS are closed as they are
// accepted; when accept fails for want of descriptors the listener rests for
// a second instead of being reported ready again at once.
#include "router/lib/kernel/knl_ipc.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "router/lib/api/api.h"
#include "router/lib/command/cif.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_sock.h"
#include "router/lib/kernel/knl_thr.h"
#include "router/lib/kernel/knl_sys.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tim.h"

namespace {

knl_handle_t* ipc_io_han = nullptr;
int ipc_lsd = -1;
uint32_t ipc_port = 40000;
uint32_t ipc_lock = 0;
bool knlipc__first_call = false;
bool ipc_dbg = false, err_dbg = false;
int con_soc = -1;
void (*g_user_wakeup_ast)(void) = nullptr;
bool g_user_wakeup_flag = false;
int g_protocol = 0;
// Per subsystem, bit n: event n may come from another process.
uint64_t g_allowed[ENV_NUM_SUBSYSTEMS] = {};
bool g_accept_resting = false;
constexpr uint32_t kAcceptRestSeconds = 1;

const char kUnixPath[] = "/qbx/qbx_ipc_sock";
// A process's VNXnet object is "QBX" and its handle in hexadecimal.
const char kVnpObject[] = "QBX";

knl_handle_t* HandleOf(void* msgptr) { return *static_cast<knl_handle_t**>(msgptr); }

// Peer user of each connection (learnt at its first message, forgotten when
// it closes) and of each message body handed to the event layer, until the
// body's block is reused.
std::unordered_map<const void*, uint32_t> g_conn_uid;
std::unordered_map<const void*, uint32_t> g_body_uid;
// The peer handle of the connection each message body came on (the same
// reuse).
std::unordered_map<const void*, int32_t> g_body_peer;

void Dbg(const char* format, int a, int b = 0) {
  if (ipc_dbg) knl_dbg_printf(format, a, b);
}

// An operator-log entry for a failed system call: the call, the system's
// text for the error, and the source line of the caller.
void LogSystem(const char* call, unsigned line = __builtin_LINE()) { knl_net_log_sys_error(call, __FILE__, line); }

template <typename Fn>
void ForEachIpc(Fn fn) {
  if (io_han_queue.flink == 0) return;
  knl_queue_t* q = knl_queue_next(&io_han_queue);
  while (q != &io_han_queue) {
    knl_queue_t* next = knl_queue_next(q);
    auto* h = reinterpret_cast<knl_handle_t*>(q);
    if (h->objname && !std::strcmp(h->objname, "IPC")) fn(h);
    q = next;
  }
}

void FreeBuffers(knl_handle_t* h) {
  if (h->hptr) rdm_free(env_sbs_knl, h->hptr);
  if (h->wptr) rdm_free(env_sbs_knl, h->wptr);
  if (h->rptr) rdm_free(env_sbs_evt, h->rptr);
  h->hptr = h->wptr = h->rptr = nullptr;
  h->hlen = h->rlen = h->wlen = h->wleft = 0;
}

void CloseChannel(knl_handle_t* h, bool report) {
  Dbg("knlipc__close_channel %d\n\r", h->sd);
  if (report) {
    if (h->pid == -1) {
      char text[200];
      std::snprintf(text, sizeof text, "%s %u knlipc__close_channel socket:%d\n", __FILE__, __LINE__, h->sd);
      if (err_global_trace_id) err_write_operator_log(IPC_STS_SYSTEM, 1, (intptr_t)text, -1);
    } else {
      // An accepted connection that never said who it is posts handle 0.
      Dbg("  LOST event for task %d\n\r", h->pid);
      ERR_TRACE(env_sbs_knl, "IPC: LOST event for task %d", h->pid);
      int32_t peer = h->pid;
      evt_gen(env_sbs_ipc, IPC_EVT_LOST, &peer, sizeof peer);
    }
  }
  if (h->sd != -1 && h->vsocket) knl_io_unregister_handle(h, KNL_IO_CLOSING);
  g_conn_uid.erase(h);  // the handle may serve another connection later
  FreeBuffers(h);
  if (h->sd != -1) {
    knl_ws.closesocket_hs(h->sd);
    --env_node_counters.knlnet_active_sockets;
  }
  knl_free_vsocket(h);
  h->event = nullptr;
  h->pid = h->sd = h->sd_in = -1;
  h->magic = 0xFFFFFFFFu;
  evt_gen_knl(env_sbs_knl, KNL_EVT_FREE_HANDLE, &h, sizeof h);
}

// Whether the next receive of a connection would find its end (or its
// reset) at once, with nothing read before it.
bool EndIsNext(knl_handle_t* h) {
  char byte;
  const long n = knl_ws.recv_hs(h->sd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  const int e = n < 0 ? knl_get_errno() : 0;
  return n == 0 || (n < 0 && e != KNL_WSAEWOULDBLOCK && e != KNL_WSAEINTR);
}

// Whether the process at the other end of a connection has closed it or
// ended, even with bytes of it not read yet.
bool PeerEnded(knl_handle_t* h) {
  if (EndIsNext(h)) return true;
  // Every transport's connection is a stream of the system (the VNXnet
  // one a local stream), which tells its peer's close in a poll.
  pollfd p{h->sd, POLLRDHUP, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// A process that has ended can leave its connections not yet read to their
// end when a newer process takes the same handle (a listening port is taken
// again at once): the newer one's first message would then come before the
// older one's loss, and the loss would be taken for the newer process's
// (its declarations, its counters' slot). Before that first message is
// posted, every other connection with the handle that the peer has closed
// is closed here, its loss told first.
void CloseEndedConnectionsOf(knl_handle_t* newer, int32_t peer) {
  ForEachIpc([&](knl_handle_t* h) {
    if (h == newer || h->pid != peer || h->sd == -1) return;
    if (EndIsNext(h)) {
      ERR_TRACE(env_sbs_knl, "IPC: connection of an ended process %d closed, SOCKET %d", peer, h->sd);
      CloseChannel(h, true);
    }
  });
}

// Appends one message behind the unsent bytes; false when it does not fit.
bool Append(knl_handle_t* h, const ipc_msg_hdr_t* hdr, const ipc_msg_array_t* list) {
  if (!h->wptr) {
    h->wptr = rdm_calloc(env_sbs_knl, sizeof(ipc_msg_t));
    h->wlen = h->wleft = 0;
  } else if (h->wleft == 0) {
    h->wlen = 0;
  }
  if (static_cast<size_t>(h->wlen + h->wleft) + sizeof *hdr + hdr->msglen > sizeof(ipc_msg_t)) {
    Dbg("append_to_current_buffer sd %d no room for %d bytes\n\r", h->sd, static_cast<int>(hdr->msglen));
    return false;
  }
  Dbg("append_to_current_buffer sd %d %d bytes\n\r", h->sd, static_cast<int>(hdr->msglen));
  char* out = static_cast<char*>(h->wptr) + h->wlen + h->wleft;
  std::memcpy(out, hdr, sizeof *hdr);
  out += sizeof *hdr;
  h->wleft += static_cast<int32_t>(sizeof *hdr);
  for (const ipc_msg_array_t* p = list; p && p->msgptr_p; ++p) {
    std::memcpy(out, p->msgptr_p, p->msglen);
    out += p->msglen;
    h->wleft += static_cast<int32_t>(p->msglen);
  }
  return true;
}

void DoSend(knl_handle_t* h, bool block) {
  if (h->sd == -1 || !h->wptr) return;
  for (int round = 0; round < 2 && h->wleft > 0; ++round) {
    if (block && round == 1) knl_net_block(h->sd);
    long n = knl_ws.send_hs(h->sd, static_cast<char*>(h->wptr) + h->wlen, static_cast<size_t>(h->wleft),
                            block && round == 1 ? 0 : MSG_DONTWAIT);
    if (block && round == 1) knl_net_nonblock(h->sd);
    if (n > 0) {
      h->wlen += static_cast<int32_t>(n);
      h->wleft -= static_cast<int32_t>(n);
    }
    if (!block) break;
    if (n < 0 && round == 1) break;
  }
  if (block) {
    // The rest, blocking, once more.
    while (h->wleft > 0) {
      knl_net_block(h->sd);
      long n = knl_ws.send_hs(h->sd, static_cast<char*>(h->wptr) + h->wlen, static_cast<size_t>(h->wleft), 0);
      knl_net_nonblock(h->sd);
      if (n <= 0) break;
      h->wlen += static_cast<int32_t>(n);
      h->wleft -= static_cast<int32_t>(n);
    }
  }
  Dbg("do_a_send sd %d left %d\n\r", h->sd, h->wleft);
  if (h->send_rejected && h->wleft == 0) {
    Dbg("do_a_send sd %d drained: IPC event 4\n\r", h->sd);
    h->send_rejected = 0;
    evt_gen(env_sbs_ipc, IPC_EVT_DRAINED, &h, sizeof h);
  }
}

bool PeerIsLocal(const sockaddr_in& a) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&a.sin_addr.s_addr);
  if (b[0] == 127) return true;
  char host[256] = "";
  if (knl_ws.gethostname_hs(host, sizeof host - 1) != 0) return false;
  uint32_t addrs[32];
  int n = knl_ws.gethostbyname_hs(host, addrs, 32);
  for (int i = 0; i < n; ++i)
    if (addrs[i] == a.sin_addr.s_addr) return true;
  return false;
}

int ConnectInet(knl_handle_t* h, uint32_t rcvpid) {
  char host[256] = "";
  uint32_t addr = 0;
  if (knl_ws.gethostname_hs(host, sizeof host - 1) != 0 || knl_ws.gethostbyname_hs(host, &addr, 1) < 1) {
    LogSystem("gethostname/gethostbyname");
    // A fresh system may lack its own name in /etc/hosts (debootstrap and
    // some images write none): the fix is one line there.
    char text[sizeof host * 2 + 160];
    std::snprintf(text, sizeof text,
                  "IPC: this host's name or address cannot be found: add the machine's name \"%s\" to /etc/hosts "
                  "(as root: echo \"127.0.1.1 %s\" >> /etc/hosts)",
                  host, host);
    knl_die(text, __FILE__, __LINE__);
  }
  int s = knl_net_open_socket(h, AF_INET, SOCK_STREAM, 0);
  if (s < 0) {
    LogSystem("AF_INET socket()");
    return -1;
  }
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(rcvpid));
  a.sin_addr.s_addr = addr;
  if (rcvpid == 0 || rcvpid > 65535 || knl_ws.connect_hs(s, &a, sizeof a) != 0) {
    knl_ws.closesocket_hs(s);
    --env_node_counters.knlnet_active_sockets;
    return -1;
  }
  h->sd = s;
  Dbg("knlipc__connect_req_inet port %d SOCKET %d\n\r", static_cast<int>(rcvpid), s);
  knl_net_tcp_nodelay(s);
  h->pid = static_cast<int32_t>(rcvpid);
  knl_io_register_handle(h, h, env_sbs_knl, KNL_EVT_IPC_RRDY, KNL_IO_READ);
  knl_io_register_handle(h, h, env_sbs_knl, KNL_EVT_IPC_CLOSE, KNL_IO_CLOSE);
  return s;
}

int ConnectUnix(knl_handle_t* h, uint32_t rcvpid) {
  int s = knl_net_open_socket(h, AF_UNIX, SOCK_STREAM, 0);
  if (s < 0) {
    LogSystem("AF_UNIX socket()");
    return -1;
  }
  sockaddr_un a = {};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s_%d", kUnixPath, static_cast<int>(rcvpid));
  if (knl_ws.connect_hs(s, &a, static_cast<unsigned>(std::strlen(a.sun_path) + 2)) != 0) {
    LogSystem("AF_UNIX connect()");
    knl_ws.closesocket_hs(s);
    --env_node_counters.knlnet_active_sockets;
    return -1;
  }
  h->sd = s;
  Dbg("knlipc__connect_req_unix %d SOCKET %d\n\r", static_cast<int>(rcvpid), s);
  ++env_node_counters.knlipc_confirms;
  if (own_process_counters_ptr) ++own_process_counters_ptr->knlipc_confirms;
  h->pid = static_cast<int32_t>(rcvpid);
  knl_io_register_handle(h, h, env_sbs_knl, KNL_EVT_IPC_RRDY, KNL_IO_READ);
  con_soc = s;
  return s;
}

// The VNXnet listener: a stream socket bound to the object name of the
// handle (upper-cased), object number 0; the number it got is its port.
int knlipc__init_vnp(knl_handle_t* h) {
  h->prot = 2;
  for (char* c = h->objname; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  int s = knl_net_open_socket(h, KNL_AF_VNXNET_STREAM, KNL_VNP_SOCK_STREAM, 0);
  if (s < 0) {
    LogSystem("AF_VNXNET socket()");
    return -1;
  }
  h->sd = s;
  knl_vnp_sockaddr_t a = {};
  a.family = KNL_AF_VNXNET_STREAM;
  a.objnum = 0;
  a.objnamel = static_cast<uint16_t>(std::min(std::strlen(h->objname), sizeof a.objname));
  std::memcpy(a.objname, h->objname, a.objnamel);
  if (knl_ws.bind_hs(s, &a, sizeof a) != 0) {
    LogSystem("AF_VNXNET bind()");
    knl_net_closesocket(h);
    return -1;
  }
  knl_vnp_sockaddr_t bound = {};
  unsigned len = sizeof bound;
  h->port = knl_ws.getsockname_hs(s, &bound, &len) == 0 ? bound.objnum : a.objnum;
  if (knl_ws.listen_hs(s, 10) != 0) {
    LogSystem("AF_VNXNET listen()");
    knl_net_closesocket(h);
    return -1;
  }
  Dbg("knlipc__init_vnp object %d SOCKET %d\n\r", static_cast<int>(h->port), s);
  ERR_TRACE(env_sbs_knl, "IPC: VNXnet listener socket %d object %s", s, h->objname);
  return 0;
}

// Connects to the VNXnet object of the process `rcvpid` on this node, named
// by a node specification.
int knlipc__connect_req_vnxnet(knl_handle_t* h, uint32_t rcvpid) {
  int s = knl_net_open_socket(h, KNL_AF_VNXNET_STREAM, KNL_VNP_SOCK_STREAM, 0);
  if (s < 0) {
    LogSystem("AF_VNXNET socket()");
    return -1;
  }
  char object[32];
  std::snprintf(object, sizeof object, "%s_%X", kVnpObject, rcvpid);
  const char* node = knl_ws.getnodename_hs ? knl_ws.getnodename_hs() : nullptr;
  char spec[300];
  std::snprintf(spec, sizeof spec, "%s\"%d=%s\"", node ? node : "", 0, object);
  knl_vnp_sockaddr_t a = {};
  if (!node || !knl_ws.nodespec_hs || knl_ws.nodespec_hs(spec, &a) != 0 || knl_ws.connect_hs(s, &a, sizeof a) != 0) {
    Dbg("knlipc__connect_req_vnxnet %d can not connect\n\r", static_cast<int>(rcvpid));
    knl_ws.closesocket_hs(s);
    --env_node_counters.knlnet_active_sockets;
    return -1;
  }
  h->sd = s;
  Dbg("knlipc__connect_req_vnxnet %d SOCKET %d\n\r", static_cast<int>(rcvpid), s);
  h->pid = static_cast<int32_t>(rcvpid);
  knl_io_register_handle(h, h, env_sbs_knl, KNL_EVT_IPC_RRDY, KNL_IO_READ);
  knl_io_register_handle(h, h, env_sbs_knl, KNL_EVT_IPC_CLOSE, KNL_IO_CLOSE);
  return s;
}

// Whether the peer of an accepted VNXnet stream is of this node.
bool VnpPeerIsLocal(const sockaddr_storage& peer) {
  const auto& a = reinterpret_cast<const knl_vnp_sockaddr_t&>(peer);
  uint16_t len = 0;
  uint8_t own[20] = {};
  if (a.family != KNL_AF_VNXNET_STREAM || !knl_ws.getnodeadd_hs || knl_ws.getnodeadd_hs(&len, own) != 0) return false;
  return a.node_len == len && len <= sizeof own && std::memcmp(a.node_addr, own, len) == 0;
}

// Calls fn(local address, local port, remote address, remote port, state,
// uid) for each IPv4 TCP socket that the system lists, until fn returns true.
template <typename Fn>
bool ScanTcpSockets(Fn fn) {
  FILE* f = std::fopen("/proc/net/tcp", "r");
  if (!f) return false;
  char line[512];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, f)) {
    unsigned lip = 0, lport = 0, rip = 0, rport = 0, st = 0, u = 0;
    if (std::sscanf(line, " %*d: %8X:%4X %8X:%4X %2X %*x:%*x %*x:%*x %*x %u", &lip, &lport, &rip, &rport, &st, &u) != 6)
      continue;
    found = fn(lip, lport, rip, rport, st, u);
  }
  std::fclose(f);
  return found;
}

// The user id of the process at the other end of an accepted connection:
// the socket's credentials on the local domain; on TCP the owner of the
// peer's socket as the system lists it (the peer is on this host).
bool PeerUid(int sd, uint32_t* uid) {
  sockaddr_storage me = {}, peer = {};
  socklen_t ml = sizeof me, pl = sizeof peer;
  if (getsockname(sd, reinterpret_cast<sockaddr*>(&me), &ml) != 0 ||
      getpeername(sd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0)
    return false;
  if (me.ss_family == AF_UNIX) {
    struct ucred cred = {};
    socklen_t len = sizeof cred;
    if (getsockopt(sd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    *uid = cred.uid;
    return true;
  }
  if (me.ss_family != AF_INET) return false;
  const auto& m = *reinterpret_cast<sockaddr_in*>(&me);
  const auto& p = *reinterpret_cast<sockaddr_in*>(&peer);
  return ScanTcpSockets([&](unsigned lip, unsigned lport, unsigned rip, unsigned rport, unsigned, unsigned u) {
    if (lip != p.sin_addr.s_addr || lport != ntohs(p.sin_port) || rip != m.sin_addr.s_addr ||
        rport != ntohs(m.sin_port))
      return false;
    *uid = u;
    return true;
  });
}

// On TCP a process's handle is the port of its IPC listener: the handle a
// peer names as its own must be a port that the peer's user listens on.
bool ListensOn(uint32_t uid, int32_t handle) {
  if (handle <= 0 || handle > 65535) return false;
  constexpr unsigned kListen = 0x0A;
  return ScanTcpSockets([&](unsigned, unsigned lport, unsigned, unsigned, unsigned st, unsigned u) {
    return st == kListen && lport == static_cast<unsigned>(handle) && u == uid;
  });
}

// Events whose body names the sender's handle: the byte offset of the name.
std::unordered_map<uint64_t, uint32_t> g_sender_offset;

uint64_t EventKey(int32_t sbs, uint32_t evtcod) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(sbs)) << 32) | evtcod;
}

}  // namespace

extern "C" {

char knl_our_system_name[255] = "";

uint32_t knlipc_get_my_ref(void) { return 0; }
uint32_t knl_ipc_get_handle(void) { return g_protocol == 0 ? ipc_port : static_cast<uint32_t>(getpid()); }
uint32_t knl_ipc_get_lock(void) {
  if (g_protocol == 0) return ipc_port;
  if (g_protocol == 3) return ipc_lock;
  return static_cast<uint32_t>(getpid());
}

int ipc_sender_handle(const void* msgptr, uint32_t* handle) {
  auto it = g_body_peer.find(msgptr);
  if (it == g_body_peer.end() || it->second <= 0) return 0;
  *handle = static_cast<uint32_t>(it->second);
  return 1;
}

int ipc_sender_uid(const void* msgptr, uint32_t* uid) {
  auto it = g_body_uid.find(msgptr);
  if (it == g_body_uid.end()) return 0;
  *uid = it->second;
  return 1;
}

void knl_ipc_allow_event(int32_t sbs, uint32_t evtcod) {
  // The kernel's and IPC's own events carry handle addresses.
  knl_assert(sbs >= 0 && sbs < ENV_NUM_SUBSYSTEMS && sbs != env_sbs_knl && sbs != env_sbs_ipc &&
                 evtcod < EVT_K_MAX_EVENTS,
             "IPC event open to other processes", __FILE__, __LINE__);
  g_allowed[sbs] |= uint64_t{1} << evtcod;
}

void knl_ipc_allow_event_naming_sender(int32_t sbs, uint32_t evtcod, uint32_t offset) {
  knl_ipc_allow_event(sbs, evtcod);
  g_sender_offset[EventKey(sbs, evtcod)] = offset;
}

int knl_ipc_event_allowed(int32_t sbs, uint32_t evtcod) {
  if (sbs < 0 || sbs >= ENV_NUM_SUBSYSTEMS || evtcod >= EVT_K_MAX_EVENTS) return 0;
  return (g_allowed[sbs] >> evtcod) & 1u ? 1 : 0;
}

qbx_status_t knlipc__accept_resume(int32_t, int32_t, void*, int32_t) {
  g_accept_resting = false;
  if (ipc_io_han && ipc_io_han->sd != -1 && ipc_io_han->magic != 0xFFFFFFFFu)
    knl_io_register_handle(ipc_io_han, ipc_io_han, ipc_io_han->rsbs, ipc_io_han->revt, KNL_IO_ACCEPT);
  return QBX_STS_OK;
}

static void knlipc__first_call_socket(int32_t psbs, uint32_t pevtcod);

void knl_ipc_first_call(int32_t psbs, uint32_t pevtcod) {
  if (knlipc__first_call) return;
  knlipc__first_call = true;
  g_accept_resting = false;
  knl_get_system_name(knl_our_system_name, sizeof knl_our_system_name);
  ipc_dbg = std::getenv("IPC_DBG") != nullptr;
  err_dbg = std::getenv("ERR_DBG") != nullptr;
  if (ipc_dbg || err_dbg) knl_open_trace();
  Dbg("knl_ipc_first_call by process %d\n\r", static_cast<int>(getpid()));
  evt_listen(env_sbs_knl, KNL_EVT_IPC_WRDY, knl_ipc_wrdy);
  evt_listen(env_sbs_knl, KNL_EVT_IPC_RRDY, knlipc__rrdy);
  evt_listen(env_sbs_knl, KNL_EVT_IPC_CLOSE, knlipc__close);
  static bool resume_listened = false;
  if (!resume_listened) evt_listen(env_sbs_knl, KNL_EVT_IPC_ACCEPT_RESUME, knlipc__accept_resume);
  resume_listened = true;
  knl_io_set_before_poll(knl_ipc_start_nb_socket_write);
  knlipc__first_call_socket(psbs, pevtcod);
}

// The listener of the transport that QBX_IPC_PROTOCOL names, registered for
// connection requests with the event (psbs, pevtcod).
static void knlipc__first_call_socket(int32_t psbs, uint32_t pevtcod) {
  const char* p = std::getenv("QBX_IPC_PROTOCOL");
  g_protocol = 0;
  if (p && !std::strcmp(p, "UNIX")) g_protocol = 1;
  if (p && !std::strcmp(p, "VNXNET")) g_protocol = 2;
  // "MAILBOX" has no transport here: it takes TCP.
  env_node_counters.knlipc_protocol = g_protocol;
  Dbg("knl_ipc_first_call protocol %d\n\r", g_protocol);
  char name[128];
  if (g_protocol == 1) std::snprintf(name, sizeof name, "%s_%d", kUnixPath, static_cast<int>(getpid()));
  else if (g_protocol == 2) std::snprintf(name, sizeof name, "%s_%X", kVnpObject, static_cast<unsigned>(getpid()));
  else std::snprintf(name, sizeof name, "/qbx/qbx_ipc_sock_%d", static_cast<int>(getpid()));
  ipc_port = 40000;
  ipc_io_han = knl_net_create_handle(name, ipc_port, 0, KNL_NET_NO_SBS, nullptr);
  qbx_status_t sts = g_protocol == 1   ? knl_net_init_tcp_unix(ipc_io_han)
                     : g_protocol == 2 ? (knlipc__init_vnp(ipc_io_han) == 0 ? QBX_STS_OK : static_cast<qbx_status_t>(-1))
                                       : knl_net_init_tcp_inet(ipc_io_han);
  if (sts != QBX_STS_OK) {
    LogSystem("knl_net_create_handle socket()");
    char text[400];
    std::snprintf(text, sizeof text,
                  "Unable to allocate a socket.\n\nsocket()/WinSock error %d\n\nTry restarting your session, or "
                  "rebooting your computer.\nIf problem reccurs, it may be necessary change your network\n"
                  "configuration to allow more active sockets.",
                  knl_get_errno());
    knl_finish(text, __FILE__, __LINE__);
  }
  ipc_lsd = ipc_io_han->sd;
  knl_net_nonblock(ipc_lsd);
  ipc_port = ipc_io_han->port;
  ipc_lock = ipc_io_han->lock;
  ipc_io_han->rsbs = psbs;
  ipc_io_han->revt = pevtcod;
  Dbg("knl_ipc_first_call listening SOCKET %d port %d\n\r", ipc_lsd, static_cast<int>(ipc_port));
  knl_io_register_handle(ipc_io_han, ipc_io_han, psbs, pevtcod, KNL_IO_ACCEPT);
}

static void ReadReady(knl_handle_t* h);

int knl_ipc_connected(uint32_t handle) {
  bool open = false;
  ForEachIpc([&](knl_handle_t* h) { open = open || (h->pid == static_cast<int32_t>(handle) && h->sd != -1); });
  return open ? 1 : 0;
}

qbx_status_t knl_ipc_init_connect(uint32_t rcvpid, uint32_t rcvlock, knl_handle_t** ret) {
  knl_handle_t* found = nullptr;
  bool ended_caller = false;
  for (;;) {
    found = nullptr;
    ForEachIpc([&](knl_handle_t* h) {
      if (!found && h->pid == static_cast<int32_t>(rcvpid) && h->sd != -1) found = h;
    });
    if (!found || !PeerEnded(found)) break;
    // A process that called this one and has ended is gone with its
    // connection: another process listening under its handle now is not
    // the one the message is meant for.
    if (found->ipc_accepted) ended_caller = true;
    // The process at the other end has ended: a message queued here would
    // go nowhere, and the process listening under the handle now may be a
    // newer one. What the connection still holds is posted, then its loss,
    // and the message goes on a connection of its own.
    ERR_TRACE(env_sbs_knl, "IPC: connection to %d ended, SOCKET %d", static_cast<int>(rcvpid), found->sd);
    // Each read takes bytes or finds the end; more than a socket holds
    // is not waited for.
    for (int pass = 0; found->sd != -1 && PeerEnded(found); ++pass) {
      if (pass == 1000) CloseChannel(found, true);
      else ReadReady(found);
    }
  }
  Dbg("knl_ipc_init_connect %d to %d\n\r", static_cast<int>(knl_ipc_get_handle()), static_cast<int>(rcvpid));
  ERR_TRACE(env_sbs_knl, "IPC: %d knl_ipc_init_connect to %d", static_cast<int>(knl_ipc_get_handle()),
            static_cast<int>(rcvpid));
  if (!found) {
    if (ended_caller || knl_net_handles_left() < 1) return IPC_STS_CONNECT;
    found = knl_net_create_handle("IPC", 0, 0, KNL_NET_NO_SBS, nullptr);
    int s = g_protocol == 1   ? ConnectUnix(found, rcvpid)
            : g_protocol == 2 ? knlipc__connect_req_vnxnet(found, rcvpid)
                              : ConnectInet(found, rcvpid);
    (void)rcvlock;
    if (s < 0) {
      Dbg("knl_ipc_init_connect can not connect to %d\n\r", static_cast<int>(rcvpid));
      knl_free_vsocket(found);
      found->event = nullptr;
      knl_net_delete_handle(found);
      return IPC_STS_CONNECT;
    }
    knl_net_nonblock(s);
    if (g_user_wakeup_ast) knl_ipc_set_async(s);
  }
  *ret = found;
  return QBX_STS_OK;
}

qbx_status_t knl_ipc_write_nonblock(knl_handle_t* h, const ipc_msg_hdr_t* hdr, const ipc_msg_array_t* list) {
  Dbg("knl_ipc_write_nonblock sd %d to %d\n\r", h->sd, h->pid);
  ++env_node_counters.knlipc_send_call;
  if (!Append(h, hdr, list)) {
    h->send_rejected = 1;
    ++env_node_counters.knlipc_send_rjct;
    return IPC_STS_EAGAIN;
  }
  return QBX_STS_OK;
}

qbx_status_t knl_ipc_write_block(knl_handle_t* h, const ipc_msg_hdr_t* hdr, const ipc_msg_array_t* list) {
  Dbg("knl_ipc_write_block sd %d to %d\n\r", h->sd, h->pid);
  ++env_node_counters.knlipc_send_call;
  // In a router process, and once kernel threads run, sockets are written
  // by the poll loop alone. In an application the loop may wait in
  // another thread: its wait ends, so that the write starts at once.
  const bool threads = __atomic_load_n(&g_knl_thr_init_flag, __ATOMIC_ACQUIRE) != 0;
  if (Append(h, hdr, list)) {
    if (cif_state != 0) return QBX_STS_OK;
    if (threads) {
      evt_wake_loop();
      return QBX_STS_OK;
    }
    DoSend(h, true);
    return h->wleft > 0 ? static_cast<qbx_status_t>(IPC_STS_SEND_ERR) : static_cast<qbx_status_t>(QBX_STS_OK);
  }
  DoSend(h, true);
  if (h->wleft > 0) return IPC_STS_SEND_ERR;
  if (!Append(h, hdr, list)) knl_die("IPC: message does not fit an empty buffer", __FILE__, __LINE__);
  return QBX_STS_OK;
}

void knl_ipc_start_nb_socket_write(void) {
  ForEachIpc([](knl_handle_t* h) {
    if (h->sd == -1 || h->wleft <= 0) return;
    Dbg("knl_ipc_start_nb_socket_write sd %d %d bytes\n\r", h->sd, h->wleft);
    DoSend(h, false);
    if (h->wleft > 0) knl_io_register_handle(h, h, env_sbs_knl, KNL_EVT_IPC_WRDY, KNL_IO_WRITE);
  });
}

qbx_status_t knl_ipc_wrdy(int32_t, int32_t, void* msgptr, int32_t) {
  knl_handle_t* h = HandleOf(msgptr);
  Dbg("knl_ipc_wrdy sd %d to %d\n\r", h->sd, h->pid);
  if (h->pid == -1 || h->sd == -1) {
    ERR_TRACE(env_sbs_knl, "IPC:DELAYED WRDY FOR CLOSING LINK ");
    return QBX_STS_OK;
  }
  DoSend(h, false);
  if (h->wleft == 0) {
    if (h->wptr) rdm_free(env_sbs_knl, h->wptr);
    h->wptr = nullptr;
    h->wlen = 0;
    knl_io_unregister_handle(h, KNL_IO_WRITE);
  }
  return QBX_STS_OK;
}

// One receive: the count, 0 at the end of the stream, -1 when nothing is
// there now, -2 on an error.
static long Receive(knl_handle_t* h, void* buf, size_t len) {
  long n = knl_ws.recv_hs(h->sd, buf, len, MSG_DONTWAIT);
  if (n >= 0) return n;
  int e = knl_get_errno();
  if (e == KNL_WSAEWOULDBLOCK || e == KNL_WSAEINTR) return -1;
  Dbg("recv ERROR %d SOCKET %d\n\r", e, h->sd);
  ERR_TRACE(env_sbs_knl, "recv ERROR %d %s SOCKET %d", e, knl_sys_err(), h->sd);
  return -2;
}

// What one receive of a connection brings in: as much as is there, up to
// this many bytes, taken apart into headers and bodies at once. It is empty
// again when the pass ends (a partial header waits in the connection's
// header buffer, a partial body in its own block), so one serves every
// connection of the thread. The rest of a body longer than this is
// received straight into the body's block.
constexpr size_t kReceiveBytes = 16384;

static char* ReceiveBuffer() {
  static thread_local std::unique_ptr<char[]> buffer;
  if (!buffer) buffer.reset(new char[kReceiveBytes]);
  return buffer.get();
}

// The header in the connection's header buffer is whole: checks it and
// takes the block for its body. False when the connection was closed.
static bool StartBody(knl_handle_t* h) {
  auto* hdr = static_cast<ipc_msg_hdr_t*>(h->hptr);
  if (hdr->msglen == 0 || hdr->msglen > IPC_MAX_BODY || !knl_ipc_event_allowed(hdr->sbs, hdr->evtcod)) {
    ERR_TRACE(env_sbs_knl, "IPC: bad header from %d: body %u sbs %d evt %u", h->pid, hdr->msglen, hdr->sbs,
              hdr->evtcod);
    CloseChannel(h, true);
    return false;
  }
  if (h->pid == 0 && (g_protocol == 1 || g_protocol == 2)) {
    // The local-domain and VNXnet handle is the process id: the sender must
    // be it.
    struct ucred cred = {};
    unsigned len = sizeof cred;
    if (knl_ws.getsockopt_hs(h->sd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.pid != hdr->sndpid) {
      ERR_TRACE(env_sbs_knl, "IPC: sender %d is not the peer process %d", hdr->sndpid, static_cast<int>(cred.pid));
      CloseChannel(h, false);
      return false;
    }
  }
  if (h->pid == 0 && g_protocol == 0) {
    // The TCP handle is a listening port: it must be one of the peer's user.
    uint32_t uid = 0;
    if (!PeerUid(h->sd, &uid) || !ListensOn(uid, hdr->sndpid)) {
      ERR_TRACE(env_sbs_knl, "IPC: sender %d is not a listener of the peer's user", hdr->sndpid);
      CloseChannel(h, false);
      return false;
    }
    g_conn_uid[h] = uid;
  }
  Dbg("knl_ipc_rrdy sd %d body of %d bytes\n\r", h->sd, static_cast<int>(hdr->msglen));
  h->rptr = rdm_calloc(env_sbs_evt, hdr->msglen);
  h->rlen = 0;
  return true;
}

// The body is whole: posts the message with its body and makes the
// connection ready for the next header. False when the body named another
// handle than the sender's and the connection was closed.
static bool PostMessage(knl_handle_t* h) {
  auto* hdr = static_cast<ipc_msg_hdr_t*>(h->hptr);
  auto rule = g_sender_offset.find(EventKey(hdr->sbs, hdr->evtcod));
  if (rule != g_sender_offset.end()) {
    const int32_t sender = h->pid == 0 ? hdr->sndpid : h->pid;
    uint32_t named = 0;
    if (hdr->msglen >= 4 && rule->second <= hdr->msglen - 4)
      std::memcpy(&named, static_cast<char*>(h->rptr) + rule->second, sizeof named);
    if (hdr->msglen < 4 || rule->second > hdr->msglen - 4 || named != static_cast<uint32_t>(sender)) {
      ERR_TRACE(env_sbs_knl, "IPC: request from %d names the handle %u", static_cast<int>(sender), named);
      CloseChannel(h, true);
      return false;
    }
  }
  if (h->pid == 0) {
    // On TCP the sender's check learnt the peer's user already.
    uint32_t uid = 0;
    if (g_protocol != 0) {
      if (PeerUid(h->sd, &uid)) g_conn_uid[h] = uid;
      else g_conn_uid.erase(h);
    }
    h->pid = hdr->sndpid;
    CloseEndedConnectionsOf(h, h->pid);
    Dbg("  FIRST RECEIVE FROM %d  SOCKET %d\n\r", h->pid, h->sd);
    ERR_TRACE(env_sbs_knl, "IPC:  FIRST RECEIVE FROM %d  SOCKET %d", h->pid, h->sd);
  }
  ++env_node_counters.knlipc_received;
  {
    auto c = g_conn_uid.find(h);
    if (g_body_uid.size() > 4096) g_body_uid.clear();
    if (c != g_conn_uid.end()) g_body_uid[h->rptr] = c->second;
    else g_body_uid.erase(h->rptr);
    if (g_body_peer.size() > 4096) g_body_peer.clear();
    g_body_peer[h->rptr] = h->pid;
  }
  Dbg("  POST sbs %d evtcod %d\n\r", hdr->sbs, static_cast<int>(hdr->evtcod));
  evt_gen_then_free_block(hdr->sbs, static_cast<int32_t>(hdr->evtcod), h->rptr, static_cast<int32_t>(hdr->msglen));
  h->rptr = nullptr;
  h->hlen = h->rlen = 0;
  return true;
}

// Takes `len` received bytes apart: completes the header and body under
// way and posts each message that is whole, in order. Every byte is used:
// what does not complete a message waits in the header buffer or the body
// block. False when the connection was closed.
static bool TakeApart(knl_handle_t* h, const char* in, size_t len) {
  for (;;) {
    if (!h->rptr) {
      size_t take = std::min(len, sizeof(ipc_msg_hdr_t) - static_cast<size_t>(h->hlen));
      std::memcpy(static_cast<char*>(h->hptr) + h->hlen, in, take);
      h->hlen += static_cast<int32_t>(take);
      in += take;
      len -= take;
      if (h->hlen < static_cast<int32_t>(sizeof(ipc_msg_hdr_t))) return true;
      if (!StartBody(h)) return false;
    }
    const size_t msglen = static_cast<ipc_msg_hdr_t*>(h->hptr)->msglen;
    size_t take = std::min(len, msglen - static_cast<size_t>(h->rlen));
    std::memcpy(static_cast<char*>(h->rptr) + h->rlen, in, take);
    h->rlen += static_cast<int32_t>(take);
    in += take;
    len -= take;
    if (static_cast<size_t>(h->rlen) < msglen) return true;
    if (!PostMessage(h)) return false;
    if (len == 0) return true;
  }
}

// Reads what a connection has now: each message that is whole is posted,
// and the end of the stream closes it with its loss told.
static void ReadReady(knl_handle_t* h) {
  Dbg("knl_ipc_rrdy sd %d\n\r", h->sd);
  ++env_node_counters.knlipc_activity;
  if (!h->hptr) h->hptr = rdm_calloc(env_sbs_knl, sizeof(ipc_msg_hdr_t));
  // Each receive asks for as much as there is room for; one that brings
  // less has emptied the socket, and the next readiness says when more is
  // there.
  for (;;) {
    const size_t body_left =
        h->rptr ? static_cast<ipc_msg_hdr_t*>(h->hptr)->msglen - static_cast<size_t>(h->rlen) : 0;
    if (body_left >= kReceiveBytes) {
      long n = Receive(h, static_cast<char*>(h->rptr) + h->rlen, body_left);
      if (n == -1) return;
      if (n <= 0) {
        CloseChannel(h, true);
        return;
      }
      h->rlen += static_cast<int32_t>(n);
      if (static_cast<size_t>(n) < body_left) return;
      if (!PostMessage(h)) return;
      continue;
    }
    char* in = ReceiveBuffer();
    long n = Receive(h, in, kReceiveBytes);
    if (n == -1) return;
    if (n <= 0) {
      CloseChannel(h, true);
      return;
    }
    if (!TakeApart(h, in, static_cast<size_t>(n))) return;
    if (static_cast<size_t>(n) < kReceiveBytes) return;
  }
}

qbx_status_t knlipc__rrdy(int32_t, int32_t, void* msgptr, int32_t) {
  knl_handle_t* h = HandleOf(msgptr);
  if (h->sd == -1 || h->magic == 0xFFFFFFFFu || h->magic == 0) return QBX_STS_OK;
  ReadReady(h);
  return QBX_STS_OK;
}

qbx_status_t knlipc__close(int32_t, int32_t, void* msgptr, int32_t) {
  knl_handle_t* h = HandleOf(msgptr);
  Dbg("knlipc__close sd %d\n\r", h->sd);
  ERR_TRACE(env_sbs_knl, "IPC: %d knlipc__close", h->sd);
  if (h->sd != -1 && h->magic != 0xFFFFFFFFu) CloseChannel(h, true);
  return QBX_STS_OK;
}

// Accepts one connection request of the listener; the readiness of the
// next one comes with the next pass of the poll loop.
void knl_ipc_connect_acc(knl_handle_t* lis) {
  if (!lis || lis != ipc_io_han || lis->sd == -1 || g_accept_resting) return;
  sockaddr_storage peer = {};
  unsigned len = sizeof peer;
  int s = knl_ws.accept_hs(lis->sd, &peer, &len);
  if (s < 0) {
    int e = knl_get_errno();
    // No request waits: another pass's accept took it (two threads of an
    // application may both have seen it), or its peer withdrew it.
    if (e == KNL_WSAEWOULDBLOCK) {
      Dbg("knl_ipc_connect_acc no request waiting SOCKET %d\n\r", lis->sd);
      return;
    }
    LogSystem("knl_ipc_connect_acc accept()");
    if (e == KNL_WSAEMFILE || e == KNL_WSAENOBUFS) {
      // Out of descriptors: the pending connection would be reported ready
      // again at once. Rest, and serve the connections there are.
      knl_io_unregister_handle(lis, KNL_IO_ACCEPT);
      g_accept_resting = true;
      tim_set_timer(env_sbs_knl, KNL_EVT_IPC_ACCEPT_RESUME, nullptr, 0, kAcceptRestSeconds, nullptr);
    }
    return;
  }
  int open_connections = 0;
  ForEachIpc([&](knl_handle_t* c) {
    if (c->sd != -1) ++open_connections;
  });
  if (open_connections >= KNL_IPC_MAX_CONNECTIONS || knl_net_handles_left() < KNL_NET_HANDLES_RESERVED) {
    Dbg("knl_ipc_connect_acc refused: %d connections open\n\r", open_connections);
    ERR_TRACE(env_sbs_knl, "IPC: %d connections open - connection refused", open_connections);
    knl_ws.closesocket_hs(s);
    return;
  }
  knl_handle_t* h = knl_net_create_handle("IPC", 0, 0, KNL_NET_NO_SBS, nullptr);
  h->vsocket = knl_alloc_vsocket(knl_io_event_mode() ? 6 : 3);
  h->sd = s;
  knl_net_take_socket(h, s);
  bool local = g_protocol == 1   ? peer.ss_family == AF_UNIX
               : g_protocol == 2 ? VnpPeerIsLocal(peer)
                                 : peer.ss_family == AF_INET && PeerIsLocal(*reinterpret_cast<sockaddr_in*>(&peer));
  if (!local) {
    Dbg("knl_ipc_connect_acc refused: SOCKET %d from another host\n\r", s);
    ERR_TRACE(env_sbs_knl, "IPC: connection from another host refused");
    knl_ws.closesocket_hs(s);
    --env_node_counters.knlnet_active_sockets;
    h->sd = -1;
    h->event = nullptr;
    knl_free_vsocket(h);
    knl_net_delete_handle(h);
    return;
  }
  if (g_protocol == 0) knl_net_tcp_nodelay(s);
  ++env_node_counters.knlipc_connects;
  if (own_process_counters_ptr) ++own_process_counters_ptr->knlipc_connects;
  h->pid = 0;
  h->ipc_accepted = 1;
  Dbg("knl_ipc_connect_acc SOCKET %d\n\r", s);
  knl_net_nonblock(s);
  knl_io_register_handle(h, h, env_sbs_knl, KNL_EVT_IPC_RRDY, KNL_IO_READ);
  if (g_user_wakeup_ast) knl_ipc_set_async(s);
}

void knl_ipc_ioblock(void) { g_user_wakeup_flag = false; }
void knl_ipc_iounblock(void) { g_user_wakeup_flag = g_user_wakeup_ast != nullptr; }
void knl_ipc_wakeup(void (*user_handler)(void)) {
  Dbg("knl_ipc_wakeup %d\n\r", user_handler != nullptr);
  g_user_wakeup_ast = user_handler;
}
void knl_ipc_set_async(int) {}

int knl_ipc_last_flush_wait_ms = 10000;

void knl_ipc_last_call(void) {
  if (!knlipc__first_call) return;
  knlipc__first_call = false;
  Dbg("knl_ipc_last_call by process %d\n\r", static_cast<int>(getpid()));
  ForEachIpc([](knl_handle_t* h) {
    if (h->sd == -1) return;
    Dbg("knl_ipc_last_call closing SOCKET %d\n\r", h->sd);
    // Each blocking send of the flush ends when the peer takes nothing for
    // the flush's wait; the connection is closed after it in any case.
    const int wait = std::max(knl_ipc_last_flush_wait_ms, 1);
    timeval tv{wait / 1000, (wait % 1000) * 1000};
    setsockopt(h->sd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    DoSend(h, true);
    if (h->vsocket) knl_io_unregister_handle(h, KNL_IO_CLOSING);
    int rc = knl_ws.closesocket_hs(h->sd);
    if (rc != 0) ERR_TRACE(env_sbs_knl, "ipc_last_call: bad close status: %d, socket %d", rc, h->sd);
    --env_node_counters.knlnet_active_sockets;
    FreeBuffers(h);
    knl_free_vsocket(h);
    h->event = nullptr;
    h->sd = -1;
    h->magic = 0xFFFFFFFFu;
    evt_gen_knl(env_sbs_knl, KNL_EVT_FREE_HANDLE, &h, sizeof h);
  });
  if (ipc_io_han) {
    if (ipc_io_han->sd != -1) {
      if (ipc_io_han->vsocket) knl_io_unregister_handle(ipc_io_han, KNL_IO_CLOSING);
      knl_net_closesocket(ipc_io_han);
    }
    if (g_protocol == 1) unlink(ipc_io_han->objname);
    ipc_io_han->magic = 0xFFFFFFFFu;
    knl_handle_t* h = ipc_io_han;
    evt_gen_knl(env_sbs_knl, KNL_EVT_FREE_HANDLE, &h, sizeof h);
    ipc_io_han = nullptr;
  }
  ipc_lsd = -1;
  g_conn_uid.clear();
  knl_io_set_before_poll(nullptr);
}

void knl_ipc_reset_proc_table(void) {
  ForEachIpc([](knl_handle_t* h) {
    if (h->pid == -1 || h->sd == -1) return;
    Dbg("knl_ipc_reset_proc_table: closing sock=%d port=%d\n\r", h->sd, h->pid);
    ERR_TRACE(env_sbs_knl, "knl_ipc_reset_proc_table: closing sock=%d port=%d", h->sd, h->pid);
    CloseChannel(h, false);
  });
}

void knl_ipc_flush_link_events(void) {
  for (int pass = 0; pass < 2; ++pass) {
    knl_io_poll(0);
    Dbg("Dispatch any waiting events\n\r", pass);
    ERR_TRACE(env_sbs_knl, "Dispatch any waiting events");
    evt_dispatch();
    Dbg("Dispatch done\n\r", pass);
    ERR_TRACE(env_sbs_knl, "Dispatch done");
  }
}

}  // extern "C"
