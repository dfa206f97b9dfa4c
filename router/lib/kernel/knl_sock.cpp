// The socket function table over POSIX sockets, the error mapping, and the
// VNXnet stand-in provider.
#include "router/lib/kernel/knl_sock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "router/lib/kernel/err.h"

namespace {

thread_local int t_last_error = 0;

int Fail(int errno_value) {
  t_last_error = knl_ws_error(errno_value);
  return -1;
}
template <typename T>
T Check(T rc) {
  if (rc < 0) Fail(errno);
  return rc;
}

int PosixSocket(int family, int type, int protocol);
int PosixBind(int s, const void* addr, unsigned len);
int PosixConnect(int s, const void* addr, unsigned len);
int PosixAccept(int s, void* addr, unsigned* len);
long PosixRecv(int s, void* buf, size_t len, int flags);
long PosixSend(int s, const void* buf, size_t len, int flags);
int PosixClose(int s);
int PosixSetsockopt(int s, int level, int option, const void* value, unsigned len);
int PosixGetsockopt(int s, int level, int option, void* value, unsigned* len);
int PosixGetpeername(int s, void* addr, unsigned* len);

int PosixListen(int s, int backlog) { return Check(listen(s, backlog)); }
int PosixGetsockname(int s, void* addr, unsigned* len);
int PosixGetsocknameOf(int s, void* addr, unsigned* len) {
  socklen_t l = *len;
  int rc = Check(getsockname(s, static_cast<sockaddr*>(addr), &l));
  *len = l;
  return rc;
}
int PosixIoctl(int s, long cmd, uint32_t* arg) {
  if (cmd != static_cast<long>(FIONBIO)) return Fail(EINVAL);
  int flags = fcntl(s, F_GETFL);
  if (flags < 0) return Fail(errno);
  flags = *arg ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return Check(fcntl(s, F_SETFL, flags));
}
int PosixGethostname(char* name, int len) { return Check(gethostname(name, static_cast<size_t>(len))); }
int PosixGethostbyname(const char* name, uint32_t* addrs, int max) {
  struct addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* res = nullptr;
  if (!name || !*name || getaddrinfo(name, nullptr, &hints, &res) != 0) return Fail(EHOSTUNREACH), -1;
  int n = 0;
  for (addrinfo* a = res; a && n < max; a = a->ai_next) {
    uint32_t v = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
    bool seen = false;
    for (int i = 0; i < n; ++i) seen = seen || addrs[i] == v;
    if (!seen) addrs[n++] = v;
  }
  freeaddrinfo(res);
  return n;
}
// The official name and then the aliases, as far as whole names fit.
int PosixGethostbyaddr(uint32_t addr, char* names, size_t len) {
  if (len == 0) return -1;
  struct in_addr in = {};
  in.s_addr = addr;
  struct hostent entry = {};
  struct hostent* found = nullptr;
  int error = 0;
  std::vector<char> work(8192);
  int rc;
  while ((rc = gethostbyaddr_r(&in, sizeof in, AF_INET, &entry, work.data(), work.size(), &found, &error)) == ERANGE &&
         work.size() < (1u << 20))
    work.resize(work.size() * 2);
  if (rc != 0 || !found || !found->h_name) return -1;
  std::string list = found->h_name;
  if (list.size() >= len) return -1;
  for (char** alias = found->h_aliases; alias && *alias; ++alias) {
    if (list.size() + 1 + std::strlen(*alias) >= len) break;
    list.append(" ").append(*alias);
  }
  std::memcpy(names, list.c_str(), list.size() + 1);
  return 0;
}

// --- VNXnet stand-in -------------------------------------------------------
//
// A node is a folder below the configured folder, an object a socket file in
// it. The nodes file ("nodes" in the configured folder) names the nodes, one
// "NAME area.number" a line. Each direction of a link starts with one
// handshake packet: "VNXH", the optional data (20 bytes) and the sender's
// node address (2 bytes). The connecting side sends its own (the connect
// data) at once; the accepting side sends its own with its first message
// (confirmation) or when it closes after setting disconnect data
// (rejection, status 1).
//
// A stream socket (family 4) is a local-domain stream socket; its connecting
// side starts the stream with "VNXS" and its node address (2 bytes), which
// the accept takes, and nothing else of the stream is the stand-in's.

constexpr char kHandshakeMagic[4] = {'V', 'N', 'X', 'H'};
constexpr size_t kHandshakeSize = 26;
constexpr char kStreamMagic[4] = {'V', 'N', 'X', 'S'};
constexpr size_t kStreamHelloSize = 6;
// How long an accept waits for what the connecting side sends first.
constexpr int kHelloWaitMs = 2000;

struct VnpNode {
  std::string name;
  uint16_t address = 0;
};

struct VnpSocket {
  bool connector = false;
  bool sent_handshake = false;
  bool got_handshake = false;
  knl_vnp_optdata_t out = {};   // connect data (connector) or disconnect data (acceptor)
  knl_vnp_optdata_t in = {};    // what the peer's handshake brought
  uint16_t peer_address = 0;
  bool rejected = false;
  bool reject_taken = false;  // the connector has been handed the disconnect data
  bool stream = false;        // a stream socket (family 4)
  bool bound = false;
  knl_vnp_sockaddr_t name = {};  // the address it was bound to
  std::string path;              // its socket file, and the process that made it
  pid_t binder = 0;
};

std::mutex g_vnp_mutex;
std::map<int, VnpSocket> g_vnp_sockets;
std::map<std::string, VnpNode> g_vnp_nodes;  // by upper-case name
std::string g_vnp_dir;
std::string g_vnp_local;
uint16_t g_vnp_local_address = 0;
knl_vnp_nodeent_t g_vnp_entry;
uint8_t g_vnp_entry_addr[2];
std::string g_vnp_entry_name;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The nodes file names at most 64 areas of 1024 nodes: far less than this.
constexpr size_t kMaxVnpNodesBytes = 4u << 20;

void LoadVnpNodes() {
  g_vnp_nodes.clear();
  // Read only when it is a regular file within the bound: a pipe, a device
  // or a file without end put in its place is not waited on.
  std::string text;
  const platform::ReadFileStatus read = platform::ReadRegularFile(g_vnp_dir + "/nodes", kMaxVnpNodesBytes, &text);
  if (read != platform::ReadFileStatus::kOk && read != platform::ReadFileStatus::kNotFound) {
    ERR_TRACE(env_sbs_knl, "VNXnet nodes file %s/nodes not read: %s", g_vnp_dir.c_str(),
              platform::ReadFileStatusText(read));
    text.clear();
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name, addr;
    if (!(words >> name >> addr)) continue;
    unsigned area = 0, number = 0;
    if (std::sscanf(addr.c_str(), "%u.%u", &area, &number) != 2 || area > 63 || number > 1023) continue;
    VnpNode n{Upper(name), static_cast<uint16_t>(area * 1024 + number)};
    g_vnp_nodes[n.name] = n;
  }
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  std::string shortname = host;
  if (auto dot = shortname.find('.'); dot != std::string::npos) shortname.resize(dot);
  g_vnp_local = Upper(shortname);
  auto it = g_vnp_nodes.find(g_vnp_local);
  g_vnp_local_address = it == g_vnp_nodes.end() ? 0 : it->second.address;
}

VnpSocket* Vnp(int s) {
  auto it = g_vnp_sockets.find(s);
  return it == g_vnp_sockets.end() ? nullptr : &it->second;
}

bool VnpPath(const knl_vnp_sockaddr_t* a, const std::string& node, std::string& path) {
  std::string obj;
  if (a->objnamel == 0) obj = "#" + std::to_string(a->objnum);
  else obj.assign(a->objname, a->objname + std::min<size_t>(a->objnamel, sizeof a->objname));
  for (char c : obj)
    if (c == '/' || c == '\0') return false;
  if (node.empty() || node.find('/') != std::string::npos || node[0] == '.') return false;
  path = g_vnp_dir + "/" + node + "/" + Upper(obj);
  return path.size() < sizeof(sockaddr_un{}.sun_path);
}

std::string VnpNodeOf(const knl_vnp_sockaddr_t* a) {
  if (a->node_len == 0) return g_vnp_local;
  uint16_t addr;
  std::memcpy(&addr, a->node_addr, 2);
  if (addr == g_vnp_local_address) return g_vnp_local;
  for (auto& [name, n] : g_vnp_nodes)
    if (n.address == addr) return name;
  return "";
}

bool SendHandshake(int s, VnpSocket& v, uint16_t status) {
  uint8_t pkt[kHandshakeSize];
  knl_vnp_optdata_t d = v.out;
  d.opt_status = status;
  std::memcpy(pkt, kHandshakeMagic, 4);
  std::memcpy(pkt + 4, &d, sizeof d);
  std::memcpy(pkt + 24, &g_vnp_local_address, 2);
  v.sent_handshake = true;
  return send(s, pkt, sizeof pkt, MSG_NOSIGNAL) == static_cast<long>(sizeof pkt);
}

// Takes the peer's handshake when it is there (waiting up to `wait_ms`):
// false when none came.
bool TakeHandshake(int s, VnpSocket& v, int wait_ms) {
  if (v.got_handshake) return true;
  struct pollfd p = {s, POLLIN, 0};
  if (poll(&p, 1, wait_ms) <= 0) return false;
  uint8_t pkt[kHandshakeSize + 1];
  long n = recv(s, pkt, sizeof pkt, MSG_DONTWAIT);
  if (n != static_cast<long>(kHandshakeSize) || std::memcmp(pkt, kHandshakeMagic, 4) != 0) {
    v.got_handshake = true;
    v.rejected = true;  // a peer that does not speak the handshake
    return true;
  }
  std::memcpy(&v.in, pkt + 4, sizeof v.in);
  if (v.in.opt_optl > sizeof v.in.opt_data) v.in.opt_optl = sizeof v.in.opt_data;
  std::memcpy(&v.peer_address, pkt + 24, 2);
  v.got_handshake = true;
  v.rejected = v.in.opt_status != 0;
  return true;
}

const char* VnpGetnodename() { return g_vnp_local.c_str(); }
int VnpGetnodeadd(uint16_t* len, uint8_t* addr) {
  *len = 2;
  std::memset(addr, 0, 20);
  std::memcpy(addr, &g_vnp_local_address, 2);
  return 0;
}
const knl_vnp_nodeent_t* Entry(const VnpNode& n) {
  g_vnp_entry_name = n.name;
  std::memcpy(g_vnp_entry_addr, &n.address, 2);
  g_vnp_entry = knl_vnp_nodeent_t{g_vnp_entry_name.c_str(), 0, 2, g_vnp_entry_addr, nullptr, {}};
  return &g_vnp_entry;
}
const knl_vnp_nodeent_t* VnpGetnodebyname(const char* name) {
  auto it = g_vnp_nodes.find(Upper(name ? name : ""));
  return it == g_vnp_nodes.end() ? nullptr : Entry(it->second);
}
const knl_vnp_nodeent_t* VnpGetnodebyaddr(const uint8_t* addr, int len, int) {
  if (len < 2) return nullptr;
  uint16_t a;
  std::memcpy(&a, addr, 2);
  for (auto& [name, n] : g_vnp_nodes)
    if (n.address == a) return Entry(n);
  return nullptr;
}
int VnpEof(int) { return 0; }

// "NODE\"number=NAME\"": the node by its name (the local one or one of the
// nodes file), an object number of 0 to 255 and a name of 1 to 16 bytes.
constexpr size_t kMaxNodeName = 64;

int VnpNodespec(const char* spec, knl_vnp_sockaddr_t* out) {
  if (!spec || !out) return Fail(EINVAL);
  const char* quote = static_cast<const char*>(std::memchr(spec, '"', strnlen(spec, kMaxNodeName + 1)));
  if (!quote || quote == spec) return Fail(EINVAL);
  const std::string node = Upper(std::string(spec, quote));
  const char* p = quote + 1;
  unsigned number = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9' && digits < 3; ++p, ++digits) number = number * 10 + static_cast<unsigned>(*p - '0');
  if (digits == 0 || number > 255 || *p != '=') return Fail(EINVAL);
  const char* name = p + 1;
  const char* end = static_cast<const char*>(std::memchr(name, '"', strnlen(name, sizeof out->objname + 1)));
  if (!end || end == name || end[1] != '\0') return Fail(EINVAL);
  knl_vnp_sockaddr_t a = {};
  a.family = KNL_AF_VNXNET_STREAM;
  a.objnum = static_cast<uint8_t>(number);
  a.objnamel = static_cast<uint16_t>(end - name);
  std::memcpy(a.objname, name, a.objnamel);
  uint16_t address = 0;
  std::lock_guard<std::mutex> g(g_vnp_mutex);
  if (node == g_vnp_local) {
    address = g_vnp_local_address;
  } else {
    auto it = g_vnp_nodes.find(node);
    if (it == g_vnp_nodes.end()) return Fail(EHOSTUNREACH);
    address = it->second.address;
  }
  a.node_len = 2;
  std::memcpy(a.node_addr, &address, 2);
  *out = a;
  return 0;
}

// A VNXnet socket's own address: the one it was bound to.
int PosixGetsockname(int s, void* addr, unsigned* len) {
  {
    std::lock_guard<std::mutex> g(g_vnp_mutex);
    if (VnpSocket* v = Vnp(s)) {
      if (!v->bound || *len < sizeof(knl_vnp_sockaddr_t)) return Fail(EINVAL);
      std::memcpy(addr, &v->name, sizeof v->name);
      *len = sizeof v->name;
      return 0;
    }
  }
  return PosixGetsocknameOf(s, addr, len);
}

int PosixSocket(int family, int type, int protocol) {
  if (family == KNL_AF_VNXNET) {
    if (g_vnp_dir.empty() || type != KNL_VNP_SOCK_SEQPACKET || protocol != KNL_VNP_PROTO) return Fail(EAFNOSUPPORT);
    int s = Check(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (s >= 0) {
      std::lock_guard<std::mutex> g(g_vnp_mutex);
      g_vnp_sockets[s] = VnpSocket{};
    }
    return s;
  }
  if (family == KNL_AF_VNXNET_STREAM) {
    if (g_vnp_dir.empty() || type != KNL_VNP_SOCK_STREAM || protocol != 0) return Fail(EAFNOSUPPORT);
    int s = Check(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (s >= 0) {
      std::lock_guard<std::mutex> g(g_vnp_mutex);
      VnpSocket v;
      v.stream = true;
      g_vnp_sockets[s] = v;
    }
    return s;
  }
  return Check(socket(family, type | SOCK_CLOEXEC, protocol));
}

int PosixBind(int s, const void* addr, unsigned len) {
  std::lock_guard<std::mutex> g(g_vnp_mutex);
  if (VnpSocket* v = Vnp(s)) {
    if (len < sizeof(knl_vnp_sockaddr_t)) return Fail(EINVAL);
    std::string path;
    if (!VnpPath(static_cast<const knl_vnp_sockaddr_t*>(addr), g_vnp_local, path)) return Fail(EINVAL);
    mkdir((g_vnp_dir + "/" + g_vnp_local).c_str(), 0700);
    sockaddr_un un = {};
    un.sun_family = AF_UNIX;
    std::strncpy(un.sun_path, path.c_str(), sizeof un.sun_path - 1);
    // A socket file left by an ended process is taken over; a live one
    // answers a connect (or is busy, or is of the other type) and keeps its
    // name. The probe does not wait for a busy listener.
    int probe = socket(AF_UNIX, (v->stream ? SOCK_STREAM : SOCK_SEQPACKET) | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe >= 0) {
      const bool live = connect(probe, reinterpret_cast<sockaddr*>(&un), sizeof un) == 0 || errno == EAGAIN ||
                        errno == EPROTOTYPE;
      close(probe);
      if (live) return Fail(EADDRINUSE);
      unlink(path.c_str());
    }
    const int rc = Check(bind(s, reinterpret_cast<sockaddr*>(&un), sizeof un));
    if (rc == 0) {
      v->bound = true;
      std::memcpy(&v->name, addr, sizeof v->name);
      v->path = path;
      v->binder = getpid();
    }
    return rc;
  }
  return Check(bind(s, static_cast<const sockaddr*>(addr), len));
}

// A stream connect: a listener whose queue is full is tried again for a
// while, never waited on for good, and no other socket call waits with it.
int VnpStreamConnect(int s, const std::string& path, uint16_t peer_address) {
  sockaddr_un un = {};
  un.sun_family = AF_UNIX;
  std::strncpy(un.sun_path, path.c_str(), sizeof un.sun_path - 1);
  const int flags = fcntl(s, F_GETFL);
  if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) return Fail(errno);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHelloWaitMs);
  int rc;
  while ((rc = connect(s, reinterpret_cast<sockaddr*>(&un), sizeof un)) != 0 && errno == EAGAIN &&
         std::chrono::steady_clock::now() < until)
    poll(nullptr, 0, 10);
  const int e = errno;
  fcntl(s, F_SETFL, flags);
  if (rc != 0) return Fail(e == ENOENT || e == EPROTOTYPE ? ECONNREFUSED : e);
  uint8_t hello[kStreamHelloSize];
  std::memcpy(hello, kStreamMagic, 4);
  {
    std::lock_guard<std::mutex> g(g_vnp_mutex);
    if (VnpSocket* v = Vnp(s)) {
      v->connector = true;
      v->peer_address = peer_address;
    }
    std::memcpy(hello + 4, &g_vnp_local_address, 2);
  }
  if (send(s, hello, sizeof hello, MSG_NOSIGNAL) != static_cast<long>(sizeof hello)) return Fail(errno);
  return 0;
}

// A connect on a blocking socket waits for its peer at most
// knl_ws_connect_wait_ms: a listener that takes nothing (its queue full, its
// process stuck) would otherwise hold the caller for as long as the system
// retries (TCP), or for good (a local-domain socket). A socket the caller
// made non-blocking is left to the caller's own wait.
int BoundedConnect(int s, const sockaddr* addr, socklen_t len) {
  const int flags = fcntl(s, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK) != 0) return Check(connect(s, addr, len));
  if (fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) return Fail(errno);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(knl_ws_connect_wait_ms, 0));
  auto left_ms = [&until] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
  };
  int rc = connect(s, addr, len);
  int e = rc == 0 ? 0 : errno;
  // A local-domain listener whose queue is full refuses at once: ask again.
  while (rc != 0 && e == EAGAIN && left_ms() > 0) {
    poll(nullptr, 0, std::min(10, left_ms()));
    rc = connect(s, addr, len);
    e = rc == 0 ? 0 : errno;
  }
  if (rc != 0 && (e == EINPROGRESS || e == EINTR)) {
    pollfd p = {s, POLLOUT, 0};
    int n;
    while ((n = poll(&p, 1, left_ms())) < 0 && errno == EINTR) {
    }
    if (n == 0) {
      e = ETIMEDOUT;
    } else {
      int err = 0;
      socklen_t l = sizeof err;
      if (n < 0 || getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &l) != 0) err = errno;
      rc = err == 0 ? 0 : -1;
      e = err;
    }
  } else if (rc != 0 && e == EAGAIN) {
    e = ETIMEDOUT;
  }
  fcntl(s, F_SETFL, flags);
  return rc == 0 ? 0 : Fail(e);
}

