// Child processes for tests: work run in several forked children at once
// (what two processes do to the same files), and programs run to their end.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char **environ;

namespace platform::testing {

// Forks `count` children; child i runs `work(i)` and ends with 0 when it
// answered true. Waits for all; answers how many failed or could not start.
inline int RunInChildProcesses(int count,
                               const std::function<bool(int)> &work) {
  std::vector<pid_t> children;
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    pid_t pid = ::fork();
    if (pid < 0) {
      ++failed;
      continue;
    }
    if (pid == 0)
      ::_exit(work(i) ? 0 : 1);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
      ++failed;
  }
  return failed;
}

struct ProgramResult {
  int rc = -1; // the exit code; -1 when it did not start or did not exit
  std::string out, err;
};

// How RunProgram runs its program.
struct RunOptions {
  std::filesystem::path
      directory; // where it runs; the test's own folder when empty
  // Set in its environment (replacing a variable of the same name), which
  // is the test's otherwise.
  std::vector<std::pair<std::string, std::string>> environment;
  // Killed when it has not ended after this long (rc -1); zero: no limit.
  std::chrono::milliseconds limit{0};
};

// Starts a program with `arguments` (the program's path first) and does not
// wait for it: its standard output and error go to "program.out" and
// "program.err" in `scratch`. Its process id, or -1 when it did not start.
inline pid_t StartProgram(const std::vector<std::string> &arguments,
                          const std::filesystem::path &scratch,
                          const RunOptions &options) {
  const std::filesystem::path out = scratch / "program.out",
                              err = scratch / "program.err";
  std::vector<std::string> args = arguments;
  std::vector<char *> argv;
  for (auto &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto &[name, value] : options.environment)
      replaced = replaced || entry.rfind(name + "=", 0) == 0;
    if (!replaced)
      env.push_back(entry);
  }
  for (const auto &[name, value] : options.environment)
    env.push_back(name + "=" + value);
  std::vector<char *> envp;
  for (auto &e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!options.directory.empty())
    posix_spawn_file_actions_addchdir_np(&fa, options.directory.c_str());
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  pid_t pid = -1;
  if (args.empty() || posix_spawn(&pid, args[0].c_str(), &fa, nullptr,
                                  argv.data(), envp.data()) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Runs a program with `arguments` (the program's path first) to its end (or
// its limit); its standard output and error go through files in `scratch`
// and come back as text.
inline ProgramResult RunProgram(const std::vector<std::string> &arguments,
                                const std::filesystem::path &scratch,
                                const RunOptions &options) {
  ProgramResult result;
  const pid_t pid = StartProgram(arguments, scratch, options);
  if (pid > 0) {
    int status = 0;
    if (options.limit.count() == 0) {
      waitpid(pid, &status, 0);
    } else {
      const auto deadline = std::chrono::steady_clock::now() + options.limit;
      while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          kill(pid, SIGKILL);
          waitpid(pid, &status, 0);
          status = -1;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    result.rc = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  auto read = [](const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in),
                       std::istreambuf_iterator<char>());
  };
  result.out = read(scratch / "program.out");
  result.err = read(scratch / "program.err");
  return result;
}

// The same in the environment of the test, in `directory` when one is given.
inline ProgramResult RunProgram(const std::vector<std::string> &arguments,
                                const std::filesystem::path &scratch,
                                const std::filesystem::path &directory = {}) {
  RunOptions options;
  options.directory = directory;
  return RunProgram(arguments, scratch, options);
}

} // namespace platform::testing
