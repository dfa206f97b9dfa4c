// The dictionary view service: a view's dictionary rows and working set,
// its CREATE VIEW statement, and the changes of tables and columns carried
// into the views built on them.
#include "design/dbaccess/views.h"

#include <cstdio>
#include <map>

#include "design/common/number.h"
#include "design/dbaccess/dictionary.h"
#include "platform/base/text.h"

namespace design {

std::vector<ViewTable> ViewTableList;
std::vector<ViewColumn> ViewColumnMap;
std::vector<std::vector<JoinCondition>> ViewJoinConditions;
int ViewJoinPathCount = 0;
std::vector<ExistenceCheck> SavedExistenceChecks;

namespace {

constexpr const char* kCollecting = "NEWDBCREATEVIEW";

std::function<void(const std::string&)>& Marker() {
  static std::function<void(const std::string&)> marker;
  return marker;
}
void MarkChanged(const std::string& view) {
  if (Marker()) Marker()(platform::ToUpperAscii(view));
}

struct ViewStmts {
  StatementDescriptor drop, del[6], checkref, ins_read_view, ins_read_fields, ins_insert, upd_read_view,
      upd_read_base, upd_delete, upd_insert, save_read, cols_delete, cols_read, cols_source, cols_insert, corr_read,
      create, fk_read, src_read, trg_read, tables_views, tables_base, tables_update, tabcol_views, tabcol_column,
      tabcol_base, tabcol_update;
};
ViewStmts S;

std::string Up(const std::string& s) { return platform::ToUpperAscii(s); }
std::string Low(const std::string& s) { return platform::ToLowerAscii(s); }
bool Blank(const std::string& s) { return platform::Trim(s).empty(); }
std::string Digits(long n, int width) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*ld", width, n);
  return buf;
}

std::string Views() { return "qvd_libdef_" + gVsViewWord + "s"; }
std::string ViewCols() { return "qvd_libdef_" + gVsViewWord + "_cols"; }
std::string ViewName() { return gVsViewWord + "_name"; }
std::string ViewColName() { return gVsViewWord + "_col_name"; }

void Fail(StatementDescriptor& d, std::string& message, std::string& status, const std::string& step) {
  ODBC_describeError(d);
  ODBC_rollback();
  status = "E";
  message = "Unexpected error in " + step;
}

bool Ok(int rc) { return rc == 0; }
bool OkOrNone(int rc) { return rc == 0 || rc == 100; }

int Run(StatementDescriptor& d, const std::string& sql, const TextArray& values, ResultArray& r, bool one_row = false) {
  ODBC_stmtSetMaxRows(d, one_row ? 1 : 0);
  return ODBC_execSQLParams(d, sql, values, r);
}

std::string Text(const std::string& v, int len) { return CharParameter(v, len); }

// Columns copied from a source column into a view column, with their widths
// (0: a number).
const std::vector<std::pair<std::string, int>>& CopiedColumns() {
  static const std::vector<std::pair<std::string, int>> cols = [] {
    std::vector<std::pair<std::string, int>> c = {
        {"comment_text", 25},   {"mod_date", 6},      {"domain_name", 15},  {"data_type", 1},  {"char_input", 0},
        {"decimals", 0},        {"neg_pos", 1},       {"storage_type", 1},  {"char_stored", 0}, {"outside_casckey", 1},
        {"key_incr", 1},        {"access_test", 60},  {"cop_def_value", 1}, {"echo_code", 1},  {"upcase", 1},
        {"justification", 1},   {"extra_test", 1},    {"modify_code", 1},   {"validation", 60}, {"error_message", 40},
        {"deletion_test", 10}};
    for (int k = 1; k <= 7; ++k) c.push_back({"handbook_text_" + std::to_string(k), 60});
    for (auto x : std::vector<std::pair<std::string, int>>{
             {"status_codes", 10}, {"lov_code", 1}, {"lov_table_name", 20}, {"screen_label", 25}, {"def_value", 37}})
      c.push_back(x);
    return c;
  }();
  return cols;
}

std::string CopiedValue(const ResultArray& source, const std::pair<std::string, int>& col) {
  std::string v = ResultColStr(source, col.first);
  return col.second == 0 ? IntegerParameter(WholeNumberOr(v)) : Text(v, col.second);
}

std::string DbName(const std::string& long_name, const std::string& name) {
  return Blank(long_name) ? Low(platform::Trim(name)) : platform::Trim(long_name);
}

}  // namespace

