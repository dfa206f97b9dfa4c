#include "design/builder/appservices/replace_symbol.h"

namespace appservices {

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
  if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
  if (hay.size() < needle.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && Lower(hay[i + k]) == Lower(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

std::string ReplaceSymbol(std::string_view in, std::string_view find, std::string_view replacement) {
  if (find.empty()) return std::string(in);
  std::string out;
  out.reserve(in.size());
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = FindNoCase(in, find, pos);
    if (hit == std::string_view::npos) break;
    out.append(in.substr(pos, hit - pos));
    out.append(replacement);
    pos = hit + find.size();
  }
  out.append(in.substr(pos));
  return out;
}

void WOLK_ReplaceSymbol(const std::string& in, std::string& out, std::string_view find, std::string_view replacement) {
  std::string result = ReplaceSymbol(in, find, replacement);
  out = std::move(result);
}

}  // namespace appservices
