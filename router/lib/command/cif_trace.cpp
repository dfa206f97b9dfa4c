// SET TRACE, SUSPEND TRACE, RESUME TRACE, SHOW TRACE, SET LOG and SET MODE:
// the trace conditions and line format, where operator messages go, the
// group and unsupported mode.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_user.h"

namespace {

std::string Trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t b = 0;
  while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  return s.substr(b);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Explicit(const char* name) { return cdu_present(name) == QBX_STS_CLIPRESENT; }

bool Developer() {
  if (cifutil_developer()) return true;
  cif_error_message(QBX_STS_CMDRESDEV, -1);
  return false;
}

typedef char TraceList[ENV_NUM_SUBSYSTEMS][ERR_PATTERN_LEN];

// The values of one qualifier into a list ended by an empty name; false
// after an error.
bool GatherNames(const char* qualifier, TraceList& list, int& count) {
  std::memset(list, 0, sizeof list);
  count = 0;
  char value[CDU_VALBUF_SIZE];
  while (!was_there_an_error() && cdu_get_value(qualifier, value) != QBX_STS_CLIABSENT) {
    std::string name = Upper(Trim(value));
    if (name.empty()) break;
    if (!(name.find('<') != std::string::npos && name.back() == '>')) name += "<*>";
    if (name.size() > ERR_PATTERN_LEN - 1) {
      cif_error_message(QBX_STS_SUBTOOLON, name.c_str(), -1);
      return false;
    }
    if (count >= ENV_NUM_SUBSYSTEMS) {
      cif_error_message(QBX_STS_TOOMANSUB, -1);
      return false;
    }
    std::snprintf(list[count++], ERR_PATTERN_LEN, "%s", name.c_str());
  }
  return !was_there_an_error();
}

// A width given on the line, or the trace's own default.
uint16_t Width(const char* name, int maximum, int dflt) {
  if (cdu_present(name) != QBX_STS_CLIPRESENT) return static_cast<uint16_t>(dflt);
  int v = cifcli_integer(name, 0, maximum, dflt, nullptr, 4);
  if (v > 256) v = 256;
  if (v < 0) v = 0;
  return static_cast<uint16_t>(v);
}

// Entries of the node's parameter area kept free for a group that has none
// yet: its command server, engine and trace settings take them as they
// start. Every process ends when a new parameter finds the area full, so a
// group change that would leave less room than this is refused.
constexpr unsigned kNewGroupEntries = 100;

// Whether the processes of `group` could still keep their parameters.
bool RoomForGroup(const std::string& group) {
  char stamp[ENV_PARAM_VALUE_LEN] = "";
  env_prm_get_parameter_for_group(group.c_str(), "qbx_image_date_time", stamp, sizeof stamp);
  return stamp[0] != '\0' || env_prm_free_entries() >= kNewGroupEntries;
}

void ApplyUnsupportedSwitch() {
  std::string group = cifutil_get_my_group();
  qbx_status_t p = cdu_present("UNSUPPORTED");
  if (p == QBX_STS_CLINEGATED) {
    bool was_on = cifutil_developer();
    env_prm_set_parameter(1, "unsupported", "");
    if (was_on) cif_write(("\nUNSUPPORTED mode is no longer enabled in GROUP \"" + group + "\"\n\n").c_str());
  } else if (p == QBX_STS_CLIPRESENT && !cifutil_developer()) {
    env_prm_set_parameter(1, "unsupported", "true");
    cif_write("\n*** WARNING ***\n");
    cif_write("Unsupported commands are reserved to TARVENT and may not be available\n");
    cif_write("in future releases of QBX.\n");
    cif_write("Their use may have a detrimental effect on performance and reliability.\n\n");
    cif_write(("UNSUPPORTED mode is now enabled in GROUP \"" + group + "\"\n\n").c_str());
  }
}

}  // namespace

