#include "design/utility/dbobjects/sql_script.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/views.h"
#include "platform/base/clock.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace dbobjects {

ScriptStmts gVtScriptStmts;

namespace forms = platform::forms;
using design::ResultArray;
using design::StatementDescriptor;
using design::TextArray;

namespace {

constexpr const char* kIndent = "       ";

std::string Q() { return platform::Trim(design::gVsIdentQuote); }
std::string Quoted(const std::string& name) { return design::QuoteIdent(name); }
std::string Lower(const std::string& s) { return platform::ToLowerAscii(s); }
std::string Upper(const std::string& s) { return platform::ToUpperAscii(s); }
bool Blank(const std::string& s) { return platform::Trim(s).empty(); }

// A message about one object of a run that goes on: the pointer stays as
// the caller set it.
void Tell(const std::string& text) { forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle); }

void Fail(const std::string& text) {
  forms::Screen().SetMousePointer(forms::vbDefault);
  Tell(text);
}

// The error path of a read: the ODBC error text shown, the read rolled back.
void ReadFailed(const StatementDescriptor& d) {
  design::ODBC_describeError(d);
  Fail(design::ODBC_getErrorText());
  design::ODBC_rollback();
}

int Query(StatementDescriptor& d, int max_rows, const std::string& sql, const std::vector<std::string>& values,
          ResultArray& r) {
  design::ODBC_stmtSetMaxRows(d, max_rows);
  TextArray params{""};
  for (const auto& v : values) params.push_back(v);
  return design::ODBC_execSQLParams(d, sql, params, r);
}

std::string Name20(const std::string& name) { return design::CharParameter(Upper(platform::Trim(name)), 20); }

// The display name of a table: table_name_long, else table_name in lower
// case. False after the error path when the look-up fails or finds no row.
bool TableDisplayName(const std::string& table, std::string& display) {
  StatementDescriptor& d = gVtScriptStmts.one_value;
  ResultArray r;
  int rc = Query(d, 1, "SELECT table_name_long FROM qvd_libdef_relations WHERE table_name = ?", {Name20(table)}, r);
  if (rc != 0) {
    ReadFailed(d);
    return false;
  }
  const std::string name_long = design::ResultColStr(r, "table_name_long");
  display = Blank(name_long) ? Lower(platform::Trim(table)) : name_long;
  return true;
}

std::string ColumnDisplay(const std::string& column, const std::string& name_long) {
  return Blank(name_long) ? Lower(platform::Trim(column)) : name_long;
}

// Every name that the statements of a table use: its own name (bare in
// constraint and index names), its display name, its columns, and the
// display names and columns of the tables its foreign keys point to. "" or
// why one of them cannot be written.
std::string TableNamesRefusal(const std::string& table, const std::string& display) {
  const std::string q = Q();
  if (std::string why = BareTableNameRefusal(Lower(platform::Trim(table))); !why.empty()) return why;
  std::vector<std::string> tables{Upper(platform::Trim(table))};
  StatementDescriptor& d = gVtScriptStmts.names;
  ResultArray r;
  int rc = Query(d, 0, "SELECT target_table FROM qvd_libdef_unitykeys WHERE source_table = ?", {Name20(table)}, r);
  if (rc == 0)
    for (const auto& t : design::ResultColArr(r, "target_table"))
      if (!Blank(t)) tables.push_back(Upper(platform::Trim(t)));
  if (std::string why = IdentifierRefusal(display, q); !why.empty()) return why;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    if (i > 0) {
      ResultArray rel;
      if (Query(d, 1, "SELECT table_name_long FROM qvd_libdef_relations WHERE table_name = ?", {Name20(tables[i])},
                rel) == 0) {
        const std::string name_long = design::ResultColStr(rel, "table_name_long");
        if (std::string why = IdentifierRefusal(ColumnDisplay(tables[i], name_long), q); !why.empty()) return why;
      }
    }
    ResultArray cols;
    if (Query(d, 0, "SELECT column_name, col_name_long FROM qvd_libdef_fields WHERE table_name = ?",
              {Name20(tables[i])}, cols) != 0)
      continue;
    TextArray names = design::ResultColArr(cols, "column_name"), longs = design::ResultColArr(cols, "col_name_long");
    for (std::size_t k = 1; k < names.size(); ++k)
      if (std::string why = IdentifierRefusal(ColumnDisplay(names[k], k < longs.size() ? longs[k] : ""), q);
          !why.empty())
        return why;
  }
  design::ODBC_rollback();
  return "";
}