void SetViewChangeMarker(std::function<void(const std::string&)> marker) { Marker() = std::move(marker); }

void DropView(const std::string& view, std::string& message, std::string& status) {
  std::string sql = "DROP VIEW " + QuoteIdent(Low(view));
  if (gVsDdlCommitFirst == "Y" && ODBC_commit() != 0) return Fail(S.drop, message, status, "DropView");
  ResultArray r;
  if (ODBC_execSQL(S.drop, sql, r) != 0) Fail(S.drop, message, status, "DropView");
}

void DeleteView(const std::string& view, std::string& message, std::string& status) {
  const std::string v = Text(view, 20);
  const std::string statements[6] = {
      "DELETE FROM qvd_libdef_relations WHERE table_name = ?", "DELETE FROM qvd_libdef_fields WHERE table_name = ?",
      "DELETE FROM " + Views() + " WHERE " + ViewName() + " = ?",
      "DELETE FROM " + ViewCols() + " WHERE " + ViewName() + " = ?",
      "DELETE FROM qvd_libdef_unity WHERE table_name = ?", "DELETE FROM qvd_libdef_unitykeys WHERE source_table = ?"};
  for (int i = 0; i < 6; ++i) {
    ResultArray r;
    if (!Ok(Run(S.del[i], statements[i], {"", v}, r))) return Fail(S.del[i], message, status, "DeleteView");
  }
}

void CheckRefView(const std::string& name, std::string& message, std::string& status) {
  ResultArray r;
  int rc = Run(S.checkref, "SELECT " + ViewName() + " FROM " + ViewCols() + " WHERE table_name = ?",
               {"", Text(Up(name), 20)}, r, true);
  if (rc == 0) {
    status = "F";
    message = ResultColStr(r, ViewName());
    ODBC_rollback();
  } else if (rc == 100) {
    ODBC_rollback();
  } else {
    Fail(S.checkref, message, status, "CheckRefView");
  }
}

void InsertViewCols(const std::string& view, const std::string& action, std::string& message, std::string& status) {
  ResultArray r;
  if (!Ok(Run(S.ins_read_view, "SELECT table_name FROM " + Views() + " WHERE " + ViewName() + " = ?",
              {"", Text(Up(view), 20)}, r, true)))
    return Fail(S.ins_read_view, message, status, "InsertViewCols");
  const std::string base = ResultColStr(r, "table_name");
  std::string sql = "SELECT column_name FROM qvd_libdef_fields WHERE table_name = ?";
  if (action != "A") sql += " AND key_part_1 <> '0'";
  sql += " ORDER BY table_name, column_name";
  ResultArray cols;
  int rc = Run(S.ins_read_fields, sql, {"", Text(base, 20)}, cols);
  if (rc == 100) return;
  if (rc != 0) return Fail(S.ins_read_fields, message, status, "InsertViewCols");
  for (const std::string& c : ResultColArr(cols, "column_name")) {
    if (c.empty()) continue;
    ResultArray none;
    rc = Run(S.ins_insert,
             "INSERT INTO " + ViewCols() + " (" + ViewName() + ", table_name, column_name, " + ViewColName() +
                 ", latest_update) VALUES (?,?,?,?,?)",
             {"", Text(view, 20), Text(base, 20), Text(c, 15), Text(c, 15), LatestUpdateParameter()}, none);
    if (!OkOrNone(rc)) return Fail(S.ins_insert, message, status, "InsertViewCols");
  }
}

