#include "tools/build/net/transport.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tools/codelib/protocol/netio.h"
#include "tools/codelib/protocol/neterror.h"
#include "tools/codelib/protocol/vnxnet.h"

namespace buildnet {

using codelib::LastNetError;
using codelib::Vnxnet;

// ---- base -----------------------------------------------------------------

int CTransport::SetKind(int kind) {
  if (kind == kKindTcpip) {
    kind_ = kKindTcpip;
    facility_ = kFacTcpip;
  } else if (kind == kKindVnxnet) {
    kind_ = kKindVnxnet;
    facility_ = kFacVnxnet;
  } else {
    return -1;
  }
  return socket_;
}

CClientStatus CTransport::GetStatus() const {
  std::lock_guard<std::mutex> lock(status_mutex_);
  return status_;
}

void CTransport::SetStatus(const CClientStatus& s) {
  std::lock_guard<std::mutex> lock(status_mutex_);
  status_ = s;
}

int CTransport::Unsupported() {
  SetStatus(CClientStatus(facility_, kNotSupported));
  return -1;
}

int CTransport::Close() { return Unsupported(); }
int CTransport::Connect(const void*, int) { return Unsupported(); }
int CTransport::GetSockOpt(int, int, void*, int*) { return Unsupported(); }
int CTransport::IoCtl(long, unsigned long*) { return Unsupported(); }
int CTransport::Recv(void*, int, int) { return Unsupported(); }
int CTransport::Send(const void*, int, int) { return Unsupported(); }
int CTransport::SetSockOpt(int, int, const void*, int) { return Unsupported(); }
int CTransport::Shutdown(int) { return Unsupported(); }

// ---- TCP/IP ---------------------------------------------------------------

namespace {

// Socket-level options by the numbers the clients pass.
bool NativeOption(int level, int option, int* nativeLevel, int* nativeOption) {
  if (level != kSolSocket) return false;
  *nativeLevel = SOL_SOCKET;
  switch (option) {
    case kSoSndBuf: *nativeOption = SO_SNDBUF; return true;
    case kSoRcvBuf: *nativeOption = SO_RCVBUF; return true;
    case 0x0008: *nativeOption = SO_KEEPALIVE; return true;
    case 0x0080: *nativeOption = SO_LINGER; return true;
    default: return false;
  }
}

}  // namespace

CTcpipSocket::~CTcpipSocket() {
  if (socket_ >= 0) ::close(socket_);
  if (wake_ >= 0) ::close(wake_);
}

int CTcpipSocket::Result(int rc) {
  SetStatus(rc == -1 ? CClientStatus(kFacTcpip, static_cast<std::uint32_t>(LastNetError()))
                     : CClientStatus(kFacTcpip, kSuccess));
  return rc;
}

int CTcpipSocket::Create(int kind) {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (socket_ < 0) {
    Result(-1);
    socket_ = -1;
    return -1;
  }
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  SetStatus(CClientStatus(kFacTcpip, kSuccess));
  return SetKind(kind);
}

bool CTcpipSocket::Wait(short events, int* fd) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_ || socket_ < 0) {
      errno = EBADF;
      return false;
    }
    *fd = socket_;
  }
  pollfd p[2] = {{*fd, events, 0}, {wake_, POLLIN, 0}};
  for (;;) {
    int n = ::poll(p, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (p[1].revents != 0) {
      errno = EINTR;  // shut down or closed from another thread
      return false;
    }
    return true;
  }
}

int CTcpipSocket::Recv(void* buffer, int length, int flags) {
  if (length == 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_ || socket_ < 0) {
      errno = EBADF;
      return Result(-1);
    }
    return Result(0);  // nothing asked, nothing to wait for
  }
  for (;;) {
    int fd;
    if (!Wait(POLLIN, &fd)) return Result(-1);
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) {
      errno = EBADF;
      return Result(-1);
    }
    ssize_t n = ::recv(fd, buffer, static_cast<std::size_t>(length), flags | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0) return Result(-1);
    if (n == 0 && length > 0) {
      SetStatus(CClientStatus(kFacTcpip, kClosedByPeer));
      return 0;
    }
    SetStatus(CClientStatus(kFacTcpip, kSuccess));
    return static_cast<int>(n);
  }
}

int CTcpipSocket::Send(const void* buffer, int length, int flags) {
  for (;;) {
    int fd;
    if (!Wait(POLLOUT, &fd)) return Result(-1);
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) {
      errno = EBADF;
      return Result(-1);
    }
    ssize_t n = codelib::SendNoSignal(fd, buffer, static_cast<std::size_t>(length), flags | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return Result(static_cast<int>(n));
  }
}

