// Exception handling: texts for the operator and the rotating dump file.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_w31.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace fs = std::filesystem;

namespace {

knl_exception_record_t Fatal(uint32_t code, const char* text, const char* file, unsigned line) {
  knl_exception_record_t r = {};
  r.code = code;
  r.nparams = 3;
  r.params[0] = reinterpret_cast<uintptr_t>(text);
  r.params[1] = reinterpret_cast<uintptr_t>(file);
  r.params[2] = line;
  return r;
}

TEST(Exceptions, CodeTexts) {
  knl_exception_record_t av = {};
  av.code = KNL_EXC_ACCESS_VIOLATION;
  av.params[0] = 1;
  av.params[1] = 0x1234;
  EXPECT_STREQ(knlw31__GetExceptionCodeText(&av), "Access violation writing  0x1234");
  knl_exception_record_t die = Fatal(KNL_EXC_DIE, "bad event number", "evt.cpp", 42);
  EXPECT_STREQ(knlw31__GetExceptionCodeText(&die),
               "QBX Exception raised by module evt.cpp, line 42:\n\n\t\"bad event number\"");
  knl_exception_record_t fin = Fatal(KNL_EXC_FINISH, "done", "cif.cpp", 7);
  EXPECT_STREQ(knlw31__GetExceptionCodeText(&fin), "done\n\n(cif.cpp:7)");
  knl_exception_record_t other = {};
  other.code = 0xC0000094u;
  EXPECT_STREQ(knlw31__GetExceptionCodeText(&other), "INT_DIVIDE_BY_ZERO");
  other.code = 0x12345u;
  EXPECT_STREQ(knlw31__GetExceptionCodeText(&other), "Unknown exception code 0x12345");
  EXPECT_STREQ(knlw31__GetStateText(3), "ACP");
  EXPECT_STREQ(knlw31__GetStateText(9), "9");
}

struct Scene {
  std::string dir;
  int mode;  // 0 die, 1 finish, 2 signal, 3 die on a node whose names are unknown
};

// Runs in a child: the current directory and standard output are the test's.
int Raise(void* arg) {
  auto* s = static_cast<Scene*>(arg);
  if (chdir(s->dir.c_str()) != 0) return 2;
  int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(out, 1);
  if (s->mode == 5) {
    setenv("TZ", "<+0530>-5:30", 1);  // half an hour off every whole-hour zone
    tzset();
  }
  knl_w31_install_exception_handlers();
  if (s->mode == 2) raise(SIGSEGV);
  // A status's message text as the fatal error's text: the operator log
  // entry of the error formats messages too.
  if (s->mode == 4) knl_die(err_get_message_text(QBX_STS_NODNOTKNO, nullptr), "here.cpp", 5);
  if (s->mode == 3) g_knlnet_hostname[0] = g_knlnet_local_name[0] = '\0';
  ERR_TRACE(env_sbs_knl, "on the way to the fault: %d of %s", 3, "three");
  knl_exception_record_t r = Fatal(s->mode == 1 ? KNL_EXC_FINISH : KNL_EXC_DIE, "it broke", "here.cpp", 5);
  knlw31__exception_filter(&r, 0);
  return 0;
}

// The dump's time is the local time, as the timer service writes it.
TEST(Exceptions, DumpTimeIsLocalTime) {
  router_test::StartKernel();
  platform::testing::TempDir dir;
  Scene s{dir.path().string(), 5};
  auto text = [](time_t t) {
    t += 5 * 3600 + 30 * 60;
    struct tm tmv;
    gmtime_r(&t, &tmv);
    char out[64];
    std::strftime(out, sizeof out, "%H:%M", &tmv);
    return std::string(out);
  };
  const std::string before = text(time(nullptr));
  ASSERT_EQ(router_test::RunInChild(Raise, &s), 0);
  const std::string after = text(time(nullptr));
  std::string dump = router_test::ReadFile(dir.path() / "qbx_0.dmp");
  const size_t at = dump.find("\nTime:\t\t\t");
  ASSERT_NE(at, std::string::npos) << dump;
  const std::string hhmm = dump.substr(at + 9 + 11, 5);  // "Thu Dec 31 " then "HH:MM"
  EXPECT_TRUE(hhmm == before || hhmm == after) << dump.substr(at, 40) << " " << before;
}

TEST(Exceptions, FatalErrorWritesRotatingDumps) {
  router_test::StartKernel();
  platform::testing::TempDir dir;
  Scene s{dir.path().string(), 0};
  ASSERT_EQ(router_test::RunInChild(Raise, &s), 0);
  std::string dump = router_test::ReadFile(dir.path() / "qbx_0.dmp");
  EXPECT_EQ(dump.rfind("QBX has detected the following exception condition:\n\nQBX Exception raised by module "
                       "here.cpp, line 5:\n\n\t\"it broke\"\n\nTime:\t\t\t",
                       0),
            0u);
  EXPECT_NE(dump.find("\nException process:\tapplication - or too early to tell\nException code:\t\t0xE0000000\n"),
            std::string::npos);
  EXPECT_EQ(dump.find("Exception address"), std::string::npos);
  EXPECT_NE(dump.find("Host platform: \t\tWindows "), std::string::npos);
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  EXPECT_NE(dump.find(std::string("knlnet_hostname              : ") + host + "\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("knlnet_nodename              : ?\n"), std::string::npos);
  // The socket library's description, as its loading traced it.
  EXPECT_NE(dump.find("\nknlws_description            : POSIX sockets\nknlnet_vnp_enabled "), std::string::npos)
      << dump;
  EXPECT_NE(dump.find("\n\nMost recent trace messages:\n\n"), std::string::npos);
  // The trace points passed, each as its own text (the values are in the
  // trace file, when it was written).
  EXPECT_NE(dump.find("\non the way to the fault: %d of %s\n", dump.find("Most recent trace")), std::string::npos)
      << dump;
  EXPECT_EQ(dump.find("on the way to the fault: 3"), std::string::npos) << dump;
  EXPECT_EQ(dump.substr(dump.size() - 14), "\n\nEnd of dump.");
  EXPECT_EQ(router_test::ReadFile(dir.path() / "qbxindx.dat"), "1");
  std::string out = router_test::ReadFile(dir.path() / "out.txt");
  EXPECT_EQ(out.rfind("\nEXCEPTION HANDLER (FULL-info):\n\nQBX has detected", 0), 0u);
  EXPECT_NE(out.find("reporting errors to Tarvent.\n\n\n"), std::string::npos);
  // After qbx_9.dmp the numbers start again; a larger index is used once.
  std::ofstream(dir.path() / "qbxindx.dat", std::ios::trunc) << "9";
  ASSERT_EQ(router_test::RunInChild(Raise, &s), 0);
  EXPECT_TRUE(fs::exists(dir.path() / "qbx_9.dmp"));
  EXPECT_EQ(router_test::ReadFile(dir.path() / "qbxindx.dat"), "0");
  std::ofstream(dir.path() / "qbxindx.dat", std::ios::trunc) << "15";
  ASSERT_EQ(router_test::RunInChild(Raise, &s), 0);
  EXPECT_TRUE(fs::exists(dir.path() / "qbx_15.dmp"));
  EXPECT_EQ(router_test::ReadFile(dir.path() / "qbxindx.dat"), "0");
  // Names that are not known show as "?".
  Scene unknown{dir.path().string(), 3};
  ASSERT_EQ(router_test::RunInChild(Raise, &unknown), 0);
  dump = router_test::ReadFile(dir.path() / "qbx_0.dmp");
  EXPECT_NE(dump.find("knlnet_hostname              : ?\n"), std::string::npos);
  EXPECT_NE(dump.find("knlnet_nodename              : ?\n"), std::string::npos);
}

TEST(Exceptions, AFatalErrorWithAMessageTextKeepsItsText) {
  router_test::StartKernel();
  platform::testing::TempDir dir;
  Scene s{dir.path().string(), 4};
  router_test::RunInChild(Raise, &s);  // the fatal error ends the child
  const std::string dump = router_test::ReadFile(dir.path() / "qbx_0.dmp");
  EXPECT_NE(dump.find("line 5:\n\n\t\"%%QBX-F-NODNOTKNO, Node not known, %s\"\n"), std::string::npos) << dump;
  EXPECT_NE(router_test::ReadFile(dir.path() / "out.txt").find("\t\"%%QBX-F-NODNOTKNO, Node not known, %s\"\n"),
            std::string::npos);
}

TEST(Exceptions, FinishIsBriefAndWritesNoDump) {
  router_test::StartKernel();
  platform::testing::TempDir dir;
  Scene s{dir.path().string(), 1};
  ASSERT_EQ(router_test::RunInChild(Raise, &s), 0);
  EXPECT_EQ(router_test::ReadFile(dir.path() / "out.txt"),
            "\nEXCEPTION HANDLER (BRIEF-info):\n\nit broke\n\n(here.cpp:5)\n\n\n");
  EXPECT_FALSE(fs::exists(dir.path() / "qbx_0.dmp"));
}

TEST(Exceptions, ProcessorFaultIsDumpedWithItsAddress) {
  router_test::StartKernel();
  platform::testing::TempDir dir;
  Scene s{dir.path().string(), 2};
  EXPECT_EQ(router_test::RunInChild(Raise, &s), -1);  // the signal ends the child
  std::string dump = router_test::ReadFile(dir.path() / "qbx_0.dmp");
  EXPECT_NE(dump.find("Access violation reading  0x0"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Exception code:\t\t0xC0000005\nException address:\t0x"), std::string::npos);
  EXPECT_NE(dump.find("End of dump."), std::string::npos);
}

}  // namespace
