// Network links, link establishment and the network daemon, inside a
// network namespace of the test's own (the daemon's base port is fixed).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "router/lib/command/cif.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_sock.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/kernel/tests/net_fixture.h"

namespace {

constexpr int kSbs = env_sbs_nio;  // events of its own, apart from the other tests

#define CHECK(cond)                                                          \
  do {                                                                       \
    if (!(cond)) {                                                           \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                                              \
    }                                                                        \
  } while (0)

struct Got {
  int evt;
  knl_net_event_t e;
  std::string data;
};
std::vector<Got> g_got;

qbx_status_t Record(int32_t, int32_t evtcod, void* msg, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msg);
  g_got.push_back({evtcod, *e, e->datptr ? std::string(static_cast<char*>(e->datptr), e->datlen) : ""});
  return QBX_STS_OK;
}

const Got* Find(int evt) {
  for (auto& g : g_got)
    if (g.evt == evt) return &g;
  return nullptr;
}
bool Has(int evt) { return Find(evt) != nullptr; }

void Listen() {
  for (int evt = 1; evt <= 12; ++evt) evt_listen(kSbs, evt, Record);
}

using router_test::DaemonGuard;
using router_test::StartDaemon;
using router_test::StopDaemon;

int DaemonSocket() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(net_qbx_port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  timeval tv{5, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return s;
}

// One query: the reply's bytes (empty when the daemon closed at once).
std::string Query(const std::string& text) {
  int s = DaemonSocket();
  if (s < 0) return "no connection";
  uint32_t n = htonl(static_cast<uint32_t>(text.size() + 1));
  std::string out(reinterpret_cast<char*>(&n), 4);
  out += text;
  out += '\0';
  send(s, out.data(), out.size(), 0);
  char buf[16];
  std::string reply;
  long r;
  while ((r = recv(s, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<size_t>(r));
  close(s);
  return reply;
}

int DaemonChecks(void*) {
  if (!router_test::EnterPrivateNetwork()) return 2;
  pid_t daemon = StartDaemon();
  DaemonGuard guard{daemon};
  char value[40];
  std::snprintf(value, sizeof value, "46002 %d", static_cast<int>(getpid()));
  env_prm_set_parameter_for_group("grpA", "ROUTER", value);
  // Port 46002 = B3 B2.
  CHECK(Query("ROUTER grpA") == std::string("\x00\x00\x00\x02\xB3\xB2", 6));
  CHECK(Query("NOSUCH grpA") == std::string("\x00\x00\x00\x02\x00\x00", 6));
  // An owner that has ended: port 0.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  std::snprintf(value, sizeof value, "46002 %d", static_cast<int>(gone));
  env_prm_set_parameter_for_group("grpA", "ROUTER", value);
  CHECK(Query("ROUTER grpA") == std::string("\x00\x00\x00\x02\x00\x00", 6));
  std::snprintf(value, sizeof value, "46002 %d", static_cast<int>(getpid()));
  env_prm_set_parameter_for_group("grpA", "ROUTER", value);

  // A length far beyond the request buffer: the connection is dropped.
  int s = DaemonSocket();
  CHECK(s >= 0);
  uint32_t huge = 0xFFFFFFFFu;
  send(s, &huge, 4, 0);
  char c;
  CHECK(recv(s, &c, 1, 0) == 0);
  close(s);
  // A silent client is dropped after the time-out, and the daemon goes on.
  int silent = DaemonSocket();
  CHECK(silent >= 0);
  auto t0 = std::chrono::steady_clock::now();
  CHECK(Query("ROUTER grpA") == std::string("\x00\x00\x00\x02\xB3\xB2", 6));
  CHECK(std::chrono::steady_clock::now() - t0 < std::chrono::seconds(4));
  CHECK(recv(silent, &c, 1, 0) == 0);
  close(silent);
  // The daemon's record names it.
  char rec[80];
  env_prm_get_parameter_for_group("qbxd", "QBXD_PID", rec, sizeof rec);
  CHECK(std::strtoul(rec, nullptr, 10) == static_cast<unsigned long>(daemon));
  CHECK(knl_shmem_pid_exist(static_cast<uint32_t>(daemon), rec) == 1);
  // Ended for good by the command server: the daemon's process ends with
  // exit code 1, and the keep-alive of this process no longer restarts it.
  const int tcp = tcp_enabled;
  knl_net_make_qbxd_dead(1);
  int status = 0;
  CHECK(waitpid(daemon, &status, 0) == daemon);
  guard.pid = 0;
  CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  CHECK(tcp_enabled == 0);
  tcp_enabled = tcp;
  return 0;
}

int LinkChecks(void*) {
  if (!router_test::EnterPrivateNetwork()) return 2;
  pid_t daemon = StartDaemon();
  DaemonGuard guard{daemon};
  Listen();
  auto pump = [](int evt) { return router_test::Pump([&] { return Has(evt); }, 10); };

  CHECK(knl_net_create_object("ROUTER", 1, kSbs, nullptr) == QBX_STS_OK);
  char value[80];
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "ROUTER", value, sizeof value);
  unsigned port = 0, owner = 0;
  CHECK(std::sscanf(value, "%u %u", &port, &owner) == 2);
  CHECK(port == net_qbx_port + 1u);
  CHECK(owner == static_cast<unsigned>(getpid()));

  char hello[] = "hello";
  // Every handle the kernel hands out is defined to its last byte: a
  // holder that copies it whole holds no stray bytes.
  auto tail_is_zero = [](const knl_net_handle_t& k) {
    const size_t held = offsetof(knl_net_handle_t, magic) + sizeof k.magic;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&k);
    for (size_t i = held; i < sizeof k; ++i)
      if (b[i] != 0) return false;
    return true;
  };
  knl_net_handle_t out;
  std::memset(static_cast<void*>(&out), 0xFF, sizeof out);
  CHECK(knl_net_connect(2, "127.0.0.1", "ROUTER", hello, 5, 2, kSbs, nullptr, &out) == QBX_STS_OK);
  CHECK(out.io_han != nullptr);
  CHECK(tail_is_zero(out));
  CHECK(pump(1));
  const Got* req = Find(1);
  CHECK(req->e.status == QBX_STS_OK);
  CHECK(req->data == "hello");
  CHECK(tail_is_zero(req->e.knlhdl));
  knl_net_handle_t in = req->e.knlhdl;
  char welcome[] = "welcome";
  knl_net_accept_req(in, welcome, 7, 3, kSbs, nullptr);
  CHECK(pump(2) && pump(3));
  CHECK(Find(2)->e.status == QBX_STS_OK);
  CHECK(Find(2)->data == "welcome");
  CHECK(Find(2)->e.knlhdl.io_han == out.io_han);
  CHECK(tail_is_zero(Find(2)->e.knlhdl));
  CHECK(tail_is_zero(Find(3)->e.knlhdl));

  // Framed messages both ways; an empty frame is skipped by the reader.
  g_got.clear();
  char empty[1] = {0};
  char ping[] = "ping";
  knl_net_read(in, 5, kSbs, nullptr);
  knl_net_write(out, empty, 0, 4, kSbs, nullptr);
  CHECK(pump(4));
  g_got.clear();
  knl_net_write(out, ping, 4, 4, kSbs, nullptr);
  CHECK(pump(5));
  CHECK(Find(5)->data == "ping");
  std::string big(60000, 'x');
  knl_net_read(out, 7, kSbs, nullptr);
  knl_net_write(in, big.data(), static_cast<uint32_t>(big.size()), 6, kSbs, nullptr);
  CHECK(pump(7) && pump(6));
  CHECK(Find(7)->data == big);

  // Closing one end: the other's pending read fails with LINKFAIL.
  g_got.clear();
  knl_net_read(in, 5, kSbs, nullptr);
  knl_net_close_link(out, 8, kSbs, nullptr);
  CHECK(pump(8) && pump(5));
  CHECK(Find(8)->e.status == QBX_STS_OK);
  CHECK(Find(5)->e.status == KNL_STS_LINKFAIL);
  // A stale handle completes at once with CLOSING.
  g_got.clear();
  knl_net_read(out, 9, kSbs, nullptr);
  CHECK(pump(9));
  CHECK(Find(9)->e.status == KNL_STS_CLOSING);

  // No such object on the partner node: refused after the daemon's port 0.
  g_got.clear();
  CHECK(knl_net_connect(2, "127.0.0.1", "NOBODY", hello, 5, 10, kSbs, nullptr, &out) == QBX_STS_OK);
  CHECK(pump(10));
  CHECK(Find(10)->e.status == KNL_STS_REFUSED);
  CHECK(Find(10)->e.knlhdl.io_han == nullptr);
  // An unknown host: unreachable, reported after the call returned.
  g_got.clear();
  CHECK(knl_net_connect(2, "no-such-host.invalid", "ROUTER", hello, 5, 10, kSbs, nullptr, &out) == QBX_STS_OK);
  CHECK(out.io_han == nullptr);
  CHECK(Find(10) == nullptr);
  CHECK(pump(10));
  CHECK(Find(10)->e.status == KNL_STS_UNREACH);

  // A second link, then the object deleted: the link's close reports the
  // loss, the listener's close success.
  g_got.clear();
  CHECK(knl_net_connect(2, "127.0.0.1", "ROUTER", hello, 5, 2, kSbs, nullptr, &out) == QBX_STS_OK);
  CHECK(pump(1));
  knl_net_accept_req(Find(1)->e.knlhdl, nullptr, 0, 3, kSbs, nullptr);
  knl_net_read(out, 2, kSbs, nullptr);
  g_got.clear();
  knl_net_delete_object("ROUTER", 11, kSbs, nullptr);
  CHECK(router_test::Pump([] {
    int n = 0;
    for (auto& g : g_got) n += g.evt == 11;
    return n == 2;
  }));
  std::vector<qbx_status_t> closes;
  for (auto& g : g_got)
    if (g.evt == 11) closes.push_back(g.e.status);
  CHECK(closes.size() == 2);
  CHECK(closes[0] == KNL_STS_LINKFAIL);
  CHECK(closes[1] == QBX_STS_OK);
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "ROUTER", value, sizeof value);
  CHECK(value[0] == '\0');
  return 0;
}


// The socket calls that send, counted.
int g_sends = 0;
long (*g_sendv)(int, const struct iovec*, int, int) = nullptr;
long (*g_send)(int, const void*, size_t, int) = nullptr;
long CountedSendv(int s, const struct iovec* pieces, int count, int flags) {
  ++g_sends;
  return g_sendv(s, pieces, count, flags);
}
long CountedSend(int s, const void* buf, size_t len, int flags) {
  ++g_sends;
  return g_send(s, buf, len, flags);
}

// A raw TCP partner connected straight to an object's port; the link request
// it makes; the accepted link.
int RawPartner(unsigned port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  return s;
}

void SendFrame(int s, const std::string& body) {
  uint32_t n = htonl(static_cast<uint32_t>(body.size()));
  send(s, &n, 4, 0);
  send(s, body.data(), body.size(), 0);
}

