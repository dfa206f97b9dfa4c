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
#include "tools/build/net/fuzz/memory_session.h"

using namespace buildnet;
using buildnet::fuzz::FuzzSession;
using buildnet::fuzz::MemoryTransport;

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
