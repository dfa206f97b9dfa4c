// Files, directories, buffered log files and the system event log (syslog).
#include "router/lib/kernel/knl_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <syslog.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_w32.h"
#include "router/lib/kernel/rdm.h"

namespace {

constexpr char kDelimiter = '/';
constexpr uint64_t kSecondsFrom1858To1970 = 3506716800ull;

char lcx_pid_string[32];
bool g_knl_evtlog_open = false;
char qbx_dir[256];
const char default_help_file_name[] = "qbx.hlb";

constexpr int kDtLogBufferBlock = 1612;
constexpr int kDtFlushRetryBlock = 1613;

knl_log_buffer_block_t* p_knl_lbb = nullptr;
int knl_log_buffer_disable = 0;
knl_log_timer_set_t g_timer_set = nullptr;
knl_log_timer_cancel_t g_timer_cancel = nullptr;

// Opens a file for appending (or writing anew) only when it is a regular
// file reached without a symbolic link as its last component. Log file names
// come from the shared parameter area, which any member of its group may
// write, and the processes that append to them may run as root: a name
// pointed at a link, a device or a pipe is refused (errno ELOOP, or EINVAL
// for a file that is not regular), and the open never waits for a pipe's
// reader. Null with errno on failure.
FILE* OpenRegularFile(const char* name, bool overwrite) {
  int fd = platform::OpenRegularForWriting(name, O_WRONLY | O_CREAT | (overwrite ? O_TRUNC : O_APPEND));
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, overwrite ? "w" : "a");
  if (!f) {
    int error = errno;
    close(fd);
    errno = error;
  }
  return f;
}

uint32_t Setting(const char* name, uint32_t fallback) { return knl_number_setting(name, fallback, 0xFFFFFFFFu, 0); }

uint64_t NowTimblk() {
  knl_timespec_t tod;
  knl_tod(&tod);
  return (static_cast<uint64_t>(tod.seconds) + kSecondsFrom1858To1970) * 10000000ull + tod.nanoseconds / 100;
}

char* NewBuffer(uint32_t size, const char* fatal_text) {
  char* p = static_cast<char*>(rdm_malloc(env_sbs_knl, size));
  if (!p) knl_die(fatal_text, __FILE__, __LINE__);
  return p;
}

// A record of the log buffering, cleared; the log cannot go on without it.
template <typename T>
T* NewRecord(void* owner, int dtype, const char* fatal_text) {
  knl_assert(ddc_dtype_to_size(dtype) == sizeof(T), "ddc_dtype_to_size(dtype) == sizeof(T)", __FILE__, __LINE__);
  T* p = static_cast<T*>(rdm_create_record(env_sbs_knl, owner, dtype));
  if (!p) knl_die(fatal_text, __FILE__, __LINE__);
  std::memset(p, 0, sizeof(T));
  return p;
}

// The oldest retry block of a block, or null.
knl_log_buffer_flush_retry_block_t* FirstRetry(knl_log_buffer_block_t* b) {
  uint32_t ctx = 0;
  return static_cast<knl_log_buffer_flush_retry_block_t*>(rdm_find(b, kDtFlushRetryBlock, &ctx));
}

// Every log buffer block, in the order they were made.
std::vector<knl_log_buffer_block_t*> AllBlocks() {
  std::vector<knl_log_buffer_block_t*> blocks;
  uint32_t ctx = 0;
  while (void* b = rdm_find(nullptr, kDtLogBufferBlock, &ctx)) blocks.push_back(static_cast<knl_log_buffer_block_t*>(b));
  return blocks;
}

void CancelTimer(knl_log_buffer_block_t* b) {
  if (b->timer_id && g_timer_cancel) g_timer_cancel(b->timer_id);
  b->timer_id = 0;
}

// Sets the flush timer of a block; false when there is no timer service.
bool SetTimer(knl_log_buffer_block_t* b, uint32_t seconds) {
  b->timer_id = g_timer_set ? g_timer_set(seconds, b) : 0;
  return b->timer_id != 0;
}

