// A router process for the node tests: one end of a network link.
//
//   qbx_probe listen OBJECT        accepts link requests for OBJECT (answer
//                                  "ok"), echoes every message as "echo:"
//                                  and the message
//   qbx_probe id NODE               prints the node id's first address and
//                                  the names of the node
//   qbx_probe where                 prints the node's host name and its
//                                  installation folder
//   qbx_probe ipc                   an IPC endpoint: prints its handle and
//                                  every message it is sent
//   qbx_probe param NAME            prints the node's group parameter NAME
//                                  (as the engine publishes its own)
//   qbx_probe rawipc ADDRESS PORT   connects to an IPC endpoint and sends a
//                                  message naming a listener of its own as
//                                  its sender; prints CLOSED when the
//                                  endpoint ends the connection
//   qbx_probe keepalive             runs the network daemon's keep-alive
//                                  check once and prints CHECKED
//   qbx_probe qbxd                  waits until the node's network daemon
//                                  has published its record (it listens
//                                  then) and prints QBXD READY
//   qbx_probe oplog FILE            makes FILE the node's operator log
//   qbx_probe deafcsv               a command server that cannot be sent
//                                  to: publishes itself as the node's
//                                  command server with a handle (a port)
//                                  that nothing listens at; prints DEAF
//                                  and the port
//   qbx_probe connect PROTO NODE OBJECT [N]
//                                  PROTO 2 TCP, 1 VNXnet: connects with the
//                                  data "hi" (or N zero bytes, at most 80),
//                                  sends "m1", reads the echo, then waits
//                                  for the link's loss
//   qbx_probe connectas PROTO NODE OBJECT IDNODE
//                                  the same with the node id of IDNODE (its
//                                  network form) as the connect data, as a
//                                  command server connecting back sends it
//   qbx_probe answeras PROTO NODE OBJECT IDNODE FORNODE HOW
//                                  connectas, and on the first request it
//                                  reads answers with that request's header
//                                  changed: HOW "text" or "final" name the
//                                  serving node FORNODE (a text "FORGED BY
//                                  B" or an empty final reply), "version"
//                                  gives the header the version before the
//                                  current one (a final reply), "code"
//                                  keeps the header and gives a text "ODD
//                                  CODE" the reply code 7, "big" keeps the
//                                  header and sends a text one byte longer
//                                  than a response may carry; then, but
//                                  for "version", it answers the request
//                                  itself with the text "GENUINE" and a
//                                  final reply; prints ANSWERED (it sends
//                                  no "m1")
//   qbx_probe csvreq NODE CODE COMMAND [HANDLE LOCK]
//                                  sends the command server of this user
//                                  (or the one at HANDLE) a request of
//                                  request code CODE for node NODE, as the
//                                  command program does; prints the
//                                  server's handle and lock (SERVER), each
//                                  reply (REPLY) and the final one (FINAL)
//   qbx_probe csvlink OBJECT NODE TONODE CODE [HOLD [stay]]
//                                  the other node's command server: accepts
//                                  the link that a CONNECT to OBJECT opens,
//                                  with the node id of NODE (80 zero bytes,
//                                  which are no node id, for NODE "-"), and
//                                  sends on it a request of code CODE, then
//                                  a SHOW MODE
//                                  for TONODE; prints each response and the
//                                  final one of the SHOW MODE (FINAL); with
//                                  HOLD (but "-"), a connect request waits
//                                  unanswered while the file HOLD is there;
//                                  with "stay", the link stays up after the
//                                  final reply until the probe's time is up
//
// It prints one line per step (REQUEST, CONNECTED, GOT, LOST) and ends on
// its own after 30 seconds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/command/cif.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_net.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/tim.h"

