// The kernel's terminal service: the input levels and where output goes,
// the raw input, the screen functions and the virtual screen.
#include "router/lib/kernel/knl_tio.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <string>

#include "platform/base/files.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/rdm.h"

extern "C" {

char* VSCREEN = nullptr;
char* VSCREEN_ATTR = nullptr;
int g_VSCR_X = 0;
int g_VSCR_Y = 0;
int g_TIO_inited = 0;
int g_kp_appl_mode = 0;
int g_knltio_echo_enabled = 1;
int g_piped_to_rshd = 2;
int g_org_stdout_handle = -1;
int g_feeded_from_rsh = 0;
int g_ctrl_c_flag = 0;
int TIO_Ctrl_Z_exit_requested = 0;
int g_TIO_ROWS = 0;
int g_TIO_COLS = 0;
int g_curr_attribute = 0;
int old_attribute = 0;
_redir_info_* g_TIO_redir_list_root = nullptr;
_redir_info_* g_TIO_curr_redir = nullptr;

knltio_output_seq_t output_seq[KNLTIO_OUTPUT_SEQS] = {
    {"Screen-relative cursor motion  ", 0, "cm", "\x1b[%d;%dH", nullptr},
    {"Moves cursor down one line.    ", 1, "do", "\x1b[%dB", nullptr},
    {"Moves cursor left one space.   ", 2, "le", "\x1b[%dD", nullptr},
    {"Indicates nondestructive space ", 3, "nd", "\x1b[%dC", nullptr},
    {"Moves cursor up one line       ", 4, "up", "\x1b[%dA", nullptr},
    {"Put terminal in keypad-mode    ", 5, "ks", "\x1b[?1h", nullptr},
    {"Out of keypad-mode             ", 6, "ke", "\x1b[?1l", nullptr},
    {"Clear screen and home cursor   ", 7, "cl", "\x1b[H\x1b[J", nullptr},
    {"Clear to end of line           ", 8, "ce", "\x1b[K", nullptr},
    {"Home cursor                    ", 9, "ho", "\x1b[H", nullptr},
    {"Turn on blinking attribute     ", 10, "mb", "\x1b[5m", nullptr},
    {"Turn on bold attribute         ", 11, "md", "\x1b[1m", nullptr},
    {"Turn on reverse-video attribute", 12, "mr", "\x1b[7m", nullptr},
    {"Start underscore mode          ", 13, "us", "\x1b[4m", nullptr},
    {"End underscore mode            ", 14, "ue", "\x1b[24m", nullptr},
    {"Turn off all attributes        ", 15, "me", "\x1b[m", nullptr},
    {"Terminal initialization string ", 16, "is", "", nullptr},
    {"Reset terminal to sane modes   ", 17, "rs", "", nullptr},
};

}  // extern "C"

