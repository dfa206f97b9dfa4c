// IPC: an application finds a stand-in router engine through the shared
// parameters and exchanges messages with it; each side learns of the
// other's loss; malformed headers end only their connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/api_chan.h"
#include "router/lib/api/api.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_sock.h"
#include "router/lib/kernel/knl_thr.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/tests/net_fixture.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "platform/testing/testing.h"

extern "C" void api_acp_startup(void);

namespace {

constexpr int kSbs = env_sbs_zyq;
constexpr int kRequest = 20, kReply = 21;

std::vector<std::string> g_msgs;
std::vector<int32_t> g_lost;
std::vector<std::string> g_events;  // messages and losses, as posted

qbx_status_t OnMessage(int32_t, int32_t evtcod, void* msg, int32_t len) {
  g_msgs.push_back(std::to_string(evtcod) + ":" + std::string(static_cast<char*>(msg), static_cast<size_t>(len)));
  g_events.push_back(g_msgs.back());
  return QBX_STS_OK;
}
qbx_status_t OnLost(int32_t, int32_t, void* msg, int32_t) {
  g_lost.push_back(*static_cast<int32_t*>(msg));
  g_events.push_back("lost " + std::to_string(g_lost.back()));
  return QBX_STS_OK;
}

void ListenOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  evt_listen(kSbs, kRequest, OnMessage);
  evt_listen(kSbs, kReply, OnMessage);
  evt_listen(env_sbs_ipc, IPC_EVT_LOST, OnLost);
  ipc_allow_event(kSbs, kRequest);
  ipc_allow_event(kSbs, kReply);
}

// The engine: publishes its IPC handle, answers each request (body: the
// sender's handle, a blank and a text) with "re:" and the text.
int Engine(void*) {
  knl_ipc_last_call();  // not the application's endpoint
  evt_dispatch();
  ipc_first_call();
  knl_store_pid_in_shmem("acp_pid", ENV_PRM_CLASS_GROUP, knl_get_my_pid());
  char v[32];
  std::snprintf(v, sizeof v, "%u", ipc_get_handle());
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", v);
  std::snprintf(v, sizeof v, "%u", ipc_get_lock());
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "acp_ipclock", v);
  size_t answered = 0;
  router_test::Pump([&] {
    for (; answered < g_msgs.size(); ++answered) {
      std::string m = g_msgs[answered];
      size_t blank = m.find(' ');
      uint32_t to = static_cast<uint32_t>(std::stoul(m.substr(3, blank - 3)));
      std::string reply = "re:" + m.substr(blank + 1);
      // A full output queue is tried again on a later pass.
      if (ipc_send(kSbs, kReply, reply.data(), static_cast<uint32_t>(reply.size()), 1, to, 0) == IPC_STS_EAGAIN)
        break;
    }
    return !g_lost.empty();
  }, 20);
  return 0;
}

TEST(Ipc, ApplicationFindsTheEngineThroughSharedParametersAndTheyExchangeMessages) {
  router_test::StartKernel();
  ListenOnce();
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", "");
  pid_t engine = fork();
  if (engine == 0) _exit(Engine(nullptr));
  ipc_first_call();
  char hdl[32] = "", lock[32] = "", pidtext[80] = "";
  ASSERT_TRUE(router_test::Pump([&] {
    env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", hdl, sizeof hdl);
    return hdl[0] != '\0';
  }));
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "acp_ipclock", lock, sizeof lock);
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "acp_pid", pidtext, sizeof pidtext);
  uint32_t acp = static_cast<uint32_t>(std::strtoul(pidtext, nullptr, 10));
  EXPECT_EQ(acp, static_cast<uint32_t>(engine));
  EXPECT_EQ(knl_shmem_pid_exist(acp, pidtext), 1);
  uint32_t h = static_cast<uint32_t>(std::strtoul(hdl, nullptr, 10));
  EXPECT_GE(h, 40000u);
  EXPECT_NE(h, ipc_get_handle());

  g_msgs.clear();
  g_lost.clear();
  std::string body = std::to_string(ipc_get_handle()) + " hello";
  ASSERT_EQ(ipc_send(kSbs, kRequest, body.data(), static_cast<uint32_t>(body.size()), 0, h,
                     static_cast<uint32_t>(std::atoi(lock))),
            QBX_STS_OK);
  // A body of exactly the maximum travels too.
  std::string big = std::to_string(ipc_get_handle()) + " ";
  big += std::string(IPC_MAX_BODY - big.size(), 'b');
  ASSERT_EQ(ipc_send(kSbs, kRequest, big.data(), static_cast<uint32_t>(big.size()), 0, h, 0), QBX_STS_OK);
  ASSERT_TRUE(router_test::Pump([] { return g_msgs.size() >= 2; }));
  EXPECT_EQ(g_msgs[0], "21:re:hello");
  EXPECT_EQ(g_msgs[1].size(), 3 + 3 + IPC_MAX_BODY - (std::to_string(ipc_get_handle()).size() + 1));

  // The engine goes away: the application hears of it with its handle.
  kill(engine, SIGKILL);
  waitpid(engine, nullptr, 0);
  ASSERT_TRUE(router_test::Pump([] { return !g_lost.empty(); }));
  EXPECT_EQ(g_lost[0], static_cast<int32_t>(h));
  EXPECT_EQ(ipc_send(kSbs, kRequest, "x", 1, 0, h, 0), IPC_STS_CONNECT);
}

// Whether the messages and losses posted are `want`, in order; the posted
// ones are written to the error output when not.
bool PostedAre(const std::vector<std::string>& want) {
  if (g_events == want) return true;
  for (const std::string& e : g_events) std::fprintf(stderr, "posted: %s\n", e.c_str());
  return false;
}

// An IPC endpoint of the calling child's own: connections left waiting on
// it go with the child, not to the next test.
void OwnEndpoint() {
  knl_ipc_last_call();
  evt_dispatch();
  ipc_first_call();
}

// The handle a raw client of this process names as its own: the own
// listener's port.
int32_t OwnHandle() { return static_cast<int32_t>(ipc_get_handle()); }

// Connects to the own IPC listener as a raw local client.
int RawClient() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(ipc_get_handle()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  return s;
}

TEST(Ipc, HeadersAnnouncingTooMuchOrAnUnknownEventEndOnlyTheirConnection) {
  router_test::StartKernel();
  ListenOnce();
  ipc_first_call();
  struct Case {
    uint32_t msglen;
    int32_t sbs;
    uint32_t evt;
  } cases[] = {{IPC_MAX_BODY + 1, kSbs, kRequest}, {0xFFFFFFF0u, kSbs, kRequest}, {0, kSbs, kRequest},
               {4, 99, kRequest}, {4, kSbs, 60}};
  for (const Case& c : cases) {
    int s = RawClient();
    ASSERT_GE(s, 0);
    ipc_msg_hdr_t hdr{static_cast<int32_t>(c.msglen + 20), OwnHandle(), 0, c.sbs, c.evt, c.msglen};
    ASSERT_EQ(send(s, &hdr, sizeof hdr, 0), static_cast<long>(sizeof hdr));
    char byte;
    bool closed = false;
    router_test::Pump([&] {
      closed = recv(s, &byte, 1, MSG_DONTWAIT) == 0;
      return closed;
    }, 5);
    EXPECT_TRUE(closed) << c.msglen << " " << c.sbs << " " << c.evt;
    close(s);
  }
  // A well-formed message split over two sends is still delivered.
  g_msgs.clear();
  int s = RawClient();
  ipc_msg_hdr_t hdr{24, OwnHandle(), 0, kSbs, kRequest, 4};
  send(s, &hdr, 10, 0);
  router_test::Pump([] { return false; }, 0.1);
  send(s, reinterpret_cast<char*>(&hdr) + 10, sizeof hdr - 10, 0);
  send(s, "abcd", 4, 0);
  ASSERT_TRUE(router_test::Pump([] { return !g_msgs.empty(); }));
  EXPECT_EQ(g_msgs[0], "20:abcd");
  close(s);
}

// Bytes given as hex text.
std::string Hex(const char* text) {
  std::string out;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
    p += 2;
  }
  return out;
}

// Whether the endpoint ends the connection `s` within a few seconds.
bool ClosedByEndpoint(int s) {
  char byte;
  return router_test::Pump([&] { return recv(s, &byte, 1, MSG_DONTWAIT) == 0; }, 5);
}

// Whether the endpoint still serves the open connection `s`: a message sent
// on it is delivered.
bool StillServes(int s) {
  g_msgs.clear();
  ipc_msg_hdr_t hdr{24, OwnHandle(), 0, kSbs, kRequest, 4};
  send(s, &hdr, sizeof hdr, 0);
  send(s, "live", 4, 0);
  return router_test::Pump([] { return !g_msgs.empty(); }, 5) && g_msgs[0] == "20:live";
}

// A stream of messages cut at many places: pieces that end inside a
// header or a body, pieces that hold several messages, bodies longer than
// one receive takes in. Each message is posted whole and in order, and a
// bad header behind good messages in the same piece ends the connection
// only after they are posted.
// Whether bytes can be read from `s` within `ms` milliseconds.
bool Readable(int s, int ms) {
  pollfd p{s, POLLIN, 0};
  return poll(&p, 1, ms) == 1 && (p.revents & POLLIN);
}

