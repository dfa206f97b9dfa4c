#include "design/builder/appservices/data_module.h"

#include <algorithm>
#include <cstdio>

#include "design/builder/appservices/settings.h"
#include "platform/base/clock.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/text.h"

namespace appservices {

std::string TextParam(const std::string& value) {
  return design::CharParameter(value, static_cast<int>(std::max<std::size_t>(value.size(), 1)));
}

namespace {

// A query's row limit in its own text where the database takes one, so
// that it stops producing rows there instead of reading the whole result
// for the fetch to cut short. The rows the fetch skips are part of what
// the query has to produce.
std::string RowLimitClause(const std::string& sql, int max_rows, std::int32_t skip_rows) {
  if (max_rows <= 0 || sql.compare(0, 7, "SELECT ") != 0) return "";
  const std::string& dbms = design::gVsDbmsName;
  if (dbms != "SQLite" && dbms != "PostgreSQL") return "";
  return " LIMIT " + std::to_string(static_cast<std::int64_t>(max_rows) + std::max<std::int32_t>(skip_rows, 0));
}

}  // namespace

std::string WithMarkersReplaced(const std::string& sql, const std::vector<std::string>& literals) {
  std::string written;
  std::size_t next = 0;
  for (char c : sql) {
    if (c == '?' && next < literals.size()) written += literals[next++];
    else written += c;
  }
  return written;
}

int DataModule::Exec(const std::string& kind, const std::string& sql, const std::vector<std::string>& values,
                     design::ResultArray& result, int max_rows) {
  design::StatementDescriptor& d = Stmt(kind);
  design::ODBC_stmtSetMaxRows(d, max_rows);
  std::int32_t skip_rows = 0;
  design::pODBC_stmtGetSkipRows(d, skip_rows);
  std::string text = sql + RowLimitClause(sql, max_rows, skip_rows);
  if (values.empty()) {
    std::string copy = text;
    return design::ODBC_execSQL(d, copy, result);
  }
  design::TextArray params(1);
  for (const std::string& v : values) params.push_back(TextParam(v));
  return design::ODBC_execSQLParams(d, text, params, result);
}

int DataModule::ExecTyped(const std::string& kind, const std::string& sql, const design::TextArray& values,
                          design::ResultArray& result) {
  design::StatementDescriptor& d = Stmt(kind);
  design::ODBC_stmtSetMaxRows(d, 0);
  design::TextArray params(1);
  params.insert(params.end(), values.begin(), values.end());
  return design::ODBC_execSQLParams(d, sql, params, result);
}

WriteValue CharValue(const std::string& text, int length) {
  return WriteValue{design::CharParameter(text, length), text, true};
}

WriteValue TypedValue(const std::string& param) { return WriteValue{param, "", false}; }

int DataModule::ExecWrite(const std::string& kind, const std::string& sql, const std::vector<WriteValue>& values,
                          design::ResultArray& result) {
  return ExecWriteOn(Stmt(kind), sql, values, result);
}

int ExecWriteOn(design::StatementDescriptor& d, const std::string& sql, const std::vector<WriteValue>& values,
                design::ResultArray& result) {
  design::ODBC_stmtSetMaxRows(d, 0);
  design::TextArray params(1);
  for (const WriteValue& v : values) params.push_back(v.param);
  return design::ODBC_execSQLParams(d, sql, params, result);
}

int DataModule::Fail(const std::string& kind) {
  design::gVsIoStatus = "ODBC_UNEXPERROR";
  design::ODBC_describeError(Stmt(kind));
  design::ODBC_rollback();
  return -1;
}

int DataModule::Commit(const std::string& kind) { return design::ODBC_commit() == 0 ? 0 : Fail(kind); }

int DataModule::ReadPart(const std::string& read_mode, const std::string& columns, const std::string& table,
                         const std::string& key_column, const std::string& module, const std::string& key,
                         const std::string& highest, design::ResultArray& result) {
  ReadModeRule rule;
  if (!ReadModeCondition(read_mode, rule)) return -2;
  if (read_mode == "READ_LAST") rule.value = highest;
  const std::string order = rule.descending ? " DESC" : "";
  // The fixed bounds of the first and last read are constants of the text.
  std::vector<std::string> values{module};
  if (!rule.fixed_value) values.push_back(key);
  return Exec(read_mode,
              "SELECT " + columns + " FROM " + table + " WHERE module_name = ? AND " + key_column + " " + rule.op +
                  " " + (rule.fixed_value ? design::SqlLiteral(rule.value) : "?") + " ORDER BY module_name" + order +
                  ", " + key_column + order,
              values, result, 1);
}

bool ReadModeCondition(const std::string& read_mode, ReadModeRule& rule) {
  rule = ReadModeRule{};
  if (read_mode == "READ_MATCH") {
    rule.op = "=";
  } else if (read_mode == "READ_FIRST") {
    rule.op = ">=", rule.fixed_value = true, rule.value = " ";
  } else if (read_mode == "READ_NEXT") {
    rule.op = ">";
  } else if (read_mode == "READ_PREV") {
    rule.op = "<", rule.descending = true;
  } else if (read_mode == "READ_LAST") {
    rule.op = "<=", rule.descending = true, rule.fixed_value = true, rule.value = "z";
  } else {
    return false;
  }
  return true;
}

std::string TodayYymmdd() {
  const std::tm t = platform::LocalNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday);
  return buf;
}