// The names of the view that ViewService built last.
std::string ViewNamesRefusal(const std::string& view) {
  const std::string q = Q();
  std::vector<std::string> names{Lower(platform::Trim(view))};
  for (const auto& t : design::ViewTableList) names.push_back(t.db_name);
  for (const auto& c : design::ViewColumnMap) {
    names.push_back(Lower(c.view_column));
    names.push_back(c.source_db_name);
  }
  for (const auto& conditions : design::ViewJoinConditions)
    for (const auto& c : conditions) {
      names.push_back(c.source_column);
      names.push_back(c.target_column);
    }
  for (const auto& n : names)
    if (std::string why = IdentifierRefusal(n, q); !why.empty()) return why;
  return "";
}

struct ModeTexts {
  const char* mode;
  const char* comment_start;
  const char* comment_end;
  const char* terminator;
  const char* title;
  const char* status;
  const char* table_prefix;
  const char* view_prefix;
};

constexpr ModeTexts kModes[] = {
    {"ODBCEXEC", "/*", "*/", "GO", "PRAVIK, ODBC Execution File", "Creating ODBC Execution File...",
     "Creating ODBC Execution File, Table '", "Creating ODBC Execution File, View '"},
    {"SRV_SCRIPT", "/*", "*/", "GO", "PRAVIK, SQL Script for SQLServer", "Generating SQL Script File for SQLServer...",
     "Generating SQL Script File for SQLServer, Table '", "Generating SQL Script File for SQLServer, View '"},
    {"ORA_SCRIPT", "/*", "*/", "/", "PRAVIK, SQL Script for Oracle", "Generating SQL Script File for Oracle...",
     "Generating SQL Script File for Oracle, Table '", "Generating SQL Script File for Oracle, View '"},
    {"RDB_SCRIPT", "!", " ", ";", "PRAVIK, SQL Script for Rdb", "Generating SQL Script File for Rdb...",
     "Generating SQL Script File for Rdb, Table '", "Generating SQL Script File for Rdb, View '"},
};

// The DBMS part of a connection's description.
std::string DbmsDescription(const std::string& dbms, const std::string& database, const std::string& owner) {
  std::string text = dbms;
  if (!Blank(database)) text += ", " + database;
  if (!Blank(owner)) text += ", owner " + owner;
  return text;
}

std::string OwnerOfConnection() {
  return Blank(design::ODBC_getInfo("SQL_OWNER_TERM")) ? std::string() : design::ODBC_getInfo("SQL_USER_NAME");
}

struct Entry {
  std::string name, name_long, kind;
};

}  // namespace

namespace {

// `name` as a bare name: "" or why it cannot be one, with `why` as the
// reason it must be bare.
std::string BareNameRefusal(const std::string& name, const std::string& why) {
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return "The name '" + name + "' holds a control character.";
  for (unsigned char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '$' || c == '#';
    if (!ok) return "The name '" + name + "' cannot be written without quotes: " + why;
  }
  return name.empty() ? "An empty name cannot be written." : "";
}

}  // namespace

std::string IdentifierRefusal(const std::string& name, const std::string& quote) {
  if (platform::Trim(quote).empty())
    return BareNameRefusal(name, "the target database has no identifier quote character.");
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return "The name '" + name + "' holds a control character.";
  return "";
}

std::string BareTableNameRefusal(const std::string& name) {
  return BareNameRefusal(name, "the names of the table's constraints and indexes are made from it.");
}

