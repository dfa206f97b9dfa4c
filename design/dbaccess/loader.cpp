// The TableStructure File loader: rewrites the file with fresh rows or with
// the names of a table import, creates and fills tables, remembers the
// design tables' definitions, and hands tables to the design import.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include "design/common/number.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/structure_file.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/nocase.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/base/winpath.h"

namespace design {

namespace {

constexpr const char* kNullDate = "1858-11-17 00:00:00.00";

std::string Upper(const std::string& s) { return platform::ToUpperAscii(s); }
std::string Lower(const std::string& s) { return platform::ToLowerAscii(s); }
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool IsDesignTable(const std::string& name) { return StartsWith(Upper(name), "QVD_"); }
bool Succeeded(int rc) { return rc == 0 || rc == 1; }

std::filesystem::path Native(const std::string& p) {
  return platform::IsWindowsStylePath(p) ? platform::FromWindowsPath(p) : std::filesystem::path(p);
}

// The columns, keys and foreign keys gathered while the loader reads.
struct Columns {
  std::vector<StructColumnLine> cols;
  std::array<std::string, 10> keys;
  int key_count = 0;
  void Clear() {
    cols.clear();
    keys.fill("");
    key_count = 0;
  }
  void AddKey(const std::string& name, const std::string& position) {
    const long long p = WholeNumberOr(position);
    if (p <= 0) return;
    ++key_count;
    if (p <= 9) keys[p] = name;
  }
};

struct ForeignKeys {
  TextArray sources{""}, targets{""};
  std::array<TextArray, 10> columns;
  ForeignKeys() {
    for (auto& c : columns) c.assign(1, "");
  }
  int Count() const { return static_cast<int>(sources.size()) - 1; }
};

// The conversions of design tables and columns to the connected DBMS.
void ConvertTableName(std::string& name) {
  const std::string up = Upper(name);
  if (gVsViewWord != "view") {
    if (up == "QVD_LIBDEF_VIEWS") name = "QVD_LIBDEF_VIES";
    if (up == "QVD_LIBDEF_VIEW_COLS") name = "QVD_LIBDEF_VIE_COLS";
  } else {
    if (up == "QVD_LIBDEF_VIES") name = "QVD_LIBDEF_VIEWS";
    if (up == "QVD_LIBDEF_VIE_COLS") name = "QVD_LIBDEF_VIEW_COLS";
  }
}

void ConvertColumn(const std::string& table, StructColumnLine& c, bool data_to_file) {
  if (c.name.empty()) return;
  const std::string t = Upper(table);
  const std::string col = Upper(c.name);
  const bool vnx = gVsDriverKind == "ODBCdrvVNX";
  if (StartsWith(t, "QVD_SCREEN_FLDPAN") || StartsWith(t, "QVD_SCREEN_FIELDS") || StartsWith(t, "QVD_SCREEN_MENUE")) {
    if (!vnx && col == "ROW") c.name = "VT_ROW";
    if (vnx && col == "VT_ROW") c.name = "ROW";
  }
  if (!data_to_file) {
    const bool vie = gVsViewWord != "view";
    auto swap = [&](const char* view_form, const char* vie_form) {
      if (vie && col == view_form) c.name = vie_form;
      if (!vie && col == vie_form) c.name = view_form;
    };
    if (t == "QVD_LIBDEF_FIELDS") swap("VIEW_DBKEY_IND", "VIE_DBKEY_IND");
    if (t == "QVD_LIBDEF_VIEWS" || t == "QVD_LIBDEF_VIES") swap("VIEW_NAME", "VIE_NAME");
    if (t == "QVD_LIBDEF_VIEW_COLS" || t == "QVD_LIBDEF_VIE_COLS") {
      swap("VIEW_NAME", "VIE_NAME");
      swap("VIEW_COL_NAME", "VIE_COL_NAME");
    }
  }
  if (StartsWith(t, "QVD_") && col == "LATEST_UPDATE" && !c.data_type.empty()) {
    const std::string type = Upper(platform::Trim(c.data_type));
    if (!vnx && type == "DATE") c.data_type = "CHAR(19)";
    if (vnx && type == "CHAR(19)") c.data_type = "DATE";
  }
}

// The question after a failed CREATE TABLE, with the error text.
std::string CreateQuestion(const std::string& table, const char* breaks) {
  return "CREATE TABLE failed for table '" + table + "'.\r\n\r\nError:\r\n" + gVsOdbcErrorText + breaks +
         "If you interrupt the requested database update, already completed operations will not be rolled "
         "back.\r\n\r\nDo you want to interrupt the requested database update?";
}

// One value of a data line as the BindParameterText of its column, or false
// with the reason: numbers must read as numbers, dates as dates, and a text
// must fit a column of the fixed or varying text type, which would otherwise
// keep only its first characters.
bool DataValue(const StructColumnType& t, const std::string& column, std::string& v, std::string& why) {
  if (t.word == "CHAR" || t.word == "VARYING") {
    if (v.empty()) v = " ";
    std::string_view text = v;
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const std::size_t held = platform::Utf8Length(text);
    if (held > static_cast<std::size_t>(t.length) &&
        TextKindHoldsAtMost(t.word == "CHAR" ? WOLK_CHAR : WOLK_VARYING, t.length)) {
      why = "The value '" + v + "' of column '" + column + "' holds " + std::to_string(held) +
            " characters, more than the " + std::to_string(t.length) + " of its type " + t.word + "(" +
            std::to_string(t.length) + ").";
      return false;
    }
    v += (t.word == "CHAR" ? "*|*SQL_CHAR%|%" : "*|*SQL_VARCHAR%|%") + std::to_string(t.length);
    return true;
  }
  if (t.word == "DATE") {
    const auto date = NormaliseStructDate(platform::Trim(v).empty() ? kNullDate : v, true);
    if (!date) {
      why = "The value '" + v + "' of column '" + column + "' is not a date.";
      return false;
    }
    std::string escape;
    WOLK_ConvertDate(*date, "yyyy-mm-dd hh:nn:ss.tt", escape, "{ts 'yyyy-mm-dd hh:nn:ss.tt'}");
    v = escape + "*|*SQL_TIMESTAMP%|%8";
    return true;
  }
  if (v.empty()) v = "0";
  if (!IsDecimalNumber(v)) {
    why = "The value '" + v + "' of column '" + column + "' is not a number.";
    return false;
  }
  const std::string scale = std::to_string(t.scale);
  if (t.word == "WORD") v += "*|*SQL_SMALLINT%|%" + (gVbBindAsBytes ? std::string("2") : scale);
  else if (t.word == "INTEGER") v += "*|*SQL_INTEGER%|%" + (gVbBindAsBytes ? std::string("4") : scale);
  else if (t.word == "QUAD") v += "*|*SQL_BIGINT%|%" + (gVbBindAsBytes ? std::string("8") : scale);
  else if (t.word == "DOUBLE") v += "*|*SQL_DOUBLE%|%8";
  else if (t.word == "REAL") v += "*|*SQL_REAL%|%4";
  return true;
}

// Whether a column line's scale, read as a number (the sign and digits it
// begins with; none reads as 0), is below 1: such a scale means no decimals.
bool ScaleBelowOne(std::string_view scale) {
  std::size_t at = scale.find_first_not_of(' ');
  if (at == std::string_view::npos) return true;
  bool negative = false;
  if (scale[at] == '+' || scale[at] == '-') negative = scale[at++] == '-';
  double value = 0;
  for (; at < scale.size() && scale[at] >= '0' && scale[at] <= '9'; ++at) value = value * 10 + (scale[at] - '0');
  return negative || value < 1;
}

// One run of the loader.
class Loader {
 public:
  explicit Loader(const std::string& mode)
      : mode_(mode),
        to_file_(mode == "DATA_TO_FILE"),
        modify_(mode == "MODIFY_INFO"),
        to_db_(mode == "DATA_TO_DBASE"),
        to_design_(mode == "META_TO_DESIGN"),
        orig_(mode == "QVD_ORIG_INFO") {}