int PosixConnect(int s, const void* addr, unsigned len) {
  std::string stream_path;
  uint16_t stream_peer = 0;
  {
    std::lock_guard<std::mutex> g(g_vnp_mutex);
    if (VnpSocket* v = Vnp(s); v && v->stream) {
      if (len < sizeof(knl_vnp_sockaddr_t)) return Fail(EINVAL);
      auto* a = static_cast<const knl_vnp_sockaddr_t*>(addr);
      if (!VnpPath(a, VnpNodeOf(a), stream_path)) return Fail(EHOSTUNREACH);
      std::memcpy(&stream_peer, a->node_addr, 2);
    }
  }
  if (!stream_path.empty()) return VnpStreamConnect(s, stream_path, stream_peer);
  std::lock_guard<std::mutex> g(g_vnp_mutex);
  if (VnpSocket* v = Vnp(s)) {
    if (len < sizeof(knl_vnp_sockaddr_t)) return Fail(EINVAL);
    auto* a = static_cast<const knl_vnp_sockaddr_t*>(addr);
    std::string path;
    if (!VnpPath(a, VnpNodeOf(a), path)) return Fail(EHOSTUNREACH);
    sockaddr_un un = {};
    un.sun_family = AF_UNIX;
    std::strncpy(un.sun_path, path.c_str(), sizeof un.sun_path - 1);
    int rc = connect(s, reinterpret_cast<sockaddr*>(&un), sizeof un);
    if (rc < 0 && errno != EINPROGRESS && errno != EAGAIN) return Fail(errno == ENOENT ? ECONNREFUSED : errno);
    v->connector = true;
    std::memcpy(&v->peer_address, a->node_addr, 2);
    if (!SendHandshake(s, *v, 0)) return Fail(errno);
    return 0;
  }
  return BoundedConnect(s, static_cast<const sockaddr*>(addr), static_cast<socklen_t>(len));
}

