// MONITOR, SCROLL and PRINT: definition files, monitor mode with its
// refresh loop, and the drawing of the display list on the screen.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_monitor.h"
#include "router/lib/command/cif_monlist.h"
#include "router/lib/command/tio.h"
#include "router/lib/command/tio_edit.h"
#include "router/lib/command/tio_screen.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_find.h"
#include "router/lib/kernel/knl_tio.h"

int g_cifmoni_compile_mode = 0;

namespace {

constexpr int kDisplayWidth = 256;
constexpr int kDisplayHeight = 128;

int g_state = 1;  // 1 command mode, 0 monitor mode
bool g_display_exists = false;
int g_interval = 0;
int g_count = -1;
int g_operations_remaining = -1;
std::string g_definition_file_name;
int g_pasteboard_row = 1, g_pasteboard_column = 1;
int g_nr_pasteboard_rows = 0, g_nr_pasteboard_columns = 0;
bool g_error_pending = false;
char g_mon_break_char = '\0';

// --- The screen ---------------------------------------------------------------

// Whether pictures go to a terminal; else each is dumped to the output.
bool g_terminal = false;
bool g_batch_update = false;

// The rendition of a value's fields: bold, blink, reverse, underline, blank.
int Rendition(const cifmon_value_t& v) {
  return (v.bold ? TIO_ATTR_BOLD : 0) | (v.blink ? TIO_ATTR_BLINK : 0) | (v.reverse ? TIO_ATTR_REVERSE : 0) |
         (v.underline ? TIO_ATTR_UNDERLINE : 0) | (v.blank ? TIO_ATTR_BLANK : 0);
}

// A field is written when it has text or a rendition; the terminal layer
// failing here stops the program.
void WriteField(int x, int y, const std::string& text, int attrs) {
  if (text.empty() && attrs == 0) return;
  if (!tio_put_chars(text.c_str(), y, x, attrs))
    knl_die(err_get_message_text(QBX_STS_TIOSYS_FAILURE, nullptr), "cif_moni.c", __LINE__);
}

void ClearScreen() { tio_clrscr(); }

// Begins or ends a batch of updates; the terminal layer failing here stops
// the program.
void Batch(bool begin) {
  if (!(begin ? tio_begin_batch_update() : tio_end_batch_update()))
    knl_die(err_get_message_text(QBX_STS_TIOSYS_FAILURE, nullptr), "cif_moni.c", __LINE__);
}

// --- Drawing one picture -----------------------------------------------------

std::string g_current_date_str, g_current_time_str;
double g_elapsed_seconds = 1;
time_t g_last_picture = 0;

struct Template {
  const char* name;
  int width;
};
const Template kTemplates[] = {{"$NODE_NAME", 20},     {"$LINK_NAME", 6},        {"$FACILITY_NAME", 30},
                               {"$PROCESS_NAME", 15},  {"$PARTITION_NAME", 42},  {"$PROCESS_ID", 8},
                               {"$FULL_IMAGE_NAME", 64}, {"$IMAGE_NAME", 12},    {"$MONITOR_NAME", 12},
                               {"$TIME", 8},           {"$DATE", 15}};

std::string TemplateValue(int t, const cifmon_value_t* v) {
  switch (t) {
    case 0: return v ? v->val_name[0] : "";
    case 1: return v ? v->val_name[1] : "";
    case 2: return v ? v->val_name[2] : "";
    case 3: return !v ? "" : v->val_process_name.empty() ? v->val_name[3] : v->val_process_name;
    case 5: return v ? v->val_name[3] : "";
    case 6: return !v ? "" : v->val_image_name.empty() ? v->val_name[3] : v->val_image_name;
    case 4: return v ? v->val_name[5] : "";
    case 7: {
      std::string full = TemplateValue(6, v);
      size_t i = full.size();
      while (i > 0 && (std::isalnum(static_cast<unsigned char>(full[i - 1])) || std::strchr("_.;", full[i - 1]))) --i;
      return full.substr(i);
    }
    case 8: return g_definition_file_name;
    case 9: return g_current_time_str;
    default: return g_current_date_str;
  }
}

std::string Substitute(const std::string& label, const cifmon_value_t* v) {
  if (label.find('$') == std::string::npos) return label;
  std::string out = label;
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  for (int t = 0; t < static_cast<int>(sizeof kTemplates / sizeof kTemplates[0]); ++t) {
    std::string name = kTemplates[t].name;
    // The label in capitals, kept in step with what is replaced, so that a
    // label of many templates costs no copy per template found.
    std::string up = upper(out);
    for (size_t at = 0;;) {
      at = up.find(name, at);
      if (at == std::string::npos) break;
      size_t end = at + name.size();
      int width = 0;
      if (end < out.size() && out[end] == ':') {
        ++end;
        // Digits past the largest width only make the width too large;
        // anything but a digit ends the width.
        while (end < out.size() && std::isdigit(static_cast<unsigned char>(out[end]))) {
          if (width <= 255) width = width * 10 + (out[end] - '0');
          ++end;
        }
      }
      if (width <= 0 || width > 255) width = kTemplates[t].width;
      std::string value = TemplateValue(t, v);
      value.resize(static_cast<size_t>(width), ' ');
      out.replace(at, end - at, value);
      up.replace(at, end - at, upper(value));
      at += value.size();
    }
  }
  return out;
}

std::string Fixed(double v, int width, int decimals) {
  char buf[300];
  std::snprintf(buf, sizeof buf, "%*.*f", std::min(width, 255), std::min(decimals, 60), v);
  return buf;
}

}  // namespace

