#include "tools/codelib/protocol/tests/fake_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace nettest {

namespace {
std::atomic<long long> client_wait_ms{5000};
}

void SetClientWait(std::chrono::milliseconds wait) { client_wait_ms = wait.count(); }

Peer::Peer(int fd) : fd_(fd) {
  if (fd_ >= 0) {
    long long ms = client_wait_ms;
    timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }
}

Peer::~Peer() { Close(); }

Peer& Peer::operator=(Peer&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

void Peer::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool Peer::ReadExact(std::size_t n, std::string* out) {
  out->clear();
  while (out->size() < n) {
    char buf[4096];
    ssize_t got = ::recv(fd_, buf, std::min(sizeof buf, n - out->size()), 0);
    if (got <= 0) return false;
    out->append(buf, static_cast<std::size_t>(got));
  }
  return true;
}

bool Peer::ReadUntil(char term, std::string* out) {
  out->clear();
  for (;;) {
    char c;
    ssize_t got = ::recv(fd_, &c, 1, 0);
    if (got <= 0) return false;
    out->push_back(c);
    if (c == term) return true;
  }
}

bool Peer::Write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool Peer::WriteSplit(std::string_view bytes, std::size_t piece) {
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    if (!Write(bytes.substr(at, piece))) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  return true;
}

bool Peer::AtEnd() {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(client_wait_ms.load())) <= 0) return false;
  char c;
  return ::recv(fd_, &c, 1, MSG_PEEK) == 0;
}

Listener::Listener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd_, 4);
  socklen_t len = sizeof a;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
}

Listener::~Listener() {
  if (fd_ >= 0) ::close(fd_);
}

Peer Listener::Accept() {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(client_wait_ms.load())) <= 0) return Peer();
  return Peer(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
}

bool RexecFrontEnd::AcceptRexec() {
  rexec = rexec_listener.Accept();
  if (!rexec.ok()) return false;
  std::string field;
  rexec_fields.clear();
  if (!rexec.ReadUntil('\0', &field) || field != std::string(1, '\0')) return false;
  rexec_raw = field;
  for (int i = 0; i < 3; ++i) {
    if (!rexec.ReadUntil('\0', &field)) return false;
    rexec_raw += field;
    field.pop_back();
    rexec_fields.push_back(field);
  }
  return true;
}

void RexecFrontEnd::Dribble(Peer& peer, const std::string& unit, int pauseMs, int limitMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!stop_dribble_ && peer.Write(unit)) {
    if (std::chrono::steady_clock::now() >= end) {
      dribble_outlasted = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
}

void RexecFrontEnd::RunThread(std::function<void()> body) {
  thread_ = std::thread([this, body]() {
    body();
    data.Close();
    rexec.Close();
  });
}

std::string Le16(std::uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string Le32(std::uint32_t v) { return Le16(static_cast<std::uint16_t>(v & 0xFFFF)) + Le16(static_cast<std::uint16_t>(v >> 16)); }

std::string Hex(std::string_view bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace nettest
