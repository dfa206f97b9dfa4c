// Port queries to the network daemon from any peer: one request per
// connection, served on a listener of its own. No input may end the daemon.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/fuzz/fuzz_support.h"
#include "router/lib/kernel/knl_net.h"

namespace {

int g_listener = -1;
uint16_t g_port = 0;

void Listen() {
  g_listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(g_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(g_listener, 10);
  socklen_t len = sizeof a;
  getsockname(g_listener, reinterpret_cast<sockaddr*>(&a), &len);
  g_port = ntohs(a.sin_port);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    kernel_fuzz::Start();
    knlnet_set_qbxd_timeout(1);
    // An object the seed queries find, and the daemon's own record.
    env_prm_set_parameter_for_group("grpA", "ROUTER", "46002 1");
    env_prm_set_parameter_for_group("qbxd", "QBXD_PID", "1 0000000012345678");
    Listen();
    return true;
  }();
  (void)ready;
  int s = kernel_fuzz::SendAndShutdown(g_port, data, size);
  if (s < 0) return 0;
  if (knlnet_qbxd_accept_sync(g_listener) != 1) __builtin_trap();  // one bad request never stops the daemon
  char reply[16];
  while (recv(s, reply, sizeof reply, 0) > 0) {
  }
  close(s);
  return 0;
}