// What the connecting side of a stream sends first: its node address, or
// false when "VNXS" and the address did not come within the wait.
bool TakeStreamHello(int c, uint16_t* address) {
  uint8_t hello[kStreamHelloSize];
  size_t have = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHelloWaitMs);
  while (have < sizeof hello) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    struct pollfd p = {c, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    // Only the hello's own bytes: what follows is the stream's.
    const long n = recv(c, hello + have, sizeof hello - have, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
    if (n > 0) have += static_cast<size_t>(n);
  }
  if (std::memcmp(hello, kStreamMagic, 4) != 0) return false;
  std::memcpy(address, hello + 4, 2);
  return true;
}

int PosixAccept(int s, void* addr, unsigned* len) {
  bool vnp, stream = false;
  {
    std::lock_guard<std::mutex> g(g_vnp_mutex);
    const VnpSocket* l = Vnp(s);
    vnp = l != nullptr;
    stream = l && l->stream;
  }
  if (vnp) {
    int c = Check(accept4(s, nullptr, nullptr, SOCK_CLOEXEC));
    if (c < 0) return c;
    // The connector sends its handshake right after connecting. The wait
    // for it holds no lock: a silent peer stalls only this accept, never
    // the other sockets' calls.
    VnpSocket v;
    v.stream = stream;
    if (stream ? !TakeStreamHello(c, &v.peer_address) : !TakeHandshake(c, v, kHelloWaitMs) || v.rejected) {
      close(c);
      return Fail(ECONNABORTED);
    }
    {
      std::lock_guard<std::mutex> g(g_vnp_mutex);
      g_vnp_sockets[c] = v;
    }
    if (addr && len && *len >= sizeof(knl_vnp_sockaddr_t)) {
      knl_vnp_sockaddr_t a = {};
      a.family = stream ? KNL_AF_VNXNET_STREAM : KNL_AF_VNXNET;
      a.node_len = 2;
      std::memcpy(a.node_addr, &v.peer_address, 2);
      std::memcpy(addr, &a, sizeof a);
      *len = sizeof a;
    }
    return c;
  }
  socklen_t l = len ? *len : 0;
  int c = Check(accept4(s, static_cast<sockaddr*>(addr), len ? &l : nullptr, SOCK_CLOEXEC));
  if (len) *len = l;
  return c;
}

