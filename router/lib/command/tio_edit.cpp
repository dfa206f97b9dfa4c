// The terminal line editor: the operator's terminal in raw mode, keys
// decoded from their escape sequences, editing in insert or overstrike mode,
// the GOLD prefix, key definitions, the command history and its file.
// The terminal's settings are restored on every way out, signals included.
#include "router/lib/command/tio_edit.h"
#include "router/lib/command/tio_mouse.h"
#include "router/lib/command/tio_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/tio.h"
#include "router/lib/command/tio_keys.h"
#include "router/lib/command/tio_termcap.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/knl_tio.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/utl.h"

struct tio_line_t {
  std::string left, right;
};

namespace {

// --- key definitions -------------------------------------------------------

// A copy of `text` in record memory.
char* RecordText(const char* text) {
  const size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(rdm_malloc(env_sbs_tio, n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

void FreeRecordText(char*& text) {
  if (text) rdm_free(env_sbs_tio, text);
  text = nullptr;
}

// The state group in force, "DEFAULT" until a key sets another and again
// after every line.
char* g_curr_state_group = nullptr;

void SetStateGroup(const char* group) {
  if (g_curr_state_group && std::strcmp(g_curr_state_group, group) == 0) return;
  FreeRecordText(g_curr_state_group);
  g_curr_state_group = RecordText(group);
}

const char* StateGroup() {
  if (!g_curr_state_group) SetStateGroup("DEFAULT");
  return g_curr_state_group ? g_curr_state_group : "DEFAULT";
}

// The row of a named key of the key table (a plain key, its GOLD variant,
// or GOLD with a letter), or null.
const input_seq_t* NamedKey(const std::string& label) {
  const input_seq_t* row = label.empty() ? nullptr : knltio_find_entry(TIO_FIND_LABEL, label.c_str());
  return row && ((row->ret_code >= 1 && row->ret_code <= 48) || (row->ret_code >= 62 && row->ret_code <= 135))
             ? row
             : nullptr;
}

// The key's code: its place in the key table.
int KeyCode(const std::string& label) {
  const input_seq_t* row = NamedKey(label);
  return row ? row->ret_code : 200;
}

// The text a key stands for in the current state group, if any.
bool ProgrammedText(const input_seq_t& key, std::string* text) {
  const _key_def_t* found = nullptr;
  const std::string group = StateGroup();
  for (const _key_def_t* d = key.key_definition; d && !found; d = d->nxt)
    if (!d->set_mode && group == d->state_group) found = d;
  for (const _key_def_t* d = key.key_definition; d && !found; d = d->nxt)
    if (d->set_mode) {
      found = d;
      SetStateGroup(d->state_group);
    }
  if (!found) return false;
  *text = std::string(found->prgm_seq) + (found->terminate ? "\n" : "");
  return true;
}

// --- the terminal ----------------------------------------------------------

struct termios g_saved;
bool g_raw = false;
bool g_active = false;
bool g_handlers = false;

// Bytes for the terminal that the virtual screen does not follow: to the
// current level's output, as the screen functions are.
void PutRaw(const char* bytes) { knltio_put_str(bytes); }

// The same from a signal handler, which may not use the output's stream:
// straight to its descriptor.
void PutRawFromHandler(const char* bytes) {
  const _redir_info_* level = g_TIO_curr_redir;
  const int fd = level && level->out.filehandle >= 0 ? level->out.filehandle : STDOUT_FILENO;
  size_t off = 0, n = std::strlen(bytes);
  while (off < n) {
    ssize_t w = write(fd, bytes + off, n - off);
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      return;
    }
    off += static_cast<size_t>(w);
  }
}

bool g_mouse = false;  // the terminal reports the mouse

void Restore(bool from_handler) {
  if (g_mouse) {
    if (from_handler) PutRawFromHandler(tio_mouse_off_sequence());
    else PutRaw(tio_mouse_off_sequence());
    g_mouse = false;
  }
  if (g_raw) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    g_raw = false;
  }
}

void Restore() { Restore(false); }

void OnSignal(int sig) {
  Restore(true);
  signal(sig, SIG_DFL);
  raise(sig);
}

// The keypad's normal mode, as the terminal description gives it, and
// whether the keypad is in application mode.
char g_keypad_off[64] = "\x1b[?1l";

// A text in bold, and a shift marker in reverse and bold, by the terminal's
// sequences; the attributes are off after them.
std::string Bold(const std::string& text) {
  return std::string(tio_termcap_operation(11)) + text + tio_termcap_operation(15);
}
std::string ShiftMarker(char marker) {
  return tio_termcap_operation(12) + Bold(std::string(1, marker));
}

// The operator's interrupt ends the command program, with the terminal as
// it was before: line mode and the cursor keys in their normal mode.
void OnInterrupt(int) {
  Restore(true);
  PutRawFromHandler(g_keypad_off);
  _exit(0);
}

void EnterRaw() {
  if (g_raw || !isatty(STDIN_FILENO)) return;
  struct termios t = g_saved;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0) g_raw = true;
  // While a line is edited at the terminal, the mouse selects text.
  if (g_raw && g_active && knltio_output_isatty()) {
    PutRaw(tio_mouse_on_sequence());
    g_mouse = true;
  }
}

FILE* g_source = nullptr;  // where keys come from when not the terminal

// Whether the editor's output reaches the terminal.
bool EchoOn() { return g_knltio_echo_enabled && knltio_output_enabled(); }

void Put(const std::string& s) {
  if (!EchoOn()) return;
  tio_vscreen_feed(s.data(), s.size());
  knltio_put_str(s.c_str());
}

// --- history ---------------------------------------------------------------

const int kHistory = 50;
// The stored lines, a ring; `idx` is the next write slot and
// `g_curr_history_idx` the slot after the newest line.
std::string HISTORY[kHistory];
int idx = 0;
int g_curr_history_idx = -1;
// The arrow recall: the offset of the line now recalled (0 for none), and
// which end of the history the last step ran off.
int g_curr_recall_delta = 0;
int extra = 0;
// A copy of the line last recalled, which the recall's callers are given.
std::string g_recalled_line;

bool IsRecall(const std::string& line) {
  if (line.size() < 3) return false;
  return std::toupper(static_cast<unsigned char>(line[0])) == 'R' &&
         std::toupper(static_cast<unsigned char>(line[1])) == 'E' &&
         std::toupper(static_cast<unsigned char>(line[2])) == 'C';
}

void tio__store_to_history(const std::string& line) {
  if (line.empty() || IsRecall(line)) return;
  int newest = (idx + kHistory - 1) % kHistory;
  if (HISTORY[newest] == line) return;
  HISTORY[idx] = line;
  idx = (idx + 1) % kHistory;
  g_curr_recall_delta = 0;
  g_curr_history_idx = idx;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  size_t b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Lists the stored lines from the oldest, numbered as RECALL counts them;
// with a pattern only the lines that match it.
void tio__list_history(const char* pattern = nullptr) {
  int rows = 0, cols = 80;
  tio_get_size(&rows, &cols);
  size_t width = static_cast<size_t>(std::min(std::max(cols - 4, 1), 132));
  int n = 0;
  for (int i = 0; i < kHistory; ++i) {
    const std::string& l = HISTORY[(idx + i) % kHistory];
    if (l.empty()) continue;
    ++n;
    if (pattern && !utl_str_match_wild(l.c_str(), pattern)) continue;
    char num[16];
    std::snprintf(num, sizeof num, "%2d ", n);
    Put(std::string(num) + l.substr(0, width) + "\r\n");
  }
}

// Executes a recall command: the recalled line, or empty.
std::string Recall(const std::string& line) {
  size_t sep = line.find_first_of(" /");
  std::string arg = sep == std::string::npos ? "" : Trim(line.substr(sep + 1));
  if (line.find("/all") != std::string::npos || line.find("/ALL") != std::string::npos) {
    tio__list_history();
    return "";
  }
  bool any = false;
  for (const std::string& h : HISTORY) any = any || !h.empty();
  if (!any) return "";
  if (arg.find_first_of("%?*") != std::string::npos) {
    tio__list_history(arg.c_str());
    return "";
  }
  const bool number = !arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos;
  const int want = number ? std::atoi(arg.c_str()) : 0;
  if (number && want == 0) return "";
  const char* found = tio_return_input_line(number ? want : 0, number ? "" : arg.c_str());
  return found ? found : "";
}

// The arrow recall: one line back (step -1) or on (+1) from the line now
// recalled. After running off one end, the first key the other way shows
// the last line again instead of skipping it. A line found replaces the
// whole input, the cursor at its end; none rings the bell and empties it.
void tio__get_from_history(int step, tio_line_t& l) {
  if (g_curr_recall_delta == 0) extra = 0;
  if (step == extra) step = 0;
  const int sum = g_curr_history_idx + step + g_curr_recall_delta + kHistory;
  const int slot = g_curr_history_idx < 0 || sum < 0 ? -1 : sum % kHistory;
  if (slot >= 0 && !HISTORY[slot].empty()) {
    g_curr_recall_delta += step;
    extra = 0;
    l.left = HISTORY[slot];
    l.right.clear();
  } else {
    extra = step < 0 ? 1 : -1;
    Put("\a");
    l = tio_line_t();
  }
}

std::string HistoryPath() {
  const char* p = std::getenv("QBXHISTORY");
  return p && *p ? p : "";
}

void ReadHistoryFile() {
  std::string path = HistoryPath();
  if (path.empty()) return;
  // Its first kHistory lines, whatever follows them: what is read is
  // bounded by the lines taken, not by the file's size.
  FILE* f = platform::OpenRegularForReading(path.c_str(), SIZE_MAX);
  if (!f) return;
  char buf[1024];
  for (int n = 0; n < kHistory && std::fgets(buf, sizeof buf, f); ++n) {
    std::string l = buf;
    if (!l.empty() && l.back() == '\n') l.pop_back();
    tio__store_to_history(Trim(l));
  }
  std::fclose(f);
}

void WriteHistoryFile() {
  std::string path = HistoryPath();
  if (path.empty()) return;
  std::string text;
  for (int i = 0; i < kHistory; ++i) {
    const std::string& l = HISTORY[(idx + i) % kHistory];
    if (!l.empty()) text += l + "\n";
  }
  // The whole history, private to the user, renamed over the old one.
  platform::StagedFile f;
  if (f.CreateBeside(path, 0600) && f.Write(text)) f.Commit(path);
}

// --- the editor --------------------------------------------------------------

bool g_insert_mode = true;
bool g_gold_mode = false;
// Input not read yet: key definitions' text and pastes, read as if typed.
std::string ch_arr;
// The escape-sequence scanner: a sequence begun by a key the monitor's key
// poll read is finished by the next line.
bool esc_pending = false;
std::string esc_seq;

// Before each read of the terminal: when its size changed since the read
// before, the window's title tells the new rows and columns. The size is
// asked for between reads too (a repaint, a listing), so the title keeps
// the size it was last given.
void TellSizeInTitle() {
  static int titled_rows = 0, titled_cols = 0;
  int rows = 0, cols = 0;
  knltio_get_rows_and_cols(&rows, &cols);
  if (rows == titled_rows && cols == titled_cols) return;
  const bool first = titled_rows == 0;
  titled_rows = rows, titled_cols = cols;
  if (first) return;
  char title[64];
  std::snprintf(title, sizeof title, "\x1b]2;QBX command window %d/%d\a", rows, cols);
  PutRaw(title);
}

int ReadByte() {
  if (!ch_arr.empty()) {
    unsigned char c = static_cast<unsigned char>(ch_arr[0]);
    ch_arr.erase(0, 1);
    return c;
  }
  if (!g_source) TellSizeInTitle();
  // The current input: a command file's or a pipe's next byte, or the
  // operator's next key.
  char c = 0;
  if (g_source ? g_source == knltio_input_stream() : knltio_input_isatty())
    return knltio_read_something(&c, 1) == 1 ? static_cast<unsigned char>(c) : -1;
  if (g_source) {  // a stream of the caller's own
    const int b = std::fgetc(g_source);
    return b == EOF ? -1 : b;
  }
  // A key polled at the terminal while a command file is read.
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return static_cast<unsigned char>(c);
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

// The label of a complete escape sequence (empty when unknown).
std::string SequenceLabel(const std::string& seq) {
  const input_seq_t* row = knltio_find_entry(TIO_FIND_STD_SEQ, seq.c_str());
  if (!row) row = knltio_find_alt_esc_seq(seq.c_str());
  if (row && row->action == tio__set_dev_mode) return "DEV_ON";
  if (row && row->action == tio__set_nrm_mode) return "DEV_OFF";
  if (row && NamedKey(row->key_label)) return row->key_label;
  // The PC keypad's keys without a key of their own: / * +.
  if (seq == "\x1bOo") return "PF2";
  if (seq == "\x1bOj") return "PF3";
  if (seq == "\x1bOk") return "COMMA";
  // A key with modifiers: ESC [ 1 ; m letter or ESC [ n ; m ~, where m - 1
  // holds Shift in its lowest bit. Shift+F1 to Shift+F10 are F11 to F20,
  // Shift+F11 and Shift+F12 stay F11 and F12; other keys keep their label.
  bool shifted = false;
  std::string plain = seq;
  if (size_t semi = seq.find(';'); seq.size() >= 6 && seq[1] == '[' && semi != std::string::npos) {
    const std::string mod = seq.substr(semi + 1, seq.size() - semi - 2);
    if (mod.empty() || mod.size() > 2 || mod.find_first_not_of("0123456789") != std::string::npos) return "";
    shifted = ((std::atoi(mod.c_str()) - 1) & 1) != 0;
    const std::string n = seq.substr(2, semi - 2);
    if (n == "1" && seq.back() != '~') {
      static const char kLetters[] = "ABCDPQRS";
      static const char* const kLabels[] = {"CRS_UP", "CRS_DOWN", "CRS_RIGHT", "CRS_LEFT", "F1", "F2", "F3", "F4"};
      const char* at = std::strchr(kLetters, seq.back());
      if (!at || seq.back() == '\0') return "";
      plain = kLabels[at - kLetters];
    } else if (seq.back() == '~') {
      plain = SequenceLabel("\x1b[" + n + "~");
    } else {
      return "";
    }
    static const char* const kShiftedF[] = {"F11", "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20"};
    if (shifted && plain.size() >= 2 && plain[0] == 'F' && plain.find_first_not_of("0123456789", 1) == std::string::npos) {
      const int f = std::atoi(plain.c_str() + 1);
      if (f >= 1 && f <= 10) return kShiftedF[f - 1];
    }
    return plain;
  }
  return "";
}

// The label of a key's GOLD variant, from the key table.
std::string GoldLabel(const std::string& label) {
  const input_seq_t* key = NamedKey(label);
  return key && key->gold_ret_code ? input_seq_table[key->gold_ret_code].key_label : "";
}

using Line = tio_line_t;

// The cursor one character left or right; a bell at either end.
void CursorLeft(Line& l) {
  if (l.left.empty()) Put("\a");
  else l.right.insert(0, 1, l.left.back()), l.left.pop_back();
}
void CursorRight(Line& l) {
  if (l.right.empty()) Put("\a");
  else l.left += l.right[0], l.right.erase(0, 1);
}

// --- developer mode and the terminal diagnostics ---------------------------

bool g_dev_mode = false;
bool g_display_keys = false;
bool g_display_esc_seq = false;
int g_last_codes[6] = {};

// Writes `text` at a place of the screen and puts the cursor back.
void PutAt(int row, int col, const std::string& text) {
  if (!EchoOn()) return;
  Put("\x1b" "7");
  knltio_write_esc_seq(0, row, col);
  knltio_update_VSCREEN(KNLTIO_VSCR_CURSOR_TO, row, col);
  Put(text + "\x1b" "8");
}

// With the key display on: the codes of the last six keys.
void ShowCode(int code) {
  if (!g_display_keys) return;
  std::memmove(g_last_codes, g_last_codes + 1, sizeof g_last_codes - sizeof g_last_codes[0]);
  g_last_codes[5] = code;
  std::string text;
  char one[8];
  for (int c : g_last_codes) {
    std::snprintf(one, sizeof one, "%3d ", c);
    text += one;
  }
  PutAt(4, 50, text);
}

// The code of a single character, as the key table numbers it.
int CharCode(int c) {
  const char one[2] = {static_cast<char>(c), '\0'};
  const input_seq_t* row = c > 0 && (c < 32 || c == 127) ? knltio_find_entry(TIO_FIND_STD_SEQ, one) : nullptr;
  if (row && row->ret_code >= 52) return row->ret_code;
  return c < 32 ? 137 : 51;
}

void PutListingLine(const char* line) { Put(line); }

void WaitForAKey() {
  Put("press any key to continue ...");
  ReadByte();
}

// The terminal diagnostics menu, until X is chosen.
void tio__do_menu() {
  static const char* const kItems[] = {"  1    set keypad application mode",
                                       "  2    reset keypad to normal mode",
                                       "  3    display keys",
                                       "  4    don't display keys",
                                       "  5    display esc_sequences",
                                       "  6    don't display esc_sequences",
                                       "  7    display used out_sequences ",
                                       "  8    display used inp_sequences",
                                       "  9    display used alt_inp_sequences",
                                       "  A    send terminal-init-string (on YOUR risc)",
                                       "  B    reset terminal to sane modes",
                                       "  D    dev-mode -> normal-mode",
                                       "  U    set UNSUPP-MODE (CLI-machine)",
                                       "",
                                       "  x    end_menu_mode"};
  // The menu and its listings pass the virtual screen by; the screen is
  // painted from it again when the menu ends.
  knltio_update_VSCREEN(KNLTIO_VSCR_SUSPEND, 0, 0);
  for (;;) {
    knltio_write_esc_seq(7, 0, 0);
    for (const char* item : kItems) Put(std::string(item) + "\n");
    Put("select : ");
    int c = ReadByte();
    if (c < 0) break;
    c = std::toupper(c);
    if (c == 'X') break;
    switch (c) {
      case '1':
        knltio_write_esc_seq(5, 0, 0);
        g_kp_appl_mode = 1;
        break;
      case '2':
        knltio_write_esc_seq(6, 0, 0);
        g_kp_appl_mode = 0;
        break;
      case '3': g_display_keys = true; break;
      case '4': g_display_keys = false; break;
      case '5': g_display_esc_seq = true; break;
      case '6': g_display_esc_seq = false; break;
      case '7':
      case '8':
      case '9':
        knltio_write_esc_seq(7, 0, 0);
        tio_termcap_listing(c == '7' ? TIO_LIST_OPERATIONS : c == '8' ? TIO_LIST_INPUT : TIO_LIST_ALTERNATE,
                            PutListingLine);
        WaitForAKey();
        break;
      case 'A': knltio_write_esc_seq(16, 0, 0); break;
      case 'B': knltio_write_esc_seq(17, 0, 0); break;
      case 'D': g_dev_mode = false; break;
      case 'U': env_prm_set_parameter(1, "unsupported", "true"); break;
      default: break;  // any other key is ignored
    }
  }
  knltio_update_VSCREEN(KNLTIO_VSCR_RESUME, 0, 0);
  tio_redraw_screen();
}

void tio__repaint_line(const std::string& prompt, const Line& l) {
  int rows = 0, cols = 80;
  knltio_get_rows_and_cols(&rows, &cols);
  int width = g_TIO_COLS;
  size_t P = prompt.size();
  std::string left = l.left, right = l.right;
  bool lmark = false, rmark = false;
  if (static_cast<int>(P + left.size() + right.size()) > width - 3) {
    if (static_cast<int>(P + left.size()) > width - 3) {
      int keep = width - 3 - static_cast<int>(P);
      if (keep < 0) keep = 0;
      left = left.substr(left.size() - static_cast<size_t>(keep));
      lmark = true;
    }
    if (!right.empty()) {
      int a = width - static_cast<int>(P + left.size() + 2 + (lmark ? 1 : 0));
      if (a < 0) a = 0;
      if (static_cast<size_t>(a) <= right.size()) {
        right = right.substr(0, static_cast<size_t>(a));
        rmark = true;
      }
    }
  }
  Put("\r" + prompt + (lmark ? ShiftMarker('<') : "") + left + right + (rmark ? ShiftMarker('>') : ""));
  if (!EchoOn()) return;
  tio_clreol();
  tio__cursor_left(static_cast<int>(right.size() + (rmark ? 1 : 0)));
}

enum Result { LINE_DONE, LINE_EOF, LINE_CANCEL };

// The line in hand ends besides Return when the program ends (Ctrl-Z). Set
// by that key's routine, read by the loop.
bool g_ctrl_z_exit = false;

// The input level the line is read for was asked to end (Ctrl-C).
bool LevelEnds() { return g_TIO_curr_redir && g_TIO_curr_redir->exit_requested; }

// Whether the character just read was typed at a terminal, where a control
// character is a key typed with Ctrl held. A command file or a pipe holds
// characters, not keys.
bool g_ctrl_key_mode = false;

// The escape-sequence scanner: one character at a time; `esc_seq` collects
// the sequence. A sequence longer than the 31 characters the scanner holds
// ends there.
enum { NORMAL = 0, CSI = 1, CSI_FINISHED = 2, PCH = 3, ICH = 4, FINAL = 5 };
int ch_state = NORMAL;
enum ScanResult { SCAN_TAKEN, SCAN_COMPLETE, SCAN_REJECTED };

ScanResult tio__scan_esc_seq(int c) {
  switch (ch_state) {
    case NORMAL:
      if (c != 27) return SCAN_REJECTED;
      esc_seq = "\x1b";
      ch_state = CSI;
      return SCAN_TAKEN;
    case CSI:
      if (c != '[' && c != 'O') {
        ch_state = NORMAL;  // not taken: the character is the caller's again
        return SCAN_REJECTED;
      }
      esc_seq += static_cast<char>(c);
      ch_state = CSI_FINISHED;
      return SCAN_TAKEN;
    case CSI_FINISHED:
      ch_state = PCH;
      [[fallthrough]];
    case PCH:
      if (c >= 0x30 && c <= 0x3F) ch_state = ICH;
      else if (c >= 0x40 && c <= 0x7E) ch_state = FINAL;
      break;
    case ICH:
      if (c >= 0x20 && c <= 0x2F) ch_state = PCH;
      else if (c >= 0x40 && c <= 0x7E) ch_state = FINAL;
      break;
    default:
      ch_state = NORMAL;
      return SCAN_REJECTED;
  }
  esc_seq += static_cast<char>(c);
  if (ch_state == FINAL || esc_seq.size() >= 31) {
    ch_state = NORMAL;
    return SCAN_COMPLETE;
  }
  return SCAN_TAKEN;
}

// Starts a sequence with its ESC.
void StartEscSeq() {
  ch_state = NORMAL;
  tio__scan_esc_seq(27);
  esc_pending = true;
}

// A sequence given up (a single escape, the end of the input).
void ResetEscSeq() {
  ch_state = NORMAL;
  esc_pending = false;
}

// Translates a complete sequence into its key code: 0 for no key, 49 and
// 50 for the developer-mode switches, 61 for a mouse report (handled here).
// A key definition in force replaces the sequence by its text and gives 51.
// With GOLD armed the GOLD variant's definition is looked for, and without
// one the key acts as its GOLD variant where that has a routine of its own
// (keypad 4 and 5), else as itself; the translation disarms GOLD, also for
// a sequence that is no key.
int tio__process_esc_seq(std::string& seq) {
  if (seq.compare(0, 3, "\x1b[<") == 0) {
    tio_mouse_report_t report;
    if (tio_mouse_parse(seq.data() + 3, seq.size() - 3, &report)) {
      int rows = 24, cols = 80;
      tio_get_size(&rows, &cols);
      if (const char* paste = tio_mouse_handle(&report, rows, cols, PutRaw)) ch_arr = paste + ch_arr;
    }
    return 61;
  }
  const char* from_termcap = tio_termcap_key(seq.c_str());
  const std::string label = from_termcap ? from_termcap : SequenceLabel(seq);
  if (g_display_esc_seq) PutAt(3, 60, std::string(tio_termcap_shown(seq.c_str())) + "     ");
  if (label == "DEV_ON" || label == "DEV_OFF") {
    const int code = label == "DEV_ON" ? 49 : 50;
    ShowCode(code);
    // The switches have no GOLD variant: after GOLD they act as themselves,
    // and the translation ends GOLD.
    g_gold_mode = false;
    return code;
  }
  ShowCode(label.empty() ? 0 : g_gold_mode ? KeyCode(GoldLabel(label)) : KeyCode(label));
  if (label.empty()) {
    g_gold_mode = false;
    return 0;
  }
  const std::string lookup = g_gold_mode ? GoldLabel(label) : label;
  const bool was_gold = g_gold_mode;
  int code = KeyCode(label);
  char defined[2048];
  tiokey_return_programmed_seq(&code, defined, sizeof defined);
  g_gold_mode = false;
  if (code == 51) {
    seq = defined;
    return 51;
  }
  const input_seq_t* gold = was_gold ? NamedKey(lookup) : nullptr;
  if (gold && gold->action != tio__nop_funct) return gold->ret_code;
  return KeyCode(label);
}

// Reads one key: its code, and its character in `ch` (NUL for none).
// 136: the input ended; 61: nothing to act on (a sequence not yet complete,
// a key that was consumed).
int tio__read_character(int* ch) {
  for (;;) {
    *ch = 0;
    int c = ReadByte();
    if (c < 0) {
      ResetEscSeq();  // a sequence cut by the end of its input
      return 136;
    }
    // A command file's or a pipe's characters are no keys typed with Ctrl.
    g_ctrl_key_mode = !(g_source && !isatty(fileno(g_source)));
    bool after_esc = false;  // the character follows an ESC that begins no sequence
    if (esc_pending) {
      if (c == 27) {  // an ESC while a sequence is pending: a single escape
        ResetEscSeq();
        return 60;
      }
      switch (tio__scan_esc_seq(c)) {
        case SCAN_TAKEN:
          return 61;
        case SCAN_COMPLETE: {
          esc_pending = false;
          std::string seq = esc_seq;
          const int code = tio__process_esc_seq(seq);
          if (code == 51) {  // a key definition's text, read as if typed
            ch_arr = seq + ch_arr;
            continue;
          }
          return code;
        }
        case SCAN_REJECTED:
          esc_pending = false;  // the ESC is dropped, the character typed
          after_esc = true;
          break;
      }
    } else if (c == 27) {
      StartEscSeq();
      return 61;
    }
    // After an ESC that begins no sequence, a command file's or a pipe's
    // character is a character of the line as it is, a control character
    // too (BS deletes nothing, TAB stays a TAB). A line end still ends
    // the line: a stray ESC at a line's end does not join it to the next.
    const bool typed = after_esc && !g_ctrl_key_mode && c != 0 && c != '\r' && c != '\n';
    *ch = c;
    int code = 51;
    if (!typed) {
      // At the terminal the control keys with a routine come first, Ctrl-A
      // too; byte 8 is Ctrl-H unless the terminal's erase character is BS:
      // then it is what the Backspace key sends.
      if (c > 0 && c < 32 && g_ctrl_key_mode && ctrl_key_table[c].action &&
          (c != 8 || (g_active && g_saved.c_cc[VERASE] != 8))) {
        ShowCode(137);
        return 137;
      }
      // Then the special characters, from a file or a pipe Ctrl-A too.
      const int special = CharCode(c);
      if (special >= 53 && special <= 59) {
        ShowCode(special);
        if (special == 54 || special == 55) {
          *ch = '\n';
          return 55;
        }
        // After GOLD, TAB, BS, DEL, Ctrl-W and (from a file or a pipe)
        // Ctrl-A give nothing.
        if (g_gold_mode) {
          g_gold_mode = false;
          return 61;
        }
        return special;
      }
      // A control key without a routine does nothing at the terminal; NUL
      // nowhere. Either is an ordinary key after GOLD, which it ends. From
      // a file or a pipe it is a character of the line, which the command
      // layer refuses as not printable.
      if (c == 0 || (c < 32 && g_ctrl_key_mode)) {
        ShowCode(0);
        g_gold_mode = false;
        return 0;
      }
    }
    ShowCode(51);
    if (g_gold_mode) {
      g_gold_mode = false;
      if (std::isalpha(c)) {
        int gold_code = KeyCode(std::string("GOLD_") + static_cast<char>(std::toupper(c)));
        char defined[2048];
        tiokey_return_programmed_seq(&gold_code, defined, sizeof defined);
        if (gold_code != 51) return 61;
        ch_arr = defined + ch_arr;
        continue;
      }
    }
    return code;
  }
}

// Edits one line; the finished text in `text`.
Result EditLine(const std::string& prompt, const std::string& initial, std::string* text, bool* too_long) {
  tio_line_t l;
  l.left = initial;
  tio__repaint_line(prompt, l);
  g_ctrl_z_exit = false;
  for (;;) {
    int ch = 0;
    const int code = tio__read_character(&ch);
    switch (code) {
      case 51:
      case 53: {
        if (code == 53) ch = ' ';  // TAB: a blank
        if (l.left.size() + 1 > 1021 ||
            l.left.size() + l.right.size() + (g_insert_mode || l.right.empty() ? 1 : 0) > 1021) {
          *too_long = true;
          break;
        }
        l.left += static_cast<char>(ch);
        if (!g_insert_mode && !l.right.empty()) l.right.erase(0, 1);
        tio__repaint_line(prompt, l);
        break;
      }
      case 54:
      case 55:
        Put("\r\n");
        if (!g_feeded_from_rsh) g_curr_recall_delta = 0;
        SetStateGroup("DEFAULT");
        *text = l.left + l.right;
        return LINE_DONE;
      case 58:  // Ctrl-W: the screen, then the line
        if (g_knltio_echo_enabled) tio_redraw_screen();
        tio__repaint_line(prompt, l);
        break;
      case 0:   // no key
      case 61:  // nothing yet
        break;
      case 136:
        // The last line of a file may lack its line end.
        if (!g_knltio_echo_enabled && !(l.left + l.right).empty()) {
          *text = l.left + l.right;
          return LINE_DONE;
        }
        return LINE_EOF;
      case 137:
        ctrl_key_table[ch].action(ch, code, prompt.c_str(), l);
        if (LevelEnds()) {
          *text = "";
          return LINE_CANCEL;
        }
        if (g_ctrl_z_exit) {
          Put("\r\n");
          if (!g_feeded_from_rsh) g_curr_recall_delta = 0;
          SetStateGroup("DEFAULT");
          *text = l.left + l.right;
          return LINE_DONE;
        }
        break;
      default:
        if (code > 0 && code < TIO_KEY_CODES) input_seq_table[code].action(ch, code, prompt.c_str(), l);
        break;
    }
  }
}

void DefaultKeys() {
  const struct {
    const char* key;
    const char* text;
  } kDefaults[] = {{"KP0", "MONITOR/RESUME"}, {"KP2", "SCROLL DOWN 1"},      {"KP4", "SCROLL LEFT 1"},
                   {"KP5", "SCROLL HOME"},    {"KP6", "SCROLL RIGHT 1"},     {"KP8", "SCROLL UP 1"},
                   {"GOLD_KP2", "SCROLL DOWN 10"}, {"GOLD_KP4", "SCROLL LEFT 10"}, {"GOLD_KP6", "SCROLL RIGHT 10"},
                   {"GOLD_KP8", "SCROLL UP 10"},   {"F10", "Exit"}};
  for (const auto& d : kDefaults) tio_add_key_def(d.key, d.text, "", "DEFAULT", 1);
}

}  // namespace

// --- the editing routines ----------------------------------------------------

namespace {
int ReadLineFrom(char* line, size_t size, const char* initial_text, const char* prompt, int to_history);
}  // namespace

int tio__nop_funct(int, int code, const char* prompt, tio_line_t& l) {
  // With the key display on, a key without a routine shows its label.
  const char* label = code > 0 && code < TIO_KEY_CODES ? input_seq_table[code].key_label : "";
  if (g_display_keys && label && *label) {
    l.left += std::string("<") + label + ">";
    tio__repaint_line(prompt, l);
  }
  return code;
}

int tio__toggle_insert(int, int code, const char*, tio_line_t&) {
  g_insert_mode = !g_insert_mode;
  return code;
}

int tio__toggle_gold(int, int code, const char*, tio_line_t&) {
  g_gold_mode = !g_gold_mode;
  return code;
}

int tio__start_of_line(int, int code, const char* prompt, tio_line_t& l) {
  l.right = l.left + l.right, l.left.clear();
  tio__repaint_line(prompt, l);
  return code;
}

int tio__end_of_line(int, int code, const char* prompt, tio_line_t& l) {
  l.left += l.right, l.right.clear();
  tio__repaint_line(prompt, l);
  return code;
}

int tio__crs_left(int, int code, const char* prompt, tio_line_t& l) {
  CursorLeft(l);
  tio__repaint_line(prompt, l);
  return code;
}

int tio__crs_right(int, int code, const char* prompt, tio_line_t& l) {
  CursorRight(l);
  tio__repaint_line(prompt, l);
  return code;
}

int tio__crs_up_down(int, int code, const char* prompt, tio_line_t& l) {
  tio__get_from_history(code == 48 ? -1 : 1, l);
  tio__repaint_line(prompt, l);
  return code;
}

int tio__set_dev_mode(int, int code, const char*, tio_line_t&) {
  g_dev_mode = true;
  return code;
}

int tio__set_nrm_mode(int, int code, const char*, tio_line_t&) {
  g_dev_mode = false;
  return code;
}

int tio__single_esc(int, int code, const char* prompt, tio_line_t& l) {
  l = tio_line_t();
  tio__repaint_line(prompt, l);
  return code;
}

int tio__delete_left(int, int code, const char* prompt, tio_line_t& l) {
  if (l.left.empty()) Put("\a");
  else l.left.pop_back();
  tio__repaint_line(prompt, l);
  return code;
}

int tio__delete_to_CRS(int, int code, const char* prompt, tio_line_t& l) {
  l.left.clear();
  tio__repaint_line(prompt, l);
  return code;
}

int tio__redisplay_line(int, int code, const char* prompt, tio_line_t& l) {
  tio__repaint_line(prompt, l);
  return code;
}

// The input is cancelled: the line is emptied and ends, and its input
// level is asked to end.
int tio__Ctrl_C(int, int, const char*, tio_line_t& l) {
  Put("\r\n");
  l = tio_line_t();
  if (g_TIO_curr_redir) g_TIO_curr_redir->exit_requested = 1;
  return 136;
}

// At the operator's terminal the kernel is asked to end the program; the
// line ends as at Return, and the command loop stops after it.
int tio__Ctrl_Z(int, int code, const char*, tio_line_t&) {
  if (!g_knltio_echo_enabled) return code;
  knltio_Ctrl_Z();
  g_ctrl_z_exit = true;
  return 136;
}

extern "C" {

int tio_edit_developer_mode(void) { return g_dev_mode ? 1 : 0; }
void tio_edit_set_developer_mode(int on) { g_dev_mode = on != 0; }

void tio_edit_start(void) {
  if (g_active || !isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_saved) != 0) return;
  g_active = true;
  std::atexit(Restore);
  if (!g_handlers) {
    g_handlers = true;
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS}) signal(sig, OnSignal);
    signal(SIGINT, OnInterrupt);
  }
  ReadHistoryFile();
  // The window's own title, at a terminal that is the program's alone.
  if (test_for_rshd_piping() == 0) PutRaw("\x1b]2;QBX command window\a");
  tio_init_termcap(std::getenv("TERM"));
  // The keypad in application mode, and back, by the terminal's own
  // sequences (kept for the interrupt, which may not look them up).
  std::snprintf(g_keypad_off, sizeof g_keypad_off, "%s", tio_termcap_operation(6));
  knltio_write_esc_seq(5, 0, 0);
  g_kp_appl_mode = 1;
  DefaultKeys();
}

