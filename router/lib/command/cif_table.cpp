// The operator command table `cif_cdu_table`.
//
// The language is written below in the notation of its reference (verbs and
// sub-syntaxes, parameters, qualifiers, forbidden combinations) and turned
// into the parser's arrays once, at the first use: keywords first (shared
// where the same list selects the same syntaxes), then each syntax's
// parameters and qualifiers, then the programs of forbidden combinations.
#include "router/lib/command/cif_table.h"

#include <cstring>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "router/lib/kernel/knl.h"

namespace {

const char kLanguage[] =
#include "router/lib/command/cif_table.inc"
    ;

struct KwDef {
  std::string name;
  int min = 0;
  std::string tag;  // sub-syntax selected, or empty
};

struct PqDef {
  std::string name;  // parameter label, or qualifier name
  int min = 0;
  bool is_param = false;
  bool has_label = false;
  bool dflt = false;
  bool neg = false;
  bool value = false;
  bool has_default_string = false;
  std::string default_string;
  bool list = false;
  bool required = false;
  bool rest = false;
  std::vector<KwDef> kws;
  std::string tag;  // a qualifier that selects a sub-syntax
  int placement = 1;
};

struct SynDef {
  std::string verb;  // empty for a sub-syntax
  std::string tag;
  int min = 0;
  std::string action;
  std::vector<PqDef> params;
  std::vector<PqDef> quals;
  std::string disallow;
};

// Storage of the built table (stable addresses).
std::deque<std::string> g_strings;
std::vector<cdu_vs_dsc_t> g_vs;
std::vector<cdu_pqt_dsc_t> g_pqt;
std::vector<cdu_disallow_t> g_dis;
bool g_built = false;

const char* Keep(const std::string& s) {
  g_strings.push_back(s);
  return g_strings.back().c_str();
}

void Fail(const std::string& what) { knl_die(what.c_str(), "cif_table.c", __LINE__); }

// "NAME(m)" with an optional ">TAG".
void NameMin(const std::string& text, std::string* name, int* min, std::string* tag) {
  size_t lp = text.find('(');
  size_t rp = text.find(')');
  if (lp == std::string::npos || rp == std::string::npos || rp < lp) Fail("command table: " + text);
  *name = text.substr(0, lp);
  *min = std::stoi(text.substr(lp + 1, rp - lp - 1));
  size_t gt = text.find('>', rp);
  if (tag) *tag = gt == std::string::npos ? "" : text.substr(gt + 1);
}

std::vector<KwDef> Keywords(const std::string& text) {
  std::vector<KwDef> out;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, '|')) {
    KwDef k;
    NameMin(item, &k.name, &k.min, &k.tag);
    out.push_back(k);
  }
  return out;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Splits a qualifier list at the commas outside quotes and brackets.
std::vector<std::string> SplitQualifiers(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  int depth = 0;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '[') ++depth;
    if (!quoted && c == ']') --depth;
    if (c == ',' && !quoted && depth == 0) {
      out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!Trim(cur).empty()) out.push_back(Trim(cur));
  return out;
}

std::string Quoted(const std::string& text, size_t from) {
  size_t a = text.find('"', from);
  size_t b = text.find('"', a + 1);
  if (a == std::string::npos || b == std::string::npos) Fail("command table: " + text);
  return text.substr(a + 1, b - a - 1);
}

PqDef Qualifier(const std::string& text) {
  PqDef q;
  size_t rp = text.find(')');
  std::string head = text.substr(0, rp + 1);
  std::string rest = text.substr(rp + 1);
  NameMin(head, &q.name, &q.min, nullptr);
  if (!rest.empty() && rest[0] == '>') {
    size_t end = rest.find(' ');
    q.tag = rest.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    rest = end == std::string::npos ? "" : rest.substr(end);
  }
  if (!rest.empty() && rest[0] == '=') {
    q.value = true;
    q.has_default_string = true;
    size_t end = rest.find(' ');
    std::string v = rest.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    rest = end == std::string::npos ? "" : rest.substr(end);
    if (!v.empty() && v.back() == '*') {
      q.list = true;
      v.pop_back();
    }
    if (v == "v!") {
      q.required = true;
    } else if (v != "v") {
      q.kws = Keywords(v);
    }
  }
  std::string r = Trim(rest);
  if (r.find("\xC2\xB1") != std::string::npos) q.neg = true;
  if (r.find(" pos") != std::string::npos || r.rfind("pos", 0) == 0) q.placement = 2;
  size_t br = r.find('[');
  if (br != std::string::npos) {
    std::string b = r.substr(br, r.find(']', br) - br + 1);
    if (b == "[d]") {
      q.dflt = true;
    } else if (b == "[d empty]") {
      q.dflt = true;
      q.has_default_string = true;
      q.default_string.clear();
    } else if (b.rfind("[d \"", 0) == 0) {
      q.dflt = true;
      q.has_default_string = true;
      q.default_string = Quoted(b, 0);
    } else if (b.rfind("[\"", 0) == 0) {
      q.has_default_string = true;
      q.default_string = Quoted(b, 0);
    } else {
      Fail("command table: " + text);
    }
  }
  return q;
}

