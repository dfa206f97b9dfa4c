#include <arpa/inet.h>
#include <netdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"
#include "tools/codelib/protocol/session.h"
#include "tools/codelib/protocol/tests/krl_fake.h"
#include "tools/codelib/protocol/tests/vnx_fake.h"
#include "tools/codelib/protocol/vnxnet.h"

namespace codelib {
namespace {

namespace fs = std::filesystem;
using nettest::FakeKrlServer;
using nettest::ItemBytes;
using nettest::KrlPacket;
using nettest::Le16;
using nettest::MessageData;
using nettest::TextItemBytes;

const std::string kEnd(1, '\0');

struct Box {
  std::string text, title;
  unsigned style;
};

class FakeHost : public ClientHost {
 public:
  bool IsBusy() const override { return busy; }
  void SetBusy(bool b) override { busy = b; }
  unsigned Confirmations() const override { return confirmations; }
  void SetConnected(bool c) override { connected.push_back(c); }
  void ShowMessagesWindow() override { ++shown; }
  void AddMessage(const std::string& line) override { messages.push_back(line); }
  void CloseAllViewWindows() override { ++viewsClosed; }
  int MessageBox(const std::string& text, const std::string& title, unsigned style) override {
    boxes.push_back({text, title, style});
    if (answers.empty()) return (style & kMbYesNo) ? kIdYes : kIdOk;
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  void PumpOneEvent() override {
    ++pumps;
    if (clock != nullptr) clock->Advance(std::chrono::seconds(60));
  }
  std::optional<std::string> AskLocalFileName(const std::string& old_name, const std::string& suggested) override {
    prompts.push_back(old_name + "|" + suggested);
    return promptAnswer;
  }

  bool busy = false;
  unsigned confirmations = 0;
  std::vector<bool> connected;
  int shown = 0, viewsClosed = 0, pumps = 0;
  std::vector<std::string> messages;
  std::vector<Box> boxes;
  std::deque<int> answers;
  std::vector<std::string> prompts;
  std::optional<std::string> promptAnswer;
  platform::ManualClock* clock = nullptr;
};

using platform::testing::ScopedCwd;

class CodelibSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ConnectionOptions o;
    o.rexec_port = server.rexec_port();
    o.time_limit_ms = 20000;
    o.poll_ms = 5;
    session = std::make_unique<CLibrarySession>(&host, o);
    Trace().id = "STAMP";
  }
  void TearDown() override {
    session.reset();
    server.Join();
  }
  // Connects with the standard start and an accepted request 11.
  void Connect(std::function<void(FakeKrlServer&)> more) {
    server.Run([more](FakeKrlServer& s) {
      ASSERT_TRUE(s.StartStandard());
      ASSERT_TRUE(s.Serve(0));
      if (more) more(s);
    });
    ASSERT_EQ(session->SetLibrary("127.0.0.1", "smith", "secret", "LIB1", kTransportTcpip), 1);
  }

  platform::testing::TempDir dir;
  ScopedCwd cwd{dir.path()};
  FakeHost host;
  FakeKrlServer server;
  std::unique_ptr<CLibrarySession> session;
};

TEST_F(CodelibSession, StartsTheServerByRexecAndSetsTheLibrary) {
  Connect(nullptr);
  server.Join();
  ASSERT_EQ(server.rexec_fields.size(), 3u);
  EXPECT_EQ(server.rexec_fields[0], "SMITH");  // upper case
  EXPECT_EQ(server.rexec_fields[1], "secret");
  EXPECT_EQ(server.rexec_fields[2], "@SYS$COMMON:[SYSEXE]TRVQ$KRL_SERVER");
  EXPECT_EQ(server.handshake, std::string("CLIENT CONNECT: TCP/IP OK") + "STAMP" + kEnd);
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(nettest::Hex(server.requests[0].raw),
            nettest::Hex(std::string("\x50\x43\x01\x01\x0B\x00\x01\x00\x0A\x00\0\0\0\0\0\0", 16) +
                         TextItemBytes(0x1006, "LIB1") + kEnd));
  EXPECT_EQ(session->IsConnected(), 1);
  EXPECT_EQ(session->server_version(), 101);
  EXPECT_EQ(host.connected.back(), true);
  EXPECT_EQ(session->GetWindowTitle(), "KRL Client 32 - \\\\127.0.0.1\\LIB1");
  EXPECT_FALSE(host.busy);
}

TEST_F(CodelibSession, PortNumberGoesIntoTheAddressUnconverted) {
  // A server announcing the number in network order would be reached at the
  // byte-swapped port: nobody listens there, and the start fails.
  server.Run([](FakeKrlServer& s) {
    ASSERT_TRUE(s.AcceptRexec());
    s.rexec.Write(std::string(1, '\0') + "SERVER READY: TCP/IP\r\nPORT NUMBER: " +
                  std::to_string(s.data_listener.port()) + "\r\n");
    s.rexec.AtEnd();
  });
  if (htons(server.data_listener.port()) == server.data_listener.port()) GTEST_SKIP();
  EXPECT_EQ(session->SetLibrary("127.0.0.1", "u", "p", "L", kTransportTcpip), 0);
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().title, "TCP/IP Error");
  EXPECT_EQ(host.boxes.back().text, "WINSOCK Error: Connection refused\nCheck that REXEC is enabled on server system");
}

TEST_F(CodelibSession, VersionCheck) {
  struct Case {
    int major, minor;
    int ok;
  } cases[] = {{1, 0, 0}, {1, 1, 1}, {2, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.major * 100 + c.minor);
    FakeKrlServer s2;
    ConnectionOptions o = session->options();
    o.rexec_port = s2.rexec_port();
    FakeHost h;
    CLibrarySession sess(&h, o);
    s2.Run([c](FakeKrlServer& s) {
      ASSERT_TRUE(s.StartStandard(c.major, c.minor));
      if (c.ok) s.Serve(0);
    });
    EXPECT_EQ(sess.SetLibrary("localhost", "u", "p", "L", kTransportTcpip), c.ok);
    s2.Join();
    if (!c.ok) {
      ASSERT_EQ(h.messages.size(), 2u);
      EXPECT_EQ(h.messages[0], "%KRL-E-SERVVER, The KRL Server version V1.00 is not supported.");
      EXPECT_EQ(h.messages[1], "-KRL-I-UPGRADE, Please upgrade your KRL Server to T1.01 or greater.");
      EXPECT_EQ(sess.IsConnected(), 0);
    }
  }
}

TEST_F(CodelibSession, HandshakeErrorLineOfTheHostBecomesTheBoxText) {
  server.Run([](FakeKrlServer& s) {
    ASSERT_TRUE(s.AcceptRexec());
    s.rexec.Write(std::string(1, '\0') + "SERVER READY: TCP/IP\r\nPORT NUMBER: " +
                  std::to_string(htons(s.data_listener.port())) + "\r\n");
    s.data = s.data_listener.Accept();
    s.data.Write("junk\r\n%SYSTEM-F-OMBRAnet-E-NOLOGIN, no such user\r\n");
    s.data.AtEnd();
  });
  EXPECT_EQ(session->SetLibrary("127.0.0.1", "u", "p", "L", kTransportTcpip), 0);
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().title, "TCP/IP Error");
  EXPECT_EQ(host.boxes.back().text, "OMBRAnet-E-NOLOGIN, no such user");
}

