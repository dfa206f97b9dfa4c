// Node and cluster locks between processes, and the system's names.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "router/lib/command/cif.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_sys.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/tim.h"

namespace reg = platform::registry;

namespace {

std::vector<std::string> g_lock_events;

qbx_status_t LockEvent(int32_t, int32_t evtcod, void* msg, int32_t) {
  knl_lksb_t* l;
  std::memcpy(&l, msg, sizeof l);
  g_lock_events.push_back(std::to_string(evtcod) + ":" + static_cast<const char*>(l->pcallbackparam));
  return QBX_STS_OK;
}

class Locks : public ::testing::Test {
 protected:
  Locks() : clock_(std::chrono::system_clock::from_time_t(2000000000)), use_(&clock_) {}
  void SetUp() override {
    router_test::StartKernel();
    reg::HKEY k = nullptr;
    ASSERT_EQ(reg::RegCreateKey(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\ROOT", &k), 0);
    std::string root = dir_.path().string();
    ASSERT_EQ(reg::RegSetValueEx(k, nullptr, 0, reg::REG_SZ, reinterpret_cast<const reg::BYTE*>(root.c_str()),
                                 static_cast<reg::DWORD>(root.size() + 1)),
              0);
    reg::RegCloseKey(k);
    env_prm_set_group("grp");
    // The router engine's start-up: both name spaces and the doorbell test.
    cif_state = 3;
    knl_sys_first_call();
    cif_state = 0;
    evt_listen(env_sbs_knl, KNL_EVT_LOCK_GRANTED, LockEvent);
    evt_listen(env_sbs_knl, KNL_EVT_LOCK_BLOCKING, LockEvent);
    g_lock_events.clear();
  }
  void TearDown() override {
    env_prm_set_group("");
    reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX");
  }
  // Runs the loop's work for `seconds` of the clock, one second at a time.
  void RunFor(int seconds) {
    for (int i = 0; i <= seconds; ++i) {
      evt_dispatch();
      tim_dispatch();
      evt_dispatch();
      if (i < seconds) clock_.Advance(std::chrono::seconds(1));
    }
  }
  platform::testing::TempDir dir_;
  platform::ManualClock clock_;
  platform::ScopedClock use_;
};

TEST_F(Locks, NameSpacesAndNames) {
  std::string root = dir_.path().string() + "/";
  EXPECT_EQ(std::string(knl_node_namespace()), root + "Ngrp_");
  EXPECT_EQ(std::string(knl_cluster_namespace()), root + "Cgrp_");
  knl_lksb_t l;
  knl_init_lock(&l, "res");
  l.pcallbackparam = const_cast<char*>("n");
  ASSERT_EQ(knl_get_node_lock(&l, 1, 0, 0, 0), QBX_STS_OK);
  EXPECT_EQ(std::string(l.szfilename), root + "Ngrp_res.LCK");
  knl_free_node_lock(&l);
  ASSERT_EQ(knl_get_cluster_lock(&l, 1, 0, 0, 0), QBX_STS_OK);
  EXPECT_EQ(std::string(l.szfilename), root + "Cgrp_res.LCK");
  // A block that holds a lock cannot ask again.
  EXPECT_EQ(knl_get_cluster_lock(&l, 1, 0, 0, 0), KNL_STS_CLUSTLOCKFAILED);
  EXPECT_NE(l.ui32lockid, KNL_LOCK_NONE);
  knl_free_node_lock(&l);
  EXPECT_EQ(l.ui32lockid, KNL_LOCK_NONE);
  knl_init_lock(&l, std::string(63, 'r').c_str());
  EXPECT_THROW(knl_init_lock(&l, std::string(64, 'r').c_str()), router_test::KnlFatal);
  char name[256], id[80];
  knl_get_system_name(name, sizeof name);
  knl_get_my_cluster_id(id, sizeof id);
  EXPECT_EQ(std::string(id), std::string(name) + ".standalone");
  uint32_t ctx = 0;
  char member[256];
  EXPECT_NE(knl_get_cluster_node_name(&ctx, member, sizeof member), 0);
  EXPECT_STREQ(member, name);
  EXPECT_EQ(knl_get_cluster_node_name(&ctx, member, sizeof member), 0);
  EXPECT_STREQ(member, "");
  EXPECT_EQ(ctx, 0u);
}

// Where the router engine puts its cluster locks: on the journal folder
// that the registry names when the cluster product is installed and its
// service runs, else beside the node locks.
TEST_F(Locks, ClusterLocksLieInTheJournalFolderOnlyWhileTheClusterProductRuns) {
  const std::string root = dir_.path().string() + "/";
  const std::string shared = dir_.path().string() + "/shared";
  const std::string product = "SOFTWARE\\Tarventcorp\\Quendral";
  const std::string service = "SYSTEM\\CurrentControlSet\\Services\\Velquard";
  const std::string members = "SYSTEM\\CurrentControlSet\\Services\\Vqrd\\Database\\Nodes";
  struct Case {
    const char* what;
    bool product_key, service_start;
    int service_state;  // -1: none
    const char* journal;  // null: no entry
    bool clustered;
  };
  const Case cases[] = {
      {"nothing installed", false, false, -1, nullptr, false},
      {"product and service running", true, true, 4, "shared", true},
      {"journal folder ending in a slash", true, true, 4, "shared/", true},
      {"service stopped", true, true, 1, "shared", false},
      {"service not installed", true, false, 4, "shared", false},
      {"no product key", false, true, 4, "shared", false},
      {"no journal folder named", true, true, 4, nullptr, false},
  };
  std::filesystem::create_directories(shared);
  char host[256];
  knl_get_system_name(host, sizeof host);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, product);
    reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, service);
    reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Vqrd");
    reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\JOURNAL");
    if (c.product_key) {
      ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, product, "Version", "1"), 0);
    }
    if (c.service_start) {
      ASSERT_EQ(reg::WriteDword(reg::HKEY_LOCAL_MACHINE, service, "Start", 2), 0);
    }
    if (c.service_state >= 0) {
      ASSERT_EQ(reg::WriteDword(reg::HKEY_LOCAL_MACHINE, service, "CurrentState", c.service_state), 0);
    }
    ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, service + "\\Parameters", "ClusterName", "PAIR"), 0);
    for (const char* m : {"MEMBER1", "MEMBER2"}) {
      reg::HKEY k = nullptr;
      ASSERT_EQ(reg::RegCreateKey(reg::HKEY_LOCAL_MACHINE, (members + "\\" + m).c_str(), &k), 0);
      reg::RegCloseKey(k);
    }
    if (c.journal) {
      ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\JOURNAL", "",
                                 dir_.path().string() + "/" + c.journal),
                0);
    }
    cif_state = 3;
    knl_sys_first_call();
    cif_state = 0;

    const std::string space = c.clustered ? shared + "/Cgrp_" : root + "Cgrp_";
    EXPECT_EQ(std::string(knl_cluster_namespace()), space);
    EXPECT_EQ(std::string(knl_node_namespace()), root + "Ngrp_");
    EXPECT_EQ(env_node_counters.knlsys_cluster_type, c.clustered ? 5 : 0);
    EXPECT_EQ(std::string(env_node_counters.knlsys_cluster_id),
              c.clustered ? std::string("PAIR.tarventntcluster") : std::string(host) + ".standalone");
    std::vector<std::string> names;
    uint32_t ctx = 0;
    char name[256];
    while (knl_get_cluster_node_name(&ctx, name, sizeof name)) names.push_back(name);
    const std::vector<std::string> expected =
        c.clustered ? std::vector<std::string>{"MEMBER1", "MEMBER2"} : std::vector<std::string>{host};
    EXPECT_EQ(names, expected);

    // A journal lock of the cluster lies in that name space.
    knl_lksb_t l;
    knl_init_lock(&l, "qbx_jam_o_NODEB");
    ASSERT_EQ(knl_get_cluster_lock(&l, 1, 0, 0, 0), QBX_STS_OK);
    EXPECT_EQ(std::string(l.szfilename), space + "qbx_jam_o_NODEB.LCK");
    EXPECT_TRUE(std::filesystem::exists(l.szfilename));
    knl_free_node_lock(&l);
  }
  reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, product);
  reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, service);
  reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Vqrd");
  // Back to a node of its own for the other cases.
  cif_state = 3;
  knl_sys_first_call();
  cif_state = 0;
}

