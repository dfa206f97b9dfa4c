#include "design/builder/app/tests/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <iostream>

#include "platform/base/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace builder_app::testing {

namespace fs = std::filesystem;

namespace {

fs::path OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    if (dir.empty()) continue;
    const fs::path p = fs::path(dir) / program;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

// An authority file that holds one cookie for every display of this
// machine (family "wild", no display number), as the server reads it and
// the client library matches it.
std::string AuthorityEntry(const std::string& cookie) {
  auto field = [](const std::string& bytes) {
    std::string out;
    out += static_cast<char>((bytes.size() >> 8) & 0xff);
    out += static_cast<char>(bytes.size() & 0xff);
    return out + bytes;
  };
  std::string entry = "\xff\xff";
  entry += field("") + field("") + field("MIT-MAGIC-COOKIE-1") + field(cookie);
  return entry;
}

// Starts `args` as a child process that ends with the test program,
// whatever ends it, with no input and its output in `log`; with the
// environment `env` (this program's when null), and the descriptor `keep`
// as `keep_as` (when not -1). -1 when it cannot fork.
pid_t StartChild(std::vector<std::string> args, const std::vector<std::string>* env, const std::string& log,
                 int keep = -1, int keep_as = -1) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_copy = env ? *env : std::vector<std::string>();
  std::vector<char*> envp;
  for (auto& e : env_copy) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out >= 0) ::dup2(out, 1), ::dup2(out, 2);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) ::dup2(null, 0);
    if (keep >= 0 && keep_as >= 0) ::dup2(keep, keep_as);
    if (env)
      ::execve(argv[0], argv.data(), envp.data());
    else
      ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

}  // namespace