extern "C" {

qbx_status_t ciftrace_set_trace(void) {
  set_error_code(QBX_STS_OK);
  if (!Developer()) return QBX_STS_OK;
  uint16_t node = Width("L_NODE", 2147483647, 6);
  uint16_t prc = Width("L_PROCESS_NAME", 32, 15);
  uint16_t date = Width("L_DATE", 32, 8);
  uint16_t time = Width("L_TIME", 32, 12);
  uint16_t sub = Width("L_SUBSYSTEM", 32, 3);
  uint16_t msg = Width("L_MESSAGE", 512, 132);
  if (was_there_an_error()) return QBX_STS_OK;
  static TraceList lists[2];  // 0 SUBSYSTEM, 1 EXCLUDE
  int counts[2] = {0, 0};
  if (!GatherNames("EXCLUDE", lists[1], counts[1]) || !GatherNames("SUBSYSTEM", lists[0], counts[0]))
    return QBX_STS_OK;
  err_set_trace_conditions(lists[0], lists[1]);
  err_set_trace_format(node, prc, date, sub, msg, time);
  if (counts[0] == 0) {
    err_disable_trace();
    cif_error_message(QBX_STS_TRACESTOP, -1);
  } else {
    cif_error_message(QBX_STS_TRACESTAR, -1);
    if (!cli_present("SUSPEND")) err_enable_trace();
    else err_disable_trace();
  }
  return QBX_STS_OK;
}

qbx_status_t ciftrace_suspend_trace(void) {
  set_error_code(QBX_STS_OK);
  if (!Developer()) return QBX_STS_OK;
  const err_trace_conditions_t* c = nullptr;
  err_get_trace_settings(nullptr, &c);
  if (c && c->err_tracing_on) err_disable_trace();
  else cif_error_message(QBX_STS_TRAALRSUS, -1);
  return QBX_STS_OK;
}

qbx_status_t ciftrace_resume_trace(void) {
  set_error_code(QBX_STS_OK);
  if (!Developer()) return QBX_STS_OK;
  const err_trace_conditions_t* c = nullptr;
  err_get_trace_settings(nullptr, &c);
  if (c && !c->err_tracing_on) err_enable_trace();
  else cif_error_message(QBX_STS_TRANOTSUS, -1);
  return QBX_STS_OK;
}

qbx_status_t ciftrace_show_trace(void) {
  set_error_code(QBX_STS_OK);
  if (!Developer()) return QBX_STS_OK;
  const err_trace_conditions_t* c = nullptr;
  const err_trace_fmt_t* f = nullptr;
  err_get_trace_settings(&f, &c);
  if (!c || !f || c->num_match_list_items == 0) {
    cif_error_message(QBX_STS_TRANOTACT, -1);
    return QBX_STS_OK;
  }
  std::string out = "\n";
  if (!c->err_tracing_on) out += "Trace is suspended\n\n";
  out += "Include: ";
  for (int i = 0; i < c->num_match_list_items && i < ENV_NUM_SUBSYSTEMS; ++i)
    out += std::string(c->match_list[i], strnlen(c->match_list[i], ERR_PATTERN_LEN)) + " ";
  out += "\nExclude: ";
  for (int i = 0; i < c->num_exclude_list_items && i < ENV_NUM_SUBSYSTEMS; ++i)
    out += std::string(c->exclude_list[i], strnlen(c->exclude_list[i], ERR_PATTERN_LEN)) + " ";
  out += "\n\n";
  struct {
    const char* label;
    unsigned width;
  } rows[] = {{"Node length", f->node_length},    {"Prcnam length", f->proc_name},
              {"Time length", f->time_length},    {"Date length", f->date_length},
              {"Subsys. length", f->sub_length},  {"Message length", f->msg_length}};
  unsigned total = 0;
  bool first = true;
  for (const auto& r : rows) {
    char line[96];
    if (first) std::snprintf(line, sizeof line, "%s:\t%3u\n", r.label, r.width);
    else std::snprintf(line, sizeof line, "%s:\t%3u  (+%d)\n", r.label, r.width, 2);
    out += line;
    total += r.width + 2;
    first = false;
  }
  char tail[64];
  std::snprintf(tail, sizeof tail, "\t\t---\nTotal length:\t%3u\n\n", total);
  out += tail;
  cif_write(out.c_str());
  return QBX_STS_OK;
}

qbx_status_t cifsetlog_set_log(void) {
  set_error_code(QBX_STS_OK);
  int terminal = Explicit("TERMINAL");
  int console = Explicit("OPERATOR");
  if (terminal && !cifutil_developer()) {
    cif_error_message(QBX_STS_CMDRESDEV, -1);
    return QBX_STS_OK;
  }
  std::vector<std::string> files;
  char value[CDU_VALBUF_SIZE];
  while (!was_there_an_error() && cdu_get_value("FILES", value) != QBX_STS_CLIABSENT) {
    std::string given = Trim(value);
    if (given.empty()) break;
    // The complete name (its folder and type filled in) is the one logged
    // to, whatever folder the server is in later.
    char complete[CIF_FILENAME_SIZE], drive[256], path[256], file[256], type[256] = "";
    std::string name = cif_expand_filename(complete, given.c_str(), ".log", drive, path, file, type);
    if (name.empty() || name.size() >= ERR_LOG_FILE_LEN) {
      cif_error_message(ERR_STS_BADFILE, (name.empty() ? given : name).c_str(), -1);
      break;
    }
    if (files.size() >= ERR_MAX_LOG_FILES) {
      cif_error_message(QBX_STS_TOOMANLOG, -1);
      break;
    }
    files.push_back(name);
  }
  if (was_there_an_error()) return QBX_STS_OK;
  if (files.empty() && !console && !terminal) cif_error_message(QBX_STS_LOGFILSUP, -1);
  if (console) cif_error_message(QBX_STS_LOGFILSET, "operator console", -1);
  if (terminal) cif_error_message(QBX_STS_LOGFILSET, "QBX> tty", -1);
  // The files logged to so far; they are closed only when the new log is
  // set (a log that cannot be set leaves the old one as it was).
  std::string closing;
  const err_log_data_t* old = err_get_operator_log();
  for (int i = 0; old && i < old->num_files && i < ERR_MAX_LOG_FILES; ++i) {
    std::string name(old->file_list[i], strnlen(old->file_list[i], ERR_LOG_FILE_LEN));
    if (!name.empty()) closing += "     ...  closing log-file : \"" + name + "\"\n";
  }
  std::string names[ERR_MAX_LOG_FILES];
  for (size_t i = 0; i < files.size(); ++i) names[i] = files[i];
  const char* failed = nullptr;
  qbx_status_t sts = err_set_operator_log(console, terminal, names[0].c_str(), names[1].c_str(), names[2].c_str(),
                                          names[3].c_str(), &failed);
  if (QBX_STATUS_FAILED(sts)) {
    cif_error_message(sts, ("\"" + std::string(failed ? failed : "") + "\"").c_str(), -1);
    return QBX_STS_OK;
  }
  if (!closing.empty()) cif_write(closing.c_str());
  for (const std::string& f : files) cif_error_message(QBX_STS_LOGFILSET, ("\"" + f + "\"").c_str(), -1);
  return QBX_STS_OK;
}

qbx_status_t cifsetmode_set_mode(void) {
  set_error_code(QBX_STS_OK);
  std::string old_group = cifutil_get_my_group();
  qbx_status_t p = cdu_present("GROUP");
  std::string group = old_group;
  if (p == QBX_STS_CLIPRESENT) {
    char value[CDU_VALBUF_SIZE] = "";
    cdu_get_value("GROUP", value);
    group = Trim(value);
    if (group.empty()) {
      char user[256] = "";
      knl_get_my_username(user, sizeof user);
      group = user;
    }
  } else if (p == QBX_STS_CLIDEFAULTED || p == QBX_STS_CLINEGATED) {
    group.clear();
  }
  if (group != old_group && !RoomForGroup(group)) {
    std::string text = "no room for group \"" + group + "\" in the shared parameters: the group stays \"" +
                       old_group + "\"";
    cif_error_message(KNL_STS_SYSTEM, text.c_str(), -1);
    return QBX_STS_OK;
  }
  if (group != old_group) {
    cif_error_message(QBX_STS_GRPMODCHG, old_group.c_str(), group.c_str(), -1);
    env_prm_set_group(group.c_str());
    env_prm_set_parameter(1, "qbx_image_date_time", g_my_image_date_time);
    ApplyUnsupportedSwitch();
    std::string suffix = cifutil_dsp_group_or_not(old_group.c_str());
    cif_error_message(QBX_STS_SRVDISCON, g_our_node_name, suffix.c_str(), -1);
    cifutil_set_csv_pid(0);
    cifutil_set_csv_ipchdl(0);
    cifcomserv_stop_dispatch(0);
  } else {
    ApplyUnsupportedSwitch();
  }
  return QBX_STS_OK;
}

}  // extern "C"
