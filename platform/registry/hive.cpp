#include "platform/registry/hive.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_set>

#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/windir.h"
#include "platform/registry/file_lock.h"

namespace platform::registry {

namespace {

constexpr std::string_view kHeader = "PRAVIK REGISTRY HIVE 1";
constexpr std::string_view kEnd = "END";

constexpr long kBadDb = 1009;
constexpr long kCantRead = 1012;
constexpr long kCantWrite = 1013;
constexpr long kIoFailed = 1016;

int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

struct TypeName {
  std::uint32_t type;
  const char* name;
};
constexpr TypeName kTypeNames[] = {
    {0, "REG_NONE"},      {1, "REG_SZ"},         {2, "REG_EXPAND_SZ"}, {3, "REG_BINARY"},
    {4, "REG_DWORD"},     {5, "REG_DWORD_BIG_ENDIAN"}, {6, "REG_LINK"}, {7, "REG_MULTI_SZ"},
    {11, "REG_QWORD"},
};

std::string TypeToText(std::uint32_t type) {
  for (const auto& t : kTypeNames)
    if (t.type == type) return t.name;
  return std::to_string(type);
}

bool TypeFromText(std::string_view s, std::uint32_t* type) {
  for (const auto& t : kTypeNames)
    if (s == t.name) {
      *type = t.type;
      return true;
    }
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *type);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

bool IsStringType(std::uint32_t type) { return type == 1 || type == 2 || type == 7; }

constexpr char kHex[] = "0123456789abcdef";

// `also` is a byte escaped besides "%", control characters and DEL: a key
// name escapes "\\", which joins the names of a key's path.
std::string Escape(std::string_view s, char also = '%') {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f || c == '%' || c == static_cast<unsigned char>(also)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(std::string_view s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '%') {
      if (i + 2 >= s.size()) return false;
      int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
      if (hi < 0 || lo < 0) return false;
      *out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c < 0x20 || c == 0x7f) {
      return false;
    } else {
      *out += static_cast<char>(c);
    }
  }
  return true;
}

std::string ToHex(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (unsigned char c : s) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

bool FromHex(std::string_view s, std::string* out) {
  if (s.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

std::string DwordText(std::string_view data) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[i]);
  return std::to_string(v);
}

bool DwordFromText(std::string_view s, std::string* out) {
  std::uint32_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return false;
  out->clear();
  for (int i = 0; i < 4; ++i) *out += static_cast<char>((v >> (8 * i)) & 0xff);
  return true;
}

void WriteKey(const RegKey& key, const std::string& path, bool is_root, std::string* out) {
  if (!is_root || !key.values.empty()) {
    *out += '[';
    *out += path;
    *out += "]\n";
  }
  for (const auto& v : key.values) {
    *out += '\t';
    *out += v.name == "@" ? std::string("%40") : v.name.empty() ? std::string("@") : Escape(v.name);
    *out += '\t';
    *out += TypeToText(v.type);
    if (IsStringType(v.type)) {
      *out += "\ttext\t";
      *out += Escape(v.data);
    } else if (v.type == 4 && v.data.size() == 4) {
      *out += "\tdword\t";
      *out += DwordText(v.data);
    } else {
      *out += "\thex\t";
      *out += ToHex(v.data);
    }
    *out += '\n';
  }
  for (const auto& sub : key.subkeys) {
    std::string sub_path = is_root ? Escape(sub.name, '\\') : path + "\\" + Escape(sub.name, '\\');
    WriteKey(sub, sub_path, false, out);
  }
}

std::vector<std::string_view> SplitTabs(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t t = s.find('\t', start);
    if (t == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, t - start));
    start = t + 1;
  }
}

// Damaged hives are told on standard error once per file and process, so an
// operator learns which file to look at even when the caller only shows a
// code.
void ReportDamage(const std::string& detail) {
  static std::mutex mu;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> lock(mu);
  if (told.insert(detail).second) std::fprintf(stderr, "registry: %s\n", detail.c_str());
}

long Load(HiveId hive, const std::filesystem::path& file, RegKey* root, std::string* detail) {
  *root = RegKey{};
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return 0;
  auto bytes = ReadFileBytes(file);
  if (!bytes) {
    *detail = "the registry hive file " + file.string() + " of " + HiveName(hive) + " cannot be read";
    return kCantRead;
  }
  std::string why;
  if (!ParseHive(*bytes, root, &why)) {
    *root = RegKey{};
    *detail = "the registry hive file " + file.string() + " of " + HiveName(hive) + " is damaged (" + why +
              "); it is left as it is and nothing is written to it";
    ReportDamage(*detail);
    return kBadDb;
  }
  return 0;
}

template <typename T>
bool EraseNamed(std::vector<T>& items, std::string_view n) {
  auto it = std::find_if(items.begin(), items.end(), [&](const T& x) { return EqualsNoCase(x.name, n); });
  if (it == items.end()) return false;
  items.erase(it);
  return true;
}

}  // namespace

RegKey* RegKey::FindSubkey(std::string_view n) {
  auto it = std::lower_bound(subkeys.begin(), subkeys.end(), n,
                             [](const RegKey& k, std::string_view x) { return CompareNoCase(k.name, x) < 0; });
  if (it != subkeys.end() && CompareNoCase(it->name, n) == 0) return &*it;
  return nullptr;
}

const RegKey* RegKey::FindSubkey(std::string_view n) const { return const_cast<RegKey*>(this)->FindSubkey(n); }