  int Run();

 private:
  bool Write(const std::string& line);
  int Abort();
  bool DataToFile(const std::string& table);
  // The table's rows as data lines of the new file, through the statement
  // `h` (allocated here when it is none yet).
  bool ReadTableIntoFile(const std::string& table, SQLHSTMT& h);
  // Creates the table and inserts the data lines from lines_[i_]; false when
  // the user interrupts.
  bool DataToDbase(const StructTableLine& t);
  bool UniqueIndex(const StructTableLine& t);
  bool AskInterrupt(const std::string& text);
  // Passes over the data lines of the current table.
  void SkipDataLines() {
    while (i_ < lines_.size() && ClassifyStructLine(lines_[i_]) != StructLineKind::kTable) ++i_;
  }

  std::string mode_;
  bool to_file_, modify_, to_db_, to_design_, orig_;
  std::vector<std::string> lines_;
  std::size_t i_ = 0;
  platform::StagedFile tmp_;  // the new file, "<path>.TMP", created exclusively
  std::string message_;
  Columns columns_;
  ForeignKeys fks_;
  bool orig_replaced_ = false;
  std::string silenced_;
  bool table_refused_ = false;  // the current table's column lines were refused
};

bool Loader::Write(const std::string& line) {
  if (!tmp_.Write(line + "\r\n")) {
    message_ = "Error during write to file " + tmp_.temp_path();
    return false;
  }
  return true;
}

int Loader::Abort() {
  // The .IMP file stays as it was; the .TMP file keeps what the run wrote.
  tmp_.Keep();
  if (!message_.empty()) {
    glo_MsgBox(message_, vbOKOnly, gVsAppTitle);
    RepaintPromptParent();
  }
  if (to_file_) SetAutocommit(false);
  return -1;
}

bool Loader::AskInterrupt(const std::string& text) {
  int answer = glo_MsgBox(text, vbYesNo | vbExclamation | vbDefaultButton2, gVsAppTitle);
  RepaintPromptParent();
  return answer == vbYes;
}

bool IsFloat(SQLSMALLINT t) { return t == SQL_DOUBLE || t == SQL_FLOAT || t == SQL_REAL; }

// One cell of the current row as a data line writes it: the whole value
// however long, floating-point numbers with the fewest digits that read back
// as the same number, exact numbers without trailing zeros, and dates and
// times in the file's form with hundredths.
bool ReadCell(SQLHSTMT h, SQLUSMALLINT column, SQLSMALLINT sql_type, std::string& value, SQLRETURN& rc) {
  value.clear();
  SQLLEN ind = 0;
  char buf[65536];
  for (;;) {
    rc = SQLGetData(h, column, SQL_C_CHAR, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return false;
    if (ind == SQL_NULL_DATA) return true;
    // A part that did not fit fills the buffer but for its NUL.
    const bool more = rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf));
    value.append(buf, more ? sizeof buf - 1 : std::strlen(buf));
    if (!more) break;
  }
  rc = SQL_SUCCESS;
  if (IsFloat(sql_type)) {
    double d = 0;
    const auto parsed = std::from_chars(value.data(), value.data() + value.size(), d);
    if (parsed.ec == std::errc() && parsed.ptr == value.data() + value.size()) {
      const auto res = sql_type == SQL_REAL ? std::to_chars(buf, buf + 64, static_cast<float>(d))
                                            : std::to_chars(buf, buf + 64, d);
      value.assign(buf, res.ptr);
    }
  } else if (sql_type == SQL_TYPE_TIMESTAMP || sql_type == SQL_TIMESTAMP || sql_type == SQL_TYPE_DATE ||
             sql_type == SQL_DATE) {
    if (auto normal = NormaliseStructDate(value, true)) value = *normal;
  } else if ((sql_type == SQL_NUMERIC || sql_type == SQL_DECIMAL) && value.find('.') != std::string::npos &&
             IsDecimalNumber(value) && value.find_first_of("eE") == std::string::npos) {
    // An exact number without the zeros its scale pads it with.
    while (value.back() == '0') value.pop_back();
    if (value.back() == '.') value.pop_back();
  }
  return true;
}

bool Loader::DataToFile(const std::string& table) {
  SetStatusBarInfo("Storing data into TableStructure File, table '" + table + "'");
  SQLHSTMT h = SQL_NULL_HSTMT;
  try {
    return ReadTableIntoFile(table, h);
  } catch (const std::bad_alloc&) {
    // A value or line that could not grow: what it held is given back by
    // now, the read ends and the run stops with the message.
    if (h != SQL_NULL_HSTMT) SQLFreeStmt(h, SQL_CLOSE);
    ODBC_rollback();
    message_ = "Result overflow.";
    return false;
  }
}

bool Loader::ReadTableIntoFile(const std::string& table, SQLHSTMT& h) {
  // One cursor over the whole table, read row by row: the cost of a row does
  // not grow with the rows before it.
  StatementDescriptor& d = gVtOdbcLibStmts.data_pages;
  auto failure = [&]() {
    ODBC_describeError(d);
    message_ = gVsOdbcErrorText;
    if (h != SQL_NULL_HSTMT) SQLFreeStmt(h, SQL_CLOSE);
    ODBC_rollback();
    return false;
  };
  if (pODBC_stmtGetHstmt(d, h) != 0) return failure();
  if (h == SQL_NULL_HSTMT && pODBC_stmtAllocHstmt(d, h) != 0) return failure();
  pODBC_stmtForgetPrepared(d);
  std::string sql = "SELECT * FROM " + QuoteIdent(table);
  SQLFreeStmt(h, SQL_CLOSE);
  if (!SQL_SUCCEEDED(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size()))))
    return failure();
  SQLSMALLINT count = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(h, &count))) return failure();
  // Result columns by the file's column names; a column the table lacks
  // gives an empty value, so that the values stay in their places.
  std::vector<std::string> names(static_cast<std::size_t>(count) + 1), raw_names(names);
  std::vector<SQLSMALLINT> types(static_cast<std::size_t>(count) + 1);
  for (SQLSMALLINT k = 1; k <= count; ++k) {
    SQLCHAR name[512];
    SQLSMALLINT len = 0, scale = 0, nullable = 0;
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(h, static_cast<SQLUSMALLINT>(k), name, sizeof name, &len, &types[k], &size,
                                      &scale, &nullable)))
      return failure();
    raw_names[k] = reinterpret_cast<char*>(name);
    names[k] = Lower(raw_names[k]);
  }
  // SQLite gives a float as text of 15 digits: ask it for all 17.
  if (gVsDriverKind == "ODBCdrvSQLite" && std::any_of(types.begin() + 1, types.end(), IsFloat)) {
    std::string list;
    for (SQLSMALLINT k = 1; k <= count; ++k) {
      const std::string q = QuoteIdent(raw_names[k]);
      list += (k > 1 ? ", " : "") +
              (IsFloat(types[k]) ? "CASE WHEN " + q + " IS NULL THEN NULL ELSE printf('%!.17g', " + q + ") END" : q);
    }
    sql = "SELECT " + list + " FROM " + QuoteIdent(table);
    SQLFreeStmt(h, SQL_CLOSE);
    if (!SQL_SUCCEEDED(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size()))))
      return failure();
  }
  std::vector<int> source;
  bool any = false;
  for (const auto& c : columns_.cols) {
    int found = 0;
    for (int k = 1; k <= count && !found; ++k)
      if (names[k] == Lower(c.name)) found = k;
    source.push_back(found);
    any = any || found;
  }
  SQLRETURN rc;
  std::string line, v;
  while (SQL_SUCCEEDED(rc = SQLFetch(h))) {
    if (!any) continue;
    line.clear();
    for (std::size_t i = 0; i < source.size(); ++i) {
      const int k = source[i];
      v.clear();
      if (k && !ReadCell(h, static_cast<SQLUSMALLINT>(k), types[k], v, rc)) return failure();
      v = WOLK_ReplaceSymbol(v, "\r\n", " ");
      std::replace(v.begin(), v.end(), '\r', ' ');
      std::replace(v.begin(), v.end(), '\n', ' ');
      while (!v.empty() && v.back() == ' ') v.pop_back();
      // A value that would not read back as it is refuses the run.
      if (!IsWritableDataValue(v)) {
        message_ = "The value of column '" + columns_.cols[i].name + "' in table '" + table +
                   "' holds the separator *|* or ends in *|, so a TableStructure File cannot carry it.";
        SQLFreeStmt(h, SQL_CLOSE);
        ODBC_rollback();
        return false;
      }
      line += "*|*";
      line += v;
    }
    if (!Write(line)) return false;
  }
  if (rc != SQL_NO_DATA) return failure();
  SQLFreeStmt(h, SQL_CLOSE);
  ODBC_rollback();
  return true;
}