TEST_F(CodelibSession, RexecRefusalReadsAsLostConnection) {
  server.Run([](FakeKrlServer& s) {
    ASSERT_TRUE(s.AcceptRexec());
    s.rexec.Write("\x01Login incorrect\n");
    s.rexec.Close();
  });
  EXPECT_EQ(session->SetLibrary("127.0.0.1", "u", "p", "L", kTransportTcpip), 0);
  EXPECT_EQ(host.messages, (std::vector<std::string>{"%RECV-E-LOSTCONN, Lost connection to KRL Server",
                                                     "%RECV-E-USERPASS, Check username and password are valid"}));
}

TEST_F(CodelibSession, UnknownHostAndMissingVnxnet) {
  EXPECT_EQ(session->SetLibrary("no-such-host.invalid", "u", "p", "L", kTransportTcpip), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Host unknown.");
  EXPECT_EQ(host.boxes[0].title, "TCP/IP Error");
  EXPECT_EQ(session->SetLibrary("NODE", "u", "p", "L", kTransportVnxnet), 0);
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[1].text, "VNXnet is either not running or not installed.");
  EXPECT_EQ(host.boxes[1].title, "VNXnet Error");
  EXPECT_EQ(host.boxes[1].style, kMbIconStop | kMbSystemModal);
}

// Every library command and listing: the code and the items on the wire.
TEST_F(CodelibSession, EachRequestKindSendsItsCodeAndItems) {
  using Call = std::function<int(CLibrarySession&, CItemList*, CItemList*)>;
  struct Case {
    const char* name;
    Call call;
    int code;
    std::string items;
  };
  auto T = [](std::uint16_t tag, const std::string& s) { return TextItemBytes(tag, s); };
  auto N = [](std::uint16_t tag, std::uint16_t v) { return ItemBytes(tag, Le16(v)); };
  const std::vector<Case> cases = {
      {"Unreserve", [](auto& s, auto*, auto*) { return s.Unreserve("a.c", "", "why", 3); }, 18,
       T(0x1005, "A.C") + T(0x1007, "why") + N(0x403B, 3)},
      {"Unreserve gen", [](auto& s, auto*, auto*) { return s.Unreserve("a.c", "g2", "", 0); }, 18,
       T(0x1005, "A.C") + T(0x100A, "G2") + T(0x1007, "") + N(0x403B, 0)},
      {"CreateGroup", [](auto& s, auto*, auto*) { return s.CreateGroup("G", "c"); }, 27, T(0x100C, "G") + T(0x1007, "c")},
      {"CreateClass", [](auto& s, auto*, auto*) { return s.CreateClass("K", "c"); }, 26, T(0x1009, "K") + T(0x1007, "c")},
      {"InsertElement", [](auto& s, auto*, auto*) { return s.InsertElement("E", "G", "c"); }, 23,
       T(0x1005, "E") + T(0x100C, "G") + T(0x1007, "c")},
      {"InsertGroup", [](auto& s, auto*, auto*) { return s.InsertGroup("G1", "G2", "c"); }, 46,
       T(0x1038, "G1") + T(0x100C, "G2") + T(0x1007, "c")},
      {"InsertGeneration", [](auto& s, auto*, auto*) { return s.InsertGeneration("E", "3", "K", "c", 1); }, 22,
       T(0x1005, "E") + T(0x100A, "3") + T(0x1009, "K") + T(0x1007, "c") + N(0x400B, 1)},
      {"RemoveElement", [](auto& s, auto*, auto*) { return s.RemoveElement("E", "G", "c"); }, 25,
       T(0x1005, "E") + T(0x100C, "G") + T(0x1007, "c")},
      {"RemoveGroup", [](auto& s, auto*, auto*) { return s.RemoveGroup("G1", "G2", "c"); }, 47,
       T(0x1038, "G1") + T(0x100C, "G2") + T(0x1007, "c")},
      {"RemoveGeneration", [](auto& s, auto*, auto*) { return s.RemoveGeneration("E", "K", "c"); }, 24,
       T(0x1005, "E") + T(0x1009, "K") + T(0x1007, "c")},
      {"DeleteElement", [](auto& s, auto*, auto*) { return s.DeleteElement("E", "c"); }, 45,
       T(0x1005, "E") + T(0x1007, "c")},
      {"DeleteGeneration", [](auto& s, auto*, auto*) { return s.DeleteGeneration("E", "3", "1", "2", "c"); }, 48,
       T(0x1005, "E") + T(0x100A, "3") + T(0x1039, "1") + T(0x103A, "2") + T(0x1007, "c")},
      {"DeleteGroup", [](auto& s, auto*, auto*) { return s.DeleteGroup("G", "c"); }, 29, T(0x100C, "G") + T(0x1007, "c")},
      {"DeleteClass", [](auto& s, auto*, auto*) { return s.DeleteClass("K", "c"); }, 28, T(0x1009, "K") + T(0x1007, "c")},
      {"ViewElement", [](auto& s, auto* r, auto* q) { return s.ViewElement("*.C", r, q); }, 12, T(0x1005, "*.C")},
      {"ViewGeneration", [](auto& s, auto* r, auto* q) { return s.ViewGeneration("A.C", "*", r, q); }, 44,
       T(0x1005, "A.C") + T(0x100A, "*")},
      {"ListGenerations", [](auto& s, auto* r, auto* q) { return s.ListGenerations("A.C", r, q); }, 49, T(0x1005, "A.C")},
      {"ViewGroup", [](auto& s, auto* r, auto* q) { return s.ViewGroup("G", 1, r, q); }, 20,
       T(0x100C, "G") + N(0x403C, 1)},
      {"ViewClass", [](auto& s, auto* r, auto* q) { return s.ViewClass("K", r, q); }, 19, T(0x1009, "K")},
      {"ViewReservations 0", [](auto& s, auto* r, auto* q) { return s.ViewReservations("A.C", 0, r, q); }, 30,
       T(0x1005, "A.C")},
      {"ViewReservations 5", [](auto& s, auto* r, auto* q) { return s.ViewReservations("A.C", 5, r, q); }, 30,
       T(0x1005, "A.C") + N(0x403B, 5)},
      {"ViewHistory", [](auto& s, auto* r, auto* q) { return s.ViewHistory("A.C", "1-JAN", "2-JAN", "ME", r, q); }, 16,
       T(0x1005, "A.C") + T(0x101A, "1-JAN") + T(0x101B, "2-JAN") + T(0x100D, "ME")},
  };
  const std::size_t n = cases.size();
  Connect([n](FakeKrlServer& s) {
    for (std::size_t i = 0; i < n; ++i) {
      // Listings get one data record before the closing packet.
      KrlPacket p;
      ASSERT_TRUE(s.ReadRequest(&p));
      ASSERT_TRUE(s.SendPacket(104, 1, TextItemBytes(0x1005, "X.C") + TextItemBytes(0x100A, "7") + kEnd));
      ASSERT_TRUE(s.SendPacket(0, 1, kEnd));
    }
  });
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].name);
    CItemList records(0), request(kListItems);
    EXPECT_EQ(cases[i].call(*session, &records, &request), 1);
    if (cases[i].code == 12 || cases[i].code == 44 || cases[i].code == 49 || cases[i].code == 20 ||
        cases[i].code == 19 || cases[i].code == 30 || cases[i].code == 16) {
      ASSERT_EQ(records.count(), 1);
      EXPECT_EQ(static_cast<ResultRecord*>(records.head())->generation, "7");
    }
  }
  server.Join();
  ASSERT_EQ(server.requests.size(), n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].name);
    const KrlPacket& p = server.requests[i + 1];
    EXPECT_EQ(p.type, cases[i].code);
    EXPECT_EQ(p.format, 1);
    EXPECT_EQ(p.major * 100 + p.minor, 101);
    EXPECT_EQ(nettest::Hex(p.data), nettest::Hex(cases[i].items + kEnd));
  }
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(CodelibSession, ServerMessagesShowAndFailByMode) {
  Connect([](FakeKrlServer& s) {
    // E severity fails; NOMSG hides even an E; the exchange reads on.
    s.ReadRequest(nullptr);
    s.SendPacket(101, 1, MessageData("%KRL-E-NOGROUP, no such group"));
    s.SendPacket(6, 1, MessageData("%KRL-E-NOMSG, hidden", 0x1036));
    s.SendPacket(0, 1, kEnd);
    s.ReadRequest(nullptr);
    s.SendPacket(101, 1, MessageData("%KRL-E-NOMSG, hidden"));
    s.SendPacket(101, 1, MessageData("%KRL-I-DONE, done"));
    s.SendPacket(0, 1, kEnd);
  });
  EXPECT_EQ(session->CreateGroup("G", ""), 0);
  EXPECT_EQ(host.messages, (std::vector<std::string>{"%KRL-E-NOGROUP, no such group"}));
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().text, "An error occured. Please check the KRL Messages window.");
  EXPECT_EQ(host.boxes.back().title, "KRL Error");
  host.messages.clear();
  EXPECT_EQ(session->CreateGroup("G", ""), 1);
  EXPECT_EQ(host.messages, (std::vector<std::string>{"%KRL-I-DONE, done"}));
}

