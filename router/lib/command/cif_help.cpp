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
// The width of a title slot in the topic lists.
constexpr size_t kTitleSlot = 16;

// The library as read from its file, before it is kept.
struct Library {
  std::vector<list_element_t> list;
  std::vector<std::string> main_text;
  size_t base = 0;
};

// The library of the process, read by its first HELP: the topics (element 0
// is the first top-level topic), the main text, and the whole file with the
// offset that the topics' text positions count from.
std::vector<list_element_t> help_list_element;
std::vector<std::string> main_text;
std::string help_library_bytes;
size_t help_text_base = 0;
bool help_index_created = false;
char g_help_library_name[256] = "";

// The answer typed at the paging prompt, when it was not empty: it stops
// the output and is the next input of the dialogue.
std::string g_interm_input;

void Keep(std::string bytes, Library lib) {
  help_list_element = std::move(lib.list);
  main_text = std::move(lib.main_text);
  help_library_bytes = std::move(bytes);
  help_text_base = lib.base;
  help_index_created = true;
}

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
  for (long i = 0; i + 1 < elements; ++i) {
    if (!NextRecord(bytes, at, rec)) return QBX_STS_HLBNCPTBL;
    list_element_t e{};
    if (std::sscanf(rec.c_str(), "%d%d%d%79s%ld%d", &e.help_lev, &e.same_lev, &e.down_lev, e.title, &e.text_pos,
                    &e.text_length) != 6)
      return QBX_STS_HLBNCPTBL;
    lib.list.push_back(e);
  }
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

const list_element_t& Topic(int t) { return help_list_element[static_cast<size_t>(t)]; }

// One HELP command over the library of the process.
class Dialogue {
 public:
  Dialogue(cifhelp_input_t in, cifhelp_output_t out, int lines, int cols)
      : in_(in), out_(out), MaxLines(lines), MaxCols(cols < 16 ? 16 : cols), MaxTabCols(MaxCols / 16 + 1) {}

  void Run(const std::string& input) {
    g_interm_input.clear();
    pending_ = Words(input);
    if (pending_.empty()) {
      if (main_text.empty()) {
        Line("\nHELP\n\n");
        Line("  The HELP command\n");
      } else {
        for (const std::string& line : main_text) Line(line + "\n");
      }
    }
    // Again and again, until an answer at the top is empty or the dialogue
    // ended.
    while (!ended_ && cifhelp__process_input(0, -1)) {
    }
  }

 private:
  // Whether output is stopped: by an answer at the paging prompt, or because
  // the dialogue ended.
  bool Interrupted() const { return ended_ || !g_interm_input.empty(); }

  // Writes text a line at a time, counting each line for paging as it
  // ends: a page that fills inside the text asks before the rest is
  // written, and an answer there stops the rest. Nothing while the output
  // is stopped.
  void Line(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && !Interrupted()) {
      const size_t nl = text.find('\n', at);
      const size_t next = nl == std::string::npos ? text.size() : nl + 1;
      Write(text.substr(at, next - at));
      at = next;
      if (nl != std::string::npos) cifhelp__check_screen_full();
    }
  }
  void Write(const std::string& text) { out_(text.c_str()); }

  void cifhelp__check_screen_full() {
    if (Interrupted() || MaxLines <= 2) return;
    if (++page_lines_ < MaxLines - 2) return;
    page_lines_ = 0;
    char go_on[100];
    if (!Ask("\n Press RETURN to continue ... ", go_on, sizeof go_on)) return;
    std::string answer = go_on;
    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    if (!answer.empty()) g_interm_input = answer;
  }

  // False at the end of the input, with the buffer empty. No answer while
  // the input level was asked to end (the operator's interrupt) ends the
  // whole dialogue: no prompt is shown again and no more text is written.
  bool Ask(const std::string& prompt, char* buf, size_t size) {
    buf[0] = '\0';
    if (in_(prompt.c_str(), buf, size) != 1) {
      buf[0] = '\0';
      if (g_TIO_curr_redir && g_TIO_curr_redir->exit_requested) ended_ = true;
      return false;
    }
    buf[size - 1] = '\0';
    return true;
  }

  // An answer at the paging prompt becomes the words to go on with.
  void TakeInterruption() {
    if (g_interm_input.empty()) return;
    pending_ = Words(g_interm_input);
    g_interm_input.clear();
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

  static int cifhelp__search_for_topic(const std::string& word, int first) {
    for (int t = first; t != -1; t = Topic(t).same_lev)
      if (Matches(Topic(t).title, word)) return t;
    return -1;
  }

  // Puts a title into the next free slot of the list's line; a title longer
  // than a slot takes as many slots as it covers, and one that would pass
  // the screen width, or finds the slots used up, starts the next line.
  void cifhelp__get_title(const std::string& title, std::string& line, size_t& slots) {
    const size_t col = 2 + slots * kTitleSlot;
    if (slots > 0 && (slots >= static_cast<size_t>(MaxTabCols) || col + title.size() > static_cast<size_t>(MaxCols))) {
      Line(line + "\n");
      line = "  ";
      slots = 0;
    }
    line.append(2 + slots * kTitleSlot - line.size(), ' ');
    line += title;
    slots += title.size() / kTitleSlot + 1;
  }

  void cifhelp__get_additional_info(int first) {
    if (first == -1) return;
    Line("  Additional information available:\n");
    std::string line = "  ";
    size_t slots = 0;
    for (int t = first; t != -1; t = Topic(t).same_lev) cifhelp__get_title(Topic(t).title, line, slots);
    Line(line + "\n");
  }

  void cifhelp__write_topic() {
    Line("\n");
    size_t indent = 0;
    for (const std::string& w : path_) {
      Line(std::string(indent * 2, ' ') + w + "\n");
      ++indent;
    }
    Line("\n");
  }

  void cifhelp__output_text_block(const list_element_t& e) {
    Line(std::string(path_.size() * 2, ' ') + e.title + "\n\n");
    size_t at = help_text_base + static_cast<size_t>(e.text_pos);
    size_t end = at + static_cast<size_t>(e.text_length);
    while (at < end && !Interrupted()) {
      size_t nul = help_library_bytes.find('\0', at);
      if (nul == std::string::npos || nul >= end) nul = end;
      Line(help_library_bytes.substr(at, nul - at) + "\n");
      at = nul + 1;
    }
    Line("\n");
  }

  // One level of the dialogue; false when its answer was empty.
  bool cifhelp__process_input(int level, int topic) {
    int first = level == 0 ? (help_list_element.empty() ? -1 : 0) : Topic(topic).down_lev;
    for (int round = 0;; ++round) {
      if (ended_) return false;
      TakeInterruption();
      if (pending_.empty()) {
        if (round == 0) cifhelp__get_additional_info(first);
        if (ended_) return false;
        // An answer at the paging prompt of the list goes on from here.
        TakeInterruption();
      }
      if (pending_.empty()) {
        std::string prompt = level == 0 ? "\nTopic? " : "\n" + Path() + " Subtopic? ";
        page_lines_ = 0;
        char answer[256];
        Ask(prompt, answer, sizeof answer);
        pending_ = Words(answer);
        if (pending_.empty()) return false;
      }
      std::string word = pending_.front();
      pending_.pop_front();
      if (word == "?") {
        cifhelp__get_additional_info(first);
        continue;
      }
      int m = cifhelp__search_for_topic(word, first);
      if (m == -1) {
        Line("\nSorry, no documentation on " + Path() + " " + Upper(word) + "\n\n");
        pending_.clear();
        cifhelp__get_additional_info(first);
        continue;
      }
      const list_element_t& match = Topic(m);
      int shown = 0;
      if (pending_.empty()) {
        cifhelp__write_topic();
        if (Upper(match.title) != "QUALIFIERS") {
          for (int t = m; t != -1 && !Interrupted(); t = Topic(t).same_lev)
            if (Matches(Topic(t).title, word)) {
              cifhelp__output_text_block(Topic(t));
              ++shown;
            }
        } else {
          for (int t = match.same_lev; t != -1 && !Interrupted(); t = Topic(t).same_lev)
            if (Topic(t).title[0] == '/') {
              cifhelp__output_text_block(Topic(t));
              ++shown;
            }
        }
      }
      // Also after a text cut short at the paging prompt: the answer is then
      // looked up among the subtopics.
      if (match.down_lev != -1 && shown <= 1) {
        path_.push_back(match.title);
        cifhelp__process_input(level + 1, m);
        path_.pop_back();
      }
    }
  }

  cifhelp_input_t in_;
  cifhelp_output_t out_;
  int MaxLines;
  int MaxCols;
  int MaxTabCols;
  std::deque<std::string> pending_;
  std::vector<std::string> path_;
  int page_lines_ = 0;
  bool ended_ = false;
};

