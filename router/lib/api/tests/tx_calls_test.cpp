// The transaction calls of an application against a stand-in engine in a
// child process: it reads every request with the engine's own readers and
// reports what it read as a user event on the request's channel, hands out
// a block of transaction ids, opens channels, starts a transaction on a
// server and answers a reply with a prepare and a server's accept with the
// accepted outcome.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/api_chan.h"
#include "router/lib/api/fct.h"
#include "router/lib/api/api.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_mem.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_sock.h"
#include "router/lib/kernel/knl_thr.h"
#include "router/lib/kernel/knl_user.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/tests/net_fixture.h"
#include "router/lib/txn/crm.h"
#include "router/lib/api/tests/stand_in_engine.h"

namespace {

constexpr int32_t kMtMsg1 = 0, kMtReply = 3, kMtPrepare = 4, kMtUserEvent = 6, kMtAccepted = 7, kMtRejected = 8,
                  kMtOpened = 9, kMtClosed = 10;
constexpr uint32_t kTidBase = 0x100, kServerTid = 500;

// --- The stand-in engine -----------------------------------------------------

using stand_in::ToApp;

uint32_t Last(const crm_qbx_tid_t& t) {
  uint32_t v;
  memcpy(&v, t.bytes + 24, 4);
  return v;
}

// A broadcast with this event number asks for a user event whose data is
// as many bytes as its text says (Pattern), sent as the engine sends its
// messages to applications.
constexpr uint8_t kEvtSized = 249;
// A broadcast with this event number asks for the channel value (number and
// sequence) its header carried, as a user event "chan=<value>".
constexpr uint8_t kEvtChannelValue = 248;
// A broadcast with this event number asks for one message, to the channel
// value, of the type, for the transaction and with the text its data gives:
// "<value> <type> <tid> <text>" (a closed or rejected message carries its 8
// bytes of status instead).
constexpr uint8_t kEvtSendTo = 247;

char Pattern(uint32_t size, uint32_t i) { return static_cast<char>((i * 7 + size) % 251); }

void SendSized(uint32_t ipchdl, uint32_t channel, uint32_t size) {
  std::vector<uint8_t> m(60 + size, 0);
  const uint32_t words[] = {channel, 0xEEEEEEEEu, kMtUserEvent, 0, size};
  memcpy(m.data(), words, sizeof words);
  for (uint32_t i = 0; i < size; ++i) m[60 + i] = static_cast<uint8_t>(Pattern(size, i));
  api_send_acp_msg_of_fac_to_app(ipchdl, channel, 7, m.data(), m.size());
}

void Answer(int32_t code, const std::vector<uint8_t>& b) {
  if (b.size() < 20) return;
  uint32_t ipchdl, channel;
  memcpy(&ipchdl, b.data() + 4, 4);
  memcpy(&channel, b.data() + 8, 4);
  char text[256];
  switch (code) {
    case API_EVT_APP2ACP_OPEN_CLIENT:
    case API_EVT_APP2ACP_OPEN_SERVER:
      ToApp(ipchdl, channel, kMtOpened, 0, std::string(8, '\0'));
      if (code == API_EVT_APP2ACP_OPEN_SERVER) ToApp(ipchdl, channel, kMtMsg1, kServerTid, "ping");
      return;
    case API_EVT_APP2ACP_GET_TID:
      stand_in::ToAppTidBlock(ipchdl, kTidBase);
      return;
    case API_EVT_APP2ACP_GET:
      ToApp(ipchdl, channel, kMtUserEvent, 0, "18");
      return;
    case API_EVT_APP2ACP_SEND_FIRST:
    case API_EVT_APP2ACP_SEND_STARTED:
    case API_EVT_APP2ACP_SEND_NEXT:
    case API_EVT_APP2ACP_ACCEPT_CLIENT:
    case API_EVT_APP2ACP_REJECT_CLIENT: {
      crm_fe_request rq;
      if (!crm_read_fe_request(static_cast<uint32_t>(code), b.data(), b.size(), &rq)) {
        std::snprintf(text, sizeof text, "%d unreadable", code);
      } else {
        std::snprintf(text, sizeof text, "%d tid=%u flags=%u reason=%u seq=%u user=%s fmt=%s data=%s", code,
                      Last(rq.tid), rq.flags, rq.reason, rq.seq_nr, rq.fe_user[0] ? "yes" : "no", rq.fmt.c_str(),
                      std::string(rq.data.begin(), rq.data.end()).c_str());
        // "who" asks for the user name the message carried, "hdl" for its
        // user handle.
        if (std::string(rq.data.begin(), rq.data.end()) == "who")
          std::snprintf(text + strlen(text), sizeof text - strlen(text), " name=%.16s", rq.fe_user);
        if (std::string(rq.data.begin(), rq.data.end()) == "hdl")
          std::snprintf(text + strlen(text), sizeof text - strlen(text), " usrhdl=%u", rq.usrhdl);
      }
      ToApp(ipchdl, channel, kMtUserEvent, 0, text);
      // A reject for reason 77 is left without its outcome for now.
      if (code == API_EVT_APP2ACP_REJECT_CLIENT && rq.reason != 77) {
        // Late messages of the rejected transaction, then its end.
        ToApp(ipchdl, channel, kMtReply, Last(rq.tid), "late");
        ToApp(ipchdl, channel, kMtRejected, Last(rq.tid), std::string(8, '\0'));
        ToApp(ipchdl, channel, kMtUserEvent, 0, "after");
      }
      return;
    }
    case API_EVT_APP2ACP_START: {
      crm_fe_request rq;
      api_msg_start_t start{};
      if (!crm_read_fe_request(static_cast<uint32_t>(code), b.data(), b.size(), &rq) || b.size() != sizeof start) {
        std::snprintf(text, sizeof text, "%d unreadable", code);
      } else {
        // The join channel is read where it lies: the frontend has no use
        // for it.
        memcpy(&start, b.data(), sizeof start);
        std::snprintf(text, sizeof text, "%d tid=%u flags=%u timout=%u join=%u user=%s usrhdl=%u", code, Last(rq.tid),
                      rq.flags, rq.timoutms, start.joinchan, rq.fe_user[0] ? "yes" : "no", rq.usrhdl);
      }
      ToApp(ipchdl, channel, kMtUserEvent, 0, text);
      return;
    }
    case API_EVT_APP2ACP_REPLY:
    case API_EVT_APP2ACP_ACCEPT_SERVER:
    case API_EVT_APP2ACP_REJECT_SERVER:
    case API_EVT_APP2ACP_ACKTX: {
      crm_sr_request rq;
      if (!crm_read_sr_request(static_cast<uint32_t>(code), b.data(), b.size(), &rq)) {
        std::snprintf(text, sizeof text, "%d unreadable", code);
        ToApp(ipchdl, channel, kMtUserEvent, 0, text);
        return;
      }
      std::snprintf(text, sizeof text, "%d tid=%u flags=%u reason=%u fmt=%s data=%s", code, Last(rq.tid), rq.flags,
                    rq.reason, rq.fmt.c_str(), std::string(rq.data.begin(), rq.data.end()).c_str());
      // An acknowledgement may come with the channel's close: it is
      // reported to the process as a whole.
      ToApp(ipchdl, code == API_EVT_APP2ACP_ACKTX ? 0 : channel, kMtUserEvent, 0, text);
      if (code == API_EVT_APP2ACP_REPLY) ToApp(ipchdl, channel, kMtPrepare, Last(rq.tid), "");
      if (code == API_EVT_APP2ACP_ACCEPT_SERVER) ToApp(ipchdl, channel, kMtAccepted, Last(rq.tid), "");
      return;
    }
    case API_EVT_APP2ACP_BROADCAST_CLIENT:
    case API_EVT_APP2ACP_BROADCAST_SERVER: {
      // Read back as the engine reads it.
      ApiRequest rq;
      const bool read = api_decode_request(static_cast<uint32_t>(code), b.data(), b.size(), &rq);
      if (read && rq.evtnum == kEvtSized) {
        SendSized(ipchdl, channel, static_cast<uint32_t>(std::stoul(std::string(rq.data.begin(), rq.data.end()))));
        return;
      }
      if (read && rq.evtnum == kEvtChannelValue) {
        ToApp(ipchdl, channel, kMtUserEvent, 0, "chan=" + std::to_string(channel));
        return;
      }
      if (read && rq.evtnum == kEvtSendTo) {
        std::istringstream in(std::string(rq.data.begin(), rq.data.end()));
        uint32_t to = 0, tid = 0;
        int32_t type = 0;
        std::string what;
        in >> to >> type >> tid >> what;
        if (type == kMtOpened) {
          // As the engine sends it: the status, then the descriptor of the
          // counter slot (page 0, slot 5: none to map), which the length
          // leaves out.
          std::vector<uint8_t> m(76, 0);
          const uint32_t len = 8, slot = 5;
          memcpy(m.data(), &to, 4);
          memcpy(m.data() + 8, &type, 4);
          memcpy(m.data() + 16, &len, 4);
          memcpy(m.data() + 72, &slot, 4);
          ipc_send(env_sbs_api, API_EVT_ACP2APP_MSG, m.data(), static_cast<uint32_t>(m.size()), 0, ipchdl, 0);
          return;
        }
        ToApp(ipchdl, to, type, tid, type == kMtClosed || type == kMtRejected ? std::string(8, '\0') : what);
        return;
      }
      if (!read) {
        std::snprintf(text, sizeof text, "%d unreadable", code);
      } else {
        std::snprintf(text, sizeof text, "%d evtnum=%u rcpnam=%s flags=%u fmt=%s data=%s", code, rq.evtnum,
                      rq.rcpnam.c_str(), rq.flags, rq.fmt.c_str(),
                      std::string(rq.data.begin(), rq.data.end()).c_str());
      }
      ToApp(ipchdl, channel, kMtUserEvent, 0, text);
      return;
    }
    default:
      return;
  }
}

// --- The application side ----------------------------------------------------

class TxCalls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine_ = stand_in::Start(Answer, {2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 21u});
  }
  static void TearDownTestSuite() { stand_in::Stop(engine_); }

  struct Received {
    qbx_status_t sts;
    uint32_t channel;
    int32_t type;
    uint32_t tid_last;
    std::string data;
  };
  // Channel 0: any channel, and the messages to the process.
  Received Receive(uint32_t channel) {
    const uint32_t list[] = {channel, 0};
    const uint32_t* which = channel ? list : reinterpret_cast<const uint32_t*>(static_cast<intptr_t>(-1));
    char buf[512];
    api_msgsb_t sb{};
    Received r{};
    r.sts = qbx_receive_message(&r.channel, 0, which, buf, sizeof buf, 10000, &sb);
    r.type = sb.msgtype;
    r.tid_last = sb.tid.words[6];
    r.data.assign(buf, sb.msglen);
    return r;
  }
  // The engine's report of the next request on the channel.
  std::string Report(uint32_t channel) {
    const Received r = Receive(channel);
    EXPECT_EQ(r.sts, QBX_STS_OK);
    EXPECT_EQ(r.type, kMtUserEvent) << r.data;
    return r.data;
  }
  uint32_t Open(uint32_t flags) {
    uint32_t ch = 0;
    const int32_t lo = 1, hi = 9;
    const api_keyseg_t seg = {0, 4, 0, &lo, &hi};
    EXPECT_EQ(qbx_open_channel(&ch, flags, "FAC", nullptr, nullptr, nullptr, flags == 1 ? 0 : 1, &seg), QBX_STS_OK);
    const Received r = Receive(ch);
    EXPECT_EQ(r.sts, QBX_STS_OK);
    EXPECT_EQ(r.type, kMtOpened);
    return ch;
  }

  static pid_t engine_;
};

pid_t TxCalls::engine_ = 0;

struct ArgCase {
  const char* name;
  uint32_t flags;
  uint32_t msglen;
  bool null_msg;
  const char* fmt;
  qbx_status_t want;
};

