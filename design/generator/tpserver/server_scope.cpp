#include "design/generator/tpserver/server_scope.h"

#include <algorithm>

#include "design/generator/forms/form_scope.h"
#include "design/generator/reader/sql_names.h"

namespace generator::tpserver {

using reader::TrimText;

void ServerScope::Trace(std::string_view line) const {
  trace += "\r\n";
  trace += line;
}

const std::string& ServerScope::Col(int link, int column) const {
  static const std::string kEmpty;
  if (link < 1 || link > d.ColDefIndex.Count()) return kEmpty;
  return d.ColDefIndex[link][static_cast<size_t>(column)];
}

std::string ColumnTextWidth(std::string_view storage, std::string_view stored) {
  const std::string length = TrimText(stored);
  if (storage == "A" || storage == "V") return length;
  if (storage == "I") {
    if (length == "2") return "7";
    if (length == "4") return "12";
    if (length == "8") return "19";
  }
  if (storage == "F") {
    if (length == "4") return "12";
    if (length == "8") return "19";
  }
  if (storage == "T") return "23";
  return length;
}

std::string CWidth(std::string_view storage, std::string_view stored) {
  const std::string length = TrimText(stored);
  if (storage == "A" || storage == "V") return std::to_string(reader::TextToInt(length) + 1);
  if (storage == "I") {
    if (length == "2" || length == "4") return "14";
    if (length == "8") return "23";
  }
  if (storage == "F") {
    if (length == "4") return "14";
    if (length == "8") return "23";
  }
  if (storage == "T") return "29";
  return std::to_string(reader::TextToInt(length) + 1);
}

std::string ColumnTextWidthOf(const ServerScope& s, int link) {
  using namespace reader::coldef;
  return ColumnTextWidth(s.Col(link, STORAGE_TYPE), s.Col(link, CHAR_STORED));
}

std::string QzvNativeType(const ServerScope& s, int link) {
  using namespace reader::coldef;
  const std::string& storage = s.Col(link, STORAGE_TYPE);
  const std::string length = TrimText(s.Col(link, CHAR_STORED));
  if (storage == "A") return "TEXT SIZE IS " + length + ".";
  if (storage == "V") return "VARYING STRING SIZE IS " + length + ".";
  if (storage == "I") {
    const int decimals = DesignNumber(s.Col(link, DECIMALS));
    std::string type = length == "2" ? "SIGNED WORD" : length == "8" ? "SIGNED QUADWORD" : "SIGNED LONGWORD";
    if (decimals > 0) type += " SCALE -" + std::to_string(decimals);
    return type + ".";
  }
  if (storage == "F") return length == "4" ? "F_FLOATING." : "D_FLOATING.";
  return "DATE.";
}

std::vector<std::string> CobolNativeItem(const ServerScope& s, int link, const std::string& head,
                                         const std::string& column, int sub_indent) {
  using namespace reader::coldef;
  const std::string& storage = s.Col(link, STORAGE_TYPE);
  const std::string length = TrimText(s.Col(link, CHAR_STORED));
  if (storage == "A") return {head + "PIC X(" + length + ")."};
  if (storage == "V")
    return {head + ".", Ind(sub_indent, "49 " + column + "l PIC S9(4) USAGE IS COMP."),
            Ind(sub_indent, "49 " + column + "c PIC X(" + length + ").")};
  if (storage == "I") {
    const int decimals = DesignNumber(s.Col(link, DECIMALS));
    const int digits = length == "2" ? 4 : length == "8" ? 18 : 9;
    const auto n = [](int v) { return "(" + std::to_string(v) + ")"; };
    // As many decimal places as the integer has digits, or more, leave no
    // digit before the point: every digit stands after it, behind as many
    // scaling positions as the places exceed the digits, so the item keeps
    // its size and its scale.
    std::string pic = "S9" + n(digits);
    if (decimals > 0 && decimals < digits) pic = "S9" + n(digits - decimals) + "V9" + n(decimals);
    if (decimals >= digits) pic = "SV" + (decimals > digits ? "P" + n(decimals - digits) : "") + "9" + n(digits);
    return {head + "PIC " + pic + " COMP."};
  }
  if (storage == "F") return {head + (length == "4" ? "COMP-1." : "COMP-2.")};
  return {head + "PIC S9(11)V9(7) COMP."};
}

std::vector<std::string> ConversionLines(const ServerScope& s, int link, const std::string& d, const std::string& a,
                                         const std::string& column, bool from_request, int indent) {
  using namespace reader::coldef;
  const std::string& storage = s.Col(link, STORAGE_TYPE);
  const std::string length = TrimText(s.Col(link, CHAR_STORED));
  if (storage == "A") return {Ind(indent, "MOVE " + (from_request ? a + " TO " + d : d + " TO " + a))};
  if (storage == "V") {
    // The native item of a varying text is the group of its length and its
    // characters (CobolNativeItem): a move of the whole group would put the
    // first characters into the length. The text goes into the characters
    // with its full width as the length; back, the characters up to the
    // length, blank-filled.
    const std::string count = column + "l OF " + d, chars = column + "c OF " + d;
    if (from_request)
      return {Ind(indent, "MOVE " + a + " TO " + chars), Ind(indent, "MOVE " + length + " TO " + count)};
    return {Ind(indent, "MOVE SPACES TO " + a), Ind(indent, "IF " + count + " > 0"),
            Ind(indent + 3, "MOVE " + chars + " (1:" + count + ")"), Ind(indent + 6, "TO " + a),
            Ind(indent, "END-IF")};
  }
  static const struct {
    const char *storage, *length, *word;
  } words[] = {{"I", "2", "WORD"}, {"I", "4", "LONG"}, {"I", "8", "QUAD"}, {"F", "4", "FLO4"}, {"F", "8", "FLO8"}};
  std::string routine;
  if (storage == "T") routine = from_request ? "MLC_A_YLZD" : "MLC_YLZD_A";
  for (const auto& w : words)
    if (storage == w.storage && length == w.length)
      routine = from_request ? std::string("MLC_A_") + w.word : std::string("MLC_") + w.word + "_A";
  if (routine.empty()) return {};
  std::vector<std::string> l;
  // The decimals are read as a number, and moved as the dictionary writes
  // them, without their blanks.
  if (storage != "T") {
    DesignNumber(s.Col(link, DECIMALS));
    l.push_back(Ind(indent, "MOVE " + TrimText(s.Col(link, DECIMALS)) + " TO t_dec"));
  }
  l.push_back(Ind(indent, "CALL \"" + routine + "\" USING"));
  l.push_back(Ind(indent + 5, "BY REFERENCE " + d));
  if (storage != "T") l.push_back(Ind(indent + 5, "BY REFERENCE t_dec"));
  l.push_back(Ind(indent + 5, "BY DESCRIPTOR " + a));
  return l;
}

std::vector<int> PropColsByTable(const reader::DesignIndexes& d) {
  std::vector<std::string> tables;
  for (const reader::PropColRow& p : d.PropColIndex)
    if (std::find(tables.begin(), tables.end(), p.table) == tables.end()) tables.push_back(p.table);
  std::vector<int> rows;
  for (const std::string& t : tables) {
    std::vector<int> of = PropColsOf(d, t);
    rows.insert(rows.end(), of.begin(), of.end());
  }
  return rows;
}

std::vector<int> PropColsOf(const reader::DesignIndexes& d, std::string_view table) {
  std::vector<int> rows;
  for (int n = 1; n <= d.PropColIndex.Count(); ++n)
    if (d.PropColIndex[n].table == table) rows.push_back(n);
  return rows;
}

std::vector<KeyPart> KeyPartsOf(const reader::DesignIndexes& d, std::string_view table) {
  std::vector<KeyPart> parts;
  const int key = d.GetKeyTabIndx(table);
  if (key == 0) return parts;
  const reader::KeyTabRow& row = d.KeyTabIndex[key];
  for (int n = 1; n <= 9; ++n) {
    const std::string& column = row.columns[static_cast<size_t>(n - 1)];
    if (TrimText(column).empty()) continue;
    parts.push_back({n, column, row.coldef_links[static_cast<size_t>(n - 1)]});
  }
  return parts;
}

std::string SqlName(const ServerScope& s, int link, std::string_view column) {
  const std::string& long_name = s.Col(link, reader::coldef::COL_NAME_LONG);
  if (!TrimText(long_name).empty()) return reader::SqlIdentifier(long_name);
  return reader::SqlIdentifier(column);
}

std::string SqlTableName(const ServerScope& s, int tabdef_link, std::string_view table) {
  if (tabdef_link >= 1 && tabdef_link <= s.d.TabDefIndex.Count()) {
    const std::string& long_name = s.d.TabDefIndex[tabdef_link].v[reader::tabdef::TABLE_NAME_LONG];
    if (!TrimText(long_name).empty()) return reader::SqlIdentifier(long_name);
  }
  return reader::SqlIdentifier(table);
}

std::string SqlNameInEnv(const std::string& env, std::string_view name) {
  const std::string sql = reader::SqlIdentifier(name);
  if (env != "NTX12") return sql;
  const std::string literal = CLiteral(sql);
  return literal.substr(1, literal.size() - 2);
}

std::vector<int> InputFieldsOf(const reader::DesignIndexes& d, std::string_view table) {
  std::vector<int> rows;
  for (int n = 1; n <= d.ScreenFieldIndex.Count(); ++n) {
    const reader::ScreenField& f = d.ScreenFieldIndex[n];
    if (f.table == table && f.field_type == "I") rows.push_back(n);
  }
  return rows;
}

ForeignKey ForeignKeyOf(const reader::DesignIndexes& d, int rel) {
  ForeignKey key;
  if (rel < 1 || rel > d.RelTabIndex.Count()) return key;
  const int link = d.RelTabIndex[rel].unitykey_link;
  if (link < 1 || link > d.UnityKeyIndex.Count()) return key;
  const reader::UnityKeyRow& row = d.UnityKeyIndex[link];
  key.source = reader::Lower(TrimText(row[reader::unitykey::SOURCE_TABLE]));
  for (int n = 0; n < 9; ++n)
    key.columns[static_cast<size_t>(n)] =
        reader::Lower(TrimText(row[static_cast<size_t>(reader::unitykey::KEY_COLUMN_1 + n)]));
  return key;
}

std::string Join(const std::vector<std::string>& lines) { return emit::JoinLines(lines); }

int Int16Param(const std::string& text) { return emit::InputOrder(text); }

std::string Ind(int n, const std::string& text) { return std::string(static_cast<size_t>(n), ' ') + text; }

std::string TraceNumber(long n) { return " " + std::to_string(n); }

int DesignNumber(const std::string& text) { return static_cast<int>(forms::Int32(text)); }

int ColumnDecimals(const ServerScope& s, int link) { return DesignNumber(s.Col(link, reader::coldef::DECIMALS)); }

bool ScreenKey(const ServerScope& s, const KeyPart& k) {
  const int f = s.d.GetScreenFieldIndx(s.MainTable(), k.column);
  return f > 0 && s.d.ScreenFieldIndex[f].field_type == "K" && s.d.ScreenFieldIndex[f].visible == "Y";
}

std::string BlockCommentText(std::string_view text) { return generator::BlockCommentText(text); }

std::string CLiteral(std::string_view text) { return generator::CLiteral(text); }

}  // namespace generator::tpserver

namespace generator::tpserver {

void CompareOrder(const ServerScope& s, const std::string& clause, int link, std::string& op, std::string& dir) {
  const std::string mode = clause.substr(0, clause.find('_'));
  const std::string part = clause.size() > mode.size() ? clause.substr(mode.size()) : "";
  if (part != "_WHERE" && part != "_ORDER") return;
  const bool reversed = s.Col(link, reader::coldef::STORAGE_TYPE) == "T" && !s.Forward();
  struct Row {
    const char *mode, *op, *dir, *rop, *rdir;
  };
  static const Row rows[] = {{"FIRST", " >= ", " ASC", " <= ", " DESC"},
                             {"LAST", " <= ", " DESC", " >= ", " ASC"},
                             {"MATCH", " = ", " ASC", " = ", " DESC"},
                             {"PREV", " < ", " DESC", " > ", " ASC"},
                             {"NEXT", " > ", " ASC", " < ", " DESC"}};
  for (const Row& r : rows) {
    if (mode != r.mode) continue;
    op = reversed ? r.rop : r.op;
    dir = reversed ? r.rdir : r.dir;
  }
}

}  // namespace generator::tpserver
