// Command utilities and the bookkeeping of the node's command server and
// router engine: published process ids and IPC handles, and their start.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "router/lib/command/cif_internal.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_sys.h"
#include "router/lib/kernel/knl_user.h"

namespace {

enum { CSV_CLASS = 0, ACP_CLASS = 1 };

uint32_t GetNumber(int cls, const char* name) {
  char value[ENV_PARAM_VALUE_LEN] = "";
  env_prm_get_parameter(cls, name, value, sizeof value);
  if (!std::isdigit(static_cast<unsigned char>(value[0]))) return 0;
  return static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
}

void SetNumber(int cls, const char* name, uint32_t v) {
  char value[32];
  std::snprintf(value, sizeof value, "%u", v);
  env_prm_set_parameter(cls, name, value);
}

void SetPid(int cls, const char* name, uint32_t pid) {
  if (pid == 0) env_prm_set_parameter(cls, name, "0");
  else knl_store_pid_in_shmem(name, cls, pid);
}

// The program that runs as the command server or the engine: the debug
// variable's program when set, else this very program by its absolute path.
std::string ImageName(bool acp) {
  const char* dbg = std::getenv(acp ? "QBX_DBG_ACP_IMAGE" : "QBX_DBG_CSV_IMAGE");
  if (dbg && *dbg) return dbg;
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = '\0';
  return self;
}

char g_group[256];
char g_group_text[300];
char g_node_name[256];

}  // namespace

extern "C" {

uint32_t cifutil_get_csv_pid(void) { return GetNumber(CSV_CLASS, "csv_pid"); }
uint32_t cifutil_get_acp_pid(void) { return GetNumber(ACP_CLASS, "acp_pid"); }
void cifutil_set_csv_pid(uint32_t pid) { SetPid(CSV_CLASS, "csv_pid", pid); }
void cifutil_set_acp_pid(uint32_t pid) { SetPid(ACP_CLASS, "acp_pid", pid); }
uint32_t cifutil_get_csv_ipchdl(void) { return GetNumber(CSV_CLASS, "csv_ipchdl"); }
uint32_t cifutil_get_acp_ipchdl(void) { return GetNumber(ACP_CLASS, "acp_ipchdl"); }
void cifutil_set_csv_ipchdl(uint32_t hdl) { SetNumber(CSV_CLASS, "csv_ipchdl", hdl); }
void cifutil_set_acp_ipchdl(uint32_t hdl) { SetNumber(ACP_CLASS, "acp_ipchdl", hdl); }
uint32_t cifutil_get_csv_ipclock(void) { return GetNumber(CSV_CLASS, "csv_ipclock"); }
uint32_t cifutil_get_acp_ipclock(void) { return GetNumber(ACP_CLASS, "acp_ipclock"); }
void cifutil_set_csv_ipclock(uint32_t lock) { SetNumber(CSV_CLASS, "csv_ipclock", lock); }
void cifutil_set_acp_ipclock(uint32_t lock) { SetNumber(ACP_CLASS, "acp_ipclock", lock); }

qbx_status_t cifutil_check_if_printable(const char* str) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(str); p && *p; ++p)
    if (!(std::isalnum(*p) || std::ispunct(*p) || std::isspace(*p))) return QBX_STS_NONPRINTBLE;
  return QBX_STS_OK;
}

int cifutil_developer(void) {
  char value[ENV_PARAM_VALUE_LEN] = "";
  env_prm_get_parameter(1, "unsupported", value, sizeof value);
  return value[0] == 'T' || value[0] == 't';
}

const char* cifutil_get_my_group(void) {
  env_prm_get_group(g_group, sizeof g_group);
  return g_group;
}

const char* cifutil_dsp_group_or_not(const char* group_name) {
  const char* g = group_name ? group_name : cifutil_get_my_group();
  if (!*g && !cifutil_developer()) {
    g_group_text[0] = '\0';
  } else {
    std::snprintf(g_group_text, sizeof g_group_text, " in group \"%.255s\"", g);
  }
  return g_group_text;
}

void cifutil_goto_dump_directory(void) {
  const char* dump = std::getenv("QBX$DUMP_DIRECTORY");
  if (!dump) dump = std::getenv("QBX_DUMP_DIRECTORY");
  if (dump && chdir(dump) != 0) ERR_TRACE(env_sbs_cif, "failed to chdir(%s)", dump);
}

const char* cifutil_our_node_name(void) {
  if (!g_node_name[0] && QBX_STATUS_FAILED(knl_get_system_name(g_node_name, sizeof g_node_name)))
    g_node_name[0] = '\0';
  return g_node_name;
}

