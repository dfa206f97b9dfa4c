#include "design/builder/project_files/project_lines.h"

#include "platform/base/text.h"

namespace project_files {

std::optional<std::string> ModuleShortNameOfLine(std::string_view line, bool server_only) {
  if (server_only && line.find("DMFIELD.CLS") != std::string_view::npos) return std::nullopt;
  const auto at = line.find(server_only ? "D.CLS" : "B.FRM");
  if (at == std::string_view::npos) return std::nullopt;
  const auto slash = at == 0 ? std::string_view::npos : line.rfind('\\', at - 1);
  const std::string_view name = slash == std::string_view::npos ? line.substr(0, at) : line.substr(slash + 1, at - slash - 1);
  return platform::ToLowerAscii(name);
}

}  // namespace project_files
