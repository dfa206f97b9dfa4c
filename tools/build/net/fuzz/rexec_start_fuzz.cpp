// Plays arbitrary bytes as the remote-execution service that starts the
// build server: the first byte (started or refused) and the refusal's text,
// the server's hello and its port message, junk before them. The same
// bytes answer the connection to the server's port.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/build/net/fuzz/memory_session.h"

namespace {

using namespace buildnet;

class FuzzTcpipSession : public CTcpipSession {
 public:
  FuzzTcpipSession(const std::uint8_t* data, std::size_t size)
      : CTcpipSession(fuzz::Options()), data_(data), size_(size) {}

 protected:
  std::unique_ptr<CTransport> NewTransport() override { return std::make_unique<fuzz::MemoryTransport>(data_, size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  FuzzTcpipSession session(data, size);
  Credentials credentials;
  credentials.user = "smith";
  if (!session.Start("127.0.0.1", credentials).IsError()) session.Terminate(1);
  return 0;
}
