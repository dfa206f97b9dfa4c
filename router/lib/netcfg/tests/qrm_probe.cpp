// An engine of a test node for query/response round trips: it runs the
// network configuration, the link transport and the query/response manager
// of the library, starts facility QRMF with its partner and then
//
//   qrm_probe OWN PARTNER serve DELAY
//       router of the facility; answers each query of dispatch code 30 with
//       its own message: at once (DELAY 0), never (DELAY -1) or DELAY
//       seconds later, printing "LATE <status>" for an answer given late
//   qrm_probe OWN PARTNER query COUNT SIZE TIMEOUT
//       backend of the facility; once the facility link is up sends COUNT
//       queries of SIZE bytes one after the other, each waiting at most
//       TIMEOUT seconds, printing "ANSWER", "TIMEOUT" or "FAILED <status>"
//       for each and at the end "RATE <round trips per second>"
//   qrm_probe tcpserve PORT | tcpping HOST PORT COUNT SIZE
//       a bare TCP ping-pong of messages of SIZE bytes, for comparison
//
// Each ends on its own after 120 seconds.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/command/cif.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/rsc.h"
#include "router/lib/netcfg/quo.h"
#include "router/lib/netcfg/ncf_msgs.h"

namespace {

constexpr uint16_t kCode = 30;
constexpr int kSbs = env_sbs_zyq;
bool g_done = false;
int g_delay = 0;
int g_left = 0, g_answered = 0;
std::vector<uint8_t> g_msg;
qrm_qcr_t* g_ctx = nullptr;
ncf_ndb_t* g_peer = nullptr;
std::chrono::steady_clock::time_point g_start;

void Say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

struct Late {
  qrm_rsp_id_t id;
  uint32_t len;
  uint8_t data[256];
};

qbx_status_t Answer(qrm_rsp_id_t* rsp, void* msg, uint32_t len, ncf_ndb_t*, ncf_fdb_t*, uintptr_t) {
  if (g_delay == 0) return qrm_respond(rsp, msg, len);
  if (g_delay > 0) {
    Late late = {*rsp, len < sizeof late.data ? len : static_cast<uint32_t>(sizeof late.data), {}};
    std::memcpy(late.data, msg, late.len);
    uint32_t id = 0;
    tim_set_timer(kSbs, 1, &late, sizeof late, static_cast<uint32_t>(g_delay), &id);
  }
  return QBX_STS_OK;
}

qbx_status_t AnswerLate(int32_t, int32_t, void* msgptr, int32_t) {
  auto* late = static_cast<Late*>(msgptr);
  qbx_status_t sts = qrm_respond(&late->id, late->data, late->len);
  char text[64];
  std::snprintf(text, sizeof text, "LATE %s", sts == QRM_STS_NOSUCHQRY ? "NOSUCHQRY" : "SENT");
  Say(text);
  return QBX_STS_OK;
}

void SendNext();

int Response(qbx_status_t sts, void*, void* msg, uint32_t len, uint32_t, ncf_ndb_t*) {
  if (sts == QRM_STS_NORMAL && len == g_msg.size() && std::memcmp(msg, g_msg.data(), len) == 0) {
    ++g_answered;
    if (g_left < 1000) Say("ANSWER");
  } else if (sts == QRM_STS_TIMEOUT) {
    Say("TIMEOUT");
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "FAILED %x", static_cast<unsigned>(sts));
    Say(text);
  }
  SendNext();
  return 0;
}

void SendNext() {
  if (g_left-- <= 0) {
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
    char text[64];
    std::snprintf(text, sizeof text, "RATE %.0f", g_answered / (s > 0 ? s : 1e-9));
    Say(text);
    g_done = true;
    return;
  }
  ncf_ndb_t* list[2] = {g_peer, nullptr};
  qrm_query(g_ctx, list, g_msg.data(), static_cast<uint32_t>(g_msg.size()), nullptr, nullptr);
}

