#include "platform/base/nocase.h"

#include <cctype>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

namespace {

std::optional<fs::path> MatchIn(const fs::path& dir, const fs::path& name) {
  std::error_code ec;
  fs::path exact = dir / name;
  if (fs::exists(fs::symlink_status(exact, ec))) return exact;
  std::string want = name.string();
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end;
  if (ec) return std::nullopt;
  std::optional<fs::path> found;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::string have = it->path().filename().string();
    if (EqualsNoCase(have, want)) {
      // Take the first match in name order so the answer does not depend on
      // the folder's listing order.
      if (!found || have < found->filename().string()) found = dir / have;
    }
  }
  return found;
}

}  // namespace

std::optional<fs::path> FindPathNoCase(const fs::path& p) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(p, ec))) return p;
  fs::path current;
  for (const auto& part : p) {
    if (part == p.root_path() || part == "/" || part.empty()) {
      current /= part;
      continue;
    }
    if (part == "." || part == "..") {
      current /= part;
      continue;
    }
    auto m = MatchIn(current, part);
    if (!m) return std::nullopt;
    current = *m;
  }
  return current;
}

fs::path ResolvePathNoCase(const fs::path& p) {
  if (auto f = FindPathNoCase(p)) return *f;
  if (!p.has_parent_path()) return p;
  fs::path parent = p.parent_path();
  if (auto f = FindPathNoCase(parent)) return *f / p.filename();
  return p;
}

}  // namespace platform
