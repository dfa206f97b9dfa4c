#include "design/generator/tpserver/ntx12_read.h"

#include "design/generator/tpserver/ntx12_binding.h"

namespace generator::tpserver {

namespace {

using namespace reader::coldef;

std::string Literal(int n, const std::string& sql) { return Ind(n, CLiteral(sql)); }


// The constant a navigated key column starts from under FIRST and LAST.
std::string StartValue(const ServerScope& s, int link, bool first) {
  std::string value;
  const std::string& type = s.Col(link, DATA_TYPE);
  const int input = reader::TextToInt(s.Col(link, CHAR_INPUT));
  if (type == "A") value = first ? "' '" : "'" + std::string(static_cast<size_t>(std::max(input, 0)), 'z') + "'";
  if (type == "N") {
    const int digits = input - reader::TextToInt(s.Col(link, DECIMALS));
    value = first ? "0" : std::string(static_cast<size_t>(std::max(digits, 1)), '9');
  }
  if (s.Col(link, STORAGE_TYPE) == "T") {
    const bool low = first == s.Forward();
    value += low ? "'01-JAN-1901'" : "'01-JAN-2099'";
  }
  return value;
}

std::string Par(const ServerScope& s, int number, const std::string& table, const std::string& column, int link) {
  return NTX12GetRecordPar(s, "MTAB", number, table, column, link);
}

// FIRST, LAST and MATCH: one term per key column.
std::string PlainRead(const ServerScope& s, const std::string& read, const std::string& section,
                      const std::vector<KeyPart>& key) {
  std::string out;
  int markers = 0;
  bool first_part = true;
  for (const KeyPart& k : key) {
    std::string op, dir;
    MTNTX12RSRVCompareOrder(s, read + (section == "ORDER" ? "_ORDER" : "_WHERE"), k.link, op, dir);
    const bool fixed = !ScreenKey(s, k);
    if (fixed) op = " = ";
    if (!first_part) out += "\r\n";
    const std::string col = SqlName(s, k.link, k.column);
    const bool marker = fixed || read == "MATCH";
    if (section == "WHERE") {
      const std::string value = marker ? "?" : StartValue(s, k.link, read == "FIRST");
      out += Literal(8, (first_part ? "" : "AND ") + std::string("(") + col + op + value + ")");
    } else if (section == "ORDER") {
      out += Literal(8, (first_part ? "" : ", ") + col + dir);
    } else if (section == "BINDPARAM" && marker) {
      // Numbered as the markers of the WHERE section stand.
      out += Par(s, ++markers, s.MainTable(), k.column, k.link) + "\r\n";
    }
    first_part = false;
  }
  return out;
}

// PREV and NEXT: the equality of the fixed key columns and one alternative
// per navigated key column.
std::string Browse(const ServerScope& s, const std::string& read, const std::string& section,
                   const std::vector<KeyPart>& key) {
  int fixed_count = 0;
  for (const KeyPart& k : key)
    if (!ScreenKey(s, k)) ++fixed_count;
  std::vector<std::string> equal_lines, equal_bindings, alternatives, alternative_bindings, order;
  int equal_number = 0, alternative_number = fixed_count;
  for (std::size_t j = 0; j < key.size(); ++j) {
    const KeyPart& k = key[j];
    std::string op, dir;
    MTNTX12RSRVCompareOrder(s, read + "_WHERE", k.link, op, dir);
    const std::string col = SqlName(s, k.link, k.column);
    order.push_back(Literal(6, (j == 0 ? "" : ", ") + col + dir));
    if (!ScreenKey(s, k)) {
      equal_lines.push_back(Literal(6, (equal_lines.empty() ? "" : "AND ") + col + " = ?"));
      equal_bindings.push_back(Par(s, ++equal_number, s.MainTable(), k.column, k.link));
      continue;
    }
    std::vector<std::string> lines, bindings;
    std::string text = std::string(alternatives.empty() ? "" : " OR ") + "(";
    for (std::size_t e = 0; e < j; ++e) {
      lines.push_back(Literal(6, text + SqlName(s, key[e].link, key[e].column) + " = ? AND "));
      text.clear();
      bindings.push_back(Par(s, ++alternative_number, s.MainTable(), key[e].column, key[e].link));
    }
    lines.push_back(Literal(6, text + col + op + "?)"));
    bindings.push_back(Par(s, ++alternative_number, s.MainTable(), k.column, k.link));
    alternatives.push_back(Join(lines));
    alternative_bindings.push_back(Join(bindings));
  }
  if (section == "ORDER") {
    std::string out;
    for (std::size_t j = 0; j < order.size(); ++j) out += (j == 0 ? "" : "\r\n") + order[j];
    return out;
  }
  std::string out;
  if (section == "WHERE") {
    if (!equal_lines.empty()) out += "\r\n" + Join(equal_lines);
    if (fixed_count > 0) out += "\r\n" + Literal(6, "AND (");
    for (const std::string& a : alternatives) out += "\r\n" + a;
    // A key without navigated columns has no row before or after the
    // current one: the condition matches none (an empty pair of
    // parentheses would not be valid SQL).
    if (fixed_count > 0 && alternatives.empty()) out += "\r\n" + Literal(6, "1 = 0");
    if (fixed_count > 0) out += "\r\n" + Literal(6, ")");
  } else if (section == "BINDPARAM") {
    if (!equal_bindings.empty()) out += "\r\n" + Join(equal_bindings);
    for (const std::string& b : alternative_bindings) out += "\r\n" + b;
  }
  return out;
}

}  // namespace

std::string MTNTX12RSRVGetRecord(const ServerScope& s, const std::string& mode) {
  if (s.d.GetKeyTabIndx(s.MainTable()) == 0) return {};
  s.Trace("MTNTX12RSRVGetRecord, Mode '" + mode + "'");
  const std::size_t cut = mode.find('_');
  if (cut == std::string::npos) return {};
  const std::string read = mode.substr(0, cut), section = mode.substr(cut + 1);
  if (read != "FIRST" && read != "PREV" && read != "NEXT" && read != "LAST" && read != "MATCH") return {};
  const std::vector<int> columns = PropColsOf(s.d, s.MainTable());
  const std::string p = s.Prefix();
  if (section == "SELECT") {
    std::vector<std::string> lines;
    for (int n : columns) {
      const reader::PropColRow& c = s.d.PropColIndex[n];
      lines.push_back(Literal(8, (lines.empty() ? "" : ", ") + SqlName(s, c.coldef_link, c.column)));
    }
    return Join(lines);
  }
  if (section == "BINDCOL") {
    std::vector<std::string> groups;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const reader::PropColRow& c = s.d.PropColIndex[columns[i]];
      const std::string field = "p_" + p + "d." + c.table + "." + c.column;
      groups.push_back(Join({Ind(4, "status = SQLBindCol (statement_handle,"),
                             Ind(13, std::to_string(i + 1) + ", SQL_C_CHAR,"), Ind(13, field + ","),
                             Ind(13, "sizeof (" + field + "),"),
                             Ind(13, "&p_" + p + "d." + c.table + ".l_" + c.column + ");"),
                             Ind(4, "if (status != SQL_SUCCESS) goto sub_sql_error;")}));
    }
    return Join(groups);
  }
  if (section == "INTO") {
    std::vector<std::string> moves;
    for (int n : columns) {
      const reader::PropColRow& c = s.d.PropColIndex[n];
      moves.push_back(NTX12GetRecordInto(s, c.table, c.column, c.coldef_link));
    }
    return Join(moves);
  }
  if (section != "WHERE" && section != "ORDER" && section != "BINDPARAM") return {};
  const std::vector<KeyPart> key = KeyPartsOf(s.d, s.MainTable());
  if (read == "PREV" || read == "NEXT") return Browse(s, read, section, key);
  return PlainRead(s, read, section, key);
}