void UpdateView(const std::string& view, std::string& message, std::string& status) {
  const bool collecting = message == kCollecting;
  ResultArray v;
  if (!Ok(Run(S.upd_read_view,
              "SELECT table_name, comment_text, description, cre_date, cre_sign, mod_date, mod_sign FROM " + Views() +
                  " WHERE " + ViewName() + " = ?",
              {"", Text(Up(view), 20)}, v, true)))
    return Fail(S.upd_read_view, message, status, "UpdateView");
  const std::string base = ResultColStr(v, "table_name");
  std::vector<std::string> base_cols = {"version", "delete_module"};
  for (int i = 1; i <= 10; ++i) base_cols.push_back("child_table_" + Digits(i, 2));
  for (int i = 1; i <= 10; ++i) base_cols.push_back("delete_code_" + Digits(i, 2));
  ResultArray b;
  if (!Ok(Run(S.upd_read_base,
              "SELECT " + JoinColumns(base_cols) +
                  ", table_name_long, database_name FROM qvd_libdef_relations WHERE table_name = ?",
              {"", Text(Up(base), 20)}, b, true)))
    return Fail(S.upd_read_base, message, status, "UpdateView");
  if (!collecting) {
    ResultArray none;
    if (!OkOrNone(Run(S.upd_delete, "DELETE FROM qvd_libdef_relations WHERE table_name = ?", {"", Text(view, 20)}, none)))
      return Fail(S.upd_delete, message, status, "UpdateView");
  }
  ViewTableList.assign(1, {platform::Trim(base), DbName(ResultColStr(b, "table_name_long"), base)});
  if (collecting) return;
  TextArray values{"", Text(view, 20), Text(ResultColStr(v, "comment_text"), 25), Text(ResultColStr(v, "description"), 60),
                   Text(ResultColStr(b, "version"), 5), Text(ResultColStr(v, "cre_date"), 6),
                   Text(ResultColStr(v, "cre_sign"), 3), Text(ResultColStr(v, "mod_date"), 6),
                   Text(ResultColStr(v, "mod_sign"), 3), Text(ResultColStr(b, "delete_module"), 1)};
  std::vector<std::string> cols = {"table_name", "comment_text", "description", "version", "cre_date",
                                   "cre_sign",   "mod_date",     "mod_sign",    "delete_module"};
  for (int i = 1; i <= 10; ++i) {
    cols.push_back("child_table_" + Digits(i, 2));
    values.push_back(Text(ResultColStr(b, "child_table_" + Digits(i, 2)), 20));
  }
  for (int i = 1; i <= 10; ++i) {
    cols.push_back("delete_code_" + Digits(i, 2));
    values.push_back(Text(ResultColStr(b, "delete_code_" + Digits(i, 2)), 1));
  }
  for (const char* c : {"table_name_long", "database_name", "table_type", "latest_update"}) cols.push_back(c);
  values.push_back(Text(" ", 31));
  values.push_back(Text(ResultColStr(b, "database_name"), 31));
  values.push_back(Text("V", 1));
  values.push_back(LatestUpdateParameter());
  ResultArray none;
  if (!Ok(Run(S.upd_insert,
              "INSERT INTO qvd_libdef_relations (" + JoinColumns(cols) + ") VALUES (" + Markers(cols.size()) + ")",
              values, none)))
    return Fail(S.upd_insert, message, status, "UpdateView");
}

void SaveExistRecInfo(const std::string& view, std::string& message, std::string& status) {
  ResultArray r;
  int rc = Run(S.save_read,
               "SELECT column_name, target_table FROM qvd_libdef_fields WHERE table_name = ? AND target_table <> ' ' "
               "AND existing_record = 'Y' ORDER BY table_name, column_name",
               {"", Text(Up(view), 20)}, r);
  SavedExistenceChecks.clear();
  if (rc == 100) return;
  if (rc != 0) return Fail(S.save_read, message, status, "SaveExistRecInfo");
  TextArray cols = ResultColArr(r, "column_name"), targets = ResultColArr(r, "target_table");
  for (std::size_t i = 1; i < cols.size(); ++i) SavedExistenceChecks.push_back({cols[i], targets[i]});
}

void FindViewTable(const std::string& table, int& number) {
  number = 0;
  for (std::size_t i = 0; i < ViewTableList.size(); ++i)
    if (Up(ViewTableList[i].name) == Up(platform::Trim(table))) {
      number = static_cast<int>(i) + 1;
      return;
    }
}

