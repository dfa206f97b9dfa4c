#include "design/builder/project_manager/explorer_files.h"

#include <system_error>

#include "design/builder/appservices/session.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace project_manager {

namespace fs = std::filesystem;

// The value behind `label` in the main form file less its quotes; `fallback`
// when the line is missing or the file cannot be read.
std::string FormConstant(const std::string& frm, const std::string& label, const std::string& fallback) {
  std::string value, result;
  project_files::WOLK_EditTextFile("N", frm, "", "", "ONE", "GET_INFO_EOL", label, "", value, result);
  if (result != "Y") return fallback;
  return value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
}

bool ProjectFileExists(const std::string& path) {
  const fs::path native = platform::IsWindowsStylePath(path) ? platform::FromWindowsPath(path) : fs::path(path);
  const auto found = platform::FindPathNoCase(native);
  std::error_code ec;
  return found && fs::is_regular_file(*found, ec);
}

// The file names of the project directory.
std::vector<std::string> DirectoryFiles(const std::string& dir) {
  std::vector<std::string> files;
  if (dir.empty()) return files;
  const fs::path native =
      platform::ResolvePathNoCase(platform::IsWindowsStylePath(dir) ? platform::FromWindowsPath(dir) : fs::path(dir));
  std::error_code ec;
  for (fs::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path().filename().string());
  return files;
}

std::optional<std::vector<std::string>> ReadProjectTextFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const auto native = platform::ResolvePathNoCase(
      platform::IsWindowsStylePath(path) ? platform::FromWindowsPath(path) : std::filesystem::path(path));
  auto bytes = platform::ReadFileBytes(native);
  if (!bytes) return std::nullopt;
  return platform::SplitLines(*bytes);
}

std::string SqlText(const std::string& value) {
  std::string out;
  for (char c : value) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

void ShowDbError(const std::string& heading) {
  platform::forms::MsgBox(heading + "\r\n" + appservices::WOLK_SrvErrorText(), platform::forms::vbExclamation,
                          design::gVsAppTitle);
}

void FocusQuietly(platform::forms::Control& control) {
  if (!control.Visible() || !control.Enabled()) return;
  try {
    control.SetFocus();
  } catch (const platform::forms::RuntimeError&) {
  }
}

}  // namespace project_manager
