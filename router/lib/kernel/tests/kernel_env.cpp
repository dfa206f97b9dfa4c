#include "router/lib/kernel/tests/kernel_env.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"

namespace router_test {

namespace {

void ThrowFatal(uint32_t code, const char* text, const char*, unsigned) { throw KnlFatal(code, text); }

platform::testing::ScopedWindowsDir* g_windir = nullptr;
pid_t g_windir_owner = 0;  // the process that made it

}  // namespace

void StartKernel() {
  if (!g_windir) {
    // Kept for the whole process: the last-call chain runs at exit.
    static platform::testing::ScopedWindowsDir windir;
    g_windir = &windir;
    g_windir_owner = getpid();
    // Without an installation folder the node's and cluster's lock files lie
    // in the runtime folder: one of this program's own, so that test programs
    // run side by side never hold each other's locks.
    static platform::testing::ScopedEnv runtime("PRAVIK_RUNTIME_DIR", (windir.path() / "run").string());
    knl_set_fatal_handler(ThrowFatal);
    env_all_first_calls();
  }
}

void ExitChild(int code) {
  // A forked child shares its parent's folders: only their maker removes them.
  if (g_windir && g_windir_owner == getpid()) {
    std::error_code ec;
    std::filesystem::remove_all(g_windir->path(), ec);
  }
  _exit(code);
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

namespace {

// From now on the system calls `calls` fail with `error` in this process
// (and the processes it makes).
bool FailSystemCalls(const std::vector<unsigned>& calls, int error) {
  std::vector<sock_filter> filter = {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  const size_t n = calls.size();
  for (size_t i = 0; i < n; ++i)
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[i], static_cast<unsigned char>(n - i), 0));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)));
  sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

bool ForbidNewProcesses() { return FailSystemCalls({__NR_clone, __NR_clone3, __NR_fork}, EAGAIN); }

bool ForbidProcessDescriptors() { return FailSystemCalls({__NR_pidfd_open}, ENOSYS); }

