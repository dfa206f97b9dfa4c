#include "platform/profile/profile.h"

#include <cstring>
#include <functional>

#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/windir.h"
#include "platform/base/winpath.h"
#include "platform/registry/file_lock.h"

namespace platform::profile {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kWinIni = "WIN.INI";

std::optional<std::string> SectionOf(std::string_view line) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  size_t close = t.find(']');
  if (close == std::string::npos) return std::nullopt;
  return Trim(std::string_view(t).substr(1, close - 1));
}

bool KeyOf(std::string_view line, std::string* key, std::string* value) {
  std::string t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(std::string_view(t).substr(0, eq));
  if (key->empty()) return false;
  if (value) *value = Trim(std::string_view(t).substr(eq + 1));
  return true;
}

std::string Unquote(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v.pop_back();
    v.erase(0, 1);
  }
  return v;
}

struct SectionRange {
  size_t header;  // index of the [name] line
  size_t end;     // one past its last line
};

// The sections called `name`; names are compared trimmed, as they are read.
std::vector<SectionRange> FindSections(const std::vector<std::string>& lines, std::string_view section) {
  std::string name = Trim(section);
  std::vector<SectionRange> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    auto s = SectionOf(lines[i]);
    if (!s) continue;
    if (!out.empty() && out.back().end == lines.size()) out.back().end = i;
    if (EqualsNoCase(*s, name)) out.push_back(SectionRange{i, lines.size()});
  }
  return out;
}

std::vector<std::string> ReadLines(const fs::path& p) {
  auto bytes = ReadFileBytes(p);
  return bytes ? SplitLines(*bytes) : std::vector<std::string>{};
}

// Runs `change` on the file's lines under the file's lock and writes them
// back with CR LF when it changed anything.
bool ChangeFile(std::string_view file_name, const std::function<bool(std::vector<std::string>&)>& change) {
  fs::path p = ProfilePath(file_name);
  // Every writer of the file takes the same lock whatever case it names the
  // file in, also while the file does not exist yet.
  ExclusiveFileLock lock(LockFileFor(p.parent_path() / ToLowerAscii(p.filename().string())));
  if (!lock.locked()) return false;
  // The name may have come to exist under another case meanwhile.
  p = ProfilePath(file_name);
  std::error_code ec;
  bool exists = fs::exists(p, ec);
  if (exists && !ReadFileBytes(p)) return false;
  std::vector<std::string> lines = ReadLines(p);
  if (!change(lines)) return true;
  return WriteFileAtomically(p, JoinCrlf(lines));
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool ValidSection(std::string_view s) { return !HasLineBreak(s) && s.find(']') == std::string_view::npos; }

bool ValidKey(std::string_view k) {
  std::string t = Trim(k);
  return !t.empty() && !HasLineBreak(k) && k.find('=') == std::string_view::npos && t.front() != ';' &&
         t.front() != '[';
}

std::uint32_t CopyText(std::string_view text, char* out, std::uint32_t size) {
  if (!out || size == 0) return 0;
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<std::uint32_t>(n);
}

std::uint32_t CopyList(const std::vector<std::string>& names, char* out, std::uint32_t size) {
  if (!out || size == 0) return 0;
  std::string all;
  for (const auto& n : names) {
    all += n;
    all += '\0';
  }
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  if (all.size() + 1 <= size) {
    std::memcpy(out, all.data(), all.size());
    out[all.size()] = '\0';
    if (all.empty()) out[1] = '\0';
    return static_cast<std::uint32_t>(all.size());
  }
  std::memcpy(out, all.data(), size - 2);
  out[size - 2] = '\0';
  out[size - 1] = '\0';
  return size - 2;
}

std::string_view FileOrWinIni(const char* file_name) { return file_name ? file_name : kWinIni; }

}  // namespace

fs::path ProfilePath(std::string_view file_name) {
  fs::path p = IsWindowsStylePath(file_name) ? FromWindowsPath(file_name) : fs::path(std::string(file_name));
  if (p.is_relative()) p = WindowsDirectory() / p;
  return ResolvePathNoCase(p);
}

std::optional<std::string> ReadProfileText(std::string_view file_name, std::string_view section,
                                           std::string_view key) {
  std::vector<std::string> lines = ReadLines(ProfilePath(file_name));
  auto sections = FindSections(lines, section);
  if (sections.empty()) return std::nullopt;
  std::string name = Trim(key);
  for (size_t i = sections[0].header + 1; i < sections[0].end; ++i) {
    std::string k, v;
    if (KeyOf(lines[i], &k, &v) && EqualsNoCase(k, name)) return v;
  }
  return std::nullopt;
}

std::optional<std::string> ReadProfileString(std::string_view file_name, std::string_view section,
                                             std::string_view key) {
  auto v = ReadProfileText(file_name, section, key);
  if (!v) return std::nullopt;
  return Unquote(std::move(*v));
}