int EdgeChecks(void*) {
  Listen();
  auto pump = [](int evt) { return router_test::Pump([&] { return Has(evt); }, 10); };
  CHECK(knl_net_create_object("EDGE", 1, kSbs, nullptr) == QBX_STS_OK);
  char value[80];
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "EDGE", value, sizeof value);
  unsigned port = static_cast<unsigned>(std::atoi(value));
  auto accept_one = [&](int s, knl_net_handle_t* in) {
    g_got.clear();
    SendFrame(s, "cd");
    if (!pump(1) || Find(1)->data != "cd") return false;
    *in = Find(1)->e.knlhdl;
    knl_net_accept_req(*in, nullptr, 0, 3, kSbs, nullptr);
    return pump(3);
  };

  // A length prefix in two pieces, then the message.
  int s = RawPartner(port);
  CHECK(s >= 0);
  knl_net_handle_t in{};
  CHECK(accept_one(s, &in));
  g_got.clear();
  knl_net_read(in, 5, kSbs, nullptr);
  uint32_t n = htonl(3);
  send(s, &n, 2, 0);
  router_test::Pump([] { return false; }, 0.1);
  send(s, reinterpret_cast<char*>(&n) + 2, 2, 0);
  router_test::Pump([] { return false; }, 0.1);
  send(s, "abc", 3, 0);
  CHECK(pump(5));
  CHECK(Find(5)->data == "abc");
  // Each readiness reads one piece: a length, then its message at the
  // next readiness; an empty frame's next readiness reads the next length.
  // Two empty frames and a message that arrived together take four.
  g_got.clear();
  knl_net_read(in, 5, kSbs, nullptr);
  {
    std::string frames;
    for (const std::string body : {"", "", "whole"}) {
      const uint32_t len = htonl(static_cast<uint32_t>(body.size()));
      frames.append(reinterpret_cast<const char*>(&len), 4);
      frames += body;
    }
    CHECK(send(s, frames.data(), frames.size(), 0) == static_cast<ssize_t>(frames.size()));
  }
  evt_dispatch();
  int readinesses = 0;
  while (!Has(5) && readinesses < 10) {
    CHECK(knl_io_poll(5000) > 0);
    ++readinesses;
    for (int i = 0; i < 4; ++i) evt_dispatch();
  }
  CHECK(readinesses == 4);
  CHECK(Find(5)->data == "whole");
  // A prefix of 65465 or more ends the link.
  g_got.clear();
  knl_net_read(in, 5, kSbs, nullptr);
  n = htonl(65465);
  send(s, &n, 4, 0);
  CHECK(pump(5));
  CHECK(Find(5)->e.status == KNL_STS_LINKFAIL);
  close(s);

  // Closing with a read and a write pending: both fail, the close last.
  s = RawPartner(port);
  // A fixed receive buffer that nothing reads: once full, it stays so.
  const int rcvbuf = 65536;
  setsockopt(s, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  CHECK(accept_one(s, &in));
  // In the select mode the length goes out during the call, the message
  // at the next write readiness and the completion comes at the one after.
  g_sendv = knl_ws.sendv_hs;
  g_send = knl_ws.send_hs;
  knl_ws.sendv_hs = CountedSendv;
  knl_ws.send_hs = CountedSend;
  g_got.clear();
  CHECK(knl_io_event_mode() == 0);
  knl_net_write(in, const_cast<char*>("abc"), 3, 6, kSbs, nullptr);
  for (int i = 0; i < 4; ++i) evt_dispatch();
  CHECK(g_sends == 1 && !Has(6));
  int writable = 0;
  while (!Has(6) && writable < 10) {
    CHECK(knl_io_poll(5000) > 0);
    ++writable;
    for (int i = 0; i < 4; ++i) evt_dispatch();
  }
  CHECK(writable == 2 && g_sends == 2);
  CHECK(Find(6)->e.status == QBX_STS_OK);
  knl_ws.sendv_hs = g_sendv;
  knl_ws.send_hs = g_send;
  char small[7];
  CHECK(recv(s, small, sizeof small, MSG_WAITALL) == 7 && std::memcmp(small, "\0\0\0\3abc", 7) == 0);
  std::string big(60000, 'y');
  auto refused_write = [&](uint32_t len) {
    try {
      knl_net_write(in, big.data(), len, 6, kSbs, nullptr);
    } catch (const router_test::KnlFatal& e) {
      return std::string(e.what()).find("Write already active") != std::string::npos;
    }
    return false;
  };
  // One write at a time on a link: the partner reads nothing, so writes
  // (each sent whole at once while the socket takes it) go until one stays
  // pending, and the next is refused.
  g_got.clear();
  bool refused = false;
  int writes = 0;
  for (; writes < 1000 && !refused; ++writes) refused = refused_write(static_cast<uint32_t>(big.size()));
  CHECK(refused);
  knl_net_read(in, 5, kSbs, nullptr);
  knl_net_close_link(in, 8, kSbs, nullptr);
  CHECK(pump(8) && pump(5) && pump(6));
  // The whole writes' completions, then the pending one's, the read's and
  // the close, last.
  CHECK(g_got.size() == static_cast<size_t>(writes) + 1);
  CHECK(g_got.back().evt == 8 && g_got.back().e.status == QBX_STS_OK && g_got.back().e.knlhdl.io_han == nullptr);
  CHECK(Find(5)->e.status == KNL_STS_LINKFAIL && Find(5)->e.knlhdl.magic == 0xFFFFFFFFu);
  int failed_writes = 0;
  for (size_t i = 0; i + 1 < g_got.size(); ++i)
    if (g_got[i].evt == 6) failed_writes += g_got[i].e.status == KNL_STS_LINKFAIL ? 1 : 0;
  CHECK(failed_writes == 1);
  // On the wire: each message after its 4-byte length (big-endian), whole,
  // then the start of the pending one.
  std::string frame(4, '\0');
  const uint32_t be = htonl(static_cast<uint32_t>(big.size()));
  std::memcpy(frame.data(), &be, 4);
  frame += big;
  std::string wire;
  char chunk[65536];
  for (long got; (got = recv(s, chunk, sizeof chunk, 0)) > 0;) wire.append(chunk, static_cast<size_t>(got));
  const size_t whole = static_cast<size_t>(writes - 2) * frame.size();
  CHECK(wire.size() >= whole && wire.size() < whole + frame.size());
  for (size_t at = 0; at < wire.size(); at += frame.size())
    CHECK(wire.compare(at, frame.size(), frame, 0, std::min(frame.size(), wire.size() - at)) == 0);
  close(s);

  // Dropping a link with a read pending gives no event at all.
  s = RawPartner(port);
  CHECK(accept_one(s, &in));
  g_got.clear();
  knl_net_read(in, 5, kSbs, nullptr);
  knl_net_drop_link(in);
  send(s, "\0\0\0\1z", 5, 0);
  router_test::Pump([] { return false; }, 0.3);
  CHECK(g_got.empty());
  close(s);
  knl_net_delete_object("EDGE", 11, kSbs, nullptr);
  router_test::Pump([] { return Has(11); }, 5);
  return 0;
}

// A partner that connects to an object and sends nothing holds neither the
// listener nor its link for long: others are accepted meanwhile, and the
// silent link is dropped when its time for connect data is up. Partners
// beyond the handle table are turned away.
int SilentChecks(void*) {
  Listen();
  knlnet_set_connect_data_timeout(1);
  CHECK(knl_net_create_object("QUIET", 1, kSbs, nullptr) == QBX_STS_OK);
  char value[80];
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "QUIET", value, sizeof value);
  unsigned port = static_cast<unsigned>(std::atoi(value));
  g_got.clear();
  int silent = RawPartner(port);
  CHECK(silent >= 0);
  router_test::Pump([] { return false; }, 0.2);  // accepted, reading its connect data
  int talker = RawPartner(port);
  CHECK(talker >= 0);
  SendFrame(talker, "cd");
  CHECK(router_test::Pump([] { return Has(1); }, 5));
  CHECK(Find(1)->data == "cd");
  // The silent partner is cut off; it never became a link request.
  char c;
  CHECK(router_test::Pump([&] { return recv(silent, &c, 1, MSG_DONTWAIT) == 0; }, 5));
  int requests = 0;
  for (const Got& g : g_got) requests += g.evt == 1;
  CHECK(requests == 1);
  // A partner that sends its connect data in time is not cut off.
  knl_net_accept_req(Find(1)->e.knlhdl, nullptr, 0, 3, kSbs, nullptr);
  g_got.clear();
  int late = RawPartner(port);
  CHECK(late >= 0);
  router_test::Pump([] { return false; }, 0.5);
  SendFrame(late, "cd2");
  CHECK(router_test::Pump([] { return Has(1); }, 5));
  router_test::Pump([] { return false; }, 1.5);
  CHECK(recv(late, &c, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN);
  knl_net_accept_req(Find(1)->e.knlhdl, nullptr, 0, 3, kSbs, nullptr);  // the listener takes partners again
  close(silent);
  close(talker);
  close(late);
  knlnet_set_connect_data_timeout(10);
  // With the handle table full, a partner is turned away, not the process.
  std::vector<knl_handle_t*> fillers;
  while (env_node_counters.knlnet_create_handle < KNL_IO_MAX_HANDLES)
    fillers.push_back(knl_net_create_handle("filler", 0, 0, KNL_NET_NO_SBS, nullptr));
  int turned_away = RawPartner(port);
  CHECK(turned_away >= 0);
  bool closed = router_test::Pump([&] { return recv(turned_away, &c, 1, MSG_DONTWAIT) == 0; }, 5);
  close(turned_away);
  for (knl_handle_t* h : fillers) knl_net_delete_handle(h);
  CHECK(closed);
  return 0;
}

TEST(NetworkLinks, SilentPartnerOrFloodHoldsNeitherTheListenerNorItsLinks) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(SilentChecks, nullptr), 0);
}

int g_accept_ready = 0;
qbx_status_t CountAcceptReady(int32_t, int32_t, void*, int32_t) {
  ++g_accept_ready;
  return QBX_STS_OK;
}

// A listener whose process has no descriptor left rests instead of being
// reported ready for the same waiting partners again and again.
int OutOfDescriptorChecks(void*) {
  Listen();
  CHECK(knl_net_create_object("CROWDED", 1, kSbs, nullptr) == QBX_STS_OK);
  char value[80];
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "CROWDED", value, sizeof value);
  unsigned port = static_cast<unsigned>(std::atoi(value));
  // A timer once before: the sanitizers check its clock's type with a pipe,
  // which there is no descriptor for later.
  uint32_t id = 0;
  tim_set_timer(kSbs, 12, nullptr, 0, 60, &id);
  tim_cancel_timer(id);
  int highest = 0;
  for (int d = 0; d < 4096; ++d)
    if (fcntl(d, F_GETFD) != -1) highest = d;
  rlimit r{};
  getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = static_cast<rlim_t>(highest + 1);
  CHECK(setrlimit(RLIMIT_NOFILE, &r) == 0);
  while (open("/dev/null", O_RDONLY | O_CLOEXEC) >= 0) {
  }
  pid_t partners = fork();
  if (partners == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    rlimit mine{};
    getrlimit(RLIMIT_NOFILE, &mine);
    mine.rlim_cur = mine.rlim_max;
    setrlimit(RLIMIT_NOFILE, &mine);
    for (int i = 0; i < 5; ++i) RawPartner(port);
    pause();
    _exit(0);
  }
  evt_listen(env_sbs_knl, KNL_EVT_CONNECT_IND, CountAcceptReady);
  g_accept_ready = 0;
  router_test::Pump([] { return false; }, 1.5);
  int woken = g_accept_ready;
  kill(partners, SIGKILL);
  waitpid(partners, nullptr, 0);
  CHECK(woken > 0);
  CHECK(woken <= 3);
  return 0;
}

// Every socket error the socket layer reports is written with the system's
// text for it, never "unknown errno": an operator reads why an accept, a
// send or a connect failed.
TEST(NetworkErrors, EverySocketErrorIsWrittenWithItsSystemsText) {
  const int errors[] = {EINTR,    EBADF,      EACCES,    EFAULT,      EINVAL,      EMFILE,       EAGAIN,
                        EINPROGRESS, EALREADY, ENOTSOCK, EMSGSIZE,   EAFNOSUPPORT, EADDRINUSE, ENETUNREACH,
                        ENETRESET, ECONNABORTED, ECONNRESET, ENOBUFS, ENOTCONN,   ETIMEDOUT,    ECONNREFUSED,
                        EHOSTUNREACH};
  const int saved = knl_get_errno();
  for (const int e : errors) {
    const int ws = knl_ws_error(e);
    knl_set_errno(ws);
    const std::string text = knl_sys_err();
    EXPECT_EQ(text, "(" + std::to_string(ws) + ": " + std::strerror(e) + ")") << e;
  }
  knl_set_errno(saved);
}

