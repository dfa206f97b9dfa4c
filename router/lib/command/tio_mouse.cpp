// Mouse selection from the terminal's mouse reports, over the virtual
// screen: the rows the terminal shows are the last rows of the virtual
// screen up to its cursor.
#include "router/lib/command/tio_mouse.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "router/lib/command/tio_screen.h"

namespace {

constexpr int kCols = TIO_VSCREEN_COLS;
constexpr size_t kSelectionLimit = 1024;
constexpr auto kDoubleClick = std::chrono::milliseconds(500);
// The highlight: yellow on brown.
const char kHighlight[] = "\x1b[93;43m";
const char kDelimiters[] = "<>\\[]().,:{} -+=";

struct Cell {
  int x = 0, y = 0;  // terminal cell, 1-based
  bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
};

// One highlighted run of a terminal row.
struct Run {
  int y, x, count;
};

struct State {
  Cell start, end, curr;
  bool left = false, right = false;
  // The press before, for double clicks.
  int last_button = -1;
  Cell last_cell;
  std::chrono::system_clock::time_point last_time{};
  std::vector<Run> highlight;
  std::string selection;
  int width = kCols - 1;  // the terminal's columns, at most the virtual screen's
};
State g;

// The virtual row shown on terminal row `y` of a terminal of `rows` rows.
int VirtualRow(int y, int rows) {
  const int top = std::max(0, tio_vscreen_cursor_row() - rows + 1);
  return top + y - 1;
}

std::string RowText(int vrow) {
  std::string text = tio_vscreen_row(vrow);
  text.resize(kCols, ' ');
  return text;
}

std::string Sgr(int attr) {
  std::string out = "\x1b[m";
  if (attr & TIO_ATTR_BOLD) out += "\x1b[1m";
  if (attr & TIO_ATTR_UNDERLINE) out += "\x1b[4m";
  if (attr & TIO_ATTR_BLINK) out += "\x1b[5m";
  if (attr & TIO_ATTR_REVERSE) out += "\x1b[7m";
  return out;
}

// Writes a run again: highlighted, or as the virtual screen holds it.
void Paint(const Run& r, bool highlighted, int rows, void (*put)(const char*)) {
  const int vrow = VirtualRow(r.y, rows);
  const std::string text = RowText(vrow);
  std::string out = "\x1b" "7\x1b[" + std::to_string(r.y) + ";" + std::to_string(r.x) + "H";
  if (highlighted) {
    out += kHighlight + text.substr(static_cast<size_t>(r.x - 1), static_cast<size_t>(r.count));
  } else {
    for (int c = r.x - 1; c < r.x - 1 + r.count; ++c) out += Sgr(tio_vscreen_attr(vrow, c)) + text[static_cast<size_t>(c)];
  }
  out += "\x1b[m\x1b" "8";
  put(out.c_str());
}

void RemoveHighlight(int rows, void (*put)(const char*)) {
  for (const Run& r : g.highlight) Paint(r, false, rows, put);
  g.highlight.clear();
}

bool IsDelimiter(char c) { return std::strchr(kDelimiters, c) != nullptr && c != '\0'; }

// Cuts a run to the row: columns 1 to the terminal's last.
void AddRun(std::vector<Run>* runs, int y, int x, int count) {
  x = std::max(1, x);
  count = std::min(count, g.width - (x - 1));
  if (count > 0) runs->push_back({y, x, count});
}

// Takes the selection and its highlight, unless it is too long.
void Take(std::string text, std::vector<Run> runs, int rows, void (*put)(const char*)) {
  if (text.size() >= kSelectionLimit) return;
  RemoveHighlight(rows, put);
  g.selection = std::move(text);
  g.highlight = std::move(runs);
  for (const Run& r : g.highlight) Paint(r, true, rows, put);
}

void SelectWord(const Cell& at, int rows, void (*put)(const char*)) {
  const std::string row = RowText(VirtualRow(at.y, rows));
  const int col = std::min(at.x, kCols) - 1;
  int first = col, last = col;
  if (!IsDelimiter(row[static_cast<size_t>(col)])) {
    while (first > 0 && !IsDelimiter(row[static_cast<size_t>(first - 1)])) --first;
    while (last + 1 < kCols && !IsDelimiter(row[static_cast<size_t>(last + 1)])) ++last;
  }
  std::vector<Run> runs;
  AddRun(&runs, at.y, first + 1, last - first + 1);
  Take(row.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1)), runs, rows, put);
}

