// The developer commands as the process that runs each of them: DEBUG
// KNLPRIV and DEBUG RDM in the router engine, _RAISE in the command
// program, the command server and the engine. Outside unsupported mode
// they refuse (DEBUG) or do nothing (_RAISE); inside it _RAISE ends the
// process through its fatal paths in its dump directory.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_table.h"
#include "router/lib/command/tests/command_line.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_w31.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/tests/net_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string g_out;
void Collect(const char* line) { g_out += line; }
void ParseError(const char* text) { g_out += std::string(text) + "\n"; }

void SetUnsupported(bool on) { env_prm_set_parameter(1, "unsupported", on ? "true" : "false"); }

// Runs one command line in the given role; its output.
std::string RunAs(int role, const std::string& line) {
  int saved = cif_state;
  cif_state = role;
  cif_set_line_sink(Collect);
  configure_output(1024, 8);
  g_out.clear();
  cif_test::RunCommandLine(line, ParseError);
  cif_set_line_sink(cif_terminal_write);
  cif_state = saved;
  return g_out;
}

class DeveloperTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { router_test::StartKernel(); }
  void TearDown() override { SetUnsupported(false); }
};

TEST_F(DeveloperTest, DebugCommandsNeedUnsupportedMode) {
  const std::string refused = "\nERROR: UNSUPPORTED mode is required for this command\n\n";
  SetUnsupported(false);
  uint32_t purges = env_node_counters.rdm_free_freelists;
  EXPECT_EQ(RunAs(CIF_ACP, "DEBUG KNLPRIV"), refused);
  EXPECT_EQ(RunAs(CIF_ACP, "DEBUG RDM"), refused);
  EXPECT_EQ(env_node_counters.rdm_free_freelists, purges);
  SetUnsupported(true);
  // The privilege of the engine's user: an operator (root, or a user of no
  // configured group).
  EXPECT_EQ(RunAs(CIF_ACP, "DEBUG KNLPRIV"), "\nPrivilege = OPERATOR \n\n");
  EXPECT_EQ(RunAs(CIF_ACP, "DEBUG RDM"), "");
  EXPECT_EQ(env_node_counters.rdm_free_freelists, purges + 1);
}

// _RAISE does nothing at all outside unsupported mode, in every role.
TEST_F(DeveloperTest, RaiseOutsideUnsupportedModeDoesNothing) {
  SetUnsupported(false);
  const struct {
    int role;
    const char* line;
  } cases[] = {{CIF_CLIENT, "_RAISE BUG REQUESTER"}, {CIF_SERVER, "_RAISE ASSERTION SERVER"},
               {CIF_ACP, "_RAISE ERROR ACP"}};
  for (const auto& c : cases) {
    EXPECT_NO_THROW(EXPECT_EQ(RunAs(c.role, c.line), "")) << c.line;
    EXPECT_EQ(get_error_code(), QBX_STS_OK) << c.line;
  }
}

struct Raise {
  std::string dir;
  int role;
  std::string line;
};

// Runs in a child: the exception paths of a router process are in place,
// and the dump directory is named by the environment.
int RaiseInChild(void* arg) {
  auto* r = static_cast<Raise*>(arg);
  setenv("QBX_DUMP_DIRECTORY", r->dir.c_str(), 1);
  knl_set_fatal_handler(nullptr);
  knl_w31_install_exception_handlers();
  // As the command server and the engine do when they start.
  if (r->role != CIF_CLIENT) cifutil_goto_dump_directory();
  SetUnsupported(true);
  RunAs(r->role, r->line);
  return 0;  // not reached when the exception ends the process
}

// Each kind ends the process with a dump in the dump directory: the
// assertion and the bug through the kernel's fatal stop, the error as a
// processor fault. DEBUG SERVER and DEBUG ACP have the kernel's process
// layer force the dump.
TEST_F(DeveloperTest, RaiseEndsTheProcessWithADumpInTheDumpDirectory) {
  const struct {
    int role;
    const char* line;
    const char* described;
  } cases[] = {
      {CIF_CLIENT, "_RAISE ASSERTION REQUESTER", "QBX assertion raised by module cif_show.c, line "},
      {CIF_SERVER, "_RAISE BUG SERVER", "\"Test exception\""},
      {CIF_ACP, "_RAISE ERROR ACP", "Exception code:\t\t0xC0000005\n"},
      {CIF_SERVER, "DEBUG SERVER", "/kernel/knl_proc.cpp, line "},
      {CIF_ACP, "DEBUG ACP", "/kernel/knl_proc.cpp, line "},
  };
  for (const auto& c : cases) {
    platform::testing::TempDir dir;
    Raise r{dir.path().string(), c.role, c.line};
    EXPECT_NE(router_test::RunInChild(RaiseInChild, &r), 0) << c.line;
    std::string dump = router_test::ReadFile(dir.path() / "qbx_0.dmp");
    EXPECT_NE(dump.find(c.described), std::string::npos) << c.line << "\n" << dump;
    if (c.role == CIF_CLIENT) {
      EXPECT_NE(dump.find("!strcmp( \"not\", \"equal\")"), std::string::npos) << dump;
    }
    if (std::strncmp(c.line, "DEBUG", 5) == 0) {
      EXPECT_NE(dump.find("QBX Exception raised by module "), std::string::npos) << dump;
      EXPECT_NE(dump.find(":\n\n\t\"dump-forced, because of DEBUG-cmd\""), std::string::npos) << dump;
    }
  }
}

}  // namespace

