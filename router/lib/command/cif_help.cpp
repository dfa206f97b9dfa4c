// HELP: the help library's index, loaded once per process, and the topic
// dialogue with its paging. Nothing read from the library is trusted: every
// record, index link and text position is checked against the file.
#include "router/lib/command/cif_help.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/tio.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_tio.h"

namespace {

// Far above the shipped library; a bigger file is not a help library.
constexpr size_t kMaxHelpLibraryBytes = 16u << 20;

struct Library {
  std::vector<list_element_t> list;
  std::vector<std::string> main_text;
  std::string bytes;  // the whole file; texts are read from it
  size_t base = 0;
};

Library g_lib;
bool help_index_created = false;
char g_help_library_name[256] = "";

// The NUL-ended record at `at`; false when the file ends first.
bool NextRecord(const std::string& b, size_t& at, std::string& rec) {
  if (at >= b.size()) return false;
  size_t nul = b.find('\0', at);
  if (nul == std::string::npos) return false;
  rec.assign(b, at, nul - at);
  at = nul + 1;
  return true;
}

qbx_status_t Load(const std::string& bytes, Library& lib) {
  const size_t kIdent = std::strlen(CIFHELP_IDENT);
  if (bytes.size() < kIdent || bytes.compare(0, kIdent, CIFHELP_IDENT) != 0) return QBX_STS_HLBNCPTBL;
  size_t at = 0;
  std::string rec;
  if (!NextRecord(bytes, at, rec)) return QBX_STS_HLBNCPTBL;
  if (!NextRecord(bytes, at, rec)) return QBX_STS_HLBNCPTBL;
  int n1, n2, n3, main_size;
  long elements;
  char word[80];
  if (std::sscanf(rec.c_str(), "%d%d%d%79s%ld%d", &n1, &n2, &n3, word, &elements, &main_size) != 6 ||
      elements < 1 || main_size < 0 || static_cast<size_t>(main_size) > bytes.size() - at)
    return QBX_STS_HLBNCPTBL;
  size_t main_end = at + static_cast<size_t>(main_size);
  while (at < main_end) {
    if (!NextRecord(bytes, at, rec) || at > main_end) return QBX_STS_HLBNCPTBL;
    lib.main_text.push_back(rec);
  }
  size_t index_size = 0;
  for (long i = 0; i + 1 < elements; ++i) {
    size_t before = at;
    if (!NextRecord(bytes, at, rec)) return QBX_STS_HLBNCPTBL;
    index_size += at - before;
    list_element_t e{};
    if (std::sscanf(rec.c_str(), "%d%d%d%79s%ld%d", &e.help_lev, &e.same_lev, &e.down_lev, e.title, &e.text_pos,
                    &e.text_length) != 6)
      return QBX_STS_HLBNCPTBL;
    lib.list.push_back(e);
  }
  (void)index_size;
  // The base lies just behind the index, which is where `at` stands now.
  lib.base = at;
  const long count = static_cast<long>(lib.list.size());
  for (long i = 0; i < count; ++i) {
    const list_element_t& e = lib.list[static_cast<size_t>(i)];
    // Links point forward only, so that no walk can loop.
    if ((e.same_lev != -1 && (e.same_lev <= i || e.same_lev >= count)) ||
        (e.down_lev != -1 && (e.down_lev <= i || e.down_lev >= count)))
      return QBX_STS_HLBNCPTBL;
    if (e.text_pos < 0 || e.text_length < 0 || static_cast<size_t>(e.text_pos) > bytes.size() - lib.base ||
        static_cast<size_t>(e.text_length) > bytes.size() - lib.base - static_cast<size_t>(e.text_pos))
      return QBX_STS_HLBNCPTBL;
  }
  lib.bytes = bytes;
  return QBX_STS_OK;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::deque<std::string> Words(const std::string& text) {
  std::deque<std::string> out;
  std::istringstream in(text);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// One HELP command.
class Dialogue {
 public:
  Dialogue(const Library& lib, cifhelp_input_t in, cifhelp_output_t out, int lines, int cols)
      : lib_(lib), in_(in), out_(out), max_lines_(lines), max_cols_(cols < 16 ? 16 : cols) {
    max_tab_cols_ = max_cols_ / 16 + 1;
  }

  void Run(const std::string& input) {
    pending_ = Words(input);
    if (pending_.empty()) {
      if (lib_.main_text.empty()) {
        Write("\nHELP\n\n");
        Write("  The HELP command\n");
      } else {
        for (const std::string& line : lib_.main_text) Line(line + "\n");
      }
    }
    // Again and again, until an answer at the top is empty or the dialogue
    // ended.
    while (!ended_ && Level(0, -1)) {
    }
  }

 private:
  // Writes text, counting its lines for paging; nothing once the output
  // was interrupted by an answer at the paging prompt.
  void Line(const std::string& text) {
    if (interrupted_) return;
    Write(text);
    for (char c : text)
      if (c == '\n') CheckScreenFull();
  }
  void Write(const std::string& text) { out_(text.c_str()); }

  void CheckScreenFull() {
    if (interrupted_ || max_lines_ <= 2) return;
    if (++page_lines_ < max_lines_ - 2) return;
    page_lines_ = 0;
    std::string answer = Ask("\n Press RETURN to continue ... ");
    if (!answer.empty() && answer != "\n") {
      interrupted_ = true;
      pending_ = Words(answer);
    }
  }

  // Empty at the end of the input. No answer while the input level was
  // asked to end (the operator's interrupt) ends the whole dialogue: no
  // prompt is shown again and no more text is written.
  std::string Ask(const std::string& prompt) {
    char buf[256] = "";
    if (in_(prompt.c_str(), buf, sizeof buf) != 1) {
      if (g_TIO_curr_redir && g_TIO_curr_redir->exit_requested) ended_ = interrupted_ = true;
      return "";
    }
    buf[sizeof buf - 1] = '\0';
    return buf;
  }

  std::string Path() const {
    std::string p;
    for (const std::string& t : path_) p += (p.empty() ? "" : " ") + t;
    return p;
  }

  static bool Matches(const char* title, std::string word) {
    if (!word.empty() && word.back() == '*') word.pop_back();
    std::string t = Upper(title);
    return t.compare(0, word.size(), Upper(word)) == 0 && t.size() >= word.size();
  }

  int Search(const std::string& word, int first) const {
    for (int t = first; t != -1; t = lib_.list[static_cast<size_t>(t)].same_lev)
      if (Matches(lib_.list[static_cast<size_t>(t)].title, word)) return t;
    return -1;
  }

  void AdditionalInfo(int first) {
    if (first == -1) return;
    Line("  Additional information available:\n");
    std::string line = "  ";
    int slots = 0;
    for (int t = first; t != -1; t = lib_.list[static_cast<size_t>(t)].same_lev) {
      std::string title = lib_.list[static_cast<size_t>(t)].title;
      size_t col = 2 + static_cast<size_t>(slots) * 16;
      if (slots > 0 && (slots >= max_tab_cols_ || col + title.size() > static_cast<size_t>(max_cols_))) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        Line(line + "\n");
        line = "  ";
        slots = 0;
      }
      line += title;
      ++slots;
      size_t next = 2 + static_cast<size_t>(slots) * 16;
      if (line.size() < next) line.append(next - line.size(), ' ');
      else line += ' ';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    Line(line + "\n");
    Line("\n");
  }

  void WriteTopic() {
    Line("\n");
    size_t indent = 0;
    for (const std::string& w : path_) {
      Line(std::string(indent * 2, ' ') + w + "\n");
      ++indent;
    }
    Line("\n");
  }

  void OutputTextBlock(const list_element_t& e) {
    Line(std::string(path_.size() * 2, ' ') + e.title + "\n\n");
    size_t at = lib_.base + static_cast<size_t>(e.text_pos);
    size_t end = at + static_cast<size_t>(e.text_length);
    while (at < end && !interrupted_) {
      size_t nul = lib_.bytes.find('\0', at);
      if (nul == std::string::npos || nul >= end) nul = end;
      Line(lib_.bytes.substr(at, nul - at) + "\n");
      at = nul + 1;
    }
    Line("\n");
  }

  // One level of the dialogue; false when its answer was empty.
  bool Level(int level, int topic) {
    int first = level == 0 ? (lib_.list.empty() ? -1 : 0) : lib_.list[static_cast<size_t>(topic)].down_lev;
    for (int round = 0;; ++round) {
      if (ended_) return false;
      if (pending_.empty()) {
        interrupted_ = false;
        if (round == 0) AdditionalInfo(first);
        if (ended_) return false;
        std::string prompt = level == 0 ? "\nTopic? " : "\n" + Path() + " Subtopic? ";
        page_lines_ = 0;
        pending_ = Words(Ask(prompt));
        if (pending_.empty()) return false;
      }
      interrupted_ = false;
      std::string word = pending_.front();
      pending_.pop_front();
      if (word == "?") {
        AdditionalInfo(first);
        continue;
      }
      int m = Search(word, first);
      if (m == -1) {
        Line("\nSorry, no documentation on " + Path() + " " + Upper(word) + "\n\n");
        pending_.clear();
        AdditionalInfo(first);
        continue;
      }
      const list_element_t& match = lib_.list[static_cast<size_t>(m)];
      int shown = 0;
      if (pending_.empty()) {
        WriteTopic();
        if (Upper(match.title) != "QUALIFIERS") {
          for (int t = m; t != -1 && !interrupted_; t = lib_.list[static_cast<size_t>(t)].same_lev)
            if (Matches(lib_.list[static_cast<size_t>(t)].title, word)) {
              OutputTextBlock(lib_.list[static_cast<size_t>(t)]);
              ++shown;
            }
        } else {
          for (int t = match.same_lev; t != -1 && !interrupted_; t = lib_.list[static_cast<size_t>(t)].same_lev)
            if (lib_.list[static_cast<size_t>(t)].title[0] == '/') {
              OutputTextBlock(lib_.list[static_cast<size_t>(t)]);
              ++shown;
            }
        }
      }
      // A text cut short at the paging prompt leaves the answer to this level.
      if (match.down_lev != -1 && shown <= 1 && !interrupted_) {
        path_.push_back(match.title);
        Level(level + 1, m);
        path_.pop_back();
      }
    }
  }

  const Library& lib_;
  cifhelp_input_t in_;
  cifhelp_output_t out_;
  int max_lines_;
  int max_cols_;
  int max_tab_cols_;
  std::deque<std::string> pending_;
  std::vector<std::string> path_;
  int page_lines_ = 0;
  bool interrupted_ = false;
  bool ended_ = false;
};

// Answers come from the operator at a terminal only: from a command file or
// a pipe, HELP writes the whole text asked for and takes no further line,
// which is the next command.
int TerminalInput(const char* prompt, char* buf, size_t size) {
  if (!tio_input_is_terminal()) return -1;
  if (prompt[0] == '\n') cif_terminal_write("\n");
  const char* p = prompt[0] == '\n' ? prompt + 1 : prompt;
  int r = tio_read_composed_line(buf, size, p);
  // An answer longer than a line may be is taken as far as it was kept.
  if (r == TIO_LINE_TOO_LONG) r = 1;
  if (r != 1) return r;
  if (buf[0] == '\0' && size >= 2) std::snprintf(buf, size, "\n");
  return 1;
}

void TerminalOutput(const char* text) { cif_terminal_write(text); }

qbx_status_t cifhelp__open_helpfile() {
  if (help_index_created) return QBX_STS_OK;
  int found = knl_get_help_file_name(g_help_library_name, sizeof g_help_library_name);
  // Only a regular file is read, and only up to a bound: a folder, a device
  // or a pipe named as the help library is no help library.
  std::string bytes;
  if (found) {
    switch (platform::ReadRegularFile(g_help_library_name, kMaxHelpLibraryBytes, &bytes)) {
      case platform::ReadFileStatus::kOk: break;
      case platform::ReadFileStatus::kTooLarge: return QBX_STS_HLBNCPTBL;
      default: return QBX_STS_HLPNOTFND;
    }
  } else {
    // None found where it is looked for: the router's own file of that name.
    std::FILE* f = knl_open_qbx_file(g_help_library_name, "r");
    if (!f) return QBX_STS_HLPNOTFND;
    char chunk[65536];
    size_t n;
    while (bytes.size() <= kMaxHelpLibraryBytes && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
      bytes.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (bytes.size() > kMaxHelpLibraryBytes) return QBX_STS_HLBNCPTBL;
    if (failed) return QBX_STS_HLPNOTFND;
  }
  Library lib;
  qbx_status_t sts = Load(bytes, lib);
  if (sts != QBX_STS_OK) return sts;
  g_lib = std::move(lib);
  help_index_created = true;
  return QBX_STS_OK;
}

}  // namespace

extern "C" {

const char* cifhelp_library_name(void) { return g_help_library_name; }

void cifhelp_forget(void) {
  g_lib = Library();
  help_index_created = false;
  g_help_library_name[0] = '\0';
}

qbx_status_t cifhelp_load_bytes(const char* data, size_t size) {
  Library lib;
  qbx_status_t sts = Load(std::string(data, size), lib);
  if (sts != QBX_STS_OK) return sts;
  g_lib = std::move(lib);
  help_index_created = true;
  return QBX_STS_OK;
}

qbx_status_t cifhelp_provide_help(const char* cmdlin_input, cifhelp_input_t get_input_line,
                                  cifhelp_output_t write_output_line, int num_of_lin, int num_of_col) {
  qbx_status_t sts = cifhelp__open_helpfile();
  if (sts != QBX_STS_OK) return sts;
  Dialogue(g_lib, get_input_line, write_output_line, num_of_lin, num_of_col).Run(cmdlin_input ? cmdlin_input : "");
  return QBX_STS_OK;
}

qbx_status_t cifhelp_help(const char* cmdlin_input, int num_of_lines, int num_of_cols) {
  return cifhelp_provide_help(cmdlin_input, TerminalInput, TerminalOutput, num_of_lines, num_of_cols);
}

}  // extern "C"
