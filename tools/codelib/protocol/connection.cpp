#include "tools/codelib/protocol/connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "tools/codelib/protocol/neterror.h"
#include "tools/codelib/protocol/vnxnet.h"

namespace codelib {

namespace {

constexpr const char* kKrlObject = "TRVQ$KRL_SERVER";
constexpr const char* kKrlCommand = "@SYS$COMMON:[SYSEXE]TRVQ$KRL_SERVER";

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

void TraceFlush() { std::fflush(Trace().file); }

bool Tracing() { return Trace().enabled && Trace().file != nullptr; }

}  // namespace

TraceSettings& Trace() {
  static TraceSettings settings;
  return settings;
}

std::FILE* OpenTraceFile(const std::filesystem::path& path) {
  int fd = platform::OpenRegularForWriting(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return nullptr;
  ::fchmod(fd, 0600);  // an older file keeps its mode
  std::FILE* f = ::fdopen(fd, "w");
  if (f == nullptr) ::close(fd);
  return f;
}

void TraceEvent(const char* op, const char* event) {
  if (!Tracing()) return;
  std::fprintf(Trace().file, "%s: %s\n", op, event);
  TraceFlush();
}

void TraceEvent(const char* op, const char* event, long value) {
  if (!Tracing()) return;
  std::fprintf(Trace().file, "%s: %s %ld\n", op, event, value);
  TraceFlush();
}

void TraceEvent(const char* op, const char* event, long a, long b) {
  if (!Tracing()) return;
  std::fprintf(Trace().file, "%s: %s %ld %ld\n", op, event, a, b);
  TraceFlush();
}

void TraceEvent(const char* op, const char* event, std::string_view text) {
  if (!Tracing()) return;
  std::fprintf(Trace().file, "%s: %s \"%.*s\"\n", op, event, static_cast<int>(text.size()), text.data());
  TraceFlush();
}

CConnection::CConnection(ClientHost* app, ConnectionOptions options) : app_(app), options_(options) {}

CConnection::~CConnection() {
  if (connected_) CloseConn();
  if (rexec_socket_ >= 0) CloseSocket(rexec_socket_);
}

void CConnection::StopBox(const std::string& text, const std::string& title) {
  app_->SetBusy(false);
  app_->MessageBox(text, title, kMbOk | kMbIconStop | kMbSystemModal);
}

void CConnection::Message(const std::string& line) {
  app_->ShowMessagesWindow();
  app_->AddMessage(line);
}

int CConnection::LastError() const {
  return transport_ == kTransportTcpip ? LastNetError() : vnx_error_;
}

CConnection::Exchange::Exchange(CConnection* c) : c_(c), outer_(c->deadline_ == 0) {
  if (outer_) c_->deadline_ = platform::TickMs() + c_->options_.time_limit_ms;
}

CConnection::Exchange::~Exchange() {
  if (outer_) c_->deadline_ = 0;
}

std::uint64_t CConnection::Deadline() const {
  return deadline_ != 0 ? deadline_ : platform::TickMs() + options_.time_limit_ms;
}

bool CConnection::TimedOut(std::uint64_t deadline) { return platform::TickMs() > deadline; }

void CConnection::Pace(int sock, bool forWrite) {
  app_->PumpOneEvent();
  if (transport_ == kTransportTcpip && sock >= 0) {
    pollfd p{sock, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    ::poll(&p, 1, options_.poll_ms);
  } else {
    ::usleep(static_cast<useconds_t>(options_.poll_ms) * 1000);
  }
}

void CConnection::LingerOff(int sock) {
  linger l{0, 0};
  if (transport_ == kTransportTcpip) {
    ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  } else if (Vnxnet().SktSetSockOpt != nullptr) {
    Vnxnet().SktSetSockOpt(sock, -1, -129, nullptr, 0, &vnx_error_);
  }
}

void CConnection::CloseSocket(int sock) {
  if (sock < 0) return;
  if (transport_ == kTransportTcpip) {
    ::close(sock);
  } else {
    if (Vnxnet().SktSetSockOpt != nullptr) Vnxnet().SktSetSockOpt(sock, -1, -9, nullptr, 0, &vnx_error_);
    if (Vnxnet().SktSClose != nullptr) Vnxnet().SktSClose(sock, &vnx_error_);
  }
}

void CConnection::TraceBytes(const char* op, const char* prefix, const void* data, int length) {
  if (!Tracing() || length < 0) return;
  std::FILE* f = Trace().file;
  const auto* b = static_cast<const unsigned char*>(data);
  if (length >= 2 && b[0] == (kSeal & 0xFF) && b[1] == (kSeal >> 8) && length >= kHeaderSize) {
    PacketHeader h{const_cast<unsigned char*>(b)};
    std::fprintf(f, "%s: %sNetwork packet:\n", op, prefix);
    std::fprintf(f, " Seal    :%x\n", h.seal());
    std::fprintf(f, " Majver  :%d\n", h.major());
    std::fprintf(f, " Minver  :%d\n", h.minor());
    std::fprintf(f, " Type    :%d\n", h.type());
    std::fprintf(f, " Format  :%d\n", h.format());
    std::fprintf(f, " Length  :%d\n", h.length());
    if (!Trace().no_data) {
      int n = std::min<int>(h.length(), length - kHeaderSize);
      std::fprintf(f, "\"%.*s\"\n", n, reinterpret_cast<const char*>(b + kHeaderSize));
    }
  } else {
    std::fprintf(f, "%s: %sText packet: \"%.*s\"\n", op, prefix, length, reinterpret_cast<const char*>(b));
  }
  TraceFlush();
}

void CConnection::printMsg(int code) {
  const char* name = nullptr;
  switch (code) {
    case 10093: name = "NOTINITIALISED"; break;
    case 10050: name = "ENETDOWN"; break;
    case 10057: name = "ENETCONN"; break;
    case 10004: name = "EINTR"; break;
    case 10036: name = "EINPROGRESS"; break;
    case 10038: name = "ENOTSOCK"; break;
    case 10045: name = "EOPNOTSUPP"; break;
    case 10058: name = "ESHUTDOWN"; break;
    case 10035: name = "EWOULDBLOCK"; break;
    case 10040: name = "EMSGSIZE"; break;
    case 10022: name = "EINVAL"; break;
    case 10053: name = "ECONNABORTED"; break;
    case 10054: name = "ECONNRESET"; break;
    default: return;
  }
  if (!Tracing()) return;
  std::fprintf(Trace().file, "%s: %s\n\n", "printMsg", name);
  TraceFlush();
}

void CConnection::InitHeader(unsigned char* header, int type) {
  std::memset(header, 0, kHeaderSize);
  PacketHeader h{header};
  h.Put(0, kSeal);
  header[2] = 1;
  header[3] = 1;
  h.set_type(static_cast<std::uint16_t>(type));
  h.set_format(1);
}

int CConnection::IsNetworkPacket(const void* buffer) {
  const auto* b = static_cast<const unsigned char*>(buffer);
  if (b[0] != (kSeal & 0xFF) || b[1] != (kSeal >> 8)) return 0;
  server_version_ = b[2] * 100 + b[3];
  return 1;
}

// ---- start and close ------------------------------------------------------

int CConnection::StartConn() {
  TraceEvent("StartConn", "Entering");
  if (connected_) {
    TraceEvent("StartConn", "Leaving (1):", 0L);
    return 0;
  }
  int sock = Connect();
  if (sock == -1) {
    TraceEvent("StartConn", "Leaving (2):", 0L);
    return 0;
  }
  socket_ = sock;
  LingerOff(sock);
  connected_ = 1;
  int n = recvRecord(reinterpret_cast<char*>(recv_area_), kPacketMax);
  if (n == -1 || n == 5 || n < kHeaderSize || !IsNetworkPacket(recv_area_)) {
    CloseConn();
    TraceEvent("StartConn", "Leaving (3):", 0L);
    return 0;
  }
  if (server_version_ < 101) {
    int version = server_version_;
    CloseConn();
    char text[160];
    std::snprintf(text, sizeof text, "%%KRL-E-SERVVER, The KRL Server version V%d.%02d is not supported.",
                  version / 100, version % 100);
    Message(text);
    std::snprintf(text, sizeof text, "-KRL-I-UPGRADE, Please upgrade your KRL Server to T%d.%02d or greater.", 1, 1);
    Message(text);
    TraceEvent("StartConn", "Leaving (4):", 0L);
    return 0;
  }
  TraceEvent("StartConn", "Leaving (5):", 1L);
  return 1;
}

int CConnection::Connect() {
  TraceEvent("Connect", "Entering");
  store_.clear();
  int sock = transport_ == kTransportTcpip ? ConnectTcpip() : ConnectVnxnet();
  // The password has served its purpose.
  if (password_) password_->Clear();
  password_.reset();
  TraceEvent("Connect", "Leaving (1):", static_cast<long>(sock));
  return sock;
}

int CConnection::OpenTcpSocket(int bufferSize) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (s < 0) {
    StopBox(FormatNetError(LastNetError()), "TCP/IP Error");
    return -1;
  }
  int size = bufferSize;
  int rc = ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  char text[128];
  if (rc != 0) {
    std::snprintf(text, sizeof text, "Unable to allocate %d bytes for send buffer.\nError %d", bufferSize, rc);
    app_->MessageBox(text, "WINSOCK Error", kMbOk | kMbIconStop | kMbSystemModal);
    ::close(s);
    return -1;
  }
  rc = ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  if (rc != 0) {
    std::snprintf(text, sizeof text, "Unable to allocate %d bytes for receive buffer.\nError %d", bufferSize, rc);
    app_->MessageBox(text, "WINSOCK Error", kMbOk | kMbIconStop | kMbSystemModal);
    ::close(s);
    return -1;
  }
  return s;
}

namespace {

// The host by name; a dotted address only when its reverse look-up names a
// host.
bool ResolveKrlHost(const std::string& node, in_addr* out) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo* res = nullptr;
  if (::getaddrinfo(node.c_str(), nullptr, &hints, &res) == 0 && res != nullptr) {
    sockaddr_in sa = *reinterpret_cast<sockaddr_in*>(res->ai_addr);
    ::freeaddrinfo(res);
    char host[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
      return false;
    *out = sa.sin_addr;
    return true;
  }
  hints.ai_flags = 0;
  res = nullptr;
  if (::getaddrinfo(node.c_str(), nullptr, &hints, &res) != 0 || res == nullptr) return false;
  *out = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
  ::freeaddrinfo(res);
  return true;
}

}  // namespace

int CConnection::WaitForLine(int sock, std::string_view prefix, std::size_t keepFrom, int limit,
                             const char* timeoutText, std::string* line, const char* op) {
  // Empty reads (lone NUL bytes) are not counted as lines, but they do not
  // stretch the wait either.
  Exchange exchange(this);
  char buf[kPacketMax + 1];
  int others = 0;
  for (;;) {
    int n = doRecv(sock, buf, kPacketMax, 0);
    if (n == -1) return -1;
    if (n == 0) continue;
    std::string_view got(buf, static_cast<std::size_t>(n));
    if (StartsWith(got, prefix)) {
      TraceEvent(op, "Notify received");
      if (line != nullptr) line->assign(got);
      if (got.size() > keepFrom) {
        TraceEvent(op, "Transfering (1):", static_cast<long>(got.size() - keepFrom));
        ToStore(got.substr(keepFrom));
      }
      return 1;
    }
    TraceEvent(op, "Ignoring characters", got);
    if (++others >= limit) {
      TraceEvent(op, "Time-out waiting for notify");
      Message(timeoutText);
      return -1;
    }
  }
}

void CConnection::ToStore(std::string_view bytes) {
  // The store holds bytes that come before the socket's; new bytes go first.
  std::string merged(bytes.substr(0, kOverflowMax));
  merged += store_;
  if (merged.size() > kOverflowMax + kPacketMax) merged.resize(kOverflowMax + kPacketMax);
  store_.swap(merged);
}

int CConnection::ConnectTcpip() {
  TraceEvent("Connect", "Requesting TCP/IP connection");
  in_addr host{};
  if (!node_ || !ResolveKrlHost(*node_, &host)) {
    StopBox("Host unknown.", "TCP/IP Error");
    return -1;
  }
  int rexec = OpenTcpSocket(kPacketMax);
  if (rexec < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr = host;
  addr.sin_port = htons(options_.rexec_port);
  if (::connect(rexec, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    StopBox(FormatNetError(LastNetError()), "TCP/IP Error");
    ::close(rexec);
    return -1;
  }
  {
    if (user_) *user_ = platform::ToUpperAscii(*user_);
    WipedBuffer request;
    BuildRexecRequest(user_ ? *user_ : "", password_ ? password_->str() : "", kKrlCommand, &request);
    SendNoSignal(rexec, request.data(), request.size(), 0);
  }
  TraceEvent("Connect", "REXEC request sent to server");
  if (WaitForLine(rexec, "SERVER READY: TCP/IP", 20, 1000,
                  "%RECV-E-TIMEOUT, Never received notification of server startup", nullptr, "Connect") != 1) {
    ::close(rexec);
    return -1;
  }
  TraceEvent("Connect", "Server ready, TCP/IP connection completed");
  ::fcntl(rexec, F_SETFL, ::fcntl(rexec, F_GETFL) | O_NONBLOCK);
  int data = OpenTcpSocket(4096);
  if (data < 0) {
    ::close(rexec);
    return -1;
  }
  TraceEvent("Connect", "Waiting for port number");
  std::string line;
  if (WaitForLine(rexec, "PORT NUMBER: ", 18, 100, "%RECV-E-TIMEOUT, Never received port number", &line,
                  "Connect") != 1) {
    ::close(data);
    ::close(rexec);
    return -1;
  }
  long number = std::strtol(line.c_str() + 13, nullptr, 10);
  TraceEvent("Connect", "Port number:", number);
  // The server announces the number that belongs in the port field as it
  // stands: no conversion to network byte order.
  addr.sin_port = static_cast<std::uint16_t>(number);
  if (::connect(data, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    StopBox(FormatNetError(LastNetError()), "TCP/IP Error");
    ::close(data);
    ::close(rexec);
    return -1;
  }
  ::fcntl(data, F_SETFL, ::fcntl(data, F_GETFL) | O_NONBLOCK);
  std::string error;
  if (!DoHandshake(data, "SERVER CONNECT: TCP/IP", "CLIENT CONNECT: TCP/IP OK", &error)) {
    StopBox(error, "TCP/IP Error");
    ::close(data);
    ::close(rexec);
    return -1;
  }
  rexec_socket_ = rexec;
  return data;
}

int CConnection::ConnectVnxnet() {
  TraceEvent("Connect", "Making VNXnet connection");
  using E = VnxnetEntry;
  if (LoadVnxnet({E::kInstallCheck, E::kGetNodeByName, E::kVnetAddr, E::kSocket, E::kSetSockOpt, E::kSClose,
                  E::kConnect, E::kSIOCtl}) != 0) {
    StopBox("VNXnet is either not running or not installed.", "VNXnet Error");
    return -1;
  }
  const VnxnetApi& api = Vnxnet();
  if (api.SktInstallCheck(kVnxnetFamily, &vnx_error_) == -1) {
    StopBox("The VNXnet network is not currently installed.", "Winsock Error");
    return -1;
  }
  unsigned char nodeAddr[2] = {0, 0};
  {
    char name[65] = {};
    unsigned char address[2] = {};
    unsigned char params[16] = {};
    VnxnetNodeEntry entry{name, 0, 2, address, params, {0, 0}};
    const std::string node = node_ ? *node_ : "";
    if (api.SktGetNodeByName(0, node.c_str(), &entry, &vnx_error_) == 0) {
      nodeAddr[0] = address[0];
      nodeAddr[1] = address[1];
    } else {
      unsigned char record[22] = {};
      if (api.SktVnetAddr(node.c_str(), record, &vnx_error_) == -1) {
        StopBox("Node name unknown.", "VNXnet Error");
        return -1;
      }
      nodeAddr[0] = record[2];
      nodeAddr[1] = record[3];
    }
  }
  int s = api.SktSocket(kVnxnetFamily, 1, 1, &vnx_error_);
  if (s == -1) {
    StopBox(FormatNetError(vnx_error_), "VNXnet Error");
    return -1;
  }
  int size = kPacketMax;
  const int options[2] = {0x1001, 0x1002};
  const char* const what[2] = {"send", "receive"};
  for (int i = 0; i < 2; ++i) {
    int rc = api.SktSetSockOpt(s, -1, options[i], &size, sizeof size, &vnx_error_);
    if (rc != 0) {
      char text[128];
      std::snprintf(text, sizeof text, "Unable to allocate %d bytes for %s buffer.\nError %d", kPacketMax, what[i],
                    rc);
      app_->MessageBox(text, "WINSOCK Error", kMbOk | kMbIconStop | kMbSystemModal);
      CloseSocket(s);
      return -1;
    }
  }
  {
    // Access control: account, password and user, each a 16-bit length and
    // a 40-byte field holding at most 39 characters and a NUL.
    unsigned char access[126] = {};
    auto put = [&](int offset, const std::string& text) {
      std::size_t n = std::min<std::size_t>(text.size(), 39);
      access[offset] = static_cast<unsigned char>(n & 0xFF);
      access[offset + 1] = static_cast<unsigned char>(n >> 8);
      std::memcpy(access + offset + 2, text.data(), n);
    };
    put(42, password_ ? password_->str() : std::string());
    put(84, user_ ? *user_ : std::string());
    api.SktSetSockOpt(s, 1, 3, access, sizeof access, &vnx_error_);
    WipeMemory(access, sizeof access);
  }
  unsigned char object[26] = {};
  object[0] = kVnxnetFamily;
  object[4] = 15;
  std::memcpy(object + 6, kKrlObject, 15);
  object[22] = 2;
  object[24] = nodeAddr[0];
  object[25] = nodeAddr[1];
  if (api.SktConnect(s, object, sizeof object, &vnx_error_) == -1) {
    StopBox(FormatNetError(vnx_error_), "VNXnet Error");
    CloseSocket(s);
    return -1;
  }
  unsigned char one = 1;
  if (api.SktSIOCtl(s, 2, &one, &vnx_error_) == -1) {
    StopBox(FormatNetError(vnx_error_), "VNXnet Error");
    CloseSocket(s);
    return -1;
  }
  std::string error;
  if (!DoHandshake(s, "SERVER CONNECT: VNXnet", "CLIENT CONNECT: VNXnet OK", &error)) {
    StopBox(error, "VNXnet Error");
    CloseSocket(s);
    return -1;
  }
  return s;
}

int CConnection::DoHandshake(int sock, const char* offer, const char* answer, std::string* error) {
  TraceEvent("DoHandshake", "Attempting handshake");
  Exchange exchange(this);
  LingerOff(sock);
  char buf[kPacketMax + 1];
  for (int attempt = 0; attempt < 100; ++attempt) {
    int n = doRecv(sock, buf, kPacketMax, 0);
    if (n == -1) {
      *error = "Error trying to receive handshake from server. Please check the KRL Messages window.";
      TraceEvent("DoHandshake", "Handshake failed");
      return 0;
    }
    std::string_view line(buf, static_cast<std::size_t>(n));
    if (n >= 2 && buf[0] == '\0') line.remove_prefix(1);
    std::size_t at = line.find("OMBRAnet");
    if (at != std::string_view::npos) {
      error->assign(line.substr(at));
      TraceEvent("DoHandshake", "Handshake failed");
      return 0;
    }
    if (line == offer) {
      int sent;
      int len = static_cast<int>(std::strlen(answer));
      if (transport_ == kTransportTcpip) {
        sent = static_cast<int>(SendNoSignal(sock, answer, static_cast<std::size_t>(len), 0));
      } else {
        sent = Vnxnet().SktSend != nullptr ? Vnxnet().SktSend(sock, answer, len, 0, &vnx_error_) : -1;
      }
      if (sent == -1) {
        *error = "Error sending handshake to the KRL Server. Please check the KRL Messages window.";
        TraceEvent("DoHandshake", "Handshake failed");
        return 0;
      }
      if (transport_ == kTransportTcpip) {
        const std::string& id = Trace().id;
        SendNoSignal(sock, id.c_str(), id.size() + 1, 0);
      }
      TraceEvent("DoHandshake", "Handshake passed");
      return 1;
    }
  }
  *error = "Handshake with KRL Server has failed. Too many failed attempts.";
  TraceEvent("DoHandshake", "Handshake failed");
  return 0;
}

int CConnection::TestConn() {
  if (transport_ == kTransportTcpip) return connected_ ? socket_ : -1;
  if (LoadVnxnet({VnxnetEntry::kGetPeerName}) != 0) return -1;
  for (int s = 1; s < 32; ++s) {
    unsigned char addr[26] = {};
    int len = sizeof addr;
    int rc = Vnxnet().SktGetPeerName(s, addr, &len, &vnx_error_);
    if (rc == -1 && vnx_error_ == 51) {
      app_->SetBusy(false);
      app_->MessageBox("Network is unreachable. Please verify your hardware and software.", "TestConn()",
                       kMbOk | kMbIconStop | kMbSystemModal);
      CloseConn();
      return -1;
    }
    if (rc != 0) continue;
    int nameLen = addr[4] | (addr[5] << 8);
    if (addr[3] == 0 && nameLen == 15 && std::memcmp(addr + 6, kKrlObject, 15) == 0) return s;
  }
  return -1;
}

// A server that stopped answering, or whose bytes lost their framing, is
// given up: the link is closed, so that no later step (the disconnect of the
// exit among them) waits on it again, and the user is told.
void CConnection::CloseLostLink() {
  CloseConn();
  Message("%RECV-E-LINKCLOSED, Link to KRL Server closed");
  app_->SetConnected(false);
}

void CConnection::CloseConn() {
  if (connected_) {
    CloseSocket(socket_);
  }
  if (rexec_socket_ >= 0) {
    ::close(rexec_socket_);
    rexec_socket_ = -1;
  }
  socket_ = -1;
  connected_ = 0;
  node_.reset();
  user_.reset();
  if (password_) password_->Clear();
  password_.reset();
  library_.reset();
}

// ---- bytes on the wire ----------------------------------------------------

int CConnection::Look(int sock, char* buffer, int length, int* error) {
  if (!store_.empty()) {
    int n = std::min<int>(length, static_cast<int>(store_.size()));
    std::memcpy(buffer, store_.data(), static_cast<std::size_t>(n));
    TraceEvent("Recv", n == static_cast<int>(store_.size()) ? "Overflow <= Requested" : "Overflow > Requested",
               static_cast<long>(n));
    return n;
  }
  if (transport_ == kTransportTcpip) {
    ssize_t n = ::recv(sock, buffer, static_cast<std::size_t>(length), MSG_PEEK | MSG_DONTWAIT);
    if (n < 0) *error = LastNetError();
    return static_cast<int>(n);
  }
  if (Vnxnet().SktRecv == nullptr && LoadVnxnet({VnxnetEntry::kRecv}) != 0) {
    *error = 10093;
    return -1;
  }
  // VNXnet cannot peek: what is read waits in the store until it is taken.
  int n = Vnxnet().SktRecv(sock, buffer, std::min(length, kPacketMax), 0, &vnx_error_);
  if (n < 0) {
    *error = vnx_error_;
    return -1;
  }
  store_.assign(buffer, static_cast<std::size_t>(n));
  return n;
}

void CConnection::Take(int sock, int n) {
  if (n <= 0) return;
  if (!store_.empty()) {
    store_.erase(0, std::min<std::size_t>(static_cast<std::size_t>(n), store_.size()));
    return;
  }
  char scratch[512];
  while (n > 0) {
    ssize_t got = ::recv(sock, scratch, std::min<std::size_t>(sizeof scratch, static_cast<std::size_t>(n)),
                         MSG_DONTWAIT);
    if (got <= 0) return;  // the bytes were there when looked at
    n -= static_cast<int>(got);
  }
}

int CConnection::Recv(int sock, char* buffer, int length, int flags) {
  int error = 0;
  int n = Look(sock, buffer, length, &error);
  if (n < 0) return -1;
  if ((flags & MSG_PEEK) == 0) Take(sock, n);
  return n;
}

int CConnection::doSend(int sock, const void* buffer, int length, int flags) {
  TraceEvent("doSend", "Entering", static_cast<long>(length), static_cast<long>(flags));
  std::uint64_t deadline = Deadline();
  const auto* p = static_cast<const char*>(buffer);
  int sent = 0;
  for (;;) {
    if (TimedOut(deadline)) {
      Message("%SEND-E-TIMEOUT, Timeout waiting to receive data");
      TraceEvent("doSend", "Leaving (1):", -1L);
      if (connected_) CloseLostLink();
      return -1;
    }
    int n;
    int error = 0;
    if (transport_ == kTransportTcpip) {
      n = static_cast<int>(SendNoSignal(sock, p + sent, static_cast<std::size_t>(length - sent), flags | MSG_DONTWAIT));
      if (n < 0) error = LastNetError();
    } else {
      if (Vnxnet().SktSend == nullptr && LoadVnxnet({VnxnetEntry::kSend}) != 0) return -1;
      n = Vnxnet().SktSend(sock, p + sent, length - sent, flags, &vnx_error_);
      if (n < 0) error = vnx_error_;
    }
    if (n > 0) {
      TraceBytes("doSend", "send (1):", p + sent, n);
      sent += n;
      // A part sent is not the whole: the rest follows, or the peer would
      // read a torn packet.
      if (sent < length) continue;
      TraceEvent("doSend", "Leaving (2):", static_cast<long>(sent));
      return sent;
    }
    if (n == 0 && length == 0) return 0;
    bool wouldBlock = transport_ == kTransportTcpip ? error == kNetWouldBlock : error == kVnxnetWouldBlock;
    if (n < 0 && !wouldBlock) {
      Message("%SEND-E-WINSOCK, " + FormatNetError(error));
      TraceEvent("doSend", "Leaving (3):", -1L);
      return -1;
    }
    Pace(sock, true);
  }
}

int CConnection::doRecv(int sock, char* buffer, int maximum, int peekOnly) {
  TraceEvent("doRecv", "Entering", static_cast<long>(maximum), static_cast<long>(peekOnly));
  buffer[0] = '\0';
  std::uint64_t deadline = Deadline();
  std::string work(static_cast<std::size_t>(maximum) + kHeaderSize, '\0');
  auto lost = [&]() {
    printMsg(LastError());
    CloseConn();
    Message("%RECV-E-LOSTCONN, Lost connection to KRL Server");
    Message("%RECV-E-USERPASS, Check username and password are valid");
    app_->SetConnected(false);
    return -1;
  };
  // One attempt at the next bytes: the count, or 0 to try again, or -1.
  auto attempt = [&](char* into, int want, int* got) -> int {
    if (TimedOut(deadline)) {
      Message("%RECV-E-TIMEOUT, Timeout waiting to receive data");
      if (connected_) CloseLostLink();
      return -1;
    }
    int error = 0;
    int n = Look(sock, into, want, &error);
    if (n == 0) return lost();
    if (n < 0) {
      bool wouldBlock = transport_ == kTransportTcpip ? error == kNetWouldBlock : error == kVnxnetWouldBlock;
      if (!wouldBlock) {
        Message("%RECV-E-WINSOCK, " + FormatNetError(error));
        return -1;
      }
      Pace(sock, false);
      return 0;
    }
    *got = n;
    return 1;
  };

  for (;;) {
    int n = 0;
    int r = attempt(work.data(), maximum, &n);
    if (r < 0) return -1;
    if (r == 0) continue;
    TraceEvent("doRecv", "Recv (1):", static_cast<long>(n));
    int skip = 0;
    while (skip < n && (work[skip] == '\r' || work[skip] == '\n')) ++skip;
    if (skip > 0) {
      Take(sock, skip);
      continue;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(work.data());
    if (n >= 2 && b[0] == (kSeal & 0xFF) && b[1] == (kSeal >> 8)) {
      int expected = -1;
      // The length field decides how much follows; a length beyond the
      // packet maximum or the caller's buffer is refused before any copy.
      // Its bytes cannot be skipped safely, so the stream has lost its
      // framing: the link is closed and the user told.
      auto judge = [&](const char* header) {
        int length = PacketHeader{reinterpret_cast<unsigned char*>(const_cast<char*>(header))}.length();
        TraceEvent("doRecv", "Data expected:", static_cast<long>(kHeaderSize + length));
        if (length > kPacketDataMax || kHeaderSize + length > maximum) {
          char text[120];
          std::snprintf(text, sizeof text, "%%RECV-E-TOOLONG, Packet of %d data bytes exceeds the maximum of %d",
                        length, kPacketDataMax);
          Message(text);
          buffer[0] = '\0';
          CloseLostLink();
          return false;
        }
        expected = kHeaderSize + length;
        return true;
      };
      if (n >= kHeaderSize) {
        if (!judge(work.data())) return -1;
        if (n >= expected) {
          std::memcpy(buffer, work.data(), static_cast<std::size_t>(expected));
          buffer[expected] = '\0';
          if (!peekOnly) Take(sock, expected);
          TraceBytes("doRecv", "Recv (1):", buffer, expected);
          IsNetworkPacket(buffer);
          return expected;
        }
      }
      // The packet arrives in pieces: assemble it.
      int got = std::min(n, expected < 0 ? kHeaderSize : expected);
      std::memcpy(buffer, work.data(), static_cast<std::size_t>(got));
      Take(sock, got);
      while (expected < 0 || got < expected) {
        int m = 0;
        int rr = attempt(buffer + got, (expected < 0 ? kHeaderSize : expected) - got, &m);
        if (rr < 0) return -1;
        if (rr == 0) continue;
        TraceEvent("doRecv", "Recv (3):", static_cast<long>(m));
        Take(sock, m);
        got += m;
        if (expected < 0 && got >= kHeaderSize && !judge(buffer)) return -1;
      }
      buffer[got] = '\0';
      TraceBytes("doRecv", "Recv (1):", buffer, got);
      TraceEvent("doRecv", "Data received:", static_cast<long>(got));
      IsNetworkPacket(buffer);
      return got;
    }
    if (work[0] == '\0') {
      // A lone NUL (the rexec success byte) is a unit of its own.
      if (!peekOnly) Take(sock, 1);
      return 0;
    }
    int len = 0;
    while (len < n && work[len] != '\r' && work[len] != '\n') ++len;
    std::memcpy(buffer, work.data(), static_cast<std::size_t>(len));
    buffer[len] = '\0';
    if (!peekOnly) Take(sock, std::max(len, 1));
    TraceBytes("doRecv", "Recv (2):", buffer, len);
    return len;
  }
}

int CConnection::sendRecord(const void* packet, int length) {
  TraceEvent("sendRecord", "Waiting for request");
  Exchange exchange(this);
  if (WaitForLine(socket_, "SEND DATA", 9, 100, "%RECV-E-TIMEOUT, Never received notification of incoming data",
                  nullptr, "sendRecord") != 1) {
    TraceEvent("sendRecord", "Time-out waiting for request");
    return -1;
  }
  TraceEvent("sendRecord", "Request received");
  if (doSend(socket_, packet, length, 0) == -1) return 0;
  if (WaitForLine(socket_, "I GOT IT", 8, 100, "%RECV-E-TIMEOUT, Never received notification of incoming data",
                  nullptr, "sendRecord") != 1) {
    TraceEvent("sendRecord", "Time-out waiting for confirmation");
    return -1;
  }
  return 1;
}

int CConnection::recvRecord(char* buffer, int maximum) {
  TraceEvent("recvRecord", "Wait for notification:");
  Exchange exchange(this);
  if (WaitForLine(socket_, "DATA COMING", 11, 100, "%RECV-E-TIMEOUT, Never received notification of incoming data",
                  nullptr, "recvRecord") != 1)
    return -1;
  if (doSend(socket_, "I AM READY", 10, 0) == -1) return -1;
  int n = doRecv(socket_, buffer, maximum, 0);
  TraceEvent("recvRecord", "Leaving (1):", static_cast<long>(n));
  return n;
}

// ---- the request/reply exchange ------------------------------------------

int CConnection::Transact(int code, CItemList* items, CItemList* replies, int messageMode, int* closingType) {
  if (!connected_) return 0;
  if (code != -1) {
    InitHeader(send_area_, code);
    int n = 1;
    send_area_[kHeaderSize] = 0;  // no items: the closing byte alone
    if (items != nullptr) n = EncodeItems(*items, send_area_ + kHeaderSize);
    if (n < 0) return 0;
    PacketHeader{send_area_}.set_length(static_cast<std::uint16_t>(n));
    IsNetworkPacket(send_area_);
    if (sendRecord(send_area_, kHeaderSize + n) != 1) return 0;
    if (code == 4) return 4;
  }
  int result = 1;
  bool severe = false;
  // A record whose item list cannot be read fails the exchange; the user is
  // told why, where the failure sends them.
  auto unreadable = [&](int type) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "%%KRL-E-BADREPLY, A reply record (type %d) of the KRL Server holds an item list that runs past "
                  "its packet",
                  type);
    Message(text);
    result = 0;
  };
  for (;;) {
    int n = recvRecord(reinterpret_cast<char*>(recv_area_), kPacketMax);
    if (n == -1) return 0;  // the reason is in the messages window
    if (n < kHeaderSize || !IsNetworkPacket(recv_area_)) {
      // Text (or a header without the seal) where a packet belongs: the
      // stream has lost its framing, so the link is given up, and the user
      // is told why.
      Message("%RECV-E-BADPACKET, The reply of the KRL Server is not a packet");
      CloseLostLink();
      return 0;
    }
    PacketHeader h{recv_area_};
    int type = h.type();
    int length = std::min<int>(h.length(), n - kHeaderSize);
    if (closingType != nullptr) *closingType = type;
    const unsigned char* data = recv_area_ + kHeaderSize;
    if (type == 6 || type == 101) {
      if (replies == nullptr) {
        result = 0;
      } else if (!DecodeReply(data, length, replies)) {
        unreadable(type);
      } else {
        auto* rec = static_cast<ResultRecord*>(replies->tail());
        const std::string& text = rec->name;
        bool hidden = text.size() >= 12 && text.compare(7, 5, "NOMSG") == 0;
        if (!hidden) {
          bool show = messageMode == 3 || (messageMode == 1 && rec->messageClass == 1) ||
                      (messageMode == 2 && rec->messageClass == 2);
          if (show) Message(text);
          if (text.size() >= 6 && (text[5] == 'E' || text[5] == 'F')) severe = true;
        }
        replies->First();
        while (replies->Current() != nullptr && replies->Current() != rec) replies->Next();
        replies->RemoveCurrent();
      }
    } else if (type == 102 || (type >= 104 && type <= 109)) {
      if (replies == nullptr) {
        result = 0;
      } else if (!DecodeReply(data, length, replies)) {
        unreadable(type);
      }
    } else if (type == 103) {
      if (code == 3 && fetch_file_.is_open()) {
        if (!fetch_file_.Write(data, static_cast<std::size_t>(length))) {
          // The element cannot land: its working file goes at once, so the
          // rest of its data is read and dropped, and the user is told once
          // which file and why, in the box and in the messages window.
          const std::string reason = fetch_name_ + ": " + std::strerror(errno);
          fetch_file_.Discard();
          Message("%KRL-E-WRITEERR, Problems writing file " + reason);
          app_->SetBusy(false);
          app_->MessageBox("Problems writing file...\n" + reason, "KRL Client Communications",
                           kMbOk | kMbIconError);
          result = 0;
        }
      }
    }
    if (!(type >= 10 || type == 6)) break;
  }
  return severe ? 0 : result;
}

}  // namespace codelib