void cifutil_create_qbx_prc_if_reqd(const _knl_process_quotas_t* process_quotas) {
  bool acp;
  if (process_quotas->process_type == 0) acp = true;
  else if (process_quotas->process_type == 1) acp = false;
  else knl_die("cifutil_create_qbx_prc_if_reqd(), Illegal process_quotas->process_type", "cif_util.c", __LINE__);
  const char* prcnam = acp ? "acp" : "comserv";
  char user[33] = "";
  knl_get_my_username(user, sizeof user);
  std::string lock_name = acp ? "create_acp_" : std::string("create_csv_") + user;
  knl_lksb_t lksb;
  knl_init_lock(&lksb, lock_name.c_str());
  if (QBX_STATUS_FAILED(knl_get_node_lock(&lksb, 1, 0, 0, 0))) {
    cif_error_message(QBX_STS_LOCKFAIL, lock_name.c_str(), -1);
    return;
  }
  char pid_text[ENV_PARAM_VALUE_LEN] = "";
  env_prm_get_parameter(acp ? ACP_CLASS : CSV_CLASS, acp ? "acp_pid" : "csv_pid", pid_text, sizeof pid_text);
  uint32_t pid = acp ? cifutil_get_acp_pid() : cifutil_get_csv_pid();
  if (pid != 0 && !knl_shmem_pid_exist(pid, pid_text)) {
    if (acp) cifutil_set_acp_pid(0);
    else cifutil_set_csv_pid(0);
    pid = 0;
  }
  const char* node = cifutil_our_node_name();
  if (pid == 0) {
    if (acp) cifutil_set_acp_ipchdl(0);
    else cifutil_set_csv_ipchdl(0);
    cif_error_message(acp ? QBX_STS_QBXSTART : QBX_STS_STACOMSRV, node, cifutil_dsp_group_or_not(nullptr), -1);
    if (!acp) knl_ipc_reset_proc_table();
    std::string image = ImageName(acp);
    std::string pid_arg = "/pid=" + std::to_string(knl_get_my_pid());
    const char* argv[] = {image.c_str(), "become", prcnam, pid_arg.c_str(), nullptr};
    ERR_TRACE(env_sbs_cif, "create_qbx_prc : knl_exec: %s become %s %s", image.c_str(), prcnam, pid_arg.c_str());
    int err = 0;
    pid = image.empty() ? 0 : knl_exec_argv(argv, &err);
    if (pid == 0) {
      cif_error_message(QBX_STS_KNLEXECFAIL, prcnam, node, cifutil_dsp_group_or_not(nullptr), -1);
      knl_free_node_lock(&lksb);
      return;
    }
  } else if (acp) {
    cif_error_message(QBX_STS_QBXALRSTA, -1);
  }
  unsigned waited = 0;
  while ((acp ? cifutil_get_acp_ipchdl() : cifutil_get_csv_ipchdl()) == 0) {
    if (!knl_pid_exists(pid)) {
      cif_error_message(QBX_STS_ERRACCNOD, node, -1);
      break;
    }
    usleep(100000);
    if (++waited % 100 == 0) cif_error_message(QBX_STS_WFPROCESS, prcnam, -1);
  }
  knl_free_node_lock(&lksb);
}

}  // extern "C"

namespace {

std::string TrimBlanks(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool EachListedNode(const std::string& raw, const std::function<bool(const std::string&)>& fn, int depth) {
  std::string line = TrimBlanks(raw);
  while (!line.empty()) {
    size_t comma = line.find(',');
    std::string one = TrimBlanks(line.substr(0, comma));
    line = comma == std::string::npos ? "" : TrimBlanks(line.substr(comma + 1));
    if (one.empty()) continue;
    if (one.find('@') == std::string::npos) {
      if (!fn(one)) return false;
      continue;
    }
    if (depth > 8) continue;  // a list that names itself ends here
    // Completed with the default "nodes.lst": a missing name, or a missing
    // type.
    std::string file = one.substr(one.find('@') + 1);
    size_t base = file.rfind('/');
    base = base == std::string::npos ? 0 : base + 1;
    if (base == file.size()) file += "nodes.lst";
    else if (file.find('.', base) == std::string::npos) file += ".lst";
    std::ifstream in(file);
    if (!in) {
      cif_error_message(QBX_STS_ERROPEFIL, file.c_str(), -1);
      return false;
    }
    std::string l;
    while (std::getline(in, l)) {
      l = TrimBlanks(l.substr(0, 255));
      if (l.size() >= 2 && l.front() == '"' && l.back() == '"') l = l.substr(1, l.size() - 2);
      if (!l.empty() && !EachListedNode(l, fn, depth + 1)) return false;
    }
  }
  return true;
}

}  // namespace

bool cifutil_each_listed_node(const std::string& value, const std::function<bool(const std::string&)>& fn) {
  return EachListedNode(value, fn, 0);
}