std::string MTNTX12RSRVChkChild(const ServerScope& s, int child, const std::string& sub_block) {
  s.Trace("MTNTX12RSRVChkChild, Index '" + TraceNumber(child) + "', Marker '" + sub_block + "'");
  if (child < 1 || child > s.d.ChildTabIndex.Count()) return {};
  const std::string& c = s.d.ChildTabIndex[child].table;
  const int main_key = s.d.GetKeyTabIndx(s.MainTable()), child_key = s.d.GetKeyTabIndx(c);
  if (main_key == 0 || child_key == 0) return {};
  const reader::KeyTabRow& ck = s.d.KeyTabIndex[child_key];
  auto child_part = [&](int n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    return std::pair<std::string, int>(ck.columns[i], ck.coldef_links[i]);
  };
  if (sub_block == "1") {
    const auto [column, link] = child_part(1);
    return Literal(10, SqlName(s, link, column));
  }
  std::vector<std::string> parts;
  int number = 0;
  for (const KeyPart& k : KeyPartsOf(s.d, s.MainTable())) {
    const auto [column, link] = child_part(k.position);
    if (sub_block == "2")
      parts.push_back(Literal(11, (parts.empty() ? "" : "AND ") + std::string("(") + SqlName(s, link, column) + " = ?)"));
    else if (sub_block == "B1")
      parts.push_back(Par(s, ++number, s.MainTable(), k.column, link));
  }
  return Join(parts);
}

