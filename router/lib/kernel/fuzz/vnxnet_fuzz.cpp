// The VNXnet stand-in against what others write: its nodes file (names and
// area.number addresses, a line each) and the handshake packet that starts
// each direction of a link, as a peer sends it to an accepting socket and
// in answer to a connecting one; the same bytes as what a peer sends first
// on a stream it connects (IPC), and as a node specification to resolve.
// The input is the length of the nodes file (two bytes), the nodes file,
// then the peer's packet.
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/text.h"
#include "router/lib/kernel/knl_sock.h"
#include "platform/testing/fuzz_folder.h"

namespace {

const std::string& Folder() {
  static const std::string& folder = [] () -> const std::string& {
    const std::string& dir = platform::fuzz::Folder("vnxnet_fuzz.");
    ::setenv("QBX_VNXNET_DIR", dir.c_str(), 1);
    return dir;
  }();
  return folder;
}

knl_vnp_sockaddr_t Object(const char* name) {
  knl_vnp_sockaddr_t a = {};
  a.family = KNL_AF_VNXNET;
  a.objnamel = static_cast<uint16_t>(std::strlen(name));
  std::memcpy(a.objname, name, a.objnamel);
  return a;
}

// A raw peer: connects to the object's socket file, or is accepted on it.
int RawSocket() { return ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0); }

sockaddr_un ObjectPath(const char* object) {
  sockaddr_un un = {};
  un.sun_family = AF_UNIX;
  const char* local = knl_ws.getnodename_hs ? knl_ws.getnodename_hs() : "";
  const std::string path = Folder() + "/" + local + "/" + object;
  std::strncpy(un.sun_path, path.c_str(), sizeof un.sun_path - 1);
  return un;
}

void Queries(const std::string& nodes) {
  uint16_t len = 0;
  uint8_t addr[20] = {};
  if (knl_ws.getnodeadd_hs) knl_ws.getnodeadd_hs(&len, addr);
  // Every first word of the file as a node name, and a few addresses.
  for (std::size_t at = 0; at < nodes.size() && at < 4096;) {
    std::size_t end = nodes.find_first_of(" \t\n", at);
    const std::string word = nodes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!word.empty() && knl_ws.getnodebyname_hs) knl_ws.getnodebyname_hs(word.c_str());
    at = nodes.find('\n', at);
    if (at == std::string::npos) break;
    ++at;
  }
  for (uint16_t a : {uint16_t{0}, uint16_t{1025}, uint16_t{65535}}) {
    uint8_t bytes[2];
    std::memcpy(bytes, &a, 2);
    if (knl_ws.getnodebyaddr_hs) knl_ws.getnodebyaddr_hs(bytes, 2, KNL_AF_VNXNET);
  }
}

// A peer connects and sends `packet` first (the handshake of a sequenced-
// packet object, or what starts a stream); the stand-in accepts (or turns
// it away) and reads what follows.
void AcceptFrom(const std::string& packet, bool stream) {
  const int family = stream ? KNL_AF_VNXNET_STREAM : KNL_AF_VNXNET;
  int listener = stream ? knl_ws.socket_hs(family, KNL_VNP_SOCK_STREAM, 0)
                        : knl_ws.socket_hs(family, KNL_VNP_SOCK_SEQPACKET, KNL_VNP_PROTO);
  if (listener < 0) return;
  const char* object = stream ? "QBX_FUZZ" : "FUZZ";
  knl_vnp_sockaddr_t a = Object(object);
  a.family = static_cast<uint16_t>(family);
  if (knl_ws.bind_hs(listener, &a, sizeof a) == 0 && knl_ws.listen_hs(listener, 1) == 0) {
    int peer = stream ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : RawSocket();
    sockaddr_un un = ObjectPath(object);
    if (peer >= 0 && ::connect(peer, reinterpret_cast<sockaddr*>(&un), sizeof un) == 0) {
      if (!packet.empty()) ::send(peer, packet.data(), packet.size(), MSG_NOSIGNAL);
      ::shutdown(peer, SHUT_WR);
      knl_vnp_sockaddr_t from = {};
      unsigned from_len = sizeof from;
      int c = knl_ws.accept_hs(listener, &from, &from_len);
      if (c >= 0) {
        char buf[64];
        knl_ws.recv_hs(c, buf, sizeof buf, stream ? MSG_DONTWAIT : 0);
        if (!stream) {
          knl_vnp_optdata_t d = {};
          unsigned dl = sizeof d;
          knl_ws.getsockopt_hs(c, KNL_VNP_SOL, KNL_VNP_OPTDATA, &d, &dl);
        }
        knl_ws.closesocket_hs(c);
      }
    }
    if (peer >= 0) ::close(peer);
  }
  knl_ws.closesocket_hs(listener);
}

// The same bytes as a node specification ("NODE\"0=OBJECT\"").
void Resolve(const std::string& spec) {
  if (!knl_ws.nodespec_hs) return;
  knl_vnp_sockaddr_t a = {};
  knl_ws.nodespec_hs(spec.c_str(), &a);
}

// The stand-in connects; the peer accepts and answers with `packet`.
void ConnectTo(const std::string& packet) {
  int listener = RawSocket();
  sockaddr_un un = ObjectPath("PEER");
  ::unlink(un.sun_path);
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&un), sizeof un) != 0 ||
      ::listen(listener, 1) != 0) {
    if (listener >= 0) ::close(listener);
    return;
  }
  int s = knl_ws.socket_hs(KNL_AF_VNXNET, KNL_VNP_SOCK_SEQPACKET, KNL_VNP_PROTO);
  knl_vnp_sockaddr_t a = Object("PEER");
  if (s >= 0 && knl_ws.connect_hs(s, &a, sizeof a) == 0) {
    int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (c >= 0) {
      char hello[64];
      ::recv(c, hello, sizeof hello, MSG_DONTWAIT);
      if (!packet.empty()) ::send(c, packet.data(), packet.size(), MSG_NOSIGNAL);
      ::close(c);
      knl_vnp_optdata_t d = {};
      unsigned dl = sizeof d;
      knl_ws.getsockopt_hs(s, KNL_VNP_SOL, KNL_VNP_OPTDATA, &d, &dl);
      char buf[64];
      knl_ws.recv_hs(s, buf, sizeof buf, MSG_DONTWAIT);
      knl_ws.recv_hs(s, buf, sizeof buf, MSG_DONTWAIT);
    }
  }
  if (s >= 0) knl_ws.closesocket_hs(s);
  ::close(listener);
  ::unlink(un.sun_path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 8192) return 0;
  const std::size_t nodes_size = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
  const std::string nodes(reinterpret_cast<const char*>(data) + 2, nodes_size);
  const std::string packet(reinterpret_cast<const char*>(data) + 2 + nodes_size, size - 2 - nodes_size);
  if (!platform::WriteFileAtomically(Folder() + "/nodes", nodes)) return 0;
  knl_ws_load();
  Queries(nodes);
  AcceptFrom(packet.substr(0, 64), false);
  ConnectTo(packet.substr(0, 64));
  AcceptFrom(packet.substr(0, 64), true);
  Resolve(packet);
  return 0;
}
