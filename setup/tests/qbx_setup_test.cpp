// QBX-SETUP: the program as shipped, installing from its package folder,
// and the script's paths through the dialogs on the same toolkit.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/profile/profile.h"
#include "platform/registry/hive.h"
#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "router/testing/nodes.h"
#include "setup/qbx_setup.h"
#include "setup/tests/qbx_fixture.h"
#include "setup/setup_toolkit.h"

namespace setup::qbx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using fixture::MachineDefault;
using fixture::Write;
using ::testing::Not;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}



struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

// Runs a program in a child process with its own working directory, as
// user `uid` when it is not -1, with standard input from `input` (else
// empty), and waits for it at most a minute.
Outcome RunProgram(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& logs, uid_t uid = -1,
                   const fs::path& input = "/dev/null", std::chrono::seconds limit = std::chrono::minutes(1)) {
  fs::path out = logs / "out.txt", err = logs / "err.txt";
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open(input.c_str(), O_RDONLY);
    if (o < 0 || e < 0 || in < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (uid != static_cast<uid_t>(-1) && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  Outcome outcome;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << argv[0] << " did not end within " << limit.count() << " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  outcome.out = Read(out);
  outcome.err = Read(err);
  return outcome;
}

// The exit code of a child that could not hide the build tree; the log then
// says why.
constexpr int kNoPrivateMounts = 125;

// Runs `program` with the build tree hidden under an empty folder (a mount
// namespace of its own; needs root): its exit code, or -1. Where the
// namespace cannot be made (a chroot whose root is no mount point, no
// CAP_SYS_ADMIN), kNoPrivateMounts, with the step that failed in the log
// hidden.txt.
int RunWithoutTheBuildTree(const fs::path& program, const fs::path& cwd, const fs::path& logs) {
  pid_t pid = fork();
  if (pid == 0) {
    int o = open((logs / "hidden.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || dup2(o, 1) < 0 || dup2(o, 2) < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    const char* failed = unshare(CLONE_NEWNS) != 0                                           ? "unshare(CLONE_NEWNS)"
                         : mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ? "making / private"
                         : mount("tmpfs", PROJECT_BINARY_DIR, "tmpfs", 0, nullptr) != 0     ? "a tmpfs over the build tree"
                                                                                             : nullptr;
    if (failed) {
      std::fprintf(stderr, "%s: %s", failed, std::strerror(errno));
      _exit(kNoPrivateMounts);
    }
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// ---- the program as shipped ---------------------------------------------------

class QbxSetupProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // Others (the user of the refusal test) must reach the folders.
    for (const fs::path& p : {windows_.path(), root_.path(), work_.path()})
      fs::permissions(p, fs::perms::all, fs::perm_options::replace);
    dest_ = (root_.path() / "QBX").string();
  }
  // Runs the installer of `package` (default: the package of the build).
  Outcome Setup(const std::string& answers, uid_t uid = -1, const fs::path& package = QBX_SETUP_PACKAGE) {
    fs::path response = work_ / "answers.txt";
    Write(response, answers);
    fs::permissions(response, fs::perms::all, fs::perm_options::replace);
    return RunProgram({(package / "qbx-setup").string(), "--response", response.string()}, package, work_.path(),
                      uid);
  }
  // A copy of the package in a folder every user reaches, wherever the
  // build tree is.
  fs::path ReachablePackage() {
    const fs::path copy = root_.path() / "package";
    fs::copy(QBX_SETUP_PACKAGE, copy);
    fs::permissions(copy, fs::perms::all, fs::perm_options::replace);
    return copy;
  }
  std::string Answers() const {
    return "# both components into a folder of the test\n"
           "100 CONTINUE\n"
           "2500 CONTINUE ON ON\n"
           "300 CONTINUE " + dest_ + "\n"
           "700 CONTINUE\n";
  }

  platform::testing::ScopedWindowsDir windows_;
  platform::testing::TempDir root_, work_;
  std::string dest_;
};

TEST_F(QbxSetupProgram, InstallsTheRunTimeThatThenFindsItsRoot) {
  Outcome first = Setup(Answers());
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_THAT(first.out, HasSubstr("QBX (QBX V3.1D (167)) for Windows NT"));
  const fs::path dest = dest_;
  for (const char* file : {"qbx", "libzentrix.so", "qbx.hlb", "readment.txt", "readme95.txt", "libkelstrup.so",
                           "kelstrup-install"})
    EXPECT_TRUE(fs::is_regular_file(dest / file)) << file;
  EXPECT_TRUE(fs::is_regular_file(windows_.path() / "SYSTEM32" / "libkelstrup.so"));
  EXPECT_EQ(fs::status(dest / "qbx").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_EQ(MachineDefault(kRootKey), dest_ + "/");
  EXPECT_EQ(MachineDefault(kVersionKey), "QBX V3.1D (167)");
  EXPECT_EQ(platform::profile::ReadProfileString("PROGMAN.INI", "QBX", "QBX"), dest_ + "/qbx");
  EXPECT_EQ(platform::profile::ReadProfileString("PROGMAN.INI", "QBX", "Readme"), dest_ + "/readment.txt");

  // The installed qbx reads ROOT and keeps its shared parameter area there.
  Outcome qbx = RunProgram({(dest / "qbx").string()}, work_.path(), work_.path());
  EXPECT_EQ(qbx.exit_code, 0) << qbx.err;
  EXPECT_TRUE(fs::exists(dest / "QBXENVPS"));
  EXPECT_FALSE(fs::exists(windows_.path() / "QBXENVPS"));

  // Its HELP, from a folder of the operator's without QBXHELP, reads the
  // help library installed in the folder that ROOT names.
  {
    platform::testing::ScopedEnv no_help("QBXHELP", std::nullopt);
    const fs::path commands = work_.path() / "help.in";
    Write(commands, "HELP EXIT\n");
    Outcome help = RunProgram({(dest / "qbx").string()}, work_.path(), work_.path(), -1, commands);
    EXPECT_EQ(help.exit_code, 0) << help.err;
    EXPECT_THAT(help.out + help.err, HasSubstr("\nEXIT\n\n  Ends the command program.\n")) << help.out << help.err;
    EXPECT_THAT(help.out + help.err, Not(HasSubstr("HLPNOTFND"))) << help.out << help.err;
  }

  // It loads the router library installed beside it, never one of the
  // build tree.
  for (auto [program, library] : {std::pair{"qbx", "libzentrix.so"}, std::pair{"kelstrup-install", "libkelstrup.so"}}) {
    platform::testing::ScopedEnv trace("LD_TRACE_LOADED_OBJECTS", "1");
    Outcome loaded = RunProgram({(dest / program).string()}, work_.path(), work_.path());
    EXPECT_EQ(loaded.exit_code, 0) << loaded.err;
    EXPECT_THAT(loaded.out, HasSubstr(std::string(library) + " => " + (dest / library).string() + " "))
        << loaded.out;
    EXPECT_THAT(loaded.out, Not(HasSubstr(PROJECT_BINARY_DIR))) << loaded.out;
  }

  // Again into the same folder, with qbx's files there.
  Outcome second = Setup(Answers());
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_TRUE(fs::is_regular_file(dest / "qbx"));
  EXPECT_EQ(MachineDefault(kRootKey), dest_ + "/");
  EXPECT_FALSE(fs::exists(dest / "qbx.part"));
}

// The installed qbx runs with the build tree gone (hidden in a mount
// namespace of its own, which needs root and a machine that lets it be made).
TEST_F(QbxSetupProgram, TheInstalledRunTimeRunsWithTheBuildTreeGone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hide the build tree in a mount namespace of its own";
  Outcome setup = Setup(Answers());
  ASSERT_EQ(setup.exit_code, 0) << setup.err;
  const int rc = RunWithoutTheBuildTree(fs::path(dest_) / "qbx", work_.path(), work_.path());
  if (rc == kNoPrivateMounts)
    GTEST_SKIP() << "this machine makes no private mount namespace (" << Read(work_ / "hidden.txt")
                 << "): the build tree cannot be hidden";
  EXPECT_EQ(rc, 0) << Read(work_ / "hidden.txt");
}

// A script that runs the installer learns from its exit status whether the
// installation was done: answers that stop before the end, an answers file
// that cannot be read and a wrong command line are failures.
TEST_F(QbxSetupProgram, AnInstallationThatDidNotHappenEndsWithAFailureStatus) {
  Outcome early = Setup("100 CONTINUE\n");
  EXPECT_EQ(early.exit_code, 1) << early.out << early.err;
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "qbx"));

  const std::string program = (fs::path(QBX_SETUP_PACKAGE) / "qbx-setup").string();
  const struct {
    std::vector<std::string> argv;
    const char* said;
  } refused[] = {
      {{program, "--response", (work_.path() / "none.txt").string()}, "QBX-SETUP: cannot read "},
      {{program, "--response", work_.path().string()}, "QBX-SETUP: cannot read "},
      {{program, "--answers"}, "QBX-SETUP: usage: qbx-setup"},
  };
  for (const auto& r : refused) {
    Outcome o = RunProgram(r.argv, QBX_SETUP_PACKAGE, work_.path());
    EXPECT_EQ(o.exit_code, 1) << r.argv.back() << "\n" << o.err;
    EXPECT_THAT(o.out + o.err, HasSubstr(r.said)) << r.argv.back();
  }

  Outcome done = Setup(Answers());
  EXPECT_EQ(done.exit_code, 0) << done.err;
}

// Started from another folder, the installer takes its qbx.inf, as its
// files, from the package that --source names.
TEST_F(QbxSetupProgram, ThePackageThatSourceNamesIsInstalledFromAnotherFolder) {
  const fs::path package = ReachablePackage();
  Write(work_ / "answers.txt", Answers());
  Outcome o = RunProgram({(package / "qbx-setup").string(), "--response", (work_ / "answers.txt").string(),
                          "--source", package.string()},
                         work_.path(), work_.path());
  EXPECT_EQ(o.exit_code, 0) << o.out << o.err;
  EXPECT_TRUE(fs::is_regular_file(fs::path(dest_) / "qbx")) << o.out << o.err;
  EXPECT_EQ(MachineDefault(kRootKey), dest_ + "/");
}

// A lock file of the registry or of PROGMAN.INI that is a link is never
// followed: the installation fails, says which file and why, and the file
// the link points to stays as it was.
TEST_F(QbxSetupProgram, ALinkAtALockFileFailsTheInstallationWithAReason) {
  struct Case {
    const char* lock;
    const char* said;
  };
  const Case cases[] = {
      {"HKEY_LOCAL_MACHINE.reg.lock", "QBX-SETUP: the key SOFTWARE\\Tarventcorp\\QBX\\ROOT cannot be written: "},
      {"progman.ini.lock", "QBX-SETUP: the program group QBX cannot be written to PROGMAN.INI in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock);
    const fs::path theirs = root_.path() / "theirs.txt", link = windows_.path() / c.lock;
    Write(theirs, "keep");
    fs::remove(link);
    fs::create_symlink(theirs, link);
    Outcome o = Setup(Answers());
    EXPECT_EQ(o.exit_code, 1) << o.out << o.err;
    EXPECT_THAT(o.err, HasSubstr(c.said)) << o.err;
    EXPECT_EQ(Read(theirs), "keep");
    EXPECT_TRUE(fs::is_symlink(link));
    fs::remove(link);
  }
}

TEST_F(QbxSetupProgram, OnlyTheAdministratorMayInstall) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the installer as another user";
  struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  Outcome refused = Setup(Answers(), nobody->pw_uid, ReachablePackage());
  EXPECT_EQ(refused.exit_code, 1) << refused.err;
  EXPECT_THAT(refused.err, HasSubstr("You have to be in the ADMINISTRATOR-Group to do QBX-SETUP"));
  EXPECT_FALSE(fs::exists(dest_));
  EXPECT_EQ(MachineDefault(kRootKey), std::nullopt);
}

// The first indented block after `heading` in a guide: the commands it
// shows, one a line.
std::string GuideBlock(const fs::path& guide, const std::string& heading) {
  std::istringstream in(Read(guide));
  std::string line, block;
  bool under = false, inside = false;
  while (std::getline(in, line)) {
    if (!under) {
      under = line == heading;
      continue;
    }
    if (line.rfind("    ", 0) == 0) {
      inside = true;
      block += line.substr(4) + "\n";
    } else if (inside || line.rfind("## ", 0) == 0) {
      break;
    }
  }
  return block;
}

// The processes of a node (its WINDIR in their environment), ended.
void EndProcessesOf(const fs::path& home) {
  const std::string windir = "WINDIR=" + home.string() + std::string(1, '\0');
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (Read(e.path() / "environ").find(windir) == std::string::npos) continue;
    kill(static_cast<pid_t>(std::stoi(name)), SIGKILL);
  }
}

// The folder of test node `n` with its hosts file, installed by QBX-SETUP
// with the destination its dialog offers (C:\QBX: the caller maps the drive
// C to the node's folder C with PRAVIK_DRIVE_C). The installer's outcome.
Outcome InstallOnNode(const router_testing::TestNodes& nodes, char n, const std::string& hosts) {
  const fs::path home = nodes.dir() / (std::string("node_") + n);
  fs::create_directories(home / "C");
  Write(home / "hosts", hosts);
  Write(home / "answers", "100 CONTINUE\n2500 CONTINUE ON ON\n300 CONTINUE\n700 CONTINUE\n");
  std::vector<std::string> install = nodes.RunPrefix(n);
  install.insert(install.end(), {fs::path(QBX_SETUP_PACKAGE) / "qbx-setup", "--response", home / "answers"});
  return RunProgram(install, QBX_SETUP_PACKAGE, home);
}

// Runs `body` with bash at test node `n`'s shell, as a person there would,
// in the installation folder `dest` (`$QBX`, its programs on the PATH). In a
// sanitizer build the installed library carries the sanitizer's runtime,
// which the programs built with plain cc load after their own.
Outcome RunAtNodesShell(const router_testing::TestNodes& nodes, char n, const fs::path& dest, const std::string& name,
                        const std::string& body, std::chrono::seconds limit) {
  const fs::path home = nodes.dir() / (std::string("node_") + n);
  Write(home / name, "set -eu\nexport QBX='" + dest.string() + "'\ncd \"$QBX\"\nexport PATH=\"$PWD:$PATH\"\n" +
                         "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\"\n" + body);
  std::vector<std::string> argv = nodes.RunPrefix(n);
  argv.insert(argv.end(), {"bash", (home / name).string()});
  return RunProgram(argv, home, home, -1, "/dev/null", limit);
}

// A node installed by QBX-SETUP with the destination its dialog offers
// (C:\QBX, the drive C mapped to a folder of the node): the operator's
// guide's first commands run as written, in a test node whose host name
// has its own address.
TEST(QbxSetupNode, TheOperatorsGuideRunsOnTheInstalledNode) {
  router_testing::TestNodes nodes({"QSETUP"});
  if (!nodes.unavailable().empty()) GTEST_SKIP() << nodes.unavailable();
  const fs::path home = nodes.dir() / "node_a";
  platform::testing::ScopedEnv drive("PRAVIK_DRIVE_C", (home / "C").string());
  Outcome installed = InstallOnNode(nodes, 'a', "127.0.0.1 localhost\n" + nodes.address('a') + " QSETUP\n");
  ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
  const fs::path dest = home / "C" / "QBX";
  ASSERT_TRUE(fs::is_regular_file(dest / "qbx")) << installed.out;
  for (const char* file : {"qbx_jnlivp", "examples/qbx.h", "examples/client.c", "examples/server.c"})
    EXPECT_TRUE(fs::is_regular_file(dest / file)) << file;
  EXPECT_TRUE(fs::is_directory(dest / "journal"));

  const std::string commands = GuideBlock(fs::path(PRAVIK_SOURCE_DIR) / "docs" / "operator.md",
                                          "## A node installed by QBX-SETUP");
  ASSERT_THAT(commands, HasSubstr("CREATE JOURNAL\n"));
  Write(home / "commands", commands);
  std::vector<std::string> qbx = nodes.RunPrefix('a');
  qbx.push_back(dest / "qbx");
  Outcome run = RunProgram(qbx, home, home, -1, home / "commands");
  EndProcessesOf(home);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_THAT(run.out, Not(HasSubstr("%QBX-F-"))) << run.out;
  EXPECT_THAT(run.out, Not(HasSubstr("%QBX-E-"))) << run.out;
  EXPECT_TRUE(fs::is_directory(dest / "journal" / "qbxjnl")) << run.out;

  // The entries as the operator shows them.
  std::vector<std::string> show = nodes.RunPrefix('a');
  show.insert(show.end(), {dest / "qbx", "registry", "show"});
  Outcome shown = RunProgram(show, home, home);
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_THAT(shown.out, HasSubstr("JOURNAL_DISKS = C:\\QBX\\journal\\\n")) << shown.out;
}

// The part of a guide from the line `heading` to the next heading of the
// same or a higher level.
std::string GuideSection(const fs::path& guide, const std::string& heading) {
  const std::string text = Read(guide);
  const size_t at = text.find("\n" + heading + "\n");
  if (at == std::string::npos) return "";
  const std::string level = heading.substr(0, heading.find(' ') + 1);
  size_t end = at + heading.size() + 2;
  for (;;) {
    end = text.find("\n#", end);
    if (end == std::string::npos) return text.substr(at + 1);
    const size_t hashes = text.find_first_not_of('#', end + 1) - (end + 1);
    if (hashes <= level.size() - 1) return text.substr(at + 1, end - at);
    ++end;
  }
}

// The blocks indented under a numbered step of a guide's section (seven
// blanks), in order, each its lines without the indent.
std::vector<std::string> StepBlocks(const std::string& section) {
  std::vector<std::string> blocks;
  std::istringstream in(section);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("       ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos) {
      if (!inside) blocks.emplace_back();
      inside = true;
      blocks.back() += line.substr(7) + "\n";
    } else if (!line.empty()) {
      inside = false;
    }
  }
  return blocks;
}

// The operator's guide's walk on one node, as written: the registry
// entries, the network daemon, the journal, engine and facility, the example
// programs built with the installed header and library, the server and then
// a client, whose transaction the server accepts. On a node QBX-SETUP
// installed; the node's host name stands for NODE1.
TEST(QbxSetupNode, TheOperatorsGuideWalksFromTheInstalledNodeToAFirstTransaction) {
  router_testing::TestNodes nodes({"QSETUP"});
  if (!nodes.unavailable().empty()) GTEST_SKIP() << nodes.unavailable();
  const fs::path home = nodes.dir() / "node_a";
  platform::testing::ScopedEnv drive("PRAVIK_DRIVE_C", (home / "C").string());
  Outcome installed = InstallOnNode(nodes, 'a', "127.0.0.1 localhost\n" + nodes.address('a') + " QSETUP\n");
  ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
  const fs::path dest = home / "C" / "QBX";

  const std::string section =
      GuideSection(fs::path(PRAVIK_SOURCE_DIR) / "docs" / "operator.md", "### On one node");
  const std::vector<std::string> blocks = StepBlocks(section);
  ASSERT_EQ(blocks.size(), 3u) << section;
  auto has = [&](const std::string& code) {
    EXPECT_NE(section.find("`" + code + "`"), std::string::npos) << "the guide no longer says " << code;
    return code;
  };
  const std::string daemon = has("qbx qbxd &"), server = has("./myserver DEMO 0 999 &"),
                    client = has("./myclient DEMO 1 hello");
  EXPECT_NE(section.find("\"serving 0 to 999\""), std::string::npos);
  // A program the guide leaves running ("… &"), its output kept.
  auto background = [](std::string code, const std::string& out) {
    code.resize(code.size() - 2);
    return code + " >" + out + " 2>&1 &\n";
  };
  std::string facility = blocks[1];
  for (size_t at; (at = facility.find("NODE1")) != std::string::npos;) facility.replace(at, 5, "QSETUP");

  // The steps as a person at the node's shell takes them, waiting (bounded)
  // where the guide says a program is left running and says what it prints.
  const std::string script = blocks[0] + background(daemon, "qbxd.out") +
                             "qbx >facility.out 2>&1 <<'EOF'\n" + facility + "EOF\n" + blocks[2] + background(server, "server.out") +
                             "for i in $(seq 600); do grep -q 'serving 0 to 999' server.out && break; sleep 0.1; done\n" +
                             client + "\n";
  Outcome run = RunAtNodesShell(nodes, 'a', dest, "walk.sh", script, std::chrono::minutes(3));
  // The server hears the commit after the client hears its reply: its line
  // is waited for before the programs are ended.
  if (const size_t at = run.out.find("accepted\ntid "); at != std::string::npos) {
    const std::string line = "accepted " + run.out.substr(at + 13, run.out.find('\n', at + 13) - at - 13);
    router_testing::WaitUntil([&] { return Read(dest / "server.out").find(line) != std::string::npos; }, 30);
  }
  EndProcessesOf(home);
  const std::string said = Read(dest / "facility.out"), served = Read(dest / "server.out");
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err << said << served;
  EXPECT_NE(said.find("%QBX-S-FACCREATED"), std::string::npos) << said;
  EXPECT_EQ(said.find("%QBX-F-"), std::string::npos) << said;
  EXPECT_EQ(said.find("%QBX-E-"), std::string::npos) << said;
  // The client's reply and the server's own line for that transaction.
  EXPECT_NE(run.out.find("accepted\ntid "), std::string::npos) << run.out << run.err;
  const size_t tid = run.out.find("\ntid ");
  ASSERT_NE(tid, std::string::npos) << run.out;
  const std::string id = run.out.substr(tid + 5, run.out.find('\n', tid + 5) - tid - 5);
  EXPECT_NE(served.find("accepted " + id), std::string::npos) << id << "\n" << served << run.out;
  EXPECT_NE(Read(dest / "DEMO_0_999.ledger").find(id), std::string::npos);
}

// The operator's guide's walk over several nodes by hand: FE1, TR1, BE1 and
// BE2, each installed by QBX-SETUP, each given the registry entries, its
// network daemon, the engine and the same facility (the journals on the
// backends only), a server on each backend, then a client on FE1 whose
// transaction goes to both servers. A client started before the frontend
// has found its router is told so; it is started again, as an operator
// would, until its transaction has an outcome.
TEST(QbxSetupNode, TheOperatorsGuideWalksOverSeveralNodesByHand) {
  router_testing::TestNodes nodes({"FE1", "TR1", "BE1", "BE2"});
  if (!nodes.unavailable().empty()) GTEST_SKIP() << nodes.unavailable();
  const fs::path guide = fs::path(PRAVIK_SOURCE_DIR) / "docs" / "operator.md";
  const std::vector<std::string> one = StepBlocks(GuideSection(guide, "### On one node"));
  const std::string section = GuideSection(guide, "### On several nodes, by hand");
  const std::vector<std::string> blocks = StepBlocks(section);
  ASSERT_EQ(one.size(), 3u);
  ASSERT_EQ(blocks.size(), 1u) << section;
  for (const char* code : {"./myserver DEMO 0 499 &", "./myserver DEMO 500 999 &", "./myclient DEMO 1 one 501 two"})
    ASSERT_NE(section.find(std::string("`") + code + "`"), std::string::npos) << "the guide no longer says " << code;

  std::string hosts = "127.0.0.1 localhost\n";
  for (char n = 'a'; n <= 'd'; ++n) hosts += nodes.address(n) + " " + nodes.host(n) + "\n";
  auto home = [&](char n) { return nodes.dir() / (std::string("node_") + n); };
  auto dest = [&](char n) { return home(n) / "C" / "QBX"; };
  auto run = [&](char n, const std::string& name, const std::string& body, std::chrono::seconds limit) {
    return RunAtNodesShell(nodes, n, dest(n), name, body, limit);
  };
  struct EndAll {
    std::function<void()> end;
    ~EndAll() { end(); }
  } end_all{[&] {
    for (char n = 'a'; n <= 'd'; ++n) EndProcessesOf(home(n));
  }};

  // Step 1: each node installed, its registry entries and its daemon; step
  // 2: the engine and the facility, the journal first on the backends.
  for (char n = 'a'; n <= 'd'; ++n) {
    SCOPED_TRACE(nodes.host(n));
    platform::testing::ScopedEnv drive("PRAVIK_DRIVE_C", (home(n) / "C").string());
    Outcome installed = InstallOnNode(nodes, n, hosts);
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
    std::string commands = blocks[0];
    ASSERT_EQ(commands.rfind("CREATE JOURNAL\n", 0), 0u) << commands;
    if (n == 'a' || n == 'b') commands.erase(0, commands.find('\n') + 1);
    Outcome set_up = run(n, "node.sh",
                         one[0] + "qbx qbxd >qbxd.out 2>&1 &\nqbx >facility.out 2>&1 <<'EOF'\n" + commands + "EOF\n",
                         std::chrono::minutes(1));
    const std::string said = Read(dest(n) / "facility.out");
    EXPECT_EQ(set_up.exit_code, 0) << set_up.out << set_up.err << said;
    EXPECT_NE(said.find("%QBX-S-FACCREATED"), std::string::npos) << said;
    EXPECT_EQ(said.find("%QBX-F-"), std::string::npos) << said;
  }
  // Step 3: the servers, built as on one node, started before any client.
  for (char n : {'c', 'd'}) {
    const std::string server = n == 'c' ? "./myserver DEMO 0 499" : "./myserver DEMO 500 999";
    const std::string first = n == 'c' ? "0" : "500";
    Outcome started = run(n, "server.sh",
                          one[2] + server + " >server.out 2>&1 &\n"
                          "for i in $(seq 600); do grep -q 'serving " + first + " to' server.out && exit 0; sleep 0.1; done\n"
                          "exit 1\n",
                          std::chrono::minutes(2));
    ASSERT_EQ(started.exit_code, 0) << started.out << started.err << Read(dest(n) / "server.out");
  }
  // Step 4: the client on FE1, again while the frontend has no router yet.
  Outcome client = run('a', "client.sh",
                       one[2] +
                           "for i in $(seq 60); do\n"
                           "  if ./myclient DEMO 1 one 501 two >client.out 2>&1 || grep -q '^accepted$' client.out; then break; fi\n"
                           "  sleep 1\n"
                           "done\ncat client.out\n",
                       std::chrono::minutes(3));
  ASSERT_NE(client.out.find("accepted\ntid "), std::string::npos) << client.out << client.err;
  const size_t tid = client.out.find("\ntid ");
  const std::string id = client.out.substr(tid + 5, client.out.find('\n', tid + 5) - tid - 5);
  // Each server hears the commit after the client hears its reply.
  for (char n : {'c', 'd'}) {
    router_testing::WaitUntil([&] { return Read(dest(n) / "server.out").find("accepted " + id) != std::string::npos; }, 30);
    EXPECT_NE(Read(dest(n) / "server.out").find("accepted " + id), std::string::npos)
        << nodes.host(n) << ": " << Read(dest(n) / "server.out");
  }
}

// What the installed qbx says when a node is not ready: a host name that
// resolves to loopback addresses only, and no journal disk named.
TEST(QbxSetupNode, MessagesSayWhatToChange) {
  router_testing::TestNodes nodes({"QSETUP"});
  if (!nodes.unavailable().empty()) GTEST_SKIP() << nodes.unavailable();
  const fs::path home = nodes.dir() / "node_a";
  fs::create_directories(home);
  struct Case {
    const char* what;
    std::string hosts;
    bool journal_disk;
    const char* commands;
    const char* said;
  } cases[] = {
      {"Debian's own-name line", "127.0.0.1 localhost\n127.0.1.1 QSETUP\n", true, "SHOW FACILITY\nSHOW FACILITY\n",
       "The host name QSETUP resolves only to loopback addresses (127.0.1.1),\n"},
      {"no journal disk", "127.0.0.1 localhost\n" + nodes.address('a') + " QSETUP\n", false, "CREATE JOURNAL\n",
       "No journal disk is set: the registry entry JOURNAL_DISKS names the\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(home / "HKEY_LOCAL_MACHINE.reg");
    Write(home / "hosts", c.hosts);
    if (c.journal_disk) {
      platform::testing::ScopedEnv windir("WINDIR", home.string());
      fs::create_directories(home / "disk");
      platform::registry::WriteString(platform::registry::HKEY_LOCAL_MACHINE, kJournalDisksKey, "",
                                      (home / "disk").string() + "/");
    }
    Write(home / "commands", c.commands);
    std::vector<std::string> qbx = nodes.RunPrefix('a');
    // Without an installation folder the node's locks lie in the runtime
    // folder: one in the node's own, not the user's shared one under /tmp.
    qbx.push_back("PRAVIK_RUNTIME_DIR=" + (home / "run").string());
    qbx.push_back(fs::path(QBX_SETUP_PACKAGE) / "qbx");
    Outcome run = RunProgram(qbx, home, home, -1, home / "commands");
    EndProcessesOf(home);
    EXPECT_THAT(run.out, HasSubstr(c.said)) << run.out << run.err;
    // Said once, not after every command.
    const std::string said = c.said;
    EXPECT_EQ(run.out.find(said), run.out.rfind(said)) << run.out;
  }
}

// qbx registry: the router's entries shown and set, and what it refuses.
TEST(QbxRegistryCommand, ShowsAndSetsTheRoutersEntries) {
  platform::testing::ScopedWindowsDir windows;
  platform::testing::TempDir work;
  const std::string qbx = (fs::path(QBX_SETUP_PACKAGE) / "qbx").string();
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* out;
    const char* err;
  } cases[] = {
      {{"set", "JOURNAL_DISKS", "/srv/qbxjnl/;/srv/second/"}, 0, "JOURNAL_DISKS = /srv/qbxjnl/;/srv/second/\n", ""},
      {{"show"}, 0, "JOURNAL_DISKS = /srv/qbxjnl/;/srv/second/\n", ""},
      {{}, 0, "ROOT is not set\n", ""},
      {{"show", "JOURNAL_DISKS"}, 0, "JOURNAL_DISKS = /srv/qbxjnl/;/srv/second/\n", ""},
      {{"set", "..\\Other", "x"}, 2, "", "is not an entry name"},
      {{"set", "ROOT\\SUB", "x"}, 2, "", "is not an entry name"},
      {{"set", "ROOT", "/opt/qbx/\n[SOFTWARE]"}, 2, "", "control characters"},
      {{"set", "ROOT"}, 2, "", "usage: qbx registry"},
      {{"remove", "ROOT"}, 2, "", "usage: qbx registry"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {qbx, "registry"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(::testing::PrintToString(argv));
    Outcome run = RunProgram(argv, work.path(), work.path());
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.out));
    EXPECT_THAT(run.err, HasSubstr(c.err));
  }
  // Nothing was written beside the router's key, and ROOT stayed unset.
  EXPECT_FALSE(platform::registry::KeyExists(platform::registry::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\Other"));
  EXPECT_EQ(MachineDefault(kRootKey), std::nullopt);
  EXPECT_EQ(MachineDefault(kJournalDisksKey), "/srv/qbxjnl/;/srv/second/");

  // A damaged hive shows no entries as unset: it is named, and show fails.
  const fs::path hive = platform::registry::HiveFile(platform::registry::HiveId::kLocalMachine);
  std::ofstream(hive, std::ios::binary | std::ios::app) << "\n[unclosed\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{qbx, "registry"},
                                               std::vector<std::string>{qbx, "registry", "show", "ROOT"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Outcome run = RunProgram(args, work.path(), work.path());
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_THAT(run.err, HasSubstr("is damaged"));
    EXPECT_THAT(run.out, Not(HasSubstr("is not set")));
  }
}

}  // namespace
}  // namespace setup::qbx