void GetCorrTableName(const std::string& table, std::string& message, std::string& status, int& number) {
  ResultArray r;
  if (!Ok(Run(S.corr_read, "SELECT table_name_long FROM qvd_libdef_relations WHERE table_name = ?",
              {"", Text(Up(table), 20)}, r, true))) {
    number = 0;
    return Fail(S.corr_read, message, status, "GetCorrTableName");
  }
  FindViewTable(table, number);
  if (number == 0) ViewTableList.push_back({Up(platform::Trim(table)), DbName(ResultColStr(r, "table_name_long"), table)});
}

void AddViewColumn(const std::string& from_base, int& number, const std::string& source_long,
                   const std::string& source_column, const std::string& view_column, int table_number) {
  ViewColumn c;
  c.view_column = view_column;
  c.source_db_name = DbName(source_long, source_column);
  if (from_base == "Y") {
    number = 1;
  } else {
    number = table_number != 0 ? table_number : static_cast<int>(ViewTableList.size());
  }
  c.table_number = Digits(number, 3);
  ViewColumnMap.push_back(c);
}

void UpdateViewCols(const std::string& view, const std::string& action, std::string& message, std::string& status) {
  const bool collecting = action == kCollecting;
  const std::string v = Up(view);
  ViewColumnMap.clear();
  if (!collecting) {
    ResultArray none;
    if (!OkOrNone(Run(S.cols_delete, "DELETE FROM qvd_libdef_fields WHERE table_name = ?", {"", Text(v, 20)}, none)))
      return Fail(S.cols_delete, message, status, "UpdateViewCols");
    MarkChanged(v);
  }
  ResultArray rows;
  int rc = Run(S.cols_read,
               "SELECT table_name, column_name, " + ViewColName() + " FROM " + ViewCols() + " WHERE " + ViewName() +
                   " = ? ORDER BY " + ViewName() + ", table_name, column_name",
               {"", Text(v, 20)}, rows);
  if (rc == 100) return;
  if (rc != 0) return Fail(S.cols_read, message, status, "UpdateViewCols");
  TextArray tables = ResultColArr(rows, "table_name"), columns = ResultColArr(rows, "column_name"),
            view_cols = ResultColArr(rows, ViewColName());
  if (tables.size() - 1 > 9999 || ViewTableList.size() > 999) return Fail(S.cols_read, message, status, "UpdateViewCols");
  std::string select = "key_part_1, col_name_long";
  for (const auto& c : CopiedColumns()) select += ", " + c.first;
  const std::vector<std::string> field_cols = FieldColumns();
  for (std::size_t i = 1; i < tables.size(); ++i) {
    ResultArray src;
    if (!Ok(Run(S.cols_source, "SELECT " + select + " FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ?",
                {"", Text(Up(tables[i]), 20), Text(Up(columns[i]), 15)}, src, true)))
      return Fail(S.cols_source, message, status, "UpdateViewCols");
    const bool from_base = Up(platform::Trim(tables[i])) == Up(ViewTableList[0].name);
    std::string key_part = from_base ? ResultColStr(src, "key_part_1") : "0";
    int number = 0;
    if (!from_base) {
      GetCorrTableName(tables[i], message, status, number);
      if (status != "Y") return;
      if (ViewTableList.size() > 999) return Fail(S.cols_source, message, status, "UpdateViewCols");
    }
    int table_number = 0;
    AddViewColumn(from_base ? "Y" : "N", table_number, ResultColStr(src, "col_name_long"), columns[i],
                  Up(view_cols[i]), number);
    std::string target = " ", existing = "N";
    if (action == "U" || action == "X") {
      // A saved check is named by the view field it was set on, which is
      // the view column's name: a field named otherwise than its source
      // column keeps its check, and another field whose source column
      // carries that name does not take it over.
      for (const auto& check : SavedExistenceChecks) {
        if (Up(platform::Trim(check.column)) == Up(platform::Trim(view_cols[i]))) {
          target = Up(check.target_table);
          existing = "Y";
          break;
        }
      }
    }
    if (collecting) continue;
    std::map<std::string, std::string> value;
    for (const auto& c : CopiedColumns()) value[c.first] = CopiedValue(src, c);
    value["table_name"] = Text(v, 20);
    value["column_name"] = Text(Up(view_cols[i]), 15);
    value["start_pos"] = IntegerParameter(static_cast<long>(i));
    value["key_part_1"] = Text(key_part, 1);
    for (int k = 2; k <= 9; ++k) value["key_part_" + std::to_string(k)] = Text("0", 1);
    value["foreign_key_ref"] = Text("N", 1);
    value["target_table"] = Text(target, 20);
    value["existing_record"] = Text(existing, 1);
    value["start_pos_asc"] = Text(Digits(static_cast<long>(i), 4), 4);
    value["col_name_long"] = Text(" ", 31);
    value[gVsViewWord + "_dbkey_ind"] = IntegerParameter(table_number);
    value["latest_update"] = LatestUpdateParameter();
    TextArray values{""};
    for (const auto& c : field_cols) values.push_back(value[c]);
    ResultArray none;
    if (!OkOrNone(Run(S.cols_insert,
                      "INSERT INTO qvd_libdef_fields (" + JoinColumns(field_cols) + ") VALUES (" +
                          Markers(field_cols.size()) + ")",
                      values, none)))
      return Fail(S.cols_insert, message, status, "UpdateViewCols");
    MarkChanged(v);
  }
}