TEST_F(CodelibSession, MessageModeZeroShowsNothingButStillFails) {
  Connect([](FakeKrlServer& s) {
    s.ReadRequest(nullptr);
    s.SendPacket(101, 1, MessageData("%KRL-F-BAD, bad"));
    s.SendPacket(0, 1, kEnd);
  });
  CItemList request(kListItems), replies(0);
  BuildRequest(&request, {TextItem(kTagElement, "X")});
  int closing = -1;
  EXPECT_EQ(session->Transact(12, &request, &replies, 0, &closing), 0);
  EXPECT_EQ(closing, 0);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(replies.count(), 0);
}

TEST_F(CodelibSession, MisbehavingServerLinesAndPacketsAreAssembled) {
  Connect([](FakeKrlServer& s) {
    KrlPacket p;
    // Junk before "SEND DATA", 99 lines before "DATA COMING", a packet
    // preceded by line ends and delivered in pieces.
    s.data.Write("hello\r\nthere\r\n");
    ASSERT_TRUE(s.ReadRequest(&p));
    std::string junk;
    for (int i = 0; i < 99; ++i) junk += "noise " + std::to_string(i) + "\r\n";
    s.data.Write(junk + "DATA COMING\r\n");
    std::string ready;
    s.data.ReadExact(10, &ready);
    std::string packet = nettest::KrlPacketBytes(104, 1, TextItemBytes(0x1005, "SPLIT.C") + kEnd);
    s.data.WriteSplit("\r\n\n" + packet, 5);
    // Characters after "DATA COMING" on the same line come first next time:
    // here they are the closing packet itself, a bare 16-byte header.
    s.data.Write("DATA COMING" + nettest::KrlPacketBytes(0, 1, ""));
    s.data.ReadExact(10, &ready);
  });
  CItemList records(0), request(kListItems);
  EXPECT_EQ(session->ViewElement("SPLIT.C", &records, &request), 1);
  ASSERT_EQ(records.count(), 1);
  EXPECT_EQ(static_cast<ResultRecord*>(records.head())->name, "SPLIT.C");
}

TEST_F(CodelibSession, TheHundredthStrayLineFailsTheWait) {
  Connect([](FakeKrlServer& s) {
    ASSERT_TRUE(s.ReadRequest(nullptr));
    std::string junk;
    for (int i = 0; i < 100; ++i) junk += "noise\r\n";
    s.data.Write(junk + "DATA COMING\r\n");
  });
  EXPECT_EQ(session->DeleteClass("K", ""), 0);
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back(), "%RECV-E-TIMEOUT, Never received notification of incoming data");
}

