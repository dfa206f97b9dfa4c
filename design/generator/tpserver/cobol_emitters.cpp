#include "design/generator/tpserver/cobol_emitters.h"

#include <algorithm>
#include <functional>


namespace generator::tpserver {

namespace {

using namespace reader::coldef;

bool Oracle(const ServerScope& s) { return s.env == "TXX02"; }

// The indents of the generated lines: `rdb` blanks, or for TXX02 two tabs
// and `oracle` blanks.
std::string Indent(const ServerScope& s, int rdb, int oracle) {
  return Oracle(s) ? "\t\t" + std::string(static_cast<size_t>(oracle), ' ') : std::string(static_cast<size_t>(rdb), ' ');
}

// A host variable of the workspace: the converted record for Rdb, the ASCII
// record for Oracle, there converted by the column's storage type.
std::string Host(const ServerScope& s, const std::string& table, const std::string& column, int link) {
  if (!Oracle(s)) return ":" + s.Prefix() + "d." + table + "." + column;
  const std::string host = ":" + s.Prefix() + "a." + table + "." + column;
  const std::string& storage = s.Col(link, STORAGE_TYPE);
  if (storage == "T") return "TO_DATE(" + host + ",'DD-Mon-YYYY HH24:MI:SS---','NLS_DATE_LANGUAGE = American')";
  if (storage == "I" || storage == "F") return "TO_NUMBER(" + host + ")";
  if (storage == "A" || storage == "V") return host;
  return {};
}



std::string StartValue(const ServerScope& s, int link, bool first) {
  std::string value;
  const std::string& type = s.Col(link, DATA_TYPE);
  if (type == "A") value = first ? "' '" : "'" + std::string(static_cast<size_t>(std::max(DesignNumber(s.Col(link, CHAR_INPUT)), 0)), 'z') + "'";
  if (type == "N" && first) value = "0";
  if (type == "N" && !first) {
    const int digits = DesignNumber(s.Col(link, CHAR_INPUT)) - DesignNumber(s.Col(link, DECIMALS));
    value = std::string(static_cast<size_t>(std::max(digits, 1)), '9');
  }
  if (s.Col(link, STORAGE_TYPE) == "T") {
    const bool low = first == s.Forward();
    if (Oracle(s))
      value += low ? "TO_DATE('01-Jan-1901','DD-Mon-YYYY')" : "TO_DATE('01-Jan-2099','DD-Mon-YYYY')";
    else
      value += low ? "'01-JAN-1901'" : "'01-JAN-2099'";
  }
  return value;
}

// The conditions of a key, one line per part: "(" column " = " host ")".
std::string KeyConditions(const ServerScope& s, const std::vector<KeyPart>& key, const std::string& ind,
                          const std::function<std::string(const KeyPart&)>& host) {
  std::vector<std::string> lines;
  for (const KeyPart& k : key)
    lines.push_back(ind + (lines.empty() ? "" : "AND ") + "(" + SqlName(s, k.link, k.column) + " = " + host(k) + ")");
  return Join(lines);
}

}  // namespace

std::string MTQYP01RSRVGetRecord(const ServerScope& s, const std::string& mode) {
  if (s.d.GetKeyTabIndx(s.MainTable()) == 0) return {};
  s.Trace("MTQYP01RSRVGetRecord, Mode '" + mode + "'");
  const std::size_t cut = mode.find('_');
  if (cut == std::string::npos) return {};
  const std::string read = mode.substr(0, cut), section = mode.substr(cut + 1);
  if (read != "FIRST" && read != "PREV" && read != "NEXT" && read != "LAST" && read != "MATCH") return {};
  const std::string ind = Indent(s, 14, 4);
  const std::string& main = s.MainTable();
  std::vector<std::string> lines;
  if (section == "SELECT" || section == "INTO") {
    for (int n : PropColsOf(s.d, main)) {
      const reader::PropColRow& c = s.d.PropColIndex[n];
      std::string item;
      if (section == "INTO") {
        item = Oracle(s) ? ":" + s.Prefix() + "a." + main + "." + c.column
                         : ":" + s.Prefix() + "d." + main + "." + c.column + ":t_nulind";
      } else {
        const std::string col = SqlName(s, c.coldef_link, c.column);
        const std::string& storage = s.Col(c.coldef_link, STORAGE_TYPE);
        if (!Oracle(s) || storage == "A" || storage == "V") item = col;
        else if (storage == "T") item = "TO_CHAR(" + col + ",'YYYY-MM-DD HH24:MI:SS\".00\"')";
        else if (storage == "I" || storage == "F") item = "TO_CHAR(" + col + ")";
      }
      lines.push_back(ind + (lines.empty() ? "" : ", ") + item);
    }
    return Join(lines);
  }
  const std::vector<KeyPart> key = KeyPartsOf(s.d, main);
  auto host = [&](const KeyPart& k) { return Host(s, main, k.column, k.link); };
  if (section == "ORDER") {
    for (const KeyPart& k : key) {
      std::string op, dir;
      MTQYP01RSRVCompareOrder(s, mode, k.link, op, dir);
      lines.push_back(ind + (lines.empty() ? "" : ", ") + SqlName(s, k.link, k.column) + dir);
    }
    return Join(lines);
  }
  if (section != "WHERE") return {};
  if (read == "FIRST" || read == "LAST" || read == "MATCH") {
    for (const KeyPart& k : key) {
      std::string op, dir;
      MTQYP01RSRVCompareOrder(s, mode, k.link, op, dir);
      const bool screen = ScreenKey(s, k);
      if (!screen) op = " = ";
      const std::string value = screen && read != "MATCH" ? StartValue(s, k.link, read == "FIRST") : host(k);
      lines.push_back(ind + (lines.empty() ? "" : "AND ") + "(" + SqlName(s, k.link, k.column) + op + value + ")");
    }
    return Join(lines);
  }
  // PREV and NEXT: the fixed key columns equal, one alternative per
  // navigated column.
  std::vector<std::string> fixed, terms;
  for (std::size_t j = 0; j < key.size(); ++j) {
    const KeyPart& k = key[j];
    const std::string col = SqlName(s, k.link, k.column);
    if (!ScreenKey(s, k)) {
      fixed.push_back(ind + (fixed.empty() ? "" : "AND ") + col + " = " + host(k));
      continue;
    }
    std::string op, dir;
    MTQYP01RSRVCompareOrder(s, mode, k.link, op, dir);
    std::string term = ind + (terms.empty() ? "" : " OR ") + "(";
    for (std::size_t e = 0; e < j; ++e)
      term += SqlName(s, key[e].link, key[e].column) + " = " + host(key[e]) + " AND \r\n" + ind;
    terms.push_back(term + col + op + host(k) + ")");
  }
  std::string out;
  if (!fixed.empty()) out += "\r\n" + Join(fixed);
  if (!fixed.empty()) out += "\r\n" + ind + "AND (";
  for (const std::string& t : terms) out += "\r\n" + t;
  // Without navigated columns there is no record before or after: a
  // condition that holds for none, where empty parentheses would not be SQL.
  if (!fixed.empty() && terms.empty()) out += "\r\n" + ind + "1 = 0";
  if (!fixed.empty()) out += "\r\n" + ind + ")";
  return out;
}

std::string MTQYP01RSRVChkChild(const ServerScope& s, int child, const std::string& sub_block) {
  s.Trace("MTQYP01RSRVChkChild, Index '" + TraceNumber(child) + "', Marker '" + sub_block + "'");
  if (child < 1 || child > s.d.ChildTabIndex.Count()) return {};
  const int main_key = s.d.GetKeyTabIndx(s.MainTable());
  const int child_key = s.d.GetKeyTabIndx(s.d.ChildTabIndex[child].table);
  if (main_key == 0 || child_key == 0) return {};
  const reader::KeyTabRow& ck = s.d.KeyTabIndex[child_key];
  const std::string ind = Indent(s, 14, 6);
  if (sub_block == "1") return ind + SqlName(s, ck.coldef_links[0], ck.columns[0]);
  if (sub_block != "2") return {};
  std::vector<std::string> lines;
  for (const KeyPart& k : KeyPartsOf(s.d, s.MainTable())) {
    const std::size_t i = static_cast<std::size_t>(k.position - 1);
    const int link = ck.coldef_links[i];
    const std::string x = SqlName(s, link, ck.columns[i]);
    const std::string a = lines.empty() ? "" : "AND ";
    std::string value;
    if (!Oracle(s)) {
      value = ":" + s.Prefix() + "d." + s.MainTable() + "." + k.column;
    } else {
      const std::string& storage = s.Col(link, STORAGE_TYPE);
      const std::string host = ":" + s.Prefix() + "a." + s.MainTable() + "." + k.column;
      if (storage == "T")
        value = "TO_DATE(" + host + ",'DD-Mon-YYYY HH24:MI:SS---','NLS_DATE_LANGUAGE = American')";
      else if (storage == "I" || storage == "F")
        value = "TO_NUMBER(" + host + ")";
      else if (storage == "A" || storage == "V")
        value = host;
    }
    lines.push_back(ind + a + "(" + x + (value.empty() ? "" : " = " + value) + ")");
  }
  return Join(lines);
}

std::string MTQYP01RSRVReadRel(const ServerScope& s, int rel, const std::string& sub_block) {
  s.Trace("MTQYP01RSRVReadRel, Index '" + TraceNumber(rel) + "', Marker '" + sub_block + "'");
  if (rel < 1 || rel > s.d.RelTabIndex.Count()) return {};
  const std::string& r = s.d.RelTabIndex[rel].table;
  const ForeignKey fk = ForeignKeyOf(s.d, rel);
  const std::vector<KeyPart> key = KeyPartsOf(s.d, r);
  const std::string rec = s.Prefix() + (Oracle(s) ? "a" : "d");
  std::vector<std::string> lines;
  if (sub_block == "0") {
    for (const KeyPart& k : key)
      lines.push_back(Indent(s, 12, 4) + "MOVE " + fk.columns[static_cast<std::size_t>(k.position - 1)] + " OF " +
                      fk.source + " OF " + rec + " TO " + k.column + " OF " + r + " OF " + rec);
  } else if (sub_block == "1") {
    for (int n : PropColsOf(s.d, r)) {
      const reader::PropColRow& c = s.d.PropColIndex[n];
      const std::string z = SqlName(s, c.coldef_link, c.column);
      const std::string& storage = s.Col(c.coldef_link, STORAGE_TYPE);
      std::string item;
      if (!Oracle(s) || storage == "A" || storage == "V") item = z;
      else if (storage == "T") item = "TO_CHAR(" + z + ",'YYYY-MM-DD HH24:MI:SS\".00\"')";
      else if (storage == "I" || storage == "F") item = "TO_CHAR(" + z + ")";
      lines.push_back(Indent(s, 14, 6) + (lines.empty() ? "" : ", ") + item);
    }
  } else if (sub_block == "2") {
    for (int n : PropColsOf(s.d, r)) {
      const reader::PropColRow& c = s.d.PropColIndex[n];
      lines.push_back(Indent(s, 14, 4) + (lines.empty() ? "" : ", ") + ":" + rec + "." + r + "." + c.column +
                      (Oracle(s) ? "" : ":t_nulind"));
    }
  } else if (sub_block == "3") {
    // A key column of no known storage type is named alone, with no
    // comparison, as in the child check.
    for (const KeyPart& k : key) {
      const std::string host = Host(s, r, k.column, k.link);
      lines.push_back(Indent(s, 14, 6) + (lines.empty() ? "" : "AND ") + "(" + SqlName(s, k.link, k.column) +
                      (host.empty() ? "" : " = " + host) + ")");
    }
  }
  return Join(lines);
}

std::string MTQYP01WSRVSetTrans(const ServerScope& s, const std::string& mode) {
  s.Trace("MTQYP01WSRVSetTrans, Mode '" + mode + "'");
  if (mode != "UPDATE" && mode != "INSERT") return {};
  std::vector<std::string> lines;
  for (const reader::RelTabRow& r : s.d.RelTabIndex)
    lines.push_back("               , DB1." + SqlTableName(s, r.tabdef_link, r.table) + " FOR SHARED " +
                    (r.save_flag == "Y" ? "WRITE" : "READ"));
  return Join(lines);
}

std::string MTQYP01WSRVDeleteRecord(const ServerScope& s, const std::string& mode) {
  s.Trace("MTQYP01WSRVDeleteRecord, Mode '" + mode + "'");
  if (mode != "1") return {};
  const std::string& main = s.MainTable();
  return KeyConditions(s, KeyPartsOf(s.d, main), Indent(s, 14, 4),
                       [&](const KeyPart& k) { return Host(s, main, k.column, k.link); });
}

std::string MTQYP01WSRVSaveRecord(const ServerScope& s, const std::string& mode) {
  s.Trace("MTQYP01WSRVSaveRecord, Mode '" + mode + "'");
  const std::string& main = s.MainTable();
  const std::string ind = Indent(s, 14, 4);
  std::vector<std::string> lines;
  if (mode == "UPDATE2")
    return KeyConditions(s, KeyPartsOf(s.d, main), ind, [&](const KeyPart& k) { return Host(s, main, k.column, k.link); });
  if (mode == "UPDATE1") {
    for (int f : InputFieldsOf(s.d, main)) {
      const reader::ScreenField& field = s.d.ScreenFieldIndex[f];
      lines.push_back(ind + (lines.empty() ? "" : ", ") + SqlName(s, field.coldef_link, field.column) + " = " +
                      Host(s, field.table, field.column, field.coldef_link));
    }
  } else if (mode == "INSERT1" || mode == "INSERT2") {
    for (const reader::MainColRow& c : s.d.MainColIndex)
      lines.push_back(ind + (lines.empty() ? "" : ", ") +
                      (mode == "INSERT1" ? SqlName(s, c.coldef_link, c.column)
                                         : Host(s, c.table, c.column, c.coldef_link)));
  }
  return Join(lines);
}

std::string MTQYP01WSRVSaveRel(const ServerScope& s, int rel, const std::string& code) {
  s.Trace("MTQYP01WSRVSaveRel, Index '" + TraceNumber(rel) + "', Marker '" + code + "'");
  if (rel < 1 || rel > s.d.RelTabIndex.Count()) return {};
  const std::string& r = s.d.RelTabIndex[rel].table;
  const ForeignKey fk = ForeignKeyOf(s.d, rel);
  const std::vector<KeyPart> key = KeyPartsOf(s.d, r);
  const std::string ind = Indent(s, 14, 4);
  if (code == "1") return key.empty() ? std::string() : ind + SqlName(s, key[0].link, key[0].column);
  if (code == "2" || code == "4")
    return KeyConditions(s, key, ind, [&](const KeyPart& k) {
      return Host(s, fk.source, fk.columns[static_cast<std::size_t>(k.position - 1)], k.link);
    });
  if (code != "3") return {};
  std::vector<std::string> lines;
  for (int f : InputFieldsOf(s.d, r)) {
    const reader::ScreenField& field = s.d.ScreenFieldIndex[f];
    lines.push_back(Indent(s, 14, 6) + (lines.empty() ? "" : ", ") + SqlName(s, field.coldef_link, field.column) +
                    " = " + Host(s, field.table, field.column, field.coldef_link));
  }
  return Join(lines);
}

namespace {

// The conversion statements of every used column, in list order.
std::string Conversion(const ServerScope& s, bool from_request) {
  std::vector<std::string> blocks;
  for (const reader::PropColRow& c : s.d.PropColIndex) {
    const std::string d = c.column + " OF " + c.table + " OF " + s.Prefix() + "d";
    const std::string a = c.column + " OF " + c.table + " OF " + s.Prefix() + "a";
    ColumnDecimals(s, c.coldef_link);
    blocks.push_back(Join(ConversionLines(s, c.coldef_link, d, a, c.column, from_request, 10)));
  }
  return Join(blocks);
}

}  // namespace

std::string MTQYP01CSRVFromReq(const ServerScope& s) {
  s.Trace("MTQYP01CSRVFromReq");
  return Conversion(s, true);
}

std::string MTQYP01CSRVToReq(const ServerScope& s) {
  s.Trace("MTQYP01CSRVToReq");
  return Conversion(s, false);
}

void MTQYP01RSRVCompareOrder(const ServerScope& s, const std::string& clause, int link, std::string& op,
                             std::string& dir) {
  CompareOrder(s, clause, link, op, dir);
}

}  // namespace generator::tpserver
