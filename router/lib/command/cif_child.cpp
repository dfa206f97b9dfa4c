// Child processes of the command server: DO runs a command line of the
// operating system and its output comes back to the requester in pieces;
// the exit ends the request. The children are counted, connect-backs to
// other nodes included (their output and exit go to the links' records).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_proc.h"

namespace {

// A child run by the system's command interpreter; the kernel reports the
// kind back at the child's exit.
constexpr int kDoChild = 4;

}  // namespace

extern "C" {

uint32_t cif_subprocess_count = 0;
uint32_t cif_subprocess_quota = 100;

// The first word of a DO command line that is one of DO_COMMAND's own
// qualifiers (/NODE=, /OUTPUT= or /CLUSTER, abbreviated or negated), or null.
const char* cifdo_misplaced_qualifier(const char* line) {
  static std::string found;
  const std::string text = line ? line : "";
  size_t at = 0;
  while (at < text.size()) {
    const size_t begin = text.find_first_not_of(" \t", at);
    if (begin == std::string::npos) break;
    size_t end = text.find_first_of(" \t", begin);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(begin, end - begin);
    at = end;
    if (word.size() < 2 || word[0] != '/') continue;
    const size_t eq = word.find('=');
    std::string name = word.substr(1, eq == std::string::npos ? std::string::npos : eq - 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.empty()) continue;
    auto abbreviates = [&](const std::string& full, size_t least) {
      return name.size() >= least && full.compare(0, name.size(), name) == 0;
    };
    const bool valued = eq != std::string::npos && (abbreviates("NODE", 1) || abbreviates("OUTPUT", 1));
    const bool flag = eq == std::string::npos && (abbreviates("CLUSTER", 3) || abbreviates("NOCLUSTER", 4) ||
                                                  abbreviates("NOOUTPUT", 4) || abbreviates("NONODE", 4));
    if (valued || flag) {
      found = word;
      return found.c_str();
    }
  }
  return nullptr;
}

qbx_status_t cifdo_do_command(void) {
  set_error_code(QBX_STS_OK);
  char value[CDU_VALBUF_SIZE] = "";
  cdu_get_value("COMMAND", value);
  // The interpreter's line holds no more; a cut command line could do
  // something else than the one the operator typed.
  if (std::strlen(value) > KNL_EXEC_SHELL_LINE_MAX) {
    cif_error_message(QBX_STS_CMDTOOLON, -1);
    return QBX_STS_OK;
  }
  // The command is the rest of the line: a qualifier of DO_COMMAND after it
  // would be taken as the command's own word and the command run here.
  if (const char* word = cifdo_misplaced_qualifier(value)) {
    cif_error_message(QBX_STS_IVQUAL, word, -1);
    return QBX_STS_OK;
  }
  // The operator's own command line, run by the command interpreter as the
  // operator would type it (pipes, ";" and variables included). The
  // requester's operator privilege was checked before any command of the
  // request ran.
  uint32_t pid = knl_exec_child(kDoChild, value, 1, 0);
  if (pid == 0 || pid == 0xFFFFFFFFu) return QBX_STS_OK;
  ++cif_subprocess_count;
  ERR_TRACE(env_sbs_cif, "EXEC subprocess started for DO, now %d outstanding", static_cast<int>(cif_subprocess_count));
  ERR_TRACE(env_sbs_cif, "%lu=knl_exec_child(%.480s)", static_cast<unsigned long>(pid), value);
  cif_save_for_child(pid);
  return QBX_STS_OK;
}

qbx_status_t handle_evt_child_data(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ERR_TRACE(env_sbs_cif, "evt_child_data received");
  if (msglen < 8) return QBX_STS_OK;
  knl_proc_msg_t m{};
  std::memcpy(&m, msgptr, static_cast<size_t>(msglen) < sizeof m ? static_cast<size_t>(msglen) : sizeof m);
  size_t room = static_cast<size_t>(msglen) - 8;
  if (room > sizeof m.data) room = sizeof m.data;
  size_t len = m.len < room ? m.len : room;
  ERR_TRACE(env_sbs_cif, "%lu %lu %.80s", static_cast<unsigned long>(m.pid), static_cast<unsigned long>(len), m.data);
  if (cif_remote_child_data(m.pid, m.data, len)) return QBX_STS_OK;
  cif_cmd_req_t* r = find_child_cmd(m.pid);
  if (!r) {
    ERR_TRACE(env_sbs_cif, "FAILED to find request for child %lu data", static_cast<unsigned long>(m.pid));
    ERR_TRACE_cif_cmd_requests();
    return QBX_STS_OK;
  }
  ERR_TRACE(env_sbs_cif, "found command wanting child data");
  cifcomserv_send_text_reply_r(r, m.data, len);
  return QBX_STS_OK;
}

qbx_status_t handle_evt_child_exit(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen < static_cast<int32_t>(sizeof(knl_proc_exit_t))) return QBX_STS_OK;
  knl_proc_exit_t e;
  std::memcpy(&e, msgptr, sizeof e);
  if (cif_subprocess_count == 0) ERR_TRACE(env_sbs_cif, "ANOMALY more subprocesses exited than started");
  else --cif_subprocess_count;
  ERR_TRACE(env_sbs_cif, "EXEC subprocess exited, now %d outstanding", static_cast<int>(cif_subprocess_count));
  if (!cif_remote_child_exit(e.pid)) {
    cif_cmd_req_t* r = find_child_cmd(e.pid);
    if (r) {
      cifcomserv_send_final_reply_r(r, "");
    } else {
      ERR_TRACE(env_sbs_cif, "FAILED to find request for child %lu exit", static_cast<unsigned long>(e.pid));
      ERR_TRACE_cif_cmd_requests();
    }
  }
  // A slot is free: connect-backs waiting for one start now.
  cif_remote_start_waiting();
  return QBX_STS_OK;
}

}  // extern "C"