namespace {

// The command interface's records are known to the type registry by their
// numbers, in the order of their numbers, with layouts of their sizes.
TEST_F(DeveloperTest, TheCommandInterfacesRecordTypesAreRegistered) {
  const char* const kNames[] = {
      "cif_cmd_hdr_t",          "cif_request_code_t", "cif_reply_code_t",        "cif_cmd_req_t",
      "cif_cmd_req_5000_t",     "cif_cmd_rsp_t",      "cif_net_cmd_req_t",       "cif_net_cmd_rsp_t",
      "cif_saved_sample_rsp_t", "cif_cmd_node_t",     "cif_routine_t",           "cif_qbx_receiver_t",
      "cif_channel_type_t",     "cif_channel_dsc_t",  "cifhacfacdel_t",          "cif_parent_t",
      "cif_node_state_t",       "cif_remote_connection_t", "cif_remote_buffer_t",
  };
  for (int i = 0; i < 19; ++i) {
    EXPECT_EQ(ddc_find_dtype(kNames[i]), 2201 + i) << kNames[i];
    ASSERT_NE(ddc_typename_from_dtype(2201 + i), nullptr) << kNames[i];
    EXPECT_STREQ(ddc_typename_from_dtype(2201 + i), kNames[i]);
  }
  const struct {
    const char* name;
    uint32_t size;
  } kSizes[] = {{"cif_cmd_hdr_t", 184}, {"cif_cmd_req_t", 16356}, {"cif_cmd_req_5000_t", 5356},
                {"cif_cmd_rsp_t", 200}, {"cif_net_cmd_rsp_t", 200}};
  for (const auto& s : kSizes) EXPECT_EQ(ddc_dtype_to_size(ddc_find_dtype(s.name)), s.size) << s.name;
  // What DEBUG ALIGN shows of a request: its fields walked to the size the
  // registry holds.
  SetUnsupported(true);
  for (const char* name : {"cif_cmd_hdr_t", "cif_cmd_req_t", "cif_cmd_req_5000_t", "cif_net_cmd_rsp_t"}) {
    const std::string out = RunAs(CIF_CLIENT, std::string("DEBUG ALIGN /NAMES=") + name + " /TRAVERSE");
    EXPECT_NE(out.find("Size same\n"), std::string::npos) << name << "\n" << out;
  }
}

// A field of a record inside a record is listed by its dotted name, whole
// however long it is, then its type.
TEST_F(DeveloperTest, ListShowsALongDottedFieldNameWhole) {
  static const char* const inner[] = {"%ULa_counter_whose_name_says_what_it_counts_at_length", ""};
  static const char* const outer[] = {"%O(zyq_list_inner_t)the_block_of_counters_kept_for_each_link", ""};
  ddc_define_ds("zyq_list_inner_t", 2801, 4, inner);
  ddc_define_ds("zyq_list_outer_t", 2802, 4, outer);
  const std::string name =
      "the_block_of_counters_kept_for_each_link.a_counter_whose_name_says_what_it_counts_at_length";
  const std::string out = RunAs(CIF_CLIENT, "LIST /CLIENT /NAMES zyq_list_outer_t:*");
  EXPECT_NE(out.find("Level zyq_list_outer_t\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" " + name + ":qbx_uns_32_t\n"), std::string::npos) << out;
}

// The connect requests that reached the soak test's object: their data.
std::vector<std::string> g_requests;

qbx_status_t AcceptSoakConnect(int32_t, int32_t, void* msg, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msg);
  if (QBX_STATUS_FAILED(e->status)) return QBX_STS_OK;
  g_requests.emplace_back(e->datptr ? std::string(static_cast<char*>(e->datptr), e->datlen) : "");
  // The connect completes when it reads the accept's data; an empty frame
  // would be skipped.
  static char welcome[] = "welcome";
  knl_net_accept_req(e->knlhdl, welcome, 7, 2, env_sbs_nio, nullptr);
  return QBX_STS_OK;
}

// One soak test: the line, what its output holds, and its four counters
// (connects that worked and failed, closes that worked and failed).
struct SoakRow {
  const char* what;
  const char* line;
  std::vector<std::string> shows;
  std::vector<std::string> never;
  int counts[4];
};

// Runs in a child in a network of its own: first with no daemon on the
// loopback, so every connect fails; then with the daemon and the group's
// object, which accepts each connect.
int SoakInChild(void*) {
  if (!router_test::EnterPrivateNetwork()) return 2;
  if (env_prm_set_group("SOAKGRP") != QBX_STS_OK) return 3;
  const std::string usage = "Usage: _test connect <node> <transport> <try count>\n";
  const std::string heading = "\nConnection soak test \n\nTo node      : 127.0.0.1\nGroup        : SOAKGRP\n";
  const SoakRow refused[] = {
      {"failed connects are closes that worked",
       "_TEST CONNECTION 127.0.0.1 T 101",
       {heading, "Try count    : 101\n\nProgress: 100\n"},
       {"Bad close status", "Progress: 200"},
       {0, 101, 101, 0}},
      {"the VNXnet transport", "_TEST CONNECTION 127.0.0.1 d 2", {heading, "Try count    : 2\n"}, {"Progress"}, {0, 2, 2, 0}},
      {"no count is one try", "_TEST CONNECTION 127.0.0.1 T", {"Try count    : 1\n"}, {}, {0, 1, 1, 0}},
      {"a count of 0", "_TEST CONNECTION 127.0.0.1 T 0", {usage}, {"Connection soak test"}, {-1}},
  };
  const SoakRow accepted[] = {
      {"connects that worked and their closes", "_TEST CONNECTION 127.0.0.1 T 3", {heading, "Try count    : 3\n"},
       {"Bad close status"}, {3, 0, 3, 0}},
  };
  SetUnsupported(true);
  int failures = 0;
  auto check = [&](const SoakRow& row) {
    const std::string out = RunAs(CIF_CLIENT, row.line);
    bool ok = true;
    for (const std::string& s : row.shows) ok = ok && out.find(s) != std::string::npos;
    for (const std::string& s : row.never) ok = ok && out.find(s) == std::string::npos;
    if (row.counts[0] >= 0) {
      int c[4] = {-9, -9, -9, -9};
      const size_t at = out.find("\nConnect OK   : ");
      ok = ok && at != std::string::npos &&
           std::sscanf(out.c_str() + at, "\nConnect OK   : %d\nConnect fail : %d\nClose OK     : %d\nClose fail   : %d",
                       &c[0], &c[1], &c[2], &c[3]) == 4;
      for (int i = 0; i < 4; ++i) ok = ok && c[i] == row.counts[i];
    }
    if (!ok) {
      std::fprintf(stderr, "soak test: %s\n--- output:\n%s\n---\n", row.what, out.c_str());
      ++failures;
    }
  };
  for (const SoakRow& row : refused) check(row);
  router_test::DaemonGuard daemon{router_test::StartDaemon()};
  evt_listen(env_sbs_nio, 1, AcceptSoakConnect);
  if (knl_net_create_object("SOAKGRP", 1, env_sbs_nio, nullptr) != QBX_STS_OK) return 4;
  for (const SoakRow& row : accepted) check(row);
  // Each connect carried the test's data, intact however late the link
  // was ready to send them.
  const std::string data("soak test\0\0\0", 12);
  if (g_requests.size() != 3) ++failures;
  for (const std::string& got : g_requests) {
    if (got == data) continue;
    std::fprintf(stderr, "connect data: %zu bytes, not the test's own:", got.size());
    for (unsigned char ch : got) std::fprintf(stderr, " %02x", ch);
    std::fprintf(stderr, "\n");
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}

TEST_F(DeveloperTest, TheConnectionSoakTestCountsEachConnectAndClose) {
  if (!router_test::IsRoot()) GTEST_SKIP() << "needs root for a network namespace of its own (the daemon's port is fixed)";
  EXPECT_EQ(router_test::RunInChild(SoakInChild, nullptr), 0);
}

TEST_F(DeveloperTest, FormatTimeShowsLocalOrUniversalTime) {
  const char* const saved = std::getenv("TZ");
  const std::string tz = saved ? saved : "";
  setenv("TZ", "EAST-2", 1);  // two hours ahead of UTC
  tzset();
  errno = EOVERFLOW;
  const std::string overflow = std::string("gmtime()/localtime() not available - error ") + std::to_string(EOVERFLOW) +
                               " (" + std::strerror(EOVERFLOW) + ")\n";
  const struct {
    const char* line;
    std::string shows;
  } rows[] = {
      {"_FORMAT TIME 86400", "Fri Jan  2 02:00:00 1970\n"},
      {"_FORMAT TIME 86400 /UTC", "Fri Jan  2 00:00:00 1970\n"},
      {"_FORMAT TIME 0 /UTC", "Thu Jan  1 00:00:00 1970\n"},
      {"_FORMAT TIME 99999999999999999 /UTC", overflow},
      {"_FORMAT TIME 99999999999999999", overflow},
  };
  for (const auto& row : rows) EXPECT_EQ(RunAs(CIF_CLIENT, row.line), row.shows) << row.line;
  if (saved) setenv("TZ", tz.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

}  // namespace
