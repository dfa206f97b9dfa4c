// The build server played from memory for the fuzz targets: a transport
// whose received bytes are the fuzzer's input (what the client sends is
// dropped), a session over it that is open at once, and a server object
// whose sessions are those.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/build/net/server.h"
#include "tools/build/net/session.h"

namespace buildnet::fuzz {

class MemoryTransport : public CTransport {
 public:
  MemoryTransport(const std::uint8_t* data, std::size_t size) : bytes_(data, data + size) {}
  // No socket behind it: made whenever the kind is known.
  int Create(int kind) override { return kind == kKindTcpip || kind == kKindVnxnet ? (SetKind(kind), 0) : -1; }
  int Connect(const void*, int) override { return 0; }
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

inline SessionOptions Options() {
  SessionOptions o;
  o.time_limit_ms = 5000;
  o.terminate_pause_ms = 0;
  return o;
}

// A session over the input, open from the start.
class FuzzSession : public CSession {
 public:
  explicit FuzzSession(std::shared_ptr<CTransport> t, SessionOptions options = Options())
      : CSession(kKindTcpip, options) {
    transport_ = std::move(t);
    connected_ = true;
  }
  CClientStatus Start(const char*, const Credentials&) override {
    SetLastStatus(CClientStatus(kFacClient, kSuccess));
    return last_status();
  }
};

// A server object connected to a server that answers with `data`.
inline std::unique_ptr<CBuildServer> ConnectedServer(const std::uint8_t* data, std::size_t size) {
  ServerOptions options;
  options.session = Options();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  options.make_session = [bytes](int, const SessionOptions& o) -> std::unique_ptr<CSession> {
    auto t = std::make_shared<MemoryTransport>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    t->Create(kKindTcpip);
    return std::make_unique<FuzzSession>(t, o);
  };
  auto server = std::make_unique<CBuildServer>(options);
  Credentials credentials;
  credentials.user = "fuzz";
  if (server->OpenSession(&credentials, kKindTcpip, "127.0.0.1").IsError()) return nullptr;
  return server;
}

}  // namespace buildnet::fuzz