// A connection made to a database file has no data source name: the
// description then starts with the comma, and the file follows the DBMS as
// the database.
std::string ConnectionDescription() {
  return design::ODBC_getInfo("SQL_DATA_SOURCE_NAME") + ", " +
         DbmsDescription(design::ODBC_getInfo("SQL_DBMS_NAME"), design::ODBC_getInfo("SQL_DATABASE_NAME"),
                         OwnerOfConnection());
}

std::string NativeFilePath(const std::string& path) {
  return platform::ResolvePathNoCase(platform::IsWindowsStylePath(path) ? platform::FromWindowsPath(path)
                                                                        : std::filesystem::path(path))
      .string();
}

void sqlgen_writeLine(const std::string& line, ScriptFile& file) {
  if (!file.out.Write(line + "\r\n")) {
    forms::MsgBox("Error during write to file " + file.path, forms::vbExclamation, design::gVsAppTitle);
  }
}

void sqlgen_writeKeyColumns(const std::string& target_dbms, const std::string& kind, const std::string& table,
                            ScriptFile& file, int& count) {
  count = 0;
  StatementDescriptor& d = gVtScriptStmts.key_columns;
  ResultArray r;
  int rc = design::ODBC_execSQLParams(d,
                                      "SELECT column_name, col_name_long, key_part_1 FROM qvd_libdef_fields "
                                      "WHERE table_name = ? AND key_part_1 <> '0' ORDER BY key_part_1",
                                      {"", Name20(table)}, r);
  if (rc == 100) {
    design::ODBC_rollback();
    return;
  }
  if (rc != 0) return ReadFailed(d);
  TextArray names = design::ResultColArr(r, "column_name"), longs = design::ResultColArr(r, "col_name_long");
  count = static_cast<int>(names.size()) - 1;
  const bool sqlserver = target_dbms == "Microsoft SQL Server";
  if (kind == "TABLE") {
    if (sqlserver) {
      std::string display;
      if (!TableDisplayName(table, display)) return;
      sqlgen_writeLine("EXECUTE sp_primarykey " + Quoted(display) + ",", file);
    } else if (target_dbms == "ACCESS") {
      sqlgen_writeLine(" , CONSTRAINT " + Lower(platform::Trim(table)) + "_PKEY PRIMARY KEY (", file);
    } else {
      sqlgen_writeLine(" , PRIMARY KEY (", file);
    }
  }
  for (int i = 1; i <= count; ++i) {
    std::string line = kIndent + Quoted(ColumnDisplay(names[i], longs[i]));
    if (i < count) line += ",";
    else if (kind == "TABLE" && !sqlserver) line += ")";
    sqlgen_writeLine(line, file);
  }
  design::ODBC_rollback();
}

