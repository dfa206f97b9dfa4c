// Processes. Programs are started with fork and exec, without a shell,
// except where running a command through the command interpreter is the
// job (local commands and SPAWN: /bin/sh -c). A child's output pipe and, once
// the output has ended, a process descriptor of the child are waited on by
// the I/O poll of the event loop, so that output pieces and the end arrive
// as events on the loop's own thread.
#include "router/lib/kernel/knl_proc.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_w32.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tim.h"

namespace {

bool pro_dbg = false;
constexpr int kChildData = 25, kChildEnded = 26, kChildWrite = 32;

knl_handle_t* HandleOf(void* msgptr) { return *static_cast<knl_handle_t**>(msgptr); }

// Whether the process of a process descriptor has ended (collected by its
// parent or not): 1 ended, 0 runs, -1 cannot be asked.
int Ended(int pidfd) {
  pollfd p = {pidfd, POLLIN, 0};
  const int n = poll(&p, 1, 0);
  if (n < 0 || (n > 0 && !(p.revents & POLLIN))) return -1;
  return n > 0 ? 1 : 0;
}

// Every answer that a process is not there (or is somebody else's) is
// traced with the reason.
void TraceNotThere(uint32_t pid, int e) {
  ERR_TRACE(env_sbs_knl, "pid_exists - pid %d, error %d", static_cast<int>(pid), e);
}

void LogSystemError(const char* what, int e) {
  char text[300];
  std::snprintf(text, sizeof text, "%s: %s (%d)", what, std::strerror(e), e);
  if (err_global_trace_id) err_write_operator_log(KNL_STS_SYSTEM, 1, (intptr_t)text, -1);
}

std::vector<std::string> Split(const char* cmd) {
  std::vector<std::string> args;
  std::string cur;
  bool in_word = false, quoted = false;
  for (const char* p = cmd ? cmd : ""; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((*p == ' ' || *p == '\t') && !quoted) {
      if (in_word) args.push_back(cur), cur.clear();
      in_word = false;
    } else {
      cur += *p;
      in_word = true;
    }
  }
  if (in_word) args.push_back(cur);
  return args;
}

uint32_t ExitCode(int status) {
  if (WIFEXITED(status)) return static_cast<uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<uint32_t>(WTERMSIG(status));
  return 0;
}

void UnregisterChild(knl_handle_t* h) {
  if (pro_dbg) std::printf("PRO:knl_proc_unregister_child PID:%d \n", h->pid);
  ERR_TRACE(env_sbs_knl, "PRO:knl_proc_unregister_child PID:%d ", h->pid);
  if (h->sd != -1) {
    if (h->vsocket) knl_io_unregister_handle(h, KNL_IO_CLOSING);
    close(h->sd);
  }
  if (h->sd_in != -1) close(h->sd_in);
  knl_free_vsocket(h);
  h->typ = 0;
  h->sd = h->sd_in = h->pid = -1;
  // What was queued for the child goes with it, head first; the handle is
  // released with an empty queue.
  for (knl_queue_t* entry = nullptr; remqhi(&h->command_queue, &entry) != 3;) {
  }
  h->magic = 0xFFFFFFFFu;
  evt_gen_knl(env_sbs_knl, KNL_EVT_FREE_HANDLE, &h, sizeof h);
}

}  // namespace

