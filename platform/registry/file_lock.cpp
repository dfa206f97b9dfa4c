#include "platform/registry/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "platform/base/files.h"

namespace platform {

ExclusiveFileLock::ExclusiveFileLock(const std::filesystem::path& lock_file, std::chrono::milliseconds wait) {
  int fd = OpenRegularForWriting(lock_file.c_str(), O_RDWR | O_CREAT, 0644);
  if (fd < 0) {
    error_ = "cannot open lock file " + lock_file.string() + ": " + std::strerror(errno);
    return;
  }
  // Tried again and again, at growing intervals, until the time is up.
  const auto until = std::chrono::steady_clock::now() + wait;
  std::chrono::microseconds pause{200};
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error_ = "cannot lock " + lock_file.string() + ": " + std::strerror(errno);
      ::close(fd);
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) {
      error_ = "cannot lock " + lock_file.string() + ": another process has held it for more than " +
               std::to_string(wait.count()) + " ms";
      ::close(fd);
      return;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, until - now));
    pause = std::min(pause * 2, std::chrono::microseconds{20000});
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
