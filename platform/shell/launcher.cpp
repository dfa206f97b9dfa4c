#include "platform/shell/launcher.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/shell/cmdline.h"

extern char** environ;

namespace platform::shell {

namespace fs = std::filesystem;

namespace {

std::mutex g_mutex;
std::vector<LaunchEntry> g_record;
std::set<pid_t> g_running;              // started without waiting, not yet reaped
std::map<pid_t, ExitStatus> g_finished;  // reaped, not yet asked for

ExitStatus FromWaitStatus(int st) {
  ExitStatus s;
  if (WIFEXITED(st)) s.code = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) {
    s.signal = WTERMSIG(st);
    s.code = 128 + s.signal;
  }
  return s;
}

std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

void AppendToLog(const LaunchEntry& e) {
  const char* log = std::getenv("PRAVIK_LAUNCH_LOG");
  if (log == nullptr || *log == '\0') return;
  std::time_t t = std::chrono::system_clock::to_time_t(platform::Now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
  std::string line = when;
  line += '\t';
  line += e.started ? "started" : "failed";
  line += '\t' + std::to_string(e.pid);
  line += '\t' + Escape(e.program);
  line += '\t' + Escape(e.executable.string());
  line += '\t' + (e.working_directory ? Escape(e.working_directory->string()) : std::string("-"));
  line += e.standard_input ? "\tstdin" : "\t-";
  line += e.wait ? "\twait" : "\tnowait";
  line += '\t' + Escape(JoinArguments(e.arguments));
  line += '\n';
  int fd = platform::OpenRegularForWriting(log, O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (fd < 0) return;
  // One write per line, so that lines of processes writing at once do not mix.
  ssize_t ignored = ::write(fd, line.data(), line.size());
  (void)ignored;
  ::close(fd);
}

void Record(const LaunchEntry& e) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_record.push_back(e);
  }
  AppendToLog(e);
}

// The record of a start, before the outcome is known.
LaunchEntry NewEntry(std::string_view name, const std::vector<std::string>& arguments, const LaunchOptions& options) {
  LaunchEntry entry;
  entry.program = std::string(name);
  entry.arguments = arguments;
  entry.working_directory = options.working_directory;
  entry.standard_input = options.standard_input.has_value();
  entry.wait = options.wait;
  return entry;
}

// A start whose program was not found: recorded and reported.
LaunchResult NotFound(std::string_view name, const std::vector<std::string>& arguments, const LaunchOptions& options) {
  Record(NewEntry(name, arguments, options));
  LaunchResult r;
  r.error = name.empty() ? std::string("no program named") : "program not found: " + std::string(name);
  r.error_number = ENOENT;
  return r;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Writes all of `data` into the pipe; a reader that has gone away ends the
// write without killing this process by SIGPIPE.
void WriteAllToPipe(int fd, std::string_view data) {
  sigset_t pipe_set, old_set, pending;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  sigpending(&pending);
  bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
  size_t done = 0;
  bool broken = false;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      broken = errno == EPIPE;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (broken && !was_pending) {
    struct timespec zero {};
    sigtimedwait(&pipe_set, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
}

// What the child reports through the error pipe when it cannot exec.
struct ChildFailure {
  int stage;  // 1: working directory, 2: exec
  int error;
};

LaunchResult Run(std::string_view name, const fs::path& executable, const std::vector<std::string>& arguments,
                 const std::string& raw_arguments, const LaunchOptions& options) {
  ReapFinished();
  LaunchEntry entry = NewEntry(name, arguments, options);
  entry.executable = executable;

  LaunchResult result;

  // Everything the child needs is prepared before fork: after it, only calls
  // that are safe in a child of a threaded process are made.
  std::string exe = executable.string();
  std::vector<std::string> argv_store;
  argv_store.push_back(exe);
  argv_store.insert(argv_store.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::string line_var = std::string(kCommandLineVariable) + "=" + raw_arguments;
  std::string prefix = std::string(kCommandLineVariable) + "=";
  std::vector<char*> envp;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) envp.push_back(*e);
  envp.push_back(line_var.data());
  envp.push_back(nullptr);

  std::string dir = options.working_directory ? options.working_directory->string() : std::string();
  const bool has_dir = options.working_directory.has_value();

  int err_pipe[2] = {-1, -1};
  int in_pipe[2] = {-1, -1};
  int null_fd = -1;
  auto fail = [&](const std::string& why, int number) {
    result.error = why;
    result.error_number = number;
    Record(entry);
    return result;
  };
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    const int number = errno;
    return fail(std::string("cannot create a pipe: ") + std::strerror(number), number);
  }
  if (options.standard_input) {
    if (::pipe2(in_pipe, O_CLOEXEC) != 0) {
      const int number = errno;
      CloseFd(err_pipe[0]);
      CloseFd(err_pipe[1]);
      return fail(std::string("cannot create a pipe: ") + std::strerror(number), number);
    }
    if (options.standard_input->size() > 65536) {
      int want = static_cast<int>(std::min<size_t>(options.standard_input->size(), 1 << 20));
      ::fcntl(in_pipe[1], F_SETPIPE_SZ, want);
    }
  } else {
    null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }

  pid_t pid = ::fork();
  if (pid == 0) {
    int in_fd = options.standard_input ? in_pipe[0] : null_fd;
    if (in_fd >= 0) ::dup2(in_fd, 0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &dfl, nullptr);
    ChildFailure failure{0, 0};
    if (has_dir && ::chdir(dir.c_str()) != 0) {
      failure = {1, errno};
    } else {
      // Descriptors the caller forgot to mark close-on-exec (lock files
      // among them) must not live on in the program.
#ifdef SYS_close_range
      ::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
#endif
      ::execve(exe.c_str(), argv.data(), envp.data());
      failure = {2, errno};
    }
    ssize_t ignored = ::write(err_pipe[1], &failure, sizeof failure);
    (void)ignored;
    ::_exit(127);
  }
  int fork_errno = errno;
  CloseFd(err_pipe[1]);
  CloseFd(in_pipe[0]);
  CloseFd(null_fd);
  if (pid < 0) {
    CloseFd(err_pipe[0]);
    CloseFd(in_pipe[1]);
    return fail(std::string("cannot create a process: ") + std::strerror(fork_errno), fork_errno);
  }

  ChildFailure failure{0, 0};
  ssize_t got;
  do {
    got = ::read(err_pipe[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  CloseFd(err_pipe[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    CloseFd(in_pipe[1]);
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (failure.stage == 1)
      return fail("cannot change to the folder " + dir + ": " + std::strerror(failure.error), failure.error);
    return fail("cannot start " + exe + ": " + std::strerror(failure.error), failure.error);
  }

  result.started = true;
  result.pid = pid;
  entry.started = true;
  entry.pid = pid;
  if (!options.wait) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_running.insert(pid);
  }
  Record(entry);

  if (options.standard_input) {
    WriteAllToPipe(in_pipe[1], *options.standard_input);
    CloseFd(in_pipe[1]);
  }
  if (options.wait) {
    int st = 0;
    pid_t w;
    do {
      w = ::waitpid(pid, &st, 0);
    } while (w < 0 && errno == EINTR);
    if (w == pid) result.exit = FromWaitStatus(st);
  }
  return result;
}

std::optional<ExitStatus> TakeFinished(pid_t pid) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_finished.find(pid);
  if (it == g_finished.end()) return std::nullopt;
  ExitStatus s = it->second;
  g_finished.erase(it);
  return s;
}

// Reaps `pid` if it has ended; true when it was reaped (by us or meanwhile
// by ReapFinished on another thread).
bool TryReap(pid_t pid, int options) {
  int st = 0;
  pid_t w;
  do {
    w = ::waitpid(pid, &st, options);
  } while (w < 0 && errno == EINTR);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (w == pid) {
    g_running.erase(pid);
    g_finished[pid] = FromWaitStatus(st);
    return true;
  }
  if (w < 0) {
    // Not (or no longer) our child: reaped elsewhere.
    g_running.erase(pid);
    return true;
  }
  return false;
}

}  // namespace

LaunchResult StartCommand(std::string_view name, const ProgramCommand& command,
                          const std::vector<std::string>& arguments, const LaunchOptions& options) {
  std::vector<std::string> all = command.arguments;
  all.insert(all.end(), arguments.begin(), arguments.end());
  return Run(name, command.executable, all, JoinArguments(all), options);
}

LaunchResult StartProgram(std::string_view name, const std::vector<std::string>& arguments,
                          const LaunchOptions& options) {
  auto command = LocateProgram(name);
  if (!command) return NotFound(name, arguments, options);
  return StartCommand(name, *command, arguments, options);
}

LaunchResult StartCommandLine(std::string_view command_line, const LaunchOptions& options) {
  ProgramAndArguments parts = SplitProgram(command_line);
  std::string name = parts.program;
  std::string rest = parts.arguments;
  std::optional<ProgramCommand> command;
  if (!parts.quoted) {
    // An unquoted program path may hold blanks: try each blank-ended prefix,
    // shortest first, then the whole line.
    std::string_view line = command_line;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    for (size_t pos = 0; pos <= line.size() && !command; ++pos) {
      if (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') continue;
      std::string candidate(line.substr(0, pos));
      if (candidate.empty() || candidate.back() == ' ' || candidate.back() == '\t') continue;
      command = LocateProgram(candidate);
      if (command) {
        name = candidate;
        std::string_view tail = line.substr(pos);
        while (!tail.empty() && (tail.front() == ' ' || tail.front() == '\t')) tail.remove_prefix(1);
        rest = std::string(tail);
      }
    }
  } else {
    command = LocateProgram(name);
  }
  std::vector<std::string> arguments = SplitArguments(rest);
  if (!command) return NotFound(name, arguments, options);
  std::vector<std::string> all = command->arguments;
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::string raw = JoinArguments(command->arguments);
  if (!raw.empty() && !rest.empty()) raw += ' ';
  raw += rest;
  return Run(name, command->executable, all, raw, options);
}

std::optional<ExitStatus> WaitForExit(pid_t pid, std::optional<std::chrono::milliseconds> limit) {
  if (auto s = TakeFinished(pid)) return s;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_running.count(pid) == 0) return std::nullopt;
  }
  if (!limit) {
    TryReap(pid, 0);
    return TakeFinished(pid);
  }
  auto deadline = std::chrono::steady_clock::now() + *limit;
#ifdef SYS_pidfd_open
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    while (true) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      struct pollfd p {pidfd, POLLIN, 0};
      int r = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
      if (r < 0 && errno == EINTR) continue;
      break;
    }
    ::close(pidfd);
    TryReap(pid, WNOHANG);
    return TakeFinished(pid);
  }
#endif
  while (true) {
    if (TryReap(pid, WNOHANG)) return TakeFinished(pid);
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ReapFinished() {
  std::vector<pid_t> pids;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    pids.assign(g_running.begin(), g_running.end());
  }
  for (pid_t pid : pids) TryReap(pid, WNOHANG);
}

std::vector<LaunchEntry> LaunchRecord() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_record;
}

void ClearLaunchRecord() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_record.clear();
}

}  // namespace platform::shell