long PosixRecv(int s, void* buf, size_t len, int flags) {
  {
    std::lock_guard<std::mutex> g(g_vnp_mutex);
    if (VnpSocket* v = Vnp(s); v && !v->stream) {
      if (flags & MSG_OOB) return Fail(EWOULDBLOCK);
      if (!v->got_handshake && !TakeHandshake(s, *v, 0)) return Fail(EWOULDBLOCK);
      if (v->rejected) {
        // A refused connect ends with the acceptor's disconnect data (its
        // reason), read once in place of a message; then the link is over.
        if (!v->connector || v->reject_taken || v->in.opt_optl == 0 || (flags & MSG_PEEK)) return 0;
        v->reject_taken = true;
        size_t n = std::min<size_t>(len, v->in.opt_optl);
        std::memcpy(buf, v->in.opt_data, n);
        return static_cast<long>(n);
      }
    }
  }
  return Check(recv(s, buf, len, flags));
}

// A VNXnet socket's handshake goes first; false when it failed.
bool HandshakeSent(int s) {
  std::lock_guard<std::mutex> g(g_vnp_mutex);
  if (VnpSocket* v = Vnp(s); v && !v->stream) {
    if (!v->sent_handshake) {
      v->out = knl_vnp_optdata_t{};
      if (!SendHandshake(s, *v, 0)) return false;
    }
  }
  return true;
}