namespace {

constexpr int kRows = KNLTIO_VSCREEN_ROWS;
constexpr int kCols = KNLTIO_VSCREEN_COLS;

int update_flag = 1;
int temp_update_flag = 1;

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

char* Cell(char* block, int row, int col) { return block + row * kCols + col; }

void ClearRow(int row, int from) {
  std::memset(Cell(VSCREEN, row, from), ' ', static_cast<size_t>(kCols - from));
  std::memset(Cell(VSCREEN_ATTR, row, from), 0, static_cast<size_t>(kCols - from));
}

// A command file is operator text; one larger than this is refused when
// opened, and one that grows past it while read ends there.
constexpr size_t kInputFileMax = 64u << 20;

// The standard output: the program's own, or the file named for it.
FILE* g_std_out = nullptr;
FILE* StdOut() { return g_std_out ? g_std_out : stdout; }

char* CopyText(const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(rdm_malloc(env_sbs_knl, n));
  std::memcpy(copy, text, n);
  return copy;
}

void FreeText(char*& text) {
  if (text) rdm_free(env_sbs_knl, text);
  text = nullptr;
}

void SetStream(tio_IO_t& io, FILE* f, int dev_type) {
  io.file_ptr = f;
  io.filehandle = f ? fileno(f) : -1;
  io.is_it_a_tty = io.filehandle >= 0 && isatty(io.filehandle) ? 1 : 0;
  io.dev_type = dev_type;
}

_redir_info_* NewLevel() {
  auto* level = static_cast<_redir_info_*>(rdm_calloc(env_sbs_knl, sizeof(_redir_info_)));
  if (level) level->termio_data = static_cast<char*>(rdm_calloc(env_sbs_knl, 1));
  return level;
}

// The outermost level, on the standard streams; made once.
_redir_info_* Root() {
  if (g_TIO_redir_list_root) return g_TIO_redir_list_root;
  _redir_info_* root = NewLevel();
  if (!root) return nullptr;
  SetStream(root->in, stdin, 1);
  SetStream(root->out, StdOut(), 1);
  SetStream(root->err, stderr, 1);
  root->out.redirected = root->out.is_it_a_tty ? 0 : 1;
  root->piped_to_rshd = root->in.is_it_a_tty && root->out.is_it_a_tty && root->err.is_it_a_tty ? 0 : 1;
  g_TIO_redir_list_root = g_TIO_curr_redir = root;
  return root;
}

_redir_info_* Current() {
  Root();
  return g_TIO_curr_redir;
}

void SavePrompt(char*& saved, const char* prompt) {
  FreeText(saved);
  saved = CopyText(prompt ? prompt : "");
}

// The operator's interrupt ends the program at once.
void ctrl_c_han(int) {
  g_ctrl_c_flag = 1;
  _exit(0);
}

}  // namespace

extern "C" {

int test_for_rshd_piping(void) {
  if (g_piped_to_rshd == 2) {
    g_piped_to_rshd = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO) ? 0 : 1;
    g_org_stdout_handle = STDOUT_FILENO;
    g_feeded_from_rsh = g_piped_to_rshd;
  }
  return g_piped_to_rshd;
}

void knltio_set_ctrl_z_exit(int yes) { TIO_Ctrl_Z_exit_requested = yes; }

int knltio_get_ctrl_z_exit(void) { return TIO_Ctrl_Z_exit_requested; }

void knltio_Ctrl_Z(void) {
  knl_exit(1, "knltio_Ctrl_Z");
  knltio_set_ctrl_z_exit(1);
}

qbx_status_t knltio_open_tty(void*) { return QBX_STS_OK; }

qbx_status_t knltio_close_term(void) { return QBX_STS_OK; }

qbx_status_t knltio_init_term(int) {
  if (g_TIO_inited) return QBX_STS_OK;
  test_for_rshd_piping();
  Root();
  knltio_open_tty(g_TIO_curr_redir);
  signal(SIGINT, ctrl_c_han);
  return QBX_STS_OK;
}

void knltio__free_redir_info(_redir_info_* info) {
  if (!info) return;
  FreeText(info->in.fname);
  FreeText(info->out.fname);
  FreeText(info->err.fname);
  FreeText(info->termio_data);
  FreeText(info->prompt);
  rdm_free(env_sbs_knl, info);
}

qbx_status_t knltio_set_input(const char* filename, int verify, char* prompt, size_t prompt_size, int its_a_tty) {
  _redir_info_* current = Current();
  if (!current) return QBX_STS_TIOSYS_FAILURE;
  if (filename && *filename) {
    _redir_info_* level = NewLevel();
    if (!level) return QBX_STS_TIOSYS_FAILURE;
    if (strcasecmp(filename, "SYS$INPUT") == 0) {
      // The program's own input, read as a command file.
      level->in = g_TIO_redir_list_root->in;
      level->in.fname = nullptr;
    } else {
      FILE* f = platform::OpenRegularForReading(filename, kInputFileMax);
      if (!f) {
        knltio__free_redir_info(level);
        return QBX_STS_ERRACCFIL;
      }
      SetStream(level->in, f, 0);
      level->in.fname = CopyText(filename);
    }
    level->out = current->out;
    level->out.fname = nullptr;  // the level above owns the file
    level->err = current->err;
    level->err.fname = nullptr;
    level->piped_to_rshd = current->piped_to_rshd;
    level->not_to_history = 1;
    level->verify = verify;
    SavePrompt(current->prompt, prompt);
    level->prv = current;
    current->nxt = level;
    g_TIO_curr_redir = level;
    return QBX_STS_OK;
  }
  if (!current->prv) {
    if (its_a_tty) return QBX_STS_TIOSYS_FAILURE;
    current->exit_requested = 1;
    return QBX_STS_OK;
  }
  if (current->in.fname && current->in.file_ptr) std::fclose(current->in.file_ptr);
  _redir_info_* previous = current->prv;
  previous->nxt = nullptr;
  g_TIO_curr_redir = previous;
  knltio__free_redir_info(current);
  if (prompt && prompt_size) std::snprintf(prompt, prompt_size, "%s", previous->prompt ? previous->prompt : "");
  return QBX_STS_OK;
}

