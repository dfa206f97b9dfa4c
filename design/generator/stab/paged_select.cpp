// The paged read of the database module: the column list, the related
// tables, the join and selection conditions with their bind parameters, the
// sort order and the moves of the fetched rows.
#include <set>
#include <utility>
#include <vector>

#include "design/generator/emitters/emit_support.h"
#include "design/generator/reader/field_format.h"
#include "design/generator/stab/emitter_support.h"
#include "design/generator/stab/emitters.h"

namespace generator::stab {

namespace {

using namespace detail;
namespace cd = reader::coldef;

struct Pieces {
  std::string S, Q, QE, P;
};

Pieces PiecesOf(const EmitScope& s) {
  if (s.Vb432()) return {"    pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & ", " & Trim$(pVsQuote)", "pVsParam"};
  return {"    stmt = stmt & ", " & Trim$(dbase_quotechar) & ", " & Trim$(dbase_quotechar)", "par"};
}

// `{S}"{sep}{table}."{Q}"{column}"{QE}`
std::string ColumnLine(const Pieces& p, const std::string& sep, const std::string& table, const std::string& column) {
  return p.S + emitters::Quoted(sep + table + ".") + p.Q + emitters::QuotedName(column) + p.QE;
}

std::string Select(const EmitScope& s, const Pieces& p) {
  Text t;
  bool first = true;
  for (const GridColRow& g : s.d.GridColIndex) {
    if (LocalWorkField(g)) continue;
    const std::string& long_name = Col(s, g.coldef_link, cd::COL_NAME_LONG);
    const std::string column = Trimmed(long_name).empty() ? g.column : long_name;
    t.Add(ColumnLine(p, first ? "" : ",", g.table, column));
    first = false;
  }
  return t.Take();
}

std::string FromRel(const EmitScope& s, const Pieces& p) {
  Text t;
  for (const reader::RelTabRow& r : s.d.RelTabIndex) {
    std::string db_table = r.table;
    if (r.tabdef_link >= 1 && r.tabdef_link <= s.d.TabDefIndex.Count()) {
      const std::string& long_name = s.d.TabDefIndex[r.tabdef_link].v[reader::tabdef::TABLE_NAME_LONG];
      if (!Trimmed(long_name).empty()) db_table = long_name;
    }
    t.Add(p.S + "\",\"" + p.Q + emitters::QuotedName(db_table) + p.Q + emitters::Quoted(" " + r.table));
  }
  return t.Take();
}

std::string Where(const EmitScope& s, const Pieces& p) {
  std::string text;
  for (const reader::RelTabRow& r : s.d.RelTabIndex) {
    const int k = s.d.GetKeyTabIndx(r.table);
    if (k == 0) return text;
    const reader::KeyTabRow& key = s.d.KeyTabIndex[k];
    const bool linked = r.unitykey_link >= 1 && r.unitykey_link <= s.d.UnityKeyIndex.Count();
    const std::string source = linked ? s.d.UnityKeyIndex[r.unitykey_link][reader::unitykey::SOURCE_TABLE] : "";
    for (int j = 0; j < 9; ++j) {
      if (Trimmed(key.columns[j]).empty()) continue;
      std::string source_column;
      if (linked) {
        const int c = s.d.GetColDefIndx(source, s.d.UnityKeyIndex[r.unitykey_link][reader::unitykey::KEY_COLUMN_1 + j]);
        if (c != 0) source_column = DbColumn(s, c);
      }
      text += p.S + emitters::Quoted(source + ".") + p.Q + emitters::QuotedName(source_column) + p.Q +
              emitters::Quoted(" = " + r.table + ".") + p.Q + emitters::QuotedName(DbColumn(s, key.coldef_links[j])) + p.Q +
              "\" AND \"\r\n";
    }
  }
  const int n = s.d.ScreenFieldIndex.Count();
  if (n < 1) return text;
  text += "    ReDim " + p.P + "(1 To " + std::to_string(n) + ")";
  for (int i = 1; i <= n; ++i) {
    const ScreenField& f = s.d.ScreenFieldIndex[i];
    const int c = f.coldef_link;
    const std::string par = p.P + "(" + std::to_string(i) + ")";
    const std::string& storage = Col(s, c, cd::STORAGE_TYPE);
    const std::string& data_type = Col(s, c, cd::DATA_TYPE);
    const std::string format = reader::GetFieldFormat(s.d, c);
    auto line = [&](const std::string& l) { text += "\r\n    " + l; };
    if (s.Vb432()) {
      line(par + " = aVoDBEntity." + (ToField(f) ? "T_" : "F_") + Col(s, c, cd::TABLE_NAME) + "_" + f.column);
      if (storage == "T")
        line("Call WOLK_ConvertDate(" + par + ", gCsInternalDateFormat, " + par +
             ", gCsODBCOutDateFormat, pVsDateOk)");
      if (emit::IsCheckBoxColumn(s, c, format))
        line("Call WOLK_ConvCheckBox(\"DB_OUT\", " + par + ", " + par + ", " + emit::CheckBoxKind(s, c) + ")");
    } else {
      line(par + " = " + f.table + "_" + f.column);
      if (storage == "T")
        line("Call WOLK_ConvertDate(" + par + ", " + emitters::Quoted(format) + ", " + par + ", YLZ_date_format, t_date_ok)");
      if (data_type == "N") line("Call WOLK_ConvertNum(\"DB_OUT\", " + par + ", " + par + ", " + emitters::Quoted(format) + ")");
    }
    const std::string type = f.select_link >= 1 && f.select_link <= s.d.SelectIndex.Count()
                                 ? s.d.SelectIndex[f.select_link].v[reader::selcrit::SELECT_TYPE]
                                 : "";
    if ((storage == "A" || storage == "V") && type == "=") line(par + " = " + par + " & \"%\"");
    const std::string& stored = Col(s, c, cd::CHAR_STORED);
    line(par + " = " + par + " & " + emitters::Quoted("*|*" + emit::GetSQLType(storage, stored) + "%|%" + Trimmed(stored)));
    text += "\r\n" + p.S + emitters::Quoted((i == 1 ? "" : " AND ") + ColTable(s, c) + ".") + p.Q +
            emitters::QuotedName(DbColumn(s, c)) + p.Q + "\"" + SelectComparison(s, f) + "?\"";
  }
  return text;
}

std::string OrderBy(const EmitScope& s, const Pieces& p) {
  Text t;
  bool first = true;
  for (const auto& [table, column] : PageSortColumns(s)) {
    t.Add(ColumnLine(p, first ? "" : ", ", table, column));
    first = false;
  }
  return t.Take();
}

std::string Conv(const EmitScope& s) {
  std::string text;
  for (int i = 1; i <= s.d.GridColIndex.Count(); ++i) {
    const GridColRow& g = s.d.GridColIndex[i];
    if (LocalWorkField(g)) continue;
    if (i > 1) text += "\r\n";
    const std::string column = reader::Upper(DbColumn(s, g.coldef_link));
    if (s.Vb432()) {
      text += Ind(8, "Case " + emitters::QuotedName(column)) + "\r\n" + Ind(10, "pViColumnNr = pViColIndx") + "\r\n" +
              Ind(10, "pVsItemName = " + emitters::Quoted(Item(g)));
    } else {
      text += Ind(4, "Call ODBC_resultCol2arr(result(), " + emitters::QuotedName(column) + ", t_c_" + Item(g) + "())");
    }
  }
  return text;
}

std::string NoOfRows(const EmitScope& s) {
  std::string text;
  for (const GridColRow& g : s.d.GridColIndex)
    if (!LocalWorkField(g)) {
      text = "    noOfRows = Ubound(t_c_" + Item(g) + ")";
      break;
    }
  for (const GridColRow& g : s.d.GridColIndex)
    if (LocalWorkField(g)) text += "\r\n    ReDim t_c_" + Item(g) + "(1 To noOfRows)";
  return text;
}

std::string Conv2(const EmitScope& s) {
  std::string text;
  auto line = [&](int n, const std::string& l) { text += "\r\n" + Ind(n, l); };
  for (const GridColRow& g : s.d.GridColIndex) {
    if (LocalWorkField(g)) continue;
    const int c = g.coldef_link;
    const std::string& storage = Col(s, c, cd::STORAGE_TYPE);
    const std::string& data_type = Col(s, c, cd::DATA_TYPE);
    const std::string item = Item(g), arr = "t_c_" + item + "(indx)";
    const std::string table = Trimmed(g.table), column = Trimmed(g.column);
    if (!s.Vb432()) {
      if (storage == "T") {
        line(8, "Call WOLK_ConvertDate(" + arr + ", ODBC_date_format, " + arr + ", " + emitters::Quoted(g.format) + ",  t_date_ok)");
        line(8, arr + " = Format$(" + arr + ", " + emitters::Quoted(g.format) + ")");
      }
      if (data_type == "N") line(8, "Call WOLK_ConvertNum(\"DB_IN\", " + arr + ", " + arr + ", " + emitters::Quoted(g.format) + ")");
      continue;
    }
    const std::string set =
        "aVoDBEntity.SetValueInRow " + emitters::Quoted(table) + ", " + emitters::Quoted(column) + ", pViRowIndx, ";
    const std::string fetched = "RTrim$(pVsResultArea(pViColumnNr, pViRowIndx))";
    line(15, "Case " + emitters::Quoted(item));
    const bool one_mark = Trimmed(Col(s, c, cd::CHAR_STORED)) == "1" && g.format == "#";
    if ((data_type == "A" || data_type == "N") && !one_mark) line(17, set + fetched);
    if (storage == "T") {
      line(17, "pVsTmpData=" + fetched);
      line(17, "Call WOLK_ConvertDate(pVsTmpData, gCsODBCIndateFormat, pVsTmpData, gCsInternalDateFormat, pVsDateOk)");
      line(17, set + "pVsTmpData");
    }
    if (emit::IsCheckBoxColumn(s, c, g.format)) {
      line(17, "pVsTmpData=" + fetched);
      line(17, "Call WOLK_ConvCheckBox(\"DB_IN\", pVsTmpData, pVsTmpData, " + emit::CheckBoxKind(s, c) + ")");
      line(17, set + "pVsTmpData");
    }
  }
  return text;
}

}  // namespace

// The selection columns in criterion order, then the remaining key columns
// of the main table. A key column counts as sorted on only when a criterion
// names the same table and column. Without a key of the main table the
// remaining columns of the list follow, so that rows that differ anywhere
// in the list keep one order from page to page.
std::vector<std::pair<std::string, std::string>> PageSortColumns(const EmitScope& s) {
  std::vector<std::pair<std::string, std::string>> order;
  std::set<std::pair<std::string, std::string>> sorted;
  auto write = [&](const std::string& table, const std::string& column) {
    sorted.insert({table, reader::Lower(column)});
    order.emplace_back(table, column);
  };
  auto add = [&](const std::string& table, const std::string& column) {
    if (!sorted.count({table, reader::Lower(column)})) write(table, column);
  };
  for (const ScreenField& f : s.d.ScreenFieldIndex) {
    if (ToField(f)) continue;
    write(ColTable(s, f.coldef_link), DbColumn(s, f.coldef_link));
  }
  const int k = s.d.GetKeyTabIndx(s.MainTable());
  if (k != 0) {
    const reader::KeyTabRow& key = s.d.KeyTabIndex[k];
    for (int j = 0; j < 9; ++j)
      if (!Trimmed(key.columns[j]).empty()) add(ColTable(s, key.coldef_links[j]), DbColumn(s, key.coldef_links[j]));
    return order;
  }
  for (const GridColRow& g : s.d.GridColIndex)
    if (!LocalWorkField(g)) add(ColTable(s, g.coldef_link), DbColumn(s, g.coldef_link));
  return order;
}

std::string SelectComparison(const EmitScope& s, const ScreenField& f) {
  const std::string& storage = Col(s, f.coldef_link, cd::STORAGE_TYPE);
  const std::string type = f.select_link >= 1 && f.select_link <= s.d.SelectIndex.Count()
                               ? s.d.SelectIndex[f.select_link].v[reader::selcrit::SELECT_TYPE]
                               : "";
  if (type == "=") return storage == "A" || storage == "V" ? " LIKE " : " = ";
  if (type == "==") return " = ";
  if (type == "!=") return " <> ";
  if (type == "<") return " < ";
  if (type == "!>") return " <= ";
  if (type == "!<") return ToField(f) ? " <= " : " >= ";
  if (type == ">") return ToField(f) ? " < " : " > ";
  return "";
}

std::string GetPageHeading(const EmitScope& s) {
  std::string line = "Function " + s.Prefix() + "d_GetPage (p_curr_indx%, p_method$, rowsPerPage As Integer";
  for (const ScreenField& f : s.d.ScreenFieldIndex) line += ", ByVal " + f.control_name + " As String";
  for (const GridColRow& g : s.d.GridColIndex) line += ", t_c_" + Item(g) + "() As String";
  return line + ") As Integer";
}

std::string EditOBASGetPage(const EmitScope& s, const std::string& mode) {
  s.Trace("EditOBASGetPage, Mode '" + mode + "'");
  const Pieces p = PiecesOf(s);
  if (mode == "SELECT") return Select(s, p);
  if (mode == "FROM_REL") return FromRel(s, p);
  if (mode == "WHERE") return Where(s, p);
  if (mode == "ORDERBY") return OrderBy(s, p);
  if (mode == "CONV") return Conv(s);
  if (mode == "NO_OF_ROWS") return NoOfRows(s);
  if (mode == "CONV2") return Conv2(s);
  return "";  // INIT and any other mode
}

std::string EditOBASd_GetPage(const EmitScope& s) {
  s.Trace("EditOBASd_GetPage");
  return GetPageHeading(s);
}

}  // namespace generator::stab