// A blocking send of an application is written at once while it runs no
// kernel threads; once they run it is only queued, and the next pass of
// the poll loop writes it.
int BlockingSendChecks(void*) {
  const int lis = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  socklen_t alen = sizeof a;
  if (lis < 0 || bind(lis, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(lis, 4) != 0 ||
      getsockname(lis, reinterpret_cast<sockaddr*>(&a), &alen) != 0)
    return 10;
  const uint32_t port = ntohs(a.sin_port);
  ipc_first_call();
  const bool threads_before = __atomic_load_n(&g_knl_thr_init_flag, __ATOMIC_ACQUIRE) != 0;
  int peer = -1;
  char buf[64];
  if (!threads_before) {
    if (ipc_send(kSbs, kRequest, "now", 3, 0, port, 0) != QBX_STS_OK) return 11;
    peer = accept(lis, nullptr, nullptr);
    if (peer < 0 || !Readable(peer, 0)) return 12;
    if (recv(peer, buf, sizeof buf, 0) != static_cast<long>(sizeof(ipc_msg_hdr_t) + 3)) return 13;
  }
  knl_thr_first_call();
  if (ipc_send(kSbs, kRequest, "queued", 6, 0, port, 0) != QBX_STS_OK) return 15;
  if (peer < 0) peer = accept(lis, nullptr, nullptr);
  if (peer < 0) return 17;
  if (Readable(peer, 0)) return 18;  // written at once
  knl_io_poll(0);
  if (!Readable(peer, 5000)) return 19;
  const long n = recv(peer, buf, sizeof buf, 0);
  if (n != static_cast<long>(sizeof(ipc_msg_hdr_t) + 6) || std::string(buf + sizeof(ipc_msg_hdr_t), 6) != "queued") return 20;
  return 0;
}

TEST(Ipc, ABlockingSendIsLeftToThePollLoopOnceKernelThreadsRun) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(BlockingSendChecks, nullptr), 0);
}

// A loopback listener standing for a peer's; its port is the handle the
// peer names as its own. -1 when it cannot be made.
int LoopbackListener(uint32_t& port, int receive_buffer = 0) {
  const int lis = socket(AF_INET, SOCK_STREAM, 0);
  if (lis < 0) return -1;
  if (receive_buffer > 0) setsockopt(lis, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t alen = sizeof a;
  if (bind(lis, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(lis, 4) != 0 ||
      getsockname(lis, reinterpret_cast<sockaddr*>(&a), &alen) != 0) {
    close(lis);
    return -1;
  }
  port = ntohs(a.sin_port);
  return lis;
}

// The last call flushes what each connection has not sent yet, but a peer
// that reads nothing more does not hold the process's end: each blocking
// send of the flush ends after the flush's wait without progress.
int LastCallWithAPeerThatReadsNothing(void*) {
  uint32_t port = 0;
  const int lis = LoopbackListener(port, 4096);
  if (lis < 0) return 10;
  ipc_first_call();
  knl_thr_first_call();  // sends are queued and written by the poll loop
  std::vector<char> body(60000, 'x');
  int peer = -1;
  int refused = 0;
  for (int i = 0; i < 4000 && refused < 50; ++i) {
    if (ipc_send(kSbs, kRequest, body.data(), static_cast<uint32_t>(body.size()), 1, port, 0) == QBX_STS_OK)
      refused = 0;
    else
      ++refused;
    if (peer < 0 && Readable(lis, 0)) peer = accept(lis, nullptr, nullptr);
    knl_io_poll(0);
  }
  if (peer < 0) return 11;
  if (refused < 50) return 12;  // the connection never filled up
  knl_ipc_last_flush_wait_ms = 200;
  // A last call that hangs is left behind: the child ends without it.
  std::promise<void> done;
  std::future<void> ended = done.get_future();
  std::thread([&done] {
    knl_ipc_last_call();
    done.set_value();
  }).detach();
  if (ended.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return 13;
  close(peer);
  close(lis);
  return 0;
}

TEST(Ipc, TheLastCallsFlushEndsWhenThePeerReadsNothingMore) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(LastCallWithAPeerThatReadsNothing, nullptr), 0);
}

// The first message on an accepted connection says who the peer is; a
// send to that peer then goes back on the same connection, and nothing
// connects to the peer's listener. When the peer closes its end, its loss
// is posted with its handle and the connection's handle is released.
int AcceptedConnectionServesThePeer(void*) {
  OwnEndpoint();
  g_msgs.clear();
  g_lost.clear();
  // The peer's listener: the handle it names as its own.
  uint32_t port = 0;
  const int lis = LoopbackListener(port);
  if (lis < 0) return 10;
  const int32_t peer = static_cast<int32_t>(port);
  const uint32_t handles = env_node_counters.knlnet_create_handle;
  const int s = RawClient();
  if (s < 0) return 11;
  const ipc_msg_hdr_t hdr{24, peer, 0, kSbs, kRequest, 4};
  send(s, &hdr, sizeof hdr, 0);
  send(s, "ping", 4, 0);
  if (!router_test::Pump([] { return !g_msgs.empty(); }, 5) || g_msgs[0] != "20:ping") return 12;
  if (env_node_counters.knlnet_create_handle != handles + 1) return 13;
  if (ipc_send(kSbs, kReply, "pong", 4, 1, static_cast<uint32_t>(peer), 0) != QBX_STS_OK) return 14;
  if (!router_test::Pump([&] { return Readable(s, 0); }, 5)) return 15;
  char buf[64];
  if (recv(s, buf, sizeof buf, 0) != static_cast<long>(sizeof(ipc_msg_hdr_t) + 4)) return 16;
  ipc_msg_hdr_t got;
  std::memcpy(&got, buf, sizeof got);
  if (got.pdu_len != 24 || got.sndpid != OwnHandle() || got.sndref != 0 || got.sbs != kSbs ||
      got.evtcod != kReply || got.msglen != 4 || std::string(buf + sizeof got, 4) != "pong")
    return 17;
  if (Readable(lis, 0) || env_node_counters.knlnet_create_handle != handles + 1) return 18;
  close(s);
  if (!router_test::Pump([] { return !g_lost.empty(); }, 5) || g_lost != std::vector<int32_t>{peer}) return 19;
  if (!router_test::Pump([&] { return env_node_counters.knlnet_create_handle == handles; }, 5)) return 20;
  close(lis);
  return 0;
}

TEST(Ipc, ASendToAPeerThatConnectedGoesBackOnItsConnection) {
  router_test::StartKernel();
  ListenOnce();
  EXPECT_EQ(router_test::RunInChild(AcceptedConnectionServesThePeer, nullptr), 0);
}

TEST(Ipc, MessagesCutAnywhereArePostedWholeAndInOrder) {
  router_test::StartKernel();
  ListenOnce();
  ipc_first_call();
  const size_t sizes[] = {1, 23, 24, 25, 300, 16383, 16384, 16385, 40000, IPC_MAX_BODY, 2, 1};
  std::string stream;
  std::vector<size_t> ends;  // where each message ends in the stream
  std::vector<std::string> want;
  for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
    std::string body(sizes[i], static_cast<char>('a' + i));
    body[0] = static_cast<char>('A' + i);
    body[body.size() - 1] = static_cast<char>('0' + i % 10);
    const ipc_msg_hdr_t hdr{static_cast<int32_t>(body.size() + 20), OwnHandle(), 0, kSbs, kRequest,
                            static_cast<uint32_t>(body.size())};
    stream.append(reinterpret_cast<const char*>(&hdr), sizeof hdr);
    stream += body;
    ends.push_back(stream.size());
    want.push_back("20:" + body);
  }
  struct Cut {
    const char* name;
    size_t piece;
  } cuts[] = {{"whole", stream.size()}, {"pieces of 7", 7}, {"pieces of 4096", 4096}, {"pieces of 20000", 20000},
              {"pieces of 16408", 16408}};
  for (const Cut& c : cuts) {
    g_msgs.clear();
    int s = RawClient();
    ASSERT_GE(s, 0);
    for (size_t at = 0; at < stream.size();) {
      const size_t n = std::min(c.piece, stream.size() - at);
      ASSERT_EQ(send(s, stream.data() + at, n, 0), static_cast<long>(n)) << c.name;
      at += n;
      // The endpoint has read this piece (a readiness pass after the send)
      // and posted every message that it completes.
      const size_t whole = static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), at) - ends.begin());
      const uint32_t passes = env_node_counters.knlipc_activity;
      ASSERT_TRUE(router_test::Pump(
          [&] { return env_node_counters.knlipc_activity != passes && g_msgs.size() >= whole; }, 10))
          << c.name << " at " << at;
    }
    ASSERT_EQ(g_msgs.size(), want.size()) << c.name;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(g_msgs[i] == want[i]) << c.name << " message " << i;
    EXPECT_TRUE(StillServes(s)) << c.name;
    close(s);
  }

  // Good messages and then a bad header, in one piece.
  g_msgs.clear();
  int s = RawClient();
  ASSERT_GE(s, 0);
  std::string piece = stream.substr(0, ends[4]);
  const ipc_msg_hdr_t bad{28, OwnHandle(), 0, kSbs, kRequest, IPC_MAX_BODY + 1};
  piece.append(reinterpret_cast<const char*>(&bad), sizeof bad);
  piece += stream.substr(0, ends[0]);
  ASSERT_EQ(send(s, piece.data(), piece.size(), 0), static_cast<long>(piece.size()));
  EXPECT_TRUE(ClosedByEndpoint(s));
  ASSERT_EQ(g_msgs.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(g_msgs[i] == want[i]) << "message " << i;
  close(s);
}

