// Command definition parser.
#include "router/lib/command/cdu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"

namespace {

enum TokenKind { T_EOL, T_LPAREN, T_RPAREN, T_COMMA, T_COMMENT, T_EQUALS, T_SLASH, T_MINUS, T_WORD, T_QUOTED };

struct Token {
  TokenKind kind = T_EOL;
  std::string text;
  size_t start = 0;
};

enum EntityType { E_NONE = 0, E_QUALIFIER = 1, E_PARAM = 2, E_PARAM_MORE = 3 };

struct Entity {
  EntityType type = E_NONE;
  std::string name;
  std::vector<std::string> values;
  size_t linepos = 0;
};

struct QualRec {
  std::string qualname;
  int pqidx = -1;
  qbx_status_t present = 0;
  std::vector<std::string> values;
  size_t cur = 0;
};

struct ParVal {
  std::string text;
  std::vector<QualRec> quals;
};

struct ParRec {
  std::string parname;
  std::string label;
  qbx_status_t present = 0;
  std::vector<ParVal> values;
  size_t cur = 0;
};

struct CallState {
  const cdu_vs_dsc_t* vs = nullptr;
  const cdu_pqt_dsc_t* pqt = nullptr;
  const cdu_disallow_t* dis = nullptr;
  cdu_error_output_t print_an_error = nullptr;
  bool error_reported = false;
  bool called = false;
  int p_vrb = -1;
  int active = -1;
  int nr_params = 0;
  ParRec params[9];
  int active_par_nr = 0;
  size_t valbuf_used = 0;
  int par_offset_for_global_qua = 0;
  std::string line;
  size_t cursor = 0;
};

CallState g_states[CDU_MAX_NESTED_PARSES];
int g_depth = 0;  // number of call states in use

CallState* Cur() { return g_depth > 0 ? &g_states[g_depth - 1] : nullptr; }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IsDelim(char c) {
  return c == ' ' || c == '\t' || c == '(' || c == ')' || c == ',' || c == '!' || c == '=' || c == '/';
}

Token NextToken(CallState& st) {
  const std::string& l = st.line;
  size_t& i = st.cursor;
  while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
  Token t;
  t.start = i;
  if (i >= l.size()) return t;
  char c = l[i];
  bool minus_number = c == '-' && i + 1 < l.size() && std::isdigit(static_cast<unsigned char>(l[i + 1]));
  if (!minus_number) {
    switch (c) {
      case '(': ++i; t.kind = T_LPAREN; t.text = "("; return t;
      case ')': ++i; t.kind = T_RPAREN; t.text = ")"; return t;
      case ',': ++i; t.kind = T_COMMA; t.text = ","; return t;
      case '!': ++i; t.kind = T_COMMENT; t.text = "!"; return t;
      case '=': ++i; t.kind = T_EQUALS; t.text = "="; return t;
      case '/': ++i; t.kind = T_SLASH; t.text = "/"; return t;
      case '-': ++i; t.kind = T_MINUS; t.text = "-"; return t;
      default: break;
    }
  }
  if (c == '"') {
    t.kind = T_QUOTED;
    ++i;
    while (i < l.size()) {
      if (l[i] == '"') {
        if (i + 1 < l.size() && l[i + 1] == '"') {
          t.text += '"';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      t.text += l[i++];
    }
    return t;
  }
  t.kind = T_WORD;
  while (i < l.size() && !IsDelim(l[i])) t.text += l[i++];
  return t;
}

Token PeekToken(CallState& st) {
  size_t save = st.cursor;
  Token t = NextToken(st);
  st.cursor = save;
  return t;
}

bool IsValueToken(const Token& t) { return t.kind == T_WORD || t.kind == T_QUOTED; }

// Reports the first error of a parse through the caller's routine.
void ReportError(CallState& st, qbx_status_t code, const char* arg = nullptr) {
  if (st.error_reported) return;
  st.error_reported = true;
  if (!st.print_an_error) return;
  uint16_t nargs = 0;
  const char* fmt = err_get_message_text(code, &nargs);
  char out[2048];
  if (nargs >= 1) {
    std::snprintf(out, sizeof out, fmt, arg ? arg : "");
  } else {
    std::snprintf(out, sizeof out, fmt, "");
  }
  st.print_an_error(out);
}

// Account for a name or value in the value buffer; false when it is full.
bool Account(CallState& st, const std::string& s) {
  st.valbuf_used += s.size() + 1;
  return st.valbuf_used <= CDU_VALBUF_SIZE;
}

qbx_status_t ReadEntity(CallState& st, Entity& e) {
  e = Entity();
  Token t = NextToken(st);
  bool more = false;
  if (t.kind == T_COMMA) {
    t = NextToken(st);
    if (!IsValueToken(t)) {
      ReportError(st, QBX_STS_PARMDEL, t.text.c_str());
      return QBX_STS_PARMDEL;
    }
    more = true;
  }
  if (IsValueToken(t)) {
    e.type = more ? E_PARAM_MORE : E_PARAM;
    e.linepos = t.start;
    e.values.push_back(t.text);
    while (PeekToken(st).kind == T_COMMA) {
      NextToken(st);
      Token v = PeekToken(st);
      if (IsValueToken(v)) {
        NextToken(st);
        e.values.push_back(v.text);
      } else if (v.kind == T_COMMA) {
        e.values.emplace_back();
      } else {
        ReportError(st, QBX_STS_VALREQ);
        return QBX_STS_VALREQ;
      }
    }
  } else if (t.kind == T_COMMENT || t.kind == T_EOL) {
    return QBX_STS_CDUEOF;
  } else if (t.kind == T_SLASH || t.kind == T_MINUS) {
    Token n = NextToken(st);
    if (n.kind != T_WORD) {
      ReportError(st, QBX_STS_NOKEYW);
      return QBX_STS_NOKEYW;
    }
    e.type = E_QUALIFIER;
    e.linepos = t.start;
    e.name = Upper(n.text);
    if (PeekToken(st).kind == T_EQUALS) {
      NextToken(st);
      Token v = NextToken(st);
      if (IsValueToken(v)) {
        e.values.push_back(v.text);
      } else if (v.kind == T_LPAREN) {
        for (;;) {
          Token x = NextToken(st);
          if (IsValueToken(x)) {
            e.values.push_back(x.text);
            x = NextToken(st);
          } else if (x.kind == T_COMMA || x.kind == T_RPAREN) {
            e.values.emplace_back();
          } else {
            ReportError(st, QBX_STS_VALREQ);
            return QBX_STS_VALREQ;
          }
          if (x.kind == T_RPAREN) break;
          if (x.kind != T_COMMA) {
            ReportError(st, QBX_STS_VALREQ);
            return QBX_STS_VALREQ;
          }
        }
      } else {
        ReportError(st, QBX_STS_VALREQ);
        return QBX_STS_VALREQ;
      }
    }
  } else {
    // Any other token (a parenthesis, an equals sign) is named alone.
    ReportError(st, QBX_STS_PARMDEL, t.text.c_str());
    return QBX_STS_PARMDEL;
  }
  bool fits = Account(st, e.name);
  for (const std::string& v : e.values) fits = Account(st, v) && fits;
  if (!fits) {
    ReportError(st, QBX_STS_CMDTOOLON);
    return QBX_STS_CMDTOOLON;
  }
  return QBX_STS_OK;
}

// Abbreviation rule of verbs and qualifiers: only the first max(m,4) typed
// characters count, and fewer than m is ambiguous.
bool AbbrevMatch(const char* name, int m, const std::string& typed, size_t* used) {
  size_t s = static_cast<size_t>(std::max(m, 4));
  size_t L = std::min(typed.size(), s);
  size_t nl = std::strlen(name);
  *used = L;
  if (L == 0 || nl < L) return false;
  return std::strncmp(name, typed.c_str(), L) == 0;
}

int FindVerb(CallState& st, const std::string& typed, qbx_status_t* sts) {
  for (int i = 0; st.vs[i].verb_name; ++i) {
    const cdu_vs_dsc_t& v = st.vs[i];
    if (!v.verb_name[0]) continue;
    size_t L = 0;
    if (AbbrevMatch(v.verb_name, v.min_chars_required, typed, &L)) {
      if (static_cast<int>(L) < v.min_chars_required) {
        *sts = QBX_STS_ABVERB;
        return -1;
      }
      *sts = QBX_STS_OK;
      return i;
    }
  }
  *sts = QBX_STS_IVVERB;
  return -1;
}

int FindQualifier(CallState& st, const std::string& typed, qbx_status_t* sts) {
  const cdu_vs_dsc_t& v = st.vs[st.active];
  for (int k = 0; k < v.nr_allowed_quals; ++k) {
    int idx = v.qual_start_idx + k;
    size_t L = 0;
    if (AbbrevMatch(st.pqt[idx].pqt_name, st.pqt[idx].min_chars_reqd, typed, &L)) {
      if (static_cast<int>(L) < st.pqt[idx].min_chars_reqd) {
        *sts = QBX_STS_ABKEYW;
        return -1;
      }
      *sts = QBX_STS_OK;
      return idx;
    }
  }
  *sts = QBX_STS_IVQUAL;
  return -1;
}

// Matches a keyword value; on success returns the keyword's index.
int FindKeyword(CallState& st, const cdu_pqt_dsc_t& owner, const std::string& value) {
  std::string typed = Upper(value);
  if (typed.empty()) {
    ReportError(st, QBX_STS_VALREQ);
    return -1;
  }
  for (int k = 0; k < owner.nr_keywords; ++k) {
    int idx = owner.kwd_idx + k;
    const char* name = st.pqt[idx].pqt_name;
    if (std::strncmp(name, typed.c_str(), typed.size()) == 0 && std::strlen(name) >= typed.size()) {
      if (static_cast<int>(typed.size()) < st.pqt[idx].min_chars_reqd) {
        ReportError(st, QBX_STS_ABKEYW);
        return -2;
      }
      return idx;
    }
  }
  ReportError(st, QBX_STS_IVKEYW, value.c_str());
  return -3;
}

qbx_status_t KeywordStatus(int r) {
  if (r == -1) return QBX_STS_VALREQ;
  if (r == -2) return QBX_STS_ABKEYW;
  return QBX_STS_IVKEYW;
}

void SelectSyntax(CallState& st, int syntax_idx) {
  if (syntax_idx < 0) return;
  st.active = syntax_idx;
  st.par_offset_for_global_qua = 1;
}

qbx_status_t DoParameter(CallState& st, Entity& e, qbx_status_t presence) {
  const cdu_vs_dsc_t& syn = st.vs[st.active];
  if (e.type == E_PARAM) {
    st.nr_params += 1;
    if (st.nr_params > syn.nr_allowed_params || st.nr_params > 8) {
      ReportError(st, QBX_STS_MAXPARM);
      return QBX_STS_MAXPARM;
    }
  } else if (st.nr_params == 0) {
    ReportError(st, QBX_STS_PARMDEL, ",");
    return QBX_STS_PARMDEL;
  }
  const cdu_pqt_dsc_t& ent = st.pqt[syn.param_start_idx + st.nr_params - 1];
  ParRec& par = st.params[st.nr_params];
  size_t total = e.values.size() + (e.type == E_PARAM_MORE ? par.values.size() : 0);
  if (total > 1 && !ent.list) {
    ReportError(st, QBX_STS_NOLIST);
    return QBX_STS_NOLIST;
  }
  int select = -1;
  if (ent.kwd_idx == CDU_KWD_REST_OF_LINE) {
    e.values.assign(1, st.line.substr(e.linepos));
    st.cursor = st.line.size();
    select = ent.syntax_idx;
  } else if (ent.kwd_idx != CDU_KWD_FREE) {
    for (const std::string& v : e.values) {
      int r = FindKeyword(st, ent, v);
      if (r < 0) return KeywordStatus(r);
      if (select < 0) select = st.pqt[r].syntax_idx;
    }
  }
  if (e.type == E_PARAM) {
    char pn[4];
    std::snprintf(pn, sizeof pn, "P%d", st.nr_params);
    par = ParRec();
    par.parname = pn;
    par.label = ent.label ? ent.label : pn;
    par.present = presence;
  }
  for (const std::string& v : e.values) {
    ParVal pv;
    pv.text = v;
    par.values.push_back(std::move(pv));
  }
  SelectSyntax(st, select);
  return QBX_STS_OK;
}

qbx_status_t DoQualifier(CallState& st, Entity& e, qbx_status_t presence) {
  qbx_status_t sts = QBX_STS_OK;
  int idx = FindQualifier(st, e.name, &sts);
  if (idx < 0 && sts == QBX_STS_IVQUAL && e.name.size() > 2 && e.name.compare(0, 2, "NO") == 0) {
    qbx_status_t sts2 = QBX_STS_OK;
    int idx2 = FindQualifier(st, e.name.substr(2), &sts2);
    if (idx2 >= 0) {
      idx = idx2;
      sts = QBX_STS_OK;
      presence = QBX_STS_CLINEGATED;
    }
  }
  if (idx < 0) {
    ReportError(st, sts, e.name.c_str());
    return sts;
  }
  const cdu_pqt_dsc_t& q = st.pqt[idx];
  int select = -1;
  if (presence != QBX_STS_CLINEGATED) {
    if (!e.values.empty() && !q.value) {
      ReportError(st, QBX_STS_NOVALU);
      return QBX_STS_NOVALU;
    }
    if (e.values.size() > 1 && !q.list) {
      ReportError(st, QBX_STS_NOLIST);
      return QBX_STS_NOLIST;
    }
    if (e.values.empty() && q.default_string) e.values.emplace_back(q.default_string);
    if (e.values.empty() && q.required) {
      ReportError(st, QBX_STS_VALREQ);
      return QBX_STS_VALREQ;
    }
    if (q.kwd_idx >= 0) {
      for (const std::string& v : e.values) {
        int r = FindKeyword(st, q, v);
        if (r < 0) return KeywordStatus(r);
        if (select < 0) select = st.pqt[r].syntax_idx;
      }
    }
    if (select < 0) select = q.syntax_idx;
  } else {
    if (!q.negatable) {
      ReportError(st, QBX_STS_NOTNEG, e.name.c_str());
      return QBX_STS_NOTNEG;
    }
    e.values.clear();
  }
  // The same qualifier after the current parameter's last value: a default
  // leaves it alone, an explicit one takes its place.
  if (!st.params[st.nr_params].values.empty())
    for (QualRec& r : st.params[st.nr_params].values.back().quals) {
      if (r.pqidx != idx) continue;
      if (presence == QBX_STS_CLIDEFAULTED) return QBX_STS_OK;
      r.present = presence;
      r.values = e.values;
      r.cur = 0;
      SelectSyntax(st, select);
      return QBX_STS_OK;
    }
  // Owner: the global list, or the current parameter's last value.
  std::vector<QualRec>* owner = nullptr;
  if (q.placement == 1 || q.placement == 3 ||
      (q.placement == 2 && st.nr_params < st.par_offset_for_global_qua + 1)) {
    owner = &st.params[0].values[0].quals;
  } else {
    if (st.nr_params == 0 || st.params[st.nr_params].values.empty()) return QBX_STS_IVQUAL;
    owner = &st.params[st.nr_params].values.back().quals;
  }
  QualRec r;
  r.qualname = q.pqt_name;
  r.pqidx = idx;
  r.present = presence;
  r.values = e.values;
  owner->push_back(std::move(r));
  SelectSyntax(st, select);
  return QBX_STS_OK;
}

qbx_status_t DoDefaults(CallState& st) {
  if (st.p_vrb < 0) {
    ReportError(st, QBX_STS_IVVERB, "");
    return QBX_STS_IVVERB;
  }
  const cdu_vs_dsc_t* syn = &st.vs[st.active];
  for (int n = st.nr_params + 1; n <= syn->nr_allowed_params && n <= 8; ++n) {
    const cdu_pqt_dsc_t& p = st.pqt[syn->param_start_idx + n - 1];
    if (p.pqt_default) {
      Entity e;
      e.type = E_PARAM;
      e.values.emplace_back(p.default_string ? p.default_string : "");
      e.linepos = st.line.size();
      qbx_status_t sts = DoParameter(st, e, QBX_STS_CLIDEFAULTED);
      if (QBX_STATUS_FAILED(sts)) return sts;
      syn = &st.vs[st.active];
    } else if (p.required) {
      ReportError(st, QBX_STS_PARREQ, p.pqt_name);
      return QBX_STS_PARREQ;
    }
  }
  syn = &st.vs[st.active];
  for (int k = 0; k < syn->nr_allowed_quals; ++k) {
    int idx = syn->qual_start_idx + k;
    const cdu_pqt_dsc_t& q = st.pqt[idx];
    if (!q.pqt_default) continue;
    bool in_global = false;
    for (const QualRec& r : st.params[0].values[0].quals)
      if (r.pqidx == idx) in_global = true;
    if (in_global) continue;
    Entity e;
    e.type = E_QUALIFIER;
    e.name = q.pqt_name;
    if (q.default_string) e.values.emplace_back(q.default_string);
    int active_before = st.active;
    qbx_status_t sts = DoQualifier(st, e, QBX_STS_CLIDEFAULTED);
    if (QBX_STATUS_FAILED(sts) && sts != QBX_STS_IVQUAL) return sts;
    if (st.active != active_before) break;  // a default selected another syntax
  }
  return QBX_STS_OK;
}

bool EntityPresent(CallState& st, const char* name) {
  for (int n = 0; n <= st.nr_params && n <= 8; ++n) {
    ParRec& p = st.params[n];
    if (n > 0 && (p.parname == name || p.label == name) &&
        (p.present == QBX_STS_CLIPRESENT || p.present == QBX_STS_CLIDEFAULTED))
      return true;
    for (ParVal& v : p.values)
      for (QualRec& q : v.quals)
        if (q.qualname == name && (q.present == QBX_STS_CLIPRESENT || q.present == QBX_STS_CLIDEFAULTED))
          return true;
  }
  return false;
}

// Runs the syntax's disallow program; true when the line is forbidden.
bool EvaluateDisallow(CallState& st, int start, std::string* reported) {
  int stack[100];
  int sp = 100;
  const char* first = nullptr;
  const char* last_present = nullptr;
  auto push = [&](int v) {
    if (sp == 0) knl_die("disallow stack overflow", "cdu.c", __LINE__);
    stack[--sp] = v;
  };
  auto pop = [&]() {
    if (sp >= 100) knl_die("disallow stack underflow", "cdu.c", __LINE__);
    return stack[sp++];
  };
  for (int pc = start;; ++pc) {
    int ins = st.dis[pc].instruction;
    if (ins == CDU_END) break;
    switch (ins) {
      case CDU_PUSH: {
        const char* name = st.dis[++pc].string_parameter;
        if (!first) first = name;
        bool pres = EntityPresent(st, name);
        if (pres) last_present = name;
        push(pres ? 1 : 0);
        break;
      }
      case CDU_AND: { int a = pop(), b = pop(); push(a && b); break; }
      case CDU_OR: { int a = pop(), b = pop(); push(a || b); break; }
      case CDU_NOT: push(!pop()); break;
      case CDU_ANY2: {
        int n = st.dis[++pc].int_parameter, count = 0;
        for (int i = 0; i < n; ++i) count += pop() ? 1 : 0;
        push(count > 1);
        break;
      }
      default: break;
    }
  }
  int result = sp < 100 ? stack[sp] : 0;
  *reported = last_present ? last_present : (first ? first : "");
  return result != 0;
}

ParRec* FindParam(CallState& st, const char* name) {
  for (int n = 1; n <= st.nr_params && n <= 8; ++n)
    if (st.params[n].parname == name || st.params[n].label == name) return &st.params[n];
  return nullptr;
}

QualRec* FindQual(CallState& st, const char* name) {
  ParRec& act = st.params[st.active_par_nr >= 0 && st.active_par_nr <= 8 ? st.active_par_nr : 0];
  if (st.active_par_nr > 0 && !act.values.empty()) {
    size_t i = act.cur == 0 ? 0 : std::min(act.cur, act.values.size()) - 1;
    for (QualRec& q : act.values[i].quals)
      if (q.qualname == name) return &q;
  }
  for (QualRec& q : st.params[0].values[0].quals)
    if (q.qualname == name) return &q;
  return nullptr;
}

}  // namespace

extern "C" {

int cdu_nested_parses(void) { return g_depth; }

qbx_status_t cdu_parse_and_dispatch(char* command_line, void*, const char*, void*,
                                    cdu_error_output_t error_output_routine, cdu_table_t table) {
  if (g_depth >= CDU_MAX_NESTED_PARSES) {
    if (error_output_routine) {
      char out[512];
      // Named, so that the operator knows which limit it was.
      std::snprintf(out, sizeof out, err_get_message_text(QBX_STS_CMDTOOLON, nullptr), "");
      std::snprintf(out + std::strlen(out), sizeof out - std::strlen(out), "\n \\commands nested more than %d deep\\",
                    CDU_MAX_NESTED_PARSES);
      error_output_routine(out);
    }
    return QBX_STS_CMDTOOLON;
  }
  CallState& st = g_states[g_depth++];
  st = CallState();
  st.vs = table.vs;
  st.pqt = table.pqt;
  st.dis = table.disallows;
  st.print_an_error = error_output_routine;
  st.line = command_line ? command_line : "";
  qbx_status_t sts = QBX_STS_OK;
  {
    Token probe = PeekToken(st);
    if (probe.kind == T_EOL) {
      st = CallState();
      --g_depth;
      return QBX_STS_OK;
    }
  }
  st.params[0].parname = "P0";
  st.params[0].label = "P0";
  st.params[0].values.emplace_back();
  st.called = true;

  Entity e;
  sts = ReadEntity(st, e);
  if (sts == QBX_STS_OK) {
    if (e.type == E_PARAM) {
      std::string verb = Upper(e.values[0]);
      if (e.values.size() > 1) {
        ReportError(st, QBX_STS_PARMDEL, st.line.c_str() + e.linepos);
        sts = QBX_STS_PARMDEL;
      } else {
        int v = FindVerb(st, verb, &sts);
        if (v < 0) {
          ReportError(st, sts, e.values[0].c_str());
        } else {
          st.p_vrb = v;
          st.active = v;
        }
      }
    } else if (e.type == E_QUALIFIER) {
      sts = QBX_STS_IVQUAL;
      ReportError(st, sts, e.name.c_str());
    } else {
      sts = QBX_STS_PARMDEL;
      ReportError(st, sts, st.line.c_str());
    }
  }
  while (sts == QBX_STS_OK) {
    sts = ReadEntity(st, e);
    if (sts != QBX_STS_OK) break;
    if (e.type == E_QUALIFIER) {
      sts = DoQualifier(st, e, QBX_STS_CLIPRESENT);
    } else {
      sts = DoParameter(st, e, QBX_STS_CLIPRESENT);
    }
  }
  if (sts == QBX_STS_CDUEOF) sts = DoDefaults(st);
  if (sts == QBX_STS_OK && st.vs[st.active].disallow_idx >= 0) {
    std::string name;
    if (EvaluateDisallow(st, st.vs[st.active].disallow_idx, &name)) {
      sts = QBX_STS_CONFLICT;
      ReportError(st, sts, name.c_str());
    }
  }
  if (sts == QBX_STS_OK && st.vs[st.active].action_routine_p) {
    st.active_par_nr = 1;
    sts = st.vs[st.active].action_routine_p();
  }
  g_states[g_depth - 1] = CallState();
  --g_depth;
  return sts;
}

qbx_status_t cdu_present(const char* namptr) {
  CallState* st = Cur();
  if (!st || !st->called || !namptr) return QBX_STS_CLIABSENT;
  if (std::strcmp(namptr, "$VERB") == 0) return QBX_STS_CLIPRESENT;
  if (ParRec* p = FindParam(*st, namptr)) {
    st->active_par_nr = std::stoi(p->parname.substr(1));
    return p->present;
  }
  if (QualRec* q = FindQual(*st, namptr)) return q->present;
  return QBX_STS_CLIABSENT;
}

qbx_status_t cdu_get_value(const char* namptr, char* valptr) {
  if (valptr) valptr[0] = '\0';
  CallState* st = Cur();
  if (!st || !st->called || !namptr || !valptr) return QBX_STS_CLIABSENT;
  auto put = [&](const std::string& s) { std::snprintf(valptr, CDU_VALBUF_SIZE, "%s", s.c_str()); };
  if (std::strcmp(namptr, "$VERB") == 0) {
    if (st->p_vrb >= 0) put(st->vs[st->p_vrb].verb_name);
    return QBX_STS_CLIPRESENT;
  }
  if (ParRec* p = FindParam(*st, namptr)) {
    st->active_par_nr = std::stoi(p->parname.substr(1));
    if (p->cur >= p->values.size()) return QBX_STS_CLIABSENT;
    put(p->values[p->cur].text);
    ++p->cur;
    return QBX_STS_CLIPRESENT;
  }
  if (QualRec* q = FindQual(*st, namptr)) {
    if (q->present == QBX_STS_CLINEGATED) return q->present;
    if (q->cur >= q->values.size()) return QBX_STS_CLIABSENT;
    put(q->values[q->cur++]);
    return q->present;
  }
  return QBX_STS_CLIABSENT;
}

}  // extern "C"
