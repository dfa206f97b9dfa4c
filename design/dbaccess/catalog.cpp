// Catalog listing of the connected database and the TableStructure File
// writer.
#include <algorithm>
#include <fstream>
#include <map>
#include <vector>

#include "design/common/number.h"
#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/structure_file.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"

namespace design {

namespace {

constexpr const char* kNoOwner = "HELV_UNDEFINED_OWNER";


int Handle(StatementDescriptor& d, SQLHSTMT& h) {
  int rc = pODBC_stmtGetHstmt(d, h);
  if (rc != 0) return rc;
  if (h == SQL_NULL_HSTMT) return pODBC_stmtAllocHstmt(d, h);
  pODBC_stmtForgetPrepared(d);  // a catalog call takes the statement's place
  return 0;
}

// Fetches the result of a catalog call row by row; 0 or 100 is success.
int FetchCatalog(SQLHSTMT h, SQLRETURN call_rc, ResultArray& r) {
  if (!SQL_SUCCEEDED(call_rc)) return call_rc;
  SQLSMALLINT cols = 0;
  SQLRETURN rc = SQLNumResultCols(h, &cols);
  if (!SQL_SUCCEEDED(rc)) return rc;
  return pODBC_getResultFromCursorRowByRow(h, cols, 0, 0, r);
}

void ShowOdbcError(StatementDescriptor& d) {
  ODBC_describeError(d);
  ODBC_rollback();
  if (!gVsOdbcErrorText.empty()) {
    glo_MsgBox(gVsOdbcErrorText, vbOKOnly, gVsAppTitle);
    RepaintPromptParent();
  }
}

SQLCHAR* Name(std::string& s) { return reinterpret_cast<SQLCHAR*>(s.data()); }

// The type of a catalog column as the file writes it. A driver that reports
// the declared type in TYPE_NAME ("char(20)", "numeric(9,2)": SQLite's, whose
// DATA_TYPE, PRECISION and SCALE say otherwise; a declared "real" is a
// single float there too) is taken at that word. The scale is the catalog's
// SCALE, "0" when it is empty. SQLite's driver gives the radix in that
// column (10 for every column), so there only a declared exact number has a
// scale, and every other column none.
void CatalogColumnType(const std::string& type_name, std::string& code, std::string& precision,
                       std::string& length, std::string& scale) {
  const std::string t = platform::ToLowerAscii(platform::Trim(type_name));
  const auto open = t.find('(');
  const auto close = t.find(')');
  if (open != std::string::npos && close != std::string::npos && close > open && close + 1 == t.size()) {
    const std::string word = platform::Trim(t.substr(0, open));
    const std::string args = t.substr(open + 1, close - open - 1);
    const auto comma = args.find(',');
    const auto p = ParseWholeNumber(args.substr(0, comma));
    const auto s = comma == std::string::npos ? std::optional<long long>(0) : ParseWholeNumber(args.substr(comma + 1));
    if (p && s && *p > 0) {
      const std::string n = std::to_string(*p);
      if (word == "char" || word == "character" || word == "nchar") code = "1", precision = length = n, scale = "0";
      if (word == "varchar" || word == "character varying" || word == "nvarchar")
        code = "12", precision = length = n, scale = "0";
      if (word == "numeric" || word == "decimal")
        code = word == "numeric" ? "2" : "3", precision = n, scale = std::to_string(*s);
    }
  }
  if (t == "real") code = "7";
  const std::string c = platform::Trim(code);
  scale = gVsDriverKind != "ODBCdrvSQLite" || c == "2" || c == "3" ? platform::Trim(scale) : "0";
  if (scale.empty()) scale = "0";
}

// The design table name and the name to write for a catalog table of a
// design source.
void DesignTableName(const std::string& catalog_name, std::string& design_name, std::string& written) {
  StatementDescriptor& d = gVtOdbcLibStmts.design_names;
  ResultArray r;
  std::string sql = "SELECT table_name, table_name_long FROM qvd_libdef_relations WHERE ";
  sql += gVsDriverKind == "ODBCdrvVNX" ? "UPPER(table_name_long) LIKE UPPER(" + SqlLiteral(catalog_name + "%") + ")"
                                      : "table_name_long LIKE " + SqlLiteral(catalog_name + "%");
  if (ODBC_execSQL(d, sql, r) == 0 && r.UpperRow() >= 1) {
    design_name = ResultColStr(r, "table_name");
    written = ResultColStr(r, "table_name_long");
    return;
  }
  const std::string upper = platform::ToUpperAscii(platform::Trim(catalog_name));
  sql = "SELECT table_name FROM qvd_libdef_relations WHERE table_name = " + SqlLiteral(upper);
  if (ODBC_execSQL(d, sql, r) == 0 && r.UpperRow() >= 1) {
    design_name = upper;
    written = platform::ToLowerAscii(catalog_name);
    return;
  }
  design_name.clear();
  written = catalog_name;
}

std::string DesignColumnName(const std::string& design_table, const std::string& column) {
  StatementDescriptor& d = gVtOdbcLibStmts.design_names;
  ResultArray r;
  const std::string table = SqlLiteral(platform::ToUpperAscii(platform::Trim(design_table)));
  std::string sql = "SELECT col_name_long FROM qvd_libdef_fields WHERE table_name = " + table + " AND ";
  sql += gVsDriverKind == "ODBCdrvVNX" ? "UPPER(col_name_long) LIKE UPPER(" + SqlLiteral(column + "%") + ")"
                                      : "col_name_long LIKE " + SqlLiteral(column + "%");
  if (ODBC_execSQL(d, sql, r) == 0 && r.UpperRow() >= 1) return ResultColStr(r, "col_name_long");
  sql = "SELECT column_name FROM qvd_libdef_fields WHERE table_name = " + table +
        " AND column_name = " + SqlLiteral(platform::ToUpperAscii(platform::Trim(column)));
  if (ODBC_execSQL(d, sql, r) == 0 && r.UpperRow() >= 1) return platform::ToLowerAscii(column);
  return column;
}

// Where the catalog's owner column holds schemas, the tables the connection
// sees by name are those its search path finds first: the schemas of the
// path that exist, in order ("$user" before "public" by default), whoever
// the signed-in user is. Empty where the driver reports owners, or where no
// path can be found.
std::vector<std::string> SearchPath(const std::string& owner_term) {
  if (platform::ToLowerAscii(owner_term) != "schema" || gVsDriverKind != "ODBCdrvPostgreSQL") return {};
  ResultArray r;
  std::string sql =
      "SELECT p.schema_name FROM unnest(current_schemas(false)) WITH ORDINALITY AS p(schema_name, n) ORDER BY p.n";
  if (ODBC_execSQL(gVtOdbcLibStmts.design_names, sql, r) != 0) return {};
  std::vector<std::string> path;
  const TextArray names = ResultColArr(r, "schema_name");
  for (int i = 1; i <= r.UpperRow() && i < static_cast<int>(names.size()); ++i) path.push_back(platform::Trim(names[i]));
  return path;
}

// The owner (schema) of each table that ODBC_listTables listed from a
// search path, which the file writer takes the table's columns from.
std::map<std::string, std::string>& ListedOwners() {
  static std::map<std::string, std::string> owners;
  return owners;
}

}  // namespace

int ODBC_listTables(TextArray& tables) {
  StatementDescriptor& d = gVtOdbcLibStmts.list_tables;
  auto failure = [&]() {
    ShowOdbcError(d);
    SetAutocommit(false);
    return -1;
  };
  if (SetAutocommit(true) != 0) return failure();
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (Handle(d, h) != 0) return failure();
  ResultArray r;
  int rc = FetchCatalog(h, SQLTables(h, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), r);
  if (rc != 0 && rc != SQL_NO_DATA_FOUND) return failure();
  TextArray types = ResultColArr(r, "TABLE_TYPE"), names = ResultColArr(r, "TABLE_NAME"),
            owners = ResultColArr(r, "TABLE_OWNER");
  const int n = r.UpperRow();
  tables.assign(1, "");
  gVsTableOwner = kNoOwner;
  ListedOwners().clear();
  std::string owner = kNoOwner;
  std::vector<std::string> path;
  if (n > 0 && owners.size() > 1) {
    std::string first = platform::Trim(owners[1]);
    if (!first.empty() && platform::ToUpperAscii(first) != "NULL") {
      std::string user;
      const std::string term = platform::Trim(ODBC_getInfo("SQL_OWNER_TERM"));
      if (!term.empty()) path = SearchPath(term);
      if (!path.empty()) user = path.front();
      if (!term.empty() && user.empty()) user = ODBC_getInfo("SQL_USER_NAME");
      if (!user.empty()) {
        owner = user;
      } else {
        owner = glo_InputBox("Owner: ", gVsAppTitle, gVsDriverKind == "ODBCdrvMSsqlServer" ? "dbo" : gVsDbUser);
      }
      gVsTableOwner = owner;
    }
  }
  // On a search path a name means the object of the first schema that has
  // one of that name (a table, a view, ...): the tables listed are those, in
  // whichever schema of the path they are, as the statements that read
  // them by name will find them.
  auto rank = [&](int row) {
    const auto at = std::find(path.begin(), path.end(), platform::Trim(owners[row]));
    return at == path.end() ? path.size() : static_cast<std::size_t>(at - path.begin());
  };
  std::map<std::string, std::size_t> first_rank;
  for (int i = 1; i <= n && !path.empty(); ++i) {
    const std::size_t at = rank(i);
    if (at == path.size()) continue;
    auto [it, added] = first_rank.emplace(names[i], at);
    if (!added && at < it->second) it->second = at;
  }
  for (int i = 1; i <= n; ++i) {
    std::string type = platform::ToUpperAscii(platform::Trim(types[i]));
    if (!path.empty()) {
      const auto first_at = first_rank.find(names[i]);
      if (first_at == first_rank.end() || first_at->second != rank(i)) type = "OTHER_USER";
    } else if (owner != kNoOwner &&
               platform::ToUpperAscii(platform::Trim(owners[i])) != platform::ToUpperAscii(platform::Trim(owner))) {
      type = "OTHER_USER";
    }
    if (type != "TABLE") continue;
    tables.push_back(names[i]);
    if (!path.empty()) ListedOwners()[names[i]] = platform::Trim(owners[i]);
  }
  ODBC_rollback();
  SetAutocommit(false);
  return 0;
}

int ODBC_createTableStructureFile(const TextArray& tables, const std::string& import_flag) {
  StatementDescriptor& d = gVtOdbcLibStmts.catalog;
  const std::string path = gVsStructFilePath + ".IMP";
  // Written to a new file beside the target, which takes the target's name
  // only once it is whole: a link at the name is replaced, never written
  // through, and a failed run leaves the old file as it was.
  const std::filesystem::path target =
      platform::IsWindowsStylePath(path) ? platform::FromWindowsPath(path) : std::filesystem::path(path);
  platform::StagedFile out;
  std::string message;
  int result = 0;
  bool catalog_emptied = false;

  auto finish = [&]() {
    if (out.is_open() && result >= 0 && !out.Commit(target.string())) {
      message = "Error during write to file " + path;
      result = -1;
    }
    out.Discard();
    ODBC_rollback();
    if (!message.empty()) {
      glo_MsgBox(message, vbOKOnly, gVsAppTitle);
      RepaintPromptParent();
    }
    SetAutocommit(false);
    return result;
  };
  auto odbc_failure = [&]() {
    out.Discard();
    ShowOdbcError(d);
    SetAutocommit(false);
    return -1;
  };
  auto write = [&](const std::string& line) {
    if (!out.Write(line + "\r\n")) {
      message = "Error during write to file " + path;
      result = -1;
      return false;
    }
    return true;
  };

  SQLHSTMT h = SQL_NULL_HSTMT;
  if (SetAutocommit(true) != 0 || Handle(d, h) != 0) return odbc_failure();
  const int n = tables.size() > 1 ? static_cast<int>(tables.size()) - 1 : 0;
  bool design_source = false;
  for (int i = 1; i <= n; ++i)
    if (platform::ToUpperAscii(platform::Trim(tables[i])) == "QVD_LIBDEF_RELATIONS") design_source = true;
  const bool has_pk = ODBC_getInfo("SQL_API_SQLPRIMARYKEYS") == "1";
  const bool has_fk = ODBC_getInfo("SQL_API_SQLFOREIGNKEYS") == "1";

  for (int i = 1; i <= n; ++i) {
    std::string listed = tables[i];
    // A table listed from a search path is asked for in its schema: the
    // driver takes a catalog call without one to mean the current schema,
    // which is only the first of the path.
    const auto listed_owner = ListedOwners().find(listed);
    const std::string& table_owner = listed_owner == ListedOwners().end() ? gVsTableOwner : listed_owner->second;
    std::string schema = listed_owner == ListedOwners().end() ? std::string() : listed_owner->second;
    SQLCHAR* schema_name = schema.empty() ? nullptr : Name(schema);
    const auto schema_length = static_cast<SQLSMALLINT>(schema.size());
    ResultArray pk, cols, fks;
    TextArray pk_names(1), pk_seq(1);
    if (has_pk) {
      int rc = FetchCatalog(
          h,
          SQLPrimaryKeys(h, nullptr, 0, schema_name, schema_length, Name(listed), static_cast<SQLSMALLINT>(listed.size())),
          pk);
      if (rc != 0 && rc != SQL_NO_DATA_FOUND) return odbc_failure();
      pk_names = ResultColArr(pk, "COLUMN_NAME");
      pk_seq = ResultColArr(pk, "KEY_SEQ");
    }
    int rc = FetchCatalog(h,
                          SQLColumns(h, nullptr, 0, schema_name, schema_length, Name(listed),
                                     static_cast<SQLSMALLINT>(listed.size()), nullptr, 0),
                          cols);
    if (rc != 0 && rc != SQL_NO_DATA_FOUND) return odbc_failure();
    TextArray owners = ResultColArr(cols, "TABLE_OWNER"), tnames = ResultColArr(cols, "TABLE_NAME"),
              cnames = ResultColArr(cols, "COLUMN_NAME"), dtypes = ResultColArr(cols, "DATA_TYPE"),
              precs = ResultColArr(cols, "PRECISION"), lens = ResultColArr(cols, "LENGTH"),
              scales = ResultColArr(cols, "SCALE"), type_names = ResultColArr(cols, "TYPE_NAME"),
              radixes = ResultColArr(cols, "RADIX");
    if (radixes.size() <= 1) radixes = ResultColArr(cols, "NUM_PREC_RADIX");
    auto cell = [](const TextArray& a, int row) { return row < static_cast<int>(a.size()) ? a[row] : std::string(); };
    // The rows that count: of the listed owner, and of this very table (the
    // name goes to the catalog as a pattern, where "_" matches any character).
    std::vector<int> rows;
    for (int row = 1; row <= cols.UpperRow(); ++row) {
      if (tnames[row] != listed) continue;
      if (table_owner != kNoOwner && platform::ToUpperAscii(owners[row]) != platform::ToUpperAscii(table_owner))
        continue;
      rows.push_back(row);
    }
    if (rows.empty()) continue;

    if (!out.is_open()) {
      if (!out.CreateBeside(target.string())) {
        message = "Can not open " + path + " for output";
        result = -1;
        return finish();
      }
      if (!write("#|#PRAVIK V3.1#|#DATASET=" + gVsDataset + "#|#FROM DB=" + ODBC_getInfo("SQL_DBMS_NAME") + ", " +
                 ODBC_getInfo("SQL_DBMS_VER")))
        return finish();
    }
    const std::string catalog_table = tnames[rows.front()];
    SetStatusBarInfo("Creating TableStructure File, table '" + catalog_table + "'");
    std::string design_table, written_table = catalog_table;
    if (design_source) DesignTableName(catalog_table, design_table, written_table);
    if (!write(TableLineText({written_table, "", ""}))) return finish();

    for (int row : rows) {
      std::string name = cnames[row];
      if (design_source && !design_table.empty()) name = DesignColumnName(design_table, cnames[row]);
      std::string position = "0";
      for (std::size_t k = 1; k < pk_names.size(); ++k)
        if (platform::ToUpperAscii(platform::Trim(pk_names[k])) == platform::ToUpperAscii(platform::Trim(cnames[row])))
          position = platform::Trim(pk_seq[k]);
      std::string code = dtypes[row], precision = precs[row], length = lens[row], scale = scales[row];
      CatalogColumnType(cell(type_names, row), code, precision, length, scale);
      if (!write(ColumnLineText({name, "", "",
                                 pODBC_structDataType(code, precision, length, platform::Trim(cell(radixes, row))), scale,
                                 position})))
        return finish();
      if (import_flag == "IMPORT") {
        if (!catalog_emptied) {
          gVtImportColumnCatalog.assign(1, CatalogRow{});
          catalog_emptied = true;
        }
        gVtImportColumnCatalog.push_back({"", tnames[row], cnames[row], "", "", ""});
      }
    }

    if (has_fk) {
      rc = FetchCatalog(h,
                        SQLForeignKeys(h, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, schema_name, schema_length,
                                       Name(listed), static_cast<SQLSMALLINT>(listed.size())),
                        fks);
      if (rc != 0 && rc != SQL_NO_DATA_FOUND) return odbc_failure();
      TextArray pktables = ResultColArr(fks, "PKTABLE_NAME"), fkcols = ResultColArr(fks, "FKCOLUMN_NAME"),
                seqs = ResultColArr(fks, "KEY_SEQ");
      std::string line, previous;
      bool have_line = false, duplicate = false;
      long long m = 0;
      std::string line_target;
      auto flush = [&]() {
        if (!have_line) return true;
        if (duplicate) {
          glo_MsgBox("Duplicate relationships between " + listed + " and " + line_target + " found.\r\n\r\n" +
                         "Only the first relationship will be imported.",
                     vbOKOnly, gVsAppTitle);
          RepaintPromptParent();
        }
        return write(line);
      };
      for (int row = 1; row <= fks.UpperRow(); ++row) {
        if (row == 1 || pktables[row] != previous) {
          if (!flush()) return finish();
          line = "#|#FKTABLE=" + pktables[row];
          line_target = pktables[row];
          have_line = true;
          duplicate = false;
          m = 0;
        }
        previous = pktables[row];
        const long long seq = WholeNumberOr(seqs[row]);
        if (seq > m) {
          line += "#|#SRCCOL" + platform::Trim(seqs[row]) + "=" + fkcols[row];
          m = seq;
        } else {
          duplicate = true;
        }
      }
      if (!flush()) return finish();
    }
  }
  return finish();
}

}  // namespace design