namespace {

constexpr int kSbs = env_sbs_ncf;
enum { kRequest = 1, kAccepted, kConnected, kRead, kWritten, kClosed, kAnswerWritten };

bool g_done = false;
char g_reply[128];
char g_msg[] = "m1";
char g_ok[] = "ok";
char g_hi[] = "hi";
uint8_t g_id[CIF_NET_ID_LEN];

// answeras: the serving node named instead, and how the answer is changed.
const char* g_answer_for = nullptr;
const char* g_answer_how = nullptr;
std::vector<std::vector<uint8_t>> g_answers;
size_t g_answers_sent = 0;

std::vector<uint8_t> Response(const cif_cmd_hdr_t& header, int code, const char* text) {
  cif_cmd_rsp_t rsp{};
  rsp.header = header;
  rsp.rsp_sts = QBX_STS_OK;
  rsp.reply_code = code;
  return cif_net_encode_response(rsp, text, static_cast<uint32_t>(std::strlen(text) + (*text ? 1 : 0)));
}

// The answers to the first request read (answeras); written one at a time.
void Answer(knl_net_handle_t link, const void* data, uint32_t len) {
  cif_cmd_req_t req;
  if (!g_answer_how || !g_answers.empty() || !cif_net_decode_request(data, len, &req)) return;
  cif_cmd_hdr_t changed = req.header;
  if (!std::strcmp(g_answer_how, "version")) {
    changed.version = CIF_VERSION - 1;
    g_answers.push_back(Response(changed, cif_rsp_final, ""));
  } else {
    if (!std::strcmp(g_answer_how, "code")) {
      g_answers.push_back(Response(req.header, 7, "ODD CODE\n"));
    } else if (!std::strcmp(g_answer_how, "big")) {
      // With its NUL, one byte over the limit.
      const std::string big = std::string(CIF_NET_RSP_MAX_DATA - 1, 'X') + "\n";
      g_answers.push_back(Response(req.header, cif_rsp_text, big.c_str()));
    } else {
      std::snprintf(changed.sr_node_name, sizeof changed.sr_node_name, "%s", g_answer_for);
      bool text = !std::strcmp(g_answer_how, "text");
      g_answers.push_back(Response(changed, text ? cif_rsp_text : cif_rsp_final, text ? "FORGED BY B\n" : ""));
    }
    g_answers.push_back(Response(req.header, cif_rsp_text, "GENUINE\n"));
    g_answers.push_back(Response(req.header, cif_rsp_final, ""));
  }
  knl_net_write(link, g_answers[0].data(), static_cast<uint32_t>(g_answers[0].size()), kAnswerWritten, kSbs, nullptr);
}

void Say(const char* what, const knl_net_event_t* e) {
  std::string data = e->datptr ? std::string(static_cast<char*>(e->datptr), e->datlen) : "";
  std::printf("%s %s\n", what, data.c_str());
  std::fflush(stdout);
}

qbx_status_t OnEvent(int32_t, int32_t evt, void* msg, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msg);
  switch (evt) {
    case kRequest:
      Say("REQUEST", e);
      knl_net_accept_req(e->knlhdl, g_ok, 2, kAccepted, kSbs, nullptr);
      break;
    case kAccepted:
      knl_net_read(e->knlhdl, kRead, kSbs, nullptr);
      break;
    case kConnected:
      if (e->status != QBX_STS_OK) {
        std::printf("FAILED %x\n", e->status);
        std::fflush(stdout);
        g_done = true;
        break;
      }
      Say("CONNECTED", e);
      if (!g_answer_how) knl_net_write(e->knlhdl, g_msg, 2, kWritten, kSbs, nullptr);
      knl_net_read(e->knlhdl, kRead, kSbs, reinterpret_cast<void*>(1));
      break;
    case kRead:
      if (e->status != QBX_STS_OK) {
        std::printf("LOST\n");
        std::fflush(stdout);
        if (e->usrhdl) g_done = true;  // the connecting side ends with its link
        break;
      }
      Say("GOT", e);
      Answer(e->knlhdl, e->datptr, e->datlen);
      if (!e->usrhdl) {
        std::snprintf(g_reply, sizeof g_reply, "echo:%.*s", static_cast<int>(e->datlen), static_cast<char*>(e->datptr));
        knl_net_write(e->knlhdl, g_reply, static_cast<uint32_t>(std::strlen(g_reply)), kWritten, kSbs, nullptr);
      }
      knl_net_read(e->knlhdl, kRead, kSbs, e->usrhdl);
      break;
    case kAnswerWritten:
      if (e->status != QBX_STS_OK || g_answers_sent >= g_answers.size()) break;
      if (++g_answers_sent < g_answers.size()) {
        const std::vector<uint8_t>& next = g_answers[g_answers_sent];
        knl_net_write(e->knlhdl, const_cast<uint8_t*>(next.data()), static_cast<uint32_t>(next.size()),
                      kAnswerWritten, kSbs, nullptr);
      } else {
        std::printf("ANSWERED\n");
        std::fflush(stdout);
      }
      break;
    default:
      break;
  }
  return QBX_STS_OK;
}

