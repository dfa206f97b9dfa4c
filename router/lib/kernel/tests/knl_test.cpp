// Kernel helpers: numbers, bounded printing, fatal errors, saved traces.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

using router_test::KnlFatal;

// The kernel's first call runs the first calls of the process, network,
// journal file and file layers, and only then listens for the log-buffer
// flush event (KNL event 40): the trace shows its steps in that order.
int FirstCallOrderChecks(void*) {
  router_test::TraceLog trace;
  ERR_TRACE(env_sbs_knl, "first call order begins");
  knl_first_call();
  const std::vector<std::string> ring = trace.Messages();
  size_t from = ring.size();
  for (size_t i = 0; i < ring.size(); ++i)
    if (ring[i].find("first call order begins") != std::string::npos) from = i;
  auto at = [&](const std::string& text) {
    for (size_t i = from; i < ring.size(); ++i)
      if (ring[i].find(text) != std::string::npos) return static_cast<long>(i);
    return -1L;
  };
  const long net = at("NET:knl_net_first_call "), jnl = at("subsystem   16, evtcod   29,"),
             flush = at("subsystem   16, evtcod   40,");
  if (from == ring.size() || net < 0 || jnl < 0 || flush < 0) return 1;
  return net < jnl && jnl < flush ? 0 : 2;
}

TEST(KernelStart, TheFlushEventIsListenedForAfterTheLayersFirstCalls) {
  router_test::StartKernel();
  EXPECT_EQ(router_test::RunInChild(FirstCallOrderChecks, nullptr), 0);
}

TEST(KernelNumbers, TextToNumber) {
  router_test::StartKernel();
  char marker = 0;
  char* end = &marker;
  EXPECT_EQ(knl_strtouq("  12ab", &end, 10), 1311u);
  EXPECT_EQ(end, &marker);  // the text simply ended
  const char* text = "12 ";
  EXPECT_EQ(knl_strtouq(text, &end, 10), 12u);
  EXPECT_EQ(end, text + 2);
  EXPECT_EQ(knl_strtoq("-5", nullptr, 10), -5);
  EXPECT_EQ(knl_strtoq("+5", nullptr, 10), 5);
  EXPECT_EQ(knl_strtouq("ff", nullptr, 16), 255u);
  EXPECT_EQ(knl_strtouq("18446744073709551616", nullptr, 10), 0u);  // wraps without error
}

TEST(KernelNumbers, NumberToText) {
  char buf[32];
  EXPECT_EQ(knl_qtoa(buf, 0), 1);
  EXPECT_STREQ(buf, "0");
  EXPECT_EQ(knl_qtoa(buf, -12), 3);
  EXPECT_STREQ(buf, "-12");
  knl_qtoa(buf, INT64_MIN);
  EXPECT_STREQ(buf, "-9223372036854775808");
  knl_uqtoa(buf, UINT64_MAX);
  EXPECT_STREQ(buf, "18446744073709551615");
}

TEST(KernelFatal, BoundedPrintAndAssert) {
  router_test::StartKernel();
  char buf[6];
  EXPECT_EQ(knl_snprintf(buf, sizeof buf, "%s", "abcde"), 5);
  try {
    knl_snprintf(buf, sizeof buf, "%s", "abcdef");
    FAIL() << "no fatal error";
  } catch (const KnlFatal& e) {
    EXPECT_STREQ(e.what(), "sprintf array bound");
    EXPECT_EQ(e.code, KNL_EXC_DIE);
  }
  knl_assert(1, "never", __FILE__, __LINE__);
  try {
    KNL_ASSERT(buf[0] == 'x');
    FAIL() << "no fatal error";
  } catch (const KnlFatal& e) {
    EXPECT_EQ(e.code, KNL_EXC_ASSERT);
    EXPECT_STREQ(e.what(), "buf[0] == 'x'");
  }
}

TEST(KernelFatal, DefaultEndsTheProcessWithTheReason) {
  EXPECT_DEATH(
      {
        knl_set_fatal_handler(nullptr);
        knl_die("the reason", "file.cpp", 42);
      },
      "QBX exception: the reason\n at file.cpp:42");
}

// The message of a fatal error stays within 511 characters, the place in
// the source included: a long text leaves no room for it.
TEST(KernelFatal, MessageStaysWithin511Characters) {
  const std::string text(600, 'x');
  EXPECT_DEATH(
      {
        knl_set_fatal_handler(nullptr);
        knl_die(text.c_str(), "file.cpp", 42);
      },
      "QBX exception: " + std::string(511 - 15, 'x') + "\n$");
}

TEST(KernelSavedTraces, RingKeepsTheLast100) {
  router_test::StartKernel();
  std::vector<std::string> seen;
  auto collect = [](void* p, const char* t) { static_cast<std::vector<std::string>*>(p)->push_back(t); };
  knl_save_trace("first");
  knl_save_trace(std::string(300, 'x').c_str());
  EXPECT_EQ(knl_enumerate_saved_trace(collect, &seen), 2);
  EXPECT_EQ(seen[0], "first");
  for (int i = 0; i < 150; ++i) knl_save_trace(("t" + std::to_string(i)).c_str());
  seen.clear();
  EXPECT_EQ(knl_enumerate_saved_trace(collect, &seen), 100);
  EXPECT_EQ(seen.front(), "t50");
  EXPECT_EQ(seen.back(), "t149");
}

TEST(KernelMisc, PidStringsAndAppname) {
  router_test::StartKernel();
  EXPECT_EQ(knl_ValidPidString("412"), 1);
  EXPECT_EQ(knl_ValidPidString("1a2f  "), 1);
  EXPECT_EQ(knl_ValidPidString("12 13"), 0);
  EXPECT_EQ(knl_ValidPidString("xyz"), 0);
  EXPECT_EQ(knl_ValidPidString(""), 0);
  EXPECT_STREQ(knl_get_appname(), "");
  knl_exit(3, "caller");  // shows the text and returns
  knl_set_appname("tool");
  EXPECT_STREQ(knl_get_appname(), "tool");
  knl_set_appname(nullptr);
  int order = -1, arch = -1;
  knl_gethostplatform(&order, &arch);
  EXPECT_EQ(order, 0);
  EXPECT_EQ(arch, 3);
}

TEST(KernelMisc, NodeIdToShortName) {
  router_test::StartKernel();
  // A node id with one internet address (entry kind 1, four bytes).
  knl_net_full_id_t id{};
  id.size = 78;
  const uint8_t entry[] = {1, 4, 0, 127, 0, 0, 1};
  memcpy(id.ids, entry, sizeof entry);
  const struct {
    const char* names;
    const char* shown;
  } cases[] = {
      {"host.domain", "HOST"},
      {"host.domain other", "HOST"},
      {"Alpha beta.gamma", "ALPHA"},
      {"nodot", "NODOT"},
  };
  for (const auto& c : cases) {
    knl_net_idcac_clear();
    knl_net_idcac_add_id(&id, c.names);
    char buf[256];
    EXPECT_STREQ(knl_node_id_to_name(&id, buf, sizeof buf), c.shown) << c.names;
  }
  knl_net_idcac_clear();
  char small[255];
  EXPECT_THROW(knl_node_id_to_name(&id, small, sizeof small), KnlFatal);
}

}  // namespace