void GetSrcTrgColumn(const std::string& source_table, const std::string& key_column, const std::string& target_table,
                     const std::string& key_position, int table_number, int condition_number, std::string& flag,
                     std::string& message, std::string& status) {
  JoinCondition& c = ViewJoinConditions[table_number][condition_number - 1];
  ResultArray s;
  if (!Ok(Run(S.src_read, "SELECT column_name, col_name_long FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ?",
              {"", Text(Up(source_table), 20), Text(Up(key_column), 15)}, s, true)))
    return Fail(S.src_read, message, status, "GetSrcTrgColumn");
  c.source_column = DbName(ResultColStr(s, "col_name_long"), ResultColStr(s, "column_name"));
  int n = 0;
  FindViewTable(source_table, n);
  c.source_number = Digits(n, 3);
  if (n == 0) {
    flag = "Y";
    message = "Column from table '" + Up(platform::Trim(source_table)) + "' required in the View.";
  }
  ResultArray t;
  if (!Ok(Run(S.trg_read, "SELECT column_name, col_name_long FROM qvd_libdef_fields WHERE table_name = ? AND key_part_1 = ?",
              {"", Text(Up(target_table), 20), Text(key_position, 1)}, t, true)))
    return Fail(S.trg_read, message, status, "GetSrcTrgColumn");
  c.target_column = DbName(ResultColStr(t, "col_name_long"), ResultColStr(t, "column_name"));
  FindViewTable(target_table, n);
  c.target_number = Digits(n, 3);
  if (n == 0) {
    flag = "Y";
    message = "Column from table '" + Up(platform::Trim(target_table)) + "' required in the View.";
  }
}

void GetForeignKey(std::string& flag, std::string& message, std::string& status) {
  ViewJoinPathCount = 0;
  ViewJoinConditions.assign(ViewTableList.size() + 1, {});
  if (ViewTableList.size() < 2) return;
  for (std::size_t t = 2; t <= ViewTableList.size() && flag != "Y"; ++t) {
    ++ViewJoinPathCount;
    ResultArray r;
    std::string cols = "interm_table";
    for (int k = 1; k <= 9; ++k) cols += ", key" + std::to_string(k) + "_src_table, key" + std::to_string(k) + "_int_table";
    if (!Ok(Run(S.fk_read, "SELECT " + cols + " FROM qvd_libdef_unity WHERE table_name = ? AND target_table = ?",
                {"", Text(Up(ViewTableList[0].name), 20), Text(Up(ViewTableList[t - 1].name), 20)}, r, true)))
      return Fail(S.fk_read, message, status, "GetForeignKey");
    const std::string interm = ResultColStr(r, "interm_table");
    const bool through = !Blank(interm);
    const std::string source = through ? platform::Trim(interm) : ViewTableList[0].name;
    for (int k = 1; k <= 9; ++k) {
      std::string key = ResultColStr(r, "key" + std::to_string(k) + (through ? "_int_table" : "_src_table"));
      if (Blank(key)) continue;
      ViewJoinConditions[t].emplace_back();
      GetSrcTrgColumn(source, platform::Trim(key), ViewTableList[t - 1].name, std::to_string(k), static_cast<int>(t),
                      static_cast<int>(ViewJoinConditions[t].size()), flag, message, status);
      if (status != "Y") return;
    }
  }
}

