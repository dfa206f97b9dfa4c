// One conversation with the build server: message framing, reads and writes
// bounded by a time limit, and the end-of-session exchange; the two ways of
// starting the server (rexec over TCP/IP, a VNXnet network object).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/build/net/status.h"
#include "tools/build/net/transport.h"
#include "tools/codelib/protocol/netio.h"

namespace buildnet {

inline constexpr std::uint32_t kMarker = 0xAAAAAAAA;
inline constexpr std::uint16_t kProtocolVersion = 262;
inline constexpr int kMessageHeaderSize = 16;
// The largest data part of a message accepted from the server.
inline constexpr std::uint32_t kMaxMessageData = 16u * 1024 * 1024;

// Message kinds.
enum MessageKind : std::uint16_t {
  kMsgEnd = 0,
  kMsgStatus = 1,
  kMsgData = 2,
  kMsgEndSession = 4,
  kMsgStop = 6,
  kMsgRequest = 7,
  kMsgHello = 8,
  kMsgPort = 9,
  kMsgLeave = 11,
  kMsgServerEnded = 12,
  kMsgSync = 13,
};

// Bounds and the rexec port, which tests shorten or move.
struct SessionOptions {
  std::uint16_t rexec_port = 512;
  std::uint32_t time_limit_ms = 1200000;
  std::uint32_t terminate_pause_ms = 2000;
};

// A user name and password for a server start; the password is wiped.
struct Credentials {
  std::string user;
  codelib::SecretText password;
};

struct MessageHeader {
  std::uint32_t marker = kMarker;
  std::uint16_t version = kProtocolVersion;
  std::uint16_t kind = 0;
  std::uint16_t code = 0;
  std::uint8_t flag = 0;
  std::uint8_t reserved = 0;
  std::uint32_t length = 0;

  void Encode(unsigned char* out) const;
  static MessageHeader Decode(const unsigned char* in);
};

// A received message: the header and its data (length + 1 bytes, NUL at the
// end), or no data for length 0.
struct Message {
  MessageHeader header;
  std::unique_ptr<char[]> data;
};

class CSession {
 public:
  CSession(int kind, SessionOptions options);
  virtual ~CSession();
  CSession(const CSession&) = delete;
  CSession& operator=(const CSession&) = delete;

  virtual CClientStatus Start(const char* node, const Credentials& credentials) = 0;

  static void InitHeader(MessageHeader* header);
  CClientStatus SendMessage(int kind, int code, int flag, const void* data, std::uint32_t length);
  std::unique_ptr<Message> ReadMessage();
  CClientStatus ReceiveMessage(std::uint16_t* kind, std::uint16_t* code, std::uint16_t* flag,
                               std::unique_ptr<char[]>* data, std::uint32_t* length);
  std::uint32_t RecvTimed(void* buffer, int length, int flags);
  std::uint32_t SendTimed(const void* buffer, int length, int flags);
  CClientStatus AwaitHello();
  CClientStatus Synchronize();
  CClientStatus Terminate(std::uint32_t reason);
  bool IsSessionOpen() const { return connected_; }
  // Shuts the transport down and closes it, so that a read blocked on it on
  // another thread returns; the session is then ended by that reader.
  void Abort();

  CClientStatus last_status() const;
  bool timed_out() const { return timed_out_; }
  int kind() const { return kind_; }
  const std::optional<std::string>& node() const { return node_; }

 protected:
  void SetLastStatus(const CClientStatus& s);
  void AppendToLastStatus(const std::string& text);
  void ReleaseTransport(bool closeFirst);
  // With `received`, returns after the first bytes came, their count there.
  std::uint32_t RunBounded(bool write, void* buffer, int length, int flags, int* received = nullptr);
  // Reads as RecvTimed, from the bytes received ahead first: messages are
  // read a buffer at a time, not a few bytes each.
  std::uint32_t RecvBuffered(void* buffer, int length);
  // Forgets the bytes received ahead (a new transport).
  void DropReceived() {
    ahead_.clear();
    ahead_at_ = 0;
  }

  int kind_;
  std::optional<std::string> node_;
  // Shared with the worker of a bounded transfer, so that a transport
  // released by one thread stays alive until a call blocked on it returns.
  std::shared_ptr<CTransport> transport_;
  std::atomic<bool> connected_{false};
  std::atomic<bool> timed_out_{false};
  std::uint32_t facility_;
  SessionOptions options_;
  // Guards the transport pointer against Abort from another thread.
  std::mutex transport_mutex_;
  // One message goes out at a time, whichever thread sends it.
  std::recursive_mutex send_mutex_;

 private:
  mutable std::mutex status_mutex_;
  CClientStatus last_status_;
  // Bytes received ahead of the message being read (only the reader of
  // messages uses them); dropped with the transport.
  std::vector<char> ahead_;
  std::size_t ahead_at_ = 0;
};

class CTcpipSession : public CSession {
 public:
  explicit CTcpipSession(SessionOptions options = {});
  CClientStatus Start(const char* node, const Credentials& credentials) override;
  // The 16-byte IPv4 address of the node with the rexec port, or nullopt.
  std::optional<std::string> ResolveAddress(const char* node);

 protected:
  // The transport of each connection Start makes (the rexec service's, then
  // the server's): a TCP socket.
  virtual std::unique_ptr<CTransport> NewTransport();

 private:
  int startup_ = 0;  // the socket library needs no start-up here: always ready
  std::uint32_t resolve_error_ = 0;
};

class CVnxnetSession : public CSession {
 public:
  explicit CVnxnetSession(SessionOptions options = {});
  CClientStatus Start(const char* node, const Credentials& credentials) override;
  // The 26-byte object address of "BVT$SERVER" on the node, or nullopt.
  std::optional<std::string> ResolveAddress(const char* node);
  const CClientStatus& load_status() const { return load_status_; }

 private:
  CClientStatus load_status_;
};

// Whether the VNXnet library can be loaded and the network runs here.
bool IsVnxnetAvailable();

}  // namespace buildnet