PqDef Parameter(const std::string& text) {
  PqDef p;
  p.is_param = true;
  p.has_default_string = true;
  std::stringstream ss(text);
  std::string word;
  ss >> word;
  p.has_label = word != "-";
  if (p.has_label) p.name = word;
  while (ss >> word) {
    if (word == "req") {
      p.required = true;
    } else if (word == "list") {
      p.list = true;
    } else if (word == "rest") {
      p.rest = true;
    } else if (word == "kw") {
      ss >> word;
      p.kws = Keywords(word);
    } else if (word.rfind("d\"", 0) == 0) {
      p.dflt = true;
      p.default_string = Quoted(word, 0);
    } else if (word.rfind("nd\"", 0) == 0) {
      p.default_string = Quoted(word, 0);
    } else {
      Fail("command table: " + text);
    }
  }
  return p;
}

// Infix condition to postfix cells: NOT binds tighter than AND, AND than OR.
struct CondParser {
  std::vector<std::string> toks;
  size_t pos = 0;
  std::vector<std::pair<int, std::string>> out;  // instruction, operand
  void Or() {
    And();
    while (pos < toks.size() && toks[pos] == "OR") {
      ++pos;
      And();
      out.push_back({CDU_OR, ""});
    }
  }
  void And() {
    Not();
    while (pos < toks.size() && toks[pos] == "AND") {
      ++pos;
      Not();
      out.push_back({CDU_AND, ""});
    }
  }
  void Not() {
    if (pos < toks.size() && toks[pos] == "NOT") {
      ++pos;
      Not();
      out.push_back({CDU_NOT, ""});
      return;
    }
    if (pos < toks.size() && toks[pos] == "(") {
      ++pos;
      Or();
      if (pos >= toks.size() || toks[pos] != ")") Fail("command table: condition");
      ++pos;
      return;
    }
    if (pos >= toks.size()) Fail("command table: condition");
    out.push_back({CDU_PUSH, toks[pos++]});
  }
};

std::vector<std::pair<int, std::string>> Compile(const std::string& text) {
  CondParser cp;
  std::string spaced;
  for (char c : text) {
    if (c == '(' || c == ')') {
      spaced += ' ';
      spaced += c;
      spaced += ' ';
    } else {
      spaced += c;
    }
  }
  std::stringstream ss(spaced);
  std::string w;
  while (ss >> w) cp.toks.push_back(w);
  cp.Or();
  cp.out.push_back({CDU_END, ""});
  return cp.out;
}

std::vector<SynDef> ReadLanguage() {
  std::vector<SynDef> verbs, subs;
  SynDef* cur = nullptr;
  std::stringstream in(kLanguage);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 2) continue;
    char kind = line[0];
    std::string body = line.substr(2);
    if (kind == 'V' || kind == 'S') {
      SynDef s;
      std::stringstream ss(body);
      std::string first;
      ss >> first >> s.action;
      if (kind == 'V') {
        NameMin(first, &s.verb, &s.min, nullptr);
        verbs.push_back(s);
        cur = &verbs.back();
      } else {
        s.tag = first;
        subs.push_back(s);
        cur = &subs.back();
      }
    } else if (!cur) {
      Fail("command table: " + line);
    } else if (kind == 'P') {
      cur->params.push_back(Parameter(body));
    } else if (kind == 'Q') {
      for (const std::string& q : SplitQualifiers(body)) cur->quals.push_back(Qualifier(q));
    } else if (kind == 'X') {
      cur->disallow = body;
    }
  }
  verbs.insert(verbs.end(), subs.begin(), subs.end());
  return verbs;
}

cdu_pqt_dsc_t Entry(const PqDef& d, int index_in_syntax, int kwd_idx, int syntax_idx) {
  cdu_pqt_dsc_t e{};
  if (d.is_param) {
    std::string pn = "P" + std::to_string(index_in_syntax + 1);
    e.pqt_name = Keep(pn);
    e.label = Keep(d.has_label ? d.name : pn);
    e.placement = 0;
  } else {
    e.pqt_name = Keep(d.name);
    e.label = e.pqt_name;
    e.placement = d.placement;
  }
  e.min_chars_reqd = d.min;
  e.pqt_default = d.dflt ? 1 : 0;
  e.negatable = d.neg ? 1 : 0;
  e.syntax_idx = syntax_idx;
  e.value = d.value ? 1 : 0;
  e.default_string = d.has_default_string ? Keep(d.default_string) : nullptr;
  e.list = d.list ? 1 : 0;
  e.required = d.required ? 1 : 0;
  e.kwd_idx = d.rest ? CDU_KWD_REST_OF_LINE : kwd_idx;
  e.nr_keywords = d.rest ? 0 : static_cast<int>(d.kws.size());
  e.prompt = e.label;
  return e;
}

