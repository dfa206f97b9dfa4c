// Runs work in several child processes at once, for tests of what two
// processes do to the same files.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace platform::testing {

// Forks `count` children; child i runs `work(i)` and ends with 0 when it
// answered true. Waits for all; answers how many failed or could not start.
inline int RunInChildProcesses(int count, const std::function<bool(int)>& work) {
  std::vector<pid_t> children;
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    pid_t pid = ::fork();
    if (pid < 0) {
      ++failed;
      continue;
    }
    if (pid == 0) ::_exit(work(i) ? 0 : 1);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed;
}

}  // namespace platform::testing
