#include "router/lib/kernel/tests/kernel_env.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/testing/testing.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/knl.h"

namespace router_test {

namespace {

void ThrowFatal(uint32_t code, const char* text, const char*, unsigned) { throw KnlFatal(code, text); }

platform::testing::ScopedWindowsDir* g_windir = nullptr;

}  // namespace

void StartKernel() {
  if (!g_windir) {
    // Kept for the whole process: the last-call chain runs at exit.
    static platform::testing::ScopedWindowsDir windir;
    g_windir = &windir;
    knl_set_fatal_handler(ThrowFatal);
    env_all_first_calls();
  }
}

const std::filesystem::path& SectionDir() {
  StartKernel();
  return g_windir->path();
}

int RunInChild(int (*child)(void* arg), void* arg) {
  pid_t pid = fork();
  if (pid == 0) {
    int rc = 1;
    try {
      rc = child(arg);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child ended by: %s\n", e.what());
      rc = 99;
    } catch (...) {
      rc = 99;
    }
    _exit(rc);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace router_test
