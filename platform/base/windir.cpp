#include "platform/base/windir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::filesystem::path FromEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return {};
  return std::filesystem::path(v);
}

std::filesystem::path Ensure(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  return p;
}

}  // namespace

std::filesystem::path WindowsDirectory() {
  if (auto p = FromEnv("WINDIR"); !p.empty()) return Ensure(p);
  if (auto p = FromEnv("XDG_CONFIG_HOME"); !p.empty()) return Ensure(p / "pravik" / "windows");
  if (auto p = FromEnv("HOME"); !p.empty()) return Ensure(p / ".config" / "pravik" / "windows");
  return Ensure(std::filesystem::temp_directory_path() / ("pravik-" + std::to_string(getuid())) / "windows");
}

namespace {

// The folder made private to the user: created 0700 when missing; one that
// is not a real folder or that another user owns is refused (it would let
// that user plant or hold our lock files); one of ours that others may
// enter is closed to them. Only a folder the user named himself may be
// reached through a link.
bool PrivateFolder(const std::filesystem::path& p, bool named_by_user, std::string* error) {
  std::error_code ec;
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot create the folder " + p.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if ((named_by_user ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st)) != 0) {
    *error = "cannot read the folder " + p.string() + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = "the runtime folder " + p.string() + " is not a folder";
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    *error = "the runtime folder " + p.string() + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    return false;
  }
  if ((st.st_mode & 077) != 0 && ::chmod(p.c_str(), 0700) != 0) {
    *error = "cannot make the folder " + p.string() + " private: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

std::filesystem::path RuntimeDirectory(std::string* error) {
  std::filesystem::path p = FromEnv("PRAVIK_RUNTIME_DIR");
  bool named_by_user = !p.empty();
  if (!named_by_user) {
    if (auto x = FromEnv("XDG_RUNTIME_DIR"); !x.empty()) p = x / "pravik";
    else p = std::filesystem::temp_directory_path() / ("pravik-run-" + std::to_string(getuid()));
  }
  std::string why;
  if (!PrivateFolder(p, named_by_user, &why)) {
    if (error) *error = why;
    return {};
  }
  return p;
}

}  // namespace platform