// A member scan that stops on an error (here a member's name too long to
// read) says so in the operator log with the members it found; one that
// runs to its end says nothing.
TEST_F(Locks, AClusterMemberScanThatStopsOnAnErrorIsLogged) {
  const std::string product = "SOFTWARE\\Tarventcorp\\Quendral";
  const std::string service = "SYSTEM\\CurrentControlSet\\Services\\Velquard";
  const std::string members = "SYSTEM\\CurrentControlSet\\Services\\Vqrd\\Database\\Nodes";
  const std::string incomplete = "Cluster member scan incomplete (Vqrd\\Database\\Nodes), 2 members found";
  std::filesystem::create_directories(dir_.path() / "shared");
  for (const bool unreadable : {false, true}) {
    SCOPED_TRACE(unreadable ? "a name too long" : "names that can be read");
    reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Vqrd");
    ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, product, "Version", "1"), 0);
    ASSERT_EQ(reg::WriteDword(reg::HKEY_LOCAL_MACHINE, service, "Start", 2), 0);
    ASSERT_EQ(reg::WriteDword(reg::HKEY_LOCAL_MACHINE, service, "CurrentState", 4), 0);
    ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, service + "\\Parameters", "ClusterName", "PAIR"), 0);
    ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\JOURNAL", "",
                               (dir_.path() / "shared").string()),
              0);
    std::vector<std::string> names = {"MEMBER1", "MEMBER2"};
    if (unreadable) names.push_back("Z" + std::string(299, 'z'));
    for (const std::string& m : names) {
      reg::HKEY k = nullptr;
      ASSERT_EQ(reg::RegCreateKey(reg::HKEY_LOCAL_MACHINE, (members + "\\" + m).c_str(), &k), 0);
      reg::RegCloseKey(k);
    }
    router_test::OperatorLog log;
    ASSERT_TRUE(log.ok);
    cif_state = 3;
    knl_sys_first_call();
    cif_state = 0;
    std::vector<std::string> found;
    uint32_t ctx = 0;
    char name[256];
    while (knl_get_cluster_node_name(&ctx, name, sizeof name)) found.push_back(name);
    EXPECT_EQ(found, (std::vector<std::string>{"MEMBER1", "MEMBER2"}));
    EXPECT_EQ(log.Text().find(incomplete) != std::string::npos, unreadable) << log.Text();
  }
  reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, product);
  reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, service);
  reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Vqrd");
  reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\JOURNAL");
  cif_state = 3;
  knl_sys_first_call();
  cif_state = 0;
}