namespace {

std::string DateOrder() { return WOLK_ReadIniString("intl", "iDate", "WIN.INI"); }
std::string Pair(const std::string& d, std::size_t from) { return from < d.size() ? d.substr(from, 2) : ""; }
std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

}  // namespace

std::string ShownShortDate(const std::string& d) {
  const std::string order = DateOrder();
  if (order == "0") return Pair(d, 2) + Pair(d, 4) + Pair(d, 0);
  if (order == "1") return Pair(d, 4) + Pair(d, 2) + Pair(d, 0);
  return d;
}

std::string StoredShortDate(const std::string& d) {
  const std::string order = DateOrder();
  if (order == "0") return Pair(d, 4) + Pair(d, 0) + Pair(d, 2);
  if (order == "1") return Pair(d, 4) + Pair(d, 2) + Pair(d, 0);
  return d;
}

std::string BufferValue(const std::string& column, const std::string& stored) {
  if (column == "latest_update") {
    std::string out = stored;
    design::WOLK_ConvertDate(stored, "yyyy-mm-dd hh:nn:ss.tt", out, "yyyy-mm-dd");
    return out;
  }
  if (column == "cre_date" || column == "mod_date") return ShownShortDate(stored);
  return stored;
}

bool TodayShortDate(std::string& out) {
  const std::string order = DateOrder();
  const std::tm t = platform::LocalNow();
  const std::string yy = TwoDigits(t.tm_year), mm = TwoDigits(t.tm_mon + 1), dd = TwoDigits(t.tm_mday);
  if (order == "0") out = mm + dd + yy;
  else if (order == "1") out = dd + mm + yy;
  else if (order == "2") out = yy + mm + dd;
  else return false;
  return true;
}

bool IsShortDate(const std::string& t) {
  if (t.size() != 6) return false;
  for (char ch : t)
    if (ch < '0' || ch > '9') return false;
  const std::string stored = StoredShortDate(t);
  const int y = std::stoi(stored.substr(0, 2)), m = std::stoi(stored.substr(2, 2)), d = std::stoi(stored.substr(4, 2));
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
  return !(m == 2 && d == 29 && y % 4 != 0);
}

std::vector<std::string>& GenerationCandidates() {
  static std::vector<std::string> candidates;
  return candidates;
}

std::function<void(const std::string& short_name)> gAddCodeGenRequest;
std::function<void(const std::string& module)> gAddGenerationCandidate;
std::function<void(const std::string& module)> gRemoveGenerationCandidate;

void bldrMarkForCodeGen(const std::string& module) {
  const std::string name = platform::ToUpperAscii(platform::Trim(module));
  auto& list = GenerationCandidates();
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
  if (gAddGenerationCandidate) gAddGenerationCandidate(name);
  // The request in the generation tree names the module by its short name.
  static DataModule lookup;
  design::ResultArray r;
  const int rc = lookup.Exec("SHORTNAME", "SELECT pc_shortname FROM qvd_screen_general WHERE module_name = ?",
                             {name}, r, 1);
  const std::string short_name = rc == 0 ? platform::Trim(design::ResultColStr(r, "PC_SHORTNAME")) : "";
  design::ODBC_rollback();
  if (gAddCodeGenRequest)
    gAddCodeGenRequest(platform::ToUpperAscii(short_name.empty() ? platform::Trim(module) : short_name));
}

void bldrUnmarkForCodeGen(const std::string& module) {
  const std::string name = platform::ToUpperAscii(module);
  auto& list = GenerationCandidates();
  auto it = std::find(list.begin(), list.end(), name);
  if (it != list.end()) list.erase(it);
  if (gRemoveGenerationCandidate) gRemoveGenerationCandidate(name);
}

}  // namespace appservices