void CreateView(const std::string& view, std::string& flag, std::string& message, std::string& status) {
  const bool text_mode = message == kCollecting;
  const std::string br = text_mode ? kScriptLineBreak : "";
  std::string sql = "CREATE VIEW " + QuoteIdent(Low(view)) + " (" + br;
  for (std::size_t i = 0; i < ViewColumnMap.size(); ++i)
    sql += (i ? "," : "") + QuoteIdent(Low(ViewColumnMap[i].view_column)) + br;
  sql += ") AS SELECT " + br;
  for (std::size_t i = 0; i < ViewColumnMap.size(); ++i)
    sql += (i ? "," : "") + ("T" + ViewColumnMap[i].table_number + ".") + QuoteIdent(ViewColumnMap[i].source_db_name) + br;
  sql += " FROM " + br;
  for (std::size_t i = 0; i < ViewTableList.size(); ++i)
    sql += (i ? "," : "") + QuoteIdent(ViewTableList[i].db_name) + " T" + Digits(static_cast<long>(i) + 1, 3) + br;
  GetForeignKey(flag, message, status);
  if (status != "Y") return;
  if (ViewJoinPathCount != 0 && flag != "Y") {
    sql += " WHERE " + br;
    bool first = true;
    for (int t = 2; t <= ViewJoinPathCount + 1 && t < static_cast<int>(ViewJoinConditions.size()); ++t) {
      for (const auto& c : ViewJoinConditions[t]) {
        if (!first) sql += " AND ";
        first = false;
        sql += "T" + c.source_number + "." + QuoteIdent(c.source_column) + " = T" + c.target_number + "." +
               QuoteIdent(c.target_column) + br;
      }
    }
  }
  if (flag == "Y") return;
  if (text_mode) {
    message = sql;
    return;
  }
  if (gVsDdlCommitFirst == "Y" && ODBC_commit() != 0) return Fail(S.create, message, status, "CreateView");
  ResultArray none;
  if (ODBC_execSQL(S.create, sql, none) != 0) Fail(S.create, message, status, "CreateView");
}

void UpdateViewTables(const std::string& table, std::string& message, std::string& status) {
  ResultArray views;
  int rc = Run(S.tables_views,
               "SELECT " + ViewName() + " FROM " + Views() + " WHERE table_name = ? ORDER BY " + ViewName(),
               {"", Text(Up(table), 20)}, views);
  if (rc == 100) return;
  if (rc != 0) return Fail(S.tables_views, message, status, "UpdateViewTables");
  std::vector<std::string> cols = {"delete_module"};
  for (int i = 1; i <= 10; ++i) cols.push_back("child_table_" + Digits(i, 2));
  for (int i = 1; i <= 10; ++i) cols.push_back("delete_code_" + Digits(i, 2));
  ResultArray base;
  if (!Ok(Run(S.tables_base, "SELECT " + JoinColumns(cols) + " FROM qvd_libdef_relations WHERE table_name = ?",
              {"", Text(Up(table), 20)}, base, true)))
    return Fail(S.tables_base, message, status, "UpdateViewTables");
  std::string set;
  TextArray values{""};
  for (const auto& c : cols) {
    set += (set.empty() ? "" : ", ") + c + " = ?";
    values.push_back(Text(ResultColStr(base, c), c == "delete_module" || c.rfind("delete_code", 0) == 0 ? 1 : 20));
  }
  for (const std::string& v : ResultColArr(views, ViewName())) {
    if (v.empty()) continue;
    TextArray row = values;
    row.push_back(Text(v, 20));
    ResultArray none;
    if (!Ok(Run(S.tables_update, "UPDATE qvd_libdef_relations SET " + set + " WHERE table_name = ?", row, none)))
      return Fail(S.tables_update, message, status, "UpdateViewTables");
  }
}