TEST_F(CodelibSession, ConnectionClosedMidPacket) {
  Connect([](FakeKrlServer& s) {
    ASSERT_TRUE(s.ReadRequest(nullptr));
    s.data.Write("DATA COMING\r\n");
    std::string ready;
    s.data.ReadExact(10, &ready);
    s.data.Write(nettest::KrlPacketBytes(104, 1, std::string(100, 'x')).substr(0, 40));
    s.data.Close();
  });
  EXPECT_EQ(session->DeleteClass("K", ""), 0);
  EXPECT_EQ(session->IsConnected(), 0);
  EXPECT_EQ(host.connected.back(), false);
  EXPECT_NE(std::find(host.messages.begin(), host.messages.end(), "%RECV-E-LOSTCONN, Lost connection to KRL Server"),
            host.messages.end());
  // The next command finds the link broken.
  host.boxes.clear();
  EXPECT_EQ(session->DeleteClass("K", ""), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Link to KRL is broken. Please connect again.");
}

TEST_F(CodelibSession, OversizedPacketClosesTheLink) {
  Connect([](FakeKrlServer& s) {
    ASSERT_TRUE(s.ReadRequest(nullptr));
    s.data.Write("DATA COMING\r\n");
    std::string ready;
    s.data.ReadExact(10, &ready);
    std::string header = nettest::KrlPacketBytes(104, 1, "").substr(0, 8) + Le16(0xFFF0) + std::string(6, '\0');
    s.data.Write(header + std::string(3000, 'A'));
    s.data.AtEnd();
  });
  CItemList records(0), request(kListItems);
  EXPECT_EQ(session->ViewElement("X", &records, &request), 0);
  EXPECT_EQ(records.count(), 0);
  // The header that cannot be read past is read once: the link is closed
  // and the user told, and the next command finds it broken.
  EXPECT_EQ(host.messages, (std::vector<std::string>{
                               "%RECV-E-TOOLONG, Packet of 65520 data bytes exceeds the maximum of 8192",
                               "%RECV-E-LINKCLOSED, Link to KRL Server closed"}));
  EXPECT_EQ(session->IsConnected(), 0);
  ASSERT_FALSE(host.connected.empty());
  EXPECT_EQ(host.connected.back(), false);
  EXPECT_FALSE(host.busy);
  host.boxes.clear();
  EXPECT_EQ(session->Fetch("X.C", "", "", ""), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Link to KRL is broken. Please connect again.");
  EXPECT_EQ(host.messages.size(), 2u);
}

// A server that sends lone NUL bytes (empty units, which do not count as
// lines) where a line is awaited: the exchange still ends at its deadline,
// while the server is still at it, and the busy flag is released.
TEST_F(CodelibSession, DribbledNulBytesDoNotStretchTheWait) {
  struct Case {
    const char* what;
    bool beforeRequest;  // instead of "SEND DATA", else instead of "DATA COMING"
  } cases[] = {{"waiting for SEND DATA", true}, {"waiting for DATA COMING", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeKrlServer f;
    FakeHost h;
    ConnectionOptions o = session->options();
    o.rexec_port = f.rexec_port();
    CLibrarySession sess(&h, o);
    f.Run([&c](FakeKrlServer& s) {
      ASSERT_TRUE(s.StartStandard());
      ASSERT_TRUE(s.Serve(0));
      if (!c.beforeRequest) ASSERT_TRUE(s.ReadRequest(nullptr));
      s.Dribble(s.data, std::string(1, '\0'), 50, 8000);
    });
    ASSERT_EQ(sess.SetLibrary("127.0.0.1", "u", "p", "L", kTransportTcpip), 1);
    o.time_limit_ms = 400;
    sess.SetOptions(o);
    EXPECT_EQ(sess.DeleteClass("K", ""), 0);
    f.StopDribble();
    f.Join();
    EXPECT_FALSE(f.dribble_outlasted);
    // The link is given up after the time-out.
    ASSERT_GE(h.messages.size(), 2u);
    EXPECT_EQ(h.messages[h.messages.size() - 2], "%RECV-E-TIMEOUT, Timeout waiting to receive data");
    EXPECT_EQ(h.messages.back(), "%RECV-E-LINKCLOSED, Link to KRL Server closed");
    EXPECT_EQ(sess.IsConnected(), 0);
    EXPECT_FALSE(h.busy);
    sess.CloseConn();
  }
}

TEST_F(CodelibSession, DribbledNulBytesDoNotStretchTheStart) {
  ConnectionOptions o = session->options();
  o.time_limit_ms = 400;
  session->SetOptions(o);
  server.Run([](FakeKrlServer& s) {
    ASSERT_TRUE(s.AcceptRexec());
    s.Dribble(s.rexec, std::string(1, '\0'), 50, 8000);
  });
  EXPECT_EQ(session->SetLibrary("127.0.0.1", "u", "p", "L", kTransportTcpip), 0);
  server.StopDribble();
  server.Join();
  EXPECT_FALSE(server.dribble_outlasted);
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back(), "%RECV-E-TIMEOUT, Timeout waiting to receive data");
  EXPECT_FALSE(host.busy);
  EXPECT_EQ(session->IsConnected(), 0);
}

TEST_F(CodelibSession, DottedAddressWithoutAReverseNameIsRefused) {
  // 127.0.0.2 reaches this machine but, in a plain test set-up, has no name.
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  ASSERT_EQ(::inet_pton(AF_INET, "127.0.0.2", &sa.sin_addr), 1);
  char name[NI_MAXHOST];
  if (::getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, name, sizeof name, nullptr, 0, NI_NAMEREQD) == 0)
    GTEST_SKIP() << "127.0.0.2 has the name " << name << " here";
  EXPECT_EQ(session->SetLibrary("127.0.0.2", "u", "p", "L", kTransportTcpip), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Host unknown.");
  EXPECT_EQ(host.boxes[0].title, "TCP/IP Error");
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(CodelibSession, WaitsAreBoundedByTheTimeLimit) {
  Connect([](FakeKrlServer& s) {
    s.data.AtEnd();  // never asks for the request
  });
  platform::ManualClock clock;
  platform::ScopedClock scoped(&clock);
  host.clock = &clock;  // every pump moves the clock a minute on
  EXPECT_EQ(session->DeleteClass("K", ""), 0);
  ASSERT_GE(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[host.messages.size() - 2], "%RECV-E-TIMEOUT, Timeout waiting to receive data");
  EXPECT_EQ(host.messages.back(), "%RECV-E-LINKCLOSED, Link to KRL Server closed");
  EXPECT_EQ(session->IsConnected(), 0);
  EXPECT_GT(host.pumps, 0);
  session->CloseConn();
}

TEST_F(CodelibSession, DisconnectSendsRequestFourAndReadsNoReply) {
  Connect([](FakeKrlServer& s) {
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 4);
    EXPECT_EQ(p.data, kEnd);
  });
  session->Disconnect();
  EXPECT_EQ(session->IsConnected(), 0);
  EXPECT_EQ(session->GetNode(), nullptr);
  EXPECT_EQ(session->GetWindowTitle(), "KRL Client 32 - (not connected)");
  server.Join();
  EXPECT_EQ(server.requests.size(), 2u);
}

TEST_F(CodelibSession, SetLibraryWhileConnectedDisconnectsFirst) {
  FakeKrlServer second;
  Connect([](FakeKrlServer& s) {
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 4);
  });
  // The second server refuses request 11 with closing type 1.
  ConnectionOptions o = session->options();
  second.Run([](FakeKrlServer& s) {
    ASSERT_TRUE(s.StartStandard());
    s.Serve(1);
  });
  // Re-point the session at the second server's rexec port.
  o.rexec_port = second.rexec_port();
  session->SetOptions(o);
  EXPECT_EQ(session->SetLibrary("127.0.0.1", "u", "p", "LIB2", kTransportTcpip), 0);
  second.Join();
  EXPECT_EQ(host.viewsClosed, 2);
  EXPECT_NE(std::find(host.messages.begin(), host.messages.end(),
                      "%KRL-I-DISCONN, Disconnecting from KRL Library LIB1"),
            host.messages.end());
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().text,
            "Error setting the KRL Library. Please examine the KRL Messages window for a complete description of the "
            "error.");
  EXPECT_EQ(session->IsConnected(), 0);
}

std::string ReadFile(const fs::path& p) { return platform::ReadFileBytes(p).value_or("<missing>"); }

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

using nettest::ElementRecord;

TEST_F(CodelibSession, FetchWritesEachElementThroughTheTemporaryFile) {
  WriteFile(dir / "B.C", "old contents");
  Connect([](FakeKrlServer& s) {
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 31);
    EXPECT_EQ(p.data, TextItemBytes(0x1005, "*.C") + kEnd);
    s.SendPacket(102, 1, ElementRecord("A.C", 0));
    s.SendPacket(102, 1, ElementRecord("B.C", 0));
    s.SendPacket(102, 1, ElementRecord("EMPTY.C", 0));
    s.SendPacket(0, 1, kEnd);
    // A.C in two blocks.
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 13);
    EXPECT_EQ(nettest::Hex(p.data),
              nettest::Hex(TextItemBytes(0x1005, "A.C") + TextItemBytes(0x100A, "1") + TextItemBytes(0x1007, "why") +
                           ItemBytes(0x401F, nettest::Le32(0)) + ItemBytes(0x4020, Le16(0)) +
                           ItemBytes(0x4021, nettest::Le32(0)) + kEnd));
    s.SendPacket(2, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 3);
    s.SendPacket(103, 2, "line 1\r\n");
    s.SendPacket(2, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    s.SendPacket(103, 2, "line 2\r\n");
    s.SendPacket(0, 1, kEnd);
    // B.C replaces the existing file.
    ASSERT_TRUE(s.ReadRequest(&p));
    s.SendPacket(2, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    s.SendPacket(103, 2, "new");
    s.SendPacket(0, 1, kEnd);
    // EMPTY.C: nothing to send.
    ASSERT_TRUE(s.ReadRequest(&p));
    s.SendPacket(0, 1, kEnd);
  });
  EXPECT_EQ(session->Fetch("*.c", "", "why", ""), 1);
  EXPECT_EQ(ReadFile(dir / "A.C"), "line 1\r\nline 2\r\n");
  EXPECT_EQ(ReadFile(dir / "B.C"), "new");
  EXPECT_FALSE(fs::exists(dir / "EMPTY.C"));
  EXPECT_FALSE(fs::exists(dir / "tmp.tmp"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "A.C").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_FALSE(host.busy);
}

TEST_F(CodelibSession, FetchOfNothingAndABrokenTransfer) {
  WriteFile(dir / "A.C", "keep me");
  Connect([](FakeKrlServer& s) {
    KrlPacket p;
    s.Serve(0);  // request 31: no elements
    ASSERT_TRUE(s.ReadRequest(&p));
    s.SendPacket(102, 1, ElementRecord("A.C", 0));
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    s.SendPacket(2, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    s.SendPacket(103, 2, "partial");
    s.SendPacket(1, 1, kEnd);  // failed
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 5);  // abandoned
    s.SendPacket(0, 1, kEnd);
  });
  EXPECT_EQ(session->Fetch("X.C", "", "", ""), 1);
  EXPECT_EQ(host.messages.back(), "%KRL-E-NOFETCH, 0 elements fetched");
  EXPECT_EQ(session->Fetch("A.C", "", "", ""), 0);
  EXPECT_EQ(ReadFile(dir / "A.C"), "keep me");
  EXPECT_FALSE(fs::exists(dir / "tmp.tmp"));
}

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The system names files without regard to case: an element fetched as
// "B.C" beside a local "b.c" replaces it, so that the name is there once.
// A broken transfer leaves the local file as it was.
struct CaseVariantCase {
  const char* label;
  int closing;
  std::vector<std::string> listing;
  const char* kept;
  const char* text;
};

class CodelibSessionCaseVariant : public CodelibSession, public ::testing::WithParamInterface<CaseVariantCase> {};

TEST_P(CodelibSessionCaseVariant, FetchReplacesALocalFileSpeltInOtherCase) {
  const CaseVariantCase& c = GetParam();
  WriteFile(dir / "b.c", "old");
  const int closing = c.closing;
  Connect([closing](FakeKrlServer& s) {
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));
    s.SendPacket(102, 1, ElementRecord("B.C", 0));
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    s.SendPacket(2, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    s.SendPacket(103, 2, "new");
    s.SendPacket(closing, 1, kEnd);
    if (closing != 0 && s.ReadRequest(&p)) s.SendPacket(0, 1, kEnd);
  });
  EXPECT_EQ(session->Fetch("B.C", "", "", ""), closing == 0 ? 1 : 0);
  session->CloseConn();
  server.Join();
  EXPECT_EQ(Listing(dir.path()), c.listing);
  EXPECT_EQ(ReadFile(dir / c.kept), c.text);
}

