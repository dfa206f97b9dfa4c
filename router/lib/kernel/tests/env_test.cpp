// Life-cycle chains, the shared parameter area and the shared sections.
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/command/cif.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_mem.h"
#include "platform/testing/testing.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

using router_test::KnlFatal;
using router_test::RunInChild;
using router_test::StartKernel;

std::string Get(int cls, const char* name) {
  char buf[ENV_PARAM_VALUE_LEN];
  env_prm_get_parameter(cls, name, buf, sizeof buf);
  return buf;
}

// --- chains ------------------------------------------------------------

std::vector<std::string>& Steps() {
  static std::vector<std::string> steps;
  return steps;
}

const std::vector<std::string> kApplicationFirst = {
    "rdm_first_call", "ddc_first_call", "env_first_call", "err_first_call", "evt_first_call",
    "tim_first_call", "knl_first_call", "api_first_call", "jnl_first_call", "cdu_first_call",
    "fct_first_call", "cif_first_call", "qbx_first_call"};
const std::vector<std::string> kRouterFirst = {
    "qrm_first_call", "ncf_first_call", "nio_first_call", "quo_first_call", "jnl_first_call",
    "jam_first_call", "rsc_first_call", "crm_first_call", "brm_first_call"};
const std::vector<std::string> kLast = {
    "nio_last_call", "cdu_last_call", "api_last_call", "crm_last_call", "brm_last_call",
    "cif_last_call", "qbx_last_call", "ipc_last_call", "tim_last_call", "evt_last_call",
    "rdm_last_call", "env_last_call", "err_last_call", "knl_last_call"};

// Runs the chains in a fresh process with the given role and checks the
// steps; exits 0 when they match.
void ChainsInRole(int role) {
  env_set_step_observer([](const char* s) { Steps().push_back(s); });
  env_all_last_calls();  // without a first-call chain: nothing
  if (!Steps().empty()) router_test::ExitChild(10);
  cif_state = role;
  StartKernel();
  env_all_first_calls();  // the second time: nothing
  std::vector<std::string> expected = kApplicationFirst;
  if (role != 0) expected.insert(expected.end(), kRouterFirst.begin(), kRouterFirst.end());
  if (Steps() != expected) router_test::ExitChild(11);
  Steps().clear();
  env_all_last_calls();
  env_all_last_calls();
  expected = kLast;
  if (role == 3) expected.insert(expected.begin() + 2, "rsc_last_call");
  if (Steps() != expected) router_test::ExitChild(12);
  router_test::ExitChild(0);
}

TEST(LifeCycle, ApplicationChains) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(ChainsInRole(0), ::testing::ExitedWithCode(0), "");
}

TEST(LifeCycle, CommandProgramChains) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(ChainsInRole(1), ::testing::ExitedWithCode(0), "");
}

TEST(LifeCycle, RouterEngineChains) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(ChainsInRole(3), ::testing::ExitedWithCode(0), "");
}

// --- shared parameters ---------------------------------------------------

TEST(SharedParameters, SetGetAndLimits) {
  StartKernel();
  EXPECT_EQ(Get(ENV_PRM_CLASS_USER, "never_set"), "");
  unsigned pos = 0;
  while (const env_param_entry_t* e = env_get_next_shmem_prm(&pos))
    EXPECT_EQ(std::strstr(e->param_name, "never_set"), nullptr);

  EXPECT_EQ(env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "color", "blue"), QBX_STS_OK);
  EXPECT_EQ(env_prm_set_parameter(ENV_PRM_CLASS_USER, "color", "red"), QBX_STS_OK);
  EXPECT_EQ(Get(ENV_PRM_CLASS_GROUP, "color"), "blue");
  EXPECT_EQ(Get(ENV_PRM_CLASS_USER, "color"), "red");
  char small[3];
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "color", small, sizeof small);
  EXPECT_STREQ(small, "bl");

  std::string v79(79, 'v');
  EXPECT_EQ(env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "long", v79.c_str()), QBX_STS_OK);
  EXPECT_EQ(Get(ENV_PRM_CLASS_GROUP, "long"), v79);
  EXPECT_THROW(env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "long", std::string(80, 'v').c_str()), KnlFatal);
  // Group prefix "g.." is three characters: names up to 76 fit.
  EXPECT_EQ(env_prm_set_parameter(ENV_PRM_CLASS_GROUP, std::string(76, 'n').c_str(), "x"), QBX_STS_OK);
  EXPECT_THROW(env_prm_set_parameter(ENV_PRM_CLASS_GROUP, std::string(77, 'n').c_str(), "x"), KnlFatal);
  EXPECT_THROW(env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "", "x"), KnlFatal);
  EXPECT_THROW(env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "color", nullptr, 4), KnlFatal);

  // Emptying a value frees its entry for the next new parameter.
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "color", "");
  EXPECT_EQ(Get(ENV_PRM_CLASS_GROUP, "color"), "");
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "colour", "green");
  EXPECT_EQ(Get(ENV_PRM_CLASS_GROUP, "colour"), "green");
}