void UpdateViewTabCol(const std::string& table, const std::string& column, const std::string& flag,
                      std::string& message, std::string& status) {
  ResultArray uses;
  int rc = Run(S.tabcol_views,
               "SELECT " + ViewName() + ", " + ViewColName() + " FROM " + ViewCols() +
                   " WHERE table_name = ? AND column_name = ? ORDER BY " + ViewName() + ", " + ViewColName(),
               {"", Text(Up(table), 20), Text(Up(column), 15)}, uses);
  if (rc == 100) return;
  if (rc != 0) return Fail(S.tabcol_views, message, status, "UpdateViewTabCol");
  std::string select = "key_part_1";
  for (const auto& c : CopiedColumns()) select += ", " + c.first;
  ResultArray src;
  if (!Ok(Run(S.tabcol_column, "SELECT " + select + " FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ?",
              {"", Text(Up(table), 20), Text(Up(column), 15)}, src, true)))
    return Fail(S.tabcol_column, message, status, "UpdateViewTabCol");
  std::string set;
  TextArray copied{""};
  for (const auto& c : CopiedColumns()) {
    set += c.first + " = ?, ";
    copied.push_back(CopiedValue(src, c));
  }
  set += "key_part_1 = ?, foreign_key_ref = ?";
  TextArray views = ResultColArr(uses, ViewName()), view_cols = ResultColArr(uses, ViewColName());
  for (std::size_t i = 1; i < views.size(); ++i) {
    ResultArray base;
    if (!Ok(Run(S.tabcol_base, "SELECT table_name FROM " + Views() + " WHERE " + ViewName() + " = ?",
                {"", Text(Up(views[i]), 20)}, base, true)))
      return Fail(S.tabcol_base, message, status, "UpdateViewTabCol");
    const bool same = Up(platform::Trim(ResultColStr(base, "table_name"))) == Up(platform::Trim(table));
    TextArray values = copied;
    values.push_back(Text(same ? ResultColStr(src, "key_part_1") : "0", 1));
    values.push_back(Text("N", 1));
    values.push_back(Text(views[i], 20));
    values.push_back(Text(view_cols[i], 15));
    ResultArray none;
    if (!Ok(Run(S.tabcol_update,
                "UPDATE qvd_libdef_fields SET " + set + " WHERE table_name = ? AND column_name = ?", values, none)))
      return Fail(S.tabcol_update, message, status, "UpdateViewTabCol");
    MarkChanged(views[i]);
  }
  for (std::size_t i = 1; i < views.size(); ++i) {
    if (i > 1 && views[i] == views[i - 1]) continue;
    if (!dict_calcStartPositions(views[i])) {
      status = "E";
      message = "Unexpected error in dict_calcStartPositions";
      return;
    }
  }
}

void ViewService(const std::string& view, const std::string& action, std::string& message, std::string& status) {
  status = "Y";
  message.clear();
  try {
    auto done = [&] { return status != "Y"; };
    const bool views = gVsDdlViews == "Y";
    if (action == "I" || action == "A") {
      InsertViewCols(view, action, message, status);
      if (done()) return;
      dict_insertFkPaths(view, view, "", "C", message, status);
    } else if (action == "N") {
      UpdateView(view, message, status);
      if (done()) return;
      UpdateViewCols(view, "N", message, status);
      if (done() || !views) return;
      std::string flag = "N";
      CreateView(view, flag, message, status);
      if (flag == "Y") status = "E";
    } else if (action == "U" || action == "X") {
      UpdateView(view, message, status);
      if (done()) return;
      SaveExistRecInfo(view, message, status);
      if (done()) return;
      UpdateViewCols(view, action, message, status);
      if (done() || !views) return;
      if (action == "U") {
        DropView(view, message, status);
        if (done()) return;
      }
      std::string flag = "N";
      CreateView(view, flag, message, status);
      if (flag == "Y") status = "E";
    } else if (action == "D") {
      DeleteView(view, message, status);
      if (done() || !views) return;
      DropView(view, message, status);
    } else if (action == "R") {
      CheckRefView(view, message, status);
    } else if (action == kCollecting) {
      message = kCollecting;
      UpdateView(view, message, status);
      if (done()) return;
      UpdateViewCols(view, kCollecting, message, status);
      if (done()) return;
      message = kCollecting;
      std::string flag = "N";
      CreateView(view, flag, message, status);
      if (flag == "Y") status = "E";
    }
  } catch (const std::exception&) {
    ODBC_rollback();
    status = "E";
    message = "Unexpected error in ViewService";
  }
}

}  // namespace design
