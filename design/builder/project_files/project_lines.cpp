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

bool IsDictReferenceLine(std::string_view line, std::string_view find) {
  return line.size() > 10 && line.substr(0, 10) == "Reference=" &&
         platform::ToUpperAscii(line).find(platform::ToUpperAscii(find)) != std::string::npos;
}

std::optional<std::string> DictReferenceIdentifier(std::string_view line) {
  const auto open = line.find('{');
  if (open == std::string_view::npos) return std::nullopt;
  const auto close = line.find('}', open);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(open, close - open + 1));
}

std::optional<std::string> WithDictReferenceIdentifier(std::string_view line, std::string_view identifier) {
  const auto open = line.find('{');
  if (open == std::string_view::npos) return std::nullopt;
  const auto close = line.find('}', open);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(0, open)) + std::string(identifier) + std::string(line.substr(close + 1));
}

std::optional<std::string> SplitModuleFileName(std::string_view line) {
  const std::string upper = platform::ToUpperAscii(line);
  if (upper.find("DMFIELD.CLS") != std::string::npos) return std::nullopt;
  for (const char* end : {"O.BAS", "T.BAS", "D.CLS"}) {
    const auto pos = upper.find(end);
    if (pos == std::string::npos) continue;
    const auto slash = line.rfind('\\');
    if (slash == std::string_view::npos || slash >= pos) return std::string();
    return platform::ToLowerAscii(line.substr(slash + 1, pos - slash - 1));
  }
  return std::nullopt;
}

}  // namespace project_files