INSTANTIATE_TEST_SUITE_P(Transfers, CodelibSessionCaseVariant,
                         ::testing::Values(CaseVariantCase{"whole", 0, {"B.C"}, "B.C", "new"},
                                           CaseVariantCase{"broken", 1, {"b.c"}, "b.c", "old"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CodelibSession, ServerChosenNamesNeverLeaveTheDirectory) {
  fs::create_directory(dir / "sub");
  ScopedCwd inner(dir / "sub");
  const std::string outside = (dir / "EVIL.C").string();
  Connect([outside](FakeKrlServer& s) {
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));
    s.SendPacket(102, 1, ElementRecord("X/../../EVIL.C", 0));
    s.SendPacket(0, 1, kEnd);
    // The user renames it in the prompt; the element then arrives.
    ASSERT_TRUE(s.ReadRequest(&p));
    s.SendPacket(2, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    s.SendPacket(103, 2, "x");
    s.SendPacket(0, 1, kEnd);
    // Second fetch: an absolute name; the prompt is closed, and its
    // suggestion is refused as well.
    ASSERT_TRUE(s.ReadRequest(&p));
    s.SendPacket(102, 1, ElementRecord(outside, 0));
    s.SendPacket(0, 1, kEnd);
    // Were the element asked for, it would arrive.
    if (s.ReadRequest(&p)) {
      s.SendPacket(2, 1, kEnd);
      if (s.ReadRequest(&p)) {
        s.SendPacket(103, 2, "evil");
        s.SendPacket(0, 1, kEnd);
      }
    }
  });
  host.promptAnswer = "GOOD.C";
  EXPECT_EQ(session->Fetch("*", "", "", ""), 1);
  ASSERT_EQ(host.prompts.size(), 1u);
  EXPECT_EQ(host.prompts[0], "X/../../EVIL.C|X/.C");
  EXPECT_EQ(ReadFile(dir / "sub" / "GOOD.C"), "x");
  host.promptAnswer.reset();
  EXPECT_EQ(session->Fetch("*", "", "", ""), 0);
  ASSERT_EQ(host.prompts.size(), 2u);
  session->CloseConn();
  server.Join();
  // The second element was not even asked for, and nothing but the renamed
  // first one was written, in the folder or outside it.
  ASSERT_EQ(server.requests.size(), 5u);
  EXPECT_EQ(server.requests[4].type, 31);
  EXPECT_EQ(Listing(dir / "sub"), (std::vector<std::string>{"GOOD.C"}));
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"sub"}));
  EXPECT_EQ(host.messages.back(), "%KRL-E-NOFETCH, Element " + outside + " has no valid local file name");
  EXPECT_EQ(CLibrarySession::MakeShortName("ABCDEFGHIJKLMNOP.C"), "ABCDMNOP.C");
  EXPECT_EQ(CLibrarySession::MakeShortName("SHORT.TEXT"), "SHORT.TEX");
  EXPECT_EQ(CLibrarySession::FitsPcFileSystem(".."), 0);
  EXPECT_EQ(CLibrarySession::FitsPcFileSystem("a\\b"), 0);
  EXPECT_EQ(CLibrarySession::FitsPcFileSystem("A..B"), 1);
}

TEST(ElementExpression, NamesMatchThePatternsOfTheExpression) {
  struct Case {
    const char* expression;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.C", "A.C", true},          {"*.C", "a.c", true},           {"*.c", "LONG.NAME.C", true},
      {"*.C", "A.H", false},         {"*.C", ".bashrc", false},      {"*.C", ".C", false},
      {"*", ".netrc", false},        {"*", "A.C", true},             {".NETRC", ".netrc", true},
      {"%.C", "A.C", true},          {"%.C", "AB.C", false},         {"?.C", "B.C", true},
      {"A*B*.C", "AXXBYY.C", true},  {"A*B*.C", "AXXCYY.C", false},  {"X.C", "X.C", true},
      {"X.C", "X.CC", false},        {"A.C, B.*", "B.H", true},      {"A.C,B.*", "C.H", false},
      {"*.C", "", false},            {"**.C", "A.C", true},          {"A.C*", "A.C", true},
      {"*.*", "MAKEFILE", true},     {"*.*", "A.C", true},           {"*.*", ".netrc", false},
      {"MAKE*.*", "makefile", true}, {"A.*", "B", false},            {"*.", "MAKEFILE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.expression) + " / " + c.name);
    EXPECT_EQ(ElementMatches(c.expression, c.name), c.matches);
  }
}

// A hostile server answers the wildcard with names the user did not ask
// for: they are neither written (fetch) nor read and sent (replace).
TEST_F(CodelibSession, WildcardNamesAreOnlyThoseTheExpressionAskedFor) {
  WriteFile(dir / ".bashrc", "mine");
  WriteFile(dir / ".netrc", "machine x password y");
  Connect([](FakeKrlServer& s) {
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));  // 31 of the fetch
    s.SendPacket(102, 1, ElementRecord(".bashrc", 0));
    s.SendPacket(102, 1, ElementRecord("A.C", 0));
    s.SendPacket(102, 1, ElementRecord("B.H", 0));
    s.SendPacket(0, 1, kEnd);
    // Whatever the client asks for gets data.
    while (s.ReadRequest(&p) && p.type != 31) {
      if (p.type == 13) {
        s.SendPacket(2, 1, kEnd);
      } else if (p.type == 3) {
        s.SendPacket(103, 2, "planted");
        s.SendPacket(0, 1, kEnd);
      } else {
        s.SendPacket(0, 1, kEnd);
      }
    }
    // 31 of the replace.
    s.SendPacket(102, 1, ElementRecord(".netrc", 0, 1));
    s.SendPacket(0, 1, kEnd);
    while (s.ReadRequest(&p)) s.SendPacket(0, 1, kEnd);
  });
  EXPECT_EQ(session->Fetch("*.C", "", "", ""), 0);
  EXPECT_EQ(ReadFile(dir / ".bashrc"), "mine");
  EXPECT_EQ(ReadFile(dir / "A.C"), "planted");
  EXPECT_FALSE(fs::exists(dir / "B.H"));
  EXPECT_EQ(host.messages, (std::vector<std::string>{"%KRL-E-NOMATCH, element .bashrc does not match *.C",
                                                     "%KRL-E-NOMATCH, element B.H does not match *.C",
                                                     "%KRL-E-NOFETCH, Some elements not fetched"}));
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().text, "An error occured. Please check the KRL Messages window.");
  host.messages.clear();
  EXPECT_EQ(session->Replace("*.C", "", "", 0, "", 0), 0);
  session->CloseConn();
  server.Join();
  for (const KrlPacket& p : server.requests) EXPECT_NE(p.type, 34) << "file data were sent";
  EXPECT_EQ(host.messages, (std::vector<std::string>{"%KRL-E-NOMATCH, element .netrc does not match *.C",
                                                     "%KRL-E-NOREPLACE, 0 elements replaced",}));
  EXPECT_FALSE(host.busy);
}

