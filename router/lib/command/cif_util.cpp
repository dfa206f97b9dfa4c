// Command utilities and the bookkeeping of the node's command server and
// router engine: published process ids and IPC handles, and their start.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "router/lib/api/api_info.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_monitor.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_sys.h"
#include "router/lib/kernel/knl_user.h"
#include "router/lib/netcfg/ncf.h"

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

// One part of a file name fits char[256]; a longer one is not cut.
constexpr size_t kPartSize = 256;

bool PutPart(char* out, const std::string& part) {
  if (part.size() >= kPartSize) return false;
  std::memcpy(out, part.c_str(), part.size() + 1);
  return true;
}

struct NameParts {
  std::string drive, path, name, extension;
};

NameParts Split(const std::string& whole) {
  NameParts p;
  std::string rest = whole;
  size_t colon = rest.rfind(':');
  if (colon != std::string::npos) {
    p.drive = rest.substr(0, colon + 1);
    rest.erase(0, colon + 1);
  }
  if (rest.find(knl_get_left_dir_delimiter()) != std::string::npos) {
    size_t right = rest.rfind(knl_get_right_dir_delimiter());
    if (right != std::string::npos) {
      p.path = rest.substr(0, right + 1);
      rest.erase(0, right + 1);
    }
  }
  size_t dot = rest.rfind('.');
  p.name = rest.substr(0, dot);
  if (dot != std::string::npos) p.extension = rest.substr(dot + 1);
  return p;
}

// The used-variable list of the monitor's cross reference, in name order.
struct UsedVariable {
  std::string clanam;
  std::string files;  // "name.ext " of each monitor file that uses it
};
std::map<std::string, UsedVariable> g_used_variables;
bool g_save_used_variables = false;
std::string g_xref_file;  // the monitor file being read

char g_group[256];
char g_group_text[300];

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

int cifutil_valid_pid_string(const char* id) {
  if (!id || id[0] == '*') return 1;
  for (const char* p = id; *p; ++p)
    if (!std::isxdigit(static_cast<unsigned char>(*p))) return 0;
  return 1;
}

void cifutil_goto_dump_directory(void) {
  const char* dump = std::getenv("QBX$DUMP_DIRECTORY");
  if (!dump) dump = std::getenv("QBX_DUMP_DIRECTORY");
  if (!dump) return;
  ERR_TRACE(env_sbs_cif, "chdir to dump_dir %s", dump);
  if (chdir(dump) != 0) ERR_TRACE(env_sbs_cif, "failed to chdir(%s), errno=%ld", dump, static_cast<long>(errno));
}

void split_filename(const char* tmpstr, char* drive, char* pathname, char* filename, char* extension) {
  NameParts p = Split(tmpstr ? tmpstr : "");
  drive[0] = pathname[0] = filename[0] = extension[0] = '\0';
  if (!PutPart(drive, p.drive) || !PutPart(pathname, p.path) || !PutPart(filename, p.name) ||
      !PutPart(extension, p.extension))
    drive[0] = pathname[0] = filename[0] = extension[0] = '\0';
}

char* just_drive(const char* pathname, char* sret) {
  if (!PutPart(sret, Split(pathname ? pathname : "").drive)) sret[0] = '\0';
  return sret;
}

char* just_pathname(const char* pathname, char* sret) {
  if (!PutPart(sret, Split(pathname ? pathname : "").path)) sret[0] = '\0';
  return sret;
}

char* just_name(const char* pathname, char* sret) {
  if (!PutPart(sret, Split(pathname ? pathname : "").name)) sret[0] = '\0';
  return sret;
}

char* cifutil_construct_filename(char* file_name, const char* cur_drive, const char* cur_pathname,
                                 const char* cur_filename, const char* cur_extension) {
  std::string whole = std::string(cur_drive) + cur_pathname + cur_filename;
  if (*cur_extension) whole += std::string(".") + cur_extension;
  if (whole.size() >= CIF_FILENAME_SIZE) whole.clear();
  std::memcpy(file_name, whole.c_str(), whole.size() + 1);
  return file_name;
}