TEST(SharedParameters, GroupsAndPrefixes) {
  StartKernel();
  EXPECT_EQ(env_prm_set_parameter_for_group("OTHER", "p", "1"), QBX_STS_OK);
  char buf[ENV_PARAM_VALUE_LEN];
  env_prm_get_parameter_for_group("OTHER", "p", buf, sizeof buf);
  EXPECT_STREQ(buf, "1");
  EXPECT_EQ(Get(ENV_PRM_CLASS_GROUP, "p"), "");
  EXPECT_STREQ(env_get_prc_ctr_section_name(7), "SYSTEM.007");
  env_prm_set_group("LONGGROUPNAME");
  EXPECT_EQ(Get(ENV_PRM_CLASS_GROUP, "p"), "");
  env_prm_set_group("OTHER");
  EXPECT_EQ(Get(ENV_PRM_CLASS_GROUP, "p"), "1");
  env_prm_get_group(buf, sizeof buf);
  EXPECT_STREQ(buf, "OTHER");
  env_prm_set_group("LONGGROUPNAME");
  EXPECT_STREQ(env_get_prc_ctr_section_name(7), "LONGGROU.007");
  env_prm_set_group("");
}

// A second process sees what the first set, and the other way round.
TEST(SharedParameters, TwoProcessesShareTheArea) {
  StartKernel();
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "from_parent", "hello");
  int rc = RunInChild(
      [](void*) -> int {
        if (Get(ENV_PRM_CLASS_GROUP, "from_parent") != "hello") return 1;
        return env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "from_child", "world") == QBX_STS_OK ? 0 : 2;
      },
      nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Get(ENV_PRM_CLASS_GROUP, "from_child"), "world");
}

// The 1001st distinct parameter has no place: the setter ends through the
// fatal-error path; the 1000 stored ones stay as they were.
TEST(SharedParameters, FullAreaIsFatal) {
  StartKernel();
  int rc = RunInChild(
      [](void*) -> int {
        int stored = 0, rc = 1;
        try {
          for (; stored < ENV_PARAM_ENTRIES + 1; ++stored)
            if (env_prm_set_parameter(ENV_PRM_CLASS_GROUP, ("fill" + std::to_string(stored)).c_str(), "x") != QBX_STS_OK)
              break;
        } catch (const KnlFatal& e) {
          rc = std::string(e.what()).find("couldn't get ENV parameter space") != std::string::npos ? 0 : 2;
        }
        if (rc == 0 && Get(ENV_PRM_CLASS_GROUP, "fill0") != "x") rc = 3;
        for (int k = 0; k < stored; ++k) env_prm_set_parameter(ENV_PRM_CLASS_GROUP, ("fill" + std::to_string(k)).c_str(), "");
        return rc;
      },
      nullptr);
  EXPECT_EQ(rc, 0);
}