// Deleting a handle checks its slot first: an index outside the slots in
// use, or a slot that holds another handle, is fatal. Freeing the highest
// slot in use lowers it to the next slot still in use.
TEST(NetworkLinks, DeletingAHandleChecksItsSlotAndLowersTheHighestSlotInUse) {
  router_test::StartKernel();
  // A handle at the top of the table: the first free slot is the top once
  // the holes below are filled.
  std::vector<knl_handle_t*> made;
  knl_handle_t* top = nullptr;
  while (!top && made.size() < KNL_IO_MAX_HANDLES) {
    knl_handle_t* h = knl_net_create_handle("slot", 0, 0, KNL_NET_NO_SBS, nullptr);
    ASSERT_NE(h, nullptr);
    made.push_back(h);
    if (h->index == knl_highest_handle_slot()) top = h;
  }
  ASSERT_NE(top, nullptr);
  const int top_index = top->index;
  made.pop_back();
  // What deleting a handle that holds only `index` stops the process with.
  const auto fatal_text = [](int index) {
    knl_handle_t stranger{};
    stranger.index = index;
    try {
      knl_net_delete_handle(&stranger);
    } catch (const router_test::KnlFatal& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  knl_net_delete_handle(top);
  EXPECT_LT(knl_highest_handle_slot(), top_index);

  const struct {
    int index;
    const char* text;
  } cases[] = {{-1, "Attempt to delete handle with bad index value"},
               {top_index, "Attempt to delete handle with bad index value"},  // no longer in use
               {KNL_IO_MAX_HANDLES - 1, "Attempt to delete handle with bad index value"}};
  for (const auto& c : cases) {
    const std::string what = fatal_text(c.index);
    EXPECT_NE(what.find(c.text), std::string::npos) << c.index << ": " << what;
  }
  // A slot in use that holds another handle.
  made.push_back(knl_net_create_handle("slot", 0, 0, KNL_NET_NO_SBS, nullptr));
  const std::string what = fatal_text(made.back()->index);
  EXPECT_NE(what.find("io_han_table[io_han->index] == io_han"), std::string::npos) << what;
  for (knl_handle_t* h : made) knl_net_delete_handle(h);
}

TEST(NetworkLinks, ListenerOutOfDescriptorsRests) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(OutOfDescriptorChecks, nullptr), 0);
}

TEST(NetworkDaemon, AnswersPortQueriesAndSurvivesBadClients) {
  router_test::StartKernel();
  if (!router_test::IsRoot()) GTEST_SKIP() << "needs root for a network namespace of its own (the daemon's port is fixed)";
  EXPECT_EQ(router_test::RunInChild(DaemonChecks, nullptr), 0);
}