// A clock whose every reading lies three minutes after the one before: a wait
// measured on it is over after a few real seconds.
class JumpingClock : public platform::Clock {
 public:
  std::chrono::system_clock::time_point Now() const override {
    return std::chrono::system_clock::from_time_t(2000000000) + std::chrono::milliseconds(TickMs());
  }
  std::uint64_t TickMs() const override { return ticks_ += 180 * 1000; }

 private:
  mutable std::atomic<std::uint64_t> ticks_{0};
};

// While the cluster fails its shared disk over, the folder of the cluster
// locks is not there: a cluster lock waits for it a second at a time, and
// gives up, told as a failure, when it does not come back.
TEST_F(Locks, AClusterLockWaitsForItsSharedDiskForALimitedTime) {
  const std::string product = "SOFTWARE\\Tarventcorp\\Quendral";
  const std::string service = "SYSTEM\\CurrentControlSet\\Services\\Velquard";
  const std::filesystem::path shared = dir_.path() / "failing-over";
  ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, product, "Version", "1"), 0);
  ASSERT_EQ(reg::WriteDword(reg::HKEY_LOCAL_MACHINE, service, "Start", 2), 0);
  ASSERT_EQ(reg::WriteDword(reg::HKEY_LOCAL_MACHINE, service, "CurrentState", 4), 0);
  ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, service + "\\Parameters", "ClusterName", "PAIR"), 0);
  ASSERT_TRUE(router_test::SetQbxEntry("JOURNAL", shared.string()));
  cif_state = 3;
  knl_sys_first_call();
  cif_state = 0;
  ASSERT_EQ(env_node_counters.knlsys_cluster_type, 5);
  struct Case {
    const char* what;
    bool comes_back;
    qbx_status_t status;
  } cases[] = {{"the disk comes back", true, QBX_STS_OK}, {"the disk stays away", false, KNL_STS_CLUSTLOCKFAILED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(shared);
    router_test::OperatorLog log;
    ASSERT_TRUE(log.ok);
    router_test::TraceLog trace(log.file);  // what this case traces, alone
    JumpingClock jumping;
    std::optional<platform::ScopedClock> fast;
    if (!c.comes_back) fast.emplace(&jumping);
    std::thread disk([&] {
      if (!c.comes_back) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      std::filesystem::create_directories(shared);
    });
    knl_lksb_t l;
    knl_init_lock(&l, "qbx_jam_o_NODEB");
    const qbx_status_t status = knl_get_cluster_lock(&l, 1, 0, 0, 0);
    disk.join();
    fast.reset();
    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(trace.Has("SYS:knl_get_cluster_lock?waiting for NETPATH " + shared.string() +
                          "/Cgrp_qbx_jam_o_NODEB.LCK to come online"));
    EXPECT_EQ(trace.Has("SYS:knl_get_cluster_lock?waited 1 loop iterations for lock device"), c.comes_back);
    EXPECT_EQ(log.Entries().find("CreateFile?") != std::string::npos, !c.comes_back) << log.Entries();
    EXPECT_EQ(l.ui32lockid != KNL_LOCK_NONE, c.comes_back);
    knl_free_node_lock(&l);
  }
  // Back to a node of its own for the other cases.
  reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, product);
  reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, service);
  reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\JOURNAL");
  cif_state = 3;
  knl_sys_first_call();
  cif_state = 0;
}

