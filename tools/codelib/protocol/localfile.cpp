#include "tools/codelib/protocol/localfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace codelib {

bool StagedFile::Open(const std::string& temp, mode_t mode) {
  Discard();
  // O_EXCL with O_CREAT makes a new file or fails, a link under the name
  // included; O_NOFOLLOW says the same for systems that would not.
  int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  fd_ = fd;
  temp_ = temp;
  return true;
}

bool StagedFile::Create(const std::string& temp, mode_t mode) {
  Discard();
  ::unlink(temp.c_str());
  return Open(temp, mode);
}

bool StagedFile::CreateBeside(const std::string& target, mode_t mode) {
  Discard();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(random()));
    if (Open(target + suffix, mode)) return true;
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

bool StagedFile::Write(const void* data, std::size_t length) {
  const auto* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t n = ::write(fd_, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

bool StagedFile::Commit(const std::string& target) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 || std::rename(temp_.c_str(), target.c_str()) != 0) {
    int error = errno;
    ::unlink(temp_.c_str());
    temp_.clear();
    errno = error;
    return false;
  }
  temp_.clear();
  return true;
}

void StagedFile::Discard() {
  if (fd_ < 0) return;
  int error = errno;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
  temp_.clear();
  errno = error;
}

}  // namespace codelib