void tio_edit_end(void) {
  if (!g_active) return;
  Restore();
  knltio_write_esc_seq(6, 0, 0);
  g_kp_appl_mode = 0;
  WriteHistoryFile();
  g_active = false;
}

const char* tio_return_input_line(int cmnd_num, const char* match_str) {
  if (cmnd_num > 0) {
    int n = 0;
    for (int i = 0; i < kHistory; ++i) {
      const std::string& l = HISTORY[(idx + i) % kHistory];
      if (!l.empty() && ++n == cmnd_num) return (g_recalled_line = l).c_str();
    }
    return nullptr;
  }
  const std::string match = match_str ? match_str : "";
  for (int i = 1; i <= kHistory; ++i) {
    const std::string& l = HISTORY[(idx + kHistory - i) % kHistory];
    if (l.empty()) continue;
    if (match.empty()) return (g_recalled_line = l).c_str();
    if (l.compare(0, match.size(), match) == 0) return (g_recalled_line = l).c_str();
  }
  return nullptr;
}

int tio_edit_active(void) { return g_active ? 1 : 0; }

void tio_edit_type_ahead(const char* text) { ch_arr = std::string(text ? text : "") + ch_arr; }

int tio_edit_read_line(char* line, size_t size, const char* prompt, FILE* source, int to_history) {
  return tio_edit_read_line_from(line, size, "", prompt, source, to_history);
}

