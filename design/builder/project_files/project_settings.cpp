#include "design/builder/project_files/project_settings.h"

#include <fstream>

#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"

namespace project_files {

namespace {
// The rest of the first line holding `label`, trimmed and without quotes.
bool Value(const std::string& text, const std::string& label, std::string& value) {
  for (const std::string& line : platform::SplitLines(text)) {
    const auto at = line.find(label);
    if (at == std::string::npos) continue;
    std::string v = platform::Trim(line.substr(at + label.size()));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    value = v;
    return true;
  }
  return false;
}
}  // namespace

std::string bldrReadProjectSettings(const std::string& project_directory, const std::string& project,
                                    ProjectSettings& settings) {
  const auto path = platform::FromWindowsPath(project_directory + "\\" + project + "M.FRM");
  auto bytes = platform::ReadFileBytes(platform::ResolvePathNoCase(path));
  if (!bytes) return "OPEN";
  if (!Value(*bytes, "Const CurrMware = ", settings.mware)) return "CURR";
  if (!Value(*bytes, "Const CurrVBversion = ", settings.vb_version)) return "V21";
  if (!Value(*bytes, "Const ProjectType = ", settings.project_type) || settings.project_type.empty())
    settings.project_type = "ClientAndServer";
  return "";
}

}  // namespace project_files
