// The screen side of the terminal layer: the virtual screen, the command
// and monitor windows, field writes, batches, repaints and screen dumps.
#include "router/lib/command/tio_screen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/files.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/tio.h"
#include "router/lib/command/tio_edit.h"
#include "router/lib/command/tio_termcap.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_tio.h"

namespace {

constexpr int kRows = TIO_VSCREEN_ROWS;
constexpr int kCols = TIO_VSCREEN_COLS;

static_assert(kRows == KNLTIO_VSCREEN_ROWS && kCols == KNLTIO_VSCREEN_COLS, "the kernel's virtual screen");

// The virtual screen is the kernel's; its blocks are allocated here, and
// every change goes through the kernel's update. Kept here: the cursor
// saved by ESC 7 and the attribute in force for plain writes.
struct VScreen {
  char text_block[KNLTIO_VSCREEN_SIZE];
  char attr_block[KNLTIO_VSCREEN_SIZE];
  int saved_x = 0, saved_y = 0;
  int attribute = 0;  // in force for plain writes
  VScreen() {
    VSCREEN = text_block;
    VSCREEN_ATTR = attr_block;
    Clear();
  }
  static void Update(int ch, int arg1 = 0, int arg2 = 0) { knltio_update_VSCREEN(ch, arg1, arg2); }
  void Clear() { Update(KNLTIO_VSCR_CLEAR); }
  void EraseToEnd() { Update(KNLTIO_VSCR_ERASE_TO_END); }
  void LineFeed() { Update(KNLTIO_VSCR_LINE_FEED); }
  // One character of `n` bytes; a row takes at most kCols - 1 cells, and a
  // character that does not fit whole is dropped whole. A control byte,
  // which the kernel would take for a cursor code, is kept as a blank.
  void Put(const char* bytes, int n, int a) {
    if (g_VSCR_X + n > kCols - 1) {
      Update(KNLTIO_VSCR_COLUMN, kCols - 1);
      return;
    }
    for (int i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      Update(c < 0x20 ? ' ' : c, a);
    }
  }
  void MoveTo(int row, int col) { Update(KNLTIO_VSCR_CURSOR_TO, row, col); }  // 1-based
  void MoveBy(int columns) { Update(KNLTIO_VSCR_COLUMN_BY, columns); }
  void Return() { Update(KNLTIO_VSCR_RETURN); }
  int x() const { return g_VSCR_X; }
  int y() const { return g_VSCR_Y; }
  const char* Row(int row) const { return VSCREEN + row * kCols; }
  unsigned char Attr(int row, int col) const { return static_cast<unsigned char>(VSCREEN_ATTR[row * kCols + col]); }
};

VScreen g_vs;

// The window: 0 the command window, 1 the monitor window.
int g_mode = 0;
int g_scroll_x = 0, g_scroll_y = 0;
bool g_window_virtual_only = false;  // as the monitor window was selected
bool g_batch_update = false;
std::string g_batch;
std::string g_print_file;

// The length of the UTF-8 character that begins with `c` (1 for any other
// byte), at most `left`.
int CharLength(unsigned char c, size_t left) {
  int n = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? (c < 0xF0 ? 3 : 1) : c >= 0xC0 ? 2 : 1;
  return static_cast<size_t>(n) > left ? static_cast<int>(left) : n;
}

// The first `n` bytes of `text`, without a UTF-8 character cut apart.
std::string Cut(const std::string& text, int n) {
  if (n <= 0) return "";
  size_t end = static_cast<size_t>(n);
  if (end >= text.size()) return text;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

int SgrAttribute(int current, const std::string& params) {
  if (params.empty()) return 0;
  int a = current;
  size_t at = 0;
  while (at <= params.size()) {
    size_t semi = params.find(';', at);
    std::string p = params.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
    int v = p.empty() ? 0 : std::atoi(p.c_str());
    switch (v) {
      case 0: a = 0; break;
      case 1: a |= TIO_ATTR_BOLD; break;
      case 4: a |= TIO_ATTR_UNDERLINE; break;
      case 5: a |= TIO_ATTR_BLINK; break;
      case 7: a |= TIO_ATTR_REVERSE; break;
      case 24: a &= ~TIO_ATTR_UNDERLINE; break;
      default: break;
    }
    if (semi == std::string::npos) break;
    at = semi + 1;
  }
  return a;
}

// Follows terminal bytes on the virtual screen. Every step consumes at
// least one byte, so the cost is linear in the input.
void Feed(const char* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0x1b) {
      if (i + 1 >= n) return;
      char k = s[i + 1];
      if (k == '7' || k == '8') {
        if (k == '7') {
          g_vs.saved_x = g_vs.x();
          g_vs.saved_y = g_vs.y();
        } else {
          g_vs.MoveTo(g_vs.saved_y + 1, g_vs.saved_x + 1);
        }
        i += 2;
        continue;
      }
      if (k != '[') {
        i += 2;
        continue;
      }
      size_t j = i + 2;
      std::string params;
      while (j < n && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';' || s[j] == '?')) {
        if (params.size() < 32) params += s[j];
        ++j;
      }
      if (j >= n) return;
      const char final_byte = s[j];
      const int count = params.empty() || params[0] == '?' ? 1 : std::max(1, std::atoi(params.c_str()));
      switch (final_byte) {
        case 'H': {
          int row = 1, col = 1;
          if (!params.empty() && params[0] != '?') {
            row = std::atoi(params.c_str());
            size_t semi = params.find(';');
            if (semi != std::string::npos) col = std::atoi(params.c_str() + semi + 1);
          }
          g_vs.MoveTo(row, col);
          break;
        }
        case 'J': g_vs.Clear(); break;
        case 'K': g_vs.EraseToEnd(); break;
        case 'C': g_vs.MoveBy(count); break;
        case 'D': g_vs.MoveBy(-count); break;
        case 'm': g_vs.attribute = SgrAttribute(g_vs.attribute, params); break;
        default: break;
      }
      i = j + 1;
      continue;
    }
    if (c == '\n') {
      g_vs.LineFeed();
    } else if (c == '\r') {
      g_vs.Return();
    } else if (c == '\b') {
      g_vs.MoveBy(-1);
    } else if (c >= 0x20) {
      int len = CharLength(c, n - i);
      g_vs.Put(s + i, len, g_vs.attribute);
      i += static_cast<size_t>(len);
      continue;
    }
    ++i;
  }
}