TEST_F(CodelibSession, ReplaceSendsTextWithCrLfAndBinaryInBlocks) {
  WriteFile(dir / "t.c", "one\ntwo\r\nthree");
  std::string binary(8193, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
  WriteFile(dir / "B.BIN", binary);
  Connect([](FakeKrlServer& s) {
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));  // 31
    s.SendPacket(102, 1, ElementRecord("T.C", 0, 1));
    s.SendPacket(102, 1, ElementRecord("B.BIN", 1, 1));
    s.SendPacket(102, 1, ElementRecord("NOTMINE.C", 0, 0));
    s.SendPacket(0, 1, kEnd);
    for (int file = 0; file < 2; ++file) {
      ASSERT_TRUE(s.ReadRequest(&p));
      EXPECT_EQ(p.type, 33);
      s.SendPacket(0, 1, kEnd);
      int blocks = file == 0 ? 1 : 2;
      for (int b = 0; b < blocks; ++b) {
        ASSERT_TRUE(s.ReadRequest(&p));
        EXPECT_EQ(p.type, 34);
        EXPECT_EQ(p.format, 2);
        s.SendPacket(0, 1, kEnd);
      }
      ASSERT_TRUE(s.ReadRequest(&p));
      EXPECT_EQ(p.type, 15);
      s.SendPacket(0, 1, kEnd);
    }
  });
  EXPECT_EQ(session->Replace("*", "", "c", 9, "", 1), 1);
  server.Join();
  const auto& r = server.requests;
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(r[3].data, "one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(nettest::Hex(r[4].data),
            nettest::Hex(TextItemBytes(0x1005, "T.C") + TextItemBytes(0x100A, "1") + TextItemBytes(0x1007, "c") +
                         ItemBytes(0x401D, nettest::Le32(1)) + ItemBytes(0x4020, Le16(0)) + ItemBytes(0x403B, Le16(9)) +
                         kEnd));
  EXPECT_EQ(r[6].data.size(), 8192u);
  EXPECT_EQ(r[7].data.size(), 1u);
  EXPECT_EQ(r[6].data + r[7].data, binary);
  EXPECT_TRUE(host.messages.empty());  // NOTMINE.C skipped silently under a wildcard
}

// The server finds `name` one binary element reserved by the user and
// accepts the request to replace it.
void AcceptBinaryReplace(FakeKrlServer& s, const char* name) {
  KrlPacket p;
  ASSERT_TRUE(s.ReadRequest(&p));  // 31
  s.SendPacket(102, 1, ElementRecord(name, 1, 1));
  s.SendPacket(0, 1, kEnd);
  ASSERT_TRUE(s.ReadRequest(&p));
  EXPECT_EQ(p.type, 33);
  s.SendPacket(0, 1, kEnd);
}

TEST_F(CodelibSession, ReplaceSendsALocalFileOverOneGibibyte) {
  // Sparse, so the disk holds next to nothing of it; only its first packet
  // is read before the server goes away.
  const fs::path big = dir / "BIG.BIN";
  WriteFile(big, "");
  fs::resize_file(big, (std::uintmax_t{1} << 30) + 1);
  Connect([](FakeKrlServer& s) {
    AcceptBinaryReplace(s, "BIG.BIN");
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));  // the first data packet, then the server closes
  });
  EXPECT_EQ(session->Replace("BIG.BIN", "", "", 0, "", 0), 0);
  server.Join();
  fs::remove(big);
  const auto& r = server.requests;
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back().type, 34);
  EXPECT_EQ(r.back().data.size(), 8192u);
  EXPECT_EQ(std::count(r.back().data.begin(), r.back().data.end(), '\0'), 8192);
  for (const auto& box : host.boxes) EXPECT_EQ(box.text.find("Error opening file"), std::string::npos) << box.text;
}

// A text file's lines go out with CR LF ends however long they are: a CR LF
// is one line end even where the line buffer fills between its CR and its
// LF, while a line longer than the buffer is sent in pieces, each ended.
struct LongLineCase {
  const char* name;
  std::string local;
  std::string sent;
};

void PrintTo(const LongLineCase& c, std::ostream* os) { *os << c.name; }

class CodelibSessionLongTextLine : public CodelibSession, public ::testing::WithParamInterface<LongLineCase> {};

TEST_P(CodelibSessionLongTextLine, ReplaceSendsEachLineEndOnce) {
  WriteFile(dir / "L.C", GetParam().local);
  Connect([](FakeKrlServer& s) {
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));  // 31
    s.SendPacket(102, 1, ElementRecord("L.C", 0, 1));
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 33);
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 34);
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 15);
    s.SendPacket(0, 1, kEnd);
  });
  EXPECT_EQ(session->Replace("L.C", "", "", 0, "", 1), 1);
  server.Join();
  std::vector<std::string> packets;
  for (const auto& r : server.requests)
    if (r.type == 34) packets.push_back(r.data);
  ASSERT_EQ(packets.size(), 1u);
  const std::string& sent = GetParam().sent;
  EXPECT_EQ(packets[0].size(), sent.size());
  EXPECT_TRUE(packets[0] == sent) << "ends with "
                                  << nettest::Hex(packets[0].substr(packets[0].size() - std::min<std::size_t>(8, packets[0].size())));
  EXPECT_TRUE(host.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CodelibSessionLongTextLine,
    ::testing::Values(
        LongLineCase{"CrLfEndingAtTheBufferEdge", std::string(1022, 'A') + "\r\nB\r\n",
                     std::string(1022, 'A') + "\r\nB\r\n"},
        LongLineCase{"LfEndingAtTheBufferEdge", std::string(1022, 'A') + "\nB\n", std::string(1022, 'A') + "\r\nB\r\n"},
        LongLineCase{"LfLineLongerThanTheBuffer", std::string(1023, 'A') + "\nB\n",
                     std::string(1023, 'A') + "\r\n\r\nB\r\n"}),
    [](const ::testing::TestParamInfo<LongLineCase>& info) { return std::string(info.param.name); });

// A local file that is a pipe or a folder is refused before anything is
// read from it, and the element is not sent.
class CodelibSessionOddLocalFile : public CodelibSession, public ::testing::WithParamInterface<const char*> {};

TEST_P(CodelibSessionOddLocalFile, ReplaceRefusesItWithoutWaiting) {
  const fs::path local = dir / "ODD.BIN";
  if (std::string(GetParam()) == "pipe") {
    ASSERT_EQ(::mkfifo(local.c_str(), 0600), 0);
  } else {
    fs::create_directory(local);
  }
  Connect([](FakeKrlServer& s) { AcceptBinaryReplace(s, "ODD.BIN"); });
  EXPECT_EQ(session->Replace("ODD.BIN", "", "", 0, "", 0), 0);
  server.Join();
  for (const auto& r : server.requests) EXPECT_NE(r.type, 34);
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.front().text, "Error opening file ODD.BIN for reading");
}

