// Developer commands of the command program: the connection soak test
// (_TEST CONNECTION) and FORMAT TIME.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_net.h"

namespace {

constexpr int32_t kSoakSbs = 23;
constexpr int32_t kConnectDone = 10;
constexpr int32_t kCloseDone = 11;

struct Soak {
  std::string node;
  std::string group;
  int transport = 2;
  long tries = 0;
  uint32_t attempt = 0;
  int connect_ok = 0, connect_fail = 0, close_ok = 0, close_fail = 0;
  // The connect data: the kernel keeps a pointer to them and sends them
  // only once the link is ready, so they live as long as the test.
  char data[12] = "soak test";
};

Soak g_soak;

std::string Value(const char* name) {
  char v[CDU_VALBUF_SIZE] = "";
  cdu_get_value(name, v);
  return v;
}

std::string Now() {
  time_t t = time(nullptr);
  char buf[64];
  return ctime_r(&t, buf) ? buf : "\n";
}

void Usage() { cif_write("Usage: _test connect <node> <transport> <try count>\n"); }

qbx_status_t CloseDone(int32_t, int32_t, void* msgptr, int32_t msglen);

// Starts connects until one is under way or the tries run out.
void NextConnect() {
  for (;;) {
    if (g_soak.tries-- == 0) {
      evt_stop_dispatch();
      return;
    }
    knl_net_handle_t hdl{};
    qbx_status_t sts = knl_net_connect(g_soak.transport, g_soak.node.c_str(), g_soak.group.c_str(), g_soak.data,
                                       sizeof g_soak.data, kConnectDone, kSoakSbs,
                                       reinterpret_cast<void*>(static_cast<uintptr_t>(g_soak.attempt)), &hdl);
    if (!QBX_STATUS_FAILED(sts)) return;
    // Refused at once: a failed connect, and a close that counts as done.
    uint32_t n = g_soak.attempt++;
    if (n != 0 && n % 100 == 0) cif_write(("Progress: " + std::to_string(n) + "\n").c_str());
    ++g_soak.connect_fail;
    ++g_soak.close_ok;
  }
}

qbx_status_t ConnectDone(int32_t, int32_t, void* msgptr, int32_t msglen) {
  uint32_t n = g_soak.attempt++;
  if (n != 0 && n % 100 == 0) cif_write(("Progress: " + std::to_string(n) + "\n").c_str());
  knl_net_event_t ev{};
  if (msgptr && msglen >= static_cast<int32_t>(sizeof ev)) std::memcpy(&ev, msgptr, sizeof ev);
  else ev.status = QBX_STS_NFW;
  if (QBX_STATUS_FAILED(ev.status)) {
    ++g_soak.connect_fail;
    knl_net_event_t ok{};
    ok.status = QBX_STS_OK;
    return CloseDone(kSoakSbs, kCloseDone, &ok, sizeof ok);
  }
  ++g_soak.connect_ok;
  if (QBX_STATUS_FAILED(knl_net_close_link(ev.knlhdl, kCloseDone, kSoakSbs, ev.usrhdl))) {
    knl_net_event_t bad{};
    bad.status = QBX_STS_NFW;
    return CloseDone(kSoakSbs, kCloseDone, &bad, sizeof bad);
  }
  return QBX_STS_OK;
}

qbx_status_t CloseDone(int32_t, int32_t, void* msgptr, int32_t msglen) {
  knl_net_event_t ev{};
  if (msgptr && msglen >= static_cast<int32_t>(sizeof ev)) std::memcpy(&ev, msgptr, sizeof ev);
  if (QBX_STATUS_FAILED(ev.status)) {
    char line[64];
    std::snprintf(line, sizeof line, "Bad close status: %d\n\n", static_cast<int>(ev.status));
    cif_write(line);
    ++g_soak.close_fail;
  } else {
    ++g_soak.close_ok;
  }
  NextConnect();
  return QBX_STS_OK;
}

}  // namespace

extern "C" {

qbx_status_t ciftest_ConnectSoak(void) {
  set_error_code(QBX_STS_OK);
  if (!cifutil_developer()) return QBX_STS_OK;
  g_soak = Soak();
  g_soak.close_ok = -1;  // the start counts as one close
  g_soak.group = std::string(cifutil_get_my_group()).substr(0, 127);
  g_soak.node = Value("P2");
  std::string transport = Value("P3");
  if (g_soak.node.empty() || transport.empty()) {
    Usage();
    return QBX_STS_OK;
  }
  char t = static_cast<char>(std::toupper(static_cast<unsigned char>(transport[0])));
  if (t == 'D') g_soak.transport = 1;
  else if (t == 'T') g_soak.transport = 2;
  else {
    cif_write("Unrecognised transport\n");
    Usage();
    return QBX_STS_OK;
  }
  std::string count = Value("P4");
  g_soak.tries = count.empty() ? 1 : std::strtol(count.c_str(), nullptr, 10);
  if (g_soak.tries <= 0) {
    Usage();
    return QBX_STS_OK;
  }
  char head[1024];
  std::snprintf(head, sizeof head,
                "\nConnection soak test \n\nTo node      : %s\nGroup        : %s\nStarted at   : %sTry count    : %d\n\n",
                g_soak.node.c_str(), g_soak.group.c_str(), Now().c_str(), static_cast<int>(g_soak.tries));
  cif_write(head);
  evt_listen(kSoakSbs, kConnectDone, ConnectDone);
  evt_listen(kSoakSbs, kCloseDone, CloseDone);
  knl_net_event_t ok{};
  ok.status = QBX_STS_OK;
  CloseDone(kSoakSbs, kCloseDone, &ok, sizeof ok);
  if (g_soak.tries >= 0) env_main_loop();
  char tail[512];
  std::snprintf(tail, sizeof tail,
                "\nConnect OK   : %d\nConnect fail : %d\nClose OK     : %d\nClose fail   : %d\nEnded at     : %s\n",
                g_soak.connect_ok, g_soak.connect_fail, g_soak.close_ok, g_soak.close_fail, Now().c_str());
  cif_write(tail);
  return QBX_STS_OK;
}

qbx_status_t ciftest_format_time(void) {
  set_error_code(QBX_STS_OK);
  time_t secs = static_cast<time_t>(std::strtoll(Value("P2").c_str(), nullptr, 10));
  struct tm tm {};
  bool ok;
  errno = 0;
  if (cdu_present("UTC") == QBX_STS_CLIPRESENT) ok = gmtime_r(&secs, &tm) != nullptr;
  else ok = localtime_r(&secs, &tm) != nullptr;
  if (!ok) {
    char line[160];
    std::snprintf(line, sizeof line, "gmtime()/localtime() not available - error %d (%s)\n", errno,
                  std::strerror(errno));
    cif_write(line);
    return QBX_STS_OK;
  }
  char buf[64];
  cif_write(asctime_r(&tm, buf) ? buf : "\n");
  return QBX_STS_OK;
}

}  // extern "C"
