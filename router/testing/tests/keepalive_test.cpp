// The command server's keep-alive of the network daemon: a daemon that is
// gone is started again as "qbx qbxd" by the path of the qbx beside the
// running program (never through the search path), and the check returns
// once it serves, unless QBX_NO_QBXD is set or it was ended for good; a
// start that fails ends the checking process with the system's reason.
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

// The daemon's recorded pid when a live daemon has published it, else 0.
uint32_t DaemonNow(uint32_t not_this) {
  char rec[80] = "";
  env_prm_get_parameter_for_group("qbxd", "QBXD_PID", rec, sizeof rec);
  uint32_t pid = static_cast<uint32_t>(std::strtoul(rec, nullptr, 10));
  return pid && pid != not_this && knl_shmem_pid_exist(pid, rec) ? pid : 0;
}

// The same, waited for up to `seconds`.
uint32_t WaitForDaemon(uint32_t not_this, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (uint32_t pid = DaemonNow(not_this)) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

void KillAndWait(uint32_t pid) {
  kill(static_cast<pid_t>(pid), SIGKILL);
  for (int i = 0; i < 200 && knl_pid_exists(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Runs the keep-alive check once in a program at `probe` (a command server
// stand-in): its exit code (-1 when it did not exit), and its output and
// errors in `out`.
int CheckFrom(const std::string& probe, std::string* out) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    const struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    execl(probe.c_str(), probe.c_str(), "keepalive", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buf[256];
  long n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int KeepAlive() {
  if (unshare(CLONE_NEWNET) != 0 || !LoopbackUp()) return 2;
  platform::testing::ScopedWindowsDir windir;
  // No qbx on the search path: the daemon is found beside the checker.
  setenv("PATH", "/usr/bin:/bin", 1);
  env_all_first_calls();
  std::string probe = std::string(QBX_BIN_DIR) + "/qbx_probe", out;
  // A check that starts the daemon returns once the daemon serves.
  CHECK(CheckFrom(probe, &out) == 0);
  uint32_t first = DaemonNow(0);
  CHECK(first != 0);
  KillAndWait(first);
  CHECK(CheckFrom(probe, &out) == 0);
  uint32_t second = DaemonNow(first);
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
  unsetenv("QBX_NO_QBXD");
  // A checker without a qbx beside it cannot start the daemon: that ends
  // it, with the first 50 characters of the command line and the system's
  // error; the next check from the right place starts it.
  std::string lonely = windir.path().string() + "/qbx_probe";
  std::error_code ec;
  std::filesystem::copy_file(probe, lonely, ec);
  CHECK(!ec);
  out.clear();
  CHECK(CheckFrom(lonely, &out) != 0);
  const std::string line = (windir.path().string() + "/qbx qbxd").substr(0, 50);
  const std::string said = "QBX exception: MS Windows failed to create process for \"" + line + "\" - GetLastError() = 2\n";
  if (out.find(said) == std::string::npos) std::fprintf(stderr, "expected %s in:\n%s\n", said.c_str(), out.c_str());
  CHECK(out.find(said) != std::string::npos);
  CHECK(out.find("CHECKED") == std::string::npos);
  CHECK(WaitForDaemon(second, 0.5) == 0);
  CHECK(CheckFrom(probe, &out) == 0);
  CHECK(WaitForDaemon(second, 10) != 0);
  knl_net_make_qbxd_dead(1);
  return 0;
}

TEST(NetworkDaemonKeepAlive, RestartsTheDaemonBesideTheCheckingProgram) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace of its own (the daemon's port is fixed)";
  pid_t child = fork();
  if (child == 0) _exit(KeepAlive());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
