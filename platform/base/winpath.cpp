#include "platform/base/winpath.h"

#include <cctype>
#include <cstdlib>

namespace platform {

namespace {

std::string DriveRoot(char letter) {
  std::string var = "PRAVIK_DRIVE_";
  var += static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const char* v = std::getenv(var.c_str());
  if (v == nullptr || *v == '\0') return "/";
  return v;
}

bool HasDrive(std::string_view s) {
  return s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

std::string Slashes(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

}  // namespace

bool IsWindowsStylePath(std::string_view text) {
  return HasDrive(text) || text.find('\\') != std::string_view::npos;
}

std::filesystem::path FromWindowsPath(std::string_view windows_path) {
  std::string_view s = windows_path;
  if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
    const char* v = std::getenv("PRAVIK_UNC_ROOT");
    std::filesystem::path root = (v && *v) ? v : "/mnt";
    std::string rest = Slashes(s.substr(2));
    return (root / rest).lexically_normal();
  }
  if (HasDrive(s)) {
    std::filesystem::path root = DriveRoot(s[0]);
    std::string rest = Slashes(s.substr(2));
    while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
    if (rest.empty()) return root;
    return (root / rest).lexically_normal();
  }
  return std::filesystem::path(Slashes(s));
}

std::string ToWindowsPath(const std::filesystem::path& native) {
  std::string s = native.generic_string();
  if (!s.empty() && s.front() == '/') {
    // Prefer the longest mapped drive folder that contains the path.
    std::string best_root;
    char best_letter = 0;
    for (char l = 'A'; l <= 'Z'; ++l) {
      std::string var = std::string("PRAVIK_DRIVE_") + l;
      const char* v = std::getenv(var.c_str());
      if (v == nullptr || *v == '\0') continue;
      std::string root = std::filesystem::path(v).lexically_normal().generic_string();
      while (root.size() > 1 && root.back() == '/') root.pop_back();
      if (s == root || (s.size() > root.size() && s.compare(0, root.size(), root) == 0 &&
                        (root == "/" || s[root.size()] == '/'))) {
        if (root.size() > best_root.size() || best_letter == 0) {
          best_root = root;
          best_letter = l;
        }
      }
    }
    if (best_letter != 0) {
      std::string rest = best_root == "/" ? s.substr(1) : s.substr(best_root.size());
      if (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
      std::string out;
      out += best_letter;
      out += ":\\";
      for (char c : rest) out += (c == '/') ? '\\' : c;
      return out;
    }
  }
  std::string out;
  for (char c : s) out += (c == '/') ? '\\' : c;
  return out;
}

}  // namespace platform