// Deletes a retry block; its buffer is freed unless the caller keeps it.
void DropRetry(knl_log_buffer_block_t* b, knl_log_buffer_flush_retry_block_t* r, bool keep_buffer) {
  --b->nr_flush_retry_blocks;
  if (!keep_buffer) rdm_free(env_sbs_knl, r->p_log_buffer);
  rdm_delete_record(env_sbs_knl, r);
}

void DeleteBlock(knl_log_buffer_block_t* b) {
  if (b->p_log_buffer) rdm_free(env_sbs_knl, b->p_log_buffer);
  if (p_knl_lbb == b) p_knl_lbb = nullptr;
  rdm_delete_record(env_sbs_knl, b);
}

// Writes `len` bytes; answers how many were written and sets *error.
size_t WriteOut(FILE* f, const char* data, size_t len, int* error) {
  errno = 0;
  size_t w = std::fwrite(data, 1, len, f);
  if (w == len) w = std::fflush(f) == 0 ? len : 0;
  *error = (w < len) ? (errno ? errno : EIO) : 0;
  return w;
}

void FlushBlock(knl_log_buffer_block_t* b) {
  FILE* f = nullptr;
  bool opened = knl_open_file(b->log_filename, &f, 0, 0) == QBX_STS_OK;
  if (opened) {
    b->bytes_written_last_flush = 0;
    b->msgs_written_last_flush = 0;
    while (knl_log_buffer_flush_retry_block_t* r = FirstRetry(b)) {
      int error = 0;
      size_t w = WriteOut(f, r->p_log_buffer, r->log_buffer_used, &error);
      if (error) {
        ++b->nr_write_errors;
        b->last_write_error = error;
        --r->nr_flush_retries_outstanding;
        if (r->nr_flush_retries_outstanding > 0 && w == 0) break;
        b->bytes_dropped += static_cast<uint32_t>(r->log_buffer_used - w);
        b->bytes_written_last_flush += static_cast<uint32_t>(w);
        DropRetry(b, r, false);
        break;
      }
      b->bytes_written_last_flush += r->log_buffer_used;
      b->msgs_written_last_flush += r->log_buffer_msgs;
      DropRetry(b, r, false);
    }
    const bool retries_left = FirstRetry(b) != nullptr;
    if (!retries_left && b->p_log_buffer && b->log_buffer_used > 0) {
      int error = 0;
      size_t w = WriteOut(f, b->p_log_buffer, b->log_buffer_used, &error);
      if (error) {
        ++b->nr_write_errors;
        b->last_write_error = error;
        b->bytes_dropped += static_cast<uint32_t>(b->log_buffer_used - w);
      } else {
        b->msgs_written_last_flush += b->log_buffer_msgs;
      }
      b->bytes_written_last_flush += static_cast<uint32_t>(w);
    } else if (retries_left && b->log_buffer_used > 0) {
      // Text behind an older buffer that still cannot be written is given
      // up below; it is counted as dropped.
      b->bytes_dropped += b->log_buffer_used;
    }
    if (std::fclose(f) != 0) {
      ++b->nr_close_errors;
      b->last_close_error = errno;
    }
  } else {
    b->last_open_error = errno;
    ++b->nr_open_errors;
    char* spare = nullptr;
    uint32_t ctx = 0;
    while (void* found = rdm_find(b, kDtFlushRetryBlock, &ctx)) {
      auto* r = static_cast<knl_log_buffer_flush_retry_block_t*>(found);
      if (r->nr_flush_retries_outstanding > 0) --r->nr_flush_retries_outstanding;
      if (r->nr_flush_retries_outstanding == 0) {
        b->bytes_dropped += r->log_buffer_used;
        const bool keep = spare == nullptr;
        if (keep) spare = r->p_log_buffer;
        DropRetry(b, r, keep);
      }
    }
    if (b->p_log_buffer) {
      auto* r = NewRecord<knl_log_buffer_flush_retry_block_t>(b, kDtFlushRetryBlock,
                                                              "Failed to allocate error log buffer for flush retry");
      r->p_log_buffer = b->p_log_buffer;
      r->log_buffer_used = b->log_buffer_used;
      r->log_buffer_msgs = b->log_buffer_msgs;
      r->nr_flush_retries_outstanding = b->nr_flush_retries_on_error;
      ++b->nr_flush_retry_blocks;
      if (b->flush_interval != 0) {
        b->p_log_buffer = spare ? spare : NewBuffer(b->log_buffer_size, "Failed to allocate error log buffer for flush retry");
        spare = nullptr;
      } else {
        b->p_log_buffer = nullptr;
      }
    }
    if (spare) rdm_free(env_sbs_knl, spare);
  }
  if (b->flush_interval != 0 || FirstRetry(b)) {
    b->timer_id = 0;
    b->log_buffer_used = 0;
    b->log_buffer_msgs = 0;
    if (b->flush_interval == 0) SetTimer(b, 1);
    if (opened) {
      if (b->avg_bytes_written_per_flush == 0) {
        b->avg_bytes_written_per_flush = b->bytes_written_last_flush;
        b->avg_msgs_written_per_flush = b->msgs_written_last_flush;
      } else {
        uint64_t n = b->nr_flushes_since_log_start;
        b->avg_bytes_written_per_flush =
            static_cast<uint32_t>((b->avg_bytes_written_per_flush * n + b->bytes_written_last_flush) / (n + 1));
        b->avg_msgs_written_per_flush =
            static_cast<uint32_t>((b->avg_msgs_written_per_flush * n + b->msgs_written_last_flush) / (n + 1));
      }
      ++b->nr_flushes_since_log_start;
      uint64_t now = NowTimblk();
      uint64_t elapsed = now > b->last_flush_time ? (now - b->last_flush_time) / 10000000ull : 0;
      b->seconds_carryover += static_cast<uint32_t>(elapsed);
      b->nr_minutes_since_log_start += b->seconds_carryover / 60;
      b->seconds_carryover %= 60;
      if (b->nr_minutes_since_log_start)
        b->avg_flushes_per_minute = b->nr_flushes_since_log_start / b->nr_minutes_since_log_start;
      b->last_flush_time = now;
    }
  } else {
    DeleteBlock(b);
  }
}

