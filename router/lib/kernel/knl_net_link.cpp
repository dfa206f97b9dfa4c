// Network links: kernel handles, framed reads and writes, close and drop,
// the network layer's first call and its socket routines.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/files.h"
#include "router/lib/command/cif.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_sock.h"
#include "router/lib/kernel/rdm.h"

namespace {

uint32_t g_magic = 0;
bool net_dbg = false;
bool err_dbg = false;
FILE* trfp = nullptr;

// A trace line of a link operation; with network debugging the same line
// goes to the debug file as well.
#define NET_TRACE(text, ...)                                          \
  do {                                                                \
    ERR_TRACE(env_sbs_knl, text, ##__VA_ARGS__);                      \
    if (net_dbg) knl_dbg_printf(text "\n", ##__VA_ARGS__);            \
  } while (0)

void Gen(int32_t sbs, uint32_t evt, const knl_net_event_t& e) {
  evt_gen(sbs, static_cast<int32_t>(evt), &e, sizeof e);
}

knl_handle_t* HandleOf(void* msgptr) { return *static_cast<knl_handle_t**>(msgptr); }

qbx_status_t knl_net_rrdy(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t knl_net_wrdy(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t knl__net_erdy(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
qbx_status_t knl_net_child_exithandler(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);

}  // namespace

extern "C" {

knl_queue_t listener_queue = {0, 0};
uint16_t net_qbx_port = 46000;
int32_t g_net_transports[3] = {2, 1, 0};
int tcp_enabled = 1;
int vnp_enabled = 0;
char g_knlnet_hostname[256] = "";
char g_knlws_description[257] = "";
char g_knlnet_local_name[256] = "";
uint8_t g_knlnet_local_addr[20];
knl_vnp_nodeent_t g_knlnet_nodeent;

// Link establishment routines (their module registers nothing itself).
qbx_status_t knl_net_connect_ind(int32_t, int32_t, void*, int32_t);
qbx_status_t knl_net_connect_data(int32_t, int32_t, void*, int32_t);
qbx_status_t knl_net_reject_data(int32_t, int32_t, void*, int32_t);
qbx_status_t knl_net_server_port(int32_t, int32_t, void*, int32_t);
qbx_status_t knl_net_connect_server(int32_t, int32_t, void*, int32_t);
qbx_status_t knl_net_connect_res(int32_t, int32_t, void*, int32_t);
qbx_status_t knl_net_tcp1_crdy(int32_t, int32_t, void*, int32_t);
qbx_status_t knl_net_tcp2_crdy(int32_t, int32_t, void*, int32_t);
qbx_status_t knl_net_vnp_crdy(int32_t, int32_t, void*, int32_t);
void knl_proc_free(knl_handle_t* io_han);

void knl_open_trace(void) {
  if (trfp) return;
  if (std::getenv("TST_DBG")) {
    trfp = stdout;
    return;
  }
  unsigned pid = static_cast<unsigned>(getpid());
  while (pid > 9999) pid >>= 1;
  char name[32];
  std::snprintf(name, sizeof name, "qbxk%04u.log", pid);
  // Appended to, never through a link, and only when it is a regular file.
  int fd = platform::OpenRegularForWriting(name, O_RDWR | O_APPEND | O_CREAT);
  trfp = fd < 0 ? nullptr : fdopen(fd, "a+");
  if (!trfp) {
    if (fd >= 0) close(fd);
    std::perror("file_name");
    knl_exit(1, "knl_open_trace");
  }
}

void knl_dbg_printf(const char* format, ...) {
  if (!trfp) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(trfp, format, ap);
  va_end(ap);
  std::fflush(trfp);
}

void knl_net_log_sys_error(const char* call, const char* file, unsigned line) {
  char text[400];
  std::snprintf(text, sizeof text, "%.128s %.128s %s:%u", call, knl_sys_err(), file, line);
  if (err_global_trace_id) err_write_operator_log(KNL_STS_SYSTEM, 1, (intptr_t)text, -1);
  if (net_dbg || err_dbg) knl_dbg_printf("%s\n", text);
}

void knl_net_log_winsock_error(const char* call, const char* file, unsigned line) {
  char text[400];
  std::snprintf(text, sizeof text, "Winsock %s (%d) %s %d\n%s", call, knl_get_errno(), file, line, knl_sys_err());
  if (err_global_trace_id) err_write_operator_log(KNL_STS_SYSTEM, 1, (intptr_t)text, -1);
  if (net_dbg || err_dbg) knl_dbg_printf("%s\n", text);
}

// The local VNXnet node: its name (kept, and shown as the node's VNXnet
// name), its address when the provider tells it, and its node entry, which
// connects to the local node take instead of a lookup. 0, or -1 when the
// provider names no local node.
int16_t knlnet__cache_local_node_data(void) {
  g_knlnet_local_name[0] = '\0';
  const char* name = knl_ws.getnodename_hs();
  if (!name) {
    ERR_TRACE(env_sbs_knl, "NET: getnodename_hs() == NULL - no ZQSOCK?");
    return -1;
  }
  if (!*name) {
    ERR_TRACE(env_sbs_knl, "NET: getnodename_hs() != NULL, strlen == 0, Vnet not started?");
    return -1;
  }
  std::snprintf(g_knlnet_local_name, sizeof g_knlnet_local_name, "%s", name);
  uint16_t len = 0;
  uint8_t addr[20] = {};
  std::memset(g_knlnet_local_addr, 0, sizeof g_knlnet_local_addr);
  if (knl_ws.getnodeadd_hs && knl_ws.getnodeadd_hs(&len, addr) == 0) {
    if (len > sizeof g_knlnet_local_addr) len = sizeof g_knlnet_local_addr;
    std::memcpy(g_knlnet_local_addr, addr, len);
  } else {
    len = 0;
  }
  g_knlnet_nodeent = knl_vnp_nodeent_t{g_knlnet_local_name, 0, len, g_knlnet_local_addr, nullptr, {}};
  return 0;
}

// Whether VNXnet is there: its provider in the catalogue, a trial socket of
// its family, then the local node. Each step that fails leaves VNXnet off
// and ends the discovery there.
void load_vnp(void) {
  vnp_enabled = 0;
  env_node_counters.knlnet_vnp_enabled = 0;
  if (!knl_ws.getnodename_hs) {
    ERR_TRACE(env_sbs_knl, "NET:WSAEnumProtocols() VNXnet not found");
    return;
  }
  const int trial = knl_ws.socket_hs(KNL_AF_VNXNET, KNL_VNP_SOCK_SEQPACKET, KNL_VNP_PROTO);
  if (trial < 0) {
    if (knl_get_errno() == KNL_WSAENOBUFS) {
      if (err_global_trace_id)
        err_write_operator_log(KNL_STS_SYSTEM, 1,
                               (intptr_t) "Cannot create VNXnet socket (ENOBUFS), check available resources", -1);
    } else {
      knl_net_log_winsock_error("socket", __FILE__, __LINE__);
    }
    return;
  }
  if (knl_ws.closesocket_hs(trial) != 0) knl_net_log_winsock_error("closesocket", __FILE__, __LINE__);
  vnp_enabled = knlnet__cache_local_node_data() == 0 ? 1 : 0;
  if (net_dbg) knl_dbg_printf(vnp_enabled ? "LoadLibraries OK\n" : "LoadLibraries failed\n");
  env_node_counters.knlnet_vnp_enabled = static_cast<uint32_t>(vnp_enabled);
  ERR_TRACE(env_sbs_knl, vnp_enabled ? "load_vnp() - VNP loaded" : "load_vnp() - VNP not available");
}

int knlnet_VnpEnabled(void) { return vnp_enabled; }

int knl_getsocktype(int) { return 0; }
int knl_net_xti_state(knl_net_handle_t) { return 0; }

}  // extern "C"

std::string knl_net_dump_text(const void* inbuf, int size, int line, const char* title) {
  char head[200];
  std::snprintf(head, sizeof head, "\n\r %s\n\rDUMP FROM PID: %d SIZE %d (MAX 40 BYTES)", title ? title : "",
                static_cast<int>(getpid()), size);
  std::string out = head;
  const auto* p = static_cast<const uint8_t*>(inbuf);
  const int n = !p || size < 0 ? 0 : size > 40 ? 40 : size;
  if (line <= 0) line = 16;
  for (int row = 0; row < n; row += line) {
    const int end = row + line < n ? row + line : n;
    out += "\n\r";
    char cell[8];
    for (int i = row; i < end; ++i) {
      std::snprintf(cell, sizeof cell, "%4x", p[i]);
      out += cell;
    }
    for (int i = row; i < end; ++i) {
      std::snprintf(cell, sizeof cell, "   %c", std::isprint(p[i]) ? p[i] : '.');
      out += cell;
    }
  }
  return out;
}

extern "C" {

void dump(const void* inbuf, int size, int line, const char* title) {
  if (net_dbg) knl_dbg_printf("%s\n", knl_net_dump_text(inbuf, size, line, title).c_str());
}

int knl_net_handles_left(void) {
  return KNL_IO_MAX_HANDLES - static_cast<int>(env_node_counters.knlnet_create_handle);
}

knl_handle_t* knl_net_create_handle(const char* object_name, uint32_t port, uint32_t evtcode, int32_t sbs,
                                    void* usrhdl) {
  if (!object_name) object_name = "";
  size_t n = std::strlen(object_name) + 1;
  auto* h = static_cast<knl_handle_t*>(rdm_calloc(env_sbs_knl, sizeof(knl_handle_t) + n));
  if (!h) knl_die("rdm_get_block for io->han", __FILE__, __LINE__);
  h->index = knl_new_handle(h);
  if (h->index < 0) knl_die("NET:API no sockets available", __FILE__, __LINE__);
  h->magic = ++g_magic;
  h->wsbs = h->ssbs = KNL_NET_NO_SBS;
  h->listl_p = h;
  h->uhdl = usrhdl;
  h->pid = h->sd = h->sd_in = -1;
  h->vsocket = nullptr;
  h->type = 0;
  h->revt = evtcode;
  h->rsbs = sbs;
  h->port = port;
  h->objname = reinterpret_cast<char*>(h + 1);
  std::memcpy(h->objname, object_name, n);
  h->event = nullptr;
  h->event_index = -1;
  h->bufsiz = KNL_NET_BUFSIZ;
  h->msgptr = rdm_calloc(env_sbs_knl, KNL_NET_BUFSIZ);
  if (io_han_queue.flink == 0) io_han_queue.flink = io_han_queue.blink = 0;
  insqhi(&h->qentry, &io_han_queue);
  ++env_node_counters.knlnet_create_handle;
  return h;
}

void knl_net_delete_handle(knl_handle_t* h) {
  knl_check_handle_slot(h);
  knl_proc_free(h);
  if (h->msgptr) rdm_free(env_sbs_knl, h->msgptr);
  if (h->nodename) rdm_free(env_sbs_knl, h->nodename);
  if (h->filename) rdm_free(env_sbs_knl, h->filename);
  h->msgptr = h->nodename = h->filename = nullptr;
  if (h->vsocket) {
    NET_TRACE("NET:vsocket not deallocated correctly!");
    knl_free_vsocket(h);
  }
  knl_queue_t* removed;
  remqr(&h->lis_queue, &removed);
  remqr(&h->data_queue, &removed);
  remqr(&h->qentry, &removed);
  knl_release_handle(h->index);
  --env_node_counters.knlnet_create_handle;
  h->magic = 0;
  rdm_free(env_sbs_knl, h);
}

void knl_net_queue_free(knl_handle_t* h) { evt_gen_knl(env_sbs_knl, KNL_EVT_FREE_HANDLE, &h, sizeof h); }

qbx_status_t knl_net_free_handle(int32_t, int32_t, void* msgptr, int32_t) {
  knl_net_delete_handle(HandleOf(msgptr));
  return QBX_STS_OK;
}

qbx_status_t knl_net_check_magic(knl_handle_t* h, uint32_t c_magic) {
  if (!h || h->magic == 0xFFFFFFFFu || h->magic == 0 || c_magic == 0) return KNL_STS_CLOSING;
  if (h->magic == c_magic) return QBX_STS_OK;
  knl_die("KNL_NET MAGIC Number ", __FILE__, __LINE__);
}

int knl_net_closesocket(knl_handle_t* h) {
  if (h->event) {
    if (h->event_index >= 0 && h->sd != -1) knl_io_unregister_handle(h, KNL_IO_ALL);
    h->event = nullptr;
  }
  int rc = 0;
  if (h->sd != -1) {
    rc = knl_ws.closesocket_hs(h->sd);
    --env_node_counters.knlnet_active_sockets;
  }
  h->sd = -1;
  knl_free_vsocket(h);
  return rc;
}

int knl_net_open_socket(knl_handle_t* h, int family, int type, int protocol) {
  bool event_mode = knl_io_event_mode() != 0;
  if (!h->vsocket) h->vsocket = knl_alloc_vsocket(event_mode ? 6 : 3);
  int s = knl_ws.socket_hs(family, type, protocol);
  if (s < 0) return -1;
  knl_net_take_socket(h, s);
  return s;
}

void knl_net_take_socket(knl_handle_t* h, int s) {
  if (knl_io_event_mode()) h->event = h;
  ++env_node_counters.knlnet_active_sockets;
  NET_TRACE("NET: %d KNL_NET_CREATE_SOCKET event 0x%x", s, h->event ? 1u : 0u);
}

void knlnet__log_link_loss(const char* operation, const char* node, int len) {
  char text[200];
  std::snprintf(text, sizeof text, "link loss for %.64s, %s: len %d", node && *node ? node : "?", operation, len);
  if (err_global_trace_id) err_write_operator_log(KNL_STS_SYSTEM, 1, (intptr_t)text, -1);
}

qbx_status_t knl_net_read(knl_net_handle_t k, uint32_t evtcod, int32_t sbs, void* usrhdl) {
  ++env_node_counters.knlnet_read;
  knl_handle_t* h = k.io_han;
  if (knl_net_check_magic(h, k.magic) != QBX_STS_OK) {
    Gen(sbs, evtcod, knl_net_event_t{{nullptr, 0}, usrhdl, KNL_STS_CLOSING, nullptr, 0});
    return QBX_STS_OK;
  }
  NET_TRACE("NET: %d knl_net_read %p magic %d", h->sd, static_cast<void*>(h), h->magic);
  h->rsbs = sbs;
  h->revt = evtcod;
  h->uhdl = usrhdl;
  h->msglen = h->curlen = 0;
  knl_io_register_handle(h, h, env_sbs_knl, KNL_EVT_RRDY, KNL_IO_READ);
  if (h->prot == 2) knl_io_register_handle(h, h, env_sbs_knl, KNL_EVT_ERDY, KNL_IO_EXC);
  return QBX_STS_OK;
}

qbx_status_t knl_net_write(knl_net_handle_t k, void* bufadr, uint32_t buflen, uint32_t evtcod, int32_t sbs,
                           void* usrhdl) {
  ++env_node_counters.knlnet_write;
  knl_handle_t* h = k.io_han;
  if (knl_net_check_magic(h, k.magic) != QBX_STS_OK || !h->vsocket) {
    Gen(sbs, evtcod, knl_net_event_t{{nullptr, 0}, usrhdl, KNL_STS_CLOSING, nullptr, 0});
    return QBX_STS_OK;
  }
  if (h->wsbs != KNL_NET_NO_SBS) knl_die("NET:Write already active on this channel", __FILE__, __LINE__);
  h->wsbs = sbs;
  h->wevt = evtcod;
  h->wuhdl = usrhdl;
  h->wptr = bufadr;
  h->wlen = static_cast<int32_t>(buflen);
  h->wleft = static_cast<int32_t>(buflen) + (h->prot == 1 ? 4 : 0);
  knl_io_register_handle(h, h, env_sbs_knl, KNL_EVT_WRDY, KNL_IO_WRITE);
  evt_io_dispatch(env_sbs_knl, KNL_EVT_WRDY, &h, sizeof h);
  return QBX_STS_OK;
}

// Closes a link: pending operations complete with LINKFAIL, then the close
// completion goes to (sbs, evtcod).
static void CloseLink(knl_handle_t* h, uint32_t evtcod, int32_t sbs, void* usrhdl) {
  h->magic = 0xFFFFFFFFu;
  if (h->sd != -1) {
    if (h->vsocket) knl_io_unregister_handle(h, KNL_IO_CLOSING);
    knl_net_closesocket(h);
  }
  knl_net_event_t e{{h, 0xFFFFFFFFu}, h->uhdl, KNL_STS_LINKFAIL, nullptr, 0};
  if (h->rsbs != KNL_NET_NO_SBS) {
    Gen(h->rsbs, h->revt, e);
    h->rsbs = KNL_NET_NO_SBS;
  }
  if (h->wsbs != KNL_NET_NO_SBS) {
    e.usrhdl = h->wuhdl;
    Gen(h->wsbs, h->wevt, e);
    h->wsbs = KNL_NET_NO_SBS;
  }
  knl_net_event_t c{{nullptr, 0}, usrhdl, h->knl_cfl == 1 ? static_cast<qbx_status_t>(KNL_STS_LINKFAIL) : static_cast<qbx_status_t>(QBX_STS_OK), nullptr, 0};
  h->knl_cfl = 0;
  Gen(sbs, evtcod, c);
  knl_net_queue_free(h);
}

qbx_status_t knl_net_close_link(knl_net_handle_t k, uint32_t evtcod, int32_t sbs, void* usrhdl) {
  ++env_node_counters.knlnet_close_link;
  knl_handle_t* h = k.io_han;
  if (knl_net_check_magic(h, k.magic) != QBX_STS_OK) {
    Gen(sbs, evtcod, knl_net_event_t{{nullptr, 0}, usrhdl, KNL_STS_CLOSING, nullptr, 0});
    return QBX_STS_OK;
  }
  CloseLink(h, evtcod, sbs, usrhdl);
  return QBX_STS_OK;
}

void knl_net_drop_link(knl_net_handle_t k) {
  ++env_node_counters.knlnet_drop_link;
  knl_handle_t* h = k.io_han;
  if (!h || knl_net_check_magic(h, k.magic) != QBX_STS_OK) return;
  h->magic = 0xFFFFFFFFu;
  if (h->sd != 0 && h->sd != -1) {
    if (h->vsocket) knl_io_unregister_handle(h, KNL_IO_CLOSING);
    knl_net_closesocket(h);
  }
  knl_net_queue_free(h);
}

// A failed receive or send: report where the failed operation (or a pending
// connect) wanted its completion, then close.
static void LinkLoss(knl_handle_t* h, bool read_side, long last) {
  knlnet__log_link_loss(read_side ? "read" : "write", h->nodename, static_cast<int>(last));
  h->evtblk.knlhdl = knl_net_handle_t{h, h->magic};
  h->knl_cfl = 1;
  int32_t sbs = read_side ? h->rsbs : h->wsbs;
  uint32_t evt = read_side ? h->revt : h->wevt;
  void* usr = read_side ? h->uhdl : h->wuhdl;
  if (read_side && sbs == env_sbs_knl && evt == KNL_EVT_CONNECT_DATA && h->listl_p && h->listl_p != h &&
      h->listl_p->sd != -1)
    knl_io_register_handle(h->listl_p, h->listl_p, env_sbs_knl, KNL_EVT_CONNECT_IND, KNL_IO_ACCEPT);
  if (sbs == env_sbs_knl && h->ssbs != KNL_NET_NO_SBS) {
    sbs = h->ssbs;
    evt = h->sevt;
    usr = h->uhdl;
    h->ssbs = KNL_NET_NO_SBS;
  }
  if (read_side) h->rsbs = KNL_NET_NO_SBS;
  else h->wsbs = KNL_NET_NO_SBS;
  CloseLink(h, evt, sbs, usr);
}

}  // extern "C"

namespace {

bool Closing(knl_handle_t* h, const char* what) {
  if (h->magic == 0 || h->magic == 0xFFFFFFFFu) {
    NET_TRACE("%s", what);
    return true;
  }
  return false;
}

void ReadComplete(knl_handle_t* h) {
  knl_io_unregister_handle(h, KNL_IO_READ);
  if (h->prot == 2) knl_io_unregister_handle(h, KNL_IO_EXC);
  h->evtblk = knl_net_event_t{{h, h->magic}, h->uhdl, QBX_STS_OK, h->msgptr, static_cast<uint32_t>(h->msglen)};
  int32_t sbs = h->rsbs;
  h->rsbs = KNL_NET_NO_SBS;
  Gen(sbs, h->revt, h->evtblk);
}

void ReadReady(knl_handle_t* h, int32_t evtcod) {
  if (Closing(h, "NET:DELAYED RRDY FOR CLOSING LINK ")) return;
  if (h->rsbs == KNL_NET_NO_SBS) return;
  if (h->prot == 2) {
    if (h->bufsiz == 0) {
      h->bufsiz = KNL_NET_BUFSIZ;
      h->msgptr = rdm_calloc(env_sbs_knl, KNL_NET_BUFSIZ);
    }
    if (h->sel_opt & 1) {
      h->sel_opt &= ~1u;
      return;
    }
    long n;
    if (evtcod == KNL_EVT_ERDY) {
      n = knl_ws.recv_hs(h->sd, h->msgptr, static_cast<size_t>(h->bufsiz), MSG_OOB);
      h->sel_opt |= 1;
    } else {
      n = knl_ws.recv_hs(h->sd, h->msgptr, static_cast<size_t>(h->bufsiz), MSG_DONTWAIT);
    }
    if (n < 0) {
      if (knl_get_errno() == KNL_WSAEWOULDBLOCK) {
        NET_TRACE("NET: %d ----> MESSAGE NOT RECEIVED (%d), RETRYING", h->sd, knl_get_errno());
        if (evtcod == KNL_EVT_ERDY) h->sel_opt &= ~1u;
        return;
      }
      knl_net_log_winsock_error("recv", __FILE__, __LINE__);
      LinkLoss(h, true, n);
      return;
    }
    if (n == 0) {
      // An empty message ends the link only when the link is down or going.
      knl_vnp_linkinfo_t info = {};
      unsigned len = sizeof info;
      if (knl_ws.getsockopt_hs(h->sd, KNL_VNP_SOL, KNL_VNP_LINKINFO, &info, &len) == 0 &&
          info.link_state != KNL_VNP_LINK_INACTIVE && info.link_state != KNL_VNP_LINK_DISCONNECTING)
        return;
      LinkLoss(h, true, n);
      return;
    }
    h->msglen = static_cast<int32_t>(n);
    ReadComplete(h);
    return;
  }
  if (h->prot != 1) {
    ReadComplete(h);
    return;
  }
  if (h->msglen == 0) {
    long n = knl_ws.recv_hs(h->sd, h->lenbuf + h->curlen, static_cast<size_t>(4 - h->curlen), 0);
    if (n < 0 && knl_get_errno() == KNL_WSAEWOULDBLOCK) return;
    if (n <= 0) {
      if (n < 0) knl_net_log_sys_error("recv", __FILE__, __LINE__);
      LinkLoss(h, true, n);
      return;
    }
    h->curlen += static_cast<int32_t>(n);
    if (h->curlen < 4) return;
    uint32_t len;
    std::memcpy(&len, h->lenbuf, 4);
    len = ntohl(len);
    h->curlen = 0;
    if (len >= KNL_NET_MAX_FRAME) {
      LinkLoss(h, true, 4);
      return;
    }
    h->msglen = static_cast<int32_t>(len);
    // The message is read at the next readiness; after an empty frame
    // that readiness reads the next length.
    return;
  }
  long n = knl_ws.recv_hs(h->sd, static_cast<char*>(h->msgptr) + h->curlen,
                          static_cast<size_t>(h->msglen - h->curlen), 0);
  if (n < 0 && knl_get_errno() == KNL_WSAEWOULDBLOCK) return;
  if (n <= 0) {
    if (n < 0) knl_net_log_sys_error("recv", __FILE__, __LINE__);
    LinkLoss(h, true, n);
    return;
  }
  h->curlen += static_cast<int32_t>(n);
  if (h->curlen < h->msglen) return;
  ReadComplete(h);
  return;
}

void WriteComplete(knl_handle_t* h) {
  knl_io_unregister_handle(h, KNL_IO_WRITE);
  h->evtblk = knl_net_event_t{{h, h->magic}, h->wuhdl, QBX_STS_OK, nullptr, 0};
  int32_t sbs = h->wsbs;
  h->wsbs = KNL_NET_NO_SBS;
  Gen(sbs, h->wevt, h->evtblk);
}

bool SendFailed(knl_handle_t* h, long n) {
  int e = knl_get_errno();
  if (e != KNL_WSAECONNRESET && e != KNL_WSAENETRESET) knl_net_log_sys_error("send", __FILE__, __LINE__);
  LinkLoss(h, false, n);
  return true;
}

void WriteReady(knl_handle_t* h) {
  if (Closing(h, "NET:DELAYED WRDY FOR CLOSING LINK ")) return;
  if (h->wsbs == KNL_NET_NO_SBS) return;
  if (h->wleft == 0) {
    WriteComplete(h);
    return;
  }
  char* base = static_cast<char*>(h->wptr);
  if (h->prot == 2) {
    size_t chunk = static_cast<size_t>(h->wleft < 65535 ? h->wleft : 65535);
    long n = knl_ws.send_hs(h->sd, base + (h->wlen - h->wleft), chunk, MSG_DONTWAIT);
    if (n < 0 && knl_get_errno() == KNL_WSAEWOULDBLOCK) {
      NET_TRACE("NET: %d <---- VNP EWOULDBLOCK? (%d) SENDING %d BYTES FLAGS %d %s %d ", h->sd,
                knl_get_errno(), h->wleft, 0, __FILE__, __LINE__);
      return;
    }
    if (n < 0) {
      knl_net_log_winsock_error("VNP send", __FILE__, __LINE__);
      LinkLoss(h, false, n);
      return;
    }
    if (static_cast<size_t>(n) < chunk) {
      LinkLoss(h, false, n);
      return;
    }
    // All taken: the completion follows at the next write readiness.
    h->wleft -= static_cast<int32_t>(n);
    return;
  }
  if (h->prot != 1) {
    WriteComplete(h);
    return;
  }
  // The 4-byte length (big-endian), then the message. In the event I/O
  // mode both go out together, in one call for as much as the socket takes,
  // and the write completes once all is taken; in the select mode each
  // readiness sends one piece (the length, then the message or what is
  // left of it), and the completion follows at the readiness after the
  // last.
  bool event_mode = knl_io_event_mode() != 0;
  size_t chunk = static_cast<size_t>(h->wlen);
  while (h->wleft > 0) {
    const int32_t head_left = h->wleft > h->wlen ? h->wleft - h->wlen : 0;
    const int32_t body_left = h->wleft - head_left;
    if (head_left == 4) {
      uint32_t be = htonl(static_cast<uint32_t>(h->wlen));
      std::memcpy(h->wlenb, &be, 4);
    }
    iovec pieces[2];
    int count = 0;
    if (head_left > 0) pieces[count++] = iovec{h->wlenb + (4 - head_left), static_cast<size_t>(head_left)};
    if (body_left > 0 && (event_mode || head_left == 0))
      pieces[count++] = iovec{base + (h->wlen - body_left), std::min(chunk, static_cast<size_t>(body_left))};
    long n = knl_ws.sendv_hs(h->sd, pieces, count, MSG_DONTWAIT);
    if (n < 0) {
      int e = knl_get_errno();
      if (e == KNL_WSAEMSGSIZE) {
        chunk /= 2;
        if (chunk < 100) {
          NET_TRACE("NET: _wrdy - socket %d chopping message in half new size %d - giving up", h->sd,
                    static_cast<int>(chunk));
          LinkLoss(h, false, n);
          return;
        }
        NET_TRACE("NET: _wrdy - socket %d chopping message in half new size %d", h->sd,
                  static_cast<int>(chunk));
        continue;
      }
      if (e == KNL_WSAEWOULDBLOCK) return;
      SendFailed(h, n);
      return;
    }
    NET_TRACE("NET: %d <---- SENT %d %s %d", h->sd, static_cast<int>(n), __FILE__, __LINE__);
    h->wleft -= static_cast<int32_t>(n);
    if (h->wleft > 0) NET_TRACE("NET:----- LEFT %d", h->wleft);
    if (!event_mode) return;
  }
  WriteComplete(h);
}

qbx_status_t knl_net_rrdy(int32_t, int32_t evtcod, void* msgptr, int32_t) {
  ++env_node_counters.knlnet_rrdy;
  ReadReady(HandleOf(msgptr), evtcod);
  return QBX_STS_OK;
}

qbx_status_t knl_net_wrdy(int32_t, int32_t, void* msgptr, int32_t) {
  ++env_node_counters.knlnet_wrdy;
  knl_handle_t* h = HandleOf(msgptr);
  NET_TRACE("NET: %d knl_net_wrdy %p magic %d", h->sd, static_cast<void*>(h), h->magic);
  WriteReady(h);
  return QBX_STS_OK;
}

qbx_status_t knl__net_erdy(int32_t, int32_t, void* msgptr, int32_t) {
  ++env_node_counters.knlnet_erdy;
  knl_handle_t* h = HandleOf(msgptr);
  if (Closing(h, "NET:DELAYED ERDY FOR CLOSING LINK ")) return QBX_STS_OK;
  h->sel_opt &= ~1u;
  ReadReady(h, KNL_EVT_ERDY);
  if (h->vsocket && h->sd != -1) knl_io_unregister_handle(h, KNL_IO_EXC);
  return QBX_STS_OK;
}

qbx_status_t knl_net_child_exithandler(int32_t, int32_t, void*, int32_t) {
  // No child of kind 1 is ever started; every exit is ignored here.
  ++env_node_counters.knlnet_child_exithandler;
  return QBX_STS_OK;
}

}  // namespace

extern "C" {

void knl_net_tcp_nodelay(int sd) {
  int one = 1;
  if (knl_ws.setsockopt_hs(sd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) {
    char text[200];
    std::snprintf(text, sizeof text, "%s %s %d", "Set socket TCP_NODELAY \n", __FILE__, __LINE__);
    if (err_global_trace_id) err_write_operator_log(KNL_STS_KNL, 1, (intptr_t)text, -1);
    if (net_dbg || err_dbg) knl_dbg_printf("%s\n", text);
  }
}

void knl_net_set_buf(int sd) {
  static bool logged[2] = {false, false};
  int size = 65536;
  const int opts[2] = {SO_SNDBUF, SO_RCVBUF};
  const char* fmts[2] = {"setsockopt(SO_SNDBUF %d) errno %d %s\n", "setsockopt(SO_RCVBUF %d) errno %d %s\n"};
  for (int i = 0; i < 2; ++i) {
    if (knl_ws.setsockopt_hs(sd, SOL_SOCKET, opts[i], &size, sizeof size) == 0) continue;
    int e = errno;
    char text[256], line[320];
    std::snprintf(text, sizeof text, fmts[i], size, e, std::strerror(e));
    ERR_TRACE(env_sbs_knl, "%s", text);
    if (!logged[i]) {
      logged[i] = true;
      std::snprintf(line, sizeof line, "%s %s %d", text, __FILE__, __LINE__);
      if (err_global_trace_id) err_write_operator_log(KNL_STS_KNL, 1, (intptr_t)line, -1);
      if (net_dbg || err_dbg) knl_dbg_printf("%s\n", line);
    }
  }
}

// Switches non-blocking on or off, keeping the last socket error as it was.
static int SetNonBlocking(int sd, uint32_t on, const char* call) {
  int saved = knl_get_errno();
  if (knl_ws.ioctlsocket_hs(sd, FIONBIO, &on) != 0) knl_net_log_sys_error(call, __FILE__, __LINE__);
  knl_set_errno(saved);
  return 0;
}

int knl_net_nonblock(int sd) { return SetNonBlocking(sd, 1, "ioctlsocket FIONBIO nonblocking"); }
int knl_net_block(int sd) { return SetNonBlocking(sd, 0, "ioctlsocket FIONBIO blocking"); }

void knl_net_pth_nonblock(int sd) {
  uint32_t on = 1;
  for (int attempt = 0; attempt < 6; ++attempt) {
    if (knl_ws.ioctlsocket_hs(sd, FIONBIO, &on) == 0) return;
    knl_net_log_winsock_error("ioctlsocket FIONBIO", __FILE__, __LINE__);
    if (knl_get_errno() != KNL_WSAEINPROGRESS) break;
  }
  char text[80];
  std::snprintf(text, sizeof text, "NET: %d knl_net_pth_nonblock error %d", sd, knl_get_errno());
  knl_die(text, __FILE__, __LINE__);
}

void knl_net_pth_block(int sd) {
  uint32_t off = 0;
  if (knl_ws.ioctlsocket_hs(sd, FIONBIO, &off) == 0) return;
  char text[80];
  std::snprintf(text, sizeof text, "NET: %d knl_net_pth_block error %d", sd, knl_get_errno());
  knl_die(text, __FILE__, __LINE__);
}

qbx_status_t knl_net_init_tcp_inet(knl_handle_t* h) {
  ++env_node_counters.knlnet_init_tcp_inet;
  uint32_t port = h->port ? h->port : static_cast<uint32_t>(net_qbx_port) + 1;
  int s = knl_net_open_socket(h, AF_INET, SOCK_STREAM, 0);
  if (s < 0) {
    knl_net_log_sys_error("KNL_NET_CREATE_SOCKET", __FILE__, __LINE__);
    return static_cast<qbx_status_t>(-1);
  }
  h->sd = s;
  bool bound = false;
  for (; port <= 65535; ++port) {
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (knl_ws.bind_hs(s, &a, sizeof a) == 0) {
      bound = true;
      break;
    }
    if (knl_get_errno() != KNL_WSAEADDRINUSE) break;
  }
  h->port = port;
  ERR_TRACE(env_sbs_knl, "NET: %d TCP listener socket %s PORT %d", s, h->objname, static_cast<int>(port));
  // A socket left unbound would be given a port of the system's choosing
  // by listen, and the handle would name a port no one listens on: it
  // fails at the listen, as an unbound socket's listen does elsewhere.
  if (!bound) knl_set_errno(KNL_WSAEINVAL);
  if (!bound || knl_ws.listen_hs(s, 10) != 0) {
    knl_net_log_sys_error("listen", __FILE__, __LINE__);
    return static_cast<qbx_status_t>(-1);
  }
  knl_net_nonblock(s);
  h->prot = 1;
  return QBX_STS_OK;
}

qbx_status_t knl_net_init_tcp_unix(knl_handle_t* h) {
  ++env_node_counters.knlnet_init_tcp_unix;
  int s = knl_net_open_socket(h, AF_UNIX, SOCK_STREAM, 0);
  if (s < 0) {
    knl_net_log_sys_error("create AF_UNIX socket", __FILE__, __LINE__);
    return static_cast<qbx_status_t>(-1);
  }
  h->sd = s;
  sockaddr_un a = {};
  a.sun_family = AF_UNIX;
  if (std::strlen(h->objname) >= sizeof a.sun_path) return static_cast<qbx_status_t>(-1);
  std::strncpy(a.sun_path, h->objname, sizeof a.sun_path - 1);
  unlink(a.sun_path);  // a socket file left by an ended process of this pid
  if (knl_ws.bind_hs(s, &a, static_cast<unsigned>(std::strlen(a.sun_path) + 2)) != 0)
    return static_cast<qbx_status_t>(-1);
  if (knl_ws.listen_hs(s, 10) != 0) {
    knl_net_log_sys_error("listen", __FILE__, __LINE__);
    return static_cast<qbx_status_t>(-1);
  }
  knl_net_nonblock(s);
  h->prot = 8;
  return QBX_STS_OK;
}

qbx_status_t knl_net_init_vnp(knl_handle_t* h) {
  ++env_node_counters.knlnet_init_vnp;
  if (!vnp_enabled) {
    ERR_TRACE(env_sbs_knl, "NET:knl_net_init_vnp Connection failed due to VNP not enabled");
    return KNL_STS_REFUSED;
  }
  h->prot = 2;
  knl_vnp_sockaddr_t a = {};
  knl_netid_vnp_address(h->objname, nullptr, &a);
  int s = knl_net_open_socket(h, KNL_AF_VNXNET, KNL_VNP_SOCK_SEQPACKET, KNL_VNP_PROTO);
  if (s < 0) {
    knl_net_log_winsock_error("socket", __FILE__, __LINE__);
    return KNL_STS_REFUSED;
  }
  h->sd = s;
  // The address's name field is not terminated when the name fills it.
  ERR_TRACE(env_sbs_knl, "NET: %d VNXnet listener socket, object %d name %.*s", s, a.objnum,
            static_cast<int>(a.objnamel), a.objname);
  if (knl_ws.bind_hs(s, &a, sizeof a) != 0) {
    knl_net_log_winsock_error("bind", __FILE__, __LINE__);
    knl_net_closesocket(h);
    return KNL_STS_REFUSED;
  }
  if (knl_ws.listen_hs(s, 1) != 0) {
    knl_net_log_winsock_error("listen", __FILE__, __LINE__);
    knl_net_closesocket(h);
    return KNL_STS_REFUSED;
  }
  knl_net_pth_nonblock(s);
  return QBX_STS_OK;
}

// Loads the socket library into the function table: the version of the
// library, 2.2 (the major version in the low byte).
uint16_t knl__WSAStartup(void) {
  knl_ws_load();
  env_node_counters.knlws_versionrequested = 0x0202;
  env_node_counters.knlws_wversion = 0x0202;
  env_node_counters.knlws_whighversion = 0x0202;
  std::snprintf(g_knlws_description, sizeof g_knlws_description, "%s", "POSIX sockets");
  ERR_TRACE(env_sbs_knl, "NET:loaded %s", g_knlws_description);
  return 0x0202;
}

// VNXnet, when the preference names it, and the I/O poll mode; run once in
// a process, by its first call.
void knl_net_init_aux_transports(void) {
  ERR_TRACE(env_sbs_knl, "NET:knl_net_init_aux_transports");
  bool names_vnp = g_net_transports[0] == 1 || g_net_transports[1] == 1;
  if (names_vnp) {
    evt_listen(env_sbs_knl, KNL_EVT_VNP, knl_net_vnp_crdy);
    evt_listen(env_sbs_knl, KNL_EVT_VNP_CRDY, knl_net_vnp_crdy);
    evt_listen(env_sbs_knl, KNL_EVT_VNP_EXC, knl_net_vnp_crdy);
    load_vnp();
  }
  bool event_mode = vnp_enabled || std::getenv("QBX_USE_WINSOCK2_EVENTS") != nullptr;
  env_node_counters.knlws_using_ws2_events = event_mode ? 1 : 0;
  knl_io_use_event_mode(event_mode ? 1 : 0);
}

void knl_net_first_call(void) {
  net_dbg = std::getenv("QBX_NET_DBG") != nullptr;
  err_dbg = std::getenv("QBX_ERR_DBG") != nullptr;
  net_qbx_port = std::getenv("NET_PORT") ? 50000 : 46000;
  if (net_dbg || err_dbg) knl_open_trace();
  char pref[64] = "QBX_TCP_FIRST";
  if (const char* p = std::getenv("QBX_PREF_PROT")) std::snprintf(pref, sizeof pref, "%s", p);
  for (char* c = pref; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  tcp_enabled = 1;
  vnp_enabled = 0;
  if (!std::strcmp(pref, "QBX_TCP_FIRST")) g_net_transports[0] = 2, g_net_transports[1] = 1, g_net_transports[2] = 0;
  else if (!std::strcmp(pref, "QBX_VNP_ONLY")) g_net_transports[0] = 1, g_net_transports[1] = 0, g_net_transports[2] = 0, tcp_enabled = 0;
  else if (!std::strcmp(pref, "QBX_VNP_FIRST")) g_net_transports[0] = 1, g_net_transports[1] = 2, g_net_transports[2] = 0;
  else g_net_transports[0] = 2, g_net_transports[1] = 0, g_net_transports[2] = 0;
  ERR_TRACE(env_sbs_knl, "NET:knl_net_first_call ");
  knl_net_define_types();
  listener_queue.flink = listener_queue.blink = 0;
  evt_listen(env_sbs_knl, KNL_EVT_CONNECT_IND, knl_net_connect_ind);
  evt_listen(env_sbs_knl, KNL_EVT_CONNECT_DATA, knl_net_connect_data);
  evt_listen(env_sbs_knl, KNL_EVT_REJECT_DATA, knl_net_reject_data);
  evt_listen(env_sbs_knl, KNL_EVT_FREE_HANDLE, knl_net_free_handle);
  evt_listen(env_sbs_knl, KNL_EVT_SERVER_PORT, knl_net_server_port);
  evt_listen(env_sbs_knl, KNL_EVT_CONNECT_SERVER, knl_net_connect_server);
  evt_listen(env_sbs_knl, KNL_EVT_CONNECT_RES, knl_net_connect_res);
  evt_listen(env_sbs_knl, KNL_EVT_RRDY, knl_net_rrdy);
  evt_listen(env_sbs_knl, KNL_EVT_WRDY, knl_net_wrdy);
  evt_listen(env_sbs_knl, KNL_EVT_TCP1, knl_net_tcp1_crdy);
  evt_listen(env_sbs_knl, KNL_EVT_TCP2, knl_net_tcp2_crdy);
  evt_listen(env_sbs_knl, KNL_EVT_TCP1_CRDY, knl_net_tcp1_crdy);
  evt_listen(env_sbs_knl, KNL_EVT_TCP1_EXC, knl_net_tcp1_crdy);
  evt_listen(env_sbs_knl, KNL_EVT_TCP2_CRDY, knl_net_tcp2_crdy);
  evt_listen(env_sbs_knl, KNL_EVT_TCP2_EXC, knl_net_tcp2_crdy);
  evt_listen(env_sbs_knl, KNL_EVT_CHILD_EXIT, knl_net_child_exithandler);
  evt_listen(env_sbs_knl, KNL_EVT_ERDY, knl__net_erdy);
  evt_listen(env_sbs_knl, KNL_EVT_CONNECT_DATA_TIMEOUT, knl_net_connect_data_timeout);
  evt_listen(env_sbs_knl, KNL_EVT_ACCEPT_RESUME, knl_net_accept_resume);
  knl__WSAStartup();
  if (cif_state != 0 && cif_state != 4) knl_net_init_aux_transports();
  if (knl_ws.gethostname_hs(g_knlnet_hostname, sizeof g_knlnet_hostname - 1) != 0) {
    ERR_TRACE(env_sbs_knl, "_first_call - gethostname() fails (%d)- setting no TCP", knl_get_errno());
    tcp_enabled = 0;
  }
  if (tcp_enabled) env_node_counters.knlnet_tcp_enabled = 1;
  if (cif_state != 0 && !tcp_enabled && !vnp_enabled)
    knl_finish("Neither TCP/IP nor VNXnet enabled, check your network setup", __FILE__, __LINE__);
  knl_net__create_my_full_id(&knl_net_my_full_id);
}

void knl_net_define_types(void) {
  static const char* const full_id_def[] = {"%UWsize%UWcpl_flg%76Cids", ""};
  ddc_define_ds("knl_net_full_id_t", KNL_DT_FULL_ID, sizeof(knl_net_full_id_t), full_id_def);
  static const char* const id_name_def[] = {"%O(knl_net_full_id_t)node_id%256Cnode_name", ""};
  ddc_define_ds("knl_node_id_name_t", KNL_DT_ID_NAME, sizeof(knl_node_id_name_t), id_name_def);
  static const char* const handle_def[] = {"%UL*io_han%ULmagic", ""};
  ddc_define_ds("knl_net_handle_t", KNL_DT_NET_HANDLE, sizeof(knl_net_handle_t), handle_def);
}

}  // extern "C"
