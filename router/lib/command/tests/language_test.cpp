// The operator command table as the parser sees it: its arrays are written
// back in the notation of the language's listing (operator_language.txt) and
// compared with that listing line by line, so every verb, abbreviation limit,
// parameter, qualifier, keyword, default and forbidden combination is checked
// where it lands, not where it is written.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_table.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

class Listing {
 public:
  explicit Listing(const cdu_table_t& t) : t_(t) {
    for (n_ = 0; t_.vs[n_].verb_name; ++n_) {
    }
    parent_.assign(n_, -1);
    for (int s = 0; s < n_; ++s) FindSelectors(s);
  }

  int size() const { return n_; }
  int parent(int s) const { return parent_[s]; }

  std::string Name(int s) const {
    const cdu_vs_dsc_t& v = t_.vs[s];
    if (v.verb_name[0]) return std::string(v.verb_name) + "(" + std::to_string(v.min_chars_required) + ")";
    if (parent_[s] < 0) return "?";
    std::string base = BaseName(parent_[s]);
    std::string out;
    for (const std::string& how : selected_by_[s]) out += (out.empty() ? "" : " and ") + base + how;
    return out;
  }

  // One line of the listing; `action` is the name the line expects, shown
  // when the syntax is bound to that routine.
  std::string Line(int s, int depth, const std::string& action) const {
    const cdu_vs_dsc_t& v = t_.vs[s];
    std::string out(static_cast<size_t>(depth) * 2, ' ');
    out += "- " + Name(s) + " — ";
    if (!v.action_routine_p) {
      out += "selects a sub-syntax.";
    } else {
      cdu_action_t expected = cif_action_routine(action.c_str());
      out += "`" + (expected && expected == v.action_routine_p ? action : std::string("?")) + "`.";
    }
    if (v.nr_allowed_params > 0) {
      out += " Parameters: ";
      for (int i = 0; i < v.nr_allowed_params; ++i)
        out += (i ? "; " : "") + Parameter(t_.pqt[v.param_start_idx + i]);
      out += ".";
    }
    if (v.nr_allowed_quals > 0) {
      out += " Qualifiers: ";
      for (int i = 0; i < v.nr_allowed_quals; ++i) out += (i ? ", " : "") + Qualifier(t_.pqt[v.qual_start_idx + i]);
      out += ".";
    }
    if (v.disallow_idx >= 0) out += " Forbidden: " + Condition(v.disallow_idx) + ".";
    return out;
  }

 private:
  std::string BaseName(int s) const {
    std::string n = Name(s);
    if (t_.vs[s].verb_name[0]) n = t_.vs[s].verb_name;
    return n;
  }

  // The keywords or the qualifier by which the first syntax naming `s` selects it.
  void FindSelectors(int s) {
    selected_by_.resize(n_);
    for (int k = 0; k < n_ && parent_[s] < 0; ++k) {
      const cdu_vs_dsc_t& v = t_.vs[k];
      for (int i = 0; i < v.nr_allowed_params; ++i) {
        const cdu_pqt_dsc_t& p = t_.pqt[v.param_start_idx + i];
        if (p.kwd_idx < 0) continue;
        for (int w = 0; w < p.nr_keywords; ++w) {
          const cdu_pqt_dsc_t& kw = t_.pqt[p.kwd_idx + w];
          if (kw.syntax_idx != s) continue;
          parent_[s] = k;
          selected_by_[s].push_back((i == 0 ? " " : " … ") + std::string(kw.pqt_name));
        }
      }
      for (int i = 0; i < v.nr_allowed_quals; ++i) {
        const cdu_pqt_dsc_t& q = t_.pqt[v.qual_start_idx + i];
        if (q.syntax_idx != s) continue;
        parent_[s] = k;
        selected_by_[s].push_back("/" + std::string(q.pqt_name));
      }
    }
  }

  std::string Keywords(const cdu_pqt_dsc_t& e) const {
    std::string out;
    for (int w = 0; w < e.nr_keywords; ++w) {
      const cdu_pqt_dsc_t& kw = t_.pqt[e.kwd_idx + w];
      out += (w ? "|" : "") + std::string(kw.pqt_name) + "(" + std::to_string(kw.min_chars_reqd) + ")";
    }
    return out;
  }

  std::string Parameter(const cdu_pqt_dsc_t& p) const {
    std::string out = p.pqt_name;
    if (std::strcmp(p.label, p.pqt_name) != 0) out += " `" + std::string(p.label) + "`";
    std::vector<std::string> what;
    if (p.kwd_idx == CDU_KWD_REST_OF_LINE) what.push_back("rest of line");
    if (p.kwd_idx >= 0) what.push_back("keyword " + Keywords(p));
    if (p.required) what.push_back("required");
    std::string dflt = p.default_string ? p.default_string : "";
    if (p.pqt_default) what.push_back("default \"" + dflt + "\"");
    if (p.list) what.push_back("list");
    if (!p.pqt_default && !dflt.empty()) what.push_back("default text \"" + dflt + "\", not applied");
    if (!what.empty()) {
      out += " (";
      for (size_t i = 0; i < what.size(); ++i) out += (i ? ", " : "") + what[i];
      out += ")";
    }
    return out;
  }

  std::string Qualifier(const cdu_pqt_dsc_t& q) const {
    std::string out = std::string(q.pqt_name) + "(" + std::to_string(q.min_chars_reqd) + ")";
    if (q.value) {
      out += "=" + (q.kwd_idx >= 0 ? Keywords(q) : std::string(q.required ? "v!" : "v"));
      if (q.list) out += "*";
    }
    if (q.negatable) out += " ±";
    if (q.pqt_default) {
      if (!q.default_string) out += " [d]";
      else if (!q.default_string[0]) out += " [d empty]";
      else out += " [d \"" + std::string(q.default_string) + "\"]";
    } else if (q.default_string && q.default_string[0]) {
      out += " [\"" + std::string(q.default_string) + "\"]";
    }
    if (q.placement == 2) out += " pos";
    return out;
  }