// The length of the terminal sequence at the start of `s` (an escape
// character, then for a control sequence its parameters and final byte,
// else one byte).
size_t SequenceLength(const std::string& s, size_t at) {
  size_t j = at + 1;
  if (j < s.size() && s[j] == '[') {
    for (++j; j < s.size() && s[j] >= 0x20 && s[j] <= 0x3F; ++j) {
    }
  }
  return std::min(j + 1, s.size()) - at;
}

// Bytes for the terminal only; kept while a batch is in progress. When the
// output goes to a file or a pipe, the file gets the text and the terminal
// the sequences.
void Terminal(const std::string& bytes) {
  if (knltio_to_virtual_scr_only() || bytes.empty()) return;
  if (g_batch_update) {
    g_batch += bytes;
    return;
  }
  if (knltio_output_isatty()) {
    tio_terminal_bytes(bytes.c_str());
    return;
  }
  for (size_t at = 0; at < bytes.size();) {
    const size_t esc = bytes.find('\x1b', at);
    if (esc != at) {
      tio_terminal_bytes(bytes.substr(at, esc - at).c_str());
      if (esc == std::string::npos) break;
    }
    const size_t n = SequenceLength(bytes, esc);
    knltio_put_console_seq(bytes.substr(esc, n).c_str());
    at = esc + n;
  }
}

std::string CursorTo(int row, int col) { return knltio__esc_seq_text(0, row, col); }

// A copy of the screen written whole, also while the output goes to the
// virtual screen only (a monitor whose output is no terminal).
void DumpToOutput(const std::string& text) {
  const int virtual_only = knltio_to_virtual_scr_only();
  knltio_set_virtual_scr_only(0);
  tio_terminal_bytes(text.c_str());
  knltio_set_virtual_scr_only(virtual_only);
}