void SelectRegion(Cell a, Cell b, int rows, void (*put)(const char*)) {
  // Reading order.
  if (b.y < a.y || (b.y == a.y && b.x < a.x)) std::swap(a, b);
  std::string text;
  std::vector<Run> runs;
  for (int y = a.y; y <= b.y; ++y) {
    std::string row = RowText(VirtualRow(y, rows));
    while (!row.empty() && static_cast<unsigned char>(row.back()) < '!') row.pop_back();
    const size_t from = y == a.y ? static_cast<size_t>(a.x - 1) : 0;
    const size_t to = y == b.y ? static_cast<size_t>(b.x - 1) : row.size();
    if (y > a.y) text += '\n';
    if (from < row.size() && to > from) text += row.substr(from, std::min(to, row.size()) - from);
    const int run_end = y == b.y ? b.x - 1 : g.width;
    AddRun(&runs, y, static_cast<int>(from) + 1, run_end - static_cast<int>(from));
  }
  Take(text, runs, rows, put);
}

// Whether this press makes a double click with the one before.
bool DoubleClick(int button, const Cell& at) {
  const auto now = platform::Now();
  const bool twice = g.last_button == button && g.last_cell == at && now - g.last_time <= kDoubleClick;
  g.last_button = twice ? -1 : button;
  g.last_cell = at;
  g.last_time = now;
  return twice;
}

}  // namespace

extern "C" {

const char* tio_mouse_on_sequence(void) { return "\x1b[?1000h\x1b[?1002h\x1b[?1006h"; }
const char* tio_mouse_off_sequence(void) { return "\x1b[?1006l\x1b[?1002l\x1b[?1000l"; }

int tio_mouse_parse(const char* text, size_t length, tio_mouse_report_t* report) {
  int values[3] = {0, 0, 0};
  int which = 0;
  bool digits = false;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (values[which] > 99999) return 0;
      values[which] = values[which] * 10 + (c - '0');
      digits = true;
    } else if (c == ';') {
      if (!digits || which == 2) return 0;
      ++which;
      digits = false;
    } else if ((c == 'M' || c == 'm') && i + 1 == length) {
      if (!digits || which != 2 || values[1] < 1 || values[2] < 1) return 0;
      const int cb = values[0];
      // Wheel and other extended buttons select nothing.
      report->button = cb & 64 ? 3 : cb & 3;
      report->motion = cb & 32 ? 1 : 0;
      report->pressed = c == 'M' ? 1 : 0;
      report->x = values[1];
      report->y = values[2];
      return 1;
    } else {
      return 0;
    }
  }
  return 0;
}

const char* tio_mouse_handle(const tio_mouse_report_t* report, int rows, int cols, void (*put)(const char* bytes)) {
  g.width = std::clamp(cols, 1, kCols - 1);
  if (report->motion) {
    // A drag past the edge: the first cell when the pointer was in the
    // first half before, else the last one.
    auto clamp = [](int v, int last, int before) { return v <= last ? v : before <= last / 2 ? 1 : last; };
    g.curr = Cell{clamp(report->x, g.width, g.curr.x), clamp(report->y, rows, g.curr.y)};
    if (g.left) {
      g.end = g.curr;
      if (!(g.start == g.end)) SelectRegion(g.start, g.end, rows, put);
    }
    return nullptr;
  }
  if (!report->pressed) {
    if (report->button == 0 || (report->button == 3 && g.left)) {
      if (g.left) g.end = g.curr;
      g.left = false;
    }
    if (report->button == 2 || report->button == 3) g.right = false;
    return nullptr;
  }
  // A press past the screen selects nothing.
  if (report->x > g.width || report->y > rows) return nullptr;
  const Cell at{report->x, report->y};
  g.curr = at;
  if (report->button == 0) {
    if (DoubleClick(0, at)) {
      g.start = g.end = at;
      SelectWord(at, rows, put);
      return nullptr;
    }
    g.start = g.end = at;
    g.left = true;
    RemoveHighlight(rows, put);
    return nullptr;
  }
  if (report->button == 2) {
    if (DoubleClick(2, at)) {
      RemoveHighlight(rows, put);
      return g.selection.empty() ? nullptr : g.selection.c_str();
    }
    g.right = true;
  }
  return nullptr;
}

const char* tio_mouse_selection(void) { return g.selection.c_str(); }

void tio_mouse_reset(void) { g = State(); }

}  // extern "C"
