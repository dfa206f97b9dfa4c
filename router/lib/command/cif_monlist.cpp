// DISPLAY, CLEAR and SHOW DISPLAY: the entries of the monitor picture.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_monlist.h"

namespace {

constexpr int kDisplayWidth = 256;
constexpr int kDisplayHeight = 128;
const char* const kAttrName[CIFMON_NR_ATTRS] = {"BOLD", "REVERSE", "UNDERLINE", "BLINK", "BLANK", "SELECT", "BELL"};
const char* const kAggrName[3] = {"SEPARATE", "TOTALIZE", "AVERAGE"};

void Dispose(cifmon_entry_t* e);

// The list; what is left of it is freed when the program ends.
struct EntryList : std::vector<cifmon_entry_t*> {
  ~EntryList() {
    for (cifmon_entry_t* e : *this) Dispose(e);
  }
};
EntryList g_list;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Value(const char* name) {
  char v[CDU_VALBUF_SIZE] = "";
  cdu_get_value(name, v);
  return v;
}

bool PrefixOf(const std::string& word, const char* keyword) {
  std::string w = Upper(word).substr(0, 4);
  return !w.empty() && std::strncmp(keyword, w.c_str(), w.size()) == 0;
}

// A number the operator gave; one that the command table only supplies
// (MAXIMUM's "0") leaves the display's own default.
int Integer(const char* name, int mn, int mx, int dflt) {
  if (was_there_an_error() || cdu_present(name) != QBX_STS_CLIPRESENT) return dflt;
  return cifcli_integer(name, mn, mx, dflt, nullptr, 4);
}

void Common(cifmon_entry_t& e) {
  if (g_list.empty()) {
    e.x = 1;
    e.y = 1;
  } else {
    e.x = g_list.back()->x;
    e.y = g_list.back()->y + g_list.back()->rows;
  }
  e.x = Integer("X", 1, kDisplayWidth, e.x);
  e.y = Integer("Y", 1, kDisplayHeight, e.y);
  for (int i = 0; i < CIFMON_NR_CLASSES; ++i) {
    e.aggregate[i] = CIFMON_TOTALIZE;
    if (i == 5 || i > 4) continue;  // only NODE, LINK, FACILITY, PROCESS, PARTITION are qualifiers
    if (!cli_present(cifmon_class_word[i])) continue;
    std::string v = Value(cifmon_class_word[i]);
    for (int a = 0; a < 3; ++a)
      if (PrefixOf(v, kAggrName[a])) e.aggregate[i] = a;
  }
  for (int a = 0; a < 3; ++a) {
    if (cdu_present(kAggrName[a]) != QBX_STS_CLIPRESENT) continue;
    char v[CDU_VALBUF_SIZE];
    while (cdu_get_value(kAggrName[a], v) != QBX_STS_CLIABSENT && v[0]) {
      for (int i = 0; i < CIFMON_NR_CLASSES; ++i)
        if (PrefixOf(v, cifmon_class_word[i])) {
          e.aggregate[i] = a;
          if (i == 4 || i == 5) e.aggregate[4] = e.aggregate[5] = a;
        }
    }
  }
  for (int i = 0; i < CIFMON_NR_ATTRS && !was_there_an_error(); ++i) {
    if (!cli_present(kAttrName[i])) continue;
    std::string v = Value(kAttrName[i]);
    e.attr[i] = cifcalc_compiled_calculation(v.empty() ? "1" : v.c_str());
    e.has_attr[i] = true;
  }
  if (cli_present("LABEL")) e.title = Value("LABEL");
}

void CalculationPart(cifmon_entry_t& e) {
  if (was_there_an_error()) return;
  if (cli_present("VALUE")) {
    std::string v = Upper(Value("VALUE")).substr(0, 4);
    const char* words[] = {"CURR", "AVER", "MINI", "MAXI"};
    const int codes[] = {CIFMON_CURRENT, CIFMON_VAL_AVERAGE, CIFMON_MINIMUM, CIFMON_MAXIMUM};
    for (int i = 0; i < 4 && !v.empty(); ++i)
      if (std::strncmp(words[i], v.c_str(), v.size()) == 0) {
        e.value_processing = codes[i];
        break;
      }
  }
  e.damping = Integer("DAMPING", 0, 2147483647, 0);
  e.rows = Integer("ROWS", 1, 100, 1);
  e.sorted_group = cli_present("SORTED");
  e.rate = Integer("RATE", 0, 2147483647, 0);
  if (!was_there_an_error()) e.calculation = cifcalc_compiled_calculation(Value("ENTITY").c_str());
}

void AddEntry(cifmon_entry_t& e) {
  if (was_there_an_error()) return;
  for (cifmon_entry_t* o : g_list)
    if (o->x == e.x && o->y == e.y) {
      cif_error_message(QBX_STS_ITMALREXI, e.x, e.y, -1);
      return;
    }
  g_list.push_back(new cifmon_entry_t(e));
}

qbx_status_t Display(int kind) {
  set_error_code(QBX_STS_OK);
  cifmon_entry_t e;
  e.value_display = kind;
  Common(e);
  if (kind != CIFMON_TEXT) CalculationPart(e);
  switch (kind) {
    case CIFMON_NUMERIC:
      e.width = Integer("WIDTH", 1, 2147483647, 1);
      e.decimals = Integer("DECIMALS", 0, 2147483647, 0);
      break;
    case CIFMON_STRING: {
      e.width = Integer("WIDTH", 0, 2147483647, 0);
      std::string j = cli_present("JUSTIFY") ? Value("JUSTIFY") : "";
      const char* words[] = {"LEFT", "RIGHT", "CENTERED"};
      for (int i = 0; i < 3; ++i)
        if (PrefixOf(j, words[i])) e.justification = i;
      break;
    }
    case CIFMON_BAR: {
      e.minimum = Integer("MINIMUM", 0, 2147483647, 0);
      e.maximum = Integer("MAXIMUM", 1, 2147483647, 10);
      e.bar_length = Integer("LENGTH", 1, 2147483647, 50);
      if (cli_present("CHARACTER")) e.character = Value("CHARACTER")[0];
      break;
    }
    case CIFMON_SYMBOLIC: {
      char v[CDU_VALBUF_SIZE];
      size_t longest = 0;
      while (cdu_get_value("SYMBOLS", v) != QBX_STS_CLIABSENT) {
        e.symbols.push_back(v);
        if (std::strlen(v) > longest) longest = std::strlen(v);
      }
      e.sym_width = Integer("WIDTH", 1, 2147483647, static_cast<int>(longest ? longest : 1));
      break;
    }
    case CIFMON_TEXT:
      e.rows = 1;
      break;
  }
  AddEntry(e);
  return QBX_STS_OK;
}

void Dispose(cifmon_entry_t* e) {
  cifgetmonval_delete_value_list(e->value_list_ptr);
  delete e;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
const char* kCont = " -\n\t";

std::string Listing(const cifmon_entry_t& e, int& dx, int& dy) {
  static const char* const kKind[] = {"NUMERIC  ", "BAR      ", "CHART    ", "TEXT     ", "SYMBOLIC ", "STRING   "};
  std::string out = std::string("DISPLAY ") + kKind[e.value_display] + "\t";
  auto number = [&](const char* name, int v) { out += std::string(kCont) + "/" + name + "=" + std::to_string(v); };
  auto coordinates = [&]() {
    if (e.x != dx || e.y != dy) {
      out += kCont;
      if (e.x != dx) out += "/X=" + std::to_string(e.x) + "\t";
      if (e.y != dy) out += "/Y=" + std::to_string(e.y);
    }
  };
  auto aggregation = [&]() {
    for (int a : {CIFMON_SEPARATE, CIFMON_AVERAGE}) {
      std::vector<std::string> words;
      for (int i = 0; i < CIFMON_NR_CLASSES; ++i)
        if (e.aggregate[i] == a) words.push_back(cifmon_class_word[i]);
      if (words.empty()) continue;
      std::string list;
      for (const std::string& w : words) list += (list.empty() ? "" : ",") + w;
      out += std::string("-\n\t") + kAggrName[a] + "=" + (words.size() > 1 ? "(" + list + ")" : list);
    }
  };
  if (e.value_display == CIFMON_TEXT) {
    out += " " + Quoted(e.title);
    coordinates();
    aggregation();
  } else {
    out += Quoted(e.calculation.formula);
    if (e.value_display == CIFMON_SYMBOLIC) {
      out += kCont;
      for (size_t i = 0; i < e.symbols.size(); ++i) out += (i ? ", " : "") + Quoted(e.symbols[i]);
    }
    coordinates();
    if (!e.title.empty()) out += std::string(kCont) + "/LABEL=" + Quoted(e.title);
    if (e.rows != 1) number("ROWS", e.rows);
    if (e.rate != 0) number("RATE", e.rate);
    if (e.sorted_group) out += std::string(kCont) + "/SORTED";
    if (e.value_processing == CIFMON_CURRENT) {
      if (e.damping != 0) number("DAMPING", e.damping);
    } else {
      static const char* const kVal[] = {"CURRENT", "AVERAGE", "MAXIMUM", "MINIMUM"};
      out += std::string(kCont) + "/VALUE=" + kVal[e.value_processing];
    }
    aggregation();
  }
  switch (e.value_display) {
    case CIFMON_NUMERIC:
      if (e.width != 1) number("WIDTH", e.width);
      if (e.decimals != 0) number("DECIMALS", e.decimals);
      break;
    case CIFMON_STRING:
      if (e.width != 1) number("WIDTH", e.width);
      if (e.justification != 0) out += std::string(kCont) + "/JUSTIFY=" + (e.justification == 1 ? "RIGHT" : "CENTER");
      break;
    case CIFMON_BAR:
      if (e.maximum != 10) number("MAXIMUM", e.maximum);
      if (e.minimum != 0) number("MINIMUM", e.minimum);
      if (e.bar_length != 50) number("LENGTH", e.bar_length);
      if (e.character != 'a') out += std::string(kCont) + "/CHARACTER=" + Quoted(std::string(1, e.character));
      break;
    case CIFMON_SYMBOLIC:
      if (e.sym_width != 1) number("WIDTH", e.sym_width);
      break;
  }
  if (e.value_display != CIFMON_CHART)
    for (int i = 0; i < CIFMON_NR_ATTRS; ++i) {
      if (!e.has_attr[i]) continue;
      if (std::strcmp(e.attr[i].formula, "1") == 0) out += std::string(kCont) + "/" + kAttrName[i];
      else out += std::string(kCont) + "/" + kAttrName[i] + "=" + Quoted(e.attr[i].formula);
    }
  out += "\n\n";
  dx = e.x;
  dy = e.y + e.rows;
  return out;
}

}  // namespace

std::vector<cifmon_entry_t*>& cifmon_list() { return g_list; }

void cifmonlist_dispose_monitor_list() {
  for (cifmon_entry_t* e : g_list) Dispose(e);
  g_list.clear();
}

extern "C" {

qbx_status_t cifmonlist_display_numeric(void) { return Display(CIFMON_NUMERIC); }
qbx_status_t cifmonlist_display_string(void) { return Display(CIFMON_STRING); }
qbx_status_t cifmonlist_display_bar(void) { return Display(CIFMON_BAR); }
qbx_status_t cifmonlist_display_symbolic(void) { return Display(CIFMON_SYMBOLIC); }
qbx_status_t cifmonlist_display_text(void) { return Display(CIFMON_TEXT); }

qbx_status_t cifmonlist_clear(void) {
  set_error_code(QBX_STS_OK);
  int count = 0;
  if (cli_present("ALL")) {
    count = static_cast<int>(g_list.size());
    cifmonlist_dispose_monitor_list();
  } else {
    int x = Integer("X", 1, kDisplayWidth, 0), y = Integer("Y", 1, kDisplayHeight, 0);
    if (was_there_an_error()) return QBX_STS_OK;
    for (size_t i = 0; i < g_list.size(); ++i)
      if (g_list[i]->x == x && g_list[i]->y == y) {
        Dispose(g_list[i]);
        g_list.erase(g_list.begin() + static_cast<long>(i));
        count = 1;
        break;
      }
    if (!count) {
      cif_error_message(QBX_STS_NOSUCHITM, x, y, -1);
      return QBX_STS_OK;
    }
  }
  cif_error_message(QBX_STS_DISITMCLR, count, -1);
  return QBX_STS_OK;
}

qbx_status_t cifmonlist_show_display(void) {
  set_error_code(QBX_STS_OK);
  if (g_list.empty()) {
    cif_error_message(QBX_STS_NOTHTODIS, -1);
    return QBX_STS_OK;
  }
  int dx = 0, dy = 0;
  bool all = cdu_present("ALL") == QBX_STS_CLIPRESENT || (!cli_present("X") && !cli_present("Y") && cli_present("ALL"));
  int x = Integer("X", 1, kDisplayWidth, 1), y = Integer("Y", 1, kDisplayHeight, 1);
  for (cifmon_entry_t* e : g_list)
    if (all || (e->x == x && e->y == y)) cif_write(Listing(*e, dx, dy).c_str());
  return QBX_STS_OK;
}

}  // extern "C"