char* cif_expand_filename(char* new_filename, const char* passed_filename, const char* default_filename,
                          char* ret_drive, char* ret_pathname, char* ret_filename, char* ret_extension) {
  new_filename[0] = '\0';
  std::string given = passed_filename ? passed_filename : "";
  if (given.size() >= CIF_FILENAME_SIZE) return new_filename;
  char merged[CIF_FILENAME_SIZE];
  knl_parse_filename(given.c_str(), default_filename ? default_filename : "", merged);
  NameParts m = Split(merged), d = Split(default_filename ? default_filename : "");
  auto pick = [](const std::string& a, const std::string& b) { return a.empty() ? b : a; };
  NameParts r{pick(m.drive, d.drive), pick(m.path, d.path), pick(m.name, d.name), pick(m.extension, d.extension)};
  if (r.path.empty()) {
    char cwd[CIF_FILENAME_SIZE];
    if (knl_get_current_directory(cwd, sizeof cwd) == QBX_STS_OK) r.path = cwd;
  }
  if (r.extension.empty()) r.extension = ret_extension;
  if (!PutPart(ret_drive, r.drive) || !PutPart(ret_pathname, r.path) || !PutPart(ret_filename, r.name) ||
      !PutPart(ret_extension, r.extension)) {
    ret_drive[0] = ret_pathname[0] = ret_filename[0] = ret_extension[0] = '\0';
    return new_filename;
  }
  return cifutil_construct_filename(new_filename, ret_drive, ret_pathname, ret_filename, ret_extension);
}

int logical_exists(const char* log_name, const char* tab_name) {
  char value[256];
  return translate_logical(value, log_name, tab_name);
}

// A host name that resolves to loopback addresses only (Debian's /etc/hosts
// gives the own name 127.0.1.1) names no node: said once a run, with what
// to change.
void cifutil_say_why_node_is_not_known(const char* node_name) {
  static bool said = false;
  char first[32] = "";
  if (said || !knl_net_loopback_only(node_name, first, sizeof first)) return;
  said = true;
  std::string text = std::string("  The host name ") + node_name + " resolves only to loopback addresses (" + first +
                     "),\n  which a node's address leaves out: give the name this machine's own\n"
                     "  address in /etc/hosts (or DNS) and start again.\n";
  cif_write(text.c_str());
}

// A host name that resolves to an address this machine does not have (a
// hosts entry left behind by an address change) cannot be reached by the
// node's own programs: said once a run, with what to change.
int cifutil_say_why_node_is_not_reached(const char* node_name) {
  static bool said = false;
  char first[32] = "";
  if (!knl_net_address_not_here(node_name, first, sizeof first)) return 0;
  if (!said) {
    std::string text = std::string("  The host name ") + node_name + " resolves to " + first +
                       ", which is no address of this\n  machine, so that the node's programs cannot reach each "
                       "other: give the\n  name this machine's own address in /etc/hosts (or DNS) and start again.\n";
    cif_write(text.c_str());
  }
  said = true;
  return 1;
}

int cifutil_get_node_id(const char* node_name, knl_net_full_id_t* nodeid) {
  std::memset(nodeid, 0, sizeof *nodeid);
  if (ncf_IsTemplateName(node_name)) return 1;
  if (ncf_AliasedNameToId(node_name, nodeid) == QBX_STS_OK) return 1;
  std::memset(nodeid, 0, sizeof *nodeid);
  cif_error_message(QBX_STS_NODNOTKNO, node_name, -1);
  cifutil_say_why_node_is_not_known(node_name);
  return 0;
}

int cifutil_same_node_id(const knl_net_full_id_t* nodeid_1, const knl_net_full_id_t* nodeid_2) {
  return knl_net_compare_ids(nodeid_1, nodeid_2) == 0 ? 1 : 0;
}

void cifutil_set_xref(int on) { g_save_used_variables = on != 0; }

void cifutil_set_xref_file(const char* file_name) {
  std::string f = file_name ? file_name : "";
  size_t slash = f.rfind(knl_get_right_dir_delimiter());
  g_xref_file = slash == std::string::npos ? f : f.substr(slash + 1);
}

void store_to_used_list(const char* clanam, const char* varnam) {
  if (!g_save_used_variables) return;
  UsedVariable& v = g_used_variables[varnam];
  if (v.clanam.empty()) v.clanam = std::string(clanam).substr(0, 16);
  if (g_xref_file.empty()) return;
  const std::string file = g_xref_file + " ";
  // Whole entries only: "a.mon " is not found inside "aa.mon ".
  if (v.files.compare(0, file.size(), file) == 0 || v.files.find(" " + file) != std::string::npos) return;
  v.files += file;
}

}  // extern "C"

std::string cifutil_used_var_text(void) {
  std::string text;
  for (const auto& [name, v] : g_used_variables) {
    char line[512];
    std::snprintf(line, sizeof line, "%-36s used in : ", (v.clanam + ":" + name).c_str());
    text += line + v.files + "\n";
  }
  return text;
}

