#include "tools/codelib/settings.h"

#include <crypt.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/base/text.h"
#include "tools/codelib/protocol/netio.h"

namespace codelib {

namespace {

constexpr unsigned char kOldPasswordConstant = 0x80;
constexpr std::size_t kLineMax = 255;
constexpr long kAliasCountMax = 100000;

// Reads the file's bytes; nullopt when it cannot be opened.
std::optional<std::string> ReadAll(const std::string& path) { return platform::ReadFileBytes(path); }

// Written beside and renamed into place: a link at the name is replaced,
// never written through.
bool WriteAll(const std::string& path, const std::string& bytes) { return platform::WriteFileAtomically(path, bytes); }

// Lines of a settings file; the line end (LF or CR LF) is dropped.
class LineReader {
 public:
  explicit LineReader(const std::string& bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}
  // The next line, cut to `max` characters; false at the end of the bytes
  // or for a last line without its line end.
  bool Next(std::string* line, std::size_t max = std::string::npos) {
    if (at_ >= bytes_.size()) return false;
    const std::size_t end = bytes_.find('\n', at_);
    if (end == std::string::npos) return false;
    std::string l = bytes_.substr(at_, end - at_);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() > max) l.resize(max);
    *line = std::move(l);
    at_ = end + 1;
    return true;
  }
  bool AtEnd() const { return at_ >= bytes_.size(); }

 private:
  const std::string& bytes_;
  std::size_t at_;
};

bool ParseInt(const std::string& text, long* value) {
  const std::string t = platform::Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (errno != 0 || end == t.c_str() || *end != '\0') return false;
  *value = v;
  return true;
}

}  // namespace

bool WriteSettingsFile(const std::string& path, const ClientSettings& s) {
  unsigned char a = 0;
  if (s.showToolbar) a |= 0x01;
  if (s.showStatusBar) a |= 0x02;
  if (s.password) a |= 0x04;
  if (s.passwordEnabled) a |= 0x08;
  if (s.startupAlias) a |= 0x10;
  if (s.saveOnExit) a |= 0x20;
  if (s.confirmations & 0x100) a |= 0x40;
  if (s.confirmations & 0x200) a |= 0x80;
  const auto b = static_cast<unsigned char>(s.confirmations & 0xFF);
  std::string out;
  out.push_back(static_cast<char>(a));
  out.push_back(static_cast<char>(b));
  out += '\n';
  if (s.password) out += *s.password + "\n";
  if (s.startupAlias) out += *s.startupAlias + "\n";
  char buf[128];
  std::snprintf(buf, sizeof buf, "%d %d %d %d\n", s.window[0], s.window[1], s.window[2], s.window[3]);
  out += buf;
  out += s.windowState == 1 ? "ICON\n" : s.windowState == 2 ? "MAXIMIZED\n" : "NORMAL\n";
  out += std::to_string(s.drive) + " " + s.directory + "\n";
  out += std::string(kSettingsEnd) + "\n";
  return WriteAll(path, out);
}

FileRead ParseSettings(const std::string& bytes, ClientSettings* s) {
  // The two flag bytes are raw (either may be a line-end character); the
  // line end and any white space after them are skipped.
  if (bytes.size() < 2) return FileRead::kCorrupt;
  const auto a = static_cast<unsigned char>(bytes[0]);
  const auto b = static_cast<unsigned char>(bytes[1]);
  std::size_t at = 2;
  while (at < bytes.size() && (bytes[at] == '\n' || bytes[at] == '\r' || bytes[at] == ' ' || bytes[at] == '\t'))
    ++at;
  LineReader lines(bytes, at);
  s->showToolbar = (a & 0x01) != 0;
  s->showStatusBar = (a & 0x02) != 0;
  std::string line;
  s->password.reset();
  if (a & 0x04) {
    if (!lines.Next(&line, kLineMax)) return FileRead::kCorrupt;
    if (!IsPasswordCheck(line)) {
      decodePassword(line);
      std::string check = MakePasswordCheck(line);
      WipeMemory(line.data(), line.size());
      line = check;
    }
    if (!line.empty()) s->password = line;
  }
  s->passwordEnabled = (a & 0x08) != 0;
  s->startupAlias.reset();
  if (a & 0x10) {
    if (!lines.Next(&line, kLineMax)) return FileRead::kCorrupt;
    s->startupAlias = line;
  }
  s->saveOnExit = (a & 0x20) != 0;
  s->confirmations = b | ((a & 0x40) ? 0x100u : 0u) | ((a & 0x80) ? 0x200u : 0u);
  if (!lines.Next(&line)) return FileRead::kCorrupt;
  {
    std::istringstream in(line);
    int w[4];
    if (!(in >> w[0] >> w[1] >> w[2] >> w[3])) return FileRead::kCorrupt;
    for (int i = 0; i < 4; ++i) s->window[i] = w[i];
  }
  if (!lines.Next(&line)) return FileRead::kCorrupt;
  const std::string word = platform::Trim(line);
  s->windowState = word == "ICON" ? 1 : word == "MAXIMIZED" ? 2 : 0;
  if (!lines.Next(&line)) return FileRead::kCorrupt;
  {
    const auto space = line.find(' ');
    long drive = 0;
    if (space == std::string::npos || !ParseInt(line.substr(0, space), &drive)) return FileRead::kCorrupt;
    s->drive = static_cast<int>(drive);
    s->directory = line.substr(space + 1);
  }
  if (!lines.Next(&line) || line != kSettingsEnd) return FileRead::kCorrupt;
  return FileRead::kOk;
}

