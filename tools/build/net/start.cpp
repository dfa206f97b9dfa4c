// Starting the build server: by rexec over TCP/IP (the server announces the
// port of its message stream), or as the VNXnet network object "BVT$SERVER".
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>

#include "tools/build/net/session.h"
#include "tools/codelib/protocol/neterror.h"
#include "tools/codelib/protocol/vnxnet.h"

namespace buildnet {

namespace {

constexpr const char* kRexecCommand = "@SYS$COMMON:[SYSEXE]BVT$SERVER.COM TCPIP BVT";
constexpr std::size_t kRexecBufferSize = 1025;
constexpr const char* kObjectName = "BVT$SERVER";
constexpr std::size_t kAccessFieldSize = 40;

using codelib::Vnxnet;
using codelib::VnxnetEntry;

int LoadAllVnxnet() {
  using E = VnxnetEntry;
  return codelib::LoadVnxnet({E::kConnect, E::kInstallCheck, E::kVnetAddr, E::kGetNodeByAddr, E::kGetNodeByName,
                              E::kGetPeerName, E::kGetSockOpt, E::kSocket, E::kRecv, E::kSClose, E::kShutdown,
                              E::kSend, E::kSetSockOpt, E::kSIOCtl});
}

}  // namespace

// ---- TCP/IP ---------------------------------------------------------------

CTcpipSession::CTcpipSession(SessionOptions options) : CSession(kKindTcpip, options) {}

std::optional<std::string> CTcpipSession::ResolveAddress(const char* node) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(options_.rexec_port);
  in_addr_t numeric = ::inet_addr(node);
  if (numeric != INADDR_NONE || std::strcmp(node, "255.255.255.255") == 0) {
    a.sin_addr.s_addr = numeric;
  } else {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    int rc = ::getaddrinfo(node, nullptr, &hints, &res);
    if (rc != 0 || res == nullptr) {
      resolve_error_ = static_cast<std::uint32_t>(codelib::NetErrorFromResolver(rc, errno));
      return std::nullopt;
    }
    a.sin_addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
    ::freeaddrinfo(res);
  }
  return std::string(reinterpret_cast<const char*>(&a), sizeof a);
}

std::unique_ptr<CTransport> CTcpipSession::NewTransport() { return std::make_unique<CTcpipSocket>(); }

CClientStatus CTcpipSession::Start(const char* node, const Credentials& credentials) {
  if (startup_ != 0) {
    SetLastStatus(CClientStatus(kFacLocal, static_cast<std::uint32_t>(startup_)));
    return last_status();
  }
  // The request must fit the 1,025-byte rexec buffer.
  if (credentials.user.size() + credentials.password.size() + std::strlen(kRexecCommand) + 4 > kRexecBufferSize) {
    SetLastStatus(CClientStatus(kFacClient, kInvalidParameter));
    return last_status();
  }
  node_ = node;
  std::optional<std::string> address = ResolveAddress(node);
  if (!address) {
    SetLastStatus(CClientStatus(kFacTcpip, resolve_error_));
    return last_status();
  }
  auto fail = [this](const CClientStatus& s, bool close) {
    SetLastStatus(s);
    ReleaseTransport(close);
    return last_status();
  };
  DropReceived();
  transport_ = NewTransport();
  if (transport_->Create(kKindTcpip) == -1) return fail(CClientStatus(kFacTcpip, kSocketNotCreated), false);
  if (transport_->Connect(address->data(), static_cast<int>(address->size())) == -1)
    return fail(transport_->GetStatus(), true);
  {
    codelib::WipedBuffer request;
    codelib::BuildRexecRequest(credentials.user, credentials.password.str(), kRexecCommand, &request);
    if (transport_->Send(request.data(), static_cast<int>(request.size()), 0) == -1)
      return fail(transport_->GetStatus(), true);
  }
  // The first byte of the reply: 0 the command runs, 1 refused.
  unsigned char first = 0;
  std::uint32_t code = RecvTimed(&first, 1, kMsgPeek);
  if (code != kSuccess) {
    CClientStatus s(kFacTcpip, code);
    s.AppendText("\nSession Terminated");
    return fail(s, code != kReadTimeout);
  }
  if (first == 1) {
    RecvTimed(&first, 1, 0);
    char text[257] = {};
    code = RecvTimed(text, 256, 0);
    if (code == kReadTimeout) return fail(CClientStatus(kFacTcpip, kConnectTimeout), false);
    if (code == kSuccess || code == kClosedByPeer) return fail(CClientStatus(kFacTcpip, kPermissionDenied, text), true);
    return fail(CClientStatus(kFacTcpip, kPermissionDenied), true);
  }
  CClientStatus hello = AwaitHello();
  if (hello.IsError()) return fail(hello, true);
  std::unique_ptr<Message> port = ReadMessage();
  if (!port) {
    CClientStatus s = timed_out_ ? CClientStatus(kFacTcpip, kPortTimeout)
                                 : CClientStatus(kFacTcpip, last_status().GetCode());
    return fail(s, true);
  }
  if (port->header.kind != kMsgPort || port->header.length < 2)
    return fail(CClientStatus(kFacTcpip, kInvalidResponse, "Port number not received, connection closed."), true);
  // The two bytes are the port in network byte order, as they stand.
  std::memcpy(address->data() + 2, port->data.get(), 2);
  ReleaseTransport(true);
  DropReceived();
  transport_ = NewTransport();
  if (transport_->Create(kKindTcpip) == -1) return fail(CClientStatus(kFacTcpip, kSocketNotCreated), false);
  if (transport_->Connect(address->data(), static_cast<int>(address->size())) == -1)
    return fail(transport_->GetStatus(), true);
  connected_ = true;
  SetLastStatus(CClientStatus(kFacTcpip, kSuccess));
  int size = 65536;
  transport_->SetSockOpt(kSolSocket, kSoRcvBuf, &size, sizeof size);
  transport_->SetSockOpt(kSolSocket, kSoSndBuf, &size, sizeof size);
  return last_status();
}

