#include "platform/base/text.h"

#include "platform/base/files.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  size_t i = 0;
  bool pending = false;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r') {
      out.push_back(cur);
      cur.clear();
      pending = false;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out.push_back(cur);
      cur.clear();
      pending = false;
    } else {
      cur += c;
      pending = true;
    }
    ++i;
  }
  if (pending) out.push_back(cur);
  return out;
}

std::string JoinCrlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

std::string ToCrlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& p) {
  // Only a regular file is read, and only up to a bound: a folder, a device
  // or a pipe named where a file belongs reads as "cannot be read".
  std::string bytes;
  if (ReadRegularFile(p, std::size_t{1} << 30, &bytes) != ReadFileStatus::kOk) return std::nullopt;
  return bytes;
}

namespace {

constexpr std::string_view kTempInfix = ".tmp.";

// The writer's process id in the name of a temporary file of `target_name`
// ("<name>.tmp.<pid>" or "<name>.tmp.<pid>.<n>"); 0 when the name is not one.
pid_t TempWriter(std::string_view name, std::string_view target_name) {
  if (name.size() <= target_name.size() + kTempInfix.size() || name.substr(0, target_name.size()) != target_name ||
      name.substr(target_name.size(), kTempInfix.size()) != kTempInfix)
    return 0;
  std::string_view rest = name.substr(target_name.size() + kTempInfix.size());
  size_t dot = rest.find('.');
  std::string_view pid_text = rest.substr(0, dot);
  if (dot != std::string_view::npos) {
    std::string_view n = rest.substr(dot + 1);
    if (n.empty() || n.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  }
  if (pid_text.empty() || pid_text.size() > 9 || pid_text.find_first_not_of("0123456789") != std::string_view::npos)
    return 0;
  return static_cast<pid_t>(std::stol(std::string(pid_text)));
}

// Removes the temporary files of `target` left by writers that died before
// their rename. A writer that still runs (or runs as another user) keeps its
// file.
void RemoveStaleTemporaries(const std::filesystem::path& target) {
  std::filesystem::path dir = target.parent_path();
  std::string target_name = target.filename().string();
  std::error_code ec;
  std::filesystem::directory_iterator it(dir.empty() ? std::filesystem::path(".") : dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    pid_t writer = TempWriter(name, target_name);
    if (writer <= 0 || writer == getpid()) continue;
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
    ::unlink(it->path().c_str());
  }
}

// The mode a new version of `target` gets: the target's own, or what a new
// file gets under the process's umask.
mode_t ModeFor(const std::filesystem::path& target, bool* keep) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    *keep = true;
    return st.st_mode & 07777;
  }
  *keep = false;
  return 0666;
}

// False only when the folder was opened and could not be synced; a folder
// that cannot be opened for reading is left to the system.
bool SyncFolder(const std::filesystem::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a folder
  ::close(fd);
  return ok;
}

std::atomic<unsigned> g_temp_serial{0};

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& p, std::string_view bytes) {
  RemoveStaleTemporaries(p);
  bool keep_mode = false;
  mode_t mode = ModeFor(p, &keep_mode);
  // A name of this writer's own, created exclusively: a file or link planted
  // at the name is never written through.
  std::filesystem::path tmp = p;
  tmp += std::string(kTempInfix) + std::to_string(getpid()) + "." + std::to_string(g_temp_serial++);
  StagedFile f;
  if (!f.Create(tmp.string(), mode)) return false;
  if ((keep_mode && ::fchmod(f.fd(), mode) != 0) || !f.Write(bytes.data(), bytes.size()) || !f.Sync() ||
      !f.Commit(p.string()))
    return false;
  // The rename lasts only once the folder is on disk too.
  return SyncFolder(p.parent_path());
}

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

namespace {

// The length of the well-formed UTF-8 sequence at `i`, or 0.
std::size_t WellFormedUtf8Length(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  const std::size_t n = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return 0;
  const auto d = static_cast<unsigned char>(text[i + 1]);
  if ((c == 0xe0 && d < 0xa0) || (c == 0xed && d > 0x9f) || (c == 0xf0 && d < 0x90) || (c == 0xf4 && d > 0x8f))
    return 0;
  return n;
}

}  // namespace

std::string EscapeControlCharacters(std::string_view text, bool keep_line_ends) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto hex = [&](const char* prefix, unsigned char c) {
    out += prefix;
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && !(keep_line_ends && (c == '\t' || c == '\n' || c == '\r'))) || c == 0x7f) {
      hex("\\x", c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const std::size_t n = WellFormedUtf8Length(text, i); n != 0) {
      const auto d = static_cast<unsigned char>(text[i + 1]);
      if (c == 0xc2 && d <= 0x9f) {
        hex("\\u00", d);  // a C1 control, in UTF-8
      } else {
        out.append(text.substr(i, n));
      }
      i += n - 1;
    } else if (c <= 0x9f) {
      hex("\\x", c);  // a C1 control as a byte of its own, such as CSI
    } else {
      out += static_cast<char>(c);  // a character of a single-byte text
    }
  }
  return out;
}

}  // namespace platform