long PosixSend(int s, const void* buf, size_t len, int flags) {
  if (!HandshakeSent(s)) return Fail(errno);
  return Check(send(s, buf, len, flags | MSG_NOSIGNAL));
}

long PosixSendv(int s, const struct iovec* pieces, int count, int flags) {
  if (!HandshakeSent(s)) return Fail(errno);
  msghdr m{};
  m.msg_iov = const_cast<struct iovec*>(pieces);
  m.msg_iovlen = static_cast<size_t>(count);
  return Check(sendmsg(s, &m, flags | MSG_NOSIGNAL));
}

int PosixClose(int s) {
  {
    std::lock_guard<std::mutex> g(g_vnp_mutex);
    if (VnpSocket* v = Vnp(s)) {
      if (!v->stream && !v->sent_handshake && v->out.opt_optl > 0) SendHandshake(s, *v, 1);
      // A stream listener's name goes with it, but not with a copy of it
      // that a child process closes.
      if (v->stream && v->bound && v->binder == getpid()) unlink(v->path.c_str());
      g_vnp_sockets.erase(s);
    }
  }
  return Check(close(s));
}

int PosixSetsockopt(int s, int level, int option, const void* value, unsigned len) {
  {
    std::lock_guard<std::mutex> g(g_vnp_mutex);
    if (VnpSocket* v = Vnp(s)) {
      if (level != KNL_VNP_SOL) return 0;  // buffer sizes and the like
      if (v->stream) return Fail(EINVAL);  // no optional data on a stream
      if (option == KNL_VNP_OPTDATA || option == KNL_VNP_DISDATA) {
        if (!value || len < 4) return Fail(EINVAL);
        knl_vnp_optdata_t d = {};
        std::memcpy(&d, value, std::min<size_t>(len, sizeof d));
        if (d.opt_optl > sizeof d.opt_data) return Fail(EINVAL);
        v->out = d;
      }
      return 0;
    }
  }
  return Check(setsockopt(s, level, option, value, len));
}