void sqlgen_writeForeignKeys(const std::string& target_dbms, const std::string& table, ScriptFile& file) {
  ScriptStmts& s = gVtScriptStmts;
  ResultArray keys;
  std::string columns = "target_table";
  for (int k = 1; k <= 9; ++k) columns += ", key_column_" + std::to_string(k);
  int rc = Query(s.foreign_keys, 0, "SELECT " + columns + " FROM qvd_libdef_unitykeys WHERE source_table = ?",
                 {Name20(table)}, keys);
  if (rc == 100) {
    design::ODBC_rollback();
    return;
  }
  if (rc != 0) return ReadFailed(s.foreign_keys);
  // The rows in the order the design database gives them; n counts every
  // row, skipped ones included, and numbers the ACCESS constraints.
  const TextArray targets = design::ResultColArr(keys, "target_table");
  std::vector<TextArray> key_columns(10);
  for (int k = 1; k <= 9; ++k) {
    key_columns[k] = design::ResultColArr(keys, "key_column_" + std::to_string(k));
    key_columns[k].resize(targets.size());
  }
  const bool sqlserver = target_dbms == "Microsoft SQL Server";
  for (std::size_t n = 1; n < targets.size(); ++n) {
    const std::string target = Upper(platform::Trim(targets[n]));
    ResultArray type;
    rc = Query(s.one_value, 1, "SELECT table_type FROM qvd_libdef_relations WHERE table_name = ?", {Name20(target)},
               type);
    if (rc != 0) return ReadFailed(s.one_value);
    // No foreign key points to a view: the row is skipped, its read ended.
    if (platform::Trim(design::ResultColStr(type, "table_type")) == "V") {
      design::ODBC_rollback();
      continue;
    }
    if (sqlserver) {
      std::string source_display, target_display;
      if (!TableDisplayName(table, source_display) || !TableDisplayName(target, target_display)) return;
      sqlgen_writeLine("EXECUTE sp_foreignkey " + Quoted(source_display) + "," + Quoted(target_display) + ",", file);
    } else if (target_dbms == "ACCESS") {
      sqlgen_writeLine(" , CONSTRAINT " + Lower(platform::Trim(table)) + "_FKEY" + std::to_string(n) +
                           " FOREIGN KEY (",
                       file);
    } else {
      sqlgen_writeLine(" , FOREIGN KEY (", file);
    }
    std::string line = kIndent;
    std::vector<int> positions;
    for (int k = 1; k <= 9; ++k) {
      const std::string column = platform::Trim(key_columns[k][n]);
      if (column.empty()) continue;
      positions.push_back(k);
      ResultArray field;
      rc = Query(s.one_value, 1, "SELECT col_name_long FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ?",
                 {Name20(table), design::CharParameter(Upper(column), 15)}, field);
      // A key column the table does not have ends its foreign keys, as
      // every other look-up that finds no row does.
      if (rc != 0) return ReadFailed(s.one_value);
      if (k > 1) line += ", ";
      line += Quoted(ColumnDisplay(column, design::ResultColStr(field, "col_name_long")));
    }
    if (!sqlserver) line += ") ";
    sqlgen_writeLine(line, file);
    if (sqlserver) {
      sqlgen_writeLine("GO", file);
    } else {
      std::string target_display;
      if (!TableDisplayName(target, target_display)) return;
      sqlgen_writeLine("   REFERENCES ", file);
      sqlgen_writeLine(kIndent + Quoted(target_display) + " (", file);
      std::string refs = kIndent;
      for (int k : positions) {
        ResultArray key;
        rc = Query(s.one_value, 1,
                   "SELECT column_name, col_name_long FROM qvd_libdef_fields WHERE table_name = ? AND key_part_1 = ?",
                   {Name20(target), design::CharParameter(std::to_string(k), 1)}, key);
        if (rc != 0) return ReadFailed(s.one_value);
        if (k > 1) refs += ", ";
        refs += Quoted(ColumnDisplay(design::ResultColStr(key, "column_name"), design::ResultColStr(key, "col_name_long")));
      }
      sqlgen_writeLine(refs + ") ", file);
    }
    design::ODBC_rollback();
  }
}

void sqlgen_writeUniqueIndex(const std::string& terminator, const std::string& target_dbms, const std::string& table,
                             ScriptFile& file) {
  if (target_dbms == "Oracle7") return;
  std::string display;
  if (!TableDisplayName(table, display)) return;
  sqlgen_writeLine("CREATE UNIQUE INDEX " + Lower(platform::Trim(table)) + "_IND_1 ON " + Quoted(display) + " (", file);
  int count = 0;
  sqlgen_writeKeyColumns(target_dbms, "INDEX", table, file, count);
  sqlgen_writeLine(" )", file);
  sqlgen_writeLine(terminator, file);
}

