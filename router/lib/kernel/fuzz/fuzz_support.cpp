#include "router/lib/kernel/fuzz/fuzz_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/tim.h"
#include "platform/testing/fuzz_folder.h"

namespace kernel_fuzz {

void Start() {
  static bool started = false;
  if (started) return;
  started = true;
  signal(SIGPIPE, SIG_IGN);
  setenv("WINDIR", platform::fuzz::Folder("qbx-kernel-fuzz-").c_str(), 1);
  env_all_first_calls();
}

int SendAndShutdown(uint16_t port, const uint8_t* data, size_t size) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  size_t sent = 0;
  while (sent < size) {
    long n = send(s, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  shutdown(s, SHUT_WR);
  return s;
}

void PumpUntilClosed(int s) {
  if (s < 0) return;
  char buf[256];
  for (int idle = 0; idle < 50;) {
    evt_dispatch();
    tim_dispatch();
    if (knl_io_poll(2) <= 0) ++idle;
    long n = recv(s, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) break;
  }
  close(s);
  for (int i = 0; i < 5; ++i) {  // the closing events and the handles' release
    evt_dispatch();
    knl_io_poll(0);
  }
  evt_dispatch();
}

}  // namespace kernel_fuzz
