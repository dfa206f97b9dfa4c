// Two operators at the qbx program of one node at once: a command that
// needs a lock the other operator's work holds waits until it is let go and
// then runs, instead of being refused.
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/command/tests/qbx_node_fixture.h"

namespace {

using namespace router_testing;

class TwoOperators : public QbxNodeTest {
 protected:
  struct Outputs {
    std::string first, second;
  };
  // The first operator types `first`; the program that the variable
  // `image_variable` names for the command server or the engine takes two
  // seconds to start, and the first operator's work holds its lock all that
  // while. The second operator types `second` meanwhile.
  Outputs Run2(const char* image_variable, const std::string& first, const std::string& second) {
    const fs::path started = home_ / "starting";
    const fs::path image = home_ / "slow start";
    std::ofstream(image) << "#!/bin/sh\ntouch '" << started.string() << "'\nsleep 2\nexec '" << Qbx() << "' \"$@\"\n";
    fs::permissions(image, fs::perms::owner_all);
    const std::vector<std::string> env = {"CSV_TIMEOUT=60", "HOME=" + home_.string(),
                                          std::string(image_variable) + "=" + image.string()};
    const auto typed = [&](const std::string& lines) {
      return std::vector<std::string>{"sh", "-c", "cd " + home_.string() + " && printf '" + lines + "' | " + Qbx()};
    };
    Outputs out;
    const pid_t a = nodes_.Start('a', typed(first), env);
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(started); }, 30)) << nodes_.Output(a);
    out.second = RunToEnd(nodes_, typed(second), env, 60);
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(a, &status, WNOHANG) == a; }, 60);
    if (!ended) nodes_.Kill(a);
    out.first = nodes_.Output(a) + (ended ? "" : "\n(timed out)");
    return out;
  }
};

// Both start the command server: the second waits for the first's start to
// finish and then finds the server running.
TEST_F(TwoOperators, TheSecondWaitsForTheFirstToStartTheCommandServer) {
  const Outputs out = Run2("QBX_DBG_CSV_IMAGE", "SHOW MODE\\n", "SHOW MODE\\n");
  EXPECT_NE(out.first.find("%QBX-I-STACOMSRV, starting command server on node NODEA"), std::string::npos)
      << out.first;
  for (const std::string* o : {&out.first, &out.second}) {
    EXPECT_EQ(o->find("LOCKFAIL"), std::string::npos) << *o;
    EXPECT_NE(o->find("GROUP name is \"\""), std::string::npos) << *o;
  }
  EXPECT_EQ(out.second.find("STACOMSRV"), std::string::npos) << out.second;
  EXPECT_EQ(RoleProcesses(nodes_, "comserv").size(), 1u);
}

// The first starts the router, an exclusive command that holds the command
// lock until the engine is up; the second's SHOW QBX /CLIENT, a shared
// command, waits for it and then runs: it finds the router running.
TEST_F(TwoOperators, AProtectedCommandWaitsForAnExclusiveOneToEnd) {
  const Outputs out = Run2("QBX_DBG_ACP_IMAGE", "START QBX\\n", "SHOW QBX /CLIENT\\n");
  EXPECT_NE(out.first.find("%QBX-S-QBXSTART, QBX started on node NODEA"), std::string::npos) << out.first;
  EXPECT_EQ(out.second.find("LOCKFAIL"), std::string::npos) << out.second;
  EXPECT_NE(out.second.find("QBX running on node NODEA"), std::string::npos) << out.second;
}

}  // namespace
