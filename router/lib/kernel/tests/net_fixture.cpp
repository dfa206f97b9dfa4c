#include "router/lib/kernel/tests/net_fixture.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_env.h"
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

}  // namespace router_test