extern "C" {

void cifutil_list_used_var_list(void) {
  if (g_used_variables.empty()) return;
  const char* home = std::getenv("HOME");
  std::string file = std::string(home ? home : "") + "/" + CIF_XREF_BUILD_DIR + "/bin/used_var.txt";
  if (!home || !*home || !platform::WriteViaTemporary(file + ".tmp", file, cifutil_used_var_text(), 0644)) {
    cif_write(("unable to fopen : " + file + "\n").c_str());
    return;
  }
  cif_write(("writing to : " + file + "\n").c_str());
  cif_write((std::to_string(g_used_variables.size()) + " items written. now ready to use : mon_xref\n").c_str());
}

void cifutil_clear_used_var_list(void) { g_used_variables.clear(); }

int cifutil_wait_for_node_lock(knl_lksb_t* lksb, const char* lock_name, int exclusive) {
  knl_init_lock(lksb, lock_name);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(CIFUTIL_LOCK_WAIT_SECONDS);
  for (;;) {
    const qbx_status_t sts = knl_get_node_lock(lksb, exclusive, 0, 0, 0);
    if (!QBX_STATUS_FAILED(sts)) return 1;
    // Held by another process: tried again until it is let go.
    if (sts != KNL_STS_ALREADYLOCKED || std::chrono::steady_clock::now() >= end) break;
    usleep(100000);
  }
  cif_error_message(QBX_STS_LOCKFAIL, lock_name, -1);
  return 0;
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
  // A second starter waits for the first to finish and then finds the
  // process running.
  knl_lksb_t lksb;
  if (!cifutil_wait_for_node_lock(&lksb, lock_name.c_str(), 1)) return;
  char pid_text[ENV_PARAM_VALUE_LEN] = "";
  env_prm_get_parameter(acp ? ACP_CLASS : CSV_CLASS, acp ? "acp_pid" : "csv_pid", pid_text, sizeof pid_text);
  uint32_t pid = acp ? cifutil_get_acp_pid() : cifutil_get_csv_pid();
  if (pid != 0 && !knl_shmem_pid_exist(pid, pid_text)) {
    if (acp) cifutil_set_acp_pid(0);
    else cifutil_set_csv_pid(0);
    pid = 0;
  }
  const char* node = g_our_node_name;
  if (pid == 0) {
    if (acp) cifutil_set_acp_ipchdl(0);
    else cifutil_set_csv_ipchdl(0);
    cif_error_message(acp ? QBX_STS_QBXSTART : QBX_STS_STACOMSRV, node, cifutil_dsp_group_or_not(nullptr), -1);
    if (!acp) knl_ipc_reset_proc_table();
    std::string image = ImageName(acp);
    std::string pid_arg = "/pid=" + std::to_string(knl_get_my_pid());
    const char* argv[] = {image.c_str(), "become", prcnam, pid_arg.c_str(), nullptr};
    // The words are handed to the new process as they are, through no shell.
    char command_line[512];
    std::snprintf(command_line, sizeof command_line, "%s become %s /pid=%u", image.c_str(), prcnam, knl_get_my_pid());
    ERR_TRACE(env_sbs_cif, "create_qbx_prc : knl_exec: %s", command_line);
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
    // One round a second, reported every ten; the wait ends with the
    // process it waits for.
    sleep(1);
    if (++waited % 10 == 0) cif_error_message(QBX_STS_WFPROCESS, prcnam, -1);
  }
  knl_free_node_lock(&lksb);
}

}  // extern "C"