// A node without the cluster product is told so by the product's key: its
// service is not looked for.
TEST_F(Locks, ANodeWithoutTheClusterProductDoesNotAskForItsService) {
  reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\Quendral");
  reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Velquard");
  router_test::TraceLog trace;  // what follows, alone
  cif_state = 3;
  knl_sys_first_call();
  cif_state = 0;
  EXPECT_TRUE(trace.Has("SYS:knl__get_cluster_namespace_id?"));
  EXPECT_FALSE(trace.Has("OpenService(Velquard)"));
}

TEST_F(Locks, SharedHoldersAgreeAndTheExclusiveOneWaits) {
  knl_lksb_t a, b, x;
  knl_init_lock(&a, "shared");
  knl_init_lock(&b, "shared");
  knl_init_lock(&x, "shared");
  a.pcallbackparam = const_cast<char*>("a");
  b.pcallbackparam = const_cast<char*>("b");
  x.pcallbackparam = const_cast<char*>("x");
  EXPECT_EQ(knl_get_node_lock(&a, 0, 0, 1, 0), QBX_STS_OK);
  EXPECT_EQ(knl_get_node_lock(&b, 0, 0, 0, 0), QBX_STS_OK);
  EXPECT_EQ(knl_get_node_lock(&x, 1, 0, 0, 0), KNL_STS_ALREADYLOCKED);
  // A shared waiter does not disturb a shared holder.
  knl_free_node_lock(&b);
  knl_init_lock(&b, "shared");
  b.pcallbackparam = const_cast<char*>("b");
  EXPECT_EQ(knl_get_node_lock(&b, 0, 1, 0, 1), QBX_STS_OK);
  RunFor(4);
  EXPECT_EQ(g_lock_events, (std::vector<std::string>{"34:b"}));
  // An exclusive waiter rings the doorbell of the shared holder.
  g_lock_events.clear();
  knl_free_node_lock(&b);
  EXPECT_EQ(knl_get_node_lock(&x, 1, 1, 0, 1), QBX_STS_OK);
  RunFor(4);
  EXPECT_EQ(g_lock_events, (std::vector<std::string>{"35:a"}));
  knl_free_node_lock(&a);
  RunFor(1);
  EXPECT_EQ(g_lock_events.back(), "34:x");
  EXPECT_NE(x.ui32lockid, KNL_LOCK_NONE);
  EXPECT_EQ(x.ui32doorbellid, KNL_LOCK_NONE);
  knl_free_node_lock(&x);
}