int CTcpipSocket::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_ || socket_ < 0) {
    errno = EBADF;
    return Result(-1);
  }
  closed_ = true;
  std::uint64_t one = 1;
  if (wake_ >= 0) (void)!::write(wake_, &one, sizeof one);
  int rc = ::close(socket_);
  socket_ = -1;
  return Result(rc);
}

int CTcpipSocket::Shutdown(int how) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_ || socket_ < 0) {
    errno = EBADF;
    return Result(-1);
  }
  return Result(::shutdown(socket_, how));
}

int CTcpipSocket::Connect(const void* address, int length) {
  return Result(::connect(socket_, static_cast<const sockaddr*>(address), static_cast<socklen_t>(length)));
}

int CTcpipSocket::SetSockOpt(int level, int option, const void* value, int length) {
  int l, o;
  if (!NativeOption(level, option, &l, &o)) {
    errno = ENOPROTOOPT;
    return Result(-1);
  }
  return Result(::setsockopt(socket_, l, o, value, static_cast<socklen_t>(length)));
}

int CTcpipSocket::GetSockOpt(int level, int option, void* value, int* length) {
  int l, o;
  if (!NativeOption(level, option, &l, &o)) {
    errno = ENOPROTOOPT;
    return Result(-1);
  }
  socklen_t len = static_cast<socklen_t>(*length);
  int rc = ::getsockopt(socket_, l, o, value, &len);
  *length = static_cast<int>(len);
  return Result(rc);
}

int CTcpipSocket::IoCtl(long command, unsigned long* argument) {
  constexpr long kFionbio = static_cast<long>(0x8004667EL);
  if (command != kFionbio) {
    errno = EINVAL;
    return Result(-1);
  }
  int flags = ::fcntl(socket_, F_GETFL);
  if (flags < 0) return Result(-1);
  flags = *argument ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return Result(::fcntl(socket_, F_SETFL, flags) < 0 ? -1 : 0);
}

// ---- VNXnet ---------------------------------------------------------------

int CVnxnetSocket::Result(int rc) {
  SetStatus(rc == -1 ? CClientStatus(kFacVnxnet, static_cast<std::uint16_t>(error_))
                     : CClientStatus(kFacVnxnet, kSuccess));
  return rc;
}

int CVnxnetSocket::Create(int kind) {
  if (Vnxnet().SktSocket == nullptr) {
    SetStatus(CClientStatus(kFacVnxnet, kSocketNotCreated));
    return -1;
  }
  socket_ = Vnxnet().SktSocket(codelib::kVnxnetFamily, 1, 1, &error_);
  if (socket_ == -1) return Result(-1);
  SetStatus(CClientStatus(kFacVnxnet, kSuccess));
  return SetKind(kind);
}

int CVnxnetSocket::Close() { return Result(Vnxnet().SktSClose(socket_, &error_)); }

int CVnxnetSocket::Connect(const void* address, int length) {
  int rc = Vnxnet().SktConnect(socket_, address, length, &error_);
  if (rc != -1) return Result(rc);
  // A refused connection reads as the network's reject reason.
  std::uint32_t code = static_cast<std::uint16_t>(error_);
  switch (code) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 9: case 10: case 11:
    case 32: case 33: case 34: case 36: case 38: case 39: case 41: case 42: case 43:
      code += 100;
      break;
    default:
      break;
  }
  SetStatus(CClientStatus(kFacVnxnet, code));
  return -1;
}

int CVnxnetSocket::GetSockOpt(int level, int option, void* value, int* length) {
  return Result(Vnxnet().SktGetSockOpt(socket_, level, option, value, length, &error_));
}

int CVnxnetSocket::IoCtl(long command, unsigned long* argument) {
  return Result(Vnxnet().SktSIOCtl(socket_, static_cast<int>(command), argument, &error_));
}

int CVnxnetSocket::Recv(void* buffer, int length, int flags) {
  int n = Vnxnet().SktRecv(socket_, buffer, length, flags, &error_);
  if (n == 0 && length > 0) {
    SetStatus(CClientStatus(kFacVnxnet, kClosedByPeer));
    return 0;
  }
  return Result(n);
}

int CVnxnetSocket::Send(const void* buffer, int length, int flags) {
  return Result(Vnxnet().SktSend(socket_, buffer, length, flags, &error_));
}

int CVnxnetSocket::SetSockOpt(int level, int option, const void* value, int length) {
  return Result(Vnxnet().SktSetSockOpt(socket_, level, option, value, length, &error_));
}

int CVnxnetSocket::Shutdown(int how) { return Result(Vnxnet().SktShutdown(socket_, how, &error_)); }

}  // namespace buildnet