// The daemon's request handling, served here on a listener of the test's
// own: each request is sent whole, then served, then its reply read.
struct DaemonBench {
  int lsd = -1;
  uint16_t port = 0;
  DaemonBench() {
    lsd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(lsd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(lsd, 10);
    socklen_t len = sizeof a;
    getsockname(lsd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~DaemonBench() { close(lsd); }
  int Connect() const {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    timeval tv{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return s;
  }
  // The raw request bytes in, the reply's bytes out.
  std::string Serve(const std::string& raw) const {
    int s = Connect();
    send(s, raw.data(), raw.size(), 0);
    EXPECT_EQ(knlnet_qbxd_accept_sync(lsd), 1);
    std::string reply;
    char buf[16];
    long r;
    while ((r = recv(s, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<size_t>(r));
    close(s);
    return reply;
  }
};

std::string Framed(const std::string& text) {
  uint32_t n = htonl(static_cast<uint32_t>(text.size()));
  return std::string(reinterpret_cast<char*>(&n), 4) + text;
}

const std::string kPort0("\x00\x00\x00\x02\x00\x00", 6);
const std::string kPort46002("\x00\x00\x00\x02\xB3\xB2", 6);

TEST(NetworkDaemon, NamesFromTheNetworkAreBoundedAndOnlyObjectRecordsAnswered) {
  router_test::StartKernel();
  DaemonBench bench;
  char mine[40];
  std::snprintf(mine, sizeof mine, "46002 %d", static_cast<int>(getpid()));
  int sockets = env_node_counters.knlnet_active_sockets;
  // The group name that fills the parameter name exactly is served; one
  // more character used to end the daemon.
  env_prm_set_parameter_for_group(std::string(75, 'G').c_str(), "A", mine);
  EXPECT_EQ(bench.Serve(Framed("A " + std::string(75, 'G'))), kPort46002);
  EXPECT_EQ(bench.Serve(std::string("\x00\x00\x00\x4e", 4) + "A " + std::string(76, 'G')), kPort0);
  EXPECT_EQ(bench.Serve(Framed("A " + std::string(127, 'G') + '\0')), kPort0);
  // Names beyond the daemon's buffers are refused whole, never split.
  env_prm_set_parameter_for_group("grpA", "ROUTER", mine);
  EXPECT_EQ(bench.Serve(Framed("ROUTER grpA")), kPort46002);
  EXPECT_EQ(bench.Serve(Framed(std::string(127, 'X') + "ROUTER grpA")), kPort0);
  EXPECT_EQ(bench.Serve(Framed("ROUTER " + std::string(127, 'Y'))), kPort0);
  EXPECT_EQ(bench.Serve(Framed("ROUTER")), kPort0);
  EXPECT_EQ(bench.Serve(Framed(std::string("\0\0", 2))), kPort0);
  // The daemon's own record is no object: its pid is no port.
  char record[80];
  std::snprintf(record, sizeof record, "%d 0000000012345678", static_cast<int>(getpid()));
  env_prm_set_parameter_for_group("qbxd", "QBXD_PID", record);
  EXPECT_EQ(bench.Serve(Framed("QBXD_PID qbxd")), kPort0);
  std::snprintf(record, sizeof record, "%d %s", static_cast<int>(getpid()), knl__getpid_creationtime(getpid()));
  env_prm_set_parameter_for_group("qbxd", "QBXD_PID", record);
  EXPECT_EQ(bench.Serve(Framed("QBXD_PID qbxd")), kPort0);
  // Records that are not exactly a port and a process id answer port 0.
  for (const char* bad : {"46002", "46002 x", "70000 1", "46002 1 2"}) {
    env_prm_set_parameter_for_group("grpA", "ODD", bad);
    EXPECT_EQ(bench.Serve(Framed("ODD grpA")), kPort0) << bad;
  }
  env_prm_set_parameter_for_group("qbxd", "QBXD_PID", "");
  // Each request closes the socket it opened, no more.
  EXPECT_EQ(env_node_counters.knlnet_active_sockets, sockets);
}

TEST(NetworkDaemon, OneDeadlineBoundsTheWholeRequest) {
  router_test::StartKernel();
  DaemonBench bench;
  knlnet_set_qbxd_timeout(1);
  int s = bench.Connect();
  std::atomic<int> sent{0};
  std::atomic<bool> served{false};
  // A client that announces 12 bytes and sends one every 300 ms: each wait
  // for a byte is short, the request is not.
  std::thread trickle([&] {
    uint32_t n = htonl(12);
    send(s, &n, 4, 0);
    for (int i = 0; i < 12 && !served; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (send(s, "x", 1, MSG_NOSIGNAL) == 1) ++sent;
    }
  });
  EXPECT_EQ(knlnet_qbxd_accept_sync(bench.lsd), 1);
  int sent_when_served = sent;
  served = true;
  trickle.join();
  close(s);
  knlnet_set_qbxd_timeout(10);
  EXPECT_LT(sent_when_served, 12);
}

// An outgoing link closed by its owner while it waits for the daemon's
// answer: the connect still gets its completion, once, with LINKFAIL.
int ClosedWhileConnectingChecks(void*) {
  if (!router_test::EnterPrivateNetwork()) return 2;
  // A daemon that takes the query and never answers.
  int daemon = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  setsockopt(daemon, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(net_qbx_port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  CHECK(bind(daemon, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(daemon, 4) == 0);
  Listen();
  char hello[] = "hello";
  knl_net_handle_t out{};
  CHECK(knl_net_connect(2, "127.0.0.1", "ROUTER", hello, 5, 2, kSbs, nullptr, &out) == QBX_STS_OK);
  CHECK(out.io_han != nullptr);
  int taken = -1;
  std::string query;
  CHECK(router_test::Pump(
      [&] {
        if (taken < 0) {
          pollfd p{daemon, POLLIN, 0};
          if (poll(&p, 1, 0) == 1) taken = accept(daemon, nullptr, nullptr);
        }
        if (taken >= 0) {
          char buf[64];
          const long n = recv(taken, buf, sizeof buf, MSG_DONTWAIT);
          if (n > 0) query.append(buf, static_cast<size_t>(n));
        }
        return query.find("ROUTER") != std::string::npos;
      },
      10));
  evt_dispatch();  // the query's write completion: the reply is awaited
  g_got.clear();
  knl_net_close_link(out, 8, kSbs, nullptr);
  CHECK(router_test::Pump([] { return Has(8) && Has(2); }, 10));
  router_test::Pump([] { return false; }, 0.2);  // nothing more comes
  int connects = 0;
  for (const Got& g : g_got)
    if (g.evt == 2) {
      ++connects;
      CHECK(g.e.status == KNL_STS_LINKFAIL);
    }
  CHECK(connects == 1);
  close(taken);
  close(daemon);
  return 0;
}

TEST(NetworkLinks, ClosedWhileConnectingGivesTheConnectItsCompletion) {
  router_test::StartKernel();
  if (!router_test::IsRoot()) GTEST_SKIP() << "needs root for a network namespace of its own (the daemon's port is fixed)";
  EXPECT_EQ(router_test::RunInChild(ClosedWhileConnectingChecks, nullptr), 0);
}

TEST(NetworkLinks, EstablishedByObjectNameCarryFramedMessagesBothWays) {
  router_test::StartKernel();
  if (!router_test::IsRoot()) GTEST_SKIP() << "needs root for a network namespace of its own (the daemon's port is fixed)";
  EXPECT_EQ(router_test::RunInChild(LinkChecks, nullptr), 0);
}

TEST(NetworkLinks, FramingCloseAndDropEdges) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(EdgeChecks, nullptr), 0);
}

TEST(NetworkDebug, ConnectAndAcceptDataAreDumpedAtMostFortyBytes) {
  const std::string pid = std::to_string(getpid());
  const struct {
    std::string data;
    int line;
    std::string want;
  } cases[] = {
      {"", 10, "\n\r T\n\rDUMP FROM PID: " + pid + " SIZE 0 (MAX 40 BYTES)"},
      {"AB\n", 10, "\n\r T\n\rDUMP FROM PID: " + pid + " SIZE 3 (MAX 40 BYTES)\n\r  41  42   a   A   B   ."},
      {"abc", 2, "\n\r T\n\rDUMP FROM PID: " + pid + " SIZE 3 (MAX 40 BYTES)\n\r  61  62   a   b\n\r  63   c"},
  };
  for (const auto& c : cases) EXPECT_EQ(knl_net_dump_text(c.data.data(), static_cast<int>(c.data.size()), c.line, "T"), c.want);
  const std::string big(100, 'x');
  const std::string text = knl_net_dump_text(big.data(), 100, 10, "T");
  EXPECT_NE(text.find("SIZE 100 (MAX 40 BYTES)"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), 'x'), 40);
  EXPECT_EQ(knl_getsocktype(3), 0);
  EXPECT_EQ(knl_net_xti_state(knl_net_handle_t{nullptr, 0}), 0);
}

// With QBX_NET_DBG the connect data of an outgoing link are dumped to the
// debug file, and the link operations' trace lines written there too;
// without it nothing is written.
int DumpChecks(void* on) {
  const std::filesystem::path out = router_test::SectionDir() / (on ? "dump-on.txt" : "dump-off.txt");
  const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || dup2(fd, 1) < 0) return 5;
  if (on) setenv("QBX_NET_DBG", "1", 1);
  else unsetenv("QBX_NET_DBG");
  setenv("TST_DBG", "1", 1);
  knl_net_first_call();
  knl_net_handle_t k{};
  char hello[] = "hello";
  knl_net_connect(2, "no-such-host.invalid", "ROUTER", hello, 5, 10, env_sbs_zyq, nullptr, &k);
  // A read started on an accepted link: its trace line.
  Listen();
  auto pump = [](int evt) { return router_test::Pump([&] { return Has(evt); }, 10); };
  CHECK(knl_net_create_object("DBGTRACE", 1, kSbs, nullptr) == QBX_STS_OK);
  char value[80];
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "DBGTRACE", value, sizeof value);
  const int s = RawPartner(static_cast<unsigned>(std::atoi(value)));
  CHECK(s >= 0);
  SendFrame(s, "cd");
  CHECK(pump(1));
  const knl_net_handle_t link = Find(1)->e.knlhdl;
  knl_net_accept_req(link, nullptr, 0, 3, kSbs, nullptr);
  CHECK(pump(3));
  knl_net_read(link, 5, kSbs, nullptr);
  std::fflush(stdout);
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const bool dumped = text.find(" connect data\n\rDUMP FROM PID: " + std::to_string(getpid()) + " SIZE 5 (MAX 40 BYTES)\n\r  68  65  6c  6c  6f   h   e   l   l   o") != std::string::npos;
  const bool traced = text.find(" knl_net_read 0x") != std::string::npos;
  close(s);
  return dumped == (on != nullptr) && traced == (on != nullptr) ? 0 : 1;
}

TEST(NetworkDebug, TheDumpIsWrittenOnlyWithNetworkDebugging) {
  router_test::StartKernel();
  int on = 1;
  EXPECT_EQ(router_test::RunInChild(DumpChecks, &on), 0);
  EXPECT_EQ(router_test::RunInChild(DumpChecks, nullptr), 0);
}

TEST(NodeIds, CompareByUniquePartOrSharedAddress) {
  router_test::StartKernel();
  knl_net_full_id_t a, b, c;
  knl_net_name_to_id("10.1.2.3", &a);
  EXPECT_EQ(a.size, 78);
  EXPECT_EQ(a.cpl_flg, 0);
  int pos = 0;
  ASSERT_EQ(knl_net_first_proto(&a, 1, &pos), 1);
  EXPECT_EQ(pos, 22 + 2);  // behind the unique entry and its kind and length
  EXPECT_EQ(std::memcmp(&a.ids[pos], "\x0A\x01\x02\x03", 4), 0);
  // A complete id that lists the same address among others is the same node.
  knl_net_empty_id(&b);
  b.cpl_flg = 1;
  uint8_t entries[] = {1, 4, 10, 9, 9, 9, 1, 4, 10, 1, 2, 3, 0};
  std::memcpy(&b.ids[22], entries, sizeof entries);
  EXPECT_EQ(knl_net_compare_ids(&a, &b), 0);
  // No kind in common: 3 when neither is complete, 4 when one is.
  knl_net_vnet4_to_id(1 * 1024 + 17, &c);
  EXPECT_EQ(knl_net_compare_ids(&a, &c), 3);
  EXPECT_EQ(knl_net_compare_ids(&c, &b), 4);
  // Complete ids differing in the last byte of the unique part.
  knl_net_full_id_t d = b, e = b;
  e.ids[21] = 1;
  EXPECT_EQ(knl_net_compare_ids(&d, &e), 1);
  EXPECT_EQ(knl_net_compare_ids(&e, &d), 2);
  uint32_t kinds = 0;
  ASSERT_EQ(knl_net_name_to_idEx("10.1.2.3", &a, &kinds), QBX_STS_OK);
  EXPECT_EQ(kinds, 0x42u);
  EXPECT_EQ(knl_net_name_to_id("127.0.0.1", &a), KNL_STS_NONAME);
  char name[32];
  uint8_t phiv[2] = {0x04, 0x11};
  vnet4_id_to_name(phiv, name, sizeof name);
  EXPECT_STREQ(name, "1.17");
  EXPECT_STREQ(dotted_decimal(reinterpret_cast<const uint8_t*>("\x0A\x01\x02\x03"), 4), "10.1.2.3");
}

TEST(NodeIds, TypesAreRegistered) {
  router_test::StartKernel();
  EXPECT_EQ(ddc_find_dtype("knl_net_full_id_t"), KNL_DT_FULL_ID);
  EXPECT_EQ(ddc_dtype_to_size(KNL_DT_FULL_ID), 80u);
  EXPECT_STREQ(ddc_dtype_to_dsdef(KNL_DT_FULL_ID), "%UWsize%UWcpl_flg%76Cids");
  EXPECT_STREQ(ddc_typename_from_dtype(KNL_DT_ID_NAME), "knl_node_id_name_t");
  EXPECT_EQ(ddc_dtype_to_size(KNL_DT_ID_NAME), 336u);
}

// Every type the kernel and the error services register is found by name,
// and its description lays out the size it was registered with; types
// without addresses have the sizes of their descriptions everywhere.
TEST(TypeRegistry, KernelAndErrorTypesAreRegisteredWithoutGaps) {
  router_test::StartKernel();
  struct Case {
    int dtype;
    const char* name;
    uintptr_t size;  // 0: it holds addresses, its size is the host's
  } cases[] = {
      {901, "err_trace_conditions_t", 1868}, {902, "err_trace_fmt_t", 16}, {903, "err_log_data_t", 1052},
      {1601, "knl_net_full_id_t", 80}, {1602, "knl_ylz_iosb_t", 8}, {1603, "knl_dtx_iosb_t", 20},
      {1604, "knl_dtx_kqtm_log_id_t", 16}, {1605, "knl_rm_context_head_t", 1}, {1606, "knl_rm_context_t", 0},
      {1607, "knl_xid_t", 28}, {1608, "knl_xid_context_head_t", 1}, {1609, "knl_xid_state_t", 4},
      {1610, "knl_xid_context_t", 0}, {1611, "knl_lksb_t", 0}, {1612, "knl_log_buffer_block_t", 0},
      {1613, "knl_log_buffer_flush_retry_block_t", 0}, {1614, "knl_node_id_name_t", 336},
      {1615, "knl_net_handle_t", 0},
  };
  for (const Case& c : cases) {
    ASSERT_NE(ddc_typename_from_dtype(c.dtype), nullptr) << c.dtype;
    std::string name = std::string(c.name).substr(0, 31);  // names are cut to 31 characters
    EXPECT_EQ(ddc_typename_from_dtype(c.dtype), name);
    EXPECT_EQ(ddc_find_dtype(name.c_str()), c.dtype) << c.name;
    uintptr_t pos = 0;
    EXPECT_EQ(ddc_find_fields(ddc_dtype_to_dsdef(c.dtype), &pos, "no field has this name", nullptr, nullptr),
              QBX_STS_OK);
    EXPECT_EQ(pos, ddc_dtype_to_size(c.dtype)) << c.name;
    if (c.size) {
      EXPECT_EQ(pos, c.size) << c.name;
    }
  }
}

// The partner of a closing link is the empty id; a handle whose magic is
// another link's is a fatal error.
TEST(NodeIds, PartnerIdChecksTheHandlesMagic) {
  router_test::StartKernel();
  knl_handle_t h = {};
  h.sd = -1;
  h.prot = 1;
  struct Case {
    uint32_t link, given;
    bool fatal;
  } cases[] = {{0xFFFFFFFFu, 7, false}, {0, 7, false}, {7, 0, false}, {7, 8, true}};
  for (const Case& c : cases) {
    h.magic = c.link;
    knl_net_full_id_t id, empty;
    knl_net_empty_id(&empty);
    std::memset(&id, 0x5A, sizeof id);
    std::string what;
    try {
      knl_net_get_partner_id(knl_net_handle_t{&h, c.given}, &id);
    } catch (const router_test::KnlFatal& e) {
      what = e.what();
    }
    EXPECT_EQ(what == "KNL_NET MAGIC Number ", c.fatal) << c.link << " " << c.given << " " << what;
    if (!c.fatal) EXPECT_EQ(std::memcmp(&id, &empty, sizeof id), 0) << c.link << " " << c.given;
  }
}

TEST(NodeIds, CacheFindsWholeNamesOnly) {
  router_test::StartKernel();
  knl_net_idcac_clear();
  knl_net_full_id_t id;
  knl_net_vnet4_to_id(2049, &id);
  knl_net_idcac_add_id(&id, "fe1.example.org fe1");
  EXPECT_NE(knl_net_idcac_find_id("fe1"), nullptr);
  EXPECT_NE(knl_net_idcac_find_id("fe1.example.org"), nullptr);
  EXPECT_EQ(knl_net_idcac_find_id("fe"), nullptr);
  EXPECT_EQ(knl_net_idcac_find_id(""), nullptr);
  EXPECT_STREQ(knl_net_idcac_find_name(&id), "fe1.example.org fe1");
  char names[64];
  knl_net_id_to_name(&id, names, sizeof names);
  EXPECT_STREQ(names, "fe1.example.org fe1");
  // The cache's entries are records of their type, as record walks show them.
  uint32_t ctx = 0;
  const auto* rec = static_cast<const knl_node_id_name_t*>(rdm_find(nullptr, KNL_DT_ID_NAME, &ctx));
  ASSERT_NE(rec, nullptr);
  EXPECT_STREQ(rec->node_name, "fe1.example.org fe1");
  EXPECT_EQ(rdm_find(nullptr, KNL_DT_ID_NAME, &ctx), nullptr);
  knl_net_idcac_clear();
  ctx = 0;
  EXPECT_EQ(rdm_find(nullptr, KNL_DT_ID_NAME, &ctx), nullptr);
}

// Ids and names of hosts whose lookups a table of the test answers.
struct FakeHost {
  const char* name;
  std::vector<uint32_t> addrs;  // dotted forms made numbers below
};
std::vector<std::pair<uint32_t, std::string>> g_fake_names;  // address -> name list
std::vector<std::pair<std::string, std::vector<uint32_t>>> g_fake_hosts;

uint32_t Ip(const char* dotted) {
  in_addr a = {};
  inet_pton(AF_INET, dotted, &a);
  return a.s_addr;
}

int FakeByName(const char* name, uint32_t* addrs, int max) {
  for (const auto& [host, list] : g_fake_hosts)
    if (host == name) {
      int n = 0;
      for (uint32_t a : list)
        if (n < max) addrs[n++] = a;
      return n;
    }
  return -1;
}

int FakeByAddr(uint32_t addr, char* names, size_t len) {
  for (const auto& [a, list] : g_fake_names)
    if (a == addr) {
      std::snprintf(names, len, "%s", list.c_str());
      return 0;
    }
  return -1;
}

// The kinds and values of an id's address entries behind the unique one.
std::vector<std::string> Entries(const knl_net_full_id_t& id) {
  std::vector<std::string> out;
  for (int p = 22; p + 1 < 76 && id.ids[p] != 0; p += 2 + id.ids[p + 1]) {
    std::string e = std::to_string(id.ids[p]) + ":";
    if (id.ids[p] == 1) e += dotted_decimal(&id.ids[p + 2], id.ids[p + 1]);
    out.push_back(e);
  }
  return out;
}

TEST(NodeIds, HostAddressesAndNamesFromTheLookups) {
  router_test::StartKernel();
  const knl_ws_table_t saved = knl_ws;
  const int saved_vnp = vnp_enabled;
  vnp_enabled = 0;
  knl_ws.gethostbyname_hs = FakeByName;
  knl_ws.gethostbyaddr_hs = FakeByAddr;
  std::vector<uint32_t> ten;
  for (int i = 1; i <= 10; ++i) ten.push_back(Ip(("10.9.0." + std::to_string(i)).c_str()));
  g_fake_hosts = {{"mixed", {Ip("10.0.0.1"), Ip("127.0.0.1"), Ip("10.0.0.2")}}, {"ten", ten}};
  const std::string long_official(256, 'o');
  std::string many = "official.example.org";
  for (int i = 0; i < 40; ++i) many += " alias" + std::to_string(i);  // far more than 255 characters
  g_fake_names = {{Ip("10.0.0.1"), "fe1.example.org fe1"},
                  {Ip("10.0.0.3"), many},
                  {Ip("10.0.0.4"), long_official + " short4"}};

  // Loopback addresses are left out, the others kept in the lookup's order;
  // at most eight IPv4 entries fit.
  struct IdCase {
    const char* name;
    std::vector<std::string> entries;
  } id_cases[] = {
      {"mixed", {"1:10.0.0.1", "1:10.0.0.2"}},
      {"ten", {"1:10.9.0.1", "1:10.9.0.2", "1:10.9.0.3", "1:10.9.0.4", "1:10.9.0.5", "1:10.9.0.6", "1:10.9.0.7",
               "1:10.9.0.8"}},
  };
  for (const IdCase& c : id_cases) {
    knl_net_full_id_t id = {};
    knl_net_get_full_id(&id, c.name);
    EXPECT_EQ(Entries(id), c.entries) << c.name;
  }

  // The names of an address: official name and aliases within 255
  // characters, an official name of 256 left out, the dotted form when no
  // name came.
  struct NameCase {
    const char* address;
    std::string names;
  } name_cases[] = {
      {"10.0.0.1", "fe1.example.org fe1"},
      {"10.0.0.3", ""},  // filled below: the longest run of whole names within 255
      {"10.0.0.4", "short4"},
      {"10.0.0.5", "10.0.0.5"},
  };
  {
    std::string cut;
    for (size_t p = 0; p < many.size();) {
      size_t end = many.find(' ', p);
      std::string word = many.substr(p, end == std::string::npos ? std::string::npos : end - p);
      if (cut.size() + (cut.empty() ? 0 : 1) + word.size() > 255) break;
      cut += (cut.empty() ? "" : " ") + word;
      p = end == std::string::npos ? many.size() : end + 1;
    }
    name_cases[1].names = cut;
  }
  for (const NameCase& c : name_cases) {
    knl_net_idcac_clear();
    knl_net_full_id_t id;
    knl_net_empty_id(&id);
    uint32_t a = Ip(c.address);
    id.ids[22] = 1;
    id.ids[23] = 4;
    std::memcpy(&id.ids[24], &a, 4);
    id.ids[28] = 0;
    char names[1000];
    knl_net_id_to_name(&id, names, sizeof names);
    EXPECT_EQ(std::string(names), c.names) << c.address;
  }
  knl_net_idcac_clear();
  g_fake_hosts.clear();
  g_fake_names.clear();
  knl_ws = saved;
  vnp_enabled = saved_vnp;
}

TEST(NodeIds, SystemNameWithoutTransportsIsLocalhost) {
  router_test::StartKernel();
  const int saved_tcp = tcp_enabled, saved_vnp = vnp_enabled;
  tcp_enabled = 0;
  vnp_enabled = 0;
  char name[64] = "x";
  EXPECT_EQ(knlnet_get_system_name(name, sizeof name), QBX_STS_OK);
  EXPECT_STREQ(name, "localhost");
  tcp_enabled = saved_tcp;
  vnp_enabled = saved_vnp;
}

// The host-by-address lookup of the socket layer gives the official name and
// then the aliases of the hosts file. The child sees a hosts file of its own
// through a private mount.
int HostAliasesChild(void* arg) {
  const std::string& hosts = *static_cast<const std::string*>(arg);
  if (unshare(CLONE_NEWNS) != 0) return 77;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
  if (mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) return 77;
  knl_ws_load();
  char names[256] = "";
  if (knl_ws.gethostbyaddr_hs(Ip("10.77.0.5"), names, sizeof names) != 0) return 10;
  if (std::string(names) != "fe5.example.org fe5 frontend5") return 11;
  // A list longer than the buffer keeps whole names only.
  if (knl_ws.gethostbyaddr_hs(Ip("10.77.0.5"), names, 20) != 0) return 12;
  if (std::string(names) != "fe5.example.org fe5") return 13;
  return knl_ws.gethostbyaddr_hs(Ip("10.77.0.6"), names, sizeof names) == -1 ? 0 : 14;
}

TEST(NodeIds, HostByAddressGivesTheAliases) {
  router_test::StartKernel();
  platform::testing::TempDir dir;
  std::string hosts = (dir.path() / "hosts").string();
  {
    std::ofstream out(hosts);
    out << "127.0.0.1 localhost\n10.77.0.5 fe5.example.org fe5 frontend5\n";
  }
  int rc = router_test::RunInChild(HostAliasesChild, &hosts);
  if (rc == 77) GTEST_SKIP() << "a hosts file of its own takes a private mount";
  EXPECT_EQ(rc, 0);
}

// The VNXnet stand-in: accepting a connection whose peer stays silent waits
// for the peer's handshake, but no other socket call of the process waits
// with it.
int SilentVnxPeerChecks(void*) {
  // The stand-in's folder, removed on every way out.
  const platform::testing::TempDir folder;
  const char* dir = folder.path().c_str();
  setenv("QBX_VNXNET_DIR", dir, 1);
  knl_ws_load();
  int lis = knl_ws.socket_hs(KNL_AF_VNXNET, KNL_VNP_SOCK_SEQPACKET, KNL_VNP_PROTO);
  if (lis < 0) return 2;
  knl_vnp_sockaddr_t a = {};
  a.family = KNL_AF_VNXNET;
  a.objnamel = 4;
  std::memcpy(a.objname, "SLOW", 4);
  if (knl_ws.bind_hs(lis, &a, sizeof a) != 0 || knl_ws.listen_hs(lis, 5) != 0) return 3;
  // The peer connects below the stand-in and sends nothing.
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  std::string node = host;
  if (auto dot = node.find('.'); dot != std::string::npos) node.resize(dot);
  for (char& c : node) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  sockaddr_un un = {};
  un.sun_family = AF_UNIX;
  std::snprintf(un.sun_path, sizeof un.sun_path, "%s/%s/SLOW", dir, node.c_str());
  int peer = socket(AF_UNIX, SOCK_SEQPACKET, 0);
  if (connect(peer, reinterpret_cast<sockaddr*>(&un), sizeof un) != 0) return 4;
  std::atomic<pid_t> acceptor{0};
  std::atomic<bool> accepted{false};
  std::atomic<int> accept_result{-1};
  std::thread t([&] {
    acceptor = static_cast<pid_t>(syscall(SYS_gettid));
    accept_result = knl_ws.accept_hs(lis, nullptr, nullptr);
    accepted = true;
  });
  // Until the acceptor waits in poll for the handshake.
  auto in_poll = [&] {
    if (acceptor == 0) return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", static_cast<int>(acceptor));
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    long nr = -1;
    bool got = std::fscanf(f, "%ld", &nr) == 1;
    std::fclose(f);
    return got && (nr == SYS_poll || nr == SYS_ppoll);
  };
  bool waiting = false;
  for (int i = 0; i < 2000 && !waiting && !accepted; ++i) {
    waiting = in_poll();
    if (!waiting) usleep(1000);
  }
  int code = 0;
  if (!waiting) code = 5;
  // Another socket of the stand-in is made while the accept waits.
  int other = knl_ws.socket_hs(KNL_AF_VNXNET, KNL_VNP_SOCK_SEQPACKET, KNL_VNP_PROTO);
  if (code == 0 && (other < 0 || accepted)) code = 6;
  // The peer's handshake ends the accept with the connection.
  uint8_t pkt[26] = {'V', 'N', 'X', 'H'};
  send(peer, pkt, sizeof pkt, MSG_NOSIGNAL);
  t.join();
  if (code == 0 && accept_result < 0) code = 7;
  if (accept_result >= 0) knl_ws.closesocket_hs(accept_result);
  if (other >= 0) knl_ws.closesocket_hs(other);
  knl_ws.closesocket_hs(lis);
  close(peer);
  return code;
}

// The nodes file of the stand-in is read only when it is a regular file: a
// pipe in its place is not waited on (the start would hang on it), and the
// nodes a regular file names are known.
int VnxNodesFileChecks(void*) {
  alarm(20);  // a start that hangs on the pipe ends the child
  const platform::testing::TempDir folder;
  const char* dir = folder.path().c_str();
  setenv("QBX_VNXNET_DIR", dir, 1);
  const std::string nodes = std::string(dir) + "/nodes";
  if (mkfifo(nodes.c_str(), 0600) != 0) return 2;
  knl_ws_load();
  if (knl_ws.getnodebyname_hs("BE1") != nullptr) return 3;
  unlink(nodes.c_str());
  {
    std::ofstream f(nodes);
    f << "BE1 1.7\nFE1 1.8\n";
  }
  knl_ws_load();
  const knl_vnp_nodeent_t* be1 = knl_ws.getnodebyname_hs("BE1");
  if (!be1) return 4;
  return 0;
}

using router_test::OperatorLog;

// VNXnet is enabled only when a socket of its family can be made: a trial
// socket that fails is written to the operator log (no buffer space in its
// own words, any other error as the socket library's line).
int VnxDiscoveryChecks(void*) {
  OperatorLog log;
  if (!log.ok) return 2;
  setenv("QBX_VNXNET_DIR", log.folder.path().c_str(), 1);
  struct Case {
    int error;  // 0: the socket is made
    bool enabled;
    const char* logged;
  } cases[] = {{0, true, nullptr},
               {KNL_WSAENOBUFS, false, "Cannot create VNXnet socket (ENOBUFS), check available resources"},
               {KNL_WSAEMFILE, false, "Winsock socket (10024) "}};
  static int error = 0;
  int faults = 0, bit = 1;
  for (const Case& c : cases) {
    knl_ws_load();
    error = c.error;
    if (error)
      knl_ws.socket_hs = [](int, int, int) {
        knl_set_errno(error);
        return -1;
      };
    load_vnp();
    const std::string text = log.Text();
    if ((vnp_enabled != 0) != c.enabled) faults |= bit;
    if (c.logged && text.find(c.logged) == std::string::npos) faults |= bit << 3;
    bit <<= 1;
  }
  return faults;
}

TEST(VnxnetStandIn, DiscoveryTriesASocketOfTheFamily) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(VnxDiscoveryChecks, nullptr), 0);
}

// A VNXnet link's read: an empty message is passed over while the link
// runs and ends the link when it is down, going or cannot tell; a failed
// receive or send is written as the socket library's line and ends the
// link.
int VnxReadChecks(void*) {
  OperatorLog log;
  if (!log.ok) return 2;
  Listen();
  struct Case {
    long received;  // -1: the receive fails with a reset
    int linkinfo;   // the link state the socket tells, -1: it cannot tell
    bool lost;
  } cases[] = {{0, KNL_VNP_LINK_RUNNING, false}, {0, KNL_VNP_LINK_DISCONNECTING, true},
               {0, KNL_VNP_LINK_INACTIVE, true},  {0, -1, true},
               {-1, KNL_VNP_LINK_RUNNING, true}};
  static const Case* now = nullptr;
  int faults = 0, bit = 1;
  for (const Case& c : cases) {
    knl_ws_load();
    now = &c;
    knl_ws.recv_hs = [](int, void*, size_t, int) -> long {
      if (now->received < 0) knl_set_errno(KNL_WSAECONNRESET);
      return now->received;
    };
    knl_ws.getsockopt_hs = [](int, int level, int option, void* value, unsigned* len) {
      if (now->linkinfo < 0 || level != KNL_VNP_SOL || option != KNL_VNP_LINKINFO) {
        knl_set_errno(KNL_WSAEINVAL);
        return -1;
      }
      knl_vnp_linkinfo_t info = {65535, static_cast<uint8_t>(now->linkinfo)};
      std::memcpy(value, &info, sizeof info);
      *len = sizeof info;
      return 0;
    };
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) return 3;
    knl_handle_t* h = knl_net_create_handle("VNXREAD", 0, 0, KNL_NET_NO_SBS, nullptr);
    h->prot = 2;
    h->sd = sv[0];
    h->vsocket = knl_alloc_vsocket(knl_io_event_mode() ? 6 : 3);
    const knl_net_handle_t k{h, h->magic};
    g_got.clear();
    knl_net_read(k, 5, kSbs, nullptr);
    evt_io_dispatch(env_sbs_knl, KNL_EVT_RRDY, &h, sizeof h);  // as the poll tells a readable socket
    for (int i = 0; i < 4; ++i) evt_dispatch();
    const bool lost = Has(5) && Find(5)->e.status == KNL_STS_LINKFAIL;
    if (lost != c.lost) faults |= bit;
    if (!lost) knl_net_close_link(k, 8, kSbs, nullptr);
    for (int i = 0; i < 4; ++i) evt_dispatch();
    close(sv[1]);
    bit <<= 1;
  }
  // A send the socket refuses.
  {
    knl_ws_load();
    knl_ws.send_hs = [](int, const void*, size_t, int) -> long {
      knl_set_errno(KNL_WSAECONNRESET);
      return -1;
    };
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) return 3;
    knl_handle_t* h = knl_net_create_handle("VNXSEND", 0, 0, KNL_NET_NO_SBS, nullptr);
    h->prot = 2;
    h->sd = sv[0];
    h->vsocket = knl_alloc_vsocket(knl_io_event_mode() ? 6 : 3);
    g_got.clear();
    char data[] = "abc";
    knl_net_write(knl_net_handle_t{h, h->magic}, data, 3, 6, kSbs, nullptr);
    for (int i = 0; i < 4; ++i) evt_dispatch();
    if (!Has(6) || Find(6)->e.status != KNL_STS_LINKFAIL) faults |= 32;
    close(sv[1]);
  }
  const std::string logged = log.Text();
  if (logged.find("Winsock recv (10054) ") == std::string::npos) faults |= 64;
  if (logged.find("Winsock VNP send (10054) ") == std::string::npos) faults |= 128;
  knl_ws_load();
  return faults;
}