int RunThisProgram(const std::string& filter, const std::vector<std::pair<std::string, std::string>>& set,
                   const std::vector<std::string>& unset, std::string* output) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    for (const auto& [name, value] : set) setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : unset) unsetenv(name.c_str());
    const std::string arg = "--gtest_filter=" + filter;
    execl("/proc/self/exe", "test", arg.c_str(), "--gtest_brief=1", nullptr);
    _exit(127);
  }
  close(out[1]);
  output->clear();
  char buf[65536];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) output->append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunOnFullFileSystem(const std::filesystem::path& mount_point, int (*child)(void* arg), void* arg) {
  std::error_code ec;
  std::filesystem::create_directories(mount_point, ec);
  struct Context {
    const std::filesystem::path* mount_point;
    int (*child)(void*);
    void* arg;
  } context{&mount_point, child, arg};
  return RunInChild(
      [](void* p) -> int {
        auto* c = static_cast<Context*>(p);
        if (unshare(CLONE_NEWNS) != 0) return 77;
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
        if (mount("tmpfs", c->mount_point->c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) return 77;
        int fd = open((*c->mount_point / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return 76;
        char block[4096];
        std::memset(block, 1, sizeof block);
        while (write(fd, block, sizeof block) > 0) {
        }
        close(fd);
        return c->child(c->arg);
      },
      &context);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool SetQbxEntry(const std::string& key, const std::string& value) {
  namespace reg = platform::registry;
  reg::HKEY k = nullptr;
  const std::string path = "SOFTWARE\\Tarventcorp\\QBX\\" + key;
  if (reg::RegCreateKey(reg::HKEY_LOCAL_MACHINE, path.c_str(), &k) != 0) return false;
  const bool ok = reg::RegSetValueEx(k, nullptr, 0, reg::REG_SZ, reinterpret_cast<const reg::BYTE*>(value.c_str()),
                                     static_cast<reg::DWORD>(value.size() + 1)) == 0;
  reg::RegCloseKey(k);
  return ok;
}

namespace {

// A list of patterns as the trace conditions take it: ended by an empty
// entry.
std::vector<std::array<char, ERR_PATTERN_LEN>> PatternList(const char (*list)[ERR_PATTERN_LEN], int count) {
  std::vector<std::array<char, ERR_PATTERN_LEN>> out(static_cast<size_t>(count) + 1);
  for (int i = 0; i < count; ++i) std::memcpy(out[static_cast<size_t>(i)].data(), list[i], ERR_PATTERN_LEN);
  return out;
}

const char (*AsPatterns(const std::vector<std::array<char, ERR_PATTERN_LEN>>& list))[ERR_PATTERN_LEN] {
  return reinterpret_cast<const char(*)[ERR_PATTERN_LEN]>(list.data());
}

}  // namespace

TraceLog::TraceLog(const std::string& log_file)
    : own_file_(log_file.empty()), file_(own_file_ ? (folder_.path() / "trace.log").string() : log_file) {
  StartKernel();
  if (!err_global_trace_id) return;
  // A group without a trace id would never tell its trace points that the
  // conditions changed: give it one, as a command server would.
  if (!env_prm_get_paramval_addr(ENV_PRM_CLASS_GROUP, "ERR_TRACE_ID")[0])
    env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "ERR_TRACE_ID", "0001");
  const err_trace_fmt_t* format = nullptr;
  const err_trace_conditions_t* conditions = nullptr;
  err_get_trace_settings(&format, &conditions);
  format_ = *format;
  conditions_ = *conditions;
  log_ = *err_get_operator_log();
  if (!own_file_) {
    if (knl_log_buffer_block_t* b = knl_current_log_buffer_block()) knl_cb_flush_log_buffers(16, 40, &b, sizeof b);
    from_ = ReadFile(file_).size();
  }
  const char* failed = nullptr;
  if (own_file_ && err_set_operator_log(log_.output_to_console, log_.output_to_tty, file_.c_str(), "", "", "",
                                        &failed) != QBX_STS_OK)
    return;
  const char every[2][ERR_PATTERN_LEN] = {"*", ""};
  const char none[1][ERR_PATTERN_LEN] = {""};
  err_set_trace_conditions(every, none);
  err_set_trace_format(format_.node_length, format_.proc_name, format_.date_length, format_.sub_length, 1000,
                       format_.time_length);
  err_enable_trace();
  ok_ = true;
}

TraceLog::~TraceLog() {
  if (!err_global_trace_id) return;
  if (!conditions_.err_tracing_on) err_disable_trace();
  const auto match = PatternList(conditions_.match_list, conditions_.num_match_list_items);
  const auto exclude = PatternList(conditions_.exclude_list, conditions_.num_exclude_list_items);
  err_set_trace_conditions(AsPatterns(match), AsPatterns(exclude));
  err_set_trace_format(format_.node_length, format_.proc_name, format_.date_length, format_.sub_length,
                       format_.msg_length, format_.time_length);
  if (!own_file_) return;
  const char* names[ERR_MAX_LOG_FILES] = {"", "", "", ""};
  for (int i = 0; i < ERR_MAX_LOG_FILES && i < log_.num_files; ++i) names[i] = log_.file_list[i];
  const char* failed = nullptr;
  err_set_operator_log(log_.output_to_console, log_.output_to_tty, names[0], names[1], names[2], names[3], &failed);
}

bool TraceMessage(const std::string& line, std::string* message) {
  // A trace line: the role marker, node, process, date, time and subsystem,
  // then either the source file (8 columns), line and function before the
  // message, or the message alone.
  static const std::regex kHead(R"(^(?: \([ a-z]{3}\) )?\S* \d+ \S+ \S+ \S{1,3} )");
  static const std::regex kSource(R"(^.{8} +\d+ \S* )");
  std::smatch head;
  if (!std::regex_search(line, head, kHead)) return false;
  std::string rest = line.substr(static_cast<size_t>(head.length(0)));
  std::smatch source;
  if (std::regex_search(rest, source, kSource)) rest = rest.substr(static_cast<size_t>(source.length(0)));
  if (message) *message = rest;
  return true;
}

std::vector<std::string> TraceLog::Messages() const {
  if (knl_log_buffer_block_t* b = knl_current_log_buffer_block()) knl_cb_flush_log_buffers(16, 40, &b, sizeof b);
  std::vector<std::string> out;
  const std::string all = ReadFile(file_);
  std::istringstream in(all.substr(std::min(from_, all.size())));
  for (std::string line, message; std::getline(in, line);)
    if (TraceMessage(line, &message)) out.push_back(message);
  return out;
}

bool TraceLog::Has(const std::string& text) const {
  for (const std::string& message : Messages())
    if (message.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace router_test