TEST_F(TxCalls, AClientSendsAcceptsAndRejectsTransactions) {
  const uint32_t ch = Open(1);
  std::vector<char> big(API_MAX_MSGLEN + 1, 'b');
  const std::vector<ArgCase> cases = {
      {"forget without accept", 0x10, 1, false, nullptr, QBX_STS_INVFLAGS},
      {"unknown flag", 0x20, 1, false, nullptr, QBX_STS_INVFLAGS},
      {"message too long", 0, API_MAX_MSGLEN + 1, false, nullptr, QBX_STS_INVMSGLEN},
      {"no message", 0, 1, true, nullptr, QBX_STS_INVARGPTR},
      {"length outside the format", 0, 9, false, "%UWa", QBX_STS_INVDSDEF},
      {"unreadable format", 0, 4, false, "%ULa%O(x)b", QBX_STS_INVMSGFMT},
  };
  for (const ArgCase& c : cases)
    EXPECT_EQ(qbx_send_to_server(ch, c.flags, c.null_msg ? nullptr : big.data(), c.msglen, c.fmt), c.want) << c.name;
  EXPECT_EQ(qbx_reply_to_client(ch, 0, "x", 1, nullptr), QBX_STS_INVOP4CLI);
  EXPECT_EQ(qbx_accept_tx(ch, 0, 0), QBX_STS_TXNOTACT);
  EXPECT_EQ(qbx_reject_tx(ch, 0, 0), QBX_STS_TXNOTACT);

  // The first message fetches a block of ids: the first id follows the base.
  ASSERT_EQ(qbx_send_to_server(ch, 0, "hello", 5, nullptr), QBX_STS_OK);
  EXPECT_EQ(Report(ch), "8 tid=257 flags=0 reason=0 seq=1 user=yes fmt= data=hello");
  ASSERT_EQ(qbx_send_to_server(ch, 0x06, "abcd", 4, "%ULa"), QBX_STS_OK);
  EXPECT_EQ(Report(ch), "10 tid=257 flags=6 reason=0 seq=1 user=no fmt=%ULa data=abcd");
  EXPECT_EQ(qbx_accept_tx(ch, 2, 0), QBX_STS_INVFLAGS);
  ASSERT_EQ(qbx_accept_tx(ch, 1, 9), QBX_STS_OK);
  EXPECT_EQ(Report(ch), "4 tid=257 flags=1 reason=9 seq=1 user=no fmt= data=");
  EXPECT_EQ(qbx_accept_tx(ch, 0, 0), QBX_STS_TXNOTACT);

  // Send with accept and forget: a new transaction, accepted at once.
  ASSERT_EQ(qbx_send_to_server(ch, 0x11, "x", 1, nullptr), QBX_STS_OK);
  EXPECT_EQ(Report(ch), "8 tid=258 flags=17 reason=0 seq=2 user=yes fmt= data=x");
  EXPECT_EQ(Report(ch), "4 tid=258 flags=1 reason=0 seq=2 user=no fmt= data=");

  // A rejected transaction: its late messages and its rejected outcome are
  // dropped; what follows arrives.
  ASSERT_EQ(qbx_send_to_server(ch, 0, "y", 1, nullptr), QBX_STS_OK);
  EXPECT_EQ(Report(ch), "8 tid=259 flags=0 reason=0 seq=3 user=yes fmt= data=y");
  EXPECT_EQ(qbx_reject_tx(ch, 2, 0), QBX_STS_INVFLAGS);
  ASSERT_EQ(qbx_reject_tx(ch, 1, 3), QBX_STS_OK);
  EXPECT_EQ(Report(ch), "5 tid=259 flags=1 reason=3 seq=3 user=no fmt= data=");
  EXPECT_EQ(Report(ch), "after");
  EXPECT_EQ(qbx_reject_tx(ch, 0, 0), QBX_STS_TXNOTACT);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

TEST_F(TxCalls, AServerRepliesIsPreparedAndAcknowledgesTheOutcome) {
  const uint32_t ch = Open(2);
  const Received first = Receive(ch);
  ASSERT_EQ(first.sts, QBX_STS_OK);
  EXPECT_EQ(first.type, kMtMsg1);
  EXPECT_EQ(first.tid_last, kServerTid);
  EXPECT_EQ(first.data, "ping");

  EXPECT_EQ(qbx_send_to_server(ch, 0, "x", 1, nullptr), QBX_STS_INVOP4SRV);
  EXPECT_EQ(qbx_reply_to_client(ch, 2, "x", 1, nullptr), QBX_STS_INVFLAGS);
  EXPECT_EQ(qbx_reply_to_client(ch, 0, nullptr, 1, nullptr), QBX_STS_INVARGPTR);
  EXPECT_EQ(qbx_reply_to_client(ch, 0, "x", API_MAX_MSGLEN + 1, nullptr), QBX_STS_INVMSGLEN);

  // The prepare never reaches a server without explicit flags: the library
  // accepts on it, and acknowledges the accepted outcome at the next receive.
  ASSERT_EQ(qbx_reply_to_client(ch, 0, "pong", 4, nullptr), QBX_STS_OK);
  EXPECT_EQ(Report(ch), "16 tid=500 flags=0 reason=0 fmt= data=pong");
  EXPECT_EQ(Report(ch), "13 tid=500 flags=0 reason=0 fmt= data=");
  const Received outcome = Receive(ch);
  EXPECT_EQ(outcome.type, kMtAccepted);
  EXPECT_EQ(outcome.tid_last, kServerTid);
  EXPECT_EQ(Report(0), "17 tid=500 flags=0 reason=0 fmt= data=");
  EXPECT_EQ(qbx_reply_to_client(ch, 0, "x", 1, nullptr), QBX_STS_TXNOTACT);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

}  // namespace

namespace {

TEST_F(TxCalls, AServerAcceptsBeforeThePrepareOrSeesThePrepareWhenItAsks) {
  // An accept before the prepare is posted, and goes out when it comes:
  // the call's, or that of the reply's accept flag (the reply goes at once).
  struct Posted {
    const char* name;
    bool by_call;
    const char* reply, * vote;
  } posted[] = {
      {"accept call", true, "16 tid=500 flags=0 reason=0 fmt= data=r", "13 tid=500 flags=0 reason=7 fmt= data="},
      {"reply flag", false, "16 tid=500 flags=1 reason=0 fmt= data=r", "13 tid=500 flags=0 reason=0 fmt= data="},
  };
  for (const Posted& c : posted) {
    const uint32_t ch = Open(2);
    ASSERT_EQ(Receive(ch).type, kMtMsg1) << c.name;
    if (c.by_call) {
      EXPECT_EQ(qbx_accept_tx(ch, 0, 7), QBX_STS_OK);
      EXPECT_EQ(qbx_accept_tx(ch, 0, 7), QBX_STS_TXALRACC);
    }
    ASSERT_EQ(qbx_reply_to_client(ch, c.by_call ? 0 : 1, "r", 1, nullptr), QBX_STS_OK) << c.name;
    EXPECT_EQ(Report(ch), c.reply) << c.name;
    EXPECT_EQ(Report(ch), c.vote) << c.name;
    EXPECT_EQ(Receive(ch).type, kMtAccepted) << c.name;
    // The acknowledgement still owed goes out with the close.
    EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
    EXPECT_EQ(Report(0), "17 tid=500 flags=0 reason=0 fmt= data=") << c.name;
  }

  // With an explicit prepare the server receives it; its next receive
  // accepts.
  const uint32_t ch = Open(2 | 0x200);
  ASSERT_EQ(Receive(ch).type, kMtMsg1);
  ASSERT_EQ(qbx_reply_to_client(ch, 0, "s", 1, nullptr), QBX_STS_OK);
  EXPECT_EQ(Report(ch), "16 tid=500 flags=0 reason=0 fmt= data=s");
  const Received prepare = Receive(ch);
  EXPECT_EQ(prepare.type, kMtPrepare);
  EXPECT_EQ(prepare.tid_last, kServerTid);
  EXPECT_EQ(Report(ch), "13 tid=500 flags=0 reason=0 fmt= data=");
  EXPECT_EQ(Receive(ch).type, kMtAccepted);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

}  // namespace

namespace {

// The id a channel's transaction has, as the application reads it: the id
// the library made for a client's first message, the id a server's first
// message brought; the last one stays after the transaction ends.
TEST_F(TxCalls, ChannelsTellTheirTransactionId) {
  const uint32_t cli = Open(1);
  qbx_tid_t tid{};
  ASSERT_EQ(qbx_get_tid(cli, 0, &tid), QBX_STS_OK);
  EXPECT_EQ(tid.words[6], 0u) << "no transaction yet";
  ASSERT_EQ(qbx_send_to_server(cli, 0, "t", 1, nullptr), QBX_STS_OK);
  const std::string sent = Report(cli);
  ASSERT_EQ(qbx_get_tid(cli, 0xFFFF, &tid), QBX_STS_OK) << "flags are not looked at";
  EXPECT_NE(sent.find("tid=" + std::to_string(tid.words[6]) + " "), std::string::npos) << sent;
  EXPECT_GT(tid.words[6], kTidBase);
  ASSERT_EQ(qbx_accept_tx(cli, 0, 0), QBX_STS_OK);
  Report(cli);
  qbx_tid_t after{};
  ASSERT_EQ(qbx_get_tid(cli, 0, &after), QBX_STS_OK);
  EXPECT_EQ(memcmp(&after, &tid, sizeof tid), 0);
  EXPECT_EQ(qbx_get_tid(cli, 0, nullptr), QBX_STS_INVARGPTR);

  const uint32_t srv = Open(2);
  ASSERT_EQ(Receive(srv).type, kMtMsg1);
  ASSERT_EQ(qbx_get_tid(srv, 0, &tid), QBX_STS_OK);
  EXPECT_EQ(tid.words[6], kServerTid);
  EXPECT_EQ(qbx_close_channel(srv, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(cli, 0), QBX_STS_OK);
}

// The frontend user name is the process's as the interface started: a
// process that runs as another user afterwards still sends the name read
// then.
TEST_F(TxCalls, TheFrontendUserNameIsTheOneReadWhenTheInterfaceStarted) {
  if (geteuid() != 0) GTEST_SKIP() << "takes root, to run as another user";
  const uint32_t ch = Open(1);
  char name[81];
  knl_get_my_username(name, sizeof name);
  ASSERT_EQ(seteuid(65534), 0);
  const qbx_status_t sts = qbx_send_to_server(ch, 0, "who", 3, nullptr);
  ASSERT_EQ(seteuid(0), 0);
  ASSERT_EQ(sts, QBX_STS_OK);
  const std::string want = (std::string(name).substr(0, 20) + "." + std::to_string(getpid())).substr(0, 16);
  EXPECT_NE(Report(ch).find(" name=" + want), std::string::npos) << want;
  ASSERT_EQ(qbx_accept_tx(ch, 0, 0), QBX_STS_OK);
  Report(ch);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

struct BroadcastCase {
  const char* name;
  uint32_t flags;
  uint32_t msglen;
  bool null_msg;
  unsigned evtnum;
  const char* rcpnam;
  const char* fmt;
  qbx_status_t want;
};

// A broadcast needs no transaction; its arguments are checked in order and
// the request reaches the engine with code 6 from a client channel and 15
// from a server channel.
TEST_F(TxCalls, BroadcastsAreCheckedAndReachTheEngine) {
  const uint32_t cli = Open(1);
  std::vector<char> big(API_MAX_MSGLEN + 1, 'b');
  const std::string name30(30, 'R'), name31(31, 'R');
  const std::vector<BroadcastCase> cases = {
      {"flags", 1, 1, false, 1, nullptr, nullptr, QBX_STS_INVFLAGS},
      {"flags before length", 1, API_MAX_MSGLEN + 1, false, 1, nullptr, nullptr, QBX_STS_INVFLAGS},
      {"message too long", 0, API_MAX_MSGLEN + 1, false, 1, nullptr, nullptr, QBX_STS_INVMSGLEN},
      {"no message", 0, 1, true, 1, nullptr, nullptr, QBX_STS_INVARGPTR},
      {"event 251", 0, 1, false, 251, nullptr, nullptr, QBX_STS_INVEVTNUM},
      {"event before name", 0, 1, false, 255, name31.c_str(), nullptr, QBX_STS_INVEVTNUM},
      {"name of 31", 0, 1, false, 250, name31.c_str(), nullptr, QBX_STS_INVRCPNAM},
      {"length outside the format", 0, 9, false, 250, nullptr, "%UWa", QBX_STS_INVDSDEF},
      {"unreadable format", 0, 4, false, 250, nullptr, "%ULa%O(x)b", QBX_STS_INVMSGFMT},
  };
  for (const BroadcastCase& c : cases)
    EXPECT_EQ(qbx_broadcast_event(cli, c.flags, c.null_msg ? nullptr : big.data(), c.msglen,
                                  static_cast<uint8_t>(c.evtnum), c.rcpnam, c.fmt),
              c.want)
        << c.name;

  ASSERT_EQ(qbx_broadcast_event(cli, 0, "news", 4, 250, name30.c_str(), nullptr), QBX_STS_OK);
  EXPECT_EQ(Report(cli), "6 evtnum=250 rcpnam=" + name30 + " flags=0 fmt= data=news");
  ASSERT_EQ(qbx_broadcast_event(cli, 0, "abcd", 4, 0, nullptr, "%ULa"), QBX_STS_OK);
  EXPECT_EQ(Report(cli), "6 evtnum=0 rcpnam= flags=0 fmt=%ULa data=abcd");

  const uint32_t srv = Open(2);
  ASSERT_EQ(Receive(srv).type, kMtMsg1);
  ASSERT_EQ(qbx_broadcast_event(srv, 0, nullptr, 0, 7, "SRV*", nullptr), QBX_STS_OK);
  EXPECT_EQ(Report(srv), "15 evtnum=7 rcpnam=SRV* flags=0 fmt= data=");
  EXPECT_EQ(qbx_close_channel(srv, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(cli, 0), QBX_STS_OK);
}

// The engine's messages reach the application whole at the sizes at the
// edges of how they travel: no data, one byte, a message (with the link's
// 24-byte header and the 60-byte message header) that fills the link's
// receive piece of 16,384 bytes exactly and by one byte more, and the
// largest message. The facility goes into each header on the way out.
TEST_F(TxCalls, EngineMessagesOfEverySizeArriveWhole) {
  const uint32_t cli = Open(1);
  std::vector<char> buf(API_MAX_MSGLEN);
  for (const uint32_t size : {0u, 1u, 16384u - 24u - 60u, 16384u - 24u - 60u + 1u, 40000u, uint32_t{API_MAX_MSGLEN}}) {
    const std::string text = std::to_string(size);
    ASSERT_EQ(qbx_broadcast_event(cli, 0, text.data(), static_cast<uint32_t>(text.size()), kEvtSized, nullptr, nullptr),
              QBX_STS_OK);
    const uint32_t list[] = {cli, 0};
    uint32_t from = 0;
    api_msgsb_t sb{};
    ASSERT_EQ(qbx_receive_message(&from, 0, list, buf.data(), static_cast<uint32_t>(buf.size()), 10000, &sb),
              QBX_STS_OK)
        << size;
    EXPECT_EQ(sb.msgtype, kMtUserEvent) << size;
    ASSERT_EQ(sb.msglen, size);
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < size; ++i) wrong += buf[i] != Pattern(size, i);
    EXPECT_EQ(wrong, 0u) << size;
  }
  EXPECT_EQ(qbx_close_channel(cli, 0), QBX_STS_OK);
}

}  // namespace

namespace {

// --- An engine that goes ---------------------------------------------------------

// The channels' opens are answered; a server's channel is handed a first
// message and its prepare, and then the client channel opened before it
// hears that they went.
uint32_t g_client_channel = 0;  // (in the engine's process)

void AnswerWithPrepare(int32_t code, const std::vector<uint8_t>& b) {
  if (b.size() < 20 || (code != API_EVT_APP2ACP_OPEN_CLIENT && code != API_EVT_APP2ACP_OPEN_SERVER)) return;
  uint32_t ipchdl, channel;
  memcpy(&ipchdl, b.data() + 4, 4);
  memcpy(&channel, b.data() + 8, 4);
  ToApp(ipchdl, channel, kMtOpened, 0, std::string(8, '\0'));
  if (code == API_EVT_APP2ACP_OPEN_CLIENT) {
    g_client_channel = channel;
    return;
  }
  ToApp(ipchdl, channel, kMtMsg1, kServerTid, "work");
  ToApp(ipchdl, channel, kMtPrepare, kServerTid, "");
  ToApp(ipchdl, g_client_channel, kMtUserEvent, 0, "sent");
}

// The waits for I/O of this process made by a thread that did not hold the
// global interface lock, and the wait they go to.
std::atomic<int> g_unlocked_polls{0};
knl_select_t g_watched_select = nullptr;

int WatchedSelect(int ms) {
  if (!knl_thr_lock_held(&glo_qbx_lock)) ++g_unlocked_polls;
  return g_watched_select(ms);
}

// Each test starts (and replaces) engines of its own, while the polling
// thread of the channels opened with the engine before runs: the test's
// thread works on the process's router state (a poll of its handles, the
// event queues, the engine known) only under the interface lock, as the
// polling thread does, and no poll of the process is made without it.
class EngineGone : public TxCalls {
 protected:
  static void SetUpTestSuite() {}
  static void TearDownTestSuite() {}
  void SetUp() override {
    router_test::StartKernel();
    ApiCallLock lock;
    g_unlocked_polls = 0;
    g_watched_select = knl_select;
    knl_select = WatchedSelect;
  }
  void TearDown() override {
    ApiCallLock lock;
    knl_select = g_watched_select;
    EXPECT_EQ(g_unlocked_polls, 0) << "polls without the interface lock";
  }
  void AnEngineTakesTheOldHandle(bool late_opened);
  enum class EngineEnd {
    kPageGone,
    kPageMadeAgain,
    kStillRunningWithoutItsPage,
    kStillRunningAndPageMadeAgain,
    kStillPublishedWithoutItsPage
  };
  void AnOpenedMessageOfAnEngineThatEnded(EngineEnd end);
};

// A server whose reply was refused because its engine is gone (another
// runs now) is not handed what the engine that went had queued for its
// channel, the prepare of a transaction no engine holds: its next receive
// gives the channel's close.
TEST_F(EngineGone, AServerToldItsEngineIsGoneIsNotHandedThatEnginesPrepare) {
  const std::vector<uint32_t> codes = {API_EVT_APP2ACP_OPEN_CLIENT, API_EVT_APP2ACP_OPEN_SERVER};
  const pid_t first = stand_in::Start(AnswerWithPrepare, codes);
  const uint32_t cli = Open(1);
  const uint32_t srv = Open(2 | 0x200);  // the prepare is the server's to see
  const Received work = Receive(srv);
  ASSERT_EQ(work.sts, QBX_STS_OK);
  ASSERT_EQ(work.type, kMtMsg1);
  // What the engine sent before this is here: the prepare waits.
  EXPECT_EQ(Report(cli), "sent");
  stand_in::Stop(first);
  const pid_t second = stand_in::Start(AnswerWithPrepare, codes);
  const qbx_status_t replied = qbx_reply_to_client(srv, 0, "r", 1, nullptr);
  EXPECT_EQ(replied, QBX_STS_ACPNOTVIA) << qbx_error_text_v3(replied);
  const Received next = Receive(srv);
  EXPECT_EQ(next.sts, QBX_STS_OK) << qbx_error_text_v3(next.sts);
  EXPECT_EQ(next.type, kMtClosed) << "tid " << next.tid_last << ", " << next.data.size() << " bytes";
  qbx_status_t why = QBX_STS_OK;
  if (next.data.size() >= 4) memcpy(&why, next.data.data(), 4);
  EXPECT_EQ(why, QBX_STS_ACPNOTVIA);
  EXPECT_EQ(qbx_close_channel(cli, 0), QBX_STS_ACPNOTVIA);
  stand_in::Stop(second);
}

// The link to an engine that went may be reported lost only after the
// process has learnt of the engine that took over, which may listen under
// the same handle: the report does not make the process take the new
// engine for gone.
TEST_F(EngineGone, ALateLossOfTheOldEnginesLinkLeavesTheNewEngineInService) {
  const std::vector<uint32_t> codes = {API_EVT_APP2ACP_OPEN_CLIENT, API_EVT_APP2ACP_OPEN_SERVER};
  const pid_t first = stand_in::Start(AnswerWithPrepare, codes);
  const uint32_t old_cli = Open(1);
  stand_in::Stop(first);
  const pid_t second = stand_in::Start(AnswerWithPrepare, codes);
  {
    ApiCallLock lock;
    ASSERT_EQ(api__refresh_acp_status(), QBX_STS_OK);
    char handle[32] = "";
    env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", handle, sizeof handle);
    const int32_t lost = static_cast<int32_t>(std::stoul(handle));
    evt_gen(env_sbs_ipc, IPC_EVT_LOST, &lost, sizeof lost);
    evt_dispatch();
  }
  const uint32_t cli = Open(1);
  EXPECT_NE(cli, 0u);
  EXPECT_EQ(qbx_close_channel(cli, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(old_cli, 0), QBX_STS_ACPNOTVIA);
  stand_in::Stop(second);
}


// --- The counter block --------------------------------------------------------

constexpr uint32_t kCounterPage = 9, kCounterSlot = 3;

// The page the engine names (set before it starts).
uint32_t g_counter_page = kCounterPage;

// Opens every channel with the engine's counter slot of the process named.
void AnswerWithCounterSlot(int32_t code, const std::vector<uint8_t>& b) {
  if (b.size() < 20 || code != API_EVT_APP2ACP_OPEN_CLIENT) return;
  uint32_t ipchdl, channel;
  memcpy(&ipchdl, b.data() + 4, 4);
  memcpy(&channel, b.data() + 8, 4);
  std::string data(16, '\0');
  memcpy(data.data() + 8, &g_counter_page, 4);
  memcpy(data.data() + 12, &kCounterSlot, 4);
  ToApp(ipchdl, channel, kMtOpened, 0, data);
}

// Shared counter pages made for the engines of a test, each with this
// process's slot; they are removed at the end.
class CounterPages {
 public:
  CounterPages() = default;
  CounterPages(const CounterPages&) = delete;
  CounterPages& operator=(const CounterPages&) = delete;
  ~CounterPages() {
    ApiCallLock lock;
    for (const Page& p : pages_) knl_delete_shmem_area(p.base, p.name.c_str());
  }
  // The slot is given to `owner` (0: this process).
  rsc_prc_cntr_t* Slot(uint32_t number, uint32_t owner = 0) {
    // The name is in one buffer for every page.
    const std::string name = env_get_prc_ctr_section_name(number);
    ApiCallLock lock;
    auto* base = static_cast<uint8_t*>(knl_create_shmem_area(knl_np_none, name.c_str(), 15320));
    if (!base) return nullptr;
    pages_.push_back({name, base});
    auto* slot = reinterpret_cast<rsc_prc_cntr_t*>(base + 1532u * kCounterSlot);
    *slot = rsc_prc_cntr_t{};
    slot->process_id = owner != 0 ? owner : static_cast<uint32_t>(knl_get_my_pid());
    return slot;
  }
  // Removes the page, as the engine that made it does when it ends.
  void Remove(uint32_t number) {
    const std::string name = env_get_prc_ctr_section_name(number);
    ApiCallLock lock;
    for (auto p = pages_.begin(); p != pages_.end(); ++p) {
      if (p->name != name) continue;
      knl_delete_shmem_area(p->base, p->name.c_str());
      pages_.erase(p);
      return;
    }
  }

 private:
  struct Page {
    std::string name;
    uint8_t* base;
  };
  std::vector<Page> pages_;
};

// Whether the process has a socket open.
bool HasSockets() {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code link_ec;
    if (std::filesystem::read_symlink(fd.path(), link_ec).string().rfind("socket:", 0) == 0) return true;
  }
  return false;
}

// Whether a connection of this process to the local port `port` holds
// bytes not read yet.
bool UnreadFrom(uint32_t port) {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int n = -1;
    try {
      n = std::stoi(fd.path().filename().string());
    } catch (...) {
      continue;
    }
    sockaddr_in peer = {};
    socklen_t len = sizeof peer;
    if (getpeername(n, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET ||
        ntohs(peer.sin_port) != port)
      continue;
    int unread = 0;
    if (ioctl(n, FIONREAD, &unread) == 0 && unread > 0) return true;
  }
  return false;
}

// Asks for a channel while the caller holds the interface's lock and waits,
// at most 10 s, until the engine's answer lies unread in the link from the
// engine's handle `engine_handle`: whether it does.
bool OpenAndLeaveTheAnswerUnread(uint32_t* ch, const std::string& engine_handle) {
  EXPECT_EQ(qbx_open_channel(ch, 1, "FAC", nullptr, nullptr, nullptr, 0, nullptr), QBX_STS_OK);
  knl_ipc_start_nb_socket_write();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool unread = false;
  while (!(unread = UnreadFrom(static_cast<uint32_t>(std::stoul(engine_handle)))) &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return unread;
}

// An engine that ends with a request of this process still unread in its
// link leaves its listening port, which is its handle, free at once, and
// the engine that takes over may get it. The process has not read the end
// of the old link when it next sends: the request reaches the new engine,
// and the old link's loss, told only then, is not taken for the new
// engine's.
// With `late_opened` the old engine names a counter slot in the opened
// message of a channel, which lies unread in its link when it ends: told
// only at the request to the new engine, it is not taken for the new
// engine's, and the counters stay out of the old engine's page.
void EngineGone::AnEngineTakesTheOldHandle(bool late_opened) {
  // The listening ports are the test's own, so that no other process takes
  // the one the old engine leaves before the next engine looks for one; only
  // while the process has no socket yet (one made before belongs to the
  // network outside).
  if (router_test::IsRoot() && !HasSockets()) {
    ASSERT_TRUE(router_test::EnterPrivateNetwork());
  }
  const std::vector<uint32_t> codes = {API_EVT_APP2ACP_OPEN_CLIENT};
  std::optional<CounterPages> pages;
  if (late_opened) {
    pages.emplace();
    ASSERT_NE(pages->Slot(kCounterPage), nullptr);
  }
  const pid_t first = stand_in::Start(late_opened ? AnswerWithCounterSlot : AnswerWithPrepare, codes);
  const uint32_t old_cli = Open(1);
  char old_handle[32] = "", handle[32] = "";
  uint32_t unread = 0, answered = 0, ch = 0;
  qbx_status_t sts = QBX_STS_OK;
  pid_t next = 0;
  bool published = false, opened_unread = true;
  {
    // Nothing of this process is polled from here until the open.
    ApiCallLock lock;
    env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", old_handle, sizeof old_handle);
    if (late_opened) {
      // The old engine's opened message, with its slot, waits in the link.
      opened_unread = OpenAndLeaveTheAnswerUnread(&answered, old_handle);
    }
    kill(first, SIGSTOP);
    EXPECT_EQ(qbx_open_channel(&unread, 1, "FAC", nullptr, nullptr, nullptr, 0, nullptr), QBX_STS_OK);
    knl_ipc_start_nb_socket_write();  // the request lies in the old engine's socket
    stand_in::Stop(first);
    env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", "");
    next = fork();
    if (next == 0) _exit(stand_in::Engine(AnswerWithPrepare, codes));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!published && std::chrono::steady_clock::now() < until) {
      env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", handle, sizeof handle);
      published = handle[0] != '\0';
      if (!published) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (published && std::string(handle) == old_handle)
      sts = qbx_open_channel(&ch, 1, "FAC", nullptr, nullptr, nullptr, 0, nullptr);
  }
  ASSERT_GT(next, 0);
  if (!published) stand_in::Stop(next);
  ASSERT_TRUE(published) << "the next engine did not publish itself";
  if (!opened_unread) stand_in::Stop(next);
  ASSERT_TRUE(opened_unread) << "the old engine did not answer the open";
  if (std::string(handle) != old_handle) {
    stand_in::Stop(next);
    GTEST_SKIP() << "the next engine listens under " << handle << ", not under the old " << old_handle;
  }
  ASSERT_EQ(sts, QBX_STS_OK) << qbx_error_text_v3(sts);
  const Received r = Receive(ch);
  EXPECT_EQ(r.sts, QBX_STS_OK) << qbx_error_text_v3(r.sts);
  EXPECT_EQ(r.type, kMtOpened);
  const uint32_t again = Open(1);
  EXPECT_NE(again, 0u);
  EXPECT_EQ(qbx_close_channel(again, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(unread, 0), QBX_STS_ACPNOTVIA);
  EXPECT_EQ(qbx_close_channel(old_cli, 0), QBX_STS_ACPNOTVIA);
  if (late_opened) {
    EXPECT_EQ(qbx_close_channel(answered, 0), QBX_STS_ACPNOTVIA);
    ApiCallLock lock;
    EXPECT_FALSE(own_process_counters_mapped) << "the counters went into the old engine's page";
    EXPECT_EQ(own_process_counters_ptr, api_private_counters());
  }
  stand_in::Stop(next);
}

TEST_F(EngineGone, AnEngineUnderTheHandleOfOneThatEndedGetsTheNextRequestAndStaysInService) {
  AnEngineTakesTheOldHandle(false);
}

TEST_F(EngineGone, AnOpenedMessageOfTheEngineThatEndedToldAtTheNextRequestLeavesTheCountersPrivate) {
  AnEngineTakesTheOldHandle(true);
}

// The engine answers the process's first open with its slot in the
// engine's counter page, and ends before the answer is read. The polling
// thread takes the answer off the link before anything of the process has
// learnt of the end; by then the page is gone (an engine that ends removes
// its pages), or made again by an engine started since, with the slot given
// to another process. Or the engine is still ending: it has taken back its
// published id and removed its page (which an engine started since may
// have made again), and its process still runs. The process goes on
// counting in its private block.
void EngineGone::AnOpenedMessageOfAnEngineThatEnded(EngineEnd end) {
  const bool still_running =
      end == EngineEnd::kStillRunningWithoutItsPage || end == EngineEnd::kStillRunningAndPageMadeAgain;
  const bool made_again = end == EngineEnd::kPageMadeAgain || end == EngineEnd::kStillRunningAndPageMadeAgain;
  CounterPages pages;
  const pid_t engine = stand_in::Start(AnswerWithCounterSlot, {API_EVT_APP2ACP_OPEN_CLIENT});
  // The engine that still ends is stopped at the end of the case, however it ends.
  struct Ender {
    pid_t engine;
    ~Ender() {
      if (engine) stand_in::Stop(engine);
    }
  } ender{engine};
  // Made after the engine's start, so that the engine (a copy of this
  // process) does not hold the page too: a page that another process maps
  // is not removed.
  ASSERT_NE(pages.Slot(kCounterPage), nullptr);
  uint32_t ch = 0, before = 0;
  bool opened_unread = false;
  {
    // Nothing of this process is polled until the engine has ended.
    ApiCallLock lock;
    char handle[32] = "";
    env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", handle, sizeof handle);
    ASSERT_FALSE(own_process_counters_mapped);
    before = own_process_counters_ptr->qbx_mt_opened_rcvd;
    // The first request starts the polling thread, which waits for the lock.
    opened_unread = OpenAndLeaveTheAnswerUnread(&ch, handle);
    if (still_running) {
      env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "acp_pid", "0");
      env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", "0");
    } else if (end != EngineEnd::kStillPublishedWithoutItsPage) {
      ender.engine = 0;
      stand_in::Stop(engine);
    }
    pages.Remove(kCounterPage);
    if (made_again) {
      EXPECT_NE(pages.Slot(kCounterPage, static_cast<uint32_t>(getppid())), nullptr);
    }
    if (end == EngineEnd::kStillPublishedWithoutItsPage) {
      // The engine still names itself, and the page it named for this
      // process is not there: the process is stopped when it reads the
      // message (here in this thread, where the stop can be seen).
      ASSERT_TRUE(opened_unread) << "the engine did not answer the open";
      std::string stop;
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (stop.empty() && std::chrono::steady_clock::now() < limit) {
        try {
          knl_io_poll(0);
          evt_dispatch();
        } catch (const router_test::KnlFatal& fatal) {
          stop = fatal.what();
        }
      }
      EXPECT_EQ(stop, "own_process_counters_ptr != ((void *)0)");
      return;
    }
  }
  ASSERT_TRUE(opened_unread) << "the engine did not answer the open";
  bool told = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!told && std::chrono::steady_clock::now() < until) {
    {
      ApiCallLock lock;
      told = own_process_counters_ptr->qbx_mt_opened_rcvd != before;
    }
    if (!told) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(told) << "the opened message was not taken off the link";
  {
    ApiCallLock lock;
    EXPECT_FALSE(own_process_counters_mapped) << "the counters went into the page of an engine that ended";
    EXPECT_EQ(own_process_counters_ptr, api_private_counters());
    EXPECT_EQ(own_process_counters_ptr->qbx_mt_opened_rcvd, before + 1);
  }
  // An engine that has taken back its id is no engine to the process.
  const qbx_status_t closed = qbx_close_channel(ch, 0);
  EXPECT_EQ(closed, still_running ? QBX_STS_NOACP : QBX_STS_ACPNOTVIA)
      << qbx_error_text_v3(closed);
}

TEST_F(EngineGone, AnOpenedMessageOfAnEngineThatEndedWhosePageIsGoneLeavesTheCountersPrivate) {
  AnOpenedMessageOfAnEngineThatEnded(EngineEnd::kPageGone);
}

TEST_F(EngineGone, AnOpenedMessageOfAnEngineThatEndedWhosePageWasMadeAgainLeavesTheCountersPrivate) {
  AnOpenedMessageOfAnEngineThatEnded(EngineEnd::kPageMadeAgain);
}

TEST_F(EngineGone, AnOpenedMessageOfAnEngineStillEndingWhosePageIsGoneLeavesTheCountersPrivate) {
  AnOpenedMessageOfAnEngineThatEnded(EngineEnd::kStillRunningWithoutItsPage);
}

TEST_F(EngineGone, AnOpenedMessageOfAnEngineStillEndingWhosePageWasMadeAgainLeavesTheCountersPrivate) {
  AnOpenedMessageOfAnEngineThatEnded(EngineEnd::kStillRunningAndPageMadeAgain);
}

TEST_F(EngineGone, AnOpenedMessageOfAnEngineThatStillNamesItselfWhosePageIsGoneStopsTheProcess) {
  AnOpenedMessageOfAnEngineThatEnded(EngineEnd::kStillPublishedWithoutItsPage);
}


// The process counts into its slot of the engine's shared page while the
// engine lives; once its link is lost the counts so far go with it back
// into the private block, and the page is no longer written.
TEST_F(EngineGone, TheCountersLeaveTheSharedPageOfAnEngineWhoseLinkIsLost) {
  const char* name = env_get_prc_ctr_section_name(kCounterPage);
  uint8_t* page = nullptr;
  {
    ApiCallLock lock;
    page = static_cast<uint8_t*>(knl_create_shmem_area(knl_np_none, name, 15320));
  }
  ASSERT_NE(page, nullptr);
  auto* slot = reinterpret_cast<rsc_prc_cntr_t*>(page + 1532u * kCounterSlot);
  *slot = rsc_prc_cntr_t{};
  slot->process_id = static_cast<uint32_t>(knl_get_my_pid());
  const pid_t engine = stand_in::Start(AnswerWithCounterSlot, {API_EVT_APP2ACP_OPEN_CLIENT});
  char handle[32] = "", ipclock[32] = "";
  {
    ApiCallLock lock;
    ASSERT_EQ(api__refresh_acp_status(), QBX_STS_OK);
    env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", handle, sizeof handle);
    env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "acp_ipclock", ipclock, sizeof ipclock);
  }
  const uint32_t cli = Open(1);
  ASSERT_NE(cli, 0u);
  ASSERT_EQ(own_process_counters_ptr->process_id, slot->process_id);
  EXPECT_NE(own_process_counters_ptr, api_private_counters());
  const uint32_t opened = slot->qbx_open_channel_cli_succ;
  EXPECT_GE(opened, 1u);
  const int32_t lost = static_cast<int32_t>(std::stoul(handle));
  uint32_t engine_pid = 0;
  {
    // The process's state while it works with the engine: the engine it
    // knows, itself, and the slot it counts into.
    ApiCallLock lock;
    EXPECT_TRUE(g_api_all_first_calls_called);
    EXPECT_FALSE(g_api_all_last_calls_called);
    EXPECT_TRUE(g_api_bInitialised);
    EXPECT_EQ(g_api_our_pid, knl_get_my_pid());
    EXPECT_EQ(g_api_our_ipchdl, ipc_get_handle());
    EXPECT_EQ(g_api_AcpIpcHdl, static_cast<uint32_t>(lost));
    EXPECT_EQ(g_api_AcpIpcLock, std::stoul(ipclock));
    EXPECT_NE(g_api_AcpPid, 0u);
    engine_pid = g_api_AcpPid;
    EXPECT_EQ(g_acpsts, QBX_STS_OK);
    EXPECT_EQ(g_api_dead_acp_pid, 0u);
    EXPECT_EQ(g_api_dead_acp_ipchdl, 0u);
    EXPECT_NE(polling_thread_id, nullptr);
    EXPECT_TRUE(own_process_counters_mapped);
    EXPECT_EQ(own_process_counters_offset, kCounterSlot);
    EXPECT_NE(own_process_counters_ptr, api_private_parts);
    EXPECT_EQ(api_private_parts, api_private_counters());
  }
  {
    // The link goes, and its loss is told.
    ApiCallLock lock;
    knl_ipc_reset_proc_table();
    evt_gen(env_sbs_ipc, IPC_EVT_LOST, &lost, sizeof lost);
    evt_dispatch();
    // The engine lost: it is the dead pair, forgotten, and a poll ends.
    EXPECT_EQ(g_api_dead_acp_pid, engine_pid);
    EXPECT_EQ(g_api_dead_acp_ipchdl, static_cast<uint32_t>(lost));
    EXPECT_EQ(g_api_AcpPid, 0u);
    EXPECT_EQ(g_api_AcpIpcHdl, 0u);
    EXPECT_EQ(g_acpsts, QBX_STS_ACPNOTVIA);
    EXPECT_TRUE(msg_from_acp_rcvd);
    EXPECT_FALSE(own_process_counters_mapped);
  }
  EXPECT_EQ(own_process_counters_ptr, api_private_counters());
  EXPECT_EQ(own_process_counters_ptr->qbx_open_channel_cli_succ, opened);
  const uint32_t failed = slot->qbx_close_channel_fail;
  EXPECT_EQ(own_process_counters_ptr->qbx_close_channel_fail, failed);
  EXPECT_EQ(qbx_close_channel(cli, 0), QBX_STS_ACPNOTVIA);
  EXPECT_EQ(slot->qbx_close_channel_fail, failed);
  EXPECT_EQ(own_process_counters_ptr->qbx_close_channel_fail, failed + 1);
  stand_in::Stop(engine);
  ApiCallLock lock;
  knl_delete_shmem_area(page, name);
}

// Starts an engine that answers opens with the slot of the first counter
// page, made for this process (0, and no engine, if the page cannot be
// made).
pid_t StartEngineWithSlot(CounterPages& pages, rsc_prc_cntr_t*& slot) {
  g_counter_page = kCounterPage;
  slot = pages.Slot(kCounterPage);
  return slot != nullptr ? stand_in::Start(AnswerWithCounterSlot, {API_EVT_APP2ACP_OPEN_CLIENT}) : 0;
}

// The command server shuts the interface down on the loss of any link
// while no engine is published, so also while an engine that took back its
// published id is still ending, before that engine's own loss is told. The
// shutdown leaves the engine there (the counts so far back in the private
// block, the page no longer written): the engine's loss, told later, finds
// no engine known and changes nothing, and the next engine's slot is used
// at its opened message.
TEST_F(EngineGone, AShutdownBeforeTheEnginesLossIsToldLeavesTheEnginesPage) {
  CounterPages pages;
  rsc_prc_cntr_t* slot = nullptr;
  const pid_t engine = StartEngineWithSlot(pages, slot);
  ASSERT_NE(slot, nullptr);
  char handle[32] = "";
  {
    ApiCallLock lock;
    env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", handle, sizeof handle);
  }
  ASSERT_NE(handle[0], '\0');
  const int32_t lost = static_cast<int32_t>(std::stoul(handle));
  ASSERT_NE(Open(1), 0u);
  ASSERT_EQ(slot->qbx_open_channel_cli_succ, 1u);
  {
    ApiCallLock lock;
    ASSERT_TRUE(own_process_counters_mapped);
    api_shutdown();
    EXPECT_FALSE(g_api_bInitialised);
    EXPECT_EQ(g_api_AcpPid, 0u);
    EXPECT_EQ(g_api_AcpIpcHdl, 0u);
    EXPECT_FALSE(own_process_counters_mapped);
    EXPECT_EQ(own_process_counters_ptr, api_private_counters());
    EXPECT_EQ(own_process_counters_ptr->qbx_open_channel_cli_succ, 1u);
    // The engine's own loss comes after.
    knl_ipc_reset_proc_table();
    evt_gen(env_sbs_ipc, IPC_EVT_LOST, &lost, sizeof lost);
    evt_dispatch();
    EXPECT_FALSE(own_process_counters_mapped);
  }
  stand_in::Stop(engine);
  const uint32_t next_page = kCounterPage + 5;
  rsc_prc_cntr_t* next_slot = pages.Slot(next_page);
  ASSERT_NE(next_slot, nullptr);
  g_counter_page = next_page;
  const pid_t next = stand_in::Start(AnswerWithCounterSlot, {API_EVT_APP2ACP_OPEN_CLIENT});
  const uint32_t ch = Open(1);
  EXPECT_NE(ch, 0u);
  {
    ApiCallLock lock;
    EXPECT_TRUE(own_process_counters_mapped);
    EXPECT_NE(own_process_counters_ptr, api_private_counters());
  }
  EXPECT_EQ(next_slot->qbx_open_channel_cli_succ, 2u);
  EXPECT_EQ(slot->qbx_open_channel_cli_succ, 1u);
  if (ch != 0) {
    EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
  }
  stand_in::Stop(next);
  g_counter_page = kCounterPage;
}

// An engine that ends may be found gone by a request before its link's end
// is seen, and the engine that takes over may be published by then. The
// request leaves the engine that went as the link's loss would (the counts
// so far back in the private block, the page no longer written) and goes
// to the one published since, if there is one; the next engine's slot is
// used at its opened message.
TEST_F(EngineGone, ARequestThatFindsItsEngineGoneLeavesItAndGoesToAnEnginePublishedSince) {
  struct Row {
    const char* name;
    uint32_t page;  // the next engine's
    bool next_published_first;
  };
  const std::vector<Row> rows = {
      {"no engine published yet", kCounterPage + 2, false},
      {"the next engine published before the old one ended", kCounterPage + 3, true},
  };
  CounterPages pages;
  const std::vector<uint32_t> codes = {API_EVT_APP2ACP_OPEN_CLIENT};
  g_counter_page = kCounterPage;
  rsc_prc_cntr_t* slot = pages.Slot(kCounterPage);
  ASSERT_NE(slot, nullptr);
  pid_t engine = stand_in::Start(AnswerWithCounterSlot, codes);
  std::vector<uint32_t> channels = {Open(1)};
  EXPECT_EQ(slot->qbx_open_channel_cli_succ, 1u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rsc_prc_cntr_t* next_slot = pages.Slot(row.page);
    ASSERT_NE(next_slot, nullptr);
    g_counter_page = row.page;
    pid_t next = row.next_published_first ? stand_in::Start(AnswerWithCounterSlot, codes) : 0;
    const uint32_t opened = slot->qbx_open_channel_cli_succ;
    const uint32_t failed = slot->qbx_open_channel_fail;
    uint32_t ch = 0;
    qbx_status_t sts;
    {
      // The polling thread has not seen the link's end when the request
      // comes.
      ApiCallLock lock;
      stand_in::Stop(engine);
      sts = qbx_open_channel(&ch, 1, "FAC", nullptr, nullptr, nullptr, 0, nullptr);
    }
    if (row.next_published_first) {
      ASSERT_EQ(sts, QBX_STS_OK) << qbx_error_text_v3(sts);
      const Received r = Receive(ch);
      EXPECT_EQ(r.sts, QBX_STS_OK);
      EXPECT_EQ(r.type, kMtOpened);
    } else {
      EXPECT_EQ(sts, QBX_STS_ACPNOTVIA) << qbx_error_text_v3(sts);
      {
        ApiCallLock lock;
        EXPECT_FALSE(own_process_counters_mapped);
        EXPECT_EQ(own_process_counters_ptr, api_private_counters());
        EXPECT_EQ(own_process_counters_ptr->qbx_open_channel_cli_succ, opened);
        EXPECT_EQ(own_process_counters_ptr->qbx_open_channel_fail, failed + 1);
      }
      EXPECT_EQ(slot->qbx_open_channel_fail, failed);
      next = stand_in::Start(AnswerWithCounterSlot, codes);
      ch = Open(1);
    }
    ASSERT_NE(ch, 0u);
    channels.push_back(ch);
    {
      ApiCallLock lock;
      // The process maps the page at an address of its own.
      EXPECT_TRUE(own_process_counters_mapped);
      EXPECT_NE(own_process_counters_ptr, api_private_counters());
      EXPECT_EQ(own_process_counters_ptr->qbx_open_channel_cli_succ, next_slot->qbx_open_channel_cli_succ);
    }
    EXPECT_EQ(next_slot->qbx_open_channel_cli_succ, opened + 1);
    EXPECT_EQ(slot->qbx_open_channel_cli_succ, opened);
    engine = next;
    slot = next_slot;
  }
  for (size_t i = 0; i + 1 < channels.size(); ++i) EXPECT_EQ(qbx_close_channel(channels[i], 0), QBX_STS_ACPNOTVIA);
  EXPECT_EQ(qbx_close_channel(channels.back(), 0), QBX_STS_OK);
  stand_in::Stop(engine);
  g_counter_page = kCounterPage;
}

// An engine may also end after the process closed its last channel, and
// the next engine be published before the old link's end is seen: the next
// call's start finds the engine gone, and the process leaves it there (the
// counts so far back in the private block), so the next engine's slot is
// used at its opened message and the old page is no longer written.
TEST_F(EngineGone, AnEngineThatEndsAfterTheLastCloseIsLeftWhenTheNextOneIsPublished) {
  const std::vector<uint32_t> codes = {API_EVT_APP2ACP_OPEN_CLIENT};
  CounterPages pages;
  rsc_prc_cntr_t* slot = nullptr;
  const pid_t engine = StartEngineWithSlot(pages, slot);
  ASSERT_NE(slot, nullptr);
  const uint32_t cli = Open(1);
  ASSERT_NE(cli, 0u);
  ASSERT_EQ(slot->qbx_open_channel_cli_succ, 1u);
  ASSERT_EQ(qbx_close_channel(cli, 0), QBX_STS_OK);  // the last channel
  const uint32_t closed = slot->qbx_close_channel_cli_succ;
  // The next engine has a page of its own.
  const uint32_t next_page = kCounterPage + 4;
  rsc_prc_cntr_t* next_slot = pages.Slot(next_page);
  ASSERT_NE(next_slot, nullptr);
  g_counter_page = next_page;
  pid_t next = 0;
  bool published = false;
  uint32_t ch = 0;
  qbx_status_t sts = QBX_STS_OK;
  {
    // The next engine starts while the old one lives, so its link has
    // another handle; nothing of this process is polled from then until
    // the open, so the old link's end is not seen before it.
    ApiCallLock lock;
    env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", "");
    next = fork();
    if (next == 0) _exit(stand_in::Engine(AnswerWithCounterSlot, codes));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char hdl[32] = "";
    while (!published && std::chrono::steady_clock::now() < until) {
      env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", hdl, sizeof hdl);
      published = hdl[0] != '\0';
      if (!published) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stand_in::Stop(engine);
    if (published) sts = qbx_open_channel(&ch, 1, "FAC", nullptr, nullptr, nullptr, 0, nullptr);
  }
  ASSERT_GT(next, 0);
  if (!published) stand_in::Stop(next);
  ASSERT_TRUE(published) << "the next engine did not publish itself";
  ASSERT_EQ(sts, QBX_STS_OK) << qbx_error_text_v3(sts);
  const Received r = Receive(ch);
  EXPECT_EQ(r.sts, QBX_STS_OK);
  EXPECT_EQ(r.type, kMtOpened);
  {
    ApiCallLock lock;
    EXPECT_TRUE(own_process_counters_mapped);
    EXPECT_NE(own_process_counters_ptr, api_private_counters());
    EXPECT_EQ(own_process_counters_ptr->qbx_open_channel_cli_succ, next_slot->qbx_open_channel_cli_succ);
    EXPECT_EQ(own_process_counters_ptr->qbx_close_channel_cli_succ, closed);
  }
  EXPECT_EQ(next_slot->qbx_open_channel_cli_succ, 2u);
  EXPECT_EQ(slot->qbx_open_channel_cli_succ, 1u);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
  EXPECT_EQ(slot->qbx_close_channel_cli_succ, closed);
  stand_in::Stop(next);
  g_counter_page = kCounterPage;
}

// The engine made the slot it names for this process: a page that cannot
// be mapped, or a slot that another process holds, stops the process at
// the opened message. Each case runs in a fresh run of this test program.
// The private counter block of the first call is a piece of the
// interface's memory, zeroed but for its owner and its use mark.
TEST(CounterSlot, ThePrivateBlockIsAPieceOfTheInterfacesMemory) {
  router_test::StartKernel();
  const rsc_prc_cntr_t* block = api_private_counters();
  ASSERT_NE(block, nullptr);
  const uint32_t charged = rdm_charged_size(block);
  EXPECT_GE(charged, sizeof(rsc_prc_cntr_t));
  EXPECT_LT(charged, sizeof(rsc_prc_cntr_t) + 64);
  EXPECT_GE(env_node_counters.rdm_malloc_api_bytes, charged);
  EXPECT_EQ(block->process_id, static_cast<uint32_t>(getpid()));
  EXPECT_EQ(block->block_in_use, 1u);
}

TEST(CounterSlot, APageThatCannotBeMappedOrASlotOfAnotherProcessStopsTheProcess) {
  if (const char* which = std::getenv("COUNTER_SLOT_CHILD")) {
    dup2(1, 2);
    router_test::StartKernel();
    knl_set_fatal_handler([](uint32_t, const char*, const char*, unsigned) {});
    const bool other_process = std::strcmp(which, "pid") == 0;
    const bool forged = std::strcmp(which, "forged") == 0;
    g_counter_page = other_process ? kCounterPage : forged ? 0 : kCounterPage + 1;
    const char* name = env_get_prc_ctr_section_name(g_counter_page);
    if (other_process) {
      auto* page = static_cast<uint8_t*>(knl_create_shmem_area(knl_np_none, name, 15320));
      ASSERT_NE(page, nullptr);
      auto* slot = reinterpret_cast<rsc_prc_cntr_t*>(page + 1532u * kCounterSlot);
      *slot = rsc_prc_cntr_t{};
      slot->process_id = static_cast<uint32_t>(knl_get_my_pid()) + 1;
    } else {
      ASSERT_EQ(knl_map_shmem_area(env_get_prc_ctr_section_name(kCounterPage + 1), 15320), nullptr);
    }
    const pid_t engine = stand_in::Start(AnswerWithCounterSlot, {API_EVT_APP2ACP_OPEN_CLIENT});
    uint32_t ch = 0;
    ASSERT_EQ(qbx_open_channel(&ch, 1, "FAC", nullptr, nullptr, nullptr, 0, nullptr), QBX_STS_OK);
    const uint32_t list[] = {ch, 0};
    char buf[64];
    api_msgsb_t sb{};
    uint32_t got = 0;
    qbx_receive_message(&got, 0, list, buf, sizeof buf, 10000, &sb);
    if (forged) {
      // Another process of the user names a page that does not exist.
      const int s = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(ipc_get_handle()));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
      std::vector<uint8_t> m(76, 0);
      const uint32_t words[] = {ch, 0, static_cast<uint32_t>(kMtOpened), 0, 16};
      memcpy(m.data(), words, sizeof words);
      const uint32_t page = kCounterPage + 1;
      memcpy(m.data() + 68, &page, 4);
      memcpy(m.data() + 72, &kCounterSlot, 4);
      const ipc_msg_hdr_t hdr{static_cast<int32_t>(m.size() + 20), static_cast<int32_t>(ipc_get_handle()), 0,
                              env_sbs_api, API_EVT_ACP2APP_MSG, static_cast<uint32_t>(m.size())};
      ASSERT_EQ(send(s, &hdr, sizeof hdr, 0), static_cast<long>(sizeof hdr));
      ASSERT_EQ(send(s, m.data(), m.size(), 0), static_cast<long>(m.size()));
      EXPECT_EQ(qbx_receive_message(&got, 0, list, buf, sizeof buf, 10000, &sb), QBX_STS_OK);
      EXPECT_EQ(sb.msgtype, kMtOpened);
      EXPECT_EQ(own_process_counters_ptr, api_private_counters());
      close(s);
    }
    std::printf("the process goes on\n");
    stand_in::Stop(engine);
    return;
  }
  const struct {
    const char* which;
    const char* text;
  } cases[] = {{"map", "QBX exception: own_process_counters_ptr != ((void *)0)"},
               {"pid", "QBX exception: own_process_counters_ptr->process_id == g_api_our_pid"}};
  for (const auto& c : cases) {
    std::string text;
    const int status = router_test::RunThisProgram("CounterSlot.*", {{"COUNTER_SLOT_CHILD", c.which}}, {}, &text);
    EXPECT_EQ(status, -1) << c.which << ": " << text;
    EXPECT_NE(text.find(c.text), std::string::npos) << c.which << ": " << text;
    EXPECT_EQ(text.find("the process goes on"), std::string::npos) << c.which;
  }
  // Only the engine's own messages are taken so: another process cannot
  // stop the program by naming a page.
  std::string text;
  EXPECT_EQ(router_test::RunThisProgram("CounterSlot.*", {{"COUNTER_SLOT_CHILD", "forged"}}, {}, &text), 0) << text;
  EXPECT_NE(text.find("the process goes on"), std::string::npos) << text;
}

// --- A send that fails while the engine lives ------------------------------

// Connects of the process to one port: counted, and the first `refuse` of
// them refused as an engine that takes no connection refuses them.
struct ConnectWatch {
  uint16_t port = 0;
  int refuse = 0;
  int attempts = 0;
  int (*real)(int, const void*, unsigned) = nullptr;
};
ConnectWatch g_watch;

int WatchedConnect(int s, const void* addr, unsigned len) {
  const auto* in = static_cast<const sockaddr_in*>(addr);
  if (len >= sizeof(sockaddr_in) && in->sin_family == AF_INET && ntohs(in->sin_port) == g_watch.port) {
    ++g_watch.attempts;
    if (g_watch.refuse > 0) {
      --g_watch.refuse;
      errno = ECONNREFUSED;
      return -1;
    }
  }
  return g_watch.real(s, addr, len);
}

class EngineUnreachable : public TxCalls {
 protected:
  static void SetUpTestSuite() {}
  static void TearDownTestSuite() {}
  void TearDown() override {
    ApiCallLock lock;
    if (g_watch.real) knl_ws.connect_hs = g_watch.real;
    g_watch = ConnectWatch{};
  }
  // The link's connect routine, changed under the lock the polling thread
  // of an earlier test connects with.
  static void Watch(uint16_t port, int refuse) {
    ApiCallLock lock;
    g_watch.real = knl_ws.connect_hs;
    g_watch.port = port;
    g_watch.refuse = refuse;
    knl_ws.connect_hs = WatchedConnect;
  }
  static uint16_t EngineHandle() {
    char handle[32] = "";
    env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", handle, sizeof handle);
    return static_cast<uint16_t>(std::stoul(handle));
  }
};

// One refused connect does not cut the process off a living engine: the
// request goes on the next try, and so do the calls after it.
TEST_F(EngineUnreachable, ARefusedConnectIsTriedAgainWhileTheEngineLives) {
  const pid_t engine = stand_in::Start(AnswerWithPrepare, {API_EVT_APP2ACP_OPEN_CLIENT, API_EVT_APP2ACP_CLOSE_CLIENT});
  {
    ApiCallLock lock;
    ASSERT_EQ(api__refresh_acp_status(), QBX_STS_OK);
  }
  Watch(EngineHandle(), 1);
  const uint32_t cli = Open(1);
  EXPECT_NE(cli, 0u);
  EXPECT_EQ(g_watch.refuse, 0);
  EXPECT_EQ(g_watch.attempts, 2);
  EXPECT_EQ(qbx_close_channel(cli, 0), QBX_STS_OK);
  const uint32_t again = Open(1);
  EXPECT_NE(again, 0u);
  EXPECT_EQ(qbx_close_channel(again, 0), QBX_STS_OK);
  stand_in::Stop(engine);
}

// An engine that lives but takes no connection: the request is tried five
// more times, after 1, 2, 3, 4 and 5 seconds, and then the process ends
// with the reason of the last failure.
TEST_F(EngineUnreachable, AnEngineThatLivesButTakesNothingEndsTheProcessAfterFiveRetries) {
  router_test::StartKernel();
  // A port that refuses every connect: bound, never listening.
  const int refusing = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(refusing, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  socklen_t alen = sizeof a;
  ASSERT_EQ(bind(refusing, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(getsockname(refusing, reinterpret_cast<sockaddr*>(&a), &alen), 0);
  const uint16_t port = ntohs(a.sin_port);
  // This process lives and is published as the engine, under that port.
  knl_store_pid_in_shmem("acp_pid", ENV_PRM_CLASS_GROUP, knl_get_my_pid());
  const std::string hdl = std::to_string(port);
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", hdl.c_str());
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "acp_ipclock", hdl.c_str());
  const std::filesystem::path err = router_test::SectionDir() / "unreachable.err";
  const pid_t app = fork();
  if (app == 0) {
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, 2) < 0) _exit(5);
    Watch(port, 0);
    // The engine of an earlier test is gone: its status is read anew.
    if (QBX_STATUS_FAILED(api__refresh_acp_status()) && QBX_STATUS_FAILED(api__refresh_acp_status())) _exit(4);
    knl_set_fatal_handler([](uint32_t, const char*, const char*, unsigned) {
      std::fprintf(stderr, "attempts %d\n", g_watch.attempts);
    });
    uint32_t ch = 0;
    qbx_open_channel(&ch, 1, "FAC", nullptr, nullptr, nullptr, 0, nullptr);
    _exit(3);
  }
  ASSERT_GT(app, 0);
  int status = 0;
  pid_t ended = 0;
  {
    ApiCallLock lock;  // the poll goes beside the polling thread of an earlier test
    router_test::Pump([&] { return (ended = waitpid(app, &status, WNOHANG)) != 0; }, 60);
  }
  close(refusing);
  if (ended == 0) {
    kill(app, SIGKILL);
    waitpid(app, nullptr, 0);
    FAIL() << "the process still runs";
  }
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status << ": " << text.str();
  EXPECT_NE(text.str().find("attempts 6\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("QBX exception: Can not connect"), std::string::npos) << text.str();
}


// --- Trace texts -------------------------------------------------------------


TEST(ApiTraces, MessageTypesAreNamedAndAnUnknownOneIsShownByNumber) {
  const struct {
    int32_t mt;
    const char* symbol;
  } cases[] = {{0, "qbx_mt_msg1"},     {2, "qbx_mt_msg1_uncertain"}, {10, "qbx_mt_closed"},
               {13, "qbx_mt_rettosend"}, {14, "qbx_mt_tid"},          {15, "qbx_mt_credit"},
               {16, "Invalid mt (16)"}, {-1, "Invalid mt (-1)"}};
  for (const auto& c : cases) EXPECT_STREQ(api_qbx_mt_xxxx_symbol(c.mt), c.symbol) << c.mt;
}

// The library's table of message types holds each type's symbol and
// comment, in the order of their values.
TEST(ApiTraces, EachMessageTypeHasItsSymbolAndItsComment) {
  const char* const expected[16][2] = {
      {"qbx_mt_msg1", "first message of a transaction"},
      {"qbx_mt_msgn", "nth message (i.e. not the first) of a tx"},
      {"qbx_mt_msg1_uncertain", "first message - might have been received"},
      {"qbx_mt_reply", "message sent by a server to a client"},
      {"qbx_mt_prepare", "expects server to accept or reject"},
      {"qbx_mt_qbx_event", "received message is an QBX event"},
      {"qbx_mt_user_event", "received message is a user event"},
      {"qbx_mt_accepted", "tx has been accepted by all participants"},
      {"qbx_mt_rejected", "specified tx was rejected by a participant"},
      {"qbx_mt_opened", "channel opened"},
      {"qbx_mt_closed", "channel closed by QBX"},
      {"qbx_mt_request_info", "message from qbx_request_info"},
      {"qbx_mt_set_info", "message from qbx_set_info"},
      {"qbx_mt_rettosend", "message has been returned to sender"},
      {"qbx_mt_tid", "reserved to Tarvent"},
      {"qbx_mt_credit", "reserved to Tarvent"},
  };
  for (int mt = 0; mt < 16; ++mt) {
    EXPECT_STREQ(api_qbx_mt_texts[mt].symbol, expected[mt][0]) << mt;
    EXPECT_STREQ(api_qbx_mt_texts[mt].comment, expected[mt][1]) << mt;
    EXPECT_STREQ(api_qbx_mt_xxxx_symbol(mt), expected[mt][0]) << mt;
  }
}

// The interface's first call, before any interface call, lists the
// interface's callbacks: the engine's handlers of information requests and
// settings, the messages of the engine to the process, the loss of an IPC
// link, and the events that drain and remove the engine's delivery queues.
// (It runs again in a child of its own, which traces it.)
int FirstCallListens(void*) {
  router_test::TraceLog trace;
  api_first_call();
  int faults = 0, bit = 1;
  const struct {
    int32_t sbs, evtcod;
    evt_rtn_t routine;
  } cases[] = {{env_sbs_api, API_EVT_APP2ACP_GET, api_cb_app2acp_request_info},
               {env_sbs_api, API_EVT_APP2ACP_SET, api_cb_app2acp_set_info},
               {env_sbs_api, API_EVT_ACP2APP_MSG, api_cb_acp2app_app_message},
               {env_sbs_ipc, IPC_EVT_LOST, api__cb_ipc_lost},
               {env_sbs_api, API_EVT_APP2ACP_CLOSE_CLIENT, api_cb_app2acp_close_channel},
               {env_sbs_api, API_EVT_APP2ACP_CLOSE_SERVER, api_cb_app2acp_close_channel},
               {env_sbs_ipc, IPC_EVT_DRAINED, api_cb_acp_ipc_can_send},
               {env_sbs_ipc, IPC_EVT_LOST, api_cb_acp_app_has_died}};
  for (const auto& c : cases) {
    char text[160];
    std::snprintf(text, sizeof text, "evt_listen called for subsystem %4d, evtcod %4d, callback %p", c.sbs, c.evtcod,
                  reinterpret_cast<void*>(c.routine));
    if (!trace.Has(text)) {
      std::fprintf(stderr, "not traced: %s\n", text);
      faults |= bit;
    }
    bit <<= 1;
  }
  return faults;
}

TEST(ApiTraces, TheFirstCallListensForTheInterfacesEvents) {
  router_test::StartKernel();
  ASSERT_NE(err_global_trace_id, nullptr);
  EXPECT_EQ(router_test::RunInChild(FirstCallListens, nullptr), 0);
}

// Whether the ring of recent trace points holds `text`.
bool InRing(const std::string& text) {
  std::vector<std::string> ring;
  err_EnumTrace([](void* p, const char* t) { static_cast<std::vector<std::string>*>(p)->push_back(t); }, &ring);
  return std::find(ring.begin(), ring.end(), text) != ring.end();
}

// A call that needs a started interface says so in the trace; so does any
// call after the last calls (which the ring alone shows: the settings are
// frozen then, and a trace point that never asked before writes nothing).
TEST(ApiTraces, CallsTheInterfaceRefusesAreTraced) {
  router_test::StartKernel();
  ASSERT_NE(err_global_trace_id, nullptr);
  router_test::TraceLog trace;
  EXPECT_EQ(qbx_set_user_handle(3, nullptr), QBX_STS_INVCHANNEL);
  EXPECT_TRUE(trace.Has("invalid first QBX call"));
  const pid_t child = fork();
  if (child == 0) {
    env_all_last_calls();
    const uint32_t before = own_process_counters_ptr ? own_process_counters_ptr->qbx_set_wakeup_fail : 0;
    const bool refused = qbx_set_wakeup(nullptr) == QBX_STS_INVCHANNEL;
    const bool counted = own_process_counters_ptr && own_process_counters_ptr->qbx_set_wakeup_fail == before + 1;
    // A receive after the last calls is a failure, and not a started one.
    const uint32_t started = own_process_counters_ptr ? own_process_counters_ptr->qbx_receive_message_started : 0;
    const uint32_t failed = own_process_counters_ptr ? own_process_counters_ptr->qbx_receive_message_fail : 0;
    uint32_t ch = 0;
    api_msgsb_t sb{};
    const bool receive_refused =
        qbx_receive_message(&ch, 0, reinterpret_cast<const uint32_t*>(static_cast<intptr_t>(-1)), nullptr, 0, 0, &sb) ==
        QBX_STS_INVCHANNEL;
    const bool receive_counted = own_process_counters_ptr &&
                                 own_process_counters_ptr->qbx_receive_message_started == started &&
                                 own_process_counters_ptr->qbx_receive_message_fail == failed + 1;
    _exit(!refused                            ? 1
          : !counted                          ? 2
          : !InRing("last calls already done") ? 3
          : !receive_refused                  ? 4
          : !receive_counted                  ? 5
                                              : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

namespace {

// --- What the calls trace ------------------------------------------------------

// The trace written while a TracesOf runs, for other threads to read.
const router_test::TraceLog* g_current_trace = nullptr;

// The messages of the trace lines written so far while a TracesOf runs,
// read under the lock the polling thread writes them with.
std::vector<std::string> TraceRing() {
  ApiCallLock lock;
  return g_current_trace ? g_current_trace->Messages() : std::vector<std::string>{};
}

// The trace lines written while `action` ran (a mark goes into the trace
// first; what follows the last mark is the action's).
std::vector<std::string> TracesOf(const std::function<void()>& action) {
  static unsigned mark = 0;
  const std::string marker = "-- trace mark " + std::to_string(++mark) + " --";
  std::optional<router_test::TraceLog> trace;
  {
    ApiCallLock lock;
    trace.emplace();
    g_current_trace = &*trace;
    ERR_TRACE(env_sbs_api, "%s", marker.c_str());
  }
  action();
  const std::vector<std::string> ring = TraceRing();
  {
    ApiCallLock lock;
    g_current_trace = nullptr;
    trace.reset();
  }
  std::vector<std::string> after;
  bool marked = false;
  for (const std::string& line : ring) {
    if (line == marker) {
      after.clear();
      marked = true;
    } else {
      after.push_back(line);
    }
  }
  EXPECT_TRUE(marked) << marker << " not traced";
  return after;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line == text) return true;
  return false;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += "\n  " + line;
  return all;
}

struct TraceCase {
  const char* name;
  std::function<void()> call;
  std::string trace;
};

// Every refused call says in the trace which check refused it; the calls
// that send nothing because the channel's close is pending say so too.
TEST_F(TxCalls, RefusedCallsAreTracedWithTheCheckThatRefusedThem) {
  const uint32_t cli = Open(1);
  const uint32_t srv = Open(2);
  ASSERT_EQ(Receive(srv).type, kMtMsg1);
  const uint32_t idle = Open(1);
  ASSERT_EQ(qbx_start_tx_v3(cli, 0, 0xFFFFFFFFu, 0xFFFFFFFFu), QBX_STS_OK);
  uint32_t ch = 0;
  const std::string name31(31, 'F'), fmt8192(8192, 'x');
  const uint8_t bad_range[] = {5, 254, 4, 255};
  const int32_t lo = 1, hi = 9;
  std::vector<api_keyseg_t> segs(21, api_keyseg_t{0, 4, 0, &lo, &hi});
  std::vector<char> big(API_MAX_MSGLEN + 1, 'b');
  // Bounds of 33,000 bytes each make an open request above what one IPC
  // message carries.
  const std::string lo_key(33000, 'A'), hi_key(33000, 'Z');
  const api_keyseg_t long_key{2, 33000, 0, lo_key.c_str(), hi_key.c_str()};
  const std::vector<TraceCase> cases = {
      {"open: flags", [&] { qbx_open_channel(&ch, 0, "FAC", nullptr, nullptr, nullptr, 0, nullptr); },
       "qbx_open_channel -> QBX_STS_INVFLAGS"},
      {"open: facility", [&] { qbx_open_channel(&ch, 1, name31.c_str(), nullptr, nullptr, nullptr, 0, nullptr); },
       "qbx_open_channel -> QBX_STS_INVFACNAM"},
      {"open: recipient", [&] { qbx_open_channel(&ch, 1, "FAC", name31.c_str(), nullptr, nullptr, 0, nullptr); },
       "qbx_open_channel -> QBX_STS_INVRCPNAM"},
      {"open: event range", [&] { qbx_open_channel(&ch, 1, "FAC", nullptr, bad_range, nullptr, 0, nullptr); },
       "qbx_open_channel -> QBX_STS_INVEVTNUM"},
      {"open: access", [&] { qbx_open_channel(&ch, 1, "FAC", nullptr, nullptr, name31.c_str(), 0, nullptr); },
       "qbx_open_channel -> QBX_STS_INVACCESS"},
      {"open: 21 segments", [&] { qbx_open_channel(&ch, 2, "FAC", nullptr, nullptr, nullptr, 21, segs.data()); },
       "qbx_open_channel -> QBX_STS_INVNUMSEG"},
      {"open: request too long for the link",
       [&] { qbx_open_channel(&ch, 2, "FAC", nullptr, nullptr, nullptr, 1, &long_key); }, "ipc_send error"},
      {"close: flags", [&] { qbx_close_channel(cli, 1); }, "invalid flags"},
      {"receive: flags",
       [&] {
         const uint32_t list[] = {cli, 0};
         char buf[8];
         api_msgsb_t sb{};
         qbx_receive_message(&ch, 1, list, buf, sizeof buf, 0, &sb);
       },
       "qbx_receive_message -> QBX_STS_INVFLAGS"},
      {"accept: flags", [&] { qbx_accept_tx(cli, 2, 0); }, "qbx_accept_tx -> QBX_STS_INVFLAGS"},
      {"send: flags", [&] { qbx_send_to_server(cli, 0x10, "x", 1, nullptr); },
       "qbx_send_to_server -> QBX_STS_INVFLAGS"},
      {"send: length", [&] { qbx_send_to_server(cli, 0, big.data(), API_MAX_MSGLEN + 1, nullptr); },
       "qbx_send_to_server -> QBX_STS_INVMSGLEN"},
      {"send: length outside the format", [&] { qbx_send_to_server(cli, 0, "123456789", 9, "%UWa"); },
       "Invalid msgfmt %UWa, msglen 9, derived msglen 2"},
      {"send: unreadable format", [&] { qbx_send_to_server(cli, 0, "abcd", 4, "%ULa%O(x)b"); },
       "Using invalid format: msgfmt %ULa%O(x)b"},
      {"reply: unreadable format", [&] { qbx_reply_to_client(srv, 0, "abcd", 4, "%ULa%O(x)b"); },
       "Using invalid dsdef format : msgfmt %ULa%O(x)b"},
      {"reply: length outside the format", [&] { qbx_reply_to_client(srv, 0, "1", 1, "%ULa"); },
       "Invalid msgfmt %ULa, msglen 1, derived msglen 4"},
      {"broadcast: flags", [&] { qbx_broadcast_event(cli, 1, "x", 1, 1, nullptr, nullptr); }, "invalid flags"},
      {"broadcast: length", [&] { qbx_broadcast_event(cli, 0, big.data(), API_MAX_MSGLEN + 1, 1, nullptr, nullptr); },
       "invalid msglen"},
      {"broadcast: recipient", [&] { qbx_broadcast_event(cli, 0, "x", 1, 1, name31.c_str(), nullptr); },
       "invalid rcpnam"},
      {"broadcast: length outside the format", [&] { qbx_broadcast_event(cli, 0, "123456789", 9, 1, nullptr, "%UWa"); },
       "b'cast: invalid msgfmt %UWa, msglen 9, derived msglen 2"},
      {"broadcast: format too long", [&] { qbx_broadcast_event(cli, 0, "x", 1, 1, nullptr, fmt8192.c_str()); },
       "msgfmt too long"},
      {"information: flags", [&] { qbx_request_info(&ch, 1, "qbx", "", "", "acp_wakeups"); }, "invalid flags"},
      {"start: join channel", [&] { qbx_start_tx_v3(idle, 0, 0xFFFFFFFFu, 300); }, "bad joinchan"},
  };
  for (const TraceCase& c : cases) {
    const std::vector<std::string> lines = TracesOf(c.call);
    EXPECT_TRUE(Has(lines, c.trace)) << c.name << ", traced:" << Joined(lines);
  }
  EXPECT_EQ(qbx_close_channel(idle, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(srv, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(cli, 0), QBX_STS_OK);
}

// The accepts the library makes for a server, and the acknowledgement it
// owes the engine, are traced as they happen.
TEST_F(TxCalls, TheLibrarysOwnAcceptsAndAcknowledgementsAreTraced) {
  // Neither explicit flag: the library accepts on the prepare.
  uint32_t ch = Open(2);
  ASSERT_EQ(Receive(ch).type, kMtMsg1);
  ASSERT_EQ(qbx_reply_to_client(ch, 0, "pong", 4, nullptr), QBX_STS_OK);
  EXPECT_EQ(Report(ch), "16 tid=500 flags=0 reason=0 fmt= data=pong");
  std::vector<std::string> lines = TracesOf([&] { EXPECT_EQ(Report(ch), "13 tid=500 flags=0 reason=0 fmt= data="); });
  EXPECT_TRUE(Has(lines, "performing non-aborted implied accept")) << Joined(lines);
  ASSERT_EQ(Receive(ch).type, kMtAccepted);
  const std::string ack = "qbx_mt_accepted " + std::to_string(ch) + " api__send_tx_ack_if_reqd -> fire off tx acknowledge";
  lines = TracesOf([&] { EXPECT_EQ(Report(0), "17 tid=500 flags=0 reason=0 fmt= data="); });
  EXPECT_TRUE(Has(lines, ack)) << Joined(lines);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);

  // An accept before the prepare: posted, and made when the prepare comes.
  ch = Open(2);
  ASSERT_EQ(Receive(ch).type, kMtMsg1);
  ASSERT_EQ(qbx_accept_tx(ch, 0, 7), QBX_STS_OK);
  ASSERT_EQ(qbx_reply_to_client(ch, 0, "r", 1, nullptr), QBX_STS_OK);
  EXPECT_EQ(Report(ch), "16 tid=500 flags=0 reason=0 fmt= data=r");
  lines = TracesOf([&] { EXPECT_EQ(Report(ch), "13 tid=500 flags=0 reason=7 fmt= data="); });
  EXPECT_TRUE(Has(lines, "performing posted accept")) << Joined(lines);
  EXPECT_EQ(Receive(ch).type, kMtAccepted);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);

  // An explicit prepare: the next receive accepts.
  ch = Open(2 | 0x200);
  ASSERT_EQ(Receive(ch).type, kMtMsg1);
  ASSERT_EQ(qbx_reply_to_client(ch, 0, "s", 1, nullptr), QBX_STS_OK);
  EXPECT_EQ(Report(ch), "16 tid=500 flags=0 reason=0 fmt= data=s");
  ASSERT_EQ(Receive(ch).type, kMtPrepare);
  lines = TracesOf([&] { EXPECT_EQ(Report(ch), "13 tid=500 flags=0 reason=0 fmt= data="); });
  EXPECT_TRUE(Has(lines, "qbx_receive_message -> performing implied accept")) << Joined(lines);
  EXPECT_EQ(Receive(ch).type, kMtAccepted);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

// A block of ids with the mask 0xFF gives 255 transactions; the next start
// asks the engine for a new block, which the trace shows with its base.
TEST_F(TxCalls, ABlockOfIdsLastsForItsMaskAndEachNewBlockIsTraced) {
  const uint32_t ch = Open(1);
  std::vector<int> fetched_at;
  for (int i = 0; i < 600; ++i) {
    const std::vector<std::string> lines = TracesOf([&] {
      ASSERT_EQ(qbx_start_tx_v3(ch, 0, 0xFFFFFFFFu, 0xFFFFFFFFu), QBX_STS_OK);
      ASSERT_EQ(qbx_reject_tx(ch, 0, 0), QBX_STS_OK);
    });
    if (Has(lines, " api__create_txid?allocated TID block BASE: 0,0,0,0,0,0,100 SIZE: 0xff")) fetched_at.push_back(i);
  }
  ASSERT_GE(fetched_at.size(), 2u);
  for (size_t i = 1; i < fetched_at.size(); ++i) EXPECT_EQ(fetched_at[i] - fetched_at[i - 1], 255);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

// A send that finds its credit used up waits for the engine's grant, and
// the trace says for which facility and direction it waits.
TEST_F(TxCalls, ASendWaitingForCreditIsTraced) {
  const uint32_t ch = Open(1);
  const std::vector<char> big(30000, 'c');
  bool waited = false;
  for (int i = 0; i < 3 && !waited; ++i) {
    const std::vector<std::string> lines = TracesOf([&] {
      ASSERT_EQ(qbx_send_to_server(ch, 0, big.data(), static_cast<uint32_t>(big.size()), nullptr), QBX_STS_OK);
    });
    Report(ch);
    for (const std::string& line : lines)
      waited = waited || (line.rfind(" api__wait_for_fct_credit?waiting for fac ", 0) == 0 &&
                          line.size() > 10 && line.compare(line.size() - 10, 10, " msg_dir 1") == 0);
  }
  EXPECT_TRUE(waited);
  ASSERT_EQ(qbx_reject_tx(ch, 0, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

// A start on a channel already in a transaction is refused with an
// informational status, and counted as the failed start it is.
TEST_F(TxCalls, ASecondStartIsRefusedAndCountedAsAFailure) {
  ASSERT_NE(own_process_counters_ptr, nullptr);
  const uint32_t ch = Open(1);
  ASSERT_EQ(qbx_start_tx_v3(ch, 0, 0xFFFFFFFFu, 0xFFFFFFFFu), QBX_STS_OK);
  const uint32_t fail = own_process_counters_ptr->qbx_start_tx_fail;
  const uint32_t succ = own_process_counters_ptr->qbx_start_tx_succ;
  EXPECT_EQ(qbx_start_tx_v3(ch, 0, 0xFFFFFFFFu, 0xFFFFFFFFu), QBX_STS_TRAALRSTA);
  EXPECT_EQ(own_process_counters_ptr->qbx_start_tx_fail, fail + 1);
  EXPECT_EQ(own_process_counters_ptr->qbx_start_tx_succ, succ);
  ASSERT_EQ(qbx_reject_tx(ch, 0, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

// A receive that times out counts as a time-out and as a failure; a start
// counts the bytes of its start message, and none when it sends none.
TEST_F(TxCalls, TimeOutsAndStartsAreCountedAsTheyEnd) {
  ASSERT_NE(own_process_counters_ptr, nullptr);
  rsc_prc_cntr_t& c = *own_process_counters_ptr;
  const uint32_t ch = Open(1);
  const uint32_t timouts = c.qbx_receive_message_timout, fails = c.qbx_receive_message_fail;
  uint32_t got = 0, list[2] = {ch, 0};
  char buf[64];
  api_msgsb_t sb{};
  EXPECT_EQ(qbx_receive_message(&got, 0, list, buf, sizeof buf, 0, &sb), QBX_STS_TIMOUT);
  EXPECT_EQ(c.qbx_receive_message_timout, timouts + 1);
  EXPECT_EQ(c.qbx_receive_message_fail, fails + 1);
  const uint32_t bytes = c.qbx_start_tx_bytes;
  ASSERT_EQ(qbx_start_tx_v3(ch, 0, 0xFFFFFFFFu, 0xFFFFFFFFu), QBX_STS_OK);  // no time-out: no start message; fetches the first block of ids
  EXPECT_EQ(c.qbx_start_tx_bytes, bytes);
  ASSERT_EQ(qbx_reject_tx(ch, 0, 0), QBX_STS_OK);
  ASSERT_EQ(qbx_start_tx_v3(ch, 0, 5000, 0xFFFFFFFFu), QBX_STS_OK);
  EXPECT_EQ(c.qbx_start_tx_bytes, bytes + 88);
  ASSERT_EQ(qbx_reject_tx(ch, 0, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

// A receive's time-out is measured on whole-second clock readings: one of
// 1500 ms begun just after the clock turned ends only when the clock reads
// two seconds more.
TEST_F(TxCalls, AReceiveTimesOutOnWholeSecondReadings) {
  const uint32_t ch = Open(1);
  uint32_t got = 0, list[2] = {ch, 0};
  char buf[64];
  api_msgsb_t sb{};
  const time_t was = time(nullptr);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (time(nullptr) == was && std::chrono::steady_clock::now() < limit) usleep(1000);
  const time_t start = time(nullptr);
  EXPECT_EQ(qbx_receive_message(&got, 0, list, buf, sizeof buf, 1500, &sb), QBX_STS_TIMOUT);
  EXPECT_GE(time(nullptr) - start, 2);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

// The last channel closed takes the process's credit records with it.
TEST_F(TxCalls, TheLastCloseForgetsTheCredits) {
  const uint32_t ch = Open(1);
  constexpr uint32_t kFac = 77, kDir = 1;
  qbx_status_t sts = QBX_STS_OK;
  EXPECT_EQ(fct_app_may_send(kFac, ch, kDir, 10, &sts), 0);  // no credit yet: the engine is asked
  ASSERT_EQ(sts, QBX_STS_OK);
  ASSERT_EQ(fct_app_req_pending(kFac, kDir), 1);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
  EXPECT_EQ(fct_app_req_pending(kFac, kDir), 0);
}

// The open request is built in the interface's own memory: a piece of its
// length, charged to the interface, taken and given back by the call.
TEST_F(TxCalls, AnOpenRequestIsBuiltInTheInterfacesMemory) {
  const std::string lo(1000, 'A'), hi(1000, 'Z');
  const api_keyseg_t seg = {2, 1000, 0, lo.data(), hi.data()};
  const uint32_t request = 648 + 12 + 2 * 1000;
  const env_node_counters_t before = env_node_counters;
  uint32_t ch = 0;
  ASSERT_EQ(qbx_open_channel(&ch, 2, "FAC", nullptr, nullptr, nullptr, 1, &seg), QBX_STS_OK);
  const env_node_counters_t after = env_node_counters;
  EXPECT_GE(after.rdm_malloc_api - before.rdm_malloc_api, 1u);
  EXPECT_GE(after.rdm_malloc_api_bytes - before.rdm_malloc_api_bytes, request);
  EXPECT_GE(after.rdm_free_api_bytes - before.rdm_free_api_bytes, request);
  const Received r = Receive(ch);
  EXPECT_EQ(r.type, kMtOpened);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

// A message of the engine counts its whole body, header included, in the
// bytes of its type and of its channel's kind.
TEST_F(TxCalls, AnArrivalCountsItsWholeBodyInItsTypesBytes) {
  ASSERT_NE(own_process_counters_ptr, nullptr);
  const uint32_t opened = own_process_counters_ptr->qbx_mt_opened_cli_bytes;
  const uint32_t cli = Open(1);
  EXPECT_EQ(own_process_counters_ptr->qbx_mt_opened_cli_bytes, opened + 68);
  const uint32_t events = own_process_counters_ptr->qbx_mt_user_event_cli_bytes;
  ASSERT_EQ(qbx_broadcast_event(cli, 0, "x", 1, 7, nullptr, nullptr), QBX_STS_OK);
  const std::string report = Report(cli);
  EXPECT_EQ(own_process_counters_ptr->qbx_mt_user_event_cli_bytes, events + 60 + report.size()) << report;
  EXPECT_EQ(qbx_close_channel(cli, 0), QBX_STS_OK);
}

// A channel's close gives up what is still queued for it, counted as
// discarded by type; an opened message delivered counts in the spare
// counter of the process's block.
TEST_F(TxCalls, AClosedChannelsQueuedMessagesAreCountedAsDiscarded) {
  ASSERT_NE(own_process_counters_ptr, nullptr);
  const uint32_t spare = own_process_counters_ptr->process_spare_1;
  const uint32_t srv = Open(2);  // its first message follows the opened one
  const uint32_t cli = Open(1);  // by now that first message is queued
  EXPECT_EQ(own_process_counters_ptr->process_spare_1, spare + 2);
  const uint32_t disc = own_process_counters_ptr->qbx_mt_msg1_disc;
  EXPECT_EQ(qbx_close_channel(srv, 0), QBX_STS_OK);
  EXPECT_EQ(own_process_counters_ptr->qbx_mt_msg1_disc, disc + 1);
  EXPECT_EQ(qbx_close_channel(cli, 0), QBX_STS_OK);
}

// A receive waiting on a channel that another thread closes ends with
// QBX_STS_CHANOTOPE instead of waiting out its time.
TEST_F(TxCalls, AReceiveWaitingOnAChannelAnotherThreadClosesEnds) {
  const uint32_t keep = Open(1);  // the process keeps a channel meanwhile
  const uint32_t ch = Open(1);
  qbx_status_t sts = QBX_STS_OK;
  std::thread waiter([&] {
    const uint32_t list[] = {ch, 0};
    uint32_t from = 0;
    char buf[8];
    api_msgsb_t sb{};
    sts = qbx_receive_message(&from, 0, list, buf, sizeof buf, 60000, &sb);
  });
  // The waiter's state, looked at without touching the link it waits on.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (api_receive_calls_waiting() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(api_receive_calls_waiting(), 0u);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
  waiter.join();
  EXPECT_EQ(sts, QBX_STS_CHANOTOPE);
  EXPECT_EQ(qbx_close_channel(keep, 0), QBX_STS_OK);
}

// A start carries its time-out, its join channel, the process's user name
// and the channel's user handle; the messages of the transaction carry the
// user handle up to the first one after the start, and the user name only
// in a first message that no start announced.
TEST_F(TxCalls, AStartAndTheMessagesAfterItCarryTheirTimeOutJoinChannelAndUserHandle) {
  const uint32_t ch = Open(1), join = Open(1);
  ASSERT_EQ(qbx_set_user_handle(ch, reinterpret_cast<void*>(uintptr_t{0x4711})), QBX_STS_OK);
  struct StartCase {
    uint32_t timoutms, joinchan;
    std::string join_text;
  } starts[] = {{1500, join, std::to_string(join)}, {0, 0xFFFFFFFFu, "4294967295"}};
  for (const StartCase& c : starts) {
    ASSERT_EQ(qbx_start_tx_v3(ch, 0, c.timoutms, c.joinchan), QBX_STS_OK) << c.join_text;
    const std::string start = Report(ch);
    EXPECT_EQ(start.substr(0, 2), "7 ") << start;
    EXPECT_NE(start.find(" flags=0 timout=" + std::to_string(c.timoutms) + " join=" + c.join_text +
                         " user=yes usrhdl=18193"),
              std::string::npos)
        << start;
    const std::string tid = start.substr(2, start.find(' ', 2) - 2);
    // The messages of the started transaction: the first after the start
    // (code 9) with the handle, a further one (code 10) without.
    for (const char* want : {"9 ", "10 "}) {
      ASSERT_EQ(qbx_send_to_server(ch, 0, "hdl", 3, nullptr), QBX_STS_OK);
      const std::string sent = Report(ch);
      EXPECT_EQ(sent.substr(0, strlen(want) + tid.size()), want + tid) << sent;
      const std::string tail = std::string(" user=no fmt= data=hdl usrhdl=") + (want[0] == '9' ? "18193" : "0");
      EXPECT_TRUE(sent.size() > tail.size() && sent.compare(sent.size() - tail.size(), tail.size(), tail) == 0)
          << sent;
    }
    ASSERT_EQ(qbx_accept_tx(ch, 0, 0), QBX_STS_OK);
    Report(ch);
  }
  // A first message without a start (code 8): user name and handle.
  ASSERT_EQ(qbx_send_to_server(ch, 0, "hdl", 3, nullptr), QBX_STS_OK);
  const std::string first = Report(ch);
  EXPECT_EQ(first.substr(0, 2), "8 ") << first;
  EXPECT_NE(first.find(" user=yes fmt= data=hdl usrhdl=18193"), std::string::npos) << first;
  ASSERT_EQ(qbx_accept_tx(ch, 0, 0), QBX_STS_OK);
  Report(ch);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(join, 0), QBX_STS_OK);
}

class TxCallsDrops : public TxCalls {
 protected:
  // The channel value (number and sequence) the engine sees in a
  // channel's requests.
  uint32_t ChannelValue(uint32_t ch) {
    EXPECT_EQ(qbx_broadcast_event(ch, 0, "v", 1, kEvtChannelValue, nullptr, nullptr), QBX_STS_OK);
    const std::string r = Report(ch);
    EXPECT_EQ(r.substr(0, 5), "chan=") << r;
    return static_cast<uint32_t>(std::stoul(r.substr(5)));
  }
  // Has the engine send one message to a channel value; `via` carries the
  // request.
  void SendTo(uint32_t via, uint32_t to, int32_t type, const std::string& text, uint32_t tid = 0) {
    const std::string order = std::to_string(to) + " " + std::to_string(type) + " " + std::to_string(tid) + " " + text;
    EXPECT_EQ(qbx_broadcast_event(via, 0, order.data(), static_cast<uint32_t>(order.size()), kEvtSendTo, nullptr,
                                  nullptr),
              QBX_STS_OK);
  }
  static uint32_t UserEventsDiscarded() { return own_process_counters_ptr->qbx_mt_user_event_disc; }
};

// Messages that come for a channel's earlier user (the sequence of the
// number's previous allocation), and messages that come after the channel's
// closed message, are dropped as they arrive and counted as discarded;
// what comes for the channel as it is now is delivered.
TEST_F(TxCallsDrops, MessagesForAnEarlierUserOfTheNumberOrAfterTheClosedMessageAreDropped) {
  ASSERT_NE(own_process_counters_ptr, nullptr);
  // The number's earlier user.
  const uint32_t first = Open(1);
  const uint32_t earlier = ChannelValue(first);
  ASSERT_EQ(earlier & 0xFFFFu, first);
  EXPECT_EQ(qbx_close_channel(first, 0), QBX_STS_OK);
  const uint32_t again = Open(1);
  ASSERT_EQ(again, first) << "the freed number is taken again";
  const uint32_t now = ChannelValue(again);
  EXPECT_NE(now, earlier);
  uint32_t disc = UserEventsDiscarded();
  SendTo(again, earlier, kMtUserEvent, "stale");
  SendTo(again, now, kMtUserEvent, "fresh");
  const Received fresh = Receive(again);
  EXPECT_EQ(fresh.type, kMtUserEvent);
  EXPECT_EQ(fresh.data, "fresh");
  EXPECT_EQ(UserEventsDiscarded(), disc + 1);

  // After the closed message: the next message of the channel is dropped
  // on arrival, while the closed message still waits to be received.
  const uint32_t other = Open(1);
  disc = UserEventsDiscarded();
  SendTo(other, now, kMtClosed, "");
  SendTo(other, now, kMtUserEvent, "late");
  ChannelValue(other);  // answered after the two messages, on the same link
  EXPECT_EQ(UserEventsDiscarded(), disc + 1);
  const Received closed = Receive(again);
  EXPECT_EQ(closed.sts, QBX_STS_OK);
  EXPECT_EQ(closed.type, kMtClosed);
  EXPECT_EQ(UserEventsDiscarded(), disc + 1);
  EXPECT_EQ(qbx_close_channel(other, 0), QBX_STS_OK);
}

// The messages waiting to be received and the transactions the application
// rejected are records of the record manager, one list each in the order
// they came, as an operator lists them: a waiting message's record points at
// the whole message (its channel field holding the number alone) and holds
// its length; a rejected transaction's holds its channel and id. Each goes
// when its message is received, or when its transaction's rejected message
// comes.
struct WaitingRecord {
  uint32_t channel;
  std::string text;
  uint32_t msglen;
  std::string whole;  // the msglen bytes the record points at
};

std::vector<WaitingRecord> WaitingRecords(uint32_t ch) {
  ApiCallLock lock;
  std::vector<WaitingRecord> found;
  uint32_t ctx = 0;
  while (auto* r = static_cast<api_app_rcvq_entry_t*>(rdm_find(nullptr, 1402, &ctx))) {
    const auto* m = static_cast<const uint8_t*>(r->msgptr);
    uint32_t channel, len;
    memcpy(&channel, m, 4);
    memcpy(&len, m + 16, 4);
    if (channel == ch)
      found.push_back({channel, std::string(reinterpret_cast<const char*>(m) + 60, len), r->msglen,
                       std::string(reinterpret_cast<const char*>(m), r->msglen)});
  }
  return found;
}

std::vector<uint32_t> RejectedRecords(uint32_t ch) {
  ApiCallLock lock;
  std::vector<uint32_t> tids;
  uint32_t ctx = 0;
  while (auto* r = static_cast<api_deleted_tx_t*>(rdm_find(nullptr, 1401, &ctx)))
    if (r->channel == ch) tids.push_back(r->tid[6]);
  return tids;
}

TEST_F(TxCallsDrops, WaitingMessagesAndRejectedTransactionsAreRecordsOfTheRecordManager) {
  const uint32_t ch = Open(1), other = Open(1);
  const uint32_t value = ChannelValue(ch);
  ASSERT_EQ(qbx_send_to_server(ch, 0, "r", 1, nullptr), QBX_STS_OK);
  const std::string sent = Report(ch);
  const uint32_t tid = static_cast<uint32_t>(std::stoul(sent.substr(sent.find("tid=") + 4)));
  ASSERT_EQ(qbx_reject_tx(ch, 0, 77), QBX_STS_OK);
  Report(ch);
  EXPECT_EQ(RejectedRecords(ch), std::vector<uint32_t>{tid});

  SendTo(other, value, kMtUserEvent, "one");
  SendTo(other, value, kMtUserEvent, "two");
  ChannelValue(other);  // answered after the two messages, on the same link
  std::vector<WaitingRecord> waiting = WaitingRecords(ch);
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0].text, "one");
  EXPECT_EQ(waiting[1].text, "two");
  EXPECT_EQ(waiting[0].msglen, 63u);
  EXPECT_EQ(Receive(ch).data, "one");
  waiting = WaitingRecords(ch);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].text, "two");

  // The rejected transaction's late message is dropped, its rejected
  // message ends it.
  SendTo(other, value, kMtReply, "late", tid);
  SendTo(other, value, kMtRejected, "", tid);
  ChannelValue(other);
  EXPECT_TRUE(RejectedRecords(ch).empty());
  EXPECT_EQ(WaitingRecords(ch).size(), 1u);
  EXPECT_EQ(Receive(ch).data, "two");
  EXPECT_TRUE(WaitingRecords(ch).empty());

  // An opened message is held whole: its counter slot's descriptor too,
  // which its data length leaves out.
  SendTo(other, value, kMtOpened, "-");
  ChannelValue(other);
  waiting = WaitingRecords(ch);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].msglen, 76u);
  ASSERT_EQ(waiting[0].whole.size(), 76u);
  uint32_t slot = 0;
  memcpy(&slot, waiting[0].whole.data() + 72, 4);
  EXPECT_EQ(slot, 5u);
  EXPECT_EQ(qbx_close_channel(other, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

// Another participant's rejection of the client's transaction, waiting to
// be received: a send has nowhere to go, returns OK, says so in the trace
// and reaches no engine. Once the rejection is received, a send starts a
// new transaction.
TEST_F(TxCallsDrops, ASendWhileAnotherParticipantsRejectionWaitsGoesNowhere) {
  const uint32_t ch = Open(1), other = Open(1);
  const uint32_t value = ChannelValue(ch);
  ASSERT_EQ(qbx_send_to_server(ch, 0, "r", 1, nullptr), QBX_STS_OK);
  const std::string sent = Report(ch);
  const uint32_t tid = static_cast<uint32_t>(std::stoul(sent.substr(sent.find("tid=") + 4)));
  SendTo(other, value, kMtRejected, "", tid);
  ChannelValue(other);  // answered after the rejection, on the same link
  const std::vector<std::string> traces =
      TracesOf([&] { EXPECT_EQ(qbx_send_to_server(ch, 0, "more", 4, nullptr), QBX_STS_OK); });
  EXPECT_TRUE(Has(traces, "qbx_send_to_server -> no-op (tx rejected by 3rd. party)")) << Joined(traces);
  // What the engine read next of the channel is the request after it.
  EXPECT_EQ(qbx_broadcast_event(ch, 0, "v", 1, kEvtChannelValue, nullptr, nullptr), QBX_STS_OK);
  const Received rejected = Receive(ch);
  EXPECT_EQ(rejected.sts, QBX_STS_OK);
  EXPECT_EQ(rejected.type, kMtRejected);
  EXPECT_EQ(rejected.tid_last, tid);
  EXPECT_EQ(Report(ch), "chan=" + std::to_string(value));

  ASSERT_EQ(qbx_send_to_server(ch, 0, "new", 3, nullptr), QBX_STS_OK);
  const std::string next = Report(ch);
  EXPECT_EQ(next.substr(0, 2), "8 ") << next;
  EXPECT_EQ(next.find("tid=" + std::to_string(tid) + " "), std::string::npos) << next;
  EXPECT_NE(next.find(" data=new"), std::string::npos) << next;
  ASSERT_EQ(qbx_accept_tx(ch, 0, 0), QBX_STS_OK);
  Report(ch);
  EXPECT_EQ(qbx_close_channel(other, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

// The messages of the engine that have arrived so far, of every type but
// the credit grants (the sending calls wait for credit before they build
// what they send).
uint32_t Arrived() {
  ApiCallLock lock;
  const rsc_prc_cntr_t& c = *own_process_counters_ptr;
  return c.qbx_mt_msg1_rcvd + c.qbx_mt_msgn_rcvd + c.qbx_mt_msg1_uncertain_rcvd + c.qbx_mt_reply_rcvd +
         c.qbx_mt_prepare_rcvd + c.qbx_mt_qbx_event_rcvd + c.qbx_mt_user_event_rcvd + c.qbx_mt_accepted_rcvd +
         c.qbx_mt_rejected_rcvd + c.qbx_mt_opened_rcvd + c.qbx_mt_closed_rcvd + c.qbx_mt_request_info_rcvd +
         c.qbx_mt_set_info_rcvd + c.qbx_mt_rettosend_rcvd + c.qbx_mt_tid_rcvd;
}

// A request is at most 65000 bytes: an open with long string key bounds,
// an information request with a long text, and a reply and a broadcast
// one byte over are each refused before anything goes; the open gives back
// the number it took.
TEST_F(TxCallsDrops, RequestsOverTheLinksLimitAreRefusedAndNothingGoes) {
  const uint32_t cli = Open(1), srv = Open(2);
  ASSERT_EQ(Receive(srv).type, kMtMsg1);  // the transaction the server replies in
  // The number the next open takes.
  const uint32_t free_number = Open(1);
  ASSERT_EQ(qbx_close_channel(free_number, 0), QBX_STS_OK);

  // 648 + 12 + 2 x 32,200 = 65,060 bytes.
  const std::string lo(32200, 'a'), hi(32200, 'z');
  const api_keyseg_t seg = {2, 32200, 0, lo.data(), hi.data()};
  const std::string text(65000, 't');
  const std::vector<char> data(API_MAX_MSGLEN, 'd');
  // The format describes the 64,000 bytes; its field name makes the body
  // 65,001 bytes.
  const auto format = [](size_t fixed) { return "%64000UB" + std::string(65001 - fixed - 1 - API_MAX_MSGLEN - 8, 'f'); };
  const std::string reply_fmt = format(sizeof(api_msg_reply_t)), broadcast_fmt = format(sizeof(api_msg_broadcast_t));
  struct BigCase {
    const char* name;
    bool takes_channel;
    std::function<qbx_status_t(uint32_t*)> call;
  };
  const BigCase cases[] = {
      {"open with long string bounds", true,
       [&](uint32_t* ch) { return qbx_open_channel(ch, 2, "FAC", nullptr, nullptr, nullptr, 1, &seg); }},
      {"information request with a long text", true,
       [&](uint32_t* ch) { return qbx_request_info(ch, 0, "qbx", text.c_str(), "", "acp_wakeups"); }},
      {"reply", false,
       [&](uint32_t*) { return qbx_reply_to_client(srv, 0, data.data(), API_MAX_MSGLEN, reply_fmt.c_str()); }},
      {"broadcast", false,
       [&](uint32_t*) {
         return qbx_broadcast_event(cli, 0, data.data(), API_MAX_MSGLEN, 7, nullptr, broadcast_fmt.c_str());
       }},
  };
  for (const BigCase& c : cases) {
    const uint32_t arrived = Arrived();
    uint32_t ch = 99;
    EXPECT_EQ(c.call(&ch), QBX_STS_INVBUFLEN) << c.name;
    EXPECT_EQ(ch, c.takes_channel ? 0u : 99u) << c.name;
    // The engine's answer to this came on the same link after anything
    // the refused request would have brought.
    ChannelValue(cli);
    EXPECT_EQ(Arrived(), arrived + 1) << c.name;
  }
  const uint32_t again = Open(1);
  EXPECT_EQ(again, free_number);
  EXPECT_EQ(qbx_close_channel(again, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(srv, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(cli, 0), QBX_STS_OK);
}

// A request is at most 65000 bytes: a send whose header, format and data
// make one byte more is refused before anything goes, and one of 65000
// bytes goes.
TEST_F(TxCalls, ASendOfMoreThanTheLinksLimitIsRefusedAndNothingGoes) {
  const uint32_t ch = Open(1);
  const std::vector<char> data(API_MAX_MSGLEN, 'd');
  // The format describes the 64,000 bytes; its field name sets its length.
  const auto format = [](size_t body) {
    return "%64000UB" + std::string(body - sizeof(api_msg_send_t) - 1 - API_MAX_MSGLEN - 8, 'f');
  };
  struct SizeCase {
    size_t body;
    qbx_status_t want;
  } sizes[] = {{65001, QBX_STS_INVBUFLEN}, {65000, QBX_STS_OK}};
  for (const SizeCase& c : sizes) {
    const std::string fmt = format(c.body);
    ASSERT_EQ(sizeof(api_msg_send_t) + fmt.size() + 1 + data.size(), c.body);
    EXPECT_EQ(qbx_send_to_server(ch, 0, data.data(), API_MAX_MSGLEN, fmt.c_str()), c.want) << c.body;
    // What the engine read next: this body, or (refused) the small message
    // that follows.
    if (c.want != QBX_STS_OK) {
      ASSERT_EQ(qbx_send_to_server(ch, 0, "small", 5, nullptr), QBX_STS_OK);
    }
    const std::string read = Report(ch);
    if (c.want == QBX_STS_OK) {
      EXPECT_NE(read.find(" fmt=%64000UBfff"), std::string::npos) << read.substr(0, 80);
    } else {
      // The refused message started nothing: the one after it is the
      // transaction's first, which the frontend binds.
      EXPECT_EQ(read.rfind("8 ", 0), 0u) << read.substr(0, 80);
      EXPECT_NE(read.find(" user=yes fmt= data=small"), std::string::npos) << read.substr(0, 80);
    }
  }
  ASSERT_EQ(qbx_accept_tx(ch, 0, 0), QBX_STS_OK);
  EXPECT_EQ(Report(ch).rfind("4 ", 0), 0u);
  // A refused first message and then the accept alone: no transaction is
  // running, so the accept is refused instead of going nowhere.
  const std::string fmt = format(65001);
  EXPECT_EQ(qbx_send_to_server(ch, 0, data.data(), API_MAX_MSGLEN, fmt.c_str()), QBX_STS_INVBUFLEN);
  EXPECT_EQ(qbx_accept_tx(ch, 0, 0), QBX_STS_TXNOTACT);
  ASSERT_EQ(qbx_send_to_server(ch, 0x01, "again", 5, nullptr), QBX_STS_OK);
  EXPECT_EQ(Report(ch).rfind("8 ", 0), 0u);
  EXPECT_EQ(Report(ch).rfind("4 ", 0), 0u);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

// A receive that waits, called from the wake-up routine, returns with the
// message that comes before its time is out: the routine's thread polls
// the link itself while it waits.
std::atomic<uint32_t> g_wakeup_channel{0};
std::promise<std::pair<qbx_status_t, std::string>>* g_wakeup_result = nullptr;

void ReceiveFromTheWakeUpRoutine() {
  const uint32_t ch = g_wakeup_channel.exchange(0);
  if (ch == 0) return;
  qbx_status_t sts = qbx_broadcast_event(ch, 0, "v", 1, kEvtChannelValue, nullptr, nullptr);
  std::string got;
  if (sts == QBX_STS_OK) {
    const uint32_t list[] = {ch, 0};
    uint32_t from = 0;
    char buf[64];
    api_msgsb_t sb{};
    sts = qbx_receive_message(&from, 0, list, buf, sizeof buf, 30000, &sb);
    got.assign(buf, sts == QBX_STS_OK ? sb.msglen : 0);
  }
  g_wakeup_result->set_value({sts, got});
}

TEST_F(TxCalls, AReceiveThatWaitsInTheWakeUpRoutineGetsTheMessageThatComes) {
  const uint32_t ch = Open(1);
  std::promise<std::pair<qbx_status_t, std::string>> result;
  std::future<std::pair<qbx_status_t, std::string>> done = result.get_future();
  g_wakeup_result = &result;
  g_wakeup_channel = ch;
  ASSERT_EQ(qbx_set_wakeup(ReceiveFromTheWakeUpRoutine), QBX_STS_OK);
  const bool ended = done.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  {
    ApiCallLock lock;
    EXPECT_EQ(g_api_wakeup_routine, &ReceiveFromTheWakeUpRoutine);
  }
  ASSERT_EQ(qbx_set_wakeup(nullptr), QBX_STS_OK);
  {
    ApiCallLock lock;
    EXPECT_EQ(g_api_wakeup_routine, nullptr);
  }
  ASSERT_TRUE(ended) << "the wake-up routine's receive did not return";
  const auto [sts, got] = done.get();
  EXPECT_EQ(sts, QBX_STS_OK);
  EXPECT_EQ(got.substr(0, 5), "chan=") << got;
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

}  // namespace

namespace {

// A process without the information or the operator privilege is refused
// an information request before anything is sent, and the trace says why;
// the refusal comes before the interface's lock, which another thread of
// the process holds meanwhile.
TEST(ApiTraces, AnInformationRequestWithoutPrivilegeIsTraced) {
  router_test::StartKernel();
  const router_test::TraceLog trace;
  const std::string trace_file = trace.file();
  const pid_t child = fork();
  if (child == 0) {
    // Operators and informants are the members of the group root, which
    // the user nobody is not.
    if (!router_test::SetQbxEntry("OPERATOR_GROUP", "root") || !router_test::SetQbxEntry("INFO_GROUP", "root")) _exit(5);
    // The test's own folders (below the temporary directory, never that
    // directory itself) become readable for nobody; no bit is taken away.
    namespace fs = std::filesystem;
    const char* windir = std::getenv("WINDIR");
    if (!windir) _exit(7);
    const fs::path tmp = fs::weakly_canonical(fs::temp_directory_path());
    const fs::path own = fs::weakly_canonical(windir);
    const auto readable = fs::perms::others_read | fs::perms::others_exec;
    std::error_code ec;
    for (fs::path p = own; p != tmp && p != p.root_path() && !p.empty(); p = p.parent_path()) {
      if (p.native().rfind(tmp.native() + "/", 0) != 0) _exit(8);  // not below the temporary directory
      fs::permissions(p, readable, fs::perm_options::add, ec);
    }
    for (const auto& e : fs::recursive_directory_iterator(own, ec)) fs::permissions(e.path(), readable, fs::perm_options::add, ec);
    // The trace file stays writable.
    fs::permissions(fs::path(trace_file).parent_path(), fs::perms::others_all, fs::perm_options::add, ec);
    fs::permissions(trace_file, fs::perms::others_read | fs::perms::others_write, fs::perm_options::add, ec);
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(6);
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
      ApiCallLock lock;
      held = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!held && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!held) _exit(9);
    alarm(20);  // a call that waits for the lock ends the process here
    uint32_t ch = 7;
    const qbx_status_t sts = qbx_request_info(&ch, 0, "qbx", "", "", "acp_wakeups");
    alarm(0);
    release = true;
    holder.join();
    _exit(sts != QBX_STS_INSUFPRIV ? 1 : !trace.Has("qbx_request_info failed: insufficient privilege") ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

namespace {

// An engine of the client's requests started with one of its credit
// settings, which goes back to its default after the start.
template <typename T>
pid_t StartClientEngineWith(T& setting, T value) {
  setting = value;
  const pid_t engine = stand_in::Start(Answer, {2u, 3u, 5u, 8u, 10u, 21u});
  setting = T{};
  return engine;
}

// An engine whose first credit message is not a grant it could have made.
class CreditUnreadable : public TxCalls {
 protected:
  static void SetUpTestSuite() { engine_ = StartClientEngineWith(stand_in::UnreadableGrants(), 1); }
  static void TearDownTestSuite() { stand_in::Stop(engine_); }
};

// A credit message that cannot be read is traced and dropped; the sender
// that waited asks again and goes on with the next grant, instead of
// waiting for ever for a grant that already came.
TEST_F(CreditUnreadable, ASenderAsksAgainAfterAnUnreadableCreditMessage) {
  const uint32_t ch = Open(1);
  const std::vector<char> big(30000, 'u');
  std::promise<std::vector<std::string>> done;
  std::future<std::vector<std::string>> result = done.get_future();
  std::thread sender([&] {
    std::vector<std::string> all;
    for (int i = 0; i < 3; ++i) {
      const std::vector<std::string> lines =
          TracesOf([&] { qbx_send_to_server(ch, 0, big.data(), static_cast<uint32_t>(big.size()), nullptr); });
      all.insert(all.end(), lines.begin(), lines.end());
    }
    done.set_value(all);
  });
  if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    sender.detach();  // still waiting for credit: nothing more to learn here
    FAIL() << "the sender still waits for credit";
  }
  sender.join();
  const std::vector<std::string> lines = result.get();
  EXPECT_TRUE(Has(lines, "api__wait_for_fct_credit: fatal error " + std::to_string(QBX_STS_TRUNCATED)))
      << Joined(lines);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Report(ch).substr(0, 2), i == 0 ? "8 " : "10") << i;
  ASSERT_EQ(qbx_reject_tx(ch, 0, 0), QBX_STS_OK);
  EXPECT_EQ(qbx_close_channel(ch, 0), QBX_STS_OK);
}

}  // namespace

namespace {

// An engine that holds every credit request far longer than a test runs.
class CreditWithheld : public TxCalls {
 protected:
  static void SetUpTestSuite() { engine_ = StartClientEngineWith(stand_in::CreditDelaySeconds(), 3600.0); }
  static void TearDownTestSuite() {
    if (engine_) stand_in::Stop(engine_);
  }
};

// A first send whose wait for credit fails (the engine goes meanwhile)
// starts no transaction: no id is made for it (no block of ids is asked
// for), so no channel is left in a transaction the engine never saw.
TEST_F(CreditWithheld, ASendWhoseCreditWaitFailsStartsNoTransaction) {
  ASSERT_NE(own_process_counters_ptr, nullptr);
  const uint32_t ch = Open(1);
  const uint32_t tid_requests = own_process_counters_ptr->api_app2acp_tid_succ;
  std::atomic<bool> killed{false};
  std::thread killer([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool waiting = false;
    while (!waiting && std::chrono::steady_clock::now() < end) {
      for (const std::string& line : TraceRing())
        waiting = waiting || line.rfind(" api__wait_for_fct_credit?waiting for fac ", 0) == 0;
      if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stand_in::Stop(engine_);
    engine_ = 0;
    killed = true;
  });
  qbx_status_t sts = QBX_STS_OK;
  const std::vector<std::string> lines = TracesOf([&] { sts = qbx_send_to_server(ch, 0, "x", 1, nullptr); });
  killer.join();
  ASSERT_TRUE(killed);
  EXPECT_TRUE(QBX_STATUS_FAILED(sts) && sts != QBX_STS_TIMOUT) << qbx_error_text_v3(sts);
  EXPECT_TRUE(Has(lines, "getting fct credit")) << Joined(lines);
  EXPECT_EQ(own_process_counters_ptr->api_app2acp_tid_succ, tid_requests);
  for (const std::string& line : lines) EXPECT_EQ(line.find("allocated TID block"), std::string::npos) << line;
}

// The command server's use of the interface (it stays so for the process:
// this suite comes last).
class ComServer : public TxCalls {};

// The command server never waits in a receive: with nothing queued, one
// with no time to wait ends at once, and the trace says so.
TEST_F(ComServer, AReceiveWithoutTimeEndsAtOnceAndIsTraced) {
  const uint32_t open = Open(1);  // the engine of this suite is the one known
  api_set_active_in_comserver();
  {
    ApiCallLock lock;
    EXPECT_TRUE(g_api_active_in_comserver);
  }
  uint32_t ch = 0;
  char buf[8];
  api_msgsb_t sb{};
  const uint32_t list[] = {open, 0};
  qbx_status_t sts = QBX_STS_OK;
  const std::vector<std::string> lines =
      TracesOf([&] { sts = qbx_receive_message(&ch, 0, list, buf, sizeof buf, 0, &sb); });
  EXPECT_EQ(sts, QBX_STS_TIMOUT) << err_qbx_message_text(sts) << Joined(lines);
  EXPECT_TRUE(Has(lines, "LEAVE api_receive_selected_message with TIMEOUT")) << Joined(lines);
  EXPECT_EQ(qbx_close_channel(open, 0), QBX_STS_OK);
}

}  // namespace