int tio_edit_read_line_from(char* line, size_t size, const char* initial_text, const char* prompt, FILE* source,
                            int to_history) {
  g_source = source;
  // The line is shown only at the operator's terminal; echo is on again
  // once the line is read.
  g_knltio_echo_enabled = source == nullptr ? 1 : 0;
  const int read = ReadLineFrom(line, size, initial_text, prompt, to_history);
  g_knltio_echo_enabled = 1;
  return read;
}

}  // extern "C"

namespace {

int ReadLineFrom(char* line, size_t size, const char* initial_text, const char* prompt, int to_history) {
  if (g_knltio_echo_enabled) EnterRaw();
  // The initial text stands left of the cursor, within the line's limit.
  std::string initial = std::string(initial_text ? initial_text : "").substr(0, 1021);
  for (;;) {
    std::string text;
    bool too_long = false;
    Result r = EditLine(prompt, initial, &text, &too_long);
    if (r == LINE_EOF) {
      Restore();
      return -1;
    }
    if (r == LINE_CANCEL) {
      Restore();
      return -1;
    }
    text = Trim(text);
    if (g_knltio_echo_enabled && !text.empty() && text.back() == '-') text = Trim(text.substr(0, text.size() - 1)) + " -";
    // "MeNu" opens the terminal diagnostics in developer mode; the line
    // runs nothing either way.
    if (text == "MeNu") {
      if (g_dev_mode && g_knltio_echo_enabled) tio__do_menu();
      text.clear();
    }
    const bool recall = to_history && std::strchr(prompt, '?') == nullptr && IsRecall(text);
    if (to_history) tio__store_to_history(text);
    if (recall) {
      initial = Recall(text);
      continue;
    }
    Restore();
    std::snprintf(line, size, "%s", text.c_str());
    // A line that outgrew the limit keeps its first 1021 characters and
    // leaves the command's status CMDTOOLON, whoever asked for it.
    if (too_long) {
      set_error_code(QBX_STS_CMDTOOLON);
      return TIO_LINE_TOO_LONG;
    }
    return 1;
  }
}

}  // namespace