qbx_status_t knltio_set_output(const char* filename) {
  _redir_info_* current = Current();
  if (!current) return QBX_STS_TIOSYS_FAILURE;
  // A file the output went to before is closed first, and the level echoes
  // as it did before it. Output that did not reach the file whole (a full
  // disk) is ERRACCFIL, once the standard output is back.
  qbx_status_t closed = QBX_STS_OK;
  if (current->out.fname) {
    FILE* f = current->out.file_ptr;
    const bool failed = std::ferror(f) != 0;
    if (std::fclose(f) != 0 || failed) closed = QBX_STS_ERRACCFIL;
    FreeText(current->out.fname);
    SetStream(current->out, StdOut(), 1);
    current->verify = current->verify_before_output;
  }
  if (!filename || !*filename || closed != QBX_STS_OK) return closed;
  // Written from its start, never through a link and only when it is a
  // regular file.
  const int fd = platform::OpenRegularForWriting(filename, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  FILE* f = fd < 0 ? nullptr : fdopen(fd, "w");
  if (!f) {
    if (fd >= 0) close(fd);
    return QBX_STS_ERRACCFIL;
  }
  SetStream(current->out, f, 0);
  current->out.fname = CopyText(filename);
  current->verify_before_output = current->verify;
  current->verify = 1;
  return QBX_STS_OK;
}

int knltio_feed_input(const char* filename) {
  _redir_info_* root = Root();
  FILE* f = root ? platform::OpenRegularForReading(filename, kInputFileMax) : nullptr;
  if (!f) return 0;
  SetStream(root->in, f, 0);
  FreeText(root->in.fname);
  root->in.fname = CopyText(filename);
  root->not_to_history = 1;
  return 1;
}

int knltio_feed_output(const char* filename) {
  _redir_info_* root = Root();
  const int fd = root ? platform::OpenRegularForWriting(filename, O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
  FILE* f = fd < 0 ? nullptr : fdopen(fd, "w");
  if (!f) {
    if (fd >= 0) close(fd);
    return 0;
  }
  g_std_out = f;
  for (_redir_info_* level = root; level; level = level->nxt)
    if (!level->out.fname) SetStream(level->out, f, 0);
  return 1;
}

int knltio_output_enabled(void) {
  if (g_cifmoni_compile_mode) return 0;
  if (g_piped_to_rshd == 1) return 1;
  if (!g_TIO_curr_redir) return 0;
  return g_knltio_echo_enabled;
}

void knltio_set_virtual_scr_only(int virtual_only) {
  if (_redir_info_* current = Current()) current->virtual_screen_only = virtual_only != 0;
}

int knltio_to_virtual_scr_only(void) { return g_TIO_curr_redir ? g_TIO_curr_redir->virtual_screen_only : 0; }

FILE* knltio_input_stream(void) {
  _redir_info_* current = Current();
  return current ? current->in.file_ptr : stdin;
}

FILE* knltio_output_stream(void) {
  _redir_info_* current = Current();
  return current ? current->out.file_ptr : StdOut();
}

int knltio_output_isatty(void) {
  FILE* f = knltio_output_stream();
  return f && fileno(f) >= 0 && isatty(fileno(f)) ? 1 : 0;
}

int knltio_input_isatty(void) {
  FILE* f = knltio_input_stream();
  return f && fileno(f) >= 0 && isatty(fileno(f)) ? 1 : 0;
}

void knltio_put_str(const char* str) {
  if (!str || !*str) return;
  if (test_for_rshd_piping() == 1 && knltio_to_virtual_scr_only()) return;
  FILE* f = knltio_output_stream();
  std::fputs(str, f);
  std::fflush(f);
}

void knltio_put_char(int ch) {
  FILE* f = knltio_output_stream();
  std::fputc(ch & 0xFF, f);
  std::fflush(f);
}

int knltio_repaint_line_enabled(void) { return 1; }

void knltio_repaint_line(void) {
  KNL_DIE("QBX\\knltio_repaint_line() - shouldn't be executing this");
}

void knltio_update_visible_screen(void) {}

void knltio_set_monitor_mode(void) {}

void knltio_do_history(char* l_part, char* g_recalled_line, const char* hist_ptr, size_t size) {
  if (!size) return;
  if (!hist_ptr) hist_ptr = "";
  if (l_part) std::snprintf(l_part, size, "%s", hist_ptr);
  if (g_recalled_line) std::snprintf(g_recalled_line, size, "%s", hist_ptr);
}

const char* knltio_wait(void (*send_text_reply)(const char* text)) {
  static const char kAnswer[] = "command not implemented\n";
  if (send_text_reply)
    send_text_reply(kAnswer);
  else
    knltio_put_str(kAnswer);
  return kAnswer;
}

int knltio_read_something(char* in_buf, int buf_size) {
  FILE* in = knltio_input_stream();
  if (!in_buf || buf_size < 1 || !in) return -1;
  if (!knltio_input_isatty()) {
    const int c = std::fgetc(in);
    if (c == EOF) return -1;
    in_buf[0] = static_cast<char>(c);
    return 1;
  }
  // The terminal: what the next key gives, a byte at a time.
  for (;;) {
    const ssize_t n = read(fileno(in), in_buf, 1);
    if (n == 1) return 1;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

knltio_output_seq_t* knltio__get_output_seq_ptr(int esc_func) {
  if (esc_func < 0 || esc_func >= KNLTIO_OUTPUT_SEQS || output_seq[esc_func].output_seq_enum != esc_func)
    return nullptr;
  return &output_seq[esc_func];
}

const char* knltio__seq_in_force(int esc_func) {
  const knltio_output_seq_t* row = knltio__get_output_seq_ptr(esc_func);
  if (!row) return "";
  return row->termcap_esc_seq ? row->termcap_esc_seq : row->std_esc_seq;
}

const char* knltio__esc_seq_text(int esc_func, int arg1, int arg2) {
  static std::string text;
  const std::string seq = knltio__seq_in_force(esc_func);
  text.clear();
  // A cursor move whose sequence takes no count moves one place: it is
  // repeated for a count, which a screen row bounds.
  if (esc_func >= 1 && esc_func <= 4 && seq.find("%d") == std::string::npos) {
    for (int n = Clamp(arg1, 1, kCols); n > 0; --n) text += seq;
    return text.c_str();
  }
  int which = 0;
  for (size_t i = 0; i < seq.size(); ++i) {
    if (seq[i] == '%' && i + 1 < seq.size() && seq[i + 1] == 'd') {
      text += std::to_string(which++ == 0 ? arg1 : arg2);
      ++i;
    } else {
      text += seq[i];
    }
  }
  return text.c_str();
}

void knltio_put_console_seq(const char* seq) {
  if (!seq || !*seq || !isatty(STDOUT_FILENO)) return;
  std::fputs(seq, stdout);
  std::fflush(stdout);
}

int knltio_write_esc_seq(int esc_func, int arg1, int arg2) {
  if (knltio_to_virtual_scr_only()) return 1;
  knltio_put_console_seq(knltio__esc_seq_text(esc_func, arg1, arg2));
  switch (esc_func) {
    case 10: g_curr_attribute |= 4; break;
    case 11: g_curr_attribute |= 2; break;
    case 12: g_curr_attribute |= 1; break;
    case 13: g_curr_attribute |= 8; break;
    case 15: g_curr_attribute = 0; break;
    default: break;
  }
  return 0;
}

void knltio_put_char_incl_attr(int ch, int attr) {
  if (attr != old_attribute) {
    if (attr == 0) knltio_write_esc_seq(15, 0, 0);
    if (attr & 4) knltio_write_esc_seq(10, 0, 0);
    if (attr & 2) knltio_write_esc_seq(11, 0, 0);
    if (attr & 1) knltio_write_esc_seq(12, 0, 0);
    if (attr & 8) knltio_write_esc_seq(13, 0, 0);
    old_attribute = attr;
  }
  knltio_put_char(ch);
}

int knltio_get_rows_and_cols(int* rows, int* cols) {
  int r = 32, c = 132;
  struct winsize ws {};
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row && ws.ws_col) {
    r = ws.ws_row;
    c = ws.ws_col;
  }
  if (rows) *rows = r;
  if (cols) *cols = c;
  if (r == g_TIO_ROWS && c == g_TIO_COLS) return 0;
  g_TIO_ROWS = r;
  g_TIO_COLS = c;
  return 1;
}

}  // extern "C"

extern "C" void knltio_update_VSCREEN(int ch, int arg1, int arg2) {
  if (!VSCREEN || !VSCREEN_ATTR) return;
  if (!update_flag || !temp_update_flag) {
    if (ch == KNLTIO_VSCR_RESUME) update_flag = 1;
    if (ch == KNLTIO_VSCR_RESUME_TEMP) temp_update_flag = 1;
    return;
  }
  // A cursor set from outside is brought back onto the screen first.
  g_VSCR_X = Clamp(g_VSCR_X, 0, kCols - 1);
  g_VSCR_Y = Clamp(g_VSCR_Y, 0, kRows - 1);
  switch (ch) {
    case KNLTIO_VSCR_ERASE_TO_END:
      ClearRow(g_VSCR_Y, g_VSCR_X);
      return;
    case 7:
    case 8:
      return;
    case KNLTIO_VSCR_LINE_FEED:
      g_VSCR_X = 0;
      if (g_VSCR_Y < kRows - 1) {
        ++g_VSCR_Y;
        return;
      }
      std::memmove(VSCREEN, VSCREEN + kCols, static_cast<size_t>((kRows - 1) * kCols));
      std::memmove(VSCREEN_ATTR, VSCREEN_ATTR + kCols, static_cast<size_t>((kRows - 1) * kCols));
      ClearRow(kRows - 1, 0);
      return;
    case KNLTIO_VSCR_RETURN:
      g_VSCR_X = 0;
      return;
    case KNLTIO_VSCR_SUSPEND:
      update_flag = 0;
      return;
    case KNLTIO_VSCR_SUSPEND_TEMP:
      temp_update_flag = 0;
      return;
    case KNLTIO_VSCR_RESUME:
    case KNLTIO_VSCR_RESUME_TEMP:
      return;
    case KNLTIO_VSCR_CURSOR_TO:
      g_VSCR_Y = Clamp(arg1 - 1, 0, kRows - 1);
      g_VSCR_X = Clamp(arg2 - 1, 0, kCols - 1);
      return;
    case KNLTIO_VSCR_COLUMN:
      g_VSCR_X = Clamp(arg1, 0, kCols - 1);
      return;
    case KNLTIO_VSCR_COLUMN_BY:
      g_VSCR_X = Clamp(g_VSCR_X + arg1, 0, kCols - 1);
      return;
    case KNLTIO_VSCR_CLEAR:
      std::memset(VSCREEN, ' ', static_cast<size_t>(kRows * kCols));
      std::memset(VSCREEN_ATTR, 0, static_cast<size_t>(kRows * kCols));
      g_VSCR_X = g_VSCR_Y = 0;
      return;
    default:
      break;
  }
  // A character: stored where the cursor was, unless the column would
  // reach the last one.
  if (g_VSCR_X + 1 >= kCols) {
    g_VSCR_X = kCols - 1;
    return;
  }
  *Cell(VSCREEN, g_VSCR_Y, g_VSCR_X) = static_cast<char>(ch & 0xFF);
  *Cell(VSCREEN_ATTR, g_VSCR_Y, g_VSCR_X) = static_cast<char>(arg1 & 0xFF);
  ++g_VSCR_X;
}