bool Loader::DataToDbase(const StructTableLine& t) {
  const std::string lower_t = Lower(t.name);
  const bool design = IsDesignTable(t.name);
  const bool oracle = gVsDriverKind == "ODBCdrvOracle";
  auto name_of = [&](const std::string& n) { return design ? (oracle ? Upper(n) : Lower(n)) : n; };
  SetStatusBarInfo("Creating metadata in database, table '" + lower_t + "'");

  std::vector<StructColumnLine> cols = columns_.cols;
  if (design && gVtOrigColumnInfo.size() > 1) {
    for (auto& c : cols) {
      for (std::size_t r = 1; r < gVtOrigColumnInfo.size(); ++r) {
        const auto& o = gVtOrigColumnInfo[r];
        if (Upper(o[1]) == Upper(t.name) && Upper(o[2]) == Upper(c.name)) {
          c.short_name = o[3], c.description = o[4], c.data_type = o[5], c.scale = o[6], c.key_position = o[7];
          break;
        }
      }
    }
    if (columns_.key_count == 0)
      for (const auto& c : cols) columns_.AddKey(c.name, c.key_position);
  }

  // Every value of the file that reaches a statement is checked first: a
  // column line that is not sound refuses the whole table.
  std::vector<StructColumnType> types(cols.size());
  std::string refused;
  for (std::size_t k = 0; k < cols.size() && refused.empty(); ++k) {
    StructColumnLine c = cols[k];
    if (StartsWith(Upper(c.name), "PACKED_INFO_0") && StartsWith(Upper(t.name), "QVD_MODULE_PROTDATA"))
      c.data_type = gVsDriverKind == "ODBCdrvVNX" ? "CHAR(16000)" : "VARYING(1)";
    if (ScaleBelowOne(c.scale)) c.scale = "0";
    if (!CheckStructColumn(c, types[k], refused) && refused.empty()) refused = "The column line is refused.";
  }
  table_refused_ = !refused.empty();
  if (table_refused_) {
    gVsOdbcErrorText = refused;
    const bool interrupt = AskInterrupt(CreateQuestion(lower_t, "\r\n\r\n\r\n"));
    SkipDataLines();
    return !interrupt;
  }

  std::string create = "CREATE TABLE " + QuoteIdent(name_of(t.name)) + "(";
  for (std::size_t k = 0; k < cols.size(); ++k) {
    const StructColumnType& ty = types[k];
    const std::string length = std::to_string(ty.length);
    const std::string decimals = std::to_string(ty.scale);
    std::string type;
    if (ty.word == "CHAR") type = dict_sqlTypeName("A", length, "");
    else if (ty.word == "VARYING") type = dict_sqlTypeName("V", length, "");
    else if (ty.word == "WORD") type = dict_sqlTypeName("I", "2", decimals);
    else if (ty.word == "INTEGER") type = dict_sqlTypeName("I", "4", decimals);
    else if (ty.word == "QUAD") type = dict_sqlTypeName("I", "8", decimals);
    else if (ty.word == "REAL") type = dict_sqlTypeName("F", "4", "");
    else if (ty.word == "DOUBLE") type = dict_sqlTypeName("F", "8", "");
    else if (ty.word == "DATE") type = dict_sqlTypeName("T", "", "");
    if (k) create += ",";
    create += QuoteIdent(name_of(cols[k].name)) + " " + type;
  }
  create += ")";

  StatementDescriptor& cd = gVtOdbcLibStmts.create_table;
  ResultArray none;
  auto question = [&](const char* breaks) { return CreateQuestion(lower_t, breaks); };
  int rc = ODBC_execSQL(cd, create, none);
  if (!Succeeded(rc)) {
    ODBC_describeError(cd);
    ODBC_rollback();
    if (!gVsOdbcErrorText.empty() && AskInterrupt(question("\r\n\r\n\r\n"))) return false;
  } else if (ODBC_commit() != 0) {
    ODBC_describeError(cd);
    ODBC_rollback();
    if (!gVsOdbcErrorText.empty() && AskInterrupt(question("\r\n\r\n"))) return false;
  }

  SetStatusBarInfo("Inserting data in database, table '" + lower_t + "'");
  gVtInsertStmts.emplace_back();
  const std::size_t slot = gVtInsertStmts.size() - 1;
  std::string insert = "INSERT INTO " + QuoteIdent(name_of(t.name)) + "(";
  std::string marks;
  for (std::size_t k = 0; k < cols.size(); ++k) {
    insert += (k ? "," : "") + QuoteIdent(name_of(cols[k].name));
    marks += k ? ",?" : "?";
  }
  insert += ") VALUES (" + marks + ")";

  for (; i_ < lines_.size() && ClassifyStructLine(lines_[i_]) != StructLineKind::kTable; ++i_) {
    std::vector<std::string> values = SplitDataLine(lines_[i_]);
    TextArray params(1);
    // A line that cannot be inserted as it stands is refused like a failed
    // insert, with the reason as its error text.
    std::string refusal;
    // A missing value counts as one blank, which a number or a date refuses.
    if (ClassifyStructLine(lines_[i_]) != StructLineKind::kData) refusal = "The line is not a data line.";
    for (std::size_t k = 0; k < cols.size() && refusal.empty(); ++k) {
      std::string v = k < values.size() ? values[k] : " ";
      if (!DataValue(types[k], cols[k].name, v, refusal)) break;
      params.push_back(v);
    }
    StatementDescriptor& d = gVtInsertStmts[slot];
    ResultArray r;
    if (refusal.empty()) {
      rc = ODBC_execSQLParams(d, insert, params, r);
      if (rc == 0 && ODBC_commit() == 0) continue;
      ODBC_describeError(d);
      ODBC_rollback();
    } else {
      gVsOdbcErrorText = refusal;
    }
    if (!gVsOdbcErrorText.empty() && silenced_ != lower_t) {
      int answer = glo_MsgBox("INSERT INTO operation failed for table '" + lower_t + "'.\r\n\r\nError:\r\n" +
                                  gVsOdbcErrorText +
                                  "\r\n\r\nDo you want to ignore all INSERT INTO failure messages for table '" +
                                  lower_t + "'?",
                              vbYesNo | vbExclamation, gVsAppTitle);
      RepaintPromptParent();
      if (answer == vbYes) silenced_ = lower_t;
    }
  }
  return true;
}