// A screen function on its own: kept while a batch is in progress.
void ScreenFunction(int op, int first = 0, int second = 0) {
  if (knltio_to_virtual_scr_only()) return;
  if (g_batch_update) {
    g_batch += knltio__esc_seq_text(op, first, second);
    return;
  }
  knltio_write_esc_seq(op, first, second);
}

// An attribute switched by its screen function; the virtual screen follows.
void AttributeFunction(int op) {
  ScreenFunction(op);
  const std::string text = tio_termcap_operation(op);
  Feed(text.data(), text.size());
}

std::string Operation(int index) { return tio_termcap_operation(index); }

// The sequences that switch the attributes off and the bits on: bold,
// underline, blink, reverse.
std::string AttributeSequence(int attrs) {
  std::string out = Operation(15);
  if (attrs & TIO_ATTR_BOLD) out += Operation(11);
  if (attrs & TIO_ATTR_UNDERLINE) out += Operation(13);
  if (attrs & TIO_ATTR_BLINK) out += Operation(10);
  if (attrs & TIO_ATTR_REVERSE) out += Operation(12);
  return out;
}

std::string RowText(int row) {
  std::string line(g_vs.Row(row), kCols);
  size_t end = line.find_last_not_of(' ');
  return end == std::string::npos ? "" : line.substr(0, end + 1);
}

int LastUsedRow() {
  for (int r = kRows - 1; r >= 0; --r)
    if (!RowText(r).empty()) return r;
  return -1;
}

// Rows 1 to the last that is not blank, each with a line end.
std::string Dump() {
  std::string out;
  for (int r = 0, last = LastUsedRow(); r <= last; ++r) out += RowText(r) + "\n";
  return out;
}

