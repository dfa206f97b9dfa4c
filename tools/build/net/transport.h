// One stream socket to the build server, over TCP/IP or VNXnet, behind one
// interface. Every call records its outcome in the transport's last status
// and returns the plain socket-style result.
#pragma once

#include <cstdint>
#include <mutex>

#include "tools/build/net/status.h"

namespace buildnet {

// Transport kinds of the build client.
inline constexpr int kKindTcpip = 0;
inline constexpr int kKindVnxnet = 1;

// Option values as the clients pass them (socket level 0xFFFF).
inline constexpr int kSolSocket = 0xFFFF;
inline constexpr int kSoSndBuf = 0x1001;
inline constexpr int kSoRcvBuf = 0x1002;
inline constexpr int kMsgPeek = 2;

class CTransport {
 public:
  CTransport() = default;
  virtual ~CTransport() = default;
  CTransport(const CTransport&) = delete;
  CTransport& operator=(const CTransport&) = delete;

  virtual int Create(int kind) = 0;
  virtual int Close();
  virtual int Connect(const void* address, int length);
  virtual int GetSockOpt(int level, int option, void* value, int* length);
  virtual int IoCtl(long command, unsigned long* argument);
  virtual int Recv(void* buffer, int length, int flags);
  virtual int Send(const void* buffer, int length, int flags);
  virtual int SetSockOpt(int level, int option, const void* value, int length);
  virtual int Shutdown(int how);

  int SetKind(int kind);
  CClientStatus GetStatus() const;

 protected:
  void SetStatus(const CClientStatus& s);
  int Unsupported();

  int socket_ = -1;
  int kind_ = -1;
  std::uint32_t facility_ = kFacClient;

 private:
  mutable std::mutex status_mutex_;
  CClientStatus status_;
};

// TCP/IP. A call blocked in Recv or Send returns -1 as soon as another
// thread shuts the socket down or closes it.
class CTcpipSocket : public CTransport {
 public:
  CTcpipSocket() = default;
  ~CTcpipSocket() override;
  int Create(int kind) override;
  int Close() override;
  int Connect(const void* address, int length) override;
  int GetSockOpt(int level, int option, void* value, int* length) override;
  int IoCtl(long command, unsigned long* argument) override;
  int Recv(void* buffer, int length, int flags) override;
  int Send(const void* buffer, int length, int flags) override;
  int SetSockOpt(int level, int option, const void* value, int length) override;
  int Shutdown(int how) override;

 private:
  int Result(int rc);
  // Waits until the socket is ready or woken; false when it was closed.
  bool Wait(short events, int* fd);

  std::mutex mutex_;
  int wake_ = -1;  // an event that every close and shutdown signals
  bool closed_ = false;
};

// VNXnet, through the entry points of the VNXnet socket library.
class CVnxnetSocket : public CTransport {
 public:
  int Create(int kind) override;
  int Close() override;
  int Connect(const void* address, int length) override;
  int GetSockOpt(int level, int option, void* value, int* length) override;
  int IoCtl(long command, unsigned long* argument) override;
  int Recv(void* buffer, int length, int flags) override;
  int Send(const void* buffer, int length, int flags) override;
  int SetSockOpt(int level, int option, const void* value, int length) override;
  int Shutdown(int how) override;

 private:
  int Result(int rc);
  std::int16_t error_ = 0;
};

}  // namespace buildnet
