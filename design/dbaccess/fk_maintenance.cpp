// Foreign-key path maintenance and the where-used check of a foreign key.
#include "design/dbaccess/dictionary.h"
#include "platform/base/text.h"

namespace design {

namespace {

struct GlobalStmts {
  StatementDescriptor delete_fk_paths, delete_table_paths, read_keys, update_src, update_int, read_paths, where_used;
};
GlobalStmts gVtGlobalStmts;

void Fail(StatementDescriptor& d) {
  gVsIoStatus = "ODBC_UNEXPERROR";
  ODBC_describeError(d);
  ODBC_rollback();
}

}  // namespace

void bldrDeleteFkPaths(const std::string& table, const std::string& target_table, std::string& message,
                       std::string& status) {
  status = "Y";
  StatementDescriptor& d =
      table != target_table ? gVtGlobalStmts.delete_fk_paths : gVtGlobalStmts.delete_table_paths;
  ResultArray r;
  int rc;
  if (table != target_table) {
    SetStatusBarInfo("Deleting foreign key connections...");
    const std::string t = CharParameter(table, 20), g = CharParameter(target_table, 20);
    rc = ODBC_execSQLParams(d,
                            "DELETE FROM qvd_libdef_unity WHERE (table_name = ? AND target_table = ?) OR "
                            "(table_name = ? AND interm_table = ?) OR (interm_table = ? AND target_table = ?)",
                            {"", t, g, t, g, t, g}, r);
  } else {
    const std::string t = CharParameter(table, 20);
    rc = ODBC_execSQLParams(d, "DELETE FROM qvd_libdef_unity WHERE table_name = ? OR interm_table = ?", {"", t, t}, r);
  }
  if (rc != 0) {
    Fail(d);
    message = "Error during delete in QVD_LIBDEF_UNITY";
    status = "N";
  }
}

void bldrUpdateFkPaths(const std::string& table, const std::string& target_table, const std::string& key_column,
                       const std::string& mode, std::string& message, std::string& status) {
  status = "Y";
  const std::string t = CharParameter(table, 20), g = CharParameter(target_table, 20);
  std::array<std::string, 10> keys;
  ResultArray r;
  auto fail = [&](StatementDescriptor& d) {
    Fail(d);
    message = "Error during update in QVD_LIBDEF_UNITY";
    status = "N";
  };
  if (mode == "C") {
    StatementDescriptor& d = gVtGlobalStmts.read_keys;
    int rc = ODBC_execSQLParams(d,
                                "SELECT key_column_1, key_column_2, key_column_3, key_column_4, key_column_5, "
                                "key_column_6, key_column_7, key_column_8, key_column_9 FROM qvd_libdef_unitykeys "
                                "WHERE source_table = ? AND target_table = ?",
                                {"", t, g}, r);
    if (rc != 0) return fail(d);
    for (int k = 1; k <= 9; ++k) keys[k] = platform::Trim(ResultColStr(r, "key_column_" + std::to_string(k)));
  } else {
    keys[1] = key_column;
  }
  auto set_list = [&](const char* part) {
    std::string s;
    for (int k = 1; k <= 9; ++k) s += (k > 1 ? ", key" : "key") + std::to_string(k) + part + " = ?";
    return s;
  };
  TextArray values{""};
  for (int k = 1; k <= 9; ++k) values.push_back(CharParameter(keys[k], 15));
  TextArray src = values;
  src.insert(src.end(), {t, g, g});
  int rc = ODBC_execSQLParams(gVtGlobalStmts.update_src,
                              "UPDATE qvd_libdef_unity SET " + set_list("_src_table") +
                                  " WHERE table_name = ? AND (target_table = ? OR interm_table = ?)",
                              src, r);
  if (rc != 0 && rc != 100) return fail(gVtGlobalStmts.update_src);
  TextArray inter = values;
  inter.insert(inter.end(), {t, g});
  rc = ODBC_execSQLParams(gVtGlobalStmts.update_int,
                          "UPDATE qvd_libdef_unity SET " + set_list("_int_table") +
                              " WHERE interm_table = ? AND target_table = ?",
                          inter, r);
  if (rc != 0 && rc != 100) return fail(gVtGlobalStmts.update_int);
}

void bldrReadFkPaths(const std::string& table, const std::string& target_table, TextArray& sources,
                     TextArray& reached, std::string& status, int& count) {
  const std::string t = CharParameter(table, 20), g = CharParameter(target_table, 20);
  StatementDescriptor& d = gVtGlobalStmts.read_paths;
  ResultArray r;
  int rc = ODBC_execSQLParams(d,
                              "SELECT table_name, target_table FROM qvd_libdef_unity WHERE "
                              "(table_name = ? AND interm_table = ?) OR (interm_table = ? AND target_table = ?) OR "
                              "(table_name = ? AND target_table = ?) ORDER BY table_name, target_table",
                              {"", t, g, t, g, t, g}, r);
  sources.assign(1, "");
  reached.assign(1, "");
  count = 0;
  if (rc == 100) {
    status = "Y";
    return;
  }
  if (rc != 0) {
    Fail(d);
    status = "E";
    return;
  }
  sources = ResultColArr(r, "table_name");
  reached = ResultColArr(r, "target_table");
  count = static_cast<int>(sources.size()) - 1;
  status = "Y";
}

void bldrChkPathWhereUsed(int& result, const std::string& source, const std::string& reached,
                          std::string& where_used, std::string& module_name, std::string& third,
                          std::string& view_name, std::string& status) {
  result = 0;
  gVsIoStatus = "NOT_FOUND      ";
  where_used.clear(), module_name.clear(), third.clear(), view_name.clear();
  status = "Y";
  StatementDescriptor& d = gVtGlobalStmts.where_used;
  const std::string s = CharParameter(source, 20), x = CharParameter(reached, 20);
  static const char* tables[] = {"qvd_screen_fields", "qvd_screen_fldpan", "qvd_screen_formnames",
                                 "qvd_common_select", "qvd_report_sort"};
  for (const char* table : tables) {
    ODBC_stmtSetMaxRows(d, 1);
    ResultArray r;
    int rc = ODBC_execSQLParams(d,
                                std::string("SELECT g.module_name FROM qvd_screen_general g, ") + table +
                                    " u WHERE g.module_name = u.module_name AND g.table_name = ? AND u.table_name = ?",
                                {"", s, x}, r);
    if (rc == 0) {
      status = "N";
      where_used = platform::ToUpperAscii(table);
      module_name = ResultColStr(r, "module_name");
      return;
    }
    if (rc != 100) {
      Fail(d);
      result = -1;
      status = "N";
      return;
    }
  }
  const std::string vw = gVsViewWord;
  ODBC_stmtSetMaxRows(d, 1);
  ResultArray r;
  int rc = ODBC_execSQLParams(d,
                              "SELECT v." + vw + "_name FROM qvd_libdef_" + vw + "s v, qvd_libdef_" + vw +
                                  "_cols c WHERE v." + vw + "_name = c." + vw +
                                  "_name AND v.table_name = ? AND c.table_name = ?",
                              {"", s, x}, r);
  if (rc == 0) {
    status = "N";
    where_used = "QVD_LIBDEF_VIEW_COLS";
    view_name = ResultColStr(r, vw + "_name");
  } else if (rc != 100) {
    Fail(d);
    result = -1;
    status = "N";
  }
}

void bldrChkFkWhereUsed(const std::string& table, const std::string& target_table, std::string& where_used,
                        std::string& module_name, std::string& third, std::string& view_name, std::string& status) {
  where_used.clear(), module_name.clear(), third.clear(), view_name.clear();
  TextArray sources, reached;
  int count = 0;
  std::string read_status;
  bldrReadFkPaths(table, target_table, sources, reached, read_status, count);
  if (read_status == "E") {
    status = "N";
    return;
  }
  status = "Y";
  for (int i = 1; i <= count; ++i) {
    int result = 0;
    bldrChkPathWhereUsed(result, sources[i], reached[i], where_used, module_name, third, view_name, status);
    if (status == "N") return;
  }
}

}  // namespace design