// A command server's request: version, ids and the requester's handle as
// the command program fills them.
cif_cmd_req_t* Request(const char* node, uint32_t handle, uint32_t id, int code, const char* command) {
  static cif_cmd_req_t reqs[2];
  cif_cmd_req_t* r = &reqs[id & 1];
  *r = cif_cmd_req_t{};
  r->header.version = CIF_VERSION;
  r->header.request_id[0] = id;
  r->header.request_id[1] = knl_get_my_pid();
  std::snprintf(r->header.rq_node_name, sizeof r->header.rq_node_name, "%s", node);
  std::snprintf(r->header.sr_node_name, sizeof r->header.sr_node_name, "%s", node);
  r->header.rq_ipchdl = handle;
  r->header.rq_pid = knl_get_my_pid();
  r->output_width = 80;
  r->request_code = code;
  std::snprintf(r->command, sizeof r->command, "%s", command);
  return r;
}

void SayReply(const cif_cmd_rsp_t& rsp, const char* data, size_t len) {
  std::string text(data, strnlen(data, len));
  while (!text.empty() && text.back() == '\n') text.pop_back();
  std::printf("%s %s: %s\n", rsp.reply_code == cif_rsp_final ? "FINAL" : "REPLY", err_qbx_message_text(rsp.rsp_sts),
              text.c_str());
  std::fflush(stdout);
}

// The other node's side of a command server link (csvlink).
enum { kLinkRequest = 20, kLinkAccepted, kLinkWritten, kLinkRead };
std::vector<uint8_t> g_link_msgs[2];
int g_link_sent = 0;
uint8_t g_accept[CIF_NET_ID_LEN];
const char* g_hold = nullptr;
bool g_held = false;
bool g_stay = false, g_answered = false;
knl_net_handle_t g_held_link;

void AcceptLink(knl_net_handle_t link) {
  knl_net_accept_req(link, g_accept, sizeof g_accept, kLinkAccepted, kSbs, nullptr);
}