FileRead ReadSettingsFile(const std::string& path, ClientSettings* s) {
  auto bytes = ReadAll(path);
  if (!bytes) return FileRead::kMissing;
  return ParseSettings(*bytes, s);
}

bool WriteAliasFile(const std::string& path, const CItemList& aliases) {
  std::string out = std::to_string(aliases.count()) + "\n";
  for (ListNode* n = aliases.head(); n != nullptr; n = n->next) {
    const auto* e = static_cast<const AliasEntry*>(n);
    out += e->name + "\n" + e->node + "\n" + e->user + "\n" + e->library + "\n" +
           std::to_string(e->network == 0 ? 1 : 2) + "\n";
  }
  out += std::string(kAliasesEnd) + "\n";
  return WriteAll(path, out);
}

FileRead ParseAliases(const std::string& bytes, CItemList* aliases) {
  aliases->Clear();
  LineReader lines(bytes);
  std::string line;
  long count = 0;
  if (!lines.Next(&line) || !ParseInt(line, &count) || count < 0 || count > kAliasCountMax) return FileRead::kCorrupt;
  for (long i = 0; i < count; ++i) {
    std::string name, node, user, library, code;
    if (!lines.Next(&name, kLineMax) || !lines.Next(&node, kLineMax) || !lines.Next(&user, kLineMax) ||
        !lines.Next(&library, kLineMax) || !lines.Next(&code))
      return FileRead::kCorrupt;
    long network = 0;
    if (!ParseInt(code, &network)) return FileRead::kCorrupt;
    aliases->AddEntry(0, name.c_str(), node.c_str(), user.c_str(), library.c_str(), network == 1 ? 0 : 1);
  }
  if (!lines.Next(&line) || line != kAliasesEnd) return FileRead::kCorrupt;
  return FileRead::kOk;
}

FileRead ReadAliasFile(const std::string& path, CItemList* aliases) {
  auto bytes = ReadAll(path);
  if (!bytes) return FileRead::kMissing;
  return ParseAliases(*bytes, aliases);
}

std::string MakePasswordCheck(const std::string& password) {
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  if (crypt_gensalt_rn("$6$", 0, nullptr, 0, salt, sizeof salt) == nullptr) return {};
  crypt_data data;
  std::memset(&data, 0, sizeof data);
  const char* out = crypt_r(password.c_str(), salt, &data);
  std::string check = out != nullptr && out[0] == '$' ? out : "";
  WipeMemory(&data, sizeof data);
  return check;
}

int MatchesPassword(const std::string& typed, const std::string& check) {
  if (!IsPasswordCheck(check)) return 0;
  crypt_data data;
  std::memset(&data, 0, sizeof data);
  const char* out = crypt_r(typed.c_str(), check.c_str(), &data);
  int same = 0;
  if (out != nullptr && std::strlen(out) == check.size()) {
    unsigned char diff = 0;
    for (std::size_t i = 0; i < check.size(); ++i) diff |= static_cast<unsigned char>(out[i] ^ check[i]);
    same = diff == 0 ? 1 : 0;
  }
  WipeMemory(&data, sizeof data);
  return same;
}

bool IsPasswordCheck(const std::string& line) {
  // "$6$", a salt of 1 to 16 characters, "$", a digest of 86; nothing else
  // (no rounds setting: a file must not make the check arbitrarily slow).
  auto crypt64 = [](char c) {
    return c == '.' || c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  if (line.rfind("$6$", 0) != 0) return false;
  const auto dollar = line.find('$', 3);
  if (dollar == std::string::npos || dollar == 3 || dollar > 3 + 16 || line.size() != dollar + 1 + 86) return false;
  for (std::size_t i = 3; i < line.size(); ++i)
    if (i != dollar && !crypt64(line[i])) return false;
  return true;
}

void decodePassword(std::string& text) {
  for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) - kOldPasswordConstant);
}

std::string EncodeOldPassword(const std::string& password) {
  std::string out = password;
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) + kOldPasswordConstant);
  return out;
}

}  // namespace codelib