TEST(SharedParameters, AreaFileIsOwnerAndGroupOnly) {
  StartKernel();
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "x", "1");
  struct stat st;
  ASSERT_EQ(stat((router_test::SectionDir() / "QBXENVPS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  EXPECT_EQ(static_cast<size_t>(st.st_size), sizeof(knl_shmem_t) + ENV_PARAM_SPACE_SIZE);
}

// A user outside the group of the area's backing file cannot use the area:
// its first read, as its first setting, of a parameter is written to the
// operator log, and the process ends on the area's missing address.
TEST(SharedParameters, AnAreaOutOfTheUsersReachEndsTheProcess) {
  StartKernel();
  platform::testing::TempDir dir;
  struct Arg {
    std::string dir;
    bool set;
  };
  for (const bool set : {false, true}) {
    Arg arg{dir.path().string(), set};
    int rc = RunInChild(
        [](void* p) -> int {
          const Arg& a = *static_cast<Arg*>(p);
          env_last_call();  // this process maps the test's own area: forget it
          err_last_call();  // and the error services' trace id in it
          chmod(a.dir.c_str(), 0755);
          setenv("WINDIR", a.dir.c_str(), 1);
          // The area as its owner made it, for the owner and the owner's group.
          void* area = knl_create_shmem_area(knl_np_read, "QBXENVPS", ENV_PARAM_SPACE_SIZE);
          if (!area) return 10;
          knl_unmap_shmem_area(area);
          // The operator log of the check, for the user the process becomes;
          // the child ends without putting the log back, the area being gone.
          auto* log = new router_test::OperatorLog;
          if (!log->ok || chmod(log->folder.path().c_str(), 0777) != 0) return 9;
          chmod(log->file.c_str(), 0666);
          const std::string file = a.dir + "/QBXENVPS";
          if (geteuid() == 0) {
            // Become a user outside the file's group (root reads any file).
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 11;
          } else if (chmod(file.c_str(), 0) != 0) {
            return 12;
          }
          env_last_call();  // setting the log mapped the area for its owner
          try {
            if (a.set) env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "anything", "x");
            else Get(ENV_PRM_CLASS_GROUP, "anything");
            return 13;
          } catch (const KnlFatal& e) {
            if (std::string(e.what()) != "env_param_space_p") return 14;
          }
          if (log->Text().find(", cannot create shared memory segment for qbx parameters\n") == std::string::npos)
            return 15;
          return 0;
        },
        &arg);
    EXPECT_EQ(rc, 0) << (set ? "set" : "get");
  }
}

// A damaged area (names and values without their terminator) is read within
// the width of each field.
TEST(SharedParameters, DamagedEntriesAreReadWithinBounds) {
  StartKernel();
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "victim", "v");
  auto* area = static_cast<env_param_entry_t*>(knl_map_shmem_area("QBXENVPS", ENV_PARAM_SPACE_SIZE));
  ASSERT_NE(area, nullptr);
  unsigned pos = 0;
  env_param_entry_t* victim = nullptr;
  while (const env_param_entry_t* e = env_get_next_shmem_prm(&pos))
    if (std::strcmp(e->param_name, "g..victim") == 0) victim = &area[pos - 1];
  ASSERT_NE(victim, nullptr);
  std::memset(victim->param_value, 'Z', ENV_PARAM_VALUE_LEN);
  std::string got = Get(ENV_PRM_CLASS_GROUP, "victim");
  EXPECT_EQ(got, std::string(79, 'Z'));
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "victim", "");
  knl_unmap_shmem_area(area);
}

// --- names -------------------------------------------------------------

TEST(SubsystemNames, Table) {
  struct Case {
    const char* text;
    int number;
  } cases[] = {{"env", 0}, {"err", 9}, {"errors", 9}, {"qbx", 26}, {"qbxanything", 26},
               {"QBX", 29}, {"zyq", 28}, {"xx", 29}, {"", 29}};
  for (const Case& c : cases) EXPECT_EQ(env_subsystem_from_name(c.text), c.number) << c.text;
  EXPECT_STREQ(env_name_from_subsystem(16), "knl");
  EXPECT_STREQ(env_name_from_subsystem(29), "xxx");
  EXPECT_STREQ(env_subsystem_string(26), "QBX");
  EXPECT_LE(std::strlen(env_get_copyright_string()), 72u);
}

// --- shared sections ----------------------------------------------------

