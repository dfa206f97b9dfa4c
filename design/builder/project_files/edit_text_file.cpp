#include "design/builder/project_files/edit_text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/nocase.h"
#include "platform/base/winpath.h"

namespace project_files {

namespace fs = std::filesystem;

namespace {

enum class Disposition { kWritten, kNotWritten, kNeverWritten, kInsideRegion };

fs::path NativeFile(const std::string& text) {
  fs::path p = platform::IsWindowsStylePath(text) ? platform::FromWindowsPath(text) : fs::path(text);
  return platform::ResolvePathNoCase(p);
}

// Lines end at CR LF, LF or a lone CR; a final line end makes no empty line.
// The files edited are project, form and settings files: none comes near
// the bound.
bool ReadLines(const fs::path& p, std::vector<std::string>& lines) {
  std::string text;
  if (platform::ReadRegularFile(p, 64u << 20, &text) != platform::ReadFileStatus::kOk) return false;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return true;
}

// Position of `search` in a non-empty line; npos for an empty line.
std::size_t Match(const std::string& line, const std::string& search) {
  if (line.empty()) return std::string::npos;
  return line.find(search);
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (!fs::exists(a, ec) || !fs::exists(b, ec)) return false;
  return fs::equivalent(a, b, ec);
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Renames without replacing an existing file.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  std::error_code ec;
  if (fs::exists(to, ec)) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

void WOLK_EditTextFile(const std::string& p_replace, const std::string& p_infile, const std::string& p_workfile,
                       const std::string& p_newname, const std::string& p_scope, const std::string& p_command,
                       const std::string& p_search, const std::string& p_endsearch, std::string& p_value,
                       std::string& p_result) {
  p_result = "N";
  const fs::path infile = NativeFile(p_infile);
  std::vector<std::string> lines;
  {
    std::error_code ec;
    if (fs::is_directory(infile, ec) || !ReadLines(infile, lines)) {
      p_result = "I";
      return;
    }
  }
  if (p_command == "TRY_OPEN") {
    p_result = "Y";
    return;
  }
  const bool read_only = p_command == "SEARCH_INFO" || p_command == "GET_INFO_EOL";
  if (read_only) {
    // The searches stop at the first matching line, whatever the scope.
    for (const auto& line : lines) {
      std::size_t pos = Match(line, p_search);
      if (pos == std::string::npos) continue;
      if (p_command == "GET_INFO_EOL") p_value = line.substr(pos + p_search.size());
      p_result = "Y";
      return;
    }
    return;
  }

  // The work file: never the input itself.
  const fs::path workfile = NativeFile(p_workfile);
  if (SameFile(workfile, infile)) return;
  // Created anew: an earlier work file or a link at the name is removed
  // first, never written through; anything else there (a folder, a device,
  // a pipe) is left alone and refused.
  struct stat at_name {};
  if (::lstat(workfile.c_str(), &at_name) == 0 && !S_ISREG(at_name.st_mode) && !S_ISLNK(at_name.st_mode)) return;
  platform::StagedFile work;
  if (!work.Create(workfile.string(), 0644)) return;

  const bool one = p_scope == "ONE";
  const bool known = p_command == "INSERT_BEFORE" || p_command == "INSERT_AFTER" ||
                     p_command == "REPL_ENDOF_LINE" || p_command == "REPL_STRING" || p_command == "REPL_LINE" ||
                     p_command == "DELETE_LINE" || p_command == "DELETE_BETWEEN" || p_command == "DELETE_INCLUDE";
  const bool region = p_command == "DELETE_BETWEEN" || p_command == "DELETE_INCLUDE";
  bool first_edit = false;
  Disposition disposition = Disposition::kWritten;
  std::string out;
  auto put = [&out](const std::string& text) {
    out += text;
    out += "\r\n";
  };

  for (const auto& original : lines) {
    std::string line = original;
    const bool examine = known && !(one && first_edit);
    if (examine) {
      if (region) {
        if (disposition == Disposition::kInsideRegion) {
          if (Match(line, p_endsearch) != std::string::npos) {
            p_result = "Y";
            first_edit = true;
            disposition = p_command == "DELETE_BETWEEN" ? Disposition::kWritten : Disposition::kNotWritten;
          } else {
            continue;  // dropped inside the region
          }
        } else if (Match(line, p_search) != std::string::npos) {
          // The opening line: its closing text, if any, does not close it.
          if (p_command == "DELETE_BETWEEN") put(line);
          disposition = Disposition::kInsideRegion;
          continue;
        }
      } else {
        std::size_t pos = Match(line, p_search);
        if (pos != std::string::npos) {
          p_result = "Y";
          first_edit = true;
          if (p_command == "INSERT_BEFORE") {
            put(p_value);
          } else if (p_command == "INSERT_AFTER") {
            put(line);
            put(p_value);
            disposition = Disposition::kNotWritten;
          } else if (p_command == "REPL_ENDOF_LINE") {
            line = line.substr(0, pos + p_search.size()) + p_value;
          } else if (p_command == "REPL_STRING") {
            line = line.substr(0, pos) + p_value + line.substr(pos + p_search.size());
          } else if (p_command == "REPL_LINE") {
            line = p_value;
          } else if (p_command == "DELETE_LINE") {
            disposition = Disposition::kNotWritten;
          }
        }
      }
    }
    if (disposition == Disposition::kWritten) put(line);
    if (disposition != Disposition::kInsideRegion) disposition = Disposition::kWritten;
  }
  // A region never closed: the lines after its opening line are dropped and
  // the result is "N", so the input is not replaced, even where an earlier
  // region was closed.
  if (disposition == Disposition::kInsideRegion) p_result = "N";

  const bool written = WriteAll(work.fd(), out) && work.Sync();
  // Closed under its own name, where the steps below find it; a work file
  // whose write failed stays there too, with what was written of it.
  const bool closed = work.Commit(workfile.string());
  if (!written || !closed) {
    p_result = "P";
    return;
  }
  if (p_result != "Y") return;

  const fs::path newname = NativeFile(p_newname);
  if (p_replace == "Y") {
    if (newname == infile || SameFile(newname, infile)) {
      // One step: the input is replaced, never missing.
      if (::rename(workfile.c_str(), newname.c_str()) != 0) p_result = "O";
      return;
    }
    if (!RenameNoReplace(workfile, newname)) {
      p_result = "O";
      return;
    }
    std::error_code ec;
    if (!fs::remove(infile, ec)) p_result = "O";
    return;
  }
  if (!RenameNoReplace(workfile, newname)) p_result = "O";
}

}  // namespace project_files
