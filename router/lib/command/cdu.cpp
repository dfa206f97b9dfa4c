// Command definition parser.
#include "router/lib/command/cdu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/rdm.h"

namespace {

enum TokenKind { T_EOL, T_LPAREN, T_RPAREN, T_COMMA, T_COMMENT, T_EQUALS, T_SLASH, T_MINUS, T_WORD, T_QUOTED };

struct Token {
  TokenKind kind = T_EOL;
  std::string text;
  size_t start = 0;
};

enum EntityType { E_NONE = 0, E_QUALIFIER = 1, E_PARAM = 2, E_PARAM_MORE = 3 };

// One entity of the line. Its values follow each other, each ended by NUL
// (in the value buffer as read; a default or the rest of the line is one
// value elsewhere).
struct Entity {
  EntityType type = E_NONE;
  const char* namptr = nullptr;  // qualifier name, upper case
  const char* valptr = nullptr;  // first value
  int nr_vals = 0;
  size_t linepos = 0;
};

const char* NextEntityValue(const char* v) { return v + std::strlen(v) + 1; }

// The value records of a parse. They come from the parser's memory pool and
// point into the value buffer, the line or the table.
struct rt_valinfo_t {
  rt_valinfo_t* next;
  const char* valptr;
};

struct rt_quadsc_t {
  rt_quadsc_t* next;
  const char* qualname;
  int pqidx;
  qbx_status_t present;
  int nr_qualvals;
  rt_valinfo_t* quavalptr;
  rt_valinfo_t* curquavalptr;
  int this_curval_ok;  // 1: the current value has not been handed out yet
};

struct rt_parvaldsc_t {
  rt_parvaldsc_t* next;
  const char* parvalptr;
  int nr_quals;
  rt_quadsc_t* quadscptr;
};

struct rt_pardsc_t {
  char parname[32] = "";
  const char* label = "";
  int nr_parvals = 0;
  qbx_status_t present = 0;
  rt_parvaldsc_t* parvaldscptr = nullptr;
  rt_parvaldsc_t* curparvaldscptr = nullptr;
  int this_curval_ok = 0;
};

template <class T>
T* NewValueRecord() {
  static_assert(std::is_trivial_v<T>, "a value record is plain data");
  return static_cast<T*>(rdm_calloc(env_sbs_cdu, sizeof(T)));
}

// Gives a chain of records back to the pool, each after what hangs from it.
template <class T, class F>
void FreeChain(T* r, F free_below) {
  while (r) {
    T* next = r->next;
    free_below(r);
    rdm_free(env_sbs_cdu, r);
    r = next;
  }
}

void FreeQualValues(rt_valinfo_t* v) {
  FreeChain(v, [](rt_valinfo_t*) {});
}

void FreeParValues(rt_parvaldsc_t* v) {
  FreeChain(v, [](rt_parvaldsc_t* pv) {
    FreeChain(pv->quadscptr, [](rt_quadsc_t* q) { FreeQualValues(q->quavalptr); });
  });
}

// The entity's values as a chain of qualifier values.
rt_valinfo_t* QualValues(const Entity& e) {
  rt_valinfo_t* first = nullptr;
  rt_valinfo_t** tail = &first;
  const char* v = e.valptr;
  for (int i = 0; i < e.nr_vals; ++i, v = NextEntityValue(v)) {
    rt_valinfo_t* r = NewValueRecord<rt_valinfo_t>();
    r->valptr = v;
    *tail = r;
    tail = &r->next;
  }
  return first;
}

rt_parvaldsc_t* LastValue(rt_pardsc_t& p) {
  rt_parvaldsc_t* v = p.parvaldscptr;
  while (v && v->next) v = v->next;
  return v;
}

const char* const kParNames[] = {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};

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
  rt_pardsc_t params[9];
  int active_par_nr = 0;
  char valbuf[CDU_VALBUF_SIZE] = {};
  size_t valbuf_used = 0;
  int par_offset_for_global_qua = 0;
  std::string line;
  size_t cursor = 0;
};

