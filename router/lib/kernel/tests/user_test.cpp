// Users, privilege levels and groups.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/knl_mem.h"
#include "router/lib/kernel/knl_user.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

std::string GroupName(gid_t gid) {
  struct group* g = getgrgid(gid);
  return g ? g->gr_name : "";
}

// A group of the group database that this process is not in, or "".
std::string ForeignGroup() {
  knl_group_list_t* mine = knl_user_w32_get_my_groups();
  std::string found;
  setgrent();
  while (struct group* g = getgrent()) {
    knl_group_sid_t sid{g->gr_gid};
    if (!knl_user_w32_have_group(mine, &sid)) {
      found = g->gr_name;
      break;
    }
  }
  endgrent();
  knl_user_free_group_list(mine);
  return found;
}

TEST(Privilege, LevelsFromGroups) {
  router_test::StartKernel();
  const std::string mine = GroupName(getegid());
  const std::string foreign = ForeignGroup();
  ASSERT_FALSE(mine.empty());
  ASSERT_FALSE(foreign.empty());
  struct Case {
    std::string oper, info;
    int level;
  } cases[] = {
      {"no-such-group-1", "no-such-group-2", KNL_PRIV_OPERATOR},  // neither defined
      {foreign, mine, KNL_PRIV_INFO},
      {mine, mine, KNL_PRIV_OPERATOR},
      {mine, "no-such-group-2", KNL_PRIV_OPERATOR},
      {foreign, foreign, KNL_PRIV_NONE},
      {foreign, "no-such-group-2", KNL_PRIV_NONE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(knl_user_privilege_from_groups(c.oper.c_str(), c.info.c_str()), c.level) << c.oper << "/" << c.info;
  EXPECT_EQ(knl_get_privilege(), geteuid() == 0 ? KNL_PRIV_OPERATOR : knl_get_privilege());
  EXPECT_EQ(knl_user_w32_admin_priv(), geteuid() == 0 ? 1 : 0);
}

TEST(Privilege, DisabledGroupDoesNotCount) {
  router_test::StartKernel();
  auto* list = static_cast<knl_group_list_t*>(rdm_calloc(16, sizeof(knl_group_list_t) + 2 * sizeof(knl_group_entry_t)));
  list->count = 2;
  list->groups[0] = {100, 0};
  list->groups[1] = {200, KNL_GROUP_ENABLED};
  knl_group_sid_t g100{100}, g200{200}, g300{300};
  EXPECT_EQ(knl_user_w32_have_group(list, &g100), 0);
  EXPECT_EQ(knl_user_w32_have_group(list, &g200), 1);
  EXPECT_EQ(knl_user_w32_have_group(list, &g300), 0);
  rdm_free(16, list);
}

// The qbx program started by a user outside the group of the shared
// parameter area (made by another user, for the owner and the owner's
// group): it ends at its start-up on the area's fatal assertion.
// What a forked child wrote to the pipe `out` until it ended, and how it
// ended in *status.
std::string WhatTheChildSaid(pid_t pid, int out[2], int* status) {
  close(out[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  close(out[0]);
  if (waitpid(pid, status, 0) != pid) *status = -1;
  return said;
}

TEST(Users, ProgramOfAUserOutsideTheAreasGroupEndsOnTheAreasAssertion) {
  platform::testing::TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  std::string area = (dir.path() / "QBXENVPS").string();
  std::ofstream(area, std::ios::binary) << std::string(sizeof(knl_shmem_t) + ENV_PARAM_SPACE_SIZE, '\0');
  // Root reads any file: the program runs as another user then; any other
  // user is kept out by the file's mode.
  ASSERT_EQ(chmod(area.c_str(), geteuid() == 0 ? 0660 : 0), 0);
  // The user runs a copy that it can reach, wherever the build tree is.
  platform::testing::ProgramsForOtherUsers programs({QBX_PROGRAM}, {ZENTRIX_LIBRARY});
  const std::string qbx = programs[QBX_PROGRAM].string(), library_path = programs.dir().string();
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
    setenv("WINDIR", dir.path().c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    setenv("LD_LIBRARY_PATH", library_path.c_str(), 1);
    if (chdir(library_path.c_str()) != 0) _exit(126);
    execl(qbx.c_str(), "qbx", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  const std::string said = WhatTheChildSaid(pid, out, &status);
  ASSERT_TRUE(WIFSIGNALED(status)) << said;
  EXPECT_EQ(WTERMSIG(status), SIGABRT) << said;
  EXPECT_NE(said.find("\t\"env_param_space_p\"\n"), std::string::npos) << said;
  EXPECT_NE(said.find("QBX exception: env_param_space_p\n"), std::string::npos) << said;
  EXPECT_EQ(said.find("not initialized"), std::string::npos) << said;
}

// A user that the password database does not name is called "username";
// each failed lookup is logged with the source line of the call that
// failed, so the two name calls log different lines.
TEST(Users, AUserWithoutANameIsCalledUsernameWhereTheLogSays) {
  if (geteuid() != 0) GTEST_SKIP() << "takes root, to run as a user without a name";
  router_test::StartKernel();
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    std::string said;
    {
      router_test::OperatorLog log;
      // The log stays writable for the user without a name.
      if (!log.ok || chmod(log.folder.path().c_str(), 0777) != 0) _exit(126);
      chmod(log.file.c_str(), 0666);
      if (seteuid(54321) != 0) _exit(126);
      char name[81], fe[64];
      knl_get_my_username(name, sizeof name);
      knl_get_my_fe_username(fe, 31);
      if (seteuid(0) != 0) _exit(126);
      said = std::string(name) + "\n" + fe + "\n" + log.Text();
    }
    if (write(out[1], said.data(), said.size()) < 0) _exit(125);
    _exit(0);
  }
  int status = 0;
  const std::string said = WhatTheChildSaid(pid, out, &status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_EQ(said.rfind("username\nusername." + std::to_string(pid) + "\n", 0), 0u) << said;
  std::vector<std::string> lines;
  for (size_t at = 0; (at = said.find("knl_user.cpp:", at)) != std::string::npos; at += 13)
    lines.push_back(said.substr(at + 13, said.find_first_not_of("0123456789", at + 13) - (at + 13)));
  ASSERT_EQ(lines.size(), 2u) << said;
  EXPECT_NE(lines[0], lines[1]) << said;
}

TEST(Users, NamesAndGroupNumber) {
  router_test::StartKernel();
  char name[81];
  knl_get_my_username(name, sizeof name);
  EXPECT_GT(std::strlen(name), 0u);
  char fe[64];
  knl_get_my_fe_username(fe, 31);
  EXPECT_EQ(std::string(fe), std::string(name).substr(0, 20) + "." + std::to_string(getpid()));
  char cut[4];
  knl_get_my_fe_username(cut, 3);
  EXPECT_EQ(std::string(cut), std::string(fe).substr(0, 3));
  {
    platform::testing::ScopedEnv unset("USERGROUP", std::nullopt);
    EXPECT_EQ(knl_getgid(), 15);
  }
  platform::testing::ScopedEnv set("USERGROUP", "42");
  EXPECT_EQ(knl_getgid(), 42);
  EXPECT_EQ(knl_get_my_uid(), 0);
}

}  // namespace
