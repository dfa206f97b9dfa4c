#include "tools/codelib/protocol/tests/vnx_fake.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "tools/codelib/protocol/vnxnet.h"

namespace nettest {

bool FakeVnxnet::install_check_fails = false;
int FakeVnxnet::connect_error = -1;
std::string FakeVnxnet::access;
std::string FakeVnxnet::object;
std::vector<std::string> FakeVnxnet::lookups;

namespace {

std::uint16_t g_port = 0;
std::mutex g_mutex;
// Handles 1 to 31 stand for real descriptors, as the library's sockets are
// small numbers.
int g_fds[32];

int Fd(int s) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return s > 0 && s < 32 ? g_fds[s] : -1;
}

std::int16_t Errno() {
  if (errno == EAGAIN || errno == EWOULDBLOCK) return 35;
  return static_cast<std::int16_t>(errno == ECONNRESET ? 54 : errno == EPIPE ? 32 : errno == EBADF ? 9 : 5);
}

int InstallCheck(int, std::int16_t* err) {
  if (FakeVnxnet::install_check_fails) {
    *err = 50;
    return -1;
  }
  return 0;
}

int GetNodeByName(int, const char* node, codelib::VnxnetNodeEntry* entry, std::int16_t* err) {
  FakeVnxnet::lookups.push_back(std::string("name:") + node);
  if (std::strcmp(node, "NODEA") != 0) {
    *err = 2;
    return -1;
  }
  entry->address[0] = 0x01;
  entry->address[1] = 0x04;
  return 0;
}

int GetNodeByAddr(int, const void* addr, int len, int, codelib::VnxnetNodeEntry* entry, std::int16_t*) {
  const auto* b = static_cast<const unsigned char*>(addr);
  char text[32];
  std::snprintf(text, sizeof text, "addr:%02X %02X/%d", b[0], b[1], len);
  FakeVnxnet::lookups.push_back(text);
  entry->address[0] = b[0];
  entry->address[1] = b[1];
  return 0;
}

// "area.node" numbers, as 16-bit area * 1024 + node, little-endian.
int VnetAddr(const char* node, void* record, std::int16_t* err) {
  unsigned area = 0, number = 0;
  char extra;
  if (std::sscanf(node, "%u.%u%c", &area, &number, &extra) != 2) {
    *err = 22;
    return -1;
  }
  unsigned value = area * 1024 + number;
  auto* r = static_cast<unsigned char*>(record);
  r[0] = 2;
  r[1] = 0;
  r[2] = static_cast<unsigned char>(value & 0xFF);
  r[3] = static_cast<unsigned char>(value >> 8);
  return 0;
}

int Socket(int, int, int, std::int16_t* err) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int s = 1; s < 32; ++s) {
    if (g_fds[s] < 0) {
      g_fds[s] = fd;
      return s;
    }
  }
  ::close(fd);
  *err = 24;
  return -1;
}

int SetSockOpt(int, int level, int option, const void* value, int length, std::int16_t*) {
  if (level == 1 && option == 3) FakeVnxnet::access.assign(static_cast<const char*>(value), length);
  return 0;
}

int GetSockOpt(int, int, int, void*, int*, std::int16_t*) { return 0; }

int SClose(int s, std::int16_t* err) {
  int fd;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (s <= 0 || s >= 32 || g_fds[s] < 0) {
      *err = 9;
      return -1;
    }
    fd = g_fds[s];
    g_fds[s] = -1;
  }
  ::shutdown(fd, SHUT_RDWR);  // wakes a call blocked on it
  ::close(fd);
  return 0;
}

int Connect(int s, const void* addr, int length, std::int16_t* err) {
  FakeVnxnet::object.assign(static_cast<const char*>(addr), length);
  if (FakeVnxnet::connect_error >= 0) {
    *err = static_cast<std::int16_t>(FakeVnxnet::connect_error);
    return -1;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(g_port);
  if (::connect(Fd(s), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    *err = 61;
    return -1;
  }
  return 0;
}

int SIOCtl(int s, int command, void* arg, std::int16_t*) {
  if (command == 2 && *static_cast<unsigned char*>(arg) == 1) {
    int fd = Fd(s);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  return 0;
}

int Recv(int s, void* buf, int length, int flags, std::int16_t* err) {
  ssize_t n = ::recv(Fd(s), buf, static_cast<std::size_t>(length), flags);
  if (n < 0) {
    *err = Errno();
    return -1;
  }
  return static_cast<int>(n);
}

int Send(int s, const void* buf, int length, int flags, std::int16_t* err) {
  ssize_t n = ::send(Fd(s), buf, static_cast<std::size_t>(length), flags | MSG_NOSIGNAL);
  if (n < 0) {
    *err = Errno();
    return -1;
  }
  return static_cast<int>(n);
}

int GetPeerName(int s, void* addr, int* length, std::int16_t* err) {
  if (Fd(s) < 0 || FakeVnxnet::object.size() != 26) {
    *err = 9;
    return -1;
  }
  std::memcpy(addr, FakeVnxnet::object.data(), 26);
  *length = 26;
  return 0;
}

int Shutdown(int s, int how, std::int16_t* err) {
  if (::shutdown(Fd(s), how) != 0) {
    *err = 57;
    return -1;
  }
  return 0;
}

}  // namespace

void FakeVnxnet::Install(std::uint16_t port) {
  g_port = port;
  for (int& fd : g_fds) fd = -1;
  install_check_fails = false;
  connect_error = -1;
  access.clear();
  object.clear();
  lookups.clear();
  codelib::VnxnetApi api{};
  api.SktInstallCheck = InstallCheck;
  api.SktGetNodeByName = GetNodeByName;
  api.SktGetNodeByAddr = GetNodeByAddr;
  api.SktVnetAddr = VnetAddr;
  api.SktSocket = Socket;
  api.SktSetSockOpt = SetSockOpt;
  api.SktGetSockOpt = GetSockOpt;
  api.SktSClose = SClose;
  api.SktConnect = Connect;
  api.SktSIOCtl = SIOCtl;
  api.SktRecv = Recv;
  api.SktSend = Send;
  api.SktGetPeerName = GetPeerName;
  api.SktShutdown = Shutdown;
  codelib::InstallVnxnetForTesting(&api);
}

void FakeVnxnet::Uninstall() {
  codelib::InstallVnxnetForTesting(nullptr);
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int& fd : g_fds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace nettest
