#include "platform/base/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace platform {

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
  // A fixed working name may hold what an earlier run left: a file of ours
  // or a link planted there. Those go (unlink removes a link itself, never
  // its target); a device, folder or pipe under the name is left alone and
  // the create fails.
  struct stat st {};
  if (::lstat(temp.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
      errno = EEXIST;
      return false;
    }
    ::unlink(temp.c_str());
  }
  return Open(temp, mode);
}

bool StagedFile::CreateBeside(const std::string& target, mode_t mode, const std::string& ending) {
  Discard();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
    if (Open(target + suffix + ending, mode)) return true;
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

void StagedFile::RemoveLeftovers(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string stem = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string hex = "0123456789abcdef";
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // "<name>.<8 hex digits>.part", as CreateBeside names them.
    if (name.size() != stem.size() + 13 || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(stem.size() + 8, 5, ".part") != 0 ||
        name.find_first_not_of(hex, stem.size()) != stem.size() + 8)
      continue;
    const std::string path = folder + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) ::unlink(path.c_str());
  }
  ::closedir(dir);
}

bool StagedFile::Write(const void* data, std::size_t length) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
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

bool StagedFile::Sync() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  return ::fsync(fd_) == 0;
}

bool ReplaceableByFile(const std::string& path, bool link_replaced) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISREG(st.st_mode) || (link_replaced && S_ISLNK(st.st_mode))) return true;
  errno = S_ISDIR(st.st_mode) ? EISDIR : S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
  return false;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool StagedFile::Commit(const std::string& target, Links links) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  int closed = ::close(fd_);
  fd_ = -1;
  // A rename would put the file in place of a device or a pipe as readily
  // as of an earlier version of itself: only what a file may replace goes.
  if (closed != 0 || !ReplaceableByFile(target, links == Links::kReplaced) ||
      std::rename(temp_.c_str(), target.c_str()) != 0) {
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

bool StagedFile::Keep() {
  if (fd_ < 0) return true;
  const int closed = ::close(fd_);
  fd_ = -1;
  temp_.clear();
  return closed == 0;
}

bool WriteViaTemporary(const std::string& temp, const std::string& target, const std::string& bytes, mode_t mode) {
  StagedFile f;
  if (!f.Create(temp, mode)) return false;
  if (!f.Write(bytes)) {
    f.Discard();
    return false;
  }
  return f.Commit(target);
}

namespace {

// Keeps the descriptor `fd`, opened with O_NONBLOCK, when it is a regular
// file of at most `max_bytes`, truncated when asked, and makes it blocking;
// otherwise closes it: -1 with errno EISDIR (a folder), EINVAL (a device or
// a pipe) or EFBIG. Allocates nothing.
int KeepIfRegular(int fd, bool truncate, std::size_t max_bytes) {
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0) error = errno;
  else if (!S_ISREG(st.st_mode)) error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else if (static_cast<unsigned long long>(st.st_size) > max_bytes) error = EFBIG;
  else if (truncate && ::ftruncate(fd, 0) != 0) error = errno;
  else {
    int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error != 0) {
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

int OpenRegularForWriting(const char* path, int flags, mode_t mode) {
  const bool create = (flags & O_CREAT) != 0;
  const bool only_new = (flags & O_EXCL) != 0;
  const bool truncate = (flags & O_TRUNC) != 0;
  // O_NONBLOCK: a FIFO without a reader is refused at once rather than
  // waited on; O_NOCTTY: a terminal named here never becomes ours.
  const int base = (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = -1;
  // An existing file is opened as it is; a missing one is created
  // exclusively. The name may appear or vanish between the two, so each is
  // tried twice.
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
    if (!only_new) {
      fd = ::open(path, base);
      if (fd >= 0 || errno != ENOENT || !create) break;
    }
    if (create) {
      fd = ::open(path, base | O_CREAT | O_EXCL, mode);
      if (fd >= 0 || errno != EEXIST || only_new) break;
    }
  }
  if (fd < 0) return -1;
  return KeepIfRegular(fd, truncate, static_cast<std::size_t>(-1));
}

namespace {

int ReadFlags(FinalLink link) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer before it is refused.
  return O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (link == FinalLink::kRefuse ? O_NOFOLLOW : 0);
}

}  // namespace

ReadFileStatus ReadRegularFile(const std::filesystem::path& path, std::size_t max_bytes, std::string* out,
                               FinalLink link) {
  out->clear();
  int fd = ::open(path.c_str(), ReadFlags(link));
  if (fd < 0 && errno == ELOOP && link == FinalLink::kRefuse) return ReadFileStatus::kNotRegular;
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadFileStatus::kNotFound : ReadFileStatus::kError;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return ReadFileStatus::kError;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadFileStatus::kNotRegular;
  }
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    ::close(fd);
    return ReadFileStatus::kTooLarge;
  }
  out->reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      out->clear();
      return ReadFileStatus::kError;
    }
    if (n == 0) break;
    if (out->size() + static_cast<std::size_t>(n) > max_bytes) {
      ::close(fd);
      out->clear();
      return ReadFileStatus::kTooLarge;
    }
    out->append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadFileStatus::kOk;
}