std::string MTNTX12RSRVReadRel(const ServerScope& s, int rel, const std::string& sub_block) {
  s.Trace("MTNTX12RSRVReadRel, Index '" + TraceNumber(rel) + "', Marker '" + sub_block + "'");
  if (rel < 1 || rel > s.d.RelTabIndex.Count()) return {};
  const std::string& r = s.d.RelTabIndex[rel].table;
  const ForeignKey fk = ForeignKeyOf(s.d, rel);
  const std::vector<KeyPart> key = KeyPartsOf(s.d, r);
  const std::vector<int> columns = PropColsOf(s.d, r);
  const std::string p = s.Prefix();
  std::vector<std::string> parts;
  if (sub_block == "0") {
    for (const KeyPart& k : key) {
      const std::string target = "p_" + p + "a->" + r + "." + k.column;
      parts.push_back(Join({Ind(10, "memcpy(" + target + ", p_" + p + "a->" + fk.source + "." +
                                        fk.columns[static_cast<std::size_t>(k.position - 1)] + ","),
                            Ind(17, "sizeof(" + target + "));")}));
    }
  } else if (sub_block == "B1") {
    int number = 0;
    for (const KeyPart& k : key) parts.push_back(Par(s, ++number, r, k.column, k.link) + "\r\n");
  } else if (sub_block == "1") {
    for (int n : columns) {
      const reader::PropColRow& c = s.d.PropColIndex[n];
      parts.push_back(Literal(11, (parts.empty() ? "" : ", ") + SqlName(s, c.coldef_link, c.column)));
    }
  } else if (sub_block == "3") {
    for (const KeyPart& k : key)
      parts.push_back(Literal(11, (parts.empty() ? "" : "AND ") + std::string("(") + SqlName(s, k.link, k.column) +
                                      " = ?)"));
  } else if (sub_block == "B2") {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const reader::PropColRow& c = s.d.PropColIndex[columns[i]];
      const std::string field = "p_" + p + "d." + r + "." + c.column;
      parts.push_back(Join({Ind(7, "status = SQLBindCol (statement_handle,"),
                            Ind(16, std::to_string(i + 1) + ", SQL_C_CHAR,"), Ind(16, field + ","),
                            Ind(16, "sizeof (" + field + "),"), Ind(16, "&p_" + p + "d." + r + ".l_" + c.column + ");"),
                            Ind(7, "if (status != SQL_SUCCESS) goto sub_sql_error;")}));
    }
  } else if (sub_block == "2") {
    for (int n : columns) {
      const reader::PropColRow& c = s.d.PropColIndex[n];
      parts.push_back(NTX12GetRecordInto(s, r, c.column, c.coldef_link));
    }
  }
  return Join(parts);
}

void MTNTX12RSRVCompareOrder(const ServerScope& s, const std::string& clause, int link, std::string& op,
                             std::string& dir) {
  CompareOrder(s, clause, link, op, dir);
}

}  // namespace generator::tpserver
