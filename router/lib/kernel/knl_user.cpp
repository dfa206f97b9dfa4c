// Users, privilege levels and groups from the password and group databases.
#include "router/lib/kernel/knl_user.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_w32.h"
#include "router/lib/kernel/rdm.h"

namespace {

// The failed call, the system's text of its error and where it was made.
void LogFailedCallAt(const char* call, int error, const char* file, int line) {
  char text[512];
  std::snprintf(text, sizeof text, "%s: %s (%s:%d)", call, std::strerror(error), file, line);
  if (err_global_trace_id) err_write_operator_log(KNL_STS_SYSTEM, 1, (intptr_t)text, -1);
}
#define LogFailedCall(call, error) LogFailedCallAt(call, error, __FILE__, __LINE__)

// Reads the user name: 0, or the error of the lookup (ENOENT when the
// password database has no entry). An application asks at the start of
// every transaction: the name found is kept for as long as the process
// runs as that user.
int ReadUserName(char* out, size_t size) {
  static std::mutex lock;
  static uid_t known_uid = static_cast<uid_t>(-1);
  static std::string known_name;
  const uid_t uid = geteuid();
  std::lock_guard<std::mutex> guard(lock);
  if (uid != known_uid || known_name.empty()) {
    std::vector<char> buf(16384);
    struct passwd pw, *result = nullptr;
    int rc = getpwuid_r(uid, &pw, buf.data(), buf.size(), &result);
    if (rc != 0) return rc;
    if (!result) return ENOENT;
    known_uid = uid;
    known_name = pw.pw_name;
  }
  std::snprintf(out, size, "%s", known_name.c_str());
  return 0;
}

// The name of a group setting, or its default.
void GroupName(const char* key, const char* fallback, char* out, size_t size) {
  char value[256];
  if (knl_w32_get_qbx_registry_entry(key, value, sizeof value) > 0) std::snprintf(out, size, "%s", value);
  else std::snprintf(out, size, "%s", fallback);
}

}  // namespace