extern "C" {

int tio_keypressed_mon_win(char* ch) {
  *ch = '\0';
  if (ch_arr.empty()) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return 0;
  }
  // The key as a line would read it (key definitions and GOLD included),
  // from the operator's terminal, without editing. The first character of
  // an escape sequence yields none; the rest of the sequence is read by the
  // next line.
  FILE* const source = g_source;
  g_source = nullptr;
  int c = 0;
  const int code = tio__read_character(&c);
  g_source = source;
  // The end of the input, or a key that was consumed (GOLD with a letter
  // without a definition, or with a key that gives nothing): no key.
  if (code == 136 || (code == 61 && !esc_pending)) return 0;
  *ch = code == 58 ? '\x17' : code == 61 ? '\0' : static_cast<char>(c);
  return 1;
}

int tio_keypressed_com_win(char* ch) { return tio_keypressed_mon_win(ch); }

void tio_edit_suspend(void) { Restore(); }
void tio_edit_resume(void) {}

qbx_status_t tio_add_key_def(const char* key_label, const char* prgm_seq, const char* set_state,
                             const char* if_state, int attributes) {
  const input_seq_t* row = NamedKey(key_label ? key_label : "");
  if (!row) return -2;
  input_seq_t& key = input_seq_table[row->ret_code];
  const int set_mode = set_state && *set_state ? 1 : 0;
  const char* group = set_mode ? set_state : (if_state && *if_state ? if_state : "DEFAULT");
  // One of the same group and the same setting of the state is replaced
  // where it stands; any other goes to the end of the list.
  _key_def_t** at = &key.key_definition;
  while (*at && !((*at)->set_mode == set_mode && std::strcmp((*at)->state_group, group) == 0)) at = &(*at)->nxt;
  _key_def_t* d = *at;
  if (d) {
    FreeRecordText(d->prgm_seq);
  } else {
    d = static_cast<_key_def_t*>(rdm_calloc(env_sbs_tio, sizeof(_key_def_t)));
    if (!d) return -2;
    d->state_group = RecordText(group);
    d->set_mode = set_mode;
    *at = d;
  }
  d->prgm_seq = RecordText(prgm_seq ? prgm_seq : "");
  d->terminate = attributes & 1;
  d->echo = 0;
  d->lock = (attributes & 4) ? 1 : 0;
  return QBX_STS_OK;
}