// A block retired from a file waits for its flush timer, which a process
// that never dispatches timers does not run: before a file gets a new block,
// its retired ones are written out (in order, ahead of the new text) and go.
void FlushRetiredBlocks(const char* name) {
  for (knl_log_buffer_block_t* b : AllBlocks()) {
    if (b == p_knl_lbb || b->flush_interval != 0 || b->timer_id == 0) continue;
    if (std::strncmp(b->log_filename, name, KNL_LOG_FILENAME_LEN) != 0) continue;
    CancelTimer(b);
    FlushBlock(b);
  }
}

knl_log_buffer_block_t* NewBlock(const char* name) {
  FlushRetiredBlocks(name);
  auto* b = NewRecord<knl_log_buffer_block_t>(nullptr, kDtLogBufferBlock, "Failed to allocate error log buffer");
  std::snprintf(b->log_filename, sizeof b->log_filename, "%s", name);
  b->log_buffer_size = Setting("QBX_LOG_BUFFER_SIZE", 8192);
  b->flush_interval = Setting("QBX_LOG_BUFFER_FLUSH_INTERVAL", 3);
  b->nr_flush_retries_on_error = Setting("QBX_LOG_BUFFER_MAX_RETRIES_ON_ERROR", 3);
  if (std::getenv("QBX_LOG_BUFFER_DISABLE")) knl_log_buffer_disable = 1;
  b->p_log_buffer = NewBuffer(b->log_buffer_size, "Failed to allocate error log buffer");
  b->last_flush_time = NowTimblk();
  return b;
}

}  // namespace