void sqlgen_writeObject(const std::string& terminator, const std::string& target_dbms, const std::string& kind,
                        const std::string& object, const std::string& ddl, ScriptFile& file) {
  if (kind == "VIEW") {
    const std::string mark = design::kScriptLineBreak;
    std::string line;
    for (std::size_t i = 0; i < ddl.size();) {
      if (ddl.compare(i, mark.size(), mark) == 0) {
        sqlgen_writeLine(line, file);
        line = kIndent;
        i += mark.size();
      } else {
        line += ddl[i++];
      }
    }
    sqlgen_writeLine(terminator, file);
    return;
  }
  // The CREATE TABLE text, one line per column; a comma or parenthesis
  // inside a quoted name or a type's parentheses does not break the line.
  const std::string q = Q();
  std::string line;
  bool opened = false, in_type = false, in_name = false;
  for (std::size_t i = 0; i + 1 < ddl.size(); ++i) {
    const char c = ddl[i];
    line += c;
    if (!q.empty() && c == q[0]) {
      in_name = !in_name;
      continue;
    }
    if (in_name) continue;
    if (c == '(') {
      if (!opened) {
        opened = true;
        sqlgen_writeLine(line, file);
        line = kIndent;
      } else {
        in_type = true;
      }
    } else if (c == ')') {
      in_type = false;
    } else if (c == ',' && !in_type && opened) {
      sqlgen_writeLine(line, file);
      line = kIndent;
    }
  }
  sqlgen_writeLine(line, file);
  int count = 0;
  if (target_dbms == "Microsoft SQL Server") {
    sqlgen_writeLine(" )", file);
    sqlgen_writeLine(terminator, file);
    sqlgen_writeKeyColumns(target_dbms, "TABLE", object, file, count);
    if (count > 0) sqlgen_writeLine(terminator, file);
    sqlgen_writeForeignKeys(target_dbms, object, file);
  } else {
    sqlgen_writeKeyColumns(target_dbms, "TABLE", object, file, count);
    sqlgen_writeForeignKeys(target_dbms, object, file);
    sqlgen_writeLine(" )", file);
    sqlgen_writeLine(terminator, file);
    if (target_dbms == "Oracle7") return;
  }
  if (count > 0) sqlgen_writeUniqueIndex(terminator, target_dbms, object, file);
}

