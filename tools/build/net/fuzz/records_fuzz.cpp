// Plays arbitrary bytes as the build server's message stream: junk before
// the marker, headers with any kind and length, hellos, status records. The
// session reads the hello and then messages until the stream breaks, and
// every message's data is read as a server status record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "tools/build/net/server.h"
#include "tools/build/net/session.h"

namespace {

using namespace buildnet;

// The server's bytes, served from memory; what the client sends is dropped.
class MemoryTransport : public CTransport {
 public:
  MemoryTransport(const std::uint8_t* data, std::size_t size) : bytes_(data, data + size) {}
  int Create(int kind) override { return SetKind(kind); }
  int Recv(void* buffer, int length, int flags) override {
    std::lock_guard<std::mutex> lock(m_);
    if (closed_ || length < 0) return -1;
    std::size_t n = std::min(static_cast<std::size_t>(length), bytes_.size() - at_);
    if (n > 0) std::memcpy(buffer, bytes_.data() + at_, n);
    if ((flags & kMsgPeek) == 0) at_ += n;
    if (n == 0 && length > 0) SetStatus(CClientStatus(kFacTcpip, kClosedByPeer));
    return static_cast<int>(n);
  }
  int Send(const void*, int length, int) override { return closed_ ? -1 : length; }
  int Shutdown(int) override { return 0; }
  int Close() override {
    std::lock_guard<std::mutex> lock(m_);
    closed_ = true;
    return 0;
  }

 private:
  std::mutex m_;
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool closed_ = false;
};

SessionOptions Options() {
  SessionOptions o;
  o.time_limit_ms = 5000;
  o.terminate_pause_ms = 0;
  return o;
}

class FuzzSession : public CSession {
 public:
  explicit FuzzSession(std::shared_ptr<CTransport> t) : CSession(kKindTcpip, Options()) {
    transport_ = std::move(t);
    connected_ = true;
  }
  CClientStatus Start(const char*, const Credentials&) override { return last_status(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  CBuildServer::ParseServerStatus(reinterpret_cast<const char*>(data), static_cast<std::uint32_t>(size));
  auto transport = std::make_shared<MemoryTransport>(data, size);
  transport->Create(kKindTcpip);
  FuzzSession session(transport);
  if (session.AwaitHello().IsError()) return 0;
  for (int i = 0; i < 256 && session.IsSessionOpen(); ++i) {
    std::uint16_t kind, code, flag;
    std::unique_ptr<char[]> body;
    std::uint32_t length = 0;
    if (session.ReceiveMessage(&kind, &code, &flag, &body, &length).IsError()) break;
    if (length > 0 && (body == nullptr || body[length] != '\0')) std::abort();
    CBuildServer::ParseServerStatus(body.get(), length);
  }
  return 0;
}