extern "C" {

void knl_proc_first_call(void) {
  pro_dbg = std::getenv("QBX_PRO_DBG") != nullptr;
  evt_listen(env_sbs_knl, kChildData, knl_proc_child_data);
  evt_listen(env_sbs_knl, kChildEnded, knl_proc_child_exit);
  evt_listen(env_sbs_knl, kChildWrite, knl_proc_child_wrdy);
}

uint32_t knl_get_my_pid(void) { return static_cast<uint32_t>(getpid()); }

uint32_t knl_get_my_parent_pid(void) { knl_die("don't know how to do this!!", __FILE__, __LINE__); }

int knl_proc_split_args(const char* cmd, char*** argv_out) {
  std::vector<std::string> args = Split(cmd);
  char** argv = static_cast<char**>(std::calloc(args.size() + 1, sizeof(char*)));
  for (size_t i = 0; i < args.size(); ++i) argv[i] = strdup(args[i].c_str());
  *argv_out = argv;
  return static_cast<int>(args.size());
}

uint32_t knl_exec_argv(const char* const* argv, int* error) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) report[0] = report[1] = -1;
  pid_t first = fork();
  if (first == 0) {
    setsid();
    pid_t second = fork();
    if (second != 0) {
      if (second > 0) {
        int32_t v = second;
        (void)!write(report[1], &v, sizeof v);
      }
      _exit(second > 0 ? 0 : 1);
    }
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) dup2(null, 0), dup2(null, 1), dup2(null, 2);
    if (null > 2) close(null);
    if (argv && argv[0]) execvp(argv[0], const_cast<char* const*>(argv));
    int32_t err = -(argv && argv[0] ? errno : ENOENT);
    (void)!write(report[1], &err, sizeof err);
    _exit(127);
  }
  int fork_error = first < 0 ? errno : 0;
  if (report[1] >= 0) close(report[1]);
  int32_t pid = 0, err = 0;
  if (first > 0) {
    int status;
    while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    if (report[0] < 0 || read(report[0], &pid, sizeof pid) != static_cast<long>(sizeof pid)) pid = 0;
    if (pid > 0 && read(report[0], &err, sizeof err) == static_cast<long>(sizeof err) && err < 0) pid = 0;
  }
  if (report[0] >= 0) close(report[0]);
  if (first <= 0 || pid <= 0) {
    if (error) *error = err ? -err : fork_error ? fork_error : ECHILD;
    return 0;
  }
  return static_cast<uint32_t>(pid);
}

uint32_t knl_exec(const char* cmd, const _knl_process_quotas_t*) {
  std::vector<std::string> args = Split(cmd);
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  int err = 0;
  uint32_t pid = knl_exec_argv(argv.data(), &err);
  if (pid == 0) knl_exec_failed(cmd, err);
  return pid;
}

void knl_exec_failed(const char* cmd, int error) {
  char text[160];
  std::snprintf(text, sizeof text, "MS Windows failed to create process for \"%.50s\" - GetLastError() = %d",
                cmd ? cmd : "", error);
  knl_die(text, __FILE__, __LINE__);
}

}  // extern "C"

namespace {

// What a child that cannot run its program writes as its output before it
// ends with 127: why, and what to do about it. The texts are made before
// the fork, the child only picks one by its error.
struct StartFailure {
  std::string not_found, not_allowed, other;
  const std::string& For(int e) const {
    return e == ENOENT || e == ENOTDIR ? not_found : e == EACCES ? not_allowed : other;
  }
};

StartFailure FailureTexts(const std::vector<std::string>& args, const std::string& what, const std::string& advice) {
  const std::string program = args.empty() ? std::string() : args[0];
  const std::string head = what + " \"" + program + "\" could not be started: ";
  const std::string tail = advice.empty() ? "\n" : "\n  " + advice + "\n";
  const char* where = program.find('/') == std::string::npos ? "there is no such program on the PATH."
                                                               : "there is no such program.";
  return {head + where + tail, head + "it may not be run (permission denied)." + tail,
          head + "the system refused to run it." + tail};
}

// A pipe on which a forked child that cannot run its program sends the
// error before it ends. Both ends are close-on-exec: a successful exec
// closes the child's end, so that its parent reads nothing.
class ExecReport {
 public:
  ExecReport() {
    if (pipe2(fd_, O_CLOEXEC) != 0) fd_[0] = fd_[1] = -1;
  }
  ~ExecReport() { Close(0), Close(1); }
  ExecReport(const ExecReport&) = delete;
  ExecReport& operator=(const ExecReport&) = delete;