namespace {

struct BoundedReader {
  int fd;
  std::size_t max;
  std::size_t left;  // bytes that may still be read from here
};

ssize_t BoundedRead(void* cookie, char* buf, std::size_t size) {
  auto* r = static_cast<BoundedReader*>(cookie);
  if (r->left == 0) {
    // At the bound: the file may end here, or go on past what may be read.
    char probe;
    ssize_t n;
    while ((n = ::read(r->fd, &probe, 1)) < 0 && errno == EINTR) {
    }
    if (n > 0) {
      errno = EFBIG;
      return -1;
    }
    return n;
  }
  if (size > r->left) size = r->left;
  ssize_t n;
  while ((n = ::read(r->fd, buf, size)) < 0 && errno == EINTR) {
  }
  if (n > 0) r->left -= static_cast<std::size_t>(n);
  return n;
}

int BoundedSeek(void* cookie, off64_t* pos, int whence) {
  auto* r = static_cast<BoundedReader*>(cookie);
  off_t at = ::lseek(r->fd, static_cast<off_t>(*pos), whence);
  if (at < 0) return -1;
  *pos = at;
  r->left = static_cast<unsigned long long>(at) >= r->max ? 0 : r->max - static_cast<std::size_t>(at);
  return 0;
}

int BoundedClose(void* cookie) {
  auto* r = static_cast<BoundedReader*>(cookie);
  int rc = ::close(r->fd);
  delete r;
  return rc;
}

}  // namespace

std::FILE* OpenRegularForReading(const char* path, std::size_t max_bytes, FinalLink link) {
  int fd = ::open(path, ReadFlags(link));
  if (fd < 0 || (fd = KeepIfRegular(fd, false, max_bytes)) < 0) return nullptr;
  auto* reader = new BoundedReader{fd, max_bytes, max_bytes};
  cookie_io_functions_t io{};
  io.read = BoundedRead;
  io.seek = BoundedSeek;
  io.close = BoundedClose;
  std::FILE* f = ::fopencookie(reader, "r", io);
  if (!f) {
    const int error = errno;
    ::close(fd);
    delete reader;
    errno = error;
  }
  return f;
}

const char* ReadFileStatusText(ReadFileStatus status) {
  switch (status) {
    case ReadFileStatus::kOk: return "read";
    case ReadFileStatus::kNotFound: return "no such file";
    case ReadFileStatus::kNotRegular: return "not a regular file";
    case ReadFileStatus::kTooLarge: return "file too large";
    case ReadFileStatus::kError: break;
  }
  return "cannot be read";
}

}  // namespace platform