qbx_status_t OnLink(int32_t, int32_t evt, void* msg, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msg);
  switch (evt) {
    case kLinkRequest:
      Say("REQUEST", e);
      if (g_hold && access(g_hold, F_OK) == 0) {
        g_held = true;
        g_held_link = e->knlhdl;
        break;
      }
      AcceptLink(e->knlhdl);
      break;
    case kLinkAccepted:
      if (e->status != QBX_STS_OK) {
        std::printf("FAILED %x\n", e->status);
        g_done = true;
        break;
      }
      std::printf("CONNECTED\n");
      std::fflush(stdout);
      knl_net_read(e->knlhdl, kLinkRead, kSbs, nullptr);
      knl_net_write(e->knlhdl, g_link_msgs[0].data(), static_cast<uint32_t>(g_link_msgs[0].size()), kLinkWritten,
                    kSbs, nullptr);
      break;
    case kLinkWritten:
      // One write at a time, as a command server writes.
      if (e->status == QBX_STS_OK && ++g_link_sent == 1)
        knl_net_write(e->knlhdl, g_link_msgs[1].data(), static_cast<uint32_t>(g_link_msgs[1].size()), kLinkWritten,
                      kSbs, nullptr);
      break;
    case kLinkRead: {
      if (e->status != QBX_STS_OK) {
        std::printf("LOST\n");
        std::fflush(stdout);
        g_done = true;
        break;
      }
      cif_cmd_rsp_t rsp;
      std::string data;
      if (!cif_net_decode_response(e->datptr, e->datlen, &rsp, &data)) {
        std::printf("UNREADABLE\n");
      } else {
        SayReply(rsp, data.data(), data.size());
        if (rsp.reply_code == cif_rsp_final && rsp.header.request_id[0] == 2) {
          g_answered = true;
          g_done = !g_stay;
        }
      }
      std::fflush(stdout);
      if (!g_done) knl_net_read(e->knlhdl, kLinkRead, kSbs, nullptr);
      break;
    }
    default:
      break;
  }
  return QBX_STS_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qbx_probe listen OBJECT | connect PROTO NODE OBJECT\n");
    return 2;
  }
  cif_state = 3;  // a router process: its transports include VNXnet
  env_register_args(static_cast<unsigned>(argc), argv);
  env_all_first_calls();
  for (int evt = kRequest; evt <= kAnswerWritten; ++evt) evt_listen(kSbs, evt, OnEvent);
  if (!std::strcmp(argv[1], "id") && argc >= 3) {
    // The node id of a named node and the names it turns back into.
    knl_net_full_id_t id;
    if (knl_net_name_to_id(argv[2], &id) != QBX_STS_OK) return 1;
    int pos = 0;
    char names[256] = "";
    knl_net_id_to_name(&id, names, sizeof names);
    if (knl_net_first_proto(&id, 1, &pos))
      std::printf("ID %s NAMES %s\n", dotted_decimal(&id.ids[pos], 4), names);
    return 0;
  }
  if (!std::strcmp(argv[1], "param") && argc >= 3) {
    char value[ENV_PARAM_VALUE_LEN] = "";
    env_prm_get_parameter(ENV_PRM_CLASS_GROUP, argv[2], value, sizeof value);
    std::printf("PARAM %s=%s\n", argv[2], value);
    return 0;
  }
  if (!std::strcmp(argv[1], "fill") && argc >= 3) {
    // Takes entries of the parameter area until only the number given is
    // left free.
    unsigned keep = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    for (unsigned n = 0; env_prm_free_entries() > keep; ++n) {
      char group[32];
      std::snprintf(group, sizeof group, "fill%u", n);
      env_prm_set_parameter_for_group(group, "taken", "1");
    }
    std::printf("FREE %u\n", env_prm_free_entries());
    return 0;
  }
  if (!std::strcmp(argv[1], "oplog") && argc >= 3) {
    const char* failed = nullptr;
    return err_set_operator_log(0, 0, argv[2], "", "", "", &failed) == QBX_STS_OK ? 0 : 1;
  }
  if (!std::strcmp(argv[1], "keepalive")) {
    knl_net_check_qbxd_alive();
    std::printf("CHECKED\n");
    return 0;
  }
  if (!std::strcmp(argv[1], "qbxd")) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      char rec[80] = "";
      env_prm_get_parameter_for_group("qbxd", "QBXD_PID", rec, sizeof rec);
      uint32_t pid = static_cast<uint32_t>(std::strtoul(rec, nullptr, 10));
      if (pid && knl_shmem_pid_exist(pid, rec)) {
        std::printf("QBXD READY\n");
        return 0;
      }
      knl_io_poll(20);
    }
    return 1;
  }
  if (!std::strcmp(argv[1], "deafcsv")) {
    // A port of its own that is bound but not listened at: a connection
    // to it is refused.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    socklen_t alen = sizeof a;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &alen) != 0)
      return 1;
    knl_store_pid_in_shmem("csv_pid", ENV_PRM_CLASS_USER, knl_get_my_pid());
    env_prm_set_parameter(ENV_PRM_CLASS_USER, "csv_ipchdl", std::to_string(ntohs(a.sin_port)).c_str());
    std::printf("DEAF %u\n", static_cast<unsigned>(ntohs(a.sin_port)));
    std::fflush(stdout);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) knl_io_poll(50);
    return 0;
  }
  if (!std::strcmp(argv[1], "where")) {
    char host[256] = "";
    knlnet_get_system_name(host, sizeof host);
    const char* root = knl_get_qbx_dir();
    std::printf("HOST %s\nROOT %s\n", host, root ? root : "?");
    return 0;
  }
  if (!std::strcmp(argv[1], "ipc")) {
    evt_listen(env_sbs_zyq, 1, [](int32_t, int32_t, void* msg, int32_t len) -> qbx_status_t {
      std::printf("IPC %.*s\n", static_cast<int>(len), static_cast<char*>(msg));
      std::fflush(stdout);
      return QBX_STS_OK;
    });
    ipc_allow_event(env_sbs_zyq, 1);
    ipc_first_call();
    std::printf("HANDLE %u\n", ipc_get_handle());
    std::fflush(stdout);
  } else if (!std::strcmp(argv[1], "rawipc") && argc >= 4) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[3])));
    inet_pton(AF_INET, argv[2], &a.sin_addr);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      std::printf("NO CONNECTION\n");
      return 1;
    }
    // The sender's handle is a port that this process listens on.
    int own = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in la = {};
    la.sin_family = AF_INET;
    socklen_t llen = sizeof la;
    if (bind(own, reinterpret_cast<sockaddr*>(&la), sizeof la) != 0 || listen(own, 1) != 0 ||
        getsockname(own, reinterpret_cast<sockaddr*>(&la), &llen) != 0) {
      std::printf("NO LISTENER\n");
      return 1;
    }
    // An endpoint that refuses may close before the second send: no SIGPIPE.
    ipc_msg_hdr_t hdr{24, ntohs(la.sin_port), 0, env_sbs_zyq, 1, 4};
    send(s, &hdr, sizeof hdr, MSG_NOSIGNAL);
    send(s, "evil", 4, MSG_NOSIGNAL);
    timeval tv{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char c;
    long r = recv(s, &c, 1, 0);
    bool closed = r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    std::printf(closed ? "CLOSED\n" : "OPEN\n");
    return 0;
  } else if (!std::strcmp(argv[1], "csvreq") && argc >= 5) {
    evt_listen(env_sbs_cif, CIF_EVT_SRV_RSP, [](int32_t, int32_t, void* msg, int32_t len) -> qbx_status_t {
      if (len < static_cast<int32_t>(CIF_RSP_SIZE)) return QBX_STS_OK;
      cif_cmd_rsp_t rsp;
      std::memcpy(&rsp, msg, CIF_RSP_SIZE);
      SayReply(rsp, static_cast<char*>(msg) + CIF_RSP_SIZE, static_cast<size_t>(len) - CIF_RSP_SIZE);
      if (rsp.reply_code == cif_rsp_final) g_done = true;
      return QBX_STS_OK;
    });
    evt_listen(env_sbs_ipc, IPC_EVT_LOST, [](int32_t, int32_t, void*, int32_t) -> qbx_status_t {
      std::printf("LOST\n");
      std::fflush(stdout);
      g_done = true;
      return QBX_STS_OK;
    });
    ipc_allow_event(env_sbs_cif, CIF_EVT_SRV_RSP);
    ipc_first_call();
    const uint32_t csv = argc >= 7 ? static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10)) : cifutil_get_csv_ipchdl();
    const uint32_t lock = argc >= 7 ? static_cast<uint32_t>(std::strtoul(argv[6], nullptr, 10)) : cifutil_get_csv_ipclock();
    if (!csv) {
      std::printf("NO SERVER\n");
      return 1;
    }
    std::printf("SERVER %u %u\n", csv, lock);
    cif_cmd_req_t* r = Request(argv[2], ipc_get_handle(), 1, std::atoi(argv[3]), argv[4]);
    const size_t len = CIF_CMD_FIXED_PART + std::strlen(r->command) + 1;
    if (QBX_STATUS_FAILED(ipc_send(env_sbs_cif, CIF_EVT_COMMAND, r, static_cast<uint32_t>(len), 0, csv, lock))) {
      std::printf("NOT SENT\n");
      return 1;
    }
  } else if (!std::strcmp(argv[1], "csvlink") && argc >= 6) {
    knl_net_full_id_t id;
    if (std::strcmp(argv[3], "-") != 0) {
      if (knl_net_name_to_id(argv[3], &id) != QBX_STS_OK) return 2;
      cif_net_encode_id(id, g_accept);
    }
    g_link_msgs[0] = cif_net_encode_request(*Request(argv[4], 1, 1, std::atoi(argv[5]), "SHOW MODE"));
    g_link_msgs[1] = cif_net_encode_request(*Request(argv[4], 1, 2, cif_req_srv_cmd, "SHOW MODE"));
    if (argc >= 7 && std::strcmp(argv[6], "-") != 0) g_hold = argv[6];
    g_stay = argc >= 8 && !std::strcmp(argv[7], "stay");
    for (int evt = kLinkRequest; evt <= kLinkRead; ++evt) evt_listen(kSbs, evt, OnLink);
    knl_net_create_object(argv[2], kLinkRequest, kSbs, nullptr);
    std::printf("LISTENING\n");
    std::fflush(stdout);
  } else if (!std::strcmp(argv[1], "listen")) {
    knl_net_create_object(argv[2], kRequest, kSbs, nullptr);
    std::printf("LISTENING\n");
    std::fflush(stdout);
  } else if (!std::strcmp(argv[1], "connect") && argc >= 5) {
    static uint8_t zeros[CIF_NET_ID_LEN];
    const unsigned n = argc >= 6 ? static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)) : 0;
    if (n > sizeof zeros) return 2;
    knl_net_connect(std::atoi(argv[2]), argv[3], argv[4], n ? static_cast<void*>(zeros) : g_hi, n ? n : 2, kConnected,
                    kSbs, nullptr, nullptr);
  } else if ((!std::strcmp(argv[1], "connectas") && argc >= 6) || (!std::strcmp(argv[1], "answeras") && argc >= 8)) {
    if (argc >= 8) {
      g_answer_for = argv[6];
      g_answer_how = argv[7];
    }
    knl_net_full_id_t id;
    if (knl_net_name_to_id(argv[5], &id) != QBX_STS_OK) return 2;
    cif_net_encode_id(id, g_id);
    knl_net_connect(std::atoi(argv[2]), argv[3], argv[4], g_id, sizeof g_id, kConnected, kSbs, nullptr, nullptr);
  } else {
    return 2;
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!g_done && std::chrono::steady_clock::now() < end) {
    evt_dispatch();
    if (g_held && access(g_hold, F_OK) != 0) {
      g_held = false;
      AcceptLink(g_held_link);
    }
    if (!tim_dispatch()) knl_io_poll(50);
  }
  return g_done || g_answered ? 0 : 1;
}