bool Loader::UniqueIndex(const StructTableLine& t) {
  if (table_refused_ || !IsDesignTable(t.name) || columns_.key_count < 1 || gVsDbmsName == "ACCESS") return true;
  const std::string lower_t = Lower(t.name);
  const bool oracle = gVsDriverKind == "ODBCdrvOracle";
  auto name_of = [&](const std::string& n) { return oracle ? Upper(n) : Lower(n); };
  SetStatusBarInfo("Creating Index, table '" + lower_t + "'");
  // Every pooled statement of the connection is dropped before the index.
  ConnectionRecord current;
  current.hdbc = gVlHdbc;
  ODBC_freeAllStmts(current);
  const std::string base = platform::Trim(t.short_name).empty() ? t.name : platform::Trim(t.short_name);
  const std::string index = Lower(base + "_IND_1");
  std::string sql = "CREATE UNIQUE INDEX " + QuoteIdent(index) + " ON " + QuoteIdent(name_of(t.name)) + " (";
  for (int k = 1; k <= columns_.key_count; ++k) {
    if (k > 1) sql += ",";
    sql += QuoteIdent(name_of(k <= 9 ? columns_.keys[k] : "")) + " ";
  }
  sql += ")";
  StatementDescriptor& d = gVtOdbcLibStmts.create_index;
  ResultArray none;
  int rc = ODBC_execSQL(d, sql, none);
  if (Succeeded(rc) && ODBC_commit() == 0) return true;
  ODBC_describeError(d);
  ODBC_rollback();
  if (gVsOdbcErrorText.empty()) return true;
  return !AskInterrupt("CREATE UNIQUE INDEX " + index + " failed for table '" + lower_t + "'.\r\n\r\nError:\r\n" +
                       gVsOdbcErrorText +
                       "\r\n\r\n\r\nIf you interrupt the requested database update, already completed operations "
                       "will not be rolled back.\r\n\r\nDo you want to interrupt the requested database update?");
}

