// Named shared memory sections backed by files in the installation directory.
//
// Every process that maps a section keeps the backing file open with a
// shared lock for as long as it maps it; a delete takes the lock exclusively
// and is refused (as a denied access) while another process still maps the
// section, so live mappings never lose their file.
#include "router/lib/kernel/knl_mem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/base/windir.h"
#include "platform/base/winpath.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_w32.h"

namespace {

struct Mapping {
  int fd;
  size_t size;
};

std::mutex g_lock;
std::map<void*, Mapping>& Mappings() {
  static std::map<void*, Mapping> m;
  return m;
}

const char* ProtName(int prot) {
  switch (prot) {
    case knl_np_none: return "np_none";
    case knl_np_read: return "np_read";
    case knl_np_write: return "np_write";
    default: return "unknown";
  }
}

// The directory of the backing files, with its separator at the end.
std::string RootDirectory() {
  char value[257];
  size_t n = knl_w32_get_qbx_registry_entry("ROOT", value, sizeof value);
  if (n > 0 && n <= 256) {
    value[n] = '\0';
    return knl_w32_native_path(value);
  }
  std::string dir = platform::WindowsDirectory().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// Gives a backing file shorter than `total` bytes its full size, with disk
// blocks allocated for all of it: a mapped page without a block would end
// the process (SIGBUS) at its first write on a full disk, where this answers
// ENOSPC. Processes that extend the same file take turns on a record lock of
// its second byte (the first is the parameter area's writer lock), so that
// an allocation emulated by writing zeros never meets another's data.
// 0, or -1 with errno.
int Extend(int fd, size_t total) {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 1;
  fl.l_len = 1;
  while (fcntl(fd, F_OFD_SETLKW, &fl) != 0) {
    if (errno != EINTR) return -1;
  }
  int error = 0;
  struct stat st;
  if (fstat(fd, &st) != 0) error = errno;
  else if (static_cast<size_t>(st.st_size) < total) error = knl_fs.fallocate_fs(fd, 0, static_cast<int64_t>(total));
  fl.l_type = F_UNLCK;
  fcntl(fd, F_OFD_SETLK, &fl);
  errno = error;
  return error == 0 ? 0 : -1;
}

// Opens (or creates) the backing file, takes the shared lock and makes sure
// it is at least `total` bytes long. Returns -1 with errno set on failure.
int OpenBacking(const std::string& path, size_t total, bool create) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
      fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0660);
      if (fd >= 0) fchmod(fd, 0660);  // owner and group only, whatever the umask
      else if (errno == EEXIST) continue;
    }
    if (fd < 0) return -1;
    if (flock(fd, LOCK_SH) != 0) {
      int e = errno;
      close(fd);
      errno = e;
      return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
      int e = errno;
      close(fd);
      errno = e;
      return -1;
    }
    if (st.st_nlink == 0) {  // deleted while we waited for the lock
      close(fd);
      if (!create) {
        errno = ENOENT;
        return -1;
      }
      continue;
    }
    if (static_cast<size_t>(st.st_size) < total && Extend(fd, total) != 0) {
      int e = errno;
      close(fd);
      errno = e;
      return -1;
    }
    return fd;
  }
  errno = EAGAIN;
  return -1;
}

// Whether an open of a backing file failed because its directory is not
// there (as opposed to the file alone being absent, which a map without
// creation answers with null).
bool PathNotFound(const char* path, int error, bool create) {
  if (error == ENOTDIR) return true;
  if (error != ENOENT) return false;
  if (create) return true;
  std::string dir(path);
  dir.erase(dir.find_last_of('/') + 1);
  struct stat st;
  return stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

knl_shmem_t* GetShmemPtr(const char* name, size_t total, bool create, int prot) {
  char path[512];
  if (!knl_shmem_file_name(name, path, sizeof path)) return nullptr;
  ERR_TRACE(env_sbs_mem, "MEM:get_shmem_ptr(): name %s, size %u, create:%s, prot %s", name,
            static_cast<unsigned>(total), create ? "T" : "F", ProtName(prot));
  int fd = OpenBacking(path, total, create);
  if (fd < 0) {
    if (PathNotFound(path, errno, create)) knl_die("get_shmem_ptr:CreateFile: ERROR_PATH_NOT_FOUND", __FILE__, __LINE__);
    return nullptr;
  }
  void* view = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(g_lock);
  Mappings()[view] = Mapping{fd, total};
  return static_cast<knl_shmem_t*>(view);
}

}  // namespace