namespace {

std::string TrimBlanks(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Node list files are operators' files: each is a regular file of at most
// this many bytes.
constexpr size_t kMaxNodeListBytes = 1u << 20;

// How deep a chain of distinct node list files, each naming the next, is
// read; a file past it is refused as one that cannot be opened. A file named
// again is not read again, so only distinct files count. The bound is there
// only so that a long chain cannot exhaust the stack: each file read is two
// frames of the recursive reading, its name buffers kept on the heap.
constexpr int kMaxNodeListDepth = 255;

using NameFn = std::function<bool(const std::string&)>;

// The reading of one value's node names.
struct NodeListReading {
  const NameFn& fn;
  // The facility commands' mode: the part before a comma is a name even
  // when it is empty (which the node-id builder takes as this node's),
  // and a file named again gives its names again. Otherwise (/NODE's
  // lists) an empty part is passed over and a file is read once.
  bool facility;
  // Each node list file read for this value so far (by its canonical name),
  // with, in the facility mode, where the names it has given lie in
  // `given`: from `first` to `end`, or to the end of `given` while the file
  // is still being read. Every name a file gives, its own and those of the
  // files it names, comes while it is open, so they lie together; each name
  // is kept once however deep the files nest.
  struct File {
    size_t first = 0;
    size_t end = 0;
    bool open = true;
  };
  std::map<std::string, File> files;
  // In the facility mode, every name given for this value, in order.
  std::vector<std::string> given;
};

// One name of the value: it counts as given by each file being read.
bool GiveName(NodeListReading& r, const std::string& name) {
  if (r.facility) r.given.push_back(name);
  return r.fn(name);
}

bool ReadNodeListFile(const std::string& one, NodeListReading& r, int depth);

bool EachListedNode(const std::string& raw, NodeListReading& r, int depth) {
  std::string line = TrimBlanks(raw);
  while (!line.empty()) {
    size_t comma = line.find(',');
    std::string one = TrimBlanks(line.substr(0, comma));
    line = comma == std::string::npos ? "" : TrimBlanks(line.substr(comma + 1));
    if (one.empty() && !r.facility) continue;
    if (one.find('@') == std::string::npos) {
      if (!GiveName(r, one)) return false;
      continue;
    }
    if (!ReadNodeListFile(one, r, depth)) return false;
  }
  return true;
}

// `one` names a node list file: its "@" is taken from its front (a name
// with an "@" further in is a file's name as it stands); each of the
// file's lines is a list.
//
// A file is read once per value. Named again, whether its reading has ended
// or it is still being read (a file that names itself, directly or through
// others), it gives again the names it has given so far, without being read
// again; one that has given none adds nothing. The work stays linear in the
// files' lines: in the facility mode the command refuses a name it already
// has for the role at once (a duplicate node name), so each repetition ends
// at its first name; /NODE's lists drop a repeated name silently, so there
// a file named again gives nothing and the list is the same.
bool ReadNodeListFile(const std::string& one, NodeListReading& r, int depth) {
  // Completed with the default "nodes.lst" as every file name of the
  // command interface is: a missing folder is the current one, a missing
  // name or type the default's. A name too long to complete is reported
  // as given.
  const std::string given = one[0] == '@' ? one.substr(1) : one;
  std::string file;
  {
    // On the heap: this frame is one of a chain as deep as the files'.
    std::vector<char> completed(CIF_FILENAME_SIZE), drive(CIF_FILENAME_SIZE), folder(CIF_FILENAME_SIZE),
        name(CIF_FILENAME_SIZE), type(CIF_FILENAME_SIZE);
    cif_expand_filename(completed.data(), given.c_str(), "nodes.lst", drive.data(), folder.data(), name.data(),
                        type.data());
    file = completed.data();
  }
  if (file.empty()) {
    cif_error_message(QBX_STS_ERROPEFIL, given.c_str(), -1);
    return false;
  }
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
  const std::string key = ec ? file : canonical.string();
  auto seen = r.files.find(key);
  if (seen != r.files.end()) {
    // By position, and each name a copy: giving a name adds to `given`,
    // within this file's own names too when it names itself.
    const NodeListReading::File f = seen->second;
    const size_t end = f.open ? r.given.size() : f.end;
    for (size_t i = f.first; i < end; ++i) {
      const std::string again = r.given[i];
      if (!GiveName(r, again)) return false;
    }
    return true;
  }
  // `depth` counts the files being read: past the bound a file is not read.
  std::string text;
  if (depth >= kMaxNodeListDepth ||
      platform::ReadRegularFile(file, kMaxNodeListBytes, &text) != platform::ReadFileStatus::kOk) {
    cif_error_message(QBX_STS_ERROPEFIL, file.c_str(), -1);
    return false;
  }
  NodeListReading::File& reading = r.files[key];
  reading.first = r.given.size();
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    l = TrimBlanks(l.substr(0, 255));
    std::vector<char> unquoted(l.size() + 1);
    l = strip_quotes(unquoted.data(), l.c_str());
    if (!l.empty() && !EachListedNode(l, r, depth + 1)) return false;
  }
  reading.end = r.given.size();
  reading.open = false;
  return true;
}

}  // namespace

bool cifutil_each_listed_node(const std::string& value, const std::function<bool(const std::string&)>& fn) {
  NodeListReading r{fn, false, {}, {}};
  return EachListedNode(value, r, 0);
}

bool cifutil_each_named_node(const std::string& name, const std::function<bool(const std::string&)>& fn) {
  if (name.find('@') == std::string::npos) return fn(name);
  NodeListReading r{fn, true, {}, {}};
  return ReadNodeListFile(name, r, 0);
}