bool AppendTo(int fd, const std::string& text) {
  size_t off = 0;
  while (off < text.size()) {
    ssize_t n = write(fd, text.data() + off, text.size() - off);
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

extern "C" {

void tio_vscreen_feed(const char* bytes, size_t length) {
  if (bytes) Feed(bytes, length);
}

void tio_put_string(const char* str) {
  if (!str) return;
  Terminal(str);
  Feed(str, std::strlen(str));
}

void tio_clrscr(void) {
  ScreenFunction(0, 1, 1);
  ScreenFunction(7);
  g_vs.Clear();
}

void tio_clreol(void) {
  ScreenFunction(8);
  g_vs.EraseToEnd();
}

void tio_ring_bell(void) { Terminal("\a"); }

void tio_put_char(char ch) {
  const char s[2] = {ch, '\0'};
  tio_put_string(s);
}

void tio_put_char_incl_attr(char ch, int attr) {
  knltio_put_char_incl_attr(static_cast<unsigned char>(ch), attr);
  const char s[2] = {ch, '\0'};
  const int plain = g_vs.attribute;
  g_vs.attribute = attr;
  Feed(s, 1);
  g_vs.attribute = plain;
}

void tio_put_string_incl_attr(const char* str, const char* attr_str) {
  if (!str || !attr_str) return;
  for (size_t i = 0; str[i]; ++i) tio_put_char_incl_attr(str[i], static_cast<unsigned char>(attr_str[i]));
}

void tio_put_string_scrolled(const char* str, const char* vscr_str) {
  if (str) Terminal(str);
  if (vscr_str) Feed(vscr_str, std::strlen(vscr_str));
}

void tio__attr_off(void) { AttributeFunction(15); }
void tio__bold_on(void) { AttributeFunction(11); }
void tio__blink_on(void) { AttributeFunction(10); }
void tio__reverse_on(void) { AttributeFunction(12); }
void tio__underline_on(void) { AttributeFunction(13); }

void tio__cursor_right(int moves) {
  if (moves <= 0) return;
  ScreenFunction(3, moves);
  g_vs.MoveBy(moves);
}

void tio__cursor_left(int moves) {
  if (moves <= 0) return;
  ScreenFunction(2, moves);
  g_vs.MoveBy(-moves);
}

void tio__put_cursor(int xpos) {
  Terminal("\r");
  g_vs.Return();
  tio__cursor_right(xpos);
}

void tio__write_shift_marker(char ch) {
  tio__reverse_on();
  tio__bold_on();
  tio_put_char(ch);
  tio__attr_off();
}

void tio__bell(void) { tio_ring_bell(); }

int tio_write_str(const char* str) {
  tio_put_string(str);
  return 1;
}

int tio_get_num_of_lines(void) {
  int rows = 0, cols = 0;
  tio_get_size(&rows, &cols);
  return rows;
}

int tio_get_num_of_cols(void) {
  int rows = 0, cols = 0;
  tio_get_size(&rows, &cols);
  return cols;
}

int tio_change_rendition(int, int, int, int, int) { return 1; }

int tio_write_str_XY(const char* str, int lin, int col) {
  std::string text = str ? str : "";
  int row = lin, column = col;
  if (g_mode == 1) {
    row = lin - g_scroll_y;
    column = col - g_scroll_x;
  }
  const int was_x = g_vs.x(), was_y = g_vs.y();
  std::string visible = text;
  if (column < 1) {
    size_t cut = static_cast<size_t>(1 - column);
    visible = cut >= visible.size() ? "" : visible.substr(cut);
    column = 1;
  }
  // What lies outside the terminal's window is not sent to it.
  int rows = 24, cols = 80;
  tio_get_size(&rows, &cols);
  if (row >= 1 && row <= rows && column <= cols) Terminal(CursorTo(row, column) + Cut(visible, cols - column + 1));
  g_vs.MoveTo(lin, col);
  // The whole text, in the attribute in force for the field.
  for (size_t i = 0; i < text.size();) {
    int len = CharLength(static_cast<unsigned char>(text[i]), text.size() - i);
    g_vs.Put(text.data() + i, len, g_vs.attribute);
    i += static_cast<size_t>(len);
  }
  // In developer mode both cursors go back to where the virtual one stood.
  if (tio_edit_developer_mode()) {
    g_vs.MoveTo(was_y + 1, was_x + 1);
    const int back_row = was_y + 1 - (g_mode == 1 ? g_scroll_y : 0);
    const int back_col = was_x + 1 - (g_mode == 1 ? g_scroll_x : 0);
    if (back_row >= 1 && back_row <= rows && back_col >= 1 && back_col <= cols) Terminal(CursorTo(back_row, back_col));
  }
  return 1;
}

int tio_put_chars(const char* str, int row, int col, int attrs) {
  if (!str || row < 1 || col < 1 || row >= kRows || col >= kCols) return 1;
  std::string text = str;
  const int cell_attr = attrs & ~TIO_ATTR_BLANK;
  if (attrs & TIO_ATTR_BLANK) text.assign(text.size(), ' ');
  // Already on the screen with the same attributes: nothing to write.
  if (!text.empty() && col - 1 + static_cast<int>(text.size()) <= kCols) {
    bool same = true;
    for (size_t i = 0; same && i < text.size(); ++i)
      same = g_vs.Row(row - 1)[col - 1 + static_cast<int>(i)] == text[i] &&
             g_vs.Attr(row - 1, col - 1 + static_cast<int>(i)) == cell_attr;
    if (same) return 1;
  }
  const bool change = cell_attr != g_vs.attribute;
  if (change) {
    Terminal(AttributeSequence(cell_attr));
    g_vs.attribute = cell_attr;
  }
  tio_write_str_XY(text.c_str(), row, col);
  if (change) {
    Terminal(Operation(15));
    g_vs.attribute = 0;
  }
  return 1;
}

int tio_begin_batch_update(void) {
  g_batch_update = true;
  return 1;
}

int tio_end_batch_update(void) {
  g_batch_update = false;
  std::string pending;
  pending.swap(g_batch);
  Terminal(pending);
  knltio_update_visible_screen();
  return 1;
}

int tio_set_cmd_mode(void) {
  g_mode = 0;
  g_window_virtual_only = false;
  knltio_set_virtual_scr_only(0);
  return 1;
}

int tio_set_mon_mode(int resume_mode, int virtual_only) {
  knltio_set_monitor_mode();
  if (g_mode == 0) {
    g_mode = 1;
    if (!resume_mode) g_scroll_x = g_scroll_y = 0;
  }
  g_window_virtual_only = virtual_only != 0;
  knltio_set_virtual_scr_only(g_window_virtual_only);
  return 1;
}

int tio_move_win(int y, int x) {
  g_scroll_x = x - 1;
  g_scroll_y = y - 1;
  return 1;
}

int tio_redraw_screen(void) {
  int rows = 24, cols = 80;
  tio_get_size(&rows, &cols);
  std::string out = CursorTo(1, 1) + Operation(7);
  const int first = std::max(0, g_vs.y() - rows + 1);
  for (int r = first; r <= g_vs.y(); ++r) {
    int end = static_cast<int>(RowText(r).size());
    // Blanks after the text that carry its last attribute stay (a bar in
    // reverse video made of blanks).
    if (end > 0 && g_vs.Attr(r, end - 1) != 0) {
      const unsigned char a = g_vs.Attr(r, end - 1);
      while (end < kCols && g_vs.Attr(r, end) == a) ++end;
    }
    out += Operation(15);
    int current = 0;
    for (int c = 0; c < end; ++c) {
      if (g_vs.Attr(r, c) != current) {
        current = g_vs.Attr(r, c);
        out += AttributeSequence(current);
      }
      out += g_vs.Row(r)[c];
    }
    if (current) out += Operation(15);
    if (r < g_vs.y()) out += "\n";
  }
  Terminal(out);
  return 1;
}

int tio_snapshot(const char* filename) {
  const std::string text = Dump() + "\f\n";
  if (!filename || !*filename) {
    DumpToOutput(text);
    return 1;
  }
  std::string name = filename;
  for (size_t at = name.find("%PID%"); at != std::string::npos; at = name.find("%PID%", at)) {
    const std::string pid = std::to_string(knl_get_my_pid());
    name.replace(at, 5, pid);
    at += pid.size();
  }
  // Appended to; never through a link, and only to a regular file.
  int fd = platform::OpenRegularForWriting(name.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (fd < 0) return 0;
  bool ok = AppendTo(fd, text);
  close(fd);
  return ok ? 1 : 0;
}

int tio_print_pasteboard(const char*) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/qbx_print_XXXXXX.tmp";
  std::string buf = path;
  int fd = mkstemps(buf.data(), 4);
  if (fd < 0) {
    g_print_file = path;
    return 0;
  }
  bool ok = AppendTo(fd, Dump() + "\f\n");
  close(fd);
  if (!ok) {
    unlink(buf.c_str());
    return 0;
  }
  g_print_file = buf;
  ERR_TRACE(env_sbs_cif, "screen printed to %s", buf.c_str());
  return 1;
}

const char* tio_print_file_name(void) { return g_print_file.c_str(); }

int tio_piped_to_rshd(void) { return test_for_rshd_piping(); }

void tio_prepare_dump_screen_to_rshd(void) {
  if (tio_piped_to_rshd()) knltio_set_virtual_scr_only(1);
}

void tio_dump_screen_to_rshd(void) {
  knltio_set_virtual_scr_only(g_window_virtual_only);
  if (!tio_piped_to_rshd()) return;
  // At least the first row, blank or not.
  std::string rows;
  for (int r = 0, last = std::max(LastUsedRow(), 0); r <= last; ++r) rows += RowText(r) + "\n";
  DumpToOutput("\n" + rows + "\n");
}

int tio_limit_g_count_if_piped(int g_count) { return g_count < 1 && tio_piped_to_rshd() ? 1 : g_count; }

const char* tio_vscreen_row(int row) {
  static std::string text;
  text = row >= 0 && row < kRows ? RowText(row) : "";
  return text.c_str();
}

int tio_vscreen_attr(int row, int col) {
  return row >= 0 && row < kRows && col >= 0 && col < kCols ? g_vs.Attr(row, col) : 0;
}

int tio_vscreen_cursor_row(void) { return g_vs.y(); }

void tio_screen_reset(void) {
  g_vs.Clear();
  g_vs.attribute = 0;
  old_attribute = 0;
  g_mode = 0;
  g_scroll_x = g_scroll_y = 0;
  g_window_virtual_only = false;
  knltio_set_virtual_scr_only(0);
  g_batch_update = false;
  g_batch.clear();
}

}  // extern "C"