int PosixGetsockopt(int s, int level, int option, void* value, unsigned* len) {
  {
    std::lock_guard<std::mutex> g(g_vnp_mutex);
    VnpSocket* v = Vnp(s);
    if (v && v->stream && level == SOL_SOCKET && option == SO_PEERCRED) {
      // The process at the other end (a stream's peer is on this machine).
      socklen_t l = *len;
      int rc = Check(getsockopt(s, level, option, value, &l));
      *len = l;
      return rc;
    }
    if (v) {
      if (level != KNL_VNP_SOL || v->stream) return Fail(EINVAL);
      if (option == KNL_VNP_OPTDATA) {
        if (*len < sizeof(knl_vnp_optdata_t)) return Fail(EINVAL);
        knl_vnp_optdata_t d = {};
        if (v->connector) {
          // The acceptor's answer, when it is there: its confirmation data,
          // or the disconnect data of a refusal (status 1).
          if (TakeHandshake(s, *v, 0)) {
            d = v->in;
            v->reject_taken = v->rejected && d.opt_optl > 0;
          }
        } else {
          d = v->in;
        }
        std::memcpy(value, &d, sizeof d);
        *len = sizeof d;
        return 0;
      }
      return Fail(EINVAL);  // no link information: an empty receive is the end
    }
  }
  socklen_t l = *len;
  int rc = Check(getsockopt(s, level, option, value, &l));
  *len = l;
  return rc;
}