int tio_delete_key_def(const char*, const char*) { return -2; }

void tiokey_return_programmed_seq(int* ret_code, char* esc_seq, size_t size) {
  // The key's label by its code: plain keys, their GOLD variants, GOLD
  // with a letter.
  const int code = *ret_code;
  const input_seq_t* row =
      (code >= 1 && code <= 48) || (code >= 62 && code <= 135) ? knltio_find_entry(TIO_FIND_CODE, &code) : nullptr;
  std::string label = row && row->key_label ? row->key_label : "";
  if (label.empty()) return;
  if (g_gold_mode) {
    if (code <= 48) label = GoldLabel(label);
    g_gold_mode = false;
  }
  const input_seq_t* key = knltio_find_entry(TIO_FIND_LABEL, label.c_str());
  std::string text;
  // A text that does not fit the caller's buffer leaves both unchanged.
  if (!key || !ProgrammedText(*key, &text) || text.size() + 1 > size) return;
  std::memcpy(esc_seq, text.c_str(), text.size() + 1);
  *ret_code = 51;  // ordinary characters, read as if typed
}

void tio_list_key_defs(const char*, const char* if_state, int, int) {
  std::string pattern = if_state && *if_state ? if_state : "DEFAULT";
  // The groups, in key order, as a text of names separated by blanks of at
  // most 255 characters: a name that no longer fits ends the text (a name
  // is never cut). A group is compared by its whole name, so that one whose
  // name is part of another's is still listed.
  constexpr size_t kGroupsText = 255;
  std::vector<std::string> groups;
  size_t text = 0;
  bool full = false;
  for (const input_seq_t& key : input_seq_table) {
    for (const _key_def_t* d = key.key_definition; d && !full; d = d->nxt) {
      bool have = false;
      for (const std::string& g : groups) have = have || g == d->state_group;
      if (have || !utl_str_match_wild(d->state_group, pattern.c_str())) continue;
      const size_t after = text + (groups.empty() ? 0 : 1) + std::strlen(d->state_group);
      if (after > kGroupsText) {
        full = true;
        break;
      }
      groups.push_back(d->state_group);
      text = after;
    }
  }
  for (const std::string& g : groups) {
    cif_terminal_write(("\nstate group : " + Bold(g) + "\n").c_str());
    for (const input_seq_t& key : input_seq_table)
      for (const _key_def_t* d = key.key_definition; d; d = d->nxt) {
        if (g != d->state_group) continue;
        char label[64];
        std::snprintf(label, sizeof label, "%-12s", key.key_label);
        std::string line = Bold(label) + "\"" + d->prgm_seq + (d->terminate ? "<cr>" : "") + "\"";
        if (d->set_mode) line += std::string(" /SET_STATE=") + d->state_group;
        if (d->lock) line += " /LOCK_STATE";
        cif_terminal_write((line + "\n").c_str());
      }
  }
}

}  // extern "C"