std::vector<std::string> ProfileSectionNames(std::string_view file_name) {
  std::vector<std::string> out;
  for (const auto& line : ReadLines(ProfilePath(file_name)))
    if (auto s = SectionOf(line)) out.push_back(*s);
  return out;
}

std::vector<std::string> ProfileKeyNames(std::string_view file_name, std::string_view section) {
  std::vector<std::string> lines = ReadLines(ProfilePath(file_name));
  auto sections = FindSections(lines, section);
  std::vector<std::string> out;
  if (sections.empty()) return out;
  for (size_t i = sections[0].header + 1; i < sections[0].end; ++i) {
    std::string k;
    if (KeyOf(lines[i], &k, nullptr)) out.push_back(k);
  }
  return out;
}

bool WriteProfileValue(std::string_view file_name, std::string_view section_name, std::string_view key_name,
                       std::optional<std::string_view> value) {
  if (!ValidSection(section_name) || !ValidKey(key_name) || (value && HasLineBreak(*value))) return false;
  // Names are written as they are read back: without blanks around them.
  const std::string section = Trim(section_name), key = Trim(key_name);
  return ChangeFile(file_name, [&](std::vector<std::string>& lines) {
    auto sections = FindSections(lines, section);
    if (!value) {
      if (sections.empty()) return false;
      bool changed = false;
      for (size_t i = sections[0].end; i-- > sections[0].header + 1;) {
        std::string k;
        if (KeyOf(lines[i], &k, nullptr) && EqualsNoCase(k, key)) {
          lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
          changed = true;
        }
      }
      return changed;
    }
    if (sections.empty()) {
      if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
      std::string header(1, '[');
      header.append(section).push_back(']');
      lines.push_back(std::move(header));
      lines.push_back(key + "=" + std::string(*value));
      return true;
    }
    const SectionRange& s = sections[0];
    for (size_t i = s.header + 1; i < s.end; ++i) {
      std::string k;
      if (KeyOf(lines[i], &k, nullptr) && EqualsNoCase(k, key)) {
        std::string line = k + "=" + std::string(*value);
        if (lines[i] == line) return false;
        lines[i] = line;
        return true;
      }
    }
    size_t at = s.end;
    while (at > s.header + 1 && Trim(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), key + "=" + std::string(*value));
    return true;
  });
}

bool DeleteProfileSection(std::string_view file_name, std::string_view section) {
  return ChangeFile(file_name, [&](std::vector<std::string>& lines) {
    auto sections = FindSections(lines, section);
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(it->header),
                  lines.begin() + static_cast<std::ptrdiff_t>(it->end));
    return !sections.empty();
  });
}

std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* default_value, char* out,
                                      std::uint32_t size, const char* file_name) {
  std::string_view file = FileOrWinIni(file_name);
  if (!section) return CopyList(ProfileSectionNames(file), out, size);
  if (!key) return CopyList(ProfileKeyNames(file, section), out, size);
  if (auto v = ReadProfileString(file, section, key)) return CopyText(*v, out, size);
  std::string def = default_value ? default_value : "";
  while (!def.empty() && def.back() == ' ') def.pop_back();
  return CopyText(def, out, size);
}

unsigned GetPrivateProfileInt(const char* section, const char* key, int default_value, const char* file_name) {
  if (!section || !key) return static_cast<unsigned>(default_value);
  auto v = ReadProfileString(FileOrWinIni(file_name), section, key);
  if (!v) return static_cast<unsigned>(default_value);
  size_t i = 0;
  bool negative = false;
  if (i < v->size() && ((*v)[i] == '-' || (*v)[i] == '+')) negative = (*v)[i++] == '-';
  unsigned n = 0;
  for (; i < v->size() && (*v)[i] >= '0' && (*v)[i] <= '9'; ++i) n = n * 10 + static_cast<unsigned>((*v)[i] - '0');
  return negative ? 0u - n : n;
}

int WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file_name) {
  std::string_view file = FileOrWinIni(file_name);
  if (!section) return key == nullptr && value == nullptr ? 1 : 0;  // all null: nothing is cached to flush
  if (!key) return ValidSection(section) && DeleteProfileSection(file, section) ? 1 : 0;
  return WriteProfileValue(file, section, key,
                           value ? std::optional<std::string_view>(value) : std::nullopt)
             ? 1
             : 0;
}

std::uint32_t GetProfileString(const char* section, const char* key, const char* default_value, char* out,
                               std::uint32_t size) {
  return GetPrivateProfileString(section, key, default_value, out, size, nullptr);
}

unsigned GetProfileInt(const char* section, const char* key, int default_value) {
  return GetPrivateProfileInt(section, key, default_value, nullptr);
}

int WriteProfileString(const char* section, const char* key, const char* value) {
  return WritePrivateProfileString(section, key, value, nullptr);
}

}  // namespace platform::profile
