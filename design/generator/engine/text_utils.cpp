#include "design/generator/engine/text_utils.h"

namespace generator {

void DeleteTextBetween(const std::string& text, std::string& result, const std::string& begin_marker,
                       const std::string& end_marker) {
  std::size_t b = text.find(begin_marker);
  if (b == std::string::npos) {
    result = text;
    return;
  }
  std::size_t eol = text.find("\r\n", b + begin_marker.size());
  if (eol == std::string::npos) {
    result = text;
    return;
  }
  std::size_t after = eol + 2;
  std::size_t e = text.find(end_marker, after);
  if (e == std::string::npos) {
    result = text;
    return;
  }
  // Start of the end marker's line: after the nearest CR LF before it.
  std::size_t line_start = after;
  if (e > after) {
    std::size_t crlf = text.rfind("\r\n", e - 1);
    if (crlf != std::string::npos && crlf + 2 > after) line_start = crlf + 2;
  }
  std::string out = text.substr(0, after) + text.substr(line_start);
  result = std::move(out);
}

void SplitTextAtMarkers(const std::string& text, MarkerPieceList& markers, std::string& rest) {
  std::size_t cut = 0;
  for (auto& row : markers) {
    if (cut >= text.size()) break;
    std::size_t hit = text.find(row.marker, cut);
    if (hit == std::string::npos) continue;
    std::size_t line_start = 0;
    if (hit > 0) {
      std::size_t crlf = text.rfind("\r\n", hit - 1);
      if (crlf != std::string::npos) line_start = crlf + 2;
    }
    if (line_start < cut) line_start = cut;
    row.piece = text.substr(cut, line_start - cut);
    cut = line_start;
  }
  rest = cut < text.size() ? text.substr(cut) : std::string();
}

}  // namespace generator
