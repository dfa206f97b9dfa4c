// Processes: children whose output and end arrive as events, detached
// processes, published process ids with their creation time.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/tests/net_fixture.h"

namespace {

// A process's quotas name the link table and memory sizes after the process
// type and priority; the record keeps its size.
static_assert(offsetof(_knl_process_quotas_t, links) == 8 && offsetof(_knl_process_quotas_t, virtual_size) == 12 &&
                  offsetof(_knl_process_quotas_t, physical_size) == 16 && sizeof(_knl_process_quotas_t) == 40,
              "named quotas, size kept");

struct Piece {
  uint32_t pid;
  std::string data;
  uint32_t len;
  bool terminated;
};
std::vector<Piece> g_pieces;
std::vector<knl_proc_exit_t> g_exits;

qbx_status_t OnOutput(int32_t, int32_t, void* msg, int32_t len) {
  EXPECT_EQ(len, static_cast<int32_t>(sizeof(knl_proc_msg_t)));
  auto* m = static_cast<knl_proc_msg_t*>(msg);
  g_pieces.push_back({m->pid, std::string(m->data, m->len), m->len, m->data[m->len] == '\0'});
  return QBX_STS_OK;
}

qbx_status_t OnExit(int32_t, int32_t, void* msg, int32_t len) {
  EXPECT_EQ(len, static_cast<int32_t>(sizeof(knl_proc_exit_t)));
  g_exits.push_back(*static_cast<knl_proc_exit_t*>(msg));
  return QBX_STS_OK;
}

class Processes : public ::testing::Test {
 protected:
  void SetUp() override {
    router_test::StartKernel();
    static bool listening = false;
    if (!listening) {
      evt_listen(env_sbs_knl, KNL_EVT_CHILD_OUTPUT, OnOutput);
      evt_listen(env_sbs_knl, KNL_EVT_CHILD_EXIT, OnExit);
      listening = true;
    }
    g_pieces.clear();
    g_exits.clear();
  }
  bool Ended(uint32_t pid) {
    for (auto& e : g_exits)
      if (e.pid == pid) return true;
    return false;
  }
};

TEST_F(Processes, ChildOutputArrivesInPiecesOfAtMost80BytesThenItsEnd) {
  // 200 bytes written at once, then the exit code 3.
  uint32_t pid = knl_exec_child(4, "printf '%0200d' 0; exit 3", 0, 0);
  ASSERT_NE(pid, 0xFFFFFFFFu);
  ASSERT_TRUE(router_test::Pump([&] { return Ended(pid); }));
  std::string all;
  for (auto& p : g_pieces) {
    EXPECT_EQ(p.pid, pid);
    EXPECT_LE(p.len, 80u);
    EXPECT_GT(p.len, 0u);
    EXPECT_TRUE(p.terminated);
    all += p.data;
  }
  EXPECT_EQ(all, std::string(200, '0'));
  EXPECT_GE(g_pieces.size(), 3u);
  ASSERT_EQ(g_exits.size(), 1u);
  EXPECT_EQ(g_exits[0].typ, 4);
  EXPECT_EQ(g_exits[0].status, 3u);
}

// A remote shell of the tests: a script in `dir` that runs `body`.
std::string StandInShell(const platform::testing::TempDir& dir, const char* body) {
  const std::string shell = (dir.path() / "rsh-standin").string();
  FILE* f = std::fopen(shell.c_str(), "w");
  std::fprintf(f, "#!/bin/sh\n%s\n", body);
  std::fclose(f);
  chmod(shell.c_str(), 0755);
  return shell;
}

TEST_F(Processes, TheRemoteShellIsAConfiguredProgramGivenPlainWordsOnly) {
  platform::testing::TempDir dir;
  const std::string shell = StandInShell(dir, "for a; do printf '[%s]' \"$a\"; done");
  setenv("QBX_REMOTE_SHELL", (shell + " -x").c_str(), 1);
  uint32_t pid = knl_remote_exec("tcp.NODEB", "qbx CONNECT /NODE=NODEA /USER=ops", nullptr, nullptr);
  ASSERT_NE(pid, 0u);
  ASSERT_TRUE(router_test::Pump([&] { return Ended(pid); }));
  std::string all;
  for (auto& p : g_pieces) all += p.data;
  EXPECT_EQ(all, "[-x][NODEB][qbx][CONNECT][/NODE=NODEA][/USER=ops]");
  // Nothing that a shell or the remote shell would read as more than a word.
  EXPECT_EQ(knl_remote_exec("tcp.-oProxyCommand=touch", "qbx", nullptr, nullptr), 0u);
  EXPECT_EQ(knl_remote_exec("tcp.NODEB;id", "qbx", nullptr, nullptr), 0u);
  EXPECT_EQ(knl_remote_exec("tcp.NODEB", "qbx CONNECT;id", nullptr, nullptr), 0u);
  EXPECT_EQ(knl_remote_exec("tcp.NODEB", "qbx $(id)", nullptr, nullptr), 0u);
  EXPECT_EQ(knl_remote_exec("tcp.NODEB", "qbx /USER=$HOME", nullptr, nullptr), 0u);
  unsetenv("QBX_REMOTE_SHELL");
}

// A remote command is started as a child's command line is: traced, and at
// most 255 characters long.
TEST_F(Processes, TheRemoteCommandLineIsTracedAndCutAt255Characters) {
  platform::testing::TempDir dir;
  const std::string shell = StandInShell(dir, "printf '%s' \"$*\"");
  setenv("QBX_REMOTE_SHELL", shell.c_str(), 1);
  router_test::TraceLog trace;
  struct Case {
    std::string cmd;
    std::string line;  // what runs, the shell's name in front
  };
  std::string words;
  for (int i = 0; i < 40; ++i) words += " w" + std::to_string(1000 + i);  // 240 characters
  const std::string head = shell + " NODEB qbx";
  const std::string whole = head + words;
  const Case cases[] = {
      {"qbx CONNECT /NODE=NODEA", head + " CONNECT /NODE=NODEA"},
      {"qbx" + words, whole.substr(0, 255)},
  };
  for (const Case& c : cases) {
    g_pieces.clear();
    uint32_t pid = knl_remote_exec("tcp.NODEB", c.cmd.c_str(), nullptr, nullptr);
    ASSERT_NE(pid, 0u) << c.cmd;
    ASSERT_TRUE(router_test::Pump([&] { return Ended(pid); }));
    std::string all;
    for (auto& p : g_pieces) all += p.data;
    EXPECT_EQ(shell + " " + all, c.line) << c.cmd;
    EXPECT_TRUE(trace.Has("PRO:KNL_EXEC_CHILD CMD:" + c.line)) << c.cmd;
    const std::vector<std::string> lines = trace.Messages();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PRO: CreateThread " + std::to_string(pid)), lines.end())
        << c.cmd;
  }
  EXPECT_GT(whole.size(), 255u);
  unsetenv("QBX_REMOTE_SHELL");
}

// The reader of a started child's output is traced with the child's id,
// after the child's registration.
TEST_F(Processes, AChildsOutputReaderIsTracedOnceTheChildIsRegistered) {
  router_test::TraceLog trace;
  ASSERT_TRUE(trace.ok());
  const uint32_t pid = knl_exec_child(4, "true", 0, 0);
  ASSERT_NE(pid, 0xFFFFFFFFu);
  ASSERT_TRUE(router_test::Pump([&] { return Ended(pid); }));
  const std::vector<std::string> lines = trace.Messages();
  const std::string id = std::to_string(pid);
  // A child has no socket: its output comes on a pipe of its own.
  const auto registered =
      std::find(lines.begin(), lines.end(), "PRO:knl_proc_register_child TYP:4 SOCKET:-1 PID:" + id + " ");
  const auto reader = std::find(lines.begin(), lines.end(), "PRO: CreateThread " + id);
  ASSERT_NE(registered, lines.end());
  ASSERT_NE(reader, lines.end());
  EXPECT_LT(registered, reader);
}

// With QBX_PRO_DBG each registered child is printed on the standard output.
// The check runs this test program once more as a fresh process with the
// switch set (it is read at the start); that run starts a child and tells
// its id, and the first run reads what it printed.
TEST_F(Processes, WithProcessDebuggingEachRegisteredChildIsPrinted) {
  if (std::getenv("PRO_DBG_CHILD")) {
    const uint32_t pid = knl_exec_child(4, "true", 0, 0);
    ASSERT_NE(pid, 0xFFFFFFFFu);
    ASSERT_TRUE(router_test::Pump([&] { return Ended(pid); }));
    std::printf("started child %u\n", pid);
    std::fflush(stdout);
    return;
  }
  for (bool on : {true, false}) {
    std::string text;
    std::vector<std::pair<std::string, std::string>> set = {{"PRO_DBG_CHILD", "1"}};
    if (on) set.push_back({"QBX_PRO_DBG", "1"});
    const int status = router_test::RunThisProgram(
        "Processes.WithProcessDebuggingEachRegisteredChildIsPrinted", set,
        on ? std::vector<std::string>{} : std::vector<std::string>{"QBX_PRO_DBG"}, &text);
    EXPECT_EQ(status, 0) << text;
    const size_t at = text.find("started child ");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string id = std::to_string(std::strtoul(text.c_str() + at + 14, nullptr, 10));
    EXPECT_EQ(text.find("PRO:knl_proc_register_child TYP:4 SOCKET:-1 PID:" + id + " \n") != std::string::npos, on)
        << text;
    EXPECT_EQ(text.find("PRO:knl_proc_register_child") != std::string::npos, on) << text;
  }
}

TEST_F(Processes, ChildWithoutOutputGivesOnlyItsEnd) {
  uint32_t pid = knl_exec_child(2, "true", 0, 0);
  ASSERT_NE(pid, 0xFFFFFFFFu);
  ASSERT_TRUE(router_test::Pump([&] { return Ended(pid); }));
  EXPECT_TRUE(g_pieces.empty());
  EXPECT_EQ(g_exits[0].typ, 2);
  EXPECT_EQ(g_exits[0].status, 0u);
}

TEST_F(Processes, ChildThatClosesItsOutputEndsOnlyWhenItEnds) {
  uint32_t pid = knl_exec_child(4, "exec >/dev/null 2>&1; sleep 1; exit 5", 0, 0);
  ASSERT_NE(pid, 0xFFFFFFFFu);
  EXPECT_FALSE(router_test::Pump([&] { return Ended(pid); }, 0.4));
  EXPECT_TRUE(knl_pid_exists(pid));
  ASSERT_TRUE(router_test::Pump([&] { return Ended(pid); }));
  EXPECT_EQ(g_exits[0].status, 5u);
}

TEST_F(Processes, ProgramThatCannotStartEndsWith127) {
  uint32_t pid = knl_exec_child(2, "/nonexistent/program arg", 0, 0);
  ASSERT_NE(pid, 0xFFFFFFFFu);
  ASSERT_TRUE(router_test::Pump([&] { return Ended(pid); }));
  EXPECT_EQ(g_exits[0].status, 127u);
}

TEST_F(Processes, DetachedProcessOutlivesItsParentInASessionOfItsOwn) {
  platform::testing::TempDir dir;
  std::string pidfile = (dir.path() / "pid").string();
  // The parent starts the detached process, writes its id and ends.
  struct Arg {
    std::string file;
  } arg{pidfile};
  int rc = router_test::RunInChild(
      [](void* a) {
        uint32_t pid = knl_exec("sleep 30", nullptr);
        FILE* f = std::fopen(static_cast<Arg*>(a)->file.c_str(), "w");
        std::fprintf(f, "%u", pid);
        std::fclose(f);
        return 0;
      },
      &arg);
  ASSERT_EQ(rc, 0);
  uint32_t pid = static_cast<uint32_t>(std::stoul(router_test::ReadFile(pidfile)));
  EXPECT_EQ(knl_pid_exists(pid), 1);
  EXPECT_NE(getsid(static_cast<pid_t>(pid)), getsid(0));
  knl_kill_process(pid);
  for (int i = 0; i < 100 && knl_pid_exists(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(knl_pid_exists(pid), 0);
}

TEST_F(Processes, StoredIdIsAliveOnlyWithItsOwnCreationTime) {
  uint32_t me = knl_get_my_pid();
  std::string now = knl__getpid_creationtime(me);
  ASSERT_EQ(now.size(), 17u);
  EXPECT_EQ(now[0], ' ');
  std::string stored = std::to_string(me) + now;
  EXPECT_EQ(knl_shmem_pid_exist(me, stored.c_str()), 1);
  EXPECT_EQ(knl_shmem_pid_exist(me, (std::to_string(me) + " 0000000000000001").c_str()), 0);
  EXPECT_EQ(knl_shmem_pid_exist(me, std::to_string(me).c_str()), 1);
  EXPECT_EQ(knl_pid_exists(0), 0);
  EXPECT_STREQ(knl__getpid_creationtime(0), "");

  knl_store_pid_in_shmem("proc_test_pid", ENV_PRM_CLASS_USER, me);
  char value[ENV_PARAM_VALUE_LEN];
  env_prm_get_parameter(ENV_PRM_CLASS_USER, "proc_test_pid", value, sizeof value);
  EXPECT_EQ(std::string(value), stored);
}

// A child process that ends when `*go` (the write end of its pipe) is
// closed; -1 when none could be made.
pid_t ChildUntilClosed(int* go) {
  int p[2];
  if (pipe(p) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    char c;
    close(p[1]);
    _exit(read(p[0], &c, 1) < 0 ? 1 : 0);
  }
  close(p[0]);
  *go = p[1];
  return child;
}

// How many trace lines say that process `pid` is not there.
long GoneLines(const router_test::TraceLog& trace, uint32_t pid) {
  const std::vector<std::string> lines = trace.Messages();
  return std::count(lines.begin(), lines.end(), "pid_exists - pid " + std::to_string(pid) + ", error 3");
}

// Asked again and again (an application asks before each message to its
// engine), a stored process id stays alive while the process runs and is
// dead as soon as it has ended, never answered from what was seen before.
TEST_F(Processes, StoredIdAskedAgainFollowsTheProcess) {
  int go = -1;
  const pid_t child = ChildUntilClosed(&go);
  ASSERT_GT(child, 0);
  const uint32_t pid = static_cast<uint32_t>(child);
  const std::string stored = std::to_string(pid) + knl__getpid_creationtime(pid);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(knl_shmem_pid_exist(pid, stored.c_str()), 1) << i;
  EXPECT_EQ(knl_shmem_pid_exist(pid, (std::to_string(pid) + " 0000000000000001").c_str()), 0);
  EXPECT_EQ(knl_shmem_pid_exist(pid, stored.c_str()), 1);
  close(go);  // the child ends
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Each answer that it is gone is traced, as any question about a process
  // that is not there.
  router_test::TraceLog trace;
  ASSERT_TRUE(trace.ok());
  for (long i = 1; i <= 2; ++i) {
    EXPECT_EQ(knl_shmem_pid_exist(pid, stored.c_str()), 0) << i;
    EXPECT_EQ(GoneLines(trace, pid), i);
  }
  // A process that runs answers as before.
  const uint32_t me = knl_get_my_pid();
  EXPECT_EQ(knl_shmem_pid_exist(me, (std::to_string(me) + knl__getpid_creationtime(me)).c_str()), 1);
}

// A process that ended but is not yet collected by its parent (as a killed
// engine waits for whoever adopted it) is dead at once, whether it was
// asked about while it ran or is asked about first after its end.
TEST_F(Processes, StoredIdIsDeadOnceItsProcessEndedBeforeItsParentCollectsIt) {
  for (const bool asked_while_running : {true, false}) {
    SCOPED_TRACE(asked_while_running ? "asked while it ran" : "asked first after its end");
    int go = -1;
    const pid_t child = ChildUntilClosed(&go);
    ASSERT_GT(child, 0);
    const uint32_t pid = static_cast<uint32_t>(child);
    const std::string stored = std::to_string(pid) + knl__getpid_creationtime(pid);
    if (asked_while_running) {
      EXPECT_EQ(knl_shmem_pid_exist(pid, stored.c_str()), 1);
    }
    close(go);  // the child ends; it stays until it is collected
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    // Each answer that it is gone is traced.
    router_test::TraceLog trace;
    ASSERT_TRUE(trace.ok());
    EXPECT_EQ(knl_shmem_pid_exist(pid, stored.c_str()), 0);
    EXPECT_EQ(GoneLines(trace, pid), 1);
    EXPECT_EQ(knl_shmem_pid_exist(pid, stored.c_str()), 0);
    EXPECT_EQ(GoneLines(trace, pid), 2);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_EQ(knl_shmem_pid_exist(pid, stored.c_str()), 0);
    EXPECT_EQ(GoneLines(trace, pid), 3);
  }
}

// Leaves `room` descriptors free to this process (a child of RunInChild)
// while it lasts: the limit of descriptors is lowered and every one below it
// is taken.
class FewDescriptors {
 public:
  explicit FewDescriptors(int room) {
    getrlimit(RLIMIT_NOFILE, &was_);
    int highest = 0;
    for (int d = 0; d < 4096; ++d)
      if (fcntl(d, F_GETFD) != -1) highest = d;
    rlimit r = was_;
    r.rlim_cur = static_cast<rlim_t>(highest + 1);
    if (setrlimit(RLIMIT_NOFILE, &r) != 0) return;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers_.push_back(fd);
    r.rlim_cur = static_cast<rlim_t>(highest + 1 + room);
    ok = setrlimit(RLIMIT_NOFILE, &r) == 0;
  }
  ~FewDescriptors() {
    for (int fd : fillers_) close(fd);
    setrlimit(RLIMIT_NOFILE, &was_);
  }
  FewDescriptors(const FewDescriptors&) = delete;
  FewDescriptors& operator=(const FewDescriptors&) = delete;
  bool ok = false;

 private:
  rlimit was_{};
  std::vector<int> fillers_;
};

// A child started when no descriptor is left for the null device: the
// start goes on, and the operator log says why the child has no input of
// its own.
int StartWithoutNullDevice(void*) {
  router_test::OperatorLog log;
  if (!log.ok) return 2;
  // One entry first, while the checks of the sanitizers still have the
  // descriptors they need to look at the log's first use.
  err_write_operator_log(QBX_STS_OK, -1);
  uint32_t pid = 0xFFFFFFFFu;
  {
    FewDescriptors few(2);  // room for the pipe alone
    if (!few.ok) return 3;
    pid = knl_exec_child(2, "true", 0, 0);
  }
  if (pid == 0xFFFFFFFFu) return 4;
  const std::string text = log.Text();
  return text.find("MS Windows CreateFile NUL for subprocess input") != std::string::npos ? 0 : 5;
}

TEST_F(Processes, AChildWithoutTheNullDeviceStartsAndTheLogSaysSo) {
  EXPECT_EQ(router_test::RunInChild(StartWithoutNullDevice, nullptr), 0);
}

// A child started when no descriptor is left at all has neither an output
// nor a process descriptor to wait on: its end still comes, with its exit
// code and type, while the loop goes on.
int StartWithNoDescriptorLeft(void*) {
  // One child first, while the checks of the sanitizers still have the
  // descriptors they need at the first use of what a start goes through.
  g_exits.clear();
  const uint32_t first = knl_exec_child(4, "true", 0, 0);
  if (first == 0xFFFFFFFFu || !router_test::Pump([&] { return !g_exits.empty(); })) return 2;
  tim_timblk_t now{};
  tim_get_current_time(&now);
  g_exits.clear();
  uint32_t pid = 0xFFFFFFFFu;
  {
    FewDescriptors few(0);
    if (!few.ok) return 3;
    pid = knl_exec_child(4, "sleep 1; exit 5", 0, 0);
  }
  if (pid == 0xFFFFFFFFu) return 4;
  const auto ended = [&] {
    for (const knl_proc_exit_t& e : g_exits)
      if (e.pid == pid) return true;
    return false;
  };
  if (!router_test::Pump(ended)) return 5;
  if (g_exits.size() != 1 || g_exits[0].status != 5 || g_exits[0].typ != 4) return 6;
  return 0;
}

TEST_F(Processes, AChildWithNothingToWaitOnStillEnds) {
  EXPECT_EQ(router_test::RunInChild(StartWithNoDescriptorLeft, nullptr), 0);
}

// Where the system gives no process descriptors, a child that has closed
// its output but runs on does not hold up the loop: a child started beside
// it ends first, and its own end still comes when it ends.
int OutputClosedWithoutProcessDescriptors(void* arg) {
  const std::string dir = *static_cast<const std::string*>(arg);
  alarm(60);  // a loop held up for good ends the check
  if (!router_test::ForbidProcessDescriptors()) return 3;
  g_exits.clear();
  const uint32_t runs_on = knl_exec_child(
      4, ("exec >/dev/null 2>&1; : > " + dir + "/closed; while [ ! -e " + dir + "/go ]; do sleep 0.05; done; exit 7")
             .c_str(),
      0, 0);
  const uint32_t beside =
      knl_exec_child(4, ("while [ ! -e " + dir + "/closed ]; do sleep 0.05; done; exit 3").c_str(), 0, 0);
  if (runs_on == 0xFFFFFFFFu || beside == 0xFFFFFFFFu) return 4;
  const auto ended = [&](uint32_t pid) {
    for (const knl_proc_exit_t& e : g_exits)
      if (e.pid == pid) return true;
    return false;
  };
  if (!router_test::Pump([&] { return ended(beside); })) return 5;
  if (ended(runs_on)) return 6;
  std::FILE* go = std::fopen((dir + "/go").c_str(), "w");
  if (!go) return 7;
  std::fclose(go);
  if (!router_test::Pump([&] { return ended(runs_on); })) return 8;
  if (g_exits.size() != 2 || g_exits[0].status != 3 || g_exits[1].status != 7) return 9;
  return 0;
}

TEST_F(Processes, AChildThatClosedItsOutputDoesNotHoldUpTheLoopWithoutProcessDescriptors) {
  platform::testing::TempDir dir;
  const std::string path = dir.path().string();
  EXPECT_EQ(router_test::RunInChild(OutputClosedWithoutProcessDescriptors, const_cast<std::string*>(&path)), 0);
  // A child left behind by a failed check ends too.
  if (std::FILE* go = std::fopen((path + "/go").c_str(), "a")) std::fclose(go);
}

// A program that cannot be run: the operator log has the system's reason,
// and the child still says why on its output and ends with 127.
int StartProgramThatIsNotThere(void*) {
  router_test::OperatorLog log;
  if (!log.ok) return 2;
  const uint32_t pid = knl_exec_child(2, "/nonexistent/program arg", 0, 0);
  if (pid == 0xFFFFFFFFu) return 3;
  const std::string text = log.Text();
  return text.find("MS Windows CreateProcess: No such file or directory (2)") != std::string::npos ? 0 : 4;
}

TEST_F(Processes, AProgramThatCannotBeRunIsWrittenToTheOperatorLog) {
  EXPECT_EQ(router_test::RunInChild(StartProgramThatIsNotThere, nullptr), 0);
}

// A line for the command interpreter as long as its command buffer allows
// runs whole; one character more is refused, not cut, and the log says why.
int RunShellLinesAtTheLimit(void*) {
  router_test::OperatorLog log;
  if (!log.ok) return 2;
  const std::string fits = "exit 7 #" + std::string(KNL_EXEC_SHELL_LINE_MAX - 8, 'y');
  const uint32_t pid = knl_exec_child(4, fits.c_str(), 0, 0);
  if (pid == 0xFFFFFFFFu) return 3;
  if (!router_test::Pump([&] { return !g_exits.empty(); })) return 4;
  if (g_exits[0].pid != pid || g_exits[0].status != 7u) return 5;
  if (log.Text().find("command line too long") != std::string::npos) return 6;
  // Cut at the limit, this line would run "exit 7" too.
  const std::string too_long = fits + "z; exit 9";
  if (knl_exec_child(4, too_long.c_str(), 0, 0) != 0xFFFFFFFFu) return 7;
  return log.Text().find("command line too long for the command interpreter") != std::string::npos ? 0 : 8;
}

TEST_F(Processes, AShellLineLongerThanTheInterpretersBufferIsRefusedWholeAndLogged) {
  EXPECT_EQ(router_test::RunInChild(RunShellLinesAtTheLimit, nullptr), 0);
}

// A command run and waited for when the command interpreter cannot be run,
// by the call and by the command program's SPAWN: in a mount namespace of
// the child's own, a file of the test's folder that may not be run lies
// over the interpreter.
struct SpawnCase {
  std::string not_a_program;
  const char* command;
  const char* line;  // the command line the log names
  bool through_qbx = false;  // the command program's SPAWN, not the call
};

// The command program as shipped, run in `dir` (its output there too) with
// `input` as its standard input: 0 once it ended by itself.
int RunQbx(const std::string& dir, const std::string& input) {
  const std::string in = dir + "/in", out = dir + "/out";
  FILE* f = std::fopen(in.c_str(), "w");
  if (!f) return -1;
  std::fputs(input.c_str(), f);
  std::fclose(f);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in_fd = open(in.c_str(), O_RDONLY), out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in_fd < 0 || out_fd < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(in_fd, 0), dup2(out_fd, 1), dup2(out_fd, 2);
    execl(QBX_PROGRAM, "qbx", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int SpawnWithoutAnInterpreter(void* arg) {
  const auto* c = static_cast<const SpawnCase*>(arg);
  // A group with a trace id keeps its operator log in the parameter area,
  // where the command program finds it, as a command server's group does.
  if (c->through_qbx && !env_prm_get_paramval_addr(ENV_PRM_CLASS_GROUP, "ERR_TRACE_ID")[0])
    env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "ERR_TRACE_ID", "0001");
  router_test::OperatorLog log;
  if (!log.ok) return 2;
  if (unshare(CLONE_NEWNS) != 0) return 77;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
  if (mount(c->not_a_program.c_str(), "/bin/sh", nullptr, MS_BIND, nullptr) != 0) return 77;
  if (c->through_qbx) {
    // The program shares this process's parameter area, and so its log.
    const std::string dir = c->not_a_program.substr(0, c->not_a_program.rfind('/'));
    if (RunQbx(dir, std::string("SPAWN ") + c->command + "\nEXIT\n") != 0) return 6;
    if (router_test::ReadFile(dir + "/out").find("spawned") != std::string::npos) return 7;
  } else if (knl_spawn_sub_process(c->command, nullptr) != QBX_STS_NFW) {
    return 3;
  }
  // The system's reason, then the command line.
  const std::string text = log.Text();
  const size_t error = text.find("MS Windows CreateProcess: Permission denied (13)");
  if (error == std::string::npos) return 4;
  return text.find(std::string(c->line) + "\n", error) != std::string::npos ? 0 : 5;
}

TEST_F(Processes, ACommandWhoseInterpreterCannotBeRunFailsAndTheLogSaysWhy) {
  platform::testing::TempDir dir;
  const std::string not_a_program = (dir.path() / "sh").string();
  FILE* f = std::fopen(not_a_program.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("not a program\n", f);
  std::fclose(f);
  ASSERT_EQ(chmod(not_a_program.c_str(), 0644), 0);
  const SpawnCase cases[] = {
      {not_a_program, "echo spawned", "/bin/sh -c echo spawned"},
      {not_a_program, "", "/bin/sh"},
      {not_a_program, "echo spawned", "/bin/sh -c echo spawned", true},
  };
  for (const SpawnCase& c : cases) {
    const int rc = router_test::RunInChild(SpawnWithoutAnInterpreter, const_cast<SpawnCase*>(&c));
    if (rc == 77) {
      GTEST_SKIP() << "an interpreter that cannot be run takes a private mount";
    }
    EXPECT_EQ(rc, 0) << c.line << (c.through_qbx ? " (SPAWN)" : "");
  }
  // The command's own exit code, 127 included, is no failure of the spawn.
  EXPECT_EQ(knl_spawn_sub_process("exit 127", nullptr), QBX_STS_OK);
}

// The command line holds 255 characters: a command that fills it runs, one
// character more is refused whole and logged, and nothing of it runs.
TEST_F(Processes, ASpawnedCommandLongerThanTheCommandLineIsRefusedWhole) {
  platform::testing::TempDir dir;
  router_test::OperatorLog log;
  ASSERT_TRUE(log.ok);
  const size_t room = 255 - std::strlen("/bin/sh -c ");
  for (size_t length : {room, room + 1}) {
    const std::string marker = (dir.path() / ("ran" + std::to_string(length))).string();
    std::string command = "touch " + marker + " #";
    ASSERT_LT(command.size(), length);
    command.append(length - command.size(), 'x');
    const qbx_status_t sts = knl_spawn_sub_process(command.c_str(), nullptr);
    const bool ran = access(marker.c_str(), F_OK) == 0;
    if (length == room) {
      EXPECT_EQ(sts, QBX_STS_OK);
      EXPECT_TRUE(ran) << "a command that fills the line runs whole";
    } else {
      EXPECT_EQ(sts, QBX_STS_NFW);
      EXPECT_FALSE(ran) << "a command one character too long is not run";
      EXPECT_NE(log.Text().find("MS Windows CreateProcess: Argument list too long"), std::string::npos) << log.Text();
    }
  }
}

// Entries leave a queue from its head: 0 while more remain, 2 with the
// last, 3 (and no entry) from an empty queue.
TEST(Queues, TakenFromTheHead) {
  knl_queue_t queue = {0, 0}, a = {}, b = {};
  ASSERT_EQ(insqti(&a, &queue), 2);
  ASSERT_EQ(insqti(&b, &queue), 0);
  const struct {
    int status;
    knl_queue_t* entry;
  } steps[] = {{0, &a}, {2, &b}, {3, nullptr}};
  for (const auto& step : steps) {
    knl_queue_t* taken = &queue;
    EXPECT_EQ(remqhi(&queue, &taken), step.status);
    EXPECT_EQ(taken, step.entry);
    if (taken) EXPECT_EQ(taken->blink, 0);  // belongs to no queue any more
  }
}

// What was queued on a child's handle is taken off when the child is gone.
TEST_F(Processes, AnEndedChildsQueueIsEmptied) {
  const uint32_t pid = knl_exec_child(2, "sleep 0.2", 0, 0);
  ASSERT_NE(pid, 0xFFFFFFFFu);
  knl_handle_t* child = nullptr;
  for (knl_queue_t* q = knl_queue_next(&io_han_queue); q != &io_han_queue; q = knl_queue_next(q)) {
    auto* h = reinterpret_cast<knl_handle_t*>(q);
    if (h->objname && std::strcmp(h->objname, "CHILD") == 0 && h->pid == static_cast<int32_t>(pid)) child = h;
  }
  ASSERT_NE(child, nullptr);
  knl_queue_t first = {}, second = {};
  insqti(&first, &child->command_queue);
  insqti(&second, &child->command_queue);
  ASSERT_TRUE(router_test::Pump([&] { return Ended(pid); }));
  EXPECT_EQ(first.blink, 0);
  EXPECT_EQ(second.blink, 0);
}

TEST_F(Processes, SmallServices) {
  char buf[3];
  uint32_t pid = 12345;
  knl_format_pid(buf, sizeof buf, &pid);
  EXPECT_STREQ(buf, "12");
  EXPECT_EQ(knl_remote_exec("VNP.node1", "show", nullptr, nullptr), 0u);
  char dev[16];
  knl_get_command_device(dev, sizeof dev);
  EXPECT_STREQ(dev, "NO_IDEA");
  EXPECT_EQ(knl_spawn_sub_process("exit 0", nullptr), QBX_STS_OK);
  // An id that no process can have (0, or one that would name a process
  // group) does not exist, and the question is traced as for an id without
  // a process.
  const struct {
    uint32_t pid;
    const char* traced;
  } cases[] = {
      {0, "pid_exists - pid 0, error 3"},
      {0x80000000u, "pid_exists - pid -2147483648, error 3"},
      {0xFFFFFFFFu, "pid_exists - pid -1, error 3"},
  };
  for (const auto& c : cases) {
    router_test::TraceLog trace;
    ASSERT_TRUE(trace.ok());
    EXPECT_EQ(knl_pid_exists(c.pid), 0) << c.pid;
    EXPECT_TRUE(trace.Has(c.traced)) << c.pid;
  }
}

}  // namespace
