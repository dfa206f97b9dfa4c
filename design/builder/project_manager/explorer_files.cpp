#include "design/builder/project_manager/explorer_files.h"

#include "design/builder/appservices/session.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace project_manager {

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