  // The child's side, when its exec failed with `error`.
  void Send(int error) const {
    if (fd_[1] < 0) return;
    const int32_t v = error;
    (void)!write(fd_[1], &v, sizeof v);
  }
  // The parent's side once the child is forked: the error it sent, or 0
  // once its program runs (or when no pipe could be made).
  int Received() {
    Close(1);
    int32_t error = 0;
    long n = -1;
    if (fd_[0] >= 0) {
      while ((n = read(fd_[0], &error, sizeof error)) < 0 && errno == EINTR) {
      }
    }
    Close(0);
    return n == static_cast<long>(sizeof error) ? error : 0;
  }

 private:
  void Close(int end) {
    if (fd_[end] >= 0) close(fd_[end]);
    fd_[end] = -1;
  }
  int fd_[2];
};

// The child's side: the program, or, when it cannot be run, the error on
// `report` (for the parent's operator-log entry) and why on the output.
[[noreturn]] void ExecArgs(const std::vector<std::string>& args, const StartFailure& failure,
                           const ExecReport& report) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int e = ENOENT;
  if (!args.empty()) execvp(argv[0], argv.data()), e = errno;
  report.Send(e);
  const std::string& text = failure.For(e);
  (void)!write(1, text.data(), text.size());
  _exit(127);
}

// Starts a child with its output (and errors) on a pipe that the event loop
// reads; its pid, or 0xFFFFFFFF when it could not be made. A program that
// cannot be run makes a child that says so (`failure`) and ends.
uint32_t StartChild(int typ, const std::vector<std::string>& args, const StartFailure& failure) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    LogSystemError("MS Windows CreatePipe for subprocess output", errno);
    out[0] = out[1] = -1;
  }
  // The child's input is the null device, opened here so that a failure
  // can be told; without it the child reads what its parent reads.
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_in < 0) LogSystemError("MS Windows CreateFile NUL for subprocess input", errno);
  ExecReport report;
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (null_in >= 0) dup2(null_in, 0);
    if (out[1] >= 0) dup2(out[1], 1), dup2(out[1], 2);
    ExecArgs(args, failure, report);
  }
  const int fork_error = errno;
  if (null_in >= 0) close(null_in);
  if (out[1] >= 0) close(out[1]);
  if (pid < 0) {
    LogSystemError("MS Windows CreateProcess", fork_error);
    if (out[0] >= 0) close(out[0]);
    return 0xFFFFFFFFu;
  }
  if (const int exec_error = report.Received()) LogSystemError("MS Windows CreateProcess", exec_error);
  knl_handle_t* h = knl_net_create_handle("CHILD", 0, 0, KNL_NET_NO_SBS, nullptr);
  h->pid = pid;
  h->typ = typ;
  h->sd = out[0];
  h->vsocket = knl_alloc_vsocket(knl_io_event_mode() ? 6 : 3);
  if (knl_io_event_mode()) h->event = h;
  h->sd_in = static_cast<int32_t>(syscall(SYS_pidfd_open, pid, 0));
  if (h->sd_in >= 0) fcntl(h->sd_in, F_SETFD, FD_CLOEXEC);
  // A child has no socket; its output pipe is kept in sd for the poll.
  constexpr int kNoSocket = -1;
  if (pro_dbg) std::printf("PRO:knl_proc_register_child TYP:%d SOCKET:%d PID:%d \n", typ, kNoSocket, pid);
  ERR_TRACE(env_sbs_knl, "PRO:knl_proc_register_child TYP:%d SOCKET:%d PID:%d ", typ, kNoSocket, pid);
  if (h->sd >= 0) {
    fcntl(h->sd, F_SETFL, fcntl(h->sd, F_GETFL) | O_NONBLOCK);
    knl_io_register_handle(h, h, env_sbs_knl, kChildData, KNL_IO_READ);
  } else if (h->sd_in >= 0) {
    h->sd = h->sd_in;
    h->sd_in = -1;
    knl_io_register_handle(h, h, env_sbs_knl, kChildEnded, KNL_IO_READ);
  } else {
    evt_gen_knl(env_sbs_knl, kChildEnded, &h, sizeof h);  // nothing to wait on: asked for its end
  }
  // The child's reader is the poll of its handle; it goes by the child's id.
  ERR_TRACE(env_sbs_knl, "PRO: CreateThread %u", static_cast<uint32_t>(pid));
  return static_cast<uint32_t>(pid);
}

