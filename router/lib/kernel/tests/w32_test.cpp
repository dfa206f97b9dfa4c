// Registry reads of the runtime, system error texts, and the installation
// directory that holds the shared sections.
#include <grp.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "router/lib/kernel/knl_mem.h"
#include "router/lib/kernel/knl_user.h"
#include "router/lib/kernel/knl_w32.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace reg = platform::registry;

namespace {

const char kQbx[] = "SOFTWARE\\Tarventcorp\\QBX";

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { router_test::StartKernel(); }
  void TearDown() override { reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, kQbx); }
  static void SetDefault(const std::string& key, const std::string& bytes) {
    reg::HKEY k = nullptr;
    ASSERT_EQ(reg::RegCreateKey(reg::HKEY_LOCAL_MACHINE, (std::string(kQbx) + "\\" + key).c_str(), &k), 0);
    ASSERT_EQ(reg::RegSetValueEx(k, nullptr, 0, reg::REG_SZ, reinterpret_cast<const reg::BYTE*>(bytes.data()),
                                 static_cast<reg::DWORD>(bytes.size())),
              0);
    reg::RegCloseKey(k);
  }
};

TEST_F(Registry, RuntimeEntryIsTheFirstValueWithoutTrailingNuls) {
  char buf[256];
  EXPECT_EQ(knl_w32_get_qbx_registry_entry("ROOT", buf, sizeof buf), 0u);  // missing
  SetDefault("ROOT", std::string("C:\\QBX", 6) + '\0');
  EXPECT_EQ(knl_w32_get_qbx_registry_entry("ROOT", buf, sizeof buf), 6u);
  EXPECT_STREQ(buf, "C:\\QBX");
  SetDefault("JOURNAL", std::string("/jnl") + '\0' + '\0');
  EXPECT_EQ(knl_w32_get_qbx_registry_entry("JOURNAL", buf, sizeof buf), 4u);
  EXPECT_EQ(knl_w32_get_qbx_registry_entry(nullptr, buf, sizeof buf), 0u);
  char tiny[3];
  EXPECT_EQ(knl_w32_get_qbx_registry_entry("JOURNAL", tiny, sizeof tiny), 0u);  // does not fit
}

