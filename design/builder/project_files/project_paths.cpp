#include "design/builder/project_files/project_paths.h"

#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/project_files/current_project.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"

namespace project_files {

namespace fs = std::filesystem;

fs::path NativeFile(const std::string& path) {
  const fs::path p = platform::IsWindowsStylePath(path) ? platform::FromWindowsPath(path) : fs::path(path);
  return platform::ResolvePathNoCase(p);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(NativeFile(path), ec);
}

void RemoveFileQuietly(const std::string& path) {
  std::error_code ec;
  const fs::path p = NativeFile(path);
  if (fs::is_regular_file(p, ec)) fs::remove(p, ec);
}

bool CopyFileOver(const std::string& from, const std::string& to) {
  // The source read whole when it is a regular file, the copy written to a
  // new file renamed over the target: a link at the target's name is
  // replaced, never written through.
  const auto bytes = platform::ReadFileBytes(NativeFile(from));
  return bytes && platform::WriteFileAtomically(NativeFile(to), *bytes);
}

bool SafeFileNamePart(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  return true;
}

void AdvanceProgress() {
  if (gVvProgressPercent > 44) appservices::SetProgressTextColor(0xFFFFFF);
  gVvProgressPercent += gVvProgressStep;
  if (gVvProgressPercent < 100) appservices::ShowProgress(gVvProgressPercent);
}

}  // namespace project_files
