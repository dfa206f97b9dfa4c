#include "tools/build/server_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "platform/appframe/frame.h"
#include "platform/base/winpath.h"

namespace voltane {

namespace fs = std::filesystem;
using buildnet::CClientStatus;

std::string StatusErrorText(const std::string& text, const CClientStatus& status) {
  return text + "   \n\nReason:\n   (" + status.GetFacilityName().value_or("") + ")   \n   " + status.GetText() +
         "   ";
}

std::string SystemErrorText(const std::string& text, int error) {
  // A code the system has no text for gives an empty reason.
  const char* known = error == 0 ? nullptr : ::strerrordesc_np(error);
  const std::string reason = known != nullptr ? known : "";
  return text + "   \n\nReason: " + reason + "   ";
}

namespace {
int ShowBox(const std::string& message, unsigned style, unsigned helpContext) {
  return appframe::MessageBox(message, "BVT Client", style, helpContext);
}
}  // namespace

int StatusErrorBox(const std::string& text, const CClientStatus& status, unsigned style, unsigned helpContext) {
  return ShowBox(StatusErrorText(text, status), style, helpContext);
}

int SystemErrorBox(const std::string& text, int error, unsigned style, unsigned helpContext) {
  return ShowBox(SystemErrorText(text, error), style, helpContext);
}

namespace {
std::set<std::string>& TemporaryFiles() {
  static std::set<std::string> files;
  return files;
}
}  // namespace

std::string MakeTemporaryFileName() {
  std::error_code ec;
  std::string dir;
  for (const char* variable : {"TMP", "TMPDIR"}) {
    const char* tmp = std::getenv(variable);
    if (dir.empty() && tmp != nullptr && *tmp != '\0' && fs::is_directory(tmp, ec)) dir = tmp;
  }
  if (dir.empty()) {
    const std::string mapped = platform::FromWindowsPath("c:\\tmp").string();
    if (fs::is_directory(mapped, ec)) dir = mapped;
  }
  if (dir.empty()) dir = fs::temp_directory_path(ec).string();
  static std::mt19937_64 random{std::random_device{}()};
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100 && !dir.empty(); ++attempt) {
    std::string name = "bvt_";
    for (int i = 0; i < 8; ++i) name += kChars[random() % (sizeof kChars - 1)];
    const std::string path = (fs::path(dir) / name).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      ::close(fd);
      TemporaryFiles().insert(path);
      return path;
    }
    if (errno != EEXIST) break;
  }
  appframe::MessageBox("Can't create temp file name", "BVT Client", appframe::MB_OK);
  std::abort();
}

void RemoveTemporaryFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  TemporaryFiles().erase(path);
}

void RemoveTemporaryFiles() {
  std::error_code ec;
  for (const std::string& path : TemporaryFiles()) fs::remove(path, ec);
  TemporaryFiles().clear();
}

void SplitFileSpec(const std::string& spec, std::string* directory, std::string* name) {
  auto at = spec.rfind(']');
  if (at == std::string::npos) at = spec.rfind(':');
  if (at == std::string::npos) {
    directory->clear();
    *name = spec;
    return;
  }
  *directory = spec.substr(0, at + 1);
  *name = spec.substr(at + 1);
}

void StripVersion(std::string& spec) {
  const auto at = spec.rfind(';');
  if (at == std::string::npos) return;
  for (std::size_t i = at + 1; i < spec.size(); ++i)
    if (spec[i] < '0' || spec[i] > '9') return;
  spec.erase(at);
}

const char* NextListItem(char* text) {
  static char* position = nullptr;
  if (text != nullptr) position = text;
  if (position == nullptr || *position == '\0') return nullptr;
  char* p = position;
  while (*p == ' ' || *p == '\t') ++p;
  char* item = p;
  char* comma = std::strchr(p, ',');
  char* end = comma != nullptr ? comma : p + std::strlen(p);
  char* last = end;
  while (last > item && (last[-1] == ' ' || last[-1] == '\t')) --last;
  *last = '\0';
  position = comma != nullptr ? comma + 1 : end;
  return item;
}

int AddDefaultType(std::string& spec, const std::string& type) {
  if (spec.size() >= 2 && spec.front() == '"' && spec.back() == '"') return 0;
  std::string dir, name;
  SplitFileSpec(spec, &dir, &name);
  if (name.find('.') != std::string::npos) return 0;
  spec += type;
  return 1;
}

}  // namespace voltane
