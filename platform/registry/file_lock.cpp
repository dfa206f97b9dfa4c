#include "platform/registry/file_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/base/files.h"

namespace platform {

ExclusiveFileLock::ExclusiveFileLock(const std::filesystem::path& lock_file) {
  int fd = OpenRegularForWriting(lock_file.c_str(), O_RDWR | O_CREAT, 0644);
  if (fd < 0) {
    error_ = "cannot open lock file " + lock_file.string() + ": " + std::strerror(errno);
    return;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    error_ = "cannot lock " + lock_file.string() + ": " + std::strerror(errno);
    ::close(fd);
    return;
  }
  fd_ = fd;
}

ExclusiveFileLock::~ExclusiveFileLock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

std::filesystem::path LockFileFor(const std::filesystem::path& data_file) {
  std::filesystem::path p = data_file;
  p += ".lock";
  return p;
}

}  // namespace platform
