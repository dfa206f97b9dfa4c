#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "tools/build/net/server.h"
#include "tools/build/net/tests/bvt_fake.h"
#include "tools/codelib/protocol/tests/vnx_fake.h"

namespace buildnet {
namespace {

using nettest::BvtBytes;
using nettest::FakeBvtServer;
using nettest::FakeVnxnet;

class BuildNetVnxnet : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeVnxnet::Install(fake.data_listener.port());
    options.session.time_limit_ms = 5000;
    options.session.terminate_pause_ms = 0;
  }
  void TearDown() override {
    fake.Join();
    FakeVnxnet::Uninstall();
  }
  Credentials credentials{"u", codelib::SecretText("p")};
  FakeBvtServer fake;
  ServerOptions options;
};

TEST_F(BuildNetVnxnet, ConnectsToTheNamedObjectWithAccessData) {
  fake.Run([](FakeBvtServer& s) {
    s.data = s.data_listener.Accept();
    s.data.Write(BvtBytes(8, 0, 0, ""));
    s.Answer("[DIR]");
    s.EndOfSession();
  });
  EXPECT_TRUE(IsVnxnetAvailable());
  CBuildServer server(options);
  CClientStatus st = server.OpenSession(&credentials, kKindVnxnet, "NODEA");
  ASSERT_FALSE(st.IsError()) << st.GetText();
  std::string dir;
  EXPECT_FALSE(server.GetDefaultDirectory(&dir).IsError());
  EXPECT_EQ(dir, "[DIR]");
  EXPECT_FALSE(server.EndSession(1).IsError());
  const std::string& a = FakeVnxnet::access;
  ASSERT_EQ(a.size(), 126u);
  EXPECT_EQ(a.substr(0, 2), std::string(2, '\0'));
  EXPECT_EQ(a.substr(42, 3), std::string("\x01\x00p", 3));
  EXPECT_EQ(a.substr(84, 3), std::string("\x01\x00u", 3));
  EXPECT_EQ(nettest::Hex(FakeVnxnet::object),
            "0C 00 00 00 0A 00 42 56 54 24 53 45 52 56 45 52 00 00 00 00 00 00 02 00 01 04");
  EXPECT_EQ(FakeVnxnet::lookups, (std::vector<std::string>{"name:NODEA"}));
}

TEST_F(BuildNetVnxnet, NumericNodesAreLookedUpByAddress) {
  CVnxnetSession session(options.session);
  ASSERT_TRUE(session.ResolveAddress("1.4").has_value());
  EXPECT_EQ(FakeVnxnet::lookups, (std::vector<std::string>{"addr:04 04/2"}));
  EXPECT_FALSE(session.ResolveAddress("UNKNOWN").has_value());
}

TEST_F(BuildNetVnxnet, StartFailuresCarryTheNetworksReason) {
  struct Case {
    bool installCheckFails;
    int connectError;
    const char* node;
    std::uint32_t facility, code;
    const char* text;
  } cases[] = {
      {true, -1, "NODEA", kFacVnxnet, kNetNotStarted, "Network not started or accessible"},
      {false, -1, "NOPE", kFacVnxnet, kHostUnknown, "Host unknown to Client"},
      {false, 34, "NODEA", kFacVnxnet, 134, "Access control rejected"},
      {false, 0, "NODEA", kFacVnxnet, 100, "Connection rejected by object"},
      {false, 61, "NODEA", kFacVnxnet, 61, "Connection refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FakeVnxnet::install_check_fails = c.installCheckFails;
    FakeVnxnet::connect_error = c.connectError;
    CVnxnetSession session(options.session);
    CClientStatus st = session.Start(c.node, credentials);
    EXPECT_EQ(st.GetFacility(), c.facility);
    EXPECT_EQ(st.GetCode(), c.code);
    EXPECT_EQ(st.GetText(), c.text);
    EXPECT_FALSE(session.IsSessionOpen());
  }
  Credentials longName{std::string(41, 'u'), codelib::SecretText("p")};
  FakeVnxnet::connect_error = -1;
  CVnxnetSession session(options.session);
  EXPECT_EQ(session.Start("NODEA", longName).GetCode(), kInvalidParameter);
}

TEST_F(BuildNetVnxnet, MissingLibrary) {
  FakeVnxnet::Uninstall();
  EXPECT_FALSE(IsVnxnetAvailable());
  CVnxnetSession session(options.session);
  CClientStatus st = session.Start("NODEA", credentials);
  EXPECT_EQ(st.GetFacility(), kFacLocal);
  EXPECT_EQ(st.GetCode(), static_cast<std::uint32_t>(ENOENT));
  CBuildServer server(options);
  st = server.OpenSession(&credentials, kKindVnxnet, "NODEA");
  EXPECT_EQ(st.GetCode(), kWrapped);
  EXPECT_FALSE(server.IsConnected());
}

TEST(BuildNetTransportTcp, ZeroByteReadsAndCloseFromAnotherThread) {
  nettest::Listener listener;
  CTcpipSocket t;
  ASSERT_NE(t.Create(kKindTcpip), -1);
  std::string addr = CTcpipSession().ResolveAddress("127.0.0.1").value();
  std::uint16_t port = htons(listener.port());
  std::memcpy(addr.data() + 2, &port, 2);
  ASSERT_EQ(t.Connect(addr.data(), static_cast<int>(addr.size())), 0);
  nettest::Peer peer = listener.Accept();
  char b[8];
  EXPECT_EQ(t.Recv(b, 0, 0), 0);
  EXPECT_FALSE(t.GetStatus().IsError());
  int got = 1;
  std::thread blocked([&] { got = t.Recv(b, 8, 0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  t.Shutdown(1);
  t.Close();
  blocked.join();
  EXPECT_EQ(got, -1);
  peer.Close();
}

TEST(BuildNetTransportTcp, DottedAddressesNeedNoLookUp) {
  CTcpipSession s;
  std::string a = s.ResolveAddress("255.255.255.255").value();
  ASSERT_EQ(a.size(), 16u);
  EXPECT_EQ(nettest::Hex(a.substr(0, 8)), "02 00 02 00 FF FF FF FF");
  EXPECT_EQ(nettest::Hex(s.ResolveAddress("10.1.2.3").value().substr(4, 4)), "0A 01 02 03");
}

}  // namespace
}  // namespace buildnet
