// Files, directories, buffered log files and the system event log.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

void knl_file_first_call(void);
qbx_status_t knl_write_to_log_file(const char* pszLogFileName, const char* pszMessage);
void knl_flush_all_log_buffers(void);
qbx_status_t knl_open_file(const char* pszFileName, FILE** pfile, int bAsUser, int bOverWrite);
qbx_status_t knl_write_file(FILE* file, const char* pszMessage);
qbx_status_t knl_close_file(FILE* file);
qbx_status_t knl_create_log_file(const char* pszLogFileName);
qbx_status_t knl_open_system_event_log(void);
qbx_status_t knl_write_to_system_event_log(int level, const char* pszMessage);

#ifdef __cplusplus
}  // extern "C"
#endif
