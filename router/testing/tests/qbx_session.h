// Running the qbx command program in a test node and reading what it wrote.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "router/testing/nodes.h"

namespace router_testing {

namespace fs = std::filesystem;

inline std::string Qbx() { return std::string(QBX_BIN_DIR) + "/qbx"; }

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program in node a to its end (at most `seconds`): its output.
inline std::string RunToEnd(TestNodes& nodes, const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                     double seconds = 60) {
  pid_t pid = nodes.Start('a', argv, env);
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return nodes.Output(pid) + "\n(timed out)";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nodes.Output(pid);
}

// The processes running `qbx become <role>` of node a.
inline std::vector<pid_t> RoleProcesses(TestNodes& nodes, const std::string& role) {
  std::vector<pid_t> out;
  std::string windir = "WINDIR=" + (nodes.dir() / "node_a").string();
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmd = ReadFile(e.path() / "cmdline");
    std::string env = ReadFile(e.path() / "environ");
    if (cmd.find(std::string("become") + '\0' + role + '\0') == std::string::npos) continue;
    if (env.find(windir + '\0') == std::string::npos) continue;
    out.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return out;
}

inline bool WaitUntil(const std::function<bool()>& cond, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return cond();
}

// Each text occurs in the output after the one before it.
template <size_t N>
void ExpectInOrder(const std::string& out, const char* const (&expected)[N]) {
  size_t at = 0;
  for (const char* e : expected) {
    size_t found = out.find(e, at);
    EXPECT_NE(found, std::string::npos) << "missing, in order: " << e << "\n--- output:\n" << out;
    if (found != std::string::npos) at = found + 1;
  }
}

// A test with node a ready and its folder.
class QbxCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nodes_.unavailable().empty()) GTEST_SKIP() << nodes_.unavailable();
    home_ = nodes_.dir() / "node_a";
    fs::create_directories(home_);
  }
  TestNodes nodes_;
  fs::path home_;
};

}  // namespace router_testing