// A TCP listener whose bind fails other than for a port in use, or that
// finds every port up to the last in use, fails at the listen with the
// operator log's line; it is never left listening on a port of the
// system's choosing that its handle does not name.
int TcpListenerChecks(void*) {
  OperatorLog log;
  if (!log.ok) return 2;
  static int bind_errno = 0;
  struct Row {
    int err;
    uint32_t first_port;
    qbx_status_t sts;
  };
  const Row rows[] = {
      {KNL_WSAEACCES, 41000, static_cast<qbx_status_t>(-1)},
      {KNL_WSAEADDRINUSE, 65534, static_cast<qbx_status_t>(-1)},
      {0, 41000, QBX_STS_OK},
  };
  int faults = 0, bit = 1;
  for (const Row& r : rows) {
    knl_ws_load();
    bind_errno = r.err;
    knl_ws.bind_hs = [](int, const void*, unsigned) { return bind_errno ? (knl_set_errno(bind_errno), -1) : 0; };
    static bool listened;
    listened = false;
    knl_ws.listen_hs = [](int, int) {
      listened = true;
      return 0;
    };
    knl_handle_t* h = knl_net_create_handle("TCPLIS", 0, 0, KNL_NET_NO_SBS, nullptr);
    h->port = r.first_port;
    const qbx_status_t sts = knl_net_init_tcp_inet(h);
    if (sts != r.sts || listened != (r.sts == QBX_STS_OK)) faults |= bit;
    if (r.sts == QBX_STS_OK && h->port != r.first_port) faults |= bit;
    bit <<= 1;
  }
  const std::string logged = log.Text();
  size_t at = 0, lines = 0;
  while ((at = logged.find("listen (10022", at)) != std::string::npos) ++lines, ++at;
  if (lines != 2) faults |= 16;
  knl_ws_load();
  return faults;
}