// The command line of a child with collected output, as it is started.
void TraceChildCommand(const char* cmd) {
  if (pro_dbg) std::printf("PRO:KNL_EXEC_CHILD CMD:%s\n", cmd);
  ERR_TRACE(env_sbs_knl, "PRO:KNL_EXEC_CHILD CMD:%s", cmd);
}

// A child's command line is at most 255 characters: the words are cut where
// their line, blank-separated, reaches that length, and the line is traced.
void CutCommandLine(std::vector<std::string>* args) {
  std::string line;
  size_t kept = 0;
  for (; kept < args->size(); ++kept) {
    const size_t room = 255 - line.size() - (line.empty() ? 0 : 1);
    if (!line.empty() && room == 0) break;
    if (!line.empty()) line += ' ';
    std::string& w = (*args)[kept];
    if (w.size() > room) w.resize(room);
    line += w;
    if (line.size() >= 255) {
      ++kept;
      break;
    }
  }
  args->resize(kept);
  TraceChildCommand(line.c_str());
}

// A word that no shell treats specially and no program takes for an option.
bool PlainWord(const std::string& w, const char* extra) {
  if (w.empty() || w[0] == '-') return false;
  for (unsigned char c : w)
    if (!std::isalnum(c) && !std::strchr(extra, c)) return false;
  return true;
}

}  // namespace