std::unique_ptr<XDisplay> XDisplay::Start(const fs::path& dir, std::string& why, bool managed) {
  std::unique_ptr<XDisplay> display(new XDisplay);
  const fs::path xvfb = OnPath("Xvfb");
  if (xvfb.empty()) {
    why = "no Xvfb on the PATH";
    return nullptr;
  }
  std::random_device random;
  std::string cookie;
  for (int i = 0; i < 16; ++i) cookie += static_cast<char>(random() & 0xff);
  const fs::path authority = dir / "Xauthority";
  if (!platform::WriteFileAtomically(authority, AuthorityEntry(cookie))) {
    why = "cannot write " + authority.string();
    return nullptr;
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    why = "no pipe";
    return nullptr;
  }
  // The server says its display number on a descriptor of its own.
  const int told = ends[1] == 9 ? 10 : 9;
  std::vector<std::string> args = {xvfb.string(), "-displayfd", std::to_string(told), "-auth", authority.string(),
                                   "-nolisten", "tcp", "-screen", "0", "1280x1024x24", "-noreset"};
  const std::string log = (dir / "Xvfb.log").string();
  const pid_t pid = StartChild(args, nullptr, log, ends[1], told);
  ::close(ends[1]);
  if (pid < 0) {
    ::close(ends[0]);
    why = "cannot start Xvfb";
    return nullptr;
  }
  display->pid_ = pid;
  // Its number comes once it listens; a bounded wait for it.
  std::string number;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (number.find('\n') == std::string::npos && number.size() < 16) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{ends[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[16];
    const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(ends[0]);
  number = number.substr(0, number.find('\n'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    int status = 0;
    const bool ended = ::waitpid(pid, &status, WNOHANG) == pid;
    why = "Xvfb did not come up" + (ended ? " (exit " + std::to_string(WEXITSTATUS(status)) + ")" : std::string()) +
          ": " + platform::ReadFileBytes(log).value_or("");
    if (ended) display->pid_ = -1;
    return nullptr;
  }
  display->name_ = ":" + number;
  display->authority_ = authority;
  if (managed)
    display->StartWindowManager(dir);
  else
    display->wm_why_ = "none asked for";
  return display;
}

void XDisplay::StartWindowManager(const fs::path& dir) {
  const fs::path openbox = OnPath("openbox");
  if (openbox.empty()) {
    wm_why_ = "no openbox on the PATH";
    return;
  }
  // It says it manages the screen by starting a command once it does.
  const fs::path ready = dir / "window-manager-ready";
  const fs::path touch = OnPath("touch");
  if (touch.empty()) {
    wm_why_ = "no touch on the PATH";
    return;
  }
  const std::vector<std::string> args = {openbox.string(), "--sm-disable", "--startup",
                                         "'" + touch.string() + "' '" + ready.string() + "'"};
  // Its settings and cache in the display's own folder.
  const std::vector<std::string> env = {"DISPLAY=" + name_, "XAUTHORITY=" + authority_.string(),
                                        "HOME=" + dir.string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                        "XDG_CACHE_HOME=" + (dir / "cache").string(), "PATH=/usr/bin:/bin"};
  const std::string log = (dir / "openbox.log").string();
  const pid_t pid = StartChild(args, &env, log);
  if (pid < 0) {
    wm_why_ = "cannot start openbox";
    return;
  }
  wm_pid_ = pid;
  // A bounded wait for it to manage the screen.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(ready)) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      wm_pid_ = -1;
      wm_why_ = "openbox ended: " + platform::ReadFileBytes(log).value_or("");
      return;
    }
    if (std::chrono::steady_clock::now() > limit) {
      wm_why_ = "openbox did not start within 10 s: " + platform::ReadFileBytes(log).value_or("");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  managed_ = true;
}

namespace {

// Ends a child process: a bounded wait for it after SIGTERM, then SIGKILL.
void EndChild(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

XDisplay::~XDisplay() {
  // The window manager first, then its display.
  EndChild(wm_pid_);
  EndChild(pid_);
}

namespace {

// The last `count` lines of a program's output that hold something, on one
// line: what a run that ended without a failure of its own said last (a
// sanitizer's summary, the display lost).
std::string LastLines(const std::string& output, int count) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : output) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
    line.clear();
  }
  if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
  std::string joined;
  for (size_t i = lines.size() > static_cast<size_t>(count) ? lines.size() - count : 0; i < lines.size(); ++i)
    joined += (joined.empty() ? "" : " | ") + lines[i];
  return joined;
}

}  // namespace

bool RanOnOwnDisplay(std::chrono::seconds limit, bool managed) {
  // Set in the child process that runs on the display.
  static constexpr char kOnDisplay[] = "PRAVIK_TEST_ON_DISPLAY";
  if (std::getenv(kOnDisplay)) return false;
  platform::testing::TempDir dir;
  std::string why;
  std::unique_ptr<XDisplay> display = XDisplay::Start(dir.path(), why, managed);
  if (!display) {
    std::cout << "the windows offscreen: " << why << "\n";
    return false;
  }
  // The X keyboard library reads strings by their length, past what the
  // strict string checks of the sanitizer allow; the D-Bus library that
  // Qt's xcb platform loads keeps what it read from the bus for the life of
  // the process, and now and then so does the GLib its event loop runs on.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const char* lsan = std::getenv("LSAN_OPTIONS");
  const fs::path suppressions = dir / "lsan.supp";
  EXPECT_TRUE(platform::WriteFileAtomically(suppressions, "leak:libdbus-1.so\nleak:libglib-2.0.so\n"));
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  platform::testing::RunOptions options;
  options.environment = {
      {kOnDisplay, "1"},
      {"DISPLAY", display->name()},
      {"XAUTHORITY", display->authority().string()},
      {"QT_QPA_PLATFORM", "xcb"},
      {"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "strict_string_checks=0"},
      {"LSAN_OPTIONS",
       std::string(lsan ? lsan : "") + (lsan && *lsan ? ":" : "") + "suppressions=" + suppressions.string()}};
  options.limit = limit;
  const platform::testing::ProgramResult r = platform::testing::RunProgram(
      {"/proc/self/exe", std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()}, dir.path(),
      options);
  std::cout << "on Xvfb " << display->name()
            << (display->managed() ? " with a window manager" : " without a window manager (" + display->wm_why() + ")")
            << ":\n" << r.out << r.err;
  EXPECT_EQ(r.rc, 0) << "its last lines: " << LastLines(r.out + r.err, 4);
  return true;
}

}  // namespace builder_app::testing
