// The qbx command program in a test node: command files, symbols, messages
// of refused lines, feeding, SPAWN, START QBX and STOP QBX with the command
// server and the engine, the server's idle time-out and its check of the
// requesting user's privilege.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "router/testing/nodes.h"

namespace {

using router_testing::TestNodes;
namespace fs = std::filesystem;

std::string Qbx() { return std::string(QBX_BIN_DIR) + "/qbx"; }

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program in node a to its end (at most `seconds`): its output.
std::string RunToEnd(TestNodes& nodes, const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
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
std::vector<pid_t> RoleProcesses(TestNodes& nodes, const std::string& role) {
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

bool WaitUntil(const std::function<bool()>& cond, double seconds) {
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

TEST_F(QbxCommandTest, CommandFilesSymbolsAndMessagesFromAPipe) {
  std::ofstream(home_ / "inner.com") << "! the inner file\n"
                                        "SHOW 'X' /INNER\n"
                                        "EXIT\n"
                                        "SHOW NEVER\n";
  std::ofstream(home_ / "outer.com") << "@inner\n"
                                        "SHOW -\n"
                                        "  'X'/CONTINUED\n"
                                        "SHOW \"'X'\"\n"
                                        "SHOW 'UNDEFINED_SYMBOL'\n";
  std::string script = "cd " + home_.string() +
                       " && printf '@outer\\n@SYS$INPUT\\nSHOW FACILITY/FROMSTDIN\\nEXIT\\nFROB\\nS FAC\\nSHOW FACILITY/BOGUS\\nSTOP QBX /NOCONFIRM/ABORT\\n"
                       "DELETE FACILITY\\nSHOW FACILITY /NODE=\\nSPAWN echo spawned-$((6*7))\\nWAIT\\nEXIT\\nSHOW AFTER\\n' | " +
                       Qbx();
  std::string out = RunToEnd(nodes_, {"sh", "-c", script}, {"X=FACILITY"});
  const char* expected[] = {
      "\\INNER\\",
      "\\CONTINUED\\",
      "%QBX-F-IVKEYW, unrecognized keyword - check validity and spelling\n \\'X'\\",
      "\\'UNDEFINED_SYMBOL'\\",
      "\\FROMSTDIN\\",
      "%QBX-F-IVVERB, unrecognized command verb - check validity and spelling\n \\FROB\\",
      "%QBX-F-ABVERB, ambiguous command verb - supply more characters",
      "%QBX-F-IVQUAL, unrecognized qualifier - check validity, spelling, and placement\n \\BOGUS\\",
      "%QBX-F-CONFLICT, illegal combination of command elements - check documentation\n \\ABORT\\",
      "%QBX-F-PARREQ, missing parameter - supply required parameter\n \\P2\\",
      "%QBX-F-VALREQ, missing qualifier or keyword value - supply all required values",
      "spawned-42\n",
      "command not implemented\n",
  };
  ExpectInOrder(out, expected);
  EXPECT_EQ(out.find("NEVER"), std::string::npos) << out;
  EXPECT_EQ(out.find("AFTER"), std::string::npos) << out;
}

TEST_F(QbxCommandTest, FeedingFilesRedirectInputAndOutput) {
  std::ofstream(home_ / "in.txt") << "SHOW BOGUS\nEXIT\n";
  std::string out = RunToEnd(nodes_, {Qbx(), "QBX_INP=" + (home_ / "in.txt").string(),
                                      "QBX_OUT=" + (home_ / "out.txt").string()});
  EXPECT_EQ(out.find("BOGUS"), std::string::npos) << out;
  std::string written = ReadFile(home_ / "out.txt");
  EXPECT_NE(written.find("%QBX-F-IVKEYW, unrecognized keyword - check validity and spelling\n \\BOGUS\\"),
            std::string::npos)
      << written;
  EXPECT_EQ(fs::status(home_ / "out.txt").permissions() & fs::perms::others_read, fs::perms::none);
}

TEST_F(QbxCommandTest, StartAndStopTheRouterAndTheServersIdleTimeOut) {
  std::string script = "printf 'START QBX\\nSTART QBX\\nSTART QBX /PRIORITY=40\\nSTART QBX /PRIORITY=0x123456789\\nSTOP QBX\\nSHOW NODE\\n' | " + Qbx();
  std::string out = RunToEnd(nodes_, {"sh", "-c", script}, {"CSV_TIMEOUT=10"});
  const char* expected[] = {
      "%QBX-I-STACOMSRV, starting command server on node NODEA",
      "%QBX-S-QBXSTART, QBX started on node NODEA",
      "%QBX-F-QBXALRSTA, QBX already started",
      "%QBX-F-TOOBIG, PRIORITY may not be greater than 32",
      "%QBX-F-VALTOOBIG, 0x123456789 is too big for 4 byte number",
      "%QBX-S-QBXSTOP, QBX stopped on node NODEA",
      "%QBX-F-QBXNOTSTA, QBX not running",
  };
  ExpectInOrder(out, expected);
  EXPECT_EQ(out.find("QBXSTART", out.find("QBXSTART") + 1), std::string::npos) << "a second engine:\n" << out;
  EXPECT_TRUE(WaitUntil([&] { return RoleProcesses(nodes_, "acp").empty(); }, 10)) << "the engine did not stop";
  // The command server ends after its idle time-out (10 s at the least).
  ASSERT_EQ(RoleProcesses(nodes_, "comserv").size(), 1u);
  EXPECT_TRUE(WaitUntil([&] { return RoleProcesses(nodes_, "comserv").empty(); }, 30));
}

TEST_F(QbxCommandTest, TheServerChecksTheRequestingUsersPrivilege) {
  // Operators are the members of the group "root" here; the user nobody is
  // not one, but may use the node's shared sections through that group.
  std::string script = "printf 'SHOW NODE\\n' | " + Qbx();
  std::string root_out = RunToEnd(nodes_, {"sh", "-c", script}, {"CSV_TIMEOUT=60"});
  ASSERT_NE(root_out.find("%QBX-F-QBXNOTSTA, QBX not running"), std::string::npos) << root_out;
  ASSERT_EQ(RoleProcesses(nodes_, "comserv").size(), 1u);
  {
    const char* old = std::getenv("WINDIR");
    std::string saved = old ? old : "";
    setenv("WINDIR", home_.c_str(), 1);
    platform::registry::WriteString(platform::registry::HKEY_LOCAL_MACHINE,
                                    "SOFTWARE\\Tarventcorp\\QBX\\OPERATOR_GROUP", "", "root");
    if (old) setenv("WINDIR", saved.c_str(), 1);
    else unsetenv("WINDIR");
  }
  fs::permissions(home_, fs::perms::all, fs::perm_options::add);
  for (const auto& e : fs::recursive_directory_iterator(home_))
    fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
  std::string nobody = "cd /tmp && printf 'START QBX\\n' | setpriv --reuid=65534 --regid=65534 --groups=0 " + Qbx();
  std::string out = RunToEnd(nodes_, {"sh", "-c", nobody});
  EXPECT_NE(out.find("%QBX-F-INSUFPRIV, insufficient privileges to run QBX"), std::string::npos) << out;
  EXPECT_TRUE(RoleProcesses(nodes_, "acp").empty()) << out;
  // The operator is served by the same command server.
  std::string again = RunToEnd(nodes_, {"sh", "-c", "printf 'START QBX\\nSTOP QBX\\n' | " + Qbx()});
  EXPECT_NE(again.find("%QBX-S-QBXSTART, QBX started on node NODEA"), std::string::npos) << again;
  EXPECT_NE(again.find("%QBX-S-QBXSTOP, QBX stopped on node NODEA"), std::string::npos) << again;
}

}  // namespace