// The displayed value of a value: its rate, then the entry's processing.
double cifupdate_processed_value(const cifmon_entry_t& e, const cifmon_value_t& v, double elapsed_seconds) {
  double shown = v.raw_value;
  if (e.rate != 0) {
    shown = e.rate * (v.raw_value - v.previous_raw_value) / elapsed_seconds;
    if (shown < 0) shown = v.previous_displayed_value;
  }
  switch (e.value_processing) {
    case CIFMON_CURRENT:
      shown = (e.damping * v.previous_displayed_value + shown) / (e.damping + 1);
      break;
    case CIFMON_VAL_AVERAGE:
      shown = (shown - v.previous_displayed_value) / std::max(e.nr_samples, 1) + v.previous_displayed_value;
      break;
    case CIFMON_MAXIMUM:
      shown = std::max(v.previous_displayed_value, shown);
      break;
    case CIFMON_MINIMUM:
      if (e.nr_samples > 1) shown = std::min(shown, v.previous_displayed_value);
      break;
  }
  return shown;
}

namespace {

// Draws one entry; false when it drew fewer rows than the time before.
bool DrawEntry(cifmon_entry_t* e) {
  std::vector<cifmon_value_t*> values;
  for (cifmon_value_t* v = e->value_list_ptr; v && values.size() < 1024; v = v->nxt) values.push_back(v);
  for (cifmon_value_t* v : values) v->displayed_value = cifupdate_processed_value(*e, *v, g_elapsed_seconds);
  if (e->sorted_group)
    std::stable_sort(values.begin(), values.end(),
                     [](const cifmon_value_t* a, const cifmon_value_t* b) { return a->displayed_value > b->displayed_value; });
  int rows = std::max(1, std::min(static_cast<int>(values.size()), e->rows));
  bool shrunk = rows < e->previous_rows;
  e->previous_rows = rows;
  int widest = 0;
  for (int i = 0; i < rows && i < static_cast<int>(values.size()); ++i) {
    cifmon_value_t* v = values[static_cast<size_t>(i)];
    if (v->bell && !v->previous_bell) tio_ring_bell();
    std::string label = Substitute(e->title, v);
    int x = e->x, y = e->y + i;
    std::string text;
    switch (e->value_display) {
      case CIFMON_NUMERIC:
        WriteField(x, y, label, 0);
        text = Fixed(v->displayed_value, e->width, e->decimals);
        break;
      case CIFMON_STRING: {
        WriteField(x, y, label, 0);
        std::string s = v->string_value;
        while (!s.empty() && s.back() == ' ') s.pop_back();
        while (!s.empty() && s.front() == ' ') s.erase(0, 1);
        // Cut to 255 characters when drawn, as the other kinds are.
        size_t w = std::min<size_t>(e->width ? static_cast<size_t>(e->width) : s.size(), 255);
        if (e->justification == 1) {
          if (s.size() > w) s = s.substr(s.size() - w);
          else s = std::string(w - s.size(), ' ') + s;
        } else if (e->justification == 2 && e->width) {
          if (s.size() > w) s = s.substr((s.size() - w) / 2);
          else s = std::string((w - s.size()) / 2, ' ') + s;
        }
        s.resize(w, ' ');
        text = s;
        break;
      }
      case CIFMON_BAR: {
        WriteField(x, y, label, 0);
        int n = 0;
        if (e->maximum != e->minimum) {
          double f = e->bar_length * (v->displayed_value - e->minimum) / (e->maximum - e->minimum);
          n = !(f > 0) ? 0 : f > e->bar_length ? e->bar_length : static_cast<int>(f);
        }
        n = std::min(n, 255);
        std::string bar = e->character ? std::string(static_cast<size_t>(n), e->character) : std::string();
        WriteField(x + static_cast<int>(label.size()), y, bar, Rendition(*v));
        WriteField(x + static_cast<int>(label.size() + bar.size()), y,
                   std::string(static_cast<size_t>(std::min(e->bar_length, 255) - n), ' '), 0);
        continue;
      }
      case CIFMON_SYMBOLIC: {
        WriteField(x, y, label, Rendition(*v));
        double d = v->displayed_value;
        if (!(d >= 0 && d < static_cast<double>(e->symbols.size()))) {
          text = Fixed(d, e->sym_width, std::max(e->sym_width - 2, 1));
        } else {
          text = e->symbols[static_cast<size_t>(d)];
          text.resize(static_cast<size_t>(std::min(e->sym_width, 255)), ' ');
        }
        break;
      }
      case CIFMON_TEXT:
        WriteField(x, y, label, Rendition(*v));
        continue;
      default:
        continue;
    }
    WriteField(x + static_cast<int>(label.size()), y, text, Rendition(*v));
    int len = static_cast<int>(text.size());
    if (e->previous_width > len)
      WriteField(x + static_cast<int>(label.size()) + len, y, std::string(static_cast<size_t>(e->previous_width - len), ' '),
                 0);
    widest = std::max(widest, len);
  }
  e->previous_width = widest;
  if (e->rows > 1)
    for (int i = static_cast<int>(values.size()); i < e->rows; ++i)
      WriteField(e->x, e->y + i,
                 std::string(e->title.size() + static_cast<size_t>(e->width ? std::min(e->width, 255) : 10), ' '), 0);
  return !shrunk;
}

void UpdateScreen() {
  time_t now = time(nullptr);
  g_elapsed_seconds = g_last_picture ? std::max(1.0, std::fabs(difftime(now, g_last_picture))) : 1;
  g_last_picture = now;
  char buf[32];
  struct tm tm {};
  localtime_r(&now, &tm);
  std::string date = asctime_r(&tm, buf) ? buf : "";
  if (date.size() >= 24) {
    g_current_date_str = date.substr(0, 11) + date.substr(20, 4);
    g_current_time_str = date.substr(11, 8);
  }
  // An error reported meanwhile (by the refresh of the values) stops the
  // drawing at the entry it has reached.
  for (;;) {
    bool all_kept = true;
    for (cifmon_entry_t* e : cifmon_list()) {
      if (was_there_an_error()) return;
      if (!DrawEntry(e)) all_kept = false;
    }
    if (all_kept) break;
    ClearScreen();
  }
}

bool cifmoni__do_monitor_picture() {
  if (g_operations_remaining == 0 || g_error_pending) return false;
  if (QBX_STATUS_FAILED(cifgetmonval_get_monitor_values())) {
    g_error_pending = true;
    return false;
  }
  if (g_batch_update) Batch(true);
  UpdateScreen();
  if (g_batch_update) Batch(false);
  if (!g_terminal) tio_snapshot(nullptr);
  if (g_operations_remaining > 0) --g_operations_remaining;
  return g_operations_remaining != 0;
}

// --- Monitor mode --------------------------------------------------------------

struct RawTerminal {
  bool on = false;
  struct termios saved {};
  explicit RawTerminal(bool wanted) {
    if (!wanted || !isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return;
    struct termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    on = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~RawTerminal() {
    if (on) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
};

void EnterCommandMode() {
  if (g_state == 1) return;
  ClearScreen();
  if (g_batch_update) Batch(false);
  tio_set_cmd_mode();
  g_state = 1;
}

void cifmoni__enter_monitor_mode(bool resume_mode) {
  // The current output decides: one redirected to a file gets the pictures
  // as dumps, and the terminal is left alone. Keys are read only while the
  // current input is the terminal too: a command file's MONITOR leaves what
  // is typed meanwhile to the next line.
  g_terminal = knltio_output_isatty() != 0;
  const bool interactive = g_terminal && tio_input_is_terminal();
  g_display_exists = true;
  g_state = 0;
  g_error_pending = false;
  g_mon_break_char = '\0';
  tio_set_mon_mode(resume_mode, !g_terminal);
  ClearScreen();
  RawTerminal raw(interactive);
  int elapsed = g_interval;
  bool go_on = true;
  time_t last = time(nullptr);
  while (go_on) {
    char key = 0;
    if (raw.on && tio_keypressed_mon_win(&key)) {
      if (key == 0x10) {  // Ctrl-P
        tio_snapshot("scrdump.txt");
      } else if (key == 0x17) {  // Ctrl-W
        ClearScreen();
        elapsed = g_interval;
      } else {
        // Any other key ends the monitor and, unless it is white space (or
        // yields no character, as the first of an escape sequence, whose
        // rest the next line reads), is the first key of the next line.
        // Ctrl-C only ends the monitor: at the prompt it would end the
        // program.
        if (key != '\0' && key != 0x03 && !std::isspace(static_cast<unsigned char>(key))) g_mon_break_char = key;
        break;
      }
    }
    if (elapsed >= g_interval) {
      elapsed = 0;
      // A picture dumped to the output already reaches a remote client.
      if (g_terminal) tio_prepare_dump_screen_to_rshd();
      go_on = cifmoni__do_monitor_picture();
      if (g_terminal) tio_dump_screen_to_rshd();
      if (!go_on) break;
    }
    time_t now = time(nullptr);
    if (now <= last) {
      // Wait a second, or less when a key comes.
      struct pollfd w = {STDIN_FILENO, POLLIN, 0};
      if (raw.on && poll(&w, 1, 1000) > 0) continue;
      if (!raw.on) sleep(1);
      elapsed += 1;
      now = time(nullptr);
    } else {
      elapsed += static_cast<int>(now - last);
    }
    last = now;
  }
  EnterCommandMode();
  if (g_mon_break_char) {
    char text[2] = {g_mon_break_char, '\0'};
    tio_edit_type_ahead(text);
  }
}

// --- Definition files ----------------------------------------------------------

// Whether `path` is a regular file that can be read; it is read, with its
// bound, as a command file.
bool Opens(const std::string& path) {
  std::FILE* f = platform::OpenRegularForReading(path.c_str(), static_cast<size_t>(-1));
  if (f) std::fclose(f);
  return f != nullptr;
}

qbx_status_t cifmoni__process_definition_file(std::string& name) {
  if (name.find('.') == std::string::npos) name += ".mon";
  qbx_status_t sts = cifmoni__find_file(name);
  if (sts != QBX_STS_OK) {
    cif_error_message(sts, name.c_str(), -1);
    return sts;
  }
  cif_write((" ... compiling monitor file " + name + " ...\n").c_str());
  set_error_code(QBX_STS_OK);
  cifutil_set_xref_file(name.c_str());
  g_cifmoni_compile_mode = 1;
  cifcommand_process_filtered_file(name.c_str(), "DISPLAY> ", cli_present("VERIFY"), cifmoni__process_display_command);
  g_cifmoni_compile_mode = 0;
  cifutil_set_xref_file(nullptr);
  return get_error_code();
}

std::string Value(const char* name) {
  char v[CDU_VALBUF_SIZE] = "";
  cdu_get_value(name, v);
  return v;
}

}  // namespace

qbx_status_t cifmoni__find_file(std::string& name) {
  if (Opens(name)) return QBX_STS_OK;
  std::string stem = name;
  size_t mon = stem.find(".mon");
  if (mon != std::string::npos) stem.erase(mon, 4);
  std::vector<std::string> dirs = {""};
  if (const char* root = knl_get_qbx_dir()) dirs.push_back(root);
  for (const std::string& dir : dirs) {
    std::string exact = dir + stem + ".mon";
    if (Opens(exact)) {
      name = exact;
      return QBX_STS_OK;
    }
    // The files of the stem and anything after it: the kernel's search,
    // which lists files only, names matched without regard to case.
    struct Found {
      int count = 0;
      std::string last;
    } found;
    knl_get_files((dir + stem + "*.mon").c_str(), 0,
                  [](const char* file, void* p) {
                    auto* f = static_cast<Found*>(p);
                    ++f->count;
                    f->last = file;
                  },
                  &found);
    const int count = found.count;
    const std::string& last = found.last;
    if (count == 1) {
      name = last;
      return QBX_STS_OK;
    }
    if (count > 1) return QBX_STS_AMBIGDISP;
  }
  return QBX_STS_NOSUCHDIS;
}

qbx_status_t cifmoni__process_display_command(const char* raw_command) {
  std::string line = raw_command;
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  size_t b = 0;
  while (b < line.size() && std::isspace(static_cast<unsigned char>(line[b]))) ++b;
  line = line.substr(b);
  if (line.empty() || line[0] == '!') return QBX_STS_OK;
  qbx_status_t sts = cifutil_check_if_printable(line.c_str());
  if (sts != QBX_STS_OK) {
    cif_error_message(sts, -1);
    return sts;
  }
  std::string up = line;
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (up.compare(0, 4, "DISP") == 0 || up[0] == '@') return cifcommand_process_one_command(line.c_str());
  cif_error_message(QBX_STS_ONLYDISP, line.c_str(), -1);
  return QBX_STS_ONLYDISP;
}

void cifupdate_update_screen(const char* monitor_name) {
  g_definition_file_name = monitor_name ? monitor_name : "";
  UpdateScreen();
}

extern "C" {

qbx_status_t cifmonitor_monitor(void) {
  set_error_code(QBX_STS_OK);
  if (cli_present("GEN_XREF")) {
    cifutil_list_used_var_list();
    return QBX_STS_OK;
  }
  const qbx_status_t xref = cdu_present("XREF");
  if (xref == QBX_STS_CLIPRESENT || xref == QBX_STS_CLINEGATED) {
    cifutil_set_xref(xref == QBX_STS_CLIPRESENT);
    return QBX_STS_OK;
  }
  g_count = 0;
  g_display_exists = false;
  if (cdu_present("INTERVAL") == QBX_STS_CLIPRESENT) {
    std::string v = Value("INTERVAL");
    g_interval = v.empty() ? 10 : cifcli_integer(nullptr, 1, 2147483647, 10, v.c_str(), 4);
  }
  if (cdu_present("COUNT") != QBX_STS_CLIPRESENT) {
    g_count = -1;
  } else {
    std::string v = Value("COUNT");
    g_count = v.empty() ? 1 : cifcli_integer(nullptr, -2147483647, 2147483647, 1, v.c_str(), 4);
  }
  if (g_count < 1 && !knltio_output_isatty()) g_count = 1;
  g_count = tio_limit_g_count_if_piped(g_count);
  if (was_there_an_error()) return QBX_STS_OK;
  std::string file = cli_present("DEFINITION_FILE_NAME") ? Value("DEFINITION_FILE_NAME") : "";
  g_batch_update = cli_present("BATCH_UPDATE") != 0;
  std::string facility = cli_present("FACILITY") ? Value("FACILITY") : "";
  if (cli_present("FACILITY") && !cifutil_good_facility_name(facility.c_str())) return QBX_STS_OK;
  std::string link = cli_present("LINK") ? Value("LINK") : "";
  std::string partition = cli_present("PARTITION") ? Value("PARTITION") : "";
  std::string id;
  if (cli_present("IDENTIFICATION")) {
    id = Value("IDENTIFICATION");
    size_t b = id.find_first_not_of(" \t"), e = id.find_last_not_of(" \t");
    id = b == std::string::npos ? "" : id.substr(b, e - b + 1);
    // Process ids are those of one node.
    size_t nodes = cifremexe_build_server_list(1);
    if (was_there_an_error()) return QBX_STS_OK;
    if (nodes > 1) {
      cif_error_message(QBX_STS_ONLONENOD, -1);
      return QBX_STS_OK;
    }
    if (!cifutil_valid_pid_string(id.c_str())) {
      cif_error_message(QBX_STS_PROCIDILL, id.c_str(), -1);
      return QBX_STS_OK;
    }
  }
  bool resume = file.empty() || cli_present("RESUME");
  if (!resume) {
    cifmonlist_dispose_monitor_list();
    cifsample_clear_sample_list();
    g_pasteboard_row = g_pasteboard_column = 1;
    tio_move_win(1, 1);
    cifremexe_build_server_list(1);
    if (was_there_an_error()) return QBX_STS_OK;
    if (cifmoni__process_definition_file(file) != QBX_STS_OK || was_there_an_error()) return QBX_STS_OK;
    g_definition_file_name = file;
    // The selection of instances: PROCESS, LINK, FACILITY and KEYRANGE.
    cifsample_set_selval(3, id.c_str());
    cifsample_set_selval(1, link.c_str());
    cifsample_set_selval(2, facility.c_str());
    cifsample_set_selval(5, partition.c_str());
  }
  if (cifmon_list().empty()) {
    cif_error_message(QBX_STS_NOTHTODIS, -1);
    return QBX_STS_OK;
  }
  g_operations_remaining = g_count >= 1 ? g_count : -1;
  if (QBX_STATUS_FAILED(cifremexe_contact_servers(cif_req_srv_cmd, " ")) || was_there_an_error()) return QBX_STS_OK;
  cifmoni__enter_monitor_mode(resume);
  return QBX_STS_OK;
}

qbx_status_t cifmonitor_scroll(void) {
  set_error_code(QBX_STS_OK);
  if (cifmon_list().empty()) {
    cif_error_message(QBX_STS_NOTHTODIS, -1);
    return QBX_STS_OK;
  }
  if (!g_display_exists) {
    cif_error_message(QBX_STS_MONNOTACT, -1);
    return QBX_STS_OK;
  }
  std::string amount_text = Value("AMOUNT");
  int amount = amount_text.empty() ? 0 : cifcli_integer(nullptr, -2147483647, 2147483647, 0, amount_text.c_str(), 4);
  switch (std::toupper(static_cast<unsigned char>(Value("DIRECTION")[0]))) {
    case 'D': g_pasteboard_row += amount; break;
    case 'U': g_pasteboard_row -= amount; break;
    case 'R': g_pasteboard_column += amount; break;
    case 'L': g_pasteboard_column -= amount; break;
    case 'H': g_pasteboard_row = g_pasteboard_column = 1; break;
    default: knl_die("bad case selector", "cif_moni.c", __LINE__);
  }
  g_pasteboard_row = std::clamp(g_pasteboard_row, 1, kDisplayHeight - g_nr_pasteboard_rows + 1);
  g_pasteboard_column = std::clamp(g_pasteboard_column, 1, kDisplayWidth - g_nr_pasteboard_columns + 1);
  tio_move_win(g_pasteboard_row, g_pasteboard_column);
  cifmoni__enter_monitor_mode(true);
  return QBX_STS_OK;
}

void cifmonitor_enter_command_mode(void) { EnterCommandMode(); }

void input_ast(void) {
  if (g_state == 0) EnterCommandMode();
}

void win_resiz_ast(int rows, int cols) {
  g_nr_pasteboard_rows = rows;
  g_nr_pasteboard_columns = cols;
}

qbx_status_t cifmonitor_print(void) {
  set_error_code(QBX_STS_OK);
  if (!g_display_exists) {
    cif_error_message(QBX_STS_MONNOTACT, -1);
    return QBX_STS_OK;
  }
  std::string queue = cli_present("QUEUE_NAME") ? Value("QUEUE_NAME") : "";
  if (!tio_print_pasteboard(queue.empty() ? nullptr : queue.c_str()))
    cif_error_message(QBX_STS_ERRACCFIL, tio_print_file_name(), -1);
  return QBX_STS_OK;
}

}  // extern "C"