extern "C" {

int knl_shmem_file_name(const char* pszName, char* buffer, size_t size) {
  std::string path = RootDirectory() + pszName;
  if (path.size() + 1 > size) return 0;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return 1;
}

void* knl_create_shmem_area(int prot, const char* pszName, uint32_t cbAreaSize) {
  knl_shmem_t* hdr = GetShmemPtr(pszName, sizeof(knl_shmem_t) + cbAreaSize, true, prot);
  if (!hdr) {
    // The reason goes to the trace; the caller finds it in errno. Before
    // the error services run (the parameter area is made in the start-up
    // chain ahead of them) there is no operator log to write to.
    int error = errno;
    ERR_TRACE(env_sbs_knl, "MEM:knl_create_shmem_area(): %.31s: %s", pszName, std::strerror(error));
    if (err_global_trace_id)
      err_write_operator_log(KNL_STS_SYSTEM, 1, (intptr_t) "cannot create additional shared memory segment", -1);
    errno = error;
    return nullptr;
  }
  hdr->cbAreaSize = static_cast<uint32_t>(sizeof(knl_shmem_t) + cbAreaSize);
  std::snprintf(hdr->szName, sizeof hdr->szName, "%s", pszName);
  return hdr + 1;
}

void* knl_map_shmem_area(const char* pszName, uint32_t cbAreaSize) {
  knl_shmem_t* hdr = GetShmemPtr(pszName, sizeof(knl_shmem_t) + cbAreaSize, false, knl_np_none);
  return hdr ? hdr + 1 : nullptr;
}

static bool Unmap(void* view) {
  Mapping m;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Mappings().find(view);
    if (it == Mappings().end()) return false;
    m = it->second;
    Mappings().erase(it);
  }
  bool ok = munmap(view, m.size) == 0;
  close(m.fd);
  return ok;
}

qbx_status_t knl_unmap_shmem_area(void* uShmAddr) {
  void* view = static_cast<knl_shmem_t*>(uShmAddr) - 1;
  if (!Unmap(view)) knl_die("couldn't UnMapViewOfFile", __FILE__, __LINE__);
  return QBX_STS_OK;
}

qbx_status_t knl_delete_shmem_area(void* uShmAddr, const char* pszName) {
  knl_shmem_t* hdr = static_cast<knl_shmem_t*>(uShmAddr) - 1;
  char name[sizeof hdr->szName + 1];
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof hdr->szName), pszName ? pszName : hdr->szName);
  char path[512];
  if (!knl_shmem_file_name(name, path, sizeof path)) return QBX_STS_OK;
  if (!Unmap(hdr)) {
    ERR_TRACE(env_sbs_mem, "knl_delete_shmem_area : UnmapViewOfFile: %d : %s", EINVAL, std::strerror(EINVAL));
  }
  ERR_TRACE(env_sbs_mem, "DeleteFile on file %s", path);
  int fd = open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    ERR_TRACE(env_sbs_mem, "knl_delete_shmem_area : DeleteFile: %d : %s", e, std::strerror(e));
    if (e != EACCES) knl_die("knl_delete_shmem_area : DeleteFile", __FILE__, __LINE__);
    return QBX_STS_OK;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Another process still maps the section: the delete is refused.
    ERR_TRACE(env_sbs_mem, "knl_delete_shmem_area : DeleteFile: %d : %s", EACCES, std::strerror(EACCES));
    close(fd);
    return QBX_STS_OK;
  }
  if (unlink(path) != 0) {
    int e = errno;
    close(fd);
    ERR_TRACE(env_sbs_mem, "knl_delete_shmem_area : DeleteFile: %d : %s", e, std::strerror(e));
    if (e != EACCES && e != EPERM) knl_die("knl_delete_shmem_area : DeleteFile", __FILE__, __LINE__);
    return QBX_STS_OK;
  }
  close(fd);
  return QBX_STS_OK;
}

}  // extern "C"