int Loader::Run() {
  if (to_file_ && gVbTxnCapable && SetAutocommit(true) != 0) return -1;
  const std::string imp = gVsStructFilePath + ".IMP";
  if (!ReadStructFileLines(imp, lines_)) {
    message_ = "Can not open " + imp;
    return Abort();
  }
  std::filesystem::path imp_path = Native(imp);
  if (auto found = platform::FindPathNoCase(imp_path)) imp_path = *found;
  if (to_file_ || modify_) {
    // The new content goes to the .TMP file of the same name, made anew: a
    // file or link left there by an earlier run is removed, never written
    // through.
    if (!tmp_.Create(Native(gVsStructFilePath + ".TMP").string(), 0666)) {
      message_ = "Can not open " + gVsStructFilePath + ".TMP for output";
      return Abort();
    }
  }
  bool retained = true;
  i_ = 0;
  while (i_ < lines_.size()) {
    const std::string& line = lines_[i_];
    if (ClassifyStructLine(line) != StructLineKind::kTable) {
      if ((to_file_ || (modify_ && retained)) && !Write(line)) return Abort();
      ++i_;
      continue;
    }
    StructTableLine t = ParseTableLine(line);
    if (!to_file_) ConvertTableName(t.name);
    columns_.Clear();
    table_refused_ = false;
    retained = false;
    std::string first_row;
    std::string out_line = line;
    if (modify_) {
      std::string a, b, code;
      int found = 0;
      pODBC_catalogLookup("TABLE", t.name, "", a, b, code, first_row, found);
      if (found && !StartsWith(code, "r")) {
        retained = true;
        StructTableLine rebuilt = {platform::Trim(a).empty() ? t.name : a, platform::Trim(b).empty() ? t.short_name : b,
                                   t.description};
        out_line = TableLineText(rebuilt);
      }
    }
    if ((to_file_ || (modify_ && retained)) && !Write(out_line)) return Abort();
    ++i_;
    for (; i_ < lines_.size(); ++i_) {
      const std::string& l = lines_[i_];
      StructLineKind kind = ClassifyStructLine(l);
      if (kind == StructLineKind::kTable || kind == StructLineKind::kData) break;
      std::string written = l;
      if (kind == StructLineKind::kColumn) {
        StructColumnLine c = ParseColumnLine(l);
        ConvertColumn(t.name, c, to_file_);
        columns_.cols.push_back(c);
        columns_.AddKey(c.name, c.key_position);
        if (modify_) {
          std::string new_name, new_short, code, start = first_row;
          int found = 0;
          pODBC_catalogLookup("COLUMN", t.name, c.name, new_name, new_short, code, start, found);
          StructColumnLine rebuilt = columns_.cols.back();
          if (found && !platform::Trim(new_name).empty()) rebuilt.name = new_name;
          if (found && !platform::Trim(new_short).empty()) rebuilt.short_name = new_short;
          written = ColumnLineText(rebuilt);
        }
      } else if (kind == StructLineKind::kForeignKey) {
        StructForeignKeyLine f = ParseForeignKeyLine(l);
        fks_.sources.push_back(t.name);
        fks_.targets.push_back(f.target);
        for (int k = 1; k <= 9; ++k) fks_.columns[k].push_back(f.columns[k]);
        if (modify_) {
          std::string a, b, c, d;
          int found = 0;
          pODBC_catalogLookup("TABLE", f.target, "", a, b, c, d, found);
          if (found && !platform::Trim(a).empty()) f.target = a;
          for (int k = 1; k <= 9; ++k) {
            std::string n, s2, code, start = first_row;
            found = 0;
            pODBC_catalogLookup("COLUMN", t.name, f.columns[k], n, s2, code, start, found);
            if (found && !platform::Trim(n).empty()) f.columns[k] = n;
          }
          written = ForeignKeyLineText(f, true);
        }
      }
      if ((to_file_ || (modify_ && retained)) && !Write(written)) return Abort();
    }
    if (to_file_ || modify_) {
      for (; i_ < lines_.size() && ClassifyStructLine(lines_[i_]) != StructLineKind::kTable; ++i_)
        if (modify_ && retained && !Write(lines_[i_])) return Abort();
    }
    const bool skip_protdata = to_file_ && StartsWith(Upper(t.name), "QVD_MODULE_PROTDATA");
    if (!columns_.cols.empty() && !modify_ && !skip_protdata) {
      if (orig_) {
        if (!orig_replaced_) {
          gVtOrigColumnInfo.assign(1, OrigColumnRow{});
          orig_replaced_ = true;
        }
        for (const auto& c : columns_.cols)
          gVtOrigColumnInfo.push_back(
              {"", Upper(t.name), Upper(c.name), c.short_name, c.description, c.data_type, c.scale, c.key_position});
      } else if (to_file_) {
        if (!DataToFile(t.name)) return Abort();
      } else if (to_db_) {
        if (!DataToDbase(t)) {
          message_.clear();
          return Abort();
        }
      } else if (to_design_) {
        TextArray names{""}, shorts{""}, descrs{""}, types{""}, scales{""}, keys{""};
        for (const auto& c : columns_.cols) {
          names.push_back(c.name), shorts.push_back(c.short_name), descrs.push_back(c.description);
          types.push_back(c.data_type), scales.push_back(c.scale), keys.push_back(c.key_position);
        }
        pODBC_insertTableDesign(t.name, t.short_name, t.description, static_cast<int>(columns_.cols.size()), names,
                                shorts, descrs, types, scales, keys);
      }
    }
    if (to_db_ && !UniqueIndex(t)) {
      message_.clear();
      return Abort();
    }
  }

  if (to_file_ || modify_) {
    // The rename replaces the .IMP file in one step: there is no moment
    // without it, and a reader sees the old file or the new one.
    const std::string tmp = tmp_.temp_path();
    // Another run that made the .TMP anew meanwhile owns what the name holds
    // now: that file is neither put in place of the .IMP nor removed.
    struct stat mine {}, named {};
    const bool ours = ::fstat(tmp_.fd(), &mine) == 0 && ::lstat(tmp.c_str(), &named) == 0 &&
                      mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
    if (!ours) tmp_.Keep();
    if (!ours || !tmp_.Commit(imp_path.string())) {
      int e = ours ? errno : ESTALE;
      message_ = "Error during rename of file " + tmp + " to file " + imp + ". Error  " + std::to_string(e) + ", " +
                 std::strerror(e) + ".";
      return Abort();
    }
  }
  if (to_design_ && fks_.Count() >= 1) pODBC_insertForeignKeys(fks_.Count(), fks_.sources, fks_.targets, fks_.columns);
  if (to_file_) SetAutocommit(false);
  return 0;
}

}  // namespace