extern "C" {

uint32_t knl_exec_child(int typ, const char* cmdparam, int, uint32_t) {
  char cmd[256];
  const char* line = cmdparam ? cmdparam : "";
  if (typ == 4 && std::strlen(line) > KNL_EXEC_SHELL_LINE_MAX) {
    // A cut line could do something else than the whole one.
    TraceChildCommand(line);
    if (err_global_trace_id)
      err_write_operator_log(KNL_STS_SYSTEM, 1,
                             reinterpret_cast<intptr_t>("command line too long for the command interpreter"), -1);
    return 0xFFFFFFFFu;
  }
  if (typ == 4) std::snprintf(cmd, sizeof cmd, "%s %s %s", "/bin/sh", "-c", line);
  else std::snprintf(cmd, sizeof cmd, "%s", line);
  TraceChildCommand(cmd);
  std::vector<std::string> args;
  // The interpreter gets the line whole, as one argument.
  if (typ == 4) args = {"/bin/sh", "-c", line};
  else args = Split(cmd);
  return StartChild(typ, args, FailureTexts(args, "The program", ""));
}

qbx_status_t knl_proc_child_data(int32_t, int32_t, void* msgptr, int32_t) {
  knl_handle_t* h = HandleOf(msgptr);
  if (h->magic == 0 || h->magic == 0xFFFFFFFFu || h->sd == -1) return QBX_STS_OK;
  knl_proc_msg_t m = {};
  m.pid = static_cast<uint32_t>(h->pid);
  long n = read(h->sd, m.data, 80);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return QBX_STS_OK;
  if (n > 0) {
    m.len = static_cast<uint32_t>(n);
    m.data[n] = '\0';
    evt_gen(env_sbs_knl, KNL_EVT_CHILD_OUTPUT, &m, sizeof m);
    return QBX_STS_OK;
  }
  if (n < 0 && errno != EPIPE) LogSystemError("MS Windows ReadFile/PeekNamedPipe for subprocess output", errno);
  // The output has ended: wait for the end of the child itself.
  knl_io_unregister_handle(h, KNL_IO_ALL);
  close(h->sd);
  h->sd = h->sd_in;
  h->sd_in = -1;
  if (h->sd >= 0) {
    knl_io_register_handle(h, h, env_sbs_knl, kChildEnded, KNL_IO_READ);
  } else {
    evt_gen_knl(env_sbs_knl, kChildEnded, &h, sizeof h);  // no descriptor: asked for its end
  }
  return QBX_STS_OK;
}

qbx_status_t knl_proc_child_exit(int32_t, int32_t, void* msgptr, int32_t) {
  knl_handle_t* h = HandleOf(msgptr);
  if (h->magic == 0 || h->magic == 0xFFFFFFFFu || h->pid <= 0) return QBX_STS_OK;
  int status = 0;
  pid_t r;
  while ((r = waitpid(h->pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (r == 0) {
    // Not ended yet. Without a process descriptor to wait on, the loop does
    // not wait for the child either: it is asked again a second later. The
    // handle stays until the child is collected.
    if (h->sd < 0) tim_set_timer(env_sbs_knl, kChildEnded, &h, sizeof h, 1, nullptr);
    return QBX_STS_OK;
  }
  h->sts = static_cast<int32_t>(r > 0 ? ExitCode(status) : 0);
  knl_proc_exit_t e{h->typ, static_cast<uint32_t>(h->pid), static_cast<uint32_t>(h->sts)};
  evt_gen(env_sbs_knl, KNL_EVT_CHILD_EXIT, &e, sizeof e);
  UnregisterChild(h);
  return QBX_STS_OK;
}

qbx_status_t knl_proc_child_wrdy(int32_t, int32_t, void*, int32_t) { return QBX_STS_OK; }

void knl_proc_free(knl_handle_t* h) {
  if (!h || !h->objname || std::strcmp(h->objname, "CHILD") != 0) return;
  if (h->sd_in != -1) close(h->sd_in);
  h->sd_in = -1;
  h->pif = 0;
}

uint32_t knl_remote_exec(const char* node_name, const char* cmd, const char*, const char*) {
  std::string node = node_name ? node_name : "";
  int proto = g_net_transports[0] ? g_net_transports[0] : g_net_transports[1];
  std::string prefix = node.substr(0, 4);
  for (size_t i = 0; i < prefix.size() && i < 3; ++i)
    prefix[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(prefix[i])));
  if (prefix == "tcp.") proto = 2, node = node.substr(4);
  else if (prefix == "vnp.") proto = 1, node = node.substr(4);
  if (proto != 2) return 0;
  // The remote shell is a configured program (QBX_REMOTE_SHELL, else the
  // registry value REMOTE_SHELL, else ssh in batch mode) started without a
  // shell; the node and each word of the command are arguments of their own
  // and must be plain words, since the far side joins the command's words
  // for its own shell.
  std::vector<std::string> args;
  std::string advice;
  if (const char* env = std::getenv("QBX_REMOTE_SHELL"); env && *env) {
    args = Split(env);
    advice = "QBX_REMOTE_SHELL names it: name a remote shell that is installed.";
  } else {
    char value[256];
    size_t n = knl_w32_get_qbx_registry_entry("REMOTE_SHELL", value, sizeof value - 1);
    if (n > 0 && n < sizeof value) {
      value[n] = '\0';
      args = Split(value);
      advice = "The registry value REMOTE_SHELL names it: name a remote shell that is installed.";
    }
  }
  if (args.empty()) {
    args = {"ssh", "-o", "BatchMode=yes"};
    advice = "Commands for other nodes need the ssh client: install the package openssh-client.";
  }
  if (!PlainWord(node, "._-")) {
    ERR_TRACE(env_sbs_knl, "remote exec refused for node %.80s", node.c_str());
    return 0;
  }
  args.push_back(node);
  for (const std::string& w : Split(cmd ? cmd : "")) {
    if (!PlainWord(w, "._-/=:,")) {
      ERR_TRACE(env_sbs_knl, "remote exec refused for %.80s", w.c_str());
      return 0;
    }
    args.push_back(w);
  }
  CutCommandLine(&args);
  uint32_t pid = StartChild(2, args, FailureTexts(args, "The remote shell", advice));
  return pid == 0xFFFFFFFFu ? 0 : pid;
}

// The command line of a command run through the command interpreter (the
// interpreter alone for none), at most 255 characters.
static void SpawnLine(const char* command, char (&line)[256]) {
  if (!command || !*command) std::snprintf(line, sizeof line, "%s", "/bin/sh");
  else std::snprintf(line, sizeof line, "%s %s %s", "/bin/sh", "-c", command);
}

void knl_spawn_failed(const char* command, int error) {
  char line[256];
  SpawnLine(command, line);
  LogSystemError("MS Windows CreateProcess", error);
  if (err_global_trace_id) err_write_operator_log(KNL_STS_SYSTEM, 1, (intptr_t)line, -1);
}

qbx_status_t knl_spawn_sub_process(const char* pszImageName, const char*) {
  return knl_spawn_sub_process_with(pszImageName, -1, -1);
}

qbx_status_t knl_spawn_sub_process_with(const char* command, int output, int input) {
  char line[256];
  SpawnLine(command, line);
  const bool empty = !command || !*command;
  // A command that does not fit the command line whole is not run cut short
  // (it would do something else than was asked): it fails as a command that
  // cannot be run does.
  if (!empty && std::strlen(command) > KNL_EXEC_SHELL_LINE_MAX) {
    knl_spawn_failed(command, E2BIG);
    return QBX_STS_NFW;
  }
  // The interpreter's own exit code is the command's; that the interpreter
  // could not be run at all comes on the report pipe.
  ExecReport report;
  pid_t pid = fork();
  if (pid == 0) {
    if (input >= 0 && input != 0) dup2(input, 0);
    if (output >= 0) {
      if (output != 1) dup2(output, 1);
      if (output != 2) dup2(output, 2);
    }
    if (empty) execl("/bin/sh", "sh", static_cast<char*>(nullptr));
    else execl("/bin/sh", "sh", "-c", line + 11, static_cast<char*>(nullptr));
    report.Send(errno);
    _exit(127);
  }
  if (pid < 0) {
    knl_spawn_failed(command, errno);
    return QBX_STS_NFW;
  }
  const int exec_error = report.Received();
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (exec_error) {
    knl_spawn_failed(command, exec_error);
    return QBX_STS_NFW;
  }
  return QBX_STS_OK;
}

int knl_pid_exists(uint32_t pid) {
  // Asked with 0 or a negative id, kill() would address process groups: no
  // process has such an id.
  const bool no_process_id = pid == 0 || pid > 0x7FFFFFFFu;
  if (!no_process_id && kill(static_cast<pid_t>(pid), 0) == 0) return 1;
  const int e = no_process_id ? ESRCH : errno;
  TraceNotThere(pid, e);
  return e == EPERM ? 1 : 0;
}

const char* knl__getpid_creationtime(uint32_t pid) {
  static char HEX_CreationTime[18];
  HEX_CreationTime[0] = '\0';
  if (pid == 0) return HEX_CreationTime;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%u/stat", pid);
  FILE* f = std::fopen(path, "r");
  if (!f) return HEX_CreationTime;
  char buf[1024];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  // Field 22 (start time in clock ticks since boot), counted behind the
  // command name, which may itself hold blanks and parentheses.
  const char* p = std::strrchr(buf, ')');
  if (!p) return HEX_CreationTime;
  unsigned long long start = 0;
  int field = 2;
  for (const char* q = p + 1; *q; ++q) {
    if (*q == ' ') {
      ++field;
      if (field == 22) {
        start = std::strtoull(q + 1, nullptr, 10);
        break;
      }
    }
  }
  long ticks = sysconf(_SC_CLK_TCK);
  uint64_t units = start * (10000000ull / static_cast<uint64_t>(ticks > 0 ? ticks : 100));
  std::snprintf(HEX_CreationTime, sizeof HEX_CreationTime, " %08X%08X", static_cast<unsigned>(units >> 32),
                static_cast<unsigned>(units & 0xFFFFFFFFu));
  return HEX_CreationTime;
}

void knl_store_pid_in_shmem(const char* p_parameter_name, int parameter_class, uint32_t pid) {
  char value[ENV_PARAM_VALUE_LEN];
  std::snprintf(value, sizeof value, "%u%s", pid, knl__getpid_creationtime(pid));
  env_prm_set_parameter(parameter_class, p_parameter_name, value);
}

int knl_shmem_pid_exist(uint32_t pid, const char* par_txt) {
  const char* blank = par_txt ? std::strchr(par_txt, ' ') : nullptr;
  // An application asks before every message it sends to the engine: the
  // process found last time is held by a process descriptor, which tells in
  // one call whether that very process still runs (a new process that took
  // over its number is another process).
  static std::mutex lock;
  static struct {
    uint32_t pid = 0;
    std::string when;
    int fd = -1;
  } known;
  // A process that has ended but is not yet collected by its parent (a
  // killed engine, whose parent is whoever adopted it) still answers to
  // its number and keeps its start time; its descriptor tells it ended.
  std::lock_guard<std::mutex> guard(lock);
  if (blank && known.fd >= 0 && known.pid == pid && known.when == blank) {
    const int ended = Ended(known.fd);
    if (ended == 0) return 1;
    if (ended == 1) {
      TraceNotThere(pid, ESRCH);
      return 0;
    }
    close(known.fd);  // it cannot be asked: looked at afresh below
    known.fd = -1;
  }
  if (!knl_pid_exists(pid)) return 0;
  if (blank) {
    const char* now = knl__getpid_creationtime(pid);
    if (*now && std::strcmp(blank, now) != 0) return 0;
    // Held only once its start time is seen again after the descriptor was
    // taken, so that it names the process just checked.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd >= 0) {
      if (*now && std::strcmp(blank, knl__getpid_creationtime(pid)) == 0) {
        if (known.fd >= 0) close(known.fd);
        known.pid = pid;
        known.when = blank;
        known.fd = fd;
        if (Ended(fd) == 1) {
          TraceNotThere(pid, ESRCH);
          return 0;
        }
      } else {
        close(fd);
      }
    }
  }
  return 1;
}

void knl_kill_process(uint32_t pid) {
  if (pid != 0 && pid <= 0x7FFFFFFFu) kill(static_cast<pid_t>(pid), SIGKILL);
}

void knl_sleep(uint32_t interval_secs) { sleep(interval_secs); }

void knl_set_symbol(const char* symnam, const char* symval) { setenv(symnam, symval ? symval : "", 1); }

uint32_t knl_get_session_id(void) {
  uint32_t id = knl_get_my_pid();
  ERR_TRACE(env_sbs_knl, "knl_get_session_id: %lu", static_cast<unsigned long>(id));
  return id;
}
uint32_t knl_get_my_term_id(void) { return knl_get_session_id(); }
int knl_in_same_session(uint32_t pid) { return pid == knl_get_session_id() ? 1 : 0; }
int knl_session_exists(uint32_t session_id) { return knl_pid_exists(session_id); }

void knl_format_pid(char* outbuf, size_t outbuflen, const uint32_t* p_pid) {
  if (outbuflen == 0) return;
  std::snprintf(outbuf, outbuflen, "%u", *p_pid);
}

void knl_get_full_image_name(const char* argv0, char* r_image_name, size_t len) {
  std::snprintf(r_image_name, len, "%s", argv0 ? argv0 : "");
}

// The system gives no image name of a process here.
int knl_get_process_image_name(const uint32_t*, char* p_outbuf, size_t outbuflen) {
  if (p_outbuf && outbuflen > 0) std::snprintf(p_outbuf, outbuflen, "%s", "<not available>");
  return 0;
}

// No process name either: the caller's buffer stays as it was.
qbx_status_t knl_get_process_name(char*, size_t) { return QBX_STS_OK; }

void knl_set_process_name(const char*) {}

void knl_get_command_device(char* devbuf, size_t buflen) {
  knl_assert(buflen >= 8, "buflen >= 8", __FILE__, __LINE__);
  std::snprintf(devbuf, buflen, "%s", "NO_IDEA");
}

void knlproc_debug(void) { knl_die("dump-forced, because of DEBUG-cmd", __FILE__, __LINE__); }

int knl_conv_megabytes_to_pages(uint32_t megabytes, uint32_t* pPages) {
  *pPages = megabytes * 1048576u;
  return 1;
}

void knl_allow_large_heap(void) {}
void knl_proc_startup_acp(void) {}
void han_sigchld(void) {}

}  // extern "C"