TEST(NetworkLinks, ATcpListenerThatCannotBindFailsAtItsListen) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(TcpListenerChecks, nullptr), 0);
}

// A VNXnet listener that cannot be made writes the socket library's line
// for the call that failed; a socket that cannot be made non-blocking does
// so for each try and then ends the process.
int VnxListenerChecks(void*) {
  OperatorLog log;
  if (!log.ok) return 2;
  vnp_enabled = 1;
  static int failing = 0;  // 1 socket, 2 bind, 3 listen, 4 FIONBIO
  int faults = 0, bit = 1;
  for (failing = 1; failing <= 4; ++failing) {
    knl_ws_load();
    knl_ws.socket_hs = [](int, int, int) {
      if (failing == 1) {
        knl_set_errno(KNL_WSAEMFILE);
        return -1;
      }
      return socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    };
    knl_ws.bind_hs = [](int, const void*, unsigned) { return failing == 2 ? (knl_set_errno(KNL_WSAEADDRINUSE), -1) : 0; };
    knl_ws.listen_hs = [](int, int) { return failing == 3 ? (knl_set_errno(KNL_WSAEINVAL), -1) : 0; };
    knl_ws.ioctlsocket_hs = [](int, long, uint32_t*) { return failing == 4 ? (knl_set_errno(KNL_WSAEINPROGRESS), -1) : 0; };
    knl_handle_t* h = knl_net_create_handle("VNXLIS", 0, 0, KNL_NET_NO_SBS, nullptr);
    qbx_status_t sts = QBX_STS_OK;
    std::string fatal;
    try {
      sts = knl_net_init_vnp(h);
    } catch (const router_test::KnlFatal& e) {
      fatal = e.what();
    }
    if (failing < 4 && sts != KNL_STS_REFUSED) faults |= bit;
    if (failing == 4 && fatal.rfind("NET: ", 0) != 0) faults |= bit;
    bit <<= 1;
  }
  const std::string logged = log.Text();
  for (const char* line : {"Winsock socket (10024) ", "Winsock bind (10048) ", "Winsock listen (10022) ",
                           "Winsock ioctlsocket FIONBIO (10036) "})
    if (logged.find(line) == std::string::npos) faults |= 16;
  knl_ws_load();
  return faults;
}

TEST(NetworkLinks, AVnxnetListenerThatCannotBeMadeWritesTheSocketLibrarysLine) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(VnxListenerChecks, nullptr), 0);
}

// A VNXnet partner's connect data that cannot be read, and a refusal's
// disconnect data that cannot be given, write the socket library's line.
int VnxAcceptAndRejectChecks(void*) {
  OperatorLog log;
  if (!log.ok) return 2;
  knl_ws_load();
  knl_ws.accept_hs = [](int, void*, unsigned*) { return socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0); };
  knl_ws.ioctlsocket_hs = [](int, long, uint32_t*) { return 0; };
  knl_ws.getsockopt_hs = [](int, int, int, void*, unsigned*) {
    knl_set_errno(KNL_WSAENOTCONN);
    return -1;
  };
  knl_ws.setsockopt_hs = [](int, int, int, const void*, unsigned) {
    knl_set_errno(KNL_WSAENOTCONN);
    return -1;
  };
  int faults = 0;
  // A partner at a VNXnet listener, as the poll tells it.
  knl_handle_t* lis = knl_net_create_handle("VNXACC", 0, 0, KNL_NET_NO_SBS, nullptr);
  lis->prot = 2;
  lis->sd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  evt_io_dispatch(env_sbs_knl, KNL_EVT_CONNECT_IND, &lis, sizeof lis);
  for (int i = 0; i < 4; ++i) evt_dispatch();
  knl_handle_t* refused = knl_net_create_handle("VNXREJ", 0, 0, KNL_NET_NO_SBS, nullptr);
  refused->prot = 3;
  refused->sd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  char why[] = "no";
  knl_net_reject_req(knl_net_handle_t{refused, refused->magic}, why, 2);
  for (int i = 0; i < 4; ++i) evt_dispatch();
  const std::string logged = log.Text();
  if (logged.find("Winsock getsockopt (10057) ") == std::string::npos) faults |= 2;
  if (logged.find("Winsock setsockopt (10057) ") == std::string::npos) faults |= 4;
  knl_ws_load();
  return faults;
}

TEST(NetworkLinks, VnxnetConnectAndDisconnectDataFailuresWriteTheSocketLibrarysLine) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(VnxAcceptAndRejectChecks, nullptr), 0);
}

// An accept that fails at a listener of either transport writes the
// "accept" line with the socket library's error, an accept that would block
// (the partner gave up before it was taken) as well as any other; the
// listener's owner hears of no request.
int g_accept_error = 0;
int g_requests_heard = 0;
qbx_status_t HearRequest(int32_t, int32_t, void*, int32_t) {
  ++g_requests_heard;
  return QBX_STS_OK;
}

int FailedAcceptChecks(void*) {
  OperatorLog log;
  if (!log.ok) return 1;
  knl_ws_load();
  knl_ws.accept_hs = [](int, void*, unsigned*) {
    knl_set_errno(g_accept_error);
    return -1;
  };
  evt_listen(kSbs, 1, HearRequest);
  const struct {
    uint32_t prot;  // 1 TCP, 2 VNXnet
    int error;
  } cases[] = {{1, KNL_WSAEWOULDBLOCK}, {2, KNL_WSAEWOULDBLOCK}, {1, KNL_WSAECONNABORTED}, {2, KNL_WSAECONNABORTED}};
  int faults = 0, bit = 1;
  for (const auto& c : cases) {
    g_accept_error = c.error;
    knl_handle_t* lis = knl_net_create_handle("FAILACC", 0, 1, kSbs, nullptr);
    lis->prot = c.prot;
    lis->sd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const size_t before = log.Text().size();
    evt_io_dispatch(env_sbs_knl, KNL_EVT_CONNECT_IND, &lis, sizeof lis);
    for (int i = 0; i < 4; ++i) evt_dispatch();
    const std::string logged = log.Text();
    const std::string line = "accept (" + std::to_string(c.error) + ": ";
    if (logged.size() <= before || logged.find(line, before) == std::string::npos) faults |= bit;
    knl_net_closesocket(lis);
    knl_net_delete_handle(lis);
    bit <<= 1;
  }
  if (g_requests_heard != 0) faults |= bit;
  knl_ws_load();
  return faults;
}

TEST(NetworkLinks, EveryFailedAcceptWritesTheAcceptLine) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(FailedAcceptChecks, nullptr), 0);
}

// A partner address that cannot be had leaves the id empty and writes the
// system's line over TCP and the socket library's line over VNXnet.
int PartnerAddressFailureChecks(void*) {
  OperatorLog log;
  if (!log.ok) return 1;
  knl_ws_load();
  knl_ws.getpeername_hs = [](int, void*, unsigned*) {
    errno = ENOTCONN;
    knl_set_errno(KNL_WSAENOTCONN);
    return -1;
  };
  const int saved_vnp = vnp_enabled;
  vnp_enabled = 1;
  struct Case {
    uint32_t prot;
    const char* line;
  } cases[] = {{1, "getpeername "}, {2, "Winsock getpeername (10057) "}, {4, "Winsock getpeername (10057) "}};
  int faults = 0, bit = 1;
  for (const Case& c : cases) {
    knl_handle_t* h = knl_net_create_handle("PEER", 0, 0, KNL_NET_NO_SBS, nullptr);
    h->prot = c.prot;
    knl_net_full_id_t id, empty;
    knl_net_empty_id(&empty);
    std::memset(&id, 0x5A, sizeof id);
    const size_t before = log.Text().size();
    knl_net_get_partner_id(knl_net_handle_t{h, h->magic}, &id);
    const std::string logged = log.Text().substr(before);
    if (logged.find(c.line) == std::string::npos || (c.prot == 1 && logged.find("Winsock") != std::string::npos) ||
        std::memcmp(&id, &empty, sizeof id) != 0)
      faults |= bit;
    bit <<= 1;
  }
  vnp_enabled = saved_vnp;
  knl_ws_load();
  return faults;
}