int PosixGetpeername(int s, void* addr, unsigned* len) {
  {
    std::lock_guard<std::mutex> g(g_vnp_mutex);
    if (VnpSocket* v = Vnp(s)) {
      if (*len < sizeof(knl_vnp_sockaddr_t)) return Fail(EINVAL);
      knl_vnp_sockaddr_t a = {};
      a.family = v->stream ? KNL_AF_VNXNET_STREAM : KNL_AF_VNXNET;
      a.node_len = 2;
      std::memcpy(a.node_addr, &v->peer_address, 2);
      std::memcpy(addr, &a, sizeof a);
      *len = sizeof a;
      return 0;
    }
  }
  socklen_t l = *len;
  int rc = Check(getpeername(s, static_cast<sockaddr*>(addr), &l));
  *len = l;
  return rc;
}

}  // namespace

extern "C" {

knl_ws_table_t knl_ws = {};
int knl_ws_connect_wait_ms = 10000;

int knl_ws_vnxnet_in_catalogue(void) {
  const char* dir = std::getenv("QBX_VNXNET_DIR");
  struct stat st;
  return dir && *dir && stat(dir, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

void knl_ws_load(void) {
  knl_ws = knl_ws_table_t{PosixSocket,     PosixBind,       PosixConnect,     PosixListen,     PosixAccept,
                          PosixRecv,       PosixSend,       PosixSendv,       PosixClose,       PosixSetsockopt, PosixGetsockopt,
                          PosixGetpeername, PosixGetsockname, PosixIoctl,     PosixGethostname, PosixGethostbyname,
                          PosixGethostbyaddr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  std::lock_guard<std::mutex> g(g_vnp_mutex);
  g_vnp_dir.clear();
  if (knl_ws_vnxnet_in_catalogue()) {
    g_vnp_dir = std::getenv("QBX_VNXNET_DIR");
    LoadVnpNodes();
    knl_ws.getnodename_hs = VnpGetnodename;
    knl_ws.getnodeadd_hs = VnpGetnodeadd;
    knl_ws.getnodebyname_hs = VnpGetnodebyname;
    knl_ws.getnodebyaddr_hs = VnpGetnodebyaddr;
    knl_ws.vnet_eof_hs = VnpEof;
    knl_ws.nodespec_hs = VnpNodespec;
  }
}

int knl_ws_error(int e) {
  switch (e) {
    case 0: return 0;
    case EINTR: return KNL_WSAEINTR;
    case EBADF: return KNL_WSAEBADF;
    case EACCES: case EPERM: return KNL_WSAEACCES;
    case EFAULT: return KNL_WSAEFAULT;
    case EINVAL: return KNL_WSAEINVAL;
    case EMFILE: case ENFILE: return KNL_WSAEMFILE;
    case EAGAIN: return KNL_WSAEWOULDBLOCK;
    case EINPROGRESS: return KNL_WSAEINPROGRESS;
    case EALREADY: return KNL_WSAEALREADY;
    case ENOTSOCK: return KNL_WSAENOTSOCK;
    case EMSGSIZE: return KNL_WSAEMSGSIZE;
    case EAFNOSUPPORT: case EPROTONOSUPPORT: return KNL_WSAEAFNOSUPPORT;
    case EADDRINUSE: return KNL_WSAEADDRINUSE;
    case ENETUNREACH: return KNL_WSAENETUNREACH;
    case ENETRESET: return KNL_WSAENETRESET;
    case ECONNABORTED: return KNL_WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return KNL_WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return KNL_WSAENOBUFS;
    case ENOTCONN: return KNL_WSAENOTCONN;
    case ETIMEDOUT: return KNL_WSAETIMEDOUT;
    case ECONNREFUSED: case ENOENT: return KNL_WSAECONNREFUSED;
    case EHOSTUNREACH: return KNL_WSAEHOSTUNREACH;
    default: return e;
  }
}

int knl_get_errno(void) { return t_last_error; }
void knl_set_errno(int errno_to_restore) { t_last_error = errno_to_restore; }

const char* knl_sys_err(void) {
  static char text[200];
  int e = t_last_error;
  const char* what = "unknown errno";
  static const struct { int ws; int posix; } kBack[] = {
      {KNL_WSAEWOULDBLOCK, EAGAIN}, {KNL_WSAEINPROGRESS, EINPROGRESS}, {KNL_WSAEADDRINUSE, EADDRINUSE},
      {KNL_WSAECONNRESET, ECONNRESET}, {KNL_WSAECONNREFUSED, ECONNREFUSED}, {KNL_WSAEHOSTUNREACH, EHOSTUNREACH},
      {KNL_WSAENETUNREACH, ENETUNREACH}, {KNL_WSAETIMEDOUT, ETIMEDOUT}, {KNL_WSAEINVAL, EINVAL},
      {KNL_WSAEBADF, EBADF}, {KNL_WSAENOTCONN, ENOTCONN}, {KNL_WSAEAFNOSUPPORT, EAFNOSUPPORT},
      {KNL_WSAEMSGSIZE, EMSGSIZE}, {KNL_WSAENOBUFS, ENOBUFS}, {KNL_WSAEACCES, EACCES},
      {KNL_WSAEINTR, EINTR}, {KNL_WSAEFAULT, EFAULT}, {KNL_WSAEMFILE, EMFILE},
      {KNL_WSAEALREADY, EALREADY}, {KNL_WSAENOTSOCK, ENOTSOCK}, {KNL_WSAENETRESET, ENETRESET},
      {KNL_WSAECONNABORTED, ECONNABORTED}};
  for (auto& b : kBack)
    if (b.ws == e) what = std::strerror(b.posix);
  if (e > 0 && e < 200) what = std::strerror(e);
  std::snprintf(text, sizeof text, "(%d: %s)", e, what);
  return text;
}

}  // extern "C"
