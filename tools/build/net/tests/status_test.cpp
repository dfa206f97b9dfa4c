#include <gtest/gtest.h>

#include "tools/build/net/status.h"
#include "tools/build/net/transport.h"

namespace buildnet {
namespace {

TEST(BuildNetStatus, LooksUpTextsByFacilityAndCode) {
  struct Case {
    std::uint32_t facility, code;
    const char* text;
  } cases[] = {
      {4, 0xFFFFFFFF, "Unknown Socket error"},
      {4, 12345, "Unknown TCP/IP error"},
      {4, 0x20000011, "Client not connected to the Server"},
      {4, 10093, "WSAStartup has not be performed"},
      {4, 10091, "Network subsystem is unusable"},
      {4, 10061, "Connection refused"},
      {4, 10004, "Interrupted system call"},
      {4, 10001, ""},
      {4, 10070, "Error 10070"},
      {4, 11001, "Host not found"},
      {4, 11004, "No data"},
      {8, 100, "Connection rejected by object"},
      {8, 143, "Connect image data field too long"},
      {8, 107, ""},
      {8, 99, "Unknown VNXnet error"},
      {8, 61, "Connection refused"},
      {8, 0xFFFFFFFF, "Unknown Socket error"},
      {2, 0x20000039, "Unknown Client error"},
      {2, 0x20000028, "An BVT Build is active"},
      {3, 0x20000000, "Unknown error"},
      {1, 0x20000032, ""},
      {1, 0x20000038, "No BVT build is currently active"},
      {1, 7, "Unknown Server error"},
      {16, 2, "Unknown Local System error"},
      {16, 0x20000010, "Cannot read from the file"},
      {32, 5, "Unknown Remote System error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.facility) + "/" + std::to_string(c.code));
    EXPECT_EQ(CClientStatus(c.facility, c.code).GetText(), c.text);
  }
}

TEST(BuildNetStatus, ValueBehaviour) {
  CClientStatus fresh;
  EXPECT_TRUE(fresh.IsError());
  EXPECT_EQ(fresh.GetFacility(), 2u);
  EXPECT_EQ(fresh.GetCode(), 0xFFFFFFFFu);
  EXPECT_EQ(fresh.GetText(), "");
  EXPECT_FALSE(CClientStatus(8, kSuccess).IsError());
  EXPECT_FALSE(CClientStatus(16, kSuccess).IsError());
  EXPECT_FALSE(CClientStatus(64, kSuccess).GetFacilityName().has_value());
  EXPECT_EQ(*CClientStatus(16, 1).GetFacilityName(), "Local System");
  EXPECT_TRUE(CClientStatus(2, kNotConnected).HasCode(kNotConnected));
  CClientStatus s(2, kWrapped, "Host not found");
  s.AppendText("\nSession terminated");
  EXPECT_EQ(s.GetText(), "Host not found\nSession terminated");
  // Text never overruns its field.
  CClientStatus longText(1, 0x20000021, std::string(300, 'x'));
  EXPECT_EQ(longText.GetText().size(), 259u);
  longText.AppendText("more");
  EXPECT_EQ(longText.GetText().size(), 259u);
}

class PlainTransport : public CTransport {
 public:
  int Create(int kind) override {
    socket_ = 7;
    return SetKind(kind);
  }
};

TEST(BuildNetTransport, BaseOperationsAreNotSupported) {
  PlainTransport t;
  EXPECT_EQ(t.Create(kKindVnxnet), 7);
  char b[4];
  EXPECT_EQ(t.Recv(b, 4, 0), -1);
  EXPECT_EQ(t.GetStatus().GetFacility(), kFacVnxnet);
  EXPECT_EQ(t.GetStatus().GetCode(), kNotSupported);
  EXPECT_EQ(t.Shutdown(1), -1);
  EXPECT_EQ(t.SetKind(2), -1);
  EXPECT_EQ(t.Send(b, 1, 0), -1);
  EXPECT_EQ(t.GetStatus().GetFacility(), kFacVnxnet);  // kind 2 changed nothing
}

}  // namespace
}  // namespace buildnet