  // The program of cells, written as the condition it forbids; compound
  // operands are put in parentheses.
  std::string Condition(int at) const {
    struct Term {
      std::string text;
      bool compound;
    };
    std::vector<Term> stack;
    auto operand = [](const Term& t) { return t.compound ? "(" + t.text + ")" : t.text; };
    for (int i = at;; ++i) {
      int op = t_.disallows[i].instruction;
      if (op == CDU_END) break;
      if (op == CDU_PUSH) {
        stack.push_back({t_.disallows[++i].string_parameter, false});
      } else if (op == CDU_NOT) {
        if (stack.empty()) return "?";
        Term a = stack.back();
        stack.back() = {"NOT " + operand(a), false};
      } else if (op == CDU_AND || op == CDU_OR) {
        if (stack.size() < 2) return "?";
        Term b = stack.back();
        stack.pop_back();
        Term a = stack.back();
        stack.back() = {operand(a) + (op == CDU_AND ? " AND " : " OR ") + operand(b), true};
      } else {
        return "?";
      }
    }
    return stack.size() == 1 ? stack.back().text : "?";
  }

  const cdu_table_t& t_;
  int n_ = 0;
  std::vector<int> parent_;
  std::vector<std::vector<std::string>> selected_by_;
};

std::vector<std::string> ReadListing() {
  std::ifstream in(CIF_LANGUAGE_LISTING);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The action a listing line names, between the first pair of backquotes.
std::string ActionOf(const std::string& line) {
  size_t a = line.find(" — `");
  if (a == std::string::npos) return "";
  a += std::strlen(" — `");
  return line.substr(a, line.find('`', a) - a);
}

TEST(OperatorLanguage, TheTableIsTheListing) {
  router_test::StartKernel();
  const cdu_table_t& t = *cif_init_cdu_table();
  std::vector<std::string> expected = ReadListing();
  ASSERT_EQ(expected.size(), 125u) << "listing not found or not whole: " << CIF_LANGUAGE_LISTING;
  Listing listing(t);
  ASSERT_EQ(listing.size(), 125);

  // Verbs in their order, each followed by the sub-syntaxes it selects
  // (depth first); the sub-syntaxes come in the table in the same order.
  std::vector<std::pair<int, int>> order;  // syntax, depth
  std::vector<int> stack;
  for (int s = 60; s >= 0; --s) stack.push_back(s);
  std::map<int, int> depth;
  while (!stack.empty()) {
    int s = stack.back();
    stack.pop_back();
    order.push_back({s, depth[s]});
    for (int c = listing.size() - 1; c > 60; --c)
      if (listing.parent(c) == s) {
        depth[c] = depth[s] + 1;
        stack.push_back(c);
      }
  }
  ASSERT_EQ(order.size(), 125u) << "sub-syntaxes that no keyword or qualifier selects";
  int next_sub = 61;
  for (size_t i = 0; i < order.size(); ++i) {
    int s = order[i].first;
    EXPECT_EQ(listing.Line(s, order[i].second, ActionOf(expected[i])), expected[i]) << "syntax " << s;
    if (s > 60) {
      EXPECT_EQ(s, next_sub++) << "sub-syntax out of order";
    }
  }
}

TEST(OperatorLanguage, CountsKeywordsFirstAndDisallowPrograms) {
  router_test::StartKernel();
  const cdu_table_t& t = *cif_init_cdu_table();
  EXPECT_EQ(t.nr_vs_entries, 126u);
  EXPECT_EQ(t.nr_pqt_entries, 916u);
  EXPECT_EQ(t.nr_disall_entries, 169u);
  int verbs = 0, subs = 0, programs = 0;
  std::set<int> keyword_entries;
  for (int s = 0; t.vs[s].verb_name; ++s) {
    const cdu_vs_dsc_t& v = t.vs[s];
    (v.verb_name[0] ? verbs : subs)++;
    if (v.disallow_idx >= 0) ++programs;
    // The keywords come before every syntax's own entries.
    EXPECT_GE(v.param_start_idx, 104) << s;
    EXPECT_GE(v.qual_start_idx, 104) << s;
    for (int i = 0; i < v.nr_allowed_params + v.nr_allowed_quals; ++i) {
      const cdu_pqt_dsc_t& e = t.pqt[i < v.nr_allowed_params ? v.param_start_idx + i
                                                            : v.qual_start_idx + i - v.nr_allowed_params];
      for (int w = 0; e.kwd_idx >= 0 && w < e.nr_keywords; ++w) keyword_entries.insert(e.kwd_idx + w);
    }
  }
  EXPECT_EQ(verbs, 61);
  EXPECT_EQ(subs, 64);
  EXPECT_EQ(programs, 18);
  ASSERT_EQ(keyword_entries.size(), 104u);
  EXPECT_EQ(*keyword_entries.begin(), 0);
  EXPECT_EQ(*keyword_entries.rbegin(), 103);
  // The cells: every program ends, and the programs fill the 169 cells.
  int cells = 0;
  for (int s = 0; t.vs[s].verb_name; ++s) {
    if (t.vs[s].disallow_idx < 0) continue;
    int i = t.vs[s].disallow_idx;
    while (t.disallows[i].instruction != CDU_END) i += t.disallows[i].instruction == CDU_PUSH ? 2 : 1;
    cells += i + 1 - t.vs[s].disallow_idx;
  }
  EXPECT_EQ(cells, 169);
}

}  // namespace