// The facility link is up once the partner's gain is reported.
qbx_status_t Gain(int32_t, int32_t, void* msgptr, int32_t) {
  auto* cbd = static_cast<ncf_cbd_t*>(msgptr);
  if (!g_ctx || g_peer) return QBX_STS_OK;
  g_peer = cbd->p_ndb;
  Say("UP");
  g_start = std::chrono::steady_clock::now();
  SendNext();
  return QBX_STS_OK;
}

int Tcp(int argc, char** argv) {
  if (!std::strcmp(argv[1], "tcpserve") && argc >= 3) {
    int l = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(l, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[2])));
    if (bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(l, 1) != 0) return 1;
    Say("LISTENING");
    int s = accept(l, nullptr, nullptr);
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<char> buf(65536);
    for (;;) {
      uint32_t n;
      if (recv(s, &n, 4, MSG_WAITALL) != 4) return 0;
      n = ntohl(n);
      if (n > buf.size() || recv(s, buf.data(), n, MSG_WAITALL) != static_cast<ssize_t>(n)) return 0;
      uint32_t be = htonl(n);
      send(s, &be, 4, MSG_MORE);
      send(s, buf.data(), n, 0);
    }
  }
  if (!std::strcmp(argv[1], "tcpping") && argc >= 6) {
    addrinfo* ai = nullptr;
    if (getaddrinfo(argv[2], argv[3], nullptr, &ai) != 0) return 1;
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(s, ai->ai_addr, ai->ai_addrlen) != 0) return 1;
    int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int count = std::atoi(argv[4]);
    uint32_t size = static_cast<uint32_t>(std::atoi(argv[5]));
    std::vector<char> buf(size, 'x');
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      uint32_t be = htonl(size);
      send(s, &be, 4, MSG_MORE);
      send(s, buf.data(), size, 0);
      uint32_t n;
      if (recv(s, &n, 4, MSG_WAITALL) != 4 || recv(s, buf.data(), size, MSG_WAITALL) != static_cast<ssize_t>(size))
        return 1;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("RATE %.0f\n", count / secs);
    return 0;
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && !std::strncmp(argv[1], "tcp", 3)) return Tcp(argc, argv);
  if (argc < 5) {
    std::fprintf(stderr, "usage: qrm_probe OWN PARTNER serve DELAY | query COUNT SIZE TIMEOUT\n");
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
  bool serve = !std::strcmp(argv[3], "serve");
  if (serve) {
    g_delay = std::atoi(argv[4]);
    qrm_declare_query_handler(kCode, Answer);
    evt_listen(kSbs, 1, AnswerLate);
  } else if (argc >= 7) {
    g_left = std::atoi(argv[4]);
    g_msg.assign(static_cast<size_t>(std::atoi(argv[5])), 'q');
    for (size_t i = 0; i < g_msg.size(); ++i) g_msg[i] = static_cast<uint8_t>(i);
    qrm_dcl_query_context(&g_ctx, 0, kCode, Response, static_cast<uint32_t>(std::atoi(argv[6])), 0, 0);
    evt_listen(env_sbs_ncf, ncf_ev_be_rtr_gain, Gain);
  } else {
    return 2;
  }
  // Router (and frontend) when serving, backend when querying.
  uint32_t own_roles = serve ? 3u : 4u, peer_roles = serve ? 4u : 2u;
  ncf_fdb_t* f = ncf_add_facility("QRMF", argv[1], own_roles, 0, 0);
  knl_net_full_id_t peer;
  if (ncf_AliasedNameToId(argv[2], &peer) != QBX_STS_OK) return 1;
  ncf_add_node_to_facility(f, argv[1], nullptr, own_roles);
  ncf_add_node_to_facility(f, argv[2], &peer, peer_roles);
  ncf_msg_t msg = {};
  msg.ncf_msg_hdr.hdr_typ = NCF_HDR_TYP;
  msg.ncf_msg_hdr.hdr_subtyp = 2;
  ncf_cfg_dispatch(nullptr, f, &msg);
  Say("STARTED");
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!g_done && std::chrono::steady_clock::now() < end) {
    evt_dispatch();
    if (!tim_dispatch()) knl_io_poll(knl_get_poll_tmo());
  }
  return g_done ? 0 : 1;
}