// A doorbell that cannot be made is a fatal error that names the doorbell.
TEST_F(Locks, ADoorbellThatCannotBeMadeIsNamedInTheFatalError) {
  struct Case {
    const char* where;
    bool waiter;  // a queued request polls; else the holder's doorbell test
  } cases[] = {{"knl__cb_get_blocked_lock?", true}, {"knl__cb_test_for_doorbell_lock?", false}};
  for (const Case& c : cases) {
    // Each in a process of its own: the lock calls that failed leave their
    // requests behind.
    const pid_t child = fork();
    if (child == 0) {
      knl_lksb_t held, waiting;
      knl_init_lock(&held, "bell");
      held.pcallbackparam = const_cast<char*>("held");
      if (knl_get_node_lock(&held, 1, 0, c.waiter ? 0 : 1, 0) != QBX_STS_OK) _exit(2);
      std::string bell = held.szfilename;
      bell.replace(bell.size() - 3, 3, "BLK");
      std::filesystem::create_directory(bell);  // no file can be opened there
      knl_init_lock(&waiting, "bell");
      waiting.pcallbackparam = const_cast<char*>("waiting");
      if (c.waiter && knl_get_node_lock(&waiting, 1, 1, 0, 1) != QBX_STS_OK) _exit(3);
      std::string what;
      try {
        RunFor(4);
      } catch (const router_test::KnlFatal& e) {
        what = e.what();
      }
      std::filesystem::remove(bell);
      if (what.rfind(std::string(c.where) + bell + ", ", 0) != 0) {
        std::fprintf(stderr, "%s\n", what.c_str());
        _exit(1);
      }
      _exit(0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.where << " " << status;
  }
}

TEST_F(Locks, LockOfAKilledHolderIsFree) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    knl_lksb_t held;
    knl_init_lock(&held, "journal");
    char ok = knl_get_node_lock(&held, 1, 0, 0, 0) == QBX_STS_OK ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(3);
    for (;;) pause();
  }
  ASSERT_GT(child, 0);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  close(ready[1]);
  ASSERT_EQ(ok, 'y');
  knl_lksb_t l;
  knl_init_lock(&l, "journal");
  l.pcallbackparam = const_cast<char*>("me");
  EXPECT_EQ(knl_get_node_lock(&l, 1, 0, 0, 0), KNL_STS_ALREADYLOCKED);
  EXPECT_EQ(knl_get_node_lock(&l, 1, 1, 0, 1), QBX_STS_OK);
  RunFor(2);
  EXPECT_TRUE(g_lock_events.empty());
  EXPECT_NE(l.ui32doorbellid, KNL_LOCK_NONE);  // the waiter holds the doorbell
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  RunFor(1);
  EXPECT_EQ(g_lock_events, (std::vector<std::string>{"34:me"}));
  EXPECT_NE(l.ui32lockid, KNL_LOCK_NONE);
  knl_free_node_lock(&l);
}

TEST_F(Locks, QueuedRequestWithoutGrantCallbackWaitsForTheHolder) {
  int held[2];
  ASSERT_EQ(pipe(held), 0);
  pid_t child = fork();
  if (child == 0) {
    char c;
    if (read(held[0], &c, 1) != 1) _exit(2);
    knl_lksb_t waiter;
    knl_init_lock(&waiter, "sync");
    // Waits in one-second polls until the parent lets go.
    _exit(knl_get_node_lock(&waiter, 1, 0, 0, 1) == QBX_STS_OK && waiter.ui32lockid != KNL_LOCK_NONE ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  knl_lksb_t holder;
  knl_init_lock(&holder, "sync");
  ASSERT_EQ(knl_get_node_lock(&holder, 1, 0, 0, 0), QBX_STS_OK);
  ASSERT_EQ(write(held[1], "h", 1), 1);
  usleep(200 * 1000);
  knl_free_node_lock(&holder);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(held[0]);
  close(held[1]);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
