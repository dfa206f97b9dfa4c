#include "platform/shell/windows.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/nocase.h"
#include "platform/base/windir.h"

namespace platform::shell {

namespace fs = std::filesystem;

namespace {

constexpr char kSuffix[] = ".lock";

std::mutex g_mutex;
std::vector<std::string> g_activations;

bool KeepAsIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '_' || c == '.' || c == '(' || c == ')';
}

// A title made into a file name: letters, digits and a few safe characters
// stay, every other byte is %XX; a leading "." is encoded too.
std::string EncodeTitle(std::string_view title) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < title.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(title[i]);
    if (KeepAsIs(c) && !(i == 0 && c == '.')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> DecodeTitle(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '%') {
      out += name[i];
      continue;
    }
    if (i + 2 >= name.size()) return std::nullopt;
    int hi = HexValue(name[i + 1]), lo = HexValue(name[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// True when some process holds the lock of the file.
bool IsHeld(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace

fs::path WindowLockDirectory(std::string* error) {
  std::string why;
  fs::path run = platform::RuntimeDirectory(&why);
  if (run.empty()) {
    if (error) *error = why;
    return {};
  }
  // Inside the user's private runtime folder, so only the user's programs
  // can make or hold the locks.
  fs::path dir = run / "windows";
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = "cannot create the folder " + dir.string() + ": " + std::strerror(errno);
    return {};
  }
  return dir;
}

fs::path WindowLockFile(std::string_view title, std::string* error) {
  fs::path dir = WindowLockDirectory(error);
  return dir.empty() ? dir : dir / (EncodeTitle(title) + kSuffix);
}

std::optional<WindowLock> WindowLock::Acquire(std::string_view title, std::string* error) {
  std::string why;
  fs::path file = WindowLockFile(title, &why);
  if (file.empty()) {
    if (error) *error = why;
    return std::nullopt;
  }
  // The file of a lock is removed on release; a holder that opened the file
  // just before its removal must not count, so the lock is taken on the file
  // that is still at the path.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Never through a link, never a file that is not a plain one.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (error) *error = "cannot open " + file.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    struct stat by_fd {}, by_path {};
    if (::fstat(fd, &by_fd) != 0 || !S_ISREG(by_fd.st_mode)) {
      ::close(fd);
      if (error) *error = "not a lock file: " + file.string();
      return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int e = errno;
      ::close(fd);
      if (error) *error = e == EWOULDBLOCK ? std::string("held by another process") : std::strerror(e);
      return std::nullopt;
    }
    if (::lstat(file.c_str(), &by_path) == 0 && by_fd.st_dev == by_path.st_dev && by_fd.st_ino == by_path.st_ino) {
      // Record the holder for people looking at the folder; nothing reads it.
      // Always the same length, so the file is never cut.
      char pid[16];
      int n = std::snprintf(pid, sizeof pid, "%10ld\n", static_cast<long>(::getpid()));
      ssize_t ignored = ::pwrite(fd, pid, static_cast<size_t>(n), 0);
      (void)ignored;
      return WindowLock(std::string(title), file, fd);
    }
    ::close(fd);
  }
  if (error) *error = "lock file keeps changing: " + file.string();
  return std::nullopt;
}

WindowLock::WindowLock(WindowLock&& other) noexcept
    : title_(std::move(other.title_)), file_(std::move(other.file_)), fd_(other.fd_) {
  other.fd_ = -1;
}

WindowLock& WindowLock::operator=(WindowLock&& other) noexcept {
  if (this != &other) {
    Release();
    title_ = std::move(other.title_);
    file_ = std::move(other.file_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

WindowLock::~WindowLock() { Release(); }

void WindowLock::Release() {
  if (fd_ < 0) return;
  // Removed while still locked, so that no one takes the lock of a file that
  // is about to disappear without noticing (see Acquire).
  std::error_code ec;
  fs::remove(file_, ec);
  ::close(fd_);
  fd_ = -1;
}

WindowSearch FindOpenWindow(std::string_view title) {
  WindowSearch result;
  fs::path dir = WindowLockDirectory(&result.error);
  if (dir.empty()) {
    result.status = WindowSearch::Status::kError;
    return result;
  }
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  if (ec) {
    result.status = WindowSearch::Status::kError;
    result.error = "cannot read " + dir.string() + ": " + ec.message();
    return result;
  }
  std::optional<std::string> prefix_match;
  for (; it != end; it.increment(ec)) {
    if (ec) {
      result.status = WindowSearch::Status::kError;
      result.error = "cannot read " + dir.string() + ": " + ec.message();
      return result;
    }
    std::string name = it->path().filename().string();
    if (name.size() <= sizeof(kSuffix) - 1 || name.compare(name.size() - (sizeof(kSuffix) - 1), std::string::npos, kSuffix) != 0)
      continue;
    auto decoded = DecodeTitle(std::string_view(name).substr(0, name.size() - (sizeof(kSuffix) - 1)));
    if (!decoded || !StartsWithNoCase(*decoded, title)) continue;
    if (!IsHeld(it->path())) continue;
    if (decoded->size() == title.size()) {
      result.status = WindowSearch::Status::kFound;
      result.title = *decoded;
      return result;
    }
    // Several windows may begin with the text: take the first by name so the
    // answer does not depend on the folder's order.
    if (!prefix_match || *decoded < *prefix_match) prefix_match = *decoded;
  }
  if (prefix_match) {
    result.status = WindowSearch::Status::kFound;
    result.title = *prefix_match;
  }
  return result;
}

bool IsWindowOpen(std::string_view title) { return FindOpenWindow(title).found(); }

bool ActivateWindow(std::string_view title) {
  WindowSearch found = FindOpenWindow(title);
  if (!found.found()) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_activations.push_back(found.title);
  return true;
}

std::vector<std::string> ActivationRecord() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_activations;
}

void ClearActivationRecord() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_activations.clear();
}

}  // namespace platform::shell
