// A fake KRL server with its rexec front end, run on a thread of the test on
// 127.0.0.1. A test gives it a script; the helpers speak the wire protocol
// (lines and packets) the way the real server does and record what the
// client sent.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/codelib/protocol/connection.h"
#include "tools/codelib/protocol/tests/fake_socket.h"

namespace nettest {

struct KrlPacket {
  int type = -1;
  int format = -1;
  int major = 0;
  int minor = 0;
  std::string data;
  std::string raw;
};

// Bytes of a packet and of reply items.
std::string KrlPacketBytes(int type, int format, const std::string& data, int major = 1, int minor = 1);
std::string ItemBytes(std::uint16_t tag, const std::string& payload);
std::string TextItemBytes(std::uint16_t tag, const std::string& text);
std::string MessageData(const std::string& text, std::uint16_t tag = 0x1003);
// An element record of a reply to request 31: name, generation "1", the
// file format, the reserved flag and the user JONES.
std::string ElementRecord(const std::string& name, int format, int reserved = 0);

class FakeKrlServer : public RexecFrontEnd {
 public:
  using Script = std::function<void(FakeKrlServer&)>;
  ~FakeKrlServer() override { Join(); }
  void Run(Script script) {
    RunThread([this, script]() { script(*this); });
  }

  // Script helpers; each returns false when the client did not follow.
  bool StartStandard(int major = 1, int minor = 1);
  // The start over VNXnet: the data link and its handshake, no rexec.
  bool StartVnxnet();
  bool ReadRequest(KrlPacket* p);
  bool SendPacket(int type, int format, const std::string& data, int major = 1, int minor = 1);
  bool SendLine(const std::string& line) { return data.Write(line + "\r\n"); }
  // Reads one request and answers it with the given closing type.
  bool Serve(int closing, KrlPacket* p = nullptr);
  // The server's side of Create Element for one local file: the format
  // announced (request 33), the data packets (34), the create request
  // (17). What arrived goes to `sent`: the format of both requests (-1
  // when they differ) and the data joined.
  struct SentFile {
    int format = -1;
    std::string data;
    std::string element;
  };
  bool ServeCreatedElement(SentFile* sent);

  std::string handshake;  // what followed the handshake offer
  std::vector<KrlPacket> requests;
};

}  // namespace nettest
