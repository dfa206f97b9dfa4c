// Plain blocking sockets for the fake servers of the tool clients' tests:
// a listener on 127.0.0.1 with a port of the system's choice, and a peer with
// exact reads under a time limit so that a test never hangs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <functional>
#include <thread>
#include <vector>

namespace nettest {

// How long a fake server waits for the client, to connect or to send: 5
// seconds, unless a test program whose client is worked by a person's steps
// in windows (each may take a while on a busy machine) asks for longer.
void SetClientWait(std::chrono::milliseconds wait);

class Peer {
 public:
  Peer() = default;
  explicit Peer(int fd);
  ~Peer();
  Peer(Peer&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Peer& operator=(Peer&& o) noexcept;
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Exactly n bytes, or false when the peer closed or the limit ran out.
  bool ReadExact(std::size_t n, std::string* out);
  // Bytes up to and including `term`.
  bool ReadUntil(char term, std::string* out);
  bool Write(std::string_view bytes);
  // Writes the bytes in pieces of `piece` bytes with a short pause between.
  bool WriteSplit(std::string_view bytes, std::size_t piece);
  // True when the peer has closed its end (nothing more arrives).
  bool AtEnd();
  void Close();

 private:
  int fd_ = -1;
};

class Listener {
 public:
  Listener();
  ~Listener();
  std::uint16_t port() const { return port_; }
  // The next connection, or a closed peer once the client wait ran out.
  Peer Accept();

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// The rexec front end that the fake servers of both clients share: a
// listener for the start request, a listener for the data link, and the
// server's script on a thread of its own.
class RexecFrontEnd {
 public:
  RexecFrontEnd() = default;
  virtual ~RexecFrontEnd() { Join(); }
  RexecFrontEnd(const RexecFrontEnd&) = delete;
  RexecFrontEnd& operator=(const RexecFrontEnd&) = delete;
  std::uint16_t rexec_port() const { return rexec_listener.port(); }
  // Accepts the start request: an empty field, user, password, command.
  bool AcceptRexec();
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  // A hostile server's stalling: writes `unit` to the peer every `pauseMs`
  // until the test calls StopDribble, the peer has gone, or `limitMs` passed;
  // `dribble_outlasted` tells the last: the client waited it out.
  void Dribble(Peer& peer, const std::string& unit, int pauseMs, int limitMs);
  void StopDribble() { stop_dribble_ = true; }
  std::atomic<bool> dribble_outlasted{false};

  Listener rexec_listener;
  Listener data_listener;
  Peer rexec;
  Peer data;
  std::vector<std::string> rexec_fields;  // user, password, command
  std::string rexec_raw;

 protected:
  // Runs the body; when it is over, the client sees the server go.
  void RunThread(std::function<void()> body);

 private:
  std::thread thread_;
  std::atomic<bool> stop_dribble_{false};
};

// Little-endian integers.
std::string Le16(std::uint16_t v);
std::string Le32(std::uint32_t v);
std::string Hex(std::string_view bytes);

}  // namespace nettest
