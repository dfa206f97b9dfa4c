// Foreign-key paths: the derived join paths of qvd_libdef_unity, added when a
// table or view is created and when a foreign key is added.
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"

namespace design {

std::array<std::string, 10> gVsFkKeyColumn;

namespace {

constexpr const char* kInsertError = "Error during insert in QVD_LIBDEF_UNITY";

using Keys = std::array<std::string, 10>;

struct Status {
  std::string& message;
  std::string& status;
  bool Failed() const { return status != "Y"; }
};

void Fail(StatementDescriptor& d, Status& s, const char* message, const char* status) {
  gVsIoStatus = "ODBC_UNEXPERROR";
  ODBC_describeError(d);
  ODBC_rollback();
  s.message = message;
  s.status = status;
}

// Inserts one path row.
int InsertPath(const std::string& table, const std::string& target, const std::string& interm, const Keys& src,
               const Keys& inter) {
  TextArray v{"", CharParameter(table, 20), CharParameter(target, 20), CharParameter(interm, 20)};
  for (int k = 1; k <= 9; ++k) v.push_back(CharParameter(src[k], 15));
  for (int k = 1; k <= 9; ++k) v.push_back(CharParameter(inter[k], 15));
  v.push_back(LatestUpdateParameter());
  std::string sql =
      "INSERT INTO qvd_libdef_unity (table_name, target_table, interm_table, key1_src_table, key2_src_table, "
      "key3_src_table, key4_src_table, key5_src_table, key6_src_table, key7_src_table, key8_src_table, "
      "key9_src_table, key1_int_table, key2_int_table, key3_int_table, key4_int_table, key5_int_table, "
      "key6_int_table, key7_int_table, key8_int_table, key9_int_table, latest_update) VALUES "
      "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
  ResultArray r;
  return ODBC_execSQLParams(gVtDictStmts.fk_insert, sql, v, r);
}

// Looks the pair up; 0 with a row, 100 without, another code on failure.
int LookupPath(const std::string& table, const std::string& target, ResultArray& r) {
  return ODBC_execSQLParams(gVtDictStmts.fk_lookup,
                            "SELECT table_name, interm_table, target_table FROM qvd_libdef_unity "
                            "WHERE table_name = ? AND target_table = ?",
                            {"", CharParameter(table, 20), CharParameter(target, 20)}, r);
}

// Reads the table type; false on failure or when the table has no row.
bool ReadTableType(const std::string& table, std::string& type, bool missing_is_table) {
  StatementDescriptor& d = gVtDictStmts.fk_type;
  ODBC_stmtSetMaxRows(d, 1);
  ResultArray r;
  int rc = ODBC_execSQLParams(d, "SELECT table_type FROM qvd_libdef_relations WHERE table_name = ?",
                              {"", CharParameter(table, 20)}, r);
  ODBC_stmtSetMaxRows(d, 0);
  if (rc == 100 && missing_is_table) {
    type = "T";
    return true;
  }
  if (rc != 0) return false;
  type = ResultColStr(r, "table_type");
  return true;
}

void DuplicateBox(const std::string& src, const std::string& interm, const std::string& target,
                  const ResultArray& stored) {
  glo_MsgBox("Path already defined.\r\n\r\nFailed path: Source='" + src + "', Intermediate='" + interm +
                 "', Target='" + target + "'\r\n\r\nExisting path: Source='" + ResultColStr(stored, "table_name") +
                 "', Intermediate='" + ResultColStr(stored, "interm_table") + "', Target='" +
                 ResultColStr(stored, "target_table") + "'",
             vbOKOnly | vbExclamation, gVsAppTitle);
}

// A candidate path: inserted unless the pair is stored already.
bool Candidate(const std::string& src, const std::string& target, const std::string& interm, const Keys& src_keys,
               const Keys& int_keys, std::string& duplicate, Status& s) {
  ResultArray stored;
  if (LookupPath(src, target, stored) == 0) {
    duplicate = "Y";
    DuplicateBox(src, interm, target, stored);
    return true;
  }
  if (InsertPath(src, target, interm, src_keys, int_keys) != 0) {
    Fail(gVtDictStmts.fk_insert, s, kInsertError, "E");
    return false;
  }
  return true;
}

// The rows of a reader: 0 or "no data" is a read, its status "Y" with rows
// and "N" without; anything else fails the step ("E"). The count is that of
// the rows read.
bool Read(StatementDescriptor& d, const std::string& sql, const std::string& table, int parameters,
          ResultArray& r, std::string& message, std::string& status) {
  TextArray values{""};
  for (int i = 0; i < parameters; ++i) values.push_back(CharParameter(table, 20));
  const int rc = ODBC_execSQLParams(d, sql, values, r);
  if (rc == 0 || rc == 100) {
    status = rc == 0 && r.UpperRow() > 0 ? "Y" : "N";
    return true;
  }
  Status s{message, status};
  Fail(d, s, kInsertError, "E");
  return false;
}

int RowsOf(const TextArray& column) { return static_cast<int>(column.size()) - 1; }

}  // namespace

void dict_readColumnRefs(const std::string& table, TextArray& columns, TextArray& targets, std::string& message,
                         std::string& status, int& count) {
  count = 0;
  columns = targets = TextArray{""};
  ResultArray r;
  if (!Read(gVtDictStmts.fk_colrefs,
            "SELECT column_name, target_table FROM qvd_libdef_fields WHERE table_name = ? "
            "AND foreign_key_ref = 'Y' ORDER BY column_name",
            table, 1, r, message, status))
    return;
  columns = ResultColArr(r, "column_name");
  targets = ResultColArr(r, "target_table");
  count = RowsOf(columns);
}

namespace {

// A reader of nine key columns and a table name per row: the key columns
// are named by `key_column`(k).
void ReadKeyRows(StatementDescriptor& d, const std::string& sql, const std::string& table, int parameters,
                 std::string (*key_column)(int), const char* name_column, std::array<TextArray, 10>& keys,
                 TextArray& names, std::string& message, std::string& status, int& count) {
  count = 0;
  keys.fill(TextArray{""});
  names = TextArray{""};
  ResultArray r;
  if (!Read(d, sql, table, parameters, r, message, status)) return;
  names = ResultColArr(r, name_column);
  for (int k = 1; k <= 9; ++k) keys[k] = ResultColArr(r, key_column(k));
  count = RowsOf(names);
}

std::string KeyColumn(int k) { return "key_column_" + std::to_string(k); }
std::string SourceKeyColumn(int k) { return "key" + std::to_string(k) + "_src_table"; }

}  // namespace

void dict_readDeclaredFks(const std::string& table, std::array<TextArray, 10>& key_columns, TextArray& targets,
                          std::string& message, std::string& status, int& count) {
  ReadKeyRows(gVtDictStmts.fk_declared,
              "SELECT key_column_1, key_column_2, key_column_3, key_column_4, key_column_5, key_column_6, "
              "key_column_7, key_column_8, key_column_9, target_table FROM qvd_libdef_unitykeys "
              "WHERE source_table = ? ORDER BY target_table",
              table, 1, KeyColumn, "target_table", key_columns, targets, message, status, count);
}

void dict_readPathsReachingTable(const std::string& table, std::array<TextArray, 10>& source_keys,
                                 TextArray& sources, std::string& message, std::string& status, int& count) {
  ReadKeyRows(gVtDictStmts.fk_reaching,
              "SELECT key1_src_table, key2_src_table, key3_src_table, key4_src_table, "
              "key5_src_table, key6_src_table, key7_src_table, key8_src_table, key9_src_table, "
              "table_name FROM qvd_libdef_unity WHERE interm_table = ? OR "
              "(target_table = ? AND interm_table = ' ' AND table_name <> ?) ORDER BY table_name",
              table, 3, SourceKeyColumn, "table_name", source_keys, sources, message, status, count);
}

namespace {

void dict_insertDirectFkPath(const std::string& t, const std::string& g, const std::string& mode,
                             const std::string& key_column, Status& s) {
  Keys keys;
  if (mode == "C") {
    StatementDescriptor& d = gVtDictStmts.fk_keys;
    ResultArray r;
    int rc = ODBC_execSQLParams(d,
                                "SELECT key_column_1, key_column_2, key_column_3, key_column_4, key_column_5, "
                                "key_column_6, key_column_7, key_column_8, key_column_9 FROM qvd_libdef_unitykeys "
                                "WHERE source_table = ? AND target_table = ?",
                                {"", CharParameter(t, 20), CharParameter(g, 20)}, r);
    if (rc != 0) return Fail(d, s, kInsertError, "E");
    for (int k = 1; k <= 9; ++k) keys[k] = platform::Trim(ResultColStr(r, "key_column_" + std::to_string(k)));
  } else {
    keys[1] = key_column;
  }
  gVsFkKeyColumn = keys;
  ResultArray stored;
  int rc = LookupPath(t, g, stored);
  if (rc != 0 && rc != 100) return Fail(gVtDictStmts.fk_lookup, s, kInsertError, "E");
  if (rc == 0) {
    platform::forms::Beep();
    int answer = glo_MsgBox("The connection already exist using " + platform::Trim(ResultColStr(stored, "interm_table")) +
                                " as intermediate table. \n\nDo You want to replace this connection?",
                            vbYesNo | vbExclamation, gVsAppTitle);
    if (answer != vbYes) {
      s.status = "R";
      return;
    }
    ResultArray none;
    rc = ODBC_execSQLParams(gVtDictStmts.fk_delete,
                            "DELETE FROM qvd_libdef_unity WHERE table_name = ? AND target_table = ?",
                            {"", CharParameter(t, 20), CharParameter(g, 20)}, none);
    if (rc != 0 && rc != 100) return Fail(gVtDictStmts.fk_delete, s, kInsertError, "E");
  }
  if (InsertPath(t, g, "", keys, Keys{}) != 0) Fail(gVtDictStmts.fk_insert, s, kInsertError, "E");
}

// Whether a reader failed, which fails the step; one without rows ("N")
// leaves the step's status as it was.
bool ReaderFailed(const std::string& read, Status& s) {
  if (read != "E") return false;
  s.status = read;
  return true;
}

void dict_insertFkPathsViaTarget(std::string& duplicate, const std::string& t, const std::string& g, Status& s) {
  // Column-level references of G, then its declared foreign keys.
  TextArray ref_cols, ref_targets;
  int count = 0;
  std::string read;
  dict_readColumnRefs(g, ref_cols, ref_targets, s.message, read, count);
  if (ReaderFailed(read, s)) return;
  for (int i = 1; i <= count; ++i) {
    Keys src, inter;
    src[1] = gVsFkKeyColumn[1];
    inter[1] = ref_cols[i];
    if (!Candidate(t, platform::Trim(ref_targets[i]), g, src, inter, duplicate, s)) return;
  }
  TextArray targets;
  std::array<TextArray, 10> cols;
  dict_readDeclaredFks(g, cols, targets, s.message, read, count);
  if (ReaderFailed(read, s)) return;
  for (int i = 1; i <= count; ++i) {
    Keys inter;
    for (int k = 1; k <= 9; ++k) inter[k] = platform::Trim(cols[k][i]);
    if (!Candidate(t, platform::Trim(targets[i]), g, gVsFkKeyColumn, inter, duplicate, s)) return;
  }
}

void dict_insertFkPathsViaTable(std::string& duplicate, const std::string& t, const std::string& g, Status& s) {
  TextArray sources;
  std::array<TextArray, 10> keys;
  int count = 0;
  std::string read;
  dict_readPathsReachingTable(t, keys, sources, s.message, read, count);
  if (ReaderFailed(read, s)) return;
  std::string last;
  for (int i = 1; i <= count; ++i) {
    const std::string source = platform::Trim(sources[i]);
    if (i > 1 && source == last) continue;
    last = source;
    std::string type;
    if (!ReadTableType(source, type, true)) return Fail(gVtDictStmts.fk_type, s, kInsertError, "E");
    if (type == "V") continue;
    Keys src;
    for (int k = 1; k <= 9; ++k) src[k] = platform::Trim(keys[k][i]);
    if (!Candidate(source, g, t, src, gVsFkKeyColumn, duplicate, s)) return;
  }
}

}  // namespace

std::string LatestUpdateParameter() {
  std::string now;
  dict_sqlNowLiteral(now, 1);
  if (gVsDriverKind == "ODBCdrvVNX") {
    // dict_sqlNowLiteral writes the Rdb form; the escape is built from the clock.
    std::string iso;
    std::string saved = gVsDriverKind;
    gVsDriverKind.clear();
    dict_sqlNowLiteral(iso, 1);
    gVsDriverKind = saved;
    std::string escape;
    WOLK_ConvertDate(iso, "YYYY-MM-DD HH:NN:SS", escape, "{ts 'yyyy-mm-dd hh:nn:ss.tt'}");
    return escape + "*|*SQL_TIMESTAMP%|%8";
  }
  return now + "*|*SQL_CHAR%|%19";
}

std::string CharParameter(const std::string& value, int length) {
  return (value.empty() ? std::string(" ") : value) + "*|*SQL_CHAR%|%" + std::to_string(length);
}

std::string IntegerParameter(long value) { return std::to_string(value) + "*|*SQL_INTEGER%|%0"; }

void dict_insertFkPaths(const std::string& table, const std::string& target_table, const std::string& key_column,
                        const std::string& mode, std::string& message, std::string& status) {
  Status s{message, status};
  if (table == target_table) {
    status = "Y";
    if (InsertPath(table, table, "", Keys{}, Keys{}) != 0) Fail(gVtDictStmts.fk_insert, s, kInsertError, "N");
    return;
  }
  status = "Y";
  std::string duplicate = "N";
  SetStatusBarInfo("Inserting foreign key connections...");
  std::string t_type, g_type;
  if (!ReadTableType(table, t_type, false) || !ReadTableType(target_table, g_type, false)) {
    Fail(gVtDictStmts.fk_type, s, "Unable to read table info from QVD_LIBDEF_RELATIONS", "N");
    return;
  }
  const bool t_view = t_type == "V", g_view = g_type == "V";
  dict_insertDirectFkPath(table, target_table, mode, key_column, s);
  if (s.Failed()) return;
  if (!t_view && !g_view) {
    dict_insertFkPathsViaTarget(duplicate, table, target_table, s);
    if (s.Failed()) return;
  }
  if (!t_view) {
    dict_insertFkPathsViaTable(duplicate, table, target_table, s);
    if (s.Failed()) return;
  }
  if (duplicate == "Y") message = "Duplicate paths found and ignored";
}

}  // namespace design