RegKey& RegKey::SubkeyOrAdd(std::string_view n, bool* created) {
  auto it = std::lower_bound(subkeys.begin(), subkeys.end(), n,
                             [](const RegKey& k, std::string_view x) { return CompareNoCase(k.name, x) < 0; });
  if (it != subkeys.end() && CompareNoCase(it->name, n) == 0) {
    if (created) *created = false;
    return *it;
  }
  RegKey k;
  k.name = std::string(n);
  if (created) *created = true;
  return *subkeys.insert(it, std::move(k));
}

bool RegKey::RemoveSubkey(std::string_view n) { return EraseNamed(subkeys, n); }

RegValue* RegKey::FindValue(std::string_view n) {
  for (auto& v : values)
    if (EqualsNoCase(v.name, n)) return &v;
  return nullptr;
}

const RegValue* RegKey::FindValue(std::string_view n) const { return const_cast<RegKey*>(this)->FindValue(n); }

bool RegKey::RemoveValue(std::string_view n) { return EraseNamed(values, n); }

const char* HiveName(HiveId hive) {
  switch (hive) {
    case HiveId::kClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case HiveId::kCurrentUser:
      return "HKEY_CURRENT_USER";
    case HiveId::kLocalMachine:
      return "HKEY_LOCAL_MACHINE";
  }
  return "?";
}

std::filesystem::path HiveFile(HiveId hive) { return WindowsDirectory() / (std::string(HiveName(hive)) + ".reg"); }

std::string SerializeHive(const RegKey& root) {
  std::string out(kHeader);
  out += '\n';
  WriteKey(root, "", true, &out);
  out += kEnd;
  out += '\n';
  return out;
}

bool ParseHive(std::string_view text, RegKey* root, std::string* why) {
  *root = RegKey{};
  std::vector<std::string> lines = SplitLines(text);
  auto fail = [&](size_t line, const std::string& what) {
    *why = "line " + std::to_string(line) + ": " + what;
    return false;
  };
  if (lines.empty() || lines[0] != kHeader) return fail(1, "not a registry hive file");
  RegKey* current = root;
  std::set<std::string> keys_seen;
  // The value names of the current key in lower case, so that a key with
  // many values is read in linear time.
  std::unordered_set<std::string> value_names;
  auto index_values = [&] {
    value_names.clear();
    for (const auto& v : current->values) value_names.insert(ToLowerAscii(v.name));
  };
  bool ended = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    size_t no = i + 1;
    if (ended) {
      if (!line.empty()) return fail(no, "text after END");
      continue;
    }
    if (line.empty()) continue;
    if (line == kEnd) {
      ended = true;
      continue;
    }
    if (line.front() == '[') {
      if (line.back() != ']') return fail(no, "key line without closing bracket");
      std::string_view path = std::string_view(line).substr(1, line.size() - 2);
      current = root;
      std::string canonical;
      if (!path.empty()) {
        size_t start = 0;
        for (;;) {
          size_t bs = path.find('\\', start);
          std::string_view part = path.substr(start, bs == std::string_view::npos ? std::string_view::npos : bs - start);
          std::string name;
          if (part.empty() || !Unescape(part, &name)) return fail(no, "bad key name");
          current = &current->SubkeyOrAdd(name);
          canonical += ToLowerAscii(name);
          canonical += '\\';
          if (bs == std::string_view::npos) break;
          start = bs + 1;
        }
      }
      if (!keys_seen.insert(canonical).second) return fail(no, "key listed twice");
      index_values();
      continue;
    }
    if (line.front() == '\t') {
      auto fields = SplitTabs(line);
      if (fields.size() != 5) return fail(no, "value line without its five fields");
      RegValue v;
      if (fields[1] == "@")
        v.name.clear();
      else if (fields[1].empty() || !Unescape(fields[1], &v.name))
        return fail(no, "bad value name");
      if (!TypeFromText(fields[2], &v.type)) return fail(no, "unknown value type");
      bool ok = false;
      if (fields[3] == "text")
        ok = Unescape(fields[4], &v.data);
      else if (fields[3] == "dword")
        ok = DwordFromText(fields[4], &v.data);
      else if (fields[3] == "hex")
        ok = FromHex(fields[4], &v.data);
      if (!ok) return fail(no, "bad value data");
      if (!value_names.insert(ToLowerAscii(v.name)).second) return fail(no, "value listed twice");
      current->values.push_back(std::move(v));
      continue;
    }
    return fail(no, "unknown line");
  }
  if (!ended) return fail(lines.size() + 1, "the file ends without its END line");
  return true;
}

long ReadHive(HiveId hive, RegKey* root, std::string* detail) { return Load(hive, HiveFile(hive), root, detail); }

long ChangeHive(HiveId hive, const std::function<long(RegKey& root, bool& changed)>& change,
                std::string* detail) {
  std::filesystem::path file = HiveFile(hive);
  ExclusiveFileLock lock(LockFileFor(file));
  if (!lock.locked()) {
    *detail = "the registry hive " + std::string(HiveName(hive)) + " cannot be locked: " + lock.error();
    return kIoFailed;
  }
  RegKey root;
  if (long rc = Load(hive, file, &root, detail); rc != 0) return rc;
  bool changed = false;
  if (long rc = change(root, changed); rc != 0) return rc;
  if (!changed) return 0;
  if (!WriteFileAtomically(file, SerializeHive(root))) {
    *detail = "the registry hive file " + file.string() + " cannot be written: " + std::strerror(errno);
    return kCantWrite;
  }
  return 0;
}

}  // namespace platform::registry