TEST(NodeIds, APartnerAddressThatCannotBeHadWritesItsTransportsLine) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(PartnerAddressFailureChecks, nullptr), 0);
}

// A connect to the local VNXnet node takes the node's own entry, found at
// discovery, whatever the nodes known by name; in select mode the link's
// socket is watched for reading as well while it connects.
int VnxLocalConnectChecks(void*) {
  knl_ws_load();
  knl_ws.getnodename_hs = [] { return "LOCALN"; };
  knl_ws.getnodeadd_hs = [](uint16_t* len, uint8_t* addr) {
    *len = 2;
    addr[0] = 0x07;
    addr[1] = 0x04;
    return 0;
  };
  knl_ws.getnodebyname_hs = [](const char*) -> const knl_vnp_nodeent_t* { return nullptr; };  // no node by name
  knl_ws.socket_hs = [](int, int, int) { return socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0); };
  knl_ws.closesocket_hs = [](int s) { return close(s); };
  knl_ws.setsockopt_hs = [](int, int, int, const void*, unsigned) { return 0; };
  knl_ws.ioctlsocket_hs = [](int, long, uint32_t*) { return 0; };
  knl_ws.connect_hs = [](int, const void*, unsigned) {
    knl_set_errno(KNL_WSAEWOULDBLOCK);
    return -1;
  };
  load_vnp();
  if (!vnp_enabled) return 2;
  knl_io_use_event_mode(0);
  Listen();
  g_got.clear();
  const int reading = knl_io_saved_count(0);
  char hello[] = "hi";
  knl_net_handle_t out{};
  knl_net_connect(1, "localn", "OBJ", hello, 2, 2, kSbs, nullptr, &out);
  int faults = 0;
  if (!out.io_han) return 3;  // refused or unreachable
  knl_vnp_sockaddr_t a;
  std::memcpy(&a, out.io_han->vnp_partner, sizeof a);
  if (a.node_addr[0] != 0x07 || a.node_addr[1] != 0x04) faults |= 1;
  if (knl_io_saved_count(0) != reading + 1) faults |= 2;
  // Another node is looked up by its name, and is not there.
  knl_net_handle_t other{};
  knl_net_connect(1, "OTHERN", "OBJ", hello, 2, 4, kSbs, nullptr, &other);
  for (int i = 0; i < 4; ++i) evt_dispatch();
  if (other.io_han || !Has(4) || Find(4)->e.status != KNL_STS_UNREACH) faults |= 4;
  knl_net_close_link(out, 8, kSbs, nullptr);
  for (int i = 0; i < 4; ++i) evt_dispatch();
  // The own node's phase IV entry and name come from that entry too.
  knl_ws.getnodebyaddr_hs = [](const uint8_t*, int, int) -> const knl_vnp_nodeent_t* { return nullptr; };
  knl_net_full_id_t id;
  knl_net_empty_id(&id);
  knl_net_get_phiv(&id, "LocalN");
  knl_net_idcac_clear();
  char names[256] = "";
  knl_net_id_to_name(&id, names, sizeof names);
  if (std::string(names) != "LOCALN") faults |= 8;
  knl_net_idcac_clear();
  knl_ws_load();
  return faults;
}

TEST(NetworkLinks, AConnectToTheLocalVnxnetNodeTakesItsOwnEntry) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(VnxLocalConnectChecks, nullptr), 0);
}

TEST(NetworkLinks, AnEmptyVnxnetMessageEndsTheLinkOnlyWhenItIsDown) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(VnxReadChecks, nullptr), 0);
}

TEST(VnxnetStandIn, TheNodesFileIsReadOnlyWhenItIsARegularFile) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(VnxNodesFileChecks, nullptr), 0);
}

// A stream connect to an object whose queue of connections is full is not
// waited on for good: it fails within a few seconds, and succeeds again
// once the queue has room.
int VnxFullStreamListenerChecks(void*) {
  alarm(20);  // a connect that waits for good ends the child
  const platform::testing::TempDir folder;
  setenv("QBX_VNXNET_DIR", folder.path().c_str(), 1);
  knl_ws_load();
  int lis = knl_ws.socket_hs(KNL_AF_VNXNET_STREAM, KNL_VNP_SOCK_STREAM, 0);
  knl_vnp_sockaddr_t a = {};
  char spec[128];
  std::snprintf(spec, sizeof spec, "%s\"0=QBX_FULL\"", knl_ws.getnodename_hs());
  if (lis < 0 || knl_ws.nodespec_hs(spec, &a) != 0) return 2;
  if (knl_ws.bind_hs(lis, &a, sizeof a) != 0 || knl_ws.listen_hs(lis, 0) != 0) return 3;
  // Raw peers fill the queue.
  sockaddr_un un = {};
  un.sun_family = AF_UNIX;
  std::snprintf(un.sun_path, sizeof un.sun_path, "%s/%s/QBX_FULL", folder.path().c_str(), knl_ws.getnodename_hs());
  std::vector<int> waiting;
  for (int i = 0; i < 64; ++i) {
    int p = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (connect(p, reinterpret_cast<sockaddr*>(&un), sizeof un) != 0) {
      close(p);
      break;
    }
    waiting.push_back(p);
  }
  if (waiting.empty() || waiting.size() == 64) return 4;
  int s = knl_ws.socket_hs(KNL_AF_VNXNET_STREAM, KNL_VNP_SOCK_STREAM, 0);
  const auto start = std::chrono::steady_clock::now();
  const bool refused = knl_ws.connect_hs(s, &a, sizeof a) != 0;
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  knl_ws.closesocket_hs(s);
  if (!refused || took > 5) return 5;
  for (int p : waiting) close(p);
  // Room again: the queued peers are taken off and the connect goes through.
  uint32_t on = 1;
  knl_ws.ioctlsocket_hs(lis, FIONBIO, &on);
  for (int i = 0; i < 128; ++i) {
    const int c = knl_ws.accept_hs(lis, nullptr, nullptr);
    if (c >= 0) knl_ws.closesocket_hs(c);
    else if (knl_get_errno() != KNL_WSAECONNABORTED) break;  // a peer gone without its hello is passed over
  }
  s = knl_ws.socket_hs(KNL_AF_VNXNET_STREAM, KNL_VNP_SOCK_STREAM, 0);
  const bool connected = knl_ws.connect_hs(s, &a, sizeof a) == 0;
  knl_ws.closesocket_hs(s);
  knl_ws.closesocket_hs(lis);
  return connected ? 0 : 6;
}

TEST(VnxnetStandIn, AStreamConnectToAFullListenerEndsWithinItsBound) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(VnxFullStreamListenerChecks, nullptr), 0);
}

// The messages of the trace lines written that hold `text`, oldest first.
std::vector<std::string> TracedLines(const router_test::TraceLog& trace, const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : trace.Messages())
    if (line.find(text) != std::string::npos) out.push_back(line);
  return out;
}

// A socket an accept gives is traced as every socket made for a handle is,
// with its number and event registration, and counted among the active
// sockets.
int AcceptTraceChecks(void*) {
  router_test::TraceLog trace;
  Listen();
  CHECK(knl_net_create_object("ACCTRACE", 1, kSbs, nullptr) == QBX_STS_OK);
  char value[80];
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "ACCTRACE", value, sizeof value);
  g_got.clear();
  const int active = env_node_counters.knlnet_active_sockets;
  const int s = RawPartner(static_cast<unsigned>(std::atoi(value)));
  CHECK(s >= 0);
  SendFrame(s, "cd");
  CHECK(router_test::Pump([] { return Has(1); }, 10));
  const knl_handle_t* link = Find(1)->e.knlhdl.io_han;
  CHECK(link && link->sd >= 0);
  CHECK(env_node_counters.knlnet_active_sockets == active + 1);
  const std::vector<std::string> made = TracedLines(trace, " KNL_NET_CREATE_SOCKET event 0x");
  CHECK(!made.empty());
  const std::string want = "NET: " + std::to_string(link->sd) + " KNL_NET_CREATE_SOCKET event 0x0";
  if (made.back().find(want) == std::string::npos) {
    std::fprintf(stderr, "last socket traced: %s, accepted: %d\n", made.back().c_str(), link->sd);
    return 1;
  }
  close(s);
  knl_net_delete_object("ACCTRACE", 11, kSbs, nullptr);
  router_test::Pump([] { return Has(11); }, 5);
  return 0;
}

TEST(NetworkLinks, AnAcceptedSocketIsTracedAndCountedAsEverySocketMade) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(AcceptTraceChecks, nullptr), 0);
}

// A VNXnet listener's trace names its object: a name that fills the
// address's 16-byte field whole, and no byte behind it.
int VnxListenerTraceChecks(void*) {
  vnp_enabled = 1;
  knl_ws_load();
  knl_ws.socket_hs = [](int, int, int) { return socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0); };
  knl_ws.bind_hs = [](int, const void*, unsigned) { return 0; };
  knl_ws.listen_hs = [](int, int) { return 0; };
  knl_ws.ioctlsocket_hs = [](int, long, uint32_t*) { return 0; };
  router_test::TraceLog trace;
  int faults = 0, bit = 1;
  for (const char* name : {"ABCDEFGHIJKLMNOP", "short", "ABCDEFGHIJKLMNOPQRST"}) {
    knl_handle_t* h = knl_net_create_handle(name, 0, 0, KNL_NET_NO_SBS, nullptr);
    if (knl_net_init_vnp(h) != QBX_STS_OK) faults |= bit;
    std::string upper = std::string(name).substr(0, 16);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::vector<std::string> lines = TracedLines(trace, " VNXnet listener socket, object 0 name ");
    const std::string want = "NET: " + std::to_string(h->sd) + " VNXnet listener socket, object 0 name " + upper;
    if (lines.empty() || lines.back().size() < want.size() ||
        lines.back().compare(lines.back().size() - want.size(), want.size(), want) != 0)
      faults |= bit;
    knl_net_closesocket(h);
    knl_net_delete_handle(h);
    bit <<= 1;
  }
  knl_ws_load();
  return faults;
}

TEST(NetworkLinks, AVnxnetListenersTraceNamesItsWholeObjectNameAndNoMore) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(VnxListenerTraceChecks, nullptr), 0);
}

// VNXnet's discovery ends at the step that fails: without the provider it
// traces only that it found none, a trial socket that cannot be made writes
// only its operator-log line, and only a discovery that reached the local
// node traces and debug-writes its result.
struct DiscoveryRow {
  bool provider;
  int socket_error;    // the trial socket fails with it, when not 0
  int name;            // the local node's name: 0 the provider's, 1 none, 2 empty
  const char* traced;  // the step's own trace line, when it has one
  bool reached_node;   // the result lines are written
  bool enabled;
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}