TEST_F(Registry, AnyValue) {
  std::string path = std::string(kQbx) + "\\X";
  reg::WriteString(reg::HKEY_LOCAL_MACHINE, path, "Name", "value");
  reg::WriteDword(reg::HKEY_LOCAL_MACHINE, path, "Num", 0);
  char buf[64];
  EXPECT_EQ(knl_w32_get_registry_entry(path.c_str(), "Name", buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "value");
  EXPECT_EQ(knl_w32_get_registry_entry(path.c_str(), "Num", buf, sizeof buf), 4u);  // binary data keeps its zeros
  EXPECT_EQ(knl_w32_get_registry_entry(path.c_str(), "Missing", buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(knl_w32_get_registry_entry("SOFTWARE\\Nowhere", "Name", buf, sizeof buf), 0u);
}

TEST_F(Registry, SubkeyWalk) {
  for (const char* k : {"B", "A", "C"}) SetDefault(std::string("CLUSTER\\") + k, "x");
  std::string path = std::string(kQbx) + "\\CLUSTER";
  knl_w32_key_context_t ctx{nullptr};
  uint32_t index = 0;
  std::vector<std::string> names;
  char name[32];
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(knl_w32_get_registry_entry_subkey(&ctx, path.c_str(), name, sizeof name, &index), 1u);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(knl_w32_get_registry_entry_subkey(&ctx, path.c_str(), name, sizeof name, &index), 0u);
  EXPECT_NE(ctx.key, nullptr);  // ended normally: still open
  EXPECT_EQ(knl_w32_get_registry_entry_subkey(&ctx, path.c_str(), name, sizeof name, &index), 0u);
  EXPECT_EQ(ctx.key, nullptr);  // the fifth call closed it
  EXPECT_EQ(knl_w32_get_registry_entry_subkey(&ctx, "SOFTWARE\\Nowhere", name, sizeof name, &index), 0u);
  EXPECT_EQ(ctx.key, nullptr);
}

TEST_F(Registry, ErrorTextsAndServices) {
  char buf[128];
  EXPECT_STREQ(knl_w32_get_error_text(2, buf, sizeof buf), "No such file or directory");
  EXPECT_STREQ(knl_w32_get_error_text(987654, buf, sizeof buf), "*No message text found for 987654 (317)*");
  EXPECT_EQ(knl_w32_is_service_started("ClusterService"), 0);
}

// A registry call that fails is traced with the registry's own text of the
// error it answered: its numbers are not the C library's error numbers.
TEST_F(Registry, AFailedCallIsTracedWithTheRegistrysTextOfItsError) {
  platform::testing::ScopedWindowsDir windir;  // a registry of its own
  router_test::TraceLog trace;
  const std::string missing = reg::ErrorText(reg::ERROR_FILE_NOT_FOUND);
  char buf[64];
  knl_w32_get_qbx_registry_entry("NoSuchKey", buf, sizeof buf);
  knl_w32_get_registry_entry("SOFTWARE\\Nowhere", "Name", buf, sizeof buf);
  reg::WriteString(reg::HKEY_LOCAL_MACHINE, std::string(kQbx) + "\\X", "Name", "value");
  knl_w32_get_registry_entry((std::string(kQbx) + "\\X").c_str(), "Other", buf, sizeof buf);
  knl_w32_key_context_t ctx{nullptr};
  uint32_t index = 0;
  knl_w32_get_registry_entry_subkey(&ctx, "SOFTWARE\\Elsewhere", buf, sizeof buf, &index);
  knl_w32_is_service_started("Missing");
  {
    std::ofstream damaged(windir.path() / "HKEY_LOCAL_MACHINE.reg", std::ios::binary);
    damaged << "not a registry hive\n";
  }
  reg::HKEY key = nullptr;
  const long damaged_error =
      reg::RegOpenKeyEx(reg::HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services", 0, reg::KEY_READ, &key);
  ASSERT_NE(damaged_error, reg::ERROR_SUCCESS);
  knl_w32_is_service_started("Damaged");
  const std::string lines[] = {
      "W32:knl_w32_get_qbx_registry_entry?" + missing + ", RegOpenKeyEx(SOFTWARE\\Tarventcorp\\QBX\\NoSuchKey)",
      "W32:knl_w32_get_registry_entry?" + missing + ", RegOpenKeyEx(SOFTWARE\\Nowhere)",
      "W32:knl_w32_get_registry_entry?" + missing + ", RegQueryValueEx(" + kQbx + "\\X, Other)",
      "W32:knl_w32_get_registry_entry_subkey?" + missing + ", RegOpenKeyEx(SOFTWARE\\Elsewhere)",
      "W32:knl_w32_is_service_started?" + missing + ", OpenService(Missing)",
      "W32:knl_w32_is_service_started?" + reg::ErrorText(damaged_error) + ", OpenSCManager",
  };
  for (const std::string& line : lines) EXPECT_TRUE(trace.Has(line)) << line;
}

// The service database is the services key of the local machine: one that
// cannot be read is a manager that cannot be opened, a service missing from
// a readable one a service that cannot be opened; neither runs.
TEST(Services, AManagerOrServiceThatCannotBeOpenedIsTracedAndDoesNotRun) {
  router_test::StartKernel();
  platform::testing::ScopedWindowsDir windir;  // a registry of its own
  router_test::TraceLog trace;
  EXPECT_EQ(knl_w32_is_service_started("Missing"), 0);
  EXPECT_TRUE(trace.Has("W32:knl_w32_is_service_started?")) << "a missing service";
  EXPECT_TRUE(trace.Has(", OpenService(Missing)"));
  {
    std::ofstream damaged(windir.path() / "HKEY_LOCAL_MACHINE.reg", std::ios::binary);
    damaged << "not a registry hive\n";
  }
  EXPECT_EQ(knl_w32_is_service_started("Damaged"), 0);
  EXPECT_TRUE(trace.Has(", OpenSCManager"));
  EXPECT_FALSE(trace.Has(", OpenService(Damaged)"));
}

// A service runs while its key holds the running state; a service that is
// not installed, has no state or another state does not run.
TEST_F(Registry, AServiceRunsWhileItsKeyHoldsTheRunningState) {
  const std::string key = "SYSTEM\\CurrentControlSet\\Services\\Standin";
  struct Case {
    const char* what;
    bool installed;
    int state;  // -1: none
    int running;
  };
  const Case cases[] = {
      {"not installed", false, -1, 0},
      {"installed, never started", true, -1, 0},
      {"stopped", true, 1, 0},
      {"start pending", true, 2, 0},
      {"running", true, 4, 1},
      {"paused", true, 7, 0},
  };
  for (const Case& c : cases) {
    reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, key);
    if (c.installed) {
      ASSERT_EQ(reg::WriteDword(reg::HKEY_LOCAL_MACHINE, key, "Start", 2), 0);
    }
    if (c.state >= 0) {
      ASSERT_EQ(reg::WriteDword(reg::HKEY_LOCAL_MACHINE, key, "CurrentState", c.state), 0);
    }
    EXPECT_EQ(knl_w32_is_service_started("Standin"), c.running) << c.what;
  }
  EXPECT_EQ(knl_w32_is_service_started(""), 0);
  EXPECT_EQ(knl_w32_is_service_started(nullptr), 0);
  reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, key);
}

TEST_F(Registry, SectionsLiveInTheInstallationDirectory) {
  platform::testing::TempDir root;
  SetDefault("ROOT", root.path().string() + "/" + '\0');
  void* a = knl_create_shmem_area(knl_np_read, "ROOTSECT", 64);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(std::filesystem::exists(root.path() / "ROOTSECT"));
  knl_delete_shmem_area(a, nullptr);
  EXPECT_FALSE(std::filesystem::exists(root.path() / "ROOTSECT"));
}

TEST_F(Registry, GroupNamesFromSettings) {
  // The administrator test comes first; as a non-administrator the group
  // names of the settings decide.
  struct group* mine = getgrgid(getegid());
  ASSERT_NE(mine, nullptr);
  SetDefault("OPERATOR_GROUP", "no-such-group-1");
  SetDefault("INFO_GROUP", mine->gr_name);
  EXPECT_EQ(knl_get_privilege(), geteuid() == 0 ? KNL_PRIV_OPERATOR : KNL_PRIV_INFO);
}

}  // namespace
