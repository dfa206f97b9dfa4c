// Files, log files and the system event log (syslog).
#include "router/lib/kernel/knl_file.h"

#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"

namespace {

char lcx_pid_string[32];
bool g_knl_evtlog_open = false;

}  // namespace

extern "C" {

void knl_file_first_call(void) {}

qbx_status_t knl_open_file(const char* pszFileName, FILE** pfile, int, int bOverWrite) {
  if (lcx_pid_string[0] == '\0') std::snprintf(lcx_pid_string, sizeof lcx_pid_string, "%u", static_cast<unsigned>(getpid()));
  std::string name(pszFileName);
  size_t at = name.find("%PID%");
  if (at != std::string::npos) name.replace(at, 5, lcx_pid_string);
  FILE* f = std::fopen(name.c_str(), bOverWrite ? "w" : "a");
  if (!f) {
    ERR_TRACE(env_sbs_knl, "ERROR: knl_open_file: fopen : %d", errno);
    return KNL_STS_FILEOPEN;
  }
  if (pfile) {
    *pfile = f;
    return QBX_STS_OK;
  }
  if (std::fclose(f) != 0) {
    ERR_TRACE(env_sbs_knl, "ERROR: knl_open_file: fclose : %d", errno);
    return KNL_STS_FILECLOSE;
  }
  return QBX_STS_OK;
}

qbx_status_t knl_write_file(FILE* file, const char* pszMessage) {
  if (std::fputs(pszMessage, file) < 0) {
    ERR_TRACE(env_sbs_knl, "ERROR: knl_write_file: fputs : %d", errno);
    return KNL_STS_FILEWRITE;
  }
  return QBX_STS_OK;
}

qbx_status_t knl_close_file(FILE* file) {
  if (std::fclose(file) != 0) {
    ERR_TRACE(env_sbs_knl, "ERROR: knl_close_file: fclose : %d", errno);
    return KNL_STS_FILECLOSE;
  }
  return QBX_STS_OK;
}

qbx_status_t knl_create_log_file(const char* pszLogFileName) { return knl_open_file(pszLogFileName, nullptr, 0, 0); }

qbx_status_t knl_write_to_log_file(const char* pszLogFileName, const char* pszMessage) {
  FILE* f = nullptr;
  if (knl_open_file(pszLogFileName, &f, 0, 0) != QBX_STS_OK) return QBX_STS_OK;
  std::fputs(pszMessage, f);
  std::fclose(f);
  return QBX_STS_OK;
}

void knl_flush_all_log_buffers(void) {}

qbx_status_t knl_open_system_event_log(void) {
  if (!g_knl_evtlog_open) {
    openlog("Tarvent QBX", LOG_PID, LOG_USER);
    g_knl_evtlog_open = true;
  }
  return QBX_STS_OK;
}

qbx_status_t knl_write_to_system_event_log(int level, const char* pszMessage) {
  qbx_status_t sts = knl_open_system_event_log();
  if (QBX_STATUS_FAILED(sts)) return sts;
  int priority = level == 0 ? LOG_WARNING : (level == 2 || level == 4) ? LOG_ERR : LOG_INFO;
  syslog(priority, "%s", pszMessage);
  return QBX_STS_OK;
}

}  // extern "C"