// A peer names events that it may not send: the kernel's own (whose bodies
// hold handle addresses and, for the journal's write completion, a routine
// to call), IPC's own, and events nobody opened to other processes.
int HostileEvents(void*) {
  OwnEndpoint();
  g_msgs.clear();
  const std::string cases[] = {
      // Seen in the field: subsystem 16, event 28, body of one byte.
      Hex("776f726c 64010003 66780000 10000000 1c000000 01000000 00"),
  };
  struct Forged {
    int32_t sbs;
    uint32_t evt;
  } forged[] = {{env_sbs_knl, 19}, {env_sbs_knl, 27}, {env_sbs_knl, 29}, {env_sbs_knl, 1},
                {env_sbs_ipc, IPC_EVT_CONNECT_REQ}, {env_sbs_ipc, IPC_EVT_LOST}, {env_sbs_ipc, IPC_EVT_DRAINED},
                {kSbs, kRequest + 2}, {env_sbs_evt, kRequest}};
  std::vector<std::string> messages(std::begin(cases), std::end(cases));
  for (const Forged& f : forged) {
    ipc_msg_hdr_t hdr{28, OwnHandle(), 0, f.sbs, f.evt, 8};
    std::string m(reinterpret_cast<char*>(&hdr), sizeof hdr);
    m += "AAAAAAAA";
    messages.push_back(m);
  }
  int n = 0;
  for (const std::string& m : messages) {
    ++n;
    int s = RawClient();
    if (s < 0) return 100 + n;
    send(s, m.data(), m.size(), 0);
    bool closed = ClosedByEndpoint(s);
    close(s);
    if (!closed) return 200 + n;
  }
  if (!g_msgs.empty()) return 3;
  // An event opened to other processes still comes through.
  int s = RawClient();
  bool heard = StillServes(s);
  close(s);
  return heard ? 0 : 4;
}

TEST(Ipc, OnlyEventsOpenedToOtherProcessesAreTakenFromThem) {
  router_test::StartKernel();
  ListenOnce();
  EXPECT_EQ(router_test::RunInChild(HostileEvents, nullptr), 0);
  // Opening a kernel or IPC event to other processes is refused.
  EXPECT_THROW(ipc_allow_event(env_sbs_knl, 28), router_test::KnlFatal);
  EXPECT_THROW(ipc_allow_event(env_sbs_ipc, IPC_EVT_LOST), router_test::KnlFatal);
  EXPECT_EQ(knl_ipc_event_allowed(env_sbs_knl, 28), 0);
  EXPECT_EQ(knl_ipc_event_allowed(kSbs, kRequest), 1);
  EXPECT_EQ(knl_ipc_event_allowed(kSbs, 60), 0);
  EXPECT_EQ(knl_ipc_event_allowed(-1, kRequest), 0);
}

int g_connect_requests = 0;
qbx_status_t CountConnectRequest(int32_t, int32_t, void*, int32_t) {
  ++g_connect_requests;
  return QBX_STS_OK;
}

// Opens `n` connections to the port and keeps them until its parent ends it;
// writes a byte to `done` (when given) once all are open.
pid_t Flooder(uint32_t port, int n, int done = -1) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // goes with the endpoint, however it ends
  rlimit r{};
  getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_NOFILE, &r);
  std::vector<int> open;
  for (int i = 0; i < n; ++i) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) break;
    open.push_back(s);
  }
  if (done >= 0) (void)!write(done, "x", 1);
  pause();
  _exit(0);
}

// An endpoint that runs out of descriptors rests its listener instead of
// being woken for the same waiting connection again and again, and keeps
// serving the connection it has.
int OutOfDescriptors(void*) {
  OwnEndpoint();
  int s = RawClient();
  if (s < 0) return 2;
  // Accepted, and its sender known (the check of the sender's handle needs
  // a descriptor).
  if (!StillServes(s)) return 6;
  // No room for more descriptors. (A timer once before: the sanitizers
  // check its clock's type with a pipe, which there is no descriptor for
  // later.)
  uint32_t id = 0;
  tim_set_timer(kSbs, kReply, nullptr, 0, 60, &id);
  tim_cancel_timer(id);
  rlimit r{};
  getrlimit(RLIMIT_NOFILE, &r);
  int highest = 0;
  for (int d = 0; d < 4096; ++d)
    if (fcntl(d, F_GETFD) != -1) highest = d;
  r.rlim_cur = static_cast<rlim_t>(highest + 1);
  if (setrlimit(RLIMIT_NOFILE, &r) != 0) return 3;
  while (open("/dev/null", O_RDONLY | O_CLOEXEC) >= 0) {
  }
  pid_t flooder = Flooder(ipc_get_handle(), 20);
  evt_listen(env_sbs_ipc, IPC_EVT_CONNECT_REQ, CountConnectRequest);
  g_connect_requests = 0;
  router_test::Pump([] { return false; }, 1.5);
  int woken = g_connect_requests;
  bool heard = StillServes(s);
  kill(flooder, SIGKILL);
  waitpid(flooder, nullptr, 0);
  close(s);
  if (woken > 5) return 4;
  return heard ? 0 : 5;
}

TEST(Ipc, AnEndpointOutOfDescriptorsRestsItsListenerAndServesWhatItHas) {
  router_test::StartKernel();
  ListenOnce();
  EXPECT_EQ(router_test::RunInChild(OutOfDescriptors, nullptr), 0);
}

// More connections than an endpoint has handles for: the rest are closed as
// they come, and the endpoint goes on serving. (The handle table is filled
// up to a few entries first, so that a short flood reaches its end.)
int Flood(void*) {
  OwnEndpoint();
  int first = RawClient();
  if (first < 0) return 2;
  router_test::Pump([] { return false; }, 0.2);
  std::vector<knl_handle_t*> fillers;
  while (env_node_counters.knlnet_create_handle < KNL_IO_MAX_HANDLES - 24)
    fillers.push_back(knl_net_create_handle("filler", 0, 0, KNL_NET_NO_SBS, nullptr));
  int done[2];
  if (pipe(done) != 0) return 5;
  pid_t flooder = Flooder(ipc_get_handle(), 60, done[1]);
  auto open_ipc = [] {
    int n = 0;
    for (knl_queue_t* q = knl_queue_next(&io_han_queue); q != &io_han_queue; q = knl_queue_next(q)) {
      auto* h = reinterpret_cast<knl_handle_t*>(q);
      if (h->objname && !std::strcmp(h->objname, "IPC") && h->sd != -1) ++n;
    }
    return n;
  };
  int before = open_ipc();
  // The endpoint takes connections until its handles run short, then
  // refuses the rest of the flood.
  char byte;
  fcntl(done[0], F_SETFL, O_NONBLOCK);
  bool flood_done = router_test::Pump([&] { return read(done[0], &byte, 1) == 1; }, 30);
  router_test::Pump([] { return false; }, 0.5);
  int taken = open_ipc() - before;
  uint32_t live = env_node_counters.knlnet_create_handle;
  bool heard = StillServes(first);
  kill(flooder, SIGKILL);
  waitpid(flooder, nullptr, 0);
  close(first);
  for (knl_handle_t* h : fillers) knl_net_delete_handle(h);
  if (!flood_done) return 6;
  if (live >= KNL_IO_MAX_HANDLES || taken < 1) return 3;
  return heard ? 0 : 4;
}

TEST(Ipc, ConnectionsBeyondTheLimitAreRefusedAndTheEndpointGoesOn) {
  router_test::StartKernel();
  ListenOnce();
  EXPECT_EQ(router_test::RunInChild(Flood, nullptr), 0);
}

// The local-domain transport: handles are process ids, and the first
// message's sender must be the process at the other end of the socket.
int UnixChecks(void*) {
  knl_ipc_last_call();
  evt_dispatch();
  setenv("QBX_IPC_PROTOCOL", "UNIX", 1);
  ipc_first_call();
  if (ipc_get_handle() != knl_get_my_pid()) return 10;
  g_msgs.clear();
  auto raw = [](int32_t sndpid) {
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "/qbx/qbx_ipc_sock_%d", static_cast<int>(getpid()));
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
    ipc_msg_hdr_t hdr{24, sndpid, 0, kSbs, kRequest, 4};
    send(s, &hdr, sizeof hdr, 0);
    send(s, "abcd", 4, 0);
    return s;
  };
  // A sender that names another process is cut off.
  int forged = raw(1);
  if (forged < 0) return 11;
  char byte;
  bool closed = router_test::Pump([&] { return recv(forged, &byte, 1, MSG_DONTWAIT) == 0; }, 5);
  close(forged);
  if (!closed || !g_msgs.empty()) return 12;
  // The true sender is heard.
  int honest = raw(static_cast<int32_t>(getpid()));
  if (!router_test::Pump([] { return !g_msgs.empty(); }, 5)) return 13;
  g_lost.clear();
  close(honest);
  if (!router_test::Pump([] { return !g_lost.empty(); }, 5)) return 16;
  // And a message to the own handle goes through the transport.
  g_msgs.clear();
  if (ipc_send(kSbs, kRequest, "self", 4, 0, ipc_get_handle(), ipc_get_lock()) != QBX_STS_OK) {
    knl_ipc_last_call();
    return 14;
  }
  bool heard = router_test::Pump([] { return !g_msgs.empty(); }, 5) && g_msgs[0] == "20:self";
  knl_ipc_last_call();
  return heard ? 0 : 15;
}

TEST(Ipc, LocalDomainTransportChecksTheSenderAgainstThePeer) {
  router_test::StartKernel();
  ListenOnce();
  // The sockets live in the folder /qbx: made for the test when it is
  // missing (CI runs as root), and removed again when it is left empty.
  bool made = false;
  if (access("/qbx", F_OK) != 0) made = mkdir("/qbx", 0755) == 0;
  if (access("/qbx", W_OK) != 0) GTEST_SKIP() << "needs the writable folder /qbx of the local-domain IPC sockets";
  EXPECT_EQ(router_test::RunInChild(UnixChecks, nullptr), 0);
  if (made) {
    unlink("/qbx/qbxd.log");  // a network daemon of another test may have logged there meanwhile
    rmdir("/qbx");
  }
}

// Who a message comes from: on TCP the handle named as the sender must be
// a port that the peer's user listens on, and a request whose body names the
// handle for its answers must name its own connection's.
constexpr int kNamed = 22;