// Gives every value record of the parse back to the pool.
void FreeValueRecords(CallState& st) {
  for (rt_pardsc_t& p : st.params) {
    FreeParValues(p.parvaldscptr);
    p = rt_pardsc_t();
  }
}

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

// Copies a name or value into the value buffer; null when it does not fit.
const char* KeepInValbuf(CallState& st, const std::string& s, bool upper) {
  if (s.size() + 1 > CDU_VALBUF_SIZE - st.valbuf_used) return nullptr;
  char* p = st.valbuf + st.valbuf_used;
  for (size_t i = 0; i < s.size(); ++i)
    p[i] = upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[i]))) : s[i];
  p[s.size()] = '\0';
  st.valbuf_used += s.size() + 1;
  return p;
}

qbx_status_t ReadEntity(CallState& st, Entity& e) {
  e = Entity();
  // A line that does not fit the value buffer is refused once the entity
  // has been read.
  bool full = false;
  auto keep_value = [&](const std::string& text) {
    const char* p = full ? nullptr : KeepInValbuf(st, text, false);
    if (!p) {
      full = true;
      return;
    }
    if (e.nr_vals++ == 0) e.valptr = p;
  };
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
    keep_value(t.text);
    while (PeekToken(st).kind == T_COMMA) {
      NextToken(st);
      Token v = PeekToken(st);
      if (IsValueToken(v)) {
        NextToken(st);
        keep_value(v.text);
      } else if (v.kind == T_COMMA) {
        keep_value("");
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
    e.namptr = KeepInValbuf(st, n.text, true);
    full = e.namptr == nullptr;
    if (PeekToken(st).kind == T_EQUALS) {
      NextToken(st);
      Token v = NextToken(st);
      if (IsValueToken(v)) {
        keep_value(v.text);
      } else if (v.kind == T_LPAREN) {
        // Elements up to the right parenthesis, separated by commas; an
        // empty element stands only between two commas.
        bool after_comma = false;
        for (;;) {
          Token x = NextToken(st);
          if (IsValueToken(x)) {
            keep_value(x.text);
            x = NextToken(st);
            if (x.kind == T_RPAREN) break;
            if (x.kind != T_COMMA) {
              ReportError(st, QBX_STS_VALREQ);
              return QBX_STS_VALREQ;
            }
            after_comma = true;
          } else if (x.kind == T_COMMA && after_comma) {
            keep_value("");
          } else {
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
  if (full) {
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
  if (nl < L) return false;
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
  rt_pardsc_t& par = st.params[st.nr_params];
  int total = e.nr_vals + (e.type == E_PARAM_MORE ? par.nr_parvals : 0);
  if (total > 1 && !ent.list) {
    ReportError(st, QBX_STS_NOLIST);
    return QBX_STS_NOLIST;
  }
  int select = -1;
  if (ent.kwd_idx == CDU_KWD_REST_OF_LINE) {
    // The rest of the line, as typed, takes the place of the typed entity's
    // own values, the last ones kept; a rest that does not fit is refused.
    // A defaulted entity's value is the table's, and its rest is empty.
    const std::less<const char*> before;
    if (!before(e.valptr, st.valbuf) && before(e.valptr, st.valbuf + st.valbuf_used)) {
      st.valbuf_used = static_cast<size_t>(e.valptr - st.valbuf);
      e.valptr = KeepInValbuf(st, st.line.substr(e.linepos), false);
      if (!e.valptr) {
        ReportError(st, QBX_STS_CMDTOOLON);
        return QBX_STS_CMDTOOLON;
      }
    } else {
      e.valptr = "";
    }
    e.nr_vals = 1;
    st.cursor = st.line.size();
    select = ent.syntax_idx;
  } else if (ent.kwd_idx != CDU_KWD_FREE) {
    const char* v = e.valptr;
    for (int i = 0; i < e.nr_vals; ++i, v = NextEntityValue(v)) {
      int r = FindKeyword(st, ent, v);
      if (r < 0) return KeywordStatus(r);
      if (select < 0) select = st.pqt[r].syntax_idx;
    }
  }
  if (e.type == E_PARAM) {
    FreeParValues(par.parvaldscptr);
    par = rt_pardsc_t();
    std::snprintf(par.parname, sizeof par.parname, "%s", kParNames[st.nr_params]);
    par.label = ent.label ? ent.label : kParNames[st.nr_params];
    par.present = presence;
  }
  rt_parvaldsc_t* last = LastValue(par);
  rt_parvaldsc_t** tail = last ? &last->next : &par.parvaldscptr;
  const char* v = e.valptr;
  for (int i = 0; i < e.nr_vals; ++i, v = NextEntityValue(v)) {
    rt_parvaldsc_t* pv = NewValueRecord<rt_parvaldsc_t>();
    pv->parvalptr = v;
    *tail = pv;
    tail = &pv->next;
    ++par.nr_parvals;
  }
  if (!par.curparvaldscptr) {
    par.curparvaldscptr = par.parvaldscptr;
    par.this_curval_ok = 1;
  }
  SelectSyntax(st, select);
  return QBX_STS_OK;
}

qbx_status_t DoQualifier(CallState& st, Entity& e, qbx_status_t presence) {
  qbx_status_t sts = QBX_STS_OK;
  const std::string name = e.namptr;
  int idx = FindQualifier(st, name, &sts);
  if (idx < 0 && sts == QBX_STS_IVQUAL && name.size() > 2 && name.compare(0, 2, "NO") == 0) {
    qbx_status_t sts2 = QBX_STS_OK;
    int idx2 = FindQualifier(st, name.substr(2), &sts2);
    if (idx2 >= 0) {
      idx = idx2;
      sts = QBX_STS_OK;
      presence = QBX_STS_CLINEGATED;
    }
  }
  if (idx < 0) {
    ReportError(st, sts, name.c_str());
    return sts;
  }
  const cdu_pqt_dsc_t& q = st.pqt[idx];
  int select = -1;
  if (presence != QBX_STS_CLINEGATED) {
    if (e.nr_vals > 0 && !q.value) {
      ReportError(st, QBX_STS_NOVALU);
      return QBX_STS_NOVALU;
    }
    if (e.nr_vals > 1 && !q.list) {
      ReportError(st, QBX_STS_NOLIST);
      return QBX_STS_NOLIST;
    }
    if (e.nr_vals == 0 && q.default_string) {
      e.valptr = q.default_string;
      e.nr_vals = 1;
    }
    if (e.nr_vals == 0 && q.required) {
      ReportError(st, QBX_STS_VALREQ);
      return QBX_STS_VALREQ;
    }
    if (q.kwd_idx >= 0) {
      const char* v = e.valptr;
      for (int i = 0; i < e.nr_vals; ++i, v = NextEntityValue(v)) {
        int r = FindKeyword(st, q, v);
        if (r < 0) return KeywordStatus(r);
        if (select < 0) select = st.pqt[r].syntax_idx;
      }
    }
    if (select < 0) select = q.syntax_idx;
  } else {
    if (!q.negatable) {
      ReportError(st, QBX_STS_NOTNEG, name.c_str());
      return QBX_STS_NOTNEG;
    }
    e.nr_vals = 0;
  }
  // The same qualifier after the current parameter's last value: a default
  // leaves it alone, an explicit one takes its place.
  if (rt_parvaldsc_t* last = LastValue(st.params[st.nr_params]))
    for (rt_quadsc_t* r = last->quadscptr; r; r = r->next) {
      if (r->pqidx != idx) continue;
      if (presence == QBX_STS_CLIDEFAULTED) return QBX_STS_OK;
      r->present = presence;
      FreeQualValues(r->quavalptr);
      r->quavalptr = QualValues(e);
      r->nr_qualvals = e.nr_vals;
      r->curquavalptr = r->quavalptr;
      r->this_curval_ok = 1;
      SelectSyntax(st, select);
      return QBX_STS_OK;
    }
  // Owner: the global list, or the current parameter's last value.
  rt_parvaldsc_t* owner = nullptr;
  if (q.placement == 1 || q.placement == 3 ||
      (q.placement == 2 && st.nr_params < st.par_offset_for_global_qua + 1)) {
    owner = st.params[0].parvaldscptr;
  } else {
    if (st.nr_params == 0) return QBX_STS_IVQUAL;
    owner = LastValue(st.params[st.nr_params]);
    if (!owner) return QBX_STS_IVQUAL;
  }
  rt_quadsc_t* r = NewValueRecord<rt_quadsc_t>();
  r->qualname = q.pqt_name;
  r->pqidx = idx;
  r->present = presence;
  r->quavalptr = QualValues(e);
  r->nr_qualvals = e.nr_vals;
  r->curquavalptr = r->quavalptr;
  r->this_curval_ok = 1;
  rt_quadsc_t** tail = &owner->quadscptr;
  while (*tail) tail = &(*tail)->next;
  *tail = r;
  ++owner->nr_quals;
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
      e.valptr = p.default_string ? p.default_string : "";
      e.nr_vals = 1;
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
    for (const rt_quadsc_t* r = st.params[0].parvaldscptr->quadscptr; r; r = r->next)
      if (r->pqidx == idx) in_global = true;
    if (in_global) continue;
    Entity e;
    e.type = E_QUALIFIER;
    e.namptr = q.pqt_name;
    if (q.default_string) {
      e.valptr = q.default_string;
      e.nr_vals = 1;
    }
    int active_before = st.active;
    qbx_status_t sts = DoQualifier(st, e, QBX_STS_CLIDEFAULTED);
    if (QBX_STATUS_FAILED(sts) && sts != QBX_STS_IVQUAL) return sts;
    if (st.active != active_before) break;  // a default selected another syntax
  }
  return QBX_STS_OK;
}

bool EntityPresent(CallState& st, const char* name) {
  auto counts = [](qbx_status_t p) { return p == QBX_STS_CLIPRESENT || p == QBX_STS_CLIDEFAULTED; };
  for (int n = 0; n <= st.nr_params && n <= 8; ++n) {
    rt_pardsc_t& p = st.params[n];
    if (n > 0 && (std::strcmp(p.parname, name) == 0 || std::strcmp(p.label, name) == 0) && counts(p.present))
      return true;
    for (rt_parvaldsc_t* v = p.parvaldscptr; v; v = v->next)
      for (rt_quadsc_t* q = v->quadscptr; q; q = q->next)
        if (std::strcmp(q->qualname, name) == 0 && counts(q->present)) return true;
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

// The value a query hands out next: the current one if it has not been
// handed out yet, else the one after it; the cursor stays on the last.
template <class V>
V* NextToHandOut(V*& cur, int& this_curval_ok) {
  if (!cur) return nullptr;
  if (this_curval_ok) {
    this_curval_ok = 0;
    return cur;
  }
  if (!cur->next) return nullptr;
  cur = cur->next;
  return cur;
}

rt_pardsc_t* FindParam(CallState& st, const char* name) {
  for (int n = 1; n <= st.nr_params && n <= 8; ++n)
    if (std::strcmp(st.params[n].parname, name) == 0 || std::strcmp(st.params[n].label, name) == 0)
      return &st.params[n];
  return nullptr;
}

rt_quadsc_t* FindQual(CallState& st, const char* name) {
  rt_pardsc_t& act = st.params[st.active_par_nr >= 0 && st.active_par_nr <= 8 ? st.active_par_nr : 0];
  if (st.active_par_nr > 0 && act.curparvaldscptr) {
    for (rt_quadsc_t* q = act.curparvaldscptr->quadscptr; q; q = q->next)
      if (std::strcmp(q->qualname, name) == 0) return q;
  }
  for (rt_quadsc_t* q = st.params[0].parvaldscptr->quadscptr; q; q = q->next)
    if (std::strcmp(q->qualname, name) == 0) return q;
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
  // P0 holds the global qualifiers on its one empty value.
  std::snprintf(st.params[0].parname, sizeof st.params[0].parname, "%s", kParNames[0]);
  st.params[0].label = kParNames[0];
  st.params[0].parvaldscptr = NewValueRecord<rt_parvaldsc_t>();
  st.params[0].parvaldscptr->parvalptr = "";
  st.params[0].nr_parvals = 1;
  st.params[0].curparvaldscptr = st.params[0].parvaldscptr;
  st.params[0].this_curval_ok = 1;
  st.called = true;

  Entity e;
  sts = ReadEntity(st, e);
  if (sts == QBX_STS_OK) {
    if (e.type == E_PARAM) {
      std::string verb = Upper(e.valptr);
      if (e.nr_vals > 1) {
        ReportError(st, QBX_STS_PARMDEL, st.line.c_str() + e.linepos);
        sts = QBX_STS_PARMDEL;
      } else {
        int v = FindVerb(st, verb, &sts);
        if (v < 0) {
          ReportError(st, sts, e.valptr);
        } else {
          st.p_vrb = v;
          st.active = v;
        }
      }
    } else if (e.type == E_QUALIFIER) {
      sts = QBX_STS_IVQUAL;
      ReportError(st, sts, e.namptr);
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
  FreeValueRecords(g_states[g_depth - 1]);
  g_states[g_depth - 1] = CallState();
  --g_depth;
  return sts;
}

qbx_status_t cdu_present(const char* namptr) {
  CallState* st = Cur();
  if (!st || !st->called || !namptr) return QBX_STS_CLIABSENT;
  if (std::strcmp(namptr, "$VERB") == 0) return QBX_STS_CLIPRESENT;
  if (rt_pardsc_t* p = FindParam(*st, namptr)) {
    st->active_par_nr = static_cast<int>(p - st->params);
    return p->present;
  }
  if (rt_quadsc_t* q = FindQual(*st, namptr)) return q->present;
  return QBX_STS_CLIABSENT;
}

qbx_status_t cdu_get_value(const char* namptr, char* valptr) {
  if (valptr) valptr[0] = '\0';
  CallState* st = Cur();
  if (!st || !st->called || !namptr || !valptr) return QBX_STS_CLIABSENT;
  auto put = [&](const char* s) { std::snprintf(valptr, CDU_VALBUF_SIZE, "%s", s); };
  if (std::strcmp(namptr, "$VERB") == 0) {
    if (st->p_vrb >= 0) put(st->vs[st->p_vrb].verb_name);
    return QBX_STS_CLIPRESENT;
  }
  if (rt_pardsc_t* p = FindParam(*st, namptr)) {
    st->active_par_nr = static_cast<int>(p - st->params);
    rt_parvaldsc_t* v = NextToHandOut(p->curparvaldscptr, p->this_curval_ok);
    if (!v) return QBX_STS_CLIABSENT;
    put(v->parvalptr);
    return QBX_STS_CLIPRESENT;
  }
  if (rt_quadsc_t* q = FindQual(*st, namptr)) {
    if (q->present == QBX_STS_CLINEGATED) return q->present;
    rt_valinfo_t* v = NextToHandOut(q->curquavalptr, q->this_curval_ok);
    if (!v) return QBX_STS_CLIABSENT;
    put(v->valptr);
    return q->present;
  }
  return QBX_STS_CLIABSENT;
}

}  // extern "C"
