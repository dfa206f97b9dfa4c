// Plays arbitrary bytes as the KRL server's side of the data link: lines,
// handshake notices, packets of every type, file data. The client reads
// replies with Transact until the bytes run out; the first byte chooses a
// plain reply (request -1) or a fetch block (request 3, with a fetch file).
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/codelib/protocol/connection.h"
#include "platform/testing/fuzz_folder.h"

namespace {

class QuietHost : public codelib::ClientHost {
 public:
  bool IsBusy() const override { return busy; }
  void SetBusy(bool b) override { busy = b; }
  unsigned Confirmations() const override { return 0; }
  void SetConnected(bool) override {}
  void ShowMessagesWindow() override {}
  void AddMessage(const std::string& line) override {
    if (line.size() > 100000) std::abort();
  }
  void CloseAllViewWindows() override {}
  int MessageBox(const std::string&, const std::string&, unsigned) override { return codelib::kIdOk; }
  void PumpOneEvent() override {}
  std::optional<std::string> AskLocalFileName(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  bool busy = false;
};

codelib::ConnectionOptions Options() {
  codelib::ConnectionOptions o;
  o.time_limit_ms = 2000;
  o.poll_ms = 1;
  return o;
}

// A connection on one end of a socket pair.
class Link : public codelib::CConnection {
 public:
  Link(codelib::ClientHost* host, int fd) : CConnection(host, Options()) {
    socket_ = fd;
    connected_ = 1;
    transport_ = codelib::kTransportTcpip;
  }
  codelib::StagedFile& fetch_file() { return fetch_file_; }
  bool connected() const { return connected_ != 0; }
};

const std::string& Folder() {
  static std::string dir = platform::fuzz::Folder("pravik-krl-link-fuzz-");
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 65536) return 0;
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
  int big = 1 << 20;
  ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
  bool fetch = (data[0] & 1) != 0;
  const std::uint8_t* p = data + 1;
  std::size_t left = size - 1;
  while (left > 0) {
    ssize_t n = ::write(fds[1], p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::shutdown(fds[1], SHUT_WR);  // the server has said all it will
  {
    QuietHost host;
    Link link(&host, fds[0]);
    if (fetch) link.fetch_file().Create(Folder() + "/tmp.tmp", 0600);
    codelib::CItemList none(codelib::kListItems);
    codelib::BuildRequest(&none, {});
    for (int exchange = 0; exchange < 64 && link.connected(); ++exchange) {
      codelib::CItemList replies(0);
      int closing = -1;
      link.Transact(fetch ? 3 : -1, &none, &replies, 3, &closing);
    }
    link.fetch_file().Discard();
  }
  ::close(fds[1]);
  return 0;
}