int SenderChecks(void*) {
  OwnEndpoint();
  ipc_allow_event_naming_sender(kSbs, kNamed, 4);
  evt_listen(kSbs, kNamed, OnMessage);
  g_msgs.clear();
  auto send_one = [](int32_t sndpid, uint32_t evt, const std::string& body) {
    int s = RawClient();
    ipc_msg_hdr_t hdr{static_cast<int32_t>(body.size() + 20), sndpid, 0, kSbs, evt, static_cast<uint32_t>(body.size())};
    send(s, &hdr, sizeof hdr, 0);
    send(s, body.data(), body.size(), 0);
    return s;
  };
  auto names = [](uint32_t handle) {
    std::string b(12, 'x');
    std::memcpy(&b[4], &handle, 4);
    return b;
  };
  // A port nobody listens on, and one whose listener is not the own.
  int unused = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(unused, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(unused, reinterpret_cast<sockaddr*>(&a), &len);
  const int32_t not_listening = ntohs(a.sin_port);
  struct Refused {
    const char* what;
    int32_t sndpid;
    uint32_t evt;
    std::string body;
  } refused[] = {
      {"a port nobody listens on", not_listening, kRequest, "abcd"},
      {"handle 0", 0, kRequest, "abcd"},
      {"a handle past the ports", 70000, kRequest, "abcd"},
      {"a request naming another handle", OwnHandle(), kNamed, names(static_cast<uint32_t>(not_listening))},
      {"a request too short to name one", OwnHandle(), kNamed, "abc"},
  };
  int n = 0;
  for (const Refused& r : refused) {
    ++n;
    int s = send_one(r.sndpid, r.evt, r.body);
    bool closed = ClosedByEndpoint(s);
    close(s);
    if (!closed || !g_msgs.empty()) {
      std::fprintf(stderr, "not refused: %s\n", r.what);
      return n;
    }
  }
  close(unused);
  // The request that names its own connection's handle is heard, and the
  // connection stays.
  int s = send_one(OwnHandle(), kNamed, names(ipc_get_handle()));
  bool heard = router_test::Pump([] { return !g_msgs.empty(); }, 5) && g_msgs[0].rfind("22:", 0) == 0;
  bool serves = StillServes(s);
  close(s);
  return heard && serves ? 0 : 20;
}

// Whether `call` ends the process with the text `said`: 0, or 1 when it
// does not end it, 2 when it ends it with another text.
template <typename Call>
int EndsWith(Call call, const void* said) {
  try {
    call();
  } catch (const router_test::KnlFatal& e) {
    return std::string(e.what()) == static_cast<const char*>(said) ? 0 : (std::fprintf(stderr, "%s\n", e.what()), 2);
  }
  return 1;
}

// Where the machine's own name is not found (a fresh system without it in
// /etc/hosts), a connection to a process of this machine ends the program
// with a message that says so and names the fix.
int UnknownOwnName(void* said) {
  knl_ws.gethostname_hs = [](char* name, int len) {
    std::snprintf(name, static_cast<size_t>(len), "%s", "fresh-box");
    return 0;
  };
  knl_ws.gethostbyname_hs = [](const char*, uint32_t*, int) { return -1; };
  knl_handle_t* h = nullptr;
  return EndsWith([&] { knl_ipc_init_connect(40001, 0, &h); }, said);
}

TEST(Ipc, AnOwnNameThatCannotBeFoundIsToldWithTheFix) {
  router_test::StartKernel();
  const char* said =
      "IPC: this host's name or address cannot be found: add the machine's name \"fresh-box\" to /etc/hosts "
      "(as root: echo \"127.0.1.1 fresh-box\" >> /etc/hosts)";
  EXPECT_EQ(router_test::RunInChild(UnknownOwnName, const_cast<char*>(said)), 0);
}

TEST(Ipc, SendersNameTheirOwnHandle) {
  router_test::StartKernel();
  ListenOnce();
  EXPECT_EQ(router_test::RunInChild(SenderChecks, nullptr), 0);
}

// The engine's requests name the handle their answers go to: one that names
// another process's handle ends its connection, and the engine answers no
// one; one that names its own is taken.
int EngineRequestChecks(void*) {
  OwnEndpoint();
  api_acp_startup();
  auto request = [](uint32_t named) {
    int s = RawClient();
    api_app2acp_msg_hdr_t req{static_cast<uint32_t>(getpid()), named, 1, 1, 0};
    std::string body(reinterpret_cast<const char*>(&req), sizeof req);
    body += std::string(4, '\0');
    ipc_msg_hdr_t hdr{static_cast<int32_t>(body.size() + 20), OwnHandle(), 0, env_sbs_api, API_EVT_APP2ACP_CLOSE_CLIENT,
                      static_cast<uint32_t>(body.size())};
    send(s, &hdr, sizeof hdr, 0);
    send(s, body.data(), body.size(), 0);
    return s;
  };
  int forged = request(ipc_get_handle() + 1);
  bool cut = ClosedByEndpoint(forged);
  close(forged);
  if (!cut) return 1;
  int honest = request(ipc_get_handle());
  bool kept = StillServes(honest);
  close(honest);
  return kept ? 0 : 2;
}

TEST(Ipc, TheEnginesRequestsNameTheirOwnConnection) {
  router_test::StartKernel();
  ListenOnce();
  EXPECT_EQ(router_test::RunInChild(EngineRequestChecks, nullptr), 0);
}

// The engine's answer to an information request is the 60-byte header and
// the bytes its data area uses, which the header tells; the closed message
// of 68 bytes follows.
extern "C" void api_info_first_call(void);
// Sends on `s` the engine's information request of class "qbx" for the
// item "acp_wakeups", on channel 1.
void SendInformationRequest(int s) {
  api_app2acp_msg_hdr_t req{static_cast<uint32_t>(getpid()), ipc_get_handle(), 1, 0, 0};
  std::string body(reinterpret_cast<const char*>(&req), sizeof req);
  body += std::string(4, '\0');  // flags
  for (const char* text : {"qbx", "", "", "acp_wakeups"}) body += std::string(text) + '\0';
  ipc_msg_hdr_t hdr{static_cast<int32_t>(body.size() + 20), OwnHandle(), 0, env_sbs_api, API_EVT_APP2ACP_GET,
                    static_cast<uint32_t>(body.size())};
  send(s, &hdr, sizeof hdr, 0);
  send(s, body.data(), body.size(), 0);
}

int InformationAnswerChecks(void*) {
  OwnEndpoint();
  api_acp_startup();
  api_info_first_call();
  int s = RawClient();
  if (s < 0) return 1;
  SendInformationRequest(s);
  // The messages that come back: their bodies, as the headers size them.
  std::string in;
  std::vector<std::string> bodies;
  auto take = [&] {
    char buf[65536];
    for (ssize_t n; (n = recv(s, buf, sizeof buf, MSG_DONTWAIT)) > 0;) in.append(buf, static_cast<size_t>(n));
    while (in.size() >= sizeof(ipc_msg_hdr_t)) {
      ipc_msg_hdr_t h;
      std::memcpy(&h, in.data(), sizeof h);
      if (in.size() < sizeof h + h.msglen) break;
      bodies.push_back(in.substr(sizeof h, h.msglen));
      in.erase(0, sizeof h + h.msglen);
    }
    return bodies.size() >= 2;
  };
  const bool both = router_test::Pump(take, 10);
  close(s);
  if (!both) return 2;
  uint32_t words[5];
  std::memcpy(words, bodies[0].data(), sizeof words);
  if (bodies[0].size() <= 60) return (std::fprintf(stderr, "answer of %zu bytes\n", bodies[0].size()), 3);
  if (words[2] != 11) return 4;  // an answer
  const size_t used = std::strlen(bodies[0].data() + 60) + 1;
  if (words[4] != used) return (std::fprintf(stderr, "msglen %u for %zu bytes used\n", words[4], used), 5);
  if (bodies[0].size() != 60 + used) return 6;
  std::memcpy(words, bodies[1].data(), sizeof words);
  return bodies[1].size() == 68 && words[2] == 10 ? 0 : 7;
}

TEST(Ipc, TheEnginesInformationAnswersHoldTheBytesTheirDataUses) {
  router_test::StartKernel();
  ListenOnce();
  EXPECT_EQ(router_test::RunInChild(InformationAnswerChecks, nullptr), 0);
}

// The answers and the closed message of an information request are those
// of a client channel: when the application's link takes nothing, they wait
// in a client-kind queue (and a forced close of it is a client's close).
long SendNothing(int, const void*, size_t, int) {
  errno = EAGAIN;
  return -1;
}
long SendvNothing(int, const struct iovec*, int, int) {
  errno = EAGAIN;
  return -1;
}
int InformationQueueKindChecks(void*) {
  OwnEndpoint();
  api_acp_startup();
  api_info_first_call();
  int s = RawClient();
  if (s < 0) return 1;
  knl_ws.send_hs = SendNothing;
  knl_ws.sendv_hs = SendvNothing;
  // Requests on one channel whose answers and closed messages, waiting,
  // come to more than a queue's limit of bytes.
  for (int i = 0; i < 1500; ++i) SendInformationRequest(s);
  bool client = false, other = false;
  router_test::Pump([&] { return (client = api_fac_send_waitq_full(0, 1)) || (other = api_fac_send_waitq_full(0, 0)); },
                    10);
  close(s);
  if (other) return 2;
  return client ? 0 : 3;
}

TEST(Ipc, AnInformationRequestsAnswersWaitAsAClientChannels) {
  router_test::StartKernel();
  ListenOnce();
  EXPECT_EQ(router_test::RunInChild(InformationQueueKindChecks, nullptr), 0);
}

// A facility channel's queue names the facility's entry, as an operator's
// listing shows it (by the facility's name); the entry's deletion clears
// it, while the information answers' queue names none throughout.
api_channelq_t* WaitingQueue(uint32_t channel) {
  uint32_t hctx = 0;
  void* head = rdm_find(nullptr, 1403, &hctx);
  uint32_t ctx = 0;
  while (auto* q = static_cast<api_channelq_t*>(head ? rdm_find(head, 1404, &ctx) : nullptr))
    if (q->ipchdl == ipc_get_handle() && q->channel == channel) return q;
  return nullptr;
}
void ListFacility(const char*, int kind, const char* type_text, uint32_t count, uintptr_t* adr, void* context) {
  char value[256] = "";
  ddc_convert_2_text(type_text, kind, count, reinterpret_cast<void*>(*adr), value, sizeof value);
  *static_cast<std::string*>(context) = value;
}
std::string ListedFacility(api_channelq_t* q) {
  std::string shown = "not listed";
  uintptr_t adr = reinterpret_cast<uintptr_t>(q);
  ddc_find_fields(ddc_dtype_to_dsdef(1404), &adr, "fac_id", ListFacility, &shown);
  return shown;
}
int FacilityQueueChecks(void*) {
  OwnEndpoint();
  api_acp_startup();
  api_info_first_call();
  int s = RawClient();
  if (s < 0) return 1;
  knl_ws.send_hs = SendNothing;
  knl_ws.sendv_hs = SendvNothing;
  // Information answers, and a facility's messages, until both wait.
  for (int i = 0; i < 1500; ++i) SendInformationRequest(s);
  api_channelq_t* info = nullptr;
  router_test::Pump([&] { return (info = WaitingQueue(1)) != nullptr; }, 10);
  if (!info) return 2;
  ncf_fdb_t* fac = ncf_add_facility("WAITQ_FAC", "10.1.2.3", 2, 0, 0);
  if (!fac) return 3;
  static const std::string text(60000, 'f');
  const ipc_msg_array_t pieces[2] = {{text.data(), static_cast<uint32_t>(text.size())}, {nullptr, 0}};
  for (int i = 0; i < 200 && !WaitingQueue(7); ++i) api_send_acp_msg_to_app(fac->fdb_id, 1, ipc_get_handle(), 7, pieces);
  api_channelq_t* q = WaitingQueue(7);
  if (!q) return 4;
  if (q->fac_id != fac) return 5;
  if (ListedFacility(q) != "WAITQ_FAC") return (std::fprintf(stderr, "listed %s\n", ListedFacility(q).c_str()), 6);
  if (ListedFacility(info) != "(nil)") return 7;
  ncf_delete_fdb(fac);
  if (WaitingQueue(7) != q) return 8;
  if (q->fac_id != nullptr || ListedFacility(q) != "(nil)") return 9;
  close(s);
  return 0;
}

TEST(Ipc, AFacilityChannelsQueueNamesItsFacilityUntilTheFacilityIsDeleted) {
  router_test::StartKernel();
  ListenOnce();
  EXPECT_EQ(router_test::RunInChild(FacilityQueueChecks, nullptr), 0);
}

// The engine's handlers of information requests stop the engine when they
// are called for any other subsystem or code.
int WrongCodeToInformationHandler(void* arg) {
  const bool set = arg != nullptr;
  char msg[64] = {};
  if (set)
    api_cb_app2acp_set_info(env_sbs_api, API_EVT_APP2ACP_GET, msg, sizeof msg);
  else
    api_cb_app2acp_request_info(env_sbs_api, API_EVT_APP2ACP_SET, msg, sizeof msg);
  return 0;
}

TEST(Ipc, TheInformationHandlersStopTheEngineForAnotherCode) {
  router_test::StartKernel();
  static int set = 1;
  for (void* arg : {static_cast<void*>(nullptr), static_cast<void*>(&set)})
    EXPECT_NE(router_test::RunInChild(WrongCodeToInformationHandler, arg), 0);
}

// A connection accepted and closed before its first message told who is
// at the other end still reports its loss: with handle 0.
TEST(Ipc, AConnectionLostBeforeItsFirstMessagePostsItsLossWithHandleZero) {
  router_test::StartKernel();
  ListenOnce();
  ipc_first_call();
  g_lost.clear();
  const int s = RawClient();
  ASSERT_GE(s, 0);
  close(s);
  EXPECT_TRUE(router_test::Pump([] { return !g_lost.empty(); }, 5)) << "no loss posted";
  EXPECT_EQ(g_lost, std::vector<int32_t>{0});
}

// A process that ended can leave its connection unread to its end when a
// newer process with the same handle (its listening port, taken again at
// once) sends its first message: the older connection's loss is told first,
// or the loss would be taken for the newer process's and end its
// declarations. The end of the older connection is kept from the endpoint's
// own receives here, as it is when the newer connection is served first.
int g_hidden_port = -1;
long (*g_real_recv)(int, void*, size_t, int) = nullptr;
long RecvHidingAnEnd(int s, void* buf, size_t len, int flags) {
  sockaddr_in peer = {};
  socklen_t plen = sizeof peer;
  if (!(flags & MSG_PEEK) && g_hidden_port > 0 && getpeername(s, reinterpret_cast<sockaddr*>(&peer), &plen) == 0 &&
      ntohs(peer.sin_port) == g_hidden_port) {
    errno = EWOULDBLOCK;
    return -1;
  }
  return g_real_recv(s, buf, len, flags);
}

int LossBeforeANewerProcesssFirstMessage(void*) {
  OwnEndpoint();
  g_msgs.clear();
  g_lost.clear();
  const int a = RawClient();
  ipc_msg_hdr_t hdr{24, OwnHandle(), 0, kSbs, kRequest, 4};
  send(a, &hdr, sizeof hdr, 0);
  send(a, "old1", 4, 0);
  if (!router_test::Pump([] { return g_msgs.size() == 1; }, 5)) return 1;
  sockaddr_in own = {};
  socklen_t olen = sizeof own;
  getsockname(a, reinterpret_cast<sockaddr*>(&own), &olen);
  g_real_recv = knl_ws.recv_hs;
  knl_ws.recv_hs = RecvHidingAnEnd;
  g_hidden_port = ntohs(own.sin_port);
  g_events.clear();
  close(a);
  const int b = RawClient();
  send(b, &hdr, sizeof hdr, 0);
  send(b, "new1", 4, 0);
  const bool heard = router_test::Pump([] { return g_msgs.size() == 2; }, 5);
  knl_ws.recv_hs = g_real_recv;
  g_hidden_port = -1;
  close(b);
  if (!heard) return 2;
  const std::vector<std::string> want = {"lost " + std::to_string(OwnHandle()), "20:new1"};
  if (!PostedAre(want)) return 3;
  return 0;
}

TEST(Ipc, AnEndedProcesssLossIsToldBeforeTheFirstMessageOfANewerOneWithItsHandle) {
  router_test::StartKernel();
  ListenOnce();
  EXPECT_EQ(router_test::RunInChild(LossBeforeANewerProcesssFirstMessage, nullptr), 0);
}

// A loopback listener on `port` whose sockets may share the port with the
// connections of an earlier listener there that are not closed yet; -1
// when it cannot be made.
int SharedPortListener(uint32_t port) {
  const int lis = socket(AF_INET, SOCK_STREAM, 0);
  if (lis < 0) return -1;
  const int on = 1;
  setsockopt(lis, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t alen = sizeof a;
  if (bind(lis, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(lis, 4) != 0 ||
      getsockname(lis, reinterpret_cast<sockaddr*>(&a), &alen) != 0) {
    close(lis);
    return -1;
  }
  return lis;
}

// The body of the next message a raw peer reads on `s`, or "" when none
// comes whole within five seconds.
std::string ReadMessage(int s) {
  std::string got;
  for (;;) {
    if (got.size() >= sizeof(ipc_msg_hdr_t)) {
      ipc_msg_hdr_t h;
      std::memcpy(&h, got.data(), sizeof h);
      if (got.size() >= sizeof h + h.msglen) return got.substr(sizeof h, h.msglen);
    }
    if (!router_test::Pump([&] { return Readable(s, 0); }, 5)) return "";
    char buf[256];
    const long n = recv(s, buf, sizeof buf, 0);
    if (n <= 0) return "";
    got.append(buf, static_cast<size_t>(n));
  }
}

// A process that ended leaves its connection open on this side until its
// end is read, and a newer process may listen under its handle by then. A
// send to the handle does not go into the ended connection, where it
// would be lost: what that connection still holds is posted, then its
// loss, and the message goes on a connection to the process listening now.
// With nobody listening now, the send fails as a failed connect does, and
// the loss is told all the same.
struct EndedPeerCase {
  const char* name;
  bool reset;         // ended with a reset (it had not read everything)
  const char* last;   // a message it sent before it ended, or null
  bool taken = true;  // another process listens under its handle now
};

int SendAfterThePeerEnded(void* arg) {
  const EndedPeerCase& c = *static_cast<const EndedPeerCase*>(arg);
  OwnEndpoint();
  g_msgs.clear();
  g_lost.clear();
  uint32_t port = 0;
  int lis = LoopbackListener(port);
  if (lis < 0) return 10;
  close(lis);
  lis = SharedPortListener(port);
  if (lis < 0) return 11;
  if (ipc_send(kSbs, kRequest, "one", 3, 1, port, 0) != QBX_STS_OK) return 12;
  if (!router_test::Pump([&] { return Readable(lis, 0); }, 5)) return 13;
  const int peer = accept(lis, nullptr, nullptr);
  if (peer < 0 || ReadMessage(peer) != "one") return 14;
  if (c.last) {
    const uint32_t len = static_cast<uint32_t>(std::strlen(c.last));
    const ipc_msg_hdr_t hdr{static_cast<int32_t>(20 + len), static_cast<int32_t>(port), 0, kSbs, kReply, len};
    send(peer, &hdr, sizeof hdr, 0);
    send(peer, c.last, len, 0);
  }
  if (c.reset) {
    const linger now{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  }
  g_events.clear();
  close(peer);
  close(lis);
  std::vector<std::string> want;
  if (c.last) want.push_back(std::to_string(kReply) + ":" + c.last);
  want.push_back("lost " + std::to_string(port));
  if (!c.taken) {
    // Nobody listens under the handle: the send fails, and the loss of the
    // ended connection is told; nothing of the endpoint is polled before.
    const int sts = ipc_send(kSbs, kRequest, "two", 3, 1, port, 0);
    if (sts != IPC_STS_CONNECT) {
      std::fprintf(stderr, "the send to nobody returned %d\n", sts);
      return 21;
    }
    router_test::Pump([&] { return g_events.size() >= want.size(); }, 5);
    if (g_events != want) {
      for (const std::string& e : g_events) std::fprintf(stderr, "posted: %s\n", e.c_str());
      return 22;
    }
    return 0;
  }
  // The newer process, under the same handle; nothing of the endpoint is
  // polled before the send.
  const int newer = SharedPortListener(port);
  if (newer < 0) return 15;
  if (ipc_send(kSbs, kRequest, "two", 3, 1, port, 0) != QBX_STS_OK) return 16;
  if (!router_test::Pump([&] { return Readable(newer, 0); }, 5)) {
    std::fprintf(stderr, "the newer process was not connected to\n");
    return 17;
  }
  const int s = accept(newer, nullptr, nullptr);
  if (s < 0) return 18;
  const std::string got = ReadMessage(s);
  if (got != "two") {
    std::fprintf(stderr, "the newer process read \"%s\"\n", got.c_str());
    return 19;
  }
  router_test::Pump([&] { return g_events.size() >= want.size(); }, 5);
  close(s);
  close(newer);
  if (!PostedAre(want)) return 20;
  return 0;
}

TEST(Ipc, ASendToAHandleWhoseConnectionsPeerEndedGoesToTheProcessListeningNow) {
  router_test::StartKernel();
  ListenOnce();
  const EndedPeerCase cases[] = {
      {"ended with a reset", true, nullptr},
      {"ended after a message not read yet", false, "last"},
      {"ended with a reset, nobody listening now", true, nullptr, false},
      {"ended after a message not read yet, nobody listening now", false, "last", false},
  };
  for (const EndedPeerCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(router_test::RunInChild(SendAfterThePeerEnded, const_cast<EndedPeerCase*>(&c)), 0);
  }
}

// A process that opened a connection to this one and has ended is gone with
// it: a message to its handle is not handed to a newer process listening
// under that handle now. What the connection still holds is posted, then
// its loss, and the send fails.
int SendToACallerThatEnded(void*) {
  OwnEndpoint();
  g_msgs.clear();
  g_lost.clear();
  // The caller's own listener: the handle it names in its first message.
  uint32_t port = 0;
  const int lis = LoopbackListener(port);
  if (lis < 0) return 10;
  const int caller = RawClient();
  if (caller < 0) return 11;
  const ipc_msg_hdr_t hdr{20 + 5, static_cast<int32_t>(port), 0, kSbs, kRequest, 5};
  send(caller, &hdr, sizeof hdr, 0);
  send(caller, "hello", 5, 0);
  if (!router_test::Pump([] { return !g_msgs.empty(); }, 5)) return 12;
  const ipc_msg_hdr_t last{20 + 4, static_cast<int32_t>(port), 0, kSbs, kReply, 4};
  send(caller, &last, sizeof last, 0);
  send(caller, "last", 4, 0);
  g_events.clear();
  close(caller);
  close(lis);
  // A newer process under the same handle; nothing is polled before the send.
  const int newer = SharedPortListener(port);
  if (newer < 0) return 13;
  const qbx_status_t sts = ipc_send(kSbs, kReply, "answer", 6, 1, port, 0);
  if (sts != IPC_STS_CONNECT) {
    std::fprintf(stderr, "the send answered %d\n", static_cast<int>(sts));
    return 14;
  }
  const std::vector<std::string> want{std::to_string(kReply) + ":last", "lost " + std::to_string(port)};
  // A connect to it would have been made inside the send.
  const bool reached = Readable(newer, 0);
  router_test::Pump([&] { return g_events.size() >= want.size(); }, 5);
  close(newer);
  if (reached) {
    std::fprintf(stderr, "the newer process was connected to\n");
    return 15;
  }
  if (!PostedAre(want)) return 16;
  return 0;
}

TEST(Ipc, ASendToACallerThatEndedFailsAndReachesNoNewerProcessUnderItsHandle) {
  router_test::StartKernel();
  ListenOnce();
  EXPECT_EQ(router_test::RunInChild(SendToACallerThatEnded, nullptr), 0);
}

// With IPC_DBG the steps of the layer write their lines to the debug trace
// (standard output with TST_DBG): start-up, connecting, queueing and
// sending, accepting, receiving, closing, the wake-up, dropping all
// connections, flushing the link events and the last call.
// A new IPC endpoint of the child whose debug lines go to the file `path`
// (in place of the standard output): false when it cannot be written.
bool DebugEndpoint(const char* path) {
  const int out = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out < 0 || dup2(out, 1) < 0) return false;
  setenv("IPC_DBG", "1", 1);
  setenv("TST_DBG", "1", 1);
  knl_ipc_last_call();
  evt_dispatch();
  ipc_first_call();
  return true;
}

int DebugSteps(void* path) {
  if (!DebugEndpoint(static_cast<const char*>(path))) return 10;
  g_msgs.clear();
  g_lost.clear();
  // To this process's own listener: connected, accepted and received.
  if (ipc_send(kSbs, kRequest, "blocking", 8, 0, ipc_get_handle(), 0) != QBX_STS_OK) return 11;
  if (ipc_send(kSbs, kRequest, "queued", 6, 1, ipc_get_handle(), 0) != QBX_STS_OK) return 12;
  if (!router_test::Pump([] { return g_msgs.size() >= 2; }, 5)) return 13;
  // A raw client that goes without a word.
  const int s = RawClient();
  close(s);
  if (!router_test::Pump([] { return !g_lost.empty(); }, 5)) return 14;
  knl_ipc_wakeup(nullptr);
  // Dropping the connections (the one to the own listener and its accepted
  // end) tells no loss.
  if (ipc_send(kSbs, kRequest, "again", 5, 0, ipc_get_handle(), 0) != QBX_STS_OK) return 16;
  if (!router_test::Pump([] { return g_msgs.size() >= 3; }, 5)) return 17;
  const size_t lost = g_lost.size();
  knl_ipc_reset_proc_table();
  knl_ipc_flush_link_events();
  router_test::Pump([] { return false; }, 0.2);
  if (g_lost.size() != lost) return 18;
  // A connection the last call closes.
  if (ipc_send(kSbs, kRequest, "last", 4, 0, ipc_get_handle(), 0) != QBX_STS_OK) return 15;
  knl_ipc_last_call();
  evt_dispatch();
  ipc_first_call();
  std::fflush(stdout);
  return 0;
}

TEST(Ipc, EachStepWritesADebugLineWithIpcDebugging) {
  router_test::StartKernel();
  ListenOnce();
  const std::string path = (router_test::SectionDir() / "ipc_dbg.txt").string();
  ASSERT_EQ(router_test::RunInChild(DebugSteps, const_cast<char*>(path.c_str())), 0);
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  for (const char* line :
       {"knl_ipc_first_call by process ", "knl_ipc_first_call protocol 0\n\r", "knl_ipc_first_call listening SOCKET ",
        "knl_ipc_init_connect ", "knlipc__connect_req_inet port ", "knl_ipc_write_block sd ",
        "knl_ipc_write_nonblock sd ", "append_to_current_buffer sd ", "knl_ipc_start_nb_socket_write sd ",
        "do_a_send sd ", "knl_ipc_connect_acc SOCKET ", "knl_ipc_rrdy sd ", " body of 8 bytes\n\r",
        "  FIRST RECEIVE FROM ", "  POST sbs ", "knlipc__close_channel ", "  LOST event for task 0\n\r",
        "knl_ipc_wakeup 0\n\r", "knl_ipc_reset_proc_table: closing sock=", "Dispatch any waiting events\n\r",
        "Dispatch done\n\r", "knl_ipc_last_call by process ", "knl_ipc_last_call closing SOCKET "})
    EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line;
}

// The VNXnet transport: a process's handle and lock are its process id, its
// listener the stream object "QBX_" and the id in upper-case hexadecimal on
// the local node; a peer of another node is turned away at the accept, a
// sender that names another process is cut off, the true one is heard and
// its loss told, and a message to the own handle goes through the transport.
constexpr uint16_t kOtherNode = 2 * 1024 + 7;

int VnxnetChecks(void*) {
  const platform::testing::TempDir folder;
  setenv("QBX_VNXNET_DIR", folder.path().c_str(), 1);
  knl_ws_load();
  knl_ipc_last_call();
  evt_dispatch();
  setenv("QBX_IPC_PROTOCOL", "VNXNET", 1);
  ipc_first_call();
  if (env_node_counters.knlipc_protocol != 2) return 10;
  if (ipc_get_handle() != static_cast<uint32_t>(getpid()) || ipc_get_lock() != static_cast<uint32_t>(getpid()))
    return 11;
  char object[32];
  std::snprintf(object, sizeof object, "QBX_%X", static_cast<unsigned>(getpid()));
  const std::string file = folder.path().string() + "/" + knl_ws.getnodename_hs() + "/" + object;
  struct stat st = {};
  if (stat(file.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return 12;
  g_msgs.clear();
  // A raw peer: the stand-in's stream, its hello from `node`, one message.
  auto raw = [&](uint16_t node, int32_t sndpid) {
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", file.c_str());
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
    char hello[6] = {'V', 'N', 'X', 'S'};
    std::memcpy(hello + 4, &node, 2);
    send(s, hello, sizeof hello, 0);
    ipc_msg_hdr_t hdr{24, sndpid, 0, kSbs, kRequest, 4};
    send(s, &hdr, sizeof hdr, 0);
    send(s, "abcd", 4, 0);
    return s;
  };
  char byte;
  uint16_t own_len = 0;
  uint8_t own[20] = {};
  knl_ws.getnodeadd_hs(&own_len, own);
  uint16_t here;
  std::memcpy(&here, own, 2);
  // A peer of another node is not taken.
  int remote = raw(kOtherNode, static_cast<int32_t>(getpid()));
  if (remote < 0) return 13;
  bool refused = router_test::Pump([&] { return recv(remote, &byte, 1, MSG_DONTWAIT) == 0; }, 5);
  close(remote);
  if (!refused || !g_msgs.empty()) return 14;
  // A sender that names another process is cut off.
  int forged = raw(here, 1);
  bool closed = router_test::Pump([&] { return recv(forged, &byte, 1, MSG_DONTWAIT) == 0; }, 5);
  close(forged);
  if (!closed || !g_msgs.empty()) return 15;
  // The true sender is heard, and its loss told with its handle.
  int honest = raw(here, static_cast<int32_t>(getpid()));
  if (!router_test::Pump([] { return !g_msgs.empty(); }, 5) || g_msgs[0] != "20:abcd") return 16;
  g_lost.clear();
  close(honest);
  if (!router_test::Pump([] { return !g_lost.empty(); }, 5) || g_lost[0] != static_cast<int32_t>(getpid())) return 17;
  // A message to the own handle: connected by the node specification.
  g_msgs.clear();
  const uint32_t confirms = env_node_counters.knlipc_connects;
  if (ipc_send(kSbs, kRequest, "self", 4, 0, ipc_get_handle(), ipc_get_lock()) != QBX_STS_OK) return 18;
  bool heard = router_test::Pump([] { return !g_msgs.empty(); }, 5) && g_msgs[0] == "20:self";
  if (!heard || env_node_counters.knlipc_connects != confirms + 1) return 19;
  // A handle with no object behind it cannot be reached.
  if (ipc_send(kSbs, kRequest, "none", 4, 0, 1, 1) != IPC_STS_CONNECT) return 20;
  // A peer process that ended after a message not read yet: a send to it
  // does not go into its ended stream. Its message is posted, then its
  // loss, and the send fails, as nothing listens under its handle.
  int go[2];
  if (pipe(go) != 0) return 22;
  g_msgs.clear();
  const pid_t peer = fork();
  if (peer == 0) {
    const int32_t me = static_cast<int32_t>(getpid());
    const int s = raw(here, me);
    char b;
    if (s < 0 || read(go[0], &b, 1) != 1) _exit(1);
    const ipc_msg_hdr_t hdr{24, me, 0, kSbs, kRequest, 4};
    send(s, &hdr, sizeof hdr, 0);
    send(s, "last", 4, 0);
    _exit(0);
  }
  if (peer < 0) return 23;
  const bool first = router_test::Pump([] { return !g_msgs.empty(); }, 5);
  const char b = 1;
  const bool told = write(go[1], &b, 1) == 1;
  int ended = -1;
  waitpid(peer, &ended, 0);
  close(go[0]);
  close(go[1]);
  if (!first || !told || !WIFEXITED(ended) || WEXITSTATUS(ended) != 0) return 24;
  g_events.clear();
  const int sts = ipc_send(kSbs, kRequest, "late", 4, 1, static_cast<uint32_t>(peer), static_cast<uint32_t>(peer));
  if (sts != IPC_STS_CONNECT) {
    std::fprintf(stderr, "the send to the ended peer returned %d\n", sts);
    return 25;
  }
  const std::vector<std::string> want = {std::to_string(kRequest) + ":last", "lost " + std::to_string(peer)};
  router_test::Pump([&] { return g_events.size() >= want.size(); }, 5);
  if (g_events != want) {
    for (const std::string& e : g_events) std::fprintf(stderr, "posted: %s\n", e.c_str());
    return 26;
  }
  knl_ipc_last_call();
  evt_dispatch();
  // The listener's name goes with it.
  return stat(file.c_str(), &st) != 0 ? 0 : 21;
}

TEST(Ipc, VnxnetTransportUsesTheNodesStreamObjects) {
  router_test::StartKernel();
  ListenOnce();
  EXPECT_EQ(router_test::RunInChild(VnxnetChecks, nullptr), 0);
}

// Without the VNXnet provider a process that asks for that transport ends at
// its start-up: the socket error is 10047 (address family not supported).
int VnxnetMissing(void* said) {
  unsetenv("QBX_VNXNET_DIR");
  knl_ws_load();
  knl_ipc_last_call();
  evt_dispatch();
  setenv("QBX_IPC_PROTOCOL", "VNXNET", 1);
  return EndsWith([] { ipc_first_call(); }, said);
}

TEST(Ipc, VnxnetWithoutItsProviderEndsTheStartUp) {
  router_test::StartKernel();
  const char* said =
      "Unable to allocate a socket.\n\nsocket()/WinSock error 10047\n\nTry restarting your session, or rebooting your "
      "computer.\nIf problem reccurs, it may be necessary change your network\nconfiguration to allow more active "
      "sockets.";
  EXPECT_EQ(router_test::RunInChild(VnxnetMissing, const_cast<char*>(said)), 0);
}

// The words are exact: a lower-case one is TCP.
int ProtocolOf(void* word) {
  knl_ipc_last_call();
  evt_dispatch();
  setenv("QBX_IPC_PROTOCOL", static_cast<const char*>(word), 1);
  ipc_first_call();
  const int protocol = static_cast<int>(env_node_counters.knlipc_protocol);
  knl_ipc_last_call();
  return protocol;
}

TEST(Ipc, TheTransportWordsAreExact) {
  router_test::StartKernel();
  for (const char* word : {"vnxnet", "unix", "tcp", "TCP", "VNX", "MAILBOX"})
    EXPECT_EQ(router_test::RunInChild(ProtocolOf, const_cast<char*>(word)), 0) << word;
}

// A body of one byte more than 65000 ends the sending process, in one
// piece or gathered from several, also where the pieces' lengths add up
// past the largest 32-bit number (the sum is the true one, not its wrap).
struct TooBigCase {
  const char* name;
  std::vector<uint32_t> lengths;
};

int TooBig(void* arg) {
  const auto& c = *static_cast<const TooBigCase*>(arg);
  ipc_first_call();
  const std::string bytes(IPC_MAX_BODY + 1, 'x');
  std::vector<ipc_msg_array_t> list;
  for (uint32_t len : c.lengths) list.push_back({bytes.data(), len});
  list.push_back({nullptr, 0});
  return EndsWith([&] { ipc_send_n(kSbs, kRequest, list.data(), 0, ipc_get_handle(), 0); },
                  "IPC: Buffer is much too big!");
}

TEST(Ipc, ABodyOverTheMaximumEndsTheSender) {
  router_test::StartKernel();
  ListenOnce();
  const TooBigCase cases[] = {
      {"one piece", {IPC_MAX_BODY + 1}},
      {"two pieces", {IPC_MAX_BODY, 1}},
      {"a sum past 2^32", {100, 0xFFFFFFFFu - 49}},
  };
  for (const TooBigCase& c : cases)
    EXPECT_EQ(router_test::RunInChild(TooBig, const_cast<TooBigCase*>(&c)), 0) << c.name;
}

// A peer that reads nothing: non-blocking sends fill the output buffer
// until one is refused (EAGAIN); once the peer reads, the buffer drains and
// IPC event 4 is posted exactly once.
std::vector<knl_handle_t*> g_drained;
qbx_status_t OnDrained(int32_t, int32_t, void* msg, int32_t) {
  g_drained.push_back(*static_cast<knl_handle_t**>(msg));
  return QBX_STS_OK;
}

int DrainedOnce(void*) {
  OwnEndpoint();
  evt_listen(env_sbs_ipc, IPC_EVT_DRAINED, OnDrained);
  int lis = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  int small = 4096;
  setsockopt(lis, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  if (bind(lis, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(lis, 1) != 0) return 10;
  socklen_t len = sizeof a;
  getsockname(lis, reinterpret_cast<sockaddr*>(&a), &len);
  const uint32_t port = ntohs(a.sin_port);
  const std::string body(30000, 'q');
  int refused = -1;
  for (int i = 0; i < 400 && refused < 0; ++i) {
    qbx_status_t sts = ipc_send(kSbs, kRequest, body.data(), static_cast<uint32_t>(body.size()), 1, port, 0);
    if (sts == IPC_STS_EAGAIN) refused = i;
    else if (sts != QBX_STS_OK) return 11;
    router_test::Pump([] { return false; }, 0.01);
  }
  if (refused < 0) return 12;
  if (!g_drained.empty()) return 13;
  int c = accept(lis, nullptr, nullptr);
  if (c < 0) return 14;
  char buf[65536];
  router_test::Pump([&] {
    while (recv(c, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
    return !g_drained.empty();
  }, 10);
  router_test::Pump([&] {
    while (recv(c, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
    return false;
  }, 0.3);
  const size_t drained = g_drained.size();
  close(c);
  close(lis);
  knl_ipc_last_call();
  return drained == 1 ? 0 : 20 + static_cast<int>(std::min<size_t>(drained, 9));
}

TEST(Ipc, ARefusedNonBlockingSendIsFollowedByOneDrainEvent) {
  router_test::StartKernel();
  ListenOnce();
  EXPECT_EQ(router_test::RunInChild(DrainedOnce, nullptr), 0);
}

// The application's wake-up routine, set through the interface, is the one
// IPC has registered (a null routine removes it): the debug lines say so.
void NoWakeup() {}

int WakeupSteps(void* path) {
  if (!DebugEndpoint(static_cast<const char*>(path))) return 10;
  if (qbx_set_wakeup(NoWakeup) != QBX_STS_OK) return 11;
  if (qbx_set_wakeup(nullptr) != QBX_STS_OK) return 12;
  std::fflush(stdout);
  return 0;
}

TEST(Ipc, TheInterfacesWakeupRoutineIsRegisteredWithIpc) {
  router_test::StartKernel();
  const std::string path = (router_test::SectionDir() / "ipc_wakeup.txt").string();
  ASSERT_EQ(router_test::RunInChild(WakeupSteps, const_cast<char*>(path.c_str())), 0);
  const std::string text = router_test::ReadFile(path);
  const size_t on = text.find("knl_ipc_wakeup 1\n\r");
  EXPECT_NE(on, std::string::npos) << text;
  EXPECT_NE(text.find("knl_ipc_wakeup 0\n\r", on == std::string::npos ? 0 : on), std::string::npos) << text;
}

}  // namespace

namespace {

// A connection whose socket cannot be made is written to the operator log
// as the failed call with the system's text and where it failed, on each
// transport; the send answers that it can not connect.
struct SocketFailureCase {
  const char* protocol;
  const char* logged;
};

int SocketFailureLogged(void* arg) {
  const auto& c = *static_cast<const SocketFailureCase*>(arg);
  const platform::testing::TempDir folder;
  setenv("QBX_VNXNET_DIR", folder.path().c_str(), 1);
  knl_ws_load();
  knl_ipc_last_call();
  evt_dispatch();
  setenv("QBX_IPC_PROTOCOL", c.protocol, 1);
  ipc_first_call();
  router_test::OperatorLog log;
  if (!log.ok) return 10;
  knl_ws.socket_hs = [](int, int, int) {
    knl_set_errno(KNL_WSAENOBUFS);
    return -1;
  };
  const int sockets = env_node_counters.knlnet_active_sockets;
  if (ipc_send(kSbs, kRequest, "x", 1, 0, ipc_get_handle(), ipc_get_lock()) != IPC_STS_CONNECT) return 11;
  if (env_node_counters.knlnet_active_sockets != sockets) return 12;
  const std::string text = log.Text();
  const size_t entry = text.find(std::string(c.logged) + " (10055: No buffer space available) ");
  if (entry == std::string::npos || text.find("knl_ipc.cpp:", entry) == std::string::npos)
    return std::fprintf(stderr, "%s\n", text.c_str()), 13;
  knl_ws_load();
  knl_ipc_last_call();
  return 0;
}

TEST(Ipc, AConnectionWhoseSocketCannotBeMadeIsWrittenToTheOperatorLog) {
  router_test::StartKernel();
  const SocketFailureCase cases[] = {
      {"TCP", "AF_INET socket()"}, {"UNIX", "AF_UNIX socket()"}, {"VNXNET", "AF_VNXNET socket()"}};
  // The local-domain listener lives in /qbx (see the local-domain test).
  bool made = false;
  if (access("/qbx", F_OK) != 0) made = mkdir("/qbx", 0755) == 0;
  const bool unix_sockets = access("/qbx", W_OK) == 0;
  for (const SocketFailureCase& c : cases)
    if (unix_sockets || std::strcmp(c.protocol, "UNIX") != 0)
      EXPECT_EQ(router_test::RunInChild(SocketFailureLogged, const_cast<SocketFailureCase*>(&c)), 0) << c.protocol;
  if (made) {
    unlink("/qbx/qbxd.log");
    rmdir("/qbx");
  }
}

// A connect to a listener that takes nothing (its queue full) ends at the
// connect time-out, for each family the interface connects with, instead of
// holding its caller for the system's retries or for good.
TEST(Ipc, AConnectToAListenerThatTakesNothingEndsAtItsTimeOut) {
  knl_ws_load();
  const int saved_wait = knl_ws_connect_wait_ms;
  knl_ws_connect_wait_ms = 300;
  const platform::testing::TempDir dir;
  const std::string path = dir.path() / "full";
  for (const int family : {AF_INET, AF_UNIX}) {
    SCOPED_TRACE(family == AF_INET ? "AF_INET" : "AF_UNIX");
    sockaddr_in in = {};
    sockaddr_un un = {};
    sockaddr* addr = nullptr;
    socklen_t len = 0;
    if (family == AF_INET) {
      in.sin_family = AF_INET;
      in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      addr = reinterpret_cast<sockaddr*>(&in), len = sizeof in;
    } else {
      un.sun_family = AF_UNIX;
      std::snprintf(un.sun_path, sizeof un.sun_path, "%s", path.c_str());
      unlink(un.sun_path);
      addr = reinterpret_cast<sockaddr*>(&un), len = sizeof un;
    }
    const int listener = socket(family, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(bind(listener, addr, len), 0) << std::strerror(errno);
    ASSERT_EQ(getsockname(listener, addr, &len), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    // Fill its queue with connects that nobody accepts.
    std::vector<int> fillers;
    for (int i = 0; i < 8; ++i) {
      const int f = socket(family, SOCK_STREAM | SOCK_NONBLOCK, 0);
      if (connect(f, addr, len) != 0 && errno == EAGAIN) {
        close(f);
        break;
      }
      fillers.push_back(f);
    }
    const int s = knl_ws.socket_hs(family, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    int error = 0;
    std::packaged_task<int()> task([&] {
      const int rc = knl_ws.connect_hs(s, addr, static_cast<unsigned>(len));
      error = knl_get_errno();
      return rc;
    });
    std::future<int> done = task.get_future();
    std::thread connecting(std::move(task));
    const bool ended = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "the connect still waits";
    // Closing the listener lets a connect that still waits go.
    close(listener);
    connecting.join();
    if (ended) {
      EXPECT_EQ(done.get(), -1);
      EXPECT_EQ(error, KNL_WSAETIMEDOUT);
    }
    // The socket is as blocking as it was given.
    EXPECT_EQ(fcntl(s, F_GETFL) & O_NONBLOCK, 0);
    knl_ws.closesocket_hs(s);
    for (int f : fillers) close(f);
  }
  unlink(path.c_str());
  knl_ws_connect_wait_ms = saved_wait;
}

// Each readiness of the listener takes one connection request: with three
// requests waiting, each pass of the poll loop and the dispatch accepts one
// more, and the third pass has taken them all.
int OneAcceptPerReadiness(void*) {
  OwnEndpoint();
  evt_dispatch();
  std::vector<int> clients;
  for (int i = 0; i < 3; ++i) {
    const int s = RawClient();
    if (s < 0) return 2;
    clients.push_back(s);
  }
  const uint32_t before = env_node_counters.knlipc_connects;
  int faults = 0;
  for (uint32_t pass = 1; pass <= 3; ++pass) {
    knl_io_poll(1000);
    evt_dispatch();
    if (env_node_counters.knlipc_connects - before != pass) {
      std::fprintf(stderr, "pass %u: %u accepted\n", pass, env_node_counters.knlipc_connects - before);
      faults |= 1 << pass;
    }
  }
  for (int s : clients)
    if (!StillServes(s)) faults |= 16;
  for (int s : clients) close(s);
  knl_ipc_last_call();
  return faults;
}

TEST(Ipc, EachReadinessOfTheListenerAcceptsOneConnectionRequest) {
  router_test::StartKernel();
  ListenOnce();
  EXPECT_EQ(router_test::RunInChild(OneAcceptPerReadiness, nullptr), 0);
}

// An accept that fails is written to the operator log as the failed call
// with the system's text, whatever the error; only an accept that finds no
// request waiting writes nothing. The request itself is not lost: the next
// readiness accepts it.
struct AcceptFailureCase {
  int error;
  bool logged;
};

int g_accept_error = 0;
int (*g_real_accept)(int, void*, unsigned*) = nullptr;

int AcceptFailureLogged(void* arg) {
  const auto& c = *static_cast<const AcceptFailureCase*>(arg);
  OwnEndpoint();
  evt_dispatch();
  router_test::OperatorLog log;
  if (!log.ok) return 10;
  g_real_accept = knl_ws.accept_hs;
  g_accept_error = c.error;
  knl_ws.accept_hs = [](int s, void* addr, unsigned* len) {
    if (const int e = g_accept_error) {
      g_accept_error = 0;
      knl_set_errno(e);
      return -1;
    }
    return g_real_accept(s, addr, len);
  };
  const uint32_t before = env_node_counters.knlipc_connects;
  const uint32_t handles = env_node_counters.knlnet_create_handle;
  const int s = RawClient();
  if (s < 0) return 11;
  const bool accepted =
      router_test::Pump([&] { return env_node_counters.knlipc_connects == before + 1; }, 5);
  knl_ws.accept_hs = g_real_accept;
  const bool served = accepted && StillServes(s);
  close(s);
  int faults = 0;
  if (g_accept_error != 0) faults |= 1;  // the failing accept never ran
  if (!served || env_node_counters.knlnet_create_handle != handles + 1) faults |= 2;
  const std::string text = log.Text();
  const std::string entry = "knl_ipc_connect_acc accept() (" + std::to_string(c.error) + ": ";
  const size_t at = text.find(entry);
  const bool found = at != std::string::npos && text.find("knl_ipc.cpp:", at) != std::string::npos;
  if (found != c.logged || (c.logged && text.find(entry, at + 1) != std::string::npos)) {
    std::fprintf(stderr, "%d: %s\n", c.error, text.c_str());
    faults |= 4;
  }
  knl_ipc_last_call();
  return faults;
}

TEST(Ipc, AFailedAcceptIsWrittenToTheOperatorLog) {
  router_test::StartKernel();
  ListenOnce();
  const AcceptFailureCase cases[] = {{KNL_WSAECONNABORTED, true},
                                     {KNL_WSAEINTR, true},
                                     {KNL_WSAEINVAL, true},
                                     {KNL_WSAEWOULDBLOCK, false}};
  for (const AcceptFailureCase& c : cases)
    EXPECT_EQ(router_test::RunInChild(AcceptFailureLogged, const_cast<AcceptFailureCase*>(&c)), 0) << c.error;
}

}  // namespace
