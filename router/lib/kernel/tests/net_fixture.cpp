#include "router/lib/kernel/tests/net_fixture.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/tim.h"

namespace router_test {

bool Pump(const std::function<bool()>& done, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    evt_dispatch();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    if (!tim_dispatch()) knl_io_poll(20);
  }
}

bool IsRoot() { return geteuid() == 0; }

bool EnterPrivateNetwork() {
  if (unshare(CLONE_NEWNET) != 0) return false;
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return false;
  struct ifreq ifr = {};
  std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
  ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
  ok = ok && ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
  close(s);
  return ok;
}

pid_t StartDaemon() {
  pid_t pid = fork();
  if (pid == 0) {
    // Ends with the process that started it, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    knlnet_set_qbxd_timeout(1);
    knl_net_deliver_name("qbxd");
    _exit(0);
  }
  for (int i = 0; i < 250; ++i) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(net_qbx_port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool up = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    if (up) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return pid;
}

void StopDaemon(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace router_test
