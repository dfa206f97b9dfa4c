// The network daemon: answers port queries on the node's base port, one
// connection at a time, and the command server's keep-alive of it.
//
// A query comes from any peer that can reach the base port: its announced
// length is bounded by the request buffer, the names in it by the daemon's
// name buffers and the shared parameters' name width, the whole request by
// one deadline (a client that stays silent or trickles is dropped), and a
// bad request ends only that connection, answered with port 0 where it can
// be answered. Only object records are answered: the daemon's own record
// is no object.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/files.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_sock.h"

namespace {

constexpr size_t kRequestMax = 256;
constexpr size_t kNameMax = 127;
int g_client_timeout_ms = 10000;

struct RequestLog {
  int fd = -1;
  RequestLog() { fd = platform::OpenRegularForWriting("/qbx/qbxd.log", O_WRONLY | O_CREAT | O_TRUNC, 0644); }
  ~RequestLog() {
    if (fd >= 0) close(fd);
  }
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (fd < 0) return;
    char text[512];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (n > 0) (void)!write(fd, text, static_cast<size_t>(n < 511 ? n : 511));
  }
};

using Clock = std::chrono::steady_clock;

// Receives exactly `len` bytes before the request's deadline: the bytes
// received.
long RecvAll(int s, void* buf, size_t len, Clock::time_point deadline) {
  size_t got = 0;
  while (got < len) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) left = 0;
    struct pollfd p = {s, POLLIN, 0};
    int rc = poll(&p, 1, static_cast<int>(left));
    if (rc <= 0) {
      knl_set_errno(rc == 0 ? KNL_WSAETIMEDOUT : knl_ws_error(errno));
      break;
    }
    long n = knl_ws.recv_hs(s, static_cast<char*>(buf) + got, len - got, 0);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long>(got);
}

