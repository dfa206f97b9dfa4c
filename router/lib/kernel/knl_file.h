// Files, directories, buffered log files and the system event log.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

struct iovec;

#define KNL_LOG_FILENAME_LEN 256

// The file calls of the kernel's durable files (journal files and their
// directories, the backing files of shared sections) go through this table,
// filled with the system's calls. A test puts entries of its own in to watch
// the open flags and the syncs, or to fail a call as a full or broken disk
// would. Each entry behaves as the system call of its name: -1 and errno on
// failure, except `fallocate_fs`, which answers 0 or the error number as
// posix_fallocate does.
typedef struct knl_fs_table_t {
  int (*open_fs)(const char* path, int flags, unsigned mode);
  long (*read_fs)(int fd, void* buf, size_t n);
  long (*write_fs)(int fd, const void* buf, size_t n);
  int64_t (*lseek_fs)(int fd, int64_t offset, int whence);
  int (*fsync_fs)(int fd);
  int (*fallocate_fs)(int fd, int64_t offset, int64_t len);
  int (*close_fs)(int fd);
  int (*mkdir_fs)(const char* path, unsigned mode);
  int (*unlink_fs)(const char* path);
  int (*ftruncate_fs)(int fd, int64_t length);
  // Writes the buffers, one after the other, at `offset` (the file's
  // position stays where it was).
  long (*pwritev_fs)(int fd, const struct iovec* iov, int iovcnt, int64_t offset);
  // Puts the data written so far through `fd` on the disk.
  int (*fdatasync_fs)(int fd);
  // Tells the system how the file will be read (posix_fadvise over the
  // whole file); 0 or the error number.
  int (*fadvise_fs)(int fd, int advice);
} knl_fs_table_t;
extern knl_fs_table_t knl_fs;
extern const knl_fs_table_t knl_fs_system;

// Makes the directory entry of `path` durable: syncs the directory that
// holds it. 0, or -1 with errno.
int knl_sync_parent_directory(const char* path);

// The log buffering's records (types 1612 and 1613 of the record data
// manager): a block per log file being written, with no owner, and under it
// its retry blocks, oldest first. Their layouts are the registered ones.
typedef struct knl_log_buffer_flush_retry_block_t {
  char* p_log_buffer;
  uint32_t log_buffer_used;
  uint32_t log_buffer_msgs;
  uint32_t nr_flush_retries_outstanding;
} knl_log_buffer_flush_retry_block_t;

typedef struct knl_log_buffer_block_t {
  char* p_log_buffer;
  uint32_t log_buffer_size;
  uint32_t log_buffer_used;
  uint32_t log_buffer_msgs;
  uint32_t log_buffer_overflows;
  uint32_t bytes_written_last_flush;
  uint32_t msgs_written_last_flush;
  uint32_t avg_bytes_written_per_flush;
  uint32_t avg_msgs_written_per_flush;
  uint64_t last_flush_time;  // 100 ns units since 17 November 1858
  uint32_t nr_flushes_since_log_start;
  uint32_t nr_minutes_since_log_start;
  uint32_t seconds_carryover;
  uint32_t avg_flushes_per_minute;
  uint32_t timer_id;
  uint32_t flush_interval;
  uint32_t nr_open_errors, nr_write_errors, nr_close_errors;
  int32_t last_open_error, last_write_error, last_close_error;
  uint32_t nr_flush_retries_on_error;
  uint32_t nr_flush_retry_blocks;
  uint32_t bytes_dropped;
  char log_filename[KNL_LOG_FILENAME_LEN];
} knl_log_buffer_block_t;

// The timer service that schedules log flushes: `set` arranges for
// knl_cb_flush_log_buffers to be called with the block after `seconds` and
// answers the timer's id (0: no timer could be set); `cancel` drops one.
// Until a timer service is installed, log text is written through at once.
typedef uint32_t (*knl_log_timer_set_t)(uint32_t seconds, knl_log_buffer_block_t* block);
typedef void (*knl_log_timer_cancel_t)(uint32_t timer_id);
void knl_set_log_flush_timer(knl_log_timer_set_t set, knl_log_timer_cancel_t cancel);

void knl_file_first_call(void);
qbx_status_t knl_parse_filename(const char* szInName, const char* szDefaultName, char* szResult);
qbx_status_t knl_get_current_directory(char* pszDirectory, size_t cbReturnBuffer);
qbx_status_t knl_set_current_directory(const char* pszDirectory);
qbx_status_t knl_create_sub_directory(const char* pszSubDirectory, const char* pszParentDirectory);
qbx_status_t knl_create_directory(const char* pszDirectory);
int knl_does_directory_exist(const char* pszDirectory);
int64_t knl_get_file_modified(const char* pszFilename);
uint64_t knl_get_file_size(const char* pszFilename);
int knl_convert_prot_mask(int Protection);
const char* knl_get_qbx_dir(void);
// The help library: QBXHELP's value, else qbx.hlb in the current folder or
// the router's folder (both only when the current folder can be read),
// whichever has it first (1), else the bare name (0).
int knl_get_help_file_name(char* r_file_name, size_t size);
// 1 with the path of `name` in the folder of the running program (the
// folder itself, with its separator at the end, for an empty name).
int knl_file_beside_program(const char* name, char* r_path, size_t size);
// Opens the router file "/qbx/" + `file_name` with an fopen mode. Only a
// regular file is opened, never through a link at its name; a file made by
// a writing mode is made exclusively. The stream, or null (errno set).
FILE* knl_open_qbx_file(const char* file_name, const char* mode);
char knl_get_right_dir_delimiter(void);
char knl_get_left_dir_delimiter(void);
int knl_same_physical_file(const char* real_filename, const char* fake_filename);

qbx_status_t knl_write_to_log_file(const char* pszLogFileName, const char* pszMessage);
qbx_status_t knl_cb_flush_log_buffers(int sbs, int event, void* p_data, uint32_t data_len);
void knl_flush_all_log_buffers(void);
// The block that receives new messages, or null.
knl_log_buffer_block_t* knl_current_log_buffer_block(void);

qbx_status_t knl_open_file(const char* pszFileName, FILE** pfile, int bAsUser, int bOverWrite);
qbx_status_t knl_write_file(FILE* file, const char* pszMessage);
qbx_status_t knl_close_file(FILE* file);
qbx_status_t knl_create_log_file(const char* pszLogFileName);
qbx_status_t knl_open_system_event_log(void);
qbx_status_t knl_write_to_system_event_log(int level, const char* pszMessage);

#ifdef __cplusplus
}  // extern "C"
#endif