extern "C" {

const knl_fs_table_t knl_fs_system = {
    [](const char* path, int flags, unsigned mode) { return open(path, flags, static_cast<mode_t>(mode)); },
    [](int fd, void* buf, size_t n) { return static_cast<long>(read(fd, buf, n)); },
    [](int fd, const void* buf, size_t n) { return static_cast<long>(write(fd, buf, n)); },
    [](int fd, int64_t offset, int whence) { return static_cast<int64_t>(lseek(fd, static_cast<off_t>(offset), whence)); },
    [](int fd) { return fsync(fd); },
    [](int fd, int64_t offset, int64_t len) { return posix_fallocate(fd, static_cast<off_t>(offset), static_cast<off_t>(len)); },
    [](int fd) { return close(fd); },
    [](const char* path, unsigned mode) { return mkdir(path, static_cast<mode_t>(mode)); },
    [](const char* path) { return unlink(path); },
    [](int fd, int64_t length) { return ftruncate(fd, static_cast<off_t>(length)); },
    [](int fd, const struct iovec* iov, int iovcnt, int64_t offset) {
      return static_cast<long>(pwritev(fd, iov, iovcnt, static_cast<off_t>(offset)));
    },
    [](int fd) { return fdatasync(fd); },
    [](int fd, int advice) { return posix_fadvise(fd, 0, 0, advice); },
};
knl_fs_table_t knl_fs = knl_fs_system;

int knl_sync_parent_directory(const char* path) {
  std::string dir = path;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  size_t slash = dir.rfind('/');
  if (slash == std::string::npos) dir = ".";
  else dir.resize(slash == 0 ? 1 : slash);
  int fd = knl_fs.open_fs(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return -1;
  int rc = knl_fs.fsync_fs(fd);
  int e = errno;
  knl_fs.close_fs(fd);
  errno = e;
  return rc == 0 ? 0 : -1;
}

void knl_set_log_flush_timer(knl_log_timer_set_t set, knl_log_timer_cancel_t cancel) {
  g_timer_set = set;
  g_timer_cancel = cancel;
}

void knl_file_first_call(void) {}

qbx_status_t knl_parse_filename(const char* szInName, const char*, char* szResult) {
  std::strcpy(szResult, szInName);
  return QBX_STS_OK;
}

qbx_status_t knl_get_current_directory(char* pszDirectory, size_t cbReturnBuffer) {
  // Room for the longest name the system gives, its closing slash and the end.
  char buf[PATH_MAX + 1];
  if (!getcwd(buf, sizeof buf - 1)) {
    ERR_TRACE(env_sbs_knl, "knl_get_current_directory error %d", errno);
    return QBX_STS_NFW;
  }
  size_t len = std::strlen(buf);
  if (len == 0 || buf[len - 1] != kDelimiter) {
    buf[len++] = kDelimiter;
    buf[len] = '\0';
  }
  // A directory longer than the caller's buffer is refused, not cut.
  if (cbReturnBuffer == 0 || len > cbReturnBuffer - 1) {
    ERR_TRACE(env_sbs_knl, "knl_get_current_directory error %d", ERANGE);
    return QBX_STS_NFW;
  }
  std::memcpy(pszDirectory, buf, len + 1);
  return QBX_STS_OK;
}

qbx_status_t knl_set_current_directory(const char* pszDirectory) {
  if (chdir(pszDirectory) != 0) {
    ERR_TRACE(env_sbs_knl, "knl_set_current_directory error %d", errno);
    return QBX_STS_NFW;
  }
  return QBX_STS_OK;
}

qbx_status_t knl_create_directory(const char* pszDirectory) {
  if (knl_fs.mkdir_fs(pszDirectory, 0777) == 0) return QBX_STS_OK;
  int e = errno;
  struct stat st;
  if (e == EEXIST && stat(pszDirectory, &st) == 0 && S_ISDIR(st.st_mode)) {
    ERR_TRACE(env_sbs_knl, "Directory (%s) already exists\n", pszDirectory);
    return QBX_STS_OK;
  }
  ERR_TRACE(env_sbs_knl, "Can't create directory (%s) error %u", pszDirectory, static_cast<unsigned>(e));
  return QBX_STS_CNTCRJOU;
}

qbx_status_t knl_create_sub_directory(const char* pszSubDirectory, const char* pszParentDirectory) {
  char parent[256];
  if (!pszParentDirectory) {
    if (knl_get_current_directory(parent, sizeof parent) != QBX_STS_OK) return QBX_STS_NFW;
    pszParentDirectory = parent;
  }
  if (std::strlen(pszParentDirectory) + std::strlen(pszSubDirectory) > 255) return QBX_STS_NFW;
  std::string joined = std::string(pszParentDirectory) + pszSubDirectory;
  return knl_create_directory(joined.c_str());
}

int knl_does_directory_exist(const char* pszDirectory) {
  struct stat st;
  if (stat(pszDirectory, &st) != 0) {
    ERR_TRACE(env_sbs_knl, "Directory not found (%s)\n", pszDirectory);
    return 0;
  }
  if (!S_ISDIR(st.st_mode)) {
    ERR_TRACE(env_sbs_knl, "(%s) found but not directory\n", pszDirectory);
    return 0;
  }
  ERR_TRACE(env_sbs_knl, "Directory found (%s)\n", pszDirectory);
  return 1;
}

int64_t knl_get_file_modified(const char* pszFilename) {
  struct stat st;
  return stat(pszFilename, &st) == 0 ? static_cast<int64_t>(st.st_mtime) : 0;
}

uint64_t knl_get_file_size(const char* pszFilename) {
  struct stat st;
  return stat(pszFilename, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

int knl_convert_prot_mask(int) { return 0; }

const char* knl_get_qbx_dir(void) {
  char value[256];
  size_t n = knl_w32_get_qbx_registry_entry("ROOT", value, 255);
  if (n == 0 || n > 254) return nullptr;
  value[n] = '\0';
  std::string dir = knl_w32_native_path(value);
  if (dir.empty() || dir.size() > 254) return nullptr;
  if (dir.back() != kDelimiter) dir += kDelimiter;
  std::snprintf(qbx_dir, sizeof qbx_dir, "%s", dir.c_str());
  return qbx_dir;
}

// Whether `path` is a regular file that can be read (the help library reader
// bounds what it reads).
static bool Readable(const std::string& path) {
  FILE* f = platform::OpenRegularForReading(path.c_str(), static_cast<size_t>(-1));
  if (!f) return false;
  std::fclose(f);
  return true;
}

int knl_file_beside_program(const char* name, char* r_path, size_t size) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0 || size == 0) return 0;
  self[n] = '\0';
  const char* slash = std::strrchr(self, kDelimiter);
  if (!slash) return 0;
  const std::string path = std::string(self, static_cast<size_t>(slash - self) + 1) + name;
  if (path.size() >= size) return 0;
  std::memcpy(r_path, path.c_str(), path.size() + 1);
  return 1;
}

int knl_get_help_file_name(char* r_file_name, size_t size) {
  if (const char* env = std::getenv("QBXHELP")) {
    std::snprintf(r_file_name, size, "%s", env);
    return 1;
  }
  // The current folder and then the router's folder, both only when the
  // current folder can be read.
  char cwd[1024];
  if (knl_get_current_directory(cwd, sizeof cwd) == QBX_STS_OK) {
    std::vector<std::string> folders{cwd};
    if (const char* dir = knl_get_qbx_dir()) folders.push_back(dir);
    for (const std::string& folder : folders) {
      const std::string there = folder + default_help_file_name;
      if (Readable(there)) {
        std::snprintf(r_file_name, size, "%s", there.c_str());
        return 1;
      }
    }
  }
  std::snprintf(r_file_name, size, "%s", default_help_file_name);
  return 0;
}

FILE* knl_open_qbx_file(const char* file_name, const char* mode) {
  if (!file_name || !mode || !*mode) {
    errno = EINVAL;
    return nullptr;
  }
  const std::string path = std::string("/qbx/") + file_name;
  const bool plus = std::strchr(mode, '+') != nullptr;
  if (mode[0] == 'r' && !plus)
    return platform::OpenRegularForReading(path.c_str(), static_cast<size_t>(1) << 30, platform::FinalLink::kRefuse);
  int flags = plus ? O_RDWR : O_WRONLY;
  if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC;
  else if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
  else if (mode[0] != 'r') {
    errno = EINVAL;
    return nullptr;
  }
  int fd = platform::OpenRegularForWriting(path.c_str(), flags);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, mode);
  if (!f) {
    int error = errno;
    close(fd);
    errno = error;
  }
  return f;
}

char knl_get_right_dir_delimiter(void) { return kDelimiter; }
char knl_get_left_dir_delimiter(void) { return kDelimiter; }

// The file a name opens, by its device and inode; the file is opened
// without access to its contents. False on failure, traced when `traced`.
static bool FileIdentity(const char* name, bool traced, struct stat* st) {
  int fd = open(name, O_PATH | O_CLOEXEC);
  if (fd < 0) {
    if (traced) ERR_TRACE(env_sbs_knl, "CreateFile(\"%s\") failed %s", name, std::strerror(errno));
    return false;
  }
  bool ok = fstat(fd, st) == 0;
  if (!ok && traced) ERR_TRACE(env_sbs_knl, "GetFileInformationByHandle(\"%s\") failed %s", name, std::strerror(errno));
  close(fd);
  return ok;
}

int knl_same_physical_file(const char* real_filename, const char* fake_filename) {
  struct stat a, b;
  if (!FileIdentity(real_filename, true, &a) || !FileIdentity(fake_filename, false, &b)) return 0;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino ? 1 : 0;
}

qbx_status_t knl_open_file(const char* pszFileName, FILE** pfile, int, int bOverWrite) {
  if (lcx_pid_string[0] == '\0') std::snprintf(lcx_pid_string, sizeof lcx_pid_string, "%u", static_cast<unsigned>(getpid()));
  std::string name(pszFileName);
  size_t at = name.find("%PID%");
  if (at != std::string::npos) name.replace(at, 5, lcx_pid_string);
  FILE* f = OpenRegularFile(name.c_str(), bOverWrite != 0);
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

knl_log_buffer_block_t* knl_current_log_buffer_block(void) { return p_knl_lbb; }

qbx_status_t knl_write_to_log_file(const char* pszLogFileName, const char* pszMessage) {
  knl_log_buffer_block_t* b = p_knl_lbb;
  if (b && std::strncmp(b->log_filename, pszLogFileName, KNL_LOG_FILENAME_LEN) != 0) {
    b->flush_interval = 0;
    p_knl_lbb = nullptr;
    if (b->timer_id == 0) FlushBlock(b);
    b = nullptr;
  }
  size_t len = std::strlen(pszMessage);
  if (b && len + b->log_buffer_used >= b->log_buffer_size) {
    CancelTimer(b);
    FlushBlock(b);
    ++b->log_buffer_overflows;
  }
  if (!b) b = p_knl_lbb = NewBlock(pszLogFileName);
  if (len >= b->log_buffer_size) {
    // Longer than the whole buffer: written straight after the text before it.
    CancelTimer(b);
    FlushBlock(b);
    FILE* f = nullptr;
    if (knl_open_file(b->log_filename, &f, 0, 0) == QBX_STS_OK) {
      int error = 0;
      size_t w = WriteOut(f, pszMessage, len, &error);
      if (error) {
        ++b->nr_write_errors;
        b->last_write_error = error;
        b->bytes_dropped += static_cast<uint32_t>(len - w);
      }
      std::fclose(f);
    } else {
      ++b->nr_open_errors;
      b->last_open_error = errno;
      b->bytes_dropped += static_cast<uint32_t>(len);
    }
    return QBX_STS_OK;
  }
  std::memcpy(b->p_log_buffer + b->log_buffer_used, pszMessage, len);
  ++b->log_buffer_msgs;
  b->log_buffer_used += static_cast<uint32_t>(len);
  if (knl_log_buffer_disable || (b->timer_id == 0 && !SetTimer(b, b->flush_interval))) FlushBlock(b);
  return QBX_STS_OK;
}

qbx_status_t knl_cb_flush_log_buffers(int, int, void* p_data, uint32_t) {
  auto* b = *static_cast<knl_log_buffer_block_t**>(p_data);
  // A timer may outlive its block.
  const std::vector<knl_log_buffer_block_t*> blocks = AllBlocks();
  if (std::find(blocks.begin(), blocks.end(), b) != blocks.end()) FlushBlock(b);
  return QBX_STS_OK;
}

void knl_flush_all_log_buffers(void) {
  for (knl_log_buffer_block_t* b : AllBlocks()) {
    CancelTimer(b);
    b->flush_interval = 0;
    FlushBlock(b);
  }
  p_knl_lbb = nullptr;
  knl_log_buffer_disable = 1;
}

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