int ODBC_loadTableStructureFile(const std::string& mode) {
  Loader loader(mode);
  return loader.Run();
}

void pODBC_catalogLookup(const std::string& kind, const std::string& table, const std::string& column,
                         std::string& first, std::string& second, std::string& third, std::string& fourth,
                         int& found) {
  found = 0;
  auto key = [](const std::string& s) { return Upper(platform::Trim(s)); };
  if (kind == "TABLE") {
    for (std::size_t r = 1; r < gVtImportTableCatalog.size(); ++r) {
      const auto& row = gVtImportTableCatalog[r];
      if (key(row[1]) != key(table)) continue;
      first = platform::Trim(row[2]), second = platform::Trim(row[3]), third = platform::Trim(row[4]);
      fourth = platform::Trim(row[5]);
      found = -1;
      return;
    }
  } else if (kind == "COLUMN") {
    const long long start = WholeNumberOr(fourth);
    if (start < 1) return;
    for (std::size_t r = static_cast<std::size_t>(start); r < gVtImportColumnCatalog.size(); ++r) {
      const auto& row = gVtImportColumnCatalog[r];
      if (key(row[1]) != key(table) || key(row[2]) != key(column)) continue;
      first = platform::Trim(row[3]), second = platform::Trim(row[4]), third = platform::Trim(row[5]);
      found = -1;
      return;
    }
  }
}

}  // namespace design
