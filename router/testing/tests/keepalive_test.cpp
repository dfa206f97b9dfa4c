// The command server's keep-alive of the network daemon: a daemon that is
// gone is started again as "qbx qbxd", unless QBX_NO_QBXD is set or it was
// ended for good.
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_proc.h"

namespace {

#define CHECK(cond)                                                                    \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);    \
      return 1;                                                                        \
    }                                                                                  \
  } while (0)

bool LoopbackUp() {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  struct ifreq ifr = {};
  std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
  ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
  ok = ok && ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
  close(s);
  return ok;
}

// The daemon's recorded pid once a live daemon has published it, else 0.
uint32_t WaitForDaemon(uint32_t not_this, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    char rec[80] = "";
    env_prm_get_parameter_for_group("qbxd", "QBXD_PID", rec, sizeof rec);
    uint32_t pid = static_cast<uint32_t>(std::strtoul(rec, nullptr, 10));
    if (pid && pid != not_this && knl_shmem_pid_exist(pid, rec)) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

void KillAndWait(uint32_t pid) {
  kill(static_cast<pid_t>(pid), SIGKILL);
  for (int i = 0; i < 200 && knl_pid_exists(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int KeepAlive() {
  if (unshare(CLONE_NEWNET) != 0 || !LoopbackUp()) return 2;
  platform::testing::ScopedWindowsDir windir;
  setenv("PATH", (std::string(QBX_BIN_DIR) + ":/usr/bin:/bin").c_str(), 1);
  env_all_first_calls();
  knl_net_check_qbxd_alive();
  uint32_t first = WaitForDaemon(0, 10);
  CHECK(first != 0);
  KillAndWait(first);
  knl_net_check_qbxd_alive();
  uint32_t second = WaitForDaemon(first, 10);
  CHECK(second != 0);
  // Ended for good: not started again by this process's keep-alive.
  knl_net_make_qbxd_dead(1);
  for (int i = 0; i < 200 && knl_pid_exists(second); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  CHECK(!knl_pid_exists(second));
  knl_net_check_qbxd_alive();
  CHECK(WaitForDaemon(second, 0.5) == 0);
  // QBX_NO_QBXD keeps the keep-alive from starting one.
  knl_net_make_qbxd_dead(0);
  setenv("QBX_NO_QBXD", "1", 1);
  knl_net_check_qbxd_alive();
  CHECK(WaitForDaemon(second, 0.5) == 0);
  return 0;
}

TEST(NetworkDaemonKeepAlive, RestartsTheDaemonByProgramName) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace of its own (the daemon's port is fixed)";
  pid_t child = fork();
  if (child == 0) _exit(KeepAlive());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