void Build() {
  std::vector<SynDef> syn = ReadLanguage();
  std::map<std::string, int> tag_index;
  for (size_t i = 0; i < syn.size(); ++i)
    if (!syn[i].tag.empty()) tag_index[syn[i].tag] = static_cast<int>(i);
  auto resolve = [&](const std::string& tag) {
    if (tag.empty()) return -1;
    auto it = tag_index.find(tag);
    if (it == tag_index.end()) Fail("command table: no syntax " + tag);
    return it->second;
  };
  // Keywords first, one block per distinct list.
  std::map<std::string, int> kw_blocks;
  auto kw_key = [](const std::vector<KwDef>& kws) {
    std::string k;
    for (const KwDef& w : kws) k += w.name + "(" + std::to_string(w.min) + ")>" + w.tag + "|";
    return k;
  };
  auto add_kws = [&](const PqDef& d) {
    if (d.kws.empty()) return;
    std::string key = kw_key(d.kws);
    if (kw_blocks.count(key)) return;
    kw_blocks[key] = static_cast<int>(g_pqt.size());
    for (const KwDef& w : d.kws) {
      PqDef k;
      k.name = w.name;
      k.min = w.min;
      g_pqt.push_back(Entry(k, 0, CDU_KWD_FREE, resolve(w.tag)));
    }
  };
  for (const SynDef& s : syn) {
    for (const PqDef& p : s.params) add_kws(p);
    for (const PqDef& q : s.quals) add_kws(q);
  }
  for (const SynDef& s : syn) {
    cdu_vs_dsc_t v{};
    v.verb_name = Keep(s.verb);
    v.min_chars_required = s.min;
    v.action_routine_p = s.action.empty() ? nullptr : cif_action_routine(s.action.c_str());
    if (!s.action.empty() && !v.action_routine_p) Fail("command table: no action " + s.action);
    v.nr_allowed_params = static_cast<int>(s.params.size());
    v.param_start_idx = static_cast<int>(g_pqt.size());
    for (size_t i = 0; i < s.params.size(); ++i) {
      const PqDef& p = s.params[i];
      int kwd = p.kws.empty() ? CDU_KWD_FREE : kw_blocks[kw_key(p.kws)];
      g_pqt.push_back(Entry(p, static_cast<int>(i), kwd, -1));
    }
    v.nr_allowed_quals = static_cast<int>(s.quals.size());
    v.qual_start_idx = static_cast<int>(g_pqt.size());
    for (const PqDef& q : s.quals) {
      int kwd = q.kws.empty() ? CDU_KWD_FREE : kw_blocks[kw_key(q.kws)];
      g_pqt.push_back(Entry(q, 0, kwd, resolve(q.tag)));
    }
    v.disallow_idx = -1;
    if (!s.disallow.empty()) {
      v.disallow_idx = static_cast<int>(g_dis.size());
      for (const auto& cell : Compile(s.disallow)) {
        cdu_disallow_t c{};
        c.instruction = cell.first;
        g_dis.push_back(c);
        if (cell.first == CDU_PUSH) {
          cdu_disallow_t o{};
          o.string_parameter = Keep(cell.second);
          g_dis.push_back(o);
        }
      }
    }
    g_vs.push_back(v);
  }
  cdu_vs_dsc_t end{};
  end.verb_name = nullptr;
  end.disallow_idx = -1;
  g_vs.push_back(end);
  cif_cdu_table.nr_vs_entries = static_cast<uint32_t>(g_vs.size());
  cif_cdu_table.vs = g_vs.data();
  cif_cdu_table.nr_pqt_entries = static_cast<uint32_t>(g_pqt.size());
  cif_cdu_table.pqt = g_pqt.data();
  cif_cdu_table.nr_disall_entries = static_cast<uint32_t>(g_dis.size());
  cif_cdu_table.disallows = g_dis.data();
}

}  // namespace

extern "C" {

cdu_table_t cif_cdu_table = {0, nullptr, 0, nullptr, 0, nullptr};

const cdu_table_t* cif_init_cdu_table(void) {
  if (!g_built) {
    g_built = true;
    Build();
  }
  return &cif_cdu_table;
}

}  // extern "C"