// Answers come from the operator at a terminal only: from a command file or
// a pipe, HELP writes the whole text asked for and takes no further line,
// which is the next command.
int cifhelp__get_input_line(const char* cifhelp_prompt_string, char* cifhelp_inpbuf, size_t cifhelp_inpbufsize) {
  if (!tio_input_is_terminal()) return -1;
  if (cifhelp_prompt_string[0] == '\n') cif_terminal_write("\n");
  const char* p = cifhelp_prompt_string[0] == '\n' ? cifhelp_prompt_string + 1 : cifhelp_prompt_string;
  int r = tio_read_composed_line(cifhelp_inpbuf, cifhelp_inpbufsize, p);
  // An answer longer than a line may be is taken as far as it was kept.
  if (r == TIO_LINE_TOO_LONG) r = 1;
  if (r != 1) return r;
  if (cifhelp_inpbuf[0] == '\0' && cifhelp_inpbufsize >= 2) std::snprintf(cifhelp_inpbuf, cifhelp_inpbufsize, "\n");
  return 1;
}

void cifhelp__write_output_line(const char* cifhelp_output_line) { cif_terminal_write(cifhelp_output_line); }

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
  Keep(std::move(bytes), std::move(lib));
  return QBX_STS_OK;
}

}  // namespace

extern "C" {

const char* cifhelp_library_name(void) { return g_help_library_name; }

void cifhelp_forget(void) {
  Keep(std::string(), Library());
  help_index_created = false;
  g_help_library_name[0] = '\0';
}

qbx_status_t cifhelp_load_bytes(const char* data, size_t size) {
  std::string bytes(data, size);
  Library lib;
  qbx_status_t sts = Load(bytes, lib);
  if (sts != QBX_STS_OK) return sts;
  Keep(std::move(bytes), std::move(lib));
  return QBX_STS_OK;
}

qbx_status_t cifhelp_provide_help(const char* cmdlin_input, cifhelp_input_t get_input_line,
                                  cifhelp_output_t write_output_line, int num_of_lin, int num_of_col) {
  qbx_status_t sts = cifhelp__open_helpfile();
  if (sts != QBX_STS_OK) return sts;
  Dialogue(get_input_line, write_output_line, num_of_lin, num_of_col).Run(cmdlin_input ? cmdlin_input : "");
  return QBX_STS_OK;
}

qbx_status_t cifhelp_help(const char* cmdlin_input, int num_of_lines, int num_of_cols) {
  return cifhelp_provide_help(cmdlin_input, cifhelp__get_input_line, cifhelp__write_output_line, num_of_lines,
                              num_of_cols);
}

}  // extern "C"