TEST(SharedSections, MapCreateAndDelete) {
  StartKernel();
  const auto file = router_test::SectionDir() / "TESTSECT";
  EXPECT_EQ(knl_map_shmem_area("TESTSECT", 100), nullptr);
  EXPECT_FALSE(std::filesystem::exists(file));

  auto* a = static_cast<char*>(knl_create_shmem_area(knl_np_read, "TESTSECT", 100));
  ASSERT_NE(a, nullptr);
  std::strcpy(a, "kept");
  knl_unmap_shmem_area(a);
  auto* b = static_cast<char*>(knl_create_shmem_area(knl_np_read, "TESTSECT", 200));
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b, "kept");
  const knl_shmem_t* hdr = reinterpret_cast<const knl_shmem_t*>(b) - 1;
  EXPECT_STREQ(hdr->szName, "TESTSECT");
  EXPECT_EQ(hdr->cbAreaSize, sizeof(knl_shmem_t) + 200);

  // Another process still maps it: the delete leaves the file.
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(pipefd[0]);
    void* m = knl_map_shmem_area("TESTSECT", 200);
    char c = m ? 'y' : 'n';
    (void)!write(pipefd[1], &c, 1);
    pause();
    _exit(0);
  }
  close(pipefd[1]);
  char c = 0;
  ASSERT_EQ(read(pipefd[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  knl_unmap_shmem_area(b);
  auto* d = knl_map_shmem_area("TESTSECT", 200);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(knl_delete_shmem_area(d, nullptr), QBX_STS_OK);
  EXPECT_TRUE(std::filesystem::exists(file));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(pipefd[0]);

  // Nobody maps it now: the delete removes the file.
  auto* e = knl_map_shmem_area("TESTSECT", 200);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(knl_delete_shmem_area(e, nullptr), QBX_STS_OK);
  EXPECT_FALSE(std::filesystem::exists(file));
}

// A section gets disk blocks for all of it when it is made: on a full disk
// the creation is refused with the reason, where a file without blocks
// would end the process at the first write into the section.
TEST(SharedSections, CreationOnAFullDiskIsRefused) {
  StartKernel();
  {
    knl_fs_table_t saved = knl_fs;
    knl_fs.fallocate_fs = [](int, int64_t, int64_t) { return ENOSPC; };
    errno = 0;
    EXPECT_EQ(knl_create_shmem_area(knl_np_read, "NOSPACE", 100), nullptr);
    EXPECT_EQ(errno, ENOSPC);
    knl_fs = saved;
  }
  platform::testing::TempDir dir;
  struct Arg {
    std::string mount;
  } arg{(dir.path() / "full").string()};
  int rc = router_test::RunOnFullFileSystem(
      arg.mount,
      [](void* p) -> int {
        const std::string& mount = static_cast<Arg*>(p)->mount;
        setenv("WINDIR", mount.c_str(), 1);  // new sections are made there
        errno = 0;
        char* a = static_cast<char*>(knl_create_shmem_area(knl_np_read, "FULLSECT", 64 * 1024));
        if (a) {
          std::memset(a, 1, 64 * 1024);  // on an unallocated file: SIGBUS
          return 10;
        }
        if (errno != ENOSPC) return 11;
        // The parameter area: the operator log tells it, and the process
        // ends on the area's missing address.
        // The operator log of the check; the child ends without putting
        // the log back, the area being gone.
        auto* log = new router_test::OperatorLog;
        if (!log->ok) return 16;
        env_last_call();  // this process maps the test's own area: forget it
        try {
          Get(ENV_PRM_CLASS_GROUP, "x");
          return 12;
        } catch (const KnlFatal& e) {
          if (std::string(e.what()) != "env_param_space_p") return 13;
        }
        if (knl_log_buffer_block_t* b = knl_current_log_buffer_block()) knl_cb_flush_log_buffers(16, 40, &b, sizeof b);
        if (router_test::ReadFile(log->file).find(", cannot create shared memory segment for qbx parameters\n") == std::string::npos) return 15;
        return 0;
      },
      &arg);
  if (rc == 77) GTEST_SKIP() << "a small file system of its own takes root";
  EXPECT_EQ(rc, 0);
}

// The directory of the backing files missing is the end of the process,
// for a map as for a creation; a file alone missing is no section.
TEST(SharedSections, MissingDirectoryIsFatal) {
  StartKernel();
  struct Case {
    bool create;
    bool directory;
    int expect;  // 0 null, 1 fatal with the path text, 2 an area
  } cases[] = {{false, false, 1}, {true, false, 1}, {false, true, 0}, {true, true, 2}};
  for (const Case& c : cases) {
    platform::testing::TempDir dir;
    const std::filesystem::path root = dir.path() / (c.directory ? "" : "absent/");  // ends with its separator
    std::pair<const Case*, std::string> arg{&c, root.string()};
    int rc = RunInChild(
        [](void* p) -> int {
          const auto* arg = static_cast<const std::pair<const Case*, std::string>*>(p);
          if (!router_test::SetQbxEntry("ROOT", arg->second)) return 4;
          int rc = 3;
          try {
            void* a = arg->first->create ? knl_create_shmem_area(knl_np_read, "DIRSECT", 16)
                                         : knl_map_shmem_area("DIRSECT", 16);
            rc = a ? 2 : 0;
          } catch (const KnlFatal& e) {
            if (std::string(e.what()).find("get_shmem_ptr:CreateFile: ERROR_PATH_NOT_FOUND") != std::string::npos) rc = 1;
          }
          router_test::SetQbxEntry("ROOT", "");  // the folder of the test process again
          return rc;
        },
        &arg);
    EXPECT_EQ(rc, c.expect) << c.create << c.directory;
    EXPECT_FALSE(std::filesystem::exists(root / "DIRSECT") && !c.create) << c.create << c.directory;
  }
}

TEST(SharedSections, LongNameFitsTheHeader) {
  StartKernel();
  std::string name(31, 'S');
  void* a = knl_create_shmem_area(knl_np_read, name.c_str(), 16);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ((static_cast<knl_shmem_t*>(a) - 1)->szName, name.c_str());
  EXPECT_TRUE(std::filesystem::exists(router_test::SectionDir() / name));
  knl_delete_shmem_area(a, nullptr);
  EXPECT_FALSE(std::filesystem::exists(router_test::SectionDir() / name));
}

}  // namespace
