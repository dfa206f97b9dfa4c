#include "platform/base/windir.h"

#include <cstdlib>
#include <string>
#include <system_error>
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

std::filesystem::path RuntimeDirectory() {
  if (auto p = FromEnv("PRAVIK_RUNTIME_DIR"); !p.empty()) return Ensure(p);
  if (auto p = FromEnv("XDG_RUNTIME_DIR"); !p.empty()) return Ensure(p / "pravik");
  return Ensure(std::filesystem::temp_directory_path() / ("pravik-run-" + std::to_string(getuid())));
}

}  // namespace platform