// The next word of `text` from `*pos` on (words end at white space or the
// end): false when there is none or it is longer than `max`.
bool NextWord(const char* text, size_t* pos, char* out, size_t max) {
  size_t i = *pos;
  while (text[i] && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  size_t start = i;
  while (text[i] && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  *pos = i;
  size_t n = i - start;
  if (n > max) return false;
  std::memcpy(out, text + start, n);
  out[n] = '\0';
  return true;
}

// An object record: "<port> <pid>" and nothing else, both numbers in range.
bool ParseObjectRecord(const char* value, unsigned short* port, unsigned* pid) {
  char* end = nullptr;
  errno = 0;
  unsigned long p = std::strtoul(value, &end, 10);
  if (end == value || *end != ' ' || p > 65535 || errno) return false;
  const char* rest = end + 1;
  unsigned long id = std::strtoul(rest, &end, 10);
  if (end == rest || *end != '\0' || id > 0xFFFFFFFFul || errno) return false;
  *port = static_cast<unsigned short>(p);
  *pid = static_cast<unsigned>(id);
  return true;
}

// The path of `name` in the folder of the running program; empty when the
// running program's path cannot be read.
std::string ProgramBeside(const char* name) {
  char path[4096];
  return knl_file_beside_program(name, path, sizeof path) ? std::string(path) : std::string();
}

// Whether the daemon of the published record lives (its id and creation
// time); its recorded id in `pid`, 0 when there is none.
bool DaemonLives(uint32_t* pid) {
  char text[65] = "";
  env_prm_get_parameter_for_group("qbxd", "QBXD_PID", text, sizeof text);
  *pid = static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
  return *pid != 0 && knl_shmem_pid_exist(*pid, text);
}

// A daemon just started answers once it has published its record, which it
// does when it listens: the check returns only then, so that a peer told
// to connect here right after a command server's start finds the port
// served. It waits a few seconds at most, and not at all once the started
// process is gone (another daemon had the port, or it could not take it).
void WaitUntilServing(uint32_t started) {
  const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
  for (;;) {
    uint32_t pid;
    if (DaemonLives(&pid)) return;
    if (!knl_pid_exists(started) || Clock::now() >= end) {
      ERR_TRACE(env_sbs_knl, "_net_check_qbxd_alive() - started qbxd 0d%d does not serve yet", static_cast<int>(started));
      return;
    }
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

// The daemon ended by the command server (a stop for good, or a restart)
// ends with exit code 1, as it does when it stops serving by itself.
void EndedFromOutside(int) { _exit(1); }

}  // namespace

extern "C" {

void knlnet_set_qbxd_timeout(int seconds) { g_client_timeout_ms = seconds * 1000; }

int knlnet_qbxd_accept_sync(int s) {
  int c = knl_ws.accept_hs(s, nullptr, nullptr);
  if (c < 0) {
    knl_net_log_sys_error("accept", __FILE__, __LINE__);
    return 0;
  }
  knl_handle_t* h = knl_net_create_handle("QBXD", 0, 0, KNL_NET_NO_SBS, nullptr);
  h->vsocket = knl_alloc_vsocket(3);
  h->sd = c;
  knl_net_take_socket(h, c);
  RequestLog log;
  char request[kRequestMax + 1] = "";
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(g_client_timeout_ms);
  do {
    uint8_t lenbuf[4];
    long n = RecvAll(c, lenbuf, 4, deadline);
    if (n < 4) {
      knl_net_log_sys_error("recv", __FILE__, __LINE__);
      log.Line("recv() error, lg %d, errno %d - see log file.\n", static_cast<int>(n), knl_get_errno());
      break;
    }
    uint32_t len;
    std::memcpy(&len, lenbuf, 4);
    len = ntohl(len);
    log.Line("LEN %d \n\r", static_cast<int>(len));
    if (len == 0 || len > kRequestMax) {
      log.Line("request length %u refused\n", len);
      break;
    }
    n = RecvAll(c, request, len, deadline);
    if (n < static_cast<long>(len)) {
      knl_net_log_sys_error("recv", __FILE__, __LINE__);
      log.Line("recv() error, expecting %d, recv() %d, errno %d", static_cast<int>(len), static_cast<int>(n),
               knl_get_errno());
      break;
    }
    request[len] = '\0';
    char objname[kNameMax + 1] = "", group[kNameMax + 1] = "";
    size_t pos = 0;
    bool names_fit = NextWord(request, &pos, objname, kNameMax) && NextWord(request, &pos, group, kNameMax);
    log.Line("QBXdaemon V2: OBJNAME:|%s| QBX_GROUP:|%s| \n\r", objname, group);
    // The parameter's full name is "g.<group>.<object>" within the width of
    // a parameter name.
    names_fit = names_fit && objname[0] && 2 + std::strlen(group) + 1 + std::strlen(objname) < ENV_PARAM_NAME_LEN;
    bool own_record = !std::strcmp(group, "qbxd");
    char value[ENV_PARAM_VALUE_LEN] = "";
    if (names_fit && !own_record) env_prm_get_parameter_for_group(group, objname, value, sizeof value);
    else log.Line("request for |%s| in |%s| refused\n", objname, group);
    unsigned short port = 0;
    unsigned pid = 0;
    if (!ParseObjectRecord(value, &port, &pid)) port = 0, pid = 0;
    log.Line("PORT_NB %d PID %d\n\r", port, static_cast<int>(pid));
    if (pid != 0 && !knl_pid_exists(pid)) {
      port = 0;
      log.Line("ACP pid %d invalid - denying request\n", static_cast<int>(pid));
    }
    uint8_t reply[6];
    uint32_t two = htonl(2);
    uint16_t p = htons(port);
    std::memcpy(reply, &two, 4);
    std::memcpy(reply + 4, &p, 2);
    if (knl_ws.send_hs(c, reply, 4, 0) != 4) {
      knl_net_log_sys_error("send", __FILE__, __LINE__);
      log.Line("length send() error - see log file.\n");
      break;
    }
    if (knl_ws.send_hs(c, reply + 4, 2, 0) != 2) {
      knl_net_log_sys_error("send", __FILE__, __LINE__);
      log.Line("message send() error - see log file.\n");
    }
  } while (false);
  knl_net_closesocket(h);
  knl_net_delete_handle(h);
  return 1;  // one bad client does not stop the daemon
}

int knl_net_deliver_name(const char*) {
  uint32_t pid = knl_get_my_pid();
  signal(SIGTERM, EndedFromOutside);
  knl_handle_t* h = knl_net_create_handle("deliver_name", 0, 0, KNL_NET_NO_SBS, nullptr);
  insqhi(&h->lis_queue, &listener_queue);
  int s = knl_net_open_socket(h, AF_INET, SOCK_STREAM, 0);
  if (s < 0) {
    knl_net_log_sys_error("create AF_INET socket", __FILE__, __LINE__);
  } else {
    h->sd = s;
    int one = 1;
    knl_ws.setsockopt_hs(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(net_qbx_port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (knl_ws.bind_hs(s, &a, sizeof a) != 0) {
      knl_net_log_sys_error("bind AF_INET", __FILE__, __LINE__);
    } else if (knl_ws.listen_hs(s, 10) != 0) {
      knl_net_log_sys_error("listen AF_INET", __FILE__, __LINE__);
    } else {
      char record[ENV_PARAM_VALUE_LEN];
      std::snprintf(record, sizeof record, "%u%s", pid, knl__getpid_creationtime(pid));
      env_prm_set_parameter_for_group("qbxd", "QBXD_PID", record);
      ERR_TRACE(env_sbs_knl, "_net_deliver_name() - qbxd pid is: 0x%x, 0d%d", pid, static_cast<int>(pid));
      while (knlnet_qbxd_accept_sync(s)) {
      }
    }
    knl_net_closesocket(h);
  }
  knl_queue_t* removed;
  remqr(&h->lis_queue, &removed);
  knl_net_delete_handle(h);
  return 0;
}

void knl_net_check_qbxd_alive(void) {
  if (!tcp_enabled) return;
  uint32_t pid;
  if (DaemonLives(&pid)) {
    ERR_TRACE(env_sbs_knl, "_net_check_qbxd_alive() - qbxd pid 0x%x, 0d%d OK", pid, static_cast<int>(pid));
    return;
  }
  knl_dbg_printf("%d doesn't exist - restart qbxd\n\r", static_cast<int>(pid));
  if (!std::getenv("QBX_NO_QBXD")) {
    // "qbx qbxd", by the path of the qbx program beside the running one:
    // never whatever "qbx" the search path finds first.
    std::string program = ProgramBeside("qbx");
    const char* argv[] = {program.c_str(), "qbxd", nullptr};
    int err = 0;
    uint32_t started = program.empty() ? 0 : knl_exec_argv(argv, &err);
    // A daemon that cannot be started ends this process, as any detached
    // start that fails does.
    if (started == 0) {
      const std::string line = (program.empty() ? std::string("qbx") : program) + " qbxd";
      knl_exec_failed(line.c_str(), err ? err : ENOENT);
    }
    WaitUntilServing(started);
  }
  ERR_TRACE(env_sbs_knl, "_net_check_qbxd_alive() - qbxd pid 0x%x, 0d%d is dead - restarting", pid,
            static_cast<int>(pid));
}

void knl_net_make_qbxd_dead(int and_stay_that_way) {
  tcp_enabled = and_stay_that_way ? 0 : 1;
  uint32_t pid;
  if (DaemonLives(&pid)) kill(static_cast<pid_t>(pid), SIGTERM);
}

}  // extern "C"