int DiscoveryStepChecks(void* arg) {
  const DiscoveryRow& r = *static_cast<const DiscoveryRow*>(arg);
  const platform::testing::TempDir folder;
  const std::string debug_file = (folder.path() / "debug.txt").string();
  const int fd = open(debug_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || dup2(fd, 1) < 0) return 64;
  setenv("QBX_NET_DBG", "1", 1);
  setenv("TST_DBG", "1", 1);
  unsetenv("QBX_PREF_PROT");
  unsetenv("QBX_VNXNET_DIR");
  cif_state = 0;
  knl_net_first_call();  // the debug switch; an application looks for no VNXnet
  if (r.provider) setenv("QBX_VNXNET_DIR", folder.path().c_str(), 1);
  knl_ws_load();
  static int socket_error;
  socket_error = r.socket_error;
  if (socket_error)
    knl_ws.socket_hs = [](int, int, int) {
      knl_set_errno(socket_error);
      return -1;
    };
  if (r.name == 1) knl_ws.getnodename_hs = []() -> const char* { return nullptr; };
  if (r.name == 2) knl_ws.getnodename_hs = []() -> const char* { return ""; };
  // What the discovery traces: the trace lines behind this mark.
  router_test::TraceLog trace;
  ERR_TRACE(env_sbs_knl, "discovery row begins");
  load_vnp();
  std::fflush(stdout);
  std::string traced;
  for (const std::string& line : trace.Messages()) traced += line + "\n";
  const size_t mark = traced.rfind("discovery row begins");
  if (mark == std::string::npos) return 128;
  traced.erase(0, mark);
  std::ifstream in(debug_file);
  const std::string debug((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int faults = 0;
  if ((vnp_enabled != 0) != r.enabled || env_node_counters.knlnet_vnp_enabled != (r.enabled ? 1u : 0u)) faults |= 1;
  if (r.traced && Count(traced, r.traced) != 1) faults |= 2;
  const size_t results = r.reached_node ? 1 : 0;
  if (Count(traced, "load_vnp() - VNP ") != results || Count(debug, "LoadLibraries ") != results) faults |= 4;
  if (r.reached_node &&
      (Count(traced, r.enabled ? "load_vnp() - VNP loaded" : "load_vnp() - VNP not available") != 1 ||
       Count(debug, r.enabled ? "LoadLibraries OK\n" : "LoadLibraries failed\n") != 1))
    faults |= 8;
  // The local node's entry names the local node, with the address the
  // provider gives; a discovery without a local node keeps no name.
  if (r.enabled && (!g_knlnet_local_name[0] || g_knlnet_nodeent.n_name != g_knlnet_local_name ||
                    g_knlnet_nodeent.n_addrtype != 0 || g_knlnet_nodeent.n_length != 2))
    faults |= 16;
  if (!r.enabled && g_knlnet_local_name[0]) faults |= 32;
  if (faults) std::fprintf(stderr, "traced:\n%s\ndebug:\n%s\n", traced.c_str(), debug.c_str());
  knl_ws_load();
  return faults;
}

// The first call's steps are routines of their own: loading the socket
// library answers its version, the auxiliary transports find VNXnet and
// choose the poll mode, and caching the local node answers 0 or -1.
int FirstCallStepChecks(void*) {
  const platform::testing::TempDir folder;
  router_test::TraceLog trace;
  int faults = 0;
  knl_ws = knl_ws_table_t{};
  setenv("QBX_VNXNET_DIR", folder.path().c_str(), 1);
  if (knl__WSAStartup() != 0x0202 || !knl_ws.socket_hs || !knl_ws.getnodename_hs ||
      env_node_counters.knlws_wversion != 0x0202 || std::strcmp(g_knlws_description, "POSIX sockets") != 0 ||
      TracedLines(trace, "NET:loaded POSIX sockets").empty())
    faults |= 1;
  if (knlnet__cache_local_node_data() != 0 || !g_knlnet_local_name[0]) faults |= 2;
  const knl_ws_table_t provider = knl_ws;
  knl_ws.getnodename_hs = []() -> const char* { return nullptr; };
  if (knlnet__cache_local_node_data() != -1 || g_knlnet_local_name[0]) faults |= 4;
  knl_ws = provider;
  g_net_transports[0] = 1, g_net_transports[1] = 2, g_net_transports[2] = 0;
  knl_io_use_event_mode(0);
  knl_net_init_aux_transports();
  if (!vnp_enabled || !knl_io_event_mode() || env_node_counters.knlws_using_ws2_events != 1 ||
      TracedLines(trace, "NET:knl_net_init_aux_transports").empty())
    faults |= 8;
  knl_ws_load();
  return faults;
}

TEST(NetworkStart, TheFirstCallsStepsAreRoutinesOfTheirOwn) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(FirstCallStepChecks, nullptr), 0);
}

TEST(VnxnetStandIn, DiscoveryEndsAtTheStepThatFails) {
  router_test::StartKernel();
  const DiscoveryRow rows[] = {
      {false, 0, 0, "NET:WSAEnumProtocols() VNXnet not found", false, false},
      {true, KNL_WSAEMFILE, 0, nullptr, false, false},
      {true, KNL_WSAENOBUFS, 0, nullptr, false, false},
      {true, 0, 1, "NET: getnodename_hs() == NULL - no ZQSOCK?", true, false},
      {true, 0, 2, "NET: getnodename_hs() != NULL, strlen == 0, Vnet not started?", true, false},
      {true, 0, 0, nullptr, true, true},
  };
  int row = 0;
  for (const DiscoveryRow& r : rows)
    EXPECT_EQ(router_test::RunInChild(DiscoveryStepChecks, const_cast<DiscoveryRow*>(&r)), 0) << "row " << row++;
}

// The network layer's first call under the settings of a process: the base
// port, the transport preference, VNXnet and the I/O poll mode by role.
struct FirstCallRow {
  const char* pref;  // QBX_PREF_PROT, or null when unset
  const char* net_port;  // NET_PORT, or null when unset
  int role;
  bool provider;      // the VNXnet provider is there
  bool ws2_events;    // QBX_USE_WINSOCK2_EVENTS set
  int32_t transports[3];
  uint16_t base;
  int tcp, vnp, event_mode;
  const char* stop;   // the orderly stop's text, or null
};

int FirstCallChecks(void* arg) {
  const FirstCallRow& r = *static_cast<const FirstCallRow*>(arg);
  const platform::testing::TempDir folder;
  for (const char* name : {"QBX_PREF_PROT", "NET_PORT", "QBX_VNXNET_DIR", "QBX_USE_WINSOCK2_EVENTS", "QBXOBJ"})
    unsetenv(name);
  if (r.pref) setenv("QBX_PREF_PROT", r.pref, 1);
  if (r.net_port) setenv("NET_PORT", r.net_port, 1);
  if (r.provider) setenv("QBX_VNXNET_DIR", folder.path().c_str(), 1);
  if (r.ws2_events) setenv("QBX_USE_WINSOCK2_EVENTS", "1", 1);
  knl_io_use_event_mode(0);
  cif_state = r.role;
  std::string stopped;
  try {
    knl_net_first_call();
  } catch (const router_test::KnlFatal& e) {
    stopped = e.what();
  }
  cif_state = 0;
  int faults = 0;
  if (stopped != (r.stop ? r.stop : "")) faults |= 1;
  if (r.stop) return faults;
  if (!std::equal(r.transports, r.transports + 3, g_net_transports)) faults |= 2;
  if (net_qbx_port != r.base) faults |= 4;
  if (tcp_enabled != r.tcp || vnp_enabled != r.vnp) faults |= 8;
  if (knl_io_event_mode() != r.event_mode ||
      env_node_counters.knlws_using_ws2_events != static_cast<uint16_t>(r.event_mode))
    faults |= 16;
  // An object's TCP listener tries the base port + 1 first.
  static uint32_t first_port;
  first_port = 0;
  knl_ws.bind_hs = [](int, const void* a, unsigned) {
    if (!first_port) first_port = ntohs(static_cast<const sockaddr_in*>(a)->sin_port);
    return 0;
  };
  knl_ws.listen_hs = [](int, int) { return 0; };
  knl_handle_t* h = knl_net_create_handle("FIRSTCALL", 0, 0, KNL_NET_NO_SBS, nullptr);
  if (knl_net_init_tcp_inet(h) != QBX_STS_OK || first_port != r.base + 1u) faults |= 32;
  knl_net_closesocket(h);
  knl_net_delete_handle(h);
  knl_ws_load();
  return faults;
}

TEST(NetworkStart, TheFirstCallTakesThePortThePreferenceAndTheModeFromTheProcess) {
  router_test::StartKernel();
  const char* const kStop = "Neither TCP/IP nor VNXnet enabled, check your network setup";
  const FirstCallRow rows[] = {
      {nullptr, nullptr, 3, false, false, {2, 1, 0}, 46000, 1, 0, 0, nullptr},
      {nullptr, "", 3, false, false, {2, 1, 0}, 50000, 1, 0, 0, nullptr},
      {"QBX_TCP_FIRST", "any text", 0, false, false, {2, 1, 0}, 50000, 1, 0, 0, nullptr},
      {"QBX_TCP_ONLY", nullptr, 3, true, false, {2, 0, 0}, 46000, 1, 0, 0, nullptr},
      {"qbx_vnp_first", nullptr, 3, true, false, {1, 2, 0}, 46000, 1, 1, 1, nullptr},
      {"QBX_VNP_ONLY", nullptr, 3, true, false, {1, 0, 0}, 46000, 0, 1, 1, nullptr},
      {"QBX_TCP_FRIST", nullptr, 3, true, false, {2, 0, 0}, 46000, 1, 0, 0, nullptr},
      {"QBX_TCP_ONLY", nullptr, 3, false, true, {2, 0, 0}, 46000, 1, 0, 1, nullptr},
      // An application never looks for VNXnet and stays in the select mode.
      {"QBX_VNP_FIRST", nullptr, 0, true, true, {1, 2, 0}, 46000, 1, 0, 0, nullptr},
      // The network daemon neither.
      {"QBX_VNP_FIRST", nullptr, 4, true, false, {1, 2, 0}, 46000, 1, 0, 0, nullptr},
      {"QBX_VNP_ONLY", nullptr, 3, false, false, {1, 0, 0}, 46000, 0, 0, 0, kStop},
      {"QBX_VNP_ONLY", nullptr, 0, false, false, {1, 0, 0}, 46000, 0, 0, 0, nullptr},
  };
  for (const FirstCallRow& r : rows)
    EXPECT_EQ(router_test::RunInChild(FirstCallChecks, const_cast<FirstCallRow*>(&r)), 0)
        << (r.pref ? r.pref : "(unset)") << " NET_PORT " << (r.net_port ? r.net_port : "(unset)") << " role "
        << r.role << (r.provider ? " with VNXnet" : "");
}

// Socket options that cannot be set: no-delay writes its line each time;
// each buffer size writes its line once in the process, and every failure
// is traced.
int SocketOptionChecks(void*) {
  OperatorLog log;
  if (!log.ok) return 2;
  router_test::TraceLog trace(log.file);
  knl_ws.setsockopt_hs = [](int, int, int, const void*, unsigned) {
    errno = ENOBUFS;
    return -1;
  };
  for (int i = 0; i < 2; ++i) {
    knl_net_set_buf(3);
    knl_net_tcp_nodelay(3);
  }
  knl_ws_load();
  const std::string text = log.Entries();
  auto count = [&text](const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  const std::string snd = "setsockopt(SO_SNDBUF 65536) errno " + std::to_string(ENOBUFS) + " " + std::strerror(ENOBUFS);
  const std::string rcv = "setsockopt(SO_RCVBUF 65536) errno " + std::to_string(ENOBUFS) + " " + std::strerror(ENOBUFS);
  int faults = 0;
  if (count(snd) != 1) faults |= 1;
  if (count(rcv) != 1) faults |= 2;
  if (count("Set socket TCP_NODELAY \n") != 2) faults |= 4;
  if (TracedLines(trace, snd).size() < 2 || TracedLines(trace, rcv).size() < 2) faults |= 8;
  return faults;
}

TEST(NetworkStart, ABufferSizeThatCannotBeSetIsLoggedOncePerOption) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(SocketOptionChecks, nullptr), 0);
}

TEST(VnxnetStandIn, AcceptWaitingForASilentPeerHoldsNoOtherSocketCall) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(SilentVnxPeerChecks, nullptr), 0);
}

}  // namespace