// ---- VNXnet ---------------------------------------------------------------

CVnxnetSession::CVnxnetSession(SessionOptions options)
    : CSession(kKindVnxnet, options), load_status_(kFacVnxnet, kSuccess) {
  int error = LoadAllVnxnet();
  if (error != 0) load_status_ = CClientStatus(kFacLocal, static_cast<std::uint32_t>(error));
}

std::optional<std::string> CVnxnetSession::ResolveAddress(const char* node) {
  char name[65] = {};
  unsigned char bytes[2] = {};
  unsigned char params[16] = {};
  codelib::VnxnetNodeEntry entry{name, 0, 2, bytes, params, {0, 0}};
  std::int16_t error = 0;
  unsigned char record[22] = {};
  int rc;
  if (Vnxnet().SktVnetAddr(node, record, &error) != -1) {
    int len = record[0] | (record[1] << 8);
    rc = Vnxnet().SktGetNodeByAddr(0, record + 2, len, codelib::kVnxnetFamily, &entry, &error);
  } else {
    rc = Vnxnet().SktGetNodeByName(0, node, &entry, &error);
  }
  if (rc == -1) return std::nullopt;
  unsigned char object[26] = {};
  object[0] = codelib::kVnxnetFamily;
  object[4] = static_cast<unsigned char>(std::strlen(kObjectName));
  std::memcpy(object + 6, kObjectName, std::strlen(kObjectName));
  object[22] = 2;
  object[24] = bytes[0];
  object[25] = bytes[1];
  return std::string(reinterpret_cast<const char*>(object), sizeof object);
}

CClientStatus CVnxnetSession::Start(const char* node, const Credentials& credentials) {
  if (load_status_.IsError()) {
    SetLastStatus(load_status_);
    return last_status();
  }
  std::int16_t error = 0;
  if (Vnxnet().SktInstallCheck(codelib::kVnxnetFamily, &error) == -1) {
    SetLastStatus(CClientStatus(kFacVnxnet, kNetNotStarted));
    return last_status();
  }
  // Each access-control field holds 40 bytes.
  if (credentials.user.size() > kAccessFieldSize || credentials.password.size() > kAccessFieldSize) {
    SetLastStatus(CClientStatus(kFacClient, kInvalidParameter));
    return last_status();
  }
  node_ = node;
  std::optional<std::string> address = ResolveAddress(node);
  if (!address) {
    SetLastStatus(CClientStatus(kFacVnxnet, kHostUnknown));
    return last_status();
  }
  auto fail = [this]() {
    SetLastStatus(transport_->GetStatus());
    ReleaseTransport(false);
    return last_status();
  };
  DropReceived();
  transport_ = std::make_unique<CVnxnetSocket>();
  if (transport_->Create(kKindVnxnet) == -1) return fail();
  unsigned char access[126] = {};
  auto put = [&](int offset, const std::string& text) {
    access[offset] = static_cast<unsigned char>(text.size() & 0xFF);
    access[offset + 1] = static_cast<unsigned char>(text.size() >> 8);
    std::memcpy(access + offset + 2, text.data(), text.size());
  };
  put(42, credentials.password.str());
  put(84, credentials.user);
  int rc = transport_->SetSockOpt(1, 3, access, sizeof access);
  codelib::WipeMemory(access, sizeof access);
  if (rc == -1) return fail();
  if (transport_->Connect(address->data(), static_cast<int>(address->size())) == -1) return fail();
  CClientStatus hello = AwaitHello();
  if (hello.IsError()) {
    transport_->Close();
    ReleaseTransport(false);
  } else {
    connected_ = true;
  }
  return last_status();
}

bool IsVnxnetAvailable() {
  if (codelib::LoadVnxnet({VnxnetEntry::kInstallCheck}) != 0) return false;
  std::int16_t error = 0;
  return Vnxnet().SktInstallCheck(codelib::kVnxnetFamily, &error) != -1;
}

}  // namespace buildnet