void sqlgen_generate(const std::string& mode, const std::string& user, const std::string& target_source,
                     const std::string& target_dbms, const std::string& target_database,
                     const std::string& target_owner, const std::string& path, std::string& result) {
  result = "Y";
  const ModeTexts* texts = nullptr;
  for (const ModeTexts& m : kModes)
    if (mode == m.mode) texts = &m;
  if (texts == nullptr) {
    result = "N";
    return;
  }
  ScriptStmts& s = gVtScriptStmts;
  ResultArray objects;
  int rc = Query(s.objects, 0,
                 "SELECT table_name,table_type,table_name_long FROM qvd_libdef_relations "
                 "WHERE (table_type='T' or table_type='V') ORDER BY table_name",
                 {}, objects);
  if (rc == 100) {
    design::ODBC_rollback();
    return;
  }
  if (rc != 0) {
    ReadFailed(s.objects);
    result = "N";
    return;
  }
  design::SetStatusBarInfo(texts->status);
  const TextArray names = design::ResultColArr(objects, "table_name"),
                  types = design::ResultColArr(objects, "table_type"),
                  longs = design::ResultColArr(objects, "table_name_long");
  const std::size_t total = names.size() - 1;
  std::vector<bool> open(names.size(), true);
  std::vector<Entry> order;
  auto ordered = [&](const std::string& name) {
    for (const Entry& e : order)
      if (e.name == name) return true;
    return false;
  };
  const std::string word = design::gVsViewWord;
  for (std::size_t pass = 1; order.size() < total; ++pass) {
    for (std::size_t i = 1; i <= total; ++i) {
      if (!open[i]) continue;
      const std::string name = Upper(platform::Trim(names[i]));
      const bool view = platform::Trim(types[i]) == "V";
      ResultArray refs;
      rc = view ? Query(s.references, 0,
                        "SELECT table_name FROM qvd_libdef_" + word + "_cols WHERE " + word + "_name = ?",
                        {Name20(name)}, refs)
                : Query(s.references, 0, "SELECT target_table FROM qvd_libdef_unitykeys WHERE source_table = ?",
                        {Name20(name)}, refs);
      if (rc != 0 && rc != 100) {
        ReadFailed(s.references);
        result = "N";
        return;
      }
      bool resolved = true;
      if (rc == 0) {
        const TextArray targets = design::ResultColArr(refs, view ? "table_name" : "target_table");
        for (std::size_t k = 1; k < targets.size(); ++k)
          if (!ordered(Upper(platform::Trim(targets[k])))) resolved = false;
      }
      if (resolved) {
        open[i] = false;
        order.push_back({name, view ? std::string() : longs[i], view ? "VIEW" : "TABLE"});
      }
    }
    design::ODBC_rollback();
    if (order.size() < total && pass >= total) {
      forms::Screen().SetMousePointer(forms::vbDefault);
      forms::Beep();
      forms::MsgBox("Unable to resolve Foreign Key references for all Tables and Views defined in the design.",
                    forms::vbExclamation, design::gVsAppTitle);
      result = "N";
      return;
    }
  }

  ScriptFile file;
  file.path = path;
  const std::string native = NativeFilePath(path);
  if (!file.out.CreateBeside(native)) {
    Fail("Can not open " + path + " for output");
    result = "N";
    return;
  }
  const std::string start = texts->comment_start, end = texts->comment_end;
  const std::string stars(100, '*');
  if (!file.out.Write(start + stars + end + "\r\n")) {
    Fail("Error during write to file " + path);
    result = "N";
    return;
  }
  std::string title = std::string(21, ' ') + texts->title;
  title.resize(77, ' ');
  char date[32];
  const std::tm now = platform::LocalNow();
  std::strftime(date, sizeof date, "%y-%m-%d %H:%M:%S", &now);
  auto header = [&](const std::string& content) { sqlgen_writeLine(start + content + end, file); };
  header(title);
  header(stars);
  header(" Generated by User: " + user + " ");
  header(std::string(" Generation Date:   ") + date + " ");
  header(" Design Dataset:    " + design::gVsDataset + " ");
  header(" Design Datasource: " + design::ODBC_getInfo("SQL_DATA_SOURCE_NAME") + " ");
  header(" Design Database:   " +
         DbmsDescription(design::ODBC_getInfo("SQL_DBMS_NAME"), design::ODBC_getInfo("SQL_DATABASE_NAME"),
                         OwnerOfConnection()) +
         " ");
  if (mode == "ODBCEXEC") {
    header(" Target Datasource: " + target_source + " ");
    header(" Target Database:   " + DbmsDescription(target_dbms, target_database, target_owner) + " ");
  }
  header(stars);

  for (const Entry& e : order) {
    if (e.kind == "TABLE") {
      const std::string display = Blank(e.name_long) ? Lower(e.name) : e.name_long;
      design::SetStatusBarInfo(texts->table_prefix + display + "'...");
      std::string ddl;
      StatementDescriptor& d = gVtScriptStmts.objects;
      std::string why;
      if (design::dict_execTableDDL("NEWDBCREATETABLE", e.name, display, ddl, "", "", d) != 0) {
        Tell("Unable to create script for Table '" + Lower(e.name) + "'.");
      } else if (why = TableNamesRefusal(e.name, display); !why.empty()) {
        Tell("Unable to create script for Table '" + Lower(e.name) + "'.\r\n" + why);
      } else {
        sqlgen_writeObject(texts->terminator, target_dbms, "TABLE", e.name, ddl, file);
      }
      design::ODBC_rollback();
    } else {
      design::SetStatusBarInfo(texts->view_prefix + Lower(e.name) + "'...");
      std::string ddl, status;
      design::ViewService(e.name, "NEWDBCREATEVIEW", ddl, status);
      design::ODBC_rollback();
      std::string why;
      if (status != "Y") {
        Tell("Unable to create script for View '" + Lower(e.name) + "'.");
      } else if (why = ViewNamesRefusal(e.name); !why.empty()) {
        Tell("Unable to create script for View '" + Lower(e.name) + "'.\r\n" + why);
      } else {
        sqlgen_writeObject(texts->terminator, target_dbms, "VIEW", e.name, ddl, file);
      }
    }
  }
  if (!file.out.Commit(native)) {
    Fail("Error during write to file " + path);
    result = "N";
  }
}

}  // namespace dbobjects