extern "C" {

void knl_get_my_username(char* user_name, size_t maxlen) {
  if (maxlen == 0) return;
  user_name[0] = '\0';
  if (int error = ReadUserName(user_name, maxlen)) {
    LogFailedCall("getpwuid() failed, using default", error);
    std::snprintf(user_name, maxlen, "%s", "username");
  }
}

void knl_get_my_fe_username(char* user_name, size_t maxlen) {
  char name[256];
  if (int error = ReadUserName(name, sizeof name)) {
    LogFailedCall("getpwuid() failed, using default", error);
    std::snprintf(name, sizeof name, "%s", "username");
  }
  char formatted[32];
  std::snprintf(formatted, sizeof formatted, "%.20s.%u", name, static_cast<unsigned>(getpid()));
  size_t n = std::strlen(formatted);
  if (n > maxlen) n = maxlen;
  std::memcpy(user_name, formatted, n);
  user_name[n] = '\0';
}

const char* knl_privilege_name(int level) {
  switch (level) {
    case KNL_PRIV_OPERATOR: return "Qbx Operator";
    case KNL_PRIV_INFO: return "Qbx Info";
    default: return "none";
  }
}

int knl_user_privilege_from_groups(const char* operator_group, const char* info_group) {
  knl_group_sid_t* oper = knl_user_w32_get_group(operator_group);
  knl_group_sid_t* info = knl_user_w32_get_group(info_group);
  ERR_TRACE(env_sbs_knl, "Local Group \"%s\" %s", operator_group, oper ? " found" : " not found");
  ERR_TRACE(env_sbs_knl, "Local Group \"%s\"%s defined", info_group, info ? " found" : " not found");
  int level = KNL_PRIV_OPERATOR;
  if (oper || info) {
    knl_group_list_t* mine = knl_user_w32_get_my_groups();
    level = KNL_PRIV_NONE;
    if (mine) {
      if (oper && knl_user_w32_have_group(mine, oper)) level = KNL_PRIV_OPERATOR;
      else if (info && knl_user_w32_have_group(mine, info)) level = KNL_PRIV_INFO;
    }
    ERR_TRACE(env_sbs_knl, "Local Group highest membership: \"%s\"",
              level == KNL_PRIV_NONE ? "none" : knl_privilege_name(level));
    knl_user_free_group_list(mine);
  }
  knl_user_free_group(oper);
  knl_user_free_group(info);
  return level;
}

int knl_get_privilege_of_uid(uint32_t uid) {
  if (uid == 0) return KNL_PRIV_OPERATOR;
  char oper_name[256], info_name[256];
  GroupName("OPERATOR_GROUP", "qbxoper", oper_name, sizeof oper_name);
  GroupName("INFO_GROUP", "qbxinfo", info_name, sizeof info_name);
  knl_group_sid_t* oper = knl_user_w32_get_group(oper_name);
  knl_group_sid_t* info = knl_user_w32_get_group(info_name);
  int level = KNL_PRIV_OPERATOR;
  if (oper || info) {
    level = KNL_PRIV_NONE;
    std::vector<char> buf(16384);
    struct passwd pw, *result = nullptr;
    if (getpwuid_r(static_cast<uid_t>(uid), &pw, buf.data(), buf.size(), &result) == 0 && result) {
      int n = 64;
      std::vector<gid_t> gids(static_cast<size_t>(n));
      if (getgrouplist(pw.pw_name, pw.pw_gid, gids.data(), &n) < 0) {
        gids.resize(static_cast<size_t>(n));
        if (getgrouplist(pw.pw_name, pw.pw_gid, gids.data(), &n) < 0) n = 0;
      }
      for (int i = 0; i < n; ++i) {
        if (oper && gids[static_cast<size_t>(i)] == oper->gid) {
          level = KNL_PRIV_OPERATOR;
          break;
        }
        if (info && gids[static_cast<size_t>(i)] == info->gid) level = KNL_PRIV_INFO;
      }
    }
  }
  knl_user_free_group(oper);
  knl_user_free_group(info);
  ERR_TRACE(env_sbs_knl, "Privilege of user %u: %s", static_cast<unsigned>(uid), knl_privilege_name(level));
  return level;
}

int knl_get_privilege(void) {
  int level;
  if (knl_user_w32_admin_priv()) {
    level = KNL_PRIV_OPERATOR;
  } else {
    char oper[256], info[256];
    GroupName("OPERATOR_GROUP", "qbxoper", oper, sizeof oper);
    GroupName("INFO_GROUP", "qbxinfo", info, sizeof info);
    level = knl_user_privilege_from_groups(oper, info);
  }
  ERR_TRACE(env_sbs_knl, "Privilege: %s", knl_privilege_name(level));
  return level;
}

knl_group_sid_t* knl_user_w32_get_group(const char* localGroup) {
  if (!localGroup || !*localGroup) return nullptr;
  std::vector<char> buf(16384);
  struct group gr, *result = nullptr;
  int rc;
  while ((rc = getgrnam_r(localGroup, &gr, buf.data(), buf.size(), &result)) == ERANGE) buf.resize(buf.size() * 2);
  if (rc != 0 && rc != ENOENT && rc != ESRCH) LogFailedCall("getgrnam() failed", rc);
  if (rc != 0 || !result) return nullptr;
  auto* sid = static_cast<knl_group_sid_t*>(rdm_malloc(env_sbs_knl, sizeof(knl_group_sid_t)));
  sid->gid = gr.gr_gid;
  return sid;
}

int knl_user_w32_admin_priv(void) { return geteuid() == 0 ? 1 : 0; }

knl_group_list_t* knl_user_w32_get_my_groups(void) {
  int n = getgroups(0, nullptr);
  if (n < 0) {
    LogFailedCall("getgroups() failed", errno);
    return nullptr;
  }
  std::vector<gid_t> gids(static_cast<size_t>(n) + 1);
  n = getgroups(n, gids.data());
  if (n < 0) {
    LogFailedCall("getgroups() failed", errno);
    return nullptr;
  }
  gids.resize(static_cast<size_t>(n));
  gids.push_back(getegid());
  size_t bytes = sizeof(knl_group_list_t) + gids.size() * sizeof(knl_group_entry_t);
  auto* list = static_cast<knl_group_list_t*>(rdm_calloc(env_sbs_knl, bytes));
  list->count = static_cast<unsigned>(gids.size());
  for (size_t i = 0; i < gids.size(); ++i) list->groups[i] = {gids[i], KNL_GROUP_ENABLED};
  return list;
}

int knl_user_w32_have_group(const knl_group_list_t* tg, const knl_group_sid_t* pSid) {
  if (!tg || !pSid) return 0;
  for (unsigned i = 0; i < tg->count; ++i) {
    if (tg->groups[i].gid == pSid->gid) return (tg->groups[i].attributes & KNL_GROUP_ENABLED) ? 1 : 0;
  }
  return 0;
}

void knl_user_free_group(knl_group_sid_t* sid) {
  if (sid) rdm_free(env_sbs_knl, sid);
}

void knl_user_free_group_list(knl_group_list_t* list) {
  if (list) rdm_free(env_sbs_knl, list);
}

int knl_get_my_uid(void) { return 0; }

int knl_getgid(void) {
  const char* v = std::getenv("USERGROUP");
  return v ? std::atoi(v) : 15;
}

}  // extern "C"