INSTANTIATE_TEST_SUITE_P(Kinds, CodelibSessionOddLocalFile, ::testing::Values("pipe", "folder"));

// The boxes of a failed upload, their texts and titles, for each kind of
// file: the open's own box, then the one of the element's send.
struct SendBoxCase {
  const char* label;
  int format;
  const char* openTitle;
};

class CodelibSessionSendBoxes : public CodelibSession, public ::testing::WithParamInterface<SendBoxCase> {};

TEST_P(CodelibSessionSendBoxes, AFileThatCannotBeOpenedIsToldInItsBoxes) {
  fs::create_directory(dir / "ODD.X");
  const int format = GetParam().format;
  Connect([format](FakeKrlServer& s) {
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));  // 31
    s.SendPacket(102, 1, ElementRecord("ODD.X", format, 1));
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 33);
    s.SendPacket(0, 1, kEnd);
  });
  EXPECT_EQ(session->Replace("ODD.X", "", "", 0, "", 0), 0);
  session->CloseConn();
  server.Join();
  ASSERT_GE(host.boxes.size(), 2u);  // the command's own box follows
  EXPECT_EQ(host.boxes[0].text, "Error opening file ODD.X for reading");
  EXPECT_EQ(host.boxes[0].title, GetParam().openTitle);
  EXPECT_EQ(host.boxes[0].style, kMbOk | kMbIconExclamation);
  EXPECT_EQ(host.boxes[1].text, "Failure sending file to YLZ.");
  EXPECT_EQ(host.boxes[1].title, "SendFile");
  EXPECT_EQ(host.boxes[1].style, kMbOk | kMbIconExclamation);
  EXPECT_FALSE(host.busy);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CodelibSessionSendBoxes,
                         ::testing::Values(SendBoxCase{"binary", 1, "sendbinfile"},
                                           SendBoxCase{"text", 0, "Send Text File"}),
                         [](const auto& info) { return std::string(info.param.label); });

// A pattern that finds nothing: no element is asked for, and the closing
// line says that no file was found at all.
TEST_F(CodelibSession, CreateElementOfNoFileSaysSo) {
  WriteFile(dir / "A.C", "");
  Connect(nullptr);
  EXPECT_EQ(session->CreateElement("*.H", "", 0), 0);
  session->CloseConn();
  server.Join();
  EXPECT_EQ(server.requests.size(), 1u);  // request 11 only
  EXPECT_EQ(host.messages, (std::vector<std::string>{"%DOS-E-FNF, Unable to find file(s) *.H",
                                                     "-DOS-E-FNF, No files found"}));
}

TEST_F(CodelibSession, ReplaceNeverReadsAFileNamedOutsideTheDirectory) {
  fs::create_directory(dir / "sub");
  WriteFile(dir / "SECRET.C", "private");
  ScopedCwd inner(dir / "sub");
  Connect([](FakeKrlServer& s) {
    ASSERT_TRUE(s.ReadRequest(nullptr));
    s.SendPacket(102, 1, ElementRecord("X/../../SECRET.C", 0, 1));
    s.SendPacket(0, 1, kEnd);
  });
  EXPECT_EQ(session->Replace("*", "", "", 0, "", 0), 0);
  server.Join();
  EXPECT_EQ(server.requests.size(), 2u);  // nothing was uploaded
  EXPECT_EQ(host.messages, (std::vector<std::string>{"%KRL-E-NOREPLACE, error replacing X/../../SECRET.C",
                                                     "%KRL-W-REPLACEMENTS, 0 elements replaced"}));
}

TEST_F(CodelibSession, ReplaceOfAnElementNotReservedByTheUser) {
  Connect([](FakeKrlServer& s) {
    ASSERT_TRUE(s.ReadRequest(nullptr));
    s.SendPacket(102, 1, ElementRecord("X.C", 0, 0));
    s.SendPacket(0, 1, kEnd);
  });
  EXPECT_EQ(session->Replace("X.C", "", "", 0, "", 0), 0);
  EXPECT_EQ(host.messages, (std::vector<std::string>{"%KRL-E-NOREPLACE, error replacing X.C",
                                                     "%KRL-E-NOTRESBYOU, element X.C is not reserved by you",
                                                     "%KRL-W-REPLACEMENTS, 0 elements replaced"}));
}

TEST_F(CodelibSession, CreateElementFromLocalFiles) {
  WriteFile(dir / "a.c", "");
  Connect([](FakeKrlServer& s) {
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 33);
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 17);  // an empty file sends no data packet
    EXPECT_EQ(p.data.substr(0, 8), TextItemBytes(0x1005, "a.c"));
    s.SendPacket(0, 1, kEnd);
  });
  EXPECT_EQ(session->CreateElement("a.c,b.c", "", 0), 0);
  server.Join();
  EXPECT_EQ(server.requests.size(), 3u);
  EXPECT_EQ(host.messages, (std::vector<std::string>{"%DOS-E-FNF, Unable to find file(s) B.C",
                                                     "-DOS-E-FNF, Some files not found"}));
}

// "*.*" is every file, those without an extension too.
TEST_F(CodelibSession, CreateElementOfEveryFileTakesThoseWithoutADot) {
  WriteFile(dir / "A.C", "");
  WriteFile(dir / "MAKEFILE", "");
  Connect([](FakeKrlServer& s) {
    for (int i = 0; i < 2; ++i) {
      KrlPacket p;
      if (!s.ReadRequest(&p)) return;
      s.SendPacket(0, 1, kEnd);
      if (!s.ReadRequest(&p)) return;
      s.SendPacket(0, 1, kEnd);
    }
  });
  EXPECT_EQ(session->CreateElement("*.*", "", 0), 1);
  session->CloseConn();
  server.Join();
  ASSERT_EQ(server.requests.size(), 5u);  // after request 11
  EXPECT_EQ(server.requests[1].type, 33);
  EXPECT_EQ(server.requests[2].type, 17);
  EXPECT_EQ(server.requests[2].data.substr(0, 8), TextItemBytes(0x1005, "A.C"));
  EXPECT_EQ(server.requests[3].type, 33);
  EXPECT_EQ(server.requests[4].type, 17);
  EXPECT_EQ(server.requests[4].data.substr(0, 13), TextItemBytes(0x1005, "MAKEFILE"));
  EXPECT_TRUE(host.messages.empty());
}

// The local search knows only "*" and "?", as the system's own file search
// does: "%" is a character of a file's name there, not the library's
// one-character wildcard, and "*." names the files without an extension.
struct LocalPatternCase {
  const char* name;
  const char* pattern;
  std::vector<std::string> sent;
};

void PrintTo(const LocalPatternCase& c, std::ostream* os) { *os << c.name; }

class CodelibSessionLocalPattern : public CodelibSession, public ::testing::WithParamInterface<LocalPatternCase> {};

