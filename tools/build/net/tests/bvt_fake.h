// A fake BVT server with its rexec front end, run on a thread of the test on
// 127.0.0.1, speaking the message framing of the build server.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/codelib/protocol/tests/fake_socket.h"

namespace nettest {

struct BvtMessage {
  int version = 0;
  int kind = -1;
  int code = -1;
  int flag = -1;
  std::string data;
  std::string raw;
};

std::string BvtBytes(int kind, int code, int flag, const std::string& data, int version = 262);
std::string StatusRecord(std::uint32_t facility, std::uint32_t code, const std::string& text = "");

class FakeBvtServer : public RexecFrontEnd {
 public:
  using Script = std::function<void(FakeBvtServer&)>;
  ~FakeBvtServer() override { Join(); }
  void Run(Script script) {
    RunThread([this, script]() { script(*this); });
  }

  // The whole start: rexec, success byte, hello, port; then the data link.
  bool StartStandard(int helloVersion = 262);
  bool Read(BvtMessage* m);
  bool Send(int kind, int code, int flag = 0, const std::string& data = "") {
    return this->data.Write(BvtBytes(kind, code, flag, data));
  }
  // Reads a request and answers kind 0 with the given data.
  bool Answer(const std::string& data = "", BvtMessage* m = nullptr);
  // Reads the end-of-session message and acknowledges it.
  bool EndOfSession(std::uint32_t* reason = nullptr);

  std::vector<BvtMessage> received;
};

}  // namespace nettest