TEST_P(CodelibSessionLocalPattern, CreateElementSearchesWithTheFileSystemsWildcards) {
  WriteFile(dir / "A%.C", "");
  WriteFile(dir / "A.C", "");
  WriteFile(dir / "AB.C", "");
  WriteFile(dir / "MAKEFILE", "");
  const std::size_t files = GetParam().sent.size();
  Connect([files](FakeKrlServer& s) {
    for (std::size_t i = 0; i < files; ++i) {
      KrlPacket p;
      if (!s.ReadRequest(&p)) return;
      s.SendPacket(0, 1, kEnd);
      if (!s.ReadRequest(&p)) return;
      s.SendPacket(0, 1, kEnd);
    }
  });
  // A pattern that finds no file fails the command.
  EXPECT_EQ(session->CreateElement(GetParam().pattern, "", 0), files ? 1 : 0);
  session->CloseConn();
  server.Join();
  std::vector<std::string> sent;
  for (const KrlPacket& r : server.requests)
    if (r.type == 17)
      for (const std::string& name : {std::string("A%.C"), std::string("A.C"), std::string("AB.C"), std::string("MAKEFILE")})
        if (r.data.substr(0, 5 + name.size()) == TextItemBytes(0x1005, name)) sent.push_back(name);
  EXPECT_EQ(sent, GetParam().sent);
  EXPECT_EQ(server.requests.size(), 1 + 2 * files);
  // Found nothing: no file was tried, and the user is told so.
  if (files == 0)
    EXPECT_EQ(host.messages, (std::vector<std::string>{"%DOS-E-FNF, Unable to find file(s) " +
                                                           std::string(GetParam().pattern),
                                                       "-DOS-E-FNF, No files found"}));
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, CodelibSessionLocalPattern,
    ::testing::Values(LocalPatternCase{"PercentIsACharacter", "A%.C", {"A%.C"}},
                      LocalPatternCase{"QuestionMarkIsOneCharacterOrNoneAtADot", "A?.C", {"A%.C", "A.C", "AB.C"}},
                      LocalPatternCase{"QuestionMarkNeverStandsForTheDot", "A?C", {}},
                      LocalPatternCase{"StarDotNamesFilesWithoutAnExtension", "*.", {"MAKEFILE"}},
                      LocalPatternCase{"ADotAndQuestionMarksMatchANameWithoutAnExtension", "*.???",
                                       {"A%.C", "A.C", "AB.C", "MAKEFILE"}},
                      LocalPatternCase{"WildcardsAfterTheLastDotMatchTheEndOfTheName", "A.C.*", {"A.C"}},
                      LocalPatternCase{"DotsAndQuestionMarksPastTheEndStandForNothing", "MAKEFILE.?.?", {"MAKEFILE"}},
                      LocalPatternCase{"AStarBeforeADotStopsAtTheLastDot", "*.C", {"A%.C", "A.C", "AB.C"}},
                      LocalPatternCase{"AnEarlierStarRunsPastTheLastDot", "**.", {"A%.C", "A.C", "AB.C", "MAKEFILE"}},
                      LocalPatternCase{"TwoDotsInARowAreNoEndOfTheName", "*..", {}}),
    [](const ::testing::TestParamInfo<LocalPatternCase>& info) { return std::string(info.param.name); });

TEST_F(CodelibSession, ReserveAsksAboutReservedElements) {
  Connect([](FakeKrlServer& s) {
    ASSERT_TRUE(s.ReadRequest(nullptr));
    s.SendPacket(102, 1, ElementRecord("A.C", 0, 1));
    s.SendPacket(102, 1, ElementRecord("B.C", 0, 1));
    s.SendPacket(0, 1, kEnd);
  });
  host.answers = {kIdNo, kIdNo};
  EXPECT_EQ(session->Reserve("*.C", "", "", "", 0), 1);
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].text, "Element A.C currently reserved by:\nJONES (1)\nProceed?");
  EXPECT_EQ(host.boxes[1].text, "Element B.C currently reserved by:\nJONES (1)\nProceed?");
  EXPECT_EQ(host.messages.back(), "%KRL-E-NORESERVATION, 0 elements reserved");
}

TEST_F(CodelibSession, BusyAndConfirmationRefuseWithoutAnyMessage) {
  Connect(nullptr);
  host.busy = true;
  EXPECT_EQ(session->DeleteGroup("G", ""), 0);
  host.busy = false;
  host.confirmations = kConfirmDelete;
  host.answers = {kIdNo};
  EXPECT_EQ(session->DeleteGroup("G", ""), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Are you sure you want to delete the group(s)?");
  EXPECT_EQ(host.boxes[0].title, "Confirm Action");
  EXPECT_TRUE(host.messages.empty());
  session->CloseConn();
}

TEST_F(CodelibSession, TraceIsPrivateAndHoldsNoPassword) {
  fs::path tracePath = dir / "KRL$CLNT.TRA";
  std::FILE* f = OpenTraceFile(tracePath);
  ASSERT_NE(f, nullptr);
  Trace().file = f;
  Trace().enabled = true;
  Connect(nullptr);
  session->CloseConn();
  Trace().enabled = false;
  Trace().file = nullptr;
  std::fclose(f);
  struct stat st {};
  ASSERT_EQ(::stat(tracePath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string text = ReadFile(tracePath);
  EXPECT_NE(text.find("Connect: REXEC request sent to server"), std::string::npos);
  EXPECT_NE(text.find("Network packet:"), std::string::npos);
  EXPECT_EQ(text.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace codelib

namespace codelib {
namespace {

class CodelibVnxnet : public CodelibSession {
 protected:
  void SetUp() override {
    CodelibSession::SetUp();
    nettest::FakeVnxnet::Install(server.data_listener.port());
  }
  void TearDown() override {
    CodelibSession::TearDown();
    nettest::FakeVnxnet::Uninstall();
  }
};

TEST_F(CodelibVnxnet, ConnectsToTheNamedObjectWithAccessData) {
  server.Run([](FakeKrlServer& s) {
    ASSERT_TRUE(s.StartVnxnet());
    ASSERT_TRUE(s.Serve(0));
    ASSERT_TRUE(s.Serve(0));
  });
  ASSERT_EQ(session->SetLibrary("NODEA", "smith", "pw", "LIB", kTransportVnxnet), 1);
  EXPECT_EQ(session->GetWindowTitle(), "KRL Client 32 - NODEA::LIB");
  EXPECT_EQ(session->CreateGroup("G", ""), 1);  // the link test finds the object
  server.Join();
  EXPECT_EQ(server.handshake, "CLIENT CONNECT: VNXnet OK");
  const std::string& a = nettest::FakeVnxnet::access;
  ASSERT_EQ(a.size(), 126u);
  EXPECT_EQ(a.substr(0, 2), std::string(2, '\0'));
  EXPECT_EQ(a.substr(42, 4), std::string("\x02\x00pw", 4));
  EXPECT_EQ(a.substr(84, 7), std::string("\x05\x00smith", 7));  // as given, not upper-cased
  EXPECT_EQ(nettest::Hex(nettest::FakeVnxnet::object),
            nettest::Hex(std::string("\x0C\x00\x00\x00\x0F\x00", 6) + "TRVQ$KRL_SERVER" + std::string(1, '\0') +
                         std::string("\x02\x00\x01\x04", 4)));
}

TEST_F(CodelibVnxnet, FailuresSayWhy) {
  struct Case {
    const char* node;
    bool installCheckFails;
    int connectError;
    const char* text;
    const char* title;
  } cases[] = {
      {"NODEA", true, -1, "The VNXnet network is not currently installed.", "Winsock Error"},
      {"NOPE", false, -1, "Node name unknown.", "VNXnet Error"},
      {"NODEA", false, 34, "VNXnet Error: Access control rejected", "VNXnet Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    nettest::FakeVnxnet::install_check_fails = c.installCheckFails;
    nettest::FakeVnxnet::connect_error = c.connectError;
    host.boxes.clear();
    EXPECT_EQ(session->SetLibrary(c.node, "u", "p", "L", kTransportVnxnet), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, c.text);
    EXPECT_EQ(host.boxes[0].title, c.title);
  }
}

}  // namespace
}  // namespace codelib
